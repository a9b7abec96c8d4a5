// The output methods of the case page: the plan and the output itself. The
// page images arrive as Base64 text and are decoded before the case is
// touched; after a first output the new files are checked in the background
// and copied into the output folder of the settings, each copy reported on
// its own, so that a full disk never undoes an output.
//
// Copies still owed to the output folder are recorded in the data folder
// ("ausgabe-offen/<case>.json") before the output is archived and the record
// goes once every copy is there: a start after a kill makes the missing
// copies from the archive, and "Ausgeben" of an issued case makes them too.
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/sicherung_hilfe.h"
#include "internal/basis/base64.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/zeit.h"
#include "internal/protokoll/protokoll.h"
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

namespace fs = std::filesystem;

// Whether `pfad` holds exactly the bytes of `archiviert`.
bool gleicherInhalt(const fs::path& pfad, const fs::path& archiviert) {
  std::ifstream a(pfad, std::ios::binary), b(archiviert, std::ios::binary);
  if (!a || !b) return false;
  char pa[1 << 14], pb[1 << 14];
  for (;;) {
    a.read(pa, sizeof pa);
    b.read(pb, sizeof pb);
    if (a.gcount() != b.gcount()) return false;
    if (a.gcount() == 0) return true;
    if (std::char_traits<char>::compare(pa, pb, static_cast<size_t>(a.gcount())) != 0) return false;
  }
}

}  // namespace

namespace hilfe {

fs::path ausgabeVermerk(const Verdrahtung& w, int64_t vorgangId) {
  return fs::path(w.orte.Daten) / kAusgabeOffen / (std::to_string(vorgangId) + ".json");
}

std::optional<AusgabeVermerk> ausgabeVermerkLesen(const fs::path& pfad) {
  auto gelesen = dateien::NotizLesen(pfad.string(), 1 << 20);
  if (gelesen && !*gelesen) return std::nullopt;
  auto j = JsonLesen(gelesen ? **gelesen : std::string());
  if (!j || !j->is_object()) return AusgabeVermerk{};
  AusgabeVermerk v;
  const JsonFelder f("Ausgabevermerk");
  if (!f.Ganz(*j, "vorgang", v.vorgang) || !f.Text(*j, "ordner", v.ordner) || !f.Text(*j, "original", v.original) ||
      !f.Wahr(*j, "gemeldet", v.gemeldet))
    return AusgabeVermerk{};
  return v;
}

Ergebnis<> ausgabeVermerkSchreiben(const fs::path& pfad, const AusgabeVermerk& v) {
  if (auto o = OrdnerAnlegen(pfad.parent_path(), 0700); !o) return Fehlschlag(o.error());
  Json j{{"vorgang", v.vorgang}, {"ordner", v.ordner}, {"original", v.original}, {"gemeldet", v.gemeldet}};
  if (auto w = dateien::Ersetzen(pfad.string(), j.dump() + "\n", 0600); !w) return w;
  return syncen(pfad.parent_path().string());
}

}  // namespace hilfe

Json App::ausgabeKopieren(const Verdrahtung& w, int64_t vorgangId, const std::vector<vorgang::Ausgabe>& ausgaben,
                          const std::string& ordner, bool nachholen, bool* vollstaendig) const {
  Json gespeichert = Json::array();
  bool alle = true;
  for (const auto& a : ausgaben) {
    fs::path ziel = fs::path(ordner) / a.Dateiname;
    // A copy made before the interruption is not made twice.
    if (nachholen && gleicherInhalt(ziel, w.archiv->Pfad(a.Datei))) continue;
    std::string pfad;
    auto r = w.vorgang->Speichern(vorgangId, a.ID, ziel.string(), &pfad);
    Json eintrag{{"ausgabeId", a.ID}};
    if (!pfad.empty()) eintrag["pfad"] = pfad;
    if (!r) eintrag["fehler"] = Verstaendlich(r.error(), w.orte.Daten).Text();
    if (pfad.empty()) alle = false;
    gespeichert.push_back(std::move(eintrag));
    if (schrittHaken_ && !pfad.empty()) schrittHaken_("ausgabe_kopiert");
  }
  if (vollstaendig) *vollstaendig = alle;
  return gespeichert;
}

