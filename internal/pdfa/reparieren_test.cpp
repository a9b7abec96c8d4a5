/*
 * Checks the repair from its smallest parts up to whole files: cutting down TrueType fonts,
 * finding and embedding a font, rewriting inline images, repairing a document and converting a
 * received hybrid. Most inputs are built in memory, among them a tiny font and LZW data from an
 * encoder of their own, so the expected bytes can be worked out by hand. The list of font folders
 * is state of the whole process. Tests that count on the built-in substitutes therefore empty it
 * first, and the folder fixture empties it again when it is done.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>

#include <filesystem>
#include <fstream>

#include "internal/basis/eingebettet.h"
#include "internal/basis/format.h"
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
  // TrueType stores numbers with the high byte first. Only the low 16 bits are written; an32
  // relies on that and splits its value into two halves.
  d += static_cast<char>(v >> 8);
  d += static_cast<char>(v);
}
void an32(std::string& d, uint32_t v) {
  an16(d, v >> 16);
  an16(d, v & 0xFFFF);
}
uint32_t u32(std::string_view d, size_t p) {
  // Each byte goes through uint8_t first, because a signed char of 0x80 or more would spread its
  // sign over the upper bits.
  return (uint32_t{static_cast<uint8_t>(d[p])} << 24) | (uint32_t{static_cast<uint8_t>(d[p + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(d[p + 2])} << 8) | static_cast<uint8_t>(d[p + 3]);
}
// Adds the file up in 32-bit words, wrapping on overflow. With its checksum adjustment set
// correctly, a TrueType file adds up to 0xB1B0AFBA, which the subset tests compare with. Up to
// three bytes at the end would not be counted.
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
  // Codes are packed with the highest bit first. Bits already written stay in the upper part of
  // the buffer and vanish in the cast. The clear code 256, binary 100000000, puts out 0x80 and
  // leaves one zero bit waiting.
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
    // The decoder adds about one table entry per code, starting at 258. After 200 literals it is
    // near 458, well below the 511 at which codes would grow to 10 bits.
    if (n == 200) {
      code(256);
      n = 0;
    }
    code(b);
    ++n;
  }
  code(257);
  // The code 257 ends the data; bits left over are moved to the top of a last byte and filled with
  // zeros.
  if (bits > 0) aus += static_cast<char>(puffer << (8 - bits));
  return aus;
}

std::string liberation(const std::string& datei) { return std::string(eingebettet::schriften().at(datei)); }

// Tells whether FreeType opens the font and can load glyph 0. Opening alone would not touch the
// outlines, so a damaged glyf or loca table could go unnoticed.
bool freetypeLaedt(std::string_view daten) {
  FT_Library ft;
  if (FT_Init_FreeType(&ft)) return false;
  FT_Face f = nullptr;
  bool gut = !FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(daten.data()), static_cast<FT_Long>(daten.size()),
                                  0, &f);
  if (gut) gut = !FT_Load_Glyph(f, 0, FT_LOAD_NO_SCALE);
  // The face stays null when opening failed, so it is released only if there is one.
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
  // The parts add up to 17 bytes: ten for contour count and bounding box, four for the end point
  // and the instruction length, three for the flag and the two coordinates. The odd length is
  // deliberate input for the padding rules.
  an16(einfach, 1);
  for (int i = 0; i < 4; ++i) an16(einfach, 0);
  an16(einfach, 0);   // endPts
  an16(einfach, 0);   // no instructions
  einfach += '\x37';  // on curve, short positive x and y
  einfach += '\x01';
  einfach += '\x01';
  for (auto& g : glyphen) g = einfach;
  std::string z36;
  // A contour count of -1 marks a composite glyph, whose component records follow the bounding
  // box.
  an16(z36, 0xFFFF);
  for (int i = 0; i < 4; ++i) an16(z36, 0);
  // Flag 0x0001 makes the two offsets words, so an32 below fills both; 0x0020 announces another
  // record. The three components in this font use different record lengths, so a reader that
  // misjudges one length misses the next glyph.
  an16(z36, 0x0001 | 0x0020);  // words, more components
  an16(z36, 120);
  an32(z36, 0);
  // Here the offsets are two single bytes, followed by one scale value; 0x4000 is 1.0 in the 2.14
  // format.
  an16(z36, 0x0008);  // scale, last component
  an16(z36, 121);
  an16(z36, 0);
  an16(z36, 0x4000);
  glyphen[36] = z36;
  std::string z121;
  an16(z121, 0xFFFF);
  for (int i = 0; i < 4; ++i) an16(z121, 0);
  // The flag for a two-by-two matrix stands for four more words, written by the loop below.
  an16(z121, 0x0080);  // two by two, last
  an16(z121, 122);
  an16(z121, 0);
  for (int i = 0; i < 4; ++i) an16(z121, 0);
  glyphen[121] = z121;
  std::string glyf, loca;
  for (auto& g : glyphen) {
    // The short loca stores half the offset, so glyphs must begin at even positions. A glyph of 17
    // bytes gets one zero byte and the next one starts at 18, stored as 9.
    if (kurz) an16(loca, static_cast<uint32_t>(glyf.size() / 2));
    else an32(loca, static_cast<uint32_t>(glyf.size()));
    glyf += g;
    if (kurz && glyf.size() % 2) glyf += '\0';
  }
  // One offset more than there are glyphs marks the end of the last one, since a length is the
  // difference between neighbours.
  if (kurz) an16(loca, static_cast<uint32_t>(glyf.size() / 2));
  else an32(loca, static_cast<uint32_t>(glyf.size()));
  std::string head(54, '\0');
  head[0] = 0; head[1] = 1;
  // The magic number at byte 12 of the head table, which font readers may check.
  head[12] = '\x5F'; head[13] = '\x0F'; head[14] = '\x3C'; head[15] = '\xF5';
  head[18] = 0x08; head[19] = 0x00;  // 2048 units per em
  // The low byte of the loca format: 0 for short offsets, 1 for long ones.
  head[51] = kurz ? 0 : 1;
  std::string maxp(6, '\0');
  maxp[0] = 0; maxp[1] = 0; maxp[2] = 0x50; maxp[3] = 0;
  // The glyph count sits in bytes 4 and 5; 130 fits into the low one.
  maxp[4] = 0; maxp[5] = static_cast<char>(n);
  std::string hhea(36, '\0');
  hhea[1] = 1;
  hhea[35] = 1;  // one hmetric
  std::string hmtx = std::string("\x04\x00\x00\x00", 4);
  std::string post(32, '\0');
  post[1] = 3;  // version 3: no names
  // Version 0 with no subtables: valid as a header, but no character leads to a glyph. The subset
  // tests therefore ask by glyph number.
  std::string cmap = std::string("\0\0\0\0", 4);
  std::vector<std::pair<std::string, std::string>> t = {{"cmap", cmap}, {"glyf", glyf}, {"head", head},
                                                        {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca},
                                                        {"maxp", maxp}, {"post", post}};
  // kern and DSIG must disappear in a subset while prep must survive, so the extras cover both
  // outcomes.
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
// Reads loca as 32-bit offsets, which fits the subsets because they are written with the long
// format. The short variant of the test font itself cannot be read this way.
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
    // Glyphs 500 and 65535 lie beyond the 130 in the font and must be passed over without an
    // error.
    auto teil = detail::ttfTeilmenge(schrift, {36, 500, 65535});
    ASSERT_TRUE(teil) << teil.error().Text();
    EXPECT_EQ(dateiSumme(*teil), 0xB1B0AFBAu);
    auto ein = detail::ttfLesen(schrift);
    auto aus = detail::ttfLesen(*teil);
    EXPECT_EQ(aus->reihenfolge, (Liste{"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post", "prep"}));
    for (const char* tag : {"maxp", "cmap", "hmtx", "post", "hhea", "prep"})
      EXPECT_EQ(aus->tabellen.at(tag), ein->tabellen.at(tag)) << tag;
    // The subset uses long offsets whichever format the source had, and its head table has to say
    // so.
    EXPECT_EQ(static_cast<uint8_t>(aus->tabellen.at("head")[51]), 1);
    Glyphen g = glyphenVon(*teil);
    // 130 glyphs and the closing offset: the count stays the same, so glyph numbers in the PDF
    // remain valid.
    ASSERT_EQ(g.loca.size(), 131u);
    for (uint32_t i = 0; i < 130; ++i) {
      uint32_t laenge = g.loca[i + 1] - g.loca[i];
      // Glyph 36 brings in 120 and 121, and 121 in turn brings in 122, so components have to be
      // followed through several levels. Glyph 0 is there without being asked for.
      bool drin = i == 0 || i == 36 || i == 120 || i == 121 || i == 122;
      // Glyphs left out keep their place but have a length of zero.
      EXPECT_EQ(laenge > 0, drin) << "Glyphe " << i;
      EXPECT_EQ(laenge % 4, 0u);
    }
    // 17 bytes of a simple glyph are padded to 20.
    EXPECT_EQ(g.loca[1], 20u);
  }
}

TEST(TrueType, Fehler) {
  // Eleven bytes are one short of the fixed header of twelve.
  EXPECT_EQ(detail::ttfTeilmenge(std::string(11, '\0'), {}).error().Text(), "TrueType: zu kurz");
  std::string schrift = testschrift(false, false);
  std::string kaputt = schrift;
  // Byte 4 is the high byte of the table count, so 8 tables become 0x1008, or 4104.
  kaputt[4] = 0x10;  // far more table records than the file holds
  EXPECT_EQ(detail::ttfTeilmenge(kaputt, {}).error().Text(), "TrueType: Tabellenverzeichnis unvollständig");
  // loca's record (the sixth) claims a length of 8.
  std::string kurz = schrift;
  // The directory has a header of 12 bytes and records of 16. Five records precede loca, which
  // puts its own at 92.
  size_t rec = 12 + 16 * 5;
  ASSERT_EQ(kurz.substr(rec, 4), "loca");
  // The last four bytes of a record hold the length. Eight bytes are two long offsets, where 130
  // glyphs need 131.
  kurz[rec + 12] = kurz[rec + 13] = kurz[rec + 14] = 0;
  kurz[rec + 15] = 8;
  EXPECT_EQ(detail::ttfTeilmenge(kurz, {}).error().Text(), "TrueType: loca zu kurz");
  std::string draussen = schrift;
  // This sets the second highest byte of the length, which then claims more than eight million
  // bytes.
  draussen[rec + 13] = '\x7F';
  EXPECT_EQ(detail::ttfTeilmenge(draussen, {}).error().Text(), "TrueType: Tabelle außerhalb der Datei");
  // A composite whose component records run past the glyph is read no further.
  std::vector<detail::TtfTabelle> ohneGlyf;
  // The font is taken apart and put together again without glyf, so the directory stays sound and
  // just the missing table is at fault.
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
    // Three requested glyphs and their components need far less than the full outlines; a size
    // above half would mean that the cut did not work.
    EXPECT_LT(teil->size(), daten.size() / 2);
    EXPECT_EQ(dateiSumme(*teil), 0xB1B0AFBAu);
    EXPECT_TRUE(freetypeLaedt(*teil));
    auto t = detail::ttfLesen(*teil);
    // Both tables refer to glyphs for shaping and kerning, which a PDF that places its text itself
    // does not use.
    EXPECT_FALSE(t->tabellen.contains("GSUB"));
    EXPECT_FALSE(t->tabellen.contains("kern"));
  }
  // Fourteen tables check the search fields of the header. The largest power of two not above 14
  // is 8, giving a search range of 8 * 16 = 128 (0x80), a selector of 3 and a range shift of 14 *
  // 16 - 128 = 96 (0x60).
  auto w = detail::ttfSchreiben(std::vector<detail::TtfTabelle>(14, {"abcd", "x"}));
  EXPECT_EQ(w.substr(4, 8), std::string("\0\x0E\0\x80\0\x03\0\x60", 8));
}

// Font index and substitutes --------------------------------------------------------

class Schriftordner : public ::testing::Test {
 protected:
  // The process number keeps test runs in parallel from sharing a folder.
  fs::path ordner = fs::temp_directory_path() / ("zelto-schriften-" + std::to_string(::getpid()));
  void SetUp() override {
    // Leftovers of an earlier run with the same process number would otherwise show up in the
    // index.
    fs::remove_all(ordner);
    fs::create_directories(ordner);
  }
  void TearDown() override {
    // The folder list outlives the test object, so it is emptied before the files go; a later test
    // would otherwise search a deleted folder.
    detail::schriftordnerSetzen({});
    fs::remove_all(ordner);
  }
  void ablegen(const fs::path& pfad, std::string daten) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << daten;
  }
  // The OS/2 table's fsType set in a copy of a file.
  static std::string mitFsType(std::string daten, uint16_t fsType) {
    // The table views point into the copy passed in, so the distance between the pointers is the
    // table's offset in the file.
    auto t = detail::ttfLesen(daten);
    size_t off = static_cast<size_t>(t->tabellen.at("OS/2").data() - daten.data());
    // The field fsType lies at byte 8 of the OS/2 table, high byte first. Only these two bytes
    // change; the length and the rest of the font stay as they were.
    daten[off + 8] = static_cast<char>(fsType >> 8);
    daten[off + 9] = static_cast<char>(fsType);
    return daten;
  }
};

TEST_F(Schriftordner, IndexUndSuche) {
  fs::path a = ordner / "a", b = ordner / "b";
  // The font lies two folders down, so the index must descend into subfolders.
  ablegen(a / "truetype" / "sans" / "LiberationSans-Bold.ttf", liberation("LiberationSans-Bold.ttf"));
  ablegen(a / "LiberationSerif-Regular.ttf", mitFsType(liberation("LiberationSerif-Regular.ttf"), 0x0002));
  ablegen(a / "LiberationMono-Regular.ttf", mitFsType(liberation("LiberationMono-Regular.ttf"), 0x0200));
  // The ending in capitals checks that file names are compared without regard to case.
  ablegen(a / "LiberationSans-Italic.TTF", mitFsType(liberation("LiberationSans-Italic.ttf"), 0x0100));
  // The same font again under another file name: the index goes by the names inside the font, so
  // this is a duplicate of the one in the first folder.
  ablegen(b / "zweit.ttf", liberation("LiberationSans-Bold.ttf"));
  ablegen(b / "kaputt.ttf", "OTTO und kein TrueType");
  // The third folder does not exist, which must not spoil the index of the others.
  detail::schriftordnerSetzen({a.string(), b.string(), (ordner / "fehlt").string()});
  auto index = detail::schriftIndex();
  // Both calls must hand out the same index object, not merely one with equal content.
  EXPECT_EQ(index, detail::schriftIndex());  // built once
  ASSERT_TRUE(index->contains("liberationsansbold"));
  EXPECT_TRUE(index->at("liberationsansbold").pfad.starts_with(a.string()));  // first folder wins
  EXPECT_TRUE(index->at("liberationsansbold").fett);
  EXPECT_TRUE(index->contains("liberationsansitalic"));  // fsType 0x0100 may be used
  EXPECT_FALSE(index->contains("liberationserif"));      // restricted licence
  EXPECT_FALSE(index->contains("liberationmono"));       // bitmap only

  // The PDF way of naming a style with a comma must find the font that calls itself
  // LiberationSans-Bold.
  auto q = detail::systemQuelle("LiberationSans,Bold");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->name, "Liberation Sans Bold (LiberationSans-Bold.ttf)");
  EXPECT_EQ(q->art, "system");
  EXPECT_TRUE(q->fett);
  EXPECT_FALSE(q->serif);
  // "MT" endings and heavy weights are tried without their extras.
  EXPECT_TRUE(detail::systemQuelle("LiberationSans-BoldMT"));
  EXPECT_TRUE(detail::quelleFuer("LiberationSans-ItalicPSMT"));
  // systemQuelle looks among the installed fonts alone and finds no Helvetica; quelleFuer goes on
  // to the built-in substitutes, marked "ersatz".
  EXPECT_FALSE(detail::systemQuelle("Helvetica"));
  auto ersatz = detail::quelleFuer("Helvetica");
  ASSERT_TRUE(ersatz);
  EXPECT_EQ(ersatz->art, "ersatz");
  EXPECT_EQ(ersatz->name, "LiberationSans-Regular");

  detail::schriftordnerSetzen({});
  // Setting the folders again must also discard the index built from the old ones.
  EXPECT_FALSE(detail::systemQuelle("LiberationSans-Bold"));
}

TEST(Schriften, Ersatz) {
  // An empty file name means that no substitute is offered. Narrow, black, rounded and condensed
  // cuts begin with a known family name, yet the regular font would not match their widths.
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
  // Blanks, commas, hyphens and underscores fall away and capitals become small, so the different
  // spellings of one font meet in a single key.
  EXPECT_EQ(detail::schluessel("Arial,Bold"), "arialbold");
  EXPECT_EQ(detail::schluessel("Arial Bold"), "arialbold");
  EXPECT_EQ(detail::schluessel("Arial_Bold-X"), "arialboldx");
}

TEST(Schriften, RuneFuerName) {
  // A rune of 0 means that the name leads to no character. "uni20A" has one digit too few, "u12"
  // is too short as well, and "uniZZZZ" holds no hexadecimal digits.
  struct Fall {
    const char* name;
    char32_t rune;
  } faelle[] = {{"uni20AC", 0x20AC}, {"u1F600", 0x1F600}, {"uni20A", 0},   {"Euro", 0x20AC}, {"space", 0x20},
                {"hyphen", 0x2D},    {"endash", 0x2013},  {"fi", 0},       {"uniZZZZ", 0},   {"u12", 0}};
  for (auto& f : faelle) EXPECT_EQ(detail::runeFuerName(f.name, 0, true), f.rune) << f.name;
}

// Embeds into the font of a one-page document and hands the document back.
struct Eingebettet {
  // Owns the document. The two handles below refer into it, so they are of use only as long as
  // this structure lives.
  std::unique_ptr<QPDF> q;
  QPDFObjectHandle font, fd;
};
Eingebettet einbetten(const std::string& font, const std::string& schrift) {
  Eingebettet e;
  e.q = std::move(*pdfwerk::Lesen(EineSeite({.ressourcen = "/Font << /F1 5 0 R >>", .weitere = {font}})));
  // The font is the first extra object and therefore number 5.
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
  // Without folders the built-in Liberation fonts are used, on which the exact names and widths
  // below depend.
  detail::schriftordnerSetzen({});
  struct Fall {
    // The flags add up from the PDF bits: 32 for a nonsymbolic font, 1 for fixed pitch, 2 for
    // serif, 64 for italic and 262144 for forced bold. A plain serif font gives 34.
    std::string font, schrift;
    long long flags, stemV;
    // The widths run up to code 255. From 32 that makes 224 entries; a FirstChar of 0 extends the
    // array to 256, while a FirstChar of 40 does not shorten it.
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
    // A Type1 font changes its subtype, because the embedded program is TrueType.
    EXPECT_EQ(e.font.getKey("/Subtype").getName(), "/TrueType");
    EXPECT_EQ(e.font.getKey("/Encoding").getName(), "/WinAnsiEncoding");
    EXPECT_EQ(e.font.getKey("/Widths").getArrayNItems(), static_cast<int>(f.breiten));
    EXPECT_EQ(e.font.getKey("/LastChar").getIntValue(), 255);
    // The descent is measured downwards from the baseline, so a positive value would be a lost
    // sign.
    EXPECT_LT(e.fd.getKey("/Descent").getIntValue(), 0);
    EXPECT_GT(e.fd.getKey("/CapHeight").getIntValue(), 600);
    auto programm = pdfwerk::Entpacken(e.fd.getKey("/FontFile2"));
    ASSERT_TRUE(programm);
    // /Length1 gives the size of the decoded program, not that of the compressed stream.
    EXPECT_EQ(e.fd.getKey("/FontFile2").getDict().getKey("/Length1").getIntValue(),
              static_cast<long long>(programm->size()));
    EXPECT_TRUE(freetypeLaedt(*programm));
  }
  // Widths of Liberation Sans are Helvetica's; code 129 has no glyph and
  // takes glyph 0's width.
  auto e = einbetten("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "Helvetica");
  auto w = e.font.getKey("/Widths");
  // The array starts at code 32, so the entry of "A" (65) is number 33.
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
  // Object 5 is the font and 6 its encoding; both are changed in place and read back from the same
  // document, without writing.
  auto font = q->getObjectByID(5, 0);
  auto quelle = detail::quelleFuer("Arial");
  ASSERT_TRUE(quelle);
  ASSERT_TRUE(detail::schriftEinbetten(*q, font, quelle->name, quelle->daten, false, false, false, false));
  auto enc = q->getObjectByID(6, 0);
  EXPECT_EQ(enc.getKey("/BaseEncoding").getName(), "/WinAnsiEncoding");
  // A number in Differences sets the code and the names after it count upwards: 65 Euro, 66
  // endash, 200 uni20AC and 201 fiveeighths. Two numbers and four names make the six entries,
  // which must remain untouched.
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
  // The first two glyphs are found by character, the third by its name in the post table; a number
  // of 0 would mean not found.
  for (FT_UInt g : {FT_Get_Char_Index(f, 0x20AC), FT_Get_Char_Index(f, 0x2013), FT_Get_Name_Index(f, "fiveeighths")}) {
    ASSERT_NE(g, 0u);
    ASSERT_FALSE(FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE));
    EXPECT_GT(f->glyph->outline.n_points, 0) << g;
  }
  // Code 66 now shows the en dash. The cmap still knows B and its glyph keeps its number, but the
  // subset has emptied the outline.
  FT_UInt b = FT_Get_Char_Index(f, 'B');
  ASSERT_FALSE(FT_Load_Glyph(f, b, FT_LOAD_NO_SCALE));
  EXPECT_EQ(f->glyph->outline.n_points, 0);  // no code reaches B any more
  FT_Done_Face(f);
  FT_Done_FreeType(ft);
}

// Inline images ----------------------------------------------------------------------------

// Samples of a rewritten image, decoded from its ASCII85/Flate data.
std::string probenNach(std::string_view inhalt, size_t nach = 0) {
  // The header is the one the rewriting puts before its data and is 17 characters long, so the
  // data begins right behind it. Images that were left alone do not match.
  size_t id = inhalt.find("/F [/A85 /Fl]\nID ", nach);
  if (id == std::string_view::npos) return "";
  size_t a = id + 17, e = inhalt.find("~>", a);
  // The slice includes "~>", which ends the ASCII85 data for the decoder.
  auto r = detail::inlineEntpacken(inhalt.substr(a, e + 2 - a), {"ASCII85Decode", "FlateDecode"}, {});
  // A missing image and a failed decoding both give an empty string, which no comparison in these
  // tests expects.
  return r ? *r : "";
}

TEST(InlineBilder, Tokens) {
  // Names may follow a number or another name without a blank between them.
  EXPECT_EQ(detail::inlineTokens("/W 10/H 20/CS/RGB"), (Liste{"/W", "10", "/H", "20", "/CS", "/RGB"}));
  // The array at the end is never closed and is taken up to the end of the header. The filter
  // array stays one token whatever is inside it.
  EXPECT_EQ(detail::inlineTokens("/F [/A85/LZW] /DP << /K -1 >>\n/D [1 0"),
            (Liste{"/F", "[/A85/LZW]", "/DP", "<< /K -1 >>", "/D", "[1 0"}));
  auto k = detail::inlineKopf(" /W 2 /H 1 /F [/AHx /LZW] /DP << /Predictor 12 /Columns 2 /X /Y >> /BPC 8 /D [1 0]");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->filter, (Liste{"ASCIIHexDecode", "LZWDecode"}));
  // The pair /X /Y holds no whole number and is dropped, while the numbers beside it are kept.
  EXPECT_EQ(k->parameter, (std::map<std::string, long long>{{"Predictor", 12}, {"Columns", 2}}));
  EXPECT_EQ(k->rest, "/W 2\n/H 1\n/BPC 8\n/D [1 0]");

  // The error names the filter as it stands in the header. "/A85/LZW" without a blank counts as
  // one unknown name, and "/lzw" fails because names distinguish capitals.
  struct Fall {
    const char* kopf;
    const char* fehler;
  } faelle[] = {
      {"/F [/LZW /DCT]", "das Original lässt sich nicht ohne Seitenbild reparieren: Filter /DCT im Inline-Bild"},
      {"/F [/A85/LZW]", "das Original lässt sich nicht ohne Seitenbild reparieren: Filter /A85/LZW im Inline-Bild"},
      {"/F /lzw", "das Original lässt sich nicht ohne Seitenbild reparieren: Filter /lzw im Inline-Bild"},
      {"/F /LZW /DP [<< /K 1 >>]",
       "das Original lässt sich nicht ohne Seitenbild reparieren: mehrere DecodeParms im Inline-Bild"},
  };
  for (auto& f : faelle) {
    auto r = detail::inlineKopf(f.kopf);
    ASSERT_FALSE(r) << f.kopf;
    EXPECT_EQ(r.error().Text(), f.fehler);
    EXPECT_TRUE(r.error().Ist(errNichtReparierbar));
  }
}

TEST(InlineBilder, Umschreiben) {
  std::string probe = "ABCDEF";
  std::string flate = "BI /W 2 /H 1 /CS /RGB /BPC 8 /F /Fl ID " + pdfwerk::Flate(probe) + "\nEI\n";
  // The BI within the string must not start an image. The header also ends in "]ID" without a
  // blank, so ID has to be recognised directly behind a bracket.
  std::string inhalt = "q (a BI b) Tj 2 0 0 1 0 0 cm\nBI /W 2 /H 1 /CS /RGB /BPC 8 /F /LZW /D [1 0 1 0 1 0]ID " +
                       lzw(probe) + "\nEI Q\n" + flate;
  auto r = detail::inlineBilderUmschreiben(inhalt);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->anzahl, 1);
  EXPECT_TRUE(r->inhalt.starts_with("q (a BI b) Tj 2 0 0 1 0 0 cm\nBI\n/W 2\n/H 1\n/CS /RGB\n/BPC 8\n/D [1 0 1 0 1 0]\n"
                                    "/F [/A85 /Fl]\nID "))
      << r->inhalt;
  // What follows EI stays as it was, including the Flate image that comes after the rewritten one.
  EXPECT_TRUE(r->inhalt.ends_with("~>\nEI Q\n" + flate));
  EXPECT_EQ(probenNach(r->inhalt), probe);

  // PNG predictor 12 over rows of 100 gray samples.
  std::string zeilen, roh;
  for (int y = 0; y < 3; ++y) {
    // Each row starts with the PNG filter type 0, which means unchanged samples. Decoding drops
    // this byte, so three rows of 101 bytes come back as 300.
    zeilen += '\0';
    for (int x = 0; x < 100; ++x) {
      char c = static_cast<char>(x * 2 + y);
      zeilen += c;
      roh += c;
    }
  }
  std::string mitPraediktor = "BI /W 100 /H 3 /CS /G /BPC 8 /F /LZW /DP << /Predictor 12 /Columns 100 /Colors 1 >> ID " +
                              lzw(zeilen) + " EI";
  auto p = detail::inlineBilderUmschreiben(mitPraediktor);
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_EQ(p->anzahl, 1);
  // The decoded samples no longer carry a predictor, so the parameters must be gone from the new
  // header.
  EXPECT_EQ(p->inhalt.find("/DP"), std::string::npos);
  EXPECT_EQ(probenNach(p->inhalt), roh);

  // ASCII85 before LZW: the image ends behind "~>".
  std::string a85 = "BI /W 2 /H 1 /CS /RGB /BPC 8 /F [/A85 /LZW] ID " + detail::ascii85(lzw(probe)) + "~> EI";
  auto c = detail::inlineBilderUmschreiben(a85);
  ASSERT_TRUE(c) << c.error().Text();
  EXPECT_EQ(probenNach(c->inhalt), probe);

  // A predictor over rows of zero columns cannot be undone, so decoding fails and the error must
  // say that an inline image was the cause.
  auto kaputt = detail::inlineBilderUmschreiben("BI /W 2 /H 1 /F /LZW /DP << /Predictor 12 /Columns 0 >> ID xyz EI");
  ASSERT_FALSE(kaputt);
  EXPECT_TRUE(kaputt.error().Text().starts_with("Inline-Bild: ")) << kaputt.error().Text();
  EXPECT_EQ(detail::inlineBilderUmschreiben("BI /F [/LZW/DCT] ID xx EI").error().Text(),
            "das Original lässt sich nicht ohne Seitenbild reparieren: Filter /LZW/DCT im Inline-Bild");
  // Text that looks like an image but has no ID operator is no error; it is copied with a count of
  // 0.
  auto ohne = detail::inlineBilderUmschreiben("(BI) Tj BI /W 1 /H 1 ohne Ende");
  ASSERT_TRUE(ohne);
  EXPECT_EQ(ohne->anzahl, 0);
  EXPECT_EQ(detail::naechstesBI("xBI /a BI/b", 0), 7);
  // Nothing follows the operator, so it cannot open a header.
  EXPECT_EQ(detail::naechstesBI("BI", 0), -1);
}

// Repair -------------------------------------------------------------------------------

const std::string kHelveticaBold = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>";
// The byte 0x80 is the Euro sign in WinAnsi, so the text also needs a glyph outside ASCII.
const std::string kText = "BT /F1 12 Tf 72 720 Td (Rechnung 2026 \x80 10,00) Tj ET\n";

// Filters are undone in the order in which they are listed, so the data is packed with LZW first
// and wrapped in ASCII85 after that.
std::string lzwStrom(std::string_view eintraege, std::string_view daten) {
  return Strom(std::string(eintraege) + " /Filter [/ASCII85Decode /LZWDecode]", detail::ascii85(lzw(daten)) + "~>");
}

TEST(Reparieren, LZWStroemeUndBilder) {
  std::string pixel(30 * 20 * 3, '\0');
  // The cast cuts the value to one byte, so the samples repeat after 256 steps and take in zeros
  // and high bytes.
  for (size_t i = 0; i < pixel.size(); ++i) pixel[i] = static_cast<char>(i * 7);
  std::string inhalt = "q 0 0 1 rg 100 100 200 150 re f Q\nq 60 0 0 40 300 500 cm /Im1 Do Q\n";
  // The page content and the image are both compressed with LZW.
  std::string pdf = pdfwerk::test::PDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im1 5 0 R >> >> "
       "/Contents 4 0 R >>",
       lzwStrom("", inhalt),
       lzwStrom("/Type /XObject /Subtype /Image /Width 30 /Height 20 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                pixel)});
  // The file has to be unfit beforehand, or the verdict after the repair would prove nothing.
  EXPECT_FALSE(Vorpruefen(pdf).Tauglich);
  auto r = Reparieren(pdf);
  ASSERT_TRUE(r) << r.error().Text();
  // Two streams were rewritten, but the text appears once.
  EXPECT_EQ(r->texte, Liste{"LZW-komprimierte Inhalte mit Flate neu komprimiert (pixelgleich)."});
  auto q = pdfwerk::Lesen(r->pdf);
  // Objects are numbered anew on writing; the page leads to both streams.
  QPDFObjectHandle seite = (*q)->getAllPages().at(0);
  auto bild = seite.getKey("/Resources").getKey("/XObject").getKey("/Im1");
  for (auto [st, erwartet] : {std::pair{seite.getKey("/Contents"), inhalt}, std::pair{bild, pixel}}) {
    EXPECT_EQ(st.getDict().getKey("/Filter").getName(), "/FlateDecode");
    // Parameters of the old filter must not stay behind, since Flate would then read them as its
    // own.
    EXPECT_FALSE(st.getDict().hasKey("/DecodeParms"));
    EXPECT_EQ(*pdfwerk::Entpacken(st), erwartet);
  }
  Vorpruefung v = Vorpruefen(r->pdf);
  EXPECT_TRUE(v.Tauglich) << v.Gruende.at(0);
  pdfwerk::test::Ausgeben("repariert", "lzw-strom.vorher.pdf", pdf);
  pdfwerk::test::Ausgeben("repariert", "lzw-strom.pdf", r->pdf);

  // Inline images in an unfiltered content stream: the LZW one is rewritten,
  // the Flate one stays byte for byte.
  std::string probe(2 * 2 * 3, '\x40');
  probe[0] = '\xFF';
  std::string flateBild = "BI /W 2 /H 2 /CS /RGB /BPC 8 /F /Fl ID " + pdfwerk::Flate(probe) + "\nEI";
  std::string bilder = "q 100 0 0 100 100 600 cm\nBI /W 2 /H 2 /CS /RGB /BPC 8 /F /LZW ID\n" + lzw(probe) +
                      "\nEI\nQ q 100 0 0 100 300 600 cm\n" + flateBild + "\nQ\n";
  std::string mitBildern = EineSeite({.inhalt = bilder});
  auto b = Reparieren(mitBildern);
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ(b->texte, Liste{"LZW-komprimierte Inline-Bilder mit Flate neu komprimiert (pixelgleich)."});
  auto qb = pdfwerk::Lesen(b->pdf);
  QPDFObjectHandle st = (*qb)->getAllPages().at(0);
  st = st.getKey("/Contents");
  EXPECT_EQ(st.getDict().getKey("/Filter").getName(), "/FlateDecode");
  std::string neu = *pdfwerk::Entpacken(st);
  EXPECT_NE(neu.find(flateBild), std::string::npos);
  EXPECT_EQ(probenNach(neu), probe);
  EXPECT_TRUE(Vorpruefen(b->pdf).Tauglich);
  pdfwerk::test::Ausgeben("repariert", "lzw-inline.vorher.pdf", mitBildern);
  pdfwerk::test::Ausgeben("repariert", "lzw-inline.pdf", b->pdf);

  // An LZW inline image with DCT in its chain ends the repair.
  auto dct = Reparieren(EineSeite({.inhalt = "BI /W 1 /H 1 /F [/LZW /DCT] ID xx EI\n"}));
  ASSERT_FALSE(dct);
  EXPECT_EQ(dct.error().Text(),
            "das Original lässt sich nicht ohne Seitenbild reparieren: Filter /DCT im Inline-Bild");
  // The broken stream is the third object, whose number the error must name. The file has no
  // pages, so the failure comes from going through the objects and not from reading a page.
  auto kaputt = Reparieren(pdfwerk::test::PDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
       Strom("/Filter /LZWDecode /DecodeParms << /Predictor 12 /Columns 0 >>", "xyz")}));
  ASSERT_FALSE(kaputt);
  EXPECT_TRUE(kaputt.error().Text().starts_with("LZW-Strom 3: ")) << kaputt.error().Text();
}

TEST(Reparieren, Schriften) {
  detail::schriftordnerSetzen({});
  // F2 and F3 both stand for Arial, once with a subset prefix. All three fonts are used, so each
  // needs a program.
  std::string pdf = EineSeite({.inhalt = kText + "BT /F2 10 Tf 72 700 Td (Arial) Tj /F3 9 Tf (x) Tj ET\n",
                               .ressourcen = "/Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >>",
                               .weitere = {kHelveticaBold,
                                           "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial >>",
                                           "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>"}});
  auto r = Reparieren(pdf);
  ASSERT_TRUE(r) << r.error().Text();
  // The prefix is taken off before the search, so both Arial fonts give one and the same line. The
  // lines are sorted, which puts Arial before Helvetica although its font object comes later.
  EXPECT_EQ(r->texte, (Liste{"Nicht eingebettete Schrift durch maßgleiche freie Schrift ersetzt und eingebettet: Arial "
                             "→ LiberationSans-Regular.",
                             "Nicht eingebettete Schrift durch maßgleiche freie Schrift ersetzt und eingebettet: "
                             "Helvetica-Bold → LiberationSans-Bold."}));
  auto q = pdfwerk::Lesen(r->pdf);
  QPDFObjectHandle fonts = (*q)->getAllPages().at(0);
  fonts = fonts.getKey("/Resources").getKey("/Font");
  EXPECT_EQ(fonts.getKey("/F1").getKey("/BaseFont").getName(), "/PDFAEA+LiberationSans-Bold");
  EXPECT_TRUE(Vorpruefen(r->pdf).Tauglich);
  pdfwerk::test::Ausgeben("repariert", "schrift.vorher.pdf", pdf);
  pdfwerk::test::Ausgeben("repariert", "schrift.pdf", r->pdf);

  // A font without a source that shows only invisible text stays as it is.
  std::string unsichtbar = EineSeite({.inhalt = kText + "BT 3 Tr /F2 9 Tf (unsichtbar) Tj ET\n",
                                      .ressourcen = "/Font << /F1 5 0 R /F2 6 0 R >>",
                                      .weitere = {kHelveticaBold,
                                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Wingdings >>"}});
  auto u = Reparieren(unsichtbar);
  ASSERT_TRUE(u) << u.error().Text();
  // The one text belongs to Helvetica-Bold. Had the repair treated Wingdings as used, it would
  // have failed instead.
  EXPECT_EQ(u->texte.size(), 1u);
  auto qu = pdfwerk::Lesen(u->pdf);
  QPDFObjectHandle fu = (*qu)->getAllPages().at(0);
  EXPECT_FALSE(fu.getKey("/Resources").getKey("/Font").getKey("/F2").hasKey("/FontDescriptor"));

  // A used Arial Narrow has no substitute: the repair fails, and Bewerten
  // reports why.
  std::string schmal = EineSeite({.inhalt = kText,
                                  .ressourcen = "/Font << /F1 5 0 R >>",
                                  .weitere = {"<< /Type /Font /Subtype /TrueType /BaseFont /ArialNarrow >>"}});
  auto n = Reparieren(schmal);
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().Text(),
            "das Original lässt sich nicht ohne Seitenbild reparieren: keine Ersatzschrift für „ArialNarrow“");
  // Bewerten tries the repair itself; its failure becomes a hint, and the verdict on the original
  // stands.
  Bewertung bn = Bewerten(schmal);
  EXPECT_FALSE(bn.pruefung.Tauglich);
  EXPECT_FALSE(bn.repariert);
  EXPECT_EQ(bn.pruefung.Hinweise, Liste{"Reparatur nicht möglich: " + n.error().Text()});

  // Nothing to repair: the bare value, and no hint.
  std::string js = EineSeite({.katalogZusatz = "/Names << /JavaScript << /Names [] >> >>"});
  auto nichts = Reparieren(js);
  ASSERT_FALSE(nichts);
  EXPECT_TRUE(nichts.error().Ist(errNichtReparierbar));
  // No cause means that the error is the bare value. The tests above get the same error with a
  // reason wrapped around it, and only that kind becomes a hint.
  EXPECT_EQ(nichts.error().Ursache(), nullptr);
  EXPECT_TRUE(Bewerten(js).pruefung.Hinweise.empty());
  EXPECT_FALSE(Reparieren("kein PDF"));

  // Bewerten repairs, and the set-up keeps the original road.
  Bewertung b = Bewerten(pdf);
  // After a successful repair the verdict is that of the repaired file, while Behoben keeps the
  // reasons that are gone.
  EXPECT_TRUE(b.pruefung.Tauglich);
  EXPECT_TRUE(b.pruefung.Repariert);
  EXPECT_EQ(b.pruefung.Reparatur, r->texte);
  EXPECT_EQ(b.pruefung.Behoben, (Liste{"Schrift „Arial“ ist nicht eingebettet.",
                                       "Schrift „Helvetica-Bold“ ist nicht eingebettet."}));
}

std::string rechnungsXML() {
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
}

// Both kinds of repair in one file, through the whole set-up: the content is LZW and the font has
// no program, so two texts are expected.
TEST(Reparieren, EingerichteteHybride) {
  detail::schriftordnerSetzen({});
  std::string pdf = pdfwerk::test::PDF(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
       lzwStrom("", kText), "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"});
  Einrichtung e = Einrichten(pdf, rechnungsXML(), "EN 16931", "Reparierte Rechnung");
  ASSERT_FALSE(e.fehler) << e.fehler->Text();
  EXPECT_TRUE(e.pruefung.Repariert);
  EXPECT_EQ(e.pruefung.Reparatur.size(), 2u);
  pdfwerk::test::HybridAusgeben("repariert_lzw_schrift", e.pdf, rechnungsXML());
}

// Conversion of received hybrids ----------------------------------------------------------

TEST(Umwandeln, Profile) {
  struct Fall {
    // Some identifiers contain others: "basicwl" begins like "basic", and the longer ones start
    // with the plain EN 16931 identifier. A search for the shorter one first would name the wrong
    // profile.
    std::string kennung, profil;
  } faelle[] = {
      {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", "XRECHNUNG"},
      {"urn:factur-x.eu:1p0:basicwl", "BASIC WL"},
      {"urn:factur-x.eu:1p0:basic", "BASIC"},
      {"urn:factur-x.eu:1p0:minimum", "MINIMUM"},
      {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", "EXTENDED"},
      {"urn:cen.eu:en16931:2017", "EN 16931"},
  };
  for (auto& f : faelle) {
    // The line break and the blanks before the ID element check that white space between the
    // elements is accepted.
    std::string xml = "<rsm:CrossIndustryInvoice><rsm:ExchangedDocumentContext>"
                      "<ram:GuidelineSpecifiedDocumentContextParameter>\n  <ram:ID>" +
                      f.kennung + "</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter>";
    EXPECT_EQ(detail::profilAusXML(xml), f.profil) << f.kennung;
  }
  // An XML without the guideline element falls back to EN 16931, even if another element mentions
  // xrechnung.
  EXPECT_EQ(detail::profilAusXML("<Invoice><cbc:CustomizationID>urn:xrechnung</cbc:CustomizationID></Invoice>"),
            "EN 16931");
}

// Builds a received hybrid with any number of further attachments, added by opening the finished
// file once more.
std::string hybridMit(std::string_view visuell, std::string_view xml, const std::vector<std::string>& weitere = {}) {
  auto h = facturx::AttachXMLWithMetadata(visuell, xml, "EN 16931", "");
  EXPECT_TRUE(h);
  auto q = pdfwerk::Lesen(*h);
  QPDFEmbeddedFileDocumentHelper anhaenge(**q);
  for (auto& name : weitere) {
    auto fs = QPDFFileSpecObjectHelper::createFileSpec(**q, name, QPDFEFStreamObjectHelper::createEFStream(**q, "\x89PNG"));
    anhaenge.replaceEmbeddedFile(name, fs);
  }
  return *pdfwerk::Schreiben(**q);
}

TEST(Umwandeln, Hybride) {
  detail::schriftordnerSetzen({});
  std::string xml = rechnungsXML();
  // A received hybrid with a logo beside its XML, set in a non-embedded Helvetica.
  std::string visuell = EineSeite({.inhalt = kText, .ressourcen = "/Font << /F1 5 0 R >>",
                                   .weitere = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
  // The original has two things to deal with at once: a font without its program and an attachment
  // beside the invoice.
  std::string empfangen = hybridMit(visuell, xml, {"logo.png"});
  Umwandlung u = Umwandeln(empfangen);
  ASSERT_FALSE(u.fehler) << u.fehler->Text();
  EXPECT_TRUE(u.pruefung.Repariert);
  EXPECT_EQ(u.pruefung.Reparatur,
            Liste{"Nicht eingebettete Schrift durch maßgleiche freie Schrift ersetzt und eingebettet: Helvetica → "
                  "LiberationSans-Regular."});
  auto q = pdfwerk::Lesen(u.pdf);
  auto dateien = QPDFEmbeddedFileDocumentHelper(**q).getEmbeddedFiles();
  // The logo must be gone and the XML be the single attachment, under its usual name.
  ASSERT_EQ(dateien.size(), 1u);
  EXPECT_EQ(dateien.begin()->first, "factur-x.xml");
  EXPECT_EQ(*EingebetteteXML(u.pdf, "EN 16931"), xml);
  pdfwerk::test::HybridAusgeben("umgewandelt_helvetica", u.pdf, xml);

  // Without XML, or with JavaScript that no repair removes.
  Umwandlung ohne = Umwandeln(visuell);
  ASSERT_TRUE(ohne.fehler);
  EXPECT_EQ(ohne.fehler->Text(),
            "Die Datei enthält keine eingebettete Rechnungs-XML – umgewandelt werden ZUGFeRD-/Factur-X-PDFs.");
  // A file without invoice XML is refused with the findings still at their initial values, which
  // the JSON comparison checks field by field.
  EXPECT_EQ(ZuJson(ohne.pruefung), ZuJson(Vorpruefung{}));
  std::string js = hybridMit(EineSeite({.katalogZusatz = "/Names << /JavaScript << /Names [] >> >>"}), xml);
  Umwandlung mitJS = Umwandeln(js);
  ASSERT_TRUE(mitJS.fehler);
  EXPECT_TRUE(mitJS.fehler->Ist(ErrNichtEinrichtbar));
  EXPECT_EQ(mitJS.fehler->Text(), "das Original lässt sich nicht als PDF/A-3 einrichten: Die Datei enthält JavaScript.");
  EXPECT_FALSE(mitJS.pruefung.Tauglich);
  EXPECT_FALSE(mitJS.pruefung.Repariert);
  // Here the findings are filled in despite the refusal, down to the number of pages.
  EXPECT_TRUE(mitJS.pruefung.Seiten == 1);

  // The XRechnung identifier names the attachment "xrechnung.xml".
  std::string xr = xml;
  size_t p = xr.find("urn:cen.eu:en16931:2017");
  ASSERT_NE(p, std::string::npos);
  // The plain identifier is 23 characters long, so the addition lands directly behind it and turns
  // it into the XRechnung one.
  xr.insert(p + 23, "#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
  Umwandlung x = Umwandeln(hybridMit(EineSeite({}), xr));
  ASSERT_FALSE(x.fehler) << x.fehler->Text();
  auto qx = pdfwerk::Lesen(x.pdf);
  EXPECT_EQ(QPDFEmbeddedFileDocumentHelper(**qx).getEmbeddedFiles().begin()->first, "xrechnung.xml");
  // The XML must come back unchanged under the new file name as well.
  EXPECT_EQ(*EingebetteteXML(x.pdf, "XRECHNUNG"), xr);
}

TEST(Umwandeln, Anhaenge) {
  std::string xml = "<x/>";
  auto q = pdfwerk::Lesen(EineSeite({}));
  QPDFEmbeddedFileDocumentHelper anhaenge(**q);
  int i = 0;
  for (auto [name, inhalt] : std::vector<std::pair<std::string, std::string>>{
           {"ZUGFeRD-invoice.xml", "<a/>"}, {"xrechnung.xml", "<b/>"}, {"zz.xml", "<c/>"}}) {
    auto fs = QPDFFileSpecObjectHelper::createFileSpec(**q, name, QPDFEFStreamObjectHelper::createEFStream(**q, inhalt));
    // The keys k0 to k2 differ from the file names, so the search has to go by the name inside the
    // file specification.
    anhaenge.replaceEmbeddedFile(Format("k%d", i++), fs);
  }
  std::string pdf = *pdfwerk::Schreiben(**q);
  // Of the three, zz.xml is no usual invoice name. Of the other two the later one wins, whichever
  // profile is asked for.
  EXPECT_EQ(*EingebetteteXML(pdf, "EN 16931"), "<b/>");  // the last usual name
  EXPECT_EQ(*EingebetteteXML(pdf, "XRECHNUNG"), "<b/>");
  EXPECT_EQ(EingebetteteXML(EineSeite({}), "EN 16931").error().Text(),
            "im ZUGFeRD-PDF ist keine eingebettete Rechnungs-XML");
  auto ohne = detail::anhaengeEntfernen(pdf);
  ASSERT_TRUE(ohne);
  auto q2 = pdfwerk::Lesen(*ohne);
  // With the attachments gone, the emptied name dictionary must go as well.
  EXPECT_FALSE((*q2)->getRoot().hasKey("/Names"));
  EXPECT_TRUE(Vorpruefen(*ohne).Tauglich);
  (void)xml;
}

// An invoice XML that decodes beyond the limit is refused with its sentence,
// not taken whole and embedded again; a file whose structure decodes beyond
// the reader's cap is refused as too large, not as a file without XML.
TEST(Umwandeln, ZuGrosseDaten) {
  // The blanks alone fill the limit, so the element before them carries the text just past it.
  // Compressed, such a file stays small; its size shows only on decoding.
  const std::string xml = "<rsm:CrossIndustryInvoice/>" + std::string(kRechnungsXMLGrenze, ' ');
  const std::string hybrid = EineSeite(
      {.katalogZusatz = "/Names << /EmbeddedFiles << /Names [(factur-x.xml) 5 0 R] >> >>",
       .weitere = {"<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /EF << /F 6 0 R >> >>",
                   pdfwerk::test::Strom("/Type /EmbeddedFile /Filter /FlateDecode", pdfwerk::Flate(xml))}});
  Umwandlung u = Umwandeln(hybrid);
  ASSERT_TRUE(u.fehler);
  EXPECT_TRUE(u.fehler->Ist(ErrRechnungsXMLZuGross)) << u.fehler->Text();
  EXPECT_TRUE(u.pdf.empty());
  // Reading the XML alone must stop at the same limit as the whole conversion.
  EXPECT_TRUE(EingebetteteXML(hybrid, "EN 16931").error().Ist(ErrRechnungsXMLZuGross));

  // The same approach for an object stream: its header plus as many blanks as the limit allows.
  // The structure is decoded on opening, before there could be any search for attachments.
  const std::string struktur = pdfwerk::test::ObjektstromPDF(
      pdfwerk::Flate(std::string(pdfwerk::test::kObjektstromKopf) + std::string(pdfwerk::kStrukturGrenze, ' ')));
  Umwandlung s = Umwandeln(struktur);
  ASSERT_TRUE(s.fehler);
  EXPECT_TRUE(s.fehler->Ist(pdfwerk::ErrZuGross)) << s.fehler->Text();
  EXPECT_TRUE(s.fehler->Text().starts_with("Die Datei enthält Daten, die entpackt zu groß sind")) << s.fehler->Text();
}

// Every correct hybrid of the public corpus: the XML comes back unchanged.
TEST(Umwandeln, Korpus) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus/ZUGFeRDv2/correct");
  fs::path wurzel = fs::path(ZELTO_TESTDATEN) / "zugferd-corpus/ZUGFeRDv2/correct";
  std::vector<fs::path> dateien;
  for (auto& e : fs::recursive_directory_iterator(wurzel))
    if (e.path().extension() == ".pdf") dateien.push_back(e.path());
  // A directory is listed in no fixed order; sorting keeps the output comparable between runs.
  std::sort(dateien.begin(), dateien.end());
  int umgewandelt = 0, alsDaten = 0;
  for (auto& pfad : dateien) {
    std::ifstream ein(pfad, std::ios::binary);
    std::string pdf((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    // The XML is taken from the received file first, so the converted one can be compared with it
    // below. This may fail, which the next check allows for.
    auto xml = EingebetteteXML(pdf, "EN 16931");
    Umwandlung u = Umwandeln(pdf);
    std::string name = fs::relative(pfad, wurzel).string();
    if (u.fehler) {
      // Unfit originals keep their reasons.
      std::cout << "nicht umgewandelt: " << name << ": " << u.fehler->Text() << "\n";
      // A file may be refused as unfit or because it holds no invoice XML; another error fails the
      // test.
      EXPECT_TRUE(u.fehler->Ist(ErrNichtEinrichtbar) || !xml) << name << ": " << u.fehler->Text();
      continue;
    }
    ++umgewandelt;
    ASSERT_TRUE(xml);
    EXPECT_EQ(*EingebetteteXML(u.pdf, "EN 16931"), *xml) << name;
    // MINIMUM and BASIC WL are no complete invoices: their XML is "Data".
    std::string stufe = detail::profilAusXML(*xml);
    bool daten = stufe == "MINIMUM" || stufe == "BASIC WL";
    auto q = pdfwerk::Lesen(u.pdf);
    ASSERT_TRUE(q);
    // The first associated file is the invoice, and its relationship must follow the profile found
    // in the XML itself.
    EXPECT_EQ(pdfwerk::Name((*q)->getRoot().getKey("/AF").getArrayItem(0), "/AFRelationship"),
              daten ? "Data" : "Alternative")
        << name;
    if (daten) ++alsDaten;
    std::string datei = name;
    // Names may contain subfolders; with underscores in place of the slashes the results fit into
    // one flat folder.
    std::replace(datei.begin(), datei.end(), '/', '_');
    // Cuts off the ending ".pdf", which the selection above guarantees.
    datei = datei.substr(0, datei.size() - 4);
    pdfwerk::test::Ausgeben("umgewandelt", datei + ".pdf", u.pdf);
    pdfwerk::test::Ausgeben("umgewandelt", datei + ".xml", *xml);
    pdfwerk::test::Ausgeben("umgewandelt", datei + ".stufe", detail::profilAusXML(*xml));
    if (!u.pruefung.Reparatur.empty())
      std::cout << "repariert: " << name << ": " << u.pruefung.Reparatur.front() << "\n";
  }
  std::cout << umgewandelt << " von " << dateien.size() << " Hybriden umgewandelt\n";
  // Without these two checks the test would pass on an empty folder, or if no file took the path
  // for incomplete invoices.
  EXPECT_GT(umgewandelt, 0);
  EXPECT_GT(alsDaten, 0);
}

}  // namespace
}  // namespace zelto::pdfa
