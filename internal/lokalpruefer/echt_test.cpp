// The local checker with the real validator command line that the set-up
// installs: what the outputs of the public business cases get, and what a
// hybrid broken on purpose gets, read from the validator's own report. The
// outputs come from the case service's test of the business cases, which
// writes them for the outside checks; without them, or without the jar, the
// test reports itself skipped.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "internal/lokalpruefer/lokalpruefer.h"

namespace zelto::lokalpruefer {
namespace {

namespace fs = std::filesystem;

std::string lesen(const fs::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// The first file of `ordner` (sorted) whose name ends in `endung`.
fs::path erste(const fs::path& ordner, const std::string& endung) {
  std::vector<fs::path> liste;
  std::error_code ec;
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
    if (it->path().filename().string().starts_with("ausgabe-") && it->path().string().ends_with(endung))
      liste.push_back(it->path());
  std::sort(liste.begin(), liste.end());
  return liste.empty() ? fs::path() : liste.front();
}

std::string veraendert(const std::string& pdf, const std::function<void(QPDF&)>& aendern) {
  QPDF q;
  q.processMemoryFile("hybrid.pdf", pdf.data(), pdf.size());
  aendern(q);
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  auto puffer = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(puffer->getBuffer()), puffer->getSize());
}

class EchtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* jar = std::getenv("ZELTO_MUSTANG_JAR");
    if (!jar || !*jar || !fs::exists(jar)) GTEST_SKIP() << "Mustang-CLI fehlt (scripts/einrichten.sh holt es)";
    hybrid = erste(ZELTO_PDF_ORDNER "/hybrid", ".pdf");
    // Only the outputs released with the XRechnung profile; "alle" also holds
    // plain CII outputs of other tests.
    xml = erste(ZELTO_XML_ORDNER "/xrechnung", ".xml");
    if (hybrid.empty() || xml.empty())
      GTEST_SKIP() << "Ausgaben der Geschäftsfälle fehlen (" << ZELTO_PDF_ORDNER << "/hybrid, " << ZELTO_XML_ORDNER
                   << "/xrechnung; Testdaten xrechnung-testsuite)";
    std::string muster = (fs::temp_directory_path() / "zelto-echttest-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(muster.data()));
    ordner = muster;
    fs::create_symlink(jar, ordner / "Mustang-CLI.jar");
    std::ofstream(ordner / "pruefer.json") << R"({"mustang":"2.26.0"})";
    pruefer.Basis = ordner.string();
    pruefer.ErwarteteJarSHA256 = ZELTO_MUSTANG_SHA256;
  }
  void TearDown() override {
    if (!ordner.empty()) fs::remove_all(ordner);
  }
  fs::path hybrid, xml, ordner;
  Pruefer pruefer;
};

// What every message read from a real report must look like.
void meldungenLesbar(const validator::Antwort& a) {
  for (const auto* liste : {&a.Errors, &a.Warnings, &a.Info})
    for (const auto& m : *liste) {
      EXPECT_FALSE(m.Message.empty());
      EXPECT_EQ(m.Message.find_first_of("\n\t"), std::string::npos) << m.Message;
      EXPECT_FALSE(m.Message.starts_with(" ") || m.Message.ends_with(" ")) << m.Message;
    }
}

TEST_F(EchtTest, ValidOutputsOfTheBusinessCases) {
  auto x = pruefer.Pruefen({}, xml.filename().string(), lesen(xml));
  ASSERT_EQ(x.Status, "gueltig") << x.Meldung << (x.Antwort ? x.Antwort->MustangReport : "");
  EXPECT_EQ(x.Antwort->FileType, "xml");
  // Taken from the XRechnung outputs, so the profile is named.
  EXPECT_EQ(x.Antwort->DocumentTypeLabel, "E-Rechnung (XML) · XRechnung");
  EXPECT_GT(x.Antwort->RulesFired, 0);
  EXPECT_TRUE(x.Antwort->Errors.empty());
  meldungenLesbar(*x.Antwort);

  auto h = pruefer.Pruefen({}, hybrid.filename().string(), lesen(hybrid));
  ASSERT_EQ(h.Status, "gueltig") << h.Meldung << (h.Antwort ? h.Antwort->MustangReport : "");
  EXPECT_EQ(h.Antwort->FileType, "pdf");
  EXPECT_TRUE(h.Antwort->DocumentTypeLabel.starts_with("ZUGFeRD/Factur-X (PDF/A-3 mit XML)"))
      << h.Antwort->DocumentTypeLabel;
  EXPECT_EQ(h.Antwort->Engine.Version, "2.26.0");
  meldungenLesbar(*h.Antwort);
}

// The invoice total of a CII text raised by one without the rest following it.
std::string summeErhoeht(std::string text) {
  static const RE2 gesamt(R"((<ram:GrandTotalAmount[^>]*>)(\d+))");
  std::string betrag;
  EXPECT_TRUE(RE2::PartialMatch(text, gesamt, static_cast<void*>(nullptr), &betrag));
  if (!betrag.empty()) RE2::Replace(&text, gesamt, "\\1" + std::to_string(std::stoll(betrag) + 1));
  return text;
}

// The same hybrid with the total of its attached invoice raised.
std::string summeErhoehtImHybrid(const std::string& pdf) {
  return veraendert(pdf, [](QPDF& q) {
    QPDFEmbeddedFileDocumentHelper anhaenge(q);
    for (auto& [name, datei] : anhaenge.getEmbeddedFiles()) {
      QPDFObjectHandle strom = datei->getEmbeddedFileStream();
      auto daten = strom.getStreamData(qpdf_dl_all);
      std::string text(reinterpret_cast<const char*>(daten->getBuffer()), daten->getSize());
      strom.replaceStreamData(summeErhoeht(text), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
  });
}

TEST_F(EchtTest, BrokenHybridsAreInvalidWithTheCheckersRuleIds) {
  std::string summe = summeErhoehtImHybrid(lesen(hybrid));
  auto s = pruefer.Pruefen({}, "summe.pdf", summe);
  ASSERT_EQ(s.Status, "ungueltig") << s.Meldung;
  ASSERT_FALSE(s.Antwort->Errors.empty());
  bool regel = false;
  for (const auto& m : s.Antwort->Errors) regel = regel || m.Code.starts_with("BR-");
  EXPECT_TRUE(regel) << s.Antwort->MustangReport;
  meldungenLesbar(*s.Antwort);

  // The Factur-X conformance level removed from the XMP metadata.
  std::string xmp = veraendert(lesen(hybrid), [](QPDF& q) {
    QPDFObjectHandle meta = q.getRoot().getKey("/Metadata");
    auto daten = meta.getStreamData(qpdf_dl_all);
    std::string text(reinterpret_cast<const char*>(daten->getBuffer()), daten->getSize());
    static const RE2 stufe(R"(<fx:ConformanceLevel>[^<]*</fx:ConformanceLevel>|fx:ConformanceLevel="[^"]*")");
    ASSERT_TRUE(RE2::GlobalReplace(&text, stufe, "") > 0);
    meta.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  });
  auto m = pruefer.Pruefen({}, "xmp.pdf", xmp);
  ASSERT_EQ(m.Status, "ungueltig") << m.Meldung;
  ASSERT_FALSE(m.Antwort->Errors.empty());
  EXPECT_FALSE(m.Antwort->Errors[0].Code.empty()) << m.Antwort->MustangReport;
  meldungenLesbar(*m.Antwort);
}

// A batch of valid and invalid hybrids and XML, two checked at a time in one
// Java start, gives every file the answer its own check gives (the report's
// time stamp and durations aside).
TEST_F(EchtTest, ABatchAnswersEachFileAsItsOwnCheck) {
  if (std::string(ZELTO_PRUEFER_STAPEL).empty() || !fs::exists(ZELTO_PRUEFER_STAPEL))
    GTEST_SKIP() << "javac fehlt (Debian default-jdk-headless): Stapelprüfer nicht gebaut";
  fs::copy_file(ZELTO_PRUEFER_STAPEL, ordner / "Stapelpruefung.class");
  pruefer.ErwarteteStapelSHA256 = std::string(StapelSHA256());
  const std::vector<Pruefling> dateien = {{"a.xml", lesen(xml)},
                                          {"b.pdf", lesen(hybrid)},
                                          {"c.xml", summeErhoeht(lesen(xml))},
                                          {"d.pdf", summeErhoehtImHybrid(lesen(hybrid))}};
  auto ohneZeiten = [](const validator::Ergebnis& e) {
    std::string j = e.Antwort ? ZuJson(*e.Antwort).dump() : "";
    static const RE2 zeit(R"(datetime=\\"[^\\]*\\"|<duration unit=\\"ms\\">\d+</duration>)");
    RE2::GlobalReplace(&j, zeit, "");
    return e.Status + " " + e.Fehlerart + " " + e.Meldung + " " + j;
  };
  auto stapel = pruefer.PruefenStapel({}, dateien);
  ASSERT_EQ(stapel.size(), dateien.size());
  for (size_t i = 0; i < dateien.size(); ++i) {
    auto einzeln = pruefer.Pruefen({}, dateien[i].name, dateien[i].bytes);
    EXPECT_EQ(einzeln.Status, i < 2 ? "gueltig" : "ungueltig") << dateien[i].name << ": " << einzeln.Meldung;
    EXPECT_EQ(ohneZeiten(stapel[i]), ohneZeiten(einzeln)) << dateien[i].name;
  }
}

}  // namespace
}  // namespace zelto::lokalpruefer
