// Lines between the rows of the item table: continuation lines, headings of
// groups, cells centred in height, code columns before the text, allowances
// under the items, cells of a column set flush with their title.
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
      {"Köpfe als Label im Zeilenabstand",
       {{118, {{Text, "Projekt: backup"}}}, reihe(136, "1", "Microsoft 365", "5", "12,00", "60,00"), {154, {{Text, "Projekt: erp-test"}}},
        reihe(172, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365", {"Projekt: backup", "Projekt: erp-test"}},
      {"Umbruch in der Schrifthöhe",
       {{118, {{Text, "Lizenzen"}}}, reihe(136, "1", "Microsoft 365", "5", "12,00", "60,00"), {148, {{Text, "Business Standard"}}},
        reihe(166, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365 Business Standard", {"Lizenzen"}},
      {"kein Kopf über der ersten Reihe",
       {reihe(118, "1", "Microsoft 365", "5", "12,00", "60,00"), {136, {{Text, "Business Standard"}}},
        reihe(154, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365 Business Standard", {}},
      {"zweite Zeile im Abstand des Umbruchs",
       {reihe(118, "1", "Microsoft 365", "5", "12,00", "60,00"), {129, {{Text, "Business Standard"}}},
        {140, {{Text, "Laufzeit zwölf Monate"}}}, reihe(158, "2", "Serverwartung", "1", "40,00", "40,00")},
       "Microsoft 365 Business Standard Laufzeit zwölf Monate", {}},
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

// A table over two pages, its header repeated on the second: the headings
// set as the first one over the first row head the rows there too, and one
// at the foot of a page, over the carry-over, heads the rows overleaf.
TEST(Tabelle, GruppenkoepfeAufDerFolgeseite) {
  auto [l, ende] = lesen({{kopf(100), {118, {{Text, "Lieferung vom 2.2.22 · Lieferschein 350"}}},
                           reihe(136, "", "Suppenhuhn", "5", "8,00", "40,00"), reihe(154, "", "Eier", "100", "0,30", "30,00"),
                           {172, {{Text, "Lieferung vom 4.2.22 · Lieferschein 570"}}},
                           reihe(190, "", "Zwiebeln", "10", "1,00", "10,00"),
                           {208, {{Text, "Lieferung vom 6.2.22 · Lieferschein 430"}}},
                           {226, {{Text, "Übertrag"}, {Gesamt, "80,00"}}}},
                          {kopf(100), {118, {{Text, "Übertrag"}, {Gesamt, "80,00"}}},
                           reihe(136, "", "Möhren", "10", "2,00", "20,00"),
                           {154, {{Text, "Lieferung vom 8.2.22 · Lieferschein 249"}}},
                           reihe(172, "", "Kartoffeln", "10", "1,00", "10,00"),
                           {200, {{Menge, "Summe netto"}, {Gesamt, "110,00"}}}}});
  std::vector<std::string> texte;
  for (const auto& p : l.daten.positionen) texte.push_back(p.beschreibung);
  EXPECT_EQ(texte, (std::vector<std::string>{"Suppenhuhn", "Eier", "Zwiebeln", "Möhren", "Kartoffeln"}));
  EXPECT_EQ(l.daten.hinweise.size(), 4u);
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

// A discount printed as a numbered row among the items stays an item.
TEST(Tabelle, NummerierterNachlassBleibtPosten) {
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
      {"Kopf mit einer Zahl vor der Betragsspalte",
       {{140, {{Text - 8, "Fahrzeug FM 7 · km-Stand 217.838"}}}, reihe(152, "", "Wartezeit Fahrmischer", "2", "20,00", "40,00")},
       {kopf1, "Fahrzeug FM 7 · km-Stand 217.838"},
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
      {"Kopf am Seitenende über dem Fuß",
       {{140, {{Text - 8, kopf2}}}, {780, fuss1.teile}, {790, fuss2.teile}},
       {kopf1, kopf2},
       "Transportbeton C25/30"},
      {"Fuß links der Beschreibungen",
       {{780, {{Text - 8, "Beton Nord GmbH · Amtsgericht Kiel HRB 4711"}}}, {790, {{Text - 8, "Tel. 0431 12345"}}}},
       {kopf1},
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

// A second line in the description cell set a little smaller than its row
// (the long text under a bill of quantities' short text, a booking's date
// and time) is the item's text; a line in clearly smaller type (an
// identifier or a production note) is a note on it.
TEST(Tabelle, ZweiteZeileInKleinererSchrift) {
  struct Fall {
    double hoehe;
    std::string beschreibung;
    std::vector<std::string> hinweise;
  };
  const Fall faelle[] = {
      {8.4, "Dachfanggerüst Fanggerüst an der Traufe, Standzeit 4 Wochen.", {}},
      {8.1, "Dachfanggerüst Fanggerüst an der Traufe, Standzeit 4 Wochen.", {}},
      {7.6, "Dachfanggerüst", {"Fanggerüst an der Traufe, Standzeit 4 Wochen."}},
      {6.5, "Dachfanggerüst", {"Fanggerüst an der Traufe, Standzeit 4 Wochen."}},
  };
  for (const Fall& f : faelle) {
    Json seite = test::layoutSeite({
        kopf(100),
        reihe(120, "1", "Dachfanggerüst", "40", "18,50", "740,00"),
        {129, {{Text, "Fanggerüst an der Traufe, Standzeit 4 Wochen."}}},
        reihe(145, "2", "Regiestunden", "2", "50,00", "100,00"),
        {175, {{Menge, "Summe netto"}, {Gesamt, "840,00"}}},
    });
    seite["zeilen"][2]["h"] = f.hoehe;
    leser l = test::leserAus(test::modell(Json({{"seiten", {seite}}}).dump()));
    l.tabelleLesen();
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.hoehe;
    EXPECT_EQ(einfach(l.daten.positionen[0].beschreibung), f.beschreibung) << f.hoehe;
    EXPECT_EQ(l.daten.positionen[1].beschreibung, "Regiestunden") << f.hoehe;
    EXPECT_EQ(l.daten.hinweise, f.hinweise) << f.hoehe;
  }
}

// Where the last item's text ends: a line under the items that is no line of
// its cell, and the firm's footer below it, stay out of the text. Such are a
// legend of the tax keys, a note naming the items' sum, and a sentence set
// from the table's first column across the value columns. A sentence wrapped
// inside the description's cell stays text, and a note with item rows under
// it leaves them in the table.
TEST(Tabelle, BeschreibungEndetVorDerNotizUnterDenPosten) {
  const std::string satzInDerZelle = "Abholung ab Lager und Montage.";
  struct Fall {
    Z notiz;
    std::string beschreibung;
  };
  const Fall faelle[] = {
      {{160, {{Nr, "X = 19 % USt. · Y = 7 % USt. · alle Preise netto"}}}, "Kesselwartung"},
      {{160, {{Nr, "K = 19 %"}, {Menge, "L = steuerfrei"}}}, "Kesselwartung"},
      {{160, {{Nr, "Wir buchen 180,00 € in den nächsten Tagen von Ihrem Konto ab"}}}, "Kesselwartung"},
      {{160, {{Nr, "Die Arbeitszeiten sind im beiliegenden Nachweis von Ihnen bestätigt."}}}, "Kesselwartung"},
      {{160, {{Text, satzInDerZelle}}}, "Kesselwartung\n" + satzInDerZelle},
  };
  for (const Fall& f : faelle) {
    auto [l, ende] = lesen({{
        kopf(100),
        reihe(120, "1", "Anfahrt", "1", "30,00", "30,00"),
        reihe(135, "2", "Kesselwartung", "2", "75,00", "150,00"),
        f.notiz,
        {400, {{Nr, "Muster Haustechnik GmbH · Registergericht Ulm HRB 4711 · Sparkasse Ulm"}}},
    }});
    ASSERT_EQ(l.daten.positionen.size(), 2u) << f.notiz.teile.front().text;
    EXPECT_EQ(l.daten.positionen[1].beschreibung, f.beschreibung) << f.notiz.teile.front().text;
  }
  // The note between two groups of rows: the rows under it are items.
  auto [l, ende] = lesen({{
      kopf(100),
      reihe(120, "1", "Anfahrt", "1", "30,00", "30,00"),
      {135, {{Nr, "Die folgenden Arbeiten wurden nach Aufwand und Material berechnet."}}},
      reihe(150, "2", "Kesselwartung", "2", "75,00", "150,00"),
  }});
  EXPECT_EQ(netto(l), (std::vector<std::string>{"30.00", "150.00"}));
  EXPECT_EQ(l.daten.positionen[0].beschreibung, "Anfahrt");
}

}  // namespace
}  // namespace zelto::erkennung
