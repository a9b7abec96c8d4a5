// Address lines, names and legal forms as printed: the return address over
// the window, a block of address lines read as a party, a name whose legal
// form OCR misread or a PDF's kerning tore apart.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/adressen.h"
#include "internal/erkennung/kopf.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace anschrift {

// A seller guessed from the letterhead: its place names it, its role stays a guess.
Nachweis ausBriefkopf(std::string_view regel) {
  return {.regel = regel, .ort = Ort::Briefkopf, .zweifel = Zweifel::Rolle, .erlaeuterung = "Aus dem Briefkopf übernommen – bitte prüfen."};
}

std::string ersterTeil(const zeile& z) { return std::string(trimmen(z.teile.front().Text)); }

// Where a delivery heading begins inside a part after other text, as a
// billing and a delivery heading side by side run together into one part
// ("RECHNUNGSADRESSE      LIEFERADRESSE"): its offset in the part.
std::optional<size_t> lieferLabelImTeil(std::string_view text) {
  const RE2& liefer = muster().lieferLabel;
  for (size_t k = 1; k < text.size(); ++k) {
    if (text[k - 1] != ' ' || text[k] == ' ') continue;
    if (passt(liefer, einfach(text.substr(k)))) return k;
  }
  return std::nullopt;
}

// The first part of an address line. OCR parts a line at every wider gap
// between words ("Hotel" | "Sonnenhof GmbH", "50667" | "Köln"): there the
// parts that follow at less than a few letters' distance belong to it. A
// print set word by word (fixed pitch) parts it at every blank: there the
// parts one blank apart do.
std::string adressTeil(const zeile& z) {
  std::string text = ersterTeil(z);
  const double luecke = z.ocr ? 2.5 * std::max(z.h, 8.0) : 0.9 * z.h;
  double ende = z.teile.front().X + z.teile.front().B;
  for (size_t p = 1; p < z.teile.size() && z.teile[p].X - ende <= luecke; ++p) {
    text += ' ';
    text += trimmen(z.teile[p].Text);
    ende = z.teile[p].X + z.teile[p].B;
  }
  return text;
}

// A return-address line over the window: name, street, postcode and town
// parted by middle dots, dashes or bars, or by commas.
std::optional<Treffer> absenderzeile(std::string_view text) {
  const Muster& m = muster();
  if (auto t = suchen(m.absenderzeile, text)) return t;
  return suchen(m.absenderzeileKomma, text);
}

// The word after a hyphen that ends a compound's first part ("An- und
// Verkauf", "Lüftungs-, Heizungs- oder …").
bool ergaenzungsstrichVor(std::string_view naechstes) {
  const std::string k = klein(naechstes);
  return begriff(Begriff::Und).passt(k) || begriff(Begriff::Aufzaehlung).passt(k);
}

// A word that ends in a legal form, alone or with the name run into it by
// OCR ("GmbH", "HösslGmbH", "e.K.").
bool rechtsformAmEnde(std::string_view w) {
  const std::string k = klein(w);
  for (const Begriffswort& rechtsform : begriff(Begriff::Rechtsform).woerter()) {
    const std::string_view form = rechtsform.text;
    if (!k.ends_with(form)) continue;
    // A short form run into a word ("Hag", "Berg") is the word's own end.
    if (k.size() == form.size() || form.size() >= 4) return true;
    const size_t vor = w.size() - form.size();
    return std::isupper(static_cast<unsigned char>(w[vor])) != 0 && std::islower(static_cast<unsigned char>(w[vor - 1])) != 0;
  }
  return false;
}

// A return address whose pieces and separators stand apart in the line, or
// whose separators have other shapes ("●", "■") or were read by OCR as ":",
// ";" or "»", or as a dash or "»" stuck to the word before it ("GmbH-
// Hauptstr.", "GmbH» Hauptstr.") or to the postcode after it ("-20095"):
// the text with the separators made middle dots.
namespace {

bool grossAm(std::string_view w, size_t i) {
  const auto c = static_cast<unsigned char>(w[i]);
  return (c >= 'A' && c <= 'Z') || (c == 0xC3 && i + 1 < w.size());
}

// Where OCR lost the blanks of small print, street, house number, postcode
// and town run together ("Ringweg18:12345Musterstadt"): a run of four or five
// digits followed by a capital is the postcode before its town. The word is
// parted there and behind the street's last letter; a colon, semicolon or
// dash between number and postcode is the separator.
std::string leimGeloest(std::string_view w) {
  for (size_t i = 0; i < w.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(w[i])) || (i > 0 && std::isdigit(static_cast<unsigned char>(w[i - 1])))) {
      continue;
    }
    size_t j = i;
    while (j < w.size() && std::isdigit(static_cast<unsigned char>(w[j]))) ++j;
    if (j - i < 4 || j - i > 5 || j >= w.size() || !grossAm(w, j)) continue;
    std::string_view vorn = w.substr(0, i);
    bool trenner = false;
    if (!vorn.empty() && (vorn.back() == ':' || vorn.back() == ';' || vorn.back() == '-')) {
      vorn.remove_suffix(1);
      trenner = true;
    }
    size_t nr = vorn.size();
    while (nr > 0 && std::isdigit(static_cast<unsigned char>(vorn[nr - 1]))) --nr;
    std::string aus(vorn.substr(0, nr));
    if (nr > 0 && nr < vorn.size()) aus += ' ';
    aus += vorn.substr(nr);
    if (!aus.empty() || trenner) aus += trenner ? (aus.empty() ? "· " : " · ") : " ";
    aus += w.substr(i, j - i);
    aus += ' ';
    aus += w.substr(j);
    return aus;
  }
  return std::string(w);
}

}  // namespace

