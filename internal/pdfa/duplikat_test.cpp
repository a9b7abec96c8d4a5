// The duplicate stamp: its geometry per rotation, the font's character set,
// the resources and contents of stamped pages, the choice of the embedded
// XML, and whole duplicates of hybrids (left for the outside checks too).
#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/basis/format.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::pdfa {
namespace {

using pdfwerk::test::EineSeite;
using pdfwerk::test::PDF;
using pdfwerk::test::Strom;

// Binary mode matters: the duplicate tests compare this XML byte for byte.
std::string xml() {
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// getline drops the line ends and yields no empty entry after a final newline, so the last element
// is the last operator line.
std::vector<std::string> zeilen(const std::string& s) {
  std::vector<std::string> l;
  std::istringstream ein(s);
  for (std::string z; std::getline(ein, z);) l.push_back(z);
  return l;
}

// Checks the stamp's first lines for each rotation: the matrix of the visible page, the turn onto
// the diagonal, and the graphics state with the default colour.
TEST(Stempel, MatrixJeDrehung) {
  const double box[4] = {10, 20, 610, 862};  // 600 wide, 842 high
  // W and H are the sizes as seen, swapped for quarter turns. -90 and 450 must give the same
  // results as 270 and 90, and 45 the same as no rotation.
  struct {
    long long rotation;
    std::string matrix;
    double W, H;
  } faelle[] = {
      {0, "1 0 0 1 10 20 cm", 600, 842},      {90, "0 1 -1 0 610 20 cm", 842, 600},
      {180, "-1 0 0 -1 610 862 cm", 600, 842}, {270, "0 -1 1 0 10 862 cm", 842, 600},
      {-90, "0 -1 1 0 10 862 cm", 842, 600},   {450, "0 1 -1 0 610 20 cm", 842, 600},
      {45, "1 0 0 1 10 20 cm", 600, 842},
  };
  Stempeltext s{.Titel = "DUPLIKAT 1"};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.rotation);
    auto inhalt = detail::stempelInhalt(s, box, f.rotation);
    ASSERT_TRUE(inhalt) << inhalt.error().Text();
    auto z = zeilen(*inhalt);
    // The first four lines are read by index below.
    ASSERT_GE(z.size(), 4u);
    EXPECT_EQ(z[0], "q");
    EXPECT_EQ(z[1], f.matrix);
    // The expected line goes through the same number formatting as the code, so rounding cannot
    // make the two differ.
    double t = std::atan2(f.H, f.W);
    EXPECT_EQ(z[2], pdfwerk::Zahl(std::cos(t)) + " " + pdfwerk::Zahl(std::sin(t)) + " " +
                        pdfwerk::Zahl(-std::sin(t)) + " " + pdfwerk::Zahl(std::cos(t)) + " " +
                        pdfwerk::Zahl(f.W / 2) + " " + pdfwerk::Zahl(f.H / 2) + " cm");
    EXPECT_EQ(z[3], "/ZeltoDup gs 0.45 0.5 0.6 rg");
    EXPECT_EQ(z.back(), "Q");
  }
}

