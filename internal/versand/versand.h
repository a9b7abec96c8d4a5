#pragma once
// E-mail dispatches of a data area. Every attempt is recorded before a byte
// goes to the mail server; its outcome is recorded afterwards by a second
// transaction that only a dispatch still running accepts. Nothing is ever
// sent again automatically: a dispatch left running by an interrupted program
// becomes "unklar" at the next start and waits for the user's clarification.
//
// The service keeps no state of its own and reads the database afresh on
// every call. One send at a time is the caller's business (the bound send
// method holds the exclusive data lock); the conditions of the outcome's
// update and of a clarification carry the expected status, so an outcome is
// recorded at most once and a clarification never overwrites a result.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/archiv/archiv.h"
#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/einstellung/einstellung.h"
#include "internal/rechnung/daten.h"
#include "internal/store/db.h"
#include "internal/vorgang/vorgang.h"
#include "libs/erechnung/mailer/mailer.h"

namespace zelto::versand {

// One attachment: a current output file of the case (also stored as JSON
// with a dispatch, then with the file of the copy actually sent).
struct Anlage {
  int64_t AusgabeID = 0;
  int64_t DateiID = 0;
  std::string Dateiname;
  std::string Art;  // "zugferd" or "xml"
  std::string SHA256;
  int64_t Groesse = 0;
  std::string Pruefstatus;  // newest validation: "gueltig", "ungueltig", "fehlgeschlagen", "" (never checked)
  std::string Pruefweg;     // "api", "web", "lokal"; left out when empty
  int64_t Ausfertigung = 0;
};
// {"ausgabeId","dateiId","dateiname","art","sha256","groesse","pruefstatus","pruefweg"?,"ausfertigung"}
Json ZuJson(const Anlage& a);

struct Hinweis {
  std::string Code;
  std::string Stufe;  // "fehler", "warnung", "info"
  std::string Text;
  bool Bestaetigen = false;  // must be confirmed before sending
};
// {"code","stufe","text","bestaetigen"}
Json ZuJson(const Hinweis& h);

// What the user must confirm before the send can go ahead.
inline const Fehler ErrBestaetigung = Fehler::Kennung("versand: Bestätigung fehlt");
struct Bestaetigungsfehler {
  std::vector<Hinweis> Fehlende;
  // "Bitte bestätigen: " and the hints' texts joined by a blank.
  Fehler AlsFehler() const;
};

// One dispatch, one row of the table versand.
struct Versand {
  int64_t ID = 0;
  int64_t VorgangID = 0;
  std::string Gestartet;
  std::string Abgeschlossen;
  std::string Status;  // "laeuft", "angenommen", "teilweise", "nicht_gesendet", "unklar"
  std::string Absender;
  std::vector<std::string> An, Cc, Bcc;
  std::string Betreff;
  std::string Text;
  std::vector<Anlage> Anlagen;
  int64_t NachrichtID = 0;
  std::string MessageID;
  std::string Server;
  std::string ServerAntwort;
  std::map<std::string, std::string> Abgelehnt;
  std::string Phase;
  std::string Fehler;
  std::vector<std::string> Bestaetigt;
  std::string Klaerung;
  std::string Programmversion;
};
// The 22 keys in column order; lists are arrays, never null.
Json ZuJson(const Versand& v);

// The draft of a send. The lists are always present.
struct Entwurf {
  bool Moeglich = false;
  std::string Grund;
  std::vector<std::string> An;  // none or one proposed address
  std::string Betreff;
  std::string Text;
  std::vector<Anlage> Anlagen;
  std::vector<Hinweis> Hinweise;
  std::vector<Versand> Bisher;  // newest first
  int64_t Ausfertigung = 0;
  std::string AusfertigungText;
};
// {"moeglich","grund"?,"an","betreff","text","anlagen","hinweise","bisher","ausfertigung","ausfertigungText"}
Json ZuJson(const Entwurf& e);

// The send order of the front end.
struct Auftrag {
  std::vector<std::string> An;  // each entry may hold several addresses
  std::vector<std::string> Cc;
  std::string Betreff;
  std::string Text;
  std::vector<int64_t> AusgabeIDs;
  bool KopieAnMich = false;
  std::vector<std::string> Bestaetigt;
  std::string AntwortAn;  // not read from JSON: the caller sets it from the settings
};
// From {"an","cc","betreff","text","ausgabeIds","kopieAnMich","bestaetigt"}; "versand: " errors.
Ergebnis<Auftrag> AuftragAusJson(const Json& j);

// The 12 placeholder names, in the order the settings card shows them.
const std::vector<std::string>& PlatzhalterNamen();
// Placeholder values from a release's invoice data and own-company snapshot;
// `format` is the text of {Format}.
std::map<std::string, std::string> Platzhalter(const std::string& format, const rechnung::Daten& d,
                                               const einstellung::Firma& firma);
// Fills a template: unknown placeholders stay, a line with a known but empty
// placeholder is dropped, trailing line feeds go.
std::string Fuellen(std::string_view vorlage, const std::map<std::string, std::string>& werte);
// The hints for the chosen attachments, the earlier dispatches and the copy
// number (without "keine_adresse", which only the draft adds).
std::vector<Hinweis> hinweise(const std::vector<Anlage>& anlagen, const std::vector<Versand>& bisher, int64_t kopie);

// "host:port (STARTTLS)" and ", Benutzer name" when a login is used: the
// account as a dispatch records it.
std::string serverBeschreibung(const mailer::Account& k);
// The archive name of a sent message: "Versand_<case>_<start>.eml" with
// every ":" of the start time as "-" and every "+" as "_".
std::string archivName(int64_t vorgangId, std::string start);

// German user text of a transmission failure.
std::string Meldung(const mailer::TransmitError& f);

// What the transmission (or the interruption) ended with.
struct Ausgang {
  std::string Status;         // "angenommen", "teilweise", "nicht_gesendet" or "unklar"
  std::string ServerAntwort;  // the final reply after the data, else empty
  std::map<std::string, std::string> Abgelehnt;  // refused address -> reply
  std::string Phase;          // phase of a failed dialogue, else empty
  std::string Fehler;         // German text of the failure, else empty
};

inline constexpr const char* TextAbgebrochen =
    "Zelto wurde während des Versands beendet. Ob die E-Mail angenommen wurde, ist unklar – bitte prüfen und "
    "klären.";

// The outcome of a send: the record, and an error when its outcome could not
// be stored (the record is then returned too) or when the send never started.
struct Sendeergebnis {
  std::optional<Versand> versand;
  std::optional<Bestaetigungsfehler> bestaetigen;  // set with ErrBestaetigung
};

class Dienst {
 public:
  std::shared_ptr<store::Datenbank> DB;
  zeit::Uhr Jetzt;  // empty: the current time
  std::shared_ptr<const archiv::Dienst> Archiv;
  std::shared_ptr<const vorgang::Dienst> Vorgang;
  mailer::TransmitFunction Uebertragen;  // empty: mailer::Transmit

