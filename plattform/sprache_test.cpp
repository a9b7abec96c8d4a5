/*
 * Checks the switch to German interface texts in two ways. A table feeds
 * DeutscheOberflaecheUmgebung with locale settings and compares the variables it returns, then a
 * second test lets DeutscheOberflaeche act on the process environment and asks gettext for GTK's
 * own translations.
 */
#include "plattform/sprache.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace zelto::plattform {
namespace {

TEST(DeutscheOberflaeche, UmgebungJeGebietsschema) {
  struct Fall {
    const char *lcAll, *lcMessages, *lang;
    // gettext ignores LANGUAGE while the message locale is C, so a C or POSIX result also needs
    // C.UTF-8: in LC_ALL if that decided, otherwise in LC_MESSAGES.
    std::map<std::string, std::string> neu;
  } faelle[] = {
      {"", "", "C.UTF-8", {{"LANGUAGE", "de"}}},
      {"", "", "", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "C.UTF-8"}}},
      {"", "", "POSIX", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "C.UTF-8"}}},
      {"C", "", "de_DE.UTF-8", {{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}}},
      {"", "C", "en_US.UTF-8", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "C.UTF-8"}}},
      {"", "en_GB.UTF-8", "C", {{"LANGUAGE", "de"}}},
      {"de_DE.UTF-8", "", "", {{"LANGUAGE", "de"}}},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(DeutscheOberflaecheUmgebung(f.lcAll, f.lcMessages, f.lang), f.neu)
        << f.lcAll << "|" << f.lcMessages << "|" << f.lang;
}

// Under the plain C locale the toolkit's own catalogue answers in German.
TEST(DeutscheOberflaeche, GtkKatalogAufDeutsch) {
  if (!std::filesystem::exists("/usr/share/locale/de/LC_MESSAGES/gtk30.mo"))
    GTEST_SKIP() << "GTK-Übersetzungen fehlen (Paket libgtk-3-common)";
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "C", 1);
  // Must run before setlocale, which reads the environment.
  DeutscheOberflaeche();
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  bind_textdomain_codeset("gtk30", "UTF-8");
  EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "_Abbrechen");
  EXPECT_STREQ(dgettext("gtk30", "_Open"), "Ö_ffnen");
}

}  // namespace
}  // namespace zelto::plattform
