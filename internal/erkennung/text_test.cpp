// The line list and the shared readers: dates, amounts, labels, acceptors, periods.
#include <gtest/gtest.h>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/muster.h"
#include "internal/erkennung/tabellenmuster.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::modell;
using test::textseite;

TEST(Muster, AlleUebersetztUndTabellenVollstaendig) {
  const Muster& m = muster();  // each of its patterns is checked as it is built
  for (const RE2* re : tabellenMuster().alle()) EXPECT_EQ(musterFehler(*re), "") << re->pattern();
  for (const Begriffsmenge& b : begriffe().alle()) EXPECT_EQ(musterFehler(b.muster()), "") << b.name();
  EXPECT_EQ(m.monate.size(), 74u);
  EXPECT_EQ(m.laender.size(), 35u);
  // Case folding in RE2 covers umlauts.
  EXPECT_TRUE(amAnfang(m.labelWaehrung, "WÄHRUNG: EUR"));
}

// A counted repetition of a class of every script's letters copies the class
// into the program once per count; past the budget the searches' automaton
// runs out of memory. Such a pattern is refused like one that does not compile.
TEST(Muster, ProgrammUeberDemBudgetIstEinFehler) {
  EXPECT_NE(musterFehler(RE2(R"re(^[\pL][\pL.²³]{0,11}(?:[-/][\pL][\pL.²³]{0,7})?$)re")), "");
  EXPECT_NE(musterFehler(RE2("(unfertig")), "");
  EXPECT_EQ(musterFehler(RE2(R"re(^[\pL][\pL.²³]*$)re")), "");
}

TEST(Zeilenliste, TeileTextSeitenUndGuete) {
  Rohdaten r = modell(R"({"seiten": [
    {"nr": 1, "breite": 595, "hoehe": 842, "quelle": "text", "zeilen": [
      {"y": 100, "h": 10, "teile": [{"x": 50, "b": 40, "text": "Summe"}, {"x": 300, "b": 30, "text": "1.234,56"},
                                     {"x": 333, "b": 8, "text": "€"}]},
      {"y": 114, "h": 10, "teile": []},
      {"y": 128, "h": 10, "teile": [{"x": 50, "b": 30, "text": "Netto:"}, {"x": 90, "b": 20, "text": "EUR"},
                                     {"x": 300, "b": 12, "text": "19"}, {"x": 314, "b": 8, "text": " % "}]}
    ]},
    {"nr": 2, "breite": 595, "hoehe": 842, "quelle": "ocr", "zeilen": [
      {"y": 50, "h": 9, "g": 77, "teile": [{"x": 50, "b": 40, "text": "Seite 2", "g": 77}]},
      {"y": 64, "h": 9, "teile": [{"x": 50, "b": 40, "text": "ohne Güte"}]}
    ]}]})");
  const auto zeilen = zeilenListe(r.Seiten);
  ASSERT_EQ(zeilen.size(), 4u);

  EXPECT_EQ(zeilen[0].text, "Summe   1.234,56 €");
  ASSERT_EQ(zeilen[0].teile.size(), 2u);
  EXPECT_DOUBLE_EQ(zeilen[0].teile[1].B, 341 - 300);  // up to the euro sign's right edge
  EXPECT_EQ(zeilen[0].guete, 100);
  EXPECT_FALSE(zeilen[0].ocr);

  // The empty line gets no index; "EUR" after a word stays a part, "%" after a number joins it.
  EXPECT_EQ(zeilen[1].idx, 1);
  EXPECT_EQ(zeilen[1].text, "Netto:   EUR   19 %");

  EXPECT_EQ(zeilen[2].seite, 2);
  EXPECT_EQ(zeilen[2].idx, 2);
  EXPECT_TRUE(zeilen[2].ocr);
  EXPECT_EQ(zeilen[2].guete, 77);
  EXPECT_DOUBLE_EQ(zeilen[2].breite, 595);
  EXPECT_EQ(zeilen[3].guete, 0);
}

