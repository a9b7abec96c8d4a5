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

// Invalid UTF-8 bytes replaced by U+FFFD; valid text unchanged.
std::string GueltigesUtf8(std::string_view s);

}  // namespace zelto
