#pragma once
// The invoice record Daten and its companions Befund (a finding of any check)
// and Feldstatus (recognition status of one field or group), with their JSON.
//
// Every field is text except the booleans and lists; an empty text means "not
// given". Amounts, quantities, rates and percentages are canonical decimal
// text (dezimal::Kanonisch / Text / String); dates are "yyyy-mm-dd".
//
// JSON: keys exactly as below, in declaration order; keys marked "left out
// when empty" are omitted for "" / false / 0 / absent, all others are always
// written ("" for empty text, [] for an empty list). Readers take a missing
// key as empty and null as an empty list; unknown keys are ignored.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"

namespace zelto::rechnung {

// ---- Value sets ----

// Document kinds (dokumentart).
inline constexpr std::string_view ArtRechnung = "rechnung";
inline constexpr std::string_view ArtKorrektur = "korrektur";
inline constexpr std::string_view ArtStorno = "storno";
inline constexpr std::string_view ArtGutschrift = "gutschrift";
inline constexpr std::string_view ArtAnzahlung = "anzahlung";
inline constexpr std::string_view ArtSchluss = "schluss";

// Levels of a Befund.
inline constexpr std::string_view StufeFehler = "fehler";
inline constexpr std::string_view StufeWarnung = "warnung";
inline constexpr std::string_view StufeHinweis = "hinweis";

// Quality of a Feldstatus.
inline constexpr std::string_view GueteSicher = "sicher";
inline constexpr std::string_view GueteWahrscheinlich = "wahrscheinlich";
inline constexpr std::string_view GueteUnsicher = "unsicher";
inline constexpr std::string_view GueteFehlt = "fehlt";

// Sources of a Feldstatus.
inline constexpr std::string_view QuelleXml = "xml";
inline constexpr std::string_view QuelleText = "text";
inline constexpr std::string_view QuelleOcr = "ocr";
inline constexpr std::string_view QuelleBerechnet = "berechnet";
inline constexpr std::string_view QuelleVorlage = "vorlage";
inline constexpr std::string_view QuelleStammdaten = "stammdaten";
inline constexpr std::string_view QuelleManuell = "manuell";
inline constexpr std::string_view QuelleDeepscan = "deepscan";

// ---- The invoice record ----

// An identifier with the scheme it belongs to (an ISO 6523 code such as
// "0088" for a GLN; empty when the identifier has none).
struct Kennung {
  std::string wert{};
  std::string schema{};  // left out when empty
  bool operator==(const Kennung&) const = default;
};

// A party: seller, buyer, or an address picked from the page.
struct Beteiligter {
  std::string name{};
  std::string zusatz{};
  std::string strasse{};
  std::string plz{};
  std::string ort{};
  std::string land{};  // ISO 3166-1 alpha-2
  std::string ustIdNr{};
  std::string steuernummer{};
  std::string email{};
  std::string telefon{};
  std::string ansprechpartner{};  // left out when empty
  std::string register_{};        // JSON "register" (a C++ keyword), left out when empty
  std::string rechtsinfo{};       // left out when empty
  std::string kennung{};          // the seller's identifier (BT-29), left out when empty
  std::string kennungSchema{};    // its scheme (BT-29-1), left out when empty
  std::string registerSchema{};   // the register entry's scheme (BT-30-1, BT-47-1), left out when empty
  std::vector<Kennung> weitereKennungen{};  // further seller identifiers (BT-29), left out when empty
  // The party's electronic address (BT-34, BT-49) as the document named it,
  // beside the contact's e-mail: an e-mail address under "EM", a GLN under
  // "0088", a routing ID under "0204", … Left out when empty.
  std::string elektronisch{};
  std::string elektronischSchema{};  // its scheme, left out when empty

  bool operator==(const Beteiligter&) const = default;
};

// One invoice line.
struct Position {
  std::string nr{};
  std::string artikel{};
  std::string beschreibung{};
  std::string menge{};
  std::string einheit{};
  std::string einzelpreis{};
  std::string rabattProzent{};
  std::string steuersatz{};
  std::string kategorie{};
  std::string netto{};

