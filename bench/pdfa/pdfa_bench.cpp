// Set-up of a fit original as a hybrid (Einrichten: preflight, Factur-X
// attachment, one read and one write with qpdf) against its floor, libqpdf
// alone reading the same PDF, attaching the same XML with /AFRelationship and
// a catalog /AF and writing it; for originals of 1 and 50 pages printed by
// headless Chromium and a 10-line invoice. And SeitenbildPDF of 20 page
// images against copying their bytes once.
//
// Run by hand: build/bench/pdfa/bench_pdfa (needs chromium). With
// ZELTO_PDF_AUSGABE=FOLDER the hybrids are left there for
// internal/pdfa/pdfpruefung.sh.
#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <unistd.h>

#include "bench/gemeinsam.h"

#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "libs/erechnung/facturx/facturx.h"

namespace {

namespace fs = std::filesystem;
using namespace zelto;

std::string lesen(const fs::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// The sample invoice with its line items repeated up to ten.
const std::string& xml10() {
  static const std::string xml = [] {
    std::string x = lesen(fs::path(ZELTO_QUELLE) / "internal/erzeugung/testdaten/rechnung.xml");
    const std::string anfang = "<ram:IncludedSupplyChainTradeLineItem>", ende = "</ram:IncludedSupplyChainTradeLineItem>";
    size_t a = x.find(anfang), e = x.find(ende) + ende.size();
    std::string zeile = x.substr(a, e - a);
    for (int i = 2; i < 10; ++i) x.insert(e, "\n\t\t" + zeile);
    return x;
  }();
  return xml;
}

// An invoice-like HTML of n pages printed by Chromium, made once per run.
const std::string& original(int seiten) {
  static std::map<int, std::string> fertig;
  if (auto it = fertig.find(seiten); it != fertig.end()) return it->second;
  std::string html = "<html><head><meta charset='utf-8'><style>body{font-family:sans-serif;font-size:10pt}"
                     "section{page-break-after:always} td{padding:2px 8px}</style></head><body>";
  for (int s = 1; s <= seiten; ++s) {
    html += "<section><h1>Rechnung RE-2026-0107</h1><p>Muster GmbH · Hauptstraße 1 · 10115 Berlin</p>"
            "<p>Kunde AG &amp; Co. KG<br>Nebenweg 2<br>80331 München</p><table>";
    for (int z = 0; z < 25; ++z)
      html += "<tr><td>" + std::to_string(z + 1) + "</td><td>Thekenaufsatz Eiche, massiv, geölt</td><td>" +
              std::to_string(1 + z % 4) + " Stk</td><td>1.450,00 €</td></tr>";
    html += "</table><p>Seite " + std::to_string(s) + " von " + std::to_string(seiten) + "</p></section>";
  }
  html += "</body></html>";
  return fertig[seiten] = bench::chromiumDrucken(html);
}

// The same invoice as a tagged print of several fonts (a serif letterhead,
// sans text, bold and italic runs, monospaced amounts), as office programs
// and browsers print invoices: a structure tree of many small objects.
const std::string& getaggt(int seiten) {
  static std::map<int, std::string> fertig;
  if (auto it = fertig.find(seiten); it != fertig.end()) return it->second;
  std::string html = "<html lang='de'><head><meta charset='utf-8'><title>Rechnung</title><style>"
                     "body{font-family:'DejaVu Sans',sans-serif;font-size:10pt}h1{font-family:'DejaVu Serif',serif}"
                     ".b{font-family:'DejaVu Sans Mono',monospace;text-align:right}"
                     "section{page-break-after:always} td{padding:2px 8px}</style></head><body>";
  for (int s = 1; s <= seiten; ++s) {
    html += "<section><h1>Rechnung RE-2026-0107</h1><p><b>Muster GmbH</b> · Hauptstraße 1 · 10115 Berlin</p>"
            "<p>Kunde AG &amp; Co. KG<br>Nebenweg 2<br><i>80331 München</i></p><table>";
    for (int z = 0; z < 25; ++z)
      html += "<tr><td>" + std::to_string(z + 1) + "</td><td>Thekenaufsatz <i>Eiche</i>, massiv, geölt</td><td>" +
              std::to_string(1 + z % 4) + " Stk</td><td class='b'>1.450,00 €</td></tr>";
    html += "</table><p>Seite " + std::to_string(s) + " von " + std::to_string(seiten) + "</p></section>";
  }
  html += "</body></html>";
  return fertig[seiten] = bench::chromiumDrucken(html, true);
}

// range(1): 0 the bench's own print, 1 the tagged one.
const std::string& vorlage(const benchmark::State& state) {
  int seiten = static_cast<int>(state.range(0));
  return state.range(1) ? getaggt(seiten) : original(seiten);
}

void Einrichten(benchmark::State& state) {
  const std::string& pdf = vorlage(state);
  auto probe = pdfa::Einrichten(pdf, xml10(), "EN 16931", "Rechnung RE-2026-0107");
  if (probe.fehler) {
    state.SkipWithError(probe.fehler->Text().c_str());
    return;
  }
  // With ZELTO_PDF_AUSGABE set, the hybrid goes to the outside checks too,
  // with the sample invoice itself (the repeated lines do not add up).
  if (std::getenv("ZELTO_PDF_AUSGABE")) {
    std::string xml = lesen(fs::path(ZELTO_QUELLE) / "internal/erzeugung/testdaten/rechnung.xml");
    auto h = pdfa::Einrichten(pdf, xml, "EN 16931", "Rechnung RE-2026-0107");
    pdfwerk::test::HybridAusgeben(std::string(state.range(1) ? "chromium_getaggt_" : "chromium_") +
                                      std::to_string(state.range(0)),
                                  h.pdf, xml);
  }
  for (auto _ : state) {
    auto e = pdfa::Einrichten(pdf, xml10(), "EN 16931", "Rechnung RE-2026-0107");
    benchmark::DoNotOptimize(e.pdf.data());
  }
  state.counters["KiB"] = static_cast<double>(pdf.size()) / 1024;
}
BENCHMARK(Einrichten)->Args({1, 0})->Args({20, 0})->Args({50, 0})->Args({1, 1})->Args({20, 1})->Unit(benchmark::kMillisecond);

// The share of the preflight in the set-up.
void Vorpruefen(benchmark::State& state) {
  const std::string& pdf = vorlage(state);
  for (auto _ : state) benchmark::DoNotOptimize(pdfa::Vorpruefen(pdf).Tauglich);
}
BENCHMARK(Vorpruefen)->Args({1, 0})->Args({20, 0})->Args({50, 0})->Args({1, 1})->Args({20, 1})->Unit(benchmark::kMillisecond);

// The floor: what qpdf needs for the same attachment, with nothing else.
void Boden(benchmark::State& state) {
  const std::string& pdf = vorlage(state);
  for (auto _ : state) benchmark::DoNotOptimize(bench::qpdfAnhaengen(pdf, xml10()));
}
BENCHMARK(Boden)->Args({1, 0})->Args({20, 0})->Args({50, 0})->Args({1, 1})->Args({20, 1})->Unit(benchmark::kMillisecond);

// The ratio to the floor in one run: set-up and floor in turn on the same
// original, so that both see the same load; five rounds of five turns, the
// ratio of each round from its medians, and the median and range of the
// rounds' ratios. "Vorher" is the way with two parses of the original
// (preflight on its own, then the attachment), as the set-up went before it
// shared one. range(1): 0 the bench's own print, 1 the tagged one. Run with
// --benchmark_filter=Verhaeltnis on a busy machine.
void Verhaeltnis(benchmark::State& state) {
  const std::string& pdf = vorlage(state);
  std::vector<double> zelto, boden, vor, vorher, runden;
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::vector<double> rundeZ, rundeB;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto e = pdfa::Einrichten(pdf, xml10(), "EN 16931", "Rechnung RE-2026-0107");
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench::qpdfAnhaengen(pdf, xml10()));
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(pdfa::Vorpruefen(pdf).Tauglich);
    auto t3 = std::chrono::steady_clock::now();
    if (pdfa::Vorpruefen(pdf).Tauglich)
      benchmark::DoNotOptimize(facturx::AttachXMLWithMetadata(pdf, xml10(), "EN 16931", "Rechnung RE-2026-0107"));
    auto t4 = std::chrono::steady_clock::now();
    vorher.push_back(ms(t3, t4));
    benchmark::DoNotOptimize(e.pdf.data());
    zelto.push_back(ms(t0, t1));
    boden.push_back(ms(t1, t2));
    vor.push_back(ms(t2, t3));
    rundeZ.push_back(ms(t0, t1));
    rundeB.push_back(ms(t1, t2));
    if (rundeZ.size() == 5) {
      runden.push_back(median(rundeZ) / median(rundeB));
      rundeZ.clear();
      rundeB.clear();
    }
  }
  state.counters["Zelto_ms"] = median(zelto);
  state.counters["Boden_ms"] = median(boden);
  state.counters["Vorpruefung_ms"] = median(vor);
  state.counters["Verhaeltnis"] = median(runden);
  if (!runden.empty()) {
    state.counters["V_min"] = *std::min_element(runden.begin(), runden.end());
    state.counters["V_max"] = *std::max_element(runden.begin(), runden.end());
  }
  state.counters["Vorher_ms"] = median(vorher);
  state.counters["Vorher_x"] = median(boden) > 0 ? median(vorher) / median(boden) : 0;
  state.counters["Objekte"] = [&] {
    QPDF q;
    q.processMemoryFile("original.pdf", pdf.data(), pdf.size());
    return static_cast<double>(q.getObjectCount());
  }();
}
BENCHMARK(Verhaeltnis)->Args({1, 0})->Args({20, 0})->Args({1, 1})->Args({20, 1})->Iterations(25)->Unit(benchmark::kMillisecond);

