#pragma once
// The bound application object: the one method table that the window and the
// loopback bridge call by name, the wiring of the open data area, start-up,
// database exchange, tenants, settings methods, recovery and the shutdown
// control.
//
// Concurrency: the open database, the data locations and the services form one
// immutable wiring (Verdrahtung) behind a shared_ptr. Every call takes a
// snapshot and works on it to its end; an exchange builds a new wiring and
// swaps the pointer. An old database is closed only when the last call that
// still holds it has finished, so no call ever touches a closed handle.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "app/zeitgeber.h"
#include "internal/appdirs/appdirs.h"
#include "internal/archiv/archiv.h"
#include "internal/archiv/auslieferung.h"
#include "internal/basis/eingebettet.h"
#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/deepscan/deepscan.h"
#include "internal/einstellung/einstellung.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/mandant/mandant.h"
#include "internal/online/online.h"
#include "internal/partner/partner.h"
#include "internal/pruefbericht/bericht.h"
#include "internal/store/store.h"
#include "internal/versand/versand.h"
#include "internal/vorgang/vorgang.h"
#include "plattform/schnittstellen.h"

namespace zelto::app {

namespace hilfe {
struct Wiederherstellungsvermerk;
}

// The one shared not-ready error (callers may test for it with Fehler::Ist).
extern const Fehler ErrNichtBereit;
// The answer of a bound method whose feature is not part of this version yet.
extern const Fehler ErrNichtVerfuegbar;

struct Wiederaufnahme {
  int64_t archivTemp = 0, archivVerwaist = 0, ausgabeTemp = 0, versandUnklar = 0;
  // What the start did with a restore or a reset that a kill interrupted
  // (empty: none).
  std::string wiederherstellung, zuruecksetzen;
  // Copies into the output folder that a kill interrupted: made now from the
  // archive, or still missing (the case's "Ausgeben" makes them).
  int64_t ausgabeNachgeholt = 0, ausgabeOffen = 0;
};
Json ZuJson(const Wiederaufnahme& w);

struct Verdrahtung {
  appdirs::Orte orte;
  std::shared_ptr<store::Store> db;  // null while no database is open
  std::optional<Fehler> startFehler;
  std::shared_ptr<const archiv::Dienst> archiv;
  std::shared_ptr<const einstellung::Dienst> einstellung;
  std::shared_ptr<const versand::Dienst> versand;
  std::shared_ptr<const vorgang::Dienst> vorgang;
  std::shared_ptr<const partner::Dienst> partner;
  mandant::Verzeichnis mandanten;
  mandant::Mandant mandant;
  bool uebungAktiv = false;
  Wiederaufnahme wiederaufnahme;

  // Drops the database and every service wired onto it.
  void ohneDatenbank();
};
using Stand = std::shared_ptr<const Verdrahtung>;

// The end-video configuration, fixed in the build.
struct TrailerKonfig {
  std::string startVideo = "videos/start.mp4";
  std::string endeVideo = "videos/ende.mp4";
  bool ton = true;
  bool startUeberspringen = true;
  bool endeUeberspringen = false;
  std::string titel = "Zelto Software";
  std::string untertitel = "E-Rechnungen aus PDF";
  std::string webseite = "https://zelto.example";
};
Json ZuJson(const TrailerKonfig& t);

// The result of importing one file (drop, watched folder, file dialog).
struct Importmeldung {
  std::string Datei;  // the file's base name
  bool OK = false;    // a case holds the file (new or known)
  bool Neu = false;   // a new case was created
  int64_t VorgangID = 0;
  std::string Text;   // German message for the user
  bool Wartet = false;  // a file of the watched folder not taken yet; the text says why
};
// {"datei", "ok", "neu", "vorgangId" (left out when 0), "text", "wartet" (only when true)}
Json ZuJson(const Importmeldung& m);
Json ZuJson(const std::vector<Importmeldung>& liste);

// The watched import folder: at most one loop per App, started and stopped
// under `mu`. The loop itself is defined with the folder feature.
struct OrdnerWaechter {
  struct Lauf;
  std::mutex mu;
  std::shared_ptr<Lauf> lauf;  // absent when no loop runs
  std::string ordner;          // the folder of the loop last started
  // What a file looked like at a scan.
  struct Stand {
    uint64_t geraet = 0, knoten = 0;
    int64_t groesse = 0, geaendert = 0, status = 0;
    bool operator==(const Stand&) const = default;
  };
  std::mutex festMu;
  // Files whose move out of the folder failed, with what they looked like
  // then: they are not imported again until they change.
  std::map<std::string, Stand> festgehalten;
  // Every PDF of the last scan as it was then: a file is imported only when
  // it is unchanged since (a writer may pause for longer than the rest time).
  std::map<std::string, Stand> gesehen;
  // Since when each file has been seen in its present state: a file whose
  // modification time lies ahead of the clock rests from then on.
  std::map<std::string, std::pair<Stand, std::chrono::steady_clock::time_point>> seit;
  // PDFs whose writer is not done yet or that are not whole yet, and since
  // when a scan saw them so.
  std::map<std::string, std::chrono::steady_clock::time_point> unvollstaendig;
  // Files that are no PDF, announced once: the state they had then and the
  // checksum of their content. Kept in the data area ("ordner-gemeldet.json"),
  // so that a start does not announce them again.
  struct Gemeldet {
    Stand stand;
    std::string sha256;
  };
  std::map<std::string, Gemeldet> gemeldet;
  std::string gemeldetFuer;  // the folder `gemeldet` was read for
  // PDFs the import page was told are still waiting, in the state they had then.
  std::map<std::string, Stand> wartend;
  // The tick of the loop, the rest time of a file and how long a PDF that is
  // not done or not whole is waited for (tests shorten them).
  std::chrono::milliseconds takt{5000}, ruhe{3000}, aufgabe{std::chrono::minutes(10)};
  // The rest time of a file whose writer the folder watch saw close it: the
  // loop scans that long after the last event, so a whole file is taken
  // within about that time of its last write.
  std::chrono::milliseconds ruheGeschlossen{1000};
};

// The view of one stored validation for the page: the record without its raw
// answer, the answer's messages with the fields they concern, the rule counts
// and the checker's own report.
Json Validierungsansicht(const vorgang::Validierung& v);
// The record of one check of a case file: the checked file and the result,
// with the way ("lokal", "api", "web"), the checker or service and whether the
// check may have reached an outside service.
vorgang::Validierung Validierungsdatensatz(int64_t vorgangId, const vorgang::Pruefdatei& datei,
                                          const validator::Ergebnis& e, const std::string& weg,
                                          const std::string& dienst, bool erreicht);

class App : public plattform::Gebunden {
 public:
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- what the transports set and call
  void SetzeDialoge(plattform::Dialoge* d) { dialoge_ = d; }
  // How to quit the program (window or bridge); called outside every lock.
  void SetzeBeenden(std::function<void()> f) { quit_ = std::move(f); }
  // How to open an address in the browser (tests replace it).
  void SetzeUrlOeffnen(std::function<Ergebnis<>(const std::string&)> f) { urlOeffnen_ = std::move(f); }
  // How to open a file with its default program (tests replace it).
  void SetzeDateiOeffnen(std::function<Ergebnis<>(const std::string&)> f) { dateiOeffnen_ = std::move(f); }
  // The embedded front-end files; printing copies the style sheets and fonts.
  void SetzeFrontend(const eingebettet::Dateien* d) { frontend_ = d; }
  plattform::Ereignisse& Ereignisse() { return ereignisse_; }
  TrailerKonfig& Trailerkonfiguration() { return trailer_; }

