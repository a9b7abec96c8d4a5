/*
 * Turns the text of an HTTP request head into an Anfrage and builds the head of a response,
 * working on string views and keeping no state between calls. KopfZerlegen leaves the path and the
 * query percent-encoded, so decoding is a separate later step. AbfrageWert and AbfrageOhne share
 * one walker over the query and decode names only to compare them. Refusals of a request head
 * carry their HTTP status in the error code.
 */
#include "plattform/http.h"

#include <algorithm>
#include <charconv>

#include "internal/basis/format.h"

namespace zelto::plattform::http {

namespace {

// Independent of the locale, unlike std::tolower: bytes outside A to Z, including those of UTF-8
// text, come back unchanged.
char klein(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Token characters of RFC 9110 (method and header names).
bool tokenZeichen(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The test for empty is needed because all_of holds for an empty range.
bool istToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), tokenZeichen); }

Fehler schlecht(int status, std::string_view text) {
  Fehler f(Format("http: %s", text));
  f.MitCode(status);
  return f;
}

// Strips blanks and tabs only. Other control characters stay in place, so that KopfZerlegen still
// sees and refuses them in a header value.
std::string_view ohneRand(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value 0 to 15, or -1 for a character that is no hex digit; lower-casing first lets one range
// check cover both cases.
int hexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = klein(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Digits only, so "+5", "5 " and the empty string give nullopt. A number too large for size_t does
// too, through the error code of from_chars.
std::optional<std::size_t> zahl(std::string_view s) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::size_t wert = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), wert);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return wert;
}

}  // namespace

// The comparison is exact, so `name` must be given in lower case, as KopfZerlegen stores the
// names. The pointer leads into `kopf` and holds only while that list is unchanged.
const std::string* Anfrage::Kopf(std::string_view name) const {
  for (const auto& [n, w] : kopf)
    if (n == name) return &w;
  return nullptr;
}

// Lets a caller notice a repeated header, which Kopf hides by returning the first.
std::size_t Anfrage::KopfAnzahl(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(kopf.begin(), kopf.end(), [&](const auto& z) { return z.first == name; }));
}

Ergebnis<Anfrage> KopfZerlegen(std::string_view kopf) {
  std::vector<std::string_view> zeilen;
  // Lines end at LF, with one CR before it dropped, so bare LF is accepted as well. A final LF
  // adds no empty line, which leaves empty input as the one case without lines.
  while (!kopf.empty()) {
    std::size_t ende = kopf.find('\n');
    std::string_view zeile = kopf.substr(0, ende);
    if (!zeile.empty() && zeile.back() == '\r') zeile.remove_suffix(1);
    zeilen.push_back(zeile);
    if (ende == std::string_view::npos) break;
    kopf.remove_prefix(ende + 1);
  }
  if (zeilen.empty()) return Fehlschlag(schlecht(400, "leere Anfrage"));

  Anfrage a;
  std::string_view erste = zeilen.front();
  std::size_t l1 = erste.find(' ');
  // Exactly two blanks must split the line: "GET /a HTTP/1.1" gives l1 = 3 and l2 = 6. When the
  // first is missing, l2 takes over npos and the check below refuses both cases at once.
  std::size_t l2 = l1 == std::string_view::npos ? l1 : erste.find(' ', l1 + 1);
  if (l2 == std::string_view::npos || erste.find(' ', l2 + 1) != std::string_view::npos)
    return Fehlschlag(schlecht(400, "Anfragezeile unlesbar"));
  std::string_view methode = erste.substr(0, l1), ziel = erste.substr(l1 + 1, l2 - l1 - 1),
                   version = erste.substr(l2 + 1);
  if (!istToken(methode)) return Fehlschlag(schlecht(400, "Methode unlesbar"));
  // Only targets that start with "/" pass, not "*" or a full URL. The cast matters where char is
  // signed: bytes from 0x80 up would be negative and count as control characters.
  if (ziel.empty() || ziel.front() != '/' ||
      std::any_of(ziel.begin(), ziel.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return Fehlschlag(schlecht(400, "Ziel unlesbar"));
  if (version == "HTTP/1.1") {
    a.unterversion = 1;
  } else if (version == "HTTP/1.0") {
    a.unterversion = 0;
  } else if (version.size() == 8 && version.starts_with("HTTP/") && version[6] == '.') {
    // Anything else of the shape "HTTP/x.y" is a version not served, such as "HTTP/2.0". "HTTP/2"
    // has only 6 characters and falls through to 400.
    return Fehlschlag(schlecht(505, "HTTP-Version nicht unterstützt"));
  } else {
    return Fehlschlag(schlecht(400, "HTTP-Version unlesbar"));
  }
  a.methode = methode;
  a.ziel = ziel;
  // "/a?x=1" gives the path "/a" and the query "x=1"; without "?" the npos makes substr take the
  // whole target as path.
  std::size_t frage = ziel.find('?');
  a.pfad = ziel.substr(0, frage);
  if (frage != std::string_view::npos) a.abfrage = ziel.substr(frage + 1);
  // A fragment is never sent by a client; cut it off should one arrive.
  if (std::size_t raute = a.pfad.find('#'); raute != std::string::npos) a.pfad.resize(raute);

  for (std::size_t i = 1; i < zeilen.size(); ++i) {
    std::string_view z = zeilen[i];
    if (z.empty()) continue;
    // Folded lines (obsolete) and blanks before the colon are refused, as they
    // let two parsers disagree on where a header ends.
    std::size_t doppel = z.find(':');
    if (doppel == std::string_view::npos) return Fehlschlag(schlecht(400, "Kopfzeile ohne Doppelpunkt"));
    std::string_view name = z.substr(0, doppel);
    // A folded line starts with a blank and "Host :" has one at the end of the name. Neither is a
    // token, so this one check refuses both.
    if (!istToken(name)) return Fehlschlag(schlecht(400, "Kopfzeilenname unlesbar"));
    // Split at the first colon only, so "Host: a:80" keeps "a:80" as its value.
    std::string_view wert = ohneRand(z.substr(doppel + 1));
    // Also catches a CR in the middle of a line, as only one directly before the LF was removed.
    if (std::any_of(wert.begin(), wert.end(),
                    [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; }))
      return Fehlschlag(schlecht(400, "Kopfzeilenwert unlesbar"));
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), klein);
    // Repeated headers stay separate entries; nothing is merged or overwritten.
    a.kopf.emplace_back(std::move(n), std::string(wert));
  }
  return a;
}

