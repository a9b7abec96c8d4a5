// The repair of a 20-page original with one non-embedded font (Helvetica,
// replaced by Liberation Sans) against its floor, libqpdf alone reading and
// writing the same file in process; and the first build of the index of
// installed fonts against fc-scan over the same font files.
//
// Run by hand: build/bench/reparieren/bench_reparieren
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "internal/pdfa/pdfa.h"
#include "internal/pdfa/schrift.h"
#include "internal/pdfwerk/testpdf.h"

namespace {

using namespace zelto;
namespace fs = std::filesystem;

// 20 pages of 40 invoice lines each, all set in one standard font.
const std::string& original() {
  static const std::string pdf = [] {
    const int seiten = 20;
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int s = 0; s < seiten; ++s) {
      int seite = static_cast<int>(o.size()) + 1;
      kids += std::to_string(seite) + " 0 R ";
      o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                  std::to_string(3 + 2 * seiten) + " 0 R >> >> /Contents " + std::to_string(seite + 1) + " 0 R >>");
      std::string inhalt = "BT /F1 9 Tf 50 800 Td 12 TL\n";
      for (int z = 0; z < 40; ++z)
        inhalt.append("(").append(std::to_string(z + 1))
            .append("  Thekenaufsatz Eiche, massiv, ge\xF6lt   2 Stk   1.450,00 \x80) '\n");
      inhalt += "ET\n";
      o.push_back(pdfwerk::test::Strom("", inhalt));
    }
    o[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(seiten) + " >>";
    o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdfwerk::test::PDF(o);
  }();
  return pdf;
}

void BM_Reparieren(benchmark::State& state) {
  pdfa::detail::schriftordnerSetzen({});  // Liberation from the program, as on a machine without Helvetica
  for (auto _ : state) {
    auto r = pdfa::Reparieren(original());
    if (!r) state.SkipWithError(r.error().Text().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Reparieren)->Unit(benchmark::kMillisecond);

void BM_QpdfBoden(benchmark::State& state) {
  for (auto _ : state) {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("original", original().data(), original().size());
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    auto* puffer = w.getBuffer();
    benchmark::DoNotOptimize(puffer->getSize());
    delete puffer;
  }
}
BENCHMARK(BM_QpdfBoden)->Unit(benchmark::kMillisecond);

std::vector<std::string> schriftdateien() {
  std::vector<std::string> d;
  for (auto& ordner : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code f;
    for (fs::recursive_directory_iterator it(ordner, f), ende; !f && it != ende; it.increment(f))
      if (it->path().extension() == ".ttf") d.push_back(it->path().string());
  }
  return d;
}

void BM_SchriftIndex(benchmark::State& state) {
  const std::vector<std::string> ordner = {"/usr/share/fonts", "/usr/local/share/fonts"};
  for (auto _ : state) {
    // A different folder text makes the next call build anew.
    pdfa::detail::schriftordnerSetzen({});
    pdfa::detail::schriftIndex();
    pdfa::detail::schriftordnerSetzen(ordner);
    benchmark::DoNotOptimize(pdfa::detail::schriftIndex()->size());
  }
  state.counters["dateien"] = static_cast<double>(schriftdateien().size());
}
BENCHMARK(BM_SchriftIndex)->Unit(benchmark::kMillisecond);

void BM_FcScan(benchmark::State& state) {
  std::string befehl = "fc-scan --format '%{fullname}\\n'";
  for (auto& d : schriftdateien()) befehl += " '" + d + "'";
  befehl += " >/dev/null";
  for (auto _ : state)
    if (std::system(befehl.c_str()) != 0) state.SkipWithError("fc-scan fehlgeschlagen");
}
BENCHMARK(BM_FcScan)->Unit(benchmark::kMillisecond);

}  // namespace
