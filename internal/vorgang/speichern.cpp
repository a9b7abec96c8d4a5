// Copies of archived files into folders the user chose. Nothing is ever
// replaced: a taken name gets a number, the bytes go into a temporary file in
// the target folder first, and the final rename refuses an existing name
// (a plain rename would replace it on Linux).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "internal/basis/format.h"
#include "internal/basis/schreiben.h"
#include "internal/basis/umbenennen.h"
#include "internal/dateiname/dateiname.h"
#include "internal/protokoll/protokoll.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

namespace {

Fehler systemfehler(int nr) { return SystemFehler(nr); }

bool existiert(const std::string& pfad) {
  struct stat st;
  return ::lstat(pfad.c_str(), &st) == 0;
}

// Closes a descriptor and removes the temporary file unless released.
// While the file exists here, a lock on it tells the clean-up at a start
// that it is being written (a killed writer's lock is gone).
struct Temporaer {
  int fd = -1;
  std::string pfad;
  int sperre = -1;
  ~Temporaer() {
    if (fd >= 0) ::close(fd);
    if (!pfad.empty()) ::unlink(pfad.c_str());
    if (sperre >= 0) ::close(sperre);
  }
};

}  // namespace

Ergebnis<std::string> Dienst::Speichern(int64_t id, int64_t ausgabeId, const std::string& ziel,
                                        std::string* geschrieben) const {
  auto a = AusgabeLaden(id, ausgabeId);
  if (!a) return Fehlschlag(a.error());
  return dateiSpeichern(id, ziel, JsonSortiert{{"ausgabe", a->ID}, {"datei", a->Dateiname}}, a->Datei, geschrieben);
}

Ergebnis<std::string> Dienst::dateiSpeichern(int64_t id, const std::string& ziel, JsonSortiert details,
                                             const archiv::Datei& datei, std::string* geschrieben) const {
  if (!DB || !Archiv) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 1.–2.
  std::filesystem::path p(ziel);
  const std::string ordner = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  std::string name = dateiname::Eindeutig(p.filename().string(), [&](const std::string& n) {
    return existiert((std::filesystem::path(ordner) / n).string());
  });
  std::string zielPfad = (std::filesystem::path(ordner) / name).string();
  // 3.
  int quelle = ::open(Archiv->Pfad(datei).c_str(), O_RDONLY | O_CLOEXEC);
  if (quelle < 0) return Fehlschlag(Fehlerf("Archivdatei öffnen: %w", systemfehler(errno)));
  Temporaer q{quelle, {}};
  // 4.
  std::string muster = (std::filesystem::path(ordner) / ".zelto-XXXXXX.tmp").string();
  int fd = ::mkostemps(muster.data(), 4, O_CLOEXEC);
  if (fd < 0) return Fehlschlag(Fehlerf("Der Ordner %s ist nicht beschreibbar: %w", ordner, systemfehler(errno)));
  Temporaer tmp{fd, muster};
  tmp.sperre = ::open(muster.c_str(), O_RDONLY | O_CLOEXEC);
  if (tmp.sperre >= 0) (void)::flock(tmp.sperre, LOCK_EX | LOCK_NB);
  ::fchmod(fd, 0644);
  // 5.
  char puffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(quelle, puffer, sizeof puffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fehlschlag(Fehlerf("Archivdatei lesen: %w", systemfehler(errno)));
    }
    if (n == 0) break;
    if (auto r = AllesSchreiben(fd, puffer, static_cast<size_t>(n)); !r) {
      return Fehlschlag(Fehlerf("Datei schreiben: %w", systemfehler(r.error().Code())));
    }
  }
  int c = ::close(fd);
  tmp.fd = -1;
  if (c != 0) return Fehlschlag(Fehlerf("Datei schreiben: %w", systemfehler(errno)));
  // 6. The name test above and the refusing rename keep overlapping copies
  // from writing into one file.
  if (existiert(zielPfad)) return Fehlschlag(Fehlerf("Die Datei %s ist zwischenzeitlich entstanden", zielPfad));
  if (auto u = UmbenennenOhneErsetzen(tmp.pfad, zielPfad); !u || !*u) {
    if (u) return Fehlschlag(Fehlerf("Die Datei %s ist zwischenzeitlich entstanden", zielPfad));
    return Fehlschlag(Fehlerf("Datei umbenennen: %w", u.error()));
  }
  tmp.pfad.clear();
  if (geschrieben) *geschrieben = zielPfad;
  // 7.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  zeit::Zeitpunkt t = jetztZeit();
  details["ziel"] = zielPfad;
  details["sha256"] = datei.SHA256;
  protokoll::Eintrag e;
  e.Zeit = zeit::RFC3339(t);
  e.Aktion = "ausgabe_gespeichert";
  e.Objekt = "vorgang";
  e.ObjektID = id;
  e.VorgangID = id;
  e.Ergebnis = "ok";
  e.Details = std::move(details);
  if (auto a = protokoll::Schreiben(**tx, t, std::move(e)); !a) return Fehlschlag(a.error());
  if (auto k = (*tx)->Commit(); !k) return Fehlschlag(k.error());
  return zielPfad;
}

}  // namespace zelto::vorgang
