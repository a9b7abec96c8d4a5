// OCR normalisation: the amounts of the line list as they were meant before
// any reader sees them (a stray character among the figures, another
// currency's sign), and the note on the values read from a mended amount.
#include <algorithm>
#include <cctype>
#include <map>
#include <span>

#include "internal/basis/format.h"
#include "internal/erkennung/ablauf.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

constexpr std::string_view RegelBetragStoerzeichen = "betrag.stoerzeichen";

// Rewrites the parts of the lines (with `nurOcr`, of OCR lines only): `neu`
// answers the new text of part p of line z, or nothing where it stays; a line
// whose parts changed takes its text anew.
template <class F>
void teileUmschreiben(std::vector<zeile>& zeilen, bool nurOcr, F&& neu) {
  for (zeile& z : zeilen) {
    if (nurOcr && !z.ocr) continue;
    bool geaendert = false;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      if (std::optional<std::string> text = neu(z, p)) {
        z.teile[p].Text = std::move(*text);
        geaendert = true;
      }
    }
    if (geaendert) textNeuSetzen(z);
  }
}

// The quantity a cell of a scanned row begins with ("26", "28 Stück",
// "10Stück", "16Seiten"); none for a cell that does not begin with a figure.
std::optional<dezimal::Zahl> mengeVorn(std::string_view text) {
  const std::string_view t = trimmen(text);
  size_t ende = 0;
  while (ende < t.size() && ((t[ende] >= '0' && t[ende] <= '9') || t[ende] == ',' || t[ende] == '.')) ++ende;
  if (ende == 0 || (ende < t.size() && t[ende] != ' ' && std::isalpha(static_cast<unsigned char>(t[ende])) == 0 &&
                    static_cast<unsigned char>(t[ende]) < 0x80)) {
    return std::nullopt;
  }
  auto n = dezimal::Lesen(t.substr(0, ende));
  if (!n || n->Vorzeichen() <= 0) return std::nullopt;
  return *n;
}

// The word before a unit price in a cell of its own ("à 2,50 €") that OCR
// read as a digit glued to the price ("32,50€" for "à 2,50 €", "30,75€" for
// "à 0,75 €"): on a scanned row whose last part is its amount, the price
// without its first digit where the quantity at the start of the part
// before it times that price gives the amount and the price as read does
// not. The arithmetic of the row is the only evidence: the value is noted as
// mended, so that it stays uncertain.
void ocrPreiswortBerichtigen(std::vector<zeile>& zeilen, std::vector<stoerzeichen>& liste) {
  for (zeile& z : zeilen) {
    if (!z.ocr || z.teile.size() < 3) continue;
    const auto betrag = betragLesen(trimmen(z.teile.back().Text));
    if (!betrag || betrag->Vorzeichen() <= 0) continue;
    Teil& preisTeil = z.teile[z.teile.size() - 2];
    const std::string_view preisText = trimmen(preisTeil.Text);
    const size_t komma = preisText.find(',');
    if (komma == std::string_view::npos || komma < 2 || preisText.substr(0, komma).find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    const auto preis = betragLesen(preisText);
    const auto ohne = betragLesen(preisText.substr(1));
    if (!preis || !ohne || ohne->Vorzeichen() <= 0) continue;
    const auto menge = mengeVorn(z.teile[z.teile.size() - 3].Text);
    if (!menge) continue;
    const dezimal::Zahl soll = betrag->Runden(2);
    if (menge->Mal(*preis).Runden(2).Gleich(soll) || !menge->Mal(*ohne).Runden(2).Gleich(soll)) continue;
    liste.push_back({static_cast<size_t>(z.idx), std::string(preisText), *ohne});
    preisTeil.Text = std::string("à ") + std::string(preisText.substr(1));
    textNeuSetzen(z);
  }
}

}  // namespace

// Mends the amounts of the lines that carry a stray character, so that the
// readers keep their rows; answers what was mended.
std::vector<stoerzeichen> stoerzeichenBerichtigen(std::vector<zeile>& zeilen) {
  std::vector<stoerzeichen> liste;
  teileUmschreiben(zeilen, false, [&](const zeile& z, size_t p) {
    auto aus = betragOhneStoerzeichen(z.teile[p].Text);
    if (aus) liste.push_back({static_cast<size_t>(z.idx), std::string(trimmen(z.teile[p].Text)), *betragLesen(*aus)});
    return aus;
  });
  ocrPreiswortBerichtigen(zeilen, liste);
  return liste;
}

