#pragma once
// Helpers shared by the case service's source files; not part of its interface.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/store/db.h"

namespace zelto::vorgang {

// One audit entry about case `id` (object "vorgang") at `zeit`, inside the
// caller's transaction.
Ergebnis<> audit(store::Abfrager& tx, const std::string& zeit, std::string aktion, std::string ergebnis, int64_t id,
                 JsonSortiert details);
// 64 lower-case hex digits.
std::string sha256Hex(std::string_view daten);
// The whole file, straight from its place.
Ergebnis<std::string> dateiLesen(const std::filesystem::path& pfad);

}  // namespace zelto::vorgang
