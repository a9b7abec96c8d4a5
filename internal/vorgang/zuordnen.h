#pragma once
// Assignment of direction and business partner to a case, and completion of
// the draft from master data (the own company and the assigned partner).
// Both run in one transaction with their audit entry, guarded by the case's
// or the draft's version; a failure leaves case, draft and statuses as they were.
#include <string>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/vorgang/entwurf.h"

namespace zelto::vorgang {

// The case changed since the page loaded it.
inline const Fehler ErrVorgangVeraltet =
    Fehler::Kennung("Der Vorgang wurde zwischenzeitlich geändert. Bitte neu laden.");
// The chosen partner lacks the role the direction needs; the page offers to
// add it (callers recognise it by identity).
inline const Fehler ErrRolleFehlt = Fehler::Kennung("Der Geschäftspartner hat die benötigte Rolle nicht");
inline const Fehler ErrPartnerZusammengefuehrt = Fehler::Kennung(
    "Dieser Geschäftspartner wurde zusammengeführt; bitte den weitergeführten Partner wählen");
// Completion needs to know which side is the own company.
inline const Fehler ErrRichtungFehlt = Fehler::Kennung("Bitte zuerst die Rechnungsrichtung festlegen");

// One field filled from master data.
struct Ergaenzung {
  std::string Pfad;    // e.g. "verkaeufer.name", "zahlung.iban"
  std::string Wert;    // the value written, trimmed
  std::string Quelle;  // "Unternehmen", the partner's name, or "Kundennummer"
};

struct Ergaenzungsergebnis {
  Entwurf entwurf;                        // as stored afterwards
  std::vector<Ergaenzung> Ergaenzungen;  // in the order of filling
  // Why the own side was left as it is (it names another firm), and which
  // VAT identifiers were not filled because the invoice's VAT categories
  // forbid them, as sentences joined by a blank; empty when neither.
  std::string Hinweis;
};

// {"pfad","wert","quelle"}
Json ZuJson(const Ergaenzung& e);
// {"entwurf","ergaenzungen"}
Json ZuJson(const Ergaenzungsergebnis& e);

}  // namespace zelto::vorgang
