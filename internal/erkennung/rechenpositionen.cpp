// Items of the arithmetic reading: the amount lines that add up to the net
// (or gross) amount, and within an item the numbers that are its quantity,
// its unit price and its amount; what is left of its text is its description.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung::rechnen {

namespace {

// An article code: capitals and digits, or five and more digits.
bool artikelcode(std::string_view c) {
  if (zahlLesen(c) && !(c.size() >= 5 && std::all_of(c.begin(), c.end(), ziffer))) return false;
  if (std::all_of(c.begin(), c.end(), ziffer)) return c.size() >= 5;
  return std::any_of(c.begin(), c.end(), ziffer) && std::none_of(c.begin(), c.end(), [](char x) { return x >= 'a' && x <= 'z'; }) &&
         std::any_of(c.begin(), c.end(), [](char x) { return x >= 'A' && x <= 'Z'; });
}

// Quantity × unit price (per 1, 10, 100 or 1,000 units; per 1 only with
// `jeEins`) = amount, in cents, within one cent.
bool mengeMalPreis(int64_t menge, int64_t preis, int64_t betrag, bool jeEins = false) {
  for (int64_t je : {1, 10, 100, 1000}) {
    if (jeEins && je > 1) break;
    const __int128 produkt = static_cast<__int128>(menge) * preis;
    const __int128 teiler = static_cast<__int128>(Skala) * Skala / 100 * je;
    const int64_t c = static_cast<int64_t>((produkt + teiler / 2) / teiler);
    if (std::abs(c - betrag) <= 1) return true;
  }
  return false;
}

// A line of values only: besides its numbers no word but units, currency
// and rate signs ("2 Std   95,00   190,00"), the values of a text printed above.
bool nurWerte(const rzeile& l) {
  for (size_t w = 0; w < l.woerter.size(); ++w) {
    if (std::any_of(l.zahlen.begin(), l.zahlen.end(), [&](const zahl& n) { return n.wort == w; })) continue;
    const std::string& x = l.woerter[w];
    if (!buchstaben(x) || begriff(Begriff::Waehrung).passt(x) || passt(tabellenMuster().einheitwort, ohnePunkt(x))) continue;
    // The unit of a price ("1,789 EUR/l", "0,35 €/Stk").
    if (x.starts_with("EUR/") || x.starts_with("€/") || begriff(Begriff::JeStueck).passt(x)) continue;
    // The label of a value ("Menge:", "Einzelpreis:").
    if (x.ends_with(":")) {
      const auto rollen = rollenEinesTeils(std::string_view(x).substr(0, x.size() - 1));
      if (!rollen.empty() && std::all_of(rollen.begin(), rollen.end(), [](const std::string& r) {
            return r == Rolle::Menge || r == Rolle::Einheit || r == Rolle::Einzel || r == Rolle::Gesamt || r == Rolle::Steuer ||
                   r == Rolle::Rabatt;
          })) {
        continue;
      }
    }
    return false;
  }
  return true;
}

// A scanned line whose quantity × unit price misses its amount: the product
// where exactly one product of two of its numbers is one OCR reading of the
// amount (ocrLesarten); none where the line holds as read.
std::optional<int64_t> betragAusMengeMalPreis(const rzeile& l) {
  if (!l.z->ocr || l.rand < 0) return std::nullopt;
  const zahl& betrag = l.zahlen[static_cast<size_t>(l.rand)];
  const int64_t gelesen = cent(betrag);
  const std::vector<int64_t> moeglich = ocrLesarten(gelesen);
  std::optional<int64_t> gefunden;
  for (const zahl& q : l.zahlen) {
    if (&q == &betrag || q.prozent || q.cent || q.w == 0) continue;
    for (const zahl& p : l.zahlen) {
      if (&p == &betrag || &p == &q || p.prozent || (p.nk < 2 && !p.cent) || p.w <= 0) continue;
      if (mengeMalPreis(q.w, p.w, gelesen)) return std::nullopt;  // the line holds as read
      // Prices per 10 or 100 units are left to the rows that hold as read.
      const int64_t c = produktCent(q.w, p.w);
      if (!std::binary_search(moeglich.begin(), moeglich.end(), c) || c == gefunden) continue;
      if (gefunden) return std::nullopt;  // two products, two readings: none is sure
      gefunden = c;
    }
  }
  return gefunden;
}

}  // namespace

// The line under an item's amount that prints its quantity and unit price
// ("2 x 14,90", "Säule 6 19,29 l x 1,898 EUR/l", as tills print them): two
// of its numbers, one of them its last, with a times sign between them give
// the amount above. (A row of its own prints its amount last.)
namespace {
bool mengenzeile(const rzeile& l, const rzeile& u) {
  if (l.rand < 0 || u.zahlen.size() < 2 || u.z->seite != l.z->seite || u.netto || u.brutto || u.steuer) return false;
  const int64_t betrag = cent(l.zahlen[static_cast<size_t>(l.rand)]);
  const zahl* letzte = &u.zahlen.back();
  for (const zahl& q : u.zahlen) {
    for (const zahl& p : u.zahlen) {
      if (&q == &p || q.prozent || p.prozent || q.w <= 0 || (&q != letzte && &p != letzte)) continue;
      // A times sign stands right before the second of them (not before a
      // text: "1 X Brezel 3,21" is an item of its own).
      const size_t zweite = std::max(q.wort, p.wort);
      const bool mal = zweite > std::min(q.wort, p.wort) + 1 &&
                       (begriff(Begriff::Mal).passt(u.woerter[zweite - 1]) || u.woerter[zweite - 1] == "*");
      if (mal && mengeMalPreis(q.w, p.w, betrag)) return true;
    }
  }
  return false;
}
}  // namespace

bool mitMengeMalPreis(const rzeile& l) {
  if (l.rand < 0) return false;
  const zahl& betrag = l.zahlen[static_cast<size_t>(l.rand)];
  for (const zahl& q : l.zahlen) {
    for (const zahl& p : l.zahlen) {
      if (&q == &p || &q == &betrag || &p == &betrag || q.prozent || p.prozent || q.w == 0 || (q.w < 0 && p.w < 0)) continue;
      if (mengeMalPreis(q.w, p.w, cent(betrag), true)) return true;
    }
  }
  return false;
}

namespace {

// The search for the item lines: the chain of amount lines read upwards
// from the totals (line `bis`), the running sums along it, and where they
// first reach the sum.
struct kettensuche {
  const std::vector<rzeile>& rz;
  size_t bis;
  int64_t summe;
  std::vector<size_t> kette;
  std::vector<int64_t> summen;  // summen[t]: the amounts of kette[0..t]
  std::optional<size_t> anfang;
  std::map<size_t, int64_t> ersetzt;  // line → its amount as its quantity × unit price gives it

