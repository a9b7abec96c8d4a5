// The online check and the web check of a case file: the API key of the
// outside validation service, the state shown in the settings and the check
// dialog, starting and cancelling an online check, and preparing and
// recording a web check. Results become validation records exactly as local
// checks do and are shown through the same view.
//
// The key lives only in the keyring under "validator-api": it is never written
// to the database, the audit log, a backup or any output. Each online check
// may count against the user's paid quota, so at most one runs at a time in
// the whole program; a second start is refused at once, not queued. In the
// practice environment the simulated check stands in for the service and
// nothing is transmitted.
#include <ctime>
#include <filesystem>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/dateiname/dateiname.h"
#include "internal/geheim/geheim.h"
#include "internal/online/klient.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/text.h"
#include "internal/uebung/uebung.h"
#include "internal/validator/client.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* SchluesselName = "validator-api";
constexpr const char* UebungDienst = "Übungsprüfung (simuliert, lokal)";
constexpr const char* UebungGesperrt = "In der Übungsumgebung nicht möglich – bitte zuerst die Übung beenden.";

const Fehler ErrLaeuftBereits = Fehler::Kennung("Es läuft bereits eine Prüfung. Bitte warten oder abbrechen.");
const Fehler ErrKeinSchluessel = Fehler::Kennung(
    "Kein API-Schlüssel hinterlegt. Bitte unter Einstellungen → Prüfdienst eintragen oder die kostenlose "
    "Webprüfung verwenden.");

