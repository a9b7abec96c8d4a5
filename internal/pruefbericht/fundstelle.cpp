// The readable location of a checker's XPath: German labels on the way from
// the root, the nearest business term, the value found and an excerpt.
#include "internal/pruefbericht/fundstelle.h"

#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

namespace {

constexpr size_t ZeileMax = 180;  // code points of one excerpt line

// Returns a pointer into the static dictionary, valid for the rest of the run, or nullptr for an
// unknown key. The map's std::less<> lets it search by string_view without building a string.
const begriff* suchen(std::string_view schluessel) {
  const auto& b = elementBegriffe();
  const auto it = b.find(schluessel);
  return it == b.end() ? nullptr : &it->second;
}

// Must produce the same form as the two-part keys in elementBegriffe. Both parts are local names,
// so the prefixes a document chooses have no effect on the lookup.
std::string schluessel(std::string_view eltern, std::string_view name) {
  return std::string(eltern) + "/" + std::string(name);
}

// The label of an element with this name below a parent of that name.
std::string bezeichnung(std::string_view eltern, std::string_view name) {
  // The two-part key goes first because names such as ID mean different things under different
  // parents: "ExchangedDocument/ID" gives "Rechnungsnummer". The bare name is the fallback, and a
  // name the dictionary lacks is shown as it is, so the label is empty only for an empty name.
  if (const begriff* b = suchen(schluessel(eltern, name))) return std::string(b->name);
  if (const begriff* b = suchen(name)) return std::string(b->name);
  return std::string(name);
}

std::string anzeigeName(const knoten& k) {
  if (!k.Eltern) return "Rechnung";  // whatever the root is called
  return bezeichnung(k.Eltern->Name, k.Name);
}

std::string elementName(const knoten& k) { return k.Praefix.empty() ? k.Name : k.Praefix + ":" + k.Name; }

// The business term of the element or its nearest ancestor below the root.
std::string btVon(const knoten* k) {
  // Entries without a term do not stop the climb. For DateTimeString inside IssueDateTime the
  // first entry has an empty bt, so the loop moves to the parent and returns "BT-2". The root has
  // no Eltern and ends the loop, which leaves the result empty if no level had a term.
  for (; k && k->Eltern; k = k->Eltern) {
    if (const begriff* b = suchen(schluessel(k->Eltern->Name, k->Name)); b && !b->bt.empty())
      return std::string(b->bt);
    if (const begriff* b = suchen(k->Name); b && !b->bt.empty()) return std::string(b->bt);
  }
  return {};
}

}  // namespace

// Copies the text and records offsets rather than pointers, so copying or moving the object keeps
// the marks valid. For "a\nb\n" the lines start at 0 and 2; after the second LF p equals the size
// and the loop ends with two lines. "a\nb" also gives two, this time through the break.
Zeilen::Zeilen(std::string_view text) : text_(text) {
  if (text_.empty()) return;
  for (size_t p = 0; p < text_.size();) {
    if (anzahl_ % Abstand == 0) marken_.push_back(p);
    ++anzahl_;
    const size_t lf = text_.find('\n', p);
    if (lf == std::string::npos) break;
    p = lf + 1;
  }
}

// Joins the lines and delegates to the constructor above. The LF after each line keeps empty ones:
// a vector holding one empty string becomes "\n" and counts as one line, while an empty vector
// gives none. An LF inside an element would split it and shift the numbers after it.
Zeilen::Zeilen(const std::vector<std::string>& zeilen) : Zeilen([&] {
  std::string t;
  for (const auto& z : zeilen) t += z + "\n";
  return t;
}()) {}

std::string Zeilen::operator[](size_t i) const {
  if (i >= anzahl_) return {};
  size_t p = marken_[i / Abstand];
  for (size_t k = i % Abstand; k > 0; --k) p = text_.find('\n', p) + 1;
  size_t e = text_.find('\n', p);
  if (e == std::string::npos) return text_.substr(p);
  // The test e > p keeps an empty line from looking at the byte before its own start, which at
  // offset 0 would lie outside the text.
  if (e > p && text_[e - 1] == '\r') --e;  // CR LF is one line end
  return text_.substr(p, e - p);
}

