// The cells of an item table's row and their values: a row read by its
// words from the right under the header's value roles, or by the place of its
// parts under the header cells; quantity, unit, unit price, discount and
// total, with the rows whose amount is the product of more numbers than two.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

// A word of the item's text, not of a value cell: two letters or more, and no
// unit, currency or tax word.
bool textwort(std::string_view w) {
  const TabellenMuster& m = tabellenMuster();
  if (buchstabenZahl(w) < 2 || passt(m.einheitwort, w) || passt(m.befreiung, w)) return false;
  const std::string k = klein(w);
  return !begriff(Begriff::Wertwort).passt(k);
}

// The word a flat rate prints in place of its quantity or price.
const RE2& pauschalwort() {
  return muster().spaltenPauschalwort;
}

bool istWertrolle(std::string_view rolle) {
  return rolle == Rolle::Menge || rolle == Rolle::Einheit || rolle == Rolle::Einzel || rolle == Rolle::Gesamt || rolle == Rolle::Steuer ||
         rolle == Rolle::Rabatt || rolle == Rolle::Preiseinheit;
}

// The cells of the value columns of one row.
struct wertzellen {
  std::string menge, einheit, einzel, gesamt, steuer, rabatt, preiseinheit;

  std::string& zu(std::string_view rolle) {
    if (rolle == Rolle::Menge) return menge;
    if (rolle == Rolle::Einheit) return einheit;
    if (rolle == Rolle::Einzel) return einzel;
    if (rolle == Rolle::Gesamt) return gesamt;
    if (rolle == Rolle::Rabatt) return rabatt;
    if (rolle == Rolle::Preiseinheit) return preiseinheit;
    return steuer;
  }
  bool position() const { return !gesamt.empty() && (!menge.empty() || !einzel.empty()); }
};

// Whether the header names the quantity before the description.
bool mengeLinksVomText(const std::vector<std::string>& rollen) {
  for (const std::string& r : rollen) {
    if (r == Rolle::Menge) return true;
    if (r == Rolle::Text || r == Rolle::Artikel) return false;
  }
  return false;
}

// A word in a unit column: a unit of the list, or any short word of letters
// (an unknown unit keeps its text).
bool einheitInSpalte(std::string_view wort) {
  // The word between a quantity and its price ("kg à 5,74"), as printed or
  // as a scan reads it, is no unit.
  if (begriff(Begriff::JeStueck).passt(wort)) return false;
  const RE2& kurz = muster().spaltenKurz;
  return passtZurRolle(Rolle::Einheit, wort) || suchen(kurz, wort).has_value();
}

}  // namespace

std::optional<std::pair<dezimal::Zahl, std::string>> basisLesen(std::string_view zelle) {
  auto b = suchen(tabellenMuster().basiszelle, trimmen(zelle));
  if (!b) return std::nullopt;
  std::string zahl(b->gruppe(1));
  std::erase(zahl, '.');
  return std::pair{dezimal::Ganz(std::stoll(zahl)), std::string(b->gruppe(2))};
}

