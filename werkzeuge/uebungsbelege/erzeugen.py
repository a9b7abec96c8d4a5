#!/usr/bin/python3
"""Writes the practice documents of the practice environment.

Every document is an invoice record below, laid out as an HTML letter and
printed to PDF by Debian's headless Chromium. The scanned invoice is then
rasterised (poppler's pdftoppm) into a PDF of page pictures only (PIL), and
the incoming hybrid gets its e-invoice through our own generation and PDF/A-3
set-up (the program uebungsbelege_hybrid), with the wrong gross amount the
exercise relies on written into the XML afterwards.

    /usr/bin/python3 werkzeuge/uebungsbelege/erzeugen.py --hybrid build/internal/uebung/uebungsbelege/uebungsbelege_hybrid
        [--ausgabe internal/uebung/belege] [--html ORDNER]

All names, addresses and numbers are fictitious; e-mail addresses and web
addresses lie under the reserved domain "example".
"""

import argparse
import io
import json
import os
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal
from html import escape

from PIL import Image

# ------------------------------------------------------------------ parties

UEBUNGSFIRMA = {
    "name": "Übungsfirma Muster GmbH (fiktiv)",
    "strasse": "Übungsweg 1",
    "plz": "12345",
    "ort": "Musterstadt",
    "land": "DE",
    "ustIdNr": "DE123456789",
    "steuernummer": "123/456/78901",
    "email": "rechnung@uebungsfirma.example",
    "telefon": "+49 30 1234567",
    "ansprechpartner": "Team Übungsfirma",
}
UEBUNGSFIRMA_BANK = {"bank": "Beispielbank", "iban": "DE02120300000000202051", "bic": ""}

BEISPIEL_BAU = {
    "name": "Beispiel Bau KG",
    "abteilung": "Buchhaltung",
    "strasse": "Baustraße 7",
    "plz": "54321",
    "ort": "Beispielstadt",
    "land": "DE",
    "email": "buchhaltung@beispiel-bau.example",
}

STADT = {
    "name": "Stadt Musterstadt",
    "abteilung": "Rechnungseingang",
    "strasse": "Rathausplatz 1",
    "plz": "12345",
    "ort": "Musterstadt",
    "land": "DE",
    "email": "rechnungseingang@musterstadt.example",
}

GASTHAUS = {
    "name": "Gasthaus Beispielhof GmbH",
    "strasse": "Dorfstraße 3",
    "plz": "12346",
    "ort": "Musterdorf",
    "land": "DE",
}

CAFE = {
    "name": "Café Sonnenschein GmbH",
    "strasse": "Marktplatz 2",
    "plz": "12345",
    "ort": "Musterstadt",
    "land": "DE",
}

BUEROMARKT = {
    "name": "Büromarkt Sonnental GmbH",
    "strasse": "Papierstraße 12",
    "plz": "23456",
    "ort": "Beispielhausen",
    "land": "DE",
    "ustIdNr": "DE299999991",
    "steuernummer": "234/567/89012",
    "email": "rechnung@bueromarkt-sonnental.example",
    "telefon": "+49 40 5550100",
    "register": "HRB 4711, Amtsgericht Beispielhausen",
}

TECHNIK_NORD = {
    "name": "Technik Nord Handels GmbH",
    "strasse": "Hafenstraße 8",
    "plz": "23457",
    "ort": "Nordhafen",
    "land": "DE",
    "ustIdNr": "DE299999983",
    "steuernummer": "345/678/90123",
    "email": "buchhaltung@technik-nord.example",
    "telefon": "+49 40 5550200",
    "ansprechpartner": "Kim Beispiel",
    "register": "HRB 815, Amtsgericht Nordhafen",
}


def iban(land, bban):
    """A German IBAN with correct check digits (ISO 13616)."""
    zahl = "".join(str(int(c, 36)) for c in bban + land + "00")
    return f"{land}{98 - int(zahl) % 97:02d}{bban}"


def leitweg(grob, fein):
    """A Leitweg-ID with its check digits (ISO 7064 Mod 97-10)."""
    zahl = "".join(str(int(c, 36)) for c in grob + fein) + "00"
    return f"{grob}-{fein}-{98 - int(zahl) % 97:02d}"


