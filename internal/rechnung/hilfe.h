#pragma once
// Help anchors of finding codes: a topic of the built-in help, optionally
// followed by "#" and a point in it ("pflichtdaten#steuer").
#include <string>
#include <string_view>
#include <vector>

#include "internal/rechnung/daten.h"

namespace zelto::rechnung {

// The anchor for a finding code: an exact key of the help table, else the
// longest key that begins the code; a leading "xr_" or "en_" is ignored.
// Empty when no key fits.
std::string HilfeZu(std::string_view code);

// Fills the empty help anchor of every finding with HilfeZu of its code and
// returns the same list (order and existing anchors unchanged).
std::vector<Befund>& MitHilfe(std::vector<Befund>& befunde);
std::vector<Befund> MitHilfe(std::vector<Befund>&& befunde);

}  // namespace zelto::rechnung
