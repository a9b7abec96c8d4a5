#pragma once
// Handing things to the desktop: addresses to the browser, files to their
// default program, a file shown in the file manager, and the folder that save
// dialogs start in. Programs are started with an argument vector, never
// through a shell.
#include <chrono>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::app::oeffnen {

// Starts a program detached (it is reaped in the background); fails when it
// cannot be started.
Ergebnis<> Starten(const std::vector<std::string>& argv);

// How long xdg-open is given to report that nothing can open a target (it
// fails within moments then); a longer run counts as opened. Tests shorten it.
extern std::chrono::milliseconds oeffnenFrist;

// Opens an address in the default browser ("xdg-open"). Only https, http and
// mailto addresses are handed over; anything else (a file, a program, an
// unknown scheme) is refused. Fails with a German sentence when no program
// takes the address.
Ergebnis<> UrlOeffnen(const std::string& url);

// Opens a file with the program registered for its type ("xdg-open"); does
// not wait for that program. Fails with a German sentence when none is set up
// ("Die Datei konnte nicht geöffnet werden: …").
Ergebnis<> MitStandardprogrammOeffnen(const std::string& pfad);

// Shows the file selected in the file manager (org.freedesktop.FileManager1
// over D-Bus); without such a file manager its folder is opened instead.
Ergebnis<> ImOrdnerZeigen(const std::string& pfad);

// The default folder of save dialogs: the user's Documents folder (as the
// desktop names it, e.g. "Dokumente"), else the home folder, else empty.
std::string Sicherungsordner();

// "file://" and the absolute path with every byte outside [A-Za-z0-9-._~/]
// percent-encoded.
std::string DateiUrl(const std::string& pfad);

}  // namespace zelto::app::oeffnen
