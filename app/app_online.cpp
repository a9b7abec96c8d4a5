// The online services of the application: consent, the notice on the limits
// of conversion and checking, the background round that reports the
// installation and asks for new versions, the maker's web pages, the security
// information and the news.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/app.h"
#include "app/argumente.h"
#include "internal/aktualisierung/aktualisierung.h"
#include "internal/basis/format.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace {

// Keeps the installation's online state in installation.json and acts on it. onlineStarten sets up
// the store and schedules a first round; until then the methods that need the store fail with
// ohneSpeicher or give defaults. onlineRunde reports and asks for versions, while the setters
// change the state through Speicher::Aendern, log the change and return the new state to the page.
// onlineMutex_ guards the version, key, client and store pointer, rundeMutex_ keeps rounds apart,
// and aufgabenMutex_ belongs to the background threads.
const char* const HinweisAktuell = "2026-10-09";

Fehler ohneSpeicher() { return Fehler("Online-Einstellungen nicht verfügbar (Datenordner fehlt)."); }

void wennGesetzt(Json& j, const char* name, const std::string& wert) {
  if (!wert.empty()) j[name] = wert;
}

}  // namespace

std::string App::laufendeVersion() const {
  std::lock_guard<std::mutex> l(onlineMutex_);
  return onlineVersion_;
}

// Hands out a shared copy, so the store stays alive for the caller and onlineMutex_ is not held
// during file access.
std::shared_ptr<online::Speicher> App::onlineSpeicher() const {
  std::lock_guard<std::mutex> l(onlineMutex_);
  return online_;
}

// Has to run before onlineStarten, which decides by the version set here whether a round is
// scheduled at all.
void App::SetzeOnline(std::string version, std::string schluessel, online::Klient klient) {
  std::lock_guard<std::mutex> l(onlineMutex_);
  onlineVersion_ = std::move(version);
  updateSchluessel_ = std::move(schluessel);
  klient_ = std::move(klient);
}

// Starts a task on its own thread and hands it the waiting function. Once aufgabenBeenden has set
// aufgabenEnde_, new tasks are dropped without notice.
void App::hintergrund(std::function<void(const std::function<bool(std::chrono::milliseconds)>&)> aufgabe) {
  std::lock_guard<std::mutex> l(aufgabenMutex_);
  if (aufgabenEnde_) return;
  // `warten` sleeps unless the program ends first; then it answers false.
  auto warten = [this](std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> l(aufgabenMutex_);
    // wait_for gives the value of the predicate: false after the full time, which becomes true
    // here, and true at the end of the program, which becomes false.
    return !aufgabenCv_.wait_for(l, d, [this] { return aufgabenEnde_; });
  };
  aufgaben_.emplace_back([aufgabe = std::move(aufgabe), warten] { aufgabe(warten); });
}

void App::aufgabenBeenden() {
  std::vector<std::thread> laufend;
  {
    std::lock_guard<std::mutex> l(aufgabenMutex_);
    aufgabenEnde_ = true;
    // Taken out under the lock but joined without it: a task in `warten` needs aufgabenMutex_ to
    // wake up, so joining with the lock held would hang.
    laufend.swap(aufgaben_);
  }
  aufgabenCv_.notify_all();
  for (auto& t : laufend) {
    // A thread cannot join itself, which would be the case if a task called this method.
    if (t.get_id() == std::this_thread::get_id()) t.detach();
    else if (t.joinable()) t.join();
  }
}

// Publishes the store before reading it, so that the other methods find it and report a read error
// themselves even if loading fails here.
void App::onlineStarten(const std::string& wurzel) {
  auto speicher = std::make_shared<online::Speicher>((std::filesystem::path(wurzel) / "installation.json").string());
  {
    std::lock_guard<std::mutex> l(onlineMutex_);
    online_ = speicher;
  }
  if (auto z = speicher->Laden(); !z) {
    std::cerr << Format("online: %v", z.error()) << std::endl;
    return;
  }
  // A build without the maker's service has no round to run.
  if (!online::MitDienst(laufendeVersion())) return;
  hintergrund([this](const auto& warten) {
    if (!warten(onlineVerzoegerung_)) return;
    (void)onlineRunde(false);
  });
}

