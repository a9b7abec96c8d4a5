// Row segmentation: the lines that end the item table, a section of it or
// its part on a page (totals, subtotals, the head of a VAT table, a footer,
// the note that the table goes on overleaf), and where it is taken up again.
#include <algorithm>
#include <tuple>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// A tax line under the items that the totals labels miss: "zzgl. 19 % MwSt.",
// "+ 7 % USt", "19 % Umsatzsteuer", or an allowance "abzgl. 10 % Rabatt".
// It ends the table like a totals line.
bool steuerzeileNachTabelle(std::string_view erster) {
  const TabellenMuster& m = tabellenMuster();
  std::string_view e = erster;
  const std::string k = klein(e);
  if (const size_t vorsatz = begriff(Begriff::SteuerVorsatz).vorn(k)) e = trimmen(e.substr(vorsatz));
  // "abzgl. 10 % Rabatt": a rate between the prefix and the label.
  if (e != erster) {
    const RE2& satzVorn = muster().tabelleSatzVorn;
    if (auto t = suchen(satzVorn, e)) e = trimmen(e.substr(t->ende));
  }
  if (e != erster && passt(m.summenlabel, e)) return true;
  return passt(m.umsatzsteuer, erster) && erster.find('%') != std::string_view::npos;
}

// A subtotal of all items above it, followed by rows of a text and an amount
// that with it give the amount of the next totals line ("Zwischensumme
// 928,40" | "abzgl. Gewerberabatt 5 %  -46,42" | "Netto  881,98"): the
// totals block begins at the subtotal, and those rows are allowances or
// charges on the invoice, no items (a numbered row is an item). An amount
// printed negative, or behind a word of taking off, is taken off, any other
// added; the result must be the total below them.
bool summeVorNachlaessen(const std::vector<zeile>& zeilen, size_t i, const dezimal::Zahl& posten) {
  const TabellenMuster& m = tabellenMuster();
  const auto zwischen = letzterBetrag(zeilen[i]);
  if (!zwischen || !zwischen->Gleich(posten) || posten.IstNull()) return false;
  dezimal::Zahl rest = *zwischen;
  size_t rabatte = 0;
  for (size_t j = i + 1; j < zeilen.size() && j <= i + 5; ++j) {
    const zeile& z = zeilen[j];
    if (z.seite != zeilen[i].seite || z.teile.empty()) return false;
    const auto b = letzterBetrag(z);
    if (!b) continue;
    const std::string_view erster = trimmen(z.teile.front().Text);
    if (passt(m.summenlabel, erster) || passt(m.summeSchlicht, erster)) return rabatte > 0 && rest.Gleich(*b);
    // A row with a number of its own is an item after a group's subtotal.
    if (erster.size() <= 3 && std::all_of(erster.begin(), erster.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    const bool weitere = std::any_of(z.teile.begin(), z.teile.end() - 1,
                                     [](const Teil& t) { return passt(muster().betrag, trimmen(t.Text)); });
    if (weitere || passt(m.umsatzsteuer, z.text)) return false;
    const bool ab = b->Vorzeichen() < 0 || passt(m.abzug, z.text) || passt(m.nachlass, z.text);
    rest = ab ? rest.Minus(b->Abs()) : rest.Plus(b->Abs());
    ++rabatte;
  }
  return false;
}

// A section's name as its heading and its subtotal write it: lower case,
// without numbering and colon ("2.1 Malerarbeiten:" → "malerarbeiten").
std::string abschnittsname(std::string_view text) {
  const RE2& nummer = muster().tabelleNummer;
  std::string k = klein(einfach(text));
  if (auto t = suchen(nummer, k)) k.erase(0, t->ende);
  while (!k.empty() && (k.back() == ':' || k.back() == ' ')) k.pop_back();
  return k;
}

// A scan may lose the blank between two words ("Summe Leistungendes
// Bestattungshauses") or misread a letter ("Bstattungshauses"): the name read
// so stands for the section whose head has the same letters up to the end of
// one of its words, but for one letter in 8 (two in 20) read otherwise, lost
// or added; a name shorter than 8 letters must match exactly.
bool gleicheWoerterOhneLuecken(std::string_view kopf, std::string_view name) {
  std::string n(name);
  std::erase(n, ' ');
  if (n.empty()) return false;
  const size_t erlaubt = n.size() >= 20 ? 2 : n.size() >= 8 ? 1 : 0;
  std::string k;
  for (size_t i = 0; i <= kopf.size(); ++i) {
    if (i == kopf.size() || kopf[i] == ' ') {
      // k: the head's letters up to the end of a word.
      if (k.size() + erlaubt >= n.size() && k.size() <= n.size() + erlaubt && zeichenAbstand(k, n) <= erlaubt) return true;
      if (k.size() > n.size() + erlaubt) return false;
      continue;
    }
    k.push_back(kopf[i]);
  }
  return false;
}

// The tax keys a line explains with their rates ("A = 19 % USt · B = 7 %",
// "1 = 7%", "B = steuerfrei"): a legend of the keys beside the amounts.
size_t steuerschluessel(std::string_view text) {
  return alleSuchen(muster().tabelleSteuerschluessel, text).size();
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

// Whether a sum's label ("Summe Kostenstelle 220 (8 Wäschen)") names one of
// the headings `abschnitte` (their names as abschnittsname() gives them):
// a number or a word of four letters or more of the label, a count in
// brackets behind it left aside, stands in the heading.
bool gruppenNameImKopf(std::string_view label, const std::vector<std::string>& abschnitte) {
  const auto t = suchen(muster().tabelleRe, label);
  if (!t || abschnitte.empty()) return false;
  std::string name = abschnittsname(t->gruppe(1));
  if (const size_t k = name.find(" ("); k != std::string::npos && name.back() == ')') name.resize(k);
  for (const std::string_view w : woerter(name)) {
    const bool zahl = w.size() >= 2 && w.find_first_not_of("0123456789") == std::string_view::npos;
    if (!zahl && zeichenZahl(w) < 4) continue;
    for (const std::string& a : abschnitte) {
      for (const std::string_view v : woerter(a)) {
        if (v == w) return true;
      }
    }
  }
  return false;
}

// Whether the next group of items follows line `i` of the table on its page:
// one or two lines without amounts (the group's heading, in the first column
// or the text's), then a row with its amount in the total column that begins
// in the table's first column and is no totals or VAT line.
bool tabelleGehtWeiter(const std::vector<zeile>& zeilen, size_t i, const std::vector<Teil>& kopf, double textX,
                       double gesamtX) {
  if (kopf.empty()) return false;
  const TabellenMuster& m = tabellenMuster();
  const double links = kopf.front().X;
  int ohne = 0;
  for (size_t j = i + 1; j < zeilen.size() && zeilen[j].seite == zeilen[i].seite; ++j) {
    const zeile& u = zeilen[j];
    if (u.teile.empty()) continue;
    const std::string_view vorn = trimmen(u.teile.front().Text);
    if (passt(m.summenlabel, vorn) || passt(m.abzug, u.text) || passt(m.nachlass, u.text) || passt(m.umsatzsteuer, u.text)) {
      return false;
    }
    if (u.teile.front().X > std::max(links, textX) + tabellenmass::Spalte) return false;
    if (!hatBetrag(u)) {
      if (++ohne > 2) return false;
      continue;
    }
    return ohne > 0 && u.teile.front().X <= links + tabellenmass::Spalte && reichtBisGesamt(u, gesamtX);
  }
  return false;
}

bool tabellenleser::naheUnter(const zeile& z, double faktor) const {
  return prev && prev->seite == z.seite && z.y - prev->y < faktor * hoehe(z, *prev);
}

// A row with its amount in the total column stands under the line being
// read on its page; with `gelesen`, one that reads as an item.
bool tabellenleser::reiheDarunter(bool gelesen) const {
  return std::any_of(zeilen.begin() + static_cast<long>(i) + 1, zeilen.end(), [&](const zeile& u) {
    return u.seite == zeilen[i].seite && hatBetrag(u) && reichtBisGesamt(u, gesamtX) && betragLesen(u.teile.back().Text) &&
           (!gelesen || positionLesen(u, *rollen, artikelVorn).second);
  });
}

bool tabellenleser::fortsetzungshinweis(const zeile& z) const {
  const RE2& fortsetzung = muster().tabelleFortsetzung;
  return passt(m.uebertrag, z.text) || (!hatBetrag(z) && z.teile.size() == 1 && passt(fortsetzung, einfach(z.text)));
}

dezimal::Zahl tabellenleser::positionssumme(size_t ab) const {
  dezimal::Zahl summe;
  for (size_t k = ab; k < daten.positionen.size(); ++k) {
    if (auto n = dezimal::Kanonisch(daten.positionen[k].netto)) summe = summe.Plus(*n);
  }
  return summe;
}

// A net or gross amount labelled in words of the document's own ("Gutschrift
// netto", "Honorar gesamt"), one amount that is the sum of the items since
// the header: the items' total, no item.
bool tabellenleser::summeDerPosten(const tabellenzeile& zl) const {
  if (daten.positionen.size() <= kopfAb || !(passt(m.netto, zl.woerterText) || passt(m.brutto, zl.woerterText))) return false;
  const dezimal::Zahl posten = positionssumme(kopfAb);
  std::optional<dezimal::Zahl> betrag;
  for (const std::string_view w : woerter(std::string_view(zl.woerterText))) {
    if (auto b = betragLesen(w)) {
      if (betrag) return false;
      betrag = *b;
    }
  }
  return betrag && !posten.IstNull() && betrag->Gleich(posten);
}

// A totals line that names a section above it ("Summe Malerarbeiten").
bool tabellenleser::istAbschnittssumme(const tabellenzeile& zl) const {
  const zeile& z = zl.z;
  const std::string_view erster = zl.erster;
  auto t = suchen(muster().tabelleRe, erster);
  std::string name;
  if (t) {
    name = abschnittsname(t->gruppe(1));
  } else if (const auto vorn = erster.substr(0, 5); z.ocr && erster.size() > 5 && klein(vorn) == "summe" &&
             ((erster[5] >= 'A' && erster[5] <= 'Z') || (erster[5] & 0x80))) {
    // A scan that lost the blank behind "Summe" ("SummeMonatliche Beträge").
    name = abschnittsname(erster.substr(5));
  } else {
    return false;
  }
  return std::any_of(abschnitte.begin(), abschnitte.end(), [&](const std::string& a) {
    return a == name || (!name.empty() && a.starts_with(name + " ")) || (z.ocr && gleicheWoerterOhneLuecken(a, name));
  });
}

// A sum of a group that its label names in words of its own ("Summe
// Kostenstelle 220 (8 Wäschen)" under "KSt. 220 Montage"): it shares a
// word or number with a heading above, its amount is the sum of the items
// since the last group's, and the table goes on below it with the next
// group's heading and rows.
bool tabellenleser::istGruppensumme(const tabellenzeile& zl) const {
  if (daten.positionen.empty() || gruppeAb >= daten.positionen.size() || !gruppenNameImKopf(zl.erster, abschnitte)) {
    return false;
  }
  const auto b = letzterBetrag(imTabellenbereich(zl.z));
  dezimal::Zahl summe;
  for (size_t k = gruppeAb; k < daten.positionen.size(); ++k) {
    const auto n = dezimal::Kanonisch(daten.positionen[k].netto);
    if (!n) return false;
    summe = summe.Plus(*n);
  }
  return b && b->Gleich(summe) && tabelleGehtWeiter(zeilen, i, kopfZellen, textX, gesamtX);
}

// Where the items' text ends: a line under the items without an amount in
// the total column that is no line of a description cell. Such are the
// legend of the tax keys ("A = 19 % USt · B = 7 % USt"; a key alone in its
// cell beside totals labels heads a VAT table), a note naming the items'
// sum in its words ("Den Betrag von 961,60 € …": the payable amount, read
// by arithmetic), and a sentence set across the columns (a cell's text
// wraps inside its column; one of six words or more ending in a full stop,
// begun at the table's first column and running on past the description's
// into the values', is a note to the table). The legend ends the table on
// its page, a note only under the page's last item row.
bool tabellenleser::notizUnterPosten(const tabellenzeile& zl) {
  const zeile& z = zl.z;
  if (!aufSeite || daten.positionen.empty() || (hatBetrag(z) && (gesamtX == -1 || reichtBisGesamt(z, gesamtX)))) return false;
  const size_t schluessel = steuerschluessel(zl.woerterText);
  const bool legende = schluessel >= 2 || (schluessel == 1 && std::all_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
                                             const std::string_view text = trimmen(t.Text);
                                             return steuerschluessel(text) == 1 || passt(m.summenlabel, text);
                                           }));
  bool satz = false;
  if (const auto w = woerter(std::string_view(zl.woerterText)); w.size() >= 6 && textX != -1 &&
                                                                 (zl.woerterText.ends_with('.') || zl.woerterText.ends_with('!'))) {
    const auto nachbar = std::find_if(kopfZellen.begin(), kopfZellen.end(), [&](const Teil& t) { return t.X > textX + tabellenmass::Spalte; });
    double rechts = 0;
    for (const Teil& t : z.teile) rechts = std::max(rechts, t.X + t.B);
    satz = nachbar != kopfZellen.end() && rechts > nachbar->X + tabellenmass::Spalte &&
           z.teile.front().X <= kopfZellen.front().X + tabellenmass::Spalte;
  }
  bool summe = false;
  if (const dezimal::Zahl posten = legende || satz || !hatBetrag(z) ? dezimal::Zahl() : positionssumme(); !posten.IstNull()) {
    for (const std::string_view w : woerter(std::string_view(zl.woerterText))) {
      const auto b = betragLesen(w);
      summe = summe || (b && b->Abs().Gleich(posten.Abs()));
    }
  }
  if (!legende && !summe && !satz) return false;
  if (!legende && reiheDarunter(true)) return false;
  memoHinzu(pending);
  aktiv = aufSeite = false;
  return true;
}

// The line ends the table, a section of it or its part on this page (true:
// the line is done with).
bool tabellenleser::tabellenendeOderSumme(const tabellenzeile& zl) {
  const zeile& z = zl.z;
  const std::string& woerterText = zl.woerterText;
  const std::string_view erster = zl.erster;
  const int idx = static_cast<int>(i);
  // The table ends here: the open item is taken, the rest of the page is none of it.
  auto schliessen = [&] {
    memoHinzu(pending);
    aktiv = aufSeite = false;
    return true;
  };
  // Lines without amounts in the table may head a section; a totals line
  // "Summe Malerarbeiten" under the section "Malerarbeiten" closes that
  // section only, like a group subtotal. The total may name the section by
  // the head's first words ("Summe Lieferschein 4711" under "Lieferschein
  // 4711 vom 03.05.2024").
  if (!hatBetrag(z)) abschnitte.push_back(abschnittsname(woerterText));
  const bool abschnittssumme = istAbschnittssumme(zl);
  if (passt(m.seitenfuss, woerterText) && z.hoehe > 0 && z.y > tabellenmass::SeitenfussAb * z.hoehe) {
    skipSeite = z.seite;
    return true;
  }
  // A note that the table goes on overleaf ("Fortsetzung auf Seite 2",
  // "weiter auf Blatt 2", "Übertrag") is no text of the last item. Below
  // items of its page and no item row under it, it ends the table on that
  // page: what follows there (the firm's footer) is no item's text.
  if (fortsetzungshinweis(z)) {
    if (!daten.positionen.empty() && reiheSeite == z.seite && !reiheDarunter(false)) {
      skipSeite = z.seite;
    } else if (prev && prev->seite == z.seite) {
      prev = &z;
    }
    return true;
  }
  // Totals as a strip of labels over their values ("Nettobetrag | USt-Satz |
  // USt-Betrag | Rechnungsbetrag", "Zwischensumme | zzgl. USt. | Gesamt"):
  // the labels end the table. A subtotal's label among them heads a column
  // of the strip, no page's subtotal the table goes on after.
  if (z.teile.size() >= 2 && !hatBetrag(z) && std::all_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
        const std::string_view text = trimmen(t.Text);
        return passt(m.summenlabel, text) || steuerzeileNachTabelle(text);
      })) {
    return schliessen();
  }
  // The heading of a recapitulation under the items ("Zusammenstellung"):
  // the lines under it repeat the sections with their sums, no items.
  if (!daten.positionen.empty() && !hatBetrag(z) && z.teile.size() == 1 &&
      begriff(Begriff::Zusammenstellung).passtKlein(trimmen(woerterText))) {
    return schliessen();
  }
  // A subtotal read from the whole line (a plain "Summe 3.488,00" passes
  // for a numbered group's sum, "Summe 3") with allowances under it before
  // the net ends the items too.
  if ((passt(m.zwischensumme, erster) || passt(m.zwischensumme, trimmen(z.text))) &&
      summeVorNachlaessen(zeilen, i, positionssumme())) {
    return schliessen();
  }
  const bool gruppensumme = !abschnittssumme && istGruppensumme(zl);
  if (passt(m.zwischensumme, erster) || passt(m.zwischensumme, trimmen(z.text)) || abschnittssumme || gruppensumme) {
    memoHinzu(pending);
    prev = &z;
    nachAbschnitt = true;
    gruppeAb = daten.positionen.size();
    return true;
  }
  if ((passt(m.summenlabel, erster) || (steuerzeileNachTabelle(erster) && !positionLesen(z, *rollen, artikelVorn).second) ||
       summeDerPosten(zl)) &&
      letzterBetrag(imTabellenbereich(z))) {
    memoHinzu(pending);
    l_.summenZeilen.push_back(idx);
    aktiv = aufSeite = false;
    return true;
  }
  if (notizUnterPosten(zl)) return true;
  // The header of a VAT table under the items ("St | Satz | Netto € | USt €",
  // "Code | Warenwert | Rabatt | Netto | MwSt | Brutto"): titles of its
  // columns only, the rate's or the tax's among them.
  if (!daten.positionen.empty() && z.teile.size() >= 3 && !hatBetrag(z)) {
    const RE2& schluesselTitel = muster().tabelleSchluesselTitel;
    const RE2& waehrung = muster().tabelleWaehrung;
    bool steuer = false;
    const auto titelzahl = std::count_if(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
      std::string k = klein(trimmen(t.Text));
      RE2::Replace(&k, waehrung, "");
      const bool satzOderSteuer = passt(m.spalteSatzWeit, k) || passt(m.spalteBetragWeit, k);
      steuer = steuer || satzOderSteuer;
      return satzOderSteuer || passt(m.spalteBasisWeit, k) || passt(m.spalteBrutto, k) || passt(schluesselTitel, k);
    });
    // On a scan one title of four or more may be misread ("MwsSt.-Satz").
    const auto teile = static_cast<long>(z.teile.size());
    const bool titel = titelzahl == teile || (z.ocr && teile >= 4 && titelzahl + 1 == teile);
    if (titel && steuer) {
      return schliessen();
    }
  }
  return false;
}

