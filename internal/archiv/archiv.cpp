#include "internal/archiv/archiv.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/schreiben.h"
#include "internal/basis/umbenennen.h"
#include "internal/basis/utf8.h"
#include "internal/protokoll/protokoll.h"

namespace zelto::archiv {

namespace fs = std::filesystem;

namespace {

constexpr const char* TempPraefix = ".aufnahme-";
constexpr const char* TempEndung = ".tmp";
constexpr size_t Puffergroesse = 1 << 20;

const char* const SpaltenSQL =
    "SELECT id, sha256, groesse, originalname, medientyp, ablage, aufgenommen FROM archiv_datei";

Fehler leer() { return Fehler("Die Datei ist leer."); }
Fehler zuGross() { return Fehler("Die Datei ist größer als 100 MB."); }

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Schliessen(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Schliessen() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Reads up to n bytes, retrying on interruption; 0 at the end.
Ergebnis<size_t> lesenVon(int fd, char* puffer, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, puffer, n);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno != EINTR) return Fehlschlag(SystemFehler(errno));
  }
}

class Pruefsumme {
 public:
  Pruefsumme() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Pruefsumme() { EVP_MD_CTX_free(ctx_); }
  Pruefsumme(const Pruefsumme&) = delete;
  Pruefsumme& operator=(const Pruefsumme&) = delete;
  void Dazu(const char* d, size_t n) { EVP_DigestUpdate(ctx_, d, n); }
  std::string Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_, md, &n);
    static const char ziffern[] = "0123456789abcdef";
    std::string aus;
    for (unsigned int i = 0; i < n; ++i) {
      aus.push_back(ziffern[md[i] >> 4]);
      aus.push_back(ziffern[md[i] & 0xF]);
    }
    return aus;
  }

 private:
  EVP_MD_CTX* ctx_;
};

