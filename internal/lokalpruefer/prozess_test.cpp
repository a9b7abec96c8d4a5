// How the local checker runs its program and reads what comes back, with a
// stand-in for the validator's command line run by a real Java runtime. The
// stand-in judges no invoice: a marker in the checked file picks which output
// it produces, and it fails when started with other arguments or with
// JAVA_TOOL_OPTIONS not empty.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/version/version.h"

namespace zelto::lokalpruefer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string lesen(const fs::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

std::string sha256(const std::string& bytes) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
  std::string hex;
  char b[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", d[i]);
    hex += b;
  }
  return hex;
}

// Whether any running process has `text` in its command line.
bool prozessMit(const std::string& text) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmd = lesen(e.path() / "cmdline");
    for (char& c : cmd)
      if (c == '\0') c = ' ';
    if (cmd.find(text) != std::string::npos) return true;
  }
  return false;
}

class ProzessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ZELTO_PRUEFER_ATTRAPPE).empty() || !fs::exists(ZELTO_PRUEFER_ATTRAPPE))
      GTEST_SKIP() << "javac/jar fehlen (Debian default-jdk-headless): Attrappe nicht gebaut";
    std::string muster = (fs::temp_directory_path() / "zelto-prozesstest-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(muster.data()));
    wurzel = muster;
    // The runs' temp folders land here, so that none left behind goes unseen.
    tmp = wurzel / "tmp";
    fs::create_directories(tmp);
    alterTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ordner = wurzel / "pruefer";
    fs::create_directories(ordner);
    fs::copy_file(ZELTO_PRUEFER_ATTRAPPE, ordner / "Mustang-CLI.jar");
    pruefer.Basis = ordner.string();
  }
  void TearDown() override {
    if (wurzel.empty()) return;
    if (alterTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", alterTmp.c_str(), 1);
    fs::remove_all(wurzel);
  }
  bool tempOrdnerUebrig() const { return !fs::is_empty(tmp); }

  fs::path wurzel, tmp, ordner;
  std::string alterTmp;
  Pruefer pruefer;
};

