// The CII business cases of the public XRechnung test suite, read with the
// e-invoice reader, issued again in their profile and read back: totals, VAT
// breakdown, line count, party names and IBAN survive the round trip. The
// documents also go to the outside checks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/basis/testdaten.h"
#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/erzeugung/steuerkategorien.h"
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

// What a release adds to a record that was read from XML: the VAT
// identifiers the completion from master data fills in; then what the reader
// does not take over: the seller's contact person and register entry (from
// the company settings) and the direct-debit data (entered by the user). And
// one correction the user makes: a VAT line of zero whose category only zero
// allowances used is deleted (the mapping leaves zero allowances out). The
// service dates are left as read: the record must carry the period itself.
void ergaenzen(rechnung::Daten& d, const exml::knoten& wurzel) {
  using exml::k;
  using exml::t;
  // The completion from master data: the own company's VAT identifier and
  // the customer's, where the invoice's VAT categories allow one.
  std::set<std::string> verboten;
  for (const auto& v : VerboteneFelder(d)) verboten.insert(v.felder.front());
  if (d.verkaeufer.ustIdNr.empty() && !verboten.contains("verkaeufer.ustIdNr")) d.verkaeufer.ustIdNr = "DE123456789";
  if (d.kaeufer.ustIdNr.empty() && !verboten.contains("kaeufer.ustIdNr")) d.kaeufer.ustIdNr = "DE987654321";
  if (wurzel.name != "CrossIndustryInvoice") {
    const exml::knoten* verkaeufer = k(&wurzel, {"AccountingSupplierParty", "Party"});
    if (d.verkaeufer.ansprechpartner.empty()) d.verkaeufer.ansprechpartner = t(verkaeufer, {"Contact", "Name"});
    if (d.verkaeufer.register_.empty()) d.verkaeufer.register_ = t(verkaeufer, {"PartyLegalEntity", "CompanyID"});
    return;
  }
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
}

// The tax lines a round trip keeps: all but those without amounts whose
// category no line, allowance or charge of the read-back uses (a zero
// allowance is not written, nor is the tax line it alone stood for).
std::vector<rechnung::Steuerzeile> bleibendeSteuern(const rechnung::Daten& d, const rechnung::Daten& zurueck) {
  auto null = [](const std::string& x) { return dezimal::Kanonisch(x.empty() ? "0" : x)->IstNull(); };
  std::vector<rechnung::Steuerzeile> bleibt;
  for (const auto& s : d.steuern) {
    bool benutzt =
        std::any_of(zurueck.positionen.begin(), zurueck.positionen.end(),
                    [&](const rechnung::Position& p) { return p.kategorie == s.kategorie; }) ||
        std::any_of(zurueck.nachlaesse.begin(), zurueck.nachlaesse.end(),
                    [&](const rechnung::Nachlass& n) { return n.kategorie == s.kategorie; });
    if (benutzt || !null(s.basis) || !null(s.betrag)) bleibt.push_back(s);
  }
  return bleibt;
}

