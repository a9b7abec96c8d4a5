// Reset of chosen data areas: the password gate, then under the exclusive
// data lock and with the database closed the snapshot, the rebuild beside the
// live file and the swap of the files, with the previous files kept until
// the new database is open.
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/sicherung_hilfe.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/zeit.h"
#include "internal/protokoll/protokoll.h"
#include "internal/version/version.h"
#include "internal/zuruecksetzen/zuruecksetzen.h"

namespace zelto::app {
namespace fs = std::filesystem;

namespace hilfe {

namespace {
const char* const kArbeitPraefix = "Zelto-zuruecksetzen-";
// The previous files of a reset, in the order they go aside.
const char* const kAlteNamen[] = {"zelto.db", "zelto.db-wal", "zelto.db-shm", "archiv"};
}  // namespace

Ergebnis<> vermerkSchreiben(const std::string& daten, const Zuruecksetzvermerk& v) {
  Json j{{"stand", v.stand},   {"arbeit", v.arbeit},   {"bereiche", v.bereiche},
         {"vorher", v.vorher}, {"nachher", v.nachher}, {"protokollBis", v.protokollBis},
         {"protokollAlt", v.protokollAlt}};
  std::string pfad = (fs::path(daten) / kZuruecksetzvermerk).string();
  if (auto w = dateien::Ersetzen(pfad, j.dump() + "\n", 0600); !w) return w;
  return syncen(daten);
}

void zuruecksetzvermerkEntfernen(const std::string& daten) {
  std::error_code ec;
  if (fs::remove(fs::path(daten) / kZuruecksetzvermerk, ec)) (void)syncen(daten);
}

std::string ZuruecksetzFortsetzung::Text() const {
  if (abgeschlossen)
    return "Ein unterbrochenes Zurücksetzen wurde abgeschlossen: Die zurückgesetzten Daten sind in Gebrauch.";
  return "Ein unterbrochenes Zurücksetzen wurde rückgängig gemacht: Die bisherigen Daten sind wieder in Gebrauch.";
}

std::optional<ZuruecksetzFortsetzung> zuruecksetzenFortsetzen(const std::string& daten) {
  const fs::path d(daten);
  auto gelesen = dateien::NotizLesen((d / kZuruecksetzvermerk).string(), 1 << 20);
  if (gelesen && !*gelesen) return std::nullopt;
  const std::string text = gelesen ? **gelesen : std::string();
  ZuruecksetzFortsetzung f;
  Zuruecksetzvermerk& v = f.vermerk;
  if (auto j = JsonLesen(text); j && j->is_object()) {
    const JsonFelder felder("Zurücksetzvermerk");
    if (!felder.Text(*j, "stand", v.stand) || !felder.Text(*j, "arbeit", v.arbeit) ||
        !felder.Ganz(*j, "protokollBis", v.protokollBis) || !felder.Ganz(*j, "protokollAlt", v.protokollAlt))
      v = Zuruecksetzvermerk{};
    if (auto b = j->find("bereiche"); b != j->end() && b->is_array())
      for (const auto& e : *b)
        if (e.is_string()) v.bereiche.push_back(e.get<std::string>());
    if (auto o = j->find("vorher"); o != j->end() && o->is_object()) v.vorher = *o;
    if (auto o = j->find("nachher"); o != j->end() && o->is_object()) v.nachher = *o;
  }
  // Only a working folder of a reset beside this data folder is touched.
  const fs::path arbeit(v.arbeit);
  std::error_code ec;
  bool arbeitGueltig = !v.arbeit.empty() && arbeit.parent_path() == d.parent_path() &&
                       arbeit.filename().string().starts_with(kArbeitPraefix) &&
                       !fs::is_symlink(fs::symlink_status(arbeit, ec));
  f.abgeschlossen = v.stand == "eingesetzt";
  if (!f.abgeschlossen && arbeitGueltig) {
    // The previous files went aside before the rebuilt database moved in:
    // where an entry is in both places, the one in the data folder is new.
    const fs::path alt = arbeit / "alt";
    for (const char* name : kAlteNamen) {
      if (!fs::exists(fs::symlink_status(alt / name, ec))) continue;
      if (fs::exists(fs::symlink_status(d / name, ec))) loeschenErzwungen((d / name).string());
      (void)umbenennenDauerhaft(alt / name, d / name);
    }
  }
  if (!arbeitGueltig) v.arbeit.clear();
  return f;
}

void zuruecksetzOrdnerAufraeumen(const std::string& daten) {
  const fs::path d(daten);
  std::string aktiv;
  if (auto f = dateien::NotizLesen((d / kZuruecksetzvermerk).string(), 1 << 20); f && *f) {
    if (auto j = JsonLesen(**f); j && j->is_object() && (*j)["arbeit"].is_string()) aktiv = (*j)["arbeit"];
  }
  std::error_code ec;
  for (fs::directory_iterator it(d.parent_path(), ec), ende; !ec && it != ende; it.increment(ec)) {
    std::error_code ec2;
    const fs::path p = it->path();
    if (!p.filename().string().starts_with(kArbeitPraefix) || p.string() == aktiv || it->is_symlink(ec2) ||
        !it->is_directory(ec2))
      continue;
    // A folder that still holds previous files is kept: an error named it.
    bool leer = true;
    for (const char* name : kAlteNamen) leer &= !fs::exists(fs::symlink_status(p / "alt" / name, ec2));
    if (leer) loeschenErzwungen(p.string());
  }
}

void zuruecksetzenAbschliessen(store::Datenbank& db, const std::string& daten, const ZuruecksetzFortsetzung& f) {
  const Zuruecksetzvermerk& v = f.vermerk;
  protokoll::Eintrag e;
  e.Objekt = "system";
  JsonSortiert bereiche = JsonSortiert::array();
  for (const auto& b : v.bereiche) bereiche.push_back(b);
  bool geschrieben = false;
  if (f.abgeschlossen) {
    geschrieben = eingetragen(db, v.protokollBis, "daten_zurueckgesetzt");
    if (!geschrieben) {
      (void)protokoll::AnkerSetzen(db);
      zuruecksetzen::Umfang vorher, nachher;
      auto lesen = [](const Json& j, zuruecksetzen::Umfang& u) {
        u.partner = j.value("partner", int64_t{0});
        u.einstellungen = j.value("einstellungen", int64_t{0});
        u.vorgaenge = j.value("vorgaenge", int64_t{0});
        u.ausgaben = j.value("ausgaben", int64_t{0});
        u.archivdateien = j.value("archivdateien", int64_t{0});
        u.protokoll = j.value("protokoll", int64_t{0});
      };
      lesen(v.vorher, vorher);
      lesen(v.nachher, nachher);
      e.Aktion = "daten_zurueckgesetzt";
      e.Ergebnis = "ok";
      e.Details = JsonSortiert{
          {"bereiche", bereiche},
          {"entfernt", JsonSortiert::parse(zuruecksetzen::ZuJson(zuruecksetzen::Differenz(vorher, nachher)).dump())},
          {"programmversion", version::Version}};
    }
  } else {
    // The previous log goes on; the note comes after its newest entry.
    geschrieben = eingetragen(db, v.protokollAlt, "zuruecksetzen_rueckgaengig");
    e.Aktion = "zuruecksetzen_rueckgaengig";
    e.Ergebnis = "hinweis";
    e.Details = JsonSortiert{{"bereiche", bereiche}, {"programmversion", version::Version}};
  }
  if (!geschrieben) {
    // Without its entry the record stays: the next start writes it.
    if (!protokoll::Schreiben(db, zeit::Jetzt(), e)) return;
  }
  zuruecksetzvermerkEntfernen(daten);
  if (!v.arbeit.empty()) loeschenErzwungen(v.arbeit);
}

}  // namespace hilfe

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
  // A backup, restore, export or reset under way comes first: refused as it is.
  auto belegt = datenbereichVersuchen();
  if (!belegt.owns_lock()) return Fehlschlag(hilfe::kDatenbereichBelegt);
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
  auto angelegt = hilfe::ordnerEinmalig(daten.parent_path(), "Zelto-zuruecksetzen-");
  if (!angelegt) return Fehlschlag(angelegt.error());
  const fs::path arbeit = *angelegt;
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
  if (auto o = OrdnerAnlegen(arbeit / "alt", 0700); !o) return Fehlschlag(o.error());

