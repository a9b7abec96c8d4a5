// The arithmetic reading: totals and items found because their amounts add
// up, whatever the labels and table headers; and how it joins the reading by
// labels and columns.
#include "internal/erkennung/rechnerisch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::seiteJson;
using test::textseite;

std::vector<zeile> zeilenAus(const Rohdaten& r) { return zeilenListe(r.Seiten); }

std::string cent(const rechenwert& w) { return Format("%d", w.cent); }

struct Fall {
  const char* name;
  std::vector<std::string> seiten;  // page JSON
  // Expected totals in cents ("" = no reading), the rates and the items' net amounts.
  std::string netto, steuer, brutto, zahlbetrag;
  std::vector<std::string> saetze;
  std::vector<std::string> positionen;
};

// g: the OCR confidence of a scanned page, or −1 for a text page.
std::string seite(std::initializer_list<std::string_view> zeilen, int nr = 1, int g = -1) {
  return g < 0 ? seiteJson(zeilen, nr) : seiteJson(zeilen, nr, g);
}

Rohdaten dokument(const std::vector<std::string>& seiten) {
  std::string json = R"({"seiten": [)";
  for (size_t i = 0; i < seiten.size(); ++i) json += (i ? "," : "") + seiten[i];
  return test::modell(json + "]}");
}

