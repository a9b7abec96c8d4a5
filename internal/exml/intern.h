#pragma once
// Helpers shared by the CII and the UBL reading.
#include <string>
#include <string_view>
#include <vector>

#include "internal/rechnung/daten.h"

namespace zelto::exml::intern {

// summen.nachlaesse: allowance total minus charge total (each empty or
// unreadable one counting as 0), negated under reversal, two decimals; empty
// when neither total is stated.
std::string nachlassSumme(std::string_view nachlaesse, std::string_view zuschlaege, bool umkehr);

// An item's name as one line: its lines joined by blanks. A line that carries
// the seller's item number ("Art.-Nr.: X") fills `artikel` when that is
// empty and is left out when it names `artikel`; any other stays in the name.
std::string artikelname(std::string_view name, std::string& artikel);

// A line's description: the name, and the description on a line of its own
// when it is given and differs from the name.
std::string beschreibung(std::string_view name, std::string_view text);

// Two parts joined by a blank, trimmed (so either part alone stands without one).
std::string mitLeerzeichen(std::string_view a, std::string_view b);

// An e-mail address: one "@" with text on both sides, a point in the domain
// and no white space.
bool istEmail(std::string_view s);

// The text without any blank (U+0020).
std::string ohneLeerzeichen(std::string_view s);

// The seller's identifiers (BT-29) in the document's order: the first one
// with its scheme as `kennung`, the others as `weitereKennungen`; empty
// values and repeats are left out.
void kennungenSetzen(rechnung::Beteiligter& b, const std::vector<rechnung::Kennung>& kennungen);

// One payee account of a payment means: the first fills the record's IBAN,
// BIC and holder, every further one with another IBAN is kept beside it.
void kontoSetzen(rechnung::Zahlung& z, std::string_view iban, std::string_view bic, std::string_view inhaber);

}  // namespace zelto::exml::intern
