// Sums that do not add up: the gap named with both sides and the difference,
// and the values concerned never more than "unsicher" after the whole text
// path has run.
#include "internal/erkennung/luecken.h"

#include <gtest/gtest.h>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

rechnung::Position pos(std::string netto) { return {.menge = "1", .einzelpreis = netto, .netto = netto}; }

// 150,00 € net at 19 %, everything adding up.
rechnung::Daten stimmig() {
  rechnung::Daten d;
  d.waehrung = "EUR";
  d.positionen = {pos("100.00"), pos("50.00")};
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "150.00", .betrag = "28.50"}};
  d.summen = {.netto = "150.00", .steuer = "28.50", .brutto = "178.50", .gezahlt = "0.00", .zahlbetrag = "178.50"};
  return d;
}

// The totals of 160,00 € net that the same VAT row supports.
void netto160(rechnung::Daten& d) {
  d.steuern[0] = {.kategorie = "S", .satz = "19", .basis = "160.00", .betrag = "30.40"};
  d.summen = {.netto = "160.00", .steuer = "30.40", .brutto = "190.40", .gezahlt = "0.00", .zahlbetrag = "190.40"};
}

using Je = std::map<std::string, std::string, std::less<>>;

// The same sentence for each of the paths.
Je je(std::initializer_list<const char*> pfade, const std::string& text) {
  Je m;
  for (const char* p : pfade) m[p] = text;
  return m;
}

TEST(Luecken, JedeSummeDieNichtAufgehtMitBeidenSeitenUndDifferenz) {
  const std::string zeile = "Steuer 19 % auf 150,00 € ergibt 28,50 €, die Steuerzeile lautet 30,00 € (Differenz 1,50 €).";
  const std::string zeilen = "Die Steuerzeilen ergeben 30,00 €, die Umsatzsteuer lautet 28,50 € (Differenz 1,50 €).";
  struct Fall {
    const char* name;
    void (*aendern)(rechnung::Daten&);
    Je erwartet;
  };
  const Fall faelle[] = {
      {"alles stimmig", [](rechnung::Daten&) {}, {}},
      {"Positionen unter der Nettosumme", [](rechnung::Daten& d) { netto160(d); },
       je({"positionen.0", "positionen.1", "summen.netto"},
          "Die Positionen ergeben 150,00 €, die Nettosumme lautet 160,00 € (Differenz 10,00 €).")},
      // The document prints a charge: it is part of the net amount.
      {"Zuschlag gleicht aus",
       [](rechnung::Daten& d) {
         netto160(d);
         d.summen.nachlaesse = "-10.00";
       },
       {}},
      // Items printed with VAT under net totals: the sentence says which is which.
      {"Positionen brutto, Summen netto",
       [](rechnung::Daten& d) { d.positionen = {pos("119.00"), pos("59.50")}; },
       je({"positionen.0", "positionen.1", "summen.netto"},
          "Die Positionen ergeben 178,50 €, die Nettosumme lautet 150,00 € (Differenz 28,50 €). Das ist der "
          "Bruttobetrag: Die Positionsbeträge enthalten die Umsatzsteuer, die Summen sind netto.")},
      {"Rabatt gleicht nicht aus", [](rechnung::Daten& d) { d.nachlaesse = {{.grund = "Rabatt", .betrag = "5.00"}}; },
       je({"positionen.0", "positionen.1", "summen.netto"},
          "Die Positionen mit Rabatten und Zuschlägen ergeben 145,00 €, die Nettosumme lautet 150,00 € "
          "(Differenz 5,00 €).")},
      {"Steuerzeile falsch gerechnet", [](rechnung::Daten& d) { d.steuern[0].betrag = "30.00"; },
       {{"steuern.0", zeile + " " + zeilen}, {"summen.steuer", zeilen}}},
      {"ein Cent Rundung ist keine Lücke",
       [](rechnung::Daten& d) {
         d.steuern[0].satz = "7";
         d.steuern[0].betrag = "10.51";
         d.summen.steuer = "10.51";
         d.summen.brutto = d.summen.zahlbetrag = "160.51";
       },
       {}},
      {"Netto und Steuer ergeben nicht brutto",
       [](rechnung::Daten& d) { d.summen.brutto = d.summen.zahlbetrag = "180.00"; },
       je({"summen.netto", "summen.steuer", "summen.brutto"},
          "Nettosumme und Umsatzsteuer ergeben 178,50 €, der Bruttobetrag lautet 180,00 € (Differenz 1,50 €).")},
      {"Zahlbetrag ohne Zahlung", [](rechnung::Daten& d) { d.summen.zahlbetrag = "170.00"; },
       je({"summen.zahlbetrag"}, "Der Bruttobetrag lautet 178,50 €, der Zahlbetrag lautet 170,00 € (Differenz 8,50 €).")},
      {"Zahlbetrag nach Anzahlung",
       [](rechnung::Daten& d) {
         d.summen.gezahlt = "78.50";
         d.summen.zahlbetrag = "90.00";
       },
       je({"summen.zahlbetrag", "summen.gezahlt"},
          "Der Bruttobetrag abzüglich bereits gezahlter 78,50 € ergibt 100,00 €, der Zahlbetrag lautet 90,00 € "
          "(Differenz 10,00 €).")},
      {"andere Währung beim Code",
       [](rechnung::Daten& d) {
         d.waehrung = "CHF";
         d.summen.zahlbetrag = "170.00";
       },
       je({"summen.zahlbetrag"},
          "Der Bruttobetrag lautet 178,50 CHF, der Zahlbetrag lautet 170,00 CHF (Differenz 8,50 CHF).")},
      // Amounts that add up but cannot stand beside each other: a deduction
      // read as a negative VAT, a gross amount below the net amount.
      {"negative Steuer bei positivem Netto",
       [](rechnung::Daten& d) {
         d.steuern.clear();
         d.summen.steuer = "-28.50";
         d.summen.brutto = d.summen.zahlbetrag = "121.50";
       },
       je({"summen.netto", "summen.steuer", "summen.brutto"},
          "Nettosumme 150,00 €, Umsatzsteuer -28,50 € und Bruttobetrag 121,50 € widersprechen sich im Vorzeichen: Die "
          "Steuer hat das Vorzeichen der Nettosumme, der Bruttobetrag liegt nicht näher an null als sie.")},
      {"Brutto unter dem Netto ohne Steuer",
       [](rechnung::Daten& d) {
         d.steuern.clear();
         d.summen.steuer.clear();
         d.summen.brutto = d.summen.zahlbetrag = "100.00";
       },
       je({"summen.netto", "summen.steuer", "summen.brutto"},
          "Nettosumme 150,00 €, Umsatzsteuer – und Bruttobetrag 100,00 € widersprechen sich im Vorzeichen: Die Steuer "
          "hat das Vorzeichen der Nettosumme, der Bruttobetrag liegt nicht näher an null als sie.")},
      {"Gutschrift mit einheitlichem Vorzeichen",
       [](rechnung::Daten& d) {
         d.positionen = {pos("-100.00"), pos("-50.00")};
         d.steuern[0].basis = "-150.00";
         d.steuern[0].betrag = "-28.50";
         d.summen = {.netto = "-150.00", .steuer = "-28.50", .brutto = "-178.50", .gezahlt = "0.00", .zahlbetrag = "-178.50"};
       },
       {}},
      // What does not read is no gap: the record's check names it.
      {"Position ohne Betrag", [](rechnung::Daten& d) { d.positionen[1].netto.clear(); }, {}},
  };
  for (const Fall& f : faelle) {
    rechnung::Daten d = stimmig();
    f.aendern(d);
    EXPECT_EQ(luecken(d), f.erwartet) << f.name;
  }
}

