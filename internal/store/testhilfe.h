#pragma once
// Helpers for tests that need a database: a temporary folder that removes
// itself, and a database built up to an older schema version.
#include <filesystem>
#include <string>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"
#include "internal/store/store.h"

namespace zelto::store::test {

struct TempOrdner {
  std::filesystem::path pfad;
  TempOrdner() {
    std::string muster = (std::filesystem::temp_directory_path() / "zelto-test-XXXXXX").string();
    pfad = mkdtemp(muster.data());
  }
  ~TempOrdner() {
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
