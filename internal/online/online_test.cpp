#include "internal/online/online.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/online/testdienst.h"

namespace zelto::online {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the checks see the bytes exactly as they were written. A file that
// cannot be opened yields an empty string.
std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class SpeicherTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running in parallel apart, and the
  // removal clears what an aborted run with the same id left. The folder is deliberately not
  // created: the first access of the store has to do that.
  void SetUp() override {
    ordner = fs::temp_directory_path() / ("zelto-online-" + std::to_string(getpid()));
    fs::remove_all(ordner);
    pfad = (ordner / "installation.json").string();
  }
  void TearDown() override { fs::remove_all(ordner); }
  fs::path ordner;
  std::string pfad;
};

TEST_F(SpeicherTest, ErsterZugriffLegtNummerAnUndSchreibtNurZweiSchluessel) {
  Speicher s(pfad);
  auto z = s.Laden();
  ASSERT_TRUE(z) << z.error().Text();
  // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters. Index 14 follows 8 digits,
  // a hyphen, 4 digits and a hyphen, and holds the version digit, here 4 for a random id.
  EXPECT_EQ(z->Installation.size(), 36u);
  EXPECT_EQ(z->Installation[14], '4');
  auto j = Json::parse(lesen(pfad));
  // Unset members are left out, but the consent is written even while empty. An alphabetically
  // sorted object would begin with "einwilligung", so the first key also shows that the writing
  // order survives.
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j.begin().key(), "installation");
  EXPECT_EQ(j["einwilligung"], "");
  EXPECT_NE(lesen(pfad).back(), '\n');
  // Folder and file belong to the owner alone, 0700 and 0600. The mask drops special bits such as
  // set-group-id, which a parent folder may pass on.
  EXPECT_EQ(fs::status(ordner).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(pfad).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The next read keeps the id.
  EXPECT_EQ(s.Laden()->Installation, z->Installation);
}

