// The sender-template methods of the settings page: the list of templates,
// switching one off or on, removing one learned rule and deleting a template.
// Each change is recorded after it stands; the answer is always the fresh
// list, which the card draws again.
#include "app/app.h"
#include "app/argumente.h"
#include "internal/protokoll/protokoll.h"
#include "internal/vorlage/vorlage.h"

namespace zelto::app {

namespace {

// The template service holds nothing but the handle, so each call makes one
// on the database of its own snapshot.
vorlage::Dienst dienst(const Verdrahtung& w) { return vorlage::Dienst(w.db->DB); }

Ergebnis<Json> liste(const Verdrahtung& w) {
  auto l = dienst(w).Liste();
  if (!l) return Fehlschlag(l.error());
  return vorlage::ZuJson(*l);
}

}  // namespace

void App::vorlageProtokoll(const Verdrahtung& w, const std::string& aktion, int64_t vorlageId,
                           JsonSortiert details) const {
  if (!w.db) return;
  if (!details.is_object()) details = JsonSortiert::object();
  details["vorlageId"] = vorlageId;
  protokoll::Eintrag e;
  e.Aktion = aktion;
  e.Objekt = "system";
  e.ObjektID = vorlageId;
  e.Ergebnis = "ok";
  e.Details = std::move(details);
  // The change has been written already; a lost entry must not undo it or
  // turn it into a failure.
  (void)protokoll::Schreiben(*w.db->DB, zeit::Jetzt(), std::move(e));
}

Ergebnis<Json> App::Vorlagen() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return liste(**s);
}

Ergebnis<Json> App::VorlageAktivSetzen(int64_t id, bool aktiv) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  if (auto r = dienst(**s).AktivSetzen(id, aktiv, zeit::Jetzt()); !r) return Fehlschlag(r.error());
  vorlageProtokoll(**s, "vorlage_geaendert", id, {{"aktiv", aktiv}});
  return liste(**s);
}

Ergebnis<Json> App::VorlageRegelEntfernen(int64_t id, int64_t index) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  if (auto r = dienst(**s).RegelEntfernen(id, index, zeit::Jetzt()); !r) return Fehlschlag(r.error());
  vorlageProtokoll(**s, "vorlage_geaendert", id, {{"regelEntfernt", index}});
  return liste(**s);
}

Ergebnis<Json> App::VorlageLoeschen(int64_t id) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  if (auto r = dienst(**s).Loeschen(id); !r) return Fehlschlag(r.error());
  vorlageProtokoll(**s, "vorlage_geloescht", id, JsonSortiert::object());
  return liste(**s);
}

void App::vorlageRegistrieren() {
  methoden_["Vorlagen"] = [this](const Json&) { return Vorlagen(); };
  methoden_["VorlageAktivSetzen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VorlageAktivSetzen");
    auto aktiv = Arg<bool>(a, 1, "VorlageAktivSetzen");
    if (!id) return Fehlschlag(id.error());
    if (!aktiv) return Fehlschlag(aktiv.error());
    return VorlageAktivSetzen(*id, *aktiv);
  };
  methoden_["VorlageRegelEntfernen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VorlageRegelEntfernen");
    auto index = Arg<int64_t>(a, 1, "VorlageRegelEntfernen");
    if (!id) return Fehlschlag(id.error());
    if (!index) return Fehlschlag(index.error());
    return VorlageRegelEntfernen(*id, *index);
  };
  methoden_["VorlageLoeschen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VorlageLoeschen");
    if (!id) return Fehlschlag(id.error());
    return VorlageLoeschen(*id);
  };
}

}  // namespace zelto::app
