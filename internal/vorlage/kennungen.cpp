// Sender keys and the distance between letterheads: pure computation.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>

#include "internal/erkennung/leser.h"
#include "internal/vorlage/vorlage.h"

namespace zelto::vorlage {

namespace {

// Marks letterhead entries in a list that also holds identifiers; koepfe and kennungenVereinen
// tell them apart by this prefix.
constexpr std::string_view Kopf = "kopf:";

// White space, "/", "-" and "." removed, upper case.
std::string normal(std::string_view wert) {
  std::string aus;
  for (std::string_view w : erkennung::woerter(wert)) {
    for (char c : w) {
      if (c != '/' && c != '-' && c != '.') aus.push_back(c);
    }
  }
  return erkennung::gross(aus);
}

std::optional<uint64_t> hex64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t wert = 0;
  auto [ende, fehler] = std::from_chars(s.data(), s.data() + s.size(), wert, 16);
  // The end check rejects partly readable text: from_chars stops at the "x" of "0x1b" after
  // reading 0.
  if (fehler != std::errc() || ende != s.data() + s.size()) return std::nullopt;
  return wert;
}

// Skips other kinds of key and unreadable hex values, so the result may be empty.
std::vector<uint64_t> koepfe(const std::vector<std::string>& kennungen) {
  std::vector<uint64_t> aus;
  for (const std::string& k : kennungen) {
    if (!k.starts_with(Kopf)) continue;
    if (auto h = hex64(std::string_view(k).substr(Kopf.size()))) aus.push_back(*h);
  }
  return aus;
}

}  // namespace

std::vector<std::string> Kennungen(const rechnung::Daten& d) {
  std::vector<std::string> aus;
  auto nehmen = [&](std::string_view art, std::string_view wert) {
    std::string n = normal(wert);
    // Too short a value would identify a sender poorly: "12-3/4.5" normalises to 12345, five
    // bytes, and yields no key.
    if (n.size() >= 6) aus.push_back(std::string(art) + n);
  };
  nehmen("ust:", d.verkaeufer.ustIdNr);
  nehmen("stnr:", d.verkaeufer.steuernummer);
  nehmen("iban:", d.zahlung.iban);
  return aus;
}

std::vector<std::string> Fingerabdruck(const erkennung::Rohdaten& r) {
  const std::string kopf = erkennung::klein(erkennung::trimmen(r.Kopf));
  // hex64 also accepts fewer digits, so the length is checked separately.
  if (kopf.size() != 16 || !hex64(kopf)) return {};
  return {std::string(Kopf) + kopf};
}

// Returns the smallest number of differing bits over all pairs, from 0 to 64, or -1 if either list
// has no readable letterhead.
int KopfAbstand(const std::vector<std::string>& dokument, const std::vector<std::string>& vorlage) {
  int kleinster = -1;
  const std::vector<uint64_t> d = koepfe(dokument);
  for (uint64_t v : koepfe(vorlage)) {
    for (uint64_t x : d) {
      const int abstand = std::popcount(v ^ x);
      if (kleinster < 0 || abstand < kleinster) kleinster = abstand;
    }
  }
  return kleinster;
}

std::vector<std::string> kennungenVereinen(std::vector<std::string> alt, const std::vector<std::string>& neu) {
  for (const std::string& k : neu) {
    if (std::find(alt.begin(), alt.end(), k) != alt.end()) continue;
    if (k.starts_with(Kopf)) {
      // Compares with the growing list, so letterheads added earlier in this call count too.
      // Without any letterhead the distance is -1 and k is appended.
      const int abstand = KopfAbstand({k}, alt);
      if (abstand >= 0 && abstand <= 5) continue;  // a known letterhead, slightly off
    }
    alt.push_back(k);
  }
  return alt;
}

}  // namespace zelto::vorlage
