// Quantities, units and prices of the item table printed elsewhere than in
// their columns: before the text, in the text, in fee notes by a schedule,
// in rental rows of count × days × rate, per a price basis.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "internal/erkennung/intern.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"
#include "internal/erkennung/testhilfe_tabellenlauf.h"

namespace zelto::erkennung {
namespace {

using namespace tabellentest;

// A discount's percentage on the line under an item: its discount where
// count × price less it gives the amount, words of its text where count ×
// price gives the amount already (a fare's name ending in its group rebate).
TEST(Tabelle, RabattzeileNurWoSieDenBetragErgibt) {
  struct Fall {
    std::string menge, preis, betrag, unter;
    std::string beschreibung, rabatt;
  };
  const Fall faelle[] = {
      {"12", "51,36", "616,32", "Klasse, Gruppenrabatt 30 %", "Gruppenfahrkarte Hin und zurück, 2. Klasse, Gruppenrabatt 30 %", ""},
      {"10", "20,00", "180,00", "Rabatt 10 %", "Gruppenfahrkarte Hin und zurück, 2.", "10"},
  };
  for (const Fall& f : faelle) {
    auto [l, ende] = lesen({{kopf(100), reihe(114, "1", "Gruppenfahrkarte Hin und zurück, 2.", f.menge, f.preis, f.betrag),
                             {125, {{Text, f.unter}}},
                             reihe(139, "2", "Sitzplatz", "2", "5,00", "10,00"),
                             {160, {{Menge, "Summe netto"}, {Gesamt, "999,00"}}}}});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.unter;
    EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), f.beschreibung) << f.unter;
    EXPECT_EQ(l.daten.positionen[0].rabattProzent, f.rabatt) << f.unter;
  }
}

// Quantity and unit printed before the text, in columns of their own or
// together in the quantity cell: the unit is the item's, not its text's,
// also where it is no common one. A legend of amounts under the last item
// is no part of its text.
TEST(Tabelle, MengeUndEinheitVorDemText) {
  auto [l, ende] = lesen({{
      {100, {{60, "Anzahl"}, {100, "Einheit"}, {140, "Leistung"}, {380, "Einzelpreis €"}, {460, "Gesamt €"}, {520, "St."}}},
      {114, {{60, "120"}, {100, "Pers."}, {140, "Fingerfood-Buffet, je Person"}, {380, "18,50"}, {460, "2.220,00"}, {520, "1"}}},
      {128, {{60, "24"}, {100, "Gedeck"}, {140, "Geschirr und Besteck, je Gedeck"}, {380, "3,50"}, {460, "84,00"}, {520, "2"}}},
      {142, {{60, "1"}, {100, "Psch."}, {140, "Lieferung, Aufbau und Abholung nach Kiel"}, {380, "350,00"}, {460, "350,00"}, {520, "2"}}},
  }});
  EXPECT_EQ(posten(l), (std::vector<Posten>{{"120", "Pers.", "Fingerfood-Buffet, je Person"},
                                            {"24", "Gedeck", "Geschirr und Besteck, je Gedeck"},
                                            {"1", "Psch.", "Lieferung, Aufbau und Abholung nach Kiel"}}));
  auto [b, ende2] = lesen({{
      {100, {{50, "Menge"}, {110, "Artikel"}, {380, "Einzelpreis €"}, {460, "Betrag €"}}},
      {114, {{50, "3 Fass"}, {110, "Pils 50 l"}, {380, "98,00"}, {460, "294,00"}}},
      {128, {{50, "6 Fl."}, {110, "Sekt 0,75 l"}, {380, "4,90"}, {460, "29,40"}}},
      {142, {{50, "3 Fass"}, {110, "Pfand Fass"}, {380, "30,00"}, {460, "90,00"}}},
      {156, {{50, "Pfandsätze: Fass 30,00 € · Kiste 3,10 € · Flasche 0,15 €"}}},
  }});
  EXPECT_EQ(posten(b), (std::vector<Posten>{{"3", "Fass", "Pils 50 l"}, {"6", "Fl.", "Sekt 0,75 l"}, {"3", "Fass", "Pfand Fass"}}));
  // The titles of number and quantity read as one ("Pos Menge"): the number
  // before the quantity is the position's, as quantity × price shows.
  auto [c, ende3] = lesen({{
      {100, {{60, "Pos Menge"}, {116, "Einheit"}, {160, "Bezeichnung"}, {408, "Einzelpreis"}, {484, "Gesamtpreis"}}},
      {114, {{60, "1"}, {105, "2 Tag"}, {160, "Schulung Mitarbeiter"}, {425, "67,75 €"}, {503, "135,50 €"}}},
      {128, {{60, "2"}, {105, "9 Std."}, {160, "Programmierung Schnittstelle"}, {425, "25,59 €"}, {503, "230,31 €"}}},
  }});
  EXPECT_EQ(posten(c), (std::vector<Posten>{{"2", "Tag", "Schulung Mitarbeiter"}, {"9", "Std.", "Programmierung Schnittstelle"}}));
}

