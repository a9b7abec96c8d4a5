// The practice environment: a data area of its own (database, archive, audit
// log) in the folder "uebung" under the root data folder, entered, left and
// reset through the one exchange path of the shell under the exclusive data
// lock. While it is open, mail is handed to a simulated transmission that
// opens no connection, and the practice documents can be loaded as cases or
// laid out in a folder.
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/uebung/uebungen.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

const Fehler ErrSperre = Fehler::Kennung("Es wird gerade eine E-Mail gesendet. Bitte warten.");
constexpr const char* kFirma = "Übungsfirma Muster GmbH (fiktiv)";
// Addresses under a reserved example domain: nothing can ever be delivered.
constexpr const char* kFirmaEmail = "rechnung@uebungsfirma.example";
constexpr const char* kSMTPServer = "smtp.uebungsfirma.example";

mandant::Mandant uebungsMandant() {
  mandant::Mandant m;
  m.id = 0;
  m.name = "Übungsumgebung";
  return m;
}

einstellung::Firma uebungsFirma() {
  einstellung::Firma f;
  f.Name = kFirma;
  f.Strasse = "Übungsweg 1";
  f.PLZ = "12345";
  f.Ort = "Musterstadt";
  f.Land = "DE";
  f.UStIdNr = "DE123456789";
  f.Steuernummer = "123/456/78901";
  f.IBAN = "DE02120300000000202051";
  f.Email = kFirmaEmail;
  f.Telefon = "+49 30 1234567";
  f.Ansprechpartner = "Team Übungsfirma";
  return f;
}

// The practice folder: "uebung" directly under the root, nothing else.
Ergebnis<fs::path> uebungsordner(const std::string& wurzel) {
  fs::path w(wurzel);
  if (!w.has_filename() && w.has_parent_path()) w = w.parent_path();  // a trailing separator
  fs::path ziel = w / "uebung";
  if (ziel.filename() != "uebung" || ziel.parent_path() != w) return Fehlschlag("Übungsordner unerwartet – abgebrochen");
  return ziel;
}

}  // namespace

mailer::Transmission App::simulierterVersand(const mailer::Account&, const std::vector<std::string>& empfaenger,
                                             std::string_view) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char uhrzeit[16];
  std::strftime(uhrzeit, sizeof uhrzeit, "%H:%M:%S", &tm);
  mailer::Transmission tr;
  tr.result.Accepted = empfaenger;
  tr.result.ServerReply = Format("250 2.0.0 Übung: Nachricht simuliert angenommen (%s)", uhrzeit);
  return tr;
}

Ergebnis<> App::datenbereichOeffnen(const std::unique_lock<std::mutex>& sperre, const std::string& ordner,
                                    const std::function<void(Verdrahtung&)>& aendern) {
  appdirs::Orte orte = stand()->orte.MitDaten(ordner);
  auto r = austauschen(sperre, orte, false, aendern);
  if (r) return {};
  // A database that does not open is no failure of the exchange: the start
  // error says why, the status page shows it, and the methods that need the
  // database answer that it is not ready. Folders that cannot be made are.
  std::error_code ec;
  if (fs::is_directory(orte.Daten, ec) && fs::is_directory(orte.Archiv, ec)) return {};
  return r;
}

