// Reading a Cross Industry Invoice into the invoice record.
#include <string>

#include "internal/exml/intern.h"
#include "internal/exml/lesen.h"

namespace zelto::exml {
namespace {

// Corrections whose amounts and quantities are read with the opposite sign.
bool ciiUmkehr(std::string_view typcode) {
  for (std::string_view c : {"381", "261", "262", "396", "532"})
    if (c == typcode) return true;
  return false;
}

}  // namespace

rechnung::Beteiligter ciiPartei(const knoten* p) {
  rechnung::Beteiligter b;
  if (!p) return b;
  b.name = t(p, {"Name"});
  const knoten* adresse = k(p, {"PostalTradeAddress"});
  b.strasse = t(adresse, {"LineOne"});
  b.zusatz = t(adresse, {"LineTwo"});
  b.plz = t(adresse, {"PostcodeCode"});
  b.ort = t(adresse, {"CityName"});
  b.land = t(adresse, {"CountryID"});
  // The electronic address (BT-34, BT-49): an e-mail address only under the
  // scheme "EM" (or without a scheme, when it is one); a GLN or a routing ID
  // is none.
  const std::string_view adresse_ = t(p, {"URIUniversalCommunication", "URIID"});
  const std::string_view schema = trimmen(a(p, "schemeID", {"URIUniversalCommunication", "URIID"}));
  // The address itself is kept with its scheme, apart from the contact's
  // e-mail; it stands in for that e-mail only where the contact names none.
  b.elektronisch = trimmen(adresse_);
  if (!b.elektronisch.empty()) b.elektronischSchema = schema;
  b.email = t(p, {"DefinedTradeContact", "EmailURIUniversalCommunication", "URIID"});
  if (b.email.empty() && (schema == "EM" || (schema.empty() && intern::istEmail(adresse_)))) b.email = adresse_;
  b.telefon = t(p, {"DefinedTradeContact", "TelephoneUniversalCommunication", "CompleteNumber"});
  // The legal registration (BT-30, BT-47): the register entry.
  b.register_ = t(p, {"SpecifiedLegalOrganization", "ID"});
  if (!b.register_.empty()) b.registerSchema = trimmen(a(p, "schemeID", {"SpecifiedLegalOrganization", "ID"}));
  for (const knoten* reg : alle(p, "SpecifiedTaxRegistration")) {
    std::string_view schema = a(reg, "schemeID", {"ID"});
    if (schema == "FC") b.steuernummer = t(reg, {"ID"});
    else if (schema == "VA") b.ustIdNr = intern::ohneLeerzeichen(t(reg, {"ID"}));
  }
  return b;
}

std::string ciiSteuerGesamt(const knoten* m, std::string_view waehrung, bool umkehr) {
  auto summen = alle(m, "TaxTotalAmount");
  if (!waehrung.empty()) {
    for (const knoten* s : summen)
      if (a(s, "currencyID") == waehrung) return betrag(t(s), umkehr);
  }
  for (const knoten* s : summen)
    if (!t(s).empty()) return betrag(t(s), umkehr);
  return "";
}

Leseergebnis ciiLesen(const knoten& wurzel) {
  const knoten* w = &wurzel;
  Leseergebnis e;
  rechnung::Daten& d = e.Daten;
  e.Syntax = "CII";
  e.Profil = t(w, {"ExchangedDocumentContext", "GuidelineSpecifiedDocumentContextParameter", "ID"});
  const knoten* dok = k(w, {"ExchangedDocument"});
  e.Typcode = t(dok, {"TypeCode"});
  Belegart art = artAusTypcode(e.Typcode);
  d.dokumentart = std::move(art.dokumentart);
  if (!art.hinweis.empty()) e.Hinweise.push_back(std::move(art.hinweis));
  // A correction keeps its code: a corrected invoice (384) is issued as one again.
  if (d.dokumentart == rechnung::ArtKorrektur) d.typcode = trimmen(e.Typcode);
  // So does an invoice of another kind EN 16931 allows (a partial,
  // factored or construction invoice, …): written as 380 it would be another.
  if (d.dokumentart == rechnung::ArtRechnung && trimmen(e.Typcode) != "380") d.typcode = trimmen(e.Typcode);
  const bool umkehr = ciiUmkehr(e.Typcode);

  const knoten* tx = k(w, {"SupplyChainTradeTransaction"});
  const knoten* vereinbarung = k(tx, {"ApplicableHeaderTradeAgreement"});
  const knoten* lieferung = k(tx, {"ApplicableHeaderTradeDelivery"});
  const knoten* abrechnung = k(tx, {"ApplicableHeaderTradeSettlement"});
  const knoten* summen = k(abrechnung, {"SpecifiedTradeSettlementHeaderMonetarySummation"});

  // Header.
  d.nummer = t(dok, {"ID"});
  d.datum = datum102(t(dok, {"IssueDateTime", "DateTimeString"}));
  for (const knoten* notiz : alle(dok, "IncludedNote")) {
    std::string_view inhalt = t(notiz, {"Content"});
    if (!inhalt.empty()) d.hinweise.emplace_back(inhalt);
  }
  kaeuferreferenz(d, t(vereinbarung, {"BuyerReference"}));
  d.verkaeufer = ciiPartei(k(vereinbarung, {"SellerTradeParty"}));
  // The seller's identifiers (BT-29): those without a scheme, then the
  // global ones with theirs.
  {
    const knoten* verkaeufer = k(vereinbarung, {"SellerTradeParty"});
    std::vector<rechnung::Kennung> kennungen;
    for (const knoten* id : alle(verkaeufer, "ID")) kennungen.push_back({std::string(t(id)), ""});
    for (const knoten* id : alle(verkaeufer, "GlobalID"))
      kennungen.push_back({std::string(t(id)), std::string(a(id, "schemeID"))});
    intern::kennungenSetzen(d.verkaeufer, kennungen);
  }
  d.kaeufer = ciiPartei(k(vereinbarung, {"BuyerTradeParty"}));
  d.kundennummer = t(vereinbarung, {"BuyerTradeParty", "ID"});
  d.bestellnummer = t(vereinbarung, {"BuyerOrderReferencedDocument", "IssuerAssignedID"});
  // The sales order only: the record has no place for the contract, which
  // would otherwise be written back as a sales order.
  d.auftrag = t(vereinbarung, {"SellerOrderReferencedDocument", "IssuerAssignedID"});
  d.leistungsdatum = datum102(
      t(lieferung, {"ActualDeliverySupplyChainEvent", "OccurrenceDateTime", "DateTimeString"}));
  d.waehrung = t(abrechnung, {"InvoiceCurrencyCode"});

  if (const knoten* zeitraum = k(abrechnung, {"BillingSpecifiedPeriod"})) {
    std::string beginn = datum102(t(zeitraum, {"StartDateTime", "DateTimeString"}));
    d.leistungBis = datum102(t(zeitraum, {"EndDateTime", "DateTimeString"}));
    // The record holds one start date. Where the document gives a period
    // (it has an end), that start is the period's own: a delivery date in
    // its place would be written back as the period's start, moving the
    // period or putting its start after its end.
    if (d.leistungsdatum.empty() || !d.leistungBis.empty()) d.leistungsdatum = std::move(beginn);
  }
  if (const knoten* bezug = k(abrechnung, {"InvoiceReferencedDocument"})) {
    d.bezug = t(bezug, {"IssuerAssignedID"});
    d.bezugDatum = datum102(t(bezug, {"FormattedIssueDateTime", "DateTimeString"}));
  }

  // Payment.
  for (const knoten* mittel : alle(abrechnung, "SpecifiedTradeSettlementPaymentMeans")) {
    intern::kontoSetzen(d.zahlung, t(mittel, {"PayeePartyCreditorFinancialAccount", "IBANID"}),
                        t(mittel, {"PayeeSpecifiedCreditorFinancialInstitution", "BICID"}),
                        t(mittel, {"PayeePartyCreditorFinancialAccount", "AccountName"}));
    std::string_view code = trimmen(t(mittel, {"TypeCode"}));
    if (d.zahlung.art.empty()) d.zahlung.art = code;
    if (code == "59" || code == "49") d.zahlung.lastschrift = true;
    if (const knoten* karte = k(mittel, {"ApplicableTradeSettlementFinancialCard"}); karte && d.zahlung.karte.empty()) {
      d.zahlung.karte = trimmen(t(karte, {"ID"}));
      d.zahlung.karteninhaber = trimmen(t(karte, {"CardholderName"}));
    }
    // The debited account of a direct debit (BT-91), from the first means that names one.
    if (d.zahlung.abbuchungskonto.empty())
      d.zahlung.abbuchungskonto = t(mittel, {"PayerPartyDebtorFinancialAccount", "IBANID"});
  }
  // The creditor identifier (BT-90) and the mandate reference (BT-89).
  d.zahlung.glaeubigerId = t(abrechnung, {"CreditorReferenceID"});
  for (const knoten* bedingungen : alle(abrechnung, "SpecifiedTradePaymentTerms")) {
    d.zahlung.mandat = t(bedingungen, {"DirectDebitMandateID"});
    if (!d.zahlung.mandat.empty()) break;
  }
  if (const knoten* bedingungen = k(abrechnung, {"SpecifiedTradePaymentTerms"})) {
    d.zahlung.bedingungen = t(bedingungen, {"Description"});
    d.zahlung.faellig = datum102(t(bedingungen, {"DueDateDateTime", "DateTimeString"}));
    skonto(d);
  }

  // VAT breakdown.
  for (const knoten* steuer : alle(abrechnung, "ApplicableTradeTax")) {
    rechnung::Steuerzeile& z = d.steuern.emplace_back();
    z.kategorie = t(steuer, {"CategoryCode"});
    z.satz = satz(t(steuer, {"RateApplicablePercent"}));
    z.basis = betrag(t(steuer, {"BasisAmount"}), umkehr);
    z.betrag = betrag(t(steuer, {"CalculatedAmount"}), umkehr);
    z.befreiungsgrund = intern::mitLeerzeichen(t(steuer, {"ExemptionReason"}), t(steuer, {"ExemptionReasonCode"}));
  }

  // Document-level allowances (positive) and charges (negative).
  for (const knoten* ac : alle(abrechnung, "SpecifiedTradeAllowanceCharge")) {
    const bool zuschlag = t(ac, {"ChargeIndicator", "Indicator"}) == "true";
    rechnung::Nachlass& n = d.nachlaesse.emplace_back();
    n.grund = t(ac, {"Reason"});
    if (zuschlag && n.grund.empty()) n.grund = "Zuschlag";
    n.prozent = satz(t(ac, {"CalculationPercent"}));
    n.betrag = betrag(t(ac, {"ActualAmount"}), zuschlag != umkehr);
    n.steuersatz = satz(t(ac, {"CategoryTradeTax", "RateApplicablePercent"}));
    n.kategorie = t(ac, {"CategoryTradeTax", "CategoryCode"});
  }

  // Totals.
  d.summen.positionen = betrag(t(summen, {"LineTotalAmount"}), umkehr);
  d.summen.netto = betrag(t(summen, {"TaxBasisTotalAmount"}), umkehr);
  d.summen.steuer = ciiSteuerGesamt(summen, d.waehrung, umkehr);
  d.summen.brutto = betrag(t(summen, {"GrandTotalAmount"}), umkehr);
  d.summen.gezahlt = betrag(t(summen, {"TotalPrepaidAmount"}), umkehr);
  d.summen.zahlbetrag = betrag(t(summen, {"DuePayableAmount"}), umkehr);
  d.summen.nachlaesse =
      intern::nachlassSumme(t(summen, {"AllowanceTotalAmount"}), t(summen, {"ChargeTotalAmount"}), umkehr);

  // Lines.
  for (const knoten* zeile : alle(tx, "IncludedSupplyChainTradeLineItem")) {
    rechnung::Position& p = d.positionen.emplace_back();
    const knoten* produkt = k(zeile, {"SpecifiedTradeProduct"});
    const knoten* menge_ = k(zeile, {"SpecifiedLineTradeDelivery", "BilledQuantity"});
    const knoten* preis = k(zeile, {"SpecifiedLineTradeAgreement", "NetPriceProductTradePrice"});
    const knoten* zAbrechnung = k(zeile, {"SpecifiedLineTradeSettlement"});
    p.nr = t(zeile, {"AssociatedDocumentLineDocument", "LineID"});
    p.artikel = t(produkt, {"SellerAssignedID"});
    p.beschreibung = intern::beschreibung(intern::artikelname(t(produkt, {"Name"}), p.artikel), t(produkt, {"Description"}));
    p.menge = menge(t(menge_), umkehr);
    p.einheit = einheit(a(menge_, "unitCode"));
    p.einzelpreis = einzelpreis(t(preis, {"ChargeAmount"}), t(preis, {"BasisQuantity"}));
    p.steuersatz = satz(t(zAbrechnung, {"ApplicableTradeTax", "RateApplicablePercent"}));
    p.kategorie = t(zAbrechnung, {"ApplicableTradeTax", "CategoryCode"});
    p.netto = betrag(t(zAbrechnung, {"SpecifiedTradeSettlementLineMonetarySummation", "LineTotalAmount"}), umkehr);
  }
  return e;
}

}  // namespace zelto::exml
