#pragma once
// The append-only, hash-chained audit log of a data area. Every user-visible
// change of state writes one entry through Schreiben: inside the caller's
// transaction when there is one (the entry commits or rolls back with the
// change), else straight on the database as one unit that no other writer of
// the same log interleaves with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/store/db.h"

namespace zelto::protokoll {

struct Eintrag {
  int64_t ID = 0;
  std::string Zeit;    // RFC 3339; empty: the writer's current time
  std::string Aktion;  // lower snake case, required
  std::string Objekt;  // "partner", "vorgang", "archiv" or "system", required
  int64_t ObjektID = 0;
  int64_t VorgangID = 0;
  std::string Ergebnis;  // "ok", "hinweis" or "fehler", required
  JsonSortiert Details = JsonSortiert::object();
  std::string Hash;
};

// {"id", "zeit", "aktion", "objekt", "objektId"?, "vorgangId"?, "ergebnis", "details"?, "hash"}
Json ZuJson(const Eintrag& e);

struct Pruefergebnis {
  int64_t eintraege = 0;
  bool intakt = true;
  int64_t fehlerBei = 0;
  std::string grund;
};
Json ZuJson(const Pruefergebnis& p);

// Texts in the details are kept to this many characters.
inline constexpr size_t DetailTextMax = 1000;
void detailsKuerzen(JsonSortiert& details);

// Writes one entry. `a` is an open transaction (the entry joins it) or the
// database handle itself (the entry gets a short transaction of its own).
Ergebnis<Eintrag> Schreiben(store::Abfrager& a, zeit::Zeitpunkt jetzt, Eintrag e);

std::string berechne(std::string_view vorher, std::string_view zeit, std::string_view aktion,
                     std::string_view objekt, int64_t objektId, int64_t vorgangId, std::string_view ergebnis,
                     std::string_view details);

// Refuses detail keys that look like secrets (anywhere in the value).
Ergebnis<> pruefeGeheimnisse(const JsonSortiert& wert);

// Newest first; limit <= 0 means 500; filters left empty/0 are not applied.
Ergebnis<std::vector<Eintrag>> Liste(store::Abfrager& db, std::string_view objekt, int64_t objektId,
                                     int64_t vorgangId, int64_t limit);

// Recomputes the whole chain and names the first faulty entry. A chain that
// is whole in itself is also held against the anchor (below): a log that ends
// before the newest entry ever written, or whose entry there differs, was
// cut short, replaced or re-hashed.
Ergebnis<Pruefergebnis> Pruefen(store::Abfrager& db);

// The anchor: the id and hash of the newest entry, kept outside the database
// in the file "<database file>.anker" beside it (written by rename), so that
// whoever can rewrite the database with its triggers dropped cannot also make
// the chain's end disappear. Every commit that wrote entries moves it to the
// newest of them, but only while the entry it names is still there unchanged:
// a log found cut short or replaced keeps the anchor that tells so. A
// database without a file has no anchor; without an anchor file (a log from
// before anchors) the check has nothing to hold the chain against.
// The anchor also names the database file it was written for (its inode): a
// database created anew in place of a lost one starts an empty log, which
// the anchor of the old file must not report as cut short.
struct Anker {
  int64_t id = 0;
  std::string hash;
  uint64_t datei = 0;  // inode of the database file; 0: not known
};
std::string AnkerPfad(const std::string& datenbankDatei);
// The anchor of that file; nullopt when there is none; an error when it cannot
// be read or is not an anchor.
Ergebnis<std::optional<Anker>> AnkerLesen(const std::string& ankerPfad);

// Moves the anchor to the newest entry of the database as it now is (removes
// it for an empty log). For the steps that legitimately exchange the whole
// log of a data area, restoring a backup and resetting data areas, so that
// the log they leave is not reported as tampered with.
Ergebnis<> AnkerSetzen(store::Datenbank& db);

}  // namespace zelto::protokoll