  // Start hook: finds the data locations, loads the tenants, opens the database.
  void starten();
  // Shutdown hook: releases the database.
  void beenden();
  // Before-close hook: true keeps the window open (the end video plays).
  bool vorDemSchliessen();
  // Drop hook: files dropped on the window (the coordinates are not used).
  void dateienAbgelegt(int x, int y, const std::vector<std::string>& pfade);
  // The asset paths "/original/<case>" and "/ausgabe/<case>/<output>" for
  // GET and HEAD; both transports call it (byte ranges are theirs). Files
  // come as open descriptors, verified once per change of the file.
  plattform::AssetAntwort Asset(std::string_view methode, std::string_view pfad) const;
  plattform::AssetQuelle AssetQuelle() const {
    return [this](std::string_view m, std::string_view p) { return Asset(m, p); };
  }

  std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& argumente) override;
  // Every name of the method table, sorted (the check that the front end
  // calls no unknown method reads it).
  std::vector<std::string> Methodennamen() const;

  // --- shared helpers of the shell for every subsystem
  Stand stand() const;
  // The wiring when a database is open, else the not-ready error.
  Ergebnis<Stand> bereit() const;
  // An audit entry of object kind "system" straight on the open database;
  // nothing without one; failures are ignored.
  void systemProtokoll(const std::string& aktion, const std::string& ergebnis, const JsonSortiert& details);
  void mandantProtokollieren(const std::string& aktion, const JsonSortiert& details) {
    systemProtokoll(aktion, "ok", details);
  }
  // Imports each path as a case; one message per path, in order.
  std::vector<Importmeldung> importieren(const std::vector<std::string>& pfade) const;
  // Imports one path; with `gesehen`, only the very file a folder scan saw
  // there. `ausgetauscht` tells that it was not, or that it changed while it
  // was copied (the file is left alone; a scan takes it again later).
  // `vermerk` goes into the case's own transaction (vorgang::Dienst::Importieren).
  Importmeldung importiereDatei(const std::string& pfad, std::optional<archiv::Kennung> gesehen = std::nullopt,
                                bool* ausgetauscht = nullptr, const vorgang::Vermerk& vermerk = nullptr) const;
  // The current drop target: "pruefen" while the check page is shown, else "".
  std::string ablageZiel() const;
  // Checks the first dropped path and reports through "zelto:datei-geprueft".
  void pruefAblage(const std::vector<std::string>& pfade);
  // One scan of the watched folder.
  void ordnerEinlesen(const std::string& ordner) { ordnerEinlesen(ordner, nullptr); }
  // Tests: the tick, the rest time and the time a PDF not done or not whole
  // is waited for.
  void SetzeOrdnerFristen(std::chrono::milliseconds takt, std::chrono::milliseconds ruhe,
                          std::chrono::milliseconds aufgabe) {
    std::lock_guard<std::mutex> l(waechter_.festMu);
    waechter_.takt = takt;
    waechter_.ruhe = ruhe;
    waechter_.aufgabe = aufgabe;
  }
  // Whether a watched-folder loop runs, and on which folder.
  std::optional<std::string> ordnerLaeuft() {
    std::lock_guard<std::mutex> l(waechter_.mu);
    if (!waechter_.lauf) return std::nullopt;
    return waechter_.ordner;
  }
  // Backup, restore, reset, export and the schema change before a backup run
  // one at a time: this lock is only ever tried, and a second one is refused.
  std::unique_lock<std::mutex> datenbereichVersuchen() {
    return std::unique_lock<std::mutex>(datenbereich_, std::try_to_lock);
  }
  // The exclusive data lock: only ever tried, never waited for.
  std::unique_lock<std::mutex> datenSperreVersuchen() { return std::unique_lock<std::mutex>(datenSperre_, std::try_to_lock); }
  // A step that changes the data area's books or files (a release, an
  // output, an import, a save) against an exchange of the data area itself
  // (restore, reset, tenant switch, practice environment): while an exchange
  // runs, none begins (the lock is not held; tauschGrund() says why), and an
  // exchange waits for those already running. Only tried, never waited for.
  std::shared_lock<std::shared_timed_mutex> aenderungVersuchen();
  // Why a change is refused now.
  Fehler tauschGrund() const;

