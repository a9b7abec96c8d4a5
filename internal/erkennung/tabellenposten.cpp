// A read row taken into the list of items: its number, article code and
// unit put in their fields, its text joined with a line of text above it
// (a numbered line, a heading, the start of a text centred in height), an
// allowance or a text-only row told apart from an item.
#include <algorithm>
#include <tuple>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// A charge worked out on a base that its text names ("Energie- und
// Logistikzuschlag 4 % auf Mietanteil 175,50 €" | "7,02"): the base at the
// end of the text's cell is part of the description, no unit price; the row
// has no quantity or price of its own.
void basisImText(const zeile& z, rechnung::Position& p) {
  if (!p.menge.empty() || p.einzelpreis.empty() || p.beschreibung.empty()) return;
  const auto netto = dezimal::Kanonisch(p.netto);
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  if (!netto || !preis || netto->Vorzeichen() <= 0 || preis->Gleich(*netto)) return;
  for (const Teil& t : z.teile) {
    const std::string text = einfach(t.Text);
    if (!text.starts_with(p.beschreibung) || text.size() == p.beschreibung.size()) continue;
    const std::string_view rest = trimmen(std::string_view(text).substr(p.beschreibung.size()));
    const auto basis = betragLesen(rest);
    if (!basis || !basis->Gleich(*preis) || p.beschreibung.find('%') == std::string::npos) return;
    p.beschreibung = text;
    p.einzelpreis.clear();
    return;
  }
}

// The row's amount is a rate in per cent or per mille ("0,25 %", "1,2 ‰") of
// another amount it prints, to the cent.
bool gebuehrVonBasis(const zeile& z, const rechnung::Position& p) {
  const auto netto = dezimal::Kanonisch(p.netto);
  if (!netto || netto->IstNull()) return false;
  const auto w = woerter(z.text);
  std::vector<dezimal::Zahl> saetze, basen;
  for (size_t k = 0; k < w.size(); ++k) {
    std::string_view zahl = w[k];
    const bool prozent = zahl.ends_with("%") || (k + 1 < w.size() && w[k + 1] == "%");
    const bool promille = zahl.ends_with("‰") || (k + 1 < w.size() && w[k + 1] == "‰");
    if (prozent || promille) {
      if (zahl.ends_with("%")) zahl.remove_suffix(1);
      if (zahl.ends_with("‰")) zahl.remove_suffix(std::string_view("‰").size());
      if (auto r = dezimal::Lesen(zahl); r && !r->IstNull()) saetze.push_back(r->Durch(dezimal::Ganz(prozent ? 100 : 1000)).first);
    } else if (auto b = betragLesen(zahl); b && !b->Abs().Gleich(netto->Abs())) {
      basen.push_back(*b);
    }
  }
  for (const dezimal::Zahl& satz : saetze) {
    for (const dezimal::Zahl& basis : basen) {
      if (basis.Mal(satz).Runden(2).Abs().Gleich(netto->Abs())) return true;
    }
  }
  return false;
}

// A row without quantity or price under an item whose net lies below quantity times
// price, naming that gross amount as its base and a negative amount within
// the difference: an allowance on the item that its net already includes
// ("Abschlag Direktbelieferung   1000,00   -50,00"), no item of its own.
bool abschlagDerPosition(const zeile& z, const rechnung::Position& p, const rechnung::Position& letzte) {
  if (!p.menge.empty() && !p.einzelpreis.empty()) return false;
  auto betrag = dezimal::Kanonisch(p.netto);
  auto menge = dezimal::Kanonisch(letzte.menge);
  auto preis = dezimal::Kanonisch(letzte.einzelpreis);
  auto netto = dezimal::Kanonisch(letzte.netto);
  if (!betrag || !menge || !preis || !netto || betrag->Vorzeichen() >= 0) return false;
  const dezimal::Zahl brutto = menge->Mal(*preis).Runden(2);
  const dezimal::Zahl luecke = brutto.Minus(*netto);
  if (luecke.Vorzeichen() <= 0 || betrag->Abs().Vergleich(luecke) > 0) return false;
  for (const std::string& w : woerter(z)) {
    if (auto b = betragLesen(w); b && b->Gleich(brutto)) return true;
  }
  return false;
}

