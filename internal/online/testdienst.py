"""A stand-in for the maker's service on loopback, over HTTPS.

    testdienst.py ZERTIFIKAT SCHLUESSEL ROUTEN PROTOKOLL

Prints "PORT <n>" once it listens. Every request reads ROUTEN (JSON) afresh:
a map from path to {"status", "body" (text) or "datei" (a file), "senden"
(how many bytes of the file to send), "pause" (seconds before each 64 KiB)}.
Every request is appended to PROTOKOLL as one JSON line (method, path,
headers, body).
"""
import http.server
import json
import ssl
import sys
import time


class Dienst(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _antworten(self):
        laenge = int(self.headers.get("Content-Length") or 0)
        rumpf = self.rfile.read(laenge) if laenge else b""
        with open(sys.argv[4], "a", encoding="utf-8") as f:
            f.write(json.dumps({"methode": self.command, "pfad": self.path,
                                "kopf": dict(self.headers.items()),
                                "rumpf": rumpf.decode("utf-8", "replace")}) + "\n")
        with open(sys.argv[3], encoding="utf-8") as f:
            routen = json.load(f)
        r = routen.get(self.path)
        if r is None:
            r = {"status": 404, "body": "nicht da"}
        if "datei" in r:
            with open(r["datei"], "rb") as f:
                daten = f.read()
            daten = daten[: r.get("senden", len(daten))]
        else:
            daten = r.get("body", "").encode("utf-8")
        self.send_response(r.get("status", 200))
        self.send_header("Content-Length", str(len(daten)))
        self.send_header("Connection", "close")
        self.end_headers()
        pause = r.get("pause", 0)
        for i in range(0, len(daten), 65536):
            if pause:
                time.sleep(pause)
            try:
                self.wfile.write(daten[i:i + 65536])
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                return
        self.close_connection = True

    do_GET = _antworten
    do_POST = _antworten


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Dienst)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
