/*
 * Builds small PDF files from hand-written object strings, runs the preflight on them and compares
 * its findings with exact German texts. The tests share one path: a file is put together in
 * memory, handed to Vorpruefen, and the resulting Vorpruefung is checked for reasons, adaptations,
 * notes, page count and version. Other tests go below that entry, to the content scan and to the
 * page walk with its counters and its decoding budget. The remaining ones feed in damaged files, a
 * real browser print and a folder of sample files, where the set-up of the hybrid is partly run
 * too.
 */
#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/basis/testdaten.h"
#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::pdfa {
namespace {

using pdfwerk::test::EineSeite;
using pdfwerk::test::PDF;
using pdfwerk::test::Seite;
using pdfwerk::test::Strom;
using Liste = std::vector<std::string>;

// It has no /FontDescriptor and so no font program. Cases that draw visible text with it expect
// the reason "nicht eingebettet", while invisible text (3 Tr) or no text at all expects none.
const std::string kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
// Spliced into the catalogue through .katalogZusatz. With this entry the CMYK image and the CMYK
// operator expect no reason; without it each of them expects one.
const std::string kIntent =
    "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >>]";

// The font must be object 5: the one-page file takes numbers 1 to 4 (the page itself is 3) and the
// entries of .weitere follow in order. The cases below rely on the same numbering when they write
// "5 0 R" for their first extra object and "6 0 R" for the second.
Seite mitText(std::string inhalt, std::string font = kHelvetica) {
  return {.inhalt = std::move(inhalt), .ressourcen = "/Font << /F1 5 0 R >>", .weitere = {std::move(font)}};
}

// The user password is empty and only the owner password is set, so the file opens without asking
// for one. This lets the table expect a page count of 1 next to the reason that the file is
// encrypted.
std::string verschluesselt() {
  auto q = pdfwerk::Lesen(EineSeite({}));
  QPDFWriter w(**q);
  // The output target has to be chosen before write(), and the buffer can be fetched only after
  // it.
  w.setOutputMemory();
  w.setR6EncryptionParameters("", "eigner", true, true, true, true, true, true, qpdf_r3p_full, true);
  w.write();
  auto b = w.getBufferSharedPointer();
  // Copied with an explicit length, because encrypted data may contain zero bytes that would end a
  // C string early. The copy also outlives the writer's buffer.
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// One table of one-page files, each with its complete expected outcome. A new case needs no
// further code, but its file must have exactly one page, no signature and no notes, since the loop
// at the end demands that of each entry.
TEST(Vorpruefen, Faelle) {
  // Texts that several cases expect are named once here; the rest stand in the table itself. All
  // are compared literally, so a changed wording in the preflight has to be changed here as well.
  const std::string js = "Die Datei enthält JavaScript.";
  const std::string cmyk = "Die Seiten verwenden CMYK-Farben ohne passendes Farbprofil.";
  const std::string druck = "Anmerkungen (z. B. Verweise) werden als druckbar gekennzeichnet.";
  const std::string keineDarstellung = "Anmerkungen oder Formularfelder haben keine feste Darstellung.";
  const std::string lzw = "Die Datei verwendet die in PDF/A unzulässige LZW-Komprimierung.";
  const std::string grenze =
      "Die Datei überschreitet technische Grenzen von PDF/A (zu große Zahlen, zu lange Namen oder Texte).";
  // Four data bytes are just enough for one CMYK pixel at 8 bits per component (4 x 1 byte). The
  // same data serves the /DeviceGray cases, which need only the first byte.
  auto bild = [](std::string eintraege) {
    return Strom("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 " + eintraege, "\x80\x80\x80\x80");
  };
  // The name is printed when an expectation fails, which is the only way to tell which entry of
  // the table broke.
  struct Fall {
    std::string name;
    std::string pdf;
    // Only the adaptations have a default, so a case with two lists after the file expects reasons
    // and then adaptations. A link without the print flag therefore reads "{}, {druck}": no
    // reason, one adaptation.
    Liste gruende, anpassungen = {};
  } faelle[] = {
      {"einfache Seite", EineSeite({}), {}},
      {"JavaScript-Aktion", EineSeite({.katalogZusatz = "/OpenAction 5 0 R", .weitere = {"<< /S /JavaScript /JS (app.alert(1)) >>"}}),
       {js}},
      // The same reason in the same wording, whether the action names the
      // script or only carries it.
      {"JavaScript-Aktion ohne Skript", EineSeite({.katalogZusatz = "/OpenAction 5 0 R", .weitere = {"<< /S /JavaScript >>"}}),
       {js}},
      {"Programmstart", EineSeite({.katalogZusatz = "/OpenAction 5 0 R", .weitere = {"<< /S /Launch /F (x.exe) >>"}}),
       {"Die Datei enthält unzulässige Aktionen (Programmstart)."}},
      {"Verweis ohne Druckmerker",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]",
                  .weitere = {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://x) >> >>"}}),
       {}, {druck}},
      {"Verweis ohne Type", EineSeite({.seitenZusatz = "/Annots [5 0 R]", .weitere = {"<< /Subtype /Link /Rect [0 0 10 10] >>"}}),
       {}, {druck}},
      {"Widget ohne AP",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]", .weitere = {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 4 >>"}}),
       {keineDarstellung}},
      {"Widget ohne AP, versteckt",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]", .weitere = {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /F 6 >>"}}),
       {keineDarstellung, "Die Datei enthält ausgeblendete Anmerkungen."}},
      {"Popup", EineSeite({.seitenZusatz = "/Annots [5 0 R]", .weitere = {"<< /Type /Annot /Subtype /Popup /Rect [0 0 1 1] >>"}}), {}},
      {"Dateianhang-Anmerkung",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]", .weitere = {"<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 1 1] >>"}}),
       {"Die Datei enthält unzulässige Anmerkungen (FileAttachment)."}},
      {"Helvetica unsichtbar", EineSeite(mitText("BT 3 Tr /F1 12 Tf 10 10 Td (Hallo) Tj ET")), {}},
      {"Helvetica sichtbar", EineSeite(mitText("BT /F1 12 Tf 10 10 Td (Hallo) Tj ET")),
       {"Schrift „Helvetica“ ist nicht eingebettet."}},
      {"Modus 3, dann 0", EineSeite(mitText("BT 3 Tr /F1 12 Tf (a) Tj 0 Tr [(b)] TJ ET")),
       {"Schrift „Helvetica“ ist nicht eingebettet."}},
      {"Untergruppe Arial",
       EineSeite(mitText("BT /F1 9 Tf (x) ' ET", "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial >>")),
       {"Schrift „Arial“ ist nicht eingebettet."}},
      {"Schrift ohne sichtbaren Text", EineSeite(mitText("0 0 1 rg 1 1 5 5 re f")), {}},
      {"Type3", EineSeite(mitText("BT /F1 9 Tf (x) Tj ET", "<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] >>")), {}},
      {"Type0 ohne Nachfahren", EineSeite(mitText("BT /F1 9 Tf <0001> Tj ET", "<< /Type /Font /Subtype /Type0 /BaseFont /X >>")),
       {"Eine Schrift ist unvollständig beschrieben."}},
      {"eingebettete Schrift",
       EineSeite({.inhalt = "BT /F1 9 Tf (x) Tj ET", .ressourcen = "/Font << /F1 5 0 R >>",
                  .weitere = {"<< /Type /Font /Subtype /TrueType /BaseFont /Eigen /FontDescriptor 6 0 R >>",
                              "<< /Type /FontDescriptor /FontName /Eigen /FontFile2 7 0 R >>", Strom("/Length1 3", "ttf")}}),
       {}},
      {"CMYK-Bild mit Absicht",
       EineSeite({.ressourcen = "/XObject << /Im1 5 0 R >>", .katalogZusatz = kIntent, .weitere = {bild("/ColorSpace /DeviceCMYK")}}),
       {}},
      {"CMYK-Bild ohne Absicht", EineSeite({.ressourcen = "/XObject << /Im1 5 0 R >>", .weitere = {bild("/ColorSpace /DeviceCMYK")}}),
       {"Bilder verwenden CMYK-Farben ohne passendes Farbprofil."}},
      {"Interpolation", EineSeite({.weitere = {bild("/ColorSpace /DeviceGray /Interpolate true")}}),
       {"Bilder verlangen Interpolation (in PDF/A unzulässig)."}},
      {"CMYK-Operator", EineSeite({.inhalt = "0 0 0 1 k 1 1 5 5 re f\n0 0 0 1 K"}), {cmyk}},
      {"CMYK-Operator mit Absicht", EineSeite({.inhalt = "0 0 0 1 k 1 1 5 5 re f", .katalogZusatz = kIntent}), {}},
      // Numbers and a "k" in a comment set no colour; after an inline image
      // whose end cannot be found, the rest is searched as text.
      {"CMYK-Zahlen im Kommentar", EineSeite({.inhalt = "% 0 0 0 1 k\n1 1 5 5 re f"}), {}},
      {"CMYK nach unlesbarem Inline-Bild", EineSeite({.inhalt = "BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 0 0 0 1 k"}), {cmyk}},
      {"CMYK-Farbraum-Ressource",
       PDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Resources 4 0 R >>",
            "<< /ColorSpace << /CS0 /DeviceCMYK >> >>"}),
       {cmyk}},
      {"TR2 Default", EineSeite({.ressourcen = "/ExtGState << /G0 5 0 R >>", .weitere = {"<< /Type /ExtGState /TR2 /Default >>"}}), {}},
      {"TR Identity", EineSeite({.ressourcen = "/ExtGState << /G0 5 0 R >>", .weitere = {"<< /Type /ExtGState /TR /Identity >>"}}),
       {"Die Datei enthält Transferfunktionen."}},
      {"Katalog",
       EineSeite({.katalogZusatz = "/AF [] /Names << /EmbeddedFiles << /Names [] >> /JavaScript << /Names [] >> >> "
                                   "/AcroForm << /Fields [] /XFA [] /NeedAppearances true >> /OCProperties << >> /AA << >>"}),
       {js, "Die Datei enthält ausblendbare Ebenen.", "Die Datei enthält automatische Aktionen.",
        "Die Datei enthält bereits Dateianhänge.", "Die Datei enthält bereits zugeordnete Dateianhänge.",
        "Die Datei enthält ein XFA-Formular.", "Formularfelder haben keine festen Darstellungen."}},
      {"LZW-Strom", EineSeite({.weitere = {Strom("/Filter /LZWDecode", "\x80\x0b\x60\x50\x22\x0c\x0c\x85\x01")}}), {lzw}},
      {"LZW-Inline-Bild", EineSeite({.inhalt = "BI /W 1 /H 1 /BPC 8 /CS /G /F /LZW ID \x80\x0b\x60\x50 EI\n"}), {lzw}},
      {"Bild-Text im Inline-Bild", EineSeite(mitText("BI /W 2 /H 1 /BPC 8 /CS /G ID (Tj) EI BT /F1 1 Tf 3 Tr (a) Tj ET")), {}},
      {"PDF 2.0", EineSeite({.version = "2.0"}), {"PDF 2.0 kann nicht PDF/A-3 werden."}},
      {"verschlüsselt", verschluesselt(), {"Die Datei ist verschlüsselt."}},
      // Dictionaries written inside other objects, not stored on their own.
      {"JavaScript-Aktion direkt", EineSeite({.katalogZusatz = "/OpenAction << /S /JavaScript /JS (app.alert(1)) >>"}),
       {js}},
      // The same reason in the same wording, whether the action names the
      // script or only carries it.
      {"JavaScript-Aktion ohne Skript", EineSeite({.katalogZusatz = "/OpenAction 5 0 R", .weitere = {"<< /S /JavaScript >>"}}),
       {js}},
      {"Verweis direkt mit Programmstart",
       EineSeite({.seitenZusatz = "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 3 0 R "
                                  "/A << /S /GoTo /D [3 0 R /Fit] /Next << /S /Launch /F (x.exe) >> >> >>]"}),
       {"Die Datei enthält unzulässige Aktionen (Programmstart)."}, {druck}},
      {"Verweis direkt ohne Druckmerker",
       EineSeite({.seitenZusatz = "/Annots [<< /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://x) >> >>]"}),
       {}, {druck}},
      {"Seite mit AA", EineSeite({.seitenZusatz = "/AA << /O << /S /JavaScript /JS (1) >> >>"}),
       {js, "Die Datei enthält automatische Aktionen."}},
      {"Widget mit AA",
       EineSeite({.seitenZusatz = "/Annots [5 0 R]",
                  .weitere = {"<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /F 4 /AP << >> /AA << >> >>"}}),
       {"Die Datei enthält automatische Aktionen."}},
      {"Verweis direkt in einer eigenen Liste",
       EineSeite({.seitenZusatz = "/Annots 5 0 R",
                  .weitere = {"[<< /Subtype /Link /Rect [0 0 10 10] /A << /S /Launch /F (x.exe) >> >>]"}}),
       {"Die Datei enthält unzulässige Aktionen (Programmstart)."}, {druck}},
      {"Transferfunktion direkt in einem Formular",
       EineSeite({.ressourcen = "/XObject << /Fm1 5 0 R >>",
                  .weitere = {Strom("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                    "/Resources << /ExtGState << /G0 << /Type /ExtGState /TR /Identity >> >> >>", "")}}),
       {"Die Datei enthält Transferfunktionen."}},
      {"CMYK-Farbraum direkt in der Seite", EineSeite({.ressourcen = "/ColorSpace << /CS0 /DeviceCMYK >>"}), {cmyk}},
      {"Transferfunktion direkt",
       EineSeite({.ressourcen = "/ExtGState << /G0 << /Type /ExtGState /TR /Identity >> >>"}),
       {"Die Datei enthält Transferfunktionen."}},
      {"Aktionskette im Kreis",
       EineSeite({.katalogZusatz = "/OpenAction 5 0 R", .weitere = {"<< /S /GoTo /D [3 0 R /Fit] /Next [5 0 R << /S /GoTo /D [3 0 R /Fit] /Next 5 0 R >>] >>"}}),
       {}},
      // An entry holding null is no entry.
      {"Einträge mit null",
       EineSeite({.katalogZusatz = "/OpenAction << /S /GoTo /D [3 0 R /Fit] /JS null /AA null /" + std::string(200, 'k') +
                                   " null >>",
                  .weitere = {"<< /Type /ExtGState /TR null >>", bild("/ColorSpace /DeviceGray /Alternates null")}}),
       {}},
      // Limits of numbers, names and texts anywhere inside a stored object,
      // a stream's dictionary included; the largest allowed pass.
      {"Grenzen erlaubt",
       EineSeite({.katalogZusatz = "/Zusatz [2147483647 -2147483648 (" + std::string(32767, 't') + ") /" +
                                   std::string(127, 'n') + " << /" + std::string(127, 'k') + " 1 >>]"}),
       {}},
      {"lange Zeichenkette tief im Katalog",
       EineSeite({.katalogZusatz = "/Zusatz << /Liste [1 << /T (" + std::string(32768, 't') + ") >>] >>"}), {grenze}},
      {"langer Schlüssel direkt", EineSeite({.katalogZusatz = "/Zusatz << /" + std::string(128, 'k') + " 1 >>"}), {grenze}},
      {"große Zahl in einer eigenen Liste", EineSeite({.weitere = {"[1 [2 -2147483649]]"}}), {grenze}},
      {"große Zahl im Strom", EineSeite({.weitere = {Strom("/Decode [0 4" + std::string(40, '0') + ".0]", "")}}), {grenze}},
      {"Sortierung",
       EineSeite({.ressourcen = "/XObject << /Im1 5 0 R >>", .seitenZusatz = "/Annots [6 0 R 7 0 R]",
                  .katalogZusatz = "/AA << >>",
                  .weitere = {bild("/ColorSpace /DeviceCMYK"), "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /F 4 >>",
                              "<< /Type /Annot /Subtype /Widget /Rect [0 0 2 2] /F 4 >>"}}),
       {keineDarstellung, "Bilder verwenden CMYK-Farben ohne passendes Farbprofil.",
        "Die Datei enthält automatische Aktionen."}},
  };
  for (auto& f : faelle) {
    Vorpruefung v = Vorpruefen(f.pdf);
    // Compares order and count too. The expected reasons stand in byte order, so "JavaScript"
    // comes before "ausblendbare" because capitals sort first, and each text appears once: the two
    // widgets in "Sortierung" give a single reason.
    EXPECT_EQ(v.Gruende, f.gruende) << f.name;
    EXPECT_EQ(v.Anpassungen, f.anpassungen) << f.name;
    // Only reasons make a file unfit. An adaptation, such as marking a link as printable, leaves
    // it fit.
    EXPECT_EQ(v.Tauglich, f.gruende.empty()) << f.name;
    // The page count is expected even where a reason is found, for instance for the encrypted file
    // and for PDF 2.0.
    EXPECT_EQ(v.Seiten, 1) << f.name;
    EXPECT_FALSE(v.Signiert) << f.name;
    EXPECT_TRUE(v.Hinweise.empty()) << f.name;
  }
}

// Covers what the table cannot hold: files that cannot be read, signed files, the choice of the
// version, a reason found on several pages, and the way to JSON and back.
TEST(Vorpruefen, UnlesbarSigniertVersion) {
  // No PDF at all, no bytes at all, and a valid header followed by an object that breaks off. All
  // three must give the same single reason and leave the other fields at their empty values.
  for (std::string kaputt : {std::string("kein PDF"), std::string(), std::string("%PDF-1.7\n1 0 obj\n<<")}) {
    Vorpruefung v = Vorpruefen(kaputt);
    EXPECT_FALSE(v.Tauglich);
    EXPECT_EQ(v.Gruende, Liste{"Die PDF-Datei lässt sich technisch nicht vollständig lesen."});
    EXPECT_EQ(v.Seiten, 0);
    EXPECT_EQ(v.Version, "");
    EXPECT_FALSE(v.Signiert);
    // Pins the order of the keys and shows that empty adaptations and notes are left out of the
    // JSON altogether rather than written as empty lists.
    EXPECT_EQ(ZuJson(v).dump(),
              R"({"tauglich":false,"gruende":["Die PDF-Datei lässt sich technisch nicht vollständig lesen."],"seiten":0,"version":"","signiert":false})");
  }

  // Two independent signs of a signature: the form's /SigFlags without any field, and a field of
  // type /Sig without the flags. Either one alone must be enough.
  for (std::string form : {"/AcroForm << /Fields [] /SigFlags 3 >>", "/AcroForm << /Fields [5 0 R] >>"}) {
    Vorpruefung v = Vorpruefen(EineSeite({.katalogZusatz = form, .weitere = {"<< /FT /Sig /T (Unterschrift) >>"}}));
    // A signature is reported as a note, not as a reason, so the file stays fit.
    EXPECT_TRUE(v.Tauglich) << form;
    EXPECT_TRUE(v.Signiert) << form;
    // An ASSERT, because the next line reads element 0 and would go out of bounds on an empty
    // list.
    ASSERT_EQ(v.Hinweise.size(), 1u);
    EXPECT_TRUE(v.Hinweise[0].starts_with("Das Original ist digital signiert.")) << form;
  }

  // The higher of the header's version and the catalogue's /Version counts. Header 1.4 with
  // catalogue 1.7 gives 1.7, and header 1.6 with catalogue 1.4 stays at 1.6.
  EXPECT_EQ(Vorpruefen(EineSeite({.katalogZusatz = "/Version /1.7", .version = "1.4"})).Version, "1.7");
  EXPECT_EQ(Vorpruefen(EineSeite({.katalogZusatz = "/Version /1.4", .version = "1.6"})).Version, "1.6");

  // Two pages with the CMYK operator: one reason.
  std::string zwei = PDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents [5 0 R 5 0 R] >>",
                          Strom("", "1 0 0 1 k")});
  // The second page names the same stream twice, so the operator is met in three places across two
  // pages and must still yield one reason.
  Vorpruefung v = Vorpruefen(zwei);
  EXPECT_EQ(v.Seiten, 2);
  EXPECT_EQ(v.Gruende, Liste{"Die Seiten verwenden CMYK-Farben ohne passendes Farbprofil."});

  // Compared as JSON, so the check covers exactly the fields that are written out; a field that
  // ZuJson omits would not be noticed here.
  Vorpruefung zurueck = *VorpruefungAusJson(ZuJson(v));
  EXPECT_EQ(ZuJson(zurueck), ZuJson(v));
}

