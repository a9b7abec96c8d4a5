/*
 * Builds a readable system name from os-release text and starts other programs by fork and execv.
 * The name path parses lines into a map and then composes up to three values. The detached start
 * forks twice and learns of a failed start through a pipe, while the elevated run forks once,
 * waits for the end and sorts the exit status into a result or an error. Both prepare their
 * argument pointers before the fork.
 */
#include "plattform/system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "internal/basis/format.h"

namespace zelto::plattform {

const Fehler ErrErhebungAbgelehnt = Fehler::Kennung("Berechtigung nicht erteilt");

namespace {

// One value of an os-release line: bare, or in single or double quotes with
// backslash escapes inside double quotes.
std::string wert(std::string_view roh) {
  // The size check keeps a lone quote character from counting as both opening and closing quote.
  // Inside single quotes a backslash is an ordinary character.
  if (roh.size() >= 2 && (roh.front() == '"' || roh.front() == '\'') && roh.back() == roh.front()) {
    char q = roh.front();
    roh = roh.substr(1, roh.size() - 2);
    if (q == '\'') return std::string(roh);
    std::string aus;
    for (size_t i = 0; i < roh.size(); ++i) {
      // Skips the backslash and keeps the character after it, so \" becomes a plain quote. A
      // backslash at the very end has nothing to escape and stays.
      if (roh[i] == '\\' && i + 1 < roh.size()) ++i;
      aus += roh[i];
    }
    return aus;
  }
  return std::string(roh);
}

std::string trimmen(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

}  // namespace

std::string SystemNameAus(std::string_view text) {
  std::map<std::string, std::string, std::less<>> werte;
  std::istringstream ein{std::string(text)};
  for (std::string zeile; std::getline(ein, zeile);) {
    std::string t = trimmen(zeile);
    if (t.empty() || t[0] == '#') continue;
    auto gleich = t.find('=');
    if (gleich == std::string::npos) continue;
    // A repeated key keeps its last value. Trimming again after unquoting removes blanks that
    // stood inside the quotes, so a value of blanks alone counts as empty.
    werte[t.substr(0, gleich)] = trimmen(wert(t.substr(gleich + 1)));
  }
  auto lies = [&](std::string_view k) -> std::string {
    auto it = werte.find(k);
    return it == werte.end() ? std::string() : it->second;
  };
  std::string name = lies("NAME");
  if (name.empty()) name = "Linux";
  std::string version = lies("VERSION_ID"), codename = lies("VERSION_CODENAME");
  if (version.empty()) return name;
  if (codename.empty()) return Format("%s (%s)", name, version);
  return Format("%s (%s, %s)", name, version, codename);
}

std::string SystemName() {
  for (const char* pfad : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream f(pfad, std::ios::binary);
    if (!f) continue;
    std::string text;
    // The file is a few hundred bytes; more is not a system's name.
    text.resize(16384);
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's fail state, but gcount still gives the
    // bytes read, and the text is cut to them.
    text.resize(static_cast<size_t>(f.gcount()));
    return SystemNameAus(text);
  }
  return "Linux";
}

namespace {

std::vector<char*> zeiger(const std::vector<std::string>& argv) {
  // The pointers borrow from argv, which must stay alive and unchanged until execv. The closing
  // null pointer is how execv finds the end.
  std::vector<char*> z;
  for (const auto& a : argv) z.push_back(const_cast<char*>(a.c_str()));
  z.push_back(nullptr);
  return z;
}

}  // namespace

Ergebnis<> LosgeloestStarten(const std::vector<std::string>& argv, const std::string& ordner) {
  if (argv.empty()) return Fehlschlag("Kein Programm angegeben.");
  auto z = zeiger(argv);
  // The grandchild reports a failed exec through a pipe that closes on a
  // successful one; the child in between ends at once, so nothing is left to
  // reap and the program belongs to no process of ours.
  int rohr[2];
  if (pipe2(rohr, O_CLOEXEC) != 0) return Fehlschlag(SystemFehler(errno));
  pid_t kind = fork();
  if (kind < 0) {
    // Saved first because close may overwrite errno.
    int e = errno;
    close(rohr[0]);
    close(rohr[1]);
    return Fehlschlag(SystemFehler(e));
  }
  if (kind == 0) {
    close(rohr[0]);
    setsid();
    pid_t enkel = fork();
    // The middle child leaves at once, and its exit status tells the parent whether the second
    // fork worked. The grandchild stays in the new session without leading it, so it cannot
    // acquire a controlling terminal by opening one.
    if (enkel != 0) _exit(enkel < 0 ? 1 : 0);
    // An ignored signal stays ignored across execv, so the default is restored for the new
    // program.
    signal(SIGHUP, SIG_DFL);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      // If descriptor 0 was closed before, open returns 0 itself, and closing it would take
      // standard input away again.
      if (null != STDIN_FILENO) close(null);
    }
    if (!ordner.empty() && chdir(ordner.c_str()) != 0) {
      int e = errno;
      (void)!write(rohr[1], &e, sizeof e);
      _exit(127);
    }
    // execv does not search PATH, and a relative program path is resolved against ordner because
    // chdir came first. It returns only on failure.
    execv(z[0], z.data());
    int e = errno;
    (void)!write(rohr[1], &e, sizeof e);
    _exit(127);
  }
  // While the parent holds its own write end, the read below would never see the end of the pipe.
  close(rohr[1]);
  int status = 0;
  while (waitpid(kind, &status, 0) < 0 && errno == EINTR) {
  }
  int fehler = 0;
  ssize_t n;
  while ((n = read(rohr[0], &fehler, sizeof fehler)) < 0 && errno == EINTR) {
  }
  close(rohr[0]);
  // A full int is the errno of a failed chdir or execv. A successful execv closes the pipe, so
  // read returns 0.
  if (n == static_cast<ssize_t>(sizeof fehler))
    return Fehlschlag(Fehlerf("%s konnte nicht gestartet werden: %w", argv[0], SystemFehler(fehler)));
  // With a failed second fork nobody writes to the pipe either, so only the child's status 1 shows
  // it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fehlschlag(Format("%s konnte nicht gestartet werden.", argv[0]));
  return {};
}

Ergebnis<int> ErhoehtAusfuehren(const std::vector<std::string>& argv, const std::string& erheber) {
  if (argv.empty()) return Fehlschlag("Kein Programm angegeben.");
  std::vector<std::string> voll{erheber};
  voll.insert(voll.end(), argv.begin(), argv.end());
  auto z = zeiger(voll);
  pid_t pid = fork();
  if (pid < 0) return Fehlschlag(SystemFehler(errno));
  if (pid == 0) {
    execv(z[0], z.data());
    // Differs from 126 and 127, so an erheber that cannot be executed is told apart from a
    // refusal.
    _exit(125);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fehlschlag(SystemFehler(errno));
  }
  if (!WIFEXITED(status)) return Fehlschlag(Format("Setup durch Signal %d beendet", WTERMSIG(status)));
  int code = WEXITSTATUS(status);
  if (code == 126 || code == 127) return Fehlschlag(ErrErhebungAbgelehnt);
  if (code == 125) return Fehlschlag(Format("%s konnte nicht gestartet werden.", erheber));
  return code;
}

}  // namespace zelto::plattform