TEST_F(SpeicherTest, UngueltigeNummerWirdErsetztUndGeschrieben) {
  // Four near misses: no UUID at all, upper-case digits, version digit 5 instead of 4, and a
  // leading space. An id is therefore accepted only in its exact lower-case form and is not
  // normalised.
  for (std::string alt : {"keine-uuid", "0F8FAD5B-D9CB-469F-A165-70867728950E",
                          "0f8fad5b-d9cb-569f-a165-70867728950e", " 0f8fad5b-d9cb-469f-a165-70867728950e"}) {
    fs::create_directories(ordner);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store reads it.
    std::ofstream(pfad) << Json{{"installation", alt}, {"einwilligung", "ja"}}.dump();
    Speicher s(pfad);
    auto z = s.Laden();
    ASSERT_TRUE(z);
    EXPECT_NE(z->Installation, alt);
    EXPECT_EQ(z->Einwilligung, "ja");
    // Reading alone must already persist the new id, otherwise each start would report as another
    // installation. The consent beside it survives the replacement.
    EXPECT_EQ(Json::parse(lesen(pfad))["installation"], z->Installation) << alt;
  }
  std::ofstream(pfad) << R"({"installation":"0f8fad5b-d9cb-469f-a165-70867728950e","einwilligung":""})";
  EXPECT_EQ(Speicher(pfad).Laden()->Installation, "0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST_F(SpeicherTest, BeschaedigteDateiStopptJedenLeserUndBleibtStehen) {
  fs::create_directories(ordner);
  // Broken syntax, a member of the wrong type, and well-formed JSON that is 100 arrays deep with
  // no object at its root. All three must fail alike.
  for (std::string kaputt : std::vector<std::string>{"{nicht json", R"({"einwilligung": 5})", std::string(100, '[') + std::string(100, ']')}) {
    std::ofstream(pfad) << kaputt;
    Speicher s(pfad);
    auto z = s.Laden();
    ASSERT_FALSE(z);
    EXPECT_TRUE(z.error().Text().starts_with("installation.json: ")) << z.error().Text();
    bool angewandt = false;
    // A failed read must stop the change before the callback runs. Otherwise a default state would
    // be written over a file that might still be repaired by hand.
    auto a = s.Aendern([&](Zustand&) { angewandt = true; });
    EXPECT_TRUE(a.fehler);
    EXPECT_FALSE(angewandt);
    EXPECT_EQ(lesen(pfad), kaputt);
  }
}

TEST_F(SpeicherTest, AendernSchreibtFelderInDerFestenReihenfolge) {
  Speicher s(pfad);
  Versionsinfo v{"0.9.33", "https://x.example/download/a", "", "ab", 0, ""};
  // The news member is set first here yet expected last in the file, so the order comes from the
  // writer and not from the order of assignment.
  auto a = s.Aendern([&](Zustand& z) {
    z.NeuigkeitenGesehen = "0.9.32";
    z.UpdatePruefen = false;
    z.Neu = v;
    // A notice cut at 500 bytes right inside a character of two bytes.
    z.Neu->Hinweis = KuerzenUtf8(std::string(499, 'a') + "ä", 500);
  });
  ASSERT_FALSE(a.fehler) << a.fehler->Text();
  auto j = Json::parse(lesen(pfad));
  std::vector<std::string> schluessel;
  for (auto& [k, w] : j.items()) schluessel.push_back(k);
  EXPECT_EQ(schluessel, (std::vector<std::string>{"installation", "einwilligung", "updatePruefen", "neu",
                                                   "neuigkeitenGesehen"}));
  EXPECT_EQ(j["updatePruefen"], false);
  // 499 bytes of "a" and the two bytes of "ä" make 501. A plain cut at 500 would keep half of the
  // character, so the cut falls back to 499.
  EXPECT_EQ(j["neu"]["hinweis"].get<std::string>().size(), 499u);
  // A size of 0 counts as not given and is left out.
  EXPECT_FALSE(j["neu"].contains("groesse"));
  // An explicit false has to survive the round trip, since an absent switch reads as true in
  // `UpdateAn`.
  EXPECT_FALSE(s.Laden()->UpdateAn());
}

TEST(Kuerzen, SchneidetNurZwischenZeichen) {
  // The limits count bytes: "ä" takes 2, "€" 3 and the emoji 4. "a€b" at 3 gives "a", because "€"
  // would end at byte 4. When not even the first character fits, the result is empty.
  struct Fall {
    std::string text;
    size_t n;
    std::string erwartet;
  } faelle[] = {
      {"abc", 5, "abc"},          {"abcdef", 3, "abc"},
      {"aä", 2, "a"},             {"aä", 3, "aä"},
      {"a€b", 3, "a"},            {"a€b", 4, "a€"},
      {"😀x", 3, ""},            {"😀x", 4, "😀"},
  };
  for (const auto& f : faelle) EXPECT_EQ(KuerzenUtf8(f.text, f.n), f.erwartet) << f.text << " " << f.n;
}

TEST(Versionen, ReleaseUndReihenfolge) {
  // A release has three numeric parts and may carry a non-empty suffix after a hyphen. The suffix
  // "ci.5" excludes a build, while "c" and "Ci5" do not, so the match is case-sensitive and needs
  // both letters.
  for (auto [v, r] : std::vector<std::pair<std::string, bool>>{{"0.9.32", true},
                                                                {"0.9.32-rc1", true},
                                                                {"0.9.32-c", true},
                                                                {"0.9.32-ci.5", false},
                                                                {"0.9.32-Ci5", true},
                                                                {"entwicklung", false},
                                                                {"1.0", false},
                                                                {"0.9.32-", false},
                                                                {"0.9.32+x", false}})
    EXPECT_EQ(Release(v), r) << v;
  // Parts compare as numbers, so 0.10.0 beats 0.9.99, and a final version beats its own rc.
  // Surrounding spaces are ignored. A malformed "1.0" is never newer, even though its number is
  // higher. The 20-digit part does not fit in 64 bits and must still compare as larger.
  struct Fall {
    const char *a, *b;
    bool neuer;
  } faelle[] = {
      {"0.9.33", "0.9.32", true},     {"0.9.32", "0.9.32-rc1", true},   {"0.9.32-rc1", "0.9.32", false},
      {"0.10.0", "0.9.99", true},     {" 1.0.0 ", "0.9.32", true},      {"1.0", "0.9.32", false},
      {"0.9.32", "0.9.32", false},    {"0.9.32-rc2", "0.9.32-rc1", true}, {"0.9.32-rc1", "0.9.32-rc1", false},
      {"0.9.32", "0.9.33", false},    {"99999999999999999999.0.0", "1.0.0", true},
  };
  for (const auto& f : faelle) EXPECT_EQ(Neuer(f.a, f.b), f.neuer) << f.a << " vs " << f.b;
}

TEST(Regeln, AnlassPruefungUndNeuigkeiten) {
  using namespace std::chrono;
  auto mitternacht = sys_days{year{2026} / 12 / 1};
  Zustand z;
  z.Einwilligung = "ja";
  z.GemeldeteVersion = "0.9.32";
  z.LetzteMeldung = "2026-12-01";
  // The interval is 30 full days: 29 days and 23 hours after the last report nothing is due, at
  // exactly 30 days it is.
  EXPECT_EQ(Anlass("0.9.32", mitternacht + days(29) + hours(23), z), "");
  EXPECT_EQ(Anlass("0.9.32", mitternacht + days(30), z), "start");
  // A changed version is reported at once, without waiting for the interval.
  EXPECT_EQ(Anlass("0.9.33", mitternacht, z), "update");
  EXPECT_EQ(Anlass("entwicklung", mitternacht + days(90), z), "");
  // A date that is not in year-month-day form counts as no usable date, so the report is due
  // although no time has passed.
  z.LetzteMeldung = "01.12.2026";
  EXPECT_EQ(Anlass("0.9.32", mitternacht, z), "start");
  // An empty reported version means that nothing was ever reported, which takes precedence over
  // the date.
  z.GemeldeteVersion = "";
  EXPECT_EQ(Anlass("0.9.32", mitternacht, z), "erststart");
  z.Einwilligung = "nein";
  EXPECT_EQ(Anlass("0.9.32", mitternacht, z), "");

  Zustand p;
  EXPECT_TRUE(PruefungFaellig("0.9.32", mitternacht, p));
  EXPECT_FALSE(PruefungFaellig("0.9.32-ci.1", mitternacht, p));
  p.LetztePruefung = "2026-12-01T00:00:00Z";
  p.UpdatePruefen = false;  // the switch does not enter the rule
  // The version query has its own interval of 24 hours, with the boundary itself already due.
  EXPECT_FALSE(PruefungFaellig("0.9.32", mitternacht + hours(23), p));
  EXPECT_TRUE(PruefungFaellig("0.9.32", mitternacht + hours(24), p));

  Zustand n;
  EXPECT_FALSE(NeuigkeitenOffen("0.9.32", n).offen);  // notice not yet confirmed
  n.HinweisStand = "2026-10-09";
  EXPECT_TRUE(NeuigkeitenOffen("0.9.32", n).offen);
  // With no version seen yet the news is open, but there is no starting version to name.
  EXPECT_EQ(NeuigkeitenOffen("0.9.32", n).seit, "");
  n.NeuigkeitenGesehen = "0.9.30";
  EXPECT_EQ(NeuigkeitenOffen("0.9.32", n).seit, "0.9.30");
  n.NeuigkeitenGesehen = "0.9.32";
  EXPECT_FALSE(NeuigkeitenOffen("0.9.32", n).offen);
  n.NeuigkeitenGesehen = "";
  EXPECT_FALSE(NeuigkeitenOffen("entwicklung", n).offen);
}

TEST(Adressen, SichereAdresse) {
  for (auto [a, ok] : std::vector<std::pair<std::string, bool>>{{"https://a", true},
                                                                 {"https:/", false},
                                                                 {"http://x.example/a", false},
                                                                 {"https://x.example/a b", false},
                                                                 {"https://x.example/\"", false},
                                                                 {"https://x.example/<", false},
                                                                 {"https://x.example/\n", false},
                                                                 {"HTTPS://x.example/", false}})
    EXPECT_EQ(SichereAdresse(a), ok) << a;
}

// The invented addresses a build carries until it gets its maker's name no
// service; any other host does, loopback included.
TEST(Adressen, Eingerichtet) {
  // The decision rests on the host alone, after user part, port, path, letter case and a closing
  // dot are set aside. Reserved names match whole labels at the end: "notexample.com" and
  // "example.company.de" pass, "pruefdienst.example.org" does not. An empty host is no service.
  for (auto [a, ok] : std::vector<std::pair<std::string, bool>>{{"https://dienst.zelto.example", false},
                                                                 {"https://DIENST.Zelto.Example./api", false},
                                                                 {"https://example.com", false},
                                                                 {"https://pruefdienst.example.org:8443/v1", false},
                                                                 {"https://nutzer@x.example.net/", false},
                                                                 {"https://host.invalid", false},
                                                                 {"https://", false},
                                                                 {"", false},
                                                                 {"https://dienst.zelto.de", true},
                                                                 {"https://example.company.de", true},
                                                                 {"https://notexample.com/", true},
                                                                 {"http://127.0.0.1:40123", true},
                                                                 {"https://[::1]:8443", true}})
    EXPECT_EQ(Eingerichtet(a), ok) << a;
}

// ------------------------------------------------------------ against the stand-in service

class DienstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dienst = test::Testdienst::Starten();
    // A skip in `SetUp` also skips the test body, so the tests may use `dienst` without checking
    // it. `TearDown` still runs, where unsetting an absent variable does no harm.
    if (!dienst) GTEST_SKIP() << "python3 oder openssl fehlen";
    // Two slashes are appended so that `Dienst` has to strip more than one.
    setenv("ZELTO_DIENST", (dienst->Basis() + "//").c_str(), 1);
  }
  void TearDown() override { unsetenv("ZELTO_DIENST"); }
  std::unique_ptr<test::Testdienst> dienst;
};

