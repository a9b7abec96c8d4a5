#pragma once
// Documents for the tests of the arithmetic reading: pages given as lines of
// text, whole documents of several pages, and the lines the reading sees.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/format.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung::test {

inline std::vector<zeile> zeilenAus(const Rohdaten& r) { return zeilenListe(r.Seiten); }

inline std::string cent(const rechenwert& w) { return Format("%d", w.cent); }

// g: the OCR confidence of a scanned page, or −1 for a text page.
inline std::string seite(std::initializer_list<std::string_view> zeilen, int nr = 1, int g = -1) {
  return g < 0 ? seiteJson(zeilen, nr) : seiteJson(zeilen, nr, g);
}

inline Rohdaten dokument(const std::vector<std::string>& seiten) {
  std::string json = R"({"seiten": [)";
  for (size_t i = 0; i < seiten.size(); ++i) json += (i ? "," : "") + seiten[i];
  return modell(json + "]}");
}

}  // namespace zelto::erkennung::test