namespace {

// The unit price of a row: the price cell, divided by the price unit where
// a column gives one (a price for 100 pieces, per 100 l).
std::optional<dezimal::Zahl> einzelpreisDerZeile(const wertzellen& c) {
  auto preis = betragLesen(c.einzel);
  if (!preis) return std::nullopt;
  auto basis = dezimal::Lesen(c.preiseinheit);
  if (!basis) {
    if (auto b = basisLesen(c.preiseinheit)) basis = b->first;
  }
  if (!basis || basis->IstNull()) return preis;
  return preis->Durch(*basis).first.Runden(6);
}

std::optional<dezimal::Zahl> rabattDerZeile(const wertzellen& c, std::string_view mengeText);

// The row's total as quantity times price gives it: a credit note may print
// its quantities and prices without sign and only its totals negative
// ("5 | 4,55 € | -22,75 €"); such a total counts by its size.
std::optional<dezimal::Zahl> gesamtDerZeile(const wertzellen& c, std::string_view mengeText) {
  auto gesamt = betragLesen(c.gesamt);
  if (!gesamt || gesamt->Vorzeichen() >= 0) return gesamt;
  auto menge = mengeLesen(mengeText);
  auto einzel = einzelpreisDerZeile(c);
  if (menge && menge->first.Vorzeichen() > 0 && einzel && einzel->Vorzeichen() > 0) return gesamt->Abs();
  return gesamt;
}

// A discount column's cell as the amount taken off the line: quantity times
// unit price less that amount gives the row's total.
bool rabattbetragDerZeile(const wertzellen& c, std::string_view mengeText) {
  auto abzug = betragLesen(c.rabatt);
  auto menge = mengeLesen(mengeText);
  auto einzel = einzelpreisDerZeile(c);
  auto gesamt = gesamtDerZeile(c, mengeText);
  if (!abzug || abzug->IstNull() || !menge || !einzel || !gesamt) return false;
  return menge->first.Mal(*einzel).Minus(abzug->Abs()).Runden(2).Gleich(gesamt->Runden(2));
}

// A quantity whose unit is none of the list's ("5 Nutzer", "290 GB"): a
// number and a short word in the quantity column count when quantity times
// unit price (less the row's discount) gives the row's total.
bool mengeMitEigenerEinheit(const wertzellen& c, std::string_view zahl, std::string_view einheit) {
  if (!einheitInSpalte(einheit) || !passt(tabellenMuster().zahlwort, zahl)) return false;
  auto menge = mengeLesen(zahl);
  auto einzel = einzelpreisDerZeile(c);
  auto gesamt = gesamtDerZeile(c, zahl);
  if (!menge || !menge->second.empty() || !einzel || !gesamt) return false;
  if (!c.rabatt.empty() && rabattDerZeile(c, zahl)) return true;
  return menge->first.Mal(*einzel).Runden(2).Gleich(gesamt->Runden(2));
}

// Quantity, unit and unit price named in an item's text, as tables without
// columns for them write them: "Fensterreinigung, 3 Std. à 30,00 €" or
// "3 Std. Fensterreinigung je 30,00 €" (a scan reads the "à" as "&" or "ä"
// too). Taken where quantity times price gives the item's total; the text
// keeps the rest.
void mengeUndPreisImText(rechnung::Position& p) {
  const RE2& hinten = muster().spaltenHinten;
  const RE2& vorn = muster().spaltenVorn;
  const auto netto = dezimal::Kanonisch(p.netto);
  if (!netto) return;
  auto pruefen = [&](std::string_view text, std::string_view menge, std::string_view einheit, std::string_view preis) {
    if (begriff(Begriff::Mal).passt(einheit)) einheit = {};  // "4 x Anfahrt": times, no unit
    auto m = dezimal::Lesen(menge);
    auto e = betragLesen(preis);
    if (!m || !e || !m->Mal(*e).Runden(2).Gleich(netto->Runden(2))) return false;
    if (!einheit.empty() && !passtZurRolle(Rolle::Einheit, einheit)) return false;
    // The views point into the description: copied before it changes.
    std::string rest(trimmen(text)), eh(einheit);
    p.beschreibung = std::move(rest);
    p.menge = m->String();
    p.einheit = std::move(eh);
    p.einzelpreis = e->Text(2);
    return true;
  };
  if (auto t = suchen(hinten, p.beschreibung); t && pruefen(t->gruppe(1), t->gruppe(2), t->gruppe(3), t->gruppe(4))) {
    return;
  }
  if (auto t = suchen(vorn, p.beschreibung)) pruefen(t->gruppe(3), t->gruppe(1), t->gruppe(2), t->gruppe(4));
}

// The discount of a discount column's cell in per cent, when quantity times
// unit price less that share gives the row's total; one that does not add up
// gives nothing (a figure of another column, an amount).
std::optional<dezimal::Zahl> rabattDerZeile(const wertzellen& c, std::string_view mengeText) {
  if (c.rabatt.empty()) return std::nullopt;
  auto r = suchen(tabellenMuster().rabattProzentwort, c.rabatt);
  auto prozent = dezimal::Lesen(r ? r->gruppe(1) : std::string_view(c.rabatt));
  auto menge = mengeLesen(mengeText);
  auto einzel = einzelpreisDerZeile(c);
  auto gesamt = gesamtDerZeile(c, mengeText);
  if (!prozent || !menge || !einzel || !gesamt) return std::nullopt;
  const dezimal::Zahl brutto = menge->first.Mal(*einzel);
  if (!brutto.Minus(brutto.Prozent(prozent->Abs())).Runden(2).Gleich(gesamt->Runden(2))) return std::nullopt;
  return prozent->Abs();
}

// Number, article number and description from the descriptive words, and
// the values from the cells.
rechnung::Position fuellen(const std::vector<std::string>& vorn, const std::vector<std::string>& rollen,
                           bool artikelVorn, const wertzellen& c) {
  const TabellenMuster& m = tabellenMuster();
  rechnung::Position p;
  size_t ab = 0;
  // The word at `ab` as the position's number, without its point ("3.").
  auto nummer = [&]() {
    std::string_view nr = vorn[ab++];
    if (nr.ends_with('.')) nr.remove_suffix(1);
    p.nr = std::string(nr);
  };
  if (!rollen.empty() && rollen.front() == Rolle::Pos && ab < vorn.size() && passt(m.positionsnummer, vorn[ab])) nummer();
  // A quantity column left of the description: "4,00 Stk Monitor" is the
  // quantity with its unit, then the description.
  std::string mengeVorn;
  if (c.menge.empty() && vorn.size() - ab >= 2 && mengeLinksVomText(rollen) && passtZurRolle(Rolle::Menge, vorn[ab])) {
    // A bare number before the quantity whose title the header lacks ("Pos
    // Menge" read as one title): the position number, where the next word
    // times the price gives the row's total and the number does not.
    auto gibtBetrag = [&](const std::string& w) {
      auto mg = mengeLesen(w);
      auto preis = einzelpreisDerZeile(c);
      auto gesamt = gesamtDerZeile(c, w);
      return mg && preis && gesamt && mg->first.Mal(*preis).Runden(2).Gleich(gesamt->Runden(2));
    };
    if (vorn.size() - ab >= 3 && p.nr.empty() && passt(m.positionsnummer, vorn[ab]) && passtZurRolle(Rolle::Menge, vorn[ab + 1]) &&
        !gibtBetrag(vorn[ab]) && gibtBetrag(vorn[ab + 1])) {
      nummer();
    }
    mengeVorn = vorn[ab];
    ++ab;
  }
  if (vorn.size() - ab >= 2) {
    const std::string& erstes = vorn[ab];
    if (hatRolle(rollen, Rolle::Artikel)) {
      if (passt(m.artikelnummer, erstes) && erstes.find_first_of("0123456789") != std::string::npos) {
        p.artikel = erstes;
        ++ab;
      }
    } else if (artikelVorn && passt(m.artikelnummerZiffern, erstes)) {
      p.artikel = erstes;
      ++ab;
    } else if (artikelcodeVorn(erstes) && std::any_of(vorn.begin() + static_cast<long>(ab) + 1, vorn.end(),
                                                      [](const std::string& w) { return textwort(w); })) {
      // A code printed before the text is the article number, not description.
      p.artikel = erstes;
      ++ab;
    }
  }
  for (size_t i = ab; i < vorn.size(); ++i) {
    if (!p.beschreibung.empty()) p.beschreibung.push_back(' ');
    p.beschreibung += vorn[i];
  }

  if (auto mg = mengeLesen(c.menge.empty() ? mengeVorn : c.menge)) {
    p.menge = mg->first.String();
    p.einheit = mg->second;
  }
  if (!c.einheit.empty()) p.einheit = c.einheit;
  // The unit the price basis names ("je 100 l") where the row prints none.
  if (p.einheit.empty() && !p.menge.empty()) {
    if (auto b = basisLesen(c.preiseinheit); b && !b->second.empty()) p.einheit = b->second;
  }
  if (auto b = einzelpreisDerZeile(c)) p.einzelpreis = b->Text(2);
  if (auto b = betragLesen(c.gesamt)) p.netto = b->Text(2);
  const std::string_view mengeText = c.menge.empty() ? mengeVorn : c.menge;
  if (auto r = rabattDerZeile(c, mengeText); r && !r->IstNull()) {
    p.rabattProzent = r->String();
  }
  // A negative total of a quantity and price without sign that add up to its
  // size is a quantity taken back: the quantity carries the sign.
  const auto mg = dezimal::Kanonisch(p.menge);
  const auto preis = einzelpreisDerZeile(c);
  if (const auto gesamt = betragLesen(c.gesamt);
      mg && preis && gesamt && gesamt->Vorzeichen() < 0 && mg->Vorzeichen() > 0 && preis->Vorzeichen() > 0) {
    dezimal::Zahl produkt = mg->Mal(*preis);
    if (auto r = dezimal::Kanonisch(p.rabattProzent); r && !r->IstNull()) produkt = produkt.Minus(produkt.Prozent(*r));
    if (produkt.Runden(2).Gleich(gesamt->Abs().Runden(2))) p.menge = mg->Neg().String();
  }
  if (!c.steuer.empty()) {
    if (passt(m.befreiung, c.steuer)) {
      p.steuersatz = "0";
      p.kategorie = "E";
    } else if (auto s = dezimal::Lesen(c.steuer)) {
      p.steuersatz = s->String();
      if (!s->IstNull()) p.kategorie = "S";
    }
  }
  return p;
}

}  // namespace