BUEROMARKT_BANK = {"bank": "Beispielsparkasse", "iban": iban("DE", "200505501234567890"), "bic": ""}
TECHNIK_NORD_BANK = {"bank": "Nordbank Beispiel", "iban": iban("DE", "200505500987654321"), "bic": ""}

# ------------------------------------------------------------------ records

CENT = Decimal("0.01")


def geld(wert):
    return Decimal(wert).quantize(CENT, rounding=ROUND_HALF_UP)


def position(nr, text, menge, einheit, preis):
    return {"nr": str(nr), "text": text, "menge": Decimal(menge), "einheit": einheit,
            "preis": geld(preis), "netto": geld(Decimal(menge) * Decimal(preis))}


def beleg(**felder):
    """An invoice record with its totals at 19 % (VAT may be printed wrongly
    through `steuer_gedruckt`)."""
    b = dict(felder)
    netto = sum((p["netto"] for p in b["positionen"]), Decimal("0.00"))
    steuer = geld(netto * Decimal("0.19"))
    b["netto"] = netto
    b["steuer"] = steuer
    b["brutto"] = netto + steuer
    gedruckt = b.get("steuer_gedruckt", steuer)
    b["steuer_gedruckt"] = gedruckt
    b["brutto_gedruckt"] = netto + gedruckt
    return b


