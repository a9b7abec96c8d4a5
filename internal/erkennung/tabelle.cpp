// The walk over the item table: header rows, rows, continuation lines, notes,
// discounts and the end of the table, as the steps in tabellenleser.h.
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// The text without a leading copy of `vorn`, trimmed.
std::string ohneVorn(std::string_view text, std::string_view vorn) {
  if (!vorn.empty() && text.starts_with(vorn)) text.remove_prefix(vorn.size());
  return std::string(trimmen(text));
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

tabellenleser::tabellenleser(leser& l)
    : l_(l), zeilen(l.zeilen), daten(l.daten), m(tabellenMuster()) {
  beiseite.resize(daten.positionen.size());
}

void tabellenleser::genommen(const zeile& z) {
  last = static_cast<int>(i);
  prev = &z;
}

// The walk: every line in turn, from the first header on. A header row sets
// the column model; below it each line either ends the table (or a section,
// or the page's part of it), is a row read into an item, or is a line
// between rows (more text of the last item, a heading, a note, a line of
// text waiting for its row). Once all lines are read, the descriptions are
// cleaned up.
int tabellenleser::lesen() {
  // OCR normalisation: specks taken for cells, keys glued to amounts.
  stoerteileEntfernen();
  ocrSchluesselAbtrennen(zeilen);
  for (i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    if (auto kopf = kopfzeileIn(zeilen, i)) {  // columns
      kopfUebernehmen(std::move(*kopf));
      continue;
    }
    if (!rollen || z.seite == skipSeite) continue;
    codeVomTextTrennen(zeilen[i]);
    if (codeRestAnhaengen(zeilen[i])) continue;
    tabellenzeile zl{.z = z, .woerterText = einfach(z.text), .erster = trimmen(z.teile.front().Text)};
    // Row segmentation: the end of the table, a section or a page.
    if (tabellenendeOderSumme(zl)) continue;
    if (z.seite != kopfSeite && !aufFolgeseiteWeiter(z)) continue;
    if (!aufSeite || abschnittskopf(zl)) continue;
    artikelRechtsMerken(z);
    // A row → an item; else a continuation line or a heading.
    if (reiheAufnehmen(zl)) continue;
    folgezeileLesen(zl);
  }
  memoHinzu(pending);
  // Description clean-up.
  beschreibungenNachbereiten();
  return last;
}

int leser::tabelleLesen() { return tabellenleser(*this).lesen(); }

}  // namespace zelto::erkennung