TEST(Rechnerisch, SummenUndPositionen) {
  const std::vector<Fall> faelle = {
      {"Kostennote ohne Tabellenkopf, ein Betrag davor gehört nicht dazu",
       {seite({"Kostennote Nr. 2025/1551", "Gegenstandswert: 25.000,00 €",
               "1,3 Verfahrensgebühr Nr. 3100 VV RVG | 1.024,40 €", "1,2 Terminsgebühr Nr. 3104 VV RVG | 945,60 €",
               "Pauschale für Post und Telekommunikation Nr. 7002 VV RVG | 20,00 €",
               "Dokumentenpauschale Nr. 7000 VV RVG | 361,00 €", "Zwischensumme netto | 2.351,00 €",
               "19 % Umsatzsteuer | 446,69 €", "Gesamtbetrag | 2.797,69 €"})},
       "235100", "44669", "279769", "279769", {"19"}, {"1024.40", "945.60", "20.00", "361.00"}},
      {"Nettobetrag eine Zeile unter der Position, Kopf über zwei Zeilen",
       {seite({"Pos | Artikel | Bezeichnung | Preis | Menge | USt", "| | | je Einheit",
               "1 TB100A4 Trennblätter A4 | 9,9000 | 20 Stk | 19 %", "198,00",
               "2 KL200 Klammern | 1,5000 | 100 Stk | 19 %", "150,00", "Nettobetrag | 348,00",
               "USt 19 % | 66,12", "Rechnungsbetrag | 414,12"})},
       "34800", "6612", "41412", "41412", {"19"}, {"198.00", "150.00"}},
      {"Anzahlung abgezogen",
       {seite({"Leistung A | 1.000,00", "Netto | 1.000,00", "MwSt 19 % | 190,00", "Gesamt | 1.190,00",
               "abzüglich Anzahlung vom 01.03. | 500,00", "Zu zahlen | 690,00"})},
       "100000", "19000", "119000", "69000", {"19"}, {"1000.00"}},
      {"zwei Steuersätze, jeder auf seine Basis",
       {seite({"Buch | 20,00", "Kabel | 10,00", "Summe netto | 30,00", "7 % MwSt auf 20,00 | 1,40",
               "19 % MwSt auf 10,00 | 1,90", "Gesamt | 33,30"})},
       "3000", "330", "3330", "3330", {"7", "19"}, {"20.00", "10.00"}},
      {"Bruttopreise mit enthaltener Steuer",
       {seite({"Kaffeebecher | 2 | 8,40 € | 16,80 €", "Versand | 3,99 €", "Gesamtsumme | 20,79 €",
               "enthaltene MwSt. 19 %: 3,32 €"})},
       "1747", "332", "2079", "2079", {"19"}, {"14.12", "3.35"}},
      {"Kassenbon: Beträge mit Steuer, Steuerbuchstabe je Zeile, eine Steuerzeile je Satz",
       {seite({"Brot | 3,21 B", "Wein | 11,90 A", "SUMME EUR | 15,11", "A 19 % | 11,90 | 1,90", "B 7 % | 3,21 | 0,21"})},
       "1300", "211", "1511", "1511", {"19", "7"}, {"3.00", "10.00"}},
      {"Gebührenzeilen, deren zweite Zeile Zahlen im Text trägt",
       {seite({"Einkommensteuererklärung 2021, § 24 StBVV, | 971,00 €", "Gegenstandswert 108.000,00 €, 2/10 Gebühr",
               "Finanzbuchhaltung 2021, 2/10 | 1.348,00 €", "Monatsgebühr", "Zwischensumme netto | 2.319,00 €",
               "19 % Umsatzsteuer | 440,61 €", "Gesamtbetrag | 2.759,61 €"})},
       "231900", "44061", "275961", "275961", {"19"}, {"971.00", "1348.00"}},
      {"Bruttopreise zu zwei Sätzen, enthaltene Steuer je Satz unter dem Gesamtbetrag",
       {seite({"Artikel | Anzahl | MwSt. | Einzelpreis | Gesamtpreis", "Blumenerde | 2 | 19 % | 11,90 € | 23,80 €",
               "Kaffee | 3 | 7 % | 10,70 € | 32,10 €", "Gesamtbetrag | 55,90 €", "enthaltene MwSt. 19 % | 3,80 €",
               "enthaltene MwSt. 7 % | 2,10 €"})},
       "5000", "590", "5590", "5590", {"19", "7"}, {"20.00", "30.00"}},
      {"dieselben mit Versand zwischen Warenwert und Gesamtbetrag",
       {seite({"Blumenerde | 2 | 19 % | 11,90 € | 23,80 €", "Kaffee | 3 | 7 % | 10,70 € | 32,10 €",
               "Warenwert | 55,90 €", "Versandkosten | 5,95 €", "Gesamtbetrag | 61,85 €",
               "enthaltene MwSt. 19 % | 4,75 €", "enthaltene MwSt. 7 % | 2,10 €"})},
       "5500", "685", "6185", "6185", {"19", "7"}, {"20.00", "30.00"}},
      // No rate on the lines: each item's rate is the one whose contained VAT its amount makes up.
      {"Bruttopreise ohne Satz in der Zeile, enthaltene Steuer je Satz",
       {seite({"Blumenerde | 2 | 11,90 € | 23,80 €", "Kaffee | 3 | 10,70 € | 32,10 €", "Gesamtbetrag | 55,90 €",
               "enthaltene MwSt. 19 % | 3,80 €", "enthaltene MwSt. 7 % | 2,10 €"})},
       "5000", "590", "5590", "5590", {"19", "7"}, {"20.00", "30.00"}},
      {"Positionen über zwei Seiten mit Übertrag",
       {seite({"1 Leistung A | 100,00", "2 Leistung B | 50,00", "Übertrag | 150,00"}, 1),
        seite({"Übertrag | 150,00", "3 Leistung C | 25,00", "Summe netto | 175,00", "MwSt 19 % | 33,25",
               "Gesamtbetrag | 208,25"},
              2)},
       "17500", "3325", "20825", "20825", {"19"}, {"100.00", "50.00", "25.00"}},
      {"Gruppen je Objekt mit ihren Summen, Übertrag und Zusammenstellung der Objekte vor dem Nettobetrag",
       {seite({"1.1 Arbeitszeit Helfer | 390,00", "1.2 Filterwechsel Lüftung | 744,00", "Objekt 1 gesamt | 1.134,00",
               "2.1 Wartung Gaskessel | 1.309,00", "Übertrag | 2.443,00"},
              1),
        seite({"Übertrag von Seite 1 | 2.443,00", "2.2 Anfahrt | 35,00", "Objekt 2 gesamt | 1.344,00", "Zusammenstellung",
               "Objekt 1: Feuerwache | 1.134,00", "Objekt 2: Sporthalle | 1.344,00", "Summe netto | 2.478,00",
               "zzgl. 19 % USt | 470,82", "Gesamtbetrag | 2.948,82"},
              2)},
       "247800", "47082", "294882", "294882", {"19"}, {"390.00", "744.00", "1309.00", "35.00"}},
      {"ein Wort wie Gesamtreinigung ist keine Zwischensumme, ein Prozent im Text kein Steuersatz",
       {seite({"Gesamtreinigung Büro | 200,00", "Auslagenpauschale 20 % der Gebühren | 20,00", "Summe netto | 220,00",
               "19 % MwSt | 41,80", "Gesamtbetrag | 261,80"})},
       "22000", "4180", "26180", "26180", {"19"}, {"200.00", "20.00"}},
      {"Auslagen ohne Umsatzsteuer zwischen der Steuer und dem Gesamtbetrag sind Positionen",
       {seite({"Verfahrensgebühr Nr. 3200 VV RVG | 1.504,00", "Pauschale für Post und Telekommunikation | 20,00",
               "Zwischensumme netto | 1.524,00 €", "19 % USt | 289,56 €", "zzgl. verauslagte Amtsgebühren (ohne USt)",
               "Akteneinsicht, Auslagenpauschale | 15,00 €", "Prüfungsantragsgebühr DPMA | 350,00 €",
               "Jahresgebühr 3. Patentjahr | 70,00 €", "Gesamtbetrag | 2.248,56 €"})},
       "195900", "28956", "224856", "224856", {"19"}, {"1504.00", "20.00", "15.00", "350.00", "70.00"}},
      // A rate in brackets after the net label names that base's rate; the
      // charge without VAT is an item of the table already, its total printed
      // again after the VAT; the net is all items'.
      {"Satz im Nettolabel, Gebühren ohne Umsatzsteuer nach der Steuer, Anzahlung abgezogen",
       {seite({"Gebrauchtwagen VW Golf 1.5 TSI | 30.000,00", "Fußmatten Velours, Satz | 109,50",
               "Zulassungsgebühren Straßenverkehrsamt | 44,36", "Summe netto (19 % USt.) | 30.109,50",
               "zzgl. 19 % USt. | 5.720,81", "Durchlaufende Posten (ohne USt.) | 44,36", "Rechnungsbetrag | 35.874,67",
               "abzgl. Anzahlung vom 02.03.2026 | -6.000,00", "Restzahlung | 29.874,67"})},
       "3015386", "572081", "3587467", "2987467", {"19"}, {"30000.00", "109.50", "44.36"}},
      {"dasselbe mit der Mehrwertsteuer im Nettolabel und Gebühren ohne MwSt.",
       {seite({"Gebrauchtwagen VW Golf 1.5 TSI | 30.000,00", "Fußmatten Velours, Satz | 109,50",
               "Zulassungsgebühren Straßenverkehrsamt | 44,36", "Netto (19 % MwSt.) | 30.109,50", "MwSt. 19 % | 5.720,81",
               "Gebühren ohne MwSt. | 44,36", "Gesamtbetrag | 35.874,67"})},
       "3015386", "572081", "3587467", "3587467", {"19"}, {"30000.00", "109.50", "44.36"}},
      // Receipts: the total above the payment and the breakdown by key, whose
      // one row gives the totals as well.
      {"Bewirtungsbeleg: Anzahl vor dem Text, Trinkgeld und Kartenzahlung nach der Summe",
       {seite({"2 x | Rinderroulade | 21,50 | 43,00 B", "4 x | Espresso | 2,80 | 11,20 B", "Gesamt EUR | 54,20",
               "Trinkgeld | 2,00", "Bezahlt Kreditkarte | 56,20", "A = 19 % MwSt., B = 7 % MwSt.",
               "Schl. | Satz | Netto | MwSt. | Brutto", "B | 7 % | 50,65 | 3,55 | 54,20"})},
       "5065", "355", "5420", "0", {"7"}, {"40.18", "10.47"}},
      {"Tankbeleg: Menge und Literpreis unter dem Betrag, die Zahlung ist keine Position",
       {seite({"Diesel | 87,44 A", "Säule 8 | 48,82 l | x | 1,791 EUR/l", "Summe EUR | 87,44",
               "Zahlung EC-Karte | 87,44", "A = 19 %, B = 7 %", "MwSt | Netto | MwSt | Brutto",
               "A 19% | 73,48 | 13,96 | 87,44"})},
       "7348", "1396", "8744", "0", {"19"}, {"73.48"}},
      {"Hotelrechnung: Abgabe ohne Umsatzsteuer als Zeile zu 0 %, Kartenzahlung und Saldo",
       {seite({"Übernachtung Einzelzimmer | 2 | 107,00 | 214,00", "Parkgarage | 1 | 11,90 | 11,90",
               "Beherbergungsabgabe 5 % | 2 | 5,35 | 10,70", "MwSt. | Netto | MwSt. | Brutto",
               "19 % | 10,00 | 1,90 | 11,90", "7 % | 200,00 | 14,00 | 214,00", "0 % | 10,70 | 0,00 | 10,70",
               "Gesamtbetrag | 236,60 €", "Zahlung Visa | -236,60 €", "Saldo | 0,00 €"})},
       "22070", "1590", "23660", "0", {"19", "7"}, {"200.00", "10.00", "10.70"}},
      // Deducted more than the gross: the remainder is a credit only where
      // its line says so; else a deduction was counted twice or is no deduction.
      {"mehr abgezogen als der Bruttobetrag, der Rest ist kein Guthaben",
       {seite({"Leistung A | 1.000,00", "Netto | 1.000,00", "MwSt 19 % | 190,00", "Gesamt | 1.190,00",
               "abzüglich Anzahlung | 1.000,00", "abzüglich Abschlag | 800,00", "Restbetrag | 610,00"})},
       "100000", "19000", "119000", "119000", {"19"}, {"1000.00"}},
      {"Vorauszahlungen über dem Bruttobetrag, der Rest ein Guthaben",
       {seite({"Leistung A | 1.000,00", "Netto | 1.000,00", "MwSt 19 % | 190,00", "Gesamt | 1.190,00",
               "abzüglich geleistete Vorauszahlungen | 1.500,00", "Ihr Guthaben | 310,00"})},
       "100000", "19000", "119000", "-31000", {"19"}, {"1000.00"}},
      {"Summen, die nicht aufgehen, ergeben nichts",
       {seite({"Leistung | 100,00", "Netto | 100,00", "MwSt 19 % | 19,50", "Gesamt | 119,50"})}, "", "", "", "", {}, {}},
      {"ohne Steuerwort und Satz reichen zwei passende Zahlen nicht",
       {seite({"Artikel 4711 | 100,00", "Artikel 4712 | 19,00", "Artikel 4713 | 119,00"})}, "", "", "", "", {}, {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Rohdaten r = dokument(f.seiten);
    const auto zeilen = zeilenAus(r);
    const rechenlesung l = rechnerischLesen(zeilen);
    ASSERT_EQ(l.summen, !f.netto.empty());
    if (!l.summen) continue;
    EXPECT_EQ(cent(l.netto), f.netto);
    EXPECT_EQ(cent(l.steuer), f.steuer);
    EXPECT_EQ(cent(l.brutto), f.brutto);
    EXPECT_EQ(cent(l.zahlbetrag), f.zahlbetrag);
    std::vector<std::string> saetze, positionen;
    for (const auto& t : l.steuern) saetze.push_back(t.satz);
    for (const auto& p : l.positionen) {
      positionen.push_back(p.p.netto);
      EXPECT_TRUE(p.p.steuersatz.empty() || std::ranges::find(f.saetze, p.p.steuersatz) != f.saetze.end())
          << p.p.steuersatz;
    }
    EXPECT_EQ(saetze, f.saetze);
    EXPECT_EQ(positionen, f.positionen);
  }
}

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

TEST(Rechnerisch, OcrLesartenNurWoDieBeziehungenSieBeweisen) {
  struct OcrFall {
    const char* name;
    std::vector<std::string_view> zeilen;
    std::string netto, steuer, brutto;  // "" = no totals
    const char* gedruckt;               // the repaired total's printed text, "" = none repaired
  };
  const std::vector<OcrFall> faelle = {
      {"eine 1 als 7 gelesen", {"Leistung | 100,00", "Netto | 100,00", "MwSt 19 % | 19,00", "Gesamt | 179,00"},
       "10000", "1900", "11900", "179,00"},
      {"eine Ziffer verloren", {"Netto | 10,00", "MwSt 19 % | 19,00", "Gesamt | 119,00"},
       "10000", "1900", "11900", "10,00"},
      {"eine Ziffer doppelt gelesen", {"Leistung | 100,00", "Netto | 100,00", "MwSt 19 % | 199,00", "Gesamt | 119,00"},
       "10000", "1900", "11900", "199,00"},
      {"das Komma einer enthaltenen Steuer verloren",
       {"Blumenerde | 2 | 19 % | 11,90 € | 23,80 €", "Kaffee | 3 | 7 % | 10,70 € | 32,10 €", "Tee | 1 | 7 % | 5,35 € | 5,35 €",
        "Gesamtbetrag | 61,25 €", "enthaltene MwSt. 19 % | 380€", "enthaltene MwSt. 7 % | 2,45 €"},
       "5500", "625", "6125", "380€"},
      {"Kassenbon: die Summe der Steuerzeilen verlesen",
       {"Brot | 3,21 B", "Wein | 11,90 A", "SUMME EUR | 15,17", "A 19 % | 11,90 | 1,90", "B 7 % | 3,21 | 0,21"},
       "1300", "211", "1511", "15,17"},
      {"das Komma als Punkt gelesen", {"Leistung | 1.000,00", "Netto | 1.000,00", "MwSt 19 % | 190,00", "Gesamt | 1.190.00"},
       "100000", "19000", "119000", "1.190.00"},
      {"zwei Beträge falsch: keine Lesung", {"Netto | 100,00", "MwSt 19 % | 79,00", "Gesamt | 179,00"}, "", "", "", ""},
      // One VAT amount of a table of keys misread (3 as 8): the other row adds
      // up on its own, but only the repaired table explains the sum row and
      // the gross amount.
      {"Steuertabelle mit Summenzeile: eine Steuer verlesen",
       {"St | Satz | Netto | MwSt. | Brutto", "1 | 19,00 % | 5.738,85 | 1.090,88 | 6.829,23",
        "2 | 7,00 % | 3.583,94 | 250,88 | 3.834,82", "Summe | 9.322,79 | 1.341,26 | 10.664,05",
        "Rechnungsbetrag EUR | 10.664,05"},
       "932279", "134126", "1066405", "1.090,88"},
      // Specks read as points before an amount.
      {"Steuertabelle mit Flecken vor der Steuer",
       {"St | Satz | Netto | MwSt. | Brutto", "1 | 19,00 % | 5.738,85 | ..1.090,38 | 6.829,23",
        "2 | 7,00 % | 3.583,94 | 250,88 | 3.834,82", "Summe | 9.322,79 | 1.341,26 | 10.664,05",
        "Rechnungsbetrag EUR | 10.664,05"},
       "932279", "134126", "1066405", "..1.090,38"},
  };
  for (const OcrFall& f : faelle) {
    auto lesen = [&](int g) {
      std::string json = R"({"seiten": [)" + (g < 0 ? seiteJson(f.zeilen) : seiteJson(f.zeilen, 1, g)) + "]}";
      return test::modell(json);
    };
    const Rohdaten scan = lesen(95);
    const auto zeilen = zeilenAus(scan);
    const rechenlesung l = rechnerischLesen(zeilen);
    ASSERT_EQ(l.summen, !f.brutto.empty()) << f.name;
    if (!l.summen) continue;
    EXPECT_EQ(cent(l.netto), f.netto) << f.name;
    EXPECT_EQ(cent(l.steuer), f.steuer) << f.name;
    EXPECT_EQ(cent(l.brutto), f.brutto) << f.name;
    std::string gedruckt = l.netto.gedruckt + l.brutto.gedruckt + l.steuer.gedruckt;
    if (l.steuern.size() > 1) {
      for (const rechenwert& v : l.steuerbetraege) gedruckt += v.gedruckt;
    }
    EXPECT_EQ(gedruckt, f.gedruckt) << f.name;
    // The same lines from a text layer are what they say.
    const Rohdaten text = lesen(-1);
    const auto textZeilen = zeilenAus(text);
    const rechenlesung t = rechnerischLesen(textZeilen);
    EXPECT_TRUE(!t.summen || cent(t.brutto) != f.brutto || cent(t.netto) != f.netto) << f.name;
  }

  // An item's amount: "50,00" read as "56,00", the one reading that lets the items add up.
  const Rohdaten posten = dokument({seite({"Leistung A | 100,00", "Leistung B | 56,00", "Netto | 150,00",
                                           "MwSt 19 % | 28,50", "Gesamt | 178,50"},
                                          1, 95)});
  const auto postenZeilen = zeilenAus(posten);
  const rechenlesung p = rechnerischLesen(postenZeilen);
  ASSERT_EQ(p.positionen.size(), 2u);
  EXPECT_EQ(p.positionen[1].p.netto, "50.00");
  EXPECT_EQ(p.positionen[1].gedruckt, "56,00");
  EXPECT_TRUE(p.positionen[0].gedruckt.empty());
  // Two lines that could each be the misread one: no items rather than a guess.
  const Rohdaten zweideutig = dokument({seite({"Leistung A | 56,00", "Leistung B | 56,00", "Netto | 106,00",
                                               "MwSt 19 % | 20,14", "Gesamt | 126,14"},
                                              1, 95)});
  const auto zweideutigZeilen = zeilenAus(zweideutig);
  const rechenlesung z = rechnerischLesen(zweideutigZeilen);
  EXPECT_TRUE(z.summen);
  EXPECT_TRUE(z.positionen.empty());
  // Two amounts misread on two lines: each line's quantity × unit price
  // names its amount, and with both the items add up.
  const Rohdaten zwei = dokument({seite({"Baustahlmatte | 29 | 42,60 | 1235,49", "Dübel | 26 | 4,22 | 199,72",
                                         "Warenwert | 1345,12", "MwSt 19 % | 255,57", "Endbetrag | 1600,69"},
                                        1, 95)});
  const auto zweiZeilen = zeilenAus(zwei);
  const rechenlesung w = rechnerischLesen(zweiZeilen);
  ASSERT_EQ(w.positionen.size(), 2u);
  EXPECT_EQ(w.positionen[0].p.netto, "1235.40");
  EXPECT_EQ(w.positionen[0].gedruckt, "1235,49");
  EXPECT_EQ(w.positionen[1].p.netto, "109.72");
  EXPECT_EQ(w.positionen[1].gedruckt, "199,72");
}

TEST(Rechnerisch, OcrMengeOhneKommaNichtPreisJeHundert) {
  // A scan dropped a quantity's decimal comma ("143" for 1,43 m²): the
  // quantity with its comma back gives the amount with the price as printed;
  // a price per 100 ("0,46") is no reading of it.
  const Rohdaten scan = dokument({seite({"Spiegel 5 mm, Kanten geschliffen | 143 | m² | 46,00 | 65,78",
                                         "Einglasen und Versiegeln | 2,5 | Std. | 62,00 | 155,00", "Netto | 220,78",
                                         "MwSt 19 % | 41,95", "Gesamt | 262,73"},
                                        1, 95)});
  const auto zeilen = zeilenAus(scan);
  const rechenlesung l = rechnerischLesen(zeilen);
  ASSERT_EQ(l.positionen.size(), 2u);
  EXPECT_EQ(l.positionen[0].p.menge, "1.43");
  EXPECT_EQ(l.positionen[0].p.einzelpreis, "46.00");
  EXPECT_EQ(l.positionen[0].p.einheit, "m²");
  EXPECT_EQ(l.positionen[0].gedruckt, "143");  // repaired: "unsicher"
  EXPECT_TRUE(l.positionen[1].gedruckt.empty());
}

TEST(Rechnerisch, OcrBetraegeHinterDemEinzelpreisBerichtigt) {
  // Amounts at the end of scanned rows behind their unit price: one lost
  // its comma ("76800"), one has its 1 read as a dotless i and its comma as
  // a semicolon ("5ı;00"). Both are read as the amounts they were printed
  // as, and the items add up; each stays marked as put right.
  const Rohdaten scan = dokument({seite({"Anfahrt | 1 | psch | 37,00 | 37,00", "Probenahme | 2 | Stk | 75,00 | 150,00",
                                         "Wartung Kessel | 4 | Stk | 192,00 | 76800",
                                         "Filterwechsel | 3 | Stk | 48,00 | 144,00",
                                         "Anfahrt | 1 | psch | 51,00 | 5ı;00", "Summe netto | 1.150,00",
                                         "MwSt 19 % | 218,50", "Gesamt | 1.368,50"},
                                        1, 95)});
  const auto zeilen = zeilenAus(scan);
  const rechenlesung l = rechnerischLesen(zeilen);
  ASSERT_EQ(l.positionen.size(), 5u);
  EXPECT_EQ(l.positionen[2].p.netto, "768.00");
  EXPECT_EQ(l.positionen[2].gedruckt, "76800");
  EXPECT_EQ(l.positionen[4].p.netto, "51.00");
  EXPECT_EQ(l.positionen[4].gedruckt, "5ı;00");
  EXPECT_TRUE(l.positionen[0].gedruckt.empty());
}

TEST(Rechnerisch, OcrAbzugOderRestbetragVerlesen) {
  // The advance or the remainder misread by one digit ("-1.900,08",
  // "1.075,08"): the one reading that makes gross less advance the
  // remainder is taken, a repaired remainder with its printed text. Where
  // two amounts are misread, or on a text layer, nothing is deducted.
  struct Fall {
    const char* anzahlung;
    const char* rest;
    bool ocr;
    std::string zahlbetrag;  // "" = the gross amount is payable
    const char* gedruckt;
  };
  for (const Fall& f : {Fall{"-1.900,08", "1.075,00", true, "107500", ""},
                        Fall{"-1.900,00", "1.075,08", true, "107500", "1.075,08"},
                        Fall{"-1.900,08", "1.075,08", true, "", ""},
                        Fall{"-1.900,08", "1.075,00", false, "", ""}}) {
    const std::string abzug = std::string("abzgl. Anzahlung | ") + f.anzahlung;
    const std::string rest = std::string("Zahlbetrag | ") + f.rest;
    const std::vector<std::string_view> zeilen = {"Leistung | 2.500,00", "Netto | 2.500,00", "MwSt 19 % | 475,00",
                                                  "Rechnungsbetrag | 2.975,00", abzug, rest};
    const Rohdaten seiten = test::modell(R"({"seiten": [)" +
                                         (f.ocr ? seiteJson(zeilen, 1, 95) : seiteJson(zeilen)) + "]}");
    const auto z = zeilenAus(seiten);
    const rechenlesung l = rechnerischLesen(z);
    ASSERT_TRUE(l.summen) << f.anzahlung << " " << f.rest;
    EXPECT_EQ(cent(l.zahlbetrag), f.zahlbetrag.empty() ? "297500" : f.zahlbetrag) << f.anzahlung << " " << f.rest;
    EXPECT_EQ(l.zahlbetrag.gedruckt, f.gedruckt) << f.anzahlung << " " << f.rest;
  }
}

TEST(Rechnerisch, OcrLesartenBerichtigenDieTabelleUndBleibenUnsicher) {
  // The table reads the items; one amount and one quantity were misread. The
  // amount is taken back by the sums, the quantity by quantity × unit price
  // once the amounts stand; the other columns stay as the table read them.
  const Ergebnis e = ausText(dokument({seite({"Pos | Bezeichnung | Menge | Einheit | Einzelpreis | Gesamt",
                                              "1 | Schrauben | 58 | Stk | 0,13 | 6,50", "2 | Dübel | 26 | Pak | 4,22 | 199,72",
                                              "Nettobetrag | 116,22", "MwSt 19 % | 22,08", "Rechnungsbetrag | 138,30"},
                                             1, 95)})
                                 .Seiten);
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[0].menge, "50");
  EXPECT_EQ(e.daten.positionen[0].einheit, "Stk");
  EXPECT_EQ(e.daten.positionen[1].netto, "109.72");
  EXPECT_EQ(e.daten.positionen[1].beschreibung, "Dübel");
  for (const char* pfad : {"positionen.0", "positionen.1"}) {
    EXPECT_EQ(e.felder.at(pfad).guete, "unsicher") << pfad;
    EXPECT_TRUE(e.felder.at(pfad).hinweis.starts_with("Gedruckt steht „")) << pfad;
  }
  EXPECT_NE(e.felder.at("positionen.0").hinweis.find("„58“"), std::string::npos);
  EXPECT_NE(e.felder.at("positionen.1").hinweis.find("„199,72“"), std::string::npos);
  // The same lines from a text layer keep what is printed.
  const Ergebnis t = ausText(textseite({"Pos | Bezeichnung | Menge | Einheit | Einzelpreis | Gesamt",
                                        "1 | Schrauben | 58 | Stk | 0,13 | 6,50", "2 | Dübel | 26 | Pak | 4,22 | 199,72",
                                        "Nettobetrag | 116,22", "MwSt 19 % | 22,08", "Rechnungsbetrag | 138,30"})
                             .Seiten);
  ASSERT_EQ(t.daten.positionen.size(), 2u);
  EXPECT_EQ(t.daten.positionen[0].menge, "58");
  EXPECT_EQ(t.daten.positionen[1].netto, "199.72");
}

TEST(Rechnerisch, PositionenOhneSteuerNebenEinerNullZeile) {
  // No table header (a scan lost it), no VAT: the VAT row of 0 % holds
  // nothing, so the amount lines above the total that add up to it are the items.
  const Ergebnis e = ausText(dokument({seite({"Hydraulikschlauch DN 12 | 107 | m | 15,89 | 1.700,23",
                                              "Kugellager 6204-2RS | 29 | Stk. | 17,35 | 503,15",
                                              "Nettobetrag / Net amount | 2.203,38 EUR", "USt. / VAT 0 % | 0,00 EUR",
                                              "Rechnungsbetrag / Invoice total | 2.203,38 EUR",
                                              "Steuerfreie innergemeinschaftliche Lieferung nach § 4 Nr. 1b UStG"},
                                             1, 90)})
                                 .Seiten);
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[0].netto, "1700.23");
  EXPECT_EQ(e.daten.positionen[0].menge, "107");
  EXPECT_EQ(e.daten.positionen[1].einzelpreis, "17.35");
}

