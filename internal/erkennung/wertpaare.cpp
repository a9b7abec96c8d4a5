// Label–value documents: documents that print every datum as a "Label: Wert"
// pair under section headings instead of a letter with an item table. Party
// sections ("Verkäufer", "Informationen zum Käufer"), also side by side, give
// the name behind "Name:", "Firma:" or "Firmenname:"; items printed as blocks
// ("Position 1", "Position: Zeitschrift") give one position each from their
// labelled lines; the totals section ("Gesamtbeträge") and the VAT breakdown
// section give the totals and the tax lines.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "internal/erkennung/betrag.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

// A label without its colon, parenthesised additions ("(netto)") and blanks
// around, in lower case.
std::string labelKern(std::string_view text) {
  const RE2& klammer = muster().wertpaareKlammer;
  std::string k = klein(trimmen(text));
  RE2::GlobalReplace(&k, klammer, "");
  while (!k.empty() && (k.back() == ':' || k.back() == ' ')) k.pop_back();
  return k;
}

bool endetMitDoppelpunkt(std::string_view text) { return trimmen(text).ends_with(':'); }

// A party heading: "Verkäufer", "Käufer/Leistungsempfänger", "Informationen
// zum Verkäufer"; "" when the text is none.
std::string parteiUeberschrift(std::string_view text) {
  const RE2& vorsatz = muster().wertpaareVorsatz;
  std::string t(trimmen(text));
  if (t.empty() || t.size() > 60 || t.find_first_of("0123456789") != std::string::npos) return "";
  if (t.ends_with(':')) t.pop_back();
  if (t.find(':') != std::string::npos) return "";
  RE2::Replace(&t, vorsatz, "");
  const Muster& m = muster();
  if (passt(m.verkaeuferLabel, t)) return "verkaeufer";
  if (passt(m.kaeuferLabel, t)) return "kaeufer";
  return "";
}

// The labelled pairs of some parts of a line: a part ending with a colon (or
// naming a known label) and the part after it, or "Label: Wert" in one part.
// A known label whose colon a scan read as a dot ("Menge."): its core
// without the dot; the core itself for others.
std::string ocrLabelKern(const Teil& t, const RE2* bekannt) {
  std::string k = labelKern(t.Text);
  if (!t.G || !bekannt || !k.ends_with('.') || passt(*bekannt, k)) return k;
  std::string ohne = k.substr(0, k.size() - 1);
  return passt(*bekannt, ohne) ? ohne : k;
}

std::vector<std::pair<std::string, std::string>> paare(const std::vector<const Teil*>& teile,
                                                       const RE2* bekannt = nullptr) {
  std::vector<std::pair<std::string, std::string>> aus;
  for (size_t k = 0; k < teile.size(); ++k) {
    const std::string_view text = trimmen(teile[k]->Text);
    const bool label = endetMitDoppelpunkt(text) || (bekannt && passt(*bekannt, ocrLabelKern(*teile[k], bekannt)));
    // The part after a label is its value unless it is a label itself (a
    // column of labels without colons beside it).
    const bool naechstesLabel =
        k + 1 < teile.size() && (endetMitDoppelpunkt(teile[k + 1]->Text) ||
                                 (bekannt && passt(*bekannt, ocrLabelKern(*teile[k + 1], bekannt))));
    if (label && k + 1 < teile.size() && !naechstesLabel) {
      aus.emplace_back(ocrLabelKern(*teile[k], bekannt), std::string(trimmen(teile[k + 1]->Text)));
      ++k;
    } else if (const size_t d = text.find(": "); !label && d != std::string_view::npos && d > 0) {
      aus.emplace_back(labelKern(text.substr(0, d)), std::string(trimmen(text.substr(d + 2))));
    } else if (label) {
      aus.emplace_back(ocrLabelKern(*teile[k], bekannt), "");
    }
  }
  return aus;
}

std::vector<const Teil*> alleTeile(const zeile& z) {
  std::vector<const Teil*> t;
  for (const Teil& teil : z.teile) t.push_back(&teil);
  return t;
}

// A heading at the left edge of its section: no colon, no amount.
bool ueberschriftBei(const zeile& z, double x) {
  if (z.teile.empty() || z.teile.front().X > x + 2.5) return false;
  for (const Teil& t : z.teile) {
    if (t.Text.find(':') != std::string::npos || betragLesen(t.Text)) return false;
  }
  return true;
}

// The part of line u that stands in the value column of a label (the first
// part right of the label, left of `bis`), or none when the line is on
// another page or holds something at the label's own place.
const Teil* wertteilBei(const zeile& u, int seite, const Teil& label, double bis) {
  if (u.seite != seite) return nullptr;
  const Teil* w = nullptr;
  for (const Teil& t : u.teile) {
    if (t.X >= bis - 2.5) break;
    if (t.X < label.X - 2.5) continue;
    if (t.X <= label.X + label.B) return nullptr;
    if (!w) w = &t;
  }
  return w;
}

