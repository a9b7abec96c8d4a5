#!/usr/bin/python3
"""An independent reader and writer of the backup container, for the tests.

Written from the file format alone (Debian's python3-argon2 and
python3-cryptography), so that the C++ code is checked against a second
implementation rather than against itself.

  referenz.py lesen PASSWORT DATEI ORDNER   decrypts, writes ORDNER/strom.tar,
                                            checks every manifest digest
  referenz.py schreiben PASSWORT TAR DATEI [ZEIT SPEICHER LANES]
                                            wraps a tar stream into a container
  referenz.py tar FALL DATEI                writes a crafted tar (see FAELLE)
"""
import hashlib
import io
import json
import os
import struct
import sys
import tarfile

from argon2.low_level import Type, hash_secret_raw
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

MAGIE = b"ZELTO-SICHERUNG\n"
BLOCK = 1 << 20


def schluessel(passwort, salz, zeit, speicher, lanes):
    return hash_secret_raw(passwort.encode("utf-8"), salz, time_cost=zeit, memory_cost=speicher,
                           parallelism=lanes, hash_len=32, type=Type.ID, version=0x13)


def nonce(basis, nr):
    z = struct.pack(">Q", nr)
    return basis[:4] + bytes(a ^ b for a, b in zip(basis[4:], z))


def aad(kopf, nr, letzter):
    return kopf + struct.pack(">Q", nr) + (b"\x01" if letzter else b"\x00")


def schreiben(passwort, strom, ziel, zeit=3, speicher=65536, lanes=4):
    salz, basis = os.urandom(16), os.urandom(12)
    kopf = MAGIE + bytes([1]) + struct.pack(">II", zeit, speicher) + bytes([lanes]) + salz + basis
    assert len(kopf) == 54
    g = AESGCM(schluessel(passwort, salz, zeit, speicher, lanes))
    stuecke = [strom[i:i + BLOCK] for i in range(0, len(strom), BLOCK)]
    if not stuecke or len(stuecke[-1]) == BLOCK:
        stuecke.append(b"")
    with open(ziel, "wb") as f:
        f.write(kopf)
        for nr, s in enumerate(stuecke):
            letzter = nr == len(stuecke) - 1
            v = g.encrypt(nonce(basis, nr), s, aad(kopf, nr, letzter))
            f.write(struct.pack(">I", len(v)) + v)


def lesen(passwort, datei, ordner):
    daten = open(datei, "rb").read()
    kopf = daten[:54]
    if len(kopf) < 54 or kopf[:16] != MAGIE:
        raise SystemExit("keine Sicherung")
    zeit, speicher = struct.unpack(">II", kopf[17:25])
    g = AESGCM(schluessel(passwort, kopf[26:42], zeit, speicher, kopf[25]))
    basis, pos, nr, strom, laengen = kopf[42:54], 54, 0, bytearray(), []
    while True:
        (n,) = struct.unpack(">I", daten[pos:pos + 4])
        v = daten[pos + 4:pos + 4 + n]
        pos += 4 + n
        laengen.append(n)
        try:
            strom += g.decrypt(nonce(basis, nr), v, aad(kopf, nr, False))
        except Exception:
            strom += g.decrypt(nonce(basis, nr), v, aad(kopf, nr, True))
            break
        nr += 1
    if pos != len(daten):
        raise SystemExit("Daten nach dem letzten Block")
    os.makedirs(ordner, exist_ok=True)
    with open(os.path.join(ordner, "strom.tar"), "wb") as f:
        f.write(strom)
    tar = tarfile.open(fileobj=io.BytesIO(bytes(strom)), mode="r:")
    if tar.pax_headers is None:
        raise SystemExit("kein tar")
    inhalt = {m.name: tar.extractfile(m).read() for m in tar.getmembers() if m.isfile()}
    manifest = json.loads(inhalt.pop("manifest.json"))
    namen = [m.name for m in tar.getmembers()]
    if namen[0] != "zelto.db" or namen[-1] != "manifest.json":
        raise SystemExit("Reihenfolge: %r" % namen)
    if [d["pfad"] for d in manifest["dateien"]] != namen[:-1]:
        raise SystemExit("Manifest und tar weichen ab")
    for d in manifest["dateien"]:
        b = inhalt[d["pfad"]]
        if len(b) != d["groesse"] or hashlib.sha256(b).hexdigest() != d["sha256"]:
            raise SystemExit("Prüfsumme falsch: " + d["pfad"])
    pax = {m.name: sorted(m.pax_headers) for m in tar.getmembers()}
    print(json.dumps({"bloecke": laengen, "manifest": manifest, "tarLaenge": len(strom), "pax": pax}))