// Amounts with the sign or code of another currency than the euro ("CHF
// 150.00", "Fr. 1'500.00", "$150.00", "80,00 £"): the amount alone, so that
// the readers take it as they take amounts in euro; the currency itself was
// read with the header.
void fremdwaehrungAbloesen(std::vector<zeile>& zeilen) {
  const RE2& vorn = muster().kopfFremdVorn;
  const RE2& hinten = muster().kopfFremdHinten;
  teileUmschreiben(zeilen, false, [&](const zeile& z, size_t p) -> std::optional<std::string> {
    std::string betrag;
    const std::string_view text = trimmen(z.teile[p].Text);
    if (!RE2::FullMatch(text, vorn, &betrag) && !RE2::FullMatch(text, hinten, &betrag)) return std::nullopt;
    return betragLesen(betrag) ? std::optional(betrag) : std::nullopt;
  });
}

// Column titles with the euro sign ("GP €", "Betrag €") come off a scan with
// the sign glued to the title and a stray letter or two read from the
// sign's strokes beside it ("GPp€", "Gp€e"): on OCR lines such a part is the
// title and the sign again, so that the header finds its column. Only a
// part that is nothing but letters and the sign; a word of its own keeps
// its letters (the stray ones follow a capital or the sign).
void ocrWaehrungstitelTrennen(std::vector<zeile>& zeilen) {
  const RE2& titel = muster().ocrWaehrungstitel;
  const RE2& alsBuchstabe = muster().ocrWaehrungAlsBuchstabe;
  teileUmschreiben(zeilen, true, [&](const zeile& z, size_t p) -> std::optional<std::string> {
    std::string vorn, ohne;
    const std::string_view t = trimmen(z.teile[p].Text);
    if (!RE2::FullMatch(t, titel, &vorn, &ohne) && !RE2::FullMatch(t, alsBuchstabe, &vorn)) return std::nullopt;
    return (vorn.empty() ? ohne : vorn) + " €";
  });
}

namespace {

// Strokes of a ruled table that OCR reads as characters: these never stand
// for a letter or a digit at the edge of a cell.
constexpr std::string_view KlareStriche[] = {"|", "!", "¦", "ı", "]", "["};
// These may be the unit litre or a roman one as well: taken for a rule only
// where the words around them show the rule.
constexpr std::string_view MehrdeutigeStriche[] = {"l", "I"};

bool einerVon(std::string_view w, std::span<const std::string_view> liste) {
  return std::find(liste.begin(), liste.end(), w) != liste.end();
}

// A figure as OCR gives it in a cell: digits with points, commas or an
// apostrophe, a sign before it, a per cent sign after it.
bool ocrZahlwort(std::string_view w) {
  if (!w.empty() && (w.front() == '-' || w.front() == '+')) w.remove_prefix(1);
  if (!w.empty() && w.back() == '%') w.remove_suffix(1);
  if (w.empty() || w.front() < '0' || w.front() > '9' || w.back() < '0' || w.back() > '9') return false;
  return w.find_first_not_of("0123456789.,'") == std::string_view::npos;
}

// An amount with its two decimals ("42,00", "1.234,50", "2.10") or a rate
// ("19%"): a cell after which no unit follows.
bool betragOderSatz(std::string_view w) {
  if (!ocrZahlwort(w)) return false;
  if (w.back() == '%') return true;
  return w.size() >= 4 && (w[w.size() - 3] == ',' || w[w.size() - 3] == '.');
}

// A word of a unit's shape behind a quantity: letters only, short.
bool einheitsartig(std::string_view w) {
  if (w.empty() || w.size() > 12 || einerVon(w, MehrdeutigeStriche)) return false;
  return std::all_of(w.begin(), w.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) != 0 || u >= 0x80 || c == '.';
  });
}

// The word without the clear strokes glued to its start or end ("135|",
// "|Einheit", "19%|"); the word itself where it is nothing but strokes.
std::string ohneAngeklebteStriche(std::string_view w) {
  std::string_view rest = w;
  for (bool weiter = true; weiter;) {
    weiter = false;
    for (std::string_view s : KlareStriche) {
      if (rest.size() > s.size() && rest.starts_with(s)) {
        rest.remove_prefix(s.size());
        weiter = true;
      }
      if (rest.size() > s.size() && rest.ends_with(s)) {
        rest.remove_suffix(s.size());
        weiter = true;
      }
    }
  }
  // "!" and "ı" close a sentence or a word of text too: only glued to a figure.
  const bool mitZiffer = rest.find_first_of("0123456789") != std::string_view::npos;
  if (!mitZiffer && rest.size() != w.size()) {
    const bool nurBalken = (w.starts_with("|") || w.starts_with("¦") || w.ends_with("|") || w.ends_with("¦")) &&
                           w.find('!') == std::string_view::npos && w.find("ı") == std::string_view::npos;
    if (!nurBalken) return std::string(w);
  }
  return std::string(rest);
}

