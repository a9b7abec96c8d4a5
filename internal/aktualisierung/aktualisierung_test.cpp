/*
 * Runs the update download against a local test service and checks the file it leaves, the
 * progress it reports and the error texts, then covers setup naming and the age-based clean-up on
 * their own. The fixture starts the service and points TMPDIR below the service's folder, so the
 * update folder lands there and not in the user's real temp folder. Each download test publishes
 * an offer first and takes address, digest and size from it.
 */
#include "internal/aktualisierung/aktualisierung.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "internal/online/testdienst.h"

namespace zelto::aktualisierung {
namespace {

namespace fs = std::filesystem;

class LadenTest : public ::testing::Test {
 protected:
  // The skip returns from SetUp at once, so a null service is not dereferenced below and the test
  // body does not run. TearDown still runs then, and unsetting a variable that was not set is
  // harmless.
  void SetUp() override {
    dienst = online::test::Testdienst::Starten();
    if (!dienst) GTEST_SKIP() << "python3 oder openssl fehlen";
    tmp = dienst->Ordner() + "/tmp";
    fs::create_directories(tmp);
    fs::permissions(tmp, fs::perms::owner_all);
    setenv("TMPDIR", tmp.c_str(), 1);
    // 600,004 bytes in all, well above the 100,000 announced in the "zu viel" case.
    inhalt = std::string(600'000, 'x') + "ende";
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  struct Lauf {
    Ergebnis<std::string> pfad;
    std::vector<std::pair<int64_t, int64_t>> fortschritt;
  };
  // The path starts as a failure only to have a value until the download's result replaces it. The
  // callback writes into the local result by reference, which outlives the call.
  Lauf laden(const online::Versionsinfo& v) {
    Lauf l{Fehlschlag(""), {}};
    l.pfad = Laden(online::OhneFrist(), dienst->Client().OhneZeitlimit(), v.Download, v.SHA256, v.Groesse,
                   [&](int64_t a, int64_t b) { l.fortschritt.emplace_back(a, b); }, v.Aktuell);
    return l;
  }
  bool teilDa(const std::string& version) { return fs::exists(Ordner() + "/" + SetupName(version) + ".teil"); }

  std::unique_ptr<online::test::Testdienst> dienst;
  std::string tmp, inhalt;
};

TEST_F(LadenTest, VollstaendigGeprueftUndDannWiederverwendet) {
  auto v = dienst->Angebot("0.9.33", inhalt);
  auto l = laden(v);
  ASSERT_TRUE(l.pfad) << l.pfad.error().Text();
  EXPECT_EQ(*l.pfad, Ordner() + "/Zelto-Setup-0.9.33");
  EXPECT_EQ(fs::file_size(*l.pfad), inhalt.size());
  // Equality on the masked bits also proves that group and others have no rights, for the file as
  // for the folder.
  EXPECT_EQ(fs::status(*l.pfad).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(Ordner()).permissions() & fs::perms::all, fs::perms::owner_all);
  ASSERT_GE(l.fortschritt.size(), 2u);
  EXPECT_EQ(l.fortschritt.back().first, static_cast<int64_t>(inhalt.size()));
  EXPECT_EQ(l.fortschritt.back().second, static_cast<int64_t>(inhalt.size()));
  EXPECT_EQ(dienst->Anfragen().back()["kopf"]["User-Agent"], "Zelto-Update");

  // The request count is taken before the second run, so an unchanged count proves that the
  // complete file was reused. Reuse still reports progress, exactly once and with loaded equal to
  // total.
  size_t anfragen = dienst->Anfragen().size();
  auto wieder = laden(v);
  ASSERT_TRUE(wieder.pfad);
  EXPECT_EQ(dienst->Anfragen().size(), anfragen) << "no second download";
  ASSERT_EQ(wieder.fortschritt.size(), 1u);
  EXPECT_EQ(wieder.fortschritt[0].first, wieder.fortschritt[0].second);
}

TEST_F(LadenTest, FalscheMengenUndAntwortenHinterlassenNichts) {
  auto v = dienst->Angebot("1.2.3", inhalt);
  const std::string digest =
      "Die heruntergeladene Datei stimmt nicht mit der Signatur des Herstellers überein – sie wird nicht "
      "ausgeführt.";
  // Size and digest are held per case, apart from the offer, so that the announcement can be made
  // to disagree with what the route serves.
  struct Fall {
    const char* name;
    Json route;
    int64_t groesse;
    std::string sha, fehler;
  } faelle[] = {
      // more than announced: cut off as soon as the count passes the size
      {"zu viel", Json{{"datei", dienst->Ordner() + "/setup-1.2.3"}}, 100'000, v.SHA256,
       "Die Datei ist größer als angekündigt – Download abgebrochen."},
      {"zu wenig", Json{{"datei", dienst->Ordner() + "/setup-1.2.3"}, {"senden", 1000}}, v.Groesse, v.SHA256, digest},
      {"anderer Inhalt", Json{{"body", std::string(inhalt.size(), 'y')}}, v.Groesse, v.SHA256, digest},
      {"leer", Json{{"body", ""}}, v.Groesse, v.SHA256, digest},
      {"HTTP 404", Json{{"status", 404}, {"body", "weg"}}, v.Groesse, v.SHA256, "Download nicht möglich: HTTP 404"},
  };
  // The download is called directly because the fixture's helper would pass the offer's own size
  // and digest. The null progress callback is covered along the way. The "anderer Inhalt" body has
  // the announced 600,004 bytes, so only the digest can reject it.
  for (const auto& f : faelle) {
    dienst->Route("/download/zelto-1.2.3", f.route);
    auto l = Laden(online::OhneFrist(), dienst->Client(), v.Download, f.sha, f.groesse, nullptr, v.Aktuell);
    ASSERT_FALSE(l) << f.name;
    EXPECT_EQ(l.error().Text(), f.fehler) << f.name;
    EXPECT_FALSE(teilDa("1.2.3")) << f.name;
    EXPECT_FALSE(fs::exists(Ordner() + "/" + SetupName("1.2.3"))) << f.name;
  }
  // Only the start of the message is compared, since the rest depends on how the connection fails.
  auto l = Laden(online::OhneFrist(), dienst->Client(), "https://127.0.0.1:1/download/x", v.SHA256, v.Groesse,
                 nullptr, "1.2.3");
  ASSERT_FALSE(l);
  EXPECT_TRUE(l.error().Text().starts_with("Download nicht möglich: ")) << l.error().Text();
}

TEST(Namen, SetupName) {
  EXPECT_EQ(SetupName("0.9.33-rc1"), "Zelto-Setup-0.9.33-rc1");
  // Replacement goes by character, not by byte: "ä" takes two bytes in UTF-8 but gives one
  // underscore, so slash, "ä" and space make three.
  EXPECT_EQ(SetupName("../ä b"), "Zelto-Setup-..___b");
}

TEST(Aufraeumen, AlterEntscheidet) {
  // mkdtemp writes the final name into this buffer, so it must be a writable array.
  char muster[] = "/tmp/zelto-aufraeumen-XXXXXX";
  ASSERT_TRUE(mkdtemp(muster));
  setenv("TMPDIR", muster, 1);
  fs::create_directories(Ordner());
  auto jetzt = fs::file_time_type::clock::now();
  // Nine and eleven minutes lie one minute either side of the limit of ten, which leaves room for
  // a slow test run.
  for (auto [name, minuten] : std::vector<std::pair<std::string, int>>{{"neun", 9}, {"elf", 11}, {"frisch", 0}}) {
    std::ofstream(Ordner() + "/" + name) << name;
    // The temporary stream above is closed at the end of its statement, so no later write can
    // overwrite the time set here.
    fs::last_write_time(Ordner() + "/" + name, jetzt - std::chrono::minutes(minuten));
  }
  fs::create_directories(Ordner() + "/alter-ordner");
  fs::last_write_time(Ordner() + "/alter-ordner", jetzt - std::chrono::minutes(11));
  Aufraeumen();
  EXPECT_TRUE(fs::exists(Ordner() + "/neun"));
  EXPECT_TRUE(fs::exists(Ordner() + "/frisch"));
  EXPECT_FALSE(fs::exists(Ordner() + "/elf"));
  EXPECT_FALSE(fs::exists(Ordner() + "/alter-ordner"));
  fs::remove_all(muster);
  Aufraeumen();  // a missing folder does nothing
  unsetenv("TMPDIR");
}

}  // namespace
}  // namespace zelto::aktualisierung
