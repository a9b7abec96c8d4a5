#pragma once
// Reading the JSON argument list of a bound call.
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"

namespace zelto::app {

inline Fehler falscheAngaben(std::string_view methode) {
  return Fehler(Format("Ungültige Angaben beim Aufruf von %s.", methode));
}

// The length bounds of the texts a method stores (one table for all
// methods, app/argumentgrenzen.cpp); a text beyond its bound is refused
// with a sentence naming the field and the limit.
// `feld`, when given, gets the JSON key of a refused text inside a record
// (empty for a text argument of its own).
Ergebnis<> ArgumenteBegrenzen(std::string_view methode, const Json& argumente, std::string* feld = nullptr);
// Whether the table has a line for `methode` (every bound method has one).
bool ArgumentgrenzenBekannt(std::string_view methode);
// Argument `index` of `methode` held to the same table where its rule says
// it is checked against what is stored: a text that `gespeichert` holds under
// the same key (a value from the document, or saved before) passes.
Ergebnis<> ArgumentBegrenzen(std::string_view methode, size_t index, const Json& wert, const Json& gespeichert);
// Every text of that argument the same check refuses, each with its path in
// the record ("verkaeufer.name", "positionen.2.beschreibung") and the
// refusal's sentence, ordered by path; empty when all pass.
struct AbgelehnterText {
  std::string pfad;
  std::string fehler;
};
std::vector<AbgelehnterText> ZuLangeTexte(std::string_view methode, size_t index, const Json& wert,
                                          const Json& gespeichert);

template <class T>
Ergebnis<T> Arg(const Json& args, size_t i, std::string_view methode) {
  if (!args.is_array() || i >= args.size()) return Fehlschlag(falscheAngaben(methode));
  const Json& w = args[i];
  if constexpr (std::is_same_v<T, Json>) {
    return w;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!w.is_string()) return Fehlschlag(falscheAngaben(methode));
    return w.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!w.is_boolean()) return Fehlschlag(falscheAngaben(methode));
    return w.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (w.is_number_integer()) return w.get<T>();
    if (w.is_number_float()) {
      double d = w.get<double>();
      if (d == static_cast<double>(static_cast<T>(d))) return static_cast<T>(d);
    }
    return Fehlschlag(falscheAngaben(methode));
  } else {
    static_assert(sizeof(T) == 0, "unsupported argument type");
  }
}

// Like Arg, but an absent or null argument gives the default.
template <class T>
Ergebnis<T> ArgOder(const Json& args, size_t i, std::string_view methode, T standard) {
  if (!args.is_array() || i >= args.size() || args[i].is_null()) return standard;
  return Arg<T>(args, i, methode);
}

// The answer of a method without a result: null, or its error.
inline Ergebnis<Json> OhneErgebnis(Ergebnis<> r) {
  if (!r) return Fehlschlag(r.error());
  return Json(nullptr);
}

// The answer of a method whose result is a text.
inline Ergebnis<Json> AlsText(Ergebnis<std::string> r) {
  if (!r) return Fehlschlag(r.error());
  return Json(*r);
}

}  // namespace zelto::app
