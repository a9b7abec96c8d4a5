/*
 * Trims UTF-8 text and changes its case. trimmen decodes whole characters at both ends and returns
 * a view into the caller's bytes, which must outlive the result; gross and klein hand over to
 * rechnung::text.
 */
#include "internal/basis/utf8.h"
#include "internal/erzeugung/text.h"
#include "internal/rechnung/text.h"

#include <utf8proc.h>

namespace zelto::erzeugung {

namespace {

bool istLeerraum(utf8proc_int32_t c) { return IstLeerraum(c); }

}  // namespace

std::string_view trimmen(std::string_view s) {
  // From the front.
  while (!s.empty()) {
    utf8proc_int32_t c;
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                          static_cast<utf8proc_ssize_t>(s.size()), &c);
    if (n <= 0 || !istLeerraum(c)) break;
    s.remove_prefix(static_cast<size_t>(n));
  }
  // From the back: step over continuation bytes to the start of the last character.
  while (!s.empty()) {
    // U+00A0 is C2 A0: start moves from A0 back to C2. At most three bytes are stepped over, the
    // longest tail of a UTF-8 character.
    size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    utf8proc_int32_t c;
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + start),
                                          static_cast<utf8proc_ssize_t>(s.size() - start), &c);
    // A character that ends before the text does leaves stray bytes behind it, so trimming stops.
    if (n <= 0 || static_cast<size_t>(n) != s.size() - start || !istLeerraum(c)) break;
    s.remove_suffix(static_cast<size_t>(n));
  }
  return s;
}

std::string gross(std::string_view s) { return rechnung::text::Gross(s); }
std::string klein(std::string_view s) { return rechnung::text::Klein(s); }

}  // namespace zelto::erzeugung