void App::ausgabenNachholen(const Verdrahtung& w, Wiederaufnahme& r) const {
  std::error_code ec;
  const fs::path ordner = fs::path(w.orte.Daten) / hilfe::kAusgabeOffen;
  for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
    const fs::path datei = it->path();
    if (datei.extension() != ".json") continue;
    auto v = hilfe::ausgabeVermerkLesen(datei);
    if (!v) continue;
    auto fall = w.vorgang->Laden(v->vorgang);
    // Killed before the output was stored: nothing is owed. The original's
    // checksum tells a case of this database from one of a data area that
    // was exchanged meanwhile.
    if (v->vorgang <= 0 || v->ordner.empty() || !fall || fall->Status != "ausgegeben" ||
        fall->Original.SHA256 != v->original) {
      std::error_code ec2;
      fs::remove(datei, ec2);
      continue;
    }
    auto ausgaben = w.vorgang->AktuelleAusgaben(v->vorgang);
    bool alle = false;
    Json gespeichert;
    if (ausgaben) gespeichert = ausgabeKopieren(w, v->vorgang, *ausgaben, v->ordner, true, &alle);
    if (ausgaben && alle) {
      r.ausgabeNachgeholt += static_cast<int64_t>(gespeichert.size());
      std::error_code ec2;
      fs::remove(datei, ec2);
      (void)hilfe::syncen(ordner.string());
      continue;
    }
    ++r.ausgabeOffen;
    if (v->gemeldet) continue;
    // The case's history says it once; "Ausgeben" makes the copies later.
    std::string grund = !ausgaben ? ausgaben.error().Text() : "";
    if (ausgaben)
      for (const auto& g : gespeichert)
        if (g.contains("fehler")) grund = g["fehler"].get<std::string>();
    protokoll::Eintrag e;
    e.Aktion = "ausgabe_kopie_offen";
    e.Objekt = "vorgang";
    e.ObjektID = v->vorgang;
    e.VorgangID = v->vorgang;
    e.Ergebnis = "hinweis";
    e.Details = JsonSortiert{{"ordner", v->ordner}, {"grund", grund}};
    if (protokoll::Schreiben(*w.db->DB, zeit::Jetzt(), e)) {
      v->gemeldet = true;
      (void)hilfe::ausgabeVermerkSchreiben(datei, *v);
    }
  }
}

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
  std::string ordner;
  if (auto a = (*s)->einstellung->AusgabeLaden()) ordner = a->Ordner;
  // The copies owed are recorded before the output is stored; an earlier
  // output that a kill interrupted before its copies still owes them.
  const fs::path vermerkPfad = hilfe::ausgabeVermerk(**s, vorgangId);
  auto offen = hilfe::ausgabeVermerkLesen(vermerkPfad);
  if (offen && (offen->vorgang != vorgangId || offen->original != v->Original.SHA256 || offen->ordner.empty()))
    offen.reset();
  if (erste && !ordner.empty() && !offen) {
    hilfe::AusgabeVermerk neu{vorgangId, ordner, v->Original.SHA256, false};
    if (auto w = hilfe::ausgabeVermerkSchreiben(vermerkPfad, neu); !w) return Fehlschlag(w.error());
    offen = neu;
  }
  // 3.
  // The page names each step while the call runs.
  auto schritt = [this, vorgangId](std::string_view name) {
    const_cast<plattform::Ereignisse&>(ereignisse_)
        .Senden("zelto:ausgabe-fortschritt", Json{{"vorgangId", vorgangId}, {"schritt", std::string(name)}});
  };
  auto ausgaben = (*s)->vorgang->Ausgeben(vorgangId, bilder, std::string(version::Version), schritt);
  if (!ausgaben) {
    std::error_code ec;
    if (erste) fs::remove(vermerkPfad, ec);
    return Fehlschlag(ausgaben.error());
  }
  if (schrittHaken_) schrittHaken_("ausgabe_archiviert");
  // 4.
  if (erste) autoPruefen(*s, vorgangId, *ausgaben);
  // 5.–6.
  Json gespeichert = Json::array();
  if (offen) {
    ordner = offen->ordner;
    bool alle = false;
    gespeichert = ausgabeKopieren(**s, vorgangId, *ausgaben, ordner, !erste, &alle);
    // A copy that failed stays owed: "Ausgeben" makes it again.
    std::error_code ec;
    if (alle && fs::remove(vermerkPfad, ec)) (void)hilfe::syncen(vermerkPfad.parent_path().string());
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
