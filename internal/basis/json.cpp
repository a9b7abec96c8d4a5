#include "internal/basis/json.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/basis/ende.h"
#include "internal/basis/format.h"
#include "internal/basis/utf8.h"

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

const Fehler ErrJsonProgrammEnde = Fehler::Kennung("Das Programm wird beendet.");

// Builds the value as the library's own parser does, but hands each text
// over from the reader's buffer instead of copying it: a call of one string
// of 200 MB then holds the raw text and the value, not a third copy.
//
// The insertion-ordered object looks a key up by walking its members, so
// building one member by member would take time quadratic in their number.
// While an object is open it has an index beside it (hash of the key to the
// member's position), built once the object has a few members; a repeated
// key still replaces the earlier value in place, as the library does.
// Every few thousand values the builder looks whether the program is ending.
template <class J>
class Bauer {
 public:
  using string_t = typename J::string_t;
  using object_t = typename J::object_t;
  static constexpr bool geordnet = !std::is_same_v<object_t, typename JsonSortiert::object_t>;
  explicit Bauer(J& wurzel) : wurzel_(wurzel) {}
  bool abgebrochen() const { return abgebrochen_; }

  bool null() { return ablegen(nullptr); }
  bool boolean(bool b) { return ablegen(b); }
  bool number_integer(typename J::number_integer_t v) { return ablegen(v); }
  bool number_unsigned(typename J::number_unsigned_t v) { return ablegen(v); }
  bool number_float(typename J::number_float_t v, const string_t&) { return ablegen(v); }
  bool string(string_t& s) { return ablegen(std::move(s)); }
  bool binary(typename J::binary_t& b) { return ablegen(J::binary(std::move(b))); }
  bool start_object(std::size_t) { return oeffnen(J::value_t::object); }
  bool key(string_t& k) {
    if constexpr (geordnet) {
      mitglied_ = &geordnetesMitglied(std::move(k));
    } else {
      mitglied_ = &(*stapel_.back())[std::move(k)];
    }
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
    return weiter();
  }
  bool oeffnen(typename J::value_t art) {
    stapel_.push_back(platz(art));
    if constexpr (geordnet) indizes_.emplace_back();
    return weiter();
  }
  bool schliessen() {
    stapel_.pop_back();
    if constexpr (geordnet) indizes_.pop_back();
    return true;
  }
  bool weiter() {
    if (++schritte_ % 4096 == 0 && ProgrammEndet()) abgebrochen_ = true;
    return !abgebrochen_;
  }

  // The member of the open object named k, appended when it is new.
  J& geordnetesMitglied(string_t&& k) {
    static constexpr std::size_t ohneIndexBis = 8;
    auto& mitglieder = static_cast<typename object_t::Container&>(stapel_.back()->template get_ref<object_t&>());
    auto& index = indizes_.back();
    const std::size_t h = std::hash<string_t>{}(k);
    if (mitglieder.size() <= ohneIndexBis) {
      for (auto& [name, wert] : mitglieder)
        if (name == k) return wert;
    } else {
      if (index.empty())
        for (std::size_t i = 0; i < mitglieder.size(); ++i)
          index.emplace(std::hash<string_t>{}(mitglieder[i].first), i);
      auto [von, bis] = index.equal_range(h);
      for (; von != bis; ++von)
        if (mitglieder[von->second].first == k) return mitglieder[von->second].second;
    }
    if (!index.empty()) index.emplace(h, mitglieder.size());  // built: kept up to date
    mitglieder.emplace_back(std::move(k), J());
    return mitglieder.back().second;
  }

  J& wurzel_;
  std::vector<J*> stapel_;
  // Per open container (arrays too, so that it pairs with stapel_).
  std::vector<std::unordered_multimap<std::size_t, std::size_t>> indizes_;
  J* mitglied_ = nullptr;
  std::size_t schritte_ = 0;
  bool abgebrochen_ = false;
};