std::string punkte(std::string_view eingabe, bool ocr) {
  std::string geloest;
  if (ocr) {
    for (std::string_view w : woerter(eingabe)) {
      if (!geloest.empty()) geloest += ' ';
      geloest += leimGeloest(w);
    }
  }
  const std::string_view t = ocr ? std::string_view(geloest) : eingabe;
  std::string aus;
  const std::vector<std::string_view> liste = woerter(t);
  for (size_t i = 0; i < liste.size(); ++i) {
    const std::string_view w = liste[i];
    bool trenner = false;
    for (std::string_view zeichen : {"●", "■", "◆", "▪", "∙", "•", "/"}) trenner = trenner || w == zeichen;
    for (std::string_view zeichen : {":", ";", ".", ",", "»", "«", "°", "+", "~"}) trenner = trenner || (ocr && w == zeichen);
    if (!aus.empty()) aus += ' ';
    // A hyphen that stands for the rest of a compound before a conjunction
    // ("SB- und Portalwäsche", "Heizungs-, Lüftungs- und …") is part of the name.
    if (!trenner && ocr && w.back() == '-' && i + 1 < liste.size() && ergaenzungsstrichVor(liste[i + 1])) {
      aus += w;
      continue;
    }
    // A colon stuck to a legal form ("… GmbH: Kieselbühl 9") is the middle
    // dot behind the name; a label's colon follows another word.
    if (!trenner && ocr && w.size() > 2 && w.back() == ':' && rechtsformAmEnde(w.substr(0, w.size() - 1))) {
      aus += w.substr(0, w.size() - 1);
      aus += " ·";
      continue;
    }
    // The same inside a word, before the street run into it ("BetonwerkeGmbH-Hafenstraße").
    if (const size_t stelle = w.find_first_of(":-"); !trenner && ocr && stelle != std::string_view::npos && stelle > 1 &&
                                                     stelle + 1 < w.size() && rechtsformAmEnde(w.substr(0, stelle)) &&
                                                     std::isupper(static_cast<unsigned char>(w[stelle + 1])) != 0) {
      aus += w.substr(0, stelle);
      aus += " · ";
      aus += w.substr(stelle + 1);
      continue;
    }
    if (!trenner && ocr && w.size() > 2 && (w.back() == '-' || w.ends_with("»"))) {
      aus += w.substr(0, w.size() - (w.back() == '-' ? 1 : std::string_view("»").size()));
      aus += " ·";
      continue;
    }
    // "50:70173": the separator between house number and postcode read as
    // a colon stuck to both.
    if (const size_t doppel = w.find(':'); !trenner && ocr && doppel != std::string_view::npos && doppel > 0 &&
                                           std::isdigit(static_cast<unsigned char>(w[doppel - 1])) != 0) {
      const std::string_view plz = w.substr(doppel + 1);
      if ((plz.size() == 4 || plz.size() == 5) && plz.find_first_not_of("0123456789") == std::string_view::npos) {
        aus += w.substr(0, doppel);
        aus += " · ";
        aus += plz;
        continue;
      }
    }
    if (!trenner && ocr && w.size() > 2 && (w.front() == '-' || w.front() == ':' || w.starts_with("»"))) {
      const std::string_view rest = w.substr(w.front() == '-' || w.front() == ':' ? 1 : std::string_view("»").size());
      // Before the postcode, or before the street where a word stands ahead
      // ("Muster -Hauptstraße 1").
      if (!rest.empty() && ((rest.front() >= '0' && rest.front() <= '9') ||
                            (w.front() == '-' && i > 0 && grossAm(rest, 0)))) {
        aus += "· ";
        aus += rest;
        continue;
      }
    }
    aus += trenner ? std::string_view("·") : w;
  }
  return aus;
}