// A line on a page after the header's: the table goes on there from the
// first complete row (false: the line is no part of it).
bool tabellenleser::aufFolgeseiteWeiter(const zeile& z) {
  // A continuation page: rows are taken up again at the first complete one,
  // read by its words, or numbered and read by the place of its cells.
  auto [p, gelesen] = positionLesen(z, *rollen, artikelVorn);
  if (!gelesen && !nrVorn(z, nrGrenze).first.empty()) {
    std::tie(p, gelesen) = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn);
  }
  // Complete: every value column of the header filled (a table of the
  // service and its amount has none besides the amount).
  bool vollstaendig = (!p.menge.empty() || !hatRolle(*rollen, Rolle::Menge)) &&
                      (!p.einzelpreis.empty() || !hatRolle(*rollen, Rolle::Einzel)) && !p.netto.empty();
  // A row whose count and price its text names ("Metallzuschlag Cu 86,400 kg
  // à 5,9327") with the amount they give is complete as well.
  // An unnumbered row is then read as the rows of the table are.
  if (!gelesen && aktiv) {
    auto [q, qGelesen] = zeileLesen(z);
    if (qGelesen && !q.netto.empty() && q.menge.empty() && q.einzelpreis.empty()) {
      rechnung::Position t = q;
      if (rechnen::mengeUndPreisAusText(t)) {
        p = std::move(q);
        gelesen = vollstaendig = true;
      }
    }
  } else if (gelesen && !vollstaendig && !p.netto.empty() && trimmen(p.menge).empty()) {
    // Or the count left at the text's end beside the price's cell
    // ("Metallzuschlag Cu 2,150 kg ä | 5,3577 | 11,52", the "à" misread).
    vollstaendig = gehtAuf(p);
  }
  if (gelesen && vollstaendig && aktiv) {
    aufSeite = true;
    kopfSeite = z.seite;
  } else {
    aufSeite = false;
    return false;
  }
  return true;
}

}  // namespace zelto::erkennung
