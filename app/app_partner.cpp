// The partner page's methods and the case page's partner steps: search, load
// with history, save, role and merge; the proposal of direction and partner,
// the assignment of an existing or a newly created partner, and the
// completion of the draft from master data. Refusals the page can act on come
// back as messages in the answer, not as errors.
#include "app/app.h"
#include "app/argumente.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/zuordnung/zuordnung.h"

namespace zelto::app {

namespace {

// Sent together with Felder by PartnerSpeichern and PartnerNeuZuordnen; the sentence refers to the
// fields listed there, so it makes no sense without them.
const char* const BitteMarkiertePruefen = "Bitte die markierten Angaben prüfen.";

// The answer of the bound Zuordnen: the case, or the refusal as `meldung`
// with `rolleFehlt` when the partner lacks the role (empty values left out).
Json zuordnungsergebnis(const Ergebnis<vorgang::Vorgang>& r) {
  Json j = Json::object();
  // The answer holds either `vorgang` or `meldung`, never both, so the page can tell success from
  // refusal by which key is present.
  if (r) {
    j["vorgang"] = vorgang::ZuJson(*r);
    return j;
  }
  // The key is set only when true; the page has to read a missing `rolleFehlt` as false.
  if (r.error().Ist(vorgang::ErrRolleFehlt)) j["rolleFehlt"] = true;
  // Every failure of the assignment ends up here as text, not only the missing role. A caller that
  // needs a real error has to check r before passing it in.
  j["meldung"] = Verstaendlich(r.error()).Text();
  return j;
}

// Starting from an array makes an empty list come out as [] and not as null, so the page can loop
// over it without a check.
Json partnerListe(const std::vector<partner::Partner>& liste) {
  Json j = Json::array();
  for (const auto& p : liste) j.push_back(partner::ZuJson(p));
  return j;
}

}  // namespace

// ------------------------------------------------------------ partner page

Ergebnis<Json> App::PartnerSuchen(const std::string& suche, const std::string& rolle) const {
  // The page methods here all begin this way: without a ready state the call ends with that error
  // before a service is touched. s stays in scope to the end because the services are reached
  // through it.
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto r = (*s)->partner->Suchen(suche, rolle);
  if (!r) return Fehlschlag(r.error());
  return partnerListe(*r);
}

// Partner and history are answered together or not at all: a failed history read fails the call
// even though the partner was already loaded.
Ergebnis<Json> App::PartnerLaden(int64_t id) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto p = (*s)->partner->Laden(id);
  if (!p) return Fehlschlag(p.error());
  auto eintraege = protokoll::Liste(*(*s)->db->DB, "partner", id, 0, 200);
  if (!eintraege) return Fehlschlag(eintraege.error());
  Json historie = Json::array();
  for (const auto& e : *eintraege) historie.push_back(protokoll::ZuJson(e));
  return Json{{"partner", partner::ZuJson(*p)}, {"historie", std::move(historie)}};
}

// Has three outcomes: a saved partner, field findings with a message, or a version conflict as a
// message. Other failures, including data that DatenAusJson cannot read, are returned as errors.
Ergebnis<Json> App::PartnerSpeichern(int64_t id, int64_t version, const Json& daten) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto d = partner::DatenAusJson(daten);
  if (!d) return Fehlschlag(d.error());
  // An id of 0 means a new partner, and version is then ignored: id 0 with version 5 calls
  // Anlegen, id 7 with version 5 calls Aendern(7, 5, ...). Only one branch runs, so d is moved
  // once; it must not be used after this.
  auto g = id == 0 ? (*s)->partner->Anlegen(std::move(*d), "manuell")
                   : (*s)->partner->Aendern(id, version, std::move(*d));
  partner::Speicherergebnis antwort;
  if (!g) {
    // Changed meanwhile: the page shows the sentence and stays open.
    if (!g.error().Ist(partner::ErrVersion)) return Fehlschlag(g.error());
    antwort.Meldung = g.error().Text();
  } else if (!g->Ok()) {
    // The call itself succeeded but the input did not pass the check; antwort.partner keeps its
    // default value.
    antwort.Felder = g->Pruefung.Felder;
    antwort.Meldung = BitteMarkiertePruefen;
  } else {
    // Moving is fine because g is not read again; PartnerNeuZuordnen copies instead, as it still
    // needs the ID.
    antwort.partner = std::move(g->partner);
  }
  return partner::ZuJson(antwort);
}

// Unlike in PartnerSpeichern, a version conflict gets no special treatment here and reaches the
// page as an error.
Ergebnis<Json> App::PartnerRolleErgaenzen(int64_t id, int64_t version, const std::string& rolle) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto p = (*s)->partner->RolleErgaenzen(id, version, rolle);
  if (!p) return Fehlschlag(p.error());
  return partner::ZuJson(*p);
}

// Target and source each come with their own version. All four parameters are int64_t, so swapped
// pairs would compile without a warning and merge in the wrong direction.
Ergebnis<Json> App::PartnerZusammenfuehren(int64_t zielId, int64_t zielVersion, int64_t quelleId,
                                           int64_t quelleVersion) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto z = (*s)->partner->Zusammenfuehren(zielId, zielVersion, quelleId, quelleVersion);
  if (!z) return Fehlschlag(z.error());
  return partner::ZuJson(*z);
}

