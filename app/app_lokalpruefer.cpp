// Checking the files of a case with the local checker: the bound methods, the
// background check after a case's first output, the view of a stored
// validation and saving a validation's raw answer as a file.
//
// Every check of a case file becomes an immutable validation record of the
// case service. The background check holds the wiring the output was made on
// and writes into that database or not at all: an exchange of the database
// (tenant, practice environment, restore, reset) cancels it, and a cancelled
// check stores nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/text.h"
#include "internal/validator/validator.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

// Runs the local checker over a case's files, stores the results through the case service and
// shapes stored records for the page. lokalPruefenStapel does the work; LokalPruefen reaches it
// for one file on the caller's thread, autoPruefen through a detached thread running
// hintergrundLauf. Background runs are listed in hintergrund_ under hintergrundMutex_: a run is
// entered before its thread starts and removed as its last step, so hintergrundAbbrechen can stop
// it and hintergrundWarten can wait for it.
Json pruefmeldungen(const validator::Meldungen& liste) {
  Json j = Json::array();
  for (const auto& m : liste) {
    Json p = validator::ZuJson(m);
    auto betrifft = validator::Feldbezug(m);
    if (!betrifft.empty()) p["betrifft"] = betrifft;
    j.push_back(std::move(p));
  }
  return j;
}


}  // namespace

// Carries one checker result over into a record but does not save it. Type, engine and counts are
// filled only from a parsed answer, so the counts alone do not say whether a check took place;
// Status, Fehlerart and Meldung do.
vorgang::Validierung Validierungsdatensatz(int64_t vorgangId, const vorgang::Pruefdatei& datei,
                                          const validator::Ergebnis& e, const std::string& weg,
                                          const std::string& dienst, bool erreicht) {
  vorgang::Validierung v;
  v.VorgangID = vorgangId;
  v.DateiID = datei.Datei.ID;
  v.AusgabeID = datei.AusgabeID;
  v.SHA256 = datei.Datei.SHA256;
  v.Dateiname = datei.Name;
  v.Weg = weg;
  v.Dienst = dienst;
  v.Status = e.Status;
  if (e.Antwort) {
    v.Dokumenttyp = e.Antwort->DocumentTypeLabel;
    v.Engine = std::string(rechnung::text::Trimmen(e.Antwort->Engine.Name + " " + e.Antwort->Engine.Version));
    v.Fehler = static_cast<int64_t>(e.Antwort->Errors.size());
    v.Warnungen = static_cast<int64_t>(e.Antwort->Warnings.size());
  }
  v.HTTPStatus = e.HTTPStatus;
  v.Erreicht = erreicht;
  v.Fehlerart = e.Fehlerart;
  v.Meldung = e.Meldung;
  v.Antwort = e.Roh;
  v.Programmversion = version::Version;
  return v;
}

// Reads the stored raw answer again, since the record itself holds only counts. The lists and rule
// counts are present in any case, empty or 0 without a usable answer; rohbericht appears only when
// it has text.
Json Validierungsansicht(const vorgang::Validierung& v) {
  vorgang::Validierung kopie = v;
  // Emptied in the copy so that ZuJson has no raw answer to pass on; the lists below still read it
  // from v.
  kopie.Antwort.clear();
  Json j = vorgang::ZuJson(kopie);
  Json fehler = Json::array(), warnungen = Json::array(), infos = Json::array();
  int64_t geprueft = 0, verletzt = 0;
  std::string rohbericht;
  // An error body of the online service or a check recorded by hand is no
  // answer: the lists then stay empty.
  if (!v.Antwort.empty()) {
    if (auto a = validator::AntwortLesen(std::string_view(v.Antwort)); a && JsonLesen(v.Antwort)->is_object()) {
      fehler = pruefmeldungen(a->Errors);
      warnungen = pruefmeldungen(a->Warnings);
      infos = pruefmeldungen(a->Info);
      geprueft = a->RulesFired;
      verletzt = a->RulesFailed;
      rohbericht = a->MustangReport;
    }
  }
  j["fehlerliste"] = std::move(fehler);
  j["warnliste"] = std::move(warnungen);
  j["infoliste"] = std::move(infos);
  j["regelnGeprueft"] = geprueft;
  j["regelnVerletzt"] = verletzt;
  if (!rohbericht.empty()) j["rohbericht"] = rohbericht;
  return j;
}

// A missing checker is an answer here, not a failure: installiert is false and meldung holds the
// reason. A null lokal_ is turned into a failure like one from Stand(), so both take the same
// branch.
Ergebnis<Json> App::LokalPrueferStand() const {
  Json j{{"installiert", false}};
  auto s = lokal_ ? lokal_->Stand() : Ergebnis<lokalpruefer::Ausstattung>(
                                          Fehlschlag(std::string(lokalpruefer::TextNichtInstalliert)));
  if (!s) {
    j["meldung"] = s.error().Text();
    return j;
  }
  j["installiert"] = true;
  if (!s->mustang.empty()) j["mustang"] = s->mustang;
  if (!s->java.empty()) j["java"] = s->java;
  return j;
}