BELEGE = {
    "U1": beleg(
        datei="U1_Ausgangsrechnung_UE-2026-001.pdf",
        titel="Rechnung",
        nummer="UE-2026-001", datum="14.09.2026", leistung="10.09.2026", faellig="28.09.2026",
        verkaeufer=UEBUNGSFIRMA, bank=UEBUNGSFIRMA_BANK, kaeufer=BEISPIEL_BAU,
        kundennummer="D-10001", bestellung="BB-2026-17",
        einleitung="für die Planung Ihres Büroumbaus berechnen wir Ihnen:",
        positionen=[
            position(1, "Beratung und Planung Büroumbau", "6", "Std.", "85.00"),
            position(2, "Aufmaß vor Ort", "1", "Psch.", "150.00"),
            position(3, "Anfahrtspauschale", "1", "Psch.", "40.00"),
        ],
        zahlung="Zahlbar bis 28.09.2026 ohne Abzug.",
    ),
    "U2": beleg(
        datei="U2_Behoerde_XRechnung_UE-2026-002.pdf",
        titel="Rechnung",
        nummer="UE-2026-002", datum="21.09.2026", leistung="18.09.2026", faellig="21.10.2026",
        verkaeufer=UEBUNGSFIRMA, bank=UEBUNGSFIRMA_BANK, kaeufer=STADT,
        kundennummer="D-10002", bestellung="AGW-2026-0815",
        leitweg=leitweg("12345000", "0002"),
        einleitung="für die Schulung der Mitarbeitenden des Amtes für Gebäudewirtschaft berechnen wir Ihnen:",
        positionen=[
            position(1, "Schulung „E-Rechnung in der Verwaltung“, ganztägig", "1", "Tag", "640.00"),
            position(2, "Schulungsunterlagen, gedruckt", "8", "Stück", "20.00"),
        ],
        zahlung="Zahlbar innerhalb von 30 Tagen ohne Abzug.",
    ),
    # A scan: no service date among the invoice data (only in the note at the
    # bottom) and no bank account.
    "U3": beleg(
        datei="U3_Scan_UE-2026-003.pdf",
        titel="Rechnung",
        nummer="UE-2026-003", datum="05.10.2026", faellig="19.10.2026",
        verkaeufer=UEBUNGSFIRMA, bank=None, kaeufer=GASTHAUS,
        kundennummer="D-10003",
        einleitung="für die Wartung Ihrer Kaffeemaschine berechnen wir Ihnen:",
        positionen=[
            position(1, "Wartung Kaffeemaschine", "2", "Std.", "65.00"),
            position(2, "Ersatzteil Brühgruppe", "1", "Stück", "170.00"),
        ],
        zahlung="Zahlbar innerhalb von 14 Tagen ohne Abzug.",
        fusshinweis="Hinweis: Die Wartung haben wir am 02.10.2026 bei Ihnen vor Ort erbracht.",
    ),
    # 19 % of 500,00 printed as 59,00 instead of 95,00.
    "U4": beleg(
        datei="U4_Steuerfehler_UE-2026-004.pdf",
        titel="Rechnung",
        nummer="UE-2026-004", datum="12.10.2026", leistung="09.10.2026", faellig="26.10.2026",
        verkaeufer=UEBUNGSFIRMA, bank=UEBUNGSFIRMA_BANK, kaeufer=CAFE,
        kundennummer="D-10004",
        einleitung="für die Betreuung Ihres Internetauftritts berechnen wir Ihnen:",
        positionen=[
            position(1, "Pflege der Webseite, Oktober 2026", "4", "Std.", "100.00"),
            position(2, "Hosting-Paket, 1 Monat", "1", "Monat", "100.00"),
        ],
        steuer_gedruckt=Decimal("59.00"),
        zahlung="Zahlbar bis 26.10.2026 ohne Abzug.",
    ),
    "U5": beleg(
        datei="U5_Eingangsrechnung_BS-77801.pdf",
        titel="Rechnung",
        nummer="BS-77801", datum="08.10.2026", leistung="07.10.2026", faellig="22.10.2026",
        verkaeufer=BUEROMARKT, bank=BUEROMARKT_BANK, kaeufer=UEBUNGSFIRMA,
        kundennummer="K-55012", bestellung="Web-30917",
        einleitung="vielen Dank für Ihre Bestellung. Wir liefern und berechnen:",
        positionen=[
            position(1, "Kopierpapier A4, 80 g, 5 x 500 Blatt", "10", "Karton", "24.90"),
            position(2, "Toner schwarz, Typ BM-240", "2", "Stück", "59.50"),
            position(3, "Ordner breit, blau", "20", "Stück", "2.35"),
        ],
        zahlung="Zahlbar innerhalb von 14 Tagen ohne Abzug.",
    ),
    "U6": beleg(
        datei="U6_Eingang_ZUGFeRD_TN-2026-311.pdf",
        titel="Rechnung",
        nummer="TN-2026-311", datum="14.10.2026", leistung="13.10.2026", faellig="28.10.2026",
        verkaeufer=TECHNIK_NORD, bank=TECHNIK_NORD_BANK, kaeufer=UEBUNGSFIRMA,
        kundennummer="40117", bestellung="UF-0042",
        einleitung="für die Lieferung und Einrichtung Ihres Netzwerks berechnen wir Ihnen:",
        positionen=[
            position(1, "Netzwerk-Switch, 8 Anschlüsse", "2", "Stück", "85.00"),
            position(2, "Netzwerkkabel 5 m", "12", "Stück", "7.50"),
            position(3, "Einrichtung vor Ort", "1", "Std.", "90.00"),
        ],
        zahlung="Zahlbar bis 28.10.2026 ohne Abzug.",
        hinweis="Diese Rechnung enthält eine elektronische Rechnung (XML) nach EN 16931.",
    ),
    "U8": beleg(
        datei="U8_Rechnungskorrektur_UE-2026-005.pdf",
        titel="Rechnungskorrektur",
        nummer="UE-2026-005", datum="20.10.2026", leistung="10.09.2026", faellig="03.11.2026",
        verkaeufer=UEBUNGSFIRMA, bank=UEBUNGSFIRMA_BANK, kaeufer=BEISPIEL_BAU,
        kundennummer="D-10001", bestellung="BB-2026-17",
        bezug="UE-2026-001", bezug_datum="14.09.2026",
        einleitung="diese Rechnungskorrektur ersetzt unsere Rechnung UE-2026-001 vom 14.09.2026. "
                   "Abgerechnet werden 5 statt 6 Stunden Beratung:",
        positionen=[
            position(1, "Beratung und Planung Büroumbau", "5", "Std.", "85.00"),
            position(2, "Aufmaß vor Ort", "1", "Psch.", "150.00"),
            position(3, "Anfahrtspauschale", "1", "Psch.", "40.00"),
        ],
        zahlung="Bereits gezahlte Beträge verrechnen wir mit dieser Rechnungskorrektur.",
    ),
}

# The gross amount written into U6's XML: the digits of 416,50 swapped.
U6_BRUTTO_IN_XML = Decimal("461.50")

