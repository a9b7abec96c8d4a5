// Invoices of the public XRechnung test suite, read through the e-invoice
// reader, map to EN 16931 in both profiles; the only reasons are the ones the
// case deserves.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/basis/testdaten.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/exml/lesen.h"

namespace zelto::erzeugung {
namespace {

namespace fs = std::filesystem;

std::string dateiLesen(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The invoice record has no rounding amount (BT-114): an invoice whose amount
// due differs from its gross total by a rounding cannot be issued again.
const std::map<std::string, std::vector<std::string>> erwarteteGruende = {
    {"01.17a-INVOICE_uncefact.xml", {"Zahlbetrag (336,91 EUR) ≠ Brutto − bereits gezahlt (336,90 EUR)."}},
};

TEST(Testsuite, CIIGeschaeftsfaelle) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite/business-cases");
  const fs::path wurzel = fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite" / "business-cases";
  std::vector<fs::path> dateien;
  for (const auto& e : fs::recursive_directory_iterator(wurzel)) {
    if (e.path().filename().string().ends_with("_uncefact.xml")) dateien.push_back(e.path());
  }
  std::sort(dateien.begin(), dateien.end());
  ASSERT_GE(dateien.size(), 30u);

  for (const auto& p : dateien) {
    SCOPED_TRACE(p.filename().string());
    auto gelesen = exml::Lesen(dateiLesen(p));
    ASSERT_TRUE(gelesen) << gelesen.error().Text();
    for (const Profil& profil : {ProfilXRechnung, ProfilEN16931}) {
      auto erg = AbbildenMit(profil, false, gelesen->Daten);
      auto erwartet = erwarteteGruende.find(p.filename().string());
      if (erwartet == erwarteteGruende.end()) {
        EXPECT_TRUE(erg) << profil.Text() << ": " << erg.error().Text();
        if (erg) {
          EXPECT_EQ((*erg)->Rechnung->BG25.size(), gelesen->Daten.positionen.size());
          // Less the tax lines without amounts of categories nothing uses.
          const auto unbenutzt = UnbenutzteSteuerzeilen(gelesen->Daten);
          size_t ohne = 0;
          for (size_t i = 0; i < unbenutzt.size(); ++i)
            ohne += unbenutzt[i] && OhneBetraege(gelesen->Daten.steuern[i]) ? 1 : 0;
          EXPECT_EQ((*erg)->Rechnung->BG23.size(), gelesen->Daten.steuern.size() - ohne);
        }
      } else {
        ASSERT_FALSE(erg) << profil.Text();
        EXPECT_EQ(Gruende(erg.error()), erwartet->second) << profil.Text();
      }
    }
  }
}

}  // namespace
}  // namespace zelto::erzeugung
