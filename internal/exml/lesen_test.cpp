/*
 * Checks that e-invoices in both syntaxes, CII and UBL, end up in the invoice record with the
 * expected texts, signs and notes. Two long constant templates carry placeholders for the type
 * code and, in UBL, the root name; small helpers fill these in a copy and hand the result to the
 * reader, and the tests compare the record field by field. Shorter documents are assembled inside
 * single tests where one rule has to be seen alone, such as the choice of a tax total or of a
 * service date. The value conversions, the cash discount line and the cleaning of item names are
 * also called directly, without any XML. The tests share nothing but constant strings, so their
 * order does not matter.
 */
#include "internal/exml/lesen.h"
#include "internal/exml/intern.h"

#include "internal/dezimal/zahl.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace zelto::exml {
namespace {

// Replaces the first occurrence of a text and returns the changed copy; the templates are passed
// by value and stay intact for the next test. A text that does not occur leaves the copy as it
// was, without any signal, so a misspelt placeholder would only show up later in the document that
// is read. A placeholder that occurs several times needs one call per occurrence, which is why
// ublMit loops.
std::string ersetzt(std::string s, std::string_view was, std::string_view durch) {
  auto pos = s.find(was);
  if (pos != std::string::npos) s.replace(pos, was.size(), durch);
  return s;
}

// A CII invoice that touches every path the reader follows; {TYP} is the type-code element.
const std::string CII = R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"
    xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"
    xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100">
 <rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter>
  <ram:ID> urn:cen.eu:en16931:2017 </ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>
 <rsm:ExchangedDocument>
  <ram:ID>RE-1</ram:ID>{TYP}
  <ram:IssueDateTime><udt:DateTimeString format="102">20250131</udt:DateTimeString></ram:IssueDateTime>
  <ram:IncludedNote><ram:Content>Erste</ram:Content></ram:IncludedNote>
  <ram:IncludedNote><ram:Content> </ram:Content></ram:IncludedNote>
  <ram:IncludedNote><ram:Content>Zweite</ram:Content></ram:IncludedNote>
 </rsm:ExchangedDocument>
 <rsm:SupplyChainTradeTransaction>
  <ram:IncludedSupplyChainTradeLineItem>
   <ram:AssociatedDocumentLineDocument><ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>
   <ram:SpecifiedTradeProduct><ram:SellerAssignedID>A-1</ram:SellerAssignedID>
    <ram:Name>Schraube</ram:Name><ram:Description>verzinkt</ram:Description></ram:SpecifiedTradeProduct>
   <ram:SpecifiedLineTradeAgreement><ram:NetPriceProductTradePrice>
    <ram:ChargeAmount>10</ram:ChargeAmount><ram:BasisQuantity>3</ram:BasisQuantity></ram:NetPriceProductTradePrice></ram:SpecifiedLineTradeAgreement>
   <ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode="h87">2</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>
   <ram:SpecifiedLineTradeSettlement>
    <ram:ApplicableTradeTax><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19.00</ram:RateApplicablePercent></ram:ApplicableTradeTax>
    <ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>100</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation>
   </ram:SpecifiedLineTradeSettlement>
  </ram:IncludedSupplyChainTradeLineItem>
  <ram:IncludedSupplyChainTradeLineItem>
   <ram:SpecifiedTradeProduct><ram:Name>Öl</ram:Name><ram:Description>Öl</ram:Description></ram:SpecifiedTradeProduct>
   <ram:SpecifiedLineTradeAgreement><ram:NetPriceProductTradePrice>
    <ram:ChargeAmount>12.5</ram:ChargeAmount><ram:BasisQuantity>0</ram:BasisQuantity></ram:NetPriceProductTradePrice></ram:SpecifiedLineTradeAgreement>
   <ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode="LTR">1.50</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>
  </ram:IncludedSupplyChainTradeLineItem>
  <ram:IncludedSupplyChainTradeLineItem>
   <ram:SpecifiedLineTradeAgreement><ram:NetPriceProductTradePrice>
    <ram:ChargeAmount>1.234,56</ram:ChargeAmount></ram:NetPriceProductTradePrice></ram:SpecifiedLineTradeAgreement>
   <ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode="Box">3</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>
  </ram:IncludedSupplyChainTradeLineItem>
  <ram:IncludedSupplyChainTradeLineItem/>
  <ram:ApplicableHeaderTradeAgreement>
   <ram:BuyerReference> 04011000 - ab12 - 08 </ram:BuyerReference>
   <ram:SellerTradeParty>
    <ram:Name>Muster GmbH</ram:Name>
    <ram:DefinedTradeContact>
     <ram:TelephoneUniversalCommunication><ram:CompleteNumber>+49 30 1234</ram:CompleteNumber></ram:TelephoneUniversalCommunication>
     <ram:EmailURIUniversalCommunication><ram:URIID>kontakt@muster.de</ram:URIID></ram:EmailURIUniversalCommunication>
    </ram:DefinedTradeContact>
    <ram:PostalTradeAddress><ram:PostcodeCode>10115</ram:PostcodeCode><ram:LineOne>Hauptstr. 1</ram:LineOne>
     <ram:LineTwo>Hof 2</ram:LineTwo><ram:CityName>Berlin</ram:CityName><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress>
    <ram:SpecifiedTaxRegistration><ram:ID schemeID="FC">12/345/67890</ram:ID></ram:SpecifiedTaxRegistration>
    <ram:SpecifiedTaxRegistration><ram:ID schemeID="VA">DE 123 456 789</ram:ID></ram:SpecifiedTaxRegistration>
    <ram:SpecifiedTaxRegistration><ram:ID schemeID="va">DE999999999</ram:ID></ram:SpecifiedTaxRegistration>
   </ram:SellerTradeParty>
   <ram:BuyerTradeParty>
    <ram:ID>K-77</ram:ID><ram:Name>Amt</ram:Name>
    <ram:URIUniversalCommunication><ram:URIID schemeID="EM">amt@bund.de</ram:URIID></ram:URIUniversalCommunication>
    <ram:DefinedTradeContact><ram:EmailURIUniversalCommunication><ram:URIID>nicht@diese.de</ram:URIID></ram:EmailURIUniversalCommunication></ram:DefinedTradeContact>
   </ram:BuyerTradeParty>
   <ram:BuyerOrderReferencedDocument><ram:IssuerAssignedID>B-9</ram:IssuerAssignedID></ram:BuyerOrderReferencedDocument>
   <ram:ContractReferencedDocument><ram:IssuerAssignedID>V-1</ram:IssuerAssignedID></ram:ContractReferencedDocument>
  </ram:ApplicableHeaderTradeAgreement>
  <ram:ApplicableHeaderTradeDelivery>
   <ram:ActualDeliverySupplyChainEvent><ram:OccurrenceDateTime><udt:DateTimeString>2025-01-15T10:00:00</udt:DateTimeString></ram:OccurrenceDateTime></ram:ActualDeliverySupplyChainEvent>
  </ram:ApplicableHeaderTradeDelivery>
  <ram:ApplicableHeaderTradeSettlement>
   <ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
   <ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode>
    <ram:PayeePartyCreditorFinancialAccount><ram:AccountName>verworfen</ram:AccountName></ram:PayeePartyCreditorFinancialAccount></ram:SpecifiedTradeSettlementPaymentMeans>
   <ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>30</ram:TypeCode>
    <ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE02120300000000202051</ram:IBANID></ram:PayeePartyCreditorFinancialAccount>
    <ram:PayeeSpecifiedCreditorFinancialInstitution><ram:BICID>BYLADEM1001</ram:BICID></ram:PayeeSpecifiedCreditorFinancialInstitution></ram:SpecifiedTradeSettlementPaymentMeans>
   <ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>59</ram:TypeCode>
    <ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE89370400440532013000</ram:IBANID></ram:PayeePartyCreditorFinancialAccount></ram:SpecifiedTradeSettlementPaymentMeans>
   <ram:ApplicableTradeTax><ram:CalculatedAmount>19</ram:CalculatedAmount><ram:BasisAmount>100</ram:BasisAmount>
    <ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>
   <ram:ApplicableTradeTax><ram:CalculatedAmount>0</ram:CalculatedAmount><ram:ExemptionReasonCode>VATEX-EU-132</ram:ExemptionReasonCode>
    <ram:BasisAmount>10</ram:BasisAmount><ram:CategoryCode>E</ram:CategoryCode><ram:RateApplicablePercent>0</ram:RateApplicablePercent></ram:ApplicableTradeTax>
   <ram:BillingSpecifiedPeriod>
    <ram:StartDateTime><udt:DateTimeString format="102">20250101</udt:DateTimeString></ram:StartDateTime>
    <ram:EndDateTime><udt:DateTimeString format="102">20250131</udt:DateTimeString></ram:EndDateTime>
   </ram:BillingSpecifiedPeriod>
   <ram:SpecifiedTradeAllowanceCharge><ram:ChargeIndicator><udt:Indicator>false</udt:Indicator></ram:ChargeIndicator>
    <ram:CalculationPercent>2.50</ram:CalculationPercent><ram:ActualAmount>5</ram:ActualAmount><ram:Reason>Treue</ram:Reason>
    <ram:CategoryTradeTax><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:CategoryTradeTax>
   </ram:SpecifiedTradeAllowanceCharge>
   <ram:SpecifiedTradeAllowanceCharge><ram:ChargeIndicator><udt:Indicator>true</udt:Indicator></ram:ChargeIndicator>
    <ram:ActualAmount>10</ram:ActualAmount></ram:SpecifiedTradeAllowanceCharge>
   <ram:SpecifiedTradePaymentTerms><ram:Description>30 Tage netto</ram:Description>
    <ram:DueDateDateTime><udt:DateTimeString format="102">20250302</udt:DateTimeString></ram:DueDateDateTime></ram:SpecifiedTradePaymentTerms>
   <ram:SpecifiedTradeSettlementHeaderMonetarySummation>
    <ram:LineTotalAmount>100</ram:LineTotalAmount>
    <ram:ChargeTotalAmount>10</ram:ChargeTotalAmount>
    <ram:AllowanceTotalAmount>5</ram:AllowanceTotalAmount>
    <ram:TaxBasisTotalAmount>1.234,56</ram:TaxBasisTotalAmount>
    <ram:TaxTotalAmount currencyID="USD">20.5</ram:TaxTotalAmount>
    <ram:TaxTotalAmount currencyID="EUR">19</ram:TaxTotalAmount>
    <ram:GrandTotalAmount>119.00</ram:GrandTotalAmount>
    <ram:DuePayableAmount>119</ram:DuePayableAmount>
   </ram:SpecifiedTradeSettlementHeaderMonetarySummation>
   <ram:InvoiceReferencedDocument><ram:IssuerAssignedID>RE-0</ram:IssuerAssignedID>
    <ram:FormattedIssueDateTime><udt:DateTimeString>31.01.2025</udt:DateTimeString></ram:FormattedIssueDateTime></ram:InvoiceReferencedDocument>
  </ram:ApplicableHeaderTradeSettlement>
 </rsm:SupplyChainTradeTransaction>
</rsm:CrossIndustryInvoice>
)";

