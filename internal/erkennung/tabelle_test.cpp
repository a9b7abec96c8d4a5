// The walk over the item table: rows, notes, discounts, continuation lines,
// page footers and continuation pages.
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

// Columns of position, article and maker's number left of the description,
// their titles broken at a hyphen over two lines ("Artikel-" over "Nr."):
// the header is read whole, so the codes and the unit leave the text. A row
// across the table begun under the codes (serial numbers, customs tariff)
// stays out of the description above it, under the page's last item too;
// the line in the description's own cell stays in it.
TEST(Tabelle, CodespaltenUndZeileQuerDarunter) {
  const std::vector<test::T> kopfOben = {{99, "Artikel-"}, {141, "Hersteller-"}, {456, "Preis/ME"}, {511, "Betrag"}};
  const std::vector<test::T> kopfMitte = {{75, "Pos."}, {215, "Bezeichnung"}, {387, "Menge"}, {418, "ME"}};
  const std::vector<test::T> kopfUnten = {{99, "Nr."}, {141, "Nr."}, {472, "EUR"}, {518, "EUR"}};
  for (const bool zuletzt : {false, true}) {
    std::vector<Z> zeilen = {
        {227, kopfOben}, {235, kopfMitte}, {243, kopfUnten},
        {260, {{75, "10"}, {99, "1924690"}, {141, "HT-315-28"}, {215, "O-Ring"}, {401, "36"}, {418, "Stk"}, {472, "6.90"}, {509, "248.40"}}},
        {270, {{215, "120 x 4 mm, FKM 75 Shore"}}},
        {280, {{99, "Serien-Nr.: 2022-54057 · Zolltarif-Nr. 8413 91 00 · Ursprung CH"}}},
    };
    if (!zuletzt) {
      zeilen.push_back({300, {{75, "20"}, {99, "7003061"}, {141, "HT-935-27"}, {215, "Laufrad"}, {405, "2"}, {418, "Satz"}, {457, "1'249.00"}, {503, "2'498.00"}}});
    }
    auto [l, ende] = lesen({zeilen});
    ASSERT_EQ(l.daten.positionen.size(), zuletzt ? 1u : 2u) << zuletzt;
    const auto& p = l.daten.positionen[0];
    EXPECT_EQ(einfach(p.beschreibung), "O-Ring 120 x 4 mm, FKM 75 Shore") << zuletzt;
    EXPECT_EQ(p.einheit, "Stk") << zuletzt;
    EXPECT_EQ(p.menge, "36") << zuletzt;
    if (!zuletzt) {
      EXPECT_EQ(l.daten.positionen[1].beschreibung, "Laufrad");
      EXPECT_EQ(l.daten.positionen[1].einheit, "Satz");
    }
  }
}