// The legal form at the end of a name read by OCR with a digit for its
// look-alike letter ("g6mbH") or a digit stuck into it ("g6GmbH"): put right
// where the word then is a legal form; other names stay as read.
std::string rechtsformGelesen(const std::string& name) {
  const size_t blank = name.rfind(' ');
  if (blank == std::string::npos) return name;
  const std::string wort = name.substr(blank + 1);
  // Two characters ("K6", "A6") are as often a code as a legal form.
  if (!hatZiffer(wort) || wort.size() < 3 || wort.size() > 8) return name;
  auto rechtsform = [](const std::string& w) {
    return klein(w) == "ggmbh" || passt(muster().rechtsform, "x " + w);
  };
  std::string buchstaben = wort;
  for (char& c : buchstaben) {
    if (c == '6') c = 'G';
    else if (c == '0') c = 'O';
    else if (c == '8') c = 'B';
    else if (c == '5') c = 'S';
  }
  if (rechtsform(buchstaben)) return name.substr(0, blank + 1) + buchstaben;
  std::string ohne;
  for (char c : wort) {
    if (c < '0' || c > '9') ohne.push_back(c);
  }
  if (rechtsform(ohne)) return name.substr(0, blank + 1) + ohne;
  return name;
}

// A word that is part of a legal form ("GmbH", "&", "Co.", "KG", "e.K.").
bool rechtsformWort(std::string_view w) {
  static const std::set<std::string, std::less<>> woerterDerForm = {
      "gmbh", "ggmbh", "ag", "kg", "ohg", "gbr", "ug", "se", "kgaa", "mbh", "mbb", "partg", "&", "co.", "co",
      "e.k.", "e.v.", "eg", "(haftungsbeschränkt)", "ltd", "ltd.", "inc", "inc."};
  return woerterDerForm.contains(klein(w));
}

// A legal form alone ("KG", "GmbH & Co. KG"): the last line of a name
// wrapped before it, never a name of its own.
bool nurRechtsform(std::string_view name) {
  const auto w = woerter(name);
  return !w.empty() && std::all_of(w.begin(), w.end(), rechtsformWort);
}

// OCR reads specks behind a name's legal form as punctuation ("Landhaus
// Kramer GmbH .", "… GmbH & Co. KG,"): the name without them. A dot that a
// legal form is written with ("e.K.", "mbB.") stays; one stuck to a form
// written without it ("GmbH.") or standing apart is a speck.
std::string ohneStoerzeichenNachRechtsform(const std::string& name) {
  static const std::set<std::string, std::less<>> ohnePunkt = {"gmbh", "ggmbh", "ag", "kg", "ohg", "gbr", "ug", "se", "kgaa"};
  std::string aus = name;
  // The closing dot of a form written with dots read as a comma ("e.V,"):
  // the dot, where only the dot makes the form.
  if (aus.size() > 2 && aus.back() == ',') {
    std::string punkt = aus;
    punkt.back() = '.';
    const std::string ohne = aus.substr(0, aus.size() - 1);
    const auto mitPunkt = suchen(muster().rechtsform, punkt);
    const auto ohnePunktForm = suchen(muster().rechtsform, ohne);
    if (mitPunkt && mitPunkt->ende == punkt.size() && !(ohnePunktForm && ohnePunktForm->ende == ohne.size())) aus = punkt;
  }
  for (;;) {
    const std::string_view t = trimmen(aus);
    if (t.size() < 2 || std::string_view(",;:.'`_\"").find(t.back()) == std::string_view::npos) break;
    const std::string kurz(trimmen(t.substr(0, t.size() - 1)));
    // Two dots at the end: the last is never the legal form's own.
    if (t.back() == '.' && t[t.size() - 2] == '.') {
      aus = kurz;
      continue;
    }
    if (t.back() == '.' && t[t.size() - 2] != ' ') {
      const size_t blank = kurz.rfind(' ');
      if (!ohnePunkt.contains(klein(blank == std::string::npos ? kurz : kurz.substr(blank + 1)))) break;
    }
    const auto form = suchen(muster().rechtsform, kurz);
    if (!form || form->ende != kurz.size()) break;
    aus = kurz;
  }
  // A speck before such a name ("- Hotel Sonnenhof GmbH", "\"Autohaus Meier
  // GmbH"): a dash, dot or quote standing alone or without its closing mark.
  const auto form = suchen(muster().rechtsform, aus);
  if (!form || form->ende != aus.size()) return aus;
  for (std::string_view zeichen : {"- ", "– ", "— ", ". ", ", ", "\"", "'", "„", "“"}) {
    if (!aus.starts_with(zeichen)) continue;
    const std::string rest(trimmen(std::string_view(aus).substr(zeichen.size())));
    const bool anfuehrung = zeichen.find(' ') == std::string_view::npos;
    const bool geschlossen = rest.find_first_of("\"'") != std::string::npos || rest.find("“") != std::string::npos ||
                             rest.find("”") != std::string::npos;
    if (!rest.empty() && !(anfuehrung && geschlossen) && std::isalpha(static_cast<unsigned char>(rest.front())) != 0) {
      return rest;
    }
  }
  return aus;
}

