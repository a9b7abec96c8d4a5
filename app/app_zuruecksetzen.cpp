// Reset of chosen data areas: the password gate, then under the exclusive
// data lock and with the database closed the snapshot, the rebuild beside the
// live file and the swap of the files, with the previous files kept until
// the new database is open.
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/argumente.h"
#include "app/sicherung_hilfe.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/protokoll/protokoll.h"
#include "internal/version/version.h"
#include "internal/zuruecksetzen/zuruecksetzen.h"

namespace zelto::app {
namespace fs = std::filesystem;

namespace {
const char* const kUebung = "In der Übungsumgebung bitte „Üben → Übungsumgebung zurücksetzen“ verwenden.";
const char* const kSperre =
    "Gerade läuft ein E-Mail-Versand oder ein anderer Datenwechsel. Bitte warten und dann erneut versuchen.";
}  // namespace

Ergebnis<Json> App::ZuruecksetzenUmfang() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto u = zuruecksetzen::Zaehlen(*(*s)->db->DB);
  if (!u) return Fehlschlag(u.error());
  return zuruecksetzen::ZuJson(*u);
}

Ergebnis<> App::zuruecksetzenFreigabe(const std::string& passwort, const std::vector<std::string>& bereiche) {
  std::string salz = resetSalz_.empty() && resetHash_.empty() ? zuruecksetzen::PasswortSalz() : resetSalz_;
  std::string hash = resetSalz_.empty() && resetHash_.empty() ? zuruecksetzen::PasswortHash() : resetHash_;
  if (zuruecksetzen::PasswortPruefen(passwort, salz, hash)) return {};
  systemProtokoll("zuruecksetzen_abgelehnt", "fehler", JsonSortiert{{"grund", "Passwort falsch"}, {"bereiche", bereiche}});
  // Only the calling thread waits; it slows down guessing.
  std::this_thread::sleep_for(resetPause_);
  return Fehlschlag("Das Passwort für das Zurücksetzen ist falsch.");
}

Ergebnis<> App::ZuruecksetzenPasswortPruefen(const std::string& passwort, const Json& bereicheJson) {
  if (!bereit()) return Fehlschlag(ErrNichtBereit);
  auto b = zuruecksetzen::BereicheAus(bereicheJson);
  if (!b) return Fehlschlag(b.error());
  if (auto p = b->Pruefen(); !p) return p;
  return zuruecksetzenFreigabe(passwort, b->Liste());
}

