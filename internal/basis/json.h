#pragma once
// JSON of records: nlohmann's ordered_json where key order is fixed (records
// sent to the front end), plain json (sorted keys) where a canonical text is needed.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto {

using Json = nlohmann::ordered_json;
using JsonSortiert = nlohmann::json;

// Parses a JSON text; a syntax error becomes "<praefix>%w".
Ergebnis<Json> JsonLesen(std::string_view text, std::string_view praefix = "json: ");
Ergebnis<JsonSortiert> JsonSortiertLesen(std::string_view text, std::string_view praefix = "json: ");

// Compact text; invalid UTF-8 is an error instead of an exception.
Ergebnis<std::string> JsonText(const Json& j);
Ergebnis<std::string> JsonText(const JsonSortiert& j);

}  // namespace zelto
