#pragma once
// The case service: one case per imported original PDF and everything that
// follows from it. Every change runs in one transaction together with its
// audit entry; the service keeps no state of its own and reads the database
// afresh on every call, so several threads may use it at once (the store's
// single connection serialises the statements).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/archiv/archiv.h"
#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/rechnung/daten.h"
#include "internal/store/db.h"
#include "internal/vorgang/ausfertigung.h"
#include "internal/vorgang/ausgabe.h"
#include "internal/vorgang/entwurf.h"
#include "internal/vorgang/freigabe.h"
#include "internal/vorgang/zuordnen.h"

namespace zelto::vorgang {

// One case, as every load and list returns it.
struct Vorgang {
  int64_t ID = 0;
  std::string Richtung;  // "offen", "ausgang", "eingang"
  std::string Status;    // "importiert", "entwurf", "freigegeben", "ausgegeben"
  int64_t PartnerID = 0;
  std::string PartnerName;
  int64_t PartnerNr = 0;  // creditor number for "eingang", else debtor number; 0: none
  std::string Rechnungsnummer;
  std::string Rechnungsdatum;
  std::string Waehrung;
  std::optional<int64_t> Netto, Steuer, Brutto;  // whole cents; nullopt: unknown
  std::string Kurz;
  std::string Dokumentart;
  archiv::Datei Original;
  std::string Angelegt;
  std::string Geaendert;
  int64_t Version = 0;
  int64_t BezugID = 0;
  std::string BezugArt;     // "", "korrektur", "storno"
  std::string BezugNummer;  // invoice number of the referenced case
  std::string Verworfen;    // discard time; empty: active
  std::string VerworfenGrund;
  int64_t AusgabeDateiID = 0;  // archived file of the newest hybrid or copy output; 0: none
};
Json ZuJson(const Vorgang& v);

// The count and gross sums of a list of cases. The currencies in the order
// first met in the list (newest first); a case whose gross amount is unknown
// is counted, not summed. Amounts of different currencies are never added.
struct Listensumme {
  struct Je {
    std::string Waehrung;
    // Whole cents, summed without overflow (ZuJson gives a sum beyond 64
    // bits as the nearest double).
    __int128 Cent = 0;
  };
  int64_t Anzahl = 0;
  std::vector<Je> Brutto;  // per currency
};
// {"anzahl": n, "brutto": [{"waehrung": "EUR", "cent": 12345}, …]}
Json ZuJson(const Listensumme& s);

struct Importergebnis {
  Vorgang vorgang;
  bool Neu = false;     // the case was created by this import
  std::string Hinweis;  // notice for a file that a case already holds
};
Json ZuJson(const Importergebnis& e);

// What a signing function hands back: no PDF (and no error) when the output
// settings do not ask for a signature.
struct Signiert {
  std::optional<std::string> PDF;
  JsonSortiert Details = JsonSortiert::object();
};
using SignierFunktion = std::function<Ergebnis<Signiert>(std::string_view pdf)>;

// The program's own check of a hybrid set up from the original: the PDF/A
// rules it fails, each as a short German line; empty when it passes or
// cannot be checked.
using PDFAPruefFunktion = std::function<std::vector<std::string>(std::string_view pdf)>;

// The step an output has reached, each named once as it begins: "erzeugen"
// (XML and its read-back), "pdfa" (the hybrid's PDF/A-3), "pruefen" (the own
// PDF/A check), "speichern".
using AusgabeSchritt = std::function<void(std::string_view schritt)>;

// An original whose set-up the own check found not PDF/A-3: the output is
// built from page images, which the caller has to send.
inline const Fehler ErrSeitenbilderNoetig = Fehler::Kennung("Für dieses Original werden Seitenbilder benötigt");

// Runs inside an import's transaction after the new case and its audit entry
// are written; an error undoes the whole import.
using Verknuepfung = std::function<Ergebnis<>(store::Transaktion& tx, int64_t vorgangId, const std::string& zeit)>;
using Vermerk = std::function<Ergebnis<>(store::Transaktion& tx, int64_t vorgangId, bool neu)>;

class Dienst {
 public:
  std::shared_ptr<store::Datenbank> DB;
  std::shared_ptr<const archiv::Dienst> Archiv;
  zeit::Uhr Jetzt;            // empty: the current time
  SignierFunktion Signierer;  // empty: nothing is signed
  PDFAPruefFunktion PDFAPruefer;  // empty: the set-up is trusted as it is

