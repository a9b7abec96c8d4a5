// The watched import folder. Other programs (a scanner, an accounting
// program, a mail filter) drop PDF invoices into a folder; a background loop
// imports every PDF that two scans found unchanged, that has rested for
// 3 seconds and that is complete (its end marker "%%EOF" in the last 1,024
// bytes), and moves it into "importiert" or, with a reason file beside it,
// into "nicht importiert". A PDF still incomplete after 10 minutes goes
// there too.
//
// The folder may be shared with other users: only regular files are taken
// (symbolic links, pipes and folders are skipped), the archive reads the very
// file the scan saw, a move never replaces a file, and a reason file is
// written into place without following a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/app.h"
#include "app/dateien.h"
#include "internal/basis/format.h"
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

// What the start and the end of a file say: whether it is on its way to be
// a PDF (its start holds the header, or is too short to tell) and whether it
// is complete as one (the end marker in its last 1,024 bytes). A file that
// cannot be read counts as complete: the import reports why.
struct Vollstaendigkeit {
  bool pdf = true, fertig = true;
};
Vollstaendigkeit vollstaendigkeit(const std::string& pfad, const OrdnerWaechter::Stand& stand) {
  Vollstaendigkeit v;
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return v;
  struct stat st {};
  auto lesen = [&](off_t ab, size_t n) {
    std::string b(n, '\0');
    size_t gelesen = 0;
    while (gelesen < n) {
      ssize_t r = ::pread(fd, b.data() + gelesen, n - gelesen, ab + static_cast<off_t>(gelesen));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      gelesen += static_cast<size_t>(r);
    }
    b.resize(gelesen);
    return b;
  };
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && standVon(st) == stand) {
    const size_t n = static_cast<size_t>(std::min<off_t>(st.st_size, 1024));
    std::string anfang = lesen(0, n);
    std::string ende = lesen(st.st_size - static_cast<off_t>(n), n);
    const std::string_view kopf = "%PDF-";
    v.pdf = anfang.empty() || anfang.find(kopf) != std::string::npos ||
            (anfang.size() < kopf.size() && kopf.starts_with(anfang));
    v.fertig = ende.find("%%EOF") != std::string::npos;
  }
  ::close(fd);
  return v;
}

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
  }
  auto lauf = std::make_shared<OrdnerWaechter::Lauf>();
  waechter_.ordner = ordner;
  waechter_.lauf = lauf;
  lauf->faden = std::thread([this, lauf, ordner] { ordnerSchleife(lauf, ordner); });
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
  // Every tick, and no scan in between: a file is taken only when two scans
  // a tick apart found it unchanged.
  std::chrono::milliseconds takt;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    takt = waechter_.takt;
  }
  auto naechsterTakt = std::chrono::steady_clock::now() + takt;
  einlesen();
  for (;;) {
    auto jetzt = std::chrono::steady_clock::now();
    while (naechsterTakt <= jetzt) naechsterTakt += takt;
    {
      std::unique_lock<std::mutex> m(lauf->m);
      if (lauf->cv.wait_until(m, naechsterTakt, [&] { return lauf->stopp.load(); })) return;
    }
    einlesen();
  }
}