bool naheZeilen(const zeile& a, const zeile& b) { return std::abs(a.y - b.y) <= 1.5 * std::max(a.h, b.h); }

// Line u holds nothing in the label's column (only parts of other columns).
bool spalteLeer(const zeile& u, const Teil& label, double bis) {
  return std::none_of(u.teile.begin(), u.teile.end(),
                      [&](const Teil& t) { return t.X >= label.X - 2.5 && t.X < bis - 2.5; });
}

// The lines of a cell above and below line j in the label's column (up to
// `bis`), at most three each way, spaced as the lines of one cell and without
// a label at the label's place; `gehoert` says whether a line's part belongs
// to the cell.
template <typename F>
std::pair<std::vector<std::string>, std::vector<std::string>> zellenUm(const std::vector<zeile>& zeilen, size_t j,
                                                                       const Teil& label, double bis, F gehoert) {
  const zeile& z = zeilen[j];
  auto zelle = [&](const zeile& u, const zeile& nachbar) -> const Teil* {
    const Teil* t = wertteilBei(u, z.seite, label, bis);
    return t && gehoert(*t) && !endetMitDoppelpunkt(t->Text) && naheZeilen(u, nachbar) ? t : nullptr;
  };
  // Lines of other columns only lie between the lines of the cell.
  std::vector<std::string> oben, unten;
  for (size_t k = j, letzte = j; k-- > 0 && j - k <= 5 && oben.size() < 3;) {
    if (zeilen[k].seite == z.seite && spalteLeer(zeilen[k], label, bis)) continue;
    const Teil* t = zelle(zeilen[k], zeilen[letzte]);
    if (!t) break;
    oben.insert(oben.begin(), std::string(trimmen(t->Text)));
    letzte = k;
  }
  for (size_t k = j + 1, letzte = j; k < zeilen.size() && k - j <= 5 && unten.size() < 3; ++k) {
    if (zeilen[k].seite == z.seite && spalteLeer(zeilen[k], label, bis)) continue;
    const Teil* t = zelle(zeilen[k], zeilen[letzte]);
    if (!t) break;
    unten.emplace_back(trimmen(t->Text));
    letzte = k;
  }
  return {std::move(oben), std::move(unten)};
}

// The value of a label alone on its line (line j, the label's part, the
// column ending at `bis`): the lines of the cell around it, from the column
// right of the label.
std::vector<std::string> zeilenUmLabel(const std::vector<zeile>& zeilen, size_t j, const Teil& label, double bis) {
  auto [oben, unten] = zellenUm(zeilen, j, label, bis, [](const Teil&) { return true; });
  oben.insert(oben.end(), unten.begin(), unten.end());
  return oben;
}

std::string verbunden(const std::vector<std::string>& teile) {
  std::string wert;
  for (const std::string& w : teile) {
    if (!wert.empty()) wert.push_back(' ');
    wert += w;
  }
  return wert;
}

std::string wertUmLabel(const std::vector<zeile>& zeilen, size_t j, const Teil& label, double bis = 1e9) {
  return verbunden(zeilenUmLabel(zeilen, j, label, bis));
}

// A value cell of several lines whose middle line stands beside the label
// (line j, the label's part and its value's part): the lines of the cell
// above and below, in the value's column and spaced as lines of one cell, at
// most three each way, as many above as below (a cell printed centred on its
// label) unless the label stands on its first line.
std::vector<std::string> zellenZeilen(const std::vector<zeile>& zeilen, size_t j, const Teil& label,
                                      const Teil& wertteil, double bis) {
  auto [oben, unten] =
      zellenUm(zeilen, j, label, bis, [&](const Teil& t) { return std::abs(t.X - wertteil.X) <= 3; });
  if (!oben.empty()) {
    // Centred: the lines above are as many as those below, one more below at most.
    const size_t n = std::min(oben.size(), unten.size());
    oben.erase(oben.begin(), oben.end() - static_cast<long>(n));
    unten.resize(std::min(unten.size(), n + 1));
    if (n == 0) unten.clear();
  }
  oben.emplace_back(trimmen(wertteil.Text));
  oben.insert(oben.end(), unten.begin(), unten.end());
  return oben;
}

std::string zelleUmLabel(const std::vector<zeile>& zeilen, size_t j, const Teil& label, const Teil& wertteil,
                         double bis = 1e9) {
  return verbunden(zellenZeilen(zeilen, j, label, wertteil, bis));
}

// The amount at the end of a line as the amount type.
std::optional<Betrag> letzterBetragAlsBetrag(const zeile& z) {
  const auto b = letzterBetrag(z);
  return b ? Betrag::ausDezimal(*b) : std::nullopt;
}

