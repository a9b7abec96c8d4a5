// The descriptions of the items cleaned up once the table is read: cells set
// beside the text that give quantity and price, article numbers on lines of
// their own, units in brackets, footnote marks, and on scans the specks and
// look-alike signs the engine put into the text.
#include <algorithm>
#include <cctype>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// The unit in brackets at the end of the text of an item with a quantity
// and no unit ("Gitarrensaite gewechselt (Stück)"), taken once the text is
// whole (it may end on a continuation line): the unit leaves the text.
void einheitInKlammern(rechnung::Position& p) {
  const RE2& klammer = muster().tabelleKlammerEnde;
  if (!p.einheit.empty() || p.menge.empty()) return;
  auto k = suchen(klammer, p.beschreibung);
  if (!k) return;
  const std::string_view wort = k->gruppe(2);
  if (begriff(Begriff::Mal).passt(wort) || !passtZurRolle(Rolle::Einheit, wort)) return;
  const std::string text(k->gruppe(1)), einheit(wort);
  p.beschreibung = text;
  p.einheit = einheit;
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

namespace {

// Marks that a speck of dust or a stroke of a table rule gives under OCR;
// standing alone at the start or end of an item's text they say nothing.
constexpr std::string_view Stoerzeichen[] = {".", ",", ":", ";", "_", "-", "–", "—", "\"", "“", "”", "„", "'",
                                            "‘", "’", "‚", "`", "´", "»", "«", "•", "·", "|", "¦", "~", "^",
                                            "°", "{", "}", "[", "]", "&", "="};
// Single quotes: an apostrophe and what the engine reads for one.
constexpr std::string_view Hochkommas[] = {"'", "‘", "’", "‚", "`", "´"};

bool nurStoerzeichen(std::string_view w) {
  if (w.empty()) return false;
  while (!w.empty()) {
    const auto z = std::find_if(std::begin(Stoerzeichen), std::end(Stoerzeichen),
                                [&](std::string_view m) { return w.starts_with(m); });
    if (z == std::end(Stoerzeichen)) return false;
    w.remove_prefix(z->size());
  }
  return true;
}

// The letters of a word right before (`rueckwaerts`) or after a place in the
// text: ASCII letters and the two-byte Latin letters (ä, ö, ü, ß, é …).
size_t buchstabenBei(std::string_view s, size_t stelle, bool rueckwaerts) {
  auto latein = [](unsigned char a, unsigned char b) { return a == 0xC3 && b != 0x97 && b != 0xB7; };
  size_t n = 0;
  if (rueckwaerts) {
    for (size_t i = stelle; i > 0;) {
      const auto c = static_cast<unsigned char>(s[i - 1]);
      if (std::isalpha(c)) {
        --i;
      } else if (i >= 2 && latein(static_cast<unsigned char>(s[i - 2]), c)) {
        i -= 2;
      } else {
        break;
      }
      ++n;
    }
  } else {
    for (size_t i = stelle; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (std::isalpha(c)) {
        ++i;
      } else if (i + 1 < s.size() && latein(c, static_cast<unsigned char>(s[i + 1]))) {
        i += 2;
      } else {
        break;
      }
      ++n;
    }
  }
  return n;
}

// The one single quote of a text that no other answers, stuck to a word: at
// its front ("‘der"), at its end ("Bereitstellung’", not after an s, x, z or
// ß, where it marks a genitive) or between two words of three letters or
// more ("Abstimmungstermin’beim"). The text without it, or the text itself.
std::string hochkommaWeg(std::string text) {
  size_t stelle = std::string::npos, laenge = 0;
  for (std::string_view h : Hochkommas) {
    for (size_t i = text.find(h); i != std::string::npos; i = text.find(h, i + h.size())) {
      if (stelle != std::string::npos) return text;
      stelle = i;
      laenge = h.size();
    }
  }
  if (stelle == std::string::npos) return text;
  const size_t vorn = buchstabenBei(text, stelle, true), hinten = buchstabenBei(text, stelle + laenge, false);
  const bool blankVorn = stelle == 0 || text[stelle - 1] == ' ' || text[stelle - 1] == '\n';
  const bool blankHinten = stelle + laenge == text.size() || text[stelle + laenge] == ' ' || text[stelle + laenge] == '\n';
  const char davor = vorn > 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[stelle - 1]))) : 0;
  const bool genitiv = davor == 's' || davor == 'x' || davor == 'z' || text.substr(0, stelle).ends_with("ß");
  if (blankVorn && hinten >= 2) {
    text.erase(stelle, laenge);
  } else if (blankHinten && vorn >= 2 && !genitiv) {
    text.erase(stelle, laenge);
  } else if (vorn >= 3 && hinten >= 3) {
    text.replace(stelle, laenge, 1, ' ');
  }
  return text;
}

}  // namespace