// A job printed as a heading with its number and a detail row with the run
// and the price per thousand under it: the heading names the item, the
// detail row is a note, and the next heading is no text of the item above.
// A code in a cell of its own under the article title is the article number.
TEST(Tabelle, ZahlAmTextanfangOderArtikelspalte) {
  auto [b, ende2] = lesen({{
      {100, {{50, "Artikel"}, {110, "Bezeichnung"}, {300, "Menge"}, {340, "Einheit"}, {400, "Preis €"}, {480, "Betrag €"}}},
      {114, {{50, "33588"}, {110, "Kalkammonsalpeter 27 % N, Big Bag 600 kg"}, {300, "4"}, {340, "BB"}, {400, "310,00"}, {480, "1.240,00"}}},
      {128, {{50, "20417"}, {110, "50 kg Viehsalz gepresst"}, {300, "10"}, {340, "Sack"}, {400, "12,90"}, {480, "129,00"}}},
  }});
  ASSERT_EQ(b.daten.positionen.size(), 2u);
  EXPECT_EQ(b.daten.positionen[0].artikel, "33588");
  EXPECT_EQ(b.daten.positionen[0].beschreibung, "Kalkammonsalpeter 27 % N, Big Bag 600 kg");
  EXPECT_EQ(b.daten.positionen[1].beschreibung, "50 kg Viehsalz gepresst");
}

TEST(Tabelle, AuftragskopfUeberDerZeileSeinerWerte) {
  auto [l, ende] = lesen({{
      {100, {{Nr, "Leistung"}, {Menge, "Menge"}, {Einzel, "Preis €"}, {Gesamt, "Betrag €"}}},
      {114, {{Nr, "Auftrag 25-0594: Flyer DIN lang, 6 Seiten"}}},
      {128, {{Nr, "Auflage 4/4-farbig, 135 g Bilderdruck matt"}, {Menge, "5.000 Stück"}, {Einzel, "34,80 je 1.000"}, {Gesamt, "174,00"}}},
      {142, {{Nr, "Auftrag 25-0611: Visitenkarten 85 x 55 mm"}}},
      {156, {{Nr, "Auflage 4/0-farbig, 350 g Karton"}, {Menge, "1.000 Stück"}, {Einzel, "24,30 je 1.000"}, {Gesamt, "24,30"}}},
      {170, {{Nr, "Gestaltung und Satz nach Vorlage"}, {Menge, "2,5 Std."}, {Einzel, "68,00"}, {Gesamt, "170,00"}}},
  }});
  EXPECT_EQ(posten(l), (std::vector<Posten>{{"5000", "Stück", "Auftrag 25-0594: Flyer DIN lang, 6 Seiten"},
                                            {"1000", "Stück", "Auftrag 25-0611: Visitenkarten 85 x 55 mm"},
                                            {"2.5", "Std.", "Gestaltung und Satz nach Vorlage"}}));
  EXPECT_EQ(l.daten.positionen[0].einzelpreis, "0.0348");
  EXPECT_NE(std::find(l.daten.hinweise.begin(), l.daten.hinweise.end(), "Auflage 4/4-farbig, 135 g Bilderdruck matt"),
            l.daten.hinweise.end());
}


// A fee note by its schedule: the value the fee is taken from, its fraction
// and table beside the text, texts wrapped onto a second line, a count and its
// price split over a row and its wrapped line, and amounts at the right.
struct Gebuehrennote {
  std::string nr1 = "1.", nr2 = "2.", nr3 = "3.", nr4 = "4.";
  std::string bruch1 = "5/10", bruch2 = "13/10";
  std::string anzahl = "18 Buchungsmonate", preis = "à 22,50 €", betrag3 = "405,00";
};

std::vector<Z> gebuehrennote(const Gebuehrennote& g) {
  return {
      {348, {{90, "Gegenstand der Tätigkeit"}, {360, "Gegenstandswert"}, {440, "Satz"}, {467, "Tab."}, {499, "Betrag €"}}},
      {367, {{74, g.nr1}, {90, "Umsatzsteuererklärung 2025 (§ 24"}, {372, "84.200,00 €"}, {439, g.bruch1}, {466, "A"}, {504, "412,30"}}},
      {378, {{90, "Abs. 1 Nr. 8 GebV)"}}},
      {397, {{74, g.nr2}, {90, "Überschussermittlung 2025 (§"}, {372, "36.000,00 €"}, {439, g.bruch2}, {466, "A"}, {504, "198,40"}}},
      {407, {{90, "25 Abs. 1 Nr. 1 GebV)"}}},
      {425, {{74, g.nr3}, {90, "Buchführung 01–12/2025 (§ 33 Abs. 1 GebV), je"}, {351, g.anzahl}, {495, g.betrag3}}},
      {436, {{90, "Monat des Wirtschaftsjahres"}, {389, g.preis}}},
      {455, {{74, g.nr4}, {90, "Auslagenpauschale für Porto und"}, {509, "20,00"}}},
      {465, {{90, "Telefon (§ 16 GebV)"}}},
      {482, {{90, "Summe der Gebühren und Auslagen"}, {495, "1.035,70"}}},
      {497, {{90, "zuzüglich 19 % Umsatzsteuer (§ 15 GebV)"}, {504, "196,78"}}},
      {512, {{90, "Rechnungsbetrag"}, {491, "1.232,48"}}},
  };
}

