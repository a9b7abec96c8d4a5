#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>

#include <filesystem>
#include <fstream>

#include "internal/basis/eingebettet.h"
#include "internal/basis/testdaten.h"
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
using pdfwerk::test::Seite;
using pdfwerk::test::Strom;
using Liste = std::vector<std::string>;
namespace fs = std::filesystem;

// Helpers ------------------------------------------------------------------------

void an16(std::string& d, uint32_t v) {
  d += static_cast<char>(v >> 8);
  d += static_cast<char>(v);
}
void an32(std::string& d, uint32_t v) {
  an16(d, v >> 16);
  an16(d, v & 0xFFFF);
}
uint32_t u32(std::string_view d, size_t p) {
  return (uint32_t{static_cast<uint8_t>(d[p])} << 24) | (uint32_t{static_cast<uint8_t>(d[p + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(d[p + 2])} << 8) | static_cast<uint8_t>(d[p + 3]);
}
uint32_t dateiSumme(std::string_view d) {
  uint32_t s = 0;
  for (size_t i = 0; i + 4 <= d.size(); i += 4) s += u32(d, i);
  return s;
}

// LZW as PDF's LZWDecode reads it: 9-bit codes, literals only, a clear code
// before the table would need 10 bits.
std::string lzw(std::string_view daten) {
  std::string aus;
  uint32_t puffer = 0;
  int bits = 0;
  auto code = [&](uint32_t c) {
    puffer = (puffer << 9) | c;
    bits += 9;
    while (bits >= 8) {
      aus += static_cast<char>(puffer >> (bits - 8));
      bits -= 8;
    }
  };
  code(256);
  int n = 0;
  for (unsigned char b : daten) {
    if (n == 200) {
      code(256);
      n = 0;
    }
    code(b);
    ++n;
  }
  code(257);
  if (bits > 0) aus += static_cast<char>(puffer << (8 - bits));
  return aus;
}

std::string liberation(const std::string& datei) { return std::string(eingebettet::schriften().at(datei)); }

bool freetypeLaedt(std::string_view daten) {
  FT_Library ft;
  if (FT_Init_FreeType(&ft)) return false;
  FT_Face f = nullptr;
  bool gut = !FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(daten.data()), static_cast<FT_Long>(daten.size()),
                                  0, &f);
  if (gut) gut = !FT_Load_Glyph(f, 0, FT_LOAD_NO_SCALE);
  if (f) FT_Done_Face(f);
  FT_Done_FreeType(ft);
  return gut;
}

// A small TrueType file: 130 glyphs, each a one-point simple glyph of 17
// bytes, except 36 (components 120 and 121) and 121 (component 122).
std::string testschrift(bool kurz, bool mitExtras) {
  const int n = 130;
  std::vector<std::string> glyphen(n);
  std::string einfach;
  an16(einfach, 1);
  for (int i = 0; i < 4; ++i) an16(einfach, 0);
  an16(einfach, 0);   // endPts
  an16(einfach, 0);   // no instructions
  einfach += '\x37';  // on curve, short positive x and y
  einfach += '\x01';
  einfach += '\x01';
  for (auto& g : glyphen) g = einfach;
  std::string z36;
  an16(z36, 0xFFFF);
  for (int i = 0; i < 4; ++i) an16(z36, 0);
  an16(z36, 0x0001 | 0x0020);  // words, more components
  an16(z36, 120);
  an32(z36, 0);
  an16(z36, 0x0008);  // scale, last component
  an16(z36, 121);
  an16(z36, 0);
  an16(z36, 0x4000);
  glyphen[36] = z36;
  std::string z121;
  an16(z121, 0xFFFF);
  for (int i = 0; i < 4; ++i) an16(z121, 0);
  an16(z121, 0x0080);  // two by two, last
  an16(z121, 122);
  an16(z121, 0);
  for (int i = 0; i < 4; ++i) an16(z121, 0);
  glyphen[121] = z121;
  std::string glyf, loca;
  for (auto& g : glyphen) {
    if (kurz) an16(loca, static_cast<uint32_t>(glyf.size() / 2));
    else an32(loca, static_cast<uint32_t>(glyf.size()));
    glyf += g;
    if (kurz && glyf.size() % 2) glyf += '\0';
  }
  if (kurz) an16(loca, static_cast<uint32_t>(glyf.size() / 2));
  else an32(loca, static_cast<uint32_t>(glyf.size()));
  std::string head(54, '\0');
  head[0] = 0; head[1] = 1;
  head[12] = '\x5F'; head[13] = '\x0F'; head[14] = '\x3C'; head[15] = '\xF5';
  head[18] = 0x08; head[19] = 0x00;  // 2048 units per em
  head[51] = kurz ? 0 : 1;
  std::string maxp(6, '\0');
  maxp[0] = 0; maxp[1] = 0; maxp[2] = 0x50; maxp[3] = 0;
  maxp[4] = 0; maxp[5] = static_cast<char>(n);
  std::string hhea(36, '\0');
  hhea[1] = 1;
  hhea[35] = 1;  // one hmetric
  std::string hmtx = std::string("\x04\x00\x00\x00", 4);
  std::string post(32, '\0');
  post[1] = 3;  // version 3: no names
  std::string cmap = std::string("\0\0\0\0", 4);
  std::vector<std::pair<std::string, std::string>> t = {{"cmap", cmap}, {"glyf", glyf}, {"head", head},
                                                        {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca},
                                                        {"maxp", maxp}, {"post", post}};
  if (mitExtras) {
    t.push_back({"kern", std::string(8, '\1')});
    t.push_back({"DSIG", std::string(8, '\2')});
    t.push_back({"prep", std::string(3, '\3')});
  }
  std::vector<detail::TtfTabelle> tabellen;
  for (auto& [tag, d] : t) tabellen.push_back({tag, d});
  return detail::ttfSchreiben(tabellen);
}

struct Glyphen {
  std::vector<uint32_t> loca;
  std::string glyf;
};
Glyphen glyphenVon(std::string_view ttf) {
  auto t = detail::ttfLesen(ttf);
  Glyphen g;
  auto l = t->tabellen.at("loca");
  for (size_t i = 0; i + 4 <= l.size(); i += 4) g.loca.push_back(u32(l, i));
  g.glyf = std::string(t->tabellen.at("glyf"));
  return g;
}

// TrueType subsets ------------------------------------------------------------------

TEST(TrueType, TeilmengeMitZusammengesetztenGlyphen) {
  for (bool kurz : {false, true}) {
    SCOPED_TRACE(kurz ? "kurze loca" : "lange loca");
    std::string schrift = testschrift(kurz, true);
    auto teil = detail::ttfTeilmenge(schrift, {36, 500, 65535});
    ASSERT_TRUE(teil) << teil.error().Text();
    EXPECT_EQ(dateiSumme(*teil), 0xB1B0AFBAu);
    auto ein = detail::ttfLesen(schrift);
    auto aus = detail::ttfLesen(*teil);
    EXPECT_EQ(aus->reihenfolge, (Liste{"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post", "prep"}));
    for (const char* tag : {"maxp", "cmap", "hmtx", "post", "hhea", "prep"})
      EXPECT_EQ(aus->tabellen.at(tag), ein->tabellen.at(tag)) << tag;
    EXPECT_EQ(static_cast<uint8_t>(aus->tabellen.at("head")[51]), 1);
    Glyphen g = glyphenVon(*teil);
    ASSERT_EQ(g.loca.size(), 131u);
    for (uint32_t i = 0; i < 130; ++i) {
      uint32_t laenge = g.loca[i + 1] - g.loca[i];
      bool drin = i == 0 || i == 36 || i == 120 || i == 121 || i == 122;
      EXPECT_EQ(laenge > 0, drin) << "Glyphe " << i;
      EXPECT_EQ(laenge % 4, 0u);
    }
    // 17 bytes of a simple glyph are padded to 20.
    EXPECT_EQ(g.loca[1], 20u);
  }
}

TEST(TrueType, Fehler) {
  EXPECT_EQ(detail::ttfTeilmenge(std::string(11, '\0'), {}).error().Text(), "TrueType: zu kurz");
  std::string schrift = testschrift(false, false);
  std::string kaputt = schrift;
  kaputt[4] = 0x10;  // far more table records than the file holds
  EXPECT_EQ(detail::ttfTeilmenge(kaputt, {}).error().Text(), "TrueType: Tabellenverzeichnis unvollständig");
  // loca's record (the sixth) claims a length of 8.
  std::string kurz = schrift;
  size_t rec = 12 + 16 * 5;
  ASSERT_EQ(kurz.substr(rec, 4), "loca");
  kurz[rec + 12] = kurz[rec + 13] = kurz[rec + 14] = 0;
  kurz[rec + 15] = 8;
  EXPECT_EQ(detail::ttfTeilmenge(kurz, {}).error().Text(), "TrueType: loca zu kurz");
  std::string draussen = schrift;
  draussen[rec + 13] = '\x7F';
  EXPECT_EQ(detail::ttfTeilmenge(draussen, {}).error().Text(), "TrueType: Tabelle außerhalb der Datei");
  // A composite whose component records run past the glyph is read no further.
  std::vector<detail::TtfTabelle> ohneGlyf;
  auto t = detail::ttfLesen(schrift);
  for (auto& tag : t->reihenfolge)
    if (tag != "glyf") ohneGlyf.push_back({tag, t->tabellen.at(tag)});
  EXPECT_EQ(detail::ttfTeilmenge(detail::ttfSchreiben(ohneGlyf), {}).error().Text(),
            "TrueType: Tabellen head/maxp/loca/glyf fehlen");
}

TEST(TrueType, LiberationTeilmengenLadenInFreeType) {
  for (auto& [datei, daten] : eingebettet::schriften()) {
    SCOPED_TRACE(datei);
    auto teil = detail::ttfTeilmenge(daten, {36, 37, 68});
    ASSERT_TRUE(teil);
    EXPECT_LT(teil->size(), daten.size() / 2);
    EXPECT_EQ(dateiSumme(*teil), 0xB1B0AFBAu);
    EXPECT_TRUE(freetypeLaedt(*teil));
    auto t = detail::ttfLesen(*teil);
    EXPECT_FALSE(t->tabellen.contains("GSUB"));
    EXPECT_FALSE(t->tabellen.contains("kern"));
  }
  auto w = detail::ttfSchreiben(std::vector<detail::TtfTabelle>(14, {"abcd", "x"}));
  EXPECT_EQ(w.substr(4, 8), std::string("\0\x0E\0\x80\0\x03\0\x60", 8));
}

// Font index and substitutes --------------------------------------------------------

class Schriftordner : public ::testing::Test {
 protected:
  fs::path ordner = fs::temp_directory_path() / ("zelto-schriften-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(ordner);
    fs::create_directories(ordner);
  }
  void TearDown() override {
    detail::schriftordnerSetzen({});
    fs::remove_all(ordner);
  }
  void ablegen(const fs::path& pfad, std::string daten) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << daten;
  }
  // The OS/2 table's fsType set in a copy of a file.
  static std::string mitFsType(std::string daten, uint16_t fsType) {
    auto t = detail::ttfLesen(daten);
    size_t off = static_cast<size_t>(t->tabellen.at("OS/2").data() - daten.data());
    daten[off + 8] = static_cast<char>(fsType >> 8);
    daten[off + 9] = static_cast<char>(fsType);
    return daten;
  }
};

