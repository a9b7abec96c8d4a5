#pragma once
// What the loopback bridge needs of HTTP/1.1: reading a
// request head, queries and percent escapes, media types, byte ranges and the
// response head. Pure functions, no sockets.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::plattform::http {

using Kopfzeilen = std::vector<std::pair<std::string, std::string>>;

struct Anfrage {
  std::string methode;
  std::string ziel;     // as sent: path and query
  std::string pfad;     // the path, still percent-encoded
  std::string abfrage;  // the query without "?", empty when none
  int unterversion = 1;  // HTTP/1.0 or HTTP/1.1
  Kopfzeilen kopf;       // names in lower case, in the order sent
  std::string rumpf;

  // The first header of that name (lower case), or nullptr.
  const std::string* Kopf(std::string_view name) const;
  std::size_t KopfAnzahl(std::string_view name) const;
};

// Parses request line and headers (everything before the empty line). An error
// carries the HTTP status to answer as its Code().
Ergebnis<Anfrage> KopfZerlegen(std::string_view kopf);

// Decodes %XX escapes; nullopt for a broken escape or a NUL byte. With
// plus_als_leerzeichen, "+" stands for a blank (form encoding of queries).
std::optional<std::string> ProzentDekodieren(std::string_view s, bool plus_als_leerzeichen = false);

// The decoded value of the first query parameter of that name.
std::optional<std::string> AbfrageWert(std::string_view abfrage, std::string_view name);
// The query without every parameter of that name (the remaining ones as sent).
std::string AbfrageOhne(std::string_view abfrage, std::string_view name);

// The Content-Type of a front-end file by its extension.
std::string_view Medientyp(std::string_view pfad);

std::string_view StatusText(int status);

// A "Range" header against a body of `groesse` bytes. Only a single
// "bytes=" range is honoured; anything else serves the whole body.
struct Bereich {
  enum class Art { Ganz, Teil, Unerfuellbar } art = Art::Ganz;
  std::size_t von = 0, bis = 0;  // inclusive, for Teil
};
Bereich BereichLesen(std::string_view range, std::size_t groesse);

// Compares two secrets in time independent of where they differ.
bool GleichKonstant(std::string_view a, std::string_view b);

// ASCII case-insensitive comparison.
bool GleichOhneFall(std::string_view a, std::string_view b);

// The status line and the headers, ended by the empty line.
std::string AntwortKopf(int status, const Kopfzeilen& kopf);

}  // namespace zelto::plattform::http