// A fraction in a cell of its own is no date, amount or quantity: the rows
// that print one are items.
TEST(Tabelle, GebuehrennoteBruchspalte) {
  for (const auto& [b1, b2] : {std::pair{"5/10", "13/10"}, std::pair{"1/2", "3/10"}, std::pair{"20/10", "7,5/10"}}) {
    Lauf r = lesen({gebuehrennote({.bruch1 = b1, .bruch2 = b2})});
    EXPECT_EQ(netto(r.l), (std::vector<std::string>{"412.30", "198.40", "405.00", "20.00"})) << b1 << " " << b2;
    EXPECT_EQ(r.l.summenZeilen.front(), 9) << b1;
  }
}

// A row number in a cell of its own ("1.", "a)") is the item's number, not
// part of its text.
TEST(Tabelle, GebuehrennoteNummerInEigenerZelle) {
  for (const auto& nr : {std::array<const char*, 4>{"1.", "2.", "3.", "4."}, {"a)", "b)", "c)", "d)"}, {"1", "2", "3", "4"}}) {
    Lauf r = lesen({gebuehrennote({.nr1 = nr[0], .nr2 = nr[1], .nr3 = nr[2], .nr4 = nr[3]})});
    ASSERT_EQ(r.l.daten.positionen.size(), 4u) << nr[0];
    const auto& p = r.l.daten.positionen;
    EXPECT_EQ(p[0].beschreibung, "Umsatzsteuererklärung 2025 (§ 24 Abs. 1 Nr. 8 GebV)") << nr[0];
    EXPECT_EQ(p[1].beschreibung, "Überschussermittlung 2025 (§ 25 Abs. 1 Nr. 1 GebV)") << nr[0];
    EXPECT_EQ(p[3].beschreibung, "Auslagenpauschale für Porto und Telefon (§ 16 GebV)") << nr[0];
    EXPECT_FALSE(p[0].nr.empty()) << nr[0];
  }
}

// Rows without any count are one unit at their amount, also beside columns
// of other values; the item's status stays below "sicher".
TEST(Tabelle, GebuehrennoteOhneMengeEinStueck) {
  Lauf r = lesen({gebuehrennote({})});
  ASSERT_EQ(r.l.daten.positionen.size(), 4u);
  for (size_t i : {0u, 1u, 3u}) {
    const auto& p = r.l.daten.positionen[i];
    EXPECT_EQ(p.menge, "1") << i;
    EXPECT_EQ(p.einzelpreis, p.netto) << i;
    EXPECT_NE(r.l.felder.at(Format("positionen.%d", static_cast<int>(i))).guete, "sicher") << i;
  }
}

// A count and its price printed beside the text, split over the row and its
// wrapped line, are the item's quantity and price and leave its text.
TEST(Tabelle, GebuehrennoteMengeUndPreisUeberZweiZeilen) {
  struct Fall {
    std::string anzahl, preis, betrag, menge, einheit, einzel;
  };
  for (const Fall& f : {Fall{"18 Buchungsmonate", "à 22,50 €", "405,00", "18", "Buchungsmonate", "22.50"},
                        Fall{"12 Std.", "à 95,00 €", "1.140,00", "12", "Std.", "95.00"},
                        Fall{"3 Monate", "je 135,00 €", "405,00", "3", "Monate", "135.00"}}) {
    Lauf r = lesen({gebuehrennote({.anzahl = f.anzahl, .preis = f.preis, .betrag3 = f.betrag})});
    ASSERT_EQ(r.l.daten.positionen.size(), 4u) << f.anzahl;
    const auto& p = r.l.daten.positionen[2];
    EXPECT_EQ(p.beschreibung, "Buchführung 01–12/2025 (§ 33 Abs. 1 GebV), je Monat des Wirtschaftsjahres") << f.anzahl;
    EXPECT_EQ(p.menge, f.menge) << f.anzahl;
    EXPECT_EQ(p.einheit, f.einheit) << f.anzahl;
    EXPECT_EQ(p.einzelpreis, f.einzel) << f.anzahl;
  }
}

