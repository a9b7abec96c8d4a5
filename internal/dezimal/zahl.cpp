/*
 * Calculates with exact GMP rationals and converts them to and from text. Text becomes a number in
 * Kanonisch; Lesen first reduces document notation to plain digits with at most one "." and then
 * hands over to it. Numbers become text in festkomma, which rounds through runden and sets the
 * point, and Deutsch rearranges that result. Arithmetic returns new values and leaves its operands
 * alone. The rationals stay in lowest terms, which stellen, festkomma and Gleich rely on.
 */
#include "internal/dezimal/zahl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "internal/basis/format.h"

namespace zelto::dezimal {

namespace {

// Length of the UTF-8 white-space character at s[i], or 0. White space is the
// ASCII set plus NEL, no-break space and the Unicode space separators.
size_t leerraumLaenge(std::string_view s, size_t i) {
  // i must be below s.size(). Without the cast, a signed char would make 0xC2 negative and the
  // multi-byte comparisons would never match.
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto folge = [&](std::string_view muster) { return s.substr(i, muster.size()) == muster; };
  if (c == 0xC2 && i + 1 < s.size()) {
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if (d == 0x85 || d == 0xA0) return 2;
  }
  if (c == 0xE1 && folge("\xE1\x9A\x80")) return 3;  // U+1680
  if (c == 0xE2 && i + 2 < s.size()) {
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    unsigned char e = static_cast<unsigned char>(s[i + 2]);
    if (d == 0x80 && ((e >= 0x80 && e <= 0x8A) || e == 0xA8 || e == 0xA9 || e == 0xAF)) return 3;
    if (d == 0x81 && e == 0x9F) return 3;  // U+205F
  }
  if (c == 0xE3 && folge("\xE3\x80\x80")) return 3;  // U+3000
  return 0;
}

// Length of the UTF-8 white-space character that ends s, or 0.
size_t leerraumLaengeHinten(std::string_view s) {
  for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    size_t i = s.size() - n;
    // The character must reach exactly to the end. For " 5", n = 2 finds a blank of length 1,
    // which is refused because the 5 still follows it.
    if (leerraumLaenge(s, i) == n) return n;
  }
  return 0;
}

// The result points into the caller's text and lives no longer than it; text of nothing but white
// space becomes empty.
std::string_view trimmen(std::string_view s) {
  while (!s.empty()) {
    size_t n = leerraumLaenge(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    size_t n = leerraumLaengeHinten(s);
    if (n == 0) break;
    s.remove_suffix(n);
  }
  return s;
}

bool ziffer(char c) { return c >= '0' && c <= '9'; }

std::unexpected<Fehler> keineZahl() { return Fehlschlag(ErrKeineZahl); }

// Every occurrence removed in one pass: text from documents may be long, and
// erasing in place would move the rest of it once per occurrence.
void alleEntfernen(std::string& s, std::string_view was) {
  std::string aus;
  aus.reserve(s.size());
  size_t von = 0;
  // The search goes on behind the match, so text that only joins up through a removal stays:
  // "EEURUR" without "EUR" is "EUR". was must not be empty, or von would never advance.
  for (size_t pos; (pos = s.find(was, von)) != std::string::npos; von = pos + was.size())
    aus.append(s, von, pos - von);
  if (von == 0) return;
  aus.append(s, von, std::string::npos);
  s = std::move(aus);
}

// n must not be negative, as the cast would turn it into a huge exponent; runden and festkomma
// raise theirs to 0 first.
mpz_class zehnHoch(int n) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
  return p;
}

// Commercial rounding of r to n decimals, halves away from zero.
mpq_class runden(const mpq_class& r, int n) {
  if (n < 0) n = 0;
  mpz_class p = zehnHoch(n);
  mpq_class t = r * p;  // canonical: denominator positive, lowest terms
  mpz_class zaehler = abs(t.get_num());
  const mpz_class& nenner = t.get_den();
  mpz_class q, rest;
  mpz_tdiv_qr(q.get_mpz_t(), rest.get_mpz_t(), zaehler.get_mpz_t(), nenner.get_mpz_t());
  // Works on the magnitude, so adding 1 moves away from zero for both signs. -2.345 at 2 decimals:
  // t is -469/2, q = 234, rest = 1, and 2 * 1 >= 2 gives 235, then -2.35.
  if (2 * rest >= nenner) q += 1;
  if (sgn(t) < 0) q = -q;
  // The constructor does not reduce: 2.50 arrives as 250/100 and must become 5/2 before it is
  // compared or its denominator is read.
  mpq_class ergebnis(q, p);
  ergebnis.canonicalize();
  return ergebnis;
}

// Fewest decimals 0..12 that hold r exactly; 12 when none does. A value is a
// finite decimal fraction exactly when its denominator has no prime factor
// other than 2 and 5; the decimals it needs are the larger exponent.
int stellen(const mpq_class& r) {
  mpz_class nenner = r.get_den();
  int zwei = 0, fuenf = 0;
  // Counting stops at 13, enough to know that 12 decimals do not suffice, so a huge denominator
  // costs no more. 1/8 gives zwei = 3, fuenf = 0 and thus 3 decimals; 1/3 leaves nenner at 3 and
  // gets 12.
  while (zwei <= 12 && mpz_divisible_ui_p(nenner.get_mpz_t(), 2)) {
    nenner /= 2;
    ++zwei;
  }
  while (fuenf <= 12 && mpz_divisible_ui_p(nenner.get_mpz_t(), 5)) {
    nenner /= 5;
    ++fuenf;
  }
  if (nenner != 1) return 12;
  return std::min(std::max(zwei, fuenf), 12);
}

// Canonical text of r with exactly n decimals (r rounded at the last decimal).
// The sign is written only when the written value is not zero.
std::string festkomma(const mpq_class& r, int n) {
  if (n < 0) n = 0;
  mpq_class g = runden(r, n);
  // The division has no remainder, since the reduced denominator of a value rounded to n decimals
  // divides 10^n. 12.5 with n = 2 is 25/2: 25 * (100 / 2) = 1250.
  mpz_class skaliert = abs(g.get_num()) * (zehnHoch(n) / g.get_den());
  std::string ziffern = skaliert.get_str(10);
  if (ziffern.size() <= static_cast<size_t>(n)) {
    // Pads to n + 1 digits so that one stands before the point: 0.05 with n = 2 goes from "5" to
    // "005" and is written "0.05".
    ziffern.insert(0, static_cast<size_t>(n) + 1 - ziffern.size(), '0');
  }
  std::string text;
  if (sgn(g) < 0) text.push_back('-');
  text.append(ziffern, 0, ziffern.size() - static_cast<size_t>(n));
  if (n > 0) {
    text.push_back('.');
    text.append(ziffern, ziffern.size() - static_cast<size_t>(n), std::string::npos);
  }
  return text;
}

}  // namespace

