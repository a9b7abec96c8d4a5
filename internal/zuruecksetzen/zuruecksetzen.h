#pragma once
// Reset of chosen data areas (master data, basic settings, the whole history
// with its audit log) for the change from a test period to live operation.
// Nothing is deleted in the live database: a freshly migrated database is
// filled with every kept table from a snapshot of the current one, and the
// caller then swaps the files. Guarded by a reset password whose Argon2id
// digest is configuration.
#include <cstdint>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/store/db.h"

namespace zelto::zuruecksetzen {

struct Bereiche {
  bool stammdaten = false;
  bool einstellungen = false;
  bool verlauf = false;

  // At least one area; master data only with the history.
  Ergebnis<> Pruefen() const;
  // The chosen names: "stammdaten", "einstellungen", "verlauf".
  std::vector<std::string> Liste() const;
  // Whether that area is chosen ("system" and unknown names: false).
  bool zuruecksetzen(std::string_view bereich) const;
};
// {"stammdaten", "einstellungen", "verlauf"}; absent keys are false.
Ergebnis<Bereiche> BereicheAus(const Json& j);

// Row counts of the tables the dialog shows.
struct Umfang {
  int64_t partner = 0, einstellungen = 0, vorgaenge = 0, ausgaben = 0, archivdateien = 0, protokoll = 0;
};
Json ZuJson(const Umfang& u);
Umfang Differenz(const Umfang& vorher, const Umfang& nachher);

// Every table and its area, in copy order.
struct Zuordnung {
  const char* tabelle;
  const char* bereich;
};
const std::vector<Zuordnung>& Tabellen();

// The reset password's salt and digest as standard Base64; the build values.
std::string PasswortSalz();
std::string PasswortHash();
// Argon2id (3 passes, 64 MiB, 4 lanes) of the password against the digest,
// compared in constant time. An empty or unreadable digest refuses all.
bool PasswortPruefen(const std::string& passwort, const std::string& salz, const std::string& hash);

Ergebnis<Umfang> Zaehlen(store::Abfrager& db);

// Builds the new database at `ziel` (must not exist) from the snapshot,
// without the rows of the chosen areas.
Ergebnis<> Aufbauen(const std::string& schnappschuss, const std::string& ziel, const Bereiche& b);

Ergebnis<std::vector<std::string>> tabellenNamen(store::Abfrager& a, std::string_view schema);
Ergebnis<std::vector<std::string>> spaltenNamen(store::Abfrager& a, std::string_view tabelle);

}  // namespace zelto::zuruecksetzen