// The text without the item's number printed before it ("1", "1." or "a)").
std::string ohneNummer(std::string_view text, std::string_view nr) {
  if (nr.empty() || !text.starts_with(nr)) return std::string(trimmen(text));
  std::string_view rest = text.substr(nr.size());
  if (rest.starts_with('.') || rest.starts_with(')')) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() != ' ') return std::string(trimmen(text));
  return std::string(trimmen(rest));
}

// The unit of a row that has none of its own, where the maker prints it
// elsewhere than in a unit column: after the unit price in its cell ("65,00
// €/Std.", "1,35 € je km", "12,40 € pro Stück") or as the word of a flat
// rate in a value column ("pauschal", "psch."). The unit is the word
// printed; a word the text took leaves it.
void einheitAusserhalbDerSpalte(const zeile& z, double textX, rechnung::Position& p) {
  if (!p.einheit.empty() || textX == -1) return;
  const RE2& preisJe = muster().tabellePreisJe;
  const RE2& pauschalwort = muster().tabellePauschalwort;
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  for (const Teil& t : z.teile) {
    if (t.X <= textX + tabellenmass::Spalte) continue;
    const std::string_view zelle = trimmen(t.Text);
    if (auto r = suchen(preisJe, zelle)) {
      const auto zahl = dezimal::Lesen(r->gruppe(1));
      const std::string_view wort = r->gruppe(2);
      if (preis && zahl && zahl->Gleich(*preis) && !begriff(Begriff::Mal).passt(wort) && passtZurRolle(Rolle::Einheit, wort)) {
        p.einheit = std::string(wort);
        return;
      }
    }
    if (passt(pauschalwort, zelle)) {
      p.einheit = std::string(zelle);
      const std::string ende = " " + p.einheit;
      // A text that prints the word itself ("Abtransport Bauschutt pauschal") keeps it.
      const bool imText = std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& u) {
        return &u != &t && einfach(u.Text).ends_with(ende);
      });
      if (!imText && p.beschreibung.size() > ende.size() && p.beschreibung.ends_with(ende)) {
        p.beschreibung.resize(p.beschreibung.size() - ende.size());
        p.beschreibung = std::string(trimmen(p.beschreibung));
      }
      return;
    }
  }
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

std::pair<std::string, std::string> nrVorn(const zeile& z, double textX) {
  if (z.teile.empty()) return {};
  const Teil& erster = z.teile.front();
  const auto w = woerter(std::string_view(erster.Text));
  if (w.empty()) return {};
  // A letter in a cell of its own left of the text column numbers the items
  // as well ("a)", "b)").
  const bool nummer = passt(tabellenMuster().positionsnummer, w.front()) ||
                      (textX != -1 && passt(muster().spaltenBuchstabennummer, w.front()) && trimmen(erster.Text) == w.front());
  // A date is the day of the item, no position number ("03.03.2024").
  if (!nummer || datumLesen(w.front())) return {};
  // A number that stands in the text column is no position number.
  if (textX != -1 && erster.X >= textX - tabellenmass::Spalte) return {};
  std::string_view nr = w.front();
  const std::string rest = ohneVorn(einfach(z.text), nr);
  if (nr.ends_with('.') || nr.ends_with(')')) nr.remove_suffix(1);
  return {std::string(nr), rest};
}

// An item whose amounts are both zero: text only.
bool istTextposition(const rechnung::Position& p) {
  auto netto = dezimal::Kanonisch(p.netto);
  if (!netto || !netto->IstNull()) return false;
  // A quantity at a price of nought is an item given free of charge.
  if (auto menge = dezimal::Kanonisch(p.menge); menge && !menge->IstNull()) return false;
  auto einzel = dezimal::Kanonisch(leerAlsNull(p.einzelpreis));
  return einzel && einzel->IstNull();
}

void leser::memoHinzu(std::optional<textpos>& pending) {
  if (!pending) return;
  const textpos e = std::move(*pending);
  pending.reset();
  const std::string text(trimmen(e.text));
  if (text.empty() && e.nr.empty()) return;
  std::string notiz = e.nr.empty() ? text : "Pos. " + e.nr + ": " + text;
  if (e.inkl) {
    notiz += " (inkl.)";
  } else if (!e.nr.empty()) {
    notiz += " (ohne Betrag)";
  }
  daten.hinweise.push_back(std::move(notiz));
}

