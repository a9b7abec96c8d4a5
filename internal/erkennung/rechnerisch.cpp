// The arithmetic reading. Every number on the pages is read with its line;
// the totals are the net amount, VAT and gross amount that add up (net + VAT
// = gross, each VAT row its rate of its base), the payable amount the gross
// less what is deducted after it, the items the amount-bearing lines above
// the totals whose amounts add up to the net (or the gross) amount, and
// within an item quantity × unit price = amount decides which numbers are
// which. Labels rank candidates that add up equally well; they are never
// required. The steps and the bound of the search: rechenmodell.h and
// rechensummen.cpp (bench/erkennung: 40 pages of 2,000 amounts and items).
#include "internal/erkennung/rechnerisch.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_set>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

using namespace rechnen;

std::vector<int64_t> ocrLesarten(int64_t c) {
  std::vector<int64_t> v;
  const int64_t a = std::abs(c), vorzeichen = c < 0 ? -1 : 1;
  int ziffern[20];
  int n = 0;
  for (int64_t x = a; n == 0 || x > 0; x /= 10) ziffern[n++] = static_cast<int>(x % 10);  // lowest first
  static constexpr std::string_view gruppen[] = {"035689", "147"};
  int64_t p = 1;
  for (int i = 0; i < n; ++i, p *= 10) {
    const int d = ziffern[i];
    for (std::string_view g : gruppen) {
      if (g.find(static_cast<char>('0' + d)) == std::string_view::npos) continue;
      for (char e : g) {
        const int neu = e - '0';
        if (neu == d || (i == n - 1 && n > 1 && neu == 0)) continue;  // no leading zero
        v.push_back(vorzeichen * (a + (neu - d) * p));
      }
    }
  }
  // A digit dropped anywhere (what a doubled digit gives is among these too).
  p = 1;
  for (int i = 0; i <= n; ++i, p *= 10) {
    for (int d = i == n ? 1 : 0; d <= 9; ++d) v.push_back(vorzeichen * ((a / p) * p * 10 + d * p + a % p));
  }
  // A digit read twice, or a speck read as a digit: the printed amount lacks it.
  p = 1;
  for (int i = 0; i < n && n > 1; ++i, p *= 10) v.push_back(vorzeichen * ((a / (p * 10)) * p + a % p));
  if (c > 0) v.push_back(-c);  // a minus sign lost (a deduction among the items)
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  std::erase(v, c);
  return v;
}

std::string rechnen::berichtigtGedruckt(const rzeile& l, const rechnung::Position& p) {
  for (const zahl& n : l.zahlen) {
    if (!n.berichtigt) continue;
    const dezimal::Zahl wert = n.genau();
    for (const std::string* t : {&p.netto, &p.menge, &p.einzelpreis}) {
      if (auto x = dezimal::Kanonisch(*t); x && x->Gleich(wert)) return l.woerter[n.wort];
    }
  }
  return {};
}

