// Invoices read per second: typical files of the XRechnung test suite in both
// syntaxes, and the tree reader alone for comparison.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "internal/exml/lesen.h"

namespace {

// Binary mode keeps the bytes unchanged, so the size used for throughput is that of the file. A
// file that cannot be opened gives an empty string, not an error.
std::string datei(const char* name) {
  std::ifstream f(std::string(ZELTO_TESTDATEN) + "/xrechnung-testsuite/business-cases/standard/" + name,
                  std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void lesen(benchmark::State& state, const char* name) {
  const std::string xml = datei(name);
  // Tried once outside the timed loop, so a failing read is reported instead of being measured as
  // a fast one.
  if (!zelto::exml::Lesen(xml)) {
    state.SkipWithError("Testdatei nicht lesbar");
    return;
  }
  // The result is a temporary, so releasing it is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(zelto::exml::Lesen(xml));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}

void baum(benchmark::State& state, const char* name) {
  const std::string xml = datei(name);
  for (auto _ : state) benchmark::DoNotOptimize(zelto::exml::baumLesen(xml));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}

BENCHMARK_CAPTURE(lesen, CII_01_01a, "01.01a-INVOICE_uncefact.xml");
BENCHMARK_CAPTURE(lesen, UBL_01_01a, "01.01a-INVOICE_ubl.xml");
BENCHMARK_CAPTURE(lesen, CII_02_01a, "02.01a-INVOICE_uncefact.xml");
BENCHMARK_CAPTURE(lesen, UBL_02_01a, "02.01a-INVOICE_ubl.xml");
// Compare with lesen on the same file, the first entry above.
BENCHMARK_CAPTURE(baum, CII_01_01a, "01.01a-INVOICE_uncefact.xml");

}  // namespace