  int64_t betrag(size_t i) const {
    auto e = ersetzt.find(i);
    return e != ersetzt.end() ? e->second : cent(rz[i].zahlen[static_cast<size_t>(rz[i].rand)]);
  }

  // The chain without the lines of `ohne`.
  void bauen(const std::vector<bool>& ohne) {
    kette.clear();
    summen.clear();
    anfang.reset();
    for (size_t i = bis; i-- > 0;) {
      const rzeile& l = rz[i];
      if (l.rand < 0 || l.zwischen || l.randImText || ohne[i]) continue;
      kette.push_back(i);
      summen.push_back((summen.empty() ? 0 : summen.back()) + betrag(i));
      if (summen.back() == summe) anfang = kette.size();
    }
  }

  // The lines that are no item's amount: quantity and price lines.
  std::vector<bool> preiszeilen() const {
    // A row whose amount stands alone on the line below it: its last amount is
    // its price where a quantity of the row times that price gives the amount below.
    std::vector<bool> preiszeile(bis, false);
    for (size_t i = 0; i + 1 < bis; ++i) {
      const rzeile& l = rz[i];
      const rzeile& u = rz[i + 1];
      if (l.rand < 0 || u.rand < 0 || u.zahlen.size() != 1 || u.z->seite != l.z->seite || !nurWerte(u)) continue;
      const zahl& preis = l.zahlen[static_cast<size_t>(l.rand)];
      for (const zahl& q : l.zahlen) {
        if (&q == &preis || q.prozent || q.w <= 0) continue;
        if (mengeMalPreis(q.w, preis.w, cent(u.zahlen[0]))) preiszeile[i] = true;
      }
    }
    // The quantity and price under an item's amount are no amount of their own.
    for (size_t i = 0; i + 1 < bis; ++i) {
      if (!preiszeile[i] && mengenzeile(rz[i], rz[i + 1])) preiszeile[i + 1] = true;
    }
    return preiszeile;
  }

  // A carried total under whatever name ("Seitensumme", "Vortrag", "Honorar
  // Grundleistungen"): a line whose amount is the sum of two or more amount
  // lines right above it (after the carried totals found before it). Taken
  // out only where the items then add up over more lines than with it.
  std::vector<bool> tragen(std::optional<size_t> nicht, const std::vector<bool>& basis) const {
    std::vector<bool> g = basis;
    std::unordered_map<int64_t, size_t> frueheste;  // sum of the first n amounts → the smallest such n
    int64_t laufend = 0;
    size_t n = 0;
    frueheste.emplace(0, 0);
    for (size_t i = 0; i < bis; ++i) {
      const rzeile& l = rz[i];
      if (l.rand < 0 || l.zwischen || l.randImText || basis[i]) continue;
      const int64_t a = cent(l.zahlen[static_cast<size_t>(l.rand)]);
      if (auto f = frueheste.find(laufend - a); i != nicht && a != 0 && f != frueheste.end() && f->second + 2 <= n) {
        g[i] = true;
        continue;
      }
      laufend += a;
      frueheste.emplace(laufend, ++n);
    }
    return g;
  }

  // A summary of the items (per product, per card, per site) between them
  // and the totals adds up to the net amount as well: where the lines above
  // it add up to that amount again, the longer run is the itemisation. The
  // first and the last place in the chain of that run.
  std::optional<std::pair<size_t, size_t>> zusammenfassung() const {
    if (!anfang || summe == 0) return std::nullopt;
    const size_t erste = static_cast<size_t>(std::find(summen.begin(), summen.end(), summe) - summen.begin()) + 1;
    const auto zweite = std::find(summen.begin() + static_cast<long>(erste), summen.end(), 2 * summe);
    if (*anfang != erste || zweite == summen.end()) return std::nullopt;
    const size_t letzte = static_cast<size_t>(zweite - summen.begin()) + 1;
    if (letzte - erste <= erste) return std::nullopt;
    return std::pair{erste, letzte};
  }

  size_t laenge() const {
    if (const auto z = zusammenfassung()) return z->second - z->first;
    return anfang.value_or(0);
  }

  // The carried totals left out where the items then add up over more
  // lines; answers the lines left out.
  std::vector<bool> getragenAuslassen(const std::vector<bool>& preiszeile) {
    std::vector<bool> getragen = tragen(std::nullopt, preiszeile);
    bool getragenDa = getragen != preiszeile;
    // An item may itself be the sum of the items above it (a fee stage's share
    // is that of the stages before it): read as an item, a total further down
    // may be the carried one. Where the items then add up over more lines, that
    // reading counts.
    if (getragenDa) {
      bauen(getragen);
      size_t laengste = anfang.value_or(0);
      const std::vector<bool> erste = getragen;
      for (size_t i = 0; i < bis; ++i) {
        if (!erste[i] || preiszeile[i]) continue;
        std::vector<bool> anders = tragen(i, preiszeile);
        bauen(anders);
        if (anfang && *anfang > laengste) {
          laengste = *anfang;
          getragen = std::move(anders);
        }
      }
      bauen(preiszeile);
    }
    std::vector<bool> ausgelassen = preiszeile;
    if (getragenDa) {
      std::vector<size_t> k1 = kette;
      std::vector<int64_t> s1 = summen;
      const std::optional<size_t> a1 = anfang;
      const bool mitZusammenfassung = zusammenfassung().has_value();
      bauen(getragen);
      // Without the carried totals (subtotals per group) the items may reach
      // their summary only then.
      const bool erstJetzt = !mitZusammenfassung && zusammenfassung().has_value();
      if ((!anfang || (a1 && *anfang <= *a1)) && !erstJetzt) {
        kette = std::move(k1);
        summen = std::move(s1);
        anfang = a1;
      } else {
        ausgelassen = getragen;
      }
    }
    return ausgelassen;
  }