  // Archives the PDF at `pfad` and creates its case, or reports the case that
  // already holds the same content (taking a discarded one back).
  // `gesehen`: the file a folder scan saw at that path (archiv::Aufnehmen).
  // `vermerk`: written in the transaction that creates or finds the case
  // (with its id and whether it is new), so that it is committed together
  // with the case or not at all.
  Ergebnis<Importergebnis> Importieren(const std::string& pfad,
                                       std::optional<archiv::Kennung> gesehen = std::nullopt,
                                       const Vermerk& vermerk = nullptr) const {
    return importieren(pfad, nullptr, gesehen, vermerk);
  }
  Ergebnis<Importergebnis> importieren(const std::string& pfad, const Verknuepfung& verknuepfung,
                                       std::optional<archiv::Kennung> gesehen = std::nullopt,
                                       const Vermerk& vermerk = nullptr) const;

  // "Vorgang nicht gefunden" for an unknown id.
  Ergebnis<Vorgang> Laden(int64_t id) const;
  Ergebnis<Vorgang> ladenTx(store::Abfrager& tx, int64_t id) const;

  // Filter: "", "offen", "ausgang", "eingang" or "verworfen" (others act as "").
  // Every word of the search text must occur in the case's search text.
  // `hoechstens` > 0: only the newest that many of them.
  Ergebnis<std::vector<Vorgang>> Liste(std::string_view suche, std::string_view filter, std::size_t hoechstens = 0) const;
  // How many cases Liste returns for the same search and filter, and the sums
  // of their known gross amounts per currency, without building the records:
  // the footer of a list drawn a page at a time.
  Ergebnis<Listensumme> Summen(std::string_view suche, std::string_view filter) const;

  Ergebnis<> Verwerfen(int64_t id, std::string_view grund) const;
  Ergebnis<> WiederAufnehmen(int64_t id) const;
  // The resume step inside the caller's transaction; anlass "manuell" or "reimport".
  Ergebnis<> wiederAufnehmenTx(store::Transaktion& tx, std::string_view anlass, const Vorgang& v) const;

  // ---- Recognition runs and drafts (entwurf.cpp)

  // Recognises the page model, applies the sender template, stores the run
  // and writes the draft. With a draft present and `ersetzen` off, the stored
  // draft comes back and nothing is written. `neuerLauf`, when given, tells
  // whether the draft is this call's: the run of `rohdaten` stored.
  Ergebnis<Entwurf> ErkennungSpeichern(int64_t id, const erkennung::Rohdaten& rohdaten,
                                       const std::string& programmversion, bool ersetzen,
                                       bool* neuerLauf = nullptr) const;
  // ErrKeinEntwurf when the case has no draft (or does not exist).
  Ergebnis<Entwurf> EntwurfLaden(int64_t id) const;
  // Saves the user's edit of draft `version`; `felder` absent keeps the
  // stored statuses. ErrEntwurfVeraltet for any other version.
  Ergebnis<Entwurf> EntwurfSpeichern(int64_t id, int64_t version, const rechnung::Daten& daten,
                                     const std::optional<rechnung::Feldstatusse>& felder) const;
  // The page model of the run the draft came from; empty without one.
  Ergebnis<erkennung::Rohdaten> Rohdaten(int64_t id) const;
  Ergebnis<erkennung::Rohdaten> rohdaten(store::Abfrager& a, int64_t id) const;
  // The stored draft inside the caller's transaction, for the operations
  // that change it; ErrKeinEntwurf without one.
  Ergebnis<EntwurfStand> entwurfTx(store::Abfrager& tx, int64_t id) const;
  // Writes data and statuses of draft `version` and raises it; ErrEntwurfVeraltet
  // when the stored version is another.
  Ergebnis<> entwurfSchreibenTx(store::Abfrager& tx, int64_t id, int64_t version, const rechnung::Daten& daten,
                                const rechnung::Feldstatusse& felder, const std::string& zeit) const;
  // Pre-fills the reference of a linked correction or cancellation; a case
  // without a reference stays as it is.
  Ergebnis<> bezugVorbelegen(store::Abfrager& tx, const Vorgang& v, rechnung::Daten& daten,
                             rechnung::Feldstatusse& felder) const;

  // ---- Assignment and completion from master data (zuordnen.cpp, ergaenzen.cpp)

  // Sets direction ("ausgang", "eingang", "offen") and partner (0: none) of
  // case `version`; `rolle` is the role the direction needs ("debitor",
  // "kreditor"; other texts are not checked). Status and draft stay.
  Ergebnis<Vorgang> Zuordnen(int64_t id, int64_t version, std::string_view richtung, int64_t partnerId,
                             std::string_view rolle, std::string_view grund) const;
  // Fills the empty fields of draft `version` from the own company and the
  // assigned partner; nothing filled writes nothing.
  Ergebnis<Ergaenzungsergebnis> Ergaenzen(int64_t id, int64_t version) const;
  // The shared write of a draft changed by master data or Deep Scan:
  // normalises, writes draft `version` and copies the header into the case.
  Ergebnis<> entwurfUebernehmenTx(store::Abfrager& tx, int64_t id, int64_t version,
                                  const rechnung::Feldstatusse& felder, const std::string& zeit,
                                  const rechnung::Daten& daten) const;