// Reports the installation if there is an occasion, then asks for the current version if that is
// due. erzwungen skips only the due test of the query, not the conditions for the report. Each
// round loads the state after taking rundeMutex_, so a second one sees what the first recorded.
Ergebnis<online::Zustand> App::onlineRunde(bool erzwungen) {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag(ohneSpeicher());
  std::lock_guard<std::mutex> runde(rundeMutex_);
  auto z = speicher->Laden();
  if (!z) return Fehlschlag(z.error());
  std::string version = laufendeVersion();
  online::Klient klient;
  {
    std::lock_guard<std::mutex> l(onlineMutex_);
    klient = klient_;
  }
  auto frist = online::FristIn(std::chrono::seconds(30));
  auto jetzt = zeit::Jetzt();
  online::Zustand zustand = *z;
  if (!online::MitDienst(version)) return zustand;
  if (auto anlass = online::Anlass(version, jetzt, zustand); !anlass.empty()) {
    auto m = online::Melden(klient, frist, version, online::SystemVersion(), anlass, zustand);
    if (!m) {
      // A failed report goes to the error stream and is not recorded as made; the version query
      // still follows.
      std::cerr << Format("online: Meldung: %v", m.error()) << std::endl;
    } else {
      std::string heute = zeit::Datum(jetzt);
      zustand = speicher->Aendern([&](online::Zustand& s) {
                          s.LetzteMeldung = heute;
                          s.GemeldeteVersion = version;
                        }).zustand;
    }
  }
  if (!erzwungen && !online::PruefungFaellig(version, jetzt, zustand)) return zustand;
  auto v = online::VersionAbrufen(klient, frist, version);
  if (!v) {
    std::cerr << Format("online: Versionsabfrage: %v", v.error()) << std::endl;
    // LetztePruefung stays as it was, so a failed query does not count as a check.
    return Fehlschlag(v.error());
  }
  auto a = speicher->Aendern([&](online::Zustand& s) {
    s.LetztePruefung = zeit::RFC3339(jetzt);
    // Cleared first, so an offer stored earlier disappears once the service no longer names a
    // version newer than the running one.
    s.Neu.reset();
    if (online::Neuer(v->Aktuell, version)) s.Neu = *v;
  });
  if (a.fehler) return Fehlschlag(*a.fehler);
  if (a.zustand.Neu) ereignisse_.Senden("zelto:update", online::ZuJson(*a.zustand.Neu));
  return a.zustand;
}

App::OnlineStatus App::onlineStatus() const {
  OnlineStatus s;
  auto speicher = onlineSpeicher();
  if (!speicher) return s;
  auto z = speicher->Laden();
  if (!z) return s;
  std::string version = laufendeVersion();
  bool release = online::Release(version);
  // "entfaellt" for a version without the service, "offen" as long as no answer is stored,
  // otherwise the stored "ja" or "nein".
  s.einwilligung = !online::MitDienst(version) ? "entfaellt" : (z->Einwilligung.empty() ? "offen" : z->Einwilligung);
  // Compared again because the stored offer can outlast the update: once the running version has
  // caught up with it, there is nothing left to offer.
  if (z->Neu && online::Neuer(z->Neu->Aktuell, version)) s.neu = z->Neu;
  // Compared for equality, so a new value of HinweisAktuell asks for confirmation again.
  s.hinweisOffen = release && z->HinweisStand != HinweisAktuell;
  return s;
}

// In practice mode no news are reported, and none without a readable store either.
online::Neuigkeiten App::neuigkeitenStatus() const {
  if (stand()->uebungAktiv) return {};
  auto speicher = onlineSpeicher();
  if (!speicher) return {};
  auto z = speicher->Laden();
  if (!z) return {};
  return online::NeuigkeitenOffen(laufendeVersion(), *z);
}

void App::onlineStatusEintragen(Json& j) const {
  auto o = onlineStatus();
  j["einwilligung"] = o.einwilligung;
  if (o.neu) j["update"] = online::ZuJson(*o.neu);
  j["hinweisOffen"] = o.hinweisOffen;
  auto n = neuigkeitenStatus();
  j["neuigkeitenOffen"] = n.offen;
  if (!n.seit.empty()) j["neuigkeitenSeit"] = n.seit;
}

