#pragma once
// Reading e-invoices: the one entry for the bytes of an XML invoice in either
// syntax of EN 16931 (CII or UBL) into the invoice record. Lenient as to
// content (a missing or malformed value leaves its field empty), strict as to
// structure (well-formed, within the tree limits, a known root element).
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/exml/baum.h"
#include "internal/rechnung/daten.h"

namespace zelto::exml {

// The namespace of UBL's roots, without the root's name and version
// ("Invoice-2", "CreditNote-2").
inline const std::string UblNamensraum = "urn:oasis:names:specification:ubl:schema:xsd:";

inline const Fehler ErrKeineERechnung = Fehler::Kennung("die XML ist keine E-Rechnung (CII oder UBL)");

struct Leseergebnis {
  std::string Syntax;   // "CII" or "UBL"
  std::string Profil;   // guideline / customization identifier as written
  std::string Typcode;  // document type code as written (trimmed)
  rechnung::Daten Daten;
  std::vector<std::string> Hinweise;  // the reader's own notes (at most one)
};

// Reads an e-invoice. Errors: "XML nicht lesbar: …" around the tree reader's
// error, or ErrKeineERechnung for a root other than CrossIndustryInvoice,
// Invoice or CreditNote. The limits are those for outside input; only the
// read-back of a document this program wrote passes EigeneGrenzen.
Ergebnis<Leseergebnis> Lesen(std::string_view xml, const Grenzen& grenzen = {});

// The two readers on a tree whose root they were chosen for; they never fail.
Leseergebnis ciiLesen(const knoten& wurzel);
Leseergebnis ublLesen(const knoten& wurzel);

// A party of each syntax; an absent node gives an empty party.
rechnung::Beteiligter ciiPartei(const knoten* partei);
rechnung::Beteiligter ublPartei(const knoten* partei);

// The tax total of a CII monetary summation: the amount in the invoice
// currency when one is stated, else the first non-empty one.
std::string ciiSteuerGesamt(const knoten* summen, std::string_view waehrung, bool umkehr);

// Document kind and the reader's note for a trimmed type code.
struct Belegart {
  std::string dokumentart;
  std::string hinweis;  // empty when there is none
};
Belegart artAusTypcode(std::string_view typcode);

// Value conversions of both syntaxes. Each trims its text first and answers ""
// for an empty or unreadable value (readable: canonical decimal form).
std::string betrag(std::string_view text, bool umkehr);  // money, at least 2 decimals
std::string menge(std::string_view text, bool umkehr);   // quantity, as many decimals as needed
std::string satz(std::string_view text);                 // rate or percentage, never negated
std::string datum102(std::string_view text);             // yyyymmdd → yyyy-mm-dd, date-time → date
std::string einzelpreis(std::string_view preis, std::string_view basismenge);
std::string einheit(std::string_view code);              // unit code → German unit word
std::string nullWenn(std::string_view text);             // "" → "0"
// A valid Leitweg-ID becomes leitwegId (normal form, oeffentlich set); any
// other non-empty buyer reference becomes kaeuferreferenz.
void kaeuferreferenz(rechnung::Daten& d, std::string_view referenz);
// The first cash discount line of the payment terms in XRechnung's form
// ("#SKONTO#TAGE=n#PROZENT=p#") becomes the record's cash discount (percentage,
// last day counted from the invoice date) and leaves the terms text. Nothing
// changes when the record already has a discount, when no such line is there
// or when the invoice date cannot be read; lines with a base amount stay text.
void skonto(rechnung::Daten& d);

}  // namespace zelto::exml
