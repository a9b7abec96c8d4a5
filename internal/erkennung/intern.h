#pragma once
// The steps of recognition behind Auswerten, for the driver and its tests.
#include <map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "internal/erkennung/erkennung.h"
#include "internal/exml/lesen.h"

namespace zelto::erkennung {

// The text path: the visible text read in a fixed order of readers.
Ergebnis ausText(const std::vector<Seite>& seiten);
// The same, with the rules that set fields in the order they fired (path,
// rule name) appended to `spur` where given.
Ergebnis ausText(const std::vector<Seite>& seiten, std::vector<std::pair<std::string, std::string>>* spur);

// The XML path: the data of a read e-invoice attachment.
Ergebnis ausXML(std::string_view name, const exml::Leseergebnis& gelesen);
// Checks that number and amounts of the XML are visible on the pages.
void abgleichMitText(Ergebnis& e, const std::vector<Seite>& seiten);
// Completion of both paths: short description, currency, findings, key
// statuses, weakened statuses and critical flags.
void abschliessen(Ergebnis& e);

// Cut to n characters (code points), at a blank in the second half when there is one, with " …".
std::string kuerzen(std::string_view text, size_t n);
// Path → the field has a value.
std::map<std::string, bool> felderMitWert(const rechnung::Daten& d);
// Every part's text followed by a blank, every line followed by a line feed.
std::string alleTexte(const std::vector<Seite>& seiten);

}  // namespace zelto::erkennung
