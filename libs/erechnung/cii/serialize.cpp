/*
 * Writes an EN 16931 invoice as a UN/CEFACT Cross Industry Invoice in XML. SerializeVoll creates
 * one writer per call, whose methods append element after element to a single string buffer, from
 * the document context through the invoice lines to the header totals. The order of the calls is
 * the order of the elements, and the CII schema prescribes that order, so statements cannot be
 * swapped freely. Empty values are left out by the lowest-level methods, while text is escaped and
 * repaired to valid UTF-8 on the way in. A bad date does not stop the writing: the first such
 * error is remembered, and the finished text is then discarded in favour of it.
 */
#include "libs/erechnung/cii/serialize.h"

#include <chrono>
#include <initializer_list>
#include <optional>
#include <utility>

#include "internal/basis/format.h"

namespace zelto::cii {

namespace {

using en16931::Decimal;
using en16931::Identifier;

constexpr std::string_view Kopfzeile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Stands in when the invoice names no specification identifier of its own.
constexpr std::string_view StandardRichtlinie = "urn:cen.eu:en16931:2017";

// The length of the valid UTF-8 sequence at the start of s (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
size_t utf8Laenge(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  auto folge = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  // Reads the first byte unchecked, so `s` must not be empty; escAnhaengen calls this only while
  // input remains.
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  // C0 and C1 are left out because they could only start overlong forms. A sequence cut off by the
  // end of the text also gives 0, since folge checks the length.
  if (c >= 0xC2 && c <= 0xDF) return folge(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!folge(1) || !folge(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!folge(1) || !folge(2) || !folge(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  // Reached by stray continuation bytes (80 to BF), C0, C1 and anything from F5 upwards.
  return 0;
}

// Appends `s` with markup characters escaped and invalid UTF-8 replaced. Each undecodable byte
// becomes one replacement character and reading resumes at the next byte: E2 82 followed by "A"
// gives two replacement characters and then "A". The output is therefore valid UTF-8 whatever came
// in.
void escAnhaengen(std::string& aus, std::string_view s, bool attribut) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    switch (c) {
      case '&': aus += "&amp;"; ++i; continue;
      case '<': aus += "&lt;"; ++i; continue;
      case '>': aus += "&gt;"; ++i; continue;
      case '"':
        // Attribute values are written between double quotes, so a quote inside would end them
        // early. In element text it needs no escape and is copied below like any other character.
        if (attribut) {
          aus += "&quot;";
          ++i;
          continue;
        }
        break;
      default: break;
    }
    size_t n = utf8Laenge(s.substr(i));
    if (n == 0) {
      aus += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    } else {
      aus.append(s.data() + i, n);
      i += n;
    }
  }
}

// Holds views only, so the strings must outlive the call that receives the list; the temporaries
// at the call sites do.
struct Attr {
  std::string_view name;
  std::string_view wert;
};
using Attrs = std::initializer_list<Attr>;

// The writer of one call.
struct schreiber {
  std::string b;
  // Nesting depth and thus the number of tabs. Each auf must be matched by one zu, or the
  // indentation and the nesting go wrong.
  int tiefe = 0;
  // The first date error; later ones do not replace it.
  std::optional<Fehler> err;

  void einzug() { b.append(static_cast<size_t>(tiefe), '\t'); }

  void attrText(Attrs attrs) {
    for (const Attr& a : attrs) {
      // An empty value drops the whole attribute, which lets callers pass an optional scheme or
      // unit unchecked.
      if (a.wert.empty()) continue;
      b += ' ';
      b += a.name;
      b += "=\"";
      escAnhaengen(b, a.wert, true);
      b += '"';
    }
  }

  // Opens an element unconditionally, even if nothing follows inside it. Callers of optional
  // groups must therefore test first that there is something to write, otherwise an empty group
  // appears.
  void auf(std::string_view name, Attrs attrs = {}) {
    einzug();
    b += '<';
    b += name;
    attrText(attrs);
    b += ">\n";
    ++tiefe;
  }

  // The name is not checked against the element that is open, so the caller must pass the same one
  // as to auf. The depth drops before the indent, which puts the end tag under its start tag.
  void zu(std::string_view name) {
    --tiefe;
    einzug();
    b += "</";
    b += name;
    b += ">\n";
  }

  // Writes one element with text on a single line, or nothing at all when the text is empty, in
  // which case its attributes go as well. This is why most optional fields below are passed
  // without a test.
  void wert(std::string_view name, std::string_view text, Attrs attrs = {}) {
    if (text.empty()) return;
    einzug();
    b += '<';
    b += name;
    attrText(attrs);
    b += '>';
    escAnhaengen(b, text, false);
    b += "</";
    b += name;
    b += ">\n";
  }
  void wert(std::string_view name, const Decimal& d, Attrs attrs = {}) { wert(name, d.Text(), attrs); }

  // Writes a date as a group around a DateTimeString, converted for instance from 2024-03-05 to
  // 20240305; format code 102 stands for that form. The prefix selects the namespace of the inner
  // element, which differs between date fields.
  void datum(std::string_view name, std::string_view text, std::string_view praefix) {
    if (text.empty()) return;
    auto umgewandelt = ciiDate(text);
    // Writing goes on after a bad date with an empty group. That is harmless because SerializeVoll
    // returns the error instead of the text.
    if (!umgewandelt && !err) err = Fehlerf("%s: %w", name, umgewandelt.error());
    auf(name);
    std::string element(praefix);
    element += ":DateTimeString";
    wert(element, umgewandelt ? *umgewandelt : std::string(), {{"format", "102"}});
    zu(name);
  }

  // ---- Group writers ----

  void steuer(std::string_view kategorie, const Decimal& satz) {
    auf("ram:ApplicableTradeTax");
    wert("ram:TypeCode", "VAT");
    wert("ram:CategoryCode", kategorie);
    wert("ram:RateApplicablePercent", satz);
    zu("ram:ApplicableTradeTax");
  }

  // Serves allowances and charges on lines as well as on the header; `zuschlag` true means a
  // charge. When `mitKategorie` is false, `kategorie` and `satz` are not read.
  void zuAbschlag(bool zuschlag, const Decimal& prozent, const Decimal& basis, const Decimal& betrag,
                  bool mitKategorie, std::string_view grundCode, std::string_view grund,
                  std::string_view kategorie, const Decimal& satz) {
    auf("ram:SpecifiedTradeAllowanceCharge");
    auf("ram:ChargeIndicator");
    wert("udt:Indicator", zuschlag ? "true" : "false");
    zu("ram:ChargeIndicator");
    wert("ram:CalculationPercent", prozent);
    wert("ram:BasisAmount", basis);
    wert("ram:ActualAmount", betrag);
    wert("ram:ReasonCode", grundCode);
    wert("ram:Reason", grund);
    if (mitKategorie) {
      auf("ram:CategoryTradeTax");
      wert("ram:TypeCode", "VAT");
      wert("ram:CategoryCode", kategorie);
      wert("ram:RateApplicablePercent", satz);
      zu("ram:CategoryTradeTax");
    }
    zu("ram:SpecifiedTradeAllowanceCharge");
  }

  void kontakt(std::string_view name, std::string_view telefon, std::string_view email) {
    // Without this test an invoice lacking contact data would get an empty contact group.
    if (name.empty() && telefon.empty() && email.empty()) return;
    auf("ram:DefinedTradeContact");
    wert("ram:PersonName", name);
    // The number sits in a group of its own, which auf would write even around an empty value;
    // hence the separate test here and for the e-mail address.
    if (!telefon.empty()) {
      auf("ram:TelephoneUniversalCommunication");
      wert("ram:CompleteNumber", telefon);
      zu("ram:TelephoneUniversalCommunication");
    }
    if (!email.empty()) {
      auf("ram:EmailURIUniversalCommunication");
      wert("ram:URIID", email);
      zu("ram:EmailURIUniversalCommunication");
    }
    zu("ram:DefinedTradeContact");
  }

  // The postcode comes first, as in the output. The parameters are alike in type, so swapped
  // arguments compile without complaint; check each call against this order.
  void anschrift(std::string_view plz, std::string_view zeile1, std::string_view zeile2, std::string_view zeile3,
                 std::string_view ort, std::string_view land, std::string_view region) {
    // The second and third lines and the region do not open the group by themselves.
    if (plz.empty() && zeile1.empty() && ort.empty() && land.empty()) return;
    auf("ram:PostalTradeAddress");
    wert("ram:PostcodeCode", plz);
    wert("ram:LineOne", zeile1);
    wert("ram:LineTwo", zeile2);
    wert("ram:LineThree", zeile3);
    wert("ram:CityName", ort);
    wert("ram:CountryID", land);
    wert("ram:CountrySubDivisionName", region);
    zu("ram:PostalTradeAddress");
  }

  void elektronisch(std::string_view wertText, std::string_view schema) {
    if (wertText.empty()) return;
    auf("ram:URIUniversalCommunication");
    wert("ram:URIID", wertText, {{"schemeID", schema}});
    zu("ram:URIUniversalCommunication");
  }

  // The scheme tells the two kinds of number apart: callers pass "VA" for the VAT ID and "FC" for
  // the tax number.
  void registrierung(const std::optional<Identifier>& id, std::string_view schema) {
    if (!id || id->Value.empty()) return;
    auf("ram:SpecifiedTaxRegistration");
    wert("ram:ID", id->Value, {{"schemeID", schema}});
    zu("ram:SpecifiedTaxRegistration");
  }

  // Either an identifier or a trading name is enough to open the group; wert leaves out whichever
  // is missing.
  void rechtlich(const std::optional<Identifier>& id, std::string_view handelsname) {
    bool mitId = id && !id->Value.empty();
    if (!mitId && handelsname.empty()) return;
    auf("ram:SpecifiedLegalOrganization");
    if (id) wert("ram:ID", id->Value, {{"schemeID", id->SchemeID}});
    wert("ram:TradingBusinessName", handelsname);
    zu("ram:SpecifiedLegalOrganization");
  }

  // Writes a reference to another document, such as an order or a contract, that consists of its
  // number alone.
  void dokument(std::string_view name, std::string_view id) {
    if (id.empty()) return;
    auf(name);
    wert("ram:IssuerAssignedID", id);
    zu(name);
  }

  // ---- Emitters ----

  void position(const en16931::Bg25& p) {
    // Writes one invoice line in the fixed sequence of document data, product, agreement with
    // prices, delivered quantity and settlement.
    auf("ram:IncludedSupplyChainTradeLineItem");

    auf("ram:AssociatedDocumentLineDocument");
    wert("ram:LineID", p.BT126.Value);
    if (!p.BT127.empty()) {
      auf("ram:IncludedNote");
      wert("ram:Content", p.BT127);
      zu("ram:IncludedNote");
    }
    zu("ram:AssociatedDocumentLineDocument");

    const en16931::Bg31& artikel = p.BG31;
    auf("ram:SpecifiedTradeProduct");
    if (artikel.BT157) wert("ram:GlobalID", artikel.BT157->Value, {{"schemeID", artikel.BT157->SchemeID}});
    if (artikel.BT155) wert("ram:SellerAssignedID", artikel.BT155->Value);
    if (artikel.BT156) wert("ram:BuyerAssignedID", artikel.BT156->Value);
    wert("ram:Name", artikel.BT153);
    wert("ram:Description", artikel.BT154);
    zu("ram:SpecifiedTradeProduct");

    const en16931::Bg29& preis = p.BG29;
    auf("ram:SpecifiedLineTradeAgreement");
    if (!p.BT132.empty()) {
      auf("ram:BuyerOrderReferencedDocument");
      wert("ram:LineID", p.BT132);
      zu("ram:BuyerOrderReferencedDocument");
    }
    // The price discount is nested in the gross price, so BT147 is written only when BT148 is
    // present.
    if (!preis.BT148.empty()) {
      auf("ram:GrossPriceProductTradePrice");
      wert("ram:ChargeAmount", preis.BT148);
      wert("ram:BasisQuantity", preis.BT149, {{"unitCode", preis.BT150}});
      if (!preis.BT147.empty()) {
        auf("ram:AppliedTradeAllowanceCharge");
        auf("ram:ChargeIndicator");
        wert("udt:Indicator", "false");
        zu("ram:ChargeIndicator");
        wert("ram:ActualAmount", preis.BT147);
        zu("ram:AppliedTradeAllowanceCharge");
      }
      zu("ram:GrossPriceProductTradePrice");
    }
    auf("ram:NetPriceProductTradePrice");
    wert("ram:ChargeAmount", preis.BT146);
    // The net price repeats the base quantity of the gross price, as both refer to the same number
    // of units.
    wert("ram:BasisQuantity", preis.BT149, {{"unitCode", preis.BT150}});
    zu("ram:NetPriceProductTradePrice");
    zu("ram:SpecifiedLineTradeAgreement");

    auf("ram:SpecifiedLineTradeDelivery");
    wert("ram:BilledQuantity", p.BT129, {{"unitCode", p.BT130}});
    zu("ram:SpecifiedLineTradeDelivery");

    auf("ram:SpecifiedLineTradeSettlement");
    steuer(p.BG30.BT151, p.BG30.BT152);
    // One of the two dates is enough to open the period; datum leaves out the missing one.
    if (p.BG26 && (!p.BG26->BT134.empty() || !p.BG26->BT135.empty())) {
      auf("ram:BillingSpecifiedPeriod");
      datum("ram:StartDateTime", p.BG26->BT134, "udt");
      datum("ram:EndDateTime", p.BG26->BT135, "udt");
      zu("ram:BillingSpecifiedPeriod");
    }
    // Line allowances and charges carry no VAT category of their own, since the tax group above
    // applies to the entire line. The empty category and rate are placeholders that zuAbschlag
    // ignores.
    for (const auto& n : p.BG27) zuAbschlag(false, n.BT138, n.BT137, n.BT136, false, n.BT140, n.BT139, "", Decimal());
    for (const auto& z : p.BG28) zuAbschlag(true, z.BT143, z.BT142, z.BT141, false, z.BT145, z.BT144, "", Decimal());
    auf("ram:SpecifiedTradeSettlementLineMonetarySummation");
    wert("ram:LineTotalAmount", p.BT131);
    zu("ram:SpecifiedTradeSettlementLineMonetarySummation");
    if (!p.BT133.empty()) {
      auf("ram:ReceivableSpecifiedTradeAccountingAccount");
      wert("ram:ID", p.BT133);
      zu("ram:ReceivableSpecifiedTradeAccountingAccount");
    }
    zu("ram:SpecifiedLineTradeSettlement");

    zu("ram:IncludedSupplyChainTradeLineItem");
  }

  void kopfVereinbarung(const en16931::Invoice& r) {
    auf("ram:ApplicableHeaderTradeAgreement");
    wert("ram:BuyerReference", r.BT10);

    const en16931::Bg4& v = r.BG4;
    auf("ram:SellerTradeParty");
    // Two passes, because the plain IDs have to precede the global ones. With a scheme on the
    // first identifier and none on the second, the second is written first.
    for (const auto& id : v.BT29) {
      if (id.SchemeID.empty()) wert("ram:ID", id.Value);
    }
    for (const auto& id : v.BT29) {
      if (!id.SchemeID.empty()) wert("ram:GlobalID", id.Value, {{"schemeID", id.SchemeID}});
    }
    wert("ram:Name", v.BT27);
    wert("ram:Description", v.BT33);
    rechtlich(v.BT30, v.BT28);
    kontakt(v.BG6.BT41, v.BG6.BT42, v.BG6.BT43);
    anschrift(v.BG5.BT38, v.BG5.BT35, v.BG5.BT36, v.BG5.BT162, v.BG5.BT37, v.BG5.BT40, v.BG5.BT39);
    elektronisch(v.BT34.Value, v.BT34.SchemeID);
    registrierung(v.BT32, "FC");
    registrierung(v.BT31, "VA");
    zu("ram:SellerTradeParty");

    const en16931::Bg7& k = r.BG7;
    auf("ram:BuyerTradeParty");
    // The buyer has at most one identifier, so a single branch decides between the plain and the
    // global form.
    if (k.BT46 && !k.BT46->Value.empty()) {
      if (k.BT46->SchemeID.empty()) {
        wert("ram:ID", k.BT46->Value);
      } else {
        wert("ram:GlobalID", k.BT46->Value, {{"schemeID", k.BT46->SchemeID}});
      }
    }
    wert("ram:Name", k.BT44);
    rechtlich(k.BT47, k.BT45);
    // The buyer's contact is optional as a whole, unlike the seller's, so it must be tested before
    // its fields are read.
    if (k.BG9) kontakt(k.BG9->BT56, k.BG9->BT57, k.BG9->BT58);
    anschrift(k.BG8.BT53, k.BG8.BT50, k.BG8.BT51, k.BG8.BT163, k.BG8.BT52, k.BG8.BT55, k.BG8.BT54);
    elektronisch(k.BT49.Value, k.BT49.SchemeID);
    registrierung(k.BT48, "VA");
    zu("ram:BuyerTradeParty");

    dokument("ram:SellerOrderReferencedDocument", r.BT14);
    dokument("ram:BuyerOrderReferencedDocument", r.BT13);
    dokument("ram:ContractReferencedDocument", r.BT12);
    zu("ram:ApplicableHeaderTradeAgreement");
  }

  void kopfLieferung(const en16931::Invoice& r) {
    const auto& l = r.BG13;
    // The delivery element is mandatory in CII even without content, so an empty one is written
    // when date, recipient and address are all missing. A billing period in BG13 does not count
    // here, because kopfAbrechnung writes it.
    if (!l || (l->BT72.empty() && l->BT70.empty() && !l->BG15)) {
      einzug();
      b += "<ram:ApplicableHeaderTradeDelivery/>\n";
      return;
    }
    auf("ram:ApplicableHeaderTradeDelivery");
    // An address without a name still opens the recipient group; wert then omits the name.
    if (!l->BT70.empty() || l->BG15) {
      auf("ram:ShipToTradeParty");
      wert("ram:Name", l->BT70);
      if (const auto& a = l->BG15) anschrift(a->BT78, a->BT75, a->BT76, a->BT165, a->BT77, a->BT80, a->BT79);
      zu("ram:ShipToTradeParty");
    }
    if (!l->BT72.empty()) {
      auf("ram:ActualDeliverySupplyChainEvent");
      datum("ram:OccurrenceDateTime", l->BT72, "udt");
      zu("ram:ActualDeliverySupplyChainEvent");
    }
    zu("ram:ApplicableHeaderTradeDelivery");
  }

  // Writes one payment means for one account. `konto` may be null, in which case only the code,
  // the text, the card and the payer's account can appear.
  void zahlungsmittel(const en16931::Bg16& z, const en16931::Bg17* konto) {
    auf("ram:SpecifiedTradeSettlementPaymentMeans");
    wert("ram:TypeCode", z.BT81);
    wert("ram:Information", z.BT82);
    if (z.BG18 && !z.BG18->BT87.empty()) {
      auf("ram:ApplicableTradeSettlementFinancialCard");
      wert("ram:ID", z.BG18->BT87);
      wert("ram:CardholderName", z.BG18->BT88);
      zu("ram:ApplicableTradeSettlementFinancialCard");
    }
    if (z.BG19 && !z.BG19->BT91.Value.empty()) {
      auf("ram:PayerPartyDebtorFinancialAccount");
      wert("ram:IBANID", z.BG19->BT91.Value);
      zu("ram:PayerPartyDebtorFinancialAccount");
    }
    if (konto && !konto->BT84.Value.empty()) {
      auf("ram:PayeePartyCreditorFinancialAccount");
      wert("ram:IBANID", konto->BT84.Value);
      wert("ram:AccountName", konto->BT85);
      zu("ram:PayeePartyCreditorFinancialAccount");
      // The bank identifier depends on the account: without an account number it is not written
      // either.
      if (konto->BT86 && !konto->BT86->Value.empty()) {
        auf("ram:PayeeSpecifiedCreditorFinancialInstitution");
        wert("ram:BICID", konto->BT86->Value);
        zu("ram:PayeeSpecifiedCreditorFinancialInstitution");
      }
    }
    zu("ram:SpecifiedTradeSettlementPaymentMeans");
  }

  // Writes the settlement part: references and currencies, payee, payment means, VAT breakdown,
  // period, allowances and charges, payment terms, totals, the preceding invoice and the booking
  // reference, in that sequence.
  void kopfAbrechnung(const en16931::Invoice& r) {
    const en16931::Bg16& z = r.BG16;
    auf("ram:ApplicableHeaderTradeSettlement");
    if (z.BG19) wert("ram:CreditorReferenceID", z.BG19->BT90.Value);
    wert("ram:PaymentReference", z.BT83);
    wert("ram:TaxCurrencyCode", r.BT6);
    wert("ram:InvoiceCurrencyCode", r.BT5);

    // The payee's name decides about the group; an identifier without a name is not written.
    if (r.BG10 && !r.BG10->BT59.empty()) {
      auf("ram:PayeeTradeParty");
      if (r.BG10->BT60) wert("ram:ID", r.BG10->BT60->Value);
      wert("ram:Name", r.BG10->BT59);
      if (r.BG10->BT61 && !r.BG10->BT61->Value.empty()) rechtlich(r.BG10->BT61, "");
      zu("ram:PayeeTradeParty");
    }

    // Without a payment code no payment means is written, not even for existing accounts. With a
    // code, each account gets its own block repeating the shared fields: two accounts give two
    // blocks, and none gives a single block, which a card or direct debit still needs.
    if (!z.BT81.empty()) {
      if (z.BG17.empty()) {
        zahlungsmittel(z, nullptr);
      } else {
        for (const auto& konto : z.BG17) zahlungsmittel(z, &konto);
      }
    }

    for (const auto& s : r.BG23) {
      auf("ram:ApplicableTradeTax");
      wert("ram:CalculatedAmount", s.BT117);
      wert("ram:TypeCode", "VAT");
      wert("ram:ExemptionReason", s.BT120);
      wert("ram:BasisAmount", s.BT116);
      wert("ram:CategoryCode", s.BT118);
      wert("ram:ExemptionReasonCode", s.BT121);
      // The tax point code belongs to the invoice in the model but to each VAT entry in CII, so it
      // is repeated in each of them.
      wert("ram:DueDateTypeCode", r.BT8);
      wert("ram:RateApplicablePercent", s.BT119);
      zu("ram:ApplicableTradeTax");
    }

    // The model keeps this period within the delivery data, whereas CII expects it in the
    // settlement. The tests go from the outside inwards because both levels are optional.
    if (r.BG13 && r.BG13->BG14 && (!r.BG13->BG14->BT73.empty() || !r.BG13->BG14->BT74.empty())) {
      auf("ram:BillingSpecifiedPeriod");
      datum("ram:StartDateTime", r.BG13->BG14->BT73, "udt");
      datum("ram:EndDateTime", r.BG13->BG14->BT74, "udt");
      zu("ram:BillingSpecifiedPeriod");
    }

    // At document level there is no line to supply the VAT category, so here it is written with
    // each allowance and charge.
    for (const auto& n : r.BG20) zuAbschlag(false, n.BT94, n.BT93, n.BT92, true, n.BT98, n.BT97, n.BT95, n.BT96);
    for (const auto& c : r.BG21) zuAbschlag(true, c.BT101, c.BT100, c.BT99, true, c.BT105, c.BT104, c.BT102, c.BT103);

    // A direct debit mandate alone must open the payment terms, because its ID has no other place
    // in the output.
    bool mandat = z.BG19 && !z.BG19->BT89.Value.empty();
    if (!r.BT20.empty() || !r.BT9.empty() || mandat) {
      auf("ram:SpecifiedTradePaymentTerms");
      wert("ram:Description", r.BT20);
      datum("ram:DueDateDateTime", r.BT9, "udt");
      if (z.BG19) wert("ram:DirectDebitMandateID", z.BG19->BT89.Value);
      zu("ram:SpecifiedTradePaymentTerms");
    }

    const en16931::Bg22& s = r.BG22;
    auf("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
    wert("ram:LineTotalAmount", s.BT106);
    wert("ram:ChargeTotalAmount", s.BT108);
    wert("ram:AllowanceTotalAmount", s.BT107);
    wert("ram:TaxBasisTotalAmount", s.BT109);
    wert("ram:TaxTotalAmount", s.BT110, {{"currencyID", r.BT5}});
    // The VAT total may appear twice, told apart only by the currency attribute: with BT5 "EUR"
    // and BT6 "CHF", BT110 is marked EUR and BT111 CHF. Without BT6 the second amount would lose
    // that attribute, so it is left out.
    if (!r.BT6.empty() && !s.BT111.empty()) wert("ram:TaxTotalAmount", s.BT111, {{"currencyID", r.BT6}});
    wert("ram:RoundingAmount", s.BT114);
    wert("ram:GrandTotalAmount", s.BT112);
    wert("ram:TotalPrepaidAmount", s.BT113);
    wert("ram:DuePayableAmount", s.BT115);
    zu("ram:SpecifiedTradeSettlementHeaderMonetarySummation");

    // CII carries one preceding invoice; further references are dropped.
    if (!r.BG3.empty()) {
      auf("ram:InvoiceReferencedDocument");
      wert("ram:IssuerAssignedID", r.BG3.front().BT25);
      // This date takes the qdt prefix, unlike the others, because its type comes from the
      // qualified data types.
      datum("ram:FormattedIssueDateTime", r.BG3.front().BT26, "qdt");
      zu("ram:InvoiceReferencedDocument");
    }
    if (!r.BT19.empty()) {
      auf("ram:ReceivableSpecifiedTradeAccountingAccount");
      wert("ram:ID", r.BT19);
      zu("ram:ReceivableSpecifiedTradeAccountingAccount");
    }
    zu("ram:ApplicableHeaderTradeSettlement");
  }

  // Writes the whole document into an empty buffer at depth 0. The root element is opened by hand
  // and raises the depth itself, so the closing call at the end still balances.
  void dokumentSchreiben(const en16931::Invoice& r) {
    b += Kopfzeile;
    einzug();
    b += "<rsm:CrossIndustryInvoice";
    attrText({{"xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
              {"xmlns:qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
              {"xmlns:ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
              {"xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"}});
    b += ">\n";
    ++tiefe;

    auf("rsm:ExchangedDocumentContext");
    if (!r.BG2.BT23.empty()) {
      auf("ram:BusinessProcessSpecifiedDocumentContextParameter");
      wert("ram:ID", r.BG2.BT23);
      zu("ram:BusinessProcessSpecifiedDocumentContextParameter");
    }
    auf("ram:GuidelineSpecifiedDocumentContextParameter");
    wert("ram:ID", r.BG2.BT24.Value.empty() ? StandardRichtlinie : std::string_view(r.BG2.BT24.Value));
    zu("ram:GuidelineSpecifiedDocumentContextParameter");
    zu("rsm:ExchangedDocumentContext");

    auf("rsm:ExchangedDocument");
    wert("ram:ID", r.BT1.Value);
    wert("ram:TypeCode", r.BT3);
    datum("ram:IssueDateTime", r.BT2, "udt");
    for (const auto& n : r.BG1) {
      auf("ram:IncludedNote");
      wert("ram:Content", n.BT22);
      wert("ram:SubjectCode", n.BT21);
      zu("ram:IncludedNote");
    }
    zu("rsm:ExchangedDocument");

    auf("rsm:SupplyChainTradeTransaction");
    // The lines come before the header parts, as the schema demands.
    for (const auto& p : r.BG25) position(p);
    kopfVereinbarung(r);
    kopfLieferung(r);
    kopfAbrechnung(r);
    zu("rsm:SupplyChainTradeTransaction");
    zu("rsm:CrossIndustryInvoice");
  }
};

// A fixed list of ASCII characters, so the result does not depend on the locale as that of
// std::isspace does.
bool leerraum(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A rough size per line and header, so that the buffer grows rarely.
size_t geschaetzteGroesse(const en16931::Invoice& r) { return 6000 + 1400 * r.BG25.size(); }

}  // namespace

// Converts a date from the form 2024-03-05 to 20240305 and refuses anything that is not a real
// calendar day. Surrounding spaces or a time part fail on the length.
Ergebnis<std::string> ciiDate(std::string_view datum) {
  // Does no bounds check of its own; the length test below must come before the first call.
  auto ziffern = [&](size_t von, size_t anzahl) -> std::optional<unsigned> {
    unsigned wert = 0;
    for (size_t i = von; i < von + anzahl; ++i) {
      if (datum[i] < '0' || datum[i] > '9') return std::nullopt;
      wert = wert * 10 + static_cast<unsigned>(datum[i] - '0');
    }
    return wert;
  };
  auto fehler = [&](std::string_view grund) {
    return Fehlschlag(Fehlerf("ungültiges Datum %q: %w", datum, Fehler(std::string(grund))));
  };
  if (datum.size() != 10 || datum[4] != '-' || datum[7] != '-') return fehler("erwartet wird die Form JJJJ-MM-TT");
  auto jahr = ziffern(0, 4), monat = ziffern(5, 2), tag = ziffern(8, 2);
  if (!jahr || !monat || !tag) return fehler("erwartet wird die Form JJJJ-MM-TT");
  if (*monat < 1 || *monat > 12) return fehler("Monat außerhalb des Bereichs");
  std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(*jahr)), std::chrono::month(*monat),
                                  std::chrono::day(*tag)};
  // Catches day 0 and days the month lacks, leap years included: 2023-02-29 is refused, while
  // 2024-02-29 gives 20240229.
  if (!ymd.ok()) return fehler("Tag außerhalb des Bereichs");
  std::string aus;
  aus.reserve(8);
  aus.append(datum.substr(0, 4));
  aus.append(datum.substr(5, 2));
  aus.append(datum.substr(8, 2));
  return aus;
}

// For element text only: double quotes stay as they are, so the result must not be placed in an
// attribute.
std::string xmlEsc(std::string_view text) {
  std::string aus;
  aus.reserve(text.size());
  escAnhaengen(aus, text, false);
  return aus;
}

std::string xmlAttrEsc(std::string_view text) {
  std::string aus;
  aus.reserve(text.size());
  escAnhaengen(aus, text, true);
  return aus;
}

// Returns the complete document or an error, never a partial text. A null pointer is reported as
// an error, too.
Ergebnis<std::string> SerializeVoll(const en16931::Invoice* rechnung) {
  if (!rechnung) return Fehlschlag("cii: keine Rechnung");
  schreiber s;
  s.b.reserve(geschaetzteGroesse(*rechnung));
  s.dokumentSchreiben(*rechnung);
  if (s.err) return Fehlschlag(Fehlerf("cii: %w", *s.err));

  std::string_view t = s.b;
  size_t anfang = 0;
  while (anfang < t.size() && leerraum(t[anfang])) ++anfang;
  size_t ende = t.size();
  while (ende > anfang && leerraum(t[ende - 1])) --ende;
  // This is the usual case, since the XML declaration starts the buffer: only the final newline is
  // cut off and the buffer is moved out without copying. The explicit move is needed because a
  // member of a local object is not moved automatically on return. The view `t` must not be used
  // after the resize.
  if (anfang == 0) {
    s.b.resize(ende);
    return std::move(s.b);
  }
  return std::string(t.substr(anfang, ende - anfang));
}

}  // namespace zelto::cii