  bool operator==(const Position&) const = default;
};

// An allowance (positive betrag) or charge (negative betrag) on document level.
struct Nachlass {
  std::string grund{};
  std::string prozent{};
  std::string betrag{};
  std::string steuersatz{};
  std::string kategorie{};

  bool operator==(const Nachlass&) const = default;
};

// One line of the VAT breakdown.
struct Steuerzeile {
  std::string kategorie{};
  std::string satz{};
  std::string basis{};
  std::string betrag{};
  std::string befreiungsgrund{};

  bool operator==(const Steuerzeile&) const = default;
};

struct Summen {
  std::string positionen{};
  std::string nachlaesse{};
  std::string netto{};
  std::string steuer{};
  std::string brutto{};
  std::string gezahlt{};
  std::string zahlbetrag{};

  bool operator==(const Summen&) const = default;
};

struct Skonto {
  std::string prozent{};
  std::string bis{};
  std::string betrag{};
  std::string zahlbetrag{};

  bool operator==(const Skonto&) const = default;
};

// A further account of the payee (BG-17), beside the first one of Zahlung.
struct Konto {
  std::string iban{};
  std::string bic{};           // left out when empty
  std::string kontoinhaber{};  // left out when empty
  bool operator==(const Konto&) const = default;
};

struct Zahlung {
  std::string iban{};
  std::string bic{};
  std::string kontoinhaber{};
  std::string faellig{};
  std::string bedingungen{};
  bool lastschrift = false;       // always written
  Skonto skonto{};                // always written
  std::string mandat{};           // left out when empty
  std::string glaeubigerId{};     // left out when empty
  std::string abbuchungskonto{};  // left out when empty
  std::vector<Konto> weitereKonten{};  // further payee accounts, left out when empty
  // The payment means code (BT-81, UNTDID 4461) the document named, left out
  // when empty: a card payment (48), a standing agreement (57), an online
  // payment service (68), … stays what it was; empty means transfer to the
  // IBAN or direct debit as the fields above say.
  std::string art{};
  std::string karte{};          // the paying card's number as printed (BT-87), left out when empty
  std::string karteninhaber{};  // its holder (BT-88), left out when empty

  bool operator==(const Zahlung&) const = default;
};

struct Daten {
  std::string dokumentart{};
  // The type code (BT-3) of the e-invoice the record was read from, left
  // out when empty: a corrected invoice (384) is issued as one again.
  std::string typcode{};
  std::string nummer{};
  std::string datum{};
  std::string leistungsdatum{};
  std::string leistungBis{};
  std::string bezug{};
  std::string bezugDatum{};
  std::string waehrung{};
  Beteiligter verkaeufer{};
  Beteiligter kaeufer{};
  std::string kundennummer{};
  std::string bestellnummer{};
  std::string auftrag{};
  std::string leitwegId{};
  bool oeffentlich = false;       // left out when false
  std::string kaeuferreferenz{};  // left out when empty
  std::vector<Position> positionen{};
  std::vector<Nachlass> nachlaesse{};
  std::vector<Steuerzeile> steuern{};
  Summen summen{};
  Zahlung zahlung{};
  std::vector<std::string> hinweise{};
  std::string kurz{};

  bool operator==(const Daten&) const = default;
};

// ---- Findings and field status ----

struct Befund {
  std::string code{};                 // "pflicht_nummer", "steuer_rundung", "xr_…"
  std::string stufe{};                // StufeFehler / StufeWarnung / StufeHinweis
  std::string text{};                 // complete German sentence
  std::vector<std::string> felder{};  // field paths, left out when empty
  std::string hilfe{};                // help anchor, left out when empty

  bool operator==(const Befund&) const = default;
};

// A rectangle on a page of the page model, in points from the top left corner.
struct Box {
  int seite = 0;
  double x = 0;
  double y = 0;
  double b = 0;
  double h = 0;

