// The local check of a case's files against its floor, in one run: four files
// (two CII invoices of the public business cases, two hybrids of the public
// corpus) checked
//   - as before, one Java start per file (`Pruefen` four times),
//   - as now, in one Java start through the batch launcher (`PruefenStapel`),
//   - the first file alone through the batch launcher,
// against the floor, one plain `java -jar Mustang-CLI.jar … validate` of one
// file. The four take turns in every round, so that all see the same load;
// the counters give medians, the ratios to the floor and whether the verdicts
// of both ways agree. What the three further files cost the batch (the batch
// less the first file alone) is set against their own validation, the
// durations the validator reports for them in the batch.
//
// Run by hand: build/bench/pruefer/bench_pruefer (needs the validator's jar,
// fetched by scripts/einrichten.sh, a JDK for the launcher and the test data).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include "internal/basis/prozess.h"
#include "internal/lokalpruefer/lokalpruefer.h"

namespace {

namespace fs = std::filesystem;
using namespace zelto;

std::string lesen(const fs::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void Fall(benchmark::State& state) {
  fs::path daten = std::getenv("ZELTO_TESTDATEN") ? std::getenv("ZELTO_TESTDATEN") : ZELTO_TESTDATEN;
  const std::vector<fs::path> quellen = {
      daten / "xrechnung-testsuite/business-cases/standard/01.01a-INVOICE_uncefact.xml",
      daten / "xrechnung-testsuite/business-cases/standard/01.02a-INVOICE_uncefact.xml",
      daten / "zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach.pdf",
      daten / "zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Gutschrift.pdf"};
  for (const auto& q : quellen)
    if (!fs::exists(q)) return state.SkipWithError(("Testdaten fehlen: " + q.string()).c_str());
  if (!fs::exists(ZELTO_MUSTANG_JAR) || !fs::exists(ZELTO_PRUEFER_STAPEL))
    return state.SkipWithError("Mustang-CLI oder der Stapelprüfer fehlt");

  // A checker folder of its own: the jar and the launcher side by side.
  fs::path ordner = fs::temp_directory_path() / ("zelto-bench-pruefer-" + std::to_string(::getpid()));
  fs::create_directories(ordner);
  fs::copy_file(ZELTO_MUSTANG_JAR, ordner / "Mustang-CLI.jar", fs::copy_options::overwrite_existing);
  fs::copy_file(ZELTO_PRUEFER_STAPEL, ordner / "Stapelpruefung.class", fs::copy_options::overwrite_existing);
  lokalpruefer::Pruefer p;
  p.Basis = ordner.string();
  std::vector<lokalpruefer::Pruefling> faelle;
  for (const auto& q : quellen) faelle.push_back({q.filename().string(), lesen(q)});
  fs::path einzeln = ordner / "einzeln";
  fs::create_directories(einzeln);
  std::ofstream(einzeln / "pruefling.xml", std::ios::binary) << faelle[0].bytes;

  // The validator's own durations in one report (the PDF part and the XML part).
  auto eigeneMs = [](const validator::Ergebnis& e) {
    double summe = 0;
    if (!e.Antwort) return summe;
    static const RE2 dauer(R"(<duration unit="ms">(\d+)</duration>)");
    re2::StringPiece rest(e.Antwort->MustangReport);
    int ms = 0;
    while (RE2::FindAndConsume(&rest, dauer, &ms)) summe += ms;
    return summe;
  };
  std::vector<double> boden, vorher, nachher, erste, weitere, eigene;
  bool gleich = true;
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    prozess::Optionen o;
    o.ordner = einzeln.string();
    o.getrennt = true;
    auto lauf = prozess::Ausfuehren({p.JavaPfad(), "-Xmx1g", "-Djava.awt.headless=true", "-jar",
                                     (ordner / "Mustang-CLI.jar").string(), "--no-notices", "--action", "validate",
                                     "--source", "pruefling.xml"},
                                    o);
    auto t1 = std::chrono::steady_clock::now();
    std::vector<validator::Ergebnis> alt;
    for (const auto& f : faelle) alt.push_back(p.Pruefen({}, f.name, f.bytes));
    auto t2 = std::chrono::steady_clock::now();
    auto neu = p.PruefenStapel({}, faelle);
    auto t3 = std::chrono::steady_clock::now();
    auto allein = p.PruefenStapel({}, {faelle[0]});
    auto t4 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lauf);
    benchmark::DoNotOptimize(allein);
    boden.push_back(ms(t0, t1));
    vorher.push_back(ms(t1, t2));
    nachher.push_back(ms(t2, t3));
    erste.push_back(ms(t3, t4));
    weitere.push_back(ms(t2, t3) - ms(t3, t4));
    double e = 0;
    for (size_t i = 1; i < neu.size(); ++i) e += eigeneMs(neu[i]);
    eigene.push_back(e);
    for (size_t i = 0; i < faelle.size(); ++i) {
      auto zahl = [](const validator::Ergebnis& e, bool fehler) {
        return e.Antwort ? (fehler ? e.Antwort->Errors.size() : e.Antwort->Warnings.size()) : size_t{0};
      };
      bool g = alt[i].Status == neu[i].Status && zahl(alt[i], true) == zahl(neu[i], true) &&
               zahl(alt[i], false) == zahl(neu[i], false);
      if (!g) state.SetLabel("abweichendes Urteil: " + faelle[i].name + " " + alt[i].Status + "/" + neu[i].Status);
      gleich = gleich && g;
    }
  }
  fs::remove_all(ordner);
  state.counters["Boden_ms"] = median(boden);
  state.counters["Vorher_ms"] = median(vorher);
  state.counters["Nachher_ms"] = median(nachher);
  state.counters["Vorher_x"] = median(vorher) / median(boden);
  state.counters["Nachher_x"] = median(nachher) / median(boden);
  state.counters["Erste_allein_ms"] = median(erste);
  state.counters["Weitere_ms"] = median(weitere);
  state.counters["Weitere_eigen_ms"] = median(eigene);
  state.counters["Urteile_gleich"] = gleich ? 1 : 0;
}
BENCHMARK(Fall)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
