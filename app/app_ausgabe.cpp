// The output methods of the case page: the plan and the output itself. The
// page images arrive as Base64 text and are decoded before the case is
// touched; after a first output the new files are checked in the background
// and copied into the output folder of the settings, each copy reported on
// its own, so that a full disk never undoes an output.
#include <filesystem>

#include "app/app.h"
#include "app/argumente.h"
#include "internal/basis/base64.h"
#include "internal/basis/format.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace {

// One page image of the front end; nullopt when it is not usable.
std::optional<pdfa::Seitenbild> seitenbild(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto jpeg = j.find("jpeg");
  if (jpeg == j.end() || !jpeg->is_string()) return std::nullopt;
  std::string_view text = jpeg->get_ref<const std::string&>();
  // A data URL loses its head up to and including the first comma.
  if (text.starts_with("data:")) {
    auto komma = text.find(',', 1);
    if (komma != std::string_view::npos) text.remove_prefix(komma + 1);
  }
  auto bytes = Base64Lesen(text);
  if (!bytes) return std::nullopt;
  pdfa::Seitenbild b;
  b.JPEG = std::move(*bytes);
  for (auto [name, ziel] : {std::pair{"breite", &b.Breite}, std::pair{"hoehe", &b.Hoehe}}) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_number()) return std::nullopt;
    *ziel = it->get<double>();
  }
  return b;
}

}  // namespace

Ergebnis<Json> App::AusgabePlanen(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto p = (*s)->vorgang->AusgabePlanen(vorgangId);
  if (!p) return Fehlschlag(p.error());
  return vorgang::ZuJson(*p);
}

void App::autoPruefen(int64_t vorgangId, const std::vector<vorgang::Ausgabe>& ausgaben) const {
  autoPruefen(stand(), vorgangId, ausgaben);
}

Ergebnis<Json> App::Ausgeben(int64_t vorgangId, const Json& seitenbilder) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  // 1.
  std::vector<pdfa::Seitenbild> bilder;
  if (!seitenbilder.is_null()) {
    if (!seitenbilder.is_array()) return Fehlschlag(falscheAngaben("Ausgeben"));
    for (size_t i = 0; i < seitenbilder.size(); ++i) {
      auto b = seitenbild(seitenbilder[i]);
      if (!b) return Fehlschlag(Fehlerf("Seitenbild %d ist beschädigt", i + 1));
      bilder.push_back(std::move(*b));
    }
  }
  // 2.
  auto v = (*s)->vorgang->Laden(vorgangId);
  if (!v) return Fehlschlag(v.error());
  bool erste = v->Status != "ausgegeben";
  // 3.
  auto ausgaben = (*s)->vorgang->Ausgeben(vorgangId, bilder, std::string(version::Version));
  if (!ausgaben) return Fehlschlag(ausgaben.error());
  // 4.
  if (erste) autoPruefen(*s, vorgangId, *ausgaben);
  // 5.
  std::string ordner;
  if (auto a = (*s)->einstellung->AusgabeLaden()) ordner = a->Ordner;
  // 6.
  Json gespeichert = Json::array();
  if (erste && !ordner.empty()) {
    for (const auto& a : *ausgaben) {
      std::string pfad;
      auto r = (*s)->vorgang->Speichern(vorgangId, a.ID, (std::filesystem::path(ordner) / a.Dateiname).string(), &pfad);
      Json eintrag{{"ausgabeId", a.ID}};
      if (!pfad.empty()) eintrag["pfad"] = pfad;
      if (!r) eintrag["fehler"] = r.error().Text();
      gespeichert.push_back(std::move(eintrag));
    }
  }
  Json liste = Json::array();
  for (const auto& a : *ausgaben) liste.push_back(vorgang::ZuJson(a));
  return Json{{"ausgaben", std::move(liste)}, {"gespeichert", std::move(gespeichert)}, {"ordner", ordner}};
}

void App::registrierenAusgabe() {
  methoden_["AusgabePlanen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "AusgabePlanen");
    if (!id) return Fehlschlag(id.error());
    return AusgabePlanen(*id);
  };
  methoden_["Ausgeben"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "Ausgeben");
    auto bilder = ArgOder<Json>(a, 1, "Ausgeben", Json::array());
    if (!id) return Fehlschlag(id.error());
    if (!bilder) return Fehlschlag(bilder.error());
    return Ausgeben(*id, *bilder);
  };
}

}  // namespace zelto::app