// The first day of the current month at 00:00 local time.
zeit::Zeitpunkt monatsanfang(zeit::Zeitpunkt jetzt) {
  std::time_t t = std::chrono::system_clock::to_time_t(jetzt);
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_mday = 1;
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace

Ergebnis<Json> App::ValidatorStand() const {
  const validator::Pruefdienst& d = validator::Dienst();
  Stand w = stand();
  if (!w->db) return Fehlschlag(ErrNichtBereit);
  Json j{{"dienst", d.name}, {"adresse", d.adresse}, {"webpruefung", d.webpruefung}, {"hinterlegt", false}};
  if (auto k = geheim::Lesen(SchluesselName)) {
    j["hinterlegt"] = true;
    if (k->size() > 4) j["schluesselEnde"] = k->substr(k->size() - 4);
  }
  if (w->uebungAktiv) {
    j["dienst"] = UebungDienst;
    j["hinterlegt"] = true;
    j.erase("schluesselEnde");
  }
  auto anzahl = w->vorgang->APIPruefungenSeit(monatsanfang(jetzt()));
  if (!anzahl) return Fehlschlag(anzahl.error());
  j["pruefungenMonat"] = *anzahl;
  j["maxGroesse"] = validator::MaxDateiGroesse;
  j["speicherort"] = "Schlüsselbund des Systems („" + geheim::Ziel(SchluesselName) + "“)";
  if (w->uebungAktiv) j["simuliert"] = true;
  // The operator's price, terms and data-processing pages for the settings card.
  j["kosten"] = Json{{"preise", d.preise}, {"agb", d.agb}, {"avv", d.avv}};
  // The operator's statements on operation, hosting and storage: only those
  // the build sets, none at all when it sets none.
  Json betreiber = Json::object();
  if (!d.betrieb.empty()) betreiber["betrieb"] = d.betrieb;
  if (!d.hosting.empty()) betreiber["hosting"] = d.hosting;
  if (!d.speicherung.empty()) betreiber["speicherung"] = d.speicherung;
  if (!betreiber.empty()) j["betreiber"] = std::move(betreiber);
  return j;
}

Ergebnis<> App::ValidatorSchluesselSpeichern(const std::string& schluessel) {
  if (stand()->uebungAktiv) return Fehlschlag(UebungGesperrt);
  std::string k(rechnung::text::Trimmen(schluessel));
  if (k.size() < 8 || k.size() > 512 || k.find_first_of(" \t\r\n") != std::string::npos)
    return Fehlschlag("Bitte den API-Schlüssel vollständig und ohne Leerzeichen einfügen.");
  if (auto g = geheim::Speichern(SchluesselName, k); !g)
    return Fehlschlag(Fehlerf("Der Schlüssel konnte nicht im Schlüsselbund des Systems gespeichert werden: %w", g.error()));
  systemProtokoll("validator_schluessel_gespeichert", "ok", JsonSortiert{{"dienst", validator::Dienst().name}});
  return {};
}

Ergebnis<> App::ValidatorSchluesselEntfernen() {
  if (stand()->uebungAktiv) return Fehlschlag(UebungGesperrt);
  if (auto g = geheim::Loeschen(SchluesselName); !g) return Fehlschlag(g.error());
  systemProtokoll("validator_schluessel_entfernt", "ok", JsonSortiert{{"dienst", validator::Dienst().name}});
  return {};
}

Ergebnis<Json> App::ValidierungStarten(int64_t vorgangId, int64_t dateiId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  // Held for the whole check, the pause before a second attempt and the
  // storing included; released last.
  std::unique_lock<std::mutex> sperre(onlinePruefung_, std::try_to_lock);
  if (!sperre.owns_lock()) return Fehlschlag(ErrLaeuftBereits);
  const Verdrahtung& w = **s;
  auto datei = w.vorgang->Pruefdatei(vorgangId, dateiId);
  if (!datei) return Fehlschlag(datei.error());
  const vorgang::Pruefdatei& pd = datei->first;

  if (w.uebungAktiv) {
    // Nothing is transmitted and no key is needed.
    validator::Ergebnis e = uebung::Pruefen(pd.Name, datei->second);
    e.Fehlerart.clear();
    auto v = w.vorgang->ValidierungSpeichern(Validierungsdatensatz(vorgangId, pd, e, "api", UebungDienst, true));
    if (!v) return Fehlschlag(v.error());
    return Validierungsansicht(*v);
  }

  auto schluessel = geheim::Lesen(SchluesselName);
  if (!schluessel) {
    if (schluessel.error().Ist(geheim::ErrNichtGespeichert)) return Fehlschlag(ErrKeinSchluessel);
    return Fehlschlag(schluessel.error());
  }

  // The check's own context: cancelled by ValidierungAbbrechen, and by the
  // end of the program through the application's context.
  std::stop_source lauf;
  std::stop_callback programmEnde(halt_.get_token(), [&lauf] { lauf.request_stop(); });
  {
    std::lock_guard<std::mutex> l(abbruchMutex_);
    abbruch_ = lauf;
  }
  struct Freigeben {
    App* app;
    std::stop_source& lauf;
    ~Freigeben() {
      lauf.request_stop();
      std::lock_guard<std::mutex> l(app->abbruchMutex_);
      app->abbruch_.reset();
    }
  } freigeben{this, lauf};

  validator::Client c;
  c.Adresse = validator::Dienst().adresse;
  if (version::Entwicklung()) {
    if (const char* a = std::getenv("ZELTO_VALIDATOR_ADRESSE"); a && *a) c.Adresse = a;
  }
  // A development build may trust a test server's own certificate.
  c.CADatei = online::GemeinsamerKlient().caDatei;
  c.UserAgent = "Zelto/" + version::Version;
  validator::Ergebnis e = c.Pruefen(lauf.get_token(), *schluessel, pd.Name, datei->second);
  auto v = w.vorgang->ValidierungSpeichern(
      Validierungsdatensatz(vorgangId, pd, e, "api", validator::Dienst().name, e.Erreicht));
  if (!v) return Fehlschlag(Fehlerf("Das Prüfergebnis konnte nicht gespeichert werden: %w", v.error()));
  return Validierungsansicht(*v);
}

void App::ValidierungAbbrechen() {
  std::lock_guard<std::mutex> l(abbruchMutex_);
  if (abbruch_) abbruch_->request_stop();
}

Ergebnis<std::string> App::WebpruefungVorbereiten(int64_t vorgangId, int64_t dateiId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  if (w.uebungAktiv)
    return Fehlschlag(
        "In der Übungsumgebung wird die Prüfung simuliert – bitte „Per API prüfen“ wählen; es wird nichts "
        "übertragen.");
  auto datei = w.vorgang->Pruefdatei(vorgangId, dateiId);
  if (!datei) return Fehlschlag(datei.error());
  const vorgang::Pruefdatei& pd = datei->first;
  if (static_cast<int64_t>(datei->second.size()) > validator::MaxDateiGroesse)
    return Fehlschlag(Format("Die Datei ist größer als %d MB und wird von der Webprüfung nicht angenommen.", 10));
  std::string dokumente = oeffnen::Sicherungsordner();
  if (dokumente.empty()) return Fehlschlag("Kein Ordner für Dokumente gefunden (Persönlicher Ordner fehlt).");
  fs::path ordner = fs::path(dokumente) / "Zelto-Webprüfung";
  if (auto o = OrdnerAnlegen(ordner, 0700); !o) return Fehlschlag(o.error());
  // The name is taken only by creating the file, so that a copy made at the
  // same moment is never written over.
  std::string pfad;
  std::string name = dateiname::Bereinigen(pd.Name);
  for (int versuch = 0; pfad.empty(); ++versuch) {
    std::string frei = dateiname::Eindeutig(name, [&](const std::string& n) {
      std::error_code ec;
      return fs::exists(fs::symlink_status(ordner / n, ec));
    });
    std::string ziel = (ordner / frei).string();
    auto g = dateien::NeuSchreiben(ziel, datei->second);
    if (g) {
      pfad = ziel;
    } else {
      std::error_code ec;
      if (versuch >= 3 || !fs::exists(fs::symlink_status(ziel, ec))) return Fehlschlag(g.error());
    }
  }
  // A file manager or browser that does not start keeps the copy usable.
  if (imOrdnerZeigen_) (void)imOrdnerZeigen_(pfad);
  if (urlOeffnen_) (void)urlOeffnen_(validator::Dienst().webpruefung);
  protokoll::Eintrag e;
  e.Aktion = "webpruefung_vorbereitet";
  e.Objekt = "vorgang";
  e.ObjektID = vorgangId;
  e.VorgangID = vorgangId;
  e.Ergebnis = "ok";
  e.Details = JsonSortiert{{"datei", pd.Name}, {"sha256", pd.Datei.SHA256}, {"kopie", pfad}};
  (void)protokoll::Schreiben(*w.db->DB, jetzt(), e);
  return pfad;
}

Ergebnis<Json> App::WebpruefungErfassen(int64_t vorgangId, int64_t dateiId, const std::string& status,
                                        const std::string& notiz) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  if (status != validator::StatusGueltig && status != validator::StatusUngueltig)
    return Fehlschlag("Bitte „gültig“ oder „ungültig“ wählen.");
  // Also proves that the file belongs to the case and is intact.
  auto datei = w.vorgang->Pruefdatei(vorgangId, dateiId);
  if (!datei) return Fehlschlag(datei.error());
  validator::Ergebnis e;
  e.Status = status;
  e.Meldung = rechnung::text::Trimmen(validator::ErsteZeichen(rechnung::text::Trimmen(notiz), 2000));
  auto v = w.vorgang->ValidierungSpeichern(Validierungsdatensatz(
      vorgangId, datei->first, e, "web", validator::Dienst().name + " (Webprüfung, manuell erfasst)", false));
  if (!v) return Fehlschlag(v.error());
  return Validierungsansicht(*v);
}