// Tests the scan of a content stream directly, without a PDF around it: which fonts draw visible
// text, and whether an inline image uses LZW.
TEST(Vorpruefen, Inhaltsscan) {
  struct Fall {
    // The inputs probe where tokens begin and end. Operators inside a string or a comment do not
    // count, so in "(BI /F1 1 Tf) Tj" no font is ever selected. With /A85 the image data runs to
    // "~>", so the first EI in "a EI b~> EI" is still data. An image without an end hides nothing
    // here, as no text follows it.
    std::string inhalt;
    // Must be listed in ascending order, because the names come out of a std::set.
    Liste schriften;
    // The expected return value. It is true only for the image whose filter is /LZW and false for
    // the one with /A85.
    bool lzw;
  } faelle[] = {
      {"/F1 12 Tf (a) Tj", {"F1"}, false},
      {"/F1 12 Tf 3 Tr (a) Tj /F2 9 Tf (b) \"", {}, false},
      {"/F1 12 Tf % (a) Tj\n", {}, false},
      {"(BI /F1 1 Tf) Tj /F2 1 Tf (x) Tj", {"F2"}, false},
      {"/F1 1 Tf BI /F /LZW ID xx EI (a) Tj", {"F1"}, true},
      {"/F1 1 Tf BI /F [/A85] ID a EI b~> EI (a) Tj", {"F1"}, false},
      {"/F1 1 Tf BI /W 1 ID kein Ende", {}, false},
      {"<</MCID 0>> BDC /F1 1 Tf <0041> Tj ) > /F9 2 Tf [(a) 5 (b)] TJ", {"F1", "F9"}, false},
  };
  for (auto& f : faelle) {
    // A fresh set for each case, so that a font found in one input cannot show up in the next.
    std::set<std::string> s;
    EXPECT_EQ(detail::textSchriften(f.inhalt, s), f.lzw) << f.inhalt;
    EXPECT_EQ(Liste(s.begin(), s.end()), f.schriften) << f.inhalt;
  }
  // A subset prefix is exactly six letters and a plus sign. "ABC+Arial" has only three letters and
  // keeps its full name, and a name with nothing left after the prefix is treated like an empty
  // one.
  EXPECT_EQ(detail::schriftname("ABCDEF+Arial"), "Arial");
  EXPECT_EQ(detail::schriftname("ABC+Arial"), "ABC+Arial");
  EXPECT_EQ(detail::schriftname("ABCDEF+"), "ohne Namen");
  EXPECT_EQ(detail::schriftname(""), "ohne Namen");
}

