// The walk over the item table: header rows, rows, continuation lines, notes,
// discounts and the end of the table.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <tuple>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

// A tax line under the items that the totals labels miss: "zzgl. 19 % MwSt.",
// "+ 7 % USt", "19 % Umsatzsteuer", or an allowance "abzgl. 10 % Rabatt".
// It ends the table like a totals line.
bool steuerzeileNachTabelle(std::string_view erster) {
  const TabellenMuster& m = tabellenMuster();
  std::string_view e = erster;
  const std::string k = klein(e);
  for (std::string_view vorsatz : {"zzgl.", "zuzügl.", "zuzüglich", "+", "plus", "abzgl.", "inkl.", "incl."}) {
    if (k.starts_with(vorsatz)) {
      e = trimmen(e.substr(vorsatz.size()));
      break;
    }
  }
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

// A charge worked out on a base that its text names ("Energie- und
// Logistikzuschlag 4 % auf Mietanteil 175,50 €" | "7,02"): the base at the
// end of the text's cell is part of the description, no unit price; the row
// has no quantity or price of its own.
void basisImText(const zeile& z, rechnung::Position& p) {
  if (!p.menge.empty() || p.einzelpreis.empty() || p.beschreibung.empty()) return;
  const auto netto = dezimal::Kanonisch(p.netto);
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  if (!netto || !preis || netto->Vorzeichen() <= 0 || preis->Gleich(*netto)) return;
  for (const Teil& t : z.teile) {
    const std::string text = einfach(t.Text);
    if (!text.starts_with(p.beschreibung) || text.size() == p.beschreibung.size()) continue;
    const std::string_view rest = trimmen(std::string_view(text).substr(p.beschreibung.size()));
    const auto basis = betragLesen(rest);
    if (!basis || !basis->Gleich(*preis) || p.beschreibung.find('%') == std::string::npos) return;
    p.beschreibung = text;
    p.einzelpreis.clear();
    return;
  }
}

// The row's text from its parts after a part changed.
void textErneuern(zeile& z) {
  std::string text;
  for (const Teil& t : z.teile) {
    if (!text.empty()) text += "   ";
    text += trimmen(t.Text);
  }
  z.text = std::move(text);
}

// The amounts of an OCR row as they were printed: a comma read as ";" or ":"
// between digits, or lost in a run of three or more digits with nothing else
// ("27189", "27189 €") in the last part becomes "271,89". Nothing when no
// part changes.
std::optional<zeile> ocrBetraegeFlicken(const zeile& z) {
  const RE2& strichpunkt = muster().tabelleStrichpunkt;
  const RE2& ohneKomma = muster().tabelleOhneKomma;
  zeile neu = z;
  bool geaendert = false;
  // The total is the last part, or the one before a one-digit key right of it
  // ("618   l" for "6,18   1").
  size_t ende = neu.teile.size();
  if (ende >= 3) {
    const std::string_view letzter = trimmen(neu.teile.back().Text);
    if (letzter.size() == 1 && (std::isdigit(static_cast<unsigned char>(letzter[0])) || letzter == "l" || letzter == "I" || letzter == "|")) --ende;
  }
  for (size_t p = 1; p < neu.teile.size(); ++p) {
    std::string text(trimmen(neu.teile[p].Text));
    std::optional<Treffer> t = suchen(strichpunkt, text);
    // A lost comma only in the total at the end: a quantity of 150 stays.
    if (!t && text.size() >= 3 && p + 1 == ende) t = suchen(ohneKomma, text);
    if (!t) continue;
    neu.teile[p].Text = std::string(t->gruppe(1)) + "," + std::string(t->gruppe(2)) + std::string(t->gruppe(3));
    geaendert = true;
  }
  if (!geaendert) return std::nullopt;
  textErneuern(neu);
  return neu;
}

// A word read behind a quantity that is no unit but becomes one with the
// engine's look-alikes put right: "I", "i" and "1" for "l", "q" for "d", a
// run of ";", ":", "," and "." for ".", "?" or "*" behind "m" for "²", and
// stray quotes at its end dropped ("Ifm" → "lfm", "Stq;" → "Std.", "m?’" →
// "m²"); a short code with a colon behind it loses the colon ("Kan:" →
// "Kan"). Nothing when it is a unit as read or becomes none.
std::optional<std::string> ocrEinheit(std::string_view w) {
  const RE2& einheit = tabellenMuster().einheitwort;
  if (zeichenZahl(w) < 2 || passt(einheit, w)) return std::nullopt;
  std::string gelesen;
  for (char c : w) {
    if (c == 'I' || c == 'i' || c == '1') c = 'l';
    else if (c == 'q') c = 'd';
    else if (c == ';' || c == ':' || c == ',') c = '.';
    if (c == '.' && gelesen.ends_with('.')) continue;
    gelesen.push_back(c);
  }
  for (std::string_view anfuehrung : {"’", "‘", "'", "`", "´"}) {
    while (gelesen.ends_with(anfuehrung) && gelesen.size() > anfuehrung.size()) gelesen.resize(gelesen.size() - anfuehrung.size());
  }
  if (gelesen == "m?" || gelesen == "m*") gelesen = "m²";
  if (gelesen != w && passt(einheit, gelesen)) return gelesen;
  // A short unit code of the program's own with a speck read as a colon
  // behind it ("Kan:", "BB;"): the code.
  static const RE2 code(R"re(^(\pL{1,5})[:;]$)re");
  if (std::string ohne; RE2::FullMatch(w, code, &ohne)) return ohne;
  return std::nullopt;
}

// The units of an OCR row as they were printed: a word behind a number (in
// its part or the part before) that becomes a unit with the engine's
// look-alikes put right (ocrEinheit); the number may carry a speck's mark
// ("11.’ Stq;" → "11 Std."); and a unit glued to its quantity ("5m?" →
// "5 m²", "5:m*" → "5 m²"). Nothing when no word changes.
std::optional<zeile> ocrEinheitenFlicken(const zeile& z) {
  const RE2& einheit = tabellenMuster().einheitwort;
  const RE2& angehaengt = muster().tabelleAngehaengt;
  const RE2& zahlMitMarke = muster().tabelleZahlMitMarke;
  zeile neu = z;
  bool geaendert = false;
  bool nachZahl = false;  // the word before, also at the end of the part before, is a number
  for (size_t k = 0; k < neu.teile.size(); ++k) {
    Teil& t = neu.teile[k];
    const auto w = woerter(t.Text);
    std::vector<std::string> aus(w.begin(), w.end());
    bool hier = false;
    for (size_t i = 0; i < w.size(); ++i) {
      // A unit glued to its quantity ("5m?" for "5 m²", "14Pack"): parted
      // where the letters, with the square's look-alike put right, are a unit.
      std::string zahl, glied;
      if (RE2::FullMatch(w[i], angehaengt, &zahl, &glied)) {
        std::string e = glied;
        if (e == "m?" || e == "m*" || e == "m2") e = "m²";
        if (passt(einheit, e)) {
          aus[i] = zahl + " " + e;
          hier = true;
          nachZahl = false;
          continue;
        }
      }
      // A number with a speck's mark behind it counts as the number where
      // the word after it is a unit.
      std::string ohneMarke;
      std::string_view danach;  // the next word, also the first of the next part
      if (i + 1 < w.size()) {
        danach = w[i + 1];
      } else if (k + 1 < neu.teile.size()) {
        const auto naechste = woerter(neu.teile[k + 1].Text);
        if (!naechste.empty()) danach = naechste.front();
      }
      const bool mitMarke = !danach.empty() && RE2::FullMatch(w[i], zahlMitMarke, &ohneMarke);
      const bool zahlDavor = std::exchange(nachZahl, mitMarke || dezimal::Lesen(w[i]).has_value());
      if (mitMarke) {
        if (passt(einheit, danach) || ocrEinheit(danach)) {
          aus[i] = ohneMarke;
          hier = true;
        } else {
          nachZahl = false;
        }
      }
      if (!zahlDavor) continue;
      if (auto gelesen = ocrEinheit(w[i])) {
        aus[i] = std::move(*gelesen);
        hier = true;
      }
    }
    if (!hier) continue;
    t.Text = verbinden(aus, " ");
    geaendert = true;
  }
  if (!geaendert) return std::nullopt;
  textErneuern(neu);
  return neu;
}

// An OCR row under a discount column whose rate the engine misread by one
// digit of a look-alike group ("19,0" for 10,0): one row per part between
// the first and the last that reads as a rate ("19,0", "15 %") and per digit
// of it exchanged within its group (0, 3, 5, 6, 8, 9 and 1, 4, 7), and for a
// rate of two or three digits without its comma ("80" for 8,0) the same with
// a comma before its last digit. The reader takes a variant only where it
// adds up and no other does.
std::vector<zeile> ocrRabattVarianten(const zeile& z) {
  const RE2& satz = muster().tabelleSatz;
  static constexpr std::string_view Gruppen[] = {"035689", "147"};
  std::vector<zeile> varianten;
  for (size_t p = 1; p + 1 < z.teile.size(); ++p) {
    const std::string text(trimmen(z.teile[p].Text));
    if (!RE2::FullMatch(text, satz)) continue;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') continue;
      for (std::string_view g : Gruppen) {
        if (g.find(text[i]) == std::string_view::npos) continue;
        for (char c : g) {
          if (c == text[i]) continue;
          zeile neu = z;
          neu.teile[p].Text = text;
          neu.teile[p].Text[i] = c;
          textErneuern(neu);
          varianten.push_back(std::move(neu));
        }
      }
    }
    if ((text.size() == 2 || text.size() == 3) &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      zeile neu = z;
      neu.teile[p].Text = text.substr(0, text.size() - 1) + "," + text.back();
      textErneuern(neu);
      varianten.push_back(std::move(neu));
    }
  }
  return varianten;
}

// An OCR row with a figure whose ones the engine read as look-alikes ("ıl"
// for 11, "l" for 1, "I5" for 15): one row per word right of the first part
// made only of digits and such signs, with the signs read as ones. The reader
// takes a variant only where it adds up and no other does.
std::vector<zeile> ocrEinsVarianten(const zeile& z) {
  static constexpr std::string_view Zeichen[] = {"ı", "l", "I", "|"};
  std::vector<zeile> varianten;
  for (size_t p = 1; p < z.teile.size(); ++p) {
    const auto w = woerter(z.teile[p].Text);
    for (size_t i = 0; i < w.size(); ++i) {
      std::string ziffern;
      bool zeichen = false, nurZiffern = true;
      for (size_t k = 0; k < w[i].size() && nurZiffern;) {
        if (w[i][k] >= '0' && w[i][k] <= '9') {
          ziffern.push_back(w[i][k++]);
          continue;
        }
        nurZiffern = false;
        for (std::string_view e : Zeichen) {
          if (w[i].substr(k).starts_with(e)) {
            ziffern.push_back('1');
            k += e.size();
            zeichen = nurZiffern = true;
            break;
          }
        }
      }
      if (!zeichen || !nurZiffern || ziffern.size() > 4) continue;
      std::vector<std::string> aus(w.begin(), w.end());
      aus[i] = ziffern;
      zeile neu = z;
      neu.teile[p].Text = verbinden(aus, " ");
      textErneuern(neu);
      varianten.push_back(std::move(neu));
    }
  }
  return varianten;
}

// Two cells that OCR ran together into one piece with stray marks between
// their numbers ("3,0:-728,76", "4,00 95,00", "2,0|1.561,37"), the piece
// reaching over the start of a header cell: one row per place where the
// piece parts into two numbers, the left one ending before that column and
// the right one beginning at it; the marks between them go, a comma read as
// ":" or ";" between digits is a comma again. The reader takes a variant
// only where it adds up and no other does. At most `GetrenntHoechstens`
// characters per piece are tried.
constexpr size_t GetrenntHoechstens = 24;

std::vector<zeile> ocrGetrennteZellenVarianten(const zeile& z, const std::vector<Teil>& kopf) {
  static const RE2 zahlwort(R"re(^(\d{1,3}(\.\d{3})+|\d+)(,\d{1,4})?$|^\d+\.\d{2}$)re");
  auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
  auto marke = [](char c) {
    return c == ' ' || c == ':' || c == ';' || c == '-' || c == '|' || c == '/' || c == '.' || c == ',' || c == '\'' ||
           c == '_' || c == '~' || c == '`';
  };
  auto mitKomma = [&](std::string x) {
    for (size_t i = 1; i + 1 < x.size(); ++i) {
      if ((x[i] == ':' || x[i] == ';') && ziffer(x[i - 1]) && ziffer(x[i + 1])) x[i] = ',';
    }
    return x;
  };
  std::vector<zeile> varianten;
  for (size_t p = 1; p < z.teile.size(); ++p) {
    const Teil& t = z.teile[p];
    const std::string text(trimmen(t.Text));
    if (text.size() < 3 || text.size() > GetrenntHoechstens || !ziffer(text.front())) continue;
    std::optional<double> kante;
    for (const Teil& k : kopf) {
      if (k.X > t.X + 2 && k.X < t.X + t.B - 2 && (!kante || k.X < *kante)) kante = k.X;
    }
    if (!kante) continue;
    for (size_t ende = 1; ende + 1 < text.size(); ++ende) {
      if (!ziffer(text[ende - 1]) || !marke(text[ende])) continue;
      size_t ab = ende;
      while (ab < text.size() && marke(text[ab])) ++ab;
      if (ab >= text.size() || !ziffer(text[ab])) continue;
      const std::string links = mitKomma(text.substr(0, ende)), rechts = mitKomma(text.substr(ab));
      if (!RE2::FullMatch(links, zahlwort) || !RE2::FullMatch(rechts, zahlwort)) continue;
      zeile neu = z;
      neu.teile[p] = Teil{.X = t.X, .B = *kante - 1 - t.X, .Text = links, .G = t.G};
      neu.teile.insert(neu.teile.begin() + static_cast<long>(p) + 1,
                       Teil{.X = *kante, .B = t.X + t.B - *kante, .Text = rechts, .G = t.G});
      textErneuern(neu);
      varianten.push_back(std::move(neu));
    }
  }
  return varianten;
}

