// Column roles, header rows, the words of a row and the reading of one row.
#include <gtest/gtest.h>

#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"

namespace zelto::erkennung {
namespace {

using Rollen = std::vector<std::string>;

// One line of parts separated by " | " (see test::seiteJson).
zeile zeileAus(std::string_view teile) { return zeilenListe(test::textseite({teile}).Seiten).at(0); }

TEST(Spalten, RollenEinerKopfzelle) {
  struct Fall {
    std::string_view zelle;
    Rollen rollen;
  };
  const Fall faelle[] = {
      {"Pos.", {"pos"}},
      {"Bezeichnung", {"text"}},
      {"Artikel", {"artikel"}},
      {"Artikelbezeichnung", {"text"}},
      {"Einzelbetrag", {"einzel"}},
      {"Summe Preis", {"gesamt"}},
      {"Gesamtpreis", {"gesamt"}},
      {"%", {"steuer"}},
      {"MwSt", {"steuer"}},
      {"Menge / Einheit", {"menge"}},
      {"Einzelpreis / Gesamt", {"einzel", "gesamt"}},
      {"  Lfd. Nr. ", {"pos"}},
      {"Datum", {}},
      // Wider than the plain list: compound prices, the net consideration, English.
      {"Nettopreis", {"einzel"}},
      {"Einzelpreis netto", {"einzel"}},
      {"Entgelt", {"gesamt"}},
      {"Netto", {"gesamt"}},
      {"Product", {"text"}},
      // Short titles of merchant programs: "G-Preis" is the line total beside "E-Preis".
      {"E-Preis", {"einzel"}},
      {"G-Preis", {"gesamt"}},
      {"Einh.", {"einheit"}},
      {"Preis/Einh.", {"einzel"}},
      {"Rabatt %", {"rabatt"}},
      {"Rabatt", {"rabatt"}},
      {"RAB%", {"rabatt"}},
      {"Material", {"artikel"}},
      {"PE", {"preiseinheit"}},
      // French and English titles.
      {"Désignation", {"text"}},
      {"Qté", {"menge"}},
      {"Quantité", {"menge"}},
      {"P.U. HT", {"einzel"}},
      {"Prix unitaire HT", {"einzel"}},
      {"Montant HT", {"gesamt"}},
      {"Prix total", {"gesamt"}},
      {"Unité", {"einheit"}},
      {"Remise %", {"rabatt"}},
      {"Rem.", {"rabatt"}},
      {"Taux TVA", {"steuer"}},
      {"Qty", {"menge"}},
      {"Unit price", {"einzel"}},
      {"Disc.", {"rabatt"}},
      {"Amount", {"gesamt"}},
      {"Remarque", {}},
      // The rate of a day or an hour is its unit price, also with its currency.
      {"Satz €", {"einzel"}},
      {"Tagessatz", {"einzel"}},
      // The net amount of a row beside its gross; a net price stays a price.
      {"Net", {"gesamt"}},
      {"Net price", {"einzel"}},
  };
  for (const auto& f : faelle) EXPECT_EQ(rollenEinesTeils(f.zelle), f.rollen) << f.zelle;
}

TEST(Spalten, Kopfzeile) {
  struct Fall {
    std::string_view zeile;
    bool kopf;
    Rollen rollen;
  };
  const Fall faelle[] = {
      {"Pos. | Bezeichnung | Menge | Einheit | Einzelpreis | Gesamtpreis",
       true,
       {"pos", "text", "menge", "einheit", "einzel", "gesamt"}},
      {"Bezeichnung | Menge | Betrag", true, {"text", "menge", "gesamt"}},
      // No description column.
      {"Menge | Preis | Betrag", false, {"menge", "einzel", "gesamt"}},
      // An amount at its end: a totals line, not a header.
      {"Bezeichnung | Menge | Betrag | 12,50", false, {}},
      // Two parts are too few.
      {"Bezeichnung Menge | Betrag", false, {}},
      // A role counts once, at its first place.
      {"Artikel | Menge | Preis | Gesamtbetrag | MwSt-Betrag", true, {"artikel", "menge", "einzel", "gesamt", "steuer"}},
      {"Pos | Menge | ME | Bezeichnung | E-Preis | G-Preis", true, {"pos", "menge", "einheit", "text", "einzel", "gesamt"}},
      // A table of two columns: the service and its amount, each title alone.
      {"Leistung | Betrag", true, {"text", "gesamt"}},
      {"Beschreibung | Betrag €", true, {"text", "gesamt"}},
      {"Menge | Betrag", false, {}},
      {"Leistungszeitraum | Betrag", false, {}},
      // An amount column left of the text, the total further right: it counts the items.
      {"Amount | Product | VAT | Price | Total", true, {"menge", "text", "steuer", "einzel", "gesamt"}},
      {"Betrag | Bezeichnung | Menge | Preis | Gesamt", true, {"gesamt", "text", "menge", "einzel"}},
      // French and English headers; of two price columns without a total
      // column the right one that is no unit price holds the total.
      {"Désignation | Qté | P.U. HT | Remise | Montant HT", true, {"text", "menge", "einzel", "rabatt", "gesamt"}},
      {"Description | Quantité | Prix unitaire | Rem. | Prix HT", true, {"text", "menge", "einzel", "rabatt", "gesamt"}},
      {"Description | Qty | Unit Price | Disc. | Price w/o Tax", true, {"text", "menge", "einzel", "rabatt", "gesamt"}},
      {"Bezeichnung | Menge | Einzelpreis | Preis", true, {"text", "menge", "einzel", "gesamt"}},
      {"Bezeichnung | Menge | Preis | Gesamtpreis", true, {"text", "menge", "einzel", "gesamt"}},
      // Dutch and Italian headers.
      {"Omschrijving | Aantal | Eenheid | Prijs | Korting | BTW | Bedrag", true,
       {"text", "menge", "einheit", "einzel", "rabatt", "steuer", "gesamt"}},
      {"Descrizione | Q.tà | U.M. | Prezzo unitario | Sconto | IVA | Importo", true,
       {"text", "menge", "einheit", "einzel", "rabatt", "steuer", "gesamt"}},
      // "Artikel" names the article number before a description column, and
      // the description beside a number column of its own.
      {"Artikel | Bezeichnung | Menge | Preis | Betrag", true, {"artikel", "text", "menge", "einzel", "gesamt"}},
      {"Art.-Nr. | Artikel | Gebinde | Menge | Preis € | Betrag €", true, {"artikel", "text", "menge", "einzel", "gesamt"}},
  };
  for (const auto& f : faelle) {
    auto [rollen, kopf] = kopfzeile(zeileAus(f.zeile));
    EXPECT_EQ(kopf, f.kopf) << f.zeile;
    if (f.kopf || !f.rollen.empty()) {
      EXPECT_EQ(rollen, f.rollen) << f.zeile;
    }
  }
}

TEST(Spalten, WoerterEinerZeile) {
  struct Fall {
    std::string_view zeile;
    Rollen woerter;
  };
  const Fall faelle[] = {
      {"2 Stk | Schraube M6 | 0,50 € | 1,00 €", {"2 Stk", "Schraube", "M6", "0,50 €", "1,00 €"}},
      {"Beratung | 19 % | 5 *", {"Beratung", "19 %", "5*"}},
      {"Versand € 12,50 | €12 EUR", {"Versand", "€ 12,50", "€12 EUR"}},
      {"* Hinweis | EUR", {"*", "Hinweis", "EUR"}},
  };
  for (const auto& f : faelle) EXPECT_EQ(woerter(zeileAus(f.zeile)), f.woerter) << f.zeile;
}

TEST(Spalten, PasstWortZurSpalte) {
  struct Fall {
    std::string_view rolle, wort;
    bool passt;
  };
  const Fall faelle[] = {
      {"menge", "2,5", true},          {"menge", "3 Karton", true},      {"menge", "3 Kartons", false},
      {"menge", "1.000.000", false},   {"menge", "999.999,5", true},     {"menge", "5*", true},          {"menge", "10 %", false},         {"menge", "1,5 Std.", true},
      {"menge", "12 Kart.", true},     {"einheit", "Monitor", false},
      {"einzel", "95,00", true},       {"einzel", "19,00 %", false},     {"gesamt", "1.234,56 €", true},
      {"gesamt", "pauschal", false},   {"steuer", "19 %", true},         {"steuer", "7,5", true},
      {"steuer", "befreit", true},     {"steuer", "A", true},            {"steuer", "190", false},
      {"einheit", "Stk.", true},       {"einheit", "Kiste", true},      {"text", "Beratung", false},
      // French and English units, the plural marked as printed.
      {"menge", "20 Unit(s)", true},   {"menge", "25 Liter(s)", true},   {"menge", "3 heures", true},
      {"menge", "2 Karton(s)", false},
  };
  for (const auto& f : faelle) EXPECT_EQ(passtZurRolle(f.rolle, f.wort), f.passt) << f.rolle << " " << f.wort;
}

TEST(Spalten, EineZeileLesen) {
  const Rollen standard = {"pos", "text", "menge", "einzel", "gesamt"};
  const Rollen mitSteuer = {"pos", "text", "menge", "einzel", "gesamt", "steuer"};
  const Rollen mitArtikel = {"artikel", "text", "menge", "einzel", "gesamt"};
  const Rollen mengeVorn = {"menge", "text", "einzel", "gesamt"};
  const Rollen ohnePos = {"text", "menge", "einzel", "gesamt"};
  struct Fall {
    std::string_view zeile;
    const Rollen* rollen;
    bool artikelVorn;
    std::optional<rechnung::Position> position;  // none: not a position
  };
  const Fall faelle[] = {
      {"1 | Beratung vor Ort | 2 Std | 95,00 | 190,00",
       &standard,
       false,
       rechnung::Position{.nr = "1",
                          .beschreibung = "Beratung vor Ort",
                          .menge = "2",
                          .einheit = "Std",
                          .einzelpreis = "95.00",
                          .netto = "190.00"}},
      // The whole row in one part reads the same.
      {"1. Beratung vor Ort 2 Std 95,00 190,00",
       &standard,
       false,
       rechnung::Position{.nr = "1",
                          .beschreibung = "Beratung vor Ort",
                          .menge = "2",
                          .einheit = "Std",
                          .einzelpreis = "95.00",
                          .netto = "190.00"}},
      {"Versand | pauschal", &standard, false, std::nullopt},
      {"Versand | 4,90", &standard, false, std::nullopt},
      // An optional tax column may stay empty.
      {"Beratung | 2 | 95,00 | 190,00",
       &mitSteuer,
       false,
       rechnung::Position{.beschreibung = "Beratung", .menge = "2", .einzelpreis = "95.00", .netto = "190.00"}},
      {"Beratung | 2 | 95,00 | 190,00 | 19 %",
       &mitSteuer,
       false,
       rechnung::Position{.beschreibung = "Beratung",
                          .menge = "2",
                          .einzelpreis = "95.00",
                          .steuersatz = "19",
                          .kategorie = "S",
                          .netto = "190.00"}},
      {"Beratung | 2 | 95,00 | 190,00 | 0 %",
       &mitSteuer,
       false,
       rechnung::Position{
           .beschreibung = "Beratung", .menge = "2", .einzelpreis = "95.00", .steuersatz = "0", .netto = "190.00"}},
      {"Beratung | 2 | 95,00 | 190,00 | befreit",
       &mitSteuer,
       false,
       rechnung::Position{.beschreibung = "Beratung",
                          .menge = "2",
                          .einzelpreis = "95.00",
                          .steuersatz = "0",
                          .kategorie = "E",
                          .netto = "190.00"}},
      {"Beratung | 2 | 95,00 | 190,00 | A",
       &mitSteuer,
       false,
       rechnung::Position{.beschreibung = "Beratung", .menge = "2", .einzelpreis = "95.00", .netto = "190.00"}},
      // Quantity left of the description, with its unit or without: the
      // quantity, and the description without it.
      {"2 | Beratung | 95,00 | 190,00",
       &mengeVorn,
       false,
       rechnung::Position{.beschreibung = "Beratung", .menge = "2", .einzelpreis = "95.00", .netto = "190.00"}},
      {"4,00 Stk | Monitor 27\" | 189,00 | 756,00",
       &mengeVorn,
       false,
       rechnung::Position{
           .beschreibung = "Monitor 27\"", .menge = "4", .einheit = "Stk", .einzelpreis = "189.00", .netto = "756.00"}},
      {"A-4711 Schraube M6 | 10 | 0,50 | 5,00",
       &mitArtikel,
       false,
       rechnung::Position{
           .artikel = "A-4711", .beschreibung = "Schraube M6", .menge = "10", .einzelpreis = "0.50", .netto = "5.00"}},
      {"ABC Schraube | 10 | 0,50 | 5,00",
       &mitArtikel,
       false,
       rechnung::Position{.beschreibung = "ABC Schraube", .menge = "10", .einzelpreis = "0.50", .netto = "5.00"}},
      {"4711 Schraube | 10 | 0,50 | 5,00",
       &ohnePos,
       false,
       rechnung::Position{.beschreibung = "4711 Schraube", .menge = "10", .einzelpreis = "0.50", .netto = "5.00"}},
      {"4711 Schraube | 10 | 0,50 | 5,00",
       &ohnePos,
       true,
       rechnung::Position{
           .artikel = "4711", .beschreibung = "Schraube", .menge = "10", .einzelpreis = "0.50", .netto = "5.00"}},
      {"Rabatt 10 % auf | 100,00 | -10,00",
       &standard,
       false,
       rechnung::Position{.beschreibung = "Rabatt 10 % auf", .einzelpreis = "100.00", .netto = "-10.00"}},
      {"Kabel | 1.234,5 m | 0,80 | 987,60",
       &standard,
       false,
       rechnung::Position{
           .beschreibung = "Kabel", .menge = "1234.5", .einheit = "m", .einzelpreis = "0.80", .netto = "987.60"}},
  };
  for (const auto& f : faelle) {
    auto [p, gelesen] = positionLesen(zeileAus(f.zeile), *f.rollen, f.artikelVorn);
    EXPECT_EQ(gelesen, f.position.has_value()) << f.zeile;
    if (f.position && gelesen) {
      EXPECT_EQ(p, *f.position) << f.zeile;
    }
  }
}

// A discount column holds a percentage with or without its sign; from the
// right a two-figure price fits it as well, so a discount counts only where
// quantity times price less it gives the total.
TEST(Spalten, ZeileMitRabattspalte) {
  const Rollen rollen = {"text", "menge", "einzel", "rabatt", "gesamt", "steuer"};
  struct Fall {
    std::string_view zeile;
    rechnung::Position position;
  };
  const Fall faelle[] = {
      {"Dübel 8 mm | 14,00 | 160,59 | 5,00 | 2.135,85 | 1",
       {.beschreibung = "Dübel 8 mm", .menge = "14", .einzelpreis = "160.59", .rabattProzent = "5", .steuersatz = "1",
        .kategorie = "S", .netto = "2135.85"}},
      {"Stühle | 2 | 50,00 | 10 % | 90,00",
       {.beschreibung = "Stühle", .menge = "2", .einzelpreis = "50.00", .rabattProzent = "10", .netto = "90.00"}},
      // An empty discount cell: the price of two figures is the price.
      {"Kabelkanal 2 m | 14,00 | 24,08 | 337,12",
       {.beschreibung = "Kabelkanal 2 m", .menge = "14", .einzelpreis = "24.08", .netto = "337.12"}},
      // A discount of nought is none.
      {"Kabelkanal 2 m | 14,00 | 24,08 | 0,00 | 337,12",
       {.beschreibung = "Kabelkanal 2 m", .menge = "14", .einzelpreis = "24.08", .netto = "337.12"}},
  };
  for (const auto& f : faelle) {
    auto [p, gelesen] = positionLesen(zeileAus(f.zeile), rollen, false);
    EXPECT_TRUE(gelesen) << f.zeile;
    EXPECT_EQ(p, f.position) << f.zeile;
  }
}

// Merchandise management systems: the material number in a column of its
// own, the program's unit codes in the unit column, and a price given for a
// price unit ("PE") of 1 or 100.
TEST(Spalten, ZeileMitEinheitencodeUndPreiseinheit) {
  const Rollen rollen = {"pos", "artikel", "text", "menge", "einheit", "einzel", "preiseinheit", "gesamt"};
  struct Fall {
    std::string_view zeile;
    rechnung::Position position;
  };
  const Fall faelle[] = {
      {"10 | A12345 | Schrauben 4x40 | 39,000 | PAK | 18.639,00 | 100 | 7.269,21",
       {.nr = "10", .artikel = "A12345", .beschreibung = "Schrauben 4x40", .menge = "39", .einheit = "PAK",
        .einzelpreis = "186.39", .netto = "7269.21"}},
      {"20 | K55501 | Apfelsaft naturtrüb | 25,000 | KI | 12,40 | 1 | 310,00",
       {.nr = "20", .artikel = "K55501", .beschreibung = "Apfelsaft naturtrüb", .menge = "25", .einheit = "KI",
        .einzelpreis = "12.40", .netto = "310.00"}},
      // A price of 0,125 € a piece, given for 1000 pieces.
      {"30 | M10001 | Unterlegscheiben | 2.000,000 | ST | 125,00 | 1000 | 250,00",
       {.nr = "30", .artikel = "M10001", .beschreibung = "Unterlegscheiben", .menge = "2000", .einheit = "ST",
        .einzelpreis = "0.125", .netto = "250.00"}},
  };
  for (const auto& f : faelle) {
    auto [p, gelesen] = positionLesen(zeileAus(f.zeile), rollen, false);
    EXPECT_TRUE(gelesen) << f.zeile;
    EXPECT_EQ(p, f.position) << f.zeile;
  }
}

// A quantity with a unit of the trade that the unit list lacks ("Nutzer",
// "GB") counts where quantity times price gives the total; a number and a
// word at the end of a description that do not add up stay in it.
TEST(Spalten, MengeMitEinheitAusserhalbDerListe) {
  const Rollen rollen = {"text", "menge", "einzel", "gesamt"};
  struct Fall {
    std::string_view zeile;
    rechnung::Position position;
  };
  const Fall faelle[] = {
      {"Lizenz Professional | 6 Nutzer | 49,00 € | 294,00 €",
       {.beschreibung = "Lizenz Professional", .menge = "6", .einheit = "Nutzer", .einzelpreis = "49.00",
        .netto = "294.00"}},
      {"E-Mail-Postfach | 3 Postfächer | 4,09 € | 12,27 €",
       {.beschreibung = "E-Mail-Postfach", .menge = "3", .einheit = "Postfächer", .einzelpreis = "4.09",
        .netto = "12.27"}},
      {"Wartung für 5 Nutzer | 12,00 | 120,00",
       {.beschreibung = "Wartung für 5 Nutzer", .einzelpreis = "12.00", .netto = "120.00"}},
  };
  for (const auto& f : faelle) {
    auto [p, gelesen] = positionLesen(zeileAus(f.zeile), rollen, false);
    EXPECT_TRUE(gelesen) << f.zeile;
    EXPECT_EQ(p, f.position) << f.zeile;
  }
  // Beside a discount column the quantity × price less the discount gives the total.
  const Rollen mitRabatt = {"text", "menge", "einzel", "rabatt", "gesamt"};
  const Fall rabattFaelle[] = {
      {"Handschuh | 22 PAA | 3,31 | 5,0 | 69,18",
       {.beschreibung = "Handschuh", .menge = "22", .einheit = "PAA", .einzelpreis = "3.31", .rabattProzent = "5",
        .netto = "69.18"}},
      // Without a discount the price is not taken for one.
      {"Schweißdraht | 23 ROL | 52,07 | 1197,61",
       {.beschreibung = "Schweißdraht", .menge = "23", .einheit = "ROL", .einzelpreis = "52.07", .netto = "1197.61"}},
  };
  for (const auto& f : rabattFaelle) {
    auto [p, gelesen] = positionLesen(zeileAus(f.zeile), mitRabatt, false);
    EXPECT_TRUE(gelesen) << f.zeile;
    EXPECT_EQ(p, f.position) << f.zeile;
  }
}

// In a table of service and amount only, the text may name quantity, unit
// and unit price; they count where they give the amount.
TEST(Spalten, MengeUndPreisImText) {
  const Rollen rollen = {"text", "gesamt"};
  struct Fall {
    std::string_view zeile;
    rechnung::Position position;
  };
  const Fall faelle[] = {
      {"Fensterreinigung, 3 Std. à 30,00 € | 90,00 €",
       {.beschreibung = "Fensterreinigung", .menge = "3", .einheit = "Std.", .einzelpreis = "30.00", .netto = "90.00"}},
      {"2,5 Std. Gartenpflege je 40,00 € | 100,00 €",
       {.beschreibung = "Gartenpflege", .menge = "2.5", .einheit = "Std.", .einzelpreis = "40.00", .netto = "100.00"}},
      {"4 x Anfahrt je 12,50 € | 50,00 €",
       {.beschreibung = "Anfahrt", .menge = "4", .einzelpreis = "12.50", .netto = "50.00"}},
      // A scan's reading of "à": "&" or "ä", taken where the amount confirms it.
      {"Montage vor Ort, 1 Std. & 60,89 € | 60,89 €",
       {.beschreibung = "Montage vor Ort", .menge = "1", .einheit = "Std.", .einzelpreis = "60.89", .netto = "60.89"}},
      {"Entsorgung Altmaterial, 2 Psch. ä 44,55 € | 89,10 €",
       {.beschreibung = "Entsorgung Altmaterial", .menge = "2", .einheit = "Psch.", .einzelpreis = "44.55", .netto = "89.10"}},
      {"Müller & Söhne 3 Std. & 30,00 € | 80,00 €", {.beschreibung = "Müller & Söhne 3 Std. & 30,00 €", .netto = "80.00"}},
      // Figures that do not give the amount stay in the text.
      {"Wartung für 3 Geräte à 30,00 € | 75,00 €", {.beschreibung = "Wartung für 3 Geräte à 30,00 €", .netto = "75.00"}},
      {"Pauschale Reinigung | 120,00 €", {.beschreibung = "Pauschale Reinigung", .netto = "120.00"}},
  };
  for (const auto& f : faelle) {
    auto [p, gelesen] = positionLesen(zeileAus(f.zeile), rollen, false);
    EXPECT_TRUE(gelesen) << f.zeile;
    EXPECT_EQ(p, f.position) << f.zeile;
  }
}

TEST(Spalten, KopfUeberMehrereZeilen) {
  using test::T;
  using test::Z;
  auto zeilen = [](const std::vector<Z>& z) { return zeilenListe(test::layout(z).Seiten); };
  const std::vector<zeile> gestapelt = zeilen({
      {100, {{70, "Art-Nr-Kunde"}, {480, "Positions-"}}},
      {110, {{70, "Art-Nr-Lief."}, {480, "betrag"}}},
      {116, {{50, "Pos"}, {150, "Beschreibung"}, {240, "Nettopreis"}, {350, "Menge"}, {430, "USt."}}},
      {122, {{70, "Art-Nr"}, {480, "ohne USt."}}},
      {140, {{50, "1"}, {150, "Trennblätter"}, {250, "9,90"}, {350, "20 Stk"}, {430, "19 %"}, {490, "198,00"}}},
  });
  auto kopf = kopfzeileIn(gestapelt, 2);
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->von, 0u);
  EXPECT_EQ(kopf->bis, 3u);
  EXPECT_EQ(kopf->rollen, (Rollen{"pos", "text", "einzel", "menge", "steuer", "gesamt"}));
  EXPECT_EQ(kopf->teile.back().Text, "Positionsbetrag ohne USt.");
  EXPECT_EQ(kopf->teile.back().X, 480);
  // A stacked line is no header of its own, and the row below is no part of it.
  EXPECT_FALSE(kopfzeileIn(gestapelt, 0));
  EXPECT_FALSE(kopfzeileIn(gestapelt, 4));

