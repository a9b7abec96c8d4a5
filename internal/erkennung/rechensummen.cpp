// Totals, VAT table and deductions of the arithmetic reading.
//
// The search is bounded. The totals are looked for among at most
// `HoechstensKandidaten` (120) amounts: those on lines with a totals word, then
// the last ones of the document, whatever its length. With one rate, pairs of
// them against at most `HoechstensSaetze` (8) rates, the gross amount looked up
// by value: 120 × 120 × 8 = 115,200 comparisons; where net, VAT and rate are
// named on their lines, at most 12 lines after the VAT are added up for
// charges without VAT before the gross amount. A VAT table: at most 120 × 120
// × 8 row candidates once more, of which at most `HoechstensSteuerzeilen` (12)
// rows are kept and every run of consecutive rows (78) is summed and looked up.
// VAT contained in the gross: 120 × 8 × 120. On scanned pages the same once
// more with one-digit variants (at most 240 candidates: four times the
// above), whether or not some totals add up as printed. So the worst case, 40 pages with 2,000
// amounts, costs the same search as one page; what grows with the document is
// the linear pass over its lines (rechenzeilen.cpp) and over the item lines.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung::rechnen {

namespace {

bool ratenzeile(const rzeile& l, int64_t satz100) {
  if (l.fremdprozent) return false;
  for (const zahl& n : l.zahlen) {
    if (n.prozent && n.w / 100 == satz100) return true;
  }
  return false;
}

// A VAT table's rate printed without its sign, in a column of its own left
// of the row's base and VAT ("A   19,00   78,67   14,95   93,62" under a
// receipt, the "%" in the header).
bool satzAlsZahl(const rzeile& l, int64_t satz100, const zahl* basis, const zahl* steuer) {
  if (l.fremdprozent) return false;
  for (const zahl& n : l.zahlen) {
    if (&n == basis || &n == steuer || n.prozent || n.w != satz100 * 100) continue;
    if (n.wort < basis->wort && n.wort < steuer->wort) return true;
  }
  return false;
}

// A scanned VAT row whose printed rate lost or changed one digit ("A 1%"
// for "A 19 %", "8%" for "7 %"): the rate it may have been printed as. Only
// a whole rate; the row's base and VAT must then agree with it to the cent.
bool satzVerlesen(const rzeile& l, int64_t satz100) {
  if (!l.z->ocr || l.fremdprozent || satz100 <= 0 || satz100 % 100 != 0 || ratenzeile(l, satz100)) return false;
  const std::string soll = std::to_string(satz100 / 100);
  auto einZeichenAnders = [&](const std::string& ist) {
    if (ist.size() == soll.size()) {
      size_t anders = 0;
      for (size_t i = 0; i < ist.size(); ++i) anders += ist[i] != soll[i] ? 1 : 0;
      return anders == 1;
    }
    if (ist.size() + 1 != soll.size()) return false;
    for (size_t weg = 0; weg < soll.size(); ++weg) {
      if (soll.substr(0, weg) + soll.substr(weg + 1) == ist) return true;
    }
    return false;
  };
  for (const zahl& n : l.zahlen) {
    if (!n.prozent || n.w <= 0 || n.w % Skala != 0) continue;
    if (einZeichenAnders(std::to_string(n.w / Skala))) return true;
  }
  return false;
}

}  // namespace

std::vector<int64_t> saetzeFinden(const std::vector<rzeile>& rz) {
  std::vector<int64_t> saetze = {1900, 700};
  for (const rzeile& l : rz) {
    if (l.fremdprozent) continue;
    for (const zahl& n : l.zahlen) {
      if (!n.prozent || n.w <= 0 || n.w > 30 * Skala || n.nk > 2) continue;
      const int64_t s100 = n.w / 100;
      if (std::find(saetze.begin(), saetze.end(), s100) == saetze.end() && saetze.size() < HoechstensSaetze) {
        saetze.push_back(s100);
      }
    }
  }
  return saetze;
}

