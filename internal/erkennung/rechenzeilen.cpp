// Line roles of the arithmetic reading: every number of a line with its word,
// the amount at the line's right edge and the label words that say what the
// line's amounts may be.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "internal/basis/format.h"
#include "internal/erkennung/muster.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung::rechnen {

namespace {

// A price in cents per unit: "ct", "ct/kWh", "Cent".
bool centWort(std::string_view w) {
  const std::string k = klein(w);
  return begriff(Begriff::Cent).passt(std::string_view(k).substr(0, k.find('/')));
}

}  // namespace

std::optional<zahl> zahlLesen(std::string_view w) {
  w = Betrag::ohneRand(w);
  zahl z;
  if (w.ends_with("%")) {
    z.prozent = true;
    w.remove_suffix(1);
  }
  const auto b = Betrag::ausZiffern(w);
  if (!b) return std::nullopt;
  static_cast<Betrag&>(z) = *b;
  return z;
}

bool geld(const zahl& z) { return z.nk == 2 && !z.prozent && !z.cent; }

std::vector<int64_t> lesarten(const zahl& n) {
  if (n.prozent || n.cent || n.nk > 4) return {};
  int64_t stelle = 1;  // 1/10,000 per unit of the last printed digit
  for (int k = n.nk; k < 4; ++k) stelle *= 10;
  std::vector<int64_t> v = ocrLesarten(n.w / stelle);
  for (int64_t& x : v) x *= stelle;
  // A whole number of three or more digits whose decimal comma was not read.
  if (n.nk == 0 && std::abs(n.w) >= 100 * Skala) v.push_back(n.w / 100);
  return v;
}

namespace {

// The words of a lower-cased text, each with the signs at its end it may carry ("(steuerfrei)", "Kfz-Steuer:").
template <typename F>
void jedesWort(std::string_view klein, F&& f) {
  for (size_t i = 0, a; (a = klein.find_first_not_of(" \t", i)) != std::string_view::npos;) {
    i = std::min(klein.find_first_of(" \t", a), klein.size());
    const std::string_view w = klein.substr(a, i - a);
    f(w, w.substr(0, w.find_last_not_of("().,:;") + 1));
  }
}

// The text without the words that say no VAT is charged ("(umsatzsteuerfrei)", "steuerbefreit").
std::string ohneBefreiung(std::string_view klein) {
  std::string ohne;
  jedesWort(klein, [&](std::string_view w, std::string_view kern) {
    if (!begriff(Begriff::Steuerbefreit).passt(kern)) ohne.append(w).push_back(' ');
  });
  return ohne;
}

}  // namespace

// A lower-cased text names a tax that is no VAT ("Versicherungsteuer 19 %",
// "Kfz-Steuer", "Kurtaxe"): only turnover tax is VAT, any other is part of the price.
bool fremdeSteuer(std::string_view klein) {
  bool fremd = false;
  jedesWort(klein, [&](std::string_view, std::string_view kern) {
    fremd = fremd || (kern.size() > 6 && begriff(Begriff::Fremdsteuer).passt(kern) &&
                      !begriff(Begriff::Umsatzsteuer).passt(kern));
  });
  return fremd;
}

bool buchstaben(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c))) ? 1 : 0;
  return n >= 2;
}