// Edits (a digit changed, added or dropped) that turn one string of digits
// into the other.
size_t ziffernAbstand(std::string_view a, std::string_view b) {
  std::vector<size_t> zeile(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) zeile[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = zeile[0];
    zeile[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t oben = zeile[j];
      zeile[j] = std::min({zeile[j] + 1, zeile[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = oben;
    }
  }
  return zeile[b.size()];
}

// The row's total as an OCR engine mangles it beyond one confusion, with
// digits lost or gained ("5.731222" for 5.712,12, "99€" for 99,96 €), or
// its comma lost with one digit misread ("3425" for 37,25); a one-letter
// code of the next column glued to it ("3425A") stays a part of its own:
// the last part holds digits and marks of a number only, and no amount in
// full form with its two decimals. One row per product of two numbers of
// the row's other parts (quantity × unit price; a quantity may stand first,
// left of the text) with another count of digits than were read, at most
// two edits from them, or with as many digits and one edit from a reading
// without comma or point; the reader takes a variant only where it adds up
// and no other does. Other digits misread one for one are the comma and
// confusion readings' work.
constexpr size_t ProduktHoechstensAbstand = 2;

std::vector<zeile> ocrProduktVarianten(const zeile& z) {
  std::vector<zeile> varianten;
  if (z.teile.size() < 3) return varianten;
  std::string_view letzter = trimmen(z.teile.back().Text);
  std::string code;
  if (letzter.size() >= 2 && letzter.back() >= 'A' && letzter.back() <= 'Z') {
    const char davor = letzter[letzter.size() - 2];
    if ((davor >= '0' && davor <= '9') || davor == ' ') {
      code = std::string(1, letzter.back());
      letzter = trimmen(letzter.substr(0, letzter.size() - 1));
    }
  }
  for (std::string_view hinten : {"EUR", "€"}) {
    if (letzter.ends_with(hinten)) letzter = trimmen(letzter.substr(0, letzter.size() - hinten.size()));
  }
  // A total printed in full form ("824,50") was read as printed: where the
  // row does not add up, its quantity or price is misread.
  const RE2& vollstaendig = muster().tabelleVollstaendig;
  if (RE2::FullMatch(letzter, vollstaendig)) return varianten;
  std::string gelesen;
  bool trenner = false;
  for (char c : letzter) {
    if (c >= '0' && c <= '9') {
      gelesen.push_back(c);
    } else if (c != '.' && c != ',' && c != ';' && c != ':' && c != '\'' && c != ' ') {
      return varianten;
    } else if (c != ' ') {
      trenner = true;
    }
  }
  if (gelesen.size() < 2) return varianten;
  std::vector<dezimal::Zahl> zahlen;
  for (size_t p = 0; p + 1 < z.teile.size(); ++p) {
    const std::string_view text = trimmen(z.teile[p].Text);
    // The first part only as a quantity of its own, never the words of a text.
    if (p == 0) {
      if (auto n = dezimal::Lesen(text); n && n->Vorzeichen() > 0) zahlen.push_back(*n);
      continue;
    }
    for (std::string_view w : woerter(text)) {
      if (w.find('%') != std::string_view::npos) continue;
      if (auto n = dezimal::Lesen(w); n && n->Vorzeichen() > 0) zahlen.push_back(*n);
    }
  }
  std::vector<std::string> schon;
  for (size_t a = 0; a < zahlen.size(); ++a) {
    for (size_t b = a + 1; b < zahlen.size(); ++b) {
      const dezimal::Zahl produkt = zahlen[a].Mal(zahlen[b]).Runden(2);
      std::string text = produkt.Text(2);
      std::string ziffern;
      for (char c : text) {
        if (c >= '0' && c <= '9') ziffern.push_back(c);
      }
      const size_t abstand = ziffernAbstand(gelesen, ziffern);
      const bool gleichLang = ziffern.size() == gelesen.size();
      if (gleichLang ? (trenner || abstand != 1) : abstand > ProduktHoechstensAbstand) continue;
      std::replace(text.begin(), text.end(), '.', ',');
      if (std::find(schon.begin(), schon.end(), text) != schon.end()) continue;
      schon.push_back(text);
      zeile neu = z;
      neu.teile.back().Text = text;
      if (!code.empty()) {
        const Teil& betrag = neu.teile.back();
        neu.teile.push_back(Teil{.X = betrag.X + betrag.B + 1, .B = 6, .Text = code, .G = betrag.G});
      }
      textErneuern(neu);
      varianten.push_back(std::move(neu));
    }
  }
  return varianten;
}

// The printed text of the first part an OCR reading of a row changed, for
// the note that says what was put right.
std::string gedrucktesTeil(const zeile& gelesen, const zeile& berichtigt) {
  for (size_t p = 0; p < gelesen.teile.size() && p < berichtigt.teile.size(); ++p) {
    if (gelesen.teile[p].Text != berichtigt.teile[p].Text) return std::string(trimmen(gelesen.teile[p].Text));
  }
  return gelesen.text;
}

// The same for the units put right: a blank put between a quantity and its
// unit ("3Std.", "10l") and "m2" written as "m²" change no printed character;
// empty where nothing else changed.
std::string gedruckteEinheit(const zeile& gelesen, const zeile& berichtigt) {
  auto zeichen = [](std::string_view text) {
    std::string z;
    for (std::string_view w : woerter(text)) z += w;
    for (size_t k = z.find("m²"); k != std::string::npos; k = z.find("m²", k)) z.replace(k, std::string_view("m²").size(), "m2");
    return z;
  };
  for (size_t p = 0; p < gelesen.teile.size() && p < berichtigt.teile.size(); ++p) {
    if (zeichen(gelesen.teile[p].Text) != zeichen(berichtigt.teile[p].Text)) {
      return std::string(trimmen(gelesen.teile[p].Text));
    }
  }
  return {};
}

constexpr const char* BerichtigtHinweis =
    "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass Menge × Preis den Betrag ergibt – bitte prüfen.";
constexpr const char* ProduktHinweis =
    "Der Betrag ist nicht lesbar (gedruckt steht „%s“); er wurde aus Menge × Preis berechnet – bitte prüfen.";
constexpr const char* EinheitHinweis = "Gedruckt steht „%s“; als Einheit gelesen – bitte prüfen.";

// An OCR row whose amount in another column than the last lost its comma
// ("745" for the unit price 7,45) or took a speck before it as a digit
// ("7113,31" for 113,31): one row per such part and reading, the comma put
// back before the last two of three or more digits, or the first digit of
// an amount with four or more digits before its comma taken off. The reader
// takes a variant only where quantity times price gives the total. A speck
// read as a mark before an amount in any part is dropped in a variant too.
std::vector<zeile> ocrKommaVarianten(const zeile& z) {
  const RE2& ohneKomma = muster().tabelleOhneKomma;
  std::vector<zeile> varianten;
  auto variante = [&](size_t p, std::string text) {
    zeile neu = z;
    neu.teile[p].Text = std::move(text);
    textErneuern(neu);
    varianten.push_back(std::move(neu));
  };
  for (size_t p = 1; p < z.teile.size(); ++p) {
    const std::string_view text = trimmen(z.teile[p].Text);
    // A speck before an amount read as a mark (".11,16", "'11,16").
    if (text.size() > 4 && (text[0] == '.' || text[0] == ',' || text[0] == '\'' || text[0] == '`') &&
        text[1] >= '0' && text[1] <= '9' && betragLesen(text.substr(1))) {
      variante(p, std::string(text.substr(1)));
    }
    // A thousands point read as a comma ("7,453,10"): an amount has one comma.
    if (RE2::FullMatch(text, muster().tabelleTausenderKomma)) {
      std::string mitPunkt(text);
      for (size_t k = mitPunkt.find(','); k != std::string::npos && k + 3 < mitPunkt.size(); k = mitPunkt.find(',', k + 1)) mitPunkt[k] = '.';
      variante(p, std::move(mitPunkt));
    }
    if (text.size() < 3 || p + 1 == z.teile.size()) continue;
    if (auto t = suchen(ohneKomma, text)) {
      variante(p, std::string(t->gruppe(1)) + "," + std::string(t->gruppe(2)) + std::string(t->gruppe(3)));
    }
    const size_t komma = text.find(',');
    const bool ziffernVorKomma =
        komma != std::string_view::npos && text.substr(0, komma).find_first_not_of("0123456789") == std::string_view::npos;
    if (ziffernVorKomma && komma >= 4 && betragLesen(text)) {
      variante(p, std::string(text.substr(1)));
    }
  }
  return varianten;
}

// An OCR row of a table with a price unit column whose price unit reads as
// none (a speck read as a digit, "14" for "1"): one row per short whole
// number of its value parts that is no price unit, read as each price unit
// (1, 10, 100, 1000). The reader takes a variant only where quantity times
// price per unit gives the total, and only the one such variant.
std::vector<zeile> ocrPreiseinheitVarianten(const zeile& z) {
  const RE2& basis = muster().spaltenBasis;
  std::vector<zeile> varianten;
  for (size_t p = 1; p + 1 < z.teile.size(); ++p) {
    const std::string_view text = trimmen(z.teile[p].Text);
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos ||
        passt(basis, text)) {
      continue;
    }
    for (const char* einheit : {"1", "10", "100", "1000"}) {
      zeile neu = z;
      neu.teile[p].Text = einheit;
      textErneuern(neu);
      varianten.push_back(std::move(neu));
    }
  }
  return varianten;
}

// An OCR row of a table with a price unit column ("Menge | Preis € | je 100 l |
// Betrag €") whose quantity cell the engine garbled: its thousands point and
// unit run together ("2.0471" for "2.047 l", "1.732:3", "41"), and a price
// unit's "l" may be read as a digit ("pro 1001" for "pro 100 l"). The one
// quantity the amount and the price per unit give, whole or with at most
// two decimals, taken where the cell's digits begin with its digits or its
// digits with the cell's (two at least); the unit the price unit names where
// the cell lost it. Nothing where the relations give no such quantity.
std::vector<zeile> ocrMengeJeBasisVarianten(const zeile& z, const std::vector<Teil>& kopf) {
  std::vector<zeile> varianten;
  if (kopf.empty() || z.teile.size() < 4) return varianten;
  std::optional<size_t> mengeTeil, preisTeil, basisTeil;
  bool einheitSpalte = false;
  for (size_t p = 0; p + 1 < z.teile.size(); ++p) {
    const auto rollen = rollenInKopf(kopf, spalteUnter(kopf, z.teile[p]));
    if (hatRolle(rollen, "preiseinheit")) {
      if (!basisTeil) basisTeil = p;
    } else if (hatRolle(rollen, "menge")) {
      if (!mengeTeil) mengeTeil = p;
    } else if (hatRolle(rollen, "einzel")) {
      if (!preisTeil) preisTeil = p;
    } else if (hatRolle(rollen, "einheit")) {
      einheitSpalte = true;
    }
  }
  if (!mengeTeil || !preisTeil || !basisTeil) return varianten;
  const auto preis = betragLesen(trimmen(z.teile[*preisTeil].Text));
  const auto betrag = betragLesen(trimmen(z.teile.back().Text));
  if (!preis || !betrag || preis->Vorzeichen() <= 0 || betrag->Vorzeichen() <= 0) return varianten;
  // The price unit as read, or with an "l" the engine took for a digit or a bar.
  std::string basisText(trimmen(z.teile[*basisTeil].Text));
  auto basis = basisLesen(basisText);
  if (!basis) {
    std::string ohne = basisText;
    size_t weg = 0;
    while (!ohne.empty() && (ohne.back() == '1' || ohne.back() == 'I' || ohne.back() == '|')) {
      ohne.pop_back();
      ++weg;
    }
    auto b = weg > 0 ? basisLesen(ohne) : std::nullopt;
    if (!b || !b->second.empty() || b->first.Vergleich(dezimal::Ganz(10)) < 0) return varianten;
    basis = std::pair{b->first, std::string("l")};
    basisText = std::string(trimmen(ohne)) + " l";
  }
  if (basis->first.IstNull()) return varianten;
  const dezimal::Zahl jeEinheit = preis->Durch(basis->first).first;
  const auto roh = betrag->Durch(jeEinheit);
  if (!roh.second) return varianten;
  std::optional<dezimal::Zahl> menge;
  for (int stellen = 0; stellen <= 2 && !menge; ++stellen) {
    const dezimal::Zahl m = roh.first.Runden(stellen);
    if (m.Vorzeichen() > 0 && m.Mal(jeEinheit).Runden(2).Gleich(betrag->Runden(2))) menge = m;
  }
  if (!menge) return varianten;
  auto ziffern = [](std::string_view t) {
    std::string d;
    for (char c : t) {
      if (c >= '0' && c <= '9') d.push_back(c);
    }
    while (d.size() > 1 && d.front() == '0') d.erase(d.begin());
    return d;
  };
  const std::string gelesen = ziffern(trimmen(z.teile[*mengeTeil].Text));
  const std::string soll = ziffern(menge->Text(0));
  const size_t kurz = std::min(gelesen.size(), soll.size());
  if (kurz < 2 || gelesen.compare(0, kurz, soll, 0, kurz) != 0) return varianten;
  std::string zelle = menge->Deutsch(menge->Stellen());
  if (!einheitSpalte && !basis->second.empty()) zelle += " " + basis->second;
  if (zelle == trimmen(z.teile[*mengeTeil].Text) && basisText == trimmen(z.teile[*basisTeil].Text)) return varianten;
  zeile neu = z;
  neu.teile[*mengeTeil].Text = std::move(zelle);
  neu.teile[*basisTeil].Text = std::move(basisText);
  textErneuern(neu);
  varianten.push_back(std::move(neu));
  return varianten;
}

// A section's name as its heading and its subtotal write it: lower case,
// without numbering and colon ("2.1 Elektroarbeiten:" → "elektroarbeiten").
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
      if (k.size() + erlaubt >= n.size() && k.size() <= n.size() + erlaubt) {
        std::vector<size_t> zeile(n.size() + 1);
        for (size_t j = 0; j <= n.size(); ++j) zeile[j] = j;
        for (size_t a = 1; a <= k.size(); ++a) {
          size_t diagonal = zeile[0];
          zeile[0] = a;
          for (size_t j = 1; j <= n.size(); ++j) {
            const size_t oben = zeile[j];
            zeile[j] = std::min({oben + 1, zeile[j - 1] + 1, diagonal + (k[a - 1] == n[j - 1] ? 0 : 1)});
            diagonal = oben;
          }
        }
        if (zeile[n.size()] <= erlaubt) return true;
      }
      if (k.size() > n.size() + erlaubt) return false;
      continue;
    }
    k.push_back(kopf[i]);
  }
  return false;
}

const RE2& abschnittssummeMuster() {
  const RE2& re = muster().tabelleRe;
  return re;
}

// A row without quantity or price under an item whose net lies below quantity times
// price, naming that gross amount as its base and a negative amount within
// the difference: an allowance on the item that its net already includes
// ("Abschlag Direktbelieferung   1000,00   -50,00"), no item of its own.
bool abschlagDerPosition(const zeile& z, const rechnung::Position& p, const rechnung::Position& letzte) {
  if (!p.menge.empty() && !p.einzelpreis.empty()) return false;
  auto betrag = dezimal::Kanonisch(p.netto);
  auto menge = dezimal::Kanonisch(letzte.menge);
  auto preis = dezimal::Kanonisch(letzte.einzelpreis);
  auto netto = dezimal::Kanonisch(letzte.netto);
  if (!betrag || !menge || !preis || !netto || betrag->Vorzeichen() >= 0) return false;
  const dezimal::Zahl brutto = menge->Mal(*preis).Runden(2);
  const dezimal::Zahl luecke = brutto.Minus(*netto);
  if (luecke.Vorzeichen() <= 0 || betrag->Abs().Vergleich(luecke) > 0) return false;
  for (const std::string& w : woerter(z)) {
    if (auto b = betragLesen(w); b && b->Gleich(brutto)) return true;
  }
  return false;
}

// Quantity times unit price, less the row's discount, gives the row's total (to the cent).
bool gehtAuf(const rechnung::Position& p) {
  // Count and price named in the text ("Metallzuschlag Cu 8,450 kg à 5,9327"),
  // or the count left at its end beside the price's cell.
  if (trimmen(p.menge).empty() && !p.netto.empty()) {
    rechnung::Position t = p;
    return rechnen::mengeUndPreisAusText(t) || rechnen::mengeAmTextende(t, true);
  }
  auto menge = dezimal::Kanonisch(p.menge);
  auto preis = dezimal::Kanonisch(p.einzelpreis);
  auto netto = dezimal::Kanonisch(p.netto);
  if (!menge || !preis || !netto) return false;
  dezimal::Zahl produkt = menge->Mal(*preis);
  if (auto rabatt = dezimal::Kanonisch(p.rabattProzent); rabatt && !rabatt->IstNull()) {
    produkt = produkt.Minus(produkt.Prozent(*rabatt));
  }
  return produkt.Runden(2).Gleich(*netto);
}