  void danebenAuslassen(const std::vector<bool>& ausgelassen) {
    // Amounts alone on their line beside the column of amounts (an object
    // value wrapped under its title): where the lines do not add up with them,
    // they are left out; the column is the one of most amounts, by their right
    // edges, or by their left edges where more share those.
    if (!anfang && summe != 0) {
      std::vector<std::pair<double, double>> kanten(bis, {0, 0});  // per line: left and right edge of its amount
      std::vector<double> links, rechts;
      for (size_t i = 0; i < bis; ++i) {
        const rzeile& l = rz[i];
        if (l.rand < 0 || l.zwischen || l.randImText || ausgelassen[i]) continue;
        const size_t wort = l.zahlen[static_cast<size_t>(l.rand)].wort;
        if (wort >= l.teil.size() || l.teil[wort] >= l.z->teile.size()) continue;
        const Teil& t = l.z->teile[l.teil[wort]];
        kanten[i] = {t.X, t.X + t.B};
        links.push_back(t.X);
        rechts.push_back(t.X + t.B);
      }
      // The edge most amounts share within a few points, and how many share it.
      auto haeufigste = [](std::vector<double> x) {
        std::sort(x.begin(), x.end());
        size_t beste = 0, von = 0, anzahl = 0;
        for (size_t b = 0; b < x.size(); ++b) {
          while (x[b] - x[von] > SpaltenToleranz) ++von;
          if (b - von + 1 > anzahl) {
            anzahl = b - von + 1;
            beste = von;
          }
        }
        return std::pair{x.empty() ? 0.0 : x[beste] + SpaltenToleranz / 2, anzahl};
      };
      const auto [linkeKante, nLinks] = haeufigste(links);
      const auto [rechteKante, nRechts] = haeufigste(rechts);
      const bool rechtsbuendig = nRechts >= nLinks;
      std::vector<bool> ohne = ausgelassen;
      bool daneben = false;
      for (size_t i = 0; i < bis; ++i) {
        if (kanten[i].second == 0) continue;
        const double abstand = rechtsbuendig ? kanten[i].second - rechteKante : kanten[i].first - linkeKante;
        if (std::abs(abstand) > SpaltenToleranz && rz[i].zahlen.size() == 1 && nurWerte(rz[i])) ohne[i] = daneben = true;
      }
      if (daneben) {
        bauen(ohne);
        if (!anfang) bauen(ausgelassen);
      }
    }
  }

  // A line of a text and one amount without quantity × price between rows
  // whose quantity × unit price is their amount is no item where, left out,
  // the items add up over more lines (to their summary or to the net
  // amount): a group's subtotal that OCR garbled ("2.883,00" for "883,00"),
  // the sum of nothing, or a number of an article's text ("Kiste 12 x 0,75").
  void gruppensummenAuslassen(const std::vector<bool>& preiszeile, std::vector<bool>& ausgelassen) {
    if (bis > 0) {
      std::vector<size_t> betragszeilen;
      for (size_t i = 0; i < bis; ++i) {
        const rzeile& l = rz[i];
        if (l.rand >= 0 && !l.zwischen && !l.randImText && !ausgelassen[i]) betragszeilen.push_back(i);
      }
      std::vector<bool> basis = preiszeile;
      bool gruppensumme = false;
      for (size_t t = 1; t + 1 < betragszeilen.size(); ++t) {
        const rzeile& l = rz[betragszeilen[t]];
        if (l.posnr || !buchstaben(l.klein) || mitMengeMalPreis(l) ||
            !mitMengeMalPreis(rz[betragszeilen[t - 1]]) || !mitMengeMalPreis(rz[betragszeilen[t + 1]])) {
          continue;
        }
        basis[betragszeilen[t]] = gruppensumme = true;
      }
      if (gruppensumme) {
        const std::vector<size_t> k1 = kette;
        const std::vector<int64_t> s1 = summen;
        const std::optional<size_t> a1 = anfang;
        const size_t vorher = laenge();
        const std::vector<bool> ohne = tragen(std::nullopt, basis);
        bauen(ohne);
        if (laenge() > vorher) {
          ausgelassen = ohne;
        } else {
          kette = k1;
          summen = s1;
          anfang = a1;
        }
      }
    }
  }

  void mengeMalPreisErsetzen(const std::vector<bool>& preiszeile, positionszeilen& ergebnis) {
    if (!anfang) {
      // Scanned amounts that their lines' quantity × unit price shows misread.
      for (size_t i = 0; i < bis; ++i) {
        if (auto c = betragAusMengeMalPreis(rz[i])) ersetzt.emplace(i, *c);
      }
      if (!ersetzt.empty()) {
        bauen(preiszeile);
        if (anfang) {
          for (size_t t = 0; t < *anfang; ++t) {
            if (auto e = ersetzt.find(kette[t]); e != ersetzt.end()) ergebnis.repariert.insert(*e);
          }
        } else {
          ersetzt.clear();
          bauen(preiszeile);
        }
      }
    }
  }

  void ocrLesartErsetzen(positionszeilen& ergebnis) {
    if (!anfang) {
      // Taken only when exactly one line and one reading make the items agree.
      std::unordered_multimap<int64_t, size_t> nachSumme;
      for (size_t t = 0; t < summen.size(); ++t) nachSumme.emplace(summen[t], t);
      int loesungen = 0;
      for (size_t k = 0; k < kette.size() && loesungen < 2; ++k) {
        const rzeile& l = rz[kette[k]];
        if (!l.z->ocr) continue;
        const int64_t alt = cent(l.zahlen[static_cast<size_t>(l.rand)]);
        for (int64_t neu : ocrLesarten(alt)) {
          std::optional<size_t> bis;
          for (auto [von, ende] = nachSumme.equal_range(summe - (neu - alt)); von != ende; ++von) {
            if (von->second >= k && (!bis || von->second > *bis)) bis = von->second;
          }
          if (!bis) continue;
          if (++loesungen > 1) break;
          anfang = *bis + 1;
          ergebnis.repariert = {{kette[k], neu}};
        }
      }
      if (loesungen != 1) {
        anfang.reset();
        ergebnis.repariert.clear();
      }
    }
  }
};

}  // namespace

// The chain of item lines above line `ab` that adds up to `summe`.
positionszeilen positionskette(const std::vector<rzeile>& rz, size_t ab, int64_t summe);

positionszeilen positionenFinden(const std::vector<rzeile>& rz, size_t ab, int64_t summe) {
  positionszeilen ergebnis = positionskette(rz, ab, summe);
  // A line of the totals block that names the items' sum ("Warenwert",
  // "Zwischensumme", "Summe netto") is no item though its amount, less the
  // deductions under it, makes the net amount: the items are the lines
  // above it, where they add up to it.
  if (!ergebnis.zeilen.empty() && ergebnis.repariert.empty()) {
    const size_t oben = ergebnis.zeilen.front();
    const rzeile& l = rz[oben];
    const bool abzuege = std::all_of(ergebnis.zeilen.begin() + 1, ergebnis.zeilen.end(), [&](size_t i) {
      return cent(rz[i].zahlen[static_cast<size_t>(rz[i].rand)]) < 0;
    });
    if (abzuege && l.netto && l.zahlen.size() == 1 && !l.posnr && amAnfang(muster().rechenNetto, l.klein)) {
      return positionskette(rz, oben, cent(l.zahlen.front()));
    }
  }
  return ergebnis;
}

