// Continuation lines and sections: the lines between the item rows, taken
// as the next line of an item's text, a heading or note over the rows below
// it, a line of text waiting for its row, or an article code.
#include <algorithm>
#include <cctype>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// The text of a continuation line that belongs to the description. When
// the header has a column between the position number and the description
// (article numbers, GTIN set on lines of their own), the parts in that column
// are left out, and a part reaching from there into the description loses its
// leading long digit runs; a quantity or price alone under a value column
// is left out too. A part right of the text that begins in a column the
// header titles but no role reads (the end of a period wrapped in its
// column, "31.05.2026") is no text either.
std::string beschreibungsText(const zeile& z, double textX, bool artikelSpalte, const std::vector<Teil>& kopf,
                              const std::vector<bool>& fremd) {
  if (textX == -1) return z.text;
  auto fremdeZelle = [&](const Teil& t) {
    if (kopf.empty() || fremd.size() != kopf.size()) return false;
    const size_t j = spalteUnter(kopf, t);
    return fremd[j] && kopf[j].X > textX + tabellenmass::Spalte && t.X >= kopf[j].X - tabellenmass::Spalte;
  };
  // The unit of a unit or price-basis cell wrapped onto the next line
  // ("1.000" over "kg" under "PE") ends that cell, not the item's text.
  auto umbrochenerWert = [&](const Teil& t) {
    if (kopf.empty() || t.X <= textX + tabellenmass::Spalte) return false;
    const auto rollen = rollenInKopf(kopf, spalteUnter(kopf, t));
    return !rollen.empty() && (rollen.front() == Rolle::Einheit || rollen.front() == Rolle::Preiseinheit) &&
           passtZurRolle(Rolle::Einheit, trimmen(t.Text));
  };
  if (!artikelSpalte && std::none_of(z.teile.begin(), z.teile.end(), fremdeZelle) &&
      std::none_of(z.teile.begin(), z.teile.end(), umbrochenerWert)) {
    return z.text;
  }
  std::string text;
  for (const Teil& t : z.teile) {
    std::string_view teil = trimmen(t.Text);
    if (fremdeZelle(t) || umbrochenerWert(t)) continue;
    if (!artikelSpalte) {
      if (!text.empty()) text += "   ";
      text += teil;
      continue;
    }
    // A quantity or price alone under a value column ("Preisbasis: 1 Stk").
    if (t.X > textX + tabellenmass::Spalte && !kopf.empty()) {
      const auto rollen = rollenInKopf(kopf, spalteUnter(kopf, t));
      if (!rollen.empty() && rollen.front() != Rolle::Text && (passtZurRolle(Rolle::Menge, teil) || passtZurRolle(Rolle::Einzel, teil))) continue;
    }
    if (t.X < textX - tabellenmass::Spalte) {
      if (t.X + t.B <= textX + tabellenmass::Spalte) continue;
      for (std::string_view w : woerter(teil)) {
        if (w.size() < 8 || w.find_first_not_of("0123456789") != std::string_view::npos) break;
        teil = trimmen(teil.substr(teil.find(w) + w.size()));
      }
    }
    if (teil.empty()) continue;
    if (!text.empty()) text += "   ";
    text += teil;
  }
  return text;
}

// A line of two or more amounts in euro and cent that is no item (the
// amounts of a VAT code table or a subtotal under the last item, a legend
// of deposit rates): no part of an item's text. Figures inside a cell of
// words that begins in the description column (at its title, or where the
// item rows begin their text) are the text's own (a pane's size and area,
// "… = 0,09 m², berechnet Mindestfläche 0,40 m²").
bool betraegeOhnePosition(const zeile& z, double textX, double textBeginn) {
  const RE2& betrag = muster().tabelleNurBetrag;
  int n = 0;
  for (const Teil& t : z.teile) {
    const bool mitWorten = buchstabenZahl(t.Text) > 0;
    const bool vorn =
        (textX != -1 && std::abs(t.X - textX) <= tabellenmass::Spalte) || (textBeginn != -1 && std::abs(t.X - textBeginn) <= tabellenmass::Spalte);
    if (vorn && mitWorten) continue;
    for (std::string_view w : woerter(std::string_view(t.Text))) n += passt(betrag, w) ? 1 : 0;
  }
  return n >= 2;
}

