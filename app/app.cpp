#include "app/app.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <thread>

#include "app/argumente.h"
#include "app/oeffnen.h"
#include "app/sicherung_hilfe.h"
#include "app/signaturen.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/export/export.h"
#include "internal/protokoll/protokoll.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/version/version.h"

namespace zelto::app {

const Fehler ErrNichtBereit =
    Fehler::Kennung("Die Datenbank ist nicht bereit. Details unter „Rechtliches und Über diese App“.");
const Fehler ErrNichtVerfuegbar = Fehler::Kennung("Diese Funktion ist in dieser Version noch nicht verfügbar.");

Json ZuJson(const Wiederaufnahme& w) {
  Json j{{"archivTemp", w.archivTemp},
         {"archivVerwaist", w.archivVerwaist},
         {"ausgabeTemp", w.ausgabeTemp},
         {"versandUnklar", w.versandUnklar}};
  if (!w.wiederherstellung.empty()) j["wiederherstellung"] = w.wiederherstellung;
  if (!w.zuruecksetzen.empty()) j["zuruecksetzen"] = w.zuruecksetzen;
  if (w.ausgabeNachgeholt) j["ausgabeNachgeholt"] = w.ausgabeNachgeholt;
  if (w.ausgabeOffen) j["ausgabeOffen"] = w.ausgabeOffen;
  return j;
}

Json ZuJson(const TrailerKonfig& t) {
  return Json{{"startVideo", t.startVideo},
              {"endeVideo", t.endeVideo},
              {"ton", t.ton},
              {"startUeberspringen", t.startUeberspringen},
              {"endeUeberspringen", t.endeUeberspringen},
              {"titel", t.titel},
              {"untertitel", t.untertitel},
              {"webseite", t.webseite}};
}

namespace {

std::string systemText() {
  utsname u{};
  std::string arch = "unbekannt";
  if (uname(&u) == 0) {
    arch = u.machine;
    if (arch == "x86_64") arch = "amd64";
    else if (arch == "aarch64") arch = "arm64";
  }
  return Format("%s/%s, %s", "linux", arch, "gcc " __VERSION__);
}

}  // namespace

namespace {

// The running version; a development build may stand in for a numbered
// release (ZELTO_TESTVERSION), so that test runs reach the update paths.
std::string laufend() {
  if (version::Entwicklung()) {
    if (const char* v = std::getenv("ZELTO_TESTVERSION"); v && *v) return v;
  }
  return version::Version;
}

}  // namespace

App::App()
    : stand_(std::make_shared<Verdrahtung>()),
      urlOeffnen_(oeffnen::UrlOeffnen),
      dateiOeffnen_(oeffnen::MitStandardprogrammOeffnen),
      imOrdnerZeigen_(oeffnen::ImOrdnerZeigen),
      onlineVersion_(laufend()),
      updateSchluessel_(online::UpdateSchluessel()),
      klient_(online::GemeinsamerKlient()) {
  registrieren();
}

App::~App() {
  halt_.request_stop();
  hintergrundAbbrechen(nullptr);
  hintergrundWarten();
  aufgabenBeenden();
  ordnerUeberwachen(false, "");
  notbremse_.Stoppen();
}

Stand App::stand() const {
  std::lock_guard<std::mutex> l(standMutex_);
  return stand_;
}

void App::veroeffentlichen(Stand neu) {
  Stand alt;
  {
    std::lock_guard<std::mutex> l(standMutex_);
    alt = std::move(stand_);
    stand_ = std::move(neu);
  }
  // Background checks on a database that is left end now and store nothing
  // more, so that none writes into the next one and none keeps it open.
  if (alt && alt->db && alt->db != stand()->db) hintergrundAbbrechen(alt->db.get());
  // `alt` is released here, outside the lock: when it held the last reference
  // to the old database, the connection closes now.
}

std::string App::wurzel() const {
  std::lock_guard<std::mutex> l(standMutex_);
  return wurzel_;
}

Ergebnis<Stand> App::bereit() const {
  Stand s = stand();
  if (!s->db) return Fehlschlag(ErrNichtBereit);
  return s;
}

void App::systemProtokoll(const std::string& aktion, const std::string& ergebnis, const JsonSortiert& details) {
  Stand s = stand();
  if (!s->db) return;
  protokoll::Eintrag e;
  e.Aktion = aktion;
  e.Objekt = "system";
  e.Ergebnis = ergebnis;
  e.Details = details.is_null() ? JsonSortiert::object() : details;
  (void)protokoll::Schreiben(*s->db->DB, zeit::Jetzt(), e);
}

// ------------------------------------------------------------ start-up

void App::starten() {
  std::lock_guard<std::mutex> aus(austauschMutex_);
  auto neu = std::make_shared<Verdrahtung>(*stand());
  auto fehlschlag = [&](Fehler f) {
    neu->startFehler = std::move(f);
    veroeffentlichen(neu);
  };
  auto orte = appdirs::Ermitteln("");
  if (!orte) return fehlschlag(orte.error());
  {
    std::lock_guard<std::mutex> l(standMutex_);
    wurzel_ = orte->Daten;
  }
  neu->orte = *orte;
  // The installation's online state lies in the root, shared by all tenants.
  onlineStarten(orte->Daten);
  auto verzeichnis = mandant::Laden(orte->Daten);
  if (!verzeichnis) return fehlschlag(verzeichnis.error());
  neu->mandanten = *verzeichnis;
  neu->mandant = *verzeichnis->Finden(verzeichnis->aktiv);
  neu->orte = orte->MitDaten(mandant::Pfad(orte->Daten, neu->mandant));
  // A restore that a kill interrupted is finished or undone before the
  // database opens (a finished one may still need its migration).
  auto fortsetzung = hilfe::wiederherstellungFortsetzen(neu->orte.Daten);
  auto zurueckgesetzt = hilfe::zuruecksetzenFortsetzen(neu->orte.Daten);
  hilfe::zuruecksetzOrdnerAufraeumen(neu->orte.Daten);
  hilfe::alteSicherungsresteEntfernen(neu->orte.Temp);
  hilfe::exportResteEntfernen(neu->orte.Daten);
  if (auto a = neu->orte.Anlegen(); !a)
    return fehlschlag(Fehlerf("Datenordner konnte nicht angelegt werden: %w", a.error()));
  bool fertig = fortsetzung && fortsetzung->abgeschlossen && !fortsetzung->beendet;
  // Files of an intake killed between placing its file and its commit can
  // be there only after an unclean end (or a restore or reset that was
  // interrupted): only then is the whole archive folder walked.
  const bool archivGanz = store::UnsauberBeendet(neu->orte.Datenbank) || fortsetzung || zurueckgesetzt;
  auto db = fertig ? store::OeffnenNachSicherung(neu->orte.Datenbank) : store::Oeffnen(neu->orte.Datenbank);
  if (!db) {
    if (fortsetzung) std::cerr << fortsetzung->Text() << std::endl;
    if (zurueckgesetzt) std::cerr << zurueckgesetzt->Text() << std::endl;
    return fehlschlag(db.error());
  }
  // A reset's audit step before anything else can write.
  if (zurueckgesetzt) hilfe::zuruecksetzenAbschliessen(*(*db)->DB, neu->orte.Daten, *zurueckgesetzt);
  einrichten(*neu, *db, archivGanz);
  if (fortsetzung || zurueckgesetzt) {
    const std::string beiseite = fortsetzung && fertig ? wiederherstellungVermerken(fortsetzung->vermerk) : "";
    auto w = std::make_shared<Verdrahtung>(*stand());
    if (fortsetzung)
      w->wiederaufnahme.wiederherstellung = fortsetzung->Text() + (beiseite.empty() ? "" : " " + beiseite);
    if (zurueckgesetzt) w->wiederaufnahme.zuruecksetzen = zurueckgesetzt->Text();
    veroeffentlichen(w);
  }
}

void App::einrichten(Verdrahtung w, std::shared_ptr<store::Store> db, bool archivGanz) {
  w.db = db;
  w.startFehler.reset();
  auto archivDienst = std::make_shared<archiv::Dienst>();
  archivDienst->DB = db->DB;
  archivDienst->Ordner = w.orte.Archiv;
  w.archiv = archivDienst;
  auto einstellungDienst = std::make_shared<einstellung::Dienst>();
  einstellungDienst->DB = db->DB;
  w.einstellung = einstellungDienst;
  auto vorgangDienst = std::make_shared<vorgang::Dienst>();
  vorgangDienst->DB = db->DB;
  vorgangDienst->Archiv = archivDienst;
  // Settings, key and clock are read afresh at every signature, so a new
  // certificate, a switched setting or a clock set later counts from the next
  // output on.
  vorgangDienst->Signierer =
      signaturen::Signierer(einstellungDienst, signaturGeheim(w), [this] { return jetzt(); });
  // A hybrid set up from the original is checked as the check page would
  // check it before it is stored; the checker is looked up at each output,
  // so one installed later counts from then on.
  vorgangDienst->PDFAPruefer = [this](std::string_view pdf) { return pdfaVerstoesse(pdf); };
  w.vorgang = vorgangDienst;
  auto versandDienst = std::make_shared<versand::Dienst>();
  versandDienst->DB = db->DB;
  versandDienst->Archiv = archivDienst;
  versandDienst->Vorgang = vorgangDienst;
  // Nothing leaves the machine while practising.
  if (w.uebungAktiv) versandDienst->Uebertragen = simulierterVersand;
  w.versand = versandDienst;
  auto partnerDienst = std::make_shared<partner::Dienst>();
  partnerDienst->DB = db->DB;
  w.partner = partnerDienst;
  w.wiederaufnahme = wiederaufnehmen(w, archivGanz);
  veroeffentlichen(std::make_shared<Verdrahtung>(w));
  auto imp = einstellungDienst->ImportLaden();
  if (imp) ordnerUeberwachen(imp->OrdnerAktiv, imp->Ordner);
  datenbankSpaeterPruefen(db);
  erkennungAufwaermen();
}

void App::datenbankSpaeterPruefen(std::shared_ptr<store::Store> db) {
  {
    std::lock_guard<std::mutex> l(dbPruefMutex_);
    dbPruefung_ = Datenbankpruefung{db.get(), "wartet", ""};
  }
  hintergrund([this, schwach = std::weak_ptr<store::Store>(db)](const auto& warten) {
    if (!warten(dbPruefVerzoegerung_)) return;
    // The wiring is held while the check's connection is open: an exchange
    // of the database waits until it is closed again.
    Stand s = stand();
    auto db = schwach.lock();
    if (!db || s->db != db) return;
    {
      std::lock_guard<std::mutex> l(dbPruefMutex_);
      if (dbPruefung_.db != db.get()) return;
      dbPruefung_.stand = "laeuft";
    }
    auto r = store::Pruefen(db->Pfad);
    {
      std::lock_guard<std::mutex> l(dbPruefMutex_);
      if (dbPruefung_.db != db.get()) return;
      dbPruefung_.stand = r ? "ok" : "fehler";
      dbPruefung_.fehler = r ? "" : Verstaendlich(r.error(), s->orte.Daten).Text();
    }
    if (!r) std::cerr << Format("Datenbankprüfung: %v", r.error()) << std::endl;
    ereignisse_.Senden("zelto:datenbank-geprueft", Json{{"ok", r.has_value()}});
  });
}

void Verdrahtung::ohneDatenbank() {
  db.reset();
  archiv.reset();
  einstellung.reset();
  versand.reset();
  vorgang.reset();
  partner.reset();
}

Ergebnis<> App::austauschen(const std::unique_lock<std::mutex>& datenSperre, const appdirs::Orte& orte,
                            bool nachSicherung, const std::function<void(Verdrahtung&)>& aendern) {
  return austauschen(datenSperre, orte, nachSicherung, aendern, Dateitausch{});
}

Ergebnis<> App::austauschen(const std::unique_lock<std::mutex>& datenSperre, const appdirs::Orte& orte,
                            bool nachSicherung, const std::function<void(Verdrahtung&)>& aendern,
                            const Dateitausch& tausch) {
  if (datenSperre.mutex() != &datenSperre_ || !datenSperre.owns_lock())
    return Fehlschlag("Der Datenwechsel braucht die exklusive Datensperre.");
  std::lock_guard<std::mutex> aus(austauschMutex_);
  ordnerUeberwachen(false, "");
  Verdrahtung w = *stand();
  // The connection itself: services and calls share it beyond the store.
  std::weak_ptr<store::Datenbank> alteDB;
  if (w.db) alteDB = w.db->DB;
  Verdrahtung vorher = w;
  vorher.ohneDatenbank();
  w.ohneDatenbank();
  w.orte = orte;
  w.wiederaufnahme = {};
  if (aendern) aendern(w);
  veroeffentlichen(std::make_shared<Verdrahtung>(w));
  // A failed exchange leaves the program without a database; the start error
  // says why and Status shows it.
  auto fehlschlag = [&](Fehler f) -> Ergebnis<> {
    w.startFehler = f;
    veroeffentlichen(std::make_shared<Verdrahtung>(w));
    return Fehlschlag(std::move(f));
  };
  // The previous data opened again after a failed exchange of files.
  auto zurueck = [&](Fehler f) -> Ergebnis<> {
    if (tausch.zurueck) tausch.zurueck();
    vorher.wiederaufnahme = {};
    auto db = store::Oeffnen(vorher.orte.Datenbank);
    if (db) {
      einrichten(std::move(vorher), *db);
    } else {
      vorher.startFehler = db.error();
      veroeffentlichen(std::make_shared<Verdrahtung>(vorher));
    }
    return Fehlschlag(std::move(f));
  };
  if (tausch.tauschen) {
    // The files are moved only once the old connection is closed: a connection
    // that closed later would remove the write-ahead log of the new database
    // by its name. Calls hold a wiring only for their own duration.
    auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!alteDB.expired()) {
      if (std::chrono::steady_clock::now() > frist)
        return zurueck(Fehler("Die Datenbank ist noch in Benutzung. Bitte gleich noch einmal versuchen."));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (auto t = tausch.tauschen(); !t) return zurueck(t.error());
  }
  if (auto a = w.orte.Anlegen(); !a) return fehlschlag(Fehlerf("Datenordner konnte nicht angelegt werden: %w", a.error()));
  auto db = nachSicherung ? store::OeffnenNachSicherung(w.orte.Datenbank) : store::Oeffnen(w.orte.Datenbank);
  if (!db) {
    if (tausch.tauschen && tausch.zurueckWennNichtOffen) return zurueck(db.error());
    return fehlschlag(db.error());
  }
  einrichten(std::move(w), *db);
  return {};
}

void App::beenden() {
  std::lock_guard<std::mutex> aus(austauschMutex_);
  ordnerUeberwachen(false, "");
  auto w = std::make_shared<Verdrahtung>(*stand());
  w->ohneDatenbank();
  veroeffentlichen(w);
}

// ------------------------------------------------------------ recovery

Wiederaufnahme App::wiederaufnehmen(const Verdrahtung& w, bool archivGanz) {
  namespace fs = std::filesystem;
  Wiederaufnahme r;
  std::vector<std::string> beiseite;
  if (auto a = w.archiv->Aufraeumen(archivGanz); a) {
    r.archivTemp = a->TempEntfernt;
    r.archivVerwaist = a->Verwaist;
    // Files of intakes killed before their commit leave the archive folder
    // once, named in the audit log; the same content taken in later is
    // taken from there.
    if (a->Verwaist > 0) {
      auto gelegt = store::InTransaktion(*w.db->DB, [&](store::Transaktion& tx) { return w.archiv->Beiseitelegen(tx); });
      if (gelegt) {
        beiseite = std::move(*gelegt);
        r.archivVerwaist = static_cast<int64_t>(beiseite.size());
      }
    }
  }
  // Temporary copies in the output folder, and in the folders that copies
  // still owed go to: each one no writer holds (a writer keeps a lock on
  // it; a killed one's is gone), however young.
  std::set<std::string> ausgabeOrdner;
  if (auto ausgabe = w.einstellung->AusgabeLaden(); ausgabe && !ausgabe->Ordner.empty())
    ausgabeOrdner.insert(ausgabe->Ordner);
  {
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(w.orte.Daten) / hilfe::kAusgabeOffen, ec), ende; !ec && it != ende;
         it.increment(ec))
      if (auto v = hilfe::ausgabeVermerkLesen(it->path()); v && !v->ordner.empty()) ausgabeOrdner.insert(v->ordner);
  }
  for (const auto& ordner : ausgabeOrdner) {
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (!name.starts_with(".zelto-") || !name.ends_with(".tmp")) continue;
      int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
          ::unlink(it->path().c_str()) == 0)
        ++r.ausgabeTemp;
      ::close(fd);
    }
  }
  if (auto v = w.versand->Wiederanlauf(); v) r.versandUnklar = *v;
  ausgabenNachholen(w, r);
  if (r.archivTemp || r.archivVerwaist || r.ausgabeTemp || r.versandUnklar || r.ausgabeNachgeholt) {
    protokoll::Eintrag e;
    e.Aktion = "wiederaufnahme";
    e.Objekt = "system";
    e.Ergebnis = "hinweis";
    e.Details = JsonSortiert{{"archivTempEntfernt", r.archivTemp},
                             {"archivVerwaist", r.archivVerwaist},
                             {"ausgabeTempEntfernt", r.ausgabeTemp},
                             {"versandUngeklaert", r.versandUnklar}};
    if (r.ausgabeNachgeholt) e.Details["ausgabeNachgeholt"] = r.ausgabeNachgeholt;
    if (!beiseite.empty()) e.Details["archivBeiseite"] = beiseite;
    (void)protokoll::Schreiben(*w.db->DB, zeit::Jetzt(), e);
  }
  return r;
}