// Enters the handlers under the names the page calls. They take their arguments by position, so
// changing an order here means changing the page too. The lambdas capture this and must not
// outlive the App.
void App::registrierenPartner() {
  methoden_["PartnerSuchen"] = [this](const Json& a) -> Ergebnis<Json> {
    // Both filters may be left out; an empty string then goes to the search.
    auto suche = ArgOder<std::string>(a, 0, "PartnerSuchen", "");
    auto rolle = ArgOder<std::string>(a, 1, "PartnerSuchen", "");
    if (!suche) return Fehlschlag(suche.error());
    if (!rolle) return Fehlschlag(rolle.error());
    return PartnerSuchen(*suche, *rolle);
  };
  methoden_["PartnerLaden"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "PartnerLaden");
    if (!id) return Fehlschlag(id.error());
    return PartnerLaden(*id);
  };
  methoden_["PartnerSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "PartnerSpeichern");
    auto version = Arg<int64_t>(a, 1, "PartnerSpeichern");
    auto daten = Arg<Json>(a, 2, "PartnerSpeichern");
    // Collects the errors in argument order and returns the first. If version and daten are both
    // bad, the list is {nullptr, version, daten} and the version error is reported. This must stay
    // ahead of the dereferences below, which need all three values present.
    for (const Fehler* f : {id ? nullptr : &id.error(), version ? nullptr : &version.error(),
                            daten ? nullptr : &daten.error()})
      if (f) return Fehlschlag(*f);
    return PartnerSpeichern(*id, *version, *daten);
  };
  methoden_["PartnerRolleErgaenzen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "PartnerRolleErgaenzen");
    auto version = Arg<int64_t>(a, 1, "PartnerRolleErgaenzen");
    auto rolle = Arg<std::string>(a, 2, "PartnerRolleErgaenzen");
    for (const Fehler* f : {id ? nullptr : &id.error(), version ? nullptr : &version.error(),
                            rolle ? nullptr : &rolle.error()})
      if (f) return Fehlschlag(*f);
    return PartnerRolleErgaenzen(*id, *version, *rolle);
  };
  methoden_["PartnerZusammenfuehren"] = [this](const Json& a) -> Ergebnis<Json> {
    // The page sends target id, target version, source id, source version, in this order.
    auto zielId = Arg<int64_t>(a, 0, "PartnerZusammenfuehren");
    auto zielVersion = Arg<int64_t>(a, 1, "PartnerZusammenfuehren");
    auto quelleId = Arg<int64_t>(a, 2, "PartnerZusammenfuehren");
    auto quelleVersion = Arg<int64_t>(a, 3, "PartnerZusammenfuehren");
    for (const Fehler* f : {zielId ? nullptr : &zielId.error(), zielVersion ? nullptr : &zielVersion.error(),
                            quelleId ? nullptr : &quelleId.error(), quelleVersion ? nullptr : &quelleVersion.error()})
      if (f) return Fehlschlag(*f);
    return PartnerZusammenfuehren(*zielId, *zielVersion, *quelleId, *quelleVersion);
  };
}

// ------------------------------------------------------------ case page

Ergebnis<Json> App::ZuordnungVorschlagen(int64_t vorgangId, const std::string& vorgabe) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto entwurf = (*s)->vorgang->EntwurfLaden(vorgangId);
  if (!entwurf) return Fehlschlag(entwurf.error());
  auto firma = (*s)->einstellung->FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  auto aktive = (*s)->partner->Aktive();
  if (!aktive) return Fehlschlag(aktive.error());
  // The proposal is only returned; to take effect it has to come back through Zuordnen.
  return zuordnung::ZuJson(zuordnung::Vorschlagen(entwurf->Daten, *firma, *aktive, vorgabe));
}

// Only a state that is not ready gives an error here. Whatever the assignment itself refuses is
// part of a successful answer, so callers must look for `meldung`.
Ergebnis<Json> App::Zuordnen(int64_t vorgangId, int64_t version, const std::string& richtung, int64_t partnerId,
                             const std::string& rolle, const std::string& grund) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return zuordnungsergebnis((*s)->vorgang->Zuordnen(vorgangId, version, richtung, partnerId, rolle, grund));
}

// Creates first, then assigns. Field findings end the call before the case is touched.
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
  // Copied, not moved, because the next call reads g->partner.ID.
  antwort.partner = g->partner;
  auto z = (*s)->vorgang->Zuordnen(vorgangId, version, richtung, g->partner.ID, rolle, "neu aus Beleg angelegt");
  // The answer then carries both the new partner and the message. The page should go on with
  // Zuordnen and that partner's ID, since calling this method again would run Anlegen a second
  // time.
  if (!z) antwort.Meldung = "Partner angelegt, Zuordnung fehlgeschlagen: " + Verstaendlich(z.error()).Text();
  return partner::ZuJson(antwort);
}

// In contrast to Zuordnen, a refusal comes back as an error and not as `meldung`.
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
    // Partner, role and reason are optional: a call with three arguments passes on 0 and two empty
    // strings.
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
    // Required here, while Zuordnen accepts a call without a role.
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
    // With both arguments bad, the id is reported, the same order as in the loops above.
    if (!id) return Fehlschlag(id.error());
    if (!version) return Fehlschlag(version.error());
    return StammdatenErgaenzen(*id, *version);
  };
}

}  // namespace zelto::app