// Items that do not add up to the net amount, read by the whole text path:
// the statuses are weighed after the last step of the table, so the items,
// and the net amount are "unsicher" and say why.
TEST(Luecken, PositionenDieNichtAufgehenBleibenUnsicherMitHinweis) {
  const Ergebnis e = Auswerten(test::textseite({
      "Muster Werkstatt GmbH · Hauptstraße 1 · 24103 Kiel",
      "Kunde AG",
      "Bahnhofstraße 7",
      "20095 Hamburg",
      "Rechnung",
      "Rechnungsnummer: R-2024-118",
      "Rechnungsdatum: 14.03.2024",
      "Pos. | Beschreibung | Menge | Einzelpreis | Gesamt",
      "1 | Wartung Anlage | 2 | 50,00 | 100,00",
      "2 | Austausch Filter | 1 | 40,00 | 40,00",
      "Nettosumme | 150,00",
      "USt 19 % | 28,50",
      "Gesamtbetrag | 178,50",
  }));
  ASSERT_EQ(e.daten.positionen.size(), 2U);
  ASSERT_EQ(e.daten.summen.netto, "150.00");
  const std::string luecke = "Die Positionen ergeben 140,00 €, die Nettosumme lautet 150,00 € (Differenz 10,00 €).";
  for (const char* pfad : {"positionen.0", "positionen.1", "summen.netto"}) {
    const auto st = e.felder.find(pfad);
    ASSERT_NE(st, e.felder.end()) << pfad;
    EXPECT_EQ(st->second.guete, rechnung::GueteUnsicher) << pfad;
    EXPECT_TRUE(st->second.hinweis.starts_with(luecke + " Bitte prüfen.")) << pfad << ": " << st->second.hinweis;
  }
}