// A labelled price: an amount, or a plain number with any count of decimals
// ("100", "1,5", "0,01146"), as unit prices of label–value documents print.
std::optional<dezimal::Zahl> preisLesen(std::string_view wert) {
  if (auto b = betragLesen(wert)) return b;
  const RE2& zahl = muster().wertpaareZahl;
  auto t = suchen(zahl, trimmen(wert));
  if (!t) return std::nullopt;
  auto z = dezimal::Lesen(t->gruppe(1));
  if (!z) return std::nullopt;
  return *z;
}

// The base quantity of an item's price named on line j ("Basismenge zum
// Artikelpreis: 100", or the label wrapped over two lines with its value set
// between them): its value, right of the label, on the label's lines.
std::optional<dezimal::Zahl> basismengeBei(const std::vector<zeile>& zeilen, size_t j) {
  const zeile& u = zeilen[j];
  for (size_t k = 0; k < u.teile.size(); ++k) {
    const Teil& label = u.teile[k];
    if (!labelKern(label.Text).starts_with("basismenge")) continue;
    if (k + 1 < u.teile.size()) return preisLesen(u.teile[k + 1].Text);
    if (endetMitDoppelpunkt(label.Text)) continue;
    // "Basismenge zum" / value / "Artikelpreis:": the value on a line below, before the label's end.
    for (size_t n = j + 1; n < zeilen.size() && n <= j + 3; ++n) {
      const zeile& w = zeilen[n];
      if (w.seite != u.seite || w.y - u.y > 2.5 * std::max(u.h, w.h)) break;
      for (const Teil& t : w.teile) {
        if (t.X > label.X + label.B) {
          if (auto b = preisLesen(t.Text)) return b;
        }
      }
      if (!w.teile.empty() && std::any_of(w.teile.begin(), w.teile.end(), [&](const Teil& t) {
            return std::abs(t.X - label.X) <= 2.5 && endetMitDoppelpunkt(t.Text);
          })) {
        break;  // the label's last line
      }
    }
  }
  return std::nullopt;
}

}  // namespace

void leser::wertpaareLesen() {
  parteienAusWertpaaren();
  positionenAusBloecken();
  summenAusAbschnitt();
  steuernAusAbschnitt();
}

