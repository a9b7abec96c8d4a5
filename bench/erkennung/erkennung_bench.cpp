// Recognition on a long document: the arithmetic reading alone and the whole
// recognition, on P pages of 50 item lines each (40 pages: 2,000 amounts),
// once with totals that add up at the end and once, on scanned pages, with
// totals that do not, so that the whole bounded search runs twice (as
// printed and with one-digit OCR variants). The floor is the 5 ms per
// document that recognition must stay under.
//
// Run by hand: build/bench/erkennung/bench_erkennung

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "internal/basis/format.h"
#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/rechnerisch.h"

namespace {

using namespace zelto;
using namespace zelto::erkennung;

constexpr int ZeilenJeSeite = 50;

std::string betrag(int64_t cent) {
  std::string ganz = std::to_string(cent / 100), mit;
  for (size_t i = 0; i < ganz.size(); ++i) {
    if (i > 0 && (ganz.size() - i) % 3 == 0) mit += '.';
    mit += ganz[i];
  }
  return Format("%s,%02d", mit, cent % 100);
}

Zeile zeile(double y, std::vector<std::pair<double, std::string>> teile, bool ocr) {
  Zeile z;
  z.Y = y;
  z.H = 10;
  for (auto& [x, text] : teile) z.Teile.push_back({x, 60, std::move(text), ocr ? std::optional<int>(90) : std::nullopt});
  return z;
}

// P pages of items "n Leistung n | 2 Std. | price | net" and, at the end, the totals.
Rohdaten dokument(int seiten, bool aufgehend, bool ocr) {
  Rohdaten r;
  int64_t netto = 0;
  int nr = 0;
  for (int s = 1; s <= seiten; ++s) {
    Seite seite;
    seite.Nr = s;
    seite.Breite = 595;
    seite.Hoehe = 842;
    seite.Quelle = std::string(ocr ? QuelleOcr : QuelleText);
    double y = 40;
    if (s == 1) {
      seite.Zeilen.push_back(zeile(y, {{50, "Rechnung Nr. 2025-17"}}, ocr));
      y += 14;
    }
    for (int i = 0; i < ZeilenJeSeite; ++i) {
      ++nr;
      const int64_t preis = 1000 + (nr * 37) % 9000;
      netto += 2 * preis;
      seite.Zeilen.push_back(zeile(y, {{50, Format("%d Leistung %d", nr, nr)}, {300, "2 Std."}, {380, betrag(preis)},
                                       {480, betrag(2 * preis)}},
                                   ocr));
      y += 14;
    }
    if (s == seiten) {
      const int64_t steuer = (netto * 19 + 50) / 100;
      seite.Zeilen.push_back(zeile(y += 14, {{300, "Nettobetrag"}, {480, betrag(netto)}}, ocr));
      seite.Zeilen.push_back(zeile(y += 14, {{300, "19 % USt"}, {480, betrag(steuer + (aufgehend ? 0 : 4321))}}, ocr));
      seite.Zeilen.push_back(zeile(y += 14, {{300, "Gesamtbetrag"}, {480, betrag(netto + steuer)}}, ocr));
    }
    r.Seiten.push_back(std::move(seite));
  }
  return r;
}

void Rechnerisch(benchmark::State& state) {
  const auto zeilen = zeilenListe(dokument(static_cast<int>(state.range(0)), true, false).Seiten);
  for (auto _ : state) benchmark::DoNotOptimize(rechnerischLesen(zeilen));
}
BENCHMARK(Rechnerisch)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

void RechnerischOhneTreffer(benchmark::State& state) {
  const auto zeilen = zeilenListe(dokument(static_cast<int>(state.range(0)), false, true).Seiten);
  for (auto _ : state) benchmark::DoNotOptimize(rechnerischLesen(zeilen));
}
BENCHMARK(RechnerischOhneTreffer)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

void Auswerten(benchmark::State& state) {
  const Rohdaten r = dokument(static_cast<int>(state.range(0)), true, false);
  for (auto _ : state) benchmark::DoNotOptimize(erkennung::Auswerten(r));
}
BENCHMARK(Auswerten)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
