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

namespace zelto::deepscan::test {

class Relais {
 public:
  // Null when Debian's python3 is missing (the caller skips).
  static std::unique_ptr<Relais> Starten(const Json& skript, const std::string& quelle) {
    if (access("/usr/bin/python3", X_OK) != 0) return nullptr;
    auto r = std::unique_ptr<Relais>(new Relais());
    char muster[] = "/tmp/zelto-relais-XXXXXX";
    if (!mkdtemp(muster)) return nullptr;
    r->ordner_ = muster;
    r->Skript(skript);
    int rohr[2];
    if (pipe(rohr) != 0) return nullptr;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(rohr[1], 1);
      close(rohr[0]);
      std::string py = quelle + "/internal/deepscan/testrelais.py";
      execl("/usr/bin/python3", "python3", py.c_str(), (r->ordner_ + "/skript.json").c_str(),
            (r->ordner_ + "/anfragen.jsonl").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(rohr[1]);
    r->pid_ = pid;
    FILE* f = fdopen(rohr[0], "r");
    char zeile[64] = {};
    int port = 0;
    if (f && fgets(zeile, sizeof zeile, f)) std::sscanf(zeile, "PORT %d", &port);
    if (f) fclose(f);
    if (port <= 0) return nullptr;
    r->basis_ = "http://127.0.0.1:" + std::to_string(port);
    return r;
  }
  ~Relais() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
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
  pid_t pid_ = -1;
};

}  // namespace zelto::deepscan::test