void App::ordnerEinlesen(const std::string& ordner, const OrdnerWaechter::Lauf* lauf) {
  bool lesbar = false;
  auto namen = eintraege(ordner, lesbar);
  if (!lesbar) return;  // silent; the next tick tries again

  // What the previous scan saw; this scan's sightings replace it at the end.
  std::map<std::string, OrdnerWaechter::Stand> vorher, jetztGesehen;
  std::map<std::string, Steady::time_point> unvollstaendig, jetztUnvollstaendig;
  std::chrono::milliseconds ruhe, aufgabe;
  {
    std::lock_guard<std::mutex> f(waechter_.festMu);
    vorher = std::move(waechter_.gesehen);
    waechter_.gesehen.clear();
    unvollstaendig = std::move(waechter_.unvollstaendig);
    waechter_.unvollstaendig.clear();
    ruhe = waechter_.ruhe;
    aufgabe = waechter_.aufgabe;
  }
  struct Ende {
    OrdnerWaechter& w;
    std::map<std::string, OrdnerWaechter::Stand>& neu;
    std::map<std::string, Steady::time_point>& offen;
    ~Ende() {
      std::lock_guard<std::mutex> f(w.festMu);
      w.gesehen = std::move(neu);
      w.unvollstaendig = std::move(offen);
    }
  } ende{waechter_, jetztGesehen, jetztUnvollstaendig};

  std::vector<Importmeldung> meldungen;
  const std::string importiert = (fs::path(ordner) / "importiert").string();
  const std::string nichtImportiert = (fs::path(ordner) / "nicht importiert").string();
  for (const auto& name : namen) {
    if (!istPdf(name)) continue;
    std::string pfad = (fs::path(ordner) / name).string();
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const OrdnerWaechter::Stand stand = standVon(st);
    jetztGesehen[pfad] = stand;
    // A PDF without its end marker is still being written, however long its
    // writer pauses; it is waited for, but not for ever.
    auto voll = vollstaendigkeit(pfad, stand);
    if (voll.pdf && !voll.fertig) {
      auto seit = unvollstaendig.find(pfad);
      auto erst = seit == unvollstaendig.end() ? Steady::now() : seit->second;
      jetztUnvollstaendig[pfad] = erst;
      if (Steady::now() - erst < aufgabe) continue;
      {
        std::lock_guard<std::mutex> f(waechter_.festMu);
        auto it = waechter_.festgehalten.find(pfad);
        if (it != waechter_.festgehalten.end() && it->second == stand) continue;
      }
      if ((lauf && lauf->stopp.load()) || !bereit()) break;
      auto minuten = std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::minutes>(aufgabe).count());
      Importmeldung m;
      m.Datei = name;
      m.Text = Format(
          "Die Datei ist keine vollständige PDF-Datei: Auch nach %s fehlt ihr Dateiende („%%%%EOF“). Sie wurde nicht "
          "importiert.",
          minuten == 1 ? std::string("einer Minute") : Format("%d Minuten", minuten));
      Ergebnis<std::string> ziel = dateien::Verschieben(pfad, nichtImportiert);
      if (!ziel) {
        m.Text += " (Datei konnte nicht verschoben werden: " + ziel.error().Text() + ")";
        std::lock_guard<std::mutex> f(waechter_.festMu);
        waechter_.festgehalten[pfad] = stand;
      } else {
        jetztGesehen.erase(pfad);
        jetztUnvollstaendig.erase(pfad);
        (void)dateien::Ersetzen((fs::path(nichtImportiert) / (name + ".grund.txt")).string(), m.Text + "\r\n",
                                0644);
      }
      meldungen.push_back(std::move(m));
      continue;
    }
    // Still being written, or not yet seen unchanged by an earlier scan: a
    // writer that pauses for longer than the rest time must not have half a
    // file archived.
    auto alt = vorher.find(pfad);
    if (alt == vorher.end() || !(alt->second == stand)) continue;
    if (SysUhr::now() - zeitpunkt(st.st_mtim) < ruhe) continue;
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

    // Only the very file seen here is taken: a link or another file put in
    // its place meanwhile is neither archived nor moved; it is looked at
    // afresh by the next scans.
    bool ausgetauscht = false;
    Importmeldung m = importiereDatei(pfad, archiv::Kennung{stand.geraet, stand.knoten}, &ausgetauscht);
    if (ausgetauscht) {
      jetztGesehen.erase(pfad);
      continue;
    }
    struct stat danach {};
    Ergebnis<std::string> ziel = Fehlschlag(Fehler("sie wurde inzwischen ersetzt"));
    if (::lstat(pfad.c_str(), &danach) == 0 && S_ISREG(danach.st_mode) && danach.st_dev == st.st_dev &&
        danach.st_ino == st.st_ino)
      ziel = dateien::Verschieben(pfad, m.OK ? importiert : nichtImportiert);
    if (!ziel) {
      m.Text += " (Datei konnte nicht verschoben werden: " + ziel.error().Text() + ")";
      std::lock_guard<std::mutex> f(waechter_.festMu);
      waechter_.festgehalten[pfad] = stand;
    } else {
      jetztGesehen.erase(pfad);
      if (!m.OK) {
        // Failures here are ignored: the message itself reaches the page.
        (void)dateien::Ersetzen((fs::path(nichtImportiert) / (name + ".grund.txt")).string(), m.Text + "\r\n",
                                0644);
      }
    }
    meldungen.push_back(std::move(m));
  }
  if (meldungen.empty()) return;

  int64_t ok = std::count_if(meldungen.begin(), meldungen.end(), [](const Importmeldung& m) { return m.OK; });
  if (Stand s = stand(); s->db) {
    protokoll::Eintrag e;
    e.Aktion = "ordner_import";
    e.Objekt = "system";
    e.Ergebnis = ok == static_cast<int64_t>(meldungen.size()) ? "ok" : "hinweis";
    e.Details = JsonSortiert{
        {"ordner", ordner}, {"dateien", static_cast<int64_t>(meldungen.size())}, {"importiert", ok}};
    (void)protokoll::Schreiben(*s->db->DB, zeit::Jetzt(), e);
  }
  ereignisse_.Senden("zelto:importiert", Json{{"weg", "ordner"}, {"meldungen", ZuJson(meldungen)}});
}

}  // namespace zelto::app
