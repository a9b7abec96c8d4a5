// Steps of the text path that are not built yet: the item table with its
// header-row test, the totals, and the derivations that complete the record.
// Until they are, a document reads as one without an item table and nothing
// is derived. Each step replaces its stand-in here when it is built.
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

std::pair<std::vector<std::string>, bool> kopfzeile(const zeile&) { return {{}, false}; }

int leser::tabelleLesen() { return -1; }

void leser::summenLesen(int) {}

void leser::steuerschuldUebergang() {}

void leser::ergaenzen() {}

void leser::leistungAusPositionen() {}

}  // namespace zelto::erkennung
