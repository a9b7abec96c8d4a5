// The item table's sections and columns: section sums, article numbers,
// pages, rows whose text or amount stands on another line, columns no role
// reads, flat rates, notes under an item, other languages.
#include <gtest/gtest.h>

#include <array>

#include "internal/erkennung/intern.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"
#include "internal/erkennung/testhilfe_tabellenlauf.h"

namespace zelto::erkennung {
namespace {

using namespace tabellentest;

// A recapitulation under the last section's sum repeats each section with
// its sum ("Titel 01 …  1.620,71 €"): under its heading no line is an item,
// whichever word heads it; a row of that name with its own amount is one.
TEST(Tabelle, ZusammenstellungDerAbschnitteIstKeinPosten) {
  for (const std::string kopfzeile : {"Zusammenstellung", "Rekapitulation:", "Zusammenstellung der Titel"}) {
    Lauf r = lesen({{kopf(100),
                     {130, {{Nr, "01"}, {Text, "Elektroarbeiten"}}},
                     reihe(144, "01.10", "Kabel verlegen", "2", "10,00", "20,00"),
                     {158, {{Text, "Summe Titel 01 Elektroarbeiten"}, {Gesamt, "20,00"}}},
                     {180, {{Nr, "02"}, {Text, "Malerarbeiten"}}},
                     reihe(194, "02.10", "Streichen", "1", "7,00", "7,00"),
                     {208, {{Text, "Summe Titel 02 Malerarbeiten"}, {Gesamt, "7,00"}}},
                     {236, {{Text + 100, kopfzeile}}},
                     {250, {{Text + 100, "Titel 01 Elektroarbeiten"}, {Gesamt, "20,00 €"}}},
                     {264, {{Text + 100, "Titel 02 Malerarbeiten"}, {Gesamt, "7,00 €"}}},
                     {278, {{Text + 100, "Gesamtleistung netto"}, {Gesamt, "27,00 €"}}}}});
    EXPECT_EQ(netto(r.l), (std::vector<std::string>{"20.00", "7.00"})) << kopfzeile;
  }
  Lauf zeile = lesen({{kopf(100), reihe(114, "1", "Kabel verlegen", "2", "10,00", "20,00"),
                       reihe(128, "2", "Zusammenstellung", "1", "7,00", "7,00"),
                       {150, {{Menge, "Summe netto"}, {Gesamt, "27,00"}}}}});
  EXPECT_EQ(netto(zeile.l), (std::vector<std::string>{"20.00", "7.00"}));
}

TEST(Tabelle, AbschnittssummeSchliesstNurIhrenAbschnitt) {
  // "Summe Elektroarbeiten" under the heading "Elektroarbeiten" closes that
  // section only: the next heading is no text of the last item, and the rows
  // after it are read; "Nettosumme" then ends the table.
  Lauf r = lesen({{kopf(100),
                   {130, {{Text, "Elektroarbeiten"}}},
                   reihe(144, "1", "Kabel verlegen", "2", "10,00", "20,00"),
                   reihe(158, "2", "Dose setzen", "1", "5,00", "5,00"),
                   {172, {{Text, "Summe Elektroarbeiten"}, {Gesamt, "25,00"}}},
                   {200, {{Text, "Malerarbeiten"}}},
                   reihe(214, "3", "Streichen", "1", "7,00", "7,00"),
                   {228, {{Text, "Summe Malerarbeiten"}, {Gesamt, "7,00"}}},
                   {250, {{Text, "Gesamtbetrag"}, {Gesamt, "32,00"}}}}});
  ASSERT_EQ(r.l.daten.positionen.size(), 3u);
  EXPECT_EQ(r.l.daten.positionen[1].beschreibung, "Dose setzen");
  EXPECT_EQ(r.l.daten.positionen[2].netto, "7.00");
  EXPECT_EQ(r.l.daten.hinweise, (std::vector<std::string>{"Elektroarbeiten", "Malerarbeiten"}));
  EXPECT_EQ(r.l.summenZeilen, std::vector<int>{8});
  // A "Summe" line of a name no heading carries still ends the table.
  Lauf ohne = lesen({{kopf(100), reihe(114, "1", "Kabel verlegen", "2", "10,00", "20,00"),
                      {128, {{Text, "Summe Leistungen"}, {Gesamt, "20,00"}}},
                      reihe(142, "2", "Streichen", "1", "7,00", "7,00")}});
  EXPECT_EQ(ohne.l.daten.positionen.size(), 1u);
  // A total naming its section by the head's first words; the next head,
  // after the table's head repeated on the next page, opens a section too.
  Lauf lieferscheine = lesen({{kopf(100),
                               {130, {{Text, "Lieferschein 4711 vom 03.05.2024"}}},
                               reihe(144, "1", "Kabel verlegen", "2", "10,00", "20,00"),
                               {158, {{Text, "Summe Lieferschein 4711"}, {Gesamt, "20,00"}}}},
                              {kopf(100),
                               {117, {{Text, "Lieferschein 4712 vom 06.05.2024"}}},
                               reihe(131, "2", "Streichen", "1", "7,00", "7,00"),
                               {145, {{Text, "Summe Lieferschein 4712"}, {Gesamt, "7,00"}}}}});
  ASSERT_EQ(lieferscheine.l.daten.positionen.size(), 2u);
  EXPECT_EQ(lieferscheine.l.daten.positionen[0].beschreibung, "Kabel verlegen");
  // A scan that lost a blank in the total's label, or misread one letter of
  // its name, still closes that section only; a total of another name does not.
  auto scan = [](std::string_view summe) {
    const std::vector<Z> seite = {kopf(100),
                                  {130, {{Text, "Leistungen des Hauses"}}},
                                  reihe(144, "1", "Sarg Kiefer", "1", "20,00", "20,00"),
                                  {158, {{Text, std::string(summe)}, {Gesamt, "20,00"}}},
                                  {186, {{Text, "Fremdleistungen"}}},
                                  reihe(200, "2", "Sterbeurkunde", "3", "12,00", "36,00")};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(seite, 1, 90)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen.size();
  };
  EXPECT_EQ(scan("Summe Leistungendes Hauses"), 2u);
  EXPECT_EQ(scan("Summe Leistungendes"), 2u);
  EXPECT_EQ(scan("Summe Leistungen des Haises"), 2u);
  EXPECT_EQ(scan("SummeLeistungen des Hauses"), 2u);
  EXPECT_EQ(scan("Summe Lieferungen"), 1u);
}

// Columns that are not the description never end up in it: a number under a
// title cell that names number and text at once ("Pos. Bezeichnung"), and a
// code of an article column that the text layer glued to the first word of
// the description, with no blank, across the column's edge.
TEST(Tabelle, NummerUndCodeNichtImText) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::vector<std::array<std::string, 3>> soll;  // nr, artikel, beschreibung
  };
  const Z kombiniert{100, {{90, "Pos. Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}};
  const Z nurText{100, {{90, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}};
  const Z artikel{100, {{Nr, "Pos"}, {80, "Art.-Nr."}, {160, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}};
  const Z zweiArtikel{100, {{Nr, "Pos"}, {80, "Art.-Nr."}, {130, "Art.-Nr."}, {220, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}};
  const std::vector<Fall> faelle = {
      {"Nummer im Titel des Textes",
       {kombiniert, {114, {{100, "1 Kabel verlegen"}, {Menge, "2"}, {Einzel, "10,00"}, {Gesamt, "20,00"}}},
        {128, {{100, "2 Dose setzen"}, {Menge, "1"}, {Einzel, "5,00"}, {Gesamt, "5,00"}}}},
       {{"1", "", "Kabel verlegen"}, {"2", "", "Dose setzen"}}},
      // Without the number's title a count at the text's start is text.
      {"Titel ohne Nummer",
       {nurText, {114, {{100, "2 Dosen setzen"}, {Menge, "1"}, {Einzel, "5,00"}, {Gesamt, "5,00"}}}},
       {{"", "", "2 Dosen setzen"}}},
      {"Code an den Text geklebt",
       {artikel, {114, {{Nr, "1"}, {80, "4006381333931Schraube M8"}, {Menge, "2"}, {Einzel, "10,00"}, {Gesamt, "20,00"}}}},
       {{"1", "4006381333931", "Schraube M8"}}},
      {"zwei Artikelspalten",
       {zweiArtikel, {114, {{Nr, "1"}, {80, "KD-17"}, {130, "4006381333931Schraube M8"}, {Menge, "2"}, {Einzel, "10,00"}, {Gesamt, "20,00"}}}},
       {{"1", "KD-17", "Schraube M8"}}},
      // A code within the text column stays whole, and so does one whose
      // letters begin far from the column's edge.
      {"Code im Text",
       {artikel, {114, {{Nr, "1"}, {80, "A-1"}, {160, "M10X1000Gewinde"}, {Menge, "2"}, {Einzel, "10,00"}, {Gesamt, "20,00"}}}},
       {{"1", "A-1", "M10X1000Gewinde"}}},
      {"Grenze fern der Spalte",
       {artikel, {114, {{Nr, "1"}, {80, "4006Schraube aus Edelstahl"}, {Menge, "2"}, {Einzel, "10,00"}, {Gesamt, "20,00"}}}},
       {{"1", "", "4006Schraube aus Edelstahl"}}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Lauf r = lesen({f.zeilen});
    std::vector<std::array<std::string, 3>> ist;
    for (const auto& p : r.l.daten.positionen) ist.push_back({p.nr, p.artikel, p.beschreibung});
    EXPECT_EQ(ist, f.soll);
  }
}

// A code before the text is the article number; a description that merely
// mentions one, and numbers inside the text, stay as they are.
TEST(Tabelle, ArtikelnummerImBeschreibungsfeld) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::string beschreibung, artikel;
  };
  const Fall faelle[] = {
      {"im Text erwähnt",
       {reihe(114, "1", "Ersatzteil wie Art.-Nr. K65205", "1", "10,00", "10,00")},
       "Ersatzteil wie Art.-Nr. K65205", ""},
      // A code of letters and digits before the text is the article number.
      {"Code vor dem Text", {reihe(114, "1", "M39297 Vollmilch 3,5 %, 12 × 1 l", "24", "1,19", "28,56")},
       "Vollmilch 3,5 %, 12 × 1 l", "M39297"},
      {"Zahlen im Text", {reihe(114, "1", "Sekt 0,75 l", "6", "4,99", "29,94")}, "Sekt 0,75 l", ""},
      {"Jahreszahl vorn ist Text", {reihe(114, "1", "2024 Jahresabschluss", "1", "10,00", "10,00")},
       "2024 Jahresabschluss", ""},
      {"Nummer und Code über den Beträgen",
       {reihe(114, "1", "8091-836 Baustahlmatte Q188A", "", "", ""), reihe(128, "", "", "29", "42,60", "1.235,40")},
       "Baustahlmatte Q188A", "8091-836"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<Z> seite = {kopf(100)};
    seite.insert(seite.end(), f.zeilen.begin(), f.zeilen.end());
    seite.push_back({160, {{Menge, "Nettobetrag"}, {Gesamt, "100,00"}}});
    auto [l, ende] = lesen({seite});
    ASSERT_EQ(l.daten.positionen.size(), 1u);
    EXPECT_EQ(l.daten.positionen[0].beschreibung, f.beschreibung);
    EXPECT_EQ(l.daten.positionen[0].artikel, f.artikel);
  }
}

// A long statement of services and amounts over two pages: the carried-forward
// subtotals are no items, and every row of the second page is one.
TEST(Tabelle, LeistungenUndBetraegeUeberZweiSeiten) {
  std::vector<Z> seite1 = {{100, {{Text, "Leistung"}, {Gesamt, "Betrag"}}}};
  std::vector<Z> seite2 = {{60, {{Text, "Übertrag"}, {Gesamt, "150,00"}}}};
  for (int i = 0; i < 3; ++i) seite1.push_back({114.0 + 14 * i, {{Text, Format("Wartung Anlage %d", i + 1)}, {Gesamt, "50,00"}}});
  seite1.push_back({800, {{Text, "Übertrag"}, {Gesamt, "150,00"}}});
  for (int i = 0; i < 4; ++i) seite2.push_back({74.0 + 14 * i, {{Text, Format("Prüfung Gerät %d", i + 1)}, {Gesamt, "25,00"}}});
  seite2.push_back({140, {{Text, "Nettobetrag"}, {Gesamt, "250,00"}}});
  auto [l, ende] = lesen({seite1, seite2});
  EXPECT_EQ(netto(l), (std::vector<std::string>{"50.00", "50.00", "50.00", "25.00", "25.00", "25.00", "25.00"}));
  ASSERT_EQ(l.daten.positionen.size(), 7u);
  EXPECT_EQ(l.daten.positionen[3].beschreibung, "Prüfung Gerät 1");
}

// Each item's text on a line of its own, its values on the line below: the
// text belongs to the row under it, with or without a position number in
// front, and a second text line stays with its item.
TEST(Tabelle, TextUeberDerZeileSeinerWerte) {
  for (bool nummern : {false, true}) {
    SCOPED_TRACE(nummern ? "mit Positionsnummern" : "ohne Positionsnummern");
    auto text = [&](double y, std::string nr, std::string t) {
      return nummern ? reihe(y, nr, t, "", "", "") : reihe(y, "", t, "", "", "");
    };
    auto [l, ende] = lesen({{
        kopf(100),
        text(114, "1", "Beratung vor Ort"),
        reihe(128, "", "", "2 Std", "95,00", "190,00"),
        text(142, "2", "Fahrtkosten pauschal"),
        reihe(156, "", "", "1", "30,00", "30,00"),
        text(170, "3", "Kabel NYM 3x1,5"),
        reihe(184, "", "Ring zu 25 m", "", "", ""),
        reihe(198, "", "", "25 m", "1,20", "30,00"),
        reihe(212, "", "Nettobetrag", "", "", "250,00"),
    }});
    ASSERT_EQ(netto(l), (std::vector<std::string>{"190.00", "30.00", "30.00"}));
    const auto& p = l.daten.positionen;
    EXPECT_EQ(p[0].beschreibung, "Beratung vor Ort");
    EXPECT_EQ(p[0].menge, "2");
    EXPECT_EQ(p[0].einheit, "Std");
    EXPECT_EQ(p[1].beschreibung, "Fahrtkosten pauschal");
    EXPECT_EQ(p[2].beschreibung, "Kabel NYM 3x1,5\nRing zu 25 m");
    EXPECT_EQ(p[2].einzelpreis, "1.20");
    EXPECT_EQ(p[1].nr, nummern ? "2" : "");
    EXPECT_TRUE(l.daten.hinweise.empty());
    EXPECT_EQ(ende, 7);
  }
}

// A row's amount alone on the line below it, in the total column: both lines
// are one row, and the price at the row's right edge stays its price.
TEST(Tabelle, BetragEineZeileUnterDerZeile) {
  auto [l, ende] = lesen({{
      kopf(100),
      reihe(114, "1", "Beratung vor Ort", "2 Std", "95,00", ""),
      reihe(128, "", "", "", "", "190,00"),
      reihe(142, "2", "Kabel NYM 3x1,5", "25 m", "1,20", ""),
      reihe(156, "", "", "", "", "30,00"),
      reihe(170, "", "Nettobetrag", "", "", "220,00"),
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"190.00", "30.00"}));
  EXPECT_EQ(l.daten.positionen[0], (rechnung::Position{.nr = "1",
                                                       .beschreibung = "Beratung vor Ort",
                                                       .menge = "2",
                                                       .einheit = "Std",
                                                       .einzelpreis = "95.00",
                                                       .netto = "190.00"}));
  EXPECT_EQ(l.daten.positionen[1].einzelpreis, "1.20");
  EXPECT_EQ(ende, 4);
}

// A contract quantity in a column of its own beside the billed quantity,
// left or right of it: the quantity that with the price gives the amount is
// the item's quantity, the other one is neither quantity, price nor text.
TEST(Tabelle, VertragsmengeNebenDerMenge) {
  struct Fall {
    const char* name;
    std::string links, rechts;  // header cells at x 280 and 350
    std::string zeile1[2], zeile2[2];
  };
  const Fall faelle[] = {
      {"Vertragsmenge links", "Kontraktmenge", "Menge", {"10.000 l", "3.000 l"}, {"5.000 l", "1.200 l"}},
      {"Vertragsmenge rechts", "Menge", "Vertragsmenge", {"3.000 l", "10.000"}, {"1.200 l", "5.000"}},
      {"Vertragsmenge rechts mit Dezimalen", "Menge", "Vertrag", {"3.000 l", "10.000,00"}, {"1.200 l", "5.000,00"}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    auto [l, ende] = lesen({{
        {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {280, f.links}, {350, f.rechts}, {400, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
        {114, {{Nr, "1"}, {Text, "Heizöl EL"}, {280, f.zeile1[0]}, {350, f.zeile1[1]}, {400, "0,95"}, {Gesamt, "2.850,00"}}},
        {128, {{Nr, "2"}, {Text, "Diesel"}, {280, f.zeile2[0]}, {350, f.zeile2[1]}, {400, "1,20"}, {Gesamt, "1.440,00"}}},
    }});
    ASSERT_EQ(netto(l), (std::vector<std::string>{"2850.00", "1440.00"}));
    const auto& p = l.daten.positionen;
    EXPECT_EQ(p[0].menge, "3000");
    EXPECT_EQ(p[0].einheit, "l");
    EXPECT_EQ(p[0].einzelpreis, "0.95");
    EXPECT_EQ(p[0].beschreibung, "Heizöl EL");
    EXPECT_EQ(p[1].menge, "1200");
    EXPECT_EQ(p[1].einzelpreis, "1.20");
    EXPECT_EQ(p[1].beschreibung, "Diesel");
  }
}

// A statement's day in a column of its own left of the text is neither the
// position number nor an article code nor part of the text.
TEST(Tabelle, TagesspalteVorDemText) {
  auto [l, ende] = lesen({{
      {100, {{Nr, "Datum"}, {Text + 20, "Tätigkeit"}, {Menge, "Std."}, {Einzel, "Satz"}, {Gesamt, "Betrag"}}},
      {114, {{Nr, "05.02.2022"}, {Text + 20, "Tests und Dokumentation"}, {Menge, "9,00"}, {Einzel, "90,00 €"}, {Gesamt, "810,00 €"}}},
      {128, {{Nr, "08.02.2022"}, {Text + 20, "Workshop 2.OG"}, {Menge, "0,50"}, {Einzel, "90,00 €"}, {Gesamt, "45,00 €"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"810.00", "45.00"}));
  for (const auto& p : l.daten.positionen) {
    EXPECT_EQ(p.nr, "");
    EXPECT_EQ(p.artikel, "");
  }
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Tests und Dokumentation");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Workshop 2.OG");
  EXPECT_EQ(l.daten.positionen[1].menge, "0.5");
}

// The printed item text of a row set in cells, as the arithmetic reading
// takes it: value cells and a code of their own are left out, a position
// number and a code before the text too, numbers inside the text are kept.
TEST(Tabelle, PositionstextEinerZeile) {
  struct Fall {
    std::vector<T> teile;
    bool nrVorn;
    std::string text, artikel;
  };
  const Fall faelle[] = {
      {{{Nr, "1"}, {70, "869291"}, {Text, "Vollmilch 3,5 %, 12 × 1 l"}, {Menge, "24 Karton"}, {Einzel, "1,19"}, {Gesamt, "28,56"}},
       true, "Vollmilch 3,5 %, 12 × 1 l", ""},
      {{{Nr, "2 M39297 Sekt 0,75 l"}, {Menge, "6"}, {340, "Fl."}, {Einzel, "4,99"}, {Gesamt, "29,94"}},
       true, "Sekt 0,75 l", "M39297"},
      {{{Text, "Schrauben 4,5 x 40 mm"}, {Menge, "12 Pack"}, {Einzel, "3,10"}, {420, "19 % MwSt"}, {Gesamt, "37,20"}},
       false, "Schrauben 4,5 x 40 mm", ""},
      {{{Text, "3 Std. Fensterreinigung"}, {Gesamt, "90,00"}}, false, "3 Std. Fensterreinigung", ""},
      {{{Menge, "12"}, {Einzel, "3,10"}, {Gesamt, "37,20"}}, false, "", ""},
      // A typewriter face's blank split the text's unit off; the tax key is no text.
      {{{Text, "Mineralwasser 0,5"}, {198, "l"}, {Einzel, "1,79"}, {Gesamt, "A"}}, false, "Mineralwasser 0,5 l", ""},
      // A number that begins the text in its cell is text, a code in a cell of its own
      // and a quantity cell of an unlisted unit are not.
      {{{Nr, "1"}, {Text, "50667 Köln – 45127 Essen, Komplettladung"}, {Menge, "1 Tour"}, {Einzel, "890,00"}, {Gesamt, "890,00"}},
       true, "50667 Köln – 45127 Essen, Komplettladung", ""},
      {{{Nr, "33588"}, {Text, "Kalkammonsalpeter 27 % N"}, {Menge, "4 t"}, {Einzel, "310,00"}, {Gesamt, "1.240,00"}},
       false, "Kalkammonsalpeter 27 % N", ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(test::layout({{100, f.teile}}));
    ASSERT_EQ(l.zeilen.size(), 1u);
    const positionstext t = positionsTextLesen(l.zeilen[0], f.nrVorn);
    EXPECT_EQ(t.text, f.text) << l.zeilen[0].text;
    EXPECT_EQ(t.artikel, f.artikel) << l.zeilen[0].text;
  }
}

// Cells under a column the header titles but no role reads (the day, the
// card, the station of a fuel-card statement; a period right of the text)
// are no part of the description, and a day of the month is no position
// number. A text running on past its own title under such a column stays text.
TEST(Tabelle, SpaltenOhneRolleSindKeinText) {
  auto [l, ende] = lesen({{
      {100, {{40, "Datum"}, {80, "Karte"}, {120, "Station"}, {200, "Produkt"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Netto €"}}},
      {114, {{40, "07.07."}, {80, "*9815"}, {120, "Celle Ost"}, {200, "Super E10"}, {Menge, "45,23"}, {Einzel, "1,459"}, {Gesamt, "65,99"}}},
      {128, {{40, "09.07."}, {80, "*6204"}, {120, "A7 Allertal"}, {200, "AdBlue"}, {Menge, "10,00"}, {Einzel, "0,899"}, {Gesamt, "8,99"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"65.99", "8.99"}));
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Super E10");
  EXPECT_EQ(l.daten.positionen[0].nr, "");
  EXPECT_EQ(l.daten.positionen[0].einzelpreis, "1.459");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "AdBlue");

  auto [z, zEnde] = lesen({{
      {100, {{Nr, "Text"}, {150, "Zeitraum"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}},
      {114, {{Nr, "Lizenz Basic"}, {150, "01.10.2025 – 31.10.2025"}, {Menge, "5"}, {Einzel, "19,00"}, {Gesamt, "95,00"}}},
      {128, {{Nr, "Support-Paket Premium mit Rufbereitschaft"}, {Menge, "1"}, {Einzel, "99,00"}, {Gesamt, "99,00"}}},
  }});
  ASSERT_EQ(netto(z), (std::vector<std::string>{"95.00", "99.00"}));
  EXPECT_EQ(z.daten.positionen[0].beschreibung, "Lizenz Basic");
  EXPECT_EQ(z.daten.positionen[1].beschreibung, "Support-Paket Premium mit Rufbereitschaft");

  // A period wrapped in its cell: its second line holds no text of the item,
  // beside a line that continues the item's text it is left out of it.
  auto [m, mEnde] = lesen({{
      {100, {{Nr, "Mietobjekt / Leistung"}, {220, "Zeitraum"}, {Menge, "Anzahl"}, {Einzel, "Monatsbetrag"}, {Gesamt, "Betrag"}}},
      {114, {{Nr, "Nettokaltmiete Büro 2. OG"}, {220, "01.03.2026 –"}, {Menge, "1"}, {Einzel, "2.450,00"}, {Gesamt, "2.450,00"}}},
      {126, {{220, "31.03.2026"}}},
      {140, {{Nr, "Stellplatz Tiefgarage"}, {220, "01.03.2026 –"}, {Menge, "2"}, {Einzel, "85,00"}, {Gesamt, "170,00"}}},
      {152, {{Nr, "Nr. 14 und 15"}, {220, "31.03.2026"}}},
  }});
  ASSERT_EQ(netto(m), (std::vector<std::string>{"2450.00", "170.00"}));
  EXPECT_EQ(m.daten.positionen[0].beschreibung, "Nettokaltmiete Büro 2. OG");
  EXPECT_EQ(einfach(m.daten.positionen[1].beschreibung), "Stellplatz Tiefgarage Nr. 14 und 15");

  // A number column under a title of no role keeps its number as the position's.
  auto [n, nEnde] = lesen({{
      {100, {{Nr, "Zeile"}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}},
      reihe(114, "1", "Beratung", "2", "95,00", "190,00"),
  }});
  ASSERT_EQ(netto(n), (std::vector<std::string>{"190.00"}));
  EXPECT_EQ(n.daten.positionen[0].nr, "1");
  EXPECT_EQ(n.daten.positionen[0].beschreibung, "Beratung");
}

// A price cell that names its price unit or gives cent per unit holds the
// price of that many units: the unit price is the price of one, in euro.
// A price per month or per piece is the unit price as it stands.
TEST(Tabelle, PreisJePreiseinheitOderInCent) {
  struct Fall {
    std::string menge, preis, gesamt, einzelpreis;
  };
  const Fall faelle[] = {
      {"1.500 Stk", "18,40 je 100 Stk", "276,00", "0.184"},
      {"2.929 kWh", "33,96 ct/kWh", "994,69", "0.3396"},
      {"250 St.", "7,90 €/100 St.", "19,75", "0.079"},
      {"12 Monate", "8,74 €/Monat", "104,88", "8.74"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.preis);
    auto [l, ende] = lesen({{kopf(100), reihe(114, "1", "Arbeitspreis", f.menge, f.preis, f.gesamt)}});
    ASSERT_EQ(netto(l), (std::vector<std::string>{dezimal::Lesen(f.gesamt)->Text(2)}));
    const auto& p = l.daten.positionen[0];
    EXPECT_EQ(p.einzelpreis, f.einzelpreis);
    EXPECT_EQ(p.beschreibung, "Arbeitspreis");
  }
}

// A wholesaler's rows: a discount column with a percentage or the amount
// taken off, and a delivery note's line in one cell from the number column
// over the text, heading the rows below it: a note, not the last item's text.
TEST(Tabelle, RabattbetragUndLieferscheinzeile) {
  auto [l, ende] = lesen({{
      {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {260, "Menge"}, {300, "ME"}, {340, "Preis €"}, {420, "Rabatt"}, {Gesamt, "Betrag €"}}},
      {114, {{Nr, "Lieferschein 8012345 vom 03.03.2025"}}},
      {128, {{Nr, "1"}, {Text, "Sicherungsautomat B16"}, {260, "12"}, {300, "Stk"}, {340, "2,20"}, {420, "-1,85"}, {Gesamt, "24,55"}}},
      {142, {{Nr, "Lieferschein 8012399 vom 05.03.2025"}}},
      {156, {{Nr, "2"}, {Text, "Kabelbinder 4,8 x 200 mm"}, {260, "1.400"}, {300, "Stk"}, {340, "11,04 je 100 Stk"}, {420, "-10 %"}, {Gesamt, "139,10"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"24.55", "139.10"}));
  const auto& p = l.daten.positionen;
  EXPECT_EQ(p[0].beschreibung, "Sicherungsautomat B16");
  EXPECT_EQ(p[0].menge, "12");
  EXPECT_EQ(p[0].einzelpreis, "2.20");
  EXPECT_EQ(p[0].rabattProzent, "");
  EXPECT_EQ(p[1].beschreibung, "Kabelbinder 4,8 x 200 mm");
  EXPECT_EQ(p[1].menge, "1400");
  EXPECT_EQ(p[1].einzelpreis, "0.1104");
  EXPECT_EQ(p[1].rabattProzent, "10");
  EXPECT_EQ(l.daten.hinweise.size(), 2u);
}

// Article codes on lines of their own above each item (the table's first
// code stands above its first item) are the items' codes, none the text of
// the item above; the head of a VAT table by tax keys ends the table.
TEST(Tabelle, ArtikelcodeUeberDerPositionUndSteuerschluesselkopf) {
  auto [l, ende] = lesen({{
      kopf(100),
      {112, {{Text, "K50370"}}},
      reihe(124, "1", "Toner schwarz", "19 Stück", "163,93", "3.114,67"),
      {136, {{Text, "M90461"}}},
      reihe(148, "2", "Mineralwasser 0,7 l", "3 Kiste", "158,78", "476,34"),
      {166, {{270, "A = 19 %"}, {385, "B = 7 %"}, {494, "Gesamt"}}},
      {180, {{146, "Netto"}, {276, "3.114,67"}, {378, "476,34"}, {486, "3.591,01"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"3114.67", "476.34"}));
  const auto& p = l.daten.positionen;
  EXPECT_EQ(p[0].beschreibung, "Toner schwarz");
  EXPECT_EQ(p[0].artikel, "K50370");
  EXPECT_EQ(p[1].beschreibung, "Mineralwasser 0,7 l");
  EXPECT_EQ(p[1].artikel, "M90461");
  EXPECT_EQ(ende, 4);
}

// A fee schedule's rows: the single rate and the factor stand in columns the
// header gives no role, between the count and the amount. The factor is no
// quantity and the single rate no unit price (none is printed).
TEST(Tabelle, FaktorspalteIstKeineMenge) {
  auto [l, ende] = lesen({{
      {100, {{40, "GOT-Nr."}, {Text, "Leistung"}, {260, "Anzahl"}, {320, "Einfachsatz"}, {400, "Faktor"}, {Gesamt, "Betrag"}}},
      {114, {{40, "552"}, {Text, "Blutgasanalyse"}, {260, "2"}, {320, "23,09"}, {400, "2,5"}, {Gesamt, "115,45"}}},
      {128, {{40, "520"}, {Text, "Blutbild, groß"}, {260, "1"}, {320, "9,62"}, {400, "1,5"}, {Gesamt, "14,43"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"115.45", "14.43"}));
  const auto& p = l.daten.positionen;
  EXPECT_EQ(p[0].menge, "2");
  EXPECT_EQ(p[0].einzelpreis, "57.725");  // the amount ÷ the count
  EXPECT_EQ(p[0].beschreibung, "Blutgasanalyse");
  EXPECT_EQ(p[1].menge, "1");
  EXPECT_EQ(p[1].beschreibung, "Blutbild, groß");
}
// Beside a column of article numbers, a column titled "Artikel" holds the
// article's name: its description, without the package of the column after it.
TEST(Tabelle, ArtikelspalteNebenDerArtikelnummer) {
  auto [l, ende] = lesen({{
      {100, {{40, "Art.-Nr."}, {Text, "Artikel"}, {200, "Gebinde"}, {260, "Menge"}, {300, "Einh."}, {Einzel, "Preis €"}, {Gesamt, "Betrag €"}}},
      {114, {{40, "38339"}, {Text, "Pils Premium"}, {200, "20 x 0,5 l"}, {260, "13"}, {300, "Kasten"}, {Einzel, "15,06"}, {Gesamt, "195,78"}}},
      {128, {{40, "90001"}, {Text, "Pfand Kasten inkl. Flaschen"}, {260, "13"}, {300, "Kasten"}, {Einzel, "3,10"}, {Gesamt, "40,30"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"195.78", "40.30"}));
  EXPECT_EQ(l.daten.positionen[0], (rechnung::Position{.artikel = "38339",
                                                       .beschreibung = "Pils Premium",
                                                       .menge = "13",
                                                       .einheit = "Kasten",
                                                       .einzelpreis = "15.06",
                                                       .netto = "195.78"}));
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Pfand Kasten inkl. Flaschen");
}

// A flat rate prints neither quantity nor price, or a word in their place:
// its row is an item of its own, and the rows around it stay theirs. A
// subtotal of the same shape is none.
TEST(Tabelle, PauschaleOhneMengeUndPreis) {
  for (const char* stattPreis : {"", "pauschal", "psch."}) {
    Lauf r = lesen({{kopf(100),
                     reihe(114, "1", "Sarg Kiefer massiv, natur", "1", "1.250,00", "1.250,00"),
                     reihe(128, "2", "Überführung vom Sterbeort, bis 25 km", "", stattPreis, "210,00"),
                     reihe(142, "3", "Sterbeurkunde Standesamt", "3", "12,00", "36,00"),
                     {156, {{Text, "Zwischensumme"}, {Gesamt, "1.496,00"}}},
                     reihe(170, "4", "Hygienische Versorgung", "", "", "180,00"),
                     {190, {{Text, "Gesamtbetrag"}, {Gesamt, "1.676,00"}}}}});
    ASSERT_EQ(netto(r.l), (std::vector<std::string>{"1250.00", "210.00", "36.00", "180.00"})) << stattPreis;
    const auto& p = r.l.daten.positionen;
    // The word of the flat rate is its unit, as printed.
    EXPECT_EQ(p[1], (rechnung::Position{.nr = "2", .beschreibung = "Überführung vom Sterbeort, bis 25 km", .einheit = stattPreis,
                                        .netto = "210.00"}))
        << stattPreis;
    EXPECT_EQ(p[2].beschreibung, "Sterbeurkunde Standesamt");
    EXPECT_EQ(p[2].menge, "3");
    EXPECT_EQ(p[3].beschreibung, "Hygienische Versorgung");
  }
  // Where the header names neither quantity nor price, a line of words in
  // the price column is no flat rate: the table does not read it as a row.
  auto [n, nEnde] = lesen({{kopf(100), reihe(114, "1", "Beratung", "2", "95,00", "190,00"),
                            reihe(128, "", "Lieferung frei Haus", "", "ab Lager", "0,00")}});
  EXPECT_EQ(netto(n), (std::vector<std::string>{"190.00"}));
}

// A discount with a position number of its own and a percentage in its
// text, under the item it names, is an item of the table (a negative line),
// whose wrapped text stays with it.
TEST(Tabelle, NachlasszeileMitEigenerNummer) {
  Lauf r = lesen({{kopf(100),
                   reihe(114, "1", "Einzelunterricht Klavier 45 Min.", "4 Monat", "112,20", "448,80"),
                   reihe(128, "2", "Musikalische Früherziehung,", "4 Monat", "32,90", "131,60"),
                   reihe(140, "", "Gruppe (4-6 J.)", "", "", ""),
                   reihe(154, "3", "Geschwisterermäßigung 10 %", "", "", "-13,16"),
                   reihe(166, "", "auf Musikalische Früherziehung,", "", "", ""),
                   reihe(178, "", "Gruppe (4-6 J.)", "", "", ""),
                   reihe(192, "4", "Notenheft Klavierschule Band 1", "3 Stk", "18,40", "55,20"),
                   {210, {{Text, "Summe netto"}, {Gesamt, "622,44"}}}}});
  ASSERT_EQ(netto(r.l), (std::vector<std::string>{"448.80", "131.60", "-13.16", "55.20"}));
  const auto& p = r.l.daten.positionen;
  EXPECT_EQ(p[1].beschreibung, "Musikalische Früherziehung, Gruppe (4-6 J.)");
  EXPECT_EQ(p[2], (rechnung::Position{.nr = "3",
                                      .beschreibung = "Geschwisterermäßigung 10 % auf Musikalische Früherziehung, Gruppe (4-6 J.)",
                                      .netto = "-13.16"}));
  EXPECT_TRUE(r.l.daten.nachlaesse.empty());
}

// Headings in capitals open sections of the table; stars at the end of a
// text point to a footnote; a numbered row naming a charge is an item; a
// continuation note framed by dashes is no text.
TEST(Tabelle, AbschnitteFussnotenUndGebuehrzeilen) {
  Lauf r = lesen({{kopf(100),
                   reihe(114, "", "DOLMETSCHLEISTUNGEN", "", "", ""),
                   reihe(128, "1", "Simultandolmetschen, je", "2,5 Tag", "997,00", "2.492,50"),
                   reihe(140, "", "Dolmetscher/in", "", "", ""),
                   reihe(154, "", "REISE UND AUSLAGEN", "", "", ""),
                   reihe(168, "2", "Übernachtung Hotel *", "2 Nacht", "119,00", "238,00"),
                   reihe(182, "3", "Parkgebühren (Auslage) **", "", "", "8,28"),
                   reihe(196, "", "– Fortsetzung –", "", "", ""),
                   {210, {{Text, "Nettobetrag"}, {Gesamt, "2.738,78"}}}}});
  ASSERT_EQ(netto(r.l), (std::vector<std::string>{"2492.50", "238.00", "8.28"}));
  const auto& p = r.l.daten.positionen;
  EXPECT_EQ(p[0].beschreibung, "Simultandolmetschen, je Dolmetscher/in");
  EXPECT_EQ(p[1].beschreibung, "Übernachtung Hotel");
  EXPECT_EQ(p[2], (rechnung::Position{.nr = "3", .beschreibung = "Parkgebühren (Auslage)", .netto = "8.28"}));
}

// The column titles of a pharmaceutical wholesaler: the code "PZN" and the
// pharmacy's purchase price "AEP".
TEST(Tabelle, PharmagrosshandelKopf) {
  Lauf r = lesen({{{100, {{50, "PZN"}, {110, "Artikelbezeichnung"}, {330, "Menge"}, {370, "Einh."}, {410, "AEP €"},
                          {460, "Rab. %"}, {510, "Betrag €"}}},
                   {114, {{50, "07267589"}, {110, "Kompressionsstrümpfe Kl. 2"}, {340, "12"}, {370, "Paar"}, {415, "29,19"},
                          {515, "350,28"}}},
                   {128, {{50, "19066490"}, {110, "Einmalhandschuhe Nitril 100 St"}, {340, "30"}, {370, "Pck"}, {420, "8,72"},
                          {465, "3,0"}, {515, "253,75"}}},
                   {150, {{110, "Summe netto"}, {515, "604,03"}}}}});
  ASSERT_EQ(netto(r.l), (std::vector<std::string>{"350.28", "253.75"}));
  const auto& p = r.l.daten.positionen;
  EXPECT_EQ(p[0], (rechnung::Position{.artikel = "07267589", .beschreibung = "Kompressionsstrümpfe Kl. 2", .menge = "12",
                                      .einheit = "Paar", .einzelpreis = "29.19", .netto = "350.28"}));
  EXPECT_EQ(p[1].einzelpreis, "8.72");
  EXPECT_EQ(p[1].menge, "30");
  EXPECT_EQ(p[1].beschreibung, "Einmalhandschuhe Nitril 100 St");
}

// Under the last item on a page, a note that the table goes on overleaf is
// no text of that item; the header of a VAT table by keys under the last item
// ends the table and is no text of it either.
TEST(Tabelle, FortsetzungsvermerkUndKopfDerSteuertabelle) {
  auto [l, ende] = lesen({
      {kopf(100), reihe(114, "1", "Nutzung Trauerhalle", "1", "250,00", "250,00"), {130, {{Text, "Fortsetzung auf Seite 2"}}}},
      {kopf(60), reihe(74, "2", "Sterbeurkunde", "3", "12,00", "36,00"),
       {90, {{Text, "St"}, {200, "Satz"}, {Einzel, "Netto €"}, {Gesamt, "USt €"}}},
       {104, {{Text, "1"}, {200, "19 %"}, {Einzel, "286,00"}, {Gesamt, "54,34"}}}},
  });
  ASSERT_EQ(netto(l), (std::vector<std::string>{"250.00", "36.00"}));
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Nutzung Trauerhalle");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Sterbeurkunde");
}

// A line in clearly smaller type under an item is a note on it, no part of
// its text; a second line in the item's own type is.
TEST(Tabelle, KleingedruckteZeileUnterDerPosition) {
  Json seite = test::layoutSeite({kopf(100),
                                  reihe(114, "1", "Fotoproduktion Tagessatz", "1,5", "1.410,00", "2.115,00"),
                                  {124, {{Text, "Produktion Frühjahrskollektion am 24.11., Studio"}}},
                                  reihe(140, "2", "Bildbearbeitung und Retusche", "28", "32,50", "910,00"),
                                  {152, {{Text, "inklusive Farbkorrektur"}}}});
  seite["zeilen"][2]["h"] = 7.5;
  leser l = test::leserAus(test::modell(Json({{"seiten", {seite}}}).dump()));
  l.tabelleLesen();
  ASSERT_EQ(netto(l), (std::vector<std::string>{"2115.00", "910.00"}));
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Fotoproduktion Tagessatz");
  EXPECT_EQ(l.daten.hinweise, std::vector<std::string>{"Produktion Frühjahrskollektion am 24.11., Studio"});
  EXPECT_EQ(einfach(l.daten.positionen[1].beschreibung), "Bildbearbeitung und Retusche inklusive Farbkorrektur");

  // The sizes of the pieces sold, however small their type, describe the item.
  for (const char* masse : {"2 Stk. à 250 x 270 mm = 0,07 m², min. 0,50 m²", "1.220 x 1.490 mm",
                            "Zuschnitt 120 x 80 x 15 cm"}) {
    Json glas = test::layoutSeite({kopf(100), reihe(114, "1", "Floatglas 4 mm", "0,5", "69,00", "34,50"),
                                   {124, {{Text, masse}}},
                                   reihe(140, "2", "Anfahrt", "1", "35,00", "35,00")});
    glas["zeilen"][2]["h"] = 7.5;
    leser g = test::leserAus(test::modell(Json({{"seiten", {glas}}}).dump()));
    g.tabelleLesen();
    ASSERT_EQ(netto(g), (std::vector<std::string>{"34.50", "35.00"})) << masse;
    EXPECT_EQ(einfach(g.daten.positionen[0].beschreibung), std::string("Floatglas 4 mm ") + masse);
    EXPECT_TRUE(g.daten.hinweise.empty()) << masse;
  }
}

// On a scan a row's height is the ink of its line: a row that took a speck
// or a word of a sidebar into it stands taller than its type. A line under
// it no lower than every item row goes on with the item's text; a line in
// clearly smaller type stays a note.
TEST(Tabelle, ScanZeileUnterHoherReihe) {
  auto lauf = [](double hoehe) {
    Json seite = test::layoutSeite({kopf(100), reihe(114, "1", "Beratung", "2", "10,00", "20,00"),
                                    reihe(128, "2", "Abstimmungstermin beim", "1", "5,00", "5,00"),
                                    {140, {{Text, "Kunden vor Ort"}}},
                                    {160, {{Text, "Nettobetrag"}, {Gesamt, "25,00"}}}},
                                   1, 90);
    seite["zeilen"][2]["h"] = 13;
    seite["zeilen"][3]["h"] = hoehe;
    leser l = test::leserAus(test::modell(Json({{"seiten", {seite}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  const leser fortsetzung = lauf(9.5);
  ASSERT_EQ(fortsetzung.daten.positionen.size(), 2u);
  EXPECT_EQ(einfach(fortsetzung.daten.positionen[1].beschreibung), "Abstimmungstermin beim Kunden vor Ort");
  const leser notiz = lauf(7.5);
  ASSERT_EQ(notiz.daten.positionen.size(), 2u);
  EXPECT_EQ(notiz.daten.positionen[1].beschreibung, "Abstimmungstermin beim");
  EXPECT_EQ(notiz.daten.hinweise, std::vector<std::string>{"Kunden vor Ort"});
}

// The buyer's own number for an article, printed under the item, is no part
// of its text; a text that merely names a number stays.
TEST(Tabelle, KundenArtikelnummerUnterDerPosition) {
  for (const auto& [zeile, kunde] : {std::pair{"Ihre Materialnummer: K-58646", true}, std::pair{"Kunden-Art.-Nr. 4711", true},
                                     std::pair{"Ihre Art.-Nr.: MAT-31716", true}, std::pair{"Ihre Bestellung vom 03.05.", false},
                                     std::pair{"Kundennummer beachten", false}}) {
    EXPECT_EQ(kundenArtikelZeile(zeile), kunde) << zeile;
  }
  auto [l, ende] = lesen({{kopf(100), reihe(114, "1", "Kopierpapier A4, 80 g", "5", "4,20", "21,00"),
                           {126, {{Text, "Ihre Materialnummer: MAT-31716"}}},
                           reihe(140, "2", "Toner schwarz", "1", "59,00", "59,00")}});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"21.00", "59.00"}));
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Kopierpapier A4, 80 g");
}

// A French credit note: the unit price's title stacked around the header
// row ("Prix" over, "unitaire" under it), the total titled "Prix HT", units
// with their plural marked, quantities and prices without sign under
// negative totals, and the head of the tax breakdown, which carries the net
// total, closing the table.
TEST(Tabelle, FranzoesischeGutschrift) {
  constexpr double Menge = 344, Einzel = 410, Rem = 466, Ht = 513;
  auto [l, ende] = lesen({{
      {100, {{Einzel + 9, "Prix"}}},
      {108, {{150, "Description"}, {Menge, "Quantité"}, {Rem, "Rem."}, {Ht, "Prix HT"}}},
      {116, {{Einzel, "unitaire"}}},
      {130, {{34, "Nougat de l'Abbaye 250g"}, {Menge + 14, "5 Unit(s)"}, {Einzel + 22, "4,55 €"}, {Rem + 10, "10%"},
             {Ht + 16, "-20,48 €"}}},
      {144, {{34, "Huile d'olive à l'ancienne"}, {Menge + 14, "10 Liter(s)"}, {Einzel + 17, "19,80 €"},
             {Ht + 11, "-198,00 €"}}},
      {164, {{89, "Taxe"}, {188, "Base"}, {254, "Montant"}, {454, "Total HT"}, {Ht + 7, "-218,48 €"}}},
      {178, {{34, "TVA collectée (vente) 20,0%"}, {203, "-20,48 €"}, {279, "-4,10 €"}}},
  }});
  EXPECT_EQ(ende, 4);
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0], (rechnung::Position{.beschreibung = "Nougat de l'Abbaye 250g",
                                                       .menge = "-5",
                                                       .einheit = "Unit(s)",
                                                       .einzelpreis = "4.55",
                                                       .rabattProzent = "10",
                                                       .netto = "-20.48"}));
  EXPECT_EQ(l.daten.positionen[1], (rechnung::Position{.beschreibung = "Huile d'olive à l'ancienne",
                                                       .menge = "-10",
                                                       .einheit = "Liter(s)",
                                                       .einzelpreis = "19.80",
                                                       .netto = "-198.00"}));
  ASSERT_FALSE(l.summenZeilen.empty());
  EXPECT_EQ(l.summenZeilen.front(), 5);
}

// French amounts grouped by narrow no-break blanks, under a header of the
// usual French titles; a row whose negative total is not its quantity times
// its price keeps the quantity's sign.
TEST(Tabelle, FranzoesischeBetraegeMitSchmalenLeerzeichen) {
  auto [l, ende] = lesen({{
      {100, {{90, "Désignation"}, {300, "Qté"}, {380, "P.U. HT"}, {480, "Montant HT"}}},
      {114, {{90, "Échafaudage, location mensuelle"}, {300, "2"}, {380, "1\u202f250,00"}, {480, "2\u202f500,00"}}},
      {128, {{90, "Reprise de matériel"}, {300, "1"}, {380, "300,00"}, {480, "-150,00"}}},
      {150, {{300, "Total HT"}, {480, "2\u202f350,00 €"}}},
  }});
  EXPECT_EQ(ende, 2);
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0].einzelpreis, "1250.00");
  EXPECT_EQ(l.daten.positionen[0].netto, "2500.00");
  EXPECT_EQ(l.daten.positionen[1].menge, "1");
  EXPECT_EQ(l.daten.positionen[1].netto, "-150.00");
}

// An English table: thousands set apart by commas, hours as the unit, the
// subtotal closing the table.
TEST(Tabelle, EnglischeTabelle) {
  auto [l, ende] = lesen({{
      {100, {{90, "Description"}, {300, "Qty"}, {380, "Unit price"}, {480, "Amount"}}},
      {114, {{90, "Consulting, March 2024"}, {300, "12 hours"}, {380, "1,250.00"}, {480, "15,000.00"}}},
      {128, {{90, "Travel expenses"}, {300, "1"}, {380, "320.50"}, {480, "320.50"}}},
      {150, {{300, "Subtotal"}, {480, "15,320.50"}}},
  }});
  EXPECT_EQ(ende, 2);
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0], (rechnung::Position{.beschreibung = "Consulting, March 2024",
                                                       .menge = "12",
                                                       .einheit = "hours",
                                                       .einzelpreis = "1250.00",
                                                       .netto = "15000.00"}));
  EXPECT_EQ(l.daten.positionen[1].netto, "320.50");
}


// Units printed where the table has no unit column: after the unit price
// in its cell, as the word of a flat rate in the quantity's or the price's
// place (which is then no part of the text), or in brackets at the end of
// the text, wrapped or not. A unit after a price the row was not read with
// is none, nor a word in brackets that names no unit.
TEST(Tabelle, EinheitAusserhalbEinerEinheitenspalte) {
  struct Fall {
    std::string text, menge, preis, gesamt, beschreibung, einheit;
  };
  const Fall faelle[] = {
      {"Arbeitszeit Monteur", "1,5", "65,00 €/Std.", "97,50", "Arbeitszeit Monteur", "Std."},
      {"Anfahrt", "18", "1,20 € je km", "21,60", "Anfahrt", "km"},
      {"Profilzylinder 30/35 mm", "2", "14,90 € pro Stück", "29,80", "Profilzylinder 30/35 mm", "Stück"},
      {"Stellplatz Freifläche", "6", "35,00 €/Monat", "210,00", "Stellplatz Freifläche", "Monat"},
      {"Feuerstättenschau", "pauschal", "45,00", "45,00", "Feuerstättenschau", "pauschal"},
      {"Entsorgung Altmöbel pauschal", "pauschal", "", "69,00", "Entsorgung Altmöbel pauschal", "pauschal"},
      {"Containergestellung (Stück)", "2", "95,00", "190,00", "Containergestellung", "Stück"},
      {"Tastenbeläge erneuert (Kunststoff)", "3", "7,00", "21,00", "Tastenbeläge erneuert (Kunststoff)", ""},
      {"Entsorgung (psch.)", "", "", "80,00", "Entsorgung (psch.)", ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.text + " | " + f.menge + " | " + f.preis);
    auto [l, ende] = lesen({{kopf(100), reihe(114, "1", f.text, f.menge, f.preis, f.gesamt)}});
    ASSERT_EQ(l.daten.positionen.size(), 1u);
    const auto& p = l.daten.positionen[0];
    EXPECT_EQ(p.beschreibung, f.beschreibung);
    EXPECT_EQ(p.einheit, f.einheit);
    EXPECT_EQ(p.netto, dezimal::Lesen(f.gesamt)->Text(2));
  }

  // The unit in brackets on the wrapped text's last line.
  auto [w, wEnde] = lesen({{kopf(100), reihe(114, "1", "Basssaite umsponnen, neu", "4", "32,00", "128,00"),
                            {126, {{Text, "aufgezogen (Stück)"}}},
                            reihe(140, "2", "Stimmung Klavier, a' = 443 Hz", "1", "110,00", "110,00")}});
  ASSERT_EQ(netto(w), (std::vector<std::string>{"128.00", "110.00"}));
  EXPECT_EQ(einfach(w.daten.positionen[0].beschreibung), "Basssaite umsponnen, neu aufgezogen");
  EXPECT_EQ(w.daten.positionen[0].einheit, "Stück");
  EXPECT_EQ(w.daten.positionen[1].einheit, "");
}

// A period wrapped in a column of its own right of the text ("01.10.2024 –"
// over "30.04.2025"): the end of the period on the item's next line is no
// part of its text, while the text's own second line stays.
TEST(Tabelle, ZeitraumspalteUeberZweiZeilen) {
  auto [l, ende] = lesen({{
      {100, {{Nr, "Leistung"}, {200, "Zeitraum"}, {Menge, "Menge"}, {Einzel, "Preis €"}, {Gesamt, "Betrag €"}}},
      {114, {{Nr, "Winterlager Halle 2,"}, {200, "01.10.2024 –"}, {Menge, "7 Monate"}, {Einzel, "33,00"}, {Gesamt, "231,00"}}},
      {126, {{Nr, "Motorboot „Möwe“, Länge 8,40 m"}, {200, "30.04.2025"}}},
      {140, {{Nr, "Landstrom nach Zähler"}, {200, "01.10.2024 –"}, {Menge, "346 kWh"}, {Einzel, "0,43"}, {Gesamt, "148,78"}}},
      {152, {{200, "30.04.2025"}}},
      {166, {{Nr, "Kranen ein/aus"}, {Menge, "2 x"}, {Einzel, "116,00"}, {Gesamt, "232,00"}}},
  }});
  ASSERT_EQ(netto(l), (std::vector<std::string>{"231.00", "148.78", "232.00"}));
  EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), "Winterlager Halle 2, Motorboot „Möwe“, Länge 8,40 m");
  EXPECT_EQ(l.daten.positionen[0].einheit, "Monate");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Landstrom nach Zähler");
  EXPECT_EQ(l.daten.positionen[2].beschreibung, "Kranen ein/aus");
}

// A table of the service and its amount whose rows print the quantity with
// its unit in one cell and the price per unit beside it: quantity, unit and
// price are the item's where they give its amount (the recognition's
// arithmetic reads them from the text); else it is one unit at its amount.
TEST(Tabelle, MengeMitEinheitInEinerZelleUnterLeistungUndBetrag) {
  struct Fall {
    std::string menge, preis, betrag;
    std::string erwartetMenge, einheit, einzelpreis, beschreibung;
  };
  const Fall faelle[] = {
      {"530,51 m²", "11,32", "6.005,37", "530.51", "m²", "11.32", "Standfläche EG"},
      {"12 Mon.", "á 40,00 €", "480,00", "12", "Mon.", "40.00", "Standfläche EG"},
      {"1.200 kWh", "0,3125", "375,00", "1200", "kWh", "0.3125", "Standfläche EG"},
      // The numbers do not give the amount: the quantity stays in the text.
      {"12 Mon.", "40,00", "490,00", "1", "", "490.00", "Standfläche EG 12 Mon."},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.menge + " " + f.preis);
    const Ergebnis e = erkennen({{100, {{Text, "Leistung"}, {Gesamt, "Betrag"}}},
                                 {114, {{Text, "Standfläche EG"}, {Menge, f.menge}, {Einzel, f.preis}, {Gesamt, f.betrag}}},
                                 {140, {{Text, "Summe netto"}, {Gesamt, f.betrag}}}});
    ASSERT_EQ(e.daten.positionen.size(), 1U);
    const rechnung::Position& p = e.daten.positionen.front();
    EXPECT_EQ(p.menge, f.erwartetMenge);
    EXPECT_EQ(p.einheit, f.einheit);
    EXPECT_EQ(p.einzelpreis, f.einzelpreis);
    EXPECT_EQ(p.beschreibung, f.beschreibung);
  }
}

// A column of article numbers right of the description, its title stacked
// with a second code's ("Art.-Nr." over "EAN"), the codes on the text's
// lines above and below the row of values: no code stays in a description.
TEST(Tabelle, ArtikelspalteRechtsVomText) {
  Lauf r = lesen({{
      {97, {{320, "Art.-Nr."}}},
      {100, {{52, "#"}, {74, "Positionsbeschreibung"}, {420, "Menge"}, {470, "Einheit"}, {510, "Preis"}, {560, "Netto"}}},
      {104, {{320, "EAN"}}},
      {120, {{74, "DUEBEL-S8-NYLON"}, {320, "4471203"}}},
      {126, {{64, "1"}, {420, "25,00"}, {470, "Stk"}, {510, "2,06"}, {560, "51,50"}}},
      {132, {{74, "Spreizdübel"}, {320, "4006381333931"}}},
      {144, {{74, "SCHEIBE-A13"}, {320, "4471215"}}},
      {150, {{64, "2"}, {420, "500,00"}, {470, "Stk"}, {510, "0,13"}, {560, "65,00"}}},
      {156, {{74, "Unterlegscheibe"}, {320, "4012345678901"}}},
  }});
  ASSERT_EQ(netto(r.l), (std::vector<std::string>{"51.50", "65.00"}));
  for (const auto& p : r.l.daten.positionen) {
    for (const char* code : {"4471203", "4006381333931", "4471215", "4012345678901"}) {
      EXPECT_EQ(p.beschreibung.find(code), std::string::npos) << p.beschreibung;
    }
  }
  EXPECT_TRUE(r.l.daten.positionen[0].beschreibung.starts_with("DUEBEL-S8-NYLON")) << r.l.daten.positionen[0].beschreibung;
  EXPECT_TRUE(r.l.daten.positionen[1].beschreibung.starts_with("SCHEIBE-A13")) << r.l.daten.positionen[1].beschreibung;
  EXPECT_EQ(r.l.daten.positionen[0].artikel, "4471203");
}


// Where the arithmetic reading takes the items over (a fee passed on without
// VAT under the VAT is one more), an item the table read as well keeps the
// table's text: the cell of a column left of the text (a tariff reference)
// and the lines under that column are none of it.
TEST(Tabelle, UebernommenePositionenBehaltenDenTextDerTabelle) {
  constexpr double Ansatz = 75, Leistung = 170, Anzahl = 400, Satz = 450, Betrag = 500, Label = 230;
  const Ergebnis e = erkennen({{300, {{Ansatz, "Ansatz"}, {Leistung, "Leistung"}, {Anzahl, "Menge"}, {Satz, "Satz €"}, {Betrag, "Betrag €"}}},
                               {318, {{Ansatz, "Tarifst. 4.3"}, {Leistung, "Teilungsvermessung, Flurstück 263/5"}, {Anzahl, "1"}, {Satz, "2.250,00"}, {Betrag, "2.250,00"}}},
                               {327, {{Ansatz, "Zone II"}}},
                               {352, {{Ansatz, "Tarifst. 10.1"}, {Leistung, "Messtrupp im Außendienst"}, {Anzahl, "1,50 Std."}, {Satz, "118,00"}, {Betrag, "177,00"}}},
                               {380, {{Label, "Gebühren und Auslagen netto"}, {Betrag, "2.427,00"}}},
                               {395, {{Label, "Umsatzsteuer 19 %"}, {Betrag, "461,13"}}},
                               {410, {{Label, "Zwischensumme brutto"}, {Betrag, "2.888,13"}}},
                               {425, {{Label, "Gebühr Katasteramt (ohne USt)"}, {Betrag, "439,00"}}},
                               {440, {{Label, "Rechnungsbetrag"}, {Betrag, "3.327,13"}}}});
  std::vector<std::string> texte;
  for (const rechnung::Position& p : e.daten.positionen) texte.push_back(p.beschreibung + " | " + p.netto);
  EXPECT_EQ(texte, (std::vector<std::string>{"Teilungsvermessung, Flurstück 263/5 | 2250.00", "Messtrupp im Außendienst | 177.00",
                                             "Gebühr Katasteramt (ohne USt) | 439.00"}));
}

// So do its count and price where they give its amount: a count printed
// left of the text, read by the table's column of counts, is no word of
// the item (a charge on a share is one more item of the arithmetic).
TEST(Tabelle, UebernommenePositionenBehaltenMengeUndPreisDerTabelle) {
  constexpr double Anzahl = 75, Art = 117, Leistung = 162, Preis = 450, Betrag = 500, Label = 300;
  const Ergebnis e = erkennen({{300, {{Anzahl, "Menge"}, {Art, "Art.-Nr."}, {Leistung, "Leistung / Material"}, {Preis, "E-Preis"}, {Betrag, "Betrag"}}},
                               {318, {{Anzahl + 20, "1"}, {Leistung, "Anfahrt bis 15 km"}, {Preis, "89,00"}, {Betrag, "89,00"}}},
                               {336, {{Anzahl + 20, "6"}, {Leistung, "Arbeitszeit je Viertelstunde"}, {Preis, "19,50"}, {Betrag, "117,00"}}},
                               {354, {{Leistung, "Nachtzuschlag 50 % auf Anfahrt und Arbeitszeit"}, {Betrag, "103,00"}}},
                               {372, {{Anzahl, "2 St."}, {Art, "PZ-6391"}, {Leistung, "Profilzylinder 30/35 mm"}, {Preis, "68,90"}, {Betrag, "137,80"}}},
                               {400, {{Label, "Netto"}, {Betrag, "446,80"}}},
                               {415, {{Label, "+ 19 % MwSt."}, {Betrag, "84,89"}}},
                               {430, {{Label, "Gesamtbetrag EUR"}, {Betrag, "531,69"}}}});
  std::vector<std::string> posten;
  for (const rechnung::Position& p : e.daten.positionen) posten.push_back(p.menge + " | " + p.einzelpreis + " | " + p.beschreibung);
  EXPECT_EQ(posten, (std::vector<std::string>{"1 | 89.00 | Anfahrt bis 15 km", "6 | 19.50 | Arbeitszeit je Viertelstunde",
                                              "1 | 103.00 | Nachtzuschlag 50 % auf Anfahrt und Arbeitszeit",
                                              "2 | 68.90 | Profilzylinder 30/35 mm"}));
}

// A group begun on one page and summed on the next, under the header
// repeated there: its sum counts its items from the first page on, so the
// next group's heading and rows are still read.
TEST(Tabelle, GruppensummeUeberDenSeitenwechsel) {
  auto [l, ende] = lesen({{kopf(100), {118, {{Nr, "Kostenstelle 300 – Vertrieb"}}},
                           reihe(132, "1", "Waschprogramm Basis", "1", "8,40", "8,40"),
                           {146, {{Text, "Summe Kostenstelle 300 (1 Wäsche)"}, {Gesamt, "8,40"}}},
                           {164, {{Nr, "Kostenstelle 420 – Pflege Süd"}}},
                           reihe(178, "2", "Felgenreinigung", "1", "4,20", "4,20")},
                          {kopf(100), reihe(118, "3", "Waschprogramm Glanz", "1", "12,60", "12,60"),
                           {132, {{Text, "Summe Kostenstelle 420 (2 Wäschen)"}, {Gesamt, "16,80"}}},
                           {150, {{Nr, "Kostenstelle 410 – Pflege Nord"}}},
                           reihe(164, "4", "Transporter-Wäsche", "1", "18,50", "18,50"),
                           {178, {{Text, "Summe Kostenstelle 410 (1 Wäsche)"}, {Gesamt, "18,50"}}},
                           {200, {{Menge, "Summe netto"}, {Gesamt, "43,70"}}}}});
  EXPECT_EQ(netto(l), (std::vector<std::string>{"8.40", "4.20", "12.60", "18.50"}));
}

// Credit notes and corrections under headers of the firm's own words: the
// first title names no role ("Vorgang"), a unit or a price per unit titles
// a value column ("kg", "je kg"), the text's and the amount's titles stand
// with a rate's only, or net, VAT and gross stand per row. Rows carry their
// signs (quantity × price = amount with them); a charge named by its rate
// of the credited row is an item at that rate, with the row's sign; a
// cancelled row beside the one billed anew gives both; the line of the
// items' sum in the document's words ends the table.
TEST(Tabelle, GutschriftenUndKorrekturen) {
  using P = rechnung::Position;
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::vector<P> posten;
    int ende;  // the table's last line: the sum line under it is none of it
  };
  const std::vector<Fall> faelle = {
      {"Titel ohne Rolle, Zuschlag auf die Zeile",
       {{100, {{90, "Vorgang"}, {300, "Menge"}, {380, "Preis €"}, {480, "Betrag €"}}},
        {114, {{90, "Rücknahme Paletten, beschädigt"}, {300, "-12"}, {380, "4,50"}, {480, "-54,00"}}},
        {128, {{90, "Entsorgungszuschlag 5 % auf die Rücknahme"}, {480, "-2,70"}}},
        {150, {{300, "Summe netto"}, {480, "-56,70 €"}}}},
       {P{.beschreibung = "Rücknahme Paletten, beschädigt", .menge = "-12", .einzelpreis = "4.50", .netto = "-54.00"},
        P{.beschreibung = "Entsorgungszuschlag 5 % auf die Rücknahme", .netto = "-2.70"}},
       2},
      {"Einheit und Preis je Einheit als Titel",
       {{100, {{90, "Warenrückgabe"}, {300, "kg"}, {380, "je kg"}, {480, "Betrag €"}}},
        {114, {{90, "Saatgut Sommerhafer, ungeöffnet"}, {300, "-25"}, {380, "3,20"}, {480, "-80,00"}}},
        {136, {{300, "Nettobetrag"}, {480, "-80,00 €"}}}},
       {P{.beschreibung = "Saatgut Sommerhafer, ungeöffnet", .menge = "-25", .einheit = "kg", .einzelpreis = "3.20",
          .netto = "-80.00"}},
       1},
      {"Storno und Neuberechnung",
       {{100, {{50, "Pos."}, {90, "Text"}, {380, "USt %"}, {480, "Betrag €"}}},
        {114, {{50, "1"}, {90, "Storno Wartung Mai"}, {380, "19"}, {480, "-240,00"}}},
        {128, {{50, "2"}, {90, "Wartung Mai, Tarif Basis"}, {380, "19"}, {480, "215,00"}}},
        {150, {{300, "Summe netto"}, {480, "-25,00 €"}}}},
       {P{.nr = "1", .beschreibung = "Storno Wartung Mai", .menge = "1", .einzelpreis = "-240.00", .steuersatz = "19",
          .kategorie = "S", .netto = "-240.00"},
        P{.nr = "2", .beschreibung = "Wartung Mai, Tarif Basis", .menge = "1", .einzelpreis = "215.00",
          .steuersatz = "19", .kategorie = "S", .netto = "215.00"}},
       2},
      {"Netto, Steuer und Brutto je Zeile",
       {{100, {{90, "Text"}, {420, "netto €"}, {465, "MwSt. €"}, {512, "brutto €"}}},
        {114, {{90, "Honorar anteilig 30 % wegen Kündigung"}, {412, "-900,00"}, {460, "-171,00"}, {506, "-1.071,00"}}},
        {136, {{300, "Erstattung netto"}, {510, "-900,00 €"}}},
        {150, {{300, "19 % MwSt."}, {510, "-171,00 €"}}}},
       {P{.beschreibung = "Honorar anteilig 30 % wegen Kündigung", .menge = "1", .einzelpreis = "-900.00",
          .netto = "-900.00"}},
       1},
  };
  for (const Fall& f : faelle) {
    auto [l, ende] = lesen({f.zeilen});
    EXPECT_EQ(l.daten.positionen, f.posten) << f.name;
    EXPECT_EQ(ende, f.ende) << f.name;
  }
}

// Items grouped per person: a heading over each group, its sum in a column
// of its own right of the items' amounts. The sums are no items and the
// column no amount of theirs; the headings are no text of the items.
TEST(Tabelle, GruppenMitSummenspalte) {
  auto [l, ende] = lesen({{
      {100, {{90, "Leistung"}, {300, "USt"}, {380, "netto €"}, {480, "Summe €"}}},
      {114, {{90, "Kursgast: Max Muster"}}},
      {128, {{90, "Seminar Tabellenkalkulation"}, {300, "7 %"}, {380, "450,00"}}},
      {142, {{90, "Raummiete Seminarhaus"}, {300, "19 %"}, {386, "58,00"}}},
      {156, {{90, "Summe Max Muster"}, {480, "508,00"}}},
      {170, {{90, "Kursgast: Erika Beispiel"}}},
      {184, {{90, "Seminar Präsentieren"}, {300, "7 %"}, {380, "390,00"}}},
      {198, {{90, "Summe Erika Beispiel"}, {480, "390,00"}}},
      {220, {{300, "Nettobetrag"}, {470, "898,00 €"}}},
  }});
  EXPECT_EQ(netto(l), (std::vector<std::string>{"450.00", "58.00", "390.00"}));
  ASSERT_EQ(l.daten.positionen.size(), 3u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Seminar Tabellenkalkulation");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Raummiete Seminarhaus");
  EXPECT_EQ(l.daten.positionen[2].beschreibung, "Seminar Präsentieren");
  EXPECT_EQ(l.daten.positionen[0].steuersatz, "7");
  EXPECT_LE(ende, 7);
}

}  // namespace
}  // namespace zelto::erkennung