void kennzahlenVergleichen(rechnung::Daten a, const rechnung::Daten& b) {
  a.steuern = bleibendeSteuern(a, b);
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
  // Identifiers keep their schemes, and the seller keeps all of his; only
  // an extension's own scheme ("XR03"), which plain XRechnung does not
  // know, is left out.
  auto ohneFremdesSchema = [](rechnung::Beteiligter x) {
    auto iso = [](std::string& s) {
      if (s.size() != 4 || s.find_first_not_of("0123456789") != std::string::npos) s.clear();
    };
    iso(x.kennungSchema);
    iso(x.registerSchema);
    for (auto& k : x.weitereKennungen) iso(k.schema);
    return x;
  };
  const rechnung::Beteiligter va = ohneFremdesSchema(a.verkaeufer), ka = ohneFremdesSchema(a.kaeufer);
  EXPECT_EQ(va.kennung, b.verkaeufer.kennung);
  EXPECT_EQ(va.kennungSchema, b.verkaeufer.kennungSchema);
  EXPECT_EQ(va.weitereKennungen, b.verkaeufer.weitereKennungen);
  EXPECT_EQ(va.register_, b.verkaeufer.register_);
  EXPECT_EQ(va.registerSchema, b.verkaeufer.registerSchema);
  EXPECT_EQ(ka.register_, b.kaeufer.register_);
  EXPECT_EQ(ka.registerSchema, b.kaeufer.registerSchema);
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
    const std::string beginn = d.leistungsdatum, ende = d.leistungBis;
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
    // No completion touched the service dates: the period is the document's.
    EXPECT_EQ(zurueck->Daten.leistungsdatum, beginn);
    EXPECT_EQ(zurueck->Daten.leistungBis, ende);

    cii::test::ausgeben("testsuite-" + p.stem().string(), profil.IstXRechnung(), erg->XML);
    ++ausgegeben;
  }
  EXPECT_EQ(ausgegeben + abgelehnt.size(), dateien.size());
}

// The CEN examples and the test suite's UBL cases, completed as a release
// completes them (the parties' VAT identifiers where the categories allow
// them): whatever the prerequisites let pass is issued and goes to the
// outside checks, which must find no fatal rule. The example outside the
// scope of VAT (category O) is among them.
TEST(Rundreise, BeispieleMitStammdaten) {
  ZELTO_TESTDATEN_NOETIG("en16931/cii/examples");
  std::vector<fs::path> dateien;
  for (const auto& e : fs::directory_iterator(fs::path(ZELTO_TESTDATEN) / "en16931" / "cii" / "examples"))
    if (e.path().extension() == ".xml") dateien.push_back(e.path());
  if (fs::exists(fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite" / "business-cases"))
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite" /
                                                           "business-cases"))
      if (e.path().filename().string().ends_with("_ubl.xml")) dateien.push_back(e.path());
  std::sort(dateien.begin(), dateien.end());
  size_t ausgegeben = 0;
  bool nichtSteuerbar = false;
  for (const auto& p : dateien) {
    SCOPED_TRACE(p.filename().string());
    const std::string xml = dateiLesen(p);
    auto gelesen = exml::Lesen(xml);
    if (!gelesen) continue;
    rechnung::Daten d = gelesen->Daten;
    ergaenzen(d, *exml::baumLesen(xml));
    const Profil profil =
        gelesen->Profil.find("xrechnung") != std::string::npos ? ProfilXRechnung : ProfilEN16931;
    bool blockiert = false;
    for (const auto& b : Voraussetzungen(profil, false, d)) blockiert = blockiert || b.stufe == rechnung::StufeFehler;
    // A category rule the completion would have broken is never the reason.
    for (const auto& b : Voraussetzungen(profil, false, d))
      EXPECT_EQ(b.code.find("ustid_verboten"), std::string::npos) << b.text;
    if (blockiert) continue;
    auto erg = XMLMit(profil, false, d);
    if (!erg) continue;  // refused by the mapping with its reasons (currency, rounding)
    cii::test::ausgeben("beispiel-" + p.stem().string(), profil.IstXRechnung(), erg->XML);
    ++ausgegeben;
    nichtSteuerbar = nichtSteuerbar || p.filename() == "XRechnung-O.xml";
  }
  std::cout << "Beispiele ausgegeben: " << ausgegeben << " von " << dateien.size() << "\n";
  EXPECT_TRUE(nichtSteuerbar);
  EXPECT_GE(ausgegeben, 30u);
}

// The text between the first `von` and the end of the first `bis` after it
// replaced; the test fails when the document lacks them.
std::string ersetzen(std::string xml, std::string_view von, std::string_view bis, std::string_view durch) {
  auto a = xml.find(von);
  auto b = a == std::string::npos ? a : xml.find(bis, a);
  EXPECT_NE(b, std::string::npos) << von;
  if (b == std::string::npos) return xml;
  xml.replace(a, b + bis.size() - a, durch);
  return xml;
}

