// The totals block: sums, allowances and charges, tax lines and the tax
// table, deductions, gross and amount due, and the subtotal blocks of sections.
#include <gtest/gtest.h>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"

namespace zelto::erkennung {
namespace {

using test::textseite;

// A page of text lines as test::textseite makes it, from a list.
Rohdaten zeilenSeite(const std::vector<std::string_view>& zeilen) {
  // Starts from a page without lines, so Seiten[0] must exist even for an empty list. The given
  // lines are then built one by one and stacked onto that page.
  Rohdaten r = test::textseite({});
  for (std::string_view z : zeilen) {
    Rohdaten eine = test::textseite({z});
    // Copied out of the one-line page on purpose: the copy gets a new height and is moved into the
    // result, while the page it came from is dropped at the end of the round.
    Zeile zeile = eine.Seiten.at(0).Zeilen.at(0);
    // The height is worked out before the push, so the count of lines already present is the index
    // of this one: 100 for the first, 114 for the second, 128 for the third. Without it the height
    // would come from a page where the line stood alone and would say nothing of its place in the
    // list.
    zeile.Y = 100 + 14 * static_cast<double>(r.Seiten[0].Zeilen.size());
    r.Seiten[0].Zeilen.push_back(std::move(zeile));
  }
  return r;
}

// Runs only the totals step on a bare list of lines and hands back the whole reader, so a test can
// check the data, the field states and the flags left behind. The index ab, counted from 0, is the
// line at which the totals block begins.
leser summen(const std::vector<std::string_view>& zeilen, int ab = 0) {
  leser l = test::leserAus(zeilenSeite(zeilen));
  l.summenLesen(ab);
  return l;
}

// Checks the two helpers below the block reader on their own: summenBetrag finds the amount and a
// rate beside it, and labelOhneBetrag takes both off the line to leave the label.
TEST(Summen, BetragUndLabelEinerZeile) {
  struct Fall {
    std::string_view zeile;
    std::optional<std::string> betrag;
    std::string satz, label;
  };
  // A percentage is not an amount, so "Versand | 19 %" yields nothing at all, while "1.234,56"
  // alone yields an amount with an empty label. A currency word or sign after the amount belongs
  // neither to the amount nor to the label.
  const Fall faelle[] = {
      {"Versand | 4,90 | 19 %", "4.9", "19", "Versand"},
      {"Gesamt 12,50 EUR", "12.5", "", "Gesamt"},
      {"Summe | 1.234,56 | €", "1234.56", "", "Summe"},
      {"1.234,56", "1234.56", "", ""},
      {"Versand | 19 %", std::nullopt, "", ""},
      {"Zahlbar sofort", std::nullopt, "", ""},
  };
  for (const auto& f : faelle) {
    const zeile z = zeilenListe(textseite({f.zeile}).Seiten).at(0);
    auto w = summenBetrag(z);
    ASSERT_EQ(w.has_value(), f.betrag.has_value()) << f.zeile;
    // Without an amount there is nothing to dereference, and the rate and label given for such a
    // case are not compared.
    if (!w) continue;
    // The expected texts have no trailing zero, "4.9" for "4,90", because text(0) does not pad to
    // two decimals. The fields stored in the invoice data do, as the other tests show with "4.90".
    EXPECT_EQ(w->betrag.text(0), *f.betrag) << f.zeile;
    EXPECT_EQ(w->satz, f.satz) << f.zeile;
    // The label helper is given the rate that was just found, so that it can drop the rate's cell
    // too: "Versand | 4,90 | 19 %" leaves "Versand".
    EXPECT_EQ(labelOhneBetrag(z, w->satz), f.label) << f.zeile;
  }
}

// One complete block whose figures fit together: 1000.00 + 4.90 = 1004.90 net, 19 % of that is
// 190.93, and the gross is 1195.83. The closing line about the due date holds a date but no amount
// and must leave no trace.
TEST(Summen, BlockUnterDerTabelle) {
  leser l = summen({"Summe Positionen | 1.000,00", "Versandkosten 19 % | 4,90", "Nettobetrag | 1.004,90",
                    "MwSt 19 % | 190,93", "Rechnungsbetrag | 1.195,83", "Zahlbar bis 30.04.2024"});
  const rechnung::Daten& d = l.daten;
  // The whole struct is compared, so the fields not named here must be empty. That covers
  // summen.steuer: a single tax line goes to the list of tax lines and is not repeated as a tax
  // total.
  EXPECT_EQ(d.summen, (rechnung::Summen{.positionen = "1000.00", .netto = "1004.90", .brutto = "1195.83"}));
  // Charges share the list with allowances and carry a minus sign, so shipping of 4,90 is stored
  // as -4.90. The 19 % stands inside the label here and is therefore read as the percentage of the
  // charge, not as its tax rate; the label keeps it.
  EXPECT_EQ(d.nachlaesse, (std::vector<rechnung::Nachlass>{
                              {.grund = "Versandkosten 19 %", .prozent = "19", .betrag = "-4.90"}}));
  EXPECT_EQ(d.steuern, (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "19", .betrag = "190.93"}}));
  // The keys differ in kind: tax lines have a state per entry, "steuern.0", while allowances and
  // charges share one state under "nachlaesse".
  for (const char* pfad : {"summen.positionen", "nachlaesse", "summen.netto", "steuern.0", "summen.brutto"}) {
    ASSERT_TRUE(l.felder.contains(pfad)) << pfad;
    // Comparing the full state also demands an empty hint, since a value read straight from one
    // line needs no remark.
    EXPECT_EQ(l.felder.at(pfad), (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "text", .seite = 1}))
        << pfad;
  }
}

TEST(Summen, NachlaesseUndZuschlaege) {
  struct Fall {
    std::string_view zeile;
    rechnung::Nachlass nachlass;
  };
  // The label decides the sign, not the print: "Rabatt" with -30,00 and "Sonder-Nachlass" with
  // 12,00 both come out positive, while a surcharge of 10,00 becomes -10.00. A rate in a cell of
  // its own, as in the shipping line, is the tax rate and brings the category with it; a rate
  // within the label is the percentage.
  const Fall faelle[] = {
      {"Versand | 4,90 | 19 %", {.grund = "Versand", .betrag = "-4.90", .steuersatz = "19", .kategorie = "S"}},
      {"Rabatt 3 % | -30,00", {.grund = "Rabatt 3 %", .prozent = "3", .betrag = "30.00"}},
      {"Sonder-Nachlass | 12,00", {.grund = "Sonder-Nachlass", .betrag = "12.00"}},
      {"Mindermengenzuschlag | 10,00", {.grund = "Mindermengenzuschlag", .betrag = "-10.00"}},
      // A discount behind "abzgl." is no payment made.
      {"abzgl. 10 % Rabatt | -123,46", {.grund = "abzgl. 10 % Rabatt", .prozent = "10", .betrag = "123.46"}},
  };
  for (const auto& f : faelle) {
    leser l = summen({f.zeile});
    EXPECT_EQ(l.daten.nachlaesse, std::vector<rechnung::Nachlass>{f.nachlass}) << f.zeile;
    // Deduction words such as "abzgl." also introduce payments made, so the amount must not be
    // counted a second time as paid.
    EXPECT_EQ(l.daten.summen.gezahlt, "") << f.zeile;
  }
}

