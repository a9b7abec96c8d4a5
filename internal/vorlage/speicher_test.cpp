// Templates in the database: learning releases, finding a sender again,
// applying to its next draft, and the template page's operations.
#include <gtest/gtest.h>

#include <chrono>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorlage/vorlage.h"

namespace zelto::vorlage {
namespace {

using namespace std::chrono;
using Liste = std::vector<std::string>;

// Ten o'clock on the given day of March 2024. Fixed times make the stored timestamps predictable
// and, through different days, the order of the list.
zeit::Zeitpunkt tag(int d) { return sys_days{year{2024} / March / d} + hours{10}; }

// Each test gets a new fixture and with it an empty database file in its own temporary folder, so
// ids and counters do not carry over between tests.
class Vorlagen : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    db = (*s)->DB;
  }

  // Merken inside a transaction of its own, as the case service's release does.
  Gemerkt merken(const Liste& kennungen, std::string_view name, const std::vector<Regel>& regeln, zeit::Zeitpunkt t) {
    auto g = store::InTransaktion(*db, [&](store::Transaktion& tx) { return Merken(tx, kennungen, name, regeln, t); });
    EXPECT_TRUE(g) << g.error().Text();
    // A failed EXPECT does not end the test, so the error case needs a value of its own instead of
    // dereferencing a failed result.
    return g ? *g : Gemerkt{};
  }

  std::vector<Vorlage> alle() {
    auto l = liste(*db);
    EXPECT_TRUE(l) << l.error().Text();
    return l ? *l : std::vector<Vorlage>{};
  }

  std::optional<Vorlage> finden(const Liste& kennungen) {
    auto v = Finden(*db, kennungen);
    EXPECT_TRUE(v) << v.error().Text();
    return v ? *v : std::nullopt;
  }

  // Declared before db on purpose: members are destroyed in reverse order, so the fixture gives up
  // its hold on the database before the folder goes.
  store::test::TempOrdner ordner;
  std::shared_ptr<store::Datenbank> db;
};

const Regel Strasse = {.Pfad = "verkaeufer.strasse", .Erkannt = "Hauptstr 1", .Korrigiert = "Hauptstraße 1"};