// Party sections, one per heading; headings on one line ("Informationen zum
// Käufer | Informationen zum Verkäufer") divide the lines below into columns.
// The first name label of the first section of a role gives its name; a
// section also says whose VAT id and tax number it states, in whichever
// section of the role they stand (such documents repeat a party's heading
// further down for its further data, also across a page break).
void leser::parteienAusWertpaaren() {
  const RE2& nameLabel = muster().wertpaareNameLabel;
  const RE2& ustLabel = muster().wertpaareUstLabel;
  const RE2& steuerLabel = muster().wertpaareSteuerLabel;
  // An identifier as printed: country letters, then digits and letters with
  // at most a few separators.
  const RE2& kennung = muster().wertpaareKennung;
  // The postal address: one cell of several lines, or its parts apart.
  const RE2& anschriftLabel = muster().wertpaareAnschriftLabel;
  const RE2& strasseLabel = muster().wertpaareStrasseLabel;
  const RE2& plzLabel = muster().wertpaarePlzLabel;
  const RE2& ortLabel = muster().wertpaareOrtLabel;
  const RE2& plzOrtLabel = muster().wertpaarePlzOrtLabel;
  const RE2& landLabel = muster().wertpaareLandLabel;
  const RE2& landCode = muster().wertpaareLandCode;
  // The name a party section states replaces what the other clues took (a
  // payee, an account holder); the first section of a role counts, for its
  // address as well.
  std::set<std::string, std::less<>> erledigt;
  std::set<std::string, std::less<>> adresseErledigt;
  std::set<std::string, std::less<>> kennungen;  // role + field already taken from a section
  // The seller's telephone behind its label in its section. (Its e-mail
  // there is its contact's, not the address the record keeps.)
  auto kontaktVorschlagen = [&](const std::string& label, const std::string& wert, const zeile* u) {
    const std::string w = einfach(wert);
    if (!amAnfang(muster().telefonLabelAllein, label) || !hatZiffer(w)) return;
    angabeVorschlagen({.art = "telefon",
                       .wert = w,
                       .z = u,
                       .nachweis = gelesen(regel::WertpaarPartei),
                       .zuordnung = Zuordnung::Abschnitt,
                       .rolle = "verkaeufer"});
  };
  auto kennungSetzen = [&](const std::string& rolle, const char* feld, std::string wert, const zeile* u) {
    if (kennungen.contains(rolle + feld)) return;
    kennungen.insert(rolle + feld);
    // Proposed as the section's party's; the choice (angabenWaehlen) gives
    // it precedence over what the search over the whole text found.
    angabeVorschlagen({.art = feld,
                       .wert = std::move(wert),
                       .z = u,
                       .nachweis = gelesen(regel::WertpaarPartei),
                       .zuordnung = Zuordnung::Abschnitt,
                       .rolle = rolle});
  };
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    std::vector<std::pair<std::string, double>> rollen;  // role and the column's left edge
    bool nurUeberschriften = true;
    for (const Teil& t : z.teile) {
      const std::string r = parteiUeberschrift(t.Text);
      if (!r.empty()) rollen.emplace_back(r, t.X);
      if (t.Text.find(':') != std::string::npos && !trimmen(t.Text).ends_with(':')) nurUeberschriften = false;
    }
    if (rollen.empty() || !nurUeberschriften) continue;
    for (size_t k = 0; k < rollen.size(); ++k) {
      const auto& [rolle, x0] = rollen[k];
      rechnung::Beteiligter& partei = rolle == "verkaeufer" ? daten.verkaeufer : daten.kaeufer;
      bool nameOffen = !erledigt.contains(rolle);
      const double x1 = k + 1 < rollen.size() ? rollen[k + 1].second : 1e9;
      rechnung::Beteiligter adresse;
      const zeile* adresseZeile = nullptr;
      for (size_t j = i + 1; j < zeilen.size() && j <= i + 25; ++j) {
        const zeile& u = zeilen[j];
        if (u.seite > z.seite + 1) break;
        std::vector<const Teil*> spalte;
        for (const Teil& t : u.teile) {
          if (t.X >= x0 - 2.5 && t.X < x1 - 2.5) spalte.push_back(&t);
        }
        if (spalte.empty()) continue;
        zeile nur = u;
        nur.teile.clear();
        for (const Teil* t : spalte) nur.teile.push_back(*t);
        if (ueberschriftBei(nur, x0) && spalte.front()->X <= x0 + 2.5) break;
        for (auto [label, wert] : paare(spalte)) {
          if (passt(anschriftLabel, label)) {
            // The address cell's lines, read behind the party's name.
            for (size_t a = 0; a < spalte.size(); ++a) {
              if (!endetMitDoppelpunkt(spalte[a]->Text) || labelKern(spalte[a]->Text) != label) continue;
              const bool daneben = a + 1 < spalte.size() && !endetMitDoppelpunkt(spalte[a + 1]->Text);
              std::vector<std::string> block = {partei.name.empty() ? std::string("-") : partei.name};
              for (std::string& l : daneben ? zellenZeilen(zeilen, j, *spalte[a], *spalte[a + 1], x1)
                                            : zeilenUmLabel(zeilen, j, *spalte[a], x1)) {
                block.push_back(std::move(l));
              }
              const rechnung::Beteiligter b = adresseLesen(block);
              if (adresse.strasse.empty() && adresse.ort.empty() && (!b.strasse.empty() || !b.ort.empty())) {
                adresse.strasse = b.strasse;
                adresse.plz = b.plz;
                adresse.ort = b.ort;
                adresse.land = b.land;
                adresseZeile = &u;
              }
              break;
            }
            continue;
          }
          if (!wert.empty() && (passt(strasseLabel, label) || passt(plzLabel, label) || passt(ortLabel, label) ||
                                passt(plzOrtLabel, label) || passt(landLabel, label))) {
            const std::string w = einfach(wert);
            if (passt(strasseLabel, label) && adresse.strasse.empty()) {
              adresse.strasse = w;
            } else if (passt(plzLabel, label) && adresse.plz.empty()) {
              adresse.plz = w;
            } else if (passt(ortLabel, label) && adresse.ort.empty()) {
              adresse.ort = w;
            } else if (passt(plzOrtLabel, label)) {
              if (auto t = suchen(muster().plzOrt, w)) {
                adresse.plz = std::string(t->gruppe(2));
                adresse.ort = std::string(trimmen(t->gruppe(3)));
              }
            } else if (passt(landLabel, label) && passt(landCode, w)) {
              adresse.land = w;
            }
            if (!adresseZeile) adresseZeile = &u;
            continue;
          }
          if (nameOffen && passt(nameLabel, label)) {
            // A name printed over several lines around its label.
            for (size_t a = 0; a < spalte.size(); ++a) {
              if (!endetMitDoppelpunkt(spalte[a]->Text) || labelKern(spalte[a]->Text) != label) continue;
              const bool daneben = a + 1 < spalte.size() && !endetMitDoppelpunkt(spalte[a + 1]->Text);
              wert = daneben ? zelleUmLabel(zeilen, j, *spalte[a], *spalte[a + 1], x1)
                             : wertUmLabel(zeilen, j, *spalte[a], x1);
              break;
            }
          }
          if (wert.empty()) continue;
          if (nameOffen && passt(nameLabel, label)) {
            partei.name = einfach(wert);
            setzen(rolle + ".name", gelesen(regel::WertpaarPartei), &u);
            erledigt.insert(rolle);
            nameOffen = false;
          } else if (passt(ustLabel, label) && passt(kennung, wert)) {
            std::string w = einfach(wert);
            // "DE 123 456 789" as the number it is.
            const std::string ohne = ohneTrenner(w);
            if (suchen(muster().ustIdNr, ohne)) w = ohne;
            kennungSetzen(rolle, "ustIdNr", std::move(w), &u);
          } else if (passt(steuerLabel, label) && wert.find_first_of("0123456789") != std::string::npos) {
            kennungSetzen(rolle, "steuernummer", einfach(wert), &u);
          } else if (rolle == "verkaeufer") {
            kontaktVorschlagen(label, wert, &u);
          }
        }
      }
      if (adresseErledigt.contains(rolle) || (adresse.strasse.empty() && adresse.ort.empty())) continue;
      partei.strasse = adresse.strasse;
      partei.plz = adresse.plz;
      partei.ort = adresse.ort;
      partei.land = adresse.land;
      setzen(rolle + ".anschrift", gelesen(regel::WertpaarPartei), adresseZeile);
      adresseErledigt.insert(rolle);
    }
  }
}

