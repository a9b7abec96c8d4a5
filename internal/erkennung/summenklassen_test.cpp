// Totals of whole documents by class: gross line prices under a breakdown of
// the VAT they contain, final invoices that deduct earlier partial invoices,
// charges without VAT after a gross subtotal, documents without VAT. Each
// class on a table of cases, read end to end.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::seiteJson;

Ergebnis lesen(const std::vector<std::string_view>& zeilen) {
  return ausText(test::modell(R"({"seiten": [)" + seiteJson(zeilen) + "]}").Seiten);
}

struct Summenfall {
  const char* name;
  std::vector<std::string_view> zeilen;
  const char* netto;
  const char* steuer;
  const char* brutto;
  const char* zahlbetrag;
  std::vector<std::string> positionen;  // the items' net amounts; empty: not checked
};

void pruefen(const Summenfall& f) {
  SCOPED_TRACE(f.name);
  const Ergebnis e = lesen(f.zeilen);
  EXPECT_EQ(e.daten.summen.netto, f.netto);
  EXPECT_EQ(e.daten.summen.steuer, f.steuer);
  EXPECT_EQ(e.daten.summen.brutto, f.brutto);
  EXPECT_EQ(e.daten.summen.zahlbetrag, f.zahlbetrag);
  if (f.positionen.empty()) return;
  std::vector<std::string> netto;
  for (const rechnung::Position& p : e.daten.positionen) netto.push_back(p.netto);
  EXPECT_EQ(netto, f.positionen);
}

