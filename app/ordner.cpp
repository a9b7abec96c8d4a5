// The watched import folder. Other programs (a scanner, an accounting
// program, a mail filter) drop PDF invoices into a folder; a background loop
// takes a PDF once its writer is done with it and it is a whole PDF, imports
// it and moves it into "importiert" or, with a reason file beside it, into
// "nicht importiert". A PDF still not taken after 10 minutes goes there too.
//
// Done: the folder watch saw the file closed after its last write (inotify);
// where no such event can come (a file there before the watch began, a
// network mount), two scans found it unchanged. In both cases it has rested
// for 3 seconds and no process of this machine holds it open for writing.
// Whole: its cross-reference reaches every object without any repair; a last
// "%%EOF" alone proves nothing, as incremental updates and linearized files
// carry earlier ones. Bytes after the last "%%EOF" are left as they are. The
// check reads as every PDF is read here, within the decoding budget; a file
// beyond it is set aside at once.
//
// Several data areas may watch one folder: a file is claimed (locked) before
// its import, so that only one of them takes it. Each file handled gets its
// own audit entry, an import's in its case's transaction. Files that are no
// PDF are announced once and left in place.
//
// The folder may be shared with other users: only regular files are taken
// (symbolic links, pipes and folders are skipped), the archive reads the very
// file the scan saw, a move never replaces a file, and a reason file is
// written into place without following a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "app/app.h"
#include "app/dateien.h"
#include "app/ordner_anspruch.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/utf8.h"
#include "internal/archiv/archiv.h"
#include "internal/dateiname/dateiname.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/protokoll/protokoll.h"

namespace zelto::app {

namespace fs = std::filesystem;
using SysUhr = std::chrono::system_clock;

namespace {

using Steady = std::chrono::steady_clock;

bool istPdf(const std::string& name) {
  auto punkt = name.rfind('.');
  if (punkt == std::string::npos) return false;
  std::string endung = name.substr(punkt);
  for (auto& c : endung)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return endung == ".pdf";
}

SysUhr::time_point zeitpunkt(const struct timespec& t) {
  return SysUhr::time_point(std::chrono::duration_cast<SysUhr::duration>(std::chrono::seconds(t.tv_sec) +
                                                                          std::chrono::nanoseconds(t.tv_nsec)));
}

int64_t nanos(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

OrdnerWaechter::Stand standVon(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
          nanos(st.st_mtim), nanos(st.st_ctim)};
}

// Whether a file is on its way to be a PDF: its start holds the header, or
// is too short to tell. A file that cannot be read counts as one.
bool wirdPdf(const std::string& pfad, const OrdnerWaechter::Stand& stand) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return true;
  bool pdf = true;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && standVon(st) == stand) {
    std::string anfang(static_cast<size_t>(std::min<off_t>(st.st_size, 1024)), '\0');
    ssize_t r = ::pread(fd, anfang.data(), anfang.size(), 0);
    anfang.resize(r > 0 ? static_cast<size_t>(r) : 0);
    const std::string_view kopf = "%PDF-";
    pdf = anfang.empty() || anfang.find(kopf) != std::string::npos ||
          (anfang.size() < kopf.size() && kopf.starts_with(anfang));
  }
  ::close(fd);
  return pdf;
}

// The checksum of a file's content (at most its first 100 MiB, with its
// size), read only when it is still the file seen; "" when it cannot be read.
std::string inhaltsPruefsumme(const std::string& pfad, const OrdnerWaechter::Stand& stand) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return "";
  struct stat st {};
  std::optional<std::string> sha;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && standVon(st) == stand)
    sha = anspruch::Pruefsumme(fd, archiv::HoechstGroesse, std::to_string(st.st_size) + "\n");
  ::close(fd);
  return sha.value_or("");
}

// Files larger than the archive takes are left to the import, which refuses
// them; nothing larger is read here.
constexpr off_t kGanzPruefenBis = archiv::HoechstGroesse;
// A cross-reference naming more objects than this is not resolved object by
// object: each one parsed costs memory until the check ends.
constexpr size_t kGanzPruefenObjekteMax = 1'000'000;

enum class Ganzheit { Ganz, Unvollstaendig, ZuGross };
struct GanzUrteil {
  Ganzheit art = Ganzheit::Ganz;
  std::string grund;  // for ZuGross: what was too large
};

// Whether the file the scan saw is a whole PDF: up to its last "%%EOF", it
// opens without any repair, and every object its cross-reference names can
// be read without a warning. It is read as every PDF is read here (the
// structure streams measured before the library decodes them, within the
// decoding budget): a file beyond that is too large, a final verdict. A file
// that cannot be read counts as whole: the import reports why.
GanzUrteil ganzesPdf(const std::string& pfad, const OrdnerWaechter::Stand& stand) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(standVon(st) == stand) || st.st_size > kGanzPruefenBis) {
    ::close(fd);
    return {};
  }
  std::string daten(static_cast<size_t>(st.st_size), '\0');
  size_t gelesen = 0;
  while (gelesen < daten.size()) {
    ssize_t r = ::pread(fd, daten.data() + gelesen, daten.size() - gelesen, static_cast<off_t>(gelesen));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    gelesen += static_cast<size_t>(r);
  }
  ::close(fd);
  const GanzUrteil unvollstaendig{Ganzheit::Unvollstaendig, {}};
  if (gelesen != daten.size()) return unvollstaendig;
  size_t ende = daten.rfind("%%EOF");
  if (ende == std::string::npos) return unvollstaendig;
  ende += 5;
  while (ende < daten.size() && (daten[ende] == '\r' || daten[ende] == '\n')) ++ende;
  pdfwerk::Entpacker entpacker;
  auto q = pdfwerk::LesenOhneReparatur(std::string_view(daten).substr(0, ende), &entpacker);
  if (!q) {
    if (q.error().Ist(pdfwerk::ErrZuGross)) return {Ganzheit::ZuGross, q.error().Text()};
    return unvollstaendig;
  }
  try {
    if (!(*q)->getRoot().isDictionary()) return unvollstaendig;
    const auto tabelle = (*q)->getXRefTable();
    if (tabelle.size() > kGanzPruefenObjekteMax)
      return {Ganzheit::ZuGross, Format("mehr als %d Objekte", kGanzPruefenObjekteMax)};
    for (const auto& [og, eintrag] : tabelle) {
      if (eintrag.getType() == 0) continue;
      // Resolving reads the object where the cross-reference points (an
      // object stream that holds it was measured when the file was opened).
      (void)(*q)->getObjectByObjGen(og).getTypeCode();
    }
    return (*q)->anyWarnings() ? unvollstaendig : GanzUrteil{};
  } catch (const std::exception&) {
    return unvollstaendig;
  }
}