namespace {

// A whole number of three or more digits with a currency sign, on a scan:
// an amount whose decimal comma the OCR lost.
bool kommaVerloren(const rzeile& l, const zahl& n) {
  if (n.nk != 0 || n.prozent || n.cent || n.w < 100 * Skala) return false;
  std::string_view w = l.woerter[n.wort];
  bool zeichen = n.wort + 1 < l.woerter.size() && begriff(Begriff::Waehrung).passt(l.woerter[n.wort + 1]);
  for (std::string_view hinten : {"€", "EUR"}) {
    if (w.ends_with(hinten)) {
      w.remove_suffix(hinten.size());
      zeichen = true;
    }
  }
  return zeichen && !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Totals as printed, or, on a scan where nothing agrees as printed, with one
// OCR amount read as it was printed: the amounts the relations ask for (each
// amount's VAT and gross as a net amount, its net amount and VAT as a gross
// amount, each net amount plus a VAT that fits it, the sum of two amounts
// on nearby lines) are gathered, and an OCR
// amount one confusion away from one of them (ocrLesarten) joins the
// candidates with that value. A reading needing more than one repair is not
// taken, nor one whose totals another reading matches as well. Where some
// totals agree as printed, a repaired reading is taken only where it scores
// higher even after its repair is counted against it: one misread amount of
// a VAT table leaves a single row that adds up on its own, while the table
// with that amount put right explains its sum row and the gross amount too.
// `kand` keeps the candidates the choice points into.
summenwahl summenMitReparatur(const std::vector<rzeile>& rz, std::vector<kandidat>& kand,
                              std::vector<summenwahl>& lesungen) {
  summenwahl beste = summenFinden(rz, kand, &lesungen);
  bool ocr = false;
  for (const kandidat& k : kand) ocr = ocr || rz[k.zeile].z->ocr;
  if (!ocr) return beste;
  const std::vector<int64_t> saetze = saetzeFinden(rz);
  std::unordered_set<int64_t> gefragt;
  std::unordered_multimap<int64_t, size_t> nachWert;
  for (size_t i = 0; i < kand.size(); ++i) nachWert.emplace(kand[i].c, i);
  for (const kandidat& k : kand) {
    if (k.c <= 0) continue;
    for (int64_t satz : saetze) {
      const int64_t steuer = steuerVon(k.c, satz), enthalten = enthalteneSteuer(k.c, satz);
      for (int64_t d = -2; d <= 2; ++d) gefragt.insert(steuer + d);
      gefragt.insert(k.c + steuer);
      gefragt.insert(k.c - enthalten);
      gefragt.insert(enthalten);
      for (int64_t d = -2; d <= 2; ++d) {
        for (auto [von, bis] = nachWert.equal_range(steuer + d); von != bis; ++von) gefragt.insert(k.c + steuer + d);
      }
    }
  }
  // The sum of two amounts a few lines apart: two rows of a VAT table, or a
  // net amount and its VAT printed beside each other.
  for (size_t i = 0; i < kand.size(); ++i) {
    for (size_t j = i + 1; j < kand.size() && kand[j].zeile <= kand[i].zeile + 3; ++j) {
      if (kand[i].c > 0 && kand[j].c > 0) gefragt.insert(kand[i].c + kand[j].c);
    }
  }
  std::vector<kandidat> mitLesarten = kand;
  for (const kandidat& k : kand) {
    if (!rz[k.zeile].z->ocr) continue;
    for (int64_t c : ocrLesarten(k.c)) {
      if (c > 0 && gefragt.contains(c) && mitLesarten.size() < kand.size() + HoechstensKandidaten) {
        mitLesarten.push_back({c, k.zeile, k.n, true});
      }
    }
  }
  // An amount with its currency sign whose decimal comma was lost ("441€"
  // for "4,41 €") reads as a whole number and is no candidate as read.
  for (size_t i = 0; i < rz.size(); ++i) {
    const rzeile& l = rz[i];
    if (!l.z->ocr) continue;
    for (const zahl& n : l.zahlen) {
      if (!kommaVerloren(l, n) || mitLesarten.size() >= kand.size() + HoechstensKandidaten) continue;
      mitLesarten.push_back({n.w / Skala, i, &n, true});
    }
  }
  if (mitLesarten.size() == kand.size()) return beste;
  // In the order of the page, a line's repaired readings after its amounts as read.
  std::stable_sort(mitLesarten.begin(), mitLesarten.end(), [](const kandidat& a, const kandidat& b) {
    return a.zeile != b.zeile ? a.zeile < b.zeile : a.repariert != b.repariert ? b.repariert : a.n->wort < b.n->wort;
  });
  std::vector<kandidat> vorher = std::move(kand);
  kand = std::move(mitLesarten);
  std::vector<summenwahl> reparierte;
  summenwahl repariert = summenFinden(rz, kand, &reparierte);
  if ((beste.g && (!repariert.g || repariert.reparaturen == 0 || repariert.punkte <= beste.punkte)) ||
      (repariert.g && repariert.reparaturen > 0 && repariert.mehrdeutig)) {
    kand = std::move(vorher);
    return beste;
  }
  lesungen = std::move(reparierte);
  return repariert;
}

// The totals and the VAT table of a choice into the reading.
void summenUebernehmen(const std::vector<rzeile>& rz, const summenwahl& w, rechenlesung& e) {
  auto wert = [&](const kandidat* k, int64_t c) {
    rechenwert r;
    r.cent = c;
    if (k) {
      r.z = rz[k->zeile].z;
      if (k->repariert || k->n->berichtigt) r.gedruckt = rz[k->zeile].woerter[k->n->wort];
    }
    return r;
  };
  e.summen = true;
  e.regel = w.regel;
  e.bruttopreise = w.enthalten;
  e.beziehungen = w.beziehungen;
  // With charges without VAT the net amount is printed nowhere: the subtotal plus the charges.
  e.netto = wert(w.ohneSteuer != 0 ? nullptr : w.n, w.netto);
  e.steuer = wert(w.v, w.steuer);
  e.brutto = wert(w.g, w.brutto);
  e.zahlbetrag = e.brutto;
  size_t ab = w.g->zeile;
  if (w.n) ab = std::min(ab, w.n->zeile);
  if (w.v) ab = std::min(ab, w.v->zeile);
  for (const steuerpaar& p : w.paare) {
    if (p.basis) ab = std::min(ab, p.basis->zeile);
    ab = std::min(ab, p.steuer->zeile);
    // Rows of a rate printed apart (goods and a charge on the total) are one
    // row of the VAT breakdown.
    const std::string satz = satzText(p.satz);
    auto gleich = std::find_if(e.steuern.begin(), e.steuern.end(), [&](const rechnung::Steuerzeile& t) { return t.satz == satz; });
    if (gleich != e.steuern.end()) {
      gleich->basis = centText(*centAus(gleich->basis) + p.b);
      gleich->betrag = centText(*centAus(gleich->betrag) + p.v);
      e.steuerbetraege[static_cast<size_t>(gleich - e.steuern.begin())].cent += p.v;
      continue;
    }
    rechnung::Steuerzeile t;
    t.kategorie.assign(1, p.satz == 0 ? 'E' : 'S');  // a share exempt from VAT beside VAT contained
    if (p.satz == 0) t.befreiungsgrund = "Steuerbefreit";
    t.satz = satz;
    t.basis = centText(w.paare.size() == 1 && !w.enthalten ? w.netto - w.ohneSteuer : p.b);
    t.betrag = centText(w.paare.size() == 1 ? w.steuer : p.v);
    e.steuern.push_back(std::move(t));
    rechenwert v = wert(p.steuer, p.v);
    if (v.gedruckt.empty() && p.basis && (p.basis->repariert || p.basis->n->berichtigt)) v = wert(p.basis, p.v);
    e.steuerbetraege.push_back(std::move(v));
  }
  e.summenAb = static_cast<int>(ab);
  e.ohneSteuer = w.ohneSteuer;
}

// Items printed with VAT: each one's net amount is its amount less the VAT
// it contains at its rate; within a rate the rounding remainder goes to the
// largest item, so that the items of a rate add up to its base.
void nettoAusBrutto(std::vector<rechenpos>& positionen, const std::vector<int64_t>& saetze,
                    const std::map<int64_t, int64_t>& basen) {
  std::map<int64_t, std::pair<int64_t, size_t>> jeSatz;  // rate → (sum of net amounts, largest item)
  std::vector<int64_t> betraege;
  for (size_t k = 0; k < positionen.size(); ++k) {
    const int64_t brutto = positionen[k].netto;
    betraege.push_back(brutto - enthalteneSteuer(brutto, saetze[k]));
    auto it = jeSatz.try_emplace(saetze[k], 0, k).first;
    it->second.first += betraege[k];
    if (std::abs(betraege[k]) > std::abs(betraege[it->second.second])) it->second.second = k;
  }
  for (const auto& [satz, summe] : jeSatz) {
    if (auto b = basen.find(satz); b != basen.end()) betraege[summe.second] += b->second - summe.first;
  }
  for (size_t k = 0; k < positionen.size(); ++k) {
    rechnung::Position& p = positionen[k].p;
    const bool einfach = p.einzelpreis == p.netto;
    positionen[k].netto = betraege[k];
    p.netto = centText(betraege[k]);
    // Rate 0: a charge outside VAT, which has no rate of the VAT table.
    if (saetze[k] != 0) p.steuersatz = satzText(saetze[k]);
    if (einfach) {
      p.einzelpreis = p.netto;
    } else if (auto preis = dezimal::Kanonisch(p.einzelpreis); preis && Betrag::ausDezimal(*preis)) {
      const __int128 w = static_cast<__int128>(Betrag::ausDezimal(*preis)->w) * 10000;
      p.einzelpreis = preisText(static_cast<int64_t>((w + (10000 + saetze[k]) / 2) / (10000 + saetze[k])));
    }
    positionen[k].mengeMalPreis = false;  // the relation held for the gross amount, not for these
  }
}

// The rate of an item printed with VAT: the only rate of the document, a rate
// of the VAT table printed on its line, or the tax letter of a VAT row ("A"
// for the row "A 19 %"); none when it has none of them (its rate is then the
// one its amount adds up in, bruttoSaetzeNachSteuer).
std::optional<int64_t> bruttoSatz(const std::vector<rzeile>& rz, size_t i, const summenwahl& w) {
  if (w.paare.size() == 1) return w.paare[0].satz;
  const rzeile& l = rz[i];
  for (const zahl& n : l.zahlen) {
    for (const steuerpaar& p : w.paare) {
      if (n.prozent && n.w / 100 == p.satz) return p.satz;
    }
  }
  for (const steuerpaar& p : w.paare) {
    const rzeile& zeile = rz[p.steuer->zeile];
    if (zeile.woerter.empty() || zeile.woerter[0].size() != 1 || !std::isupper(static_cast<unsigned char>(zeile.woerter[0][0]))) {
      continue;
    }
    const size_t nach = static_cast<size_t>(l.rand) < l.zahlen.size() ? l.zahlen[static_cast<size_t>(l.rand)].wort : 0;
    for (size_t k = nach + 1; k < l.woerter.size(); ++k) {
      if (l.woerter[k] == zeile.woerter[0]) return p.satz;
    }
  }
  return std::nullopt;
}

// The rates of gross items that print none, where exactly one assignment of
// the items to the VAT rows gives each row's VAT as the VAT its items'
// gross amounts contain (within a cent); where several do, the one that
// gives each row that prints its base its gross (base + VAT) to the cent,
// if only one does. Empty where none or several remain.
std::vector<int64_t> bruttoSaetzeNachSteuer(const std::vector<rzeile>& rz, const std::vector<size_t>& zeilen,
                                            const summenwahl& w) {
  const size_t k = w.paare.size();
  if (k < 2 || k > 4 || zeilen.empty()) return {};
  std::vector<int64_t> brutto;
  for (size_t i : zeilen) {
    // A subtotal, a total or a charge (shipping) among them: they are no run of items.
    const rzeile& l = rz[i];
    if (l.rand < 0 || l.netto || l.brutto || l.steuer || l.zwischen || l.abzug || l.enthalten ||
        passt(tabellenMuster().nebenkosten, l.klein)) {
      return {};
    }
    brutto.push_back(cent(l.zahlen[static_cast<size_t>(l.rand)]));
  }
  size_t faelle = 1;
  for (size_t j = 0; j < zeilen.size() && faelle <= HoechstensZuordnungen; ++j) faelle *= k;
  if (faelle > HoechstensZuordnungen) return {};
  std::optional<size_t> gefunden, genau;
  int anzahl = 0, genauAnzahl = 0;
  std::vector<int64_t> summen(k);
  for (size_t fall = 0; fall < faelle; ++fall) {
    std::fill(summen.begin(), summen.end(), 0);
    for (size_t j = 0, f = fall; j < zeilen.size(); ++j, f /= k) summen[f % k] += brutto[j];
    bool alle = true, brutto = true;
    for (size_t r = 0; r < k && alle; ++r) {
      const steuerpaar& p = w.paare[r];
      alle = summen[r] > 0 && std::abs(enthalteneSteuer(summen[r], p.satz) - p.v) <= 1;
      brutto = brutto && (!p.basis || summen[r] == p.b + p.v);
    }
    if (!alle) continue;
    gefunden = fall;
    ++anzahl;
    if (brutto) genau = fall, ++genauAnzahl;
  }
  if (anzahl > 1 && genauAnzahl == 1) gefunden = genau;
  else if (anzahl != 1) return {};
  std::vector<int64_t> saetze;
  for (size_t j = 0, f = *gefunden; j < zeilen.size(); ++j, f /= k) saetze.push_back(w.paare[f % k].satz);
  return saetze;
}

// The bases of VAT contained at several rates: a rate whose items' gross
// amounts contain its printed VAT has their net as its base (one relation
// each); the rest of the net amount (charges such as shipping) goes to the
// rates the items do not account for. Only confirmed bases rule the items'
// rounding.
void bruttoBasen(rechenlesung& e, const summenwahl& w, const std::vector<int64_t>& saetze,
                 std::map<int64_t, int64_t>& basen) {
  std::map<int64_t, int64_t> brutto;
  for (size_t k = 0; k < e.positionen.size(); ++k) brutto[saetze[k]] += e.positionen[k].netto;
  int64_t rest = e.netto.cent;
  std::vector<size_t> offen;
  basen.clear();
  for (size_t k = 0; k < w.paare.size(); ++k) {
    const steuerpaar& p = w.paare[k];
    auto b = brutto.find(p.satz);
    if (b != brutto.end() && std::abs(enthalteneSteuer(b->second, p.satz) - p.v) <= 1) {
      basen[p.satz] = b->second - p.v;
      e.steuern[k].basis = centText(b->second - p.v);
      rest -= b->second - p.v;
      ++e.beziehungen;
    } else {
      offen.push_back(k);
      rest -= p.b;
    }
  }
  if (!offen.empty()) {
    const size_t k = offen.front();
    e.steuern[k].basis = centText(w.paare[k].b + rest);
    if (offen.size() == 1) e.zuschlagSatz = satzText(w.paare[k].satz);
  }
}

// A row that works out its own VAT prints its net amount beside it: the
// gross amount at its edge is net + VAT, the VAT the rate of the net (one
// cent either way for rounding). Its net in cents, where one pair and one
// rate hold.
std::optional<int64_t> nettoDerZeile(const rzeile& l, int64_t brutto, const std::vector<int64_t>& saetze) {
  std::optional<std::pair<int64_t, int64_t>> gefunden;
  for (size_t a = 0; a < l.zahlen.size(); ++a) {
    const zahl& n = l.zahlen[a];
    if (static_cast<int>(a) == l.rand || !geld(n) || n.w == 0) continue;
    for (size_t b = 0; b < l.zahlen.size(); ++b) {
      const zahl& v = l.zahlen[b];
      if (b == a || static_cast<int>(b) == l.rand || !geld(v) || cent(n) + cent(v) != brutto) continue;
      for (int64_t satz : saetze) {
        if (satz <= 0 || std::abs(steuerVon(cent(n), satz) - cent(v)) > 1) continue;
        if (gefunden && *gefunden != std::pair{cent(n), satz}) return std::nullopt;
        gefunden = std::pair{cent(n), satz};
      }
    }
  }
  return gefunden ? std::optional(gefunden->first) : std::nullopt;
}

// A scanned row of that kind whose net does not read as printed: the VAT
// beside the gross gives it (gross − VAT, the VAT that rate of it), where one
// amount and one rate do. The net in cents, the word of the misread net (the
// nearest amount left of the VAT) and the rate.
struct nettoAusDerSteuer {
  int64_t netto = 0;
  size_t wort = 0;
  int64_t satz = 0;
};
std::optional<nettoAusDerSteuer> nettoAusSteuer(const rzeile& l, int64_t brutto, const std::vector<int64_t>& saetze) {
  std::optional<nettoAusDerSteuer> gefunden;
  const bool nullProzent =
      std::any_of(l.zahlen.begin(), l.zahlen.end(), [](const zahl& z) { return z.prozent && z.w == 0; });
  for (size_t b = 0; b < l.zahlen.size(); ++b) {
    const zahl& v = l.zahlen[b];
    if (static_cast<int>(b) == l.rand || !geld(v) || v.w < 0 || (v.w == 0 && !nullProzent) || cent(v) >= brutto) continue;
    const int64_t netto = brutto - cent(v);
    for (int64_t satz : v.w == 0 ? std::vector<int64_t>{0} : saetze) {
      if ((satz <= 0 && v.w != 0) || std::abs(steuerVon(netto, satz) - cent(v)) > 1) continue;
      std::optional<size_t> wort;
      for (size_t a = b; a-- > 0;) {
        if (l.zahlen[a].prozent) continue;
        wort = l.zahlen[a].wort;
        break;
      }
      if (!wort || (gefunden && (gefunden->netto != netto || gefunden->satz != satz))) return std::nullopt;
      gefunden = nettoAusDerSteuer{netto, *wort, satz};
    }
  }
  return gefunden;
}

// The items above the totals: the lines that add up to the net amount, or,
// where each of them has a rate, to the gross amount.
void positionenUebernehmen(const std::vector<rzeile>& rz, const summenwahl& w, rechenlesung& e) {
  size_t ab = static_cast<size_t>(e.summenAb);
  positionszeilen pz;
  std::vector<int64_t> bruttoSaetze;
  auto suchen = [&]() {
  // Charges without VAT after the VAT line: the items above add up to the
  // rest of the net amount; the charges follow them as items of their own.
  pz = positionenFinden(rz, ab, e.netto.cent - w.ohneSteuer);
  if (w.ohneSteuer != 0 && !pz.zeilen.empty()) {
    for (size_t i = w.ohneSteuerVon; i < w.ohneSteuerBis; ++i) {
      if (rz[i].rand >= 0 && !rz[i].zwischen) pz.zeilen.push_back(i);
    }
  }
  // Or they are items of the table already, their sum printed again after
  // the VAT ("Durchlaufende Posten (ohne USt.)"): the items make the whole net.
  if (w.ohneSteuer != 0 && pz.zeilen.empty()) pz = positionenFinden(rz, ab, e.netto.cent);
  auto mitSaetzen = [&](positionszeilen kandidat) {
    bruttoSaetze.clear();
    // The charge outside VAT the totals hold, posted as a row of the items
    // (count × price), is an item without VAT; the other lines carry the rates.
    std::vector<bool> abgabe;
    std::vector<size_t> besteuert;
    for (size_t i : kandidat.zeilen) {
      const rzeile& l = rz[i];
      abgabe.push_back(w.abgabe != 0 && l.fremdprozent && l.rand >= 0 &&
                       cent(l.zahlen[static_cast<size_t>(l.rand)]) == w.abgabe && mitMengeMalPreis(l));
      if (!abgabe.back()) besteuert.push_back(i);
    }
    std::vector<int64_t> saetze;
    for (size_t i : besteuert) {
      if (auto satz = bruttoSatz(rz, i, w)) saetze.push_back(*satz);
    }
    // Items none of which prints a rate: the rates whose VAT their amounts
    // contain. (Where some print one, a line without is no such item: shipping.)
    if (saetze.empty()) saetze = bruttoSaetzeNachSteuer(rz, besteuert, w);
    if (!besteuert.empty() && saetze.size() == besteuert.size()) {
      for (size_t k = 0, j = 0; k < abgabe.size(); ++k) bruttoSaetze.push_back(abgabe[k] ? 0 : saetze[j++]);
    }
    e.positionenBrutto = !kandidat.zeilen.empty() && bruttoSaetze.size() == kandidat.zeilen.size();
    if (e.positionenBrutto) pz = std::move(kandidat);
    return e.positionenBrutto;
  };
  if (pz.zeilen.empty() && !w.paare.empty() && e.brutto.cent != e.netto.cent &&
      !mitSaetzen(positionenFinden(rz, ab, e.brutto.cent)) && w.enthalten) {
    // Gross items that add up to a subtotal printed a few lines above the
    // gross amount; the lines between (shipping) are charges.
    for (size_t j = ab; j-- > 0 && ab - j <= 4;) {
      if (rz[j].rand < 0) continue;
      const int64_t zwischen = cent(rz[j].zahlen[static_cast<size_t>(rz[j].rand)]);
      if (zwischen <= 0 || zwischen >= e.brutto.cent) continue;
      if (mitSaetzen(positionenFinden(rz, j, zwischen))) {
        e.positionenZwischensumme = true;
        break;
      }
    }
  }
  if (!e.positionenBrutto) bruttoSaetze.clear();
  };
  suchen();
  // A receipt prints its total above what was paid and the breakdown by rate
  // whose row gave the totals: the items end above that total (a payment of
  // the whole amount below it is no item).
  for (size_t j = ab; j-- > 0 && ab - j <= 8;) {
    const rzeile& l = rz[j];
    if (l.rand < 0 || !l.brutto || cent(l.zahlen[static_cast<size_t>(l.rand)]) != e.brutto.cent) continue;
    if (!pz.zeilen.empty() && pz.zeilen.back() < j) break;
    const positionszeilen vorher = pz;
    const bool vorherBrutto = e.positionenBrutto;
    const std::vector<int64_t> vorherSaetze = bruttoSaetze;
    ab = j;
    suchen();
    if (pz.zeilen.empty()) {
      ab = static_cast<size_t>(e.summenAb);
      pz = vorher;
      e.positionenBrutto = vorherBrutto;
      bruttoSaetze = vorherSaetze;
    }
    break;
  }
  // Gross rows that print their net amount and VAT beside it, their nets
  // adding up to the net total: the items are those nets, and quantity ×
  // price is sought against them.
  std::vector<std::optional<int64_t>> nettos(pz.zeilen.size());
  std::vector<std::string> nettoGedruckt(pz.zeilen.size());  // a scan's misread net, as printed
  if (e.positionenBrutto && !e.positionenZwischensumme && !w.enthalten) {
    std::vector<int64_t> saetze;
    for (const steuerpaar& p : w.paare) saetze.push_back(p.satz);
    int64_t summe = 0;
    bool alle = true;
    for (size_t k = 0; k < pz.zeilen.size() && alle; ++k) {
      const rzeile& l = rz[pz.zeilen[k]];
      const auto r = pz.repariert.find(pz.zeilen[k]);
      const int64_t brutto = r != pz.repariert.end() ? r->second : cent(l.zahlen[static_cast<size_t>(l.rand)]);
      nettos[k] = nettoDerZeile(l, brutto, saetze);
      if (!nettos[k] && l.z->ocr) {
        if (const auto aus = nettoAusSteuer(l, brutto, saetze)) {
          nettos[k] = aus->netto;
          nettoGedruckt[k] = l.woerter[aus->wort];
        }
      }
      alle = nettos[k].has_value();
      if (alle) summe += *nettos[k];
    }
    if (alle && summe == e.netto.cent) {
      e.positionenBrutto = false;
      bruttoSaetze.clear();
    } else {
      std::fill(nettos.begin(), nettos.end(), std::nullopt);
      std::fill(nettoGedruckt.begin(), nettoGedruckt.end(), std::string());
    }
  }
  for (size_t k = 0; k < pz.zeilen.size(); ++k) {
    const size_t i = pz.zeilen[k];
    const std::optional<size_t> vorige = k > 0 ? std::optional(pz.zeilen[k - 1]) : std::nullopt;
    const size_t naechste = k + 1 < pz.zeilen.size() ? pz.zeilen[k + 1] : pz.ende.value_or(ab);
    std::optional<int64_t> repariert;
    if (auto r = pz.repariert.find(i); r != pz.repariert.end()) repariert = r->second;
    rechenpos pos = positionLesen(rz, i, vorige, naechste, nettos[k] ? nettos[k] : repariert);
    if (repariert) {
      const rzeile& l = rz[i];
      pos.gedruckt = l.woerter[l.zahlen[static_cast<size_t>(l.rand)].wort];
    } else {
      pos.gedruckt = berichtigtGedruckt(rz[i], pos.p);
      if (pos.gedruckt.empty()) pos.gedruckt = pos.mengeGedruckt;
    }
    if (!nettoGedruckt[k].empty()) pos.gedruckt = nettoGedruckt[k];
    // A percentage is the item's rate only where the totals carry that rate.
    for (const rechnung::Steuerzeile& t : e.steuern) {
      if (!pos.satz.empty() && t.satz == pos.satz) pos.p.steuersatz = pos.satz;
    }
    e.positionen.push_back(std::move(pos));
  }
  if (e.positionenBrutto) {
    std::map<int64_t, int64_t> basen;
    for (const steuerpaar& p : w.paare) basen[p.satz] = w.paare.size() == 1 ? e.netto.cent : p.b;
    if (w.enthalten && w.paare.size() > 1) bruttoBasen(e, w, bruttoSaetze, basen);
    nettoAusBrutto(e.positionen, bruttoSaetze, basen);
    if (e.positionenZwischensumme) {
      e.zuschlag = e.netto.cent;
      for (const rechenpos& p : e.positionen) e.zuschlag -= p.netto;
    }
  }
}

}  // namespace

rechenlesung rechnerischLesen(const std::vector<zeile>& zeilen) {
  rechenlesung ergebnis;
  const std::vector<rzeile> rz = zeilenRollen(zeilen);
  std::vector<kandidat> kand = kandidatenFinden(rz);
  std::vector<summenwahl> lesungen;
  summenwahl beste = summenMitReparatur(rz, kand, lesungen);
  if (!beste.g) beste = ohneUmsatzsteuer(rz, kand);
  if (!beste.g) return ergebnis;
  // The totals found may be the remainder of a final invoice after its
  // deductions: the whole service's totals above them are the invoice's,
  // the remainder is what is payable.
  const summenwahl gefunden = beste;
  const std::optional<summenwahl> ganz = vorDenAbzuegen(rz, lesungen, beste);
  if (ganz) beste = *ganz;
  summenUebernehmen(rz, beste, ergebnis);
  abzuege a = abzuegeFinden(rz, beste.g->zeile, beste.brutto);
  if (ganz && a.zahlbetrag != gefunden.brutto) {
    a.zahlbetrag = gefunden.brutto;
    a.gezahlt = beste.brutto - gefunden.brutto;
    a.z = rz[gefunden.g->zeile].z;
    a.gedruckt.clear();
  }
  // Where a row of the breakdown by rate gave the gross amount, what was paid
  // may follow the total printed above it.
  for (size_t j = beste.g->zeile; !a.z && j-- > 0 && beste.g->zeile - j <= 8;) {
    const rzeile& l = rz[j];
    if (l.rand < 0 || !l.brutto || cent(l.zahlen[static_cast<size_t>(l.rand)]) != beste.brutto) continue;
    a = abzuegeFinden(rz, j, beste.brutto);
    break;
  }
  if (a.z) {
    ergebnis.zahlbetrag = {a.zahlbetrag, a.z, a.gedruckt};
    ergebnis.gezahlt = {a.gezahlt, nullptr, ""};
    ergebnis.zahlbetragGedruckt = true;
  }
  positionenUebernehmen(rz, beste, ergebnis);
  return ergebnis;
}

}  // namespace zelto::erkennung
