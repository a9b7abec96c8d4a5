/*
 * Checks what the module reads out of a PDF: signature verdicts, form fields, encryption,
 * permissions and document data. The files are built in memory by EineSeite and, where needed,
 * signed by signiert; SignaturAmpel then judges the bytes in one call, while eigenschaftenLesen
 * yields a record that ampelAus or schutzUrsache evaluates. The tests on the fixture Aussen also
 * write files to a temporary directory and compare the results with qpdf, pdfinfo and pdfsig.
 * German messages are compared literally, so rewording one in the module breaks its test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"
#include "internal/signatur/signatur.h"

namespace zelto::pruefbericht {
namespace {

using pdfwerk::test::EineSeite;

// The key and certificate are created on the first call and kept in a static, so later calls in
// the same process sign with the same pair and skip the key generation.
std::string signiert(const std::string& pdf) {
  static auto m = *signatur::ZertifikatErzeugen("Muster GmbH", 5, zeit::Jetzt());
  return *signatur::Signieren(pdf, m.schluessel, m.zertifikat, "Muster GmbH", "Rechnung", "", {});
}

TEST(Ampel, OhneSignaturUndKeinPDF) {
  auto a = SignaturAmpel(EineSeite({}));
  // Comparing the whole object also catches an added or dropped key; without signatures the list
  // must still be there as an empty array.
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

  // The signed bytes stay intact here, but the signature no longer reaches the end of the file, so
  // the verdict names the coverage and not a damaged signature.
  auto angefuegt = SignaturAmpel(s + "\n");
  EXPECT_EQ(angefuegt.Status, "ungueltig");
  EXPECT_EQ(angefuegt.Text,
            "Die Signatur deckt nicht die ganze Datei ab: Nach dem Signieren wurde etwas angefügt oder geändert.");

  // Flipping one bit keeps the length and every offset, so the byte ranges still fit and only the
  // digest can fail.
  std::string geaendert = s;
  geaendert[60] ^= 1;  // inside the first signed range, in the header comment
  auto kaputt = SignaturAmpel(geaendert);
  EXPECT_EQ(kaputt.Status, "ungueltig");
  // Gueltig is an optional, and an empty one does not equal false. This line therefore demands
  // that the check ran and failed.
  EXPECT_EQ(kaputt.Signaturen[0].Gueltig, false);
}

TEST(Ampel, DreiZahlenUndFormularfelder) {
  // A ByteRange consists of pairs of offset and length; three numbers leave the second pair
  // incomplete.
  std::string sig = "<< /Type /Sig /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20] /Contents <00> >>";
  // The extra objects are numbered from 5, so the signature field is 5, its value 8 and the two
  // buttons 9 and 10. The count of 3 below is the text field plus both buttons; the parent, object
  // 7, has no FT of its own and adds nothing.
  std::string pdf = EineSeite({.katalogZusatz = "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R] >>",
                               .weitere = {"<< /FT /Sig /T (S) /V 8 0 R >>", "<< /FT /Tx /T (Text) >>",
                                           "<< /T (Eltern) /Kids [9 0 R 10 0 R] >>", sig,
                                           "<< /FT /Btn /T (a) >>", "<< /FT /Btn /T (b) >>"}});
  auto e = eigenschaftenLesen(pdf);
  EXPECT_EQ(e.Formularfelder, 3);
  ASSERT_EQ(e.Signaturen.size(), 1u);
  // EXPECT_FALSE on an optional tests for presence, so this means that no check result exists,
  // unlike a stored false.
  EXPECT_FALSE(e.Signaturen[0].Gueltig);
  EXPECT_FALSE(e.Signaturen[0].Zertifikat);
  auto a = ampelAus(e);
  EXPECT_EQ(a.Status, "ungueltig");
  EXPECT_TRUE(a.Text.starts_with("Die Signatur deckt nicht"));
}

TEST(Ampel, EigenschaftenDesDokuments) {
  // Fields nested seven deep (top level 0) are neither counted nor examined.
  std::vector<std::string> kette;
  for (int i = 0; i < 8; ++i)
    kette.push_back(i < 7 ? "<< /T (k" + std::to_string(i) + ") /FT /Tx /Kids [" + std::to_string(i + 7) + " 0 R] >>"
                          : "<< /T (tief) /FT /Sig /V << /ByteRange [0 1 2 3] >> >>");
  // Object 5 is the Info dictionary. FEFF marks its Producer as UTF-16BE, where 00DC and 0062 give
  // "Üb"; the blanks around the author are trimmed, and a ModDate that is no date comes back as it
  // stands.
  std::vector<std::string> weitere = {
      "<< /Creator (Schreiber) /Producer <FEFF00DC0062> /Author ( Meier ) /CreationDate (D:20240315093000+01'00') "
      "/ModDate (frei) >>",
      "<< /Type /Annot /Subtype /Redact /Rect [0 0 1 1] >>"};
  weitere.insert(weitere.end(), kette.begin(), kette.end());
  // The page has a redaction annotation by reference and an inline link, and only the redaction
  // counts. The name /JS occurs just in the page content, which is enough to set JavaScript.
  std::string pdf = EineSeite({.inhalt = "BT /JS(x) ET\n",
                               .seitenZusatz = "/Annots [6 0 R << /Subtype /Link >>]",
                               .katalogZusatz = "/AcroForm << /Fields [7 0 R] >>",
                               .weitere = weitere,
                               .trailerZusatz = "/Info 5 0 R"});
  auto e = eigenschaftenLesen(pdf);
  EXPECT_EQ(e.Seiten, 1);
  EXPECT_EQ(e.Formularfelder, 7);
  EXPECT_TRUE(e.Signaturen.empty());
  EXPECT_TRUE(e.JavaScript);
  EXPECT_EQ(e.Schwaerzungen, 1);
  EXPECT_EQ(e.Ersteller.Programm, "Schreiber");
  EXPECT_EQ(e.Ersteller.Bibliothek, "Üb");
  EXPECT_EQ(e.Ersteller.Autor, "Meier");
  EXPECT_EQ(e.Ersteller.Erstellt, "15.03.2024 09:30:00 (UTC+01:00)");
  EXPECT_EQ(e.Ersteller.Geaendert, "frei");
  EXPECT_TRUE(e.Hinweise.empty());
  EXPECT_FALSE(eigenschaftenLesen(EineSeite({})).JavaScript);

  // The header alone makes this a PDF, but no structure follows. That yields one notice and must
  // not be reported as password protection.
  auto kaputt = eigenschaftenLesen("%PDF-1.7\nnichts");
  ASSERT_EQ(kaputt.Hinweise.size(), 1u);
  EXPECT_TRUE(kaputt.Hinweise[0].starts_with("Die Dateistruktur ist nicht vollständig lesbar: "));
  EXPECT_FALSE(schutzUrsache(kaputt));
}

TEST(Ampel, Verfahren) {
  // Revision 6 means AES-256 even with version 3 and length 0. Version 4 can use either cipher, so
  // both are named, and 3/1 matches no case and falls back to the raw numbers.
  struct Fall {
    int v, r, laenge;
    std::string name;
  } faelle[] = {{5, 6, 256, "AES-256"}, {4, 4, 128, "AES-128 oder RC4-128"}, {2, 3, 128, "RC4-128"},
                {2, 2, 128, "RC4-128"}, {1, 2, 40, "RC4-40"},  {3, 6, 0, "AES-256"}, {3, 1, 40, "V3/R1"}};
  for (const auto& f : faelle) EXPECT_EQ(verfahren(f.v, f.r, f.laenge), f.name) << f.v << "/" << f.r;
}

TEST(Ampel, PDFDatum) {
  // Missing parts default to the first of January and midnight, and month 13 of 2024 rolls over to
  // January 2025.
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

namespace zelto::pruefbericht {
namespace {

namespace fs = std::filesystem;
using namespace test;

struct Aussen : ::testing::Test {
  // Test name and process id keep tests that run in parallel out of each other's directory.
  fs::path ordner = fs::temp_directory_path() /
                    ("zelto-ampel-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the first missing tool ends it before the directory is
    // created, and the test body does not run.
    for (auto w : {"qpdf", "pdfinfo", "pdfsig"})
      if (!vorhanden(w)) GTEST_SKIP() << w << " fehlt";
    fs::create_directories(ordner);
  }
  // Runs after a skipped SetUp too; remove_all accepts a path that does not exist.
  void TearDown() override { fs::remove_all(ordner); }
};

TEST_F(Aussen, NurEignerKennwortWiePdfinfo) {
  schreiben(ordner / "offen.pdf", EineSeite({}));
  ASSERT_EQ(ausfuehren("qpdf --encrypt '' eigner 128 --use-aes=y --extract=n -- " + zitiert(ordner / "offen.pdf") +
                       " " + zitiert(ordner / "zu.pdf"))
                .rc,
            0);
  auto e = eigenschaftenLesen(lesen(ordner / "zu.pdf"));
  EXPECT_TRUE(e.Verschluesselt);
  EXPECT_FALSE(e.PasswortOeffnen);
  EXPECT_EQ(e.Verfahren, "AES-128 oder RC4-128");
  EXPECT_EQ(e.Seiten, 1);
  auto info = ausfuehren("pdfinfo " + zitiert(ordner / "zu.pdf")).text;
  // Each flag must match pdfinfo's own wording: with Kopieren false, the output has to contain
  // "copy:no".
  for (auto [wort, erlaubt] : {std::pair{"print", e.Drucken}, std::pair{"copy", e.Kopieren},
                               std::pair{"change", e.Bearbeiten}, std::pair{"addNotes", e.Kommentieren}})
    EXPECT_NE(info.find(std::string(wort) + (erlaubt ? ":yes" : ":no")), std::string::npos) << wort << "\n" << info;
  auto u = schutzUrsache(e);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->Befund,
            "Das PDF ist verschlüsselt (AES-128 oder RC4-128); zum Öffnen ist kein Kennwort nötig, gesperrt sind: "
            "Kopieren.");
  EXPECT_EQ(u->Titel, "PDF ist verschlüsselt bzw. kennwortgeschützt");
}

TEST_F(Aussen, BenutzerKennwort) {
  schreiben(ordner / "offen.pdf", EineSeite({}));
  ASSERT_EQ(ausfuehren("qpdf --encrypt benutzer eigner 256 -- " + zitiert(ordner / "offen.pdf") + " " +
                       zitiert(ordner / "zu.pdf"))
                .rc,
            0);
  // The two calls prove that the file really needs the user password before the module's own
  // reading is judged.
  EXPECT_NE(ausfuehren("pdfinfo " + zitiert(ordner / "zu.pdf")).rc, 0);
  EXPECT_EQ(ausfuehren("pdfinfo -upw benutzer " + zitiert(ordner / "zu.pdf")).rc, 0);
  auto e = eigenschaftenLesen(lesen(ordner / "zu.pdf"));
  EXPECT_TRUE(e.Verschluesselt && e.PasswortOeffnen);
  // A fresh record allows everything, so a file that cannot be opened must have all five rights
  // withdrawn explicitly.
  EXPECT_FALSE(e.Drucken || e.Kopieren || e.Bearbeiten || e.Kommentieren || e.Formulare);
  EXPECT_EQ(e.Hinweise, std::vector<std::string>{
                            "Die Datei lässt sich ohne Kennwort nicht öffnen; Inhalt und Rechnungs-XML sind nicht "
                            "auslesbar."});
  EXPECT_EQ(schutzUrsache(e)->Befund, "Das PDF ist verschlüsselt und nur mit Kennwort zu öffnen.");
}

TEST_F(Aussen, SignaturWiePdfsig) {
  std::string s = signiert(EineSeite({}));
  auto pruefen = [&](std::string_view name, const std::string& pdf) {
    schreiben(ordner / name, pdf);
    return ausfuehren("pdfsig " + zitiert(ordner / name)).text;
  };
  EXPECT_NE(pruefen("gut.pdf", s).find("Signature is Valid"), std::string::npos);
  EXPECT_EQ(SignaturAmpel(s).Status, "gueltig");

  std::string angefuegt = s + "%";
  EXPECT_TRUE(SignaturAmpel(angefuegt).Text.starts_with("Die Signatur deckt nicht die ganze Datei ab"));

  std::string geaendert = s;
  geaendert[60] ^= 1;
  // poppler names the broken digest ("Digest Mismatch.") or says invalid.
  auto urteil = pruefen("kaputt.pdf", geaendert);
  // Shows that pdfsig reached a verdict at all; otherwise empty output from a failed run would
  // satisfy the next check.
  EXPECT_NE(urteil.find("Signature Validation:"), std::string::npos);
  EXPECT_EQ(urteil.find("Signature is Valid"), std::string::npos) << urteil;
  EXPECT_EQ(SignaturAmpel(geaendert).Text,
            "Signatur ungültig: Die Datei wurde nach dem Signieren verändert oder die Signatur ist beschädigt.");
}

}  // namespace
}  // namespace zelto::pruefbericht