// A line that is an article code alone in the text column ("M90461"), as
// tables print it on a line of its own above or below the item's name.
bool nurArtikelcode(const zeile& z, double textX) {
  if (z.teile.size() != 1 || textX == -1 || z.teile.front().X < textX - tabellenmass::Spalte) return false;
  const auto w = woerter(std::string_view(z.teile.front().Text));
  return w.size() == 1 && artikelcodeVorn(w.front());
}

}  // namespace tabellenschritte


using namespace tabellenschritte;

// An included item ("Montage   inkl."): the text of its other parts.
std::optional<std::string> inklusiveZeile(const zeile& z, double gesamtX) {
  if (z.teile.size() < 2 || hatBetrag(z)) return std::nullopt;
  const Teil& letzter = z.teile.back();
  if (!passt(tabellenMuster().inklusive, trimmen(letzter.Text))) return std::nullopt;
  if (gesamtX != -1 && letzter.X < gesamtX - tabellenmass::InklusiveVorGesamt) return std::nullopt;
  std::string text;
  for (size_t i = 0; i + 1 < z.teile.size(); ++i) {
    if (i > 0) text.push_back(' ');
    text += z.teile[i].Text;
  }
  return einfach(text);
}

std::string anhaengen(std::string_view alt, std::string_view neu, bool hart) {
  const std::string n = einfach(neu);
  // A rule of dashes or equals signs under the last item is no text.
  if (std::none_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); })) {
    return std::string(alt);
  }
  if (alt.empty()) return n;
  const std::string a(alt);
  // A word broken at a soft hyphen, the producer's mark of a break between
  // syllables, is one word again, without it.
  constexpr std::string_view weich = "\xC2\xAD";
  if (!hart && a.ends_with(weich)) {
    const std::string wort = a.substr(0, a.size() - weich.size());
    const auto c = static_cast<unsigned char>(n.front());
    if (std::isalpha(c) || (c & 0x80)) return wort + n;
    return anhaengen(wort, n, hart);
  }
  // A compound broken at its hyphen ("Art.-" over "Nr.") is one word again;
  // a hyphen standing for a word's second part ("Transport-" over "und
  // Aufbaukosten") keeps its blank.
  const RE2& ergaenzung = muster().tabelleErgaenzung;
  if (!hart && alt.size() >= 2 && alt.back() == '-' && alt[alt.size() - 2] != ' ' && alt[alt.size() - 2] != '\n' &&
      !passt(tabellenMuster().neuerAbsatz, n) && !passt(ergaenzung, n) &&
      static_cast<unsigned char>(n.front()) >= 'A' && !(n.front() >= '0' && n.front() <= '9')) {
    return a + n;
  }
  // A number or word broken at a dash set close to it is one again
  // ("Vertrag Nr. 2023-" over "306", "Einsatz 08:15–" over "12:45 Uhr",
  // "Mietzeit 02.05.–" over "16.05."), and so are two words of which the
  // first stands for its second part with a hyphen and slash ("Auf-/" over
  // "Abbau"). A dash standing apart ("08:15 –") keeps its blank, and so
  // does the dash of a price in whole euros ("10,-").
  constexpr std::string_view halbgeviert = "\xE2\x80\x93";
  auto strichAmEnde = [&](std::string_view ende) -> size_t {
    for (std::string_view s : {std::string_view("-"), halbgeviert}) {
      const std::string strich = std::string(s) + std::string(ende);
      if (alt.size() > strich.size() && alt.ends_with(strich)) {
        const char davor = alt[alt.size() - strich.size() - 1];
        if (davor != ' ' && davor != '\n' && davor != ',') return strich.size();
      }
    }
    return 0;
  };
  if (strichAmEnde("") > 0 && n.front() >= '0' && n.front() <= '9') return a + n;
  if (!hart && strichAmEnde("/") > 0 && (std::isalnum(static_cast<unsigned char>(n.front())) || (n.front() & 0x80))) {
    return a + n;
  }
  // A line naming the article number stands on a line of its own.
  if (hart || passt(tabellenMuster().neuerAbsatz, n) || passt(muster().tabelleArtikelZeile, n)) return a + "\n" + n;
  const size_t umbruch = alt.rfind('\n');
  const std::string_view letzteZeile = umbruch == std::string_view::npos ? alt : alt.substr(umbruch + 1);
  const char ende = alt.back();
  const bool satzende = ende == '.' || ende == ':' || ende == '!' || ende == '?' || ende == ')';
  if (zeichenZahl(letzteZeile) > 20 && !satzende) return a + " " + n;
  return a + "\n" + n;
}