// A return address that OCR read into one line with the letterhead above it
// or the window's first line below it: "Brandt GmbH Brandt GmbH · …" (the
// letterhead's name before the return address that repeats it) gives the
// name once; a town followed by more words ("… · 44135 Dortmund Immobilien
// Schulte GmbH") gives the town (its first word, with the words a town's name
// joins by a particle or a bracket: "Frankfurt am Main", "Halle (Saale)",
// "Bad Homburg") and the rest.
std::string ohneWiederholung(const std::string& name) {
  const auto w = woerter(name);
  for (size_t k = 1; 2 * k <= w.size(); ++k) {
    bool gleich = true;
    for (size_t i = 0; i < k && gleich; ++i) gleich = klein(w[i]) == klein(w[k + i]);
    if (gleich) return verbinden(w, k, w.size());
  }
  return name;
}

std::pair<std::string, std::string> ortUndRest(const std::string& ort) {
  static const std::set<std::string, std::less<>> bindewoerter = {"am", "an", "der", "die", "im", "in", "ob", "bei", "vor",
                                                                  "a.", "a.d.", "i.", "v.d.", "auf", "unter"};
  static const std::set<std::string, std::less<>> vorsaetze = {"bad", "st.", "sankt", "neu", "alt", "groß", "klein"};
  const auto w = woerter(ort);
  if (w.empty()) return {ort, ""};
  size_t n = 1;
  if (vorsaetze.contains(klein(w[0])) && w.size() > 1) n = 2;
  while (n < w.size()) {
    if (w[n].front() == '(') {
      ++n;
      continue;
    }
    size_t m = n;
    while (m < w.size() && bindewoerter.contains(klein(w[m]))) ++m;
    if (m == n || m >= w.size()) break;
    n = m + 1;
  }
  return {verbinden(w, 0, n), verbinden(w, n, w.size())};
}

// The town of a return address and the window's first line that OCR read
// behind it, where the rest reads as a name: a legal form or two words, the
// first with a capital, no digits, no country.

std::optional<std::pair<std::string, std::string>> ortUndFensterzeile(const std::string& ortGelesen) {
  auto [ort, rest] = ortUndRest(ortGelesen);
  const auto w = woerter(rest);
  if (w.empty() || hatZiffer(rest) || muster().laender.contains(klein(rest)) ||
      !(passt(muster().rechtsform, rest) || w.size() >= 2) || !hatBuchstabe(w.front()) || kleinerBuchstabeAm(w.front(), 0)) {
    return std::nullopt;
  }
  return std::make_pair(std::move(ort), std::move(rest));
}

// Address lines that begin with the street or the postcode, not with a name.
bool ohneNamen(const std::vector<std::string>& block) {
  if (block.empty()) return false;
  const std::string_view erste = trimmen(block.front());
  return (passt(muster().strasse, erste) && hatZiffer(erste)) || passt(muster().plzOrt, erste);
}

// The separators (middle dots, dashes, bars) standing between blanks in a text.
size_t trennerZahl(std::string_view text) {
  size_t n = 0;
  for (std::string_view zeichen : {" · ", " - ", " – ", " | ", " • ", " * "}) {
    for (size_t p = text.find(zeichen); p != std::string_view::npos; p = text.find(zeichen, p + 1)) ++n;
  }
  return n;
}

