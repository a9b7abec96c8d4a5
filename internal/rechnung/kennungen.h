#pragma once
// Normalising and testing the identifiers that invoices and master data carry:
// IBAN (ISO 13616, MOD 97-10), Leitweg-ID of public-sector buyers and the
// business identification number W-IdNr. Pure functions, safe on any thread.
#include <string>
#include <string_view>

namespace zelto::rechnung {

// Letters and digits only (ASCII), upper case: "de89 3704-0044…" → "DE893704…".
std::string IBANNormal(std::string_view text);
// Length 15 to 34 (exactly 22 for "DE…") and check digits right, after IBANNormal.
bool IBANGueltig(std::string_view text);

// All white space removed (also inside), upper case.
std::string LeitwegNormal(std::string_view text);
// Structure coarse-[fine-]check and check digits right, after LeitwegNormal.
bool LeitwegGueltig(std::string_view text);
// Structure coarse-[fine-]check right, whatever the check digits say.
bool LeitwegAufbau(std::string_view text);

// White space removed, upper case; "DE" + 14 digits gets the hyphen after the
// ninth digit ("DE123456789-00001"); anything else is returned as normalised.
std::string WIdNrNormal(std::string_view text);
// The text itself (callers normalise first) is "DE" + 9 digits + "-" + 5
// digits and does not end in "-00000".
bool WIdNrGueltig(std::string_view text);

}  // namespace zelto::rechnung