// A fee schedule's rate factor between count and fee, whatever the titles:
// the count is the quantity, factor × fee the unit price, exactly (the
// amount is rounded from it); the factor is never the quantity. A medicine
// without a factor keeps count × price. No item is certain by this alone.
TEST(Tabelle, FaktorspalteZwischenMengeUndGebuehr) {
  for (const auto& [menge, faktor, einzel] : {std::array<const char*, 3>{"Menge", "Faktor", "Einzel"},
                                              {"Anz.", "Faktor", "Gebühr"}, {"Menge", "Satz", "Einfachsatz"}}) {
    Lauf r = lesen({{
        {60, {{50, "Rechnung"}}},
        {100, {{50, "Datum"}, {110, "Leistung"}, {330, menge}, {370, faktor}, {410, einzel}, {470, "MwSt."}, {516, "Betrag"}}},
        {114, {{50, "02.03.2026"}, {110, "Impfung, je Tier"}, {335, "1"}, {372, "3,0"}, {412, "11,55"}, {470, "19 %"}, {522, "34,65"}}},
        {128, {{50, "02.03.2026"}, {110, "Röntgenaufnahme"}, {335, "2"}, {372, "2,5"}, {412, "34,65"}, {470, "19 %"}, {516, "173,25"}}},
        {142, {{50, "02.03.2026"}, {110, "Blutentnahme, venös"}, {335, "1"}, {372, "1,80"}, {412, "43,31"}, {470, "19 %"}, {522, "77,96"}}},
        {156, {{50, "02.03.2026"}, {110, "Einmalspritze 2 ml"}, {335, "3"}, {418, "0,35"}, {470, "19 %"}, {528, "1,05"}}},
        {180, {{330, "Nettobetrag"}, {516, "286,91"}}},
    }});
    ASSERT_EQ(netto(r.l), (std::vector<std::string>{"34.65", "173.25", "77.96", "1.05"})) << faktor;
    std::vector<std::array<std::string, 3>> gelesen;
    for (const auto& p : r.l.daten.positionen) gelesen.push_back({p.beschreibung, p.menge, p.einzelpreis});
    EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 3>>{{"Impfung, je Tier", "1", "34.65"},
                                                                {"Röntgenaufnahme", "2", "86.625"},
                                                                {"Blutentnahme, venös", "1", "77.958"},
                                                                {"Einmalspritze 2 ml", "3", "0.35"}}))
        << faktor;
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(r.l.felder.at(Format("positionen.%d", static_cast<int>(i))).guete, "sicher");
  }
}

// The same with the schedule's number in a column of its own before the
// text: a fee once at its factor (factor × fee is the amount as well as
// quantity × price) keeps the printed count; material with its unit in the
// count's cell reads as usual.
TEST(Tabelle, FaktorspalteNebenGebuehrennummer) {
  for (const auto& [nr, menge, faktor, einzel] : {std::array<const char*, 4>{"GOT-Nr.", "Menge", "Faktor", "Einzel"},
                                                  {"Ziffer", "Anzahl", "Satz", "Gebühr"}}) {
    Lauf r = lesen({{
        {60, {{50, "Rechnung"}}},
        {100, {{50, "Datum"}, {100, nr}, {140, "Leistung"}, {330, menge}, {370, faktor}, {410, einzel}, {470, "MwSt."}, {516, "Betrag"}}},
        {114, {{50, "02.03.2026"}, {100, "1"}, {140, "Allgemeine Untersuchung mit Beratung"}, {335, "1"}, {372, "2,5"}, {412, "23,09"}, {470, "19 %"}, {522, "57,73"}}},
        {128, {{50, "02.03.2026"}, {100, "550"}, {140, "Röntgenaufnahme"}, {335, "2"}, {372, "1,3"}, {412, "34,65"}, {470, "19 %"}, {522, "90,09"}}},
        {142, {{50, "02.03.2026"}, {140, "Verbandsmaterial"}, {335, "3 Psch."}, {418, "8,50"}, {470, "19 %"}, {522, "25,50"}}},
        {160, {{330, "Nettobetrag"}, {516, "173,32"}}},
    }});
    ASSERT_EQ(netto(r.l), (std::vector<std::string>{"57.73", "90.09", "25.50"})) << faktor;
    std::vector<std::array<std::string, 4>> gelesen;
    for (const auto& p : r.l.daten.positionen) gelesen.push_back({p.beschreibung, p.menge, p.einheit, p.einzelpreis});
    EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 4>>{{"Allgemeine Untersuchung mit Beratung", "1", "", "57.725"},
                                                                {"Röntgenaufnahme", "2", "", "45.045"},
                                                                {"Verbandsmaterial", "3", "Psch.", "8.50"}}))
        << faktor;
  }
}

