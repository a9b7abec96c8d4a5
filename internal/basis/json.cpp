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

// Builds the value as the library's own parser does, but hands each text
// over from the reader's buffer instead of copying it: a call of one string
// of 200 MB then holds the raw text and the value, not a third copy.
template <class J>
class Bauer {
 public:
  using string_t = typename J::string_t;
  explicit Bauer(J& wurzel) : wurzel_(wurzel) {}

  bool null() { return ablegen(nullptr); }
  bool boolean(bool b) { return ablegen(b); }
  bool number_integer(typename J::number_integer_t v) { return ablegen(v); }
  bool number_unsigned(typename J::number_unsigned_t v) { return ablegen(v); }
  bool number_float(typename J::number_float_t v, const string_t&) { return ablegen(v); }
  bool string(string_t& s) { return ablegen(std::move(s)); }
  bool binary(typename J::binary_t& b) { return ablegen(J::binary(std::move(b))); }
  bool start_object(std::size_t) { return oeffnen(J::value_t::object); }
  bool key(string_t& k) {
    mitglied_ = &(*stapel_.back())[std::move(k)];
    return true;
  }
  bool end_object() { return schliessen(); }
  bool start_array(std::size_t) { return oeffnen(J::value_t::array); }
  bool end_array() { return schliessen(); }
  template <class Ausnahme>
  bool parse_error(std::size_t, const std::string&, const Ausnahme& e) {
    throw e;
  }

 private:
  // The new value at its place: the root, the end of the open array, or the
  // member named last in the open object.
  template <class W>
  J* platz(W&& w) {
    if (stapel_.empty()) {
      wurzel_ = J(std::forward<W>(w));
      return &wurzel_;
    }
    J& oben = *stapel_.back();
    if (oben.is_array()) {
      auto& liste = oben.template get_ref<typename J::array_t&>();
      liste.emplace_back(std::forward<W>(w));
      return &liste.back();
    }
    *mitglied_ = J(std::forward<W>(w));
    return mitglied_;
  }
  template <class W>
  bool ablegen(W&& w) {
    platz(std::forward<W>(w));
    return true;
  }
  bool oeffnen(typename J::value_t art) {
    stapel_.push_back(platz(art));
    return true;
  }
  bool schliessen() {
    stapel_.pop_back();
    return true;
  }

  J& wurzel_;
  std::vector<J*> stapel_;
  J* mitglied_ = nullptr;
};

template <class J>
Ergebnis<J> lesen(std::string_view text, std::string_view praefix) {
  if (auto umfang = JsonUmfangPruefen(text); !umfang) return Fehlschlag(Fehlerf("%s%w", praefix, umfang.error()));
  try {
    J wert;
    Bauer<J> bauer(wert);
    J::sax_parse(text, &bauer);
    return wert;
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