// Line amounts printed with VAT, the totals a gross amount with the VAT it
// contains broken down by rate: the net amount is the gross less that VAT,
// and the items hold their net amounts. A net amount computed as the sum of
// the gross line amounts never stands beside it.
TEST(Summenklassen, BruttopreiseMitEnthaltenerSteuer) {
  const Summenfall faelle[] = {
      {"Aufschlüsselung mit Bemessungsgrundlage",
       {"Beispiel Reisen GmbH", "Rechnung Nr. 2026-5", "Leistung | Anzahl | Preis | MwSt. | Betrag",
        "Fahrkarte Hin und Rück | 2 | 53,50 € | 7 % | 107,00 €", "Verpflegung | 2 | 11,90 € | 19 % | 23,80 €",
        "Gesamtpreis | 130,80 €", "enthaltene MwSt. 19 % auf 20,00 € netto | 3,80 €",
        "enthaltene MwSt. 7 % auf 100,00 € netto | 7,00 €"},
       "120.00", "10.80", "130.80", "130.80", {"100.00", "20.00"}},
      {"bezahlt, offen null",
       {"Beispiel Reisen GmbH", "Rechnung Nr. 2026-6", "Leistung | Anzahl | Preis | MwSt. | Betrag",
        "Fahrkarte Hin und Rück | 2 | 53,50 € | 7 % | 107,00 €", "Verpflegung | 2 | 11,90 € | 19 % | 23,80 €",
        "Gesamtpreis | 130,80 €", "bezahlt per Karte am 02.03.2026 | -130,80 €", "offener Betrag | 0,00 €",
        "enthaltene MwSt. 19 % auf 20,00 € netto | 3,80 €", "enthaltene MwSt. 7 % auf 100,00 € netto | 7,00 €"},
       "120.00", "10.80", "130.80", "0.00", {"100.00", "20.00"}},
      {"ein Satz und ein steuerfreier Anteil",
       {"Beispiel Kulturhaus gGmbH", "Rechnung Nr. 88", "Leistung | Anzahl | Einzelpreis € | Gesamt €",
        "Eintritt Ausstellung | 10 | 12,00 € | 120,00 €", "Katalog | 2 | 23,80 € | 47,60 €", "Gesamtbetrag | 167,60 €",
        "darin enthaltene USt 19 % | 7,60 €", "steuerfrei nach § 4 UStG | 120,00 €"},
       "160.00", "7.60", "167.60", "167.60", {"120.00", "40.00"}},
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// A final invoice prints the totals of the whole service, deducts earlier
// partial invoices (number, date, net, VAT, gross) and prints the totals of
// the remainder: the invoice's totals are the whole service's, the
// remainder is the payable amount, and the deducted invoices are no items.
TEST(Summenklassen, SchlussrechnungNachAbschlaegen) {
  const std::vector<std::string_view> kopf = {"Beispiel Bau GmbH", "Schlussrechnung Nr. SR 2026-4",
                                              "Pos | Leistung | Menge | Preis | Betrag",
                                              "1 | Mauerwerk | 10 | 500,00 | 5.000,00", "2 | Putz | 100 | 50,00 | 5.000,00",
                                              "Gesamtleistung netto | 10.000,00 €", "zzgl. 19 % Umsatzsteuer | 1.900,00 €",
                                              "Gesamtleistung brutto | 11.900,00 €"};
  auto fall = [&](const char* name, std::vector<std::string_view> abzug, const char* zahlbetrag) {
    Summenfall f{name, kopf, "10000.00", "1900.00", "11900.00", zahlbetrag, {"5000.00", "5000.00"}};
    f.zeilen.insert(f.zeilen.end(), abzug.begin(), abzug.end());
    return f;
  };
  const Summenfall faelle[] = {
      fall("eine Abschlagsrechnung mit Summenzeile",
           {"abzüglich bereits gestellter Abschlagsrechnungen", "Nr. | vom | netto | USt 19 % | brutto",
            "1. AR 26-11 | 02.02.2026 | 4.000,00 | 760,00 | 4.760,00", "Summe Abschläge | 4.000,00 | 760,00 | 4.760,00",
            "Restforderung netto | 6.000,00 €", "zzgl. 19 % Umsatzsteuer | 1.140,00 €", "Restforderung brutto | 7.140,00 €"},
           "7140.00"),
      fall("zwei Abschlagsrechnungen ohne Summenzeile",
           {"abzüglich Abschlagsrechnungen", "1. AR 26-11 vom 02.02.2026 | 2.000,00 | 380,00 | 2.380,00",
            "2. AR 26-19 vom 02.03.2026 | 3.000,00 | 570,00 | 3.570,00", "Restforderung netto | 5.000,00 €",
            "zzgl. 19 % Umsatzsteuer | 950,00 €", "Restforderung brutto | 5.950,00 €"},
           "5950.00"),
  };
  for (const Summenfall& f : faelle) pruefen(f);
  // A discount taken off the first totals makes the totals below them the invoice's.
  Summenfall rabatt{"Rabatt zwischen den Summen", kopf, "9000.00", "1710.00", "10710.00", "10710.00", {}};
  for (std::string_view z : {"abzüglich 10 % Rabatt | 1.190,00 €", "Netto nach Rabatt | 9.000,00 €",
                             "zzgl. 19 % Umsatzsteuer | 1.710,00 €", "Endbetrag | 10.710,00 €"}) {
    rabatt.zeilen.push_back(z);
  }
  pruefen(rabatt);
}

// What was paid or credited after the gross amount leaves the payable
// amount, also where the labelled totals were put together from their parts
// (a payable amount computed from the gross agrees with it by construction).
TEST(Summenklassen, ZahlbetragNachVerrechnung) {
  auto fall = [](const char* name, std::vector<std::string_view> danach, const char* zahlbetrag) {
    Summenfall f{name,
                 {"Beispiel Räume UG", "Rechnung Nr. 2026-061", "Leistung | Menge | Preis | Betrag",
                  "Arbeitsplatz Monat | 1 | 300,00 € | 300,00 €", "Besprechungsraum | 4 | 25,00 € | 100,00 €",
                  "Zwischensumme (netto) | 400,00 €", "USt 19 % auf 400,00 € | 76,00 €", "Gesamt | 476,00 €"},
                 "400.00", "76.00", "476.00", zahlbetrag, {"300.00", "100.00"}};
    f.zeilen.insert(f.zeilen.end(), danach.begin(), danach.end());
    return f;
  };
  const Summenfall faelle[] = {
      fall("Guthaben verrechnet", {"Verrechnet mit Guthaben | -100,00 €", "Fällig | 376,00 €"}, "376.00"),
      fall("Anzahlung", {"Anzahlung erhalten | 200,00 €", "Offen | 276,00 €"}, "276.00"),
      fall("nichts verrechnet", {"Zahlbar bis 30.06.2026 ohne Abzug."}, "476.00"),
      fall("zwei gleiche Zahlungen mit Rest",
           {"abzüglich Zahlung auf 1. Abschlagsrechnung, brutto | -150,00 €",
            "abzüglich Zahlung auf 2. Abschlagsrechnung, brutto | -150,00 €", "Restforderung | 176,00 €"},
           "176.00"),
      fall("zwei gleiche Zahlungen ohne Rest",
           {"abzüglich Zahlung auf 1. Abschlagsrechnung, brutto | -150,00 €",
            "abzüglich Zahlung auf 2. Abschlagsrechnung, brutto | -150,00 €"},
           "176.00"),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// Charges without VAT laid out for the buyer (a public fee) printed after a
// gross subtotal: the total below them is the invoice's gross amount and the
// net amount includes them.
TEST(Summenklassen, AuslagenOhneSteuerNachBruttoZwischensumme) {
  auto fall = [](const char* name, std::vector<std::string_view> danach, const char* netto, const char* brutto,
                 std::vector<std::string> positionen) {
    Summenfall f{name,
                 {"Beispiel Vermessung", "Rechnung Nr. 2026/0012", "Ansatz | Leistung | Menge | Satz € | Betrag €",
                  "Tarif 4.3 | Grenzvermessung | 1 | 1.500,00 | 1.500,00",
                  "Tarif 10.1 | Außendienst | 2 Std. | 100,00 | 200,00", "Leistungen netto | 1.700,00",
                  "Umsatzsteuer 19 % | 323,00", "Zwischensumme brutto | 2.023,00"},
                 netto, "323.00", brutto, brutto, std::move(positionen)};
    f.zeilen.insert(f.zeilen.end(), danach.begin(), danach.end());
    return f;
  };
  const Summenfall faelle[] = {
      fall("eine Gebühr", {"Gebühr Katasteramt (durchlaufender Posten, ohne USt) | 250,00", "Rechnungsbetrag | 2.273,00"},
           "1950.00", "2273.00", {"1500.00", "200.00", "250.00"}),
      fall("zwei Gebühren",
           {"Gebühr Grundbuchamt | 40,00", "Gebühr Katasteramt (ohne USt) | 210,00", "Rechnungsbetrag | 2.273,00"},
           "1950.00", "2273.00", {}),  // items or charges on the total: either adds up to the net amount
      fall("keine Gebühr", {"Rechnungsbetrag | 2.023,00"}, "1700.00", "2023.00", {"1500.00", "200.00"}),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// No VAT at all: a small business, a supply exempt by law (stated in the
// text, or a fee note under the fee schedule of a profession whose care is
// exempt). The single total is net, gross and payable amount at once, VAT 0.
TEST(Summenklassen, OhneUmsatzsteuer) {
  auto fall = [](const char* name, std::string_view summe, std::string_view hinweis, std::string_view titel) {
    return Summenfall{name,
                      {"Beispiel Praxis", titel, "Nr. 2026-0312", "Leistung | Menge | Preis | Betrag",
                       "Beratung | 1 | 40,00 € | 40,00 €", "Untersuchung | 2 | 35,00 € | 70,00 €", summe, hinweis},
                      "110.00", "0.00", "110.00", "110.00", {"40.00", "70.00"}};
  };
  const Summenfall faelle[] = {
      fall("Kleinunternehmer, Gesamtbetrag", "Gesamtbetrag | 110,00 €",
           "Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.", "Rechnung"),
      fall("steuerfrei nach § 4, Rechnungsbetrag", "Rechnungsbetrag | 110,00 €",
           "Umsatzsteuerfrei nach § 4 Nr. 21 UStG.", "Rechnung"),
      fall("befreit, Endbetrag", "Endbetrag | 110,00 €", "Die Leistung ist von der Umsatzsteuer befreit.", "Rechnung"),
      fall("ärztliche Gebührenordnung, Summe", "Summe | 110,00 €",
           "Aufstellung der ärztlichen Leistungen nach GOÄ.", "Privatliquidation"),
      fall("zahnärztliche Gebührenordnung, Summe", "Summe | 110,00 €", "Berechnung nach GOZ.", "Rechnung"),
      fall("Gebührenordnung ausgeschrieben", "Summe | 110,00 €", "Berechnet nach der Gebührenordnung für Psychotherapeuten.",
           "Rechnung"),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// Charges and allowances on the total between the items' sum and the net
// amount: their own sum line ("Summe der Zuschläge", "Total Charges and
// Allowances") restates them and is no total of the invoice, whatever its sign.
TEST(Summenklassen, SummeDerZuUndAbschlaegeIstKeineRechnungssumme) {
  const Summenfall faelle[] = {
      {"deutsch",
       {"Beispiel Handel GmbH", "Rechnung Nr. 2026-77", "Pos | Artikel | Menge | Preis | Betrag",
        "1 | Papier | 10 | 10,00 | 100,00", "2 | Toner | 2 | 50,00 | 100,00", "Summe Positionen | 200,00",
        "Versandkosten | 10,00", "Rabatt | -30,00", "Summe der Zuschläge | -20,00", "Nettobetrag | 180,00",
        "Umsatzsteuer 19 % | 34,20", "Gesamtbetrag | 214,20"},
       "180.00", "34.20", "214.20", "214.20", {}},
      {"englisch",
       {"Example Trading Ltd.", "Invoice No. 2026-78", "# | Description | Qty | Price | Amount",
        "1 | Paper | 10 | 10.00 | 100.00", "2 | Toner | 2 | 50.00 | 100.00", "Subtotal | 200.00", "Freight costs | 10.00",
        "Discount | -30.00", "Total Charges and Allowances | -20.00", "Net Total | 180.00", "VAT 19 % | 34.20",
        "Grand Total | 214.20"},
       "180.00", "34.20", "214.20", "214.20", {}},
      {"anderer Name, negativ",
       {"Example Trading Ltd.", "Invoice No. 2026-79", "# | Description | Qty | Price | Amount",
        "1 | Paper | 10 | 10.00 | 100.00", "2 | Toner | 2 | 50.00 | 100.00", "Subtotal | 200.00", "Freight costs | 10.00",
        "Discount | -30.00", "Total adjustments | -20.00", "Net Total | 180.00", "VAT 19 % | 34.20",
        "Grand Total | 214.20"},
       "180.00", "34.20", "214.20", "214.20", {}},
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// A charge on the total (shipping, packing) between the items' sum and the
// net amount, taxed on a VAT line of its own that names its base at the
// same rate as the goods: the net amount includes it and the VAT breakdown
// has one row for the rate.
TEST(Summenklassen, ZuschlagMitEigenerSteuerzeile) {
  using test::T;
  using test::Z;
  auto beleg = [](std::string kosten, std::string kostensteuer) {
    return std::vector<Z>{
        {60, {{50, "Beispiel Software GmbH"}}},
        {80, {{50, "Rechnung Nr. RE-2026-88"}}},
        {200, {{50, "Pos."}, {80, "Bezeichnung"}, {300, "Menge"}, {380, "Preis"}, {480, "Gesamt €"}}},
        {214, {{50, "1"}, {80, "Lizenz Monat"}, {300, "1,00"}, {380, "80,00"}, {480, "80,00"}}},
        {228, {{50, "2"}, {80, "Lizenz Jahr"}, {300, "1,00"}, {380, "700,00"}, {480, "700,00"}}},
        {250, {{250, "Positionen netto"}, {480, "780,00 €"}}},
        {264, {{250, kosten}, {480, "5,00 €"}}},
        {278, {{250, "Positionen USt. 19,00% auf 780,00 €"}, {480, "148,20 €"}}},
        {292, {{250, kostensteuer}, {480, "0,95 €"}}},
        {306, {{250, "Endsumme"}, {480, "934,15 €"}}},
    };
  };
  const std::pair<const char*, std::vector<Z>> faelle[] = {
      {"Versand", beleg("Versandkosten netto", "Versandkosten USt. 19,00% auf 5,00 €")},
      {"Verpackung", beleg("Verpackung netto", "Verpackung MwSt. 19 % auf 5,00 €")},
  };
  for (const auto& [name, zeilen] : faelle) {
    SCOPED_TRACE(name);
    const Ergebnis e = ausText(test::layout(zeilen).Seiten);
    const rechnung::Summen& s = e.daten.summen;
    EXPECT_EQ(s.netto, "785.00");
    EXPECT_EQ(s.steuer, "149.15");
    EXPECT_EQ(s.brutto, "934.15");
    EXPECT_EQ(s.zahlbetrag, "934.15");
    // The charge as an item or as a charge on the total: the record adds up either way.
    int64_t summe = 0;
    for (const rechnung::Position& p : e.daten.positionen) summe += *rechnen::centAus(p.netto);
    EXPECT_EQ(summe - rechnen::centAus(s.nachlaesse).value_or(0), 78500);
    ASSERT_EQ(e.daten.steuern.size(), 1u);
    EXPECT_EQ(e.daten.steuern[0].basis, "785.00");
    EXPECT_EQ(e.daten.steuern[0].betrag, "149.15");
  }
}

// Totals printed as columns: a row of labels (with a row of rates under
// them, or not) over one row of amounts that carry a currency code or sign.
// The currency is no label of the amounts: the labels above name them.
TEST(Summenklassen, SummenInSpaltenMitWaehrung) {
  using test::Z;
  auto beleg = [](bool saetze, const char* w) {
    auto betrag = [&](const char* b) { return std::string(w) == "€" ? std::string(b) + " €" : std::string(w) + " " + b; };
    std::vector<Z> zeilen = {
        {60, {{50, "Beispiel Versand S.à r.l."}}},
        {80, {{50, "Rechnung Nr. R-2026-4471"}}},
        {200, {{50, "Menge"}, {90, "Artikel"}, {330, "Preis (netto)"}, {410, "USt. %"}, {470, "Gesamt"}}},
        {214, {{50, "1"}, {90, "Speicherkarte 64 GB"}, {330, betrag("40,00")}, {410, "20%"}, {470, betrag("48,00")}}},
        {240, {{50, "Zwischensumme (netto)"}, {170, "Zuzüglich USt."}, {290, "USt. Gesamt"}, {400, "Gesamtsumme (inkl. USt)"}}},
        {262, {{50, betrag("40,00")}, {170, betrag("8,00")}, {290, betrag("8,00")}, {400, betrag("48,00")}}},
    };
    if (saetze) zeilen.insert(zeilen.begin() + 5, Z{251, {{50, "20%"}, {170, "20%"}}});
    return zeilen;
  };
  const std::pair<const char*, std::vector<Z>> faelle[] = {
      {"Code, Sätze dazwischen", beleg(true, "EUR")},
      {"Code", beleg(false, "EUR")},
      {"Zeichen, Sätze dazwischen", beleg(true, "€")},
  };
  for (const auto& [name, zeilen] : faelle) {
    SCOPED_TRACE(name);
    const rechnung::Summen s = ausText(test::layout(zeilen).Seiten).daten.summen;
    EXPECT_EQ(s.netto, "40.00");
    EXPECT_EQ(s.steuer, "8.00");
    EXPECT_EQ(s.brutto, "48.00");
    EXPECT_EQ(s.zahlbetrag, "48.00");
  }
}

// A line of nothing under the net amount (an empty part without VAT, "0,00")
// is no net amount: the net amount printed above it stands.
TEST(Summenklassen, NullzeileNachDemNettobetrag) {
  pruefen({"leerer Teil ohne Steuer",
           {"Beispiel Aufzüge GmbH", "Rechnung Nr. 2026-310", "Pos | Bezeichnung | Menge | Preis | Betrag",
            "1 | Wartung | 1 | 300,00 | 300,00", "2 | Prüfgebühr, verauslagt | 1 | 100,00 | 100,00", "Nettobetrag | 400,00",
            "MwSt. 19 % auf 300,00 | 57,00", "durchlaufender Posten ohne MwSt. | 0,00", "Rechnungsbetrag EUR | 457,00"},
           "400.00", "57.00", "457.00", "457.00", {"300.00", "100.00"}});
}

// An untaxed share printed beside the taxed net amount ("nicht steuerbar",
// "durchlaufende Posten"): the invoice's net amount is both where the taxed
// net, the share and the VAT give the gross amount; a share already inside
// the net amount ("davon …") leaves it as printed.
TEST(Summenklassen, UnbesteuerterAnteilNebenDemNetto) {
  auto fall = [](const char* name, std::vector<std::string_view> danach, const char* netto, const char* brutto) {
    Summenfall f{name,
                 {"Beispiel Dienst GmbH", "Rechnung Nr. 2026-101", "Pos | Leistung | Menge | Preis | Betrag",
                  "1 | Beratung | 10 | 100,00 | 1.000,00", "2 | Auslagen Kopien | 1 | 50,00 | 50,00"},
                 netto, "190.00", brutto, brutto, {"1000.00", "50.00"}};
    f.zeilen.insert(f.zeilen.end(), danach.begin(), danach.end());
    return f;
  };
  const Summenfall faelle[] = {
      fall("nicht steuerbar nach dem Netto",
           {"Nettobetrag 19 % | 1.000,00", "nicht steuerbar | 50,00", "Umsatzsteuer 19 % | 190,00",
            "Rechnungsbetrag | 1.240,00"},
           "1050.00", "1240.00"),
      fall("durchlaufende Posten nach der Steuer",
           {"Summe netto | 1.000,00 €", "zzgl. 19 % MwSt. | 190,00 €", "durchlaufende Posten | 50,00 €",
            "Gesamtbetrag | 1.240,00 €"},
           "1050.00", "1240.00"),
      fall("Summen der freien und der pflichtigen Leistungen",
           {"Summe steuerfreie Leistungen | 50,00 EUR", "Summe steuerpflichtige Leistungen | 1.000,00 EUR",
            "Umsatzsteuer 19 % auf 1.000,00 EUR | 190,00 EUR", "Gesamtbetrag | 1.240,00 EUR"},
           "1050.00", "1240.00"),
      fall("im Netto enthalten",
           {"Nettobetrag | 1.050,00", "davon nicht steuerbar | 50,00", "Umsatzsteuer 19 % auf 1.000,00 | 190,00",
            "Rechnungsbetrag | 1.240,00"},
           "1050.00", "1240.00"),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// One item's amount unreadable, the exempt and the taxed sums printed
// without a net amount: the sums, the VAT and the gross amount still decide
// the net amount; it stays "unsicher", its note naming the items' gap.
TEST(Summenklassen, UnbesteuerterAnteilBeiUnlesbarerPosition) {
  const Ergebnis e = lesen({"Beispiel Dienst GmbH", "Rechnung Nr. 2026-103", "Nr. | Leistung | Anzahl | Einzelpreis | St. | Gesamtpreis",
                            "1 | Beratung | 10 | 100,00 EUR | A | 1.000,00 EUR", "2 | Impfung | 2 | 25,00 EUR | B | 5O,OO EUR",
                            "St.: A = 19 % USt · B = steuerfreie Heilbehandlung",
                            "Summe steuerfreie Leistungen (B) | 50,00 EUR", "Summe steuerpflichtige Leistungen (A) | 1.000,00 EUR",
                            "Umsatzsteuer 19 % auf 1.000,00 EUR | 190,00 EUR", "Gesamtbetrag | 1.240,00 EUR"});
  EXPECT_EQ(e.daten.summen.netto, "1050.00");
  EXPECT_EQ(e.daten.summen.brutto, "1240.00");
  const auto netto = e.felder.find("summen.netto");
  ASSERT_NE(netto, e.felder.end());
  EXPECT_EQ(netto->second.guete, rechnung::GueteUnsicher);
  EXPECT_NE(netto->second.hinweis.find("Die Positionen ergeben"), std::string::npos) << netto->second.hinweis;
}

// Deductions after the gross amount printed with the minus behind the
// currency ("€ -300,00"), or in a table of earlier advance invoices of their
// own (number, date, net, VAT, gross): the invoice's totals stay those of the
// whole service, the remainder is the payable amount.
TEST(Summenklassen, AbzuegeNachDemBrutto) {
  auto fall = [](const char* name, std::vector<std::string_view> summen, const char* zahlbetrag) {
    Summenfall f{name,
                 {"Beispiel Dienst GmbH", "Rechnung Nr. 2026-102", "Pos | Leistung | Menge | Preis | Betrag",
                  "10 | Standfläche | 50 m² | EUR 20,00 | EUR 1.000,00", "20 | Medienpaket | 1 | EUR 50,00 | EUR 50,00"},
                 "1050.00", "199.50", "1249.50", zahlbetrag, {"1000.00", "50.00"}};
    f.zeilen.insert(f.zeilen.end(), summen.begin(), summen.end());
    return f;
  };
  const std::vector<std::string_view> summen = {"Summe netto / Total net | EUR 1.050,00", "USt. / VAT 19 % | EUR 199,50",
                                                "Rechnungsbetrag / Invoice total | EUR 1.249,50"};
  auto mit = [&](std::vector<std::string_view> danach) {
    std::vector<std::string_view> z = summen;
    z.insert(z.end(), danach.begin(), danach.end());
    return z;
  };
  const Summenfall faelle[] = {
      fall("Anzahlung bar, Minus hinter der Währung",
           mit({"abzgl. Anzahlung bar am 22.06.2023 | € -300,00", "noch zu zahlen | € 949,50"}), "949.50"),
      fall("Vorauszahlungsrechnung als Tabelle",
           mit({"abzüglich Vorauszahlungsrechnung / less advance invoice | Datum / Date | netto | USt. 19 % | brutto",
                "V-2026-11 | 2026-01-10 | EUR 500,00 | EUR 95,00 | EUR 595,00", "Restbetrag / Balance due | EUR 654,50"}),
           "654.50"),
      fall("bereits bezahlt ohne Restzeile", mit({"bereits bezahlt | EUR 249,50"}), "1000.00"),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// A credit note printing every amount with the minus behind the currency
// ("EUR -1.134,00"): items and totals negative as printed.
TEST(Summenklassen, GutschriftMitMinusHinterDerWaehrung) {
  pruefen({"Gutschrift",
           {"Beispiel Messe GmbH", "Gutschrift / Credit note", "Nummer / Number 92958177",
            "Pos. | Leistung / Service | Menge / Qty | Einheit | Preis / Price | Betrag / Amount",
            "10 | Flächenreduzierung Standfläche | -6 | m² | EUR 189,00 | EUR -1.134,00",
            "20 | Energiepauschale | -6 | m² | EUR 8,50 | EUR -51,00", "Summe netto / Total net | EUR -1.185,00",
            "USt. / VAT 19 % | EUR -225,15", "Gutschriftsbetrag / Credit amount | EUR -1.410,15"},
           "-1185.00", "-225.15", "-1410.15", "-1410.15", {"-1134.00", "-51.00"}});
}

// Charges printed without a table, on a notice that shows no VAT at all (a
// public fee, a contribution): the amounts laid out as paragraphs, or as a
// label, a dotted leader and the amount, add up to the total below them. The
// total is net, gross and payable amount at once, VAT 0; what was paid
// before and the additional claim or refund after it settle the payable amount.
TEST(Summenklassen, BescheidOhneTabelleUndOhneSteuer) {
  auto fall = [](const char* name, std::vector<std::string_view> posten, std::vector<std::string_view> summen,
                 const char* brutto, const char* zahlbetrag, std::vector<std::string> positionen) {
    Summenfall f{name,
                 {"Gemeinde Musterfeld – Ordnungsamt", "Marktplatz 3, 12345 Musterfeld", "Frau Ilse Brandner",
                  "Lindenweg 8, 12345 Musterfeld", "Festsetzung der Gebühren für die Marktnutzung",
                  "Kassenzeichen: 6.1020.004711.3 | Datum: 04.02.2026", "Aktenzeichen: 32-17/2026",
                  "Sehr geehrte Frau Brandner,", "für die nachstehenden Leistungen setzen wir folgende Gebühren fest:"},
                 brutto, "0.00", brutto, zahlbetrag, std::move(positionen)};
    f.zeilen.insert(f.zeilen.end(), posten.begin(), posten.end());
    f.zeilen.insert(f.zeilen.end(), summen.begin(), summen.end());
    f.zeilen.push_back("Bitte überweisen Sie den Betrag unter Angabe des Kassenzeichens bis zum 04.03.2026.");
    return f;
  };
  const std::vector<std::string_view> absaetze = {
      "Genehmigung der Sondernutzung nach Tarifnummer 4.2 der Gebührensatzung | 120,00 €",
      "Prüfung der eingereichten Pläne | 64,50 €", "Auslagen für die förmliche Zustellung | 3,50 €"};
  const std::vector<std::string_view> punkte = {
      "Genehmigung der Sondernutzung ........................ | 120,00 €",
      "Prüfung der eingereichten Pläne ...................... | 64,50 €",
      "Auslagen für die förmliche Zustellung ................ | 3,50 €"};
  const std::vector<std::string_view> geklebt = {
      "Genehmigung der Sondernutzung .......................120,00 €",
      "Prüfung der eingereichten Pläne .......................64,50 €",
      "Auslagen für die förmliche Zustellung ..................3,50 €"};
  const std::vector<std::string> drei = {"120.00", "64.50", "3.50"};
  const Summenfall faelle[] = {
      fall("Absätze, Gesamtbetrag", absaetze, {"Gesamtbetrag | 188,00 €"}, "188.00", "188.00", drei),
      fall("Punktlinie als eigener Teil, zu zahlen", punkte, {"Zu zahlender Betrag | 188,00 €"}, "188.00", "188.00", drei),
      fall("Punktlinie am Betrag", geklebt, {"Gesamtbetrag ...........................188,00 €"}, "188.00", "188.00", drei),
      fall("Nachforderung nach Vorauszahlung", absaetze,
           {"festgesetzte Gebühr insgesamt | 188,00 €", "bereits gezahlt | 150,00 €", "Nachforderung | 38,00 €"},
           "188.00", "38.00", drei),
      fall("Erstattung nach Vorauszahlung", absaetze,
           {"Gebühren insgesamt | 188,00 €", "abzüglich geleistete Vorauszahlung | 200,00 €", "Erstattungsbetrag | 12,00 €"},
           "188.00", "-12.00", drei),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// An invoice in two sections: the services with their VAT and a sum row,
// then a second section of charges passed through without VAT ("II. …")
// with its own sum, and the total of both. The second section's lines are
// items too, and the net amount holds them as EN 16931's sums do.
TEST(Summenklassen, ZweiterAbschnittOhneSteuerNachDerSumme) {
  auto fall = [](const char* name, std::vector<std::string_view> zweiter) {
    Summenfall f{name,
                 {"Beispiel Bestattungen", "Rechnung Nr. 2026-044", "I. Unsere Leistungen",
                  "Pos | Leistung | Menge | Preis | Betrag", "1 | Überführung im Stadtgebiet | 1 | 380,00 | 380,00",
                  "2 | Sarg Kiefer natur | 1 | 1.150,00 | 1.150,00", "Summe I netto | 1.530,00",
                  "zzgl. 19 % MwSt. | 290,70", "Summe I brutto | 1.820,70"},
                 "2456.00", "290.70", "2746.70", "2746.70", {"380.00", "1150.00", "890.00", "36.00"}};
    f.zeilen.insert(f.zeilen.end(), zweiter.begin(), zweiter.end());
    return f;
  };
  const Summenfall faelle[] = {
      fall("mit Summe des Abschnitts",
           {"II. Verauslagte Gebühren (ohne MwSt.)", "Friedhofsgebühr Grabstelle | 890,00", "Sterbeurkunden Standesamt | 36,00",
            "Summe II | 926,00", "Gesamtbetrag | 2.746,70"}),
      fall("ohne Summe des Abschnitts",
           {"II. Verauslagte Gebühren (ohne MwSt.)", "Friedhofsgebühr Grabstelle | 890,00", "Sterbeurkunden Standesamt | 36,00",
            "Gesamtbetrag | 2.746,70"}),
  };
  for (const Summenfall& f : faelle) pruefen(f);
}

// A column right of the line amount that holds another amount of each row
// (the insured's co-payment) under titles the table does not know: the
// line amount is the amount that quantity × price give, wherever it stands,
// and the co-payment is taken off after the gross amount.
TEST(Summenklassen, BetragsspalteNachMengeMalPreis) {
  pruefen({"Zuzahlung rechts",
           {"Beispiel Reha-Technik", "Rechnung Nr. 2026-77", "Hilfsmittel | Anzahl | Preis | Summe | Eigenanteil",
            "Rollator, leicht | 1 | 120,00 | 120,00 | 10,00", "Kompressionsstrümpfe | 2 | 45,00 | 90,00 | 9,00",
            "Summe netto | 210,00", "MwSt. 7 % | 14,70", "Gesamtbetrag | 224,70", "abzgl. gesetzliche Zuzahlung | 19,00",
            "Forderungsbetrag | 205,70"},
           "210.00", "14.70", "224.70", "205.70", {"120.00", "90.00"}});
}

// A credit note is an invoice with the opposite sign: net, VAT, gross and
// items all negative, a returned quantity negative at its positive unit
// price. Read by the same arithmetic, whether the totals are labelled as a
// credit, one row prints its own net, VAT and gross, or a correction cancels
// an amount billed before and bills the new one.
TEST(Summenklassen, GutschriftMitNegativenBetraegen) {
  const Summenfall faelle[] = {
      {"Rücknahme mit negativer Menge",
       {"Beispiel Handel GmbH", "Gutschrift Nr. GS-77", "Ware | Menge | Stückpreis | Betrag €",
        "Schraubzwinge groß | -4 Stk | 12,50 | -50,00", "Werkbankrolle | -2 Stk | 7,25 | -14,50",
        "Gutschrift netto | -64,50 €", "Umsatzsteuer 19 % | -12,26 €", "Gutschriftsbetrag | -76,76 €"},
       "-64.50", "-12.26", "-76.76", "-76.76", {"-50.00", "-14.50"}},
      {"eine Zeile mit netto, Steuer und brutto",
       {"Beispiel Beratung GmbH", "Gutschrift Nr. G-5", "Text | netto | MwSt. | brutto",
        "Erstattung Honorar Projekt Linde | -2.000,00 | -380,00 | -2.380,00", "Gutschrift netto | -2.000,00 €",
        "19 % MwSt. | -380,00 €", "Gutschrift gesamt | -2.380,00 €"},
       "-2000.00", "-380.00", "-2380.00", "-2380.00", {"-2000.00"}},
      {"Storno und Neuberechnung",
       {"Beispiel Verlag e.V.", "Korrekturrechnung 4711", "Storno Jahresgebühr laut Rechnung 4700 | -300,00",
        "Jahresgebühr neu berechnet | 220,00", "Summe netto | -80,00", "Umsatzsteuer 7 % | -5,60",
        "Gutschrift | -85,60"},
       "-80.00", "-5.60", "-85.60", "-85.60", {"-300.00", "220.00"}},
  };
  for (const Summenfall& f : faelle) pruefen(f);
  const Ergebnis e = lesen(faelle[0].zeilen);
  ASSERT_EQ(e.daten.positionen.size(), 2u);
  EXPECT_EQ(e.daten.positionen[0].menge, "-4");
  EXPECT_EQ(e.daten.positionen[0].einzelpreis, "12.50");
}

}  // namespace
}  // namespace zelto::erkennung