TEST(Rechnerisch, PositionenZurNettosummeNebenSteuerfreienAuslagen) {
  // Fees at 19 %, the office's fees laid out without VAT and without a VAT
  // row of their own: the VAT row's base is less than the net amount, so the
  // totals are the labelled ones, and the amount lines above the net amount
  // that add up to it are the items; a heading between them is none.
  auto lesen = [](std::string_view amt) {
    return ausText(dokument({seite({"Gebühr / Auslage | Gegenstandswert | Satz | Betrag €",
                                    "Verfahrensgebühr Nr. 3200 VV RVG | 25.000,00 € | 16/10 | 1.504,00",
                                    "Pauschale für Post und Telekommunikation | 20 % | 20,00",
                                    "Verauslagte Amtsgebühren (ohne USt)", "Akteneinsicht, Auslagenpauschale | 15,00",
                                    "Prüfungsantragsgebühr DPMA | 350,00", amt, "Summe netto | 1.959,00 €",
                                    "19 % USt auf 1.524,00 € | 289,56 €", "Gesamtbetrag | 2.248,56 €"})})
                       .Seiten);
  };
  const Ergebnis e = lesen("Jahresgebühr 3. Patentjahr | 70,00");
  std::vector<std::string> betraege;
  for (const rechnung::Position& p : e.daten.positionen) betraege.push_back(p.netto);
  EXPECT_EQ(betraege, (std::vector<std::string>{"1504.00", "20.00", "15.00", "350.00", "70.00"}));
  EXPECT_EQ(e.daten.summen.netto, "1959.00");
  EXPECT_NE(e.felder.at("positionen.0").guete, rechnung::GueteSicher);
  // Lines that do not add up to the net amount are no items.
  EXPECT_TRUE(lesen("Jahresgebühr 3. Patentjahr | 71,00").daten.positionen.empty());
}

TEST(Rechnerisch, AuslagenNachDerSteuerSindPositionenUndKeineZuschlaege) {
  // The fees laid out without VAT, listed between the VAT and the total, are
  // items of the net amount (printed nowhere), not charges on the total.
  const Ergebnis e = ausText(dokument({seite({"Verfahrensgebühr Nr. 3200 VV RVG | 1.504,00",
                                              "Pauschale für Post und Telekommunikation | 20,00",
                                              "Zwischensumme netto | 1.524,00 €", "19 % USt | 289,56 €",
                                              "zzgl. verauslagte Amtsgebühren (ohne USt)", "Prüfungsantragsgebühr DPMA | 350,00 €",
                                              "Jahresgebühr 3. Patentjahr | 70,00 €", "Gesamtbetrag | 2.233,56 €"})})
                                 .Seiten);
  EXPECT_EQ(e.daten.positionen.size(), 4u);
  EXPECT_EQ(e.daten.summen.netto, "1944.00");
  EXPECT_EQ(e.daten.summen.brutto, "2233.56");
  EXPECT_TRUE(e.daten.nachlaesse.empty());
  EXPECT_EQ(e.daten.summen.nachlaesse, "");
  EXPECT_NE(e.felder.at("summen.netto").guete, rechnung::GueteSicher);
}

TEST(Rechnerisch, NummerierteAbsaetzeSindJeEinePosition) {
  // Items as numbered paragraphs of prose, each amount at the end of the
  // paragraph's last line or on a line of its own below it: every line of a
  // paragraph up to its number (left of the paragraph or opening its first
  // line) is the item's text, the line introducing the items above the first
  // number is none.
  using test::T;
  using test::Z;
  for (const auto& [unten, haengend] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
    SCOPED_TRACE(std::string(unten ? "Betrag unter dem Absatz" : "Betrag am Ende der letzten Zeile") +
                 (haengend ? ", Nummer links vom Absatz" : ", Nummer am Anfang der ersten Zeile"));
    std::vector<Z> zeilen = {{80, {{50, "für Ihr Sommerfest erlauben wir uns, folgende Leistungen zu berechnen:"}}}};
    double y = 100;
    auto absatz = [&](std::string nr, std::vector<std::string> text, std::string betrag) {
      for (size_t k = 0; k < text.size(); ++k) {
        Z z{y, {}};
        if (k == 0 && haengend) z.teile.push_back({50, nr});
        z.teile.push_back({70, k == 0 && !haengend ? nr + " " + text[k] : text[k]});
        if (k + 1 == text.size() && !unten) z.teile.push_back({480, betrag});
        zeilen.push_back(z);
        y += 12;
      }
      if (unten) zeilen.push_back({(y += 12) - 12, {{480, betrag}}});
      y += 6;
    };
    absatz("1.", {"Auftritt der Band „Nachtschicht“ am 14.06.2025 anlässlich", "Ihres Sommerfests, Spielzeit 3 × 45 Minuten, gemäß",
                  "Künstlervertrag Nr. 459."},
           "2.200,00 €");
    absatz("2.", {"Vermittlungsprovision der Agentur, 12 % der", "Künstlergagen, für Planung und Betreuung."}, "264,00 €");
    for (const auto& [label, betrag] : {std::pair{"Summe netto", "2.464,00 €"}, {"zzgl. 19 % USt", "468,16 €"},
                                        {"Rechnungsbetrag", "2.932,16 €"}}) {
      zeilen.push_back({y += 12, {{300, label}, {480, betrag}}});
    }
    const Rohdaten r = test::layout(zeilen);
    const rechenlesung l = rechnerischLesen(zeilenAus(r));
    ASSERT_EQ(l.positionen.size(), 2u);
    EXPECT_EQ(l.positionen[0].p.nr, "1");
    EXPECT_EQ(einfach(l.positionen[0].p.beschreibung),
              "Auftritt der Band „Nachtschicht“ am 14.06.2025 anlässlich Ihres Sommerfests, Spielzeit 3 × 45 Minuten, "
              "gemäß Künstlervertrag Nr. 459.");
    EXPECT_EQ(l.positionen[0].p.menge, "1");
    EXPECT_EQ(l.positionen[0].p.einzelpreis, "2200.00");
    EXPECT_EQ(einfach(l.positionen[1].p.beschreibung),
              "Vermittlungsprovision der Agentur, 12 % der Künstlergagen, für Planung und Betreuung.");
    EXPECT_EQ(l.positionen[1].p.netto, "264.00");
  }
}