  // Database exchange: stops the watched folder, releases the old database,
  // re-roots on `orte`, creates the folders and opens (after a backup with
  // `nachSicherung`). `aendern` adjusts the new wiring (tenant, practice flag)
  // before it is published. Failures become the start error. Every exchange
  // (practice environment, restore, reset, backup before a migration) runs
  // under the exclusive data lock: the caller passes the lock it took with
  // datenSperreVersuchen(), and without it nothing happens.
  Ergebnis<> austauschen(const std::unique_lock<std::mutex>& datenSperre, const appdirs::Orte& orte,
                         bool nachSicherung, const std::function<void(Verdrahtung&)>& aendern);
  // The files of the data area themselves replaced (restore, reset): `tauschen`
  // runs once the old database is closed for good and before the new one
  // opens. When it fails, or when the new database does not open and
  // `zurueckWennNichtOffen` holds, `zurueck` puts the previous files back and
  // the previous database is opened again. The error returned is the one of
  // `tauschen` or of opening.
  struct Dateitausch {
    std::function<Ergebnis<>()> tauschen;
    std::function<void()> zurueck;
    bool zurueckWennNichtOffen = false;
  };
  Ergebnis<> austauschen(const std::unique_lock<std::mutex>& datenSperre, const appdirs::Orte& orte,
                         bool nachSicherung, const std::function<void(Verdrahtung&)>& aendern,
                         const Dateitausch& tausch);

  // --- bound methods of the shell
  Json Status() const;
  Ergebnis<Json> Mandanten() const;
  Ergebnis<Json> MandantAnlegen(const std::string& name);
  Ergebnis<Json> MandantUmbenennen(int64_t id, const std::string& name);
  Ergebnis<> MandantWechseln(int64_t id);
  Ergebnis<> mandantUmbenennen(int64_t id, const std::string& name);
  Ergebnis<Json> ProtokollListe(const std::string& objekt, int64_t limit) const;
  Ergebnis<Json> ProtokollPruefen() const;
  Ergebnis<Json> ArchivPruefen() const;
  Ergebnis<Json> EinstellungenLaden() const;
  Ergebnis<Json> FirmaSpeichern(const Json& firma);
  Ergebnis<Json> ImportEinstellungSpeichern(const Json& import);
  Ergebnis<Json> AusgabeEinstellungSpeichern(const Json& ausgabe);
  Ergebnis<std::string> OrdnerWaehlen();
  Ergebnis<std::string> AusgabeordnerWaehlen();
  Ergebnis<Json> PDFImportieren();
  Ergebnis<Json> VorgaengeListe(const std::string& suche, const std::string& filter, int64_t hoechstens = 0) const;
  // The count and gross sums per currency of what VorgaengeListe returns for
  // the same search and filter (the footer of a list drawn a page at a time).
  Ergebnis<Json> VorgaengeSummen(const std::string& suche, const std::string& filter) const;
  Ergebnis<Json> VorgangLaden(int64_t id) const;
  Ergebnis<> OriginalOeffnen(int64_t id);
  // Drafts and the case's way through recognition (app_vorgang.cpp).
  // {vorhanden, entwurf?}; with `mitVorgang` also the case as VorgangLaden
  // gives it ("vorgang"), read in the same go, so that a page opening a case
  // needs one call for both.
  Ergebnis<Json> EntwurfLaden(int64_t id, bool mitVorgang = false) const;
  Ergebnis<Json> ErkennungSpeichern(int64_t id, const Json& rohdaten, bool ersetzen) const;
  Ergebnis<Json> EntwurfSpeichern(int64_t id, int64_t version, const Json& daten, const Json& felder) const;
  Ergebnis<Json> Textseiten(int64_t id) const;
  Ergebnis<Json> Deuten(const std::string& art, const std::vector<std::string>& texte) const;
  Ergebnis<Json> Pruefen(const Json& daten) const;
  Ergebnis<> VorgangVerwerfen(int64_t id, const std::string& grund) const;
  Ergebnis<> VorgangWiederAufnehmen(int64_t id) const;
  // Copies a file for the user to open (an archived file is never handed out
  // itself): an earlier copy at `ziel` is made writable and overwritten.
  static Ergebnis<> kopieren(const std::string& quelle, const std::string& ziel);
  // The folder "ansicht" of the per-user temp folder, created for the owner
  // only; copies to be opened with the default program go there.
  static Ergebnis<std::string> ansichtOrdner(const Verdrahtung& w);
  void AblageZielSetzen(const std::string& ziel);
  // Signatures: the certificate's state, creating and exporting it, and the
  // signature light of an archived file.
  Ergebnis<Json> SignaturStand() const;
  Ergebnis<Json> SignaturZertifikatErzeugen();
  Ergebnis<std::string> SignaturZertifikatSpeichern();
  Ergebnis<Json> SignaturAmpel(int64_t dateiId) const;
  // The lights of several archived files in one call (the rows of a list as
  // drawn): {"lichter": {id: light}, "fehler": {id: sentence}}.
  static constexpr size_t kAmpelnJeRuf = 500;
  Ergebnis<Json> SignaturAmpeln(const std::vector<int64_t>& dateiIds) const;
  // The key's name of the data area of a wiring.
  static std::string signaturGeheim(const Verdrahtung& w);
  // The clock of the signature methods (tests set another).
  void SetzeUhr(zeit::Uhr u) { uhr_ = std::move(u); }
  zeit::Zeitpunkt jetzt() const { return uhr_ ? uhr_() : zeit::Jetzt(); }