TEST_F(DienstTest, AngebotPruefen) {
  EXPECT_EQ(Dienst(), dienst->Basis());
  auto gut = dienst->Angebot("0.9.33", "setup");
  EXPECT_TRUE(UpdatePruefen(dienst->Schluessel(), gut));
  auto gross = gut;
  gross.SHA256 = "";
  // The signature is still the one made for the original digest, so the signed text must not
  // depend on the digest's letter case.
  for (char c : gut.SHA256) gross.SHA256 += static_cast<char>(std::toupper(c));
  EXPECT_TRUE(UpdatePruefen(dienst->Schluessel(), gross)) << "upper-case digest";

  const std::string signatur =
      "Die Update-Angabe ist nicht signiert oder die Signatur stimmt nicht. Bitte das Setup selbst von der "
      "Produktseite herunterladen.";
  const std::string adresse = "Die Update-Adresse liegt nicht auf dem Update-Dienst des Herstellers.";
  const std::string unvollstaendig = "Die Update-Angabe ist unvollständig.";
  // Signs the altered offer again. Without this, a changed field would already fail at the
  // signature and the check of the field itself would never be reached.
  auto signiert = [&](Versionsinfo v) {
    v.Signatur = dienst->Signieren(UpdateText(v));
    return v;
  };
  struct Fall {
    const char* name;
    Versionsinfo v;
    std::string schluessel, fehler;
  };
  Versionsinfo anders = gut, ohneSig = gut, leer = gut, null = gut, riesig = gut, fremd = gut, kurz = gut;
  anders.Aktuell = "0.9.34";
  ohneSig.Signatur = "";
  leer.Download = "";  // an unsafe address was cleared on receipt
  null.Groesse = 0;
  // 400 MiB are 400 * 1024 * 1024 = 419,430,400 bytes; this is one byte more.
  riesig.Groesse = 419'430'401;
  fremd.Download = "https://andere.example/download/zelto";
  kurz.SHA256 = "abc";
  // Offers changed without a new signature, and unusable keys, all end in the same signature
  // message. The re-signed ones get past it and show the message for their own defect.
  Fall faelle[] = {
      {"anderer Text", anders, dienst->Schluessel(), signatur},
      {"ohne Signatur", ohneSig, dienst->Schluessel(), signatur},
      {"falscher Schlüssel", gut, "P01DbFCskbtuo/uwTg5hZvvCBAndVyIXD55xtNym/Lg=", signatur},
      {"Schlüssel kein Base64", gut, "kein schluessel", signatur},
      {"geleerte Adresse", leer, dienst->Schluessel(), signatur},
      {"0 Byte", signiert(null), dienst->Schluessel(), unvollstaendig},
      {"über 400 MiB", signiert(riesig), dienst->Schluessel(), unvollstaendig},
      {"fremde Adresse", signiert(fremd), dienst->Schluessel(), adresse},
      {"kurzer Digest", signiert(kurz), dienst->Schluessel(), unvollstaendig},
  };
  for (const auto& f : faelle) {
    auto r = UpdatePruefen(f.schluessel, f.v);
    ASSERT_FALSE(r) << f.name;
    EXPECT_EQ(r.error().Text(), f.fehler) << f.name;
  }
  // Exactly 400 MiB is still accepted, so the limit is inclusive.
  auto grenze = gut;
  grenze.Groesse = 419'430'400;
  EXPECT_TRUE(UpdatePruefen(dienst->Schluessel(), signiert(grenze)));
}