TEST(Summen, Steuerzeilen) {
  struct Fall {
    std::string_view zeile;
    std::optional<rechnung::Steuerzeile> steuer;  // none: no tax line
  };
  // The base is filled only where the line prints it, after "auf" or as the exempt amount; "MwSt
  // 19 % | 19,00" leaves it empty although 100.00 could be worked out. A zero rate needs a reason,
  // and the wording picks the category: E for exempt, AE for reverse charge, K for supplies within
  // the Community. A line where the tax word only qualifies a net or gross amount, as in "Gesamt
  // inkl. MwSt", gives no tax line.
  const Fall faelle[] = {
      {"MwSt 19 % | 19,00", rechnung::Steuerzeile{.kategorie = "S", .satz = "19", .betrag = "19.00"}},
      {"Umsatzsteuer | 19,00", rechnung::Steuerzeile{.kategorie = "S", .betrag = "19.00"}},
      {"19 % MwSt auf 1.000,00 190,00",
       rechnung::Steuerzeile{.kategorie = "S", .satz = "19", .basis = "1000.00", .betrag = "190.00"}},
      {"zzgl. 7,5 % USt. auf 200,00 | 15,00",
       rechnung::Steuerzeile{.kategorie = "S", .satz = "7.5", .basis = "200.00", .betrag = "15.00"}},
      {"MwSt. 0 % (Kleinunternehmer gem. § 19 UStG) | 0,00",
       rechnung::Steuerzeile{
           .kategorie = "E", .satz = "0", .betrag = "0.00", .befreiungsgrund = "Kleinunternehmer gemäß § 19 UStG"}},
      {"MwSt steuerfrei | 0,00",
       rechnung::Steuerzeile{.kategorie = "E", .satz = "0", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}},
      // The exempt share printed with its amount: that amount is its base.
      {"umsatzsteuerfrei (Prüfungsgebühren) | 162,30",
       rechnung::Steuerzeile{
           .kategorie = "E", .satz = "0", .basis = "162.30", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}},
      {"Reverse Charge USt | 0,00",
       rechnung::Steuerzeile{.kategorie = "AE",
                             .satz = "0",
                             .betrag = "0.00",
                             .befreiungsgrund = "Steuerschuldnerschaft des Leistungsempfängers"}},
      {"USt innergemeinschaftliche Lieferung | 0,00",
       rechnung::Steuerzeile{
           .kategorie = "K", .satz = "0", .betrag = "0.00", .befreiungsgrund = "Innergemeinschaftliche Lieferung"}},
      // "UStG" is not the VAT word.
      {"Kleinunternehmer nach § 19 UStG | 0,00", std::nullopt},
      {"Netto zzgl. MwSt | 100,00", std::nullopt},
      {"Gesamt inkl. MwSt | 119,00", std::nullopt},
  };
  for (const auto& f : faelle) {
    leser l = summen({f.zeile});
    // Stops the test on a wrong count, because the next check reads entry 0.
    ASSERT_EQ(l.daten.steuern.size(), f.steuer ? 1u : 0u) << f.zeile;
    if (f.steuer) {
      EXPECT_EQ(l.daten.steuern[0], *f.steuer) << f.zeile;
    }
  }
}

TEST(Summen, Steuertabelle) {
  // The last line repeats the tax of the 19 % row. Once a table has been read, such a line must
  // not be added, or the 190.00 would count twice.
  leser l = summen({"Satz | Netto | MwSt | Brutto", "19 % | 1.000,00 | 190,00 | 1.190,00",
                    "7 % | 100,00 | 7,00 | 107,00", "MwSt 19 % | 190,00"});
  EXPECT_TRUE(l.steuertabelle);
  EXPECT_EQ(l.daten.steuern,
            (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "19", .basis = "1000.00", .betrag = "190.00"},
                                                {.kategorie = "S", .satz = "7", .basis = "100.00", .betrag = "7.00"}}));
  EXPECT_EQ(l.felder.at("steuern.1").seite, 1);
  // No line states a gross amount, so it is summed from the gross column: 1190.00 + 107.00 =
  // 1297.00. The hint in the field state tells the user where the figure comes from.
  EXPECT_EQ(l.daten.summen.brutto, "1297.00");
  EXPECT_EQ(l.felder.at("summen.brutto").hinweis, "Aus der Steuertabelle.");

  // A later gross line replaces the gross amount of the table.
  leser g = summen({"Satz | Netto | MwSt | Brutto", "19 % | 1.000,00 | 190,00 | 1.190,00", "Gesamtbetrag | 1.190,00"});
  EXPECT_EQ(g.daten.summen.brutto, "1190.00");
  // The hint has to go together with the derived value, otherwise a printed amount would still be
  // described as taken from the table.
  EXPECT_EQ(g.felder.at("summen.brutto").hinweis, "");
  // The flag marks a gross amount that a later line may still replace; after the replacement it
  // has to be down.
  EXPECT_FALSE(g.bruttoAusTabelle);

  // Titles with their currency and a key column before the rate ("St | Satz |
  // Netto € | USt €") head the same table.
  leser k = summen({"St | Satz | Netto € | USt €", "1 | 19 % | 831,78 | 158,04", "2 | 7 % | 232,02 | 16,24"});
  // The leading "1" and "2" are keys and must not be taken for rates or amounts. The rows confirm
  // the columns: 19 % of 831.78 is 158.04 and 7 % of 232.02 is 16.24.
  EXPECT_EQ(k.daten.steuern,
            (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "19", .basis = "831.78", .betrag = "158.04"},
                                                {.kategorie = "S", .satz = "7", .basis = "232.02", .betrag = "16.24"}}));

  // A header whose rows carry no tax amount is no table.
  leser o = summen({"Satz | Netto | MwSt | Brutto", "19 % | 1.000,00 | – | –", "MwSt 19 % | 190,00"});
  EXPECT_FALSE(o.steuertabelle);
  // Guards the access to entry 0 on the next line.
  ASSERT_EQ(o.daten.steuern.size(), 1u);
  EXPECT_EQ(o.daten.steuern[0].betrag, "190.00");
}

