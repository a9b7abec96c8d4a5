#pragma once
// Tests only: the maker's service stood in by a Python HTTPS server on
// loopback (testdienst.py) with a certificate made by openssl for this run,
// which only the test client trusts, and an Ed25519 key of the run that signs
// offers with "openssl pkeyutl -sign -rawin".
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "internal/basis/json.h"
#include "internal/basis/testserver.h"
#include "internal/online/online.h"

namespace zelto::online::test {

class Testdienst {
 public:
  // Null when python3 or openssl are missing (the caller skips).
  static std::unique_ptr<Testdienst> Starten() {
    if (!zelto::test::PythonServer::Vorhanden() || access("/usr/bin/openssl", X_OK) != 0) return nullptr;
    auto d = std::unique_ptr<Testdienst>(new Testdienst());
    char muster[] = "/tmp/zelto-dienst-XXXXXX";
    if (!mkdtemp(muster)) return nullptr;
    d->ordner_ = muster;
    auto o = [&](const std::string& n) { return d->ordner_ + "/" + n; };
    std::string befehl =
        "cd '" + d->ordner_ +
        "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout tls.key "
        "-out tls.crt -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1 && "
        "openssl genpkey -algorithm ed25519 -out signatur.pem >/dev/null 2>&1 && "
        "openssl pkey -in signatur.pem -pubout -outform DER 2>/dev/null | tail -c 32 | base64 -w0 > oeffentlich.txt";
    if (std::system(befehl.c_str()) != 0) return nullptr;
    d->schluessel_ = lesen(o("oeffentlich.txt"));
    d->Routen(Json::object());
    int port = d->server_.Starten(std::string(ZELTO_QUELLE) + "/internal/online/testdienst.py",
                                  {o("tls.crt"), o("tls.key"), o("routen.json"), o("anfragen.jsonl")});
    if (port <= 0) return nullptr;
    d->basis_ = "https://127.0.0.1:" + std::to_string(port);
    return d;
  }

  ~Testdienst() {
    server_.Stoppen();  // before its folder goes
    std::error_code ec;
    if (!ordner_.empty()) std::filesystem::remove_all(ordner_, ec);
  }

  const std::string& Basis() const { return basis_; }
  std::string CA() const { return ordner_ + "/tls.crt"; }
  const std::string& Ordner() const { return ordner_; }
  // The public key of the run's offers (standard Base64).
  const std::string& Schluessel() const { return schluessel_; }
  Klient Client() const {
    Klient k;
    k.caDatei = CA();
    return k;
  }

  void Routen(const Json& routen) {
    routen_ = routen;
    std::ofstream(ordner_ + "/routen.json") << routen_.dump();
  }
  void Route(const std::string& pfad, const Json& r) {
    routen_[pfad] = r;
    Routen(routen_);
  }

  // Base64 of the Ed25519 signature over `text` by the run's key.
  std::string Signieren(const std::string& text) const {
    std::ofstream(ordner_ + "/text.bin", std::ios::binary) << text;
    std::string befehl = "cd '" + ordner_ +
                         "' && openssl pkeyutl -sign -rawin -inkey signatur.pem -in text.bin -out sig.bin && "
                         "base64 -w0 sig.bin > sig.txt";
    if (std::system(befehl.c_str()) != 0) return "";
    return lesen(ordner_ + "/sig.txt");
  }

  // A signed offer of `version` whose setup (the bytes `inhalt`) is served
  // under /download/.
  Versionsinfo Angebot(const std::string& version, const std::string& inhalt, const std::string& hinweis = "") {
    std::string datei = ordner_ + "/setup-" + version;
    std::ofstream(datei, std::ios::binary) << inhalt;
    Versionsinfo v;
    v.Aktuell = version;
    v.Download = basis_ + "/download/zelto-" + version;
    v.Hinweis = hinweis;
    v.SHA256 = sha256(inhalt);
    v.Groesse = static_cast<int64_t>(inhalt.size());
    v.Signatur = Signieren(UpdateText(v));
    Route("/download/zelto-" + version, Json{{"datei", datei}});
    return v;
  }
  // Serves `v` as the answer of the version query.
  void Version(const Versionsinfo& v) { Route("/api/version.json", Json{{"body", ZuJson(v).dump()}}); }

  std::vector<Json> Anfragen() const {
    std::vector<Json> a;
    std::ifstream f(ordner_ + "/anfragen.jsonl");
    for (std::string z; std::getline(f, z);)
      if (!z.empty()) a.push_back(Json::parse(z));
    return a;
  }

  static std::string sha256(const std::string& daten) {
    unsigned char d[32];
    unsigned n = 0;
    EVP_Digest(daten.data(), daten.size(), d, &n, EVP_sha256(), nullptr);
    static const char* z = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i) {
      s += z[d[i] >> 4];
      s += z[d[i] & 15];
    }
    return s;
  }

 private:
  Testdienst() = default;
  static std::string lesen(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string ordner_, basis_, schluessel_;
  Json routen_ = Json::object();
  zelto::test::PythonServer server_;
};

}  // namespace zelto::online::test
