#pragma once
// Handing things to the desktop: addresses to the browser, files to their
// default program. Programs are started with an argument vector, never
// through a shell.
#include <string>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::app::oeffnen {

// Starts a program detached (it is reaped in the background); fails when it
// cannot be started.
Ergebnis<> Starten(const std::vector<std::string>& argv);

// Opens an address in the default browser ("xdg-open").
Ergebnis<> UrlOeffnen(const std::string& url);

}  // namespace zelto::app::oeffnen