std::vector<kandidat> kandidatenFinden(const std::vector<rzeile>& rz) {
  std::vector<kandidat> kand, spaet;
  for (size_t i = 0; i < rz.size(); ++i) {
    const rzeile& l = rz[i];
    const bool wort = l.netto || l.steuer || l.brutto || l.enthalten;
    for (const zahl& n : l.zahlen) {
      if (!geld(n)) continue;
      (wort ? kand : spaet).push_back({cent(n), i, &n, false});
    }
  }
  if (kand.size() > HoechstensKandidaten) kand.erase(kand.begin(), kand.end() - HoechstensKandidaten);
  for (size_t k = spaet.size(); k-- > 0 && kand.size() < HoechstensKandidaten;) kand.push_back(spaet[k]);
  std::sort(kand.begin(), kand.end(), [](const kandidat& a, const kandidat& b) {
    return a.zeile != b.zeile ? a.zeile < b.zeile : a.n->wort < b.n->wort;
  });
  return kand;
}

namespace {

// The search for the totals: every reading of net, VAT and gross among the
// amount candidates `ks` scored, the best kept.
struct summensuche {
  const std::vector<rzeile>& rz;
  const std::vector<kandidat>& ks;
  std::vector<int64_t> saetze;
  // The rates printed on lines with a VAT word: a document of several rates
  // is not read as one of them alone.
  std::set<int64_t> steuersaetze;
  std::unordered_multimap<int64_t, size_t> nachWert;
  summenwahl beste;
  // Every reading that holds, the best of each set of totals: the choice over
  // the whole document weighs them against each other (vorDenAbzuegen).
  std::vector<summenwahl> lesungen;
  // The sign of the totals sought: +1 for an invoice, −1 for a credit note,
  // whose net, VAT and gross are all negative. Only totals that share one
  // sign are read; that a credit is negative vetoes nothing.
  int64_t vz = 1;

  summensuche(const std::vector<rzeile>& zeilen, const std::vector<kandidat>& kandidaten)
      : rz(zeilen), ks(kandidaten), saetze(saetzeFinden(zeilen)) {
    for (const rzeile& l : rz) {
      if (!l.steuer || l.enthalten || l.fremdprozent) continue;
      for (const zahl& n : l.zahlen) {
        if (n.prozent && n.w > 0 && n.w <= 30 * Skala) steuersaetze.insert(n.w / 100);
      }
    }
    for (size_t i = 0; i < ks.size(); ++i) nachWert.emplace(ks[i].c, i);
  }

  bool auf(const kandidat& k, bool rzeile::*rolle) const { return rz[k.zeile].*rolle; }
  bool satzAuf(const kandidat& k, int64_t satz100) const { return ratenzeile(rz[k.zeile], satz100); }

  // A reading with its score; it becomes the best where it scores higher
  // (or as well, lower on the page), a tie between other totals noted.
  void bewerten(std::string_view regel, summenwahl w, int punkte) {
    w.regel = regel;
    // Repaired amounts, each counted once (the net amount of one rate is its row's base too).
    std::set<const kandidat*> repariert;
    for (const kandidat* k : {w.n, w.v, w.g}) {
      if (k && k->repariert) repariert.insert(k);
    }
    for (const steuerpaar& p : w.paare) {
      for (const kandidat* k : {p.basis, p.steuer}) {
        if (k && k->repariert) repariert.insert(k);
      }
    }
    const int reparaturen = static_cast<int>(repariert.size());
    if (reparaturen > 1) return;
    w.punkte = punkte - 2 * reparaturen;
    w.reparaturen = reparaturen;
    auto gleich = std::find_if(lesungen.begin(), lesungen.end(), [&](const summenwahl& l) {
      return l.netto == w.netto && l.steuer == w.steuer && l.brutto == w.brutto;
    });
    if (gleich == lesungen.end() && lesungen.size() < HoechstensLesungen) {
      lesungen.push_back(w);
    } else if (gleich != lesungen.end() && w.punkte > gleich->punkte) {
      *gleich = w;
    }
    if (w.punkte < beste.punkte) return;
    const bool andere = w.netto != beste.netto || w.steuer != beste.steuer || w.brutto != beste.brutto;
    const bool gleichAuf = w.punkte == beste.punkte && beste.g && andere;
    const size_t gz = w.g ? w.g->zeile : 0, bz = beste.g ? beste.g->zeile : 0;
    // The same totals read on a row of the items that prints them too (a
    // single item's net, VAT and gross): the totals stand below the items.
    auto oben = [](const summenwahl& x) {
      size_t z = x.g ? x.g->zeile : 0;
      for (const kandidat* k : {x.n, x.v}) z = k ? std::min(z, k->zeile) : z;
      return z;
    };
    if (w.punkte > beste.punkte || (!andere && gz == bz && oben(w) > oben(beste))) {
      beste = std::move(w);
    } else if (gz > bz) {
      w.mehrdeutig = beste.mehrdeutig || gleichAuf;
      beste = std::move(w);
    } else {
      beste.mehrdeutig = beste.mehrdeutig || gleichAuf;
    }
  }