// A return address by its shape where OCR garbled its postcode ("Muster
// GmbH - Hauptstraße 15 - 8040299402 Nürnberg", "… Am Markt 43 · 31
// München"): two separators (middle dots, dashes or bars), the last followed
// by a run of digits and a word.
// Such a line is never the window's.
bool absenderGestalt(std::string_view text) {
  size_t trenner = 0, danach = 0;
  for (std::string_view zeichen : {" · ", " - ", " – ", " | ", " • ", " * "}) {
    for (size_t p = text.find(zeichen); p != std::string_view::npos; p = text.find(zeichen, p + 1)) {
      ++trenner;
      danach = std::max(danach, p + zeichen.size());
    }
  }
  if (trenner < 2) return false;
  const auto w = woerter(text.substr(danach));
  if (w.size() < 2 || w[0].size() < 2 || w[0].find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto c = static_cast<unsigned char>(w[1].front());
  return (c >= 'A' && c <= 'Z') || c >= 0xC3;
}

size_t kopfEnde(int kopfgrenze, size_t anzahl) {
  return static_cast<size_t>(std::clamp(kopfgrenze, 0, static_cast<int>(anzahl)));
}

bool obenAufErsterSeite(const std::vector<zeile>& zeilen, const zeile& z, double anteil) {
  return z.seite == zeilen.front().seite && !(z.hoehe > 0 && z.y > anteil * z.hoehe);
}

// The role a line names as a party label alone ("Verkäufer:", "Käufer /
// Leistungsempfänger") or with the name behind the colon; the name in `rest`.
std::optional<std::string_view> blockLabel(std::string_view text, std::string& rest, bool* gesperrt) {
  const Muster& m = muster();
  for (auto [re, rolle] : {std::pair{&m.verkaeuferBlock, "verkaeufer"}, std::pair{&m.kaeuferBlock, "kaeufer"}}) {
    if (auto t = suchen(*re, text)) {
      // "Verkäufer: Hr. Krause": a salutation and a surname alone name the
      // shop's sales clerk, no party.
      const RE2& bedienung = muster().parteienBedienung;
      if (re == &m.verkaeuferBlock && passt(bedienung, trimmen(t->gruppe(1)))) return std::nullopt;
      rest = std::string(trimmen(t->gruppe(1)));
      return std::string_view(rolle);
    }
  }
  // Letters set apart by the PDF's spacing ("Ver käufer :"): a short line is
  // tried again without its blanks, as a label alone.
  if (text.size() <= 40 && text.find(' ') != std::string_view::npos) {
    std::string dicht;
    for (char c : text) {
      if (c != ' ') dicht.push_back(c);
    }
    std::string ohne;
    if (auto rolle = blockLabel(dicht, ohne); rolle && ohne.empty()) {
      rest.clear();
      // A label set letter by letter ("R E C H N U N G A N") is the
      // designer's spacing, not a gap of the font inside words.
      if (gesperrt && !gesperrtGelesen(text)) *gesperrt = true;
      return rolle;
    }
  }
  return std::nullopt;
}

// A German postcode as a word of its own ("90765", "D-90765").
static bool plzWort(std::string_view plz) {
  if (plz.starts_with("D-")) plz.remove_prefix(2);
  return plz.size() == 5 && plz.find_first_not_of("0123456789") == std::string_view::npos;
}

// The words behind the first postcode inside a line ("… Kieselbühl9 90765
// Fürth Kaya Bau GmbH" gives "Fürth Kaya Bau GmbH"); empty without one.
std::string ortNachPlz(std::string_view text) {
  const auto w = woerter(text);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    if (plzWort(w[i])) return verbinden(w, i + 1, w.size());
  }
  return {};
}

// A postcode and town inside a line ("Muster GmbH Hauptstr. 1 12345
// Musterstadt"): a window address has its postcode only on its own line, so a
// line above it that names one is the return address, whatever its separators.
bool plzImText(std::string_view text) {
  const auto w = woerter(text);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    const auto c = static_cast<unsigned char>(w[i + 1].front());
    if (plzWort(w[i]) && ((c >= 'A' && c <= 'Z') || c >= 0xC3)) return true;
  }
  return false;
}

std::string ohneNachbarPlz(const zeile& z) {
  if (z.breite <= 0) return z.text;
  std::string text;
  for (const Teil& t : z.teile) {
    if (t.X >= 0.5 * z.breite && passt(muster().plzOrt, einfach(t.Text))) continue;
    if (!text.empty()) text += ' ';
    text += trimmen(t.Text);
  }
  return text;
}

// A line of one run of words (no columns) whose middle lies on the page's
// middle axis.
bool mittig(const zeile& z) {
  if (z.breite <= 0 || z.teile.empty()) return false;
  const double luecke = z.ocr ? 2.5 * std::max(z.h, 8.0) : 0.9 * z.h;
  for (size_t p = 0; p < z.teile.size(); ++p) {
    if (z.teile[p].B <= 0 || (p > 0 && z.teile[p].X - z.teile[p - 1].X - z.teile[p - 1].B > luecke)) return false;
  }
  const double mitte = (z.teile.front().X + z.teile.back().X + z.teile.back().B) / 2;
  return std::abs(mitte - z.breite / 2) <= 0.03 * z.breite;
}

// A till receipt scanned or printed on a larger sheet fills a narrow column
// of it: its centred lines lie on the middle of that column, not the page's.
// Where the page's print spans less than DruckspalteAnteil of its width, that
// column's middle is the axis.
constexpr double DruckspalteAnteil = 0.6;

bool mittig(const zeile& z, const std::vector<zeile>& zeilen) {
  if (mittig(z)) return true;
  if (z.breite <= 0 || z.teile.empty()) return false;
  double links = std::numeric_limits<double>::infinity(), rechts = 0;
  for (const zeile& u : zeilen) {
    if (u.seite != z.seite) continue;
    for (const Teil& t : u.teile) {
      if (t.B <= 0) continue;
      links = std::min(links, t.X);
      rechts = std::max(rechts, t.X + t.B);
    }
  }
  const double spalte = rechts - links;
  if (spalte <= 0 || spalte >= DruckspalteAnteil * z.breite) return false;
  zeile versetzt = z;
  versetzt.breite = spalte;
  for (Teil& t : versetzt.teile) t.X -= links;
  return mittig(versetzt);
}