TEST_F(ProzessTest, Scenarios) {
  struct Fall {
    std::string inhalt, name, status, fehlerart, meldung;
  };
  const Fall faelle[] = {
      {"<x>ATTRAPPE:gueltig</x>", "r.xml", "gueltig", "", ""},
      {"<x>ATTRAPPE:umschlag</x>", "r.xml", "gueltig", "", ""},
      {"<x>ATTRAPPE:fehler-trotz-gueltig</x>", "r.xml", "ungueltig", "", ""},
      {"<x>ATTRAPPE:ohne-summary</x>", "r.xml", "gueltig", "", ""},
      {"<x>ATTRAPPE:cp1252</x>", "r.xml", "ungueltig", "", ""},
      // The exit code decides nothing: a report is read all the same.
      {"<x>ATTRAPPE:exit1</x>", "r.xml", "gueltig", "", ""},
      // Standard error, a line break, standard output: the last six lines.
      // The runtime announces the (empty) JAVA_TOOL_OPTIONS on standard error.
      // The sentence first; the last lines only as details, folded away.
      {"<x>ATTRAPPE:kein-bericht</x>", "r.xml", "fehlgeschlagen", "lokal",
       "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: stderr 4 ·  · stdout 1 · stdout 2 · stdout 3 · "
       "stdout 4"},
      {"<x>ATTRAPPE:verkehrt</x>", "r.xml", "fehlgeschlagen", "lokal",
       "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: Picked up JAVA_TOOL_OPTIONS:  ·  · Vorspann "
       "</validation> · <validation><summary status=\"valid\"/> · abgeschnitten"},
      {"<x>ATTRAPPE:stumm-exit1</x>", "r.xml", "fehlgeschlagen", "lokal",
       "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: Picked up JAVA_TOOL_OPTIONS:"},
      // A run that ends at its heap or stack limit: the German finding, the
      // runtime's first line as the detail, never the stack trace.
      {"<x>ATTRAPPE:speicher</x>", "r.xml", "fehlgeschlagen", "zu_gross",
       "Die Datei ist zu groß oder zu verschachtelt, um sie zu prüfen.\n\nDetails: Terminating due to "
       "java.lang.OutOfMemoryError: Java heap space"},
      {"<x>ATTRAPPE:tief</x>", "r.xml", "fehlgeschlagen", "zu_gross",
       "Die Datei ist zu groß oder zu verschachtelt, um sie zu prüfen.\n\nDetails: Exception in thread \"main\" "
       "java.lang.StackOverflowError"},
      {"<x>ATTRAPPE:kaputt</x>", "r.xml", "fehlgeschlagen", "antwort",
       "Der Bericht des lokalen Prüfers war nicht auswertbar: XML-Syntaxfehler in Zeile 1: unerwartetes "
       "Ende-Element </warning>"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.inhalt);
    auto e = pruefer.Pruefen({}, f.name, f.inhalt);
    EXPECT_EQ(e.Status, f.status) << e.Meldung;
    EXPECT_EQ(e.Fehlerart, f.fehlerart);
    EXPECT_EQ(e.Meldung, f.meldung);
    EXPECT_EQ(e.Versuche, 1);
    EXPECT_FALSE(e.Erreicht);
    EXPECT_EQ(e.HTTPStatus, 0);
    EXPECT_EQ(e.Antwort.has_value(), f.status != "fehlgeschlagen");
    EXPECT_EQ(e.Roh.empty(), f.status == "fehlgeschlagen");
  }
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(ProzessTest, AnswerOfWrappedAndEncodedReports) {
  auto e = pruefer.Pruefen({}, "rechnung.pdf", "%PDF-1.7 ATTRAPPE:umschlag");
  ASSERT_TRUE(e.Antwort) << e.Meldung;
  EXPECT_EQ(e.Antwort->FileName, "rechnung.pdf");
  EXPECT_EQ(e.Antwort->DocumentTypeLabel, "ZUGFeRD/Factur-X (PDF/A-3 mit XML) · XRechnung");
  EXPECT_EQ(e.Antwort->RulesFired, 27);
  ASSERT_EQ(e.Antwort->Warnings.size(), 1u);
  EXPECT_EQ(e.Antwort->Warnings[0].Code, "BR-DE-21");
  EXPECT_EQ(e.Antwort->Warnings[0].Message, "Die Spezifikationskennung passt nicht");
  EXPECT_TRUE(e.Antwort->MustangReport.starts_with("<validation filename="));
  EXPECT_TRUE(e.Antwort->MustangReport.ends_with("</validation>"));
  // The raw answer is the answer as JSON.
  auto roh = validator::AntwortLesen(std::string_view(e.Roh));
  ASSERT_TRUE(roh);
  EXPECT_EQ(validator::ZuJson(*roh), validator::ZuJson(*e.Antwort));

  auto c = pruefer.Pruefen({}, "r.xml", "ATTRAPPE:cp1252");
  ASSERT_TRUE(c.Antwort);
  ASSERT_EQ(c.Antwort->Errors.size(), 1u);
  EXPECT_EQ(c.Antwort->Errors[0].Message, "Prüfung für „Käufer“");

  auto f = pruefer.Pruefen({}, "r.xml", "ATTRAPPE:fehler-trotz-gueltig");
  ASSERT_TRUE(f.Antwort);
  EXPECT_EQ(f.Antwort->Errors.at(0).Code, "BR-CO-25");
  EXPECT_EQ(f.Antwort->Errors.at(0).Message, "Fälligkeitsdatum fehlt");
}

TEST_F(ProzessTest, TimeLimitEndsEveryProcessAndLeavesNoFolder) {
  pruefer.Zeitlimit = 2s;
  std::string kennung = "zeltotest" + std::to_string(::getpid());
  auto start = std::chrono::steady_clock::now();
  auto e = pruefer.Pruefen({}, "r.xml", "ATTRAPPE:schlafen:" + kennung);
  auto dauer = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.Status, "fehlgeschlagen");
  EXPECT_EQ(e.Fehlerart, "zeit");
  EXPECT_EQ(e.Meldung, "Die lokale Prüfung dauerte länger als 2 Sekunden und wurde beendet.");
  EXPECT_FALSE(e.Antwort);
  EXPECT_LT(dauer, 5s);
  EXPECT_FALSE(prozessMit(kennung)) << "the helper the run started is still there";
  EXPECT_FALSE(prozessMit(ordner.string())) << "the Java process is still there";
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(ProzessTest, CancellationEndsTheRun) {
  std::stop_source halt;
  std::thread abbrechen([&] {
    std::this_thread::sleep_for(1s);
    halt.request_stop();
  });
  std::string kennung = "zeltoabbruch" + std::to_string(::getpid());
  auto e = pruefer.Pruefen(halt.get_token(), "r.xml", "ATTRAPPE:schlafen:" + kennung);
  abbrechen.join();
  EXPECT_EQ(e.Fehlerart, "abgebrochen");
  EXPECT_EQ(e.Meldung, "Prüfung abgebrochen.");
  EXPECT_FALSE(prozessMit(kennung));
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(ProzessTest, TwoChecksRunOneAfterTheOtherEachWithItsOwnLimit) {
  // Each run takes 1.5 s under a limit of 2.5 s: together they would overrun
  // the limit if the second one's time started with its call. A checker of
  // the folder's own (a script) keeps the runs free of a runtime's start-up.
  fs::create_directories(ordner / "jre" / "bin");
  std::ofstream(ordner / "jre" / "bin" / "java") << "#!/bin/sh\nsleep 1.5\necho '<validation></validation>'\n";
  fs::permissions(ordner / "jre" / "bin" / "java", fs::perms::owner_all);
  pruefer.Zeitlimit = 2500ms;
  validator::Ergebnis a, b;
  auto start = std::chrono::steady_clock::now();
  std::thread t1([&] { a = pruefer.Pruefen({}, "a.xml", "<a/>"); });
  std::thread t2([&] { b = pruefer.Pruefen({}, "b.xml", "<b/>"); });
  t1.join();
  t2.join();
  EXPECT_EQ(a.Status, "gueltig") << a.Meldung;
  EXPECT_EQ(b.Status, "gueltig") << b.Meldung;
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(ProzessTest, FileTypeByNameElseByContent) {
  // A checker of its own in the folder is preferred; this one reports the
  // file it was given instead of running anything.
  fs::create_directories(ordner / "jre" / "bin");
  std::ofstream(ordner / "jre" / "bin" / "java")
      << "#!/bin/sh\nfor a; do f=$a; done\n"
         "test -f \"$f\" && echo \"<validation><xml><messages><info>$f</info></messages></xml></validation>\"\n";
  fs::permissions(ordner / "jre" / "bin" / "java", fs::perms::owner_all);
  struct Fall {
    const char *name, *inhalt, *datei;
  };
  const Fall faelle[] = {
      {"R.PDF", "<x/>", "pruefling.pdf"},
      {"r.xml", "%PDF-1.7", "pruefling.xml"},
      {"r.txt", "%PDF-1.7", "pruefling.pdf"},
      {"r.txt", "%PD", "pruefling.xml"},
      {"ordner.pdf/rechnung", "<x/>", "pruefling.xml"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto e = pruefer.Pruefen({}, f.name, f.inhalt);
    ASSERT_TRUE(e.Antwort) << e.Meldung;
    ASSERT_EQ(e.Antwort->Info.size(), 1u);
    EXPECT_EQ(e.Antwort->Info[0].Message, f.datei);
  }
}

TEST_F(ProzessTest, DigestCheck) {
  const std::string echt = sha256(lesen(ordner / "Mustang-CLI.jar"));
  std::string upper = echt;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  std::string anders = echt;
  anders[10] = anders[10] == '0' ? '1' : '0';
  struct Fall {
    std::string erwartet, status;
  };
  const Fall faelle[] = {{"", "gueltig"}, {echt, "gueltig"}, {"  " + upper + "\n", "gueltig"}, {anders, "fehlgeschlagen"}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.erwartet);
    pruefer.ErwarteteJarSHA256 = f.erwartet;
    auto e = pruefer.Pruefen({}, "r.xml", "ATTRAPPE:gueltig");
    EXPECT_EQ(e.Status, f.status) << e.Meldung;
    if (f.status == "fehlgeschlagen") {
      EXPECT_EQ(e.Fehlerart, "nicht_installiert");
      EXPECT_EQ(e.Meldung, TextVeraendert);
    }
  }
  // One changed byte of the program itself.
  pruefer.ErwarteteJarSHA256 = echt;
  std::string jar = lesen(ordner / "Mustang-CLI.jar");
  jar[jar.size() / 2] ^= 1;
  std::ofstream(ordner / "Mustang-CLI.jar", std::ios::binary | std::ios::trunc) << jar;
  EXPECT_EQ(pruefer.Pruefen({}, "r.xml", "x").Meldung, TextVeraendert);
}

TEST_F(ProzessTest, StateOfTheInstallation) {
  std::ofstream(ordner / "pruefer.json") << R"({"mustang":"2.26.0","java":"17","jarSha256":"ab","quelle":"q"})";
  auto s = pruefer.Stand();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mustang, "2.26.0");
  EXPECT_EQ(s->java, "17");
  EXPECT_EQ(s->quelle, "q");
  EXPECT_EQ(pruefer.JarPfad(), (ordner / "Mustang-CLI.jar").string());
  // The engine version of the answer is the description's.
  auto e = pruefer.Pruefen({}, "r.xml", "ATTRAPPE:gueltig");
  ASSERT_TRUE(e.Antwort);
  EXPECT_EQ(e.Antwort->Engine.Version, "2.26.0");

  // An unreadable description is no error.
  std::ofstream(ordner / "pruefer.json", std::ios::trunc) << "{kaputt";
  s = pruefer.Stand();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mustang, "");

  // Without the program: not installed, and nothing is run.
  fs::remove(ordner / "Mustang-CLI.jar");
  EXPECT_FALSE(pruefer.Installiert());
  EXPECT_EQ(pruefer.Stand().error().Text(), TextNichtInstalliert);
  auto n = pruefer.Pruefen({}, "r.xml", "x");
  EXPECT_EQ(n.Fehlerart, "nicht_installiert");
  EXPECT_EQ(n.Meldung, TextNichtInstalliert);
}

}  // namespace
}  // namespace zelto::lokalpruefer

