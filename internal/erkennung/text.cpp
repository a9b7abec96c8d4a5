// The line list and the small readers that all recognition steps share.
#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "internal/basis/utf8.h"
#include "internal/basis/format.h"
#include "internal/erkennung/kopf.h"
#include "internal/erkennung/gedaechtnis.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

// The code point at s[i] (-1 for an invalid byte) and its length in bytes.
std::pair<int32_t, size_t> zeichen(std::string_view s, size_t i) {
  utf8proc_int32_t c = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  if (n <= 0) return {-1, 1};
  return {c, static_cast<size_t>(n)};
}

template <class Abbildung>
std::string umsetzen(std::string_view s, Abbildung abbildung) {
  std::string aus;
  aus.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      aus.push_back(static_cast<char>(abbildung(b)));
      ++i;
      continue;
    }
    auto [c, n] = zeichen(s, i);
    if (c < 0) {
      aus.push_back(s[i]);
    } else {
      utf8proc_uint8_t puffer[4];
      auto laenge = utf8proc_encode_char(abbildung(c), puffer);
      aus.append(reinterpret_cast<const char*>(puffer), static_cast<size_t>(laenge));
    }
    i += n;
  }
  return aus;
}

int zahlAus(std::string_view s) {
  int wert = 0;
  std::from_chars(s.data(), s.data() + s.size(), wert);
  return wert;
}

std::optional<std::string> datumAus(const Treffer& t) {
  int tag = 0, monat = 0, jahr = 0;
  auto tmj = [&](size_t t0, size_t m0, size_t j0) {
    tag = zahlAus(t.gruppe(t0));
    monat = zahlAus(t.gruppe(m0));
    jahr = zahlAus(t.gruppe(j0));
  };
  if (t.hat(1)) {
    tmj(1, 2, 3);
    if (t.gruppe(3).size() == 2) jahr += 2000;
  } else if (t.hat(4)) {
    tmj(6, 5, 4);
  } else if (t.hat(16)) {
    // Day, month and year parted by dashes ("15-03-2024").
    tmj(16, 17, 18);
  } else if (t.hat(13)) {
    // Day, month and year parted by slashes ("13/11/2017"), as French and British invoices write them.
    tmj(13, 14, 15);
  } else {
    // The month by name, before the day in English ("March 14, 2024").
    const bool englisch = t.hat(10);
    tag = zahlAus(t.gruppe(englisch ? 11 : 7));
    const auto& monate = muster().monate;
    auto it = monate.find(klein(t.gruppe(englisch ? 10 : 8)));
    if (it == monate.end()) return std::nullopt;
    monat = it->second;
    jahr = zahlAus(t.gruppe(englisch ? 12 : 9));
  }
  if (jahr < 1990 || jahr > 2100 || monat < 1 || monat > 12 || tag < 1 || tag > tageImMonat(jahr, monat)) {
    return std::nullopt;
  }
  return Format("%04d-%02d-%02d", jahr, monat, tag);
}

}  // namespace

int tageImMonat(int jahr, int monat) {
  return static_cast<int>(static_cast<unsigned>((std::chrono::year(jahr) / monat / std::chrono::last).day()));
}

std::optional<std::string> datumVerschoben(std::string_view datum, int monate, int tage) {
  int jahr = 0, monat = 0, tag = 0;
  if (datum.size() != 10 || std::sscanf(std::string(datum).c_str(), "%4d-%2d-%2d", &jahr, &monat, &tag) != 3) {
    return std::nullopt;
  }
  const std::chrono::year_month_day ab = std::chrono::year(jahr) / monat / tag;
  if (!ab.ok()) return std::nullopt;
  // A day the target month lacks counts on into the next month.
  const std::chrono::year_month_day bis{std::chrono::sys_days(ab + std::chrono::months(monate)) + std::chrono::days(tage)};
  return Format("%04d-%02u-%02u", static_cast<int>(bis.year()), static_cast<unsigned>(bis.month()),
                static_cast<unsigned>(bis.day()));
}

