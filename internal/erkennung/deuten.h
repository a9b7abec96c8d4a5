#pragma once
// Interpreting text the user picked on the page for one field of the draft:
// the readers of recognition applied to the picked pieces, answering the
// value in the storage form of the invoice record or an address. Pure
// computation without state; safe on any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

// The one answer when the pick holds nothing that fits the field.
inline const Fehler ErrKeinPassenderWert = Fehler::Kennung("an dieser Stelle steht kein passender Wert");

// The answer: exactly one of the two is set.
struct Deutung {
  std::string wert{};                                // "wert", left out when empty
  std::optional<rechnung::Beteiligter> anschrift{};  // "anschrift", only for the kind "anschrift"

  bool operator==(const Deutung&) const = default;
};

Json ZuJson(const Deutung& d);

// Interprets the picked texts (in the order they were picked) for a field of
// the kind `art`: "ust", "iban", "zahl", "datum", "betrag", "anschrift", or any
// other kind for plain text. Fails only with ErrKeinPassenderWert.
Ergebnis<Deutung> Deuten(std::string_view art, const std::vector<std::string>& texte);

// An address from picked pieces ("Hauptstraße 5, 12345 Musterstadt" is split).
rechnung::Beteiligter anschriftDeuten(const std::vector<std::string>& stuecke);

// Without bracketed field marks ("[BT-13]") at either end; trimmed.
std::string ohneFeldmarke(std::string_view text);

}  // namespace zelto::erkennung
