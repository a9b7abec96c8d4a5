// Tenants: list, create, rename and switch.
#include <filesystem>

#include "app/app.h"
#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"

namespace zelto::app {

namespace {

// Keeps the list of tenants in the root folder and the published wiring in step. A change loads
// the list from disk under mandantMutex_, alters and saves it, and only then publishes a copied
// wiring under austauschMutex_, so a failed save leaves the running state as it was.
// MandantWechseln also takes the data lock and opens the new tenant's database before it lets go
// of the old one. The locks are taken in the order data lock, mandantMutex_, austauschMutex_.
const char* kNichtInUebung = "In der Übungsumgebung nicht möglich – bitte zuerst die Übung beenden.";

}  // namespace

Json App::mandantenStand(const Verdrahtung& w) const {
  std::string wz = wurzel();
  Json liste = Json::array();
  for (const auto& m : w.mandanten.mandanten) {
    Json e;
    e["id"] = m.id;
    e["name"] = m.name;
    e["anzeige"] = m.Anzeigename();
    e["ordner"] = mandant::Pfad(wz, m);
    if (!m.angelegt.empty()) e["angelegt"] = m.angelegt;
    // During a practice run no entry is marked active, while the outer aktiv still names the
    // tenant of the wiring.
    e["aktiv"] = m.id == w.mandant.id && !w.uebungAktiv;
    liste.push_back(e);
  }
  return Json{{"aktiv", w.mandant.id}, {"liste", liste}};
}

Ergebnis<Json> App::Mandanten() const {
  if (wurzel().empty()) return Fehlschlag(ErrNichtBereit);
  return mandantenStand(*stand());
}

Ergebnis<Json> App::MandantAnlegen(const std::string& name) {
  std::string wz = wurzel();
  if (wz.empty()) return Fehlschlag(ErrNichtBereit);
  if (stand()->uebungAktiv) return Fehlschlag(kNichtInUebung);
  if (auto f = mandant::NameFrei(name); !f) return Fehlschlag(f.error());
  std::lock_guard<std::mutex> m(mandantMutex_);
  auto verz = mandant::Laden(wz);
  if (!verz) return Fehlschlag(verz.error());
  Stand s = stand();
  // The first tenant carries the company's name before a second one exists.
  if (auto erster = verz->Finden(1); erster && erster->name.empty() && s->mandant.id == 1 && s->einstellung) {
    if (auto firma = s->einstellung->FirmaLaden(); firma && !firma->Name.empty()) (void)verz->Umbenennen(1, firma->Name);
  }
  auto neu = verz->Anlegen(wz, name, zeit::Jetzt());
  if (!neu) return Fehlschlag(neu.error());
  // Creating does not switch: the saved list keeps naming the open tenant as active.
  verz->aktiv = s->mandant.id;
  if (auto r = verz->Speichern(wz); !r) {
    // The folder was made for a tenant that is not recorded: remove it, so
    // that a retry is not refused because of it.
    std::error_code ec;
    std::filesystem::remove_all(mandant::Pfad(wz, *neu), ec);
    return Fehlschlag(r.error());
  }
  Json stand;
  {
    std::lock_guard<std::mutex> aus(austauschMutex_);
    // Copied from the state as it is now, under the lock, and not from s, which may have been
    // replaced since. `this->` is needed because the local Json hides the method.
    auto w = std::make_shared<Verdrahtung>(*this->stand());
    w->mandanten = *verz;
    if (auto aktiv = verz->Finden(w->mandant.id); aktiv && !w->uebungAktiv) w->mandant = *aktiv;
    veroeffentlichen(w);
    stand = mandantenStand(*w);
  }
  mandantProtokollieren("mandant_angelegt", JsonSortiert{{"mandant", neu->id},
                                                          {"name", neu->name},
                                                          {"ordner", mandant::Pfad(wz, *neu)}});
  return stand;
}

// Renames without testing for practice mode or calling NameFrei; MandantUmbenennen does both
// before it comes here.
Ergebnis<> App::mandantUmbenennen(int64_t id, const std::string& name) {
  std::string wz = wurzel();
  if (wz.empty()) return Fehlschlag(ErrNichtBereit);
  std::lock_guard<std::mutex> m(mandantMutex_);
  auto verz = mandant::Laden(wz);
  if (!verz) return Fehlschlag(verz.error());
  auto vorher = verz->Finden(id);
  // Taken before the change, since the log entry names the old and the new name.
  std::string alt = vorher ? vorher->Anzeigename() : "";
  if (auto r = verz->Umbenennen(id, name); !r) return r;
  if (auto r = verz->Speichern(wz); !r) return r;
  {
    std::lock_guard<std::mutex> aus(austauschMutex_);
    auto w = std::make_shared<Verdrahtung>(*stand());
    w->mandanten = *verz;
    if (auto aktiv = verz->Finden(w->mandant.id); aktiv && !w->uebungAktiv) w->mandant = *aktiv;
    veroeffentlichen(w);
  }
  mandantProtokollieren("mandant_umbenannt",
                        JsonSortiert{{"mandant", id}, {"alt", alt}, {"neu", verz->Finden(id)->name}});
  return {};
}

Ergebnis<Json> App::MandantUmbenennen(int64_t id, const std::string& name) {
  if (wurzel().empty()) return Fehlschlag(ErrNichtBereit);
  if (stand()->uebungAktiv) return Fehlschlag(kNichtInUebung);
  if (auto f = mandant::NameFrei(name); !f) return Fehlschlag(f.error());
  if (auto r = mandantUmbenennen(id, name); !r) return Fehlschlag(r.error());
  return mandantenStand(*stand());
}

Ergebnis<> App::MandantWechseln(int64_t id) {
  std::string wz = wurzel();
  if (wz.empty()) return Fehlschlag(ErrNichtBereit);
  Stand alt = stand();
  if (alt->uebungAktiv) return Fehlschlag(kNichtInUebung);
  // Choosing the open tenant is a success without effect.
  if (id == alt->mandant.id) return {};
  auto sperre = datenSperreVersuchen();
  if (!sperre.owns_lock()) return Fehlschlag("Es wird gerade eine E-Mail gesendet. Bitte warten und dann wechseln.");
  std::lock_guard<std::mutex> m(mandantMutex_);
  auto verz = mandant::Laden(wz);
  if (!verz) return Fehlschlag(verz.error());
  auto ziel = verz->Finden(id);
  if (!ziel) return Fehlschlag("Mandant nicht gefunden.");

  // The new data area is made ready before the old one is left: a tenant
  // whose database cannot be opened is refused and the current one stays in
  // use. Only a database that waits for a backup is entered without being
  // open, since the backup that migrates it runs from inside.
  appdirs::Orte orte = alt->orte.MitDaten(mandant::Pfad(wz, *ziel));
  if (auto a = orte.Anlegen(); !a) return Fehlschlag(Fehlerf("Datenordner konnte nicht angelegt werden: %w", a.error()));
  auto db = store::Oeffnen(orte.Datenbank);
  if (!db && !db.error().Ist(store::ErrSicherungErforderlich)) return Fehlschlag(db.error());

  std::string vonName = alt->mandant.Anzeigename();
  mandantProtokollieren("mandant_verlassen", JsonSortiert{{"nach", ziel->Anzeigename()}});
  verz->aktiv = id;
  // If the list cannot be saved, the old wiring is still published and only the newly opened
  // database has to be closed.
  if (auto r = verz->Speichern(wz); !r) {
    if (db) (*db)->Schliessen();
    return Fehlschlag(r.error());
  }
  {
    std::lock_guard<std::mutex> aus(austauschMutex_);
    // Folder watching is turned off before the database is taken out of the wiring.
    ordnerUeberwachen(false, "");
    Verdrahtung w = *stand();
    w.ohneDatenbank();
    w.mandanten = *verz;
    w.mandant = *ziel;
    w.orte = orte;
    w.wiederaufnahme = {};
    if (db) {
      einrichten(std::move(w), *db);
    } else {
      // Only ErrSicherungErforderlich gets this far. The tenant is published without a database
      // and with the reason in startFehler.
      w.startFehler = db.error();
      veroeffentlichen(std::make_shared<Verdrahtung>(std::move(w)));
    }
  }
  mandantProtokollieren("mandant_geoeffnet",
                        JsonSortiert{{"mandant", id}, {"name", ziel->Anzeigename()}, {"von", vonName}});
  return {};
}

}  // namespace zelto::app
