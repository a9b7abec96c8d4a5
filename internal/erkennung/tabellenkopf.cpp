// The columns of an item table: a header row gives the roles of its cells,
// the column model the rows are read by (where the text, the position
// number, the article and the total stand), and the columns the header
// titles but no role reads.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// The cells of a row in a column the header titles but no role reads (a
// date, a card, a station, an EAN, a period): no part of the item's text.
// Left of the text column such a cell ends before it; right of it, it
// begins within its column (a long text running past its title stays text).
// A cell set flush right with its title may reach left of it ("140/280"
// under "Maße"): it belongs to that column all the same when it stands
// apart from the text. `fremd` marks the header cells of such columns.
std::vector<bool> fremdeSpalten(const std::vector<Teil>& kopf) {
  std::vector<bool> fremd;
  for (const Teil& k : kopf) fremd.push_back(!trimmen(k.Text).empty() && rollenEinesTeils(k.Text).empty());
  return fremd;
}
// The right edges of the cells that begin within such a column right of the
// text, on the lines under the header on its page: where the title is not
// set flush right with its figures, a wider cell ("140/280" beside "70/90")
// still ends where they end.
std::vector<std::vector<double>> kantenFremderSpalten(const std::vector<zeile>& zeilen, size_t kopfzeile,
                                                      const std::vector<Teil>& kopf, const std::vector<bool>& fremd,
                                                      double textX) {
  std::vector<std::vector<double>> kanten(kopf.size());
  if (textX == -1 || fremd.size() != kopf.size()) return kanten;
  for (size_t i = kopfzeile + 1; i < zeilen.size() && i <= kopfzeile + 80 && zeilen[i].seite == zeilen[kopfzeile].seite; ++i) {
    if (zeilen[i].teile.size() < 3) continue;
    for (const Teil& t : zeilen[i].teile) {
      const size_t j = spalteUnter(kopf, t);
      // A cell reaching left of its title still counts where it begins past
      // the title before it ("90/180" under "QS" beside the count under "Stk.").
      const bool unterDemTitel = t.X >= kopf[j].X - tabellenmass::Spalte || (j > 0 && t.X >= kopf[j - 1].X + kopf[j - 1].B + tabellenmass::Spalte);
      if (fremd[j] && kopf[j].X > textX + tabellenmass::Spalte && unterDemTitel) kanten[j].push_back(t.X + t.B);
    }
  }
  return kanten;
}

std::vector<std::string> zellenFremderSpalten(const zeile& z, const std::vector<Teil>& kopf, const std::vector<bool>& fremd,
                                              double textX, const std::vector<std::vector<double>>& kanten) {
  std::vector<std::string> aus;
  if (textX == -1 || std::find(fremd.begin(), fremd.end(), true) == fremd.end()) return aus;
  for (const Teil& t : z.teile) {
    const size_t j = spalteUnter(kopf, t);
    if (!fremd[j]) continue;
    const Teil& k = kopf[j];
    const bool links = t.X + t.B <= textX + tabellenmass::Spalte && k.X < textX - tabellenmass::Spalte;
    const double ende = t.X + t.B;
    const bool wieDieAnderen = j < kanten.size() && ende > k.X && std::count_if(kanten[j].begin(), kanten[j].end(), [&](double e) {
                                 return std::abs(e - ende) <= tabellenmass::GleicheKante;
                               }) >= 2;
    const bool buendig = (std::abs(ende - (k.X + k.B)) <= tabellenmass::Spalte || wieDieAnderen) && t.X > textX + tabellenmass::Spalte;
    const bool rechts = k.X > textX + tabellenmass::Spalte && (t.X >= k.X - tabellenmass::Spalte || buendig);
    if (links || rechts) aus.push_back(einfach(t.Text));
  }
  return aus;
}

