#include "app/oeffnen.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/prozess.h"
#include "internal/basis/format.h"

extern char** environ;

namespace zelto::app::oeffnen {

namespace fs = std::filesystem;

std::chrono::milliseconds oeffnenFrist{3000};

namespace {

std::string klein(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string heimordner() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  struct passwd pw {};
  struct passwd* ergebnis = nullptr;
  char puffer[4096];
  if (getpwuid_r(getuid(), &pw, puffer, sizeof puffer, &ergebnis) == 0 && ergebnis && pw.pw_dir) return pw.pw_dir;
  return "";
}

bool istOrdner(const std::string& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/Dokumente"), or empty.
std::string dokumenteAusXdg(const std::string& heim) {
  std::string konfig;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') konfig = x;
  else konfig = heim + "/.config";
  std::ifstream f(konfig + "/user-dirs.dirs");
  std::string zeile;
  while (std::getline(f, zeile)) {
    const std::string schluessel = "XDG_DOCUMENTS_DIR=\"";
    if (!zeile.starts_with(schluessel)) continue;
    auto ende = zeile.rfind('"');
    if (ende == std::string::npos || ende < schluessel.size()) return "";
    std::string wert = zeile.substr(schluessel.size(), ende - schluessel.size());
    if (wert.starts_with("$HOME/")) wert = heim + wert.substr(5);
    else if (wert == "$HOME") wert = heim;
    if (!wert.starts_with("/")) return "";
    return wert;
  }
  return "";
}

// Whether the program runs outside a desktop session (no X11, no Wayland).
bool ohneSitzung() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (!x || !*x) && (!w || !*w);
}

// Why xdg-open gave up, for the user (its documented exit statuses).
std::string xdgGrund(int status) {
  switch (status) {
    case 2: return "Das Ziel wurde nicht gefunden.";
    case 3: return "Auf diesem Rechner ist kein passendes Programm eingerichtet.";
    case 4: return "Das zuständige Programm meldete einen Fehler.";
    default: return Format("Das Öffnen endete mit dem Rückgabewert %d.", status);
  }
}

// Hands `ziel` to xdg-open. xdg-open fails within moments when no program
// takes the type; a program that opens it may keep xdg-open waiting until it
// closes. So it is given `oeffnenFrist` to fail: an end with an error status
// in that time is the answer, a run beyond it counts as opened (and is reaped
// in the background).
Ergebnis<> xdgOeffnen(const std::string& was, const std::string& ziel) {
  const char* argv[] = {"xdg-open", ziel.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc == ENOENT)
    return Fehlschlag(Format("%s konnte nicht geöffnet werden: Auf diesem Rechner ist kein Programm zum Öffnen "
                             "eingerichtet (xdg-open fehlt).",
                             was));
  if (rc != 0) return Fehlschlag(Fehlerf("%s konnte nicht geöffnet werden: %w", was, SystemFehler(rc)));
  auto ende = std::chrono::steady_clock::now() + oeffnenFrist;
  int status = 0;
  while (true) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return {};
    if (std::chrono::steady_clock::now() >= ende) {
      std::thread([pid] {
        int s = 0;
        while (waitpid(pid, &s, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFSIGNALED(status))
    return Fehlschlag(Format("%s konnte nicht geöffnet werden: Das Öffnen wurde abgebrochen (Signal %d).", was,
                             WTERMSIG(status)));
  // Without a desktop session there is nothing to open it in; that, not the
  // opener's status, is what the user can change.
  if (!ohneSitzung())
    return Fehlschlag(Format("%s konnte nicht geöffnet werden: %s", was, xdgGrund(WEXITSTATUS(status))));
  return Fehlschlag(Format("%s konnte nicht geöffnet werden: Ohne Desktop-Sitzung (etwa im Browser-Modus auf einem "
                           "Server) gibt es kein Programm zum Anzeigen. Bitte Zelto in der Desktop-Sitzung "
                           "starten.",
                           was));
}

}  // namespace

Ergebnis<> Starten(const std::vector<std::string>& argv) {
  if (argv.empty()) return Fehlschlag("Kein Programm angegeben.");
  std::vector<char*> zeiger;
  for (const auto& a : argv) zeiger.push_back(const_cast<char*>(a.c_str()));
  zeiger.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, zeiger.data(), environ);
  if (rc != 0) return Fehlschlag(Fehlerf("%s konnte nicht gestartet werden: %w", argv[0], SystemFehler(rc)));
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
  std::string k = klein(url);
  bool erlaubt = k.starts_with("https://") || k.starts_with("http://") || k.starts_with("mailto:");
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) erlaubt = false;
  if (!erlaubt) return Fehlschlag(Format("Diese Adresse wird nicht geöffnet: %s", url));
  return xdgOeffnen("Die Adresse", url);
}

Ergebnis<> MitStandardprogrammOeffnen(const std::string& pfad) {
  if (pfad.empty()) return Fehlschlag("Keine Datei angegeben.");
  // Absolute, so that no name is ever read as an option or an address.
  std::error_code ec;
  std::string absolut = fs::absolute(pfad, ec).string();
  if (ec) return Fehlschlag(Fehlerf("Datei kann nicht geöffnet werden: %w", SystemFehler(ec)));
  return xdgOeffnen("Die Datei", absolut);
}

Ergebnis<> ImOrdnerZeigen(const std::string& pfad) {
  if (pfad.empty()) return Fehlschlag("Keine Datei angegeben.");
  std::error_code ec;
  fs::path absolut = fs::absolute(pfad, ec);
  if (ec) return Fehlschlag(Fehlerf("Ordner kann nicht geöffnet werden: %w", SystemFehler(ec)));
  // The address is percent-encoded, so it carries no comma that dbus-send
  // would read as an array separator.
  if (std::string dbus = prozess::Finden("dbus-send"); !dbus.empty()) {
    auto ende = prozess::Ausfuehren(
        {dbus, "--session", "--print-reply", "--reply-timeout=5000", "--dest=org.freedesktop.FileManager1",
         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
         "array:string:" + DateiUrl(absolut.string()), "string:"},
        std::chrono::steady_clock::now() + std::chrono::seconds(6));
    if (ende && ende->Ok()) return {};
  }
  return xdgOeffnen("Der Ordner", absolut.parent_path().string());
}

std::string Sicherungsordner() {
  std::string heim = heimordner();
  if (heim.empty()) return "";
  if (std::string xdg = dokumenteAusXdg(heim); istOrdner(xdg)) return xdg;
  if (std::string dok = heim + "/Documents"; istOrdner(dok)) return dok;
  return heim;
}

std::string DateiUrl(const std::string& pfad) {
  std::error_code ec;
  std::string absolut = fs::absolute(pfad, ec).string();
  if (ec) absolut = pfad;
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolut) {
    bool frei = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || c == '/';
    if (frei) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

}  // namespace zelto::app::oeffnen