TEST(Zeilenliste, BlankGruppierteBetraegeBleibenEinWort) {
  // Thousands grouped by blanks, a part of its own: one amount. Inside a
  // longer part, or on a scan, a blank may part two columns.
  const auto text = zeilenListe(test::textseite({"3 810,41 | 12\u00a0345,67 € | 1\u202f234\u202f567,00 | 2 100,00 EUR | Menge 2 100,00 | 1 23,45"}).Seiten);
  ASSERT_EQ(text.size(), 1u);
  std::vector<std::string> teile;
  for (const Teil& t : text[0].teile) teile.push_back(t.Text);
  EXPECT_EQ(teile, (std::vector<std::string>{"3810,41", "12345,67 €", "1234567,00", "2100,00 EUR", "Menge 2 100,00", "1 23,45"}));
  const auto scan = zeilenListe(test::textseite({"3 810,41"}, 90).Seiten);
  EXPECT_EQ(scan.at(0).teile.at(0).Text, "3 810,41");
}

TEST(Text, DatumLesen) {
  struct Fall {
    std::string_view text;
    std::optional<std::string> datum;
  };
  const Fall faelle[] = {
      {"31.04.2024", std::nullopt},
      {"29.02.2023", std::nullopt},
      {"29.02.2024", "2024-02-29"},
      {"01.01.89", "2089-01-01"},
      {"01.01.1989", std::nullopt},
      {"3. März 2024", "2024-03-03"},
      {"3. Maerz 2024", "2024-03-03"},
      {"2024-3-5", std::nullopt},
      {"am 2024-03-05 geliefert", "2024-03-05"},
      {"vom 5. 3. 24", "2024-03-05"},
      {"geliefert am 31.02.2024, berechnet am 01.03.2024", std::nullopt},
      // English dates, the month by name before or after the day.
      {"14 March 2024", "2024-03-14"},
      {"Invoice Date 3 Oct 2024", "2024-10-03"},
      {"March 14, 2024", "2024-03-14"},
      {"Due: Sept 1st, 2024", "2024-09-01"},
      {"31 Apr 2024", std::nullopt},
      {"Mai 2024", std::nullopt},
      // Day, month and year parted by slashes, two digits each; tax numbers are none.
      {"Date de facture 13/11/2017", "2017-11-13"},
      {"05/11/2017", "2017-11-05"},
      {"31/02/2017", std::nullopt},
      {"5/11/2017", std::nullopt},
      {"St.-Nr. 12/345/67890", std::nullopt},
      // French dates, the month by name after the day, small or capital.
      {"15 mars 2024", "2024-03-15"},
      {"le 1er février 2024", "2024-02-01"},
      {"3 Août 2024", "2024-08-03"},
      {"31 sept. 2024", std::nullopt},
      {"12 déc. 2024", "2024-12-12"},
      {"Mars 2024", std::nullopt},
      // Dashes between day, month and year; Dutch and Italian months; English ordinals before the month.
      {"Factuurdatum 15-03-2024", "2024-03-15"},
      {"5-3-2024", "2024-03-05"},
      {"15-13-2024", std::nullopt},
      {"RE-24-0332", std::nullopt},
      {"3 maart 2024", "2024-03-03"},
      {"17 mei 2024", "2024-05-17"},
      {"15 marzo 2024", "2024-03-15"},
      {"1 dicembre 2024", "2024-12-01"},
      {"3rd March 2024", "2024-03-03"},
      // A day and month before a time of day: the hour is no year.
      {"04.07. 16:16", std::nullopt},
      {"04.07. 16:16, abgerechnet am 24.08.22", "2022-08-24"},
      {"24.08.22: Fahrtenabrechnung", "2022-08-24"},
      // Month names in capitals or German short forms, and parted by dashes.
      {"05-FEB-2026", "2026-02-05"},
      {"Datum: 5-Feb-2026", "2026-02-05"},
      {"17. Okt. 2025", "2025-10-17"},
      {"17. OKT 2025", "2025-10-17"},
      {"3. Mär. 2025", "2025-03-03"},
      {"3 Mrz 2025", "2025-03-03"},
      {"24. Dez. 2025", "2025-12-24"},
      {"7. Jänner 2026", "2026-01-07"},
      {"14 MARCH 2024", "2024-03-14"},
      {"17/10/2025", "2025-10-17"},
      {"17.10.25", "2025-10-17"},
      {"31-FEB-2026", std::nullopt},
      {"05-FEB-26", std::nullopt},
      {"RE-05-FEB", std::nullopt},
  };
  for (const auto& f : faelle) EXPECT_EQ(datumLesen(f.text), f.datum) << f.text;

  EXPECT_EQ(alleDaten("geliefert am 31.02.2024, berechnet am 01.03.2024"), std::vector<std::string>{"2024-03-01"});
  EXPECT_EQ(alleDaten("vom 01.03.2024 bis 2024-03-31"), (std::vector<std::string>{"2024-03-01", "2024-03-31"}));
  EXPECT_EQ(alleDaten("04.07. 16:16 bis 05.07.2022"), std::vector<std::string>{"2022-07-05"});
}