namespace {

// An amount with thousands points whose decimal comma a scan read as a point
// ("1.234.56"): no number as read, the amount with its last point a comma.
std::optional<zahl> kommaAlsPunkt(std::string_view w) {
  const size_t letzter = w.rfind('.');
  if (letzter == std::string_view::npos || letzter + 3 != w.size() || w.find('.') == letzter) return std::nullopt;
  std::string text(w);
  text[letzter] = ',';
  return zahlLesen(text);
}

// A scanned amount with specks read as marks before it ("..1.090,38",
// "'245,00", "·12,50"): the amount without them. A mark before a minus sign
// or a digit only; letters are no speck.
std::optional<zahl> fleckenVorn(std::string_view w) {
  size_t ab = 0;
  while (ab < w.size()) {
    bool fleck = false;
    for (std::string_view f : {".", ",", "'", "`", "\"", "·", "‘", "’", "‚", "´", "_", "~"}) {
      if (w.substr(ab).starts_with(f)) {
        ab += f.size();
        fleck = true;
        break;
      }
    }
    if (!fleck) break;
  }
  if (ab == 0 || ab >= w.size()) return std::nullopt;
  return zahlLesen(w.substr(ab));
}

// An amount in a cell of its own at the end of a scanned line with one
// digit 1 read as a look-alike ("5ı,00", "l2,50", "1.2I0,00"; also with its
// comma read as ";" or ":"): the amount with the digit.
std::optional<zahl> einsAlsZeichen(std::string_view w) {
  std::string text;
  int ersetzt = 0;
  for (size_t i = 0; i < w.size();) {
    bool gefunden = false;
    for (std::string_view e : {"ı", "l", "I", "|", "!"}) {
      if (w.substr(i).starts_with(e)) {
        text.push_back('1');
        i += e.size();
        ++ersetzt;
        gefunden = true;
        break;
      }
    }
    if (!gefunden) text.push_back(w[i++]);
  }
  if (ersetzt != 1) return std::nullopt;
  if (auto n = zahlLesen(text); n && n->nk == 2) return n;
  const size_t marke = text.find_first_of(":;");
  if (marke == std::string::npos || marke + 3 != text.size()) return std::nullopt;
  text[marke] = ',';
  auto n = zahlLesen(text);
  return n && n->nk == 2 ? n : std::nullopt;
}

// An amount at the right edge of a scanned line whose decimal comma was read
// as a colon or a semicolon ("9:33", "1.204;50"): the amount with a comma.
// Only in a cell of its own at the edge, where a row's total stands; a time
// of day ("Abholung 12:00") stands in a text.
std::optional<zahl> kommaAlsDoppelpunkt(std::string_view w) {
  const size_t marke = w.find_first_of(":;");
  if (marke == std::string_view::npos || marke == 0 || marke + 3 != w.size() || !ziffer(w[marke - 1]) ||
      !ziffer(w[marke + 1]) || !ziffer(w[marke + 2])) {
    return std::nullopt;
  }
  std::string text(w);
  text[marke] = ',';
  return zahlLesen(text);
}

// A scanned row whose amount lost its decimal comma ("7812" for "78,12"):
// a whole number of three to seven digits that ends the row in a cell of its
// own (behind its unit price, if any), flush right with the amounts of at
// least three other rows of its page and right of their left edge, is read
// as that amount, marked as repaired.
// Only an item chain that adds up to the net amount takes it.
void kommaVerloren(std::vector<rzeile>& r) {
  auto rechts = [](const rzeile& l, size_t wort) {
    const Teil& t = l.z->teile[l.teil[wort]];
    return t.X + t.B;
  };
  for (rzeile& l : r) {
    // The amount at the edge may be an earlier number of the row (its unit price).
    if (!l.z->ocr || l.zahlen.empty() || l.woerter.size() < 3 || !buchstaben(l.klein) ||
        (l.rand >= 0 && static_cast<size_t>(l.rand) + 1 == l.zahlen.size())) {
      continue;
    }
    zahl& n = l.zahlen.back();
    const size_t w = n.wort;
    if (w + 1 != l.woerter.size() || l.teil[w] >= l.z->teile.size() || (w > 0 && l.teil[w - 1] == l.teil[w])) continue;
    const std::string& text = l.woerter[w];
    if (n.nk != 0 || n.prozent || n.cent || n.w <= 0 || text.size() < 3 || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), ziffer)) {
      continue;
    }
    const double kante = rechts(l, w);
    const double links = l.z->teile[l.teil[w]].X;
    int buendig = 0;
    for (const rzeile& o : r) {
      if (&o == &l || o.rand < 0 || o.z->seite != l.z->seite || o.randImText) continue;
      const size_t ow = o.zahlen[static_cast<size_t>(o.rand)].wort;
      if (o.teil[ow] >= o.z->teile.size()) continue;
      if (std::abs(rechts(o, ow) - kante) <= 3 && o.z->teile[o.teil[ow]].X - 2 <= links) ++buendig;
    }
    if (buendig < 3) continue;
    n.w /= 100;
    n.nk = 2;
    n.berichtigt = true;
    l.rand = static_cast<int>(l.zahlen.size()) - 1;
  }
}

// A count glued to its price by a times sign ("5x3,57 17,85") is three
// words where their product is the last amount of the line; elsewhere
// ("Rolle 4x5 m") it is text.
void malGetrennt(rzeile& l) {
  std::optional<zahl> letzte;
  for (size_t i = l.woerter.size(); i-- > 0 && !letzte;) {
    if (auto n = zahlLesen(l.woerter[i]); n && geld(*n)) letzte = n;
  }
  for (size_t i = 0; letzte && i < l.woerter.size(); ++i) {
    const std::string w = l.woerter[i];
    const size_t x = w.find_first_of("xX");
    if (x == 0 || x == std::string::npos) continue;
    const auto q = zahlLesen(w.substr(0, x)), p = zahlLesen(w.substr(x + 1));
    if (!q || !p || q->nk != 0 || q->w <= 0 || !geld(*p) || produktCent(q->w, p->w) != cent(*letzte)) continue;
    l.woerter.erase(l.woerter.begin() + static_cast<long>(i));
    l.woerter.insert(l.woerter.begin() + static_cast<long>(i), {w.substr(0, x), w.substr(x, 1), w.substr(x + 1)});
    l.teil.insert(l.teil.begin() + static_cast<long>(i), 2, l.teil[i]);
  }
}