positionszeilen positionskette(const std::vector<rzeile>& rz, size_t ab, int64_t summe) {
  positionszeilen ergebnis;
  kettensuche s{rz, std::min(ab, rz.size()), summe, {}, {}, std::nullopt, {}};
  const std::vector<bool> preiszeile = s.preiszeilen();
  s.bauen(preiszeile);
  std::vector<bool> ausgelassen = s.getragenAuslassen(preiszeile);
  s.danebenAuslassen(ausgelassen);
  s.gruppensummenAuslassen(preiszeile, ausgelassen);
  if (const auto z = s.zusammenfassung()) {
    const auto [erste, letzte] = *z;
    const std::vector<size_t>& kette = s.kette;
    ergebnis.zeilen.assign(kette.rbegin() + static_cast<long>(kette.size() - letzte),
                           kette.rbegin() + static_cast<long>(kette.size() - erste));
    // The summary's heading (a line without numbers above it) is no text of the last item.
    size_t ende = kette[erste - 1];
    if (ende > ergebnis.zeilen.back() + 1 && rz[ende - 1].zahlen.empty()) --ende;
    ergebnis.ende = ende;
    return ergebnis;
  }
  s.mengeMalPreisErsetzen(preiszeile, ergebnis);
  s.ocrLesartErsetzen(ergebnis);
  if (s.anfang) ergebnis.zeilen.assign(s.kette.rbegin() + static_cast<long>(s.kette.size() - *s.anfang), s.kette.rend());
  return ergebnis;
}

// An item set as a numbered paragraph of prose, its amount at the end of its
// last line or on a line of its own below it: from line j, a line of text
// without a number, up through lines of text without amounts that begin
// where it begins, to the line that opens the paragraph with its position
// number. None where no such line is found within a few lines after
// `untergrenze` (a heading or the previous item stands above).
std::optional<size_t> absatzAnfang(const std::vector<rzeile>& rz, size_t j, size_t untergrenze) {
  const rzeile& l = rz[j];
  if (l.posnr || l.z->teile.empty()) return std::nullopt;
  const double x = l.z->teile.front().X;
  for (size_t k = j; k-- > untergrenze && j - k <= 6;) {
    const rzeile& o = rz[k];
    const rzeile& u = rz[k + 1];
    if (o.z->seite != l.z->seite || o.rand >= 0 || !buchstaben(o.klein) || o.z->teile.empty() ||
        u.z->y - o.z->y > AbsatzLuecke * std::max(o.z->h, 1.0)) {
      return std::nullopt;
    }
    // The number hangs left of the paragraph or opens its first line.
    if (o.posnr) return o.z->teile.front().X <= x + KantenToleranz ? std::optional(k) : std::nullopt;
    if (std::abs(o.z->teile.front().X - x) > KantenToleranz) return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// The lines [von, bis) of the item whose amount stands on line i.
struct positionsblock {
  size_t von = 0, bis = 0;
  bool werteZeile = false;      // the amount's line holds values only, its text above it
  bool mitMengenzeile = false;  // a line of quantity and price under the amount
  // The line of values gives its amount as quantity × unit price ("1 Btl x
  // 11,49 11,49"): the text over it holds none of its values.
  bool nurTextDarueber = false;
};

positionsblock blockFinden(const std::vector<rzeile>& rz, size_t i, std::optional<size_t> vorige, size_t naechste) {
  const rzeile& l = rz[i];
  const size_t untergrenze = vorige ? *vorige + 1 : 0;
  // The block: a row whose amount stands alone one line below its text
  // begins at the text; description lines below the row belong to it until
  // the next row, a position number or a gap.
  size_t von = i, bis = i + 1;
  const bool werteZeile = nurWerte(l);
  if (werteZeile) {
    for (size_t j = i; j-- > (vorige ? *vorige + 1 : 0) && i - j <= 4;) {
      if (rz[j].z->seite != l.z->seite) break;
      von = j;
      if (rz[j].posnr || buchstaben(rz[j].klein)) {
        if (rz[j].posnr) break;
        if (auto a = absatzAnfang(rz, j, untergrenze)) {
          von = *a;
          break;
        }
        // Text without a position number: take it and look no further up.
        break;
      }
    }
  }
  if (!werteZeile) {
    if (auto a = absatzAnfang(rz, i, untergrenze)) von = *a;
  }
  // Text printed above a line of values: the lines below it are the next item's.
  bool textDarueber = werteZeile && von < i;
  for (size_t j = von; j < i && textDarueber; ++j) {
    const std::vector<zahl>& n = rz[j].zahlen;
    textDarueber = n.empty() || (rz[j].posnr && n.size() == 1 && n[0].wort == 0);
  }
  const bool mitMengenzeile = i + 1 < rz.size() && i + 1 < naechste && mengenzeile(l, rz[i + 1]);
  if (mitMengenzeile) bis = i + 2;
  // The line right over the next item's line of values is that item's text.
  const size_t textVorNaechster = naechste < rz.size() && nurWerte(rz[naechste]) ? naechste - 1 : naechste;
  for (size_t j = i + 1; j < textVorNaechster && j - i <= 3 && !textDarueber && !mitMengenzeile; ++j) {
    const rzeile& u = rz[j];
    const rzeile& o = rz[j - 1];
    // Numbers inside its text do not end it ("2021, § 27 StBVV, 5/20 Gebühr");
    // an amount at its edge or an article number line does. A number that
    // begins a wrapped line right of the row's own number ("35 Abs. 1") is text.
    const bool nrDavor = l.posnr && !u.z->teile.empty() && !l.z->teile.empty() &&
                         u.z->teile.front().X > l.z->teile.front().X + KantenToleranz;
    if (u.z->seite != l.z->seite || (u.posnr && !nrDavor) || (u.rand >= 0 && !u.randImText) || passt(muster().tabelleArtikelZeile, einfach(u.z->text)) ||
        kundenArtikelZeile(u.z->text) ||
        u.z->y - o.z->y > AbsatzLuecke * std::max(o.z->h, 1.0) ||
        !buchstaben(u.klein)) {
      break;
    }
    // A line starting left of the row's text is no continuation.
    if (!u.z->teile.empty() && !l.z->teile.empty() && u.z->teile.front().X + KantenToleranz < l.z->teile.front().X) break;
    bis = j + 1;
  }

  return {von, bis, werteZeile, mitMengenzeile, werteZeile && von < i && mitMengeMalPreis(l)};
}

// A number of an item's lines.
struct stelle {
  size_t zeile;
  const zahl* n;
};

// A number inside the text: a word with a letter follows it in its part of the line.
bool zahlImTextVon(const std::vector<rzeile>& rz, size_t j, const zahl& n) {
  const rzeile& z = rz[j];
  if (preisImText(z, n.wort)) return true;
  for (size_t w = n.wort + 1; w < z.woerter.size() && w < z.teil.size() && z.teil[w] == z.teil[n.wort]; ++w) {
    const std::string& x = z.woerter[w];
    if (begriff(Begriff::Waehrung).passt(x) || x.starts_with("€") || x.starts_with("%") || zahlLesen(x)) continue;
    if (std::any_of(x.begin(), x.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80); })) {
      return true;
    }
  }
  return false;
}

