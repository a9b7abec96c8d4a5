// Partner search (one word) and the partner proposal of a case over a
// register of 10,000 partners, each beside its floor: plain queries that read
// the same partner rows and references through the same store, without
// building records, lower-casing, matching, scoring or JSON.
// Run: build/bench/partner/bench_partner
// Ratio: time of the operation / time of its floor (same run).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/app.h"
#include "internal/basis/format.h"
#include "internal/partner/partner.h"
#include "internal/rechnung/daten.h"
#include "internal/store/testhilfe.h"

namespace {

using namespace zelto;

// Row i runs from 0 to 9999, and every generated value below derives from i.
constexpr int64_t Anzahl = 10000;
// The id must stay first: zeilenUndReferenzen reads column 0 as the partner's key.
constexpr const char* Spalten =
    "id, name, ist_debitor, ist_kreditor, debitor_nr, kreditor_nr, strasse, plz, ort, land, ansprechpartner, "
    "email, telefon, ust_id, w_idnr, steuernummer, leitweg_id, notiz, herkunft, bestaetigt, angelegt, geaendert, "
    "version, zusammengefuehrt_in";

// One data area with 10,000 partners (a reference each), the own company and
// one case whose draft names a buyer that some partners resemble.
struct Umgebung {
  // Declared before app, so the folder is created first and outlives the app on destruction.
  store::test::TempOrdner ordner;
  app::App app;
  int64_t vorgangId = 0;