std::pair<rechnung::Position, bool> positionLesen(const zeile& z, const std::vector<std::string>& rollen,
                                                  bool artikelVorn) {
  const std::vector<std::string> w = woerter(z);

  // The value columns from the right: an optional column that the word does
  // not fit stays empty, the total column must fit. Taken from the right, a
  // price of two figures fits an empty discount column as well: a discount
  // that does not add up is read again with that column left empty.
  for (const bool mitRabatt : {true, false}) {
    wertzellen c;
    long k = static_cast<long>(rollen.size()) - 1;
    long l = static_cast<long>(w.size()) - 1;
    bool gescheitert = false;
    for (; k >= 0 && l >= 0 && istWertrolle(rollen[static_cast<size_t>(k)]); --k) {
      const std::string& rolle = rollen[static_cast<size_t>(k)];
      const std::string& wort = w[static_cast<size_t>(l)];
      // A unit column may hold a code of the billing program's own ("KAR",
      // "KI"): a short word between a quantity and the price is its unit.
      const bool einheitscode = rolle == Rolle::Einheit && k > 0 && l > 0 && rollen[static_cast<size_t>(k) - 1] == Rolle::Menge &&
                                einheitInSpalte(wort) && passtZurRolle(Rolle::Menge, w[static_cast<size_t>(l) - 1]);
      // A price basis of two or three words ("je | 100 l", "€/100 | Stk").
      if (rolle == Rolle::Preiseinheit && l >= 1) {
        std::string zelle = wort;
        long n = 1;
        for (; n < 3 && l - n >= 0; ++n) {
          zelle.insert(0, w[static_cast<size_t>(l - n)] + " ");
          if (passt(tabellenMuster().basiszelle, zelle)) break;
        }
        if (n < 3 && l - n >= 0) {
          c.preiseinheit = zelle;
          l -= n + 1;
          continue;
        }
      }
      if ((mitRabatt || rolle != Rolle::Rabatt) && (passtZurRolle(rolle, wort) || einheitscode)) {
        c.zu(rolle) = wort;
        --l;
      } else if (rolle == Rolle::Menge && l > 0 && !hatRolle(rollen, Rolle::Einheit) &&
                 mengeMitEigenerEinheit(c, w[static_cast<size_t>(l) - 1], wort)) {
        c.menge = w[static_cast<size_t>(l) - 1] + " " + wort;
        l -= 2;
      } else if (!tabellenMuster().optionaleRollen.contains(rolle)) {
        gescheitert = true;
        break;
      }
    }
    const bool zweispaltig = !hatRolle(rollen, Rolle::Menge) && !hatRolle(rollen, Rolle::Einzel);
    if (gescheitert || !(c.position() || (zweispaltig && !c.gesamt.empty() && l >= 0))) continue;
    if (!c.rabatt.empty() && !rabattDerZeile(c, c.menge) && !rabattbetragDerZeile(c, c.menge)) continue;
    rechnung::Position p = fuellen(std::vector<std::string>(w.begin(), w.begin() + (l + 1)), rollen, artikelVorn, c);
    if (zweispaltig) mengeUndPreisImText(p);
    return {p, true};
  }
  return {{}, false};
}