// Fills the type code into the CII template. An empty code removes the placeholder altogether, so
// the document has no TypeCode element at all rather than an empty one; that is the case the first
// row of Belegarten needs.
std::string ciiMit(std::string_view typcode) {
  return ersetzt(CII, "{TYP}", typcode.empty() ? "" : "<ram:TypeCode>" + std::string(typcode) + "</ram:TypeCode>");
}

// Reads a document that is expected to be readable. The check is an EXPECT because the fatal
// ASSERT macros cannot be used in a function that returns a value. On an error the failure is
// recorded with the reader's text and an empty result is returned, so the caller's comparisons go
// on and report further mismatches instead of touching a missing value.
Leseergebnis lies(const std::string& xml) {
  auto e = Lesen(xml);
  EXPECT_TRUE(e) << e.error().Text();
  return e ? std::move(*e) : Leseergebnis{};
}

// Goes through the ways a root element is refused or accepted: an unknown name, a document that is
// not well-formed, a known name in the wrong namespace, and the accepted forms of both syntaxes.
TEST(Lesen, WurzelEntscheidet) {
  auto keine = Lesen("<Rechnung/>");
  ASSERT_FALSE(keine);
  EXPECT_TRUE(keine.error().Ist(ErrKeineERechnung));
  EXPECT_EQ(keine.error().Text(), "die XML ist keine E-Rechnung (CII oder UBL)");

  // The wrapped error must satisfy two needs at once: its text gets the prefix \"XML nicht lesbar:
  // \" for people, while Ist still recognises the tree reader's own error underneath, so that
  // callers can tell the causes apart.
  auto kaputt = Lesen("<Invoice/><Invoice/>");
  ASSERT_FALSE(kaputt);
  EXPECT_EQ(kaputt.error().Text(), "XML nicht lesbar: mehr als ein Wurzelelement");
  EXPECT_TRUE(kaputt.error().Ist(ErrZweiteWurzel));
  EXPECT_EQ(Lesen("<a>\n</b>").error().Text(), "XML nicht lesbar: Zeile 2, Spalte 3: End-Tag passt nicht zum Start-Tag");

  // An "Invoice" or "CreditNote" root in another namespace is no UBL (a
  // draft of another syntax has such a root); without a namespace it is read.
  for (std::string fremd : {R"(<x:Invoice xmlns:x="urn:irgendwas"><ID>1</ID></x:Invoice>)",
                            R"(<CreditNote xmlns="urn:fremd"/>)",
                            R"(<rsm:Invoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CBFBUY:5"/>)",
                            R"(<ubl:Invoice xmlns:ubl="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"/>)"}) {
    // The last of the four roots is the subtle one: its namespace belongs to UBL but names
    // CreditNote-2 while the element is Invoice. Comparing just the common beginning of the
    // namespace would accept it; the root's own name has to match the end of the namespace as
    // well.
    auto e = Lesen(fremd);
    ASSERT_FALSE(e) << fremd;
    EXPECT_TRUE(e.error().Ist(ErrKeineERechnung)) << fremd;
  }
  // The accepted UBL roots differ in how the namespace is declared: bound to a prefix, set as the
  // default, or missing. The credit note has no content at all and is still recognised, since the
  // root alone decides the syntax.
  EXPECT_EQ(lies(R"(<ubl:Invoice xmlns:ubl="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"><ID>1</ID></ubl:Invoice>)").Syntax, "UBL");
  EXPECT_EQ(lies(R"(<CreditNote xmlns="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"/>)").Syntax, "UBL");
  EXPECT_EQ(lies("<Invoice><ID>1</ID></Invoice>").Syntax, "UBL");
  // For CII the local name of the root is enough; the foreign namespace \"urn:fremd\" does no harm
  // here, in contrast to the UBL roots above. The document is empty as well, which shows the
  // defaults: without a type code the kind is \"rechnung\" and there is no note.
  auto cii = lies(R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:fremd"/>)");
  EXPECT_EQ(cii.Syntax, "CII");
  EXPECT_EQ(cii.Daten.dokumentart, "rechnung");
  EXPECT_TRUE(cii.Hinweise.empty());
}