// ------------------------------------------------------------ status

Json App::Status() const {
  Stand s = stand();
  Json j;
  j["produkt"] = "Zelto";
  j["version"] = laufendeVersion();
  j["build"] = version::Build;
  j["datenordner"] = s->orte.Daten;
  j["datenbank"] = s->orte.Datenbank;
  j["archiv"] = s->orte.Archiv;
  int64_t schema = 0;
  std::string sqlite;
  if (!s->startFehler && s->db) {
    if (auto v = s->db->SchemaVersion(); v) schema = *v;
    if (auto v = s->db->SQLiteVersion(); v) sqlite = *v;
  }
  j["schemaversion"] = schema;
  j["sqliteVersion"] = sqlite;
  j["eRechnungSpez"] = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
  j["system"] = systemText();
  j["fehler"] = s->startFehler ? Verstaendlich(*s->startFehler, s->orte.Daten).Text() : "";
  j["sicherungErforderlich"] = s->startFehler && s->startFehler->Ist(store::ErrSicherungErforderlich);
  // A write of the database (or of its audit log) that failed stays an error
  // of the status until a later write has been stored.
  std::string schreibfehler;
  if (!s->startFehler && s->db && s->db->DB) {
    if (auto f = s->db->DB->Schreibfehler())
      schreibfehler = Verstaendlich(*f, s->orte.Daten).Text();
  }
  j["schreibfehler"] = schreibfehler;
  {
    std::lock_guard<std::mutex> l(dbPruefMutex_);
    const bool diese = !s->startFehler && s->db && dbPruefung_.db == s->db.get();
    j["datenbankPruefung"] = diese ? dbPruefung_.stand : "";
    j["datenbankFehler"] = diese ? dbPruefung_.fehler : "";
  }
  j["hersteller"] = version::ZuJson(version::Herausgeber());
  j["supportBis"] = version::SupportBis(version::Freigabe);
  j["sicherheitsseite"] = version::Sicherheitsseite();
  j["wiederaufnahme"] = ZuJson(s->wiederaufnahme);
  j["exportDTD"] = datenexport::MitDTD();
  j["uebung"] = s->uebungAktiv;
  // False only in the browser mode without a dialog script: the page then
  // disables what would open a file dialog.
  j["dateidialoge"] = dialoge_ != nullptr;
  j["mandant"] = s->mandant.Anzeigename();
  j["mandantId"] = s->uebungAktiv ? 0 : s->mandant.id;
  j["mandanten"] = static_cast<int64_t>(s->mandanten.mandanten.size());
  onlineStatusEintragen(j);
  return j;
}

