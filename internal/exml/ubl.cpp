// Reading a UBL invoice or credit note into the invoice record. The system
// never writes UBL; it reads it so that received e-invoices can be taken over.
#include <string>

#include "internal/exml/intern.h"
#include "internal/exml/lesen.h"

namespace zelto::exml {

rechnung::Beteiligter ublPartei(const knoten* p) {
  rechnung::Beteiligter b;
  if (!p) return b;
  b.name = t(p, {"PartyLegalEntity", "RegistrationName"});
  if (b.name.empty()) b.name = t(p, {"PartyName", "Name"});
  const knoten* adresse = k(p, {"PostalAddress"});
  b.strasse = t(adresse, {"StreetName"});
  b.zusatz = t(adresse, {"AdditionalStreetName"});
  b.plz = t(adresse, {"PostalZone"});
  b.ort = t(adresse, {"CityName"});
  b.land = t(adresse, {"Country", "IdentificationCode"});
  // The electronic address (BT-34, BT-49) is kept with its scheme, apart
  // from the contact's e-mail; an address under "EM" (or without a scheme,
  // when it is one) stands in for that e-mail where the contact names none.
  const std::string_view endpunkt = t(p, {"EndpointID"});
  const std::string_view endpunktSchema = trimmen(a(p, "schemeID", {"EndpointID"}));
  b.elektronisch = trimmen(endpunkt);
  if (!b.elektronisch.empty()) b.elektronischSchema = endpunktSchema;
  b.email = t(p, {"Contact", "ElectronicMail"});
  if (b.email.empty() && (endpunktSchema == "EM" || (endpunktSchema.empty() && intern::istEmail(endpunkt))))
    b.email = endpunkt;
  b.telefon = t(p, {"Contact", "Telephone"});
  // The legal registration (BT-30, BT-47): the register entry.
  b.register_ = t(p, {"PartyLegalEntity", "CompanyID"});
  if (!b.register_.empty()) b.registerSchema = trimmen(a(p, "schemeID", {"PartyLegalEntity", "CompanyID"}));
  for (const knoten* schema : alle(p, "PartyTaxScheme")) {
    if (t(schema, {"TaxScheme", "ID"}) == "VAT") b.ustIdNr = intern::ohneLeerzeichen(t(schema, {"CompanyID"}));
    else b.steuernummer = t(schema, {"CompanyID"});
  }
  return b;
}

Leseergebnis ublLesen(const knoten& wurzel) {
  const knoten* w = &wurzel;
  const bool gutschrift = wurzel.name == "CreditNote";
  Leseergebnis e;
  rechnung::Daten& d = e.Daten;
  e.Syntax = "UBL";
  e.Profil = t(w, {"CustomizationID"});
  if (gutschrift) {
    e.Typcode = t(w, {"CreditNoteTypeCode"});
    if (e.Typcode.empty()) e.Typcode = "381";
  } else {
    e.Typcode = t(w, {"InvoiceTypeCode"});
  }
  Belegart art = artAusTypcode(e.Typcode);
  d.dokumentart = std::move(art.dokumentart);
  if (!art.hinweis.empty()) e.Hinweise.push_back(std::move(art.hinweis));
  // A correction keeps its code: a corrected invoice (384) is issued as one again.
  if (d.dokumentart == rechnung::ArtKorrektur) d.typcode = trimmen(e.Typcode);
  // So does an invoice of another kind EN 16931 allows (a partial,
  // factored or construction invoice, …): written as 380 it would be another.
  if (d.dokumentart == rechnung::ArtRechnung && trimmen(e.Typcode) != "380") d.typcode = trimmen(e.Typcode);
  // A credit note always carries its amounts with the opposite sign; of the
  // invoices only code 381 does.
  const bool umkehr = gutschrift || e.Typcode == "381";

  // Header.
  d.nummer = t(w, {"ID"});
  d.datum = t(w, {"IssueDate"});
  d.waehrung = t(w, {"DocumentCurrencyCode"});
  kaeuferreferenz(d, t(w, {"BuyerReference"}));
  d.bestellnummer = t(w, {"OrderReference", "ID"});
  // The sales order only: the record has no place for the contract.
  d.auftrag = t(w, {"OrderReference", "SalesOrderID"});
  d.zahlung.faellig = t(w, {"DueDate"});
  for (const knoten* notiz : alle(w, "Note")) {
    std::string_view inhalt = t(notiz);
    if (!inhalt.empty()) d.hinweise.emplace_back(inhalt);
  }
  if (const knoten* bezug = k(w, {"BillingReference", "InvoiceDocumentReference"})) {
    d.bezug = t(bezug, {"ID"});
    d.bezugDatum = t(bezug, {"IssueDate"});
  }
  if (const knoten* zeitraum = k(w, {"InvoicePeriod"})) {
    d.leistungsdatum = t(zeitraum, {"StartDate"});
    d.leistungBis = t(zeitraum, {"EndDate"});
  }
  // The delivery date stands in for the start only where no period with an
  // end is given: the record has one start date, and the period is written
  // back from it (as in the CII reading).
  if (std::string_view geliefert = t(w, {"Delivery", "ActualDeliveryDate"});
      !geliefert.empty() && d.leistungBis.empty())
    d.leistungsdatum = geliefert;
  d.verkaeufer = ublPartei(k(w, {"AccountingSupplierParty", "Party"}));
  d.kaeufer = ublPartei(k(w, {"AccountingCustomerParty", "Party"}));
  // The seller's identifiers (BT-29) with their schemes: every
  // identification that is not the creditor identifier of a direct debit
  // (scheme "SEPA").
  {
    std::vector<rechnung::Kennung> kennungen;
    for (const knoten* kennung : alle(k(w, {"AccountingSupplierParty", "Party"}), "PartyIdentification"))
      if (a(kennung, "schemeID", {"ID"}) != "SEPA")
        kennungen.push_back({std::string(t(kennung, {"ID"})), std::string(a(kennung, "schemeID", {"ID"}))});
    intern::kennungenSetzen(d.verkaeufer, kennungen);
  }

  // Payment.
  for (const knoten* mittel : alle(w, "PaymentMeans")) {
    const knoten* konto = k(mittel, {"PayeeFinancialAccount"});
    intern::kontoSetzen(d.zahlung, t(konto, {"ID"}), t(konto, {"FinancialInstitutionBranch", "ID"}),
                        t(konto, {"Name"}));
    std::string_view code = trimmen(t(mittel, {"PaymentMeansCode"}));
    if (d.zahlung.art.empty()) d.zahlung.art = code;
    if (code == "59" || code == "49") d.zahlung.lastschrift = true;
    if (const knoten* karte = k(mittel, {"CardAccount"}); karte && d.zahlung.karte.empty()) {
      d.zahlung.karte = trimmen(t(karte, {"PrimaryAccountNumberID"}));
      d.zahlung.karteninhaber = trimmen(t(karte, {"HolderName"}));
    }
    // The mandate reference (BT-89) and the debited account (BT-91) of a direct debit.
    if (d.zahlung.mandat.empty()) d.zahlung.mandat = t(mittel, {"PaymentMandate", "ID"});
    if (d.zahlung.abbuchungskonto.empty())
      d.zahlung.abbuchungskonto = t(mittel, {"PaymentMandate", "PayerFinancialAccount", "ID"});
  }
  // The creditor identifier (BT-90): an identification under the scheme
  // "SEPA" of the seller or, where there is one, of the payee.
  for (const knoten* partei : {k(w, {"PayeeParty"}), k(w, {"AccountingSupplierParty", "Party"})})
    for (const knoten* kennung : alle(partei, "PartyIdentification"))
      if (d.zahlung.glaeubigerId.empty() && a(kennung, "schemeID", {"ID"}) == "SEPA")
        d.zahlung.glaeubigerId = t(kennung, {"ID"});
  d.zahlung.bedingungen = t(w, {"PaymentTerms", "Note"});
  skonto(d);

  // Document-level allowances (positive) and charges (negative).
  for (const knoten* ac : alle(w, "AllowanceCharge")) {
    const bool zuschlag = t(ac, {"ChargeIndicator"}) == "true";
    rechnung::Nachlass& n = d.nachlaesse.emplace_back();
    n.grund = t(ac, {"AllowanceChargeReason"});
    n.prozent = satz(t(ac, {"MultiplierFactorNumeric"}));
    n.betrag = betrag(t(ac, {"Amount"}), zuschlag != umkehr);
    n.steuersatz = satz(t(ac, {"TaxCategory", "Percent"}));
    n.kategorie = t(ac, {"TaxCategory", "ID"});
  }

  // VAT breakdown and tax total: the first total counts unless a later one is
  // stated in the document currency.
  for (const knoten* gesamt : alle(w, "TaxTotal")) {
    for (const knoten* teil : alle(gesamt, "TaxSubtotal")) {
      rechnung::Steuerzeile& z = d.steuern.emplace_back();
      const knoten* kategorie = k(teil, {"TaxCategory"});
      z.kategorie = t(kategorie, {"ID"});
      z.satz = satz(t(kategorie, {"Percent"}));
      z.basis = betrag(t(teil, {"TaxableAmount"}), umkehr);
      z.betrag = betrag(t(teil, {"TaxAmount"}), umkehr);
      z.befreiungsgrund =
          intern::mitLeerzeichen(t(kategorie, {"TaxExemptionReason"}), t(kategorie, {"TaxExemptionReasonCode"}));
    }
    if (d.summen.steuer.empty() ||
        (!d.waehrung.empty() && a(gesamt, "currencyID", {"TaxAmount"}) == d.waehrung))
      d.summen.steuer = betrag(t(gesamt, {"TaxAmount"}), umkehr);
  }

  // Totals.
  const knoten* summen = k(w, {"LegalMonetaryTotal"});
  d.summen.positionen = betrag(t(summen, {"LineExtensionAmount"}), umkehr);
  d.summen.netto = betrag(t(summen, {"TaxExclusiveAmount"}), umkehr);
  d.summen.brutto = betrag(t(summen, {"TaxInclusiveAmount"}), umkehr);
  d.summen.gezahlt = betrag(t(summen, {"PrepaidAmount"}), umkehr);
  d.summen.zahlbetrag = betrag(t(summen, {"PayableAmount"}), umkehr);
  d.summen.nachlaesse =
      intern::nachlassSumme(t(summen, {"AllowanceTotalAmount"}), t(summen, {"ChargeTotalAmount"}), umkehr);

  // Lines.
  const char* zeilenName = gutschrift ? "CreditNoteLine" : "InvoiceLine";
  const char* mengenName = gutschrift ? "CreditedQuantity" : "InvoicedQuantity";
  for (const knoten* zeile : alle(w, zeilenName)) {
    rechnung::Position& p = d.positionen.emplace_back();
    const knoten* artikel = k(zeile, {"Item"});
    const knoten* menge_ = k(zeile, {mengenName});
    const knoten* preis = k(zeile, {"Price"});
    p.nr = t(zeile, {"ID"});
    p.artikel = t(artikel, {"SellersItemIdentification", "ID"});
    p.beschreibung = intern::beschreibung(intern::artikelname(t(artikel, {"Name"}), p.artikel), t(artikel, {"Description"}));
    p.menge = menge(t(menge_), umkehr);
    p.einheit = einheit(a(menge_, "unitCode"));
    p.einzelpreis = einzelpreis(t(preis, {"PriceAmount"}), t(preis, {"BaseQuantity"}));
    p.steuersatz = satz(t(artikel, {"ClassifiedTaxCategory", "Percent"}));
    p.kategorie = t(artikel, {"ClassifiedTaxCategory", "ID"});
    p.netto = betrag(t(zeile, {"LineExtensionAmount"}), umkehr);
  }
  return e;
}

}  // namespace zelto::exml
