/*
 * Builds PDFs from JPEG page images and recognised text lines through SeitenbildPDF and checks the
 * result byte by byte. The images are made in memory with libjpeg, so the expected stream lengths
 * and contents come from the same bytes that went in. `inhalt` reads a finished PDF back and
 * unpacks one page's content stream, which is where placement, font size and escaping show. The
 * tests go from the file's structure over the scaling of the text to the accepted limits and the
 * error texts.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::pdfa {
namespace {

// A small JPEG of a colour model, made with libjpeg: a soft gradient.
std::string jpeg(J_COLOR_SPACE farbe, int komponenten, int breite = 40, int hoehe = 56) {
  jpeg_compress_struct info{};
  jpeg_error_mgr fehler{};
  // The error manager has to be in place before jpeg_create_compress, which already reports its
  // own failures through it.
  info.err = jpeg_std_error(&fehler);
  jpeg_create_compress(&info);
  unsigned char* puffer = nullptr;
  unsigned long groesse = 0;
  // With a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as needed.
  // jpeg_destroy_compress leaves that memory alone, hence the std::free at the end.
  jpeg_mem_dest(&info, &puffer, &groesse);
  info.image_width = breite;
  info.image_height = hoehe;
  info.input_components = komponenten;
  info.in_color_space = farbe;
  // Derives the stored colour model from in_color_space, so it has to follow that assignment.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> zeile(breite * komponenten);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < breite * komponenten; ++x) zeile[x] = static_cast<unsigned char>(x * 3 + info.next_scanline * 2);
    unsigned char* z = zeile.data();
    jpeg_write_scanlines(&info, &z, 1);
  }
  jpeg_finish_compress(&info);
  // `groesse` is final only after jpeg_finish_compress, and the bytes must be copied before the
  // buffer is freed.
  std::string aus(reinterpret_cast<char*>(puffer), groesse);
  jpeg_destroy_compress(&info);
  std::free(puffer);
  return aus;
}
// Encoded once and kept, so a test can search the PDF for exactly the bytes it handed in.
const std::string& grau() {
  static const std::string j = jpeg(JCS_GRAYSCALE, 1);
  return j;
}
const std::string& farbig() {
  static const std::string j = jpeg(JCS_RGB, 3);
  return j;
}

// All parts of the line share the width `b`; only their left edge and text differ.
erkennung::Zeile zeile(double y, double h, std::vector<std::pair<double, std::string>> teile, double b = 80) {
  erkennung::Zeile z;
  z.Y = y;
  z.H = h;
  for (auto& [x, text] : teile) z.Teile.push_back({.X = x, .B = b, .Text = text});
  return z;
}

// `seite` counts from 0 and indexes /Kids directly, which works because SeitenbildPDF writes a
// flat page tree.
std::string inhalt(const std::string& pdf, int seite) {
  auto q = pdfwerk::Lesen(pdf);
  EXPECT_TRUE(q);
  auto seiten = (*q)->getRoot().getKey("/Pages").getKey("/Kids");
  return *pdfwerk::Entpacken(seiten.getArrayItem(seite).getKey("/Contents"));
}

TEST(SeitenbildPDF, AufbauZweierSeiten) {
  std::vector<Seitenbild> seiten = {
      {.JPEG = grau(), .Breite = 595.28, .Hoehe = 841.89,
       .Zeilen = {zeile(100, 12, {{72, "Rechnung (Nr. 1)"}, {300, " Summe 12,50 € "}}), zeile(120, 10, {{72, "Straße\tWeg ☃"}})}},
      {.JPEG = farbig(), .Breite = 612, .Hoehe = 792},
  };
  auto pdf = SeitenbildPDF(seiten);
  ASSERT_TRUE(pdf) << pdf.error().Text();
  pdfwerk::test::SeitenbildAusgeben("seitenbild_zwei", *pdf, "Rechnung (Nr. 1)\nSumme 12,50 €\n");

  EXPECT_TRUE(pdf->starts_with("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
  // Objects 1 to 3 are catalog, page tree and font; each page then takes three more in the order
  // page, content, image. So the pages are 4 and 7, and two pages end at object 9.
  EXPECT_NE(pdf->find("2 0 obj\n<< /Type /Pages /Kids [4 0 R 7 0 R] /Count 2 >>\nendobj\n"), std::string::npos);
  EXPECT_NE(pdf->find("3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\n"),
            std::string::npos);
  EXPECT_NE(pdf->find("4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /XObject "
                      "<< /Im1 6 0 R >> /Font << /F1 3 0 R >> >> /Contents 5 0 R >>\nendobj\n"),
            std::string::npos);
  EXPECT_NE(pdf->find("/MediaBox [0 0 612 792]"), std::string::npos);
  // The JPEG goes in undecoded under /DCTDecode, so /Length is its own size. Width, height and
  // colour space have to match the picture, not the page size in points.
  EXPECT_NE(pdf->find("6 0 obj\n<< /Type /XObject /Subtype /Image /Width 40 /Height 56 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
                      std::to_string(grau().size()) + " >>\nstream\n" + grau() + "\nendstream\nendobj\n"),
            std::string::npos);
  EXPECT_NE(pdf->find("/ColorSpace /DeviceRGB"), std::string::npos);
  EXPECT_NE(pdf->find("9 0 obj\n"), std::string::npos);
  EXPECT_EQ(pdf->find("10 0 obj"), std::string::npos);
  EXPECT_NE(pdf->find("xref\n0 10\n0000000000 65535 f \n"), std::string::npos);
  EXPECT_NE(pdf->find("trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n"), std::string::npos);
  EXPECT_TRUE(pdf->ends_with("%%EOF\n"));
  // Every cross-reference entry points at its object.
  size_t xref = pdf->find("xref\n0 10\n") + 10 + 20;
  for (int n = 1; n <= 9; ++n) {
    // An entry is 20 bytes long and starts with the ten-digit offset. Object 0's entry was skipped
    // above, so object n sits at 20 * (n - 1). The 6 below is the length of " 0 obj".
    size_t off = std::stoul(pdf->substr(xref + 20 * (n - 1), 10));
    EXPECT_EQ(pdf->substr(off, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
  }

  std::string eins = inhalt(*pdf, 0);
  // The matrix stretches the unit square of the image over the whole page. Text mode 3 draws
  // nothing, so the words can be searched and copied without covering the scan.
  EXPECT_TRUE(eins.starts_with("q 595.28 0 0 841.89 0 0 cm /Im1 Do Q\nBT 3 Tr\n")) << eins;
  EXPECT_TRUE(eins.ends_with("ET\n"));
  EXPECT_NE(eins.find(" Tm (Rechnung \\(Nr. 1\\)) Tj\n"), std::string::npos) << eins;
  // Y is measured from the top, PDF counts from the bottom: 841.89 - 100 = 741.89. The blanks
  // around the text are gone, and the euro sign is the single byte 0x80 in WinAnsi.
  EXPECT_NE(eins.find("1 0 0 1 300 741.89 Tm (Summe 12,50 \x80) Tj\n"), std::string::npos) << eins;
  // A tab becomes a blank: code 9 has no glyph in Helvetica.
  EXPECT_NE(eins.find("(Stra\xDF" "e Weg ?) Tj"), std::string::npos) << eins;
  EXPECT_NE(eins.find("/F1 12 Tf "), std::string::npos);
  // A page without lines gets no text block at all.
  EXPECT_EQ(inhalt(*pdf, 1), "q 612 0 0 792 0 0 cm /Im1 Do Q\n");

  // The page-image PDF passes the preflight: Helvetica draws nothing visible.
  EXPECT_TRUE(Vorpruefen(*pdf).Tauglich);
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  std::stringstream xml;
  xml << ein.rdbuf();
  auto hybrid = facturx::AttachXMLWithMetadata(*pdf, xml.str(), "EN 16931", "Rechnung RE-2026-0107");
  ASSERT_TRUE(hybrid) << hybrid.error().Text();
  pdfwerk::test::HybridAusgeben("seitenbild_hybrid", *hybrid, xml.str());
}

// The line height becomes the font size, held between 2 and 200. Tz then stretches the text to the
// measured width, held between 1 and 1000 percent; a width of 0 leaves it at 100. In Helvetica an
// "a" is 0.556 em wide, so 5.56 at size 10, and a width of 11.12 gives 200. "a b" measures 5.56 +
// 2.78 + 5.56 = 13.9.
TEST(SeitenbildPDF, Schriftgroesse) {
  struct Fall {
    double h, b;
    std::string text, erwartet;
  } faelle[] = {
      {1, 80, "a", "/F1 2 Tf "},
      {250, 80, "a", "/F1 200 Tf "},
      {10, 0, "a", "/F1 10 Tf 100 Tz "},
      {10, 5.56, "a", "/F1 10 Tf 100 Tz "},        // exactly the Helvetica width
      {10, 11.12, "a", "/F1 10 Tf 200 Tz "},
      {10, 1e6, "a", "/F1 10 Tf 1000 Tz "},
      {10, 0.001, "a", "/F1 10 Tf 1 Tz "},
      {10, 13.9, "a\x01" "b", "/F1 10 Tf 100 Tz "},  // measured as "a b"
  };
  for (auto& f : faelle) {
    auto pdf = SeitenbildPDF({{.JPEG = grau(), .Breite = 100, .Hoehe = 100, .Zeilen = {zeile(10, f.h, {{1, f.text}}, f.b)}}});
    ASSERT_TRUE(pdf);
    EXPECT_NE(inhalt(*pdf, 0).find(f.erwartet), std::string::npos) << f.h << " " << f.b << ": " << inhalt(*pdf, 0);
  }
}

TEST(SeitenbildPDF, Grenzen) {
  Seitenbild gut{.JPEG = grau(), .Breite = 595, .Hoehe = 842};
  // Success yields a text of its own, so an input accepted by mistake fails the comparison with
  // both texts shown.
  auto fehler = [](const std::vector<Seitenbild>& s) {
    auto r = SeitenbildPDF(s);
    return r ? std::string("kein Fehler") : r.error().Text();
  };
  EXPECT_EQ(fehler({}), "Seitenbild-PDF: 0 Seiten");
  EXPECT_EQ(fehler(std::vector<Seitenbild>(501, gut)), "Seitenbild-PDF: 501 Seiten");
  EXPECT_TRUE(SeitenbildPDF(std::vector<Seitenbild>(500, gut)));

  // Both ends of the range count as valid: 36 and 14400 points pass, while 35.9 and 14400.1 below
  // do not.
  for (auto [b, h] : {std::pair{36.0, 36.0}, std::pair{14400.0, 14400.0}})
    EXPECT_TRUE(SeitenbildPDF({{.JPEG = grau(), .Breite = b, .Hoehe = h}})) << b;
  EXPECT_EQ(fehler({{.JPEG = grau(), .Breite = 35.9, .Hoehe = 842}}), "Seite 1: ungültige Seitengröße 35.9 × 842.0");
  EXPECT_EQ(fehler({gut, {.JPEG = grau(), .Breite = 600, .Hoehe = 14400.1}}),
            "Seite 2: ungültige Seitengröße 600.0 × 14400.1");

  // Exactly 40 MiB, reached with zero bytes after the end of the picture. The limit is on the
  // bytes handed in, and one more byte fails.
  std::string gross = grau() + std::string(41943040 - grau().size(), '\0');
  EXPECT_TRUE(SeitenbildPDF({{.JPEG = gross, .Breite = 595, .Hoehe = 842}}));
  EXPECT_EQ(fehler({{.JPEG = gross + "x", .Breite = 595, .Hoehe = 842}}), "Seite 1: Seitenbild fehlt oder ist zu groß");
  EXPECT_EQ(fehler({{.JPEG = "", .Breite = 595, .Hoehe = 842}}), "Seite 1: Seitenbild fehlt oder ist zu groß");

  auto png = SeitenbildPDF({{.JPEG = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", .Breite = 595, .Hoehe = 842}});
  ASSERT_FALSE(png);
  EXPECT_TRUE(png.error().Text().starts_with("Seite 1: Seitenbild ist kein JPEG: ")) << png.error().Text();
  EXPECT_NE(png.error().Ursache(), nullptr);

  // The bad page stands second to show that the message counts pages from 1. The page number is
  // only in the outer error; the cause carries the bare text.
  auto cmyk = SeitenbildPDF({gut, {.JPEG = jpeg(JCS_CMYK, 4), .Breite = 595, .Hoehe = 842}});
  ASSERT_FALSE(cmyk);
  EXPECT_EQ(cmyk.error().Text(), "Seite 2: CMYK-Seitenbilder werden nicht unterstützt");
  ASSERT_NE(cmyk.error().Ursache(), nullptr);
  EXPECT_EQ(cmyk.error().Ursache()->Text(), "CMYK-Seitenbilder werden nicht unterstützt");
}

}  // namespace
}  // namespace zelto::pdfa