// Deductions are collected over the whole block before one figure is settled on, which is why the
// quality and the hint depend on how it was reached. The second half of the test covers the amount
// due and the refund flag.
TEST(Summen, AbzuegeUndZahlbetrag) {
  const std::string addiert = "Aus mehreren Abzugszeilen addiert – bitte prüfen.";
  struct Fall {
    std::vector<std::string_view> zeilen;
    std::string gezahlt, guete, hinweis;
  };
  // Deduction lines add up whatever their printed sign: 500,00 and -250,00 give 750.00. A line
  // with the gross word beats the sum, so 500,00 and 595,00 give 595.00 and not 1095.00. Even a
  // single line without that word stays "unsicher" with the hint. Numbers and dates inside a long
  // label are not taken for the amount, and a running sentence that merely mentions a paid sum is
  // no deduction.
  const Fall faelle[] = {
      {{"abzüglich Anzahlung | 500,00"}, "500.00", "unsicher", addiert},
      {{"abzüglich Anzahlung | 500,00", "abzgl. Abschlagszahlung | -250,00"}, "750.00", "unsicher", addiert},
      {{"abzüglich Anzahlung | 500,00", "abzüglich Anzahlung brutto | 595,00"}, "595.00", "wahrscheinlich", ""},
      {{"abzüglich Abschlagsrechnung Nr. 4711 vom 01.03.2024 über die Rohbauarbeiten am Objekt | 1.000,00"},
       "1000.00",
       "unsicher",
       addiert},
      {{"Die bereits gezahlte Summe wird mit der nächsten Lieferung verrechnet, sofern | 1.000,00"}, "", "", ""},
  };
  for (const auto& f : faelle) {
    leser m = test::leserAus(zeilenSeite(f.zeilen));
    m.summenLesen(0);
    EXPECT_EQ(m.daten.summen.gezahlt, f.gezahlt) << f.zeilen[0];
    // With nothing paid there may be no field state to look up, and at() would throw.
    if (f.gezahlt.empty()) continue;
    const auto& s = m.felder.at("summen.gezahlt");
    EXPECT_EQ(s.guete, f.guete) << f.zeilen[0];
    EXPECT_EQ(s.hinweis, f.hinweis) << f.zeilen[0];
    // A figure put together from deduction lines is tied to no page and has page 0; one taken
    // directly from a gross line keeps the page of that line.
    EXPECT_EQ(s.seite, f.hinweis.empty() ? 1 : 0) << f.zeilen[0];
  }

  struct Zahl {
    std::string_view zeile;
    std::string zahlbetrag;
    bool erstattung;
  };
  // A refund printed as a positive amount keeps its value and raises the flag, so the turn of sign
  // is left to whoever reads the flag. If the minus is already printed, the flag stays down, or
  // the sign would be turned twice.
  const Zahl zahlen[] = {
      {"Noch zu zahlen | 12,00", "12.00", false},
      {"Erstattungsbetrag | 12,00", "12.00", true},
      {"Erstattungsbetrag | -12,00", "-12.00", false},
  };
  for (const auto& z : zahlen) {
    // The second line offers a rival amount due of 99,00 in each case; the first one found has to
    // win.
    leser l = summen({z.zeile, "Zahlbetrag | 99,00"});
    EXPECT_EQ(l.daten.summen.zahlbetrag, z.zahlbetrag) << z.zeile;
    EXPECT_EQ(l.erstattung, z.erstattung) << z.zeile;
  }
}

TEST(Summen, NettoKandidaten) {
  // Of two net lines the later one is the net amount and the earlier one moves to the sum of the
  // items: 100.00 before, 90.00 after, for instance when something was deducted between them.
  leser l = summen({"Netto | 100,00", "Summe netto | 90,00"});
  EXPECT_EQ(l.daten.summen.positionen, "100.00");
  EXPECT_EQ(l.daten.summen.netto, "90.00");
  // A plain "Summe:" with nothing after it is taken as the net amount, not as the sum of the
  // items.
  leser e = summen({"Summe: | 90,00"});
  EXPECT_EQ(e.daten.summen.positionen, "");
  EXPECT_EQ(e.daten.summen.netto, "90.00");
}

// "Gesamtsumme" before the tax and again after it: the first is the net
// amount; once, or with the gross word, it stays the gross amount.
TEST(Summen, GesamtsummeVorUndNachDerSteuer) {
  struct Fall {
    std::vector<std::string_view> zeilen;
    std::string netto, brutto;
  };
  // The tax line between the two totals is what turns the first into a net amount: 200.00 + 38.00
  // = 238.00. With no tax between them, two equal totals are one gross amount printed twice. With
  // the gross word on both, the first stands and the later 300,00 is ignored.
  const Fall faelle[] = {
      {{"Gesamtsumme | 200,00", "zzgl. 19 % MwSt. | 38,00", "Gesamtsumme | 238,00"}, "200.00", "238.00"},
      {{"Nettobetrag | 200,00", "zzgl. 19 % MwSt. | 38,00", "Gesamtsumme | 238,00"}, "200.00", "238.00"},
      {{"Gesamtsumme | 238,00", "Gesamtsumme | 238,00"}, "", "238.00"},
      {{"Gesamtsumme brutto | 238,00", "zzgl. 19 % MwSt. | 38,00", "Gesamtsumme brutto | 300,00"}, "", "238.00"},
  };
  for (const Fall& f : faelle) {
    // Names the case by its first line in a failure message; two cases share the same second and
    // third line.
    SCOPED_TRACE(f.zeilen.front());
    leser l = summen(f.zeilen);
    EXPECT_EQ(l.daten.summen.netto, f.netto);
    EXPECT_EQ(l.daten.summen.brutto, f.brutto);
  }
}