// Items printed as blocks: a line "Position 1" or "Position: Name" opens a
// block, whose labelled lines give the values; the block ends at the next one
// or at a heading of the document's own sections. Taken when every block is
// one and no item table gave positions.
void leser::positionenAusBloecken() {
  const RE2& anfang = muster().wertpaareAnfang;
  const RE2& ende = muster().wertpaareEnde;
  const RE2& bekannt = muster().wertpaareBekannt;
  const RE2& menge = muster().wertpaareMenge;
  const RE2& einheit = muster().wertpaareEinheit;
  const RE2& preis = muster().wertpaarePreis;
  const RE2& netto = muster().wertpaareNetto;
  const RE2& name = muster().wertpaareName;
  const RE2& text = muster().wertpaareText;
  const RE2& artikel = muster().wertpaareArtikel;
  const RE2& satz = muster().wertpaareSatz;
  const TabellenMuster& tm = tabellenMuster();

  // "Pos.-Nr.: 1" as the first pair of a block's first row, further pairs beside it.
  const RE2& anfangLabel = muster().wertpaareAnfangLabel;
  const RE2& nummer = muster().wertpaareNummer;
  auto nummerLabel = [&](const zeile& u) {
    return u.teile.size() >= 2 && passt(anfangLabel, trimmen(u.teile[0].Text)) &&
           passt(nummer, trimmen(u.teile[1].Text));
  };
  // Under a heading of the items ("Positionsdaten"), a block may open with its
  // number and the item's name ("1 | Bürostuhl Comfort"), its pairs below.
  const RE2& positionenTitel = muster().wertpaarePositionenTitel;
  const RE2& nurNummer = muster().wertpaareNurNummer;
  const RE2& buchstabe = muster().wertpaareBuchstabe;
  std::vector<bool> unterPositionen(zeilen.size(), false);
  for (size_t k = 0, drin = 0; k < zeilen.size(); ++k) {
    const zeile& u = zeilen[k];
    if (u.teile.size() == 1 && u.teile.front().Text.find(':') == std::string::npos) {
      const std::string t = klein(trimmen(u.teile.front().Text));
      if (passt(positionenTitel, t)) {
        drin = 1;
        continue;
      }
      if (passt(ende, t)) drin = 0;
    }
    unterPositionen[k] = drin == 1;
  }
  auto nummerKopf = [&](const zeile& u) {
    if (!unterPositionen[static_cast<size_t>(u.idx)] || u.teile.size() < 2 || u.teile.size() > 3) return false;
    const std::string_view name = trimmen(u.teile[1].Text);
    return passt(nurNummer, trimmen(u.teile[0].Text)) && name.find(':') == std::string_view::npos &&
           !betragLesen(name) && passt(buchstabe, name);
  };
  // A block without a heading line opens with the item's name behind its
  // label ("Artikel: Trennblätter A4"), the item's other pairs on the lines
  // right below it; a line without a pair ends it.
  auto nameLabel = [&](const zeile& u) {
    const auto p = paare(alleTeile(u), &bekannt);
    return !p.empty() && begriff(Begriff::ArtikelnameLabel).passt(p.front().first) && passt(buchstabe, p.front().second) &&
           !betragLesen(p.front().second);
  };
  auto blockAnfang = [&](const zeile& u) {
    return (u.teile.size() <= 3 && !u.teile.empty() && suchen(anfang, trimmen(u.teile.front().Text))) ||
           nummerLabel(u) || nummerKopf(u);
  };

  std::vector<rechnung::Position> bloecke;
  std::vector<const zeile*> herkunft;
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    if (z.teile.empty()) continue;
    const bool alsLabel = nummerLabel(z);
    auto a = z.teile.size() <= 3 ? suchen(anfang, trimmen(z.teile.front().Text)) : std::nullopt;
    const bool alsKopf = !a && !alsLabel && nummerKopf(z);
    const bool alsName = !a && !alsLabel && !alsKopf && nameLabel(z);
    if (!a && !alsLabel && !alsKopf && !alsName) continue;
    rechnung::Position p;
    std::string titel = alsName ? std::string()
                        : a ? std::string(trimmen(a->gruppe(3)))
                        : alsLabel ? ":" + std::string(trimmen(z.teile[1].Text))
                                   : std::string(trimmen(z.teile[0].Text)) + " " + std::string(trimmen(z.teile[1].Text));
    if (alsName) {
      // The name is read with the block's pairs.
    } else if (titel.starts_with(':')) {
      titel = std::string(trimmen(std::string_view(titel).substr(1)));
      // "Position: 3" names the number, not the item.
      if (!titel.empty() && titel.find_first_not_of("0123456789") == std::string::npos) p.nr = std::move(titel);
      if (!p.nr.empty()) titel.clear();
    } else {
      const size_t leer = titel.find(' ');
      p.nr = titel.substr(0, leer);
      titel = leer == std::string::npos ? "" : std::string(trimmen(std::string_view(titel).substr(leer)));
    }
    std::string beschreibung;
    bool benannt = false;  // a labelled name or description
    std::optional<dezimal::Zahl> basismenge;  // the quantity the printed price is for
    // The first row's further pairs belong to the block when it opens with its number's label.
    size_t j = alsLabel || alsName ? i : i + 1;
    for (; j < zeilen.size() && j <= i + 60; ++j) {
      const zeile& u = zeilen[j];
      if (u.teile.empty()) continue;
      if (j > i && (blockAnfang(u) || (alsName && nameLabel(u)))) break;
      if (alsName && paare(alleTeile(u), &bekannt).empty()) break;
      // A heading of the document's own sections (no label) at the block's left edge ends it.
      if (u.teile.front().X <= z.teile.front().X + 2.5 && u.teile.front().Text.find(':') == std::string::npos &&
          passt(ende, klein(trimmen(u.teile.front().Text)))) {
        break;
      }
      if (!basismenge) basismenge = basismengeBei(zeilen, j);
      for (auto [label, wert] : paare(alleTeile(u), &bekannt)) {
        // A description label whose value cell holds several lines: the
        // lines stand centred around the label, above and below it.
        if (passt(name, label) || passt(text, label)) {
          if (wert.empty()) {
            wert = wertUmLabel(zeilen, j, u.teile.front());
          } else if (u.teile.size() >= 2 && endetMitDoppelpunkt(u.teile.front().Text) &&
                     trimmen(u.teile[1].Text) == wert) {
            wert = zelleUmLabel(zeilen, j, u.teile.front(), u.teile[1]);
          }
        }
        if (wert.empty()) continue;
        if (passt(menge, label) && p.menge.empty()) {
          if (auto t = suchen(tm.mengenzelle, wert)) {
            if (auto zahl = dezimal::Lesen(t->gruppe(1))) {
              p.menge = zahl->String();
              if (p.einheit.empty()) p.einheit = std::string(t->gruppe(2));
            }
          }
        } else if (passt(einheit, label)) {
          p.einheit = wert;
        } else if (passt(preis, label) && p.einzelpreis.empty()) {
          if (auto b = preisLesen(wert)) p.einzelpreis = b->Text(2);
        } else if (passt(netto, label) && p.netto.empty()) {
          if (auto b = Betrag::gedruckt(wert)) p.netto = b->text(2);
        } else if (passt(name, label) && p.beschreibung.empty()) {
          p.beschreibung = einfach(wert);
          benannt = true;
        } else if (alsName && j == i && begriff(Begriff::ArtikelnameLabel).passt(label) && p.beschreibung.empty()) {
          p.beschreibung = einfach(wert);
          benannt = true;
        } else if (passt(text, label) && beschreibung.empty()) {
          beschreibung = einfach(wert);
          benannt = true;
        } else if (passt(artikel, label) && p.artikel.empty()) {
          p.artikel = wert;
        } else if (passt(satz, label) && p.steuersatz.empty()) {
          if (auto t = suchen(tm.satz, wert)) {
            if (auto s = dezimal::Lesen(t->gruppe(1))) {
              p.steuersatz = s->String();
              p.kategorie = s->IstNull() ? "" : "S";
            }
          }
        }
      }
    }
    // A price for a base quantity ("Basismenge zum Artikelpreis: 100"): the
    // unit price is the price divided by it.
    if (basismenge && !basismenge->IstNull() && !p.einzelpreis.empty()) {
      if (auto preis = dezimal::Kanonisch(p.einzelpreis)) {
        p.einzelpreis = preis->Durch(*basismenge).first.Runden(6).Text(2);
      }
    }
    // The item's name, and its description after it where both are printed.
    if (p.beschreibung.empty()) p.beschreibung = titel.empty() ? "" : einfach(titel);
    if (!beschreibung.empty() && beschreibung != p.beschreibung) {
      p.beschreibung = p.beschreibung.empty() ? beschreibung : p.beschreibung + "\n" + beschreibung;
    }
    // A block of an item names its net amount and at least its quantity,
    // unit price or name; else the line was no block ("Position 2 entfällt").
    // A name with its pairs that are no item's is passed over.
    if (alsName && (p.netto.empty() || (p.menge.empty() && p.einzelpreis.empty()))) continue;
    if (p.netto.empty() || (p.menge.empty() && p.einzelpreis.empty() && !benannt)) return;
    bloecke.push_back(std::move(p));
    herkunft.push_back(&z);
    i = j - 1;
  }
  if (bloecke.empty() || !daten.positionen.empty()) return;
  daten.positionen = std::move(bloecke);
  for (size_t k = 0; k < daten.positionen.size(); ++k) {
    setzen("positionen." + std::to_string(k), gelesen(regel::WertpaarPosition), herkunft[k]);
  }
}

