#pragma once
// Helpers for tests that need a database: a temporary folder that removes
// itself, and a database built up to an older schema version.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"
#include "internal/store/store.h"

namespace zelto::store::test {

// Contents the tests damaged on purpose (hashes); they are no output of the
// program and stay out of the PDF/A collection below.
struct Beschaedigte {
  std::mutex sperre;
  std::set<size_t> inhalte;
};
inline Beschaedigte& beschaedigte() {
  static Beschaedigte b;
  return b;
}
inline std::string dateiInhalt(const std::filesystem::path& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
}
// Appends a blank to a (writable) file, as a change on disk would.
inline void Beschaedigen(const std::filesystem::path& pfad) {
  std::ofstream(pfad, std::ios::binary | std::ios::app) << " ";
  auto& b = beschaedigte();
  std::lock_guard<std::mutex> l(b.sperre);
  b.inhalte.insert(std::hash<std::string>{}(dateiInhalt(pfad)));
}

// Before a test's folder goes, the PDFs in it that declare PDF/A (a pdfaid
// part in their metadata) are copied to $ZELTO_PDFA_SAMMLUNG when that is
// set, so that the PDF/A validator judges every such file the tests wrote.
// Equal files are kept once.
inline void PDFASammeln(const std::filesystem::path& ordner) {
  const char* ziel = std::getenv("ZELTO_PDFA_SAMMLUNG");
  if (!ziel || !*ziel) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(ordner, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->file_size(ec) > (size_t{64} << 20)) continue;
    std::string inhalt = dateiInhalt(it->path());
    if (!inhalt.starts_with("%PDF-") || inhalt.find("pdfaid:part") == std::string::npos) continue;
    size_t summe = std::hash<std::string>{}(inhalt);
    {
      auto& b = beschaedigte();
      std::lock_guard<std::mutex> l(b.sperre);
      if (b.inhalte.contains(summe)) continue;
    }
    fs::create_directories(ziel, ec);
    char name[40];
    std::snprintf(name, sizeof name, "%016zx.pdf", summe);
    std::ofstream aus(fs::path(ziel) / (it->path().stem().string().substr(0, 40) + "-" + name), std::ios::binary);
    aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
  }
}

struct TempOrdner {
  std::filesystem::path pfad;
  TempOrdner() {
    std::string muster = (std::filesystem::temp_directory_path() / "zelto-test-XXXXXX").string();
    pfad = mkdtemp(muster.data());
  }
  ~TempOrdner() {
    PDFASammeln(pfad);
    std::error_code ec;
    std::filesystem::remove_all(pfad, ec);
  }
  TempOrdner(const TempOrdner&) = delete;
  TempOrdner& operator=(const TempOrdner&) = delete;
};

// Applies the migrations 1..version to the file, as an older program would have.
inline Ergebnis<> BisVersion(const std::string& pfad, int64_t version) {
  auto db = Verbinden(pfad);
  if (!db) return Fehlschlag(db.error());
  if (auto v = schemaVersion(**db); !v) return Fehlschlag(v.error());
  auto liste = Migrationen();
  if (!liste) return Fehlschlag(liste.error());
  for (const auto& m : *liste) {
    if (m.Version > version) break;
    auto r = InTransaktion(**db, [&](Transaktion& tx) -> Ergebnis<> {
      if (auto s = tx.Skript(m.SQL); !s) return s;
      auto e = tx.Exec("INSERT INTO schema_version VALUES (?, ?, ?)", m.Version, m.Name,
                       zeit::RFC3339(zeit::Jetzt()));
      if (!e) return Fehlschlag(e.error());
      return {};
    });
    if (!r) return r;
  }
  return (*db)->Schliessen();
}

}  // namespace zelto::store::test