// Damaged files: cut short or with bytes overwritten, the preflight still
// answers (qpdf's exceptions never escape), and so does the set-up.
// A table that names one object at a wrong place and leaves out another:
// reading the first makes the library rebuild the table from the bytes, and
// the object left out is judged as well.
TEST(Vorpruefen, TabelleBeimLesenNeuAufgebaut) {
  // Object 6, the JavaScript action, is the one the table will leave out. Object 5 is an ordinary
  // graphics state whose entry is made wrong, so that reading it triggers the rebuild.
  std::string pdf = PDF({"<< /Type /Catalog /Pages 2 0 R /OpenAction 6 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R >>", Strom("", ""),
                         "<< /Type /ExtGState /CA 1 >>", "<< /S /JavaScript /JS (app.alert(1)) >>"});
  // Seven entries: the free entry 0 and the six objects. The searched text is nine bytes long,
  // which the offsets below count on.
  size_t tabelle = pdf.find("xref\n0 7\n");
  ASSERT_NE(tabelle, std::string::npos);
  // The replacement has the same length, so the start of the table and the entries behind it stay
  // where they are.
  pdf.replace(tabelle, 9, "xref\n0 6\n");
  // Entries of a classic table are 20 bytes each, so entry n starts at tabelle + 9 + 20 * n. For
  // object 5 that is 109 bytes after the word "xref".
  size_t fuenf = tabelle + 9 + 20 * 5;  // the entry of object 5
  // Overwrites only the ten-digit offset and keeps the generation and the "n" mark. Offset 1 lies
  // inside the file header, where no object begins.
  pdf.replace(fuenf, 10, "0000000001");
  // Removing bytes behind the start of the table does not disturb the startxref value, which
  // points to that start.
  pdf.erase(fuenf + 20, 20);  // the entry of object 6
  // The trailer has to agree with the shortened table, so that at first sight the file looks
  // consistent with one object fewer.
  pdf.replace(pdf.find("/Size 7"), 7, "/Size 6");
  Vorpruefung v = Vorpruefen(pdf);
  // The reason can only come from object 6, so its presence proves that the objects were gone
  // through again after the rebuild.
  EXPECT_EQ(v.Gruende, (Liste{"Die Datei enthält JavaScript."}));
}