Ergebnis<vorgang::Validierung> App::lokalPruefenIntern(std::stop_token halt, const vorgang::Dienst& dienst,
                                                       int64_t vorgangId, int64_t dateiId) const {
  return std::move(lokalPruefenStapel(halt, dienst, vorgangId, {dateiId}).front());
}

// Returns one result per ID in the order of dateiIds, each a record or a failure of its own, so
// one bad file does not stop the others. It loads the files, merges remembered and fresh results,
// then saves. With gemerkte set, a result remembered under the file's SHA-256 replaces a run of
// the checker.
std::vector<Ergebnis<vorgang::Validierung>> App::lokalPruefenStapel(std::stop_token halt,
                                                                    const vorgang::Dienst& dienst, int64_t vorgangId,
                                                                    const std::vector<int64_t>& dateiIds,
                                                                    bool gemerkte) const {
  std::vector<Ergebnis<vorgang::Validierung>> aus(dateiIds.size(), Fehlschlag(std::string()));
  std::vector<vorgang::Pruefdatei> dateien;
  std::vector<lokalpruefer::Pruefling> pruefling;
  // Maps an index in `dateien` back to its index in dateiIds. If the first of three files cannot
  // be loaded, `dateien` holds the other two and platz is {1, 2}.
  std::vector<size_t> platz;
  // Files already checked: their place among `dateien` and their result.
  std::vector<std::pair<size_t, validator::Ergebnis>> schon;
  for (size_t i = 0; i < dateiIds.size(); ++i) {
    auto datei = dienst.Pruefdatei(vorgangId, dateiIds[i]);
    if (!datei) {
      aus[i] = Fehlschlag(datei.error());
    } else if (!lokal_) {
      aus[i] = Fehlschlag(std::string(lokalpruefer::TextNichtInstalliert));
    } else if (auto g = gemerkte ? pdfaErgebnisNehmen(datei->first.Datei.SHA256) : std::nullopt) {
      schon.emplace_back(dateien.size(), std::move(*g));
      dateien.push_back(std::move(datei->first));
      platz.push_back(i);
    } else {
      pruefling.push_back({datei->first.Name, std::move(datei->second)});
      dateien.push_back(std::move(datei->first));
      platz.push_back(i);
    }
  }
  // From here on lokal_ is not null: a file gets into `dateien` only past the check for it above.
  if (dateien.empty()) return aus;
  // All files of the case still to check in one start of the checker; the
  // results in the order of `dateien`.
  auto gelaufen = pruefling.empty() ? std::vector<validator::Ergebnis>() : lokal_->PruefenStapel(halt, pruefling);
  std::vector<validator::Ergebnis> ergebnisse;
  ergebnisse.reserve(dateien.size());
  // Merges both sources by position: k runs over `dateien`, s over schon, g over gelaufen. With
  // three files of which only the second was remembered, schon holds place 1 and gelaufen two
  // results; the order becomes first run, remembered, second run. This works because schon was
  // filled in rising order of place.
  for (size_t k = 0, s = 0, g = 0; k < dateien.size(); ++k) {
    if (s < schon.size() && schon[s].first == k) ergebnisse.push_back(std::move(schon[s++].second));
    else if (g < gelaufen.size()) ergebnisse.push_back(std::move(gelaufen[g++]));
  }
  std::string mustang;
  if (auto stand = lokal_->Stand()) mustang = stand->mustang;
  for (size_t k = 0; k < ergebnisse.size(); ++k) {
    const auto& e = ergebnisse[k];
    auto& ziel = aus[platz[k]];
    if (e.Fehlerart == validator::FehlerNichtInstalliert) {
      ziel = Fehlschlag(e.Meldung);
      continue;
    }
    // A check cancelled by the end of the program or by an exchange of the
    // database says nothing about the file: it is not recorded.
    if (e.Fehlerart == validator::FehlerAbgebrochen) {
      ziel = Fehlschlag(e.Meldung);
      continue;
    }
    auto gespeichert = dienst.ValidierungSpeichern(Validierungsdatensatz(
        vorgangId, dateien[k], e, "lokal", std::string(rechnung::text::Trimmen("Zelto lokal (Mustang) " + mustang)),
        false));
    if (!gespeichert)
      ziel = Fehlschlag(Fehlerf("Das Prüfergebnis konnte nicht gespeichert werden: %w", gespeichert.error()));
    else
      ziel = std::move(*gespeichert);
  }
  return aus;
}

