// The arithmetic reading of an item: which numbers of its lines are the
// quantity, the unit price and the amount, and what is left as its text.
#include "internal/erkennung/rechnerisch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_rechnerisch.h"

namespace zelto::erkennung {
namespace {

using test::textseite;
using test::zeilenAus;
using test::seite;

TEST(Rechnerisch, MengeMalPreisTrenntDieZahlenVonDerBeschreibung) {
  const auto zeilen = zeilenAus(textseite({"Pos | Artikel | Bezeichnung | Preis | Menge | USt",
                                           "1 TB100A4 Trennblätter A4 | 9,9000 | 20 Stk | 19 %", "198,00",
                                           "aus Karton, grau", "2 Beratung vor Ort | 3 Std. | 95,00 | 285,00",
                                           "Nettobetrag | 483,00", "USt 19 % | 91,77", "Rechnungsbetrag | 574,77"}));
  const rechenlesung l = rechnerischLesen(zeilen);
  ASSERT_EQ(l.positionen.size(), 2u);
  const rechnung::Position& a = l.positionen[0].p;
  EXPECT_EQ(a.nr, "1");
  EXPECT_EQ(a.artikel, "TB100A4");
  EXPECT_EQ(a.beschreibung, "Trennblätter A4\naus Karton, grau");
  EXPECT_EQ(a.menge, "20");
  EXPECT_EQ(a.einheit, "Stk");
  EXPECT_EQ(a.einzelpreis, "9.90");
  EXPECT_EQ(a.steuersatz, "19");
  const rechnung::Position& b = l.positionen[1].p;
  EXPECT_EQ(b.beschreibung, "Beratung vor Ort");
  EXPECT_EQ(b.menge, "3");
  EXPECT_EQ(b.einheit, "Std.");
  EXPECT_EQ(b.einzelpreis, "95.00");

  // A number ending the text that gives the amount only with a price per 100
  // (500 × 56,94 / 100) is no quantity where the quantity beside it gives the
  // amount at the price as printed: it stays in the text.
  const auto glasfaser = zeilenAus(textseite({"Leistung | Menge | Einheit | Preis € | Betrag €",
                                              "Internet Glasfaser 500 | 5 | Monat | 56,94 | 284,70",
                                              "Festnetz Business Flat | 1 | Monat | 30,82 | 30,82", "Nettobetrag | 315,52",
                                              "USt 19 % | 59,95", "Rechnungsbetrag | 375,47"}));
  const rechenlesung g = rechnerischLesen(glasfaser);
  ASSERT_EQ(g.positionen.size(), 2u);
  EXPECT_EQ(g.positionen[0].p.beschreibung, "Internet Glasfaser 500");
  EXPECT_EQ(g.positionen[0].p.menge, "5");
  EXPECT_EQ(g.positionen[0].p.einheit, "Monat");
  EXPECT_EQ(g.positionen[0].p.einzelpreis, "56.94");
}

// A number that begins the text in its cell is text (a route's postal
// code); a code in a cell of its own is the article number; sizes in the
// text stay.
TEST(Rechnerisch, ZahlenAmAnfangUndImTextBleibenText) {
  const auto zeilen = zeilenAus(textseite({"Art.-Nr. | Artikel | Menge | Einh. | Preis € | Betrag €",
                                           "50667 Köln – 45127 Essen, Komplettladung | 1 | Tour | 890,00 | 890,00",
                                           "33588 | Kalkammonsalpeter 27 % N, Big Bag 600 kg | 4 | t | 310,00 | 1.240,00",
                                           "Sekt 0,75 l | 6 | Fl. | 4,90 | 29,40", "Nettobetrag | 2.159,40",
                                           "USt 19 % | 410,29", "Rechnungsbetrag | 2.569,69"}));
  const rechenlesung l = rechnerischLesen(zeilen);
  ASSERT_EQ(l.positionen.size(), 3u);
  EXPECT_EQ(l.positionen[0].p.beschreibung, "50667 Köln – 45127 Essen, Komplettladung");
  EXPECT_EQ(l.positionen[0].p.artikel, "");
  EXPECT_EQ(l.positionen[1].p.beschreibung, "Kalkammonsalpeter 27 % N, Big Bag 600 kg");
  EXPECT_EQ(l.positionen[1].p.artikel, "33588");
  EXPECT_EQ(l.positionen[2].p.beschreibung, "Sekt 0,75 l");

  // The wrapped rest of a text ("Korn") is the item's above it, not the next one's.
  const auto saat = zeilenAus(textseite({"Artikel | Menge | Preis € | Betrag €",
                                         "Saatmais Sorte Amaretto, 50.000 | 4 | 189,00 | 756,00", "Korn",
                                         "Mineralfutter Rind 25 kg | 10 | 29,90 | 299,00", "Nettobetrag | 1.055,00",
                                         "USt 7 % | 73,85", "Rechnungsbetrag | 1.128,85"}));
  const rechenlesung s = rechnerischLesen(saat);
  ASSERT_EQ(s.positionen.size(), 2u);
  EXPECT_EQ(einfach(s.positionen[0].p.beschreibung), "Saatmais Sorte Amaretto, 50.000 Korn");
  EXPECT_EQ(s.positionen[0].p.menge, "4");
  EXPECT_EQ(s.positionen[1].p.beschreibung, "Mineralfutter Rind 25 kg");

  // Quantity and unit in a cell before the text are no part of it.
  const auto pfand = zeilenAus(textseite({"Menge | Artikel | Einzelpreis € | Betrag €", "3 Fass | Pils 50 l | 98,00 | 294,00",
                                          "3 Fass | Pfand Fass | 30,00 | 90,00",
                                          "Nettobetrag | 384,00",
                                          "USt 19 % | 72,96", "Rechnungsbetrag | 456,96"}));
  const rechenlesung f = rechnerischLesen(pfand);
  ASSERT_EQ(f.positionen.size(), 2u);
  EXPECT_EQ(f.positionen[0].p.beschreibung, "Pils 50 l");
  EXPECT_EQ(f.positionen[1].p.beschreibung, "Pfand Fass");
}

// Quantity, unit and price named in an item's text give the item's where
// they give its amount; the text keeps the rest.
TEST(Rechnerisch, MengeUndPreisAusDemText) {
  struct Fall {
    std::string text, netto, menge, preis;  // before
    std::string nachMenge, nachEinheit, nachPreis, nachText;
  };
  const Fall faelle[] = {
      {"Lohnabrechnungen, 84 Abrechnungen à 14,00 €", "1176.00", "", "", "84", "Abrechnungen", "14.00", "Lohnabrechnungen"},
      {"Beratung, 6 halbe Std. à 40,00 €", "240.00", "", "", "6", "halbe Std.", "40.00", "Beratung"},
      // Two factors: the quantity is their product.
      {"Schulung, 4 × 2 Std. à 55,00 €", "440.00", "", "", "8", "Std.", "55.00", "Schulung"},
      {"Landstrom, 1.929 kWh à 0,3396 €", "655.09", "", "", "1929", "kWh", "0.3396", "Landstrom"},
      // A price per 1,000 or 100: the unit price is the price of one, the run stays in the text.
      {"Flyer A5\nAuflage 5.000 Stück, je 1.000 Stück 34,80 €", "174.00", "1", "174.00", "5000", "Stück", "0.0348",
       "Flyer A5\nAuflage 5.000 Stück"},
      {"Visitenkarten\nAuflage 250 St., pro 100 St. 10,80 €", "27.00", "", "", "250", "St.", "0.108",
       "Visitenkarten\nAuflage 250 St."},
      // The phrase misses the amount: nothing changes.
      {"Fahrtkosten, 100 km à 0,42 €", "50.00", "", "", "", "", "", "Fahrtkosten, 100 km à 0,42 €"},
      // Quantity and price of the columns give the amount otherwise: they stand.
      {"Kabel, 6 m à 7,00 €", "42.00", "2", "21.00", "2", "", "21.00", "Kabel, 6 m à 7,00 €"},
      // Nothing but the phrase: the text stays as it is.
      {"84 Abrechnungen à 14,00 €", "1176.00", "", "", "", "", "", "84 Abrechnungen à 14,00 €"},
      // A scan reads the "à" as "&" or "ä".
      {"Metallzuschlag Cu 14,400 kg & 5,7453", "82.73", "", "", "14.40", "kg", "5.7453", "Metallzuschlag Cu"},
      {"Metallzuschlag Cu 38,700 kg ä 5,7453", "222.34", "", "", "38.70", "kg", "5.7453", "Metallzuschlag Cu"},
      {"Müller & 5,00", "5.00", "", "", "", "", "", "Müller & 5,00"},
  };
  for (const Fall& f : faelle) {
    rechnung::Position p;
    p.beschreibung = f.text;
    p.netto = f.netto;
    p.menge = f.menge;
    p.einzelpreis = f.preis;
    rechnen::mengeUndPreisAusText(p);
    EXPECT_EQ(p.menge, f.nachMenge) << f.text;
    EXPECT_EQ(p.einheit, f.nachEinheit) << f.text;
    EXPECT_EQ(p.einzelpreis, f.nachPreis) << f.text;
    EXPECT_EQ(p.beschreibung, f.nachText) << f.text;
  }
}

// On a scan whose price word was misread, the price alone went to its
// column: the quantity and unit left at the end of the text are the item's
// where they give the amount at that price, with the marks behind them gone.
TEST(Rechnerisch, MengeAmTextende) {
  struct Fall {
    std::string text, netto, menge, preis;  // before
    bool genommen;
    std::string nachMenge, nachEinheit, nachText;
  };
  const Fall faelle[] = {
      {"Metallzuschlag Cu 145,000 kg &", "833.08", "", "5.7454", true, "145", "kg", "Metallzuschlag Cu"},
      {"Metallzuschlag Cu 102,000 kg ä&", "586.03", "", "5.7454", true, "102", "kg", "Metallzuschlag Cu"},
      // A quantity misread from the price word ("8" for "à") gives way.
      {"Metallzuschlag Cu 12,900 kg", "74.12", "8", "5.7454", true, "12.90", "kg", "Metallzuschlag Cu"},
      // The quantity read gives the amount, or the text's misses it: nothing changes.
      {"Kabel NYM-J 3x1,5 mm² Ring 100 m", "49.00", "1", "49.00", false, "1", "", "Kabel NYM-J 3x1,5 mm² Ring 100 m"},
      {"Dübel 8 mm, 100 Stück", "10.00", "", "0.50", false, "", "", "Dübel 8 mm, 100 Stück"},
      // The number alone is no item text.
      {"145,000 kg", "833.08", "", "5.7454", false, "", "", "145,000 kg"},
  };
  for (const Fall& f : faelle) {
    rechnung::Position p;
    p.beschreibung = f.text;
    p.netto = f.netto;
    p.menge = f.menge;
    p.einzelpreis = f.preis;
    EXPECT_EQ(rechnen::mengeAmTextende(p), f.genommen) << f.text;
    EXPECT_EQ(p.menge, f.nachMenge) << f.text;
    EXPECT_EQ(p.einheit, f.nachEinheit) << f.text;
    EXPECT_EQ(p.beschreibung, f.nachText) << f.text;
  }
}

// The price cell lost as well (nothing read, a misread figure taken for the
// quantity, or the amount set in for a count of one): a count printed as
// quantity columns print it, with its unit, is the quantity where the amount
// over it is whole cents; a size of the article, an uneven price and a
// quantity read apart that gives whole cents leave the row.
TEST(Rechnerisch, MengeAmTextendeOhnePreis) {
  struct Fall {
    std::string text, netto, menge, preis;  // before
    bool genommen;
    std::string nachMenge, nachPreis, nachText;
  };
  const Fall faelle[] = {
      {"Hubarbeitsbühne 20 m, LKW-Bühne, für Anschläger 7,00 Std.", "665.00", "1", "665.00", true, "7", "95.00",
       "Hubarbeitsbühne 20 m, LKW-Bühne, für Anschläger"},
      {"Autokran 40 t inkl. Kranführer 10,50 Std.", "1421.91", "13942", "", true, "10.50", "135.42", "Autokran 40 t inkl. Kranführer"},
      {"Abfuhr Grünschnitt, lose 8,00 m³", "248.00", "", "", true, "8", "31.00", "Abfuhr Grünschnitt, lose"},
      {"Kabel NYM-J Ring 100 m", "49.00", "1", "49.00", false, "1", "49.00", "Kabel NYM-J Ring 100 m"},
      {"Bühne 3,00 Tag", "100.00", "", "", false, "", "", "Bühne 3,00 Tag"},
      {"Profil 2,50 m", "50.00", "5", "", false, "5", "", "Profil 2,50 m"},
      {"Anschläger 7,00", "665.00", "", "", false, "", "", "Anschläger 7,00"},
  };
  for (const Fall& f : faelle) {
    rechnung::Position p;
    p.beschreibung = f.text;
    p.netto = f.netto;
    p.menge = f.menge;
    p.einzelpreis = f.preis;
    EXPECT_EQ(rechnen::mengeAmTextende(p), f.genommen) << f.text;
    EXPECT_EQ(p.menge, f.nachMenge) << f.text;
    EXPECT_EQ(p.einzelpreis, f.nachPreis) << f.text;
    EXPECT_EQ(p.beschreibung, f.nachText) << f.text;
  }
}

// Tables whose rows carry more figures than quantity, price and amount.
TEST(Rechnerisch, TabellenMitWeiterenZahlen) {
  using test::T;
  using test::Z;
  auto summen = [](double y, std::string netto, std::string steuer, std::string brutto) {
    return std::vector<Z>{{y, {{300, "Nettobetrag"}, {480, netto}}},
                          {y + 14, {{300, "zzgl. 19 % USt"}, {480, steuer}}},
                          {y + 28, {{300, "Gesamtbetrag"}, {480, brutto}}}};
  };
  auto seite = [&](std::vector<Z> zeilen, std::vector<Z> s) {
    zeilen.insert(zeilen.begin(), Z{60, {{50, "Rechnung Nr. 2025-17"}}});
    zeilen.insert(zeilen.end(), s.begin(), s.end());
    return Auswerten(test::layout(zeilen)).daten.positionen;
  };

  // A print shop: the run and the price per 1,000 or 100 on a detail line,
  // a flat item without quantity among them.
  const auto druck = seite({{200, {{50, "Pos."}, {90, "Leistung"}, {480, "Betrag €"}}},
                            {214, {{50, "1"}, {90, "Flyer DIN lang, 4/4-farbig"}, {480, "174,00"}}},
                            {228, {{90, "Auflage 5.000 Stück, je 1.000 Stück 34,80 €"}}},
                            {242, {{50, "2"}, {90, "Datencheck und Druckvorstufe"}, {480, "25,00"}}},
                            {256, {{50, "3"}, {90, "Visitenkarten 85 x 55 mm"}, {480, "27,00"}}},
                            {270, {{90, "Auflage 250 St., pro 100 St. 10,80 €"}}}},
                           summen(300, "226,00", "42,94", "268,94"));
  ASSERT_EQ(druck.size(), 3u);
  EXPECT_EQ(druck[0].menge, "5000");
  EXPECT_EQ(druck[0].einheit, "Stück");
  EXPECT_EQ(druck[0].einzelpreis, "0.0348");
  EXPECT_EQ(druck[0].beschreibung, "Flyer DIN lang, 4/4-farbig\nAuflage 5.000 Stück");
  EXPECT_EQ(druck[1].menge, "1");
  EXPECT_EQ(druck[1].einzelpreis, "25.00");
  EXPECT_EQ(druck[2].menge, "250");
  EXPECT_EQ(druck[2].einzelpreis, "0.108");

  // A price per 1,000 in a column of its own under no header, the basis
  // printed nowhere: the unit price is the price of one.
  const auto tausend = seite({{214, {{50, "1"}, {90, "Etiketten 50 x 30 mm"}, {300, "5.000"}, {380, "34,80"}, {480, "174,00"}}},
                              {228, {{50, "2"}, {90, "Versand"}, {300, "1"}, {380, "6,00"}, {480, "6,00"}}}},
                             summen(260, "180,00", "34,20", "214,20"));
  ASSERT_EQ(tausend.size(), 2u);
  EXPECT_EQ(tausend[0].menge, "5000");
  EXPECT_EQ(tausend[0].einzelpreis, "0.0348");

  // A notary: the fee's business value, its rate and the cost code in
  // columns of their own; the copies counted in the text. The code is no quantity.
  const auto notar = seite({{200, {{50, "KV-Nr."}, {100, "Gegenstand"}, {300, "Geschäftswert €"}, {400, "Satz"}, {480, "Betrag €"}}},
                            {214, {{50, "21100"}, {100, "Beurkundungsverfahren"}, {300, "250.000,00"}, {400, "2,0"}, {480, "1.070,00"}}},
                            {228, {{50, "32001"}, {100, "Dokumentenpauschale: 32 Seiten à 0,15 €"}, {480, "4,80"}}},
                            {242, {{50, "32005"}, {100, "Post und Telekommunikation"}, {480, "20,00"}}}},
                           summen(280, "1.094,80", "208,01", "1.302,81"));
  ASSERT_EQ(notar.size(), 3u);
  EXPECT_EQ(notar[0].netto, "1070.00");
  EXPECT_EQ(notar[0].menge, "1");
  EXPECT_EQ(notar[0].einzelpreis, "1070.00");
  EXPECT_EQ(notar[1].menge, "32");
  EXPECT_EQ(notar[1].einheit, "Seiten");
  EXPECT_EQ(notar[1].einzelpreis, "0.15");
  EXPECT_EQ(notar[1].beschreibung, "Dokumentenpauschale");

  // A wholesaler: list price, discount and net price; the quantity set so
  // close to its unit that both stand under the unit's title.
  const auto handel = seite({{200, {{50, "Pos."}, {80, "Bezeichnung"}, {230, "Menge"}, {270, "ME"}, {300, "Listenpreis"},
                                    {370, "Rabatt %"}, {430, "Nettopreis"}, {500, "Betrag €"}}},
                             {214, {{50, "1."}, {80, "Thermostatkopf"}, {262, "40 St"}, {340, "20,00"}, {380, "25,00"}, {450, "15,00"}, {510, "600,00"}}},
                             {228, {{50, "2."}, {80, "Kupferrohr 15 x 1 mm"}, {245, "18"}, {276, "m"}, {340, "8,00"}, {450, "8,00"}, {510, "144,00"}}}},
                            summen(260, "744,00", "141,36", "885,36"));
  ASSERT_EQ(handel.size(), 2u);
  EXPECT_EQ(handel[0].nr, "1");
  EXPECT_EQ(handel[0].beschreibung, "Thermostatkopf");
  EXPECT_EQ(handel[0].menge, "40");
  EXPECT_EQ(handel[0].einheit, "St");
  EXPECT_EQ(handel[0].einzelpreis, "15.00");
  EXPECT_EQ(handel[1].beschreibung, "Kupferrohr 15 x 1 mm");
  EXPECT_EQ(handel[1].menge, "18");
  EXPECT_EQ(handel[1].einheit, "m");
  EXPECT_EQ(handel[1].einzelpreis, "8.00");

  // A weighbridge: gross and tare weights beside the net weight in tonnes,
  // its unit named in its title only.
  const auto waage = seite({{200, {{50, "Wiegeschein"}, {130, "Sorte"}, {230, "Brutto kg"}, {300, "Tara kg"}, {360, "Netto t"},
                                   {420, "Preis €/t"}, {480, "Betrag €"}}},
                            {214, {{50, "48213"}, {130, "Stahlschrott E3"}, {236, "24.380"}, {306, "11.903"}, {366, "12,477"},
                                   {426, "185,50"}, {486, "2.314,48"}}}},
                           summen(240, "2.314,48", "439,75", "2.754,23"));
  ASSERT_EQ(waage.size(), 1u);
  EXPECT_EQ(waage[0].menge, "12.477");
  EXPECT_EQ(waage[0].einheit, "t");
  EXPECT_EQ(waage[0].einzelpreis, "185.50");

  // A tax adviser's fee note: object value, fraction and table letter beside
  // texts wrapped onto a second line (one of them beginning with the number
  // of a paragraph); a count beside the row and its price beside the wrapped
  // line; the flat rate alone with its amount.
  const auto gebuehr = seite({{200, {{75, "Nr."}, {98, "Gegenstand der Tätigkeit"}, {323, "Gegenstandswert"}, {426, "Satz"}, {458, "Tab."}, {488, "Betrag €"}}},
                              {220, {{75, "1."}, {98, "Aufstellung des Jahresabschlusses 2025 (§"}, {354, "96.400,00 €"}, {434, "4/10"}, {458, "A"}, {501, "364,80"}}},
                              {232, {{98, "35 Abs. 1 Nr. 1 GebV)"}}},
                              {255, {{75, "2."}, {98, "Lohnbuchhaltung 01–06/2025 (§ 34 GebV), je"}, {351, "36 Abrechnungen"}, {495, "540,00"}}},
                              {267, {{98, "Arbeitnehmer und Monat"}, {389, "à 15,00 €"}}},
                              {290, {{75, "3."}, {98, "Pauschale für Post und"}, {507, "20,00"}}},
                              {301, {{98, "Telekommunikation (§ 16 GebV)"}}}},
                             summen(330, "924,80", "175,71", "1.100,51"));
  ASSERT_EQ(gebuehr.size(), 3u);
  EXPECT_EQ(gebuehr[0].nr, "1");
  EXPECT_EQ(gebuehr[0].beschreibung, "Aufstellung des Jahresabschlusses 2025 (§ 35 Abs. 1 Nr. 1 GebV)");
  EXPECT_EQ(gebuehr[0].menge, "1");
  EXPECT_EQ(gebuehr[0].einzelpreis, "364.80");
  EXPECT_EQ(gebuehr[1].menge, "36");
  EXPECT_EQ(gebuehr[1].einheit, "Abrechnungen");
  EXPECT_EQ(gebuehr[1].einzelpreis, "15.00");
  EXPECT_EQ(gebuehr[1].beschreibung, "Lohnbuchhaltung 01–06/2025 (§ 34 GebV), je Arbeitnehmer und Monat");
  EXPECT_EQ(gebuehr[2].menge, "1");
  EXPECT_EQ(gebuehr[2].beschreibung, "Pauschale für Post und Telekommunikation (§ 16 GebV)");
}

// Amounts that multiply three numbers of their line under a header the
// table does not know: the whole count first is the quantity; a factor with
// decimals (or an item code before it, or a price per 1,000) is none; under
// a title of days the count × days is the quantity in days.
TEST(Rechnerisch, BetragAusDreiZahlen) {
  using test::T;
  using test::Z;
  auto lesen = [](std::vector<Z> zeilen, std::string netto, std::string steuer, std::string brutto) {
    zeilen.insert(zeilen.begin(), Z{60, {{50, "Rechnung Nr. 2026-117"}}});
    zeilen.push_back({300, {{330, "Nettobetrag"}, {510, netto}}});
    zeilen.push_back({314, {{330, "zzgl. 19 % MwSt."}, {510, steuer}}});
    zeilen.push_back({328, {{330, "Rechnungsbetrag"}, {510, brutto}}});
    std::vector<std::array<std::string, 3>> gelesen;
    for (const auto& p : Auswerten(test::layout(zeilen)).daten.positionen) gelesen.push_back({p.menge, p.einheit, p.einzelpreis});
    return gelesen;
  };
  using Zeilen = std::vector<std::array<std::string, 3>>;
  EXPECT_EQ(lesen({{100, {{50, "Ziffer"}, {100, "Behandlung"}, {330, "Anz."}, {370, "Fakt."}, {410, "Gebühr"}, {516, "Euro"}}},
                   {114, {{50, "0010"}, {100, "Impfung, je Tier"}, {335, "1"}, {372, "3,0"}, {412, "11,55"}, {522, "34,65"}}},
                   {128, {{50, "5000"}, {100, "Röntgenaufnahme"}, {335, "2"}, {372, "2,5"}, {412, "34,65"}, {516, "173,25"}}},
                   {142, {{50, "0250"}, {100, "Blutentnahme, venös"}, {335, "1"}, {372, "1,80"}, {412, "43,31"}, {522, "77,96"}}},
                   {156, {{50, "0300"}, {100, "Verbandwechsel"}, {335, "3"}, {412, "12,00"}, {522, "36,00"}}}},
                  "321,86", "61,15", "383,01"),
            (Zeilen{{"1", "", "34.65"}, {"2", "", "86.625"}, {"1", "", "77.958"}, {"3", "", "12.00"}}));
  EXPECT_EQ(lesen({{100, {{50, "Datum"}, {100, "Mietobjekt"}, {330, "Stück"}, {370, "Tage"}, {410, "€/Tag"}, {516, "€"}}},
                   {114, {{50, "14.03."}, {100, "Stehtisch mit Husse"}, {335, "4"}, {372, "2"}, {412, "35,00"}, {510, "280,00"}}},
                   {128, {{50, "14.03."}, {100, "Beamer"}, {335, "1"}, {372, "3"}, {406, "120,00"}, {510, "360,00"}}}},
                  "640,00", "121,60", "761,60"),
            (Zeilen{{"8", "Tag", "35.00"}, {"3", "Tag", "120.00"}}));
  // A one before hours and rate that give the amount is a row number, not a
  // count: no title names it the quantity.
  EXPECT_EQ(lesen({{100, {{50, "Datum"}, {100, "Tätigkeit"}, {330, "Pos"}, {370, "Std."}, {410, "Satz"}, {516, "€"}}},
                   {114, {{50, "14.03."}, {100, "Wartung der Anlage"}, {335, "1"}, {372, "2,5"}, {412, "40,00"}, {510, "100,00"}}},
                   {128, {{50, "15.03."}, {100, "Fahrtkosten"}, {335, "2"}, {372, "1"}, {412, "30,00"}, {516, "30,00"}}}},
                  "130,00", "24,70", "154,70")
                .front(),
            (std::array<std::string, 3>{"2.5", "Std.", "40.00"}));
}

// A printer's rows under a header the table does not know: the basis of the
// price in a cell of its own, the run under the product. The run is the
// quantity and stays in the text; the basis leaves it.
TEST(Rechnerisch, AuflageUnterDemProduktPreisbasisInEigenerZelle) {
  using test::T;
  using test::Z;
  const auto p = Auswerten(test::layout({
                               {60, {{50, "Rechnung Nr. 2026-117"}}},
                               {100, {{50, "Nr"}, {90, "Druckprodukt"}, {300, "Preisbasis"}, {410, "€"}, {516, "€ gesamt"}}},
                               {114, {{50, "1"}, {90, "Flyer DIN A5, 4/4-farbig"}, {300, "je 1.000 Stück"}, {416, "34,80"}, {516, "174,00"}}},
                               {126, {{90, "Auflage 5.000 Stück"}}},
                               {142, {{50, "2"}, {90, "Visitenkarten 85 x 55 mm"}, {330, "per 100"}, {416, "12,90"}, {516, "245,10"}}},
                               {154, {{90, "Menge 1.900"}}},
                               {170, {{50, "3"}, {90, "Satz und Layout"}, {416, "80,00"}, {522, "80,00"}}},
                               {190, {{330, "Nettobetrag"}, {516, "499,10"}}},
                               {204, {{330, "zzgl. 19 % MwSt."}, {522, "94,83"}}},
                               {218, {{330, "Rechnungsbetrag"}, {516, "593,93"}}},
                           }))
                     .daten.positionen;
  std::vector<std::array<std::string, 4>> gelesen;
  for (const auto& q : p) gelesen.push_back({q.beschreibung, q.menge, q.einheit, q.einzelpreis});
  EXPECT_EQ(gelesen, (std::vector<std::array<std::string, 4>>{
                         {"Flyer DIN A5, 4/4-farbig\nAuflage 5.000 Stück", "5000", "Stück", "0.0348"},
                         {"Visitenkarten 85 x 55 mm\nMenge 1.900", "1900", "", "0.129"},
                         {"Satz und Layout", "1", "", "80.00"}}));
}

// Rows that work out their VAT beside the amount (quantity with its unit,
// price, net, rate, VAT, gross) under a header the scan garbled, closed by
// a row of their column sums: the rows' own arithmetic names the columns.
TEST(Rechnerisch, ZeilenMitSteuerUndSummenzeileOhneLesbarenKopf) {
  using test::Z;
  const std::vector<std::vector<std::pair<double, std::string>>> koepfe = {
      {{50, "Mietgegen-"}, {230, "Fläche/"}, {290, "Eichel)"}, {340, "Netto"}, {390, "ust€"}, {430, "Ust"}, {480, "Brutto"}},
      {{50, "Mictgcgen"}, {230, "Fiche/"}, {290, "Eichel)"}, {340, "Nctto"}, {390, "ust€"}, {430, "Ust"}, {480, "Bmtto"}},
      {},
  };
  for (size_t k = 0; k < koepfe.size(); ++k) {
    for (const std::optional<int> g : {std::optional<int>(), std::optional<int>(90)}) {
      std::vector<Z> zeilen = {
          {60, {{50, "Rechnung Nr. MR-39624"}}},
          {214, {{50, "Büroflächen 3. OG"}, {230, "507,72 m²"}, {290, "10,40"}, {340, "5.280,29"}, {390, "19 %"}, {430, "1.003,26"}, {480, "6.283,55"}}},
          {228, {{50, "Lagerfläche UG"}, {230, "285,61 m²"}, {290, "5,49"}, {340, "1.568,00"}, {390, "19 %"}, {430, "297,92"}, {480, "1.865,92"}}},
          {242, {{50, "Tiefgaragenstellplätze"}, {230, "11 Stk"}, {290, "45,00"}, {340, "495,00"}, {390, "19 %"}, {430, "94,05"}, {480, "589,05"}}},
          {256, {{50, "Summe Monatsmiete"}, {340, "7.343,29"}, {430, "1.395,23"}, {480, "8.738,52"}}},
      };
      if (!koepfe[k].empty()) {
        Z kopf{200, {}};
        for (const auto& [x, t] : koepfe[k]) kopf.teile.push_back({x, t});
        zeilen.insert(zeilen.begin() + 1, kopf);
      }
      const auto daten = Auswerten(test::layout(zeilen, g)).daten;
      const std::string fall = Format("Kopf %d, %s", static_cast<int>(k), g ? "Scan" : "Text");
      ASSERT_EQ(daten.positionen.size(), 3u) << fall;
      EXPECT_EQ(daten.positionen[0].menge, "507.72") << fall;
      EXPECT_EQ(daten.positionen[0].einheit, "m²") << fall;
      EXPECT_EQ(daten.positionen[0].einzelpreis, "10.40") << fall;
      EXPECT_EQ(daten.positionen[0].netto, "5280.29") << fall;
      EXPECT_EQ(daten.positionen[2].menge, "11") << fall;
      EXPECT_EQ(daten.summen.netto, "7343.29") << fall;
      EXPECT_EQ(daten.summen.steuer, "1395.23") << fall;
      EXPECT_EQ(daten.summen.brutto, "8738.52") << fall;
    }
  }
}

// Two rates and an exempt row at 0 % among rows that work out their VAT,
// under a header the scan lost, the sums row the only totals: the VAT total
// is the rows' VAT. On the scan nets lost their comma ("8036", "530"):
// gross − VAT gives them, "unsicher".
// A breakdown by tax key under the items (key and rate, goods, discount,
// net, VAT, gross, then their sums) whose key cells a scan garbled ("A1l9%"):
// its rows name nothing they bill, so they never replace the items above.
TEST(Rechnerisch, SchluesselaufstellungSindKeinePositionen) {
  using test::Z;
  const auto daten = Auswerten(test::layout(
                                   {
                                       {60, {{50, "Rechnung Nr. 2024-0312"}}},
                                       {200, {{76, "Pos."}, {106, "Menge"}, {145, "Einh."}, {186, "Bezeichnung"}, {392, "St."}, {417, "Einzelpreis"}, {478, "Gesamtpreis"}}},
                                       {214, {{75, "1"}, {122, "240"}, {145, "Pers."}, {185, "Fingerfood-Buffet, je Person"}, {391, "B"}, {443, "24,90"}, {498, "5.976,00"}}},
                                       {228, {{75, "2"}, {122, "240"}, {145, "Pers."}, {185, "Kaffee und Tee, je Person"}, {391, "A"}, {448, "2,90"}, {506, "696,00"}}},
                                       {242, {{75, "3"}, {127, "12"}, {145, "Fl."}, {185, "Hauswein weiß/rot"}, {391, "A"}, {443, "16,50"}, {506, "198,00"}}},
                                       {270, {{100, "St."}, {123, "Warenwert"}, {183, "Rabatt 5 %"}, {259, "Netto"}, {308, "USt."}, {350, "Brutto"}}},
                                       {284, {{82, "A1l9%"}, {134, "894,00"}, {199, "-44,70"}, {247, "849,30"}, {297, "161,37"}, {341, "1.010,67"}}},
                                       {298, {{88, "B7%"}, {134, "5.976,00"}, {199, "-298,80"}, {247, "5.677,20"}, {297, "397,40"}, {341, "6.074,60"}}},
                                       {312, {{77, "Summe"}, {131, "6.870,00"}, {196, "-343,50"}, {242, "6.526,50"}, {294, "558,77"}, {337, "7.085,27"}}},
                                       {336, {{316, "Gesamtbetrag"}, {484, "7.085,27 €"}}},
                                   },
                                   90))
                         .daten;
  std::vector<std::string> texte;
  for (const auto& p : daten.positionen) texte.push_back(p.beschreibung);
  EXPECT_EQ(texte.size(), 3u);
  for (const auto& t : texte) EXPECT_EQ(t.find("%"), std::string::npos) << t;
}

// Till receipts: an item row is found because its numbers make its amount
// (quantity × unit price, also under the article, glued or led by "à"),
// whatever the till prints around it; what is printed with VAT holds its net.
TEST(Rechnerisch, KassenzeilenNachIhrerRechnung) {
  struct Posten {
    std::string menge, einheit, einzelpreis, netto, beschreibung;
  };
  struct Bon {
    const char* name;
    std::vector<std::string_view> zeilen;
    std::vector<Posten> posten;
  };
  const std::vector<Bon> bons = {
      {"Barcode über dem Artikel, Menge und Preis darunter, Steuerziffer nach dem Betrag",
       {"# | 4012345678901", "Holzleim | 750 g", "2 Stk | à | 4,76 | 9,52 | 1", "# | 4098765432109",
        "Pinselset | 5-teilig", "1 Set | à 5,95 | 5,95 1", "SUMME | 15,47", "Kartenzahlung | 15,47",
        "Nr | Satz | Netto | MwSt", "1 | 19% | 13,00 | 2,47"},
       {{"2", "Stk", "4.00", "8.00", "Holzleim 750 g"}, {"1", "Set", "5.00", "5.00", "Pinselset 5-teilig"}}},
      {"Anzahl mit großem X vor dem Artikel, Stückpreis darunter, Steuer je Buchstabe auf ihren Bruttobetrag",
       {"2 | X Brezel | 2,14 B", "3 | X Tee | 7,14 | A", "à 2,38", "1 | X Apfelstrudel | 3,21 B",
        "*** SUMME | 12,49 EUR", "Bar | 20,00", "Zurück | 7,51", "A | MwSt 19% | auf 7,14 | 1,14",
        "B | MwSt 7% | auf 5,35 | 0,35", "Summe netto | 11,00"},
       {{"2", "", "1.00", "2.00", "Brezel"}, {"3", "", "2.00", "6.00", "Tee"}, {"1", "", "3.00", "3.00", "Apfelstrudel"}}},
      {"Anzahl am Preis klebend unter dem Artikel",
       {"Küchenrolle 4er", "4x2,38 | 9,52 | A", "Waschmittel | 5,95 | A", "SUMME EUR | 15,47", "EC-Karte | 15,47",
        "MwSt | Brutto | Netto | MwSt", "A 19% | 15,47 | 13,00 | 2,47"},
       {{"4", "", "2.00", "8.00", "Küchenrolle 4er"}, {"1", "", "5.00", "5.00", "Waschmittel"}}},
      // The second article's text prints a number like a price: its row
      // fails quantity × price, and the items add up without it.
      {"Nettopreise mit Steuerziffer, eine Zahl im Artikeltext ist kein Betrag",
       {"200117 | Reis Langkorn | 5 kg", "2 Sack | x | 9,40 | 18,80 | 2", "300245 | Gläser | 6 x | 0,40",
        "1 Karton | x 12,60 | 12,60 | 1", "400311 | Servietten | 100 St.", "3 Pck | x | 2,50 | 7,50 | 1",
        "Warenwert netto | 38,90", "+ 7 % MwSt (2) auf | 18,80 | 1,32", "+ 19 % MwSt (1) auf | 20,10 | 3,82",
        "Gesamtbetrag | 44,04", "Karte | 44,04"},
       {{"2", "Sack", "9.40", "18.80", "Reis Langkorn 5 kg"},
        {"1", "Karton", "12.60", "12.60", "Gläser 6 x 0,40"},
        {"3", "Pck", "2.50", "7.50", "Servietten 100 St."}}},
  };
  for (const Bon& bon : bons) {
    SCOPED_TRACE(bon.name);
    const rechenlesung l = rechnerischLesen(zeilenAus(test::dokument({test::seiteJson(bon.zeilen)})));
    ASSERT_EQ(l.positionen.size(), bon.posten.size());
    for (size_t k = 0; k < bon.posten.size(); ++k) {
      const rechnung::Position& p = l.positionen[k].p;
      const Posten& soll = bon.posten[k];
      EXPECT_EQ(p.menge, soll.menge) << k;
      EXPECT_EQ(p.einheit, soll.einheit) << k;
      EXPECT_EQ(p.einzelpreis, soll.einzelpreis) << k;
      EXPECT_EQ(p.netto, soll.netto) << k;
      EXPECT_EQ(p.beschreibung, soll.beschreibung) << k;
    }
  }
}

}  // namespace
}  // namespace zelto::erkennung
