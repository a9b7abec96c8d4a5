/*
 * Steps through UTF-8 text one code point at a time to trim, cut and split it, and passes case
 * changes on to the invoice text functions. The steps share one decoder that moves at least one
 * byte on, so broken input cannot stall a loop. An invalid byte counts as one non-space character
 * and is kept.
 */
#include "internal/vorgang/text.h"

#include <utf8proc.h>

#include "internal/rechnung/text.h"

namespace zelto::vorgang::text {

namespace {

// One code point at s[i]: its value (-1 for an invalid byte) and its length.
std::pair<utf8proc_int32_t, size_t> zeichen(std::string_view s, size_t i) {
  utf8proc_int32_t c = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  if (n <= 0) return {-1, 1};
  return {c, static_cast<size_t>(n)};
}

bool leerzeichen(utf8proc_int32_t c) {
  if (c < 0) return false;
  // These controls are not in Unicode's separator categories, so the category test below would
  // miss them.
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' || c == 0x85 || c == 0xA0)
    return true;
  auto k = utf8proc_category(c);
  return k == UTF8PROC_CATEGORY_ZS || k == UTF8PROC_CATEGORY_ZL || k == UTF8PROC_CATEGORY_ZP;
}

}  // namespace

std::string Klein(std::string_view s) { return rechnung::text::Klein(s); }
std::string Gross(std::string_view s) { return rechnung::text::Gross(s); }

// For " a b " the start is 1 and the last non-space ends at 4, giving "a b"; text of white space
// alone gives an empty string.
std::string Getrimmt(std::string_view s) {
  size_t anfang = 0, ende = s.size();
  while (anfang < ende) {
    auto [c, n] = zeichen(s, anfang);
    if (!leerzeichen(c)) break;
    anfang += n;
  }
  // From the front again, remembering where the last non-space ends.
  size_t letztes = anfang;
  for (size_t i = anfang; i < ende;) {
    auto [c, n] = zeichen(s, i);
    i += n;
    if (!leerzeichen(c)) letztes = i;
  }
  return std::string(s.substr(anfang, letztes - anfang));
}

std::string ErsteZeichen(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) i += zeichen(s, i).second;
  return std::string(s.substr(0, i));
}

std::vector<std::string> Woerter(std::string_view s) {
  std::vector<std::string> aus;
  std::string wort;
  for (size_t i = 0; i < s.size();) {
    auto [c, n] = zeichen(s, i);
    if (leerzeichen(c)) {
      if (!wort.empty()) aus.push_back(std::move(wort));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      wort.clear();
    } else {
      wort.append(s.substr(i, n));
    }
    i += n;
  }
  if (!wort.empty()) aus.push_back(std::move(wort));
  return aus;
}

}  // namespace zelto::vorgang::text