TEST(Vorpruefen, BeschaedigteDateien) {
  std::string gut = EineSeite(mitText("BT /F1 12 Tf (Hallo) Tj ET"));
  // Starts with the empty file and cuts at every 37th byte, which reaches many different places in
  // the structure without trying each length.
  for (size_t schnitt = 0; schnitt < gut.size(); schnitt += 37) {
    std::string kurz = gut.substr(0, schnitt);
    Vorpruefung v = Vorpruefen(kurz);
    // Does not say which damaged file is fit, since some damage leaves a readable PDF. It only
    // demands that the verdict and the reasons agree; the calls below merely have to return.
    EXPECT_EQ(v.Tauglich, v.Gruende.empty());
    (void)Einrichten(kurz, "<x/>", "", "");
    (void)facturx::AttachXMLWithMetadata(kurz, "<x/>", "", "Titel");
  }
  // Begins at 9 because a header such as "%PDF-1.7" with its line end takes up the first nine
  // bytes.
  for (size_t pos = 9; pos < gut.size(); pos += 23) {
    std::string kaputt = gut;
    // XOR with a non-zero value changes the byte in every case. The digit 0 (0x30), for example,
    // becomes the letter j (0x6A).
    kaputt[pos] = static_cast<char>(kaputt[pos] ^ 0x5A);
    Vorpruefung v = Vorpruefen(kaputt);
    EXPECT_EQ(v.Tauglich, v.Gruende.empty());
    (void)Einrichten(kaputt, "<x/>", "", "");
    (void)facturx::AttachXMLWithMetadata(kaputt, "<x/>", "", "Titel");
  }
}

