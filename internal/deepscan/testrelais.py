"""A stand-in for the Deep Scan relay on loopback (plain HTTP, tests only).

    testrelais.py SKRIPT PROTOKOLL

Prints "PORT <n>" once it listens. SKRIPT (JSON, read afresh on every
request) holds three lists of replies, "stand" (GET without job), "auftrag"
(POST) and "abholen" (GET with job); each reply is {"status", "body"} where
body is a JSON value or, as text under "roh", a body sent unchanged. Replies
are taken in order; the last one repeats. Every request is appended to
PROTOKOLL as one JSON line (method, path, headers, body).
"""
import http.server
import json
import sys

zaehler = {"stand": 0, "auftrag": 0, "abholen": 0}


class Relais(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _antworten(self):
        laenge = int(self.headers.get("Content-Length") or 0)
        rumpf = self.rfile.read(laenge) if laenge else b""
        with open(sys.argv[2], "a", encoding="utf-8") as f:
            f.write(json.dumps({"methode": self.command, "pfad": self.path,
                                "kopf": dict(self.headers.items()),
                                "rumpf": rumpf.decode("utf-8", "replace")}) + "\n")
        with open(sys.argv[1], encoding="utf-8") as f:
            skript = json.load(f)
        if self.command == "POST":
            art = "auftrag"
        elif "auftrag=" in self.path:
            art = "abholen"
        else:
            art = "stand"
        liste = skript.get(art) or [{"status": 404, "body": {"ok": False, "fehler": "nicht da"}}]
        r = liste[min(zaehler[art], len(liste) - 1)]
        zaehler[art] += 1
        daten = (r["roh"] if "roh" in r else json.dumps(r.get("body", {}))).encode("utf-8")
        self.send_response(r.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(daten)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(daten)

    do_GET = _antworten
    do_POST = _antworten


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Relais)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
