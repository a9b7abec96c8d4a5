// Originals that break PDF/A in ways the XML and the metadata cannot mend,
// each through both roads: the set-up of an output and the conversion of a
// received hybrid. What either road writes lands in the outside checks'
// folder, where the PDF/A validator judges it.
#include <gtest/gtest.h>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <fstream>
#include <iterator>

#include "internal/basis/eingebettet.h"
#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfa/schrift.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::eingebettet {
const Dateien& schriften();
}

namespace zelto::pdfa {
namespace {

using pdfwerk::test::EineSeite;
using pdfwerk::test::Strom;

// The file is read in binary mode because the tests later compare the bytes with what comes out of
// the PDF. A file that cannot be opened gives an empty string here, with no failure of its own.
std::string xmlDatei() {
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
}

// Returns a copy of the embedded bytes. The lookup by at() throws when the name is missing, so a
// renamed font does not pass as an empty one.
std::string liberationSans() { return std::string(eingebettet::schriften().at("LiberationSans-Regular.ttf")); }

// The advance of a glyph of Liberation Sans in thousandths of the em.
long breite(unsigned glyph) {
  // FreeType reads a memory face from the caller's buffer without copying it, so this string has
  // to live until FT_Done_Face.
  std::string daten = liberationSans();
  FT_Library ft;
  EXPECT_EQ(FT_Init_FreeType(&ft), 0);
  FT_Face f = nullptr;
  EXPECT_EQ(FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(daten.data()), static_cast<FT_Long>(daten.size()),
                               0, &f),
            0);
  FT_Fixed adv = 0;
  FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE, &adv);
  // FT_LOAD_NO_SCALE leaves the advance in font units. An advance of 1366 at 2048 units per em
  // becomes 1366 * 1000 / 2048 = 666.99, rounded to 667.
  long w = std::lround(static_cast<double>(adv) * 1000.0 / f->units_per_EM);
  FT_Done_Face(f);
  FT_Done_FreeType(ft);
  return w;
}

// A page showing glyph 36 of an embedded Liberation Sans as a composite
// font whose CIDSet names CID 0 only, though the program holds them all.
std::string cidSetUnvollstaendig() {
  std::string programm = liberationSans();
  std::string font = "<< /Type /Font /Subtype /Type0 /BaseFont /AAAAAA+LiberationSans /Encoding /Identity-H "
                     "/DescendantFonts [6 0 R] >>";
  // The width of CID 36 is measured from the font itself, so that the incomplete CIDSet stays the
  // one thing out of step with the program.
  std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+LiberationSans /CIDSystemInfo << "
                    "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 /W [36 [" +
                    std::to_string(breite(36)) + "]] /CIDToGIDMap /Identity >>";
  std::string fd = "<< /Type /FontDescriptor /FontName /AAAAAA+LiberationSans /Flags 32 /FontBBox [-543 -303 1300 979] "
                   "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 729 /StemV 80 /FontFile2 8 0 R /CIDSet 9 0 R >>";
  // The extra objects are numbered from 5 in the order of the list: font 5, CID font 6, descriptor
  // 7, program 8, CIDSet 9, as the references above expect. The code 0024 is hexadecimal for 36
  // and passes through Identity-H and the identity map to glyph 36. The CIDSet byte 0x80 has its
  // highest bit alone set, which stands for CID 0.
  return EineSeite({.inhalt = "BT /F1 24 Tf 72 700 Td <0024> Tj ET",
                    .ressourcen = "/Font << /F1 5 0 R >>",
                    .weitere = {font, cid, fd, Strom("/Length1 " + std::to_string(programm.size()), programm),
                                Strom("", std::string("\x80", 1))}});
}

