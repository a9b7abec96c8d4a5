#pragma once
// Drafts of a case: the invoice data with a status for every field, built from
// an immutable recognition run and then edited by the user. Every write of a
// draft is guarded by its version and raises it; the case header follows the
// draft. The steps below are shared by every operation that changes a draft
// (recognition, saving, completion from master data, Deep Scan), so that
// status keys, normalisation and the recorded differences agree everywhere.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/rechnung/daten.h"
#include "internal/store/db.h"

namespace zelto::vorgang {

// The two conditions that the bound methods answer as a message instead of an
// error; every draft-changing operation fails with exactly these values, so
// callers recognise them by identity (Fehler::Ist).
inline const Fehler ErrEntwurfVeraltet =
    Fehler::Kennung("Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden.");
inline const Fehler ErrFreigegeben =
    Fehler::Kennung("Der Vorgang ist freigegeben und kann nicht mehr bearbeitet werden");
// A discarded case refuses recognition and saving.
inline const Fehler ErrVerworfen = Fehler::Kennung("Der Vorgang ist verworfen. Bitte zuerst „Wieder aufnehmen“.");
// The case has no draft yet.
inline const Fehler ErrKeinEntwurf = Fehler::Kennung("Für diesen Vorgang wurden noch keine Daten erkannt");

// 20 MiB: the largest page model (as JSON) that recognition takes.
inline constexpr int64_t HoechstRohdaten = 20971520;

// The recognition run a draft came from.
struct Erkennungslauf {
  int64_t ID = 0;
  std::string Zeitpunkt;
  std::string Quelle;
  std::string Regelversion;
  std::string Programmversion;
  int64_t Seiten = 0;  // pages of the stored page model
  std::string XmlName, XmlProfil, XmlSyntax;
  std::vector<std::string> Hinweise;
};
// {"id","zeitpunkt","quelle","regelversion","programmversion","seiten",
//  "xmlName"?,"xmlProfil"?,"xmlSyntax"?,"hinweise"}
Json ZuJson(const Erkennungslauf& l);

struct Entwurf {
  int64_t VorgangID = 0;
  rechnung::Daten Daten;
  rechnung::Feldstatusse Felder;
  std::vector<rechnung::Befund> Befunde;  // computed on every load, never stored
  int64_t Version = 0;
  std::string Geaendert;
  std::optional<Erkennungslauf> Erkennung;  // absent when the draft names no run
};
// {"vorgangId","daten","felder","befunde","version","geaendert","erkennung"?}
Json ZuJson(const Entwurf& e);

// The stored draft as the changing operations read it.
struct EntwurfStand {
  rechnung::Daten Daten;
  rechnung::Feldstatusse Felder;  // undecodable or null: empty
  int64_t Version = 0;
  int64_t ErkennungID = 0;  // 0: none
};

// One changed data path, texts cut for the audit log.
struct Aenderung {
  std::string Vorher;
  std::string Nachher;
  bool operator==(const Aenderung&) const = default;
};

// ---- Shared steps of the draft-changing operations ----

// The status key of a flattened data path: one status per item, tax line,
// party address, discount block and cash discount, else the path itself.
std::string feldSchluessel(std::string_view pfad);

// Entered data in its stored form: number, date and reference trimmed;
// currency and BIC trimmed and upper case; IBAN letters and digits only;
// VAT ids without any white space, upper case.
rechnung::Daten normalisieren(rechnung::Daten d);

// Data path → text of every non-empty value ("positionen.0.menge" → "2");
// true becomes "ja", false, empty texts and null leave no entry.
std::map<std::string, std::string> flach(const rechnung::Daten& d);

// The changed paths between two states, texts cut to 200 code points + " …".
std::map<std::string, Aenderung> Unterschiede(const rechnung::Daten& alt, const rechnung::Daten& neu);
JsonSortiert ZuJson(const std::map<std::string, Aenderung>& aenderungen);

// An independent deep copy, through the JSON form.
rechnung::Daten kopie(const rechnung::Daten& d);

// Display names of data paths for the template note, each name once.
std::vector<std::string> pfadNamen(const std::vector<std::string>& pfade);

// Copies the header of the draft into the case row (number, date, currency,
// totals in cents, short text, document kind); "importiert" becomes
// "entwurf"; raises the case version.
Ergebnis<> kopfAktualisieren(store::Abfrager& tx, int64_t vorgangId, const std::string& zeit,
                             const rechnung::Daten& d);

}  // namespace zelto::vorgang