TEST(Text, BetragLesen) {
  struct Fall {
    std::string_view text;
    std::optional<std::string_view> wert;
  };
  const Fall faelle[] = {
      {"1.234,56", "1234.56"}, {"1234.56", "1234.56"}, {"12,50 EUR", "12.5"},       {"-5,00", "-5"},
      {"5,00-", "-5"},         {" € 99,90 ", "99.9"},  {"1 234,56 €", "1234.56"},   {"100 EUR", "100"},
      {"12.3456", "12.3456"},  {"1.234 €", "1234"},    {"12", std::nullopt},        {"12,5", std::nullopt},
      {"19 %", std::nullopt},  {"EUR", std::nullopt},  {"12,50 USD", std::nullopt},
      // English thousands commas, the currency before the amount.
      {"1,200.00", "1200"},    {"EUR 2,201.50", "2201.5"}, {"EUR 12,50", "12.5"}, {"1,200,000.00", "1200000"},
      {"1,20.00", std::nullopt},
      // Thousands grouped with a no-break or narrow blank, an apostrophe or its typographic form.
      {"1\u00a0234,56\u00a0€", "1234.56"}, {"1\u202f234,56 €", "1234.56"}, {"12\u202f345\u202f678,90", "12345678.9"},
      {"1'234.56", "1234.56"},  {"1\u2019234.50", "1234.5"}, {"1\u202f23,45", std::nullopt},
      // The minus after the amount, before or after its currency.
      {"161,46- €", "-161.46"}, {"161,46-€", "-161.46"}, {"1.234,56- EUR", "-1234.56"}, {"5,00 €-", "-5"},
      {"2,201.50- EUR", "-2201.5"}, {"-5,00- €", std::nullopt}, {"5,00 €- €", std::nullopt},
      // The minus after the currency before the amount; never a second sign.
      {"€ -24,00", "-24"}, {"EUR -1.134,00", "-1134"}, {"€−3,60", "-3.6"}, {"EUR -2,201.50", "-2201.5"},
      {"-€ -24,00", std::nullopt}, {"€ -24,00-", std::nullopt}, {"€ +5,00", std::nullopt},
      // The currency sign glued to the amount; plain blanks between thousands; four decimals.
      {"€12,50", "12.5"}, {"12,50€", "12.5"}, {"EUR12,50", "12.5"}, {"2 500,00", "2500"}, {"1.234,5678", "1234.5678"},
      // A text layer that gives the euro sign as the letter "e"; only behind decimals.
      {"12,50 e", "12.5"}, {"1.234,56e", "1234.56"}, {"5,00 e-", "-5"}, {"-5,00 e", "-5"},
      {"100 e", std::nullopt}, {"12,50 ee", std::nullopt}, {"Gebühre", std::nullopt}, {"e", std::nullopt},
  };
  for (const auto& f : faelle) {
    auto b = betragLesen(f.text);
    ASSERT_EQ(b.has_value(), f.wert.has_value()) << f.text;
    if (b) {
      EXPECT_EQ(b->String(), *f.wert) << f.text;
    }
  }
}