TEST_F(Schriftordner, IndexUndSuche) {
  fs::path a = ordner / "a", b = ordner / "b";
  ablegen(a / "truetype" / "sans" / "LiberationSans-Bold.ttf", liberation("LiberationSans-Bold.ttf"));
  ablegen(a / "LiberationSerif-Regular.ttf", mitFsType(liberation("LiberationSerif-Regular.ttf"), 0x0002));
  ablegen(a / "LiberationMono-Regular.ttf", mitFsType(liberation("LiberationMono-Regular.ttf"), 0x0200));
  ablegen(a / "LiberationSans-Italic.TTF", mitFsType(liberation("LiberationSans-Italic.ttf"), 0x0100));
  ablegen(b / "zweit.ttf", liberation("LiberationSans-Bold.ttf"));
  ablegen(b / "kaputt.ttf", "OTTO und kein TrueType");
  detail::schriftordnerSetzen({a.string(), b.string(), (ordner / "fehlt").string()});
  auto index = detail::schriftIndex();
  EXPECT_EQ(index, detail::schriftIndex());  // built once
  ASSERT_TRUE(index->contains("liberationsansbold"));
  EXPECT_TRUE(index->at("liberationsansbold").pfad.starts_with(a.string()));  // first folder wins
  EXPECT_TRUE(index->at("liberationsansbold").fett);
  EXPECT_TRUE(index->contains("liberationsansitalic"));  // fsType 0x0100 may be used
  EXPECT_FALSE(index->contains("liberationserif"));      // restricted licence
  EXPECT_FALSE(index->contains("liberationmono"));       // bitmap only

  auto q = detail::systemQuelle("LiberationSans,Bold");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->name, "Liberation Sans Bold (LiberationSans-Bold.ttf)");
  EXPECT_EQ(q->art, "system");
  EXPECT_TRUE(q->fett);
  EXPECT_FALSE(q->serif);
  // "MT" endings and heavy weights are tried without their extras.
  EXPECT_TRUE(detail::systemQuelle("LiberationSans-BoldMT"));
  EXPECT_TRUE(detail::quelleFuer("LiberationSans-ItalicPSMT"));
  EXPECT_FALSE(detail::systemQuelle("Helvetica"));
  auto ersatz = detail::quelleFuer("Helvetica");
  ASSERT_TRUE(ersatz);
  EXPECT_EQ(ersatz->art, "ersatz");
  EXPECT_EQ(ersatz->name, "LiberationSans-Regular");

  detail::schriftordnerSetzen({});
  EXPECT_FALSE(detail::systemQuelle("LiberationSans-Bold"));
}

