#pragma once
// What the tests of the parties share: the parties read from a layout, a
// party written out, and the status a reader gives.
#include <string>
#include <utility>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung::test {

inline leser parteienAus(const Rohdaten& r) {
  leser l = leserAus(r);
  l.parteienLesen(static_cast<int>(l.zeilen.size()));
  return l;
}

inline rechnung::Beteiligter partei(std::string name, std::string strasse, std::string plz, std::string ort,
                                    std::string land, std::string zusatz = "") {
  return {.name = std::move(name), .zusatz = std::move(zusatz), .strasse = std::move(strasse), .plz = std::move(plz),
          .ort = std::move(ort), .land = std::move(land)};
}

inline rechnung::Feldstatus status(std::string guete, std::string quelle = "text") {
  return {.guete = std::move(guete), .quelle = std::move(quelle), .seite = 1};
}

}  // namespace zelto::erkennung::test