  // A complete header stays one line when the line under it stands in the text column.
  const std::vector<zeile> text = zeilen({
      {100, {{50, "Pos"}, {150, "Bezeichnung"}, {350, "Menge"}, {430, "Preis"}, {490, "Gesamt"}}},
      {108, {{150, "Lieferung frei Haus"}}},
  });
  kopf = kopfzeileIn(text, 0);
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->bis, 0u);
  // ... and takes in titles of other columns.
  const std::vector<zeile> titel = zeilen({
      {100, {{50, "Pos"}, {150, "Bezeichnung"}, {350, "Menge"}, {430, "Preis"}, {490, "Gesamt"}}},
      {108, {{70, "Art-Nr"}}},
  });
  kopf = kopfzeileIn(titel, 0);
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->bis, 1u);
  EXPECT_EQ(kopf->rollen, (Rollen{"pos", "artikel", "text", "menge", "einzel", "gesamt"}));

  // The article number's title with a second code's kind stacked over or
  // under it is the code column, no second description column; the net and
  // gross amounts of a row title its total and a column no role reads.
  for (const auto& [ueber, unter] : {std::pair{"Artikelnummer", "EAN"}, std::pair{"Hersteller", "Art.-Nr."}}) {
    const std::vector<zeile> codes = zeilen({
        {100, {{260, ueber}}},
        {104, {{52, "#"}, {74, "Line item description"}, {400, "Quantity"}, {460, "Unit"}, {490, "Unit price"}, {560, "VAT [%]"}, {610, "Net"}, {640, "Gross"}}},
        {112, {{260, unter}}},
    });
    kopf = kopfzeileIn(codes, 1);
    ASSERT_TRUE(kopf) << ueber;
    EXPECT_EQ(kopf->rollen, (Rollen{"text", "artikel", "menge", "einheit", "einzel", "steuer", "gesamt"})) << ueber;
  }

  // Above a complete header, a sub-label over the text column stacks like
  // the others: the header gains its rate and position columns.
  const std::vector<zeile> oben = zeilen({
      {100, {{75, "Pos"}, {107, "Artikel-Nr."}, {252, "Netto-"}, {432, "Steuer-"}, {509, "Netto-"}}},
      {110, {{107, "Beschreibung"}, {250, "preis"}, {305, "Menge"}, {349, "Einheit"}, {439, "satz"}, {499, "betrag"}}},
      {128, {{75, "1"}, {107, "Art.-Nr. M39297"}}},
  });
  kopf = kopfzeileIn(oben, 1);
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->von, 0u);
  EXPECT_EQ(kopf->bis, 1u);
  EXPECT_EQ(kopf->rollen, (Rollen{"pos", "text", "einzel", "menge", "einheit", "steuer", "gesamt"}));

  // Number and date under their labels right above the table are values,
  // not titles: the header begins at its own line and leaves them to the head.
  const std::vector<zeile> werte = zeilen({
      {100, {{57, "Rechnungsnummer:"}, {200, "Datum:"}}},
      {110, {{57, "RE-2024-17"}, {200, "01.03.2024"}}},
      {120, {{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {380, "Einzelpreis"}, {480, "Gesamt"}}},
  });
  kopf = kopfzeileIn(werte, 2);
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->von, 2u);
  const std::vector<zeile> label = zeilen({
      {100, {{350, "Kundennummer:"}, {450, "K-4711"}}},
      {110, {{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {380, "Einzelpreis"}, {480, "Gesamt"}}},
  });
  kopf = kopfzeileIn(label, 1);
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->von, 1u);
}

