#include "internal/rechnung/kennungen.h"

#include <re2/re2.h>

#include <cstdio>
#include <cstdlib>

#include "internal/rechnung/text.h"

namespace zelto::rechnung {

namespace {

// Patterns are compiled once; one that does not compile is a programming error.
const RE2& muster(const char* ausdruck) {
  auto* re = new RE2(ausdruck);
  if (!re->ok()) {
    std::fprintf(stderr, "rechnung: Muster %s: %s\n", ausdruck, re->error().c_str());
    std::abort();
  }
  return *re;
}

const RE2& leitwegAufbau() {
  static const RE2& re = muster("^([0-9]{2,12})(?:-([0-9A-Z]{1,30}))?-([0-9]{2})$");
  return re;
}
const RE2& widnrGueltig() {
  static const RE2& re = muster("^DE[0-9]{9}-[0-9]{5}$");
  return re;
}
const RE2& widnrOhneBindestrich() {
  static const RE2& re = muster("^DE([0-9]{9})([0-9]{5})$");
  return re;
}

// Compile at start, so that a broken pattern stops the program at once.
[[maybe_unused]] const bool vorbereitet = (leitwegAufbau(), widnrGueltig(), widnrOhneBindestrich(), true);

bool asciiBuchstabe(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool asciiZiffer(char c) { return c >= '0' && c <= '9'; }

// ISO 7064 MOD 97-10 remainder: digits count as one decimal place, letters A
// to Z as the two-digit numbers 10 to 35. Any other character: -1.
int rest97(std::string_view s) {
  int v = 0;
  for (char c : s) {
    if (asciiZiffer(c)) {
      v = (v * 10 + (c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      v = (v * 100 + (c - 'A' + 10)) % 97;
    } else {
      return -1;
    }
  }
  return v;
}

}  // namespace

std::string IBANNormal(std::string_view text) {
  // Same effect as removing "[^A-Za-z0-9]" and upper-casing, without a regex pass.
  std::string ergebnis;
  ergebnis.reserve(text.size());
  for (char c : text) {
    if (asciiZiffer(c)) {
      ergebnis.push_back(c);
    } else if (asciiBuchstabe(c)) {
      ergebnis.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  return ergebnis;
}

bool IBANGueltig(std::string_view text) {
  std::string iban = IBANNormal(text);
  if (iban.size() < 15 || iban.size() > 34) return false;
  if (iban.starts_with("DE") && iban.size() != 22) return false;
  std::string umgestellt = iban.substr(4) + iban.substr(0, 4);
  return rest97(umgestellt) == 1;
}

std::string LeitwegNormal(std::string_view text) { return text::Gross(text::OhneLeerraum(text)); }

bool LeitwegGueltig(std::string_view text) {
  std::string id = LeitwegNormal(text);
  std::string grob, fein, pruefziffern;
  if (!RE2::PartialMatch(id, leitwegAufbau(), &grob, &fein, &pruefziffern)) return false;
  return rest97(grob + fein + pruefziffern) == 1;
}

bool LeitwegAufbau(std::string_view text) {
  std::string id = LeitwegNormal(text);
  std::string grob, fein, pruefziffern;
  return RE2::PartialMatch(id, leitwegAufbau(), &grob, &fein, &pruefziffern);
}

std::string WIdNrNormal(std::string_view text) {
  std::string id = text::Gross(text::OhneLeerraum(text));
  std::string nummer, merkmal;
  if (RE2::PartialMatch(id, widnrOhneBindestrich(), &nummer, &merkmal)) return "DE" + nummer + "-" + merkmal;
  return id;
}

bool WIdNrGueltig(std::string_view text) {
  return RE2::PartialMatch(text, widnrGueltig()) && !text.ends_with("-00000");
}

}  // namespace zelto::rechnung