std::string_view trimmen(std::string_view s) {
  size_t anfang = 0;
  while (anfang < s.size()) {
    auto [c, n] = zeichen(s, anfang);
    if (!IstLeerraum(c)) break;
    anfang += n;
  }
  size_t ende = anfang;
  for (size_t i = anfang; i < s.size();) {
    auto [c, n] = zeichen(s, i);
    i += n;
    if (!IstLeerraum(c)) ende = i;
  }
  return s.substr(anfang, ende - anfang);
}

std::string ohneTrenner(std::string_view s) {
  std::string aus;
  for (std::string_view w : woerter(s)) {
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] == '-') continue;
      if (w.substr(i).starts_with("–")) {
        i += std::string_view("–").size() - 1;
        continue;
      }
      aus += w[i];
    }
  }
  return aus;
}

std::vector<std::string_view> woerter(std::string_view s) {
  std::vector<std::string_view> liste;
  size_t wortAnfang = std::string_view::npos;
  for (size_t i = 0; i < s.size();) {
    auto [c, n] = zeichen(s, i);
    if (IstLeerraum(c)) {
      if (wortAnfang != std::string_view::npos) liste.push_back(s.substr(wortAnfang, i - wortAnfang));
      wortAnfang = std::string_view::npos;
    } else if (wortAnfang == std::string_view::npos) {
      wortAnfang = i;
    }
    i += n;
  }
  if (wortAnfang != std::string_view::npos) liste.push_back(s.substr(wortAnfang));
  return liste;
}

std::string einfach(std::string_view s) {
  std::string aus;
  for (std::string_view w : woerter(s)) {
    if (!aus.empty()) aus.push_back(' ');
    aus.append(w);
  }
  return aus;
}

std::string klein(std::string_view s) {
  return umsetzen(s, [](int32_t c) { return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : utf8proc_tolower(c); });
}

std::string gross(std::string_view s) {
  return umsetzen(s, [](int32_t c) { return c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 32 : c) : utf8proc_toupper(c); });
}

std::string_view ohneFuehrende(std::string_view s, std::string_view zeichenSatz) {
  for (;;) {
    if (s.empty()) return s;
    if (zeichenSatz.find(s.front()) != std::string_view::npos) {
      s.remove_prefix(1);
      continue;
    }
    auto [c, n] = zeichen(s, 0);
    if (!IstLeerraum(c)) return s;
    s.remove_prefix(n);
  }
}

bool passt(const RE2& re, std::string_view text) { return RE2::PartialMatch(text, re); }

std::optional<std::string> gesperrtGelesen(std::string_view s) {
  const auto w = woerter(s);
  if (w.size() < 4) return std::nullopt;
  size_t einzeln = 0;
  std::string aus;
  for (std::string_view x : w) {
    const size_t n = zeichenZahl(x);
    if (n > 2) return std::nullopt;
    for (const char ch : x) {
      const auto c = static_cast<unsigned char>(ch);
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 || c == '.' || c == ':')) return std::nullopt;
    }
    einzeln += n == 1 ? 1 : 0;
    aus.append(x);
  }
  if (4 * einzeln < 3 * w.size()) return std::nullopt;
  return aus;
}

