// The readings of a scanned table row that the engine garbled: commas lost
// or misread, units, discounts, price units, a key glued to an amount, specks
// taken for cells. Each gives the row as it may have been printed; the row
// reader keeps a reading only where its amounts then agree.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

namespace {

// The row with part `p` read as `text`: one variant for the reader to weigh.
void variante(std::vector<zeile>& varianten, const zeile& z, size_t p, std::string text) {
  zeile neu = z;
  neu.teile[p].Text = std::move(text);
  textNeuSetzen(neu);
  varianten.push_back(std::move(neu));
}

}  // namespace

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
    if (letzter.size() == 1 && (std::isdigit(static_cast<unsigned char>(letzter[0])) || begriff(Begriff::OcrEins).passt(letzter))) --ende;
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
  textNeuSetzen(neu);
  return neu;
}

// The readings of a word with the look-alikes that stand for more than one
// letter put right; the unit where exactly one reading is a unit.
std::optional<std::string> ocrEinheitMehrdeutig(std::string_view w) {
  static constexpr std::pair<std::string_view, std::array<std::string_view, 3>> Zeichen[] = {
      {"ı", {"l", "t", "i"}},
  };
  if (w.size() > 8) return std::nullopt;
  std::vector<std::string> lesarten = {std::string()};
  bool geaendert = false;
  for (size_t k = 0; k < w.size();) {
    bool ersetzt = false;
    for (const auto& [gelesen, gemeint] : Zeichen) {
      if (!w.substr(k).starts_with(gelesen)) continue;
      std::vector<std::string> neu;
      for (const std::string& l : lesarten) {
        for (std::string_view g : gemeint) neu.push_back(l + std::string(g));
      }
      lesarten = std::move(neu);
      k += gelesen.size();
      ersetzt = geaendert = true;
      break;
    }
    if (ersetzt) continue;
    // An "x" at the start for "k" ("xg" for "kg").
    const char c = (k == 0 && w[k] == 'x' && w.size() >= 2) ? 'k' : w[k];
    geaendert = geaendert || c != w[k];
    for (std::string& l : lesarten) l.push_back(c);
    ++k;
  }
  if (!geaendert || lesarten.size() > 27) return std::nullopt;
  const RE2& einheit = tabellenMuster().einheitwort;
  std::optional<std::string> eine;
  for (const std::string& l : lesarten) {
    if (!passt(einheit, l)) continue;
    if (eine && *eine != l) return std::nullopt;
    eine = l;
  }
  return eine;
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
  if (begriff(Begriff::OcrQuadratmeter).passt(gelesen)) gelesen = "m²";
  if (gelesen != w && passt(einheit, gelesen)) return gelesen;
  // Look-alikes of more than one letter: a dotless "ı" for "l", "t" or "i"
  // ("Fı", "Sık"), an "x" at the start for "k" ("xg"). The one reading that
  // is a unit.
  if (const std::optional<std::string> eine = ocrEinheitMehrdeutig(gelesen)) return eine;
  // A short unit code of the program's own with a speck read as a colon
  // behind it ("Kan:", "BB;"): the code.
  const RE2& code = tabellenMuster().ocrEinheitcode;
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
        if (begriff(Begriff::OcrQuadratmeter).passt(e) || e == "m2") e = "m²";
        if (!passt(einheit, e)) e = ocrEinheitMehrdeutig(e).value_or(e);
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
  textNeuSetzen(neu);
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
          std::string anders = text;
          anders[i] = c;
          variante(varianten, z, p, std::move(anders));
        }
      }
    }
    if ((text.size() == 2 || text.size() == 3) &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      variante(varianten, z, p, text.substr(0, text.size() - 1) + "," + text.back());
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
      variante(varianten, z, p, verbinden(aus, " "));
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
  const RE2& zahlwort = tabellenMuster().ocrZahl;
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
      if (k.X > t.X + tabellenmass::KanteInnen && k.X < t.X + t.B - tabellenmass::KanteInnen && (!kante || k.X < *kante)) kante = k.X;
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
      textNeuSetzen(neu);
      varianten.push_back(std::move(neu));
    }
  }
  return varianten;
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
  for (const Begriffswort& w : begriff(Begriff::Waehrung).woerter()) {
    const std::string_view hinten = w.text;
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
      const size_t abstand = zeichenAbstand(gelesen, ziffern);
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
      textNeuSetzen(neu);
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
  for (size_t p = 1; p < z.teile.size(); ++p) {
    const std::string_view text = trimmen(z.teile[p].Text);
    // A speck before an amount read as a mark (".11,16", "'11,16").
    if (text.size() > 4 && (text[0] == '.' || text[0] == ',' || text[0] == '\'' || text[0] == '`') &&
        text[1] >= '0' && text[1] <= '9' && betragLesen(text.substr(1))) {
      variante(varianten, z, p, std::string(text.substr(1)));
    }
    // A thousands point read as a comma ("7,453,10"): an amount has one comma.
    if (RE2::FullMatch(text, muster().tabelleTausenderKomma)) {
      std::string mitPunkt(text);
      for (size_t k = mitPunkt.find(','); k != std::string::npos && k + 3 < mitPunkt.size(); k = mitPunkt.find(',', k + 1)) mitPunkt[k] = '.';
      variante(varianten, z, p, std::move(mitPunkt));
    }
    if (text.size() < 3 || p + 1 == z.teile.size()) continue;
    if (auto t = suchen(ohneKomma, text)) {
      variante(varianten, z, p, std::string(t->gruppe(1)) + "," + std::string(t->gruppe(2)) + std::string(t->gruppe(3)));
    }
    const size_t komma = text.find(',');
    const bool ziffernVorKomma =
        komma != std::string_view::npos && text.substr(0, komma).find_first_not_of("0123456789") == std::string_view::npos;
    if (ziffernVorKomma && komma >= 4 && betragLesen(text)) {
      variante(varianten, z, p, std::string(text.substr(1)));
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
      variante(varianten, z, p, einheit);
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
    if (hatRolle(rollen, Rolle::Preiseinheit)) {
      if (!basisTeil) basisTeil = p;
    } else if (hatRolle(rollen, Rolle::Menge)) {
      if (!mengeTeil) mengeTeil = p;
    } else if (hatRolle(rollen, Rolle::Einzel)) {
      if (!preisTeil) preisTeil = p;
    } else if (hatRolle(rollen, Rolle::Einheit)) {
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
  textNeuSetzen(neu);
  varianten.push_back(std::move(neu));
  return varianten;
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

size_t zeichenAbstand(std::string_view a, std::string_view b) {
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
    const double rand = t.X + t.B, spiel = std::max(z.h, tabellenmass::OcrMindesthoehe) / 2;
    const auto bei = std::count_if(s->second.begin(), s->second.end(), [&](double x) { return std::abs(x - rand) <= 2 * spiel || (x > t.X && x < rand); });
    if (bei * 2 <= static_cast<long>(s->second.size())) continue;
    const double breite = t.B / static_cast<double>(betrag.size() + 1);
    Teil key{.X = rand - breite, .B = breite, .Text = ziffer, .G = t.G};
    t.Text = betrag;
    t.B -= breite;
    z.teile.push_back(std::move(key));
    textNeuSetzen(z);
  }
}

void tabellenleser::stoerteileEntfernen() {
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
            danach.X - (z.teile[k].X + z.teile[k].B) < tabellenmass::OcrZellluecke * std::max(z.h, tabellenmass::OcrMindesthoehe)) {
          continue;
        }
      }
      z.teile.erase(z.teile.begin() + static_cast<long>(k));
    }
    if (z.teile.size() != vorher) textNeuSetzen(z);
  }
}

}  // namespace zelto::erkennung