bool kundenArtikelZeile(std::string_view text) {
  const RE2& m = muster().tabelleKundenArtikel;
  return passt(m, einfach(text));
}

// A heading of a section ("abschnitt"): no text of any item.
bool tabellenleser::abschnittskopf(const tabellenzeile& zl) {
  if (hatBetrag(zl.z) || !passt(m.abschnitt, zl.woerterText)) return false;
  memoHinzu(pending);
  genommen(zl.z);
  return true;
}

// A line of words whose first cell begins clearly left of the
// descriptions and runs on into their column (no cell of a column left
// of the text), followed by an item row with its own text or, under
// items, by the note that the table goes on overleaf, heads the group
// below it ("Lieferschein 355186 vom 27.04.2023 · Fahrzeug FM 21"): a
// note, no text of the item above. Lines set like the descriptions or
// further right stay that item's text. A figure it names short of the
// total column ("km-Stand 217.838") is no amount of a row. On a scan the
// engine may set a line's edge a little off, or read a speck before it as
// a mark: there the line stands out by more and begins with a word.
bool tabellenleser::gruppenkopf(const tabellenzeile& zl) {
  const zeile& z = zl.z;
  const std::string& nr = zl.nr;
  const std::string& woerterText = zl.woerterText;
  if (nr.empty() && (!hatBetrag(z) || (gesamtX != -1 && !reichtBisGesamt(z, gesamtX))) && textX != -1 && prev &&
      prev->seite == z.seite) {
    const double kante = beschreibungX != -1 ? std::min(textX, beschreibungX) : textX;
    const Teil& erste = z.teile.front();
    const double links = erste.X;
    const auto w = woerter(std::string_view(woerterText));
    const bool wort = std::any_of(w.begin(), w.end(), [](std::string_view x) {
      return x.size() >= 4 && std::all_of(x.begin(), x.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
             });
    });
    const auto wErste = woerter(std::string_view(erste.Text));
    const bool ocrSicher = !z.ocr || (links < kante - tabellenmass::OcrKopfVorsprung && !wErste.empty() && buchstabenZahl(wErste.front()) >= 2);
    if (links < kante - tabellenmass::Spalte && erste.X + erste.B > kante + tabellenmass::Spalte && wort && ocrSicher) {
      // The heading may run over a second line set where it began, close under it.
      size_t k = i + 1;
      while (k < zeilen.size() && k <= i + 2 && zeilen[k].seite == z.seite && !hatBetrag(zeilen[k]) &&
             std::abs(zeilen[k].teile.front().X - links) <= tabellenmass::Spalte && !fortsetzungshinweis(zeilen[k]) &&
             zeilen[k].y - zeilen[k - 1].y < tabellenmass::NaheUnter * hoehe(zeilen[k], zeilen[k - 1])) {
        ++k;
      }
      // One cell close under the page's last item, over nothing with an
      // amount (the firm's footer): its rows stand overleaf.
      auto seitenende = [&] {
        if (daten.positionen.empty() || z.seite >= zeilen.back().seite || z.teile.size() != 1 ||
            !naheUnter(z, tabellenmass::NochInTabelle)) {
          return false;
        }
        for (size_t j = k; j < zeilen.size() && zeilen[j].seite == z.seite; ++j) {
          if (hatBetrag(zeilen[j])) return false;
        }
        return true;
      };
      bool gruppe = false, amSeitenende = false;
      if (k < zeilen.size() && zeilen[k].seite == z.seite) {
        const zeile& u = zeilen[k];
        const std::string_view vorn = trimmen(u.teile.front().Text);
        amSeitenende = !fortsetzungshinweis(u) && seitenende();
        if (fortsetzungshinweis(u) || amSeitenende) {
          gruppe = !daten.positionen.empty();
        } else if (hatBetrag(u) && reichtBisGesamt(u, gesamtX) && !passt(m.summenlabel, vorn) && !passt(m.zwischensumme, vorn)) {
          const auto [q, gelesen] = zeileLesen(u);
          gruppe = gelesen && !einfach(q.beschreibung).empty();
        }
      }
      if (gruppe) {
        memoHinzu(pending);
        std::string text;
        for (size_t j = i; j < k; ++j) text = einfach(text + " " + zeilen[j].text);
        std::optional<textpos> kopfzeile = textpos{.text = std::move(text), .ohneBetrag = true};
        memoHinzu(kopfzeile);
        i = k - 1;
        last = static_cast<int>(i);
        prev = &zeilen[i];
        // The rest of the page is no part of the table.
        if (amSeitenende) aufSeite = false;
        return true;
      }
    }
  }
  return false;
}