// A cell that labels the amount beside it: letters and no number at its end.
bool beschriftet(std::string_view zelle) {
  const auto w = woerter(zelle);
  return !w.empty() && buchstaben(zelle) && !zahlLesen(w.back());
}

}  // namespace

bool preisImText(const rzeile& l, size_t wort) {
  auto gleicherTeil = [&](size_t w) { return w < l.teil.size() && wort < l.teil.size() && l.teil[w] == l.teil[wort]; };
  // The word, maybe with a capital first letter ("Je"), is one of the list.
  auto wortIst = [&](size_t w, std::initializer_list<std::string_view> liste) {
    if (!gleicherTeil(w)) return false;
    const std::string_view x = l.woerter[w];
    return std::any_of(liste.begin(), liste.end(), [&](std::string_view e) {
      return x.size() == e.size() && !x.empty() &&
             std::tolower(static_cast<unsigned char>(x[0])) == static_cast<unsigned char>(e[0]) && x.substr(1) == e.substr(1);
    });
  };
  if (wort == 0 || wort >= l.woerter.size()) return false;
  if (wortIst(wort - 1, {"à", "á", "@", "je", "pro", "per"})) return true;
  // "je 1.000 Stück 34,80": the basis of the price, maybe with its unit, after the price word.
  for (size_t abstand : {2, 3}) {
    if (wort < abstand || !wortIst(wort - abstand, {"je", "pro", "per"})) continue;
    const auto basis = zahlLesen(l.woerter[wort - abstand + 1]);
    if (basis && basis->nk == 0 && !basis->prozent && gleicherTeil(wort - abstand + 1) &&
        (abstand == 2 || (gleicherTeil(wort - 1) && buchstaben(l.woerter[wort - 1]) && !zahlLesen(l.woerter[wort - 1])))) {
      return true;
    }
  }
  return false;
}

