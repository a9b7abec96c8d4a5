// TrueType subsets: every glyph index of the font stays, only the outlines
// outside the wanted set go. So cmap, hmtx, hhea, maxp and post stay valid
// as they are, and only glyf, loca and head are built anew.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "internal/pdfa/schrift.h"

namespace zelto::pdfa::detail {

namespace {

// Big-endian, as all numbers in the font are. The casts to uint8_t keep a signed char from
// spreading its sign bit into the high byte. Nothing is checked here: the caller must know that p
// + 1 lies inside `d`.
uint16_t u16(std::string_view d, size_t p) {
  return static_cast<uint16_t>((static_cast<uint8_t>(d[p]) << 8) | static_cast<uint8_t>(d[p + 1]));
}
uint32_t u32(std::string_view d, size_t p) {
  return (uint32_t{u16(d, p)} << 16) | u16(d, p + 2);
}
void setze32(std::string& d, size_t p, uint32_t v) {
  d[p] = static_cast<char>(v >> 24);
  d[p + 1] = static_cast<char>(v >> 16);
  d[p + 2] = static_cast<char>(v >> 8);
  d[p + 3] = static_cast<char>(v);
}
void an16(std::string& d, uint16_t v) {
  d += static_cast<char>(v >> 8);
  d += static_cast<char>(v);
}
void an32(std::string& d, uint32_t v) {
  an16(d, static_cast<uint16_t>(v >> 16));
  an16(d, static_cast<uint16_t>(v));
}

// Sum of big-endian 32-bit words, the last one filled with zero bytes.
uint32_t summe(std::string_view d) {
  // Overflow is part of the sum: TrueType checksums are taken modulo 2^32, which unsigned
  // arithmetic gives.
  uint32_t s = 0;
  size_t i = 0;
  for (; i + 4 <= d.size(); i += 4) s += u32(d, i);
  if (i < d.size()) {
    uint32_t w = 0;
    // Missing bytes count as zero at the low end, so a rest of 41 42 becomes 0x41420000.
    for (size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < d.size() ? static_cast<uint8_t>(d[i + k]) : 0u);
    s += w;
  }
  return s;
}

// Tables not named here are left out of a subset. Tags have four characters, so the blank in "cvt
// " belongs to the name.
const char* const kTeilmengenTabellen[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                                           "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};

}  // namespace

Ergebnis<TtfTabellen> ttfLesen(std::string_view datei) {
  if (datei.size() < 12) return Fehlschlag("TrueType: zu kurz");
  size_t n = u16(datei, 4);
  if (datei.size() < 12 + 16 * n) return Fehlschlag("TrueType: Tabellenverzeichnis unvollständig");
  TtfTabellen t;
  for (size_t i = 0; i < n; ++i) {
    size_t r = 12 + 16 * i;
    std::string tag(datei.substr(r, 4));
    size_t off = u32(datei, r + 8), len = u32(datei, r + 12);
    // `off` is tested first so that the subtraction cannot go below zero; comparing off + len
    // instead could overflow where size_t has 32 bits.
    if (off > datei.size() || len > datei.size() - off) return Fehlschlag("TrueType: Tabelle außerhalb der Datei");
    t.tabellen[tag] = datei.substr(off, len);
    // Moved only after serving as the key. A tag listed twice keeps its last table in the map but
    // stands twice in the order.
    t.reihenfolge.push_back(std::move(tag));
  }
  return t;
}

// Writes the directory first and the data second. Both passes must use the order of `tabellen` and
// the same padding to 4 bytes, or the offsets point at the wrong place.
std::string ttfSchreiben(const std::vector<TtfTabelle>& tabellen) {
  size_t n = tabellen.size();
  uint16_t potenz = 1, exponent = 0;
  // Finds the largest power of two not above n for the directory's search fields: 14 tables give 8
  // and exponent 3, so searchRange is 128 and the last field 224 - 128 = 96.
  while (n > 0 && static_cast<size_t>(potenz) * 2 <= n) {
    potenz = static_cast<uint16_t>(potenz * 2);
    ++exponent;
  }
  uint16_t searchRange = static_cast<uint16_t>(16 * (n > 0 ? potenz : 0));
  std::string aus;
  size_t gesamt = 12 + 16 * n;
  for (auto& t : tabellen) gesamt += (t.data.size() + 3) & ~size_t{3};
  aus.reserve(gesamt);
  an32(aus, 0x00010000);
  an16(aus, static_cast<uint16_t>(n));
  an16(aus, searchRange);
  an16(aus, n > 0 ? exponent : 0);
  an16(aus, static_cast<uint16_t>(16 * n - searchRange));
  size_t off = 12 + 16 * n;
  size_t headPos = std::string::npos;
  for (auto& t : tabellen) {
    std::string tag = t.tag;
    tag.resize(4, ' ');
    aus += tag;
    uint32_t s = summe(t.data);
    if (t.tag == "head" && t.data.size() >= 12) {
      // The record's checksum is taken with checkSumAdjustment at 0.
      s -= u32(t.data, 8);
      headPos = off;
    }
    an32(aus, s);
    an32(aus, static_cast<uint32_t>(off));
    // The record holds the true length; only the offset of the next table moves on by the padded
    // one.
    an32(aus, static_cast<uint32_t>(t.data.size()));
    off += (t.data.size() + 3) & ~size_t{3};
  }
  for (auto& t : tabellen) {
    aus.append(t.data);
    aus.append((4 - t.data.size() % 4) % 4, '\0');
  }
  if (headPos != std::string::npos) {
    setze32(aus, headPos + 8, 0);
    // The sum must be taken with the field at 0. Storing the difference then makes all words of
    // the finished file add up to 0xB1B0AFBA. The record's checksum already left the field out, so
    // it stays right.
    setze32(aus, headPos + 8, 0xB1B0AFBAu - summe(aus));
  }
  return aus;
}

// `glyphen` comes by value because it grows by the parts that composite glyphs refer to.
Ergebnis<std::string> ttfTeilmenge(std::string_view datei, std::set<uint32_t> glyphen) {
  auto gelesen = ttfLesen(datei);
  if (!gelesen) return Fehlschlag(gelesen.error());
  auto& tab = gelesen->tabellen;
  auto head = tab.find("head"), maxp = tab.find("maxp"), loca = tab.find("loca"), glyf = tab.find("glyf");
  // The sizes cover what is read and patched below: bytes 50 and 51 of head and the glyph count at
  // 4 in maxp.
  if (head == tab.end() || head->second.size() < 54 || maxp == tab.end() || maxp->second.size() < 6 ||
      loca == tab.end() || glyf == tab.end())
    return Fehlschlag("TrueType: Tabellen head/maxp/loca/glyf fehlen");
  bool lang = u16(head->second, 50) == 1;
  size_t anzahl = u16(maxp->second, 4);
  std::string_view l = loca->second, g = glyf->second;
  // loca has one entry more than there are glyphs, so `daten` can read offset(i + 1) for the last
  // one too. Short entries hold half the offset.
  if (l.size() < (lang ? 4 * (anzahl + 1) : 2 * anzahl + 2)) return Fehlschlag("TrueType: loca zu kurz");
  auto offset = [&](size_t i) -> size_t { return lang ? u32(l, 4 * i) : size_t{u16(l, 2 * i)} * 2; };
  // The outline of a glyph; empty when its offsets do not describe one.
  auto daten = [&](size_t i) -> std::string_view {
    size_t a = offset(i), e = offset(i + 1);
    if (e > g.size() || a >= e) return {};
    return g.substr(a, e - a);
  };

  // Glyph 0 stands in for missing characters and has to stay in every font.
  glyphen.insert(0);
  std::vector<uint32_t> arbeit(glyphen.begin(), glyphen.end());
  while (!arbeit.empty()) {
    uint32_t gl = arbeit.back();
    arbeit.pop_back();
    if (gl >= anzahl) continue;
    std::string_view d = daten(gl);
    // A negative contour count marks a composite glyph; its component list starts after the 10
    // byte header.
    if (d.size() < 10 || static_cast<int16_t>(u16(d, 0)) >= 0) continue;
    // Every read below stays inside the glyph's own bytes, whatever the flags say.
    size_t p = 10;
    while (p + 4 <= d.size()) {
      uint16_t flags = u16(d, p), teil = u16(d, p + 2);
      // Only a part not seen before is queued, so glyphs that refer to each other in a loop still
      // end.
      if (glyphen.insert(teil).second) arbeit.push_back(teil);
      // Flags and index take 4 bytes, the two arguments 4 as words or 2 as bytes, then follow 0,
      // 2, 4 or 8 bytes of scaling. Flags 0x0029 thus move on by 4 + 4 + 2 = 10.
      p += 4 + ((flags & 0x0001) ? 4 : 2);
      if (flags & 0x0008)
        p += 2;
      else if (flags & 0x0040)
        p += 4;
      else if (flags & 0x0080)
        p += 8;
      if (!(flags & 0x0020)) break;
    }
  }

  std::string neuGlyf, neuLoca;
  neuLoca.reserve(4 * (anzahl + 1));
  for (size_t i = 0; i < anzahl; ++i) {
    // Written before the test, so a dropped glyph has the same start as its successor and reads as
    // empty. If glyph 0 has 13 bytes and glyph 1 is dropped, loca begins 0, 16, 16.
    an32(neuLoca, static_cast<uint32_t>(neuGlyf.size()));
    if (!glyphen.contains(static_cast<uint32_t>(i))) continue;
    std::string_view d = daten(i);
    neuGlyf.append(d);
    neuGlyf.append((4 - d.size() % 4) % 4, '\0');
  }
  an32(neuLoca, static_cast<uint32_t>(neuGlyf.size()));
  std::string neuHead(head->second);
  // Marks loca as having 32-bit offsets, which neuLoca uses whatever the source font had.
  neuHead[50] = 0;
  neuHead[51] = 1;
  setze32(neuHead, 8, 0);

  std::vector<TtfTabelle> aus;
  for (const char* tag : kTeilmengenTabellen) {
    auto it = tab.find(tag);
    if (it == tab.end()) continue;
    std::string_view inhalt = it->second;
    // `inhalt` is only a view, so the three rebuilt strings must live until ttfSchreiben has
    // copied them.
    if (it->first == "glyf") inhalt = neuGlyf;
    if (it->first == "loca") inhalt = neuLoca;
    if (it->first == "head") inhalt = neuHead;
    aus.push_back({it->first, inhalt});
  }
  std::sort(aus.begin(), aus.end(), [](const TtfTabelle& a, const TtfTabelle& b) { return a.tag < b.tag; });
  return ttfSchreiben(aus);
}

}  // namespace zelto::pdfa::detail
