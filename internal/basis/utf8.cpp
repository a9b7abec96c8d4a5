/*
 * Decodes, checks and encodes UTF-8. The check and the repair both walk the text by the length the
 * decoder returns, where 0 stands for an invalid sequence; the encoder works independently of
 * them.
 */
#include "internal/basis/utf8.h"

namespace zelto {

size_t Utf8Zeichen(std::string_view s, size_t i, uint32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t n;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Each length has a smallest code point: C0 80 decodes to 0 with n = 2, which is below 0x80 and
  // so overlong. `cp` has been overwritten by then, so it means nothing when 0 is returned.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t laenge(std::string_view s, size_t i) {
  uint32_t cp;
  return Utf8Zeichen(s, i, cp);
}

}  // namespace

std::string GueltigesUtf8(std::string_view s) {
  std::string aus;
  aus.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = laenge(s, i);
    if (n == 0) {
      aus += "\xEF\xBF\xBD";
      // Skipping a single byte keeps a valid character after a cut sequence: E2 82 41 gives U+FFFD
      // twice, then "A".
      ++i;
    } else {
      aus.append(s.substr(i, n));
      i += n;
    }
  }
  return aus;
}

bool IstUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = laenge(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void Utf8Anhaengen(std::string& aus, uint32_t cp) {
  if (cp < 0x80) {
    aus += static_cast<char>(cp);
  } else if (cp < 0x800) {
    aus += static_cast<char>(0xC0 | (cp >> 6));
    aus += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC.
    aus += static_cast<char>(0xE0 | (cp >> 12));
    aus += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    aus += static_cast<char>(0xF0 | (cp >> 18));
    aus += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    aus += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace zelto
