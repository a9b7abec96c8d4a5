// The real local checker as witness: the rule-set versions read from its
// archive agree with what its own report names, the PDF/A part of its raw
// report on hybrids broken on purpose is grouped and explained, and reports
// of its real output read truly (its exceptions, the legal class by rule id,
// the checked level, suffixed rule ids). Runs the checker once per file;
// skipped without the checker or Java.
#include <gtest/gtest.h>

#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <filesystem>

#include "internal/basis/testdaten.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/text.h"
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
  EXPECT_TRUE(r.VeraPDF.starts_with("veraPDF 1.")) << r.VeraPDF;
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

// The report of a file as the local checker's run makes it: the checker's
// output cut and read as the program does, then assembled.
Bericht pruefbericht(Pruefer& p, const std::string& name, const std::string& inhalt) {
  auto roh = lokalpruefer::BerichtAusschneiden(p.bericht(name, inhalt));
  EXPECT_TRUE(roh) << name;
  auto e = roh ? lokalpruefer::BerichtErgebnis(*roh, name, "2.26.0")
               : validator::Fehlgeschlagen("lokal", "kein Bericht");
  return Erstellen(e, name, inhalt, zeit::Zeitpunkt{}, jar());
}

const Punkt* mitText(const std::vector<Punkt>& punkte, std::string_view teil) {
  for (const auto& p : punkte)
    if (p.Text.find(teil) != std::string::npos) return &p;
  return nullptr;
}

const Punkt* mitCode(const std::vector<Punkt>& punkte, std::string_view anfang) {
  for (const auto& p : punkte)
    if (p.Code.starts_with(anfang)) return &p;
  return nullptr;
}

TEST_F(Pruefer, AusnahmenDesPruefers) {
  // A truncated XML: the checker checks nothing, throws and sums up
  // "invalid". That is its verdict, with the exception as the error.
  auto b = pruefbericht(*this, "abgeschnitten.xml", rechnungXML().substr(0, 1500));
  EXPECT_EQ(b.Status, "ungueltig");
  EXPECT_EQ(b.Bewertung.Einstufung, "Nicht gültig");
  EXPECT_TRUE(mitText(b.Fehler, "File does not look like PDF nor XML")) << b.Rohbericht;

  // An encrypted hybrid: the PDF part is checked, the XML cannot be
  // extracted. The exception is a finding; the check ran against no PDF/A
  // level (flavour 0), whatever "Not a PDF/A-3" names.
  auto e = pdfa::Einrichten(pdfwerk::test::EineSeite({}), rechnungXML(), "EN 16931", "Rechnung");
  auto dok = pdfwerk::Lesen(e.pdf);
  QPDFWriter w(**dok);
  w.setOutputMemory();
  w.setR6EncryptionParameters("benutzer", "eigner", true, true, true, true, true, true, qpdf_r3p_full, true);
  w.write();
  auto puffer = w.getBufferSharedPointer();
  const std::string verschluesselt(reinterpret_cast<const char*>(puffer->getBuffer()), puffer->getSize());
  auto v = pruefbericht(*this, "verschluesselt.pdf", verschluesselt);
  EXPECT_EQ(v.Status, "ungueltig");
  EXPECT_TRUE(mitText(v.Fehler, "XML could not be extracted")) << v.Rohbericht;
  EXPECT_TRUE(v.PDFA.Geprueft);
  EXPECT_EQ(v.PDFA.Version, "") << v.Rohbericht;
  EXPECT_EQ(v.Flavour, "");
  EXPECT_EQ(v.Formate.PDFAGeprueft, "");

  // The unchanged hybrid: checked as the flavour the checker names.
  auto o = pruefbericht(*this, "rechnung.pdf", e.pdf);
  ASSERT_FALSE(o.Flavour.empty()) << o.Rohbericht;
  EXPECT_EQ(o.PDFA.Version, "PDF/A-" + text::gross(o.Flavour));
}

TEST_F(Pruefer, EinordnungNachRegelId) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus/embedded-xml");
  // Every message of the Factur-X stylesheets names their folder; the rule id
  // decides all the same, and the finding reads without the folder and
  // without the id, which has its own column.
  auto b = pruefbericht(*this, "extended.xml",
                        lesen(testdaten::Wurzel() / "zugferd-corpus/embedded-xml/ZUGFeRDv2/correct/intarsys/EXTENDED/"
                                                    "zugferd_2p0_EXTENDED_Warenrechnung/zugferd-invoice.xml"));
  const Punkt* r008 = mitCode(b.Warnungen, "PEPPOL-EN16931-R008");
  ASSERT_TRUE(r008) << b.Rohbericht;
  EXPECT_NE(b.Rohbericht.find("/xslt/ZF_"), std::string::npos);
  for (const auto* liste : {&b.Fehler, &b.Warnungen, &b.Infos})
    for (const auto& p : *liste) {
      EXPECT_EQ(p.Text.find("/xslt/"), std::string::npos) << p.Text;
      EXPECT_EQ(p.Text.find("[ID "), std::string::npos) << p.Text;
    }
  EXPECT_EQ(r008->Erklaerung.Kategorie, "hinweis");
  EXPECT_EQ(r008->Regelwerk, "Peppol");
  const Punkt* fx = mitCode(b.Fehler, "FX-SCH-A-");
  ASSERT_TRUE(fx) << b.Rohbericht;
  EXPECT_EQ(fx->Erklaerung.Kategorie, "geschaeftsregel");
}

