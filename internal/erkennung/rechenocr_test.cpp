// The arithmetic reading on scans: amounts an OCR engine misread, put right
// only where the relations between the amounts prove the reading, and never
// certain.
#include "internal/erkennung/rechnerisch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "internal/erkennung/ablauf.h"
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
      // A receipt's VAT row whose rate lost a digit ("A 1%" for 19 %): base
      // and VAT agree with 19 % to the cent; with the other row the table
      // gives the sum printed above it.
      {"Kassenbon: ein Satz ohne eine Ziffer",
       {"Lackfarbe | 2.608,48 A", "Brötchen | 8,56 B", "SUMME EUR | 2.617,04", "MwSt | Netto | MwSt | Brutto",
        "A 1% | 2.192,00 | 416,48 | 2.608,48", "B 7% | 8,00 | 0,56 | 8,56"},
       "220000", "41704", "261704", ""},
      // The same with the row's base misread as well: its gross and VAT agree
      // with 19 % to the cent.
      {"Kassenbon: Satz und Basis verlesen",
       {"Lackfarbe | 741,37 A", "Brötchen | 2,14 B", "SUMME EUR | 743,51", "MwSt | Netto | MwSt | Brutto",
        "A 1% | 623,88 | 118,37 | 741,37", "B 7% | 2,00 | 0,14 | 2,14"},
       "62500", "11851", "74351", ""},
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
  // The search's own processor time: a loaded machine must not fail it.
  const auto cpu = [] {
    timespec z{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &z);
    return std::chrono::seconds(z.tv_sec) + std::chrono::nanoseconds(z.tv_nsec);
  };
  const auto start = cpu();
  const rechenlesung l = rechnerischLesen(zeilen);
  const auto dauer = cpu() - start;
  EXPECT_FALSE(l.summen && (!l.brutto.gedruckt.empty() || !l.netto.gedruckt.empty() || !l.steuer.gedruckt.empty()));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(dauer).count(), 200);
  // At most one character per amount: fewer than 16 readings per digit.
  for (int64_t c : {int64_t{5}, int64_t{17900}, int64_t{123456789}, int64_t{-4410}}) {
    EXPECT_LT(ocrLesarten(c).size(), 16 * std::to_string(std::abs(c)).size() + 12) << c;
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

TEST(Rechnerisch, OcrSteuersatzEinerSteuertabelle) {
  // A VAT row's rate misread by one digit ("A 1%" for 19 %): the rate whose
  // share of the net amount is the VAT printed beside it, where that is one
  // digit away from the reading and the row adds up. Rates as printed, rows
  // that do not add up, two digits off and text pages stay.
  struct Fall {
    std::string satz, netto, steuer, brutto, soll;
  };
  const Fall faelle[] = {
      {"A 1%", "2.192,00", "416,48", "2.608,48", "A 19%"},
      {"9%", "2.192,00", "416,48", "2.608,48", "19%"},
      {"B 1%", "8,00", "0,56", "8,56", "B 7%"},
      {"B 7%", "8,00", "0,56", "8,56", "B 7%"},
      {"A 1%", "2.192,00", "416,48", "2.609,48", "A 1%"},
      {"A 17%", "2.192,00", "416,48", "2.608,48", "A 19%"},
      {"A 26%", "2.192,00", "416,48", "2.608,48", "A 26%"},
      {"A 7%", "2.192,00", "416,48", "2.608,48", "A 7%"},
  };
  for (const Fall& f : faelle) {
    for (const std::optional<int> g : {std::optional<int>(80), std::optional<int>()}) {
      leser l = test::leserAus(test::layout({{100, {{10, f.satz}, {74, f.netto}, {129, f.steuer}, {181, f.brutto}}}}, g));
      ocrSteuersatzBerichtigen(l.zeilen);
      EXPECT_EQ(l.zeilen.front().teile.front().Text, g ? f.soll : f.satz) << f.satz << " " << f.brutto;
    }
  }
}

}  // namespace
}  // namespace zelto::erkennung

namespace zelto::erkennung {
namespace {

// Totals of a scan whose thousands are grouped by a blank ("13 907,40"): the
// amount in a label's cell is one number, so the items that add up to its
// last groups alone ("907,40") do not take its place.
TEST(Rechnerisch, OcrTausenderDurchLeerzeichen) {
  const Rohdaten scan = dokument({seite({"Pos | Bezeichnung | Menge | Preis | Betrag", "10 | Dichtungssatz | 1 | 87,40 | 87,40",
                                         "20 | Normpumpe | 2 | 6850,00 | 13 700,00", "30 | Versand | 1 | 120,00 | 120,00",
                                         "Warenwert netto | 13 907,40", "MwSt. 19% | 2642,41", "Rechnungsbetrag EUR | 16 549,81"},
                                        1, 95)});
  const auto zeilen = zeilenAus(scan);
  const rechenlesung l = rechnerischLesen(zeilen);
  ASSERT_TRUE(l.summen);
  EXPECT_EQ(cent(l.netto), "1390740");
  EXPECT_EQ(cent(l.brutto), "1654981");
}

}  // namespace
}  // namespace zelto::erkennung