std::vector<rzeile> zeilenRollen(const std::vector<zeile>& zeilen) {
  std::vector<rzeile> r;
  r.reserve(zeilen.size());
  for (const zeile& z : zeilen) {
    rzeile l;
    l.z = &z;
    l.klein = klein(z.text);
    for (size_t t = 0; t < z.teile.size(); ++t) {
      const auto w = woerter(z.teile[t].Text);
      // A scanned cell of a quantity with its unit glued to it ("6Stk",
      // "155,77m"): the number and the unit are two words.
      std::string zahl, glied;
      if (z.ocr && w.size() == 1 && RE2::FullMatch(w[0], muster().tabelleAngehaengt, &zahl, &glied)) {
        if (glied == "m?" || glied == "m*") glied = "m²";
        if (passt(tabellenMuster().einheitwort, glied)) {
          l.woerter.push_back(zahl);
          l.woerter.push_back(glied);
          l.teil.insert(l.teil.end(), {t, t});
          continue;
        }
      }
      // A scanned amount grouped by blanks ("13 907,40") in the last cell of
      // a line whose cell before it is a label: one amount. Elsewhere a blank
      // in a scan's cell may part a quantity from an amount.
      if (z.ocr && t > 0 && t + 1 == z.teile.size() && w.size() > 1 && beschriftet(z.teile[t - 1].Text)) {
        std::string vor, ziffern, nach;
        if (RE2::FullMatch(trimmen(z.teile[t].Text), muster().textGruppiert, &vor, &ziffern, &nach)) {
          std::erase(ziffern, ' ');
          l.woerter.push_back(vor + ziffern + nach);
          l.teil.push_back(t);
          continue;
        }
      }
      // A dotted leader ("Gebühr ....... 45,00", glued to either side:
      // "Gebühr.......45,00") parts label and amount and is no word.
      for (std::string_view x : w) {
        for (size_t ab = 0, p = 0; ab < x.size(); ab = std::min(x.find_first_not_of('.', p), x.size())) {
          p = std::min(x.find("...", ab), x.size());
          if (p > ab) l.woerter.emplace_back(x.substr(ab, p - ab));
          if (p > ab) l.teil.push_back(t);
        }
      }
    }
    if (l.woerter.empty()) {
      for (std::string_view w : woerter(z.text)) {
        l.woerter.emplace_back(w);
        l.teil.push_back(0);
      }
    }
    malGetrennt(l);
    for (size_t i = 0; i < l.woerter.size(); ++i) {
      std::string_view w = l.woerter[i];
      const bool centAngehaengt = w.size() > 2 && (w.ends_with("ct") || w.ends_with("Ct"));
      if (centAngehaengt) w.remove_suffix(2);
      auto n = zahlLesen(w);
      if (!n && z.ocr) {
        n = kommaAlsPunkt(w);
        if (!n) n = fleckenVorn(w);
        const bool eigeneZelle = i + 1 == l.woerter.size() && (i == 0 || l.teil[i - 1] != l.teil[i]);
        if (!n && eigeneZelle) n = kommaAlsDoppelpunkt(w);
        if (!n && eigeneZelle && i > 0) n = einsAlsZeichen(w);
        if (n) n->berichtigt = true;
      }
      if (!n) continue;
      n->wort = i;
      if (i + 1 < l.woerter.size() && l.woerter[i + 1].starts_with("%")) n->prozent = true;
      if (!n->prozent && (centAngehaengt || (i + 1 < l.woerter.size() && centWort(l.woerter[i + 1])))) {
        n->cent = true;
        n->w /= 100;
      }
      l.zahlen.push_back(*n);
    }
    // The amount at the right edge: the last money amount, behind which only
    // percentages, currency words or short codes follow. One that words
    // follow in its own part of the line stands inside the text
    // ("Gegenstandswert 108.000,00 €, 2/10 Gebühr"): no item's amount.
    const auto randSuchen = [&l](int ab) {
      for (int k = ab; k >= 0; --k) {
        const zahl& n = l.zahlen[static_cast<size_t>(k)];
        if (n.prozent) continue;
        if (geld(n)) l.rand = k;
        for (size_t w = n.wort + 1; geld(n) && w < l.woerter.size() && l.teil[w] == l.teil[n.wort] && !l.randImText; ++w) {
          const std::string& x = l.woerter[w];
          l.randImText = buchstaben(x) && !zahlLesen(x) && klein(x) != "eur" && !x.starts_with("€");
        }
        // A price that a price word leads: the text names it, no item's amount.
        if (geld(n) && preisImText(l, n.wort)) l.randImText = true;
        break;
      }
    };
    const int letzte = static_cast<int>(l.zahlen.size()) - 1;
    randSuchen(letzte);
    // A digit behind the amount is a key (a till's rate digit "42,84 1"),
    // no number, where the row's quantity × unit price give the amount before it.
    const zahl& schluessel = l.zahlen.empty() ? zahl{} : l.zahlen.back();
    if (l.rand < 0 && letzte > 0 && !schluessel.prozent && schluessel.nk == 0 && schluessel.w >= 0 && schluessel.w < 10 * Skala) {
      randSuchen(letzte - 1);
      if (l.rand >= 0 && mitMengeMalPreis(l)) {
        l.zahlen.pop_back();
      } else {
        l.rand = -1;
        l.randImText = false;
      }
    }
    // The line amount is the amount that quantity × unit price of the line
    // give, wherever its column stands: a smaller amount right of it that no
    // two numbers give and that is not what a deduction left of it (the
    // insured's co-payment) is another column's. Not beside a percentage.
    const bool prozent = std::any_of(l.zahlen.begin(), l.zahlen.end(), [](const zahl& n) { return n.prozent; });
    if (l.rand > 0 && !prozent && !mitMengeMalPreis(l)) {
      const int rechts = l.rand;
      const int64_t r = std::abs(cent(l.zahlen[static_cast<size_t>(rechts)]));
      for (int k = rechts - 1; k >= 0 && l.rand == rechts; --k) {
        const zahl& a = l.zahlen[static_cast<size_t>(k)];
        const bool rest =
            std::any_of(l.zahlen.begin(), l.zahlen.end(), [&](const zahl& n) { return cent(a) - cent(n) == r; });
        if (!geld(a) || std::abs(cent(a)) <= r || rest) continue;
        l.rand = k;
        if (!mitMengeMalPreis(l)) l.rand = rechts;
      }
    }
    if (!l.woerter.empty()) {
      std::string_view erstes = ohnePunkt(l.woerter.front());
      l.posnr = l.woerter.size() > 1 && !erstes.empty() && erstes.size() <= 3 &&
                std::all_of(erstes.begin(), erstes.end(), ziffer) && erstes != "0";
    }
    l.beschrift = l.klein;
    // A line of numbers only is labelled by the line above it; the rows of a
    // table of numbers ("7 %  249,53  17,47") all by the header over them.
    // Currency codes beside the amounts ("EUR 29,37  EUR 5,87") are no words.
    const bool nurZahlen = !l.zahlen.empty() && std::all_of(l.woerter.begin(), l.woerter.end(), [](const std::string& w) {
      return zahlLesen(w) || begriff(Begriff::Waehrung).passt(w);
    });
    if ((!buchstaben(l.klein) || nurZahlen) && !r.empty() && r.back().z->seite == z.seite) {
      l.beschrift = buchstaben(r.back().klein) ? r.back().klein : r.back().beschrift;
    }
    if (!l.zahlen.empty() && (passt(muster().rechenWort, l.klein) || passt(muster().rechenWort, l.beschrift))) {
      const Muster& m = muster();
      l.netto = passt(m.rechenNetto, l.beschrift);
      l.steuer = passt(m.rechenSteuer, l.beschrift);
      if (l.steuer) {
        std::string ohne = l.beschrift;
        RE2::GlobalReplace(&ohne, m.rechenOhneSteuer, " ");
        if (l.netto) RE2::GlobalReplace(&ohne, m.rechenSatzInKlammern, " ");
        l.steuer = passt(m.rechenSteuer, ohneBefreiung(ohne));
      }
      l.brutto = passt(m.rechenBrutto, l.beschrift);
      l.enthalten = passt(m.rechenEnthalten, l.beschrift);
      l.abzug = passt(m.rechenAbzug, l.klein);
      l.zwischen = passt(m.rechenZwischen, l.klein);
    }
    l.fremdprozent = (std::any_of(l.zahlen.begin(), l.zahlen.end(), [](const zahl& n) { return n.prozent; }) &&
                      begriff(Begriff::Fremdprozent).passt(l.klein)) ||
                     fremdeSteuer(l.klein);
    // Only turnover tax is VAT: a line that names another tax is a charge.
    if (fremdeSteuer(l.klein)) l.steuer = false;
    // A line that opens with a word of taking off ("abzüglich 1.
    // Abschlagsrechnung … 4.000,00", "./. Anzahlung 500,00") takes its amount
    // off, signed or not.
    if (l.rand >= 0 && l.zahlen[static_cast<size_t>(l.rand)].w > 0 && passt(muster().rechenAbzugAmAnfang, l.klein)) {
      l.zahlen[static_cast<size_t>(l.rand)].w = -l.zahlen[static_cast<size_t>(l.rand)].w;
    }
    r.push_back(std::move(l));
  }
  kommaVerloren(r);
  return r;
}