// The words of one part with the rule's strokes taken out; `mehrdeutig`
// also takes out an "l" or "I" between a figure and a unit ("20 l Fl",
// "60,0 l kg", "1,474l kg") or behind an amount or a rate at the part's end
// ("42,00 l", "19% I", "31,05l").
std::vector<std::string> striche(const std::vector<std::string_view>& w, bool mehrdeutig) {
  std::vector<std::string> aus;
  for (size_t i = 0; i < w.size(); ++i) {
    const bool rand = i == 0 || i + 1 == w.size();
    if (w.size() >= 2 && rand && einerVon(w[i], KlareStriche)) continue;
    aus.push_back(ohneAngeklebteStriche(w[i]));
  }
  if (!mehrdeutig) return aus;
  std::vector<std::string> ohne;
  for (size_t i = 0; i < aus.size(); ++i) {
    // The rule left of a cell's text ("l Grundbetreuung nach …"): a lone
    // "l" opens no word.
    const auto anfang = aus.size() >= 2 ? static_cast<unsigned char>(aus[1].front()) : 0;
    if (i == 0 && aus[i] == "l" && (std::isupper(anfang) != 0 || anfang == 0xC3)) {
      continue;
    }
    const bool letztes = i + 1 == aus.size();
    const bool einheitDanach = !letztes && einheitsartig(aus[i + 1]);
    if (i > 0 && einerVon(aus[i], MehrdeutigeStriche) && ocrZahlwort(ohne.back()) &&
        (einheitDanach || (letztes && betragOderSatz(ohne.back())))) {
      continue;
    }
    // The stroke glued to the figure.
    if (aus[i].size() >= 2 && einerVon(std::string_view(aus[i]).substr(aus[i].size() - 1), MehrdeutigeStriche)) {
      const std::string_view zahl = std::string_view(aus[i]).substr(0, aus[i].size() - 1);
      if (ocrZahlwort(zahl) && (einheitDanach || (letztes && betragOderSatz(zahl)))) {
        ohne.emplace_back(zahl);
        continue;
      }
    }
    ohne.push_back(aus[i]);
  }
  return ohne;
}

}  // namespace

// The vertical rules of a ruled table that OCR read as characters at the
// edges of its cells ("| Lieferung vom 4.9.", "42,00 |", "135|", "19% |").
// "l" and "I" read from a rule are taken out only on a page where strokes
// stand at the cells' edges in three lines or more, only right of a line's
// first part (a description may end in "1 l"), and only where a unit
// follows or an amount or a rate stands before them at the part's end.
void ocrTabellenstricheEntfernen(std::vector<zeile>& zeilen) {
  // A rule read as a bar of its own inside a part ("4,65 EUR | A") parts two
  // cells: the part is cut there, each piece as wide as its share of the
  // characters.
  for (zeile& z : zeilen) {
    if (!z.ocr) continue;
    bool geteilt = false;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      const auto w = woerter(z.teile[p].Text);
      for (size_t i = 1; i + 1 < w.size(); ++i) {
        if (w[i] != "|" && w[i] != "¦") continue;
        const std::string links = verbinden(w, 0, i), rechts = verbinden(w, i + 1, w.size());
        const Teil t = z.teile[p];
        const double zeichen = static_cast<double>(zeichenZahl(links) + zeichenZahl(rechts) + 3);
        const double ab = t.B * static_cast<double>(zeichenZahl(links) + 3) / zeichen;
        z.teile[p] = Teil{.X = t.X, .B = t.B * static_cast<double>(zeichenZahl(links)) / zeichen, .Text = links, .G = t.G};
        z.teile.insert(z.teile.begin() + static_cast<long>(p) + 1, Teil{.X = t.X + ab, .B = t.B - ab, .Text = rechts, .G = t.G});
        geteilt = true;
        break;
      }
    }
    if (geteilt) textNeuSetzen(z);
  }
  std::map<int, int> gestrichen;  // per page: lines with strokes at their cells' edges
  for (const zeile& z : zeilen) {
    if (!z.ocr) continue;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      const auto w = woerter(z.teile[p].Text);
      if (striche(w, false) != std::vector<std::string>(w.begin(), w.end()) ||
          (p > 0 && striche(w, true).size() < w.size())) {
        ++gestrichen[z.seite];
        break;
      }
    }
  }
  teileUmschreiben(zeilen, true, [&](const zeile& z, size_t p) -> std::optional<std::string> {
    const auto w = woerter(z.teile[p].Text);
    const std::vector<std::string> aus = striche(w, gestrichen[z.seite] >= 3 && p > 0);
    if (aus == std::vector<std::string>(w.begin(), w.end())) return std::nullopt;
    return verbinden(aus, " ");
  });
}