// A delivery date inside, before and after an invoicing period, in CII and
// in UBL, issued in both profiles: the written period is the document's
// period (a delivery date in its start moved it, and one after its end broke
// BR-29), and the outside checks find no fatal rule in any of them.
TEST(Rundreise, LieferdatumNebenLeistungszeitraum) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite/business-cases/standard");
  const fs::path fall = fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite" / "business-cases" / "standard";
  const std::string cii = dateiLesen(fall / "01.14a-INVOICE_uncefact.xml");
  const std::string ubl = dateiLesen(fall / "01.14a-INVOICE_ubl.xml");
  ASSERT_FALSE(cii.empty());
  ASSERT_FALSE(ubl.empty());

  struct Lage {
    std::string name, geliefert;
  };
  for (const Lage& lage : {Lage{"innen", "2018-04-13"}, Lage{"vorher", "2018-03-20"}, Lage{"nachher", "2018-05-10"}}) {
    auto kompakt = [](std::string d) {
      std::erase(d, '-');
      return d;
    };
    auto datum = [&](std::string_view tag, const std::string& wert) {
      return "<ram:" + std::string(tag) + "><udt:DateTimeString format=\"102\">" + kompakt(wert) +
             "</udt:DateTimeString></ram:" + std::string(tag) + ">";
    };
    std::string c = ersetzen(cii, "<ram:BillingSpecifiedPeriod>", "</ram:BillingSpecifiedPeriod>",
                             "<ram:BillingSpecifiedPeriod>" + datum("StartDateTime", "2018-04-01") +
                                 datum("EndDateTime", "2018-04-30") + "</ram:BillingSpecifiedPeriod>");
    c = ersetzen(c, "<ram:ActualDeliverySupplyChainEvent>", "</ram:ActualDeliverySupplyChainEvent>",
                 "<ram:ActualDeliverySupplyChainEvent>" + datum("OccurrenceDateTime", lage.geliefert) +
                     "</ram:ActualDeliverySupplyChainEvent>");
    std::string u = ersetzen(ubl, "<cac:InvoicePeriod>", "</cac:InvoicePeriod>",
                             "<cac:InvoicePeriod><cbc:StartDate>2018-04-01</cbc:StartDate>"
                             "<cbc:EndDate>2018-04-30</cbc:EndDate></cac:InvoicePeriod>");
    u = ersetzen(u, "<cbc:ActualDeliveryDate>", "</cbc:ActualDeliveryDate>",
                 "<cbc:ActualDeliveryDate>" + lage.geliefert + "</cbc:ActualDeliveryDate>");

    for (const auto& [syntax, xml] : {std::pair<std::string, std::string>{"cii", c}, {"ubl", u}}) {
      auto gelesen = exml::Lesen(xml);
      ASSERT_TRUE(gelesen) << gelesen.error().Text();
      rechnung::Daten d = gelesen->Daten;
      EXPECT_EQ(d.leistungsdatum, "2018-04-01") << syntax << " " << lage.name;
      EXPECT_EQ(d.leistungBis, "2018-04-30") << syntax << " " << lage.name;
      ergaenzen(d, *exml::baumLesen(xml));
      for (const Profil& profil : {ProfilEN16931, ProfilXRechnung}) {
        SCOPED_TRACE(syntax + " " + lage.name + " " + std::string(profil.Name()));
        for (const auto& b : Voraussetzungen(profil, false, d)) {
          EXPECT_NE(b.stufe, rechnung::StufeFehler) << b.code << ": " << b.text;
        }
        auto erg = XMLMit(profil, false, d);
        ASSERT_TRUE(erg) << erg.error().Text();
        auto zurueck = exml::Lesen(erg->XML);
        ASSERT_TRUE(zurueck) << zurueck.error().Text();
        EXPECT_EQ(zurueck->Daten.leistungsdatum, "2018-04-01");
        EXPECT_EQ(zurueck->Daten.leistungBis, "2018-04-30");
        cii::test::ausgeben("zeitraum-" + syntax + "-" + lage.name + "-" + std::string(profil.kurz()),
                            profil.IstXRechnung(), erg->XML);
      }
    }
  }
}


