#pragma once
// Times: RFC 3339 to the second with zone offset ("2026-10-07T19:45:12+02:00")
// in the database and in JSON; dates "yyyy-mm-dd" in records and "DD.MM.YYYY"
// for people.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto::zeit {

using Zeitpunkt = std::chrono::system_clock::time_point;
// The clock of a service; tests put a fixed one in.
using Uhr = std::function<Zeitpunkt()>;

Zeitpunkt Jetzt();

// In the local zone of this machine.
std::string RFC3339(Zeitpunkt t);
// With a fixed offset east of UTC in seconds.
std::string RFC3339(Zeitpunkt t, int offsetSekunden);
// Accepts "Z" or "+hh:mm"/"-hh:mm", fractions of seconds are cut off.
Ergebnis<Zeitpunkt> RFC3339Lesen(std::string_view text);

// "yyyy-mm-dd" and "DD.MM.YYYY" of the local date.
std::string Datum(Zeitpunkt t);
std::string DatumDeutsch(Zeitpunkt t);

}  // namespace zelto::zeit