  bool operator==(const Box&) const = default;
};

struct Feldstatus {
  std::string guete{};       // GueteSicher … GueteFehlt
  std::string quelle{};      // QuelleXml … QuelleDeepscan
  std::string hinweis{};     // left out when empty
  int seite = 0;             // counted from 1; left out when 0
  std::optional<Box> box{};  // left out when absent
  bool kritisch = false;     // left out when false
  bool bestaetigt = false;   // left out when false

  bool operator==(const Feldstatus&) const = default;
};

// Field statuses keyed by status key (StatusSchluessel); JSON key "felder" in
// drafts and recognition results.
using Feldstatusse = std::map<std::string, Feldstatus>;

// ---- Field paths ----

// The status key of a field path: "positionen.2.menge" → "positionen.2",
// "steuern.0.betrag" → "steuern.0", "nachlaesse.1.grund" → "nachlaesse",
// "kaeufer.plz" → "kaeufer.anschrift", "zahlung.skonto.bis" → "zahlung.skonto",
// anything else → the path itself.
std::string StatusSchluessel(std::string_view pfad);

// True for the critical paths: "nummer", "datum", "summen.netto",
// "summen.steuer", "summen.brutto", "summen.zahlbetrag", "zahlung.iban" and
// every path "steuern.<something>".
bool IstKritisch(std::string_view pfad);

// ---- JSON ----
// Writing never fails. Reading fails (prefix "rechnung: ") only when a value
// has the wrong JSON type (e.g. a number where text belongs); it never throws.

Json ZuJson(const Daten& d);
Json ZuJson(const Beteiligter& b);
Json ZuJson(const Befund& b);
Json ZuJson(const std::vector<Befund>& befunde);
Json ZuJson(const Box& b);
Json ZuJson(const Feldstatus& s);
Json ZuJson(const Feldstatusse& felder);

Ergebnis<Daten> DatenAusJson(const Json& j);
Ergebnis<Beteiligter> BeteiligterAusJson(const Json& j);
Ergebnis<Befund> BefundAusJson(const Json& j);
Ergebnis<std::vector<Befund>> BefundeAusJson(const Json& j);  // null → empty
Ergebnis<Feldstatus> FeldstatusAusJson(const Json& j);
Ergebnis<Feldstatusse> FeldstatusseAusJson(const Json& j);  // null → empty

// Text forms (compact JSON), for storage in the database.
Ergebnis<std::string> DatenText(const Daten& d);
Ergebnis<Daten> DatenAusText(std::string_view text);

// nlohmann hooks, so that other records can embed these directly
// (j["daten"] = d; j.at("daten").get<Daten>()). from_json throws
// nlohmann::json::exception on a wrong type: catch it at the call site or use
// the …AusJson functions above.
void to_json(Json& j, const Daten& d);
void from_json(const Json& j, Daten& d);
void to_json(Json& j, const Beteiligter& b);
void from_json(const Json& j, Beteiligter& b);
void to_json(Json& j, const Kennung& k);
void from_json(const Json& j, Kennung& k);
void to_json(Json& j, const Befund& b);
void from_json(const Json& j, Befund& b);
void to_json(Json& j, const Feldstatus& s);
void from_json(const Json& j, Feldstatus& s);
void to_json(Json& j, const Box& b);
void from_json(const Json& j, Box& b);
void to_json(Json& j, const Position& p);
void from_json(const Json& j, Position& p);
void to_json(Json& j, const Nachlass& n);
void from_json(const Json& j, Nachlass& n);
void to_json(Json& j, const Steuerzeile& s);
void from_json(const Json& j, Steuerzeile& s);
void to_json(Json& j, const Summen& s);
void from_json(const Json& j, Summen& s);
void to_json(Json& j, const Skonto& s);
void from_json(const Json& j, Skonto& s);
void to_json(Json& j, const Zahlung& z);
void from_json(const Json& j, Zahlung& z);
void to_json(Json& j, const Konto& k);
void from_json(const Json& j, Konto& k);

}  // namespace zelto::rechnung