namespace {

// A line of a label and one amount in cents ("Übertrag: 2008,47", "Obere
// 2008,47"): the amount; none for other lines.
std::optional<dezimal::Zahl> labelUndBetrag(const zeile& z) {
  if (z.teile.size() != 2 || hatZiffer(z.teile.front().Text)) return std::nullopt;
  const std::string_view betrag = trimmen(z.teile.back().Text);
  if (betrag.size() < 4 || betrag[betrag.size() - 3] != ',') return std::nullopt;
  auto b = betragLesen(betrag);
  if (!b || b->Vorzeichen() <= 0) return std::nullopt;
  return b;
}

}  // namespace

// The carry-over of a table that runs over a page break, printed at the
// foot of one page and at the head of the next ("Übertrag 2.008,47" and
// "Übertrag von Seite 1 2.008,47"), where a scan garbled one of the two
// labels ("Obere 2008,47"): the line of a label and the same amount in
// cents on the next page's upper half, or on the page before's lower half,
// is the carry-over too, so that no reader takes it for an item.
void ocrUebertragAngleichen(std::vector<zeile>& zeilen) {
  const RE2& uebertrag = tabellenMuster().uebertrag;
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& u = zeilen[i];
    if (!u.ocr || u.teile.size() != 2 || !passt(uebertrag, u.text)) continue;
    const std::string_view text = trimmen(u.teile.back().Text);
    const auto betrag = betragLesen(text);
    if (!betrag || text.size() < 4 || text[text.size() - 3] != ',') continue;
    const bool fuss = u.hoehe <= 0 || u.y > u.hoehe / 2;
    const int seite = fuss ? u.seite + 1 : u.seite - 1;
    for (zeile& z : zeilen) {
      if (z.seite != seite || !z.ocr || passt(uebertrag, z.text)) continue;
      const bool haelfte = z.hoehe <= 0 || (fuss ? z.y < z.hoehe / 2 : z.y > z.hoehe / 2);
      const auto b = labelUndBetrag(z);
      if (!haelfte || !b || !b->Gleich(*betrag)) continue;
      z.teile.front().Text = "Übertrag";
      textNeuSetzen(z);
    }
  }
}

namespace {

// The rates of German VAT a row of a VAT table may carry.
constexpr int Steuersaetze[] = {19, 7, 16, 5};

// Whether the digits `gelesen` are the rate's digits with one of them lost
// or misread ("1" or "9" for 19, "1" for 7 is not: one edit of a digit).
bool eineZifferDaneben(std::string_view gelesen, std::string_view satz) {
  if (gelesen == satz || gelesen.empty()) return false;
  if (gelesen.size() == satz.size()) {
    size_t anders = 0;
    for (size_t k = 0; k < satz.size(); ++k) anders += gelesen[k] != satz[k] ? 1 : 0;
    return anders == 1;
  }
  if (gelesen.size() + 1 != satz.size()) return false;
  for (size_t k = 0; k < satz.size(); ++k) {
    if (std::string(satz.substr(0, k)) + std::string(satz.substr(k + 1)) == gelesen) return true;
  }
  return false;
}

}  // namespace

// A row of a VAT table on a scan whose rate the engine misread by one digit
// ("A 1%   2.192,00   416,48   2.608,48" for 19 %): the rate whose share of
// the row's first amount is its second (and, where printed, the two make the
// third), where it is one digit away from what was read and no other rate
// gives that share. The rate is the one the amounts prove; the amounts are
// as printed.
void ocrSteuersatzBerichtigen(std::vector<zeile>& zeilen) {
  for (zeile& z : zeilen) {
    if (!z.ocr) continue;
    for (size_t p = 0; p + 2 < z.teile.size(); ++p) {
      const auto w = woerter(z.teile[p].Text);
      if (w.empty() || w.size() > 2 || !w.back().ends_with("%")) continue;
      const std::string_view ziffern = w.back().substr(0, w.back().size() - 1);
      if (ziffern.empty() || ziffern.size() > 2 || ziffern.find_first_not_of("0123456789") != std::string_view::npos) continue;
      std::vector<dezimal::Zahl> betraege;
      for (size_t k = p + 1; k < z.teile.size() && betraege.size() < 3; ++k) {
        const std::string_view t = trimmen(z.teile[k].Text);
        if (t.size() < 4 || t[t.size() - 3] != ',') break;
        auto b = betragLesen(t);
        if (!b) break;
        betraege.push_back(*b);
      }
      if (betraege.size() < 2 || betraege[0].Vorzeichen() <= 0) continue;
      if (betraege.size() == 3 && !betraege[0].Plus(betraege[1]).Runden(2).Gleich(betraege[2].Runden(2))) continue;
      std::optional<int> satz;
      int treffer = 0;
      for (int r : Steuersaetze) {
        if (!betraege[0].Prozent(dezimal::Ganz(r)).Runden(2).Gleich(betraege[1].Runden(2))) continue;
        ++treffer;
        satz = r;
      }
      if (treffer != 1 || !eineZifferDaneben(ziffern, std::to_string(*satz))) continue;
      std::string text = w.size() == 2 ? std::string(w.front()) + " " : std::string();
      z.teile[p].Text = text + std::to_string(*satz) + "%";
      textNeuSetzen(z);
    }
  }
}

