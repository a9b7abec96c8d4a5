#pragma once
// What the VAT categories of an invoice ask of the rest of it: which party
// identifiers a category demands or forbids, which categories must stand
// alone, which dates a category needs. One table serves both the completion
// from master data (it never fills what a category forbids) and the release
// check (every rule the record breaks is a finding before any output), so the
// two can never disagree about a category.
#include <string>
#include <vector>

#include "internal/rechnung/daten.h"

namespace zelto::erzeugung {

// Where a category occurs; the rules of EN 16931 are numbered by it (…-02 a
// line, …-03 a document allowance, …-04 a document charge).
enum class Stelle { Position, Nachlass, Zuschlag, Aufschluesselung };

// The categories a record uses: every line, allowance, charge and tax line
// whose category is given or follows from a rate above zero ("S"), and the
// category the mapping will give a zero-rate line without one (the only
// zero-rate category of the breakdown).
struct Kategorienutzung {
  std::string kategorie;  // trimmed, upper case
  Stelle stelle;
};
std::vector<Kategorienutzung> GenutzteKategorien(const rechnung::Daten& d);

// One rule a record breaks, or would break once the field were filled.
struct Kategorieverstoss {
  std::string regel;                // "BR-O-02"
  std::string name;                 // code name of the finding ("verkaeufer_ustid_verboten")
  std::string text;                 // complete German sentence, naming the rule
  std::vector<std::string> felder;  // field paths of the record
};

// Identifier fields the categories forbid (the VAT identifiers under "O"),
// each with its rule, whether or not the record fills them.
std::vector<Kategorieverstoss> VerboteneFelder(const rechnung::Daten& d);

// Every category rule the record breaks that the mapping does not already
// report, in the order: forbidden identifiers, categories that must stand
// alone, missing seller tax identifier, missing delivery date. The rules on
// VAT identifiers and exemption reasons that the prerequisites name
// themselves (E, G, K, AE) are not repeated here.
std::vector<Kategorieverstoss> Kategorieverstoesse(const rechnung::Daten& d);

}  // namespace zelto::erzeugung