// Follows one sender through four stored releases: created, confirmed, corrected differently and
// finally released without corrections.
TEST_F(Vorlagen, MerkenZaehltUndBestaetigt) {
  // Without corrections a new sender gets no template; without keys nothing is stored.
  EXPECT_FALSE(merken({"ust:DE123456789"}, "Muster GmbH", {}, tag(1)).vorlage);
  EXPECT_FALSE(merken({}, "Muster GmbH", {Strasse}, tag(1)).vorlage);
  EXPECT_TRUE(alle().empty());

  Gemerkt erst = merken({"ust:DE123456789", "kopf:0000000000000000"}, "Muster GmbH", {Strasse}, tag(1));
  ASSERT_TRUE(erst.vorlage);
  EXPECT_EQ(erst.neuOderGeaendert, 1);
  const std::string t1 = zeit::RFC3339(tag(1));
  // The rule passed in has no count and no time; both are set while storing, to 1 and to the time
  // of the release. Creation and change carry the same time at first.
  const Vorlage erwartet = {.ID = erst.vorlage->ID,
                            .Name = "Muster GmbH",
                            .Kennungen = {"ust:DE123456789", "kopf:0000000000000000"},
                            .Regeln = {{.Pfad = Strasse.Pfad,
                                        .Erkannt = Strasse.Erkannt,
                                        .Korrigiert = Strasse.Korrigiert,
                                        .Anzahl = 1,
                                        .Zuletzt = t1}},
                            .Aktiv = true,
                            .Gelernt = 1,
                            .Angewandt = 0,
                            .Angelegt = t1,
                            .Geaendert = t1};
  EXPECT_EQ(*erst.vorlage, erwartet);
  // Reads the row back, which also shows that keys and rules survive the way through their JSON
  // columns unchanged.
  EXPECT_EQ(alle(), std::vector<Vorlage>{erwartet});

  // The same correction again: confirmed, nothing new; keys grow, a blank name keeps the old one.
  Gemerkt zweit =
      merken({"ust:DE123456789", "iban:DE89370400440532013000", "kopf:0000000000000003"}, "  ", {Strasse}, tag(2));
  EXPECT_EQ(zweit.neuOderGeaendert, 0);
  Vorlage v = alle().at(0);
  EXPECT_EQ(v.ID, erwartet.ID);
  EXPECT_EQ(v.Name, "Muster GmbH");
  // The IBAN is appended behind the known keys. The second letterhead differs from the stored one
  // in only two bits and is not added.
  EXPECT_EQ(v.Kennungen, (Liste{"ust:DE123456789", "kopf:0000000000000000", "iban:DE89370400440532013000"}));
  EXPECT_EQ(v.Gelernt, 2);
  EXPECT_EQ(v.Regeln.at(0).Anzahl, 2);
  EXPECT_EQ(v.Regeln.at(0).Zuletzt, zeit::RFC3339(tag(2)));
  // The creation time stays at the first release, while the times of the rule and of the template
  // move on.
  EXPECT_EQ(v.Angelegt, t1);
  EXPECT_EQ(v.Geaendert, zeit::RFC3339(tag(2)));

  // Another correction of the same recognised value replaces it; a new rule is appended;
  // a release without rules still counts and renames.
  Regel andere = Strasse;
  andere.Korrigiert = "Hauptstraße 1a";
  const Regel ort = {.Pfad = "verkaeufer.ort", .Erkannt = "", .Korrigiert = "Musterstadt"};
  // Counts two: the replaced street correction and the appended rule for the town.
  EXPECT_EQ(merken({"ust:DE123456789"}, "Muster GmbH & Co. KG", {andere, ort}, tag(3)).neuOderGeaendert, 2);
  // Found by the IBAN alone, which the template only knows since the second release.
  EXPECT_EQ(merken({"iban:DE89370400440532013000"}, "Muster KG", {}, tag(4)).neuOderGeaendert, 0);
  v = alle().at(0);
  EXPECT_EQ(v.Name, "Muster KG");
  // Four stored releases. The two calls at the start that stored nothing are not counted.
  EXPECT_EQ(v.Gelernt, 4);
  ASSERT_EQ(v.Regeln.size(), 2u);
  EXPECT_EQ(v.Regeln[0].Korrigiert, "Hauptstraße 1a");
  // Was 2 before the correction was replaced and starts again at 1. The last release brought no
  // rules and left it alone.
  EXPECT_EQ(v.Regeln[0].Anzahl, 1);
  EXPECT_EQ(v.Regeln[1].Pfad, "verkaeufer.ort");
  EXPECT_EQ(alle().size(), 1u);
}

// Neither call may commit by itself. If learning or counting opened its own transaction, the new
// template would survive the rollback and the list would not be empty.
TEST_F(Vorlagen, MerkenGehoertZurTransaktionDesAufrufers) {
  {
    auto tx = db->Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(Merken(**tx, {"ust:DE123456789"}, "Muster GmbH", {Strasse}, tag(1)));
    ASSERT_TRUE(Angewandt(**tx, 1));
    (*tx)->Rollback();
  }
  EXPECT_TRUE(alle().empty());
}

