/*
 * Tests the Deep Scan merge on two levels: first the functions `leer`, `ergaenzen` and
 * `deepScanStatus` on plain values, then `DeepScanUebernehmen` on an imported case in a test
 * store. The fixture prepares a draft in memory, and `entwurfAnlegen` writes it to the store as
 * version 3, so a first takeover has to pass 3 and leaves version 4. The takeover tests compare
 * data, field statuses, case header and audit log with the state before, including for refused
 * calls, which must leave no trace.
 */
#include "internal/vorgang/deepscan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/vorgang.h"
#include "internal/vorgang/testhilfe.h"

namespace zelto::vorgang {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ merge rules

TEST(DeepScanRegeln, Leer) {
  struct Fall {
    const char* json;
    bool leer;
  };
  // For lists and objects only the number of elements counts, not what they hold: `[0]` and
  // `{"a":null}` are not empty. 0 and false count as values too.
  for (const Fall& f : std::initializer_list<Fall>{
           {"null", true}, {R"("")", true}, {R"(" \t ")", true}, {"[]", true}, {"{}", true},
           {R"("x")", false}, {"0", false}, {"false", false}, {"[0]", false}, {R"({"a":null})", false}})
    EXPECT_EQ(leer(Json::parse(f.json)), f.leer) << f.json;
}

// `s` is the stored draft and `d` the read-out. As `d` has no positions, `ergaenzen` leaves no key
// out and may fill positions and totals from the draft.
TEST(DeepScanRegeln, ErgaenzenOhnePositionen) {
  rechnung::Daten s, d;
  s.nummer = "R-1";
  s.verkaeufer.name = "Alt GmbH";
  s.verkaeufer.ort = "Berlin";
  s.zahlung.lastschrift = true;
  s.oeffentlich = true;
  s.hinweise = {"alt"};
  s.positionen = {{.beschreibung = "A", .netto = "10"}};
  s.summen.netto = "10";
  s.summen.brutto = "11.90";
  d.nummer = " ";  // blank: the draft's value stays
  d.verkaeufer.name = "Neu GmbH";
  // Lists are not merged element by element: a list with entries replaces the stored one as a
  // whole, so "alt" disappears.
  d.hinweise = {"neu", "zwei"};
  d.summen.brutto = "12.00";
  rechnung::Daten z = ergaenzen(d, s);
  EXPECT_EQ(z.nummer, "R-1");
  EXPECT_EQ(z.verkaeufer.name, "Neu GmbH");
  EXPECT_EQ(z.verkaeufer.ort, "Berlin") << "objects are completed member by member";
  EXPECT_FALSE(z.zahlung.lastschrift) << "a flag is never empty";
  EXPECT_TRUE(z.oeffentlich) << "the public flag is left out when off, so the stored one stays";
  EXPECT_EQ(z.hinweise, (std::vector<std::string>{"neu", "zwei"}));
  EXPECT_EQ(z.positionen, s.positionen);
  // The totals are completed one by one and not recalculated: the net of 10 comes from the draft,
  // the gross of 12.00 from the read-out.
  EXPECT_EQ(z.summen.netto, "10");
  EXPECT_EQ(z.summen.brutto, "12.00");
}

TEST(DeepScanRegeln, UnsicherOhneGrossUndKleinschreibung) {
  struct Fall {
    const char* schluessel;
    std::vector<std::string> unsicher;
    const char* guete;
  };
  // An entry matches only at whole path parts, because a dot is appended before the comparison:
  // "positionen.20.menge" does not begin with "positionen.2.", and "verkaeufer.nam." is no prefix
  // of "verkaeufer.name". " VERKAEUFER " is trimmed and lowered first and then covers all fields
  // below it.
  for (const Fall& f : std::initializer_list<Fall>{
           {"verkaeufer.ustIdNr", {"verkaeufer.ustidnr"}, "unsicher"},
           {"verkaeufer.ustIdNr", {" VERKAEUFER "}, "unsicher"},
           {"positionen.2", {"positionen.2.menge"}, "unsicher"},
           {"positionen.2", {"positionen.20.menge"}, "wahrscheinlich"},
           {"verkaeufer.name", {"verkaeufer.nam"}, "wahrscheinlich"},
           {"nummer", {"", "  "}, "wahrscheinlich"},
           {"nummer", {}, "wahrscheinlich"},
       }) {
    rechnung::Feldstatus s = deepScanStatus(f.schluessel, f.unsicher);
    EXPECT_EQ(s.guete, f.guete) << f.schluessel;
    EXPECT_EQ(s.quelle, "deepscan");
    EXPECT_EQ(s.hinweis, DeepScanHinweis);
    // `deepScanStatus` sets neither confirmation nor box nor page, so a field taken over starts
    // unconfirmed and points to no place in the original.
    EXPECT_FALSE(s.bestaetigt);
    EXPECT_FALSE(s.box);
    EXPECT_EQ(s.seite, 0);
  }
  // Whether a field is critical follows from its key alone, not from the uncertain entries.
  EXPECT_TRUE(deepScanStatus("summen.brutto", {}).kritisch);
  EXPECT_FALSE(deepScanStatus("verkaeufer.name", {}).kritisch);
}

// ------------------------------------------------------------ the takeover

rechnung::Feldstatus erkannt(bool bestaetigt = false) {
  // A status that `deepScanStatus` cannot produce, as its quality is never "sicher" and its source
  // is always "deepscan". A comparison therefore shows whether a status was kept or replaced.
  rechnung::Feldstatus s;
  s.guete = "sicher";
  s.quelle = "text";
  s.seite = 1;
  s.bestaetigt = bestaetigt;
  return s;
}

// Imports one file and holds a draft for it in `gespeichert` and `felder`. Both reach the store
// only through `entwurfAnlegen`, so a test can run before a draft exists or change the records
// first.
class DeepScanTest : public test::DienstTest {
 protected:
  void SetUp() override {
    DienstTest::SetUp();
    if (HasFatalFailure()) return;
    fs::path p = ordner.pfad / "rechnung.pdf";
    std::ofstream(p, std::ios::binary) << "%PDF-1.7\nA\n%%EOF\n";
    auto imp = dienst.Importieren(p.string());
    ASSERT_TRUE(imp) << imp.error().Text();
    id = imp->vorgang.ID;

    // The stored draft: five positions, one tax line, one allowance, totals.
    for (int i = 0; i < 5; ++i) {
      gespeichert.positionen.push_back({.beschreibung = Format("P%d", i), .netto = "10"});
      felder[Format("positionen.%d", i)] = erkannt();
    }
    gespeichert.nummer = "R-1";
    gespeichert.verkaeufer.name = "Verkauf GmbH";
    gespeichert.kaeufer.name = "Kauf AG";
    // The figures fit the positions: five times 10 give the base of 50, 19 % of it is 9.50, and
    // together they make 59.50.
    gespeichert.steuern = {{.kategorie = "S", .satz = "19", .basis = "50", .betrag = "9.50"}};
    gespeichert.nachlaesse = {{.grund = "Treue", .betrag = "1"}};
    gespeichert.summen = {.netto = "50", .steuer = "9.50", .brutto = "59.50", .zahlbetrag = "59.50"};
    felder["nummer"] = erkannt();
    felder["verkaeufer.name"] = erkannt();
    // The only confirmed status, needed to show that a takeover keeps a confirmation when the
    // value stays and drops it when the value changes.
    felder["kaeufer.name"] = erkannt(true);
    felder["steuern.0"] = erkannt();
    // Only the net total gets a status; the gross total has none, so a test can see one being
    // created for it.
    felder["summen.netto"] = erkannt();
  }