// "a", "ä", "á", "§" or "&" between a count with its unit and a number put
// back to "à" ("3 Stk. a 1.060 x 1.400 mm", "2 Stk ä 490", "1 Stk. & 470 x
// 2.120 mm", "1 Stk. § 660 x 1.100 mm").
std::string jeStueckZeichen(const std::string& z) {
  const std::vector<std::string_view> w = woerter(z);
  std::string aus;
  size_t kopiert = 0;
  for (size_t i = 2; i + 1 < w.size(); ++i) {
    const bool und = w[i] == "&";
    if (!begriff(Begriff::JeStueckGelesen).passt(w[i]) && !und) continue;
    if (!passt(tabellenMuster().zahlwort, w[i - 2]) || !passt(tabellenMuster().einheitwort, w[i - 1]) || begriff(Begriff::Mal).passt(w[i - 1])) continue;
    if (w[i + 1].empty() || w[i + 1][0] < '0' || w[i + 1][0] > '9') continue;
    // "&" is "and" where a count with its unit follows ("2 Stk. & 3 Stk.").
    if (und && i + 2 < w.size() && !begriff(Begriff::Mal).passt(w[i + 2]) && passt(tabellenMuster().einheitwort, w[i + 2])) continue;
    const size_t stelle = static_cast<size_t>(w[i].data() - z.data());
    aus.append(z, kopiert, stelle - kopiert);
    aus += "à";
    kopiert = stelle + w[i].size();
  }
  if (kopiert == 0) return z;
  aus.append(z, kopiert, std::string::npos);
  return aus;
}

// Letters the engine confuses that a German item text never prints so: a
// capital I (or a rule's stroke before a comma) for the small l of litres
// behind a number ("12,5 I" → "12,5 l"), on one line of the text.
std::string ocrLiterBerichtigt(std::string z) {
  const RE2& literVorZeichen = tabellenMuster().ocrLiterVorZeichen;
  const RE2& literAmEnde = tabellenMuster().ocrLiterAmEnde;
  RE2::GlobalReplace(&z, literVorZeichen, "\\1\\2\\3l\\4");
  RE2::GlobalReplace(&z, literAmEnde, "\\1\\2\\3l\\4");
  return z;
}

// Over the whole text, also across a line's end: "It." for the abbreviation
// of "laut" before a word ("It. Bescheid"), and a "5" or "$" for the section
// sign before a section number and the short name of a law ("5 29 StVO",
// "$ 24 Abs. 1 Nr. 5 GebV"), only with these short names, where no count or
// price can stand; and "©" or "®" for the diameter sign before a length
// ("bis © 50 cm"), where neither mark has a meaning.
std::string ocrZeichenBerichtigt(std::string text) {
  const TabellenMuster& m = tabellenMuster();
  const RE2& laut = m.ocrLaut;
  const RE2& paragraf = m.ocrParagraf;
  const RE2& durchmesser = m.ocrDurchmesser;
  RE2::GlobalReplace(&text, laut, "\\1lt.\\2");
  RE2::GlobalReplace(&text, paragraf, "\\1§ \\2");
  RE2::GlobalReplace(&text, durchmesser, "\\1Ø \\2");
  return text;
}

