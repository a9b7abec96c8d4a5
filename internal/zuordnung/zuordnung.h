#pragma once
// The partner proposal for one draft: in which direction the invoice runs
// (judged by where the own company appears on it), which role the business
// partner needs, which party of the document is the partner, which existing
// partners match that party and on what evidence, and the master data of a
// partner created from the document.
//
// A pure function over values: it reads no database, writes nothing and never
// fails. It proposes, it never assigns: a similar name alone can never make a
// candidate "stark". The fixed word lists are built once and only read, so
// any number of calls may run at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/json.h"
#include "internal/einstellung/einstellung.h"
#include "internal/partner/partner.h"
#include "internal/rechnung/daten.h"

namespace zelto::zuordnung {

// One matching partner.
struct Kandidat {
  partner::Partner Partner;
  int64_t Punkte = 0;
  std::string Stufe;                  // "stark" (80 points or more) or "moeglich"
  std::vector<std::string> Merkmale;  // in the order of the scoring table
  bool RolleDa = false;               // the partner already has the needed role
};

struct Vorschlag {
  std::string Richtung = "offen";  // "offen", "ausgang", "eingang"
  std::string RichtungGrund;
  std::string RichtungGuete = "fehlt";  // "fehlt", "sicher", "wahrscheinlich", "unsicher"
  bool FirmaFehlt = false;
  std::string Rolle;       // "debitor", "kreditor" or empty while undecided
  std::string ParteiRolle;  // "kaeufer", "verkaeufer" or empty
  std::vector<Kandidat> Kandidaten;  // best first, at most 5
  partner::Daten Neuanlage;
  std::vector<std::string> Hinweise;
};

// Every key always present.
Json ZuJson(const Kandidat& k);
Json ZuJson(const Vorschlag& v);

// `partner`: the register's active partners in ascending id order (equal
// scores keep it); `vorgabe`: "ausgang" or "eingang" chosen by the user,
// anything else for none.
Vorschlag Vorschlagen(const rechnung::Daten& daten, const einstellung::Firma& firma,
                      const std::vector<partner::Partner>& partner, std::string_view vorgabe);

// Whether a party of a document is the own company, by the same measure the
// direction is recognised with (VAT id, tax number, name, postcode).
bool IstEigenesUnternehmen(const rechnung::Beteiligter& partei, const einstellung::Firma& firma);

// The party of the document that is the own company: "verkaeufer" or
// "kaeufer", empty while the direction is open. The direction says who
// issued the document; on a self-billed credit note ("gutschrift") the buyer
// issues it, so the own company that issues one is its buyer and the one
// that receives one its seller.
std::string_view EigenePartei(std::string_view richtung, std::string_view dokumentart);
// The other party: the partner's.
std::string_view PartnerPartei(std::string_view richtung, std::string_view dokumentart);

// ---- The normal forms and measures the proposal compares with.

// All white space removed, upper case.
std::string kennung(std::string_view s);
// Only the ASCII digits.
std::string ziffern(std::string_view s);
// Behind the last at sign, trimmed, lower case; no at sign: empty.
std::string domaene(std::string_view s);
// Lower case, umlauts and ß spelt out, "str." and "straße" as "strasse",
// words split at everything that is neither letter nor digit, joined by one blank.
std::string normal(std::string_view s);
// The words of `normal` without one-byte words and stop words.
std::vector<std::string> woerter(std::string_view s);
// From 0 to 1: the mean of the shared words over the smaller set and over the union.
double namensAehnlichkeit(std::string_view a, std::string_view b);
// Whether the domain belongs to one of the public free-mail providers.
bool istFreemail(std::string_view domaene);

}  // namespace zelto::zuordnung