// A row read as an item (true: the line is done with). Before it the
// description column's start and the row's position number are noted.
bool tabellenleser::reiheAufnehmen(tabellenzeile& zl) {
  const zeile& z = zl.z;
  // The description column begins where the item rows print their text,
  // which may be left of its header's title: a count at the start of a
  // line there ("2 Stk. à 720 x 1.540 mm") numbers no item.
  const double textBeginn = letzteTextX != -1 && nrGrenze != -1 && letzteTextX < nrGrenze - tabellenmass::Spalte ? letzteTextX : nrGrenze;
  std::tie(zl.nr, zl.rest) = nrVorn(z, textBeginn);
  // Under a title that names number and text in one cell, the row's number
  // stands in the text cell, followed by the text.
  if (zl.nr.empty() && nrImTextkopf && !z.teile.empty() && woerter(std::string_view(z.teile.front().Text)).size() >= 2) {
    std::tie(zl.nr, zl.rest) = nrVorn(z, -1);
  }
  // A row short of the total column whose amount stands alone on the line
  // below it, in that column: both lines are one row.
  std::optional<zeile> mitBetrag;
  if (gesamtX != -1 && i + 1 < zeilen.size() && !reichtBisGesamt(z, gesamtX) && hatBetrag(z)) {
    const zeile& u = zeilen[i + 1];
    if (u.seite == z.seite && u.teile.size() == 1 && u.y - z.y < tabellenmass::BetragDarunter * hoehe(z, u) && reichtBisGesamt(u, gesamtX) &&
        betragLesen(trimmen(u.teile[0].Text))) {
      zeile verbunden = z;
      verbunden.teile.push_back(u.teile[0]);
      verbunden.text += "   " + std::string(trimmen(u.teile[0].Text));
      if (zeileLesen(verbunden).second) mitBetrag = std::move(verbunden);
    }
  }
  const std::optional<zeile> textVerbunden = textzellenVerbunden(mitBetrag ? *mitBetrag : z);
  const zeile& reihe = textVerbunden ? *textVerbunden : mitBetrag ? *mitBetrag : z;
  auto [p, gelesen] = zeileLesen(reihe);
  if (!gelesen || !reichtBisGesamt(reihe, gesamtX)) return false;
  postenBereinigen(zl, reihe, p);
  if (!daten.positionen.empty() && abschlagDerPosition(z, p, daten.positionen.back())) {
    // Passed over: the item's net already holds it.
  } else if (istTextposition(p)) {
    memoHinzu(pending);
    pending = textpos{.nr = p.nr, .text = p.beschreibung, .ohneBetrag = true};
  } else {
    postenAufnehmen(z, reihe, std::move(p));
  }
  if (mitBetrag) ++i;
  last = static_cast<int>(i);
  prev = &zeilen[i];
  return true;
}

