// VAT identification numbers and tax numbers, and to whom they belong.
#include <gtest/gtest.h>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::T;
using test::Z;

constexpr double Kopf = 120;  // upper part of the page
constexpr double Fuss = 800;  // below 75 % of the page height
constexpr std::string_view Mehrere = "Mehrere Kennungen gefunden – Zuordnung bitte prüfen.";

struct Erwartet {
  std::string wert;
  std::string guete;  // "" when nothing is written
  std::string hinweis;
};

void pruefen(const leser& l, const char* pfad, const std::string& wert, const Erwartet& e, std::string_view fall) {
  EXPECT_EQ(wert, e.wert) << fall << " " << pfad;
  if (e.guete.empty()) {
    EXPECT_FALSE(l.felder.contains(pfad)) << fall << " " << pfad;
    return;
  }
  ASSERT_TRUE(l.felder.contains(pfad)) << fall << " " << pfad;
  EXPECT_EQ(l.felder.at(pfad).guete, e.guete) << fall << " " << pfad;
  EXPECT_EQ(l.felder.at(pfad).hinweis, e.hinweis) << fall << " " << pfad;
}

TEST(Kennungen, UStIdNrZuordnung) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    Erwartet verkaeufer, kaeufer;
  };
  const Erwartet nichts{"", "", ""};
  const std::string mehrere(Mehrere);
  const Fall faelle[] = {
      // The label names the identifier, the footer with the imprint the seller.
      {"allein im Fuß", {{Fuss, {{50, "USt-IdNr.: DE 123 456 788"}}}}, {"DE123456788", "sicher", ""}, nichts},
      // Read as printed, a German VAT id whose check digit fails is never sure.
      {"Prüfziffer falsch",
       {{Fuss, {{50, "USt-IdNr.: DE 123 456 789"}}}},
       {"DE123456789", "wahrscheinlich", "Die Prüfziffer dieser USt-IdNr. stimmt nicht – bitte mit dem Beleg vergleichen."},
       nichts},
      {"allein im Kopf", {{Kopf, {{50, "USt-IdNr.: DE 123 456 788"}}}}, {"DE123456788", "wahrscheinlich", ""}, nichts},
      // A second print of the same value agrees with it.
      {"im Kopf und im Fuß",
       {{Kopf, {{50, "USt-IdNr. DE123456788"}}}, {Fuss, {{50, "USt-IdNr.: DE 123 456 788"}}}},
       {"DE123456788", "sicher", ""},
       nichts},
      // Two values that both may be the seller's compete.
      {"zwei im Fuß",
       {{Fuss, {{50, "USt-IdNr.: DE111111111"}}}, {Fuss + 10, {{50, "USt-IdNr.: DE222222222"}}}},
       {"DE111111111", "unsicher", mehrere},
       {"DE222222222", "unsicher", mehrere}},
      {"Ihre im Kopf",
       {{Kopf, {{50, "Ihre USt-IdNr.: DE987654328"}}}},
       nichts,
       {"DE987654328", "unsicher", "Kennung beim Käufer vermutet – bitte prüfen."}},
      {"Ihre im Fuß", {{Fuss, {{50, "Ihre USt-IdNr.: DE987654328"}}}}, {"DE987654328", "wahrscheinlich", ""}, nichts},
      {"ausländisch ohne Kontext", {{Kopf, {{50, "Kto ATU12345678"}}}}, nichts, nichts},
      {"ausländisch mit UID", {{Kopf, {{50, "UID: ATU12345678"}}}}, {"ATU12345678", "wahrscheinlich", ""}, nichts},
      // Told apart by their places: each its party's, neither in doubt.
      {"Käufer im Kopf, Verkäufer im Fuß",
       {{Kopf, {{50, "Ihre USt-IdNr.: DE987654328"}}}, {Fuss, {{50, "USt-IdNr.: DE123456788"}}}},
       {"DE123456788", "sicher", ""},
       {"DE987654328", "wahrscheinlich", ""}},
      {"beide im Kopf: der letzte ist der Verkäufer",
       {{Kopf, {{50, "USt-IdNr. DE111111111"}}}, {Kopf + 14, {{50, "USt-IdNr. DE222222222"}}}},
       {"DE222222222", "unsicher", mehrere},
       {"DE111111111", "unsicher", mehrere}},
      {"leistend im Kopf",
       {{Kopf, {{50, "USt-IdNr. des leistenden Unternehmers DE111111111"}}}, {Kopf + 14, {{50, "VAT DE222222222"}}}},
       {"DE111111111", "unsicher", mehrere},
       {"DE222222222", "unsicher", mehrere}},
      {"gestapelte Blöcke: die Kennung unter \"Verkäufer:\", ein anderer Abschnitt endet den Block",
       {{Kopf, {{50, "Verkäufer:"}}},
        {Kopf + 14, {{50, "USt.-Id.-Nr."}, {128, ": GB999999999"}}},
        {Kopf + 28, {{50, "Käufer/Leistungsempfänger:"}}},
        {Kopf + 42, {{50, "USt.-Id.-Nr."}, {128, ": DE123456788"}}},
        {Kopf + 56, {{50, "Steuerbevollmächtigter des Verkäufers:"}}},
        {Kopf + 70, {{50, "USt.-Id.-Nr."}, {128, ": DE987654328"}}}},
       {"GB999999999", "unsicher", mehrere},
       {"DE123456788", "unsicher", mehrere}},
      // The window address with the buyer's VAT id under its town, the
      // seller's in a sidebar beside it, both in the head.
      {"unter dem Ort des Käufers, neben einer Seitenleiste",
       {{Kopf, {{71, "Rechnung an"}, {448, "USt-IdNr. DE111111111"}}},
        {Kopf + 14, {{71, "Beispiel AG"}}},
        {Kopf + 28, {{71, "54321 Beispielstadt"}}},
        {Kopf + 42, {{71, "USt-IdNr. DE222222222"}}}},
       {"DE111111111", "unsicher", mehrere},
       {"DE222222222", "unsicher", mehrere}},
      // French labels: "TVA" names the number, "client" the buyer's.
      {"TVA des Verkäufers im Kopf, die des Kunden darunter",
       {{Kopf, {{50, "TVA : FR11999999998 - SIRET : 99999999800010"}}},
        {Kopf + 200, {{50, "N° TVA client"}, {150, "FR19787878784"}}}},
       {"FR11999999998", "unsicher", mehrere},
       {"FR19787878784", "unsicher", mehrere}},
      {"neben dem Label des Käufers in einer Seitenleiste",
       {{Kopf, {{71, "Rechnungsempfänger"}, {448, "USt-IdNr. DE111111117"}}}, {Kopf + 14, {{71, "Beispiel AG"}}}},
       {"DE111111117", "wahrscheinlich", ""},
       nichts},
      // The block's label names the buyer, the identifier's its kind.
      {"allein im Käuferblock",
       {{Kopf, {{50, "Rechnungsempfänger:"}}}, {Kopf + 14, {{50, "USt-IdNr. DE987654328"}}}},
       nichts,
       {"DE987654328", "sicher", ""}},
      // The buyer's block holds its own column: a sidebar beside it, even
      // without a gap between their lines, is not in it.
      {"Seitenleiste neben dem Käuferblock",
       {{Kopf, {{51, "RECHNUNG AN"}}},
        {Kopf + 14, {{51, "Praxis Dr. Lange"}, {414, "Bahnhofstr. 50"}}},
        {Kopf + 28, {{51, "Lindenweg 88"}}},
        {Kopf + 42, {{414, "USt-IdNr. DE123456788"}}},
        {Kopf + 56, {{51, "Vielen Dank für Ihren Auftrag."}, {414, "St.-Nr. 11/584/62206"}}}},
       {"DE123456788", "wahrscheinlich", ""},
       nichts},
      // A gap in the block's own column ends it, though a sidebar's lines
      // fill the gap; after it, a table row that reaches the sidebar is no
      // part of the block.
      {"Lücke in der Spalte des Käuferblocks, überbrückt von einer Seitenleiste",
       {{Kopf, {{51, "RECHNUNG AN"}}},
        {Kopf + 14, {{51, "Praxis Dr. Lange"}, {414, "Bahnhofstr. 50"}}},
        {Kopf + 28, {{51, "29525 Uelzen"}}},
        {Kopf + 42, {{414, "Tel. 0971 2401844"}}},
        {Kopf + 56, {{414, "hallo@fotografie.de"}}},
        {Kopf + 70, {{414, "RECHNUNGSDATUM"}}},
        {Kopf + 84, {{51, "Leistungen im Einzelnen"}}},
        {Kopf + 98,
         {{51, "Druckdaten"}, {190, "1"}, {250, "297,00 EUR"}, {316, "297,00 EUR"}, {414, "USt-IdNr. DE123456788"}}}},
       {"DE123456788", "wahrscheinlich", ""},
       nichts},
      // A footer of columns: the label in one line, the grouped number under it.
      {"im Fuß unter dem Label, neben anderen Spalten",
       {{Fuss, {{50, "Beispiel GmbH"}, {228, "USt-IdNr."}, {384, "IBAN DE33 6740 5907"}}},
        {Fuss + 8, {{50, "Ring 5"}, {228, "DE 798 680 742"}, {384, "3656 1889 83"}}}},
       {"DE798680742", "sicher", ""},
       nichts},
      {"der Käuferblock endet an einer Lücke: die Kennung im Fuß ist die des Verkäufers",
       {{Kopf, {{50, "Rechnungsempfänger"}}},
        {Kopf + 14, {{50, "Hotel Seeblick GmbH"}}},
        {Kopf + 28, {{50, "Uferweg 3"}}},
        {Fuss, {{50, "USt-IdNr.: DE123456788"}}}},
       {"DE123456788", "sicher", ""},
       nichts},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(test::layout(f.zeilen));
    l.daten.kaeufer.plz = "54321";
    l.kennungenLesen();
    l.angabenWaehlen();
    pruefen(l, "verkaeufer.ustIdNr", l.daten.verkaeufer.ustIdNr, f.verkaeufer, f.name);
    pruefen(l, "kaeufer.ustIdNr", l.daten.kaeufer.ustIdNr, f.kaeufer, f.name);
  }
}