// The title of the column over a number of the item's line i: the nearest
// line above the item (its first line `von`) of three or more cells without
// numbers, its cell over the number's.
std::string spaltentitel(const std::vector<rzeile>& rz, size_t i, size_t von, const zahl& n) {
  const rzeile& l = rz[i];
  std::string titel;
  if (n.wort >= l.teil.size() || l.teil[n.wort] >= l.z->teile.size()) return titel;
  const Teil& zelle = l.z->teile[l.teil[n.wort]];
  for (size_t k = von; k-- > 0 && von - k <= KopfAbstand && rz[k].z->seite == l.z->seite;) {
    if (!rz[k].zahlen.empty() || rz[k].z->teile.size() < 3) continue;
    for (const Teil& t : rz[k].z->teile) {
      if (std::min(t.X + t.B, zelle.X + zelle.B) - std::max(t.X, zelle.X) > 0) titel = std::string(trimmen(t.Text));
    }
    break;
  }
  return titel;
}

// A title that names a period ("Tage", "Miettage"): its unit, else none.
std::string zeitraumDerSpalte(const std::vector<rzeile>& rz, size_t i, size_t von, const zahl& n) {
  const std::string text = spaltentitel(rz, i, von, n);
  const auto titel = suchen(tabellenMuster().zeitraumTitel, text);
  if (!titel) return std::string();
  const std::string e = klein(titel->gruppe(1));
  return std::string(e == "tage" ? "Tag" : e == "wochen" ? "Woche" : e == "monate" ? "Monat" : "Std.");
}

struct dreiZahlen {
  const zahl *anzahl, *zweite, *dritte;
};

// What makes the item's amount: quantity × unit price, the product of three
// numbers of its line, or quantity and price named in its text.
struct faktoren {
  std::optional<std::pair<stelle, stelle>> mp;
  std::optional<dreiZahlen> drei;
  std::optional<rechnung::Position> ausText;
};

faktoren faktorenFinden(const std::vector<rzeile>& rz, size_t i, const positionsblock& b, const std::vector<stelle>& zahlen,
                        const std::vector<char>& zahlImText, int64_t betrag) {
  const rzeile& l = rz[i];
  const size_t von = b.von, bis = b.bis;
  const bool werteZeile = b.werteZeile;
  auto titelUeber = [&](const zahl& n) { return spaltentitel(rz, i, von, n); };
  auto zeitraumUeber = [&](const zahl& n) { return zeitraumDerSpalte(rz, i, von, n); };
  // Quantity × unit price = the amount (as printed, or as a scan's misread
  // digit was mended); numbers in their own columns are tried before numbers
  // inside the text, and a price of one unit before a price of 10, 100 or
  // 1,000 (the number ending a text, "Glasfaser 500", is no quantity where
  // the quantity beside it gives the amount at the price as printed).
  std::optional<std::pair<stelle, stelle>> mp;
  // Quantity and price named in the text ("84 Abrechnungen à 14,00 €", "je
  // 1.000 Stück 34,80 €") stay in the description, which gives them up later
  // (mengeUndPreisAusText).
  std::optional<rechnung::Position> ausText;
  bool preiswortDa = false;  // a word that may lead a price ("à", "je", "x")
  for (size_t j = von; j < bis && !preiswortDa; ++j) {
    for (const std::string& x : rz[j].woerter) {
      preiswortDa = preiswortDa || begriff(Begriff::PreisVorsatz).passt(x) || begriff(Begriff::Preisbasis).passt(x);
    }
  }
  if (preiswortDa) {
    rechnung::Position t;
    t.netto = centText(betrag);
    for (size_t j = von; j < bis; ++j) t.beschreibung += (j > von ? "\n" : "") + rz[j].z->text;
    if (mengeUndPreisAusText(t)) ausText = std::move(t);
  }
  for (int imTextErlaubt = 0; imTextErlaubt < 2 && !mp; ++imTextErlaubt) {
    for (const bool jeEins : {true, false}) {
      for (const stelle& q : zahlen) {
        // The first number of a line of values is its quantity, not a position number.
        // A count with a times sign ("2 x Tagesgericht") is no position number either.
        const std::vector<std::string>& qw = rz[q.zeile].woerter;
        const bool mal = q.n->wort + 1 < qw.size() && begriff(Begriff::Mal).passt(qw[q.n->wort + 1]);
        const bool nummer = rz[q.zeile].posnr && q.n->wort == 0 && !(q.zeile == i && werteZeile) && !mal;
        // A credit's quantity carries its sign ("-3 Stk"), its unit price none.
        if (q.n->prozent || q.n->w == 0 || nummer || q.n->cent || mp) continue;
        if (!imTextErlaubt && zahlImText[static_cast<size_t>(&q - zahlen.data())]) continue;
        for (const stelle& p : zahlen) {
          if (&p == &q || p.n->prozent || (p.n->nk < 2 && !p.n->cent) || (q.n->w < 0 && p.n->w < 0) || mp) continue;
          if (!imTextErlaubt && zahlImText[static_cast<size_t>(&p - zahlen.data())]) continue;
          if (mengeMalPreis(q.n->w, p.n->w, betrag, jeEins)) mp = std::pair{q, p};
        }
      }
    }
  }
  // The amount as the product of the last three numbers in their own columns
  // of its line (count × factor × fee, count × days × daily rate), the count
  // a whole number first. It stands where no two numbers give the amount, or
  // where the two that do take a number with decimals (the factor) as the
  // quantity, or read a price per 10, 100 or 1,000.
  std::optional<dreiZahlen> drei;
  {
    std::vector<const zahl*> eigene;
    for (size_t k = 0; k < zahlen.size(); ++k) {
      const zahl& n = *zahlen[k].n;
      if (zahlen[k].zeile == i && !zahlImText[k] && !n.prozent && !n.cent && n.w > 0) eigene.push_back(&n);
    }
    if (eigene.size() >= 3) {
      const zahl& a = *eigene[eigene.size() - 3];
      const zahl& b = *eigene[eigene.size() - 2];
      const zahl& c = *eigene[eigene.size() - 1];
      const __int128 produkt = static_cast<__int128>(a.w) * b.w * c.w;
      const __int128 teiler = static_cast<__int128>(Skala) * Skala * Skala / 100;
      if (!(l.posnr && a.wort == 0) && a.nk == 0 && (b.nk >= 2 || c.nk >= 2) &&
          static_cast<int64_t>((produkt + teiler / 2) / teiler) == betrag) {
        drei = dreiZahlen{&a, &b, &c};
      }
    }
  }
  if (drei && mp) {
    // Two whole numbers that give the amount stand, unless the second counts days.
    const bool ganz = mp->first.n->nk == 0 && mengeMalPreis(mp->first.n->w, mp->second.n->w, betrag, true);
    // A count of one beside the two that give the amount is a tie: the
    // count's title must name the quantity and the factor's must not.
    const bool gleich = drei->anzahl->w == Skala && mp->first.n != drei->anzahl && mp->second.n != drei->anzahl;
    const bool mengentitel = hatRolle(rollenEinesTeils(titelUeber(*drei->anzahl)), Rolle::Menge) &&
                             !hatRolle(rollenEinesTeils(titelUeber(*drei->zweite)), Rolle::Menge);
    if ((ganz && zeitraumUeber(*drei->zweite).empty()) || (gleich && !mengentitel && zeitraumUeber(*drei->zweite).empty())) {
      drei.reset();
    }
  }
  if (drei) mp.reset();
  // The text's phrase wins where the columns' numbers read otherwise (a code
  // as quantity, a price per 1,000 as the price of one).
  if (mp && ausText && (zahlText(mp->first.n->w) != ausText->menge || preisText(mp->second.n->w) != ausText->einzelpreis)) {
    mp.reset();
  }
  if (mp || drei) ausText.reset();
  return {mp, drei, ausText};
}

