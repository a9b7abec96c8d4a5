// The start of the program (the data area found, the database opened and
// brought up to date, the services wired, the recovery done, the status
// read) with N cases in the books beside an empty data folder, in turns
// within one run: each round takes the median of K starts of each and their
// ratio; the result is the median and range of the rounds' ratios.
//
//   bench_start [--faelle 10000] [--runden 5] [--starts 5] [--ordner DIR]
//               [--programm build/app/zelto] [--behalten 1]
//
// With --programm each start is the program's own, as the user meets it
// (without a window): `zelto --bruecke --port 0` from its launch, the shared
// libraries loaded, to its address line, written once the data area is
// ready; then ended by SIGTERM, which closes the database cleanly. Without
// it, the start of the program object alone, in this process.
//
// The cases are those of a few years of invoices: each a PDF in the archive
// (its own file), the case row, a recognition run with its page model and
// result and a draft, about 18 KB of database each (10,000 cases: about
// 180 MB). The data folders are made once in DIR (default: the temp folder)
// and removed at the end; with --behalten 1 they stay in
// DIR/zelto-bench-start-N and a later run with the same N takes them as
// they are (filling 10,000 cases takes minutes). On a shared machine: pinned (`taskset -c 4-7`), the
// load printed before and after.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "internal/archiv/archiv.h"
#include "internal/basis/format.h"
#include "internal/store/store.h"

namespace fs = std::filesystem;
using namespace zelto;

namespace {

std::string last() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One start of a fresh program object on the data root `wurzel`; its
// milliseconds, the status read at the end.
double starten(const fs::path& wurzel) {
  setenv("LOCALAPPDATA", wurzel.c_str(), 1);
  auto t0 = std::chrono::steady_clock::now();
  double ms = 0;
  {
    app::App a;
    a.starten();
    auto s = a.Status();
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!s.value("fehler", std::string()).empty()) throw std::runtime_error("Start mit Fehler: " + s["fehler"].get<std::string>());
  }
  return ms;
}

// One start of the program `programm` on the data root `wurzel`: from its
// launch to its address line.
double programmStarten(const std::string& programm, const fs::path& wurzel) {
  int rohr[2];
  if (::pipe(rohr) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
  posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
  posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> umgebung;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("LOCALAPPDATA=")) umgebung.emplace_back(*e);
  umgebung.push_back("LOCALAPPDATA=" + wurzel.string());
  std::vector<char*> env;
  for (auto& e : umgebung) env.push_back(e.data());
  env.push_back(nullptr);
  std::string a0 = programm, a1 = "--bruecke", a2 = "--port", a3 = "0";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, programm.c_str(), &aktionen, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&aktionen);
  ::close(rohr[1]);
  if (rc != 0) throw std::runtime_error("posix_spawn: " + programm);
  char c = 0;
  bool zeile = false;
  while (::read(rohr[0], &c, 1) == 1)
    if (c == '\n') {
      zeile = true;
      break;
    }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(rohr[0]);
  if (!zeile) throw std::runtime_error("das Programm schrieb keine Adresszeile");
  return ms;
}

// Words of an invoice, for page models and results of a realistic size.
std::string seitenmodell(std::mt19937_64& z, int zeilen) {
  static const char* woerter[] = {"Rechnung", "Menge", "Einzelpreis", "Gesamt", "Beratung", "Stunde", "Netto",
                                  "USt", "19%", "Summe", "EUR", "Lieferung", "Artikel", "Pos.", "Datum", "Kunde"};
  std::string j = "{\"seiten\":[{\"breite\":595.3,\"hoehe\":841.9,\"zeilen\":[";
  for (int i = 0; i < zeilen; ++i) {
    if (i) j += ',';
    j += Format("{\"y\":%d.5,\"teile\":[", static_cast<int64_t>(40 + i * 9));
    for (int k = 0; k < 4; ++k) {
      if (k) j += ',';
      j += Format("{\"x\":%d.25,\"b\":%d.5,\"t\":\"%s %d\"}", static_cast<int64_t>(40 + k * 120),
                  static_cast<int64_t>(z() % 90 + 10), woerter[z() % 16], static_cast<int64_t>(z() % 10000));
    }
    j += "]}";
  }
  return j + "]}]}";
}

