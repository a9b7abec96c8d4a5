#include "internal/sicherung/sicherung.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "internal/basis/json.h"

namespace fs = std::filesystem;
using namespace zelto;
using namespace zelto::sicherung;

namespace {

// Twelve characters with upper case, lower case, a digit and another character: exactly the
// minimum that PasswortPruefen accepts.
const std::string PW = "Abcdefgh2#xy";

// One growing string serves as sink and source. Writing appends at the end while reading moves
// `pos`, so a freshly assigned or constructed buffer is read from its first byte.
class Puffer : public Senke, public Quelle {
 public:
  std::string daten;
  size_t pos = 0;
  Ergebnis<> Schreiben(const uint8_t* d, size_t n) override {
    daten.append(reinterpret_cast<const char*>(d), n);
    return {};
  }
  Ergebnis<size_t> Lesen(uint8_t* z, size_t n) override {
    // `pos` never passes the size, so the difference cannot wrap. At the end n becomes 0, which is
    // the end signal a Quelle has to give.
    n = std::min(n, daten.size() - pos);
    std::memcpy(z, daten.data() + pos, n);
    pos += n;
    return n;
  }
};

// A file that cannot be opened reads as an empty string, so the tests ask fs::exists when absence
// is what matters.
std::string lies(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// The parent folders are created first because an ofstream does not create them.
void schreib(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// Reads a big-endian chunk length. The cast to uint8_t comes before the widening, since a signed
// char of 0x80 or more would otherwise smear ones over the higher bytes.
uint32_t be32(const std::string& s, size_t at) {
  auto b = [&](size_t i) { return uint32_t(static_cast<uint8_t>(s[at + i])); };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

std::string python() { return "/usr/bin/python3"; }
std::string referenz() { return std::string(ZELTO_QUELLE) + "/internal/sicherung/referenz.py"; }
// The shell command ends with 0 only if the interpreter starts and both modules import.
bool pythonDa() {
  return std::system((python() + " -c 'import argon2, cryptography' 2>/dev/null").c_str()) == 0;
}

class SicherungTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("sicherung_test_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // 5015 bytes that merely begin like a database; the tests only need them to come back
    // unchanged.
    schreib(dir / "db", "SQLite format 3" + std::string(5000, 'q'));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Uses EXPECT rather than ASSERT because the fatal macros return without a value and so fit only
  // void functions.
  Puffer erstelle(const std::string& archiv = "") {
    Puffer p;
    auto m = Erstellen(p, PW, (dir / "db").string(), archiv, "1.2.3", 7, "Firma");
    EXPECT_TRUE(m) << (m ? "" : m.error().Text());
    return p;
  }
  // The target folder is emptied before every read. Loops call this repeatedly, and files left
  // from the previous case would otherwise collide with or hide the result of the next.
  Ergebnis<Manifest> lese(std::string daten, const std::string& pw = PW, const std::string& ziel = "aus") {
    Puffer p;
    p.daten = std::move(daten);
    fs::remove_all(dir / ziel);
    fs::create_directories(dir / ziel);
    return Lesen(p, pw, (dir / ziel).string());
  }
  fs::path dir;
};

TEST_F(SicherungTest, RundreiseMitArchivOhneAufnahmedateien) {
  // b.pdf is created before a.pdf so that the order expected in the manifest must come from
  // sorting. The two .aufnahme- files, one in a subfolder and one at the top, must be left out.
  schreib(dir / "archiv/2026/b.pdf", "bbb");
  schreib(dir / "archiv/2026/a.pdf", "aaa");
  schreib(dir / "archiv/2026/.aufnahme-123", "temp");
  schreib(dir / "archiv/.aufnahme-x", "temp");
  Puffer p = erstelle((dir / "archiv").string());
  // A small area: one chunk, which is the last.
  ASSERT_EQ(be32(p.daten, 54) + 58, p.daten.size());
  auto m = lese(p.daten);
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_EQ(m->format, 1);
  EXPECT_EQ(m->programmversion, "1.2.3");
  EXPECT_EQ(m->schemaversion, 7);
  EXPECT_EQ(m->mandant, "Firma");
  // Three entries: the database first, then the archive paths in ascending order.
  ASSERT_EQ(m->dateien.size(), 3u);
  EXPECT_EQ(m->dateien[0].pfad, "zelto.db");
  EXPECT_EQ(m->dateien[1].pfad, "archiv/2026/a.pdf");
  EXPECT_EQ(m->dateien[2].pfad, "archiv/2026/b.pdf");
  EXPECT_EQ(lies(dir / "aus/archiv/2026/b.pdf"), "bbb");
  EXPECT_EQ(lies(dir / "aus/zelto.db"), lies(dir / "db"));
  EXPECT_FALSE(fs::exists(dir / "aus/archiv/2026/.aufnahme-123"));
  // The manifest is returned as a value and not left among the extracted files.
  EXPECT_FALSE(fs::exists(dir / "aus/manifest.json"));
  EXPECT_TRUE(Kopf(p = erstelle()));
}

TEST_F(SicherungTest, FehlenderArchivordnerNurDatenbankUndManifest) {
  // An archive folder that does not exist counts as one without files, not as an error.
  Puffer p = erstelle((dir / "gibtsnicht").string());
  auto m = lese(p.daten);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->dateien.size(), 1u);
  // Without a tenant name the key is left out.
  Puffer q;
  ASSERT_TRUE(Erstellen(q, PW, (dir / "db").string(), "", "v", 1, ""));
  auto m2 = lese(q.daten);
  ASSERT_TRUE(m2);
  EXPECT_EQ(m2->mandant, "");
  EXPECT_FALSE(ZuJson(*m2).contains("mandant"));
}

TEST_F(SicherungTest, KopfUndFalscheDateien) {
  // Anything shorter than the 54-byte header is no backup at all, even the complete 16-byte magic
  // on its own. The last input is long enough at 76 bytes but differs in one letter of the magic.
  for (std::string s : {std::string(""), std::string("ZELTO-SICHERUNG"), std::string("ZELTO-SICHERUNG\n"),
                        std::string(53, 'x'), "ZELTO-SICHERUNX\n" + std::string(60, '\0')}) {
    auto m = lese(s);
    ASSERT_FALSE(m);
    EXPECT_TRUE(m.error().Ist(ErrKeineSicherung)) << s.size() << m.error().Text();
  }
  Puffer kurz;
  kurz.daten = "ZELTO-SICHER";
  EXPECT_FALSE(Kopf(kurz));
  Puffer gut;
  // Kopf is content with the 16 magic bytes, where Lesen would refuse this same input.
  gut.daten = "ZELTO-SICHERUNG\n";
  EXPECT_TRUE(Kopf(gut));
}

// Every change to a valid file, and what the reader answers.
TEST_F(SicherungTest, Manipulationsmatrix) {
  const std::string gut = erstelle().daten;
  // Stores v big-endian by filling from the last byte backwards: 8191 becomes 00 00 1F FF. The
  // header offsets used below are 16 for the format, 17 for the passes, 21 for the memory and 25
  // for the lanes.
  auto setze32 = [](std::string s, size_t at, uint32_t v) {
    for (int i = 3; i >= 0; --i, v >>= 8) s[at + i] = static_cast<char>(v & 0xFF);
    return s;
  };
  // Flips a single bit, the smallest change the authentication has to notice.
  auto kippe = [](std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 1);
    return s;
  };
  std::string format2 = gut;
  format2[16] = 2;
  std::string lanes0 = gut, lanes9 = gut;
  lanes0[25] = 0;
  lanes9[25] = 9;
  // `erwartet` is null where reading should succeed, and `pw` needs naming only for the wrong
  // password.
  struct Fall {
    const char* name;
    std::string daten;
    const Fehler* erwartet;
    std::string pw = PW;
  };
  // The cost cases sit on both sides of each limit: 4 passes are tried and 5 refused, 131072 KiB
  // tried and 131073 refused. Accepted but altered costs, salt or nonce lead to a first chunk that
  // does not open, which looks the same as a wrong password. A sealed length of 15 is below the
  // 16-byte tag, and 1048593 is one above VersiegeltMax.
  std::vector<Fall> faelle = {
      {"falsches Passwort", gut, &ErrPasswortFalsch, "Abcdefgh2#xz"},
      {"Format 2", format2, &ErrNeuereVersion},
      // Costs from the unauthenticated header beyond what the writer uses
      // (3 passes, 64 MiB, 4 lanes) and a small margin: refused before any
      // key derivation, so a wrong password is never what they answer.
      {"Zeitkosten 0", setze32(gut, 17, 0), &ErrKeineSicherung},
      {"Zeitkosten 5", setze32(gut, 17, 5), &ErrKeineSicherung},
      {"Zeitkosten 20", setze32(gut, 17, 20), &ErrKeineSicherung},
      {"Speicher 8191", setze32(gut, 21, 8191), &ErrKeineSicherung},
      {"Speicher 131073", setze32(gut, 21, 131073), &ErrKeineSicherung},
      {"Speicher 1 GiB", setze32(gut, 21, 1048576), &ErrKeineSicherung},
      {"Lanes 0", lanes0, &ErrKeineSicherung},
      {"Lanes 9", lanes9, &ErrKeineSicherung},
      {"Zeitkosten 4", setze32(gut, 17, 4), &ErrPasswortFalsch},
      {"Speicher 128 MiB", setze32(gut, 21, 131072), &ErrPasswortFalsch},
      {"Salz", kippe(gut, 30), &ErrPasswortFalsch},
      {"Noncebasis", kippe(gut, 50), &ErrPasswortFalsch},
      {"Zeitkosten 2", setze32(gut, 17, 2), &ErrPasswortFalsch},
      {"Chiffrat", kippe(gut, 70), &ErrPasswortFalsch},
      {"Tag", kippe(gut, gut.size() - 1), &ErrPasswortFalsch},
      {"angehängtes Byte", gut + "x", &ErrUnvollstaendig},
      {"abgeschnitten", gut.substr(0, gut.size() - 1), &ErrUnvollstaendig},
      {"nur Kopf", gut.substr(0, 54), &ErrUnvollstaendig},
      {"Länge 15", setze32(gut, 54, 15), &ErrUnvollstaendig},
      {"Länge zu groß", setze32(gut, 54, 1048593), &ErrUnvollstaendig},
  };
  for (const auto& f : faelle) {
    auto m = lese(f.daten, f.pw);
    ASSERT_FALSE(m) << f.name;
    EXPECT_TRUE(m.error().Ist(*f.erwartet)) << f.name << ": " << m.error().Text();
    // Beyond the identity, the text must match exactly, so no detail may be appended in these
    // cases.
    EXPECT_EQ(m.error().Text(), f.erwartet->Text()) << f.name;
  }
  // Verifying alone (no target folder) gives the same verdicts and writes
  // nothing anywhere.
  fs::remove_all(dir / "aus");
  // Positions 16 to 18 are the altered tag, the appended byte and the cut end. They are picked by
  // index, so a case inserted further up in the table changes what is tested here.
  for (const auto& f : {faelle[16], faelle[17], faelle[18], Fall{"gut", gut, nullptr}}) {
    Puffer p;
    p.daten = f.daten;
    auto m = Lesen(p, f.pw, "");
    if (!f.erwartet) {
      ASSERT_TRUE(m) << m.error().Text();
      EXPECT_EQ(m->dateien.size(), 1u);
    } else {
      ASSERT_FALSE(m) << f.name;
      EXPECT_EQ(m.error().Text(), f.erwartet->Text()) << f.name;
    }
  }
  // The folder "aus" was removed before the loop, so a single remaining entry proves that
  // verifying created nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nur die Datenbank";
}

TEST_F(SicherungTest, SpaetererBlockBeschaedigtOderAbgeschnitten) {
  // More than 1 MiB: two chunks; the first stays intact.
  std::string gross(1500000, '\0');
  // The bytes vary with their position, so a misplaced or repeated stretch would show in the final
  // comparison.
  for (size_t i = 0; i < gross.size(); ++i) gross[i] = static_cast<char>((i * 2654435761u) >> 13);
  schreib(dir / "db", gross);
  const std::string gut = erstelle().daten;
  uint32_t l0 = be32(gut, 54);
  // A full chunk of 1048576 bytes plus the 16-byte tag.
  ASSERT_EQ(l0, 1048592u);
  // 54 + 4 + 1048592 = 1048650, where the length field of the second chunk starts. Adding 10 below
  // skips its four bytes and lands in the sealed data.
  size_t zweiter = 54 + 4 + l0;
  std::string kaputt = gut;
  kaputt[zweiter + 10] ^= 1;
  for (const auto& [name, daten] : std::vector<std::pair<std::string, std::string>>{
           {"zweiter Block", kaputt}, {"nach dem ersten Block", gut.substr(0, zweiter)}}) {
    auto m = lese(daten);
    ASSERT_FALSE(m) << name;
    // The first chunk has already opened, so the password is proven right and the answer must no
    // longer blame it.
    EXPECT_TRUE(m.error().Ist(ErrUnvollstaendig)) << name << ": " << m.error().Text();
  }
  auto m = lese(gut);
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_EQ(lies(dir / "aus/zelto.db"), gross);
}

TEST_F(SicherungTest, Passwortregel) {
  struct Fall {
    std::string pw;
    std::string fehler;
  };
  const std::string laenge = "Das Passwort muss mindestens 12 Zeichen lang sein.";
  const std::string arten = "Das Passwort braucht Groß- und Kleinbuchstaben, Ziffern und Sonderzeichen.";
  // An empty `fehler` means accepted. Length counts code points, not bytes, and letters outside
  // ASCII fill the place of the special character.
  for (const auto& f : std::vector<Fall>{
           {"Abcdefg2#xy", laenge},                 // 11 characters
           {"Äbcdefg2#xy", laenge},                 // 11 code points, 12 bytes
           {"Abcdefgh2xyz", arten},                 // no other character
           {"abcdefgh2#xy", arten},                 // no upper case
           {"Abcdefgh #xy", arten},                 // no digit
           {"Abcdefgh2 xy", ""},                    // a blank is another character
           {"Abcdefgh2äxy", ""},                    // so is an umlaut
           {"ÄBCDEFGH2#xy", ""},
           {"ÄÖÜäöüßéèêëa", arten},
       }) {
    auto r = PasswortPruefen(f.pw);
    EXPECT_EQ(r ? "" : r.error().Text(), f.fehler) << f.pw;
  }
  // The rule holds before anything is written.
  Puffer p;
  // A refused password must leave the sink untouched, without even a header.
  auto m = Erstellen(p, "kurz", (dir / "db").string(), "", "v", 1, "");
  ASSERT_FALSE(m);
  EXPECT_EQ(p.daten.size(), 0u);
}

TEST(PasswortErzeugen, KlassenUndVerboteneZeichen) {
  // The alphabets leave out I, O, l, 0 and 1. Every generated password needs a hit in each of the
  // four.
  const std::string klassen[] = {"ABCDEFGHJKLMNPQRSTUVWXYZ", "abcdefghijkmnopqrstuvwxyz", "23456789",
                                 "!#$%&*+-=?@_"};
  std::set<std::string> gesehen;
  for (int i = 0; i < 300; ++i) {
    std::string p = PasswortErzeugen();
    ASSERT_EQ(p.size(), 12u);
    for (const auto& k : klassen) EXPECT_NE(p.find_first_of(k), std::string::npos) << p;
    EXPECT_EQ(p.find_first_of("IOl01"), std::string::npos) << p;
    EXPECT_TRUE(PasswortPruefen(p)) << p;
    gesehen.insert(p);
  }
  // A repeat among 300 random passwords is so unlikely that one would point to a broken random
  // source.
  EXPECT_EQ(gesehen.size(), 300u);
  // zufall stays in range and reaches both ends.
  std::set<uint32_t> werte;
  // With 2000 draws for seven values, missing one by chance is practically impossible.
  for (int i = 0; i < 2000; ++i) werte.insert(zufall(7));
  EXPECT_EQ(werte, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
}

// ------------------------------------------------------------ against the reference

class ReferenzTest : public SicherungTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so neither the folder nor the test body is reached without
    // Python.
    if (!pythonDa()) GTEST_SKIP() << "python3-argon2/python3-cryptography fehlen";
    SicherungTest::SetUp();
  }
  // Each call overwrites py.out, so its content must be read before the next one. The arguments
  // pass through the shell, and callers quote them themselves.
  int py(const std::string& args) {
    return std::system((python() + " " + referenz() + " " + args + " >" + (dir / "py.out").string()).c_str());
  }
  // A container around a crafted tar, written by the reference with low costs.
  std::string verpackt(const std::string& fall) {
    // The tar is built first and sealed second, with 1 pass, 8192 KiB and 1 lane. The memory
    // cannot go lower, as the reader refuses 8191.
    EXPECT_EQ(py("tar '" + fall + "' " + (dir / "t.tar").string()), 0);
    EXPECT_EQ(py("schreiben '" + PW + "' " + (dir / "t.tar").string() + " " + (dir / "t.zs").string() +
                 " 1 8192 1"),
              0);
    return lies(dir / "t.zs");
  }
};

TEST_F(ReferenzTest, ReferenzLiestUnsereSicherung) {
  schreib(dir / "archiv/x/y.pdf", std::string(3000, 'y'));
  // With its suffix the name has 124 characters, more than the 100 of the classic tar name field.
  schreib(dir / "archiv" / (std::string(120, 'n') + ".pdf"), "lang");  // needs a pax header
  Puffer p = erstelle((dir / "archiv").string());
  schreib(dir / "ours.zs", p.daten);
  ASSERT_EQ(py("lesen '" + PW + "' " + (dir / "ours.zs").string() + " " + (dir / "ref").string()), 0)
      << lies(dir / "py.out");
  auto j = JsonLesen(lies(dir / "py.out"));
  ASSERT_TRUE(j);
  // The database and the two archive files.
  EXPECT_EQ((*j)["manifest"]["dateien"].size(), 3u);
  // A modification time with a fraction of a second travels in a pax header.
  EXPECT_EQ((*j)["pax"]["zelto.db"], Json::array({"mtime"}));
  // GNU tar reads the stream as pax too.
  if (std::system("command -v tar >/dev/null") == 0) {
    std::string cmd = "tar --format=pax -tvf " + (dir / "ref/strom.tar").string() + " >" +
                      (dir / "tar.out").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << lies(dir / "tar.out");
    EXPECT_NE(lies(dir / "tar.out").find(std::string(120, 'n')), std::string::npos);
  }
}

TEST_F(ReferenzTest, WirLesenDieReferenz) {
  std::string s = verpackt("gesaeubert");
  auto m = lese(s);
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_TRUE(fs::exists(dir / "aus/zelto.db"));
  // Writer-made with the full costs as well.
  ASSERT_EQ(py("schreiben '" + PW + "' " + (dir / "t.tar").string() + " " + (dir / "voll.zs").string()), 0);
  EXPECT_TRUE(lese(lies(dir / "voll.zs")));
}

TEST_F(ReferenzTest, EinMebibyteTarGibtZweiBloecke) {
  std::string s = verpackt("mib");
  // A tar of exactly one chunk's size: the full chunk is followed by an empty last one that
  // consists of its tag alone, hence the length 16 and a total of 1048670 bytes.
  ASSERT_EQ(lies(dir / "t.tar").size(), size_t{1} << 20);
  ASSERT_EQ(be32(s, 54), 1048592u);
  ASSERT_EQ(be32(s, 54 + 4 + 1048592), 16u);
  ASSERT_EQ(s.size(), 54 + 4 + 1048592 + 4 + 16u);
  auto m = lese(s);
  ASSERT_TRUE(m) << m.error().Text();
}

TEST_F(ReferenzTest, BoeseTarsInGueltigenContainern) {
  struct Fall {
    std::string fall;
    bool ok;
    std::string text;  // expected start of the error text
  };
  const std::string unv = ErrUnvollstaendig.Text();
  // Every container is correctly sealed, so decryption succeeds and the checks on the tar and
  // manifest alone decide. Links are passed over without an error, while bad paths, duplicates and
  // wrong sums end the reading.
  for (const auto& f : std::vector<Fall>{
           {"../x", false, unv},
           {"/zelto.db", false, unv},
           {"archiv/x..y", false, unv},
           {"daten/x", false, unv},
           // A German sentence, not the file system's "…/zelto.db: File exists".
           {"doppelt", false, unv + " Die Datei „zelto.db“ ist darin mehrfach enthalten."},
           {"links", true, ""},
           {"gesaeubert", true, ""},
      {"format0", false, unv},
           {"ohne-manifest", false, unv},
           {"ohne-db", false, unv},
           {"falsche-summe", false, unv + " (archiv/a)"},
           {"format2", false, ErrNeuereVersion.Text()},
       }) {
    auto m = lese(verpackt(f.fall));
    EXPECT_EQ(bool(m), f.ok) << f.fall;
    if (!m) {
      EXPECT_TRUE(m.error().Text().starts_with(f.text)) << f.fall << ": " << m.error().Text();
    }
    // "../x" taken from the target folder "aus" would land here, one level up.
    EXPECT_FALSE(fs::exists(dir / "x")) << f.fall;
    EXPECT_FALSE(fs::exists(dir / "aus/archiv/sym")) << f.fall;
    EXPECT_FALSE(fs::exists(dir / "aus/archiv/hart")) << f.fall;
    EXPECT_FALSE(fs::exists(dir / "aus/daten")) << f.fall;
  }
}

}  // namespace