Ergebnis<> App::uebungBetreten(const std::unique_lock<std::mutex>& sperre) {
  auto ordner = uebungsordner(wurzel());
  if (!ordner) return Fehlschlag(ordner.error());
  auto r = datenbereichOeffnen(sperre, ordner->string(), [](Verdrahtung& w) {
    w.uebungAktiv = true;
    w.mandant = uebungsMandant();
  });
  if (!r) return r;
  Stand s = stand();
  if (!s->db) return {};
  // Seeded once: a fresh area (first entry, or after a reset) has no company.
  auto firma = s->einstellung->FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  if (!firma->Name.empty()) return {};
  auto f = s->einstellung->FirmaSpeichern(uebungsFirma());
  if (!f) return Fehlschlag(f.error());
  if (!f->Ok()) return Fehlschlag(f->Pruefung.Text());
  auto konto = s->einstellung->VersandLaden();
  if (!konto) return Fehlschlag(konto.error());
  konto->Server = kSMTPServer;
  konto->Port = 587;
  konto->Verschluesselung = "starttls";
  konto->Anmeldung = false;
  konto->Absender = kFirmaEmail;
  konto->AbsenderName = kFirma;
  konto->KopieAnMich = false;
  konto->ZertifikatIgnorieren = false;
  auto v = s->einstellung->VersandSpeichern(*konto);
  if (!v) return Fehlschlag(v.error());
  if (!v->Ok()) return Fehlschlag(v->Pruefung.Text());
  systemProtokoll("uebung_angelegt", "ok", JsonSortiert{{"firma", kFirma}});
  return {};
}

Ergebnis<> App::UebungStarten() {
  if (wurzel().empty()) return Fehlschlag(ErrNichtBereit);
  if (stand()->uebungAktiv) return {};
  // The lock comes before the audit entry: a start refused during a send
  // leaves no entry that says it began.
  auto sperre = datenSperreVersuchen();
  if (!sperre.owns_lock()) return Fehlschlag(ErrSperre);
  if (stand()->uebungAktiv) return {};
  mandantProtokollieren("uebung_gestartet", JsonSortiert{{"von", stand()->mandant.Anzeigename()}});
  return uebungBetreten(sperre);
}

Ergebnis<> App::UebungBeenden() {
  if (!stand()->uebungAktiv) return {};
  std::string wz = wurzel();
  auto verz = mandant::Laden(wz);
  if (!verz) return Fehlschlag(verz.error());
  auto sperre = datenSperreVersuchen();
  if (!sperre.owns_lock()) return Fehlschlag(ErrSperre);
  if (!stand()->uebungAktiv) return {};
  mandant::Mandant ziel;
  if (auto m = verz->Finden(verz->aktiv)) ziel = *m;
  auto r = datenbereichOeffnen(sperre, mandant::Pfad(wz, ziel), [&](Verdrahtung& w) {
    w.uebungAktiv = false;
    w.mandanten = *verz;
    w.mandant = ziel;
  });
  if (!r) return r;
  mandantProtokollieren("uebung_beendet", JsonSortiert::object());
  return {};
}

Ergebnis<> App::UebungZuruecksetzen() {
  std::string wz = wurzel();
  if (wz.empty()) return Fehlschlag(ErrNichtBereit);
  auto ordner = uebungsordner(wz);
  if (!ordner) return Fehlschlag(ordner.error());
  std::unique_lock<std::mutex> sperre;
  bool uebte = stand()->uebungAktiv;
  if (uebte) {
    sperre = datenSperreVersuchen();
    if (!sperre.owns_lock()) return Fehlschlag(ErrSperre);
    // The practice area is closed (and stays closed when the folder cannot
    // go); the files are removed only once no call holds its connection.
    std::weak_ptr<store::Datenbank> alteDB;
    {
      std::lock_guard<std::mutex> aus(austauschMutex_);
      ordnerUeberwachen(false, "");
      Verdrahtung w = *stand();
      if (w.db) alteDB = w.db->DB;
      w.ohneDatenbank();
      w.uebungAktiv = false;
      w.wiederaufnahme = {};
      veroeffentlichen(std::make_shared<Verdrahtung>(std::move(w)));
    }
    auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!alteDB.expired() && std::chrono::steady_clock::now() < frist)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Archived files are read-only; only regular files are touched, never what
  // a link points to (a link in place of the folder itself is removed alone).
  std::error_code ec;
  if (fs::symlink_status(*ordner, ec).type() == fs::file_type::directory) {
    for (fs::recursive_directory_iterator it(*ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
      std::error_code ec2;
      if (it->symlink_status(ec2).type() == fs::file_type::regular)
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace | fs::perm_options::nofollow, ec2);
    }
  }
  ec.clear();
  fs::remove_all(*ordner, ec);
  if (ec) return Fehlschlag(Fehlerf("Die Übungsumgebung konnte nicht gelöscht werden: %w", SystemFehler(ec.value())));
  if (!uebte) return {};
  return uebungBetreten(sperre);
}

