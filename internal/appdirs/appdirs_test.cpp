/*
 * Checks the order in which the environment decides the root, the paths derived from it, and the
 * modes of the folders created. Environment changes go through a guard object, so each test leaves
 * the variables as it found them.
 */
#include "internal/appdirs/appdirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "internal/store/testhilfe.h"

namespace zelto::appdirs {
namespace {

namespace fs = std::filesystem;

// Sets or, for a null value, unsets a variable and restores it on destruction. The flag keeps a
// variable that was unset apart from one that was empty.
struct Umgebung {
  std::string name, alt;
  bool hatte;
  Umgebung(const char* n, const char* wert) : name(n) {
    const char* a = std::getenv(n);
    hatte = a != nullptr;
    if (a) alt = a;
    if (wert) setenv(n, wert, 1);
    else unsetenv(n);
  }
  ~Umgebung() {
    if (hatte) setenv(name.c_str(), alt.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

TEST(Appdirs, WurzelNachVorrang) {
  Umgebung a("LOCALAPPDATA", "/l"), b("XDG_DATA_HOME", "/x"), c("HOME", "/h");
  EXPECT_EQ(*Wurzel(), "/l/Zelto");
  {
    // Both guards end with this block, so LOCALAPPDATA is "/l" again for the checks after it.
    Umgebung ohne("LOCALAPPDATA", nullptr);
    EXPECT_EQ(*Wurzel(), "/x/Zelto");
    Umgebung ohneXdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(*Wurzel(), "/h/.local/share/Zelto");
  }
  auto o = *Ermitteln("");
  EXPECT_EQ(o.Datenbank, "/l/Zelto/zelto.db");
  EXPECT_EQ(o.Archiv, "/l/Zelto/archiv");
  auto m = o.MitDaten("/l/Zelto/mandanten/2");
  EXPECT_EQ(m.Datenbank, "/l/Zelto/mandanten/2/zelto.db");
  EXPECT_EQ(m.Temp, o.Temp);
}

TEST(Appdirs, AnlegenNurFuerDenBesitzer) {
  store::test::TempOrdner t;
  // Declared after the folder guard and so destroyed first: TMPDIR is restored before that guard
  // goes.
  Umgebung tmp("TMPDIR", t.pfad.c_str());
  auto o = *Ermitteln((t.pfad / "daten" / "tief").string());
  // Whatever the umask: with 000 the parent made on the way was 0777.
  mode_t maske = ::umask(0);
  // The result is only stored here, because a failing assertion would leave the test before the
  // process-wide umask is restored.
  auto angelegt = o.Anlegen();
  ::umask(maske);
  ASSERT_TRUE(angelegt) << angelegt.error().Text();
  for (const auto& p : {o.Daten, o.Archiv, o.Temp}) {
    struct stat st {};
    ASSERT_EQ(lstat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  struct stat eltern {};
  ASSERT_EQ(lstat((t.pfad / "daten").c_str(), &eltern), 0);
  EXPECT_EQ(eltern.st_mode & 0777, 0700u) << "a parent made on the way is the owner's too";
  EXPECT_TRUE(o.Anlegen()) << "a second time changes nothing";
  // A symbolic link planted in place of the temp folder is refused.
  fs::remove(o.Temp);
  fs::create_directory(t.pfad / "fremd");
  // The target is a real folder of the same user, so ownership alone would not refuse it.
  fs::create_directory_symlink(t.pfad / "fremd", o.Temp);
  EXPECT_FALSE(o.Anlegen());
}

}  // namespace
}  // namespace zelto::appdirs