// The description without those cells at its start and end; unchanged when
// no word of text would be left.
std::string ohneFremdeZellen(const std::string& text, const std::vector<std::string>& zellen) {
  std::string_view rest = text;
  for (const std::string& c : zellen) {
    if (!c.empty() && rest.starts_with(c) && (rest.size() == c.size() || rest[c.size()] == ' ')) rest = trimmen(rest.substr(c.size()));
  }
  for (auto it = zellen.rbegin(); it != zellen.rend(); ++it) {
    const std::string& c = *it;
    if (!c.empty() && rest.size() > c.size() && rest.ends_with(c) && rest[rest.size() - c.size() - 1] == ' ') {
      rest = trimmen(rest.substr(0, rest.size() - c.size()));
    }
  }
  size_t buchstaben = 0;
  for (const char ch : rest) {
    const auto c = static_cast<unsigned char>(ch);
    buchstaben += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 ? 1 : 0;
  }
  return buchstaben >= 2 ? std::string(rest) : text;
}

// A description's title that begins with the position number's ("Pos.
// Bezeichnung", "Nr. Artikel"): one cell titles both, and the rows print
// their number at the start of the text cell.
bool nummerVorTitel(std::string_view titel) {
  const auto w = woerter(trimmen(titel));
  return w.size() >= 2 && rollenEinesTeils(w.front()) == std::vector<std::string>{Rolle::Pos};
}

// Where a code (no blank, with a digit, at least four characters) ends that
// the text layer glued to the word after it, the words of two columns with
// no blank between them ("4006381333931Schraube"): the byte after the code's
// last digit, where a capital begins a word of small letters. `anteil` is
// the share of the part's width left of the text column; the end of the code
// must lie near it (tabellenmass::CodeKante), so that a code within one cell
// ("M10X1000", "DIN976A") is never cut.
std::optional<size_t> codeTextGrenze(std::string_view text, double anteil) {
  const auto klein = [](unsigned char c) { return (c >= 'a' && c <= 'z') || c == 0xC3; };
  const size_t zeichen = zeichenZahl(text);
  if (zeichen == 0) return std::nullopt;
  size_t stelle = 0;  // characters before byte k
  bool ziffer = false;
  for (size_t k = 0; k + 1 < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c == ' ') return std::nullopt;
    if ((c & 0xC0) != 0x80) ++stelle;
    ziffer = ziffer || std::isdigit(c);
    const auto n = static_cast<unsigned char>(text[k + 1]);
    if (!std::isdigit(c) || n < 'A' || n > 'Z' || k + 2 >= text.size() || !klein(static_cast<unsigned char>(text[k + 2]))) continue;
    if (stelle < 4) return std::nullopt;
    const double an = static_cast<double>(stelle) / static_cast<double>(zeichen);
    if (std::abs(an - anteil) > tabellenmass::CodeKante) return std::nullopt;
    return k + 1;
  }
  return std::nullopt;
}

