// The walk over the item table: rows, notes, discounts, continuation lines,
// page footers and continuation pages.
#include <gtest/gtest.h>

#include <array>

#include "internal/erkennung/intern.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"

namespace zelto::erkennung {
namespace {

using test::T;
using test::Z;

// Columns of the standard table: number, description, quantity, unit price, total.
constexpr double Nr = 50, Text = 90, Menge = 300, Einzel = 380, Gesamt = 480;

Z kopf(double y) { return {y, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}}; }

// A row of the standard table; empty cells are left out.
Z reihe(double y, std::string nr, std::string text, std::string menge, std::string einzel, std::string gesamt) {
  Z z{y, {}};
  for (const auto& [x, t] : {std::pair{Nr, nr}, std::pair{Text, text}, std::pair{Menge, menge},
                             std::pair{Einzel, einzel}, std::pair{Gesamt, gesamt}}) {
    if (!t.empty()) z.teile.push_back({x, t});
  }
  return z;
}

struct Lauf {
  leser l;
  int ende;
};

Lauf lesen(const std::vector<std::vector<Z>>& seiten) {
  Json liste = Json::array();
  for (size_t i = 0; i < seiten.size(); ++i) liste.push_back(test::layoutSeite(seiten[i], static_cast<int>(i) + 1));
  leser l = test::leserAus(test::modell(Json({{"seiten", liste}}).dump()));
  const int ende = l.tabelleLesen();
  return {std::move(l), ende};
}

std::vector<std::string> netto(const leser& l) {
  std::vector<std::string> n;
  for (const auto& p : l.daten.positionen) n.push_back(p.netto);
  return n;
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

TEST(Tabelle, RabattzeileWirdNachlass) {
  auto [l, ende] = lesen({{
      kopf(100),
      reihe(114, "1", "Stühle", "4", "25,00", "100,00"),
      // Numbered: a line that begins with "Rabatt" and ends in an amount ends the table.
      {128, {{Nr, "2"}, {Text, "Rabatt 10 % auf"}, {Einzel, "100,00"}, {Gesamt, "-10,00"}}},
  }});
  EXPECT_EQ(netto(l), std::vector<std::string>{"100.00"});
  ASSERT_EQ(l.daten.nachlaesse.size(), 1u);
  EXPECT_EQ(l.daten.nachlaesse[0], (rechnung::Nachlass{.grund = "Rabatt", .prozent = "10", .betrag = "10.00"}));
  EXPECT_EQ(l.felder.at("nachlaesse").hinweis, "10 % auf 100,00 EUR – als Rabatt auf die Rechnung übernommen.");
  EXPECT_EQ(ende, 2);

  // A total that is not the percentage of the base is an ordinary line.
  auto [andere, _] = lesen({{
      kopf(100),
      {114, {{Nr, "1"}, {Text, "Rabatt 10 % auf"}, {Einzel, "100,00"}, {Gesamt, "-9,00"}}},
  }});
  EXPECT_EQ(netto(andere), std::vector<std::string>{"-9.00"});
  EXPECT_TRUE(andere.daten.nachlaesse.empty());
}

// The whole recognition of one page of the standard table.
Ergebnis erkennen(const std::vector<Z>& zeilen) {
  return ausText(test::modell(Json({{"seiten", {test::layoutSeite(zeilen)}}}).dump()).Seiten);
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
      {"32 Kan:", "Kan"}};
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

// A line of the description cell that only names the article number, above
// or below the name: the article number, kept out of the description; a
// description that merely mentions one stays as it is.
TEST(Tabelle, ArtikelnummerImBeschreibungsfeld) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::string beschreibung, artikel;
  };
  const Fall faelle[] = {
      {"über dem Namen, Nummer vorn",
       {reihe(114, "1", "Art.-Nr. M39297", "", "", ""), reihe(128, "", "Toner schwarz", "16", "186,23", "2.979,68")},
       "Toner schwarz", "M39297"},
      {"unter dem Namen",
       {reihe(114, "1", "Kabelkanal 2 m", "16", "141,93", "2.270,88"), reihe(125, "", "Art.-Nr.: K65205", "", "", "")},
       "Kabelkanal 2 m", "K65205"},
      {"im Text erwähnt",
       {reihe(114, "1", "Ersatzteil wie Art.-Nr. K65205", "1", "10,00", "10,00")},
       "Ersatzteil wie Art.-Nr. K65205", ""},
      {"unter einem langen Namen",
       {reihe(114, "1", "Elektroinstallation Küche", "1", "10,00", "10,00"), reihe(125, "", "Art.-Nr. 874676", "", "", "")},
       "Elektroinstallation Küche", "874676"},
      // A code of letters and digits before the text is the article number; a
      // number of digits in the text's own cell, with no column of codes, is
      // text, as numbers inside the text are.
      {"Code vor dem Text", {reihe(114, "1", "M39297 Vollmilch 3,5 %, 12 × 1 l", "24", "1,19", "28,56")},
       "Vollmilch 3,5 %, 12 × 1 l", "M39297"},
      {"Ziffern vor dem Text in seiner Zelle", {reihe(114, "1", "869291 Vollmilch 3,5 %, 12 × 1 l", "24", "1,19", "28,56")},
       "869291 Vollmilch 3,5 %, 12 × 1 l", ""},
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

}  // namespace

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
// price are the item's where they give its amount; else it is one unit at
// its amount.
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
    const Lauf r = lesen({{{100, {{Text, "Leistung"}, {Gesamt, "Betrag"}}},
                           {114, {{Text, "Standfläche EG"}, {Menge, f.menge}, {Einzel, f.preis}, {Gesamt, f.betrag}}},
                           {140, {{Text, "Summe netto"}, {Gesamt, f.betrag}}}}});
    ASSERT_EQ(r.l.daten.positionen.size(), 1U);
    const rechnung::Position& p = r.l.daten.positionen.front();
    EXPECT_EQ(p.menge, f.erwartetMenge);
    EXPECT_EQ(p.einheit, f.einheit);
    EXPECT_EQ(p.einzelpreis, f.einzelpreis);
    EXPECT_EQ(p.beschreibung, f.beschreibung);
  }
}

}  // namespace zelto::erkennung

