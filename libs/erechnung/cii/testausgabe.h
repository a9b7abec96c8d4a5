#pragma once
// For tests only: documents that a test generates and that must be valid
// e-invoices are also written to the folder named by ZELTO_XML_AUSGABE, where
// the outside checkers (XSD, EN 16931 and XRechnung rules) look at them
// afterwards: every document to "alle/", XRechnung documents also to
// "xrechnung/". Without the variable nothing is written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zelto::cii::test {

inline void ausgeben(std::string_view name, bool xrechnung, std::string_view xml) {
  const char* ordner = std::getenv("ZELTO_XML_AUSGABE");
  if (!ordner || !*ordner) return;
  namespace fs = std::filesystem;
  auto schreiben = [&](const fs::path& unter) {
    fs::create_directories(unter);
    std::ofstream aus(unter / (std::string(name) + ".xml"), std::ios::binary | std::ios::trunc);
    aus.write(xml.data(), static_cast<std::streamsize>(xml.size()));
  };
  schreiben(fs::path(ordner) / "alle");
  if (xrechnung) schreiben(fs::path(ordner) / "xrechnung");
}

}  // namespace zelto::cii::test