namespace {

// Each value role belongs to the rightmost header cell that names it first
// ("USt." rather than "Positionsbetrag ohne USt."), else that names it at all.
std::vector<std::vector<std::string>> eigeneWertrollen(const std::vector<std::vector<std::string>>& zellRollen) {
  std::vector<std::vector<std::string>> eigene(zellRollen.size());
  for (std::string_view rolle : {Rolle::Menge, Rolle::Einheit, Rolle::Einzel, Rolle::Gesamt, Rolle::Steuer, Rolle::Rabatt, Rolle::Preiseinheit}) {
    std::optional<size_t> zu;
    for (size_t j = zellRollen.size(); j-- > 0 && !zu;) {
      if (!zellRollen[j].empty() && zellRollen[j].front() == rolle) zu = j;
    }
    for (size_t j = zellRollen.size(); j-- > 0 && !zu;) {
      if (hatRolle(zellRollen[j], rolle)) zu = j;
    }
    if (zu) eigene[*zu].emplace_back(rolle);
  }
  return eigene;
}

// The row's parts where a number and the percent sign, currency or unit in
// the next part stand together ("19" and "% VAT (S)"), as the words of a row do.
std::vector<Teil> zahlenMitZeichen(const zeile& z) {
  std::vector<Teil> teile;
  for (const Teil& t : z.teile) {
    if (!teile.empty()) {
      const auto vorher = woerter(std::string_view(teile.back().Text));
      const auto jetzt = woerter(std::string_view(t.Text));
      if (!vorher.empty() && !jetzt.empty() && passt(tabellenMuster().zahlwort, vorher.back()) &&
          (jetzt.front() == "%" || begriff(Begriff::Waehrung).passt(jetzt.front()) ||
           passt(tabellenMuster().einheitwort, jetzt.front()))) {
        Teil& v = teile.back();
        v.Text = std::string(trimmen(v.Text)) + " " + std::string(trimmen(t.Text));
        v.B = t.X + t.B - v.X;
        continue;
      }
    }
    teile.push_back(t);
  }
  return teile;
}

}  // namespace

