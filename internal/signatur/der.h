#pragma once
// The few DER shapes the CMS signature needs, written and read by hand: the
// reader takes one element by its own length, so filler behind a value (the
// zeros of the Contents placeholder) never disturbs it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::signatur::der {

// Universal and context tags used here.
inline constexpr uint8_t kInteger = 0x02, kOctets = 0x04, kNull = 0x05, kOID = 0x06, kUTCTime = 0x17,
                         kGeneralizedTime = 0x18, kSequence = 0x30, kSet = 0x31, kKontext0 = 0xA0,
                         kKontext1 = 0xA1;

std::string Element(uint8_t tag, std::string_view inhalt);
// Object identifiers in dotted form, e.g. "1.2.840.113549.1.7.2".
std::string OID(std::string_view punkte);
// The elements of a SET OF sorted by their encodings.
std::string SetOf(std::vector<std::string> elemente);

struct Teil {
  uint8_t tag = 0;
  std::string_view inhalt;  // the content octets
  std::string_view ganz;    // tag, length and content
};

// Reads one element at the start of `daten`; `rest` gets what follows.
Ergebnis<Teil> Lesen(std::string_view daten, std::string_view* rest = nullptr);
// All elements of a content, one after another.
Ergebnis<std::vector<Teil>> Folge(std::string_view inhalt);

}  // namespace zelto::signatur::der