// A rental: count × days × daily rate under a column of days; the quantity
// counts the days in days. Staff priced by the hour name the hours in
// brackets (alone or per head); a flat charge stays count × price.
TEST(Tabelle, MietzeilenAnzahlMalTageMalTagesmiete) {
  // The flat charge's unit is the count column's where its title names one.
  for (const auto& [anz, text, tage, miete, stueck] :
       {std::array<const char*, 5>{"Anz.", "Artikel", "Tage", "Tagesmiete", ""},
        {"Menge", "Mietgegenstand", "Miettage", "Preis/Tag", ""},
        {"Stk.", "Bezeichnung", "Tage", "Tagespreis €", "Stk."}}) {
    Lauf r = lesen({{
        {60, {{50, "Rechnung"}}},
        {100, {{50, anz}, {90, text}, {330, tage}, {380, miete}, {490, "Gesamt"}}},
        {114, {{55, "4"}, {90, "Stehtisch mit Husse"}, {335, "2"}, {420, "35,00"}, {490, "280,00"}}},
        {128, {{55, "1"}, {90, "Beamer 5.000 ANSI-Lumen"}, {335, "3"}, {414, "120,00"}, {490, "360,00"}}},
        {142, {{55, "3"}, {90, "Funkmikrofon Handsender"}, {335, "1"}, {420, "15,00"}, {496, "45,00"}}},
        {156, {{55, "2"}, {90, "Techniker, Aufbau (9 Std.)"}, {420, "45,00"}, {490, "810,00"}}},
        {170, {{55, "1"}, {90, "Lichttechniker (6 Std.)"}, {420, "50,00"}, {490, "300,00"}}},
        {184, {{55, "1"}, {90, "Anlieferung und Abholung"}, {420, "85,00"}, {496, "85,00"}}},
        {204, {{330, "Nettobetrag"}, {478, "1.880,00"}}},
    }});
    ASSERT_EQ(r.l.daten.positionen.size(), 6u) << tage;
    std::vector<std::array<std::string, 3>> gelesen;
    for (const auto& p : r.l.daten.positionen) gelesen.push_back({p.menge, p.einheit, p.einzelpreis});
    EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 3>>{{"8", "Tag", "35.00"},
                                                                {"3", "Tag", "120.00"},
                                                                {"3", "Tag", "15.00"},
                                                                {"18", "Std.", "45.00"},
                                                                {"6", "Std.", "50.00"},
                                                                {"1", stueck, "85.00"}}))
        << tage;
    EXPECT_EQ(r.l.daten.positionen[3].beschreibung, "Techniker, Aufbau (9 Std.)");
  }
}

// Licences and services billed for some months: the count with its unit
// ("16 Benutzer", "1 Monat") stays the quantity, the months multiply the
// monthly price into the unit price; a row without months (hours) reads
// count × price with its unit.
TEST(Tabelle, MonatsspalteNachMengeUndEinheit) {
  for (const bool getrennt : {false, true}) {
    auto mz = [&](double y, const char* nr, const char* text, const char* m, const char* e, const char* mo,
                  const char* preis, const char* gesamt) {
      Z z{y, {{50, nr}, {80, text}}};
      if (getrennt) {
        z.teile.push_back({290, m});
        z.teile.push_back({310, e});
      } else {
        z.teile.push_back({290, std::string(m) + " " + e});
      }
      if (*mo) z.teile.push_back({372, mo});
      z.teile.push_back({420, preis});
      z.teile.push_back({490, gesamt});
      return z;
    };
    Z kopfzeile = getrennt ? Z{100, {{50, "Pos."}, {80, "Leistung"}, {290, "Menge"}, {310, "Einheit"}, {365, "Monate"},
                                     {410, "Einzelpreis"}, {490, "Gesamt"}}}
                           : Z{100, {{50, "Pos."}, {80, "Leistung"}, {290, "Menge Einheit"}, {365, "Monate"},
                                     {410, "Einzelpreis"}, {490, "Gesamt"}}};
    Lauf r = lesen({{
        {60, {{50, "Rechnung"}}},
        kopfzeile,
        {114, {{80, "Lizenzen"}}},
        mz(128, "1", "Microsoft 365 Business Standard", "16", "Benutzer", "3", "11,70", "561,60"),
        mz(156, "2", "Managed Server Wartung", "1", "Monat", "3", "189,00", "567,00"),
        mz(184, "3", "Fernwartung nach Aufwand", "3,50", "Std.", "", "95,00", "332,50"),
        {204, {{330, "Nettobetrag"}, {484, "1.461,10"}}},
    }});
    ASSERT_EQ(netto(r.l), (std::vector<std::string>{"561.60", "567.00", "332.50"})) << getrennt;
    std::vector<std::array<std::string, 4>> gelesen;
    for (const auto& p : r.l.daten.positionen) gelesen.push_back({p.beschreibung, p.menge, p.einheit, p.einzelpreis});
    EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 4>>{
                           {"Microsoft 365 Business Standard", "16", "Benutzer", "35.10"},
                           {"Managed Server Wartung", "1", "Monat", "567.00"},
                           {"Fernwartung nach Aufwand", "3.5", "Std.", "95.00"}}))
        << getrennt;
  }
}

// Without a column of days the period named above the table counts: count ×
// daily rate misses the amount, count × period × rate gives it.
TEST(Tabelle, MietdauerUeberDerTabelle) {
  for (const char* dauer : {"Mietzeitraum: 14.03.2026 bis 15.03.2026 (2 Tage)", "Mietbeginn: 14.03.2026, Mietdauer: 2 Tage"}) {
    Lauf r = lesen({{
        {60, {{50, dauer}}},
        {100, {{50, "Anz."}, {90, "Artikel"}, {380, "Tagesmiete"}, {490, "Gesamt"}}},
        {114, {{55, "4"}, {90, "Stehtisch mit Husse"}, {420, "35,00"}, {490, "280,00"}}},
        {128, {{55, "2"}, {90, "Techniker, Aufbau (2 Std.)"}, {420, "45,00"}, {490, "180,00"}}},
        {142, {{55, "1"}, {90, "Anlieferung und Abholung"}, {420, "85,00"}, {496, "85,00"}}},
        {160, {{330, "Nettobetrag"}, {490, "545,00"}}},
    }});
    std::vector<std::array<std::string, 3>> gelesen;
    for (const auto& p : r.l.daten.positionen) gelesen.push_back({p.menge, p.einheit, p.einzelpreis});
    EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 3>>{{"8", "Tag", "35.00"}, {"4", "Std.", "45.00"}, {"1", "", "85.00"}}))
        << dauer;
  }
}

