// Interpreting picked text by field kind.
#include "internal/erkennung/deuten.h"

#include <gtest/gtest.h>

namespace zelto::erkennung {
namespace {

struct Fall {
  const char* art;
  std::vector<std::string> texte;
  const char* wert;  // nullptr: the answer is the error
};

TEST(Deuten, WertJeFeldart) {
  const Fall faelle[] = {
      // Upper-casing comes before the VAT pattern; blanks inside are dropped.
      {"ust", {"USt-IdNr. de 123 456 789"}, "DE123456789"},
      {"ust", {"USt-IdNr.", "DE 123", "456 789"}, "DE123456789"},
      {"ust", {"Steuernummer 12/345/67890"}, nullptr},
      {"iban", {"IBAN DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX"}, "DE89370400440532013000"},
      // The match swallows what follows the IBAN; the end is cut back until the check digits fit.
      {"iban", {"DE89 3704 0044 0532 0130 0012"}, "DE89370400440532013000"},
      {"iban", {"iban de89 3704 0044 0532 0130 00"}, "DE89370400440532013000"},
      {"iban", {"DE00 3704 0044 0532 0130 00"}, nullptr},
      {"zahl", {"Menge 2,5 Stück"}, "2.5"},
      {"zahl", {"19 %"}, "19"},
      {"zahl", {"19%"}, "19"},
      {"zahl", {"Stück"}, nullptr},
      {"datum", {"01.03. - 31.03.2024"}, "2024-03-01"},
      {"datum", {"Leistung bis 31.03.2024"}, "2024-03-31"},
      {"datum", {"31.03.-31.03.2024"}, "2024-03-31"},
      {"datum", {"31.02.2024"}, nullptr},
      // Candidates ending in "%" are skipped, the rightmost amount wins.
      {"betrag", {"Gesamt 1.234,56 EUR inkl. 19 % MwSt"}, "1234.56"},
      {"betrag", {"Betrag 120"}, "120.00"},
      {"betrag", {"12,5 Stück zu 3,10 €"}, "3.10"},
      {"betrag", {"Summe"}, nullptr},
      {"text", {"Bestellnummer: PO-77 [BT-13]"}, "PO-77"},
      {"text", {"Bestellnummer:"}, "Bestellnummer:"},
      {"text", {"[BT-1]  [X]  Projekt Nord"}, "Projekt Nord"},
      {"nummer", {"  R-2024", "0815  "}, "R-2024 0815"},
      {"text", {}, nullptr},
      {"text", {"  ", "[BT-1]"}, nullptr},
      {"ust", {}, nullptr},
  };
  for (const Fall& f : faelle) {
    std::string beschreibung = std::string(f.art) + ":";
    for (const auto& t : f.texte) beschreibung += " «" + t + "»";
    SCOPED_TRACE(beschreibung);
    auto d = Deuten(f.art, f.texte);
    if (f.wert == nullptr) {
      ASSERT_FALSE(d);
      EXPECT_EQ(d.error().Text(), "an dieser Stelle steht kein passender Wert");
      EXPECT_TRUE(d.error().Ist(ErrKeinPassenderWert));
      continue;
    }
    ASSERT_TRUE(d) << d.error().Text();
    EXPECT_EQ(d->wert, f.wert);
    EXPECT_FALSE(d->anschrift);
  }
}

TEST(Deuten, Anschrift) {
  auto d = Deuten("anschrift", {"Beispiel GmbH", "Hauptstraße 5, 12345 Musterstadt"});
  ASSERT_TRUE(d) << d.error().Text();
  ASSERT_TRUE(d->anschrift);
  EXPECT_TRUE(d->wert.empty());
  const rechnung::Beteiligter& b = *d->anschrift;
  EXPECT_EQ(b.name, "Beispiel GmbH");
  EXPECT_EQ(b.strasse, "Hauptstraße 5");
  EXPECT_EQ(b.plz, "12345");
  EXPECT_EQ(b.ort, "Musterstadt");
  EXPECT_EQ(b.land, "DE");
  EXPECT_EQ(JsonText(ZuJson(*d)).value(), JsonText(Json{{"anschrift", rechnung::ZuJson(b)}}).value());

  // The comma behind a postcode goes; without a name line the first line is the name.
  auto ohneName = anschriftDeuten({"  Am  Markt 1 ", "", "12345,  Musterstadt"});
  EXPECT_EQ(ohneName.name, "Am Markt 1");
  EXPECT_EQ(ohneName.plz, "12345");
  EXPECT_EQ(ohneName.ort, "Musterstadt");

  EXPECT_EQ(anschriftDeuten({"Muster AG", "Weg 2, A-1010, Wien"}).ort, "Wien");

  auto leer = Deuten("anschrift", {" ", ""});
  ASSERT_FALSE(leer);
  EXPECT_TRUE(leer.error().Ist(ErrKeinPassenderWert));
}

TEST(Deuten, JsonNurMitWert) {
  EXPECT_EQ(JsonText(ZuJson(Deutung{.wert = "PO-77", .anschrift = std::nullopt})).value(), R"({"wert":"PO-77"})");
}

}  // namespace
}  // namespace zelto::erkennung
