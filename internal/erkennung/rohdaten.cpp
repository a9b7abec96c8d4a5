/*
 * Turns the JSON of the page model into Rohdaten and back. Reading walks down from pages to lines
 * to parts, and each level hands its path to the next, so that an error deep in the tree can say
 * where it lies. The readers write straight into the struct they are given and stop at the first
 * error, which travels up until RohdatenAusJson returns it in place of the half-filled model.
 * Writing goes the other way and leaves out some keys whose absence reads back as the same value.
 */
#include "internal/erkennung/rohdaten.h"

#include <limits>

#include "internal/basis/format.h"

namespace zelto::erkennung {

namespace {

// Reads one JSON object after another and knows where it is, so that a value
// of the wrong type is reported with its path.
class Leser {
 public:
  // The member `schluessel` of `obj`, or nullptr when it is missing or null.
  static const Json* Feld(const Json& obj, const char* schluessel) {
    auto it = obj.find(schluessel);
    // Null counts as missing here, so the typed readers below return success for both and leave
    // their target at its default.
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
  }

  static Fehler Falsch(const std::string& pfad, std::string_view erwartet) {
    return Fehlerf("erkennung: Seitenmodell: %s ist %s", pfad, erwartet);
  }

  static Ergebnis<> Objekt(const Json& j, const std::string& pfad) {
    // The root has an empty path, which would leave a gap in the message, so it is named in words.
    if (!j.is_object()) return Fehlschlag(Falsch(pfad.empty() ? "die Wurzel" : pfad, "kein Objekt"));
    return {};
  }

  static Ergebnis<> Zahl(const Json& obj, const char* schluessel, const std::string& pfad, double& ziel) {
    const Json* w = Feld(obj, schluessel);
    if (!w) return {};
    if (!w->is_number()) return Fehlschlag(Falsch(Pfad(pfad, schluessel), "keine Zahl"));
    ziel = w->get<double>();
    return {};
  }

  // Accepts whole numbers that fit an int. 1.5 is neither unsigned nor integer and fails, as does
  // 99999999999, which is above 2147483647.
  static Ergebnis<> Ganz(const Json& obj, const char* schluessel, const std::string& pfad, std::optional<int>& ziel) {
    const Json* w = Feld(obj, schluessel);
    if (!w) return {};
    bool passt = false;
    // Unsigned values must be tested first and as uint64_t: is_number_integer is true for them
    // too, and 18446744073709551615 read as int64_t would become -1 and pass the range check.
    if (w->is_number_unsigned()) {
      passt = w->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    } else if (w->is_number_integer()) {
      const int64_t v = w->get<int64_t>();
      passt = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }
    if (!passt) return Fehlschlag(Falsch(Pfad(pfad, schluessel), "keine ganze Zahl"));
    ziel = static_cast<int>(w->get<int64_t>());
    return {};
  }

  static Ergebnis<> Text(const Json& obj, const char* schluessel, const std::string& pfad, std::string& ziel) {
    const Json* w = Feld(obj, schluessel);
    if (!w) return {};
    if (!w->is_string()) return Fehlschlag(Falsch(Pfad(pfad, schluessel), "kein Text"));
    ziel = w->get<std::string>();
    return {};
  }

  // Calls `element(json, path)` for every entry of the list `schluessel`.
  template <class F>
  static Ergebnis<> Liste(const Json& obj, const char* schluessel, const std::string& pfad, F&& element) {
    const Json* w = Feld(obj, schluessel);
    if (!w) return {};
    const std::string listenpfad = Pfad(pfad, schluessel);
    if (!w->is_array()) return Fehlschlag(Falsch(listenpfad, "keine Liste"));
    for (size_t i = 0; i < w->size(); ++i) {
      const std::string p = Format("%s.%d", listenpfad, i);
      // Checked before the callback runs, so the element readers can look up members without
      // testing for an object themselves.
      if (auto ok = Objekt((*w)[i], p); !ok) return ok;
      if (auto ok = element((*w)[i], p); !ok) return ok;
    }
    return {};
  }