Ergebnis<Json> App::LokalPruefen(int64_t vorgangId, int64_t dateiId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto v = lokalPruefenIntern(halt_.get_token(), *(*s)->vorgang, vorgangId, dateiId);
  if (!v) return Fehlschlag(v.error());
  return Validierungsansicht(*v);
}

Ergebnis<Json> App::PruefbareDateien(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto l = (*s)->vorgang->PruefbareDateien(vorgangId);
  if (!l) return Fehlschlag(l.error());
  Json j = Json::array();
  for (const auto& p : *l) j.push_back(vorgang::ZuJson(p));
  return j;
}

Ergebnis<Json> App::ValidierungLaden(int64_t vorgangId, int64_t validierungId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto v = (*s)->vorgang->ValidierungLaden(vorgangId, validierungId);
  if (!v) return Fehlschlag(v.error());
  return Validierungsansicht(*v);
}

Ergebnis<Json> App::Validierungen(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto l = (*s)->vorgang->Validierungen(vorgangId);
  if (!l) return Fehlschlag(l.error());
  Json j = Json::array();
  for (const auto& v : *l) j.push_back(vorgang::ZuJson(v));
  return j;
}

// Writes the stored answer unchanged to a path from the save dialog. The log entry follows the
// write, and a failure to log is ignored because the file is already there.
Ergebnis<std::string> App::ValidierungBerichtSpeichern(int64_t vorgangId, int64_t validierungId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto v = (*s)->vorgang->ValidierungLaden(vorgangId, validierungId);
  if (!v) return Fehlschlag(v.error());
  if (v->Antwort.empty())
    return Fehlschlag(
        "Zu dieser Prüfung gibt es keine Antwort des Dienstes (technisch fehlgeschlagen oder manuell erfasst).");
  // yyyy-mm-dd_hh-mm from the record's time.
  std::string zeit = v->Zeitpunkt.substr(0, 16);
  // The part T07:08 becomes _07-08. The colon has to go because Windows does not allow it in file
  // names.
  for (char& c : zeit) {
    if (c == ':') c = '-';
    if (c == 'T') c = '_';
  }
  std::string vorschlag = dateiname::Bereinigen(dateien::OhneEndung(v->Dateiname) + "_Pruefbericht_" + zeit + ".json");
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("Prüfbericht speichern unter", oeffnen::Sicherungsordner(), vorschlag,
                                       {{"Prüfbericht (JSON)", {"*.json"}}});
  if (!ziel) return Fehlschlag(ziel.error());
  // No path chosen is a success with an empty string: nothing is written or logged.
  if (ziel->empty()) return std::string();
  std::error_code ec;
  // symlink_status does not follow links, so even a link whose target is missing counts as
  // existing and is refused.
  if (fs::exists(fs::symlink_status(*ziel, ec)))
    return Fehlschlag("Die Datei gibt es schon – bitte einen anderen Namen wählen.");
  if (auto w = dateien::NeuSchreiben(*ziel, v->Antwort); !w) return Fehlschlag(w.error());
  protokoll::Eintrag e;
  e.Aktion = "pruefbericht_gespeichert";
  e.Objekt = "vorgang";
  e.ObjektID = vorgangId;
  e.VorgangID = vorgangId;
  e.Ergebnis = "ok";
  e.Details = JsonSortiert{{"validierung", validierungId}, {"ziel", *ziel}};
  (void)protokoll::Schreiben(*(*s)->db->DB, zeit::Jetzt(), e);
  return *ziel;
}

// ------------------------------------------------------------ background check

void App::autoPruefen(const Stand& w, int64_t vorgangId, const std::vector<vorgang::Ausgabe>& ausgaben) const {
  // The hook is called first, whether or not a checker is installed; only the thread further down
  // depends on the checker.
  if (autoPruefen_) autoPruefen_(vorgangId, ausgaben);
  if (!lokal_ || !lokal_->Installiert() || ausgaben.empty() || !w || !w->db) return;
  auto h = std::make_shared<Hintergrund>();
  // Only an address to compare with; the thread's copy of w is what keeps the wiring alive.
  h->db = w->db.get();
  {
    // The test and the entry in the list share one lock, so hintergrundAbbrechen cannot run
    // between them and miss this run.
    std::lock_guard<std::mutex> l(hintergrundMutex_);
    // An exchange that came first has cancelled what ran on this database;
    // nothing new starts on it.
    if (halt_.stop_requested() || stand()->db.get() != h->db) return;
    hintergrund_.push_back(h);
  }
  // Detached, so nothing can join it: hintergrund_ is the only way to wait for it, and the App
  // must outlive it. The lambda is mutable because it moves its captures on.
  std::thread([this, h, w, vorgangId, ausgaben]() mutable {
    hintergrundLauf(std::move(h), std::move(w), vorgangId, std::move(ausgaben));
  }).detach();
}