// The files of this machine that some process holds open for writing, among
// `gesucht` (device, inode). Processes this user may not look into are not
// seen; that is what the folder watch's events are for.
std::set<std::pair<uint64_t, uint64_t>> offenZumSchreiben(const std::set<std::pair<uint64_t, uint64_t>>& gesucht) {
  std::set<std::pair<uint64_t, uint64_t>> offen;
  if (gesucht.empty()) return offen;
  DIR* proc = ::opendir("/proc");
  if (!proc) return offen;
  while (dirent* p = ::readdir(proc)) {
    std::string_view pid = p->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    std::string fdOrdner = "/proc/" + std::string(pid) + "/fd";
    DIR* fds = ::opendir(fdOrdner.c_str());
    if (!fds) continue;
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      struct stat st {};
      if (::fstatat(::dirfd(fds), f->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      std::pair<uint64_t, uint64_t> k{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      if (!gesucht.count(k) || offen.count(k)) continue;
      std::ifstream info("/proc/" + std::string(pid) + "/fdinfo/" + f->d_name);
      std::string zeile;
      while (std::getline(info, zeile)) {
        if (!zeile.starts_with("flags:")) continue;
        unsigned long flags = std::strtoul(zeile.c_str() + 6, nullptr, 8);
        if ((flags & O_ACCMODE) != O_RDONLY) offen.insert(k);
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return offen;
}

// File systems whose changes made elsewhere send no folder events here.
bool ohneEreignisse(const std::string& ordner) {
  struct statfs fs {};
  if (::statfs(ordner.c_str(), &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
      return true;
    default:
      return false;
  }
}

// A claim on one file of the folder against every other data area that
// watches the same folder: a lock on the file itself, taken before the file
// is read for its import and held until it has been moved away. A second
// data area skips a claimed file; the kernel gives up the claim of a holder
// that died. Only the very file the scan saw, still at its place, is claimed.
class Anspruch {
 public:
  Anspruch(const std::string& pfad, const OrdnerWaechter::Stand& stand) {
    int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat offen {}, dort {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &offen) != 0 || ::lstat(pfad.c_str(), &dort) != 0 ||
        offen.st_dev != dort.st_dev || offen.st_ino != dort.st_ino ||
        static_cast<uint64_t>(offen.st_dev) != stand.geraet || static_cast<uint64_t>(offen.st_ino) != stand.knoten) {
      ::close(fd);
      return;
    }
    fd_ = fd;
  }
  ~Anspruch() {
    if (fd_ >= 0) ::close(fd_);
  }
  Anspruch(const Anspruch&) = delete;
  Anspruch& operator=(const Anspruch&) = delete;
  bool Gehalten() const { return fd_ >= 0; }
  // The checksum of the file's content as it is now; none when it cannot be
  // read or is larger than the archive takes (its import refuses it).
  std::optional<std::string> Pruefsumme() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size > archiv::HoechstGroesse) return std::nullopt;
    return anspruch::Pruefsumme(fd_, st.st_size);
  }

 private:
  int fd_ = -1;
};

std::vector<std::string> eintraege(const std::string& ordner, bool& lesbar) {
  std::vector<std::string> namen;
  DIR* d = ::opendir(ordner.c_str());
  lesbar = d != nullptr;
  if (!d) return namen;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") namen.push_back(std::move(n));
  }
  ::closedir(d);
  std::sort(namen.begin(), namen.end());
  return namen;
}

}  // namespace

struct OrdnerWaechter::Lauf {
  std::mutex m;
  std::condition_variable cv;
  std::atomic<bool> stopp{false};
  std::thread faden;
  // The folder watch (-1: none, the scans alone decide) and, per name, what
  // its events said last: true once a writer closed the file, false while
  // one has written to it and not closed it. Only the loop's thread uses them.
  int inotify = -1;
  std::map<std::string, bool> geschlossen;
  // When the last scan wants the next one: the moments the files it left to
  // rest will have rested, and a rest time after events it read itself (so
  // that none waits for the tick); empty: no such wish.
  std::vector<std::chrono::steady_clock::time_point> nochmal;
  void nochmalUm(std::chrono::steady_clock::time_point t) { nochmal.push_back(t); }
  // The first of those moments; files that will have rested within a quarter
  // of a second after it (a scanner's batch, written one after another) are
  // waited for, so that one scan takes them: one message and one audit entry,
  // not one each. max(): no wish.
  std::chrono::steady_clock::time_point naechsterScan() const {
    if (nochmal.empty()) return std::chrono::steady_clock::time_point::max();
    const auto erster = *std::min_element(nochmal.begin(), nochmal.end());
    auto t = erster;
    for (auto n : nochmal) {
      if (n <= erster + std::chrono::milliseconds(250)) t = std::max(t, n);
    }
    return t;
  }
  ~Lauf() {
    if (inotify >= 0) ::close(inotify);
  }
  void beobachten(const std::string& ordner) {
    if (ohneEreignisse(ordner)) return;
    inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) return;
    if (::inotify_add_watch(inotify, ordner.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) <
        0) {
      ::close(inotify);
      inotify = -1;
    }
  }
  // Whether anything happened in the folder since the last call.
  bool ereignisseLesen() {
    if (inotify < 0) return false;
    alignas(inotify_event) char puffer[16384];
    bool etwas = false;
    for (;;) {
      ssize_t n = ::read(inotify, puffer, sizeof puffer);
      if (n <= 0) return etwas;
      etwas = true;
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(puffer + i);
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        // Events lost: what the scans see decides for every file again.
        if (e->mask & IN_Q_OVERFLOW) {
          geschlossen.clear();
          continue;
        }
        if (e->len == 0) continue;
        std::string name = e->name;
        if (e->mask & (IN_DELETE | IN_MOVED_FROM)) geschlossen.erase(name);
        if (e->mask & IN_MODIFY) geschlossen[name] = false;
        if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) geschlossen[name] = true;
      }
    }
  }
  // Whether the events tell that a writer still has the file open.
  bool nochOffen(const std::string& name) const {
    auto it = geschlossen.find(name);
    return it != geschlossen.end() && !it->second;
  }
  // Whether the events tell that its last writer closed it.
  bool zu(const std::string& name) const {
    auto it = geschlossen.find(name);
    return it != geschlossen.end() && it->second;
  }
};

