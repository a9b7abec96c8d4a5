"""A real SMTP server for the mail tests: Debian's aiosmtpd on loopback.

Prints "PORT <n>" once it listens. Every received message is saved as
nachricht-<k>.eml (the bytes after the dot-unstuffing) with its envelope in
nachricht-<k>.json; every login is noted in anmeldungen.txt."""
import argparse
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

p = argparse.ArgumentParser()
p.add_argument("--host", default="127.0.0.1")
p.add_argument("--art", choices=["plain", "starttls", "ssl"], default="plain")
p.add_argument("--cert")
p.add_argument("--key")
p.add_argument("--ordner", required=True)
p.add_argument("--benutzer", default="kunde")
p.add_argument("--passwort", default="geheim")
p.add_argument("--ohne", action="append", default=[], help="AUTH mechanism not offered")
p.add_argument("--ablehnen", action="append", default=[], help="recipient refused with 550")
p.add_argument("--daten-ablehnen", action="store_true", help="554 after the data")
a = p.parse_args()

zaehler = 0


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in a.ablehnen:
            return "550 5.1.1 Postfach unbekannt"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        global zaehler
        if a.daten_ablehnen:
            return "554 5.6.0 Nachricht abgelehnt"
        zaehler += 1
        basis = os.path.join(a.ordner, "nachricht-%d" % zaehler)
        with open(basis + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(basis + ".json", "w") as f:
            json.dump({"von": envelope.mail_from, "an": envelope.rcpt_tos}, f)
        return "250 2.0.0 Ok: queued as %d" % zaehler


def pruefen(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == a.benutzer.encode() and auth_data.password == a.passwort.encode()
    with open(os.path.join(a.ordner, "anmeldungen.txt"), "a") as f:
        f.write("%s %s\n" % (mechanism, "ok" if ok else "falsch"))
    return AuthResult(success=ok, handled=False)


kontext = None
if a.art != "plain":
    kontext = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    kontext.load_cert_chain(a.cert, a.key)


def fabrik():
    return SMTP(
        Handler(),
        hostname="test.localhost",
        tls_context=kontext if a.art == "starttls" else None,
        authenticator=pruefen,
        auth_require_tls=False,
        auth_exclude_mechanism=a.ohne,
        decode_data=False,
    )


async def main():
    server = await asyncio.get_running_loop().create_server(
        fabrik, a.host, 0, ssl=kontext if a.art == "ssl" else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