int64_t steuerVon(int64_t basis, int64_t satz100) {
  const int64_t p = basis * satz100;  // cents × rate × 100
  const int64_t q = p / 10000, r = p % 10000;
  return q + (std::abs(r) * 2 >= 10000 ? (p < 0 ? -1 : 1) : 0);
}

int64_t enthalteneSteuer(int64_t brutto, int64_t satz100) {
  const int64_t p = brutto * satz100, d = 10000 + satz100;
  const int64_t q = p / d, r = p % d;
  return q + (std::abs(r) * 2 >= d ? (p < 0 ? -1 : 1) : 0);
}

std::optional<zahl> alsZahl(std::string_view text) {
  // As a printed number would read: at most four decimals, ten digits before
  // them, seven without any.
  const auto b = Betrag::ausDatensatz(text);
  if (!b || b->nk > 4) return std::nullopt;
  const int64_t ganz = std::abs(b->w) / Skala;
  if (ganz >= (b->nk == 0 ? 10000000 : 10000000000)) return std::nullopt;
  zahl z;
  static_cast<Betrag&>(z) = *b;
  return z;
}

std::string deutsch(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

Nachweis rechenNachweis(std::string_view regel, std::string_view gedruckt, std::string_view erlaeuterung) {
  Nachweis n;
  n.regel = regel;
  n.relationen = 1;
  if (gedruckt.empty()) {
    n.erlaeuterung = std::string(erlaeuterung);
  } else {
    n.reparatur = Reparatur::Ziffern;
    n.gedruckt = std::string(gedruckt);
    n.erlaeuterung = Format(GedrucktHinweis, gedruckt);
  }
  return n;
}

}  // namespace zelto::erkennung::rechnen