// A browser's print of a text invoice ("Save as PDF", headless print) with
// what web pages put into it: a web font and system fonts, a gradient
// header, soft shadows, half-transparent text, a blend mode, a blurred run,
// an image with an alpha channel, an SVG pattern, links, the tagged
// structure and the header and footer lines. Such a print is a sound text
// original: fit without a reason, set up with its text, and the hybrid goes
// to the outside PDF/A check.
TEST(Vorpruefen, BrowserdruckBleibtText) {
  namespace fs = std::filesystem;
  // The test needs a real browser on the machine; where there is none it is skipped, not failed.
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium fehlt";
  // The raw string needs its own delimiter: the text contains a closing parenthesis followed by a
  // quote, as in url(#p)", which would end a plain raw string in the middle of the page.
  const std::string html = R"html(<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Rechnung B-17</title>
<style>*{print-color-adjust:exact;-webkit-print-color-adjust:exact}
body{font-family:'DejaVu Sans',sans-serif;font-size:10pt} h1{font-family:'Liberation Serif',serif}
.kopf{background:linear-gradient(135deg,#c44,#44c);color:#fff;padding:8px}
.schatten{box-shadow:0 3px 10px rgba(0,0,0,.5);padding:6px} .halb{opacity:.6} .misch{mix-blend-mode:multiply;background:#ee4}
.weich{filter:blur(.6px)} .rund{background:radial-gradient(circle,#fff,#39c);height:24px} td{padding:2px 8px}</style></head>
<body><div class="kopf"><h1>Rechnung B-17</h1></div><p class="schatten">Nordlicht Werkstatt OHG · Fährstraße 9 · 24103 Kiel</p>
<p>An: Gärtnerei Ostwind, Dorfanger 2, 18055 Rostock · <a href="mailto:buero@nordlicht.example">buero@nordlicht.example</a></p>
<p class="halb">Leistungszeitraum März 2026</p><p class="misch">Zahlbar ohne Abzug bis 30.04.2026</p><p class="weich">Danke!</p>
<div class="rund"></div><img width="32" src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAGElEQVR4nGPQqDjBAMQBQLwAiD8wkC4AANlxHgG/W2EWAAAAAElFTkSuQmCC">
<svg width="90" height="24"><defs><pattern id="p" width="6" height="6" patternUnits="userSpaceOnUse"><circle cx="3" cy="3" r="2" fill="green"/></pattern></defs><rect width="90" height="24" fill="url(#p)"/></svg>
<table><tr><td>1</td><td>Reparatur Gewächshaustür</td><td>2 Std</td><td>130,00 €</td></tr>
<tr><td>2</td><td>Scharniere, verzinkt</td><td>4 Stk</td><td>23,60 €</td></tr></table>
<p>Netto 153,60 € · USt 19 % 29,18 € · <b>Gesamt 182,78 €</b></p></body></html>)html";
  // A writable array, because mkdtemp replaces the six X in place with the name it has created.
  char vorlage[] = "/tmp/zelto-browserdruck-XXXXXX";
  ASSERT_TRUE(::mkdtemp(vorlage));
  fs::path ordner = vorlage;
  // The temporary stream is closed at the end of this statement, so the page is completely on disk
  // before the browser starts.
  std::ofstream(ordner / "rechnung.html") << html;
  // The browser's profile goes into the same temporary folder. The run is thus independent of any
  // existing profile, and one removal clears everything.
  std::string befehl = "chromium --headless --no-sandbox --disable-gpu --export-tagged-pdf --no-first-run "
                       "--disable-background-networking --user-data-dir=" + (ordner / "profil").string() +
                       " --print-to-pdf=" + (ordner / "rechnung.pdf").string() + " file://" +
                       (ordner / "rechnung.html").string() + " >/dev/null 2>&1";
  int rc = std::system(befehl.c_str());
  std::ifstream ein(ordner / "rechnung.pdf", std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  // Removed before the first ASSERT that follows, because a failing ASSERT leaves the function and
  // would leave the folder behind. The print is already in memory by now.
  fs::remove_all(ordner);
  ASSERT_EQ(rc, 0);
  // If no file was written, the stream stays empty and the test stops here instead of reporting an
  // unreadable PDF further down.
  ASSERT_TRUE(s.str().starts_with("%PDF")) << "chromium hat nicht gedruckt";

  Vorpruefung v = Vorpruefen(s.str());
  EXPECT_TRUE(v.Tauglich);
  EXPECT_EQ(v.Gruende, Liste{});
  EXPECT_EQ(v.Seiten, 1);
  std::ifstream xmlDatei(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  std::stringstream xs;
  xs << xmlDatei.rdbuf();
  const std::string xml = xs.str();
  auto e = Einrichten(s.str(), xml, "EN 16931", "Rechnung B-17");
  ASSERT_FALSE(e.fehler) << e.fehler->Text();
  // The text stays text: the hybrid's page still draws with its fonts.
  auto q = pdfwerk::Lesen(e.pdf);
  // Checked before the result is dereferenced in the next line.
  ASSERT_TRUE(q);
  auto seiten = QPDFPageDocumentHelper(**q).getAllPages();
  ASSERT_EQ(seiten.size(), 1u);
  // getAttribute also finds resources that the page inherits from its parent node. A page that had
  // been turned into a picture would have no fonts here.
  EXPECT_FALSE(seiten[0].getAttribute("/Resources", false).getKey("/Font").getDictAsMap().empty());
  pdfwerk::test::HybridAusgeben("chromium_browserdruck", e.pdf, xml);
}

// The sample hybrids of the test data: no crash, and each is read.
TEST(Vorpruefen, Korpus) {
  namespace fs = std::filesystem;
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus");
  fs::path ordner = fs::path(ZELTO_TESTDATEN) / "zugferd-corpus";
  int n = 0;
  for (auto& e : fs::recursive_directory_iterator(ordner)) {
    if (e.path().extension() != ".pdf") continue;
    std::ifstream ein(e.path(), std::ios::binary);
    std::stringstream s;
    s << ein.rdbuf();
    Vorpruefung v = Vorpruefen(s.str());
    // Only reading is checked. An unreadable file has page count 0, and whether a sample is fit is
    // left open.
    EXPECT_GT(v.Seiten, 0) << e.path();
    ++n;
  }
  // Without this an empty folder would pass the test without a single file having been examined.
  EXPECT_GT(n, 0);
}

// The page walk holds one page's decoded content at a time and decodes each
// content stream once, also where pages share one; what it finds on any page
// (fonts, CMYK) is still found.
TEST(Vorpruefen, PagesOneAtATimeEachContentDecodedOnce) {
  // Large against any overhead, so that holding two pages at once would clearly stand out in the
  // measured peak.
  const size_t groesse = 2 << 20;  // decoded bytes per page
  // Appends whole lines of 24 bytes until the ending fits behind them, so the result is at least
  // groesse and at most 23 bytes longer. The ending comes last, which means a scan that stops
  // early would miss it.
  auto fuellung = [&](const std::string& ende) {
    std::string s;
    while (s.size() + ende.size() < groesse) s += "0 0 1 rg 10 10 5 5 re f\n";
    return s + ende;
  };
  // The position in this list fixes the object number: element i becomes object i + 1. Adding an
  // entry in the middle shifts the numbers used in the texts below.
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 6 >>"};
  // Pages 3–8 with contents 9–13; the last two pages share content 13.
  const int inhalt[] = {9, 10, 11, 12, 13, 13};
  for (int i = 0; i < 6; ++i)
    o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 14 0 R >> >> "
                "/Contents " + std::to_string(inhalt[i]) + " 0 R >>");
  // The endings belong to contents 9 to 13. The visible text sits only in content 10, on the
  // second page, and the CMYK operator only in content 13, which the last two pages share.
  const std::string enden[] = {"", "BT /F1 9 Tf (Summe) Tj ET\n", "", "", "0 0 0 1 k\n"};
  for (const auto& ende : enden) o.push_back(Strom("/Filter /FlateDecode", pdfwerk::Flate(fuellung(ende))));
  o.push_back(kHelvetica);
  std::string pdf = PDF(o);
  // The whole file is smaller than one decoded page, so the peak measured below cannot come from
  // the file's own bytes.
  ASSERT_LT(pdf.size(), groesse);

  // Collects counters during the walk: how many content streams were decoded and the most decoded
  // bytes held at one time.
  detail::Seitengang gang;
  Vorpruefung v = detail::vorpruefen(pdf, &gang);
  EXPECT_EQ(v.Seiten, 6);
  EXPECT_EQ(v.Gruende, (Liste{"Die Seiten verwenden CMYK-Farben ohne passendes Farbprofil.",
                             "Schrift „Helvetica“ ist nicht eingebettet."}));
  // Five streams for six pages: the shared content 13 is decoded once.
  EXPECT_EQ(gang.entpackt, 5u);
  // Guards against a peak that is never recorded. The margin of 64 bytes in both directions covers
  // the up to 23 extra bytes of the filling.
  EXPECT_GE(gang.hoechstGehalten, groesse - 64);
  EXPECT_LE(gang.hoechstGehalten, groesse + 64);  // one page, never two
  // The same findings through the public entry.
  EXPECT_EQ(Vorpruefen(pdf).Gruende, v.Gruende);
}

// All the preflight decodes of one file shares one budget: pages whose
// contents together inflate beyond it make the file too large for PDF/A,
// and the walk stops there instead of inflating the rest; a repair of such a
// file is refused alike. Within the budget nothing changes.
TEST(Vorpruefen, InhaltsstroemeTeilenDasBudgetDerDatei) {
  const size_t groesse = 2 << 20;  // decoded bytes per page
  std::string fuellung;
  while (fuellung.size() < groesse) fuellung += "0 0 1 rg 10 10 5 5 re f\n";
  // The second element is a placeholder that keeps object number 2 for the page tree; its text is
  // set once the list of pages is known.
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  // Each round adds a page and its own content, so pages get the odd numbers 3 to 17 and contents
  // the even numbers 4 to 18. Nothing is shared, and each of the eight contents has to be decoded.
  for (int i = 0; i < 8; ++i) {
    kids += std::to_string(3 + 2 * i) + " 0 R ";
    o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(4 + 2 * i) +
                " 0 R >>");
    o.push_back(Strom("/Filter /FlateDecode", pdfwerk::Flate(fuellung)));
  }
  o[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 8 >>";
  const std::string pdf = PDF(o);
  const std::string zuGross = "Die Datei enthält Daten, die entpackt zu groß sind, und wird nicht weiter geprüft.";

  detail::Seitengang gang;
  // Each content decodes to 2097168 bytes, 16 more than groesse. Five of them need 80 bytes more
  // than this budget, so it cannot last for all eight pages.
  Vorpruefung eng = detail::vorpruefen(pdf, &gang, 5 * groesse);
  EXPECT_FALSE(eng.Tauglich);
  // Searches for the one text instead of comparing the whole list, so other reasons may stand
  // beside it.
  EXPECT_NE(std::find(eng.Gruende.begin(), eng.Gruende.end(), zuGross), eng.Gruende.end());
  EXPECT_LE(gang.entpackt, 6u) << "the walk ends at the budget";

  detail::Seitengang weit;
  // Eight contents need 128 bytes more than 8 * groesse, well below this budget of 9 * groesse.
  // All eight are therefore decoded and the size is no reason.
  Vorpruefung v = detail::vorpruefen(pdf, &weit, 9 * groesse);
  EXPECT_EQ(std::find(v.Gruende.begin(), v.Gruende.end(), zuGross), v.Gruende.end());
  EXPECT_EQ(weit.entpackt, 8u);
}

}  // namespace
}  // namespace zelto::pdfa