// A VAT id printed with blanks or dashes between its groups is read as the
// number it is; an IBAN's groups beside it make none.
TEST(Kennungen, UStIdNrMitTrennern) {
  const std::pair<const char*, const char*> faelle[] = {
      {"USt-IdNr.: DE-123 456 788", "DE123456788"},
      {"USt-IdNr. DE 123-456-788", "DE123456788"},
      {"UID: ATU 1234 5678", "ATU12345678"},
      {"UID-Nr. ATU-12345678", "ATU12345678"},
      {"IBAN DE89 3704 0044 0532 0130 00", ""},
  };
  for (const auto& [text, wert] : faelle) {
    leser l = test::leserAus(test::layout({{Fuss, {{50, "Beispiel GmbH"}, {228, text}}}}));
    l.kennungenLesen();
    l.angabenWaehlen();
    pruefen(l, "verkaeufer.ustIdNr", l.daten.verkaeufer.ustIdNr,
            *wert ? Erwartet{wert, "sicher", ""} : Erwartet{"", "", ""}, text);
  }
}

// The footer on every page prints one value: it is not a second identifier
// of the buyer's but a second print that agrees.
TEST(Kennungen, GleicheNummerAufJederSeiteZaehltEinmal) {
  const test::Z fuss{Fuss, {{50, "USt-IdNr.: DE123456788"}}};
  Rohdaten r = test::modell(Json({{"seiten", {test::layoutSeite({fuss}, 1), test::layoutSeite({fuss}, 2)}}}).dump());
  leser l = test::leserAus(r);
  l.kennungenLesen();
  l.angabenWaehlen();
  EXPECT_EQ(l.daten.verkaeufer.ustIdNr, "DE123456788");
  EXPECT_EQ(l.felder.at("verkaeufer.ustIdNr"),
            (rechnung::Feldstatus{.guete = "sicher", .quelle = "text", .seite = 1}));
  EXPECT_EQ(l.daten.kaeufer.ustIdNr, "");
}