TEST_F(Pruefer, RechenhinweisIstKeinPDFABefund) {
  ZELTO_TESTDATEN_NOETIG("en16931/cii/examples");
  std::string xml = lesen(testdaten::Wurzel() / "en16931/cii/examples/CII_example1.xml");
  auto b = pruefbericht(*this, "beispiel.xml", xml);
  const Punkt* rechnung = mitText(b.Warnungen, "Arithmetical issue");
  ASSERT_TRUE(rechnung) << b.Rohbericht;
  EXPECT_NE(rechnung->Erklaerung.Titel, "PDF erfüllt PDF/A nicht");
  for (const auto* liste : {&b.Fehler, &b.Warnungen, &b.Infos})
    for (const auto& p : *liste) EXPECT_NE(p.Erklaerung.Titel, "PDF erfüllt PDF/A nicht") << p.Text;
}

TEST_F(Pruefer, VariantenEinerRegel) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-schematron/test-instances/cii");
  auto b = pruefbericht(*this, "br-de-23.xml",
                        lesen(testdaten::Wurzel() /
                              "xrechnung-schematron/test-instances/cii/cii-br-de-23-test-bg-17-with-bg-18.xml"));
  const Punkt* p = mitText(b.Fehler, "BR-DE-23-b");
  ASSERT_TRUE(p) << b.Rohbericht;
  EXPECT_EQ(p->Code, "BR-DE-23-b");
  EXPECT_EQ(p->Erklaerung.Titel, "Angaben zur Überweisung unvollständig (XRechnung)");
  EXPECT_TRUE(p->Erklaerung.Genau);
}

}  // namespace
}  // namespace zelto::pruefbericht

namespace zelto::pruefbericht {
namespace {

// What the real checker says of files whose XML it could not check, and the
// report that says only that: the XML's steps did not run, and no verdict
// speaks of its rules.
TEST_F(Pruefer, NurWasGeprueftWurde) {
  auto schritteNichtGeprueft = [](const Bericht& b) {
    std::vector<bool> v;
    for (const auto& s : b.Schritte) v.push_back(s.NichtGeprueft);
    return v;
  };
  // A cut XML: nothing of it ran, not even the schema.
  auto k = pruefbericht(*this, "abgeschnitten.xml", rechnungXML().substr(0, 1500));
  EXPECT_EQ(schritteNichtGeprueft(k), (std::vector<bool>{true, true})) << k.Rohbericht;
  EXPECT_EQ(k.Bewertung.Einstufung, "Nicht gültig");

  // A profile the checker does not know (its type 25).
  std::string fremd = rechnungXML();
  fremd.replace(fremd.find("urn:cen.eu:en16931:2017<"), 23, "urn:cen.eu:en16931:2017:beispiel");
  auto p = pruefbericht(*this, "fremd.xml", fremd);
  EXPECT_EQ(p.XMLNichtGeprueftArt, "profil") << p.Rohbericht;
  EXPECT_EQ(p.Bewertung.Einstufung, "Nicht prüfbar (Profil unbekannt)");
  EXPECT_EQ(schritteNichtGeprueft(p), (std::vector<bool>{true, true}));

  // Our hybrid without its XMP metadata: the checker cannot take the XML
  // out (its type 17), a container error that leaves the XML unchecked.
  auto c = pruefbericht(*this, "ohne-xmp.pdf", verdorben([](QPDF& q) { q.getRoot().removeKey("/Metadata"); }));
  EXPECT_EQ(c.XMLNichtGeprueftArt, "container") << c.Rohbericht;
  EXPECT_EQ(c.Bewertung.Einstufung, "PDF-Container fehlerhaft, XML nicht geprüft");
  EXPECT_EQ(c.Bewertung.Text.find("erfüllen die Regeln"), std::string::npos);
  ASSERT_FALSE(c.Schritte.empty());
  EXPECT_TRUE(c.Schritte.front().NichtGeprueft);
  EXPECT_FALSE(c.Schritte.back().NichtGeprueft);
  for (const auto& s : c.Schritte)
    if (s.Name == "EN 16931 (CEN-Schematron)") {
      EXPECT_EQ(s.Fehler, 0);
    }
}

TEST_F(Pruefer, ZUGFeRD1NachDemGesetzestext) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus/embedded-xml");
  auto b = pruefbericht(*this, "zugferd1.xml",
                        lesen(testdaten::Wurzel() / "zugferd-corpus/embedded-xml/ZUGFeRDv1/correct/Intarsys/"
                                                    "ZUGFeRD_1p0_COMFORT_Einfach/ZUGFeRD-invoice.xml"));
  EXPECT_EQ(b.Status, "gueltig") << b.Rohbericht;
  EXPECT_EQ(b.Dokument.ProfilName, "ZUGFeRD 1.0 COMFORT");
  EXPECT_EQ(b.Bewertung.Einstufung, "Keine E-Rechnung (ZUGFeRD 1.0)");
}

}  // namespace
}  // namespace zelto::pruefbericht