// An article number broken at its hyphen in its column left of the text
// ("SV-" over "4040W"): the piece on the next line finishes the item's
// code, leaves its text, and is no position number that would give the
// text's next line to the item below.
TEST(Tabelle, ArtikelnummerAmBindestrichUmbrochen) {
  auto [l, ende] = lesen({{
      {100, {{75, "Art.-Nr."}, {130, "Artikel"}, {310, "Menge"}, {380, "Einzelpreis"}, {480, "Gesamt"}}},
      {114, {{75, "SV-"}, {130, "Servietten 3-lagig, weiß"}, {315, "3"}, {390, "17,90"}, {490, "53,70"}}},
      {124, {{75, "4040W"}}},
      {138, {{75, "GN12-"}, {130, "Gastronormbehälter GN 1/2,"}, {315, "2"}, {390, "11,90"}, {490, "23,80"}}},
      {148, {{75, "065"}, {130, "Edelstahl"}}},
      {162, {{75, "KF-ESP1"}, {130, "Kaffeebohnen Espresso"}, {315, "1"}, {390, "16,90"}, {490, "16,90"}}},
      {190, {{310, "Summe netto"}, {490, "94,40"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 3u);
  const auto& p = l.daten.positionen;
  EXPECT_EQ(p[0].artikel, "SV-4040W");
  EXPECT_EQ(einfach(p[0].beschreibung), "Servietten 3-lagig, weiß");
  EXPECT_EQ(p[1].artikel, "GN12-065");
  EXPECT_EQ(einfach(p[1].beschreibung), "Gastronormbehälter GN 1/2, Edelstahl");
  EXPECT_EQ(einfach(p[2].beschreibung), "Kaffeebohnen Espresso");
}

TEST(Tabelle, ZeilenBisZurSummenzeile) {
  auto [l, ende] = lesen({{
      {60, {{Nr, "Rechnung"}}},
      kopf(100),
      reihe(114, "1", "Beratung", "2 Std", "95,00", "190,00"),
      reihe(128, "2", "Fahrtkosten", "1", "30,00", "30,00"),
      {150, {{Menge, "Nettobetrag"}, {Gesamt, "220,00"}}},
      {164, {{Menge, "Zahlbar sofort"}}},
  }});
  EXPECT_EQ(ende, 3);
  EXPECT_EQ(l.summenZeilen, std::vector<int>{4});
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0], (rechnung::Position{.nr = "1",
                                                       .beschreibung = "Beratung",
                                                       .menge = "2",
                                                       .einheit = "Std",
                                                       .einzelpreis = "95.00",
                                                       .netto = "190.00"}));
  EXPECT_EQ(l.felder.at("positionen.0"), (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "text", .seite = 1}));
  EXPECT_TRUE(l.felder.contains("positionen.1"));
  EXPECT_TRUE(l.daten.hinweise.empty());

  // Without a header row there is no table.
  auto [ohne, ohneEnde] = lesen({{reihe(114, "1", "Beratung", "2 Std", "95,00", "190,00")}});
  EXPECT_EQ(ohneEnde, -1);
  EXPECT_TRUE(ohne.daten.positionen.empty());
}

TEST(Tabelle, SteuerzeileBeendetDieTabelle) {
  // After a group subtotal a tax or allowance line that no totals label names ends the
  // table; it is neither a row nor text of the last item.
  for (const char* steuer : {"+ 19 % MwSt.", "zzgl. 19 % USt", "19 % Umsatzsteuer", "abzgl. 10 % Rabatt"}) {
    Lauf r = lesen({{kopf(100), reihe(114, "1", "Beratung", "2", "95,00", "190,00"),
                     {128, {{Text, "Zwischensumme"}, {Gesamt, "190,00 €"}}},
                     {142, {{Text, steuer}, {Gesamt, "36,10 €"}}},
                     {156, {{Text, "Betrag der Gutschrift"}, {Gesamt, "226,10 €"}}}}});
    ASSERT_EQ(r.l.daten.positionen.size(), 1u) << steuer;
    EXPECT_EQ(r.l.daten.positionen[0].beschreibung, "Beratung") << steuer;
    EXPECT_EQ(r.l.summenZeilen, std::vector<int>{3}) << steuer;
  }
}

TEST(Tabelle, NotizenFuerZeilenOhneBetrag) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;  // after the header at y 100
    std::vector<std::string> netto;
    std::vector<std::string> hinweise;
  };
  const Fall faelle[] = {
      {"inklusive", {{114, {{Nr, "3"}, {Text, "Montage"}, {Gesamt, "inkl."}}}}, {}, {"Pos. 3: Montage (inkl.)"}},
      {"inklusive zu weit links",
       {{114, {{Nr, "3"}, {Text, "Montage"}, {Text + 60, "inkl."}}}},
       {},
       {"Pos. 3: Montage inkl. (ohne Betrag)"}},
      {"Betrag null", {reihe(114, "5", "Hinweis zur Lieferung", "", "0,00", "0,00")}, {}, {"Pos. 5: Hinweis zur Lieferung (ohne Betrag)"}},
      {"Text vor der ersten Position",
       {{114, {{Text, "Lieferung frei Haus"}}}, reihe(128, "1", "Beratung", "1", "95,00", "95,00")},
       {"95.00"},
       {"Lieferung frei Haus"}},
      {"Abschnittsüberschrift beendet die offene Zeile",
       {{114, {{Nr, "7"}, {Text, "Anfahrt"}}}, {128, {{Nr, "2.1 Elektroarbeiten:"}}},
        reihe(142, "", "Kabel", "3", "10,00", "30,00")},
       {"30.00"},
       {"Pos. 7: Anfahrt (ohne Betrag)"}},
  };
  for (const auto& f : faelle) {
    std::vector<Z> zeilen = {kopf(100)};
    zeilen.insert(zeilen.end(), f.zeilen.begin(), f.zeilen.end());
    auto [l, ende] = lesen({zeilen});
    EXPECT_EQ(netto(l), f.netto) << f.name;
    EXPECT_EQ(l.daten.hinweise, f.hinweise) << f.name;
    EXPECT_EQ(ende, static_cast<int>(zeilen.size()) - 1) << f.name;
  }
}