// The checksum of a file on disk; errno is the error's code.
// Archived files are plain files: a link in the archive folder is never
// followed, a FIFO or device never read.
Ergebnis<std::string> dateiPruefsumme(const fs::path& pfad, std::string* inhalt = nullptr) {
  Fd fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (fd.get() < 0) return Fehlschlag(SystemFehler(errno));
  if (struct stat st {}; ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fehlschlag(SystemFehler(EINVAL));
  Pruefsumme summe;
  // Not zeroed: only what was read is used.
  auto puffer = std::make_unique_for_overwrite<char[]>(Puffergroesse);
  for (;;) {
    auto n = lesenVon(fd.get(), puffer.get(), Puffergroesse);
    if (!n) return Fehlschlag(n.error());
    if (*n == 0) break;
    summe.Dazu(puffer.get(), *n);
    if (inhalt) inhalt->append(puffer.get(), *n);
  }
  return summe.Hex();
}

// Creates a folder and its missing parents with the given mode, whatever the
// umask: the archive folder is the owner's only, the two-digit subfolders
// below it are 0755.
Ergebnis<> ordnerAnlegen(const fs::path& ordner, unsigned modus) {
  if (auto r = OrdnerAnlegen(ordner, modus, 0700); !r) {
    const Fehler& ursache = r.error().Ursache() ? *r.error().Ursache() : r.error();
    return Fehlschlag(Fehlerf("archiv: Ordner %q kann nicht angelegt werden: %w", ordner.string(), ursache));
  }
  return {};
}

// Makes a completed rename durable.
void ordnerSynchronisieren(const fs::path& ordner) {
  Fd fd(::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// Moves `von` to `nach` unless something exists there already (then EEXIST).
// Never replaces a file; filesystems without renameat2 get link + unlink.
Ergebnis<bool> verschiebenOhneErsetzen(const fs::path& von, const fs::path& nach) {
  return UmbenennenOhneErsetzen(von.string(), nach.string());
}

Datei dateiAusZeile(const store::Zeile& z) {
  Datei d;
  d.ID = z.Ganz(0);
  d.SHA256 = z.Text(1);
  d.Groesse = z.Ganz(2);
  d.Originalname = z.Text(3);
  d.Medientyp = z.Text(4);
  d.Ablage = z.Text(5);
  d.Aufgenommen = z.Text(6);
  return d;
}

bool beginntMit(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endetMit(std::string_view s, std::string_view e) {
  return s.size() >= e.size() && s.substr(s.size() - e.size()) == e;
}
bool istTempName(std::string_view name) { return beginntMit(name, TempPraefix) && endetMit(name, TempEndung); }

// Whether an intake is still writing the temporary file at `p` (it holds the
// file's lock). With `entfernen`, a file nobody writes is removed while its
// lock is held here, so that it cannot be taken up in between.
bool tempInArbeit(const fs::path& p, bool entfernen, bool* entfernt = nullptr) {
  Fd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  if (entfernen && ::unlink(p.c_str()) == 0 && entfernt) *entfernt = true;
  return false;
}

// Walks the archive folder in lexical order and calls `datei` with the
// relative path (with "/") and the base name of every entry that is not a
// folder. A missing folder is skipped; any other error ends the walk.
Ergebnis<> durchlaufen(const fs::path& wurzel, const std::string& relativ,
                       const std::function<void(const std::string&, const std::string&)>& datei) {
  fs::path ordner = relativ.empty() ? wurzel : wurzel / relativ;
  DIR* d = ::opendir(ordner.c_str());
  if (!d) {
    if (errno == ENOENT) return {};
    return Fehlschlag(Fehlerf("archiv: Ordner %q kann nicht gelesen werden: %w", ordner.string(), SystemFehler(errno)));
  }
  std::vector<std::pair<std::string, bool>> eintraege;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool istOrdner;
    if (e->d_type == DT_DIR) {
      istOrdner = true;
    } else if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      istOrdner = ::lstat((ordner / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
      istOrdner = false;
    }
    eintraege.emplace_back(std::move(name), istOrdner);
  }
  int lesefehler = errno;
  ::closedir(d);
  if (lesefehler != 0)
    return Fehlschlag(Fehlerf("archiv: Ordner %q kann nicht gelesen werden: %w", ordner.string(),
                              SystemFehler(lesefehler)));
  std::sort(eintraege.begin(), eintraege.end());
  for (const auto& [name, istOrdner] : eintraege) {
    std::string rel = relativ.empty() ? name : relativ + "/" + name;
    if (istOrdner) {
      if (auto r = durchlaufen(wurzel, rel, datei); !r) return r;
    } else {
      datei(rel, name);
    }
  }
  return {};
}

}  // namespace

Json ZuJson(const Datei& d) {
  return Json{{"id", d.ID},
              {"sha256", d.SHA256},
              {"groesse", d.Groesse},
              {"originalname", d.Originalname},
              {"medientyp", d.Medientyp},
              {"ablage", d.Ablage},
              {"aufgenommen", d.Aufgenommen}};
}

Json ZuJson(const Pruefbericht& p) {
  Json liste = Json::array();
  for (const auto& a : p.Abweichungen) {
    Json j{{"art", a.Art}, {"ablage", a.Ablage}};
    if (a.ID != 0) j["id"] = a.ID;
    liste.push_back(std::move(j));
  }
  return Json{{"geprueft", p.Geprueft}, {"abweichungen", std::move(liste)}};
}

Json ZuJson(const Aufraeumbericht& a) { return Json{{"tempEntfernt", a.TempEntfernt}, {"verwaist", a.Verwaist}}; }

zeit::Zeitpunkt Dienst::jetzt() const { return Jetzt ? Jetzt() : zeit::Jetzt(); }

fs::path Dienst::Pfad(const Datei& d) const { return Ordner / fs::path(d.Ablage); }

namespace {

// The shared second half of both intakes: `quelle` hands out the content in
// pieces (0 at the end).
struct Speichern {
  const Dienst& dienst;
  store::Transaktion& tx;
  std::function<Ergebnis<size_t>(char*, size_t)> quelle;
  std::string originalname, endung, medientyp;
  // The audit action: an imported original, a file the program made, a sent e-mail.
  std::string aktion = "archiv_aufgenommen";
  // After the copy, with what was copied: whether the source still is what
  // was read (empty: content from memory, nothing to compare).
  std::function<Ergebnis<>(const std::string& sha, int64_t kopiert)> nachpruefen = nullptr;

  Ergebnis<Aufnahme> operator()() {
    if (auto o = ordnerAnlegen(dienst.Ordner, 0700); !o) return Fehlschlag(o.error());
    std::string muster = (dienst.Ordner / (std::string(TempPraefix) + "XXXXXX" + TempEndung)).string();
    Fd fd(::mkostemps(muster.data(), static_cast<int>(std::strlen(TempEndung)), O_CLOEXEC));
    if (fd.get() < 0)
      return Fehlschlag(Fehlerf("archiv: temporäre Datei kann nicht angelegt werden: %w", SystemFehler(errno)));
    // Held until the intake ends, by the kernel for a killed one: the
    // clean-up at start removes only files whose lock is free.
    (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
    const fs::path temp = muster;
    // The temporary file goes on every way out but the successful move.
    bool behalten = false;
    struct Weg {
      const fs::path& p;
      bool& behalten;
      Fd& fd;
      ~Weg() {
        if (!behalten) {
          fd.Schliessen();
          ::unlink(p.c_str());
        }
      }
    } weg{temp, behalten, fd};

    Pruefsumme summe;
    auto puffer = std::make_unique_for_overwrite<char[]>(Puffergroesse);
    int64_t kopiert = 0;
    for (;;) {
      // At most one byte more than allowed is ever read.
      size_t rest = static_cast<size_t>(HoechstGroesse + 1 - kopiert);
      if (rest == 0) break;
      auto n = quelle(puffer.get(), std::min(Puffergroesse, rest));
      if (!n) return Fehlschlag(n.error());
      if (*n == 0) break;
      if (auto w = AllesSchreiben(fd.get(), puffer.get(), *n); !w)
        return Fehlschlag(Fehlerf("archiv: temporäre Datei kann nicht geschrieben werden: %w", w.error()));
      summe.Dazu(puffer.get(), *n);
      kopiert += static_cast<int64_t>(*n);
    }
    if (kopiert > HoechstGroesse) return Fehlschlag(zuGross());
    if (kopiert == 0) return Fehlschlag(leer());
    const std::string sha = summe.Hex();
    if (nachpruefen)
      if (auto r = nachpruefen(sha, kopiert); !r) return Fehlschlag(r.error());

    auto vorhanden = tx.QueryRow(std::string(SpaltenSQL) + " WHERE sha256 = ?", sha);
    if (!vorhanden) return Fehlschlag(vorhanden.error());
    if (*vorhanden) return Aufnahme{dateiAusZeile(**vorhanden), false};

    if (::fsync(fd.get()) != 0 || fd.Schliessen() != 0)
      return Fehlschlag(Fehlerf("archiv: temporäre Datei kann nicht gesichert werden: %w", SystemFehler(errno)));

    Datei d;
    d.SHA256 = sha;
    d.Groesse = kopiert;
    // A name from another encoding is kept readable instead of failing the intake.
    d.Originalname = GueltigesUtf8(originalname);
    d.Medientyp = medientyp;
    d.Ablage = sha.substr(0, 2) + "/" + sha + endung;
    const fs::path ziel = dienst.Pfad(d);
    // A subfolder made now is itself an entry of the archive folder, to be
    // made durable with the file's entry in it.
    struct stat vorher {};
    const bool neuerOrdner = ::stat(ziel.parent_path().c_str(), &vorher) != 0;
    if (auto o = ordnerAnlegen(ziel.parent_path(), 0755); !o) return Fehlschlag(o.error());

    auto v = verschiebenOhneErsetzen(temp, ziel);
    if (!v) return Fehlschlag(Fehlerf("archiv: Datei kann nicht abgelegt werden: %w", v.error()));
    if (!*v) {
      // An unregistered leftover of an earlier run: adopted only when its
      // content is exactly this content.
      auto alt = dateiPruefsumme(ziel);
      if (!alt || *alt != sha) return Fehlschlag(Fehlerf("Archivdatei %s ist beschädigt", d.Ablage));
    } else {
      behalten = true;
      // Both entries are made durable before the intake is recorded; the
      // new subfolder's own entry is synced beside the file's, so that the
      // import waits for one disk flush instead of two in a row.
      std::optional<std::thread> archivOrdner;
      if (neuerOrdner) {
        try {
          archivOrdner.emplace([&ordner = dienst.Ordner] { ordnerSynchronisieren(ordner); });
        } catch (const std::system_error&) {
          ordnerSynchronisieren(dienst.Ordner);  // no thread to be had: one after the other
        }
      }
      ordnerSynchronisieren(ziel.parent_path());
      if (archivOrdner) archivOrdner->join();
    }
    ::chmod(ziel.c_str(), 0444);
    // The same content set aside after an interrupted run is taken up now:
    // the set-aside copy is no longer needed.
    const fs::path beiseite = dienst.BeiseiteOrdner() / fs::path(d.Ablage);
    bool uebernommen = false;
    if (struct stat b {}; ::lstat(beiseite.c_str(), &b) == 0 && S_ISREG(b.st_mode)) {
      if (auto alt = dateiPruefsumme(beiseite); alt && *alt == sha) {
        ::chmod(beiseite.c_str(), 0600);
        uebernommen = ::unlink(beiseite.c_str()) == 0;
      }
    }

    const zeit::Zeitpunkt t = Jetzt();
    d.Aufgenommen = zeit::RFC3339(t);
    auto ein = tx.Exec(
        "INSERT INTO archiv_datei (sha256, groesse, originalname, medientyp, ablage, aufgenommen) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        d.SHA256, d.Groesse, d.Originalname, d.Medientyp, d.Ablage, d.Aufgenommen);
    if (!ein) return Fehlschlag(ein.error());
    d.ID = ein->letzteId;

    protokoll::Eintrag eintrag;
    eintrag.Zeit = d.Aufgenommen;
    eintrag.Aktion = aktion;
    eintrag.Objekt = "archiv";
    eintrag.ObjektID = d.ID;
    eintrag.Ergebnis = "ok";
    eintrag.Details = JsonSortiert{{"originalname", d.Originalname}, {"sha256", d.SHA256}, {"groesse", d.Groesse}};
    if (uebernommen) eintrag.Details["beiseiteUebernommen"] = true;
    if (auto p = protokoll::Schreiben(tx, t, std::move(eintrag)); !p) return Fehlschlag(p.error());
    return Aufnahme{std::move(d), true};
  }

  zeit::Zeitpunkt Jetzt() const { return dienst.Jetzt ? dienst.Jetzt() : zeit::Jetzt(); }
};

}  // namespace

Ergebnis<Aufnahme> Dienst::Aufnehmen(store::Transaktion& tx, const fs::path& pfad,
                                     std::optional<Kennung> gesehen) const {
  auto unlesbar = [](const Fehler& f) { return Fehlschlag(Fehlerf("Datei kann nicht gelesen werden: %w", f)); };
  // O_NONBLOCK: a named pipe must not hang the import. Everything below reads
  // through this one descriptor, so what was checked is what is stored.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (gesehen) flags |= O_NOFOLLOW;
  Fd fd(::open(pfad.c_str(), flags));
  if (fd.get() < 0) {
    if (gesehen && (errno == ELOOP || errno == ENOENT)) return Fehlschlag(ErrAusgetauscht);
    return unlesbar(SystemFehler(errno));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return unlesbar(SystemFehler(errno));
  if (gesehen && (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_dev) != gesehen->Geraet ||
                  static_cast<uint64_t>(st.st_ino) != gesehen->Inode))
    return Fehlschlag(ErrAusgetauscht);
  if (S_ISDIR(st.st_mode)) return unlesbar(SystemFehler(EISDIR));
  // A pipe or a device has no content to archive (and may never end).
  if (!S_ISREG(st.st_mode)) return unlesbar(Fehler("keine gewöhnliche Datei"));
  if (st.st_size == 0) return Fehlschlag(leer());
  if (st.st_size > HoechstGroesse) return Fehlschlag(zuGross());

  char anfang[1024];
  size_t gelesen = 0;
  while (gelesen < sizeof anfang) {
    auto n = lesenVon(fd.get(), anfang + gelesen, sizeof anfang - gelesen);
    if (!n) return unlesbar(n.error());
    if (*n == 0) break;
    gelesen += *n;
  }
  if (std::string_view(anfang, gelesen).find("%PDF-") == std::string_view::npos)
    return Fehlschlag(Fehler("Die Datei ist keine PDF-Datei."));
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return unlesbar(SystemFehler(errno));

  int quellFd = fd.get();
  int64_t gelesenGesamt = 0;
  Speichern s{*this, tx,
              [this, quellFd, unlesbar, &gelesenGesamt](char* p, size_t n) -> Ergebnis<size_t> {
                auto r = lesenVon(quellFd, p, n);
                if (!r) return unlesbar(r.error());
                gelesenGesamt += static_cast<int64_t>(*r);
                if (KopierHaken && *r > 0) KopierHaken(gelesenGesamt);
                return r;
              },
              pfad.filename().string(), ".pdf", "application/pdf"};
  // A program that rewrites the file in place while it is copied leaves a
  // mix of both versions in the copy: the file's size and change times must
  // be those it had when it was opened, and its content, read once more,
  // must give the checksum of what was copied.
  s.nachpruefen = [quellFd, &st, unlesbar](const std::string& sha, int64_t kopiert) -> Ergebnis<> {
    struct stat danach {};
    if (::fstat(quellFd, &danach) != 0) return unlesbar(SystemFehler(errno));
    auto gleich = [](const struct timespec& a, const struct timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (danach.st_size != st.st_size || kopiert != st.st_size || !gleich(danach.st_mtim, st.st_mtim) ||
        !gleich(danach.st_ctim, st.st_ctim))
      return Fehlschlag(ErrVeraendert);
    Pruefsumme summe;
    auto puffer = std::make_unique_for_overwrite<char[]>(Puffergroesse);
    off_t pos = 0;
    for (;;) {
      ssize_t r = ::pread(quellFd, puffer.get(), Puffergroesse, pos);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return unlesbar(SystemFehler(errno));
      if (r == 0) break;
      summe.Dazu(puffer.get(), static_cast<size_t>(r));
      pos += r;
    }
    if (pos != kopiert || summe.Hex() != sha) return Fehlschlag(ErrVeraendert);
    return {};
  };
  return s();
}

Ergebnis<Aufnahme> Dienst::AufnehmenDaten(store::Transaktion& tx, std::string_view name,
                                          std::string_view daten) const {
  if (daten.empty()) return Fehlschlag(leer());
  if (static_cast<int64_t>(daten.size()) > HoechstGroesse) return Fehlschlag(zuGross());

  std::string klein(name.size() >= 4 ? name.substr(name.size() - 4) : name);
  std::transform(klein.begin(), klein.end(), klein.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string endung, medientyp;
  if (klein == ".eml") {
    endung = ".eml";
    medientyp = "message/rfc822";
  } else if (beginntMit(daten, "%PDF-")) {
    endung = ".pdf";
    medientyp = "application/pdf";
  } else {
    std::string_view rest = daten;
    for (;;) {
      if (beginntMit(rest, "\xEF\xBB\xBF")) rest.remove_prefix(3);
      else if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
        rest.remove_prefix(1);
      else break;
    }
    if (!beginntMit(rest, "<")) return Fehlschlag(Fehlerf("unbekanntes Dateiformat für %s", name));
    endung = ".xml";
    medientyp = "application/xml";
  }

  size_t pos = 0;
  Speichern s{*this, tx,
              [daten, &pos](char* p, size_t n) -> Ergebnis<size_t> {
                size_t k = std::min(n, daten.size() - pos);
                std::memcpy(p, daten.data() + pos, k);
                pos += k;
                return k;
              },
              std::string(name), endung, medientyp,
              // Content held in memory is never an import: the program made it.
              endung == ".eml" ? "nachricht_archiviert" : "datei_archiviert"};
  return s();
}

Ergebnis<Datei> Dienst::Laden(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("archiv: keine Datenbank"));
  return Laden(*DB, id);
}

Ergebnis<Datei> Dienst::Laden(store::Abfrager& a, int64_t id) const {
  auto z = a.QueryRow(std::string(SpaltenSQL) + " WHERE id = ?", id);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(Fehler("Archivdatei nicht gefunden."));
  return dateiAusZeile(**z);
}

Ergebnis<std::string> Dienst::Lesen(const Datei& d) const {
  std::string inhalt;
  auto summe = dateiPruefsumme(Pfad(d), &inhalt);
  if (!summe) return Fehlschlag(Fehlerf("Archivdatei %s kann nicht gelesen werden: %w", d.Ablage, summe.error()));
  if (*summe != d.SHA256 || static_cast<int64_t>(inhalt.size()) != d.Groesse)
    return Fehlschlag(Fehlerf("Archivdatei %s ist beschädigt", d.Ablage));
  return inhalt;
}

Ergebnis<Pruefbericht> Dienst::Pruefen() const {
  if (!DB) return Fehlschlag(Fehler("archiv: keine Datenbank"));
  auto zeilen = DB->Query("SELECT id, sha256, ablage FROM archiv_datei ORDER BY id");
  if (!zeilen) return Fehlschlag(zeilen.error());

  Pruefbericht bericht;
  std::set<std::string> registriert;
  for (const auto& z : *zeilen) {
    Datei d;
    d.ID = z.Ganz(0);
    d.SHA256 = z.Text(1);
    d.Ablage = z.Text(2);
    ++bericht.Geprueft;
    registriert.insert(d.Ablage);
    auto summe = dateiPruefsumme(Pfad(d));
    if (!summe) {
      if (summe.error().Code() == ENOENT) {
        bericht.Abweichungen.push_back({"fehlt", d.Ablage, d.ID});
        continue;
      }
      return Fehlschlag(Fehlerf("Archivdatei %s kann nicht gelesen werden: %w", d.Ablage, summe.error()));
    }
    if (*summe != d.SHA256) bericht.Abweichungen.push_back({"veraendert", d.Ablage, d.ID});
  }

  auto lauf = durchlaufen(Ordner, "", [&](const std::string& rel, const std::string& name) {
    if (registriert.count(rel)) return;
    if (istTempName(name) && tempInArbeit(Ordner / rel, false)) return;
    bericht.Abweichungen.push_back({"verwaist", rel, 0});
  });
  if (!lauf) return Fehlschlag(lauf.error());
  return bericht;
}

fs::path Dienst::BeiseiteOrdner() const { return Ordner.parent_path() / "archiv-beiseite"; }

Ergebnis<> Dienst::beiseiteBereiten() const {
  const fs::path b = BeiseiteOrdner();
  struct stat st {};
  if (::lstat(b.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
  // Something else under the folder's name (a file, a link that would lead
  // the orphans out of the data area): moved aside within the data folder
  // under a name of its own, once, and a folder made in its place.
  for (int n = 1; n <= 99; ++n) {
    const fs::path anders = b.parent_path() / Format("archiv-beiseite.kein-ordner-%d", n);
    auto v = verschiebenOhneErsetzen(b, anders);
    if (!v) return Fehlschlag(Fehlerf("archiv: %q kann nicht beiseitegelegt werden: %w", b.string(), v.error()));
    if (*v) return ordnerAnlegen(b, 0700);
  }
  return Fehlschlag(Fehlerf("archiv: %q ist kein Ordner", b.string()));
}

Ergebnis<std::vector<std::string>> Dienst::Beiseitelegen(store::Transaktion& tx) const {
  auto zeilen = tx.Query("SELECT ablage FROM archiv_datei");
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::set<std::string> registriert;
  for (const auto& z : *zeilen) registriert.insert(z.Text(0));
  std::vector<std::string> verwaist;
  auto lauf = durchlaufen(Ordner, "", [&](const std::string& rel, const std::string& name) {
    if (!beginntMit(name, TempPraefix) && !registriert.count(rel)) verwaist.push_back(rel);
  });
  if (!lauf) return Fehlschlag(lauf.error());
  std::vector<std::string> gelegt;
  const zeit::Zeitpunkt t = jetzt();
  if (!verwaist.empty())
    if (auto b = beiseiteBereiten(); !b) return Fehlschlag(b.error());
  for (const auto& rel : verwaist) {
    const fs::path von = Ordner / fs::path(rel), nach = BeiseiteOrdner() / fs::path(rel);
    if (auto o = ordnerAnlegen(nach.parent_path(), 0700); !o) return Fehlschlag(o.error());
    // Every level below the data folder a folder of its own, no link out of it.
    for (fs::path stufe = nach.parent_path(); stufe != BeiseiteOrdner().parent_path(); stufe = stufe.parent_path()) {
      struct stat st {};
      if (::lstat(stufe.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fehlschlag(Fehlerf("archiv: %s kann nicht beiseitegelegt werden: %q ist kein Ordner", rel,
                                  stufe.string()));
      if (stufe == BeiseiteOrdner()) break;
    }
    auto v = verschiebenOhneErsetzen(von, nach);
    if (!v) return Fehlschlag(Fehlerf("archiv: %s kann nicht beiseitegelegt werden: %w", rel, v.error()));
    if (!*v) {
      // Set aside before already (the same name is the same content): the
      // copy in the archive folder is a second one.
      auto a = dateiPruefsumme(von), b = dateiPruefsumme(nach);
      if (!a || !b || *a != *b) continue;
      // Read-only as archived; dateiPruefsumme opened it as a plain file.
      ::fchmodat(AT_FDCWD, von.c_str(), 0600, 0);
      if (::unlink(von.c_str()) != 0)
        return Fehlschlag(Fehlerf("archiv: %s kann nicht beiseitegelegt werden: %w", rel, SystemFehler(errno)));
    }
    ordnerSynchronisieren(nach.parent_path());
    ordnerSynchronisieren(von.parent_path());
    protokoll::Eintrag eintrag;
    eintrag.Zeit = zeit::RFC3339(t);
    eintrag.Aktion = "archiv_beiseitegelegt";
    eintrag.Objekt = "archiv";
    eintrag.Ergebnis = "hinweis";
    eintrag.Details = JsonSortiert{{"ablage", rel}, {"datei", nach.string()}};
    if (auto p = protokoll::Schreiben(tx, t, std::move(eintrag)); !p) return Fehlschlag(p.error());
    gelegt.push_back(rel);
  }
  return gelegt;
}

Ergebnis<Aufraeumbericht> Dienst::Aufraeumen(bool verwaisteZaehlen) const {
  Aufraeumbericht bericht;
  if (DIR* d = ::opendir(Ordner.c_str())) {
    std::vector<std::string> namen;
    while (dirent* e = ::readdir(d)) {
      if (istTempName(e->d_name)) namen.emplace_back(e->d_name);
    }
    ::closedir(d);
    for (const auto& name : namen) {
      bool entfernt = false;
      tempInArbeit(Ordner / name, true, &entfernt);
      if (entfernt) ++bericht.TempEntfernt;
    }
  }

  if (!verwaisteZaehlen) return bericht;
  if (!DB) return Fehlschlag(Fehler("archiv: keine Datenbank"));
  auto zeilen = DB->Query("SELECT ablage FROM archiv_datei");
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::set<std::string> registriert;
  for (const auto& z : *zeilen) registriert.insert(z.Text(0));

  auto lauf = durchlaufen(Ordner, "", [&](const std::string& rel, const std::string& name) {
    if (!beginntMit(name, TempPraefix) && !registriert.count(rel)) ++bericht.Verwaist;
  });
  if (!lauf) return Fehlschlag(lauf.error());
  return bericht;
}

}  // namespace zelto::archiv