  void einSatz() {
    // One rate: net, VAT and gross.
    for (const kandidat& n : ks) {
      if (n.c * vz <= 0) continue;
      for (const kandidat& v : ks) {
        if (&v == &n || v.c * vz <= 0 || v.c * vz >= n.c * vz || auf(v, &rzeile::fremdprozent)) continue;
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
            bewerten(regel::EinSatz, {0, &n, &v, &g, {{&n, &v, satz, n.c, v.c}}, false, n.c, v.c, g.c, 2}, p);
          }
          // Charges without VAT between the VAT and the gross amount (fees laid
          // out for the buyer): the lines right after the VAT line whose
          // amounts with net and VAT make the gross amount below them. Only
          // with the three totals named and the rate on the VAT line.
          if (!auf(n, &rzeile::netto) || !auf(v, &rzeile::steuer) || !satzAuf(v, satz) || v.zeile <= n.zeile ||
              v.zeile > n.zeile + 3 || auf(v, &rzeile::brutto) || steuersaetze.size() > 1) {
            continue;
          }
          int64_t zusatz = 0;
          size_t posten = 0, erste = v.zeile + 1;
          // A gross subtotal (net + VAT) printed right after the VAT, before
          // the charges: the total below them is the invoice's, and
          // outweighs the subtotal as its gross amount.
          bool zwischensumme = false;
          for (size_t i = v.zeile + 1; i < rz.size() && i <= v.zeile + 12; ++i) {
            const rzeile& l = rz[i];
            if (l.rand < 0) {
              if (!l.zahlen.empty()) break;
              continue;  // a heading over the charges ("zzgl. Auslagen ohne USt")
            }
            const int64_t c = cent(l.zahlen[static_cast<size_t>(l.rand)]);
            if (posten == 0 && !zwischensumme && l.zwischen && !l.steuer && c == n.c + v.c) {
              zwischensumme = true;
              erste = i + 1;
              continue;
            }
            // A section of its own after the VAT ("II. Fremdleistungen") may
            // close with the sum of its charges: it restates them.
            if (posten > 0 && c == zusatz && l.zwischen && !l.steuer) continue;
            if (l.brutto && !l.steuer) {
              if (posten == 0 || c != n.c + v.c + zusatz) break;
              const kandidat* g = nullptr;
              for (auto [von, bis] = nachWert.equal_range(c); von != bis; ++von) {
                if (ks[von->second].zeile == i) g = &ks[von->second];
              }
              if (!g) break;
              summenwahl w{0, &n, &v, g, {{&n, &v, satz, n.c, v.c}}, false, n.c + zusatz, v.c, c, 2};
              w.ohneSteuer = zusatz;
              w.ohneSteuerVon = erste;
              w.ohneSteuerBis = i;
              bewerten(regel::OhneSteuerNachDerSteuer, std::move(w), (zwischensumme ? 14 : 9) + (diff == 0 ? 1 : 0));
              break;
            }
            if (l.netto || l.steuer || l.brutto || l.zwischen || l.abzug || l.fremdprozent || c <= 0) break;
            zusatz += c;
            ++posten;
          }
        }
      }
    }
  }

  void steuertabelle() {
    // A VAT table: rows of rate, base and VAT (or rate, gross and contained
    // VAT, as under a receipt), one per line, whose sums are the totals.
    std::vector<steuerpaar> zeilen;
    for (size_t i = 0; i < ks.size() && zeilen.size() < HoechstensSteuerzeilen; ++i) {
      const kandidat& v = ks[i];
      if (v.c * vz <= 0 || auf(v, &rzeile::fremdprozent)) continue;
      if (!zeilen.empty() && zeilen.back().steuer->zeile == v.zeile) continue;
      for (const kandidat& b : ks) {
        if (&b == &v || b.c * vz <= v.c * vz) continue;
        const bool gleich = b.zeile == v.zeile;
        if (!gleich && (b.zeile + 1 != v.zeile || !auf(v, &rzeile::steuer))) continue;
        std::optional<steuerpaar> zeile;
        int64_t naechste = 2;
        for (int64_t satz : saetze) {
          const bool verlesen = gleich && !satzAuf(v, satz) && satzVerlesen(rz[v.zeile], satz);
          if (!satzAuf(v, satz) && !(gleich && satzAlsZahl(rz[v.zeile], satz, b.n, v.n)) && !verlesen) continue;
          const int64_t alsBasis = std::abs(v.c - steuerVon(b.c, satz));
          if (verlesen) {
            // Base (or gross) and VAT of a misread rate agree with the rate to
            // the cent, or the row is none.
            if (naechste > 0 && alsBasis == 0) {
              zeile = steuerpaar{&b, &v, satz, b.c, v.c};
              naechste = 0;
            } else if (naechste > 0 && v.c == enthalteneSteuer(b.c, satz)) {
              zeile = steuerpaar{&b, &v, satz, b.c - v.c, v.c};
              naechste = 0;
            }
            continue;
          }
          // The row may print its gross beside its VAT ("MwSt 19 % auf 34,51
          // 5,51" under a receipt); the base is their difference. The closer
          // reading wins.
          const int64_t alsBrutto = gleich ? std::abs(v.c - enthalteneSteuer(b.c, satz)) : naechste;
          if (alsBasis < naechste && alsBasis <= alsBrutto) {
            zeile = steuerpaar{&b, &v, satz, b.c, v.c};
            naechste = alsBasis;
          } else if (alsBrutto < naechste) {
            zeile = steuerpaar{&b, &v, satz, b.c - v.c, v.c};
            naechste = alsBrutto;
          }
        }
        if (!zeile) continue;
        zeilen.push_back(*zeile);
        break;
      }
    }
    // Charges outside VAT (a local tax on overnight stays with its
    // percentage): the gross amount may hold one beside the VAT table's sums.
    std::vector<int64_t> ohneSteuer = {0};
    for (const rzeile& l : rz) {
      if (l.fremdprozent && l.rand >= 0 && ohneSteuer.size() < 4) ohneSteuer.push_back(cent(l.zahlen[static_cast<size_t>(l.rand)]));
    }
    // A rate comes once in a table; again only on consecutive VAT lines that
    // each print their own base beside their VAT (the goods and a charge on
    // the total, each taxed on its line: "Versandkosten USt. 19 % auf 4,99 €"),
    // never on item rows that print their rate and VAT.
    auto eigeneBasis = [&](const steuerpaar& p) {
      return p.basis && p.basis->zeile == p.steuer->zeile && rz[p.steuer->zeile].steuer;
    };
    for (size_t a = 0; a < zeilen.size(); ++a) {
      int64_t netto = 0, steuer = 0;
      std::set<int64_t> saetzeDerZeilen;
      for (size_t b = a; b < zeilen.size() && b < a + HoechstensSteuerzeilen; ++b) {
        if (b > a && zeilen[b].steuer->zeile > zeilen[b - 1].steuer->zeile + 3) break;
        const bool wieder = b > a && zeilen[b].steuer->zeile == zeilen[b - 1].steuer->zeile + 1 &&
                            eigeneBasis(zeilen[b]) && eigeneBasis(zeilen[b - 1]);
        if (!saetzeDerZeilen.insert(zeilen[b].satz).second && !wieder) break;
        netto += zeilen[b].b;
        steuer += zeilen[b].v;
        if (b == a) continue;
        for (const int64_t zusatz : ohneSteuer) {
          auto [von, bis] = nachWert.equal_range(netto + steuer + zusatz);
          for (auto it = von; it != bis; ++it) {
            const kandidat& g = ks[it->second];
            if (g.zeile >= zeilen[a].steuer->zeile && g.zeile <= zeilen[b].steuer->zeile) {
              continue;  // the gross of a row, not of the table
            }
            // The totals of the table printed as well (a repaired reading is no print of them).
            const kandidat* n = nullptr;
            for (auto [nv, nb] = nachWert.equal_range(netto + zusatz); nv != nb; ++nv) {
              if (!ks[nv->second].repariert) n = &ks[nv->second];
            }
            const kandidat* v = nullptr;
            for (auto [vv, vb] = nachWert.equal_range(steuer); vv != vb; ++vv) {
              if (!ks[vv->second].repariert) v = &ks[vv->second];
            }
            const int zahl = static_cast<int>(b - a + 1);
            const int p = 8 + zahl + (auf(g, &rzeile::brutto) ? 3 : 0) + (n ? 1 : 0) + (v ? 1 : 0) - (zusatz ? 1 : 0);
            std::vector<steuerpaar> paare(zeilen.begin() + static_cast<long>(a), zeilen.begin() + static_cast<long>(b + 1));
            summenwahl w{0, n, v, &g, std::move(paare), false, netto + zusatz, steuer, g.c, zahl + 1};
            w.abgabe = zusatz;
            bewerten(regel::Steuertabelle, std::move(w), p);
          }
        }
      }
    }
  }

  void bruttopreise() {
    // Gross prices: the VAT contained in the gross amount.
    for (const kandidat& v : ks) {
      if (v.c * vz <= 0 || !auf(v, &rzeile::enthalten) || auf(v, &rzeile::fremdprozent)) continue;
      for (int64_t satz : saetze) {
        if (!satzAuf(v, satz)) continue;
        for (const kandidat& g : ks) {
          if (g.c * vz <= v.c * vz || std::abs(v.c - enthalteneSteuer(g.c, satz)) > 1) continue;
          const int p = 7 + (auf(g, &rzeile::brutto) ? 3 : 0);
          bewerten(regel::EnthalteneSteuer, {0, nullptr, &v, &g, {{nullptr, &v, satz, g.c - v.c, v.c}}, true, g.c - v.c, v.c, g.c, 1}, p);
        }
      }
    }
  }

  void bruttopreiseMehrererSaetze() {
    // Gross prices at several rates: consecutive lines of VAT contained, one per
    // rate ("enthaltene MwSt. 19 %", "… 7 %"), below or above the gross amount,
    // and beside them the share exempt from VAT ("steuerfrei … 277,00"). The
    // gross amount less that share contains their VAT: their sum lies between
    // the VAT it would contain at the lowest and at the highest of their rates
    // (at one rate, that VAT to the cent). The bases are the items' to confirm
    // (rechnerisch.cpp), here estimated from each row's VAT; the exempt share
    // is a row of rate 0.
    std::vector<steuerpaar> enthalten;
    for (const kandidat& v : ks) {
      const rzeile& l = rz[v.zeile];
      // Its amount at the right edge (a repaired one may have been no amount as read).
      const zahl* amRand = l.rand >= 0 ? &l.zahlen[static_cast<size_t>(l.rand)] : nullptr;
      if (v.repariert && !amRand && !l.zahlen.empty() && &l.zahlen.back() == v.n) amRand = v.n;
      if (v.c * vz <= 0 || !l.enthalten || l.fremdprozent || amRand != v.n) continue;
      if (!enthalten.empty() && v.zeile > enthalten.back().steuer->zeile + 3) {
        if (enthalten.size() >= 2) break;
        enthalten.clear();
      }
      std::optional<int64_t> satz;
      for (int64_t s : saetze) {
        if (satzAuf(v, s)) satz = satz ? -1 : s;
      }
      if (!satz || *satz <= 0) continue;
      if (std::any_of(enthalten.begin(), enthalten.end(), [&](const steuerpaar& p) { return p.satz == *satz; })) continue;
      enthalten.push_back({nullptr, &v, *satz, v.c * 10000 / *satz, v.c});
      if (enthalten.size() >= HoechstensSteuerzeilen) break;
    }
    if (enthalten.empty()) return;
    const size_t erste = enthalten.front().steuer->zeile, letzte = enthalten.back().steuer->zeile;
    const kandidat* frei = nullptr;
    for (const kandidat& k : ks) {
      const rzeile& l = rz[k.zeile];
      if (k.zeile + 3 < erste || k.zeile > letzte + 3 || l.enthalten || l.rand < 0 || &l.zahlen[static_cast<size_t>(l.rand)] != k.n ||
          k.c * vz <= 0) {
        continue;
      }
      bool befreit = false;
      for (const std::string& w : l.woerter) {
        const std::string k = klein(w);
        befreit = befreit || begriff(Begriff::Steuerbefreit).passt(std::string_view(k).substr(0, k.find_last_not_of("().,:;") + 1));
      }
      if (befreit) frei = frei ? nullptr : &k;
    }
    if (enthalten.size() < 2 && !frei) return;
    int64_t summe = 0, tief = enthalten[0].satz, hoch = enthalten[0].satz;
    for (const steuerpaar& p : enthalten) {
      summe += p.v;
      tief = std::min(tief, p.satz);
      hoch = std::max(hoch, p.satz);
    }
    const int64_t befreitC = frei ? frei->c : 0;
    for (const kandidat& g : ks) {
      if ((g.zeile >= erste && g.zeile <= letzte) || &g == frei || g.c * vz <= befreitC * vz) continue;
      if (g.zeile + 15 < erste || g.zeile > letzte + 15) continue;
      const int64_t besteuert = g.c - befreitC;
      if (summe * vz < enthalteneSteuer(besteuert, tief) * vz - 1 || summe * vz > enthalteneSteuer(besteuert, hoch) * vz + 1) continue;
      const int p = 7 + static_cast<int>(enthalten.size()) + (frei ? 1 : 0) + (auf(g, &rzeile::brutto) ? 3 : 0);
      std::vector<steuerpaar> paare = enthalten;
      int64_t basen = 0;
      for (const steuerpaar& q : paare) basen += q.b;
      paare.front().b += besteuert - summe - basen;
      if (frei) paare.push_back({nullptr, frei, 0, befreitC, 0});
      bewerten(regel::EnthalteneSteuerSaetze, {0, nullptr, nullptr, &g, std::move(paare), true, g.c - summe, summe, g.c, 1}, p);
    }
  }
};

}  // namespace