// Describes the given state without reading the store; after a change the setters pass in the
// state that Aendern returned.
Json App::onlineStand(const online::Zustand& z) const {
  std::string version = laufendeVersion();
  Json j{{"installation", z.Installation}, {"einwilligung", z.Einwilligung.empty() ? "offen" : z.Einwilligung}};
  wennGesetzt(j, "einwilligungAm", z.EinwilligungAm);
  wennGesetzt(j, "letzteMeldung", z.LetzteMeldung);
  j["updatePruefen"] = z.UpdateAn();
  wennGesetzt(j, "letztePruefung", z.LetztePruefung);
  if (z.Neu && online::Neuer(z.Neu->Aktuell, version)) j["neu"] = online::ZuJson(*z.Neu);
  j["dienst"] = online::Dienst();
  j["version"] = version;
  j["release"] = online::MitDienst(version);
  j["windows"] = online::SystemVersion();
  wennGesetzt(j, "hinweisStand", z.HinweisStand);
  wennGesetzt(j, "hinweisAm", z.HinweisAm);
  j["hinweisAktuell"] = HinweisAktuell;
  return j;
}

Ergebnis<Json> App::OnlineStandLaden() const {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag(ohneSpeicher());
  auto z = speicher->Laden();
  if (!z) return Fehlschlag(z.error());
  return onlineStand(*z);
}

Ergebnis<Json> App::EinwilligungSetzen(bool erteilt) {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag(ohneSpeicher());
  std::string neu = erteilt ? "ja" : "nein";
  std::string jetzt = zeit::RFC3339(zeit::Jetzt());
  auto a = speicher->Aendern([&](online::Zustand& z) {
    // The time belongs to the change of the answer: a second "ja" keeps the time of the first. The
    // comparison has to come before the assignment.
    if (z.Einwilligung != neu) z.EinwilligungAm = jetzt;
    z.Einwilligung = neu;
  });
  if (a.fehler) return Fehlschlag(*a.fehler);
  systemProtokoll("einwilligung_installationsmeldung", "ok",
                  JsonSortiert{{"erteilt", erteilt}, {"installation", a.zustand.Installation}});
  // Run in the background so that the page gets its answer without waiting for the network.
  if (erteilt) hintergrund([this](const auto&) { (void)onlineRunde(false); });
  return onlineStand(a.zustand);
}

Ergebnis<Json> App::HinweisBestaetigen() {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag(ohneSpeicher());
  std::string jetzt = zeit::RFC3339(zeit::Jetzt());
  std::string version = laufendeVersion();
  auto a = speicher->Aendern([&](online::Zustand& z) {
    // A first start: the news of the version just installed are not news.
    if (z.HinweisStand.empty() && z.NeuigkeitenGesehen.empty()) z.NeuigkeitenGesehen = version;
    z.HinweisStand = HinweisAktuell;
    z.HinweisAm = jetzt;
  });
  if (a.fehler) return Fehlschlag(*a.fehler);
  systemProtokoll("hinweis_grenzen_bestaetigt", "ok", JsonSortiert{{"stand", HinweisAktuell}});
  return onlineStand(a.zustand);
}

Ergebnis<Json> App::UpdatePruefenEinstellen(bool an) {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag(ohneSpeicher());
  auto a = speicher->Aendern([&](online::Zustand& z) { z.UpdatePruefen = an; });
  if (a.fehler) return Fehlschlag(*a.fehler);
  systemProtokoll("einstellung_updatepruefung", "ok", JsonSortiert{{"an", an}});
  return onlineStand(a.zustand);
}

Ergebnis<Json> App::UpdateJetztPruefen() {
  if (!onlineSpeicher()) return Fehlschlag(ohneSpeicher());
  if (!online::MitDienst(laufendeVersion())) return Fehlschlag("Entwicklerversion – keine Update-Prüfung.");
  auto z = onlineRunde(true);
  if (!z) {
    // A store that cannot be read says so; a failed query gets the sentence
    // the user can act on.
    if (z.error().Text().starts_with("installation.json")) return Fehlschlag(z.error());
    return Fehlschlag(Fehler(
        "Der Update-Dienst ist gerade nicht erreichbar. Bitte Internetverbindung prüfen und später erneut "
        "versuchen.",
        z.error()));
  }
  return onlineStand(*z);
}

void App::UpdateHerunterladen() {
  auto o = onlineStatus();
  std::string ziel = online::ProduktAdresse();
  // The address from the service is used only if SichereAdresse accepts it; otherwise the product
  // page opens.
  if (o.neu && online::SichereAdresse(o.neu->Download)) ziel = o.neu->Download;
  if (urlOeffnen_) (void)urlOeffnen_(ziel);
}