std::vector<Zeile> ausschnitt(const Zeilen& zeilen, int zeile, int radius) {
  std::vector<Zeile> aus;
  const int anzahl = static_cast<int>(zeilen.size());
  if (zeile < 1 || zeile > anzahl) return aus;
  for (int nr = std::max(zeile - radius, 1); nr <= std::min(zeile + radius, anzahl); ++nr) {
    std::string t = zeilen[nr - 1];
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
    size_t punkte = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "ü" with its
      // two bytes counts once and the cut below never falls inside a character.
      if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
      // True at the first byte of code point 181, so the 180 before it stay and " …" comes on top.
      // A line of exactly 180 remains whole.
      if (punkte++ == ZeileMax) {
        t = t.substr(0, i) + " …";
        break;
      }
    }
    aus.push_back({nr, std::move(t), nr == zeile});
  }
  return aus;
}

// Compares what the path asks for (schritteLesen) with what the tree holds (aufloesen, which stops
// at the deepest existing element) and so can also name what is missing. For
// /CrossIndustryInvoice/ExchangedDocument/ID the result has the Pfad "Rechnung › Dokumentkopf ›
// Rechnungsnummer" and the BT "BT-1".
std::optional<Fundstelle> fundstelleXML(const xmlDok* dok, std::string_view datei, std::string_view xpath) {
  if (!dok || text::getrimmt(xpath).empty()) return std::nullopt;
  const auto treffer = dok->aufloesen(xpath);
  if (!treffer) return std::nullopt;
  // Dereferenced below without a test: this relies on aufloesen succeeding only for paths that
  // schritteLesen accepts and that have at least one step.
  const auto schritte = schritteLesen(xpath);
  const knoten& el = *treffer->Element;

  Fundstelle f;
  f.Datei = std::string(datei);
  f.Zeile = el.Zeile;
  f.Spalte = el.Spalte;
  std::vector<const knoten*> weg;
  // Inserting at the front turns the climb from the element into the order root to element. The
  // length of weg is then the number of steps that were found, which the case for a missing
  // element needs.
  for (const knoten* k = &el; k; k = k->Eltern) weg.insert(weg.begin(), k);
  std::vector<std::string> namen;
  for (const knoten* k : weg) namen.push_back(anzeigeName(*k));
  f.Element = elementName(el);
  f.BT = btVon(&el);

  const schritt& letzter = schritte->back();
  // The attribute cases must come before the length comparison. An attribute is a step of its own
  // but no element of weg: /Invoice/ID/@schemeID has three steps and at most two elements, so the
  // comparison alone would report the attribute as a missing element.
  if (treffer->Attribut) {
    namen.push_back("Attribut " + treffer->Attribut->Name);
    f.Element += "/@" + treffer->Attribut->Name;
    f.Wert = treffer->Attribut->Wert;
  } else if (letzter.Attribut) {
    namen.push_back("Attribut " + letzter.Name + " (fehlt)");
  } else if (weg.size() < schritte->size()) {
    // weg.size() is the index of the first step without an element. If /Invoice/InvoiceLine/Price
    // lacks its Price, weg has two entries and step 2 is Price, shown as "Preis (fehlt)". Only
    // this first gap is named, even if the path goes deeper. Line, column and BT stay those of the
    // last element that exists.
    const schritt& fehlt = (*schritte)[weg.size()];
    namen.push_back(bezeichnung(el.Name, fehlt.Name) + " (fehlt)");
    f.Element += "/" + fehlt.Name;
  } else if (el.Kinder.empty()) {
    // Only an element without children gets a value; for a container the text directly inside it
    // is usually just indentation.
    f.Wert = std::string(text::getrimmt(el.Text));
  }
  for (size_t i = 0; i < namen.size(); ++i) f.Pfad += (i ? " › " : "") + namen[i];
  // Up to two lines on either side. A Zeile outside the text, such as the default 0, gives an
  // empty excerpt.
  f.Ausschnitt = ausschnitt(dok->zeilen, f.Zeile, 2);
  return f;
}

