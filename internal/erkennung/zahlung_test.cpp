// Bank account and payment terms from the text.
#include <gtest/gtest.h>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::textseite;

constexpr std::string_view PruefzifferHinweis =
    "Prüfziffer stimmt; ob das Konto besteht und wem es gehört, ist damit nicht geprüft.";

TEST(Bank, IbanUndBic) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    std::string iban, bic, guete, hinweis;
  };
  const std::string mehrere = "Mehrere Bankverbindungen gefunden – bitte die richtige wählen.";
  const std::string pruefziffer(PruefzifferHinweis);
  const Fall faelle[] = {
      {"eine Zeile mit IBAN und BIC", textseite({"IBAN DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX"}),
       "DE89370400440532013000", "COBADEFFXXX", "sicher", pruefziffer},
      {"angehängte Buchstaben werden abgeschnitten", textseite({"IBAN AT61 1904 3002 3457 3201 BIC BKAUATWW"}),
       "AT611904300234573201", "BKAUATWW", "sicher", pruefziffer},
      {"in Teilen und klein geschrieben", textseite({"Bank: | iban de89 3704 0044 0532 0130 00 | swift: cobadeff"}),
       "DE89370400440532013000", "COBADEFF", "sicher", pruefziffer},
      {"zwei verschiedene",
       textseite({"IBAN DE89 3704 0044 0532 0130 00", "IBAN DE02120300000000202051", "IBAN DE89370400440532013000"}),
       "DE89370400440532013000", "", "unsicher", mehrere},
      {"dieselbe zweimal", textseite({"IBAN DE89 3704 0044 0532 0130 00", "IBAN: DE89370400440532013000"}),
       "DE89370400440532013000", "", "sicher", pruefziffer},
      {"falsche Prüfziffer", textseite({"IBAN DE88 3704 0044 0532 0130 00"}), "", "", "", ""},
      // The buyer's account, debited, does not compete with the account to pay to.
      {"das Konto des Käufers und das des Verkäufers",
       textseite({"Wir buchen den Betrag von Ihrem Konto IBAN DE02 1203 0000 0000 2020 51 ab.",
                  "Bankverbindung: IBAN DE89 3704 0044 0532 0130 00"}),
       "DE89370400440532013000", "", "sicher", pruefziffer},
      {"am Zeilenende umbrochen", textseite({"zahlbar auf IBAN DE89 3704 0044 0532", "0130 00 bei der Musterbank"}),
       "DE89370400440532013000", "", "sicher", pruefziffer},
      {"nach zwei Gruppen umbrochen", textseite({"Bankverbindung: Musterbank, IBAN DE89 3704", "0044 0532 0130 00"}),
       "DE89370400440532013000", "", "sicher", pruefziffer},
      {"nach der Prüfziffer umbrochen", textseite({"per Lastschrift von der Musterbank, IBAN DE89", "3704 0044 0532 0130 00 eingezogen."}),
       "DE89370400440532013000", "", "sicher", pruefziffer},
      // In a sidebar beside the address: the rest under the IBAN's own part,
      // a line of the other column between them.
      {"in einer Seitenleiste umbrochen",
       test::layout({{175, {{448, "IBAN DE89 3704 0044 0532 0130"}}}, {180, {{71, "Hauptstraße 43"}}}, {186, {{448, "00"}}}}),
       "DE89370400440532013000", "", "sicher", pruefziffer},
      // A footer of two bank columns, each IBAN wrapped under its own part:
      // both are read, the first column's comes first, and neither is sure.
      {"in zwei Spalten einer Fußzeile umbrochen",
       test::layout({{788, {{71, "Muster GmbH"}, {296, "Sparkasse"}, {417, "Hausbank"}}},
                     {796, {{71, "Hauptstraße 43"}, {296, "IBAN DE89 3704 0044 0532 0130"}, {417, "IBAN DE02 1203 0000 0000 2020"}}},
                     {804, {{71, "12345 Musterstadt"}, {296, "00"}, {417, "51"}}}}),
       "DE89370400440532013000", "", "unsicher", mehrere},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.bankLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.zahlung.iban, f.iban) << f.name;
    EXPECT_EQ(l.daten.zahlung.bic, f.bic) << f.name;
    if (f.iban.empty()) {
      EXPECT_FALSE(l.felder.contains("zahlung.iban")) << f.name;
      continue;
    }
    EXPECT_EQ(l.felder.at("zahlung.iban"),
              (rechnung::Feldstatus{.guete = f.guete, .quelle = "text", .hinweis = f.hinweis, .seite = 1}))
        << f.name;
  }

  leser ocr = test::leserAus(textseite({"IBAN DE89 3704 0044 0532 0130 00"}, 70));
  ocr.bankLesen();
  ocr.angabenWaehlen();
  EXPECT_EQ(ocr.felder.at("zahlung.iban").guete, "unsicher");
  EXPECT_EQ(ocr.felder.at("zahlung.iban").quelle, "ocr");

  // OCR's look-alikes of digits: taken where the check digits then agree,
  // never on a text line or with wrong check digits.
  const std::pair<const char*, std::optional<int>> aehnlich[] = {
      {"IBAN DE89 37O4 OO44 O532 O13O OO", 90}, {"IBAN DE89 37O4 OO44 O532 O13O OO", std::nullopt},
      {"IBAN DE88 37O4 OO44 O532 O13O OO", 90}, {"IBAN DE89 37O4 OO44-O532 O13O OO", 90},
      // a blank read as a dot
      {"IBAN DE89 3704 0044 0532 0130.00", 90}};
  for (const auto& [zeile, g] : aehnlich) {
    leser l = test::leserAus(textseite({zeile}, g));
    l.bankLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.zahlung.iban, g && zeile[8] == '9' ? "DE89370400440532013000" : "") << zeile;
  }
  // The evidence of an IBAN is that of its best print: a clean second print
  // of an IBAN that OCR garbled first leaves no repair, and another IBAN
  // beside a repaired one competes with it.
  {
    leser l = test::leserAus(textseite({"IBAN DE89 37O4 OO44 O532 O13O OO", "IBAN DE89 3704 0044 0532 0130 00"}, 90));
    l.bankLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.zahlung.iban, "DE89370400440532013000");
    EXPECT_EQ(l.felder.at("zahlung.iban"),
              (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "ocr", .hinweis = std::string(PruefzifferHinweis), .seite = 1}));
  }
  {
    leser l = test::leserAus(textseite({"IBAN DE89 37O4 OO44 O532 O13O OO", "IBAN DE02120300000000202051"}, 90));
    l.bankLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.zahlung.iban, "DE89370400440532013000");
    EXPECT_EQ(l.felder.at("zahlung.iban").guete, "unsicher");
  }
  // A digit read twice, as itself and as its look-alike: taken on a scan only.
  for (const std::optional<int> g : {std::optional<int>(90), std::optional<int>()}) {
    leser l = test::leserAus(textseite({"IBAN DE8B9 3704 0044 0532 0130 00"}, g));
    l.bankLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.zahlung.iban, g ? "DE89370400440532013000" : "");
  }
}