std::pair<rechnung::Position, bool> positionNachSpalten(const zeile& z, const std::vector<Teil>& kopf,
                                                        const std::vector<std::string>& rollen, bool artikelVorn,
                                                        bool pauschalErlaubt) {
  if (kopf.empty()) return {{}, false};
  const std::vector<std::vector<std::string>> zellRollen = rollenDerKopfzellen(kopf);
  const std::vector<std::vector<std::string>> eigene = eigeneWertrollen(zellRollen);
  std::vector<zeile> spalten(kopf.size());
  for (const Teil& t : zahlenMitZeichen(z)) spalten[spalteUnter(kopf, t)].teile.push_back(t);
  const bool mengeSpalte = std::any_of(eigene.begin(), eigene.end(), [](const auto& r) { return hatRolle(r, Rolle::Menge); });
  const bool einheitSpalte =
      std::any_of(eigene.begin(), eigene.end(), [](const auto& r) { return hatRolle(r, Rolle::Einheit); });

  wertzellen c;
  std::vector<std::string> vorn;
  bool nurPauschal = true;  // the quantity and price cells hold no more than a flat-rate word
  for (size_t j = 0; j < kopf.size(); ++j) {
    std::vector<std::string> w = woerter(spalten[j]);
    if (eigene[j].empty()) {
      // A further column of figures whose role another column holds (a list
      // price beside the net price, a rate beside the VAT amount): its
      // figures are no text.
      if (zellRollen[j].size() == 1 && istWertrolle(zellRollen[j].front()) &&
          std::all_of(w.begin(), w.end(), [](const std::string& x) {
            return passt(tabellenMuster().zahlwort, x) || x == "€" || passt(tabellenMuster().prozentzelle, x);
          })) {
        continue;
      }
      // So are the figures under a title no role reads, right of the text
      // ("Brutto", "€/m² bzw. Stk" beside the net): an amount, a price or a rate.
      const bool nachText = std::any_of(zellRollen.begin(), zellRollen.begin() + static_cast<long>(j),
                                        [](const auto& r) { return hatRolle(r, Rolle::Text); });
      if (zellRollen[j].empty() && nachText && !w.empty() && std::all_of(w.begin(), w.end(), [](const std::string& x) {
            return passtZurRolle(Rolle::Gesamt, x) || passt(tabellenMuster().prozentzelle, x);
          })) {
        continue;
      }
      vorn.insert(vorn.end(), w.begin(), w.end());
      continue;
    }
    // In a value cell the fitting words count; other words there ("VAT (S)") do not.
    for (const std::string& rolle : eigene[j]) {
      for (size_t i = w.size(); i-- > 0;) {
        // Under the rate's own title a bare figure is the rate, also with two
        // decimals ("19,00", "0,00"), never a price.
        const bool satz = rolle == Rolle::Steuer && passt(tabellenMuster().satzZahl, w[i]);
        if (!w[i].empty() && (rolle == Rolle::Einheit ? einheitInSpalte(w[i]) : satz || passtZurRolle(rolle, w[i]))) {
          c.zu(rolle) = w[i];
          w[i].clear();
          break;
        }
        // The quantity joined with its unit in one cell ("10 Stk.", read so
        // on a scan, or printed close) may lie more under the unit's title
        // than under its own; so too the other way, set close, a quantity and
        // the unit of the next column read as one part under the quantity's
        // title ("37 Foto").
        const size_t blank = w[i].find(' ');
        const bool zusammen = (rolle == Rolle::Einheit && c.menge.empty() && mengeSpalte) ||
                              (rolle == Rolle::Menge && c.einheit.empty() && einheitSpalte);
        if (zusammen && blank != std::string::npos && passtZurRolle(Rolle::Menge, std::string_view(w[i]).substr(0, blank)) &&
            einheitInSpalte(std::string_view(w[i]).substr(blank + 1))) {
          c.menge = w[i].substr(0, blank);
          c.einheit = w[i].substr(blank + 1);
          w[i].clear();
          break;
        }
      }
    }
    // The quantity and the unit read as two words of one cell, the quantity's
    // or the unit's: both are the row's.
    for (std::string& rest : w) {
      if (rest.empty()) continue;
      if (hatRolle(eigene[j], Rolle::Einheit) && c.menge.empty() && mengeSpalte && passtZurRolle(Rolle::Menge, rest)) {
        c.menge = std::exchange(rest, {});
      } else if (hatRolle(eigene[j], Rolle::Menge) && c.einheit.empty() && einheitSpalte && !c.menge.empty() &&
                 einheitInSpalte(rest)) {
        c.einheit = std::exchange(rest, {});
      }
    }
    // The fraction of a fee schedule ("3/10") in a cell of its own is the
    // rate the fee is taken at, no quantity or price.
    if (hatRolle(eigene[j], Rolle::Menge) || hatRolle(eigene[j], Rolle::Einzel)) {
      for (const std::string& rest : w) {
        const bool bruch = bruchzelle(rest) && std::any_of(spalten[j].teile.begin(), spalten[j].teile.end(),
                                                           [&](const Teil& t) { return trimmen(t.Text) == rest; });
        nurPauschal = nurPauschal && (rest.empty() || bruch || passt(pauschalwort(), rest));
      }
    }
  }
  // A flat rate ("Überführung   pauschal   180,00", or its amount alone), where
  // the caller allows it: a row of text with an amount in the total column
  // and neither quantity nor price.
  const bool pauschal = pauschalErlaubt && nurPauschal && !c.gesamt.empty() && c.menge.empty() && c.einzel.empty() &&
                        (hatRolle(rollen, Rolle::Text) || hatRolle(rollen, Rolle::Artikel)) &&
                        std::any_of(vorn.begin(), vorn.end(), [](const std::string& w) { return textwort(w); });
  if (!c.position() && !pauschal) return {{}, false};
  return {fuellen(vorn, rollen, artikelVorn, c), true};
}

bool hatBetragNach(const zeile& z, size_t n) {
  const std::vector<std::string> w = woerter(z);
  for (size_t i = n; i < w.size(); ++i) {
    if (betragLesen(w[i])) return true;
  }
  return false;
}