// Totals that add up but cannot be (a deduction printed with the VAT's
// label, its minus read): while no reading of the amounts holds, they stay
// as read, "unsicher", the note naming the contradiction; where the amounts
// hold another reading (the VAT and the gross printed as well), it is taken.
TEST(Luecken, UnmoeglicheSummenBleibenUnsicherOderWeichen) {
  const std::vector<std::string_view> kopf = {"Muster Werkstatt GmbH · Hauptstraße 1 · 24103 Kiel", "Rechnung",
                                              "Rechnungsnummer: R-2024-119", "Pos. | Beschreibung | Menge | Einzelpreis | Gesamt",
                                              "1 | Wartung Anlage | 2 | 500,00 | 1.000,00"};
  auto lesen = [&](std::vector<std::string_view> summen) {
    std::vector<std::string_view> z = kopf;
    z.insert(z.end(), summen.begin(), summen.end());
    return ausText(test::modell(R"({"seiten": [)" + test::seiteJson(z) + "]}").Seiten);
  };
  const Ergebnis offen = lesen({"Nettosumme | 1.000,00", "USt 19 % | -190,00", "Gesamtbetrag | 810,00"});
  for (const char* pfad : {"summen.netto", "summen.steuer", "summen.brutto"}) {
    const auto st = offen.felder.find(pfad);
    ASSERT_NE(st, offen.felder.end()) << pfad;
    EXPECT_EQ(st->second.guete, rechnung::GueteUnsicher) << pfad;
    EXPECT_NE(st->second.hinweis.find("Nettosumme 1.000,00 €, Umsatzsteuer -190,00 € und Bruttobetrag 810,00 €"),
              std::string::npos)
        << pfad << ": " << st->second.hinweis;
  }
  const Ergebnis gewichen = lesen({"Nettosumme | 1.000,00", "USt 19 % | -190,00", "Gesamtbetrag | 810,00",
                                   "davon Umsatzsteuer 19 % | 190,00", "Rechnungsbetrag brutto | 1.190,00"});
  EXPECT_EQ(gewichen.daten.summen.netto, "1000.00");
  EXPECT_EQ(gewichen.daten.summen.steuer, "190.00");
  EXPECT_EQ(gewichen.daten.summen.brutto, "1190.00");
}

// The last weighing sees the record as the last step left it: an item
// changed after the arithmetic, and a computed total without evidence of its
// own, both in the gap; weighed twice, the note names the gap once.
TEST(Luecken, LetzteWaegungNachAllenSchritten) {
  leser l = test::leserAus(test::textseite({"Rechnung"}));
  l.daten.positionen = {pos("100.00"), pos("50.00")};
  l.daten.steuern = {{.kategorie = "S", .satz = "19", .basis = "150.00", .betrag = "28.50"}};
  l.daten.summen = {.netto = "150.00", .steuer = "28.50", .brutto = "178.50", .zahlbetrag = "178.50"};
  for (const char* pfad : {"positionen.0", "positionen.1", "steuern.0", "summen.steuer", "summen.brutto"}) {
    l.setzen(pfad, Nachweis{.regel = "test.label", .labelRang = 1}, &l.zeilen[0]);
  }
  l.berechnet("summen.netto", "Aus den Positionen berechnet.");
  statusAusBelegen(l);
  ASSERT_EQ(l.felder.at("positionen.1").guete, rechnung::GueteWahrscheinlich);

  l.daten.positionen[1].netto = l.daten.positionen[1].einzelpreis = "40.00";
  statusFestlegen(l);
  statusFestlegen(l);
  const std::string luecke = "Die Positionen ergeben 140,00 €, die Nettosumme lautet 150,00 € (Differenz 10,00 €).";
  for (const char* pfad : {"positionen.0", "positionen.1", "summen.netto"}) {
    const rechnung::Feldstatus& st = l.felder.at(pfad);
    EXPECT_EQ(st.guete, rechnung::GueteUnsicher) << pfad;
    EXPECT_TRUE(st.hinweis.starts_with(luecke + " Bitte prüfen.")) << pfad << ": " << st.hinweis;
    EXPECT_EQ(st.hinweis.find(luecke, 1), std::string::npos) << pfad << ": " << st.hinweis;
  }
  EXPECT_EQ(l.felder.at("summen.netto").quelle, rechnung::QuelleBerechnet);
  EXPECT_NE(l.felder.at("summen.netto").hinweis.find("Aus den Positionen berechnet."), std::string::npos);
}

}  // namespace
}  // namespace zelto::erkennung
