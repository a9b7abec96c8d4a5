/*
 * Checks parsing, rounding, text output, cent conversion and arithmetic, largely through tables of
 * input and expected result. Tables that need numbers get them through K, which is Muss, so a
 * mistyped constant aborts the test program instead of failing one check. Comparing String()
 * ignores trailing zeros but shows at most 12 decimals, while comparing two Zahl values is exact.
 */
#include "internal/dezimal/zahl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace zelto::dezimal {

// googletest finds this by argument-dependent lookup, which searches the namespace of Zahl but not
// the unnamed one below; moved there, it would be ignored. Two unequal values can print alike if
// they differ only beyond the 12th decimal.
void PrintTo(const Zahl& z, std::ostream* os) { *os << z.String(); }

namespace {

Zahl K(std::string_view text) { return Muss(text); }

// One third has no finite decimal text, so only a division can produce it.
Zahl drittel() { return Ganz(1).Durch(Ganz(3)).first; }

TEST(Kanonisch, LiestDieMaschinenform) {
  struct Fall {
    std::string_view text;
    std::string_view erwartet;  // String() of the result
  };
  // The literal with the no-break space is split because a hex escape takes in every hex digit
  // that follows: "\xA03" would be one escape.
  for (const Fall& f : std::vector<Fall>{
           {" 12.50 ", "12.5"},
           {"\t+5\n", "5"},
           {"007.50", "7.5"},
           {"-0.10", "-0.1"},
           {"-0", "0"},
           {"\xC2\xA0"
            "3",
            "3"},  // no-break space counts as white space at the ends
           {"123456789012345678901234567890.5", "123456789012345678901234567890.5"},
       }) {
    auto z = Kanonisch(f.text);
    // Has to be an ASSERT, since the next line reads the value. It ends the whole test at the
    // first bad row, and the streamed text names that row.
    ASSERT_TRUE(z.has_value()) << f.text;
    EXPECT_EQ(z->String(), f.erwartet) << f.text;
  }
}

TEST(Kanonisch, WeistAllesAndereZurueck) {
  // Two stages refuse these: "1e3", "1/2" and "1 000" fail on a character, while "5.", ".5" and
  // "1.2.3" pass that loop and fail on the position or number of points.
  for (std::string_view text : {"5.", ".5", "-.5", "1.2.3", "1,5", "1e3", "", "   ", "-", "+", "--5", "+-5", "1 000",
                                "1/2", "½", "５", "12a", "0x10"}) {
    auto z = Kanonisch(text);
    ASSERT_FALSE(z.has_value()) << text;
    EXPECT_TRUE(z.error().Ist(ErrKeineZahl));
    EXPECT_EQ(z.error().Text(), "keine gültige Zahl");
  }
}

TEST(Kanonisch, IstExakt) {
  // One tenth is one tenth: ten of them are exactly one.
  Zahl summe;
  // The same loop with double ends at 0.9999999999999999.
  for (int i = 0; i < 10; ++i) summe = summe.Plus(K("0.1"));
  EXPECT_TRUE(summe.Gleich(Ganz(1)));
}

TEST(Lesen, LiestBetraegeAusBelegen) {
  struct Fall {
    std::string_view text;
    std::string_view erwartet;
  };
  // The rows with points belong together: "1.500" groups thousands, "1.50" has too few digits for
  // a group, and "0.025" has a zero in front. A change to one rule in Lesen tends to show in its
  // neighbours.
  for (const Fall& f : std::vector<Fall>{
           {"1.234,56 €", "1234.56"},
           {"EUR 1.000,00", "1000"},
           {"1,234.56", "1234.56"},
           {"1'234.50", "1234.5"},
           {"12,50-", "-12.5"},
           {"\xE2\x88\x92"
            "12,50",
            "-12.5"},  // minus sign U+2212
           {"\xE2\x80\x93"
            "12,50",
            "-12.5"},  // en dash U+2013
           {"--5", "-5"},
           {"+5", "5"},
           {"19 %", "19"},
           {",50", "0.5"},
           {"1.500", "1500"},
           {"1.50", "1.5"},
           {".500", "500"},
           {"0.025", "0.025"},
           {"-0.500 €", "-0.5"},
           {"1.", "1"},
           {"12.3456", "12.3456"},
           {"1.234.567", "1234567"},
           {"1 234 567,89", "1234567.89"},
           {"1\xC2\xA0"
            "234,00",
            "1234"},
           {"  7,5 % ", "7.5"},
       }) {
    auto z = Lesen(f.text);
    ASSERT_TRUE(z.has_value()) << f.text;
    EXPECT_EQ(z->String(), f.erwartet) << f.text;
  }
}

TEST(Lesen, RaetNie) {
  // "1.234.56" has a last group of two digits, "1,234.567,89" a second comma before the decimal
  // one, and "12,50 eur" fails because "EUR" is matched in capitals only. "€" and "EUR" are empty
  // once the marks are gone.
  for (std::string_view text : {"-5-", "1.234.56", "1,234,567", "12a", "12,50 eur", "1,234.567,89", "€", "", "EUR", "-",
                                "1.2,3,4", "1,2.3.4", "0.025.000"}) {
    auto z = Lesen(text);
    ASSERT_FALSE(z.has_value()) << text;
    EXPECT_TRUE(z.error().Ist(ErrKeineZahl)) << text;
  }
}

// Marks are removed in their fixed order, each in one pass: a "€" inside "EUR"
// leaves "EUR" behind, and megabytes of blanks or minus signs take no longer
// than their length.
TEST(Lesen, EntferntInFesterReihenfolgeUndLinear) {
  EXPECT_FALSE(Lesen("E\xE2\x82\xACUR 5").has_value());
  EXPECT_FALSE(Lesen("E'U'R 5").has_value());
  EXPECT_EQ(Lesen("1 EUR'")->String(), "1");

  std::string blanks;
  // A million digits, each followed by a blank. Erasing the blanks one at a time would move on the
  // order of 10^12 bytes, far beyond the limit of one second below.
  for (int i = 0; i < 1'000'000; ++i) blanks += "1 ";
  std::string minus(2'000'000, '-');
  minus += "5";
  auto beginn = std::chrono::steady_clock::now();
  auto a = Lesen(blanks);
  auto b = Lesen(minus);
  // Taken before String() is called, so the limit covers parsing, including the conversion of a
  // million digits, but not the output.
  auto dauer = std::chrono::steady_clock::now() - beginn;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->String(), std::string(1'000'000, '1'));
  EXPECT_EQ(b->String(), "-5");
  EXPECT_LT(dauer, std::chrono::seconds(1));
}