void mengeUndPreisPruefen(const zeile& z, const std::vector<Teil>& kopf, double textX, rechnung::Position& p) {
  auto netto = dezimal::Kanonisch(p.netto);
  if (!netto) return;
  auto menge = dezimal::Kanonisch(p.menge);
  auto preis = dezimal::Kanonisch(p.einzelpreis);
  const bool stimmt = !p.rabattProzent.empty() || (menge && preis && menge->Mal(*preis).Runden(2).Gleich(*netto));
  // A value cell left in the description ends it with a number, maybe with its unit.
  bool zahlAmEnde = false;
  for (size_t ende = p.beschreibung.size(), k = 0; k < 2 && ende != std::string::npos && ende > 0; ++k) {
    const size_t blank = p.beschreibung.rfind(' ', ende - 1);
    if (blank == std::string::npos) break;
    if (std::isdigit(static_cast<unsigned char>(p.beschreibung[blank + 1]))) zahlAmEnde = true;
    ende = blank;
  }
  if (stimmt && !zahlAmEnde) return;
  // The value cells between the text and the amount: under a column other than the text's.
  // A fee schedule's factor is no quantity.
  std::vector<std::string> zellen;
  std::vector<bool> faktor;
  const std::vector<std::vector<std::string>> kopfRollen = rollenDerKopfzellen(kopf);
  for (size_t t = 0; t + 1 < z.teile.size(); ++t) {
    if (textX != -1 && z.teile[t].X < textX + tabellenmass::Spalte) continue;
    bool unterFaktor = false;
    if (!kopf.empty()) {
      const size_t j = spalteUnter(kopf, z.teile[t]);
      const auto& rollen = kopfRollen.at(j);
      if (!rollen.empty() && rollen.front() == Rolle::Text) continue;
      unterFaktor = faktortitel(kopf[j].Text);
    }
    const std::string text(trimmen(z.teile[t].Text));
    if (passtZurRolle(Rolle::Menge, text) || passtZurRolle(Rolle::Einzel, text)) {
      zellen.push_back(text);
      faktor.push_back(unterFaktor);
    }
  }
  if (!stimmt) {
    // Quantity × price = amount decides; the price read from its column is kept where it can be.
    std::optional<std::pair<size_t, size_t>> paar;
    for (size_t a = 0; a < zellen.size(); ++a) {
      auto q = mengeLesen(zellen[a]);
      if (!q || faktor[a] || !passtZurRolle(Rolle::Menge, zellen[a])) continue;
      for (size_t b = 0; b < zellen.size(); ++b) {
        auto e = b == a ? std::nullopt : betragLesen(zellen[b]);
        if (!e || !q->first.Mal(*e).Runden(2).Gleich(*netto)) continue;
        if (!paar || (preis && e->Gleich(*preis))) paar = std::pair{a, b};
      }
    }
    if (paar) {
      auto q = mengeLesen(zellen[paar->first]);
      p.menge = q->first.String();
      if (!q->second.empty()) p.einheit = q->second;
      p.einzelpreis = betragLesen(zellen[paar->second])->Text(2);
    }
  }
  // The other value cells (a contract quantity beside the billed one) are no
  // text; a number that ends a cell of another column ("C 10" under a title
  // of pot sizes, beside the quantity 10) is that cell's, left whole.
  auto endeEinerZelle = [&](const std::string& wert) {
    return std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
      const std::string_view zelle = trimmen(t.Text);
      return zelle.size() > wert.size() && zelle.ends_with(std::string(" ") + wert) && p.beschreibung.ends_with(zelle);
    });
  };
  for (auto it = zellen.rbegin(); it != zellen.rend(); ++it) {
    if (p.beschreibung.ends_with(" " + *it) && !endeEinerZelle(*it)) p.beschreibung.resize(p.beschreibung.size() - it->size() - 1);
  }
}

namespace {

struct zahlzelle {
  dezimal::Zahl w;
  bool zaehler = false;      // under the quantity column
  std::string zeitraum;      // the unit of a column of periods ("Tag")
  bool preis = false;        // under the unit price column
  std::string text;
  std::string einheit;       // the unit beside the count in its cell ("16 Benutzer")
};

// The figures of a row's value cells before its amount, by the columns they
// stand under, with a price basis or a unit cell of their own.
struct zahlzellen {
  std::vector<zahlzelle> zellen;
  std::string einheitZelle;  // the row's cell under a column of units of its own
  std::optional<std::pair<dezimal::Zahl, std::string>> basis;  // "je 1.000 Stück"
  std::string basisText;
  bool zeitraumSpalte = false;  // the header titles a column of periods
};

zahlzellen zahlzellenDerReihe(const zeile& z, const std::vector<Teil>& kopf) {
  const TabellenMuster& m = tabellenMuster();
  zahlzellen c;
  for (const Teil& k : kopf) c.zeitraumSpalte = c.zeitraumSpalte || passt(m.zeitraumTitel, trimmen(k.Text));
  // A column without a role left of the text holds a number or code (a fee
  // schedule's number, "GOT-Nr."), no value.
  const std::vector<std::vector<std::string>> kopfRollen = rollenDerKopfzellen(kopf);
  size_t textSpalte = kopf.size();
  for (size_t j = 0; j < kopf.size() && textSpalte == kopf.size(); ++j) {
    if (hatRolle(kopfRollen.at(j), Rolle::Text)) textSpalte = j;
  }
  // The cells of value columns before the amount (the line's last part).
  for (size_t t = 0; t + 1 < z.teile.size(); ++t) {
    const size_t j = spalteUnter(kopf, z.teile[t]);
    const auto& rollen = kopfRollen.at(j);
    if (j < textSpalte && rollen.empty()) continue;
    if (hatRolle(rollen, Rolle::Text) || hatRolle(rollen, Rolle::Pos) || hatRolle(rollen, Rolle::Artikel) ||
        hatRolle(rollen, Rolle::Steuer) || hatRolle(rollen, Rolle::Rabatt) || hatRolle(rollen, Rolle::Gesamt)) {
      continue;
    }
    const std::string text(trimmen(z.teile[t].Text));
    if (hatRolle(rollen, Rolle::Einheit) && !hatRolle(rollen, Rolle::Menge)) {
      if (c.einheitZelle.empty() && !dezimal::Lesen(text)) c.einheitZelle = text;
      continue;
    }
    if (hatRolle(rollen, Rolle::Menge)) {
      if (auto b = suchen(m.preisbasisZelle, text)) {
        std::string zahl(b->gruppe(1));
        std::erase(zahl, '.');
        c.basis = std::pair{dezimal::Ganz(std::stoll(zahl)), std::string(b->gruppe(2))};
        c.basisText = text;
        continue;
      }
    }
    if (text.find('%') != std::string::npos) continue;
    auto w = dezimal::Lesen(text);
    if (!w) {
      auto q = hatRolle(rollen, Rolle::Menge) ? mengeLesen(text) : std::nullopt;
      if (!q) continue;
      w = q->first;
    }
    if (w->Vorzeichen() <= 0) continue;
    zahlzelle n{*w};
    n.text = text;
    if (hatRolle(rollen, Rolle::Menge)) {
      if (auto q = mengeLesen(text)) n.einheit = q->second;
    }
    if (auto titel = suchen(m.zeitraumTitel, trimmen(kopf[j].Text))) {
      const std::string e = klein(titel->gruppe(1));
      n.zeitraum = e == "tage" ? "Tag" : e == "wochen" ? "Woche" : e == "monate" ? "Monat" : "Std.";
    } else {
      n.zaehler = hatRolle(rollen, Rolle::Menge);
    }
    n.preis = hatRolle(rollen, Rolle::Einzel);
    c.zellen.push_back(std::move(n));
  }
  return c;
}

// The price of one piece from a price per 10, 100 or 1,000 in the quantity
// column: the quantity is then named elsewhere (the run in the text), found
// where the text is read whole.
bool preisJeBasis(const zahlzellen& c, rechnung::Position& p) {
  const auto& basis = c.basis;
  const std::string& basisText = c.basisText;
  const zahlzelle* preis = nullptr;
  for (const zahlzelle& z : c.zellen) {
    if (z.preis || (!preis && !z.zaehler && z.zeitraum.empty())) preis = &z;
  }
  if (!preis) return false;
  p.menge.clear();
  p.einzelpreis = preis->w.Durch(basis->first).first.Text(2);
  if (!basis->second.empty()) p.einheit = basis->second;
  // What of the cell the row's reading left in the text: the whole cell or its basis word.
  for (const std::string& rest : {" " + basisText, std::string(" je"), std::string(" pro"), std::string(" per")}) {
    if (klein(p.beschreibung).ends_with(klein(rest))) p.beschreibung.resize(p.beschreibung.size() - rest.size());
  }
  return true;
}

}  // namespace