// A line of words right above an item row that has its own text heads
// the items below it (a vehicle, an animal and its box, a cost centre, a
// section of another VAT treatment): no part of the item above. It stands
// apart from that item by a wider gap than from the row below and than
// any item row of the table from the line before it, and closer to that
// row than the row's own next line stands to it; or it begins in the
// table's first column, left of the description column.
bool tabellenleser::kopfUeberReihe(const tabellenzeile& zl) {
  const zeile& z = zl.z;
  const std::string& nr = zl.nr;
  const std::string& woerterText = zl.woerterText;
  const bool inSpalte = zl.inSpalte;
  const bool ohneBetrag = !hatBetrag(z);
  if (ohneBetrag && nr.empty() && !pending && !daten.positionen.empty() && textX != -1 && !letzteVonOben && prev &&
      prev->seite == z.seite && i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite && !kopfZellen.empty()) {
    const zeile& unter = zeilen[i + 1];
    const double oben = z.y - prev->y, abstand = unter.y - z.y;
    const double ersteSpalte = kopfZellen.front().X;
    // Begun in the first column, where codes and numbers of the item stand
    // too: a heading there has a word of letters ("Sonstiges"; a label's
    // word before its colon, "Projekt:").
    const auto woerterDerZeile = woerter(std::string_view(woerterText));
    const bool wort = std::any_of(woerterDerZeile.begin(), woerterDerZeile.end(), [](std::string_view w) {
      if (w.ends_with(':')) w.remove_suffix(1);
      return w.size() >= 4 && std::all_of(w.begin(), w.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
             });
    });
    const bool vorn = ersteSpalte < textX - tabellenmass::Spalte && std::abs(z.teile.front().X - ersteSpalte) <= tabellenmass::Spalte && wort;
    bool abgesetzt = oben > std::max(abstand, reihenAbstand) + tabellenmass::KopfAbgesetzt * hoehe(z, unter) && inSpalte;
    // Cells centred in height set a wrapped text's first line above its
    // row as far as its next line below: that line is the item's text.
    if (const size_t k = i + 2; abgesetzt && k < zeilen.size() && zeilen[k].seite == z.seite && !hatBetrag(zeilen[k]) &&
                                zeilen[k].teile.front().X >= textX - tabellenmass::Spalte) {
      abgesetzt = abstand > zeilen[k].y - unter.y + tabellenmass::Zeilenspiel * hoehe(z, unter);
    }
    // A table that set its first heading a full row pitch above its first
    // row, as its rows stand apart, prints its further headings so: a line
    // where that heading began, as far above the row below it and at least
    // as far below the item above, is a heading of the same kind (a wrapped
    // text sits at its type's own line spacing).
    const double spiel = tabellenmass::Zeilenspiel * hoehe(z, unter);
    const bool gleicherArt = ersterKopfAbstand > 0 && z.teile.size() == 1 && std::abs(z.teile.front().X - ersterKopfX) <= tabellenmass::Spalte &&
                             std::abs(abstand - ersterKopfAbstand) <= spiel && oben >= ersterKopfAbstand - spiel && wort;
    // Such a heading may close a page, over the carry-over to the next one
    // where its rows stand.
    const bool vorUebertrag = gleicherArt && fortsetzungshinweis(unter);
    if ((vorn || abgesetzt || gleicherArt) && (hatBetrag(unter) || vorUebertrag)) {
      bool reiheMitText = vorUebertrag;
      if (!reiheMitText) {
        const auto [q, reiheGelesen] = zeileLesen(unter);
        reiheMitText = reiheGelesen && reichtBisGesamt(unter, gesamtX) && !einfach(q.beschreibung).empty();
      }
      if (reiheMitText) {
        std::optional<textpos> kopfzeile = textpos{.text = woerterText, .ohneBetrag = true};
        memoHinzu(kopfzeile);
        l_.spur.emplace_back(std::string("hinweise.") + std::to_string(daten.hinweise.size() - 1),
                             vorn        ? tabellenregel::KopfVorn
                             : abgesetzt ? tabellenregel::KopfAbgesetzt
                                         : tabellenregel::KopfGleicherArt);
        genommen(z);
        return true;
      }
    }
  }
  return false;
}