  // Writes the row directly, which lets the test choose the version. An ASSERT in here leaves only
  // this helper, not the calling test.
  void entwurfAnlegen() {
    auto dt = rechnung::DatenText(gespeichert);
    auto ft = JsonText(rechnung::ZuJson(felder));
    ASSERT_TRUE(st->DB->Exec(
        "INSERT INTO entwurf (vorgang_id, daten, felder, geaendert, version) VALUES (?, ?, ?, '2026-01-01T00:00:00Z', 3)",
        id, *dt, *ft));
  }
  int64_t zahl(const std::string& sql) { return st->DB->QueryRow(sql).value()->Ganz(0); }
  // A fingerprint of what a takeover writes: number of audit entries, versions of draft and case,
  // and the draft's data and statuses. Equal texts before and after mean that none of these
  // changed. The last query reads a draft row, so call it only once a draft exists.
  std::string stand() {
    return Format("%d/%d/%d/%s", zahl("SELECT count(*) FROM protokoll"),
                  zahl("SELECT COALESCE(sum(version), 0) FROM entwurf"), zahl("SELECT sum(version) FROM vorgang"),
                  st->DB->QueryRow("SELECT daten || felder FROM entwurf").value()->Text(0));
  }

  int64_t id = 0;
  rechnung::Daten gespeichert;
  rechnung::Feldstatusse felder;
};

TEST_F(DeepScanTest, ZusammenfuehrenUndStatus) {
  // `deepscan` fills an empty read-out; `pruefen` gets the draft after the takeover and the
  // statuses loaded just before it.
  struct Fall {
    const char* name;
    std::function<void(rechnung::Daten&)> deepscan;
    std::vector<std::string> unsicher;
    std::function<void(const Entwurf&, const rechnung::Feldstatusse& vorher)> pruefen;
  };
  const rechnung::Feldstatus ds = deepScanStatus("positionen.0", {});
  const std::vector<Fall> faelle = {
      {"zwei Positionen ersetzen fünf",
       [](rechnung::Daten& d) {
         // The first row equals the stored P0, so only the change of the count from 5 to 2 can
         // cause its new status.
         d.positionen = {{.beschreibung = "P0", .netto = "10"}, {.beschreibung = "Neu", .netto = "5"}};
       },
       {},
       [&](const Entwurf& e, const rechnung::Feldstatusse&) {
         ASSERT_EQ(e.Daten.positionen.size(), 2u);
         // With positions in the read-out, tax lines and allowances are not filled from the draft;
         // as the read-out has none, they end up empty.
         EXPECT_TRUE(e.Daten.steuern.empty());
         EXPECT_TRUE(e.Daten.nachlaesse.empty());
         EXPECT_EQ(e.Daten.summen, rechnung::Summen{}) << "totals come from Deep Scan alone, even empty";
         // Both rows get the Deep Scan status, the unchanged first one too: the count changed.
         EXPECT_EQ(e.Felder.at("positionen.0"), ds);
         EXPECT_EQ(e.Felder.at("positionen.1"), deepScanStatus("positionen.1", {}));
         // Old row statuses are not copied over, and new ones are written only up to the new
         // length: indices 0 and 1 for positions, none for tax lines.
         for (const char* weg : {"positionen.2", "positionen.3", "positionen.4", "steuern.0"})
           EXPECT_FALSE(e.Felder.contains(weg)) << weg;
         // The net total went from 50 to empty. That is a change as well, so the emptied field is
         // marked.
         EXPECT_EQ(e.Felder.at("summen.netto").quelle, "deepscan");
         EXPECT_EQ(e.Felder.at("nummer"), erkannt()) << "the number was left empty";
       }},
      {"ohne Positionen bleiben die des Entwurfs",
       [](rechnung::Daten& d) { d.summen.brutto = "60.00"; },
       {},
       [&](const Entwurf& e, const rechnung::Feldstatusse& vorher) {
         EXPECT_EQ(e.Daten.positionen, gespeichert.positionen);
         EXPECT_EQ(e.Daten.steuern, gespeichert.steuern);
         EXPECT_EQ(e.Daten.nachlaesse, gespeichert.nachlaesse);
         // Five rows before and after, and none changed: `zeilenStatus` hands on the stored
         // statuses.
         for (int i = 0; i < 5; ++i)
           EXPECT_EQ(e.Felder.at(Format("positionen.%d", i)), vorher.at(Format("positionen.%d", i))) << i;
         EXPECT_EQ(e.Felder.at("steuern.0"), vorher.at("steuern.0"));
         EXPECT_EQ(e.Daten.summen.brutto, "60.00");
         EXPECT_EQ(e.Daten.summen.netto, "50");
         EXPECT_EQ(e.Felder.at("summen.netto"), vorher.at("summen.netto"));
         EXPECT_EQ(e.Felder.at("summen.brutto").quelle, "deepscan");
         EXPECT_TRUE(e.Felder.at("summen.brutto").kritisch);
       }},
      {"leerer Käufername behält den gespeicherten",
       [](rechnung::Daten& d) { d.kaeufer.name = "   "; },
       {},
       [&](const Entwurf& e, const rechnung::Feldstatusse& vorher) {
         EXPECT_EQ(e.Daten.kaeufer.name, "Kauf AG");
         // The stored status is the confirmed one; as the merged name equals the old one, no
         // difference is reported and the confirmation survives.
         EXPECT_EQ(e.Felder.at("kaeufer.name"), vorher.at("kaeufer.name"));
       }},
      {"anderer Käufername ersetzt auch einen bestätigten Status",
       [](rechnung::Daten& d) { d.kaeufer.name = "Anders AG"; },
       {},
       [&](const Entwurf& e, const rechnung::Feldstatusse&) {
         EXPECT_EQ(e.Daten.kaeufer.name, "Anders AG");
         // The stored status was confirmed; the expected one is not, so the user has to confirm
         // the new name again.
         EXPECT_EQ(e.Felder.at("kaeufer.name"), deepScanStatus("kaeufer.name", {}));
       }},
      {"unverändert wiederholte Angaben behalten ihren Status",
       [&](rechnung::Daten& d) {
         d.nummer = " R-1 ";  // normalised first
         d.verkaeufer.name = "Verkauf GmbH";
         // Once positions are given, tax lines, allowances and totals come from the read-out
         // alone. They have to be repeated here, or they would count as emptied.
         d.positionen = gespeichert.positionen;
         d.steuern = gespeichert.steuern;
         d.nachlaesse = gespeichert.nachlaesse;
         d.summen = gespeichert.summen;
       },
       {},
       [&](const Entwurf& e, const rechnung::Feldstatusse& vorher) {
         // Comparing the whole map also shows that no status was added for fields that had none,
         // such as the gross total.
         EXPECT_EQ(e.Felder, vorher);
         EXPECT_EQ(e.Daten, gespeichert);
       }},
      {"unsicher ohne Rücksicht auf Groß- und Kleinschreibung",
       [](rechnung::Daten& d) {
         // Normalising turns this into "DE123456789" before the merge.
         d.verkaeufer.ustIdNr = "de 123456789";
         d.verkaeufer.ort = "Köln";
         // Three rows instead of five, so all of them are marked; the uncertain entry for the
         // quantity of row 2 lowers only that row.
         d.positionen = {{}, {}, {.beschreibung = "P2", .menge = "3", .netto = "10"}};
       },
       {"verkaeufer.ustidnr", "positionen.2.menge"},
       [&](const Entwurf& e, const rechnung::Feldstatusse&) {
         EXPECT_EQ(e.Daten.verkaeufer.ustIdNr, "DE123456789");
         EXPECT_EQ(e.Felder.at("verkaeufer.ustIdNr").guete, "unsicher");
         // The town has no status of its own: its change is recorded under the key of the address.
         EXPECT_EQ(e.Felder.at("verkaeufer.anschrift").guete, "wahrscheinlich");
         EXPECT_EQ(e.Felder.at("positionen.2").guete, "unsicher");
         EXPECT_EQ(e.Felder.at("positionen.1").guete, "wahrscheinlich");
       }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // Each case needs the draft at version 3 again, as the previous takeover raised it to 4. The
    // case row is not reset.
    ASSERT_TRUE(st->DB->Exec("DELETE FROM entwurf"));
    entwurfAnlegen();
    rechnung::Daten d;
    f.deepscan(d);
    // Loaded through the service, so that statuses are compared in the form they have after a
    // round trip through the store.
    auto vorher = dienst.EntwurfLaden(id);
    ASSERT_TRUE(vorher);
    auto e = dienst.DeepScanUebernehmen(id, 3, d, f.unsicher, nullptr);
    ASSERT_TRUE(e) << e.error().Text();
    EXPECT_EQ(e->Version, 4);
    f.pruefen(*e, vorher->Felder);
    auto geladen = dienst.EntwurfLaden(id);
    ASSERT_TRUE(geladen);
    EXPECT_EQ(geladen->Felder, e->Felder);
    EXPECT_EQ(geladen->Daten, e->Daten);
  }
}

TEST_F(DeepScanTest, KopfUndProtokoll) {
  entwurfAnlegen();
  int64_t fallVersion = dienst.Laden(id)->Version;
  rechnung::Daten d;
  d.nummer = "R-2";
  d.summen.brutto = "60.00";
  JsonSortiert figuren{{"seiten", 2}, {"modell", "m1"}};
  auto e = dienst.DeepScanUebernehmen(id, 3, d, {"nummer"}, figuren);
  ASSERT_TRUE(e) << e.error().Text();
  auto v = dienst.Laden(id);
  EXPECT_EQ(v->Status, "entwurf") << "an imported case becomes a draft";
  // The takeover raises the case version by exactly one, although it changes status, number and
  // amount.
  EXPECT_EQ(v->Version, fallVersion + 1);
  EXPECT_EQ(v->Rechnungsnummer, "R-2");
  // The header holds the amount in cents: "60.00" becomes 6000.
  EXPECT_EQ(v->Brutto, 6000);
  EXPECT_EQ(e->Geaendert, dienst.zeit()) << "the service clock";

  auto liste = *protokoll::Liste(*st->DB, "vorgang", 0, id, 0);
  ASSERT_EQ(liste[0].Aktion, "deep_scan");
  EXPECT_EQ(liste[0].ObjektID, id);
  EXPECT_EQ(liste[0].Zeit, dienst.zeit());
  // The run's own figures stay beside the added ones. Two changes are number and gross total; the
  // five positions are those kept from the draft.
  EXPECT_EQ(liste[0].Details, (JsonSortiert{{"seiten", 2},
                                            {"modell", "m1"},
                                            {"aenderungen", 2},
                                            {"positionen", 5},
                                            {"unsicher", {"nummer"}}}));

  // Without details and uncertain entries: a map of its own, no "unsicher".
  d.nummer = "R-3";
  // The draft is at version 4 after the first takeover. `d` still carries the gross of 60.00,
  // which the draft now has too, so only the number counts as a change.
  ASSERT_TRUE(dienst.DeepScanUebernehmen(id, 4, d, {}, nullptr));
  liste = *protokoll::Liste(*st->DB, "vorgang", 0, id, 0);
  EXPECT_EQ(liste[0].Details, (JsonSortiert{{"aenderungen", 1}, {"positionen", 5}}));
}

TEST_F(DeepScanTest, AbweisungenAendernNichts) {
  rechnung::Daten d;
  d.nummer = "R-9";
  // Without a draft the call fails before it compares versions, so the version passed here does
  // not matter.
  EXPECT_TRUE(dienst.DeepScanUebernehmen(id, 1, d, {}, nullptr).error().Ist(ErrKeinEntwurf));
  entwurfAnlegen();
  std::string vorher = stand();

  // The draft was edited while Deep Scan ran: the very error value of the draft operations.
  auto veraltet = dienst.DeepScanUebernehmen(id, 2, d, {}, nullptr);
  ASSERT_FALSE(veraltet);
  EXPECT_TRUE(veraltet.error().Ist(ErrEntwurfVeraltet));
  EXPECT_EQ(stand(), vorher);

  ASSERT_TRUE(dienst.Verwerfen(id, "doppelt"));
  // Discarding changes the case itself, so the state to compare with is taken again after it.
  vorher = stand();
  // The version 3 is right here, which leaves the status of the case as the reason for the
  // refusal.
  EXPECT_TRUE(dienst.DeepScanUebernehmen(id, 3, d, {}, nullptr).error().Ist(ErrVerworfen));
  EXPECT_EQ(stand(), vorher);
  ASSERT_TRUE(dienst.WiederAufnehmen(id));

  // Set directly in the table, since only the status matters here and a real release would need an
  // assignment and its checks first.
  ASSERT_TRUE(st->DB->Exec("UPDATE vorgang SET status = 'freigegeben' WHERE id = ?", id));
  vorher = stand();
  EXPECT_TRUE(dienst.DeepScanUebernehmen(id, 3, d, {}, nullptr).error().Ist(ErrFreigegeben));
  EXPECT_EQ(stand(), vorher);
  EXPECT_EQ(dienst.DeepScanUebernehmen(9999, 3, d, {}, nullptr).error().Text(), "Vorgang nicht gefunden");

  // An audit entry that cannot be written undoes the whole takeover.
  ASSERT_TRUE(st->DB->Exec("UPDATE vorgang SET status = 'entwurf' WHERE id = ?", id));
  vorher = stand();
  // Version and status are valid, so the call gets as far as the audit entry. Draft and header are
  // already written in the same transaction by then, and leaving without a commit has to undo
  // both.
  EXPECT_FALSE(dienst.DeepScanUebernehmen(id, 3, d, {}, JsonSortiert{{"passwort", "x"}}));
  EXPECT_EQ(stand(), vorher);
}

}  // namespace
}  // namespace zelto::vorgang
