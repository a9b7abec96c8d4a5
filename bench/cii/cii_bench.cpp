// E-invoices generated per second: map, write CII and read back for the
// cross-check (XMLMit), for invoices of 10, 1,000 and 10,000 lines; the stages
// alone for comparison; and "anteil": the whole pipeline as a ratio to map +
// write alone, measured in turns within one run (it must stay flat as the
// line count grows: the read-back is linear).
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <expat.h>

#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/exml/lesen.h"
#include "libs/erechnung/cii/serialize.h"

namespace {

using namespace zelto;

// n lines alternating 19 % and 7 %, with totals that add up exactly.
rechnung::Daten rechnungMit(int n) {
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-" + std::to_string(n);
  d.datum = "2026-03-01";
  d.leistungsdatum = "2026-02-27";
  d.verkaeufer = {.name = "Muster GmbH", .strasse = "Hauptstr. 1", .plz = "10115", .ort = "Berlin", .land = "DE",
                  .ustIdNr = "DE123456789", .email = "rechnung@muster.de", .telefon = "030 123456",
                  .ansprechpartner = "Erika Muster"};
  d.kaeufer = {.name = "Kunde AG & Co. KG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München",
               .land = "DE", .email = "einkauf@kunde.de"};
  d.kaeuferreferenz = "Kostenstelle 12";
  dezimal::Zahl netto[2], summe;
  const char* saetze[2] = {"19", "7"};
  for (int i = 0; i < n; ++i) {
    dezimal::Zahl menge = dezimal::Ganz(1 + i % 5);
    dezimal::Zahl preis = dezimal::Muss("12.35").Plus(dezimal::Ganz(i % 17));
    dezimal::Zahl betrag = menge.Mal(preis);
    netto[i % 2] = netto[i % 2].Plus(betrag);
    summe = summe.Plus(betrag);
    d.positionen.push_back({.nr = std::to_string(i + 1), .artikel = "ART-" + std::to_string(i),
                            .beschreibung = "Artikel Nr. " + std::to_string(i) + " <Sonderposten>",
                            .menge = menge.String(), .einheit = "Stk", .einzelpreis = preis.Text(2),
                            .steuersatz = saetze[i % 2], .kategorie = "S", .netto = betrag.Text(2)});
  }
  dezimal::Zahl steuer;
  for (int j = 0; j < 2 && j < n; ++j) {
    dezimal::Zahl s = netto[j].Prozent(dezimal::Muss(saetze[j])).Runden(2);
    steuer = steuer.Plus(s);
    d.steuern.push_back({.kategorie = "S", .satz = saetze[j], .basis = netto[j].Text(2), .betrag = s.Text(2)});
  }
  dezimal::Zahl brutto = summe.Plus(steuer);
  d.summen = {.positionen = summe.Text(2), .netto = summe.Text(2), .steuer = steuer.Text(2),
              .brutto = brutto.Text(2), .zahlbetrag = brutto.Text(2)};
  d.zahlung.iban = "DE89370400440532013000";
  d.zahlung.faellig = "2026-03-31";
  return d;
}

void xmlMit(benchmark::State& state) {
  const rechnung::Daten d = rechnungMit(static_cast<int>(state.range(0)));
  if (auto probe = erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, d); !probe) {
    state.SkipWithError(probe.error().Text().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, d));
  state.SetItemsProcessed(state.iterations());
}

void abbilden(benchmark::State& state) {
  const rechnung::Daten d = rechnungMit(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(erzeugung::AbbildenMit(erzeugung::ProfilXRechnung, false, d));
  state.SetItemsProcessed(state.iterations());
}

void schreiben(benchmark::State& state) {
  auto abgebildet = erzeugung::AbbildenMit(erzeugung::ProfilXRechnung, false, rechnungMit(static_cast<int>(state.range(0))));
  if (!abgebildet) {
    state.SkipWithError(abgebildet.error().Text().c_str());
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    auto xml = cii::SerializeVoll((*abgebildet)->Rechnung.get());
    bytes += static_cast<int64_t>(xml->size());
    benchmark::DoNotOptimize(xml);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

void gegenprobe(benchmark::State& state) {
  const rechnung::Daten d = rechnungMit(static_cast<int>(state.range(0)));
  auto erg = erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, d);
  if (!erg) {
    state.SkipWithError(erg.error().Text().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(erzeugung::Gegenprobe(erg->XML, d));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(erg->XML.size()));
}

// Map + write, then map + write + read-back, in turns; the counter
// "verhaeltnis" is the second over the first, "proPosition" the pipeline's
// time per line in microseconds.
void anteil(benchmark::State& state) {
  const rechnung::Daten d = rechnungMit(static_cast<int>(state.range(0)));
  if (auto probe = erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, d); !probe) {
    state.SkipWithError(probe.error().Text().c_str());
    return;
  }
  using Uhr = std::chrono::steady_clock;
  Uhr::duration ohne{}, mit{};
  for (auto _ : state) {
    auto a = Uhr::now();
    auto abgebildet = erzeugung::AbbildenMit(erzeugung::ProfilXRechnung, false, d);
    benchmark::DoNotOptimize(cii::SerializeVoll((*abgebildet)->Rechnung.get()));
    auto b = Uhr::now();
    benchmark::DoNotOptimize(erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, d));
    auto c = Uhr::now();
    ohne += b - a;
    mit += c - b;
  }
  state.counters["verhaeltnis"] = std::chrono::duration<double>(mit) / std::chrono::duration<double>(ohne);
  state.counters["proPosition"] = std::chrono::duration<double, std::micro>(mit).count() /
                                  static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
}

// The floor of reading: expat alone over the same bytes, with namespaces and
// handlers for elements and character data that do nothing.
void XMLCALL nichtsStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL nichtsEnde(void*, const XML_Char*) {}
void XMLCALL nichtsText(void*, const XML_Char*, int) {}

bool expatSax(const std::string& xml) {
  XML_Parser p = XML_ParserCreateNS("UTF-8", '\n');
  XML_SetElementHandler(p, nichtsStart, nichtsEnde);
  XML_SetCharacterDataHandler(p, nichtsText);
  bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

// Reading a CII of n lines into the invoice record against expat alone, in
// turns within one run; "verhaeltnis" is the reading over its floor. 10,000
// lines are beyond the size a received e-invoice may have, so the reading
// takes the limits of the program's own documents.
void lesenGegenExpat(benchmark::State& state) {
  auto erg = erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, rechnungMit(static_cast<int>(state.range(0))));
  if (!erg || !expatSax(erg->XML) || !exml::Lesen(erg->XML, exml::EigeneGrenzen)) {
    state.SkipWithError("CII nicht erzeugt oder nicht lesbar");
    return;
  }
  using Uhr = std::chrono::steady_clock;
  Uhr::duration boden{}, lesen{};
  for (auto _ : state) {
    auto a = Uhr::now();
    benchmark::DoNotOptimize(expatSax(erg->XML));
    auto b = Uhr::now();
    benchmark::DoNotOptimize(exml::Lesen(erg->XML, exml::EigeneGrenzen));
    auto c = Uhr::now();
    boden += b - a;
    lesen += c - b;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["expat_ms"] = std::chrono::duration<double, std::milli>(boden).count() / n;
  state.counters["lesen_ms"] = std::chrono::duration<double, std::milli>(lesen).count() / n;
  state.counters["verhaeltnis"] = std::chrono::duration<double>(lesen) / std::chrono::duration<double>(boden);
}

BENCHMARK(xmlMit)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(abbilden)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(schreiben)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(gegenprobe)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(anteil)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lesenGegenExpat)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
