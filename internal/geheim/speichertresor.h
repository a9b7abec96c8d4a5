#pragma once
// A secret store in memory, for tests of components that keep secrets.
#include <map>
#include <mutex>

#include "internal/geheim/geheim.h"

namespace zelto::geheim {

class Speichertresor : public Tresor {
 public:
  Ergebnis<> Schreiben(const std::string& ziel, std::string_view wert) override {
    std::lock_guard l(m_);
    if (aus) return Fehlschlag(ErrNichtErreichbar);
    werte[ziel] = std::string(wert);
    return {};
  }
  Ergebnis<std::optional<std::string>> Lesen(const std::string& ziel) override {
    std::lock_guard l(m_);
    if (aus) return Fehlschlag(ErrNichtErreichbar);
    auto it = werte.find(ziel);
    if (it == werte.end()) return std::optional<std::string>{};
    return std::optional<std::string>{it->second};
  }
  Ergebnis<> Entfernen(const std::string& ziel) override {
    std::lock_guard l(m_);
    if (aus) return Fehlschlag(ErrNichtErreichbar);
    werte.erase(ziel);
    return {};
  }

  std::map<std::string, std::string> werte;  // by target name
  bool aus = false;                          // true: behaves like an unreachable keyring

 private:
  std::mutex m_;
};

}  // namespace zelto::geheim