namespace zelto::lokalpruefer {
namespace {

TEST_F(ProzessTest, SilentFailureNamesTheRunError) {
  fs::create_directories(ordner / "jre" / "bin");
  std::ofstream(ordner / "jre" / "bin" / "java") << "#!/bin/sh\nexit 4\n";
  fs::permissions(ordner / "jre" / "bin" / "java", fs::perms::owner_all);
  auto e = pruefer.Pruefen({}, "r.xml", "<x/>");
  EXPECT_EQ(e.Fehlerart, "lokal");
  EXPECT_EQ(e.Meldung, "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: Java: Rückgabewert 4");
}

}  // namespace
}  // namespace zelto::lokalpruefer

namespace zelto::lokalpruefer {
namespace {

TEST(StandardBasis, DevelopmentBuildHonoursTheEnvironment) {
  const char* alt = std::getenv("ZELTO_PRUEFER");
  std::string vorher = alt ? alt : "";
  ::setenv("ZELTO_PRUEFER", "/anderswo/pruefer", 1);
  Pruefer p;
  std::string jar = p.JarPfad();
  ::unsetenv("ZELTO_PRUEFER");
  std::string ohne = StandardBasis();
  if (!vorher.empty()) ::setenv("ZELTO_PRUEFER", vorher.c_str(), 1);
  // Beside the running program otherwise (here: the test program).
  EXPECT_EQ(ohne, (fs::read_symlink("/proc/self/exe").parent_path() / "pruefer").string());
  if (version::Entwicklung())
    EXPECT_EQ(jar, "/anderswo/pruefer/Mustang-CLI.jar");
  else
    EXPECT_EQ(jar, ohne + "/Mustang-CLI.jar");
}

// ------------------------------------------------------------ batch of files

// The batch launcher beside the stand-in: its checks go through the stand-in
// of the validator's programming interface, which names its process in every
// report, so that the tests see which files shared one Java start.
class StapelTest : public ProzessTest {
 protected:
  void SetUp() override {
    ProzessTest::SetUp();
    if (IsSkipped()) return;
    if (std::string(ZELTO_PRUEFER_STAPEL).empty() || !fs::exists(ZELTO_PRUEFER_STAPEL))
      GTEST_SKIP() << "javac fehlt (Debian default-jdk-headless): Stapelprüfer nicht gebaut";
    fs::copy_file(ZELTO_PRUEFER_STAPEL, ordner / "Stapelpruefung.class");
    pruefer.ErwarteteStapelSHA256 = std::string(StapelSHA256());
  }
  static std::string prozess(const validator::Ergebnis& e) {
    if (!e.Antwort) return "";
    const std::string& b = e.Antwort->MustangReport;
    auto a = b.find("prozess=\"");
    return a == std::string::npos ? "" : b.substr(a + 9, b.find('"', a + 9) - a - 9);
  }
};

TEST_F(StapelTest, OneStartChecksEveryFileEachWithItsOwnResult) {
  auto erg = pruefer.PruefenStapel({}, {{"a.xml", "<a>ATTRAPPE:gueltig</a>"},
                                        {"B.PDF", "%PDF-1.7 ATTRAPPE:ungueltig"},
                                        {"c.xml", "<c>ATTRAPPE:ausnahme</c>"},
                                        {"d.txt", "%PDF-1.7 ATTRAPPE:gueltig"}});
  ASSERT_EQ(erg.size(), 4u);
  EXPECT_EQ(erg[0].Status, "gueltig") << erg[0].Meldung;
  EXPECT_EQ(erg[1].Status, "ungueltig") << erg[1].Meldung;
  EXPECT_EQ(erg[2].Fehlerart, "lokal");
  // What the validator printed for this file alone, as a single check reports it.
  EXPECT_EQ(erg[2].Meldung,
            "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: Datei nicht lesbar: pruefling.xml · "
            " · INFO Validator - beginne");
  EXPECT_EQ(erg[3].Status, "gueltig") << erg[3].Meldung;
  // The answers name the caller's files; the reports the checked copies.
  ASSERT_TRUE(erg[1].Antwort);
  EXPECT_EQ(erg[1].Antwort->FileName, "B.PDF");
  EXPECT_EQ(erg[1].Antwort->Errors.at(0).Code, "BR-CO-25");
  EXPECT_EQ(erg[1].Antwort->Errors.at(0).Message, "Fälligkeitsdatum fehlt");
  EXPECT_TRUE(erg[1].Antwort->MustangReport.starts_with("<validation filename=\"pruefling.pdf\""));
  EXPECT_TRUE(erg[0].Antwort->MustangReport.starts_with("<validation filename=\"pruefling.xml\""));
  EXPECT_FALSE(prozess(erg[0]).empty());
  EXPECT_EQ(prozess(erg[0]), prozess(erg[1]));
  EXPECT_EQ(prozess(erg[0]), prozess(erg[3]));
  for (const auto& e : erg) {
    EXPECT_EQ(e.Versuche, 1);
    EXPECT_EQ(e.Roh.empty(), !e.Antwort.has_value());
  }
  EXPECT_FALSE(tempOrdnerUebrig());
  EXPECT_TRUE(pruefer.PruefenStapel({}, {}).empty());
}

TEST_F(StapelTest, TwoFilesAtATimeEachWithOnlyItsOwnOutput) {
  // A PDF and an XML are taken up together; what each prints while the other
  // runs stays in its own output. The XML after them waits for the first XML.
  auto start = std::chrono::steady_clock::now();
  auto erg = pruefer.PruefenStapel({}, {{"a.xml", "<a>ATTRAPPE:paar</a>"},
                                        {"b.xml", "<b>ATTRAPPE:gueltig</b>"},
                                        {"c.pdf", "%PDF-1.7 ATTRAPPE:paar"}});
  ASSERT_EQ(erg.size(), 3u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  EXPECT_EQ(erg[0].Meldung,
            "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: ende pruefling.xml · zu zweit: pruefling.xml · "
            " · INFO Validator - beginne pruefling.xml");
  EXPECT_EQ(erg[2].Meldung,
            "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: ende pruefling.pdf · zu zweit: pruefling.pdf · "
            " · INFO Validator - beginne pruefling.pdf");
  EXPECT_EQ(erg[1].Status, "gueltig") << erg[1].Meldung;
  EXPECT_EQ(erg[1].Antwort->MustangReport.find("beginne"), std::string::npos);

  // Two files that together need more than the heap of the larger one alone
  // are checked one after the other.
  const std::string polster(600 * 1024, ' ');
  erg = pruefer.PruefenStapel({}, {{"a.xml", "<a>ATTRAPPE:paar</a>" + polster},
                                   {"c.pdf", "%PDF-1.7 ATTRAPPE:paar" + polster}});
  ASSERT_EQ(erg.size(), 2u);
  EXPECT_NE(erg[0].Meldung.find("allein: pruefling.xml"), std::string::npos) << erg[0].Meldung;
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(StapelTest, ATimeoutOrACrashFailsOnlyItsFileAndTheRestGetANewStart) {
  // The limit leaves a runtime started on a busy machine (every test
  // program at once) time to fill its heap before it is taken for a hang.
  pruefer.Zeitlimit = 8s;
  auto start = std::chrono::steady_clock::now();
  // The crash of c comes while b is still running beside it: b is not
  // blamed for it.
  auto erg = pruefer.PruefenStapel({}, {{"a.xml", "ATTRAPPE:gueltig"},
                                        {"b.xml", "ATTRAPPE:schlafen"},
                                        {"c.xml", "ATTRAPPE:absturz"},
                                        {"d.xml", "ATTRAPPE:gueltig"},
                                        {"e.xml", "ATTRAPPE:speicher"},
                                        {"f.xml", "ATTRAPPE:gueltig"}});
  auto dauer = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(erg.size(), 6u);
  // A file that fills the heap ends its runtime at the limit: the German
  // finding for it alone, the next file in a new start.
  EXPECT_EQ(erg[4].Fehlerart, "zu_gross");
  EXPECT_EQ(erg[4].Meldung,
            "Die Datei ist zu groß oder zu verschachtelt, um sie zu prüfen.\n\nDetails: Terminating due to "
            "java.lang.OutOfMemoryError: Java heap space");
  EXPECT_EQ(erg[5].Status, "gueltig") << erg[5].Meldung;
  EXPECT_EQ(erg[0].Status, "gueltig") << erg[0].Meldung;
  EXPECT_EQ(erg[1].Fehlerart, "zeit");
  EXPECT_EQ(erg[1].Meldung, "Die lokale Prüfung dauerte länger als 8 Sekunden und wurde beendet.");
  EXPECT_EQ(erg[2].Fehlerart, "lokal");
  EXPECT_TRUE(erg[2].Meldung.starts_with("Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: Absturz bei pruefling.xml"))
      << erg[2].Meldung;
  EXPECT_EQ(erg[3].Status, "gueltig") << erg[3].Meldung;
  // Three starts: the first ended by the time limit, the second by the crash.
  EXPECT_NE(prozess(erg[0]), prozess(erg[3]));
  EXPECT_LT(dauer, 40s);
  EXPECT_FALSE(prozessMit(ordner.string())) << "a Java process is still there";
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(StapelTest, AFileThatFillsTheHeapAfterOthersIsCheckedInAStartOfItsOwn) {
  // The heap was full of what the files before it left behind: the file is
  // checked again as the first of a new start, and passes there. (Files too
  // large to share the heap, so that the start checks one at a time.)
  const std::string polster(600 * 1024, ' ');
  auto erg = pruefer.PruefenStapel({}, {{"a.xml", "ATTRAPPE:gueltig" + polster},
                                        {"b.xml", "ATTRAPPE:speicher-nach" + polster},
                                        {"c.xml", "ATTRAPPE:gueltig"}});
  ASSERT_EQ(erg.size(), 3u);
  EXPECT_EQ(erg[0].Status, "gueltig") << erg[0].Meldung;
  EXPECT_EQ(erg[1].Status, "gueltig") << erg[1].Meldung;
  EXPECT_EQ(erg[2].Status, "gueltig") << erg[2].Meldung;
  EXPECT_NE(prozess(erg[0]), prozess(erg[1]));
  EXPECT_EQ(prozess(erg[1]), prozess(erg[2]));
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(StapelTest, CancellingFailsTheCurrentFileAndTheRest) {
  std::stop_source halt;
  std::thread abbrechen([&] {
    std::this_thread::sleep_for(1500ms);
    halt.request_stop();
  });
  auto erg = pruefer.PruefenStapel(halt.get_token(), {{"a.xml", "ATTRAPPE:gueltig"},
                                                      {"b.xml", "ATTRAPPE:schlafen"},
                                                      {"c.xml", "ATTRAPPE:gueltig"}});
  abbrechen.join();
  ASSERT_EQ(erg.size(), 3u);
  EXPECT_EQ(erg[0].Status, "gueltig") << erg[0].Meldung;
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(erg[i].Fehlerart, "abgebrochen");
    EXPECT_EQ(erg[i].Meldung, "Prüfung abgebrochen.");
  }
  EXPECT_FALSE(prozessMit(ordner.string()));
  EXPECT_FALSE(tempOrdnerUebrig());
}

TEST_F(StapelTest, DigestsOfJarAndLauncherBeforeEveryStart) {
  // The build fixed the digest of the launcher it placed.
  EXPECT_EQ(std::string(StapelSHA256()), sha256(lesen(ordner / "Stapelpruefung.class")));
  const std::vector<Pruefling> zwei = {{"a.xml", "ATTRAPPE:gueltig"}, {"b.xml", "ATTRAPPE:gueltig"}};
  pruefer.ErwarteteJarSHA256 = sha256(lesen(ordner / "Mustang-CLI.jar"));
  for (const auto& e : pruefer.PruefenStapel({}, zwei)) EXPECT_EQ(e.Status, "gueltig") << e.Meldung;

  std::string klasse = lesen(ordner / "Stapelpruefung.class");
  klasse[klasse.size() / 2] ^= 1;
  std::ofstream(ordner / "Stapelpruefung.class", std::ios::binary | std::ios::trunc) << klasse;
  for (const auto& e : pruefer.PruefenStapel({}, zwei)) {
    EXPECT_EQ(e.Fehlerart, "nicht_installiert");
    EXPECT_EQ(e.Meldung, TextVeraendert);
  }
  // A launcher that is not there: one Java start per file, as a single check.
  fs::remove(ordner / "Stapelpruefung.class");
  auto erg = pruefer.PruefenStapel({}, zwei);
  for (const auto& e : erg) {
    EXPECT_EQ(e.Status, "gueltig") << e.Meldung;
    EXPECT_EQ(prozess(e), "");  // the command line's stand-in names no process
  }
  EXPECT_FALSE(tempOrdnerUebrig());
}

}  // namespace
}  // namespace zelto::lokalpruefer
