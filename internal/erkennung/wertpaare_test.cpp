// Label–value documents: party sections, item blocks, the totals and the VAT
// sections, read through the whole text path.
#include <gtest/gtest.h>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::layout;
using test::T;
using test::Z;

// Lines 12 points apart from y = 60, each given as its parts.
std::vector<Z> zeilen(const std::vector<std::vector<T>>& teile) {
  std::vector<Z> z;
  double y = 60;
  for (const auto& t : teile) {
    z.push_back({y, t});
    y += 12;
  }
  return z;
}

// A document as the public visualisation prints it: two party sections side
// by side, the totals section above the items, the VAT breakdown by category,
// items as blocks with a column of labels without colons on the right.
TEST(Wertpaare, NebeneinanderGesamtbetraegeUndPositionsbloecke) {
  const auto r = layout(zeilen({
      {{20, "Informationen zum Käufer"}, {315, "Informationen zum Verkäufer"}},
      {{27, "Name:"}, {162, "Versorgungsbetriebe Talheim GmbH"}, {322, "Firmenname:"}, {457, "Birkenhain Delikatessen GmbH"}},
      {{27, "Ort:"}, {162, "Uelzen"}, {322, "Ort:"}, {457, "Hamburg"}},
      {{322, "Name:"}, {457, "Jana Roth"}},
      {{20, "Rechnungsdaten"}},
      {{27, "Rechnungsnummer:"}, {162, "R-2024-17"}},
      {{27, "Rechnungsdatum:"}, {162, "04.04.2024"}},
      {{20, "Gesamtbeträge der Rechnung"}},
      {{27, "Summe aller Positionen"}, {379, "netto"}, {531, "300,00"}},
      {{27, "Summe Nachlässe"}, {379, "netto"}, {545, "0,00"}},
      {{27, "Gesamtsumme"}, {379, "netto"}, {531, "300,00"}},
      {{27, "Summe Umsatzsteuer"}, {538, "43,00"}},
      {{27, "Gesamtsumme"}, {379, "brutto"}, {531, "343,00"}},
      {{27, "Fälliger Betrag"}, {379, "brutto"}, {531, "343,00"}},
      {{20, "Aufschlüsselung der Umsatzsteuer auf Ebene der Rechnung"}},
      {{27, "Umsatzsteuerkategorie: S"}},
      {{27, "Gesamtsumme"}, {379, "netto"}, {531, "200,00"}},
      {{27, "Umsatzsteuersatz"}, {547, "19 %"}},
      {{27, "Umsatzsteuerbetrag"}, {538, "38,00"}},
      {{27, "Umsatzsteuerkategorie: S"}},
      {{27, "Gesamtsumme"}, {379, "netto"}, {531, "100,00"}},
      {{27, "Umsatzsteuersatz"}, {547, "5 %"}},
      {{27, "Umsatzsteuerbetrag"}, {538, "5,00"}},
      {{20, "Überweisung"}},
      {{27, "Kontoinhaber:"}, {162, "Zahlstelle Nord"}},
      {{20, "Position: 1"}, {305, "Preiseinzelheiten"}},
      {{313, "Menge"}, {548, "2,00"}},
      {{313, "Einheit"}, {547, "Std."}},
      {{27, "Objektkennung:"}, {313, "Preis pro Einheit (netto)"}, {536, "100,00"}},
      {{313, "Gesamtpreis (netto)"}, {536, "200,00"}},
      {{313, "Umsatzsteuersatz:"}, {448, "19,00 %"}},
      {{162, "Ausarbeitung Pflichtenheft bis"}},
      {{26, "Beschreibung:"}},
      {{162, "Abnahme"}},
      {{26, "Bezeichnung:"}, {161, "Pflichtenheft"}},
      {{20, "Position: 2"}, {305, "Preiseinzelheiten"}},
      {{313, "Menge"}, {548, "4,00"}},
      {{313, "Preis pro Einheit (netto)"}, {536, "25,00"}},
      {{313, "Gesamtpreis (netto)"}, {536, "100,00"}},
      {{26, "Bezeichnung:"}, {161, "Porto"}},
  }));
  const Ergebnis e = Auswerten(r);
  const rechnung::Daten& d = e.daten;
  EXPECT_EQ(d.kaeufer.name, "Versorgungsbetriebe Talheim GmbH");
  // The section's company name, not the contact below it or the account holder.
  EXPECT_EQ(d.verkaeufer.name, "Birkenhain Delikatessen GmbH");
  EXPECT_EQ(d.summen.positionen, "300.00");
  EXPECT_EQ(d.summen.netto, "300.00");  // not the allowances' 0,00
  EXPECT_EQ(d.summen.steuer, "43.00");
  EXPECT_EQ(d.summen.brutto, "343.00");
  EXPECT_EQ(d.summen.zahlbetrag, "343.00");
  ASSERT_EQ(d.steuern.size(), 2u);
  EXPECT_EQ(d.steuern[0].satz, "19");
  EXPECT_EQ(d.steuern[0].basis, "200.00");
  EXPECT_EQ(d.steuern[0].betrag, "38.00");
  EXPECT_EQ(d.steuern[1].satz, "5");
  EXPECT_EQ(d.steuern[1].betrag, "5.00");
  ASSERT_EQ(d.positionen.size(), 2u);
  const rechnung::Position& p = d.positionen[0];
  EXPECT_EQ(p.nr, "1");
  EXPECT_EQ(p.menge, "2");
  EXPECT_EQ(p.einheit, "Std.");
  EXPECT_EQ(p.einzelpreis, "100.00");  // beside a label with colon on the left
  EXPECT_EQ(p.netto, "200.00");
  EXPECT_EQ(p.steuersatz, "19");
  EXPECT_EQ(p.beschreibung, "Pflichtenheft\nAusarbeitung Pflichtenheft bis Abnahme");
  EXPECT_EQ(d.positionen[1].beschreibung, "Porto");
  EXPECT_EQ(d.positionen[1].netto, "100.00");
}