// The text without a leading copy of `vorn`, trimmed.
std::string ohneVorn(std::string_view text, std::string_view vorn) {
  if (!vorn.empty() && text.starts_with(vorn)) text.remove_prefix(vorn.size());
  return std::string(trimmen(text));
}

// The text without the item's number printed before it ("1", "1." or "a)").
std::string ohneNummer(std::string_view text, std::string_view nr) {
  if (nr.empty() || !text.starts_with(nr)) return std::string(trimmen(text));
  std::string_view rest = text.substr(nr.size());
  if (rest.starts_with('.') || rest.starts_with(')')) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() != ' ') return std::string(trimmen(text));
  return std::string(trimmen(rest));
}

// A line of the price calculation printed under an item ("Bruttopreis : 9,90",
// "Abschlag : 0,05", "Artikelrabatt 1: -2,00%", "Basis: -1,50 €", "Preisbasis:",
// "Rabatt: 0,02 €/Stk."); a percentage behind "Rabatt:" is the item's discount.
bool preiszeile(std::string_view text) {
  const RE2& re = muster().tabelleRe2;
  return passt(re, text);
}

// Data of the item that has a field of its own rather than a place in its
// text, printed under it: a note set off by an asterisk and a label
// ("* Herkunftsland: DE", "* Bestellung Nr. 4711 Zeile 1"), a block of
// attributes ("Weitere Eigenschaften:", "Farbe: = Blau"), the heads of the
// item's allowances ("Artikelrabatt   Artikelrabatt").
bool positionsangabe(std::string_view text) {
  return passt(tabellenMuster().positionsangabe, einfach(text));
}

// The text of a continuation line that belongs to the description. When
// the header has a column between the position number and the description
// (article numbers, GTIN set on lines of their own), the parts in that column
// are left out, and a part reaching from there into the description loses its
// leading long digit runs; a quantity or price alone under a value column
// is left out too. A part right of the text that begins in a column the
// header titles but no role reads (the end of a period wrapped in its
// column, "30.04.2025") is no text either.
std::string beschreibungsText(const zeile& z, double textX, bool artikelSpalte, const std::vector<Teil>& kopf,
                              const std::vector<bool>& fremd) {
  if (textX == -1) return z.text;
  auto fremdeZelle = [&](const Teil& t) {
    if (kopf.empty() || fremd.size() != kopf.size()) return false;
    const size_t j = spalteUnter(kopf, t);
    return fremd[j] && kopf[j].X > textX + 3 && t.X >= kopf[j].X - 3;
  };
  // The unit of a unit or price-basis cell wrapped onto the next line
  // ("1.000" over "kg" under "PE") ends that cell, not the item's text.
  auto umbrochenerWert = [&](const Teil& t) {
    if (kopf.empty() || t.X <= textX + 3) return false;
    const auto rollen = rollenInKopf(kopf, spalteUnter(kopf, t));
    return !rollen.empty() && (rollen.front() == "einheit" || rollen.front() == "preiseinheit") &&
           passtZurRolle("einheit", trimmen(t.Text));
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
    if (t.X > textX + 3 && !kopf.empty()) {
      const auto rollen = rollenInKopf(kopf, spalteUnter(kopf, t));
      if (!rollen.empty() && rollen.front() != "text" && (passtZurRolle("menge", teil) || passtZurRolle("einzel", teil))) continue;
    }
    if (t.X < textX - 3) {
      if (t.X + t.B <= textX + 3) continue;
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

// A table of the service and its amount whose rows print the quantity with
// its unit in one cell and the price per unit beside it ("Standfläche EG
// 530,51 m²   á 11,32   6.005,37"): where quantity × price gives the amount,
// they are the item's quantity, unit and price, and no part of its text.
bool mengeUndPreisDerZeile(const zeile& z, rechnung::Position& p) {
  const TabellenMuster& m = tabellenMuster();
  // Besides the units of quantity columns, the month as rents and fees abbreviate it.
  const RE2& monat = muster().tabelleMonat;
  const RE2& preisZelle = muster().tabellePreisZelle;
  const auto netto = dezimal::Lesen(p.netto);
  if (!netto || z.teile.size() < 3) return false;
  for (size_t i = 0; i + 2 < z.teile.size(); ++i) {
    const std::string_view mz = trimmen(z.teile[i].Text);
    const auto mt = suchen(m.mengenzelle, mz);
    if (!mt || mt->gruppe(2).empty() || !(passt(m.einheitwort, mt->gruppe(2)) || passt(monat, mt->gruppe(2)))) continue;
    std::string zahl(mt->gruppe(1));
    std::erase(zahl, '.');
    std::replace(zahl.begin(), zahl.end(), ',', '.');
    const auto menge = dezimal::Lesen(zahl);
    const std::string_view pz = trimmen(z.teile[i + 1].Text);
    const auto pt = suchen(preisZelle, pz);
    if (!menge || !pt || menge->Vorzeichen() <= 0) continue;
    const auto preis = betragLesen(pt->gruppe(1));
    if (!preis || !menge->Mal(*preis).Runden(2).Gleich(*netto)) continue;
    p.menge = menge->String();
    p.einheit = std::string(mt->gruppe(2));
    p.einzelpreis = preis->Stellen() > 2 ? preis->String() : preis->Text(2);
    for (std::string_view zelle : {pz, mz}) {
      const std::string ende = " " + std::string(zelle);
      if (p.beschreibung.ends_with(ende)) p.beschreibung.resize(p.beschreibung.size() - ende.size());
    }
    return true;
  }
  return false;
}

// The cells of a row in a column the header titles but no role reads (a
// date, a card, a station, an EAN, a period): no part of the item's text.
// Left of the text column such a cell ends before it; right of it, it
// begins within its column (a long text running past its title stays text).
// A cell set flush right with its title may reach left of it ("120/240"
// under "Quers."): it belongs to that column all the same when it stands
// apart from the text. `fremd` marks the header cells of such columns.
std::vector<bool> fremdeSpalten(const std::vector<Teil>& kopf) {
  std::vector<bool> fremd;
  for (const Teil& k : kopf) fremd.push_back(!trimmen(k.Text).empty() && rollenEinesTeils(k.Text).empty());
  return fremd;
}
// The right edges of the cells that begin within such a column right of the
// text, on the lines under the header on its page: where the title is not
// set flush right with its figures, a wider cell ("120/240" beside "60/80")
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
      // the title before it ("80/160" under "QS" beside the count under "Stk.").
      const bool unterDemTitel = t.X >= kopf[j].X - 3 || (j > 0 && t.X >= kopf[j - 1].X + kopf[j - 1].B + 3);
      if (fremd[j] && kopf[j].X > textX + 3 && unterDemTitel) kanten[j].push_back(t.X + t.B);
    }
  }
  return kanten;
}

std::vector<std::string> zellenFremderSpalten(const zeile& z, const std::vector<Teil>& kopf, const std::vector<bool>& fremd,
                                              double textX, const std::vector<std::vector<double>>& kanten = {}) {
  std::vector<std::string> aus;
  if (textX == -1 || std::find(fremd.begin(), fremd.end(), true) == fremd.end()) return aus;
  for (const Teil& t : z.teile) {
    const size_t j = spalteUnter(kopf, t);
    if (!fremd[j]) continue;
    const Teil& k = kopf[j];
    const bool links = t.X + t.B <= textX + 3 && k.X < textX - 3;
    const double ende = t.X + t.B;
    const bool wieDieAnderen = j < kanten.size() && ende > k.X && std::count_if(kanten[j].begin(), kanten[j].end(), [&](double e) {
                                 return std::abs(e - ende) <= 1.5;
                               }) >= 2;
    const bool buendig = (std::abs(ende - (k.X + k.B)) <= 3 || wieDieAnderen) && t.X > textX + 3;
    const bool rechts = k.X > textX + 3 && (t.X >= k.X - 3 || buendig);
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

// A price cell that names what its price is for: cent per unit ("33,96
// ct/kWh") or a price unit ("18,40 je 100 Stk", "7,90 €/100 St."). Group 1 is
// the figure, group 2 "ct" or "cent" for cents, group 3 the count of units.
const RE2& preiszelleMuster() {
  return muster().tabellePreisJeMenge;
}

// The row with a price cell that names a price unit or cent ("18,40 je 100
// Stk", "33,96 ct/kWh") set to the price of one unit in euro ("0,184",
// "0,3396"), so that the row reads as any other. Nothing when no cell names
// one, or the unit price would need more than four decimals.
std::optional<zeile> preisJeEinheit(const zeile& z) {
  for (size_t i = 0; i < z.teile.size(); ++i) {
    auto t = suchen(preiszelleMuster(), trimmen(z.teile[i].Text));
    if (!t) continue;
    const std::string cent(t->gruppe(2)), anzahl(t->gruppe(3));
    // A bare "/" without a count or cent is the unit of the price ("8,74 €/Monat"), read as it is;
    // a price in euro has its cents ("12/24 Stk" is a count).
    if (cent.empty() && (anzahl.empty() || t->gruppe(1).find(',') == std::string_view::npos)) continue;
    auto preis = dezimal::Lesen(t->gruppe(1));
    std::string ziffern = anzahl;
    std::erase(ziffern, '.');
    auto basis = dezimal::Lesen(ziffern.empty() ? std::string_view("1") : std::string_view(ziffern));
    if (!preis || !basis || basis->IstNull()) continue;
    dezimal::Zahl e = preis->Durch(*basis).first;
    if (!cent.empty()) e = e.Durch(dezimal::Ganz(100)).first;
    if (e.Stellen() > 4) continue;
    zeile neu = z;
    neu.teile[i].Text = e.Deutsch(std::max(2, e.Stellen()));
    textErneuern(neu);
    return neu;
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
  if (auto k = suchen(klammer, titel); k && k->gruppe(1) != "x" && passt(m.einheitwort, trimmen(k->gruppe(1)))) {
    return std::string(trimmen(k->gruppe(1)));
  }
  return {};
}

// The unit of a row that has none of its own, where the maker prints it
// elsewhere than in a unit column: after the unit price in its cell ("65,00
// €/Std.", "1,20 € je km", "14,90 € pro Stück") or as the word of a flat
// rate in a value column ("pauschal", "psch."). The unit is the word
// printed; a word the text took leaves it.
void einheitAusserhalbDerSpalte(const zeile& z, double textX, rechnung::Position& p) {
  if (!p.einheit.empty() || textX == -1) return;
  const RE2& preisJe = muster().tabellePreisJe;
  const RE2& pauschalwort = muster().tabellePauschalwort;
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  for (const Teil& t : z.teile) {
    if (t.X <= textX + 3) continue;
    const std::string_view zelle = trimmen(t.Text);
    if (auto r = suchen(preisJe, zelle)) {
      const auto zahl = dezimal::Lesen(r->gruppe(1));
      const std::string_view wort = r->gruppe(2);
      if (preis && zahl && zahl->Gleich(*preis) && wort != "x" && passtZurRolle("einheit", wort)) {
        p.einheit = std::string(wort);
        return;
      }
    }
    if (passt(pauschalwort, zelle)) {
      p.einheit = std::string(zelle);
      const std::string ende = " " + p.einheit;
      // A text that prints the word itself ("Entsorgung Altmöbel pauschal") keeps it.
      const bool imText = std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& u) {
        return &u != &t && einfach(u.Text).ends_with(ende);
      });
      if (!imText && p.beschreibung.size() > ende.size() && p.beschreibung.ends_with(ende)) {
        p.beschreibung.resize(p.beschreibung.size() - ende.size());
        p.beschreibung = std::string(trimmen(p.beschreibung));
      }
      return;
    }
  }
}

// The unit in brackets at the end of the text of an item with a quantity
// and no unit ("Basssaite neu aufgezogen (Stück)"), taken once the text is
// whole (it may end on a continuation line): the unit leaves the text.
void einheitInKlammern(rechnung::Position& p) {
  const RE2& klammer = muster().tabelleKlammerEnde;
  if (!p.einheit.empty() || p.menge.empty()) return;
  auto k = suchen(klammer, p.beschreibung);
  if (!k) return;
  const std::string_view wort = k->gruppe(2);
  if (wort == "x" || !passtZurRolle("einheit", wort)) return;
  const std::string text(k->gruppe(1)), einheit(wort);
  p.beschreibung = text;
  p.einheit = einheit;
}

// A number of digits taken for the article code that begins the text in
// the text's own cell ("50667 Köln – 45127 Essen" in one cell) is text: a
// code of digits stands in a cell of its own (or under a column head of
// article numbers, which the caller checks).
void zifferncodeImText(const zeile& z, rechnung::Position& p) {
  const std::string& code = p.artikel;
  if (code.empty() || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
  for (const Teil& t : z.teile) {
    const auto w = woerter(std::string_view(t.Text));
    size_t k = 0;
    if (w.size() > 2 && !p.nr.empty() && w[0] == p.nr) k = 1;
    if (w.size() < k + 2 || w[k] != code) continue;
    const std::string_view danach = w[k + 1];
    const bool wort = std::any_of(danach.begin(), danach.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (static_cast<unsigned char>(c) & 0x80);
    });
    if (!wort) return;
    p.beschreibung = p.beschreibung.empty() ? code : code + " " + p.beschreibung;
    p.artikel.clear();
    return;
  }
}

// The unit of a row printed before its text, left of the text column: in a
// unit column of its own ("120 | Pers. | Fingerfood-Buffet") or after the
// quantity in its cell ("3 Fass | Pils 50 l"). A word read word by word
// into the description leaves it for the unit where it stands in such a
// cell and the quantity is printed left of the text as well; a unit of the
// list is taken by the columns already. Under a header that titles the text
// "Artikel" the text column is that title's.
void einheitVorDemText(const zeile& z, double textX, const std::vector<Teil>& kopf, rechnung::Position& p) {
  if (textX == -1) {
    for (size_t j = 0; j < kopf.size(); ++j) {
      const auto rollen = rollenInKopf(kopf, j);
      if (!rollen.empty() && rollen.front() == "artikel") textX = kopf[j].X;
    }
  }
  if (!p.einheit.empty() || p.menge.empty() || textX == -1) return;
  const auto menge = dezimal::Kanonisch(p.menge);
  if (!menge) return;
  std::string einheit;
  bool mengeVorn = false;
  for (const Teil& t : z.teile) {
    if (t.X + t.B > textX + 3) continue;
    for (std::string_view w : woerter(std::string_view(t.Text))) {
      const auto zahl = dezimal::Lesen(w);
      if (zahl && zahl->Gleich(menge->Abs())) {
        mengeVorn = true;
        einheit.clear();
      } else if (mengeVorn) {
        einheit = std::string(w);
      }
    }
  }
  if (!mengeVorn || einheit.empty() || einheit == "x" || !passt(muster().spaltenKurz, einheit)) return;
  const std::string vorn = einheit + " ";
  if (!p.beschreibung.starts_with(vorn)) return;
  p.beschreibung = std::string(trimmen(std::string_view(p.beschreibung).substr(vorn.size())));
  p.einheit = einheit;
}

// A bare figure of a rate ("19", "19,00", "0,00") in a part under the header
// cell that titles the VAT rate alone.
bool satzUnterSteuerspalte(const zeile& z, const std::vector<Teil>& kopf) {
  if (kopf.empty()) return false;
  const auto zellRollen = rollenDerKopfzellen(kopf);
  return std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
    const auto& r = zellRollen[spalteUnter(kopf, t)];
    return r.size() == 1 && r.front() == "steuer" && passt(tabellenMuster().satzZahl, trimmen(t.Text));
  });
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
        (textX != -1 && std::abs(t.X - textX) <= 3) || (textBeginn != -1 && std::abs(t.X - textBeginn) <= 3);
    if (vorn && mitWorten) continue;
    for (std::string_view w : woerter(std::string_view(t.Text))) n += passt(betrag, w) ? 1 : 0;
  }
  return n >= 2;
}

