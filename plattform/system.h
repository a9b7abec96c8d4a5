#pragma once
// What the self-update and the installation report need of the operating
// system: its name, starting a program detached from this one, and running a
// program with administrator rights after the user's confirmation. Programs
// are started with an argument vector, never through a shell.
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::plattform {

// The system's name from the text of an os-release file: NAME (else
// "Linux"), then VERSION_ID and VERSION_CODENAME in brackets when given:
// "Debian GNU/Linux (12, bookworm)", "Debian GNU/Linux (12)".
std::string SystemNameAus(std::string_view osRelease);
// The same for /etc/os-release (else /usr/lib/os-release); "Linux" when
// neither can be read.
std::string SystemName();

// Starts a program in a session and process group of its own, not waited
// for and not ended with this program; `ordner` is its working folder.
// Standard input is /dev/null. Fails when the program cannot be started.
Ergebnis<> LosgeloestStarten(const std::vector<std::string>& argv, const std::string& ordner);

// The elevation was refused or the confirmation dismissed.
extern const Fehler ErrErhebungAbgelehnt;
// Runs argv with administrator rights through `erheber` (pkexec, or a
// stand-in that tests give) and waits for it without a time limit. The result
// is the program's exit status; pkexec's own statuses 126 (dismissed) and 127
// (not authorised) become ErrErhebungAbgelehnt.
inline constexpr std::string_view Pkexec = "/usr/bin/pkexec";
Ergebnis<int> ErhoehtAusfuehren(const std::vector<std::string>& argv, const std::string& erheber = std::string(Pkexec));

}  // namespace zelto::plattform
