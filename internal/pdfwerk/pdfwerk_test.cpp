#include "internal/pdfwerk/pdfwerk.h"

#include <gtest/gtest.h>

#include "internal/pdfwerk/testpdf.h"

namespace zelto::pdfwerk {
namespace {

TEST(Zahl, ZweiStellenOhneNullen) {
  struct Fall {
    double wert;
    const char* text;
  } faelle[] = {{595.28, "595.28"}, {12.50, "12.5"}, {612.0, "612"}, {0, "0"}, {-0.001, "0"}, {-3.456, "-3.46"},
                {841.89, "841.89"}, {1e-9, "0"}};
  for (auto f : faelle) EXPECT_EQ(Zahl(f.wert), f.text) << f.wert;
}

TEST(Text, AsciiBleibtSonstUtf16) {
  EXPECT_EQ(PDFTextBytes("Rechnung RE-1 (a)"), "Rechnung RE-1 (a)");
  EXPECT_EQ(PDFTextBytes("Müller"), std::string("\xFE\xFF\0M\0\xFC\0l\0l\0e\0r", 14));
  EXPECT_EQ(PDFTextBytes("a\tb").substr(0, 2), "\xFE\xFF");  // a tab is no printable ASCII
  EXPECT_EQ(UTF16BE("\xF0\x9F\x98\x80"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
  // Reading back: UTF-16, UTF-8 with mark, PDFDocEncoding.
  EXPECT_EQ(TextLesen(PDFText("Grüße €")), "Grüße €");
  EXPECT_EQ(TextLesen(QPDFObjectHandle::newString("\xEF\xBB\xBF" "Grüße")), "Grüße");
  EXPECT_EQ(TextLesen(QPDFObjectHandle::newString("M\xFC" "ller")), "Müller");
  EXPECT_EQ(TextLesen(QPDFObjectHandle::newInteger(3)), std::nullopt);
}

TEST(Datum, PDFUndXMP) {
  auto t = std::chrono::sys_days{std::chrono::year{2026} / 3 / 2} + std::chrono::hours{9} + std::chrono::minutes{5} +
           std::chrono::seconds{7};
  EXPECT_EQ(PDFDatum(t, 3600), "D:20260302100507+01'00'");
  EXPECT_EQ(PDFDatum(t, 0), "D:20260302090507+00'00'");
  EXPECT_EQ(PDFDatum(t, -(5 * 3600 + 30 * 60)), "D:20260302033507-05'30'");
  std::string x = XMPDatum(t);
  ASSERT_EQ(x.size(), 25u) << x;
  EXPECT_EQ(x[10], 'T');
  EXPECT_NE(x.back(), 'Z');
  // The PDF date and the XMP date name the same local second.
  std::string p = PDFDatum(t);
  EXPECT_EQ(p.substr(2, 4) + "-" + p.substr(6, 2) + "-" + p.substr(8, 2) + "T" + p.substr(10, 2) + ":" +
                p.substr(12, 2) + ":" + p.substr(14, 2) + p.substr(16, 3) + ":" + p.substr(20, 2),
            x);
}

TEST(WinAnsi, TabellenUndKodierer) {
  EXPECT_EQ(WinAnsiName(160), "space");
  EXPECT_EQ(WinAnsiName(173), "hyphen");
  EXPECT_EQ(WinAnsiName(128), "Euro");
  for (int c : {0, 31, 127, 129, 141, 143, 144, 157}) EXPECT_EQ(WinAnsiName(static_cast<uint8_t>(c)), "") << c;
  EXPECT_EQ(WinAnsiCode("space"), 32);
  EXPECT_EQ(WinAnsiCode("hyphen"), 45);
  EXPECT_EQ(WinAnsiCode("Euro"), 128);
  EXPECT_EQ(WinAnsiCode("gibtsnicht"), -1);
  EXPECT_EQ(WinAnsiRune(128), U'€');
  EXPECT_EQ(WinAnsiRune(129), 0u);
  EXPECT_EQ(WinAnsiRune(0xE4), U'ä');
  EXPECT_EQ(WinAnsi("€ äß – ☃\t"), "\x80 \xE4\xDF \x96 ?\t");
  EXPECT_EQ(WinAnsi("a\xFF" "b"), "a?b");  // invalid UTF-8
  EXPECT_EQ(WinAnsiDekodiert("\x80?"), U"€?");
}

TEST(Helvetica, Breiten) {
  EXPECT_EQ(HelveticaBreite(U'a'), 556);
  EXPECT_EQ(HelveticaBreite(U'€'), 556);
  EXPECT_EQ(HelveticaBreite(U'☃'), std::nullopt);
  EXPECT_DOUBLE_EQ(*HelveticaBreite(U"Hallo", 10), (722 + 556 + 222 + 222 + 556) / 100.0);
  EXPECT_EQ(HelveticaBreite(U"a\tb", 10), std::nullopt);
}

TEST(Entpacken, KetteUndGrenze) {
  std::string daten(2 << 20, 'x');
  std::string pdf = test::PDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                               test::Strom("/Filter /FlateDecode", Flate(daten)),
                               test::Strom("/Filter [/ASCIIHexDecode /FlateDecode]", "789c4b4c4a0600024d0127>"),
                               test::Strom("/Filter /DCTDecode", "\xFF\xD8"), test::Strom("", "roh")});
  auto q = Lesen(pdf);
  ASSERT_TRUE(q) << q.error().Text();
  auto strom = [&](int n) { return (*q)->getObjectByID(n, 0); };
  EXPECT_EQ(Entpacken(strom(3))->size(), daten.size());
  auto klein = Entpacken(strom(3), 1 << 20);
  ASSERT_FALSE(klein);
  EXPECT_EQ(klein.error().Text(), "Datenstrom entpackt größer als 1 MiB");
  EXPECT_EQ(*Entpacken(strom(4)), "abc");
  EXPECT_FALSE(Entpacken(strom(5)));
  EXPECT_EQ(*Entpacken(strom(6)), "roh");
}

// One decoder per piece of work: a stream is decoded once however often it
// is asked for, in this or another reading of the same bytes, and all
// streams together stay within the budget.
TEST(Entpacker, EinmalJeStromUndBudgetFuerDieDatei) {
  const std::string daten(3 << 20, 'x');
  const std::string pdf = test::PDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                                     test::Strom("/Filter /FlateDecode", Flate(daten)),
                                     test::Strom("/Filter /FlateDecode", Flate(daten)),
                                     test::Strom("/Filter /FlateDecode", Flate(daten))});
  auto q1 = Lesen(pdf), q2 = Lesen(pdf);
  ASSERT_TRUE(q1 && q2);
  Entpacker e(size_t{8} << 20, size_t{4} << 20);
  auto a = e.Inhalt((*q1)->getObjectByID(3, 0));
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_EQ((*a)->size(), daten.size());
  auto b = e.Inhalt((*q2)->getObjectByID(3, 0));
  ASSERT_TRUE(b);
  EXPECT_EQ(a->get(), b->get());  // the same bytes, shared
  EXPECT_EQ(*e.Groesse((*q2)->getObjectByID(3, 0)), daten.size());
  EXPECT_EQ(*e.Entnehmen((*q1)->getObjectByID(3, 0)), daten);
  EXPECT_EQ(e.Verbraucht(), daten.size());
  // Second stream: 6 of 8 MiB used; the third finds only 2 MiB left.
  EXPECT_EQ(*e.Groesse((*q1)->getObjectByID(4, 0)), daten.size());
  auto c = e.Inhalt((*q1)->getObjectByID(5, 0));
  ASSERT_FALSE(c);
  EXPECT_TRUE(c.error().Ist(ErrZuGross)) << c.error().Text();
  EXPECT_LE(e.Verbraucht(), size_t{8} << 20);
  // A failure is remembered, not tried again.
  const size_t vorher = e.Verbraucht();
  EXPECT_FALSE(e.Groesse((*q2)->getObjectByID(5, 0)));
  EXPECT_EQ(e.Verbraucht(), vorher);
  // The per-stream cap, with the text the single decoding gives.
  Entpacker klein(size_t{8} << 20, size_t{1} << 20);
  auto d = klein.Inhalt((*q1)->getObjectByID(3, 0));
  ASSERT_FALSE(d);
  EXPECT_TRUE(d.error().Ist(ErrZuGross));
  EXPECT_EQ(d.error().Text(), "Datenstrom entpackt größer als 1 MiB");
}