// A tax key and its rate in the head of a VAT table: "A = 19 %", "2 = 7%".
const RE2& steuerschluesselMuster() {
  return muster().tabelleSteuerschluessel;
}

// A line that is an article code alone in the text column ("M90461"), as
// tables print it on a line of its own above or below the item's name.
bool nurArtikelcode(const zeile& z, double textX) {
  if (z.teile.size() != 1 || textX == -1 || z.teile.front().X < textX - 3) return false;
  const auto w = woerter(std::string_view(z.teile.front().Text));
  return w.size() == 1 && artikelcodeVorn(w.front());
}

// The heading of a job in an item table: a job, order or project named by
// its number and a colon, then its name ("Auftrag 25-0594: Flyer DIN lang",
// "Projekt P-118: Relaunch").
const RE2 auftragskopf(R"re((?i)^(auftrag|auftrags-?nr\.?|job|projekt|bestellung)\s+(nr\.\s*)?[a-z]{0,3}[-/]?\d[\w/-]*:\s+\pL)re");

// The heading of a summary or of the totals: "Summe je Karte", "Übersicht nach Produkten".
const RE2 summenkopf(R"re((?i)^(summe|summen|gesamt|total|übersicht|zusammenfassung)\b)re");

}  // namespace

std::string_view leerAlsNull(std::string_view s) { return trimmen(s).empty() ? std::string_view("0") : s; }

std::pair<std::string, std::string> nrVorn(const zeile& z, double textX) {
  if (z.teile.empty()) return {};
  const Teil& erster = z.teile.front();
  const auto w = woerter(std::string_view(erster.Text));
  if (w.empty()) return {};
  // A letter in a cell of its own left of the text column numbers the items
  // as well ("a)", "b)").
  const bool nummer = passt(tabellenMuster().positionsnummer, w.front()) ||
                      (textX != -1 && passt(muster().spaltenBuchstabennummer, w.front()) && trimmen(erster.Text) == w.front());
  // A date is the day of the item, no position number ("03.03.2024").
  if (!nummer || datumLesen(w.front())) return {};
  // A number that stands in the text column is no position number.
  if (textX != -1 && erster.X >= textX - 3) return {};
  std::string_view nr = w.front();
  const std::string rest = ohneVorn(einfach(z.text), nr);
  if (nr.ends_with('.') || nr.ends_with(')')) nr.remove_suffix(1);
  return {std::string(nr), rest};
}

bool istTextposition(const rechnung::Position& p) {
  auto netto = dezimal::Kanonisch(p.netto);
  if (!netto || !netto->IstNull()) return false;
  // A quantity at a price of nought is an item given free of charge.
  if (auto menge = dezimal::Kanonisch(p.menge); menge && !menge->IstNull()) return false;
  auto einzel = dezimal::Kanonisch(leerAlsNull(p.einzelpreis));
  return einzel && einzel->IstNull();
}

std::optional<std::string> inklusiveZeile(const zeile& z, double gesamtX) {
  if (z.teile.size() < 2 || hatBetrag(z)) return std::nullopt;
  const Teil& letzter = z.teile.back();
  if (!passt(tabellenMuster().inklusive, trimmen(letzter.Text))) return std::nullopt;
  if (gesamtX != -1 && letzter.X < gesamtX - 320) return std::nullopt;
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
  // a hyphen standing for a word's second part ("Liefer-" over "und
  // Montagekosten") keeps its blank.
  const RE2& ergaenzung = muster().tabelleErgaenzung;
  if (!hart && alt.size() >= 2 && alt.back() == '-' && alt[alt.size() - 2] != ' ' && alt[alt.size() - 2] != '\n' &&
      !passt(tabellenMuster().neuerAbsatz, n) && !passt(ergaenzung, n) &&
      static_cast<unsigned char>(n.front()) >= 'A' && !(n.front() >= '0' && n.front() <= '9')) {
    return a + n;
  }
  // A number or word broken at a dash set close to it is one again
  // ("Vertrag Nr. 2023-" over "306", "Einsatz 07:00–" over "13:30 Uhr",
  // "Standzeit 01.04.–" over "14.04."), and so are two words of which the
  // first stands for its second part with a hyphen and slash ("Auf-/" over
  // "Abbau"). A dash standing apart ("07:00 –") keeps its blank, and so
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
  // A line naming the article number stands on its own: it is taken out of the description later.
  if (hart || passt(tabellenMuster().neuerAbsatz, n) || passt(muster().tabelleArtikelZeile, n)) return a + "\n" + n;
  const size_t umbruch = alt.rfind('\n');
  const std::string_view letzteZeile = umbruch == std::string_view::npos ? alt : alt.substr(umbruch + 1);
  const char ende = alt.back();
  const bool satzende = ende == '.' || ende == ':' || ende == '!' || ende == '?' || ende == ')';
  if (zeichenZahl(letzteZeile) > 20 && !satzende) return a + " " + n;
  return a + "\n" + n;
}

// A line of an item's description that only names its article number
// ("Art.-Nr. M39297", "Artikel-Nr.: K65205"), printed above or below the
// name in the description cell: the article number, not description.
void artikelAusBeschreibungen(std::vector<rechnung::Position>& positionen) {
  const RE2& artikelZeile = muster().tabelleArtikelZeile;
  for (rechnung::Position& p : positionen) {
    if (p.beschreibung.find('\n') == std::string::npos) continue;
    std::string rest;
    std::string artikel;
    size_t ab = 0;
    while (ab <= p.beschreibung.size()) {
      const size_t bis = std::min(p.beschreibung.find('\n', ab), p.beschreibung.size());
      const std::string_view zeile = trimmen(std::string_view(p.beschreibung).substr(ab, bis - ab));
      if (auto t = suchen(artikelZeile, zeile); t && artikel.empty()) {
        artikel = std::string(t->gruppe(1));
      } else if (!zeile.empty()) {
        if (!rest.empty()) rest.push_back('\n');
        rest.append(zeile);
      }
      ab = bis + 1;
    }
    if (artikel.empty() || rest.empty()) continue;
    p.beschreibung = std::move(rest);
    if (p.artikel.empty()) p.artikel = std::move(artikel);
  }
}

bool kundenArtikelZeile(std::string_view text) {
  const RE2& m = muster().tabelleKundenArtikel;
  return passt(m, einfach(text));
}

bool reichtBisGesamt(const zeile& z, double gesamtX) {
  if (gesamtX == -1) return true;
  if (z.teile.empty()) return false;
  const Teil& letzter = z.teile.back();
  return letzter.X + letzter.B >= gesamtX - 10;
}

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
    if (u.teile.front().X > std::max(links, textX) + 3) return false;
    if (!hatBetrag(u)) {
      if (++ohne > 2) return false;
      continue;
    }
    return ohne > 0 && u.teile.front().X <= links + 3 && reichtBisGesamt(u, gesamtX);
  }
  return false;
}

void rabattPruefen(rechnung::Position& p) {
  if (!p.rabattProzent.empty()) return;
  auto t = suchen(tabellenMuster().rabattImText, p.beschreibung);
  if (!t) return;
  auto menge = dezimal::Kanonisch(p.menge);
  auto einzel = dezimal::Kanonisch(p.einzelpreis);
  auto netto = dezimal::Kanonisch(p.netto);
  auto prozent = dezimal::Lesen(t->gruppe(1));
  if (!menge || !einzel || !netto || !prozent) return;
  const dezimal::Zahl brutto = menge->Mal(*einzel);
  if (brutto.Minus(brutto.Prozent(*prozent)).Runden(2).Gleich(*netto) && !brutto.Runden(2).Gleich(*netto)) {
    p.rabattProzent = prozent->String();
  }
}

void leser::memoHinzu(std::optional<textpos>& pending) {
  if (!pending) return;
  const textpos e = std::move(*pending);
  pending.reset();
  const std::string text(trimmen(e.text));
  if (text.empty() && e.nr.empty()) return;
  std::string notiz = e.nr.empty() ? text : "Pos. " + e.nr + ": " + text;
  if (e.inkl) {
    notiz += " (inkl.)";
  } else if (!e.nr.empty()) {
    notiz += " (ohne Betrag)";
  }
  daten.hinweise.push_back(std::move(notiz));
}

bool leser::alsNachlass(const zeile& z, const rechnung::Position& p) {
  if (!p.menge.empty()) return false;
  // A charge worked out on rows above it ("Energiezuschlag 4 % auf
  // Mietanteil 175,50 €  7,02") is an item: the items come to the net only
  // with it. An allowance taken off them is one on the invoice.
  if (auto n = dezimal::Kanonisch(p.netto); n && n->Vorzeichen() > 0) return false;
  // "19 % MwSt. auf 1.244,00 €   236,36": the VAT of the invoice, no allowance or charge.
  if (suchen(tabellenMuster().umsatzsteuer, z.text)) return false;
  std::string prozentText;
  for (const std::string& w : woerter(z)) {
    if (auto t = suchen(tabellenMuster().rabattProzentwort, w)) prozentText = std::string(t->gruppe(1));
  }
  if (prozentText.empty()) return false;
  auto prozent = dezimal::Lesen(prozentText);
  auto einzel = dezimal::Kanonisch(p.einzelpreis);
  auto netto = dezimal::Kanonisch(p.netto);
  if (!prozent || !einzel || !netto || prozent->IstNull()) return false;
  if (!einzel->Prozent(prozent->Abs()).Runden(2).Gleich(netto->Abs())) return false;

  rechnung::Nachlass n;
  const size_t stelle = p.beschreibung.find(prozentText);
  n.grund = std::string(trimmen(std::string_view(p.beschreibung).substr(0, stelle)));
  if (n.grund.empty()) n.grund = "Nachlass";
  n.prozent = prozent->Abs().String();
  // A row total of −10,00 is an allowance of 10.00; a positive one a charge.
  n.betrag = netto->Neg().Text(2);
  daten.nachlaesse.push_back(std::move(n));
  setzen("nachlaesse", rechnung::GueteWahrscheinlich,
         Format("%s %% auf %s EUR – als Rabatt auf die Rechnung übernommen.", prozent->String(), einzel->Deutsch(2)),
         &z);
  return true;
}