void App::registrierenValidierung() {
  auto fall = [](const Json& a, std::string_view methode) -> Ergebnis<std::pair<int64_t, int64_t>> {
    auto id = Arg<int64_t>(a, 0, methode);
    auto datei = Arg<int64_t>(a, 1, methode);
    if (!id) return Fehlschlag(id.error());
    if (!datei) return Fehlschlag(datei.error());
    return std::pair{*id, *datei};
  };
  methoden_["ValidatorStand"] = [this](const Json&) { return ValidatorStand(); };
  methoden_["ValidatorSchluesselSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto k = Arg<std::string>(a, 0, "ValidatorSchluesselSpeichern");
    if (!k) return Fehlschlag(k.error());
    return OhneErgebnis(ValidatorSchluesselSpeichern(*k));
  };
  methoden_["ValidatorSchluesselEntfernen"] = [this](const Json&) {
    return OhneErgebnis(ValidatorSchluesselEntfernen());
  };
  methoden_["ValidierungStarten"] = [this, fall](const Json& a) -> Ergebnis<Json> {
    auto f = fall(a, "ValidierungStarten");
    if (!f) return Fehlschlag(f.error());
    return ValidierungStarten(f->first, f->second);
  };
  methoden_["ValidierungAbbrechen"] = [this](const Json&) -> Ergebnis<Json> {
    ValidierungAbbrechen();
    return Json(nullptr);
  };
  methoden_["WebpruefungVorbereiten"] = [this, fall](const Json& a) -> Ergebnis<Json> {
    auto f = fall(a, "WebpruefungVorbereiten");
    if (!f) return Fehlschlag(f.error());
    return AlsText(WebpruefungVorbereiten(f->first, f->second));
  };
  methoden_["WebpruefungErfassen"] = [this, fall](const Json& a) -> Ergebnis<Json> {
    auto f = fall(a, "WebpruefungErfassen");
    if (!f) return Fehlschlag(f.error());
    auto status = ArgOder<std::string>(a, 2, "WebpruefungErfassen", "");
    auto notiz = ArgOder<std::string>(a, 3, "WebpruefungErfassen", "");
    if (!status) return Fehlschlag(status.error());
    if (!notiz) return Fehlschlag(notiz.error());
    return WebpruefungErfassen(f->first, f->second, *status, *notiz);
  };
}

}  // namespace zelto::app