TEST_F(Vorlagen, FindenUeberKennungOderBriefkopf) {
  const auto a = merken({"ust:DE111111111", "kopf:0000000000000000"}, "A", {Strasse}, tag(1)).vorlage;
  const auto b = merken({"stnr:1234567890", "kopf:00000000000003ff"}, "B", {Strasse}, tag(2)).vorlage;
  // Both optionals are dereferenced in the table below, so the test has to stop here if one is
  // empty.
  ASSERT_TRUE(a && b);

  struct Fall {
    const char* name;
    Liste kennungen;
    int64_t erwartet;  // 0: none
  };
  // The distance is the number of differing bits. Measured against an all-zero letterhead, ffc0 at
  // the front has ten bits set and is still accepted, while ffe0 has eleven and is not.
  const Fall faelle[] = {
      {"USt-IdNr.", {"ust:DE111111111"}, a->ID},
      {"eine der Kennungen", {"iban:DE89370400440532013000", "stnr:1234567890"}, b->ID},
      {"ohne Kennungen", {}, 0},
      {"fremde Kennung", {"ust:DE999999999"}, 0},
      {"Briefkopf genau", {"kopf:0000000000000000"}, a->ID},
      {"Briefkopf 10 Bit entfernt", {"kopf:00000000000003ff"}, b->ID},
      {"Briefkopf 10 Bit von A", {"kopf:ffc0000000000000"}, a->ID},
      {"Briefkopf 11 Bit von A", {"kopf:ffe0000000000000"}, 0},
      // The nearer letterhead wins; equal distances go to the newer template.
      {"näher an B", {"kopf:00000000000000ff"}, b->ID},
      {"gleich weit", {"kopf:000000000000001f"}, b->ID},
      // A's letterhead but another VAT number: another seller.
      {"widerspricht", {"ust:DE222222222", "kopf:0000000000000000"}, 0},
      // A kind the template does not hold does not contradict.
      {"andere Art", {"iban:DE89370400440532013000", "kopf:0000000000000000"}, a->ID},
  };
  for (const Fall& f : faelle) {
    auto v = finden(f.kennungen);
    // Ids of stored templates are never 0 here, so 0 can stand for not found in the comparison.
    EXPECT_EQ(v ? v->ID : 0, f.erwartet) << f.name;
  }
}

// Works on plain values without a database, since the outcome depends only on the two lists of
// keys.
TEST(Widerspricht, ErsteVorhandeneArtEntscheidet) {
  const Vorlage v = {.Kennungen = {"ust:DE111111111", "stnr:1234567890", "kopf:0000000000000000"}};
  EXPECT_FALSE(widerspricht({}, v));
  // The template holds no IBAN, so the document's IBAN can neither confirm nor contradict it.
  EXPECT_FALSE(widerspricht({"iban:DE89370400440532013000"}, v));
  // The equal VAT number comes first and settles it; the different tax number behind it is no
  // longer looked at.
  EXPECT_FALSE(widerspricht({"ust:DE111111111", "stnr:9999999999"}, v));
  // The same two keys in the other order give the opposite result, so the caller's order of keys
  // matters.
  EXPECT_TRUE(widerspricht({"stnr:9999999999", "ust:DE111111111"}, v));
  // The IBAN is skipped as a kind the template lacks, and the next key, a different VAT number,
  // decides.
  EXPECT_TRUE(widerspricht({"iban:DE89370400440532013000", "ust:DE222222222"}, v));
}