size_t zeichenZahl(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string verbinden(const std::vector<std::string_view>& w, size_t von, size_t bis) {
  std::string aus;
  for (size_t i = von; i < bis; ++i) {
    if (i > von) aus.push_back(' ');
    aus.append(w[i]);
  }
  return aus;
}

std::string verbinden(const std::vector<std::string>& teile, std::string_view trenner) {
  std::string aus;
  for (const std::string& t : teile) {
    if (!aus.empty()) aus.append(trenner);
    aus.append(t);
  }
  return aus;
}

bool hatZiffer(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<Teil> waehrungAnschliessen(const std::vector<Teil>& teile) {
  std::vector<Teil> aus;
  aus.reserve(teile.size());
  for (const Teil& t : teile) {
    const std::string_view tt = trimmen(t.Text);
    if ((begriff(Begriff::Waehrung).passt(tt) || tt == "%") && !aus.empty()) {
      Teil& vorher = aus.back();
      const std::string_view vt = trimmen(vorher.Text);
      if (!vt.empty() && vt.back() >= '0' && vt.back() <= '9') {
        vorher.Text = std::string(vt) + " " + std::string(tt);
        vorher.B = t.X + t.B - vorher.X;
        continue;
      }
    }
    aus.push_back(t);
  }
  return aus;
}

namespace {

// A part of a text layer that is an amount with its thousands grouped by
// blanks ("3 810,41", "12 345,67 €", as no-break and narrow spaces print
// them): the amount with its digits together, so that it stays one word.
// A scan's part is left as it is: there a blank may part two columns.
std::string gruppeVerbunden(std::string text) {
  const RE2& gruppiert = muster().textGruppiert;
  std::string vor, ziffern, nach;
  if (!RE2::FullMatch(text, gruppiert, &vor, &ziffern, &nach)) return text;
  std::string zusammen;
  for (char c : ziffern) {
    if (c >= '0' && c <= '9') zusammen.push_back(c);
  }
  return vor + zusammen + nach;
}

}  // namespace

void textNeuSetzen(zeile& z) {
  z.text.clear();
  for (size_t i = 0; i < z.teile.size(); ++i) {
    if (i > 0) z.text += "   ";
    z.text += trimmen(z.teile[i].Text);
  }
}

std::vector<zeile> zeilenListe(const std::vector<Seite>& seiten) {
  std::vector<zeile> liste;
  for (const Seite& s : seiten) {
    const bool ocr = s.Quelle == QuelleOcr;
    for (const Zeile& z : s.Zeilen) {
      if (z.Teile.empty()) continue;
      zeile n;
      n.seite = s.Nr;
      n.idx = static_cast<int>(liste.size());
      n.y = z.Y;
      n.h = z.H;
      n.breite = s.Breite;
      n.hoehe = s.Hoehe;
      n.teile = waehrungAnschliessen(z.Teile);
      if (!ocr) {
        for (Teil& t : n.teile) t.Text = gruppeVerbunden(std::move(t.Text));
      }
      textNeuSetzen(n);
      n.ocr = ocr;
      n.guete = ocr ? z.G.value_or(0) : 100;
      liste.push_back(std::move(n));
    }
  }
  gesperrtLesen(liste);
  return liste;
}

namespace {

// A day and month followed by a time of day ("04.07. 16:16"): the hour is
// no year of two digits.
bool stundeStattJahr(const Treffer& t, std::string_view text) {
  return t.hat(3) && t.gruppe(3).size() == 2 && t.ende + 1 < text.size() && text[t.ende] == ':' &&
         std::isdigit(static_cast<unsigned char>(text[t.ende + 1])) != 0;
}

}  // namespace

std::optional<std::string> datumLesen(std::string_view text) {
  for (size_t ab = 0;;) {
    auto t = suchen(muster().datum, text, ab);
    if (!t) return std::nullopt;
    if (!stundeStattJahr(*t, text)) return datumAus(*t);
    ab = t->ende;
  }
}

std::vector<std::string> alleDaten(std::string_view text) {
  std::vector<std::string> daten;
  for (const Treffer& t : alleSuchen(muster().datum, text)) {
    if (stundeStattJahr(t, text)) continue;
    if (auto d = datumAus(t)) daten.push_back(std::move(*d));
  }
  return daten;
}

namespace {

// Thousands grouped with a no-break or narrow blank ("1 234,56", as French
// print sets them) or a typographic apostrophe ("1’234.50", as Swiss print
// does): the same amount as with a plain blank or "'".
std::string gruppenzeichenSchlicht(std::string_view s) {
  std::string aus;
  aus.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto [c, n] = zeichen(s, i);
    if (c >= 0x80 && IstLeerraum(c)) {
      aus.push_back(' ');
    } else if (c == 0x2019) {
      aus.push_back('\'');
    } else {
      aus.append(s.substr(i, n));
    }
    i += n;
  }
  return aus;
}

std::optional<dezimal::Zahl> betragBerechnen(std::string_view t) {
  std::string schlicht;
  if (std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    schlicht = gruppenzeichenSchlicht(t);
    t = schlicht;
  }
  // The euro sign as an "e" behind an amount with decimals: read as "€".
  std::string euro;
  if (t.ends_with('e') || t.ends_with("e-")) {
    std::string zahl, minus;
    if (RE2::FullMatch(t, muster().textEuroAlsE, &zahl, &minus)) {
      euro = zahl + " €" + minus;
      t = euro;
    }
  }
  if (!suchen(muster().betrag, t)) return std::nullopt;
  auto z = dezimal::Lesen(t);
  if (!z) return std::nullopt;
  return *z;
}

Textgedaechtnis<std::optional<dezimal::Zahl>>& betragspeicher() {
  thread_local Textgedaechtnis<std::optional<dezimal::Zahl>> gemerkt;
  return gemerkt;
}

}  // namespace

// The same words are read as amounts again and again in one run (a line's
// last amount, the amounts after a position's number, each step's own look
// at the row); the answer depends on the text alone and is kept for the run
// (see Textgedaechtnis).
std::optional<dezimal::Zahl> betragLesen(std::string_view text) {
  return betragspeicher().Holen(trimmen(text), betragBerechnen);
}

void betraegeVergessen() { betragspeicher().Vergessen(); }

std::optional<std::string> betragOhneStoerzeichen(std::string_view text) {
  const std::string_view t = trimmen(text);
  if (t.size() < 4 || betragLesen(t)) return std::nullopt;
  // A semicolon for the decimal comma, a blank beside it, or one letter O, o,
  // l or I among the figures of the decimals or the whole part.
  const RE2& semikolon = muster().textSemikolon;
  const RE2& leer = muster().textLeer;
  std::string a, b, c;
  if (RE2::FullMatch(t, semikolon, &a, &b, &c) || RE2::FullMatch(t, leer, &a, &b, &c)) {
    std::string aus = a + "," + b + c;
    if (betragLesen(aus)) return aus;
    return std::nullopt;
  }
  size_t buchstaben = 0, komma = 0;
  std::string aus(t);
  for (char& z : aus) {
    if (z == ',') ++komma;
    if (z == 'O' || z == 'o') {
      z = '0';
      ++buchstaben;
    } else if (z == 'l' || z == 'I') {
      z = '1';
      ++buchstaben;
    }
  }
  // One letter, a decimal comma, and figures on both sides of the letter.
  if (buchstaben != 1 || komma != 1 || !hatZiffer(t)) return std::nullopt;
  const size_t stelle = t.find_first_of("OolI");
  const bool ziffernNeben = (stelle > 0 && (std::isdigit(static_cast<unsigned char>(t[stelle - 1])) || t[stelle - 1] == ',')) &&
                            (stelle + 1 == t.size() || std::isdigit(static_cast<unsigned char>(t[stelle + 1])) ||
                             t[stelle + 1] == ',' || t[stelle + 1] == '.');
  if (!ziffernNeben || !betragLesen(aus)) return std::nullopt;
  return aus;
}

namespace {

// An amount of a scan with thousands points whose decimal comma was read as
// a point ("3.467.00 EUR"): the amount it was printed as; none for others.
std::optional<dezimal::Zahl> ocrBetragMitPunkt(std::string_view text) {
  const RE2& punkt = muster().textPunkt;
  const auto t = suchen(punkt, trimmen(text));
  if (!t) return std::nullopt;
  return betragLesen(std::string(t->gruppe(1)) + "," + std::string(t->gruppe(2)) + std::string(t->gruppe(3)));
}

// The amount at the end of a line; `berichtigt` takes the printed text of
// one whose decimal comma was put right.
std::optional<dezimal::Zahl> betragAmEnde(const zeile& z, std::string* berichtigt) {
  auto lesen = [&](std::string_view text) {
    auto b = betragLesen(text);
    if (!b && z.ocr) {
      b = ocrBetragMitPunkt(text);
      if (b && berichtigt) *berichtigt = std::string(trimmen(text));
    }
    return b;
  };
  if (z.teile.size() > 1) return lesen(z.teile.back().Text);
  const auto w = woerter(z.text);
  for (size_t k = 1; k <= 3 && k <= w.size(); ++k) {
    if (auto b = lesen(verbinden(w, w.size() - k, w.size()))) return b;
  }
  return std::nullopt;
}

}  // namespace

std::optional<dezimal::Zahl> letzterBetrag(const zeile& z) { return betragAmEnde(z, nullptr); }

std::string letzterBetragBerichtigt(const zeile& z) {
  std::string gedruckt;
  if (z.ocr) betragAmEnde(z, &gedruckt);
  return gedruckt;
}

std::optional<std::string> nummerAkzeptieren(std::string_view kandidat) {
  const auto w = woerter(trimmen(ohneFuehrende(kandidat, ":.#")));
  if (w.empty()) return std::nullopt;
  // A number printed in groups fills its cell alone: a short prefix of
  // capitals before it ("RE 7232/22") or groups of digits ("239 575 1667").
  std::string_view zelle = trimmen(ohneFuehrende(kandidat, ":.#"));
  zelle = trimmen(zelle.substr(0, zelle.find("   ")));
  const auto g = woerter(zelle);
  auto ziffern = [](std::string_view x) { return std::all_of(x.begin(), x.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  // Behind the prefix one number, or two groups of digits ("RE 2024 0815").
  // Where more follows in the cell it must show where the number ends: a
  // date, or "vom" before one ("KR 2025/4933 vom 12.03.2024"); a word there
  // may as well be part of it.
  size_t praefix = 0;
  if (g.size() >= 2 && g[0].size() <= 4 &&
      std::all_of(g[0].begin(), g[0].end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
      suchen(muster().nummer, g[1]) && !datumLesen(g[1])) {
    praefix = g.size() >= 3 && ziffern(g[1]) && ziffern(g[2]) && g[2].size() >= 3 && g[2].size() <= 6 ? 3 : 2;
    if (praefix < g.size()) {
      std::string folgt = klein(g[praefix]);
      while (!folgt.empty() && (folgt.back() == ':' || folgt.back() == ',')) folgt.pop_back();
      if (!begriff(Begriff::DatumVorsatz).passt(folgt) && !datumLesen(g[praefix])) praefix = 0;
    }
  }
  bool gruppen = g.size() >= 2 && g.size() <= 4 && ziffern(g[0]) && g[0].size() <= 4;
  for (size_t k = 1; k < g.size() && gruppen; ++k) gruppen = ziffern(g[k]) && g[k].size() >= 3 && g[k].size() <= 4;
  if (praefix > 0) {
    if (std::string nummer = verbinden(g, 0, praefix); nummer.size() <= 40) return nummer;
  }
  if (gruppen && zelle.size() <= 40) return verbinden(g, 0, g.size());
  std::string_view erstes = w.front();
  while (!erstes.empty() && (erstes.back() == ',' || erstes.back() == ';')) erstes.remove_suffix(1);
  if (erstes.size() > 40 || !suchen(muster().nummer, erstes) || datumLesen(erstes)) return std::nullopt;
  // A "#" set close before the number in its own cell ("#1113", as shop
  // systems number) is part of it; one with a blank behind it is a label.
  const std::string_view zelleOhne = trimmen(ohneFuehrende(kandidat, ":."));
  if (zelleOhne.size() > 1 && zelleOhne.front() == '#' && zelleOhne.substr(1).starts_with(erstes)) {
    return "#" + std::string(erstes);
  }
  return std::string(erstes);
}

std::optional<std::string> datumAkzeptieren(std::string_view kandidat) { return datumLesen(kandidat); }

std::optional<std::string> textAkzeptieren(std::string_view kandidat) {
  const std::string_view rest = trimmen(ohneFuehrende(kandidat, ":.#"));
  if (rest.empty() || rest.size() > 80) return std::nullopt;
  return std::string(rest);
}

std::optional<std::pair<std::string, std::string>> zeitraumKurz(std::string_view text) {
  auto t = suchen(muster().zeitraumKurz, text);
  if (!t) return std::nullopt;
  auto ende = datumLesen(std::string(t->gruppe(3)) + "." + std::string(t->gruppe(4)) + "." + std::string(t->gruppe(5)));
  if (!ende) return std::nullopt;
  const std::string anfangTagMonat = std::string(t->gruppe(1)) + "." + std::string(t->gruppe(2)) + ".";
  const int jahr = zahlAus(std::string_view(*ende).substr(0, 4));
  auto anfang = datumLesen(anfangTagMonat + std::to_string(jahr));
  if (!anfang) return std::nullopt;
  if (*anfang <= *ende) return std::pair{*anfang, *ende};
  // The period runs over the turn of the year.
  anfang = datumLesen(anfangTagMonat + std::to_string(jahr - 1));
  if (!anfang) return std::nullopt;
  return std::pair{*anfang, *ende};
}

std::string ziffernAusVerwechslungen(std::string_view s) {
  std::string aus;
  aus.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case 'O': case 'o': case 'Q': case 'D': aus += '0'; break;
      case 'I': case 'l': case '|': aus += '1'; break;
      case 'Z': case 'z': aus += '2'; break;
      case 'S': case 's': aus += '5'; break;
      case 'G': case 'b': aus += '6'; break;
      case 'B': aus += '8'; break;
      case 'g': aus += '9'; break;
      default: aus += c;
    }
  }
  return aus;
}

std::vector<std::string> verwechslungsVarianten(std::string_view s) {
  std::vector<std::string> varianten{std::string()};
  for (char c : s) {
    // "S" stands as often for an 8 as for a 5, "I" for a 9 as for a 1.
    const std::string ziffern = c == 'S' || c == 's' ? std::string("58")
                                : c == 'I'           ? std::string("19")
                                                     : ziffernAusVerwechslungen({&c, 1});
    if (varianten.size() * ziffern.size() > 64) return {};
    std::vector<std::string> neu;
    for (const std::string& v : varianten) {
      for (char z : ziffern) neu.push_back(v + z);
    }
    varianten = std::move(neu);
  }
  return varianten;
}

std::vector<std::string> ohneDoppelteZiffer(std::string_view s) {
  std::vector<std::string> varianten;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') continue;
    const char ziffer = ziffernAusVerwechslungen({&c, 1}).front();
    if (ziffer < '0' || ziffer > '9') continue;
    if ((i > 0 && s[i - 1] == ziffer) || (i + 1 < s.size() && s[i + 1] == ziffer)) {
      varianten.push_back(std::string(s.substr(0, i)) + std::string(s.substr(i + 1)));
    }
  }
  return varianten;
}

std::vector<std::string> deutscheLesarten(const std::string& gelesen, size_t laenge, bool (*gueltig)(std::string_view)) {
  const std::vector<std::string> lesarten =
      gelesen.size() == laenge ? std::vector<std::string>{gelesen} : ohneDoppelteZiffer(gelesen);
  std::vector<std::string> aus;
  for (const std::string& ohne : lesarten) {
    for (const std::string& v : verwechslungsVarianten(ohne)) {
      const std::string kennung = "DE" + v;
      if (gueltig(kennung) && std::find(aus.begin(), aus.end(), kennung) == aus.end()) aus.push_back(kennung);
    }
  }
  return aus;
}

bool deutscheUStIdGueltig(std::string_view s) {
  if (s.size() != 11 || !s.starts_with("DE")) return false;
  int produkt = 10;
  for (size_t i = 2; i < 10; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    int summe = (s[i] - '0' + produkt) % 10;
    if (summe == 0) summe = 10;
    produkt = (2 * summe) % 11;
  }
  if (s[10] < '0' || s[10] > '9') return false;
  int pruef = 11 - produkt;
  if (pruef == 10) pruef = 0;
  return pruef == s[10] - '0';
}

}  // namespace zelto::erkennung