int leser::tabelleLesen() {
  const TabellenMuster& m = tabellenMuster();
  // A speck or a stroke of a table rule that OCR read as a part of its own
  // ("St.  -  USt-Satz", "18,27  .  5,00") is no cell: it would shift the
  // cells of a header or a row. A dash close before a figure may be its
  // minus sign and stays.
  const RE2& stoerteil = muster().tabelleStoerteil;
  for (zeile& z : zeilen) {
    if (!z.ocr || z.teile.size() < 2) continue;
    const size_t vorher = z.teile.size();
    for (size_t k = z.teile.size(); k-- > 0 && z.teile.size() > 1;) {
      const std::string_view text = trimmen(z.teile[k].Text);
      if (!RE2::FullMatch(text, stoerteil)) continue;
      if (k + 1 < z.teile.size() && (text == "-" || text == "–" || text == "—")) {
        const Teil& danach = z.teile[k + 1];
        const std::string_view naechster = trimmen(danach.Text);
        if (!naechster.empty() && naechster[0] >= '0' && naechster[0] <= '9' &&
            danach.X - (z.teile[k].X + z.teile[k].B) < 2 * std::max(z.h, 8.0)) {
          continue;
        }
      }
      z.teile.erase(z.teile.begin() + static_cast<long>(k));
    }
    if (z.teile.size() != vorher) textErneuern(z);
  }
  ocrSchluesselAbtrennen(zeilen);
  std::optional<std::vector<std::string>> rollen;
  std::vector<Teil> kopfZellen;
  std::vector<bool> fremdeKopfzellen;  // header cells titled but read by no role
  std::vector<std::vector<double>> kantenFremd;  // per such cell, the right edges of the cells under it
  bool codeUeber = false;               // article codes stand on a line above their items
  std::string artikelFuerNaechste;      // the code of the next item, printed above it
  bool artikelVorn = false;
  double textX = -1, posX = -1, gesamtX = -1, nrGrenze = -1;
  bool artikelSpalte = false;  // a column between position number and description
  double artikelX = -1;        // the article number's column left of the description
  int kopfSeite = 0;
  // The cells of each item right of its text under columns the header titles
  // but no role reads, from its row and its wrapped lines ("84 Abrechnungen"
  // beside the row, "à 14,00 €" beside the line under it).
  std::vector<std::vector<std::string>> beiseite(daten.positionen.size());
  auto beiseiteNehmen = [&](const zeile& z, size_t k) {
    if (textX == -1 || kopfZellen.empty() || k >= beiseite.size()) return;
    for (const Teil& t : z.teile) {
      if (t.X <= textX + 3 || !fremdeKopfzellen[spalteUnter(kopfZellen, t)]) continue;
      beiseite[k].push_back(einfach(t.Text));
    }
  };
  size_t kopfAb = 0;                 // the first item under the last header
  std::optional<size_t> bruchAb;     // the first item of a table of fee fractions
  bool aktiv = false, aufSeite = false;
  auto positionssumme = [this] {
    dezimal::Zahl summe;
    for (const rechnung::Position& p : daten.positionen) {
      if (auto n = dezimal::Kanonisch(p.netto)) summe = summe.Plus(*n);
    }
    return summe;
  };
  int skipSeite = -1;
  const zeile* prev = nullptr;
  std::optional<textpos> pending;
  int last = -1;
  std::vector<std::string> abschnitte;  // names of the lines without amounts since the header
  bool nachAbschnitt = false;           // a group subtotal closed the last item
  size_t gruppeAb = 0;                  // the first item since the last group subtotal or header
  std::string mengenEinheit;            // a quantity column headed by its unit ("Std.")
  std::optional<mietzeit> mietdauer;     // the rental period named above the header ("(2 Tage)")
  // Two header cells name the same value role (list price and net price):
  // the row's words cannot be matched to the roles from the right, only by
  // the columns they stand under.
  bool wertrolleDoppelt = false;
  // Items whose text stands above the row of their values: the last row had
  // no text of its own, and its description was this long before the lines
  // below it were joined to it (they may be the next item's text).
  bool zeileOhneText = false;
  size_t textVorFolgezeilen = 0;
  // The lines joined to the last item's text since its row: where each
  // stands and how long the text was before it, and where the row stood.
  struct folgezeile {
    double y;
    size_t textVorher;
  };
  std::vector<folgezeile> folgezeilen;
  double reiheY = 0;
  int reiheSeite = -1;
  double beschreibungX = -1;   // the left edge of the item rows' descriptions under the last header
  bool letzteVonOben = false;  // the last item's text began above its row
  double reihenAbstand = 0;    // the widest space yet above an item row after the first, from the line before it
  // A heading of one line above the table's first row, set a full row pitch
  // above it (no wrapped text's line spacing): where it began and its space
  // to that row (0: none).
  double ersterKopfX = -1, ersterKopfAbstand = 0;
  double letzteTextX = -1;     // where the last item's text began on its row
  bool zentriert = false;      // an item's text of this table began above its row
  // The line of words right above the first item's row, taken as a note:
  // in a table that turns out centred in height, the start of its text.
  struct zeileUeberErster {
    size_t position;  // the item
    size_t hinweis;   // its note
    std::string text;
  };
  std::optional<zeileUeberErster> ueberErster;
  double hoeheLetzte = 0;  // the type height of the last item's row
  // The lowest item row under the header: on a scan a row's height is the
  // ink of its line (descenders, a speck, a word of the row above taken
  // into it), which only adds to the height of its type.
  double hoeheKleinste = 0;

  // A line's parts within the table: a column of the page beside a table
  // that leaves room for one (a sidebar right of its last column) is no part
  // of an item's text.
  auto imTabellenbereich = [&](const zeile& z) {
    if (kopfZellen.empty()) return z;
    double rechts = 0;
    for (const Teil& t : kopfZellen) rechts = std::max(rechts, t.X + t.B);
    if (z.breite <= 0 || rechts > 0.7 * z.breite) return z;
    zeile innen = z;
    std::erase_if(innen.teile, [&](const Teil& t) { return t.X > rechts + 20; });
    if (innen.teile.size() == z.teile.size()) return z;
    innen.text.clear();
    for (const Teil& t : innen.teile) innen.text += (innen.text.empty() ? "" : "   ") + std::string(trimmen(t.Text));
    return innen;
  };
  // The row begins with the number that follows the last item's.
  // The first row under the header begins with the first number ("1", "a").
  auto naechsteNummer = [&](const zeile& z) {
    auto ganz = [](std::string_view t) {
      int n = -1;
      if (t.size() == 1 && t[0] >= 'a' && t[0] <= 'z') return t[0] - 'a' + 1;
      if (t.empty() || t.size() > 4) return n;
      const auto [rest, fehler] = std::from_chars(t.data(), t.data() + t.size(), n);
      return fehler == std::errc() && rest == t.data() + t.size() ? n : -1;
    };
    if (daten.positionen.size() == kopfAb) return ganz(nrVorn(z, nrGrenze).first) == 1;
    const int vorige = ganz(daten.positionen.back().nr);
    return vorige >= 0 && ganz(nrVorn(z, nrGrenze).first) == vorige + 1;
  };
  // OCR parts one description cell at a wider gap between its words
  // ("Dübel" and "8 mm"): parts that both end before the column after the
  // text column begins, close beside each other, are one cell again, so
  // that the figure in the text is not taken for a value of its own.
  // The description column is the one titled as text, or else an article
  // column that names the article ("Artikel" alone).
  auto textzellenVerbunden = [&](const zeile& z) -> std::optional<zeile> {
    if (!z.ocr || kopfZellen.empty()) return std::nullopt;
    double spalte = textX;
    for (size_t j = 0; spalte <= 0 && j < kopfZellen.size(); ++j) {
      if (hatRolle(rollenInKopf(kopfZellen, j), "artikel")) spalte = kopfZellen[j].X;
    }
    if (spalte <= 0) return std::nullopt;
    double naechsteSpalte = -1;
    for (const Teil& k : kopfZellen) {
      if (k.X > spalte + 3 && (naechsteSpalte < 0 || k.X < naechsteSpalte)) naechsteSpalte = k.X;
    }
    if (naechsteSpalte < 0) return std::nullopt;
    const double luecke = 2 * std::max(z.h, 8.0);
    std::optional<zeile> neu;
    for (size_t k = 0; k + 1 < (neu ? *neu : z).teile.size();) {
      const zeile& jetzt = neu ? *neu : z;
      const Teil& a = jetzt.teile[k];
      const Teil& b = jetzt.teile[k + 1];
      if (a.X >= spalte - 3 && b.X + b.B < naechsteSpalte && b.X - (a.X + a.B) < luecke) {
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
    if (neu) textErneuern(*neu);
    return neu;
  };
  // A row by its words, or else by the place of its parts under the header.
  // What the last row read put right rather than read as printed (an OCR
  // unit, amount, discount or price unit, a total from quantity × unit
  // price): the note of its item, which is then "unsicher"; empty when the
  // row was read as printed.
  std::string berichtigt;
  auto zeileLesen = [&](const zeile& zeileGanz) {
    berichtigt.clear();
    zeile gegeben = imTabellenbereich(zeileGanz);
    if (auto verbunden = textzellenVerbunden(gegeben)) gegeben = std::move(*verbunden);
    // OCR misreads a position number as letters or a mark ("L", "Er", "-"):
    // on a scan, a short part without digits under a position column, left
    // of the text column, is no part of the item's text.
    std::optional<zeile> ohneNr;
    if (gegeben.ocr && !rollen->empty() && rollen->front() == "pos" && textX > 0 && gegeben.teile.size() >= 2) {
      const Teil& erster = gegeben.teile.front();
      const std::string_view nr = trimmen(erster.Text);
      if (erster.X + erster.B < textX && zeichenZahl(nr) <= 3 && !hatZiffer(nr)) {
        ohneNr = gegeben;
        ohneNr->teile.erase(ohneNr->teile.begin());
        textErneuern(*ohneNr);
      }
    }
    // A one in a column of codes right of the text (a tax key "1") read as
    // "l", "I" or "|": the digit. Never in a unit column, where "l" is a litre.
    if (gegeben.ocr && textX > 0 && !kopfZellen.empty()) {
      const zeile& vorher = ohneNr ? *ohneNr : gegeben;
      std::optional<zeile> ziffern;
      for (size_t k = 1; k < vorher.teile.size(); ++k) {
        const Teil& t = vorher.teile[k];
        const std::string_view text = trimmen(t.Text);
        if ((text != "l" && text != "I" && text != "|") || t.X <= textX + 3) continue;
        const std::vector<std::string> unter = rollenInKopf(kopfZellen, spalteUnter(kopfZellen, t));
        if (hatRolle(unter, "einheit") || hatRolle(unter, "text") || hatRolle(unter, "menge")) continue;
        if (!ziffern) ziffern = vorher;
        ziffern->teile[k].Text = "1";
      }
      if (ziffern) {
        textErneuern(*ziffern);
        ohneNr = std::move(ziffern);
      }
    }
    if (gegeben.ocr) {
      const zeile& vorher = ohneNr ? *ohneNr : gegeben;
      if (auto einheiten = ocrEinheitenFlicken(vorher)) {
        if (const std::string gedruckt = gedruckteEinheit(vorher, *einheiten); !gedruckt.empty()) {
          berichtigt = Format(EinheitHinweis, gedruckt);
        }
        ohneNr = std::move(einheiten);
      }
    }
    const zeile& zGegeben = ohneNr ? *ohneNr : gegeben;
    const std::optional<zeile> jeEinheit = preisJeEinheit(zGegeben);
    const zeile& z = jeEinheit ? *jeEinheit : zGegeben;
    auto gelesen = wertrolleDoppelt ? std::pair<rechnung::Position, bool>{} : positionLesen(z, *rollen, artikelVorn);
    if (!gelesen.second) gelesen = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn);
    // A figure under the VAT rate's title ("19,00", "0,00") is the row's rate:
    // read from the right it passes for a price; the row is read by its cells.
    if (gelesen.second && gelesen.first.steuersatz.empty() && satzUnterSteuerspalte(z, kopfZellen)) {
      if (auto r = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn, true); r.second) gelesen = std::move(r);
    }
    // OCR loses decimal commas ("27189 €") or reads them as ";": the row
    // with the amounts mended counts when quantity times price gives its total.
    if (!gelesen.second && z.ocr) {
      if (auto gemacht = ocrBetraegeFlicken(z)) {
        auto zweit = positionLesen(*gemacht, *rollen, artikelVorn);
        if (!zweit.second) zweit = positionNachSpalten(*gemacht, kopfZellen, *rollen, artikelVorn);
        if (zweit.second && gehtAuf(zweit.first)) {
          berichtigt = Format(BerichtigtHinweis, gedrucktesTeil(z, *gemacht));
          return zweit;
        }
      }
    }
    if (z.ocr && !(gelesen.second && gehtAuf(gelesen.first))) {
      std::optional<std::pair<rechnung::Position, bool>> einzige;
      int loesungen = 0;
      std::vector<zeile> varianten = ocrKommaVarianten(z);
      if (hatRolle(*rollen, "preiseinheit")) {
        // The quantity from the price unit first: it names the unit too.
        for (zeile& v : ocrMengeJeBasisVarianten(z, kopfZellen)) varianten.push_back(std::move(v));
        for (zeile& v : ocrPreiseinheitVarianten(z)) varianten.push_back(std::move(v));
      }
      if (hatRolle(*rollen, "rabatt")) {
        for (zeile& v : ocrRabattVarianten(z)) varianten.push_back(std::move(v));
      }
      for (zeile& v : ocrGetrennteZellenVarianten(z, kopfZellen)) varianten.push_back(std::move(v));
      for (zeile& v : ocrEinsVarianten(z)) varianten.push_back(std::move(v));
      const size_t ohneProdukt = varianten.size();
      size_t gewaehlt = 0;
      auto pruefen = [&](size_t ab) {
        for (size_t k = ab; k < varianten.size() && loesungen <= 1; ++k) {
          auto r = positionLesen(varianten[k], *rollen, artikelVorn);
          if (!r.second) r = positionNachSpalten(varianten[k], kopfZellen, *rollen, artikelVorn);
                  if (!r.second || !gehtAuf(r.first)) continue;
          // Two readings of the same quantity, price and total are one.
          if (einzige && einzige->first.menge == r.first.menge && einzige->first.einzelpreis == r.first.einzelpreis &&
              einzige->first.netto == r.first.netto) {
            continue;
          }
          if (++loesungen > 1) break;
          einzige = std::move(r);
          gewaehlt = k;
        }
      };
      pruefen(0);
      // The total from the product only where no reading of the printed
      // digits adds up.
      if (loesungen == 0) {
        for (zeile& v : ocrProduktVarianten(z)) varianten.push_back(std::move(v));
        pruefen(ohneProdukt);
      }
      if (loesungen == 1) {
        gelesen = std::move(*einzige);
        // A total taken from the product stands on no printed digit.
        berichtigt = Format(gewaehlt >= ohneProdukt ? ProduktHinweis : BerichtigtHinweis,
                            gedrucktesTeil(z, varianten[gewaehlt]));
      }
    }
    // A scan may lose a light title: a header of quantity and total without
    // the unit price's title over rows that print one. The row is read with
    // a price before the total where quantity × price then gives it.
    if (z.ocr && !(gelesen.second && gehtAuf(gelesen.first)) && !hatRolle(*rollen, "einzel") &&
        hatRolle(*rollen, "menge") && hatRolle(*rollen, "gesamt")) {
      std::vector<std::string> mitPreis = *rollen;
      mitPreis.insert(std::find(mitPreis.begin(), mitPreis.end(), "gesamt"), "einzel");
      auto r = positionLesen(z, mitPreis, artikelVorn);
      if (r.second && gehtAuf(r.first)) gelesen = std::move(r);
    }
    // A quantity taken from a column the header titles but gives no role (the
    // factor of a fee schedule between the count and the amount) is none: the
    // row is read again without the cells of such columns right of the text.
    std::optional<zeile> ohneFremde;
    if (gelesen.second && !gehtAuf(gelesen.first) && textX != -1 && !kopfZellen.empty()) {
      const auto menge = dezimal::Kanonisch(gelesen.first.menge);
      const auto preis = dezimal::Kanonisch(gelesen.first.einzelpreis);
      const auto betrag = dezimal::Kanonisch(gelesen.first.netto);
      bool mengeDort = false;
      zeile ohne = z;
      std::erase_if(ohne.teile, [&](const Teil& t) {
        const size_t j = spalteUnter(kopfZellen, t);
        if (!fremdeKopfzellen[j] || kopfZellen[j].X <= textX + 3 || t.X < kopfZellen[j].X - 3) return false;
        const auto q = dezimal::Lesen(trimmen(t.Text));
        // The price and the amount the row was read with stay.
        if (q && ((preis && q->Gleich(*preis)) || (betrag && q->Gleich(*betrag)))) return false;
        mengeDort = mengeDort || (menge && q && q->Gleich(*menge));
        return true;
      });
      if (mengeDort) {
        textErneuern(ohne);
        auto zweit = positionLesen(ohne, *rollen, artikelVorn);
        if (!zweit.second) zweit = positionNachSpalten(ohne, kopfZellen, *rollen, artikelVorn);
        if (zweit.second && !zweit.first.menge.empty()) {
          gelesen = std::move(zweit);
          ohneFremde = std::move(ohne);
        }
      }
    }
    // A flat rate: a row of the item's text and its amount alone. A line that
    // names a share ("5 % auf Übernachtung"), a charge (shipping) or a sum
    // is none; its own rules read it.
    // Read word by word, the figure that ends such a text ("bis 25 km") takes
    // the empty quantity column: where no part stands under that column, the
    // row is read as a flat rate.
    bool pauschal = false;
    const bool mengeOhneSpalte = gelesen.second && !gelesen.first.menge.empty() && gelesen.first.einzelpreis.empty() &&
                                 hatRolle(*rollen, "einzel") && !kopfZellen.empty() &&
                                 std::none_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
                                   return t.X > textX + 3 && hatRolle(rollenInKopf(kopfZellen, spalteUnter(kopfZellen, t)), "menge");
                                 });
    // A row with the next position number is an item even where its text
    // names a charge ("9  Parkgebühren   8,28"), a share or the tax a service
    // is about ("1.  Umsatzsteuererklärung 2024").
    const bool naechste = naechsteNummer(z);
    if ((!gelesen.second || mengeOhneSpalte) && textX != -1 && !passt(m.summenlabel, trimmen(z.teile.front().Text)) &&
        !passt(m.positionssumme, z.text) && (naechste || !passt(m.nebenkosten, z.text)) && !passt(m.abzug, z.text) &&
        !passt(m.zahlbetrag, z.text) && !passt(m.netto, z.text) && !passt(m.brutto, z.text) &&
        (naechste || !passt(m.umsatzsteuer, z.text)) && reichtBisGesamt(z, gesamtX)) {
      auto flach = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn, true);
      if (flach.second && flach.first.menge.empty() && (naechste || !passt(m.satz, flach.first.beschreibung))) {
        gelesen = std::move(flach);
        pauschal = true;
      }
    }
    if (gelesen.second && !pauschal && !hatRolle(*rollen, "preiseinheit")) {
      mengeUndPreisPruefen(ohneFremde ? *ohneFremde : z, kopfZellen, textX, gelesen.first);
      // The amount as the product of three printed numbers (a factor or a
      // period column, a price per 1,000): read from all the row's cells.
      mengeAusMehrerenZahlen(z, kopfZellen, gelesen.first, mietdauer);
    }
    // A scan that garbled the cells of quantity and unit ("3:84," for "5 Std.",
    // "laE" for "4 Fl.", "12  St7:;"): the row is read without them, its
    // quantity is the total over the price where that is the number read in
    // the quantity column, or, where none reads there, comes out even (one
    // decimal at most); the item is uncertain. A figure of the text ("0,75 l")
    // is then no quantity, and the garbled marks are no text; a unit cell that
    // reads as a unit gives the unit.
    if (z.ocr && !pauschal && !(gelesen.second && gehtAuf(gelesen.first)) && textX > 0 && !kopfZellen.empty() &&
        hatRolle(*rollen, "menge") && hatRolle(*rollen, "einzel") && hatRolle(*rollen, "gesamt") &&
        !hatRolle(*rollen, "preiseinheit")) {
      zeile ohne = z;
      std::vector<std::string> gedruckt;
      std::vector<dezimal::Zahl> mengen;  // numbers read as printed in the quantity column
      bool rabatt = false;                // a cell stands in a discount column
      std::string einheit;                // a unit read in the unit column
      std::erase_if(ohne.teile, [&](const Teil& t) {
        if (t.X <= textX + 3) return false;
        const std::vector<std::string> unter = rollenInKopf(kopfZellen, spalteUnter(kopfZellen, t));
        rabatt = rabatt || hatRolle(unter, "rabatt");
        if (!hatRolle(unter, "menge") && !hatRolle(unter, "einheit")) return false;
        gedruckt.emplace_back(trimmen(t.Text));
        // A unit cell read as a unit (or one look-alike away from one) stays.
        if (!hatRolle(unter, "menge")) {
          const std::string text(trimmen(t.Text));
          if (passt(tabellenMuster().einheitwort, text)) einheit = text;
          else if (auto e = ocrEinheit(text)) einheit = std::move(*e);
        }
        if (hatRolle(unter, "menge")) {
          for (std::string_view w : woerter(std::string_view(t.Text))) {
            if (auto n = dezimal::Lesen(w)) mengen.push_back(*n);
          }
        }
        return true;
      });
      std::vector<std::string> ohneRollen = *rollen;
      std::erase_if(ohneRollen, [](const std::string& r) { return r == "menge" || r == "einheit"; });
      // A row with a discount is left to the discount's readings.
      if (!gedruckt.empty() && !rabatt) {
        textErneuern(ohne);
        auto r = positionLesen(ohne, ohneRollen, artikelVorn);
        if (!r.second) r = positionNachSpalten(ohne, kopfZellen, ohneRollen, artikelVorn);
        const auto preis = dezimal::Kanonisch(r.first.einzelpreis);
        const auto betrag = dezimal::Kanonisch(r.first.netto);
        if (r.second && r.first.rabattProzent.empty() && preis && betrag && preis->Vorzeichen() > 0 &&
            betrag->Vorzeichen() > 0) {
          const auto [menge, ok] = betrag->Durch(*preis);
          const dezimal::Zahl gerundet = menge.Runden(2);
          const bool gelesenDort =
              mengen.empty() ? gerundet.Stellen() <= 1
                             : std::any_of(mengen.begin(), mengen.end(), [&](const dezimal::Zahl& n) { return n.Gleich(gerundet); });
          if (ok && gelesenDort && !gerundet.IstNull() && gerundet.Mal(*preis).Runden(2).Gleich(*betrag)) {
            r.first.menge = gerundet.String();
            r.first.einheit = einheit;
            gelesen = std::move(r);
            berichtigt = Format(BerichtigtHinweis, verbinden(gedruckt, " "));
          }
        }
      }
    }
    if (gelesen.second) {
      if (!hatRolle(*rollen, "artikel")) zifferncodeImText(z, gelesen.first);
      einheitVorDemText(z, textX, kopfZellen, gelesen.first);
    }
    if (gelesen.second && gelesen.first.einheit.empty() && !gelesen.first.menge.empty()) {
      gelesen.first.einheit = mengenEinheit;
    }
    return gelesen;
  };
  auto hoehe = [](const zeile& a, const zeile& b) { return maxF(a.h, b.h); };
  auto naheUnter = [&](const zeile& z, double faktor) {
    return prev && prev->seite == z.seite && z.y - prev->y < faktor * hoehe(z, *prev);
  };
  const RE2& fortsetzung = muster().tabelleFortsetzung;
  auto fortsetzungshinweis = [&](const zeile& z) {
    return passt(m.uebertrag, z.text) || (!hatBetrag(z) && z.teile.size() == 1 && passt(fortsetzung, einfach(z.text)));
  };

  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    const int idx = static_cast<int>(i);

    if (auto kopf = kopfzeileIn(zeilen, i)) {
      rollen = std::move(kopf->rollen);
      kopfZellen = kopf->teile;
      fremdeKopfzellen = fremdeSpalten(kopfZellen);
      textX = posX = gesamtX = -1;
      mengenEinheit.clear();
      folgezeilen.clear();
      letzteVonOben = zentriert = false;
      ueberErster.reset();
      ersterKopfX = -1;
      ersterKopfAbstand = 0;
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
      const auto kopfRollen = rollenDerKopfzellen(kopf->teile);
      wertrolleDoppelt = false;
      for (size_t j = 0; j < kopfRollen.size(); ++j) {
        for (size_t k = j + 1; k < kopfRollen.size(); ++k) {
          const bool wert = kopfRollen[j].size() == 1 && kopfRollen[j].front() != "gesamt" &&
                            tabellenMuster().optionaleRollen.contains(kopfRollen[j].front());
          wertrolleDoppelt = wertrolleDoppelt || (wert && kopfRollen[k] == kopfRollen[j]);
        }
      }
      for (size_t j = 0; j < kopf->teile.size(); ++j) {
        const Teil& t = kopf->teile[j];
        const auto& r = kopfRollen[j];
        if (r.empty()) continue;
        // Beside a count, a column of days counts the periods: its title is no unit of the count.
        const bool zeitraumNebenAnzahl =
            passt(tabellenMuster().zeitraumTitel, trimmen(t.Text)) &&
            std::count_if(kopfRollen.begin(), kopfRollen.end(), [](const auto& k) { return !k.empty() && k.front() == "menge"; }) > 1;
        if (r.front() == "menge" && !zeitraumNebenAnzahl) mengenEinheit = einheitImMengentitel(t.Text);
        if (r.front() == "text" && textX == -1) textX = t.X;
        if (r.front() == "pos" && posX == -1) posX = t.X;
        if (r.back() == "gesamt") gesamtX = t.X;
      }
      // A header that titles the text "Artikel" and no column of its own for
      // the description: the article's column is the text's.
      if (textX == -1) {
        std::vector<size_t> artikel;
        for (size_t j = 0; j < kopfRollen.size(); ++j) {
          if (!kopfRollen[j].empty() && kopfRollen[j].front() == "artikel") artikel.push_back(j);
        }
        if (artikel.size() == 1) textX = kopf->teile[artikel.front()].X;
      }
      // A position number stands in the number column: left of the text, and
      // left of a column between them (article numbers set on lines of their own).
      nrGrenze = textX;
      if (posX != -1) {
        for (const Teil& t : kopf->teile) {
          if (t.X > posX && (nrGrenze == -1 || t.X < nrGrenze)) nrGrenze = t.X;
        }
      }
      artikelSpalte = posX != -1 && textX != -1 && nrGrenze != -1 && nrGrenze < textX - 3;
      artikelX = -1;
      for (size_t j = 0; j < kopf->teile.size() && textX != -1; ++j) {
        if (kopfRollen[j] == std::vector<std::string>{"artikel"} && kopf->teile[j].X < textX - 3) artikelX = kopf->teile[j].X;
      }
      kopfSeite = z.seite;
      kopfAb = gruppeAb = daten.positionen.size();
      kantenFremd = kantenFremderSpalten(zeilen, std::max(i, kopf->bis), kopfZellen, fremdeKopfzellen, textX);
      const std::vector<Teil>& zellen = kopf->teile;
      artikelVorn = klein(trimmen(zellen[0].Text)).starts_with("artikel") ||
                    (zellen.size() > 1 && klein(trimmen(zellen[1].Text)).starts_with("artikel "));
      // The lines stacked below a header row belong to it.
      i = std::max(i, kopf->bis);
      last = static_cast<int>(i);
      aktiv = aufSeite = true;
      prev = &zeilen[i];
      continue;
    }
    if (!rollen || z.seite == skipSeite) continue;

    const std::string woerterText = einfach(z.text);
    const std::string_view erster = trimmen(z.teile.front().Text);
    // Lines without amounts in the table may head a section; a totals line
    // "Summe Elektroarbeiten" under the section "Elektroarbeiten" closes that
    // section only, like a group subtotal. The total may name the section by
    // the head's first words ("Summe Lieferschein 4711" under "Lieferschein
    // 4711 vom 03.05.2024").
    if (!hatBetrag(z)) abschnitte.push_back(abschnittsname(woerterText));
    const bool abschnittssumme = [&] {
      auto t = suchen(abschnittssummeMuster(), erster);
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
    }();
    if (passt(m.seitenfuss, woerterText) && z.hoehe > 0 && z.y > 0.6 * z.hoehe) {
      skipSeite = z.seite;
      continue;
    }
    // A note that the table goes on overleaf ("Fortsetzung auf Seite 2",
    // "weiter auf Blatt 2", "Übertrag") is no text of the last item. Below
    // items of its page and no item row under it, it ends the table on that
    // page: what follows there (the firm's footer) is no item's text.
    if (fortsetzungshinweis(z)) {
      const bool reiheDarunter = std::any_of(zeilen.begin() + idx + 1, zeilen.end(), [&](const zeile& u) {
        return u.seite == z.seite && hatBetrag(u) && reichtBisGesamt(u, gesamtX) && betragLesen(u.teile.back().Text);
      });
      if (!daten.positionen.empty() && reiheSeite == z.seite && !reiheDarunter) {
        skipSeite = z.seite;
      } else if (prev && prev->seite == z.seite) {
        prev = &z;
      }
      continue;
    }
    // A subtotal read from the whole line (a plain "Summe 3.488,00" passes
    // for a numbered group's sum, "Summe 3") with allowances under it before
    // the net ends the items too.
    if ((passt(m.zwischensumme, erster) || passt(m.zwischensumme, trimmen(z.text))) &&
        summeVorNachlaessen(zeilen, i, positionssumme())) {
      memoHinzu(pending);
      aktiv = aufSeite = false;
      continue;
    }
    // A sum of a group that its label names in words of its own ("Summe
    // Kostenstelle 220 (8 Wäschen)" under "KSt. 220 Montage"): it shares a
    // word or number with a heading above, its amount is the sum of the items
    // since the last group's, and the table goes on below it with the next
    // group's heading and rows.
    const bool gruppensumme = !abschnittssumme && !daten.positionen.empty() && gruppeAb < daten.positionen.size() &&
                              gruppenNameImKopf(erster, abschnitte) && [&] {
                                const auto b = letzterBetrag(imTabellenbereich(z));
                                dezimal::Zahl summe;
                                for (size_t k = gruppeAb; k < daten.positionen.size(); ++k) {
                                  const auto n = dezimal::Kanonisch(daten.positionen[k].netto);
                                  if (!n) return false;
                                  summe = summe.Plus(*n);
                                }
                                return b && b->Gleich(summe) && tabelleGehtWeiter(zeilen, i, kopfZellen, textX, gesamtX);
                              }();
    if (passt(m.zwischensumme, erster) || passt(m.zwischensumme, trimmen(z.text)) || abschnittssumme || gruppensumme) {
      memoHinzu(pending);
      prev = &z;
      nachAbschnitt = true;
      gruppeAb = daten.positionen.size();
      continue;
    }
    if ((passt(m.summenlabel, erster) || (steuerzeileNachTabelle(erster) && !positionLesen(z, *rollen, artikelVorn).second)) &&
        letzterBetrag(imTabellenbereich(z))) {
      memoHinzu(pending);
      summenZeilen.push_back(idx);
      aktiv = aufSeite = false;
      continue;
    }
    // The head of a VAT table by tax keys ("A = 19 %   B = 7 %   Gesamt")
    // under the items ends the table.
    if (!daten.positionen.empty() && !hatBetrag(z) && std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
          return passt(steuerschluesselMuster(), trimmen(t.Text));
        }) && std::all_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
          return passt(steuerschluesselMuster(), trimmen(t.Text)) || passt(m.summenlabel, trimmen(t.Text));
        })) {
      memoHinzu(pending);
      aktiv = aufSeite = false;
      continue;
    }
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
        memoHinzu(pending);
        aktiv = aufSeite = false;
        continue;
      }
    }
    // Totals as a strip of labels over their values ("Nettobetrag | USt-Satz |
    // USt-Betrag | Rechnungsbetrag"): the labels end the table.
    if (z.teile.size() >= 2 && !hatBetrag(z) &&
        std::all_of(z.teile.begin(), z.teile.end(),
                    [&](const Teil& t) { return passt(m.summenlabel, trimmen(t.Text)); })) {
      memoHinzu(pending);
      aktiv = aufSeite = false;
      continue;
    }
    if (z.seite != kopfSeite) {
      // A continuation page: rows are taken up again at the first complete one,
      // read by its words, or numbered and read by the place of its cells.
      auto [p, gelesen] = positionLesen(z, *rollen, artikelVorn);
      if (!gelesen && !nrVorn(z, nrGrenze).first.empty()) {
        std::tie(p, gelesen) = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn);
      }
      // Complete: every value column of the header filled (a table of the
      // service and its amount has none besides the amount).
      bool vollstaendig = (!p.menge.empty() || !hatRolle(*rollen, "menge")) &&
                          (!p.einzelpreis.empty() || !hatRolle(*rollen, "einzel")) && !p.netto.empty();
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
        continue;
      }
    }
    if (!aufSeite) continue;

    if (!hatBetrag(z) && passt(m.abschnitt, woerterText)) {
      memoHinzu(pending);
      last = idx;
      prev = &z;
      continue;
    }

    // The description column begins where the item rows print their text,
    // which may be left of its header's title: a count at the start of a
    // line there ("2 Stk. à 680 x 1.690 mm") numbers no item.
    const double textBeginn = letzteTextX != -1 && nrGrenze != -1 && letzteTextX < nrGrenze - 3 ? letzteTextX : nrGrenze;
    auto [nr, rest] = nrVorn(z, textBeginn);
    // A row short of the total column whose amount stands alone on the line
    // below it, in that column: both lines are one row.
    std::optional<zeile> mitBetrag;
    if (gesamtX != -1 && i + 1 < zeilen.size() && !reichtBisGesamt(z, gesamtX) && hatBetrag(z)) {
      const zeile& u = zeilen[i + 1];
      if (u.seite == z.seite && u.teile.size() == 1 && u.y - z.y < 2.2 * hoehe(z, u) && reichtBisGesamt(u, gesamtX) &&
          betragLesen(trimmen(u.teile[0].Text))) {
        zeile verbunden = z;
        verbunden.teile.push_back(u.teile[0]);
        verbunden.text += "   " + std::string(trimmen(u.teile[0].Text));
        if (zeileLesen(verbunden).second) mitBetrag = std::move(verbunden);
      }
    }
    const std::optional<zeile> textVerbunden = textzellenVerbunden(mitBetrag ? *mitBetrag : z);
    const zeile& reihe = textVerbunden ? *textVerbunden : mitBetrag ? *mitBetrag : z;
    auto [p, gelesen] = zeileLesen(reihe);
    // A row of an allowance's words and its amount alone under the items,
    // unnumbered, with the net total as the next amount ("abzgl. 3 %
    // Treuenachlass   -41,23" | "Nettobetrag   1.333,06"), is no item.
    const auto naechsteSumme = [&] {
      for (size_t j = i + 1; j < zeilen.size() && zeilen[j].seite == z.seite; ++j) {
        if (!hatBetrag(zeilen[j])) continue;
        return passt(m.summenlabel, trimmen(zeilen[j].teile.front().Text));
      }
      return false;
    };
    if (!gelesen && nr.empty() && !daten.positionen.empty() && z.teile.size() >= 2 &&
        std::none_of(z.teile.begin(), z.teile.end() - 1, [](const Teil& t) { return passt(muster().betrag, trimmen(t.Text)); }) &&
        naechsteSumme()) {
      if (const auto b = betragLesen(trimmen(z.teile.back().Text))) {
        // Taken off all of them: its words say so, and its share of their
        // sum gives its amount.
        rechnung::Position q;
        q.netto = b->Text(2);
        q.einzelpreis = positionssumme().Text(2);
        for (size_t k = 0; k + 1 < z.teile.size(); ++k) q.beschreibung = einfach(q.beschreibung + " " + std::string(trimmen(z.teile[k].Text)));
        if (b->Vorzeichen() < 0 && passt(m.nachlass, z.text) && alsNachlass(z, q)) {
          // "abzgl. 3 % Treuenachlass": the allowance named after its percentage.
          std::string& grund = daten.nachlaesse.back().grund;
          if (!passt(m.nachlass, grund)) grund = q.beschreibung;
          memoHinzu(pending);
          last = idx;
          prev = &z;
          continue;
        }
      }
    }
    if (gelesen && reichtBisGesamt(reihe, gesamtX)) {
      const auto fremde = zellenFremderSpalten(reihe, kopfZellen, fremdeKopfzellen, textX, kantenFremd);
      // A day without its year ("07.07.") in such a column is no position number.
      const RE2& tagOhneJahr = muster().tabelleTagOhneJahr;
      const bool nrFremd = !fremde.empty() && !nr.empty() && fremde.front() == einfach(z.teile.front().Text) &&
                           passt(tagOhneJahr, fremde.front());
      p.beschreibung = ohneFremdeZellen(p.beschreibung, fremde);
      if (p.nr.empty() && !nr.empty() && !nrFremd) {
        p.nr = nr;
        p.beschreibung = ohneNummer(p.beschreibung, nr);
      } else if (const std::string_view tag = trimmen(z.teile.front().Text);
                 textX != -1 && z.teile.front().X < textX - 3 && datumLesen(tag) && p.beschreibung.starts_with(tag)) {
        // The day of the item in a column of its own is no part of its text.
        p.beschreibung = ohneVorn(p.beschreibung, tag);
      }
      // The row's words in the article column are its article number.
      // Without a number column, the words under the article number's
      // title (codes of other columns before it, a plate or a cost centre,
      // may be left empty on the row). A cell under that title that begins
      // left of it (the title centred over the codes) is the code too,
      // whatever its characters ("GS" beside "PF-01").
      if ((artikelSpalte || artikelX != -1) && p.artikel.empty()) {
        const double ab = artikelSpalte ? nrGrenze : artikelX;
        std::string artikel;
        for (const Teil& t : z.teile) {
          // With a number column, what stands between the row's number and its text.
          const bool nachNr = artikelSpalte && &t != &z.teile.front() && !nr.empty();
          const bool unterTitel = nachNr || (!kopfZellen.empty() && kopfZellen[spalteUnter(kopfZellen, t)].X >= ab - 3);
          if ((t.X >= ab - 3 || unterTitel) && t.X + t.B <= textX + 3) artikel = einfach(artikel + " " + std::string(trimmen(t.Text)));
        }
        if (!artikel.empty() && p.beschreibung.starts_with(artikel) && p.beschreibung.size() > artikel.size() &&
            p.beschreibung[artikel.size()] == ' ') {
          p.artikel = artikel;
          p.beschreibung = ohneVorn(p.beschreibung, artikel);
        }
      }
      // A quantity cell left of the text with a unit the list lacks ("3 Becher"):
      // the unit is no part of the description.
      if (p.einheit.empty() && !p.menge.empty() && textX != -1) {
        for (const Teil& t : z.teile) {
          if (t.X >= textX - 3) break;
          const auto w = woerter(std::string_view(t.Text));
          if (w.size() == 2 && passtZurRolle("menge", w[0]) && passt(muster().spaltenKurz, w[1]) &&
              p.beschreibung.starts_with(std::string(w[1]) + " ")) {
            p.einheit = std::string(w[1]);
            p.beschreibung = ohneVorn(p.beschreibung, w[1]);
          }
        }
      }
      einheitAusserhalbDerSpalte(reihe, textX, p);
      basisImText(z, p);
      if (!daten.positionen.empty() && abschlagDerPosition(z, p, daten.positionen.back())) {
        // Passed over: the item's net already holds it.
      } else if (istTextposition(p)) {
        memoHinzu(pending);
        pending = textpos{.nr = p.nr, .text = p.beschreibung, .ohneBetrag = true};
      } else if (alsNachlass(z, p)) {
        memoHinzu(pending);
      } else {
        const bool ohneText = p.beschreibung.empty();
        // Cells centred in height: a wrapped text begins above the row of its
        // values. Where an item's text of the table began above its row
        // before, or this row has no text of its own, of the lines joined to
        // the last item since its row those after the widest gap between
        // that row and this one (the space between two rows, clearly wider
        // than between lines) are this item's; where the widest gap is the
        // last, each line was its item's.
        bool obenGenommen = false, vonOben = false;
        if ((letzteVonOben || zentriert || ohneText) && !folgezeilen.empty() && !daten.positionen.empty() && !pending &&
            reiheSeite == z.seite) {
          std::vector<double> ys{reiheY};
          for (const folgezeile& f : folgezeilen) ys.push_back(f.y);
          ys.push_back(z.y);
          size_t weiteste = 0;
          for (size_t k = 1; k + 1 < ys.size(); ++k) {
            if (ys[k + 1] - ys[k] > ys[weiteste + 1] - ys[weiteste]) weiteste = k;
          }
          const double luecke = ys[weiteste + 1] - ys[weiteste];
          bool klar = weiteste + 2 < ys.size();
          for (size_t k = 0; k + 1 < ys.size() && klar; ++k) {
            if (k != weiteste && ys[k + 1] - ys[k] > luecke / 1.4) klar = false;
          }
          rechnung::Position& letzte = daten.positionen.back();
          const size_t ab = klar ? folgezeilen[weiteste].textVorher : 0;
          if (klar && ab < letzte.beschreibung.size()) {
            const std::string oben(trimmen(std::string_view(letzte.beschreibung).substr(ab)));
            letzte.beschreibung.resize(ab);
            while (!letzte.beschreibung.empty() &&
                   (letzte.beschreibung.back() == '\n' || letzte.beschreibung.back() == ' ')) {
              letzte.beschreibung.pop_back();
            }
            p.beschreibung = ohneText ? oben : anhaengen(oben, p.beschreibung, false);
            obenGenommen = true;
            // The first item kept as many lines under its row as stood above
            // it: the line above was its text's start, centred with the rest.
            if (!zentriert && ueberErster && ueberErster->position + 1 == daten.positionen.size() &&
                ueberErster->hinweis + 1 == daten.hinweise.size() && daten.hinweise.back() == ueberErster->text &&
                weiteste == 1) {
              daten.hinweise.pop_back();
              letzte.beschreibung = anhaengen(ueberErster->text, letzte.beschreibung, false);
            }
          }
        }
        if (!obenGenommen && ohneText && zeileOhneText && !daten.positionen.empty() && !pending) {
          // A row of values only, after a row of values only: the text joined
          // to the last item since its row is this item's text, printed above it.
          rechnung::Position& letzte = daten.positionen.back();
          if (letzte.beschreibung.size() > textVorFolgezeilen) {
            p.beschreibung = std::string(trimmen(std::string_view(letzte.beschreibung).substr(textVorFolgezeilen)));
            letzte.beschreibung.resize(textVorFolgezeilen);
            while (!letzte.beschreibung.empty() && (letzte.beschreibung.back() == '\n' || letzte.beschreibung.back() == ' ')) {
              letzte.beschreibung.pop_back();
            }
          }
        }
        if (!ohneText && pending && pending->auftrag) {
          // The row under a job's heading: the heading names the item, the
          // row's own words (paper, colours) are a note on it.
          daten.hinweise.push_back(einfach(p.beschreibung));
          p.beschreibung = std::string(trimmen(pending->text));
          pending.reset();
        } else if (ohneText && pending && pending->ohneBetrag && !pending->inkl && (p.nr.empty() || pending->nr.empty())) {
          // A row of values only under a line of text: that text is its description.
          vonOben = true;
          if (p.nr.empty()) p.nr = pending->nr;
          if (p.artikel.empty()) p.artikel = pending->artikel;
          p.beschreibung = std::string(trimmen(pending->text));
          pending.reset();
        } else if (pending && !pending->ohneBetrag && p.nr.empty()) {
          // A numbered line whose amounts stand on this row.
          p.nr = pending->nr;
          if (p.artikel.empty()) p.artikel = pending->artikel;
          p.beschreibung = anhaengen(pending->text, p.beschreibung, true);
          pending.reset();
        } else {
          // One line of words right above the table's first row with text of its own.
          const bool ueber = !ohneText && pending && pending->ohneBetrag && !pending->inkl && !pending->auftrag &&
                             pending->nr.empty() && pending->text.find('\n') == std::string::npos &&
                             daten.positionen.size() == kopfAb && prev && prev->seite == z.seite &&
                             z.y - prev->y < 1.6 * hoehe(z, *prev);
          const std::string text = ueber ? std::string(trimmen(pending->text)) : std::string();
          if (!ohneText && pending && pending->ohneBetrag && !pending->inkl && !pending->auftrag && pending->nr.empty() &&
              pending->text.find('\n') == std::string::npos && daten.positionen.size() == kopfAb && prev &&
              prev->seite == z.seite && prev->teile.size() == 1 && z.y - prev->y >= 1.6 * hoehe(z, *prev)) {
            ersterKopfX = prev->teile.front().X;
            ersterKopfAbstand = z.y - prev->y;
          }
          memoHinzu(pending);
          if (ueber && !daten.hinweise.empty() && daten.hinweise.back() == text) {
            ueberErster = zeileUeberErster{daten.positionen.size(), daten.hinweise.size() - 1, text};
          }
        }
        if (!artikelFuerNaechste.empty() && p.artikel.empty()) p.artikel = artikelFuerNaechste;
        artikelFuerNaechste.clear();
        zeileOhneText = ohneText && !obenGenommen;
        letzteVonOben = obenGenommen || vonOben;
        zentriert = zentriert || letzteVonOben;
        textVorFolgezeilen = p.beschreibung.size();
        folgezeilen.clear();
        reiheY = reihe.y;
        reiheSeite = z.seite;
        if (!bruchAb && textX != -1 && std::any_of(reihe.teile.begin(), reihe.teile.end(), [&](const Teil& t) {
              return t.X > textX + 3 && bruchzelle(t.Text);
            })) {
          bruchAb = kopfAb;
        }
        // A table of the service and its amount alone prints no quantity:
        // the item is one unit at its amount, as a bookkeeper enters it.
        if (p.menge.empty() && p.einzelpreis.empty() && !p.netto.empty() && !hatRolle(*rollen, "menge") &&
            !hatRolle(*rollen, "einzel") && !hatRolle(*rollen, "preiseinheit") && !mengeUndPreisDerZeile(reihe, p)) {
          p.menge = "1";
          p.einzelpreis = p.netto;
        }
        // A count and the amount without a price of one (a fee note by its
        // schedule, whose factor is no price): the price is the amount ÷ count.
        if (!p.menge.empty() && p.einzelpreis.empty() && !p.netto.empty() && !hatRolle(*rollen, "einzel") &&
            !hatRolle(*rollen, "preiseinheit")) {
          auto m = dezimal::Kanonisch(p.menge);
          auto b = dezimal::Kanonisch(p.netto);
          if (m && b && m->Vorzeichen() > 0) {
            auto [preis, ok] = b->Durch(*m);
            if (ok) p.einzelpreis = preis.Runden(4).Text(2);
          }
        }
        if (daten.positionen.size() > kopfAb && prev && prev->seite == z.seite) {
          reihenAbstand = std::max(reihenAbstand, reihe.y - prev->y);
        }
        // Where the row's description begins: the cell that starts with its first word.
        if (const auto w = woerter(std::string_view(p.beschreibung)); !w.empty()) {
          for (const Teil& t : reihe.teile) {
            const auto tw = woerter(std::string_view(t.Text));
            if (!tw.empty() && tw.front() == w.front()) {
              if (beschreibungX == -1 || t.X < beschreibungX) beschreibungX = t.X;
              break;
            }
          }
        }
        letzteTextX = -1;
        if (const auto w = woerter(std::string_view(p.beschreibung)); !w.empty() && posX != -1) {
          for (const Teil& t : reihe.teile) {
            const auto tw = woerter(std::string_view(t.Text));
            if (t.X > posX + 3 && !tw.empty() && tw.front() == w.front()) {
              letzteTextX = t.X;
              break;
            }
          }
        }
        daten.positionen.push_back(std::move(p));
        beiseite.emplace_back();
        beiseiteNehmen(reihe, daten.positionen.size() - 1);
        hoeheLetzte = reihe.h;
        if (reihe.h > 0 && (hoeheKleinste == 0 || reihe.h < hoeheKleinste)) hoeheKleinste = reihe.h;
        nachAbschnitt = false;
        setzen(Format("positionen.%d", daten.positionen.size() - 1),
               berichtigt.empty() ? rechnung::GueteWahrscheinlich : rechnung::GueteUnsicher, berichtigt, &z);
      }
      if (mitBetrag) ++i;
      last = static_cast<int>(i);
      prev = &zeilen[i];
      continue;
    }

    // Where the table printed an article code on a line of its own above
    // its first item, each such line is the code of the item below it, no
    // description of the one above. (Below an item such a line may be the
    // end of its wrapped name.)
    if (nurArtikelcode(z, textX) && !pending && (codeUeber || daten.positionen.empty())) {
      codeUeber = true;
      artikelFuerNaechste = einfach(z.teile.front().Text);
      last = idx;
      prev = &z;
      continue;
    }
    // A totals label without its amount ("Summe je Karte") heads a summary
    // or the totals: no item's text.
    if (!hatBetrag(z) && passt(summenkopf, erster) && !daten.positionen.empty()) {
      memoHinzu(pending);
      prev = &z;
      continue;
    }
    // Where the description column begins: the position column when it stands left of the text.
    const double spalte = posX != -1 && posX < textX ? posX : textX;
    const bool inSpalte = textX == -1 || z.teile.front().X >= spalte - 3;

    if (auto t = inklusiveZeile(z, gesamtX)) {
      memoHinzu(pending);
      std::string text = nr.empty() ? *t : ohneVorn(*t, nr);
      pending = textpos{.nr = nr, .text = std::move(text), .ohneBetrag = true, .inkl = true};
      last = idx;
      prev = &z;
      continue;
    }
    // A job's heading ("Auftrag 25-0594: Flyer DIN lang, 6 Seiten") names the
    // item whose run and price follow on the row under it: no more text of
    // the item above.
    if (nr.empty() && !hatBetrag(z) && textX != -1 && inSpalte && passt(auftragskopf, woerterText)) {
      memoHinzu(pending);
      pending = textpos{.text = woerterText, .ohneBetrag = true, .auftrag = true};
      last = idx;
      prev = &z;
      continue;
    }
    // A line of words whose first cell begins clearly left of the
    // descriptions and runs on into their column (no cell of a column left
    // of the text), followed by an item row with its own text or, under
    // items, by the note that the table goes on overleaf, heads the group
    // below it ("Lieferschein 355186 vom 27.04.2023 · Fahrzeug FM 21"): a
    // note, no text of the item above. Lines set like the descriptions or
    // further right stay that item's text. On a scan the engine may set a
    // line's edge a little off, or read a speck before it as a mark: there
    // the line stands out by more and begins with a word.
    if (nr.empty() && !hatBetrag(z) && textX != -1 && prev && prev->seite == z.seite) {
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
      const bool ocrSicher = !z.ocr || (links < kante - 5 && !wErste.empty() && buchstabenZahl(wErste.front()) >= 2);
      if (links < kante - 3 && erste.X + erste.B > kante + 3 && wort && ocrSicher) {
        // The heading may run over a second line set where it began.
        size_t k = i + 1;
        while (k < zeilen.size() && k <= i + 2 && zeilen[k].seite == z.seite && !hatBetrag(zeilen[k]) &&
               std::abs(zeilen[k].teile.front().X - links) <= 3 && !fortsetzungshinweis(zeilen[k])) {
          ++k;
        }
        bool gruppe = false;
        if (k < zeilen.size() && zeilen[k].seite == z.seite) {
          const zeile& u = zeilen[k];
          const std::string_view vorn = trimmen(u.teile.front().Text);
          if (fortsetzungshinweis(u)) {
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
          continue;
        }
      }
    }
    if (!nr.empty() && !hatBetragNach(z, 1)) {
      memoHinzu(pending);
      // An article code between the number and the text is no description.
      std::string artikel;
      if (const auto w = woerter(std::string_view(rest));
          w.size() > 1 && (artikelcodeVorn(w[0]) || (hatRolle(*rollen, "artikel") && passt(m.artikelnummer, w[0]) &&
                                                     w[0].find_first_of("0123456789") != std::string_view::npos))) {
        artikel = std::string(w[0]);
        rest = ohneVorn(rest, artikel);
      }
      pending = textpos{.nr = nr, .text = rest, .artikel = std::move(artikel)};
      last = idx;
      prev = &z;
      continue;
    }
    const bool ohneBetrag = !hatBetrag(z);
    if (pending && ohneBetrag && prev &&
        (prev->seite != z.seite || z.y - prev->y < 3.2 * hoehe(z, *prev)) && inSpalte) {
      pending->text = anhaengen(pending->text, imTabellenbereich(z).text, false);
      last = idx;
      prev = &z;
      continue;
    }
    // After a section's subtotal the last item is closed: a heading there (a
    // line of one cell) opens the next section, as text before the first
    // position does.
    const bool ueberschrift = nachAbschnitt && z.teile.size() == 1 && woerterText.size() <= 60;
    if ((daten.positionen.empty() || ueberschrift) && ohneBetrag && textX != -1 && inSpalte && naheUnter(z, 4)) {
      if (pending) {
        pending->text = anhaengen(pending->text, z.text, false);
      } else {
        pending = textpos{.text = woerterText, .ohneBetrag = true};
      }
      last = idx;
      prev = &z;
      continue;
    }

    // One cell of words that begins in the number column and runs on over
    // the text column heads the rows below it ("Lieferschein 8012345 vom
    // 03.03.2025"): a note, no part of the last item's text; so too where
    // it names a figure short of the total column ("Im Preis enthalten:
    // Energiesteuer 6,135 € je 100 l").
    if ((ohneBetrag || (gesamtX != -1 && !reichtBisGesamt(z, gesamtX))) && nr.empty() && z.teile.size() == 1 &&
        posX != -1 && textX != -1 && posX < textX - 3 &&
        z.teile.front().X <= posX + 3 && z.teile.front().X + z.teile.front().B > textX + 3 && !daten.positionen.empty() &&
        naheUnter(z, 2.2)) {
      memoHinzu(pending);
      pending = textpos{.text = woerterText, .ohneBetrag = true};
      last = idx;
      prev = &z;
      continue;
    }
    // A line of words right above an item row that has its own text heads
    // the items below it (a vehicle, an animal and its box, a cost centre, a
    // section of another VAT treatment): no part of the item above. It stands
    // apart from that item by a wider gap than from the row below and than
    // any item row of the table from the line before it, and closer to that
    // row than the row's own next line stands to it; or it begins in the
    // table's first column, left of the description column.
    if (ohneBetrag && nr.empty() && !pending && !daten.positionen.empty() && textX != -1 && !letzteVonOben && prev &&
        prev->seite == z.seite && i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite && !kopfZellen.empty()) {
      const zeile& unter = zeilen[i + 1];
      const double oben = z.y - prev->y, abstand = unter.y - z.y;
      const double ersteSpalte = kopfZellen.front().X;
      // Begun in the first column, where codes and numbers of the item stand
      // too: a heading there has a word of letters ("Allgemein").
      const auto woerterDerZeile = woerter(std::string_view(woerterText));
      const bool wort = std::any_of(woerterDerZeile.begin(), woerterDerZeile.end(), [](std::string_view w) {
        return w.size() >= 4 && std::all_of(w.begin(), w.end(), [](char c) {
                 return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
               });
      });
      const bool vorn = ersteSpalte < textX - 3 && std::abs(z.teile.front().X - ersteSpalte) <= 3 && wort;
      bool abgesetzt = oben > std::max(abstand, reihenAbstand) + 0.25 * hoehe(z, unter) && inSpalte;
      // Cells centred in height set a wrapped text's first line above its
      // row as far as its next line below: that line is the item's text.
      if (const size_t k = i + 2; abgesetzt && k < zeilen.size() && zeilen[k].seite == z.seite && !hatBetrag(zeilen[k]) &&
                                  zeilen[k].teile.front().X >= textX - 3) {
        abgesetzt = abstand > zeilen[k].y - unter.y + 0.15 * hoehe(z, unter);
      }
      // A table that set its first heading a full row pitch above its first
      // row, as its rows stand apart, prints its further headings so: a line
      // where that heading began, as far above the row below it and at least
      // as far below the item above, is a heading of the same kind (a wrapped
      // text sits at its type's own line spacing).
      const double spiel = 0.15 * hoehe(z, unter);
      const bool gleicherArt = ersterKopfAbstand > 0 && z.teile.size() == 1 && std::abs(z.teile.front().X - ersterKopfX) <= 3 &&
                               std::abs(abstand - ersterKopfAbstand) <= spiel && oben >= ersterKopfAbstand - spiel && wort;
      if ((vorn || abgesetzt || gleicherArt) && hatBetrag(unter)) {
        const auto [q, reiheGelesen] = zeileLesen(unter);
        if (reiheGelesen && reichtBisGesamt(unter, gesamtX) && !einfach(q.beschreibung).empty()) {
          std::optional<textpos> kopfzeile = textpos{.text = woerterText, .ohneBetrag = true};
          memoHinzu(kopfzeile);
          last = idx;
          prev = &z;
          continue;
        }
      }
    }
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
    const bool ohneText = abschnittskopf || beschreibung.empty() || preiszeile(beschreibung) ||
                          positionsangabe(beschreibung) || kundenArtikelZeile(beschreibung) || betraegeOhnePosition(z, textX, letzteTextX);
    if (!daten.positionen.empty() && naheUnter(z, 2.2)) {
      rechnung::Position& letzte = daten.positionen.back();
      auto t = suchen(m.rabattzeile, z.text);
      if (t && letzte.rabattProzent.empty()) {
        if (auto r = dezimal::Lesen(t->gruppe(1))) letzte.rabattProzent = r->String();
      } else if (!ohneText && (ohneBetrag || gesamtX == -1 || !reichtBisGesamt(z, gesamtX)) && hoeheLetzte > 0 &&
                 z.h > 0 && z.h < 0.85 * hoeheLetzte && (!z.ocr || z.h < 0.9 * hoeheKleinste) &&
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
      last = idx;
      prev = &z;
    } else if (!daten.positionen.empty() && prev && prev->seite == z.seite && textX != -1 &&
               z.teile.front().X >= textX - 3 && (ohneBetrag || !reichtBisGesamt(z, gesamtX))) {
      rechnung::Position& letzte = daten.positionen.back();
      if (!ohneText) {
        folgezeilen.push_back({z.y, letzte.beschreibung.size()});
        letzte.beschreibung = anhaengen(letzte.beschreibung, beschreibung, true);
        beiseiteNehmen(bereich, daten.positionen.size() - 1);
      }
      last = idx;
      prev = &z;
    } else if (naheUnter(z, 3)) {
      prev = &z;
    } else {
      aufSeite = false;
    }
  }
  memoHinzu(pending);
  // A count and its price among those cells, set beside the text and wrapped
  // with it, are the item's quantity and price where their product is its
  // amount; the cells then leave its text.
  for (size_t k = 0; k < beiseite.size() && k < daten.positionen.size(); ++k) {
    if (beiseite[k].size() < 2) continue;
    rechnung::Position t = daten.positionen[k];
    std::string satz;
    for (const std::string& c : beiseite[k]) {
      satz += (satz.empty() ? "" : " ") + c;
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
  // for most of them: an item without one, and without a count and price in
  // its text, is one unit at its amount.
  for (size_t k = bruchAb.value_or(daten.positionen.size()); k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    const auto netto = dezimal::Kanonisch(p.netto);
    if (!trimmen(p.menge).empty() || !trimmen(p.einzelpreis).empty() || !netto || netto->Vorzeichen() <= 0) continue;
    if (rechnen::mengeUndPreisAusText(p)) continue;
    p.menge = "1";
    p.einzelpreis = p.netto;
  }
  artikelAusBeschreibungen(daten.positionen);
  // A colon at the very end of a description introduced text that never came
  // ("Heiße Luft pro Liter:"); stars standing apart at its end ("Hotel *")
  // mark a footnote under the table, no part of the text.
  const RE2& fussnote = muster().tabelleFussnote;
  for (rechnung::Position& p : daten.positionen) {
    RE2::Replace(&p.beschreibung, fussnote, "");
    while (!p.beschreibung.empty() && (p.beschreibung.back() == ':' || p.beschreibung.back() == ' ')) {
      p.beschreibung.pop_back();
    }
    einheitInKlammern(p);
  }
  return last;
}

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
    text.replace(stelle, laenge, " ");
  }
  return text;
}

}  // namespace