// One of our own invoices, read and issued again with one change at a time
// of the kind received invoices carry: what the document says keeps its
// meaning in the written XML, or is left out where the record has no place
// for it, never turned into something else.
TEST(Rundreise, BedeutungBleibt) {
  const std::string basis = dateiLesen(fs::path(ZELTO_QUELLE) / "internal/erzeugung/testdaten/rechnung.xml");
  ASSERT_FALSE(basis.empty());
  auto ersetzt = [&](std::string_view von, std::string_view durch) {
    std::string xml = basis;
    auto pos = xml.find(von);
    EXPECT_NE(pos, std::string::npos) << von;
    if (pos != std::string::npos) xml.replace(pos, von.size(), durch);
    return xml;
  };
  const std::string mittel_ = basis.substr(basis.find("<ram:SpecifiedTradeSettlementPaymentMeans>"),
                                           basis.find("</ram:SpecifiedTradeSettlementPaymentMeans>") -
                                               basis.find("<ram:SpecifiedTradeSettlementPaymentMeans>") +
                                               std::string_view("</ram:SpecifiedTradeSettlementPaymentMeans>").size());
  struct Fall {
    std::string name, xml;
    std::vector<std::string> enthaelt, fehlt;
  };
  const Fall faelle[] = {
      // Invoice type codes EN 16931 allows are kept as read.
      {"Versicherungsrechnung", ersetzt("<ram:TypeCode>380</ram:TypeCode>", "<ram:TypeCode>575</ram:TypeCode>"),
       {"<ram:TypeCode>575</ram:TypeCode>"}, {"<ram:TypeCode>380</ram:TypeCode>"}},
      {"Frachtrechnung", ersetzt("<ram:TypeCode>380</ram:TypeCode>", "<ram:TypeCode>780</ram:TypeCode>"),
       {"<ram:TypeCode>780</ram:TypeCode>"}, {"<ram:TypeCode>380</ram:TypeCode>"}},
      {"Schlussrechnung (Bau)", ersetzt("<ram:TypeCode>380</ram:TypeCode>", "<ram:TypeCode>877</ram:TypeCode>"),
       {"<ram:TypeCode>877</ram:TypeCode>"}, {"<ram:TypeCode>380</ram:TypeCode>"}},
      {"Teilrechnung", ersetzt("<ram:TypeCode>380</ram:TypeCode>", "<ram:TypeCode>326</ram:TypeCode>"),
       {"<ram:TypeCode>326</ram:TypeCode>"}, {"<ram:TypeCode>380</ram:TypeCode>"}},
      {"Anzahlungsrechnung", ersetzt("<ram:TypeCode>380</ram:TypeCode>", "<ram:TypeCode>386</ram:TypeCode>"),
       {"<ram:TypeCode>386</ram:TypeCode>"}, {}},
      {"Einheit C62", ersetzt(R"(unitCode="H87")", R"(unitCode="C62")"), {R"(unitCode="C62")"}, {"H87"}},
      {"Einheit XPP", ersetzt(R"(unitCode="H87")", R"(unitCode="XPP")"), {R"(unitCode="XPP")"}, {"H87"}},
      {"Einheit EA", ersetzt(R"(unitCode="H87")", R"(unitCode="EA")"), {R"(unitCode="EA")"}, {"H87"}},
      // The electronic address keeps its scheme, the contact its own e-mail.
      {"GLN als elektronische Adresse",
       ersetzt(R"(<ram:URIID schemeID="EM">einkauf@cafe-am-markt.de</ram:URIID>)",
               R"(<ram:URIID schemeID="0088">4000001000005</ram:URIID>)"),
       {R"(<ram:URIID schemeID="0088">4000001000005</ram:URIID>)", "<ram:URIID>einkauf@cafe-am-markt.de</ram:URIID>"},
       {R"(<ram:URIID schemeID="EM">einkauf@cafe-am-markt.de</ram:URIID>)"}},
      {"Routing-ID des Verkäufers",
       ersetzt(R"(<ram:URIID schemeID="EM">buchhaltung@tischlerei-brandt.de</ram:URIID>)",
               R"(<ram:URIID schemeID="9930">DE111111111</ram:URIID>)"),
       {R"(<ram:URIID schemeID="9930">DE111111111</ram:URIID>)"},
       {R"(<ram:URIID schemeID="EM">buchhaltung@tischlerei-brandt.de</ram:URIID>)"}},
      {"Adresse neben anderer Kontakt-E-Mail",
       ersetzt(R"(<ram:URIID schemeID="EM">einkauf@cafe-am-markt.de</ram:URIID>)",
               R"(<ram:URIID schemeID="EM">rechnungseingang@cafe-am-markt.de</ram:URIID>)"),
       {R"(<ram:URIID schemeID="EM">rechnungseingang@cafe-am-markt.de</ram:URIID>)",
        "<ram:URIID>einkauf@cafe-am-markt.de</ram:URIID>"},
       {}},
      {"Leitweg-ID neben elektronischer Adresse",
       ersetzt("<ram:ApplicableHeaderTradeAgreement>",
               "<ram:ApplicableHeaderTradeAgreement><ram:BuyerReference>04011000-AB12-08</ram:BuyerReference>"),
       {R"(<ram:URIID schemeID="EM">einkauf@cafe-am-markt.de</ram:URIID>)"}, {R"(schemeID="0204")"}},
      {"Skonto",
       ersetzt("Zahlbar innerhalb 30 Tagen ohne Abzug.",
               "#SKONTO#TAGE=14#PROZENT=2.00#\n#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=1000.00#\nZahlbar in 30 Tagen."),
       {"<ram:Description>#SKONTO#TAGE=14#PROZENT=2.00#\n#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=1000.00#\n"
        "Zahlbar in 30 Tagen.</ram:Description>"},
       {"SKONTO#TAGE=14#PROZENT=2.00#\nSKONTO"}},
      {"Vertrag",
       ersetzt("<ram:BuyerOrderReferencedDocument>",
               "<ram:ContractReferencedDocument><ram:IssuerAssignedID>V-1</ram:IssuerAssignedID>"
               "</ram:ContractReferencedDocument><ram:BuyerOrderReferencedDocument>"),
       {}, {"V-1", "SellerOrderReferencedDocument"}},
      {"ohne Zahlungsmittel", ersetzt(mittel_, ""), {}, {"SpecifiedTradeSettlementPaymentMeans"}},
      // Payment means other than a transfer stay what they were.
      {"Überweisung (30)", ersetzt("<ram:TypeCode>58</ram:TypeCode>", "<ram:TypeCode>30</ram:TypeCode>"),
       {"<ram:TypeCode>30</ram:TypeCode>", "<ram:IBANID>DE89370400440532013000</ram:IBANID>"},
       {"<ram:TypeCode>58</ram:TypeCode>"}},
      {"Kartenzahlung",
       ersetzt(mittel_, "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>48</ram:TypeCode>"
                        "<ram:ApplicableTradeSettlementFinancialCard><ram:ID>****1111</ram:ID>"
                        "<ram:CardholderName>Ida Beispiel</ram:CardholderName>"
                        "</ram:ApplicableTradeSettlementFinancialCard></ram:SpecifiedTradeSettlementPaymentMeans>"),
       {"<ram:TypeCode>48</ram:TypeCode>", "<ram:ID>****1111</ram:ID>",
        "<ram:CardholderName>Ida Beispiel</ram:CardholderName>"},
       {"<ram:TypeCode>58</ram:TypeCode>", "IBANID"}},
      // A full card number is never written.
      {"Kartennummer vollständig",
       ersetzt(mittel_, "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>48</ram:TypeCode>"
                        "<ram:ApplicableTradeSettlementFinancialCard><ram:ID>4111 1111 2222 9876</ram:ID>"
                        "</ram:ApplicableTradeSettlementFinancialCard></ram:SpecifiedTradeSettlementPaymentMeans>"),
       {"<ram:ID>9876</ram:ID>"}, {"4111"}},
      {"Dauerauftrag", ersetzt("<ram:TypeCode>58</ram:TypeCode>", "<ram:TypeCode>57</ram:TypeCode>"),
       {"<ram:TypeCode>57</ram:TypeCode>"}, {"<ram:TypeCode>58</ram:TypeCode>"}},
      {"Zahlungsdienst", ersetzt(mittel_, "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>68</ram:TypeCode>"
                                          "</ram:SpecifiedTradeSettlementPaymentMeans>"),
       {"<ram:TypeCode>68</ram:TypeCode>"}, {"<ram:TypeCode>58</ram:TypeCode>", "<ram:TypeCode>1</ram:TypeCode>"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto gelesen = exml::Lesen(f.xml);
    ASSERT_TRUE(gelesen) << gelesen.error().Text();
    auto erg = XMLMit(ProfilEN16931, false, gelesen->Daten);
    ASSERT_TRUE(erg) << erg.error().Text();
    for (const auto& t : f.enthaelt) EXPECT_NE(erg->XML.find(t), std::string::npos) << t;
    for (const auto& t : f.fehlt) EXPECT_EQ(erg->XML.find(t), std::string::npos) << t;
    std::string datei = "bedeutung-" + f.name;
    std::replace(datei.begin(), datei.end(), ' ', '-');
    cii::test::ausgeben(datei, false, erg->XML);
  }
}

}  // namespace
}  // namespace zelto::erzeugung