TEST_F(DienstTest, Meldung) {
  Zustand z;
  z.Installation = "0f8fad5b-d9cb-469f-a165-70867728950e";
  auto k = dienst->Client();
  // Status 200 is not enough: the body must also say `ok`. The message ends in a space because the
  // service's error text, which would follow, is empty.
  dienst->Route("/api/meldung.php", Json{{"body", "{}"}});
  auto r = Melden(k, OhneFrist(), "0.9.32", "Debian GNU/Linux (12, bookworm)", "erststart", z);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Meldung abgelehnt: HTTP 200 ");
  dienst->Route("/api/meldung.php", Json{{"status", 403}, {"body", R"({"ok":false,"fehler":"gesperrt"})"}});
  EXPECT_EQ(Melden(k, OhneFrist(), "0.9.32", "x", "start", z).error().Text(), "Meldung abgelehnt: HTTP 403 gesperrt");
  dienst->Route("/api/meldung.php", Json{{"body", R"({"ok":true})"}});
  ASSERT_TRUE(Melden(k, OhneFrist(), "0.9.32", "Debian", "update", z));
  auto a = dienst->Anfragen().back();
  EXPECT_EQ(a["methode"], "POST");
  EXPECT_EQ(a["kopf"]["User-Agent"], "Zelto/0.9.32");
  EXPECT_EQ(a["kopf"]["Content-Type"], "application/json");
  // Equality of the whole object also proves that the report carries nothing beyond these four
  // members.
  EXPECT_EQ(Json::parse(a["rumpf"].get<std::string>()),
            Json::parse(R"({"installation":"0f8fad5b-d9cb-469f-a165-70867728950e","version":"0.9.32",
                           "windows":"Debian","anlass":"update"})"));
  // Without the run's certificate the server is not trusted.
  EXPECT_FALSE(Melden(Klient{}, OhneFrist(), "0.9.32", "x", "start", z));
}

