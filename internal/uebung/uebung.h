#pragma once
// The check of the practice environment: while practising nothing leaves the
// machine, so e-invoices are checked with the program's own plausibility
// rules and the result has exactly the form of a validator result. The audit
// entries of the check page's exercises are written here as well. Nothing
// here keeps state.
#include <string>
#include <string_view>

#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/pruefbericht/bericht.h"
#include "internal/store/store.h"
#include "internal/validator/validator.h"

namespace zelto::uebung {

inline constexpr std::string_view EngineName = "Zelto-Übungsprüfung";

// The simulated check. Never fails: an unreadable file becomes an error
// message and status "ungueltig".
validator::Ergebnis Pruefen(std::string_view name, std::string_view bytes);

// The audit entry "datei_geprueft" of a check made on the check page.
void PruefungVermerken(store::Abfrager& db, zeit::Zeitpunkt jetzt, const pruefbericht::Bericht& b);

// One audit entry of object kind "system" with result "ok"; a failure to
// write it is ignored (the exercise only misses a mark).
void vermerken(store::Abfrager& db, zeit::Zeitpunkt jetzt, const std::string& aktion, JsonSortiert details);

}  // namespace zelto::uebung
