// The case page's partner steps: the proposal of direction and partner, the
// assignment of an existing or a newly created partner, and the completion
// of the draft from master data. Refusals the page can act on come back as
// messages in the answer, not as errors.
#include "app/app.h"
#include "app/argumente.h"
#include "internal/basis/format.h"
#include "internal/zuordnung/zuordnung.h"

namespace zelto::app {

namespace {

const char* const BitteMarkiertePruefen = "Bitte die markierten Angaben prüfen.";

// The answer of the bound Zuordnen: the case, or the refusal as `meldung`
// with `rolleFehlt` when the partner lacks the role (empty values left out).
Json zuordnungsergebnis(const Ergebnis<vorgang::Vorgang>& r) {
  Json j = Json::object();
  if (r) {
    j["vorgang"] = vorgang::ZuJson(*r);
    return j;
  }
  if (r.error().Ist(vorgang::ErrRolleFehlt)) j["rolleFehlt"] = true;
  j["meldung"] = r.error().Text();
  return j;
}

}  // namespace

Ergebnis<Json> App::ZuordnungVorschlagen(int64_t vorgangId, const std::string& vorgabe) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto entwurf = (*s)->vorgang->EntwurfLaden(vorgangId);
  if (!entwurf) return Fehlschlag(entwurf.error());
  auto firma = (*s)->einstellung->FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  auto aktive = (*s)->partner->Aktive();
  if (!aktive) return Fehlschlag(aktive.error());
  return zuordnung::ZuJson(zuordnung::Vorschlagen(entwurf->Daten, *firma, *aktive, vorgabe));
}

Ergebnis<Json> App::Zuordnen(int64_t vorgangId, int64_t version, const std::string& richtung, int64_t partnerId,
                             const std::string& rolle, const std::string& grund) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return zuordnungsergebnis((*s)->vorgang->Zuordnen(vorgangId, version, richtung, partnerId, rolle, grund));
}

Ergebnis<Json> App::PartnerNeuZuordnen(int64_t vorgangId, int64_t version, const std::string& richtung,
                                       const std::string& rolle, const Json& angaben) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto daten = partner::DatenAusJson(angaben);
  if (!daten) return Fehlschlag(daten.error());
  // Two transactions: the partner stays created when the assignment fails.
  auto g = (*s)->partner->Anlegen(std::move(*daten), "import");
  if (!g) return Fehlschlag(g.error());
  partner::Speicherergebnis antwort;
  if (!g->Ok()) {
    antwort.Felder = g->Pruefung.Felder;
    antwort.Meldung = BitteMarkiertePruefen;
    return partner::ZuJson(antwort);
  }
  antwort.partner = g->partner;
  auto z = (*s)->vorgang->Zuordnen(vorgangId, version, richtung, g->partner.ID, rolle, "neu aus Beleg angelegt");
  if (!z) antwort.Meldung = "Partner angelegt, Zuordnung fehlgeschlagen: " + z.error().Text();
  return partner::ZuJson(antwort);
}

Ergebnis<Json> App::StammdatenErgaenzen(int64_t vorgangId, int64_t version) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto r = (*s)->vorgang->Ergaenzen(vorgangId, version);
  if (!r) return Fehlschlag(r.error());
  return vorgang::ZuJson(*r);
}

void App::registrierenZuordnung() {
  methoden_["ZuordnungVorschlagen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "ZuordnungVorschlagen");
    auto vorgabe = ArgOder<std::string>(a, 1, "ZuordnungVorschlagen", "");
    if (!id) return Fehlschlag(id.error());
    if (!vorgabe) return Fehlschlag(vorgabe.error());
    return ZuordnungVorschlagen(*id, *vorgabe);
  };
  methoden_["Zuordnen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "Zuordnen");
    auto version = Arg<int64_t>(a, 1, "Zuordnen");
    auto richtung = Arg<std::string>(a, 2, "Zuordnen");
    auto partnerId = ArgOder<int64_t>(a, 3, "Zuordnen", 0);
    auto rolle = ArgOder<std::string>(a, 4, "Zuordnen", "");
    auto grund = ArgOder<std::string>(a, 5, "Zuordnen", "");
    for (const Fehler* f : {id ? nullptr : &id.error(), version ? nullptr : &version.error(),
                            richtung ? nullptr : &richtung.error(), partnerId ? nullptr : &partnerId.error(),
                            rolle ? nullptr : &rolle.error(), grund ? nullptr : &grund.error()})
      if (f) return Fehlschlag(*f);
    return Zuordnen(*id, *version, *richtung, *partnerId, *rolle, *grund);
  };
  methoden_["PartnerNeuZuordnen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "PartnerNeuZuordnen");
    auto version = Arg<int64_t>(a, 1, "PartnerNeuZuordnen");
    auto richtung = Arg<std::string>(a, 2, "PartnerNeuZuordnen");
    auto rolle = Arg<std::string>(a, 3, "PartnerNeuZuordnen");
    auto daten = Arg<Json>(a, 4, "PartnerNeuZuordnen");
    for (const Fehler* f : {id ? nullptr : &id.error(), version ? nullptr : &version.error(),
                            richtung ? nullptr : &richtung.error(), rolle ? nullptr : &rolle.error(),
                            daten ? nullptr : &daten.error()})
      if (f) return Fehlschlag(*f);
    return PartnerNeuZuordnen(*id, *version, *richtung, *rolle, *daten);
  };
  methoden_["StammdatenErgaenzen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "StammdatenErgaenzen");
    auto version = Arg<int64_t>(a, 1, "StammdatenErgaenzen");
    if (!id) return Fehlschlag(id.error());
    if (!version) return Fehlschlag(version.error());
    return StammdatenErgaenzen(*id, *version);
  };
}

}  // namespace zelto::app
