#include "internal/basis/json.h"

#include <utility>
#include <vector>

#include "internal/basis/format.h"

namespace zelto {

Ergebnis<> JsonUmfangPruefen(std::string_view text) {
  // Values as the tree counts them: the root, and each element or member of
  // an array or object (the first one when its container is not empty, one
  // more at every comma).
  std::size_t tiefe = 0, werte = 1;
  bool imText = false, erstesOffen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (imText) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') imText = false;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (erstesOffen) {
      erstesOffen = false;
      if (c != ']' && c != '}' && ++werte > JsonWerteMax) return Fehlschlag(ErrJsonZuViele);
    }
    switch (c) {
      case '"': imText = true; break;
      case '[':
      case '{':
        if (++tiefe > JsonTiefeMax) return Fehlschlag(ErrJsonZuTief);
        erstesOffen = true;
        break;
      case ']':
      case '}':
        if (tiefe > 0) --tiefe;
        break;
      case ',':
        if (++werte > JsonWerteMax) return Fehlschlag(ErrJsonZuViele);
        break;
      default: break;
    }
  }
  return {};
}

Ergebnis<> JsonUmfangPruefen(const Json& j) {
  // An explicit stack of the open containers instead of recursion.
  std::vector<std::pair<Json::const_iterator, Json::const_iterator>> offen;
  std::size_t werte = 1;
  auto oeffnen = [&](const Json& w) -> Ergebnis<> {
    if (!w.is_structured()) return {};
    if (offen.size() + 1 > JsonTiefeMax) return Fehlschlag(ErrJsonZuTief);
    werte += w.size();
    if (werte > JsonWerteMax) return Fehlschlag(ErrJsonZuViele);
    offen.emplace_back(w.cbegin(), w.cend());
    return {};
  };
  if (auto r = oeffnen(j); !r) return r;
  while (!offen.empty()) {
    auto& [it, ende] = offen.back();
    if (it == ende) {
      offen.pop_back();
      continue;
    }
    const Json& kind = *it;
    ++it;
    if (auto r = oeffnen(kind); !r) return r;
  }
  return {};
}

namespace {
template <class J>
Ergebnis<J> lesen(std::string_view text, std::string_view praefix) {
  if (auto umfang = JsonUmfangPruefen(text); !umfang) return Fehlschlag(Fehlerf("%s%w", praefix, umfang.error()));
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
