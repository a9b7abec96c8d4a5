/*
 * Hands the argument vector to the shared runner with the caller's deadline and the output limit.
 */
#include "app/prozess.h"

namespace zelto::app::prozess {

Ergebnis<Ende> Ausfuehren(const std::vector<std::string>& argv, std::chrono::steady_clock::time_point frist) {
  ::zelto::prozess::Optionen o;
  o.frist = frist;
  o.hoechstAusgabe = 1 << 20;
  return ::zelto::prozess::Ausfuehren(argv, o);
}

}  // namespace zelto::app::prozess