// The library decodes cross-reference and object streams on its own; a
// small file whose structure inflates beyond the cap is not opened, one
// within it is, and a decoder given to the reading counts them into the
// budget of its piece of work, each object stream once.
TEST(Lesen, StrukturstroemeUnterDerGrenze) {
  const std::string kopf(test::kObjektstromKopf);
  const size_t ueber = kStrukturGrenze + (1 << 20);
  struct Fall {
    const char* name;
    size_t objektstrom, querverweis;
    bool lesbar;
  } faelle[] = {{"klein", 1 << 20, 1 << 10, true},
                {"Objektstrom zu groß", ueber, 0, false},
                {"Querverweisstrom zu groß", 0, ueber, false}};
  for (const auto& f : faelle) {
    const std::string pdf = test::ObjektstromPDF(Flate(kopf + std::string(f.objektstrom, ' ')), f.querverweis);
    EXPECT_LT(pdf.size(), size_t{64} << 10) << f.name;
    auto q = Lesen(pdf);
    ASSERT_EQ(q.has_value(), f.lesbar) << f.name << (q ? "" : ": " + q.error().Text());
    if (q) {
      EXPECT_EQ(QPDFObjectHandle((*q)->getRoot().getKey("/Pages")).getKey("/Count").getIntValue(), 0) << f.name;
    } else {
      EXPECT_TRUE(q.error().Ist(ErrZuGross)) << f.name << ": " << q.error().Text();
    }
  }

  const std::string pdf = test::ObjektstromPDF(Flate(kopf + std::string(size_t{6} << 20, ' ')));
  Entpacker e(size_t{10} << 20);
  ASSERT_TRUE(Lesen(pdf, &e));
  const size_t einmal = e.Verbraucht();
  EXPECT_GT(einmal, size_t{6} << 20);
  ASSERT_TRUE(Lesen(pdf, &e));
  EXPECT_LT(e.Verbraucht() - einmal, size_t{1} << 10);  // only the small cross-reference stream again
  Entpacker knapp(size_t{4} << 20);
  auto zuViel = Lesen(pdf, &knapp);
  ASSERT_FALSE(zuViel);
  EXPECT_TRUE(zuViel.error().Ist(ErrZuGross));
}

TEST(Lesen, UnlesbaresIstFehler) {
  EXPECT_FALSE(Lesen("kein PDF"));
  EXPECT_FALSE(Lesen(""));
}

TEST(Version, KatalogNurWennHoeher) {
  auto version = [](std::string_view kopf, std::string katalog) {
    auto q = Lesen(test::PDF({"<< /Type /Catalog /Pages 2 0 R " + katalog + " >>", "<< /Type /Pages /Kids [] /Count 0 >>"},
                             kopf));
    return VersionText(EffektiveVersion(**q));
  };
  EXPECT_EQ(version("1.4", "/Version /1.7"), "1.7");
  EXPECT_EQ(version("1.7", "/Version /1.4"), "1.7");
  EXPECT_EQ(version("1.4", "/Version /2.0"), "2.0");
  EXPECT_EQ(version("2.0", ""), "2.0");
  // Absurd numbers are unreadable, never an overflow.
  EXPECT_EQ(version("1.4", "/Version /15000000001.7"), "1.4");
  EXPECT_EQ(version("1.4", "/Version /99999999999999999999.9"), "1.4");
  EXPECT_EQ(version("80000000000.3", "/Version /1.7"), "1.7");
}

}  // namespace
}  // namespace zelto::pdfwerk