// Reads the full CII template as a plain invoice (380) and compares nearly the whole record. The
// template mixes good values with blank, repeated and malformed ones, so many of the expectations
// below say which of several candidates wins or that a bad value leaves its field empty.
TEST(Lesen, CIIAlleFelder) {
  auto e = lies(ciiMit("380"));
  const auto& d = e.Daten;
  EXPECT_EQ(e.Syntax, "CII");
  // The identifier stands between blanks in the template, so this also checks that surrounding
  // white space is removed.
  EXPECT_EQ(e.Profil, "urn:cen.eu:en16931:2017");
  EXPECT_EQ(e.Typcode, "380");
  EXPECT_TRUE(e.Hinweise.empty());
  EXPECT_EQ(d.dokumentart, "rechnung");
  EXPECT_EQ(d.nummer, "RE-1");
  EXPECT_EQ(d.datum, "2025-01-31");
  // The template has three notes, the middle one holding a single blank. It is dropped and does
  // not leave an empty entry, and the order of the other two is kept.
  EXPECT_EQ(d.hinweise, (std::vector<std::string>{"Erste", "Zweite"}));
  // The reference is written as \" 04011000 - ab12 - 08 \". The normal form has no blanks and
  // upper-case letters. Since it is a valid Leitweg-ID, it sets the public-sector flag and leaves
  // the ordinary buyer reference empty; a reference goes to one of the two fields, not to both.
  EXPECT_EQ(d.leitwegId, "04011000-AB12-08");
  EXPECT_TRUE(d.oeffentlich);
  EXPECT_EQ(d.kaeuferreferenz, "");
  // In CII the customer number comes from the ID of the buyer party. The UBL reader does not take
  // the comparable PartyIdentification, see UBLAlleFelder.
  EXPECT_EQ(d.kundennummer, "K-77");
  EXPECT_EQ(d.bestellnummer, "B-9");
  EXPECT_EQ(d.auftrag, "");  // a contract (V-1) is no sales order
  EXPECT_EQ(d.leistungsdatum, "2025-01-01");  // the period's start, not the delivery date beside it
  EXPECT_EQ(d.leistungBis, "2025-01-31");
  EXPECT_EQ(d.bezug, "RE-0");
  EXPECT_EQ(d.bezugDatum, "31.01.2025");  // not a date format the reader knows: unchanged
  EXPECT_EQ(d.waehrung, "EUR");

  rechnung::Beteiligter v;
  v.name = "Muster GmbH";
  v.strasse = "Hauptstr. 1";
  v.zusatz = "Hof 2";
  v.plz = "10115";
  v.ort = "Berlin";
  v.land = "DE";
  v.email = "kontakt@muster.de";
  v.telefon = "+49 30 1234";
  v.steuernummer = "12/345/67890";
  v.ustIdNr = "DE123456789";  // blanks removed; the lower-case scheme "va" is ignored
  EXPECT_EQ(d.verkaeufer, v);
  EXPECT_EQ(d.kaeufer.name, "Amt");
  // The electronic address and the contact's e-mail are two terms.
  EXPECT_EQ(d.kaeufer.elektronisch, "amt@bund.de");
  EXPECT_EQ(d.kaeufer.elektronischSchema, "EM");
  EXPECT_EQ(d.kaeufer.email, "nicht@diese.de");

  // The first means without an IBAN is passed over; the one with an IBAN stays.
  EXPECT_EQ(d.zahlung.iban, "DE02120300000000202051");
  EXPECT_EQ(d.zahlung.bic, "BYLADEM1001");
  // The means that was passed over carries the account name \"verworfen\". An empty holder here
  // proves that the account data come from one means as a unit and are not pieced together from
  // several.
  EXPECT_EQ(d.zahlung.kontoinhaber, "");
  // The IBAN comes from the means with code 30, yet the flag has to be true because of the later
  // one with code 59. The reader must therefore go on looking at the codes after it has found its
  // account; stopping at the first IBAN would break this line.
  EXPECT_TRUE(d.zahlung.lastschrift);
  EXPECT_EQ(d.zahlung.bedingungen, "30 Tage netto");
  EXPECT_EQ(d.zahlung.faellig, "2025-03-02");

  ASSERT_EQ(d.steuern.size(), 2u);
  // The fields stand in the order category, rate, base, tax and exemption reason. Rates lose
  // trailing zeros while amounts get two decimals, so the same document yields \"19\" as the rate
  // and \"19.00\" as the tax.
  EXPECT_EQ(d.steuern[0], (rechnung::Steuerzeile{"S", "19", "100.00", "19.00", ""}));
  // This tax group gives a reason code but no reason text, and the code then takes the place of
  // the reason. The rate \"0\" and the amount \"0.00\" are stated values and must not turn into
  // empty fields.
  EXPECT_EQ(d.steuern[1], (rechnung::Steuerzeile{"E", "0", "10.00", "0.00", "VATEX-EU-132"}));
  ASSERT_EQ(d.nachlaesse.size(), 2u);
  // Allowances and charges share one list and differ by sign: an allowance of 5 is kept as
  // \"5.00\", a charge of 10 as \"-10.00\". The second entry has no reason in the XML, and the CII
  // reader puts in \"Zuschlag\"; missing percentage, rate and category stay empty.
  EXPECT_EQ(d.nachlaesse[0], (rechnung::Nachlass{"Treue", "2.5", "5.00", "19", "S"}));
  EXPECT_EQ(d.nachlaesse[1], (rechnung::Nachlass{"Zuschlag", "", "-10.00", "", ""}));

  EXPECT_EQ(d.summen.positionen, "100.00");
  // The total is allowances minus charges, here 5 - 10 = -5. It has the same sign rule as the
  // single entries above, so the list 5.00 and -10.00 adds up to this value.
  EXPECT_EQ(d.summen.nachlaesse, "-5.00");
  EXPECT_EQ(d.summen.netto, "");      // written with a decimal comma: unreadable
  EXPECT_EQ(d.summen.steuer, "19.00");  // the amount in the invoice currency, not the first
  EXPECT_EQ(d.summen.brutto, "119.00");
  EXPECT_EQ(d.summen.gezahlt, "");
  EXPECT_EQ(d.summen.zahlbetrag, "119.00");

  ASSERT_EQ(d.positionen.size(), 4u);
  // The unit price is the stated price divided by its base quantity, 10 / 3, kept to six decimals.
  // The line's net amount is the stated 100, not quantity times price, which would be about 6.67.
  // The unit code is written \"h87\" in lower case and still recognised, and name and description
  // are joined by a line break.
  EXPECT_EQ(d.positionen[0],
            (rechnung::Position{"1", "A-1", "Schraube\nverzinkt", "2", "Stk.", "3.333333", "", "19", "S", "100.00"}));
  // The description repeats the name \"Öl\" and is therefore not added a second time. The base
  // quantity 0 cannot be divided by and counts as if none were given, so the price stays 12.50.
  EXPECT_EQ(d.positionen[1], (rechnung::Position{"", "", "Öl", "1.5", "l", "12.50", "", "", "", ""}));
  // A malformed price costs just its own field: quantity and unit of the same line are still read.
  // The unknown unit \"Box\" is kept as written.
  EXPECT_EQ(d.positionen[2], (rechnung::Position{"", "", "", "3", "Box", "", "", "", "", ""}));
  // A line element without content still gives a position, so the number and order of positions
  // match the lines of the document.
  EXPECT_EQ(d.positionen[3], rechnung::Position{});
}

// Runs the CII template through the type codes and checks four things for each: the code as
// written, the kind of document, the note and the sign of the amounts.
TEST(Lesen, Belegarten) {
  // The column umkehr says whether amounts change sign. It is separate from the kind because the
  // two do not go together: 381 and 384 are both \"korrektur\", but the amounts are turned round
  // for 381 and left as they are for 384.
  struct Fall {
    std::string typcode, art;
    bool umkehr;
    std::string hinweis;
  };
  const std::string h381 = "Belegart 381 (Gutschrift/Rechnungskorrektur) – Beträge im Modell mit negativem Vorzeichen.";
  const Fall faelle[] = {
      {"", "rechnung", false, ""},
      {"380", "rechnung", false, ""},
      {"381", "korrektur", true, h381},
      {"261", "korrektur", true, h381},
      {"384", "korrektur", false, ""},
      {"389", "gutschrift", false, "Belegart 389: Abrechnung durch den Leistungsempfänger (Gutschrift)."},
      {"386", "anzahlung", false, ""},
      // Factored, lease, insurer's, forwarder's and freight invoices are invoices.
      {"393", "rechnung", false, ""},
      {"394", "rechnung", false, ""},
      {"575", "rechnung", false, ""},
      {"623", "rechnung", false, ""},
      {"780", "rechnung", false, ""},
      {"999", "rechnung", false, "Unbekannte Belegart 999 – als Rechnung gelesen, bitte prüfen."},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.typcode);
    auto e = lies(ciiMit(f.typcode));
    EXPECT_EQ(e.Typcode, f.typcode);
    EXPECT_EQ(e.Daten.dokumentart, f.art);
    // Compares the whole list and not just its first entry, so a superfluous second note would
    // fail too. An empty text in the table means an empty list, not a list with an empty note.
    EXPECT_EQ(e.Hinweise, f.hinweis.empty() ? std::vector<std::string>{} : std::vector<std::string>{f.hinweis});
    // The gross total stands in for the amounts in general here; CIIVorzeichenumkehr looks at the
    // other fields one by one.
    EXPECT_EQ(e.Daten.summen.brutto, f.umkehr ? "-119.00" : "119.00");
  }
}

// A correction carries negative amounts and quantities; prices and rates keep their sign.
TEST(Lesen, CIIVorzeichenumkehr) {
  // Reads the same template as CIIAlleFelder, just with type code 381, so the values can be
  // compared directly with those expected there: what was 119.00 is now -119.00.
  const auto d = lies(ciiMit("381")).Daten;
  EXPECT_EQ(d.summen.brutto, "-119.00");
  EXPECT_EQ(d.summen.positionen, "-100.00");
  // Without the reversal this total is 5 - 10 = -5.00; turned round it becomes 5.00. The sign is
  // applied to the finished difference and must not be applied a second time to its parts.
  EXPECT_EQ(d.summen.nachlaesse, "5.00");
  EXPECT_EQ(d.summen.steuer, "-19.00");
  EXPECT_EQ(d.positionen[0].menge, "-2");
  EXPECT_EQ(d.positionen[0].netto, "-100.00");
  // The quantity is already negative. If the price changed its sign as well, quantity times price
  // would be positive again and contradict the negative net amount of the line.
  EXPECT_EQ(d.positionen[0].einzelpreis, "3.333333");
  EXPECT_EQ(d.positionen[0].steuersatz, "19");
  EXPECT_EQ(d.steuern[0].basis, "-100.00");
  EXPECT_EQ(d.steuern[0].satz, "19");
  EXPECT_EQ(d.nachlaesse[0].betrag, "-5.00");  // allowance
  EXPECT_EQ(d.nachlaesse[0].prozent, "2.5");
  EXPECT_EQ(d.nachlaesse[1].betrag, "10.00");  // charge
}

// Puts small summations into an otherwise almost empty CII invoice to check the two totals that
// are not simply copied: the balance of allowances and charges, and the tax total chosen from
// several.
TEST(Lesen, SummeDerNachlaesseUndSteuer) {
  struct Fall {
    std::string summation, typ, nachlaesse, steuer;
  };
  // A missing or unreadable side counts as zero as long as the other is readable: with allowances
  // \"1,5\" and charges 4 the result is 0 - 4 = -4.00. If both are absent the field stays empty
  // and is not \"0.00\". In the last row the first EUR amount is chosen although it reads \"x\";
  // the choice is made before the value is converted, so the result is empty and the 8 behind it
  // is not used.
  const Fall faelle[] = {
      {"<AllowanceTotalAmount>10</AllowanceTotalAmount><ChargeTotalAmount>4</ChargeTotalAmount>", "380", "6.00", ""},
      {"<ChargeTotalAmount>4</ChargeTotalAmount>", "380", "-4.00", ""},
      {"<ChargeTotalAmount>4</ChargeTotalAmount>", "381", "4.00", ""},
      {"<AllowanceTotalAmount>1,5</AllowanceTotalAmount><ChargeTotalAmount>4</ChargeTotalAmount>", "380", "-4.00", ""},
      {"<LineTotalAmount>1</LineTotalAmount>", "380", "", ""},
      // Without the invoice currency among them, the first non-empty tax total counts.
      {"<TaxTotalAmount currencyID=\"USD\"> </TaxTotalAmount><TaxTotalAmount currencyID=\"CHF\">7</TaxTotalAmount>"
       "<TaxTotalAmount>8</TaxTotalAmount>",
       "380", "", "7.00"},
      {"<TaxTotalAmount currencyID=\"EUR\">x</TaxTotalAmount><TaxTotalAmount currencyID=\"EUR\">8</TaxTotalAmount>",
       "380", "", ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.summation);
    // The document has no namespaces or prefixes at all and is still read, which shows that
    // elements are found by their local names. The type code is included because it decides the
    // sign, as the rows with 380 and 381 for the same charge show.
    auto d = lies("<CrossIndustryInvoice><ExchangedDocument><TypeCode>" + f.typ +
                  "</TypeCode></ExchangedDocument><SupplyChainTradeTransaction><ApplicableHeaderTradeSettlement>"
                  "<InvoiceCurrencyCode>EUR</InvoiceCurrencyCode><SpecifiedTradeSettlementHeaderMonetarySummation>" +
                  f.summation +
                  "</SpecifiedTradeSettlementHeaderMonetarySummation></ApplicableHeaderTradeSettlement>"
                  "</SupplyChainTradeTransaction></CrossIndustryInvoice>")
                 .Daten;
    EXPECT_EQ(d.summen.nachlaesse, f.nachlaesse);
    EXPECT_EQ(d.summen.steuer, f.steuer);
  }
}

