#pragma once
// The plausibility check of an invoice record: required contents under German
// VAT law, references, Leitweg-ID, IBAN and the arithmetic of lines, totals and
// taxes. It never fails and never changes the record.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/dezimal/zahl.h"
#include "internal/rechnung/daten.h"

namespace zelto::rechnung {

// The findings in rule order, each with its help anchor; empty when nothing is found.
std::vector<Befund> Pruefen(Daten d);

// Small-amount invoice: summen.brutto is a number, not 0, and at most 250 in magnitude.
bool Kleinbetrag(const Daten& d);

// Helpers of the check, also for other checks of the invoice record:
// zahl: a blank text is no number; otherwise a number exactly when Kanonisch
// reads it. A text that is no number has the value 0.
std::pair<dezimal::Zahl, bool> zahl(std::string_view text);
// eur: Deutsch with 2 decimals followed by " EUR".
std::string eur(const dezimal::Zahl& z);
// gueltigesDatum: "yyyy-mm-dd" and the date exists.
bool gueltigesDatum(std::string_view text);

}  // namespace zelto::rechnung
