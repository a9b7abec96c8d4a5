/*
 * Walks UTF-8 text code point by code point to trim it, strip white space from it or change its
 * case. The public functions share one decoder, lesen, which reports a byte it can't decode as
 * value -1 with length 1, so the loops move on by at least one byte. The case functions hand their
 * mapping to abbilden, which decodes only the bytes outside ASCII.
 */
#include "internal/basis/utf8.h"
#include "internal/rechnung/text.h"

#include <utf8proc.h>

namespace zelto::rechnung::text {

namespace {

bool leerraum(utf8proc_int32_t c) { return IstLeerraum(c); }

// One code point at s[i]: its value (-1 for an invalid byte) and its length.
struct Zeichen {
  utf8proc_int32_t wert;
  size_t laenge;
};

Zeichen lesen(std::string_view s, size_t i) {
  utf8proc_int32_t c = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  if (n <= 0) return {-1, 1};
  return {c, static_cast<size_t>(n)};
}

void anhaengen(std::string& ziel, utf8proc_int32_t c) {
  utf8proc_uint8_t puffer[4];
  auto n = utf8proc_encode_char(c, puffer);
  ziel.append(reinterpret_cast<const char*>(puffer), static_cast<size_t>(n));
}

}  // namespace

// The result is a view into s and lives no longer than the text behind it. For " a b " anfang
// becomes 1 and ende moves to 2 and then 4, giving "a b". With white space alone both stand at the
// end and the view is empty.
std::string_view Trimmen(std::string_view s) {
  size_t anfang = 0;
  while (anfang < s.size()) {
    Zeichen z = lesen(s, anfang);
    if (!leerraum(z.wert)) break;
    anfang += z.laenge;
  }
  // Walk forward once more to find where the trailing white space begins.
  size_t ende = anfang;
  for (size_t i = anfang; i < s.size();) {
    Zeichen z = lesen(s, i);
    i += z.laenge;
    if (!leerraum(z.wert)) ende = i;
  }
  return s.substr(anfang, ende - anfang);
}

std::string OhneLeerraum(std::string_view s) {
  std::string ergebnis;
  ergebnis.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    Zeichen z = lesen(s, i);
    if (!leerraum(z.wert)) ergebnis.append(s.substr(i, z.laenge));
    i += z.laenge;
  }
  return ergebnis;
}

namespace {

// Case mapping character by character; ASCII, most of every name and number,
// without the decoder.
template <class Abbildung>
std::string abbilden(std::string_view s, char (*ascii)(unsigned char), Abbildung f) {
  std::string ergebnis;
  ergebnis.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ergebnis.push_back(ascii(b));
      ++i;
      continue;
    }
    Zeichen z = lesen(s, i);
    // An undecodable byte has no case and is copied unchanged.
    if (z.wert < 0) {
      ergebnis.push_back(s[i]);
    } else {
      anhaengen(ergebnis, f(z.wert));
    }
    i += z.laenge;
  }
  return ergebnis;
}

char asciiGross(unsigned char b) { return static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b); }
char asciiKlein(unsigned char b) { return static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); }

}  // namespace

std::string Gross(std::string_view s) { return abbilden(s, asciiGross, utf8proc_toupper); }
std::string Klein(std::string_view s) { return abbilden(s, asciiKlein, utf8proc_tolower); }

}  // namespace zelto::rechnung::text
