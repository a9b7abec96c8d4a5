// Saving a draft of 500 line items with one changed field (EntwurfSpeichern:
// version check, difference, statuses, header, audit entry, reload with fresh
// findings), against its floor: one transaction that writes the same JSON into
// the draft row and the case header. The case page saves every 450 ms.
// Run: build/bench/entwurf/bench_entwurf
#include <benchmark/benchmark.h>

#include <fstream>
#include <tuple>

#include "internal/basis/format.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/vorgang.h"

namespace {

using namespace zelto;

// A page model of 12 pages with 500 item lines, as the reading module gives it.
erkennung::Rohdaten seitenmodell() {
  // The 12 pages of 42 rows give 504 rows, numbered 1 to 504 across pages: row z = 3 on page s = 2
  // has i = 87 and prints "88". The last four rows have no counterpart among the 500 positions of
  // daten().
  erkennung::Rohdaten r;
  for (int s = 0; s < 12; ++s) {
    erkennung::Seite seite;
    seite.Nr = s + 1;
    seite.Breite = 595;
    seite.Hoehe = 842;
    seite.Quelle = "text";
    for (int z = 0; z < 42; ++z) {
      int i = s * 42 + z;
      erkennung::Zeile zeile;
      // The lowest row starts at 100 + 41 * 16 = 756, so with its height of 9 it still ends within
      // the page height of 842.
      zeile.Y = 100.0 + z * 16;
      zeile.H = 9;
      // Each tuple is x, width and text of one cell. Amounts carry a decimal comma as printed, and
      // 2 times 12,35 gives 24,70, the same values daten() holds with a point.
      for (auto [x, b, text] : {std::tuple{50.0, 20.0, std::to_string(i + 1)},
                                std::tuple{80.0, 200.0, Format("Artikel Nr. %d Sonderposten", i)},
                                std::tuple{350.0, 20.0, std::string("2")}, std::tuple{400.0, 40.0, std::string("12,35")},
                                std::tuple{480.0, 40.0, std::string("24,70")}}) {
        erkennung::Teil t;
        t.X = x;
        t.B = b;
        t.Text = text;
        zeile.Teile.push_back(std::move(t));
      }
      seite.Zeilen.push_back(std::move(zeile));
    }
    r.Seiten.push_back(std::move(seite));
  }
  return r;
}

rechnung::Daten daten() {
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-500";
  d.datum = "2026-03-01";
  d.waehrung = "EUR";
  d.verkaeufer = {.name = "Muster GmbH", .strasse = "Hauptstr. 1", .plz = "10115", .ort = "Berlin", .land = "DE",
                  .ustIdNr = "DE123456789"};
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München", .land = "DE"};
  for (int i = 0; i < 500; ++i)
    d.positionen.push_back({.nr = std::to_string(i + 1), .artikel = "ART-" + std::to_string(i),
                            .beschreibung = Format("Artikel Nr. %d Sonderposten", i), .menge = "2",
                            .einheit = "H87", .einzelpreis = "12.35", .steuersatz = "19", .kategorie = "S",
                            .netto = "24.70"});
  // The totals are constants tied to the loop above: 500 * 24.70 = 12350.00, 19 % of it is
  // 2346.50, together 14696.50. A change to the line count or price must be carried over here and
  // into the amounts in Boden500.
  d.steuern.push_back({.kategorie = "S", .satz = "19", .basis = "12350.00", .betrag = "2346.50"});
  d.summen = {.positionen = "12350.00", .netto = "12350.00", .steuer = "2346.50", .brutto = "14696.50",
              .zahlbetrag = "14696.50"};
  d.zahlung.iban = "DE89370400440532013000";
  return d;
}

// Both benchmarks build their own instance, so neither sees the other's saves. ordner is declared
// first and therefore destroyed last, after st and dienst.
struct Aufbau {
  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  vorgang::Dienst dienst;
  int64_t id = 0;
  int64_t version = 0;
  rechnung::Daten d;
  rechnung::Feldstatusse felder;

