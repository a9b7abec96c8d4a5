// Learning corrections from a release and applying them to a draft.
#include <gtest/gtest.h>

#include "internal/vorlage/vorlage.h"

namespace zelto::vorlage {
namespace {

// Base record that the tests in this file copy and edit. The first two units are equal only once
// blanks are trimmed. The IBAN, the register entry and the service date stay empty, so that
// filling one in counts as correcting an empty recognised value.
rechnung::Daten erkannterBeleg() {
  rechnung::Daten d;
  d.nummer = "R-1";
  d.datum = "2024-03-31";
  d.waehrung = "EUR";
  d.verkaeufer = {
      .name = "Muster GmbH", .strasse = "Hauptstr 1", .plz = "12345", .ort = "Musterstadt", .ustIdNr = "DE123456789"};
  d.kaeufer = {.name = "Kunde AG", .ort = "Beispielstadt"};
  d.positionen = {{.einheit = "Stk"}, {.einheit = " Stk "}, {.einheit = "h"}};
  d.zahlung.skonto.prozent = "2";
  return d;
}

TEST(Lernen, NurWasBeimAbsenderGleichBleibt) {
  const rechnung::Daten erkannt = erkannterBeleg();
  rechnung::Daten frei = erkannt;
  frei.nummer = "R-1a";                         // never learned
  frei.verkaeufer.strasse = " Hauptstraße 1 ";  // trimmed
  frei.verkaeufer.ustIdNr = "";                 // cleared: empty correction
  frei.verkaeufer.register_ = "HRB 12345";      // missed: empty recognised value
  frei.verkaeufer.name = "Muster GmbH ";        // only blanks differ: nothing
  frei.kaeufer.name = "Kunde AG & Co. KG";      // the buyer only for received invoices
  frei.zahlung.iban = "DE89370400440532013000";
  frei.zahlung.skonto.prozent = "3";    // deeper path: never
  frei.zahlung.faellig = "2024-04-30";  // not learnable
  frei.waehrung = "CHF";

  // Vectors compare element by element, so the order of the rules is part of the expectation. It
  // is alphabetical by path here, whatever order the edits above were made in. The correction is
  // stored trimmed: " Hauptstraße 1 " becomes "Hauptstraße 1".
  const std::vector<Regel> ausgang = {
      {.Pfad = "verkaeufer.register", .Erkannt = "", .Korrigiert = "HRB 12345"},
      {.Pfad = "verkaeufer.strasse", .Erkannt = "Hauptstr 1", .Korrigiert = "Hauptstraße 1"},
      {.Pfad = "verkaeufer.ustIdNr", .Erkannt = "DE123456789", .Korrigiert = ""},
      {.Pfad = "waehrung", .Erkannt = "EUR", .Korrigiert = "CHF"},
      {.Pfad = "zahlung.iban", .Erkannt = "", .Korrigiert = "DE89370400440532013000"},
  };
  EXPECT_EQ(Lernen("ausgang", erkannt, frei), ausgang);

  std::vector<Regel> eingang = ausgang;
  // The buyer's rule goes to the front, which keeps the list sorted by path. Everything else
  // learned is the same for both directions.
  eingang.insert(eingang.begin(), {.Pfad = "kaeufer.name", .Erkannt = "Kunde AG", .Korrigiert = "Kunde AG & Co. KG"});
  EXPECT_EQ(Lernen("eingang", erkannt, frei), eingang);

  // A release without any edit yields no rules, even for a received invoice, where the most fields
  // can be learned.
  EXPECT_TRUE(Lernen("eingang", erkannt, erkannt).empty());
}

// Pins which paths may be learned in which direction. Buyer fields depend on the direction. A bare
// group such as "verkaeufer" is refused, and so is a unit path with a concrete index, because
// units are learned under "positionen.*.einheit" instead.
TEST(Lernen, Lernbar) {
  struct Fall {
    const char* pfad;
    const char* richtung;
    bool lernbar;
  };
  const Fall faelle[] = {
      {"verkaeufer.rechtsinfo", "ausgang", true},
      {"verkaeufer.fax", "ausgang", false},
      {"kaeufer.plz", "eingang", true},
      {"kaeufer.plz", "ausgang", false},
      {"zahlung.bic", "ausgang", true},
      {"zahlung.kontoinhaber", "ausgang", true},
      {"zahlung.skonto.prozent", "eingang", false},
      {"zahlung.faellig", "eingang", false},
      {"waehrung", "ausgang", true},
      {"nummer", "eingang", false},
      {"verkaeufer", "eingang", false},
      {"positionen.0.einheit", "eingang", false},
  };
  for (const Fall& f : faelle) EXPECT_EQ(lernbar(f.pfad, f.richtung), f.lernbar) << f.pfad << " " << f.richtung;
}

TEST(Lernen, EinheitenNurBeiGleicherPositionszahl) {
  const rechnung::Daten erkannt = erkannterBeleg();
  rechnung::Daten frei = erkannt;
  frei.positionen[0].einheit = "Stück";
  frei.positionen[1].einheit = "Stk.";  // same recognised unit again: the first correction counts
  frei.positionen[2].einheit = "";      // cleared: no unit rule
  // Both "Stk" and " Stk " trim to the same recognised unit, so the two edits compete for one rule
  // and "Stück" from the first position wins. The cleared "h" gives nothing, unlike a cleared
  // seller field, which is learned as an empty correction.
  EXPECT_EQ(Lernen("ausgang", erkannt, frei),
            (std::vector<Regel>{{.Pfad = "positionen.*.einheit", .Erkannt = "Stk", .Korrigiert = "Stück"}}));

  // With three recognised and four released positions the lines can no longer be paired by index.
  // All unit rules are dropped, including the one for "Stück" that was learned just before.
  frei.positionen.push_back({.einheit = "Stk"});
  EXPECT_TRUE(Lernen("ausgang", erkannt, frei).empty());
}

TEST(Lernen, LeistungsdatumGleichRechnungsdatum) {
  const rechnung::Daten erkannt = erkannterBeleg();
  rechnung::Daten frei = erkannt;
  frei.leistungsdatum = frei.datum;
  // An ordinary correction next to the date, so that the test also shows where the date rule lands
  // in the result.
  frei.verkaeufer.ort = "Neustadt";
  // The rule holds no concrete date. "*" stands for any recognised value and "=datum" for a copy
  // of the invoice date, so it also fits the sender's next invoice with another date.
  const Regel regel = {.Pfad = "leistungsdatum", .Erkannt = "*", .Korrigiert = "=datum"};
  auto regeln = Lernen("ausgang", erkannt, frei);
  // Must stop the test on failure, because the next lines index into the vector.
  ASSERT_EQ(regeln.size(), 2u);
  EXPECT_EQ(regeln[0].Pfad, "verkaeufer.ort");
  EXPECT_EQ(regeln[1], regel);

  rechnung::Daten zeitraum = frei;
  // An end date turns the service date into a period, so only the rule for the town is left.
  zeitraum.leistungBis = "2024-04-30";
  EXPECT_EQ(Lernen("ausgang", erkannt, zeitraum).size(), 1u);

  rechnung::Daten schonErkannt = erkannt;
  // The service date was already recognised as equal to the invoice date, so there is nothing to
  // correct and again only the town remains.
  schonErkannt.leistungsdatum = erkannt.datum;
  EXPECT_EQ(Lernen("ausgang", schonErkannt, frei).size(), 1u);

  rechnung::Daten anderes = erkannt;
  // 15 March is not the invoice date of 31 March. A concrete service date is not learned as a
  // plain value either, so the result is empty.
  anderes.leistungsdatum = "2024-03-15";
  EXPECT_TRUE(Lernen("ausgang", erkannt, anderes).empty());
}

// Leaves Aktiv at its default. The tests that expect changes need that default to be true, since a
// switched off template applies nothing.
Vorlage vorlageMit(std::vector<Regel> regeln) {
  return {.ID = 7, .Name = "Muster GmbH", .Kennungen = {"ust:DE123456789"}, .Regeln = std::move(regeln)};
}

// The full text is compared, and it contains the template's name, so it has to match the name set
// in vorlageMit.
const char* const Hinweis =
    "Aus der Absender-Vorlage „Muster GmbH“ übernommen (aus Ihrer früheren Korrektur gelernt) – bitte prüfen.";

TEST(Anwenden, FelderNurBeiGleichemErkanntemWert) {
  const Vorlage v = vorlageMit({
      {.Pfad = "verkaeufer.strasse", .Erkannt = "Hauptstr 1", .Korrigiert = "Hauptstraße 1"},
      {.Pfad = "zahlung.iban", .Erkannt = "", .Korrigiert = "DE89370400440532013000"},
      {.Pfad = "verkaeufer.ort", .Erkannt = "Musterstadt", .Korrigiert = "Musterstadt"},  // already so
      {.Pfad = "verkaeufer.fax", .Erkannt = "", .Korrigiert = "0800"},                    // no such field
      {.Pfad = "waehrung", .Erkannt = "USD", .Korrigiert = "EUR"},
  });
  rechnung::Daten d = erkannterBeleg();
  // The leading blanks must not prevent the match with "Hauptstr 1".
  d.verkaeufer.strasse = "  Hauptstr 1";
  // The street has no status of its own: StatusSchluessel maps it to "verkaeufer.anschrift". That
  // entry starts with a page and a box so that the test can see them disappear.
  rechnung::Feldstatusse felder = {
      {"verkaeufer.anschrift", {.guete = "sicher", .quelle = "text", .seite = 1, .box = rechnung::Box{.seite = 1}}},
      {"waehrung", {.guete = "sicher", .quelle = "text"}}};

  const auto pfade = Anwenden(d, &felder, rechnung::StatusSchluessel, v);
  // Returned are the paths of the rules that changed something, not the status keys, and in the
  // order of the rules. The town already had the corrected value and is not reported.
  EXPECT_EQ(pfade, (std::vector<std::string>{"verkaeufer.strasse", "zahlung.iban"}));
  EXPECT_EQ(d.verkaeufer.strasse, "Hauptstraße 1");
  EXPECT_EQ(d.zahlung.iban, "DE89370400440532013000");
  EXPECT_EQ(d.waehrung, "EUR");
  // The old status is replaced as a whole. Page and box are gone, since the new value was not read
  // from that place in the document.
  EXPECT_EQ(felder.at("verkaeufer.anschrift"),
            (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "vorlage", .hinweis = Hinweis}));
  // A status is created even though the map had none for the IBAN, and this one is marked critical
  // while the address is not.
  EXPECT_EQ(
      felder.at("zahlung.iban"),
      (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "vorlage", .hinweis = Hinweis, .kritisch = true}));
  EXPECT_EQ(felder.at("waehrung").quelle, "text");

