// The committed practice documents as our own components meet them: the
// hybrid's XML comes out with the wrong gross amount and fails the practice
// check with BR-CO-15 alone, and the printed invoices that the exercises turn
// into hybrids can be set up as PDF/A-3 without page images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/exml/lesen.h"
#include "internal/pdfa/pdfa.h"
#include "internal/uebung/uebung.h"

namespace zelto {
namespace {

std::string beleg(const std::string& name) {
  std::ifstream f(std::filesystem::path(ZELTO_UEBUNGSBELEGE) / name, std::ios::binary);
  EXPECT_TRUE(f) << name;
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

const char* const U6 = "U6_Eingang_ZUGFeRD_TN-2026-311.pdf";

TEST(Uebungsbelege, HybridTraegtDenZahlendreher) {
  auto xml = pdfa::EingebetteteXML(beleg(U6), "EN 16931");
  ASSERT_TRUE(xml) << xml.error().Text();
  auto gelesen = exml::Lesen(*xml);
  ASSERT_TRUE(gelesen) << gelesen.error().Text();
  const auto& d = gelesen->Daten;
  EXPECT_EQ(gelesen->Syntax, "CII");
  EXPECT_EQ(d.nummer, "TN-2026-311");
  EXPECT_EQ(d.summen.netto, "350.00");
  EXPECT_EQ(d.summen.steuer, "66.50");
  EXPECT_EQ(d.summen.brutto, "461.50");
  EXPECT_EQ(d.summen.zahlbetrag, "461.50");
  EXPECT_EQ(d.kaeufer.name, "Übungsfirma Muster GmbH (fiktiv)");
}

TEST(Uebungsbelege, UebungspruefungFindetAllein_BR_CO_15) {
  auto e = uebung::Pruefen(U6, beleg(U6));
  EXPECT_EQ(e.Status, "ungueltig");
  ASSERT_TRUE(e.Antwort);
  ASSERT_EQ(e.Antwort->Errors.size(), 1u);
  EXPECT_EQ(e.Antwort->Errors[0].Code, "BR-CO-15");
  EXPECT_EQ(e.Antwort->FileType, "pdf");
}

TEST(Uebungsbelege, GedruckteRechnungenTaugenFuerPDFA3) {
  for (const char* name : {"U1_Ausgangsrechnung_UE-2026-001.pdf", "U2_Behoerde_XRechnung_UE-2026-002.pdf",
                           "U4_Steuerfehler_UE-2026-004.pdf", "U8_Rechnungskorrektur_UE-2026-005.pdf"}) {
    const auto p = pdfa::Bewerten(beleg(name)).pruefung;
    EXPECT_TRUE(p.Tauglich) << name << ": " << (p.Gruende.empty() ? "" : p.Gruende[0]);
  }
}

}  // namespace
}  // namespace zelto