TEST(Kennungen, Steuernummern) {
  struct Fall {
    std::string_view zeile;
    std::string verkaeufer, kaeufer;
  };
  const Fall faelle[] = {
      {"Steuernummer: 12/345/67890", "12/345/67890", ""},
      {"Telefon 12/345/67890", "", ""},
      {"St.-Nr. 123/456/7890", "123/456/7890", ""},
      {"Steuernummer des leistenden Unternehmers 123/456/78901 · Rechnungsempfänger", "123/456/78901", ""},
      {"Ihre Steuernummer 123/456/78901", "", "123/456/78901"},
      // As Länder group it: three, four and four digits.
      {"Steuer-Nr. 133/5800/1234", "133/5800/1234", ""},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(test::layout({{Kopf, {{50, std::string(f.zeile)}}}}));
    l.kennungenLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.verkaeufer.steuernummer, f.verkaeufer) << f.zeile;
    EXPECT_EQ(l.daten.kaeufer.steuernummer, f.kaeufer) << f.zeile;
    EXPECT_EQ(l.daten.verkaeufer.ustIdNr, "") << f.zeile;
  }
}

TEST(Kennungen, OcrVerwechslungenMitPruefziffer) {
  // "DES12345672" is DE512345672 read by OCR; its check digit agrees. A
  // wrong check digit, a text line or a line without a VAT word give nothing.
  const struct {
    const char* zeile;
    std::optional<int> g;
    const char* soll;
  } faelle[] = {
      {"USt-IdNr.: DES12345672", 90, "DE512345672"},
      {"USt-IdNr.: DE5I2345672", 90, "DE512345672"},
      // "S" for an 8: of the two readings only one has the right check digit.
      {"USt-IdNr.: DES04215622", 90, "DE804215622"},
      // "I" for a 9; a digit read twice, as itself and as its look-alike.
      {"USt-IdNr.: DEI10000000", 90, "DE910000000"},
      {"USt-IdNr.: DE5S12345672", 90, "DE512345672"},
      {"USt-IdNr.: DE5512345672", 90, ""},
      {"USt-IdNr.: DES12345674", 90, ""},
      {"USt-IdNr.: DES12345672", std::nullopt, ""},
      {"Bestellung DES12345672", 90, ""},
      // A digit read as a look-alike digit: put right where one reading alone
      // has the right check digit, else kept as read; a text line as printed.
      {"USt-IdNr.: DE305522245", 90, "DE905522245"},
      {"USt-IdNr.: DE790783479", 90, "DE790783479"},
      {"USt-IdNr.: DE305522245", std::nullopt, "DE305522245"},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(test::layout({{Fuss, {{50, f.zeile}}}}, f.g));
    l.kennungenLesen();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.verkaeufer.ustIdNr, f.soll) << f.zeile;
  }
}

TEST(Kennungen, OcrZeileMitGeringerGuete) {
  leser l = test::leserAus(test::layout({{Fuss, {{50, "USt-IdNr.: DE123456789"}}}}, 70));
  l.kennungenLesen();
  l.angabenWaehlen();
  // The check digit took one look-alike for another: the number was put right.
  EXPECT_EQ(l.daten.verkaeufer.ustIdNr, "DE123456788");
  EXPECT_EQ(l.felder.at("verkaeufer.ustIdNr"),
            (rechnung::Feldstatus{.guete = "unsicher",
                                  .quelle = "ocr",
                                  .hinweis = "Gedruckt steht „DE123456789“; die Texterkennung wurde so berichtigt, dass "
                                             "die Prüfziffer stimmt – bitte prüfen.",
                                  .seite = 1}));
}

}  // namespace
}  // namespace zelto::erkennung
