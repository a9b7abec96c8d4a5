#pragma once
// Mapping a released invoice record to the EN 16931 model for one profile.
// The mapping never stops at the first problem: every reason why no e-invoice
// can be produced is collected as a complete German sentence, and every value
// it had to derive is collected as a note for the user.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/erzeugung/profil.h"
#include "internal/rechnung/daten.h"
#include "libs/erechnung/en16931/invoice.h"

namespace zelto::erzeugung {

// A successful mapping.
struct Ergebnis {
  std::shared_ptr<en16931::Invoice> Rechnung;
  erzeugung::Profil Profil;
  std::string Typcode;                // BT-3
  std::vector<std::string> Hinweise;  // values the mapping derived, in the order found
  // Bases of the VAT breakdown recomputed from the lines (each with its
  // note): line of the breakdown as written → base in the record's sign.
  std::map<size_t, std::string> BerichtigteBasen;
};

// The error of a mapping that found reasons. Its text is
// "E-Rechnung kann nicht erzeugt werden: " followed by all reasons joined by
// one blank; Ist(ErrNichtErzeugbar) recognises it, also when wrapped, and
// Gruende takes the reasons out one by one.
inline const Fehler ErrNichtErzeugbar = Fehler::Kennung("E-Rechnung kann nicht erzeugt werden");

// The error for a non-empty list of reasons.
Fehler GruendeFehler(std::vector<std::string> gruende);
// The reasons of such an error (or of an error that wraps one), in order;
// empty for every other error.
std::vector<std::string> Gruende(const Fehler& f);

// Maps one invoice record. `eingang`: the XML is the internal processing copy
// of a received invoice. Fails with the collected reasons (GruendeFehler).
zelto::Ergebnis<std::shared_ptr<Ergebnis>> AbbildenMit(const Profil& profil, bool eingang, rechnung::Daten d);

// The document type code (BT-3) and whether every amount is to be negated
// (a cancellation or correction with a negative gross total is issued as a
// credit note, 381, with positive amounts; a correction read from a
// corrected invoice, type code 384, stays 384 with its signs).
struct Typ {
  std::string code;
  bool umkehren = false;
};
Typ Belegart(const Profil& profil, const rechnung::Daten& d);
// A correction whose print is positive and of which nobody has said whether
// it raises the claim (384) or credits the customer (381): it is issued as a
// credit note, never as a new claim, until the type code says otherwise.
bool KorrekturRichtungOffen(const rechnung::Daten& d);

// Per tax line of the record: true when its category is that of no line and
// of no allowance or charge with an amount (an allowance of zero is left out
// of the mapping). A line or allowance without a category that may stand for
// any zero rate marks no tax line. A tax line without category and rate is
// never marked, nor is any of a record without lines.
std::vector<bool> UnbenutzteSteuerzeilen(const rechnung::Daten& d);
// True when the tax line's base and tax amount are both empty or zero.
bool OhneBetraege(const rechnung::Steuerzeile& s);

// The UN/ECE Rec. 20/21 code of a unit word ("Stk" → "H87") and whether it is
// known; an unknown or empty unit gives "C62" (one) with known = false.
std::pair<std::string, bool> Einheitencode(std::string_view einheit);

}  // namespace zelto::erzeugung
