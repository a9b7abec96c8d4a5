#pragma once
// The standard table of the item table's tests and how they read it: a
// header of number, description, quantity, unit price and total, its rows,
// and one run of the table reader (or of the whole recognition) over pages
// of such lines.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "internal/erkennung/intern.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung::tabellentest {

using test::T;
using test::Z;

// Columns of the standard table: number, description, quantity, unit price, total.
constexpr double Nr = 50, Text = 90, Menge = 300, Einzel = 380, Gesamt = 480;

inline Z kopf(double y) { return {y, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}}; }

// A row of the standard table; empty cells are left out.
inline Z reihe(double y, std::string nr, std::string text, std::string menge, std::string einzel, std::string gesamt) {
  Z z{y, {}};
  for (const auto& [x, t] : {std::pair{Nr, nr}, std::pair{Text, text}, std::pair{Menge, menge},
                             std::pair{Einzel, einzel}, std::pair{Gesamt, gesamt}}) {
    if (!t.empty()) z.teile.push_back({x, t});
  }
  return z;
}

struct Lauf {
  leser l;
  int ende;
};

inline Lauf lesen(const std::vector<std::vector<Z>>& seiten) {
  Json liste = Json::array();
  for (size_t i = 0; i < seiten.size(); ++i) liste.push_back(test::layoutSeite(seiten[i], static_cast<int>(i) + 1));
  leser l = test::leserAus(test::modell(Json({{"seiten", liste}}).dump()));
  const int ende = l.tabelleLesen();
  return {std::move(l), ende};
}

inline std::vector<std::string> netto(const leser& l) {
  std::vector<std::string> n;
  for (const auto& p : l.daten.positionen) n.push_back(p.netto);
  return n;
}

// The whole recognition of one page of the standard table.
inline Ergebnis erkennen(const std::vector<Z>& zeilen) {
  return ausText(test::modell(Json({{"seiten", {test::layoutSeite(zeilen)}}}).dump()).Seiten);
}

// An item as the tests of quantities and units compare it.
struct Posten {
  std::string menge, einheit, beschreibung;
  bool operator==(const Posten&) const = default;
};
inline void PrintTo(const Posten& p, std::ostream* os) { *os << p.menge << " | " << p.einheit << " | " << p.beschreibung; }

inline std::vector<Posten> posten(const leser& l) {
  std::vector<Posten> aus;
  for (const auto& p : l.daten.positionen) aus.push_back({p.menge, p.einheit, p.beschreibung});
  return aus;
}

}  // namespace zelto::erkennung::tabellentest