  // ---- Release (freigabe.cpp)

  // What still blocks a release of the case with output kind `art` and
  // profile `profil` (empty: the output settings'); reads only.
  Ergebnis<Freigabepruefung> FreigabePruefen(int64_t id, std::string_view art, std::string_view profil) const;
  // Checks again, then numbers, seals and stores the draft `version` with the
  // snapshot of partner and own company; every warning must be confirmed.
  Ergebnis<Freigabe> Freigeben(int64_t id, int64_t version, std::string_view art, std::string_view profil,
                               const std::vector<std::string>& bestaetigt) const;
  // The current release, its checksum verified; nothing when there is none.
  Ergebnis<std::optional<Freigabe>> FreigabeLaden(int64_t id) const;
  // Revokes the current release once, with a reason; the case returns to "entwurf".
  Ergebnis<> FreigabeAufheben(int64_t id, std::string_view grund) const;
  // Lets the sender template learn from the user's corrections, inside the
  // release transaction.
  Ergebnis<> vorlageLernen(store::Abfrager& tx, int64_t id, std::string_view richtung, zeit::Zeitpunkt t,
                           const std::string& zeitText, const rechnung::Daten& freigegeben) const;

  // ---- Deep Scan takeover (deepscan.cpp)

  // Merges a Deep Scan read-out into draft `version`: the read-out wins where
  // it holds a value, changed fields get the Deep Scan status ("unsicher"
  // for the keys that `unsicher` names), and the audit entry "deep_scan"
  // carries `details` (null: none) with what the takeover did. Refuses with
  // ErrFreigegeben, ErrVerworfen, ErrKeinEntwurf and ErrEntwurfVeraltet.
  Ergebnis<Entwurf> DeepScanUebernehmen(int64_t id, int64_t version, const rechnung::Daten& daten,
                                        const std::vector<std::string>& unsicher,
                                        const JsonSortiert& details) const;

  // ---- Output (ausgabe.cpp)

  // Which files the output of the current release makes, the preflight of
  // the original for a hybrid, and the outputs so far. Reads only.
  Ergebnis<Ausgabeplan> AusgabePlanen(int64_t id) const;
  // Makes every file of the current release in memory, then archives and
  // records them and sets the case "ausgegeben" in one transaction. A case
  // output already gets its stored outputs back, nothing is made again.
  // `seitenbilder` stand in for an original unfit for PDF/A-3.
  // `schritt`, when given, hears each step as it begins.
  Ergebnis<std::vector<Ausgabe>> Ausgeben(int64_t id, const std::vector<pdfa::Seitenbild>& seitenbilder,
                                          const std::string& programmversion,
                                          const AusgabeSchritt& schritt = {}) const;
  // Every output of the case, of every release, in id order.
  Ergebnis<std::vector<Ausgabe>> Ausgaben(int64_t id) const;
  Ergebnis<std::vector<Ausgabe>> ausgabenTx(store::Abfrager& a, int64_t id) const;
  // The output `ausgabeId` among the outputs of case `vorgangId` only;
  // "Ausgabe nicht gefunden" otherwise.
  Ergebnis<Ausgabe> AusgabeLaden(int64_t vorgangId, int64_t ausgabeId) const;
  // The outputs of the current release; empty without one.
  Ergebnis<std::vector<Ausgabe>> AktuelleAusgaben(int64_t id) const;
  // The outputs of the case whose release is not `freigabeId` (0: all).
  Ergebnis<std::vector<Ausgabe>> fruehereAusgaben(int64_t id, int64_t freigabeId) const;

  // ---- Saving outputs into folders (speichern.cpp)

  // Copies the archived file of output `ausgabeId` to `ziel` (folder and
  // wished name) without replacing anything; a taken name gets " (2)", " (3)"
  // … The path written comes back, with an error of the audit step alone
  // when only that failed.
  // `geschrieben` (may be null) receives the path as soon as the copy is in
  // place, so a caller learns it even when the audit step fails.
  Ergebnis<std::string> Speichern(int64_t id, int64_t ausgabeId, const std::string& ziel,
                                  std::string* geschrieben = nullptr) const;
  // The common body: copy `datei` to a free name next to `ziel` through a
  // temporary file, then record "ausgabe_gespeichert" with `details`.
  Ergebnis<std::string> dateiSpeichern(int64_t id, const std::string& ziel, JsonSortiert details,
                                       const archiv::Datei& datei, std::string* geschrieben = nullptr) const;