  Umgebung() {
    // Both variables must point into the temporary folder before starten() runs; the 1 overwrites
    // values already set.
    setenv("LOCALAPPDATA", (ordner.pfad / "lokal").c_str(), 1);
    setenv("TMPDIR", ordner.pfad.c_str(), 1);
    app.starten();
    auto& db = *app.stand()->db->DB;
    const char* woerter[] = {"Bau", "Handel", "Technik", "Müller", "Service", "Logistik", "Druck", "Elektro"};
    // One transaction holds all of the more than 20,000 inserts, so they do not each pay for a
    // commit.
    auto tx = *db.Begin();
    for (int64_t i = 0; i < Anzahl; ++i) {
      // Each partner has exactly one role and one number: i = 1 is a debtor with 10001, i = 3 a
      // creditor with 70003.
      bool debitor = i % 3 != 0;
      // The names cycle through 64 word pairs, and 2,342 of them contain "Müller". Postcodes
      // repeat after 5000 rows and streets after 200, so i = 3 and i = 5003 share 10003 and
      // Hauptstraße 3.
      tx->Exec(
          "INSERT INTO partner (name, ist_debitor, ist_kreditor, debitor_nr, kreditor_nr, strasse, plz, ort, email, "
          "ust_id, herkunft, angelegt, geaendert) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'manuell', ?, ?)",
          Format("%s %s Nr. %d GmbH", woerter[i % 8], woerter[(i / 8) % 8], i), debitor, !debitor,
          debitor ? std::optional<int64_t>(10000 + i) : std::nullopt,
          debitor ? std::nullopt : std::optional<int64_t>(70000 + i), Format("Hauptstraße %d", i % 200),
          Format("%05d", 10000 + i % 5000), "Köln", Format("info@firma%d.de", i), Format("DE%09d", 100000000 + i),
          "2026-10-07T19:45:12Z", "2026-10-07T19:45:12Z");
      // Relies on a fresh table handing out ids from 1 in insertion order: i = 3 becomes partner 4
      // and gets KD-3.
      tx->Exec("INSERT INTO partner_referenz (partner_id, art, wert, herkunft, angelegt) VALUES (?, ?, ?, 'manuell', ?)",
               i + 1, "unsere_kundennr", Format("KD-%d", i), "2026-10-07T19:45:12Z");
    }
    tx->Exec("INSERT INTO einstellung (schluessel, wert, geaendert) VALUES ('firma', ?, ?)",
             R"({"name":"Zelto Werkstatt GmbH","ustIdNr":"DE123456789","plz":"50667"})", "2026-10-07T19:45:12Z");
    tx->Exec("INSERT INTO archiv_datei (sha256, groesse, originalname, medientyp, ablage, aufgenommen) "
             "VALUES (?, 1, 'a.pdf', 'application/pdf', 'aa/a.pdf', ?)",
             std::string(64, 'a'), "2026-10-07T19:45:12Z");
    // original_id 1 is the archive row inserted just before, the first in its table.
    auto v = tx->Exec("INSERT INTO vorgang (original_id, angelegt, geaendert) VALUES (1, ?, ?)",
                      "2026-10-07T19:45:12Z", "2026-10-07T19:45:12Z");
    vorgangId = v->letzteId;
    rechnung::Daten d;
    d.verkaeufer.name = "Zelto Werkstatt GmbH";
    d.verkaeufer.ustIdNr = "DE123456789";
    // The buyer is modelled on row i = 3, "Müller Bau Nr. 3 GmbH": same postcode, mail domain and
    // customer number, but a shortened name and street, so those two do not match exactly.
    d.kaeufer.name = "Müller Bau GmbH";
    d.kaeufer.plz = "10003";
    d.kaeufer.strasse = "Hauptstr. 3";
    d.kaeufer.email = "buchhaltung@firma3.de";
    d.kundennummer = "KD-3";
    tx->Exec("INSERT INTO entwurf (vorgang_id, daten, felder, geaendert) VALUES (?, ?, '{}', ?)", vorgangId,
             *rechnung::DatenText(d), "2026-10-07T19:45:12Z");
    // Without the committed rows the benchmarks would time an empty register, so the run ends
    // here.
    if (auto c = tx->Commit(); !c) std::abort();
  }
};

// Built on the first call and then shared by all benchmarks. Each calls it ahead of its timing
// loop, which keeps the set-up out of the measured time.
Umgebung& umgebung() {
  static Umgebung u;
  return u;
}

// The floor of both: every partner row, then each partner's references.
int64_t zeilenUndReferenzen(store::Datenbank& db, const char* bedingung) {
  // `bedingung` is pasted into the SQL as text, so it must be a complete WHERE clause or empty.
  auto zeilen = db.Query(Format("SELECT %s FROM partner %s ORDER BY id", Spalten, bedingung));
  int64_t n = 0;
  for (const auto& z : *zeilen) {
    // One query per partner, so a pass over the full register makes 10,001 queries.
    auto refs = db.Query("SELECT art, wert FROM partner_referenz WHERE partner_id = ? ORDER BY id", z.Ganz(0));
    n += static_cast<int64_t>(refs->size());
  }
  return n;
}

void PartnerSuchen(benchmark::State& state) {
  partner::Dienst d;
  // Uses the app's own database handle, the same one the floor reads through.
  d.DB = umgebung().app.stand()->db->DB;
  size_t treffer = 0;
  for (auto _ : state) {
    auto r = d.Suchen("müller", "");
    if (!r) state.SkipWithError("suchen");
    treffer = r->size();
  }
  // Reports the hits of the last iteration, showing that the search really found something.
  state.counters["treffer"] = static_cast<double>(treffer);
}
BENCHMARK(PartnerSuchen)->Unit(benchmark::kMillisecond);

void PartnerSuchenBoden(benchmark::State& state) {
  auto& db = *umgebung().app.stand()->db->DB;
  for (auto _ : state) benchmark::DoNotOptimize(zeilenUndReferenzen(db, ""));
}
BENCHMARK(PartnerSuchenBoden)->Unit(benchmark::kMillisecond);

void ZuordnungVorschlagen(benchmark::State& state) {
  auto& u = umgebung();
  size_t kandidaten = 0;
  for (auto _ : state) {
    auto r = u.app.ZuordnungVorschlagen(u.vorgangId, "");
    if (!r) state.SkipWithError("vorschlagen");
    kandidaten = (*r)["kandidaten"].size();
  }
  state.counters["kandidaten"] = static_cast<double>(kandidaten);
}
BENCHMARK(ZuordnungVorschlagen)->Unit(benchmark::kMillisecond);

void ZuordnungVorschlagenBoden(benchmark::State& state) {
  auto& u = umgebung();
  auto& db = *u.app.stand()->db->DB;
  for (auto _ : state) {
    // Draft and company setting are read once per iteration, ahead of the partner rows.
    benchmark::DoNotOptimize(db.QueryRow("SELECT daten, felder, version FROM entwurf WHERE vorgang_id = ?", u.vorgangId));
    benchmark::DoNotOptimize(db.QueryRow("SELECT wert FROM einstellung WHERE schluessel = 'firma'"));
    // The set-up merges no partners, so this condition still leaves all 10,000 rows.
    benchmark::DoNotOptimize(zeilenUndReferenzen(db, "WHERE zusammengefuehrt_in IS NULL"));
  }
}
BENCHMARK(ZuordnungVorschlagenBoden)->Unit(benchmark::kMillisecond);

}  // namespace