std::string ocrBeschreibungBereinigt(std::string_view text, bool* berichtigt) {
  std::vector<std::string> zeilen;
  for (size_t ab = 0; ab <= text.size();) {
    const size_t bis = std::min(text.find('\n', ab), text.size());
    const std::string_view z = trimmen(text.substr(ab, bis - ab));
    std::vector<std::string_view> w = woerter(z);
    // A line of marks alone is a rule or a smear.
    if (!w.empty() && !std::all_of(w.begin(), w.end(), nurStoerzeichen)) zeilen.emplace_back(z);
    ab = bis + 1;
  }
  if (zeilen.empty()) return std::string(text);
  auto ohneVorn = [](std::string& z) {
    const std::vector<std::string_view> w = woerter(z);
    size_t k = 0;
    while (k < w.size() && nurStoerzeichen(w[k])) ++k;
    if (k > 0) z = std::string(trimmen(std::string_view(z).substr(static_cast<size_t>(w[k].data() - z.data()))));
  };
  auto ohneHinten = [](std::string& z) {
    const std::vector<std::string_view> w = woerter(z);
    size_t k = w.size();
    while (k > 0 && nurStoerzeichen(w[k - 1])) --k;
    if (k < w.size()) z.resize(static_cast<size_t>(w[k - 1].data() + w[k - 1].size() - z.data()));
  };
  ohneVorn(zeilen.front());
  ohneHinten(zeilen.back());
  // The narrow blank between a number and its unit is the one the engine
  // loses most ("10l", "500g", "8mm"); the text prints it.
  // A unit of length with a "?" right behind it at the end of a word is
  // one whose small raised two the engine did not know ("mm?", "g/m?", "20
  // m?", with a quote beside it "mm’?", or a quote alone "mm”"): areas are printed far more often than volumes, and a raised three
  // read so cannot be told from it, so it becomes "²". The same two read as
  // "}" or "?’", as a quote alone behind a number's unit ("0,14 m’"), and
  // inside a heat transfer value ("W/m?K" → "W/m²K").
  // Between a count with its unit and a number ("2 Stk. a 720 x 1.540 mm")
  // an "a", "ä" or "&" is the engine's "à": no word "a" stands there.
  const RE2& angehaengt = muster().tabelleMasseinheit;
  const RE2& hochZwei = muster().tabelleHochZwei;
  const RE2& nachZahl = muster().tabelleHochZweiNachZahl;
  const RE2& kelvin = muster().tabelleHochZweiKelvin;
  std::string aus;
  for (std::string& z : zeilen) {
    std::string zeichen = ocrLiterBerichtigt(z);
    if (berichtigt && zeichen != z) *berichtigt = true;
    z = std::move(zeichen);
    while (RE2::Replace(&z, angehaengt, "\\1\\2 \\3\\4")) {
    }
    while (RE2::Replace(&z, hochZwei, "\\1\\2²\\3")) {
    }
    while (RE2::Replace(&z, nachZahl, "\\1\\2²\\3")) {
    }
    while (RE2::Replace(&z, kelvin, "\\1\\2²\\3\\4")) {
    }
    z = jeStueckZeichen(z);
    if (!aus.empty()) aus += '\n';
    aus += z;
  }
  std::string zeichen = ocrZeichenBerichtigt(aus);
  if (berichtigt && zeichen != aus) *berichtigt = true;
  return hochkommaWeg(std::move(zeichen));
}

void leser::ocrBeschreibungenBereinigen() {
  for (size_t k = 0; k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    auto st = felder.find(Format("positionen.%d", k));
    if (st == felder.end() || st->second.quelle != rechnung::QuelleOcr || p.beschreibung.empty()) continue;
    bool mengeGeholt = rechnen::mengeAmTextende(p);
    bool berichtigt = false;
    std::string bereinigt = ocrBeschreibungBereinigt(p.beschreibung, &berichtigt);
    const bool zeichen = bereinigt != p.beschreibung;
    // A quantity glued to its unit ("lose 8m²") shows at the end only once
    // the blank between them is back.
    if (!mengeGeholt && zeichen) {
      rechnung::Position versuch = p;
      versuch.beschreibung = bereinigt;
      if (rechnen::mengeAmTextende(versuch)) {
        p = std::move(versuch);
        bereinigt = p.beschreibung;
        mengeGeholt = true;
      }
    }
    if (!zeichen && !mengeGeholt) continue;
    p.beschreibung = std::move(bereinigt);
    anzweifeln(st->second);
    constexpr std::string_view Geholt = "Menge und Einheit aus dem Ende der Beschreibung übernommen – bitte prüfen.";
    constexpr std::string_view Bereinigt = "Zeichen der Texterkennung aus der Beschreibung entfernt – bitte prüfen.";
    constexpr std::string_view Berichtigt = "Von der Texterkennung verwechselte Zeichen in der Beschreibung berichtigt – bitte prüfen.";
    if (mengeGeholt) st->second.hinweis = std::string(trimmen(st->second.hinweis + " " + std::string(Geholt)));
    if (zeichen) {
      const std::string_view was = berichtigt ? Berichtigt : Bereinigt;
      st->second.hinweis = std::string(trimmen(st->second.hinweis + " " + std::string(was)));
    }
  }
}

