#pragma once
// JSON of records: nlohmann's ordered_json where key order is fixed (records
// sent to the front end), plain json (sorted keys) where a canonical text is needed.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto {

using Json = nlohmann::ordered_json;
using JsonSortiert = nlohmann::json;

// How far one JSON text may unfold. Copying, comparing and writing a value
// recurse once per nesting level, so a deep text would end the program with a
// stack overflow; and every value costs a tree node of 16 to 80 bytes, so a
// text of many tiny values would take twenty times its size in memory. Both
// are bounded before a text is parsed: levels of arrays and objects, and
// values (arrays, objects and the elements and members they hold).
inline constexpr std::size_t JsonTiefeMax = 64;
inline constexpr std::size_t JsonWerteMax = 2'000'000;
inline const Fehler ErrJsonZuTief =
    Fehler::Kennung("Die Angaben sind zu tief verschachtelt (mehr als 64 Ebenen).");
inline const Fehler ErrJsonZuViele = Fehler::Kennung("Die Angaben enthalten mehr als 2000000 Werte.");

// Checks a JSON text against the bounds above in one pass without building
// anything (linear time, no memory). Texts that are not JSON at all pass: the
// parser refuses them.
Ergebnis<> JsonUmfangPruefen(std::string_view text);
// The same for a value already built, without recursion.
Ergebnis<> JsonUmfangPruefen(const Json& j);

// Parses a JSON text within the bounds above; a syntax error becomes
// "<praefix>%w", a text beyond the bounds "<praefix>" and the bound's sentence.
Ergebnis<Json> JsonLesen(std::string_view text, std::string_view praefix = "json: ");
Ergebnis<JsonSortiert> JsonSortiertLesen(std::string_view text, std::string_view praefix = "json: ");

// Compact text; invalid UTF-8 is an error instead of an exception.
Ergebnis<std::string> JsonText(const Json& j);
Ergebnis<std::string> JsonText(const JsonSortiert& j);

// A byte string from outside (a file name or path: Linux allows any bytes
// but "/" and NUL) as valid UTF-8 and back, without loss: each byte that is
// no part of valid UTF-8 becomes the private-use character U+EF00 + byte
// (U+EF80 … U+EFFF); the bytes of those characters themselves, where a name
// really holds one, are escaped the same way. Valid UTF-8 without them is
// unchanged. BytesAusText(BytesAlsText(s)) == s for every s.
std::string BytesAlsText(std::string_view bytes);
std::string BytesAusText(std::string_view text);

// The one writer of stored JSON: compact text as JsonText, but a string or
// key that is not valid UTF-8 is written as BytesAlsText gives it instead of
// failing, so that a file name of another encoding never stops a record.
std::string JsonSchreiben(const Json& j);
std::string JsonSchreiben(const JsonSortiert& j);

// Reads the optional fields of a JSON object into a record: a key that is
// absent or null leaves the target as it is; a value of another type fails
// with "<bereich>: %q muss … sein" naming the key. A whole number is an
// integer of the int64 range: no fraction, not even ".0", and no unsigned
// value above it.
class JsonFelder {
 public:
  explicit JsonFelder(std::string_view bereich) : bereich_(bereich) {}

  // The value of key `k`; null when it is absent or null.
  static const Json* Feld(const Json& j, const char* k);

  Ergebnis<> Text(const Json& j, const char* k, std::string& ziel) const;
  Ergebnis<> Wahr(const Json& j, const char* k, bool& ziel) const;
  Ergebnis<> Ganz(const Json& j, const char* k, int64_t& ziel) const;
  // An integer of the int range: 4294967297 is no page 1.
  Ergebnis<> Ganz(const Json& j, const char* k, int& ziel) const;
  // Any finite number.
  Ergebnis<> Zahl(const Json& j, const char* k, double& ziel) const;

  // "<bereich>: %q muss <erwartet> sein".
  Fehler TypFehler(std::string_view k, std::string_view erwartet) const;

 private:
  std::string bereich_;
};

}  // namespace zelto
