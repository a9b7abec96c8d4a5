/*
 * Works out where a data area lives from the environment and creates its folders on request.
 * Finding the places creates nothing on disk; only Anlegen does that. Ermitteln settles the data
 * folder and the temp folder, then lets MitDaten derive the remaining paths.
 */
#include "internal/appdirs/appdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "internal/basis/format.h"
#include "internal/basis/ordner.h"

namespace zelto::appdirs {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables both give an empty string, so callers move on to their next choice in
// either case.
std::string umgebung(const char* name) {
  const char* w = std::getenv(name);
  return w ? std::string(w) : std::string();
}

// Falls back to the user database when HOME is missing or empty; an empty result means that no
// home is known.
std::string heim() {
  std::string h = umgebung("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// Creates the folder with all missing parents, each for the owner only
// whatever the umask; a folder that exists already is made so as well.
Ergebnis<> ordnerAnlegen(const std::string& pfad) {
  if (auto r = OrdnerAnlegen(pfad, 0700, 0700); !r) return r;
  if (::chmod(pfad.c_str(), 0700) != 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  return {};
}

}  // namespace

std::string TempOrdner() {
  std::string basis = umgebung("TMPDIR");
  if (basis.empty()) basis = "/tmp";
  return (fs::path(basis) / Format("Zelto-%d", static_cast<int64_t>(getuid()))).string();
}

Ergebnis<std::string> Wurzel() {
  std::string basis = umgebung("LOCALAPPDATA");
  if (basis.empty()) basis = umgebung("XDG_DATA_HOME");
  if (basis.empty()) {
    std::string h = heim();
    if (!h.empty()) basis = (fs::path(h) / ".local" / "share").string();
  }
  // Without this check an unknown home would yield the relative path "Zelto", below whatever the
  // working directory is.
  if (basis.empty()) return Fehlschlag("Ordner für lokale Anwendungsdaten nicht ermittelbar");
  return (fs::path(basis) / "Zelto").string();
}

// A given folder is used as it stands, without "Zelto" appended, and the root is then not looked
// up, so its failure cannot matter.
Ergebnis<Orte> Ermitteln(const std::string& gegeben) {
  std::string daten = gegeben;
  if (daten.empty()) {
    auto w = Wurzel();
    if (!w) return Fehlschlag(w.error());
    daten = *w;
  }
  Orte o;
  // Must be set before the next call, because MitDaten copies the temp folder from its own object.
  o.Temp = TempOrdner();
  return o.MitDaten(daten);
}

Orte Orte::MitDaten(const std::string& daten) const {
  Orte o;
  o.Daten = daten;
  o.Datenbank = (fs::path(daten) / "zelto.db").string();
  o.Archiv = (fs::path(daten) / "archiv").string();
  o.Temp = Temp;
  return o;
}

Ergebnis<> Orte::Anlegen() const {
  if (auto r = ordnerAnlegen(Daten); !r) return r;
  if (auto r = ordnerAnlegen(Archiv); !r) return r;
  // The shared temp folder lies in a world-writable place: it must be ours.
  if (auto r = OrdnerAnlegen(Temp, 0700, 0700); !r) return r;
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link fails the folder test below. Type and
  // owner are checked before the chmod, which would follow a link.
  if (::lstat(Temp.c_str(), &st) != 0) return Fehlschlag(Fehlerf("%s: %w", Temp, SystemFehler(errno)));
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return Fehlschlag(Format("%s: der temporäre Ordner gehört nicht diesem Benutzer oder ist kein Ordner", Temp));
  // A folder of ours with mode 0755, for example, is tightened to 0700; one that is 0700 already
  // is left alone.
  if ((st.st_mode & 0777) != 0700 && ::chmod(Temp.c_str(), 0700) != 0)
    return Fehlschlag(Fehlerf("%s: %w", Temp, SystemFehler(errno)));
  return {};
}

}  // namespace zelto::appdirs
