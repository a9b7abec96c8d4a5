// The item table on scans: amounts, units, quantities and descriptions the
// engine misread, and specks it took for cells.
#include <gtest/gtest.h>

#include <array>

#include "internal/erkennung/ablauf.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"
#include "internal/erkennung/testhilfe_tabellenlauf.h"

namespace zelto::erkennung {
namespace {

using namespace tabellentest;

TEST(Tabelle, OcrBetraegeOhneKomma) {
  // OCR lost the comma of a total or read it as ";": mended where quantity
  // times price gives it; a total that does not add up stays unread.
  auto lauf = [](std::optional<int> g, const std::string& gesamt) {
    const std::vector<Z> zeilen = {kopf(100), reihe(114, "1", "Beratung", "9", "30,21", gesamt),
                                   {128, {{Text, "Nettobetrag"}, {Gesamt, "271,89"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  for (const std::string gesamt : {"27189", "27189 €", "271;89"}) {
    const auto p = lauf(90, gesamt);
    ASSERT_EQ(p.size(), 1u) << gesamt;
    EXPECT_EQ(p[0].netto, "271.89") << gesamt;
  }
  EXPECT_TRUE(lauf(90, "27190").empty());
  EXPECT_TRUE(lauf(std::nullopt, "27189").empty());
}

TEST(Tabelle, OcrBetragAusMengeMalPreis) {
  // A total the engine read with digits lost or gained ("5.731222", "99€")
  // is the product of quantity and unit price where that product lies within
  // two digits of what was read; the item is then uncertain. A total misread
  // digit for digit or printed in full form stays as read, and a text page
  // reads nothing into it.
  auto lauf = [](std::optional<int> g, const std::string& menge, const std::string& preis, const std::string& gesamt,
                 const std::string& netto) {
    const std::vector<Z> zeilen = {kopf(100), reihe(114, "8", "Kaffeebohnen 1 kg", menge, preis, gesamt),
                                   {128, {{Text, "Nettobetrag"}, {Gesamt, netto}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  struct Fall {
    std::string menge, preis, gesamt, netto, soll;
    bool repariert;
  };
  const Fall faelle[] = {
      {"27", "211,56", "5.731222", "5.712,12", "5712.12", true},
      {"4", "24,99", "99€", "99,96", "99.96", true},
      {"27", "211,56", "6.930,44", "5.712,12", "6930.44", false},
      // A total in full form is read as printed: the quantity lost its comma.
      {"85", "97,00", "824,50", "824,50", "824.50", false},
  };
  for (const Fall& f : faelle) {
    const leser l = lauf(90, f.menge, f.preis, f.gesamt, f.netto);
    ASSERT_EQ(l.daten.positionen.size(), 1u) << f.gesamt;
    EXPECT_EQ(l.daten.positionen[0].netto, f.soll) << f.gesamt;
    if (f.repariert) {
      EXPECT_EQ(l.felder.at("positionen.0").guete, rechnung::GueteUnsicher) << f.gesamt;
    }
  }
  EXPECT_TRUE(lauf(std::nullopt, "27", "211,56", "5.731222", "5.712,12").daten.positionen.empty());
}

TEST(Tabelle, OcrBetragMitAngeklebtemSteuerschluessel) {
  // The quantity stands first, a tax key column follows the total, and the
  // scan glued the key to a total that lost its comma ("3425A" for 37,25 A,
  // "71.118" for 77,11 B): the total is quantity × price, the key stays a
  // cell of its own, the item is uncertain. A total without comma that is
  // two digits off the product stays unread.
  constexpr double Anz = 100, Bez = 130, Preis = 400, Betrag = 480, Ust = 525;
  auto lauf = [&](const std::string& betrag) {
    const std::vector<Z> zeilen = {
        {100, {{Anz, "Anz."}, {Bez, "Bezeichnung"}, {Preis, "Einzelpreis"}, {Betrag, "Betrag"}, {Ust, "USt"}}},
        {114, {{Anz, "2"}, {Bez, "Plakat A1 Fotopapier"}, {Preis, "15,44"}, {Betrag, "30,88"}, {Ust, "A"}}},
        {128, {{Anz, "65"}, {Bez, "Farbkopie A3"}, {Preis, "0,573"}, {Betrag, betrag}}},
        {142, {{Bez, "Summe netto"}, {Betrag, "68,13 €"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  for (const char* betrag : {"3425A", "37.258", "3425 A"}) {
    const leser l = lauf(betrag);
    ASSERT_EQ(l.daten.positionen.size(), 2u) << betrag;
    EXPECT_EQ(l.daten.positionen[1].netto, "37.25") << betrag;
    EXPECT_EQ(l.daten.positionen[1].menge, "65") << betrag;
    EXPECT_EQ(l.felder.at("positionen.1").guete, rechnung::GueteUnsicher) << betrag;
  }
  const leser l = lauf("3485A");
  EXPECT_TRUE(l.daten.positionen.size() < 2 || l.daten.positionen[1].netto != "37.25");
}

TEST(Tabelle, OcrSteuerschluesselUndZuschlagszeilen) {
  // A wholesaler's scan (parts as the engine gave them): a tax key column
  // right of the totals, its title read into the total's ("Betrag € St");
  // the key glued to a total ("8,421"), a surcharge line with count and
  // price in its text ("&" for "à") whose total lost its comma ("5013")
  // and whose key was read as "l". Every row stays an item with its own
  // total; a mended total leaves the item uncertain. Where the page's keys
  // stand apart in fewer than three rows, no total is parted.
  auto lauf = [](const std::string& angeklebt, bool schluessel) {
    const std::string k = schluessel ? "1" : "";
    std::vector<Z> zeilen = {
        {213, {{54, "Pos."}, {87, "Artikel"}, {143, "Bezeichnung"}, {374, "Menge ME"}, {449, "Preis €"}, {500, "Betrag € St"}}},
        {242, {{55, "10"}, {87, "9393797"}, {143, "NYCWY 4x25/16 mm² SM"}, {390, "125"}, {410, "m"}, {457, "27,93"}, {504, "3.491,25"}, {544, k}}},
        {255, {{143, "Metallzuschlag Cu 8,450 kg & 5,9327"}, {516, "5013"}, {544, "l"}}},
        {269, {{54, "30"}, {88, "1683497"}, {143, "H07V-K 1x6 mm² grün-gelb"}, {389, "450"}, {410, "m"}, {462, "0,89"}, {511, "400,50"}, {544, k}}},
        {283, {{54, "50"}, {87, "6658423"}, {143, "Kabelschelle 8-12 mm, 100 Stück"}, {400, "1"}, {410, "Pck"}, {462, "8,42"}, {516, angeklebt}}},
        {297, {{54, "60"}, {88, "7105686"}, {143, "H07V-K 1x6 mm² grün-gelb"}, {389, "250"}, {410, "m"}, {462, "0,87"}, {512, "217,50"}, {544, k}}},
        {325, {{334, "Summe netto"}, {504, "4.167,80 €"}}}};
    for (Z& z : zeilen) std::erase_if(z.teile, [](const T& t) { return t.text.empty(); });
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  const leser l = lauf("8,421", true);
  ASSERT_EQ(l.daten.positionen.size(), 5u);
  const char* netto[] = {"3491.25", "50.13", "400.50", "8.42", "217.50"};
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(l.daten.positionen[k].netto, netto[k]) << k;
  EXPECT_EQ(l.daten.positionen[1].beschreibung.rfind("Metallzuschlag Cu", 0), 0u);
  EXPECT_EQ(l.felder.at("positionen.1").guete, rechnung::GueteUnsicher);
  EXPECT_EQ(l.daten.positionen[3].menge, "1");
  // The row's key is a part of its own again, except where the page's keys
  // do not stand apart.
  auto letzterTeil = [](const leser& x) {
    for (const zeile& z : x.zeilen) {
      if (z.text.starts_with("50   6658423")) return z.teile.back().Text;
    }
    return std::string();
  };
  EXPECT_EQ(letzterTeil(l), "1");
  EXPECT_EQ(letzterTeil(lauf("8,421", false)), "8,421");
}

TEST(Tabelle, OcrSteuertabelleMitVerlesenemTitel) {
  // The header of the VAT table under the items ends them on a scan also
  // where the engine misread one of its four titles, as the printed header
  // ends them on a text page: its rows are no items.
  auto lauf = [](std::optional<int> g, std::vector<T> titel) {
    const std::vector<Z> zeilen = {kopf(100),
                                   reihe(114, "1", "OSB-Platte 18 mm", "168", "10,18", "1.710,24"),
                                   reihe(128, "2", "Trittschalldämmung 3 mm", "129", "2,16", "278,64"),
                                   {156, std::move(titel)},
                                   {170, {{Menge - 20, "19%"}, {Einzel - 30, "1"}, {Einzel + 10, "1.710,24"}, {Gesamt, "324,95"}}},
                                   {184, {{Menge - 20, "7%"}, {Einzel - 30, "2"}, {Einzel + 10, "278,64"}, {Gesamt, "19,50"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  const std::vector<T> verlesen = {{Menge - 30, "MwsSt.-Satz"}, {Einzel - 30, "Schl."}, {Einzel + 10, "Netto"}, {Gesamt, "MwSt."}};
  const auto p = lauf(90, verlesen);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].beschreibung, "Trittschalldämmung 3 mm");
  EXPECT_EQ(lauf(std::nullopt, {{Menge - 30, "MwSt.-Satz"}, {Einzel - 30, "Schl."}, {Einzel + 10, "Netto"}, {Gesamt, "MwSt."}}).size(), 2u);
}

TEST(Tabelle, OcrVerlorenerPreistitel) {
  // The scan lost the unit price's title: rows that print a price read it
  // where quantity × price gives the total; a row without one stays as read.
  const std::vector<Z> zeilen = {
      {100, {{76, "Pos."}, {117, "Leistung"}, {329, "Menge"}, {373, "Einheit"}, {510, "GP€"}}},
      {114, {{76, "1"}, {117, "Beratung und Planung"}, {359, "2"}, {373, "Std."}, {448, "111,87"}, {502, "223,74"}}},
      {128, {{76, "5"}, {115, "Anfahrtspauschale"}, {359, "6"}, {373, "Psch."}, {459, "9,82"}, {508, "58,92"}}},
      {142, {{76, "6"}, {117, "Entsorgung"}, {359, "1"}, {373, "Psch."}, {502, "40,00"}}},
      {156, {{117, "Nettobetrag"}, {502, "322,66"}}}};
  leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
  l.tabelleLesen();
  const auto& p = l.daten.positionen;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0], (rechnung::Position{.nr = "1", .beschreibung = "Beratung und Planung", .menge = "2", .einheit = "Std.",
                                      .einzelpreis = "111.87", .netto = "223.74"}));
  EXPECT_EQ(p[1].einzelpreis, "9.82");
  EXPECT_EQ(p[1].einheit, "Psch.");
  EXPECT_EQ(p[2].netto, "40.00");
}

TEST(Tabelle, OcrBeschreibungOhneFlecken) {
  // Marks alone at the start or end of an item text and a lone single quote
  // stuck to a word are specks or rule strokes; a genitive, a quote that
  // another answers and a mark inside the text stay. A unit glued to its
  // number gets its blank back.
  const std::pair<std::string_view, std::string_view> faelle[] = {
      {"_ BAUSTAHLMATTE Q188A", "BAUSTAHLMATTE Q188A"},
      {"“ Verbindungen in deutsche Mobilfunknetze", "Verbindungen in deutsche Mobilfunknetze"},
      {"Verbindungen zu Sonderrufnummern »", "Verbindungen zu Sonderrufnummern"},
      {"Espresso Forte 500 g\nArt.-Nr. 536606 &", "Espresso Forte 500 g\nArt.-Nr. 536606"},
      {"Hosting Premium\n- —\ninklusive Sicherung", "Hosting Premium\ninklusive Sicherung"},
      {"Bereitstellung’ Zusatzrufnummer", "Bereitstellung Zusatzrufnummer"},
      {"Konzeption und Gestaltung ‘der Startseite", "Konzeption und Gestaltung der Startseite"},
      {"Abstimmungstermin’beim Kunden vor Ort", "Abstimmungstermin beim Kunden vor Ort"},
      {"Hundefutter Lamm\n& Reis 4 kg", "Hundefutter Lamm\n& Reis 4 kg"},
      {"Hans’ Gartenbedarf", "Hans’ Gartenbedarf"},
      {"Aufbau ‚Halle Süd‘", "Aufbau ‚Halle Süd‘"},
      {"Sekt 0,75 l - trocken", "Sekt 0,75 l - trocken"},
      {"Wandfarbe weiß 10l", "Wandfarbe weiß 10 l"},
      {"Mineralwasser 0,7l\nKopierpapier A4, 80g", "Mineralwasser 0,7 l\nKopierpapier A4, 80 g"},
      {"Dübel 8mm 4x40 E10 A4", "Dübel 8 mm 4x40 E10 A4"},
      // A raised two read as a question mark behind a unit of length.
      {"NYY-J 4x10 mm? RE", "NYY-J 4x10 mm² RE"},
      {"Kopierpapier A4 80 g/m?, 500 Blatt", "Kopierpapier A4 80 g/m², 500 Blatt"},
      {"Fliesen verlegen 24 m?\nVerbindungsmuffe 4x10-25 mm?", "Fliesen verlegen 24 m²\nVerbindungsmuffe 4x10-25 mm²"},
      {"Folie 4x25m? dick", "Folie 4x25m² dick"},
      {"Termin am Montag?", "Termin am Montag?"},
      {"Kabel 3 x 1,5 mm? grau", "Kabel 3 x 1,5 mm² grau"},
      {"NYM-J 3x1,5 mm’? grau\nNYM-J 5x2,5 mm” grau", "NYM-J 3x1,5 mm² grau\nNYM-J 5x2,5 mm² grau"},
      // The raised two's other readings; a quote behind a word stays a quote.
      {"2 Stk. à 490 x 1.480 mm = 1,46 m}\nUg 1,1 W/m?K, Rahmen 1,3 W/m}K", "2 Stk. à 490 x 1.480 mm = 1,46 m²\nUg 1,1 W/m²K, Rahmen 1,3 W/m²K"},
      {"Glas 0,14 m’, berechnet Mindestfläche 0,80 m?’", "Glas 0,14 m², berechnet Mindestfläche 0,80 m²"},
      {"Glas m’ Rahmen", "Glas m’ Rahmen"},
      // "à" between a count with its unit and a number, read as "a" or "ä".
      {"2 Stk. a 150 x 470 mm\n1 Stk ä 1.480 x 810 mm", "2 Stk. à 150 x 470 mm\n1 Stk à 1.480 x 810 mm"},
      {"Typ a 2 Stk. Klasse a 3\n4 x a 5", "Typ a 2 Stk. Klasse a 3\n4 x a 5"},
      {"1 Stk. & 1.400 x 940 mm\nSchrauben 10 Stk. & 20 Stk. Muttern", "1 Stk. à 1.400 x 940 mm\nSchrauben 10 Stk. & 20 Stk. Muttern"},
      // A capital I or a stroke for the litre behind a number, "It." for
      // "lt." before a word (also over a line's end), "5" or "$" for "§"
      // before a section of a law, "©" or "®" for "Ø" before a length; the
      // same signs elsewhere stay.
      {"Wasser Gallone 18,9 I", "Wasser Gallone 18,9 l"},
      {"Wasserkanister 18,9 |, Pfand\nKanister 10I (leer)", "Wasserkanister 18,9 l, Pfand\nKanister 10 l (leer)"},
      {"Gebühr It. Bescheid vom 3.4.\nAnordnung It.\nBescheid", "Gebühr lt. Bescheid vom 3.4.\nAnordnung lt.\nBescheid"},
      {"Sondernutzung 5 29 StVO\nGenehmigung nach 5 46 Abs. 1 StVO", "Sondernutzung § 29 StVO\nGenehmigung nach § 46 Abs. 1 StVO"},
      {"Gewerbesteuererklärung ($ 24 Abs. 1 Nr. 5 GebV)\n1 Stk. § 660 x 1.100 mm", "Gewerbesteuererklärung (§ 24 Abs. 1 Nr. 5 GebV)\n1 Stk. à 660 x 1.100 mm"},
      {"Voranmeldungen, $ 24 Abs. 1 Nr. 7\nStBVV", "Voranmeldungen, § 24 Abs. 1 Nr. 7\nStBVV"},
      {"Stubbenfräsen bis © 50 cm\nBuchsbaum Kugel ®& 30 cm\nWappen ® 2024", "Stubbenfräsen bis Ø 50 cm\nBuchsbaum Kugel Ø 30 cm\nWappen ® 2024"},
      {"Porto $ 24 USD\nAbschnitt § 5 BGB\nTeil 529 BGB", "Porto $ 24 USD\nAbschnitt § 5 BGB\nTeil 529 BGB"},
      {"Klasse 2 Inkl. I-Träger AB12I\nBand 5 29 Seiten\nAbrechnung It.", "Klasse 2 Inkl. I-Träger AB12I\nBand 5 29 Seiten\nAbrechnung It."},
  };
  for (const auto& [gelesen, soll] : faelle) EXPECT_EQ(ocrBeschreibungBereinigt(gelesen), soll) << gelesen;
}

TEST(Tabelle, OcrPositionsnummerAlsBuchstaben) {
  // A position number read as letters or a mark is no text on a scan; a
  // number stays the number, and a text page keeps what it prints.
  auto lauf = [](std::optional<int> g, const std::string& nr) {
    const std::vector<Z> zeilen = {kopf(100), reihe(114, nr, "Beratung", "2", "30,00", "60,00"),
                                   {128, {{Text, "Nettobetrag"}, {Gesamt, "60,00"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  for (const std::string nr : {"L", "Er", "NEE", "-"}) {
    const auto p = lauf(90, nr);
    ASSERT_EQ(p.size(), 1u) << nr;
    EXPECT_EQ(p[0].beschreibung, "Beratung") << nr;
    EXPECT_EQ(p[0].menge, "2") << nr;
  }
  EXPECT_EQ(lauf(90, "1")[0].nr, "1");
  EXPECT_EQ(lauf(std::nullopt, "Er")[0].beschreibung, "Er Beratung");
}

TEST(Tabelle, OcrEinheitenAusVerwechslungen) {
  // A unit behind a quantity read with look-alikes ("Ifm", "Bti.", "Stq;"),
  // a code with a colon behind it ("Kan:") or glued to it ("32m?") is the
  // unit it becomes; a word that becomes none and a text page stay.
  auto lauf = [](std::optional<int> g, const std::string& menge) {
    const std::vector<Z> zeilen = {kopf(100), reihe(114, "1", "Rohr", menge, "5,00", "160,00"),
                                   {128, {{Text, "Nettobetrag"}, {Gesamt, "160,00"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  const std::pair<std::string, std::string> faelle[] = {
      {"32 Ifm", "lfm"}, {"32 Bti.", "Btl."}, {"32 Stq;", "Std."}, {"32 Std.", "Std."}, {"32 Stk,", "Stk."},
      // a run of marks, a square's look-alike, a stray quote; a speck's mark behind the quantity
      {"32 Std:;", "Std."}, {"32 m*", "m²"}, {"32 m?’", "m²"}, {"32.’ Stq;", "Std."}, {"32: Stk", "Stk"},
      // glued to the quantity, also over a speck's mark
      {"32m?", "m²"},    {"32Pack", "Pack"}, {"32:m*", "m²"},
      // a short code of the program's own with a speck read as a colon
      {"32 Kan:", "Kan"},
      // a dotless i for an "l" or a "t", an "x" for a "k"
      {"32 Fı", "Fl"}, {"32 Sık", "Stk"}, {"32 xg", "kg"}, {"32xg", "kg"}};
  for (const auto& [menge, einheit] : faelle) {
    const auto p = lauf(90, menge);
    ASSERT_EQ(p.size(), 1u) << menge;
    EXPECT_EQ(p[0].menge, "32") << menge;
    EXPECT_EQ(p[0].einheit, einheit) << menge;
  }
  EXPECT_NE(lauf(90, "32 Iaq")[0].einheit, "lad");
  // the quantity with a speck's mark in a cell of its own, the unit in the next
  const std::vector<Z> zellen = {kopf(100),
                                 {114, {{Nr, "1"}, {Text, "Rohr"}, {Menge, "32.’"}, {Menge + 30, "Stq;"}, {Einzel, "5,00"}, {Gesamt, "160,00"}}},
                                 {128, {{Text, "Nettobetrag"}, {Gesamt, "160,00"}}}};
  leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zellen, 1, 90)}}}).dump()));
  l.tabelleLesen();
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(l.daten.positionen[0].menge, "32");
  EXPECT_EQ(l.daten.positionen[0].einheit, "Std.");
  EXPECT_EQ(l.felder.at("positionen.0").guete, rechnung::GueteUnsicher);
  EXPECT_NE(lauf(std::nullopt, "32 Ifm")[0].einheit, "lfm");
}

TEST(Tabelle, OcrMengeOderPreisOhneKomma) {
  // OCR lost the comma of a quantity or unit price, read a thousands point
  // as a comma, or read a speck before a price as a digit: the one part that, mended, makes quantity times
  // price give the total is taken; where none does, or on a text page,
  // nothing is mended.
  auto lauf = [](std::optional<int> g, const std::string& menge, const std::string& preis, const std::string& gesamt) {
    const std::vector<Z> zeilen = {kopf(100), reihe(114, "1", "Toner", menge, preis, gesamt),
                                   {128, {{Text, "Nettobetrag"}, {Gesamt, gesamt}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  struct Fall {
    std::string menge, preis, gesamt, netto, sollMenge, sollPreis;
  };
  const Fall faelle[] = {
      {"34", "745", "253,30", "253.30", "34", "7.45"},
      {"850", "30,00", "255,00", "255.00", "8.5", "30.00"},
      {"30", "7113,31", "3.399,30", "3399.30", "30", "113.31"},
      {"34", "746", "253,30", "253.30", "", ""},
      // A thousands point read as a comma.
      {"2", "3.726,55", "7,453,10", "7453.10", "2", "3726.55"},
      {"4", "3,726,55", "14.906,20", "14906.20", "4", "3726.55"},
  };
  for (const Fall& f : faelle) {
    const auto p = lauf(90, f.menge, f.preis, f.gesamt);
    ASSERT_EQ(p.size(), 1u) << f.menge << " " << f.preis;
    EXPECT_EQ(p[0].netto, f.netto) << f.menge << " " << f.preis;
    if (f.sollMenge.empty()) {
      EXPECT_EQ(p[0].einzelpreis, "") << f.menge << " " << f.preis;
    } else {
      EXPECT_EQ(p[0].menge, f.sollMenge) << f.menge << " " << f.preis;
      EXPECT_EQ(p[0].einzelpreis, f.sollPreis) << f.menge << " " << f.preis;
    }
  }
  const auto text = lauf(std::nullopt, "34", "745", "253,30");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_NE(text[0].einzelpreis, "7.45");
}


TEST(Tabelle, OcrPreiseinheitVerlesen) {
  // A price unit column ("PE") whose 1 was read as "14" or "2": the price
  // unit that makes quantity times price per unit give the total is taken;
  // on a text page the row stays as printed.
  constexpr double Pe = 430, Wert = 500;
  auto lauf = [&](std::optional<int> g, const std::string& pe) {
    const std::vector<Z> zeilen = {
        {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Pe, "PE"}, {Wert, "Wert EUR"}}},
        {114, {{Nr, "10"}, {Text, "Netzwerkkabel 5 m"}, {Menge, "5,000"}, {Einzel, "78,66"}, {Pe, pe}, {Wert, "393,30"}}},
        {128, {{Nr, "20"}, {Text, "Dübel 8 mm"}, {Menge, "39,000"}, {Einzel, "18.639,00"}, {Pe, "100"}, {Wert, "7.269,21"}}},
        {142, {{Text, "Nettowert"}, {Wert, "7.662,51"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  for (const char* pe : {"14", "2"}) {
    const auto p = lauf(90, pe);
    ASSERT_EQ(p.size(), 2u) << pe;
    EXPECT_EQ(p[0].menge, "5") << pe;
    EXPECT_EQ(p[0].einzelpreis, "78.66") << pe;
    EXPECT_EQ(p[0].beschreibung, "Netzwerkkabel 5 m") << pe;
    EXPECT_EQ(p[1].einzelpreis, "186.39") << pe;
  }
  const auto text = lauf(std::nullopt, "14");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text[0].einzelpreis, "78.66");
}

TEST(Tabelle, OcrMengeAusPreisJeBasis) {
  // A fuel delivery's quantity cell garbled on a scan (thousands point and
  // unit run together, digits lost) beside a price per 100 l: the quantity
  // is the amount over the price per litre where the cell's digits support
  // it, the unit the price unit's; "unsicher" as a repaired value. A cell
  // whose digits do not support it gets no quantity made up.
  constexpr double Pe = 430, Betrag = 500;
  struct Fall {
    const char* menge;
    const char* basis;
    const char* preis;
    const char* betrag;
    const char* soll;  // quantity expected, empty: not that of the amount
  };
  const Fall faelle[] = {
      {"2.0471", "pro 1001|", "153,60", "3.144,19", "2047"},
      {"4.1161", "pro 1001", "101,17", "4.164,16", "4116"},
      {"1.732:3", "je 100 l", "112,91", "1.955,60", "1732"},
      {"1.5374", "je 100 l", "112,91", "1.735,43", "1537"},
      {"1001", "je 100 l", "101,17", "4.164,16", ""},
  };
  for (const Fall& f : faelle) {
    const std::vector<Z> zeilen = {
        {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Preis €"}, {Pe, "Preiseinheit"}, {Betrag, "Betrag €"}}},
        {114, {{Nr, "1"}, {Text, "Heizöl EL Premium, mit Additiv"}, {Menge, f.menge}, {Einzel, f.preis}, {Pe, f.basis}, {Betrag, f.betrag}}},
        {142, {{Text, "Summe netto"}, {Betrag, f.betrag}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
    l.tabelleLesen();
    const auto& p = l.daten.positionen;
    if (*f.soll == 0) {
      for (const auto& q : p) EXPECT_NE(q.menge, "4116") << f.menge;
      continue;
    }
    ASSERT_EQ(p.size(), 1u) << f.menge;
    EXPECT_EQ(p[0].menge, f.soll) << f.menge;
    EXPECT_EQ(p[0].einheit, "l") << f.menge;
    EXPECT_EQ(p[0].beschreibung, "Heizöl EL Premium, mit Additiv") << f.menge;
    EXPECT_EQ(l.felder.at("positionen.0").guete, rechnung::GueteUnsicher) << f.menge;
  }
}

TEST(Tabelle, OcrMengeOhneKomma) {
  // A quantity whose decimal comma the scan dropped ("143" for 1,43 m²):
  // the reading where quantity times price gives the amount wins, never one
  // that moves the decimals into the price.
  constexpr double Me = 340, Betrag = 500;
  const std::vector<Z> zeilen = {
      {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Me, "ME"}, {Einzel, "EP"}, {Betrag, "GP"}}},
      {114, {{Nr, "1"}, {Text, "Spiegel 5 mm, Kanten geschliffen"}, {Menge, "143"}, {Me, "m²"}, {Einzel, "46,00"}, {Betrag, "65,78"}}},
      {128, {{Nr, "2"}, {Text, "Einglasen und Versiegeln"}, {Menge, "2,5"}, {Me, "Std."}, {Einzel, "62,00"}, {Betrag, "155,00"}}},
      {142, {{Text, "Summe netto"}, {Betrag, "220,78"}}}};
  leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
  l.tabelleLesen();
  const auto& p = l.daten.positionen;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].menge, "1.43");
  EXPECT_EQ(p[0].einheit, "m²");
  EXPECT_EQ(p[0].einzelpreis, "46.00");
  EXPECT_EQ(l.felder.at("positionen.0").guete, rechnung::GueteUnsicher);
}

TEST(Tabelle, OcrRabattspalte) {
  // A scan reads the "%" of the discount column's title as "X", a speck
  // before a price as a point and a rate's digit as a look-alike: the column
  // is still the discount, and the row whose price, read without the speck,
  // less its discount gives the total is an item.
  constexpr double Rab = 430, Betrag = 500;
  const std::vector<Z> zeilen = {
      {100, {{Nr, "POS"}, {Text, "BEZEICHNUNG"}, {Menge, "MENGE"}, {Einzel, "PREIS/ME"}, {Rab, "RABX"}, {Betrag, "BETRAG"}}},
      {114, {{Nr, "001"}, {Text, "U-STAHL 80"}, {Menge, "35"}, {Einzel, "11,61"}, {Rab, "15,0"}, {Betrag, "345,40"}}},
      {128, {{Nr, "002"}, {Text, "FLACHSTAHL"}, {Menge, "32"}, {Einzel, ".11,16"}, {Rab, "10,0"}, {Betrag, "321,41"}}},
      {142, {{Nr, "003"}, {Text, "BAUSTAHLMATTE"}, {Menge, "7"}, {Einzel, "62,04"}, {Rab, "19,0"}, {Betrag, "390,85"}}},
      {156, {{Text, "WARENWERT"}, {Betrag, "1.057,66"}}}};
  leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
  l.tabelleLesen();
  const auto& p = l.daten.positionen;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].menge, "35");
  EXPECT_EQ(p[0].einzelpreis, "11.61");
  EXPECT_EQ(p[0].rabattProzent, "15");
  EXPECT_EQ(p[1].menge, "32");
  EXPECT_EQ(p[1].einzelpreis, "11.16");
  EXPECT_EQ(p[1].rabattProzent, "10");
  EXPECT_EQ(p[1].beschreibung, "FLACHSTAHL");
  // The rate read with a look-alike digit ("19,0") is the one that gives the
  // total; the item is uncertain.
  EXPECT_EQ(p[2].rabattProzent, "10");
  EXPECT_EQ(p[2].netto, "390.85");
  EXPECT_EQ(l.felder.at("positionen.2").guete, rechnung::GueteUnsicher);
}

TEST(Tabelle, OcrZifferAlsBuchstabeInEinerCodespalte) {
  // A scan reads the tax key 1 in the last column as "l", "I" or "|": the
  // row is still an item with the rest of the table; a litre in the unit
  // column stays a litre, and a text page reads the cell as printed.
  constexpr double Einh = 340, Rab = 430, Betrag = 480, St = 530;
  auto lauf = [&](std::optional<int> g, const std::string& st, const std::string& einheit) {
    const std::vector<Z> zeilen = {
        {100, {{Nr, "Art.-Nr."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einh, "Einh."}, {Einzel, "Preis/Einh."},
               {Rab, "Rabatt %"}, {Betrag, "Betrag"}, {St, "St."}}},
        {114, {{Nr, "M92513"}, {Text, "Bürostuhl Comfort"}, {Menge, "2,00"}, {Einh, "Stück"}, {Einzel, "129,18"},
               {Rab, "0,00"}, {Betrag, "258,36"}, {St, "1"}}},
        {128, {{Nr, "A88235"}, {Text, "Mineralwasser"}, {Menge, "8,00"}, {Einh, einheit}, {Einzel, "18,27"},
               {Rab, "5,00"}, {Betrag, "138,85"}, {St, st}}},
        {142, {{Nr, "B58486"}, {Text, "Heizkörperventil"}, {Menge, "19,00"}, {Einh, "Stück"}, {Einzel, "185,91"},
               {Rab, "0,00"}, {Betrag, "3.532,29"}, {St, "2"}}},
        {170, {{Text, "Warenwert netto"}, {Betrag, "3.929,50"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l.daten.positionen;
  };
  for (const char* st : {"l", "I", "|"}) {
    const auto p = lauf(90, st, "Kiste");
    ASSERT_EQ(p.size(), 3u) << st;
    EXPECT_EQ(p[1].beschreibung, "Mineralwasser") << st;
    EXPECT_EQ(p[1].netto, "138.85") << st;
    EXPECT_EQ(p[2].beschreibung, "Heizkörperventil") << st;
  }
  const auto liter = lauf(90, "1", "l");
  ASSERT_EQ(liter.size(), 3u);
  EXPECT_EQ(liter[1].einheit, "l");
  EXPECT_EQ(liter[1].netto, "138.85");
}

TEST(Tabelle, OcrMengeUndEinheitUnlesbar) {
  // A scan garbles the cells of quantity and unit: the quantity is the total
  // over the price where that is the number read there or, where none is,
  // comes out even; the marks are no text, a figure of the text ("0,75 l")
  // no quantity, and the item is uncertain. Where the total over the price
  // is no such number, the row keeps what it read.
  constexpr double Einh = 340;
  auto lauf = [&](std::optional<int> g) {
    const std::vector<Z> zeilen = {
        {100, {{Text, "Leistung"}, {Menge, "Menge"}, {Einh, "Einheit"}, {Einzel, "Einzelpreis"}, {Gesamt, "Betrag"}}},
        {114, {{Text, "Servicepersonal"}, {Menge + 5, "3:84,"}, {Einzel, "18,82"}, {Gesamt, "94,10"}}},
        {128, {{Text, "Winzersekt brut 0,75 l"}, {Menge + 10, "laE"}, {Einzel, "84,29"}, {Gesamt, "337,16"}}},
        {142, {{Text, "Lektorat"}, {Menge, "12"}, {Einh, "St7:;"}, {Einzel, "64,02 € 768,24 €"}}},
        {156, {{Text, "Fotografie"}, {Menge, "5:37."}, {Einh, "580;"}, {Einzel, "68,00"}, {Gesamt, "374,00"}}},
        {170, {{Text, "Rasen"}, {Menge, "398,5"}, {Einh, "m?;"}, {Einzel, "0,755"}, {Gesamt, "298,89"}}},
        {184, {{Text, "Inkontinenzvorlage"}, {Menge, "T::"}, {Einh, "Std."}, {Einzel, "8,44"}, {Gesamt, "59,08"}}},
        {198, {{Text, "Zwischensumme"}, {Gesamt, "1.931,47"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  const leser l = lauf(90);
  const auto& p = l.daten.positionen;
  ASSERT_EQ(p.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> erwartet = {
      {"5", "Servicepersonal"}, {"4", "Winzersekt brut 0,75 l"}, {"12", "Lektorat"}, {"5.5", "Fotografie"}};
  // The unit cell that reads as a unit gives the unit.
  EXPECT_EQ(p[5].menge, "7");
  EXPECT_EQ(p[5].einheit, "Std.");
  for (size_t i = 0; i < erwartet.size(); ++i) {
    EXPECT_EQ(p[i].menge, erwartet[i].first) << i;
    EXPECT_EQ(p[i].beschreibung, erwartet[i].second) << i;
    EXPECT_EQ(l.felder.at("positionen." + std::to_string(i)).guete, rechnung::GueteUnsicher) << i;
  }
  // 298,89 over 0,755 is 395,88: not the 398,5 read, so no quantity from it.
  EXPECT_NE(p[4].menge, "395.88");
  const leser text = lauf(std::nullopt);
  ASSERT_FALSE(text.daten.positionen.empty());
  EXPECT_NE(text.daten.positionen[0].menge, "5");
}

TEST(Tabelle, OcrBeschreibungInZweiTeilen) {
  // OCR parts a description at a wide gap ("Dübel" | "8 mm"), under a text
  // column and under an "Artikel" column alike: the figure stays in the text.
  // A value under the next column, however close, stays a value.
  for (const char* titel : {"Bezeichnung", "Artikel"}) {
    const std::vector<Z> zeilen = {
        {100, {{Nr, "Pos."}, {Text, titel}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}},
        {114, {{Nr, "1"}, {Text, "Dübel"}, {Text + 34, "8 mm"}, {Menge, "14"}, {Einzel, "50,56"}, {Gesamt, "707,84"}}},
        {128, {{Nr, "2"}, {Text, "Schraube"}, {Menge - 6, "20"}, {Einzel, "0,50"}, {Gesamt, "10,00"}}},
        {142, {{Text, "Summe"}, {Gesamt, "717,84"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
    l.tabelleLesen();
    const auto& p = l.daten.positionen;
    ASSERT_EQ(p.size(), 2u) << titel;
    EXPECT_EQ(p[0].beschreibung, "Dübel 8 mm") << titel;
    EXPECT_EQ(p[0].menge, "14") << titel;
    EXPECT_EQ(p[1].beschreibung, "Schraube") << titel;
    EXPECT_EQ(p[1].menge, "20") << titel;
  }
}

TEST(Tabelle, OcrFleckAlsEigenerTeil) {
  // A speck read as a part of its own in the header of the VAT table under
  // the items ("St.  -  USt-Satz", recorded from a scan) still ends the
  // table: its rows are no text of the last item.
  const std::string seite = R"({"seiten": [{"nr": 1, "breite": 595.3, "hoehe": 841.9, "quelle": "ocr", "zeilen": [
    {"y": 321.9, "h": 8.3, "g": 86, "teile": [{"x": 75.2, "b": 34.2, "text": "Art.-Nr.", "g": 86},
      {"x": 125.9, "b": 60.4, "text": "Bezeichnung", "g": 93}, {"x": 254, "b": 31.3, "text": "Menge", "g": 89},
      {"x": 294.6, "b": 22.7, "text": "Einh.", "g": 91}, {"x": 345.3, "b": 50, "text": "Preis/Einh.", "g": 92},
      {"x": 410.8, "b": 42.8, "text": "Rabatt %", "g": 93}, {"x": 478.4, "b": 31.3, "text": "Betrag", "g": 95},
      {"x": 521.6, "b": 12.6, "text": "St.", "g": 95}]},
    {"y": 485.4, "h": 9.4, "g": 91, "teile": [{"x": 75.2, "b": 36, "text": "A30573", "g": 91},
      {"x": 125.9, "b": 91, "text": "Rohr Kupfer 15 mm", "g": 93}, {"x": 259.4, "b": 25.9, "text": "12,00", "g": 96},
      {"x": 294.6, "b": 7.9, "text": "m", "g": 96}, {"x": 363.3, "b": 32.4, "text": "227,36", "g": 96},
      {"x": 433.5, "b": 19.8, "text": "5,00", "g": 92}, {"x": 468.3, "b": 41.4, "text": "2.591,90", "g": 92},
      {"x": 529.5, "b": 4.3, "text": "1", "g": 95}]},
    {"y": 515.5, "h": 11.5, "g": 26, "teile": [{"x": 75.5, "b": 12.2, "text": "St.", "g": 86},
      {"x": 135.6, "b": 1.1, "text": "-", "g": 88}, {"x": 145.3, "b": 41, "text": "USt-Satz", "g": 84},
      {"x": 246.8, "b": 25.9, "text": "Netto", "g": 96}, {"x": 333.8, "b": 16.2, "text": "USt", "g": 26}]},
    {"y": 534.2, "h": 8.4, "g": 89, "teile": [{"x": 152.2, "b": 34.1, "text": "19,00 %", "g": 89},
      {"x": 230.6, "b": 41.7, "text": "2.591,90", "g": 96}, {"x": 312.9, "b": 36.7, "text": "492,46", "g": 96}]},
    {"y": 579.9, "h": 9.5, "g": 96, "teile": [{"x": 316.5, "b": 78.8, "text": "Warenwert netto", "g": 96},
      {"x": 487, "b": 47.1, "text": "2.591,90", "g": 96}]}]}]})";
  leser l = test::leserAus(test::modell(seite));
  l.tabelleLesen();
  const auto& p = l.daten.positionen;
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].beschreibung, "Rohr Kupfer 15 mm");
}

TEST(Tabelle, OcrWaehrungstitelMitStreuzeichen) {
  // A column title with its euro sign glued on and a stray letter read from
  // the sign ("GPp€") is the title and the sign again on a scan, so that the
  // header finds its total column; a word of its own and a text page keep
  // their letters.
  auto teile = [](const std::string& text, std::optional<int> g) {
    leser l = test::leserAus(test::layout({{100, {{50, "OZ"}, {480, text}}}}, g));
    ocrWaehrungstitelTrennen(l.zeilen);
    return l.zeilen.front().teile.back().Text;
  };
  const std::array<std::pair<const char*, const char*>, 10> faelle = {{{"GPp€", "GP €"},
                                                                      {"Preise", "Preis €"},
                                                                      {"Summee", "Summe €"},
                                                                      {"BetragC", "Betrag €"},
                                                                      {"GPpe€", "GP €"},
                                                                      {"Gp€e", "Gp €"},
                                                                      {"Betrag€p", "Betrag €"},
                                                                      {"EP€", "EP€"},
                                                                      {"MwSt€", "MwSt€"},
                                                                      {"12,50p€", "12,50p€"}}};
  for (const auto& [gelesen, soll] : faelle) EXPECT_EQ(teile(gelesen, 85), soll) << gelesen;
  EXPECT_EQ(teile("GPp€", std::nullopt), "GPp€");

  // The whole recognition finds the items under such a header.
  const std::vector<Z> zeilen = {{100, {{50, "OZ"}, {90, "Leistung"}, {300, "Menge"}, {340, "ME"}, {400, "EP€"}, {480, "GPp€"}}},
                                 {114, {{50, "01.0010"}, {90, "Baustelle einrichten"}, {300, "1"}, {340, "psch"}, {400, "850,00"}, {480, "850,00"}}},
                                 {128, {{50, "01.0020"}, {90, "Dachfanggerüst"}, {300, "41,66"}, {340, "m"}, {400, "18,50"}, {480, "770,71"}}},
                                 {150, {{300, "Summe netto"}, {480, "1.620,71"}}}};
  const Ergebnis e = ausText(test::layout(zeilen, 88).Seiten);
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[1].netto, "770.71");
  EXPECT_EQ(e.daten.positionen[1].einheit, "m");
}

TEST(Tabelle, OcrStricheEinesGitters) {
  // A ruled table's vertical rules read as characters at the edges of its
  // cells: the clear strokes go wherever they stand, an "l" or "I" only on a
  // page where rules show in three lines or more, right of the
  // description, between a figure and a unit or behind an amount or a rate.
  struct Fall {
    std::vector<std::string> gelesen, soll;
  };
  const std::vector<Fall> faelle = {
      {{"Zwiebeln gelb", "60,0 l kg", "1,40 l", "7% |", "84,00 l"}, {"Zwiebeln gelb", "60,0 kg", "1,40", "7%", "84,00"}},
      {{"| Lieferung vom 4.9.23 - Lieferschein 416"}, {"Lieferung vom 4.9.23 - Lieferschein 416"}},
      {{"Apfelsaft naturtrüb 1 l", "20 l Fl", "135|", "19%|", "42,00"},
       {"Apfelsaft naturtrüb 1 l", "20 Fl", "135", "19%", "42,00"}},
      {{"Suppenhuhn", "1,474l kg", "8,90", "7% I", "31,05l"}, {"Suppenhuhn", "1,474 kg", "8,90", "7%", "31,05"}},
      {{"Spargel weiß Kl. |", "7,968 l| kg", "|kg"}, {"Spargel weiß Kl.", "7,968 kg", "kg"}},
      // The rule left of a cell's text, a bar between two cells of one part.
      {{"1", "l Grundbetreuung nach DGUV", "94 l MA", "4,65 EUR | A", "437,10 EUR"},
       {"1", "Grundbetreuung nach DGUV", "94 MA", "4,65 EUR", "A", "437,10 EUR"}},
      {{"2", "l Impfung Influenza", "21]", "Stk", "24,50 EUR |", "B", "514,50 EUR"},
       {"2", "Impfung Influenza", "21", "Stk", "24,50 EUR", "B", "514,50 EUR"}},
      // A litre as a unit, a text's "!" and a lone stroke (the table's speck) stay.
      {{"Heizöl EL", "2.000 l", "0,95", "1.900,00"}, {"Heizöl EL", "2.000 l", "0,95", "1.900,00"}},
      {{"Vielen Dank!", "|", "Kl. I"}, {"Vielen Dank!", "|", "Kl. I"}},
  };
  auto lesen = [](const std::vector<std::vector<std::string>>& reihen, std::optional<int> g) {
    std::vector<Z> zeilen;
    for (size_t r = 0; r < reihen.size(); ++r) {
      Z z{.y = 100.0 + 14.0 * static_cast<double>(r), .teile = {}};
      for (size_t k = 0; k < reihen[r].size(); ++k) z.teile.push_back({60.0 + 90.0 * static_cast<double>(k), reihen[r][k]});
      zeilen.push_back(std::move(z));
    }
    leser l = test::leserAus(test::layout(zeilen, g));
    ocrTabellenstricheEntfernen(l.zeilen);
    std::vector<std::vector<std::string>> aus;
    for (const zeile& z : l.zeilen) {
      aus.emplace_back();
      for (const Teil& t : z.teile) aus.back().push_back(t.Text);
    }
    return aus;
  };
  std::vector<std::vector<std::string>> alle, soll;
  for (const Fall& f : faelle) {
    alle.push_back(f.gelesen);
    soll.push_back(f.soll);
  }
  EXPECT_EQ(lesen(alle, 80), soll);
  // Alone on its page an "l" may be a litre: only the clear strokes go.
  EXPECT_EQ(lesen({{"Zwiebeln gelb", "60,0 l kg", "1,40 l", "7% |", "84,00 l"}}, 80),
            (std::vector<std::vector<std::string>>{{"Zwiebeln gelb", "60,0 l kg", "1,40 l", "7%", "84,00 l"}}));
  // A text layer keeps what it prints.
  EXPECT_EQ(lesen(alle, std::nullopt), alle);

  // The whole recognition reads the ruled rows into items.
  const std::vector<Z> zeilen = {
      {100, {{60, "Artikel"}, {260, "Menge"}, {310, "Einheit"}, {390, "Preis €"}, {440, "MwSt"}, {500, "Summe €"}}},
      {114, {{60, "| Lieferung vom 4.9.23 - Lieferschein 416"}}},
      {128, {{60, "Zwiebeln gelb"}, {270, "60,0 l kg"}, {390, "1,40 l"}, {445, "7% |"}, {505, "84,00 l"}}},
      {142, {{60, "| Eier Freiland Gr. M"}, {270, "130 l Stk"}, {390, "0,32"}, {445, "7% |"}, {505, "41,60 l"}}},
      {156, {{60, "Apfelsaft naturtrüb 1 l"}, {270, "20 l Fl"}, {390, "2,10"}, {445, "19%|"}, {505, "42,00"}}},
      {180, {{60, "Netto 19%"}, {250, "42,00"}}},
      {194, {{60, "MwSt 19%"}, {250, "7,98"}}},
      {208, {{60, "Netto 7%"}, {250, "125,60"}}},
      {222, {{60, "MwSt 7%"}, {250, "8,79"}}},
      {236, {{60, "Gesamtbetrag €"}, {250, "184,37"}}}};
  const Ergebnis e = ausText(test::layout(zeilen, 85).Seiten);
  ASSERT_EQ(e.daten.positionen.size(), 3u);
  const std::array<std::array<const char*, 5>, 3> posten = {{{"Zwiebeln gelb", "60.0", "kg", "1.40", "84.00"},
                                                             {"Eier Freiland Gr. M", "130", "Stk", "0.32", "41.60"},
                                                             {"Apfelsaft naturtrüb 1 l", "20", "Fl", "2.10", "42.00"}}};
  for (size_t k = 0; k < posten.size(); ++k) {
    const auto& p = e.daten.positionen[k];
    EXPECT_EQ(p.beschreibung, posten[k][0]) << k;
    EXPECT_EQ(dezimal::Kanonisch(p.menge)->Text(3), dezimal::Kanonisch(posten[k][1])->Text(3)) << k;
    EXPECT_EQ(p.einheit, posten[k][2]) << k;
    EXPECT_EQ(p.einzelpreis, posten[k][3]) << k;
    EXPECT_EQ(p.netto, posten[k][4]) << k;
  }
}

TEST(Tabelle, OcrVerklebteMengeUndPreis) {
  // A quantity run together with its unit's word ("12Seiten") and the "à"
  // read as a letter glued to the price ("A1,20€") are parted on a scan;
  // the row then reads where quantity × price gives its amount. A text
  // page, a code of capitals and the line's first word stay.
  auto teile = [](const std::string& text, std::optional<int> g) {
    leser l = test::leserAus(test::layout({{100, {{75, "Schreibkosten"}, {390, text}, {500, "24,00€"}}}}, g));
    ocrVerklebteWoerterTrennen(l.zeilen);
    return l.zeilen.front().teile[1].Text;
  };
  const std::pair<const char*, const char*> faelle[] = {{"12Seiten", "12 Seiten"},      {"20Stück A1,20€", "20 Stück à 1,20€"},
                                                        {"2,5Stunden", "2,5 Stunden"},  {"9Seiten & 3,00", "9 Seiten & 3,00"},
                                                        {"12GB", "12GB"},               {"A4", "A4"}};
  for (const auto& [gelesen, soll] : faelle) {
    EXPECT_EQ(teile(gelesen, 80), soll) << gelesen;
    EXPECT_EQ(teile(gelesen, std::nullopt), gelesen) << gelesen;
  }
  const std::vector<Z> zeilen = {{100, {{75, "Für die Erstellung des Gutachtens berechnen wir:"}}},
                                 {120, {{75, "Grundhonorar"}, {500, "600,00 €"}}},
                                 {138, {{75, "Lichtbilder 2. Satz"}, {390, "20Stück A1,20€"}, {500, "24,00€"}}},
                                 {170, {{316, "Nettobetrag"}, {495, "624,00 €"}}},
                                 {186, {{316, "Umsatzsteuer 19 %"}, {495, "118,56 €"}}},
                                 {202, {{316, "Rechnungsbetrag"}, {495, "742,56 €"}}}};
  const Ergebnis e = ausText(test::layout(zeilen, 85).Seiten);
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[1].menge, "20");
  EXPECT_EQ(e.daten.positionen[1].einheit, "Stück");
  EXPECT_EQ(e.daten.positionen[1].einzelpreis, "1.20");
}

TEST(Tabelle, OcrPreiswortAlsZiffer) {
  // The "à" before a unit price in its own cell read as a digit glued to
  // the price ("32,50€" for "à 2,50 €"): the price without that digit where
  // the quantity times it gives the row's amount and the price as read does
  // not; the item stays uncertain. Elsewhere the row stays as read.
  struct Fall {
    const char* menge;
    const char* preis;
    const char* betrag;
    const char* soll;  // the unit price read
    bool repariert;
  };
  const Fall faelle[] = {
      {"28 Stück", "32,50€", "70,00€", "2.50", true},
      {"26km", "30,75€", "19,50 €", "0.75", true},
      {"10Stück", "31,50€", "15,00€", "1.50", true},
      // Adds up as read: a price of two digits stays.
      {"2 Stück", "32,50 €", "65,00 €", "32.50", false},
      // Neither reading adds up: no price taken from the cells.
      {"28 Stück", "32,50€", "71,00€", "71.00", false},
  };
  for (const Fall& f : faelle) {
    const std::vector<Z> zeilen = {{100, {{75, "Für die Erstellung des Gutachtens berechnen wir:"}}},
                                   {120, {{75, "Grundhonorar lt. Honorartabelle"}, {500, "600,00 €"}}},
                                   {138, {{75, "Lichtbilder 1. Satz"}, {397, f.menge}, {447, f.preis}, {500, f.betrag}}}};
    // The totals that the row's amount as printed gives.
    const dezimal::Zahl netto = dezimal::Muss("600").Plus(*betragLesen(f.betrag));
    const dezimal::Zahl steuer = netto.Prozent(dezimal::Ganz(19)).Runden(2);
    std::vector<Z> mitSummen = zeilen;
    mitSummen.push_back({170, {{316, "Nettobetrag"}, {495, netto.Deutsch(2) + " €"}}});
    mitSummen.push_back({186, {{316, "Umsatzsteuer 19 %"}, {495, steuer.Deutsch(2) + " €"}}});
    mitSummen.push_back({202, {{316, "Rechnungsbetrag"}, {495, netto.Plus(steuer).Deutsch(2) + " €"}}});
    const Ergebnis e = ausText(test::layout(mitSummen, 85).Seiten);
    ASSERT_EQ(e.daten.positionen.size(), 2u) << f.preis;
    const rechnung::Position& p = e.daten.positionen[1];
    EXPECT_EQ(p.einzelpreis, f.soll) << f.preis;
    if (f.repariert) {
      EXPECT_EQ(dezimal::Kanonisch(p.menge)->Runden(0).Text(0), std::string(f.menge).substr(0, 2)) << f.preis;
      EXPECT_NE(e.felder.at("positionen.1").guete, rechnung::GueteSicher) << f.preis;
    }
  }
}

TEST(Tabelle, OcrUebertragMitVerlesenemLabel) {
  // A carry-over over a page break whose label the scan garbled on one side
  // ("Obere 2008,47" under the next page's header): the line of a label and
  // the same amount on the next page's upper half (or the page before's
  // lower half) is the carry-over too. Another amount, a line in the other
  // half, a label with figures and a text page stay as read.
  struct Fall {
    std::string fuss, kopf, betragKopf;
    double yKopf;
    bool angeglichen;
    std::optional<int> g = 85;
  };
  const Fall faelle[] = {
      {"Übertrag:", "Obere", "2008,47", 140, true},
      {"Ubertrg", "Übertrag von Seite 1", "2008,47", 140, true},
      {"Übertrag:", "Obere", "2008,74", 140, false},
      {"Übertrag:", "Obere", "2008,47", 600, false},
      {"Übertrag:", "Lieferung 12", "2008,47", 140, false},
      {"Übertrag:", "Obere", "2008,47", 140, false, std::nullopt},
  };
  for (const Fall& f : faelle) {
    const Json seite1 = test::layoutSeite({{700, {{76, "Apfel Elstar"}, {290, "27,0 kg"}, {512, "70,20"}}}, {738, {{76, f.fuss}, {502, "2008,47"}}}}, 1, f.g);
    const Json seite2 = test::layoutSeite({{125, {{74, "Artikel"}, {495, "Summe €"}}}, {f.yKopf, {{70, f.kopf}, {502, f.betragKopf}}}}, 2, f.g);
    leser l = test::leserAus(test::modell(Json({{"seiten", {seite1, seite2}}}).dump()));
    ocrUebertragAngleichen(l.zeilen);
    const bool fussGelesen = f.fuss.starts_with("Übertrag");
    const zeile& geaendert = fussGelesen ? l.zeilen[3] : l.zeilen[1];
    const std::string& vorher = fussGelesen ? f.kopf : f.fuss;
    EXPECT_EQ(geaendert.teile.front().Text, f.angeglichen ? "Übertrag" : vorher) << f.kopf << " " << f.yKopf;
  }
}

}  // namespace
}  // namespace zelto::erkennung
