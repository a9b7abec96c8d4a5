#include "internal/store/store.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>

#include "internal/basis/format.h"
#include "internal/basis/zeit.h"

namespace zelto::eingebettet {
// Only declared here; ladeMigrationen reads the file names and SQL texts from it.
const Dateien& migrationen();
}

namespace zelto::store {

namespace {

// Tables whose rows are business data, in the order they are tested.
constexpr std::array<const char*, 13> kFachtabellen = {
    "partner", "vorgang", "protokoll",  "archiv_datei", "erkennung",    "entwurf",  "einstellung",
    "freigabe", "ausgabe", "validierung", "versand",     "ausfertigung", "uebergabe"};

// First column of the first row. No row counts as 0, so a caller cannot tell an empty result from
// a stored 0; the queries used here are aggregates, which return a row in any case.
Ergebnis<int64_t> einzelzahl(Abfrager& db, std::string_view sql) {
  auto z = db.QueryRow(sql);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return int64_t{0};
  return (*z)->Ganz(0);
}

Ergebnis<std::string> einzeltext(Abfrager& db, std::string_view sql) {
  auto z = db.QueryRow(sql);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return std::string();
  return (*z)->Text(0);
}

// The file must be an SQLite database (or empty, or absent) before anything is
// set on it: a foreign or damaged file is never touched.
Ergebnis<> dateiPruefen(const std::string& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  // A file that cannot be opened for reading, such as a missing one, passes here; the database
  // open that follows decides about it.
  if (!f) return {};
  char kopf[16] = {};
  f.read(kopf, sizeof kopf);
  auto gelesen = f.gcount();
  if (gelesen == 0) return {};
  // The signature is 15 characters plus a zero byte. The explicit length 16 is needed, because a
  // string_view made from the literal alone would end before that zero byte and never equal the 16
  // bytes read.
  if (gelesen < 16 || std::string_view(kopf, 16) != std::string_view("SQLite format 3\0", 16))
    return Fehlschlag("die Datei ist keine SQLite-Datenbank oder beschädigt");
  return {};
}

// A database with tables but without schema_version was not made by Zelto.
Ergebnis<> herkunftPruefen(Datenbank& db) {
  auto alle = einzelzahl(db, "SELECT count(*) FROM sqlite_master");
  if (!alle) return Fehlschlag(alle.error());
  // A database without a single object is new and may be set up.
  if (*alle == 0) return {};
  auto eigene = einzelzahl(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
  if (!eigene) return Fehlschlag(eigene.error());
  if (*eigene == 0) return Fehlschlag("die Datei ist keine Datenbank dieses Programms");
  return {};
}

Ergebnis<> pragmaSetzen(Datenbank& db, std::string_view setzen, std::string_view lesen, std::string_view soll) {
  if (auto r = db.Query(setzen); !r) return Fehlschlag(r.error());
  auto ist = einzeltext(db, lesen);
  if (!ist) return Fehlschlag(ist.error());
  std::string klein = *ist;
  std::transform(klein.begin(), klein.end(), klein.begin(), [](unsigned char c) { return std::tolower(c); });
  if (klein != soll) return Fehlschlag(Format("%s ergibt %q statt %q", setzen, *ist, soll));
  return {};
}

// With mitHerkunft a database that has objects but no schema_version is refused; without it such a
// file is accepted, which side databases need. On failure the connection is closed here and the
// caller gets only the error.
Ergebnis<std::shared_ptr<Datenbank>> verbinden(const std::string& pfad, bool mitHerkunft) {
  if (auto d = dateiPruefen(pfad); !d) return Fehlschlag(Fehlerf("store: öffnen: %w", d.error()));
  auto db = Datenbank::Oeffnen(pfad);
  if (!db) return Fehlschlag(Fehlerf("store: öffnen: %w", db.error()));
  // Connection-only settings first; nothing here writes to the file.
  auto schritte = [&]() -> Ergebnis<> {
    // The timeout comes first, so that the following statements wait up to five seconds for a lock
    // held by another connection.
    if (auto r = pragmaSetzen(**db, "PRAGMA busy_timeout = 5000", "PRAGMA busy_timeout", "5000"); !r) return r;
    if (auto r = pragmaSetzen(**db, "PRAGMA foreign_keys = ON", "PRAGMA foreign_keys", "1"); !r) return r;
    // Must stay ahead of journal_mode: switching to WAL is recorded in the file header and would
    // change a foreign database.
    if (mitHerkunft)
      if (auto r = herkunftPruefen(**db); !r) return r;
    if (auto r = pragmaSetzen(**db, "PRAGMA journal_mode = WAL", "PRAGMA journal_mode", "wal"); !r) return r;
    if (auto r = pragmaSetzen(**db, "PRAGMA synchronous = FULL", "PRAGMA synchronous", "2"); !r) return r;
    return {};
  };
  if (auto r = schritte(); !r) {
    (*db)->Schliessen();
    return Fehlschlag(Fehlerf("store: verbinden: %w", r.error()));
  }
  return db;
}

// Runs one script and records its version in the same transaction, so a failure leaves neither,
// and the next start tries the same migration again. SQLite ignores a change of foreign_keys
// inside a transaction, so a script cannot switch the checks off for itself.
Ergebnis<> anwenden(Datenbank& db, const Migration& m) {
  auto tx = db.Begin();
  if (!tx) return Fehlschlag(Fehlerf("store: Migration %04d_%s: %w", m.Version, m.Name, tx.error()));
  if (auto r = (*tx)->Skript(m.SQL); !r) {
    (*tx)->Rollback();
    return Fehlschlag(Fehlerf("store: Migration %04d_%s: %w", m.Version, m.Name, r.error()));
  }
  if (auto r = (*tx)->Exec("INSERT INTO schema_version(version, name, angewendet_am) VALUES (?, ?, ?)", m.Version,
                           m.Name, zeit::RFC3339(zeit::Jetzt()));
      !r) {
    (*tx)->Rollback();
    return Fehlschlag(r.error());
  }
  return (*tx)->Commit();
}

// Reads the version, looks for business data and applies what is pending in ascending order. Each
// migration commits by itself: going from 8 to 12, a failure in 11 leaves the database at 10.
// nachSicherung lifts only the refusal over business data, not the one for a newer database.
Ergebnis<> migrieren(Datenbank& db, bool nachSicherung) {
  auto liste = Migrationen();
  if (!liste) return Fehlschlag(liste.error());
  auto version = schemaVersion(db);
  if (!version) return Fehlschlag(version.error());
  auto fach = FachdatenVorhanden(db);
  if (!fach) return Fehlschlag(fach.error());
  auto ausstehend = Ausstehend(*version, *liste, *fach && !nachSicherung);
  if (!ausstehend) return Fehlschlag(ausstehend.error());
  for (const auto& m : *ausstehend)
    if (auto r = anwenden(db, m); !r) return r;
  return {};
}

// The quick check reads every page of the file once (it leaves out only the
// comparison of indexes with their tables): about 3 ms per MB.
Ergebnis<> unversehrt(Datenbank& db, std::string_view wann) {
  // The argument limits the report to three findings, which keeps the error text short.
  auto zeilen = db.Query("PRAGMA quick_check(3)");
  if (!zeilen) return Fehlschlag(Fehlerf("store: %s: %w", wann, zeilen.error()));
  // A sound database answers with exactly one row, "ok"; otherwise each row is a finding.
  if (zeilen->size() == 1 && (*zeilen)[0].Text(0) == "ok") return {};
  std::string befund;
  for (const auto& z : *zeilen) befund += (befund.empty() ? "" : "; ") + z.Text(0);
  // Uses SQLite's own wording for a corrupt file, so the translation into a sentence for the user
  // recognises both alike.
  return Fehlschlag(Fehler(Format("store: %s: database disk image is malformed (%s)", wann, befund)));
}

Ergebnis<std::shared_ptr<Store>> oeffnen(const std::string& pfad, bool nachSicherung) {
  // After an unclean end a damaged page is found now, not by the first call
  // that reads it; after a clean one the start does not read the whole file
  // (see Pruefen).
  const bool pruefen = UnsauberBeendet(pfad);
  auto db = verbinden(pfad, true);
  if (!db) return Fehlschlag(db.error());
  if (pruefen) {
    // Before the migrations, so that they do not write into a damaged file.
    if (auto r = unversehrt(**db, "Prüfung beim Start"); !r) {
      (*db)->Schliessen();
      return Fehlschlag(r.error());
    }
  }
  if (auto r = migrieren(**db, nachSicherung); !r) {
    (*db)->Schliessen();
    return Fehlschlag(r.error());
  }
  return std::make_shared<Store>(*db, pfad);
}

}  // namespace

// A program that ended without closing the database (killed, crashed, the
// power gone) leaves its write-ahead log behind; the last connection to
// close removes it.
bool UnsauberBeendet(const std::string& pfad) {
  std::error_code ec;
  // The error_code overload reports a missing log through ec instead of throwing. An existing but
  // empty log counts as a clean end.
  auto groesse = std::filesystem::file_size(pfad + "-wal", ec);
  return !ec && groesse > 0;
}

Ergebnis<std::shared_ptr<Datenbank>> Verbinden(const std::string& pfad) { return verbinden(pfad, false); }

Ergebnis<std::shared_ptr<Store>> Oeffnen(const std::string& pfad) { return oeffnen(pfad, false); }
Ergebnis<std::shared_ptr<Store>> OeffnenNachSicherung(const std::string& pfad) { return oeffnen(pfad, true); }

Ergebnis<> Pruefen(const std::string& pfad) {
  if (auto d = dateiPruefen(pfad); !d) return Fehlschlag(Fehlerf("store: Prüfung: %w", d.error()));
  // Opened read-only, so a missing file is an error here and is not created. For the same reason
  // only the timeout is set below and the journal mode is left alone.
  auto db = Datenbank::Oeffnen(pfad, true);
  if (!db) return Fehlschlag(Fehlerf("store: Prüfung: %w", db.error()));
  auto r = pragmaSetzen(**db, "PRAGMA busy_timeout = 5000", "PRAGMA busy_timeout", "5000");
  if (r) r = unversehrt(**db, "Prüfung");
  (*db)->Schliessen();
  return r;
}

Ergebnis<> Store::Schliessen() { return DB->Schliessen(); }

Ergebnis<> Store::Unversehrt() { return unversehrt(*DB, "Prüfung"); }

Ergebnis<int64_t> Store::SchemaVersion() { return schemaVersion(*DB); }

Ergebnis<std::string> Store::SQLiteVersion() { return einzeltext(*DB, "SELECT sqlite_version()"); }

Ergebnis<> Store::Schnappschuss(const std::string& ziel) {
  // SQLite refuses VACUUM inside a transaction, so none may be open on this connection.
  if (auto r = DB->Exec("VACUUM INTO ?", ziel); !r) return Fehlschlag(Fehlerf("store: Schnappschuss: %w", r.error()));
  return {};
}

// Findings are the content of a successful result; an error means only that the check could not
// run. Unlike quick_check, this also compares indexes with their tables and takes longer.
Ergebnis<std::vector<std::string>> Store::Integritaet() {
  auto zeilen = DB->Query("PRAGMA integrity_check");
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<std::string> aus;
  for (const auto& z : *zeilen) aus.push_back(z.Text(0));
  return aus;
}

// Enforcement covers only writes made while foreign_keys is on, so older violations are found only
// by this check. The columns used are the child table, its rowid and the parent table.
Ergebnis<std::vector<std::string>> Store::Fremdschluessel() {
  auto zeilen = DB->Query("PRAGMA foreign_key_check");
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<std::string> aus;
  for (const auto& z : *zeilen)
    aus.push_back(Format("%s (Zeile %d) verweist ins Leere auf %s", z.Text(0), z.Ganz(1), z.Text(2)));
  return aus;
}

Ergebnis<int64_t> SchnappschussDatei(const std::string& quelle, const std::string& ziel) {
  auto db = verbinden(quelle, true);
  if (!db) return Fehlschlag(db.error());
  auto version = schemaVersion(**db);
  if (!version) {
    (*db)->Schliessen();
    return Fehlschlag(version.error());
  }
  // The result is kept until the connection is closed, so that success and failure both pass
  // through the close.
  auto r = (*db)->Exec("VACUUM INTO ?", ziel);
  (*db)->Schliessen();
  if (!r) return Fehlschlag(Fehlerf("store: Schnappschuss: %w", r.error()));
  return *version;
}

Ergebnis<std::vector<Migration>> Migrationen() { return ladeMigrationen(eingebettet::migrationen(), "migrations"); }

// Turns file names into an ordered list: "m/0002_b.sql" becomes version 2 with the name "b". Files
// in sub-folders or without .sql are skipped, but a badly named .sql file is an error, so that a
// migration cannot drop out unnoticed.
Ergebnis<std::vector<Migration>> ladeMigrationen(const eingebettet::Dateien& dateien, std::string_view ordner) {
  std::string praefix = std::string(ordner) + "/";
  std::vector<Migration> liste;
  std::map<int64_t, std::string> gesehen;
  for (const auto& [pfad, inhalt] : dateien) {
    if (!pfad.starts_with(praefix)) continue;
    std::string name = pfad.substr(praefix.size());
    if (name.find('/') != std::string::npos) continue;  // a sub-folder
    if (!name.ends_with(".sql")) continue;
    std::string stamm = name.substr(0, name.size() - 4);
    auto strich = stamm.find('_');
    auto falsch = [&] { return Fehlschlag(Format("store: ungültiger Migrationsname %q (erwartet NNNN_name.sql)", name)); };
    if (strich == std::string::npos || strich == 0) return falsch();
    int64_t nummer = 0;
    for (size_t i = 0; i < strich; ++i) {
      char c = stamm[i];
      // The bound is tested before multiplying: nummer is at most 100000000 here, so the next
      // value stays near a thousand million, far inside int64_t.
      if (c < '0' || c > '9' || nummer > 100000000) return falsch();
      nummer = nummer * 10 + (c - '0');
    }
    if (nummer <= 0) return falsch();
    // Compares numbers, not spellings, so 0001 and 001 collide.
    if (auto it = gesehen.find(nummer); it != gesehen.end())
      return Fehlschlag(Format("store: Migration %d doppelt (%s, %s)", nummer, it->second, name));
    gesehen.emplace(nummer, name);
    liste.push_back(Migration{nummer, stamm.substr(strich + 1), std::string(inhalt)});
  }
  std::sort(liste.begin(), liste.end(), [](const Migration& a, const Migration& b) { return a.Version < b.Version; });
  // Versions must run 1, 2, 3 without a gap. With 1, 2, 4 the third entry should be 3, and the
  // error names 4. Hence the last version equals the number of migrations.
  for (size_t i = 0; i < liste.size(); ++i)
    if (liste[i].Version != static_cast<int64_t>(i + 1))
      return Fehlschlag(Format("store: Migrationsnummern lückenhaft bei %d", liste[i].Version));
  return liste;
}

Ergebnis<int64_t> schemaVersion(Abfrager& db) {
  if (auto r = db.Exec(
          "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
          "angewendet_am TEXT NOT NULL) STRICT");
      !r)
    return Fehlschlag(Fehlerf("store: schema_version anlegen: %w", r.error()));
  // MAX over an empty table gives one row with NULL, which COALESCE turns into 0.
  return einzelzahl(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
}

Ergebnis<bool> FachdatenVorhanden(Abfrager& db) {
  for (const char* tabelle : kFachtabellen) {
    auto da = db.QueryRow("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", tabelle);
    if (!da) return Fehlschlag(da.error());
    // An older schema may not have the table yet; that means no data, not an error.
    if (!*da || (*da)->Ganz(0) == 0) continue;
    // The name comes only from the fixed list above.
    auto zeile = db.QueryRow(std::string("SELECT EXISTS (SELECT 1 FROM ") + tabelle + ")");
    if (!zeile) return Fehlschlag(zeile.error());
    if (*zeile && (*zeile)->Ganz(0) != 0) return true;
  }
  return false;
}

// Pure selection without database access: at 8 with a list up to 12 it yields 9 to 12. The newer
// database is tested first, so it gets its own error whatever verweigern says. With nothing
// pending, verweigern has no effect.
Ergebnis<std::vector<Migration>> Ausstehend(int64_t aktuell, const std::vector<Migration>& liste, bool verweigern) {
  if (!liste.empty() && liste.back().Version < aktuell)
    return Fehlschlag(Fehlerf("%w (Datenbank %d, Programm %d)", ErrNeuereDatenbank, aktuell, liste.back().Version));
  std::vector<Migration> offen;
  for (const auto& m : liste)
    if (m.Version > aktuell) offen.push_back(m);
  if (verweigern && !offen.empty())
    return Fehlschlag(
        Fehlerf("%w (Stand %d, benötigt %d)", ErrSicherungErforderlich, aktuell, liste.back().Version));
  return offen;
}

}  // namespace zelto::store