// A print run in the text and the price's basis in the quantity column: the
// run is the quantity, the price per 1,000 (or 100) the price of one piece;
// the run stays in the text, the basis leaves it.
TEST(Tabelle, AuflageImTextPreisbasisInDerMengenspalte) {
  Lauf r = lesen({{
      {60, {{50, "Rechnung"}}},
      {100, {{50, "Pos."}, {90, "Artikel"}, {340, "Menge"}, {410, "Preis €"}, {480, "Betrag €"}}},
      {114, {{50, "1"}, {90, "Flyer DIN A5, 4/4-farbig"}, {300, "je 1.000 Stück"}, {416, "34,80"}, {480, "174,00"}}},
      {126, {{90, "Auflage 5.000 Stück"}}},
      {142, {{50, "2"}, {90, "Visitenkarten 85 x 55 mm"}, {330, "per 100"}, {416, "12,90"}, {480, "245,10"}}},
      {154, {{90, "Menge 1.900"}}},
      {170, {{50, "3"}, {90, "Satz und Layout"}, {350, "1"}, {416, "80,00"}, {486, "80,00"}}},
      {190, {{340, "Nettobetrag"}, {480, "499,10"}}},
  }});
  r.l.mengenAusTexten();
  ASSERT_EQ(r.l.daten.positionen.size(), 3u);
  std::vector<std::array<std::string, 4>> gelesen;
  for (const auto& p : r.l.daten.positionen) gelesen.push_back({einfach(p.beschreibung), p.menge, p.einheit, p.einzelpreis});
  EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 4>>{
                         {"Flyer DIN A5, 4/4-farbig Auflage 5.000 Stück", "5000", "Stück", "0.0348"},
                         {"Visitenkarten 85 x 55 mm Menge 1.900", "1900", "", "0.129"},
                         {"Satz und Layout", "1", "", "80.00"}}));
}

// A table without a unit column: a word of the closed list of hour and day
// words in an item's text names its unit, and the item is marked for a look;
// other words, and items without a quantity, get none.
TEST(Tabelle, EinheitAusDerBezeichnung) {
  struct Fall {
    std::string text, menge, einheit;
  };
  const Fall faelle[] = {
      {"Normalstunden Monteur", "4", "Std."},
      {"Überstunden Geselle", "4", "Std."},
      {"Std.-Satz Meister", "4", "Std."},
      {"Arbeitsstunden Helfer", "4", "Std."},
      {"Servicetechniker je Einsatztag", "4", "Tag"},
      {"Tagessatz Bauleitung", "4", "Tag"},
      {"Stundenzettel Block A5", "4", ""},
      {"Feiertagszuschlag", "4", ""},
      {"Kleinmaterial", "4", ""},
      {"Tagessatz und Normalstunden", "4", ""},
      {"Tagessatz Bauleitung pauschal", "", ""},
  };
  for (const Fall& f : faelle) {
    const std::string preis = f.menge.empty() ? "" : "50,00";
    Lauf r = lesen({{
        {100, {{50, "Pos."}, {90, "Bezeichnung"}, {330, "Menge"}, {400, "Einzelpreis"}, {500, "Gesamt"}}},
        {114, {{50, "1"}, {90, f.text}, {340, f.menge}, {410, preis}, {505, "200,00"}}},
        {128, {{50, "2"}, {90, "Anfahrt"}, {340, "1"}, {410, "35,00"}, {505, "35,00"}}},
        {150, {{330, "Nettobetrag"}, {505, "235,00"}}},
    }});
    ASSERT_EQ(r.l.daten.positionen.size(), 2u) << f.text;
    r.l.einheitenAusTexten();
    const auto& p = r.l.daten.positionen;
    EXPECT_EQ(p[0].einheit, f.einheit) << f.text;
    EXPECT_EQ(p[1].einheit, "") << f.text;
    const auto& st = r.l.felder.at("positionen.0");
    EXPECT_EQ(st.guete == "unsicher", !f.einheit.empty()) << f.text;
    if (!f.einheit.empty()) {
      EXPECT_NE(st.hinweis.find("Einheit aus der Bezeichnung"), std::string::npos) << f.text;
    }
  }
}

