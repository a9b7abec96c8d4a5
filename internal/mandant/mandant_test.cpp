/*
 * Runs the tenant directory against a temporary folder on disk: loading with a missing, damaged or
 * odd file, creating and renaming tenants, and a save followed by a reload. The long test builds
 * on its own earlier steps, since each tenant created moves the next id, so its order matters.
 */
#include "internal/mandant/mandant.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "internal/store/testhilfe.h"

namespace zelto::mandant {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the text is on file before
// Laden opens it.
void schreiben(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

TEST(Mandant, LadenOhneDateiUndMitFremdemAktiv) {
  store::test::TempOrdner t;
  auto v = Laden(t.pfad.string());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->aktiv, 1);
  ASSERT_EQ(v->mandanten.size(), 1u);
  EXPECT_EQ(v->mandanten[0].Anzeigename(), "Mandant 1");
  EXPECT_EQ(Pfad(t.pfad.string(), v->mandanten[0]), t.pfad.string());

  // No tenant has id 7, so Laden must fall back to the first entry, id 1.
  schreiben(t.pfad / "mandanten.json",
            R"({"aktiv":7,"mandanten":[{"id":1,"name":"","ordner":""},{"id":2,"name":"B","ordner":"mandanten/2"}]})");
  v = Laden(t.pfad.string());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->aktiv, 1);
  EXPECT_EQ(Pfad(t.pfad.string(), v->mandanten[1]), (t.pfad / "mandanten" / "2").string());
}

TEST(Mandant, UnzulaessigeOrdnerUndKaputteDatei) {
  store::test::TempOrdner t;
  // Covers a parent step, the bare prefix, an absolute path, a tail after the digits and a letter
  // among them.
  for (const char* ordner : {"mandanten/../x", "mandanten/", "/etc", "mandanten/2/..", "mandanten/2a"}) {
    schreiben(t.pfad / "mandanten.json",
              std::string(R"({"aktiv":1,"mandanten":[{"id":1,"name":"","ordner":")") + ordner + "\"}]}");
    auto v = Laden(t.pfad.string());
    ASSERT_FALSE(v) << ordner;
    EXPECT_EQ(v.error().Text(), std::string("Mandantenverzeichnis: unzulässiger Ordner \"") + ordner + "\"");
  }
  schreiben(t.pfad / "mandanten.json", "{nicht json");
  auto v = Laden(t.pfad.string());
  ASSERT_FALSE(v);
  EXPECT_TRUE(v.error().Text().starts_with("Mandantenverzeichnis beschädigt: ")) << v.error().Text();
  // A valid but empty list is no error: the default tenant is filled in.
  schreiben(t.pfad / "mandanten.json", R"({"aktiv":1,"mandanten":[]})");
  EXPECT_EQ(Laden(t.pfad.string())->mandanten.size(), 1u);
}

TEST(Mandant, AnlegenUmbenennenSpeichern) {
  store::test::TempOrdner t;
  auto w = t.pfad.string();
  auto v = *Laden(w);
  // With no umask in force, the modes checked below can only come from the code itself. The umask
  // belongs to the whole process, so it is restored at once.
  mode_t maske = ::umask(0);
  // Mixes blanks, a tab and the no-break space U+00A0, at the ends and in the middle.
  auto m = v.Anlegen(w, "  Firma \t Zwei\u00a0 ", zeit::Jetzt());
  ::umask(maske);
  ASSERT_TRUE(m) << m.error().Text();
  for (const char* ordner : {"mandanten", "mandanten/2", "mandanten/2/archiv"}) {
    EXPECT_EQ(fs::status(t.pfad / ordner).permissions(), fs::perms::owner_all) << ordner << " (umask 000)";
  }
  EXPECT_EQ(m->name, "Firma Zwei");
  EXPECT_EQ(m->id, 2);
  EXPECT_EQ(m->ordner, "mandanten/2");
  EXPECT_TRUE(fs::is_directory(t.pfad / "mandanten" / "2" / "archiv"));

  struct Fall {
    std::string name;
    std::string fehler;
  };
  // Each case fails before anything is appended, so the next id is still 3 afterwards.
  const Fall faelle[] = {
      {"FIRMA zwei", "Ein Mandant mit diesem Namen existiert bereits."},
      {"   ", "Bitte einen Namen für den Mandanten angeben (höchstens 80 Zeichen)."},
      {std::string(81, 'x'), "Bitte einen Namen für den Mandanten angeben (höchstens 80 Zeichen)."},
  };
  for (const auto& f : faelle) EXPECT_EQ(v.Anlegen(w, f.name, zeit::Jetzt()).error().Text(), f.fehler) << f.name;
  // 80 characters, counted as characters not bytes.
  std::string achtzig;
  for (int i = 0; i < 80; ++i) achtzig += "ä";
  auto lang = v.Anlegen(w, achtzig, zeit::Jetzt());
  ASSERT_TRUE(lang) << lang.error().Text();
  // The 80-character tenant took id 3, hence 4 here. The lower-case spelling below must then
  // collide with this name.
  EXPECT_EQ(v.Anlegen(w, "ÄÖÜ", zeit::Jetzt())->id, 4);
  EXPECT_EQ(v.Anlegen(w, "äöü", zeit::Jetzt()).error().Text(), "Ein Mandant mit diesem Namen existiert bereits.");

  // Tenant 2 already bears this name in other case; its own entry must not count as a duplicate.
  EXPECT_TRUE(v.Umbenennen(2, "firma ZWEI"));
  EXPECT_EQ(v.Umbenennen(2, "äöü").error().Text(), "Ein Mandant mit diesem Namen existiert bereits.");
  EXPECT_EQ(v.Umbenennen(99, "Neu").error().Text(), "Mandant nicht gefunden.");

  // A folder left over from elsewhere is never taken over.
  fs::create_directories(t.pfad / "mandanten" / "5");
  // The highest id is 4, so the next tenant would need exactly the folder just made.
  EXPECT_EQ(v.Anlegen(w, "Fünf", zeit::Jetzt()).error().Text(),
            "Der Ordner " + (t.pfad / "mandanten" / "5").string() + " existiert bereits – bitte prüfen");

  ASSERT_TRUE(v.Speichern(w));
  std::ifstream f(t.pfad / "mandanten.json");
  std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_TRUE(text.starts_with("{\n  \"aktiv\": 1,\n  \"mandanten\": [\n    {\n      \"id\": 1,")) << text;
  EXPECT_NE(text.back(), '\n');
  auto wieder = Laden(w);
  ASSERT_TRUE(wieder);
  // Compares the JSON forms, which cover all stored fields.
  EXPECT_EQ(ZuJson(*wieder), ZuJson(v));
  EXPECT_FALSE(fs::exists(t.pfad / "mandanten.json.tmp"));
}

TEST(Mandant, ReservierterName) {
  EXPECT_EQ(NameFrei("  übungsUMGEBUNG ").error().Text(), "Der Name „Übungsumgebung“ ist für die Übungen reserviert.");
  // Only the whole name is reserved, not names that begin with it.
  EXPECT_TRUE(NameFrei("Übungsumgebung 2"));
}

}  // namespace
}  // namespace zelto::mandant