// Calls the value conversions directly, with the input on the left and the expected text on the
// right. It covers forms that the long templates do not contain.
TEST(Lesen, Umwandlungen) {
  struct Fall {
    std::string ist, soll;
  };
  // Points that are easy to lose: amounts are padded to two decimals but not cut, so \"12.345\"
  // keeps three; a reversed zero has no minus sign; an unusable base quantity (0, empty, \"x\")
  // leaves the price undivided, while \"100.\" is a valid one and gives 36109 / 100 = 361.09.
  // Dates are split by characters and not by bytes: the eight umlauts take sixteen bytes in UTF-8
  // and must still be cut after the fourth and sixth letter. A text of seven characters stays as
  // it is.
  const Fall faelle[] = {
      {betrag(" 12.5 ", false), "12.50"},
      {betrag("12.345", true), "-12.345"},
      {betrag("-0", true), "0.00"},
      {betrag("1.234,56", false), ""},
      {betrag("1e3", false), ""},
      // XML decimals with the point at an end.
      {betrag("100.", false), "100.00"},
      {betrag(".5", false), "0.50"},
      {betrag("-.5", false), "-0.50"},
      {betrag(".", false), ""},
      {betrag("1..", false), ""},
      {betrag("-.", false), ""},
      {menge("3.", false), "3"},
      {einzelpreis("36109.00", "100."), "361.09"},
      {betrag("", true), ""},
      {menge("2.50", false), "2.5"},
      {menge("2", true), "-2"},
      {satz("19.00"), "19"},
      {satz("7,5"), ""},
      {datum102("20250131"), "2025-01-31"},
      {datum102(" 2025-01-31T10:00:00 "), "2025-01-31"},
      {datum102("2025-01-31"), "2025-01-31"},
      {datum102("31.01.2025"), "31.01.2025"},
      {datum102("2025013"), "2025013"},
      {datum102("ÄÄÄÄÖÖÜÜ"), "ÄÄÄÄ-ÖÖ-ÜÜ"},
      {einzelpreis("10", "3"), "3.333333"},
      {einzelpreis("10", "0"), "10.00"},
      {einzelpreis("10", ""), "10.00"},
      {einzelpreis("12.5", "x"), "12.50"},
      {einzelpreis("2", "3"), "0.666667"},
      {einzelpreis("", "3"), ""},
      {einheit("h87"), "Stk."},
      // Codes whose word would be written back as another unit keep the code.
      {einheit("C62"), "C62"},
      {einheit("EA"), "EA"},
      {einheit("XPP"), "XPP"},
      {einheit("XBX"), "XBX"},
      {einheit(" MTK "), "m²"},
      {einheit("ls"), "pauschal"},
      {einheit("Box"), "Box"},
      {einheit(""), ""},
      {nullWenn(""), "0"},
      {nullWenn("4"), "4"},
      {intern::nachlassSumme("5.", ".5", false), "4.50"},
  };
  // The table was filled by running the conversions, so this loop just compares. There is no trace
  // per row; the two texts in the failure message have to identify it.
  for (const auto& f : faelle) EXPECT_EQ(f.ist, f.soll);

  rechnung::Daten d;
  // A wrong check digit must not lose the reference: it is still what the buyer asked for and so
  // goes, trimmed, into the ordinary field. The public-sector flag stays off, because it depends
  // on a valid Leitweg-ID.
  kaeuferreferenz(d, " 991-12345-67 ");  // structure right, check digits wrong
  EXPECT_EQ(d.kaeuferreferenz, "991-12345-67");
  EXPECT_EQ(d.leitwegId, "");
  EXPECT_FALSE(d.oeffentlich);
  rechnung::Daten leer;
  // A reference made of blanks counts as none. The comparison with a fresh record makes sure that
  // nothing was set along the way, flag included.
  kaeuferreferenz(leer, "  ");
  EXPECT_EQ(leer, rechnung::Daten{});
}

// A UBL invoice that touches every path the UBL reader follows.
const std::string UBL = R"(<?xml version="1.0" encoding="UTF-8"?>
<{ROOT} xmlns="urn:oasis:names:specification:ubl:schema:xsd:{ROOT}-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
 <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0</cbc:CustomizationID>
 <cbc:ID>U-1</cbc:ID>
 <cbc:IssueDate>20250131</cbc:IssueDate>
 <cbc:DueDate>2025-03-02</cbc:DueDate>{TYP}
 <cbc:Note>Erste</cbc:Note>
 <cbc:Note/>
 <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
 <cbc:BuyerReference>Abteilung 7</cbc:BuyerReference>
 <cac:InvoicePeriod><cbc:StartDate>2025-01-01</cbc:StartDate><cbc:EndDate>2025-01-31</cbc:EndDate></cac:InvoicePeriod>
 <cac:OrderReference><cbc:ID>B-9</cbc:ID><cbc:SalesOrderID>A-7</cbc:SalesOrderID></cac:OrderReference>
 <cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>RE-0</cbc:ID><cbc:IssueDate>2024-12-01</cbc:IssueDate></cac:InvoiceDocumentReference></cac:BillingReference>
 <cac:ContractDocumentReference><cbc:ID>V-1</cbc:ID></cac:ContractDocumentReference>
 <cac:AccountingSupplierParty><cac:Party>
  <cac:PartyName><cbc:Name>Muster Handel</cbc:Name></cac:PartyName>
  <cac:PostalAddress><cbc:StreetName>Hauptstr. 1</cbc:StreetName><cbc:AdditionalStreetName>Hof 2</cbc:AdditionalStreetName>
   <cbc:CityName>Berlin</cbc:CityName><cbc:PostalZone>10115</cbc:PostalZone><cac:Country><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
  <cac:PartyTaxScheme><cbc:CompanyID>DE 123 456 789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
  <cac:PartyTaxScheme><cbc:CompanyID>12 345 67890</cbc:CompanyID><cac:TaxScheme><cbc:ID>FC</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
  <cac:PartyLegalEntity><cbc:RegistrationName>Muster GmbH</cbc:RegistrationName></cac:PartyLegalEntity>
  <cac:Contact><cbc:Telephone>+49 30 1234</cbc:Telephone><cbc:ElectronicMail>kontakt@muster.de</cbc:ElectronicMail></cac:Contact>
 </cac:Party></cac:AccountingSupplierParty>
 <cac:AccountingCustomerParty><cac:Party>
  <cac:PartyIdentification><cbc:ID>K-77</cbc:ID></cac:PartyIdentification>
  <cac:PartyName><cbc:Name>Amt</cbc:Name></cac:PartyName>
 </cac:Party></cac:AccountingCustomerParty>
 <cac:Delivery><cbc:ActualDeliveryDate>2025-01-15</cbc:ActualDeliveryDate></cac:Delivery>
 <cac:PaymentMeans><cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>
  <cac:PayeeFinancialAccount><cbc:ID>DE02120300000000202051</cbc:ID><cbc:Name>Muster GmbH</cbc:Name>
   <cac:FinancialInstitutionBranch><cbc:ID>BYLADEM1001</cbc:ID></cac:FinancialInstitutionBranch></cac:PayeeFinancialAccount></cac:PaymentMeans>
 <cac:PaymentMeans><cbc:PaymentMeansCode>49</cbc:PaymentMeansCode>
  <cac:PayeeFinancialAccount><cbc:ID>DE89370400440532013000</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>
 <cac:PaymentTerms><cbc:Note>30 Tage netto</cbc:Note></cac:PaymentTerms>
 <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:AllowanceChargeReason>Treue</cbc:AllowanceChargeReason>
  <cbc:MultiplierFactorNumeric>2.50</cbc:MultiplierFactorNumeric><cbc:Amount currencyID="EUR">5</cbc:Amount>
  <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent></cac:TaxCategory></cac:AllowanceCharge>
 <cac:AllowanceCharge><cbc:ChargeIndicator>true</cbc:ChargeIndicator><cbc:Amount currencyID="EUR">10</cbc:Amount></cac:AllowanceCharge>
 <cac:TaxTotal><cbc:TaxAmount currencyID="EUR">19</cbc:TaxAmount>
  <cac:TaxSubtotal><cbc:TaxableAmount currencyID="EUR">100</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">19</cbc:TaxAmount>
   <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>
  <cac:TaxSubtotal><cbc:TaxableAmount currencyID="EUR">10</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">0</cbc:TaxAmount>
   <cac:TaxCategory><cbc:ID>E</cbc:ID><cbc:Percent>0</cbc:Percent><cbc:TaxExemptionReason>Kleinunternehmer</cbc:TaxExemptionReason></cac:TaxCategory></cac:TaxSubtotal>
 </cac:TaxTotal>
 <cac:TaxTotal><cbc:TaxAmount currencyID="USD">20.5</cbc:TaxAmount></cac:TaxTotal>
 <cac:LegalMonetaryTotal>
  <cbc:LineExtensionAmount currencyID="EUR">100</cbc:LineExtensionAmount>
  <cbc:TaxExclusiveAmount currencyID="EUR">105</cbc:TaxExclusiveAmount>
  <cbc:TaxInclusiveAmount currencyID="EUR">124</cbc:TaxInclusiveAmount>
  <cbc:AllowanceTotalAmount currencyID="EUR">5</cbc:AllowanceTotalAmount>
  <cbc:ChargeTotalAmount currencyID="EUR">10</cbc:ChargeTotalAmount>
  <cbc:PrepaidAmount currencyID="EUR">24</cbc:PrepaidAmount>
  <cbc:PayableAmount currencyID="EUR">100</cbc:PayableAmount>
 </cac:LegalMonetaryTotal>
 <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="HUR">2</cbc:InvoicedQuantity>
  <cbc:LineExtensionAmount currencyID="EUR">100</cbc:LineExtensionAmount>
  <cac:Item><cbc:Description>vor Ort</cbc:Description><cbc:Name>Montage</cbc:Name>
   <cac:SellersItemIdentification><cbc:ID>M-1</cbc:ID></cac:SellersItemIdentification>
   <cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent></cac:ClassifiedTaxCategory></cac:Item>
  <cac:Price><cbc:PriceAmount currencyID="EUR">50</cbc:PriceAmount><cbc:BaseQuantity>1</cbc:BaseQuantity></cac:Price>
 </cac:InvoiceLine>
 <cac:CreditNoteLine><cbc:ID>9</cbc:ID><cbc:CreditedQuantity unitCode="H87">1</cbc:CreditedQuantity>
  <cbc:LineExtensionAmount currencyID="EUR">100</cbc:LineExtensionAmount></cac:CreditNoteLine>
