#pragma once
// Tests only: a stand-in server written in Python, started with Debian's
// python3 on loopback. The script prints "PORT n" on its first line once it
// listens; the server ends with this object.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelto::test {

class PythonServer {
 public:
  PythonServer() = default;
  PythonServer(const PythonServer&) = delete;
  PythonServer& operator=(const PythonServer&) = delete;
  ~PythonServer() { Stoppen(); }

  void Stoppen() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  static bool Vorhanden() { return access("/usr/bin/python3", X_OK) == 0; }

  // Runs `skript` with `argumente`; the port it listens on, 0 when it did not
  // start.
  int Starten(const std::string& skript, const std::vector<std::string>& argumente) {
    int rohr[2];
    if (pipe(rohr) != 0) return 0;
    std::vector<std::string> worte{"python3", skript};
    worte.insert(worte.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv;
    for (auto& w : worte) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(rohr[1], 1);
      close(rohr[0]);
      execv("/usr/bin/python3", argv.data());
      _exit(127);
    }
    close(rohr[1]);
    pid_ = pid;
    FILE* f = fdopen(rohr[0], "r");
    char zeile[64] = {};
    int port = 0;
    if (f && fgets(zeile, sizeof zeile, f)) std::sscanf(zeile, "PORT %d", &port);
    if (f) fclose(f);
    return port;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace zelto::test