// Covers the placing of the text lines and the fallbacks of the sizes and the opacity.
TEST(Stempel, ZeilenUndGroessen) {
  const double box[4] = {0, 0, 595, 842};
  Stempeltext s{.Titel = "DUPLIKAT 2", .Zeile1 = "Ausfertigung vom 07.10.2026 · Original vom 01.10.2026"};
  auto inhalt = detail::stempelInhalt(s, box, 0);
  ASSERT_TRUE(inhalt);
  std::vector<std::string> bloecke;
  // Only the text blocks start with this prefix; the outer q stands on a line of its own.
  for (auto& z : zeilen(*inhalt))
    if (z.starts_with("q 1 0 0 1 ")) bloecke.push_back(z);
  // No block for the empty second line; the title's baseline 2 pt above the
  // centre at 15 pt, the first line 2 + 0.75 × 7.5 below it.
  ASSERT_EQ(bloecke.size(), 2u);
  // The widths are measured independently at the sizes the defaults should give; a block starts at
  // minus half of that.
  auto titel = detail::textPfad(s.Titel, 15);
  auto zeile = detail::textPfad(s.Zeile1, 7.5);
  EXPECT_EQ(bloecke[0], "q 1 0 0 1 " + pdfwerk::Zahl(-titel->breite / 2) + " 2 cm");
  EXPECT_EQ(bloecke[1], "q 1 0 0 1 " + pdfwerk::Zahl(-zeile->breite / 2) + " " + pdfwerk::Zahl(-2 - 0.75 * 7.5) + " cm");

  // Input values, then the values expected. Zero, negative numbers and NaN give the defaults, an
  // opacity of exactly 1 is kept, and 1.5 falls back to 0.3.
  struct {
    double titel, zeile, deckkraft;
    double erwTitel, erwZeile, erwDeckkraft;
  } werte[] = {
      {0, 0, 0, 15, 7.5, 0.3},      {-1, -2, -0.5, 15, 7.5, 0.3}, {20, 9, 1.5, 20, 9, 0.3},
      {1, 1, 1, 1, 1, 1},           {NAN, NAN, NAN, 15, 7.5, 0.3}, {0, 0, 0.8, 15, 7.5, 0.8},
  };
  for (const auto& w : werte) {
    Stempeltext t{.TitelPt = w.titel, .ZeilePt = w.zeile, .Deckkraft = w.deckkraft};
    EXPECT_EQ(t.titelPt(), w.erwTitel);
    EXPECT_EQ(t.zeilePt(), w.erwZeile);
    EXPECT_EQ(t.deckkraft(), w.erwDeckkraft);
  }
}

// Pins down the set of characters and what becomes of the others.
TEST(Stempel, Zeichenvorrat) {
  int anzahl = 0;
  for (char32_t c = 0; c < 0x10000; ++c) anzahl += detail::stempelZeichen(c);
  // 95 printable ASCII characters from U+0020 to U+007E and nine more.
  EXPECT_EQ(anzahl, 104);
  for (char32_t c : {U'·', U'Ä', U'Ö', U'Ü', U'ä', U'ö', U'ü', U'ß', U'–', U' ', U'~'})
    EXPECT_TRUE(detail::stempelZeichen(c)) << static_cast<int>(c);
  // Characters outside the set, also those the font itself carries, and an
  // invalid byte are drawn as "?".
  auto frage = detail::textPfad("?", 10);
  ASSERT_TRUE(frage);
  // The last contour is closed before the single fill.
  EXPECT_TRUE(frage->operatoren.ends_with("h\nf\n"));
  // Three bytes, two bytes and one invalid byte: each must come out as exactly one "?", which the
  // equal width confirms.
  for (std::string text : {"€", "é", "\xff"}) {
    auto p = detail::textPfad(text, 10);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->operatoren, frage->operatoren) << text;
    EXPECT_EQ(p->breite, frage->breite);
  }
  // The middle dot lies outside ASCII but in the set, so it must keep its own outline.
  EXPECT_NE(detail::textPfad("·", 10)->operatoren, frage->operatoren);
  // A blank advances the pen and draws nothing; the widths add up.
  auto leer = detail::textPfad(" ", 10);
  EXPECT_EQ(leer->operatoren, "");
  EXPECT_GT(leer->breite, 0);
  // Holds only because no kerning is applied; the tolerance allows for rounding in the
  // floating-point sums.
  EXPECT_NEAR(detail::textPfad("? ?", 10)->breite, 2 * frage->breite + leer->breite, 1e-9);
  EXPECT_EQ(detail::textPfad("", 10)->breite, 0);
}