// The read row's fields put in place: the position number and the article
// code out of the text, cells of untitled columns left out, the unit from
// where the row prints it.
void tabellenleser::postenBereinigen(const tabellenzeile& zl, const zeile& reihe, rechnung::Position& p) {
  const zeile& z = zl.z;
  const std::string& nr = zl.nr;
  const auto fremde = zellenFremderSpalten(reihe, kopfZellen, fremdeKopfzellen, textX, kantenFremd);
  // A day without its year ("07.07.") in such a column is no position number.
  const RE2& tagOhneJahr = muster().tabelleTagOhneJahr;
  const bool nrFremd = !fremde.empty() && !nr.empty() && fremde.front() == einfach(z.teile.front().Text) &&
                       passt(tagOhneJahr, fremde.front());
  ergaenzen(p, tabellenregel::FremdeSpalten, [&] { p.beschreibung = ohneFremdeZellen(p.beschreibung, fremde); });
  if (p.nr.empty() && !nr.empty() && !nrFremd) {
    p.nr = nr;
    p.beschreibung = ohneNummer(p.beschreibung, nr);
  } else if (const std::string_view tag = trimmen(z.teile.front().Text);
             textX != -1 && z.teile.front().X < textX - tabellenmass::Spalte && datumLesen(tag) && p.beschreibung.starts_with(tag)) {
    // The day of the item in a column of its own is no part of its text.
    p.beschreibung = ohneVorn(p.beschreibung, tag);
  }
  // The row's words in the article column are its article number.
  // Without a number column, the words under the article number's
  // title (codes of other columns before it, a plate or a cost centre,
  // may be left empty on the row). A cell under that title that begins
  // left of it (the title centred over the codes) is the code too,
  // whatever its characters ("GS" beside "PF-01").
  // Of two article columns (the customer's number and the supplier's) the
  // item keeps the one it read; the other's code leaves the text all the same.
  if (artikelSpalte || artikelX != -1) ergaenzen(p, tabellenregel::ArtikelSpalte, [&] {
    const double ab = artikelSpalte ? nrGrenze : artikelX;
    std::string artikel;
    std::vector<std::string> codes;
    for (const Teil& t : z.teile) {
      // With a number column, what stands between the row's number and its text.
      const bool nachNr = artikelSpalte && &t != &z.teile.front() && !nr.empty();
      const bool unterTitel = nachNr || (!kopfZellen.empty() && kopfZellen[spalteUnter(kopfZellen, t)].X >= ab - tabellenmass::Spalte);
      if ((t.X >= ab - tabellenmass::Spalte || unterTitel) && t.X + t.B <= textX + tabellenmass::Spalte) {
        codes.emplace_back(einfach(trimmen(t.Text)));
        artikel = einfach(artikel + " " + codes.back());
      }
    }
    const auto vorn = [&](const std::string& code) {
      return !code.empty() && p.beschreibung.starts_with(code) && p.beschreibung.size() > code.size() &&
             p.beschreibung[code.size()] == ' ';
    };
    if (p.artikel.empty() && vorn(artikel)) {
      p.artikel = artikel;
      p.beschreibung = ohneVorn(p.beschreibung, artikel);
    } else if (!p.artikel.empty()) {
      for (const std::string& code : codes) {
        if (code != p.artikel && vorn(code)) p.beschreibung = ohneVorn(p.beschreibung, code);
      }
    }
  });
  // A quantity cell left of the text with a unit the list lacks ("3 Becher"):
  // the unit is no part of the description.
  if (p.einheit.empty() && !p.menge.empty() && textX != -1) ergaenzen(p, tabellenregel::EinheitVorText, [&] {
    for (const Teil& t : z.teile) {
      if (t.X >= textX - tabellenmass::Spalte) break;
      const auto w = woerter(std::string_view(t.Text));
      if (w.size() == 2 && passtZurRolle(Rolle::Menge, w[0]) && passt(muster().spaltenKurz, w[1]) &&
          p.beschreibung.starts_with(std::string(w[1]) + " ")) {
        p.einheit = std::string(w[1]);
        p.beschreibung = ohneVorn(p.beschreibung, w[1]);
      }
    }
  });
  ergaenzen(p, tabellenregel::EinheitAmPreis, [&] { einheitAusserhalbDerSpalte(reihe, textX, p); });
  ergaenzen(p, tabellenregel::BasisImText, [&] { basisImText(z, p); });
}

// Cells centred in height: a wrapped text begins above the row of its
// values. Where an item's text of the table began above its row
// before, or this row has no text of its own, of the lines joined to
// the last item since its row those after the widest gap between
// that row and this one (the space between two rows, clearly wider
// than between lines) are this item's; where the widest gap is the
// last, each line was its item's.
bool tabellenleser::textVonOben(const zeile& z, rechnung::Position& p, bool ohneText) {
  if (!((letzteVonOben || zentriert || ohneText) && !folgezeilen.empty() && !daten.positionen.empty() && !pending &&
        reiheSeite == z.seite)) {
    return false;
  }
  bool obenGenommen = false;
  std::vector<double> ys{reiheY};
  for (const folgezeile& f : folgezeilen) ys.push_back(f.y);
  ys.push_back(z.y);
  size_t weiteste = 0;
  for (size_t k = 1; k + 1 < ys.size(); ++k) {
    if (ys[k + 1] - ys[k] > ys[weiteste + 1] - ys[weiteste]) weiteste = k;
  }
  const double luecke = ys[weiteste + 1] - ys[weiteste];
  bool klar = weiteste + 2 < ys.size();
  for (size_t k = 0; k + 1 < ys.size() && klar; ++k) {
    if (k != weiteste && ys[k + 1] - ys[k] > luecke / tabellenmass::KlarWeiter) klar = false;
  }
  rechnung::Position& letzte = daten.positionen.back();
  const size_t ab = klar ? folgezeilen[weiteste].textVorher : 0;
  if (klar && ab < letzte.beschreibung.size()) {
    const std::string oben(trimmen(std::string_view(letzte.beschreibung).substr(ab)));
    letzte.beschreibung.resize(ab);
    while (!letzte.beschreibung.empty() &&
           (letzte.beschreibung.back() == '\n' || letzte.beschreibung.back() == ' ')) {
      letzte.beschreibung.pop_back();
    }
    p.beschreibung = ohneText ? oben : anhaengen(oben, p.beschreibung, false);
    obenGenommen = true;
    // The first item kept as many lines under its row as stood above
    // it: the line above was its text's start, centred with the rest.
    if (!zentriert && ueberErster && ueberErster->position + 1 == daten.positionen.size() &&
        ueberErster->hinweis + 1 == daten.hinweise.size() && daten.hinweise.back() == ueberErster->text &&
        weiteste == 1) {
      daten.hinweise.pop_back();
      letzte.beschreibung = anhaengen(ueberErster->text, letzte.beschreibung, false);
    }
  }
  return obenGenommen;
}