TEST(Text, BetragOhneStoerzeichen) {
  const std::pair<std::string_view, std::optional<std::string_view>> faelle[] = {
      {"2533;00", "2533,00"}, {"1.234,5O", "1.234,50"}, {"12 ,50", "12,50"}, {"12, 50 €", "12,50 €"},
      {"1O,50", "10,50"},     {"-4l,90", "-41,90"},
      // Amounts that read as they stand, times, words and more than one stray character stay as they are.
      {"2.533,00", std::nullopt}, {"14:32", std::nullopt}, {"Nr. 10", std::nullopt}, {"1OO,5O", std::nullopt},
      {"Tool", std::nullopt},     {"12;5", std::nullopt},  {"O,50", std::nullopt},   {"Ol,50", std::nullopt},
  };
  for (const auto& [text, soll] : faelle) EXPECT_EQ(betragOhneStoerzeichen(text), soll) << text;
}

TEST(Text, LetzterBetrag) {
  struct Fall {
    std::string_view zeile;
    std::optional<std::string_view> wert;
  };
  struct ScanFall : Fall {
    std::optional<std::string_view> gescannt;  // the same line from a scan
  };
  const ScanFall faelle[] = {
      {{"Gesamt 12,50 EUR", "12.5"}, "12.5"},  // "EUR" alone is refused, "12,50 EUR" taken
      {{"Gesamt | 12,50", "12.5"}, "12.5"},    // several parts: only the last part counts
      {{"Gesamt 12,50 | Seite 1", std::nullopt}, std::nullopt},
      {{"Summe netto 1.234,56 €", "1234.56"}, "1234.56"},  // two words
      {{"Summe", std::nullopt}, std::nullopt},
      // A scan read the decimal comma as a point; a text layer means what it says.
      {{"Summe netto | 3.467.00 EUR", std::nullopt}, "3467"},
      {{"Stand 12.03.24", std::nullopt}, std::nullopt},
  };
  for (const auto& f : faelle) {
    for (const bool scan : {false, true}) {
      const auto zeilen = zeilenListe(textseite({f.zeile}, scan ? std::optional(90) : std::nullopt).Seiten);
      auto b = letzterBetrag(zeilen.at(0));
      const auto soll = scan ? f.gescannt : f.wert;
      ASSERT_EQ(b.has_value(), soll.has_value()) << f.zeile << (scan ? " (Scan)" : "");
      if (b) {
        EXPECT_EQ(b->String(), *soll) << f.zeile;
      }
    }
  }
}

TEST(Text, Akzeptoren) {
  struct Fall {
    std::optional<std::string> (*akzeptor)(std::string_view);
    std::string_view kandidat;
    std::optional<std::string> wert;
  };
  const std::string lang41(41, '7');
  const std::string lang40(40, '7');
  const std::string text80(80, 'x');
  const std::string text81(81, 'x');
  const Fall faelle[] = {
      {nummerAkzeptieren, ": 4711,", "4711"},
      {nummerAkzeptieren, "# R-2024/08.15_a; Rest", "R-2024/08.15_a"},
      {nummerAkzeptieren, "12.03.2024", std::nullopt},
      {nummerAkzeptieren, "Datum", std::nullopt},
      {nummerAkzeptieren, "Nr. 4711", std::nullopt},
      {nummerAkzeptieren, "RE 7232/22", "RE 7232/22"},
      {nummerAkzeptieren, ": 239 575 1667   Seite 1", "239 575 1667"},
      {nummerAkzeptieren, "4711 1 von 2", "4711"},
      {nummerAkzeptieren, "R 12.03.2024", std::nullopt},
      {nummerAkzeptieren, lang40, lang40},
      {nummerAkzeptieren, lang41, std::nullopt},
      {nummerAkzeptieren, "", std::nullopt},
      {textAkzeptieren, ":", std::nullopt},
      {textAkzeptieren, " : . Ihr Auftrag vom Montag ", "Ihr Auftrag vom Montag"},
      {textAkzeptieren, text80, text80},
      {textAkzeptieren, text81, std::nullopt},
      {datumAkzeptieren, "vom 03.05.2024", "2024-05-03"},
  };
  for (const auto& f : faelle) EXPECT_EQ(f.akzeptor(f.kandidat), f.wert) << f.kandidat;
}

