// The walk over the item table: header rows, rows, continuation lines, notes,
// discounts and the end of the table, as the steps in tabellenleser.h.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <tuple>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// The row's text from its parts after a part changed.
void textErneuern(zeile& z) {
  std::string text;
  for (const Teil& t : z.teile) {
    if (!text.empty()) text += "   ";
    text += trimmen(t.Text);
  }
  z.text = std::move(text);
}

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

int tabellenleser::lesen() {
  stoerteileEntfernen();
  ocrSchluesselAbtrennen(zeilen);
  for (i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    if (auto kopf = kopfzeileIn(zeilen, i)) {
      kopfUebernehmen(std::move(*kopf));
      continue;
    }
    if (!rollen || z.seite == skipSeite) continue;
    tabellenzeile zl{.z = z, .woerterText = einfach(z.text), .erster = trimmen(z.teile.front().Text)};
    if (tabellenendeOderSumme(zl)) continue;
    if (z.seite != kopfSeite && !aufFolgeseiteWeiter(z)) continue;
    if (!aufSeite || abschnittskopf(zl)) continue;
    if (reiheAufnehmen(zl)) continue;
    folgezeileLesen(zl);
  }
  memoHinzu(pending);
  beschreibungenNachbereiten();
  return last;
}

int leser::tabelleLesen() { return tabellenleser(*this).lesen(); }

}  // namespace zelto::erkennung