// Takes r as it is, without reducing it, so callers must pass a value in lowest terms. GMP
// arithmetic on such values delivers that by itself.
Zahl Zahl::neu(const mpq_class& r) {
  Zahl z;
  z.r = r;
  return z;
}

Zahl Zahl::Plus(const Zahl& b) const { return neu(r + b.r); }
Zahl Zahl::Minus(const Zahl& b) const { return neu(r - b.r); }
Zahl Zahl::Mal(const Zahl& b) const { return neu(r * b.r); }

std::pair<Zahl, bool> Zahl::Durch(const Zahl& b) const {
  // GMP traps on a zero divisor; a zero divisor is an answer, not a crash.
  if (sgn(b.r) == 0) return {Zahl(), false};
  return {neu(r / b.r), true};
}

Zahl Zahl::Prozent(const Zahl& p) const { return neu(r * p.r / 100); }
Zahl Zahl::Neg() const { return neu(-r); }
Zahl Zahl::Abs() const { return neu(abs(r)); }

// cmp promises only the sign of its result, not its size, hence the mapping to -1, 0 and 1.
int Zahl::Vergleich(const Zahl& b) const {
  int c = cmp(r, b.r);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
bool Zahl::Gleich(const Zahl& b) const { return r == b.r; }
int Zahl::Vorzeichen() const { return sgn(r); }
bool Zahl::IstNull() const { return sgn(r) == 0; }

Zahl Zahl::Runden(int n) const { return neu(runden(r, n)); }
int Zahl::Stellen() const { return stellen(r); }

// n can only add decimals, and it may go beyond 12: Text(15) of one third has 15 of them.
std::string Zahl::Text(int n) const { return festkomma(r, std::max(stellen(r), n)); }
std::string Zahl::String() const { return Text(0); }

std::string Zahl::Deutsch(int n) const {
  if (n < 0) n = 0;
  std::string kanonisch = festkomma(r, n);
  bool negativ = !kanonisch.empty() && kanonisch[0] == '-';
  if (negativ) kanonisch.erase(0, 1);
  size_t punkt = kanonisch.find('.');
  std::string_view ganz = std::string_view(kanonisch).substr(0, punkt);
  std::string text;
  if (negativ) text.push_back('-');
  for (size_t i = 0; i < ganz.size(); ++i) {
    // A dot goes where the digits still to come are a multiple of three: 1234567 gets one at i = 1
    // (6 left) and i = 4 (3 left). The sign was cut off before, so it does not count as a digit.
    if (i > 0 && (ganz.size() - i) % 3 == 0) text.push_back('.');
    text.push_back(ganz[i]);
  }
  if (punkt != std::string::npos) {
    text.push_back(',');
    text.append(kanonisch, punkt + 1, std::string::npos);
  }
  return text;
}

Ergebnis<int64_t> Zahl::Cent() const {
  mpq_class c = runden(r, 2) * 100;
  c.canonicalize();
  const mpz_class& ganz = c.get_num();  // the denominator is 1 after rounding
  static const mpz_class kleinste(std::to_string(std::numeric_limits<int64_t>::min()));
  static const mpz_class groesste(std::to_string(std::numeric_limits<int64_t>::max()));
  // Must follow the rounding and precede mpz_get_si, which keeps only the low bits of a value that
  // does not fit.
  if (ganz < kleinste || ganz > groesste) return Fehlschlag(ErrCentBereich);
  return static_cast<int64_t>(mpz_get_si(ganz.get_mpz_t()));
}

Zahl Ganz(int64_t n) {
  Zahl z;
  // mpz_class is built from a long; a 32-bit one would silently cut n.
  static_assert(sizeof(long) == sizeof(int64_t), "Ganz needs a 64-bit long");
  z.r = mpq_class(mpz_class(static_cast<long>(n)));
  return z;
}

Ergebnis<Zahl> Kanonisch(std::string_view text) {
  std::string_view s = trimmen(text);
  if (s.empty()) return keineZahl();
  int punkte = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (ziffer(c)) continue;
    if (c == '.') {
      ++punkte;
      continue;
    }
    if (i == 0 && (c == '-' || c == '+')) continue;
    return keineZahl();
  }
  bool negativ = s[0] == '-';
  if (s[0] == '-' || s[0] == '+') s.remove_prefix(1);
  // The sign is gone by now, so a lone "-" is empty here and "-.5" starts with the point.
  if (s.empty() || punkte > 1 || s.front() == '.' || s.back() == '.') return keineZahl();

  size_t punkt = s.find('.');
  std::string ziffern(s.substr(0, punkt));
  int nachkomma = 0;
  if (punkt != std::string_view::npos) {
    std::string_view bruch = s.substr(punkt + 1);
    ziffern.append(bruch);
    nachkomma = static_cast<int>(bruch.size());
  }
  mpz_class zaehler;
  // "12.50" arrives as "1250" with nachkomma = 2, giving 1250/100. The explicit base 10 keeps
  // "007" decimal; base 0 would read leading zeros as octal.
  if (zaehler.set_str(ziffern, 10) != 0) return keineZahl();
  if (negativ) zaehler = -zaehler;
  mpq_class q(zaehler, zehnHoch(nachkomma));
  q.canonicalize();
  return Zahl::neu(q);
}

