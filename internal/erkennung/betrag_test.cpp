// The amount type: its two parsers and its writer.
#include "internal/erkennung/betrag.h"

#include <gtest/gtest.h>

#include "internal/dezimal/zahl.h"

namespace zelto::erkennung {
namespace {

// Cents of the record's text are those of the exact decimal rounded half
// away from zero, also where the text has more than four decimals.
TEST(Betrag, CentDesDatensatzesWieDieExakteZahl) {
  for (const char* t : {"12.345", "12.344999", "-12.345", "-0.004", "0.005", "1.004999999", "7", "+5", "007.5",
                        "-1234.56789", "99999999999.995"}) {
    const auto b = Betrag::ausDatensatz(t);
    ASSERT_TRUE(b) << t;
    EXPECT_EQ(b->gerundetCent(), *dezimal::Kanonisch(t)->Runden(2).Cent()) << t;
  }
  for (const char* t : {"", "-", ".5", "5.", "1.2.3", "1,5", "12a", "123456789012345.0"}) {
    EXPECT_FALSE(Betrag::ausDatensatz(t)) << t;
  }
}

// An exact value rounded to the type's four decimals, halves away from zero,
// and back exactly.
TEST(Betrag, AusDerExaktenZahlUndZurueck) {
  for (auto [text, w] : std::initializer_list<std::pair<const char*, int64_t>>{
           {"0.35964", 3596}, {"0.35965", 3597}, {"-1.23455", -12346}, {"12.5", 125000}, {"0", 0}}) {
    const auto b = Betrag::ausDezimal(*dezimal::Kanonisch(text));
    ASSERT_TRUE(b) << text;
    EXPECT_EQ(b->w, w) << text;
    EXPECT_TRUE(b->genau().Gleich(*dezimal::Kanonisch(b->text(0)))) << text;
  }
}

TEST(Betrag, GedrucktUndGeschrieben) {
  struct Fall {
    const char* gedruckt;
    int64_t w;
    int nk;
    const char* text;  // the record's text with at least two decimals
  };
  for (const Fall& f : {Fall{"1.234,56€", 12345600, 2, "1234.56"}, Fall{"12,50-", -125000, 2, "-12.50"},
                        Fall{"1,234.56", 12345600, 2, "1234.56"}, Fall{"1.929", 19290000, 0, "1929.00"},
                        Fall{"0,0348", 348, 4, "0.0348"}, Fall{"(−3,00)", -30000, 2, "-3.00"},
                        Fall{"EUR42", 420000, 0, "42.00"}}) {
    const auto b = Betrag::lesen(f.gedruckt);
    ASSERT_TRUE(b) << f.gedruckt;
    EXPECT_EQ(b->w, f.w) << f.gedruckt;
    EXPECT_EQ(b->nk, f.nk) << f.gedruckt;
    EXPECT_EQ(b->text(2), f.text) << f.gedruckt;
  }
  for (const char* t : {"1,23456", "12345678", "1.23.4", "12a", "", "-"}) EXPECT_FALSE(Betrag::lesen(t)) << t;
  EXPECT_EQ(Betrag{190000}.text(0), "19");
  EXPECT_EQ(Betrag{75000}.text(0), "7.5");
  EXPECT_EQ(Betrag{-50}.text(2), "-0.005");
}

// The readers of totals and tables take an amount only in the forms amounts
// are printed in: decimals, or a currency beside a whole number; thousands
// grouped by blanks and apostrophes as well; the minus before or after the
// currency that leads the amount, or behind it.
TEST(Betrag, WieDieLeserEinenBetragNehmen) {
  for (auto [text, w] : std::initializer_list<std::pair<const char*, int64_t>>{{"1 234,56", 12345600},
                                                                                {"1'234.50", 12345000},
                                                                                {"- 12,50 EUR", -125000},
                                                                                {"12 €", 120000},
                                                                                {"12,3456", 123456},
                                                                                {"EUR -1.134,00", -11340000},
                                                                                {"€ -24,00", -240000},
                                                                                {"€−3,50", -35000},
                                                                                {"-1.234,56 €", -12345600},
                                                                                {"1.234,56-", -12345600},
                                                                                {"1’234.50", 12345000},
                                                                                {"2 500,00", 25000000}}) {
    const auto b = Betrag::gedruckt(text);
    ASSERT_TRUE(b) << text;
    EXPECT_EQ(b->w, w) << text;
  }
  for (const char* t : {"42", "12,5", "Summe", "19 %", "EUR - ", "€ -", "10,00 - 20,00"}) EXPECT_FALSE(Betrag::gedruckt(t)) << t;
}

}  // namespace
}  // namespace zelto::erkennung