// Where the set-up's time goes, step by step, beside the floor's steps, in
// turns within one run (medians, milliseconds). Z_Vorpruefung includes the
// library's parsing of every object, which the floor does in B_Schreiben;
// Z_Schreiben and B_Schreiben include the attachment.
void Schritte(benchmark::State& state) {
  const std::string& pdf = vorlage(state);
  std::map<std::string, std::vector<double>> zeiten;
  auto jetzt = [] { return std::chrono::steady_clock::now(); };
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  for (auto _ : state) {
    auto t0 = jetzt();
    auto gelesen = pdfwerk::LesenGeliehen(pdf);
    auto t1 = jetzt();
    auto v = pdfa::detail::vorpruefenIn(**gelesen, nullptr);
    auto t2 = jetzt();
    auto h = facturx::AttachXMLWithMetadataIn(**gelesen, xml10(), "EN 16931", "Rechnung RE-2026-0107");
    auto t3 = jetzt();
    gelesen->reset();
    auto t4 = jetzt();
    benchmark::DoNotOptimize(v.Tauglich);
    benchmark::DoNotOptimize(h->data());
    zeiten["Z_Lesen"].push_back(ms(t0, t1));
    zeiten["Z_Vorpruefung"].push_back(ms(t1, t2));
    zeiten["Z_Schreiben"].push_back(ms(t2, t3));
    zeiten["Z_Freigabe"].push_back(ms(t3, t4));
    auto b0 = jetzt();
    auto q = std::make_unique<QPDF>();
    q->processMemoryFile("original.pdf", pdf.data(), pdf.size());
    auto b1 = jetzt();
    {
      QPDFEmbeddedFileDocumentHelper anhaenge(*q);
      auto strom = QPDFEFStreamObjectHelper::createEFStream(*q, xml10());
      auto datei = QPDFFileSpecObjectHelper::createFileSpec(*q, "factur-x.xml", strom);
      datei.getObjectHandle().replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Alternative"));
      anhaenge.replaceEmbeddedFile("factur-x.xml", datei);
      q->getRoot().replaceKey("/AF", QPDFObjectHandle::newArray({datei.getObjectHandle()}));
      QPDFWriter w(*q);
      w.setOutputMemory();
      w.write();
      benchmark::DoNotOptimize(w.getBufferSharedPointer()->getSize());
    }
    auto b2 = jetzt();
    q.reset();
    auto b3 = jetzt();
    zeiten["B_Lesen"].push_back(ms(b0, b1));
    zeiten["B_Schreiben"].push_back(ms(b1, b2));
    zeiten["B_Freigabe"].push_back(ms(b2, b3));
  }
  for (auto& [name, v] : zeiten) {
    std::sort(v.begin(), v.end());
    state.counters[name] = v[v.size() / 2];
  }
}
BENCHMARK(Schritte)->Args({1, 0})->Args({20, 0})->Args({1, 1})->Args({20, 1})->Iterations(25)->Unit(benchmark::kMillisecond);