// Items as blocks under "Position N" in a document of "Label: Wert" lines:
// quantity and unit in one value, further lines (article number, GTIN) kept
// out of the description; the totals section with a label wrapped over two lines.
TEST(Wertpaare, BloeckeUnterPositionUndSummenabschnitt) {
  const auto r = layout(zeilen({
      {{70, "Rechnung"}},
      {{73, "Rechnungsnummer:"}, {201, "R2025-3031"}},
      {{73, "Rechnungsdatum:"}, {201, "22.11.2024"}},
      {{70, "Lieferant"}},
      {{73, "Firmenname:"}, {201, "Nordlicht Medien GmbH"}},
      {{73, "Straße:"}, {201, "Gewerbering 12"}},
      {{70, "Leistungsempfänger"}},
      {{73, "Firmenname:"}, {201, "Gasthaus zur Linde GmbH"}},
      {{73, "Abteilung:"}, {201, "Rechnungseingang"}},
      {{70, "Positionen"}},
      {{70, "Position 1"}},
      {{73, "Bezeichnung:"}, {201, "Schrauben 4x40"}},
      {{73, "Art-Nr:"}, {201, "K98045"}},
      {{73, "GTIN:"}, {201, "4037274214934"}},
      {{73, "Menge:"}, {201, "5,00 Pack"}},
      {{73, "Einzelpreis (netto):"}, {201, "20,00 EUR"}},
      {{73, "Nettobetrag:"}, {201, "100,00 EUR"}},
      {{70, "Position 2"}},
      {{73, "Bezeichnung:"}, {201, "Montage vor Ort"}},
      {{73, "Menge:"}, {201, "1,50 Std."}},
      {{73, "Einzelpreis (netto):"}, {201, "60,00 EUR"}},
      {{73, "Nettobetrag:"}, {201, "90,00 EUR"}},
      {{70, "Gesamtbeträge"}},
      {{73, "Summe der"}, {201, "190,00 EUR"}},
      {{73, "Nettobeträge:"}},
      {{73, "Summe Umsatzsteuer:"}, {201, "36,10 EUR"}},
      {{73, "Gesamtbetrag brutto:"}, {201, "226,10 EUR"}},
      {{73, "Zahlbetrag:"}, {201, "226,10 EUR"}},
  }));
  const rechnung::Daten d = Auswerten(r).daten;
  EXPECT_EQ(d.verkaeufer.name, "Nordlicht Medien GmbH");
  EXPECT_EQ(d.kaeufer.name, "Gasthaus zur Linde GmbH");
  ASSERT_EQ(d.positionen.size(), 2u);
  EXPECT_EQ(d.positionen[0].beschreibung, "Schrauben 4x40");
  EXPECT_EQ(d.positionen[0].artikel, "K98045");
  EXPECT_EQ(d.positionen[0].menge, "5");
  EXPECT_EQ(d.positionen[0].einheit, "Pack");
  EXPECT_EQ(d.positionen[0].einzelpreis, "20.00");
  EXPECT_EQ(d.positionen[0].netto, "100.00");
  EXPECT_EQ(d.positionen[1].menge, "1.5");
  EXPECT_EQ(d.positionen[1].einheit, "Std.");
  EXPECT_EQ(d.summen.netto, "190.00");
  EXPECT_EQ(d.summen.steuer, "36.10");
  EXPECT_EQ(d.summen.brutto, "226.10");
  EXPECT_EQ(d.summen.zahlbetrag, "226.10");
}

