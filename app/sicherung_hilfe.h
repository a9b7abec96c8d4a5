#pragma once
// What backup, restore and reset share: the stamp of their folders, the
// forced removal of a working folder, the integrity check of a database file
// and the recorded moves of one exchange of files.
#include <filesystem>
#include <functional>
#include <optional>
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

// Flushes a file or a folder to the disk; for a folder that makes the
// entries renamed into or out of it durable.
Ergebnis<> syncen(const std::string& pfad);
// A rename that commits a state: the entry is flushed before, the folders
// of both sides after.
Ergebnis<> umbenennenDauerhaft(const std::filesystem::path& von, const std::filesystem::path& nach);

// Where a restore stands, in a small record in the data folder, so that a
// start after a kill can finish it or return to the previous data.
inline constexpr const char* kWiederherstellungsvermerk = "zelto.wiederherstellung";
struct Wiederherstellungsvermerk {
  std::string stand;  // "tauschen": files on their way; "eingesetzt": the backup's files are in place
  std::string beiseite, auspack, datei, erstellt;
  int64_t dateien = 0;
};
// Written into place and synced, with the data folder.
Ergebnis<> vermerkSchreiben(const std::string& daten, const Wiederherstellungsvermerk& v);
void vermerkEntfernen(const std::string& daten);
// What a start found of a restore that did not end.
struct Fortsetzung {
  bool abgeschlossen = false;  // finished (else the previous data are back)
  Wiederherstellungsvermerk vermerk;
  std::string Text() const;    // the German sentence for the user
};
// Finishes or undoes an interrupted restore of the data folder `daten` and
// removes the unpack folders left beside it; nothing when none was under
// way. The files only: a finished restore's database still needs its anchor
// and its notes once it is open.
std::optional<Fortsetzung> wiederherstellungFortsetzen(const std::string& daten);

// The moves of one exchange, in the order done, so that they can be undone.
struct Verschiebungen {
  std::vector<std::pair<std::string, std::string>> liste;  // (from, to)
  // Tests disturb single moves with it (an error stops the move).
  std::function<Ergebnis<>(const std::string& von, const std::string& nach)> stoerung;
  // Moves when `von` exists (a missing entry is skipped and not recorded),
  // durably (umbenennenDauerhaft).
  Ergebnis<> verschieben(const std::filesystem::path& von, const std::filesystem::path& nach);
  // Moves everything back, the last first; what could not be moved back is
  // named in `gebliebene` (where it still lies).
  void zurueck(std::vector<std::string>* gebliebene);
};

}  // namespace zelto::app::hilfe
