#pragma once
// The locations of one data area. The root lies in LOCALAPPDATA when that is
// set (tests set it), else in $XDG_DATA_HOME, else in ~/.local/share, always
// with the sub-folder "Zelto". The temp folder is one per user, shared by
// every data area.
#include <string>

#include "internal/basis/fehler.h"

namespace zelto::appdirs {

struct Orte {
  std::string Daten;      // the data folder
  std::string Datenbank;  // "zelto.db" in the data folder
  std::string Archiv;     // "archiv" in the data folder
  std::string Temp;       // the per-user temp folder "Zelto-<uid>"

  // The same temp folder; data folder replaced, the others recomputed below it.
  Orte MitDaten(const std::string& daten) const;
  // Creates data, archive and temp folder (owner only, mode 0700), in this
  // order; the temp folder must belong to this user and be no symbolic link.
  Ergebnis<> Anlegen() const;
};

// The root data folder ("<LOCALAPPDATA>/Zelto" etc.).
Ergebnis<std::string> Wurzel();
// The locations with the given data folder, or the root when it is empty.
Ergebnis<Orte> Ermitteln(const std::string& gegeben = "");
// The per-user temp folder (not created).
std::string TempOrdner();

}  // namespace zelto::appdirs