def eintrag(tar, name, daten, art=tarfile.REGTYPE, ziel=""):
    i = tarfile.TarInfo(name)
    i.type, i.size, i.mode, i.linkname = art, len(daten) if art == tarfile.REGTYPE else 0, 0o644, ziel
    tar.addfile(i, io.BytesIO(daten) if art == tarfile.REGTYPE else None)


def manifest(dateien):
    return json.dumps({"format": 1, "erstellt": "2026-01-01T00:00:00+01:00", "programmversion": "test",
                       "schemaversion": 1, "dateien": [
                           {"pfad": p, "groesse": len(b), "sha256": hashlib.sha256(b).hexdigest()}
                           for p, b in dateien]}).encode()


def tar_fall(fall, ziel):
    db = b"SQLite format 3\x00" + b"x" * 100
    with tarfile.open(ziel, "w", format=tarfile.PAX_FORMAT) as tar:
        if fall in ("../x", "/zelto.db", "archiv/x..y", "daten/x"):
            eintrag(tar, "zelto.db", db)
            eintrag(tar, fall, b"boese")
            eintrag(tar, "manifest.json", manifest([("zelto.db", db), (fall, b"boese")]))
        elif fall == "doppelt":
            eintrag(tar, "zelto.db", db)
            eintrag(tar, "zelto.db", db)
            eintrag(tar, "manifest.json", manifest([("zelto.db", db)]))
        elif fall == "links":
            eintrag(tar, "zelto.db", db)
            eintrag(tar, "archiv/sym", b"", tarfile.SYMTYPE, "/etc/passwd")
            eintrag(tar, "archiv/hart", b"", tarfile.LNKTYPE, "zelto.db")
            eintrag(tar, "manifest.json", manifest([("zelto.db", db)]))
        elif fall == "gesaeubert":
            eintrag(tar, "archiv/../zelto.db", db)
            eintrag(tar, "manifest.json", manifest([("zelto.db", db)]))
        elif fall == "ohne-manifest":
            eintrag(tar, "zelto.db", db)
        elif fall == "ohne-db":
            eintrag(tar, "archiv/a", b"a")
            eintrag(tar, "manifest.json", manifest([("archiv/a", b"a")]))
        elif fall == "falsche-summe":
            eintrag(tar, "zelto.db", db)
            eintrag(tar, "archiv/a", b"a")
            eintrag(tar, "manifest.json", manifest([("zelto.db", db), ("archiv/a", b"b")]))
        elif fall == "format0":
            eintrag(tar, "zelto.db", db)
            eintrag(tar, "manifest.json", json.dumps({"dateien": [
                {"pfad": "zelto.db", "groesse": len(db), "sha256": hashlib.sha256(db).hexdigest()}]}).encode())
        elif fall == "format2":
            eintrag(tar, "zelto.db", db)
            eintrag(tar, "manifest.json", json.dumps({"format": 2, "dateien": []}).encode())
        elif fall == "mib":
            # Exactly 1 MiB of tar stream: header, data, manifest and the end blocks.
            m = manifest([("zelto.db", b"")])
            rest = BLOCK - 512 - 512 - 512 * ((len(m) + 511) // 512) - 1024
            db2 = b"d" * rest
            eintrag(tar, "zelto.db", db2)
            eintrag(tar, "manifest.json", manifest([("zelto.db", db2)]))
        else:
            raise SystemExit("unbekannter Fall " + fall)
    if fall == "mib":
        # tarfile pads to 10240 bytes; the stream ends after the zero blocks.
        daten = open(ziel, "rb").read()
        ende = len(daten.rstrip(b"\x00"))
        ende = ((ende + 511) // 512) * 512 + 1024
        open(ziel, "wb").write(daten[:ende])


if __name__ == "__main__":
    a = sys.argv[1:]
    if a[0] == "lesen":
        lesen(a[1], a[2], a[3])
    elif a[0] == "schreiben":
        kosten = [int(x) for x in a[4:7]] or [3, 65536, 4]
        schreiben(a[1], open(a[2], "rb").read(), a[3], *kosten)
    elif a[0] == "tar":
        tar_fall(a[1], a[2])
    else:
        raise SystemExit(__doc__)
