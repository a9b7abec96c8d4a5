#!/usr/bin/python3
"""Checks an export ZIP with tools that are not ours: Python's zipfile, csv,
hashlib and sqlite3, and xmllint for index.xml against its DTD.

export_pruefen.py EXPORT.zip DATENBANK [REFERENZ-DTD | -]

Exit 0 when every check holds; then stdout carries what the calling test
looks at more closely (entry names, rows of dateien.csv, the read-me, the
manifest) as JSON. Any failed check: exit 1 and the reason on stderr.
"""
import csv
import hashlib
import io
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import zipfile


def fehler(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def main():
    zip_pfad, db_pfad = sys.argv[1], sys.argv[2]
    referenz = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] != "-" else None
    z = zipfile.ZipFile(zip_pfad)
    if z.testzip() is not None:
        fehler("testzip: %s" % z.testzip())
    infos = z.infolist()
    namen = [i.filename for i in infos]
    for i in infos:
        if not i.flag_bits & 0x800:
            fehler("ohne UTF-8-Kennzeichen: " + i.filename)
        if i.filename.endswith("/"):
            fehler("Ordnereintrag: " + i.filename)
        beleg_pdf = i.filename.startswith("belege/") and i.filename.lower().endswith(".pdf")
        erwartet = zipfile.ZIP_STORED if beleg_pdf else zipfile.ZIP_DEFLATED
        if i.compress_type != erwartet:
            fehler("Kompression %d statt %d: %s" % (i.compress_type, erwartet, i.filename))
    # Every entry carries the export time (local wall clock, in DOS's steps of two seconds).
    erstellt = json.loads(z.read("manifest.json"))["erstellt"]
    wann = tuple(int(x) for x in (erstellt[0:4], erstellt[5:7], erstellt[8:10], erstellt[11:13], erstellt[14:16],
                                  erstellt[17:19]))
    wann = wann[:5] + (wann[5] // 2 * 2,)
    for i in infos:
        if i.date_time != wann:
            fehler("Zeit %s statt %s: %s" % (i.date_time, wann, i.filename))
    if namen[-1] != "manifest.json":
        fehler("manifest.json ist nicht der letzte Eintrag")
    manifest = json.loads(z.read("manifest.json"))
    if [d["pfad"] for d in manifest["dateien"]] != namen[:-1]:
        fehler("Manifest und Einträge stimmen nicht überein")
    for d in manifest["dateien"]:
        inhalt = z.read(d["pfad"])
        if hashlib.sha256(inhalt).hexdigest() != d["sha256"] or len(inhalt) != d["groesse"]:
            fehler("Prüfsumme oder Größe falsch: " + d["pfad"])

    db = sqlite3.connect(db_pfad)
    zaehle = lambda sql: db.execute(sql).fetchone()[0]
    erwartet = {
        "vorgaenge.csv": zaehle("SELECT count(*) FROM vorgang"),
        "rechnungen.csv": zaehle("SELECT count(*) FROM freigabe"),
        "positionen.csv": zaehle("SELECT count(*) FROM freigabe, json_each(freigabe.daten, '$.positionen')"),
        "steuern.csv": zaehle("SELECT count(*) FROM freigabe, json_each(freigabe.daten, '$.steuern')"),
        "partner.csv": zaehle("SELECT count(*) FROM partner"),
        "dateien.csv": None,
        "ausgaben.csv": zaehle("SELECT count(*) FROM ausgabe"),
        "ausfertigungen.csv": zaehle("SELECT count(*) FROM ausfertigung"),
        "uebergaben.csv": zaehle("SELECT count(*) FROM uebergabe"),
        "versand.csv": zaehle("SELECT count(*) FROM versand"),
        "pruefungen.csv": zaehle("SELECT count(*) FROM validierung"),
        "protokoll.csv": zaehle("SELECT count(*) FROM protokoll"),
    }
    tabellen = {}
    for datei, anzahl in erwartet.items():
        text = z.read("tabellen/" + datei).decode("utf-8-sig")
        zeilen = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
        kopf, daten = zeilen[0], zeilen[1:]
        for zeile in daten:
            if len(zeile) != len(kopf):
                fehler("%s: %d Zellen statt %d" % (datei, len(zeile), len(kopf)))
        if anzahl is not None and len(daten) != anzahl:
            fehler("%s: %d Zeilen statt %d" % (datei, len(daten), anzahl))
        tabellen[datei] = [dict(zip(kopf, zeile)) for zeile in daten]

    db_tabellen = [r[0] for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")]
    for t in db_tabellen:
        zeilen = json.loads(z.read("daten/%s.json" % t))
        if len(zeilen) != zaehle('SELECT count(*) FROM "%s"' % t):
            fehler("daten/%s.json: falsche Zeilenzahl" % t)

    dtd_name = "tabellen/gdpdu-01-08-2002.dtd"
    if referenz:
        if dtd_name not in namen:
            fehler("die DTD fehlt im Export")
        if z.read(dtd_name) != open(referenz, "rb").read():
            fehler("die DTD weicht von der Referenz ab")
        with tempfile.TemporaryDirectory() as ordner:
            for n in ("tabellen/index.xml", dtd_name):
                with open(os.path.join(ordner, os.path.basename(n)), "wb") as f:
                    f.write(z.read(n))
            r = subprocess.run(["xmllint", "--noout", "--valid", os.path.join(ordner, "index.xml")],
                               capture_output=True, text=True)
            if r.returncode != 0:
                fehler("xmllint: " + r.stderr)

    liesmich = z.read("LIESMICH.txt").decode("utf-8")
    if not liesmich.endswith("\r\n") or liesmich.count("\n") != liesmich.count("\r\n"):
        fehler("LIESMICH.txt: nicht jede Zeile endet mit CR LF")

    json.dump({"namen": namen, "dateien": tabellen["dateien.csv"], "tabellen": tabellen,
               "liesmich": liesmich, "manifest": manifest}, sys.stdout, ensure_ascii=False)


main()