TEST_F(DienstTest, Versionsabfrage) {
  auto k = dienst->Client();
  // An unsafe download address is emptied, but the rest of the answer stays valid. The notice of
  // 498 + 3 = 501 bytes loses its whole last character. A wrong type, nesting of 70 levels or a
  // notice of 70,000 characters makes the answer unreadable as a whole instead of being shortened.
  struct Fall {
    Json antwort;
    std::string download, hinweis, fehler;
  } faelle[] = {
      {Json{{"body", R"({"aktuell":" 0.9.33 ","download":"https://x.example/download/a","hinweis":"neu"})"}},
       "https://x.example/download/a", "neu", ""},
      {Json{{"body", R"({"aktuell":"0.9.33","download":"http://x.example/download/a"})"}}, "", "", ""},
      {Json{{"body", R"({"aktuell":"0.9.33","download":"https://x.example/a b"})"}}, "", "", ""},
      {Json{{"body", Json{{"aktuell", "0.9.33"}, {"hinweis", std::string(498, 'h') + "€"}}.dump()}}, "",
       std::string(498, 'h'), ""},
      {Json{{"status", 500}, {"body", "{}"}}, "", "", "Versionsabfrage: HTTP 500"},
      {Json{{"body", "kein json"}}, "", "", "Versionsabfrage nicht lesbar: "},
      {Json{{"body", R"({"aktuell":"0.9.33","groesse":"viel"})"}}, "", "", "Versionsabfrage nicht lesbar: "},
      {Json{{"body", std::string(70, '[') + std::string(70, ']')}}, "", "", "Versionsabfrage nicht lesbar: "},
      {Json{{"body", R"({"aktuell":"0.9.33","hinweis":")" + std::string(70000, 'x') + "\"}"}}, "", "",
       "Versionsabfrage nicht lesbar: "},
  };
  for (const auto& f : faelle) {
    dienst->Route("/api/version.json", f.antwort);
    auto v = VersionAbrufen(k, OhneFrist(), "0.9.32");
    // An empty `fehler` marks a case that must succeed. Errors are compared by their beginning
    // only, as the parser's own wording may follow.
    if (!f.fehler.empty()) {
      ASSERT_FALSE(v) << f.antwort.dump().substr(0, 80);
      EXPECT_TRUE(v.error().Text().starts_with(f.fehler)) << v.error().Text();
      continue;
    }
    ASSERT_TRUE(v) << v.error().Text();
    EXPECT_EQ(v->Aktuell, "0.9.33");
    EXPECT_EQ(v->Download, f.download);
    EXPECT_EQ(v->Hinweis, f.hinweis);
  }
  auto a = dienst->Anfragen().back();
  // Asks caches on the way to check with the service first, so that a new version is not hidden by
  // an old answer.
  EXPECT_EQ(a["kopf"]["Cache-Control"], "no-cache");
  EXPECT_EQ(a["kopf"]["User-Agent"], "Zelto/0.9.32");
}

}  // namespace
}  // namespace zelto::online