namespace zelto::erkennung {
namespace {

struct Posten {
  std::string menge, einheit, beschreibung;
  bool operator==(const Posten&) const = default;
};
void PrintTo(const Posten& p, std::ostream* os) { *os << p.menge << " | " << p.einheit << " | " << p.beschreibung; }

std::vector<Posten> posten(const leser& l) {
  std::vector<Posten> aus;
  for (const auto& p : l.daten.positionen) aus.push_back({p.menge, p.einheit, p.beschreibung});
  return aus;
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
// A number that begins the text in its cell is text (a route's postal
// code); a code in a cell of its own is the article number.
TEST(Tabelle, ZahlAmTextanfangOderArtikelspalte) {
  auto [l, ende] = lesen({{
      {100, {{50, "Pos."}, {80, "Bezeichnung"}, {300, "Menge"}, {340, "Einheit"}, {400, "Preis €"}, {480, "Betrag €"}}},
      {114, {{50, "1"}, {80, "50667 Köln – 45127 Essen, Komplettladung"}, {300, "1"}, {340, "Tour"}, {400, "890,00"}, {480, "890,00"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 1u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "50667 Köln – 45127 Essen, Komplettladung");
  EXPECT_EQ(l.daten.positionen[0].artikel, "");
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

}  // namespace
}  // namespace zelto::erkennung

namespace zelto::erkennung {
namespace {

struct Zeile {
  std::string menge, einheit, einzelpreis, steuersatz, beschreibung;
  bool operator==(const Zeile&) const = default;
};
void PrintTo(const Zeile& p, std::ostream* os) {
  *os << p.menge << " | " << p.einheit << " | " << p.einzelpreis << " | " << p.steuersatz << " | " << p.beschreibung;
}
std::vector<Zeile> zeilenDerPositionen(const leser& l) {
  std::vector<Zeile> aus;
  for (const auto& p : l.daten.positionen) {
    aus.push_back({p.menge, p.einheit, p.einzelpreis, p.steuersatz, p.beschreibung});
  }
  return aus;
}

// Services with count, unit and price beside outlays that print only their
// VAT rate and amount: the rate is the row's rate and never its price; such a
// row keeps quantity and price empty (the reader makes it one unit at its
// amount beside items with a quantity). Count and unit in their columns are
// no text.
TEST(Tabelle, SteuersatzspalteNebenAuslagen) {
  for (const std::string satz : {"19", "19,00", "19 %"}) {
    const std::string null = satz == "19" ? "0" : satz == "19 %" ? "0 %" : "0,00";
    auto [l, ende] = lesen({{
        {214, {{75, "Pos."}, {106, "Bezeichnung"}, {280, "Anzahl"}, {325, "Einheit"}, {371, "Einzelpreis €"}, {448, "USt %"}, {488, "Betrag €"}}},
        {234, {{75, "1"}, {106, "Fahrtkosten Besichtigung"}, {304, "55"}, {325, "km"}, {418, "0,86"}, {453, satz}, {507, "47,30"}}},
        {252, {{75, "2"}, {106, "Fotodokumentation digital"}, {304, "37"}, {325, "Foto"}, {418, "2,52"}, {453, satz}, {507, "93,24"}}},
        {270, {{75, "3"}, {106, "Gebühr Zulassungsbehörde,"}, {459, null}, {507, "19,66"}}},
        {281, {{106, "verauslagt"}}},
        {299, {{75, "4"}, {106, "Porto und Telekommunikation"}, {453, satz}, {507, "55,47"}}},
        {317, {{75, "5"}, {106, "Nebenkosten 3 % des Grundhonorars"}, {453, satz}, {513, "9,12"}}},
        {345, {{273, "Summe netto"}, {492, "224,79 €"}}},
    }});
    EXPECT_EQ(zeilenDerPositionen(l), (std::vector<Zeile>{{"55", "km", "0.86", "19", "Fahrtkosten Besichtigung"},
                                                          {"37", "Foto", "2.52", "19", "Fotodokumentation digital"},
                                                          {"", "", "", "0", "Gebühr Zulassungsbehörde, verauslagt"},
                                                          {"", "", "", "19", "Porto und Telekommunikation"},
                                                          {"", "", "", "19", "Nebenkosten 3 % des Grundhonorars"}}))
        << satz;
  }
}

// Titles over three lines beside one-line ones, quantities set right past
// their title and run together with the unit of the next column ("6 Probe"),
// prices behind the currency: quantity and unit are the item's and no part of
// its text, wherever the text wraps.
TEST(Tabelle, DreizeiligerKopfMengeUndEinheitZusammen) {
  auto [l, ende] = lesen({{
      {228, {{345, "Einzel-"}, {470, "Gesamt-"}}},
      {234, {{409, "Rab."}, {442, "USt"}}},
      {240, {{75, "Pos."}, {106, "Leistung"}, {250, "Menge"}, {299, "Einheit"}, {345, "preis"}, {470, "betrag"}}},
      {246, {{409, "%"}, {442, "%"}}},
      {252, {{345, "netto"}, {470, "netto"}}},
      {270, {{75, "1"}, {106, "Legionellenprüfung"}, {280, "6 Probe"}, {351, "EUR 88,80"}, {412, "0,00"}, {449, "19"}, {479, "EUR 532,80"}}},
      {281, {{106, "Trinkwasser, Probenahme"}}},
      {292, {{106, "und Laboranalyse"}}},
      {310, {{75, "2"}, {106, "Kehr- und Reinigungsarbeiten"}, {274, "12 Stpl."}, {357, "EUR 7,00"}, {412, "5,00"}, {449, "19"}, {479, "EUR 79,80"}}},
      {321, {{106, "Tiefgarage einschließlich"}}},
      {332, {{106, "Entsorgung des Kehrguts"}}},
      {350, {{75, "3"}, {106, "Verbrauchsablesung"}, {274, "35 WE"}, {351, "EUR 26,00"}, {412, "0,00"}, {449, "19"}, {479, "EUR 910,00"}}},
      {378, {{316, "Summe netto"}, {479, "EUR 1.522,60"}}},
  }});
  // The row's rate beside an amount behind its currency ("19 | EUR 532,80")
  // is not read per row; the document's rate applies.
  EXPECT_EQ(zeilenDerPositionen(l),
            (std::vector<Zeile>{{"6", "Probe", "88.80", "", "Legionellenprüfung\nTrinkwasser, Probenahme und Laboranalyse"},
                                {"12", "Stpl.", "7.00", "", "Kehr- und Reinigungsarbeiten Tiefgarage einschließlich Entsorgung des Kehrguts"},
                                {"35", "WE", "26.00", "", "Verbrauchsablesung"}}));
  ASSERT_EQ(l.daten.positionen.size(), 3u);
  EXPECT_EQ(l.daten.positionen[1].rabattProzent, "5");
}

// Cells centred in height: a wrapped text begins above the row of its values,
// which may stand between two of its lines. The lines after the wide space
// between two rows are the next item's, the quantity and unit beside its
// middle are no part of it; set at the top, every line stays its item's.
TEST(Tabelle, ZellenMittigZurZeileIhrerWerte) {
  const std::vector<Z> kopfzeilen = {
      {234, {{345, "Preis"}, {409, "Rab."}, {442, "USt"}, {470, "Betrag"}}},
      {240, {{75, "Pos."}, {106, "Leistung"}, {250, "Menge"}, {299, "Einheit"}}},
      {246, {{345, "€"}, {409, "%"}, {442, "%"}, {470, "€"}}},
  };
  std::vector<Z> mittig = kopfzeilen;
  for (const Z& z : std::vector<Z>{
           {276, {{106, "Dachrinnenreinigung mit"}}},
           {281, {{75, "1"}, {274, "83 m"}, {357, "EUR 5,40"}, {412, "0,00"}, {449, "19"}, {479, "EUR 448,20"}}},
           {287, {{106, "Hubsteiger"}}},
           {305, {{106, "Kehr- und Reinigungsarbeiten"}}},
           {316, {{106, "Tiefgarage einschließlich"}}},
           {321, {{75, "2"}, {274, "12 Stpl."}, {357, "EUR 7,00"}, {412, "0,00"}, {449, "19"}, {479, "EUR 84,00"}}},
           {327, {{106, "Entsorgung des"}}},
           {339, {{106, "Kehrguts"}}},
           {357, {{106, "Winterdienst Gehweg nach"}}},
           {368, {{75, "3"}, {106, "Ortssatzung, Räumen und"}, {274, "50 lfm"}, {357, "EUR 2,70"}, {412, "5,00"}, {449, "19"}, {479, "EUR 128,25"}}},
           {379, {{106, "Streuen"}}},
           {397, {{75, "4"}, {106, "Hausmeisterdienst"}, {280, "8 Std."}, {351, "EUR 36,80"}, {412, "0,00"}, {449, "19"}, {479, "EUR 294,40"}}},
           {425, {{316, "Summe netto"}, {479, "EUR 955,05"}}},
       }) {
    mittig.push_back(z);
  }
  auto [l, ende] = lesen({mittig});
  EXPECT_EQ(posten(l), (std::vector<Posten>{{"83", "m", "Dachrinnenreinigung mit Hubsteiger"},
                                            {"12", "Stpl.", "Kehr- und Reinigungsarbeiten Tiefgarage einschließlich Entsorgung des Kehrguts"},
                                            {"50", "lfm", "Winterdienst Gehweg nach Ortssatzung, Räumen und Streuen"},
                                            {"8", "Std.", "Hausmeisterdienst"}}));
  // Set at the top: the space between two rows is the last before each row.
  std::vector<Z> oben = kopfzeilen;
  for (const Z& z : std::vector<Z>{
           {264, {{75, "1"}, {106, "Dachrinnenreinigung mit"}, {274, "83 m"}, {357, "EUR 5,40"}, {412, "0,00"}, {449, "19"}, {479, "EUR 448,20"}}},
           {275, {{106, "Hubsteiger"}}},
           {293, {{75, "2"}, {106, "Treppenhausreinigung"}, {280, "5 Mon."}, {351, "EUR 227,20"}, {412, "0,00"}, {449, "19"}, {479, "EUR 1.136,00"}}},
           {304, {{106, "wöchentlich, Treppen,"}}},
           {322, {{75, "3"}, {106, "Hausmeisterdienst"}, {280, "8 Std."}, {351, "EUR 36,80"}, {412, "0,00"}, {449, "19"}, {479, "EUR 294,40"}}},
           {350, {{316, "Summe netto"}, {479, "EUR 1.878,60"}}},
       }) {
    oben.push_back(z);
  }
  auto [o, ende2] = lesen({oben});
  EXPECT_EQ(posten(o), (std::vector<Posten>{{"83", "m", "Dachrinnenreinigung mit Hubsteiger"},
                                            {"5", "Mon.", "Treppenhausreinigung\nwöchentlich, Treppen,"},
                                            {"8", "Std.", "Hausmeisterdienst"}}));
}

// A column of delivery note numbers beside the date, before the article: its
// numbers are no text, also where a row leaves it empty; the article's size
// on a second line ("1.000 l", "à 600 kg") is text and no quantity.
TEST(Tabelle, BelegspalteVorDemArtikel) {
  for (const std::string titel : {"Lieferschein", "Wiegeschein", "Beleg", "Auftrag"}) {
    auto [l, ende] = lesen({{
        {222, {{75, "Datum"}, {147, titel}, {205, "Artikel"}, {343, "Menge"}, {388, "Einh."}, {435, "Preis €"}, {488, "Betrag €"}}},
        {242, {{75, "25.08.2024"}, {147, "3558400"}, {205, "AdBlue lose"}, {361, "837"}, {388, "l"}, {450, "0,72"}, {501, "602,64"}}},
        {253, {{205, "1.000 l"}}},
        {271, {{75, "03.08.2024"}, {147, "16191079"}, {205, "Kalkammonsalpeter 27 % N"}, {367, "4"}, {388, "BB"}, {438, "310,00"}, {492, "1.240,00"}}},
        {282, {{205, "Big Bag à 600 kg"}}},
        {291, {{75, "12.08.2024"}, {205, "Viehsalz gepresst"}, {367, "10"}, {388, "Sack"}, {444, "12,90"}, {498, "129,00"}}},
        {302, {{205, "à 25 kg"}}},
        {320, {{205, "Anfahrt Kipper Stadtgebiet"}, {506, "45,00"}}},
        {348, {{316, "Warenwert netto"}, {483, "2.016,64 €"}}},
    }});
    EXPECT_EQ(posten(l), (std::vector<Posten>{{"837", "l", "AdBlue lose\n1.000 l"},
                                              {"4", "BB", "Kalkammonsalpeter 27 % N Big Bag à 600 kg"},
                                              {"10", "Sack", "Viehsalz gepresst\nà 25 kg"},
                                              {"", "", "Anfahrt Kipper Stadtgebiet"}}))
        << titel;
  }
}

// Every line of an item in the description column belongs to it, figures
// and measures inside its words included; a line that heads the items below
// it belongs to none: set apart from the item above by a wider gap than from
// the row below, or begun in the table's first column.
TEST(Tabelle, FolgezeilenUndUeberschriftenZwischenPositionen) {
  struct Fall {
    const char* name;
    std::vector<Z> zwischen;  // lines between the first row (y 114) and the second
    double zweite;            // y of the second row
    std::string erste;        // the first item's description, white space collapsed
    std::vector<std::string> hinweise;
  };
  const Fall faelle[] = {
      {"Masse mit zwei Flächen",
       {{126, {{Text, "2 Stk. à 680 x 1.690 mm = 1,15 m²"}}}, {137, {{Text, "1 Stk. à 190 x 480 mm = 0,09 m², Mindestfläche 0,40"}}},
        {148, {{Text, "m²"}}}},
       163, "Isolierglas 4/16/4 2 Stk. à 680 x 1.690 mm = 1,15 m² 1 Stk. à 190 x 480 mm = 0,09 m², Mindestfläche 0,40 m²", {}},
      {"Label unter dem Reifen", {{126, {{Text, "EU-Label B/B/70 dB"}}}}, 140, "Isolierglas 4/16/4 EU-Label B/B/70 dB", {}},
      {"Folgezeile in einer Reihe für sich", {{128, {{Text, "Scheibe Küche"}}}}, 142, "Isolierglas 4/16/4 Scheibe Küche", {}},
      {"Kopf nach weiterem Abstand",
       {{126, {{Text, "Scheibe Küche"}}}, {150, {{Text, "Kostenstelle 198 – Haustechnik"}}}},
       164, "Isolierglas 4/16/4 Scheibe Küche", {"Kostenstelle 198 – Haustechnik"}},
      {"Kopf ohne Folgezeile", {{138, {{Text, "Reitunterricht"}}}}, 152, "Isolierglas 4/16/4", {"Reitunterricht"}},
  };
  for (const Fall& f : faelle) {
    std::vector<Z> zeilen = {kopf(100), reihe(114, "1", "Isolierglas 4/16/4", "1,15", "89,00", "102,35")};
    zeilen.insert(zeilen.end(), f.zwischen.begin(), f.zwischen.end());
    zeilen.push_back(reihe(f.zweite, "2", "Montage", "2", "50,00", "100,00"));
    zeilen.push_back({f.zweite + 30, {{Menge, "Summe netto"}, {Gesamt, "202,35"}}});
    auto [l, ende] = lesen({zeilen});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.name;
    EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), f.erste) << f.name;
    EXPECT_EQ(l.daten.positionen[1].beschreibung, "Montage") << f.name;
    EXPECT_EQ(l.daten.hinweise, f.hinweise) << f.name;
  }
  // No heading: a line no wider apart than the table's items are from each
  // other, nor one as close to the row below as that row's own next line
  // (cells centred in height, the text's first line above its row).
  auto [w, ende1] = lesen({{
      kopf(100),
      reihe(114, "1", "Wirkarbeit", "10000", "0,0520", "520,00"),
      reihe(150, "2", "Kommissionierer", "27,5", "10,50", "288,75"),
      {180, {{Text, "Besteller: Hr. Mayer"}}},
      reihe(194, "3", "Faltenbeutel", "3500", "0,0105", "36,75"),
      {212, {{Text, "Legionellenprüfung"}}},
      reihe(223, "4", "Trinkwasser, Probenahme", "5", "91,40", "457,00"),
      {234, {{Text, "und Laboranalyse"}}},
      {264, {{Menge, "Summe netto"}, {Gesamt, "1.302,50"}}},
  }});
  ASSERT_EQ(w.daten.positionen.size(), 4u);
  EXPECT_EQ(einfach(w.daten.positionen[1].beschreibung), "Kommissionierer Besteller: Hr. Mayer");
  EXPECT_EQ(w.daten.hinweise, std::vector<std::string>{});
  // Texts set left of their header's title: a count at the start of a line
  // where the rows begin their text numbers no item, and figures there are
  // the text's.
  auto [v, ende2] = lesen({{
      {100, {{Nr, "Pos"}, {Text, "Bezeichnung"}, {300, "Menge"}, {340, "ME"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {114, {{Nr, "1"}, {80, "Isolierglas 4/16/4"}, {300, "1,24"}, {340, "m²"}, {Einzel, "89,00"}, {Gesamt, "110,36"}}},
      {126, {{80, "2 Stk. à 680 x 1.690 mm = 1,15 m²"}}},
      {137, {{80, "1 Stk. à 190 x 480 mm = 0,09 m², Mindest 0,40 m²"}}},
      {151, {{Nr, "2"}, {80, "Montage"}, {300, "2"}, {340, "Std."}, {Einzel, "50,00"}, {Gesamt, "100,00"}}},
      {180, {{Menge, "Summe netto"}, {Gesamt, "210,36"}}},
  }});
  ASSERT_EQ(v.daten.positionen.size(), 2u);
  EXPECT_EQ(einfach(v.daten.positionen[0].beschreibung),
            "Isolierglas 4/16/4 2 Stk. à 680 x 1.690 mm = 1,15 m² 1 Stk. à 190 x 480 mm = 0,09 m², Mindest 0,40 m²");
  EXPECT_EQ(v.daten.hinweise, std::vector<std::string>{});
  // A first column of article numbers: a line of words begun there heads the
  // rows below; a code there does not.
  auto [a, ende] = lesen({{
      {100, {{Nr, "Art.-Nr."}, {110, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {114, {{Nr, "577295"}, {110, "Reifen 205/65 R16C"}, {Menge, "4"}, {Einzel, "109,84"}, {Gesamt, "439,36"}}},
      {126, {{110, "EU-Label B/A/68 dB"}}},
      {138, {{Nr, "Allgemein"}}},
      {150, {{Nr, "DL737"}, {110, "Altreifenentsorgung"}, {Menge, "4"}, {Einzel, "3,50"}, {Gesamt, "14,00"}}},
      {162, {{Nr, "4123456000014"}}},
      {174, {{Nr, "DL740"}, {110, "Ventil"}, {Menge, "4"}, {Einzel, "5,00"}, {Gesamt, "20,00"}}},
      {204, {{Menge, "Summe netto"}, {Gesamt, "473,36"}}},
  }});
  ASSERT_EQ(a.daten.positionen.size(), 3u);
  EXPECT_EQ(einfach(a.daten.positionen[0].beschreibung), "Reifen 205/65 R16C EU-Label B/A/68 dB");
  EXPECT_EQ(a.daten.hinweise, std::vector<std::string>{"Allgemein"});
}

// A table that sets every line a full row pitch apart, its group headings
// as rows of their own: a heading set as far above the first item's row
// tells that the lines so set above the later rows head them too, while a
// wrapped text stands at its type's line spacing. Without such a heading
// over the first row a line at the row pitch stays the text of the item above.
TEST(Tabelle, GruppenkoepfeImZeilenabstand) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::string erste;
    std::vector<std::string> hinweise;
  };
  const Fall faelle[] = {
      {"Köpfe im Zeilenabstand",
       {{118, {{Text, "Lizenzen"}}}, reihe(136, "1", "Microsoft 365", "5", "12,00", "60,00"), {154, {{Text, "Betrieb"}}},
        reihe(172, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365", {"Lizenzen", "Betrieb"}},
      {"Umbruch in der Schrifthöhe",
       {{118, {{Text, "Lizenzen"}}}, reihe(136, "1", "Microsoft 365", "5", "12,00", "60,00"), {148, {{Text, "Business Standard"}}},
        reihe(166, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365 Business Standard", {"Lizenzen"}},
      {"kein Kopf über der ersten Reihe",
       {reihe(118, "1", "Microsoft 365", "5", "12,00", "60,00"), {136, {{Text, "Business Standard"}}},
        reihe(154, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365 Business Standard", {}},
  };
  for (const Fall& f : faelle) {
    std::vector<Z> zeilen = {kopf(100)};
    zeilen.insert(zeilen.end(), f.zeilen.begin(), f.zeilen.end());
    zeilen.push_back({f.zeilen.back().y + 30, {{Menge, "Summe netto"}, {Gesamt, "100,00"}}});
    auto [l, ende] = lesen({zeilen});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.name;
    EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), f.erste) << f.name;
    EXPECT_EQ(l.daten.positionen[1].beschreibung, "Serverwartung") << f.name;
    EXPECT_EQ(l.daten.hinweise, f.hinweise) << f.name;
  }
}

// A price per 100 l, 1000 kg or 100 pieces in a column of its own: the unit
// price is price ÷ basis, whatever words the basis cell prints around its
// figure, with the unit in its own column, in the quantity's cell ("3.563 l")
// or named only by the basis; a flat charge beside it prints no basis. The
// note on the tax in the price under the table, with its figure short of
// the total column, is no text of the last item.
TEST(Tabelle, PreisJePreiseinheitInEigenerSpalte) {
  struct Fall {
    std::string titel, menge, einheit, preis, basis, betrag;
    Zeile soll;
  };
  const std::vector<Fall> faelle = {
      {"Preiseinheit", "3.563", "l", "99,27", "je 100 l", "3.536,99", {"3563", "l", "0.9927", "", "Heizöl EL schwefelarm"}},
      {"Preiseinheit", "3.563 l", "", "99,27", "100 l", "3.536,99", {"3563", "l", "0.9927", "", "Heizöl EL schwefelarm"}},
      {"PE", "1.929", "kWh", "12,40", "€/100 kWh", "239,20", {"1929", "kWh", "0.124", "", "Heizöl EL schwefelarm"}},
      {"Preisbasis", "6.115 kg", "", "370,71", "pro 1000 kg", "2.266,89", {"6115", "kg", "0.37071", "", "Heizöl EL schwefelarm"}},
      {"Preiseinh.", "2.394", "", "7,15", "je 100 Stk", "171,17", {"2394", "Stk", "0.0715", "", "Heizöl EL schwefelarm"}},
      {"PE", "1.500", "Stk", "8,40", "100", "126,00", {"1500", "Stk", "0.084", "", "Heizöl EL schwefelarm"}},
  };
  for (const Fall& f : faelle) {
    std::vector<T> kopf = {{75, "Pos."}, {106, "Bezeichnung"}, {290, "Menge"}, {330, "Einheit"}, {370, "Preis €"}, {410, f.titel}, {488, "Betrag €"}};
    std::vector<T> reihe = {{75, "1"}, {106, "Heizöl EL schwefelarm"}, {298, f.menge}};
    if (!f.einheit.empty()) reihe.push_back({330, f.einheit});
    reihe.insert(reihe.end(), {{374, f.preis}, {410, f.basis}, {492, f.betrag}});
    auto [l, ende] = lesen({{
        {214, kopf},
        {234, reihe},
        {252, {{75, "2"}, {106, "Anfahrtspauschale"}, {302, "1"}, {330, "Psch."}, {380, "45,00"}, {498, "45,00"}}},
        {266, {{71, "Im Preis enthalten: Energiesteuer 6,135 € je 100 l"}}},
        {280, {{273, "Summe netto"}, {492, "9.999,99 €"}}},
    }});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.basis;
    EXPECT_EQ(zeilenDerPositionen(l)[0], f.soll) << f.basis;
    EXPECT_EQ(zeilenDerPositionen(l)[1], (Zeile{"1", "Psch.", "45.00", "", "Anfahrtspauschale"})) << f.basis;
  }
  // The basis cell wrapped: its unit on the text's next line ends the cell.
  auto [u, ende] = lesen({{
      {214, {{75, "Pos."}, {106, "Bezeichnung"}, {290, "Menge"}, {330, "Einheit"}, {370, "Preis €"}, {430, "PE"}, {488, "Betrag €"}}},
      {234, {{75, "1"}, {106, "Holzpellets ENplus A1, lose"}, {298, "6.134"}, {330, "kg"}, {374, "359,64"}, {430, "1.000"}, {492, "2.206,03"}}},
      {245, {{106, "eingeblasen"}, {430, "kg"}}},
      {280, {{273, "Summe netto"}, {492, "2.206,03 €"}}},
  }});
  ASSERT_EQ(u.daten.positionen.size(), 1u);
  EXPECT_EQ(zeilenDerPositionen(u)[0], (Zeile{"6134", "kg", "0.35964", "", "Holzpellets ENplus A1, lose eingeblasen"}));
}


// Outlays with only their rate and amount beside a single service counted
// once with its unit ("1 | Std."): that count is printed, so the outlays are
// one unit at their amount too. Without the unit the one row may itself be
// one unit at its amount, and the outlays stay without count.
TEST(Tabelle, AuslagenNebenEinerEinmalGezaehltenLeistung) {
  for (const std::string einheit : {"Std.", ""}) {
    std::vector<T> leistung = {{75, "1"}, {106, "Vorführung der Ware"}, {310, "1"}};
    if (!einheit.empty()) leistung.push_back({325, einheit});
    leistung.insert(leistung.end(), {{412, "67,21"}, {468, "19"}, {507, "67,21"}});
    auto [l, ende] = lesen({{
        {214, {{75, "Pos."}, {106, "Bezeichnung"}, {280, "Anzahl"}, {325, "Einheit"}, {371, "Einzelpreis €"}, {448, "USt %"}, {488, "Betrag €"}}},
        {234, leistung},
        {263, {{75, "2"}, {106, "Avalprovision auf den Zollbetrag"}, {468, "19"}, {507, "21,79"}}},
        {292, {{75, "3"}, {106, "Porto, Kurier und Telefon"}, {468, "19"}, {507, "27,47"}}},
        {321, {{274, "Summe netto"}, {492, "116,47 €"}}},
    }});
    l.mengenAusTexten();
    ASSERT_EQ(l.daten.positionen.size(), 3u) << einheit;
    const auto& p = l.daten.positionen[2];
    EXPECT_EQ(p.menge, einheit.empty() ? "" : "1") << einheit;
    EXPECT_EQ(p.einzelpreis, einheit.empty() ? "" : "27.47") << einheit;
  }
}


// A rent table that prints the price under a title no role reads ("€/m²
// bzw. Stk"), the rate beside the VAT column and the gross after the net:
// those figures are no text of the item.
TEST(Tabelle, ZahlenUnterFremdenTitelnSindKeinText) {
  auto [l, ende] = lesen({{
      {237, {{75, "Mietgegen-"}, {235, "Fläche/"}, {289, "€/m²"}, {393, "USt-"}}},
      {245, {{75, "stand"}, {245, "Anz."}, {276, "bzw. Stk"}, {353, "Netto"}, {392, "Satz"}, {455, "USt"}, {512, "Brutto"}}},
      {264, {{75, "Büroflächen 3. OG"}, {211, "500,58 m²"}, {278, "11,44"}, {330, "5.726,64"}, {384, "19 %"}, {425, "1.088,06"}, {492, "6.814,70"}}},
      {282, {{75, "Tiefgaragenstellplätze"}, {236, "2 Stk"}, {272, "109,00"}, {339, "218,00"}, {384, "19 %"}, {440, "41,42"}, {501, "259,42"}}},
      {300, {{75, "Summe Monatsmiete"}, {319, "5.944,64"}, {420, "1.129,48"}, {481, "7.074,12"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Büroflächen 3. OG");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Tiefgaragenstellplätze");
  EXPECT_EQ(l.daten.positionen[1].netto, "218.00");
}

// Cells centred in height: a row without text of its own takes the lines
// after the widest gap above it, also where no item's text began above its
// row before; from then on the table counts as centred.
TEST(Tabelle, ZentrierteZellenOhneTextInDerZeile) {
  auto [l, ende] = lesen({{
      {239, {{75, "Pos."}, {106, "Leistung"}, {247, "Menge"}, {296, "Einheit"}, {342, "Preis €"}, {470, "Betrag €"}}},
      {264.7, {{75, "1"}, {106, "Hausmeisterdienst"}, {277, "7 Std."}, {348, "46,80"}, {479, "327,60"}}},
      {282.7, {{106, "Kehr- und"}}},
      {294.0, {{106, "Reinigungsarbeiten"}}},
      {299.2, {{75, "2"}, {271, "23 Stpl."}, {348, "11,20"}, {479, "257,60"}}},
      {305.2, {{106, "Tiefgarage einschließlich"}}},
      {316.5, {{106, "Entsorgung des Kehrguts"}}},
      {334.5, {{106, "Wartung Rauchwarnmelder"}}},
      {345.7, {{75, "3"}, {106, "nach DIN 14676"}, {277, "5 Stück"}, {348, "9,40"}, {479, "47,00"}}},
      {357.0, {{106, "und Funktionstest"}}},
      {385.0, {{316, "Summe netto"}, {470, "632,20"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 3u);
  EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), "Hausmeisterdienst");
  EXPECT_EQ(einfach(l.daten.positionen[1].beschreibung), "Kehr- und Reinigungsarbeiten Tiefgarage einschließlich Entsorgung des Kehrguts");
  EXPECT_EQ(einfach(l.daten.positionen[2].beschreibung), "Wartung Rauchwarnmelder nach DIN 14676 und Funktionstest");
}


// The line right above the first row of a centred table starts the first
// item's text where that item keeps as many lines under its row; above a
// first item of one line it stays a note (a heading of the table).
TEST(Tabelle, ZentrierteZellenErsteZeileUeberDerErstenReihe) {
  struct Fall {
    bool unten;  // the first item wraps one line under its row
    std::string erste;
  };
  for (const Fall& f : {Fall{true, "Treppenhausreinigung wöchentlich, Treppen, und Handläufe"}, Fall{false, "wöchentlich, Treppen,"}}) {
    std::vector<Z> seite = {
        {245.2, {{75, "Pos."}, {106, "Leistung"}, {277, "Menge"}, {326, "Einheit"}, {372, "Preis €"}, {483, "Betrag €"}}},
        {276.0, {{106, "Treppenhausreinigung"}}},
        {287.2, {{75, "1"}, {106, "wöchentlich, Treppen,"}, {301, "11 Mon."}, {372, "299,20"}, {483, "3.291,20"}}},
    };
    if (f.unten) seite.push_back({298.5, {{106, "und Handläufe"}}});
    for (const Z& z : std::vector<Z>{{316.5, {{106, "Legionellenprüfung Trinkwasser,"}}},
                                     {321.7, {{75, "2"}, {307, "8 Probe"}, {372, "104,40"}, {492, "835,20"}}},
                                     {327.7, {{106, "Probenahme und Laboranalyse"}}},
                                     {356.0, {{316, "Summe netto"}, {483, "4.126,40"}}}}) {
      seite.push_back(z);
    }
    auto [l, ende] = lesen({seite});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.unten;
    EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), f.erste) << f.unten;
    EXPECT_EQ(einfach(l.daten.positionen[1].beschreibung), "Legionellenprüfung Trinkwasser, Probenahme und Laboranalyse") << f.unten;
    EXPECT_EQ(l.daten.hinweise.size(), f.unten ? 0u : 1u) << f.unten;
  }
}

// A statement of the service and its amount with columns of dates, plates and
// cards before the service: the codes are no text, a plate printed once per
// vehicle leaves its cells empty, and the fleet discount after the sum of the
// washes in the totals block is one on the invoice.
TEST(Tabelle, CodespaltenVorDerLeistung) {
  constexpr double Datum = 50, Kennzeichen = 130, Karte = 200, Leistung = 250, Netto = 480;
  auto zeilen = [&](const std::string& leistungTitel) {
    return std::vector<Z>{
        {100, {{Datum, "Datum / Uhrzeit"}, {Kennzeichen, "Kennzeichen"}, {Karte, "Karte"}, {Leistung, leistungTitel}, {Netto, "Netto €"}}},
        {114, {{Datum, "04.04. 13:41"}, {Kennzeichen, "MS-ZX 6257"}, {Karte, "K753"}, {Leistung, "Waschprogramm Premium Plus,"}, {Netto, "21,00"}}},
        {124, {{Leistung, "Keramikversiegelung"}}},
        {138, {{Datum, "11.04. 08:05"}, {Leistung, "Innenreinigung Standard"}, {Netto, "35,50"}}},
        {152, {{Datum, "12.04. 17:20"}, {Kennzeichen, "MS-AB 112"}, {Karte, "K754"}, {Leistung, "Motorwäsche"}, {Netto, "41,80"}}},
        {174, {{Leistung, "Summe Wäschen und Leistungen"}, {Netto, "98,30 €"}}},
        {188, {{Leistung, "Flottenrabatt 7,5 %"}, {Netto, "−7,37 €"}}},
        {202, {{Leistung, "Netto nach Rabatt"}, {Netto, "90,93 €"}}},
        {216, {{Leistung, "zzgl. USt 19 %"}, {Netto, "17,28 €"}}},
        {230, {{Leistung, "Rechnungsbetrag"}, {Netto, "108,21 €"}}},
    };
  };
  Ergebnis e = erkennen(zeilen("Programm / Leistung"));
  ASSERT_EQ(e.daten.positionen.size(), 3u);
  EXPECT_EQ(e.daten.positionen[0].beschreibung, "Waschprogramm Premium Plus, Keramikversiegelung");
  EXPECT_EQ(e.daten.positionen[1].beschreibung, "Innenreinigung Standard");
  EXPECT_EQ(e.daten.positionen[2].beschreibung, "Motorwäsche");
  EXPECT_EQ(e.daten.positionen[2].netto, "41.80");
  ASSERT_EQ(e.daten.nachlaesse.size(), 1u);
  EXPECT_EQ(e.daten.nachlaesse[0].prozent, "7.5");
  EXPECT_EQ(e.daten.nachlaesse[0].betrag, "7.37");
  EXPECT_EQ(e.daten.summen.netto, "90.93");
  EXPECT_EQ(e.daten.summen.brutto, "108.21");

  // Under a title no role reads the amounts alone add up: the discount after
  // the printed sum of the washes is still no item.
  Ergebnis ohneKopf = erkennen(zeilen("Programm"));
  ASSERT_EQ(ohneKopf.daten.positionen.size(), 3u);
  EXPECT_EQ(ohneKopf.daten.positionen[2].netto, "41.80");
  ASSERT_EQ(ohneKopf.daten.nachlaesse.size(), 1u);
  EXPECT_EQ(ohneKopf.daten.summen.netto, "90.93");
}

// A value wider than its narrow title, set flush right with it ("120/240"
// under "Quers."), stays in its column and out of the description.
TEST(Tabelle, WertBuendigUnterSchmalemTitel) {
  auto [l, ende] = lesen({{
      {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {250, "Quers."}, {Menge, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {114, {{Nr, "1"}, {Text, "BSH Fichte GL24h, Sicht"}, {256, "60/80"}, {Menge, "24"}, {Einzel, "12,50"}, {Gesamt, "300,00"}}},
      {128, {{Nr, "2"}, {Text, "BSH Fichte GL24h, Sicht"}, {244, "120/240"}, {Menge, "12"}, {Einzel, "41,00"}, {Gesamt, "492,00"}}},
      {150, {{Menge, "Nettobetrag"}, {Gesamt, "792,00"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "BSH Fichte GL24h, Sicht");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "BSH Fichte GL24h, Sicht");
  EXPECT_EQ(l.daten.positionen[1].menge, "12");
}

// A discount with its percentage right under the items, the net total next,
// is taken off the items' sum; a numbered one among items stays an item.
TEST(Tabelle, NachlassUnterDenPositionenVorDemNetto) {
  Ergebnis e = erkennen({
      kopf(100),
      reihe(114, "1", "Fliesenkleber", "20", "24,92", "498,40"),
      reihe(128, "2", "Fugenmörtel", "10", "43,00", "430,00"),
      {142, {{Menge, "abzgl. 3 % Treuenachlass"}, {Gesamt, "-27,85"}}},
      {160, {{Menge, "Nettobetrag"}, {Gesamt, "900,55"}}},
      {178, {{Menge, "zzgl. 19 % MwSt."}, {Gesamt, "171,10"}}},
      {192, {{Menge, "Rechnungsbetrag"}, {Gesamt, "1.071,65"}}},
  });
  EXPECT_EQ(e.daten.positionen.size(), 2u);
  ASSERT_EQ(e.daten.nachlaesse.size(), 1u);
  EXPECT_EQ(e.daten.nachlaesse[0].grund, "abzgl. 3 % Treuenachlass");
  EXPECT_EQ(e.daten.nachlaesse[0].prozent, "3");
  EXPECT_EQ(e.daten.nachlaesse[0].betrag, "27.85");
  EXPECT_EQ(e.daten.summen.netto, "900.55");

  Ergebnis posten = erkennen({
      kopf(100),
      reihe(114, "1", "Ecksofa", "1", "928,40", "928,40"),
      reihe(128, "2", "Nachlass Ausstellungsstück 10 %", "", "", "-92,84"),
      reihe(142, "3", "Lieferung", "1", "50,00", "50,00"),
      {164, {{Menge, "Nettobetrag"}, {Gesamt, "885,56"}}},
      {178, {{Menge, "zzgl. 19 % MwSt."}, {Gesamt, "168,26"}}},
      {192, {{Menge, "Rechnungsbetrag"}, {Gesamt, "1.053,82"}}},
  });
  ASSERT_EQ(posten.daten.positionen.size(), 3u);
  EXPECT_EQ(posten.daten.positionen[1].netto, "-92.84");
  EXPECT_TRUE(posten.daten.nachlaesse.empty());
}

// Without a number column, the words under the article number's title are
// the article number, also on rows that leave the plate and cost centre
// before it empty.
TEST(Tabelle, ArtikelspalteNachCodespaltenOhneNummer) {
  auto [l, ende] = lesen({{
      {100, {{50, "Kennzeichen"}, {125, "KSt."}, {160, "Art.-Nr."}, {220, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {114, {{50, "OS-KL 408"}, {125, "5766"}, {160, "82-4466"}, {220, "Bremsbeläge"}, {Menge, "4"}, {Einzel, "163,69"}, {Gesamt, "654,76"}}},
      {128, {{160, "66-6978"}, {220, "Ölfilter mit Dichtring"}, {Menge, "4"}, {Einzel, "11,77"}, {Gesamt, "47,08"}}},
      {150, {{Menge, "Nettobetrag"}, {Gesamt, "701,84"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 2u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Bremsbeläge");
  EXPECT_EQ(l.daten.positionen[1].artikel, "66-6978");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "Ölfilter mit Dichtring");
}

// A statement whose deliveries each open with a line set a little left of the
// descriptions and running on into their column: that line heads the
// delivery below it and is a note, whatever stands under it (the next item,
// a second line of the heading, the note that the table goes on overleaf);
// lines set like the descriptions stay the item's text. Under that note the
// rest of the page (the firm's footer) joins no item; a note of the kind
// above an item row of its page ends nothing.
TEST(Tabelle, AusgerueckteGruppenkoepfeUndFortsetzung) {
  const Z kopfOhneNr = {100, {{Text, "Sorte / Leistung"}, {Menge, "Menge"}, {Einzel, "Preis/ME"}, {Gesamt, "Betrag"}}};
  const Z fuss1 = {166, {{Text, "Beton Nord GmbH · Amtsgericht Kiel HRB 4711"}}};
  const Z fuss2 = {176, {{Text, "Sparkasse · IBAN DE17 3636 3258 6506 0341 54"}}};
  struct Fall {
    const char* name;
    std::vector<Z> seite1;  // after the header and the first delivery's row
    std::vector<std::string> hinweise;
    std::string erste;  // the first item's text
  };
  const std::string kopf1 = "Lieferschein 355186 vom 27.04.2023 · Fahrzeug FM 21";
  const std::string kopf2 = "Lieferschein 355190 vom 28.04.2023 · Fahrzeug FM 7";
  const Fall faelle[] = {
      {"Kopf vor der nächsten Reihe",
       {{140, {{Text - 8, kopf2}}}, reihe(152, "", "Wartezeit Fahrmischer", "2", "20,00", "40,00")},
       {kopf1, kopf2},
       "Transportbeton C25/30"},
      {"Kopf über zwei Zeilen",
       {{140, {{Text - 8, kopf2}}}, {150, {{Text - 8, "Abruf Hr. Wieck"}}}, reihe(162, "", "Wartezeit Fahrmischer", "2", "20,00", "40,00")},
       {kopf1, kopf2 + " Abruf Hr. Wieck"},
       "Transportbeton C25/30"},
      {"Folgezeile wie die Beschreibung",
       {{138, {{Text, "Pumpeneinsatz bis 14:00 Uhr"}}}, {150, {{Text - 8, kopf2}}}, reihe(162, "", "Wartezeit Fahrmischer", "2", "20,00", "40,00")},
       {kopf1, kopf2},
       "Transportbeton C25/30 Pumpeneinsatz bis 14:00 Uhr"},
      {"Kopf am Seitenende, Fortsetzung und Fuß",
       {{140, {{Text - 8, kopf2}}}, {152, {{Gesamt - 60, "Fortsetzung auf der nächsten Seite"}}}, fuss1, fuss2},
       {kopf1, kopf2},
       "Transportbeton C25/30"},
      {"Folgezeile, Fortsetzung und Fuß",
       {{138, {{Text, "Pumpeneinsatz bis 14:00 Uhr"}}}, {150, {{Text, "– weiter auf Seite 2 –"}}}, fuss1, fuss2},
       {kopf1},
       "Transportbeton C25/30 Pumpeneinsatz bis 14:00 Uhr"},
      {"Übertrag und Fuß", {{142, {{Text, "Übertrag"}, {Gesamt, "100,00"}}}, fuss1, fuss2}, {kopf1}, "Transportbeton C25/30"},
  };
  for (const Fall& f : faelle) {
    std::vector<Z> seite1 = {kopfOhneNr, {114, {{Text - 8, kopf1}}}, reihe(126, "", "Transportbeton C25/30", "1", "100,00", "100,00")};
    seite1.insert(seite1.end(), f.seite1.begin(), f.seite1.end());
    auto [l, ende] = lesen({seite1,
                            {kopfOhneNr, reihe(114, "", "Zuschlag Winterbeton", "5", "8,00", "40,00"),
                             {140, {{Menge, "Summe netto"}, {Gesamt, "180,00"}}}}});
    ASSERT_GE(l.daten.positionen.size(), 2u) << f.name;
    EXPECT_EQ(einfach(l.daten.positionen.front().beschreibung), f.erste) << f.name;
    EXPECT_EQ(l.daten.positionen.back().beschreibung, "Zuschlag Winterbeton") << f.name;
    EXPECT_EQ(l.daten.hinweise, f.hinweise) << f.name;
  }
  // "Übertrag" at the top of the next page, before its rows, ends nothing.
  auto [u, ende] = lesen({{kopfOhneNr, reihe(114, "", "Transportbeton C25/30", "1", "100,00", "100,00"),
                           {128, {{Text, "Übertrag"}, {Gesamt, "100,00"}}}},
                          {kopfOhneNr, {114, {{Text, "Übertrag von Seite 1"}, {Gesamt, "100,00"}}},
                           reihe(128, "", "Zuschlag Winterbeton", "5", "8,00", "40,00"), {142, {{Text, "Pumpe bis 16 Uhr"}}},
                           {160, {{Menge, "Summe netto"}, {Gesamt, "140,00"}}}}});
  ASSERT_EQ(u.daten.positionen.size(), 2u);
  EXPECT_EQ(einfach(u.daten.positionen[1].beschreibung), "Zuschlag Winterbeton Pumpe bis 16 Uhr");
}

TEST(Tabelle, OcrZusammengelaufeneZellenNachDemKopfGetrennt) {
  // A scan read a discount rate and the total beside it as one piece with a
  // stray mark between them ("3,0:-728,76"), the piece reaching over the
  // start of the total's column: it is parted there and the row adds up
  // (11 × 68,30 less 3 % = 728,76), uncertain. A piece that gives no
  // reading that adds up stays unread; a text layer is left as it is.
  constexpr double Pos = 60, Bez = 90, Menge = 300, Einh = 340, Preis = 380, Rab = 430, Betrag = 480;
  auto lauf = [&](const std::string& stueck, std::optional<int> g) {
    const std::vector<Z> zeilen = {
        {100, {{Pos, "Pos."}, {Bez, "Bezeichnung"}, {Menge, "Menge"}, {Einh, "Einh."}, {Preis, "Preis €"},
               {Rab, "Rab. %"}, {Betrag, "Betrag €"}}},
        {114, {{Pos, "1"}, {Bez, "Mineralfutter Rind 25 kg"}, {Menge, "5"}, {Einh, "Sack"}, {Preis, "31,90"},
               {Betrag, "159,50"}}},
        {128, {{Pos, "2"}, {Bez, "Sommergerste Z-Saatgut"}, {Menge, "11"}, {Einh, "dt"}, {Preis, "68,30"}, {Rab, stueck}}},
        {142, {{Bez, "Summe netto"}, {Betrag, "888,26"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, g)}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  for (const char* stueck : {"3,0:-728,76", "3,0|728,76", "3,0 - 728,76", "3:0 728,76"}) {
    const leser l = lauf(stueck, 90);
    ASSERT_EQ(l.daten.positionen.size(), 2u) << stueck;
    EXPECT_EQ(l.daten.positionen[1].netto, "728.76") << stueck;
    EXPECT_EQ(l.daten.positionen[1].menge, "11") << stueck;
    EXPECT_EQ(l.daten.positionen[1].einzelpreis, "68.30") << stueck;
    EXPECT_EQ(l.daten.positionen[1].rabattProzent, "3") << stueck;
    EXPECT_EQ(l.felder.at("positionen.1").guete, rechnung::GueteUnsicher) << stueck;
  }
  const leser falsch = lauf("3,0:-721,76", 90);
  EXPECT_TRUE(falsch.daten.positionen.size() < 2 || falsch.daten.positionen[1].netto != "728.76");
  const leser text = lauf("3,0:-728,76", std::nullopt);
  EXPECT_TRUE(text.daten.positionen.size() < 2 || text.daten.positionen[1].netto != "728.76");
}

TEST(Tabelle, OcrEinsenDerMengeAlsZeichen) {
  // A quantity whose ones a scan read as look-alikes ("ıl" for 11, "I" for
  // 1): the row adds up with them read as ones, uncertain; a quantity that
  // then gives another amount stays unread.
  constexpr double Pos = 60, Menge = 90, Me = 130, Bez = 170, Preis = 400, Betrag = 480;
  auto lauf = [&](const std::string& menge) {
    const std::vector<Z> zeilen = {
        {100, {{Pos, "Pos."}, {Menge, "Menge"}, {Me, "ME"}, {Bez, "Bezeichnung"}, {Preis, "Einzelpreis"}, {Betrag, "Gesamt €"}}},
        {114, {{Pos, "1"}, {Menge, menge}, {Me, "m"}, {Bez, "Mantelleitung NYM-J 5 x 2,5 mm²"}, {Preis, "4,03"}, {Betrag, "44,33"}}},
        {128, {{Pos, "2"}, {Menge, "63"}, {Me, "m"}, {Bez, "Kabelkanal 40 x 60 mm"}, {Preis, "2,57"}, {Betrag, "161,91"}}},
        {142, {{Bez, "Summe netto"}, {Betrag, "206,24"}}}};
    leser l = test::leserAus(test::modell(Json({{"seiten", {test::layoutSeite(zeilen, 1, 90)}}}).dump()));
    l.tabelleLesen();
    return l;
  };
  for (const char* menge : {"ıl", "Il", "1|"}) {
    const leser l = lauf(menge);
    ASSERT_EQ(l.daten.positionen.size(), 2u) << menge;
    EXPECT_EQ(l.daten.positionen[0].menge, "11") << menge;
    EXPECT_EQ(l.daten.positionen[0].einzelpreis, "4.03") << menge;
    EXPECT_EQ(l.felder.at("positionen.0").guete, rechnung::GueteUnsicher) << menge;
  }
  const leser l = lauf("ı7");
  EXPECT_TRUE(l.daten.positionen.empty() || l.daten.positionen[0].menge != "17");
}

// A fleet statement billed by cost centres: each centre's line at the left
// margin above its washes, its subtotal under the service column after them,
// labelled in words of its own. Every centre's washes are items, their
// plates and cards no text of them.
TEST(Tabelle, CodespaltenUnterKostenstellen) {
  constexpr double Datum = 75, Kennzeichen = 170, Karte = 249, Leistung = 311, Netto = 515;
  auto wasch = [&](double y, const char* platte, const char* text, const char* netto) {
    return Z{y, {{Datum, "18.10. 08:58"}, {Kennzeichen, platte}, {Karte, "5923-0298"}, {Leistung, text}, {Netto, netto}}};
  };
  Ergebnis e = erkennen({
      {100, {{Datum, "Datum / Uhrzeit"}, {Kennzeichen, "Kennzeichen"}, {Karte, "Karte"}, {Leistung, "Programm / Leistung"}, {499, "Netto €"}}},
      {124, {{Datum, "KSt. 220 Montage"}}},
      wasch(141, "MS-KN 6776", "Waschprogramm Glanz mit Unterbodenwäsche", "13,90"),
      wasch(155, "MS-KN 6776", "Vorwäsche Hochdruck", "3,50"),
      {172, {{Leistung, "Summe Kostenstelle 220 (2 Wäschen)"}, {Netto, "17,40"}}},
      {194, {{Datum, "Kostenstelle 310 – Vertrieb"}}},
      wasch(211, "MS-AB 112", "Waschprogramm Basis", "7,90"),
      wasch(225, "MS-AB 112", "Innenreinigung Komfort", "24,90"),
      {242, {{Leistung, "Summe Kostenstelle 310 (2 Wäschen)"}, {Netto, "32,80"}}},
      {270, {{274, "Summe Wäschen und Leistungen"}, {492, "50,20 €"}}},
      {284, {{274, "Flottenrabatt 10 %"}, {492, "−5,02 €"}}},
      {298, {{274, "Netto nach Rabatt"}, {492, "45,18 €"}}},
      {312, {{274, "zzgl. USt 19 %"}, {492, "8,58 €"}}},
      {326, {{274, "Abrechnungsbetrag"}, {492, "53,76 €"}}},
  });
  ASSERT_EQ(e.daten.positionen.size(), 4u);
  const char* texte[] = {"Waschprogramm Glanz mit Unterbodenwäsche", "Vorwäsche Hochdruck", "Waschprogramm Basis",
                         "Innenreinigung Komfort"};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(e.daten.positionen[k].beschreibung, texte[k]);
  ASSERT_EQ(e.daten.nachlaesse.size(), 1u);
  EXPECT_EQ(e.daten.summen.netto, "45.18");
}

// A discount with its percentage between the items' plain sum and the net,
// its label where the totals block sets it: an allowance on the invoice,
// no item.
TEST(Tabelle, NachlassZwischenSummeUndNetto) {
  for (const char* summe : {"Summe", "Zwischensumme", "Summe Positionen"}) {
    for (const char* nachlass : {"abzgl. 3 % Treuenachlass", "3 % Treuenachlass", "Treuenachlass 3 %"}) {
      for (const double x : {Text, Menge}) {
        Ergebnis e = erkennen({
            kopf(100),
            reihe(114, "1", "Kronenrückschnitt Eiche", "16", "68,00", "1.088,00"),
            reihe(128, "2", "Fällung Birke in Teilstücken", "4", "450,00", "1.800,00"),
            reihe(142, "3", "Stubbenfräsen", "6", "100,00", "600,00"),
            {164, {{x, summe}, {Gesamt, "3.488,00 €"}}},
            {178, {{x, nachlass}, {Gesamt, "−104,64 €"}}},
            {192, {{x, "Nettosumme"}, {Gesamt, "3.383,36 €"}}},
            {206, {{x, "zzgl. 19 % USt. auf 3.383,36 €"}, {Gesamt, "642,84 €"}}},
            {220, {{x, "Gesamtbetrag"}, {Gesamt, "4.026,20 €"}}},
        });
        const std::string fall = std::string(summe) + " / " + nachlass + (x == Text ? " / links" : " / rechts");
        EXPECT_EQ(e.daten.positionen.size(), 3u) << fall;
        if (e.daten.nachlaesse.size() != 1u) {
          ADD_FAILURE() << fall;
          continue;
        }
        EXPECT_EQ(e.daten.nachlaesse[0].prozent, "3") << fall;
        EXPECT_EQ(e.daten.nachlaesse[0].betrag, "104.64") << fall;
        EXPECT_EQ(e.daten.summen.netto, "3383.36") << fall;
      }
    }
  }
}

// A value wider than its column set flush right with the column's other
// cells, under a title centred over them ("Quers." over "mm"): it stays in
// its column and out of the description.
TEST(Tabelle, WertBuendigMitDenZellenSeinerSpalte) {
  // Cells right-aligned at 290, the title centred over them ending at 298.
  auto quer = [](const char* wert) { return T{290 - 6.0 * static_cast<double>(std::string_view(wert).size()), wert}; };
  auto [l, ende] = lesen({{
      {94, {{262, "Quers."}}},
      {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {330, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {106, {{268, "mm"}}},
      {120, {{Nr, "100"}, {Text, "BSH Fichte GL24h, Sicht"}, quer("60/80"), {330, "24"}, {Einzel, "12,50"}, {Gesamt, "300,00"}}},
      {134, {{Nr, "110"}, {Text, "BSH Fichte GL24h, Sicht"}, quer("120/240"), {330, "12"}, {Einzel, "41,00"}, {Gesamt, "492,00"}}},
      {148, {{Nr, "120"}, {Text, "KVH Fichte NSI"}, quer("80/160"), {330, "10"}, {Einzel, "19,00"}, {Gesamt, "190,00"}}},
      {162, {{Nr, "130"}, {Text, "Lärche Terrassendiele"}, quer("145"), {330, "30"}, {Einzel, "4,00"}, {Gesamt, "120,00"}}},
      {184, {{Einzel, "Nettobetrag"}, {Gesamt, "1.102,00"}}},
  }});
  ASSERT_EQ(l.daten.positionen.size(), 4u);
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "BSH Fichte GL24h, Sicht");
  EXPECT_EQ(l.daten.positionen[1].beschreibung, "BSH Fichte GL24h, Sicht");
  EXPECT_EQ(l.daten.positionen[1].menge, "12");
  EXPECT_EQ(l.daten.positionen[2].beschreibung, "KVH Fichte NSI");

  // A title of two letters centred over the figures: every cell begins
  // left of it, past the title before it, and still ends where the others end.
  auto [k, kEnde] = lesen({{
      {94, {{270, "QS"}}},
      {100, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {330, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {106, {{270, "mm"}}},
      {120, {{Nr, "10"}, {Text, "KVH Fichte NSI"}, quer("100/100"), {330, "24"}, {Einzel, "12,50"}, {Gesamt, "300,00"}}},
      {134, {{Nr, "20"}, {Text, "BSH Fichte GL24h, Sicht"}, quer("120/240"), {330, "12"}, {Einzel, "41,00"}, {Gesamt, "492,00"}}},
      {148, {{Nr, "30"}, {Text, "KVH Fichte NSI"}, quer("80/160"), {330, "10"}, {Einzel, "19,00"}, {Gesamt, "190,00"}}},
      {170, {{Einzel, "Nettobetrag"}, {Gesamt, "982,00"}}},
  }});
  ASSERT_EQ(k.daten.positionen.size(), 3u);
  for (const auto& p : k.daten.positionen) EXPECT_TRUE(p.beschreibung.find('/') == std::string::npos) << p.beschreibung;
}

// A code of letters alone in the article number's column ("GS" beside
// "PF-01") is the row's article number, no part of its description, also
// where the codes begin left of their title (a title centred over them).
TEST(Tabelle, KuerzelInDerArtikelspalte) {
  struct Fall {
    double nrX, kopfX, artX, textX;
  };
  for (const Fall& f : {Fall{-1, Nr, Nr, Text}, Fall{Nr, 80, 80, 130}, Fall{-1, 62, 50, 110}, Fall{40, 78, 66, 130}}) {
    auto zeile = [&](double y, const char* nr, const char* art, double artX, const char* text, std::vector<T> rest) {
      Z z{y, {}};
      if (f.nrX > 0) z.teile.push_back({f.nrX, nr});
      z.teile.push_back({artX, art});
      z.teile.push_back({f.textX, text});
      for (const T& t : rest) z.teile.push_back(t);
      return z;
    };
    Ergebnis e = erkennen({
        zeile(100, "Pos.", "Art.-Nr.", f.kopfX, "Bezeichnung", {{Menge, "Menge"}, {Einzel, "EP €"}, {Gesamt, "Gesamt €"}}),
        zeile(114, "1", "PF-01", f.artX, "Pauschale Stadtfahrt", {{Menge, "6"}, {Einzel, "20,00"}, {Gesamt, "120,00"}}),
        zeile(128, "2", "GS", f.artX, "Gutschrift ausgefallene Tour", {{Gesamt, "-20,00"}}),
        zeile(142, "3", "QW-189", f.artX, "Wartezeit", {{Menge, "2"}, {Einzel, "7,50"}, {Gesamt, "15,00"}}),
        {164, {{Einzel, "Nettobetrag"}, {Gesamt, "115,00"}}},
    });
    const std::string fall = std::to_string(f.nrX) + " " + std::to_string(f.artX);
    ASSERT_EQ(e.daten.positionen.size(), 3u) << fall;
    EXPECT_EQ(e.daten.positionen[0].beschreibung, "Pauschale Stadtfahrt") << fall;
    EXPECT_EQ(e.daten.positionen[1].beschreibung, "Gutschrift ausgefallene Tour") << fall;
    EXPECT_EQ(e.daten.positionen[1].artikel, "GS") << fall;
  }
}

}  // namespace
}  // namespace zelto::erkennung