  // A street recognised differently stays; without a status map only the record changes.
  rechnung::Daten anders = erkannterBeleg();
  anders.verkaeufer.strasse = "Hauptstr. 1";
  anders.zahlung.iban = "DE02120300000000202051";
  // None of the five rules fits: the street differs by a full stop, the IBAN is no longer empty,
  // the town is already right, the fax path is unknown and the currency is not USD.
  EXPECT_TRUE(Anwenden(anders, nullptr, nullptr, v).empty());
  EXPECT_EQ(anders.verkaeufer.strasse, "Hauptstr. 1");

  // The path itself is the key when no function is given.
  rechnung::Daten ohneFunktion = erkannterBeleg();
  rechnung::Feldstatusse eigene;
  EXPECT_EQ(Anwenden(ohneFunktion, &eigene, nullptr, v).size(), 2u);
  EXPECT_TRUE(eigene.contains("verkaeufer.strasse"));
}

TEST(Anwenden, AusgeschalteteVorlageAendertNichts) {
  Vorlage v = vorlageMit({{.Pfad = "verkaeufer.strasse", .Erkannt = "Hauptstr 1", .Korrigiert = "Hauptstraße 1"}});
  v.Aktiv = false;
  rechnung::Daten d = erkannterBeleg();
  rechnung::Feldstatusse felder;
  EXPECT_TRUE(Anwenden(d, &felder, rechnung::StatusSchluessel, v).empty());
  // Compares the whole record, so a change to any field would show, not just one to the street.
  EXPECT_EQ(d, erkannterBeleg());
  EXPECT_TRUE(felder.empty());
}

