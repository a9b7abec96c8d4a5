#pragma once
// The gaps of a record: sums that do not add up. Items that do not add up to
// the net amount (after the allowances and charges the document prints), VAT
// rows whose rate does not give their amount, VAT rows that do not add up to
// the VAT or the net amount, net + VAT ≠ gross, and a payable amount that is
// not the gross less what was paid. Each gap is one German sentence naming
// both sides and the difference; the values on either side of it are the
// ones it concerns. A value in a gap is never more than "unsicher" (status.h,
// Zweifel::Luecke), so that the case page asks about it before release.
#include <map>
#include <string>
#include <string_view>

#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

class leser;

// The name of the rule that puts the values of a gap in doubt.
inline constexpr std::string_view RegelLuecke = "status.luecke";

// Per field path (the status keys "positionen.2", "steuern.0",
// "summen.netto", …): the sentences of the gaps it is in, joined by a blank.
// Sums whose values do not read are no gap.
std::map<std::string, std::string, std::less<>> luecken(const rechnung::Daten& d);

// Totals no invoice can have: a VAT of the other sign than the net amount,
// or a gross amount nearer to zero than the net amount of its sign. A
// reading that holds is taken before them; where none does, they stay gaps.
bool unmoeglich(const rechnung::Summen& s);

// The last weighing of the statuses, after every step that reads or changes
// a value: each value's status decided once from all its evidence and the
// gaps of the record as it stands at the end.
void statusFestlegen(leser& l);

}  // namespace zelto::erkennung