TEST(Spalten, ZeileNachDerLageDerZellen) {
  using test::T;
  using test::Z;
  const std::vector<Teil> kopf = zeilenListe(test::layout({{100, {{50, "Pos"}, {150, "Beschreibung"}, {240, "Nettopreis"},
                                                                  {350, "Menge"}, {430, "Steuer"}, {500, "Entgelt"}}}})
                                                 .Seiten)
                                     .at(0)
                                     .teile;
  const Rollen rollen = {"pos", "text", "einzel", "menge", "steuer", "gesamt"};
  struct Fall {
    std::vector<T> teile;
    std::optional<rechnung::Position> position;
  };
  const Fall faelle[] = {
      {{{52, "1"}, {150, "Trennblätter"}, {250, "9,90"}, {350, "20 Stk"}, {430, "19 % VAT (S)"}, {500, "198,00"}},
       rechnung::Position{.nr = "1",
                          .beschreibung = "Trennblätter",
                          .menge = "20",
                          .einheit = "Stk",
                          .einzelpreis = "9.90",
                          .steuersatz = "19",
                          .kategorie = "S",
                          .netto = "198.00"}},
      // The rate and its percent sign in two parts, nearer to the quantity column.
      {{{52, "1"}, {130, "Abrechnungskreis 1"}, {250, "15.387,08"}, {350, "1 Stk"}, {405, "19"}, {416, "% VAT (S)"},
        {500, "15387,08"}},
       rechnung::Position{.nr = "1",
                          .beschreibung = "Abrechnungskreis 1",
                          .menge = "1",
                          .einheit = "Stk",
                          .einzelpreis = "15387.08",
                          .steuersatz = "19",
                          .kategorie = "S",
                          .netto = "15387.08"}},
      // No quantity and no unit price: no position.
      {{{150, "Versand laut Vereinbarung"}, {500, "9,90"}}, std::nullopt},
      {{{290, "Positionssumme"}, {500, "473,00"}}, std::nullopt},
  };
  for (const auto& f : faelle) {
    const zeile z = zeilenListe(test::layout({{120, f.teile}}).Seiten).at(0);
    // Word by word none of these rows reads.
    EXPECT_FALSE(positionLesen(z, rollen, false).second) << z.text;
    auto [p, gelesen] = positionNachSpalten(z, kopf, rollen, false);
    EXPECT_EQ(gelesen, f.position.has_value()) << z.text;
    if (f.position && gelesen) {
      EXPECT_EQ(p, *f.position) << z.text;
    }
  }
}