// The line of text waiting above the row (true: it was the text of a row
// of values alone).
bool tabellenleser::textAusPending(const zeile& z, rechnung::Position& p, bool ohneText) {
  bool vonOben = false;
  if (!ohneText && pending && pending->auftrag) {
    // The row under a job's heading: the heading names the item, the
    // row's own words (paper, colours) are a note on it.
    daten.hinweise.push_back(einfach(p.beschreibung));
    p.beschreibung = std::string(trimmen(pending->text));
    pending.reset();
  } else if (ohneText && pending && pending->ohneBetrag && !pending->inkl && (p.nr.empty() || pending->nr.empty())) {
    // A row of values only under a line of text: that text is its description.
    vonOben = true;
    if (p.nr.empty()) p.nr = pending->nr;
    if (p.artikel.empty()) p.artikel = pending->artikel;
    p.beschreibung = std::string(trimmen(pending->text));
    pending.reset();
  } else if (pending && !pending->ohneBetrag && p.nr.empty()) {
    // A numbered line whose amounts stand on this row.
    p.nr = pending->nr;
    if (p.artikel.empty()) p.artikel = pending->artikel;
    p.beschreibung = anhaengen(pending->text, p.beschreibung, true);
    pending.reset();
  } else {
    // One line of words right above the table's first row with text of its own.
    const bool ueber = !ohneText && pending && pending->ohneBetrag && !pending->inkl && !pending->auftrag &&
                       pending->nr.empty() && pending->text.find('\n') == std::string::npos &&
                       daten.positionen.size() == kopfAb && prev && prev->seite == z.seite &&
                       z.y - prev->y < tabellenmass::Zeilenabstand * hoehe(z, *prev);
    const std::string text = ueber ? std::string(trimmen(pending->text)) : std::string();
    if (!ohneText && pending && pending->ohneBetrag && !pending->inkl && !pending->auftrag && pending->nr.empty() &&
        pending->text.find('\n') == std::string::npos && daten.positionen.size() == kopfAb && prev &&
        prev->seite == z.seite && prev->teile.size() == 1 && z.y - prev->y >= tabellenmass::Zeilenabstand * hoehe(z, *prev)) {
      ersterKopfX = prev->teile.front().X;
      ersterKopfAbstand = z.y - prev->y;
    }
    memoHinzu(pending);
    if (ueber && !daten.hinweise.empty() && daten.hinweise.back() == text) {
      ueberErster = zeileUeberErster{daten.positionen.size(), daten.hinweise.size() - 1, text};
    }
  }
  return vonOben;
}