TEST(Schriften, Ersatz) {
  struct Fall {
    const char* name;
    const char* datei;
  } faelle[] = {
      {"Helvetica", "LiberationSans-Regular.ttf"},       {"Helvetica-Oblique", "LiberationSans-Italic.ttf"},
      {"Arial,Bold", "LiberationSans-Bold.ttf"},          {"TimesNewRomanPS-BoldItalicMT", "LiberationSerif-BoldItalic.ttf"},
      {"Times-Roman", "LiberationSerif-Regular.ttf"},     {"Courier-BoldOblique", "LiberationMono-BoldItalic.ttf"},
      {"CourierNewPSMT", "LiberationMono-Regular.ttf"},   {"Arial Narrow", ""},
      {"Arial Black", ""},                                {"ArialRoundedMTBold", ""},
      {"Helvetica-Condensed", ""},                        {"Symbol", ""},
      {"Calibri", ""},
  };
  for (auto& f : faelle) EXPECT_EQ(detail::ersatzFuer(f.name), f.datei) << f.name;
  EXPECT_EQ(detail::schluessel("Arial,Bold"), "arialbold");
  EXPECT_EQ(detail::schluessel("Arial Bold"), "arialbold");
  EXPECT_EQ(detail::schluessel("Arial_Bold-X"), "arialboldx");
}

