#pragma once
// What backup, restore and reset share: the stamp of their folders, the
// forced removal of a working folder, the integrity check of a database file
// and the recorded moves of one exchange of files.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/store/db.h"

namespace zelto::app::hilfe {

// The local time in the strftime pattern.
std::string stempel(const char* muster);
// The working folder of one run beside the data folder: `praefix`, the local
// time and a random part, created exclusively for the owner (0700), so that
// two runs never share one, however close together they start.
Ergebnis<std::filesystem::path> ordnerEinmalig(const std::filesystem::path& eltern, const std::string& praefix);
// The data area's work folder of a backup: its database snapshot lives
// there while the backup is written.
std::string sicherungsArbeitsordner(const std::string& daten);
// The data area's work folder of an export: its database snapshot, and a
// note naming the part file beside the target, live there while it runs.
std::string exportArbeitsordner(const std::string& daten);
// The note of an export's part file: its path, and once it is open its
// device and inode.
std::string teilVermerk(const std::string& teil, const struct stat* st);
// What a killed export left: its part file beside the target (the very file
// the note names by device and inode, of this user, still a plain file named
// "….teil") and its work folder; a link in the work folder's place is
// removed itself and nothing it names is touched.
void exportResteEntfernen(const std::string& daten);
// Earlier versions wrote a backup's snapshot into the per-user temp folder
// and unpacked every checked backup into the system's temp folder; what a
// kill left there (this user's own) is removed.
void alteSicherungsresteEntfernen(const std::string& temp);
// The one-at-a-time answer of backup, restore, reset and export.
extern const char* const kDatenbereichBelegt;
// The highest audit entry id of a closed database file (0 when none).
Ergebnis<int64_t> letzterEintrag(const std::string& datenbank);
// Whether the log holds an entry of `aktion` with an id above `nach`.
bool eingetragen(store::Abfrager& db, int64_t nach, const std::string& aktion);
// Removes the folder with what it holds (read-only folders of this user made
// writable first), never following a link; errors ignored.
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
  // "tauschen": files on their way; "eingesetzt": the backup's files are in
  // place; "beendet": done, kept until the next start has said so.
  std::string stand;
  std::string beiseite, auspack, datei, erstellt;
  int64_t dateien = 0;
  // The newest audit entry of the backup's database: what a finished
  // restore writes comes after it, and is written only once.
  int64_t protokollBis = 0;
};
// Written into place and synced, with the data folder.
Ergebnis<> vermerkSchreiben(const std::string& daten, const Wiederherstellungsvermerk& v);
void vermerkEntfernen(const std::string& daten);
// What a start found of a restore that did not end.
struct Fortsetzung {
  bool abgeschlossen = false;  // finished (else the previous data are back)
  // The restore had ended (its answer may never have reached the page):
  // nothing is left to do but to tell it once.
  bool beendet = false;
  Wiederherstellungsvermerk vermerk;
  std::string Text() const;    // the German sentence for the user
};
// Output files the previous books wrote into an output folder that the
// restored books do not know: left there they would look as if booked, so
// each goes into a folder named like the folder of the previous data, beside
// where it was (never deleted), with an audit entry in the restored books.
// Only a plain file of this user that still holds the bytes recorded is
// moved; what the user changed or put there stays. Paths as BytesAlsText.
struct AusgabenBeiseite {
  std::vector<std::pair<std::string, std::string>> gelegt;     // from, to
  std::vector<std::pair<std::string, std::string>> geblieben;  // path, reason
  std::string Text() const;  // the German note for the page; "" for nothing
};
AusgabenBeiseite ausgabenBeiseitelegen(const Verdrahtung& w, const Wiederherstellungsvermerk& v);
// Finishes or undoes an interrupted restore of the data folder `daten` and
// removes the unpack folders left beside it; nothing when none was under
// way. The files only: a finished restore's database still needs its anchor
// and its notes once it is open.
std::optional<Fortsetzung> wiederherstellungFortsetzen(const std::string& daten);

// Where a reset stands, in the same way: "tauschen" while the files are on
// their way, "eingesetzt" once the rebuilt database is in place. The counts
// before and after are those of the closed old and the rebuilt database.
inline constexpr const char* kZuruecksetzvermerk = "zelto.zuruecksetzen";
struct Zuruecksetzvermerk {
  std::string stand, arbeit;
  std::vector<std::string> bereiche;
  Json vorher = Json::object(), nachher = Json::object();
  int64_t protokollBis = 0;  // the newest audit entry of the rebuilt database
  int64_t protokollAlt = 0;  // and of the previous one
};
Ergebnis<> vermerkSchreiben(const std::string& daten, const Zuruecksetzvermerk& v);
void zuruecksetzvermerkEntfernen(const std::string& daten);
struct ZuruecksetzFortsetzung {
  bool abgeschlossen = false;
  Zuruecksetzvermerk vermerk;
  std::string Text() const;
};
// Returns an interrupted reset of `daten` to the previous files, or leaves a
// finished exchange as it is; the record stays until the start has written
// the audit entry (zuruecksetzenAbschliessen). Nothing when none was under way.
std::optional<ZuruecksetzFortsetzung> zuruecksetzenFortsetzen(const std::string& daten);
// Removes the working folders of resets beside `daten` that ended without
// their own clean-up (killed while rebuilding) and hold no previous files.
void zuruecksetzOrdnerAufraeumen(const std::string& daten);
// The audit step of a reset that a start found: for a finished one the
// anchor and "daten_zurueckgesetzt", for an undone one
// "zuruecksetzen_rueckgaengig", each only when not in the log yet; then the
// record and the working folder go.
void zuruecksetzenAbschliessen(store::Datenbank& db, const std::string& daten, const ZuruecksetzFortsetzung& f);

// Copies of an output still owed to the output folder (app_ausgabe.cpp).
inline constexpr const char* kAusgabeOffen = "ausgabe-offen";
struct AusgabeVermerk {
  int64_t vorgang = 0;
  std::string ordner, original;  // the output folder; the case original's SHA-256
  bool gemeldet = false;         // the case's history says that copies are missing
};
std::filesystem::path ausgabeVermerk(const Verdrahtung& w, int64_t vorgangId);
// Nothing when there is no record; an empty one when it is unreadable.
std::optional<AusgabeVermerk> ausgabeVermerkLesen(const std::filesystem::path& pfad);
Ergebnis<> ausgabeVermerkSchreiben(const std::filesystem::path& pfad, const AusgabeVermerk& v);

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