// Checks the outputs, logs failures in the database of w and sends the page one event with the
// records that were stored. alle and ausgaben share their index.
void App::hintergrundLauf(std::shared_ptr<Hintergrund> h, Stand w, int64_t vorgangId,
                          std::vector<vorgang::Ausgabe> ausgaben) const {
  Json ergebnisse = Json::array();
  // The outputs one after the other in one start of the checker.
  std::vector<int64_t> ids;
  for (const auto& a : ausgaben) ids.push_back(a.Datei.ID);
  auto alle = h->halt.stop_requested() ? std::vector<Ergebnis<vorgang::Validierung>>()
                                       : lokalPruefenStapel(h->halt.get_token(), *w->vorgang, vorgangId, ids, true);
  for (size_t i = 0; i < alle.size(); ++i) {
    const auto& a = ausgaben[i];
    const auto& v = alle[i];
    if (h->halt.stop_requested()) break;
    if (!v) {
      protokoll::Eintrag e;
      e.Aktion = "lokale_pruefung_fehler";
      e.Objekt = "vorgang";
      e.ObjektID = vorgangId;
      e.VorgangID = vorgangId;
      e.Ergebnis = "fehler";
      e.Details = JsonSortiert{{"datei", a.Dateiname}, {"fehler", v.error().Text()}};
      (void)protokoll::Schreiben(*w->db->DB, zeit::Jetzt(), e);
      continue;
    }
    ergebnisse.push_back(Json{{"datei", v->Dateiname}, {"status", v->Status}, {"fehler", v->Fehler}, {"id", v->ID}});
  }
  // Cancelled: the page shows another database by now, or none.
  if (!h->halt.stop_requested())
    const_cast<plattform::Ereignisse&>(ereignisse_)
        .Senden("zelto:geprueft", Json{{"vorgangId", vorgangId}, {"ergebnisse", std::move(ergebnisse)}});
  // Gives up this thread's hold on the wiring before the entry disappears, so whoever waited in
  // hintergrundWarten does not find the database still held by this run.
  w.reset();
  std::lock_guard<std::mutex> l(hintergrundMutex_);
  hintergrund_.remove(h);
  // Still under the mutex: a waiter cannot return from its wait, and perhaps destroy the condition
  // variable, before this call is finished.
  hintergrundEnde_.notify_all();
}

// Asks the runs on db to stop, or all runs if db is null, and does not wait for them. The entries
// stay until each thread removes its own, so only hintergrundWarten tells when they are over.
void App::hintergrundAbbrechen(const store::Store* db) const {
  std::lock_guard<std::mutex> l(hintergrundMutex_);
  for (const auto& h : hintergrund_)
    if (!db || h->db == db) h->halt.request_stop();
}

// Cancels nothing itself, so without hintergrundAbbrechen it lasts as long as the checks do.
// Called from a background run it would never return, as that run's own entry keeps the list from
// becoming empty.
void App::hintergrundWarten() const {
  std::unique_lock<std::mutex> l(hintergrundMutex_);
  hintergrundEnde_.wait(l, [this] { return hintergrund_.empty(); });
}

// Binds the page's method names to the methods above. Arguments are read by position, and the
// first one that fails is reported instead of calling the method.
void App::registrierenLokalpruefer() {
  methoden_["LokalPrueferStand"] = [this](const Json&) { return LokalPrueferStand(); };
  methoden_["LokalPruefen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "LokalPruefen");
    auto datei = Arg<int64_t>(a, 1, "LokalPruefen");
    if (!id) return Fehlschlag(id.error());
    if (!datei) return Fehlschlag(datei.error());
    return LokalPruefen(*id, *datei);
  };
  methoden_["PruefbareDateien"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "PruefbareDateien");
    if (!id) return Fehlschlag(id.error());
    return PruefbareDateien(*id);
  };
  methoden_["ValidierungLaden"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "ValidierungLaden");
    auto v = Arg<int64_t>(a, 1, "ValidierungLaden");
    if (!id) return Fehlschlag(id.error());
    if (!v) return Fehlschlag(v.error());
    return ValidierungLaden(*id, *v);
  };
  methoden_["Validierungen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "Validierungen");
    if (!id) return Fehlschlag(id.error());
    return Validierungen(*id);
  };
  methoden_["ValidierungBerichtSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "ValidierungBerichtSpeichern");
    auto v = Arg<int64_t>(a, 1, "ValidierungBerichtSpeichern");
    if (!id) return Fehlschlag(id.error());
    if (!v) return Fehlschlag(v.error());
    auto pfad = ValidierungBerichtSpeichern(*id, *v);
    if (!pfad) return Fehlschlag(pfad.error());
    return Json(*pfad);
  };
}

}  // namespace zelto::app
