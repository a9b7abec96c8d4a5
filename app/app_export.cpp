// The full data export of the open data area into a ZIP of the user's
// choice. The export reads a private snapshot of the database, so other calls
// go on meanwhile; it streams into "<target>.teil" while counting and hashing
// the bytes, and only a complete, synced file replaces the target, in one
// rename. The target path thus holds either its earlier content or the whole
// export, and neither the snapshot nor the part file outlives the call (or,
// after a kill, the next start).
#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "app/sicherung_hilfe.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/utf8.h"
#include "internal/dateiname/dateiname.h"
#include "internal/export/export.h"
#include "internal/protokoll/protokoll.h"
#include "internal/version/version.h"

namespace zelto::app {
namespace fs = std::filesystem;

namespace {

const std::vector<plattform::DateiFilter> kFilter = {{"ZIP-Datei (*.zip)", {"*.zip"}}};

// Counts what passes; never fails.
struct ZaehlWriter {
  int64_t n = 0;
  void Schreiben(size_t k) { n += static_cast<int64_t>(k); }
};

// Hands every write to the part file, a SHA-256 and the counter, in that order.
class Exportsenke : public sicherung::Senke {
 public:
  explicit Exportsenke(int fd) : datei_(fd), md_(EVP_MD_CTX_new()) {
    if (md_) EVP_DigestInit_ex(md_, EVP_sha256(), nullptr);
  }
  ~Exportsenke() override { EVP_MD_CTX_free(md_); }
  Exportsenke(const Exportsenke&) = delete;
  Exportsenke& operator=(const Exportsenke&) = delete;

  Ergebnis<> Schreiben(const uint8_t* daten, size_t n) override {
    if (auto r = datei_.Schreiben(daten, n); !r) return r;
    EVP_DigestUpdate(md_, daten, n);
    zaehler_.Schreiben(n);
    return {};
  }
  int64_t Anzahl() const { return zaehler_.n; }
  std::string Hex() {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned dl = 0;
    EVP_DigestFinal_ex(md_, d, &dl);
    static const char ziffern[] = "0123456789abcdef";
    std::string aus;
    for (unsigned i = 0; i < dl; ++i) {
      aus.push_back(ziffern[d[i] >> 4]);
      aus.push_back(ziffern[d[i] & 0xF]);
    }
    return aus;
  }