TEST(Tabelle, NummerUndBetraegeAufZweiZeilen) {
  auto [l, ende] = lesen({{
      {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {340, "Einheit"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {114, {{Nr, "4"}, {Text, "Anfahrt"}}},
      {128, {{Text, "Pauschale"}, {Menge, "1"}, {340, "Psch"}, {Einzel, "45,00"}, {Gesamt, "45,00"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(l.daten.positionen[0], (rechnung::Position{.nr = "4",
                                                       .beschreibung = "Anfahrt\nPauschale",
                                                       .menge = "1",
                                                       .einheit = "Psch",
                                                       .einzelpreis = "45.00",
                                                       .netto = "45.00"}));
  EXPECT_TRUE(l.daten.hinweise.empty());
  EXPECT_EQ(ende, 2);
}

// A quantity column headed by its unit ("Std.", "Menge (kg)") gives that
// unit to rows whose quantity has none of its own.
TEST(Tabelle, EinheitImKopfDerMengenspalte) {
  struct Fall {
    std::string mengenkopf, zelle, einheit;
  };
  const Fall faelle[] = {
      {"Std.", "7,5", "Std."},
      {"Stunden", "2", "Stunden"},
      {"Std.", "3 Tage", "Tage"},
      {"Menge", "4", ""},
      {"Menge (kg)", "7,5", "kg"},
      {"Anzahl (Std.)", "7,5", "Std."},
      {"Stück", "4", "Stück"},
      {"Menge (netto)", "4", ""},
  };
  for (const auto& f : faelle) {
    auto [l, ende] = lesen({{
        {100, {{Nr, "Datum"}, {Text, "Tätigkeit"}, {Menge, f.mengenkopf}, {Einzel, "Satz"}, {Gesamt, "Betrag"}}},
        {114, {{Nr, "03.03.2025"}, {Text, "Workshop vor Ort"}, {Menge, f.zelle}, {Einzel, "90,00 €"}, {Gesamt, "675,00 €"}}},
    }});
    ASSERT_EQ(l.daten.positionen.size(), 1u) << f.mengenkopf;
    EXPECT_EQ(l.daten.positionen[0].einheit, f.einheit) << f.mengenkopf << " " << f.zelle;
  }
}

// Totals printed as labels over their values end the table at the labels:
// the row of values is no item.
TEST(Tabelle, SummenleisteBeendetDieTabelle) {
  auto [l, ende] = lesen({{
      kopf(100),
      reihe(114, "1", "Beratung", "2", "95,00", "190,00"),
      {128, {{Text, "Nettobetrag"}, {Menge, "USt-Satz"}, {Einzel, "USt-Betrag"}, {Gesamt, "Rechnungsbetrag"}}},
      {142, {{Text, "190,00 EUR"}, {Menge, "19 %"}, {Einzel, "36,10 EUR"}, {Gesamt, "226,10 EUR"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(l.daten.positionen[0].netto, "190.00");
  EXPECT_TRUE(l.summenZeilen.empty());
}

TEST(Tabelle, NachlassNachDerZwischensumme) {
  // The items add up to the subtotal; the discount taken off it is one on
  // the invoice, its percentage no VAT rate.
  struct Fall {
    std::string label, betrag;
  };
  for (const Fall& f : {Fall{"abzgl. Gewerberabatt 5 %", "-46,42"}, Fall{"Firmenkundenrabatt 5 %", "46,42-"},
                        Fall{"abzüglich Nachlass 5 %", "46,42"}}) {
    Ergebnis e = erkennen({
        kopf(100),
        reihe(114, "1", "Fliesenkleber", "20", "24,92", "498,40"),
        reihe(128, "2", "Fugenmörtel", "10", "43,00", "430,00"),
        {150, {{Menge, "Zwischensumme"}, {Gesamt, "928,40"}}},
        {164, {{Menge, f.label}, {Gesamt, f.betrag}}},
        {178, {{Menge, "Netto"}, {Gesamt, "881,98"}}},
        {192, {{Menge, "MwSt. 19 %"}, {Gesamt, "167,58"}}},
        {206, {{Menge, "Endbetrag"}, {Gesamt, "1.049,56"}}},
    });
    EXPECT_EQ(e.daten.positionen.size(), 2u) << f.label;
    ASSERT_EQ(e.daten.nachlaesse.size(), 1u) << f.label;
    EXPECT_EQ(e.daten.nachlaesse[0].betrag, "46.42") << f.label;
    EXPECT_EQ(e.daten.nachlaesse[0].prozent, "5") << f.label;
    EXPECT_EQ(e.daten.nachlaesse[0].steuersatz, "19") << f.label;
    EXPECT_EQ(e.daten.summen.netto, "881.98") << f.label;
    EXPECT_EQ(e.daten.summen.brutto, "1049.56") << f.label;
    ASSERT_EQ(e.daten.steuern.size(), 1u) << f.label;
    EXPECT_EQ(e.daten.steuern[0].satz, "19") << f.label;
  }
  // Two discounts one after the other, each on the invoice.
  Ergebnis zwei = erkennen({
      kopf(100),
      reihe(114, "1", "Fliesenkleber", "20", "24,92", "498,40"),
      reihe(128, "2", "Fugenmörtel", "10", "43,00", "430,00"),
      {150, {{Menge, "Zwischensumme"}, {Gesamt, "928,40"}}},
      {164, {{Menge, "abzgl. Objektrabatt 5 %"}, {Gesamt, "-46,42"}}},
      {178, {{Menge, "abzgl. Sonderrabatt 2 %"}, {Gesamt, "-18,57"}}},
      {192, {{Menge, "Nettobetrag"}, {Gesamt, "863,41"}}},
      {206, {{Menge, "MwSt. 19 %"}, {Gesamt, "164,05"}}},
      {220, {{Menge, "Endbetrag"}, {Gesamt, "1.027,46"}}},
  });
  EXPECT_EQ(zwei.daten.positionen.size(), 2u);
  ASSERT_EQ(zwei.daten.nachlaesse.size(), 2u);
  EXPECT_EQ(zwei.daten.nachlaesse[1].betrag, "18.57");
  EXPECT_EQ(zwei.daten.summen.netto, "863.41");
  // A group's subtotal with items after it leaves the table going on.
  Ergebnis gruppen = erkennen({
      kopf(100),
      reihe(114, "1", "Fliesenkleber", "20", "24,92", "498,40"),
      {128, {{Menge, "Zwischensumme"}, {Gesamt, "498,40"}}},
      reihe(142, "2", "Fugenmörtel", "10", "43,00", "430,00"),
      {164, {{Menge, "Netto"}, {Gesamt, "928,40"}}},
      {178, {{Menge, "MwSt. 19 %"}, {Gesamt, "176,40"}}},
      {192, {{Menge, "Endbetrag"}, {Gesamt, "1.104,80"}}},
  });
  ASSERT_EQ(gruppen.daten.positionen.size(), 2u);
  EXPECT_EQ(gruppen.daten.positionen[1].netto, "430.00");
  EXPECT_TRUE(gruppen.daten.nachlaesse.empty());
}

TEST(Tabelle, ZuschlagAufEineBasisIstPosition) {
  // A surcharge of text and amount only, its base in its text or not: one
  // unit at its amount; the items come to the net only with it, and its
  // percentage is no VAT rate.
  for (const std::string text :
       {"Energie- und Logistikzuschlag 4 % auf Mietanteil 175,50 €", "Energie- und Logistikzuschlag 4 %"}) {
    Ergebnis e = erkennen({
        kopf(100),
        reihe(114, "1", "Lagerfläche Halle 3", "45", "3,90", "175,50"),
        reihe(128, "2", "Staplerstunden", "2", "52,00", "104,00"),
        {142, {{Text, text}, {Gesamt, "7,02"}}},
        {164, {{Menge, "Summe netto"}, {Gesamt, "286,52"}}},
        {178, {{Menge, "zzgl. 19 % USt."}, {Gesamt, "54,44"}}},
        {192, {{Menge, "Gesamtbetrag"}, {Gesamt, "340,96"}}},
    });
    ASSERT_EQ(e.daten.positionen.size(), 3u) << text;
    EXPECT_EQ(e.daten.positionen[2], (rechnung::Position{.beschreibung = text,
                                                         .menge = "1",
                                                         .einzelpreis = "7.02",
                                                         .steuersatz = "19",
                                                         .kategorie = "S",
                                                         .netto = "7.02"}));
    EXPECT_TRUE(e.daten.nachlaesse.empty()) << text;
    ASSERT_EQ(e.daten.steuern.size(), 1u) << text;
    EXPECT_EQ(e.daten.steuern[0].satz, "19") << text;
    EXPECT_EQ(e.daten.summen.netto, "286.52") << text;
  }
}

TEST(Tabelle, ZeilenUnterEinerPosition) {
  // "Rabatt: 5 %" sets the discount once; a second such line is text.
  auto [l, ende] = lesen({{
      kopf(100),
      reihe(114, "1", "Stühle", "4", "25,00", "95,00"),
      {126, {{Text, "Rabatt: 5 %"}}},
      {138, {{Text, "Rabatt: 5 %"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(l.daten.positionen[0].rabattProzent, "5");
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Stühle\nRabatt: 5 %");
  EXPECT_EQ(ende, 3);

  struct Fall {
    std::string erste;
    std::string zweite;
    std::string beschreibung;
  };
  const Fall faelle[] = {
      {"Wartung der Heizungsanlage laut Vertrag", "im Keller", "Wartung der Heizungsanlage laut Vertrag im Keller"},
      {"Wartung der Heizungsanlage.", "im Keller", "Wartung der Heizungsanlage.\nim Keller"},
      {"Wartung", "im Keller", "Wartung\nim Keller"},
      {"Wartung der Heizungsanlage laut Vertrag", "- Brenner", "Wartung der Heizungsanlage laut Vertrag\n- Brenner"},
  };
  for (const auto& f : faelle) {
    auto [j, _] = lesen({{kopf(100), reihe(114, "1", f.erste, "1", "80,00", "80,00"), {126, {{Text, f.zweite}}}}});
    ASSERT_EQ(j.daten.positionen.size(), 1u) << f.zweite;
    EXPECT_EQ(j.daten.positionen[0].beschreibung, f.beschreibung);
  }

  // Further away (but on the page and in the text column): joined as a new line.
  auto [w, _] = lesen({{kopf(100), reihe(114, "1", "Wartung der Heizungsanlage laut Vertrag", "1", "80,00", "80,00"),
                        {160, {{Text, "im Keller"}}}}});
  EXPECT_EQ(w.daten.positionen.at(0).beschreibung, "Wartung der Heizungsanlage laut Vertrag\nim Keller");
}

// A column of the page right of the table (a sidebar of due date, customer
// number, bank): its words are no item's text, and the totals line beside it
// still ends the table.
TEST(Tabelle, SeitenleisteNebenDerTabelle) {
  auto [l, ende] = lesen({{
      {100, {{55, "LEISTUNG"}, {180, "MENGE"}, {255, "EINZELPREIS"}, {330, "GESAMT"}}},
      {114, {{55, "Konzeption und Gestaltung"}, {204, "3"}, {258, "93,00 EUR"}, {316, "279,00 EUR"}}},
      {120, {{414, "F Ä L L I G A M"}}},
      {126, {{55, "der Startseite"}, {414, "25.12.2023"}}},
      {140, {{55, "Bildbearbeitung"}, {204, "2"}, {258, "10,00 EUR"}, {316, "20,00 EUR"}, {414, "832"}}},
      {152, {{414, "B A N K V E R B I N D U N G"}}},
      {166, {{160, "Summe netto"}, {309, "299,00 EUR"}, {414, "USt-IdNr. DE181228961"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Konzeption und Gestaltung der Startseite");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Bildbearbeitung");
  EXPECT_EQ(l.daten.positionen[1].menge, "2");
  EXPECT_EQ(l.summenZeilen, std::vector<int>{6});
  EXPECT_LT(ende, 6);
  // A table over the page's width has no column beside it: a short amount set
  // flush right far from its header stays the row's.
  auto [breit, _] = lesen({{kopf(100), {114, {{Nr, "1"}, {Text, "Schrauben"}, {Menge, "2"}, {Einzel, "2,50"}, {545, "5,00"}}}}});
  EXPECT_EQ(netto(breit), std::vector<std::string>{"5.00"});
}

TEST(Tabelle, Anhaengen) {
  struct Fall {
    std::string_view alt, neu;
    bool hart;
    std::string_view ergebnis;
  };
  const Fall faelle[] = {
      {"", "  neu  Text ", false, "neu Text"},
      {"Zeile eins", "zwei", true, "Zeile eins\nzwei"},
      {"genau einundzwanzig Z", "weiter", false, "genau einundzwanzig Z weiter"},
      {"genau zwanzig Zeiche", "weiter", false, "genau zwanzig Zeiche\nweiter"},
      {"Lieferung laut Auftrag (siehe Anlage)", "weiter", false, "Lieferung laut Auftrag (siehe Anlage)\nweiter"},
      {"Lieferung laut Auftrag vom", "03.05.2024 und 04.05.2024", false,
       "Lieferung laut Auftrag vom\n03.05.2024 und 04.05.2024"},
      {"erste\nLieferung laut Auftrag vom", "Mai", false, "erste\nLieferung laut Auftrag vom Mai"},
      {"Größenänderung äöü ßxy", "z", false, "Größenänderung äöü ßxy z"},
      {"Unsere Art.-", "Nr.: TB100A4", false, "Unsere Art.-Nr.: TB100A4"},
      {"Stadtfahrt -", "Zuschlag", false, "Stadtfahrt -\nZuschlag"},
      {"Pauschale für Liefer-", "und Montagekosten", false, "Pauschale für Liefer- und Montagekosten"},
      // A number broken at its hyphen is one number, joined soft or hard.
      {"Kontrolle gemäß Vertrag Nr. 2023-", "306, Objekt Halle 2", false, "Kontrolle gemäß Vertrag Nr. 2023-306, Objekt Halle 2"},
      {"Wartung Nr. 2023-", "306", true, "Wartung Nr. 2023-306"},
      {"Entsorgung Altma\u00ad", "terial", false, "Entsorgung Altmaterial"},
      {"Anschluss Fußboden\u00ad", "übergang", false, "Anschluss Fußbodenübergang"},
      {"Schmierfett / High-", "temperature grease", false, "Schmierfett / High-temperature grease"},
      {"Preis 10,-", "- Montage", false, "Preis 10,-\n- Montage"},
      {"Dübel SX 10X50", "------------------", false, "Dübel SX 10X50"},
      {"Dübel SX 10X50", "= = = =", true, "Dübel SX 10X50"},
      // A range or period broken after its dash, a dash standing apart, a
      // hyphen and slash for a word's second part.
      {"Mobilkran 60 t, Einsatz 07:00–", "13:30 Uhr", false, "Mobilkran 60 t, Einsatz 07:00–13:30 Uhr"},
      {"Containerstellung, Standzeit 01.04.–", "14.04.", true, "Containerstellung, Standzeit 01.04.–14.04."},
      {"Mobilkran 60 t, Einsatz 07:00 –", "13:30 Uhr", false, "Mobilkran 60 t, Einsatz 07:00 – 13:30 Uhr"},
      {"Anschlagmittel und Traversen Auf-/", "Abbau", false, "Anschlagmittel und Traversen Auf-/Abbau"},
      {"Preis 10,-", "5 Stück", false, "Preis 10,-\n5 Stück"},
  };
  for (const auto& f : faelle) EXPECT_EQ(anhaengen(f.alt, f.neu, f.hart), f.ergebnis) << f.alt << " + " << f.neu;
}

TEST(Tabelle, SeitenfussUndFolgeseite) {
  // A page footer near the bottom skips the rest of its page; at the top of
  // the next page the same text skips nothing.
  auto [l, ende] = lesen({
      {kopf(100), reihe(114, "1", "Beratung", "1", "10,00", "10,00"), {780, {{Nr, "Seite 1 von 2"}}},
       reihe(800, "2", "Zusatz", "1", "20,00", "20,00")},
      {{40, {{Nr, "Seite 2 von 2"}}}, reihe(60, "3", "Schulung", "1", "30,00", "30,00")},
  });
  EXPECT_EQ(netto(l), (std::vector<std::string>{"10.00", "30.00"}));
  EXPECT_EQ(ende, 5);

  // On a page without a repeated header, lines are passed over until the
  // first complete row; a group subtotal lets the table go on, the totals
  // line ends it.
  auto [f, fEnde] = lesen({
      {kopf(100), reihe(114, "1", "Beratung", "1", "1.000,00", "1.000,00")},
      {{40, {{Text, "Übertrag"}, {Gesamt, "1.000,00"}}},
       {60, {{Text, "Lieferanschrift: Lager 2"}}},
       reihe(80, "2", "Schulung", "1", "100,00", "100,00"),
       {100, {{Text, "Zwischensumme"}, {Gesamt, "1.100,00"}}},
       reihe(120, "3", "Material", "2", "50,00", "100,00"),
       {150, {{Text, "Gesamtbetrag"}, {Gesamt, "1.200,00"}}},
       reihe(170, "4", "Nachtrag", "1", "5,00", "5,00")},
      {reihe(60, "5", "Nachtrag", "1", "5,00", "5,00")},
  });
  EXPECT_EQ(netto(f), (std::vector<std::string>{"1000.00", "100.00", "100.00"}));
  EXPECT_EQ(f.summenZeilen, std::vector<int>{7});
  EXPECT_EQ(fEnde, 6);
}

TEST(Tabelle, GestapelterKopfZusatzzellenUndFolgeseite) {
  // Column titles over three lines, a tax cell with more than the rate, the
  // article number on a line of its own in its column, a numbered row on the
  // next page, and an unnumbered row of another table on the page after.
  auto [l, ende] = lesen({
      {{100, {{70, "Art-Nr-Kunde"}, {480, "Positions-"}}},
       {110, {{70, "Art-Nr-Lief."}, {480, "betrag"}}},
       {116, {{50, "Pos"}, {150, "Beschreibung"}, {240, "Nettopreis"}, {350, "Menge"}, {430, "USt."}}},
       {122, {{70, "Art-Nr"}, {480, "ohne USt."}}},
       {140, {{52, "1"}, {150, "Trennblätter"}, {250, "9,90"}, {350, "20 Stk"}, {430, "19 % VAT (S)"}, {490, "198,00"}}},
       {151, {{72, "2031"}}},
       {162, {{150, "Bruttopreis : 9,90"}}}},
      {{60, {{52, "2"}, {150, "Joghurt"}, {250, "5,50"}, {350, "50 Stk"}, {430, "7 % VAT (S)"}, {490, "275,00"}}}},
      {{60, {{150, "Abschlag Rechnungsrabatt"}, {250, "280,00"}, {350, "2 Stk"}, {430, "19 % UST (S)"}, {490, "-5,60"}}}},
  });
  EXPECT_EQ(netto(l), (std::vector<std::string>{"198.00", "275.00"}));
  // The article number in its column and the gross price line are not description.
  EXPECT_EQ(l.daten.positionen.at(0).beschreibung, "Trennblätter");
  EXPECT_EQ(l.daten.positionen.at(1).steuersatz, "7");
  EXPECT_TRUE(l.daten.hinweise.empty());
  EXPECT_EQ(ende, 7);
}

TEST(Tabelle, NummernUndArtikeltitelInEinemStueck) {
  // "Pos" run together with the article number's title: the article lines
  // under the row stand in a column of their own, not in the description.
  auto [l, ende] = lesen({{
      {116, {{50, "Pos Art-Nr-Kunde"}, {150, "Beschreibung"}, {240, "Nettopreis"}, {350, "Menge"}, {490, "Betrag"}}},
      {125, {{70, "Art-Nr-Lief."}}},
      {140, {{52, "1"}, {150, "Zitronensäure 100ml"}, {250, "1,00"}, {350, "5 Stk"}, {490, "5,00"}}},
      {151, {{70, "ZS997"}}},
      {162, {{70, "4123456000014"}}},
      {173, {{150, "Bruttopreis : 1,00"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Zitronensäure 100ml");
  EXPECT_EQ(ende, 5);
}

TEST(Tabelle, ArtikelspalteUndPreiszeilenUnterDerPosition) {
  // Article number and GTIN in a column between number and description, one
  // GTIN run into the description's first word, and the price calculation
  // under the row: only the description column's words remain.
  auto [l, ende] = lesen({{
      {100, {{50, "Pos"}, {70, "Art-Nr"}, {150, "Beschreibung"}, {240, "Nettopreis"}, {350, "Menge"}, {490, "Betrag"}}},
      {114, {{52, "1"}, {150, "Kommissionierer"}, {250, "10,50"}, {350, "27,5 Std"}, {490, "288,75"}}},
      {125, {{72, "TB100A4"}, {150, "D."}}},
      {136, {{72, "4260331811362 Muster"}}},
      {147, {{72, "(GTIN)"}}},
      {158, {{150, "Bruttopreis : 15,00"}, {290, "Abschlag : 4,50"}}},
      {169, {{150, "Artikelrabatt 1: -2,00%"}}},
      {180, {{150, "Rabatt: 0,02 €/Stk."}}},
      {191, {{150, "Verpackung: Karton"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), "Kommissionierer D. Muster Verpackung: Karton");
  EXPECT_EQ(ende, 8);

  // Without a column between number and description every part is text.
  auto [ohne, ohneEnde] = lesen({{kopf(100), reihe(114, "1", "Beratung", "1", "95,00", "95,00"),
                                  {125, {{Nr, "vor Ort"}, {Text, "beim Kunden"}}}}});
  ASSERT_EQ(ohne.daten.positionen.size(), 1u);
  EXPECT_EQ(einfach(ohne.daten.positionen[0].beschreibung), "Beratung vor Ort beim Kunden");
}

TEST(Tabelle, AngabenMitEigenemFeldUnterDerPosition) {
  // Notes set off by an asterisk and a label, a block of attributes and the
  // heads of the item's allowances are data of the item, not its text; a
  // line of the text that carries a label stays, as does an asterisk bullet
  // without one.
  auto [l, ende] = lesen({{
      {100, {{50, "Pos"}, {150, "Beschreibung"}, {240, "Nettopreis"}, {350, "Menge"}, {490, "Betrag"}}},
      {114, {{52, "1"}, {150, "Kopierpapier A4"}, {250, "0,01"}, {350, "1210 Stk"}, {490, "12,10"}}},
      {125, {{150, "Zählerstand von-bis: 543210 - 544420"}}},
      {136, {{150, "* Herkunftsland:"}, {260, "DE"}}},
      {147, {{150, "* Bestellung"}, {236, "Nr. ORDER84359 Zeile 1"}}},
      {158, {{150, "Artikelrabatt"}, {300, "Artikelrabatt"}}},
      {169, {{150, "Weitere Eigenschaften:"}}},
      {180, {{150, "Zähler-Nr.: ="}, {240, "MG-X79318"}}},
      {194, {{52, "2"}, {150, "Toner"}, {250, "40,00"}, {350, "1 Stk"}, {490, "40,00"}}},
      {205, {{150, "* schwarz, 5000 Seiten"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), "Kopierpapier A4 Zählerstand von-bis: 543210 - 544420");
  EXPECT_EQ(einfach(l.daten.positionen[1].beschreibung), "Toner * schwarz, 5000 Seiten");
  EXPECT_EQ(ende, 9);
}

TEST(Tabelle, KostenloseUndAbschlagszeilen) {
  // A quantity at a price of nought is an item; an allowance row under an
  // item that names its gross as the base and lies within what the item's
  // net already took off is no item of its own.
  auto [l, ende] = lesen({{
      kopf(100),
      reihe(114, "1", "Stahlcoil", "10", "100,00", "850,00"),
      {126, {{Text, "Abschlag Direktbelieferung"}, {Einzel, "1.000,00"}, {Gesamt, "-50,00"}}},
      reihe(138, "2", "Gelierzucker", "10 Stk", "0,00", "0,00"),
      reihe(150, "3", "Skonto-Vorschau:", "", "1.000,00", "-200,00"),
  }});
  EXPECT_EQ(netto(l), (std::vector<std::string>{"850.00", "0.00", "-200.00"}));
  EXPECT_EQ(l.daten.positionen.back().beschreibung, "Skonto-Vorschau");  // no colon left at the end
  EXPECT_TRUE(l.daten.hinweise.empty());
  EXPECT_EQ(ende, 4);
}

TEST(Tabelle, RabattInDerBeschreibung) {
  struct Fall {
    rechnung::Position p;
    std::string rabatt;
  };
  const Fall faelle[] = {
      {{.beschreibung = "Stühle 10 % Rabatt", .menge = "2", .einzelpreis = "50.00", .netto = "90.00"}, "10"},
      {{.beschreibung = "Stühle 10 % Rabatt", .menge = "2", .einzelpreis = "50.00", .netto = "100.00"}, ""},
      {{.beschreibung = "Tische 2,5% Positionsrabatt", .menge = "3", .einzelpreis = "33.33", .netto = "97.49"}, "2.5"},
      {{.beschreibung = "Stühle 10 % Rabatt", .menge = "", .einzelpreis = "50.00", .netto = "45.00"}, ""},
      {{.beschreibung = "Stühle 10 % Rabatt", .menge = "2", .einzelpreis = "50.00", .rabattProzent = "5",
        .netto = "90.00"},
       "5"},
  };
  for (auto f : faelle) {
    rabattPruefen(f.p);
    EXPECT_EQ(f.p.rabattProzent, f.rabatt) << f.p.beschreibung << " " << f.p.netto;
  }
}

// A strip of total labels under the items ends the table, also where its
// first label names a subtotal and a VAT label carries its prefix spelt
// without umlauts; the amounts under it and a zero shipping line are no items.
TEST(Tabelle, SummenleisteMitZwischensummeEndetTabelle) {
  Lauf r = lesen({{kopf(100), reihe(114, "1", "Festplatte", "1", "29,37", "29,37"),
                   {130, {{Text, "Versandkosten"}, {Einzel, "0,00"}, {Gesamt, "0,00"}}},
                   {150, {{Nr, "Zwischensumme (netto)"}, {200, "Zuzueglich USt.:"}, {Einzel, "USt."}, {Gesamt, "Gesamtsumme (inkl. USt)"}}},
                   {160, {{Nr, "EUR 29,37"}, {200, "EUR 5,87"}, {Einzel, "20 %"}, {Gesamt, "EUR 35,24"}}}}});
  ASSERT_EQ(r.l.daten.positionen.size(), 1u);
  EXPECT_EQ(r.l.daten.positionen[0].beschreibung, "Festplatte");
  EXPECT_EQ(r.ende, 2);  // the shipping line, a note
}

// An invoice without an item table names its one service on the line above
// the net amount: one item at that amount, never "sicher" by this alone. A
// label line or a line with an amount above the net is no service; a
// document with a table keeps its items.
TEST(Tabelle, EinzelneLeistungOhneTabelle) {
  struct Fall {
    std::string ueber;       // the line above the net amount's
    std::string nettoLabel;
    std::string beschreibung;  // empty: no item
  };
  for (const Fall& f : {Fall{"Monatsrate Leasing vom 01.11. bis 30.11.", "Nettobetrag (zzgl. 19 % MwSt.)", "Monatsrate Leasing vom 01.11. bis 30.11."},
                        Fall{"Consulting services October", "Net amount", "Consulting services October"},
                        Fall{"Wir belasten Ihnen:", "Nettobetrag", ""},
                        Fall{"Versandkosten 4,90", "Nettobetrag", ""}}) {
    Ergebnis e = erkennen({
        {60, {{Nr, "Rechnung Nr. 4711"}}},
        {100, {{Nr, f.ueber}}},
        {104, {{Nr, "--------------------------------------"}}},
        {114, {{Nr, f.nettoLabel}, {Gesamt, "412,60"}}},
        {128, {{Nr, "19 % MwSt."}, {Gesamt, "78,39"}}},
        {142, {{Nr, "Gesamtbetrag"}, {Gesamt, "490,99"}}},
    });
    if (f.beschreibung.empty()) {
      EXPECT_TRUE(e.daten.positionen.empty() || e.daten.positionen[0].beschreibung != f.ueber) << f.ueber;
      continue;
    }
    ASSERT_EQ(e.daten.positionen.size(), 1u) << f.ueber;
    const auto& p = e.daten.positionen[0];
    EXPECT_EQ(p.beschreibung, f.beschreibung);
    EXPECT_EQ(p.menge, "1");
    EXPECT_EQ(p.einzelpreis, "412.60");
    EXPECT_EQ(p.netto, "412.60");
    EXPECT_EQ(e.daten.summen.positionen, "412.60");
    EXPECT_NE(e.felder.at("positionen.0").guete, "sicher") << f.ueber;
  }
}

// Lines of the totals block are no items, wherever the block sets its
// amounts: a sum, a deduction of an advance, a shipping or postage line at
// zero under the sum. A section title between the items heads the next
// item, it is no part of its text; the items after a page's carried-over
// total go on.
TEST(Tabelle, SummenblockZeilenSindKeinePosten) {
  const std::vector<std::vector<Z>> faelle = {
      {{150, {{Text, "Summe"}, {Gesamt, "250,00"}}},
       {164, {{Text, "abzgl. Abschlagsrechnung Nr. 12 vom 01.02."}, {Gesamt, "-100,00"}}},
       {178, {{Text, "Porto"}, {Gesamt, "0,00"}}},
       {192, {{Text, "Restbetrag netto"}, {Gesamt, "150,00"}}}},
      {{150, {{Text, "Versand"}, {Gesamt, "0,00"}}},
       {164, {{Text, "Summe netto"}, {Gesamt, "250,00"}}}},
      {{150, {{Text, "Zwischensumme"}, {Gesamt, "250,00"}}},
       {164, {{Text, "Anzahlung erhalten am 03.02."}, {Gesamt, "-50,00"}}},
       {178, {{Text, "Nettobetrag"}, {Gesamt, "200,00"}}}},
  };
  for (const auto& darunter : faelle) {
    std::vector<Z> seite = {kopf(100), reihe(114, "1", "Wartung Heizung", "2", "75,00", "150,00"),
                            reihe(128, "2", "Ersatzteil Pumpe", "1", "100,00", "100,00")};
    seite.insert(seite.end(), darunter.begin(), darunter.end());
    Lauf r = lesen({seite});
    EXPECT_EQ(netto(r.l), (std::vector<std::string>{"150.00", "100.00"})) << darunter.front().teile.front().text;
  }
  // A section title and a carried-over total between pages.
  Lauf r = lesen({{kopf(100), reihe(114, "1", "Wartung Heizung", "2", "75,00", "150,00"),
                   {130, {{Text, "Sanitärarbeiten"}}},
                   reihe(144, "2", "Ersatzteil Pumpe", "1", "100,00", "100,00"),
                   {170, {{Text, "Übertrag"}, {Gesamt, "250,00"}}}},
                  {{60, {{Text, "Übertrag"}, {Gesamt, "250,00"}}},
                   reihe(80, "3", "Anfahrt", "1", "40,00", "40,00"),
                   {100, {{Text, "Summe netto"}, {Gesamt, "290,00"}}}}});
  EXPECT_EQ(netto(r.l), (std::vector<std::string>{"150.00", "100.00", "40.00"}));
  ASSERT_EQ(r.l.daten.positionen.size(), 3u);
  EXPECT_EQ(r.l.daten.positionen[1].beschreibung, "Ersatzteil Pumpe");
}

}  // namespace
}  // namespace zelto::erkennung
