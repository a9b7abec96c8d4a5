/*
 * Runs SupportBis over a table of valid, impossible and malformed dates, then checks this build's
 * own values.
 */
#include "internal/version/version.h"

#include <gtest/gtest.h>

namespace zelto::version {
namespace {

TEST(Version, SupportBis) {
  const std::pair<const char*, const char*> faelle[] = {
      {"2028-02-29", "2033-03-01"}, {"2026-12-14", "2031-12-14"}, {"2026-02-30", ""},
      {"14.12.2026", ""},           {"", ""},                     {"2026-12-14x", ""},
  };
  for (const auto& [ein, aus] : faelle) EXPECT_EQ(SupportBis(ein), aus) << ein;
  EXPECT_FALSE(Version.empty());
  // Ten characters mean the release date parsed; a failed parse gives an empty string.
  EXPECT_EQ(SupportBis(Freigabe).size(), 10u);
}

}  // namespace
}  // namespace zelto::version