// A "Position" line without labelled values under it is no item block, and
// a letter with an item table keeps its table's positions.
TEST(Wertpaare, OhneBloeckeBleibtDieTabelle) {
  const auto r = layout(zeilen({
      {{50, "Muster GmbH · Hauptstr. 1 · 20095 Hamburg"}},
      {{50, "Beispiel AG"}},
      {{50, "Ringstraße 5"}},
      {{50, "80331 München"}},
      {{50, "Rechnung Nr. 4711"}},
      {{50, "Datum: 01.02.2024"}},
      {{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {380, "Einzelpreis"}, {480, "Gesamt"}},
      {{50, "1"}, {90, "Beratung"}, {300, "2"}, {380, "50,00"}, {480, "100,00"}},
      {{50, "Position 2 entfällt"}},
      {{50, "Nettobetrag"}, {480, "100,00"}},
      {{50, "zzgl. 19 % USt"}, {480, "19,00"}},
      {{50, "Rechnungsbetrag"}, {480, "119,00"}},
  }));
  const rechnung::Daten d = Auswerten(r).daten;
  ASSERT_EQ(d.positionen.size(), 1u);
  EXPECT_TRUE(d.positionen[0].beschreibung.starts_with("Beratung")) << d.positionen[0].beschreibung;
  EXPECT_EQ(d.positionen[0].menge, "2");
  EXPECT_EQ(d.summen.netto, "100.00");
  EXPECT_EQ(d.summen.brutto, "119.00");
}

// The VAT id and tax number belong to the party whose section states them,
// wherever it repeats its heading, also across a page break; a tax
// representative's column beside it and an id that no pattern knows change
// nothing of that. Numbers the whole-text search gave to the wrong party go.
TEST(Wertpaare, KennungenAusParteiabschnitten) {
  struct Fall {
    const char* name;
    std::string verkaeuferUst;  // printed in the seller's second section
    std::string kaeuferUst;     // printed in the buyer's section
    std::string sollVerkaeufer;
    std::string sollKaeufer;
  };
  const Fall faelle[] = {
      {"fremde Form", "ATU123456789", "DE12345ABC", "ATU123456789", "DE12345ABC"},
      {"deutsch mit Leerzeichen", "DE 136 695 976", "", "DE136695976", ""},
      {"Käufer nennt eine deutsche", "NO123456789MVA", "DE811569869", "NO123456789MVA", "DE811569869"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<Z> seite1 = zeilen({
        {{20, "Informationen zum Käufer"}, {315, "Informationen zum Verkäufer"}},
        {{27, "Name:"}, {162, "Versorgungsbetriebe Talheim GmbH"}, {322, "Firmenname:"}, {457, "Birkenhain Delikatessen GmbH"}},
        {{20, "Rechnungsdaten"}},
        {{27, "Rechnungsnummer:"}, {162, "R-2024-17"}},
        {{20, "Informationen zum Verkäufer"}, {315, "Steuervertreter des Verkäufers"}},
        {{27, "Handelsname:"}, {162, "Lindenhof"}, {322, "Name:"}, {457, "Steuerbüro Nord"}},
    });
    std::vector<Z> seite2 = {
        {40, {{27, "Umsatzsteuer-ID:"}, {162, f.verkaeuferUst}, {322, "Umsatzsteuer-ID:"}, {457, "DE124567897"}}},
        {52, {{27, "Steuernummer:"}, {162, "123/456/78901"}}},
        {80, {{20, "Informationen zum Käufer"}}},
        {92, {{27, "Umsatzsteuer-ID:"}, {162, f.kaeuferUst}}},
    };
    if (f.kaeuferUst.empty()) seite2.pop_back();
    const auto r = test::modell(
        Json({{"seiten", {test::layoutSeite(seite1, 1), test::layoutSeite(seite2, 2)}}}).dump());
    const Ergebnis e = Auswerten(r);
    EXPECT_EQ(e.daten.verkaeufer.ustIdNr, f.sollVerkaeufer);
    EXPECT_EQ(e.daten.kaeufer.ustIdNr, f.sollKaeufer);
    EXPECT_EQ(e.daten.verkaeufer.steuernummer, "123/456/78901");
    EXPECT_EQ(e.felder.count("verkaeufer.ustIdNr"), 1u);
  }
}

// Item blocks whose cells print a plain number as the unit price and a
// description over several lines centred on its label: the whole cell, no
// line of the next cell, the price with all its decimals.
TEST(Wertpaare, MehrzeiligeZellenUndPreiseOhneBetragsform) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;  // the block's lines after "Position: 1"
    std::string beschreibung;
    std::string preis;
  };
  const Fall faelle[] = {
      {"Wert neben der Mitte der Zelle",
       {{112, {{313, "Preis pro Einheit (netto)"}, {540, "0,01146"}}},
        {124, {{313, "Gesamtpreis (netto)"}, {540, "1.146,00"}}},
        {136, {{313, "Menge"}, {540, "100000"}}},
        {160, {{20, "Artikelinformationen"}}},
        {190, {{152, "Zentrale"}, {305, "Artikelkennung:"}}},
        {202, {{152, "Administrationslösung"}}},
        {214, {{26, "Bezeichnung:"}, {152, "Bereitstellung von"}}},
        {226, {{152, "Werkzeugen zur"}, {305, "Schema der Artikelkennung:"}}},
        {238, {{152, "Administration"}}},
        {266, {{26, "Beschreibung:"}}}},
       "Zentrale Administrationslösung Bereitstellung von Werkzeugen zur Administration",
       "0.01146"},
      {"Label zwischen den Zeilen, die nächste Zelle mit Abstand darunter",
       {{112, {{313, "Preis pro Einheit (netto)"}, {540, "100"}}},
        {124, {{313, "Gesamtpreis (netto)"}, {540, "200,00"}}},
        {136, {{313, "Menge"}, {540, "2"}}},
        {160, {{20, "Artikelinformationen"}}},
        {190, {{196, "Fahrzeug XY der"}}},
        {194, {{24, "Bezeichnung:"}}},
        {200, {{196, "Klasse Z"}}},
        {219, {{196, "Gruppe von"}}},
        {228, {{24, "Beschreibung:"}, {196, "Fahrzeugen XY"}}},
        {238, {{196, "der Klasse Z"}}},
        {260, {{24, "Artikelnummer:"}, {196, "1034"}}}},
       "Fahrzeug XY der Klasse Z\nGruppe von Fahrzeugen XY der Klasse Z",
       "100.00"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<Z> z = {{60, {{20, "Rechnungsnummer:"}, {162, "R-1"}}}, {90, {{20, "Position: 1"}, {305, "Preiseinzelheiten"}}}};
    z.insert(z.end(), f.zeilen.begin(), f.zeilen.end());
    const rechnung::Daten d = Auswerten(layout(z)).daten;
    ASSERT_EQ(d.positionen.size(), 1u);
    EXPECT_EQ(d.positionen[0].beschreibung, f.beschreibung);
    EXPECT_EQ(d.positionen[0].einzelpreis, f.preis);
  }
}

// A party's name printed over several lines around its label, beside the
// other party's column: the lines of the name's own column only, across
// lines that hold only the other column.
TEST(Wertpaare, MehrzeiligeNamenInParteispalten) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::string kaeufer, verkaeufer;
  };
  const Fall faelle[] = {
      {"beide mehrzeilig, Labels versetzt",
       {{168.0, {{27, "Käuferreferenz:"}, {124, "992-80013-14"}}},
        {196.5, {{124, "WSL"}, {457, "Tankkarten Nordost"}}},
        {201.7, {{322, "Firmenname:"}}},
        {207.7, {{27, "Name:"}, {124, "Werkstattlogistik"}, {457, "GmbH + Co. KG"}}},
        {220.5, {{124, "GmbH"}}},
        {235.5, {{322, "Adresszeile 1:"}, {457, "Am Kreuzweg 8"}}}},
       "WSL Werkstattlogistik GmbH", "Tankkarten Nordost GmbH + Co. KG"},
      {"Label leer zwischen den Zeilen des Namens",
       {{168.0, {{27, "Käuferreferenz:"}}},
        {196.5, {{27, "Name:"}, {153, "Meadowclinics"}, {432, "The Harbourtraders"}}},
        {201.7, {{322, "Firmenname:"}}},
        {208.5, {{432, "Incorporated"}}},
        {232.5, {{27, "Adresszeile 1:"}, {153, "Anystreet 8"}, {322, "Adresszeile 1:"}, {432, "Main street 2"}}}},
       "Meadowclinics", "The Harbourtraders Incorporated"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<Z> z = {{128.2, {{20, "Informationen zum Käufer"}, {315, "Informationen zum Verkäufer"}}}};
    z.insert(z.end(), f.zeilen.begin(), f.zeilen.end());
    const rechnung::Daten d = Auswerten(layout(z)).daten;
    EXPECT_EQ(d.kaeufer.name, f.kaeufer);
    EXPECT_EQ(d.verkaeufer.name, f.verkaeufer);
  }
}

