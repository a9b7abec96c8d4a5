#pragma once
// The CII writer: one EN 16931 invoice to the bytes of a UN/CEFACT Cross
// Industry Invoice (D16B). A streaming writer in a fixed element order; it
// computes nothing and checks nothing but the dates. Terms that are empty in
// the model are left out.
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "libs/erechnung/en16931/invoice.h"

namespace zelto::cii {

// The document as one UTF-8 text without a final line feed. Fails with
// "cii: keine Rechnung" without an invoice, and with
// "cii: <element>: ungültiges Datum \"…\": …" for the first date that is not a
// real calendar date in the form yyyy-mm-dd; no bytes are returned then.
Ergebnis<std::string> SerializeVoll(const en16931::Invoice* rechnung);

// The date conversion of the writer: "2025-01-31" → "20250131". Exactly
// yyyy-mm-dd and a date that exists; anything else fails with
// "ungültiges Datum \"…\": …".
Ergebnis<std::string> ciiDate(std::string_view datum);

// Text escaping of element content: & < > become entities, every other
// character is kept; a byte that does not start a valid UTF-8 sequence
// becomes U+FFFD.
std::string xmlEsc(std::string_view text);
// As xmlEsc, and a double quote becomes &quot;.
std::string xmlAttrEsc(std::string_view text);

}  // namespace zelto::cii