TEST(Zahlungsbedingungen, FaelligkeitUndSkonto) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    rechnung::Zahlung zahlung;
  };
  auto zahlung = [](std::string faellig, std::string prozent, std::string bis, std::string bedingungen,
                    bool lastschrift = false) {
    rechnung::Zahlung z;
    z.faellig = std::move(faellig);
    z.skonto.prozent = std::move(prozent);
    z.skonto.bis = std::move(bis);
    z.bedingungen = std::move(bedingungen);
    z.lastschrift = lastschrift;
    return z;
  };
  const std::string skontoSatz =
      "Zahlbar innerhalb 14 Tagen mit 2 % Skonto bis 20.03.2026, danach netto bis 03.04.2026";
  const Fall faelle[] = {
      {"Skontofrist nach dem Prozentsatz", textseite({skontoSatz}), zahlung("", "2", "2026-03-20", skontoSatz)},
      {"Skontofrist davor", textseite({"bis 20.03.2026 2,5 % Skonto"}),
       zahlung("", "2.5", "2026-03-20", "bis 20.03.2026 2,5 % Skonto")},
      {"fällig am", textseite({"Fällig am: 31.03.2026", "Zahlungsziel: 15.04.2026"}),
       zahlung("2026-03-31", "", "", "")},
      {"bis zum", textseite({"zahlbar bis zum 15.04.2026", "zahlbar bis 16.04.2026"}),
       zahlung("2026-04-15", "", "", "zahlbar bis zum 15.04.2026 zahlbar bis 16.04.2026")},
      {"Fälligkeitsdatum", textseite({"Fälligkeitsdatum: 22.01.2016"}), zahlung("2016-01-22", "", "", "")},
      {"Lastschrift", textseite({"Zahlung per   Lastschrift"}), zahlung("", "", "", "Zahlung per Lastschrift", true)},
      {"eingezogen ist kein Einzug", textseite({"Der Betrag wird eingezogen."}), zahlung("", "", "", "")},
      {"Bankeinzug", textseite({"Bankeinzug zum Monatsende"}), zahlung("", "", "", "", true)},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.skontoLesen();
    EXPECT_EQ(l.daten.zahlung, f.zahlung) << f.name;
    EXPECT_EQ(l.felder.contains("zahlung.faellig"), !f.zahlung.faellig.empty()) << f.name;
    EXPECT_EQ(l.felder.contains("zahlung.skonto"), !f.zahlung.skonto.prozent.empty()) << f.name;
  }

  leser l = test::leserAus(textseite({skontoSatz}));
  l.skontoLesen();
  EXPECT_EQ(
      l.felder.at("zahlung.skonto"),
      (rechnung::Feldstatus{.guete = "wahrscheinlich",
                            .quelle = "text",
                            .hinweis = "Skonto ist eine bedingte Vereinbarung und mindert den Rechnungsbetrag nicht.",
                            .seite = 1}));
}