bool mengeAusMehrerenZahlen(const zeile& z, const std::vector<Teil>& kopf, rechnung::Position& p,
                            const std::optional<mietzeit>& mietdauer) {
  const TabellenMuster& m = tabellenMuster();
  const auto netto = dezimal::Kanonisch(p.netto);
  if (!netto || netto->Vorzeichen() <= 0 || kopf.empty() || z.teile.size() < 3) return false;
  const zahlzellen c = zahlzellenDerReihe(z, kopf);
  if (c.basis) return preisJeBasis(c, p);
  const std::vector<zahlzelle>& zellen = c.zellen;
  const std::string& einheitZelle = c.einheitZelle;
  const bool zeitraumSpalte = c.zeitraumSpalte;
  auto ergibt = [&](const dezimal::Zahl& produkt) { return produkt.Runden(2).Gleich(*netto); };
  const zahlzelle* zaehler = nullptr;
  const zahlzelle* zeitraum = nullptr;
  std::vector<const zahlzelle*> andere;
  for (const zahlzelle& zz : zellen) {
    if (zz.zaehler && !zaehler) {
      zaehler = &zz;
    } else if (!zz.zeitraum.empty() && !zeitraum) {
      zeitraum = &zz;
    } else {
      andere.push_back(&zz);
    }
  }
  // The count's unit, in its cell or in a column of units; what of them the
  // row's reading left in the text goes (the text column holds the description).
  const std::string zaehlerEinheit = zaehler && !zaehler->einheit.empty() ? zaehler->einheit : einheitZelle;
  auto zellenAusText = [&]() {
    for (const std::string& rest : {zaehler ? zaehler->text : std::string(), einheitZelle}) {
      if (rest.empty() || rest == p.beschreibung) continue;
      const size_t stelle = p.beschreibung.rfind(" " + rest);
      const size_t ende = stelle + rest.size() + 1;
      if (stelle != std::string::npos && (ende == p.beschreibung.size() || p.beschreibung[ende] == ' ' || p.beschreibung[ende] == '\n')) {
        p.beschreibung.erase(stelle, rest.size() + 1);
      }
    }
  };
  // Count × period × rate where the count names its own unit ("16 Benutzer",
  // "1 Monat" billed for 3 months): the count stays the quantity, the periods
  // times the rate are the price of one.
  if (zaehler && zeitraum && !zaehlerEinheit.empty() && andere.size() == 1 &&
      ergibt(zaehler->w.Mal(zeitraum->w).Mal(andere[0]->w))) {
    p.menge = zaehler->w.String();
    p.einheit = zaehlerEinheit;
    p.einzelpreis = zeitraum->w.Mal(andere[0]->w).Text(2);
    zellenAusText();
    return true;
  }
  // Count × period × rate: the quantity counts the periods.
  if (zaehler && zeitraum && andere.size() == 1 && ergibt(zaehler->w.Mal(zeitraum->w).Mal(andere[0]->w))) {
    p.menge = zaehler->w.Mal(zeitraum->w).String();
    p.einheit = zeitraum->zeitraum;
    p.einzelpreis = andere[0]->w.Text(2);
    return true;
  }
  // A row of such a table without a period (a flat charge): count × price,
  // the unit not the period column's.
  if (zaehler && zeitraumSpalte && !zeitraum && andere.size() == 1 && ergibt(zaehler->w.Mal(andere[0]->w))) {
    p.menge = zaehler->w.String();
    p.einheit = zaehlerEinheit;
    p.einzelpreis = andere[0]->w.Text(2);
    zellenAusText();
    return true;
  }
  // Count × factor × fee: the unit price is factor × fee.
  if (zaehler && !zeitraum && andere.size() == 2 && ergibt(zaehler->w.Mal(andere[0]->w).Mal(andere[1]->w))) {
    p.menge = zaehler->w.String();
    p.einzelpreis = andere[0]->w.Mal(andere[1]->w).Text(2);
    return true;
  }
  // Hours or days named in the text's brackets where count × price misses
  // the amount; failing them, the period named above the table.
  const auto menge = dezimal::Kanonisch(p.menge);
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  if (!preis || (menge && ergibt(menge->Mal(*preis)))) return false;
  if (auto klammer = suchen(m.klammerMenge, p.beschreibung)) {
    auto n = dezimal::Lesen(klammer->gruppe(1));
    std::optional<dezimal::Zahl> gefunden;
    if (n && ergibt(n->Mal(*preis))) {
      gefunden = *n;
    } else if (n && zaehler && ergibt(zaehler->w.Mal(*n).Mal(*preis))) {
      gefunden = zaehler->w.Mal(*n);
    }
    if (gefunden) {
      p.menge = gefunden->String();
      p.einheit = std::string(klammer->gruppe(2));
      return true;
    }
  }
  if (zaehler && mietdauer && !zeitraumSpalte && andere.size() == 1 && !ergibt(zaehler->w.Mal(andere[0]->w)) &&
      ergibt(zaehler->w.Mal(mietdauer->anzahl).Mal(andere[0]->w))) {
    p.menge = zaehler->w.Mal(mietdauer->anzahl).String();
    p.einheit = mietdauer->einheit;
    p.einzelpreis = andere[0]->w.Text(2);
    return true;
  }
  return false;
}

