// The release methods of the case page: the release check, the release and
// its revocation. They add no rules of their own: they check that a database
// is open and delegate to the case service unchanged.
#include "app/app.h"
#include "app/argumente.h"
#include "internal/basis/format.h"

namespace zelto::app {

// Only reads the check's result and converts it to JSON; an error from the service is passed on as
// it is.
Ergebnis<Json> App::FreigabePruefen(int64_t vorgangId, const std::string& art, const std::string& profil) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto p = (*s)->vorgang->FreigabePruefen(vorgangId, art, profil);
  if (!p) return Fehlschlag(p.error());
  return vorgang::ZuJson(*p);
}

// Const although a release changes data: the change happens in the service behind the pointer, not
// in this object. The draft version and the confirmed codes go through unchanged, so it is the
// service that judges them.
Ergebnis<Json> App::Freigeben(int64_t vorgangId, int64_t version, const std::string& art, const std::string& profil,
                              const std::vector<std::string>& bestaetigt) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto f = (*s)->vorgang->Freigeben(vorgangId, version, art, profil, bestaetigt);
  if (!f) return Fehlschlag(f.error());
  return vorgang::ZuJson(*f);
}

Ergebnis<> App::FreigabeAufheben(int64_t vorgangId, const std::string& grund) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return (*s)->vorgang->FreigabeAufheben(vorgangId, grund);
}

// Arguments are taken by position. Missing texts become empty strings and reach the service as
// such; the case id, and for a release the version, are required.
void App::registrierenFreigabe() {
  methoden_["FreigabePruefen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "FreigabePruefen");
    auto art = ArgOder<std::string>(a, 1, "FreigabePruefen", "");
    auto profil = ArgOder<std::string>(a, 2, "FreigabePruefen", "");
    // A good argument contributes a null pointer, so the first one found is the earliest bad
    // argument: if both id and art are wrong, the id's error is returned.
    for (const Fehler* f : {id ? nullptr : &id.error(), art ? nullptr : &art.error(),
                            profil ? nullptr : &profil.error()})
      if (f) return Fehlschlag(*f);
    return FreigabePruefen(*id, *art, *profil);
  };
  methoden_["Freigeben"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "Freigeben");
    auto version = Arg<int64_t>(a, 1, "Freigeben");
    auto art = ArgOder<std::string>(a, 2, "Freigeben", "");
    auto profil = ArgOder<std::string>(a, 3, "Freigeben", "");
    // Taken as raw JSON so that null, a list and a wrong type can be told apart below.
    auto liste = ArgOder<Json>(a, 4, "Freigeben", Json::array());
    for (const Fehler* f : {id ? nullptr : &id.error(), version ? nullptr : &version.error(),
                            art ? nullptr : &art.error(), profil ? nullptr : &profil.error(),
                            liste ? nullptr : &liste.error()})
      if (f) return Fehlschlag(*f);
    // The confirmed warning codes: a list of texts (null: none).
    std::vector<std::string> bestaetigt;
    if (!liste->is_null()) {
      if (!liste->is_array()) return Fehlschlag(falscheAngaben("Freigeben"));
      for (const auto& c : *liste) {
        // One entry that is not a text refuses the whole call: ["A", 5] does not release with "A"
        // alone.
        if (!c.is_string()) return Fehlschlag(falscheAngaben("Freigeben"));
        bestaetigt.push_back(c.get<std::string>());
      }
    }
    return Freigeben(*id, *version, *art, *profil, bestaetigt);
  };
  methoden_["FreigabeAufheben"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "FreigabeAufheben");
    auto grund = ArgOder<std::string>(a, 1, "FreigabeAufheben", "");
    if (!id) return Fehlschlag(id.error());
    if (!grund) return Fehlschlag(grund.error());
    // Success carries no value here, so the caller receives a JSON null.
    auto r = FreigabeAufheben(*id, *grund);
    if (!r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
}

}  // namespace zelto::app
