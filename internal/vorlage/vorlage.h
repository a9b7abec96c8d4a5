#pragma once
// Sender templates: what the user corrected in a sender's invoices and what
// stays the same for that sender (seller, bank account, currency, item units,
// "service date = invoice date", and for received invoices the buyer) is
// learned at release and applied to the next invoice of the same sender.
//
// A template is found by sender keys: the seller's identifiers as recognised
// ("ust:", "stnr:", "iban:") and the letterhead fingerprint ("kopf:"). The
// package keeps no state; every read and write goes through the caller's
// store::Abfrager, so that learning and counting commit or roll back with the
// case service's transaction. Audit entries are the callers' business.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/rechnung/daten.h"
#include "internal/store/db.h"

namespace zelto::vorlage {

// No template with that id, or no rule at that index.
inline const Fehler ErrUnbekannt = Fehler::Kennung("Die Absender-Vorlage gibt es nicht (mehr)");

// Path of the unit rule (every item) and the service-date rule.
inline constexpr std::string_view PfadEinheit = "positionen.*.einheit";
inline constexpr std::string_view PfadLeistungsdatum = "leistungsdatum";
inline constexpr std::string_view Beliebig = "*";
inline constexpr std::string_view GleichDatum = "=datum";

// ---- Sender keys and letterhead distance ----

// "ust:", "stnr:" and "iban:" keys of the seller, in this order; a value that
// is shorter than 6 bytes once normalised gives no key.
std::vector<std::string> Kennungen(const rechnung::Daten& d);
// "kopf:" and the letterhead hash of the page model, or nothing when the hash
// is not 16 hexadecimal digits. Pages and attachments are not used.
std::vector<std::string> Fingerabdruck(const erkennung::Rohdaten& r);
// Smallest number of differing bits between a "kopf:" key of the document and
// one of the template; −1 when either side has no readable "kopf:" key.
int KopfAbstand(const std::vector<std::string>& dokument, const std::vector<std::string>& vorlage);
// The old keys followed by the new ones not yet known; a letterhead within 5
// bits of a known one counts as known.
std::vector<std::string> kennungenVereinen(std::vector<std::string> alt, const std::vector<std::string>& neu);

// ---- Templates ----

struct Regel {
  std::string Pfad{};        // "pfad"
  std::string Erkannt{};     // "erkannt": trimmed; "*" in the service-date rule
  std::string Korrigiert{};  // "korrigiert": trimmed; "=datum" in the service-date rule
  int64_t Anzahl = 0;        // "anzahl": confirmations, from 1
  std::string Zuletzt{};     // "zuletzt": RFC 3339

  bool operator==(const Regel&) const = default;
};

struct Vorlage {
  int64_t ID = 0;                        // "id"
  std::string Name{};                    // "name"
  std::vector<std::string> Kennungen{};  // "kennungen"
  std::vector<Regel> Regeln{};           // "regeln"
  bool Aktiv = true;                     // "aktiv"
  int64_t Gelernt = 0;                   // "gelernt"
  int64_t Angewandt = 0;                 // "angewandt"
  std::string Angelegt{};                // "angelegt"
  std::string Geaendert{};               // "geaendert"

  bool operator==(const Vorlage&) const = default;
};

// One application, as the case service records it in its audit entry.
struct Anwendung {
  int64_t VorlageID = 0;             // "vorlageId"
  std::string Name{};                // "name"
  std::vector<std::string> Pfade{};  // "pfade"

  bool operator==(const Anwendung&) const = default;
};

Json ZuJson(const Regel& r);
Json ZuJson(const Vorlage& v);
Json ZuJson(const std::vector<Vorlage>& liste);
Json ZuJson(const Anwendung& a);

// ---- Learning and applying (no database) ----

// Every text field of the record reachable through nested records (not through
// lists), by path ("verkaeufer.plz", "zahlung.skonto.bis").
std::map<std::string, std::string*> textfelder(rechnung::Daten& d);
std::map<std::string, const std::string*> textfelder(const rechnung::Daten& d);

// Whether a correction of this path is learned for the case's direction
// ("eingang": a received invoice, whose buyer is the user's own company).
bool lernbar(std::string_view pfad, std::string_view richtung);

// The corrections between the recognised and the released record: field
// rules by path, then unit rules, then the service-date rule (Anzahl and
// Zuletzt not yet set).
std::vector<Regel> Lernen(std::string_view richtung, const rechnung::Daten& erkannt,
                          const rechnung::Daten& freigegeben);

// The template's rules applied to a draft. A switched-off template changes
// nothing. Each changed field gets the status "wahrscheinlich" from "vorlage"
// in `felder` (when given) under the key that `schluessel` gives for its path
// (the path itself when no function is given). Answers the changed paths in
// rule order.
using Schluesselfunktion = std::function<std::string(std::string_view)>;
std::vector<std::string> Anwenden(rechnung::Daten& d, rechnung::Feldstatusse* felder,
                                  const Schluesselfunktion& schluessel, const Vorlage& v);

// ---- Storage (inside the caller's transaction) ----

// All templates, newest change first (higher id first among equal times).
Ergebnis<std::vector<Vorlage>> liste(store::Abfrager& a);

// The template of a document with these keys: first by an identifier key,
// else by the nearest letterhead (below 11 bits) of a template that does not
// belong to another seller. Switched-off templates are found too.
Ergebnis<std::optional<Vorlage>> Finden(store::Abfrager& a, const std::vector<std::string>& kennungen);

// True when the template belongs to another seller: the first of the
// document's identifier keys whose kind the template holds at all is not
// among the template's keys.
bool widerspricht(const std::vector<std::string>& dokumentKennungen, const Vorlage& v);

// Counts one application of the template.
Ergebnis<> Angewandt(store::Abfrager& a, int64_t id);

struct Gemerkt {
  std::optional<Vorlage> vorlage{};  // none when nothing was stored
  int neuOderGeaendert = 0;          // rules new or changed by this release
};

// Learns one release: finds or begins the sender's template, merges the keys,
// renames it, confirms or changes the rules and counts the release.
Ergebnis<Gemerkt> Merken(store::Abfrager& a, const std::vector<std::string>& kennungen, std::string_view name,
                         const std::vector<Regel>& regeln, zeit::Zeitpunkt zeit);

// The template page's operations, straight on the data area's database.
class Dienst {
 public:
  explicit Dienst(std::shared_ptr<store::Datenbank> db) : DB(std::move(db)) {}

  std::shared_ptr<store::Datenbank> DB;

  Ergebnis<std::vector<Vorlage>> Liste() const;
  Ergebnis<> AktivSetzen(int64_t id, bool aktiv, zeit::Zeitpunkt zeit) const;
  // Removes the rule at `index` (from 0).
  Ergebnis<> RegelEntfernen(int64_t id, int64_t index, zeit::Zeitpunkt zeit) const;
  Ergebnis<> Loeschen(int64_t id) const;
};

}  // namespace zelto::vorlage