void App::ordnerUeberwachen(bool aktiv, const std::string& ordner) {
  std::lock_guard<std::mutex> l(waechter_.mu);
  if (auto lauf = std::move(waechter_.lauf)) {
    {
      std::lock_guard<std::mutex> m(lauf->m);
      lauf->stopp = true;
    }
    lauf->cv.notify_all();
    // A scan in progress ends after its current file; once the thread has
    // ended nothing touches the database it was started on.
    if (lauf->faden.joinable()) lauf->faden.join();
  }
  if (!aktiv || ordner.empty()) return;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    waechter_.festgehalten.clear();
    waechter_.gesehen.clear();
    waechter_.gemeldet.clear();
    waechter_.gemeldetFuer.clear();
    waechter_.wartend.clear();
  }
  auto lauf = std::make_shared<OrdnerWaechter::Lauf>();
  waechter_.ordner = ordner;
  waechter_.lauf = lauf;
  lauf->faden = std::thread([this, lauf, ordner] { ordnerSchleife(lauf, ordner); });
}

namespace {

const char* const kGemeldetDatei = "ordner-gemeldet.json";

Json standJson(const OrdnerWaechter::Stand& s) {
  return Json::array({s.geraet, s.knoten, s.groesse, s.geaendert, s.status});
}

std::optional<OrdnerWaechter::Stand> standAus(const Json& j) {
  if (!j.is_array() || j.size() != 5) return std::nullopt;
  try {
    return OrdnerWaechter::Stand{j[0].get<uint64_t>(), j[1].get<uint64_t>(), j[2].get<int64_t>(), j[3].get<int64_t>(),
                                 j[4].get<int64_t>()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void App::gemeldetLaden(const std::string& ordner) {
  Stand s = stand();
  std::map<std::string, OrdnerWaechter::Gemeldet> gemeldet;
  // Written by this program: a plain file within a bound; a link, a FIFO or
  // a device in its place is not read (the files are announced once more).
  auto gelesen = dateien::NotizLesen((fs::path(s->orte.Daten) / kGemeldetDatei).string(), 64 << 20);
  const std::string text = gelesen && *gelesen ? **gelesen : std::string();
  const Json* fuer = nullptr;
  if (auto j = JsonLesen(text); j && j->is_object() && (fuer = JsonFelder::Feld(*j, "ordner")) && fuer->is_string() &&
                                BytesAusText(fuer->get<std::string>()) == ordner) {
    if (auto d = j->find("dateien"); d != j->end() && d->is_object())
      for (const auto& [name, wert] : d->items()) {
        if (!wert.is_object()) continue;
        auto st = standAus(wert.value("stand", Json()));
        if (!st) continue;
        const Json* sha = JsonFelder::Feld(wert, "sha256");
        gemeldet[(fs::path(ordner) / BytesAusText(name)).string()] = {
            *st, sha && sha->is_string() ? sha->get<std::string>() : std::string()};
      }
  }
  std::lock_guard<std::mutex> f(waechter_.festMu);
  waechter_.gemeldet = std::move(gemeldet);
  waechter_.gemeldetFuer = ordner;
}

void App::gemeldetSichern(const std::string& ordner) {
  Stand s = stand();
  Json dateien = Json::object();
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    for (const auto& [pfad, g] : waechter_.gemeldet)
      dateien[BytesAlsText(fs::path(pfad).filename().string())] =
          Json{{"stand", standJson(g.stand)}, {"sha256", g.sha256}};
  }
  // A failure costs a second announcement at the next start, nothing more.
  (void)dateien::Ersetzen(
      (fs::path(s->orte.Daten) / kGemeldetDatei).string(),
      JsonSchreiben(Json{{"ordner", BytesAlsText(ordner)}, {"dateien", std::move(dateien)}}) + "\n", 0600);
}

void App::ordnerSchleife(std::shared_ptr<OrdnerWaechter::Lauf> lauf, std::string ordner) {
  // A scan must never take the program down; what went wrong goes to the
  // error log and the next tick tries again.
  auto einlesen = [&] {
    try {
      ordnerEinlesen(ordner, lauf.get());
    } catch (const std::exception& e) {
      std::cerr << Format("Ordnerüberwachung: %s", e.what()) << std::endl;
    }
  };
  // Every tick; where the folder watch reports changes, once the rest time
  // after the last change has passed, so that a file is taken soon after its
  // writer closed it; and when a file a scan left to rest will have rested
  // (its rest counts from its last change, not from the tick). Without the
  // watch a file is taken only when two scans found it unchanged.
  std::chrono::milliseconds takt, ruheGeschlossen;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    takt = waechter_.takt;
    ruheGeschlossen = waechter_.ruheGeschlossen;
  }
  anspruch::Aufraeumen(ordner);
  // The watch begins before the first scan: a file written from here on is
  // taken only once its writer has closed it.
  lauf->beobachten(ordner);
  using Steady = std::chrono::steady_clock;
  auto naechsterTakt = Steady::now() + takt;
  // When the changes seen call for a scan (each change puts it off again),
  // and when a file the last scan left to rest will have rested; max(): none.
  auto faellig = Steady::time_point::max();
  einlesen();
  auto geruht = lauf->naechsterScan();
  for (;;) {
    auto jetzt = Steady::now();
    while (naechsterTakt <= jetzt) naechsterTakt += takt;
    auto wecken = std::min({naechsterTakt, faellig, geruht});
    if (lauf->inotify >= 0) wecken = std::min(wecken, jetzt + std::chrono::milliseconds(100));
    {
      std::unique_lock<std::mutex> m(lauf->m);
      if (lauf->cv.wait_until(m, wecken, [&] { return lauf->stopp.load(); })) return;
    }
    if (lauf->ereignisseLesen()) faellig = Steady::now() + ruheGeschlossen + std::chrono::milliseconds(20);
    jetzt = Steady::now();
    if (jetzt >= naechsterTakt || jetzt >= faellig || jetzt >= geruht) {
      faellig = Steady::time_point::max();
      einlesen();
      geruht = lauf->naechsterScan();
    }
  }
}

void App::ordnerEinlesen(const std::string& ordner, OrdnerWaechter::Lauf* lauf) {
  bool lesbar = false;
  auto namen = eintraege(ordner, lesbar);
  if (!lesbar) return;  // silent; the next tick tries again
  bool laden;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    laden = waechter_.gemeldetFuer != ordner;
  }
  if (laden) gemeldetLaden(ordner);

  // What the previous scan saw; this scan's sightings replace it at the end.
  std::map<std::string, OrdnerWaechter::Stand> vorher, jetztGesehen;
  std::map<std::string, Steady::time_point> unvollstaendig, jetztUnvollstaendig;
  std::map<std::string, std::pair<OrdnerWaechter::Stand, Steady::time_point>> seitVorher, seit;
  std::chrono::milliseconds ruhe, aufgabe, ruheGeschlossen;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    vorher = std::move(waechter_.gesehen);
    waechter_.gesehen.clear();
    unvollstaendig = std::move(waechter_.unvollstaendig);
    waechter_.unvollstaendig.clear();
    seitVorher = std::move(waechter_.seit);
    waechter_.seit.clear();
    ruhe = waechter_.ruhe;
    aufgabe = waechter_.aufgabe;
    ruheGeschlossen = waechter_.ruheGeschlossen;
  }
  struct Ende {
    OrdnerWaechter& w;
    std::map<std::string, OrdnerWaechter::Stand>& neu;
    std::map<std::string, Steady::time_point>& offen;
    std::map<std::string, std::pair<OrdnerWaechter::Stand, Steady::time_point>>& seit;
    ~Ende() {
      std::lock_guard<std::mutex> f(w.festMu);
      w.gesehen = std::move(neu);
      w.unvollstaendig = std::move(offen);
      w.seit = std::move(seit);
    }
  } ende{waechter_, jetztGesehen, jetztUnvollstaendig, seit};