TEST(Schriften, RuneFuerName) {
  struct Fall {
    const char* name;
    char32_t rune;
  } faelle[] = {{"uni20AC", 0x20AC}, {"u1F600", 0x1F600}, {"uni20A", 0},   {"Euro", 0x20AC}, {"space", 0x20},
                {"hyphen", 0x2D},    {"endash", 0x2013},  {"fi", 0},       {"uniZZZZ", 0},   {"u12", 0}};
  for (auto& f : faelle) EXPECT_EQ(detail::runeFuerName(f.name, 0, true), f.rune) << f.name;
}

// Embeds into the font of a one-page document and hands the document back.
struct Eingebettet {
  std::unique_ptr<QPDF> q;
  QPDFObjectHandle font, fd;
};
Eingebettet einbetten(const std::string& font, const std::string& schrift) {
  Eingebettet e;
  e.q = std::move(*pdfwerk::Lesen(EineSeite({.ressourcen = "/Font << /F1 5 0 R >>", .weitere = {font}})));
  e.font = e.q->getObjectByID(5, 0);
  auto quelle = detail::quelleFuer(schrift);
  EXPECT_TRUE(quelle);
  auto r = detail::schriftEinbetten(*e.q, e.font, quelle->name, quelle->daten, quelle->fett, quelle->kursiv,
                                    quelle->serif, quelle->mono);
  EXPECT_TRUE(r) << r.error().Text();
  e.fd = e.font.getKey("/FontDescriptor");
  return e;
}