std::optional<std::string> ProzentDekodieren(std::string_view s, bool plus_als_leerzeichen) {
  std::string aus;
  aus.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // Both digits must lie inside the text: for "%4" i + 2 is 2, equal to the size, and the
      // escape is broken. "%41" passes and gives 4 * 16 + 1 = 65, "A".
      if (i + 2 >= s.size()) return std::nullopt;
      int h = hexWert(s[i + 1]), l = hexWert(s[i + 2]);
      if (h < 0 || l < 0) return std::nullopt;
      c = static_cast<char>(h * 16 + l);
      // The loop's own ++i steps over the "%", this over the two digits. The decoded character is
      // not looked at again, so "%2B" stays a plus and "%2520" becomes "%20".
      i += 2;
    } else if (c == '+' && plus_als_leerzeichen) {
      c = ' ';
    }
    // Tested after decoding, so that "%00" is refused like a raw NUL.
    if (c == '\0') return std::nullopt;
    aus.push_back(c);
  }
  return aus;
}

namespace {
// Calls f(part, name, value) for the pieces between "&", still encoded, until f returns false.
// "a=1&b" gives ("a=1", "a", "1") and ("b", "b", ""). An empty query still makes one call, with
// empty views.
template <class F>
void parameterDurchgehen(std::string_view abfrage, F&& f) {
  while (true) {
    std::size_t ende = abfrage.find('&');
    std::string_view teil = abfrage.substr(0, ende);
    std::size_t gleich = teil.find('=');
    if (!f(teil, teil.substr(0, gleich), gleich == std::string_view::npos ? std::string_view() : teil.substr(gleich + 1)))
      return;
    if (ende == std::string_view::npos) return;
    abfrage.remove_prefix(ende + 1);
  }
}
}  // namespace

std::optional<std::string> AbfrageWert(std::string_view abfrage, std::string_view name) {
  std::optional<std::string> wert;
  parameterDurchgehen(abfrage, [&](std::string_view, std::string_view n, std::string_view w) {
    // A name with a broken escape decodes to nullopt, which is unequal to any name, and is passed
    // over.
    if (ProzentDekodieren(n, true) != name) return true;
    // The first match decides: if its value cannot be decoded, the result is nullopt even when a
    // later parameter has the same name. A parameter without "=" gives an empty string, not
    // nullopt.
    wert = ProzentDekodieren(w, true);
    return false;
  });
  return wert;
}