template <class J>
Ergebnis<J> lesen(std::string_view text, std::string_view praefix) {
  if (auto umfang = JsonUmfangPruefen(text); !umfang) return Fehlschlag(Fehlerf("%s%w", praefix, umfang.error()));
  try {
    J wert;
    Bauer<J> bauer(wert);
    J::sax_parse(text, &bauer);
    if (bauer.abgebrochen()) return Fehlschlag(Fehlerf("%s%w", praefix, ErrJsonProgrammEnde));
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

// The escaped range: U+EF80 … U+EFFF, UTF-8 EE BE 80 … EE BF BF.
constexpr uint32_t kFluchtBasis = 0xEF00;
bool geflohen(uint32_t cp) { return cp >= kFluchtBasis + 0x80 && cp <= kFluchtBasis + 0xFF; }

// Every string and key of `j` that is not valid UTF-8 replaced by its escaped
// form (the value is a copy, the depth bounded by the caller).
template <class J>
J sicher(const J& j) {
  if (j.is_string()) {
    const auto& s = j.template get_ref<const typename J::string_t&>();
    return IstUtf8(s) ? j : J(BytesAlsText(s));
  }
  if (j.is_array()) {
    J aus = J::array();
    for (const auto& w : j) aus.push_back(sicher(w));
    return aus;
  }
  if (j.is_object()) {
    J aus = J::object();
    for (auto it = j.begin(); it != j.end(); ++it)
      aus[IstUtf8(it.key()) ? it.key() : BytesAlsText(it.key())] = sicher(it.value());
    return aus;
  }
  return j;
}

template <class J>
std::string schreibenSicher(const J& j) {
  try {
    return j.dump();
  } catch (const nlohmann::json::type_error&) {
    // Invalid UTF-8 somewhere: written escaped. Anything else the library
    // could refuse (nothing) would still end in the replacement below.
  }
  try {
    return sicher(j).dump();
  } catch (const std::exception&) {
    return j.dump(-1, ' ', false, J::error_handler_t::replace);
  }
}
}  // namespace

std::string BytesAlsText(std::string_view s) {
  std::string aus;
  aus.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t n = Utf8Zeichen(s, i, cp);
    if (n > 0 && !geflohen(cp)) {
      aus.append(s.substr(i, n));
      i += n;
      continue;
    }
    // An invalid byte, or the bytes of a character of the escaped range.
    for (size_t k = 0; k < std::max<size_t>(n, 1); ++k)
      Utf8Anhaengen(aus, kFluchtBasis + static_cast<unsigned char>(s[i + k]));
    i += std::max<size_t>(n, 1);
  }
  return aus;
}

std::string BytesAusText(std::string_view s) {
  std::string aus;
  aus.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t n = Utf8Zeichen(s, i, cp);
    if (n > 0 && geflohen(cp)) {
      aus.push_back(static_cast<char>(cp - kFluchtBasis));
      i += n;
      continue;
    }
    const size_t m = std::max<size_t>(n, 1);
    aus.append(s.substr(i, m));
    i += m;
  }
  return aus;
}

std::string JsonSchreiben(const Json& j) { return schreibenSicher(j); }
std::string JsonSchreiben(const JsonSortiert& j) { return schreibenSicher(j); }

Ergebnis<Json> JsonLesen(std::string_view text, std::string_view praefix) { return lesen<Json>(text, praefix); }
Ergebnis<JsonSortiert> JsonSortiertLesen(std::string_view text, std::string_view praefix) {
  return lesen<JsonSortiert>(text, praefix);
}
Ergebnis<std::string> JsonText(const Json& j) { return schreiben(j); }
Ergebnis<std::string> JsonText(const JsonSortiert& j) { return schreiben(j); }

const Json* JsonFelder::Feld(const Json& j, const char* k) {
  auto it = j.find(k);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

Fehler JsonFelder::TypFehler(std::string_view k, std::string_view erwartet) const {
  return Fehlerf("%s: %q muss %s sein", bereich_, k, erwartet);
}

Ergebnis<> JsonFelder::Text(const Json& j, const char* k, std::string& ziel) const {
  const Json* w = Feld(j, k);
  if (!w) return {};
  if (!w->is_string()) return Fehlschlag(TypFehler(k, "ein Text"));
  ziel = w->get<std::string>();
  return {};
}

Ergebnis<> JsonFelder::Wahr(const Json& j, const char* k, bool& ziel) const {
  const Json* w = Feld(j, k);
  if (!w) return {};
  if (!w->is_boolean()) return Fehlschlag(TypFehler(k, "wahr oder falsch"));
  ziel = w->get<bool>();
  return {};
}

Ergebnis<> JsonFelder::Ganz(const Json& j, const char* k, int64_t& ziel) const {
  const Json* w = Feld(j, k);
  if (!w) return {};
  if (w->is_number_integer() && (!w->is_number_unsigned() || w->get<uint64_t>() <= INT64_MAX)) {
    ziel = w->get<int64_t>();
    return {};
  }
  return Fehlschlag(TypFehler(k, "eine ganze Zahl"));
}

Ergebnis<> JsonFelder::Ganz(const Json& j, const char* k, int& ziel) const {
  int64_t wert = 0;
  const Json* w = Feld(j, k);
  if (!w) return {};
  if (!Ganz(j, k, wert) || wert < INT_MIN || wert > INT_MAX)
    return Fehlschlag(TypFehler(k, "eine ganze Zahl von -2147483648 bis 2147483647"));
  ziel = static_cast<int>(wert);
  return {};
}

Ergebnis<> JsonFelder::Zahl(const Json& j, const char* k, double& ziel) const {
  const Json* w = Feld(j, k);
  if (!w) return {};
  if (!w->is_number()) return Fehlschlag(TypFehler(k, "eine Zahl"));
  ziel = w->get<double>();
  return {};
}

}  // namespace zelto