</{ROOT}>
)";

// Builds a UBL document with the given root. The root name stands in three places, the start tag,
// the namespace and the end tag, and ersetzt replaces one per call, hence three rounds; with fewer
// the document would not be well-formed. The element for the type code is named after the root
// too, and an empty code leaves it out.
std::string ublMit(std::string_view wurzel, std::string_view typcode) {
  std::string s = UBL;
  for (int i = 0; i < 3; ++i) s = ersetzt(s, "{ROOT}", wurzel);
  std::string element = wurzel == "CreditNote" ? "CreditNoteTypeCode" : "InvoiceTypeCode";
  return ersetzt(s, "{TYP}", typcode.empty() ? "" : "<cbc:" + element + ">" + std::string(typcode) + "</cbc:" + element + ">");
}

// One start date in the record: with a period that has an end, the period's
// own start (also an empty one); otherwise the delivery date, else the start.
// Amounts, quantities, rates and unit prices written in the plain form are
// read without the exact arithmetic; the text must be the one it would give,
// down to leading and trailing zeros, signs of zero and values past the
// decimals a form keeps.
TEST(Lesen, EinfacheDezimalenWieExakt) {
  // The values are chosen for the places where a short cut on text could differ from real
  // arithmetic: signs of zero, a leading plus, superfluous zeros on both sides, 13 decimals, and
  // an integer part of 30 digits that fits no 64-bit number. \"1.2345675\" and \"9.9999995\" have
  // a 5 in the seventh place, right where unit prices are rounded to six decimals; in the second
  // one a carry would run through all the nines.
  const char* werte[] = {"0",        "-0.000",         "+5",           "007.50",          "-00.10",
                         "12.345",   "1.5000000000000", "0.1234567890123", "0.9999999999995", "-2.0000000000005",
                         "1.2345675", "9.9999995",     "123456789012345678901234567890.01", "0.000001"};
  for (const char* w : werte) {
    SCOPED_TRACE(w);
    // The expected texts are not written down but computed with the exact decimal type, so a new
    // value can be added to the list without working out its results by hand.
    const dezimal::Zahl z = dezimal::Muss(w);
    for (bool umkehr : {false, true}) {
      const dezimal::Zahl v = umkehr ? z.Neg() : z;
      EXPECT_EQ(betrag(w, umkehr), v.Text(2));
      EXPECT_EQ(menge(w, umkehr), v.Text(0));
    }
    EXPECT_EQ(satz(w), z.Text(0));
    // An empty base and the spellings of one need no division, but the rounding to six decimals
    // still applies to them. Leaving it out would pass for short prices and fail for
    // \"1.2345675\".
    for (const char* basis : {"", "1", "1.000", " 1 "}) EXPECT_EQ(einzelpreis(w, basis), z.Runden(6).Text(2));
    // A base of -1 changes the sign of the price. It has to be kept apart from the bases above,
    // which leave the value alone; a check that looked at the digit and ignored the sign would
    // fail here.
    EXPECT_EQ(einzelpreis(w, "-1"), z.Neg().Runden(6).Text(2));
  }
}

// Checks which date becomes the start of the service when a delivery date and a period are both
// present. Each row is written once as CII and once as UBL, because both readers have to follow
// the same rule.
TEST(Lesen, LieferdatumUndLeistungszeitraum) {
  struct Fall {
    std::string_view geliefert, beginn, ende, erwartetBeginn, erwartetEnde;
  };
  // The fourth row shows why an empty start is not filled from the delivery date: 2025-02-10
  // together with the end 2025-01-31 would give a period that ends before it begins. In the fifth
  // row the period has no end, and the delivery date 2025-01-15 then replaces the start
  // 2025-01-01.
  for (const Fall& f : std::vector<Fall>{
           {"2025-01-15", "2025-01-01", "2025-01-31", "2025-01-01", "2025-01-31"},  // inside
           {"2024-12-20", "2025-01-01", "2025-01-31", "2025-01-01", "2025-01-31"},  // before
           {"2025-02-10", "2025-01-01", "2025-01-31", "2025-01-01", "2025-01-31"},  // after
           {"2025-02-10", "", "2025-01-31", "", "2025-01-31"},
           {"2025-01-15", "2025-01-01", "", "2025-01-15", ""},
           {"", "2025-01-01", "2025-01-31", "2025-01-01", "2025-01-31"},
           {"2025-01-15", "", "", "2025-01-15", ""},
       }) {
    // Writes a date in the form that CII format 102 uses, 2025-01-15 as 20250115. The UBL document
    // takes the date with its hyphens, since that reader passes dates on as written and the
    // expectation is the same for both.
    auto kompakt = [](std::string_view datum) {
      std::string s(datum);
      std::erase(s, '-');
      return s;
    };
    std::string cii = R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:r" xmlns:ram="urn:a" xmlns:udt="urn:u">
 <rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeDelivery>)";
    // Empty columns leave out the whole element in both documents, so the rows test absent dates
    // and not empty ones. The enclosing period element stays even when it has neither start nor
    // end.
    if (!f.geliefert.empty())
      cii += "<ram:ActualDeliverySupplyChainEvent><ram:OccurrenceDateTime><udt:DateTimeString format=\"102\">" +
             kompakt(f.geliefert) + "</udt:DateTimeString></ram:OccurrenceDateTime></ram:ActualDeliverySupplyChainEvent>";
    cii += "</ram:ApplicableHeaderTradeDelivery><ram:ApplicableHeaderTradeSettlement><ram:BillingSpecifiedPeriod>";
    if (!f.beginn.empty())
      cii += "<ram:StartDateTime><udt:DateTimeString format=\"102\">" + kompakt(f.beginn) +
             "</udt:DateTimeString></ram:StartDateTime>";
    if (!f.ende.empty())
      cii += "<ram:EndDateTime><udt:DateTimeString format=\"102\">" + kompakt(f.ende) +
             "</udt:DateTimeString></ram:EndDateTime>";
    cii += "</ram:BillingSpecifiedPeriod></ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction>"
           "</rsm:CrossIndustryInvoice>";
    std::string ubl = R"(<Invoice xmlns:cac="urn:a" xmlns:cbc="urn:b"><cac:InvoicePeriod>)";
    if (!f.beginn.empty()) ubl += "<cbc:StartDate>" + std::string(f.beginn) + "</cbc:StartDate>";
    if (!f.ende.empty()) ubl += "<cbc:EndDate>" + std::string(f.ende) + "</cbc:EndDate>";
    ubl += "</cac:InvoicePeriod>";
    if (!f.geliefert.empty())
      ubl += "<cac:Delivery><cbc:ActualDeliveryDate>" + std::string(f.geliefert) +
             "</cbc:ActualDeliveryDate></cac:Delivery>";
    ubl += "</Invoice>";
    for (const std::string& xml : {cii, ubl}) {
      auto d = lies(xml).Daten;
      EXPECT_EQ(d.leistungsdatum, f.erwartetBeginn) << xml;
      EXPECT_EQ(d.leistungBis, f.erwartetEnde) << xml;
    }
  }
}

