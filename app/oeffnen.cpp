#include "app/oeffnen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "internal/basis/format.h"

extern char** environ;

namespace zelto::app::oeffnen {

Ergebnis<> Starten(const std::vector<std::string>& argv) {
  if (argv.empty()) return Fehlschlag("Kein Programm angegeben.");
  std::vector<char*> zeiger;
  for (const auto& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, zeiger.data(), environ);
  if (rc != 0) return Fehlschlag(Format("%s konnte nicht gestartet werden: %s", argv[0], std::strerror(rc)));
  // Reap it in the background so that no zombie is left.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

Ergebnis<> UrlOeffnen(const std::string& url) {
  if (url.empty()) return {};
  return Starten({"xdg-open", url});
}

}  // namespace zelto::app::oeffnen
