// Reading the validator's report, without running anything.
#include <gtest/gtest.h>

#include "internal/lokalpruefer/lokalpruefer.h"

namespace zelto::lokalpruefer {
namespace {

TEST(BerichtAusschneiden, Table) {
  struct Fall {
    std::string ausgabe;
    std::optional<std::string> bericht;
  };
  const Fall faelle[] = {
      {"Hinweis\n<validation a=\"1\"><x/></validation>\nINFO fertig", "<validation a=\"1\"><x/></validation>"},
      // The first opening and the last closing tag.
      {"<validation>1</validation> log <validation>2</validation>!", "<validation>1</validation> log <validation>2</validation>"},
      {"</validation> davor <validation> danach", std::nullopt},
      {"nur Text", std::nullopt},
      {"<validation> ohne Ende", std::nullopt},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.ausgabe);
    EXPECT_EQ(BerichtAusschneiden(f.ausgabe), f.bericht);
  }
}

TEST(NachUTF8, ValidKeptElseWindows1252) {
  EXPECT_EQ(NachUTF8("Prüfung „x“ €"), "Prüfung „x“ €");
  // "Prüfung" and the euro sign in Windows-1252; 0x81 is undefined there.
  EXPECT_EQ(NachUTF8("Pr\xfc" "fung \x80 \x81 \x93x\x94"), "Prüfung € \uFFFD “x”");
}

TEST(Auswerten, MessagesCountsAndVerdict) {
  const std::string bericht =
      "<validation><pdf><summary status=\"valid\"/></pdf>"
      "<xml><info><profile>\n urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0 </profile></info>"
      "<rules><fired>31</fired><failed>x</failed></rules>"
      "<messages>"
      "<error type=\"26\" location=\"/rsm:X\" criterion=\"[BR-DE-15] Leitweg\">Käuferreferenz\n\t fehlt  &amp; <i>mehr</i></error>"
      "<error type=\"3\" criterion=\"[BR-CO-25]\">Regel [ID fx-1.2] verletzt</error>"
      "<warning type=\"7\">ohne Kennung</warning>"
      "<notice>Hinweis PEPPOL-EN16931-R001</notice>"
      "<info>Info in Meldungen</info>"
      "</messages><summary status=\"invalid\"/></xml>"
      "<info>Info außerhalb</info>"
      "<summary status=\"invalid\"/></validation>";
  auto a = Auswerten(bericht, "r.pdf", "2.26.0");
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_FALSE(a->Valid);
  EXPECT_EQ(a->FileName, "r.pdf");
  EXPECT_EQ(a->FileType, "pdf");
  EXPECT_EQ(a->DocumentTypeLabel, "ZUGFeRD/Factur-X (PDF/A-3 mit XML) · XRechnung");
  EXPECT_EQ(a->Engine.Name, "Mustang (lokal)");
  EXPECT_EQ(a->Engine.Version, "2.26.0");
  EXPECT_EQ(a->RulesFired, 31);
  EXPECT_EQ(a->RulesFailed, 0);  // not a number
  EXPECT_EQ(a->MustangReport, bericht);
  ASSERT_EQ(a->Errors.size(), 2u);
  EXPECT_EQ(a->Errors[0].Message, "Käuferreferenz fehlt & mehr");
  EXPECT_EQ(a->Errors[0].Code, "BR-DE-15");  // from the criterion
  EXPECT_EQ(a->Errors[0].Location, "/rsm:X");
  EXPECT_EQ(a->Errors[0].Severity, "error");
  // "[ID ...]" in the text wins over a rule in the criterion.
  EXPECT_EQ(a->Errors[1].Code, "fx-1.2");
  ASSERT_EQ(a->Warnings.size(), 1u);
  EXPECT_EQ(a->Warnings[0].Code, "Typ 7");
  // A notice and an info inside "messages" are notes; an info elsewhere is not.
  ASSERT_EQ(a->Info.size(), 2u);
  EXPECT_EQ(a->Info[0].Code, "PEPPOL-EN16931-R001");
  EXPECT_EQ(a->Info[0].Severity, "info");
  EXPECT_EQ(a->Info[1].Message, "Info in Meldungen");
}

TEST(Auswerten, VerdictAndKind) {
  struct Fall {
    const char* bericht;
    bool gueltig;
    const char* typ;
    const char* label;
  };
  const Fall faelle[] = {
      // A "valid" summary with one error is still invalid.
      {"<validation><xml><messages><error>x</error></messages></xml><summary status=\"valid\"/></validation>", false,
       "xml", "E-Rechnung (XML)"},
      // No summary and no error: valid.
      {"<validation><xml/></validation>", true, "xml", "E-Rechnung (XML)"},
      {"<validation><summary status=\"INVALID\"/></validation>", false, "xml", "E-Rechnung (XML)"},
      // A summary deeper down is not the report's.
      {"<validation><xml><summary status=\"invalid\"/></xml></validation>", true, "xml", "E-Rechnung (XML)"},
      {"<validation><pdf/></validation>", true, "pdf", "PDF"},
      {"<Validation><PDF/><XML/></Validation>", true, "pdf", "ZUGFeRD/Factur-X (PDF/A-3 mit XML)"},
      // Lenient: an unclosed element inside is closed with its parent.
      {"<validation><xml><messages><error>x</messages></xml></validation>", false, "xml", "E-Rechnung (XML)"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.bericht);
    auto a = Auswerten(f.bericht, "d", "");
    ASSERT_TRUE(a) << a.error().Text();
    EXPECT_EQ(a->Valid, f.gueltig);
    EXPECT_EQ(a->FileType, f.typ);
    EXPECT_EQ(a->DocumentTypeLabel, f.label);
  }
}

TEST(Auswerten, SyntaxErrors) {
  for (const char* b : {"<validation><error>x</warning></validation>", "<validation><<x/></validation>",
                        "<validation><a b=\"offen></validation>", "<validation><xml>"}) {
    SCOPED_TRACE(b);
    auto a = Auswerten(b, "d", "");
    ASSERT_FALSE(a);
    EXPECT_TRUE(a.error().Text().starts_with("XML-Syntaxfehler")) << a.error().Text();
  }
}

// The validator's exceptions, in reports as it writes them: a truncated XML
// (nothing checked) and an encrypted PDF (its PDF part checked, its XML not
// extractable).
TEST(BerichtErgebnis, Ausnahmen) {
  const std::string nichts =
      "<validation filename=\"pruefling.xml\" datetime=\"2026-12-15 04:57:01\">\n  <messages>\n"
      "    <exception type=\"8\">File does not look like PDF nor XML (contains neither %PDF nor &lt;?xml)</exception> \n"
      "  </messages>\n  <summary status=\"invalid\"/>\n</validation>";
  // The summary "invalid" is the checker's verdict on the file; the
  // exception is its error. Without a summary of that kind nothing was said.
  auto e = BerichtErgebnis(nichts, "r.xml", "2.26.0");
  EXPECT_EQ(e.Status, "ungueltig");
  ASSERT_TRUE(e.Antwort);
  ASSERT_EQ(e.Antwort->Errors.size(), 1u);
  EXPECT_EQ(e.Antwort->Errors[0].Message,
            "File does not look like PDF nor XML (contains neither %PDF nor <?xml)");
  std::string ohneUrteil = nichts;
  ohneUrteil.replace(ohneUrteil.find("<summary status=\"invalid\"/>"), 27, "");
  e = BerichtErgebnis(ohneUrteil, "r.xml", "2.26.0");
  EXPECT_EQ(e.Status, "fehlgeschlagen");
  EXPECT_EQ(e.Fehlerart, "antwort");
  EXPECT_EQ(e.Meldung,
            "Die Datei ist weder ein lesbares PDF noch eine XML-Datei. Bitte die Rechnungsdatei selbst wählen.\n\n"
            "Details: File does not look like PDF nor XML (contains neither %PDF nor <?xml)");
  EXPECT_FALSE(e.Antwort);

  // A PDF part whose own summary is "invalid" makes the hybrid invalid,
  // though its XML part passes and no message is an error.
  e = BerichtErgebnis("<validation><pdf>ValidationResult [flavour=3b, isCompliant=false]<summary status=\"invalid\"/>"
                      "</pdf><xml><rules><fired>110</fired><failed>0</failed></rules><summary status=\"valid\"/></xml>"
                      "<summary status=\"valid\"/></validation>",
                      "r.pdf", "2.26.0");
  EXPECT_EQ(e.Status, "ungueltig");

  const std::string teils =
      "<validation filename=\"pruefling.pdf\">\n  <pdf>ValidationResult [flavour=0, totalAssertions=0, "
      "assertions=[], isCompliant=false]\n    <messages>\n      <error type=\"17\">Invalid XMP Metadata not "
      "found</error>\n      <error type=\"23\">Not a PDF/A-3</error>\n    </messages>\n    <summary "
      "status=\"invalid\"/>\n  </pdf>\n  <messages>\n    <exception type=\"17\">XML could not be "
      "extracted</exception>\n  </messages>\n  <summary status=\"invalid\"/>\n</validation>";
  e = BerichtErgebnis(teils, "r.pdf", "2.26.0");
  EXPECT_EQ(e.Status, "ungueltig");
  ASSERT_TRUE(e.Antwort);
  ASSERT_EQ(e.Antwort->Errors.size(), 3u);
  EXPECT_EQ(e.Antwort->Errors[2].Message, "XML could not be extracted");
  EXPECT_EQ(e.Antwort->Errors[2].Code, "Typ 17");
  EXPECT_FALSE(e.Roh.empty());

  // An exception beside a summary "valid" still makes the answer invalid.
  auto a = Auswerten("<validation><xml><rules><fired>3</fired></rules></xml><messages><exception>kaputt</exception>"
                     "</messages><summary status=\"valid\"/></validation>",
                     "d", "");
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->Valid);
  ASSERT_EQ(a->Errors.size(), 1u);

  e = BerichtErgebnis("<validation><a b=\"offen></validation>", "d", "");
  EXPECT_EQ(e.Fehlerart, "antwort");
  EXPECT_TRUE(e.Meldung.starts_with("Der Bericht des lokalen Prüfers war nicht auswertbar: XML-Syntaxfehler"));
}

}  // namespace
}  // namespace zelto::lokalpruefer
