#pragma once
// The database of one data area: opened with exactly one connection and the
// fixed pragmas, brought up to date from the migrations compiled into the
// program, never migrated over business data without a fresh backup, and never
// touched when it belongs to a newer program or to no Zelto at all.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/eingebettet.h"
#include "internal/basis/fehler.h"
#include "internal/store/db.h"

namespace zelto::store {

// Sentinels that callers test with Fehler::Ist (they survive wrapping).
inline const Fehler ErrNeuereDatenbank =
    Fehler::Kennung("store: die Datenbank stammt von einer neueren Programmversion");
inline const Fehler ErrSicherungErforderlich =
    Fehler::Kennung("store: vor der Aktualisierung der Datenbank ist eine Sicherung erforderlich");

struct Migration {
  int64_t Version = 0;
  std::string Name;
  std::string SQL;
};

class Store {
 public:
  Store(std::shared_ptr<Datenbank> db, std::string pfad) : DB(std::move(db)), Pfad(std::move(pfad)) {}

  std::shared_ptr<Datenbank> DB;
  std::string Pfad;

  Ergebnis<> Schliessen();
  Ergebnis<int64_t> SchemaVersion();
  Ergebnis<std::string> SQLiteVersion();
  // A consistent copy of the open database ("VACUUM INTO"); the target must not exist.
  Ergebnis<> Schnappschuss(const std::string& ziel);
  // The lines of "PRAGMA integrity_check" ("ok" alone when sound).
  Ergebnis<std::vector<std::string>> Integritaet();
  // One text per row of "PRAGMA foreign_key_check" (empty when sound).
  Ergebnis<std::vector<std::string>> Fremdschluessel();
  // The check of every page ("PRAGMA quick_check") on this connection.
  Ergebnis<> Unversehrt();
};

// Opens and migrates; refuses pending migrations over business data. The
// whole file is checked (see Pruefen) only when the program before ended
// without closing it; the start does not grow with the books.
Ergebnis<std::shared_ptr<Store>> Oeffnen(const std::string& pfad);
// Whether the program before ended without closing the database file at
// `pfad` (killed, crashed, the power gone): asked before it is opened.
bool UnsauberBeendet(const std::string& pfad);
// The same right after a backup was written: pending migrations run.
Ergebnis<std::shared_ptr<Store>> OeffnenNachSicherung(const std::string& pfad);

// The check of every page of the database file ("PRAGMA quick_check") on a
// read-only connection of its own, beside an open store: the failure names
// the damage ("database disk image is malformed (…)").
Ergebnis<> Pruefen(const std::string& pfad);

// Opens a database file with the connection settings of every data area
// (foreign keys on, WAL, busy timeout 5000 ms, synchronous FULL), each checked
// after opening, without migrating. Used for side databases as well.
Ergebnis<std::shared_ptr<Datenbank>> Verbinden(const std::string& pfad);

// Copies a database file that is not open (and may wait for a migration);
// returns its schema version.
Ergebnis<int64_t> SchnappschussDatei(const std::string& quelle, const std::string& ziel);

// The migrations compiled into the program, ascending.
Ergebnis<std::vector<Migration>> Migrationen();
Ergebnis<std::vector<Migration>> ladeMigrationen(const eingebettet::Dateien& dateien, std::string_view ordner);
// Creates schema_version when missing; the greatest version, 0 when none.
Ergebnis<int64_t> schemaVersion(Abfrager& db);
Ergebnis<bool> FachdatenVorhanden(Abfrager& db);
Ergebnis<std::vector<Migration>> Ausstehend(int64_t aktuell, const std::vector<Migration>& liste, bool verweigern);

}  // namespace zelto::store