// Items as blocks whose first row opens with "Pos.-Nr.:" and carries a
// further pair; totals named by the standard's terms, where the tax is what
// "Gesamtbetrag der Umsatzsteuer" totals and the gross amount names the tax
// only as included; the VAT breakdown with "Steuerbasisbetrag".
TEST(Wertpaare, PositionsdatenUndBegriffeDerNorm) {
  const auto r = layout(zeilen({
      {{75, "Rechnungsnummer:"}, {245, "RE-2023-3132"}},
      {{70, "Positionsdaten"}},
      {{75, "Pos.-Nr.:"}, {183, "1"}, {350, "Artikel-Nr.:"}, {458, "B90668"}},
      {{75, "Bezeichnung:"}, {183, "Bürostuhl Comfort"}},
      {{75, "Menge:"}, {183, "17,00 Stück"}},
      {{75, "Einzelpreis (netto):"}, {183, "31,30 EUR"}, {350, "USt.-Satz:"}, {458, "19,00 %"}},
      {{75, "Gesamtpreis (netto):"}, {183, "532,10 EUR"}},
      {{75, "Pos.-Nr.:"}, {183, "2"}, {350, "Artikel-Nr.:"}, {458, "K58561"}},
      {{75, "Bezeichnung:"}, {183, "Dübel 8 mm"}},
      {{75, "Menge:"}, {183, "6,00"}, {350, "Einheit:"}, {458, "Pack"}},
      {{75, "Einzelpreis (netto):"}, {183, "15,18 EUR"}, {350, "USt.-Satz:"}, {458, "7,00 %"}},
      {{75, "Gesamtpreis (netto):"}, {183, "91,08 EUR"}},
      {{70, "Gesamtbeträge"}},
      {{75, "Gesamtbetrag ohne"}, {245, "623,18 EUR"}},
      {{75, "Umsatzsteuer:"}},
      {{75, "Gesamtbetrag der Umsatzsteuer:"}, {245, "107,48 EUR"}},
      {{75, "Gesamtbetrag einschließlich"}, {245, "730,66 EUR"}},
      {{75, "Umsatzsteuer:"}},
      {{75, "Fälliger Zahlungsbetrag:"}, {245, "730,66 EUR"}},
      {{70, "Aufschlüsselung der Umsatzsteuer"}},
      {{75, "Umsatzsteuerkategorie:"}, {245, "S"}},
      {{75, "Umsatzsteuersatz:"}, {245, "19,00 %"}},
      {{75, "Steuerbasisbetrag:"}, {245, "532,10 EUR"}},
      {{75, "Steuerbetrag:"}, {245, "101,10 EUR"}},
      {{75, "Umsatzsteuerkategorie:"}, {245, "S"}},
      {{75, "Umsatzsteuersatz:"}, {245, "7,00 %"}},
      {{75, "Steuerbasisbetrag:"}, {245, "91,08 EUR"}},
      {{75, "Steuerbetrag:"}, {245, "6,38 EUR"}},
  }));
  const rechnung::Daten d = Auswerten(r).daten;
  ASSERT_EQ(d.positionen.size(), 2u);
  EXPECT_EQ(d.positionen[0].nr, "1");
  EXPECT_EQ(d.positionen[0].artikel, "B90668");  // beside the number on the first row
  EXPECT_EQ(d.positionen[0].beschreibung, "Bürostuhl Comfort");
  EXPECT_EQ(d.positionen[0].menge, "17");
  EXPECT_EQ(d.positionen[0].einheit, "Stück");
  EXPECT_EQ(d.positionen[0].steuersatz, "19");
  EXPECT_EQ(d.positionen[1].menge, "6");
  EXPECT_EQ(d.positionen[1].einheit, "Pack");
  EXPECT_EQ(d.positionen[1].netto, "91.08");
  EXPECT_EQ(d.summen.netto, "623.18");
  EXPECT_EQ(d.summen.steuer, "107.48");
  EXPECT_EQ(d.summen.brutto, "730.66");
  EXPECT_EQ(d.summen.zahlbetrag, "730.66");
  ASSERT_EQ(d.steuern.size(), 2u);
  EXPECT_EQ(d.steuern[0].basis, "532.10");
  EXPECT_EQ(d.steuern[0].betrag, "101.10");
  EXPECT_EQ(d.steuern[1].satz, "7");
  EXPECT_EQ(d.steuern[1].basis, "91.08");
  EXPECT_EQ(d.steuern[1].betrag, "6.38");
}