// Stamps a page that inherits its resources, size and rotation, then reads the result back and
// looks at the objects themselves.
TEST(Stempeln, GeerbteRessourcenUndInhaltAlsVerweisAufEinFeld) {
  // The page has no resources of its own (they sit on the page tree) and its
  // "Contents" refers to an array of two streams.
  std::string pdf = PDF({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 7 0 R >> >> /MediaBox [0 0 400 300] "
      "/Rotate 90 >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
      "[5 0 R 6 0 R]",
      Strom("", "0 0 1 rg"),
      Strom("", "10 10 50 50 re f"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
  auto s = Stempeln(pdf, {.Titel = "DUPLIKAT 1", .Deckkraft = 0.5}, false);
  ASSERT_TRUE(s) << s.error().Text();
  auto q = pdfwerk::Lesen(*s);
  ASSERT_TRUE(q);
  auto seite = (*q)->getAllPages().at(0);
  auto res = seite.getKey("/Resources");
  ASSERT_TRUE(res.isDictionary());
  // The inherited font entry must be reachable from the page's own dictionary, or the old content
  // would lose its font.
  EXPECT_TRUE(res.getKey("/Font").getKey("/F1").isDictionary());
  auto gs = res.getKey("/ExtGState").getKey("/ZeltoDup");
  EXPECT_EQ(pdfwerk::Name(gs, "/Type"), "ExtGState");
  EXPECT_EQ(gs.getKey("/ca").getNumericValue(), 0.5);
  EXPECT_EQ(gs.getKey("/CA").getNumericValue(), 0.5);
  EXPECT_EQ(pdfwerk::Name(gs, "/BM"), "Normal");
  // The graphics state belongs to the page alone here; the page tree's resources must not gain an
  // entry.
  EXPECT_FALSE(seite.getKey("/Parent").getKey("/Resources").hasKey("/ExtGState"));
  auto inhalt = seite.getKey("/Contents");
  ASSERT_TRUE(inhalt.isArray());
  // The opening q, the two original streams, and the closing Q with the stamp. An array nested
  // inside the new one would give a different count.
  ASSERT_EQ(inhalt.getArrayNItems(), 4);
  for (auto& teil : inhalt.aitems()) EXPECT_TRUE(teil.isStream());
  EXPECT_EQ(*pdfwerk::Entpacken(inhalt.getArrayItem(0)), "q\n");
  EXPECT_EQ(*pdfwerk::Entpacken(inhalt.getArrayItem(2)), "10 10 50 50 re f");
  auto hinten = *pdfwerk::Entpacken(inhalt.getArrayItem(3));
  // The page inherits the box 0 0 400 300 and a rotation of 90, so the origin moves to (400,0).
  // The leading Q closes the first stream's q before the stamp opens its own.
  EXPECT_TRUE(hinten.starts_with("Q\nq\n0 1 -1 0 400 0 cm\n")) << hinten.substr(0, 40);
  EXPECT_EQ(pdfwerk::Name(inhalt.getArrayItem(3), "/Filter"), "FlateDecode");

  // No box on the page or on its parent: the stamping must fail and name the page, counted from 1.
  EXPECT_EQ(Stempeln(PDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R >>"}),
                     {}, false)
                .error()
                .Text(),
            "Seite 1 ohne Seitengröße");
  // Contents that are neither a stream nor an array are refused, not overwritten.
  EXPECT_EQ(Stempeln(EineSeite({.seitenZusatz = "/Contents 5"}), {}, false).error().Text(),
            "Seite 1: unerwarteter Inhaltstyp integer");
}

// A PDF whose attachments carry the given names, each holding its own name.
std::string mitAnhaengen(const std::vector<std::string>& namen) {
  // The entry at index k becomes object k + 1. The catalog comes first but needs the finished name
  // tree, so it is filled in at the end.
  std::vector<std::string> o = {"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
  std::string baum;
  for (size_t i = 0; i < namen.size(); ++i) {
    // The number the next entry will get. The first attachment takes object 4 for the file spec
    // and 5 for its stream, the second 6 and 7.
    int dateiObjekt = static_cast<int>(o.size()) + 1;
    // The keys 100, 101 and so on keep the name tree sorted, as PDF requires, and in the order of
    // namen whatever the files are called.
    baum += Format("(%d) %d 0 R ", 100 + i, dateiObjekt);
    o.push_back("<< /Type /Filespec /F (" + namen[i] + ") /UF (" + namen[i] + ") /EF << /F " +
                std::to_string(dateiObjekt + 1) + " 0 R >> >>");
    o.push_back(Strom("/Type /EmbeddedFile", "<" + namen[i] + "/>"));
  }
  o[0] = "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + baum + "] >> >> >>";
  return PDF(o);
}

// Which attachment counts as the invoice. Each one contains its own name, so the extracted text
// shows which was taken.
TEST(EingebetteteXML, Auswahl) {
  // Among the cases are a name in capitals, the older ZUGFeRD name, and foreign files before and
  // after the invoice.
  struct {
    std::vector<std::string> namen;
    std::string profil, erwartet;
  } faelle[] = {
      {{"factur-x.xml"}, "XRECHNUNG", "<factur-x.xml/>"},
      {{"factur-x.xml", "xrechnung.xml"}, "XRECHNUNG", "<xrechnung.xml/>"},
      {{"xrechnung.xml", "factur-x.xml"}, "EN 16931", "<factur-x.xml/>"},
      {{"FACTUR-X.XML"}, "EN 16931", "<FACTUR-X.XML/>"},
      {{"zugferd-invoice.xml", "xrechnung.xml"}, "EN 16931", "<xrechnung.xml/>"},  // the last known name wins
      {{"anlage.xml", "zugferd-invoice.xml", "bild.png"}, "EN 16931", "<zugferd-invoice.xml/>"},
  };
  for (const auto& f : faelle) {
    auto x = EingebetteteXML(mitAnhaengen(f.namen), f.profil);
    ASSERT_TRUE(x) << x.error().Text();
    EXPECT_EQ(*x, f.erwartet);
  }
  // One PDF without attachments and one with a foreign file only.
  for (auto pdf : {EineSeite({}), mitAnhaengen({"anlage.xml"})}) {
    EXPECT_EQ(EingebetteteXML(pdf, "EN 16931").error().Text(), "im ZUGFeRD-PDF ist keine eingebettete Rechnungs-XML");
    // Duplikat looks for the XML before it stamps and passes this error on without a prefix of its
    // own.
    EXPECT_EQ(Duplikat(pdf, "EN 16931", "", {.Titel = "DUPLIKAT 1"}).error().Text(),
              "im ZUGFeRD-PDF ist keine eingebettete Rechnungs-XML");
  }
}

// Makes a hybrid, duplicates it and compares the XML at both ends, for an upright, a rotated and a
// landscape page.
TEST(Duplikat, XMLBleibtByteGleich) {
  // The extra entries go into the page dictionary, so the negative rotation and the crop box pass
  // through the whole chain.
  struct {
    std::string name, zusatz, profil;
  } faelle[] = {
      {"duplikat_hochformat", "", "EN 16931"},
      {"duplikat_gedreht", "/Rotate 90", "EN 16931"},
      {"duplikat_quer", "/CropBox [0 0 842 595] /Rotate -90", "XRECHNUNG"},
  };
  const std::string x = xml();
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto hybrid = facturx::AttachXMLWithMetadata(EineSeite({.seitenZusatz = f.zusatz}), x, f.profil, "Rechnung 17");
    ASSERT_TRUE(hybrid) << hybrid.error().Text();
    auto d = Duplikat(*hybrid, f.profil, "Rechnung 17", {.Titel = "DUPLIKAT 1", .Zeile1 = "Ausfertigung vom 07.10.2026"});
    ASSERT_TRUE(d) << d.error().Text();
    // The returned XML is what came out of the hybrid; the next line reads it again from the
    // finished duplicate, which covers the embedding too.
    EXPECT_EQ(d->second, x);
    EXPECT_EQ(*EingebetteteXML(d->first, f.profil), x);
    // Stamping alone leaves neither attachments nor an empty name tree.
    auto ohne = Stempeln(*hybrid, {.Titel = "DUPLIKAT 1"}, true);
    ASSERT_TRUE(ohne);
    // A leftover attachment list would make the stamped file unfit for the next step, so the
    // preliminary check must accept it.
    EXPECT_TRUE(Vorpruefen(*ohne).Tauglich);
    auto leer = pdfwerk::Lesen(*ohne);
    EXPECT_FALSE((*leer)->getRoot().hasKey("/AF"));
    EXPECT_FALSE((*leer)->getRoot().getKey("/Names").hasKey("/EmbeddedFiles"));
    auto q = pdfwerk::Lesen(d->first);
    auto namen = (*q)->getRoot().getKey("/Names").getKey("/EmbeddedFiles").getKey("/Names");
    ASSERT_EQ(namen.getArrayNItems(), 2);  // one attachment: name and file spec
    // Duplicate and original are written out under the case's name for checks outside this test.
    pdfwerk::test::HybridAusgeben(f.name, d->first, x);
    pdfwerk::test::Ausgeben("duplikat", f.name + ".pdf", d->first);
    pdfwerk::test::Ausgeben("duplikat", f.name + ".original.pdf", *hybrid);
  }
}

// PDF/A allows a device colour only in the space of the output intent's
// profile: the stamp follows the intent a hybrid already has.
TEST(Duplikat, StempelfarbeNachAusgabebedingung) {
  // Profiles are binary data, so they are read without any translation of line ends.
  auto lesen = [](const std::string& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
  };
  const std::string icc = "/usr/share/color/icc/";
  // The profiles come from system packages; without them the test is skipped instead of failing.
  for (const char* p : {"ghostscript/ps_cmyk.icc", "ghostscript/lab.icc", "Gray.icc"})
    if (!std::filesystem::exists(icc + p)) GTEST_SKIP() << icc + p << " fehlt (Pakete libgs-common, icc-profiles-free)";
  // The page content uses a colour operator that suits the profile, and n becomes the stream's /N.
  // An empty farbe means that the duplicate must be refused.
  struct {
    std::string name, profil, inhalt, farbe;
    int n;
  } faelle[] = {
      {"duplikat_cmyk", "ghostscript/ps_cmyk.icc", "0 0 0 1 k 100 100 200 150 re f\n", "0.25 0.17 0 0.4 k", 4},
      {"duplikat_grau", "Gray.icc", "0.2 g 100 100 200 150 re f\n", "0.5 g", 1},
      {"duplikat_lab", "ghostscript/lab.icc", "0.2 g 100 100 200 150 re f\n", "", 3},
  };
  const std::string x = xml();
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // The intent refers to object 5, so the profile stream passed in weitere has to get that
    // number.
    std::string original = EineSeite(
        {.inhalt = f.inhalt,
         .katalogZusatz = "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (" + f.name +
                          ") /Info (" + f.name + ") /DestOutputProfile 5 0 R >>]",
         .weitere = {Strom("/N " + std::to_string(f.n), lesen(icc + f.profil))}});
    auto hybrid = facturx::AttachXMLWithMetadata(original, x, "EN 16931", "Rechnung 18");
    ASSERT_TRUE(hybrid) << hybrid.error().Text();
    auto d = Duplikat(*hybrid, "EN 16931", "Rechnung 18", {.Titel = "DUPLIKAT 2"});
    if (f.farbe.empty()) {
      ASSERT_FALSE(d);
      // The Lab profile states three components, like RGB. It is still refused, because the
      // signature in the ICC header is consulted before /N. The blank that ends the signature is
      // missing from the message.
      EXPECT_EQ(d.error().Text(),
                "Duplikat: Das Farbprofil der PDF/A-Ausgabebedingung (Lab) lässt keine Stempelfarbe zu.");
      continue;
    }
    ASSERT_TRUE(d) << d.error().Text();
    auto q = pdfwerk::Lesen(d->first);
    QPDFObjectHandle seite = (*q)->getAllPages().at(0);
    auto inhalt = seite.getKey("/Contents");
    // The stamp is in the last stream of the page's contents.
    auto stempel = pdfwerk::Entpacken(inhalt.getArrayItem(inhalt.getArrayNItems() - 1));
    ASSERT_TRUE(stempel);
    EXPECT_NE(stempel->find("/ZeltoDup gs " + f.farbe + "\n"), std::string::npos) << *stempel;
    // The default RGB colour must not appear in the stamp next to the chosen one.
    EXPECT_EQ(stempel->find(" rg"), std::string::npos);
    pdfwerk::test::HybridAusgeben(f.name, d->first, x);
    pdfwerk::test::Ausgeben("duplikat", f.name + ".pdf", d->first);
    pdfwerk::test::Ausgeben("duplikat", f.name + ".original.pdf", *hybrid);
    // The original hybrid is put out as well, so that its own result can be set against that of
    // the duplicate.
    pdfwerk::test::HybridAusgeben(f.name + "_original", *hybrid, x);
  }
}

}  // namespace
}  // namespace zelto::pdfa
