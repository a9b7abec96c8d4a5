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
#include <cstdlib>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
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

namespace {

// A decimal text in hundredths ("19" → 1900, "12.34" → 1234), 0 when it does not read.
int64_t hundertstel(std::string_view text) {
  auto z = dezimal::Kanonisch(text);
  if (!z) return 0;
  return z->Runden(2).Cent().value_or(0);
}

// The printed text of a number of the line whose decimal comma a scan
// misread and the reading put right, where the item holds it as its amount,
// quantity or unit price; empty where the item holds none.
std::string berichtigtGedruckt(const rzeile& l, const rechnung::Position& p) {
  for (const zahl& n : l.zahlen) {
    if (!n.berichtigt) continue;
    const auto wert = dezimal::Kanonisch(zahlText(n.w));
    if (!wert) continue;
    for (const std::string* t : {&p.netto, &p.menge, &p.einzelpreis}) {
      if (auto x = dezimal::Kanonisch(*t); x && x->Gleich(*wert)) return l.woerter[n.wort];
    }
  }
  return {};
}

// A whole number of three or more digits with a currency sign, on a scan:
// an amount whose decimal comma the OCR lost.
bool kommaVerloren(const rzeile& l, const zahl& n) {
  if (n.nk != 0 || n.prozent || n.cent || n.w < 100 * Skala) return false;
  std::string_view w = l.woerter[n.wort];
  bool zeichen = n.wort + 1 < l.woerter.size() && (l.woerter[n.wort + 1] == "€" || l.woerter[n.wort + 1] == "EUR");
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
summenwahl summenMitReparatur(const std::vector<rzeile>& rz, std::vector<kandidat>& kand) {
  summenwahl beste = summenFinden(rz, kand);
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
  summenwahl repariert = summenFinden(rz, kand);
  if (beste.g && (!repariert.g || repariert.reparaturen == 0 || repariert.punkte <= beste.punkte)) {
    kand = std::move(vorher);
    return beste;
  }
  if (repariert.g && repariert.reparaturen > 0 && repariert.mehrdeutig) {
    kand = std::move(vorher);
    return beste;
  }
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
    rechnung::Steuerzeile t;
    t.kategorie = "S";
    t.satz = satzText(p.satz);
    t.basis = centText(w.paare.size() == 1 && !w.enthalten ? w.netto - w.ohneSteuer : p.b);
    t.betrag = centText(w.paare.size() == 1 ? w.steuer : p.v);
    if (p.basis) ab = std::min(ab, p.basis->zeile);
    ab = std::min(ab, p.steuer->zeile);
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
    const int64_t brutto = hundertstel(positionen[k].p.netto);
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
    p.netto = centText(betraege[k]);
    // Rate 0: a charge outside VAT, which has no rate of the VAT table.
    if (saetze[k] != 0) p.steuersatz = satzText(saetze[k]);
    if (einfach) {
      p.einzelpreis = p.netto;
    } else if (auto preis = dezimal::Kanonisch(p.einzelpreis)) {
      std::string ziffern = preis->Runden(4).Text(4);
      std::erase(ziffern, '.');
      const __int128 w = static_cast<__int128>(std::stoll(ziffern)) * 10000;
      p.einzelpreis = preisText(static_cast<int64_t>((w + (10000 + saetze[k]) / 2) / (10000 + saetze[k])));
    }
    positionen[k].mengeMalPreis = false;  // the relation held for the gross amount, not for these
  }
}

// The rate of an item printed with VAT: the only rate of the document, a rate
// of the VAT table printed on its line, or the tax letter of a VAT row ("A"
// for the row "A 19 %"); none when it has none of them.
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
// gross amounts contain (within a cent); empty where none or several do.
std::vector<int64_t> bruttoSaetzeNachSteuer(const std::vector<rzeile>& rz, const std::vector<size_t>& zeilen,
                                            const summenwahl& w) {
  const size_t k = w.paare.size();
  if (k < 2 || k > 4 || zeilen.empty() || zeilen.size() > 10) return {};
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
  for (size_t j = 0; j < zeilen.size(); ++j) faelle *= k;
  std::optional<size_t> gefunden;
  std::vector<int64_t> summen(k);
  for (size_t fall = 0; fall < faelle; ++fall) {
    std::fill(summen.begin(), summen.end(), 0);
    for (size_t j = 0, f = fall; j < zeilen.size(); ++j, f /= k) summen[f % k] += brutto[j];
    bool alle = true;
    for (size_t r = 0; r < k && alle; ++r) {
      alle = summen[r] > 0 && std::abs(enthalteneSteuer(summen[r], w.paare[r].satz) - w.paare[r].v) <= 1;
    }
    if (!alle) continue;
    if (gefunden) return {};
    gefunden = fall;
  }
  if (!gefunden) return {};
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
  for (size_t k = 0; k < e.positionen.size(); ++k) brutto[saetze[k]] += hundertstel(e.positionen[k].p.netto);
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
// cent either way for rounding; a row at 0 % prints a VAT of 0,00). Its net
// in cents and its rate, where one pair and one rate hold.
std::optional<std::pair<int64_t, int64_t>> nettoUndSatzDerZeile(const rzeile& l, int64_t brutto,
                                                                const std::vector<int64_t>& saetze) {
  std::optional<std::pair<int64_t, int64_t>> gefunden;
  const bool nullProzent =
      std::any_of(l.zahlen.begin(), l.zahlen.end(), [](const zahl& z) { return z.prozent && z.w == 0; });
  for (size_t a = 0; a < l.zahlen.size(); ++a) {
    const zahl& n = l.zahlen[a];
    if (static_cast<int>(a) == l.rand || !geld(n) || n.w <= 0) continue;
    for (size_t b = 0; b < l.zahlen.size(); ++b) {
      const zahl& v = l.zahlen[b];
      if (b == a || static_cast<int>(b) == l.rand || !geld(v) || cent(n) + cent(v) != brutto) continue;
      if (nullProzent && cent(v) == 0) {
        if (gefunden && *gefunden != std::pair{cent(n), int64_t{0}}) return std::nullopt;
        gefunden = std::pair{cent(n), int64_t{0}};
        continue;
      }
      for (int64_t satz : saetze) {
        if (satz <= 0 || std::abs(steuerVon(cent(n), satz) - cent(v)) > 1) continue;
        if (gefunden && *gefunden != std::pair{cent(n), satz}) return std::nullopt;
        gefunden = std::pair{cent(n), satz};
      }
    }
  }
  return gefunden;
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

std::optional<int64_t> nettoDerZeile(const rzeile& l, int64_t brutto, const std::vector<int64_t>& saetze) {
  const auto ns = nettoUndSatzDerZeile(l, brutto, saetze);
  return ns ? std::optional(ns->first) : std::nullopt;
}

// Rows that work out their own VAT at more than one rate, closed by a row of
// their column sums that are the document's only totals: the sums row prints
// net + VAT = gross as its last three amounts, and the rows right above it
// (each net + VAT = gross, its VAT a rate of its net; lines of text between
// them) add up to it column by column. The totals are the sums row's, the
// VAT per rate the rows' VAT, the items the rows' nets.
// A row names what it bills: a word of three letters or more. The rows of a
// breakdown by tax key ("A 19 %", "B 7 %", on a scan "A1l9%") name nothing.
bool hatBenennung(const rzeile& r) {
  return std::any_of(r.woerter.begin(), r.woerter.end(), [](const std::string& w) { return buchstabenZahl(w) >= 3; });
}

bool zeilensummenLesen(const std::vector<rzeile>& rz, rechenlesung& e) {
  const std::vector<int64_t> saetze = saetzeFinden(rz);
  for (size_t s = rz.size(); s-- > 0;) {
    const rzeile& l = rz[s];
    std::vector<int64_t> betraege;
    for (const zahl& n : l.zahlen) {
      if (geld(n) && !n.prozent) betraege.push_back(cent(n));
    }
    if (l.rand < 0 || betraege.size() < 3) continue;
    const int64_t g = betraege.back(), v = betraege[betraege.size() - 2], n = betraege[betraege.size() - 3];
    if (n <= 0 || v <= 0 || n + v != g || g != cent(l.zahlen[static_cast<size_t>(l.rand)])) continue;
    int64_t sn = 0, sv = 0, sg = 0;
    std::vector<std::pair<size_t, std::pair<int64_t, int64_t>>> reihen;  // line → (net, rate)
    std::map<size_t, std::string> gedruckt;  // line → its misread net as printed
    for (size_t j = s; j-- > 0 && s - j <= KopfAbstand && sg < g;) {
      const rzeile& r = rz[j];
      if (r.z->seite != l.z->seite) break;
      if (r.rand < 0) continue;
      const int64_t b = cent(r.zahlen[static_cast<size_t>(r.rand)]);
      auto ns = nettoUndSatzDerZeile(r, b, saetze);
      if (!ns && r.z->ocr) {
        if (const auto aus = nettoAusSteuer(r, b, saetze)) {
          ns = std::pair{aus->netto, aus->satz};
          gedruckt[j] = r.woerter[aus->wort];
        }
      }
      if (!ns || !hatBenennung(r)) break;
      sn += ns->first;
      sv += b - ns->first;
      sg += b;
      reihen.emplace_back(j, *ns);
    }
    if (reihen.size() < 2 || sn != n || sv != v || sg != g) continue;
    std::set<int64_t> verschieden;
    for (const auto& [j, ns] : reihen) verschieden.insert(ns.second);
    std::reverse(reihen.begin(), reihen.end());
    e.summen = true;
    e.netto = {n, l.z, ""};
    e.steuer = {v, l.z, ""};
    e.brutto = {g, l.z, ""};
    e.zahlbetrag = e.brutto;
    e.beziehungen = 1;
    e.summenAb = static_cast<int>(s);
    for (int64_t satz : verschieden) {
      int64_t basis = 0, steuer = 0;
      for (const auto& [j, ns] : reihen) {
        if (ns.second != satz) continue;
        basis += ns.first;
        steuer += cent(rz[j].zahlen[static_cast<size_t>(rz[j].rand)]) - ns.first;
      }
      rechnung::Steuerzeile t;
      t.kategorie = satz == 0 ? "E" : "S";
      if (satz == 0) t.befreiungsgrund = "Steuerbefreit";
      t.satz = satzText(satz);
      t.basis = centText(basis);
      t.betrag = centText(steuer);
      e.steuern.push_back(std::move(t));
      e.steuerbetraege.push_back({steuer, l.z, ""});
    }
    for (size_t k = 0; k < reihen.size(); ++k) {
      const std::optional<size_t> vorige = k > 0 ? std::optional(reihen[k - 1].first) : std::nullopt;
      const size_t naechste = k + 1 < reihen.size() ? reihen[k + 1].first : s;
      rechenpos pos = positionLesen(rz, reihen[k].first, vorige, naechste, reihen[k].second.first);
      pos.p.steuersatz = satzText(reihen[k].second.second);
      if (auto it = gedruckt.find(reihen[k].first); it != gedruckt.end()) pos.gedruckt = it->second;
      e.positionen.push_back(std::move(pos));
    }
    return true;
  }
  return false;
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
      if (rz[i].rand >= 0) pz.zeilen.push_back(i);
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
      for (const rechenpos& p : e.positionen) e.zuschlag -= hundertstel(p.p.netto);
    }
  }
}

}  // namespace