Json App::Uebungen() const {
  Stand s = stand();
  bool mitDB = s->uebungAktiv && s->db;
  auto liste = uebung::Uebungen(mitDB ? s->db->DB.get() : nullptr);
  Json j = Json::array();
  int64_t erledigt = 0;
  for (const auto& u : liste) {
    if (u.Erledigt) ++erledigt;
    j.push_back(uebung::ZuJson(u));
  }
  return Json{{"aktiv", s->uebungAktiv},
              {"erledigt", erledigt},
              {"gesamt", static_cast<int64_t>(liste.size())},
              {"liste", std::move(j)}};
}

Ergebnis<Json> App::UebungBelegLaden(const std::string& schluessel) {
  Stand s = stand();
  if (!s->uebungAktiv) return Fehlschlag("Übungsbelege lassen sich nur in der Übungsumgebung laden.");
  if (!s->db) return Fehlschlag(ErrNichtBereit);
  auto beleg = uebung::BelegDaten(schluessel);
  if (!beleg) return Fehlschlag(beleg.error());
  fs::path ordner = fs::path(s->orte.Temp) / "uebungsbelege";
  if (auto o = OrdnerAnlegen(ordner, 0700); !o) return Fehlschlag(o.error());
  std::string pfad = (ordner / beleg->Datei).string();
  if (auto w = dateien::Ersetzen(pfad, beleg->Inhalt, 0600); !w) return Fehlschlag(w.error());
  auto meldungen = importieren({pfad});
  if (meldungen.empty()) return Fehlschlag("Import fehlgeschlagen");
  return ZuJson(meldungen.front());
}

Ergebnis<std::string> App::uebungsbelegeSchreiben() const {
  std::string basis = oeffnen::Sicherungsordner();
  if (basis.empty()) basis = stand()->orte.Temp;
  fs::path ordner = fs::path(basis) / "Zelto-Übungsbelege";
  if (auto o = OrdnerAnlegen(ordner, 0755); !o) return Fehlschlag(o.error());
  // The table is in key order already.
  for (const auto& b : uebung::Belege())
    if (auto w = dateien::Ersetzen((ordner / b.Datei).string(), b.Inhalt, 0644); !w) return Fehlschlag(w.error());
  return ordner.string();
}

Ergebnis<std::string> App::UebungsbelegeBereitlegen() {
  auto ordner = uebungsbelegeSchreiben();
  if (!ordner) return Fehlschlag(ordner.error());
  if (dateiOeffnen_) {
    // The documents lie in the folder either way; a file manager that does
    // not start costs only the window.
    if (auto r = dateiOeffnen_(*ordner); !r) std::fprintf(stderr, "Übung: %s\n", r.error().Text().c_str());
  }
  return *ordner;
}

void App::uebungRegistrieren() {
  methoden_["Uebungen"] = [this](const Json&) -> Ergebnis<Json> { return Uebungen(); };
  methoden_["UebungStarten"] = [this](const Json&) { return OhneErgebnis(UebungStarten()); };
  methoden_["UebungBeenden"] = [this](const Json&) { return OhneErgebnis(UebungBeenden()); };
  methoden_["UebungZuruecksetzen"] = [this](const Json&) { return OhneErgebnis(UebungZuruecksetzen()); };
  methoden_["UebungBelegLaden"] = [this](const Json& a) -> Ergebnis<Json> {
    auto k = Arg<std::string>(a, 0, "UebungBelegLaden");
    if (!k) return Fehlschlag(k.error());
    return UebungBelegLaden(*k);
  };
  methoden_["UebungsbelegeBereitlegen"] = [this](const Json&) { return AlsText(UebungsbelegeBereitlegen()); };
}

}  // namespace zelto::app
