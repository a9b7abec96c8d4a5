#include <gtest/gtest.h>

#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"

namespace zelto {
namespace {

TEST(Format, Verben) {
  struct Fall {
    std::string ist, soll;
  };
  const Fall faelle[] = {
      {Format("%s und %d", "a", 42), "a und 42"},
      {Format("Migration %04d_%s", 3, "freigabe"), "Migration 0003_freigabe"},
      {Format("%q", "C:\\Pfad \"x\"\n"), "\"C:\\\\Pfad \\\"x\\\"\\n\""},
      {Format("%q", "Müller\x1b"), "\"Müller\\x1b\""},
      {Format("%q", std::string("a\xff")), "\"a\\xff\""},
      {Format("%v %v", true, int64_t{-9223372036854775807LL - 1}), "true -9223372036854775808"},
      {Format("100%% %s", "sicher"), "100% sicher"},
      {Format("%s"), "%!s(FEHLT)"},
      {Format("%-4s|%4d|%x", "ab", 7, 255u), "ab  |   7|ff"},
  };
  for (const auto& f : faelle) EXPECT_EQ(f.ist, f.soll);
}

TEST(Fehler, VerpacktUndErkannt) {
  static const Fehler ErrX = Fehler::Kennung("x: kaputt");
  Fehler innen = Fehlerf("%w (Stand %d)", ErrX, 8);
  Fehler aussen = Fehlerf("oben: %w", innen);
  EXPECT_EQ(aussen.Text(), "oben: x: kaputt (Stand 8)");
  EXPECT_TRUE(aussen.Ist(ErrX));
  EXPECT_FALSE(Fehler("x: kaputt").Ist(ErrX));
  EXPECT_FALSE(aussen.Ist(Fehler::Kennung("x: kaputt")));
  ASSERT_NE(aussen.Ursache(), nullptr);
  EXPECT_EQ(aussen.Ursache()->Text(), innen.Text());
}

TEST(Zeit, RFC3339HinUndZurueck) {
  auto t = zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_EQ(zeit::RFC3339(*t, 7200), "2026-10-07T19:45:12+02:00");
  EXPECT_EQ(zeit::RFC3339(*t, 0), "2026-10-07T17:45:12+00:00");
  EXPECT_EQ(zeit::RFC3339(*t, -5400), "2026-10-07T16:15:12-01:30");
  auto z = zeit::RFC3339Lesen("2026-10-07T17:45:12.999Z");
  ASSERT_TRUE(z);
  EXPECT_EQ(*z, *t);
  for (const char* falsch : {"", "2026-10-07", "2026-13-07T00:00:00Z", "2026-02-30T00:00:00Z",
                             "2026-10-07T19:45:12", "2026-10-07T19:45:12+0200"})
    EXPECT_FALSE(zeit::RFC3339Lesen(falsch)) << falsch;
}

TEST(Json, FehlerStattAusnahme) {
  EXPECT_FALSE(JsonLesen("{kaputt", "x: "));
  EXPECT_TRUE(JsonLesen("{\"a\":1}"));
  Json j = {{"text", std::string("a\xff")}};
  EXPECT_FALSE(JsonText(j));
  JsonSortiert s = {{"b", 1}, {"a", int64_t{9007199254740993}}};
  EXPECT_EQ(*JsonText(s), "{\"a\":9007199254740993,\"b\":1}");
}

}  // namespace
}  // namespace zelto

#include "internal/basis/utf8.h"

namespace zelto {
namespace {

TEST(Utf8, UngueltigeBytesErsetzt) {
  EXPECT_EQ(GueltigesUtf8("Rechnung-Müller.pdf"), "Rechnung-Müller.pdf");
  EXPECT_EQ(GueltigesUtf8("M\xfcller.pdf"), "M\xEF\xBF\xBDller.pdf");  // Latin-1 ü
  EXPECT_EQ(GueltigesUtf8("\xC3"), "\xEF\xBF\xBD");                     // cut sequence
  EXPECT_EQ(GueltigesUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

}  // namespace
}  // namespace zelto

#include "internal/basis/testdaten.h"

namespace zelto::testdaten {
namespace {

// The skip reason names the missing folder and where its data come from; a
// folder that is there gives none.
TEST(TestdatenGrund, NenntOrdnerUndQuelle) {
  EXPECT_EQ(Quelle("zugferd-corpus"), "github.com/ZUGFeRD/corpus, Commit 47b61be");
  EXPECT_EQ(Quelle("gdpdu"), "github.com/opencore/gdpdu-java, Commit 33ec2fe");
  EXPECT_EQ(Quelle("zugferd"), "siehe SOURCES.md der Testdaten");
  const std::string grund = Fehlt("xrechnung-testsuite/gibt-es-nicht");
  EXPECT_EQ(grund, "Testdaten fehlen: " + (Wurzel() / "xrechnung-testsuite/gibt-es-nicht").string() +
                       " (öffentliche Quelle: github.com/itplr-kosit/xrechnung-testsuite, Tag 2026-08-19-rc3;"
                       " Einstellung ZELTO_TESTDATEN)");
  EXPECT_EQ(Fehlt(".").empty(), std::filesystem::is_directory(Wurzel()));
}

}  // namespace
}  // namespace zelto::testdaten