summenwahl summenFinden(const std::vector<rzeile>& rz, const std::vector<kandidat>& ks,
                        std::vector<summenwahl>* lesungen) {
  summensuche s(rz, ks);
  // A credit note's totals are sought where no invoice's hold.
  for (const int64_t vz : {1, -1}) {
    s.vz = vz;
    s.einSatz();
    s.steuertabelle();
    s.bruttopreise();
    s.bruttopreiseMehrererSaetze();
    if (s.beste.g) break;
  }
  if (lesungen) *lesungen = std::move(s.lesungen);
  return s.beste;
}

summenwahl ohneUmsatzsteuer(const std::vector<rzeile>& rz, const std::vector<kandidat>& ks) {
  for (const rzeile& l : rz) {
    if (!l.steuer && !l.enthalten) continue;
    for (const zahl& n : l.zahlen) {
      if (n.w != 0 && (n.prozent || geld(n))) return {};
    }
  }
  int versuche = 0;
  for (auto k = ks.rbegin(); k != ks.rend(); ++k) {
    const kandidat& g = *k;
    const rzeile& l = rz[g.zeile];
    if (g.c == 0 || g.repariert || l.abzug || l.randImText || l.rand < 0 ||
        &l.zahlen[static_cast<size_t>(l.rand)] != g.n) {
      continue;
    }
    // A total under a totals word (a credit's under its own word, "Gutschrift
    // … −339,86"), or one whose deductions below it come to a printed
    // remainder ("Jahresbeitrag …", "abzüglich Guthaben …", "Zu zahlen …").
    const bool summenwort = g.c > 0 ? l.brutto : l.brutto || begriff(Begriff::Umkehr).passt(l.klein);
    if (!summenwort && (g.c < 0 || l.netto || l.steuer || !buchstaben(l.klein) || !abzuegeFinden(rz, g.zeile, g.c).z)) {
      continue;
    }
    if (++versuche > 8) break;
    // Items, not a total printed again above it ("Gesamtsumme", "Summe
    // netto"): a line under a totals word that repeats the total or sums the
    // items above it (a word inside an item's text, "Versicherungssumme", is
    // none). A total of the items with a share deducted below it (what a
    // third party pays) leaves a remainder: the total is the invoice's, the
    // remainder what is payable.
    const std::vector<size_t> posten = positionenFinden(rz, g.zeile, g.c).zeilen;
    int64_t davor = 0;
    bool summenzeile = posten.empty();
    for (size_t k = 0, i = posten.empty() ? g.zeile : posten.front(); i < g.zeile; ++i) {
      const rzeile& p = rz[i];
      const int64_t c = p.rand < 0 ? 0 : cent(p.zahlen[static_cast<size_t>(p.rand)]);
      const bool summe = (p.netto || p.brutto || p.steuer || p.zwischen) && p.rand >= 0 && (c == g.c || c == davor);
      if (k < posten.size() && posten[k] == i) {
        summenzeile = summenzeile || p.abzug || summe;
        davor += c;
        ++k;
      } else {
        // The items' total passed over, a share deducted below it.
        summenzeile = summenzeile || (summe && k > 1 && k < posten.size() && std::abs(g.c) < std::abs(c));
      }
    }
    if (summenzeile) continue;
    summenwahl w{0, &g, nullptr, &g, {}, false, g.c, 0, g.c, 1};
    w.regel = regel::OhneUmsatzsteuer;
    return w;
  }
  return {};
}

