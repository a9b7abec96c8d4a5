/*
 * Encodes and decodes DER elements. Writing builds from the inside out: content is assembled
 * first, then Element puts tag and length in front, which OID and SetOf both use. Reading hands
 * out views into the caller's bytes, so those must outlive each Teil.
 */
#include "internal/signatur/der.h"

#include <algorithm>

#include "internal/basis/format.h"
#include "internal/signatur/signatur.h"

namespace zelto::signatur {

// Below 128 the length is its own single byte; above, a count byte precedes the big-endian value.
// 300 becomes 82 01 2C.
std::string laenge(size_t n) {
  if (n < 128) return std::string(1, static_cast<char>(n));
  std::string b;
  while (n > 0) {
    b.insert(b.begin(), static_cast<char>(n & 0xFF));
    n >>= 8;
  }
  return std::string(1, static_cast<char>(0x80 + b.size())) + b;
}

namespace der {

std::string Element(uint8_t tag, std::string_view inhalt) {
  std::string s(1, static_cast<char>(tag));
  s += laenge(inhalt.size());
  s += inhalt;
  return s;
}

std::string OID(std::string_view punkte) {
  std::vector<uint64_t> teile;
  uint64_t wert = 0;
  for (char c : punkte) {
    if (c == '.') {
      teile.push_back(wert);
      wert = 0;
    } else {
      wert = wert * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  teile.push_back(wert);
  std::string inhalt;
  // Seven bits per byte, with the high bit set on all but the last: 840 becomes 86 48.
  auto basis128 = [&](uint64_t v) {
    std::string b(1, static_cast<char>(v & 0x7F));
    v >>= 7;
    while (v > 0) {
      b.insert(b.begin(), static_cast<char>(0x80 | (v & 0x7F)));
      v >>= 7;
    }
    inhalt += b;
  };
  basis128(teile[0] * 40 + teile[1]);
  for (size_t i = 2; i < teile.size(); ++i) basis128(teile[i]);
  return Element(kOID, inhalt);
}

std::string SetOf(std::vector<std::string> elemente) {
  // DER orders a SET OF by the encodings compared as unsigned octets, the
  // shorter one padded at the end with zeros.
  std::sort(elemente.begin(), elemente.end(), [](const std::string& a, const std::string& b) {
    size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
      uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
      if (x != y) return x < y;
    }
    return false;
  });
  std::string inhalt;
  for (const auto& e : elemente) inhalt += e;
  return Element(kSet, inhalt);
}

Ergebnis<Teil> Lesen(std::string_view daten, std::string_view* rest) {
  if (daten.size() < 2) return Fehlschlag("DER: Daten zu kurz");
  uint8_t tag = static_cast<uint8_t>(daten[0]);
  if ((tag & 0x1F) == 0x1F) return Fehlschlag("DER: mehrteilige Kennung nicht unterstützt");
  size_t pos = 1;
  uint8_t l = static_cast<uint8_t>(daten[pos++]);
  size_t n = 0;
  if (l < 0x80) {
    n = l;
  } else if (l == 0x80) {
    return Fehlschlag("DER: unbestimmte Länge");
  } else {
    size_t k = l & 0x7F;
    // At most seven length bytes where size_t has eight, so the shifts cannot overflow n.
    if (k > sizeof(size_t) - 1 || pos + k > daten.size()) return Fehlschlag("DER: Länge unlesbar");
    for (size_t i = 0; i < k; ++i) n = (n << 8) | static_cast<uint8_t>(daten[pos++]);
  }
  // Compares with what remains instead of adding to pos, which could wrap for a huge n.
  if (n > daten.size() - pos) return Fehlschlag(Format("DER: Element länger als die Daten (%d Bytes)", n));
  Teil t;
  t.tag = tag;
  t.inhalt = daten.substr(pos, n);
  t.ganz = daten.substr(0, pos + n);
  if (rest) *rest = daten.substr(pos + n);
  return t;
}

Ergebnis<std::vector<Teil>> Folge(std::string_view inhalt) {
  std::vector<Teil> teile;
  while (!inhalt.empty()) {
    // Each success consumes at least two bytes, so the loop ends; one bad element fails the whole
    // list.
    auto t = Lesen(inhalt, &inhalt);
    if (!t) return Fehlschlag(t.error());
    teile.push_back(*t);
  }
  return teile;
}

}  // namespace der
}  // namespace zelto::signatur