// What the row leaves out that a bookkeeper fills in: one unit at the amount,
// or the price from amount and count.
void tabellenleser::postenVervollstaendigen(const zeile& reihe, rechnung::Position& p) {
  if (!bruchAb && textX != -1 && std::any_of(reihe.teile.begin(), reihe.teile.end(), [&](const Teil& t) {
        return t.X > textX + tabellenmass::Spalte && bruchzelle(t.Text);
      })) {
    bruchAb = kopfAb;
  }
  // A table of the service and its amount alone prints no quantity:
  // the item is one unit at its amount, as a bookkeeper enters it.
  if (p.menge.empty() && p.einzelpreis.empty() && !p.netto.empty() && !hatRolle(*rollen, Rolle::Menge) &&
      !hatRolle(*rollen, Rolle::Einzel) && !hatRolle(*rollen, Rolle::Preiseinheit)) {
    p.menge.assign(1, '1');
    p.einzelpreis = p.netto;
    ergaenzt.emplace_back("menge", tabellenregel::EinsZumBetrag);
    ergaenzt.emplace_back("einzelpreis", tabellenregel::EinsZumBetrag);
  }
  // A fee in per cent or per mille of a base the row prints ("1.711 |
  // 14.780,86 | 0,25 % | 36,95"): the amount is base × rate, and a count
  // beside it (transactions, visits) is no quantity: one unit at the amount.
  if (!p.netto.empty() && p.einzelpreis.empty() && gebuehrVonBasis(reihe, p)) {
    ergaenzt.emplace_back("menge", tabellenregel::EinsZumBetrag);
    ergaenzt.emplace_back("einzelpreis", tabellenregel::EinsZumBetrag);
    p.menge.assign(1, '1');
    p.einzelpreis = p.netto;
  }
  // A count and the amount without a price of one (a fee note by its
  // schedule, whose factor is no price): the price is the amount ÷ count.
  if (!p.menge.empty() && p.einzelpreis.empty() && !p.netto.empty() && !hatRolle(*rollen, Rolle::Einzel) &&
      !hatRolle(*rollen, Rolle::Preiseinheit)) {
    auto m = dezimal::Kanonisch(p.menge);
    auto b = dezimal::Kanonisch(p.netto);
    if (m && b && m->Vorzeichen() > 0) {
      auto [preis, ok] = b->Durch(*m);
      if (ok) {
        p.einzelpreis = preis.Runden(4).Text(2);
        ergaenzt.emplace_back("einzelpreis", tabellenregel::PreisAusBetrag);
        // A price printed for 100 or 1,000 units under a title no role
        // reads: the record keeps the price of one, the note the printed one.
        for (const Teil& t : reihe.teile) {
          const auto gedruckt = betragLesen(trimmen(t.Text));
          if (!gedruckt || gedruckt->Gleich(*b)) continue;
          for (const int64_t basis : {100, 1000}) {
            if (preis.Mal(dezimal::Ganz(basis)).Runden(2).Gleich(gedruckt->Runden(2)) && !preis.Runden(2).Gleich(gedruckt->Runden(2))) {
              preisGedruckt = std::string(trimmen(t.Text)) + " je " + std::to_string(basis);
            }
          }
        }
      }
    }
  }
  gebuehrMalFaktor(reihe, p);
}

// A fee note prints the single fee of its schedule and the factor that
// raises it, each in a column of its own: where count × fee × factor gives
// the amount (to the cent), the price of one is fee × factor as such, not
// the amount ÷ count rounded. Otherwise the price stays as read.
void tabellenleser::gebuehrMalFaktor(const zeile& reihe, rechnung::Position& p) {
  const auto menge = dezimal::Kanonisch(p.menge);
  const auto netto = dezimal::Kanonisch(p.netto);
  if (!menge || !netto || menge->Vorzeichen() <= 0 || kopfZellen.empty()) return;
  std::optional<size_t> f;
  for (size_t j = 0; j < kopfZellen.size(); ++j) {
    if (faktortitel(kopfZellen[j].Text)) f = j;
  }
  if (!f) return;
  std::optional<dezimal::Zahl> faktor;
  std::vector<dezimal::Zahl> gebuehren;  // the amounts of the neighbouring columns
  for (const Teil& t : reihe.teile) {
    const size_t j = spalteUnter(kopfZellen, t);
    const std::string_view zelle = trimmen(t.Text);
    if (j == *f) {
      faktor = betragLesen(zelle);
    } else if (j + 1 == *f || j == *f + 1) {
      if (auto b = betragLesen(zelle)) gebuehren.push_back(*b);
    }
  }
  if (!faktor || faktor->Vorzeichen() <= 0) return;
  for (const dezimal::Zahl& g : gebuehren) {
    const dezimal::Zahl preis = g.Mal(*faktor);
    if (!menge->Mal(preis).Runden(2).Gleich(netto->Runden(2)) || preis.Gleich(*netto)) continue;
    p.einzelpreis = preis.Stellen() > 2 ? preis.String() : preis.Text(2);
    ergaenzt.emplace_back("einzelpreis", tabellenregel::Gebuehr);
    return;
  }
}

