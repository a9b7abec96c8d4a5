/*
 * Checks how the PDF/A part of a raw checker report becomes grouped, sorted and explained rules,
 * using report text built here instead of a checker run. One helper writes single assertions and
 * another wraps them in a report, which then goes through the flavour reader and the rule parser.
 * The explanation tests skip parsing and build rule entries directly. The last test pins down the
 * clause order and entity decoding on their own.
 */
#include <gtest/gtest.h>

#include "internal/basis/format.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::pruefbericht {

// One assertion as the checker's raw report writes it (also used by the
// report tests of this program).
std::string zusicherung(std::string_view klausel, int test, std::string_view status, std::string_view meldung,
                        std::string_view ort, std::string_view fehler, std::string_view ende = "], ") {
  // Trenner stands directly before "norm=", so each call yields one chunk the parser can find.
  // `ende` closes the assertion; a caller can pass other brackets to imitate a different tail.
  return Format(
      "%snorm=%s, clause=%s, testNumber=%d], status=%s, message=%s, "
      "location=Location [level=CosDocument, context=%s], locationContext=null, errorMessage=%s%s",
      Trenner, "ISO 19005-3:2012", klausel, test, status, meldung, ort, fehler, ende);
}

namespace {

// The xml part deliberately repeats Trenner with a failed clause 9.9. A parser reading past the
// closing pdf tag would report it as an extra rule.
std::string bericht(const std::string& zusicherungen) {
  return "<validation><pdf>ValidationResult [flavour=3B, totalAssertions=99, assertions=[" + zusicherungen +
         "], isCompliant=false]</pdf><xml>isCompliant= " + std::string(Trenner) +
         "norm=X, clause=9.9, testNumber=1], status=failed, message=m, location=Location [level=a, context=b], "
         "locationContext=null, errorMessage=nicht mehr im Abschnitt]</xml></validation>";
}

TEST(PDFA, Flavour) {
  EXPECT_EQ(veraPDFFlavour(bericht("")), "3b");
  EXPECT_EQ(veraPDFFlavour("<validation><xml/></validation>"), "");
  // Flavour 0 means no flavour, so it reads as empty, not as "0". The missing closing pdf tag must
  // not matter either.
  EXPECT_EQ(veraPDFFlavour("<pdf>ValidationResult [flavour=0, totalAssertions=0, assertions=[]"), "");
  EXPECT_TRUE(pdfaRegeln("<validation><xml/></validation>").empty());
}

TEST(PDFA, RegelnZusammengefasst) {
  std::string z;
  // Every third assertion carries test number 2 (i = 2, 5, … 38), so 27 failures of test 1 and 13
  // of test 2 must merge into one rule. The message contains commas, so fields cannot simply be
  // split at each comma.
  for (int i = 0; i < 40; ++i)
    z += zusicherung("6.2.11.4.1", i % 3 == 2 ? 2 : 1, "failed",
                     "The font programs for all fonts used shall be embedded, as defined in ISO 32000-1:2008, 9.9",
                     Format("root/document[0]/pages[%d]/font[0](Helvetica)", i),
                     Format("The font program is not embedded in font F%d", i), "]]],\n");
  z += zusicherung("6.10", 1, "failed", "Ein &quot;Wert&quot; mit &apos;Zeichen&apos;", "", "");
  // A passed assertion of the same clause as the next one: if it were counted, that rule would
  // show two failures instead of one.
  z += zusicherung("6.1.7.1", 1, "passed", "trailer ID", "root", "ok");
  z += zusicherung("6.1.7.1", 2, "failed", "The file trailer dictionary shall contain the ID keyword, and XMP",
                   "root/trailer", "Trailer dictionary does not contain ID");
  // This has no Trenner of its own, so it trails the last assertion and must not become a fourth
  // rule.
  z += "kaputtes Stück ohne Aufbau";
  auto r = pdfaRegeln(bericht(z));
  // Stops the test here on a wrong size, since the lines below index up to r[2].
  ASSERT_EQ(r.size(), 3u);
  // Clauses sort by number, part by part: 6.2.11.4.1 comes before 6.10 because 2 < 10, while plain
  // text order would swap them.
  EXPECT_EQ(r[0].Klausel, "6.1.7.1");
  EXPECT_EQ(r[1].Klausel, "6.2.11.4.1");
  EXPECT_EQ(r[2].Klausel, "6.10");

  const auto& schrift = r[1];
  EXPECT_EQ(schrift.Anzahl, 40);
  EXPECT_EQ(schrift.Test, "1, 2");
  EXPECT_EQ(schrift.Norm, "ISO 19005-3:2012");
  // The count covers all failures, but the lists are kept short: 40 different messages leave 8
  // examples, and 40 different locations leave 3 places.
  EXPECT_EQ(schrift.Beispiele.size(), 8u);
  EXPECT_EQ(schrift.Beispiele[0], "The font program is not embedded in font F0");  // "]]]," cut off
  EXPECT_EQ(schrift.Orte.size(), 3u);
  EXPECT_EQ(schrift.Erklaerung.Titel, "Schrift nicht eingebettet");
  EXPECT_TRUE(schrift.Erklaerung.Genau);
  EXPECT_EQ(schrift.Erklaerung.Rechtsgrundlage[0], "ISO 19005-3:2012, Abschnitt 6.2.11.4.1");

  EXPECT_EQ(r[2].Text, "Ein \"Wert\" mit 'Zeichen'");
  EXPECT_EQ(r[2].Anzahl, 1);
  // An empty error message or context adds no blank entry to the lists.
  EXPECT_TRUE(r[2].Beispiele.empty());
  EXPECT_TRUE(r[2].Orte.empty());
  // Row 1 comes before the XMP row.
  EXPECT_EQ(r[0].Anzahl, 1);
  EXPECT_EQ(r[0].Erklaerung.Titel, "Datei-Kennung (ID) im PDF fehlt");
}

// Sets just the three fields these explanation tests vary; the rest keep their defaults.
PDFARegel regel(std::string norm, std::string klausel, std::string text = "") {
  PDFARegel r;
  r.Norm = std::move(norm);
  r.Klausel = std::move(klausel);
  r.Text = std::move(text);
  return r;
}

TEST(PDFA, ErklaerungUndBereich) {
  struct Fall {
    std::string norm, klausel, text, titel;
  } faelle[] = {
      {"ISO 19005-3:2012", "6.6.2.1", "unbekannt", "PDF/A-Regel 6.6.2.1 verletzt"},
      {"ISO 19005-1:2005", "6.6.2.1", "unbekannt", "PDF/A-Regel 6.6.2.1 verletzt"},
      {"ISO 19005-3:2012", "6.2.4.3", "DeviceRGB may be used only if an OutputIntent is present",
       "Farbprofil (OutputIntent) fehlt"},
      {"ISO 19005-3:2012", "6.6.2.1", "The Document Information dictionary entry Producer does not match",
       "Dokumentinformationen und XMP-Metadaten widersprechen sich"},
      {"ISO 19005-3:2012", "6.6.2.1", "Info dictionary and XMP differ",
       "Dokumentinformationen und XMP-Metadaten widersprechen sich"},
      {"ISO 19005-3:2012", "6.6.4", "The PDF/A identification schema is missing", "PDF/A-Kennzeichnung fehlt"},
      {"ISO 19005-1:2005", "6.1.11", "A file specification dictionary shall not contain the EF key",
       "Eingebettete Datei in PDF/A-1 nicht erlaubt"},
      {"ISO 19005-3:2012", "6.8", "Each embedded file shall have an AFRelationship",
       "Verknüpfung der Rechnungs-XML fehlt"},
      // The font is embedded: its glyph list or its widths are what is wrong.
      {"ISO 19005-3:2012", "6.2.11.4.2",
       "If the FontDescriptor dictionary of an embedded CID font contains a CIDSet stream, then it shall identify "
       "all CIDs which are present in the font program",
       "Glyphenliste einer eingebetteten Schrift unvollständig"},
      {"ISO 19005-3:2012", "6.2.11.5",
       "For every font embedded in a conforming file and used for rendering, the glyph width information in the "
       "font dictionary and in the embedded font program shall be consistent",
       "Zeichenbreiten widersprechen der eingebetteten Schrift"},
      {"ISO 19005-3:2012", "6.2.11.4.1", "The font programs for all fonts used shall be embedded",
       "Schrift nicht eingebettet"},
  };
  for (const auto& f : faelle) {
    auto r = regel(f.norm, f.klausel, f.text);
    // The text is printed on failure because several rows share a clause and differ only in
    // wording.
    EXPECT_EQ(pdfaErklaeren(r).Titel, f.titel) << f.text;
  }
  auto drei = regel("ISO 19005-3:2012", "6.6.2.1", "unbekannt");
  EXPECT_EQ(pdfaErklaeren(drei).Warum,
            "Die Datei erfüllt eine Anforderung des Archivformats PDF/A nicht (Metadaten). Maßgeblich ist der "
            "Originaltext der Regel.");
  EXPECT_FALSE(pdfaErklaeren(drei).Genau);
  auto eins = regel("ISO 19005-1:2005", "6.6.2.1");
  EXPECT_EQ(pdfaBereich(eins), "Aktionen");
  EXPECT_EQ(pdfaBereich(regel("ISO 19005-2", "6")), "Abschnitt 6");
  // 6.10.1 begins with the characters "6.1" but must not be taken for a subclause of it.
  EXPECT_EQ(pdfaBereich(regel("ISO 19005-2", "6.10.1")), "Abschnitt 6.10.1");
}

TEST(PDFA, KlauselnUndEntitaeten) {
  EXPECT_TRUE(klauselKleiner("6.2.2", "6.2.11"));
  EXPECT_FALSE(klauselKleiner("6.2.11", "6.2.2"));
  EXPECT_TRUE(klauselKleiner("6.2", "6.2.1"));
  // Equal clauses must compare false, as a sort needs a strict order.
  EXPECT_FALSE(klauselKleiner("6.2", "6.2"));
  EXPECT_TRUE(klauselKleiner("x.1", "1.1"));  // no number counts as 0
  // Decoding runs once: "&amp;lt;" ends as "&lt;", not as "<", and an unknown entity stays as
  // written.
  EXPECT_EQ(entitaeten("&amp;lt; &lt;a&gt; &quot;&apos; &x;"), "&lt; <a> \"' &x;");
}

}  // namespace
}  // namespace zelto::pruefbericht