// Quantity, unit and unit price of the item from what makes its amount; the
// words they take (`weg`) are no part of its description.
void mengeUndPreisEintragen(const std::vector<rzeile>& rz, size_t i, const positionsblock& b,
                            const std::vector<stelle>& zahlen, const std::vector<char>& zahlImText, const faktoren& f,
                            int64_t betrag, rechenpos& pos, std::set<std::pair<size_t, size_t>>& weg) {
  const size_t von = b.von, bis = b.bis;
  const auto& mp = f.mp;
  const auto& drei = f.drei;
  const auto& ausText = f.ausText;
  auto zeitraumUeber = [&](const zahl& n) { return zeitraumDerSpalte(rz, i, von, n); };
  if (mp) {
    pos.mengeMalPreis = true;
    pos.p.menge = zahlText(mp->first.n->w);
    pos.p.einzelpreis = preisText(mp->second.n->w);
    // A price per 10, 100 or 1,000 units is the price of one divided by
    // them, where four decimals hold it.
    int64_t basis = 0;
    // Whether the item's lines print the basis ("je 100", "100 l", "€/100")
    // beside the quantity's own word.
    auto basisGedruckt = [&](int64_t je) {
      const std::string soll = std::to_string(je);
      for (size_t j = von; j < bis; ++j) {
        for (size_t k = 0; k < rz[j].woerter.size(); ++k) {
          if (j == mp->first.zeile && k == mp->first.n->wort) continue;
          std::string ziffern;
          for (char c : rz[j].woerter[k]) {
            if (c >= '0' && c <= '9') ziffern.push_back(c);
          }
          if (ziffern == soll) return true;
        }
      }
      return false;
    };
    if (!mengeMalPreis(mp->first.n->w, mp->second.n->w, betrag, true)) {
      for (int64_t je : {10, 100, 1000}) {
        const __int128 produkt = static_cast<__int128>(mp->first.n->w) * mp->second.n->w;
        const __int128 teiler = static_cast<__int128>(Skala) * Skala / 100 * je;
        if (std::abs(static_cast<int64_t>((produkt + teiler / 2) / teiler) - betrag) > 1) continue;
        // On a scan a quantity of digits alone beside a price whose basis
        // no line of the item prints lost its decimal comma ("143" for
        // 1,43 m²): the price stays as printed.
        const std::string& mengeWort = rz[mp->first.zeile].woerter[mp->first.n->wort];
        if (rz[mp->first.zeile].z->ocr && mp->first.n->nk == 0 && mp->first.n->w >= je * Skala &&
            mengeWort.find_first_not_of("0123456789") == std::string::npos && !basisGedruckt(je)) {
          pos.p.menge = zahlText(mp->first.n->w / je);
          pos.mengeGedruckt = mengeWort;
          break;
        }
        if (mp->second.n->w % je == 0) pos.p.einzelpreis = preisText(mp->second.n->w / je);
        basis = je;
        break;
      }
    }
    weg.insert({mp->first.zeile, mp->first.n->wort});
    weg.insert({mp->second.zeile, mp->second.n->wort});
    // The word that leads the price ("2 x 100,00", "Stk à 7,14", "à 3,57"
    // under the text) and a times sign after the count ("5 X Kaffee") are no text.
    const std::vector<std::string>& pw = rz[mp->second.zeile].woerter;
    if (mp->second.n->wort > 0 && begriff(Begriff::PreisVorsatz).passt(pw[mp->second.n->wort - 1])) {
      weg.insert({mp->second.zeile, mp->second.n->wort - 1});
    }
    const std::vector<std::string>& qw = rz[mp->first.zeile].woerter;
    if (mp->first.n->wort + 1 < qw.size() && begriff(Begriff::Mal).passt(qw[mp->first.n->wort + 1])) {
      weg.insert({mp->first.zeile, mp->first.n->wort + 1});
    }
    if (mp->second.n->cent && mp->second.n->wort + 1 < rz[mp->second.zeile].woerter.size()) {
      weg.insert({mp->second.zeile, mp->second.n->wort + 1});
    }
    const rzeile& ql = rz[mp->first.zeile];
    const size_t nach = mp->first.n->wort + 1;
    // A long word is a unit only in a cell of the quantity and it ("93 Buchungsmonate").
    auto zelleAllein = [&] {
      const auto& t = ql.teil;
      return nach < t.size() && t[nach] == t[nach - 1] && (nach + 1 == t.size() || t[nach + 1] != t[nach]) &&
             (nach == 1 || t[nach - 2] != t[nach]);
    };
    if (nach < ql.woerter.size() &&
        (buchstaben(ql.woerter[nach]) || passt(tabellenMuster().einheitwort, ql.woerter[nach])) &&
        (ql.woerter[nach].size() <= 10 || zelleAllein()) &&
        !zahlLesen(ql.woerter[nach]) && !begriff(Begriff::Mal).passt(ql.woerter[nach]) && !begriff(Begriff::JeStueck).passt(ql.woerter[nach])) {
      pos.p.einheit = ql.woerter[nach];
      weg.insert({mp->first.zeile, nach});
    }
    // A column of weights or areas names the unit after its title ("Netto t",
    // "Fläche m²"): the header is the nearest line of three or more cells
    // without numbers above the item, the title the one over the quantity.
    const zahl& q = *mp->first.n;
    if (pos.p.einheit.empty() && q.wort < ql.teil.size() && ql.teil[q.wort] < ql.z->teile.size()) {
      const Teil& zelle = ql.z->teile[ql.teil[q.wort]];
      for (size_t k = von; k-- > 0 && von - k <= KopfAbstand && rz[k].z->seite == ql.z->seite;) {
        if (!rz[k].zahlen.empty() || rz[k].z->teile.size() < 3) continue;
        const Teil* titel = nullptr;
        double beste = 0;
        for (const Teil& t : rz[k].z->teile) {
          const double u = std::min(t.X + t.B, zelle.X + zelle.B) - std::max(t.X, zelle.X);
          if (u > beste) {
            beste = u;
            titel = &t;
          }
        }
        const std::string_view text = titel ? trimmen(titel->Text) : std::string_view();
        const size_t blank = text.rfind(' ');
        if (blank != std::string_view::npos && !begriff(Begriff::Mal).passt(text.substr(blank + 1)) &&
            passt(tabellenMuster().einheitwort, text.substr(blank + 1))) {
          pos.p.einheit = std::string(text.substr(blank + 1));
        }
        break;
      }
    }
    // A price per 1,000 with its basis in a cell of its own ("je 1.000
    // Stück") beside a run inside the text: the basis is no text, the run
    // stays where it is printed ("Auflage 5.000 Stück").
    const auto mengeStelle = std::find_if(zahlen.begin(), zahlen.end(), [&](const stelle& st) { return st.n == mp->first.n; });
    const bool laufImText = mp->first.zeile != i || (mengeStelle != zahlen.end() && zahlImText[static_cast<size_t>(mengeStelle - zahlen.begin())]);
    for (size_t j = von; basis != 0 && laufImText && j < bis; ++j) {
      const std::vector<std::string>& w = rz[j].woerter;
      for (size_t k = 0; k + 1 < w.size(); ++k) {
        if (!begriff(Begriff::Preisbasis).passt(w[k])) continue;
        const auto n = zahlLesen(w[k + 1]);
        if (!n || n->w != basis * Skala) continue;
        weg.insert({j, k});
        weg.insert({j, k + 1});
        if (k + 2 < w.size() && buchstaben(w[k + 2]) && !zahlLesen(w[k + 2])) weg.insert({j, k + 2});
        const zahl& lauf = *mp->first.n;
        weg.erase({mp->first.zeile, lauf.wort});
        if (lauf.wort + 1 < rz[mp->first.zeile].woerter.size() && rz[mp->first.zeile].woerter[lauf.wort + 1] == pos.p.einheit) {
          weg.erase({mp->first.zeile, lauf.wort + 1});
        }
        basis = 0;
        break;
      }
    }
  } else if (drei) {
    pos.mengeMalPreis = true;
    for (const zahl* n : {drei->anzahl, drei->zweite, drei->dritte}) weg.insert({i, n->wort});
    const zahl& zweite = *drei->zweite;
    const std::string zeitraum = zeitraumUeber(zweite);
    if (!zeitraum.empty()) {
      pos.p.menge = drei->anzahl->genau().Mal(zweite.genau()).String();
      pos.p.einheit = zeitraum;
      pos.p.einzelpreis = drei->dritte->genau().Text(2);
    } else {
      pos.p.menge = drei->anzahl->genau().String();
      pos.p.einzelpreis = zweite.genau().Mal(drei->dritte->genau()).Text(2);
    }
  } else if (ausText) {
    pos.mengeMalPreis = true;
    pos.p.menge = ausText->menge;
    pos.p.einzelpreis = ausText->einzelpreis;
    pos.p.einheit = ausText->einheit;
  } else {
    pos.p.menge = std::string(1, '1');
    pos.p.einzelpreis = pos.p.netto;
    // A count with a times sign before the text ("3 x Brezel") and no price:
    // the price of one is the amount's share, where that is whole cents.
    const std::vector<std::string>& w = rz[von].woerter;
    const auto n = w.size() > 2 && begriff(Begriff::Mal).passt(w[1]) ? zahlLesen(w[0]) : std::nullopt;
    if (n && n->nk == 0 && n->w > 0 && betrag % (n->w / Skala) == 0) {
      pos.p.menge = zahlText(n->w);
      pos.p.einzelpreis = centText(betrag / (n->w / Skala));
      weg.insert({{von, 0}, {von, 1}});
    }
  }
}