  if (lauf) {
    lauf->nochmal.clear();
    // Events read here may concern a file written after the listing above:
    // it is looked at once its rest time has passed, not only at the tick.
    if (lauf->ereignisseLesen()) lauf->nochmalUm(Steady::now() + ruheGeschlossen + std::chrono::milliseconds(20));
  }
  // Whether a file has rested: its writer closed it (the folder watch saw
  // that) or two scans found it unchanged, and the rest time has passed
  // since its last change. A modification time ahead of the clock (a
  // network share keeps the server's) counts from when this state was first
  // seen here.
  auto geruht = [&](const std::string& name, const std::string& pfad, const struct stat& st,
                    const OrdnerWaechter::Stand& stand) {
    auto s = seitVorher.find(pfad);
    const Steady::time_point erst = s != seitVorher.end() && s->second.first == stand ? s->second.second : Steady::now();
    seit[pfad] = {stand, erst};
    const bool zu = lauf && lauf->zu(name);
    auto alt = vorher.find(pfad);
    const bool wieder = alt != vorher.end() && alt->second == stand;
    const auto grenze = zu ? std::min(ruhe, ruheGeschlossen) : ruhe;
    const auto geaendert = zeitpunkt(st.st_mtim);
    const auto jetzt = SysUhr::now();
    const auto uhr = Steady::now();
    const std::chrono::nanoseconds rast = geaendert <= jetzt ? std::chrono::nanoseconds(jetzt - geaendert)
                                                             : std::chrono::nanoseconds(uhr - erst);
    if ((zu || wieder) && rast >= grenze) return true;
    // Not yet: the loop scans again once it will have rested; a file first
    // seen in this state (no event told that its writer is done) once more
    // after at least a closed file's rest time, to see it unchanged.
    if (lauf) {
      auto dann = uhr + std::max<std::chrono::nanoseconds>(grenze - rast, std::chrono::nanoseconds(0));
      if (!zu && !wieder) dann = std::max(dann, uhr + std::min(ruhe, ruheGeschlossen));
      lauf->nochmalUm(dann + std::chrono::milliseconds(1));
    }
    return false;
  };
  std::vector<Importmeldung> meldungen;
  const std::string importiert = (fs::path(ordner) / "importiert").string();
  const std::string nichtImportiert = (fs::path(ordner) / "nicht importiert").string();
  // The PDFs of this scan first, so that one look into the processes serves
  // them all.
  struct Kandidat {
    std::string name, pfad;
    struct stat st;
  };
  std::vector<Kandidat> kandidaten;
  std::set<std::pair<uint64_t, uint64_t>> gesucht;
  // Other files are announced once each (per content, across starts), once
  // they have rested, and left where they are; hidden files are some
  // program's own. A scan of many such files ends when the loop is stopped.
  std::vector<Importmeldung> fremde;
  std::map<std::string, OrdnerWaechter::Gemeldet> neuGemeldet;
  bool gemeldetGeaendert = false;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    std::map<std::string, OrdnerWaechter::Gemeldet> nochDa;
    for (const auto& name : namen) {
      if (lauf && lauf->stopp.load()) {
        // What is known of the files not looked at is kept.
        for (const auto& [p, g] : waechter_.gemeldet) nochDa.try_emplace(p, g);
        break;
      }
      if (istPdf(name)) {
        // A PDF decided in a folder this program may only read stays known
        // while it is there.
        auto schon = waechter_.gemeldet.find((fs::path(ordner) / name).string());
        if (schon != waechter_.gemeldet.end()) nochDa[schon->first] = schon->second;
        continue;
      }
      if (name.starts_with(".")) continue;
      const std::string pfad = (fs::path(ordner) / name).string();
      struct stat st {};
      if (::lstat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const OrdnerWaechter::Stand stand = standVon(st);
      jetztGesehen[pfad] = stand;
      auto schon = waechter_.gemeldet.find(pfad);
      if (schon != waechter_.gemeldet.end()) nochDa[pfad] = schon->second;
      if (schon != waechter_.gemeldet.end() && schon->second.stand == stand) continue;
      // Like a PDF: only once it has rested.
      if (!geruht(name, pfad, st, stand)) continue;
      // Touched, or seen in another state: announced again only when its
      // content is another.
      const std::string sha = inhaltsPruefsumme(pfad, stand);
      gemeldetGeaendert = true;
      if (schon != waechter_.gemeldet.end() && !sha.empty() && schon->second.sha256 == sha) {
        nochDa[pfad] = {stand, sha};
        continue;
      }
      nochDa.erase(pfad);
      neuGemeldet[pfad] = {stand, sha};
      Importmeldung m;
      m.Datei = name;
      m.Text = "Keine PDF-Datei – nicht importiert. Die Datei bleibt im Ordner.";
      fremde.push_back(std::move(m));
    }
    if (nochDa.size() != waechter_.gemeldet.size()) gemeldetGeaendert = true;
    waechter_.gemeldet = std::move(nochDa);
  }
  for (const auto& name : namen) {
    if (!istPdf(name)) continue;
    Kandidat k{name, (fs::path(ordner) / name).string(), {}};
    if (::lstat(k.pfad.c_str(), &k.st) != 0 || !S_ISREG(k.st.st_mode)) continue;
    gesucht.insert({static_cast<uint64_t>(k.st.st_dev), static_cast<uint64_t>(k.st.st_ino)});
    kandidaten.push_back(std::move(k));
  }
  const auto schreibend = offenZumSchreiben(gesucht);
  // Each file handled has its own audit entry: an import's in the very
  // transaction of its case (so that a kill right after its commit leaves
  // it audited), a refusal's straight after the file was set aside.
  auto vermerk = [&](const std::string& name, const Importmeldung* abgelehnt) {
    protokoll::Eintrag e;
    e.Aktion = "ordner_import";
    e.Objekt = "system";
    e.Ergebnis = abgelehnt ? "hinweis" : "ok";
    // A name in another encoding is shown readable; its exact bytes are kept.
    e.Details = JsonSortiert{{"ordner", BytesAlsText(ordner)}, {"datei", GueltigesUtf8(name)}};
    if (!IstUtf8(name)) e.Details["dateiOriginal"] = BytesAlsText(name);
    if (abgelehnt) e.Details["grund"] = GueltigesUtf8(abgelehnt->Text);
    return e;
  };
  auto ablehnungVermerken = [&](const Importmeldung& m) {
    if (Stand s = stand(); s->db) (void)protokoll::Schreiben(*s->db->DB, zeit::Jetzt(), vermerk(m.Datei, &m));
  };
  // One entry per announced file, written in batches, each file remembered
  // once its entry is written; a stop between batches leaves the rest to
  // the next scan.
  if (!fremde.empty()) {
    Stand s = stand();
    constexpr size_t kStapel = 500;
    size_t vermerkt = 0;
    while (s->db && vermerkt < fremde.size() && !(lauf && lauf->stopp.load())) {
      const size_t bis = std::min(fremde.size(), vermerkt + kStapel);
      auto r = store::InTransaktion(*s->db->DB, [&](store::Transaktion& tx) -> Ergebnis<> {
        for (size_t i = vermerkt; i < bis; ++i)
          if (auto w = protokoll::Schreiben(tx, zeit::Jetzt(), vermerk(fremde[i].Datei, &fremde[i])); !w)
            return Fehlschlag(w.error());
        return {};
      });
      if (!r) break;
      vermerkt = bis;
    }
    std::lock_guard<std::mutex> f(waechter_.festMu);
    for (size_t i = 0; i < vermerkt; ++i) {
      const std::string pfad = (fs::path(ordner) / fremde[i].Datei).string();
      waechter_.gemeldet[pfad] = neuGemeldet[pfad];
    }
    fremde.resize(vermerkt);
  }
  if (gemeldetGeaendert || !fremde.empty()) gemeldetSichern(ordner);
  // A file that must not be taken again until it changes.
  auto festhalten = [&](const std::string& pfad, const OrdnerWaechter::Stand& stand) {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    waechter_.festgehalten[pfad] = stand;
  };
  // A folder this user may only read (a scanner's share mounted read-only):
  // no data area can move a file out of it or note anything in it, so its
  // files are imported and left where they are, each decided once: the
  // decision is remembered across starts (with the announced files) while
  // the file is unchanged, and content this data area holds already is
  // passed over without a word.
  auto nurGelesen = [&](const std::string& pfad, const OrdnerWaechter::Stand& stand, const std::string& sha) {
    {
      std::lock_guard<std::mutex> f(waechter_.festMu);
      waechter_.gemeldet[pfad] = {stand, sha};
    }
    gemeldetSichern(ordner);
  };
  auto schonVorgang = [&](const std::string& sha) {
    Stand s = App::stand();
    if (!s->db) return false;
    auto z = s->db->DB->QueryRow(
        "SELECT count(*) FROM vorgang v JOIN archiv_datei d ON d.id = v.original_id WHERE d.sha256 = ?", sha);
    return z && *z && (*z)->Ganz(0) > 0;
  };
  // Nothing is moved out of a folder this user may only read, and no folder
  // is made in it for that.
  auto verschieben = [&](const std::string& pfad, const std::string& ziel) -> Ergebnis<std::string> {
    if (!anspruch::Beschreibbar(ordner)) return Fehlschlag(SystemFehler(EROFS));
    // A folder gone meanwhile (a share unmounted, a stick pulled) is never
    // made anew on the local disk in its place: its mount point would then
    // be taken when it comes back.
    struct stat w {};
    if (::stat(ordner.c_str(), &w) != 0 || !S_ISDIR(w.st_mode))
      return Fehlschlag(Fehler("der überwachte Ordner ist nicht mehr erreichbar"));
    return dateien::Verschieben(pfad, ziel);
  };
  std::optional<anspruch::Bereich> bereich;
  // A file taken or given up is moved away; one that cannot be moved is held
  // until it changes, and one not imported gets its reason beside it.
  auto ablegen = [&](const std::string& name, const std::string& pfad, const OrdnerWaechter::Stand& stand,
                     const Ergebnis<std::string>& ziel, Importmeldung& m) {
    const bool nurLesbar = !ziel && !anspruch::Beschreibbar(ordner);
    if (nurLesbar) m.Text += " Der Ordner ist schreibgeschützt: Die Datei bleibt dort und wird nicht noch einmal gemeldet.";
    else if (!ziel) m.Text += " (Datei konnte nicht verschoben werden: " + ziel.error().Text() + ")";
    if (!m.OK) ablehnungVermerken(m);
    if (nurLesbar) nurGelesen(pfad, stand, "");
    if (!ziel) {
      std::lock_guard<std::mutex> f(waechter_.festMu);
      waechter_.festgehalten[pfad] = stand;
      return;
    }
    jetztGesehen.erase(pfad);
    jetztUnvollstaendig.erase(pfad);
    if (lauf) lauf->geschlossen.erase(name);
    // Failures here are ignored: the message itself reaches the page. A name
    // too long for the suffix is shortened (keeping ".pdf" and a hash).
    if (!m.OK) {
      static constexpr std::string_view grund = ".grund.txt";
      std::string grundName = dateiname::Kuerzen(name, dateien::NamenGrenze(nichtImportiert) - grund.size());
      grundName += grund;
      (void)dateien::Ersetzen((fs::path(nichtImportiert) / grundName).string(), m.Text + "\r\n", 0644);
    }
  };
  for (const auto& [name, pfad, st] : kandidaten) {
    const OrdnerWaechter::Stand stand = standVon(st);
    jetztGesehen[pfad] = stand;
    {
      std::lock_guard<std::mutex> f(waechter_.festMu);
      auto g = waechter_.gemeldet.find(pfad);
      if (g != waechter_.gemeldet.end() && g->second.stand == stand) continue;
    }
    // A PDF is taken once its writer is done and it is whole, however long
    // its writer pauses; it is waited for, but not for ever. A file that is
    // no PDF at all is handed to the import, which says so.
    if (wirdPdf(pfad, stand)) {
      const bool offen = (lauf && lauf->nochOffen(name)) ||
                         schreibend.count({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
      const bool ruhig = geruht(name, pfad, st, stand);
      // Not rested yet: no verdict, the next scans look again.
      if (!offen && !ruhig) {
        if (auto seit = unvollstaendig.find(pfad); seit != unvollstaendig.end()) jetztUnvollstaendig[pfad] = seit->second;
        continue;
      }
      {
        // Held because it could not be moved away: not read again until it changes.
        std::lock_guard<std::mutex> f(waechter_.festMu);
        auto it = waechter_.festgehalten.find(pfad);
        if (it != waechter_.festgehalten.end() && it->second == stand) {
          if (auto seit = unvollstaendig.find(pfad); seit != unvollstaendig.end())
            jetztUnvollstaendig[pfad] = seit->second;
          continue;
        }
      }
      const GanzUrteil urteil = offen ? GanzUrteil{Ganzheit::Unvollstaendig, {}} : ganzesPdf(pfad, stand);
      // Too large to check is final: the file is set aside at once and never
      // read again.
      if (urteil.art == Ganzheit::ZuGross) {
        if ((lauf && lauf->stopp.load()) || !bereit()) break;
        auto aenderung = aenderungVersuchen();
        if (!aenderung.owns_lock()) break;  // the data area is being exchanged
        Anspruch anspruch(pfad, stand);
        if (!anspruch.Gehalten()) continue;
        Importmeldung m;
        m.Datei = name;
        m.Text = Format("Die Datei ist zu groß, um sie zu prüfen (%s). Sie wurde nicht importiert.", urteil.grund);
        ablegen(name, pfad, stand, verschieben(pfad, nichtImportiert), m);
        meldungen.push_back(std::move(m));
        continue;
      }
      if (urteil.art != Ganzheit::Ganz) {
        auto seit = unvollstaendig.find(pfad);
        auto erst = seit == unvollstaendig.end() ? Steady::now() : seit->second;
        jetztUnvollstaendig[pfad] = erst;
        auto minuten = std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::minutes>(aufgabe).count());
        std::string dauer = minuten == 1 ? std::string("einer Minute") : Format("%d Minuten", minuten);
        if (Steady::now() - erst < aufgabe) {
          // Waiting for a while: the import page hears once why the file
          // has not been taken yet.
          if (Steady::now() - erst < std::min<std::chrono::milliseconds>(std::chrono::seconds(30), aufgabe / 2)) continue;
          {
            std::lock_guard<std::mutex> f(waechter_.festMu);
            auto [it, neu] = waechter_.wartend.try_emplace(pfad, stand);
            if (!neu && it->second == stand) continue;
            it->second = stand;
          }
          Importmeldung m;
          m.Datei = name;
          m.Wartet = true;
          m.Text = offen ? Format("Die Datei wird noch geschrieben: Ein Programm hält sie zum Schreiben geöffnet. Sie "
                                  "wird übernommen, sobald es sie schließt; nach %s wird sie beiseitegelegt.",
                                  dauer)
                         : Format("Die Datei ist noch keine vollständige PDF-Datei: Ihr Querverweis erreicht nicht "
                                  "alle Objekte. Sie wird übernommen, sobald sie vollständig ist; nach %s wird sie "
                                  "beiseitegelegt.",
                                  dauer);
          meldungen.push_back(std::move(m));
          continue;
        }
        {
          std::lock_guard<std::mutex> f(waechter_.festMu);
          auto it = waechter_.festgehalten.find(pfad);
          if (it != waechter_.festgehalten.end() && it->second == stand) continue;
        }
        if ((lauf && lauf->stopp.load()) || !bereit()) break;
        auto aenderung = aenderungVersuchen();
        if (!aenderung.owns_lock()) break;  // the data area is being exchanged
        Anspruch anspruch(pfad, stand);
        if (!anspruch.Gehalten()) continue;
        Importmeldung m;
        m.Datei = name;
        m.Text = offen ? Format(
                             "Die Datei wird noch geschrieben: Auch nach %s hält ein Programm sie zum Schreiben "
                             "geöffnet. Sie wurde nicht importiert.",
                             dauer)
                       : Format(
                             "Die Datei ist keine vollständige PDF-Datei: Auch nach %s erreicht ihr "
                             "Querverweis nicht alle Objekte. Sie wurde nicht importiert.",
                             dauer);
        ablegen(name, pfad, stand, verschieben(pfad, nichtImportiert), m);
        meldungen.push_back(std::move(m));
        continue;
      }
    }
    // Still being written, or not yet seen unchanged by an earlier scan: a
    // writer that pauses for longer than the rest time must not have half a
    // file archived.
    if (!geruht(name, pfad, st, stand)) continue;
    {
      // A file that could not be moved away stays until it changes; taking
      // it again every few seconds would only repeat its message and add an
      // audit entry each time.
      std::lock_guard<std::mutex> f(waechter_.festMu);
      auto it = waechter_.festgehalten.find(pfad);
      if (it != waechter_.festgehalten.end()) {
        if (it->second == stand) continue;
        waechter_.festgehalten.erase(it);
      }
    }
    if ((lauf && lauf->stopp.load()) || !bereit()) break;
    // An import into books that a restore or reset replaces the next moment
    // would be lost with the file already moved away: none begins meanwhile.
    auto aenderung = aenderungVersuchen();
    if (!aenderung.owns_lock()) break;

    // Only the very file seen here is taken: a link or another file put in
    // its place meanwhile is neither archived nor moved; it is looked at
    // afresh by the next scans.
    // Another data area watching this folder has taken it: its scans say so.
    Anspruch anspruch(pfad, stand);
    if (!anspruch.Gehalten()) {
      jetztGesehen.erase(pfad);
      continue;
    }
    // Whose the content is, for every data area that watches this folder: it
    // becomes a case in one of them, once, even when the one that took it
    // was killed before the file left the folder.
    std::optional<anspruch::Anspruch> buch;
    bool nurLesbar = false;
    const auto sha = anspruch.Pruefsumme();
    if (sha) {
      if (!bereich) {
        Stand s = App::stand();
        bereich = anspruch::BereichVon(s->orte.Daten, s->mandant.Anzeigename());
      }
      auto b = anspruch::Beanspruchen(ordner, {*bereich, *sha, 0, name, stand.geraet, stand.knoten, 0});
      Importmeldung m;
      m.Datei = name;
      // A folder this user may only read (a scanner's share mounted
      // read-only): no data area can move a file out of it or note anything
      // in it, so the files are imported and left where they are, as the
      // message of the move says.
      nurLesbar = !b &&
                  (b.error().Systemnummer() == EROFS || b.error().Systemnummer() == EACCES ||
                   b.error().Systemnummer() == EPERM) &&
                  !anspruch::Beschreibbar(ordner);
      if (!b && !nurLesbar) {
        m.Text = Format(
            "Die Datei wurde nicht importiert: Im Ordner kann nicht vermerkt werden, dass dieser Datenbereich sie "
            "übernimmt (%s). Ohne diesen Vermerk könnte ein anderer Datenbereich sie ein zweites Mal importieren. "
            "Sie bleibt im Ordner.",
            b.error().Text());
        ablehnungVermerken(m);
        festhalten(pfad, stand);
        meldungen.push_back(std::move(m));
        continue;
      }
      // Read-only: imported below without a claim, unless this data area
      // holds the content already.
      if (nurLesbar && schonVorgang(*sha)) {
        nurGelesen(pfad, stand, *sha);
        continue;
      }
      if (!nurLesbar) {
        if (b->lage == anspruch::Lage::Laeuft) continue;  // its import is running elsewhere
        if (b->lage == anspruch::Lage::FremdFertig) {
          m.OK = true;
          m.Text = Format("Diese Datei ist bereits Vorgang %d im Datenbereich %q (%s) und wurde hier nicht noch "
                          "einmal importiert.",
                          b->eintrag.vorgangId, b->eintrag.bereich.name, b->eintrag.bereich.ordner);
          ablehnungVermerken(m);
          ablegen(name, pfad, stand, verschieben(pfad, importiert), m);
          meldungen.push_back(std::move(m));
          continue;
        }
        if (b->lage == anspruch::Lage::FremdOffen) {
          m.Text = Format(
              "Der Datenbereich %q (%s) hat begonnen, diese Datei zu importieren, und wurde dabei unterbrochen; er "
              "schließt den Import bei seinem nächsten Start ab (mit eingeschalteter Ordnerüberwachung). Die Datei "
              "bleibt bis dahin im Ordner. Ist der Import am %s nicht abgeschlossen, übernimmt dieser Datenbereich "
              "die Datei.",
              b->eintrag.bereich.name, b->eintrag.bereich.ordner, anspruch::Zeitpunkt(b->uebernahmeAb));
          ablehnungVermerken(m);
          festhalten(pfad, stand);
          meldungen.push_back(std::move(m));
          continue;
        }
        buch = std::move(*b);
      }
    }
    // This data area took this very file before and was cut off before it
    // left the folder: the import finds the case, and says so once.
    // (A hard link of that file under another name is another drop of the
    // same content, not a re-take.)
    const bool wieder = buch && buch->lage == anspruch::Lage::Eigen && buch->eintrag.geraet == stand.geraet &&
                        buch->eintrag.knoten == stand.knoten && buch->eintrag.datei == name;
    bool ausgetauscht = false;
    const std::string dateiName = name;
    Importmeldung m = importiereDatei(
        pfad, archiv::Kennung{stand.geraet, stand.knoten}, &ausgetauscht,
        [&](store::Transaktion& tx, int64_t vorgangId, bool neu) -> Ergebnis<> {
          protokoll::Eintrag e = vermerk(dateiName, nullptr);
          e.VorgangID = vorgangId;
          if (nurLesbar) e.Details["bleibtImOrdner"] = true;
          // Taken again after an interruption: the import itself has its
          // entry from when it was made; this one only says that the file
          // now leaves the folder.
          if (wieder && !neu) {
            e.Aktion = "ordner_import_wiederaufgenommen";
            e.Ergebnis = "hinweis";
          }
          // Taken over from another data area's claim: why, and where its
          // record was kept.
          if (buch && buch->abgeloest) {
            JsonSortiert u{{"grund", GueltigesUtf8(buch->abgeloest->grund)},
                           {"vermerk", BytesAlsText(buch->abgeloest->beiseite)}};
            if (const auto& alt = buch->abgeloest->alt) {
              u["bereich"] = GueltigesUtf8(alt->bereich.name);
              u["datenordner"] = BytesAlsText(alt->bereich.ordner);
            }
            e.Details["uebernommen"] = std::move(u);
          }
          auto r = protokoll::Schreiben(tx, zeit::Jetzt(), std::move(e));
          if (!r) return Fehlschlag(r.error());
          return {};
        });
    if (ausgetauscht) {
      if (buch) buch->Aufgeben();
      jetztGesehen.erase(pfad);
      continue;
    }
    if (buch) {
      // A record that stays unfinished keeps the others away as well.
      if (m.OK) (void)buch->Abschliessen(m.VorgangID);
      else buch->Aufgeben();
    }
    if (wieder && m.OK && !m.Neu)
      m.Text = Format("Vor einer Unterbrechung bereits als Vorgang %d importiert; die Datei wird jetzt aus dem "
                      "Ordner genommen.",
                      m.VorgangID);
    if (buch && buch->abgeloest && m.OK)
      m.Text = Format("%s Dieser Datenbereich hat die Datei deshalb übernommen: %s Der alte Vermerk liegt unter %s.",
                      buch->abgeloest->grund, m.Text, buch->abgeloest->beiseite);
    if (nurLesbar) {
      m.Text += m.OK ? " Der Ordner ist schreibgeschützt: Die Datei bleibt dort und wird nicht noch einmal importiert."
                     : " Der Ordner ist schreibgeschützt: Die Datei bleibt dort und wird nicht noch einmal gemeldet.";
      if (!m.OK) ablehnungVermerken(m);
      nurGelesen(pfad, stand, *sha);
      meldungen.push_back(std::move(m));
      continue;
    }
    struct stat danach {};
    Ergebnis<std::string> ziel = Fehlschlag(Fehler("sie wurde inzwischen ersetzt"));
    if (::lstat(pfad.c_str(), &danach) == 0 && S_ISREG(danach.st_mode) && danach.st_dev == st.st_dev &&
        danach.st_ino == st.st_ino)
      ziel = verschieben(pfad, m.OK ? importiert : nichtImportiert);
    ablegen(name, pfad, stand, ziel, m);
    meldungen.push_back(std::move(m));
  }
  // The files of this scan in name order, the announced ones among them.
  for (auto& m : fremde) meldungen.push_back(std::move(m));
  std::stable_sort(meldungen.begin(), meldungen.end(),
                   [](const Importmeldung& a, const Importmeldung& b) { return a.Datei < b.Datei; });
  if (meldungen.empty()) return;
  ereignisse_.Senden("zelto:importiert", Json{{"weg", "ordner"}, {"meldungen", ZuJson(meldungen)}});
}

}  // namespace zelto::app