Ergebnis<Json> App::Zuruecksetzen(const std::string& passwort, const Json& bereicheJson) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto b = zuruecksetzen::BereicheAus(bereicheJson);
  if (!b) return Fehlschlag(b.error());
  if ((*s)->uebungAktiv) return Fehlschlag(kUebung);
  if (auto p = b->Pruefen(); !p) return Fehlschlag(p.error());
  if (auto f = zuruecksetzenFreigabe(passwort, b->Liste()); !f) return Fehlschlag(f.error());
  // The data lock first: no send, switch or other exchange runs from here
  // on. The snapshot is taken from the closed database inside the exchange,
  // once the watched folder has stopped and every call has let go of the
  // database, so that nothing written meanwhile is lost with the old file.
  auto sperre = datenSperreVersuchen();
  if (!sperre.owns_lock()) return Fehlschlag(kSperre);

  const appdirs::Orte orte = (*s)->orte;
  s->reset();
  fs::path daten(orte.Daten);
  fs::path arbeit = daten.parent_path() / ("Zelto-zuruecksetzen-" + hilfe::stempel("%Y-%m-%d_%H%M%S"));
  if (auto o = OrdnerAnlegen(arbeit / "alt", 0700); !o) return Fehlschlag(o.error());
  // The working folder goes when the reset ends, unless a previous file could
  // not be moved back out of it.
  bool behalten = false;
  struct Aufraeumen {
    const fs::path& p;
    bool& behalten;
    ~Aufraeumen() {
      if (!behalten) hilfe::loeschenErzwungen(p.string());
    }
  } aufraeumen{arbeit, behalten};

  std::string schnapp = (arbeit / "schnappschuss.db").string();
  std::string neu = (arbeit / "zelto.db").string();
  zuruecksetzen::Umfang vorher;
  hilfe::Verschiebungen zug;
  zug.stoerung = tauschStoerung_;
  std::vector<std::string> gebliebene;
  bool eingesetzt = false;
  Dateitausch tausch;
  tausch.zurueckWennNichtOffen = true;
  tausch.tauschen = [&]() -> Ergebnis<> {
    if (auto r = store::SchnappschussDatei(orte.Datenbank, schnapp); !r)
      return Fehlschlag(Fehlerf("Zurücksetzen: Momentaufnahme fehlgeschlagen: %w", r.error()));
    {
      // The counts before: those of the very state that is rebuilt.
      auto db = store::Verbinden(schnapp);
      if (!db) return Fehlschlag(db.error());
      auto u = zuruecksetzen::Zaehlen(**db);
      (void)(*db)->Schliessen();
      if (!u) return Fehlschlag(u.error());
      vorher = *u;
    }
    if (auto r = zuruecksetzen::Aufbauen(schnapp, neu, *b); !r) return Fehlschlag(r.error());
    std::vector<const char*> namen = {"zelto.db", "zelto.db-wal", "zelto.db-shm"};
    if (b->verlauf) namen.push_back("archiv");
    for (const char* n : namen)
      if (auto v = zug.verschieben(daten / n, arbeit / "alt" / n); !v)
        return Fehlschlag(Fehlerf("Zurücksetzen: bisherige Daten nicht austauschbar (Datei in Benutzung?): %w", v.error()));
    if (auto v = zug.verschieben(neu, orte.Datenbank); !v)
      return Fehlschlag(Fehlerf("Zurücksetzen: neue Datenbank nicht einsetzbar: %w", v.error()));
    if (auto o = OrdnerAnlegen(orte.Archiv, 0700); !o) return Fehlschlag(o.error());
    eingesetzt = true;
    return {};
  };
  tausch.zurueck = [&] {
    zug.zurueck(&gebliebene);
    if (!gebliebene.empty()) behalten = true;
  };
  auto r = austauschen(sperre, orte, false, nullptr, tausch);
  if (!r) {
    Fehler f = eingesetzt ? Fehlerf("Zurücksetzen: neue Datenbank lässt sich nicht öffnen: %w", r.error()) : r.error();
    if (!gebliebene.empty())
      f = Fehlerf("%w – Die bisherigen Daten liegen noch im Ordner %s.", f, arbeit.string());
    return Fehlschlag(f);
  }
  Stand jetzt = stand();
  zuruecksetzen::Umfang entfernt;
  if (jetzt->db) {
    // The log left by the reset is the one the anchor stands for now.
    (void)protokoll::AnkerSetzen(*jetzt->db->DB);
    if (auto nachher = zuruecksetzen::Zaehlen(*jetzt->db->DB); nachher)
      entfernt = zuruecksetzen::Differenz(vorher, *nachher);
  }
  systemProtokoll("daten_zurueckgesetzt", "ok",
                  JsonSortiert{{"bereiche", b->Liste()},
                               {"entfernt", JsonSortiert::parse(zuruecksetzen::ZuJson(entfernt).dump())},
                               {"programmversion", version::Version}});
  return Json{{"bereiche", b->Liste()}, {"entfernt", zuruecksetzen::ZuJson(entfernt)}};
}

void App::zuruecksetzenRegistrieren() {
  methoden_["ZuruecksetzenUmfang"] = [this](const Json&) { return ZuruecksetzenUmfang(); };
  methoden_["ZuruecksetzenPasswortPruefen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto pw = ArgOder<std::string>(a, 0, "ZuruecksetzenPasswortPruefen", "");
    if (!pw) return Fehlschlag(pw.error());
    Json bereiche = a.size() > 1 ? a[1] : Json();
    if (auto r = ZuruecksetzenPasswortPruefen(*pw, bereiche); !r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
  methoden_["Zuruecksetzen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto pw = ArgOder<std::string>(a, 0, "Zuruecksetzen", "");
    if (!pw) return Fehlschlag(pw.error());
    Json bereiche = a.size() > 1 ? a[1] : Json();
    return Zuruecksetzen(*pw, bereiche);
  };
}

}  // namespace zelto::app