# ------------------------------------------------------------------ HTML


def betrag(d):
    """1234.5 → "1.234,50"."""
    ganz, cent = f"{geld(d):.2f}".split(".")
    gruppen = []
    while len(ganz) > 3:
        gruppen.insert(0, ganz[-3:])
        ganz = ganz[:-3]
    gruppen.insert(0, ganz)
    return ".".join(gruppen) + "," + cent


def menge(d):
    return betrag(d)[:-3] if d == d.to_integral_value() else betrag(d)


def iban_gruppen(text):
    return " ".join(text[i:i + 4] for i in range(0, len(text), 4))


STIL = """
@page { size: A4; margin: 0; }
* { box-sizing: border-box; }
body { margin: 0; font-family: 'DejaVu Sans', sans-serif; font-size: 9.5pt; color: #111; }
.blatt { position: relative; width: 210mm; height: 297mm; padding: 15mm 20mm 30mm 25mm; overflow: hidden; }
table { border-collapse: collapse; width: 100%; }
th { text-align: left; font-weight: bold; border-bottom: 1px solid #444; padding: 1.5mm; }
td { padding: 1.2mm 1.5mm; vertical-align: top; }
.r { text-align: right; }
.kopf { text-align: right; height: 27mm; }
.kopf .name { font-size: 15pt; font-weight: bold; }
.kopf .zeile { font-size: 8pt; color: #333; }
/* The rows of the information block stand level with the address lines, so
   that a slightly tilted scan does not run two half-shifted lines together. */
.fenster { position: absolute; top: 45mm; left: 25mm; width: 85mm; line-height: 4.5mm; }
.absender { font-size: 7pt; line-height: 3mm; height: 6mm; text-decoration: underline; white-space: nowrap; }
.info { position: absolute; top: 51mm; left: 120mm; width: 75mm; }
.info td { padding: 0 1mm; line-height: 4.5mm; height: 4.5mm; }
.haupt { margin-top: 82mm; }
h1 { font-size: 15pt; margin: 0 0 4mm 0; }
.summen { width: 85mm; margin-left: auto; margin-top: 4mm; }
.summen td { padding: 0.8mm 1.5mm; }
.summen .brutto td { border-top: 1px solid #444; font-weight: bold; }
.hinweis { margin-top: 6mm; }
.fuss { position: absolute; left: 25mm; right: 20mm; bottom: 10mm; font-size: 7.5pt; color: #333;
        display: flex; justify-content: space-between; border-top: 1px solid #999; padding-top: 2mm; }
.fusshinweis { position: absolute; left: 25mm; right: 20mm; bottom: 24mm; }
.uebung { position: absolute; left: 25mm; right: 20mm; bottom: 4mm; font-size: 6.5pt; color: #777; text-align: center; }
"""


