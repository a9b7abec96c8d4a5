#pragma once
// What backup, restore and reset share: the stamp of their folders, the
// forced removal of a working folder, the integrity check of a database file
// and the recorded moves of one exchange of files.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "internal/basis/fehler.h"

namespace zelto::app::hilfe {

// The local time in the strftime pattern.
std::string stempel(const char* muster);
// Makes everything reachable writable and removes the folder; errors ignored.
void loeschenErzwungen(const std::string& pfad);
// "PRAGMA integrity_check" on a separate connection: its first row "ok" or
// that row as the error.
Ergebnis<> datenbankPruefen(const std::string& pfad);
// The tenant's name as backups carry it ("Übungsumgebung" while practising).
std::string anzeigename(const Verdrahtung& w);
// Finishes a part file that a writer filled: synced when the writing went
// well, closed in every case, removed on any failure. The first failure of
// writing, syncing and closing comes back.
Ergebnis<> teilAbschliessen(int fd, const std::string& teil, Ergebnis<> geschrieben);

// The moves of one exchange, in the order done, so that they can be undone.
struct Verschiebungen {
  std::vector<std::pair<std::string, std::string>> liste;  // (from, to)
  // Tests disturb single moves with it (an error stops the move).
  std::function<Ergebnis<>(const std::string& von, const std::string& nach)> stoerung;
  // Moves when `von` exists (a missing entry is skipped and not recorded).
  Ergebnis<> verschieben(const std::filesystem::path& von, const std::filesystem::path& nach);
  // Moves everything back, the last first; what could not be moved back is
  // named in `gebliebene` (where it still lies).
  void zurueck(std::vector<std::string>* gebliebene);
};

}  // namespace zelto::app::hilfe