// What the fuzzer found: 10 MiB of empty line elements unfolded into a node
// and a record each (4 s, 440 MB). Now the reader stops at the first line
// beyond 100,000, quickly and with a sentence that says why.
TEST(Lesen, ZeilenflutWirdBegrenzt) {
  // The loop keeps 14 characters for another line and 10 for the end tag, so the finished document
  // never exceeds the size limit. Otherwise the reader could refuse it for its size and the limit
  // on child elements would go untested. At 10 MiB this makes about 749,000 lines, far beyond the
  // 100,000 allowed.
  std::string ubl = "<Invoice>";
  while (ubl.size() + 14 + 10 <= MaxXMLGroesse) ubl += "<InvoiceLine/>";
  ubl += "</Invoice>";
  // The steady clock is not affected by changes of the system time. Measuring starts after the
  // document is built, so just the reading counts.
  auto beginn = std::chrono::steady_clock::now();
  auto e = Lesen(ubl);
  // The bound is generous so that slow machines pass. It is there to notice a reader that first
  // builds the whole tree and checks the number of children afterwards; the error alone would not
  // show that.
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, std::chrono::seconds(2));
  ASSERT_FALSE(e);
  EXPECT_TRUE(e.error().Ist(ErrZuVieleKinder));
  EXPECT_TRUE(e.error().Text().starts_with("XML nicht lesbar: ein Element der XML enthält zu viele Unterelemente"))
      << e.error().Text();
}

// The counterpart of CIIAlleFelder for UBL. Most expected values are the same, so the differences
// stand out: dates are not converted, a charge gets no default reason and the customer number
// stays empty.
TEST(Lesen, UBLAlleFelder) {
  auto e = lies(ublMit("Invoice", "380"));
  const auto& d = e.Daten;
  EXPECT_EQ(e.Syntax, "UBL");
  EXPECT_EQ(e.Profil, "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
  EXPECT_EQ(e.Typcode, "380");
  EXPECT_EQ(d.dokumentart, "rechnung");
  EXPECT_EQ(d.nummer, "U-1");
  EXPECT_EQ(d.datum, "20250131");  // UBL dates are taken as written
  EXPECT_EQ(d.zahlung.faellig, "2025-03-02");
  EXPECT_EQ(d.hinweise, std::vector<std::string>{"Erste"});
  EXPECT_EQ(d.waehrung, "EUR");
  EXPECT_EQ(d.kaeuferreferenz, "Abteilung 7");
  EXPECT_EQ(d.leitwegId, "");
  EXPECT_FALSE(d.oeffentlich);
  EXPECT_EQ(d.bestellnummer, "B-9");
  EXPECT_EQ(d.auftrag, "A-7");  // the sales order, not the contract V-1
  EXPECT_EQ(d.bezug, "RE-0");
  EXPECT_EQ(d.bezugDatum, "2024-12-01");
  EXPECT_EQ(d.leistungsdatum, "2025-01-01");  // the period's start, not the delivery date beside it
  EXPECT_EQ(d.leistungBis, "2025-01-31");
  // The buyer has the PartyIdentification K-77, but the UBL reader does not use it as the customer
  // number, unlike the buyer's ID in CII.
  EXPECT_EQ(d.kundennummer, "");

  rechnung::Beteiligter v;
  v.name = "Muster GmbH";  // the registration name beats the trading name
  v.strasse = "Hauptstr. 1";
  v.zusatz = "Hof 2";
  v.plz = "10115";
  v.ort = "Berlin";
  v.land = "DE";
  v.email = "kontakt@muster.de";
  v.telefon = "+49 30 1234";
  v.ustIdNr = "DE123456789";
  // The tax number keeps its blanks, while the VAT number above loses them. Both come from
  // PartyTaxScheme elements and are told apart by the scheme, FC or VAT.
  v.steuernummer = "12 345 67890";
  EXPECT_EQ(d.verkaeufer, v);
  rechnung::Beteiligter k;
  // The buyer has no registered name, so the trading name from PartyName is used. For the seller,
  // who has both, the registered one wins.
  k.name = "Amt";
  EXPECT_EQ(d.kaeufer, k);

  EXPECT_EQ(d.zahlung.iban, "DE02120300000000202051");
  // Here the first payment means already has an IBAN, so its account holder and bank code are kept
  // with it. The second one adds no account data.
  EXPECT_EQ(d.zahlung.kontoinhaber, "Muster GmbH");
  EXPECT_EQ(d.zahlung.bic, "BYLADEM1001");
  // As in the CII test, the flag is owed to a later means than the one that gives the account, in
  // this document the one with code 49.
  EXPECT_TRUE(d.zahlung.lastschrift);
  EXPECT_EQ(d.zahlung.bedingungen, "30 Tage netto");

  ASSERT_EQ(d.nachlaesse.size(), 2u);
  EXPECT_EQ(d.nachlaesse[0], (rechnung::Nachlass{"Treue", "2.5", "5.00", "19", "S"}));
  EXPECT_EQ(d.nachlaesse[1], (rechnung::Nachlass{"", "", "-10.00", "", ""}));  // no default reason in UBL
  ASSERT_EQ(d.steuern.size(), 2u);
  EXPECT_EQ(d.steuern[0], (rechnung::Steuerzeile{"S", "19", "100.00", "19.00", ""}));
  // The reason is the text from TaxExemptionReason; the CII template tests the same field with a
  // code instead.
  EXPECT_EQ(d.steuern[1], (rechnung::Steuerzeile{"E", "0", "10.00", "0.00", "Kleinunternehmer"}));

  // The order is lines, allowances less charges, net, tax, gross, paid and payable. The figures
  // fit together: 100 - (-5) = 105, 105 + 19 = 124, 124 - 24 = 100. The tax comes from the total
  // in EUR; the one of 20.5 in USD that follows it is passed over.
  EXPECT_EQ(d.summen, (rechnung::Summen{"100.00", "-5.00", "105.00", "19.00", "124.00", "24.00", "100.00"}));
  // An invoice reads its InvoiceLines only.
  ASSERT_EQ(d.positionen.size(), 1u);
  // In the XML the description stands before the name, but the record has the name first. The
  // order of the text is fixed by the reader and does not follow the document.
  EXPECT_EQ(d.positionen[0],
            (rechnung::Position{"1", "M-1", "Montage\nvor Ort", "2", "Std.", "50.00", "", "19", "S", "100.00"}));
}

// Checks how the root element and the type code act together in UBL, where either of them can mark
// a credit note.
TEST(Lesen, UBLGutschriftenUndUmkehr) {
  struct Fall {
    std::string wurzel, typcode, typSoll, art;
    bool umkehr, hinweis;
  };
  // A credit note without a code is given 381. With code 380 it is an invoice by kind and carries
  // no note, yet its amounts are still turned round, because the root is CreditNote. So the sign
  // cannot be derived from the kind, and the table keeps separate columns for them.
  const Fall faelle[] = {
      {"CreditNote", "", "381", "korrektur", true, true},
      {"CreditNote", "396", "396", "korrektur", true, true},
      {"CreditNote", "380", "380", "rechnung", true, false},
      {"Invoice", "381", "381", "korrektur", true, true},
      {"Invoice", "261", "261", "korrektur", false, true},
      {"Invoice", "", "", "rechnung", false, false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.wurzel + " " + f.typcode);
    auto e = lies(ublMit(f.wurzel, f.typcode));
    const auto& d = e.Daten;
    EXPECT_EQ(e.Typcode, f.typSoll);
    EXPECT_EQ(d.dokumentart, f.art);
    EXPECT_EQ(e.Hinweise.size(), f.hinweis ? 1u : 0u);
    EXPECT_EQ(d.summen.brutto, f.umkehr ? "-124.00" : "124.00");
    // The template gives 5 - 10 = -5.00, or 5.00 when reversed. The next line checks the single
    // charge of 10, which has to turn in the same direction for list and total to agree.
    EXPECT_EQ(d.summen.nachlaesse, f.umkehr ? "5.00" : "-5.00");
    EXPECT_EQ(d.nachlaesse[1].betrag, f.umkehr ? "10.00" : "-10.00");
    EXPECT_EQ(d.steuern[0].basis, f.umkehr ? "-100.00" : "100.00");
    EXPECT_EQ(d.steuern[0].satz, "19");
    ASSERT_EQ(d.positionen.size(), 1u);
    if (f.wurzel == "CreditNote") {
      // A credit note reads its CreditNoteLines and ignores InvoiceLines.
      EXPECT_EQ(d.positionen[0].nr, "9");
      // The template has one line of either sort with different numbers and quantities
      // (InvoiceLine 1 with 2 hours, CreditNoteLine 9 with 1 piece), so a mix-up of the two would
      // show at once.
      EXPECT_EQ(d.positionen[0].menge, "-1");
      EXPECT_EQ(d.positionen[0].einheit, "Stk.");
    } else {
      EXPECT_EQ(d.positionen[0].menge, f.umkehr ? "-2" : "2");
      EXPECT_EQ(d.positionen[0].einzelpreis, "50.00");
    }
  }
}

// UBL states tax totals in separate TaxTotal elements, one per currency. The test fixes which of
// them becomes the tax total of the record.
TEST(Lesen, UBLSteuergesamtbetrag) {
  struct Fall {
    std::string summen, soll;
  };
  // Builds one TaxTotal with a currency and an amount; either may be empty, which gives an empty
  // attribute or element and not a missing one.
  auto tt = [](std::string_view w, std::string_view b) {
    return "<TaxTotal><TaxAmount currencyID=\"" + std::string(w) + "\">" + std::string(b) + "</TaxAmount></TaxTotal>";
  };
  // In the second row the later of two totals in the document currency wins, 18 and not 19. The
  // CII reader behaves differently and stays with the first match, so the two choices cannot be
  // merged into one function without changing a result.
  const Fall faelle[] = {
      {tt("USD", "20") + tt("EUR", "19"), "19.00"},  // the later one in the document currency
      {tt("EUR", "19") + tt("EUR", "18"), "18.00"},  // both in it: the last one
      {tt("USD", "20") + tt("CHF", "21"), "20.00"},  // neither: the first one
      {tt("USD", "") + tt("CHF", "21"), "21.00"},    // the first is empty
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.summen);
    auto d = lies("<Invoice><DocumentCurrencyCode>EUR</DocumentCurrencyCode>" + f.summen + "</Invoice>").Daten;
    EXPECT_EQ(d.summen.steuer, f.soll);
  }
  // Without a document currency no later total is "in the document currency".
  auto ohne = lies("<Invoice>" + tt("", "1") + tt("", "2") + "</Invoice>").Daten;
  // Both totals have an empty currency attribute, and the document currency is empty too. If empty
  // were taken as equal to empty, the last total would win and the result would be \"2.00\".
  EXPECT_EQ(ohne.summen.steuer, "1.00");
}

}  // namespace
}  // namespace zelto::exml