  // The check page (app_pruefen.cpp): any e-invoice file checked without
  // storing anything; the last report is kept for saving and converting.
  Ergebnis<pruefbericht::Bericht> pruefeDatei(const std::string& pfad);
  // `schon`: the local checker's answer on these very bytes, when one is at
  // hand; it is not asked again.
  Ergebnis<pruefbericht::Bericht> pruefeDaten(const std::string& name, std::string bytes,
                                              const validator::Ergebnis* schon = nullptr);
  // None when the dialog was cancelled.
  Ergebnis<std::optional<pruefbericht::Bericht>> PruefDateiWaehlen();
  Ergebnis<std::string> PruefBerichtSpeichern();
  Ergebnis<pruefbericht::Bericht> ValidierungBericht(int64_t vorgangId, int64_t validierungId);
  // `entfernt` gets the names of the original's attachments that the copy
  // does not carry.
  Ergebnis<std::optional<pruefbericht::Bericht>> PruefPDFAUmwandeln(std::vector<std::string>* entfernt = nullptr);
  // The PDF/A rules the local checker finds `pdf` failing, each as a short
  // German line; empty when it passes or no checker is installed.
  std::vector<std::string> pdfaVerstoesse(std::string_view pdf) const;
  // The same from an answer of the local checker.
  static std::vector<std::string> pdfaVerstoesse(const validator::Ergebnis& e);
  // The last report, if any (read under the check-state lock).
  std::shared_ptr<const pruefbericht::Bericht> letzterBericht() const;

  Ergebnis<std::string> BerichtPDFSpeichern(const std::string& html, const std::string& klasse,
                                            const std::string& name);
  // Backup and restore (app_sicherung.cpp).
  Ergebnis<std::string> SicherungPasswortErzeugen() const;
  Ergebnis<Json> SicherungStand() const;
  Ergebnis<Json> SicherungErstellen(const std::string& passwort);
  Ergebnis<std::string> SicherungDateiWaehlen();
  Ergebnis<Json> SicherungPruefen(const std::string& pfad, const std::string& passwort) const;
  Ergebnis<Json> SicherungWiederherstellen(const std::string& pfad, const std::string& passwort,
                                           bool andererMandantBestaetigt);
  Ergebnis<Json> sicherungErstellenNach(const std::string& ziel, const std::string& passwort);
  // The full data export (app_export.cpp): the save dialog, the proposed
  // name and the export into a chosen path.
  Ergebnis<Json> ExportErstellen();
  std::string exportName() const;
  Ergebnis<Json> exportNach(const std::string& ziel);
  // Reset of data areas (app_zuruecksetzen.cpp).
  Ergebnis<Json> ZuruecksetzenUmfang() const;
  Ergebnis<> ZuruecksetzenPasswortPruefen(const std::string& passwort, const Json& bereiche);
  Ergebnis<Json> Zuruecksetzen(const std::string& passwort, const Json& bereiche);
  // The reset password's salt and digest (Base64); the build values unless set.
  void SetzeZuruecksetzenPasswort(std::string salz, std::string hash) {
    resetSalz_ = std::move(salz);
    resetHash_ = std::move(hash);
  }
  // The pause after a wrong reset password (tests shorten it only where they
  // do not measure it).
  void SetzeZuruecksetzenPause(std::chrono::milliseconds p) { resetPause_ = p; }
  // Tests disturb single file moves of a restore, reset, backup or export
  // with it (called before the move).
  void SetzeTauschStoerung(std::function<Ergebnis<>(const std::string&, const std::string&)> f) {
    tauschStoerung_ = std::move(f);
  }
  // Tests: called once the backup's files are in place and recorded so.
  void SetzeWiederherstellungsHaken(std::function<void()> f) { wiederherstellungsHaken_ = std::move(f); }
  // Tests: called at named steps of restore, reset and output
  // ("wiederherstellung_protokolliert", "zuruecksetzen_eingesetzt",
  // "zuruecksetzen_protokolliert", "ausgabe_archiviert", "ausgabe_kopiert").
  void SetzeSchrittHaken(std::function<void(const std::string&)> f) { schrittHaken_ = std::move(f); }
  Json Trailer() const { return ZuJson(trailer_); }
  Ergebnis<> WebseiteOeffnen();
  void EndeVideoLaeuft(double sekunden);
  void Beenden();