TEST(Spalten, OcrZusammengeleseneKopfzellen) {
  // On a scan close titles come as one piece ("Menge ME", "Preis€ Rabatt
  // Betrag €"): each title heads a column of its own, placed by its share of
  // the piece; so does a word no role names after a title that names its
  // role only as a whole ("Artikel-Nr. EAN"). Titles joined by a word, a
  // second language's word and a text page stay one piece (its merged last
  // title names the price alone).
  using test::T;
  using test::Z;
  struct Fall {
    std::vector<T> kopf;
    bool ocr;
    Rollen rollen;
    size_t spalten;
  };
  const Fall faelle[] = {
      {{{46, "Pos. Artikel-Nr. EAN"}, {188, "Bezeichnung:"}, {362, "Menge ME"}, {452, "Preis€ Rabatt Betrag €"}},
       true,
       {"pos", "artikel", "text", "menge", "einheit", "einzel", "rabatt", "gesamt"},
       9},
      {{{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {360, "Preis in EUR Rabatt in %"}, {480, "Gesamt"}},
       true,
       {"pos", "text", "menge", "einzel", "rabatt", "gesamt"},
       6},
      {{{76, "Pos."}, {102, "Bezeichnung / Description"}, {275, "Menge/ Qty"}, {390, "Einzelpreis/Unit Gesamt/Total"}},
       true,
       {"pos", "text", "menge", "einzel", "gesamt"},
       5},
      {{{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {360, "Preis je Einheit"}, {480, "Gesamt"}},
       true,
       {"pos", "text", "menge", "einzel", "gesamt"},
       5},
      {{{46, "Pos."}, {188, "Bezeichnung:"}, {362, "Menge ME"}, {452, "Preis€ Rabatt Betrag €"}},
       false,
       {"pos", "text", "menge", "einzel"},
       4},
  };
  for (const Fall& f : faelle) {
    const std::vector<zeile> z =
        zeilenListe(test::layout({{100, f.kopf}}, f.ocr ? std::optional<int>(90) : std::nullopt).Seiten);
    const auto kopf = kopfzeileIn(z, 0);
    ASSERT_TRUE(kopf) << z[0].text;
    EXPECT_EQ(kopf->rollen, f.rollen) << z[0].text;
    EXPECT_EQ(kopf->teile.size(), f.spalten) << z[0].text;
  }

  // The titles parted, a row reads by the place of its cells.
  const std::vector<zeile> seite = zeilenListe(
      test::layout({{100, {{46, "Pos."}, {188, "Bezeichnung"}, {362, "Menge ME"}, {452, "Preis€ Rabatt Betrag €"}}},
                    {114, {{46, "2"}, {188, "Schraube Spax"}, {368, "23"}, {395, "Stk"}, {460, "4,18"}, {494, "-15 %"},
                           {537, "81,72"}}}},
                   90)
          .Seiten);
  const auto kopf = kopfzeileIn(seite, 0);
  ASSERT_TRUE(kopf);
  const auto [p, gelesen] = positionNachSpalten(seite[1], kopf->teile, kopf->rollen, false);
  ASSERT_TRUE(gelesen);
  EXPECT_EQ(p.menge, "23");
  EXPECT_EQ(p.einheit, "Stk");
  EXPECT_EQ(p.einzelpreis, "4.18");
  EXPECT_EQ(p.netto, "81.72");
}

TEST(Spalten, OcrMengeMitEinheitUnterDemEinheitentitel) {
  // A scan reads quantity and unit as one cell ("10 Stk.") that lies more
  // under the unit's title than under the quantity's: both are read. A page
  // column beside the row keeps the row from reading word by word.
  using test::T;
  using test::Z;
  const std::vector<zeile> seite = zeilenListe(
      test::layout({{100, {{55, "LEISTUNG"}, {175, "MENGE EINHEIT"}, {256, "EINZELPREIS"}, {333, "GESAMT"}}},
                    {114, {{56, "Bildbearbeitung und"}, {196, "10"}, {212, "Stk."}, {258, "20,50EUR"}, {317, "205.00 EUR"},
                           {414, "832"}}}},
                   90)
          .Seiten);
  const auto kopf = kopfzeileIn(seite, 0);
  ASSERT_TRUE(kopf);
  const auto [p, gelesen] = positionNachSpalten(seite[1], kopf->teile, kopf->rollen, false);
  ASSERT_TRUE(gelesen);
  EXPECT_EQ(p.menge, "10");
  EXPECT_EQ(p.einheit, "Stk.");
  EXPECT_EQ(p.netto, "205.00");
}

TEST(Spalten, BetragNachEinemWort) {
  const zeile z = zeileAus("1 | Montage | 19 % | 12,50 €");
  EXPECT_TRUE(hatBetrag(z));
  EXPECT_TRUE(hatBetragNach(z, 3));
  EXPECT_FALSE(hatBetragNach(z, 4));
  EXPECT_FALSE(hatBetrag(zeileAus("12 | Montage | 19 %")));
}

}  // namespace
}  // namespace zelto::erkennung