namespace zelto::exml {
namespace {

// The party's electronic address is kept with its scheme, apart from the
// contact's e-mail; it stands in for that e-mail only where the contact names
// none and it is an e-mail address (under EM, or without a scheme).
TEST(Lesen, ElektronischeAdresseNebenKontaktEmail) {
  // The columns are the address element, the contact's e-mail (empty for no contact), and then the
  // three expected fields: e-mail, electronic address and its scheme.
  struct Fall {
    std::string adresse, kontakt, email, elektronisch, schema;
  };
  // The fifth row has an address that looks like an e-mail under scheme 9958 and still gives no
  // e-mail; the last has no scheme, but the value is a plain number. So neither the look of the
  // value nor the missing scheme is enough alone. The electronic address itself is kept in every
  // row.
  const Fall faelle[] = {
      {R"(<ram:URIID schemeID="EM">a@b.de</ram:URIID>)", "k@b.de", "k@b.de", "a@b.de", "EM"},
      {R"(<ram:URIID schemeID="EM">a@b.de</ram:URIID>)", "", "a@b.de", "a@b.de", "EM"},
      {R"(<ram:URIID>a@b.de</ram:URIID>)", "", "a@b.de", "a@b.de", ""},
      {R"(<ram:URIID schemeID="0088">4000001000005</ram:URIID>)", "k@b.de", "k@b.de", "4000001000005", "0088"},
      {R"(<ram:URIID schemeID="9958">a@b.de</ram:URIID>)", "", "", "a@b.de", "9958"},
      {R"(<ram:URIID schemeID="0204">991-12345-67</ram:URIID>)", "", "", "991-12345-67", "0204"},
      {R"(<ram:URIID>4000001000005</ram:URIID>)", "", "", "4000001000005", ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.adresse + " / " + f.kontakt);
    // Without a contact e-mail the whole contact element is left out, so the fallback is tested
    // against an absent node.
    std::string kontakt = f.kontakt.empty() ? "" :
        "<ram:DefinedTradeContact><ram:EmailURIUniversalCommunication><ram:URIID>" + f.kontakt +
        "</ram:URIID></ram:EmailURIUniversalCommunication></ram:DefinedTradeContact>";
    // The same fragment is used for seller and buyer, and the loop below checks both, so a rule
    // applied to just one of the parties is noticed.
    std::string partei = "<ram:Name>X</ram:Name>" + kontakt + "<ram:URIUniversalCommunication>" + f.adresse +
                         "</ram:URIUniversalCommunication>";
    auto d = lies(R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:r" xmlns:ram="urn:a"><rsm:SupplyChainTradeTransaction>)"
                  "<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty>" + partei +
                  "</ram:SellerTradeParty><ram:BuyerTradeParty>" + partei +
                  "</ram:BuyerTradeParty></ram:ApplicableHeaderTradeAgreement>"
                  "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>").Daten;
    for (const rechnung::Beteiligter* b : {&d.verkaeufer, &d.kaeufer}) {
      EXPECT_EQ(b->email, f.email);
      EXPECT_EQ(b->elektronisch, f.elektronisch);
      EXPECT_EQ(b->elektronischSchema, f.schema);
    }
  }
}

// An invoice type code other than 380 is kept as read, as a correction's is.
TEST(Lesen, RechnungsartBleibt) {
  // This is the code in the record, not the one in the reading result: the result gives the code
  // as written, 380 included, while the record leaves 380 empty as the normal case. Codes that
  // share the kind \"rechnung\", such as 877 and 326, would otherwise be lost.
  EXPECT_EQ(lies(ciiMit("877")).Daten.typcode, "877");
  EXPECT_EQ(lies(ciiMit("326")).Daten.typcode, "326");
  EXPECT_EQ(lies(ciiMit("380")).Daten.typcode, "");
  EXPECT_EQ(lies(ciiMit("384")).Daten.typcode, "384");
}

// The contract (BT-12) is no sales order (BT-14): the record has a place for
// the sales order only.
TEST(Lesen, VertragIstKeinAuftrag) {
  // Wraps the given references in the smallest CII document that has an agreement and returns the
  // sales order that was read from it.
  auto cii = [](const std::string& vereinbarung) {
    return lies(R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:r" xmlns:ram="urn:a"><rsm:SupplyChainTradeTransaction>)"
                "<ram:ApplicableHeaderTradeAgreement>" + vereinbarung +
                "</ram:ApplicableHeaderTradeAgreement></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>")
        .Daten.auftrag;
  };
  const std::string vertrag =
      "<ram:ContractReferencedDocument><ram:IssuerAssignedID>V-1</ram:IssuerAssignedID></ram:ContractReferencedDocument>";
  EXPECT_EQ(cii(vertrag), "");
  // The contract follows the sales order in the XML. The result A-7 shows that the contract does
  // not overwrite it either; the line above shows that it does not fill an empty field.
  EXPECT_EQ(cii("<ram:SellerOrderReferencedDocument><ram:IssuerAssignedID>A-7</ram:IssuerAssignedID>"
                "</ram:SellerOrderReferencedDocument>" + vertrag),
            "A-7");
  const std::string ubl = R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" )"
                          R"(xmlns:cac="urn:c" xmlns:cbc="urn:b">)";
  EXPECT_EQ(lies(ubl + "<cac:ContractDocumentReference><cbc:ID>V-1</cbc:ID></cac:ContractDocumentReference></Invoice>")
                .Daten.auftrag,
            "");
}

// XRechnung's cash discount line becomes the record's discount (percentage
// and last day) and leaves the terms; what the record cannot hold stays text.
TEST(Lesen, SkontoZeile) {
  // The first two columns are the invoice date and the terms before the call, the others the
  // percentage, the last day and the terms that are left afterwards.
  struct Fall {
    std::string datum, bedingungen, prozent, bis, rest;
  };
  // The last day is counted over the end of the month: 2025-02-20 plus 14 days is 2025-03-06, as
  // February 2025 has 28 days. Just the first discount line is taken; the second one stays in the
  // text because the record has room for a single discount. A percentage of \"2.00\" is stored as
  // \"2\", but \"PROZENT=2\" without decimals is not accepted. Where nothing is taken, the terms
  // stay exactly as they were, final line break included.
  const Fall faelle[] = {
      {"2025-01-31", "#SKONTO#TAGE=7#PROZENT=2.00#\n", "2", "2025-02-07", ""},
      {"2025-02-20", "Zahlbar in 30 Tagen\n#SKONTO#TAGE=14#PROZENT=3.25#\n#SKONTO#TAGE=30#PROZENT=1.00#\n", "3.25",
       "2025-03-06", "Zahlbar in 30 Tagen\n#SKONTO#TAGE=30#PROZENT=1.00#"},
      // With a base amount the line does not fit the record.
      {"2025-01-31", "#SKONTO#TAGE=7#PROZENT=2.00#BASISBETRAG=100.00#\n", "", "",
       "#SKONTO#TAGE=7#PROZENT=2.00#BASISBETRAG=100.00#\n"},
      // Without an invoice date there is no last day.
      {"", "#SKONTO#TAGE=7#PROZENT=2.00#", "", "", "#SKONTO#TAGE=7#PROZENT=2.00#"},
      // Not XRechnung's syntax.
      {"2025-01-31", "#skonto#TAGE=7#PROZENT=2.00#", "", "", "#skonto#TAGE=7#PROZENT=2.00#"},
      {"2025-01-31", "#SKONTO#TAGE=7#PROZENT=2#", "", "", "#SKONTO#TAGE=7#PROZENT=2#"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.bedingungen);
    rechnung::Daten d;
    d.datum = f.datum;
    d.zahlung.bedingungen = f.bedingungen;
    // The date has to be in the record before the call, since the last day is counted from it and
    // a record without a date is left unchanged.
    skonto(d);
    EXPECT_EQ(d.zahlung.skonto.prozent, f.prozent);
    EXPECT_EQ(d.zahlung.skonto.bis, f.bis);
    EXPECT_EQ(d.zahlung.bedingungen, f.rest);
  }

  // Both syntaxes read it.
  auto cii = lies(R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:r" xmlns:ram="urn:a" xmlns:udt="urn:u">)"
                  R"(<rsm:ExchangedDocument><ram:IssueDateTime><udt:DateTimeString format="102">20250131)"
                  "</udt:DateTimeString></ram:IssueDateTime></rsm:ExchangedDocument><rsm:SupplyChainTradeTransaction>"
                  "<ram:ApplicableHeaderTradeSettlement><ram:SpecifiedTradePaymentTerms><ram:Description>"
                  "#SKONTO#TAGE=7#PROZENT=2.00#\n</ram:Description></ram:SpecifiedTradePaymentTerms>"
                  "</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>")
                 .Daten;
  // The readers must have stored both the invoice date and the payment terms before they look for
  // the discount. Doing it earlier would leave the line in the text, and the comparisons below
  // would fail for that syntax.
  auto ubl = lies(R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" )"
                  R"(xmlns:cac="urn:c" xmlns:cbc="urn:b"><cbc:IssueDate>2025-01-31</cbc:IssueDate>)"
                  "<cac:PaymentTerms><cbc:Note>#SKONTO#TAGE=7#PROZENT=2.00#\n</cbc:Note></cac:PaymentTerms></Invoice>")
                 .Daten;
  for (const auto* d : {&cii, &ubl}) {
    EXPECT_EQ(d->zahlung.skonto.prozent, "2");
    EXPECT_EQ(d->zahlung.skonto.bis, "2025-02-07");
    EXPECT_EQ(d->zahlung.bedingungen, "");
  }
}

}  // namespace
}  // namespace zelto::exml