TEST(Summen, BezeichnungenAusDerPraxis) {
  struct Fall {
    std::string_view name;
    std::vector<std::string_view> zeilen;
    // Compared as a whole, so each case also states which totals must stay empty. That matters
    // most for the lines that only look like totals.
    rechnung::Summen summen;
    std::vector<rechnung::Nachlass> nachlaesse;
    // Only the number is checked here; the content of tax lines has a test of its own.
    size_t steuerzeilen;
  };
  // A tax total goes to summen.steuer when tax lines precede it, as 9.06 + 12.25 = 21.31, but
  // "MwSt. gesamt" on its own becomes a tax line. Words for payment outrank the net word: "Netto a
  // pagare" and "Net à payer" are amounts due. Zero amounts create no entries, and spaces torn
  // into a word by wide printing are bridged. "Abschlag" may mean a discount or an instalment, so
  // without a percentage or other evidence it is left out. English figures such as 1,234.56 are
  // read with the point as decimal mark.
  const Fall faelle[] = {
      {"netto trotz Rechnungssumme",
       {"Rechnungssumme ohne USt. | 473,00", "Rechnungssumme Brutto (inkl. USt.) | 562,87"},
       {.netto = "473.00", .brutto = "562.87"},
       {},
       0},
      {"netto exklusive", {"Rechnungssumme Netto (exkl. USt.) | 193,83"}, {.netto = "193.83"}, {}, 0},
      {"englisch netto", {"Net total: 496.00 €"}, {.netto = "496.00"}, {}, 0},
      {"Stückpreis unter einer Zeile ist keine Summe", {"Bruttopreis : 9,90", "Bruttosumme | 529,87"},
       {.brutto = "529.87"}, {}, 0},
      {"Summen der Zu- und Abschläge und Nullbeträge",
       {"Gesamtbetrag der Zuschläge | 30,00", "Gesamtbetrag der Abschläge | -0,00", "Rabatt | 0,00",
        "Erhaltene Anzahlungen | -0,00"},
       {},
       {},
       0},
      {"Steuerbetrag ohne Steuerwort", {"Steuerbetrag in | EUR | 56,87"}, {.steuer = "56.87"}, {}, 0},
      {"Summe der Steuerzeilen",
       {"zzgl. Umsatzsteuer 7% von 129,37 | 9,06", "zzgl. Umsatzsteuer 19% von 64,46 | 12,25",
        "Summe Umsatzsteuer | 21,31"},
       {.steuer = "21.31"},
       {},
       2},
      {"Steuersumme ohne Steuerzeilen ist eine Steuerzeile", {"MwSt. gesamt | 19,00"}, {}, {}, 1},
      {"gesperrt gedruckt", {"Br uttosumme | 235,62", "Zahlbetr ag | 235,62"},
       {.brutto = "235.62", .zahlbetrag = "235.62"}, {}, 0},
      {"Abschlag mit Prozent und Steuersatz",
       {"Abschlag 2,00% | Basisbetrag: | 19 % UST (S) | 0,10"},
       {},
       {{.grund = "Abschlag 2,00% Basisbetrag: 19 % UST (S)", .prozent = "2", .betrag = "0.10", .steuersatz = "19",
         .kategorie = "S"}},
       0},
      {"Kosten mit Steuersatz",
       {"Transportkosten | 19 | % UST (S) | 3,00"},
       {},
       {{.grund = "Transportkosten 19 % UST (S)", .betrag = "-3.00", .steuersatz = "19", .kategorie = "S"}},
       0},
      {"Abschlag ohne Prozent bleibt offen", {"Abschlag gemäß Vereinbarung | 500,00"}, {}, {}, 0},
      // French and English totals: "HT" is net, "TTC" gross; the head of the
      // tax breakdown carrying the net total is no gross total.
      {"französisch",
       {"Total HT | 624,90 €", "TVA 20,0 % | 124,98 €", "Total TTC | 749,88 €", "Net à payer | 749,88 €"},
       {.netto = "624.90", .brutto = "749.88", .zahlbetrag = "749.88"},
       {},
       1},
      {"französische Steueraufstellung",
       {"Taxe | Base | Montant | Total HT | -218,48 €", "Total taxes | -14,99 €", "Total TTC | -233,47 €",
        "Solde à payer | -233,47 €"},
       {.netto = "-218.48", .steuer = "-14.99", .brutto = "-233.47", .zahlbetrag = "-233.47"},
       {},
       0},
      {"französisch Zwischensumme und Restbetrag",
       {"Sous-total | 1\u202f000,00", "Montant TTC | 1\u202f200,00", "Montant dû | 200,00"},
       {.netto = "1000.00", .brutto = "1200.00", .zahlbetrag = "200.00"},
       {},
       0},
      {"englisch",
       {"Subtotal | 1,234.56", "VAT 19% | 234.57", "Total | 1,469.13", "Amount due | 1,469.13"},
       {.netto = "1234.56", .brutto = "1469.13", .zahlbetrag = "1469.13"},
       {},
       1},
      {"niederländisch",
       {"Subtotaal | 1.000,00", "BTW 21% | 210,00", "Totaal incl. BTW | 1.210,00", "Te betalen | 1.210,00"},
       {.netto = "1000.00", .brutto = "1210.00", .zahlbetrag = "1210.00"},
       {},
       1},
      {"italienisch",
       {"Imponibile | 1.000,00", "IVA 22% | 220,00", "Totale documento | 1.220,00", "Netto a pagare | 1.220,00"},
       {.netto = "1000.00", .brutto = "1220.00", .zahlbetrag = "1220.00"},
       {},
       1},
      {"englische Steuer ohne VAT", {"Net amount | 1,000.00", "Sales tax 8% | 80.00", "Total | 1,080.00"},
       {.netto = "1000.00", .brutto = "1080.00"},
       {},
       1},
  };
  for (const auto& f : faelle) {
    leser l = summen(f.zeilen);
    EXPECT_EQ(l.daten.summen, f.summen) << f.name;
    EXPECT_EQ(l.daten.nachlaesse, f.nachlaesse) << f.name;
    EXPECT_EQ(l.daten.steuern.size(), f.steuerzeilen) << f.name;
  }
}

// Real pages are laid out by position, so this table is given as cells with an x per text and a y
// per row. The rate sits between the base and the tax, and has no percent sign of its own because
// the heading carries it.
TEST(Summen, SteuertabelleMitSatzInDerMitte) {
  using test::T;
  using test::Z;
  // The heading "Warenwert" has no cell below it, so columns must be matched by position and not
  // by counting cells. The rows check out: 7 % of 275.00 is 19.25 and 19 % of 198.00 is 37.62. The
  // 56,87 under the table is the sum of both.
  leser l = test::leserAus(test::layout({
      {100, {{50, "Art (Kategorie)"}, {160, "Warenwert"}, {300, "Basisbetrag"}, {420, "USt. %"}, {470, "Steuerbetrag"}}},
      {112, {{50, "Umsatzsteuer"}, {135, "(S)"}, {330, "275,00"}, {450, "7"}, {510, "19,25"}}},
      {124, {{50, "Umsatzsteuer"}, {135, "(S)"}, {330, "198,00"}, {445, "19"}, {510, "37,62"}}},
      {140, {{300, "Belegsummen:"}}},
      {152, {{300, "Umsatzsteuer"}, {510, "56,87"}}},
  }));
  l.summenLesen(0);
  EXPECT_TRUE(l.steuertabelle);
  // The line "Umsatzsteuer 56,87" below the table must not turn up as a third entry.
  EXPECT_EQ(l.daten.steuern,
            (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "7", .basis = "275.00", .betrag = "19.25"},
                                                {.kategorie = "S", .satz = "19", .basis = "198.00", .betrag = "37.62"}}));
  // There is neither a gross column nor a gross line, and none is made up from base plus tax,
  // which would be 529.87.
  EXPECT_EQ(l.daten.summen.brutto, "");
}

TEST(Summen, SteuertabelleMitSatzImNamen) {
  // The first column is headed by the tax's name and its rows carry the rate
  // in words; the gross column is no tax amount.
  using test::T;
  using test::Z;
  // Figures are right-aligned while headings start further left, so the x of a cell does not equal
  // that of its heading. The table's gross amounts, 2.091,45 and 107,00, add up to the 2.198,45 of
  // the line below.
  leser l = test::leserAus(test::layout({
      {100, {{75, "Umsatzsteuer"}, {184, "Nettobetrag"}, {272, "Steuerbetrag"}, {365, "Bruttobetrag"}}},
      {112, {{75, "USt 19 %"}, {208, "1.757,52"}, {310, "333,93"}, {393, "2.091,45"}}},
      {124, {{75, "USt 7 %"}, {208, "100,00"}, {316, "7,00"}, {399, "107,00"}}},
      {140, {{316, "Rechnungsbetrag"}, {478, "2.198,45 €"}}},
  }));
  l.summenLesen(0);
  EXPECT_TRUE(l.steuertabelle);
  // The amounts have to be 333.93 and 7.00 from the tax column; taking the last column instead
  // would give 2091.45 and 107.00.
  EXPECT_EQ(l.daten.steuern,
            (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "19", .basis = "1757.52", .betrag = "333.93"},
                                                {.kategorie = "S", .satz = "7", .basis = "100.00", .betrag = "7.00"}}));
}