// From a recognised and corrected invoice to the next invoice of the same sender.
TEST_F(Vorlagen, GelerntUndBeimNaechstenBelegAngewandt) {
  // Builds one page whose lines differ only in the invoice number. The letterhead print is set by
  // hand, because the page is made from text. No line contains an IBAN, so the recognised value is
  // empty.
  auto beleg = [](std::string_view nummer, std::string_view kopf) {
    erkennung::Rohdaten r = erkennung::test::textseite({
        "Muster GmbH · Hauptstr 1 · 12345 Musterstadt",
        "Beispiel AG",
        "Am Markt 5",
        "54321 Beispielstadt",
        "Rechnung",
        "Rechnungsnummer: " + std::string(nummer),
        "Rechnungsdatum: 31.03.2024",
        "USt-IdNr.: DE 123 456 789",
    });
    r.Kopf = kopf;
    return r;
  };

  // The first invoice: recognised, corrected by the user, released.
  const erkennung::Rohdaten erste = beleg("R-1", "0a1b2c3d4e5f6a7b");
  const erkennung::Ergebnis erkannt = erkennung::Auswerten(erste);
  // The later expectations rest on these recognised values. If recognition changed, the test
  // should stop here and not fail further down in the learning part.
  ASSERT_EQ(erkannt.daten.verkaeufer.strasse, "Hauptstr 1");
  ASSERT_EQ(erkannt.daten.verkaeufer.ustIdNr, "DE123456789");
  rechnung::Daten frei = erkannt.daten;
  frei.verkaeufer.strasse = "Hauptstraße 1";
  frei.zahlung.iban = "DE89370400440532013000";
  // The third edit, but only two rules are expected below, because invoice numbers are not
  // learned.
  frei.nummer = "R-1/korrigiert";

  // Keys come from the recognised and from the corrected record. The first finds the next draft as
  // it will be recognised, the second adds what the user supplied, here the IBAN. Duplicates are
  // left out, then the letterhead follows.
  Liste kennungen = Kennungen(erkannt.daten);
  for (const std::string& k : Kennungen(frei)) {
    if (std::find(kennungen.begin(), kennungen.end(), k) == kennungen.end()) kennungen.push_back(k);
  }
  for (const std::string& k : Fingerabdruck(erste)) kennungen.push_back(k);
  const Gemerkt g = merken(kennungen, frei.verkaeufer.name, Lernen("ausgang", erkannt.daten, frei), tag(1));
  ASSERT_TRUE(g.vorlage);
  // The corrected street and the added IBAN.
  EXPECT_EQ(g.neuOderGeaendert, 2);
  EXPECT_EQ(g.vorlage->Kennungen, (Liste{"ust:DE123456789", "iban:DE89370400440532013000", "kopf:0a1b2c3d4e5f6a7b"}));

  // The second invoice of the same sender, with a slightly different letterhead scan.
  const erkennung::Rohdaten zweite = beleg("R-2", "0A1B2C3D4E5F6A7F");
  // Not const, because applying the template below changes both its record and its field statuses.
  erkennung::Ergebnis e = erkennung::Auswerten(zweite);
  // The VAT number alone already finds the template. The letterhead, which differs from the first
  // one by one bit and in upper case, would only be consulted if no such key matched.
  Liste dokument = Kennungen(e.daten);
  for (const std::string& k : Fingerabdruck(zweite)) dokument.push_back(k);

  // Finding, applying and counting share one transaction. The lambda returns an empty optional if
  // there is no template or if it changed nothing, so the counter then stays as it was.
  auto anwendung = store::InTransaktion(*db, [&](store::Transaktion& tx) -> Ergebnis<std::optional<Anwendung>> {
    auto v = Finden(tx, dokument);
    if (!v) return Fehlschlag(v.error());
    if (!*v) return std::optional<Anwendung>();
    Anwendung a{.VorlageID = (*v)->ID,
                .Name = (*v)->Name,
                .Pfade = Anwenden(e.daten, &e.felder, rechnung::StatusSchluessel, **v)};
    if (a.Pfade.empty()) return std::optional<Anwendung>();
    if (auto r = Angewandt(tx, a.VorlageID); !r) return Fehlschlag(r.error());
    return std::optional<Anwendung>(std::move(a));
  });
  ASSERT_TRUE(anwendung) << anwendung.error().Text();
  ASSERT_TRUE(*anwendung);
  // Compares the serialised texts, which pins the names of the members and the order of the paths.
  EXPECT_EQ(JsonText(ZuJson(**anwendung)).value(), JsonText(Json{{"vorlageId", g.vorlage->ID},
                                                                 {"name", "Muster GmbH"},
                                                                 {"pfade", {"verkaeufer.strasse", "zahlung.iban"}}})
                                                       .value());

  EXPECT_EQ(e.daten.verkaeufer.strasse, "Hauptstraße 1");
  EXPECT_EQ(e.daten.zahlung.iban, "DE89370400440532013000");
  EXPECT_EQ(e.daten.nummer, "R-2");  // numbers are never learned
  // The street is looked up under the status key of the address, the IBAN under its own path.
  for (const char* schluessel : {"verkaeufer.anschrift", "zahlung.iban"}) {
    const rechnung::Feldstatus& s = e.felder.at(schluessel);
    EXPECT_EQ(s.guete, "wahrscheinlich") << schluessel;
    EXPECT_EQ(s.quelle, "vorlage") << schluessel;
    EXPECT_EQ(s.hinweis,
              "Aus der Absender-Vorlage „Muster GmbH“ übernommen (aus Ihrer früheren Korrektur gelernt) – bitte "
              "prüfen.");
    // The value comes from the template, so there is no place in the document to highlight.
    EXPECT_FALSE(s.box);
  }
  EXPECT_EQ(alle().at(0).Angewandt, 1);

  // Switched off: still found, but changes nothing (and so is not counted).
  Dienst dienst(db);
  // Uses the service on the same database, so the change is seen by the free functions called
  // below.
  ASSERT_TRUE(dienst.AktivSetzen(g.vorlage->ID, false, tag(5)));
  // Without a letterhead print only the VAT number is left to find the template by.
  erkennung::Ergebnis dritte = erkennung::Auswerten(beleg("R-3", ""));
  auto v = finden(Kennungen(dritte.daten));
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->Aktiv);
  // Finding ignores the switch; it is Anwenden that respects it and returns no paths. The caller
  // would therefore not count a use.
  EXPECT_TRUE(Anwenden(dritte.daten, &dritte.felder, rechnung::StatusSchluessel, *v).empty());
  EXPECT_EQ(dritte.daten.verkaeufer.strasse, "Hauptstr 1");
}

