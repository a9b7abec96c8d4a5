#include "app/ordner_anspruch.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/dateien.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/umbenennen.h"

namespace zelto::app::anspruch {

namespace {

std::string hex(const unsigned char* md, unsigned int n) {
  static const char ziffern[] = "0123456789abcdef";
  std::string aus;
  for (unsigned int i = 0; i < n; ++i) {
    aus.push_back(ziffern[md[i] >> 4]);
    aus.push_back(ziffern[md[i] & 0xF]);
  }
  return aus;
}

std::string sha256Hex(std::string_view daten) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(daten.data(), daten.size(), md, &n, EVP_sha256(), nullptr);
  return hex(md, n);
}

// This machine: its id where there is one, else its host name.
std::string maschine() {
  for (const char* datei : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream f(datei);
    std::string id;
    if (std::getline(f, id) && !id.empty()) return id;
  }
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) == 0) return name;
  return "";
}

Json zuJson(const Eintrag& e) {
  // Names and paths are byte strings: kept exactly, in any encoding.
  Json j{{"bereich", e.bereich.kennung}, {"name", BytesAlsText(e.bereich.name)},
         {"datenordner", BytesAlsText(e.bereich.ordner)},
         {"sha256", e.sha256},           {"datei", BytesAlsText(e.datei)},
         {"geraet", e.geraet},           {"knoten", e.knoten}};
  if (e.vorgangId != 0) j["vorgangId"] = e.vorgangId;
  if (e.seit != 0) j["seit"] = e.seit;
  return j;
}

// A record as written above; none when any field is missing where needed,
// of another type or out of range.
std::optional<Eintrag> ausJson(const std::string& text) {
  auto j = JsonLesen(text);
  if (!j || !j->is_object()) return std::nullopt;
  const JsonFelder f("Vermerk");
  Eintrag e;
  std::string name, ordner, datei;
  if (!f.Text(*j, "bereich", e.bereich.kennung) || e.bereich.kennung.empty() || !f.Text(*j, "name", name) ||
      !f.Text(*j, "datenordner", ordner) || !f.Text(*j, "sha256", e.sha256) || !f.Text(*j, "datei", datei) ||
      !f.Ganz(*j, "vorgangId", e.vorgangId) || e.vorgangId < 0 || !f.Ganz(*j, "seit", e.seit))
    return std::nullopt;
  // Device and inode numbers fill the unsigned range.
  for (auto [k, ziel] : {std::pair{"geraet", &e.geraet}, std::pair{"knoten", &e.knoten}}) {
    const Json* w = JsonFelder::Feld(*j, k);
    if (!w) continue;
    if (!w->is_number_unsigned() && !(w->is_number_integer() && w->get<int64_t>() >= 0)) return std::nullopt;
    *ziel = w->get<uint64_t>();
  }
  e.bereich.name = BytesAusText(name);
  e.bereich.ordner = BytesAusText(ordner);
  e.datei = BytesAusText(datei);
  return e;
}

Ergebnis<> allesSchreiben(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t w = ::write(fd, s.data(), s.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return Fehlschlag(SystemFehler(errno));
    s.remove_prefix(static_cast<size_t>(w));
  }
  return {};
}

// A new record in `ordner` under a temporary name, written and flushed; its
// descriptor (with `sperren`, locked) and name.
Ergebnis<std::pair<int, std::string>> entwurf(const std::string& ordner, const Eintrag& e, bool sperren) {
  std::string muster = ordner + "/.neu-XXXXXX.tmp";
  int fd = ::mkostemps(muster.data(), 4, O_CLOEXEC);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  if (sperren) (void)::flock(fd, LOCK_EX | LOCK_NB);
  auto w = allesSchreiben(fd, JsonSchreiben(zuJson(e)) + "\n");
  // A file system without modes (FAT, exFAT, many shares) keeps the record as it is.
  if (w && ::fchmod(fd, 0644) != 0 && !dateien::OhneModi(errno)) w = Fehlschlag(SystemFehler(errno));
  if (w && ::fsync(fd) != 0) w = Fehlschlag(SystemFehler(errno));
  if (!w) {
    ::close(fd);
    ::unlink(muster.c_str());
    return Fehlschlag(w.error());
  }
  return std::pair{fd, muster};
}

