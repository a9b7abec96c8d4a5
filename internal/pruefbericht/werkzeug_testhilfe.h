#pragma once
// For tests only: the outside PDF tools (poppler, qpdf) as independent
// witnesses. A tool that is not installed makes the test skip itself.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zelto::pruefbericht::test {

// A path in single quotes for the shell.
inline std::string zitiert(const std::filesystem::path& p) {
  std::string s = "'";
  for (char c : p.string()) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

struct Ausgabe {
  int rc = -1;
  std::string text;
};

// Runs a command line and gathers its standard output.
inline Ausgabe ausfuehren(const std::string& befehl) {
  Ausgabe a;
  FILE* p = ::popen((befehl + " 2>/dev/null").c_str(), "r");
  if (!p) return a;
  char puf[4096];
  size_t n;
  while ((n = std::fread(puf, 1, sizeof puf, p)) > 0) a.text.append(puf, n);
  a.rc = ::pclose(p);
  return a;
}

inline bool vorhanden(std::string_view werkzeug) {
  return ausfuehren("command -v " + std::string(werkzeug)).rc == 0;
}

inline void schreiben(const std::filesystem::path& p, std::string_view inhalt) {
  std::ofstream aus(p, std::ios::binary | std::ios::trunc);
  aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

inline std::string lesen(const std::filesystem::path& p) {
  std::ifstream ein(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(ein), {});
}

}  // namespace zelto::pruefbericht::test
