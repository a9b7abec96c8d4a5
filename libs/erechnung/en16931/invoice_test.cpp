/*
 * Checks how an Invoice turns into Keyed, comparing the keys as ordered lists, so a key in the
 * wrong place fails as surely as a missing one. The first test converts an untouched model and
 * pins the keys that appear without being set; the second fills some fields and checks where they
 * slot in.
 */
#include "libs/erechnung/en16931/invoice.h"

#include <gtest/gtest.h>

namespace zelto::en16931 {
namespace {

std::vector<std::string> schluessel(const Keyed& j) {
  std::vector<std::string> aus;
  // Collects the keys in iteration order, which is what makes the comparisons sensitive to order.
  for (auto it = j.begin(); it != j.end(); ++it) aus.push_back(it.key());
  return aus;
}

using Liste = std::vector<std::string>;

TEST(Invoice, LeeresModellZeigtNurPflichtschluessel) {
  Invoice inv;
  EXPECT_TRUE(inv.BG1.empty());
  EXPECT_FALSE(inv.BG13.has_value());
  EXPECT_FALSE(inv.BG4.BT31.has_value());
  EXPECT_TRUE(inv.BG22.BT106.empty());

  Keyed j = inv;
  // Unset optional groups such as BG13 leave no key, while the mandatory ones appear even when
  // empty.
  EXPECT_EQ(schluessel(j), (Liste{"_meta", "BT-1", "BT-2", "BT-3", "BT-5", "BT-10", "BG-2", "BG-4", "BG-7",
                                  "BG-16", "BG-22", "BG-23", "BG-25"}));
  EXPECT_TRUE(j["BG-23"].is_array() && j["BG-23"].empty());
  EXPECT_TRUE(j["BG-25"].is_array() && j["BG-25"].empty());
  EXPECT_EQ(schluessel(j["_meta"]), (Liste{"standard", "version", "profile", "target_syntax"}));
  EXPECT_EQ(schluessel(j["BG-4"]), (Liste{"BT-27", "BT-34", "BG-5", "BG-6"}));
  EXPECT_EQ(schluessel(j["BG-4"]["BG-5"]), (Liste{"BT-37", "BT-38", "BT-40"}));
  EXPECT_EQ(schluessel(j["BG-7"]), (Liste{"BT-44", "BT-49", "BG-8"}));
  EXPECT_EQ(schluessel(j["BG-16"]), (Liste{"BT-81"}));
  EXPECT_EQ(schluessel(j["BG-22"]), (Liste{"BT-106", "BT-109", "BT-112", "BT-115"}));
  EXPECT_EQ(j["BG-22"]["BT-106"], "");
}

TEST(Invoice, GefuellteFelderErscheinenInIhrerOrdnung) {
  Invoice inv;
  inv.BT1.Value = "R-1";
  inv.BG4.BT31 = Identifier{"DE123456789", "VA", ""};
  inv.BG4.BG5.BT36 = "Hinterhaus";
  inv.BG4.BG5.BT162 = "3. OG";
  inv.BG4.BG5.BT35 = "Hauptstr. 1";
  Bg25 zeile;
  zeile.BT129 = Decimal("2");
  // Only the first and fourth members are filled, so just BT-136 and BT-139 are expected below.
  zeile.BG27.push_back(Bg27{Decimal("1.00"), {}, {}, "Rabatt", {}});
  inv.BG25.push_back(zeile);

  Keyed j = inv;
  EXPECT_EQ(j["BT-1"], Keyed({{"value", "R-1"}}));  // no scheme keys
  EXPECT_EQ(j["BG-4"]["BT-31"], Keyed({{"value", "DE123456789"}, {"scheme_id", "VA"}}));
  // The third address line stands right after the second.
  EXPECT_EQ(schluessel(j["BG-4"]["BG-5"]), (Liste{"BT-35", "BT-36", "BT-162", "BT-37", "BT-38", "BT-40"}));
  // A Decimal comes out as text, not as a number.
  EXPECT_EQ(j["BG-25"][0]["BT-129"], "2");
  EXPECT_EQ(schluessel(j["BG-25"][0]["BG-27"][0]), (Liste{"BT-136", "BT-139"}));
}

}  // namespace
}  // namespace zelto::en16931