// The unit a quantity column's title names: the title itself ("Std.",
// "Stunden", "Stück") or a unit in brackets after it ("Menge (kg)",
// "Anzahl (Std.)"); empty for a title of no unit ("Menge").
std::string einheitImMengentitel(std::string_view titel) {
  const TabellenMuster& m = tabellenMuster();
  titel = trimmen(titel);
  if (passt(m.einheitwort, titel)) return std::string(titel);
  const RE2& klammer = muster().tabelleKlammerTitel;
  if (auto k = suchen(klammer, titel); k && !begriff(Begriff::Mal).passt(k->gruppe(1)) && passt(m.einheitwort, trimmen(k->gruppe(1)))) {
    return std::string(trimmen(k->gruppe(1)));
  }
  return {};
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

void tabellenleser::beiseiteNehmen(const zeile& z, size_t k) {
  if (textX == -1 || kopfZellen.empty() || k >= beiseite.size()) return;
  for (const Teil& t : z.teile) {
    if (t.X <= textX + tabellenmass::Spalte || !fremdeKopfzellen[spalteUnter(kopfZellen, t)]) continue;
    beiseite[k].push_back(einfach(t.Text));
  }
}

// A line's parts within the table: a column of the page beside a table
// that leaves room for one (a sidebar right of its last column) is no part
// of an item's text.
zeile tabellenleser::imTabellenbereich(const zeile& z) const {
  if (kopfZellen.empty()) return z;
  double rechts = 0;
  for (const Teil& t : kopfZellen) rechts = std::max(rechts, t.X + t.B);
  if (z.breite <= 0 || rechts > tabellenmass::TabellenbreiteHoechstens * z.breite) return z;
  zeile innen = z;
  std::erase_if(innen.teile, [&](const Teil& t) { return t.X > rechts + tabellenmass::Seitenleiste; });
  if (innen.teile.size() == z.teile.size()) return z;
  textNeuSetzen(innen);
  return innen;
}

// OCR parts one description cell at a wider gap between its words
// ("Dübel" and "8 mm"): parts that both end before the column after the
// text column begins, close beside each other, are one cell again, so
// that the figure in the text is not taken for a value of its own.
std::optional<zeile> tabellenleser::textzellenVerbunden(const zeile& z) const {
  if (!z.ocr || kopfZellen.empty() || textX <= 0) return std::nullopt;
  double naechsteSpalte = -1;
  for (const Teil& k : kopfZellen) {
    if (k.X > textX + tabellenmass::Spalte && (naechsteSpalte < 0 || k.X < naechsteSpalte)) naechsteSpalte = k.X;
  }
  if (naechsteSpalte < 0) return std::nullopt;
  const double luecke = tabellenmass::OcrZellluecke * std::max(z.h, tabellenmass::OcrMindesthoehe);
  std::optional<zeile> neu;
  for (size_t k = 0; k + 1 < (neu ? *neu : z).teile.size();) {
    const zeile& jetzt = neu ? *neu : z;
    const Teil& a = jetzt.teile[k];
    const Teil& b = jetzt.teile[k + 1];
    if (a.X >= textX - tabellenmass::Spalte && b.X + b.B < naechsteSpalte && b.X - (a.X + a.B) < luecke) {
      if (!neu) neu = z;
      Teil& links = neu->teile[k];
      const Teil rechts = neu->teile[k + 1];
      links.Text = std::string(trimmen(links.Text)) + " " + std::string(trimmen(rechts.Text));
      links.B = rechts.X + rechts.B - links.X;
      neu->teile.erase(neu->teile.begin() + static_cast<long>(k) + 1);
    } else {
      ++k;
    }
  }
  if (neu) textNeuSetzen(*neu);
  return neu;
}

// A row's part that begins under a column left of the text and runs into
// the text column, its code glued to the description by the text layer:
// two parts, each in its own column.
void tabellenleser::codeVomTextTrennen(zeile& z) const {
  if (textX == -1 || kopfZellen.empty()) return;
  for (size_t k = 0; k < z.teile.size(); ++k) {
    const Teil& t = z.teile[k];
    if (t.X >= textX - tabellenmass::Spalte || t.X + t.B <= textX + tabellenmass::Spalte || t.B <= 0) continue;
    // The title the part begins under, left of the text's.
    std::optional<size_t> links;
    for (size_t j = 0; j < kopfZellen.size(); ++j) {
      if (kopfZellen[j].X <= t.X + tabellenmass::Spalte && (!links || kopfZellen[j].X > kopfZellen[*links].X)) links = j;
    }
    if (!links || hatRolle(rollenInKopf(kopfZellen, *links), Rolle::Text)) continue;
    const std::string_view text = trimmen(t.Text);
    const auto grenze = codeTextGrenze(text, (textX - t.X) / t.B);
    if (!grenze) continue;
    const double breite = t.B * static_cast<double>(zeichenZahl(text.substr(0, *grenze))) / static_cast<double>(zeichenZahl(text));
    Teil code{.X = t.X, .B = breite, .Text = std::string(text.substr(0, *grenze)), .G = t.G};
    Teil rest{.X = t.X + breite, .B = t.B - breite, .Text = std::string(text.substr(*grenze)), .G = t.G};
    z.teile[k] = std::move(code);
    z.teile.insert(z.teile.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(rest));
    textNeuSetzen(z);
    return;
  }
}

// The line under an item row that begins, under the article numbers' column
// left of the text, with the rest of the item's code broken at its hyphen
// ("SV-" over "4040W"): that piece finishes the item's article number and
// leaves the line; the rest of the line (the text's next line) reads on.
// True where nothing of the line is left.
bool tabellenleser::codeRestAnhaengen(zeile& z) {
  if (daten.positionen.empty() || artikelX == -1 || textX == -1 || !prev || prev->seite != z.seite || z.teile.empty() ||
      !naheUnter(z, tabellenmass::NaheUnter)) {
    return false;
  }
  rechnung::Position& letzte = daten.positionen.back();
  const Teil& t = z.teile.front();
  const std::string_view stueck = trimmen(t.Text);
  if (!letzte.artikel.ends_with('-') || std::abs(t.X - artikelX) > tabellenmass::Spalte ||
      t.X + t.B > textX + tabellenmass::Spalte || stueck.empty() || stueck.find(' ') != std::string_view::npos ||
      betragLesen(stueck)) {
    return false;
  }
  ergaenzen(letzte, tabellenregel::ArtikelSpalte, [&] { letzte.artikel += stueck; }, daten.positionen.size() - 1);
  z.teile.erase(z.teile.begin());
  if (z.teile.empty()) {
    genommen(z);
    return true;
  }
  textNeuSetzen(z);
  return false;
}

namespace {

// Two columns titled as amounts, where every amount in the right one is the
// sum of the left one's since the last (a group's subtotal, "Summe €",
// beside its last item or on a line of its own): the right one is no
// column of the items, their amount is the left one's. The header keeps
// only the left one.
void zwischensummenspalteWeglassen(const std::vector<zeile>& zeilen, kopfblock& kopf) {
  const auto jeZelle = rollenDerKopfzellen(kopf.teile);
  std::vector<size_t> gesamt;
  for (size_t j = 0; j < jeZelle.size(); ++j) {
    if (jeZelle[j] == std::vector<std::string>{Rolle::Gesamt}) gesamt.push_back(j);
  }
  if (gesamt.size() != 2) return;
  dezimal::Zahl laufend;
  size_t summen = 0;
  for (size_t k = kopf.bis + 1; k < zeilen.size() && zeilen[k].seite == zeilen[kopf.bis].seite; ++k) {
    bool ende = false;
    for (const Teil& t : zeilen[k].teile) {
      const auto b = betragLesen(trimmen(t.Text));
      const size_t spalte = spalteUnter(kopf.teile, t);
      if (!b || t.X < kopf.teile[gesamt[0]].X - tabellenmass::Spalte) continue;
      if (spalte == gesamt[0]) {
        laufend = laufend.Plus(*b);
      } else if (spalte == gesamt[1] && !laufend.IstNull() && b->Gleich(laufend)) {
        ++summen;
        laufend = dezimal::Zahl();
      } else {
        ende = true;
      }
    }
    if (ende) break;
  }
  if (summen == 0) return;
  kopf.teile.erase(kopf.teile.begin() + static_cast<long>(gesamt[1]));
}

}  // namespace

// A header row: the column model the rows below it are read by.
void tabellenleser::kopfUebernehmen(kopfblock kopf) {
  zwischensummenspalteWeglassen(zeilen, kopf);
  const zeile& z = zeilen[i];
  // The same header again at the top of a later page continues the table:
  // its rows keep the way the table set its headings and wrapped lines, and
  // the group they belong to.
  const bool wiederholt = rollen && *rollen == kopf.rollen && z.seite > kopfSeite && !daten.positionen.empty() &&
                          kopfZellen.size() == kopf.teile.size() &&
                          std::abs(kopfZellen.front().X - kopf.teile.front().X) <= tabellenmass::Spalte;
  rollen = std::move(kopf.rollen);
  kopfZellen = kopf.teile;
  fremdeKopfzellen = fremdeSpalten(kopfZellen);
  textX = posX = gesamtX = -1;
  nrImTextkopf = false;
  mengenEinheit.clear();
  folgezeilen.clear();
  letzteVonOben = zentriert = false;
  ueberErster.reset();
  if (!wiederholt) {
    ersterKopfX = -1;
    ersterKopfAbstand = 0;
  }
  reihenAbstand = 0;
  letzteTextX = -1;
  beschreibungX = -1;
  hoeheKleinste = 0;
  mietdauer.reset();
  for (size_t k = i > 20 ? i - 20 : 0; k < i; ++k) {
    if (zeilen[k].seite != z.seite) continue;
    if (auto t = suchen(tabellenMuster().zeitraumImKopf, zeilen[k].text)) {
      const std::string e = klein(t->gruppe(2));
      mietdauer = mietzeit{dezimal::Ganz(std::stoll(std::string(t->gruppe(1)))),
                           e.starts_with("tag") ? "Tag" : e.starts_with("woche") ? "Woche" : "Monat"};
    }
  }
  const auto kopfRollen = rollenDerKopfzellen(kopf.teile);
  wertrolleDoppelt = false;
  for (size_t j = 0; j < kopfRollen.size(); ++j) {
    for (size_t k = j + 1; k < kopfRollen.size(); ++k) {
      const bool wert = kopfRollen[j].size() == 1 && kopfRollen[j].front() != Rolle::Gesamt &&
                        tabellenMuster().optionaleRollen.contains(kopfRollen[j].front());
      wertrolleDoppelt = wertrolleDoppelt || (wert && kopfRollen[k] == kopfRollen[j]);
    }
  }
  for (size_t j = 0; j < kopf.teile.size(); ++j) {
    const Teil& t = kopf.teile[j];
    const auto& r = kopfRollen[j];
    if (r.empty()) continue;
    // Beside a count, a column of days counts the periods: its title is no unit of the count.
    const bool zeitraumNebenAnzahl =
        passt(tabellenMuster().zeitraumTitel, trimmen(t.Text)) &&
        std::count_if(kopfRollen.begin(), kopfRollen.end(), [](const auto& k) { return !k.empty() && k.front() == Rolle::Menge; }) > 1;
    if (r.front() == Rolle::Menge && !zeitraumNebenAnzahl) mengenEinheit = einheitImMengentitel(t.Text);
    if (r.front() == Rolle::Text && textX == -1) {
      textX = t.X;
      nrImTextkopf = posX == -1 && nummerVorTitel(t.Text);
    }
    if (r.front() == Rolle::Pos && posX == -1) posX = t.X;
    if (r.back() == Rolle::Gesamt) gesamtX = t.X;
  }
  // A header that titles the text "Artikel" and no column of its own for
  // the description: the article's column is the text's.
  if (textX == -1) {
    std::vector<size_t> artikel;
    for (size_t j = 0; j < kopfRollen.size(); ++j) {
      if (!kopfRollen[j].empty() && kopfRollen[j].front() == Rolle::Artikel) artikel.push_back(j);
    }
    if (artikel.size() == 1) textX = kopf.teile[artikel.front()].X;
  }
  // A position number stands in the number column: left of the text, and
  // left of a column between them (article numbers set on lines of their own).
  nrGrenze = textX;
  if (posX != -1) {
    for (const Teil& t : kopf.teile) {
      if (t.X > posX && (nrGrenze == -1 || t.X < nrGrenze)) nrGrenze = t.X;
    }
  }
  artikelSpalte = posX != -1 && textX != -1 && nrGrenze != -1 && nrGrenze < textX - tabellenmass::Spalte;
  artikelX = -1;
  for (size_t j = 0; j < kopf.teile.size() && textX != -1; ++j) {
    if (kopfRollen[j] == std::vector<std::string>{Rolle::Artikel} && kopf.teile[j].X < textX - tabellenmass::Spalte) artikelX = kopf.teile[j].X;
  }
  // A column of article numbers right of the description holds codes, no
  // text: its cells leave the description as those of an untitled column do.
  for (size_t j = 0; j < kopf.teile.size() && textX != -1; ++j) {
    if (kopfRollen[j] == std::vector<std::string>{Rolle::Artikel} && kopf.teile[j].X > textX + tabellenmass::Spalte) {
      fremdeKopfzellen[j] = true;
    }
  }
  kopfSeite = z.seite;
  kopfAb = daten.positionen.size();
  // A group begun on the page before goes on under the repeated header: its
  // sum counts its items from there.
  if (!wiederholt) gruppeAb = kopfAb;
  kantenFremd = kantenFremderSpalten(zeilen, std::max(i, kopf.bis), kopfZellen, fremdeKopfzellen, textX);
  const std::vector<Teil>& zellen = kopf.teile;
  artikelVorn = klein(trimmen(zellen[0].Text)).starts_with("artikel") ||
                (zellen.size() > 1 && klein(trimmen(zellen[1].Text)).starts_with("artikel "));
  // The lines stacked below a header row belong to it.
  i = std::max(i, kopf.bis);
  aktiv = aufSeite = true;
  genommen(zeilen[i]);
}

}  // namespace zelto::erkennung
