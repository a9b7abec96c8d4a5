#pragma once
// The partner register of one data area: customers (role debitor) and
// suppliers (role kreditor) in one table, a partner possibly in both roles.
// Each role has its own number from its own range (debitors 10000–69999,
// creditors 70000–99999), handed out by a counter that only moves forward or
// typed by hand; a number, once stored with a partner, stays with it for good
// and is never handed out again, merged partners included.
//
// Every change runs in one transaction together with its audit entry, and the
// partner's version guards it against lost updates. The service keeps no
// state of its own; the store's single connection serialises the statements,
// so any number of threads may use it at once. No query runs while another
// result is open on that connection: lists are read whole before the
// references of each partner are loaded.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/store/db.h"

namespace zelto::partner {

// The fixed sentences that callers recognise by identity.
inline const Fehler ErrNichtGefunden = Fehler::Kennung("Geschäftspartner nicht gefunden");
inline const Fehler ErrVersion = Fehler::Kennung(
    "Der Geschäftspartner wurde zwischenzeitlich geändert. Bitte neu laden und erneut bearbeiten.");
inline const Fehler ErrZusammengefuehrt = Fehler::Kennung(
    "Dieser Geschäftspartner wurde mit einem anderen zusammengeführt und ist nur noch zur Ansicht vorhanden.");
inline const Fehler ErrSelbst =
    Fehler::Kennung("Ein Geschäftspartner kann nicht mit sich selbst zusammengeführt werden");
// Returned wrapped as "%w (%s)" with the kind of the range ("debitor", "kreditor").
inline const Fehler ErrNummernkreisAusgeschoepft = Fehler::Kennung("Der Nummernkreis ist ausgeschöpft");

// The ranges of the own numbers.
inline constexpr int64_t DebitorVon = 10000, DebitorBis = 69999;
inline constexpr int64_t KreditorVon = 70000, KreditorBis = 99999;

// A foreign number: one under which the partner knows the user.
struct Referenz {
  std::string Art;  // "unsere_kundennr", "unsere_lieferantennr", "sonstige"
  std::string Wert;
  bool operator==(const Referenz&) const = default;
};

// The editable data of a partner.
struct Daten {
  std::string Name;
  bool IstDebitor = false;
  bool IstKreditor = false;
  int64_t DebitorNr = 0;  // 0: none
  int64_t KreditorNr = 0;
  std::string Strasse, PLZ, Ort;
  std::string Land;  // two letters; normalisation makes an empty one "DE"
  std::string Ansprechpartner, Email, Telefon, UStID, WIdNr, Steuernummer, LeitwegID, Notiz;
  std::vector<Referenz> Referenzen;
  bool operator==(const Daten&) const = default;
};

// A stored partner.
struct Partner : Daten {
  int64_t ID = 0;
  std::string Herkunft;     // "manuell" or "import"
  bool Bestaetigt = false;  // false only for a partner from a document not yet changed by hand
  std::string Angelegt, Geaendert;
  int64_t Version = 0;
  int64_t ZusammengefuehrtIn = 0;  // 0: active
  // False for search results without search words: their references were
  // not read and the JSON key holds null.
  bool ReferenzenGeladen = true;
};

// Field key (JSON key, plus "rolle" for the roles) → German message. Refused
// input is no error of the operation: the writes hand it back beside the
// result, and nothing is stored.
struct Pruefungsfehler {
  std::map<std::string, std::string> Felder;
  bool Leer() const { return Felder.empty(); }
  // The messages in ascending order of their keys, joined by one blank.
  std::string Text() const;
};

// The answer of Anlegen and Aendern: the stored partner, or (Pruefung not
// empty) the field messages of refused input.
struct Gespeichert {
  Partner partner;
  Pruefungsfehler Pruefung;
  bool Ok() const { return Pruefung.Leer(); }
};

// The answer of a partner save to the page: exactly one of a partner, field
// messages with "Bitte die markierten Angaben prüfen.", or a sentence alone
// (every key left out when empty).
struct Speicherergebnis {
  std::optional<Partner> partner;
  std::map<std::string, std::string> Felder;
  std::string Meldung;
};

// The result of a merge: both partners as stored afterwards and the number
// of cases moved from the source to the target.
struct Zusammenfuehrung {
  Partner Ziel;
  Partner Quelle;
  int64_t Vorgaenge = 0;
};

// JSON keys in the order of the fields; Partner: "id", the data, "herkunft",
// "bestaetigt", "angelegt", "geaendert", "version", "zusammengefuehrtIn"
// (left out when 0).
Json ZuJson(const Referenz& r);
Json ZuJson(const Daten& d);
Json ZuJson(const Partner& p);
Json ZuJson(const Speicherergebnis& s);
Json ZuJson(const Zusammenfuehrung& z);  // "ziel", "quelle", "vorgaenge"
// Missing or null keys keep the defaults; a value of the wrong type is an error.
Ergebnis<Daten> DatenAusJson(const Json& j);

// Unicode lower case; invalid UTF-8 bytes stay as they are.
std::string Klein(std::string_view s);

// Normal form of incoming data (trimmed texts, upper-case country and VAT id,
// W-IdNr. with its hyphen, references cleaned and without duplicates).
Daten normalisieren(Daten d);
// The rules over normalised data; empty when valid.
Pruefungsfehler pruefen(const Daten& d);
// A unique-number failure of the database as field message; empty for any
// other error.
Pruefungsfehler eindeutigkeit(const Fehler& f);
// The reference text: every value followed by one blank.
std::string refsText(const std::vector<Referenz>& refs);
// Field key → {"vorher", "nachher"} for every field that differs.
JsonSortiert unterschiede(const Daten& alt, const Daten& neu);

class Dienst {
 public:
  std::shared_ptr<store::Datenbank> DB;
  zeit::Uhr Jetzt;  // empty: the current time

