#pragma once
// The online validation client: sends one e-invoice file to the outside
// validation service with the user's own API key and turns the answer, or the
// failure to get one, into an `Ergebnis`. It never returns an error value.
//
// Every check may count against the user's paid quota, so the client records
// whether a request may have reached the service (`Erreicht`) and repeats a
// request only when it certainly never left (no connection, no name
// resolution) or when the service reported a gateway failure (502, 503, 504).
// A cancelled or timed-out attempt counts as reached: the service may have
// received and counted it already.
//
// A client keeps no state between checks and holds no lock; the caller allows
// one online check at a time and creates a new client per check.
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "internal/validator/validator.h"

namespace zelto::validator {

// The service's settings, fixed in the build (neutral example values unless
// the build names a real service).
struct Pruefdienst {
  std::string name;         // display name, stored as `dienst` of online checks
  std::string adresse;      // the check endpoint, path "/api/validate"
  std::string webpruefung;  // the free web check page
  std::string preise, agb, avv;  // the operator's price, terms and data-processing pages
  // The operator's own statements on operation, hosting and storage of
  // checked files, as the build sets them; empty when the build states none.
  std::string betrieb, hosting, speicherung;
};
const Pruefdienst& Dienst();

inline constexpr int64_t MaxDateiGroesse = 10'485'760;    // largest file sent
inline constexpr int64_t MaxAntwortGroesse = 67'108'864;  // an answer body is cut here
inline constexpr size_t MaxDiensttext = 300;             // code points of service text in a message

struct Client {
  // The full address of the check endpoint; empty: Dienst().adresse.
  std::string Adresse;
  // A certificate file trusted instead of the system's store (test runs);
  // empty: the system's store. Each attempt uses a fresh connection.
  std::string CADatei;
  // Limit of one attempt, from sending to reading the whole answer.
  std::chrono::milliseconds Zeitlimit{90'000};
  // Value of the User-Agent header; empty: none of its own.
  std::string UserAgent;
  // Wait before the second attempt.
  std::chrono::milliseconds Pause{3'000};

  // Checks one file. `halt` is the caller's context: a stop request ends a
  // running attempt or the pause at once with "abgebrochen".
  Ergebnis Pruefen(std::stop_token halt, std::string_view schluessel, std::string_view name,
                   std::string_view bytes) const;

 private:
  Ergebnis versuch(std::stop_token halt, std::string_view schluessel, std::string_view name,
                   std::string_view bytes) const;
};

// The file name as the form sends it: "\" counts as "/", the last path
// element, every character below U+0020 and every double quote as "_".
std::string FormularName(std::string_view name);
// The media type of the form part by extension: "application/pdf",
// "application/xml" or "application/octet-stream".
std::string Medientyp(std::string_view name);
// The service's own words in an error body: "message", "error" or "detail"
// of a JSON object, else the plain text unless it is empty or a markup page;
// white space runs become one blank, cut to 300 code points plus " …".
std::string Diensttext(std::string_view rumpf);
// The first `n` code points of a UTF-8 text.
std::string ErsteZeichen(std::string_view text, size_t n);

}  // namespace zelto::validator