// Where the row's description began, for the rows and lines below it.
void tabellenleser::textbeginnMerken(const zeile& z, const zeile& reihe, const rechnung::Position& p) {
  if (daten.positionen.size() > kopfAb && prev && prev->seite == z.seite) {
    reihenAbstand = std::max(reihenAbstand, reihe.y - prev->y);
  }
  // Where the row's description begins: the cell that starts with its first word.
  if (const auto w = woerter(std::string_view(p.beschreibung)); !w.empty()) {
    for (const Teil& t : reihe.teile) {
      const auto tw = woerter(std::string_view(t.Text));
      if (!tw.empty() && tw.front() == w.front()) {
        if (beschreibungX == -1 || t.X < beschreibungX) beschreibungX = t.X;
        break;
      }
    }
  }
  letzteTextX = -1;
  if (const auto w = woerter(std::string_view(p.beschreibung)); !w.empty() && posX != -1) {
    for (const Teil& t : reihe.teile) {
      const auto tw = woerter(std::string_view(t.Text));
      if (t.X > posX + tabellenmass::Spalte && !tw.empty() && tw.front() == w.front()) {
        letzteTextX = t.X;
        break;
      }
    }
  }
}

// A row read under the header's column titles: the columns name its values,
// one confirmation; a row put right rather than read as printed is uncertain,
// with a note on what was printed.
void tabellenleser::postenStatus(const zeile& z) {
  const size_t k = daten.positionen.size() - 1;
  Nachweis n{.regel = regel, .ort = Ort::Spalte};
  if (berichtigt != berichtigung::Keine) {
    n.reparatur = Reparatur::Zeile;
    n.gedruckt = wieGedruckt;
    const char* format = berichtigt == berichtigung::Produkt   ? ProduktHinweis
                         : berichtigt == berichtigung::Einheit ? EinheitHinweis
                                                               : BerichtigtHinweis;
    n.erlaeuterung = Format(format, wieGedruckt);
  } else if (const auto preis = dezimal::Kanonisch(daten.positionen[k].einzelpreis); preis && !preisGedruckt.empty()) {
    n.erlaeuterung = Format(PreisbasisHinweis, preisGedruckt, preis->Deutsch(std::max(2, preis->Stellen())));
  }
  l_.setzen(Format("positionen.%d", k), std::move(n), &z);
  for (const auto& [feld, name] : ergaenzt) {
    l_.spur.emplace_back("positionen." + std::to_string(k) + "." + std::string(feld), name);
  }
  ergaenzt.clear();
}

// A read row taken into the list of items, with its text from above where
// the table sets it there.
void tabellenleser::postenAufnehmen(const zeile& z, const zeile& reihe, rechnung::Position p) {
  const bool ohneText = p.beschreibung.empty();
  bool obenGenommen = false;
  ergaenzen(p, tabellenregel::TextVonOben, [&] { obenGenommen = textVonOben(z, p, ohneText); });
  if (!obenGenommen && ohneText && zeileOhneText && !daten.positionen.empty() && !pending) {
    // A row of values only, after a row of values only: the text joined
    // to the last item since its row is this item's text, printed above it.
    rechnung::Position& letzte = daten.positionen.back();
    if (letzte.beschreibung.size() > textVorFolgezeilen) {
      p.beschreibung = std::string(trimmen(std::string_view(letzte.beschreibung).substr(textVorFolgezeilen)));
      letzte.beschreibung.resize(textVorFolgezeilen);
      while (!letzte.beschreibung.empty() && (letzte.beschreibung.back() == '\n' || letzte.beschreibung.back() == ' ')) {
        letzte.beschreibung.pop_back();
      }
    }
  }
  bool vonOben = false;
  ergaenzen(p, tabellenregel::TextVonOben, [&] { vonOben = textAusPending(z, p, ohneText); });
  if (!artikelFuerNaechste.empty() && p.artikel.empty()) p.artikel = artikelFuerNaechste;
  artikelFuerNaechste.clear();
  zeileOhneText = ohneText && !obenGenommen;
  letzteVonOben = obenGenommen || vonOben;
  zentriert = zentriert || letzteVonOben;
  textVorFolgezeilen = p.beschreibung.size();
  folgezeilen.clear();
  reiheY = reihe.y;
  reiheSeite = z.seite;
  postenVervollstaendigen(reihe, p);
  textbeginnMerken(z, reihe, p);
  daten.positionen.push_back(std::move(p));
  beiseite.emplace_back();
  beiseiteNehmen(reihe, daten.positionen.size() - 1);
  hoeheLetzte = reihe.h;
  if (reihe.h > 0 && (hoeheKleinste == 0 || reihe.h < hoeheKleinste)) hoeheKleinste = reihe.h;
  nachAbschnitt = false;
  postenStatus(z);
}

}  // namespace zelto::erkennung
