"""A stand-in for the online validation service on loopback (plain HTTP).

    testdienst.py PROTOKOLL

Prints "PORT <n>" once it listens. The path names the behaviour:
"/<verhalten>/api/validate". Each request is parsed with Python's own
email parser and appended to PROTOKOLL as one JSON line: the path, the
API key, the User-Agent, the Accept header and the parts of the form
(name, file name, media type, length, SHA-256 of the content).
"""
import hashlib
import http.server
import json
import socket
import struct
import sys
import threading
import time
from email import policy
from email.parser import BytesParser

GUELTIG = {"valid": True, "fileName": "r.xml", "documentTypeLabel": "XRechnung (CII)",
           "engine": {"name": "Prüfdienst", "version": "1.0"}, "rulesFired": 120, "rulesFailed": 0,
           "errors": [], "warnings": [{"code": "W1", "message": "Hinweis"}], "info": []}
UNGUELTIG = {"valid": False, "engine": {"name": "Prüfdienst", "version": "1.0"}, "rulesFired": 120,
             "rulesFailed": 1, "errors": [{"code": "BR-DE-15", "message": "Leitweg-ID fehlt",
                                           "location": "/rsm:CrossIndustryInvoice"}]}
zaehler = {}
sperre = threading.Lock()


def teile(kopf, rumpf):
    nachricht = BytesParser(policy=policy.HTTP).parsebytes(
        b"Content-Type: " + kopf.encode("latin-1") + b"\r\n\r\n" + rumpf)
    if not nachricht.is_multipart():
        return None
    liste = []
    for t in nachricht.iter_parts():
        inhalt = t.get_payload(decode=True) or b""
        liste.append({"name": t.get_param("name", header="content-disposition"),
                      "dateiname": t.get_filename(), "typ": t.get_content_type(),
                      "laenge": len(inhalt), "sha256": hashlib.sha256(inhalt).hexdigest()})
    return liste


class Dienst(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def antwort(self, status, rumpf, typ="application/json"):
        daten = rumpf.encode("utf-8") if isinstance(rumpf, str) else rumpf
        self.send_response(status)
        self.send_header("Content-Type", typ)
        self.send_header("Content-Length", str(len(daten)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(daten)
        self.close_connection = True

    def do_POST(self):
        laenge = int(self.headers.get("Content-Length") or 0)
        rumpf = self.rfile.read(laenge) if laenge else b""
        verhalten = self.path.strip("/").split("/")[0]
        with sperre:
            zaehler[verhalten] = zaehler.get(verhalten, 0) + 1
            nummer = zaehler[verhalten]
            with open(sys.argv[1], "a", encoding="utf-8") as f:
                f.write(json.dumps({"pfad": self.path, "schluessel": self.headers.get("X-API-Key"),
                                    "ua": self.headers.get("User-Agent"), "accept": self.headers.get("Accept"),
                                    "teile": teile(self.headers.get("Content-Type", ""), rumpf)}) + "\n")
        if verhalten == "gueltig":
            return self.antwort(200, json.dumps(GUELTIG))
        if verhalten == "ungueltig":
            return self.antwort(200, json.dumps(UNGUELTIG))
        if verhalten == "keinjson":
            return self.antwort(200, "Prüfung läuft", "text/plain")
        if verhalten == "tief":
            return self.antwort(200, "[" * 100 + "]" * 100)
        if verhalten.startswith("status"):
            # "status401": that status with a JSON "message".
            return self.antwort(int(verhalten[6:]), json.dumps({"message": "Nachricht  des\nDienstes"}))
        if verhalten == "einmal503":
            if nummer == 1:
                return self.antwort(503, "")
            return self.antwort(200, json.dumps(GUELTIG))
        if verhalten == "html":
            return self.antwort(502, "<html><body>Bad Gateway</body></html>", "text/html")
        if verhalten == "detail":
            return self.antwort(400, json.dumps({"detail": "x" * 400}))
        if verhalten == "text":
            return self.antwort(418, "  kein   Tee\n")
        if verhalten == "langsam":
            time.sleep(3)
            return self.antwort(200, json.dumps(GUELTIG))
        if verhalten == "reset":
            # An abort: the peer sees a reset connection, no answer.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
            return None
        return self.antwort(404, "unbekannt", "text/plain")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Dienst)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
