"""Reads one message with Python's own e-mail parser and prints what it found
as JSON, so that the tests judge our bytes by an independent reader."""
import base64
import email
import email.policy
import email.utils
import hashlib
import json
import re
import sys
import urllib.parse

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)

teile = []
for teil in msg.walk():
    if teil.is_multipart():
        teile.append({"typ": teil.get_content_type()})
        continue
    eintrag = {"typ": teil.get_content_type()}
    name = teil.get_filename()
    if name is not None:
        daten = teil.get_payload(decode=True)
        eintrag["datei"] = name
        # Python's parser keeps the first of two filename parameters; RFC 2231
        # lets the extended one win, so it is read here from the raw header.
        roh = " ".join(v for k, v in teil.raw_items() if k.lower() == "content-disposition")
        erweitert = re.search(r"filename\*=([^;\s]+)", roh)
        if erweitert:
            zeichensatz, _, wert = email.utils.decode_rfc2231(erweitert.group(1))
            eintrag["datei2231"] = urllib.parse.unquote(wert, encoding=zeichensatz)
        eintrag["sha256"] = hashlib.sha256(daten).hexdigest()
        eintrag["groesse"] = len(daten)
    else:
        eintrag["text"] = teil.get_content()
    teile.append(eintrag)

von = msg["From"]
print(json.dumps({
    "von_name": von.addresses[0].display_name,
    "von_adresse": von.addresses[0].addr_spec,
    "an": [a.addr_spec for a in msg["To"].addresses],
    "cc": [a.addr_spec for a in msg["Cc"].addresses] if msg["Cc"] else [],
    "bcc": msg["Bcc"],
    "betreff": str(msg["Subject"]),
    "message_id": msg["Message-ID"],
    "datum": str(msg["Date"]),
    "defekte": [type(d).__name__ for t in msg.walk() for d in t.defects],
    "teile": teile,
}, ensure_ascii=False))
