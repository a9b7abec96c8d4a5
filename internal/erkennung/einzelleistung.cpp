// An invoice without an item table: one service and its net amount (a
// monthly rate, a single fee, a service in one line of text). Such a letter
// names the service on the line right above the net amount's own line; the
// item is one unit at the net amount.
#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

constexpr std::string_view Regel = "tabelle.einzelleistung";

// A line drawn with characters ("-----", "=====") separates, it names nothing.
bool trennlinie(const zeile& z) {
  const std::string_view t = trimmen(z.text);
  return !t.empty() && t.find_first_not_of("-=_*. ") == std::string_view::npos;
}

// A line that may name the service: two words or more with letters, no
// amount and no label waiting for its value (a colon at its end).
bool leistungstext(const zeile& z) {
  const std::string_view t = trimmen(z.text);
  if (t.empty() || t.ends_with(':') || hatBetrag(z)) return false;
  int woerterMitBuchstaben = 0;
  for (std::string_view w : woerter(t)) woerterMitBuchstaben += buchstabenZahl(w) >= 2 ? 1 : 0;
  return woerterMitBuchstaben >= 2;
}

}  // namespace

void einzelleistungLesen(leser& l) {
  if (!l.daten.positionen.empty()) return;
  const auto netto = dezimal::Kanonisch(l.daten.summen.netto);
  if (!netto || netto->Vorzeichen() <= 0) return;
  const TabellenMuster& m = tabellenMuster();
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const zeile& z = l.zeilen[i];
    const auto b = letzterBetrag(z);
    if (!b || !b->Gleich(*netto) || z.teile.empty() || !passt(m.netto, z.teile.front().Text)) continue;
    // The nearest line above the net amount's, past lines drawn as rules.
    size_t k = i;
    while (k > 0 && l.zeilen[k - 1].seite == z.seite && trennlinie(l.zeilen[k - 1])) --k;
    if (k == 0 || l.zeilen[k - 1].seite != z.seite || !leistungstext(l.zeilen[k - 1])) return;
    const zeile& leistung = l.zeilen[k - 1];
    l.daten.positionen.push_back(rechnung::Position{.beschreibung = einfach(leistung.text),
                                                    .menge = "1",
                                                    .einzelpreis = netto->Text(2),
                                                    .netto = netto->Text(2)});
    // The net total's label hints at the item; nothing confirms its text.
    l.setzen("positionen.0",
             Nachweis{.regel = Regel,
                      .labelRang = 2,
                      .erlaeuterung = "Ohne Positionstabelle: eine Position aus der Zeile über dem Nettobetrag."},
             &leistung);
    if (l.daten.summen.positionen.empty()) {
      l.daten.summen.positionen = netto->Text(2);
      l.berechnet("summen.positionen", "Summe der erkannten Positionen.", Regel);
    }
    return;
  }
}

}  // namespace zelto::erkennung