// The descriptions once the walk is done.
void tabellenleser::beschreibungenNachbereiten() {
  // A count and its price among those cells, set beside the text and wrapped
  // with it, are the item's quantity and price where their product is its
  // amount; the cells then leave its text.
  for (size_t k = 0; k < beiseite.size() && k < daten.positionen.size(); ++k) {
    if (beiseite[k].size() < 2) continue;
    rechnung::Position t = daten.positionen[k];
    const std::string satz = verbinden(beiseite[k], " ");
    for (const std::string& c : beiseite[k]) {
      // The cell as words of the text: taken out of it.
      for (size_t ab = 0; (ab = t.beschreibung.find(c, ab)) != std::string::npos; ++ab) {
        const size_t bis = ab + c.size();
        const bool grenzen = (ab == 0 || t.beschreibung[ab - 1] == ' ' || t.beschreibung[ab - 1] == '\n') &&
                             (bis == t.beschreibung.size() || t.beschreibung[bis] == ' ' || t.beschreibung[bis] == '\n');
        if (!grenzen) continue;
        t.beschreibung.erase(ab, c.size());
        break;
      }
    }
    t.beschreibung = einfach(t.beschreibung) + " " + satz;
    if (!rechnen::mengeUndPreisAusText(t)) continue;
    rechnung::Position& p = daten.positionen[k];
    p.beschreibung = t.beschreibung;
    p.menge = t.menge;
    p.einheit = t.einheit;
    p.einzelpreis = t.einzelpreis;
  }
  // A table that rates its fees by fractions of a schedule prints no count
  // for most of them: an item without one is one unit at its amount.
  for (size_t k = bruchAb.value_or(daten.positionen.size()); k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    const auto netto = dezimal::Kanonisch(p.netto);
    if (!trimmen(p.menge).empty() || !trimmen(p.einzelpreis).empty() || !netto || netto->Vorzeichen() <= 0) continue;
    ergaenzen(p, tabellenregel::EinsZumBetrag, [&] {
      p.menge.assign(1, '1');
      p.einzelpreis = p.netto;
    }, k);
  }
  artikelRechtsAusBeschreibungen();
  // A colon at the very end of a description introduced text that never came
  // ("Heiße Luft pro Liter:"); stars standing apart at its end ("Hotel *")
  // mark a footnote under the table, no part of the text.
  const RE2& fussnote = muster().tabelleFussnote;
  for (size_t k = 0; k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    RE2::Replace(&p.beschreibung, fussnote, "");
    while (!p.beschreibung.empty() && (p.beschreibung.back() == ':' || p.beschreibung.back() == ' ')) {
      p.beschreibung.pop_back();
    }
    ergaenzen(p, tabellenregel::EinheitInKlammern, [&] { einheitInKlammern(p); }, k);
  }
}

// A column of article numbers right of the description: its cells, on the
// item's row or on the lines of its text above or below it, are codes. A
// cell joined into a description leaves it; the first becomes the item's
// article number where it has none. Only cells with a digit and four
// characters or more count, so that no word of text is taken for a code.
void tabellenleser::artikelRechtsMerken(const zeile& z) {
  if (textX == -1 || kopfZellen.empty()) return;
  const auto kopfRollen = rollenDerKopfzellen(kopfZellen);
  for (const Teil& t : z.teile) {
    const size_t j = spalteUnter(kopfZellen, t);
    if (kopfRollen[j] != std::vector<std::string>{Rolle::Artikel} || kopfZellen[j].X <= textX + tabellenmass::Spalte ||
        t.X <= textX + tabellenmass::Spalte) {
      continue;
    }
    std::string code = einfach(trimmen(t.Text));
    if (zeichenZahl(code) < 4 || code.find_first_of("0123456789") == std::string::npos) continue;
    if (std::find(artikelRechts.begin(), artikelRechts.end(), code) == artikelRechts.end()) artikelRechts.push_back(std::move(code));
  }
}

void tabellenleser::artikelRechtsAusBeschreibungen() {
  if (artikelRechts.empty()) return;
  for (size_t k = 0; k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    ergaenzen(p, tabellenregel::ArtikelSpalte, [&] {
      size_t erster = std::string::npos;
      std::string artikel;
      for (const std::string& code : artikelRechts) {
        for (size_t pos = p.beschreibung.find(code); pos != std::string::npos; pos = p.beschreibung.find(code, pos)) {
          const size_t ende = pos + code.size();
          const bool frei = (pos == 0 || p.beschreibung[pos - 1] == ' ' || p.beschreibung[pos - 1] == '\n') &&
                            (ende == p.beschreibung.size() || p.beschreibung[ende] == ' ' || p.beschreibung[ende] == '\n');
          if (!frei) {
            pos = ende;
            continue;
          }
          // Nothing but the code: the text stays.
          if (trimmen(std::string_view(p.beschreibung).substr(0, pos)).empty() &&
              trimmen(std::string_view(p.beschreibung).substr(ende)).empty()) {
            break;
          }
          if (pos < erster) {
            erster = pos;
            artikel = code;
          }
          p.beschreibung.erase(pos, code.size());
        }
      }
      if (artikel.empty()) return;
      // The blanks the codes leave, each line of the text kept.
      std::string sauber;
      for (const char c : p.beschreibung) {
        if (c == ' ' && (sauber.empty() || sauber.back() == ' ' || sauber.back() == '\n')) continue;
        if (c == '\n' && !sauber.empty() && sauber.back() == ' ') sauber.pop_back();
        sauber.push_back(c);
      }
      while (!sauber.empty() && (sauber.back() == ' ' || sauber.back() == '\n')) sauber.pop_back();
      p.beschreibung = std::move(sauber);
      if (p.artikel.empty()) p.artikel = std::move(artikel);
    }, k);
  }
}

}  // namespace zelto::erkennung