// The description: the words of the item's lines that are none of its
// numbers, codes and units (`weg`), cell by cell where the row is set in cells.
void beschreibungLesen(const std::vector<rzeile>& rz, size_t i, const positionsblock& b, const faktoren& f,
                       rechenpos& pos, std::set<std::pair<size_t, size_t>>& weg) {
  const size_t von = b.von, bis = b.bis;
  const bool werteZeile = b.werteZeile, mitMengenzeile = b.mitMengenzeile;
  const auto& mp = f.mp;
  auto imText = [&](size_t j, const zahl& n) { return zahlImTextVon(rz, j, n); };
  // The line of quantity and price under the amount is no part of the text.
  if (mitMengenzeile) {
    for (size_t w = 0; w < rz[i + 1].woerter.size(); ++w) weg.insert({i + 1, w});
  }
  // Numbers in the columns of amounts, rates and codes are no part of the
  // description; numbers inside the text are ("Sekt 0,75 l").
  for (size_t j = von; j < bis; ++j) {
    for (const zahl& n : rz[j].zahlen) {
      if (imText(j, n) || (b.nurTextDarueber && j < i)) continue;
      if (n.prozent && pos.satz.empty()) pos.satz = zahlText(n.w);
      if (n.prozent || n.nk >= 2 || n.cent) weg.insert({j, n.wort});
      if (n.prozent && n.wort + 1 < rz[j].woerter.size() && rz[j].woerter[n.wort + 1].starts_with("%")) {
        weg.insert({j, n.wort + 1});
      }
    }
  }
  const rzeile& erste = rz[von];
  size_t codeWort = 0;
  if (erste.posnr && !(mp && mp->first.zeile == von && mp->first.n->wort == 0) && !weg.contains({von, 0})) {
    pos.p.nr = std::string(ohnePunkt(erste.woerter.front()));
    weg.insert({von, 0});
    codeWort = 1;
  }
  // An article code in front of the text: capitals and digits, or a long
  // number. In a row set in cells a number that begins the text in its cell
  // is text ("50667 Köln – 45127 Essen"); it is a code in a cell of its own.
  auto zifferncodeImText = [&](size_t w) {
    const std::string& c = erste.woerter[w];
    if (erste.z->teile.size() < 2 || w >= erste.teil.size() || !std::all_of(c.begin(), c.end(), ziffer)) return false;
    for (size_t x = w + 1; x < erste.woerter.size() && x < erste.teil.size() && erste.teil[x] == erste.teil[w]; ++x) {
      if (buchstaben(erste.woerter[x])) return true;
    }
    return false;
  };
  if (erste.woerter.size() > codeWort + 1 && artikelcode(erste.woerter[codeWort]) &&
      !weg.contains({von, codeWort}) && !zifferncodeImText(codeWort)) {
    pos.p.artikel = erste.woerter[codeWort];
    weg.insert({von, codeWort});
  }
  std::string beschreibung;
  for (size_t j = von; j < bis; ++j) {
    // A line of values under the item's text holds none of it.
    if (j == i && werteZeile && von < i) continue;
    std::string zeilentext;
    // A row set in cells: the text cells, numbers inside the text kept; a
    // cell whose words were all read as values (quantity, price, amount,
    // position number, code) belongs to another column.
    // Text over a line of values holds none of them: all its cells are text.
    const bool zellen = rz[j].z->teile.size() >= 2 && !(b.nurTextDarueber && j < i);
    if (zellen) {
      zeile textzellen = *rz[j].z;
      std::vector<bool> wert(textzellen.teile.size(), true);
      for (size_t w = 0; w < rz[j].woerter.size() && w < rz[j].teil.size(); ++w) {
        const std::string& wort = rz[j].woerter[w];
        if (!weg.contains({j, w}) && !begriff(Begriff::Waehrung).passt(wort) && wort != "%") wert[rz[j].teil[w]] = false;
      }
      bool nrWeg = false;
      std::vector<Teil> behalten;
      for (size_t t = 0; t < textzellen.teile.size(); ++t) {
        // A cell after the text that holds only a period ("Dezember 2023")
        // stands in a column of its own, not in the item's text.
        if (!wert[t] && !behalten.empty() && suchen(tabellenMuster().zeitraumZelle, einfach(textzellen.teile[t].Text))) {
          continue;
        }
        if (!wert[t]) {
          // A count and its times sign before the text ("1 X Brezel", "1 | X
          // Brezel") are no text.
          const auto erstes = std::find(rz[j].teil.begin(), rz[j].teil.end(), t);
          std::string& text = textzellen.teile[t].Text;
          for (size_t w = static_cast<size_t>(erstes - rz[j].teil.begin()), n = 0; w < rz[j].woerter.size() && n < 2; ++w, ++n) {
            const std::string& x = rz[j].woerter[w];
            const bool mal = begriff(Begriff::Mal).passt(x);
            if (rz[j].teil[w] != t || !weg.contains({j, w}) || (!mal && n > 0) || !std::string_view(text).starts_with(x) ||
                (!mal && (w + 1 >= rz[j].woerter.size() || !begriff(Begriff::Mal).passt(rz[j].woerter[w + 1])))) {
              break;
            }
            text = std::string(trimmen(std::string_view(text).substr(x.size())));
          }
          behalten.push_back(std::move(textzellen.teile[t]));
        } else if (t == 0) {
          nrWeg = true;
        }
      }
      textzellen.teile = std::move(behalten);
      positionstext t = positionsTextLesen(textzellen, j == von && rz[von].posnr && !nrWeg, true);
      if (pos.p.artikel.empty()) pos.p.artikel = std::move(t.artikel);
      zeilentext = std::move(t.text);
    }
    for (size_t w = 0; !zellen && w < rz[j].woerter.size(); ++w) {
      const std::string& wort = rz[j].woerter[w];
      // A percent sign stays with a number of the text ("12 % der Gagen").
      const bool prozentImText = wort == "%" && w > 0 && !weg.contains({j, w - 1});
      if (weg.contains({j, w}) || begriff(Begriff::Waehrung).passt(wort) || (wort == "%" && !prozentImText)) continue;
      if (!zeilentext.empty()) zeilentext += ' ';
      zeilentext += wort;
    }
    if (zeilentext.empty()) continue;
    if (!beschreibung.empty()) beschreibung += '\n';
    beschreibung += zeilentext;
  }
  pos.p.beschreibung = beschreibung;
}

}  // namespace

