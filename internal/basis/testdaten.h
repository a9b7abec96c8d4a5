#pragma once
// For tests only: the public test data (validation artefacts, sample
// invoices) lie outside the repository, in the folder the build names
// ZELTO_TESTDATEN. A test that needs a folder of them starts with
//
//   ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite");
//
// and is reported skipped, with one line naming the missing folder and its
// public source, when that folder is absent; it never fails for that reason
// and never passes without having looked.
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace zelto::testdaten {

// The folder of the test data as the build configured it.
inline std::filesystem::path Wurzel() { return std::filesystem::path(ZELTO_TESTDATEN); }

// The public source of a top folder of the test data ("name=source|…" as the
// build passes it), or "" for a folder not listed.
inline std::string Quelle(std::string_view ordner) {
  std::string_view liste = ZELTO_TESTDATEN_QUELLEN;
  while (!liste.empty()) {
    const size_t ende = liste.find('|');
    const std::string_view eintrag = liste.substr(0, ende);
    const size_t gleich = eintrag.find('=');
    if (gleich != std::string_view::npos && eintrag.substr(0, gleich) == ordner) {
      return std::string(eintrag.substr(gleich + 1));
    }
    if (ende == std::string_view::npos) break;
    liste.remove_prefix(ende + 1);
  }
  return "";
}

// What to do about missing test data: the folder to put beside the clone,
// and where the named top folder comes from when that is known.
inline std::string Abhilfe(std::string_view quelle) {
  std::string a = "öffentliche Testdaten als Ordner ../shared/testdata neben den Klon legen oder ZELTO_TESTDATEN setzen";
  if (!quelle.empty()) a += "; Quelle: " + std::string(quelle);
  return a;
}

// The reason to skip when the folder (relative to the test data, e.g.
// "zugferd-corpus/embedded-xml") is absent; empty when it is there. It names
// the first folder on the way that is missing, at least the top folder, so
// that all tests missing the same data give the same line.
inline std::string Fehlt(std::string_view ordner, const std::filesystem::path& wurzel = Wurzel()) {
  std::error_code fehler;
  if (std::filesystem::is_directory(wurzel / ordner, fehler)) return {};
  const std::string_view oben = ordner.substr(0, ordner.find('/'));
  std::filesystem::path pfad = wurzel / oben;
  const std::filesystem::path rest = std::filesystem::path(ordner).lexically_relative(oben);
  for (auto teil = rest.begin(); teil != rest.end() && std::filesystem::is_directory(pfad, fehler); ++teil) {
    if (*teil != ".") pfad /= *teil;
  }
  return "Testdaten fehlen: " + pfad.string() + " (" + Abhilfe(Quelle(oben)) + ")";
}

}  // namespace zelto::testdaten

#define ZELTO_TESTDATEN_NOETIG(ordner)                                              \
  do {                                                                              \
    if (const std::string zelto_grund = ::zelto::testdaten::Fehlt(ordner);          \
        !zelto_grund.empty()) {                                                     \
      GTEST_SKIP() << zelto_grund;                                                  \
    }                                                                               \
  } while (0)