// Turns a key from the page into an address. Unknown keys give an empty string, so the page can
// choose only among the addresses listed here.
std::string App::seitenAdresse(const std::string& schluessel) {
  std::string p = online::ProduktAdresse();
  if (schluessel == "sicherheit") return p + "/sicherheit/";
  if (schluessel == "konformitaet") return p + "/sicherheit/#konformitaet";
  if (schluessel == "melden") return p + "/sicherheit/#melden";
  if (schluessel == "produkt") return p;
  if (schluessel == "impressum") return p + "/impressum.php";
  if (schluessel == "datenschutz") return p + "/datenschutz.php";
  if (schluessel == "hersteller") return online::HerstellerAdresse();
  return "";
}

void App::SeiteOeffnen(const std::string& schluessel) {
  std::string ziel = seitenAdresse(schluessel);
  if (!ziel.empty() && urlOeffnen_) (void)urlOeffnen_(ziel);
}

Ergebnis<std::string> App::SicherheitsinfoLesen() const {
  std::string ordner = programmOrdner_;
  if (ordner.empty()) {
    auto p = aktualisierung::EigenerPfad();
    if (!p) return Fehlschlag(p.error());
    ordner = std::filesystem::path(*p).parent_path().string();
  }
  std::ifstream f(std::filesystem::path(ordner) / "SICHERHEITSINFORMATIONEN.txt", std::ios::binary);
  std::string text;
  if (f) text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  // Reached when the file could not be opened, which leaves f failed without an end flag. Reading
  // through the buffer iterators sets no flag on f.
  if (!f && !f.eof())
    return Fehlschlag(
        Format("SICHERHEITSINFORMATIONEN.txt nicht im Programmordner – siehe %s", seitenAdresse("sicherheit")));
  // Removes a UTF-8 byte order mark, three bytes long, so that the text begins with its first
  // character.
  if (text.size() > 2 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

Ergebnis<> App::NeuigkeitenGesehen() {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag(ohneSpeicher());
  std::string version = laufendeVersion();
  auto a = speicher->Aendern([&](online::Zustand& z) { z.NeuigkeitenGesehen = version; });
  if (a.fehler) return Fehlschlag(*a.fehler);
  systemProtokoll("neuigkeiten_gesehen", "ok", JsonSortiert{{"version", version}});
  return {};
}

void App::onlineRegistrieren() {
  methoden_["OnlineStandLaden"] = [this](const Json&) { return OnlineStandLaden(); };
  methoden_["EinwilligungSetzen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto e = Arg<bool>(a, 0, "EinwilligungSetzen");
    if (!e) return Fehlschlag(e.error());
    return EinwilligungSetzen(*e);
  };
  methoden_["HinweisBestaetigen"] = [this](const Json&) { return HinweisBestaetigen(); };
  methoden_["UpdatePruefenEinstellen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto e = Arg<bool>(a, 0, "UpdatePruefenEinstellen");
    if (!e) return Fehlschlag(e.error());
    return UpdatePruefenEinstellen(*e);
  };
  methoden_["UpdateJetztPruefen"] = [this](const Json&) { return UpdateJetztPruefen(); };
  methoden_["UpdateHerunterladen"] = [this](const Json&) -> Ergebnis<Json> {
    UpdateHerunterladen();
    // Answers null, since a bound method has to return a Json and this one has no result to give.
    return Json(nullptr);
  };
  // With `nurAdresse` the page opens the address itself (the browser mode,
  // where no desktop may be there to open it) and gets it as the answer.
  methoden_["SeiteOeffnen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto s = Arg<std::string>(a, 0, "SeiteOeffnen");
    if (!s) return Fehlschlag(s.error());
    auto nurAdresse = ArgOder<bool>(a, 1, "SeiteOeffnen", false);
    if (!nurAdresse) return Fehlschlag(nurAdresse.error());
    if (*nurAdresse) {
      std::string ziel = seitenAdresse(*s);
      // Here an unknown key is an error, because the page waits for an address; SeiteOeffnen
      // passes over it silently.
      if (ziel.empty()) return Fehlschlag(Format("Unbekannte Seite %q.", *s));
      return Json(ziel);
    }
    SeiteOeffnen(*s);
    return Json(nullptr);
  };
  methoden_["SicherheitsinfoLesen"] = [this](const Json&) -> Ergebnis<Json> {
    auto t = SicherheitsinfoLesen();
    if (!t) return Fehlschlag(t.error());
    return Json(*t);
  };
  methoden_["NeuigkeitenGesehen"] = [this](const Json&) -> Ergebnis<Json> {
    if (auto r = NeuigkeitenGesehen(); !r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
}

}  // namespace zelto::app
