/*
 * Builds two sample reports, one for an XML invoice and one for a PDF with that kind of file
 * attached, and checks the text that XML() makes of them. Both go through Erstellen with a
 * hand-made validator answer and then get a fixed time. The tests compare them with stored golden
 * files, look for single passages of the output and let other XML parsers read the result. Test
 * data sits below ZELTO_QUELLE, so the build has to define that path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"

namespace zelto::pruefbericht {
namespace {

namespace fs = std::filesystem;

std::string quelle(std::string_view pfad) { return test::lesen(std::string(ZELTO_QUELLE) + "/" + std::string(pfad)); }

// Holds the CDATA end mark twice, once alone and once with two more brackets before it, so that
// the splitting in cdata() is tried with brackets it must not swallow.
constexpr std::string_view RohMitEnde = "<report><xml>a ]]> b ]]]]> c</xml></report>";

// The message carries a line break, an ampersand and angle brackets so that masking shows in the
// output. 120 rules with 1 failed give the 119 of 120 expected in the top line.
validator::Ergebnis antwort(std::string status, std::string roh) {
  validator::Antwort a;
  a.Engine = {"Mustang", "2.16.0"};
  a.RulesFired = 120;
  a.RulesFailed = 1;
  a.Errors = {{"BR-CO-15", "Gesamtbetrag\nfalsch & <anders>",
               "/*:CrossIndustryInvoice[namespace-uri()='urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100'][1]",
               "error", ""}};
  a.MustangReport = std::move(roh);
  validator::Ergebnis e;
  e.Status = std::move(status);
  e.Antwort = a;
  return e;
}

std::string xmlBericht() {
  auto b = Erstellen(antwort("ungueltig", std::string(RohMitEnde)), "x.xml",
                     quelle("internal/erzeugung/testdaten/xrechnung.xml"), {});
  // The time goes into the output, so it is set to a constant; otherwise the golden comparison
  // would differ between runs.
  b.Zeitpunkt = "2026-01-02T03:04:05+01:00";
  return *XML("Zelto 1.0.0", b);
}

std::string pdfBericht() {
  const std::string xml = quelle("internal/erzeugung/testdaten/rechnung.xml");
  pdfwerk::test::Seite s;
  // The name tree points to object 5 and the file specification to object 6, so the order of the
  // two entries in weitere matters.
  s.katalogZusatz = "/Names << /EmbeddedFiles << /Names [(factur-x.xml) 5 0 R] >> >>";
  s.weitere = {"<< /Type /Filespec /F (factur-x.xml) /EF << /F 6 0 R >> >>",
               pdfwerk::test::Strom("/Type /EmbeddedFile", xml)};
  auto b = Erstellen(antwort("ungueltig",
                             "<report><pdf><pdfAVersion>3b</pdfAVersion><error>Kein OutputIntent 6.2.3-1</error></pdf>"
                             "</report>"),
                     "rechnung.pdf", pdfwerk::test::EineSeite(s), {});
  b.Zeitpunkt = "2026-01-02T03:04:05+01:00";
  return *XML("Zelto 1.0.0", b);
}

TEST(ExportXML, GoldeneDateien) {
  for (auto [name, inhalt] : {std::pair{"bericht-xml.xml", xmlBericht()}, std::pair{"bericht-pdf.xml", pdfBericht()}}) {
    const std::string pfad = std::string(ZELTO_QUELLE) + "/internal/pruefbericht/golden/" + name;
    // After a deliberate change: ZELTO_GOLDEN_NEU=1 rewrites the files, to be read before committing.
    if (std::getenv("ZELTO_GOLDEN_NEU")) test::schreiben(pfad, inhalt);
    // With the variable set, even to an empty value, this compares against the file just written.
    EXPECT_EQ(inhalt, test::lesen(pfad)) << name;
  }
}

TEST(ExportXML, AufbauUndMaskierung) {
  const std::string x = xmlBericht();
  EXPECT_TRUE(x.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Zelto-Pruefbericht version=\"1\">\n"));
  EXPECT_TRUE(x.ends_with("</Zelto-Pruefbericht>\n"));
  // This search works because a ">" in masked text becomes "&gt;". The raw report is not masked,
  // so the sample must not contain "/>" itself.
  EXPECT_EQ(x.find("/>"), std::string::npos);  // no self-closing tags
  EXPECT_NE(x.find("<Originaltext>Gesamtbetrag&#xA;falsch &amp; &lt;anders&gt;</Originaltext>"), std::string::npos);
  // The second mark has four brackets: the first two are copied as text, then come "]]" and the
  // closing "]]>", which makes six in a row.
  EXPECT_NE(x.find("<![CDATA[<report><xml>a ]]]]><![CDATA[> b ]]]]]]><![CDATA[> c</xml></report>]]>"),
            std::string::npos);
  EXPECT_EQ(x.find("<PDF-Container>"), std::string::npos);
  EXPECT_EQ(x.find("<Dateieigenschaften>"), std::string::npos);
  EXPECT_NE(pdfBericht().find("<PDF-Container>"), std::string::npos);
  // The top line as on screen and in print.
  EXPECT_NE(x.find("<Teilergebnisse>\n    <Teilergebnis stufe=\"fehler\">XML: 1 Fehler (119 von 120 Regeln erfüllt)"
                   "</Teilergebnis>\n  </Teilergebnisse>"),
            std::string::npos);

  // A report filled by hand reaches cases the samples do not: a failed check, an empty found value
  // next to a missing one, and forbidden characters.
  Bericht b;
  b.Status = "fehlgeschlagen";
  b.Hinweis = "Nicht geprüft: \"x\" 'y'\t\r";
  b.Dateiart = "PDF";
  b.PDFA.OhneAnhang = true;
  // The byte 0x01 is valid UTF-8 but not allowed in XML, while 0xFF is not valid UTF-8; both must
  // end up as U+FFFD.
  Punkt mitLeer{.Schwere = "fehler", .Text = "\x01kaputt\xff", .Bereich = "xml"};
  mitLeer.Fundstelle = Fundstelle{.Zeile = 3, .Wert = ""};
  Punkt ohneWert{.Schwere = "fehler", .Text = "t", .Bereich = "xml"};
  ohneWert.Fundstelle = Fundstelle{.Zeile = 4};
  b.Fehler = {mitLeer, ohneWert};
  const std::string f = *XML("Zelto", b);
  EXPECT_NE(f.find("<Ergebnis status=\"fehlgeschlagen\" fehler=\"2\" warnungen=\"0\" hinweise=\"0\" regelnGeprueft=\"0\" "
                   "regelnVerletzt=\"0\">Prüfung technisch fehlgeschlagen</Ergebnis>"),
            std::string::npos);
  EXPECT_NE(f.find("<Hinweis>Nicht geprüft: &#34;x&#34; &#39;y&#39;&#x9;&#xD;</Hinweis>"), std::string::npos);
  EXPECT_NE(f.find("<Originaltext>\xEF\xBF\xBDkaputt\xEF\xBF\xBD</Originaltext>"), std::string::npos);
  // An empty Wert that is set still gives an element, whereas an unset one gives none. The six
  // blanks come from depth three: report, Meldungen, Meldung.
  EXPECT_NE(f.find("      <FundstelleLesbar zeile=\"3\">\n        <GefundenerWert></GefundenerWert>\n"), std::string::npos);
  EXPECT_NE(f.find("<FundstelleLesbar zeile=\"4\"></FundstelleLesbar>"), std::string::npos);
  EXPECT_NE(f.find("<OhneAnhang>true</OhneAnhang>"), std::string::npos);
  EXPECT_EQ(f.find("<Rohbericht>"), std::string::npos);
}

// Outside readers: xmllint finds the file well-formed, Python's parser reads
// the raw report back unchanged and the message with its line break.
TEST(ExportXML, FremdeLeser) {
  if (!test::vorhanden("xmllint") || !fs::exists("/usr/bin/python3")) GTEST_SKIP() << "xmllint oder python3 fehlt";
  // The process number keeps test processes running at the same time from writing to the same
  // file.
  const fs::path p = fs::temp_directory_path() / ("zelto-export-" + std::to_string(::getpid()) + ".xml");
  for (const auto& inhalt : {xmlBericht(), pdfBericht()}) {
    test::schreiben(p, inhalt);
    EXPECT_EQ(test::ausfuehren("xmllint --noout " + test::zitiert(p)).rc, 0);
  }
  // The loop left the PDF report in the file, so the XML report is written again before Python
  // reads it.
  test::schreiben(p, xmlBericht());
  auto roh = test::ausfuehren("/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
                              "sys.stdout.write(r.find('Rohbericht').text + '|' + r.find('Meldungen/Meldung/Originaltext').text)\" " +
                              test::zitiert(p));
  // The parser joins the split CDATA sections, so the text must equal the input to the byte.
  EXPECT_EQ(roh.text, std::string(RohMitEnde) + "|Gesamtbetrag\nfalsch & <anders>");
  fs::remove(p);
}

}  // namespace
}  // namespace zelto::pruefbericht