Ergebnis<Zahl> Lesen(std::string_view text) {
  std::string s(trimmen(text));
  for (std::string_view weg : {"EUR", "\xE2\x82\xAC", "%", "\xC2\xA0", " ", "'"}) alleEntfernen(s, weg);

  static constexpr std::string_view minusZeichen = "\xE2\x88\x92";  // U+2212
  static constexpr std::string_view halbgeviert = "\xE2\x80\x93";   // U+2013
  bool negativ = false;
  // Length of the minus sign at `ab`, 0 when there is none.
  auto fuehrendesMinus = [&](size_t ab = 0) -> size_t {
    std::string_view rest = std::string_view(s).substr(ab);
    if (rest.starts_with('-')) return 1;
    if (rest.starts_with(minusZeichen) || rest.starts_with(halbgeviert)) return 3;
    return 0;
  };
  if (fuehrendesMinus() > 0) {
    negativ = true;
    size_t weg = 0;
    // Counts the whole run before erasing it once, which keeps long runs linear. A run counts as
    // one minus, so "--5" is -5.
    for (size_t n; (n = fuehrendesMinus(weg)) > 0;) weg += n;
    s.erase(0, weg);
  } else if (s.ends_with('-')) {
    // Reached only without a leading minus, and takes one character. The second sign of "-5-" or
    // "+5-" therefore remains and fails the character check below.
    negativ = true;
    s.pop_back();
  } else if (s.starts_with('+')) {
    s.erase(0, 1);
  }
  if (s.empty()) return keineZahl();
  for (char c : s) {
    if (!ziffer(c) && c != '.' && c != ',') return keineZahl();
  }

  size_t komma = s.rfind(',');
  size_t punkt = s.rfind('.');
  std::string ganz, bruch;
  auto ohne = [](std::string t, char zeichen) {
    std::erase(t, zeichen);
    return t;
  };
  if (komma != std::string::npos && punkt != std::string::npos) {
    // With both marks present the later one is the decimal mark: "1.234,56" gives ganz = "1234"
    // and bruch = "56", and "1,234.56" gives the same.
    if (punkt < komma) {
      std::string vorn = s.substr(0, komma);
      if (vorn.find(',') != std::string::npos) return keineZahl();
      ganz = ohne(vorn, '.');
      bruch = s.substr(komma + 1);
    } else {
      std::string vorn = s.substr(0, punkt);
      if (vorn.find('.') != std::string::npos) return keineZahl();
      ganz = ohne(vorn, ',');
      bruch = s.substr(punkt + 1);
    }
  } else if (komma != std::string::npos) {
    // A lone comma is a decimal mark whatever follows it, unlike a lone point: "1,500" is 1.5,
    // "1.500" is 1500.
    if (s.find(',') != komma) return keineZahl();
    ganz = s.substr(0, komma);
    bruch = s.substr(komma + 1);
  } else if (punkt != std::string::npos) {
    std::vector<std::string_view> teile;
    std::string_view rest(s);
    for (size_t p; (p = rest.find('.')) != std::string_view::npos; rest.remove_prefix(p + 1)) {
      teile.push_back(rest.substr(0, p));
    }
    teile.push_back(rest);
    // A "." before three digits groups thousands ("1.500"), but never behind
    // a zero: "0.025" is a decimal, "0.025.000" no number.
    const bool nullVorn = !teile[0].empty() && teile[0].find_first_not_of('0') == std::string_view::npos;
    // "1.50" and "0.025" are decimals here. "1.500" and ".500" go on as groups and become 1500 and
    // 500, since an empty first part does not count as zero.
    if (teile.size() == 2 && (teile[1].size() != 3 || nullVorn)) {
      ganz = teile[0];
      bruch = teile[1];
    } else {
      if (nullVorn) return keineZahl();
      ganz = teile[0];
      for (size_t i = 1; i < teile.size(); ++i) {
        if (teile[i].size() != 3) return keineZahl();
        ganz.append(teile[i]);
      }
    }
  } else {
    ganz = s;
  }
  if (bruch.find_first_of(".,") != std::string::npos) return keineZahl();
  // Kanonisch refuses a point without digits on both sides, so ",50" becomes "0.50" and "1."
  // becomes "1".
  if (ganz.empty()) ganz = "0";
  std::string zahlText = ganz;
  if (!bruch.empty()) zahlText += "." + bruch;
  auto z = Kanonisch(zahlText);
  if (!z) return z;
  return negativ ? z->Neg() : *z;
}

Zahl Muss(std::string_view text) {
  auto z = Kanonisch(text);
  if (!z) {
    std::string meldung = Format("dezimal: Konstante %q: %w\n", text, z.error());
    std::fputs(meldung.c_str(), stderr);
    std::abort();
  }
  return *z;
}

Zahl Summe(std::span<const Zahl> werte) {
  Zahl s;
  // Nothing is rounded between the steps, so the order of the values does not change the sum.
  for (const Zahl& w : werte) s = s.Plus(w);
  return s;
}

Zahl Summe(std::initializer_list<Zahl> werte) { return Summe(std::span<const Zahl>(werte.begin(), werte.size())); }

}  // namespace zelto::dezimal
