// The arithmetic reading. Every number on the pages is read with its line;
// the totals are the net amount, VAT and gross amount that add up (net + VAT
// = gross, each VAT its rate of its base), the items the amount-bearing lines
// above them whose amounts add up to the net amount, and within an item
// quantity × unit price = net decides which numbers are which. Labels rank
// candidates that add up equally well; they are never required.
//
// The search is bounded: the totals are looked for among at most
// `HoechstensKandidaten` amounts (those on lines with a totals word, then the
// last ones of the document), pairs of them against at most `HoechstensSaetze`
// rates, with the gross amount looked up by value: at most 120 × 120 × 8 =
// 115,200 integer comparisons, and on scanned pages where nothing adds up as
// printed once more with one-digit variants (at most 240 candidates: 460,800).
// The items are one backward pass over the amount-bearing lines (linear), and
// within an item at most `HoechstensZahlen` numbers are paired. The cost that
// grows with the document is the one pass that reads the numbers of every line
// (bench/erkennung: about 7 ms for 40 pages of 2,000 amounts and items).
#include "internal/erkennung/rechnerisch.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "internal/basis/format.h"
#include "internal/erkennung/muster.h"
#include "internal/erkennung/tabelle.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

namespace {

constexpr size_t HoechstensKandidaten = 120;
constexpr size_t HoechstensSaetze = 8;
constexpr size_t HoechstensZahlen = 16;
constexpr int64_t Skala = 10000;  // numbers are held in units of 1/10,000

// A number of a line: its value in 1/10,000, its decimals and its word.
struct zahl {
  int64_t w = 0;
  int nk = 0;
  bool prozent = false;
  size_t wort = 0;
  bool repariert = false;
  std::string gedruckt;
};

struct rzeile {
  const zeile* z = nullptr;
  std::vector<std::string> woerter;
  std::vector<zahl> zahlen;
  std::string klein;      // the line's text in lower case
  std::string beschrift;  // the words that label its amounts (the line above for a line of numbers)
  int rand = -1;          // index in zahlen of the amount at the right edge, or −1
  bool posnr = false;     // the line begins with a position number
  // The words of its label: net, VAT, gross, VAT contained, deduction, subtotal.
  bool netto = false, steuer = false, brutto = false, enthalten = false, abzug = false, zwischen = false;
};


bool ziffer(char c) { return c >= '0' && c <= '9'; }

std::string_view ohneVorn(std::string_view w, std::string_view vorn) {
  return w.starts_with(vorn) ? w.substr(vorn.size()) : w;
}

std::string_view ohneHinten(std::string_view w, std::string_view hinten) {
  return w.ends_with(hinten) ? w.substr(0, w.size() - hinten.size()) : w;
}

// A word as a number: "1.234,56", "12,5000", "-3,00", "12,50-", "1,234.56",
// "19%", "42"; currency signs at either end are dropped.
std::optional<zahl> zahlLesen(std::string_view w) {
  for (std::string_view vorn : {"(", "€", "EUR"}) w = ohneVorn(w, vorn);
  for (int k = 0; k < 3; ++k) {
    for (std::string_view hinten : {")", ":", ";", "*", "€", "EUR"}) w = ohneHinten(w, hinten);
  }
  zahl z;
  if (w.ends_with("%")) {
    z.prozent = true;
    w.remove_suffix(1);
  }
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
  // point followed by exactly two (English); the other mark groups thousands.
  const size_t komma = w.rfind(','), punkt = w.rfind('.');
  char dezimal = 0, tausend = 0;
  if (komma != std::string_view::npos && w.size() - komma - 1 <= 4 &&
      (punkt == std::string_view::npos || punkt < komma)) {
    dezimal = ',';
    tausend = '.';
  } else if (punkt != std::string_view::npos && w.size() - punkt - 1 == 2 &&
             (komma == std::string_view::npos || komma < punkt)) {
    dezimal = '.';
    tausend = ',';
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
  z.w = (wert * Skala + bruch) * (negativ ? -1 : 1);
  z.nk = static_cast<int>(nach.size());
  return z;
}

bool geld(const zahl& z) { return z.nk == 2 && !z.prozent; }
int64_t cent(const zahl& z) { return z.w / 100; }

bool buchstaben(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c))) ? 1 : 0;
  return n >= 2;
}

