// Audit-log throughput: entries written straight on the database (each in its
// own short transaction, synchronous FULL) and inside a caller's transaction,
// and the time to verify a chain of 100,000 entries.
// Run: build/bench/protokoll/bench_protokoll
#include <benchmark/benchmark.h>

#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace {

using namespace zelto;

// The running number goes into both ObjektID and Details, so no two entries of a run have the same
// content.
protokoll::Eintrag eintrag(int64_t i) {
  protokoll::Eintrag e;
  e.Aktion = "bench";
  e.Objekt = "archiv";
  e.ObjektID = i;
  e.Ergebnis = "ok";
  e.Details = JsonSortiert{{"datei", "rechnung.pdf"}, {"groesse", i}};
  return e;
}

void Direkt(benchmark::State& state) {
  store::test::TempOrdner ordner;
  auto st = *store::Oeffnen((ordner.pfad / "b.db").string());
  int64_t i = 0;
  for (auto _ : state)
    if (!protokoll::Schreiben(*st->DB, zeit::Jetzt(), eintrag(++i))) state.SkipWithError("schreiben");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Direkt)->Unit(benchmark::kMicrosecond);

void InTransaktion(benchmark::State& state) {
  store::test::TempOrdner ordner;
  auto st = *store::Oeffnen((ordner.pfad / "b.db").string());
  // One transaction spans all iterations. The commit comes after the timed loop, so the figure
  // holds the cost of writing an entry without that of making it durable.
  auto tx = *st->DB->Begin();
  int64_t i = 0;
  for (auto _ : state)
    if (!protokoll::Schreiben(*tx, zeit::Jetzt(), eintrag(++i))) state.SkipWithError("schreiben");
  tx->Commit();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InTransaktion)->Unit(benchmark::kMicrosecond);

void Pruefen100000(benchmark::State& state) {
  store::test::TempOrdner ordner;
  auto st = *store::Oeffnen((ordner.pfad / "b.db").string());
  {
    // The log is filled in one transaction before the timed loop, and the block ends that
    // transaction before the verification starts.
    auto tx = *st->DB->Begin();
    for (int64_t i = 0; i < 100000; ++i) protokoll::Schreiben(*tx, zeit::Jetzt(), eintrag(i));
    tx->Commit();
  }
  for (auto _ : state) {
    auto p = protokoll::Pruefen(*st->DB);
    // The count is checked besides the chain, since an intact but shorter chain would give too
    // good a time.
    if (!p || !p->intakt || p->eintraege != 100000) state.SkipWithError("pruefen");
  }
}
// The fixed count spares the library's trial runs to find one, each of which would fill the log
// anew.
BENCHMARK(Pruefen100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