TEST(Summen, AbschnittssummenImGruppenmodus) {
  // Line 0 ended a table section; the section's block ends at the next header.
  auto lauf = [](std::string_view hauptSteuer) {
    leser l = test::leserAus(zeilenSeite({"Nettobetrag | 500,00", "Rabatt | 50,00", "MwSt 19 % | 95,00",
                                        "Pos. | Bezeichnung | Menge | Preis | Gesamt", "Nettobetrag | 1.000,00",
                                        hauptSteuer}));
    // Has to be set before the reading, which uses it to find where section blocks begin.
    l.summenZeilen = {0};
    l.summenLesen(4);
    return l;
  };
  leser mit = lauf("MwSt 19 % | 190,00");
  // The section's 500,00 must neither replace the invoice's net amount nor be added to it.
  EXPECT_EQ(mit.daten.summen.netto, "1000.00");
  // The section's discount is already inside the totals of the main block, so listing it again
  // would deduct 50.00 twice.
  EXPECT_TRUE(mit.daten.nachlaesse.empty());
  ASSERT_EQ(mit.daten.steuern.size(), 1u);
  EXPECT_EQ(mit.daten.steuern[0].betrag, "190.00");

  // Without a tax line in the main block the section's line is the only source for the tax and is
  // used instead. The section's discount stays out even then.
  leser ohne = lauf("Zahlbar sofort");
  ASSERT_EQ(ohne.daten.steuern.size(), 1u);
  EXPECT_EQ(ohne.daten.steuern[0].betrag, "95.00");
  EXPECT_TRUE(ohne.daten.nachlaesse.empty());
}

// An item table that splits the VAT on every row and carries the totals in
// its own last row: the rows are items at their net and rate, the last row
// the totals, where every column adds up; else the table is left to the
// other readers.
TEST(Summen, SteuerJeZeileMitSummenzeile) {
  using test::T;
  using test::Z;
  // Builds a row on the same x positions as the headings below. The totals row passes an empty
  // text for the rate, since a sum over several rates has none.
  auto reihe = [](double y, std::string text, std::string netto, std::string satz, std::string steuer, std::string brutto) {
    return Z{y, {{50, std::move(text)}, {250, std::move(netto)}, {330, std::move(satz)}, {400, std::move(steuer)}, {470, std::move(brutto)}}};
  };
  const Z kopf{100, {{50, "Leistung"}, {250, "Netto €"}, {330, "USt-Satz"}, {400, "USt €"}, {470, "Brutto €"}}};
  // The same columns headed by "Code" instead of a service: this makes it a table of taxes by key,
  // although its rows add up just as well.
  const Z code{100, {{50, "Code"}, {250, "Netto €"}, {330, "Satz"}, {400, "USt €"}, {470, "Brutto €"}}};
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    int ende;  // the totals row, or −1
  };
  // In the accepted cases the columns add up: 2162.00 + 78.00 + 639.00 = 2879.00 net, 410.78 +
  // 14.82 = 425.60 tax, 3304.60 gross. The second case has a totals row that is sound in itself,
  // 2200.00 + 410.78 = 2610.78, but its net is not the 2162.00 of the item. In the fourth, 7 % of
  // 2162.00 would be 151.34 and not 410.78.
  const Fall faelle[] = {
      {"Gewerbe zu 19 %, Wohnung steuerfrei",
       {kopf, reihe(114, "Gewerbemiete Laden", "2.162,00", "19 %", "410,78", "2.572,78"),
        reihe(128, "Stellplatz Hof", "78,00", "19,00 %", "14,82", "92,82"),
        reihe(142, "Wohnungsmiete 2. OG", "639,00", "0 %", "0,00", "639,00"),
        reihe(156, "Summe", "2.879,00", "", "425,60", "3.304,60"), {190, {{50, "Zahlbar bis zum 3. Werktag."}}}},
       4},
      {"die Summenzeile geht nicht auf",
       {kopf, reihe(114, "Gewerbemiete Laden", "2.162,00", "19 %", "410,78", "2.572,78"),
        reihe(128, "Summe", "2.200,00", "", "410,78", "2.610,78")},
       -1},
      {"mit Positionsnummern, die Summe unter ihnen",
       {Z{100, {{20, "Pos."}, {50, "Leistung"}, {250, "Netto €"}, {330, "USt-Satz"}, {400, "USt €"}, {470, "Brutto €"}}},
        Z{114, {{20, "1"}, {50, "Gewerbemiete Laden"}, {250, "2.162,00"}, {330, "19 %"}, {400, "410,78"}, {470, "2.572,78"}}},
        Z{128, {{20, "2"}, {50, "Stellplatz Hof"}, {250, "78,00"}, {330, "19 %"}, {400, "14,82"}, {470, "92,82"}}},
        Z{142, {{20, "3"}, {50, "Wohnungsmiete 2. OG"}, {250, "639,00"}, {330, "0 %"}, {400, "0,00"}, {470, "639,00"}}},
        Z{156, {{20, "Gesamt"}, {250, "2.879,00"}, {400, "425,60"}, {470, "3.304,60"}}}},
       4},
      {"der Satz ergibt die Steuer der Zeile nicht",
       {kopf, reihe(114, "Gewerbemiete Laden", "2.162,00", "7 %", "410,78", "2.572,78"),
        reihe(128, "Summe", "2.162,00", "", "410,78", "2.572,78")},
       -1},
      {"eine Steuertabelle nach Schlüsseln hat keine Positionen",
       {code, reihe(114, "A", "2.162,00", "19 %", "410,78", "2.572,78"),
        reihe(128, "Summe", "2.162,00", "", "410,78", "2.572,78")},
       -1},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    leser l = test::leserAus(test::layout(f.zeilen));
    ASSERT_EQ(l.steuerJeZeileLesen(), f.ende);
    // A refusal has to leave the data untouched; items or totals written before the checks failed
    // would mix with what the other readers find.
    if (f.ende < 0) {
      EXPECT_TRUE(l.daten.positionen.empty());
      EXPECT_TRUE(l.daten.summen.netto.empty());
      continue;
    }
    std::vector<std::pair<std::string, std::string>> positionen;
    // Description and net are joined into one text so that a single comparison covers name,
    // amount, rate and order.
    for (const auto& p : l.daten.positionen) positionen.emplace_back(p.beschreibung + " " + p.netto, p.steuersatz);
    EXPECT_EQ(positionen, (std::vector<std::pair<std::string, std::string>>{
                              {"Gewerbemiete Laden 2162.00", "19"}, {"Stellplatz Hof 78.00", "19"}, {"Wohnungsmiete 2. OG 639.00", "0"}}));
    EXPECT_EQ(l.daten.summen, (rechnung::Summen{.netto = "2879.00", .steuer = "425.60", .brutto = "3304.60"}));
    // Tax lines are gathered from the items by rate: 2162.00 + 78.00 = 2240.00 at 19 %, which
    // gives the 425.60. The exempt rent keeps an entry of its own with tax 0.00 and a reason.
    EXPECT_EQ(l.daten.steuern,
              (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "19", .basis = "2240.00", .betrag = "425.60"},
                                                  {.kategorie = "E", .satz = "0", .basis = "639.00", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}}));
    // Through the whole reading the amount due is the gross.
    const Ergebnis e = Auswerten(test::layout(f.zeilen));
    EXPECT_EQ(e.daten.summen.zahlbetrag, "3304.60");
    EXPECT_EQ(e.daten.positionen.size(), 3U);
  }
}