// Words a scan ran together in a row of quantity and price: a quantity and
// the word of its unit ("16Stück", "12Seiten", "2,5Stunden") and the "à"
// before a price read as a letter glued to it ("A1,20€"). They are parted
// ("16 Stück", "à 1,20€"); whoever reads quantity and price takes them only
// where quantity × price gives the amount.
void ocrVerklebteWoerterTrennen(std::vector<zeile>& zeilen) {
  const RE2& mengeWort = muster().ocrMengeMitWort;
  const RE2& preisMitA = muster().ocrPreisMitA;
  teileUmschreiben(zeilen, true, [&](const zeile& z, size_t p) -> std::optional<std::string> {
    const auto w = woerter(z.teile[p].Text);
    std::vector<std::string> aus;
    bool hier = false;
    for (size_t i = 0; i < w.size(); ++i) {
      std::string zahl, wort;
      if (RE2::FullMatch(w[i], mengeWort, &zahl, &wort)) {
        aus.push_back(zahl + " " + wort);
        hier = true;
        continue;
      }
      // Not the line's first word: a price follows its quantity.
      if ((i > 0 || p > 0) && RE2::FullMatch(w[i], preisMitA, &zahl)) {
        aus.push_back(std::string("à ") + zahl);
        hier = true;
        continue;
      }
      aus.emplace_back(w[i]);
    }
    if (!hier) return std::nullopt;
    return verbinden(aus, " ");
  });
}

// An item or total whose amount was mended is uncertain, with the print in its note.
void stoerzeichenVermerken(leser& l, const std::vector<stoerzeichen>& liste) {
  if (liste.empty()) return;
  auto gleich = [](std::string_view text, const dezimal::Zahl& z) {
    auto w = dezimal::Kanonisch(text);
    return w && w->Runden(2).Gleich(z.Runden(2));
  };
  auto vermerken = [&](const std::string& pfad, const std::string& gedruckt) {
    l.nachtragen(pfad, [&](Nachweis& n) {
      n.regel = RegelBetragStoerzeichen;
      n.reparatur = Reparatur::Stoerzeichen;
      n.gedruckt = gedruckt;
      n.erlaeuterung.clear();
    });
  };
  for (const stoerzeichen& s : liste) {
    const zeile& z = l.zeilen[s.zeile];
    for (size_t k = 0; k < l.daten.positionen.size(); ++k) {
      const rechnung::Position& p = l.daten.positionen[k];
      const std::string_view text = trimmen(p.beschreibung);
      if (text.empty() || z.text.find(std::string(text.substr(0, std::min<size_t>(text.size(), 20)))) == std::string::npos) continue;
      if (gleich(p.netto, s.betrag) || gleich(p.einzelpreis, s.betrag)) vermerken(Format("positionen.%d", k), s.gedruckt);
    }
    const rechnung::Summen& su = l.daten.summen;
    for (const auto& [pfad, wert] : {std::pair<std::string, const std::string*>{"summen.netto", &su.netto},
                                     {"summen.steuer", &su.steuer},
                                     {"summen.brutto", &su.brutto},
                                     {"summen.zahlbetrag", &su.zahlbetrag}}) {
      auto st = l.felder.find(pfad);
      if (st != l.felder.end() && st->second.quelle != rechnung::QuelleBerechnet && gleich(*wert, s.betrag) &&
          letzterBetrag(z) && letzterBetrag(z)->Gleich(s.betrag)) {
        vermerken(pfad, s.gedruckt);
      }
    }
  }
}

}  // namespace zelto::erkennung