TEST(Runden, KaufmaennischHalbeVonNullWeg) {
  struct Fall {
    std::string_view wert;
    int stellen;
    std::string_view erwartet;
  };
  for (const Fall& f : std::vector<Fall>{
           {"2.345", 2, "2.35"},
           {"-2.345", 2, "-2.35"},
           {"2.3449", 2, "2.34"},
           {"0.005", 2, "0.01"},
           {"-0.004", 2, "0"},
           {"-0.5", 0, "-1"},
           {"2.5", 0, "3"},
           {"1.25", -1, "1"},  // a negative number of decimals counts as 0
       }) {
    EXPECT_EQ(K(f.wert).Runden(f.stellen).String(), f.erwartet) << f.wert << " / " << f.stellen;
  }
  // 100/3 leaves q = 33 and rest = 1; 2 * 1 is less than 3, so nothing is added.
  EXPECT_EQ(drittel().Runden(2).String(), "0.33");
  EXPECT_EQ(drittel().Neg().Runden(3).String(), "-0.333");
  // GMP integers have no negative zero, so a value rounded to zero has lost its sign.
  EXPECT_FALSE(K("-0.004").Runden(2).Vorzeichen() < 0);
}

TEST(Text, StellenUndMaschinenform) {
  EXPECT_EQ(K("12.50").Stellen(), 1);
  EXPECT_EQ(Ganz(100).Stellen(), 0);
  EXPECT_EQ(drittel().Stellen(), 12);
  // The denominator is 10^13: both counters stop at 13, nothing is left over, and the result is
  // cut to 12.
  EXPECT_EQ(K("0.0000000000001").Stellen(), 12);  // 13 decimals: none up to 12 holds it

  struct Fall {
    Zahl wert;
    int n;
    std::string_view erwartet;
  };
  // Values with 13 decimals are cut at the 12th even for n = 2, because Text takes the larger of
  // 12 and 2. The 4 at the 13th place vanishes, the 6 rounds up to 0.000000000001.
  for (const Fall& f : std::vector<Fall>{
           {K("12.5"), 2, "12.50"},
           {Ganz(100), 2, "100.00"},
           {K("12.5"), 0, "12.5"},
           {Ganz(-3), 0, "-3"},
           {drittel(), 0, "0.333333333333"},
           {drittel().Plus(drittel()), 0, "0.666666666667"},
           {K("0.125"), 2, "0.125"},  // never fewer decimals than the value needs
           {K("-0.5"), 0, "-0.5"},
           {K("0.0000000000004"), 2, "0.000000000000"},
           {K("-0.0000000000004"), 2, "0.000000000000"},  // rounds to zero: no minus
           {K("-0.0000000000006"), 0, "-0.000000000001"},
           {Zahl(), 2, "0.00"},
       }) {
    EXPECT_EQ(f.wert.Text(f.n), f.erwartet);
  }
  EXPECT_EQ(K("12.5").String(), "12.5");
}