// Both templates are learned at the same time, so at first only their ids decide the order.
TEST_F(Vorlagen, VorlagenSeite) {
  const int64_t a = merken({"ust:DE111111111"}, "A", {Strasse}, tag(1)).vorlage->ID;
  const Regel ort = {.Pfad = "verkaeufer.ort", .Erkannt = "", .Korrigiert = "Musterstadt"};
  const Regel plz = {.Pfad = "verkaeufer.plz", .Erkannt = "", .Korrigiert = "12345"};
  // Three rules, so that the middle one can be removed and the two around it checked.
  const int64_t b = merken({"ust:DE222222222"}, "B", {Strasse, ort, plz}, tag(1)).vorlage->ID;
  Dienst dienst(db);

  // Newest change first, the higher id first among equal times.
  auto namen = [&] {
    // Reads the list anew on each call, so every comparison below sees the current state of the
    // database.
    Liste n;
    const auto l = dienst.Liste().value();
    for (const Vorlage& v : l) n.push_back(v.Name);
    return n;
  };
  EXPECT_EQ(namen(), (Liste{"B", "A"}));
  // Switching also sets the time of change, which moves A in front of B although its id is lower.
  ASSERT_TRUE(dienst.AktivSetzen(a, false, tag(2)));
  EXPECT_EQ(namen(), (Liste{"A", "B"}));
  EXPECT_FALSE(dienst.Liste().value().at(0).Aktiv);
  ASSERT_TRUE(dienst.AktivSetzen(a, true, tag(2)));
  EXPECT_TRUE(dienst.Liste().value().at(0).Aktiv);

  // Index 1 is the rule for the town. Street and postcode must remain, in their old order.
  ASSERT_TRUE(dienst.RegelEntfernen(b, 1, tag(3)));
  const Vorlage vb = dienst.Liste().value().at(0);
  EXPECT_EQ(vb.ID, b);
  ASSERT_EQ(vb.Regeln.size(), 2u);
  EXPECT_EQ(vb.Regeln[0].Pfad, "verkaeufer.strasse");
  EXPECT_EQ(vb.Regeln[1].Pfad, "verkaeufer.plz");
  EXPECT_EQ(vb.Geaendert, zeit::RFC3339(tag(3)));

  struct Fall {
    const char* name;
    Ergebnis<> ergebnis;
  };
  // The calls run while the array is being initialised, one after the other, before any of them is
  // checked. After the removal B has two rules, so index 2 is the first one past the end.
  const Fall fehler[] = {
      {"Index -1", dienst.RegelEntfernen(b, -1, tag(4))},
      {"Index = Anzahl", dienst.RegelEntfernen(b, 2, tag(4))},
      {"Regel einer fremden Id", dienst.RegelEntfernen(999, 0, tag(4))},
      {"Aktiv einer fremden Id", dienst.AktivSetzen(999, true, tag(4))},
      {"Löschen einer fremden Id", dienst.Loeschen(999)},
  };
  for (const Fall& f : fehler) {
    // Must stop on an unexpected success, because the following lines read the error.
    ASSERT_FALSE(f.ergebnis) << f.name;
    EXPECT_EQ(f.ergebnis.error().Text(), "Die Absender-Vorlage gibt es nicht (mehr)") << f.name;
    EXPECT_TRUE(f.ergebnis.error().Ist(ErrUnbekannt)) << f.name;
  }
  // B is still first with its change of day 3, and both rules are there, so the rejected calls
  // with day 4 have written nothing.
  EXPECT_EQ(dienst.Liste().value().at(0).Regeln.size(), 2u);

  ASSERT_TRUE(dienst.Loeschen(a));
  // Deleting again changes no row and is reported as an error, not silently accepted.
  EXPECT_FALSE(dienst.Loeschen(a));
  EXPECT_EQ(namen(), (Liste{"B"}));
  // A deleted sender is learned afresh.
  EXPECT_EQ(merken({"ust:DE111111111"}, "A", {Strasse}, tag(5)).vorlage->Gelernt, 1);
}