// A page whose simple TrueType font (Liberation Sans, embedded by the
// repair) claims a width for "A" that the program does not have.
std::string breitenFalsch() {
  // With no font folders set, the repair takes the built-in substitute, so the result does not
  // depend on the fonts installed on the machine.
  detail::schriftordnerSetzen({});
  std::string original = EineSeite({.inhalt = "BT /F1 24 Tf 72 700 Td (AAA) Tj ET",
                                    .ressourcen = "/Font << /F1 5 0 R >>",
                                    .weitere = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
  auto rep = Reparieren(original);
  EXPECT_TRUE(rep);
  auto q = pdfwerk::Lesen(rep->pdf);
  // The objects are searched for the font because writing numbers them anew, so object 5 need not
  // be the font any more. The descriptor has another /Type and is passed over.
  for (auto& o : (*q)->getAllObjects()) {
    if (!o.isDictionary() || pdfwerk::Name(o, "/Type") != "Font") continue;
    auto w = o.getKey("/Widths");
    long long first = o.getKey("/FirstChar").getIntValue();
    // /Widths starts at FirstChar, so with a FirstChar of 32 the entry of "A" (65) is number 33.
    // The handle refers to the array inside the document, so the change is written out below
    // without setting the key again. 900 replaces the true 667.
    w.setArrayItem(static_cast<int>('A' - first), QPDFObjectHandle::newInteger(900));
  }
  return *pdfwerk::Schreiben(**q);
}

// An ICC header of the given device class and colour space: enough for
// what the preflight reads.
std::string profil(std::string_view raum, std::string_view klasse) {
  // An ICC header is 128 bytes long, with the device class at byte 12 and the colour space at byte
  // 16. Both arguments must have exactly four characters, hence the trailing blank in "RGB " and
  // "Lab "; a shorter one would shift the bytes behind it.
  std::string p(128, '\0');
  p.replace(12, 4, klasse);
  p.replace(16, 4, raum);
  return p;
}

// The profile stream is the first extra object and so object 5, to which DestOutputProfile refers.
// /N is 4 for CMYK and 3 for the other spaces used here. The class defaults to a printer profile,
// so a case that sets no class differs in its colour space alone.
std::string mitIntent(std::string_view raum, std::string inhalt, std::string_view klasse = "prtr") {
  return EineSeite({.inhalt = std::move(inhalt),
                    .katalogZusatz = "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier "
                                     "(Test) /DestOutputProfile 5 0 R >>]",
                    .weitere = {Strom("/N " + std::string(raum == "CMYK" ? "4" : "3"), profil(raum, klasse))}});
}

// Builds a received hybrid from an original and its XML. The profile passed on is "EN 16931"
// whatever the XML says, so a foreign XML is attached like a proper one. A further attachment
// needs a second pass, in which the finished hybrid is opened, extended and written again.
std::string empfangen(std::string_view original, std::string_view xml, const std::string& weitererAnhang = "") {
  auto h = facturx::AttachXMLWithMetadata(original, xml, "EN 16931", "");
  EXPECT_TRUE(h) << h.error().Text();
  if (weitererAnhang.empty()) return *h;
  auto q = pdfwerk::Lesen(*h);
  QPDFEmbeddedFileDocumentHelper anhaenge(**q);
  auto fs = QPDFFileSpecObjectHelper::createFileSpec(**q, weitererAnhang,
                                                     QPDFEFStreamObjectHelper::createEFStream(**q, "Pos;Menge\n1;2\n"));
  anhaenge.replaceEmbeddedFile(weitererAnhang, fs);
  return *pdfwerk::Schreiben(**q);
}

// One original and what is expected of it. The name also goes into the names of the written files,
// so it has to be unique and fit for a file name.
struct Fall {
  std::string name;
  std::string original;
  std::string grund;  // the reason the preflight gives; empty: the roads end valid
};

// A case should break exactly one rule, because the first test compares the whole list of reasons
// with this single one. The two cases without a reason hold faults that the set-up adjusts by
// itself. The integer case uses 3000000000, above the 2147483647 that the first test accepts, and
// the name case uses 200 bytes where PDF/A allows 127.
std::vector<Fall> faelle() {
  return {
      {"cidset", cidSetUnvollstaendig(), ""},
      {"link_ohne_f",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]",
                  .weitere = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Border [0 0 0] "
                              "/A << /S /URI /URI (https://example.org) >> >>"}}),
       ""},
      {"cmyk_intent_rgb", mitIntent("CMYK", "1 0 0 rg 10 10 50 50 re f"),
       "Die Seiten verwenden RGB-Farben, die das Farbprofil der Datei (CMYK) nicht abdeckt."},
      {"rgb_intent_cmyk", mitIntent("RGB ", "0 0 0 1 k 10 10 50 50 re f"),
       "Die Seiten verwenden CMYK-Farben ohne passendes Farbprofil."},
      {"lab_intent", mitIntent("Lab ", "0 g 10 10 50 50 re f"),
       "Das Farbprofil der Ausgabebedingung (Lab) ist in PDF/A nicht zulässig."},
      {"abstraktes_profil", mitIntent("RGB ", "0 g 10 10 50 50 re f", "abst"),
       "Das Farbprofil der Ausgabebedingung ist kein Drucker- oder Bildschirmprofil (abst)."},
      {"benannte_aktion",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]",
                  .weitere = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /F 4 /A << /S /Named /N /Print >> >>"}}),
       "Die Datei enthält unzulässige Aktionen (benannte Aktion Print)."},
      {"absicht_inhalt", EineSeite({.inhalt = "/Foo ri 0 g 10 10 50 50 re f"}),
       "Die Datei verwendet unbekannte Farbwiedergabe-Absichten (Rendering Intents)."},
      {"absicht_gs",
       EineSeite({.inhalt = "/G1 gs 0 g 10 10 50 50 re f", .ressourcen = "/ExtGState << /G1 5 0 R >>",
                  .weitere = {"<< /Type /ExtGState /RI /Foo >>"}}),
       "Die Datei verwendet unbekannte Farbwiedergabe-Absichten (Rendering Intents)."},
      {"operator", EineSeite({.inhalt = "q zzz Q 0 g 10 10 50 50 re f"}),
       "Die Seiten enthalten Operatoren, die PDF nicht kennt (zzz)."},
      {"ganzzahl", EineSeite({.katalogZusatz = "/Gross 3000000000"}),
       "Die Datei überschreitet technische Grenzen von PDF/A (zu große Zahlen, zu lange Namen oder Texte)."},
      {"name", EineSeite({.katalogZusatz = "/Lang /" + std::string(200, 'n')}),
       "Die Datei überschreitet technische Grenzen von PDF/A (zu große Zahlen, zu lange Namen oder Texte)."},
      {"breiten", breitenFalsch(),
       "Die Zeichenbreiten der Schrift „LiberationSans“ weichen vom eingebetteten Schriftprogramm ab."},
  };
}

