/*
 * Runs an outside program as a child process and gathers its output until it ends, its deadline
 * passes or a stop is requested. Ausfuehren sets up the pipes, spawns the child and then loops:
 * look for the child's end, check deadline and stop token, wait briefly for output, collect it.
 * Every way out of that loop leads through the same ending, which kills the process group, reaps
 * the child, empties the pipes a last time and only then fills in status or signal.
 */
#include "internal/basis/prozess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "internal/basis/format.h"

extern char** environ;

namespace zelto::prozess {

namespace {

// Owns both ends of a pipe. -1 marks an end that is not open, so a pipe never created or an end
// closed early is skipped by the destructor.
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
bool abholen(int fd, std::string& aus, size_t hoechst) {
  char puffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, puffer, sizeof puffer);
    if (n > 0) {
      // Bytes beyond the limit are still read but dropped, so that a full pipe does not stall the
      // child: with a limit of 100, 90 held and 30 read, 10 are kept.
      size_t platz = hoechst == 0 ? static_cast<size_t>(n) : (aus.size() < hoechst ? hoechst - aus.size() : 0);
      aus.append(puffer, std::min(static_cast<size_t>(n), platz));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    // An empty pipe that is still open counts as true; other errors are treated like the end of
    // the stream.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

}  // namespace

std::string Ende::Beschreibung() const {
  // These two come first because status and signal stay 0 when the run was cut short.
  if (abgelaufen) return "Zeitlimit überschritten, abgebrochen";
  if (abgebrochen) return "abgebrochen";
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
    // Folders can pass the X_OK test too, hence the check for a regular file.
    if (::stat(kandidat.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(kandidat.c_str(), X_OK) == 0)
      return kandidat;
  }
  return "";
}

Ergebnis<Ende> Ausfuehren(const std::vector<std::string>& argv, const Optionen& o) {
  if (argv.empty()) return Fehlschlag("Kein Programm angegeben.");
  Rohr aus, fehl;
  // O_CLOEXEC keeps the pipe ends themselves out of the child; the copies made by dup2 on 1 and 2
  // do not carry the flag and stay open there.
  if (::pipe2(aus.fd, O_CLOEXEC) != 0 || (o.getrennt && ::pipe2(fehl.fd, O_CLOEXEC) != 0))
    return Fehlschlag(Fehlerf("Ausgabekanal: %w", SystemFehler(errno)));

  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&aktionen, aus.fd[1], 1);
  posix_spawn_file_actions_adddup2(&aktionen, o.getrennt ? fehl.fd[1] : aus.fd[1], 2);
  if (!o.ordner.empty()) posix_spawn_file_actions_addchdir_np(&aktionen, o.ordner.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t standard, leer;
  // Blocked and ignored signals would otherwise be inherited by the new program.
  sigemptyset(&leer);
  sigfillset(&standard);
  posix_spawnattr_setsigmask(&attr, &leer);
  posix_spawnattr_setsigdefault(&attr, &standard);
  // Its own process group, so that helpers it starts can be ended with it.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The pointers refer to the caller's strings, and both lists need a closing null pointer.
  std::vector<char*> zeiger, umgebung;
  for (const auto& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);
  if (o.umgebung) {
    for (const auto& e : *o.umgebung) umgebung.push_back(const_cast<char*>(e.c_str()));
    umgebung.push_back(nullptr);
  }
  char** env = o.umgebung ? umgebung.data() : environ;
  pid_t pid = 0;
  int rc = o.suchen ? posix_spawnp(&pid, argv[0].c_str(), &aktionen, &attr, zeiger.data(), env)
                    : posix_spawn(&pid, argv[0].c_str(), &aktionen, &attr, zeiger.data(), env);
  posix_spawn_file_actions_destroy(&aktionen);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Fehlschlag(Fehlerf("%s konnte nicht gestartet werden: %w", argv[0], SystemFehler(rc)));
  // As long as this process held a write end, reading would never reach the end of the stream.
  aus.schliessen(1);
  fehl.schliessen(1);
  int fds[2] = {aus.fd[0], fehl.fd[0]};
  for (int fd : fds)
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  Ende ende;
  auto frist = o.frist;
  std::string* ziele[2] = {&ende.ausgabe, &ende.fehlerausgabe};
  bool offen[2] = {true, fds[1] >= 0};
  for (;;) {
    // Seen without reaping: while the program is a zombie its number cannot be
    // reused, so ending its process group below hits no stranger.
    siginfo_t info{};
    int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    // With WNOHANG the call also returns 0 while the child still runs; si_pid then stays 0.
    if (w == 0 && info.si_pid == pid) break;
    if (w < 0 && errno != EINTR) break;
    auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= frist && o.fristNachAusgabe && offen[0]) {
      // A step may have reported its end just in time: read that first.
      size_t vorher = ende.ausgabe.size();
      offen[0] = abholen(fds[0], ende.ausgabe, o.hoechstAusgabe);
      if (ende.ausgabe.size() != vorher) frist = o.fristNachAusgabe(ende.ausgabe);
    }
    // Tested against the deadline as it may just have been moved, so a step reported in time lets
    // the run go on.
    if (jetzt >= frist) {
      ende.abgelaufen = true;
      break;
    }
    if (o.halt.stop_requested()) {
      ende.abgebrochen = true;
      break;
    }
    auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(frist - jetzt).count();
    // A stop request does not wake poll, so the wait is capped: with 2000 ms left it is 50 ms,
    // with 20 ms left 20.
    int warten = static_cast<int>(std::min<long long>(rest, 50));
    // poll ignores entries with a negative descriptor, which takes a finished stream out of the
    // wait.
    pollfd p[2] = {{offen[0] ? fds[0] : -1, POLLIN, 0}, {offen[1] ? fds[1] : -1, POLLIN, 0}};
    if (!offen[0] && !offen[1]) {
      ::usleep(static_cast<useconds_t>(warten) * 1000);
    } else if (::poll(p, 2, warten) > 0) {
      size_t vorher = ende.ausgabe.size();
      for (int i = 0; i < 2; ++i)
        if (offen[i] && p[i].revents) offen[i] = abholen(fds[i], *ziele[i], o.hoechstAusgabe);
      if (o.fristNachAusgabe && ende.ausgabe.size() != vorher) frist = o.fristNachAusgabe(ende.ausgabe);
    }
  }
  // The program and every helper it left behind.
  ::kill(-pid, SIGKILL);
  // Reaping has to come before the wait for the group below, since a zombie still counts as a
  // member.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The helpers die asynchronously and are reaped by whoever adopted them:
  // the run is over once its group is empty (bounded, should a helper's end
  // be held up).
  for (int i = 0; i < 500 && ::kill(-pid, 0) == 0; ++i) ::usleep(2000);
  // Output written shortly before the end may still lie in the pipes.
  for (int i = 0; i < 2; ++i)
    if (offen[i]) abholen(fds[i], *ziele[i], o.hoechstAusgabe);
  // After a kill from here the wait status would only show that SIGKILL, so the flags alone tell
  // the reason.
  if (!ende.abgelaufen && !ende.abgebrochen) {
    if (WIFEXITED(status))
      ende.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      ende.signal = WTERMSIG(status);
  }
  return ende;
}

}  // namespace zelto::prozess
