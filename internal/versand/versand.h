#pragma once
// E-mail dispatches of a data area. Every attempt is recorded before a byte
// goes to the mail server; its outcome is recorded afterwards by a second
// transaction that only a dispatch still running accepts. Nothing is ever
// sent again automatically: a dispatch left running by an interrupted program
// becomes "unklar" at the next start and waits for the user's clarification.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"
#include "internal/store/db.h"

namespace zelto::versand {

// What the transmission (or the interruption) ended with.
struct Ausgang {
  std::string Status;         // "angenommen", "teilweise", "nicht_gesendet" or "unklar"
  std::string ServerAntwort;  // the final reply after the data, else empty
  std::map<std::string, std::string> Abgelehnt;  // refused address -> reply
  std::string Phase;          // phase of a failed dialogue, else empty
  std::string Fehler;         // German text of the failure, else empty
};

inline constexpr const char* TextAbgebrochen =
    "Zelto wurde während des Versands beendet. Ob die E-Mail angenommen wurde, ist unklar – bitte prüfen und "
    "klären.";

class Dienst {
 public:
  std::shared_ptr<store::Datenbank> DB;
  zeit::Uhr Jetzt;  // empty: the current time

  // Closes every dispatch still running as "unklar"; the number closed.
  Ergebnis<int64_t> Wiederanlauf() const;

  // Records the outcome of a running dispatch with its audit entry in one
  // transaction; a dispatch that is no longer running is left alone.
  Ergebnis<> ausgangSpeichern(int64_t versandId, int64_t vorgangId, const Ausgang& a,
                              const std::string& ende) const;

 private:
  zeit::Zeitpunkt jetzt() const { return Jetzt ? Jetzt() : zeit::Jetzt(); }
};

}  // namespace zelto::versand
