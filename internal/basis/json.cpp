#include "internal/basis/json.h"

#include "internal/basis/format.h"

namespace zelto {

namespace {
template <class J>
Ergebnis<J> lesen(std::string_view text, std::string_view praefix) {
  try {
    return J::parse(text);
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("%s%w", praefix, Fehler(e.what())));
  }
}
template <class J>
Ergebnis<std::string> schreiben(const J& j) {
  try {
    return j.dump();
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("json: %w", Fehler(e.what())));
  }
}
}  // namespace

Ergebnis<Json> JsonLesen(std::string_view text, std::string_view praefix) { return lesen<Json>(text, praefix); }
Ergebnis<JsonSortiert> JsonSortiertLesen(std::string_view text, std::string_view praefix) {
  return lesen<JsonSortiert>(text, praefix);
}
Ergebnis<std::string> JsonText(const Json& j) { return schreiben(j); }
Ergebnis<std::string> JsonText(const JsonSortiert& j) { return schreiben(j); }

}  // namespace zelto