namespace zelto::erzeugung {
namespace {

// Two public UBL invoices whose category base differs from the lines by a few
// cents, which UBL's rule tolerates and CII's does not: the written document
// carries the base recomputed from the lines, and says so.
TEST(Rundreise, UBLBasisInnerhalbDerToleranz) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-schematron/test-instances/ubl-inv");
  for (const char* name : {"ubl-inv-peppol-en16931-r040-allowance.xml", "ubl-inv-peppol-en16931-r040-charge.xml"}) {
    SCOPED_TRACE(name);
    auto original = exml::Lesen(
        dateiLesen(fs::path(ZELTO_TESTDATEN) / "xrechnung-schematron/test-instances/ubl-inv" / name));
    ASSERT_TRUE(original);
    auto erg = XMLMit(ProfilEN16931, false, original->Daten);
    ASSERT_TRUE(erg) << erg.error().Text();
    const auto& hinweise = erg->Ergebnis->Hinweise;
    EXPECT_TRUE(std::any_of(hinweise.begin(), hinweise.end(), [](const std::string& h) {
      return h.starts_with("Steuerzeile 1 (Kategorie S): Bemessungsgrundlage von 10.781,25 EUR auf ");
    }));
    // The base of the written document is that of its own lines and allowances or charges.
    const auto& inv = *erg->Ergebnis->Rechnung;
    dezimal::Zahl summe;
    for (const auto& z : inv.BG25)
      if (z.BG30.BT151 == "S") summe = summe.Plus(*dezimal::Kanonisch(z.BT131.Text()));
    for (const auto& n : inv.BG20)
      if (n.BT95 == "S") summe = summe.Minus(*dezimal::Kanonisch(n.BT92.Text()));
    for (const auto& z : inv.BG21)
      if (z.BT102 == "S") summe = summe.Plus(*dezimal::Kanonisch(z.BT99.Text()));
    EXPECT_EQ(inv.BG23.at(0).BT116.Text(), summe.Text(2));
    EXPECT_NE(inv.BG23.at(0).BT116.Text(), "10781.25");
  }
}

}  // namespace
}  // namespace zelto::erzeugung