std::vector<rzeile> aufbereiten(const std::vector<zeile>& zeilen) {
  std::vector<rzeile> r;
  r.reserve(zeilen.size());
  for (const zeile& z : zeilen) {
    rzeile l;
    l.z = &z;
    l.klein = klein(z.text);
    for (std::string_view w : woerter(z.text)) l.woerter.emplace_back(w);
    for (size_t i = 0; i < l.woerter.size(); ++i) {
      auto n = zahlLesen(l.woerter[i]);
      if (!n) continue;
      n->wort = i;
      if (i + 1 < l.woerter.size() && l.woerter[i + 1].starts_with("%")) n->prozent = true;
      l.zahlen.push_back(*n);
    }
    // The amount at the right edge: the last money amount, behind which only
    // percentages, currency words or short codes follow.
    for (int k = static_cast<int>(l.zahlen.size()) - 1; k >= 0; --k) {
      const zahl& n = l.zahlen[static_cast<size_t>(k)];
      if (n.prozent) continue;
      if (geld(n)) l.rand = k;
      break;
    }
    if (!l.woerter.empty()) {
      std::string_view erstes = ohneHinten(l.woerter.front(), ".");
      l.posnr = l.woerter.size() > 1 && !erstes.empty() && erstes.size() <= 3 &&
                std::all_of(erstes.begin(), erstes.end(), ziffer) && erstes != "0";
    }
    l.beschrift = l.klein;
    if (!buchstaben(l.klein) && !r.empty() && r.back().z->seite == z.seite) l.beschrift = r.back().klein;
    if (!l.zahlen.empty() && (passt(muster().rechenWort, l.klein) || passt(muster().rechenWort, l.beschrift))) {
      const Muster& m = muster();
      l.netto = passt(m.rechenNetto, l.beschrift);
      l.steuer = passt(m.rechenSteuer, l.beschrift);
      l.brutto = passt(m.rechenBrutto, l.beschrift);
      l.enthalten = passt(m.rechenEnthalten, l.beschrift);
      l.abzug = passt(m.rechenAbzug, l.klein);
      l.zwischen = passt(m.rechenZwischen, l.klein);
    }
    r.push_back(std::move(l));
  }
  return r;
}

// The rate of a VAT amount rounded per rate: base × rate ÷ 100 in cents.
int64_t steuerVon(int64_t basis, int64_t satz100) {
  const int64_t p = basis * satz100;  // cents × rate × 100
  const int64_t q = p / 10000, r = p % 10000;
  return q + (std::abs(r) * 2 >= 10000 ? (p < 0 ? -1 : 1) : 0);
}

// The VAT contained in a gross amount: gross × rate ÷ (100 + rate).
int64_t enthalteneSteuer(int64_t brutto, int64_t satz100) {
  const int64_t p = brutto * satz100, d = 10000 + satz100;
  const int64_t q = p / d, r = p % d;
  return q + (std::abs(r) * 2 >= d ? (p < 0 ? -1 : 1) : 0);
}

std::string centText(int64_t c) {
  const int64_t a = std::abs(c);
  return Format("%s%d.%02d", c < 0 ? "-" : "", a / 100, a % 100);
}

std::string zahlText(int64_t w) {
  const int64_t a = std::abs(w);
  std::string s = Format("%s%d", w < 0 ? "-" : "", a / Skala);
  int64_t bruch = a % Skala;
  if (bruch == 0) return s;
  std::string b = Format("%04d", bruch);
  while (b.size() > 2 && b.back() == '0') b.pop_back();
  return s + "." + b;
}

// A price: at least two decimals, more where the price has them.
std::string preisText(int64_t w) {
  const std::string s = zahlText(w);
  const size_t punkt = s.find('.');
  if (punkt == std::string::npos) return s + ".00";
  return s.size() - punkt == 2 ? s + "0" : s;
}

std::string satzText(int64_t satz100) {
  if (satz100 % 100 == 0) return Format("%d", satz100 / 100);
  std::string s = Format("%d.%02d", satz100 / 100, satz100 % 100);
  if (s.back() == '0') s.pop_back();
  return s;
}

// An amount candidate of the totals.
struct kandidat {
  int64_t c = 0;
  size_t zeile = 0;
  const zahl* n = nullptr;
  int64_t ersatz = 0;  // a repaired reading's value, with repariert
  bool repariert = false;
};

struct steuerpaar {
  const kandidat* basis;
  const kandidat* steuer;
  int64_t satz;
};

}  // namespace