// ------------------------------------------------------------ audit log and archive

Ergebnis<Json> App::ProtokollListe(const std::string& objekt, int64_t limit) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto liste = protokoll::Liste(*(*s)->db->DB, objekt, 0, 0, limit);
  if (!liste) return Fehlschlag(liste.error());
  Json j = Json::array();
  for (const auto& e : *liste) j.push_back(protokoll::ZuJson(e));
  return j;
}

Ergebnis<Json> App::ProtokollPruefen() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto p = protokoll::Pruefen(*(*s)->db->DB);
  if (!p) return Fehlschlag(p.error());
  return protokoll::ZuJson(*p);
}

Ergebnis<Json> App::ArchivPruefen() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto p = (*s)->archiv->Pruefen();
  if (!p) return Fehlschlag(p.error());
  return archiv::ZuJson(*p);
}

// ------------------------------------------------------------ method table

namespace {

// The methods that exchange the data area as a whole.
bool tauschtDenDatenbereich(std::string_view name) {
  static const std::set<std::string_view> namen = {"SicherungWiederherstellen", "Zuruecksetzen", "MandantWechseln",
                                                   "UebungStarten",             "UebungBeenden", "UebungZuruecksetzen"};
  return namen.contains(name);
}

// The methods that change nothing in the data area (they read, open a
// dialog or a file for the user, or look after the program itself), and the
// backup and export, which hold their own lock against an exchange. Every
// other method changes the data area and is refused while it is exchanged.
bool aendertNichts(std::string_view name) {
  static const std::set<std::string_view> namen = {
      "AblageZielSetzen",  "ArchivPruefen",        "Ausfertigungen",       "AusfertigungOeffnen",
      "AusgabeOeffnen",    "AusgabeordnerWaehlen", "Beenden",              "DeepScanStand",
      "EinstellungenLaden", "EndeVideoLaeuft",     "EntwurfLaden",         "ExportErstellen",
      "LokalPrueferStand", "Mandanten",            "OnlineStandLaden",     "OrdnerWaehlen",
      "OriginalOeffnen",   "PartnerLaden",         "PartnerSuchen",        "ProtokollListe",
      "ProtokollPruefen",  "PruefDateiWaehlen",    "PruefbareDateien",     "SeiteOeffnen",
      "SicherheitsinfoLesen", "SicherungDateiWaehlen", "SicherungErstellen", "SicherungPasswortErzeugen",
      "SicherungPruefen",  "SicherungStand",       "SignaturAmpel",        "SignaturAmpeln",       "SignaturStand",
      "Status",            "Textseiten",           "Trailer",              "Uebungen",
      "ValidatorStand",    "ValidierungAbbrechen", "ValidierungBericht",   "ValidierungLaden",
      "Validierungen",     "VersandEinstellungLaden", "VersandListe",      "VersandNachrichtOeffnen",
      "VorgaengeListe",    "VorgaengeSummen",      "VorgangLaden",         "Vorlagen",
      "WebseiteOeffnen",   "ZuruecksetzenPasswortPruefen", "ZuruecksetzenUmfang", "UpdateBeimStart",
      "UpdateJetztPruefen"};
  return namen.contains(name);
}

// How long an exchange waits for the changes already running.
constexpr std::chrono::seconds kTauschWartetHoechstens{30};

}  // namespace

