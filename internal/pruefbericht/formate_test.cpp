/*
 * Checks the version lookup against small ZIP archives written on the spot, and the merging of
 * report data against hand-filled Bericht values. The archive tests share a fixture that gives
 * each its own temporary folder and removes it afterwards. The cache in regelstandLesen lives as
 * long as the process, so the order of calls inside the cache test matters: each expectation
 * depends on which path was read last.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "internal/basis/testdaten.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"

namespace zelto::pruefbericht {
namespace {

namespace fs = std::filesystem;
using Eintraege = std::vector<std::pair<std::string, std::string>>;

// A ZIP in the layout of the checker's archive.
void zipSchreiben(const fs::path& pfad, const Eintraege& eintraege) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  // On failure ASSERT_EQ leaves only this helper; the calling test goes on.
  ASSERT_EQ(archive_write_open_filename(a, pfad.c_str()), ARCHIVE_OK);
  for (const auto& [name, inhalt] : eintraege) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(inhalt.size()));
    archive_write_header(a, e);
    archive_write_data(a, inhalt.data(), inhalt.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}


struct Formate_ : ::testing::Test {
  // Test name and process id keep the folders of tests running side by side apart.
  fs::path ordner = fs::temp_directory_path() /
                    ("zelto-formate-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(ordner); }
  void TearDown() override { fs::remove_all(ordner); }
};

TEST_F(Formate_, RegelstandAusOeffentlichenRegeln) {
  ZELTO_TESTDATEN_NOETIG("en16931");
  ZELTO_TESTDATEN_NOETIG("xrechnung-schematron");
  const fs::path daten = ZELTO_TESTDATEN;
  auto jar = ordner / "pruefer.jar";
  // The two XR folders check the choice between them: "XR_30" sorts after "XR_23", so 3.0.2 must
  // appear and not the 2.3.1 of the made-up file.
  zipSchreiben(jar, {{"xslt/en16931schematron/EN16931-CII-validation.xslt",
                      test::lesen(daten / "en16931/cii/xslt/EN16931-CII-validation.xslt")},
                     {"xslt/XR_30/XRechnung-CII-validation.xslt",
                      test::lesen(daten / "xrechnung-schematron/xslt/XRechnung-CII-validation.xsl")},
                     {"xslt/XR_23/XRechnung-CII-validation.xslt", "XRechnung 2.3.1 compatible"}});
  auto r = regelstandLesen(jar.string());
  EXPECT_EQ(r.EN16931, "CEN-Schematron 1.3.16 (Stand 2026-03-30)");
  EXPECT_EQ(r.XRechnung, "XRechnung 3.0.2");
  // No ZF folder and no pom.properties were packed, so both fields stay empty.
  EXPECT_EQ(r.ZUGFeRD, "");
  EXPECT_EQ(r.VeraPDF, "");
}

TEST_F(Formate_, OrdnerNachTextUndCache) {
  auto jar = ordner / "pruefer.jar";
  EXPECT_EQ(ZuJson(regelstandLesen(jar.string())), ZuJson(Regelstand{}));  // not there yet
  // The first line of the pom is "#x", so its version is found only if the pattern matches at line
  // starts.
  zipSchreiben(jar, {{"xslt/ZF_232/a.xslt", "x"},
                     {"xslt/ZF_24/a.xslt", "x"},
                     {"META-INF/maven/org.verapdf/validation-model/pom.properties", "#x\nversion=1.26.5\n"}});
  // A path that could not be opened is tried again.
  auto r = regelstandLesen(jar.string());
  EXPECT_EQ(r.ZUGFeRD, "Regelsatz ZF_24");  // text order, not number order
  EXPECT_EQ(r.VeraPDF, "veraPDF 1.26.5");
  // The same path is read once: a replaced archive keeps the cached versions.
  zipSchreiben(jar, {{"xslt/ZF_99/a.xslt", "x"}});
  EXPECT_EQ(regelstandLesen(jar.string()).ZUGFeRD, "Regelsatz ZF_24");
  // Both poms are present with different versions, which shows that the jakarta one is preferred.
  // Reading this path also pushes the first one out of the cache.
  auto zweites = ordner / "zweites.jar";
  zipSchreiben(zweites, {{"META-INF/maven/org.verapdf/validation-model-jakarta/pom.properties", "version=2.0"},
                         {"META-INF/maven/org.verapdf/validation-model/pom.properties", "version=1.0"}});
  EXPECT_EQ(regelstandLesen(zweites.string()).VeraPDF, "veraPDF 2.0");
  EXPECT_EQ(regelstandLesen(jar.string()).ZUGFeRD, "Regelsatz ZF_99");  // the one entry was replaced
  EXPECT_EQ(ZuJson(regelstandLesen("")), ZuJson(Regelstand{}));
}

TEST(Formate, Ermitteln) {
  Bericht xml;
  xml.Dokument.Syntax = "CII";
  xml.Dokument.Profil = "urn:cen.eu:en16931:2017";
  xml.XMLDatei = "rechnung.xml";
  // The empty jar path keeps this test away from archives: regelstandLesen returns an empty
  // Regelstand at once, and only the engine string is filled in.
  auto f = formateErmitteln(false, "", "2.26.0", xml);
  EXPECT_EQ(f.ProfilXML, "EN 16931");
  EXPECT_EQ(f.ProfilZulaessig, true);
  EXPECT_EQ(f.Spezifikation, "urn:cen.eu:en16931:2017");
  EXPECT_EQ(f.Regelstand.Mustang, "2.26.0");
  EXPECT_FALSE(f.PDFAPasst);
  EXPECT_EQ(f.PDFVersion, "");

  for (auto [kennung, zulaessig] : std::vector<std::pair<std::string, bool>>{
           {"urn:factur-x.eu:1p0:minimum", false}, {"urn:factur-x.eu:1p0:basicwl", false}}) {
    xml.Dokument.Profil = kennung;
    EXPECT_EQ(formateErmitteln(false, "", "", xml).ProfilZulaessig, zulaessig);
  }
  // Without a profile no verdict is reached at all, unlike the two profiles above, which are
  // judged inadmissible.
  xml.Dokument.Profil = "";
  EXPECT_FALSE(formateErmitteln(false, "", "", xml).ProfilZulaessig);
  EXPECT_EQ(formateErmitteln(false, "", "", xml).ProfilXML, "");

  Bericht pdf;
  // The XML names XRechnung and the XMP says "EN 16931", so ProfilPasst is false in each round,
  // whatever the PDF/A claim.
  pdf.Dokument.Profil = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
  pdf.PDFInfo = PDFInfo{};
  pdf.PDFInfo->FxProfil = "EN 16931";
  pdf.PDFA.Geprueft = true;
  // The checked version is reported apart from the claim: it stays "3b" even where the document
  // claims PDF/A-2B or nothing.
  pdf.PDFA.Version = "3b";
  for (auto [angabe, passt] : std::vector<std::pair<std::string, bool>>{
           {"PDF/A-3B", true}, {"PDF/A-3u", true}, {"PDF/A-2B", false}, {"", false}}) {
    pdf.PDFInfo->PDFAKennung = angabe;
    auto g = formateErmitteln(true, "", "", pdf);
    EXPECT_EQ(g.PDFAPasst, passt) << angabe;
    EXPECT_EQ(g.ProfilPasst, false);
    EXPECT_EQ(g.PDFAGeprueft, "3b");
    EXPECT_EQ(g.PDFAErfuellt, false);
  }
}

}  // namespace
}  // namespace zelto::pruefbericht