std::vector<int64_t> ziffernVarianten(int64_t c) {
  std::vector<int64_t> v;
  const int64_t a = std::abs(c);
  const std::string s = std::to_string(a);
  static const std::map<char, char> tausch = {{'7', '1'}, {'1', '7'}, {'8', '3'}, {'3', '8'}, {'0', '6'}, {'6', '0'}};
  for (size_t i = 0; i < s.size(); ++i) {
    auto t = tausch.find(s[i]);
    if (t == tausch.end() || (i == 0 && t->second == '0')) continue;
    std::string x = s;
    x[i] = t->second;
    v.push_back(std::stoll(x) * (c < 0 ? -1 : 1));
  }
  return v;
}

rechenlesung rechnerischLesen(const std::vector<zeile>& zeilen) {
  rechenlesung ergebnis;
  const std::vector<rzeile> rz = aufbereiten(zeilen);

  // The rates printed in the document, the usual German ones first.
  std::vector<int64_t> saetze = {1900, 700};
  for (const rzeile& l : rz) {
    for (const zahl& n : l.zahlen) {
      if (!n.prozent || n.w <= 0 || n.w > 30 * Skala || n.nk > 2) continue;
      const int64_t s100 = n.w / 100;
      if (std::find(saetze.begin(), saetze.end(), s100) == saetze.end() && saetze.size() < HoechstensSaetze) {
        saetze.push_back(s100);
      }
    }
  }

  // The rates printed on lines with a VAT word: a document of several rates
  // is not read as one of them alone.
  std::set<int64_t> steuersaetze;
  for (const rzeile& l : rz) {
    if (!l.steuer || l.enthalten) continue;
    for (const zahl& n : l.zahlen) {
      if (n.prozent && n.w > 0 && n.w <= 30 * Skala) steuersaetze.insert(n.w / 100);
    }
  }

  // Candidates of the totals: amounts on lines with a totals word, then the
  // last amounts of the document, at most HoechstensKandidaten.
  std::vector<kandidat> kand;
  std::vector<kandidat> spaet;
  for (size_t i = 0; i < rz.size(); ++i) {
    const rzeile& l = rz[i];
    const bool wort = l.netto || l.steuer || l.brutto || l.enthalten;
    for (const zahl& n : l.zahlen) {
      if (!geld(n)) continue;
      (wort ? kand : spaet).push_back({cent(n), i, &n});
    }
  }
  if (kand.size() > HoechstensKandidaten) kand.erase(kand.begin(), kand.end() - HoechstensKandidaten);
  for (size_t k = spaet.size(); k-- > 0 && kand.size() < HoechstensKandidaten;) kand.push_back(spaet[k]);
  std::sort(kand.begin(), kand.end(), [](const kandidat& a, const kandidat& b) {
    return a.zeile != b.zeile ? a.zeile < b.zeile : a.n->wort < b.n->wort;
  });

  auto auf = [&](const kandidat& k, bool rzeile::*rolle) { return rz[k.zeile].*rolle; };
  auto satzAuf = [&](const kandidat& k, int64_t satz100) {
    for (const zahl& n : rz[k.zeile].zahlen) {
      if (n.prozent && n.w / 100 == satz100) return true;
    }
    return false;
  };

  struct wahl {
    int punkte = -1000;
    const kandidat *n = nullptr, *v = nullptr, *g = nullptr;
    std::vector<steuerpaar> paare;
    bool enthalten = false;
    int64_t netto = 0, steuer = 0, brutto = 0;
  };

  auto suche = [&](const std::vector<kandidat>& ks) {
    wahl beste;
    std::unordered_multimap<int64_t, size_t> nachWert;
    for (size_t i = 0; i < ks.size(); ++i) nachWert.emplace(ks[i].c, i);
    auto bewerten = [&](wahl w, int punkte) {
      int reparaturen = (w.n && w.n->repariert) + (w.v && w.v->repariert) + (w.g && w.g->repariert);
      for (const steuerpaar& p : w.paare) reparaturen += (p.basis && p.basis->repariert) + p.steuer->repariert;
      if (reparaturen > 1) return;
      w.punkte = punkte - 2 * reparaturen;
      const size_t gz = w.g ? w.g->zeile : 0, bz = beste.g ? beste.g->zeile : 0;
      if (w.punkte > beste.punkte || (w.punkte == beste.punkte && gz > bz)) beste = std::move(w);
    };
    // One rate: net, VAT and gross.
    for (const kandidat& n : ks) {
      if (n.c <= 0) continue;
      for (const kandidat& v : ks) {
        if (&v == &n || v.c <= 0 || v.c >= n.c) continue;
        for (int64_t satz : saetze) {
          const int64_t diff = std::abs(v.c - steuerVon(n.c, satz));
          if (diff > 2) continue;
          auto [von, bis] = nachWert.equal_range(n.c + v.c);
          for (auto it = von; it != bis; ++it) {
            const kandidat& g = ks[it->second];
            if (&g == &n || &g == &v) continue;
            int p = (auf(n, &rzeile::netto) ? 3 : 0) + (auf(v, &rzeile::steuer) ? 3 : 0) +
                    (auf(g, &rzeile::brutto) ? 3 : 0) + (satzAuf(v, satz) ? 2 : 0) + (diff == 0 ? 1 : 0) +
                    (n.zeile <= v.zeile && v.zeile <= g.zeile ? 1 : 0);
            if (g.zeile > n.zeile + 15 || n.zeile > g.zeile + 15) p -= 2;
            if (steuersaetze.size() > 1) p -= 4;
            if (p < 6) continue;
            bewerten({0, &n, &v, &g, {{&n, &v, satz}}, false, n.c, v.c, g.c}, p);
          }
        }
      }
    }
    // Two rates: two VAT amounts, each its rate of a base printed beside it.
    std::vector<steuerpaar> paare;
    for (size_t i = 0; i < ks.size() && paare.size() < 24; ++i) {
      const kandidat& v = ks[i];
      if (v.c <= 0 || !auf(v, &rzeile::steuer)) continue;
      for (const kandidat& b : ks) {
        if (&b == &v || b.c <= v.c || (b.zeile != v.zeile && b.zeile + 1 != v.zeile)) continue;
        for (int64_t satz : saetze) {
          if (satzAuf(v, satz) && std::abs(v.c - steuerVon(b.c, satz)) <= 1) paare.push_back({&b, &v, satz});
        }
      }
    }
    for (size_t a = 0; a < paare.size(); ++a) {
      for (size_t b = a + 1; b < paare.size(); ++b) {
        if (paare[a].satz == paare[b].satz || paare[a].steuer->zeile == paare[b].steuer->zeile) continue;
        const int64_t netto = paare[a].basis->c + paare[b].basis->c, steuer = paare[a].steuer->c + paare[b].steuer->c;
        auto [von, bis] = nachWert.equal_range(netto + steuer);
        for (auto it = von; it != bis; ++it) {
          const kandidat& g = ks[it->second];
          const kandidat* n = nullptr;
          for (auto [nv, nb] = nachWert.equal_range(netto); nv != nb; ++nv) n = &ks[nv->second];
          const int p = 8 + (auf(g, &rzeile::brutto) ? 3 : 0) + (n ? 1 : 0);
          bewerten({0, n, nullptr, &g, {paare[a], paare[b]}, false, netto, steuer, g.c}, p);
        }
      }
    }
    // Gross prices: the VAT contained in the gross amount.
    for (const kandidat& v : ks) {
      if (v.c <= 0 || !auf(v, &rzeile::enthalten)) continue;
      for (int64_t satz : saetze) {
        if (!satzAuf(v, satz)) continue;
        for (const kandidat& g : ks) {
          if (g.c <= v.c || std::abs(v.c - enthalteneSteuer(g.c, satz)) > 1) continue;
          const int p = 7 + (auf(g, &rzeile::brutto) ? 3 : 0);
          bewerten({0, nullptr, &v, &g, {{nullptr, &v, satz}}, true, g.c - v.c, v.c, g.c}, p);
        }
      }
    }
    return beste;
  };

  wahl beste = suche(kand);
  // A scan: one digit read as its look-alike may keep the sums from agreeing.
  // Only when nothing agrees as printed, each OCR amount is tried with one
  // digit exchanged; a reading needing more than one repair is not taken.
  if (!beste.g) {
    std::vector<kandidat> mitVarianten = kand;
    for (const kandidat& k : kand) {
      if (!rz[k.zeile].z->ocr) continue;
      for (int64_t c : ziffernVarianten(k.c)) {
        kandidat r = k;
        r.c = c;
        r.repariert = true;
        mitVarianten.push_back(r);
      }
    }
    if (mitVarianten.size() > kand.size()) {
      if (mitVarianten.size() > 2 * HoechstensKandidaten) mitVarianten.resize(2 * HoechstensKandidaten);
      beste = suche(mitVarianten);
      kand = std::move(mitVarianten);  // the chosen pointers point into this list
    }
  }
  if (!beste.g) return ergebnis;

  auto wert = [&](const kandidat* k, int64_t c) {
    rechenwert w;
    w.cent = c;
    if (k) {
      w.z = rz[k->zeile].z;
      if (k->repariert) w.gedruckt = rz[k->zeile].woerter[k->n->wort];
    }
    return w;
  };
  ergebnis.summen = true;
  ergebnis.bruttopreise = beste.enthalten;
  ergebnis.netto = wert(beste.n, beste.netto);
  ergebnis.steuer = wert(beste.v, beste.steuer);
  ergebnis.brutto = wert(beste.g, beste.brutto);
  size_t ab = beste.g->zeile;
  if (beste.n) ab = std::min(ab, beste.n->zeile);
  if (beste.v) ab = std::min(ab, beste.v->zeile);
  for (const steuerpaar& p : beste.paare) {
    rechnung::Steuerzeile t;
    t.kategorie = "S";
    t.satz = satzText(p.satz);
    const int64_t basis = beste.paare.size() == 1 ? beste.netto : p.basis->c;
    t.basis = centText(basis);
    t.betrag = centText(beste.paare.size() == 1 ? beste.steuer : p.steuer->c);
    if (p.basis) ab = std::min(ab, p.basis->zeile);
    ab = std::min(ab, p.steuer->zeile);
    ergebnis.steuern.push_back(std::move(t));
  }
  ergebnis.summenAb = static_cast<int>(ab);

  // The payable amount: the gross amount less what the lines after it deduct
  // ("abzüglich Anzahlung", "bereits gezahlt"), where the remainder is printed.
  int64_t offen = beste.brutto, gezahlt = 0;
  ergebnis.zahlbetrag = ergebnis.brutto;
  for (size_t i = beste.g->zeile + 1; i < rz.size() && i <= beste.g->zeile + 12; ++i) {
    const rzeile& l = rz[i];
    if (l.rand < 0) continue;
    const int64_t c = std::abs(cent(l.zahlen[static_cast<size_t>(l.rand)]));
    if (l.abzug && c > 0 && c < offen) {
      offen -= c;
      gezahlt += c;
    } else if (c == offen && gezahlt > 0) {
      ergebnis.zahlbetrag = {offen, l.z, ""};
      ergebnis.gezahlt = {gezahlt, nullptr, ""};
      break;
    }
  }

  // Items: the amount-bearing lines above the totals whose amounts add up to
  // the net amount, read backwards from the totals; a subtotal or carry-over
  // line is no item.
  std::vector<size_t> posZeilen;
  // A scanned item amount whose one digit was read as its look-alike: the
  // line and the amount that makes the items add up.
  constexpr size_t Keine = static_cast<size_t>(-1);
  size_t reparaturZeile = Keine;
  int64_t reparaturCent = 0;
  {
    std::vector<size_t> kette;
    std::vector<int64_t> summen;  // summen[t]: the amounts of kette[0..t]
    std::optional<size_t> anfang;
    for (size_t i = ab; i-- > 0;) {
      const rzeile& l = rz[i];
      if (l.rand < 0 || l.zwischen) continue;
      kette.push_back(i);
      summen.push_back((summen.empty() ? 0 : summen.back()) + cent(l.zahlen[static_cast<size_t>(l.rand)]));
      if (summen.back() == beste.netto) anfang = kette.size();
    }
    if (!anfang) {
      // Taken only when exactly one line and one digit make the items agree.
      std::unordered_multimap<int64_t, size_t> nachSumme;
      for (size_t t = 0; t < summen.size(); ++t) nachSumme.emplace(summen[t], t);
      int loesungen = 0;
      for (size_t k = 0; k < kette.size() && loesungen < 2; ++k) {
        const rzeile& l = rz[kette[k]];
        if (!l.z->ocr) continue;
        const int64_t alt = cent(l.zahlen[static_cast<size_t>(l.rand)]);
        for (int64_t neu : ziffernVarianten(alt)) {
          std::optional<size_t> bis;
          for (auto [von, ende] = nachSumme.equal_range(beste.netto - (neu - alt)); von != ende; ++von) {
            if (von->second >= k && (!bis || von->second > *bis)) bis = von->second;
          }
          if (!bis) continue;
          if (++loesungen > 1) break;
          anfang = *bis + 1;
          reparaturZeile = kette[k];
          reparaturCent = neu;
        }
      }
      if (loesungen != 1) {
        anfang.reset();
        reparaturZeile = Keine;
      }
    }
    if (anfang) posZeilen.assign(kette.rbegin() + static_cast<long>(kette.size() - *anfang), kette.rend());
  }

  for (size_t k = 0; k < posZeilen.size(); ++k) {
    const size_t i = posZeilen[k];
    const size_t vorige = k > 0 ? posZeilen[k - 1] : 0;
    const size_t naechste = k + 1 < posZeilen.size() ? posZeilen[k + 1] : ab;
    const rzeile& l = rz[i];
    // The block: a row whose amount stands alone one line below its text
    // begins at the text; description lines below the row belong to it until
    // the next row, a position number or a gap.
    size_t von = i, bis = i + 1;
    std::string ohneZahlen;
    for (size_t w = 0; w < l.woerter.size(); ++w) {
      if (std::none_of(l.zahlen.begin(), l.zahlen.end(), [&](const zahl& n) { return n.wort == w; })) {
        ohneZahlen += l.woerter[w];
      }
    }
    if (!buchstaben(ohneZahlen)) {
      for (size_t j = i; j-- > (k > 0 ? vorige + 1 : 0) && i - j <= 4;) {
        if (rz[j].z->seite != l.z->seite) break;
        von = j;
        if (rz[j].posnr || buchstaben(rz[j].klein)) {
          if (rz[j].posnr) break;
          // Text without a position number: take it and look no further up
          // unless the line above it opens the row with its number.
          if (j > 0 && j - 1 > vorige && rz[j - 1].posnr && rz[j - 1].rand < 0 && rz[j - 1].z->seite == l.z->seite) {
            von = j - 1;
          }
          break;
        }
      }
    }
    for (size_t j = i + 1; j < naechste && j - i <= 3; ++j) {
      const rzeile& u = rz[j];
      const rzeile& o = rz[j - 1];
      if (u.z->seite != l.z->seite || u.posnr || !u.zahlen.empty() || u.z->y - o.z->y > 1.8 * std::max(o.z->h, 1.0) ||
          !buchstaben(u.klein)) {
        break;
      }
      // A line starting left of the row's text is no continuation.
      if (!u.z->teile.empty() && !l.z->teile.empty() && u.z->teile.front().X + 2 < l.z->teile.front().X) break;
      bis = j + 1;
    }

    rechenpos pos;
    pos.z = l.z;
    const zahl& gedruckt = l.zahlen[static_cast<size_t>(l.rand)];
    zahl netto = gedruckt;
    if (reparaturZeile == i) {
      netto.w = reparaturCent * 100;
      pos.gedruckt = l.woerter[gedruckt.wort];
    }
    pos.p.netto = centText(cent(netto));

    // Numbers of the block besides the net amount.
    struct stelle {
      size_t zeile;
      const zahl* n;
    };
    std::vector<stelle> zahlen;
    for (size_t j = von; j < bis; ++j) {
      for (const zahl& n : rz[j].zahlen) {
        if (j == i && &n == &gedruckt) continue;
        if (zahlen.size() < HoechstensZahlen) zahlen.push_back({j, &n});
      }
    }
    // Quantity × unit price (per 1, 10, 100 or 1,000 units) = net.
    std::optional<std::pair<stelle, stelle>> mp;
    for (const stelle& q : zahlen) {
      if (q.n->prozent || q.n->w == 0 || (rz[q.zeile].posnr && q.n->wort == 0)) continue;
      for (const stelle& p : zahlen) {
        if (&p == &q || p.n->prozent || p.n->nk < 2) continue;
        for (int64_t je : {1, 10, 100, 1000}) {
          // q × p in cents: (q/10⁴)(p/10⁴)·100 / je.
          const __int128 produkt = static_cast<__int128>(q.n->w) * p.n->w;
          const __int128 teiler = static_cast<__int128>(Skala) * Skala / 100 * je;
          const int64_t c = static_cast<int64_t>((produkt + teiler / 2) / teiler);
          if (std::abs(c - cent(netto)) <= 1 && !mp) mp = std::pair{q, p};
        }
      }
    }
    std::set<std::pair<size_t, size_t>> weg;  // (line, word) not part of the description
    weg.insert({i, netto.wort});
    if (mp) {
      pos.p.menge = zahlText(mp->first.n->w);
      pos.p.einzelpreis = preisText(mp->second.n->w);
      weg.insert({mp->first.zeile, mp->first.n->wort});
      weg.insert({mp->second.zeile, mp->second.n->wort});
      const rzeile& ql = rz[mp->first.zeile];
      const size_t nach = mp->first.n->wort + 1;
      if (nach < ql.woerter.size() && buchstaben(ql.woerter[nach]) && ql.woerter[nach].size() <= 10 &&
          !zahlLesen(ql.woerter[nach]) && ql.woerter[nach] != "x" && ql.woerter[nach] != "à") {
        pos.p.einheit = ql.woerter[nach];
        weg.insert({mp->first.zeile, nach});
      }
    } else {
      pos.p.menge = "1";
      pos.p.einzelpreis = pos.p.netto;
    }
    for (size_t j = von; j < bis; ++j) {
      for (const zahl& n : rz[j].zahlen) {
        // A percentage is the item's rate only where the totals carry that rate.
        if (n.prozent && pos.p.steuersatz.empty() &&
            std::any_of(ergebnis.steuern.begin(), ergebnis.steuern.end(),
                        [&](const rechnung::Steuerzeile& t) { return t.satz == zahlText(n.w); })) {
          pos.p.steuersatz = zahlText(n.w);
        }
        if (n.prozent || n.nk >= 2) weg.insert({j, n.wort});
        if (n.prozent && n.wort + 1 < rz[j].woerter.size() && rz[j].woerter[n.wort + 1].starts_with("%")) {
          weg.insert({j, n.wort + 1});
        }
      }
    }
    if (rz[von].posnr) {
      pos.p.nr = std::string(ohneHinten(rz[von].woerter.front(), "."));
      weg.insert({von, 0});
      // An article code right behind the number: capitals and digits.
      if (rz[von].woerter.size() > 2) {
        const std::string& c = rz[von].woerter[1];
        const bool code = std::any_of(c.begin(), c.end(), ziffer) &&
                          std::none_of(c.begin(), c.end(), [](char x) { return x >= 'a' && x <= 'z'; }) &&
                          std::any_of(c.begin(), c.end(), [](char x) { return x >= 'A' && x <= 'Z'; });
        if (code && !zahlLesen(c)) {
          pos.p.artikel = c;
          weg.insert({von, 1});
        }
      }
    }
    std::string beschreibung;
    for (size_t j = von; j < bis; ++j) {
      std::string zeilentext;
      // A row set in cells: the text cells, numbers inside the text kept.
      const bool zellen = rz[j].z->teile.size() >= 2;
      if (zellen) {
        positionstext t = positionsTextLesen(*rz[j].z, j == von && rz[von].posnr);
        if (pos.p.artikel.empty()) pos.p.artikel = std::move(t.artikel);
        zeilentext = std::move(t.text);
      }
      for (size_t w = 0; !zellen && w < rz[j].woerter.size(); ++w) {
        const std::string& wort = rz[j].woerter[w];
        if (weg.contains({j, w}) || wort == "€" || wort == "EUR" || wort == "%") continue;
        if (!zeilentext.empty()) zeilentext += ' ';
        zeilentext += wort;
      }
      if (zeilentext.empty()) continue;
      if (!beschreibung.empty()) beschreibung += '\n';
      beschreibung += zeilentext;
    }
    pos.p.beschreibung = beschreibung;
    ergebnis.positionen.push_back(std::move(pos));
  }
  return ergebnis;
}

