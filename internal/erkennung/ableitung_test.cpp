// The steps that complete the record: reverse charge, derived amounts, the
// arithmetic cross-check and the service period.
#include <gtest/gtest.h>

#include "internal/erkennung/luecken.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_tabelle.h"

namespace zelto::erkennung {
namespace {

using rechnung::Feldstatus;
using rechnung::Nachlass;
using rechnung::Position;
using rechnung::Steuerzeile;

leser leerer(std::initializer_list<std::string_view> zeilen = {"Rechnung"}) {
  return test::leserAus(test::textseite(zeilen));
}

Position pos(std::string netto, std::string satz = "", std::string beschreibung = "Ware") {
  return {.beschreibung = std::move(beschreibung), .steuersatz = std::move(satz), .netto = std::move(netto)};
}

TEST(Ableitung, Steuerschuldnerschaft) {
  leser l = leerer({"Rechnung", "Die Steuerschuldnerschaft geht auf den Leistungsempfänger über."});
  l.daten.summen.netto = "500.00";
  l.steuerHinweis();
  ASSERT_EQ(l.daten.steuern.size(), 1u);
  EXPECT_EQ(l.daten.steuern[0],
            (Steuerzeile{.kategorie = "AE",
                         .satz = "0",
                         .betrag = "0.00",
                         .befreiungsgrund = "Steuerschuldnerschaft des Leistungsempfängers (§ 13b UStG)"}));
  EXPECT_EQ(l.felder.at("steuern.0"),
            (Feldstatus{.guete = "wahrscheinlich",
                        .quelle = "text",
                        .hinweis = "Aus dem Hinweis zur Steuerschuldnerschaft (§ 13b UStG).",
                        .seite = 1}));
  EXPECT_EQ(l.daten.summen.steuer, "0.00");
  // The derivations then give the single line the known net amount as its base.
  l.ergaenzen();
  EXPECT_EQ(l.daten.steuern[0].basis, "500.00");
  EXPECT_EQ(l.felder.at("steuern.0").hinweis, "Bemessungsgrundlage berechnet.");
  EXPECT_EQ(l.felder.at("steuern.0").guete, "wahrscheinlich");

  // Tax lines already read: nothing changes.
  leser m = leerer({"Reverse Charge nach § 13b UStG"});
  m.daten.steuern = {{.kategorie = "S", .satz = "19", .betrag = "19.00"}};
  m.steuerHinweis();
  EXPECT_EQ(m.daten.steuern.size(), 1u);
  EXPECT_EQ(m.daten.steuern[0].kategorie, "S");
  EXPECT_EQ(m.daten.summen.steuer, "");
}

// A note that says why no VAT is shown: the VAT is zero; a note that the
// buyer owes it gives a line of category AE. Without a note, or with VAT read,
// nothing changes.
TEST(Ableitung, SteuerHinweisOhneSteuerzeile) {
  struct Fall {
    const char* zeile;
    const char* steuerGelesen;
    const char* steuer;
    const char* kategorie;  // of the one VAT line set, "" for none
  };
  const Fall faelle[] = {
      {"Gemäß § 19 UStG wird keine Umsatzsteuer erhoben.", "", "0.00", ""},
      {"Die Leistung ist nach § 4 Nr. 21 UStG umsatzsteuerfrei.", "", "0.00", ""},
      {"Berechnet nach der Gebührenordnung für Zahnärzte (GOZ)", "", "0.00", ""},
      {"Reverse charge: the recipient is liable for VAT.", "", "0.00", "AE"},
      {"Gemäß § 19 UStG wird keine Umsatzsteuer erhoben.", "12.00", "12.00", ""},
      {"Zahlbar ohne Abzug bis zum 30.06.", "", "", ""},
  };
  for (const Fall& f : faelle) {
    leser l = leerer({"Honorarabrechnung", f.zeile});
    l.daten.summen.steuer = f.steuerGelesen;
    l.steuerHinweis();
    EXPECT_EQ(l.daten.summen.steuer, f.steuer) << f.zeile;
    EXPECT_EQ(l.daten.steuern.empty() ? "" : l.daten.steuern[0].kategorie, f.kategorie) << f.zeile;
  }
}

TEST(Ableitung, SaetzeUndKategorien) {
  leser l = leerer();
  l.daten.positionen = {pos("100.00", "19"), pos("60.00")};
  l.daten.steuern = {{.kategorie = "S", .satz = "7", .betrag = "3.50"}};
  l.daten.nachlaesse = {{.grund = "Rabatt", .betrag = "5.00"}};
  l.ergaenzen();
  const auto& p = l.daten.positionen;
  EXPECT_EQ(p[0].kategorie, "S");
  EXPECT_EQ(p[1].steuersatz, "7");
  EXPECT_EQ(p[1].kategorie, "S");
  // The items had one distinct rate of their own before the filling.
  EXPECT_EQ(l.daten.nachlaesse[0], (Nachlass{.grund = "Rabatt", .betrag = "5.00", .steuersatz = "19", .kategorie = "S"}));
  EXPECT_EQ(l.daten.summen.nachlaesse, "5.00");
  EXPECT_EQ(l.daten.summen.positionen, "160.00");
  EXPECT_EQ(l.daten.summen.netto, "155.00");
  EXPECT_EQ(l.felder.at("summen.netto"),
            (Feldstatus{.guete = "wahrscheinlich", .quelle = "berechnet", .hinweis = "Aus Positionen und Rabatten berechnet."}));

  // A zero rate names no category.
  leser null = leerer();
  null.daten.positionen = {pos("10.00", "0"), pos("10.00", "-5")};
  null.ergaenzen();
  EXPECT_EQ(null.daten.positionen[0].kategorie, "");
  EXPECT_EQ(null.daten.positionen[1].kategorie, "S");

  // Items without rates and one tax line: the allowance takes the line's rate.
  leser m = leerer();
  m.daten.positionen = {pos("100.00")};
  m.daten.steuern = {{.kategorie = "E", .satz = "0", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}};
  m.daten.nachlaesse = {{.grund = "Rabatt", .betrag = "5.00"}};
  m.ergaenzen();
  EXPECT_EQ(m.daten.nachlaesse[0].steuersatz, "0");
  EXPECT_EQ(m.daten.nachlaesse[0].kategorie, "E");
}

// A tax column of keys explained in the VAT table: each key becomes the rate
// whose base its items add up to; keys that do not add up stay as read.
TEST(Ableitung, SteuerschluesselDerPositionen) {
  const std::vector<Steuerzeile> tabelle = {{.kategorie = "S", .satz = "19", .basis = "300.00", .betrag = "57.00"},
                                            {.kategorie = "S", .satz = "7", .basis = "50.00", .betrag = "3.50"}};
  struct Fall {
    std::string name;
    std::vector<Position> positionen;
    std::vector<std::string> saetze;
  };
  const Fall faelle[] = {
      {"Schlüssel 1 und 2", {pos("100.00", "1"), pos("200.00", "1"), pos("50.00", "2")}, {"19", "19", "7"}},
      {"Sätze wie die Tabelle", {pos("300.00", "19"), pos("50.00", "7")}, {"19", "7"}},
      {"Summe passt zu keiner Basis", {pos("100.00", "1"), pos("250.00", "2")}, {"1", "2"}},
  };
  for (const auto& f : faelle) {
    leser l = leerer();
    l.daten.positionen = f.positionen;
    l.daten.steuern = tabelle;
    l.ergaenzen();
    std::vector<std::string> saetze;
    for (const Position& p : l.daten.positionen) saetze.push_back(p.steuersatz);
    EXPECT_EQ(saetze, f.saetze) << f.name;
  }
}

TEST(Ableitung, BasenUndSummen) {
  // Net read, no allowances, two lines without bases: the items of each rate.
  leser l = leerer();
  l.daten.positionen = {pos("100.00", "19"), pos("40.00", "7"), pos("60.00", "19")};
  l.daten.steuern = {{.kategorie = "S", .satz = "19", .betrag = "30.40"},
                     {.kategorie = "S", .satz = "7", .betrag = "2.80"},
                     {.kategorie = "S", .satz = "16", .betrag = "0.00"}};
  l.daten.summen.netto = "200.00";
  l.ergaenzen();
  EXPECT_EQ(l.daten.steuern[0].basis, "160.00");
  EXPECT_EQ(l.daten.steuern[1].basis, "40.00");
  EXPECT_EQ(l.daten.steuern[2].basis, "0.00");
  EXPECT_EQ(l.daten.summen.steuer, "33.20");
  EXPECT_EQ(l.felder.at("summen.steuer").hinweis, "Summe der Steuerzeilen.");
  EXPECT_EQ(l.daten.summen.gezahlt, "0.00");

  // One item without a net amount: no total, no computed net, bases still computed.
  leser m = leerer();
  m.daten.positionen = {pos("100.00", "19"), pos("", "7")};
  m.daten.steuern = {{.kategorie = "S", .satz = "19", .betrag = "19.00"}, {.kategorie = "S", .satz = "7", .betrag = "0.00"}};
  m.ergaenzen();
  EXPECT_EQ(m.daten.summen.positionen, "");
  EXPECT_EQ(m.daten.summen.netto, "");
  EXPECT_EQ(m.daten.steuern[0].basis, "100.00");
  EXPECT_EQ(m.daten.steuern[1].basis, "0.00");

  // Several lines and allowances: the bases stay open.
  leser n = leerer();
  n.daten.positionen = {pos("100.00", "19"), pos("100.00", "7")};
  n.daten.steuern = {{.kategorie = "S", .satz = "19", .betrag = "17.10"}, {.kategorie = "S", .satz = "7", .betrag = "6.30"}};
  n.daten.nachlaesse = {{.grund = "Rabatt", .betrag = "20.00"}};
  n.ergaenzen();
  EXPECT_EQ(n.daten.steuern[0].basis, "");
  EXPECT_EQ(n.daten.summen.netto, "180.00");
}

TEST(Ableitung, BruttoUndVorzeichenDerNachlaesse) {
  // Net and tax read, no gross: the gross follows, and the payable amount from it.
  leser l = leerer();
  l.daten.summen.netto = "100.00";
  l.daten.summen.steuer = "19.00";
  l.ergaenzen();
  EXPECT_EQ(l.daten.summen.brutto, "119.00");
  EXPECT_EQ(l.felder.at("summen.brutto"), (Feldstatus{.guete = "wahrscheinlich",
                                                      .quelle = "berechnet",
                                                      .hinweis = "Aus Nettobetrag und Steuer berechnet."}));
  EXPECT_EQ(l.daten.summen.zahlbetrag, "119.00");

  // A correction of negative items prints its allowances without sign.
  struct Fall {
    std::string netto;
    std::vector<std::string> nachlaesse;
    std::string summe;
  };
  const Fall faelle[] = {
      {"-7.67", {"-0.15", "-0.08"}, "-0.23"},
      {"-8.13", {"0.15", "0.08"}, "0.23"},  // the amounts as printed fit
      {"-9.00", {"0.15", "0.08"}, "0.23"},  // neither fits: as printed
  };
  for (const auto& f : faelle) {
    leser k = leerer();
    k.daten.positionen = {pos("-5.00", "19"), pos("-2.90", "7")};
    k.daten.nachlaesse = {{.grund = "Abschlag", .betrag = "0.15"}, {.grund = "Abschlag", .betrag = "0.08"}};
    k.daten.summen.netto = f.netto;
    k.ergaenzen();
    EXPECT_EQ(k.daten.nachlaesse[0].betrag, f.nachlaesse[0]) << f.netto;
    EXPECT_EQ(k.daten.nachlaesse[1].betrag, f.nachlaesse[1]) << f.netto;
    EXPECT_EQ(k.daten.summen.nachlaesse, f.summe) << f.netto;
  }
}

TEST(Ableitung, ZahlbetragUndErstattung) {
  struct Fall {
    std::string brutto, zahlbetrag, gezahlt;
    bool erstattung;
    std::string ergebnis, quelle, hinweis;
  };
  const std::string erstattet = "Als Erstattung ausgewiesen; im Modell mit negativem Vorzeichen wie der Rechnungsbetrag.";
  const Fall faelle[] = {
      {"-119.00", "119.00", "", true, "-119.00", "text", erstattet},
      // Not a refund: the payable amount keeps its print, and its note names the gap.
      {"-119.00", "119.00", "", false, "119.00", "text",
       "Der Bruttobetrag lautet -119,00 €, der Zahlbetrag lautet 119,00 € (Differenz 238,00 €). Bitte prüfen."},
      {"119.00", "", "", false, "119.00", "berechnet", "Bruttobetrag abzüglich bereits gezahlt."},
      {"119.00", "", "19.00", false, "100.00", "berechnet", "Bruttobetrag abzüglich bereits gezahlt."},
  };
  for (const auto& f : faelle) {
    leser l = leerer();
    l.daten.summen.brutto = f.brutto;
    l.daten.summen.zahlbetrag = f.zahlbetrag;
    l.daten.summen.gezahlt = f.gezahlt;
    if (!f.zahlbetrag.empty()) l.setzen("summen.zahlbetrag", Nachweis{.regel = "test.label", .labelRang = 1}, &l.zeilen[0]);
    l.erstattung = f.erstattung;
    l.ergaenzen();
    statusFestlegen(l);
    EXPECT_EQ(l.daten.summen.zahlbetrag, f.ergebnis) << f.brutto << " " << f.zahlbetrag;
    EXPECT_EQ(l.felder.at("summen.zahlbetrag").quelle, f.quelle);
    EXPECT_EQ(l.felder.at("summen.zahlbetrag").hinweis, f.hinweis);
    EXPECT_EQ(l.daten.summen.gezahlt, f.gezahlt.empty() ? "0.00" : f.gezahlt);
  }
}

TEST(Ableitung, RechnerischeProbe) {
  auto lauf = [](std::string brutto) {
    leser l = leerer();
    l.daten.positionen = {pos("100.00", "19"), pos("50.00", "19")};
    l.daten.steuern = {{.kategorie = "S", .satz = "19", .betrag = "28.50"}};
    l.daten.summen.netto = "150.00";
    l.daten.summen.brutto = std::move(brutto);
    for (const char* pfad : {"positionen.0", "positionen.1", "steuern.0", "summen.netto", "summen.brutto"}) {
      l.setzen(pfad, Nachweis{.regel = "test.label", .labelRang = 1}, &l.zeilen[0]);
    }
    l.felder["summen.netto"].hinweis = "Vom Beleg.";
    l.ergaenzen();
    statusFestlegen(l);
    return l;
  };
  leser l = lauf("178.50");
  EXPECT_EQ(l.felder.at("summen.netto").guete, "sicher");
  EXPECT_EQ(l.felder.at("summen.netto").hinweis, "Vom Beleg. Rechnerisch geprüft.");
  EXPECT_EQ(l.felder.at("summen.brutto").hinweis, "Rechnerisch geprüft.");
  EXPECT_EQ(l.felder.at("steuern.0").guete, "sicher");
  // A line's amount is checked, its description is not: the line is never certain.
  EXPECT_EQ(l.felder.at("positionen.1").guete, "wahrscheinlich");
  // Computed totals keep their quality.
  EXPECT_EQ(l.felder.at("summen.positionen").guete, "wahrscheinlich");
  EXPECT_EQ(l.felder.at("summen.zahlbetrag").guete, "wahrscheinlich");

  // A gross amount that does not add up: the net and gross amounts read stay
  // uncertain, their notes naming the gap, even the net amount that the items
  // confirm; the items that add up are as likely as before.
  leser falsch = lauf("180.00");
  for (const char* pfad : {"summen.netto", "summen.brutto"}) {
    EXPECT_EQ(falsch.felder.at(pfad).guete, "unsicher") << pfad;
    EXPECT_TRUE(falsch.felder.at(pfad).hinweis.starts_with(
        "Nettosumme und Umsatzsteuer ergeben 178,50 €, der Bruttobetrag lautet 180,00 € (Differenz 1,50 €). Bitte prüfen."))
        << falsch.felder.at(pfad).hinweis;
  }
  EXPECT_EQ(falsch.felder.at("positionen.0").guete, "wahrscheinlich");
}

TEST(Ableitung, LeistungszeitraumAusDenPositionen) {
  const std::string zeitraum =
      "Kein Leistungsdatum angegeben – Zeitraum aus den Datumsangaben in den Positionen abgeleitet. Bitte prüfen.";
  const std::string eines = "Kein Leistungsdatum angegeben – aus dem Datum in den Positionen abgeleitet. Bitte prüfen.";
  struct Fall {
    std::string_view name;
    std::vector<std::string> beschreibungen;
    std::string datum, von, bis, hinweis;
  };
  const Fall faelle[] = {
      {"Fenster von 18 Monaten",
       {"Wartung am 02.03.2023", "Wartung am 03.03.2023", "Prüfung 01.09.2024"},
       "2024-08-31",
       "2023-03-03",
       "",
       eines},
      {"Zeitraum", {"Einsatz 05.08.2024", "Einsatz 12.08.2024 und 07.08.2024"}, "2024-08-31", "2024-08-05",
       "2024-08-12", zeitraum},
      {"Anzahlungen zählen nicht", {"abzüglich Anzahlung vom 01.07.2024", "Lieferung 20.08.2024"}, "2024-08-31",
       "2024-08-20", "", eines},
      {"ohne Datum", {"Wartung"}, "2024-08-31", "", "", ""},
      {"ungültiges Rechnungsdatum", {"Wartung am 03.03.2024"}, "2024-02-30", "", "", ""},
  };
  for (const auto& f : faelle) {
    leser l = leerer();
    l.daten.datum = f.datum;
    for (const auto& b : f.beschreibungen) l.daten.positionen.push_back(pos("1.00", "19", b));
    l.leistungAusPositionen();
    EXPECT_EQ(l.daten.leistungsdatum, f.von) << f.name;
    EXPECT_EQ(l.daten.leistungBis, f.bis) << f.name;
    if (f.von.empty()) {
      EXPECT_FALSE(l.felder.contains("leistungsdatum")) << f.name;
    } else {
      EXPECT_EQ(l.felder.at("leistungsdatum"), (Feldstatus{.guete = "unsicher", .quelle = "text", .hinweis = f.hinweis}))
          << f.name;
    }
  }
}

TEST(Ableitung, LeistungsmonatAusDemText) {
  leser l = leerer({"Rechnung", "Leistung erbracht im März 1989", "Die Leistung wurde erbracht im März 2024."});
  l.daten.datum = "2024-04-02";
  l.daten.positionen = {pos("1.00", "19", "Wartung 05.03.2024")};
  l.leistungAusPositionen();
  EXPECT_EQ(l.daten.leistungsdatum, "2024-03-01");
  EXPECT_EQ(l.daten.leistungBis, "2024-03-31");
  EXPECT_EQ(l.felder.at("leistungsdatum"),
            (Feldstatus{.guete = "unsicher",
                        .quelle = "text",
                        .hinweis = "Leistungsmonat aus dem Text („Leistung wurde erbracht im März 2024“) – als Zeitraum "
                                   "eingesetzt, bitte prüfen.",
                        .seite = 1}));

  // A service date named by its label stays.
  leser m = leerer({"Leistung erbracht im Februar 2024"});
  m.daten.datum = "2024-04-02";
  m.daten.leistungsdatum = "2024-03-15";
  m.leistungAusPositionen();
  EXPECT_EQ(m.daten.leistungsdatum, "2024-03-15");
  EXPECT_EQ(m.daten.leistungBis, "");
}

// Items exempt from VAT beside taxed ones: the share the taxed bases leave of
// the net amount becomes a breakdown line of its own, its items take its
// category, and the reason printed on the page goes with it.
TEST(Ableitung, SteuerfreierAnteilNebenBesteuertenPositionen) {
  struct Fall {
    const char* name;
    std::vector<std::string_view> zeilen;
    std::vector<Position> positionen;
    std::vector<Steuerzeile> steuern;
    std::vector<std::string> kategorien;  // per item, after the derivations: rate and category
    std::vector<Steuerzeile> soll;
  };
  const Steuerzeile s19{.kategorie = "S", .satz = "19", .basis = "1000.00", .betrag = "190.00"};
  const std::vector<Fall> faelle = {
      {"durchlaufender Posten im Positionstext, Basis im Steuertext",
       {"Beratung 1.000,00", "Gerichtskosten (durchlaufender Posten) 150,00"},
       {pos("1000.00", "", "Beratung"), pos("150.00", "", "Gerichtskosten (durchlaufender Posten)")},
       {s19},
       {"19 S", "0 E"},
       {s19, {.kategorie = "E", .satz = "0", .basis = "150.00", .betrag = "0.00", .befreiungsgrund = "Durchlaufender Posten"}}},
      {"Grund als eigene Zeile, Steuerzeile ohne Basis, Posten ohne Hinweis im Text",
       {"Beratung 1.000,00", "Auslagen 150,00", "Umsatzsteuerfrei nach § 4 Nr. 21 UStG: 150,00"},
       {pos("1000.00", "", "Beratung"), pos("150.00", "", "Auslagen")},
       {{.kategorie = "S", .satz = "19", .betrag = "190.00"}},
       {"19 S", "0 E"},
       {s19,
        {.kategorie = "E", .satz = "0", .basis = "150.00", .betrag = "0.00",
         .befreiungsgrund = "Umsatzsteuerfrei nach § 4 Nr. 21 UStG"}}},
      {"Positionen mit 0 % und zwei Sätzen, Grund in der Fußnote",
       {"* Unterricht steuerfrei gemäß § 4 Nr. 21 UStG"},
       {pos("1000.00", "19"), pos("200.00", "7"), pos("300.00", "0", "Kurs *")},
       {s19, {.kategorie = "S", .satz = "7", .basis = "200.00", .betrag = "14.00"}},
       {"19 S", "7 S", "0 E"},
       {s19, {.kategorie = "S", .satz = "7", .basis = "200.00", .betrag = "14.00"},
        {.kategorie = "E", .satz = "0", .basis = "300.00", .betrag = "0.00",
         .befreiungsgrund = "Unterricht steuerfrei gemäß § 4 Nr. 21 UStG"}}},
      {"Steuerfreie Zeile schon gelesen: die Positionen ohne Satz nach ihren Basen",
       {"Rechnung"},
       {pos("1000.00", "", "Beratung"), pos("162.30", "", "Prüfungsgebühren")},
       {s19, {.kategorie = "E", .satz = "0", .basis = "162.30", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}},
       {"19 S", "0 E"},
       {s19, {.kategorie = "E", .satz = "0", .basis = "162.30", .betrag = "0.00", .befreiungsgrund = "Steuerbefreit"}}},
      // Two items without a rate could each make up the share: nothing is guessed.
      {"mehrdeutig", {"Rechnung"},
       {pos("1000.00", "19"), pos("150.00"), pos("150.00")},
       {s19, {.kategorie = "S", .satz = "7", .basis = "150.00", .betrag = "10.50"}},
       {"19 S", " ", " "},
       {s19, {.kategorie = "S", .satz = "7", .basis = "150.00", .betrag = "10.50"}}},
      // The bases cover the net amount: no exempt share.
      {"alles besteuert", {"Rechnung"},
       {pos("1000.00"), pos("150.00")},
       {{.kategorie = "S", .satz = "19", .basis = "1150.00", .betrag = "218.50"}},
       {"19 S", "19 S"},
       {{.kategorie = "S", .satz = "19", .basis = "1150.00", .betrag = "218.50"}}},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(test::modell(R"({"seiten": [)" + test::seiteJson(f.zeilen) + "]}"));
    l.daten.positionen = f.positionen;
    l.daten.steuern = f.steuern;
    int64_t netto = 0;
    for (const Position& p : f.positionen) netto += std::stoll(p.netto.substr(0, p.netto.size() - 3)) * 100 + std::stoll(p.netto.substr(p.netto.size() - 2));
    l.daten.summen.netto = Format("%d.%02d", netto / 100, netto % 100);
    l.ergaenzen();
    EXPECT_EQ(l.daten.steuern, f.soll) << f.name;
    std::vector<std::string> kategorien;
    for (const Position& p : l.daten.positionen) kategorien.push_back(p.steuersatz + " " + p.kategorie);
    EXPECT_EQ(kategorien, f.kategorien) << f.name;
    for (size_t i = 0; i < l.daten.steuern.size(); ++i) {
      if (l.daten.steuern[i].kategorie != "E") continue;
      auto st = l.felder.find(Format("steuern.%d", i));
      ASSERT_NE(st, l.felder.end()) << f.name;
      EXPECT_NE(st->second.guete, "sicher") << f.name;
    }
  }
}

// Items without a rate beside VAT lines of several rates: each takes the
// rate whose line its amount makes up (by the printed base, else by the
// VAT of the base); ambiguous amounts keep no rate.
TEST(Ableitung, SaetzeDerPositionenAusDenSteuerzeilen) {
  struct Fall {
    const char* name;
    std::vector<Position> positionen;
    std::vector<Steuerzeile> steuern;
    std::vector<std::string> saetze;  // per item
    std::vector<std::string> basen;   // per VAT line, after the derivations
  };
  const std::vector<Fall> faelle = {
      {"Zeilen je Satz ohne Basis",
       {pos("1000.00"), pos("50.00"), pos("20.00")},
       {{.kategorie = "S", .satz = "19", .betrag = "193.80"}, {.kategorie = "S", .satz = "7", .betrag = "3.50"}},
       {"19", "7", "19"}, {"1020.00", "50.00"}},
      {"Steuertabelle mit Basen", {pos("1000.00"), pos("50.00")},
       {{.kategorie = "S", .satz = "7", .basis = "50.00", .betrag = "3.50"},
        {.kategorie = "S", .satz = "19", .basis = "1000.00", .betrag = "190.00"}},
       {"19", "7"}, {"50.00", "1000.00"}},
      {"ein Satz gedruckt, der andere ergibt sich", {pos("1000.00", "19"), pos("50.00")},
       {{.kategorie = "S", .satz = "19", .betrag = "190.00"}, {.kategorie = "S", .satz = "7", .betrag = "3.50"}},
       {"19", "7"}, {"1000.00", "50.00"}},
      {"gleiche Beträge, zwei Sätze: offen", {pos("50.00"), pos("50.00")},
       {{.kategorie = "S", .satz = "19", .betrag = "9.50"}, {.kategorie = "S", .satz = "7", .betrag = "3.50"}},
       {"", ""}, {"0.00", "0.00"}},
  };
  for (const Fall& f : faelle) {
    leser l = leerer();
    l.daten.positionen = f.positionen;
    l.daten.steuern = f.steuern;
    l.ergaenzen();
    std::vector<std::string> saetze, basen;
    for (const Position& p : l.daten.positionen) saetze.push_back(p.steuersatz);
    for (const Steuerzeile& t : l.daten.steuern) basen.push_back(t.basis);
    EXPECT_EQ(saetze, f.saetze) << f.name;
    EXPECT_EQ(basen, f.basen) << f.name;
  }
}

}  // namespace
}  // namespace zelto::erkennung