std::shared_lock<std::shared_timed_mutex> App::aenderungVersuchen() {
  if (tauschLaeuft_.load()) return {};
  std::shared_lock<std::shared_timed_mutex> l(tausch_, std::try_to_lock);
  // An exchange that began meanwhile waits for this lock: it is given back.
  if (l.owns_lock() && tauschLaeuft_.load()) l.unlock();
  return l;
}

Fehler App::tauschGrund() const {
  return Fehler(
      "Gerade wird der Datenbereich ausgetauscht (eine Sicherung wird wiederhergestellt, die Daten werden "
      "zurückgesetzt oder der Mandant oder die Übungsumgebung wird gewechselt). Der Schritt wurde nicht ausgeführt. "
      "Bitte warten, bis das abgeschlossen ist, und den Schritt dann wiederholen.");
}

std::optional<Ergebnis<Json>> App::Rufe(std::string_view name, const Json& argumente) {
  auto it = methoden_.find(name);
  if (it == methoden_.end()) return std::nullopt;
  // A change accepted while the data area is exchanged would be answered as
  // done and then be gone with the old books: it is refused instead. An
  // exchange waits for the changes already running, and none begins after.
  struct TauschEnde {
    std::atomic<bool>* laeuft = nullptr;
    ~TauschEnde() {
      if (laeuft) laeuft->store(false);
    }
  } tauschEnde;  // after the lock below is given back
  std::shared_lock<std::shared_timed_mutex> aenderung;
  std::unique_lock<std::shared_timed_mutex> tausch;
  if (tauschtDenDatenbereich(name)) {
    bool frei = false;
    if (tauschLaeuft_.compare_exchange_strong(frei, true)) {
      tauschEnde.laeuft = &tauschLaeuft_;
      tausch = std::unique_lock<std::shared_timed_mutex>(tausch_, kTauschWartetHoechstens);
      if (!tausch.owns_lock())
        return Ergebnis<Json>(Fehlschlag(
            "Ein anderer Schritt ist noch nicht abgeschlossen (etwa ein Versand oder eine Ausgabe). Bitte warten, "
            "bis er abgeschlossen ist, und es dann erneut versuchen."));
    } else {
      return Ergebnis<Json>(Fehlschlag(tauschGrund()));
    }
  } else if (!aendertNichts(name)) {
    aenderung = aenderungVersuchen();
    if (!aenderung.owns_lock()) return Ergebnis<Json>(Fehlschlag(tauschGrund()));
  }
  if (!argumente.is_array()) return Ergebnis<Json>(Fehlschlag(Format("Ungültige Angaben beim Aufruf von %s.", name)));
  // Every transport parses within the bounds; this holds them for any other
  // caller too, before a method copies its arguments (recursively).
  if (auto umfang = JsonUmfangPruefen(argumente); !umfang) return Ergebnis<Json>(Fehlschlag(umfang.error()));
  std::string feld;
  if (auto laenge = ArgumenteBegrenzen(name, argumente, &feld); !laenge) {
    // The forms that mark their fields get the refusal as a field message,
    // so that the page marks the field and puts the focus there.
    static const std::set<std::string_view> mitFeldern = {"FirmaSpeichern",     "ImportEinstellungSpeichern",
                                                          "AusgabeEinstellungSpeichern", "VersandEinstellungSpeichern",
                                                          "PartnerSpeichern",   "PartnerNeuZuordnen"};
    if (!feld.empty() && mitFeldern.contains(name)) {
      const std::string& text = laenge.error().Text();
      return Ergebnis<Json>(Json{{"meldung", text}, {"felder", Json{{feld, text}}}});
    }
    return Ergebnis<Json>(Fehlschlag(laenge.error()));
  }
  Ergebnis<Json> antwort;
  try {
    antwort = it->second(argumente);
  } catch (const std::exception& e) {
    // A method must never take the program down; its failure is its answer.
    return Ergebnis<Json>(Fehlschlag(Format("Interner Fehler bei %s: %s", name, e.what())));
  }
  // A failure of the disk, the database or a folder reaches the page as a
  // German sentence that says what to do, the original under "Details".
  if (!antwort) return Ergebnis<Json>(Fehlschlag(Verstaendlich(antwort.error(), stand() ? stand()->orte.Daten : std::string())));
  return antwort;
}