  std::string schnapp = (arbeit / "schnappschuss.db").string();
  std::string neu = (arbeit / "zelto.db").string();
  // Where the exchange stands is written down before the first move and
  // again once the rebuilt database is in place: a start after a kill
  // returns to the previous files or keeps the new ones, and says which.
  hilfe::Zuruecksetzvermerk vermerk;
  vermerk.stand = "tauschen";
  vermerk.arbeit = arbeit.string();
  vermerk.bereiche = b->Liste();
  zuruecksetzen::Umfang vorher, nachher;
  // Counts of one closed database state each: the old one before the
  // exchange, the rebuilt one before anything can write into it.
  auto zaehlen = [](const std::string& pfad, zuruecksetzen::Umfang& u, int64_t& letzte) -> Ergebnis<> {
    auto db = store::Verbinden(pfad);
    if (!db) return Fehlschlag(db.error());
    auto z = zuruecksetzen::Zaehlen(**db);
    auto l = (*db)->QueryRow("SELECT COALESCE(MAX(id), 0) FROM protokoll");
    (void)(*db)->Schliessen();
    if (!z) return Fehlschlag(z.error());
    if (!l) return Fehlschlag(l.error());
    u = *z;
    letzte = *l ? (*l)->Ganz(0) : 0;
    return {};
  };
  hilfe::Verschiebungen zug;
  zug.stoerung = tauschStoerung_;
  std::vector<std::string> gebliebene;
  bool eingesetzt = false;
  Dateitausch tausch;
  tausch.zurueckWennNichtOffen = true;
  tausch.tauschen = [&]() -> Ergebnis<> {
    if (auto r = store::SchnappschussDatei(orte.Datenbank, schnapp); !r)
      return Fehlschlag(Fehlerf("Zurücksetzen: Momentaufnahme fehlgeschlagen: %w", r.error()));
    if (auto z = zaehlen(schnapp, vorher, vermerk.protokollAlt); !z) return z;
    if (auto r = zuruecksetzen::Aufbauen(schnapp, neu, *b); !r) return Fehlschlag(r.error());
    if (auto z = zaehlen(neu, nachher, vermerk.protokollBis); !z) return z;
    vermerk.vorher = zuruecksetzen::ZuJson(vorher);
    vermerk.nachher = zuruecksetzen::ZuJson(nachher);
    if (auto v = hilfe::vermerkSchreiben(daten.string(), vermerk); !v)
      return Fehlschlag(Fehlerf("Zurücksetzen: bisherige Daten nicht austauschbar (Datei in Benutzung?): %w", v.error()));
    std::vector<const char*> namen = {"zelto.db", "zelto.db-wal", "zelto.db-shm"};
    if (b->verlauf) namen.push_back("archiv");
    for (const char* n : namen)
      if (auto v = zug.verschieben(daten / n, arbeit / "alt" / n); !v)
        return Fehlschlag(Fehlerf("Zurücksetzen: bisherige Daten nicht austauschbar (Datei in Benutzung?): %w", v.error()));
    if (auto v = zug.verschieben(neu, orte.Datenbank); !v)
      return Fehlschlag(Fehlerf("Zurücksetzen: neue Datenbank nicht einsetzbar: %w", v.error()));
    if (auto o = OrdnerAnlegen(orte.Archiv, 0700); !o) return Fehlschlag(o.error());
    vermerk.stand = "eingesetzt";
    if (auto v = hilfe::vermerkSchreiben(daten.string(), vermerk); !v)
      return Fehlschlag(Fehlerf("Zurücksetzen: neue Datenbank nicht einsetzbar: %w", v.error()));
    eingesetzt = true;
    if (schrittHaken_) schrittHaken_("zuruecksetzen_eingesetzt");
    return {};
  };
  tausch.zurueck = [&] {
    // From here the way is back: a start after a kill goes on with it.
    if (vermerk.stand == "eingesetzt") {
      vermerk.stand = "tauschen";
      (void)hilfe::vermerkSchreiben(daten.string(), vermerk);
    }
    zug.zurueck(&gebliebene);
    if (!gebliebene.empty()) {
      behalten = true;
      return;
    }
    // An empty archive folder made for the new database stays as the
    // previous data's own when none went aside.
    hilfe::zuruecksetzvermerkEntfernen(daten.string());
  };
  auto r = austauschen(sperre, orte, false, nullptr, tausch);
  if (!r) {
    // The sentence says what became of the data; the cause stays under
    // "Details" (a damaged new file is no reason to restore a backup).
    if (!eingesetzt && gebliebene.empty()) return Fehlschlag(r.error());
    std::string satz = eingesetzt ? "Das Zurücksetzen wurde abgebrochen: Die neue Datenbank ließ sich nicht öffnen."
                                  : "Das Zurücksetzen wurde abgebrochen.";
    satz += gebliebene.empty() ? " Der bisherige Stand gilt weiter."
                               : Format(" Die bisherigen Daten liegen noch im Ordner %s.", arbeit.string());
    const std::string ursache =
        eingesetzt ? "Zurücksetzen: neue Datenbank lässt sich nicht öffnen: " + r.error().Text() : r.error().Text();
    return Fehlschlag(Fehler(MitDetails(satz, ursache), r.error()));
  }
  zuruecksetzen::Umfang entfernt = zuruecksetzen::Differenz(vorher, nachher);
  if (Stand jetzt = stand(); jetzt->db) {
    // The log left by the reset is the one the anchor stands for now.
    (void)protokoll::AnkerSetzen(*jetzt->db->DB);
    protokoll::Eintrag e;
    e.Aktion = "daten_zurueckgesetzt";
    e.Objekt = "system";
    e.Ergebnis = "ok";
    e.Details = JsonSortiert{{"bereiche", b->Liste()},
                             {"entfernt", JsonSortiert::parse(zuruecksetzen::ZuJson(entfernt).dump())},
                             {"programmversion", version::Version}};
    // Once the entry stands, the record has done its work; without it the
    // next start writes the entry.
    if (protokoll::Schreiben(*jetzt->db->DB, zeit::Jetzt(), e)) {
      if (schrittHaken_) schrittHaken_("zuruecksetzen_protokolliert");
      hilfe::zuruecksetzvermerkEntfernen(daten.string());
    }
  }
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
