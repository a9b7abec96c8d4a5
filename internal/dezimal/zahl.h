#pragma once
// Exact decimal numbers for every amount, quantity, tax rate and percentage.
// A Zahl holds an arbitrary-precision rational in lowest terms; no operation
// ever touches floating point, and nothing is rounded unless asked for
// (Runden, Text beyond 12 decimals, Deutsch, Cent).
//
// Three text forms:
//   canonical  "-1234.5"   records and XML   (Kanonisch / Text / String)
//   document   "1.234,50 €" recognition input (Lesen, lenient)
//   German     "1.234,50"  messages for people (Deutsch)
#include <gmpxx.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "internal/basis/fehler.h"

namespace zelto::dezimal {

// The one error of both parsers; callers may wrap it in messages of their own.
inline const Fehler ErrKeineZahl = Fehler::Kennung("keine gültige Zahl");

// Cent of a value whose cents do not fit into a signed 64-bit integer.
inline const Fehler ErrCentBereich =
    Fehler::Kennung("dezimal: Der Betrag ist zu groß, um in ganzen Cent dargestellt zu werden.");

class Zahl {
 public:
  // The zero value is the number 0.
  Zahl() = default;

  Zahl Plus(const Zahl& b) const;
  Zahl Minus(const Zahl& b) const;
  Zahl Mal(const Zahl& b) const;
  // a ÷ b; dividing by 0 answers {0, false} and never traps.
  std::pair<Zahl, bool> Durch(const Zahl& b) const;
  // a × p ÷ 100 (p in percent): Prozent of 200 with 19 is 38.
  Zahl Prozent(const Zahl& p) const;
  Zahl Neg() const;
  Zahl Abs() const;

  // -1, 0, +1.
  int Vergleich(const Zahl& b) const;
  // Exact equality: 12.5 equals 12.50.
  bool Gleich(const Zahl& b) const;
  int Vorzeichen() const;
  bool IstNull() const;

  // Commercial rounding to n decimals, halves away from zero (n < 0 counts as 0).
  Zahl Runden(int n) const;
  // Fewest decimals 0..12 at which Runden leaves the value unchanged; 12 if none.
  int Stellen() const;
  // Canonical form with max(Stellen, n) decimals: Text(2) of 12.5 is "12.50".
  std::string Text(int n) const;
  // Text(0): as many decimals as needed, at most 12.
  std::string String() const;
  // German display form rounded to n decimals: Deutsch(2) of 1234.5 is "1.234,50";
  // a value that rounds to zero never shows a minus.
  std::string Deutsch(int n) const;
  // The value rounded to 2 decimals, in whole cents; ErrCentBereich when the
  // cents do not fit into a signed 64-bit integer.
  Ergebnis<int64_t> Cent() const;

  friend bool operator==(const Zahl& a, const Zahl& b) { return a.Gleich(b); }

 private:
  friend Zahl Ganz(int64_t n);
  friend Ergebnis<Zahl> Kanonisch(std::string_view text);
  static Zahl neu(const mpq_class& r);

  mpq_class r;
};

// The integer n exactly.
Zahl Ganz(int64_t n);
// Strict parse of the canonical form ("-12.50", "+5", "007.5"; blanks at the
// ends allowed). Failure: ErrKeineZahl.
Ergebnis<Zahl> Kanonisch(std::string_view text);
// Lenient parse of amount text from documents ("1.234,56 €", "12,50-",
// "1'234.50", "−12,50"). Failure: ErrKeineZahl.
Ergebnis<Zahl> Lesen(std::string_view text);
// Kanonisch of a constant of the program; a constant that does not parse is a
// programming error and stops the program.
Zahl Muss(std::string_view text);
// Exact sum, 0 for an empty list.
Zahl Summe(std::span<const Zahl> werte);
Zahl Summe(std::initializer_list<Zahl> werte);

}  // namespace zelto::dezimal