void ocrSchluesselAbtrennen(std::vector<zeile>& zeilen) {
  const RE2& nurBetrag = muster().tabelleNurBetrag;
  const RE2& angeklebt = muster().tabelleBetragMitSchluessel;
  auto schluessel = [](std::string_view t) { return t.size() == 1 && t[0] >= '1' && t[0] <= '9'; };
  std::map<int, std::vector<double>> stellen;  // per page: the left edges of keys behind an amount
  for (const zeile& z : zeilen) {
    if (!z.ocr || z.teile.size() < 3) continue;
    const Teil& letzter = z.teile.back();
    if (schluessel(trimmen(letzter.Text)) && RE2::FullMatch(trimmen(z.teile[z.teile.size() - 2].Text), nurBetrag)) {
      stellen[z.seite].push_back(letzter.X);
    }
  }
  for (zeile& z : zeilen) {
    if (!z.ocr || z.teile.size() < 2) continue;
    const auto s = stellen.find(z.seite);
    if (s == stellen.end() || s->second.size() < 3) continue;
    Teil& t = z.teile.back();
    std::string betrag, ziffer;
    if (!RE2::FullMatch(trimmen(t.Text), angeklebt, &betrag, &ziffer)) continue;
    // The place: the key's left edge in most of those rows, within half a line.
    const double rand = t.X + t.B, spiel = std::max(z.h, 8.0) / 2;
    const auto bei = std::count_if(s->second.begin(), s->second.end(), [&](double x) { return std::abs(x - rand) <= 2 * spiel || (x > t.X && x < rand); });
    if (bei * 2 <= static_cast<long>(s->second.size())) continue;
    const double breite = t.B / static_cast<double>(betrag.size() + 1);
    Teil key{.X = rand - breite, .B = breite, .Text = ziffer, .G = t.G};
    t.Text = betrag;
    t.B -= breite;
    z.teile.push_back(std::move(key));
    textErneuern(z);
  }
}