  // --- bound methods of partner assignment and master-data completion (app_partner.cpp)
  Ergebnis<Json> ZuordnungVorschlagen(int64_t vorgangId, const std::string& vorgabe) const;
  Ergebnis<Json> Zuordnen(int64_t vorgangId, int64_t version, const std::string& richtung, int64_t partnerId,
                          const std::string& rolle, const std::string& grund) const;
  Ergebnis<Json> PartnerNeuZuordnen(int64_t vorgangId, int64_t version, const std::string& richtung,
                                    const std::string& rolle, const Json& daten) const;
  Ergebnis<Json> StammdatenErgaenzen(int64_t vorgangId, int64_t version) const;
  // --- bound methods of the partner page (app_partner.cpp)
  Ergebnis<Json> PartnerSuchen(const std::string& suche, const std::string& rolle) const;
  // {"partner", "historie": its audit entries, newest first}
  Ergebnis<Json> PartnerLaden(int64_t id) const;
  // Id 0 creates. The answer is one of {"partner"}, {"felder", "meldung"} or
  // {"meldung"} (changed meanwhile); other failures are errors.
  Ergebnis<Json> PartnerSpeichern(int64_t id, int64_t version, const Json& daten) const;
  Ergebnis<Json> PartnerRolleErgaenzen(int64_t id, int64_t version, const std::string& rolle) const;
  Ergebnis<Json> PartnerZusammenfuehren(int64_t zielId, int64_t zielVersion, int64_t quelleId,
                                        int64_t quelleVersion) const;

  // --- bound methods of the release (app_freigabe.cpp)
  Ergebnis<Json> FreigabePruefen(int64_t vorgangId, const std::string& art, const std::string& profil) const;
  Ergebnis<Json> Freigeben(int64_t vorgangId, int64_t version, const std::string& art, const std::string& profil,
                           const std::vector<std::string>& bestaetigt) const;
  Ergebnis<> FreigabeAufheben(int64_t vorgangId, const std::string& grund) const;
  // --- bound methods of the output (app_ausgabe.cpp)
  Ergebnis<Json> AusgabePlanen(int64_t vorgangId) const;
  // `seitenbilder`: list of {"jpeg","breite","hoehe"}, JPEG as Base64 or data URL.
  Ergebnis<Json> Ausgeben(int64_t vorgangId, const Json& seitenbilder) const;
  // Starts the background check of the files of a first output and returns
  // at once. Until the checking service is wired in, only the hook set here
  // (for tests) hears of it.
  void autoPruefen(int64_t vorgangId, const std::vector<vorgang::Ausgabe>& ausgaben) const;
  void SetzeAutoPruefen(std::function<void(int64_t, const std::vector<vorgang::Ausgabe>&)> f) {
    autoPruefen_ = std::move(f);
  }
  // Copies the outputs into `ordner`, each reported on its own; with
  // `nachholen`, one whose copy is there already is left out. `vollstaendig`
  // tells whether every copy is in place.
  Json ausgabeKopieren(const Verdrahtung& w, int64_t vorgangId, const std::vector<vorgang::Ausgabe>& ausgaben,
                       const std::string& ordner, bool nachholen, bool* vollstaendig) const;
  // The copies that a kill kept from the output folder, made at a start.
  void ausgabenNachholen(const Verdrahtung& w, Wiederaufnahme& r) const;
  // --- bound methods of issued copies, handovers and the output files
  // (app_ausfertigung.cpp)
  Ergebnis<Json> Ausfertigungen(int64_t vorgangId) const;
  Ergebnis<Json> AusfertigungBereitstellen(int64_t vorgangId) const;
  Ergebnis<Json> UebergabeVermerken(int64_t vorgangId, int64_t nr, const std::string& weg,
                                    const std::string& notiz) const;
  Ergebnis<> NeueFassung(int64_t vorgangId, const std::string& grund) const;
  // "" when the dialog was cancelled.
  Ergebnis<std::string> AusfertigungSpeichernUnter(int64_t vorgangId, int64_t dateiId);
  Ergebnis<> AusfertigungOeffnen(int64_t vorgangId, int64_t dateiId);
  // An empty Importmeldung when the dialog was cancelled.
  Ergebnis<Json> KorrekturImportieren(int64_t vorgangId, const std::string& art);
  Ergebnis<std::string> AusgabeSpeichernUnter(int64_t vorgangId, int64_t ausgabeId);
  Ergebnis<std::string> AusgabeInOrdnerSpeichern(int64_t vorgangId, int64_t ausgabeId) const;
  Ergebnis<> AusgabeOeffnen(int64_t vorgangId, int64_t ausgabeId);

  // --- e-mail dispatch
  Ergebnis<Json> VersandEinstellungLaden() const;
  Ergebnis<Json> VersandEinstellungSpeichern(const Json& konto, const std::string& passwort);
  Ergebnis<> VersandPasswortEntfernen();
  Ergebnis<std::string> VersandVerbindungTesten();
  Ergebnis<std::string> VersandTestnachricht(const std::string& adresse);
  Ergebnis<Json> VersandVorbereiten(int64_t vorgangId) const;
  Ergebnis<Json> VersandSenden(int64_t vorgangId, const Json& auftrag);
  Ergebnis<Json> VersandListe(int64_t vorgangId) const;
  Ergebnis<Json> VersandKlaeren(int64_t vorgangId, int64_t versandId, bool angekommen, const std::string& notiz) const;
  Ergebnis<> VersandNachrichtOeffnen(int64_t vorgangId, int64_t versandId);
  // The keyring name of the SMTP password of the data area in use.
  static std::string versandGeheim(const Verdrahtung& w);
  // --- the practice environment (app_uebung.cpp)
  Json Uebungen() const;
  Ergebnis<> UebungStarten();
  Ergebnis<> UebungBeenden();
  Ergebnis<> UebungZuruecksetzen();
  Ergebnis<Json> UebungBelegLaden(const std::string& schluessel);
  Ergebnis<std::string> UebungsbelegeBereitlegen();
  // Writes the practice documents into a folder of their own and returns it
  // (also the start folder of the correction import while practising).
  Ergebnis<std::string> uebungsbelegeSchreiben() const;
  // Exchanges the open data area for the one in `ordner`, under the exclusive
  // data lock the caller holds. A database that does not open is no error
  // here: it becomes the start error that the status page shows.
  Ergebnis<> datenbereichOeffnen(const std::unique_lock<std::mutex>& sperre, const std::string& ordner,
                                 const std::function<void(Verdrahtung&)>& aendern);
  // The transmission of the dispatch service while practising: every
  // recipient is taken, no connection is opened.
  static mailer::Transmission simulierterVersand(const mailer::Account& konto,
                                                 const std::vector<std::string>& empfaenger, std::string_view roh);

