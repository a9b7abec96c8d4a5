/*
 * Turns bytes into Base64 text and back, three bytes against four characters of six bits. Both
 * directions collect a group in a 24-bit number and take the parts from the top; reading gives up
 * at the first misfit, so no partial result gets out.
 */
#include "internal/basis/base64.h"

#include <cstdint>

namespace zelto {

std::string Base64(std::string_view d) {
  static const char* z = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string aus;
  aus.reserve((d.size() + 2) / 3 * 4);
  size_t i = 0;
  // Adding to i avoids d.size() - 2, which would wrap around for input shorter than two bytes.
  for (; i + 2 < d.size(); i += 3) {
    uint32_t n = (uint8_t(d[i]) << 16) | (uint8_t(d[i + 1]) << 8) | uint8_t(d[i + 2]);
    aus += z[n >> 18], aus += z[(n >> 12) & 63], aus += z[(n >> 6) & 63], aus += z[n & 63];
  }
  if (i + 1 == d.size()) {
    // One byte left: "M" is 0x4D, n is 0x4D0000, the indices are 19 and 16, giving "TQ==".
    uint32_t n = uint8_t(d[i]) << 16;
    aus += z[n >> 18], aus += z[(n >> 12) & 63], aus += "==";
  } else if (i + 2 == d.size()) {
    uint32_t n = (uint8_t(d[i]) << 16) | (uint8_t(d[i + 1]) << 8);
    aus += z[n >> 18], aus += z[(n >> 12) & 63], aus += z[(n >> 6) & 63], aus += '=';
  }
  return aus;
}

std::optional<std::string> Base64Lesen(std::string_view s) {
  auto wert = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (s.size() % 4 != 0) return std::nullopt;
  std::string aus;
  aus.reserve(s.size() / 4 * 3);
  for (size_t i = 0; i < s.size(); i += 4) {
    bool letzter = i + 4 == s.size();
    int fuell = 0;
    // Fill counts only at the end of the last group; any other '=' reaches wert and is refused.
    if (letzter && s[i + 3] == '=') fuell = s[i + 2] == '=' ? 2 : 1;
    uint32_t block = 0;
    for (size_t k = 0; k < 4; ++k) {
      int w = k >= 4 - static_cast<size_t>(fuell) ? 0 : wert(s[i + k]);
      if (w < 0) return std::nullopt;
      block = block << 6 | static_cast<uint32_t>(w);
    }
    aus += static_cast<char>(block >> 16);
    if (fuell < 2) aus += static_cast<char>(block >> 8 & 0xff);
    if (fuell < 1) aus += static_cast<char>(block & 0xff);
  }
  return aus;
}

}  // namespace zelto