TEST(Text, ZeitraumKurz) {
  using Paar = std::pair<std::string, std::string>;
  struct Fall {
    std::string_view text;
    std::optional<Paar> zeitraum;
  };
  const Fall faelle[] = {
      {"01.12.-31.01.2025", Paar{"2024-12-01", "2025-01-31"}},
      {"01.03. - 31.03.24", Paar{"2024-03-01", "2024-03-31"}},
      {"Zeitraum 01.03 – 15.03.2024", Paar{"2024-03-01", "2024-03-15"}},
      {"29.02.-15.01.2024", std::nullopt},
      {"01.03.-31.04.2024", std::nullopt},
      {"01.03.2024", std::nullopt},
  };
  for (const auto& f : faelle) EXPECT_EQ(zeitraumKurz(f.text), f.zeitraum) << f.text;
}

// Label on the left; the value in the same part, the next part or the line below.
TEST(LabelWert, WoDerWertSteht) {
  const RE2& label = muster().labelNummer;
  struct Fall {
    std::string_view name;
    std::string json;  // the lines of page 1
    std::optional<std::string> wert;
  };
  const Fall faelle[] = {
      {"im selben Teil", R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 150, "text": "Rechnungsnummer: R-1"}]}])",
       "R-1"},
      {"im naechsten Teil",
       R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 80, "text": "Rechnungsnummer:"},
                                         {"x": 300, "b": 60, "text": "R-2024-0815"}]}])",
       "R-2024-0815"},
      {"darunter, 12 Punkte tiefer",
       R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 80, "text": "Rechnungsnummer"}]},
          {"y": 112, "h": 10, "teile": [{"x": 52, "b": 40, "text": "4711"}]}])",
       "4711"},
      {"darunter, 30 Punkte tiefer",
       R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 80, "text": "Rechnungsnummer"}]},
          {"y": 130, "h": 10, "teile": [{"x": 52, "b": 40, "text": "4711"}]}])",
       std::nullopt},
      {"darunter, aber nicht unter dem Label",
       R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 80, "text": "Rechnungsnummer"}]},
          {"y": 112, "h": 10, "teile": [{"x": 141, "b": 40, "text": "4711"}]}])",
       std::nullopt},
      {"nur am Anfang eines Teils",
       R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 200, "text": "Ihre Rechnungsnummer: 4711"}]}])", std::nullopt},
      {"erstes Label ohne gueltigen Wert, zweites mit",
       R"([{"y": 100, "h": 10, "teile": [{"x": 50, "b": 200, "text": "Rechnungsnr. folgt"}]},
          {"y": 300, "h": 10, "teile": [{"x": 50, "b": 200, "text": "Rechnungsnr. RE-7"}]}])",
       "RE-7"},
  };
  for (const auto& f : faelle) {
    Rohdaten r =
        modell(R"({"seiten": [{"nr": 1, "breite": 595, "hoehe": 842, "quelle": "text", "zeilen": )" + f.json + "}]}");
    leser l = test::leserAus(r);
    auto gefunden = l.labelWert(label, 0, nummerAkzeptieren);
    ASSERT_EQ(gefunden.has_value(), f.wert.has_value()) << f.name;
    if (!gefunden) continue;
    EXPECT_EQ(gefunden->wert, *f.wert) << f.name;
    EXPECT_EQ(gefunden->reparatur, Reparatur::Keine) << f.name;
  }
}