 private:
  sicherung::FdSenke datei_;
  EVP_MD_CTX* md_;
  ZaehlWriter zaehler_;
};

Json leer() {
  return Json{{"pfad", ""}, {"groesse", 0}, {"sha256", ""}, {"vorgaenge", 0}, {"belege", 0}, {"tabellen", 0},
              {"abweichungen", nullptr}};
}

bool endetAufZip(const std::string& pfad) {
  if (pfad.size() < 4) return false;
  std::string e = pfad.substr(pfad.size() - 4);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ".zip";
}

}  // namespace

std::string App::exportName() const {
  Stand s = stand();
  std::string name;
  bool inLauf = false;
  for (unsigned char c : hilfe::anzeigename(*s)) {
    bool verboten = c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    if (verboten) {
      if (!inLauf) name += '_';
      inLauf = true;
      continue;
    }
    inLauf = false;
    name += static_cast<char>(c);
  }
  size_t a = name.find_first_not_of(" \t\r\n\v\f");
  size_t e = name.find_last_not_of(" \t\r\n\v\f");
  name = a == std::string::npos ? "" : name.substr(a, e - a + 1);
  for (char& c : name)
    if (c == ' ') c = '_';
  return Format("Zelto-Export_%s_%s.zip", name, hilfe::stempel("%Y-%m-%d"));
}

Ergebnis<Json> App::ExportErstellen() {
  // Refused before the dialog already; the export itself takes the lock again.
  if (!datenbereichVersuchen().owns_lock()) return Fehlschlag(hilfe::kDatenbereichBelegt);
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("Datenexport speichern", oeffnen::Sicherungsordner(), exportName(), kFilter);
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return leer();
  std::string pfad = *ziel;
  if (!endetAufZip(pfad)) pfad += ".zip";
  return exportNach(pfad);
}

Ergebnis<Json> App::exportNach(const std::string& ziel) {
  auto belegt = datenbereichVersuchen();
  if (!belegt.owns_lock()) return Fehlschlag(hilfe::kDatenbereichBelegt);
  auto bereitStand = bereit();
  if (!bereitStand) return Fehlschlag(bereitStand.error());
  Stand stand = std::move(*bereitStand);
  const Verdrahtung& w = *stand;
  // The snapshot and the note of the part file live in the data area's work
  // folder, which the next start removes (with the part file) when a kill
  // left them.
  const std::string arbeit = hilfe::exportArbeitsordner(w.orte.Daten);
  if (auto o = OrdnerAnlegen(arbeit, 0700); !o) return Fehlschlag(o.error());
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::string schnapp = (fs::path(arbeit) / Format("export-%d.db", static_cast<int64_t>(nanos))).string();
  // The snapshot goes in every case, after its connection has closed.
  std::shared_ptr<store::Datenbank> kopie;
  struct Weg {
    std::string p, ordner;
    std::shared_ptr<store::Datenbank>* db;
    ~Weg() {
      if (*db) (void)(*db)->Schliessen();
      std::error_code ec;
      for (const char* endung : {"", "-wal", "-shm", "-journal"}) fs::remove(p + endung, ec);
      fs::remove(fs::path(ordner) / "teil.pfad", ec);
      fs::remove(ordner, ec);  // only when empty
    }
  } weg{schnapp, arbeit, &kopie};
  if (auto r = w.db->Schnappschuss(schnapp); !r)
    return Fehlschlag(Fehlerf("Datenbank konnte nicht gelesen werden: %w", r.error()));
  auto k = store::Verbinden(schnapp);
  if (!k) return Fehlschlag(k.error());
  kopie = *k;

  int64_t schema = 0;
  if (auto v = w.db->SchemaVersion(); v) schema = *v;
  einstellung::Firma firma;
  if (w.einstellung)
    if (auto f = w.einstellung->FirmaLaden(); f) firma = *f;
  std::string ort = firma.PLZ + " " + firma.Ort;
  size_t a = ort.find_first_not_of(' '), e = ort.find_last_not_of(' ');
  ort = a == std::string::npos ? "" : ort.substr(a, e - a + 1);

  // Beside the target, under a name the file system takes however long the target's is.
  const fs::path zielOrdner = fs::path(ziel).parent_path();
  std::string teil = (zielOrdner / dateiname::Kuerzen(fs::path(ziel).filename().string() + ".teil",
                                                      dateien::NamenGrenze(zielOrdner.string())))
                         .string();
  // The note names the part file before it exists and then the very file
  // opened: the next start removes that file and no other.
  const std::string vermerk = (fs::path(arbeit) / "teil.pfad").string();
  if (auto v = dateien::Ersetzen(vermerk, hilfe::teilVermerk(teil, nullptr), 0600); !v) return Fehlschlag(v.error());
  int fd = ::open(teil.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Fehlschlag(Fehlerf("Die Exportdatei kann nicht angelegt werden: %w", SystemFehler(errno)));
  if (struct stat st {}; ::fstat(fd, &st) == 0) {
    if (auto v = dateien::Ersetzen(vermerk, hilfe::teilVermerk(teil, &st), 0600); !v) {
      ::close(fd);
      std::error_code ec;
      fs::remove(teil, ec);
      return Fehlschlag(v.error());
    }
  }
  Exportsenke senke(fd);
  datenexport::Angaben angaben;
  angaben.archivOrdner = w.orte.Archiv;
  angaben.mandant = hilfe::anzeigename(w);
  angaben.datenlieferant = firma.Name;
  angaben.ort = ort;
  angaben.programmversion = version::Version;
  angaben.schemaversion = schema;
  // The long part reads only the snapshot: the wiring is let go, so that a
  // restore or a tenant switch meanwhile need not wait for the export. The
  // audit entry goes to the database the snapshot came from, while it is open.
  std::weak_ptr<store::Datenbank> quelle = w.db->DB;
  stand.reset();
  auto r = datenexport::Schreiben(senke, *kopie, angaben);
  if (auto a = hilfe::teilAbschliessen(fd, teil, r ? Ergebnis<>() : Fehlschlag(r.error())); !a)
    return Fehlschlag(a.error());
  std::error_code ec;
  // The rename replaces an earlier export in one step; removing it first
  // would lose both files when the rename then failed.
  if (tauschStoerung_)
    if (auto t = tauschStoerung_(teil, ziel); !t) {
      fs::remove(teil, ec);
      return Fehlschlag(t.error());
    }
  fs::rename(teil, ziel, ec);
  if (ec) {
    std::error_code ec2;
    fs::remove(teil, ec2);
    return Fehlschlag(Fehlerf("%s: %w", ziel, SystemFehler(ec)));
  }
  (void)hilfe::syncen(fs::path(ziel).parent_path().string());
  std::string sha = senke.Hex();
  Json ergebnis{{"pfad", ziel}, {"groesse", senke.Anzahl()}, {"sha256", sha}};
  Json zahlen = datenexport::ZuJson(*r);
  for (auto& [schluessel, wert] : zahlen.items()) ergebnis[schluessel] = wert;
  protokoll::Eintrag eintrag;
  eintrag.Aktion = "export_erstellt";
  eintrag.Objekt = "system";
  eintrag.Ergebnis = r->abweichungen.empty() ? "ok" : "hinweis";
  eintrag.Details = JsonSortiert{{"datei", ziel},
                               {"groesse", senke.Anzahl()},
                               {"sha256", sha},
                               {"vorgaenge", r->vorgaenge},
                               {"belege", r->belege},
                               {"tabellen", r->tabellen},
                               {"abweichungen", r->abweichungen.empty() ? JsonSortiert(nullptr)
                                                                         : JsonSortiert(r->abweichungen)},
                               {"mandant", angaben.mandant},
                               {"programmversion", version::Version}};
  // A failure to record it does not undo the export.
  if (auto db = quelle.lock(); db && db->Offen()) (void)protokoll::Schreiben(*db, zeit::Jetzt(), eintrag);
  return ergebnis;
}

void App::exportRegistrieren() {
  methoden_["ExportErstellen"] = [this](const Json&) { return ExportErstellen(); };
}

}  // namespace zelto::app