// The same table with the quantity and the price per unit left of the net
// ("Fläche / Anzahl | € je Einheit"), its header on one line or stacked over
// three: the quantity with its unit and the price are read where they give
// the net; a row without them is one unit at its net.
TEST(Summen, SteuerJeZeileMitMengeUndPreis) {
  using test::T;
  using test::Z;
  auto reihe = [](double y, std::vector<T> teile) { return Z{y, std::move(teile)}; };
  // A market hall letting stands at 19 %, one row at 7 %.
  const std::vector<Z> markthalle = {
      {200, {{75, "Mietobjekt"}, {218, "Fläche / Anzahl"}, {294, "€ je Einheit"}, {364, "Netto €"}, {413, "USt"}, {458, "USt €"}, {498, "Brutto €"}}},
      reihe(218, {{75, "Stand Nr. 14"}, {245, "36,50 m²"}, {319, "18,40"}, {366, "671,60"}, {406, "19 %"}, {451, "127,60"}, {504, "799,20"}}),
      reihe(235, {{75, "Lagerbox"}, {262, "4 Stk"}, {319, "25,00"}, {366, "100,00"}, {406, "19 %"}, {456, "19,00"}, {504, "119,00"}}),
      reihe(252, {{75, "Strompauschale"}, {371, "60,00"}, {406, "19 %"}, {456, "11,40"}, {510, "71,40"}}),
      reihe(269, {{75, "Frühstück Händler"}, {257, "20 Stk"}, {325, "4,50"}, {371, "90,00"}, {409, "7 %"}, {461, "6,30"}, {510, "96,30"}}),
      reihe(286, {{75, "Summe monatlich"}, {366, "921,60"}, {443, "164,30"}, {496, "1.085,90"}}),
  };
  // Premises let in part free of VAT, the header stacked over three lines.
  const Z gestapeltOben{149.5, {{258, "Fläche /"}, {326, "€ je"}}};
  // The middle line of the stacked header lies 4.5 below the upper and 4.5 above the lower one,
  // far closer than the item rows, which are 10 or more apart. "Fläche /" and "Anzahl" have to be
  // joined into one heading, and likewise "€ je" and "Einheit".
  const Z gestapeltMitte{154, {{75, "Gegenstand"}, {361, "Netto €"}, {409, "USt"}, {453, "USt €"}, {498, "Brutto €"}}};
  const Z gestapeltUnten{158.5, {{262, "Anzahl"}, {311, "Einheit"}}};
  // Holds the same headings in one line, so both layouts can be tested against the same body and
  // the same expected result.
  const Z einzeilig{154, {{75, "Gegenstand"}, {200, "Fläche / Anzahl"}, {275, "€ je Einheit"}, {361, "Netto €"}, {409, "USt"}, {453, "USt €"}, {498, "Brutto €"}}};
  // The lone "Wohnung" under the advance payment has no amounts and continues the description
  // above it. The products fit, for instance 210.40 × 6.85 = 1441.24 and 68.20 × 9.10 = 620.62,
  // and the rows without quantity and price count as one unit.
  const std::vector<Z> gemischt = {
      reihe(176, {{75, "Werkstatt UG"}, {246, "210,40 m²"}, {322, "6,85"}, {355, "1.441,24"}, {402, "19 %"}, {446, "273,84"}, {495, "1.715,08"}}),
      reihe(194, {{75, "Kellerabteil"}, {269, "2 Stk"}, {317, "35,00"}, {368, "70,00"}, {402, "19 %"}, {451, "13,30"}, {509, "83,30"}}),
      reihe(211, {{75, "Hausmeisterpauschale"}, {368, "95,00"}, {402, "19 %"}, {451, "18,05"}, {504, "113,05"}}),
      reihe(228, {{75, "Wohnung 1. OG (steuerfrei)"}, {252, "68,20 m²"}, {322, "9,10"}, {363, "620,62"}, {408, "0 %"}, {457, "0,00"}, {504, "620,62"}}),
      reihe(246, {{75, "Betriebskostenvorauszahlung"}, {363, "180,00"}, {408, "0 %"}, {457, "0,00"}, {504, "180,00"}}),
      reihe(256, {{75, "Wohnung"}}),
      reihe(274, {{75, "Summe monatlich"}, {350, "2.406,86"}, {433, "305,19"}, {485, "2.712,05"}}),
  };
  // The header is taken by value and extended, so the shared body stays unchanged for the next
  // case.
  auto mit = [](std::vector<Z> kopf, const std::vector<Z>& rumpf) {
    kopf.insert(kopf.end(), rumpf.begin(), rumpf.end());
    return kopf;
  };
  // The texts follow the pattern built in the loop below. Two blanks after a quantity of 1 are
  // intended: the unit is empty there, and the test insists that none is invented.
  const std::vector<std::string> gemischtePosten = {
      "Werkstatt UG | 210.4 m² × 6.85 = 1441.24 | 19", "Kellerabteil | 2 Stk × 35.00 = 70.00 | 19",
      "Hausmeisterpauschale | 1  × 95.00 = 95.00 | 19", "Wohnung 1. OG (steuerfrei) | 68.2 m² × 9.10 = 620.62 | 0",
      "Betriebskostenvorauszahlung Wohnung | 1  × 180.00 = 180.00 | 0"};
  // The 19 % base is 1441.24 + 70.00 + 95.00 = 1606.24 and the exempt base 620.62 + 180.00 =
  // 800.62; together they give the net total of 2406.86.
  const std::vector<rechnung::Steuerzeile> gemischteSteuern = {
      {.kategorie = "S", .satz = "19", .basis = "1606.24", .betrag = "305.19"},
      {.kategorie = "E", .satz = "0", .basis = "800.62", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}};
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::vector<std::string> posten;  // empty: the table is left to the other readers
    rechnung::Summen summen;
    std::vector<rechnung::Steuerzeile> steuern;
  };
  // In the last case 210.40 × 6.95 is 1462.28 instead of 1441.24. Net, tax, gross and the totals
  // row still agree, yet the one row whose quantity and price contradict its net is enough to
  // refuse the whole table.
  const Fall faelle[] = {
      {"Markthalle zu 19 % und 7 %", markthalle,
       {"Stand Nr. 14 | 36.5 m² × 18.40 = 671.60 | 19", "Lagerbox | 4 Stk × 25.00 = 100.00 | 19",
        "Strompauschale | 1  × 60.00 = 60.00 | 19", "Frühstück Händler | 20 Stk × 4.50 = 90.00 | 7"},
       {.netto = "921.60", .steuer = "164.30", .brutto = "1085.90"},
       {{.kategorie = "S", .satz = "19", .basis = "831.60", .betrag = "158.00"},
        {.kategorie = "S", .satz = "7", .basis = "90.00", .betrag = "6.30"}}},
      {"Kopf über drei Zeilen, steuerfreie Wohnung", mit({gestapeltOben, gestapeltMitte, gestapeltUnten}, gemischt),
       gemischtePosten, {.netto = "2406.86", .steuer = "305.19", .brutto = "2712.05"}, gemischteSteuern},
      {"derselbe Kopf in einer Zeile", mit({einzeilig}, gemischt), gemischtePosten,
       {.netto = "2406.86", .steuer = "305.19", .brutto = "2712.05"}, gemischteSteuern},
      {"Menge mal Preis ergibt den Nettobetrag nicht",
       mit({einzeilig}, {reihe(176, {{75, "Werkstatt UG"}, {246, "210,40 m²"}, {322, "6,95"}, {355, "1.441,24"}, {402, "19 %"}, {446, "273,84"}, {495, "1.715,08"}}),
                         reihe(194, {{75, "Summe"}, {355, "1.441,24"}, {446, "273,84"}, {495, "1.715,08"}})}),
       {}, {}, {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    leser l = test::leserAus(test::layout(f.zeilen));
    // Must run before the loop, since it is this call that fills the items.
    const int ende = l.steuerJeZeileLesen();
    std::vector<std::string> posten;
    for (const auto& p : l.daten.positionen) {
      posten.push_back(p.beschreibung + " | " + p.menge + " " + p.einheit + " × " + p.einzelpreis + " = " + p.netto + " | " + p.steuersatz);
    }
    EXPECT_EQ(posten, f.posten);
    if (f.posten.empty()) {
      EXPECT_EQ(ende, -1);
      continue;
    }
    // Every line of the page counts, those of a stacked header and the continuation line included:
    // three header lines and seven body lines put the totals row at 9.
    EXPECT_EQ(ende, static_cast<int>(f.zeilen.size()) - 1);
    EXPECT_EQ(l.daten.summen, f.summen);
    EXPECT_EQ(l.daten.steuern, f.steuern);
    const Ergebnis e = Auswerten(test::layout(f.zeilen));
    EXPECT_EQ(e.daten.summen.zahlbetrag, f.summen.brutto);
    ASSERT_EQ(e.daten.positionen.size(), f.posten.size());
    // A row without a quantity has no more evidence than its amounts.
    EXPECT_NE(e.felder.at("positionen.2").guete, rechnung::GueteSicher);
  }
}

// Deductions after the gross: a partial invoice deducted with its net, its
// VAT and its gross leaves the invoice's own totals alone, and instalments
// paid on account are deducted once.
TEST(Summen, AbzuegeNachDemBruttobetrag) {
  struct Fall {
    const char* name;
    std::vector<std::string_view> zeilen;
    std::string gezahlt;
  };
  // In the first case the instalment is printed in three steps, 500.00 + 95.00 = 595.00, and only
  // the last may be deducted: 2380.00 - 595.00 = 1785.00. In the second the same split stands in
  // one line, where the last of the three amounts is the gross: 2380.00 - 357.00 = 2023.00.
  const Fall faelle[] = {
      {"Abschlagsrechnung mit Netto, Steuer und Brutto",
       {"abzgl. 1. Abschlagsrechnung netto | 500,00", "zzgl. 19 % MwSt. | 95,00", "abzgl. 1. Abschlagsrechnung brutto | 595,00",
        "Restbetrag | 1.785,00"},
       "595.00"},
      {"geleistete Abschläge mit Netto, Steuer und Brutto in einer Zeile",
       {"geleistete Abschläge | 300,00 | 57,00 | 357,00", "Restbetrag | 2.023,00"}, "357.00"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The invoice's own totals come first and are the same for each case, 2000.00 + 380.00 =
    // 2380.00. What follows them must be seen as deductions because the gross has already been
    // stated.
    std::vector<std::string_view> zeilen = {"Summe netto | 2.000,00", "zzgl. 19 % MwSt. | 380,00", "Gesamtbetrag | 2.380,00"};
    zeilen.insert(zeilen.end(), f.zeilen.begin(), f.zeilen.end());
    leser l = summen(zeilen);
    EXPECT_EQ(l.daten.summen.netto, "2000.00");
    EXPECT_EQ(l.daten.summen.brutto, "2380.00");
    // The 95,00 has the form of an ordinary tax line at the same rate. It belongs to the deducted
    // invoice, so exactly one tax line may remain.
    EXPECT_EQ(l.daten.steuern, (std::vector<rechnung::Steuerzeile>{{.kategorie = "S", .satz = "19", .betrag = "380.00"}}));
    EXPECT_EQ(l.daten.summen.gezahlt, f.gezahlt);
  }
}

// Items with VAT code letters and a VAT table per code under them ("Code |
// Warenwert | Rabatt | Netto | MwSt | Brutto"): its header ends the items,
// and where a scan garbled the codes' rates ("A1l9%") its totals row still
// gives net, VAT and gross.
TEST(Summen, SteuertabelleNachCodes) {
  using test::Z;
  // The second spelling makes the rate of the first row unreadable, so the results cannot depend
  // on it. Both rounds expect the same figures.
  for (const std::string_view code : {"A 19 %", "A1l9%"}) {
    SCOPED_TRACE(code);
    // The tax table has its own column positions, different from those of the items, so its rows
    // cannot be read with the item header. Its totals row is consistent: 637.50 + 268.20 = 905.70,
    // 121.13 + 18.77 = 139.90, and together 1045.60.
    const std::vector<Z> zeilen = {
        {100, {{50, "Pos"}, {80, "Artikel"}, {300, "Menge"}, {380, "Preis"}, {450, "Betrag"}, {520, "St"}}},
        {114, {{50, "1"}, {80, "Suppe"}, {300, "18"}, {380, "14,90"}, {450, "268,20"}, {520, "B"}}},
        {128, {{50, "2"}, {80, "Servicepersonal"}, {300, "17"}, {380, "37,50"}, {450, "637,50"}, {520, "A"}}},
        {150, {{50, "Steuercode: A = 19 %, B = 7 %"}}},
        {170, {{80, "Code"}, {160, "Warenwert"}, {240, "Rabatt"}, {320, "Netto"}, {400, "MwSt"}, {470, "Brutto"}}},
        {184, {{80, std::string(code)}, {160, "637,50"}, {240, "0,00"}, {320, "637,50"}, {400, "121,13"}, {470, "758,63"}}},
        {198, {{80, "B7%"}, {160, "268,20"}, {240, "0,00"}, {320, "268,20"}, {400, "18,77"}, {470, "286,97"}}},
        {212, {{80, "Summe"}, {160, "905,70"}, {240, "0,00"}, {320, "905,70"}, {400, "139,90"}, {470, "1.045,60"}}}};
    const Ergebnis e = Auswerten(test::layout(zeilen));
    // Rows of the tax table that slipped into the items would show up here as a third position or
    // more.
    ASSERT_EQ(e.daten.positionen.size(), 2U);
    EXPECT_EQ(e.daten.summen.netto, "905.70");
    EXPECT_EQ(e.daten.summen.steuer, "139.90");
    EXPECT_EQ(e.daten.summen.brutto, "1045.60");
  }
}

// A fleet card statement: the day and the receipt in columns of their own
// left of the article, fuel by the litre with a price of three decimals,
// shop goods at 7 %, the VAT per row and the column sums as the last row.
TEST(Summen, ZeilenMitSteuerTagUndBelegVorDemArtikel) {
  using test::Z;
  // Both headings for the article column have to lead to the same result; everything else on the
  // page is identical.
  for (const char* titel : {"Artikel", "Produkt"}) {
    // The figures allow each row to be checked twice: 30.42 × 1.525 gives the net of 46.39, and 19
    // % of that is the tax of 8.81. The nets add up to 134.25, the taxes to 24.61 and the gross
    // amounts to 158.86, as in the last row.
    const auto daten = Auswerten(test::layout({
        {60, {{50, "Rechnung Nr. 26871868"}}},
        {236, {{73, "Datum"}, {113, "Beleg"}, {160, titel}, {288, "Menge"}, {331, "Preis"}, {375, "Netto"}, {406, "MwSt."}, {446, "MwSt.-Betrag"}, {516, "Brutto"}}},
        {250, {{73, "21.11."}, {113, "415517"}, {160, "Super E10"}, {282, "30,42 l"}, {323, "1,525"}, {370, "46,39"}, {408, "19,0"}, {472, "8,81"}, {513, "55,20"}}},
        {264, {{73, "23.11."}, {113, "881295"}, {160, "Diesel"}, {282, "63,18 l"}, {323, "1,272"}, {370, "80,36"}, {408, "19,0"}, {466, "15,27"}, {513, "95,63"}}},
        {278, {{73, "08.12."}, {113, "946855"}, {160, "Belegte Brötchen"}, {290, "2 Stk"}, {329, "3,75"}, {376, "7,50"}, {413, "7,0"}, {472, "0,53"}, {519, "8,03"}}},
        {336, {{73, "Summe Abrechnung"}, {363, "134,25"}, {464, "24,61"}, {506, "158,86"}}},
    })).daten;
    ASSERT_EQ(daten.positionen.size(), 3u) << titel;
    // Day and receipt number stand left of the article and must not run into its description.
    EXPECT_EQ(daten.positionen[0].beschreibung, "Super E10") << titel;
    EXPECT_EQ(daten.positionen[0].menge, "30.42") << titel;
    EXPECT_EQ(daten.positionen[0].einheit, "l") << titel;
    // The third decimal has to survive: rounded to 1.53 the price would give 46.54 and no longer
    // match the net of 46.39.
    EXPECT_EQ(daten.positionen[0].einzelpreis, "1.525") << titel;
    EXPECT_EQ(daten.positionen[2].beschreibung, "Belegte Brötchen") << titel;
    // The rate is printed as "7,0" and is stored without the idle decimal.
    EXPECT_EQ(daten.positionen[2].steuersatz, "7") << titel;
    EXPECT_EQ(daten.summen.netto, "134.25") << titel;
    EXPECT_EQ(daten.summen.steuer, "24.61") << titel;
    EXPECT_EQ(daten.summen.brutto, "158.86") << titel;
  }
}

// The same statement as a scan reads it: a rate whose comma was lost
// ("190"), a net whose comma was lost ("3168"), a net merged with its rate
// into one cell, the litre's "l" read as a last digit 1 (with the comma lost
// too: "71261"), a stray mark before a price. Each row's net +
// VAT = gross with the rate giving the VAT decides the one reading, the sums
// row confirms the columns; what was put right stays "unsicher".
TEST(Summen, ZeilenMitSteuerVomScan) {
  using test::Z;
  // The damaged cells are repaired by arithmetic. "45,621" becomes 45.62 l because 45.62 × 1.353 =
  // 61.72; "3168" becomes 31.68 because 31.68 + 6.02 = 37.70; "71261" becomes 71.26 l because
  // 71.26 × 1.452 = 103.47. The repaired nets then add up to the printed 329.06.
  const auto e = Auswerten(test::layout(
      {
          {60, {{50, "Rechnung Nr. 26871868"}}},
          {236, {{72, "Datum"}, {112, "Beleg"}, {158, "Artikel"}, {277, "Menge"}, {318, "Preis"}, {364, "Netto"}, {394, "MwSt."}, {433, "MwSt.-Betrag"}, {516, "Brutto"}}},
          {250, {{74, "12.06"}, {113, "682884"}, {160, "Super Plus"}, {271, "45,621"}, {313, "1,353"}, {359, "61,72"}, {397, "190"}, {456, "11,73"}, {514, "73,45"}}},
          {264, {{73, "20.06"}, {114, "596655"}, {160, "Super E10"}, {271, "24,311"}, {313, "1,303"}, {359, "3168"}, {397, "19,0"}, {460, "6,02"}, {514, "37,70"}}},
          {278, {{73, "29.06"}, {113, "822683"}, {160, "Diesel"}, {271, "70,751"}, {313, "1,407"}, {359, "99,55::19,0"}, {456, "18,91"}, {509, "118,46"}}},
          {292, {{73, "06.07"}, {113, "819619"}, {160, "Belegte Brötchen"}, {278, "2 Stk"}, {317, "3,10"}, {364, "6,20"}, {402, "7,0"}, {460, "0,43"}, {519, "6,63"}}},
          {306, {{74, "13.12"}, {115, "889059"}, {163, "Diesel"}, {276, "71261"}, {318, "1,452"}, {362, "103,47"}, {405, "19,0"}, {466, "19,66"}, {509, "123,13"}}},
          {320, {{74, "18.12"}, {115, "740911"}, {163, "Super E10"}, {276, "19,791"}, {318, ".1,336"}, {366, "26,44"}, {405, "19,0"}, {471, "5,02"}, {514, "31,46"}}},
          {336, {{73, "Summe Abrechnung"}, {350, "329,06"}, {448, "61,77"}, {498, "390,83"}}},
      },
      90));
  const auto& d = e.daten;
  ASSERT_EQ(d.positionen.size(), 6u);
  EXPECT_EQ(d.positionen[0].menge, "45.62");
  EXPECT_EQ(d.positionen[0].einheit, "l");
  EXPECT_EQ(d.positionen[0].steuersatz, "19");
  EXPECT_EQ(d.positionen[1].netto, "31.68");
  // Net and rate come out of the one cell "99,55::19,0": 19 % of 99.55 is 18.91, and the two add
  // up to the gross of 118.46.
  EXPECT_EQ(d.positionen[2].netto, "99.55");
  EXPECT_EQ(d.positionen[2].steuersatz, "19");
  // The one row without damage. Its unit is written out as "Stk", so no digit may be cut off the
  // quantity.
  EXPECT_EQ(d.positionen[3].menge, "2");
  EXPECT_EQ(d.positionen[3].steuersatz, "7");
  EXPECT_EQ(d.positionen[4].menge, "71.26");
  EXPECT_EQ(d.positionen[4].einheit, "l");
  EXPECT_EQ(d.positionen[5].menge, "19.79");
  // The mark before ".1,336" is dropped and the three decimals stay, since 19.79 × 1.336 = 26.44.
  EXPECT_EQ(d.positionen[5].einzelpreis, "1.336");
  EXPECT_EQ(d.summen.netto, "329.06");
  EXPECT_EQ(d.summen.steuer, "61.77");
  EXPECT_EQ(d.summen.brutto, "390.83");
  // Row 3 is left out because nothing in it had to be repaired. The others must keep the low grade
  // even though their sums agree, so that a user still looks at them.
  for (const char* pfad : {"positionen.0", "positionen.1", "positionen.2", "positionen.4", "positionen.5"}) {
    EXPECT_EQ(e.felder.at(pfad).guete, rechnung::GueteUnsicher) << pfad;
  }
  // An undamaged row on such a page is not fully certain either; the test leaves open which lower
  // grade it gets.
  EXPECT_NE(e.felder.at("positionen.3").guete, rechnung::GueteSicher);
}

}  // namespace
}  // namespace zelto::erkennung