rechenlesung rechnerischLesen(const std::vector<zeile>& zeilen) {
  rechenlesung ergebnis;
  const std::vector<rzeile> rz = zeilenRollen(zeilen);
  std::vector<kandidat> kand = kandidatenFinden(rz);
  const summenwahl beste = summenMitReparatur(rz, kand);
  if (!beste.g) {
    zeilensummenLesen(rz, ergebnis);
    return ergebnis;
  }
  summenUebernehmen(rz, beste, ergebnis);
  abzuege a = abzuegeFinden(rz, beste.g->zeile, beste.brutto);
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

namespace {

std::optional<int64_t> centAus(std::string_view text) {
  auto z = dezimal::Kanonisch(text);
  if (!z) return std::nullopt;
  auto c = z->Runden(2).Cent();
  if (!c) return std::nullopt;
  return *c;
}

constexpr const char* RechnerischHinweis = "Die Beträge wurden übernommen, weil sie rechnerisch aufgehen.";
constexpr const char* GedrucktHinweis =
    "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass die Beträge rechnerisch aufgehen – bitte prüfen.";

// The relations the labelled reading satisfies: net + VAT = gross, each VAT
// line base × rate = VAT, the items add up to the net amount.
int beziehungenDerLabel(const rechnung::Daten& d, bool positionenStimmen) {
  const rechnung::Summen& s = d.summen;
  int n = 0;
  auto netto = centAus(s.netto), steuer = centAus(s.steuer), brutto = centAus(s.brutto);
  if (netto && steuer && brutto && *netto + *steuer == *brutto) ++n;
  for (const rechnung::Steuerzeile& t : d.steuern) {
    auto b = centAus(t.basis), v = centAus(t.betrag), satz = centAus(t.satz);
    if (b && v && satz && *v != 0 && std::abs(steuerVon(*b, *satz) - *v) <= 1) ++n;
  }
  if (positionenStimmen) ++n;
  return n;
}

// The payable amount where the labelled one is no remainder of the gross
// amount after what was paid: the arithmetic reads the lines after the last
// line that prints the gross amount, and takes the remainder it finds there.
void zahlbetragAusAbzuegen(leser& l) {
  rechnung::Summen& s = l.daten.summen;
  const auto brutto = centAus(s.brutto);
  if (!brutto) return;
  if (*brutto - centAus(s.gezahlt).value_or(0) == centAus(s.zahlbetrag).value_or(*brutto + 1)) return;
  // The lines that print the gross amount, from the last: a payment of the
  // whole amount or a breakdown's gross column may print it too.
  abzuege a;
  for (size_t i = l.zeilen.size(), versuche = 0; i-- > 0 && !a.z && versuche < 3;) {
    auto b = letzterBetrag(l.zeilen[i]);
    if (!b || b->Runden(2).Cent().value_or(0) != *brutto) continue;
    ++versuche;
    const size_t bis = std::min(l.zeilen.size(), i + AbzugZeilen + 1);
    const std::vector<zeile> danach(l.zeilen.begin() + static_cast<long>(i), l.zeilen.begin() + static_cast<long>(bis));
    a = abzuegeFinden(zeilenRollen(danach), 0, *brutto);
  }
  if (!a.z) return;
  s.zahlbetrag = centText(a.zahlbetrag);
  s.gezahlt = centText(a.gezahlt);
  const zeile* restzeile = &l.zeilen[static_cast<size_t>(a.z->idx)];
  if (a.gedruckt.empty()) {
    l.setzen("summen.zahlbetrag", rechnung::GueteWahrscheinlich, RechnerischHinweis, restzeile);
  } else {
    l.setzen("summen.zahlbetrag", rechnung::GueteUnsicher, Format(GedrucktHinweis, a.gedruckt), restzeile);
  }
  if (a.gezahlt != 0) l.berechnet("summen.gezahlt", RechnerischHinweis);
  statusAusBelegen(l);
}

// Items followed or preceded by a summary of themselves (per product, per
// card, per cost centre): the rows split into two runs that each add up to
// the net amount. The longer run is the itemisation, the shorter one the
// summary and no items; a tie keeps the first run. The statuses of the kept
// items move with them.
void summenblockWeglassen(leser& l, int64_t netto, int64_t nachlaesse) {
  std::vector<rechnung::Position>& p = l.daten.positionen;
  std::vector<int64_t> vorn(p.size() + 1, 0);  // vorn[k]: the amounts of the first k items
  for (size_t k = 0; k < p.size(); ++k) {
    auto c = centAus(p[k].netto);
    if (!c) return;
    vorn[k + 1] = vorn[k] + *c;
  }
  const int64_t ziel = netto + nachlaesse;
  if (p.size() < 3 || ziel == 0 || vorn.back() != 2 * ziel) return;
  size_t teilung = 0;
  for (size_t k = 1; k < p.size() && !teilung; ++k) {
    if (vorn[k] == ziel) teilung = k;
  }
  if (!teilung) return;
  const bool ersteBehalten = teilung >= p.size() - teilung;
  const size_t von = ersteBehalten ? 0 : teilung, bis = ersteBehalten ? teilung : p.size();
  std::map<std::string, rechnung::Feldstatus> behalten;
  for (size_t k = 0; k < p.size(); ++k) {
    const std::string pfad = Format("positionen.%d", k);
    auto it = l.felder.find(pfad);
    if (it == l.felder.end()) continue;
    if (k >= von && k < bis) behalten.emplace(Format("positionen.%d", k - von), it->second);
    l.felder.erase(it);
  }
  for (auto& [pfad, status] : behalten) l.felder[pfad] = std::move(status);
  p = std::vector<rechnung::Position>(p.begin() + static_cast<long>(von), p.begin() + static_cast<long>(bis));
  rechnung::Summen& s = l.daten.summen;
  if (centAus(s.positionen) == vorn.back()) s.positionen = centText(vorn[bis] - vorn[von]);
}

// Labelled totals that add up (net + VAT = gross) but no item table, where
// the arithmetic found no totals of its own (a VAT table that leaves part of
// the net amount untaxed, or no VAT at all): the items are the amount lines
// above the net amount's line that add up to it. On a document without VAT
// (a small business, an exempt supply) the net amount is the gross amount.
void positionenZurNettosumme(leser& l) {
  rechnung::Daten& d = l.daten;
  const rechnung::Summen& s = d.summen;
  const auto netto = centAus(s.netto), steuer = centAus(s.steuer), brutto = centAus(s.brutto);
  // A VAT row of nothing (0 % of the net amount) is no VAT.
  const bool steuerzeilen = std::any_of(d.steuern.begin(), d.steuern.end(),
                                        [](const rechnung::Steuerzeile& t) { return centAus(t.betrag).value_or(1) != 0; });
  if (!d.positionen.empty() || !d.nachlaesse.empty() || !netto || !steuer || !brutto || *netto + *steuer != *brutto ||
      *netto <= 0 || *steuer < 0 || (*steuer == 0) == steuerzeilen) {
    return;
  }
  const std::vector<rzeile> rz = zeilenRollen(l.zeilen);
  std::optional<size_t> summenZeile;
  for (size_t i = 0; i < rz.size() && !summenZeile; ++i) {
    const rzeile& z = rz[i];
    const bool label = *steuer == 0 ? z.netto || z.brutto : z.netto && !z.steuer;
    if (label && z.rand >= 0 && cent(z.zahlen[static_cast<size_t>(z.rand)]) == *netto) summenZeile = i;
  }
  if (!summenZeile) return;
  const positionszeilen pz = positionenFinden(rz, *summenZeile, *netto);
  int64_t summe = 0;
  for (size_t k = 0; k < pz.zeilen.size(); ++k) {
    const size_t i = pz.zeilen[k];
    const std::optional<size_t> vorige = k > 0 ? std::optional(pz.zeilen[k - 1]) : std::nullopt;
    const size_t naechste = k + 1 < pz.zeilen.size() ? pz.zeilen[k + 1] : pz.ende.value_or(*summenZeile);
    const rechenpos pos = positionLesen(rz, i, vorige, naechste, std::nullopt);
    summe += centAus(pos.p.netto).value_or(0);
    const std::string pfad = Format("positionen.%d", d.positionen.size());
    if (const std::string gedruckt = berichtigtGedruckt(rz[i], pos.p); !gedruckt.empty()) {
      l.setzen(pfad, rechnung::GueteUnsicher, Format(GedrucktHinweis, gedruckt), pos.z);
    } else {
      l.setzen(pfad, rechnung::GueteWahrscheinlich, RechnerischHinweis, pos.z);
    }
    d.positionen.push_back(pos.p);
  }
  if (d.positionen.empty()) return;
  d.summen.positionen = centText(summe);
  l.berechnet("summen.positionen", "Summe der erkannten Positionen.");
  statusAusBelegen(l);
}

// The labelled items, where the arithmetic read the same items and differs
// only in amounts it repaired on a scan: their other columns were read by
// the table and stand; only the misread amounts are taken back.
bool labelPositionenBerichtigen(leser& l, const rechenlesung& r) {
  std::vector<rechnung::Position>& p = l.daten.positionen;
  if (p.size() != r.positionen.size() || r.positionenBrutto) return false;
  std::vector<size_t> repariert;
  for (size_t k = 0; k < p.size(); ++k) {
    const rechenpos& q = r.positionen[k];
    const auto label = centAus(p[k].netto);
    if (label && label == centAus(q.p.netto)) continue;
    const auto gedruckt = zahlLesen(q.gedruckt);
    if (q.gedruckt.empty() || !label || !gedruckt || cent(*gedruckt) != *label) return false;
    repariert.push_back(k);
  }
  if (repariert.empty()) return false;
  int64_t summe = 0;
  for (size_t k : repariert) p[k].netto = r.positionen[k].p.netto;
  for (const rechnung::Position& x : p) summe += centAus(x.netto).value_or(0);
  for (size_t k : repariert) {
    l.setzen(Format("positionen.%d", k), rechnung::GueteUnsicher, Format(GedrucktHinweis, r.positionen[k].gedruckt),
             r.positionen[k].z);
  }
  l.daten.summen.positionen = centText(summe);
  l.berechnet("summen.positionen", "Summe der erkannten Positionen.");
  statusAusBelegen(l);
  return true;
}

// A quantity or unit price as a number of the model ("2.5" → 2,5).
std::optional<zahl> alsZahl(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return zahlLesen(text);
}

// A unit price whose quantity its columns leave to the text (a price per
// 1,000 beside the run "Auflage 5.000 Stück"): the one number of the text
// that gives the amount at that price is the quantity.
void mengeImText(rechnung::Position& p) {
  if (!trimmen(p.menge).empty() || trimmen(p.einzelpreis).empty()) return;
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  const auto netto = dezimal::Kanonisch(p.netto);
  if (!preis || !netto || preis->Vorzeichen() <= 0 || netto->Vorzeichen() <= 0) return;
  std::optional<std::string> gefunden;
  size_t woerter = 0;
  for (size_t i = 0; i < p.beschreibung.size() && woerter < HoechstensTextwoerter;) {
    const size_t ende = std::min(p.beschreibung.find_first_of(" \n", i), p.beschreibung.size());
    const std::string_view w = std::string_view(p.beschreibung).substr(i, ende - i);
    i = ende + 1;
    if (w.empty()) continue;
    ++woerter;
    const auto n = zahlLesen(w);
    if (!n || n->prozent || n->cent || n->w <= 0 || n->nk > 3) continue;
    const std::string menge = zahlText(n->w);
    const auto q = dezimal::Kanonisch(menge);
    if (!q || !q->Mal(*preis).Runden(2).Gleich(*netto) || gefunden == menge) continue;
    if (gefunden) return;  // two numbers give it: neither is taken
    gefunden = menge;
  }
  if (gefunden) p.menge = *gefunden;
}

// The German print of a canonical number ("2.5" → "2,5").
std::string deutsch(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Scanned items that miss the net amount by what OCR garbled: rows whose
// printed amount is not their quantity × unit price ("1089,08" for
// "1.089,00", "23,96" for "29,94") and a row the table left out because its
// amount cell became no amount ("7%" for "7,90", "414.001" for "414,00").
// Where the products of the former, and the quantity × unit price of the
// one line between two items (not itself an item's line; a price whose
// comma was lost read as "092") make the items add up to the net amount,
// the products are the amounts and the line is an item in its place, its
// text its part of most letters. Amounts so derived stay "unsicher".
void zeileOhneLesbarenBetrag(leser& l, int64_t fehlt) {
  rechnung::Daten& d = l.daten;
  if (fehlt == 0 || d.positionen.empty() || l.zeilen.empty() || !l.zeilen.front().ocr) return;
  const std::vector<rzeile> rz = zeilenRollen(l.zeilen);
  // The line of each item: the next line that prints its amount.
  std::vector<size_t> zeileVon;
  size_t ab = 0;
  for (const rechnung::Position& p : d.positionen) {
    const auto c = centAus(p.netto);
    if (!c) return;
    size_t i = ab;
    while (i < rz.size() && std::none_of(rz[i].zahlen.begin(), rz[i].zahlen.end(),
                                         [&](const zahl& n) { return !n.prozent && cent(n) == *c; })) {
      ++i;
    }
    if (i == rz.size()) return;
    zeileVon.push_back(i);
    ab = i + 1;
  }
  constexpr __int128 Teiler = static_cast<__int128>(Skala) * Skala / 100;
  // Items whose quantity × unit price is not their amount as read.
  std::vector<std::pair<size_t, int64_t>> produkte;
  int64_t abweichung = 0;
  for (size_t k = 0; k < d.positionen.size(); ++k) {
    const rechnung::Position& p = d.positionen[k];
    const auto m = alsZahl(p.menge), pr = alsZahl(p.einzelpreis);
    if (!p.rabattProzent.empty() || !m || !pr || m->w <= 0 || pr->w <= 0) continue;
    const int64_t c = static_cast<int64_t>((static_cast<__int128>(m->w) * pr->w + Teiler / 2) / Teiler);
    const int64_t gelesen = *centAus(p.netto);
    if (c == gelesen) continue;
    produkte.emplace_back(k, c);
    abweichung += c - gelesen;
  }
  const int64_t fehltGelesen = fehlt;
  fehlt -= abweichung;
  // The sum of the items, where it was taken from them, follows them.
  int64_t alteSumme = 0;
  for (const rechnung::Position& q : d.positionen) alteSumme += centAus(q.netto).value_or(0);
  const bool summeAusPositionen = centAus(d.summen.positionen) == alteSumme;
  auto summeNachfuehren = [&] {
    if (!summeAusPositionen) return;
    int64_t summe = 0;
    for (const rechnung::Position& q : d.positionen) summe += centAus(q.netto).value_or(0);
    d.summen.positionen = centText(summe);
  };
  auto berichtigen = [&] {
    for (const auto& [k, c] : produkte) {
      const std::string gedruckt = deutsch(d.positionen[k].netto);
      d.positionen[k].netto = centText(c);
      l.setzen(Format("positionen.%d", k), rechnung::GueteUnsicher, Format(GedrucktHinweis, gedruckt), rz[zeileVon[k]].z);
    }
  };
  if (fehlt == 0 && !produkte.empty()) {
    berichtigen();
    summeNachfuehren();
    return;
  }
  struct fund {
    size_t zeile, vor;  // the line and the item it goes before
    int64_t menge, preis;
    size_t mengenWort;
    int64_t betrag;  // quantity × price in cents
  };
  // The readings of quantity × price of the lines between two items (not
  // themselves an item's line), per line; with `ziel` only those that give it.
  auto lesungen = [&](std::optional<int64_t> ziel) {
    std::vector<std::vector<fund>> je;
    // Before the first item, the lines of numbers right above it (up to the
    // header, a line without numbers).
    size_t oben = zeileVon.front();
    while (oben > 0 && !rz[oben - 1].zahlen.empty() && rz[oben - 1].z->seite == rz[zeileVon.front()].z->seite) --oben;
    for (size_t k = 0; k <= zeileVon.size(); ++k) {
      // After the last item, the lines up to the first total.
      const bool zuletzt = k == zeileVon.size();
      for (size_t i = k == 0 ? oben : zeileVon[k - 1] + 1; i < (zuletzt ? rz.size() : zeileVon[k]); ++i) {
        const rzeile& z = rz[i];
        if (zuletzt && (z.netto || z.steuer || z.brutto || z.zwischen || z.z->seite != rz[zeileVon[k - 1]].z->seite)) break;
        if (!z.z->ocr || !buchstaben(z.klein) || z.netto || z.steuer || z.brutto || z.zwischen) continue;
        // Quantities as read; prices of two to four decimals, or whole numbers
        // with a leading zero whose comma was lost.
        std::vector<std::pair<int64_t, size_t>> mengen, preise;
        for (const zahl& n : z.zahlen) {
          if (n.prozent || n.cent || n.w <= 0) continue;
          const std::string& w = z.woerter[n.wort];
          if (n.nk <= 3) mengen.emplace_back(n.w, n.wort);
          if (n.nk >= 2 && !n.berichtigt) preise.emplace_back(n.w, n.wort);
          if (n.nk == 0 && w.size() >= 3 && w.size() <= 5 && w.front() == '0' &&
              std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int64_t teiler = 1;
            for (size_t x = 1; x < w.size(); ++x) teiler *= 10;
            preise.emplace_back(n.w / teiler, n.wort);
          }
        }
        std::vector<fund> funde;
        for (const auto& [m, mw] : mengen) {
          for (const auto& [pr, pw] : preise) {
            if (mw >= pw) continue;  // the quantity stands before its price
            const int64_t c = static_cast<int64_t>((static_cast<__int128>(m) * pr + Teiler / 2) / Teiler);
            if (c <= 0 || (ziel && c != *ziel)) continue;
            funde.push_back(fund{i, k, m, pr, mw, c});
          }
        }
        if (!funde.empty()) je.push_back(std::move(funde));
      }
    }
    return je;
  };
  // The line whose quantity × price is `ziel`, where exactly one is.
  auto zeileZu = [&](int64_t ziel) -> std::vector<fund> {
    if (ziel <= 0) return {};
    const auto je = lesungen(ziel);
    if (je.size() != 1 || je.front().size() != 1) return {};
    return je.front();
  };
  // Two or more such lines (two surcharge rows garbled on one page): one
  // reading of each that together give what the items miss, where exactly one
  // choice of readings does.
  auto zeilenZu = [&](int64_t ziel) -> std::vector<fund> {
    const auto je = lesungen(std::nullopt);
    if (ziel <= 0 || je.size() < 2 || je.size() > 8) return {};
    // Lines of many numbers give too many choices to tell one.
    size_t wahlen = 1;
    for (const auto& funde : je) {
      wahlen *= funde.size();
      if (wahlen > 4096) return {};
    }
    std::vector<fund> wahl, loesung;
    int loesungen = 0;
    auto suchen = [&](auto&& selbst, size_t t, int64_t rest) -> void {
      if (loesungen > 1) return;
      if (t == je.size()) {
        if (rest == 0 && ++loesungen == 1) loesung = wahl;
        return;
      }
      for (const fund& f : je[t]) {
        if (f.betrag > rest) continue;
        wahl.push_back(f);
        selbst(selbst, t + 1, rest - f.betrag);
        wahl.pop_back();
      }
    };
    suchen(suchen, 0, ziel);
    return loesungen == 1 ? loesung : std::vector<fund>{};
  };
  // With the products of the rows misread, else with the rows as read.
  std::vector<fund> gefunden = zeileZu(fehlt);
  if (gefunden.empty()) gefunden = zeilenZu(fehlt);
  const bool mitProdukten = !gefunden.empty();
  if (gefunden.empty() && !produkte.empty()) {
    gefunden = zeileZu(fehltGelesen);
    if (gefunden.empty()) gefunden = zeilenZu(fehltGelesen);
  }
  if (gefunden.empty()) return;
  std::vector<std::pair<fund, rechnung::Position>> neu;
  for (const fund& f : gefunden) {
    const rzeile& z = rz[f.zeile];
    rechnung::Position p;
    // The text: the part of most letters.
    size_t meiste = 0;
    for (const Teil& t : z.z->teile) {
      const std::string text(trimmen(t.Text));
      size_t n = 0;
      for (char c : text) n += std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
      if (n > meiste) {
        meiste = n;
        p.beschreibung = text;
      }
    }
    if (meiste < 3) return;
    if (z.posnr) {
      p.nr = z.woerter.front();
      while (!p.nr.empty() && p.nr.back() == '.') p.nr.pop_back();
    }
    p.menge = zahlText(f.menge);
    if (const size_t e = f.mengenWort + 1; e < z.woerter.size() && !zahlLesen(z.woerter[e]) &&
                                           buchstaben(z.woerter[e]) && z.woerter[e].size() <= 6) {
      p.einheit = z.woerter[e];
    }
    p.einzelpreis = preisText(f.preis);
    p.netto = centText(f.betrag);
    const rechnung::Position& vorbild = d.positionen[f.vor == 0 ? 0 : f.vor - 1];
    p.steuersatz = vorbild.steuersatz;
    p.kategorie = vorbild.kategorie;
    neu.emplace_back(f, std::move(p));
  }
  if (mitProdukten) berichtigen();
  // From the last line up, so that the places of the lines above hold.
  for (auto it = neu.rbegin(); it != neu.rend(); ++it) {
    const fund& f = it->first;
    // The statuses of the items after it move up by one.
    for (size_t k = d.positionen.size(); k-- > f.vor;) {
      auto st = l.felder.find(Format("positionen.%d", k));
      if (st == l.felder.end()) continue;
      rechnung::Feldstatus wert = std::move(st->second);
      l.felder.erase(st);
      l.felder[Format("positionen.%d", k + 1)] = std::move(wert);
    }
    d.positionen.insert(d.positionen.begin() + static_cast<long>(f.vor), std::move(it->second));
    l.setzen(Format("positionen.%d", f.vor), rechnung::GueteUnsicher,
             "Der Betrag ist nicht lesbar; er wurde aus Menge × Einzelpreis berechnet und ergänzt die Positionen zur "
             "Nettosumme – bitte prüfen.",
             rz[f.zeile].z);
  }
  summeNachfuehren();
}

}  // namespace

void leser::ocrPositionenBerichtigen() {
  rechnung::Daten& d = daten;
  const auto netto = centAus(d.summen.netto);
  int64_t summe = 0;
  for (const rechnung::Position& p : d.positionen) {
    auto c = centAus(p.netto);
    if (!c) return;
    summe += *c;
  }
  if (d.positionen.empty() || !netto || summe - centAus(d.summen.nachlaesse).value_or(0) != *netto) return;
  constexpr __int128 Teiler = static_cast<__int128>(Skala) * Skala / 100;
  auto produkt = [&](int64_t menge, int64_t preis) {
    return static_cast<int64_t>((static_cast<__int128>(menge) * preis + Teiler / 2) / Teiler);
  };
  for (size_t k = 0; k < d.positionen.size(); ++k) {
    rechnung::Position& p = d.positionen[k];
    auto st = felder.find(Format("positionen.%d", k));
    if (st == felder.end() || st->second.quelle != rechnung::QuelleOcr || !p.rabattProzent.empty()) continue;
    const auto menge = alsZahl(p.menge), preis = alsZahl(p.einzelpreis);
    const auto betrag = centAus(p.netto);
    if (!menge || !preis || !betrag || menge->w <= 0 || preis->w == 0 || produkt(menge->w, preis->w) == *betrag) continue;
    std::optional<std::pair<int64_t, int64_t>> gefunden;  // quantity, price
    int loesungen = 0;
    // A speck read as a minus before the price of a positive amount ("-613,70"):
    // the price without it, where it then gives the amount.
    if (preis->w < 0) {
      if (*betrag <= 0 || produkt(menge->w, -preis->w) != *betrag) continue;
      gefunden = {menge->w, -preis->w};
      loesungen = 1;
    }
    for (int64_t m : preis->w < 0 ? std::vector<int64_t>{} : lesarten(*menge)) {
      if (m > 0 && produkt(m, preis->w) == *betrag && ++loesungen == 1) gefunden = {m, preis->w};
    }
    for (int64_t w : preis->w < 0 ? std::vector<int64_t>{} : lesarten(*preis)) {
      if (w > 0 && produkt(menge->w, w) == *betrag && ++loesungen == 1) gefunden = {menge->w, w};
    }
    if (loesungen != 1) continue;
    const bool mengeFalsch = gefunden->first != menge->w;
    const std::string gedruckt = deutsch(mengeFalsch ? p.menge : p.einzelpreis);
    if (mengeFalsch) {
      p.menge = zahlText(gefunden->first);
    } else {
      p.einzelpreis = preisText(gefunden->second);
    }
    st->second.guete = std::string(rechnung::GueteUnsicher);
    st->second.hinweis = Format(GedrucktHinweis, gedruckt);
  }
}

void leser::rechnerischErgaenzen() {
  rechnung::Daten& d = daten;
  rechnung::Summen& s = d.summen;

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
  // A credit or a cancellation read with its sign is left to the rules that
  // know the sign; the arithmetic reading finds amounts, not their direction.
  for (const std::string* w : {&s.netto, &s.steuer, &s.brutto}) {
    if (auto c = centAus(*w); c && *c < 0) return;
  }
  if (summenStimmen && !d.positionen.empty() && !positionenStimmen()) {
    summenblockWeglassen(*this, *centAus(s.netto), nachlaesse);
  }
  if (summenStimmen && !d.positionen.empty() && !positionenStimmen()) {
    int64_t summe = 0;
    bool alle = true;
    for (const rechnung::Position& p : d.positionen) {
      const auto c = centAus(p.netto);
      alle = alle && c.has_value();
      summe += c.value_or(0);
    }
    if (alle) zeileOhneLesbarenBetrag(*this, *centAus(s.netto) + nachlaesse - summe);
  }
  const bool labelPositionen = positionenStimmen();
  if (summenStimmen && labelPositionen) {
    // Totals and items of the labelled reading add up: the arithmetic can add
    // only the payable amount, from the lines after the gross amount.
    zahlbetragAusAbzuegen(*this);
    return;
  }
  const rechenlesung r = rechnerischLesen(zeilen);
  if (!r.summen) {
    positionenZurNettosumme(*this);
    return;
  }

  // Both readings are candidates: the one that satisfies more relations wins;
  // the labelled reading wins a tie.
  int64_t rechenSumme = 0;
  for (const rechenpos& p : r.positionen) rechenSumme += centAus(p.p.netto).value_or(0);
  const bool rechenPositionen = !r.positionen.empty();
  const int label = beziehungenDerLabel(d, labelPositionen);
  const int rechnerisch = r.beziehungen + (rechenPositionen ? 1 : 0);
  const bool summenTauschen = !summenStimmen || (rechnerisch > label && !labelPositionen && rechenPositionen &&
                                                 centAus(s.netto) != r.netto.cent);

  auto status = [&](const std::string& pfad, const rechenwert& w, std::string_view hinweis) {
    if (!w.gedruckt.empty()) {
      setzen(pfad, rechnung::GueteUnsicher, Format(GedrucktHinweis, w.gedruckt), w.z);
    } else if (w.z) {
      setzen(pfad, rechnung::GueteWahrscheinlich, hinweis, w.z);
    } else {
      berechnet(pfad, hinweis);
    }
  };
  if (summenTauschen) {
    s.netto = centText(r.netto.cent);
    status("summen.netto", r.netto,
           r.netto.z         ? RechnerischHinweis
           : r.bruttopreise ? "Bruttobetrag abzüglich der enthaltenen Steuer; die Beträge gehen rechnerisch auf."
                            : "Zwischensumme zuzüglich der Beträge ohne Umsatzsteuer; die Beträge gehen rechnerisch auf.");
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
    for (size_t i = 0; i < d.steuern.size(); ++i) {
      const bool repariert = i < r.steuerbetraege.size() && !r.steuerbetraege[i].gedruckt.empty();
      status(Format("steuern.%d", i), repariert ? r.steuerbetraege[i] : r.steuer, RechnerischHinweis);
    }
    if (d.positionen.empty() || !positionenStimmen()) s.positionen.clear();
  }

  if (positionenStimmen() || r.positionen.empty()) {
    if (summenTauschen) statusAusBelegen(*this);
    return;
  }
  // A charge or allowance the labels read after the items' sum (shipping
  // under "Summe") is no item, though its amount adds up with theirs.
  std::vector<rechenpos> rechenPos = r.positionen;
  int64_t summe = rechenSumme;
  if (nachlaesse != 0 && summe == centAus(s.netto).value_or(summe + 1)) {
    std::vector<rechenpos> ohne = rechenPos;
    int64_t rest = summe;
    for (const rechnung::Nachlass& n : d.nachlaesse) {
      const auto b = centAus(n.betrag);
      if (!b) continue;
      auto it = std::find_if(ohne.begin(), ohne.end(), [&](const rechenpos& p) {
        return centAus(p.p.netto) == -*b && !n.grund.empty() && p.z && einfach(p.z->text).find(einfach(n.grund)) != std::string::npos;
      });
      if (it == ohne.end()) continue;
      rest += *b;
      ohne.erase(it);
    }
    // Only lines after every item, and the items then add up to the printed sum of the items.
    const bool danach = std::all_of(rechenPos.begin(), rechenPos.end(), [&](const rechenpos& p) {
      const bool geblieben = std::any_of(ohne.begin(), ohne.end(), [&](const rechenpos& o) { return o.z == p.z; });
      return geblieben || std::all_of(ohne.begin(), ohne.end(), [&](const rechenpos& o) {
               return o.z && p.z && (o.z->seite < p.z->seite || (o.z->seite == p.z->seite && o.z->y < p.z->y));
             });
    });
    // The sum of the items printed under them, its label known or not
    // ("Summe Wäschen und Leistungen"), when those lines take allowances off
    // it: a line between the last item and the first of them that carries it.
    auto vor = [](const zeile* a, const zeile* b) { return a->seite < b->seite || (a->seite == b->seite && a->y < b->y); };
    const bool summeGedruckt = centAus(s.positionen) == rest || [&] {
      const zeile* letztes = nullptr;
      const zeile* erstes = nullptr;
      for (const rechenpos& p : rechenPos) {
        if (!p.z) return false;
        const bool geblieben = std::any_of(ohne.begin(), ohne.end(), [&](const rechenpos& o) { return o.z == p.z; });
        if (geblieben && (!letztes || vor(letztes, p.z))) letztes = p.z;
        if (!geblieben && centAus(p.p.netto).value_or(0) >= 0) return false;
        if (!geblieben && (!erstes || vor(p.z, erstes))) erstes = p.z;
      }
      if (!letztes || !erstes) return false;
      return std::any_of(zeilen.begin(), zeilen.end(), [&](const zeile& z) {
        const auto b = letzterBetrag(z);
        return vor(letztes, &z) && vor(&z, erstes) && b && centAus(b->Text(2)) == rest;
      });
    }();
    if (!ohne.empty() && danach && rest - nachlaesse == summe && summeGedruckt) {
      rechenPos = std::move(ohne);
      summe = rest;
    }
  }
  if (summe - nachlaesse != centAus(s.netto).value_or(summe + 1) && summe != centAus(s.netto).value_or(summe + 1) &&
      !(r.positionenZwischensumme && summe + r.zuschlag == centAus(s.netto).value_or(summe + 1))) {
    if (summenTauschen) statusAusBelegen(*this);
    return;
  }
  if (labelPositionenBerichtigen(*this, r)) return;
  for (size_t i = 0; i < d.positionen.size(); ++i) felder.erase(Format("positionen.%d", i));
  d.positionen.clear();
  for (const rechenpos& p : rechenPos) {
    rechnung::Position q = p.p;
    if (q.steuersatz.empty() && d.steuern.size() == 1) {
      q.steuersatz = d.steuern[0].satz;
      q.kategorie = d.steuern[0].kategorie;
    } else if (!q.steuersatz.empty() && q.steuersatz != "0") {
      q.kategorie = "S";
    }
    const std::string pfad = Format("positionen.%d", d.positionen.size());
    if (!p.gedruckt.empty()) {
      setzen(pfad, rechnung::GueteUnsicher, Format(GedrucktHinweis, p.gedruckt), p.z);
    } else if (r.positionenBrutto) {
      setzen(pfad, rechnung::GueteWahrscheinlich,
             "Der Betrag ist mit Umsatzsteuer gedruckt; der Nettobetrag wurde daraus berechnet.", p.z);
    } else {
      setzen(pfad, rechnung::GueteWahrscheinlich, RechnerischHinweis, p.z);
    }
    d.positionen.push_back(std::move(q));
  }
  // The charge read gross between the items' subtotal and the gross amount
  // (shipping) holds its net amount, the rest of the net total.
  if (r.positionenZwischensumme && d.nachlaesse.size() == 1 && centAus(d.nachlaesse[0].betrag).value_or(0) < 0) {
    rechnung::Nachlass& n = d.nachlaesse[0];
    n.betrag = centText(-r.zuschlag);
    if (!r.zuschlagSatz.empty()) {
      n.steuersatz = r.zuschlagSatz;
      n.kategorie = "S";
    }
    s.nachlaesse = n.betrag;
  }
  // Charges without VAT after the VAT line are items now, no charges on the total.
  if (r.ohneSteuer != 0 && !d.nachlaesse.empty()) {
    d.nachlaesse.clear();
    s.nachlaesse.clear();
    felder.erase("nachlaesse");
  }
  s.positionen = centText(summe);
  berechnet("summen.positionen", "Summe der erkannten Positionen.");
  statusAusBelegen(*this);
}

void leser::mengenAusTexten() {
  bool mitMenge = false, ohneMenge = false;
  for (rechnung::Position& p : daten.positionen) {
    mengeImText(p);
    mengeUndPreisAusText(p);
    const bool leer = trimmen(p.menge).empty() && trimmen(p.einzelpreis).empty();
    ohneMenge = ohneMenge || leer;
    if (mitMenge || leer) continue;
    const auto menge = alsZahl(p.menge);
    const auto preis = alsZahl(p.einzelpreis);
    const auto netto = alsZahl(p.netto);
    // One unit at the amount counts where the row names its unit ("1 Std."):
    // only a printed count carries one.
    mitMenge = menge && preis && netto && (!(menge->w == Skala && preis->w == netto->w) || !trimmen(p.einheit).empty());
  }
  if (!mitMenge || !ohneMenge) return;
  for (rechnung::Position& p : daten.positionen) {
    if (!trimmen(p.menge).empty() || !trimmen(p.einzelpreis).empty()) continue;
    const auto netto = alsZahl(p.netto);
    if (!netto || netto->w <= 0) continue;
    p.menge = "1";
    p.einzelpreis = p.netto;
  }
}

void leser::einheitenAusTexten() {
  const TabellenMuster& m = tabellenMuster();
  for (size_t k = 0; k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    if (!trimmen(p.einheit).empty() || trimmen(p.menge).empty()) continue;
    const bool stunden = suchen(m.stundenwort, p.beschreibung).has_value();
    const bool tage = suchen(m.tageswort, p.beschreibung).has_value();
    if (stunden == tage) continue;
    p.einheit = stunden ? "Std." : "Tag";
    rechnung::Feldstatus& st = felder[Format("positionen.%d", k)];
    if (st.guete != rechnung::GueteFehlt) st.guete = std::string(rechnung::GueteUnsicher);
    constexpr std::string_view Abgeleitet = "Einheit aus der Bezeichnung abgeleitet – bitte prüfen.";
    st.hinweis = std::string(trimmen(st.hinweis + " " + std::string(Abgeleitet)));
  }
}

}  // namespace zelto::erkennung