// "a", "ä", "á", "§" or "&" between a count with its unit and a number put
// back to "à" ("3 Stk. a 1.060 x 1.400 mm", "2 Stk ä 490", "1 Stk. & 470 x
// 2.120 mm", "1 Stk. § 660 x 1.100 mm").
std::string jeStueckZeichen(const std::string& z) {
  const std::vector<std::string_view> w = woerter(z);
  std::string aus;
  size_t kopiert = 0;
  for (size_t i = 2; i + 1 < w.size(); ++i) {
    const bool und = w[i] == "&";
    if (w[i] != "a" && w[i] != "ä" && w[i] != "á" && w[i] != "§" && !und) continue;
    if (!passt(tabellenMuster().zahlwort, w[i - 2]) || !passt(tabellenMuster().einheitwort, w[i - 1]) || w[i - 1] == "x") continue;
    if (w[i + 1].empty() || w[i + 1][0] < '0' || w[i + 1][0] > '9') continue;
    // "&" is "and" where a count with its unit follows ("2 Stk. & 3 Stk.").
    if (und && i + 2 < w.size() && w[i + 2] != "x" && passt(tabellenMuster().einheitwort, w[i + 2])) continue;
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
// behind a number ("18,9 I" → "18,9 l"), on one line of the text.
std::string ocrLiterBerichtigt(std::string z) {
  static const RE2 literVorZeichen(R"re((^|[ (])(\d+(?:,\d+)?)( ?)[I|]([,;)]))re");
  static const RE2 literAmEnde(R"re((^|[ (])(\d+(?:,\d+)?)( ?)I( |$))re");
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
  static const RE2 laut(R"re((^|[ (\n])It\.([ \n]+\pL))re");
  static const RE2 paragraf(
      R"re((^|[ (\n])(?:5 |\$ ?)(\d{1,4}[a-z]?(?:[ \n]Abs\. ?\d+)?(?:[ \n](?:S\.|Satz|Nr\.) ?\d+)?[ \n])re"
      R"re((?:StVO|StVZO|BGB|HGB|UStG|EStG|AO|ZPO|GewO|BauGB|BauO|HOAI|VOB/B|GOÄ|GOZ|RVG|GKG|StGB|KrWG|WHG|BetrKV|)re"
      R"re(BImSchG|FeV|ArbSchG|TKG|BDSG|GebV|StBVV|VwGO|GEG|EnEV|VerpackG|ElektroG)(?:[ \n,.;)]|$)))re");
  // The diameter sign read as "©" or "®" (with a speck "®&") before a length.
  static const RE2 durchmesser(R"re((^|[ (\n])[©®]&? ?(\d+(?:,\d+)? ?(?:mm|cm|m)(?:[ \n,.;)]|$)))re");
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
  // Between a count with its unit and a number ("2 Stk. a 680 x 1.690 mm")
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
    st->second.guete = std::string(rechnung::GueteUnsicher);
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

}  // namespace zelto::erkennung