bool artikelcodeVorn(std::string_view wort) {
  // A date in front of the text is the day of the item (a statement's line), no code.
  if (datumLesen(wort)) return false;
  size_t ziffern = 0, klein = 0, gross = 0;
  for (const char c : wort) {
    if (c >= '0' && c <= '9') {
      ++ziffern;
    } else if (c >= 'a' && c <= 'z') {
      ++klein;
    } else if (c >= 'A' && c <= 'Z') {
      ++gross;
    } else if (c != '-' && c != '/' && c != '.') {
      return false;
    }
  }
  if (klein > 0 || ziffern == 0 || wort.ends_with('.')) return false;
  return gross == 0 ? ziffern >= 5 : wort.size() >= 4 && ziffern >= 2;
}

positionstext positionsTextLesen(const zeile& z, bool nrVorn, bool zeileInZellen) {
  // A cell of a quantity and its unit ("1 Tour", "4 Fass") beside a cell of
  // text is a value column's, whatever the unit.
  const RE2& mengenzelle = muster().spaltenMengeMitEinheit;
  std::vector<std::string_view> w;
  const bool zellen = z.teile.size() >= 2;
  size_t textzellen = 0;
  for (const Teil& t : z.teile) {
    const auto ws = woerter(std::string_view(t.Text));
    textzellen += std::any_of(ws.begin(), ws.end(), textwort) && !passt(mengenzelle, trimmen(t.Text)) ? 1 : 0;
  }
  const Teil* vorige = nullptr;
  for (const Teil& t : z.teile) {
    const auto ws = woerter(std::string_view(t.Text));
    // A cell a blank's width after the text goes on with it ("0,5 | l" of a
    // till's typewriter face, which sets its blanks as wide as its letters).
    const bool anschluss = vorige && z.h > 0 && t.X - (vorige->X + vorige->B) < tabellenmass::Anschluss * z.h;
    if (zellen && std::none_of(ws.begin(), ws.end(), textwort) && !anschluss) continue;
    if (zellen && textzellen > 0 && passt(mengenzelle, trimmen(t.Text))) continue;
    w.insert(w.end(), ws.begin(), ws.end());
    vorige = &t;
  }
  positionstext aus;
  size_t ab = 0;
  if (nrVorn && w.size() > 1 && passt(tabellenMuster().positionsnummer, w[0])) ab = 1;
  // A code before the text in the text's own cell: only where words follow
  // it, and in a row set in cells only a code of letters and digits ("M39297");
  // a number there begins the text ("60311 Frankfurt – 68159 Mannheim").
  if (ab + 1 < w.size() && artikelcodeVorn(w[ab]) &&
      (!(zellen || zeileInZellen) || w[ab].find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos) &&
      std::any_of(w.begin() + static_cast<long>(ab) + 1, w.end(), textwort)) {
    aus.artikel = std::string(w[ab]);
    ++ab;
  }
  for (size_t i = ab; i < w.size(); ++i) {
    if (!aus.text.empty()) aus.text.push_back(' ');
    aus.text.append(w[i]);
  }
  if (std::none_of(w.begin() + static_cast<long>(std::min(ab, w.size())), w.end(), textwort)) aus.text.clear();
  return aus;
}

}  // namespace zelto::erkennung
