// Sender keys, letterhead fingerprints, their distance and merging key lists.
#include <gtest/gtest.h>

#include "internal/vorlage/vorlage.h"

namespace zelto::vorlage {
namespace {

using Liste = std::vector<std::string>;

TEST(Kennungen, NormalisiertUndInFesterReihenfolge) {
  rechnung::Daten d;
  d.zahlung.iban = "de89 3704 0044 0532 0130 00";
  d.verkaeufer.steuernummer = "12/345/67890";
  d.verkaeufer.ustIdNr = "de 123.456.789";
  // The order comes from Kennungen, not from the order in which the fields were set above.
  EXPECT_EQ(Kennungen(d), (Liste{"ust:DE123456789", "stnr:1234567890", "iban:DE89370400440532013000"}));

  // Shorter than 6 bytes once normalised, or empty: no key.
  d.verkaeufer.ustIdNr = "";
  // Normalises to "12345", one byte short of a key; the value with the extra 6 further down just
  // reaches the limit.
  d.verkaeufer.steuernummer = "12-3/4.5 ";
  d.zahlung.iban = "";
  EXPECT_TRUE(Kennungen(d).empty());
  d.verkaeufer.steuernummer = "12-3/4.56";
  EXPECT_EQ(Kennungen(d), (Liste{"stnr:123456"}));
  // The buyer's identifiers are no sender keys.
  rechnung::Daten k;
  k.kaeufer.ustIdNr = "DE123456789";
  EXPECT_TRUE(Kennungen(k).empty());
}

TEST(Kennungen, Fingerabdruck) {
  struct Fall {
    const char* kopf;
    Liste erwartet;
  };
  // Blanks around the value are trimmed and capitals lowered. The rows with "0x", "+" and "g" have
  // 16 characters, so it is the hex reading that refuses them and not the length.
  const Fall faelle[] = {
      {" 0A1B2C3D4E5F6A7B\t", {"kopf:0a1b2c3d4e5f6a7b"}},
      {"ffffffffffffffff", {"kopf:ffffffffffffffff"}},
      {"0a1b2c3d4e5f6a7", {}},    // 15 digits
      {"0a1b2c3d4e5f6a7b0", {}},  // 17 digits
      {"0a1b2c3d4e5f6a7g", {}},
      {"0x1b2c3d4e5f6a7b", {}},
      {"+a1b2c3d4e5f6a7b", {}},
      {"", {}},
  };
  for (const Fall& f : faelle) {
    erkennung::Rohdaten r;
    r.Kopf = f.kopf;
    EXPECT_EQ(Fingerabdruck(r), f.erwartet) << f.kopf;
  }
}

TEST(Kennungen, KopfAbstand) {
  const Liste dokument = {"ust:DE123456789", "kopf:0000000000000000"};
  // The distances are 4 and 64 bits, and the smaller one wins.
  EXPECT_EQ(KopfAbstand(dokument, {"kopf:000000000000000f", "kopf:ffffffffffffffff"}), 4);
  EXPECT_EQ(KopfAbstand(dokument, {"kopf:ffffffffffffffff"}), 64);
  EXPECT_EQ(KopfAbstand(dokument, {"kopf:0000000000000000"}), 0);
  // The shared VAT key does not matter here: without a letterhead on both sides there is no
  // distance, which -1 expresses.
  EXPECT_EQ(KopfAbstand(dokument, {"ust:DE123456789"}), -1);
  EXPECT_EQ(KopfAbstand({"ust:DE123456789"}, {"kopf:0000000000000000"}), -1);
  // Unreadable values are ignored.
  EXPECT_EQ(KopfAbstand(dokument, {"kopf:zz", "kopf:", "kopf:00000000000000ff"}), 8);
  // Both document entries are compared: 1 and 7 differ in two bits, 3 and 7 in one. Short hex
  // values are readable here, unlike in Fingerabdruck.
  EXPECT_EQ(KopfAbstand({"kopf:1", "kopf:3"}, {"kopf:7"}), 1);
}

TEST(Kennungen, Vereinen) {
  struct Fall {
    Liste alt, neu, erwartet;
  };
  // The hex endings set the distance from zero: 1f has five bits and is still absorbed, 3f has six
  // and is added. A near match keeps the old entry and drops the new one. Other keys are dropped
  // only when identical, even if the duplicate is within neu. In the last row ff and fe differ by
  // one bit.
  const Fall faelle[] = {
      {{"kopf:0000000000000000"}, {"kopf:0000000000000001"}, {"kopf:0000000000000000"}},  // distance 1
      {{"kopf:0000000000000000"}, {"kopf:000000000000001f"}, {"kopf:0000000000000000"}},  // 5
      {{"kopf:0000000000000000"}, {"kopf:000000000000003f"}, {"kopf:0000000000000000", "kopf:000000000000003f"}},  // 6
      {{"kopf:0000000000000000"}, {"kopf:00000000000000ff"}, {"kopf:0000000000000000", "kopf:00000000000000ff"}},
      {{"ust:DE123456789"}, {"kopf:00000000000000ff"}, {"ust:DE123456789", "kopf:00000000000000ff"}},
      {{"ust:DE123456789", "iban:DE89370400440532013000"},
       {"stnr:1234567890", "ust:DE123456789", "stnr:1234567890"},
       {"ust:DE123456789", "iban:DE89370400440532013000", "stnr:1234567890"}},
      // A letterhead added in the same merge counts for the next one.
      {{}, {"kopf:00000000000000ff", "kopf:00000000000000fe"}, {"kopf:00000000000000ff"}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(kennungenVereinen(f.alt, f.neu), f.erwartet);
}

}  // namespace
}  // namespace zelto::vorlage
