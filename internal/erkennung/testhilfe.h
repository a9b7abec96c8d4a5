#pragma once
// Page models for the tests of recognition, written as the front end's JSON.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/format.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/rohdaten.h"

namespace zelto::erkennung::test {

// A page model from its JSON; a model that does not read fails the test.
inline Rohdaten modell(std::string_view json) {
  auto r = RohdatenLesen(json);
  EXPECT_TRUE(r) << (r ? "" : r.error().Text());
  return r ? *r : Rohdaten{};
}

// The JSON of one A4 page whose lines are given as texts, when only the words
// matter: parts separated by " | " stand 150 points apart from x = 50, lines
// 14 points apart from y = 100 (height 10). On an OCR page every line carries
// the confidence g.
inline std::string seiteJson(const std::vector<std::string_view>& zeilen, int nr = 1,
                             std::optional<int> g = std::nullopt) {
  Json seite = {{"nr", nr}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", g ? "ocr" : "text"}};
  Json liste = Json::array();
  double y = 100;
  for (std::string_view z : zeilen) {
    Json teile = Json::array();
    double x = 50;
    for (size_t ab = 0;;) {
      const size_t bis = z.find(" | ", ab);
      Json teil = {{"x", x}, {"b", 100}, {"text", std::string(z.substr(ab, bis - ab))}};
      if (g) teil["g"] = *g;
      teile.push_back(std::move(teil));
      if (bis == std::string_view::npos) break;
      ab = bis + 3;
      x += 150;
    }
    Json zeile = {{"y", y}, {"h", 10}, {"teile", std::move(teile)}};
    if (g) zeile["g"] = *g;
    liste.push_back(std::move(zeile));
    y += 14;
  }
  seite["zeilen"] = std::move(liste);
  return seite.dump();
}
inline std::string seiteJson(std::initializer_list<std::string_view> zeilen, int nr = 1,
                             std::optional<int> g = std::nullopt) {
  return seiteJson(std::vector<std::string_view>(zeilen), nr, g);
}

// A one-page model of text lines (see seiteJson).
inline Rohdaten textseite(std::initializer_list<std::string_view> zeilen, std::optional<int> g = std::nullopt) {
  return modell(R"({"seiten": [)" + seiteJson(zeilen, 1, g) + "]}");
}

// A part at x and a line at y (height 10) for tests where the layout matters.
struct T {
  double x;
  std::string text;
};
struct Z {
  double y;
  std::vector<T> teile;
};

// The JSON of one A4 page with the given lines; on an OCR page every part
// carries the confidence g.
inline Json layoutSeite(const std::vector<Z>& zeilen, int nr = 1, std::optional<int> g = std::nullopt) {
  Json liste = Json::array();
  for (const Z& z : zeilen) {
    Json teile = Json::array();
    for (const T& t : z.teile) {
      Json teil = {{"x", t.x}, {"b", 6.0 * static_cast<double>(t.text.size())}, {"text", t.text}};
      if (g) teil["g"] = *g;
      teile.push_back(std::move(teil));
    }
    Json zeile = {{"y", z.y}, {"h", 10}, {"teile", std::move(teile)}};
    if (g) zeile["g"] = *g;
    liste.push_back(std::move(zeile));
  }
  return {{"nr", nr}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", g ? "ocr" : "text"}, {"zeilen", liste}};
}

inline Rohdaten layout(const std::vector<Z>& zeilen, std::optional<int> g = std::nullopt) {
  return modell(Json({{"seiten", {layoutSeite(zeilen, 1, g)}}}).dump());
}

// The reader state over a page model, as the text path builds it.
inline leser leserAus(const Rohdaten& r) { return leser(zeilenListe(r.Seiten)); }

}  // namespace zelto::erkennung::test
