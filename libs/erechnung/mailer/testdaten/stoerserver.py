"""A small scripted SMTP server that misbehaves on purpose, for the cases a
well-behaved server never shows: no STARTTLS, CRAM-MD5 only, a connection
closed or held silent after the final dot, a reset in the middle of the data,
QUIT left unanswered, replies smuggled in behind the answer to STARTTLS (the
server behind them refuses every command once TLS runs). Prints "PORT <n>"; every command line it receives (not
the message data) goes to befehle.txt."""
import argparse
import ssl
import base64
import hashlib
import hmac
import os
import socket
import struct
import sys
import time

p = argparse.ArgumentParser()
p.add_argument("--host", default="127.0.0.1")
p.add_argument("--ordner", required=True)
p.add_argument("--auth", default="", help="the AUTH line offered, e.g. 'CRAM-MD5'")
p.add_argument("--benutzer", default="kunde")
p.add_argument("--passwort", default="geheim")
p.add_argument("--nach-punkt", default="ok", choices=["ok", "schliessen", "stille", "quit-schliessen"])
p.add_argument("--reset-im-data", action="store_true")
p.add_argument("--starttls-anhang", default="", help="replies sent with the 220 to STARTTLS, separated by '|'")
p.add_argument("--cert", default="")
p.add_argument("--key", default="")
a = p.parse_args()

l = socket.socket()
l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
l.bind((a.host, 0))
l.listen(5)
print("PORT %d" % l.getsockname()[1], flush=True)
protokoll = open(os.path.join(a.ordner, "befehle.txt"), "a", buffering=1)


def sitzung(c):
    f = c.makefile("rb")

    def senden(z):
        c.sendall(z.encode() + b"\r\n")

    def zeile():
        z = f.readline()
        if not z:
            raise EOFError
        z = z.rstrip(b"\r\n").decode("utf-8", "replace")
        protokoll.write(z + "\n")
        return z

    senden("220 stoerserver bereit")
    unter_tls = False
    while True:
        z = zeile()
        befehl = z.split(" ")[0].upper()
        if unter_tls:
            if befehl == "QUIT":
                senden("221 tschuess")
                return
            senden("554 abgelehnt")
        elif befehl == "STARTTLS" and a.starttls_anhang:
            anhang = "".join(x + "\r\n" for x in a.starttls_anhang.split("|"))
            c.sendall(("220 los\r\n" + anhang).encode())
            kontext = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            kontext.load_cert_chain(a.cert, a.key)
            c = kontext.wrap_socket(c, server_side=True)
            f = c.makefile("rb")
            unter_tls = True
        elif befehl == "EHLO":
            zeilen = ["250-stoerserver", "250-8BITMIME"]
            if a.starttls_anhang:
                zeilen.append("250-STARTTLS")
            if a.auth:
                zeilen.append("250-AUTH " + a.auth)
            zeilen.append("250 HELP")
            for x in zeilen:
                senden(x)
        elif befehl == "AUTH":
            mech = z.split(" ")[1].upper()
            if mech == "CRAM-MD5":
                herausforderung = b"<4711.1700000000@stoerserver>"
                senden("334 " + base64.b64encode(herausforderung).decode())
                antwort = base64.b64decode(zeile()).decode()
                benutzer, digest = antwort.rsplit(" ", 1)
                soll = hmac.new(a.passwort.encode(), herausforderung, hashlib.md5).hexdigest()
                senden("235 angemeldet" if benutzer == a.benutzer and digest == soll else "535 falsch")
            else:
                senden("235 angemeldet")
        elif befehl == "DATA":
            senden("354 los")
            if a.reset_im_data:
                f.read(4096)
                c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                c.close()
                return
            while f.readline() not in (b".\r\n", b""):
                pass
            if a.nach_punkt == "schliessen":
                c.close()
                return
            if a.nach_punkt == "stille":
                time.sleep(3600)
            senden("250 angenommen")
        elif befehl == "QUIT":
            if a.nach_punkt == "quit-schliessen":
                c.close()
                return
            senden("221 tschuess")
            return
        else:
            senden("250 ok")


while True:
    c, _ = l.accept()
    try:
        sitzung(c)
    except (EOFError, OSError):
        pass
    finally:
        c.close()