  // ---- Validation records (validierung.cpp)

  Ergebnis<std::vector<vorgang::Pruefdatei>> PruefbareDateien(int64_t id) const;
  // The checkable file `dateiId` of the case with its bytes, its checksum
  // tested against the archive record.
  Ergebnis<std::pair<vorgang::Pruefdatei, std::string>> Pruefdatei(int64_t id, int64_t dateiId) const;
  Ergebnis<Validierung> ValidierungSpeichern(Validierung v) const;
  // Newest first, without the raw answers.
  Ergebnis<std::vector<Validierung>> Validierungen(int64_t id) const;
  Ergebnis<Validierung> ValidierungLaden(int64_t id, int64_t validierungId) const;
  Ergebnis<std::optional<Validierung>> letzteValidierung(int64_t id, const std::string& sha256) const;
  // Reached online checks of every case at or after `seit`.
  Ergebnis<int64_t> APIPruefungenSeit(zeit::Zeitpunkt seit) const;

  // ---- Issued copies and duplicates (ausfertigung.cpp)

  // Which copy is next, the copies of the current release, every handover,
  // earlier outputs and linked corrections. Reads only.
  Ergebnis<Ausfertigungsstand> AusfertigungsstandLaden(int64_t id) const;
  // The copy to hand over next; issues its duplicate when it does not exist yet.
  Ergebnis<Ausfertigung> AusfertigungBereitstellen(int64_t id, const std::string& programmversion) const;
  // One file of a current copy of the case, read from the archive with its
  // checksum tested; the Original's entry wins for a file shared by copies.
  Ergebnis<std::pair<Ausfertigungsdatei, std::string>> AusfertigungsdateiLesen(int64_t id, int64_t dateiId) const;
  // Copies a file of an issued copy to `ziel` as Speichern does.
  Ergebnis<std::string> AusfertigungSpeichern(int64_t id, int64_t dateiId, const std::string& ziel,
                                              std::string* geschrieben = nullptr) const;
  // Issues duplicate `nr`: the files are stamped (and signed) before the
  // transaction, which then refuses unless `nr` is still the next number.
  Ergebnis<Ausfertigung> duplikatAusstellen(int64_t id, int64_t nr, const std::string& programmversion) const;
  // The stored duplicates of a release by number, their files resolved.
  Ergebnis<std::vector<Ausfertigung>> duplikate(store::Abfrager& a, int64_t freigabeId) const;
  // An archived file whose bytes must still match its checksum.
  Ergebnis<std::string> archivLesen(const archiv::Datei& d) const;

  // ---- Handovers, new versions and corrections (uebergabe.cpp)

  // Records the handover of copy `neu.AusfertigungNr` inside the caller's
  // transaction, with its audit entry; neither begins nor commits. The copy
  // must be the one expected next (a duplicate must be issued first).
  // Returns the new row's id.
  Ergebnis<int64_t> UebergabeEintragen(store::Abfrager& tx, const UebergabeNeu& neu) const;
  // A handover made outside the program, in a transaction of its own.
  Ergebnis<Ausfertigungsstand> UebergabeVermerken(int64_t id, int64_t nr, std::string_view weg,
                                                  std::string_view notiz, const std::string& programmversion) const;
  // Every handover of the case, of every release, newest first.
  Ergebnis<std::vector<Uebergabe>> uebergaben(store::Abfrager& a, int64_t id) const;
  // The release has a handover that counts.
  Ergebnis<bool> uebergeben(store::Abfrager& a, int64_t freigabeId) const;
  Ergebnis<bool> Uebergeben(int64_t id) const;
  // Revokes the release of an output case nobody has received yet and
  // returns it to editing; the old files stay archived.
  Ergebnis<> NeueFassung(int64_t id, std::string_view grund) const;
  // Imports a correction ("korrektur") or cancellation ("storno") of the
  // issued invoice `id` as a new case linked to it.
  Ergebnis<Importergebnis> KorrekturImportieren(int64_t id, const std::string& pfad, std::string_view art) const;
  // The cases linked to case `id`, ascending.
  Ergebnis<std::vector<Vorgang>> korrekturen(store::Abfrager& a, int64_t id) const;

  // The service clock as RFC 3339 text to the second with offset.
  std::string zeit() const;
  zeit::Zeitpunkt jetztZeit() const;
};

// Whether the draft of the case may change: ErrFreigegeben from release on,
// ErrVerworfen while it is discarded.
Ergebnis<> bearbeitbar(const Vorgang& v);

// Cents as German amount text without grouping: 123456 -> "1234,56", -5 -> "-0,05".
std::string Betrag(int64_t cent);

}  // namespace zelto::vorgang