// Fills the data area at `wurzel` (started once, so that it exists) with
// `faelle` cases.
void fuellen(const fs::path& wurzel, int faelle) {
  setenv("LOCALAPPDATA", wurzel.c_str(), 1);
  std::string datenbank, archivOrdner;
  {
    app::App a;
    a.starten();
    auto s = a.Status();
    datenbank = s["datenbank"].get<std::string>();
    archivOrdner = s["archiv"].get<std::string>();
  }
  auto st = store::Oeffnen(datenbank);
  if (!st) throw std::runtime_error(st.error().Text());
  archiv::Dienst archiv;
  archiv.DB = (*st)->DB;
  archiv.Ordner = archivOrdner;
  std::mt19937_64 z(7);
  const std::string jetzt = "2024-03-01T10:00:00+01:00";
  for (int i = 0; i < faelle;) {
    auto r = store::InTransaktion(*(*st)->DB, [&](store::Transaktion& tx) -> Ergebnis<> {
      for (int k = 0; k < 500 && i < faelle; ++k, ++i) {
        std::string pdf = Format("%%PDF-1.7\n%% Rechnung %d\n", static_cast<int64_t>(i));
        pdf += std::string(2000 + z() % 2000, 'x');
        pdf += "\n%%EOF\n";
        auto d = archiv.AufnehmenDaten(tx, Format("Rechnung %d.pdf", static_cast<int64_t>(i)), pdf);
        if (!d) return Fehlschlag(d.error());
        auto v = tx.Exec(
            "INSERT INTO vorgang (status, rechnungsnummer, rechnungsdatum, netto, steuer, brutto, kurz, original_id, "
            "angelegt, geaendert) VALUES ('entwurf', ?, '2024-03-01', ?, ?, ?, 'Beratung', ?, ?, ?)",
            Format("RE-%06d", static_cast<int64_t>(i)), int64_t{10000}, int64_t{1900}, int64_t{11900}, d->datei.ID,
            jetzt, jetzt);
        if (!v) return Fehlschlag(v.error());
        const int64_t vorgang = v->letzteId;
        auto e = tx.Exec(
            "INSERT INTO erkennung (vorgang_id, zeitpunkt, quelle, regelversion, programmversion, rohdaten, ergebnis) "
            "VALUES (?, ?, 'text', '1', 'bench', ?, ?)",
            vorgang, jetzt, seitenmodell(z, 60), seitenmodell(z, 12));
        if (!e) return Fehlschlag(e.error());
        auto w = tx.Exec("INSERT INTO entwurf (vorgang_id, erkennung_id, daten, felder, geaendert) VALUES (?, ?, ?, ?, ?)",
                         vorgang, e->letzteId, seitenmodell(z, 8), "{}", jetzt);
        if (!w) return Fehlschlag(w.error());
      }
      return {};
    });
    if (!r) throw std::runtime_error(r.error().Text());
  }
  (void)(*st)->Schliessen();
  std::cout << Format("%d Fälle: Datenbank %.0f MB", static_cast<int64_t>(faelle),
                      static_cast<double>(fs::file_size(datenbank)) / 1e6)
            << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  int faelle = 10000, runden = 5, starts = 5;
  fs::path ordner = fs::temp_directory_path();
  std::string programm;
  bool behalten = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--faelle") faelle = std::atoi(argv[i + 1]);
    else if (a == "--runden") runden = std::atoi(argv[i + 1]);
    else if (a == "--starts") starts = std::atoi(argv[i + 1]);
    else if (a == "--ordner") ordner = argv[i + 1];
    else if (a == "--programm") programm = fs::absolute(argv[i + 1]).string();
    else if (a == "--behalten") behalten = std::string_view(argv[i + 1]) == "1";
  }
  const fs::path basis = ordner / (behalten ? Format("zelto-bench-start-%d", static_cast<int64_t>(faelle))
                                            : Format("zelto-bench-start-%d", static_cast<int64_t>(getpid())));
  // A kept folder is taken as it is once its filling has ended.
  const fs::path gefuellt = basis / "gefuellt";
  const fs::path voll = basis / "voll", leer = basis / "leer";
  int rc = 0;
  try {
    if (!behalten || !fs::exists(gefuellt)) {
      fs::remove_all(basis);
      fs::create_directories(voll);
      fs::create_directories(leer);
      fuellen(voll, faelle);
      if (behalten) std::ofstream(gefuellt) << faelle << "\n";
    }
    auto einmal = [&](const fs::path& w) { return programm.empty() ? starten(w) : programmStarten(programm, w); };
    (void)einmal(leer);
    (void)einmal(voll);
    std::cout << (programm.empty() ? "Start des Programmobjekts in diesem Prozess" : "Start des Programms " + programm)
              << std::endl;
    std::cout << "Last vorher: " << last() << std::endl;
    std::vector<double> verhaeltnisse;
    for (int r = 0; r < runden; ++r) {
      std::vector<double> v, l;
      for (int k = 0; k < starts; ++k) {
        // The order alternates, so that neither side always comes first.
        if ((r + k) % 2) {
          v.push_back(einmal(voll));
          l.push_back(einmal(leer));
        } else {
          l.push_back(einmal(leer));
          v.push_back(einmal(voll));
        }
      }
      const double mv = median(v), ml = median(l);
      verhaeltnisse.push_back(mv / ml);
      std::cout << Format("Runde %d: %d Fälle %.1f ms, leer %.1f ms, Verhältnis %.2f", static_cast<int64_t>(r + 1),
                          static_cast<int64_t>(faelle), mv, ml, mv / ml)
                << std::endl;
    }
    auto sortiert = verhaeltnisse;
    std::sort(sortiert.begin(), sortiert.end());
    std::cout << Format("Start %d Fälle / leerer Datenordner: %.2f (%.2f–%.2f, %d Runden)", static_cast<int64_t>(faelle),
                        median(verhaeltnisse), sortiert.front(), sortiert.back(), static_cast<int64_t>(runden))
              << std::endl;
    std::cout << "Last nachher: " << last() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    rc = 1;
  }
  if (behalten) return rc;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(basis, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(basis, ec);
  return rc;
}
