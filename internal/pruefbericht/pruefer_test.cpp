// The real local checker as witness: the rule-set versions read from its
// archive agree with what its own report names, and the PDF/A part of its
// raw report on hybrids broken on purpose is grouped and explained. Runs the
// checker once per file; skipped without the checker or Java.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"

namespace zelto::pruefbericht {
namespace {

namespace fs = std::filesystem;
using namespace test;

std::string jar() {
  const char* j = std::getenv("ZELTO_MUSTANG_JAR");
  return j ? j : "";
}

struct Pruefer : ::testing::Test {
  fs::path ordner = fs::temp_directory_path() /
                    ("zelto-pruefer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
  void SetUp() override {
    if (jar().empty() || !fs::exists(jar())) GTEST_SKIP() << "Mustang-CLI fehlt (scripts/einrichten.sh holt es)";
    if (!vorhanden("java")) GTEST_SKIP() << "java fehlt";
    fs::create_directories(ordner);
  }
  void TearDown() override { fs::remove_all(ordner); }

  std::string bericht(std::string_view name, std::string_view inhalt) {
    schreiben(ordner / name, inhalt);
    return ausfuehren("java -jar " + zitiert(jar()) + " --action validate --no-notices --source " +
                      zitiert(ordner / name))
        .text;
  }
};

std::string rechnungXML() {
  return lesen(fs::path(ZELTO_QUELLE) / "internal/erzeugung/testdaten/rechnung.xml");
}

// Our hybrid, then changed by `aendern` on the object level.
template <class F>
std::string verdorben(F aendern) {
  auto e = pdfa::Einrichten(pdfwerk::test::EineSeite({}), rechnungXML(), "EN 16931", "Rechnung");
  auto dok = pdfwerk::Lesen(e.pdf);
  aendern(**dok);
  return *pdfwerk::Schreiben(**dok);
}

std::vector<std::string> titel(const std::vector<PDFARegel>& regeln) {
  std::vector<std::string> t;
  for (const auto& r : regeln) t.push_back(r.Erklaerung.Titel);
  return t;
}

bool enthaelt(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST_F(Pruefer, RegelstandWieDerBerichtDesPruefers) {
  auto r = regelstandLesen(jar());
  EXPECT_TRUE(r.EN16931.starts_with("CEN-Schematron ")) << r.EN16931;
  EXPECT_TRUE(r.ZUGFeRD.starts_with("Regelsatz ZF_")) << r.ZUGFeRD;
  EXPECT_FALSE(r.VeraPDF.empty());
  // The checker names the XRechnung stylesheet it ran and the engine version.
  auto b = bericht("rechnung.xml", rechnungXML());
  std::string xr = lesen(fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite/technical-cases/cius/01.06_minimal_test_uncefact.xml");
  if (!xr.empty()) {
    auto bx = bericht("xr.xml", xr);
    auto p = bx.find("/xslt/XR_");
    ASSERT_NE(p, std::string::npos) << bx;
    std::string ordner = bx.substr(p + 9, 2);  // "30" → XRechnung 3.0.x
    EXPECT_TRUE(r.XRechnung.starts_with("XRechnung " + ordner.substr(0, 1) + "." + ordner.substr(1, 1) + "."))
        << r.XRechnung << " / XR_" << ordner;
  }
  auto v = b.find("<validator version=\"");
  ASSERT_NE(v, std::string::npos) << b;
  EXPECT_NE(jar().find(b.substr(v + 20, b.find('"', v + 20) - v - 20)), std::string::npos);
}

TEST_F(Pruefer, PDFARegelnAusDemRohbericht) {
  auto ohneIntent = bericht("ohne-intent.pdf", verdorben([](QPDF& q) { q.getRoot().removeKey("/OutputIntents"); }));
  EXPECT_FALSE(veraPDFFlavour(ohneIntent).empty());
  auto t = titel(pdfaRegeln(ohneIntent));
  EXPECT_TRUE(enthaelt(t, "Farbprofil (OutputIntent) fehlt")) << ohneIntent;

  auto ohneSchrift = bericht("ohne-schrift.pdf", verdorben([](QPDF& q) {
                               auto seite = q.getAllPages().at(0);
                               auto font = q.makeIndirectObject(QPDFObjectHandle::parse(
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
                               auto res = QPDFObjectHandle::parse("<< /Font << >> >>");
                               res.getKey("/Font").replaceKey("/F9", font);
                               seite.replaceKey("/Resources", res);
                               seite.replaceKey("/Contents",
                                                QPDFObjectHandle::newStream(&q, "BT /F9 12 Tf 72 700 Td (Hallo) Tj ET"));
                             }));
  auto s = pdfaRegeln(ohneSchrift);
  EXPECT_TRUE(enthaelt(titel(s), "Schrift nicht eingebettet")) << ohneSchrift;
  for (const auto& r : s) {
    EXPECT_GT(r.Anzahl, 0);
    EXPECT_FALSE(r.Erklaerung.Rechtsgrundlage.empty());
  }

  auto ohnePart = bericht("ohne-part.pdf", verdorben([](QPDF& q) {
                            auto md = q.getRoot().getKey("/Metadata");
                            std::string x = *pdfwerk::Entpacken(md);
                            for (std::string_view muster : {"pdfaid:part", "pdfaid:conformance"})
                              for (auto p = x.find(muster); p != std::string::npos; p = x.find(muster, p))
                                x.replace(p, muster.size(), "pdfaid:xpart");
                            md.replaceStreamData(x, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
                          }));
  auto p = titel(pdfaRegeln(ohnePart));
  EXPECT_FALSE(p.empty()) << ohnePart;
  EXPECT_TRUE(enthaelt(p, "PDF/A-Kennzeichnung fehlt") || enthaelt(p, "XMP-Metadaten fehlerhaft")) << ohnePart;
}

}  // namespace
}  // namespace zelto::pruefbericht
