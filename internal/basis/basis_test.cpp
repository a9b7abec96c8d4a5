#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "internal/basis/ende.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/ordner.h"
#include "internal/basis/umbenennen.h"
#include "internal/basis/utf8.h"
#include "internal/basis/zeit.h"

namespace zelto {
namespace {

// The modes asked for, whatever the umask: 000 must not open a parent to
// every user, 077 must not close a 0755 folder.
TEST(Ordner, ModusUnabhaengigVonUmask) {
  char muster[] = "/tmp/zelto-ordner-XXXXXX";
  ASSERT_NE(::mkdtemp(muster), nullptr);
  const std::filesystem::path basis(muster);
  auto modus = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  };
  for (mode_t maske : {mode_t{0}, mode_t{077}}) {
    mode_t alt = ::umask(maske);
    const auto w = basis / std::to_string(maske);
    EXPECT_TRUE(OrdnerAnlegen(w / "a" / "b" / "privat", 0700));
    EXPECT_TRUE(OrdnerAnlegen(w / "a" / "b" / "privat" / "offen", 0755));
    ::umask(alt);
    EXPECT_EQ(modus(w), 0700u);
    EXPECT_EQ(modus(w / "a" / "b"), 0700u);
    EXPECT_EQ(modus(w / "a" / "b" / "privat"), 0700u);
    EXPECT_EQ(modus(w / "a" / "b" / "privat" / "offen"), 0755u);
  }
  // What exists keeps its mode; a file in the way or in the folder's place fails.
  std::filesystem::permissions(basis / "0", std::filesystem::perms(0750));
  EXPECT_TRUE(OrdnerAnlegen(basis / "0", 0700));
  EXPECT_EQ(modus(basis / "0"), 0750u);
  { FILE* f = std::fopen((basis / "datei").c_str(), "w"); std::fclose(f); }
  EXPECT_FALSE(OrdnerAnlegen(basis / "datei" / "x", 0700));
  EXPECT_FALSE(OrdnerAnlegen(basis / "datei", 0700));
  std::filesystem::remove_all(basis);
}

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

// Any byte string is written and read back exactly: invalid bytes and the
// escape characters themselves; valid UTF-8 is unchanged.
TEST(Json, JedeBytefolgeUmkehrbar) {
  for (std::string s : {std::string("Rechnung-M\xfcller.pdf"), std::string("\xff\xfe-ungueltig.pdf"),
                        std::string("Müller.pdf"), std::string("priv-\xee\xbe\x80-\xee\xbf\xbf.pdf"),
                        std::string("\xee\xbe"), std::string("a\0b", 3), std::string("\xc3"), std::string()}) {
    const std::string t = BytesAlsText(s);
    EXPECT_TRUE(IstUtf8(t)) << t;
    EXPECT_EQ(BytesAusText(t), s);
    // The writer never fails; a text that is no UTF-8 comes back exactly.
    Json j = {{"datei", s}, {s, 1}};
    auto zurueck = JsonLesen(JsonSchreiben(j));
    ASSERT_TRUE(zurueck) << s;
    if (!IstUtf8(s)) {
      EXPECT_EQ(BytesAusText((*zurueck)["datei"].get<std::string>()), s);
    }
  }
  EXPECT_EQ(BytesAlsText("Müller.pdf"), "Müller.pdf");
  EXPECT_EQ(JsonSchreiben(JsonSortiert{{"a", "ä"}}), "{\"a\":\"ä\"}");
}

// Renaming without replacing on every file system: where RENAME_NOREPLACE is
// refused a hard link does it, where that is refused too an empty file of its
// own; where not even that can be made the error is German and names a way
// out.
TEST(Umbenennen, OhneErsetzenAufJedemDateisystem) {
  namespace fs = std::filesystem;
  auto lesen = [](const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  char muster[] = "/tmp/zelto-umbenennen-XXXXXX";
  ASSERT_NE(::mkdtemp(muster), nullptr);
  struct Weg {
    fs::path pfad;
    ~Weg() { fs::remove_all(pfad); }
  } t{muster};
  static int linkFehler = 0;
  static const UmbenennenAufrufe ohne{[](int, const char*, int, const char*, unsigned) {
                                        errno = EINVAL;
                                        return -1;
                                      },
                                      [](const char* von, const char* nach) {
                                        if (linkFehler != 0) {
                                          errno = linkFehler;
                                          return -1;
                                        }
                                        return ::link(von, nach);
                                      }};
  struct Zurueck {
    ~Zurueck() { UmbenennenAufrufeSetzen(nullptr); }
  } zurueck;
  for (const UmbenennenAufrufe* a : {static_cast<const UmbenennenAufrufe*>(nullptr), &ohne}) {
    UmbenennenAufrufeSetzen(a);
    const fs::path von = t.pfad / "von", nach = t.pfad / "nach", belegt = t.pfad / "belegt";
    std::ofstream(von) << "1";
    std::ofstream(belegt) << "alt";
    EXPECT_EQ(UmbenennenOhneErsetzen(von, belegt.string()).value(), false);
    EXPECT_TRUE(fs::exists(von));
    EXPECT_EQ(UmbenennenOhneErsetzen(von, nach.string()).value(), true);
    EXPECT_FALSE(fs::exists(von));
    EXPECT_TRUE(fs::exists(nach));
    fs::remove(nach);
    fs::remove(belegt);
  }
  // Without hard links as well (FAT or exFAT through FUSE, cloud drives): the
  // name is taken by an empty file of its own first, so a taken name is still
  // never replaced; only where not even that can be made is the move refused.
  UmbenennenAufrufeSetzen(&ohne);
  static int anlegenFehler = 0;
  static const UmbenennenAufrufe ohneLink{ohne.renameat2, ohne.link, [](const char* pfad) {
                                            if (anlegenFehler != 0) {
                                              errno = anlegenFehler;
                                              return -1;
                                            }
                                            return ::open(pfad, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                          }};
  UmbenennenAufrufeSetzen(&ohneLink);
  for (int e : {EPERM, EOPNOTSUPP, ENOSYS, EMLINK}) {
    linkFehler = e;
    const fs::path von = t.pfad / "x", nach = t.pfad / "y", belegt = t.pfad / "belegt";
    std::ofstream(von) << "neu";
    std::ofstream(belegt) << "alt";
    EXPECT_EQ(UmbenennenOhneErsetzen(von, belegt.string()).value(), false) << e;
    EXPECT_EQ(lesen(belegt), "alt") << e;
    EXPECT_EQ(UmbenennenOhneErsetzen(von, nach.string()).value(), true) << e;
    EXPECT_FALSE(fs::exists(von)) << e;
    EXPECT_EQ(lesen(nach), "neu") << e;
    // A move that fails gives the empty file back.
    EXPECT_FALSE(UmbenennenOhneErsetzen(t.pfad / "fehlt", (t.pfad / "z").string())) << e;
    EXPECT_FALSE(fs::exists(t.pfad / "z")) << e;
    fs::remove(nach);
    fs::remove(belegt);
  }
  linkFehler = EPERM;
  std::ofstream(t.pfad / "x") << "1";
  for (int e : {EINVAL, EOPNOTSUPP}) {
    anlegenFehler = e;
    auto r = UmbenennenOhneErsetzen(t.pfad / "x", (t.pfad / "y").string());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Ist(ErrOhneErsetzenNichtMoeglich));
    EXPECT_NE(r.error().Text().find("lokalen Festplatte"), std::string::npos) << r.error().Text();
  }
  anlegenFehler = 0;
  EXPECT_TRUE(fs::exists(t.pfad / "x"));
  EXPECT_FALSE(fs::exists(t.pfad / "y"));
}

// The field readers of stored records: absent and null keep the target,
// another type fails naming the key; a whole number is an integer of the
// int64 range and nothing else.
TEST(Json, FelderStreng) {
  const JsonFelder felder("bereich");
  const Json j = {{"t", "x"},          {"w", true},        {"g", 7},
                  {"null", nullptr},   {"max", INT64_MAX}, {"min", INT64_MIN},
                  {"gleit", 7.0},      {"bruch", 7.5},     {"gross", uint64_t{1} << 63},
                  {"text", "7"},       {"zahl", 1}};
  std::string t = "alt";
  bool w = false;
  int64_t g = 1;
  EXPECT_TRUE(felder.Text(j, "t", t) && felder.Wahr(j, "w", w) && felder.Ganz(j, "g", g));
  EXPECT_EQ(std::tie(t, w, g), std::make_tuple(std::string("x"), true, int64_t{7}));
  for (const char* k : {"null", "fehlt"}) {
    EXPECT_TRUE(felder.Text(j, k, t) && felder.Wahr(j, k, w) && felder.Ganz(j, k, g)) << k;
  }
  EXPECT_EQ(std::tie(t, w, g), std::make_tuple(std::string("x"), true, int64_t{7}));
  EXPECT_TRUE(felder.Ganz(j, "max", g));
  EXPECT_EQ(g, INT64_MAX);
  EXPECT_TRUE(felder.Ganz(j, "min", g));
  EXPECT_EQ(g, INT64_MIN);
  for (const char* k : {"gleit", "bruch", "gross", "text", "w"}) {
    auto r = felder.Ganz(j, k, g);
    ASSERT_FALSE(r) << k;
    EXPECT_EQ(r.error().Text(), Format("bereich: %q muss eine ganze Zahl sein", k));
  }
  EXPECT_EQ(g, INT64_MIN);
  EXPECT_EQ(felder.Text(j, "zahl", t).error().Text(), "bereich: \"zahl\" muss ein Text sein");
  EXPECT_EQ(felder.Wahr(j, "zahl", w).error().Text(), "bereich: \"zahl\" muss wahr oder falsch sein");
}

// The reader builds what the library's own parser builds, member order,
// number kinds, escapes and a repeated key included; a broken text fails
// with the library's own message.
TEST(Json, LesenWieDieBibliothek) {
  const char* texte[] = {
      "[]", "{}", "null", "\"\"", "[1,-2,3.5,18446744073709551615,true,false,null]",
      "[\"a\\u00fc\\n\", {\"z\":1,\"a\":[{}, [], {\"b\":\"x\"}], \"m\":{\"n\":{\"o\":[[1],[2,[3]]]}}}]",
      "{\"k\":1,\"k\":2,\"j\":[{\"k\":3}]}", "  [ \"x\" , { } ]  ",
  };
  for (const char* t : texte) {
    auto j = JsonLesen(t);
    ASSERT_TRUE(j) << t << ": " << j.error().Text();
    EXPECT_EQ(j->dump(), Json::parse(t).dump()) << t;
    auto s = JsonSortiertLesen(t);
    ASSERT_TRUE(s) << t;
    EXPECT_EQ(s->dump(), JsonSortiert::parse(t).dump()) << t;
  }
  for (const char* falsch : {"[1,]", "{\"a\" 1}", "[1] 2", "\"offen"}) {
    std::string bibliothek;
    try {
      bibliothek = Json::parse(falsch).dump();
    } catch (const std::exception& e) {
      bibliothek = e.what();
    }
    auto j = JsonLesen(falsch, "x: ");
    ASSERT_FALSE(j) << falsch;
    EXPECT_EQ(j.error().Text(), "x: " + bibliothek) << falsch;
  }
}

// An object of many members is read in linear time, keeps its order and lets a
// repeated key replace the earlier value in place, also beyond the first few
// members (where the index takes over from walking the members).
TEST(Json, VieleSchluesselLinear) {
  constexpr int n = 200'000;
  std::string text = "{";
  for (int i = 0; i < n; ++i) text += Format("\"k%d\":%d,", i, i);
  text += "\"k7\":\"wieder\",\"k123456\":\"auch\"}";
  // Processor time of this process: a busy machine does not count. Read
  // linearly this takes about a quarter of the bound even on a loaded machine;
  // walking the members per key would take minutes.
  const std::clock_t beginn = std::clock();
  auto j = JsonLesen(text);
  const double sekunden = static_cast<double>(std::clock() - beginn) / CLOCKS_PER_SEC;
  ASSERT_TRUE(j) << j.error().Text();
  EXPECT_LT(sekunden, 2.5);
  ASSERT_EQ(j->size(), static_cast<std::size_t>(n));
  auto it = j->begin();
  EXPECT_EQ(it.key(), "k0");
  std::advance(it, 7);
  EXPECT_EQ(it.key(), "k7");
  EXPECT_EQ(*it, "wieder");
  EXPECT_EQ((*j)["k123456"], "auch");
  EXPECT_EQ((*j)["k199999"], 199999);

  // Small and large objects with repeats, nested: the library's own result.
  std::string gemischt = "{\"a\":1,\"b\":{\"x\":1,\"x\":2},\"a\":3";
  for (int i = 0; i < 20; ++i) gemischt += Format(",\"m%d\":{\"t%d\":%d}", i % 12, i, i);
  gemischt += "}";
  EXPECT_EQ(JsonLesen(gemischt)->dump(), Json::parse(gemischt).dump());
}

// A parse stops when the program ends instead of holding up its end.
TEST(JsonDeathTest, ProgrammEndeBeendetDasLesen) {
  std::string text = "[";
  for (int i = 0; i < 100'000; ++i) text += "1,";
  text += "1]";
  EXPECT_EXIT(
      {
        ProgrammEndeMelden();
        auto r = JsonLesen(text, "x: ");
        std::exit(!r && r.error().Text() == "x: Das Programm wird beendet." ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Json, TiefeUndUmfangBegrenzt) {
  auto tief = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  std::string viele = "[0";
  for (std::size_t i = 2; i < JsonWerteMax; ++i) viele += ",0";  // with the array: the bound exactly
  struct Fall {
    std::string text;
    const Fehler* fehler;  // nullptr: within the bounds
  };
  const Fall faelle[] = {
      {tief(64), nullptr},
      {tief(65), &ErrJsonZuTief},
      {"{\"a\":" + tief(64) + "}", &ErrJsonZuTief},
      {std::string(10'000'000, '['), &ErrJsonZuTief},  // never closed
      {"[\"" + std::string(100, '{') + "\"]", nullptr},
      {"[\"\\\\\", \"" + std::string(100, '[') + "\"]", nullptr},  // a string ending in a backslash
      {"[\"\\\"" + std::string(100, '[') + "\"]", nullptr},         // an escaped quote
      {viele + "]", nullptr},
      {viele + ",0]", &ErrJsonZuViele},
  };
  for (const auto& f : faelle) {
    auto r = JsonLesen(f.text, "");
    if (!f.fehler) {
      EXPECT_TRUE(r) << f.text.substr(0, 60) << ": " << r.error().Text();
      if (r) {
        EXPECT_TRUE(JsonUmfangPruefen(*r));
      }
      continue;
    }
    ASSERT_FALSE(r) << f.text.substr(0, 60);
    EXPECT_TRUE(r.error().Ist(*f.fehler)) << r.error().Text();
    EXPECT_EQ(r.error().Text(), f.fehler->Text());
  }
  EXPECT_EQ(JsonLesen(tief(65), "x: ").error().Text(),
            "x: Die Angaben sind zu tief verschachtelt (mehr als 64 Ebenen).");

  // A value built in memory is checked without recursion, however deep.
  Json wurzel = Json::array();
  Json* spitze = &wurzel;
  for (int i = 0; i < 200'000; ++i) spitze = &spitze->emplace_back(Json::array());
  auto r = JsonUmfangPruefen(wurzel);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Ist(ErrJsonZuTief));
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

// The one decoder: each malformed kind gives 0, a valid character its
// length and code point.
TEST(Utf8, ZeichenDekodieren) {
  struct Fall {
    std::string text;
    size_t laenge;
    uint32_t cp;
  };
  for (const Fall& f : std::vector<Fall>{{"A", 1, 0x41},
                                         {"\xC3\xBC", 2, 0xFC},
                                         {"\xE2\x82\xAC", 3, 0x20AC},
                                         {"\xF0\x9F\x98\x80", 4, 0x1F600},
                                         {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
                                         {"\x80", 0, 0},              // stray continuation byte
                                         {"\xC3", 0, 0},              // cut at the end
                                         {"\xC3\x41", 0, 0},          // cut by another character
                                         {"\xC0\xAF", 0, 0},          // overlong "/"
                                         {"\xE0\x9F\xBF", 0, 0},      // overlong, three bytes
                                         {"\xED\xA0\x80", 0, 0},      // surrogate
                                         {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
                                         {"\xF8\x88\x80\x80\x80", 0, 0}}) {
    uint32_t cp = 0;
    size_t n = Utf8Zeichen(f.text, 0, cp);
    EXPECT_EQ(n, f.laenge) << testing::PrintToString(f.text);
    if (n > 0) {
      EXPECT_EQ(cp, f.cp) << testing::PrintToString(f.text);
    }
  }
  // In the middle of a text the end of the text bounds the sequence.
  uint32_t cp = 0;
  EXPECT_EQ(Utf8Zeichen(std::string_view("a\xE2\x82\xAC" "b").substr(0, 3), 1, cp), 0u);
}

TEST(Utf8, PruefenUndKodieren) {
  EXPECT_TRUE(IstUtf8("Grüße \xF0\x9F\x98\x80"));
  for (const char* falsch : {"M\xfcller", "\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(IstUtf8(falsch)) << falsch;
  std::string s;
  for (uint32_t cp : {0x41u, 0xFCu, 0x20ACu, 0x1F600u}) Utf8Anhaengen(s, cp);
  EXPECT_EQ(s, "Aü€\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zelto

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "internal/basis/schreiben.h"

namespace zelto {
namespace {

// A signal without SA_RESTART interrupts a blocked write into a full pipe:
// it returns what it took so far, or fails with EINTR when it took nothing.
// The whole text still arrives once.
TEST(Schreiben, TeilweiseUndUnterbrochen) {
  struct sigaction neu {}, alt {};
  neu.sa_handler = [](int) {};
  sigemptyset(&neu.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &neu, &alt), 0);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  std::string daten(16 << 20, '\0');
  for (size_t i = 0; i < daten.size(); ++i) daten[i] = static_cast<char>(i * 131 % 251);
  std::string gelesen;
  std::thread leser([&] {
    char puffer[4096];
    for (ssize_t n; (n = ::read(p[0], puffer, sizeof puffer)) != 0;) {
      if (n > 0) gelesen.append(puffer, static_cast<size_t>(n));
      else if (errno != EINTR) break;
    }
  });
  std::atomic<bool> fertig = false;
  pthread_t schreiber = pthread_self();
  std::thread stoerer([&] {
    while (!fertig) {
      pthread_kill(schreiber, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  auto r = AllesSchreiben(p[1], daten);
  fertig = true;
  stoerer.join();
  ::close(p[1]);
  leser.join();
  ::close(p[0]);
  ::sigaction(SIGUSR1, &alt, nullptr);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(gelesen == daten) << gelesen.size() << " von " << daten.size() << " Bytes";
  EXPECT_EQ(AllesSchreiben(-1, "x").error().Code(), EBADF);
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
  EXPECT_EQ(Quelle("zugferd"), "");
  EXPECT_EQ(Fehlt(".").empty(), std::filesystem::is_directory(Wurzel()));

  // The first missing folder on the way is named, so that tests needing
  // different subfolders of absent data give one line.
  namespace fs = std::filesystem;
  const fs::path wurzel = fs::path(::testing::TempDir()) / "testdaten-grund";
  fs::remove_all(wurzel);
  const std::string quelle =
      " (öffentliche Testdaten als Ordner ../shared/testdata neben den Klon legen oder ZELTO_TESTDATEN setzen;"
      " Quelle: github.com/itplr-kosit/xrechnung-testsuite, Tag 2026-08-19-rc3)";
  const std::string ohneAlles = "Testdaten fehlen: " + (wurzel / "xrechnung-testsuite").string() + quelle;
  EXPECT_EQ(Fehlt("xrechnung-testsuite/business-cases/standard", wurzel), ohneAlles);
  EXPECT_EQ(Fehlt("xrechnung-testsuite", wurzel), ohneAlles);
  fs::create_directories(wurzel / "xrechnung-testsuite" / "business-cases");
  EXPECT_EQ(Fehlt("xrechnung-testsuite/business-cases/standard", wurzel),
            "Testdaten fehlen: " + (wurzel / "xrechnung-testsuite/business-cases/standard").string() + quelle);
  EXPECT_EQ(Fehlt("xrechnung-testsuite/business-cases", wurzel), "");
  // A folder no source is listed for names only what to put where.
  EXPECT_EQ(Fehlt("sonstiges", wurzel),
            "Testdaten fehlen: " + (wurzel / "sonstiges").string() +
                " (öffentliche Testdaten als Ordner ../shared/testdata neben den Klon legen oder ZELTO_TESTDATEN setzen)");
  fs::remove_all(wurzel);
}

}  // namespace
}  // namespace zelto::testdaten

namespace zelto {
namespace {

// The known causes become a German sentence with the original kept as its
// detail, wherever the cause stands in the text and in whatever case; an
// unknown text, and one that has its sentence already, stay as they are.
TEST(Fehlertexte, BekannteUrsachenMitDetails) {
  struct Fall {
    const char* original;
    const char* satzAnfang;  // empty: unchanged
  } faelle[] = {
      {"protokoll: schreiben: attempt to write a readonly database",
       "Der Datenbereich ist schreibgeschützt. Bitte die Rechte des Ordners \"/d/Zelto\" prüfen"},
      {"store: disk I/O error", "Die Datenbank konnte nicht geschrieben werden"},
      {"database or disk is full", "Der Datenträger ist voll; die Daten wurden nicht gespeichert."},
      {"ausgabe: /x/aus nicht beschreibbar: No such file or directory", "Der Ordner oder die Datei ist nicht mehr"},
      {"ausgabe: schreiben: Kein Speicherplatz mehr auf dem Datenträger", "Der Datenträger ist voll; die Datei"},
      {"File does not look like PDF nor XML (contains neither %PDF nor <?xml)", "Die Datei ist weder ein lesbares PDF"},
      {"DOCTYPE is disallowed when the feature ... is set to true.", "Die XML-Datei enthält eine DOCTYPE-Angabe"},
      {"partner: anlegen: database is locked", "Die Datenbank wird gerade von einem anderen Programm benutzt"},
      {"store: verbinden: database disk image is malformed",
       "Die Datenbank ist beschädigt und kann nicht gelesen werden. Bitte die letzte Datensicherung wiederherstellen"},
      {"store: file is not a database", "Die Datenbank ist beschädigt"},
      {"archiv: temporäre Datei kann nicht geschrieben werden: Kein Speicherplatz mehr auf dem Datenträger",
       "Der Datenträger ist voll"},
      {"ausgabe: /x/aus: Zugriff verweigert", "Zugriff verweigert. Bitte die Rechte des Ordners prüfen"},
      {"Der Schlüsselbund ist nicht erreichbar: Cannot autolaunch D-Bus without X11 $DISPLAY",
       "Ohne Desktop-Sitzung"},
      // A mail client's text is read only against the mail causes.
      {"Verbindung abgelehnt", ""},
      {"Die Rechnungsnummer fehlt.", ""},
      {"Der Datenträger ist voll.\n\nDetails: disk I/O error", ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.original);
    auto t = Verstaendlich(f.original, "/d/Zelto");
    if (!*f.satzAnfang) {
      EXPECT_FALSE(t) << *t;
      continue;
    }
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->starts_with(f.satzAnfang)) << *t;
    EXPECT_TRUE(t->ends_with(std::string(kDetailsMarke) + f.original)) << *t;
  }
  // As an error: the text replaced, the cause and its code kept.
  const Fehler ErrX = Fehler::Kennung("x");
  Fehler roh = Fehler("store: attempt to write a readonly database", ErrX).MitCode(8);
  Fehler f = Verstaendlich(roh);
  EXPECT_TRUE(f.Text().starts_with("Der Datenbereich ist schreibgeschützt. Bitte die Rechte des Datenordners prüfen"));
  EXPECT_TRUE(f.Ist(ErrX));
  EXPECT_EQ(f.Code(), 8);
  EXPECT_EQ(Verstaendlich(Fehler("unbekannt")).Text(), "unbekannt");
}

// The file system's causes are told by the system's error number, so that
// the sentence is the same in every locale: each provoked here by a real
// call, then read through the text the program would show.
TEST(Fehlertexte, UrsacheNachFehlernummerInJederSprache) {
  char muster[] = "/tmp/zelto-ursache-XXXXXX";
  ASSERT_NE(::mkdtemp(muster), nullptr);
  struct Weg {
    std::filesystem::path pfad;
    ~Weg() {
      std::error_code ec;
      std::filesystem::remove_all(pfad, ec);
    }
  } t{muster};
  const std::string datei = (t.pfad / "datei").string();
  ASSERT_TRUE(std::ofstream(datei) << "x");
  std::filesystem::create_directory(t.pfad / "ordner");
  std::filesystem::create_symlink(datei, t.pfad / "verweis");
  auto oeffnen = [](const std::string& p, int flags) {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC, 0644);
    int e = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    return e;
  };
  auto vollSchreiben = [] {
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = ::write(fd, "x", 1) < 0 ? errno : 0;
    ::close(fd);
    return e;
  };
  struct Fall {
    const char* was;
    int nummer;
    int bekommen;
    const char* satzAnfang;
  } faelle[] = {
      {"fehlender Ordner", ENOENT, oeffnen((t.pfad / "weg" / "x").string(), O_WRONLY | O_CREAT), "Der Ordner oder die Datei ist nicht mehr"},
      {"Datei statt Ordner", ENOTDIR, oeffnen(datei + "/x", O_WRONLY | O_CREAT), "Ein Teil des Pfades ist kein Ordner"},
      {"Ordner statt Datei", EISDIR, oeffnen((t.pfad / "ordner").string(), O_WRONLY), "An dieser Stelle liegt ein Ordner"},
      {"Datenträger voll", ENOSPC, vollSchreiben(), "Der Datenträger ist voll"},
      {"Name zu lang", ENAMETOOLONG, oeffnen((t.pfad / std::string(300, 'n')).string(), O_WRONLY | O_CREAT), "Der Pfad oder Dateiname ist zu lang"},
      {"Verweis", ELOOP, oeffnen((t.pfad / "verweis").string(), O_RDONLY | O_NOFOLLOW), "Der Pfad führt über eine Verknüpfung"},
      {"vorhandene Datei", EEXIST, oeffnen(datei, O_WRONLY | O_CREAT | O_EXCL), "Eine Datei dieses Namens gibt es schon"},
      // A hard link to a folder is refused to everyone, also to root.
      {"nicht erlaubt", EPERM, ::link((t.pfad / "ordner").c_str(), (t.pfad / "l").c_str()) == 0 ? 0 : errno, "Das System erlaubt diesen Schritt nicht"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    ASSERT_EQ(f.bekommen, f.nummer) << std::strerror(f.bekommen);
    Fehler roh = Fehlerf("Datei schreiben: %w", SystemFehler(f.bekommen));
    Fehler klar = Verstaendlich(roh);
    EXPECT_TRUE(klar.Text().starts_with(f.satzAnfang)) << klar.Text();
    EXPECT_TRUE(klar.Text().ends_with(std::string(kDetailsMarke) + roh.Text())) << klar.Text();
    EXPECT_EQ(klar.Systemnummer(), f.nummer);
    // The system's own text in another language (as a window under a German
    // locale gets it from std::error_code) changes nothing: the number decides.
    Fehler fremd = Fehlerf("Datei schreiben: %w", Fehler("Auf dem Gerät ist kein Speicherplatz mehr verfügbar", SystemFehler(f.bekommen)));
    EXPECT_TRUE(Verstaendlich(fremd).Text().starts_with(f.satzAnfang)) << Verstaendlich(fremd).Text();
    EXPECT_TRUE(Verstaendlich(SystemFehler(std::error_code(f.bekommen, std::system_category()))).Text().starts_with(f.satzAnfang));
  }
  // A number without a sentence keeps its text, in untranslated words.
  EXPECT_EQ(Verstaendlich(SystemFehler(EDOM)).Text(), "Numerical argument out of domain (Fehlernummer 33)");
}

}  // namespace
}  // namespace zelto
