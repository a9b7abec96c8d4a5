#pragma once
// Tests only: the online validation service stood in by a Python HTTP server
// on loopback (testdienst.py). The path names what it does:
// Adresse("status503") is "http://127.0.0.1:PORT/status503/api/validate".
// Every request it received, parsed by Python's email parser, can be read back.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "internal/basis/json.h"
#include "internal/basis/testserver.h"

namespace zelto::validator::test {

class Testdienst {
 public:
  // Null when Debian's python3 is missing (the caller skips).
  static std::unique_ptr<Testdienst> Starten(const std::string& quelle) {
    if (!zelto::test::PythonServer::Vorhanden()) return nullptr;
    auto d = std::unique_ptr<Testdienst>(new Testdienst());
    char muster[] = "/tmp/zelto-pruefdienst-XXXXXX";
    if (!mkdtemp(muster)) return nullptr;
    d->ordner_ = muster;
    d->port_ = d->server_.Starten(quelle + "/internal/validator/testdienst.py", {d->protokoll()});
    if (d->port_ <= 0) return nullptr;
    return d;
  }
  ~Testdienst() {
    server_.Stoppen();
    std::error_code ec;
    if (!ordner_.empty()) std::filesystem::remove_all(ordner_, ec);
  }

  std::string Adresse(const std::string& verhalten) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + verhalten + "/api/validate";
  }
  // The requests of one behaviour, in order.
  std::vector<Json> Anfragen(const std::string& verhalten) const {
    std::vector<Json> liste;
    std::ifstream f(protokoll());
    for (std::string zeile; std::getline(f, zeile);) {
      auto j = JsonLesen(zeile);
      if (j && (*j)["pfad"].get<std::string>().starts_with("/" + verhalten + "/")) liste.push_back(*j);
    }
    return liste;
  }

  // An address where nothing listens: a port bound and released again.
  static std::string Unerreichbar() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
    close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/api/validate";
  }

 private:
  Testdienst() = default;
  std::string protokoll() const { return ordner_ + "/anfragen.jsonl"; }
  zelto::test::PythonServer server_;
  std::string ordner_;
  int port_ = 0;
};

}  // namespace zelto::validator::test
