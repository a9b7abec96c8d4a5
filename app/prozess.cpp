#include "app/prozess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "internal/basis/format.h"

extern char** environ;

namespace zelto::app::prozess {

namespace {

constexpr size_t HoechstAusgabe = 1 << 20;

struct Rohr {
  int fd[2] = {-1, -1};
  ~Rohr() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void schliessen(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
};

// Reads what is there without blocking; false at the end of the stream.
bool abholen(int fd, std::string& aus) {
  char puffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, puffer, sizeof puffer);
    if (n > 0) {
      if (aus.size() < HoechstAusgabe)
        aus.append(puffer, std::min(static_cast<size_t>(n), HoechstAusgabe - aus.size()));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

}  // namespace

std::string Ende::Beschreibung() const {
  if (abgelaufen) return "Zeitlimit überschritten, abgebrochen";
  if (signal != 0) return Format("beendet durch Signal %d", signal);
  if (status != 0) return Format("Rückgabewert %d", status);
  return "<nil>";
}

std::string Finden(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* pfad = std::getenv("PATH");
  std::string_view rest = pfad ? pfad : "";
  while (!rest.empty()) {
    auto pos = rest.find(':');
    std::string_view teil = rest.substr(0, pos);
    rest = pos == std::string_view::npos ? std::string_view() : rest.substr(pos + 1);
    if (teil.empty()) continue;  // the current folder is never searched
    std::string kandidat = std::string(teil) + "/" + name;
    struct stat st {};
    if (::stat(kandidat.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(kandidat.c_str(), X_OK) == 0)
      return kandidat;
  }
  return "";
}

Ergebnis<Ende> Ausfuehren(const std::vector<std::string>& argv, std::chrono::steady_clock::time_point frist) {
  if (argv.empty()) return Fehlschlag("Kein Programm angegeben.");
  Rohr rohr;
  if (::pipe2(rohr.fd, O_CLOEXEC) != 0) return Fehlschlag(Format("Ausgabekanal: %s", std::strerror(errno)));

  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&aktionen, rohr.fd[1], 1);
  posix_spawn_file_actions_adddup2(&aktionen, rohr.fd[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t standard, leer;
  sigemptyset(&leer);
  sigfillset(&standard);
  posix_spawnattr_setsigmask(&attr, &leer);
  posix_spawnattr_setsigdefault(&attr, &standard);
  // Its own process group, so that helpers it starts can be ended with it.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> zeiger;
  for (const auto& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0].c_str(), &aktionen, &attr, zeiger.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Fehlschlag(Format("%s konnte nicht gestartet werden: %s", argv[0], std::strerror(rc)));
  rohr.schliessen(1);
  ::fcntl(rohr.fd[0], F_SETFL, ::fcntl(rohr.fd[0], F_GETFL) | O_NONBLOCK);

  Ende ende;
  bool offen = true;
  for (;;) {
    // Seen without reaping: while the program is a zombie its number cannot be
    // reused, so ending its process group below hits no stranger.
    siginfo_t info{};
    int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (w == 0 && info.si_pid == pid) break;
    if (w < 0 && errno != EINTR) break;
    auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= frist) {
      ende.abgelaufen = true;
      break;
    }
    auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(frist - jetzt).count();
    int warten = static_cast<int>(std::min<long long>(rest, 100));
    if (offen) {
      pollfd p{rohr.fd[0], POLLIN, 0};
      if (::poll(&p, 1, warten) > 0) offen = abholen(rohr.fd[0], ende.ausgabe);
    } else {
      ::usleep(static_cast<useconds_t>(warten) * 1000);
    }
  }
  // The program and every helper it left behind.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (offen) abholen(rohr.fd[0], ende.ausgabe);
  if (!ende.abgelaufen) {
    if (WIFEXITED(status))
      ende.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      ende.signal = WTERMSIG(status);
  }
  return ende;
}

}  // namespace zelto::app::prozess