  // The background check on the wiring the output was made on: it writes
  // into that database or not at all.
  void autoPruefen(const Stand& w, int64_t vorgangId, const std::vector<vorgang::Ausgabe>& ausgaben) const;

  // --- the local checker and the checks of a case's files (app_lokalpruefer.cpp)
  // The local checker's handle, made once at start (without one, the checker
  // counts as not installed).
  void SetzePruefer(std::shared_ptr<lokalpruefer::Pruefer> p) { lokal_ = std::move(p); }
  const std::shared_ptr<lokalpruefer::Pruefer>& lokal() const { return lokal_; }
  Ergebnis<Json> LokalPrueferStand() const;
  Ergebnis<Json> LokalPruefen(int64_t vorgangId, int64_t dateiId) const;
  Ergebnis<Json> PruefbareDateien(int64_t vorgangId) const;
  Ergebnis<Json> ValidierungLaden(int64_t vorgangId, int64_t validierungId) const;
  Ergebnis<Json> Validierungen(int64_t vorgangId) const;
  Ergebnis<std::string> ValidierungBerichtSpeichern(int64_t vorgangId, int64_t validierungId);
  // The local check of one file of a case, stored through `dienst`.
  Ergebnis<vorgang::Validierung> lokalPruefenIntern(std::stop_token halt, const vorgang::Dienst& dienst,
                                                    int64_t vorgangId, int64_t dateiId) const;
  // The local check of several files of one case in one run of the checker,
  // one result per file id in the same order.
  // With `gemerkte`, a file whose exact bytes the own PDF/A check of its
  // output has just checked takes that result instead of a second run.
  std::vector<Ergebnis<vorgang::Validierung>> lokalPruefenStapel(std::stop_token halt, const vorgang::Dienst& dienst,
                                                                 int64_t vorgangId,
                                                                 const std::vector<int64_t>& dateiIds,
                                                                 bool gemerkte = false) const;
  // Waits until every background check has ended (tests; shutdown).
  void hintergrundWarten() const;
  // --- the online check and the web check of a case file (app_validierung.cpp)
  Ergebnis<Json> ValidatorStand() const;
  Ergebnis<> ValidatorSchluesselSpeichern(const std::string& schluessel);
  Ergebnis<> ValidatorSchluesselEntfernen();
  Ergebnis<Json> ValidierungStarten(int64_t vorgangId, int64_t dateiId);
  void ValidierungAbbrechen();
  Ergebnis<std::string> WebpruefungVorbereiten(int64_t vorgangId, int64_t dateiId);
  Ergebnis<Json> WebpruefungErfassen(int64_t vorgangId, int64_t dateiId, const std::string& status,
                                     const std::string& notiz);
  // How to show a file selected in the file manager (tests replace it).
  void SetzeImOrdnerZeigen(std::function<Ergebnis<>(const std::string&)> f) { imOrdnerZeigen_ = std::move(f); }
  // --- bound methods of the sender templates (app_vorlage.cpp); each change
  // answers the fresh list
  Ergebnis<Json> Vorlagen() const;
  Ergebnis<Json> VorlageAktivSetzen(int64_t id, bool aktiv) const;
  Ergebnis<Json> VorlageRegelEntfernen(int64_t id, int64_t index) const;
  Ergebnis<Json> VorlageLoeschen(int64_t id) const;
  // The audit entry of a template change (object "system", the template's id
  // in the details), on the database the change was made on; a failure to
  // write it is ignored, the change stands.
  void vorlageProtokoll(const Verdrahtung& w, const std::string& aktion, int64_t vorlageId,
                        JsonSortiert details) const;

  // --- online services (app_online.cpp) and self-update (app_aktualisierung.cpp)
  Ergebnis<Json> OnlineStandLaden() const;
  Ergebnis<Json> EinwilligungSetzen(bool erteilt);
  Ergebnis<Json> HinweisBestaetigen();
  Ergebnis<Json> UpdatePruefenEinstellen(bool an);
  Ergebnis<Json> UpdateJetztPruefen();
  void UpdateHerunterladen();
  void SeiteOeffnen(const std::string& schluessel);
  Ergebnis<std::string> SicherheitsinfoLesen() const;
  Ergebnis<> NeuigkeitenGesehen();
  // The offer at start (null when there is none).
  Ergebnis<Json> UpdateBeimStart();
  // No error: the helper runs and the program quits 0.8 s later.
  Ergebnis<> UpdateInstallieren();
  void UpdateUeberspringen(const std::string& verfuegbar);
  // Creates the installation store in the root data folder and schedules the
  // first online round.
  void onlineStarten(const std::string& wurzel);
  // One online round; rounds never overlap.
  Ergebnis<online::Zustand> onlineRunde(bool erzwungen);
  struct OnlineStatus {
    std::string einwilligung;
    std::optional<online::Versionsinfo> neu;
    bool hinweisOffen = false;
  };
  OnlineStatus onlineStatus() const;
  online::Neuigkeiten neuigkeitenStatus() const;
  // The address of a maker's page by its key; empty for an unknown key.
  static std::string seitenAdresse(const std::string& schluessel);
  // Tests: the running version, the offers' public key and the HTTP client;
  // the helper start; the delays of the first round and of the quit after an
  // installation; the folder that holds the security information.
  void SetzeOnline(std::string version, std::string schluessel, online::Klient klient);
  void SetzeHelferStarten(std::function<Ergebnis<>(const std::string&)> f) { helferStarten_ = std::move(f); }
  void SetzeOnlineVerzoegerung(std::chrono::milliseconds d) { onlineVerzoegerung_ = d; }
  // Tests: the wait from opening a database to the check of all its pages.
  void SetzeDatenbankPruefVerzoegerung(std::chrono::milliseconds d) { dbPruefVerzoegerung_ = d; }
  void SetzeProgrammOrdner(std::string o) { programmOrdner_ = std::move(o); }
  std::string laufendeVersion() const;
  // Tests: the poll interval of Deep Scan jobs (0: the relay client's own).
  void SetzeDeepScanTakt(std::chrono::milliseconds d) { deepScanTakt_ = d; }