TEST(Rechnerisch, BetraegeNebenDerBetragsspalteSindKeinePositionen) {
  // Fee lines whose object value wrapped under its title onto a line of its
  // own: those amounts stand left of the column of the fees. With them the
  // lines add up to nothing; the lines of the column add up to the net amount.
  using test::T;
  using test::Z;
  auto rechts = [](double y, std::vector<T> teile, std::string betrag) {
    teile.push_back({540 - 6.0 * static_cast<double>(betrag.size()), betrag});
    return Z{y, std::move(teile)};
  };
  const std::vector<Z> zeilen = {
      rechts(100, {{71, "Erhöhungsgebühr Nr. 1008 VV RVG"}, {312, "Gegenstandswert"}, {446, "3/10"}}, "282,00 €"),
      {111, {{312, "25.000,00 €"}}},
      rechts(128, {{71, "Geschäftsgebühr Nr. 2300 VV RVG"}, {312, "Gegenstandswert"}, {446, "13/10"}}, "1.222,00 €"),
      {139, {{312, "25.000,00 €"}}},
      rechts(156, {{71, "Pauschale für Post und Telekommunikation"}}, "20,00 €"),
      rechts(184, {{259, "Summe netto"}}, "1.524,00 €"),
      rechts(199, {{259, "19 % USt"}}, "289,56 €"),
      rechts(215, {{259, "Gesamtbetrag"}}, "1.813,56 €"),
  };
  const rechenlesung l = rechnerischLesen(zeilenAus(test::layout(zeilen)));
  ASSERT_TRUE(l.summen);
  std::vector<std::string> betraege;
  for (const rechenpos& p : l.positionen) betraege.push_back(p.p.netto);
  EXPECT_EQ(betraege, (std::vector<std::string>{"282.00", "1222.00", "20.00"}));
}

TEST(Rechnerisch, OcrLesartenBleibenBeschraenkt) {
  // A long scan where nothing adds up: every amount has its readings, and
  // none is taken; the search stays within its bound.
  std::vector<std::string> texte;
  for (int i = 0; i < 2000; ++i) texte.push_back(Format("Posten %d | %d,%02d", i, 10 + i % 900, (i * 37) % 100));
  texte.push_back("Netto | 100,00");
  texte.push_back("MwSt 19 % | 79,00");
  texte.push_back("Gesamt | 179,00");
  std::vector<std::string_view> sichten(texte.begin(), texte.end());
  const Rohdaten r = test::modell(R"({"seiten": [)" + seiteJson(sichten, 1, 90) + "]}");
  const auto zeilen = zeilenAus(r);
  const auto start = std::chrono::steady_clock::now();
  const rechenlesung l = rechnerischLesen(zeilen);
  const auto dauer = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(l.summen && (!l.brutto.gedruckt.empty() || !l.netto.gedruckt.empty() || !l.steuer.gedruckt.empty()));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(dauer).count(), 200);
  // At most one character per amount: fewer than 16 readings per digit.
  for (int64_t c : {int64_t{5}, int64_t{17900}, int64_t{123456789}, int64_t{-4410}}) {
    EXPECT_LT(ocrLesarten(c).size(), 16 * std::to_string(std::abs(c)).size() + 12) << c;
  }
}

TEST(Rechnerisch, FuelltWasDieLabelLesungNichtFindetUndLaesstStehenWasAufgeht) {
  // No item table, no totals labels the rules know: the arithmetic reading fills in.
  Ergebnis e = ausText(textseite({"Kanzlei Beispiel", "Kostennote Nr. 2025/1551",
                                  "1,3 Verfahrensgebühr Nr. 3100 VV RVG | 1.024,40 €",
                                  "Dokumentenpauschale Nr. 7000 VV RVG | 361,00 €", "Zwischensumme netto | 1.385,40 €",
                                  "19 % Umsatzsteuer | 263,23 €", "Gesamtbetrag | 1.648,63 €"})
                       .Seiten);
  EXPECT_EQ(e.daten.summen.netto, "1385.40");
  EXPECT_EQ(e.daten.summen.brutto, "1648.63");
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[1].beschreibung, "Dokumentenpauschale Nr. 7000 VV RVG");
  EXPECT_EQ(e.felder.at("summen.brutto").guete, "wahrscheinlich");
  EXPECT_EQ(e.felder.at("summen.brutto").hinweis, "Die Beträge wurden übernommen, weil sie rechnerisch aufgehen.");
  // An item says what its amount was checked by, and what nothing checked.
  EXPECT_EQ(e.felder.at("positionen.0").guete, "wahrscheinlich");
  EXPECT_EQ(e.felder.at("positionen.0").hinweis,
            "Betrag rechnerisch geprüft (Summe der Positionen); Menge, Einzelpreis und Beschreibung bitte prüfen.");
  const Ergebnis m = ausText(textseite({"Kostennote Nr. 7", "Beratung | 2 Std. | 50,00 € | 100,00 €",
                                        "Fahrt | 20,00 €", "Zwischensumme netto | 120,00 €", "19 % Umsatzsteuer | 22,80 €",
                                        "Gesamtbetrag | 142,80 €"})
                             .Seiten);
  ASSERT_EQ(m.daten.positionen.size(), 2u);
  EXPECT_EQ(m.felder.at("positionen.0").hinweis,
            "Betrag rechnerisch geprüft (Menge × Preis, Summe der Positionen); Beschreibung bitte prüfen.");
  EXPECT_EQ(m.felder.at("positionen.1").hinweis,
            "Betrag rechnerisch geprüft (Summe der Positionen); Menge, Einzelpreis und Beschreibung bitte prüfen.");
  for (const std::string& h : e.hinweise) EXPECT_EQ(h.find("Keine Positionstabelle"), std::string::npos) << h;

  // A table the rules read and whose amounts add up stays as read.
  Ergebnis t = ausText(textseite({"Rechnung", "Pos | Bezeichnung | Menge | Einzelpreis | Gesamt",
                                  "1 | Beratung | 2 | 50,00 | 100,00", "Nettobetrag | 100,00", "MwSt 19 % | 19,00",
                                  "Gesamtbetrag | 119,00"})
                       .Seiten);
  ASSERT_EQ(t.daten.positionen.size(), 1u);
  EXPECT_EQ(t.daten.summen.brutto, "119.00");
  EXPECT_EQ(t.felder.at("summen.brutto").hinweis.find("rechnerisch aufgehen"), std::string::npos);
}

