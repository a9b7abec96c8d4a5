#pragma once
// What the chosen profile demands of a released invoice record beyond the
// plausibility check: countries, a seller identifier EN 16931 accepts, due
// date or payment terms, VAT identifiers and exemption reasons, direct-debit
// data and, for XRechnung, buyer reference, buyer address, seller contact and
// the buyer's electronic address.
#include <cstddef>
#include <string>
#include <vector>

#include "internal/erzeugung/profil.h"
#include "internal/rechnung/daten.h"

namespace zelto::erzeugung {

// The findings in a fixed order, each with its help anchor; codes begin with
// "xr_" for XRechnung and "en_" otherwise. Empty when nothing is missing.
// `eingang`: the output is the internal processing copy of a received invoice.
std::vector<rechnung::Befund> Voraussetzungen(const Profil& profil, bool eingang, rechnung::Daten d);

// A non-negative whole number as decimal text (the index in field paths).
std::string itoa(size_t n);

}  // namespace zelto::erzeugung