TEST(Schriften, EinbettenDeskriptorUndBreiten) {
  detail::schriftordnerSetzen({});
  struct Fall {
    std::string font, schrift;
    long long flags, stemV;
    size_t breiten;
    std::string fontName;
  } faelle[] = {
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "Helvetica", 32, 80, 224,
       "PDFAEA+LiberationSans"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier-BoldOblique /FirstChar 0 >>", "Courier-BoldOblique",
       32 + 1 + 64 + 262144, 140, 256, "PDFAEA+LiberationMono-BoldItalic"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Times-Roman /FirstChar 40 /Encoding /MacRomanEncoding >>",
       "Times-Roman", 34, 80, 224, "PDFAEA+LiberationSerif"},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(f.schrift);
    auto e = einbetten(f.font, f.schrift);
    EXPECT_EQ(e.fd.getKey("/Flags").getIntValue(), f.flags);
    EXPECT_EQ(e.fd.getKey("/StemV").getIntValue(), f.stemV);
    EXPECT_EQ(e.fd.getKey("/FontName").getName(), "/" + f.fontName);
    EXPECT_EQ(e.font.getKey("/BaseFont").getName(), "/" + f.fontName);
    EXPECT_EQ(e.font.getKey("/Subtype").getName(), "/TrueType");
    EXPECT_EQ(e.font.getKey("/Encoding").getName(), "/WinAnsiEncoding");
    EXPECT_EQ(e.font.getKey("/Widths").getArrayNItems(), static_cast<int>(f.breiten));
    EXPECT_EQ(e.font.getKey("/LastChar").getIntValue(), 255);
    EXPECT_LT(e.fd.getKey("/Descent").getIntValue(), 0);
    EXPECT_GT(e.fd.getKey("/CapHeight").getIntValue(), 600);
    auto programm = pdfwerk::Entpacken(e.fd.getKey("/FontFile2"));
    ASSERT_TRUE(programm);
    EXPECT_EQ(e.fd.getKey("/FontFile2").getDict().getKey("/Length1").getIntValue(),
              static_cast<long long>(programm->size()));
    EXPECT_TRUE(freetypeLaedt(*programm));
  }
  // Widths of Liberation Sans are Helvetica's; code 129 has no glyph and
  // takes glyph 0's width.
  auto e = einbetten("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "Helvetica");
  auto w = e.font.getKey("/Widths");
  EXPECT_EQ(w.getArrayItem('A' - 32).getIntValue(), 667);
  EXPECT_EQ(w.getArrayItem(' ' - 32).getIntValue(), 278);
  EXPECT_EQ(w.getArrayItem(0x80 - 32).getIntValue(), 556);  // Euro
  EXPECT_EQ(w.getArrayItem(129 - 32).getIntValue(), 750);   // glyph 0 of Liberation Sans
}

TEST(Schriften, EinbettenMitDifferences) {
  detail::schriftordnerSetzen({});
  // The encoding as an indirect dictionary keeps its Differences.
  auto q = std::move(*pdfwerk::Lesen(EineSeite(
      {.ressourcen = "/Font << /F1 5 0 R >>",
       .weitere = {"<< /Type /Font /Subtype /Type1 /BaseFont /Arial /Encoding 6 0 R >>",
                   "<< /Type /Encoding /Differences [65 /Euro /endash 200 /uni20AC /fiveeighths] >>"}})));
  auto font = q->getObjectByID(5, 0);
  auto quelle = detail::quelleFuer("Arial");
  ASSERT_TRUE(quelle);
  ASSERT_TRUE(detail::schriftEinbetten(*q, font, quelle->name, quelle->daten, false, false, false, false));
  auto enc = q->getObjectByID(6, 0);
  EXPECT_EQ(enc.getKey("/BaseEncoding").getName(), "/WinAnsiEncoding");
  EXPECT_EQ(enc.getKey("/Differences").getArrayNItems(), 6);
  EXPECT_TRUE(font.getKey("/Encoding").isIndirect());
  auto w = font.getKey("/Widths");
  EXPECT_EQ(w.getArrayItem(65 - 32).getIntValue(), 556);   // Euro
  EXPECT_EQ(w.getArrayItem(66 - 32).getIntValue(), 556);   // endash
  EXPECT_EQ(w.getArrayItem(200 - 32).getIntValue(), 556);  // uni20AC through the cmap
  EXPECT_EQ(w.getArrayItem(201 - 32).getIntValue(), 834);  // fiveeighths by its post name
  // The Euro, en dash and fiveeighths glyphs have outlines in the subset.
  auto programm = pdfwerk::Entpacken(font.getKey("/FontDescriptor").getKey("/FontFile2"));
  ASSERT_TRUE(programm);
  FT_Library ft;
  FT_Init_FreeType(&ft);
  FT_Face f;
  ASSERT_FALSE(FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(programm->data()),
                                  static_cast<FT_Long>(programm->size()), 0, &f));
  for (FT_UInt g : {FT_Get_Char_Index(f, 0x20AC), FT_Get_Char_Index(f, 0x2013), FT_Get_Name_Index(f, "fiveeighths")}) {
    ASSERT_NE(g, 0u);
    ASSERT_FALSE(FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE));
    EXPECT_GT(f->glyph->outline.n_points, 0) << g;
  }
  FT_UInt b = FT_Get_Char_Index(f, 'B');
  ASSERT_FALSE(FT_Load_Glyph(f, b, FT_LOAD_NO_SCALE));
  EXPECT_EQ(f->glyph->outline.n_points, 0);  // no code reaches B any more
  FT_Done_Face(f);
  FT_Done_FreeType(ft);
}

}  // namespace
}  // namespace zelto::pdfa
