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
#include "internal/erkennung/testhilfe_rechnerisch.h"

namespace zelto::erkennung {
namespace {

using test::seiteJson;
using test::textseite;
using test::zeilenAus;
using test::cent;
using test::seite;
using test::dokument;

struct Fall {
  const char* name;
  std::vector<std::string> seiten;  // page JSON
  // Expected totals in cents ("" = no reading), the rates and the items' net amounts.
  std::string netto, steuer, brutto, zahlbetrag;
  std::vector<std::string> saetze;
  std::vector<std::string> positionen;
};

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
      // Items without rate letters: two assignments to the rows give each
      // row's VAT within a cent, only one gives each row its gross.
      {"Kassenbon ohne Steuerbuchstaben: die Zeilen je Satz summieren sich zu ihrem Bruttobetrag",
       {seite({"Äpfel Elstar | 5,95", "Küchenrolle | 10,70", "Bananen | 4,76", "Vollkornbrot | 6,42", "Spülschwamm | 7,14",
               "Zu zahlen | 34,97", "Karte | 34,97", "Satz | Netto | USt | Brutto", "19 % | 14,99 | 2,85 | 17,84",
               "7 % | 16,01 | 1,12 | 17,13", "Summe | 31,00 | 3,97 | 34,97"})},
       "3100", "397", "3497", "0", {"19", "7"}, {"5.56", "8.99", "4.45", "6.00", "6.00"}},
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
      // Only turnover tax is VAT: another tax is a charge in the net, also
      // where its rate and amount would make a VAT row.
      {"Versicherungsteuer ist keine Umsatzsteuer",
       {seite({"Haftpflicht Lieferwagen | 612,40 €", "Teilkasko Lieferwagen | 387,60 €", "Beitrag netto | 1.000,00 €",
               "+ Versicherungsteuer 19 % | 190,00 €", "Rechnungsbetrag | 1.190,00 €"})},
       "119000", "0", "119000", "119000", {}, {"612.40", "387.60", "190.00"}},
      // A total proven by what is deducted from it, though no totals word
      // labels it; a sum inside an item's text makes it no totals line.
      {"Jahresprämie ohne Summenwort, ein Guthaben abgezogen",
       {seite({"Gebäudeversicherung, Deckungssumme 800.000 € | 1.200,00 €", "Glasbruch | 80,00 €",
               "Versicherungsteuer 19 % auf 1.280,00 € | 243,20 €", "Jahresprämie | 1.523,20 €",
               "abzüglich Überzahlung Vorjahr | -123,20 €", "Zu zahlen | 1.400,00 €"})},
       "152320", "0", "152320", "140000", {}, {"1200.00", "80.00", "243.20"}},
      // A share a third party pays (a fund, an insurer) deducted below the
      // total, its label on the line above: the total stays the whole
      // service's, the remainder is what is payable.
      {"Anteil eines Dritten unter dem Gesamtbetrag abgezogen",
       {seite({"Betreuung zu Hause 14 Std. à 30,00 | 420,00 €", "Fahrten 8 à 5,00 | 40,00 €", "Gesamtbetrag | 460,00 €",
               "abzüglich Anteil der Kasse, mit ihr abgerechnet", "-300,00 €", "Verbleibender Betrag | 160,00 €"})},
       "46000", "0", "46000", "16000", {}, {"420.00", "40.00"}},
      // A credit of charges without VAT: negative amounts that add up to the
      // credit's total under its own word; a word of exemption names no VAT.
      {"Gutschrift ohne Umsatzsteuer mit negativen Beträgen",
       {seite({"Rückvergütung Entgelt April | -18,40", "Rückvergütung Entgelt Mai | -21,10",
               "Erstattung gesamt (umsatzsteuerbefreit) | -39,50 €"})},
       "-3950", "0", "-3950", "-3950", {}, {"-18.40", "-21.10"}},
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

// A final invoice prints two readings that hold: the whole service's totals
// and, below what earlier invoices deducted, the remainder's. The whole
// service is the invoice, the remainder what is payable; without a
// deduction between them (or with a discount) the lower totals stand.
TEST(Rechnerisch, RestNachAbzuegenIstZahlbetrag) {
  struct Abzug {
    const char* zeile;
    int64_t brutto, zahlbetrag;
  };
  for (const Abzug& f : {Abzug{"abzüglich Teilrechnung Nr. 17 vom 04.03.2024 | 4.760,00", 1190000, 714000},
                         Abzug{"abzüglich Teilrechnung Nr. 17, netto | 4.000,00", 1190000, 714000},
                         Abzug{"Hinweis zur Gewährleistung", 714000, 714000},
                         Abzug{"abzüglich 40 % Treuerabatt | 4.760,00", 714000, 714000}}) {
    SCOPED_TRACE(f.zeile);
    const Rohdaten r = textseite({"Muster Bedachungen GmbH", "Schlussrechnung Nr. 88", "Dachfläche neu eindecken | 10.000,00",
                                  "Summe netto | 10.000,00", "zzgl. 19 % USt | 1.900,00", "Gesamtbetrag brutto | 11.900,00",
                                  f.zeile, "Restbetrag netto | 6.000,00", "zzgl. 19 % USt | 1.140,00",
                                  "Restbetrag brutto | 7.140,00"});
    const rechenlesung l = rechnerischLesen(zeilenAus(r));
    ASSERT_TRUE(l.summen);
    EXPECT_EQ(l.brutto.cent, f.brutto);
    EXPECT_EQ(l.zahlbetrag.cent, f.zahlbetrag);
  }
}

}  // namespace
}  // namespace zelto::erkennung