  // The draft of a send of case `vorgangId` with the templates of `konto`.
  // An error only for failures of reading; what merely prevents sending
  // comes back as Moeglich false with its reason.
  Ergebnis<Entwurf> Vorbereiten(int64_t vorgangId, const einstellung::Versand& konto) const;

  // Sends the chosen files of the case's next copy and records the dispatch.
  // Failures of the transmission are no errors: they are the returned
  // record's status. ErrBestaetigung (with `bestaetigen` filled) when a hint
  // needs a confirmation the order does not carry. A failure to store the
  // outcome is an error that comes with the record.
  Ergebnis<Versand> Senden(int64_t vorgangId, const Auftrag& auftrag, const mailer::Account& konto,
                           const std::string& programmversion, Sendeergebnis* ergebnis = nullptr) const;

  // The user's verdict on an unclear dispatch; works once.
  Ergebnis<Versand> Klaeren(int64_t vorgangId, int64_t versandId, bool angekommen, std::string_view notiz) const;

  // Closes every dispatch still running as "unklar"; the number closed.
  Ergebnis<int64_t> Wiederanlauf() const;

  // Newest first; [] when none.
  Ergebnis<std::vector<Versand>> Liste(int64_t vorgangId) const;
  // "Versand nicht gefunden" when no dispatch of that case has that id.
  Ergebnis<Versand> Laden(int64_t vorgangId, int64_t versandId) const;
  // Case id -> status of its newest dispatch.
  Ergebnis<std::map<int64_t, std::string>> Uebersicht() const;

  // Records the outcome of a running dispatch with its audit entry in one
  // transaction; a dispatch that is no longer running is left alone and the
  // answer is false.
  Ergebnis<bool> ausgangSpeichern(int64_t versandId, int64_t vorgangId, const Ausgang& a,
                              const std::string& ende) const;

 private:
  Ergebnis<Entwurf> entwurf(int64_t vorgangId, const einstellung::Versand* konto) const;
  zeit::Zeitpunkt jetzt() const { return Jetzt ? Jetzt() : zeit::Jetzt(); }
};

}  // namespace zelto::versand