// A fee note without a count column: the single fee under a title of an
// amount, its factor beside it, the amount the item's total. The item is one
// unit at its amount (factor × fee, rounded, is that amount); the fee
// column is no second total. With a count, the price is amount ÷ count.
TEST(Tabelle, GebuehrMitFaktorOhneAnzahl) {
  for (const auto& [betrag, faktor, summe] : {std::array<const char*, 3>{"Betrag", "Fakt.", "Summe"},
                                              {"Gebühr", "Faktor", "Betrag"}, {"Gebühr €", "Steigerungssatz", "Betrag €"}}) {
    Lauf r = lesen({{
        {100, {{67, "Datum"}, {132, "GNr"}, {167, "Bezeichnung"}, {424, betrag}, {476, faktor}, {526, summe}}},
        {118, {{67, "24.07.2026"}, {132, "1"}, {167, "Eingehende Untersuchung"}, {428, "5,83 €"}, {481, "2,30"}, {528, "13,41 €"}}},
        {130, {{167, "mit Befundbericht"}}},
        {142, {{67, "24.07.2026"}, {132, "5"}, {167, "Symptombezogene Untersuchung"}, {428, "5,83 €"}, {481, "2,30"}, {528, "13,41 €"}}},
        {160, {{67, "Summe"}, {528, "26,82 €"}}},
    }});
    ASSERT_EQ(netto(r.l), (std::vector<std::string>{"13.41", "13.41"})) << betrag;
    const auto& p = r.l.daten.positionen;
    EXPECT_EQ(p[0].menge, "1") << betrag;
    EXPECT_EQ(p[0].einzelpreis, "13.409") << betrag;  // fee × factor
    EXPECT_EQ(p[0].beschreibung, "Eingehende Untersuchung mit Befundbericht") << betrag;
    EXPECT_EQ(p[1].beschreibung, "Symptombezogene Untersuchung") << betrag;
    // The rules that completed the item are named in the trace.
    const auto& spur = r.l.spur;
    for (const auto& [feld, regel] : {std::pair{"positionen.0.menge", "tabelle.eins-zum-betrag"},
                                      std::pair{"positionen.0.einzelpreis", "tabelle.gebuehr"}}) {
      EXPECT_NE(std::find(spur.begin(), spur.end(), std::pair<std::string, std::string_view>{feld, regel}), spur.end())
          << betrag << " " << feld;
    }
  }
}