std::optional<summenwahl> vorDenAbzuegen(const std::vector<rzeile>& rz, const std::vector<summenwahl>& lesungen,
                                         const summenwahl& w) {
  auto einSatz = [](const summenwahl& l) {
    return l.n && l.v && l.g && l.paare.size() == 1 && !l.enthalten && l.ohneSteuer == 0;
  };
  if (!einSatz(w)) return std::nullopt;
  const size_t rest = std::min({w.n->zeile, w.v->zeile, w.g->zeile});
  // What the lines between the two sets of totals print: a deduction word,
  // their amounts, and the amounts at their right edge.
  auto abgezogen = [&](size_t von, int64_t differenz, int64_t nettoDifferenz) {
    bool wort = false;
    int64_t rechts = 0;
    bool gedruckt = false;
    for (size_t i = von; i < rest; ++i) {
      const rzeile& l = rz[i];
      // A discount between them makes the totals below the invoice's own.
      if (passt(tabellenMuster().nachlass, l.klein) || begriff(Begriff::Skonto).passt(l.klein)) return false;
      wort = wort || l.abzug || begriff(Begriff::Abzugswort).passt(l.klein);
      for (const zahl& n : l.zahlen) {
        if (geld(n) && (std::abs(cent(n)) == differenz || std::abs(cent(n)) == nettoDifferenz)) gedruckt = true;
      }
      if (l.rand >= 0) rechts += std::abs(cent(l.zahlen[static_cast<size_t>(l.rand)]));
    }
    return wort && (gedruckt || rechts == differenz);
  };
  for (const summenwahl& ganz : lesungen) {
    if (!einSatz(ganz) || ganz.reparaturen > 0 || ganz.paare.front().satz != w.paare.front().satz ||
        ganz.brutto <= w.brutto || ganz.netto <= w.netto || !rz[ganz.n->zeile].netto || !rz[ganz.g->zeile].brutto) {
      continue;
    }
    // Net, VAT and gross in this order, within a few lines, above the remainder.
    const size_t n = ganz.n->zeile, v = ganz.v->zeile, g = ganz.g->zeile;
    if (g >= rest || g + 40 < rest || n >= v || v >= g || n + 4 < g) continue;
    if (abgezogen(g + 1, ganz.brutto - w.brutto, ganz.netto - w.netto)) return ganz;
  }
  return std::nullopt;
}