// The section of the document's totals ("Gesamtbeträge", "Gesamtbeträge der
// Rechnung"): its labelled amounts replace what the walk below an item table
// took, which assumes the totals under the table.
void leser::summenAusAbschnitt() {
  const RE2& titel = muster().wertpaareTitel;
  // The tax is what is totalled ("Gesamtbetrag der Umsatzsteuer"), not what
  // qualifies a gross total ("Gesamtbetrag einschließlich Umsatzsteuer").
  const RE2& steuerSumme = muster().wertpaareSteuerSumme;
  const TabellenMuster& m = tabellenMuster();
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    if (z.teile.size() != 1 || !passt(titel, klein(trimmen(z.teile.front().Text))) || letzterBetrag(z)) continue;
    rechnung::Summen s;
    const zeile* herkunft[5] = {};
    // A total named only "Gesamtsumme" before the tax: the net amount when
    // the same label comes again after the tax, else the gross amount.
    struct offen {
      std::string label, betrag;
      const zeile* z;
    };
    std::optional<offen> vorSteuer;
    auto offenAlsBrutto = [&] {
      if (vorSteuer && s.brutto.empty()) {
        s.brutto = vorSteuer->betrag;
        herkunft[3] = vorSteuer->z;
      }
      vorSteuer.reset();
    };
    for (size_t j = i + 1; j < zeilen.size() && j <= i + 25; ++j) {
      const zeile& u = zeilen[j];
      if (ueberschriftBei(u, z.teile.front().X)) break;
      const auto betrag = letzterBetragAlsBetrag(u);
      if (!betrag) continue;
      std::string label;
      for (const Teil& t : u.teile) {
        if (betragLesen(t.Text)) break;
        if (!label.empty()) label.push_back(' ');
        label += labelKern(t.Text);
      }
      // A label wrapped onto the next line ("Summe der" / "Nettobeträge:").
      if (j + 1 < zeilen.size() && zeilen[j + 1].teile.size() == 1 && endetMitDoppelpunkt(zeilen[j + 1].text) &&
          std::abs(zeilen[j + 1].teile.front().X - u.teile.front().X) <= 2.5 && !endetMitDoppelpunkt(u.teile.front().Text)) {
        label += " " + labelKern(zeilen[j + 1].text);
      }
      const bool nettoWort = passt(m.nettoVorrang, label) && !passt(m.nichtNetto, label);
      auto fuellen = [&](std::string& feld, int k) {
        if (!feld.empty()) return;
        feld = betrag->text(2);
        herkunft[k] = &u;
      };
      if (passt(m.nachlass, label) || passt(m.zuschlag, label) || passt(m.skonto, label) ||
          label.find("nachläss") != std::string::npos || label.find("zuschläg") != std::string::npos ||
          label.find("rundung") != std::string::npos || label.find("fremd") != std::string::npos) {
        continue;
      } else if (passt(m.abzug, label) || label.find("gezahlt") != std::string::npos) {
        if (s.gezahlt.empty()) s.gezahlt = Betrag{std::abs(betrag->w), betrag->nk, false}.text(2);
      } else if (passt(m.zahlbetrag, label)) {
        fuellen(s.zahlbetrag, 4);
      } else if (passt(m.umsatzsteuer, label) && (!passt(m.brutto, label) || passt(steuerSumme, label)) && !nettoWort) {
        if (label.find("abrechnungswährung") == std::string::npos) fuellen(s.steuer, 2);
      } else if (label.find("position") != std::string::npos || passt(m.positionssumme, label)) {
        fuellen(s.positionen, 0);
      } else if (nettoWort || passt(m.netto, label)) {
        fuellen(s.netto, 1);
      } else if (passt(m.brutto, label)) {
        const bool ausdruecklich = passt(m.nichtNetto, label) || label.find("einschl") != std::string::npos;
        if (vorSteuer && vorSteuer->label == label && !s.steuer.empty()) {
          if (s.netto.empty()) {
            s.netto = vorSteuer->betrag;
            herkunft[1] = vorSteuer->z;
          }
          vorSteuer.reset();
          fuellen(s.brutto, 3);
        } else if (!vorSteuer && s.steuer.empty() && s.brutto.empty() && !ausdruecklich) {
          vorSteuer = offen{label, betrag->text(2), &u};
        } else {
          offenAlsBrutto();
          fuellen(s.brutto, 3);
        }
      }
    }
    offenAlsBrutto();
    if (s.netto.empty() && s.brutto.empty() && s.zahlbetrag.empty()) continue;
    rechnung::Summen& d = daten.summen;
    const std::pair<std::string*, std::string*> ziele[] = {
        {&d.positionen, &s.positionen}, {&d.netto, &s.netto}, {&d.steuer, &s.steuer},
        {&d.brutto, &s.brutto},         {&d.zahlbetrag, &s.zahlbetrag}};
    const char* pfade[] = {"summen.positionen", "summen.netto", "summen.steuer", "summen.brutto", "summen.zahlbetrag"};
    for (int k = 0; k < 5; ++k) {
      *ziele[k].first = *ziele[k].second;
      if (herkunft[k]) {
        summeBelegen(*this, pfade[k], herkunft[k], regel::WertpaarSumme);
      } else {
        this->felder.erase(pfade[k]);  // what the walk under the table took is gone
      }
    }
    if (!s.gezahlt.empty()) d.gezahlt = s.gezahlt;
    return;
  }
}

