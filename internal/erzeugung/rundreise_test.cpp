// The CII business cases of the public XRechnung test suite, read with the
// e-invoice reader, issued again in their profile and read back: totals, VAT
// breakdown, line count, party names and IBAN survive the round trip. The
// documents also go to the outside checks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/basis/testdaten.h"
#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/erzeugung/voraussetzungen.h"
#include "internal/exml/lesen.h"
#include "libs/erechnung/cii/testausgabe.h"

namespace zelto::erzeugung {
namespace {

namespace fs = std::filesystem;

std::string dateiLesen(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cases the mapping refuses, with the reasons it gives.
const std::map<std::string, std::vector<std::string>> abgelehnt = {
    // The invoice record has no rounding amount (BT-114).
    {"01.17a-INVOICE_uncefact.xml", {"Zahlbetrag (336,91 EUR) ≠ Brutto − bereits gezahlt (336,90 EUR)."}},
};

// Amounts as numbers: an absent amount equals 0.
::testing::AssertionResult gleich(std::string_view a, std::string_view b) {
  auto wert = [](std::string_view s) { return dezimal::Kanonisch(s.empty() ? std::string_view("0") : s); };
  auto x = wert(a), y = wert(b);
  if (x && y && x->Gleich(*y)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << a << "\" ≠ \"" << b << "\"";
}

// What a release adds to a record that was read from XML, because the reader
// does not take it over: the seller's contact person and register entry (from
// the company settings) and the direct-debit data (entered by the user). And
// two corrections the user makes: the record holds one service period, so a
// delivery date beside a billing period gives way to the period's start; a VAT
// line of zero whose category only zero allowances used is deleted (the
// mapping leaves zero allowances out).
void ergaenzen(rechnung::Daten& d, const exml::knoten& wurzel) {
  using exml::k;
  using exml::t;
  const exml::knoten* tx = k(&wurzel, {"SupplyChainTradeTransaction"});
  const exml::knoten* verkaeufer = k(tx, {"ApplicableHeaderTradeAgreement", "SellerTradeParty"});
  const exml::knoten* abrechnung = k(tx, {"ApplicableHeaderTradeSettlement"});

  if (d.verkaeufer.ansprechpartner.empty()) {
    d.verkaeufer.ansprechpartner = t(verkaeufer, {"DefinedTradeContact", "PersonName"});
    if (d.verkaeufer.ansprechpartner.empty()) {
      d.verkaeufer.ansprechpartner = t(verkaeufer, {"DefinedTradeContact", "DepartmentName"});
    }
  }
  if (d.verkaeufer.register_.empty()) d.verkaeufer.register_ = t(verkaeufer, {"SpecifiedLegalOrganization", "ID"});
  if (d.zahlung.lastschrift) {
    d.zahlung.glaeubigerId = t(abrechnung, {"CreditorReferenceID"});
    d.zahlung.mandat = t(abrechnung, {"SpecifiedTradePaymentTerms", "DirectDebitMandateID"});
    d.zahlung.abbuchungskonto =
        t(abrechnung, {"SpecifiedTradeSettlementPaymentMeans", "PayerPartyDebtorFinancialAccount", "IBANID"});
  }
  if (const exml::knoten* zeitraum = k(abrechnung, {"BillingSpecifiedPeriod"})) {
    std::string beginn = exml::datum102(t(zeitraum, {"StartDateTime", "DateTimeString"}));
    if (!beginn.empty()) d.leistungsdatum = beginn;
  }
  std::erase_if(d.steuern, [&](const rechnung::Steuerzeile& s) {
    auto null = [](const std::string& x) { return dezimal::Kanonisch(x.empty() ? "0" : x)->IstNull(); };
    bool benutzt = std::any_of(d.positionen.begin(), d.positionen.end(),
                               [&](const rechnung::Position& p) { return p.kategorie == s.kategorie; }) ||
                   std::any_of(d.nachlaesse.begin(), d.nachlaesse.end(), [&](const rechnung::Nachlass& n) {
                     return n.kategorie == s.kategorie && !null(n.betrag);
                   });
    return null(s.basis) && null(s.betrag) && !benutzt;
  });
}

void kennzahlenVergleichen(const rechnung::Daten& a, const rechnung::Daten& b) {
  EXPECT_TRUE(gleich(a.summen.netto, b.summen.netto));
  EXPECT_TRUE(gleich(a.summen.steuer, b.summen.steuer));
  EXPECT_TRUE(gleich(a.summen.brutto, b.summen.brutto));
  EXPECT_TRUE(gleich(a.summen.zahlbetrag, b.summen.zahlbetrag));
  EXPECT_TRUE(gleich(a.summen.gezahlt, b.summen.gezahlt));
  EXPECT_TRUE(gleich(a.summen.positionen, b.summen.positionen));
  ASSERT_EQ(a.steuern.size(), b.steuern.size());
  for (size_t i = 0; i < a.steuern.size(); ++i) {
    EXPECT_EQ(a.steuern[i].kategorie, b.steuern[i].kategorie) << i;
    EXPECT_TRUE(gleich(a.steuern[i].satz, b.steuern[i].satz)) << i;
    EXPECT_TRUE(gleich(a.steuern[i].basis, b.steuern[i].basis)) << i;
    EXPECT_TRUE(gleich(a.steuern[i].betrag, b.steuern[i].betrag)) << i;
  }
  ASSERT_EQ(a.positionen.size(), b.positionen.size());
  for (size_t i = 0; i < a.positionen.size(); ++i) EXPECT_TRUE(gleich(a.positionen[i].netto, b.positionen[i].netto)) << i;
  EXPECT_EQ(a.verkaeufer.name, b.verkaeufer.name);
  EXPECT_EQ(a.kaeufer.name, b.kaeufer.name);
  EXPECT_EQ(a.zahlung.iban, b.zahlung.iban);
}

TEST(Rundreise, XRechnungTestsuite) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite/business-cases");
  const fs::path wurzel = fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite" / "business-cases";
  std::vector<fs::path> dateien;
  for (const auto& e : fs::recursive_directory_iterator(wurzel)) {
    if (e.path().filename().string().ends_with("_uncefact.xml")) dateien.push_back(e.path());
  }
  std::sort(dateien.begin(), dateien.end());
  ASSERT_GE(dateien.size(), 30u);

  size_t ausgegeben = 0;
  for (const auto& p : dateien) {
    const std::string name = p.filename().string();
    SCOPED_TRACE(name);
    const std::string xml = dateiLesen(p);
    auto original = exml::Lesen(xml);
    ASSERT_TRUE(original) << original.error().Text();
    const Profil profil =
        original->Profil.find("xrechnung") != std::string::npos ? ProfilXRechnung : ProfilEN16931;
    rechnung::Daten d = original->Daten;
    ergaenzen(d, *exml::baumLesen(xml));
    for (const auto& b : Voraussetzungen(profil, false, d)) {
      EXPECT_NE(b.stufe, rechnung::StufeFehler) << b.code << ": " << b.text;
    }

    auto erg = XMLMit(profil, false, d);
    if (auto it = abgelehnt.find(name); it != abgelehnt.end()) {
      ASSERT_FALSE(erg);
      EXPECT_EQ(Gruende(erg.error()), it->second);
      continue;
    }
    ASSERT_TRUE(erg) << erg.error().Text();
    auto zurueck = exml::Lesen(erg->XML);
    ASSERT_TRUE(zurueck) << zurueck.error().Text();
    // Extensions of XRechnung are issued as plain XRechnung.
    EXPECT_EQ(zurueck->Profil, profil.IstXRechnung()
                                   ? "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"
                                   : "urn:cen.eu:en16931:2017");
    // Totals, lines, names and IBAN are those of the original (the completion
    // leaves them alone); the VAT lines those of the completed record.
    kennzahlenVergleichen(d, zurueck->Daten);

    cii::test::ausgeben("testsuite-" + p.stem().string(), profil.IstXRechnung(), erg->XML);
    ++ausgegeben;
  }
  EXPECT_EQ(ausgegeben + abgelehnt.size(), dateien.size());
}

}  // namespace
}  // namespace zelto::erzeugung