const zeile* nameImFuss(const std::vector<zeile>& zeilen, std::string_view name, const zeile* ausser) {
  const std::string gesucht = klein(einfach(name));
  for (const zeile& z : zeilen) {
    if (!gesucht.empty() && &z != ausser && z.hoehe > 0 && z.y > 0.8 * z.hoehe &&
        klein(einfach(z.text)).find(gesucht) != std::string::npos) {
      return &z;
    }
  }
  return nullptr;
}

bool nurDatum(std::string_view t) {
  t = trimmen(t);
  auto d = suchen(muster().datum, t);
  return d && d->anfang == 0 && trimmen(t.substr(d->ende)).empty();
}

bool seitenzahl(std::string_view t) {
  const auto w = woerter(t);
  if (w.size() < 2 || w.size() > 4) return false;
  const std::string erstes = klein(ohneSatzzeichenAmEnde(w.front()));
  if (erstes != "seite" && erstes != "page" && erstes != "blatt") return false;
  for (size_t k = 1; k < w.size(); ++k) {
    const std::string x = klein(w[k]);
    const bool zahl = !x.empty() && std::all_of(x.begin(), x.end(), [](char c) { return (c >= '0' && c <= '9') || c == '/'; });
    if (!zahl && x != "von" && x != "of" && x != "/") return false;
  }
  return hatZiffer(t);
}

bool hatBuchstabe(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
  });
}

// Telephone and e-mail lines belong to an address block although they carry a colon.
bool kontaktzeile(std::string_view text) {
  const std::string k = klein(text);
  return k.starts_with("tel") || k.starts_with("fon") || k.starts_with("e-mail") || k.starts_with("email") ||
         k.starts_with("mail") || passt(muster().email, text);
}

// A run of eight or more digits is a location or article number (GLN, GTIN,
// ILN), never part of a name or an address line.
bool langeZiffernfolge(std::string_view s) {
  size_t lauf = 0;
  for (char c : s) {
    lauf = c >= '0' && c <= '9' ? lauf + 1 : 0;
    if (lauf >= 8) return true;
  }
  return false;
}

// A department on a line of its own ("Einkauf", "Abteilung Verwaltung",
// "Abt. 3"): one word, or a line that says it is one, without a legal form.
bool abteilungszeile(std::string_view t) {
  const Muster& m = muster();
  if (!passt(m.abteilung, t) || passt(m.rechtsform, t)) return false;
  const std::string k = klein(t);
  return woerter(t).size() == 1 || k.starts_with("abteilung") || k.starts_with("abt.");
}

// A trade or job title on a line of its own ("Schornsteinfegermeister",
// "Elektromeisterbetrieb", "Steuerberaterin", "Zahntechnisches Labor"): each
// word a trade's or the adjective before one, no proper name among them.
bool berufszeile(std::string_view t) {
  const auto w = woerter(t);
  if (w.empty() || w.size() > 3 || hatZiffer(t)) return false;
  bool beruf = false;
  for (std::string_view roh : w) {
    const std::string k = klein(roh);
    if (begriff(Begriff::Beruf).passt(k)) {
      beruf = true;
    } else if (!(k.ends_with("isches") || k.ends_with("ische") || k.ends_with("isch") || k.ends_with("licher") ||
                 k.ends_with("liches") || k.ends_with("liche") || begriff(Begriff::Und).passt(k))) {
      return false;
    }
  }
  return beruf;
}

bool kleinerBuchstabeAm(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 'a' && c <= 'z') return true;
  // ä ö ü ß in UTF-8: C3 A4, C3 B6, C3 BC, C3 9F.
  return c == 0xC3 && i + 1 < s.size() &&
         (s[i + 1] == '\xA4' || s[i + 1] == '\xB6' || s[i + 1] == '\xBC' || s[i + 1] == '\x9F');
}

}  // namespace anschrift

using namespace anschrift;

std::optional<std::string> absenderOrt(std::string_view text, bool ocr) {
  const std::string t = ocr ? punkte(trimmen(text), true) : std::string(trimmen(text));
  if (auto treffer = absenderzeile(t)) return std::string(trimmen(treffer->gruppe(4)));
  return std::nullopt;
}