  // --- Deep Scan (app_deepscan.cpp)
  Json DeepScanStand() const;
  Ergebnis<Json> DeepScanVorbereiten(int64_t id, const std::string& bild) const;
  Ergebnis<Json> DeepScanStarten(int64_t id, int64_t version, const std::string& bild, bool mitBild);

  // For tests of the shutdown control: the emergency timer's time left.
  Zeitgeber::Dauer notbremseRest() const { return notbremse_.Rest(); }

 private:
  using Methode = std::function<Ergebnis<Json>(const Json&)>;
  void registrieren();
  void vorgangRegistrieren();
  void registrierenZuordnung();
  void registrierenPartner();
  void registrierenFreigabe();
  void vorlageRegistrieren();
  void sicherungRegistrieren();
  void exportRegistrieren();
  void zuruecksetzenRegistrieren();
  Ergebnis<> zuruecksetzenFreigabe(const std::string& passwort, const std::vector<std::string>& bereiche);
  void registrierenSignatur();
  zeit::Uhr uhr_;
  void registrierenAusgabe();
  void registrierenAusfertigung();
  void registrierenVersand();
  // The mail account of the settings with the stored password.
  struct Konto {
    einstellung::Versand einstellung;
    mailer::Account account;
  };
  Ergebnis<Konto> versandKonto(const Verdrahtung& w) const;
  // The save dialog of a copy or output: the output folder as start, one
  // filter by the proposed name's extension.
  Ergebnis<std::string> speichernDialog(const Verdrahtung& w, const std::string& titel, const std::string& vorschlag);
  void registrierenLokalpruefer();
  void registrierenValidierung();
  void deepScanRegistrieren();
  Ergebnis<deepscan::Dienst> deepScanDienst() const;
  Ergebnis<deepscan::Text> deepScanText(const Verdrahtung& w, int64_t id, const std::string& bild) const;
  std::chrono::milliseconds deepScanTakt_{0};
  void registrierenPruefen();
  void uebungRegistrieren();
  // Opens (and on its first opening seeds) the practice area, under the lock.
  Ergebnis<> uebungBetreten(const std::unique_lock<std::mutex>& sperre);
  // Background checks: each holds the wiring it started on; an exchange of
  // that database or the end of the program cancels it.
  struct Hintergrund {
    std::stop_source halt;
    const store::Store* db = nullptr;
  };
  void hintergrundLauf(std::shared_ptr<Hintergrund> h, Stand w, int64_t vorgangId,
                       std::vector<vorgang::Ausgabe> ausgaben) const;
  // Cancels the checks on `db` (every check when null); does not wait.
  void hintergrundAbbrechen(const store::Store* db) const;
  void onlineRegistrieren();
  void aktualisierungRegistrieren();
  std::shared_ptr<online::Speicher> onlineSpeicher() const;
  Json onlineStand(const online::Zustand& z) const;
  void onlineStatusEintragen(Json& j) const;
  Json angebot(const online::Versionsinfo& v) const;
  // Background tasks of the online services; `warten` sleeps unless the
  // program ends first. They are joined when the App goes.
  void hintergrund(std::function<void(const std::function<bool(std::chrono::milliseconds)>&)> aufgabe);
  void aufgabenBeenden();
  void veroeffentlichen(Stand neu);
  // Wires the services onto a freshly opened store and publishes the wiring.
  // `archivGanz`: the archive folder is walked for files of intakes killed
  // before their commit (after an unclean end, a restore or a reset, an
  // exchange); a start after a clean end reads nothing in proportion to the
  // books.
  void einrichten(Verdrahtung w, std::shared_ptr<store::Store> db, bool archivGanz = true);
  // The check of every page of the open database, once the window is usable,
  // on a connection of its own (see store::Pruefen); its outcome stands in
  // the status until another database is opened.
  void datenbankSpaeterPruefen(std::shared_ptr<store::Store> db);
  // Runs recognition once on a small invoice of its own, in the background,
  // once per process (see app_vorgang.cpp).
  void erkennungAufwaermen();
  struct Datenbankpruefung {
    const store::Store* db = nullptr;
    std::string stand;   // "wartet", "laeuft", "ok", "fehler"
    std::string fehler;  // the sentence for the damage found
  };
  mutable std::mutex dbPruefMutex_;
  Datenbankpruefung dbPruefung_;
  std::chrono::milliseconds dbPruefVerzoegerung_{3000};
  Wiederaufnahme wiederaufnehmen(const Verdrahtung& w, bool archivGanz);
  // The anchor, the last-backup note and the audit entry of a restore whose
  // database is open now, after the output files that the restored books do
  // not know have been set aside; returns the note on those ("" for none).
  std::string wiederherstellungVermerken(const hilfe::Wiederherstellungsvermerk& v);
  // The watched folder; started and stopped with the wiring. Stopping waits
  // until the loop has ended, so that no scan uses a database being closed.
  void ordnerUeberwachen(bool aktiv, const std::string& ordner);
  void ordnerSchleife(std::shared_ptr<OrdnerWaechter::Lauf> lauf, std::string ordner);
  // One scan; `lauf` (may be null) ends it early when stopped.
  void ordnerEinlesen(const std::string& ordner, OrdnerWaechter::Lauf* lauf);
  // The files of the folder announced as no PDF, read from and kept in the
  // data area.
  void gemeldetLaden(const std::string& ordner);
  void gemeldetSichern(const std::string& ordner);
  plattform::AssetAntwort ausgabeAntwort(const Verdrahtung& w, std::string_view rest) const;
  Json mandantenStand(const Verdrahtung& w) const;
  std::string wurzel() const;