def html(b):
    v, k = b["verkaeufer"], b["kaeufer"]
    e = lambda s: escape(str(s), quote=False)
    info = [("Rechnungsnummer", b["nummer"]), ("Rechnungsdatum", b["datum"])]
    if b.get("leistung"):
        info.append(("Leistungsdatum", b["leistung"]))
    if b.get("bezug"):
        info.append(("Bezug auf Rechnung", b["bezug"]))
        info.append(("vom", b["bezug_datum"]))
    info.append(("Kundennummer", b["kundennummer"]))
    if b.get("bestellung"):
        info.append(("Ihre Bestellung", b["bestellung"]))
    if b.get("leitweg"):
        info.append(("Leitweg-ID", b["leitweg"]))
    info_html = "".join(f"<tr><td>{e(l)}:</td><td>{e(w)}</td></tr>" for l, w in info)

    empfaenger = [k["name"]]
    if k.get("abteilung"):
        empfaenger.append(k["abteilung"])
    empfaenger += [k["strasse"], f'{k["plz"]} {k["ort"]}']

    zeilen = "".join(
        f'<tr><td>{p["nr"]}</td><td>{e(p["text"])}</td><td class="r">{menge(p["menge"])}</td>'
        f'<td>{e(p["einheit"])}</td><td class="r">{betrag(p["preis"])}</td><td class="r">{betrag(p["netto"])}</td></tr>'
        for p in b["positionen"])
    summen = (f'<tr><td>Summe netto</td><td class="r">{betrag(b["netto"])} EUR</td></tr>'
              f'<tr><td>zzgl. 19 % USt auf {betrag(b["netto"])} EUR</td><td class="r">{betrag(b["steuer_gedruckt"])} EUR</td></tr>'
              f'<tr class="brutto"><td>Rechnungsbetrag</td><td class="r">{betrag(b["brutto_gedruckt"])} EUR</td></tr>')

    kontakt = [f'Tel. {v["telefon"]}'] if v.get("telefon") else []
    if v.get("email"):
        kontakt.append(v["email"])
    kontakt_fuss = [f'Telefon: {v["telefon"]}'] if v.get("telefon") else []
    if v.get("email"):
        kontakt_fuss.append(f'E-Mail: {v["email"]}')
    steuer = []
    if v.get("ustIdNr"):
        steuer.append(f'USt-IdNr.: {v["ustIdNr"]}')
    steuer.append(f'Steuernummer: {v["steuernummer"]}')
    if v.get("register"):
        steuer.append(v["register"])
    bank = b["bank"]
    bank_html = (f'<div>Bankverbindung: {e(bank["bank"])}<br>IBAN: {iban_gruppen(bank["iban"])}</div>'
                 if bank else "")
    hinweis = f'<p class="hinweis">{e(b["hinweis"])}</p>' if b.get("hinweis") else ""
    fusshinweis = f'<div class="fusshinweis">{e(b["fusshinweis"])}</div>' if b.get("fusshinweis") else ""

    return f"""<!doctype html><html lang="de"><head><meta charset="utf-8"><title>{e(b["titel"])} {e(b["nummer"])}</title>
<style>{STIL}</style></head><body><div class="blatt">
<div class="kopf"><div class="name">{e(v["name"])}</div>
<div class="zeile">{e(v["strasse"])} · {e(v["plz"])} {e(v["ort"])}</div>
<div class="zeile">{" · ".join(e(x) for x in kontakt)}</div></div>
<div class="fenster">
<div class="absender">{e(v["name"])} · {e(v["strasse"])} · {e(v["plz"])} {e(v["ort"])}</div>
{"<br>".join(e(x) for x in empfaenger)}
</div>
<table class="info">{info_html}</table>
<div class="haupt">
<h1>{e(b["titel"])}</h1>
<p>Sehr geehrte Damen und Herren,<br>{e(b["einleitung"])}</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>
{zeilen}</table>
<table class="summen">{summen}</table>
<p>{e(b["zahlung"])}</p>
{hinweis}
</div>
{fusshinweis}
<div class="fuss">
<div>{e(v["name"])}<br>{e(v["strasse"])}<br>{e(v["plz"])} {e(v["ort"])}</div>
<div>{"<br>".join(e(x) for x in kontakt_fuss + steuer)}</div>
{bank_html}
</div>
<div class="uebung">Übungsbeleg mit fiktiven Daten</div>
</div></body></html>
"""


# ------------------------------------------------------------------ printing

def drucken(html_datei, pdf_datei):
    """Prints with Debian's headless Chromium (the HTML has no scripts and loads nothing)."""
    profil = tempfile.mkdtemp(prefix="uebungsbelege-chromium-")
    try:
        subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profil}",
             "--no-pdf-header-footer", f"--print-to-pdf={pdf_datei}", f"file://{html_datei}"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    finally:
        subprocess.run(["rm", "-rf", profil], check=False)
    if not os.path.getsize(pdf_datei):
        sys.exit(f"Chromium hat {pdf_datei} nicht geschrieben.")


def gescannt(pdf_datei, ziel, dpi=200):
    """The printed pages as grey pictures, slightly tilted as a scanner gives
    them, in a PDF that holds nothing but those pictures."""
    with tempfile.TemporaryDirectory() as ordner:
        subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", pdf_datei, os.path.join(ordner, "s")],
                       check=True)
        seiten = []
        for name in sorted(os.listdir(ordner)):
            bild = Image.open(os.path.join(ordner, name)).convert("L")
            bild = bild.rotate(0.4, resample=Image.BICUBIC, expand=False, fillcolor=255)
            # A scanner's paper is never pure white.
            bild = bild.point(lambda g: min(g, 244))
            puffer = io.BytesIO()
            bild.save(puffer, "JPEG", quality=60)
            seiten.append(Image.open(io.BytesIO(puffer.getvalue())))
        seiten[0].save(ziel, "PDF", resolution=float(dpi), save_all=True, append_images=seiten[1:],
                       title="Scan", producer="Scanner")