// A page rendered at 200 dpi (A4: 1654 × 2339 pixels), grey with some texture.
const std::vector<pdfa::Seitenbild>& seitenbilder() {
  static const std::vector<pdfa::Seitenbild> seiten = [] {
    jpeg_compress_struct info{};
    jpeg_error_mgr fehler{};
    info.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&info);
    unsigned char* puffer = nullptr;
    unsigned long groesse = 0;
    jpeg_mem_dest(&info, &puffer, &groesse);
    info.image_width = 1654;
    info.image_height = 2339;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> zeile(1654 * 3);
    while (info.next_scanline < info.image_height) {
      unsigned y = info.next_scanline;
      for (unsigned x = 0; x < 1654 * 3; ++x)
        zeile[x] = ((y / 40) % 3 == 0 && (x / 9 + y) % 7 < 3) ? 30 : static_cast<unsigned char>(250 - (x ^ y) % 6);
      unsigned char* z = zeile.data();
      jpeg_write_scanlines(&info, &z, 1);
    }
    jpeg_finish_compress(&info);
    std::string jpeg(reinterpret_cast<char*>(puffer), groesse);
    jpeg_destroy_compress(&info);
    std::free(puffer);
    pdfa::Seitenbild s{.JPEG = jpeg, .Breite = 595.28, .Hoehe = 841.89};
    for (int z = 0; z < 40; ++z) {
      erkennung::Zeile zeile{.Y = 60.0 + z * 18, .H = 10};
      zeile.Teile.push_back({.X = 56, .B = 220, .Text = "Thekenaufsatz Eiche, massiv, geölt"});
      zeile.Teile.push_back({.X = 460, .B = 60, .Text = "1.450,00 €"});
      s.Zeilen.push_back(zeile);
    }
    return std::vector<pdfa::Seitenbild>(20, s);
  }();
  return seiten;
}

void SeitenbildPDF(benchmark::State& state) {
  for (auto _ : state) {
    auto pdf = pdfa::SeitenbildPDF(seitenbilder());
    benchmark::DoNotOptimize(pdf->data());
  }
  state.counters["KiB"] = static_cast<double>(seitenbilder()[0].JPEG.size() * 20) / 1024;
}
BENCHMARK(SeitenbildPDF)->Unit(benchmark::kMillisecond);

void KopierBoden(benchmark::State& state) {
  size_t summe = 0;
  for (auto& s : seitenbilder()) summe += s.JPEG.size();
  for (auto _ : state) {
    std::string aus;
    aus.reserve(summe);
    for (auto& s : seitenbilder()) aus.append(s.JPEG);
    benchmark::DoNotOptimize(aus.data());
  }
}
BENCHMARK(KopierBoden)->Unit(benchmark::kMillisecond);

}  // namespace
