#pragma once
// The append-only, hash-chained audit log of a data area. Every user-visible
// change of state writes one entry through Schreiben: inside the caller's
// transaction when there is one (the entry commits or rolls back with the
// change), else straight on the database as one unit that no other writer of
// the same log interleaves with.
#include <cstdint>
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

// Recomputes the whole chain and names the first faulty entry.
Ergebnis<Pruefergebnis> Pruefen(store::Abfrager& db);

}  // namespace zelto::protokoll