  static std::string Pfad(const std::string& pfad, const char* schluessel) {
    // Joins with a dot except at the root: "" and "seiten" give "seiten", "seiten.0" and "nr" give
    // "seiten.0.nr".
    return pfad.empty() ? std::string(schluessel) : pfad + "." + schluessel;
  }
};

// Leaves the calling function with the error, so it fits only where Ergebnis<> is returned. The
// commas of a lambda passed to Leser::Liste do not split the argument, because they stand inside
// the call's parentheses.
#define ZELTO_PRUEFEN(ausdruck) \
  do { if (auto ok_ = (ausdruck); !ok_) return ok_; } while (false)

Ergebnis<> TeilLesen(const Json& j, const std::string& p, Teil& t) {
  ZELTO_PRUEFEN(Leser::Zahl(j, "x", p, t.X));
  ZELTO_PRUEFEN(Leser::Zahl(j, "b", p, t.B));
  ZELTO_PRUEFEN(Leser::Text(j, "text", p, t.Text));
  return Leser::Ganz(j, "g", p, t.G);
}

Ergebnis<> ZeileLesen(const Json& j, const std::string& p, Zeile& z) {
  ZELTO_PRUEFEN(Leser::Zahl(j, "y", p, z.Y));
  ZELTO_PRUEFEN(Leser::Zahl(j, "h", p, z.H));
  ZELTO_PRUEFEN(Leser::Liste(j, "teile", p, [&](const Json& e, const std::string& ep) {
    // The entry is appended first and filled in place; the reference stays valid because reading a
    // part never touches this vector.
    return TeilLesen(e, ep, z.Teile.emplace_back());
  }));
  return Leser::Ganz(j, "g", p, z.G);
}

Ergebnis<> SeiteLesen(const Json& j, const std::string& p, Seite& s) {
  // Ganz fills an optional, but Nr and Drehung are plain ints, so both go through locals and
  // become 0 when missing.
  std::optional<int> nr, drehung;
  ZELTO_PRUEFEN(Leser::Ganz(j, "nr", p, nr));
  ZELTO_PRUEFEN(Leser::Zahl(j, "breite", p, s.Breite));
  ZELTO_PRUEFEN(Leser::Zahl(j, "hoehe", p, s.Hoehe));
  ZELTO_PRUEFEN(Leser::Text(j, "quelle", p, s.Quelle));
  ZELTO_PRUEFEN(Leser::Text(j, "grund", p, s.Grund));
  ZELTO_PRUEFEN(Leser::Ganz(j, "drehung", p, drehung));
  s.Nr = nr.value_or(0);
  s.Drehung = drehung.value_or(0);
  // All three tests are needed: 45 leaves a remainder, while -90 and 360 are multiples of 90 and
  // fail only on the bounds. 0 passes as "not turned".
  if (s.Drehung % 90 != 0 || s.Drehung < 0 || s.Drehung > 270)
    return Fehlschlag(Leser::Falsch(Leser::Pfad(p, "drehung"), "keine Drehung um 90, 180 oder 270 Grad"));
  return Leser::Liste(j, "zeilen", p, [&](const Json& e, const std::string& ep) {
    return ZeileLesen(e, ep, s.Zeilen.emplace_back());
  });
}

#undef ZELTO_PRUEFEN

}  // namespace

Ergebnis<Rohdaten> RohdatenAusJson(const Json& j) {
  Rohdaten r;
  // Must come before the member lookups, which expect an object.
  if (auto ok = Leser::Objekt(j, ""); !ok) return Fehlschlag(ok.error());
  auto seiten = Leser::Liste(j, "seiten", "", [&](const Json& e, const std::string& p) {
    return SeiteLesen(e, p, r.Seiten.emplace_back());
  });
  // The lists yield Ergebnis<> without a value, so the error is wrapped anew for
  // Ergebnis<Rohdaten>.
  if (!seiten) return Fehlschlag(seiten.error());
  auto anhaenge = Leser::Liste(j, "anhaenge", "", [&](const Json& e, const std::string& p) -> Ergebnis<> {
    Anhang& a = r.Anhaenge.emplace_back();
    if (auto ok = Leser::Text(e, "name", p, a.Name); !ok) return ok;
    return Leser::Text(e, "xml", p, a.XML);
  });
  if (!anhaenge) return Fehlschlag(anhaenge.error());
  if (auto ok = Leser::Text(j, "kopf", "", r.Kopf); !ok) return Fehlschlag(ok.error());
  return r;
}

Ergebnis<Rohdaten> RohdatenLesen(std::string_view json) {
  auto j = JsonLesen(json, "erkennung: Seitenmodell nicht lesbar: ");
  if (!j) return Fehlschlag(j.error());
  return RohdatenAusJson(*j);
}

Json RohdatenJson(const Rohdaten& r) {
  // Created as an array so that a model without pages writes [] instead of null.
  Json seiten = Json::array();
  for (const Seite& s : r.Seiten) {
    Json zeilen = Json::array();
    for (const Zeile& z : s.Zeilen) {
      Json teile = Json::array();
      for (const Teil& t : z.Teile) {
        Json tj = {{"x", t.X}, {"b", t.B}, {"text", t.Text}};
        // Tests whether a confidence is present, not its value: a confidence of 0 is still
        // written.
        if (t.G) tj["g"] = *t.G;
        teile.push_back(std::move(tj));
      }
      Json zj = {{"y", z.Y}, {"h", z.H}, {"teile", std::move(teile)}};
      if (z.G) zj["g"] = *z.G;
      zeilen.push_back(std::move(zj));
    }
    Json seite{{"nr", s.Nr}, {"breite", s.Breite}, {"hoehe", s.Hoehe}, {"quelle", s.Quelle}};
    if (!s.Grund.empty()) seite["grund"] = s.Grund;
    if (s.Drehung != 0) seite["drehung"] = s.Drehung;
    seite["zeilen"] = std::move(zeilen);
    seiten.push_back(std::move(seite));
  }
  Json anhaenge = Json::array();
  for (const Anhang& a : r.Anhaenge) anhaenge.push_back(Json{{"name", a.Name}, {"xml", a.XML}});
  Json j = {{"seiten", std::move(seiten)}, {"anhaenge", std::move(anhaenge)}};
  if (!r.Kopf.empty()) j["kopf"] = r.Kopf;
  return j;
}

}  // namespace zelto::erkennung
