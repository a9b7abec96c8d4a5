#pragma once
// The one shape of every check of an e-invoice file, whoever checked it (the
// local checker, the online validation service, the simulated check of the
// practice environment): the result `Ergebnis`, the checker's answer
// `Antwort` and its messages. A check that could not be carried out is no
// error but a result with status "fehlgeschlagen", a failure kind and a
// German sentence. All types are plain values; the functions are pure and may
// run on several threads at once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"

namespace zelto::validator {

// Status values of a result.
inline constexpr std::string_view StatusGueltig = "gueltig";
inline constexpr std::string_view StatusUngueltig = "ungueltig";
inline constexpr std::string_view StatusFehlgeschlagen = "fehlgeschlagen";

// Failure kinds: why a check gave no verdict. They are stored with the
// validation and select the front end's help text.
inline constexpr std::string_view FehlerSchluessel = "schluessel";
inline constexpr std::string_view FehlerZuGross = "zu_gross";
inline constexpr std::string_view FehlerKontingent = "kontingent";
inline constexpr std::string_view FehlerAbgelehnt = "abgelehnt";
inline constexpr std::string_view FehlerDienst = "dienst";
inline constexpr std::string_view FehlerNetz = "netz";
inline constexpr std::string_view FehlerZeit = "zeit";
inline constexpr std::string_view FehlerAbgebrochen = "abgebrochen";
inline constexpr std::string_view FehlerAntwort = "antwort";
inline constexpr std::string_view FehlerNichtInstalliert = "nicht_installiert";
inline constexpr std::string_view FehlerLokal = "lokal";

// One message of a checker.
struct Meldung {
  std::string Code;      // rule or message id, e.g. "BR-DE-15"
  std::string Message;   // always written
  std::string Location;  // for XML rules an XPath
  std::string Severity;  // "error", "warning" or "info"
  std::string Kriterium; // the rule's criterion as the checker reports it
};
// {"code"?,"message","location"?,"severity"?,"criterion"?}
Json ZuJson(const Meldung& m);

// A message list. Its reading is lenient: an element may be a message object
// or a plain text, and "null" is the empty list.
using Meldungen = std::vector<Meldung>;
Json ZuJson(const Meldungen& liste);
zelto::Ergebnis<Meldungen> MeldungenLesen(std::string_view json);
zelto::Ergebnis<Meldungen> MeldungenLesen(const Json& wert);

struct Engine {
  std::string Name;
  std::string Version;
};

// The checker's answer: the online service sends exactly this JSON object,
// the local checker and the practice simulation build it.
struct Antwort {
  bool Valid = false;
  std::string FileName;
  std::string FileType;  // "pdf" or "xml" (local checker)
  std::string DocumentTypeLabel;
  validator::Engine Engine;
  int64_t RulesFired = 0;
  int64_t RulesFailed = 0;
  Meldungen Errors;
  Meldungen Warnings;
  Meldungen Info;
  std::string MustangReport;  // the local checker's own XML report
};
// {"valid","fileName","fileType","documentTypeLabel","engine":{"name","version"},
//  "rulesFired","rulesFailed","errors","warnings","info","mustangReport"}
Json ZuJson(const Antwort& a);
// Reads a received answer: unknown keys are ignored, missing keys keep their
// empty values; a value of the wrong type makes the whole answer unreadable.
zelto::Ergebnis<Antwort> AntwortLesen(std::string_view json);
zelto::Ergebnis<Antwort> AntwortLesen(const Json& wert);

// The result of one check.
struct Ergebnis {
  std::string Status;
  std::optional<validator::Antwort> Antwort;  // only when a checker answered
  // The raw answer (not serialised): the online service's body as received,
  // the local checker's answer as JSON; empty when nothing was received.
  std::string Roh;
  int64_t HTTPStatus = 0;
  std::string Fehlerart;  // only with "fehlgeschlagen"
  std::string Meldung;    // German sentence explaining a failure
  int64_t Versuche = 0;
  bool Erreicht = false;  // the request may have counted against the quota
};
// {"status","antwort"?,"httpStatus","fehlerart"?,"meldung"?,"versuche","erreicht"}
Json ZuJson(const Ergebnis& e);

// A result without a verdict: no answer, one attempt, nothing reached.
Ergebnis Fehlgeschlagen(std::string_view fehlerart, std::string meldung);

// The invoice fields a message concerns, as German labels with their BT
// numbers ("Käuferreferenz / Leitweg-ID (BT-10)"), distinct and sorted by
// bytes; empty when none is found.
std::vector<std::string> Feldbezug(const Meldung& m);

}  // namespace zelto::validator