TEST(Anwenden, EinheitAllerPositionen) {
  const Vorlage v = vorlageMit({{.Pfad = "positionen.*.einheit", .Erkannt = "Stk", .Korrigiert = "Stück"},
                                {.Pfad = "positionen.*.einheit", .Erkannt = "h", .Korrigiert = "Std."},
                                {.Pfad = "positionen.*.einheit", .Erkannt = "kg", .Korrigiert = "KGM"}});
  rechnung::Daten d = erkannterBeleg();
  rechnung::Feldstatusse felder;
  // Two rules change three positions, yet the shared path is reported once. The rule for "kg"
  // meets no position and has no effect.
  EXPECT_EQ(Anwenden(d, &felder, rechnung::StatusSchluessel, v), (std::vector<std::string>{"positionen.*.einheit"}));
  EXPECT_EQ(d.positionen[0].einheit, "Stück");
  EXPECT_EQ(d.positionen[1].einheit, "Stück");
  EXPECT_EQ(d.positionen[2].einheit, "Std.");
  EXPECT_TRUE(felder.empty());  // units carry no field status
}

TEST(Anwenden, Leistungsdatum) {
  const Vorlage v = vorlageMit({{.Pfad = "leistungsdatum", .Erkannt = "*", .Korrigiert = "=datum"}});
  struct Fall {
    const char* name;
    const char* leistungsdatum;
    const char* guete;  // status of "leistungsdatum", nullptr: none
    const char* datum;
    const char* erwartet;
    bool geaendert;
  };
  // The date is replaced when it is empty or its status is "unsicher". A value with a better
  // status, or with no status at all, is kept. Without an invoice date there is nothing to copy.
  const Fall faelle[] = {
      {"leer", "", nullptr, "2024-03-31", "2024-03-31", true},
      {"unsicher", "2024-03-01", "unsicher", "2024-03-31", "2024-03-31", true},
      {"wahrscheinlich", "2024-03-01", "wahrscheinlich", "2024-03-31", "2024-03-01", false},
      {"ohne Status", "2024-03-01", nullptr, "2024-03-31", "2024-03-01", false},
      {"ohne Rechnungsdatum", "", nullptr, "", "", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d = erkannterBeleg();
    d.datum = f.datum;
    d.leistungsdatum = f.leistungsdatum;
    // Set in every case to show that applying the rule also clears the end of the period.
    // Otherwise the service would start on 31 March and end on 15 March.
    d.leistungBis = "2024-03-15";
    rechnung::Feldstatusse felder;
    if (f.guete) felder["leistungsdatum"] = {.guete = f.guete, .quelle = "text"};
    const auto pfade = Anwenden(d, &felder, rechnung::StatusSchluessel, v);
    EXPECT_EQ(d.leistungsdatum, f.erwartet);
    EXPECT_EQ(pfade.size(), f.geaendert ? 1u : 0u);
    EXPECT_EQ(d.leistungBis, f.geaendert ? "" : "2024-03-15");
    if (f.geaendert) {
      EXPECT_EQ(felder.at("leistungsdatum").quelle, "vorlage");
    }
  }
}

}  // namespace
}  // namespace zelto::vorlage