def daten_json(b):
    """The invoice record (JSON of our invoice data) of a printed document."""
    def iso(d):
        t, m, j = d.split(".")
        return f"{j}-{m}-{t}"

    def partei(p):
        return {k: p[k] for k in ("name", "strasse", "plz", "ort", "land", "ustIdNr", "steuernummer", "email",
                                  "telefon", "ansprechpartner") if p.get(k)}

    return {
        "dokumentart": "rechnung",
        "nummer": b["nummer"],
        "datum": iso(b["datum"]),
        "leistungsdatum": iso(b["leistung"]),
        "waehrung": "EUR",
        "verkaeufer": partei(b["verkaeufer"]),
        "kaeufer": partei(b["kaeufer"]),
        "kundennummer": b["kundennummer"],
        "bestellnummer": b.get("bestellung", ""),
        "positionen": [{"nr": p["nr"], "beschreibung": p["text"], "menge": str(p["menge"]),
                        "einheit": p["einheit"], "einzelpreis": str(p["preis"]), "steuersatz": "19",
                        "kategorie": "S", "netto": str(p["netto"])} for p in b["positionen"]],
        "steuern": [{"kategorie": "S", "satz": "19", "basis": str(b["netto"]), "betrag": str(b["steuer"])}],
        "summen": {"positionen": str(b["netto"]), "netto": str(b["netto"]), "steuer": str(b["steuer"]),
                   "brutto": str(b["brutto"]), "zahlbetrag": str(b["brutto"])},
        "zahlung": {"iban": b["bank"]["iban"], "kontoinhaber": b["verkaeufer"]["name"],
                    "faellig": iso(b["faellig"]), "bedingungen": b["zahlung"]},
    }


def main():
    hier = os.path.dirname(os.path.abspath(__file__))
    a = argparse.ArgumentParser(description="Schreibt die Übungsbelege.")
    a.add_argument("--hybrid", required=True, help="das Programm uebungsbelege_hybrid")
    a.add_argument("--ausgabe", default=os.path.join(hier, "..", "..", "internal", "uebung", "belege"))
    a.add_argument("--html", help="hier zusätzlich das HTML jedes Belegs ablegen")
    a.add_argument("--nur", action="append", help="nur diesen Beleg (U1 …), mehrfach möglich")
    werte = a.parse_args()
    os.makedirs(werte.ausgabe, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="uebungsbelege-") as tmp:
        for schluessel, b in BELEGE.items():
            if werte.nur and schluessel not in werte.nur:
                continue
            text = html(b)
            html_datei = os.path.join(tmp, f"{schluessel}.html")
            with open(html_datei, "w", encoding="utf-8") as f:
                f.write(text)
            if werte.html:
                os.makedirs(werte.html, exist_ok=True)
                with open(os.path.join(werte.html, f"{schluessel}.html"), "w", encoding="utf-8") as f:
                    f.write(text)
            gedruckt = os.path.join(tmp, f"{schluessel}.pdf")
            drucken(html_datei, gedruckt)
            ziel = os.path.join(werte.ausgabe, b["datei"])
            if schluessel == "U3":
                gescannt(gedruckt, ziel)
            elif schluessel == "U6":
                daten = os.path.join(tmp, "U6.json")
                with open(daten, "w", encoding="utf-8") as f:
                    json.dump(daten_json(b), f, ensure_ascii=False, indent=1)
                subprocess.run([werte.hybrid, gedruckt, daten, str(U6_BRUTTO_IN_XML), ziel], check=True)
            else:
                with open(gedruckt, "rb") as q, open(ziel, "wb") as z:
                    z.write(q.read())
            print(f"{b['datei']}: {os.path.getsize(ziel) // 1024} KB")


if __name__ == "__main__":
    main()
