// Answers that depend on a text alone, kept for the current recognition run:
// the same words are asked about again and again within one run (a header
// cell for every row beneath it, a word as an amount at every step that looks
// at its line). Each thread keeps its own (a bounded number of texts,
// forgotten all at once when full or when a run begins), so runs side by side
// share nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelto::erkennung {

template <class Wert>
class Textgedaechtnis {
 public:
  // The answer for `text`, worked out by `berechnen(text)` the first time.
  template <class Berechnen>
  const Wert& Holen(std::string_view text, Berechnen&& berechnen) {
    if (auto it = werte_.find(text); it != werte_.end()) return it->second;
    if (werte_.size() >= kHoechstens) werte_.clear();
    return werte_.emplace(std::string(text), berechnen(text)).first->second;
  }

  void Vergessen() { werte_.clear(); }

 private:
  static constexpr std::size_t kHoechstens = 4096;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::unordered_map<std::string, Wert, Hash, std::equal_to<>> werte_;
};

}  // namespace zelto::erkennung