// A price printed for 100 or 1,000 pieces: the record has no base quantity,
// so the item holds the price of one piece and its note names the printed
// price, whether a cell says so ("je 100 Stk") or only the amount shows it
// (count × printed price ÷ 100 under a title no role reads). A price of one
// piece gets no such note.
TEST(Tabelle, PreisFuerMehrereEinheitenMitHinweis) {
  struct Fall {
    const char* preistitel;
    const char* preis;
    const char* betrag;
    const char* einzel;  // the item's unit price
    const char* gedruckt;  // in the note; empty: none
  };
  for (const Fall& f : {Fall{"Einzelpreis", "18,40 je 100 Stk", "92,00", "0.184", "18,40 je 100 Stk"},
                        Fall{"VK", "36,80", "184,00", "0.368", "36,80 je 100"},
                        Fall{"VK", "3,68", "1.840,00", "3.68", ""}}) {
    Lauf r = lesen({{
        {100, {{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {380, f.preistitel}, {480, "Netto"}}},
        {114, {{50, "1"}, {90, "Kabelbinder 200 mm"}, {300, "500"}, {380, f.preis}, {480, f.betrag}}},
    }});
    ASSERT_EQ(r.l.daten.positionen.size(), 1u) << f.preis;
    EXPECT_EQ(r.l.daten.positionen[0].einzelpreis, f.einzel) << f.preis;
    const std::string& hinweis = r.l.felder.at("positionen.0").hinweis;
    if (*f.gedruckt) {
      EXPECT_NE(hinweis.find(std::string("„") + f.gedruckt + "“"), std::string::npos) << hinweis;
    } else {
      EXPECT_EQ(hinweis.find("mehrere Einheiten"), std::string::npos) << hinweis;
    }
  }
}


// Lines taken back or credited: a negative quantity at a positive price
// gives a negative amount, whether the minus stands before the figure or
// after the currency before it ("€ -24,00"); a quantity printed without its
// sign beside a negative amount is the quantity taken back.
TEST(Tabelle, NegativeZeilenUnterDenPosten) {
  constexpr double E = 340;
  struct Fall {
    std::string menge, einheit, preis, gesamt;
    std::string sollMenge, sollNetto;
  };
  const Fall faelle[] = {
      {"-24", "Stk.", "€ 1,00", "€ -24,00", "-24", "-24.00"},
      {"-6", "m²", "EUR 189,00", "EUR -1.134,00", "-6", "-1134.00"},
      {"-2", "Stk", "1,50", "-3,00", "-2", "-3.00"},
      {"6", "m²", "189,00", "-1.134,00", "-6", "-1134.00"},
  };
  for (const Fall& f : faelle) {
    auto [l, ende] = lesen({{{100, {{Text, "Leistung"}, {Menge, "Menge"}, {E, "Einheit"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
                             {118, {{Text, "Umzugskartons"}, {Menge, "99"}, {E, "Stk."}, {Einzel, "2,50"}, {Gesamt, "247,50"}}},
                             {136, {{Text, "Rücknahme gebrauchter Kartons"}, {Menge, f.menge}, {E, f.einheit}, {Einzel, f.preis}, {Gesamt, f.gesamt}}},
                             {160, {{Menge, "Summe netto"}, {Gesamt, "100,00"}}}}});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.gesamt;
    const auto& p = l.daten.positionen[1];
    EXPECT_EQ((std::vector<std::string>{p.menge, p.einheit, p.netto, p.beschreibung}),
              (std::vector<std::string>{f.sollMenge, f.einheit, f.sollNetto, "Rücknahme gebrauchter Kartons"}))
        << f.gesamt;
    EXPECT_TRUE(dezimal::Kanonisch(p.einzelpreis)->Vorzeichen() > 0) << f.gesamt;
  }
}

// A number at the end of the text's own cell ("Zone 1") or of a cell of a
// column no role reads ("C 10" under "Topf") stays that cell's, though it
// equals the row's quantity; a contract quantity in a value cell of its own
// beside the billed one is no text.
TEST(Tabelle, ZahlAmEndeEinerZelleNebenDerMenge) {
  constexpr double Topf = 240;
  const Z kopfMitTopf = {100, {{Nr, "Pos."}, {Text, "Artikel"}, {Topf, "Topf"}, {Menge, "Menge"}, {Einzel, "Preis"}, {Gesamt, "Betrag"}}};
  struct Fall {
    Z reihe;
    std::string text, menge;
  };
  const Fall faelle[] = {
      {{118, {{Nr, "1"}, {Text, "Taxus baccata"}, {Topf, "C 10"}, {Menge, "10"}, {Einzel, "34,80"}, {Gesamt, "348,00"}}}, "Taxus baccata", "10"},
      {{118, {{Nr, "1"}, {Text, "Anlieferung per LKW, Zone 1"}, {Menge, "1"}, {Einzel, "45,00"}, {Gesamt, "45,00"}}},
       "Anlieferung per LKW, Zone 1", "1"},
      {{118, {{Nr, "1"}, {Text, "Pflegevertrag"}, {Topf, "12"}, {Menge, "10"}, {Einzel, "3,00"}, {Gesamt, "30,00"}}}, "Pflegevertrag", "10"},
  };
  for (const Fall& f : faelle) {
    auto [l, ende] = lesen({{kopfMitTopf, f.reihe, {150, {{Menge, "Summe netto"}, {Gesamt, "100,00"}}}}});
    ASSERT_EQ(l.daten.positionen.size(), 1u) << f.text;
    EXPECT_EQ(l.daten.positionen[0].beschreibung, f.text);
    EXPECT_EQ(l.daten.positionen[0].menge, f.menge) << f.text;
  }
}

// A unit column's own code of two short words joined by a hyphen or slash
// ("TN-Tag", "Pers.-Tag", "Std/MA") is the row's unit, never words of its
// description.
TEST(Tabelle, ZusammengesetzteEinheitInDerEinheitenspalte) {
  constexpr double Einheit = 340;
  for (const std::string einheit : {"TN-Tag", "Pers.-Tag", "Std/MA"}) {
    auto [l, ende] = lesen({{{100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Anzahl"}, {Einheit, "Einheit"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
                             {118, {{Nr, "1"}, {Text, "Tagungspauschale (Mittagessen,"}, {Menge, "4"}, {Einheit, einheit}, {Einzel, "49,00"}, {Gesamt, "196,00"}}},
                             {128, {{Text, "Kaffeepausen) je Teilnehmer"}}},
                             {150, {{Menge, "Summe netto"}, {Gesamt, "196,00"}}}}});
    ASSERT_EQ(l.daten.positionen.size(), 1u) << einheit;
    EXPECT_EQ(posten(l), (std::vector<Posten>{{"4", einheit, "Tagungspauschale (Mittagessen, Kaffeepausen) je Teilnehmer"}}));
  }
}

// A fee charged in per cent or per mille of a turnover printed beside it:
// the count under the quantity's title (bookings, visits) gives no amount
// with any price, so the item is one unit at its fee; a count whose price
// gives the amount stays the quantity.
TEST(Tabelle, AnzahlNebenGebuehrVomUmsatz) {
  auto [l, ende] = lesen({{
      {100, {{60, "Leistung"}, {250, "Anzahl"}, {300, "Umsatz €"}, {380, "Preis"}, {470, "Betrag €"}}},
      {120, {{60, "Abwicklung Gutscheinkarten"}, {255, "2.304"}, {300, "18.450,00"}, {390, "0,35 %"}, {475, "64,58"}}},
      {135, {{60, "Abwicklung Lastschriften"}, {260, "88"}, {300, "9.120,40"}, {390, "1,5 ‰"}, {480, "13,68"}}},
      {150, {{60, "Belegdruck"}, {260, "88"}, {395, "0,10"}, {480, "8,80"}}},
      {175, {{300, "Summe netto"}, {475, "87,06"}}},
  }});
  const auto p = l.daten.positionen;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(std::tie(p[0].menge, p[0].einzelpreis, p[0].netto), std::tie("1", "64.58", "64.58"));
  EXPECT_EQ(std::tie(p[1].menge, p[1].einzelpreis, p[1].netto), std::tie("1", "13.68", "13.68"));
  EXPECT_EQ(std::tie(p[2].menge, p[2].einzelpreis, p[2].netto), std::tie("88", "0.10", "8.80"));
}

}  // namespace
}  // namespace zelto::erkennung
