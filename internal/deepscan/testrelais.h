#pragma once
// Tests only: the Deep Scan relay stood in by a Python server on loopback
// (testrelais.py), scripted per test; it keeps every request it got.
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

#include "internal/basis/json.h"
#include "internal/basis/testserver.h"

namespace zelto::deepscan::test {

class Relais {
 public:
  // Null when Debian's python3 is missing (the caller skips).
  static std::unique_ptr<Relais> Starten(const Json& skript, const std::string& quelle) {
    if (!zelto::test::PythonServer::Vorhanden()) return nullptr;
    auto r = std::unique_ptr<Relais>(new Relais());
    char muster[] = "/tmp/zelto-relais-XXXXXX";
    if (!mkdtemp(muster)) return nullptr;
    r->ordner_ = muster;
    r->Skript(skript);
    int port = r->server_.Starten(quelle + "/internal/deepscan/testrelais.py",
                                  {r->ordner_ + "/skript.json", r->ordner_ + "/anfragen.jsonl"});
    if (port <= 0) return nullptr;
    r->basis_ = "http://127.0.0.1:" + std::to_string(port);
    return r;
  }
  ~Relais() {
    server_.Stoppen();  // before its folder goes
    std::error_code ec;
    if (!ordner_.empty()) std::filesystem::remove_all(ordner_, ec);
  }
  const std::string& Basis() const { return basis_; }
  void Skript(const Json& s) {
    std::ofstream(ordner_ + "/skript.json.neu") << s.dump();
    std::filesystem::rename(ordner_ + "/skript.json.neu", ordner_ + "/skript.json");
  }
  std::vector<Json> Anfragen() const {
    std::vector<Json> l;
    std::ifstream f(ordner_ + "/anfragen.jsonl");
    for (std::string z; std::getline(f, z);)
      if (!z.empty()) l.push_back(Json::parse(z));
    return l;
  }

 private:
  Relais() = default;
  std::string ordner_, basis_;
  zelto::test::PythonServer server_;
};

}  // namespace zelto::deepscan::test