const std::map<std::string, begriff, std::less<>>& elementBegriffe() {
  // Built on the first call; the language makes that initialisation thread-safe. The string_views
  // in begriff point at literals, so new entries must use literals too. Keys have to be unique,
  // since a repeated one would silently lose an entry. Two terms joined by a slash mark a name
  // that serves two places the key cannot tell apart: PostcodeCode sits under PostalTradeAddress
  // for seller and buyer alike, hence "BT-38/BT-53". An empty bt makes btVon look further up.
  static const std::map<std::string, begriff, std::less<>> b = {
      // CII: context and header
      {"ExchangedDocumentContext", {"Prozess- und Profilangaben", ""}},
      {"GuidelineSpecifiedDocumentContextParameter", {"Angaben zur Spezifikation", ""}},
      {"GuidelineSpecifiedDocumentContextParameter/ID", {"Spezifikationskennung (Profil)", "BT-24"}},
      {"BusinessProcessSpecifiedDocumentContextParameter/ID", {"Geschäftsprozess", "BT-23"}},
      {"ExchangedDocument", {"Dokumentkopf", ""}},
      {"ExchangedDocument/ID", {"Rechnungsnummer", "BT-1"}},
      {"ExchangedDocument/Name", {"Dokumentname", ""}},
      {"ExchangedDocument/TypeCode", {"Rechnungsart", "BT-3"}},
      {"IssueDateTime", {"Rechnungsdatum", "BT-2"}},
      {"DateTimeString", {"Datum", ""}},
      {"LanguageID", {"Sprache der Rechnung", ""}},
      {"IncludedNote", {"Bemerkung", "BG-1"}},
      {"IncludedNote/Content", {"Text der Bemerkung", "BT-22"}},
      {"IncludedNote/SubjectCode", {"Betreff der Bemerkung", "BT-21"}},
      // CII: lines
      {"SupplyChainTradeTransaction", {"Rechnungsinhalt", ""}},
      {"IncludedSupplyChainTradeLineItem", {"Rechnungsposition", "BG-25"}},
      {"AssociatedDocumentLineDocument", {"Allgemeine Positionsangaben", ""}},
      {"LineID", {"Positionsnummer", "BT-126"}},
      {"SpecifiedTradeProduct", {"Artikelinformationen", "BG-31"}},
      {"SpecifiedTradeProduct/Name", {"Artikelname", "BT-153"}},
      {"SpecifiedTradeProduct/Description", {"Artikelbeschreibung", "BT-154"}},
      {"SellerAssignedID", {"Artikelnummer des Verkäufers", "BT-155"}},
      {"GlobalID", {"Kennung nach Schema (z. B. GTIN)", "BT-157"}},
      {"SpecifiedLineTradeAgreement", {"Preisangaben der Position", "BG-29"}},
      {"GrossPriceProductTradePrice", {"Bruttopreis des Artikels", "BT-148"}},
      {"NetPriceProductTradePrice", {"Nettopreis des Artikels", "BT-146"}},
      {"ChargeAmount", {"Betrag", ""}},
      {"BasisQuantity", {"Basismenge zum Preis", "BT-149"}},
      {"SpecifiedLineTradeDelivery", {"Lieferangaben der Position", ""}},
      {"BilledQuantity", {"Menge", "BT-129"}},
      {"SpecifiedLineTradeSettlement", {"Abrechnungsangaben der Position", ""}},
      {"SpecifiedTradeSettlementLineMonetarySummation", {"Summen der Position", ""}},
      {"SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount", {"Nettobetrag der Position", "BT-131"}},
      // CII: agreement and parties
      {"ApplicableHeaderTradeAgreement", {"Vertragsangaben", ""}},
      {"BuyerReference", {"Käuferreferenz / Leitweg-ID", "BT-10"}},
      {"SellerTradeParty", {"Verkäufer", "BG-4"}},
      {"BuyerTradeParty", {"Käufer", "BG-7"}},
      {"SellerTradeParty/Name", {"Name des Verkäufers", "BT-27"}},
      {"BuyerTradeParty/Name", {"Name des Käufers", "BT-44"}},
      {"PostalTradeAddress", {"Anschrift", ""}},
      {"PostcodeCode", {"Postleitzahl", "BT-38/BT-53"}},
      {"LineOne", {"Straße und Hausnummer", "BT-35/BT-50"}},
      {"CityName", {"Ort", "BT-37/BT-52"}},
      {"CountryID", {"Ländercode", "BT-40/BT-55"}},
      {"SpecifiedTaxRegistration", {"Steuerliche Registrierung", ""}},
      {"SpecifiedTaxRegistration/ID", {"USt-IdNr. bzw. Steuernummer", "BT-31/BT-32"}},
      {"DefinedTradeContact", {"Ansprechpartner", "BG-6/BG-9"}},
      {"PersonName", {"Name des Ansprechpartners", "BT-41/BT-56"}},
      {"CompleteNumber", {"Telefonnummer", "BT-42/BT-57"}},
      {"URIID", {"E-Mail bzw. elektronische Adresse", ""}},
      {"BuyerOrderReferencedDocument", {"Bestellung", "BT-13"}},
      {"IssuerAssignedID", {"Belegnummer", ""}},
      {"ContractReferencedDocument", {"Vertrag", "BT-12"}},
      // CII: delivery
      {"ApplicableHeaderTradeDelivery", {"Lieferangaben", "BG-13"}},
      {"ActualDeliverySupplyChainEvent", {"Tatsächliche Lieferung", "BT-72"}},
      {"OccurrenceDateTime", {"Liefer- bzw. Leistungsdatum", "BT-72"}},
      {"ShipToTradeParty", {"Warenempfänger", "BG-13"}},
      // CII: settlement
      {"ApplicableHeaderTradeSettlement", {"Abrechnungsangaben", ""}},
      {"InvoiceCurrencyCode", {"Rechnungswährung", "BT-5"}},
      {"PaymentReference", {"Verwendungszweck", "BT-83"}},
      {"SpecifiedTradeSettlementPaymentMeans", {"Zahlungsanweisungen", "BG-16"}},
      {"SpecifiedTradeSettlementPaymentMeans/TypeCode", {"Zahlungsart", "BT-81"}},
      {"PayeePartyCreditorFinancialAccount", {"Bankverbindung für Überweisungen", "BG-17"}},
      {"IBANID", {"IBAN", "BT-84"}},
      {"ApplicableTradeTax", {"Umsatzsteuer", "BG-23"}},
      {"CalculatedAmount", {"Steuerbetrag", "BT-117"}},
      {"BasisAmount", {"Bemessungsgrundlage", "BT-116"}},
      {"CategoryCode", {"Steuerkategorie", "BT-118/BT-151"}},
      {"RateApplicablePercent", {"Steuersatz", "BT-119/BT-152"}},
      {"ExemptionReason", {"Befreiungsgrund", "BT-120"}},
      {"ExemptionReasonCode", {"Code des Befreiungsgrunds", "BT-121"}},
      {"DueDateTypeCode", {"Steuerzeitpunkt", "BT-8"}},
      {"BillingSpecifiedPeriod", {"Abrechnungszeitraum", "BG-14/BG-26"}},
      {"SpecifiedTradeAllowanceCharge", {"Nachlass / Zuschlag", "BG-20/BG-21"}},
      {"SpecifiedTradePaymentTerms", {"Zahlungsbedingungen", "BT-20"}},
      {"DueDateDateTime", {"Fälligkeitsdatum", "BT-9"}},
      {"SpecifiedTradeSettlementHeaderMonetarySummation", {"Rechnungssummen", "BG-22"}},
      {"SpecifiedTradeSettlementHeaderMonetarySummation/LineTotalAmount", {"Summe der Positionen", "BT-106"}},
      {"ChargeTotalAmount", {"Summe der Zuschläge", "BT-108"}},
      {"AllowanceTotalAmount", {"Summe der Nachlässe", "BT-107"}},
      {"TaxBasisTotalAmount", {"Gesamtbetrag ohne Umsatzsteuer", "BT-109"}},
      {"TaxTotalAmount", {"Umsatzsteuer gesamt", "BT-110"}},
      {"GrandTotalAmount", {"Gesamtbetrag mit Umsatzsteuer", "BT-112"}},
      {"TotalPrepaidAmount", {"Bereits gezahlter Betrag", "BT-113"}},
      {"RoundingAmount", {"Rundungsbetrag", "BT-114"}},
      {"DuePayableAmount", {"Zahlbetrag", "BT-115"}},
      {"InvoiceReferencedDocument", {"Vorausgegangene Rechnung", "BG-3"}},
      // UBL
      {"CustomizationID", {"Spezifikationskennung (Profil)", "BT-24"}},
      {"ProfileID", {"Geschäftsprozess", "BT-23"}},
      {"Invoice/ID", {"Rechnungsnummer", "BT-1"}},
      {"IssueDate", {"Rechnungsdatum", "BT-2"}},
      {"DueDate", {"Fälligkeitsdatum", "BT-9"}},
      {"InvoiceTypeCode", {"Rechnungsart", "BT-3"}},
      {"DocumentCurrencyCode", {"Rechnungswährung", "BT-5"}},
      {"AccountingSupplierParty", {"Verkäufer", "BG-4"}},
      {"AccountingCustomerParty", {"Käufer", "BG-7"}},
      {"PartyLegalEntity", {"Rechtliche Angaben", ""}},
      {"RegistrationName", {"Name laut Register", "BT-27/BT-44"}},
      {"PostalAddress", {"Anschrift", "BG-5/BG-8"}},
      {"StreetName", {"Straße und Hausnummer", "BT-35/BT-50"}},
      {"PostalZone", {"Postleitzahl", "BT-38/BT-53"}},
      {"IdentificationCode", {"Ländercode", "BT-40/BT-55"}},
      {"PartyTaxScheme", {"Steuerliche Angaben", ""}},
      {"CompanyID", {"USt-IdNr. / Registernummer", ""}},
      {"PaymentMeans", {"Zahlungsanweisungen", "BG-16"}},
      {"PaymentMeansCode", {"Zahlungsart", "BT-81"}},
      {"PayeeFinancialAccount", {"Bankverbindung für Überweisungen", "BG-17"}},
      {"TaxTotal", {"Umsatzsteuer", ""}},
      {"TaxSubtotal", {"Aufschlüsselung je Steuersatz", "BG-23"}},
      {"TaxableAmount", {"Bemessungsgrundlage", "BT-116"}},
      {"TaxAmount", {"Steuerbetrag", "BT-110/BT-117"}},
      {"TaxCategory", {"Steuerkategorie", ""}},
      {"Percent", {"Steuersatz", "BT-119"}},
      {"LegalMonetaryTotal", {"Rechnungssummen", "BG-22"}},
      {"LineExtensionAmount", {"Nettobetrag", "BT-106/BT-131"}},
      {"TaxExclusiveAmount", {"Gesamtbetrag ohne Umsatzsteuer", "BT-109"}},
      {"TaxInclusiveAmount", {"Gesamtbetrag mit Umsatzsteuer", "BT-112"}},
      {"PrepaidAmount", {"Bereits gezahlter Betrag", "BT-113"}},
      {"PayableAmount", {"Zahlbetrag", "BT-115"}},
      {"InvoiceLine", {"Rechnungsposition", "BG-25"}},
      {"InvoicedQuantity", {"Menge", "BT-129"}},
      {"Item", {"Artikelinformationen", "BG-31"}},
      {"Price", {"Preis", "BG-29"}},
      {"PriceAmount", {"Nettopreis des Artikels", "BT-146"}},
  };
  return b;
}

}  // namespace zelto::pruefbericht