std::vector<std::string> App::Methodennamen() const {
  std::vector<std::string> namen;
  namen.reserve(methoden_.size());
  for (const auto& [name, methode] : methoden_) namen.push_back(name);
  return namen;
}

void App::registrieren() {
  auto ohneErgebnis = [](Ergebnis<> r) -> Ergebnis<Json> {
    if (!r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
  auto text = [](Ergebnis<std::string> r) -> Ergebnis<Json> {
    if (!r) return Fehlschlag(r.error());
    return Json(*r);
  };
  methoden_["Status"] = [this](const Json&) -> Ergebnis<Json> { return Status(); };
  methoden_["Mandanten"] = [this](const Json&) { return Mandanten(); };
  methoden_["MandantAnlegen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto name = Arg<std::string>(a, 0, "MandantAnlegen");
    if (!name) return Fehlschlag(name.error());
    return MandantAnlegen(*name);
  };
  methoden_["MandantUmbenennen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "MandantUmbenennen");
    auto name = Arg<std::string>(a, 1, "MandantUmbenennen");
    if (!id) return Fehlschlag(id.error());
    if (!name) return Fehlschlag(name.error());
    return MandantUmbenennen(*id, *name);
  };
  methoden_["MandantWechseln"] = [this, ohneErgebnis](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "MandantWechseln");
    if (!id) return Fehlschlag(id.error());
    return ohneErgebnis(MandantWechseln(*id));
  };
  methoden_["ProtokollListe"] = [this](const Json& a) -> Ergebnis<Json> {
    auto objekt = ArgOder<std::string>(a, 0, "ProtokollListe", "");
    auto limit = ArgOder<int64_t>(a, 1, "ProtokollListe", 0);
    if (!objekt) return Fehlschlag(objekt.error());
    if (!limit) return Fehlschlag(limit.error());
    return ProtokollListe(*objekt, *limit);
  };
  methoden_["ProtokollPruefen"] = [this](const Json&) { return ProtokollPruefen(); };
  methoden_["ArchivPruefen"] = [this](const Json&) { return ArchivPruefen(); };
  methoden_["EinstellungenLaden"] = [this](const Json&) { return EinstellungenLaden(); };
  methoden_["FirmaSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto f = Arg<Json>(a, 0, "FirmaSpeichern");
    if (!f) return Fehlschlag(f.error());
    return FirmaSpeichern(*f);
  };
  methoden_["ImportEinstellungSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto f = Arg<Json>(a, 0, "ImportEinstellungSpeichern");
    if (!f) return Fehlschlag(f.error());
    return ImportEinstellungSpeichern(*f);
  };
  methoden_["AusgabeEinstellungSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto f = Arg<Json>(a, 0, "AusgabeEinstellungSpeichern");
    if (!f) return Fehlschlag(f.error());
    return AusgabeEinstellungSpeichern(*f);
  };
  methoden_["OrdnerWaehlen"] = [this, text](const Json&) { return text(OrdnerWaehlen()); };
  methoden_["AusgabeordnerWaehlen"] = [this, text](const Json&) { return text(AusgabeordnerWaehlen()); };
  methoden_["Trailer"] = [this](const Json&) -> Ergebnis<Json> { return Trailer(); };
  methoden_["WebseiteOeffnen"] = [this, ohneErgebnis](const Json&) { return ohneErgebnis(WebseiteOeffnen()); };
  methoden_["EndeVideoLaeuft"] = [this](const Json& a) -> Ergebnis<Json> {
    double d = 0;
    if (a.size() > 0 && a[0].is_number()) d = a[0].get<double>();
    EndeVideoLaeuft(d);
    return Json(nullptr);
  };
  methoden_["Beenden"] = [this](const Json&) -> Ergebnis<Json> {
    Beenden();
    return Json(nullptr);
  };

  methoden_["PDFImportieren"] = [this](const Json&) { return PDFImportieren(); };
  methoden_["VorgaengeListe"] = [this](const Json& a) -> Ergebnis<Json> {
    auto suche = ArgOder<std::string>(a, 0, "VorgaengeListe", "");
    auto filter = ArgOder<std::string>(a, 1, "VorgaengeListe", "");
    // A third argument > 0: only the newest that many (a first screen's page).
    auto hoechstens = ArgOder<int64_t>(a, 2, "VorgaengeListe", 0);
    if (!suche) return Fehlschlag(suche.error());
    if (!filter) return Fehlschlag(filter.error());
    if (!hoechstens) return Fehlschlag(hoechstens.error());
    return VorgaengeListe(*suche, *filter, *hoechstens);
  };
  methoden_["VorgaengeSummen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto suche = ArgOder<std::string>(a, 0, "VorgaengeSummen", "");
    auto filter = ArgOder<std::string>(a, 1, "VorgaengeSummen", "");
    if (!suche) return Fehlschlag(suche.error());
    if (!filter) return Fehlschlag(filter.error());
    return VorgaengeSummen(*suche, *filter);
  };
  methoden_["VorgangLaden"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VorgangLaden");
    if (!id) return Fehlschlag(id.error());
    return VorgangLaden(*id);
  };
  methoden_["OriginalOeffnen"] = [this, ohneErgebnis](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "OriginalOeffnen");
    if (!id) return Fehlschlag(id.error());
    return ohneErgebnis(OriginalOeffnen(*id));
  };
  methoden_["AblageZielSetzen"] = [this](const Json& a) -> Ergebnis<Json> {
    // Anything but the text "pruefen" clears the target.
    std::string ziel;
    if (a.size() > 0 && a[0].is_string()) ziel = a[0].get<std::string>();
    AblageZielSetzen(ziel);
    return Json(nullptr);
  };
  methoden_["BerichtPDFSpeichern"] = [this, text](const Json& a) -> Ergebnis<Json> {
    auto html = ArgOder<std::string>(a, 0, "BerichtPDFSpeichern", "");
    auto klasse = ArgOder<std::string>(a, 1, "BerichtPDFSpeichern", "");
    auto name = ArgOder<std::string>(a, 2, "BerichtPDFSpeichern", "");
    if (!html) return Fehlschlag(html.error());
    if (!klasse) return Fehlschlag(klasse.error());
    if (!name) return Fehlschlag(name.error());
    return text(BerichtPDFSpeichern(*html, *klasse, *name));
  };

  vorgangRegistrieren();
  registrierenZuordnung();
  registrierenPartner();
  registrierenFreigabe();
  vorlageRegistrieren();
  sicherungRegistrieren();
  exportRegistrieren();
  zuruecksetzenRegistrieren();
  registrierenSignatur();
  registrierenAusgabe();
  registrierenAusfertigung();
  registrierenVersand();
  registrierenLokalpruefer();
  registrierenValidierung();
  registrierenPruefen();
  onlineRegistrieren();
  aktualisierungRegistrieren();
  deepScanRegistrieren();
  uebungRegistrieren();
}

}  // namespace zelto::app
