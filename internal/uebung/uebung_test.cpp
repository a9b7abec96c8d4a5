// The simulated check: unreadable input, the business rule a finding maps to,
// a clean invoice, and the audit entry of a check.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "internal/uebung/uebung.h"

namespace zelto::uebung {
namespace {

// A file that cannot be opened gives an empty string, so the test checks for that before it uses
// the text.
std::string rechnung() {
  std::ifstream f(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The first input passes as a PDF but embeds no XML; the second goes straight to the XML reader
// and fails there. Both leave Pruefen early, hence one error, RulesFired 1 and a label with
// nothing after the dash.
TEST(Uebung, UnlesbaresWirdEinFehler) {
  struct Fall {
    std::string bytes, code, textAnfang, art;
  } faelle[] = {
      {"%PDF-1.7\n%%EOF\n", "PDF-XML", "Das PDF enthält keine eingebettete E-Rechnung", "pdf"},
      {"nur Text", "XML", "Die XML ist keine lesbare E-Rechnung: ", "xml"},
  };
  for (const auto& f : faelle) {
    auto e = Pruefen("a", f.bytes);
    ASSERT_TRUE(e.Antwort);
    EXPECT_EQ(e.Status, "ungueltig");
    ASSERT_EQ(e.Antwort->Errors.size(), 1u);
    EXPECT_EQ(e.Antwort->Errors[0].Code, f.code);
    EXPECT_TRUE(e.Antwort->Errors[0].Message.starts_with(f.textAnfang)) << e.Antwort->Errors[0].Message;
    EXPECT_EQ(e.Antwort->FileType, f.art);
    EXPECT_EQ(e.Antwort->RulesFired, 1);
    EXPECT_EQ(e.Antwort->DocumentTypeLabel, "Übung –");
  }
}

// Checks the same invoice twice, untouched and with only the gross total changed, so the new error
// can come from nothing else.
TEST(Uebung, SaubereRechnungUndBRCO15) {
  std::string xml = rechnung();
  ASSERT_FALSE(xml.empty());
  auto sauber = Pruefen("rechnung.xml", xml);
  ASSERT_TRUE(sauber.Antwort);
  EXPECT_EQ(sauber.Status, "gueltig") << sauber.Roh;
  EXPECT_EQ(sauber.Antwort->Engine.Name, EngineName);
  EXPECT_EQ(sauber.Antwort->RulesFired, 12);
  EXPECT_EQ(sauber.Antwort->Info.size(), 1u);
  // The warnings are taken from the result itself, so the sample may have some and still count as
  // valid.
  EXPECT_EQ(sauber.Meldung, "Übungsprüfung: 0 Fehler, " + std::to_string(sauber.Antwort->Warnings.size()) + " Warnungen");
  EXPECT_TRUE(sauber.Antwort->DocumentTypeLabel.starts_with("Übung – CII")) << sauber.Antwort->DocumentTypeLabel;

  // Searching with the closing tag finds the gross total and not the same figure elsewhere. Both
  // amounts are seven characters long, so the tag stays whole.
  auto pos = xml.find("2008.72</ram:GrandTotalAmount>");
  ASSERT_NE(pos, std::string::npos);
  xml.replace(pos, 7, "2010.72");
  auto falsch = Pruefen("rechnung.xml", xml);
  EXPECT_EQ(falsch.Status, "ungueltig");
  bool gefunden = false;
  // Other errors may stand beside this one, so the loop looks for the code at any position.
  for (const auto& m : falsch.Antwort->Errors)
    if (m.Code == "BR-CO-15") {
      gefunden = true;
      EXPECT_TRUE(m.Message.starts_with("Gesamtbetrag mit Umsatzsteuer (BT-112) muss Summe ohne Umsatzsteuer (BT-109) "
                                        "plus Umsatzsteuer-Gesamtbetrag (BT-110) sein. Gefunden: "))
          << m.Message;
    }
  EXPECT_TRUE(gefunden) << falsch.Roh;
}

}  // namespace
}  // namespace zelto::uebung