// A price for a base quantity: the unit price is the price divided by it,
// whether the label stands on one line or wraps around its value.
TEST(Wertpaare, PreisJeBasismenge) {
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::string preis;
  };
  const Fall faelle[] = {
      {"eine Zeile", {{148, {{313, "Basismenge zum Artikelpreis:"}, {448, "100,00"}}}}, "361.09"},
      {"umbrochen, Wert dazwischen neben einem anderen Label",
       {{148, {{313, "Basismenge zum"}}},
        {154, {{27, "Abrechnungszeitraum:"}, {448, "0,5"}}},
        {160, {{313, "Artikelpreis:"}}}},
       "72218.00"},
      {"ohne Basismenge", {{148, {{313, "Umsatzsteuer:"}, {448, "S"}}}}, "36109.00"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<Z> z = {{60, {{20, "Rechnungsnummer:"}, {162, "R-1"}}},
                        {90, {{20, "Position: 1"}, {305, "Preiseinzelheiten"}}},
                        {112, {{313, "Menge"}, {540, "2"}}},
                        {124, {{313, "Preis pro Einheit (netto)"}, {520, "36.109,00"}}},
                        {136, {{313, "Gesamtpreis (netto)"}, {530, "722,18"}}}};
    z.insert(z.end(), f.zeilen.begin(), f.zeilen.end());
    z.push_back({190, {{26, "Bezeichnung:"}, {161, "Diesel"}}});
    const rechnung::Daten d = Auswerten(layout(z)).daten;
    ASSERT_EQ(d.positionen.size(), 1u);
    EXPECT_EQ(d.positionen[0].einzelpreis, f.preis);
  }
}