// The VAT breakdown as a labelled section ("Aufschlüsselung der Umsatzsteuer
// …"): per category a group of "Umsatzsteuerkategorie", the taxable amount
// ("Gesamtsumme netto"), the rate and the tax. Taken when the totals gave no
// tax lines.
void leser::steuernAusAbschnitt() {
  const RE2& titel = muster().wertpaareTitel2;
  const TabellenMuster& m = tabellenMuster();
  if (!daten.steuern.empty() && steuertabelle) return;
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    if (z.teile.empty() || !passt(titel, klein(trimmen(z.teile.front().Text)))) continue;
    std::vector<rechnung::Steuerzeile> zeilenNeu;
    for (size_t j = i + 1; j < zeilen.size() && j <= i + 40; ++j) {
      const zeile& u = zeilen[j];
      if (ueberschriftBei(u, z.teile.front().X)) break;
      std::string label;
      for (const Teil& t : u.teile) {
        if (betragLesen(t.Text) || t.Text.find('%') != std::string::npos) break;
        if (!label.empty()) label.push_back(' ');
        label += labelKern(t.Text);
      }
      // "Umsatzsteuerkategorie: S" opens the group of one category.
      if (label.find("kategorie") != std::string::npos) {
        rechnung::Steuerzeile s;
        s.kategorie = "S";
        if (const size_t d = u.text.rfind(':'); d != std::string::npos) {
          const std::string code = gross(trimmen(std::string_view(u.text).substr(d + 1)));
          if (!code.empty() && code.size() <= 2) s.kategorie = code;
        }
        zeilenNeu.push_back(std::move(s));
        continue;
      }
      if (zeilenNeu.empty()) zeilenNeu.push_back(rechnung::Steuerzeile{.kategorie = "S"});
      if (zeilenNeu.empty()) continue;
      rechnung::Steuerzeile& s = zeilenNeu.back();
      if (label.find("steuersatz") != std::string::npos || label == "satz" || label.ends_with(" satz")) {
        if (auto t = suchen(m.satz, u.text)) {
          if (auto r = dezimal::Lesen(t->gruppe(1))) s.satz = r->String();
        }
      } else if (auto b = letzterBetragAlsBetrag(u)) {
        // "Steuerbasisbetrag", "Bemessungsgrundlage": the taxable amount.
        const bool basis = label.find("basis") != std::string::npos || label.find("grundlage") != std::string::npos;
        if (!basis && (passt(m.umsatzsteuer, label) || label.ends_with("steuerbetrag")) && s.betrag.empty()) {
          s.betrag = b->text(2);
        } else if ((basis || passt(m.netto, label) || passt(m.nettoVorrang, label)) && s.basis.empty()) {
          s.basis = b->text(2);
        }
      }
    }
    std::erase_if(zeilenNeu, [](const rechnung::Steuerzeile& s) { return s.betrag.empty() && s.basis.empty(); });
    if (zeilenNeu.empty()) return;
    daten.steuern = std::move(zeilenNeu);
    steuertabelle = true;
    for (size_t k = 0; k < daten.steuern.size(); ++k) {
      setzen("steuern." + std::to_string(k), gelesen(regel::WertpaarSteuer), &z);
    }
    return;
  }
}

}  // namespace zelto::erkennung
