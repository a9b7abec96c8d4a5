/*
 * Tests the os-release parser on fixed texts and both ways of starting programs on real processes.
 * The process tests write small shell scripts into a temporary folder that is made and removed for
 * each test. Since a detached program cannot be waited for, its script leaves files that the test
 * polls for and reads, while the elevated run is judged by its returned status or error.
 */
#include "plattform/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zelto::plattform {
namespace {

namespace fs = std::filesystem;

TEST(System, NameAusOsRelease) {
  struct Fall {
    const char* text;
    const char* name;
  } faelle[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
       "VERSION_CODENAME=bookworm\n",
       "Debian GNU/Linux (12, bookworm)"},
      {"NAME='Fedora Linux'\nVERSION_ID=40\n", "Fedora Linux (40)"},
      {"# nur ein Kommentar\nNAME=Arch\n", "Arch"},
      {"", "Linux"},
      {"NAME=\"Ein \\\"Name\\\"\"\nVERSION_ID=1\nVERSION_CODENAME=\n", "Ein \"Name\" (1)"},
  };
  for (const auto& f : faelle) EXPECT_EQ(SystemNameAus(f.text), f.name) << f.text;
  // The name depends on the machine, so only its presence is checked.
  EXPECT_FALSE(SystemName().empty());
}

class ProzessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char muster[] = "/tmp/zelto-system-XXXXXX";
    // mkdtemp replaces the X characters in muster with the name of the folder it made.
    ASSERT_TRUE(mkdtemp(muster));
    ordner = muster;
  }
  void TearDown() override { fs::remove_all(ordner); }
  std::string skript(const std::string& name, const std::string& rumpf) {
    std::string p = ordner + "/" + name;
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before it is started.
    std::ofstream(p) << "#!/bin/sh\n" << rumpf << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }
  bool warteAuf(const std::string& p) {
    // Polls up to 100 times with pauses of 50 ms, about five seconds at most.
    for (int i = 0; i < 100 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(p);
  }
  std::string ordner;
};

TEST_F(ProzessTest, LosgeloestInEigenerSitzungUndOrdner) {
  // The marker holds the working folder and the program's session, which is
  // not ours.
  auto p = skript("prog", "ps -o sid= -p $$ | tr -d ' ' > sid; echo $$ > pid; pwd > ort; echo \"$1\" > arg");
  ASSERT_TRUE(LosgeloestStarten({p, "ein Argument; $(kein shell)"}, ordner));
  ASSERT_TRUE(warteAuf(ordner + "/arg"));
  // The shell creates arg before echo fills it, so its existence alone does not prove the content
  // is there. As the script writes it last, the other files are complete by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto lies = [&](const char* n) {
    std::ifstream f(ordner + "/" + n);
    std::string s;
    std::getline(f, s);
    return s;
  };
  EXPECT_EQ(lies("ort"), ordner);
  EXPECT_EQ(lies("arg"), "ein Argument; $(kein shell)");
  // The file stays empty where ps is not available, and the session comparison is then left out.
  if (!lies("sid").empty()) {
    EXPECT_NE(lies("sid"), std::to_string(getsid(0)));
  }
  auto r = LosgeloestStarten({ordner + "/gibt-es-nicht"}, ordner);
  ASSERT_FALSE(r);
}

TEST_F(ProzessTest, ErhoehtMitStellvertreter) {
  // A stand-in of pkexec: runs the program, or refuses as pkexec does.
  auto laeuft = skript("erheber", "exec \"$@\"");
  auto verweigert = skript("verweigert", "exit 126");
  auto nicht = skript("nicht", "exit 127");
  // Exits with 9 unless the first argument is /S, so a result of 0 also proves that the argument
  // came through.
  auto setup0 = skript("setup0", "test \"$1\" = /S || exit 9; exit 0");
  auto setup3 = skript("setup3", "exit 3");
  EXPECT_EQ(ErhoehtAusfuehren({setup0, "/S"}, laeuft).value_or(-1), 0);
  EXPECT_EQ(ErhoehtAusfuehren({setup3, "/S"}, laeuft).value_or(-1), 3);
  for (const auto& e : {verweigert, nicht}) {
    auto r = ErhoehtAusfuehren({setup0, "/S"}, e);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Ist(ErrErhebungAbgelehnt));
  }
  // No such file exists, so execv fails in the child and its status 125 becomes an error.
  EXPECT_FALSE(ErhoehtAusfuehren({setup0}, ordner + "/kein-erheber"));
}

}  // namespace
}  // namespace zelto::plattform
