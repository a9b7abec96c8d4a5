/*
 * Works out which locale variables must change for German toolkit texts and applies them to the
 * process; the decision takes its values as arguments, so it can be checked without touching the
 * environment.
 */
#include "plattform/sprache.h"

#include <cstdlib>

namespace zelto::plattform {

namespace {

bool ohneSprache(const std::string& s) { return s.empty() || s == "C" || s == "POSIX"; }

std::string umgebung(const char* name) {
  const char* w = std::getenv(name);
  return w ? w : "";
}

}  // namespace

std::map<std::string, std::string> DeutscheOberflaecheUmgebung(const std::string& lcAll, const std::string& lcMessages,
                                                               const std::string& lang) {
  std::map<std::string, std::string> neu{{"LANGUAGE", "de"}};
  // The messages' locale as the C library picks it: LC_ALL, else LC_MESSAGES, else LANG.
  if (!lcAll.empty()) {
    // Only the variable that decides is replaced; "de_DE.UTF-8" stays as it is.
    if (ohneSprache(lcAll)) neu["LC_ALL"] = "C.UTF-8";
  } else if (!lcMessages.empty()) {
    if (ohneSprache(lcMessages)) neu["LC_MESSAGES"] = "C.UTF-8";
  } else if (ohneSprache(lang)) {
    // LANG itself is left alone, so it still governs the other categories.
    neu["LC_MESSAGES"] = "C.UTF-8";
  }
  return neu;
}

void DeutscheOberflaeche() {
  for (const auto& [name, wert] :
       DeutscheOberflaecheUmgebung(umgebung("LC_ALL"), umgebung("LC_MESSAGES"), umgebung("LANG"))) {
    if (wert.empty())
      ::unsetenv(name.c_str());
    else
      ::setenv(name.c_str(), wert.c_str(), 1);
  }
}

}  // namespace zelto::plattform
