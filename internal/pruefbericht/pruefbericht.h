#pragma once
// What a PDF is as a document, beside the checker's verdict: here its
// digital signatures and the signature traffic light computed from them.
// Everything works on the file's bytes in memory; nothing is written. The
// functions are pure and may run on several threads at once.
#include <string>
#include <string_view>

#include "internal/pruefbericht/bericht.h"

namespace zelto::pruefbericht {

// The properties a signature light is computed from: the signatures in field
// order and the count of other form fields (the rest stays fresh).
Eigenschaften eigenschaftenLesen(std::string_view pdf);

Ampel ampelAus(const Eigenschaften& e);
// Any file's bytes: a non-PDF gives "keine" with `PDF` false.
Ampel SignaturAmpel(std::string_view bytes);

// A PDF date as "15.03.2024 09:30:00 (UTC+01:00)"; other texts unchanged.
std::string pdfDatum(std::string_view text);

}  // namespace zelto::pruefbericht