std::string AbfrageOhne(std::string_view abfrage, std::string_view name) {
  std::string aus;
  parameterDurchgehen(abfrage, [&](std::string_view teil, std::string_view n, std::string_view) {
    // Compared decoded, so "%61=1" goes as well when `name` is "a". Empty pieces are dropped:
    // "a=1&&b=2&" without "a" becomes "b=2".
    if (teil.empty() || ProzentDekodieren(n, true) == name) return true;
    if (!aus.empty()) aus.push_back('&');
    aus.append(teil);
    return true;
  });
  return aus;
}

std::string_view Medientyp(std::string_view pfad) {
  // Only the last segment counts, so the dot in "/v1.2/datei" starts no extension. The path must
  // come without its query: "x.js?v=1" would look up "js?v=1".
  std::size_t schraeg = pfad.rfind('/');
  std::string_view name = schraeg == std::string_view::npos ? pfad : pfad.substr(schraeg + 1);
  std::size_t punkt = name.rfind('.');
  if (punkt == std::string_view::npos) return "application/octet-stream";
  std::string endung(name.substr(punkt + 1));
  std::transform(endung.begin(), endung.end(), endung.begin(), klein);
  static const std::pair<std::string_view, std::string_view> tabelle[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"pdf", "application/pdf"},
      {"xml", "application/xml"},
      {"txt", "text/plain; charset=utf-8"},
      {"md", "text/plain; charset=utf-8"},
  };
  for (const auto& [e, typ] : tabelle)
    if (e == endung) return typ;
  // .traineddata, .gz, .bcmap, .pfb, .icc and the rest: raw bytes.
  return "application/octet-stream";
}

std::string_view StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

Bereich BereichLesen(std::string_view range, std::size_t groesse) {
  // The answer for every header that cannot be read as one range, including numbers that overflow.
  Bereich ganz;
  range = ohneRand(range);
  if (!range.starts_with("bytes=")) return ganz;
  range.remove_prefix(6);
  if (range.find(',') != std::string_view::npos) return ganz;  // several ranges: the whole body
  std::size_t strich = range.find('-');
  if (strich == std::string_view::npos) return ganz;
  std::string_view links = ohneRand(range.substr(0, strich)), rechts = ohneRand(range.substr(strich + 1));
  Bereich b;
  b.art = Bereich::Art::Teil;
  if (links.empty()) {
    // "-N": the last N bytes.
    auto n = zahl(rechts);
    if (!n) return ganz;
    // Testing for an empty body here also keeps groesse - 1 below from wrapping around.
    if (*n == 0 || groesse == 0) return {Bereich::Art::Unerfuellbar};
    // With 200 bytes "-50" gives 150 to 199, and "-500" is cut to the whole body, 0 to 199.
    b.von = *n >= groesse ? 0 : groesse - *n;
    b.bis = groesse - 1;
    return b;
  }
  auto von = zahl(links);
  if (!von) return ganz;
  std::optional<std::size_t> bis;
  if (!rechts.empty()) {
    bis = zahl(rechts);
    if (!bis || *bis < *von) return ganz;
  }
  // True for every start when the body is empty, so groesse - 1 below cannot wrap.
  if (*von >= groesse) return {Bereich::Art::Unerfuellbar};
  b.von = *von;
  // An end past the body is cut: "100-999" of 200 bytes gives 100 to 199.
  b.bis = bis ? std::min(*bis, groesse - 1) : groesse - 1;
  return b;
}

bool GleichKonstant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differences are gathered over all bytes instead of leaving the loop at the first; volatile
  // keeps the compiler from adding such an exit.
  volatile unsigned char unterschied = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    unterschied = unterschied | static_cast<unsigned char>(a[i] ^ b[i]);
  return unterschied == 0;
}

bool GleichOhneFall(std::string_view a, std::string_view b) {
  // The sizes must be compared first, since this form of std::equal reads as many characters from
  // b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return klein(x) == klein(y); });
}

// Writes the headers as given and in their order. It adds none of its own, so a Content-Length has
// to be in `kopf`.
std::string AntwortKopf(int status, const Kopfzeilen& kopf) {
  std::string aus = Format("HTTP/1.1 %d %s\r\n", status, StatusText(status));
  for (const auto& [n, w] : kopf) {
    aus += n;
    aus += ": ";
    aus += w;
    aus += "\r\n";
  }
  aus += "\r\n";
  return aus;
}

}  // namespace zelto::plattform::http
