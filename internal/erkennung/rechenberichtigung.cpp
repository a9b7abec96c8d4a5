// Scanned items put right by their own arithmetic: an amount that OCR
// garbled where quantity × unit price shows what was printed, a row the
// table left out because its amount became no amount, and a quantity or
// unit price one OCR confusion away from the one that gives the amount.
#include <algorithm>
#include <optional>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/tabelle.h"

namespace zelto::erkennung::rechnen {

namespace {

// A line between two items read as quantity × price.
struct fund {
  size_t zeile, vor;  // the line and the item it goes before
  int64_t menge, preis;
  size_t mengenWort;
  int64_t betrag;  // quantity × price in cents
};

// The readings of quantity × price of the lines between two items (not
// themselves an item's line), per line; with `ziel` only those that give it.
std::vector<std::vector<fund>> lesungenZwischen(const std::vector<rzeile>& rz, const std::vector<size_t>& zeileVon,
                                               std::optional<int64_t> ziel) {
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
      // Quantities as read; prices of two to four decimals.
      std::vector<std::pair<int64_t, size_t>> mengen, preise;
      for (const zahl& n : z.zahlen) {
        if (n.prozent || n.cent || n.w <= 0) continue;
        if (n.nk <= 3) mengen.emplace_back(n.w, n.wort);
        if (n.nk >= 2 && !n.berichtigt) preise.emplace_back(n.w, n.wort);
      }
      std::vector<fund> funde;
      for (const auto& [m, mw] : mengen) {
        for (const auto& [pr, pw] : preise) {
          if (mw >= pw) continue;  // the quantity stands before its price
          const int64_t c = produktCent(m, pr);
          if (c <= 0 || (ziel && c != *ziel)) continue;
          funde.push_back(fund{i, k, m, pr, mw, c});
        }
      }
      if (!funde.empty()) je.push_back(std::move(funde));
    }
  }
  return je;
}

}  // namespace

// Scanned items that miss the net amount by what OCR garbled: rows whose
// printed amount is not their quantity × unit price ("1089,08" for
// "1.089,00", "23,96" for "29,94") and a row the table left out because its
// amount cell became no amount ("7%" for "7,90", "414.001" for "414,00").
// Where the products of the former, and the quantity × unit price of the
// one line between two items (not itself an item's line; a price whose
// comma was lost read as "092") make the items add up to the net amount,
// the products are the amounts and the line is an item in its place, its
// text its part of most letters. Amounts so derived stay uncertain.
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
  // Items whose quantity × unit price is not their amount as read.
  std::vector<std::pair<size_t, int64_t>> produkte;
  int64_t abweichung = 0;
  for (size_t k = 0; k < d.positionen.size(); ++k) {
    const rechnung::Position& p = d.positionen[k];
    const auto m = alsZahl(p.menge), pr = alsZahl(p.einzelpreis);
    if (!p.rabattProzent.empty() || !m || !pr || m->w <= 0 || pr->w <= 0) continue;
    const int64_t c = produktCent(m->w, pr->w);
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
      l.setzen(Format("positionen.%d", k), rechenNachweis(regel::OcrBetrag, gedruckt, ""), rz[zeileVon[k]].z);
    }
  };
  if (fehlt == 0 && !produkte.empty()) {
    berichtigen();
    summeNachfuehren();
    return;
  }
  auto lesungen = [&](std::optional<int64_t> ziel) { return lesungenZwischen(rz, zeileVon, ziel); };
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
      if (auto n = l.nachweise.find(Format("positionen.%d", k)); n != l.nachweise.end()) {
        leser::gesetzt beleg = std::move(n->second);
        l.nachweise.erase(n);
        l.nachweise[Format("positionen.%d", k + 1)] = std::move(beleg);
      }
      auto st = l.felder.find(Format("positionen.%d", k));
      if (st == l.felder.end()) continue;
      rechnung::Feldstatus wert = std::move(st->second);
      l.felder.erase(st);
      l.felder[Format("positionen.%d", k + 1)] = std::move(wert);
    }
    d.positionen.insert(d.positionen.begin() + static_cast<long>(f.vor), std::move(it->second));
    Nachweis n;
    n.regel = regel::OcrZeileOhneBetrag;
    n.reparatur = Reparatur::Ziffern;
    n.erlaeuterung =
        "Der Betrag ist nicht lesbar; er wurde aus Menge × Einzelpreis berechnet und ergänzt die Positionen zur "
        "Nettosumme – bitte prüfen.";
    l.setzen(Format("positionen.%d", f.vor), std::move(n), rz[f.zeile].z);
  }
  summeNachfuehren();
}

}  // namespace zelto::erkennung::rechnen

namespace zelto::erkennung {

using namespace rechnen;

void leser::ocrPositionenBerichtigen() {
  rechnung::Daten& d = daten;
  if (!positionenStimmen(d)) return;
  auto produkt = [&](int64_t menge, int64_t preis) {
    return produktCent(menge, preis);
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
    Nachweis n = grundNachweis(*this, st->first).value_or(Nachweis{});
    n.regel = regel::OcrMengeOderPreis;
    n.reparatur = Reparatur::Ziffern;
    n.gedruckt = gedruckt;
    n.erlaeuterung = Format(GedrucktHinweis, gedruckt);
    umwerten(*this, st->first, std::move(n));
  }
}

}  // namespace zelto::erkennung