TEST(LabelWert, GrenzeUndOcrGuete) {
  // Text page: the first find wins; the limit hides later lines.
  leser text = test::leserAus(textseite({"Kopf", "Datum: 01.02.2024", "Datum: 03.04.2024"}));
  EXPECT_EQ(text.labelWert(muster().labelDatum, 0, datumAkzeptieren)->wert, "2024-02-01");
  EXPECT_FALSE(text.labelWert(muster().labelDatum, 1, datumAkzeptieren));
  EXPECT_EQ(text.labelWert(muster().labelDatum, 2, datumAkzeptieren)->wert, "2024-02-01");

  // OCR page: a later label on a line of higher confidence replaces the find;
  // equal confidence keeps the first.
  Rohdaten ocr = modell(R"({"seiten": [{"nr": 1, "breite": 595, "hoehe": 842, "quelle": "ocr", "zeilen": [
      {"y": 100, "h": 10, "g": 60, "teile": [{"x": 50, "b": 100, "text": "Datum: 01.02.2024", "g": 60}]},
      {"y": 200, "h": 10, "g": 90, "teile": [{"x": 50, "b": 100, "text": "Datum: 03.04.2024", "g": 90}]},
      {"y": 300, "h": 10, "g": 90, "teile": [{"x": 50, "b": 100, "text": "Datum: 05.06.2024", "g": 90}]}]}]})");
  leser l = test::leserAus(ocr);
  auto f = l.labelWert(muster().labelDatum, 0, datumAkzeptieren);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->wert, "2024-04-03");
  EXPECT_EQ(f->z->idx, 1);
}

// On a scan the invoice's own date label beats a bare "Datum" over a column of
// travel or delivery dates whatever line the engine read more surely; labels
// that do not hold one another still go by confidence.
TEST(LabelWert, EngeresLabelVorOcrGuete) {
  struct Fall {
    const char* name;
    const char* erstes;
    int gErstes;
    const char* zweites;
    int gZweites;
    const char* wert;
  };
  const Fall faelle[] = {
      {"Rechnungsdatum vor Spaltentitel", "Rechnungsdatum", 70, "Datum", 95, "2024-02-01"},
      {"Spaltentitel vor Rechnungsdatum", "Datum", 95, "Rechnungsdatum", 70, "2024-04-03"},
      {"gleich eng: die Güte entscheidet", "Rechnungsdatum", 70, "Belegdatum", 95, "2024-04-03"},
      {"gleiches Label: die Güte entscheidet", "Datum", 70, "Datum", 95, "2024-04-03"},
  };
  for (const Fall& f : faelle) {
    const std::string json = std::string(R"({"seiten": [{"nr": 1, "breite": 595, "hoehe": 842, "quelle": "ocr", "zeilen": [
        {"y": 100, "h": 10, "g": )") + std::to_string(f.gErstes) + R"(, "teile": [{"x": 300, "b": 60, "text": ")" +
                             f.erstes + R"(", "g": 80}, {"x": 380, "b": 50, "text": "01.02.2024", "g": 80}]},
        {"y": 200, "h": 10, "g": )" + std::to_string(f.gZweites) + R"(, "teile": [{"x": 170, "b": 30, "text": ")" +
                             f.zweites + R"(", "g": 80}, {"x": 230, "b": 30, "text": "Zeit", "g": 80}]},
        {"y": 215, "h": 10, "g": 90, "teile": [{"x": 170, "b": 40, "text": "03.04.2024", "g": 90}, {"x": 230, "b": 30, "text": "ab 06:21", "g": 90}]}]}]})";
    leser l = test::leserAus(modell(json));
    auto gefunden = l.labelWert(muster().labelDatum, 0, datumAkzeptieren);
    ASSERT_TRUE(gefunden) << f.name;
    EXPECT_EQ(gefunden->wert, f.wert) << f.name;
  }
  EXPECT_EQ(engeresLabel("rechnungsdatum", "datum"), 1);
  EXPECT_EQ(engeresLabel("datum", "rechnungsdatum"), -1);
  EXPECT_EQ(engeresLabel("belegdatum", "rechnungsdatum"), 0);
}

}  // namespace
}  // namespace zelto::erkennung
