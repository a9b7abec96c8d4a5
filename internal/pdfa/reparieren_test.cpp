#include <gtest/gtest.h>

#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfa/schrift.h"

namespace zelto::pdfa {
namespace {
TEST(Reparieren, Platzhalter) { EXPECT_EQ(detail::ascii85(std::string(4, '\0')), "z"); }
}  // namespace
}  // namespace zelto::pdfa