  // Stops with false at the first step that fails; the callers then skip their measurement. The
  // order matters: the import yields the id under which the recognition and then the first draft
  // are saved.
  bool anlegen() {
    auto s = store::Oeffnen((ordner.pfad / "b.db").string());
    if (!s) return false;
    st = *s;
    auto a = std::make_shared<archiv::Dienst>();
    a->DB = st->DB;
    a->Ordner = ordner.pfad / "archiv";
    dienst.DB = st->DB;
    dienst.Archiv = a;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // import opens it.
    std::ofstream(ordner.pfad / "r.pdf", std::ios::binary) << "%PDF-1.7\n%%EOF\n";
    auto imp = dienst.Importieren((ordner.pfad / "r.pdf").string());
    if (!imp) return false;
    id = imp->vorgang.ID;
    if (!dienst.ErkennungSpeichern(id, seitenmodell(), "1", false)) return false;
    d = daten();
    // One status per position, keyed "positionen.0" to "positionen.499", so the saved status map
    // grows with the invoice.
    for (size_t i = 0; i < d.positionen.size(); ++i)
      felder[Format("positionen.%d", i)] = {.guete = "wahrscheinlich", .quelle = "text", .seite = 1,
                                            .box = rechnung::Box{1, 50, 100, 480, 9}};
    auto e = dienst.EntwurfSpeichern(id, 1, d, felder);
    if (!e) return false;
    // Later saves must start from the version and statuses the service returned, not from those
    // passed in.
    version = e->Version;
    felder = e->Felder;
    return true;
  }
};

void EntwurfSpeichern500(benchmark::State& state) {
  Aufbau a;
  if (!a.anlegen()) {
    state.SkipWithError("Aufbau");
    return;
  }
  int64_t i = 0;
  for (auto _ : state) {
    // The quantity goes 3, 2, 3 and so on, starting from 2, so every save carries a real change.
    // The net amount stays at 24.70 throughout.
    a.d.positionen[250].menge = (++i % 2) ? "3" : "2";
    auto e = a.dienst.EntwurfSpeichern(a.id, a.version, a.d, a.felder);
    // A save counts only if it raised the version by exactly one.
    if (!e || e->Version != a.version + 1) {
      state.SkipWithError("speichern");
      return;
    }
    // Without this the next save would name an outdated version.
    a.version = e->Version;
    a.felder = e->Felder;
  }
}
BENCHMARK(EntwurfSpeichern500)->Unit(benchmark::kMillisecond);

// The floor: the same JSON written into the draft row and the case header.
void Boden500(benchmark::State& state) {
  Aufbau a;
  if (!a.anlegen()) {
    state.SkipWithError("Aufbau");
    return;
  }
  // Serialised once, before the timing, so the floor holds no cost of producing JSON.
  std::string daten = *rechnung::DatenText(a.d);
  std::string felder = *JsonText(rechnung::ZuJson(a.felder));
  for (auto _ : state) {
    auto r = store::InTransaktion(*a.st->DB, [&](store::Transaktion& tx) -> Ergebnis<> {
      auto u = tx.Exec(
          "UPDATE entwurf SET daten = ?, felder = ?, geaendert = ?, version = version + 1 WHERE vorgang_id = ?",
          daten, felder, "2026-03-01T10:00:00Z", a.id);
      if (!u) return Fehlschlag(u.error());
      // Amounts go in as whole cents: 12350.00 becomes 1235000.
      auto k = tx.Exec(
          "UPDATE vorgang SET rechnungsnummer = ?, rechnungsdatum = ?, waehrung = ?, netto = ?, steuer = ?, "
          "brutto = ?, kurz = ?, dokumentart = ?, geaendert = ?, version = version + 1 WHERE id = ?",
          a.d.nummer, a.d.datum, a.d.waehrung, 1235000, 234650, 1469650, a.d.kurz, a.d.dokumentart,
          "2026-03-01T10:00:00Z", a.id);
      if (!k) return Fehlschlag(k.error());
      return {};
    });
    if (!r) {
      state.SkipWithError("Boden");
      return;
    }
  }
}
BENCHMARK(Boden500)->Unit(benchmark::kMillisecond);

}  // namespace
