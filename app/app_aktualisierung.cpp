// The self-update in the application: the offer at start, the verified
// download with progress events, the hand-over to the helper copy and the
// program's end without the end video.
#include <filesystem>

#include "app/app.h"
#include "app/argumente.h"
#include "internal/aktualisierung/aktualisierung.h"
#include "internal/basis/format.h"

namespace zelto::app {

// Turns the service's version record into an offer for the page and, on request, into a running
// installation. UpdateBeimStart queries the service and stores a newer version as Neu;
// UpdateInstallieren starts from that stored record without a new query and refuses when none is
// there. Both put the record through UpdatePruefen: here a failure only marks the offer as not
// automatic and adds the reason, there it ends the installation. The client and the key are copied
// out under onlineMutex_, so no network call holds that lock.
Json App::angebot(const online::Versionsinfo& v) const {
  Json j{{"aktuell", v.Aktuell}, {"installiert", laufendeVersion()}};
  if (!v.Hinweis.empty()) j["hinweis"] = v.Hinweis;
  if (v.Groesse != 0) j["groesse"] = v.Groesse;
  std::string schluessel;
  {
    std::lock_guard<std::mutex> l(onlineMutex_);
    schluessel = updateSchluessel_;
  }
  auto p = online::UpdatePruefen(schluessel, v);
  j["automatisch"] = p.has_value();
  if (!p) j["grund"] = p.error().Text();
  return j;
}

Ergebnis<Json> App::UpdateBeimStart() {
  auto speicher = onlineSpeicher();
  std::string version = laufendeVersion();
  if (!speicher || !online::MitDienst(version)) return Json(nullptr);
  online::Klient klient;
  {
    std::lock_guard<std::mutex> l(onlineMutex_);
    klient = klient_;
  }
  // Offline starts stay quiet: a failed query is no offer, never an error.
  auto v = online::VersionAbrufen(klient, online::FristIn(std::chrono::seconds(8)), version);
  if (!v) return Json(nullptr);
  std::string jetzt = zeit::RFC3339(zeit::Jetzt());
  // Reached only after a successful query, so a failed one leaves the last offer and check time as
  // they were. Neu is cleared first, so an offer the running version has caught up with
  // disappears.
  auto a = speicher->Aendern([&](online::Zustand& z) {
    z.LetztePruefung = jetzt;
    z.Neu.reset();
    if (online::Neuer(v->Aktuell, version)) z.Neu = *v;
  });
  if (!a.zustand.Neu) return Json(nullptr);
  return angebot(*a.zustand.Neu);
}

Ergebnis<> App::UpdateInstallieren() {
  // Held until return, download included; a second call fails at once instead of waiting.
  std::unique_lock<std::mutex> sperre(updateMutex_, std::try_to_lock);
  if (!sperre.owns_lock()) return Fehlschlag("Die Aktualisierung läuft bereits.");
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag("Online-Einstellungen nicht verfügbar (Datenordner fehlt).");
  auto z = speicher->Laden();
  if (!z) return Fehlschlag(z.error());
  std::string version = laufendeVersion();
  // Compared again because the stored offer may date from before the running version was
  // installed.
  if (!z->Neu || !online::Neuer(z->Neu->Aktuell, version)) return Fehlschlag("Es liegt keine neuere Version vor.");
  const online::Versionsinfo neu = *z->Neu;
  online::Klient klient;
  std::string schluessel;
  {
    std::lock_guard<std::mutex> l(onlineMutex_);
    klient = klient_;
    schluessel = updateSchluessel_;
  }
  if (auto p = online::UpdatePruefen(schluessel, neu); !p) return Fehlschlag(p.error());
  // Only probed: a dispatch or a data switch that runs now refuses the update.
  if (!datenSperreVersuchen().owns_lock()) return Fehlschlag("Es wird gerade eine E-Mail gesendet. Bitte kurz warten.");

  auto fortschritt = [this](int64_t geladen, int64_t gesamt) {
    ereignisse_.Senden("zelto:update-fortschritt", Json{{"geladen", geladen}, {"gesamt", gesamt}});
  };
  auto fehler = [&](const Fehler& f) {
    systemProtokoll("update_fehler", "fehler", JsonSortiert{{"version", neu.Aktuell}, {"fehler", f.Text()}});
  };
  // The client's own time limit is lifted for the large file; the 30-minute deadline bounds the
  // download instead.
  auto setup = aktualisierung::Laden(online::FristIn(std::chrono::minutes(30)), klient.OhneZeitlimit(), neu.Download,
                                     neu.SHA256, neu.Groesse, fortschritt, neu.Aktuell);
  if (!setup) {
    fehler(setup.error());
    return Fehlschlag(setup.error());
  }
  systemProtokoll("update_gestartet", "ok", JsonSortiert{{"von", version}, {"nach", neu.Aktuell}, {"sha256", neu.SHA256}});
  auto gestartet = helferStarten_ ? helferStarten_(*setup) : aktualisierung::HelferStarten(*setup);
  if (!gestartet) {
    fehler(gestartet.error());
    return Fehlschlag(gestartet.error());
  }
  // Runs in the background after a delay, so this call can return its result before the program
  // quits.
  hintergrund([this](const auto& warten) {
    warten(beendenVerzoegerung_);
    {
      // Closing goes ahead without the end video: the helper waits for us.
      std::lock_guard<std::mutex> l(endeMutex_);
      // A close that was already released goes its own way; quit_ is not called again from here.
      if (freigabe_) return;
      freigabe_ = true;
      notbremse_.Stoppen();
    }
    // Called after endeMutex_ is released, so a quit handler that takes this mutex cannot
    // deadlock.
    if (quit_) quit_();
  });
  return {};
}

// Only writes a log entry; Neu stays stored, so the skipped version can still be installed.
void App::UpdateUeberspringen(const std::string& verfuegbar) {
  systemProtokoll("update_uebersprungen", "ok",
                  JsonSortiert{{"installiert", laufendeVersion()}, {"verfuegbar", verfuegbar}});
}

void App::aktualisierungRegistrieren() {
  methoden_["UpdateBeimStart"] = [this](const Json&) { return UpdateBeimStart(); };
  methoden_["UpdateInstallieren"] = [this](const Json&) -> Ergebnis<Json> {
    if (auto r = UpdateInstallieren(); !r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
  methoden_["UpdateUeberspringen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto v = ArgOder<std::string>(a, 0, "UpdateUeberspringen", "");
    if (!v) return Fehlschlag(v.error());
    UpdateUeberspringen(*v);
    return Json(nullptr);
  };
}

}  // namespace zelto::app
