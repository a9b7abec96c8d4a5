// OCR normalisation: the amounts of the line list as they were meant before
// any reader sees them (a stray character among the figures, another
// currency's sign), and the note on the values read from a mended amount.
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/erkennung/ablauf.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

constexpr std::string_view RegelBetragStoerzeichen = "betrag.stoerzeichen";

// The line's text again from its parts, after a part was mended.
void textNeuSetzen(zeile& z) {
  z.text.clear();
  for (size_t i = 0; i < z.teile.size(); ++i) {
    if (i > 0) z.text += "   ";
    z.text += trimmen(z.teile[i].Text);
  }
}

}  // namespace

// Mends the amounts of the lines that carry a stray character, so that the
// readers keep their rows; answers what was mended.
std::vector<stoerzeichen> stoerzeichenBerichtigen(std::vector<zeile>& zeilen) {
  std::vector<stoerzeichen> liste;
  for (zeile& z : zeilen) {
    bool geaendert = false;
    for (Teil& t : z.teile) {
      auto aus = betragOhneStoerzeichen(t.Text);
      if (!aus) continue;
      liste.push_back({static_cast<size_t>(z.idx), std::string(trimmen(t.Text)), *betragLesen(*aus)});
      t.Text = *aus;
      geaendert = true;
    }
    if (geaendert) textNeuSetzen(z);
  }
  return liste;
}

// Amounts with the sign or code of another currency than the euro ("CHF
// 150.00", "Fr. 1'500.00", "$150.00", "80,00 £"): the amount alone, so that
// the readers take it as they take amounts in euro; the currency itself was
// read with the header.
void fremdwaehrungAbloesen(std::vector<zeile>& zeilen) {
  const RE2& vorn = muster().kopfFremdVorn;
  const RE2& hinten = muster().kopfFremdHinten;
  for (zeile& z : zeilen) {
    bool geaendert = false;
    for (Teil& t : z.teile) {
      std::string betrag;
      const std::string_view text = trimmen(t.Text);
      if (!RE2::FullMatch(text, vorn, &betrag) && !RE2::FullMatch(text, hinten, &betrag)) continue;
      if (!betragLesen(betrag)) continue;
      t.Text = betrag;
      geaendert = true;
    }
    if (geaendert) textNeuSetzen(z);
  }
}

// Column titles with the euro sign ("GP €", "Betrag €") come off a scan with
// the sign glued to the title and a stray letter or two read from the
// sign's strokes beside it ("GPp€", "Gp€e"): on OCR lines such a part is the
// title and the sign again, so that the header finds its column. Only a
// part that is nothing but letters and the sign; a word of its own keeps
// its letters (the stray ones follow a capital or the sign).
void ocrWaehrungstitelTrennen(std::vector<zeile>& zeilen) {
  const RE2& titel = muster().ocrWaehrungstitel;
  for (zeile& z : zeilen) {
    if (!z.ocr) continue;
    bool geaendert = false;
    for (Teil& t : z.teile) {
      std::string vorn;
      std::string ohne;
      if (!RE2::FullMatch(trimmen(t.Text), titel, &vorn, &ohne)) continue;
      t.Text = (vorn.empty() ? ohne : vorn) + " €";
      geaendert = true;
    }
    if (geaendert) textNeuSetzen(z);
  }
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