TEST(Deutsch, Anzeigeform) {
  struct Fall {
    std::string_view wert;
    int n;
    std::string_view erwartet;
  };
  // "999.995" and "-999999.999" gain a digit through rounding, so they come out right only if
  // grouping happens afterwards.
  for (const Fall& f : std::vector<Fall>{
           {"1234.5", 2, "1.234,50"},
           {"-1234.567", 2, "-1.234,57"},
           {"-0.004", 2, "0,00"},
           {"1234567", 0, "1.234.567"},
           {"7.5", 1, "7,5"},
           {"999.995", 2, "1.000,00"},
           {"123", 2, "123,00"},
           {"0.5", 0, "1"},
           {"-999999.999", 2, "-1.000.000,00"},
       }) {
    EXPECT_EQ(K(f.wert).Deutsch(f.n), f.erwartet) << f.wert;
  }
}

TEST(Cent, GanzeCent) {
  struct Fall {
    std::string_view wert;
    int64_t cent;
  };
  // The last two rows are the exact ends of the range; the negative side reaches one cent further.
  for (const Fall& f : std::vector<Fall>{
           {"12.345", 1235},
           {"-0.005", -1},
           {"19.99", 1999},
           {"0", 0},
           {"-0.004", 0},
           {"92233720368547758.07", std::numeric_limits<int64_t>::max()},
           {"-92233720368547758.08", std::numeric_limits<int64_t>::min()},
       }) {
    auto c = K(f.wert).Cent();
    ASSERT_TRUE(c.has_value()) << f.wert;
    EXPECT_EQ(*c, f.cent) << f.wert;
  }
}

TEST(Cent, AusserhalbDes64BitBereichsIstEinFehler) {
  for (std::string_view wert : {"92233720368547758.08", "-92233720368547758.09", "1e30"}) {
    auto z = Kanonisch(wert);
    if (!z) continue;  // "1e30" is no canonical number; build it below
    auto c = z->Cent();
    ASSERT_FALSE(c.has_value()) << wert;
    EXPECT_TRUE(c.error().Ist(ErrCentBereich));
  }
  // Ganz takes no more than 64 bits, so a value this large, about 8.5 * 10^37, is made by
  // multiplying.
  Zahl riesig = Ganz(std::numeric_limits<int64_t>::max()).Mal(Ganz(std::numeric_limits<int64_t>::max()));
  EXPECT_FALSE(riesig.Cent().has_value());
  // Rounding up to the next cent may be what leaves the range.
  EXPECT_FALSE(K("92233720368547758.075").Cent().has_value());
}