namespace zelto::exml {
namespace {

// Tests the cleaning of item names that hold several lines, some of them with a label and a
// number. The function returns the name on one line and may fill in the item number through its
// second argument.
TEST(Lesen, ArtikelnameMitKennungszeilen) {
  // The item number appears twice, before and after the call, because the function reads it to
  // recognise a repeated number and also writes it when it was empty.
  struct Fall {
    const char* name;
    const char* artikel;  // before
    const char* erwartet;
    const char* artikelDanach;
  };
  // A label line is removed just when its number is kept elsewhere: either the record already has
  // the same number or it takes it over now. With X-1 in the record, \"Artikelnummer: X-2\" would
  // be lost information and stays. A value containing blanks is not taken for a number. Line
  // breaks, also in the form CR LF, become one blank, and a blank before the break does not double
  // it.
  const Fall faelle[] = {
      // The whole name on one line; a line that repeats the seller's item
      // number goes, a GTIN (the record has no place for it) stays.
      {"GTIN: 4012345001235\nUnsere Art.-Nr.: TB100A4\nTrennblätter A4\n", "TB100A4",
       "GTIN: 4012345001235 Trennblätter A4", "TB100A4"},
      // Without a number of its own the line fills it.
      {"Art-Nr-Lieferant ZS9997\nZitronensäure 100ml\r\nVerpackung: Flasche", "",
       "Zitronensäure 100ml Verpackung: Flasche", "ZS9997"},
      // Another number than the record's stays in the name.
      {"Artikelnummer: X-2\nSchraube", "X-1", "Artikelnummer: X-2 Schraube", "X-1"},
      {"Mineralwasser Medium \n12 x 1,0l PET", "", "Mineralwasser Medium 12 x 1,0l PET", ""},
      {"Art.-Nr. mit Leerzeichen im Wert\nTeil", "", "Art.-Nr. mit Leerzeichen im Wert Teil", ""},
      {"Schraube", "", "Schraube", ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // A copy that can be changed, as the function writes to it; the table itself is constant.
    std::string artikel = f.artikel;
    EXPECT_EQ(intern::artikelname(f.name, artikel), f.erwartet);
    EXPECT_EQ(artikel, f.artikelDanach);
  }
}

// The seller's identifier and legal registration and the direct debit in both syntaxes.
TEST(Lesen, RegistereintragUndLastschrift) {
  // The data for the direct debit are spread over the settlement: the creditor identifier at its
  // top, the debited account in the payment means, the mandate in the second of two payment terms.
  // A reader that looked at the first payment terms alone would miss the mandate.
  const std::string cii = R"(<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"
    xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100">
 <rsm:SupplyChainTradeTransaction>
  <ram:IncludedSupplyChainTradeLineItem>
   <ram:SpecifiedTradeProduct><ram:GlobalID schemeID="0160">4012345001235</ram:GlobalID>
    <ram:SellerAssignedID>TB100A4</ram:SellerAssignedID>
    <ram:Name>GTIN: 4012345001235
Unsere Art.-Nr.: TB100A4
Trennblätter A4</ram:Name><ram:Description>100 Blatt</ram:Description></ram:SpecifiedTradeProduct>
  </ram:IncludedSupplyChainTradeLineItem>
  <ram:ApplicableHeaderTradeAgreement>
   <ram:SellerTradeParty><ram:GlobalID schemeID="0088">4000001000005</ram:GlobalID><ram:Name>Muster GmbH</ram:Name>
    <ram:SpecifiedLegalOrganization><ram:ID schemeID="0002">HRB 1234</ram:ID></ram:SpecifiedLegalOrganization>
   </ram:SellerTradeParty>
   <ram:BuyerTradeParty><ram:Name>Kunde</ram:Name></ram:BuyerTradeParty>
  </ram:ApplicableHeaderTradeAgreement>
  <ram:ApplicableHeaderTradeSettlement>
   <ram:CreditorReferenceID>DE98ZZZ09999999999</ram:CreditorReferenceID>
   <ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>59</ram:TypeCode>
    <ram:PayerPartyDebtorFinancialAccount><ram:IBANID>DE02120300000000202051</ram:IBANID></ram:PayerPartyDebtorFinancialAccount>
   </ram:SpecifiedTradeSettlementPaymentMeans>
   <ram:SpecifiedTradePaymentTerms><ram:Description>Lastschrift</ram:Description></ram:SpecifiedTradePaymentTerms>
   <ram:SpecifiedTradePaymentTerms><ram:DirectDebitMandateID>M-77</ram:DirectDebitMandateID></ram:SpecifiedTradePaymentTerms>
  </ram:ApplicableHeaderTradeSettlement>
 </rsm:SupplyChainTradeTransaction>
</rsm:CrossIndustryInvoice>)";
  // Describes the same invoice as the CII text above, so one set of expectations serves both. Here
  // the mandate holds the debited account, and the creditor identifier is one of the seller's two
  // identifications, marked by the scheme SEPA.
  const std::string ubl = R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
 <cac:AccountingSupplierParty><cac:Party>
  <cac:PartyIdentification><cbc:ID schemeID="SEPA">DE98ZZZ09999999999</cbc:ID></cac:PartyIdentification>
  <cac:PartyIdentification><cbc:ID schemeID="0088">4000001000005</cbc:ID></cac:PartyIdentification>
  <cac:PartyLegalEntity><cbc:RegistrationName>Muster GmbH</cbc:RegistrationName><cbc:CompanyID>HRB 1234</cbc:CompanyID></cac:PartyLegalEntity>
 </cac:Party></cac:AccountingSupplierParty>
 <cac:PaymentMeans><cbc:PaymentMeansCode>59</cbc:PaymentMeansCode>
  <cac:PaymentMandate><cbc:ID>M-77</cbc:ID><cac:PayerFinancialAccount><cbc:ID>DE02120300000000202051</cbc:ID></cac:PayerFinancialAccount></cac:PaymentMandate>
 </cac:PaymentMeans>
 <cac:InvoiceLine><cbc:ID>1</cbc:ID>
  <cac:Item><cbc:Description>100 Blatt</cbc:Description><cbc:Name>GTIN: 4012345001235
Unsere Art.-Nr.: TB100A4
Trennblätter A4</cbc:Name><cac:SellersItemIdentification><cbc:ID>TB100A4</cbc:ID></cac:SellersItemIdentification></cac:Item>
 </cac:InvoiceLine>
</Invoice>)";
  for (const auto* xml : {&cii, &ubl}) {
    const auto e = lies(*xml);
    SCOPED_TRACE(e.Syntax);
    EXPECT_EQ(e.Daten.verkaeufer.register_, "HRB 1234");
    // In UBL the identification with scheme SEPA comes first, so taking the first one would give
    // the creditor identifier here. It has to be sorted out by its scheme and goes to glaeubigerId
    // instead.
    EXPECT_EQ(e.Daten.verkaeufer.kennung, "4000001000005");
    // The buyer has no registration in either document, which makes sure that the seller's entry
    // does not slip into the other party.
    EXPECT_EQ(e.Daten.kaeufer.register_, "");
    EXPECT_TRUE(e.Daten.zahlung.lastschrift);
    EXPECT_EQ(e.Daten.zahlung.mandat, "M-77");
    EXPECT_EQ(e.Daten.zahlung.glaeubigerId, "DE98ZZZ09999999999");
    // The account to be debited is the customer's and has its own field; it must not be mixed up
    // with the payee's IBAN, to which a customer would transfer money.
    EXPECT_EQ(e.Daten.zahlung.abbuchungskonto, "DE02120300000000202051");
    ASSERT_EQ(e.Daten.positionen.size(), 1u);
    // Shows the name cleaning at work inside both readers: the line with TB100A4 goes because the
    // item already has that number, the GTIN line stays, and the description is added after a line
    // break once the name is on one line.
    EXPECT_EQ(e.Daten.positionen[0].beschreibung, "GTIN: 4012345001235 Trennblätter A4\n100 Blatt");
    EXPECT_EQ(e.Daten.positionen[0].artikel, "TB100A4");
  }
}

}  // namespace
}  // namespace zelto::exml