void ordnerSichern(const std::string& ordner) {
  int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool gleicheDatei(int fd, const std::string& pfad) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(pfad.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<std::string> Pruefsumme(int fd, int64_t bis, std::string_view vorweg) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  EVP_DigestUpdate(ctx.get(), vorweg.data(), vorweg.size());
  std::vector<char> puffer(1 << 20);
  int64_t pos = 0;
  while (pos < bis) {
    ssize_t r = ::pread(fd, puffer.data(), static_cast<size_t>(std::min<int64_t>(bis - pos, 1 << 20)), pos);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (r == 0) break;
    EVP_DigestUpdate(ctx.get(), puffer.data(), static_cast<size_t>(r));
    pos += r;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &n);
  return hex(md, n);
}

Bereich BereichVon(const std::string& datenOrdner, const std::string& anzeigename) {
  char echt[PATH_MAX];
  std::string ordner = ::realpath(datenOrdner.c_str(), echt) ? std::string(echt) : datenOrdner;
  return {sha256Hex(maschine() + "\n" + ordner).substr(0, 32), anzeigename, ordner};
}

Anspruch::~Anspruch() {
  if (fd_ >= 0) ::close(fd_);
}

Anspruch::Anspruch(Anspruch&& o) noexcept
    : lage(o.lage),
      eintrag(std::move(o.eintrag)),
      abgeloest(std::move(o.abgeloest)),
      uebernahmeAb(o.uebernahmeAb),
      wir_(std::move(o.wir_)),
      pfad_(std::move(o.pfad_)),
      fd_(o.fd_) {
  o.fd_ = -1;
}

Anspruch& Anspruch::operator=(Anspruch&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    lage = o.lage;
    eintrag = std::move(o.eintrag);
    abgeloest = std::move(o.abgeloest);
    uebernahmeAb = o.uebernahmeAb;
    wir_ = std::move(o.wir_);
    pfad_ = std::move(o.pfad_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

Ergebnis<> Anspruch::Abschliessen(int64_t vorgangId) {
  if (fd_ < 0) return {};
  wir_.vorgangId = vorgangId;
  const std::string ordner = pfad_.substr(0, pfad_.rfind('/'));
  auto neu = entwurf(ordner, wir_, false);
  if (!neu) return Fehlschlag(neu.error());
  ::close(neu->first);
  // The finished record replaces the running one; the lock on the old one is
  // given up only afterwards, so that nobody finds it free and unfinished.
  if (::rename(neu->second.c_str(), pfad_.c_str()) != 0) {
    int e = errno;
    ::unlink(neu->second.c_str());
    return Fehlschlag(SystemFehler(e));
  }
  ordnerSichern(ordner);
  ::close(fd_);
  fd_ = -1;
  return {};
}

void Anspruch::Aufgeben() {
  if (fd_ < 0) return;
  if (lage == Lage::Neu && gleicheDatei(fd_, pfad_)) ::unlink(pfad_.c_str());
  ::close(fd_);
  fd_ = -1;
}

void Aufraeumen(const std::string& ordner, int behaltenTage) {
  const std::string buch = ordner + "/" + Ordnername;
  int fd = ::open(buch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  const time_t jetzt = ::time(nullptr);
  const time_t grenze = jetzt - 600;
  const time_t alt = jetzt - static_cast<time_t>(behaltenTage) * 86400;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (name.starts_with(".neu-") && name.ends_with(".tmp")) {
      if (st.st_mtime < grenze) ::unlinkat(::dirfd(d), e->d_name, 0);
      continue;
    }
    // A finished record long past whose file is no longer in the folder:
    // nothing is left for it to keep from a second import. Removed under its
    // lock, and only the very record read.
    if (!name.ends_with(".json") || st.st_mtime >= alt) continue;
    int r = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (r < 0) continue;
    std::string text(static_cast<size_t>(std::min<off_t>(st.st_size, 65536)), '\0');
    ssize_t n = ::pread(r, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    auto eintrag = ausJson(text);
    struct stat datei {};
    const bool weg = eintrag && eintrag->vorgangId != 0 &&
                     (eintrag->datei.empty() || eintrag->datei.find('/') != std::string::npos ||
                      ::lstat((ordner + "/" + eintrag->datei).c_str(), &datei) != 0 ||
                      static_cast<uint64_t>(datei.st_ino) != eintrag->knoten);
    if (weg && ::flock(r, LOCK_EX | LOCK_NB) == 0) {
      struct stat noch {};
      if (::fstatat(::dirfd(d), e->d_name, &noch, AT_SYMLINK_NOFOLLOW) == 0 && noch.st_ino == st.st_ino)
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::close(r);
  }
  ::closedir(d);
}

namespace {

// Moves the record `pfad` (whatever stands there) into the folder of
// replaced records under a name of its own. False: it was gone already
// (another data area moved it first).
Ergebnis<std::optional<std::string>> ablegen(const std::string& buch, const std::string& pfad,
                                             const std::string& sha) {
  const std::string ziel = buch + "/" + AbgeloestOrdner;
  if (::mkdir(ziel.c_str(), 0755) != 0 && errno != EEXIST) return Fehlschlag(SystemFehler(errno));
  struct stat st {};
  if (::lstat(ziel.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Fehlschlag(Fehlerf("%s ist kein Ordner", ziel));
  for (int n = 1; n <= 999; ++n) {
    const std::string neu = Format("%s/%s.%d.json", ziel, sha, n);
    auto r = UmbenennenOhneErsetzen(pfad, neu);
    if (!r) {
      if (r.error().Systemnummer() == ENOENT) return std::optional<std::string>();
      return Fehlschlag(r.error());
    }
    if (*r) {
      ordnerSichern(ziel);
      ordnerSichern(buch);
      return std::optional<std::string>(neu);
    }
  }
  return Fehlschlag(Fehler("zu viele abgelöste Vermerke"));
}

std::string zeitText(int64_t sekunden) {
  time_t t = static_cast<time_t>(sekunden);
  std::tm lokal{};
  localtime_r(&t, &lokal);
  char puffer[32];
  std::strftime(puffer, sizeof puffer, "%d.%m.%Y %H:%M", &lokal);
  return puffer;
}

// Whether a finished record of another data area names a case that exists.
// A data area whose database is on this machine is looked into (read only):
// a record naming a case it does not hold is no claim, nor is one whose data
// area of this machine is gone. A data area of another machine cannot be
// looked into: its record is taken as it is.
bool fallDa(const Eintrag& e) {
  const std::string& ordner = e.bereich.ordner;
  const bool hier = sha256Hex(maschine() + "\n" + ordner).substr(0, 32) == e.bereich.kennung;
  const std::string pfad = ordner + "/zelto.db";
  struct stat st {};
  // No database there: gone from this machine, or another machine's.
  if (ordner.empty() || ordner[0] != '/' || ::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return !hier;
  {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pfad.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return true;  // not readable by this user: not to be judged here
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* q = nullptr;
    bool da = true;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM vorgang WHERE id = ?", -1, &q, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(q, 1, e.vorgangId);
      const int r = sqlite3_step(q);
      if (r == SQLITE_DONE) da = false;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return da;
  }
}

}  // namespace

namespace {
std::atomic<const OrdnerAufrufe*> ordnerAufrufe{nullptr};
}  // namespace

void OrdnerAufrufeSetzen(const OrdnerAufrufe* aufrufe) { ordnerAufrufe.store(aufrufe); }

bool Beschreibbar(const std::string& ordner) {
  const OrdnerAufrufe* a = ordnerAufrufe.load();
  if ((a && a->access ? a->access : ::access)(ordner.c_str(), W_OK) == 0) return true;
  // Only a refusal makes a folder read-only; one that cannot be reached at
  // all (gone, a share cut off) is not, and what fails in it says why.
  return errno != EROFS && errno != EACCES && errno != EPERM;
}

Ergebnis<Anspruch> Beanspruchen(const std::string& ordner, const Eintrag& gesucht, int64_t uebernahmeNach) {
  const std::string buch = ordner + "/" + Ordnername;
  const OrdnerAufrufe* aufrufe = ordnerAufrufe.load();
  if ((aufrufe && aufrufe->mkdir ? aufrufe->mkdir : ::mkdir)(buch.c_str(), 0755) != 0 && errno != EEXIST)
    return Fehlschlag(SystemFehler(errno));
  struct stat st {};
  if (::lstat(buch.c_str(), &st) != 0) return Fehlschlag(SystemFehler(errno));
  if (!S_ISDIR(st.st_mode)) return Fehlschlag(Fehlerf("%s ist kein Ordner", buch));
  const std::string pfad = buch + "/" + gesucht.sha256 + ".json";
  Eintrag wir = gesucht;
  if (wir.seit == 0) wir.seit = static_cast<int64_t>(::time(nullptr));
  Anspruch a;
  a.eintrag = wir;
  a.wir_ = wir;
  // A record replaced on the way: named with the claim that follows.
  std::optional<Abloesung> abgeloest;
  auto abloesen = [&](std::optional<Eintrag> alt, std::string grund) -> Ergebnis<bool> {
    auto weg = ablegen(buch, pfad, wir.sha256);
    if (!weg) return Fehlschlag(weg.error());
    if (!*weg) return false;  // someone else moved it: looked at again
    abgeloest = Abloesung{std::move(alt), std::move(grund), **weg};
    return true;
  };
  for (int versuch = 0; versuch < 4; ++versuch) {
    int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
      // A link or something that cannot be opened in the record's place: no
      // record of any data area; set aside so that the file is not stuck.
      const int e = errno;
      auto r = abloesen(std::nullopt, Format("Der Vermerk zu dieser Datei war unlesbar (%s).", SystemFehler(e).Text()));
      if (!r) return Fehlschlag(r.error());
      continue;
    }
    if (fd < 0) {
      auto neu = entwurf(buch, wir, true);
      if (!neu) return Fehlschlag(neu.error());
      auto gesetzt = UmbenennenOhneErsetzen(neu->second, pfad);
      if (!gesetzt || !*gesetzt) {
        ::close(neu->first);
        ::unlink(neu->second.c_str());
        if (!gesetzt) return Fehlschlag(gesetzt.error());
        continue;  // another import claimed it just now
      }
      ordnerSichern(buch);
      a.lage = Lage::Neu;
      a.pfad_ = pfad;
      a.fd_ = neu->first;
      a.abgeloest = std::move(abgeloest);
      return a;
    }
    std::string text;
    struct stat offen {};
    const bool datei = ::fstat(fd, &offen) == 0 && S_ISREG(offen.st_mode);
    if (datei) {
      char puffer[4096];
      ssize_t n;
      while (text.size() < 65536 && (n = ::read(fd, puffer, sizeof puffer)) > 0)
        text.append(puffer, static_cast<size_t>(n));
    }
    auto gefunden = datei ? ausJson(text) : std::nullopt;
    if (!gefunden) {
      // Written whole by a rename, a record is never half there: one that
      // cannot be read is no claim of anyone. Its lock decides that nobody
      // is replacing it right now.
      if (datei && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        a.lage = Lage::Laeuft;
        return a;
      }
      // Where a record is put in place over an empty file that held its name
      // (a file system without a refusing rename and without hard links),
      // the empty file read here may have been replaced meanwhile: read again.
      if (datei && !gleicheDatei(fd, pfad)) {
        ::close(fd);
        continue;
      }
      ::close(fd);
      auto r = abloesen(std::nullopt, datei ? std::string("Der Vermerk zu dieser Datei war unlesbar.")
                                            : std::string("An der Stelle des Vermerks zu dieser Datei stand keine "
                                                          "gewöhnliche Datei."));
      if (!r) return Fehlschlag(r.error());
      continue;
    }
    const bool eigen = gefunden->bereich.kennung == wir.bereich.kennung;
    if (::flock(fd, (eigen ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      ::close(fd);
      a.lage = Lage::Laeuft;
      a.eintrag = *gefunden;
      return a;
    }
    // Replaced while it was read (its import just finished): read it again.
    if (!gleicheDatei(fd, pfad)) {
      ::close(fd);
      continue;
    }
    if (eigen) {
      a.lage = Lage::Eigen;
      a.eintrag = *gefunden;
      a.pfad_ = pfad;
      a.fd_ = fd;
      return a;
    }
    if (gefunden->vorgangId == 0) {
      // Begun elsewhere and not running (its lock is free): the file waits
      // for that data area, but not for ever.
      const int64_t seit = gefunden->seit != 0 ? gefunden->seit : static_cast<int64_t>(offen.st_mtime);
      const int64_t ab = seit + uebernahmeNach;
      if (static_cast<int64_t>(::time(nullptr)) >= ab) {
        auto r = abloesen(*gefunden, Format("Der Datenbereich %q (%s) hat den Import dieser Datei am %s begonnen und "
                                            "nicht abgeschlossen.",
                                            gefunden->bereich.name, gefunden->bereich.ordner, zeitText(seit)));
        ::close(fd);
        if (!r) return Fehlschlag(r.error());
        continue;
      }
      ::close(fd);
      a.lage = Lage::FremdOffen;
      a.eintrag = *gefunden;
      a.uebernahmeAb = ab;
      return a;
    }
    if (!fallDa(*gefunden)) {
      auto r = abloesen(*gefunden, Format("Der Vermerk zu dieser Datei nennt Vorgang %d im Datenbereich %q (%s), den "
                                          "es dort nicht gibt.",
                                          gefunden->vorgangId, gefunden->bereich.name, gefunden->bereich.ordner));
      ::close(fd);
      if (!r) return Fehlschlag(r.error());
      continue;
    }
    ::close(fd);
    a.lage = Lage::FremdFertig;
    a.eintrag = *gefunden;
    return a;
  }
  a.lage = Lage::Laeuft;
  return a;
}

std::string Zeitpunkt(int64_t sekunden) { return zeitText(sekunden); }

}  // namespace zelto::app::anspruch