  // Creates a partner; the origin is "import" exactly for that text, else "manuell".
  Ergebnis<Gespeichert> Anlegen(Daten d, std::string_view herkunft) const;
  // Changes a partner whose stored version is `version`. Stored numbers win;
  // unchanged data writes nothing.
  Ergebnis<Gespeichert> Aendern(int64_t id, int64_t version, Daten d) const;
  // One partner with its references; ErrNichtGefunden for an unknown id.
  Ergebnis<Partner> Laden(int64_t id) const;
  // Active partners of the role ("debitor", "kreditor", anything else: all)
  // whose search text holds every word, sorted by their lower-cased names.
  Ergebnis<std::vector<Partner>> Suchen(std::string_view suche, std::string_view rolle) const;
  // Every partner that is not merged, in ascending id order, with references.
  Ergebnis<std::vector<Partner>> Aktive() const;

  // Merges a partner entered twice (the source) into the one kept (the
  // target), in one transaction: the target fills its empty fields from the
  // source, gains the source's roles (a resting number of its own comes back,
  // else the counter gives one), takes the source's references and its former
  // own numbers as references, and every case of the source (each case's
  // version raised, so that a page holding the old one is refused). The
  // source stays as a read-only record pointing to the target; its numbers
  // are never handed out again.
  Ergebnis<Zusammenfuehrung> Zusammenfuehren(int64_t zielId, int64_t zielVersion, int64_t quelleId,
                                             int64_t quelleVersion) const;
  // Gives a partner the role "debitor" or "kreditor" through Aendern; a
  // partner that has it already comes back unchanged.
  Ergebnis<Partner> RolleErgaenzen(int64_t id, int64_t version, std::string_view rolle) const;

  // Inner steps, shared with merging and role changes.
  Ergebnis<Partner> laden(store::Abfrager& a, int64_t id) const;
  Ergebnis<std::vector<Referenz>> referenzenLaden(store::Abfrager& a, int64_t id) const;
  Ergebnis<> referenzenSchreiben(store::Abfrager& tx, int64_t id, const std::vector<Referenz>& refs,
                                 std::string_view herkunft, const std::string& zeit) const;
  Ergebnis<> nummernVergeben(store::Abfrager& tx, Daten& d) const;
  // The next number of the range `art` that no partner holds in `spalte`
  // ("debitor_nr" or "kreditor_nr"); moves the counter behind it.
  Ergebnis<int64_t> naechsteFreie(store::Abfrager& tx, std::string_view art, std::string_view spalte) const;
  std::string zeit() const;
};

}  // namespace zelto::partner