// Net and gross both labelled "Gesamtsumme", told apart by their order around
// the tax; a single "Gesamtsumme" stays the gross amount.
TEST(Wertpaare, GesamtsummeVorUndNachDerSteuer) {
  struct Fall {
    const char* name;
    std::vector<std::vector<T>> zeilen;
    std::string netto, steuer, brutto;
  };
  const Fall faelle[] = {
      {"zweimal",
       {{{27, "Summe aller Positionen"}, {528, "1.000,00"}},
        {{27, "Gesamtsumme"}, {528, "1.000,00"}},
        {{27, "Summe Umsatzsteuer"}, {533, "190,00"}},
        {{27, "Gesamtsumme"}, {528, "1.190,00"}},
        {{27, "Fälliger Betrag"}, {528, "1.190,00"}}},
       "1000.00", "190.00", "1190.00"},
      {"einmal, nach dem Netto",
       {{{27, "Nettobetrag"}, {528, "1.000,00"}},
        {{27, "Umsatzsteuer 19 %"}, {533, "190,00"}},
        {{27, "Gesamtsumme"}, {528, "1.190,00"}}},
       "1000.00", "190.00", "1190.00"},
      {"einmal, vor der Steuer",
       {{{27, "Gesamtsumme"}, {528, "1.190,00"}},
        {{27, "darin Umsatzsteuer"}, {533, "190,00"}}},
       "", "190.00", "1190.00"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<std::vector<T>> z = {{{27, "Rechnungsnummer:"}, {162, "R-1"}}, {{20, "Gesamtbeträge der Rechnung"}}};
    z.insert(z.end(), f.zeilen.begin(), f.zeilen.end());
    const rechnung::Daten d = Auswerten(layout(zeilen(z))).daten;
    if (!f.netto.empty()) {
      EXPECT_EQ(d.summen.netto, f.netto);
    }
    EXPECT_EQ(d.summen.steuer, f.steuer);
    EXPECT_EQ(d.summen.brutto, f.brutto);
  }
}

// The labels that open an item block when its number stands beside them;
// after another label the block opens at the item's name, without a number.
TEST(Wertpaare, LabelsDerPositionsnummer) {
  const std::pair<const char*, bool> faelle[] = {
      {"Pos.-Nr.:", true}, {"Positionsnummer:", true}, {"Pos.:", true},      {"Positions-Nr.:", true},
      {"Lfd. Nr.:", true}, {"Position:", true},        {"Postfach:", false}, {"Nummer:", false},
  };
  for (const auto& [label, block] : faelle) {
    SCOPED_TRACE(label);
    const auto r = layout(zeilen({
        {{75, "Rechnungsnummer:"}, {245, "R-1"}},
        {{75, label}, {183, "1"}},
        {{75, "Bezeichnung:"}, {183, "Toner schwarz"}},
        {{75, "Menge:"}, {183, "2,00 Stück"}},
        {{75, "Gesamtpreis (netto):"}, {183, "40,00 EUR"}},
    }));
    const rechnung::Daten d = Auswerten(r).daten;
    ASSERT_EQ(d.positionen.size(), 1u);
    EXPECT_EQ(d.positionen[0].nr, block ? "1" : "");
    EXPECT_EQ(d.positionen[0].beschreibung, "Toner schwarz");
  }
}

// Items as blocks of labelled lines without a heading line: each opens with
// the item's name behind its label; a name whose lines name no quantity or
// price is no item, and a line without a label ends a block.
TEST(Wertpaare, BloeckeAbDemNamen) {
  const auto r = layout(zeilen({
      {{75, "Rechnungsnummer:"}, {245, "R-1"}},
      {{75, "Leistung:"}, {183, "Wartung laut Vertrag"}},
      {{75, "Zeitraum:"}, {183, "März 2024"}},
      {{75, "Artikel:"}, {183, "Trennblätter A4"}},
      {{75, "Menge:"}, {183, "20 Stk"}},
      {{75, "Einzelpreis:"}, {183, "9,90 €"}},
      {{75, "Gesamtpreis:"}, {183, "198,00 €"}},
      {{75, "Artikel:"}, {183, "Joghurt Banane"}},
      {{75, "Menge:"}, {183, "50 Stk"}},
      {{75, "Einzelpreis:"}, {183, "5,50 €"}},
      {{75, "Gesamtpreis:"}, {183, "275,00 €"}},
      {{75, "Vielen Dank für Ihren Auftrag."}},
      {{75, "Nettobetrag:"}, {183, "473,00 €"}},
      {{75, "Umsatzsteuer 19 %:"}, {183, "89,87 €"}},
      {{75, "Gesamtbetrag:"}, {183, "562,87 €"}},
  }));
  const rechnung::Daten d = Auswerten(r).daten;
  ASSERT_EQ(d.positionen.size(), 2u);
  EXPECT_EQ(d.positionen[0].beschreibung, "Trennblätter A4");
  EXPECT_EQ(d.positionen[0].menge, "20");
  EXPECT_EQ(d.positionen[0].einheit, "Stk");
  EXPECT_EQ(d.positionen[0].einzelpreis, "9.90");
  EXPECT_EQ(d.positionen[1].beschreibung, "Joghurt Banane");
  EXPECT_EQ(d.positionen[1].netto, "275.00");
}

// The totals and VAT sections under the headings toolkits give them; a
// block's labels at its own left edge do not end it, a heading there does.
TEST(Wertpaare, UeberschriftenDerAbschnitte) {
  const std::pair<const char*, const char*> faelle[] = {
      {"Gesamtbeträge", "Aufschlüsselung der Umsatzsteuer"},
      {"Rechnungssummen", "Steueraufschlüsselung"},
      {"Summen", "Umsatzsteueraufschlüsselung"},
      {"Beträge der Rechnung", "MwSt-Aufschlüsselung"},
  };
  for (const auto& [summen, steuern] : faelle) {
    SCOPED_TRACE(summen);
    const auto r = layout(zeilen({
        {{75, "Rechnungsnummer:"}, {245, "R-1"}},
        {{70, "Positionsdaten"}},
        {{75, "Pos.-Nr.:"}, {183, "1"}},
        {{75, "Bezeichnung:"}, {183, "Toner schwarz"}},
        {{75, "Umsatzsteuersatz:"}, {183, "19 %"}},
        {{75, "Menge:"}, {183, "2,00 Stück"}},
        {{75, "Gesamtpreis (netto):"}, {183, "40,00 EUR"}},
        {{70, summen}},
        {{75, "Gesamtbetrag ohne Umsatzsteuer:"}, {245, "40,00 EUR"}},
        {{75, "Gesamtbetrag der Umsatzsteuer:"}, {245, "7,60 EUR"}},
        {{75, "Gesamtbetrag einschließlich Umsatzsteuer:"}, {245, "47,60 EUR"}},
        {{70, steuern}},
        {{75, "Umsatzsteuersatz:"}, {245, "19,00 %"}},
        {{75, "Steuerbasisbetrag:"}, {245, "40,00 EUR"}},
        {{75, "Steuerbetrag:"}, {245, "7,60 EUR"}},
    }));
    const rechnung::Daten d = Auswerten(r).daten;
    ASSERT_EQ(d.positionen.size(), 1u);
    EXPECT_EQ(d.positionen[0].menge, "2");
    EXPECT_EQ(d.positionen[0].steuersatz, "19");
    EXPECT_EQ(d.summen.netto, "40.00");
    EXPECT_EQ(d.summen.steuer, "7.60");
    EXPECT_EQ(d.summen.brutto, "47.60");
    ASSERT_EQ(d.steuern.size(), 1u);
    EXPECT_EQ(d.steuern[0].basis, "40.00");
  }
}

// Under the items' heading a block may open with its number and name; the
// same lines under another heading are no blocks.
TEST(Wertpaare, BloeckeMitNummerUndNameAlsKopf) {
  for (const auto& [titel, bloecke] : {std::pair{"Positionsdaten", 2u}, std::pair{"Hinweise", 0u}}) {
    SCOPED_TRACE(titel);
    const auto r = layout(zeilen({
        {{75, "Rechnungsnummer:"}, {245, "R-1"}},
        {{70, titel}},
        {{75, "1"}, {98, "Bürostuhl Comfort"}},
        {{98, "Artikel-Nr.:"}, {205, "B90668"}, {299, "Menge:"}, {407, "17,00 Stück"}},
        {{98, "Einzelpreis (netto):"}, {205, "31,30"}, {299, "USt.-Satz:"}, {407, "19,00 %"}},
        {{98, "Gesamtpreis (netto):"}, {205, "532,10"}},
        {{75, "2"}, {98, "Malerarbeiten Flur"}},
        {{98, "Menge:"}, {205, "12,00 m²"}},
        {{98, "Einzelpreis (netto):"}, {205, "85,92"}},
        {{98, "Gesamtpreis (netto):"}, {205, "1.031,04"}},
        {{70, "Gesamtbeträge"}},
        {{75, "Gesamtbetrag ohne Umsatzsteuer:"}, {245, "1.563,14"}},
    }));
    const rechnung::Daten d = Auswerten(r).daten;
    ASSERT_EQ(d.positionen.size(), bloecke);
    if (bloecke == 0) continue;
    EXPECT_EQ(d.positionen[0].nr, "1");
    EXPECT_EQ(d.positionen[0].beschreibung, "Bürostuhl Comfort");
    EXPECT_EQ(d.positionen[0].artikel, "B90668");
    EXPECT_EQ(d.positionen[0].menge, "17");
    EXPECT_EQ(d.positionen[0].einzelpreis, "31.30");
    EXPECT_EQ(d.positionen[1].einheit, "m²");
    EXPECT_EQ(d.positionen[1].netto, "1031.04");
  }
}

// A scan reads a known label's colon as a dot ("Menge."): the label still
// names its value.
TEST(Wertpaare, OcrDoppelpunktAlsPunkt) {
  const auto r = layout(zeilen({
                            {{75, "Rechnungsnummer:"}, {245, "R-1"}},
                            {{70, "Positionsdaten"}},
                            {{75, "1"}, {98, "Bürostuhl Comfort"}},
                            {{98, "Artikel-Nr.:"}, {205, "B90668"}, {299, "Menge."}, {407, "17,00 Stück"}},
                            {{98, "Einzelpreis (netto):"}, {205, "31,30"}, {299, "USt.-Satz:"}, {407, "19,00 %"}},
                            {{98, "Gesamtpreis (netto):"}, {205, "532,10"}},
                            {{70, "Gesamtbeträge"}},
                            {{75, "Gesamtbetrag ohne Umsatzsteuer:"}, {245, "532,10"}},
                        }),
                        90);
  const rechnung::Daten d = Auswerten(r).daten;
  ASSERT_EQ(d.positionen.size(), 1u);
  EXPECT_EQ(d.positionen[0].menge, "17");
  EXPECT_EQ(d.positionen[0].einheit, "Stück");
}

// A party section's postal address: one cell of several lines under
// "Anschrift:" (a department line first), or its parts under labels of their own.
TEST(Wertpaare, AnschriftAusParteiabschnitten) {
  const auto r = layout({
      {57, {{70, "Rechnung"}}},
      {149, {{70, "Verkäufer"}}},
      {167, {{75, "Nummer:"}, {245, "L7650"}}},
      {181, {{75, "Name:"}, {245, "Falkner Werkzeugbau GmbH"}}},
      {194, {{75, "Anschrift:"}, {245, "Hauptstraße 87"}}},
      {205, {{245, "90402 Nürnberg"}}},
      {217, {{245, "DE"}}},
      {230, {{75, "USt.-Id.-Nr.:"}, {245, "DE959514539"}}},
      {271, {{70, "Käufer/Leistungsempfänger"}}},
      {289, {{75, "Name:"}, {245, "Versorgungsbetriebe Talheim GmbH"}}},
      {302, {{75, "Anschrift:"}, {245, "Rechnungseingang"}}},
      {313, {{245, "Bahnhofstr. 61"}}},
      {324, {{245, "29525 Uelzen"}}},
      {364, {{70, "Informationen zum Verkäufer"}}},
      {380, {{75, "Adresszeile 1:"}, {245, "Lindenweg 3"}}},
      {392, {{75, "PLZ:"}, {245, "1010"}}},
      {404, {{75, "Ort:"}, {245, "Wien"}}},
      {416, {{75, "Ländercode:"}, {245, "AT"}}},
  });
  const Ergebnis e = Auswerten(r);
  const rechnung::Beteiligter& v = e.daten.verkaeufer;
  EXPECT_EQ(v.strasse, "Hauptstraße 87");  // the first section of the role
  EXPECT_EQ(v.plz, "90402");
  EXPECT_EQ(v.ort, "Nürnberg");
  EXPECT_EQ(v.land, "DE");
  const rechnung::Beteiligter& k = e.daten.kaeufer;
  EXPECT_EQ(k.name, "Versorgungsbetriebe Talheim GmbH");
  EXPECT_EQ(k.strasse, "Bahnhofstr. 61");
  EXPECT_EQ(k.plz, "29525");
  EXPECT_EQ(k.ort, "Uelzen");
  EXPECT_EQ(e.felder.count("kaeufer.anschrift"), 1u);

  // Parts under labels of their own, a foreign country.
  const auto r2 = layout({
      {60, {{20, "Informationen zum Käufer"}, {315, "Informationen zum Verkäufer"}}},
      {72, {{27, "Name:"}, {162, "Versorgungsbetriebe Talheim GmbH"}, {322, "Firmenname:"}, {457, "Lindenhof KG"}}},
      {84, {{27, "Adresszeile 1:"}, {162, "Bahnhofstr. 61"}, {322, "Adresszeile 1:"}, {457, "Lindenweg 3"}}},
      {96, {{27, "PLZ:"}, {162, "29525"}, {322, "PLZ:"}, {457, "1010"}}},
      {108, {{27, "Ort:"}, {162, "Uelzen"}, {322, "Ort:"}, {457, "Wien"}}},
      {120, {{27, "Ländercode:"}, {162, "DE"}, {322, "Ländercode:"}, {457, "AT"}}},
  });
  const rechnung::Daten d2 = Auswerten(r2).daten;
  EXPECT_EQ(d2.verkaeufer.strasse, "Lindenweg 3");
  EXPECT_EQ(d2.verkaeufer.plz, "1010");
  EXPECT_EQ(d2.verkaeufer.ort, "Wien");
  EXPECT_EQ(d2.verkaeufer.land, "AT");
  EXPECT_EQ(d2.kaeufer.strasse, "Bahnhofstr. 61");
  EXPECT_EQ(d2.kaeufer.land, "DE");
}

}  // namespace
}  // namespace zelto::erkennung
