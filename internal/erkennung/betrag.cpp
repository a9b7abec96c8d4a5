// The amount type: the one parser of printed numbers, the one of the record's
// text and the one writer of the record's text.
#include "internal/erkennung/betrag.h"

#include <algorithm>
#include <cstdlib>

#include "internal/basis/format.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }

std::string_view ohneVorn(std::string_view w, std::string_view vorn) {
  return w.starts_with(vorn) ? w.substr(vorn.size()) : w;
}

std::string_view ohneHinten(std::string_view w, std::string_view hinten) {
  return w.ends_with(hinten) ? w.substr(0, w.size() - hinten.size()) : w;
}

}  // namespace

int64_t Betrag::gerundetCent() const {
  const int64_t a = std::abs(w);
  const int64_t c = a / 100 + (a % 100 >= 50 ? 1 : 0);
  return w < 0 ? -c : c;
}

std::string Betrag::text(int mindestens) const {
  const int64_t a = std::abs(w);
  std::string s = Format("%s%d", w < 0 ? "-" : "", a / Skala);
  std::string b = Format("%04d", a % Skala);
  while (static_cast<int>(b.size()) > mindestens && b.back() == '0') b.pop_back();
  return b.empty() ? s : s + "." + b;
}

dezimal::Zahl Betrag::genau() const { return dezimal::Ganz(w).Durch(dezimal::Ganz(Skala)).first; }

std::optional<Betrag> Betrag::ausDezimal(const dezimal::Zahl& z) {
  // Whole cents of a hundred times the value are its 1/10,000.
  const auto w = z.Mal(dezimal::Ganz(100)).Cent();
  if (!w) return std::nullopt;
  return Betrag{*w, std::min(z.Stellen(), 4), false};
}

std::string_view Betrag::ohneRand(std::string_view w) {
  for (std::string_view vorn : {"(", "€", "EUR"}) w = ohneVorn(w, vorn);
  for (int k = 0; k < 3; ++k) {
    for (std::string_view hinten : {")", ":", ";", "*", "€", "EUR"}) w = ohneHinten(w, hinten);
  }
  return w;
}

std::optional<Betrag> Betrag::lesen(std::string_view w) { return ausZiffern(ohneRand(w)); }

std::optional<Betrag> Betrag::ausZiffern(std::string_view w) {
  bool negativ = false;
  for (std::string_view minus : {"-", "−", "–", "+"}) {
    if (w.starts_with(minus)) {
      negativ = minus != "+";
      w.remove_prefix(minus.size());
      break;
    }
  }
  if (w.size() > 1 && w.back() == '-') {
    negativ = true;
    w.remove_suffix(1);
  }
  if (w.empty() || !ziffer(w.front()) || !ziffer(w.back()) || w.size() > 16) return std::nullopt;
  // The decimal mark: a comma followed by 1–4 digits at the end (German), or a
  // point followed by exactly two (English), or by four where it is the only
  // point (a unit price of four decimals, or its comma as a scan reads it:
  // "71.8100"); the other mark groups thousands. Without a decimal mark a
  // point before groups of three groups thousands ("1.929 kWh") where the
  // first group is no zero.
  const size_t komma = w.rfind(','), punkt = w.rfind('.');
  char dezimal = 0, tausend = 0;
  const bool punktVorVier = punkt != std::string_view::npos && w.size() - punkt - 1 == 4 && w.find('.') == punkt;
  if (komma != std::string_view::npos && w.size() - komma - 1 <= 4 &&
      (punkt == std::string_view::npos || punkt < komma)) {
    dezimal = ',';
    tausend = '.';
  } else if (punkt != std::string_view::npos && (w.size() - punkt - 1 == 2 || punktVorVier) &&
             (komma == std::string_view::npos || komma < punkt)) {
    dezimal = '.';
    tausend = ',';
  } else if (komma == std::string_view::npos && punkt != std::string_view::npos && w.front() != '0') {
    tausend = '.';
  }
  const size_t marke = dezimal ? w.rfind(dezimal) : w.size();
  const std::string_view ganz = w.substr(0, marke);
  const std::string_view nach = dezimal ? w.substr(marke + 1) : std::string_view();
  // Thousands groups of three digits, or no separator at all.
  int64_t wert = 0;
  size_t gruppe = 0, stellen = 0;
  bool getrennt = false;
  for (char c : ganz) {
    if (c == tausend) {
      if ((getrennt && gruppe != 3) || (!getrennt && (gruppe == 0 || gruppe > 3))) return std::nullopt;
      getrennt = true;
      gruppe = 0;
      continue;
    }
    if (!ziffer(c)) return std::nullopt;
    wert = wert * 10 + (c - '0');
    ++gruppe;
    if (++stellen > 10) return std::nullopt;
  }
  if (getrennt && gruppe != 3) return std::nullopt;
  if (!dezimal && stellen > 7) return std::nullopt;
  int64_t bruch = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (i < nach.size() && !ziffer(nach[i])) return std::nullopt;
    bruch = bruch * 10 + (i < nach.size() ? nach[i] - '0' : 0);
  }
  Betrag b;
  b.w = (wert * Betrag::Skala + bruch) * (negativ ? -1 : 1);
  b.nk = static_cast<int>(nach.size());
  return b;
}

std::optional<Betrag> Betrag::gedruckt(std::string_view text) {
  const auto z = betragLesen(text);
  if (!z) return std::nullopt;
  return ausDezimal(*z);
}

std::optional<Betrag> Betrag::ausDatensatz(std::string_view text) {
  std::string_view s = trimmen(text);
  bool negativ = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negativ = s.front() == '-';
    s.remove_prefix(1);
  }
  const size_t punkt = s.find('.');
  const std::string_view ganz = s.substr(0, punkt);
  const std::string_view nach = punkt == std::string_view::npos ? std::string_view() : s.substr(punkt + 1);
  if (ganz.empty() || (punkt != std::string_view::npos && nach.empty())) return std::nullopt;
  int64_t wert = 0;
  int stellen = 0;
  for (char c : ganz) {
    if (!ziffer(c)) return std::nullopt;
    if (wert == 0 && c == '0') continue;
    wert = wert * 10 + (c - '0');
    if (++stellen > 14) return std::nullopt;
  }
  int64_t bruch = 0;
  for (size_t i = 0; i < nach.size(); ++i) {
    if (!ziffer(nach[i])) return std::nullopt;
    if (i < 4) bruch = bruch * 10 + (nach[i] - '0');
  }
  for (size_t i = nach.size(); i < 4; ++i) bruch *= 10;
  Betrag b;
  b.w = (wert * Betrag::Skala + bruch) * (negativ ? -1 : 1);
  b.nk = static_cast<int>(nach.size());
  return b;
}

}  // namespace zelto::erkennung