// A term in days counts from the invoice date; a line with a cash discount
// names the discount's term, not the due date.
TEST(Zahlungsbedingungen, ZahlungszielInTagen) {
  const std::pair<const char*, const char*> faelle[] = {
      {"Zahlungsziel: 14 Tage netto", "2025-09-20"},
      {"Zahlbar innerhalb von 30 Tagen ohne Abzug.", "2025-10-06"},
      {"Zahlbar innerhalb 8 Tagen mit 2 % Skonto", ""},
      {"Zahlbar sofort ohne Abzug", ""},
      {"Payment terms | 30 days net", "2025-10-06"},
  };
  for (const auto& [zeile, faellig] : faelle) {
    leser l = test::leserAus(textseite({zeile}));
    l.daten.datum = "2025-09-06";
    l.skontoLesen();
    EXPECT_EQ(l.daten.zahlung.faellig, faellig) << zeile;
  }
  leser ohneDatum = test::leserAus(textseite({"Zahlungsziel: 14 Tage"}));
  ohneDatum.skontoLesen();
  EXPECT_EQ(ohneDatum.daten.zahlung.faellig, "");
}

// The BIC that goes with the IBAN is the one of its block, not a BIC of
// another account further up (the buyer's direct-debit account).
TEST(Bank, BicAusDemBlockDerIban) {
  leser l = test::leserAus(textseite({"Wir buchen von Ihrem Konto ab, BIC GENODEF1S10", "Vielen Dank für Ihren Auftrag.",
                                      "Text", "Text", "Musterbank", "IBAN DE89 3704 0044 0532 0130 00",
                                      "BIC COBADEFFXXX"}));
  l.bankLesen();
  l.angabenWaehlen();
  EXPECT_EQ(l.daten.zahlung.iban, "DE89370400440532013000");
  EXPECT_EQ(l.daten.zahlung.bic, "COBADEFFXXX");
}

TEST(Zahlungsbedingungen, SkontobetragUndZahlbetrag) {
  leser l = test::leserAus(textseite({"Skonto: 1,00 Zahlbetrag: 9,00", "Text", "Skonto: 12,34 Zahlbetrag: 1.604,66"}));
  l.skontoLesen();
  EXPECT_EQ(l.daten.zahlung.skonto.betrag, "12.34");
  EXPECT_EQ(l.daten.zahlung.skonto.zahlbetrag, "1604.66");
  EXPECT_FALSE(l.felder.contains("zahlung.skonto"));
}

}  // namespace
}  // namespace zelto::erkennung
