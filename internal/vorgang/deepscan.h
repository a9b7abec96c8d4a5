#pragma once
// Taking a Deep Scan read-out over into a case's draft. The read-out wins
// wherever it holds a value, the draft keeps what the read-out left empty,
// and every field that changed is marked as coming from Deep Scan, so that
// the user compares it with the original. The merge and its rules are
// functions over plain records; the takeover itself is
// Dienst::DeepScanUebernehmen (vorgang.h).
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/json.h"
#include "internal/rechnung/daten.h"

namespace zelto::vorgang {

inline constexpr std::string_view DeepScanHinweis =
    "Aus dem Deep Scan (KI) übernommen – bitte mit dem Original vergleichen.";

// Whether a JSON value counts as empty in the merge: null, a text that is
// blank once trimmed, a list or object without elements. Numbers and flags
// are never empty.
bool leer(const Json& wert);

// The read-out `deepscan` completed from the stored draft `gespeichert`,
// top-level key by key and recursively into objects. With at least one
// position in the read-out, positions, tax lines, allowances and totals come
// from the read-out alone.
rechnung::Daten ergaenzen(const rechnung::Daten& deepscan, const rechnung::Daten& gespeichert);

// The status of a field taken over from Deep Scan: "wahrscheinlich", or
// "unsicher" when an entry of `unsicher` names the key, a part of it or a
// field inside it (letter case ignored).
rechnung::Feldstatus deepScanStatus(const std::string& schluessel, const std::vector<std::string>& unsicher);

}  // namespace zelto::vorgang