TEST(Rechnen, ExakteGrundrechenarten) {
  // EXPECT_EQ goes through Gleich without a tolerance; the same sum in double would differ from
  // 0.3.
  EXPECT_EQ(K("0.1").Plus(K("0.2")), K("0.3"));
  EXPECT_EQ(K("10").Minus(K("12.5")), K("-2.5"));
  EXPECT_EQ(K("3").Mal(K("3.335")), K("10.005"));
  EXPECT_EQ(Ganz(200).Prozent(Ganz(19)), Ganz(38));
  EXPECT_EQ(Ganz(0).Neg().Vorzeichen(), 0);
  EXPECT_EQ(K("-7.25").Abs(), K("7.25"));
  EXPECT_EQ(Summe({}), Zahl());
  EXPECT_EQ(Summe({K("1.10"), K("2.20"), K("-0.30")}), K("3"));

  auto [q, ok] = Ganz(1).Durch(Ganz(4));
  EXPECT_TRUE(ok);
  EXPECT_EQ(q, K("0.25"));

  // Division by zero answers zero and false instead of trapping.
  auto [null, erfolg] = Ganz(1).Durch(Zahl());
  EXPECT_FALSE(erfolg);
  EXPECT_TRUE(null.IstNull());
  // "0.00" parses to the same zero as Zahl(), and 0 divided by 0 is refused too.
  EXPECT_FALSE(Zahl().Durch(K("0.00")).second);
}

TEST(Rechnen, VergleichUndGleichheit) {
  EXPECT_TRUE(K("12.5").Gleich(K("12.50")));
  EXPECT_FALSE(K("12.50").Gleich(K("12.51")));
  EXPECT_EQ(K("12.50").Vergleich(K("12.51")), -1);
  EXPECT_EQ(K("12.51").Vergleich(K("12.50")), 1);
  EXPECT_EQ(K("-1").Vergleich(K("-1.0")), 0);
  EXPECT_EQ(K("-0.001").Vorzeichen(), -1);
  EXPECT_TRUE(Zahl().IstNull());
}

TEST(Rechnen, OperandenBleibenUnveraendert) {
  Zahl a = K("1.5");
  Zahl b = a;
  Zahl c = a.Plus(Ganz(1));
  // (1.5 + 1) * 10 = 25. Assigning to c must touch neither a nor its copy b.
  c = c.Mal(Ganz(10));
  EXPECT_EQ(a, K("1.5"));
  EXPECT_EQ(b, K("1.5"));
  EXPECT_EQ(c, Ganz(25));
}

TEST(Rechnen, ParallelOhneGeteilteZustaende) {
  std::vector<std::thread> faeden;
  std::vector<std::string> ergebnisse(8);
  for (size_t t = 0; t < ergebnisse.size(); ++t) {
    // t is captured by value because the loop goes on changing it. The threads write to separate
    // slots of a vector that is already at full size, and the results are read only after the
    // joins.
    faeden.emplace_back([t, &ergebnisse] {
      Zahl s;
      for (int i = 0; i < 1000; ++i) s = s.Plus(Lesen("1.234,56 €").value()).Runden(2);
      ergebnisse[t] = s.Deutsch(2);
    });
  }
  for (auto& f : faeden) f.join();
  // 1000 * 1234.56 = 1234560.00.
  for (const auto& e : ergebnisse) EXPECT_EQ(e, "1.234.560,00");
}

TEST(Muss, StopptBeiUngueltigerKonstante) {
  EXPECT_EQ(Muss("0.01"), K("0.01"));
  // EXPECT_DEATH runs the call in a child process and searches its stderr, so Muss has to print
  // before it aborts. Lesen would accept "0,01"; Muss uses the strict parser.
  EXPECT_DEATH(Muss("0,01"), "keine gültige Zahl");
}

}  // namespace
}  // namespace zelto::dezimal