namespace {

std::optional<int64_t> centAus(std::string_view text) {
  auto z = dezimal::Kanonisch(text);
  if (!z) return std::nullopt;
  auto c = z->Runden(2).Cent();
  if (!c) return std::nullopt;
  return *c;
}

constexpr const char* RechnerischHinweis = "Die Beträge wurden übernommen, weil sie rechnerisch aufgehen.";

}  // namespace

void leser::rechnerischErgaenzen() {
  rechnung::Daten& d = daten;
  rechnung::Summen& s = d.summen;

  // Where the reading by labels and columns adds up, it stands.
  bool summenFehler = false;
  for (const rechnung::Befund& b : rechnung::Pruefen(d)) {
    if (b.stufe != rechnung::StufeFehler) continue;
    if (b.code.starts_with("summe") || b.code.starts_with("steuer") || b.code == "zahlbetrag") summenFehler = true;
  }
  const bool summenDa = centAus(s.netto) && centAus(s.steuer) && centAus(s.brutto);
  // Totals that were read and add up (net + VAT = gross) stand even where a
  // finding on a rate or a rounding remains; that finding stays for the user.
  const bool summenStimmen = summenDa && (!summenFehler || *centAus(s.netto) + *centAus(s.steuer) == *centAus(s.brutto));
  const int64_t nachlaesse = centAus(s.nachlaesse).value_or(0);
  auto positionenStimmen = [&] {
    if (d.positionen.empty()) return false;
    int64_t summe = 0;
    for (const rechnung::Position& p : d.positionen) {
      auto c = centAus(p.netto);
      if (!c) return false;
      summe += *c;
    }
    auto netto = centAus(s.netto);
    return netto && summe - nachlaesse == *netto;
  };
  if (summenStimmen && positionenStimmen()) return;
  // A credit or a cancellation read with its sign is left to the rules that
  // know the sign; the arithmetic reading finds amounts, not their direction.
  for (const std::string* w : {&s.netto, &s.steuer, &s.brutto}) {
    if (auto c = centAus(*w); c && *c < 0) return;
  }

  const rechenlesung r = rechnerischLesen(zeilen);
  if (!r.summen) return;

  auto status = [&](const std::string& pfad, const rechenwert& w, std::string_view hinweis) {
    if (!w.gedruckt.empty()) {
      setzen(pfad, rechnung::GueteUnsicher,
             Format("Gedruckt steht „%s“; eine Ziffer wurde so gelesen, dass die Beträge aufgehen – bitte prüfen.",
                    w.gedruckt),
             w.z);
    } else if (w.z) {
      setzen(pfad, rechnung::GueteWahrscheinlich, hinweis, w.z);
    } else {
      berechnet(pfad, hinweis);
    }
  };
  if (!summenStimmen) {
    s.netto = centText(r.netto.cent);
    status("summen.netto", r.netto,
           r.netto.z ? RechnerischHinweis : "Bruttobetrag abzüglich der enthaltenen Steuer; die Beträge gehen rechnerisch auf.");
    s.steuer = centText(r.steuer.cent);
    status("summen.steuer", r.steuer, RechnerischHinweis);
    s.brutto = centText(r.brutto.cent);
    status("summen.brutto", r.brutto, RechnerischHinweis);
    s.zahlbetrag = centText(r.zahlbetrag.cent);
    status("summen.zahlbetrag", r.zahlbetrag, RechnerischHinweis);
    s.gezahlt = centText(r.gezahlt.cent);
    if (r.gezahlt.cent != 0) berechnet("summen.gezahlt", RechnerischHinweis);
    for (size_t i = 0; i < d.steuern.size(); ++i) felder.erase(Format("steuern.%d", i));
    d.steuern = r.steuern;
    for (size_t i = 0; i < d.steuern.size(); ++i) status(Format("steuern.%d", i), r.steuer, RechnerischHinweis);
    if (d.positionen.empty() || !positionenStimmen()) s.positionen.clear();
  }

  if (positionenStimmen() || r.positionen.empty()) return;
  int64_t summe = 0;
  for (const rechenpos& p : r.positionen) summe += centAus(p.p.netto).value_or(0);
  if (summe - nachlaesse != centAus(s.netto).value_or(summe + 1) && summe != centAus(s.netto).value_or(summe + 1)) return;
  for (size_t i = 0; i < d.positionen.size(); ++i) felder.erase(Format("positionen.%d", i));
  d.positionen.clear();
  for (const rechenpos& p : r.positionen) {
    rechnung::Position q = p.p;
    if (q.steuersatz.empty() && d.steuern.size() == 1) {
      q.steuersatz = d.steuern[0].satz;
      q.kategorie = d.steuern[0].kategorie;
    } else if (!q.steuersatz.empty() && q.steuersatz != "0") {
      q.kategorie = "S";
    }
    if (p.gedruckt.empty()) {
      setzen(Format("positionen.%d", d.positionen.size()), rechnung::GueteWahrscheinlich, RechnerischHinweis, p.z);
    } else {
      setzen(Format("positionen.%d", d.positionen.size()), rechnung::GueteUnsicher,
             Format("Gedruckt steht „%s“; eine Ziffer wurde so gelesen, dass die Beträge aufgehen – bitte prüfen.",
                    p.gedruckt),
             p.z);
    }
    d.positionen.push_back(std::move(q));
  }
  s.positionen = centText(summe);
  berechnet("summen.positionen", "Summe der erkannten Positionen.");
}

}  // namespace zelto::erkennung