// A line that is none of the others: the next line of the last item's
// text, a note on it, or the end of the table on its page.
void tabellenleser::textAnhaengen(const tabellenzeile& zl) {
  const zeile& z = zl.z;
  const bool ohneBetrag = !hatBetrag(z);
  memoHinzu(pending);
  // Article numbers in a column of their own and the lines of the price
  // calculation belong to the item but not to its description.
  // A cell of a column the header titles but no role reads (a period,
  // "Dezember 2023", or the end of one wrapped onto the next line) is no
  // text of the item either.
  const zeile bereich = imTabellenbereich(z);
  const std::vector<std::string> fremdeZellen = zellenFremderSpalten(bereich, kopfZellen, fremdeKopfzellen, textX, kantenFremd);
  const bool nurFremdeZellen = !bereich.teile.empty() && fremdeZellen.size() == bereich.teile.size();
  const std::string beschreibung =
      nurFremdeZellen ? std::string()
                      : ohneFremdeZellen(beschreibungsText(bereich, textX, artikelSpalte, kopfZellen, fremdeKopfzellen),
                                         fremdeZellen);
  // A heading in capitals right above a numbered row ("REISE UND
  // AUSLAGEN" over "5  Bahnfahrt …") opens a section of the table: no text
  // of the item above it.
  const bool versalien = std::none_of(beschreibung.begin(), beschreibung.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
                         std::count_if(beschreibung.begin(), beschreibung.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) >= 4 &&
                         !hatZiffer(beschreibung);
  const bool abschnittskopf = versalien && i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite &&
                              !nrVorn(zeilen[i + 1], nrGrenze).first.empty();
  // Lines of the item that are no part of its description: the price
  // calculation under it ("Bruttopreis : 9,90", "Rabatt: 0,02 €/Stk."; a
  // percentage behind "Rabatt:" is its discount), data with a field of its
  // own ("* Ursprungsland: AT", "Farbe: = Grün", the heads of its
  // allowances), the buyer's article number.
  const bool ohneText = abschnittskopf || beschreibung.empty() || passt(muster().tabelleRe2, beschreibung) ||
                        passt(tabellenMuster().positionsangabe, einfach(beschreibung)) || kundenArtikelZeile(beschreibung) ||
                        betraegeOhnePosition(z, textX, letzteTextX);
  if (!daten.positionen.empty() && naheUnter(z, tabellenmass::NaheUnter)) {
    rechnung::Position& letzte = daten.positionen.back();
    // A discount's percentage under an item is its discount only where its
    // count and price do not already give its amount: beside a price so
    // reduced it is words of the text ("Gruppenrabatt 30 %" in a fare's name).
    auto t = suchen(m.rabattzeile, z.text);
    if (t && letzte.rabattProzent.empty() && !(gehtAuf(letzte) && !trimmen(letzte.menge).empty())) {
      if (auto r = dezimal::Lesen(t->gruppe(1))) letzte.rabattProzent = r->String();
    } else if (!ohneText && (ohneBetrag || gesamtX == -1 || !reichtBisGesamt(z, gesamtX)) && hoeheLetzte > 0 &&
               z.h > 0 && z.h < tabellenmass::KleinereSchrift * hoeheLetzte && (!z.ocr || z.h < tabellenmass::OcrKleinereSchrift * hoeheKleinste) &&
               !passt(m.masszeile, beschreibung)) {
      // A line in clearly smaller type under the item ("Produktion am 24.11.,
      // Studio"; "Im Preis enthalten: Energiesteuer 6,135 € je 100 l", a
      // figure outside the total column) is a note on it, no part of its
      // text. On a scan it is so only where it is also lower than every item row.
      // The sizes of the pieces sold ("2 Stk. à 250 x 270 mm = 0,07 m²")
      // describe the item itself, however small their type.
      daten.hinweise.push_back(einfach(beschreibung));
    } else if (!ohneText && (ohneBetrag || gesamtX == -1 || !reichtBisGesamt(z, gesamtX))) {
      // A line with an amount of its own in the total column is no more of
      // the item's text ("Kulturförderabgabe 5 %   13,35").
      folgezeilen.push_back({z.y, letzte.beschreibung.size()});
      letzte.beschreibung = anhaengen(letzte.beschreibung, beschreibung, false);
      beiseiteNehmen(bereich, daten.positionen.size() - 1);
    }
    genommen(z);
  } else if (!daten.positionen.empty() && prev && prev->seite == z.seite && textX != -1 &&
             z.teile.front().X >= textX - tabellenmass::Spalte && (ohneBetrag || !reichtBisGesamt(z, gesamtX))) {
    rechnung::Position& letzte = daten.positionen.back();
    if (!ohneText) {
      folgezeilen.push_back({z.y, letzte.beschreibung.size()});
      letzte.beschreibung = anhaengen(letzte.beschreibung, beschreibung, true);
      beiseiteNehmen(bereich, daten.positionen.size() - 1);
    }
    genommen(z);
  } else if (naheUnter(z, tabellenmass::NochInTabelle)) {
    prev = &z;
  } else {
    aufSeite = false;
  }
}

// A line between the rows that no row reads: an article code, a heading, a
// numbered line of text, a line of the last item's text.
void tabellenleser::folgezeileLesen(tabellenzeile& zl) {
  const zeile& z = zl.z;
  const std::string& nr = zl.nr;
  const std::string& woerterText = zl.woerterText;
  const std::string_view erster = zl.erster;
  // Where the table printed an article code on a line of its own above
  // its first item, each such line is the code of the item below it, no
  // description of the one above. (Below an item such a line may be the
  // end of its wrapped name.)
  if (nurArtikelcode(z, textX) && !pending && (codeUeber || daten.positionen.empty())) {
    codeUeber = true;
    artikelFuerNaechste = einfach(z.teile.front().Text);
    genommen(z);
    return;
  }
  // A totals label without its amount ("Summe je Karte") heads a summary
  // or the totals: no item's text.
  if (!hatBetrag(z) && passt(m.summenkopf, erster) && !daten.positionen.empty()) {
    memoHinzu(pending);
    prev = &z;
    return;
  }
  // Where the description column begins: the position column when it stands left of the text.
  const double spalte = posX != -1 && posX < textX ? posX : textX;
  zl.inSpalte = textX == -1 || z.teile.front().X >= spalte - tabellenmass::Spalte;
  const bool inSpalte = zl.inSpalte;

  if (auto t = inklusiveZeile(z, gesamtX)) {
    memoHinzu(pending);
    std::string text = nr.empty() ? *t : ohneVorn(*t, nr);
    pending = textpos{.nr = nr, .text = std::move(text), .ohneBetrag = true, .inkl = true};
    genommen(z);
    return;
  }
  // A job's heading ("Auftrag 26-1187: Faltblatt A5, 4 Seiten") names the
  // item whose run and price follow on the row under it: no more text of
  // the item above.
  if (nr.empty() && !hatBetrag(z) && textX != -1 && inSpalte && passt(m.auftragskopf, woerterText)) {
    memoHinzu(pending);
    pending = textpos{.text = woerterText, .ohneBetrag = true, .auftrag = true};
    genommen(z);
    return;
  }
  if (gruppenkopf(zl)) return;
  std::string rest = zl.rest;
  if (!nr.empty() && !hatBetragNach(z, 1)) {
    memoHinzu(pending);
    // An article code between the number and the text is no description.
    std::string artikel;
    if (const auto w = woerter(std::string_view(rest));
        w.size() > 1 && (artikelcodeVorn(w[0]) || (hatRolle(*rollen, Rolle::Artikel) && passt(m.artikelnummer, w[0]) &&
                                                   w[0].find_first_of("0123456789") != std::string_view::npos))) {
      artikel = std::string(w[0]);
      rest = ohneVorn(rest, artikel);
    }
    pending = textpos{.nr = nr, .text = rest, .artikel = std::move(artikel)};
    genommen(z);
    return;
  }
  const bool ohneBetrag = !hatBetrag(z);
  if (pending && ohneBetrag && prev &&
      (prev->seite != z.seite || z.y - prev->y < tabellenmass::TextWeiter * hoehe(z, *prev)) && inSpalte) {
    pending->text = anhaengen(pending->text, imTabellenbereich(z).text, false);
    genommen(z);
    return;
  }
  // After a section's subtotal the last item is closed: a heading there (a
  // line of one cell) opens the next section, as text before the first
  // position does.
  const bool ueberschrift = nachAbschnitt && z.teile.size() == 1 && woerterText.size() <= 60;
  if ((daten.positionen.empty() || ueberschrift) && ohneBetrag && textX != -1 && inSpalte && naheUnter(z, tabellenmass::UeberErsterReihe)) {
    if (pending) {
      pending->text = anhaengen(pending->text, z.text, false);
    } else {
      pending = textpos{.text = woerterText, .ohneBetrag = true};
    }
    genommen(z);
    return;
  }

  // One cell of words that begins in the number column and runs on over
  // the text column heads the rows below it ("Lieferschein 8012345 vom
  // 03.03.2025"): a note, no part of the last item's text; so too where
  // it names a figure short of the total column ("Im Preis enthalten:
  // Energiesteuer 6,135 € je 100 l"). A cell begun with a word under a
  // column of codes left of the text (serial numbers and the customs tariff
  // across the table under an item) is no line of the description's cell
  // either; one begun with a code is that code run into the text's next words.
  const double zellX = z.teile.front().X;
  const auto zellWoerter = woerter(std::string_view(woerterText));
  const bool unterCodes = artikelX != -1 && zellX >= artikelX - tabellenmass::Spalte && zellX <= artikelX + tabellenmass::Spalte &&
                          !zellWoerter.empty() && !hatZiffer(zellWoerter.front());
  if ((ohneBetrag || (gesamtX != -1 && !reichtBisGesamt(z, gesamtX))) && nr.empty() && z.teile.size() == 1 &&
      posX != -1 && textX != -1 && posX < textX - tabellenmass::Spalte &&
      (zellX <= posX + tabellenmass::Spalte || unterCodes) && zellX + z.teile.front().B > textX + tabellenmass::Spalte &&
      !daten.positionen.empty() && naheUnter(z, tabellenmass::NaheUnter)) {
    memoHinzu(pending);
    pending = textpos{.text = woerterText, .ohneBetrag = true};
    genommen(z);
    return;
  }
  if (kopfUeberReihe(zl)) return;
  textAnhaengen(zl);
}

}  // namespace zelto::erkennung
