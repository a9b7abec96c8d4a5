// The in-memory making of one hybrid as the output does it (XML generation
// with its read-back check, then the set-up of the original as PDF/A-3 with
// the XML attached; unsigned) against its floor, libqpdf alone reading the
// same PDF, attaching the same XML with /AFRelationship and a catalog /AF and
// writing it. A fit one-page original printed by headless Chromium; invoices
// of 10 and 1,000 lines.
//
// Run by hand: build/bench/ausgabe/bench_ausgabe (needs chromium).

#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/gemeinsam.h"

#include "internal/erzeugung/erzeugen.h"
#include "internal/pdfa/pdfa.h"
#include "internal/rechnung/daten.h"

namespace {

using namespace zelto;

// A one-page invoice printed by Chromium, made once per run.
const std::string& original() {
  static const std::string pdf = [] {
    std::string html = "<html><head><meta charset='utf-8'><style>body{font-family:sans-serif;font-size:10pt}"
                       "td{padding:2px 8px}</style></head><body><h1>Rechnung R-2026-001</h1>"
                       "<p>Zelto Werkstatt GmbH · Ringstraße 1 · 50667 Köln</p><p>Kunde AG<br>Nebenweg 2<br>80331 München</p><table>";
    for (int z = 0; z < 25; ++z)
      html += "<tr><td>" + std::to_string(z + 1) + "</td><td>Beratung</td><td>2 Std</td><td>100,00 €</td></tr>";
    html += "</table></body></html>";
    return bench::chromiumDrucken(html);
  }();
  return pdf;
}

// An outgoing invoice of n lines of 100.00 at 19 %.
rechnung::Daten daten(int n) {
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-001";
  d.datum = "2026-03-01";
  d.leistungsdatum = "2026-02-27";
  d.verkaeufer = {.name = "Zelto Werkstatt GmbH", .strasse = "Ringstraße 1", .plz = "50667", .ort = "Köln",
                  .land = "DE", .ustIdNr = "DE123456789", .email = "info@zelto.example", .telefon = "0221 123456",
                  .ansprechpartner = "Erika Muster"};
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München", .land = "DE",
               .email = "einkauf@kunde.example"};
  d.kaeuferreferenz = "Kostenstelle 12";
  for (int i = 1; i <= n; ++i)
    d.positionen.push_back({.nr = std::to_string(i), .beschreibung = "Beratung", .menge = "2", .einheit = "Std",
                            .einzelpreis = "50", .steuersatz = "19", .kategorie = "S", .netto = "100.00"});
  std::string netto = std::to_string(n * 100) + ".00";
  std::string steuer = std::to_string(n * 19) + ".00";
  std::string brutto = std::to_string(n * 119) + ".00";
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = netto, .betrag = steuer}};
  d.summen = {.positionen = netto, .netto = netto, .steuer = steuer, .brutto = brutto, .zahlbetrag = brutto};
  d.zahlung.iban = "DE89370400440532013000";
  d.zahlung.faellig = "2026-03-31";
  return d;
}

void Herstellen(benchmark::State& state) {
  const std::string& pdf = original();
  const rechnung::Daten d = daten(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto x = erzeugung::XMLMit(erzeugung::ProfilEN16931, false, d);
    if (!x) {
      state.SkipWithError(x.error().Text().c_str());
      return;
    }
    auto e = pdfa::Einrichten(pdf, x->XML, "EN 16931", "Rechnung R-2026-001");
    if (e.fehler) {
      state.SkipWithError(e.fehler->Text().c_str());
      return;
    }
    benchmark::DoNotOptimize(e.pdf.data());
  }
}
BENCHMARK(Herstellen)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void Boden(benchmark::State& state) {
  const std::string& pdf = original();
  auto x = erzeugung::XMLMit(erzeugung::ProfilEN16931, false, daten(static_cast<int>(state.range(0))));
  if (!x) {
    state.SkipWithError(x.error().Text().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(bench::qpdfAnhaengen(pdf, x->XML));
}
BENCHMARK(Boden)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