// A summary of the items (per card, per product) adds up to the net amount
// as the items do: the itemised lines are the items, the summary is none,
// whether a table header names the columns or not, and wherever it stands.
TEST(Rechnerisch, ZusammenfassungDerPositionenIstKeinePosition) {
  const std::vector<std::string> einzeln = {"Diesel | 40 l | 1,5000 | 60,00", "Diesel | 60 l | 1,5000 | 90,00",
                                            "Super E10 | 50 l | 1,6000 | 80,00", "AdBlue | 20 l | 1,0000 | 20,00"};
  const std::vector<std::string> summe = {"Summe je Karte", "Karte 1234 | 100 l |  | 150,00", "Karte 5678 | 70 l |  | 100,00"};
  const std::vector<std::string> ende = {"Nettobetrag | 250,00", "USt 19 % | 47,50", "Gesamtbetrag | 297,50"};
  struct Fall {
    const char* name;
    bool kopf, summeVorn;
  };
  for (const Fall& f : {Fall{"Tabelle, Zusammenfassung darunter", true, false},
                        Fall{"ohne Tabellenkopf, Zusammenfassung darunter", false, false},
                        Fall{"Tabelle, Zusammenfassung davor", true, true}}) {
    SCOPED_TRACE(f.name);
    std::vector<std::string> zeilen = {"Tank GmbH", "Rechnung Nr. 2024-0331"};
    auto dazu = [&](const std::vector<std::string>& z) { zeilen.insert(zeilen.end(), z.begin(), z.end()); };
    if (f.summeVorn) dazu(summe);
    if (f.kopf) zeilen.push_back("Produkt | Menge | Preis | Betrag");
    dazu(einzeln);
    if (!f.summeVorn) dazu(summe);
    dazu(ende);
    Json liste = Json::array();
    for (size_t i = 0; i < zeilen.size(); ++i) {
      Json teile = Json::array();
      double x = 50;
      for (size_t ab = 0;; x += 130) {
        const size_t bis = zeilen[i].find(" | ", ab);
        if (bis != ab) teile.push_back({{"x", x}, {"b", 100}, {"text", zeilen[i].substr(ab, bis - ab)}});
        if (bis == std::string::npos) break;
        ab = bis + 3;
      }
      liste.push_back({{"y", 100 + 14 * static_cast<double>(i)}, {"h", 10}, {"teile", teile}});
    }
    const Json seite = {{"nr", 1}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", "text"}, {"zeilen", liste}};
    const Ergebnis e = ausText(test::modell(Json({{"seiten", {seite}}}).dump()).Seiten);
    std::vector<std::string> netto, texte;
    for (const auto& p : e.daten.positionen) {
      netto.push_back(p.netto);
      texte.push_back(p.beschreibung);
    }
    EXPECT_EQ(netto, (std::vector<std::string>{"60.00", "90.00", "80.00", "20.00"}));
    EXPECT_EQ(texte, (std::vector<std::string>{"Diesel", "Diesel", "Super E10", "AdBlue"}));
    EXPECT_EQ(e.daten.summen.positionen, "250.00");
    for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(e.felder.contains(Format("positionen.%d", k))) << k;
    EXPECT_FALSE(e.felder.contains("positionen.4"));
  }
}

// Shipping after the items' sum is a charge on the whole invoice, not an
// item; a bare "Gesamt" closing the totals is the gross amount where net and
// VAT add up to it. Items without a table header, read by their amounts.
TEST(Rechnerisch, VersandNachDerSummeUndGesamt) {
  for (const char* gesamt : {"Gesamt", "Gesamt EUR", "Gesamtsumme"}) {
    SCOPED_TRACE(gesamt);
    std::vector<test::Z> zeilen = {{80, {{57, "Rechnung Nr. 2024-118"}}},
                                   {134, {{57, "Kabel 3 m"}, {250, "2"}, {350, "50,00"}, {480, "100,00"}}},
                                   {148, {{57, "Stecker"}, {250, "4"}, {350, "5,00"}, {480, "20,00"}}}};
    double y = 170;
    for (const auto& [label, betrag] : {std::pair{"Summe", "120,00"}, std::pair{"zzgl. Versandkosten", "5,90"},
                                        std::pair{"19 % MwSt. auf 125,90", "23,92"}, std::pair{gesamt, "149,82"}}) {
      zeilen.push_back({y, {{300, label}, {480, betrag}}});
      y += 14;
    }
    const Ergebnis e = ausText(test::layout(zeilen).Seiten);
    EXPECT_EQ(e.daten.positionen.size(), 2u);
    ASSERT_EQ(e.daten.nachlaesse.size(), 1u);
    EXPECT_EQ(e.daten.nachlaesse[0].betrag, "-5.90");
    EXPECT_EQ(e.daten.summen.positionen, "120.00");
    EXPECT_EQ(e.daten.summen.netto, "125.90");
    EXPECT_EQ(e.daten.summen.steuer, "23.92");
    EXPECT_EQ(e.daten.summen.brutto, "149.82");
    EXPECT_EQ(e.daten.summen.zahlbetrag, "149.82");
  }
}

// Items of a table of text and amount only, with or without its header:
// one unit at the item's amount, as a bookkeeper enters it; nothing printed
// confirms the quantity, so no item is sure.
TEST(Rechnerisch, ZweispaltigeTabelle) {
  for (const bool kopf : {true, false}) {
    SCOPED_TRACE(kopf);
    std::vector<test::Z> zeilen = {{80, {{57, "Rechnung Nr. 2024-119"}}}};
    if (kopf) zeilen.push_back({120, {{57, "Leistung"}, {480, "Betrag"}}});
    zeilen.push_back({134, {{57, "Glasfaser 500"}, {480, "39,90"}}});
    zeilen.push_back({148, {{57, "Router-Miete"}, {480, "4,99"}}});
    zeilen.push_back({170, {{300, "Summe netto"}, {480, "44,89"}}});
    zeilen.push_back({184, {{300, "19 % USt"}, {480, "8,53"}}});
    zeilen.push_back({198, {{300, "Rechnungsbetrag"}, {480, "53,42"}}});
    const Ergebnis e = ausText(test::layout(zeilen).Seiten);
    ASSERT_EQ(e.daten.positionen.size(), 2u);
    const std::pair<const char*, const char*> soll[] = {{"Glasfaser 500", "39.90"}, {"Router-Miete", "4.99"}};
    for (size_t k = 0; k < 2; ++k) {
      const rechnung::Position& p = e.daten.positionen[k];
      EXPECT_EQ(p.beschreibung, soll[k].first);
      EXPECT_EQ(p.menge, "1");
      EXPECT_EQ(p.einzelpreis, soll[k].second);
      EXPECT_EQ(p.netto, soll[k].second);
      EXPECT_NE(e.felder.at(Format("positionen.%d", k)).guete, "sicher");
    }
  }
}

// Whole documents through the text path: what the arithmetic model decides
// when the labels alone do not, and which statuses its evidence earns.
TEST(Rechnerisch, GanzeBelege) {
  // A yearly statement: a price in cents per kWh, a quantity with a thousands
  // point, instalments deducted once from the gross amount.
  Ergebnis strom = ausText(textseite({"Stadtwerke Beispiel GmbH", "Jahresabrechnung Strom Nr. 2024-7781",
                                      "Arbeitspreis | 1.929 kWh | 33,96 ct/kWh | 655,09",
                                      "Grundpreis | 12 Monate | 10,50 | 126,00", "Summe netto | 781,09",
                                      "Umsatzsteuer 19 % | 148,41", "Rechnungsbetrag | 929,50",
                                      "abzüglich geleistete Abschläge | 900,00", "Restbetrag zu zahlen | 29,50"})
                           .Seiten);
  ASSERT_EQ(strom.daten.positionen.size(), 2u);
  const rechnung::Position& arbeit = strom.daten.positionen[0];
  EXPECT_EQ(arbeit.menge, "1929");
  EXPECT_EQ(arbeit.einheit, "kWh");
  EXPECT_EQ(arbeit.einzelpreis, "0.3396");
  EXPECT_EQ(arbeit.beschreibung, "Arbeitspreis");
  EXPECT_EQ(strom.daten.summen.netto, "781.09");
  EXPECT_EQ(strom.daten.summen.gezahlt, "900.00");
  EXPECT_EQ(strom.daten.summen.zahlbetrag, "29.50");
  // Net amount: net + VAT = gross, 19 % of it is the VAT, the items add up to it.
  // Gross: net + VAT, and less the instalments it is the printed remainder.
  // The VAT line: 19 % of its base, and net + VAT = gross.
  for (const char* pfad : {"summen.netto", "summen.brutto", "steuern.0"}) {
    EXPECT_EQ(strom.felder.at(pfad).guete, "sicher") << pfad;
  }
  // The remainder: that relation and its label; the VAT total computed from
  // the VAT line is no second reading of it. No line is certain.
  EXPECT_EQ(strom.felder.at("summen.zahlbetrag").guete, "sicher");
  EXPECT_EQ(strom.felder.at("summen.steuer").guete, "wahrscheinlich");
  for (const char* pfad : {"positionen.0", "positionen.1"}) EXPECT_EQ(strom.felder.at(pfad).guete, "wahrscheinlich");

  // A hotel: a local tax with its percentage is an item, not a VAT rate; the
  // VAT table has a row per rate whose sums are the totals.
  Ergebnis hotel = ausText(textseite({"Hotel Seeblick GmbH", "Rechnung Nr. 4711", "Übernachtung | 2 | 89,00 | 178,00",
                                      "Frühstück | 2 | 15,00 | 30,00", "Beherbergungssteuer 5 % | 8,90",
                                      "Summe netto | 216,90", "MwSt 7 % | 178,00 | 12,46", "MwSt 19 % | 38,90 | 7,39",
                                      "Gesamtbetrag | 236,75"})
                           .Seiten);
  EXPECT_EQ(hotel.daten.summen.netto, "216.90");
  EXPECT_EQ(hotel.daten.summen.steuer, "19.85");
  EXPECT_EQ(hotel.daten.summen.brutto, "236.75");
  ASSERT_EQ(hotel.daten.steuern.size(), 2u);
  EXPECT_EQ(hotel.daten.steuern[0].satz, "7");
  EXPECT_EQ(hotel.daten.steuern[1].satz, "19");
  ASSERT_EQ(hotel.daten.positionen.size(), 3u);
  // The percentage stands inside the item's text, so it stays part of it.
  EXPECT_EQ(hotel.daten.positionen[2].beschreibung, "Beherbergungssteuer 5 %");
  EXPECT_EQ(hotel.daten.positionen[2].netto, "8.90");

  // Rent by period without a table header: the period's cell is no text of the item.
  Ergebnis miete = ausText(textseite({"Immobilien Beispiel GmbH", "Mietrechnung", "Rechnungsnummer: MR-2025-1",
                                      "Nettokaltmiete Halle 2 | Dezember 2023 | 1.257,00",
                                      "Stellplatz Nr. 11–12 | KW 49 | 120,00", "Summe netto | 1.377,00",
                                      "zzgl. 19 % USt | 261,63", "Rechnungsbetrag | 1.638,63"})
                           .Seiten);
  ASSERT_EQ(miete.daten.positionen.size(), 2u);
  EXPECT_EQ(miete.daten.positionen[0].beschreibung, "Nettokaltmiete Halle 2");
  EXPECT_EQ(miete.daten.positionen[1].beschreibung, "Stellplatz Nr. 11–12");

  // Fees without VAT passed on after the taxed ones, read by the arithmetic
  // reading alone: the one VAT line's base leaves them out, so they make up
  // an exempt share of their own and are not taxed at the line's rate.
  Ergebnis auslagen = ausText(textseite({"Patentanwälte Beispiel", "Kostenrechnung Nr. KR-2025-1",
                                         "Verfahrensgebühr Nr. 3100 VV RVG | 1.222,00", "Pauschale Post und Telekommunikation | 20,00",
                                         "Verauslagte Amtsgebühren (ohne USt)", "Recherchegebühr DPMA | 300,00",
                                         "Akteneinsicht | 15,00", "Summe netto | 1.557,00", "19 % USt auf 1.242,00 € | 235,98",
                                         "Gesamtbetrag | 1.792,98"})
                               .Seiten);
  ASSERT_EQ(auslagen.daten.positionen.size(), 4u);
  ASSERT_EQ(auslagen.daten.steuern.size(), 2u);
  EXPECT_EQ(auslagen.daten.steuern[1].kategorie, "E");
  EXPECT_EQ(auslagen.daten.steuern[1].basis, "315.00");
  for (size_t k : {0u, 1u}) EXPECT_EQ(auslagen.daten.positionen[k].steuersatz, "19");
  for (size_t k : {2u, 3u}) {
    EXPECT_EQ(auslagen.daten.positionen[k].steuersatz, "0");
    EXPECT_EQ(auslagen.daten.positionen[k].kategorie, "E");
  }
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

// A crane hire's scanned rows as the engine read them: the count and unit
// inside the text's piece ahead of the rate, and a row whose rate was
// misread ("13942") behind count and unit that went to the text, or lost
// beside a count glued to its unit ("6,50m³"). Each row gets count, unit and
// rate back; a rate made up from the amount is "unsicher" with a note.
TEST(Rechnerisch, ScanMengeImTextDerZeile) {
  const auto e = Auswerten(test::layout(
      {
          {150, {{74, "Rechnung KR25296"}}},
          {214, {{75, "Pos."}, {107, "Leistung"}, {357, "Menge"}, {401, "Einh."}, {436, "Satz€"}, {478, "St."}, {501, "Gesamt €"}}},
          {232, {{74, "1"}, {105, "Hubarbeitsbühne 20 m, LKW-Bühne, für Anschläger 7,00 Std."}, {437, "95,00"}, {489, "1"}, {518, "665,00"}}},
          {250, {{74, "2"}, {108, "Autokran 40t"}, {177, "inkl. Kranführer"}, {333, "10,50"}, {365, "Std."}, {416, "13942"}, {464, "1"}, {494, "1.421,91"}}},
          {268, {{74, "3"}, {105, "An- und Abfahrt Kran"}, {365, "86,00"}, {397, "km"}, {448, "2,46"}, {487, "1"}, {517, "211,56"}}},
          {286, {{74, "4"}, {105, "Abfuhr und Verwertung Grünschnitt, lose 8m³"}, {443, "31,00"}, {487, "1"}, {517, "248,00"}}},
          {304, {{74, "5"}, {105, "Hackschnitzel lose, verteilt 6,50m³"}, {487, "1"}, {517, "328,25"}}},
          {330, {{300, "Summe netto"}, {510, "2.874,72"}}},
          {344, {{300, "St. 1: 19 % MwSt. auf 2.874,72"}, {517, "546,20"}}},
          {358, {{300, "Rechnungsbetrag EUR"}, {510, "3.420,92"}}},
      },
      90));
  const auto& p = e.daten.positionen;
  ASSERT_EQ(p.size(), 5u);
  const std::vector<std::vector<std::string>> soll = {
      {"Hubarbeitsbühne 20 m, LKW-Bühne, für Anschläger", "7", "Std.", "95.00"},
      {"Autokran 40 t inkl. Kranführer", "10.50", "Std.", "135.42"},
      {"An- und Abfahrt Kran", "86", "km", "2.46"},
      {"Abfuhr und Verwertung Grünschnitt, lose", "8", "m³", "31.00"},
      {"Hackschnitzel lose, verteilt", "6.50", "m³", "50.50"},
  };
  for (size_t i = 0; i < soll.size(); ++i) {
    EXPECT_EQ((std::vector<std::string>{p[i].beschreibung, p[i].menge, p[i].einheit, p[i].einzelpreis}), soll[i]) << i;
  }
  // The rate made up from the amount has no evidence but that.
  const auto st = e.felder.find("positionen.1");
  ASSERT_NE(st, e.felder.end());
  EXPECT_EQ(st->second.guete, rechnung::GueteUnsicher);
  EXPECT_NE(st->second.hinweis.find("Menge und Einheit aus dem Ende der Beschreibung"), std::string::npos);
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

namespace zelto::erkennung {
namespace {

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

TEST(Rechnerisch, ZeilenMitZweiSaetzenOhneKopf) {
  using test::Z;
  for (const std::optional<int> g : {std::optional<int>(), std::optional<int>(90)}) {
    const Ergebnis e = Auswerten(test::layout(
        {
            {60, {{50, "Rechnung Nr. 26871868"}}},
            {200, {{73, "Dalum"}, {113, "Bclcg"}, {158, "Arlikcl"}, {277, "Mcngc"}, {318, "Prcis"}, {364, "Nctlo"}, {394, "MwSl."}, {433, "MwSl.-Belrag"}, {516, "Brullo"}}},
            {214, {{73, "21.11."}, {113, "415517"}, {160, "Super E10"}, {282, "30,42 l"}, {323, "1,525"}, {370, "46,39"}, {408, "19,0"}, {472, "8,81"}, {513, "55,20"}}},
            {228, {{73, "23.11."}, {113, "881295"}, {160, "Diesel"}, {282, "63,18 l"}, {323, "1,272"}, {370, g ? "8036" : "80,36"}, {408, "19,0"}, {466, "15,27"}, {513, "95,63"}}},
            {242, {{73, "08.12."}, {113, "946855"}, {160, "Belegte Brötchen"}, {290, "2 Stk"}, {329, "3,75"}, {376, "7,50"}, {413, "7,0"}, {472, "0,53"}, {519, "8,03"}}},
            {256, {{73, "09.12."}, {113, "946856"}, {160, "Lagerbox Keller (steuerfrei)"}, {290, "2 Stk"}, {329, "27,65"}, {376, g ? "530" : "55,30"}, {413, "0%"}, {472, "0,00"}, {519, "55,30"}}},
            {274, {{73, "Summe Abrechnung"}, {363, "189,55"}, {464, "24,61"}, {506, "214,16"}}},
        },
        g));
    const auto& daten = e.daten;
    const std::string fall = g ? "Scan" : "Text";
    EXPECT_EQ(daten.positionen.size() > 1 ? daten.positionen[1].netto : "", "80.36") << fall;
    if (g) {
      EXPECT_EQ(e.felder.at("positionen.1").guete, rechnung::GueteUnsicher);
    }
    ASSERT_EQ(daten.positionen.size(), 4u) << fall;
    EXPECT_EQ(daten.positionen[0].menge, "30.42") << fall;
    EXPECT_EQ(daten.positionen[0].einzelpreis, "1.525") << fall;
    EXPECT_EQ(daten.positionen[0].netto, "46.39") << fall;
    EXPECT_EQ(daten.positionen[2].netto, "7.50") << fall;
    EXPECT_EQ(daten.positionen[3].netto, "55.30") << fall;
    EXPECT_EQ(daten.positionen[3].menge, "2") << fall;
    EXPECT_EQ(daten.summen.netto, "189.55") << fall;
    EXPECT_EQ(daten.summen.steuer, "24.61") << fall;
    EXPECT_EQ(daten.summen.brutto, "214.16") << fall;
    ASSERT_EQ(daten.steuern.size(), 3u) << fall;
  }
}

// A scanned total with a stray mark before it (".5.106,08 EUR", "'2.366,91")
// or one that does not read at all: the other totals and the items give it,
// and it stays "unsicher"; the items are read all the same.
TEST(Rechnerisch, ScanSummeMitStoerzeichen) {
  struct Fall {
    const char *netto, *steuer, *brutto;
  };
  for (const Fall& f : std::vector<Fall>{{"'4.290,82", "815,26", "5.106,08 EUR"},
                                         {"4.290,82", "815,26", ".5.106,08 EUR"},
                                         {"4.290,82", "81526", "5.106,08"},
                                         {"4.290,82", "815,26", "5.1C6,D8"}}) {
    const auto seite = test::layout(
        {
            {60, {{50, "Rechnung Nr. 2025-4411"}}},
            {200, {{50, "Pos."}, {90, "Leistung"}, {300, "Menge"}, {380, "Preis"}, {480, "Betrag"}}},
            {214, {{50, "1"}, {90, "Unterhaltsreinigung Büro"}, {300, "437,16 m²"}, {380, "8,50"}, {480, "3.715,86"}}},
            {228, {{50, "2"}, {90, "Glasreinigung"}, {300, "12 Std."}, {380, "47,58"}, {480, "570,96"}}},
            {242, {{50, "3"}, {90, "Material"}, {300, "1"}, {380, "4,00"}, {480, "4,00"}}},
            {270, {{300, "Nettobetrag"}, {480, f.netto}}},
            {284, {{300, "zzgl. 19 % USt"}, {480, f.steuer}}},
            {298, {{300, "Gesamtbetrag"}, {480, f.brutto}}},
        },
        88);
    const Ergebnis e = Auswerten(seite);
    const std::string fall = std::string(f.netto) + " " + f.steuer + " " + f.brutto;
    EXPECT_EQ(e.daten.summen.netto, "4290.82") << fall;
    EXPECT_EQ(e.daten.summen.steuer, "815.26") << fall;
    EXPECT_EQ(e.daten.summen.brutto, "5106.08") << fall;
    EXPECT_EQ(e.daten.positionen.size(), 3u) << fall;
    for (const char* pfad : {"summen.netto", "summen.steuer", "summen.brutto"}) {
      EXPECT_NE(e.felder.at(pfad).guete, rechnung::GueteSicher) << fall << " " << pfad;
    }
  }
}

// A scanned row of net, rate, VAT and gross whose net did not read as
// printed ("607,714"): gross − VAT gives it where the rate gives that VAT,
// the sums then hold, and the row keeps its printed text.
TEST(Rechnerisch, ScanZeileMitVerlesenemNetto) {
  const auto zeilen = zeilenListe(test::layout(
      {
          {214, {{102, "Unterhaltsreinigung Büroflächen"}, {250, "641,82 m²"}, {339, "0,92"}, {379, "590,47"}, {424, "19%"}, {455, "112,19"}, {505, "702,66"}}},
          {232, {{102, "Treppenhausreinigung"}, {251, "21,00 Std."}, {334, "28,94"}, {379, "607,714"}, {424, "19%"}, {455, "115,47"}, {505, "723,21"}}},
          {250, {{102, "Sonderreinigung nach Umbau"}, {251, "12,00 Std."}, {334, "32,08"}, {379, "384,96"}, {424, "19%"}, {460, "73,14"}, {505, "458,10"}}},
          {268, {{102, "Summe 03.2023"}, {366, "1.583,17"}, {451, "300,80"}, {493, "1.883,97"}}},
      },
      90).Seiten);
  const rechenlesung l = rechnerischLesen(zeilen);
  ASSERT_EQ(l.positionen.size(), 3u);
  EXPECT_EQ(l.positionen[0].p.menge, "641.82");
  EXPECT_EQ(l.positionen[0].gedruckt, "");
  EXPECT_EQ(l.positionen[1].p.netto, "607.74");
  EXPECT_EQ(l.positionen[1].p.menge, "21");
  EXPECT_EQ(l.positionen[1].p.einzelpreis, "28.94");
  EXPECT_EQ(l.positionen[1].gedruckt, "607,714");
  EXPECT_EQ(l.positionen[2].p.menge, "12");
}

TEST(Rechnerisch, ScanBetragOhneKomma) {
  // A taxi statement's rows with their own rate and a subtotal per cost
  // centre; the scan lost the decimal comma of one amount ("7812"). Flush
  // right with the other amounts it is that amount, repaired and "unsicher";
  // a number elsewhere at a line's end (a customer number) stays no amount,
  // and a text page keeps what is printed.
  using test::T;
  using test::Z;
  auto betrag = [](double y, std::vector<T> links, const std::string& b) {
    links.push_back({540 - 6.0 * static_cast<double>(b.size()), b});
    return Z{y, std::move(links)};
  };
  const std::vector<Z> zeilen = {
      {90, {{60, "Kundennummer: 55202"}}},
      {160, {{60, "Datum"}, {100, "Uhrzeit"}, {140, "Fahrt / Fahrgast"}, {390, "km"}, {412, "Min."}, {440, "KSt."}, {470, "USt"}, {530, "€"}}},
      betrag(174, {{60, "02.01"}, {100, "06:28"}, {140, "Hafenlager - Hauptbahnhof, Hr. Brenner"}, {388, "15,3"}, {430, "-"}, {440, "4102"}, {472, "7%"}}, "34,87"),
      betrag(188, {{60, "03.01"}, {100, "18:37"}, {140, "Klinikum Mitte - Hauptbahnhof, Hr. Brenner"}, {388, "86,2"}, {430, "-"}, {440, "4102"}, {466, "19%"}}, "180,21"),
      betrag(202, {{60, "06.01"}, {100, "12:36"}, {140, "Hotel Sonnenhof - Messe Eingang Nord, Hr. Yilmaz"}, {388, "36,4"}, {430, "-"}, {440, "4102"}, {472, "7%"}}, "7812"),
      betrag(216, {{60, "Summe KSt. 4102"}}, "293,20"),
      betrag(230, {{60, "07.01"}, {100, "12:00"}, {140, "Bahnhof Süd - Werk Il, Hr. Dr. Wendt"}, {388, "30,0"}, {430, "2"}, {440, "6120"}, {472, "7%"}}, "65,90"),
      betrag(244, {{60, "Summe KSt. 6120"}}, "65,90"),
      {270, {{230, "Summe Fahrten netto"}, {490, "359,10 €"}}},
      {284, {{230, "USt 19 % auf 180,21 €"}, {496, "34,24 €"}}},
      {298, {{230, "USt 7 % auf 178,89 €"}, {496, "12,52 €"}}},
      {312, {{230, "Rechnungsbetrag"}, {490, "405,86 €"}}},
  };
  const Ergebnis e = ausText(test::layout(zeilen, 90).Seiten);
  std::vector<std::string> netto;
  for (const auto& p : e.daten.positionen) netto.push_back(p.netto);
  EXPECT_EQ(netto, (std::vector<std::string>{"34.87", "180.21", "78.12", "65.90"}));
  ASSERT_EQ(netto.size(), 4u);
  EXPECT_EQ(e.felder.at("positionen.2").guete, "unsicher");
  EXPECT_NE(e.felder.at("positionen.2").hinweis.find("„7812“"), std::string::npos);
  const std::vector<zeile> scan = zeilenAus(test::layout(zeilen, 90));
  EXPECT_LT(rechnen::zeilenRollen(scan)[0].rand, 0);
  const std::vector<zeile> text = zeilenAus(test::layout(zeilen));
  EXPECT_LT(rechnen::zeilenRollen(text)[4].rand, 0);
}

TEST(Rechnerisch, ScanNachlassInZweiTeilenIstKeinePosition) {
  // The customer's discount under the sum of the rides, its label read by
  // OCR as two parts ("abzgl." | "3 % Kundenrabatt"): an allowance, no item.
  using test::Z;
  const std::vector<Z> zeilen = {
      {208, {{75, "Datum Zeit"}, {139, "Fahrt / Fahrgast"}, {394, "km"}, {417, "Min."}, {444, "KSt."}, {478, "USt"}, {530, "€"}}},
      {222, {{75, "17.03. 20:35"}, {139, "Hotel Sonnenhof - Kanzlei Roth, Hr. Yilmaz"}, {390, "11,0"}, {432, "-"}, {443, "4210"}, {481, "7%"}, {513, "26,05"}}},
      {236, {{75, "20.03. 16:37"}, {139, "Stadthalle - Congress Center, Fr. Adler"}, {389, "67,3"}, {432, "-"}, {443, "4210"}, {477, "19%"}, {508, "141,47"}}},
      {250, {{75, "Summe KSt. 4210"}, {508, "167,52"}}},
      {264, {{75, "06.03. 21:09"}, {139, "Hafenlager - Werk II, Fr. Schäfer"}, {389, "22,4"}, {434, "-"}, {443, "6120"}, {481, "7%"}, {513, "52,48"}}},
      {278, {{75, "Summe KSt. 6120"}, {513, "52,48"}}},
      {300, {{232, "Summe Fahrten netto"}, {499, "220,00 €"}}},
      {314, {{232, "abzgl."}, {261, "3 % Kundenrabatt"}, {501, "-6,60 €"}}},
      {328, {{232, "Nettobetrag"}, {499, "213,40 €"}}},
      {342, {{232, "USt 19 % auf 137,23 €"}, {504, "26,07 €"}}},
      {356, {{232, "USt 7 % auf 76,17 €"}, {504, "5,33 €"}}},
      {370, {{232, "Rechnungsbetrag"}, {496, "244,80 €"}}},
  };
  const Ergebnis e = ausText(test::layout(zeilen, 90).Seiten);
  std::vector<std::string> netto;
  for (const auto& p : e.daten.positionen) netto.push_back(p.netto);
  EXPECT_EQ(netto, (std::vector<std::string>{"26.05", "141.47", "52.48"}));
  ASSERT_EQ(e.daten.nachlaesse.size(), 1u);
  EXPECT_EQ(e.daten.nachlaesse[0].betrag, "6.60");
  EXPECT_EQ(e.daten.summen.netto, "213.40");
}

TEST(Rechnerisch, ScanZeileMitVerlesenemBetragBleibt) {
  // A wholesaler's rows on a scan. A surcharge row whose amount cell OCR
  // garbled keeps its text, quantity and price, so it stays, in its place,
  // with quantity × price as its amount, which is what the items miss of the
  // net amount; an amount misread in two digits ("18,08" for "78,00") is its
  // row's quantity × price where that makes the items add up. Two garbled
  // rows (the first one, or the last one before the totals, among them) stay
  // as well where one choice of their quantity × price makes up what the
  // items miss. Derived amounts are "unsicher"; a text page reads the rows
  // as printed.
  using test::T;
  using test::Z;
  auto zeile = [](double y, std::string nr, std::string text, std::string menge, std::string me, std::string preis,
                  std::string betrag) {
    Z z{y, {}};
    if (!nr.empty()) z.teile.push_back({54, nr});
    z.teile.push_back({128, text});
    z.teile.push_back({420 - 6.0 * static_cast<double>(menge.size()), menge});
    z.teile.push_back({425, me});
    z.teile.push_back({490 - 6.0 * static_cast<double>(preis.size()), preis});
    z.teile.push_back({540 - 6.0 * static_cast<double>(betrag.size()), betrag});
    z.teile.push_back({544, "1"});
    return z;
  };
  struct Fall {
    const char* erste;   // the first row's amount as read
    const char* vierte;  // the surcharge row's amount as read
    std::vector<size_t> unsicher;
    const char* sechste = "84,84";  // the last surcharge row's amount as read
  };
  for (const Fall& f : {Fall{"78,00", "7%", {3}}, Fall{"78,00", "7,9", {3}}, Fall{"18,08", "7%", {0, 3}},
                        Fall{"18,08", "7,90", {0}}, Fall{"78,00", "7%", {3, 5}, "84,8"}, Fall{"7%", "7,9", {0, 3}, "84,84"}}) {
    SCOPED_TRACE(std::string(f.erste) + " " + f.vierte);
    const std::vector<Z> zeilen = {
        {100, {{54, "Pos."}, {128, "Bezeichnung"}, {396, "Menge"}, {425, "ME"}, {460, "Preis €"}, {500, "Betrag €"}, {544, "St"}}},
        zeile(114, "10", "NYM-J 3x1,5 mm² grau", "100", "m", "0,78", f.erste),
        zeile(128, "", "Metallzuschlag Cu", "12,000", "kg", "7,3135", "87,76"),
        zeile(142, "20", "NYY-J 4x10 mm² RE", "50", "m", "9,20", "460,00"),
        zeile(156, "", "Metallzuschlag Cu", "1,080", "kg", "7,3135", f.vierte),
        zeile(170, "30", "H07V-K 1x6 mm² grün-gelb", "200", "m", "0,65", "130,00"),
        zeile(184, "", "Metallzuschlag Cu", "11,600", "kg", "7,3135", f.sechste),
        {230, {{330, "Summe netto"}, {500, "848,50 €"}}},
        {244, {{330, "MwSt. 19 %"}, {500, "161,22 €"}}},
        {258, {{330, "Rechnungsbetrag"}, {494, "1.009,72 €"}}},
    };
    const Ergebnis e = ausText(test::layout(zeilen, 90).Seiten);
    std::vector<std::string> netto;
    for (const auto& p : e.daten.positionen) netto.push_back(p.netto);
    EXPECT_EQ(netto, (std::vector<std::string>{"78.00", "87.76", "460.00", "7.90", "130.00", "84.84"}));
    ASSERT_EQ(netto.size(), 6u);
    const rechnung::Position& p = e.daten.positionen[3];
    EXPECT_EQ(p.beschreibung, "Metallzuschlag Cu");
    EXPECT_EQ(p.menge, "1.08");
    EXPECT_EQ(p.einheit, "kg");
    EXPECT_EQ(p.einzelpreis, "7.3135");
    for (size_t k = 0; k < netto.size(); ++k) {
      const bool abgeleitet = std::find(f.unsicher.begin(), f.unsicher.end(), k) != f.unsicher.end();
      EXPECT_EQ(e.felder.at(Format("positionen.%d", k)).guete, abgeleitet ? "unsicher" : "wahrscheinlich") << k;
    }
  }
  const std::vector<Z> text = {
      {100, {{54, "Pos."}, {128, "Bezeichnung"}, {396, "Menge"}, {425, "ME"}, {460, "Preis €"}, {500, "Betrag €"}, {544, "St"}}},
      zeile(114, "10", "NYM-J 3x1,5 mm² grau", "100", "m", "0,78", "78,00"),
      zeile(128, "", "Metallzuschlag Cu", "1,080", "kg", "7,3135", "7%"),
      zeile(142, "20", "NYY-J 4x10 mm² RE", "50", "m", "9,20", "460,00"),
      {230, {{330, "Summe netto"}, {500, "545,90 €"}}},
      {244, {{330, "MwSt. 19 %"}, {500, "103,72 €"}}},
      {258, {{330, "Rechnungsbetrag"}, {494, "649,62 €"}}},
  };
  EXPECT_EQ(ausText(test::layout(text).Seiten).daten.positionen.size(), 2u);
}

// A cumulative partial invoice: the work done so far as items, subtotals
// among them ("Honorar Grundleistungen", "Summe der erbrachten Leistungen,
// netto") that are no items, earlier partial invoices deducted with their
// net amounts before VAT as items of negative amount (in the table or in the
// block of sums), and a payment on account after the gross amount that
// reduces only the amount due.
TEST(Rechnerisch, KumulierteAbschlagsrechnung) {
  using test::T;
  using test::Z;
  struct Fall {
    const char* name;
    bool weitere, imBlock, vorauszahlung;
    int abzuege = 2;
    const char* wort = "abzüglich";
    const char* minus = "-";
  };
  for (const Fall& f : {Fall{"Abzüge in der Tabelle", true, false, false}, Fall{"Zwischensummen gleich", false, false, false},
                        Fall{"Abzüge im Summenblock", true, true, false}, Fall{"gleich, im Block", false, true, false},
                        Fall{"Vorauszahlung nach brutto", true, false, true}, Fall{"gleich, Vorauszahlung", false, true, true},
                        Fall{"gleich, ein Abzug", false, false, false, 1}, Fall{"gleich, ein Abzug, Vorauszahlung", false, false, true, 1},
                        Fall{"gleich, ./.", false, false, true, 1, "./."}, Fall{"./. im Block", true, true, false, 2, "./."},
                        // The word takes the amount off, signed or not.
                        Fall{"ohne Vorzeichen", true, false, false, 2, "abzüglich", ""},
                        Fall{"ohne Vorzeichen im Block", false, true, true, 1, "./.", ""}}) {
    SCOPED_TRACE(f.name);
    std::vector<Z> z = {{100, {{50, "Planungsbüro Nord"}}},
                        {120, {{50, "3. Abschlagsrechnung"}}},
                        {134, {{50, "Rechnungsnummer: 2024-117"}}},
                        {160, {{50, "Leistung"}, {330, "Anteil Honorar"}, {420, "erbracht"}, {490, "Betrag €"}}},
                        {174, {{50, "LPH 2 Vorplanung"}, {390, "7 %"}, {440, "100 %"}, {490, "5.110,00"}}},
                        {188, {{50, "LPH 3 Entwurfsplanung"}, {390, "15 %"}, {440, "100 %"}, {490, "10.950,00"}}},
                        {202, {{50, "LPH 4 Genehmigungsplanung"}, {390, "3 %"}, {440, "100 %"}, {490, "2.190,00"}}},
                        // The share of stage 5 is that of stages 2 to 4: its amount their sum.
                        {216, {{50, "LPH 5 Ausführungsplanung"}, {390, "25 %"}, {440, "100 %"}, {490, "18.250,00"}}},
                        {230, {{50, "LPH 6 Vorbereitung der Vergabe"}, {390, "10 %"}, {440, "25 %"}, {490, "1.825,00"}}},
                        {244, {{50, "Honorar Grundleistungen"}, {490, "38.325,00"}}}};
    std::vector<std::string> netto = {"5110.00", "10950.00", "2190.00", "18250.00", "1825.00"};
    double y = 258;
    int64_t erbracht = 3832500;
    if (f.weitere) {
      z.push_back({y, {{50, "Nebenkosten pauschal 5 % des Honorars"}, {490, "1.916,25"}}});
      netto.push_back("1916.25");
      erbracht += 191625;
      y += 14;
    }
    const double x = f.imBlock ? 300 : 50;
    const std::string summe = rechnen::centText(erbracht);
    auto de = [](std::string c) {
      std::replace(c.begin(), c.end(), '.', ',');
      if (c.size() > 6) c.insert(c.size() - 6, ".");
      return c;
    };
    z.push_back({y, {{x, "Summe der erbrachten Leistungen, netto"}, {490, de(summe)}}});
    z.push_back({y + 14, {{x, std::string(f.wort) + " 1. Abschlagsrechnung vom 12.03.2024, netto"}, {490, std::string(f.minus) + "4.000,00"}}});
    netto.push_back("-4000.00");
    if (f.abzuege == 2) {
      z.push_back({y + 28, {{x, std::string(f.wort) + " 2. Abschlagsrechnung vom 14.05.2024, netto"}, {490, std::string(f.minus) + "5.000,00"}}});
      netto.push_back("-5000.00");
    }
    const int64_t n = erbracht - (f.abzuege == 2 ? 900000 : 400000), v = rechnen::steuerVon(n, 1900), g = n + v;
    z.push_back({y + 50, {{300, "Rechnungsbetrag netto"}, {490, de(rechnen::centText(n))}}});
    z.push_back({y + 64, {{300, "zzgl. 19 % USt"}, {490, de(rechnen::centText(v))}}});
    z.push_back({y + 78, {{300, "Rechnungsbetrag brutto"}, {490, de(rechnen::centText(g))}}});
    int64_t zahlbetrag = g;
    if (f.vorauszahlung) {
      zahlbetrag = g - 200000;
      z.push_back({y + 92, {{300, "abzüglich bereits gezahlt (brutto)"}, {490, "-2.000,00"}}});
      z.push_back({y + 106, {{300, "Noch zu zahlen"}, {490, de(rechnen::centText(zahlbetrag))}}});
    }
    const Ergebnis e = ausText(test::layout(z).Seiten);
    std::vector<std::string> gelesen;
    for (const auto& p : e.daten.positionen) gelesen.push_back(p.netto);
    EXPECT_EQ(gelesen, netto);
    EXPECT_EQ(e.daten.summen.netto, rechnen::centText(n));
    EXPECT_EQ(e.daten.summen.steuer, rechnen::centText(v));
    EXPECT_EQ(e.daten.summen.brutto, rechnen::centText(g));
    EXPECT_EQ(e.daten.summen.zahlbetrag, rechnen::centText(zahlbetrag));
  }
}

}  // namespace
}  // namespace zelto::erkennung

TEST(Rechnerisch, ScanGruppensummeVerlesen) {
  // A collective invoice per site on a scan: each site's rows closed by its
  // sum, the sums listed again above the net amount. OCR read the first
  // site's sum "883,00" as "2.883,00", so it adds up to nothing; the rows
  // with quantity × price = amount after it stay items, and the sites' sums
  // and the net amount confirm them.
  using test::T;
  using test::Z;
  auto zeile = [](double y, std::string nr, std::string text, std::string menge, std::string me, std::string preis,
                  std::string betrag) {
    return Z{y, {{76, nr}, {110, text}, {373, menge}, {387, me}, {451, preis}, {502, betrag}}};
  };
  for (const char* erste : {"883,00", "2.883,00"}) {
    SCOPED_TRACE(erste);
    const std::vector<Z> zeilen = {
        {228, {{76, "Pos."}, {111, "Leistung"}, {343, "Menge"}, {387, "Einheit"}, {454, "EP€"}, {510, "GP€"}}},
        {253, {{76, "Objekt 1: Feuerwache, Hafenstraße 2"}}},
        zeile(272, "1.1", "Arbeitszeit Helfer", "6", "Std.", "54,00", "324,00"),
        zeile(290, "ne", "Anfahrt", "1", "psch", "38,00", "38,00"),
        zeile(308, "1:3", "Arbeitszeit Monteur", "4", "Std.", "76,00", "304,00"),
        zeile(326, "1.4", "Thermostatkopf ersetzt", "7", "Stk", "31,00", "217,00"),
        {345, {{110, "Objekt 1 gesamt"}, {460, erste}}},
        {368, {{76, "Objekt 2: Grundschule Lindenweg 8"}}},
        zeile(387, "2.1", "Arbeitszeit Monteur", "1", "Std.", "77,00", "77,00"),
        {405, {{76, "2.2"}, {110, "Wartung Gas-Brennwertkessel bis 50 kW"}, {373, "5"}, {387, "Stk"}, {445, "200,00 . 1.000,00"}}},
        {423, {{91, "eng"}, {448, "1.960,00"}}},
        {440, {{108, "Objekt 2 gesamt De"}, {349, "ae 1.077,00."}}},
        {460, {{76, "Objekt 3: Sporthalle Nord, Am Ring 30"}}},
        zeile(478, "3.1", "Filterwechsel Lüftungsanlage, Taschenfilter F7", "3", "Stk", "52,00", "156,00"),
        zeile(496, "3.2", "Wartung Gas-Brennwertkessel bis 50 kW", "7", "Stk", "199,00", "1.393,00"),
        zeile(514, "3.3", "Thermostatkopf ersetzt", "10", "Stk", "25,00", "250,00"),
        {532, {{93, "Objekt3gesamt"}, {492, "LED"}}},
        {560, {{203, "Zusammenstellung"}}},
        {576, {{203, "Objekt 1: Feuerwache, Hafenstraße 2"}, {493, "883,00 €"}}},
        {592, {{203, "Objekt 2: Grundschule Lindenweg 8"}, {484, "1.077,00 €"}}},
        {608, {{203, "Objekt 3: Sporthalle Nord, Am Ring 30"}, {484, "1.799,00 €"}}},
        {636, {{260, "Summe aller Objekte netto"}, {484, "3.759,00 €"}}},
        {652, {{260, "zzgl. 19"}, {302, "% USt"}, {493, "714,21 €"}}},
        {668, {{260, "Gesamtbetrag"}, {478, "4.473,21 €"}}},
    };
    const Ergebnis e = ausText(test::layout(zeilen, 90).Seiten);
    std::vector<std::string> netto;
    for (const auto& p : e.daten.positionen) netto.push_back(p.netto);
    EXPECT_EQ(netto, (std::vector<std::string>{"324.00", "38.00", "304.00", "217.00", "77.00", "1000.00", "156.00",
                                               "1393.00", "250.00"}));
    EXPECT_EQ(e.daten.summen.netto, "3759.00");
    for (const auto& [pfad, f] : e.felder) EXPECT_NE(f.guete, "sicher") << pfad;
  }
}

// Amounts that agree with each other agree just as well with every sign
// turned: on a document that turns the direction of the money (a
// correction, a credit note) or whose totals are negative, no amount is
// certain, however many relations hold; the same invoice as a plain one is.
TEST(Rechnerisch, ZweifelAmVorzeichenMachtNichtsSicher) {
  // The title, or a plain title with a table heading or a last line that
  // names money going back: a credit column, a refund or payout amount. A
  // sentence about a credit without an amount turns nothing.
  struct Kopf {
    const char* titel;
    bool sicher;
    const char* kopfzeile = "";
    const char* schluss = "";
  };
  for (const Kopf& k : {Kopf{"Rechnung Nr. 4711", true}, Kopf{"Rechnungskorrektur Nr. 4711", false},
                        Kopf{"Gutschrift Nr. 4711", false},
                        Kopf{"Rechnung Nr. 4711", false, "Leistung | Menge | Preis | Gutschrift"},
                        Kopf{"Rechnung Nr. 4711", false, "", "Auszahlungsbetrag | 238,00"},
                        Kopf{"Rechnung Nr. 4711", false, "", "Rückerstattung auf Ihr Konto: 238,00 €"},
                        Kopf{"Rechnung Nr. 4711", true, "", "Bei Rückgabe erhalten Sie eine Gutschrift."}}) {
    SCOPED_TRACE(std::string(k.titel) + " " + k.kopfzeile + k.schluss);
    std::vector<std::string_view> zeilen = {"Beispiel Beratung GmbH", k.titel};
    if (*k.kopfzeile) zeilen.push_back(k.kopfzeile);
    zeilen.insert(zeilen.end(), {"Beratung | 2 | 100,00 | 200,00", "Summe netto | 200,00", "Umsatzsteuer 19 % | 38,00",
                                 "Gesamtbetrag | 238,00"});
    if (*k.schluss) zeilen.push_back(k.schluss);
    const Ergebnis e = ausText(test::modell(R"({"seiten": [)" + seiteJson(zeilen) + "]}").Seiten);
    ASSERT_EQ(e.daten.summen.netto.empty(), false);
    for (const char* pfad : {"summen.netto", "summen.brutto", "steuern.0"}) {
      EXPECT_EQ(e.felder.at(pfad).guete, k.sicher ? "sicher" : "wahrscheinlich") << pfad;
    }
  }
  // Negative totals read with their sign: the relations hold, the sign is the labels' alone.
  const Ergebnis minus = ausText(textseite({"Beispiel Beratung GmbH", "Rechnung Nr. 4712", "Beratung | 1 | -200,00 | -200,00",
                                            "Summe netto | -200,00", "Umsatzsteuer 19 % | -38,00", "Gesamtbetrag | -238,00"})
                                     .Seiten);
  ASSERT_EQ(minus.daten.summen.netto, "-200.00");
  for (const auto& [pfad, st] : minus.felder) EXPECT_NE(st.guete, "sicher") << pfad;
}

// What a status rests on is carried as evidence, not read back from the
// wording of a note: a labelled total keeps its label whatever its note
// says, and an amount the arithmetic chose earns no label from a note.
TEST(Rechnerisch, StatusOhneRueckgriffAufHinweise) {
  for (const bool label : {true, false}) {
    SCOPED_TRACE(label ? "gelesen" : "rechnerisch");
    leser l(zeilenAus(textseite({"Summe netto | 200,00", "Umsatzsteuer 19 % | 38,00", "Gesamtbetrag | 238,00"})));
    rechnung::Daten& d = l.daten;
    d.summen = {.netto = "200.00", .steuer = "38.00", .brutto = "238.00", .gezahlt = "0.00", .zahlbetrag = "238.00"};
    d.steuern = {{.kategorie = "S", .satz = "19", .basis = "200.00", .betrag = "38.00"}};
    d.positionen = {rechnung::Position{
        .beschreibung = "Beratung", .menge = "1", .einzelpreis = "200.00", .steuersatz = "19", .kategorie = "S", .netto = "200.00"}};
    // The gross amount satisfies one relation (net + VAT = gross): read
    // behind its label with a note worded as the arithmetic's, that label
    // is its second confirmation; chosen by the arithmetic with a note
    // worded as a label reader's, it has none.
    if (label) {
      l.setzen("summen.brutto", gelesen("test.label", rechnen::RechnerischHinweis), &l.zeilen[2]);
    } else {
      l.setzen("summen.brutto", rechnen::rechenNachweis("test.rechnerisch", "", "Aus der Summenzeile."), &l.zeilen[2]);
    }
    statusAusBelegen(l);
    EXPECT_EQ(l.felder.at("summen.brutto").guete, label ? "sicher" : "wahrscheinlich");
  }
}

// What was paid before or kept back is taken off after the gross amount,
// under whatever words it stands (a payment received, an advance invoice
// with its number and date, a deposit, a retention, "bereits bezahlt"), and
// the payable amount is what remains, a balance of nothing included; the
// deductions never count as items.
TEST(Rechnerisch, AbzuegeNachDemBruttobetrag) {
  struct Fall {
    std::vector<std::string_view> abzug;
    const char* rest;
    const char* gezahlt;
    const char* zahlbetrag;
  };
  const Fall faelle[] = {
      {{"Zahlung vom 03.02.2026 eingegangen | 500,00"}, "Noch zu zahlen | 690,00", "500.00", "690.00"},
      {{"Abzüglich Anzahlungsrechnung AR-2026-7 vom 12.01.2026 | 1.000,00 | 190,00 | 1.190,00"}, "Restbetrag | 0,00", "1190.00", "0.00"},
      {{"Bereits bezahlt | 1.190,00"}, "Saldo | 0,00", "1190.00", "0.00"},
      {{"Sicherheitseinbehalt 5 % | 59,50"}, "Zahlbetrag | 1.130,50", "59.50", "1130.50"},
      {{"Anzahlung | 300,00", "Anzahlung | 300,00"}, "Zu zahlen | 590,00", "600.00", "590.00"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.rest);
    std::vector<std::string_view> zeilen = {"Beispiel Bau GmbH", "Rechnung Nr. 2026-14", "Pos | Leistung | Menge | Preis | Betrag",
                                            "1 | Estricharbeiten | 10 | 80,00 | 800,00", "2 | Material | 1 | 200,00 | 200,00",
                                            "Summe netto | 1.000,00", "Umsatzsteuer 19 % | 190,00", "Gesamtbetrag | 1.190,00"};
    zeilen.insert(zeilen.end(), f.abzug.begin(), f.abzug.end());
    zeilen.push_back(f.rest);
    const Ergebnis e = ausText(test::modell(R"({"seiten": [)" + seiteJson(zeilen) + "]}").Seiten);
    EXPECT_EQ(e.daten.summen.netto, "1000.00");
    EXPECT_EQ(e.daten.summen.brutto, "1190.00");
    EXPECT_EQ(e.daten.summen.gezahlt, f.gezahlt);
    EXPECT_EQ(e.daten.summen.zahlbetrag, f.zahlbetrag);
    EXPECT_EQ(e.daten.positionen.size(), 2u);
  }
}

// Item amounts printed with four decimals add up to a net amount to the
// cent: the items keep their decimals, the totals are read as printed.
TEST(Rechnerisch, VierNachkommastellenUndSummeAufDenCent) {
  const Ergebnis e = ausText(textseite({"Beispiel Energie GmbH", "Rechnung Nr. 2026-3", "Pos | Leistung | Menge | Preis | Betrag",
                                        "1 | Arbeitspreis | 1.000 | 0,2834 | 283,4000",
                                        "2 | Grundpreis | 1 | 12,3456 | 12,3456", "Summe netto | 295,75",
                                        "Umsatzsteuer 19 % | 56,19", "Gesamtbetrag | 351,94"})
                                 .Seiten);
  EXPECT_EQ(e.daten.summen.netto, "295.75");
  EXPECT_EQ(e.daten.summen.brutto, "351.94");
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[1].einzelpreis, "12.3456");
}

}  // namespace
}  // namespace zelto::erkennung
