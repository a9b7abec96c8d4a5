#pragma once
// The semantic model of an electronic invoice after EN 16931-1: one record
// `Invoice` whose fields are the standard's business terms (BT-n) and business
// groups (BG-n), each named after its number. Plain data without behaviour.
//
// Rules for every record here:
//  - every term is text; empty text means the term is absent;
//  - `Decimal` is text holding a canonical decimal ("1190.00"); nothing here
//    checks the form, the producers only ever put canonical text there;
//  - dates are "yyyy-mm-dd";
//  - an optional single group or optional identifier is a std::optional
//    (absent = std::nullopt), a repeatable group or term is a vector (absent =
//    empty), a mandatory group is held by value.
//
// The keyed form (to_json) names every field "BT-n"/"BG-n" ("_meta" for the
// meta record); optional keys are left out when empty.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelto::en16931 {

// Text that holds a decimal number, kept apart from plain text.
class Decimal {
 public:
  Decimal() = default;
  explicit Decimal(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  bool empty() const { return text_.empty(); }

  friend bool operator==(const Decimal& a, const Decimal& b) = default;
  friend bool operator==(const Decimal& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

struct Identifier {
  std::string Value;
  std::string SchemeID;         // e.g. "VA", "FC", "EM", "0204"
  std::string SchemeVersionID;
};

struct BinaryObject {
  std::string Base64;
  std::string MimeCode;
  std::string Filename;
};

struct Meta {
  std::string Standard;      // "EN16931"
  std::string Version;       // "3.0" for XRechnung, empty for plain EN 16931
  std::string Profile;       // "en16931" or "xrechnung"
  std::string TargetSyntax;  // "CII"
};

// INVOICE NOTE
struct Bg1 {
  std::string BT21;  // Invoice note subject code
  std::string BT22;  // Invoice note
};

// PROCESS CONTROL
struct Bg2 {
  std::string BT23;  // Business process type
  Identifier BT24;   // identifier of the profile the invoice follows
};

// PRECEDING INVOICE REFERENCE
struct Bg3 {
  std::string BT25;  // Preceding Invoice reference
  std::string BT26;  // Preceding Invoice issue date
};

// SELLER POSTAL ADDRESS
struct Bg5 {
  std::string BT35;   // address line 1
  std::string BT36;   // address line 2
  std::string BT162;  // address line 3
  std::string BT37;   // city
  std::string BT38;   // post code
  std::string BT39;   // country subdivision
  std::string BT40;   // country code
};

// SELLER CONTACT
struct Bg6 {
  std::string BT41;  // contact point
  std::string BT42;  // telephone number
  std::string BT43;  // email address
};

// SELLER
struct Bg4 {
  std::string BT27;                   // Seller name
  std::string BT28;                   // Seller trading name
  std::vector<Identifier> BT29;       // Seller identifier
  std::optional<Identifier> BT30;     // Seller legal registration identifier
  std::optional<Identifier> BT31;     // Seller VAT identifier
  std::optional<Identifier> BT32;     // Seller tax registration identifier
  std::string BT33;                   // Seller additional legal information
  Identifier BT34;                    // Seller electronic address
  Bg5 BG5;
  Bg6 BG6;
};

// BUYER POSTAL ADDRESS
struct Bg8 {
  std::string BT50;   // address line 1
  std::string BT51;   // address line 2
  std::string BT163;  // address line 3
  std::string BT52;   // city
  std::string BT53;   // post code
  std::string BT54;   // country subdivision
  std::string BT55;   // country code
};

// BUYER CONTACT
struct Bg9 {
  std::string BT56;  // contact point
  std::string BT57;  // telephone number
  std::string BT58;  // email address
};

// BUYER
struct Bg7 {
  std::string BT44;                // Buyer name
  std::string BT45;                // Buyer trading name
  std::optional<Identifier> BT46;  // Buyer identifier
  std::optional<Identifier> BT47;  // Buyer legal registration identifier
  std::optional<Identifier> BT48;  // Buyer VAT identifier
  Identifier BT49;                 // Buyer electronic address
  Bg8 BG8;
  std::optional<Bg9> BG9;
};

// PAYEE
struct Bg10 {
  std::string BT59;                // Payee name
  std::optional<Identifier> BT60;  // Payee identifier
  std::optional<Identifier> BT61;  // Payee legal registration identifier
};

// SELLER TAX REPRESENTATIVE POSTAL ADDRESS
struct Bg12 {
  std::string BT64;
  std::string BT65;
  std::string BT164;
  std::string BT66;  // city
  std::string BT67;  // post code
  std::string BT68;  // country subdivision
  std::string BT69;  // country code
};

// SELLER TAX REPRESENTATIVE PARTY
struct Bg11 {
  std::string BT62;  // name
  Identifier BT63;   // VAT identifier
  Bg12 BG12;
};

// INVOICING PERIOD
struct Bg14 {
  std::string BT73;  // start date
  std::string BT74;  // end date
};

// DELIVER TO ADDRESS
struct Bg15 {
  std::string BT75;
  std::string BT76;
  std::string BT165;
  std::string BT77;  // city
  std::string BT78;  // post code
  std::string BT79;  // country subdivision
  std::string BT80;  // country code
};

// DELIVERY INFORMATION
struct Bg13 {
  std::string BT70;                // Deliver to party name
  std::optional<Identifier> BT71;  // Deliver to location identifier
  std::string BT72;                // Actual delivery date
  std::optional<Bg14> BG14;
  std::optional<Bg15> BG15;
};

// CREDIT TRANSFER
struct Bg17 {
  Identifier BT84;                 // Payment account identifier
  std::string BT85;                // Payment account name
  std::optional<Identifier> BT86;  // Payment service provider identifier
};

// PAYMENT CARD INFORMATION
struct Bg18 {
  std::string BT87;  // primary account number
  std::string BT88;  // card holder name
};

// DIRECT DEBIT
struct Bg19 {
  Identifier BT89;  // Mandate reference identifier
  Identifier BT90;  // Bank assigned creditor identifier
  Identifier BT91;  // Debited account identifier
};

// PAYMENT INSTRUCTIONS
struct Bg16 {
  std::string BT81;  // Payment means type code
  std::string BT82;  // Payment means text
  std::string BT83;  // Remittance information
  std::vector<Bg17> BG17;
  std::optional<Bg18> BG18;
  std::optional<Bg19> BG19;
};

// DOCUMENT LEVEL ALLOWANCES
struct Bg20 {
  Decimal BT92;      // amount
  Decimal BT93;      // base amount
  Decimal BT94;      // percentage
  std::string BT95;  // VAT category code
  Decimal BT96;      // VAT rate
  std::string BT97;  // reason
  std::string BT98;  // reason code
};

// DOCUMENT LEVEL CHARGES
struct Bg21 {
  Decimal BT99;       // amount
  Decimal BT100;      // base amount
  Decimal BT101;      // percentage
  std::string BT102;  // VAT category code
  Decimal BT103;      // VAT rate
  std::string BT104;  // reason
  std::string BT105;  // reason code
};

// DOCUMENT TOTALS
struct Bg22 {
  Decimal BT106;  // Sum of Invoice line net amount
  Decimal BT107;  // Sum of allowances on document level
  Decimal BT108;  // Sum of charges on document level
  Decimal BT109;  // Invoice total amount without VAT
  Decimal BT110;  // Invoice total VAT amount
  Decimal BT111;  // Invoice total VAT amount in accounting currency
  Decimal BT112;  // Invoice total amount with VAT
  Decimal BT113;  // Paid amount
  Decimal BT114;  // Rounding amount
  Decimal BT115;  // Amount due for payment
};

// VAT BREAKDOWN
struct Bg23 {
  Decimal BT116;      // VAT category taxable amount
  Decimal BT117;      // VAT category tax amount
  std::string BT118;  // VAT category code
  Decimal BT119;      // VAT category rate
  std::string BT120;  // VAT exemption reason text
  std::string BT121;  // VAT exemption reason code
};

// ADDITIONAL SUPPORTING DOCUMENTS
struct Bg24 {
  std::string BT122;                  // Supporting document reference
  std::string BT123;                  // Supporting document description
  std::string BT124;                  // External document location
  std::optional<BinaryObject> BT125;  // Attached document
};

// INVOICE LINE PERIOD
struct Bg26 {
  std::string BT134;  // start date
  std::string BT135;  // end date
};

// INVOICE LINE ALLOWANCES
struct Bg27 {
  Decimal BT136;      // amount
  Decimal BT137;      // base amount
  Decimal BT138;      // percentage
  std::string BT139;  // reason
  std::string BT140;  // reason code
};

// INVOICE LINE CHARGES
struct Bg28 {
  Decimal BT141;      // amount
  Decimal BT142;      // base amount
  Decimal BT143;      // percentage
  std::string BT144;  // reason
  std::string BT145;  // reason code
};

// PRICE DETAILS
struct Bg29 {
  Decimal BT146;      // Item net price
  Decimal BT147;      // Item price discount
  Decimal BT148;      // Item gross price
  Decimal BT149;      // Item price base quantity
  std::string BT150;  // Item price base quantity unit of measure code
};

// LINE VAT INFORMATION
struct Bg30 {
  std::string BT151;  // Invoiced item VAT category code
  Decimal BT152;      // Invoiced item VAT rate
};

// ITEM ATTRIBUTES
struct Bg32 {
  std::string BT160;  // attribute name
  std::string BT161;  // attribute value
};

// ITEM INFORMATION
struct Bg31 {
  std::string BT153;                // Item name
  std::string BT154;                // Item description
  std::optional<Identifier> BT155;  // Item Seller's identifier
  std::optional<Identifier> BT156;  // Item Buyer's identifier
  std::optional<Identifier> BT157;  // Item standard identifier
  std::vector<Identifier> BT158;    // Item classification identifier
  std::string BT159;                // Item country of origin
  std::vector<Bg32> BG32;
};

// INVOICE LINE
struct Bg25 {
  Identifier BT126;                 // Invoice line identifier
  std::string BT127;                // Invoice line note
  std::optional<Identifier> BT128;  // Invoice line object identifier
  Decimal BT129;                    // Invoiced quantity
  std::string BT130;                // Invoiced quantity unit of measure code
  Decimal BT131;                    // Invoice line net amount
  std::string BT132;                // Referenced purchase order line reference
  std::string BT133;                // Invoice line Buyer accounting reference
  std::optional<Bg26> BG26;
  std::vector<Bg27> BG27;
  std::vector<Bg28> BG28;
  Bg29 BG29;
  Bg30 BG30;
  Bg31 BG31;
};

struct Invoice {
  en16931::Meta Meta;
  Identifier BT1;                  // Invoice number
  std::string BT2;                 // Invoice issue date
  std::string BT3;                 // Invoice type code
  std::string BT5;                 // Invoice currency code
  std::string BT6;                 // VAT accounting currency code
  std::string BT7;                 // Value added tax point date
  std::string BT8;                 // Value added tax point date code
  std::string BT9;                 // Payment due date
  std::string BT10;                // Buyer reference
  std::string BT11;                // Project reference
  std::string BT12;                // Contract reference
  std::string BT13;                // Purchase order reference
  std::string BT14;                // Sales order reference
  std::string BT15;                // Receiving advice reference
  std::string BT16;                // Despatch advice reference
  std::string BT17;                // Tender or lot reference
  std::optional<Identifier> BT18;  // Invoiced object identifier
  std::string BT19;                // Buyer accounting reference
  std::string BT20;                // Payment terms
  std::vector<Bg1> BG1;
  Bg2 BG2;
  std::vector<Bg3> BG3;
  Bg4 BG4;
  Bg7 BG7;
  std::optional<Bg10> BG10;
  std::optional<Bg11> BG11;
  std::optional<Bg13> BG13;
  Bg16 BG16;
  std::vector<Bg20> BG20;
  std::vector<Bg21> BG21;
  Bg22 BG22;
  std::vector<Bg23> BG23;
  std::vector<Bg24> BG24;
  std::vector<Bg25> BG25;
};

// The keyed form. No component exchanges the model in this form; it names the
// fields for diagnostics and tests.
using Keyed = nlohmann::ordered_json;
void to_json(Keyed& j, const Decimal& v);
void to_json(Keyed& j, const Identifier& v);
void to_json(Keyed& j, const BinaryObject& v);
void to_json(Keyed& j, const Meta& v);
void to_json(Keyed& j, const Bg1& v);
void to_json(Keyed& j, const Bg2& v);
void to_json(Keyed& j, const Bg3& v);
void to_json(Keyed& j, const Bg4& v);
void to_json(Keyed& j, const Bg5& v);
void to_json(Keyed& j, const Bg6& v);
void to_json(Keyed& j, const Bg7& v);
void to_json(Keyed& j, const Bg8& v);
void to_json(Keyed& j, const Bg9& v);
void to_json(Keyed& j, const Bg10& v);
void to_json(Keyed& j, const Bg11& v);
void to_json(Keyed& j, const Bg12& v);
void to_json(Keyed& j, const Bg13& v);
void to_json(Keyed& j, const Bg14& v);
void to_json(Keyed& j, const Bg15& v);
void to_json(Keyed& j, const Bg16& v);
void to_json(Keyed& j, const Bg17& v);
void to_json(Keyed& j, const Bg18& v);
void to_json(Keyed& j, const Bg19& v);
void to_json(Keyed& j, const Bg20& v);
void to_json(Keyed& j, const Bg21& v);
void to_json(Keyed& j, const Bg22& v);
void to_json(Keyed& j, const Bg23& v);
void to_json(Keyed& j, const Bg24& v);
void to_json(Keyed& j, const Bg25& v);
void to_json(Keyed& j, const Bg26& v);
void to_json(Keyed& j, const Bg27& v);
void to_json(Keyed& j, const Bg28& v);
void to_json(Keyed& j, const Bg29& v);
void to_json(Keyed& j, const Bg30& v);
void to_json(Keyed& j, const Bg31& v);
void to_json(Keyed& j, const Bg32& v);
void to_json(Keyed& j, const Invoice& v);

}  // namespace zelto::en16931
