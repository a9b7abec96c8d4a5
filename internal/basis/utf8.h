#pragma once
// Text from outside (file names from the disk, a share or an archive) may be
// in another encoding; records and audit details must hold valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace zelto {

// White space in the Unicode sense: the ASCII spaces, NEL, no-break space and
// the separators of the categories Zs, Zl and Zp (text from PDFs and forms
// often carries no-break spaces).
constexpr bool IstLeerraum(int64_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the character at s[i] (i < s.size()): its length in bytes and its
// code point in `cp`; 0 for an invalid sequence (a stray continuation byte,
// a cut sequence, an overlong form, a surrogate, beyond U+10FFFF). The one
// decoder of hand-written UTF-8 loops.
size_t Utf8Zeichen(std::string_view s, size_t i, uint32_t& cp);

// Invalid UTF-8 bytes replaced by U+FFFD; valid text unchanged.
std::string GueltigesUtf8(std::string_view s);

// Whether the text is valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool IstUtf8(std::string_view s);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void Utf8Anhaengen(std::string& aus, uint32_t cp);

}  // namespace zelto