rechnung::Beteiligter adresseLesen(const std::vector<std::string>& zeilen) {
  const Muster& m = muster();
  rechnung::Beteiligter b;
  std::vector<std::string> namen, zusatz;
  // A department over the company's name ("Einkauf" / "Beispiel GmbH").
  std::vector<std::string> abteilungVorweg;
  bool anrede = false, strasse = false, plz = false;
  for (const std::string& roh : zeilen) {
    std::string_view t = trimmen(roh);
    // The role a contract gives the party over its name or before it on the
    // line ("Versicherungsnehmer" / "Muster GmbH", "Mieter: Hans Muster") is
    // the block's label, no part of the name.
    if (const auto w = woerter(t); namen.empty() && !strasse && !plz && !w.empty() &&
                                   begriff(Begriff::Parteirolle).passt(klein(ohneSatzzeichenAmEnde(w.front())))) {
      t = trimmen(ohneFuehrende(t.substr(w.front().size()), ":"));
    }
    if (t.empty()) continue;
    if (namen.empty() && passt(m.anrede, t)) {
      anrede = true;
      continue;
    }
    // A date or a page count above the name ("March 3, 2025", "Page 1 / 2") is none of the
    // address's lines: the head's lines over the window run into it where no gap parts them.
    if (namen.empty() && !strasse && !plz && (nurDatum(t) || seitenzahl(t))) continue;
    // The customer number printed in the window ("Kunden-Nr. 12345") is no line of the address.
    if (!plz && hatZiffer(t) && passt(m.labelKundennummer, t)) continue;
    // So is the trade over a person's or firm's name ("Schornsteinfegermeister" / "Thomas Berger").
    if (namen.empty() && !strasse && !plz && (abteilungszeile(t) || berufszeile(t))) {
      abteilungVorweg.emplace_back(t);
      continue;
    }
    if (auto mail = suchen(m.email, t)) {
      if (b.email.empty()) b.email = std::string(mail->text());
      continue;
    }
    const std::string k = klein(t);
    if (k.starts_with("tel") || k.starts_with("fon")) {
      const size_t p = t.find_first_of(":. ");
      const std::string_view rest = p == std::string_view::npos ? t : t.substr(p + 1);
      b.telefon = std::string(trimmen(ohneFuehrende(rest, ":.")));
      continue;
    }
    auto po = suchen(m.plzOrt, t);
    // "1242 chemin de l'olive": a house number of four digits before a
    // street word, as French and other addresses put it, is no postcode.
    // A department line alone over the address stands in for the name up to here.
    const bool benannt = !namen.empty() || !abteilungVorweg.empty();
    if (po && !strasse && benannt && po->gruppe(1).empty()) {
      static const std::set<std::string, std::less<>> strassenwoerter = {
          "rue", "avenue", "boulevard", "chemin", "place", "allée", "impasse", "route", "quai",
          "road", "street", "lane", "via", "viale", "calle", "camino", "straat", "laan"};
      const auto w = woerter(po->gruppe(3));
      if (!w.empty() && strassenwoerter.contains(klein(w.front()))) {
        b.strasse = std::string(t);
        strasse = true;
        continue;
      }
    }
    if (po) {
      b.plz = std::string(po->gruppe(2));
      b.ort = std::string(trimmen(po->gruppe(3)));
      const std::string_view vorsatz = po->gruppe(1);
      if (vorsatz == "A" || vorsatz == "AT") b.land = "AT";
      if (vorsatz == "CH") b.land = "CH";
      plz = true;
      continue;
    }
    if (auto land = m.laender.find(k); land != m.laender.end()) {
      b.land = land->second;
      continue;
    }
    if (!strasse && benannt && passt(m.strasse, t) && hatZiffer(t)) {
      b.strasse = std::string(t);
      strasse = true;
      continue;
    }
    if (!strasse && !namen.empty() && passt(m.zuHaenden, t)) {
      zusatz.emplace_back(t);
      continue;
    }
    if (strasse) continue;
    // After a salutation only the first line is the name; up to the postcode
    // the others are additions ("Einkauf", "Abteilung 3").
    if (!plz && anrede && !namen.empty()) {
      // "Herrn" / "Max Muster" / "Beispiel GmbH": the company with its legal
      // form is the party, the person an addition.
      if (namen.size() == 1 && passt(m.rechtsform, t) && !passt(m.rechtsform, namen.front())) {
        zusatz.insert(zusatz.begin(), namen.front());
        namen.front() = std::string(t);
        continue;
      }
      zusatz.emplace_back(t);
      continue;
    }
    if (plz) continue;
    // A department or contact line under a company's name ("Hotel Sonnenhof
    // GmbH" / "Einkauf") is an addition: the name ends with the company form.
    const bool fortsetzung = t.starts_with("&") || k.starts_with("co.") || k.starts_with("und co");  // "& Co. KG"
    if (!namen.empty() && !fortsetzung && (passt(m.abteilung, t) || passt(m.rechtsform, namen.back()))) {
      zusatz.emplace_back(t);
      continue;
    }
    // Under a full name without a company form, a line that neither carries
    // one nor goes on in lower case is a trade or title ("Maria Beispiel" /
    // "Grafikdesign"), not more name.
    if (namen.size() == 1 && !fortsetzung && woerter(namen.front()).size() >= 2 && !passt(m.rechtsform, namen.front()) &&
        !passt(m.rechtsform, t) && !kleinerBuchstabeAm(t, 0) && !hatZiffer(t)) {
      zusatz.emplace_back(t);
      continue;
    }
    // A department glued to the company's line ("Beispiel AG, Abteilung
    // Einkauf", "Beispiel GmbH – z. Hd. Frau Muster") is an addition too.
    if (namen.empty()) {
      bool geteilt = false;
      for (std::string_view trenner : {", ", " - ", " – ", " · ", " | ", " / "}) {
        const size_t stelle = t.find(trenner);
        if (stelle == std::string_view::npos) continue;
        const std::string_view links = trimmen(t.substr(0, stelle));
        const std::string_view rechts = trimmen(t.substr(stelle + trenner.size()));
        if (passt(m.rechtsform, links) && (passt(m.abteilung, rechts) || passt(m.zuHaenden, rechts))) {
          namen.emplace_back(links);
          zusatz.emplace_back(rechts);
          geteilt = true;
          break;
        }
      }
      if (geteilt) continue;
    }
    namen.emplace_back(t);
  }
  // A contact person over the company ("Frau Jana Muster" / "Beispiel GmbH"):
  // the company with its legal form is the party, the person an addition.
  if (namen.size() >= 2 && passt(m.zuHaenden, namen.front()) && !passt(m.rechtsform, namen.front()) &&
      std::any_of(namen.begin() + 1, namen.end(), [&](const std::string& n) { return passt(m.rechtsform, n); })) {
    zusatz.insert(zusatz.begin(), namen.front());
    namen.erase(namen.begin());
  }
  if (namen.empty()) {
    namen = std::move(abteilungVorweg);
  } else {
    zusatz.insert(zusatz.begin(), abteilungVorweg.begin(), abteilungVorweg.end());
  }
  // "Firma Beispiel GmbH", "Herrn Max Muster": the salutation on the name's
  // line is no part of the name (a person's only before first and last name).
  if (!namen.empty()) {
    const auto w = woerter(namen.front());
    const std::string erstes = w.empty() ? std::string() : klein(w.front());
    const bool firma = begriff(Begriff::FirmaVorsatz).passt(erstes) && w.size() > 1;
    const bool person = begriff(Begriff::Anrede).passt(erstes) && w.size() >= 3;
    if (firma || person) namen.front() = namen.front().substr(static_cast<size_t>(w[1].data() - namen.front().data()));
  }
  b.name = verbinden(namen, " ");
  b.zusatz = verbinden(zusatz, ", ");
  if (b.land.empty() && b.plz.size() == 5 &&
      std::all_of(b.plz.begin(), b.plz.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    b.land = "DE";
  }
  return b;
}

// Some PDFs set a gap after the letter "r" where the font kerns ("Liefer ant
// GmbH", "Kunden AG Fr ankreich", "Ver käufer"), and the text layer then
// holds a blank inside the word. In such a document a lower-case piece after
// an "r" is the rest of the word, unless it is a particle ("und", "von").
// Callers use it only where the document shows the gap in its own labels.
std::string nameZusammenfuegen(std::string_view name) {
  static const std::set<std::string, std::less<>> partikel = {
      "und", "oder", "von", "vom", "zu", "zum", "zur", "der", "die", "das", "den", "dem", "des", "am", "im",
      "an", "in", "auf", "bei", "für", "mit", "aus", "ohne", "unter", "über", "mbh", "mbb", "gmbh", "ag",
      "kg", "gbr", "ohg", "ug", "co", "de", "du", "la", "le", "et", "van", "von", "der", "ten", "ter", "y"};
  const auto w = woerter(name);
  std::string aus;
  for (size_t i = 0; i < w.size(); ++i) {
    const std::string_view wort = w[i];
    bool nurKlein = true;  // "gGmbH", "e.K." and numbers are words of their own
    for (size_t k = 0; k < wort.size(); ++k) {
      if (kleinerBuchstabeAm(wort, k)) {
        if (static_cast<unsigned char>(wort[k]) == 0xC3) ++k;
        continue;
      }
      nurKlein = false;
      break;
    }
    const bool anhaengen = i > 0 && !aus.empty() && nurKlein && !partikel.contains(wort) && aus.back() == 'r';
    if (!aus.empty() && !anhaengen) aus += ' ';
    aus += wort;
  }
  return aus;
}

}  // namespace zelto::erkennung