abzuege abzuegeFinden(const std::vector<rzeile>& rz, size_t bruttoZeile, int64_t brutto) {
  abzuege a;
  a.zahlbetrag = brutto;
  struct posten {
    int64_t c;
    const zeile* z;
    bool abzug;
    bool guthaben;  // printed negative, or labelled as a credit to the buyer
    bool beglichen = false, zugabe = false, rueckgeld = false;
    size_t nr = 0;  // its line in rz
  };
  std::vector<posten> folge;
  for (size_t i = bruttoZeile + 1; i < rz.size() && i <= bruttoZeile + AbzugZeilen; ++i) {
    const rzeile& l = rz[i];
    if (l.rand < 0) continue;
    const int64_t c = cent(l.zahlen[static_cast<size_t>(l.rand)]);
    const bool skonto = begriff(Begriff::Skonto).passt(l.klein);
    // An amount printed negative below the gross amount is deducted from it,
    // its label wherever it stands ("abzüglich …" on the line above).
    const bool abzug = (l.abzug || begriff(Begriff::Abzugswort).passt(l.klein) || (c < 0 && brutto > 0)) && !skonto;
    folge.push_back({std::abs(c), l.z, abzug, c < 0 || begriff(Begriff::Guthaben).passt(l.klein),
                     begriff(Begriff::Beglichen).passt(l.klein) && !begriff(Begriff::Zahlbar).passt(l.klein) && !skonto,
                     begriff(Begriff::Zugabe).passt(l.klein), begriff(Begriff::Rueckgeld).passt(l.klein), i});
  }
  // The remainder is the first amount that the gross amount less the
  // deductions above it comes to (0,00 when paid; a credit, kept negative,
  // where more was paid than is owed). Each deduction counts once: where only
  // leaving one out makes the sums agree, it was the same deduction printed
  // twice or the total of the ones above it.
  // A remainder on a line without a deduction word is preferred to one on a
  // deduction line (the second of two equal prepayments is no remainder).
  for (int durchgang = 0; durchgang < 2; ++durchgang) {
  for (size_t r = 1; r < folge.size(); ++r) {
    if (durchgang == 0 && folge[r].abzug) continue;
    std::vector<int64_t> abzug;
    int64_t summe = 0;
    for (size_t j = 0; j < r; ++j) {
      if (folge[j].abzug && folge[j].c > 0) {
        abzug.push_back(folge[j].c);
        summe += folge[j].c;
      }
    }
    if (abzug.empty()) continue;
    // More deducted than the gross comes to a credit only where the line
    // says so; else a deduction was counted twice or an item taken for one.
    auto trifft = [&](int64_t gezahlt) {
      return brutto - gezahlt == folge[r].c || ((folge[r].guthaben || brutto < 0) && gezahlt - brutto == folge[r].c);
    };
    std::optional<int64_t> gezahlt;
    if (trifft(summe)) gezahlt = summe;
    int64_t davor = 0;
    for (size_t j = 0; j < abzug.size() && !gezahlt; ++j) {
      const bool doppelt = (j > 0 && abzug[j] == abzug[j - 1]) || (j > 1 && abzug[j] == davor);
      if (doppelt && trifft(summe - abzug[j])) gezahlt = summe - abzug[j];
      davor += abzug[j];
    }
    if (!gezahlt) continue;
    a.gezahlt = *gezahlt;
    a.zahlbetrag = brutto - *gezahlt;
    a.z = folge[r].z;
    return a;
  }
  }
  // On a scan one of these amounts may be misread ("1.089,08" for 1.089,00,
  // "-1.900,08" for 1.900,00): where, for the first remainder line after
  // the deductions, exactly one of its amounts with exactly one OCR reading
  // (ocrLesarten) makes the gross amount less the deductions come to the
  // remainder, that reading is taken; a repaired remainder keeps its
  // printed text.
  for (size_t r = 1; r < folge.size(); ++r) {
    if (folge[r].abzug) continue;
    std::vector<size_t> abzug;
    int64_t summe = 0;
    for (size_t j = 0; j < r; ++j) {
      if (folge[j].abzug && folge[j].c > 0) {
        abzug.push_back(j);
        summe += folge[j].c;
      }
    }
    if (abzug.empty()) continue;
    int loesungen = 0;
    abzuege gefunden;
    auto pruefen = [&](size_t k, int64_t gezahlt, int64_t rest) {
      if (brutto - gezahlt != rest || ++loesungen > 1) return;
      gefunden.gezahlt = gezahlt;
      gefunden.zahlbetrag = rest;
      gefunden.z = folge[r].z;
      gefunden.gedruckt.clear();
      if (k == r) {
        const rzeile& l = rz[folge[r].nr];
        gefunden.gedruckt = l.woerter[l.zahlen[static_cast<size_t>(l.rand)].wort];
      }
    };
    for (size_t k : abzug) {
      if (!folge[k].z->ocr) continue;
      for (int64_t v : ocrLesarten(folge[k].c)) {
        if (v > 0) pruefen(k, summe - folge[k].c + v, folge[r].c);
      }
    }
    if (folge[r].z->ocr) {
      for (int64_t v : ocrLesarten(folge[r].c)) {
        if (v >= 0) pruefen(r, summe, v);
      }
    }
    if (loesungen == 1) return gefunden;
    break;
  }
  // A receipt settled on the spot prints no remainder: the payment by card or
  // in cash right after the gross amount covers it, together with a tip
  // printed between them, or with the change printed after it. What goes
  // beyond the gross amount is no credit: the invoice is paid.
  int64_t zugabe = 0;
  for (size_t r = 0; r < folge.size(); ++r) {
    const posten& p = folge[r];
    if (p.beglichen) {
      const bool genau = p.c == brutto + zugabe;
      const bool mitRueckgeld = p.c > brutto && r + 1 < folge.size() && folge[r + 1].rueckgeld &&
                                folge[r + 1].c == p.c - brutto;
      if (brutto > 0 && (genau || mitRueckgeld)) {
        a.gezahlt = brutto;
        a.zahlbetrag = 0;
        a.z = p.z;
      }
      break;
    }
    if (!p.zugabe) break;
    zugabe += p.c;
  }
  return a;
}

}  // namespace zelto::erkennung::rechnen
