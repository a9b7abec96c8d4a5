#include <gtest/gtest.h>

#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/signatur/signatur.h"

namespace zelto::pruefbericht {
namespace {

using pdfwerk::test::EineSeite;

std::string signiert(const std::string& pdf) {
  static auto m = *signatur::ZertifikatErzeugen("Muster GmbH", 5, zeit::Jetzt());
  return *signatur::Signieren(pdf, m.schluessel, m.zertifikat, "Muster GmbH", "Rechnung", "", {});
}

TEST(Ampel, OhneSignaturUndKeinPDF) {
  auto a = SignaturAmpel(EineSeite({}));
  EXPECT_EQ(ZuJson(a), (Json{{"status", "keine"}, {"text", "Keine digitale Signatur."}, {"signaturen", Json::array()},
                             {"pdf", true}}));
  auto x = SignaturAmpel("<?xml version=\"1.0\"?><a/>");
  EXPECT_EQ(x.Status, "keine");
  EXPECT_EQ(x.Text, "Keine PDF-Datei – nicht signierbar.");
  EXPECT_FALSE(x.PDF);
}

TEST(Ampel, EigeneSignatur) {
  std::string s = signiert(EineSeite({}));
  auto a = SignaturAmpel(s);
  ASSERT_EQ(a.Signaturen.size(), 1u);
  EXPECT_EQ(a.Status, "gueltig");
  auto j = ZuJson(a.Signaturen[0]);
  EXPECT_EQ(j["ganzeDatei"], true);
  EXPECT_EQ(j["gueltig"], true);
  EXPECT_EQ(j["unterzeichner"], "Muster GmbH");
  EXPECT_EQ(j["name"], "Muster GmbH");
  EXPECT_EQ(j["verfahren"], "adbe.pkcs7.detached");
  EXPECT_EQ(j["zertifikat"]["selbstAusgestellt"], true);

  auto angefuegt = SignaturAmpel(s + "\n");
  EXPECT_EQ(angefuegt.Status, "ungueltig");
  EXPECT_EQ(angefuegt.Text,
            "Die Signatur deckt nicht die ganze Datei ab: Nach dem Signieren wurde etwas angefügt oder geändert.");

  std::string geaendert = s;
  geaendert[60] ^= 1;  // inside the first signed range, in the header comment
  auto kaputt = SignaturAmpel(geaendert);
  EXPECT_EQ(kaputt.Status, "ungueltig");
  EXPECT_EQ(kaputt.Signaturen[0].Gueltig, false);
}

TEST(Ampel, DreiZahlenUndFormularfelder) {
  std::string sig = "<< /Type /Sig /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20] /Contents <00> >>";
  std::string pdf = EineSeite({.katalogZusatz = "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R] >>",
                               .weitere = {"<< /FT /Sig /T (S) /V 8 0 R >>", "<< /FT /Tx /T (Text) >>",
                                           "<< /T (Eltern) /Kids [9 0 R 10 0 R] >>", sig,
                                           "<< /FT /Btn /T (a) >>", "<< /FT /Btn /T (b) >>"}});
  auto e = eigenschaftenLesen(pdf);
  EXPECT_EQ(e.Formularfelder, 3);
  ASSERT_EQ(e.Signaturen.size(), 1u);
  EXPECT_FALSE(e.Signaturen[0].Gueltig);
  EXPECT_FALSE(e.Signaturen[0].Zertifikat);
  auto a = ampelAus(e);
  EXPECT_EQ(a.Status, "ungueltig");
  EXPECT_TRUE(a.Text.starts_with("Die Signatur deckt nicht"));
}

TEST(Ampel, PDFDatum) {
  for (auto [ein, aus] : std::vector<std::pair<std::string, std::string>>{
           {"D:20240315093000+01'00'", "15.03.2024 09:30:00 (UTC+01:00)"},
           {"D:2024", "01.01.2024 00:00:00"},
           {"D:20240315093000Z", "15.03.2024 09:30:00 UTC"},
           {"D:20241315", "15.01.2025 00:00:00"},
           {"gestern Abend", "gestern Abend"}})
    EXPECT_EQ(pdfDatum(ein), aus);
}

}  // namespace
}  // namespace zelto::pruefbericht
