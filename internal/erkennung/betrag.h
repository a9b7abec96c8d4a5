#pragma once
// The amount type inside recognition: a value in 1/10,000, the decimals it
// was printed (or written) with, and whether a scan's misread decimal mark was
// put right. Text becomes a Betrag from the page's printed words (a line's
// numbers with Betrag::lesen; an amount behind a label or in a table's cell
// with Betrag::gedruckt, the readers' one reading of a printed amount) and
// from the record's canonical text (Betrag::ausDatensatz); a Betrag becomes
// the record's text in one place (Betrag::text).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/dezimal/zahl.h"

namespace zelto::erkennung {

struct Betrag {
  static constexpr int64_t Skala = 10000;  // the value is held in units of 1/10,000

  int64_t w = 0;
  // The decimals as printed. More than four only for a value from the
  // record's text, whose `w` then holds its first four (enough for cents).
  int nk = 0;
  bool berichtigt = false;  // a scan's misread decimal comma was put right: not the number as printed

  static Betrag ausCent(int64_t c) { return Betrag{c * 100, 2, false}; }

  // Whole cents, halves away from zero (exact also beyond four decimals:
  // the third decimal alone decides).
  int64_t gerundetCent() const;
  // The record's canonical text: "-1234.5" with at least `mindestens`
  // decimals and no trailing zeros beyond them (12.5 with 2 is "12.50", 19
  // with 0 is "19").
  std::string text(int mindestens) const;
  // The exact value, for reckoning with record values of any precision
  // (computed unit prices and quantities may hold more than four decimals).
  dezimal::Zahl genau() const;
  // An exact value rounded to four decimals, halves away from zero; none
  // where it does not fit.
  static std::optional<Betrag> ausDezimal(const dezimal::Zahl& z);

  // A printed number: "1.234,56", "12,5000", "-3,00", "12,50-", "1,234.56",
  // "1.929" (a thousands point), "42"; brackets, colons and currency signs
  // around it are dropped. None for anything else, for more than four
  // decimals, more than ten digits before them, or more than seven without
  // any.
  static std::optional<Betrag> lesen(std::string_view gedruckt);
  // What stands around a printed number dropped: brackets, colons,
  // semicolons, stars and currency signs ("(12,50 €)" → "12,50").
  static std::string_view ohneRand(std::string_view gedruckt);
  // The same for a word already freed of what stands around it: a sign at
  // either end and the digits.
  static std::optional<Betrag> ausZiffern(std::string_view w);
  // An amount as the readers of labels, totals and tables take it from the
  // page (betragLesen: two to four decimals, thousands grouped by points,
  // blanks or apostrophes, or a currency beside a whole number); none for
  // other text. Its `nk` are the decimals its value needs, at most four.
  static std::optional<Betrag> gedruckt(std::string_view text);
  // A number of the record's canonical text ("-1234.5", "+5", blanks at the
  // ends); none where it is no such number or has more than 14 digits before
  // its point.
  static std::optional<Betrag> ausDatensatz(std::string_view text);
};

}  // namespace zelto::erkennung