TEST_F(Vorlagen, BeschaedigteSpaltenGebenLeereListen) {
  // Writes the rows directly, since learning would not produce such cells. X has a keys cell that
  // is not JSON and a rule whose path is a number. Y has a keys cell that is valid JSON but not an
  // array, and a rule with members missing.
  ASSERT_TRUE(
      db->Exec("INSERT INTO vorlage (name, kennungen, regeln, aktiv, gelernt, angewandt, angelegt, geaendert) "
               "VALUES ('X', '{kaputt', '[{\"pfad\": 3}]', 2, 1, 0, '2024-03-01T10:00:00Z', '2024-03-01T10:00:00Z'), "
               "('Y', 'null', '[{\"pfad\":\"waehrung\",\"anzahl\":2}]', 0, 1, 0, '2024-03-01T10:00:00Z', "
               "'2024-03-01T10:00:00Z')"));
  const auto l = alle();
  // Both rows are listed in spite of their damaged cells. Their times are equal, so Y with the
  // higher id comes first.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].Name, "X");
  EXPECT_TRUE(l[1].Kennungen.empty());
  EXPECT_TRUE(l[1].Regeln.empty());
  // The column holds 2: any value other than 0 counts as switched on.
  EXPECT_TRUE(l[1].Aktiv);
  EXPECT_TRUE(l[0].Kennungen.empty());
  // Missing members are no damage. They keep their defaults, and the rule is still read.
  EXPECT_EQ(l[0].Regeln, (std::vector<Regel>{{.Pfad = "waehrung", .Anzahl = 2}}));
  EXPECT_FALSE(l[0].Aktiv);
  // Pins the exact text, including the order of the members, and shows that unreadable columns
  // appear as empty arrays and not as null.
  EXPECT_EQ(JsonText(ZuJson(l[1])).value(),
            R"({"id":1,"name":"X","kennungen":[],"regeln":[],"aktiv":true,"gelernt":1,"angewandt":0,)"
            R"("angelegt":"2024-03-01T10:00:00Z","geaendert":"2024-03-01T10:00:00Z"})");
}

}  // namespace
}  // namespace zelto::vorlage