  mutable std::mutex standMutex_;
  Stand stand_;
  // Which states of archived files the asset paths have verified already.
  mutable archiv::Auslieferung auslieferung_;
  std::string wurzel_;

  std::mutex austauschMutex_;   // one exchange at a time
  std::mutex mandantMutex_;     // creating and renaming tenants
  std::mutex datenSperre_;      // the exclusive data lock
  std::mutex datenbereich_;     // one backup, restore, reset or export at a time
  // Changes (shared) against exchanges of the data area (exclusive), and
  // whether an exchange has begun (new changes are refused from then on).
  std::shared_timed_mutex tausch_;
  std::atomic<bool> tauschLaeuft_{false};
  std::string resetSalz_, resetHash_;
  std::chrono::milliseconds resetPause_{1500};
  std::function<Ergebnis<>(const std::string&, const std::string&)> tauschStoerung_;
  std::function<void()> wiederherstellungsHaken_;
  std::function<void(const std::string&)> schrittHaken_;

  std::map<std::string, Methode, std::less<>> methoden_;
  plattform::Ereignisse ereignisse_;
  plattform::Dialoge* dialoge_ = nullptr;
  std::function<void()> quit_;
  std::function<Ergebnis<>(const std::string&)> urlOeffnen_;
  std::function<Ergebnis<>(const std::string&)> dateiOeffnen_;
  const eingebettet::Dateien* frontend_ = nullptr;
  std::function<void(int64_t, const std::vector<vorgang::Ausgabe>&)> autoPruefen_;

  // The local checker and the program's own context: cancelled only when the
  // program ends; the checks themselves never cancel it.
  std::shared_ptr<lokalpruefer::Pruefer> lokal_;
  std::stop_source halt_;
  mutable std::mutex hintergrundMutex_;
  mutable std::condition_variable hintergrundEnde_;
  mutable std::list<std::shared_ptr<Hintergrund>> hintergrund_;

  // The running online check: one at a time in the whole program (the lock
  // is only ever tried), and the way to cancel it, which ValidierungAbbrechen
  // reaches from another thread under its own lock; empty when none runs.
  std::mutex onlinePruefung_;
  std::mutex abbruchMutex_;
  std::optional<std::stop_source> abbruch_;
  std::function<Ergebnis<>(const std::string&)> imOrdnerZeigen_;

  // The check state: the drop target of the check page, the last report and
  // the bytes it describes. The lock is held only to read or swap these
  // values, never during a check, a dialog or a write.
  mutable std::mutex pruefMutex_;
  // The last results of the own PDF/A check of an output (SHA-256 of the
  // checked bytes → result), each taken once by the background check of the
  // stored file with those bytes; a few at most.
  mutable std::list<std::pair<std::string, validator::Ergebnis>> gemerkt_;
  void pdfaErgebnisMerken(std::string_view pdf, const validator::Ergebnis& e) const;
  std::optional<validator::Ergebnis> pdfaErgebnisNehmen(const std::string& sha256) const;
  std::string ablageZiel_;
  std::shared_ptr<const pruefbericht::Bericht> letzterBericht_;
  std::shared_ptr<const std::string> letzteBytes_;

  OrdnerWaechter waechter_;

  // Shutdown control.
  TrailerKonfig trailer_;
  std::mutex endeMutex_;
  bool freigabe_ = false;
  bool laeuft_ = false;
  bool notbremseGestellt_ = false;
  Zeitgeber notbremse_;

  // Online services: the installation store (set once the root data folder
  // is known), the running version, the offers' key and the HTTP client.
  mutable std::mutex onlineMutex_;
  std::shared_ptr<online::Speicher> online_;
  std::string onlineVersion_;
  std::string updateSchluessel_;
  online::Klient klient_;
  std::mutex rundeMutex_;   // one online round at a time
  std::mutex updateMutex_;  // one installation at a time
  std::function<Ergebnis<>(const std::string&)> helferStarten_;
  std::chrono::milliseconds onlineVerzoegerung_{4000};
  std::chrono::milliseconds beendenVerzoegerung_{800};
  std::string programmOrdner_;
  std::mutex aufgabenMutex_;
  std::condition_variable aufgabenCv_;
  bool aufgabenEnde_ = false;
  std::vector<std::thread> aufgaben_;
};

}  // namespace zelto::app