rechenpos positionLesen(const std::vector<rzeile>& rz, size_t i, std::optional<size_t> vorige, size_t naechste,
                        std::optional<int64_t> nettoCent) {
  const rzeile& l = rz[i];
  const positionsblock b = blockFinden(rz, i, vorige, naechste);
  rechenpos pos;
  pos.z = l.z;
  const zahl& gedruckt = l.zahlen[static_cast<size_t>(l.rand)];
  const int64_t betrag = nettoCent.value_or(cent(gedruckt));
  pos.netto = betrag;
  pos.p.netto = centText(betrag);
  std::vector<stelle> zahlen;
  std::vector<char> zahlImText;  // per number: inside the text (asked once, the search below asks often)
  for (size_t j = b.von; j < b.bis; ++j) {
    for (const zahl& n : rz[j].zahlen) {
      if (j == i && &n == &gedruckt) continue;
      if (zahlen.size() < HoechstensZahlen) {
        zahlen.push_back({j, &n});
        // A line of values holds no text ("1 Btl x 11,49 11,49"), the text over it no value.
        zahlImText.push_back(b.nurTextDarueber ? j < i : j == i && b.werteZeile ? false : zahlImTextVon(rz, j, n));
      }
    }
  }
  const faktoren f = faktorenFinden(rz, i, b, zahlen, zahlImText, betrag);
  std::set<std::pair<size_t, size_t>> weg;  // (line, word) not part of the description
  weg.insert({i, gedruckt.wort});
  mengeUndPreisEintragen(rz, i, b, zahlen, zahlImText, f, betrag, pos, weg);
  beschreibungLesen(rz, i, b, f, pos, weg);
  return pos;
}

}  // namespace zelto::erkennung::rechnen