TEST(PDFARegeln, VorpruefungKenntJedeRegel) {
  for (const auto& f : faelle()) {
    Vorpruefung v = Vorpruefen(f.original);
    if (f.grund.empty()) {
      EXPECT_TRUE(v.Tauglich) << f.name << ": " << (v.Gruende.empty() ? "" : v.Gruende.front());
    } else {
      // The comparison covers the full list, so a second, unexpected reason fails the test just as
      // a missing one does.
      EXPECT_EQ(v.Gruende, std::vector<std::string>{f.grund}) << f.name;
    }
  }
  // Allowed names, intents and operators give nothing.
  for (std::string inhalt : {"/Perceptual ri 0 g 1 0 0 1 0 0 cm 10 10 50 50 re f", "BX 0 g EX",
                             "BT /F1 12 Tf 2147483647 0 Td ET"}) {
    // The third content holds 2147483647, the largest signed 32-bit integer, and marks the upper
    // end of what the number check lets through.
    Vorpruefung v = Vorpruefen(EineSeite({.inhalt = inhalt}));
    EXPECT_TRUE(v.Tauglich) << inhalt << ": " << (v.Gruende.empty() ? "" : v.Gruende.front());
  }
  // A named action is not refused as such: NextPage passes here, while Print is refused among the
  // cases above.
  Vorpruefung weiter = Vorpruefen(EineSeite(
      {.seitenZusatz = "/Annots [5 0 R]",
       .weitere = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /F 4 /A << /S /Named /N /NextPage >> >>"}}));
  EXPECT_TRUE(weiter.Tauglich);
  // An RGB intent takes RGB colours, a CMYK intent CMYK ones.
  EXPECT_TRUE(Vorpruefen(mitIntent("RGB ", "1 0 0 rg 10 10 50 50 re f")).Tauglich);
  EXPECT_TRUE(Vorpruefen(mitIntent("CMYK", "0 0 0 1 k 10 10 50 50 re f")).Tauglich);
}

TEST(PDFARegeln, BeideWege) {
  const std::string xml = xmlDatei();
  for (const auto& f : faelle()) {
    // Both roads start from the same original. The set-up gets the XML beside it, while the
    // conversion first has it wrapped into a hybrid and must take the XML out again.
    Einrichtung e = Einrichten(f.original, xml, "EN 16931", "Rechnung " + f.name);
    Umwandlung u = Umwandeln(empfangen(f.original, xml));
    if (f.grund.empty()) {
      // These are assertions that end the test, since the lines below read the written PDFs, which
      // a failed road does not deliver.
      ASSERT_FALSE(e.fehler) << f.name << ": " << e.fehler->Text();
      ASSERT_FALSE(u.fehler) << f.name << ": " << u.fehler->Text();
      // What the set-up adjusted is adjusted in both.
      EXPECT_TRUE(Vorpruefen(e.pdf).Anpassungen.empty()) << f.name;
      EXPECT_TRUE(Vorpruefen(u.pdf).Anpassungen.empty()) << f.name;
      pdfwerk::test::HybridAusgeben("regel_" + f.name + "_ausgabe", e.pdf, xml);
      pdfwerk::test::HybridAusgeben("regel_" + f.name + "_umgewandelt", u.pdf, xml);
    } else {
      // Refused with the reason: the output road builds the page images.
      ASSERT_TRUE(e.fehler) << f.name;
      EXPECT_TRUE(e.fehler->Ist(ErrNichtEinrichtbar)) << f.name;
      ASSERT_TRUE(u.fehler) << f.name;
      EXPECT_TRUE(u.fehler->Ist(ErrNichtEinrichtbar)) << f.name;
      // The error text puts a general sentence before the reason, so the reason is searched for
      // instead of compared.
      EXPECT_NE(u.fehler->Text().find(f.grund), std::string::npos) << f.name << ": " << u.fehler->Text();
    }
  }
}

TEST(PDFARegeln, UmwandlungNenntEntfernteAnhaengeUndPrueftDieXML) {
  const std::string xml = xmlDatei();
  Umwandlung u = Umwandeln(empfangen(EineSeite({}), xml, "lieferschein.csv"));
  ASSERT_FALSE(u.fehler) << u.fehler->Text();
  // Only the additional attachment is reported as removed. The invoice XML is taken out and
  // embedded again, so it does not count.
  EXPECT_EQ(u.entfernt, std::vector<std::string>{"lieferschein.csv"});

  // Only CII of a ZUGFeRD 2 / Factur-X profile is labelled Factur-X.
  struct {
    // The second field is the name by which the error text must call the foreign format. In the
    // first sample an XML declaration and a comment stand before the root element, so finding the
    // root has to step over both.
    std::string xml, gefunden;
  } fremde[] = {
      {"<?xml version=\"1.0\"?><!-- alt --><rsm:CrossIndustryDocument xmlns:rsm=\"urn:ferd:CrossIndustryDocument:invoice:1p0\">"
       "<rsm:SpecifiedExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>"
       "urn:ferd:CrossIndustryDocument:invoice:1p0:comfort</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter>"
       "</rsm:SpecifiedExchangedDocumentContext></rsm:CrossIndustryDocument>",
       "ZUGFeRD 1.0"},
      {"<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"/>", "Invoice"},
  };
  for (const auto& f : fremde) {
    Umwandlung x = Umwandeln(empfangen(EineSeite({}), f.xml));
    ASSERT_TRUE(x.fehler);
    EXPECT_TRUE(x.fehler->Ist(ErrKeinFacturX)) << x.fehler->Text();
    EXPECT_NE(x.fehler->Text().find(f.gefunden), std::string::npos) << x.fehler->Text();
    // A refused file leaves no PDF behind that a caller could take for a result.
    EXPECT_TRUE(x.pdf.empty());
  }
}

}  // namespace
}  // namespace zelto::pdfa
