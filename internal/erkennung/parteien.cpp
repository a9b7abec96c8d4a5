// Seller and buyer from the layout: labelled address columns, the return
// address of a window envelope with the letterhead above it, the address
// field of a letter, stacked labelled blocks, and last the payee label.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <deque>
#include <set>
#include <tuple>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

constexpr double Fluchtweite = 25;  // points a line may stand off the left edge of its block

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
  return k == "und" || k == "oder" || k == "u." || k == "bzw." || k == "sowie" || k == "&";
}

// A word that ends in a legal form, alone or with the name run into it by
// OCR ("GmbH", "HösslGmbH", "e.K.").
bool rechtsformAmEnde(std::string_view w) {
  const std::string k = klein(w);
  for (std::string_view form : {"gmbh", "ag", "kg", "ohg", "gbr", "mbh", "e.k.", "e.v.", "kgaa", "ug", "mbb"}) {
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
std::string punkte(std::string_view t, bool ocr) {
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
      if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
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

bool hatBuchstabe(std::string_view s);
bool kleinerBuchstabeAm(std::string_view s, size_t i);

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

// The role a line names as a party label alone ("Verkäufer:", "Käufer /
// Leistungsempfänger") or with the name behind the colon; the name in `rest`.
std::optional<std::string_view> blockLabel(std::string_view text, std::string& rest, bool* gesperrt = nullptr) {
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

// The words behind the first postcode inside a line ("… Kieselbühl9 90765
// Fürth Kaya Bau GmbH" gives "Fürth Kaya Bau GmbH"); empty without one.
std::string ortNachPlz(std::string_view text) {
  const auto w = woerter(text);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    std::string_view plz = w[i];
    if (plz.starts_with("D-")) plz.remove_prefix(2);
    if (plz.size() == 5 && plz.find_first_not_of("0123456789") == std::string_view::npos) return verbinden(w, i + 1, w.size());
  }
  return {};
}

// A postcode and town inside a line ("Muster GmbH Hauptstr. 1 12345
// Musterstadt"): a window address has its postcode only on its own line, so a
// line above it that names one is the return address, whatever its separators.
bool plzImText(std::string_view text) {
  const auto w = woerter(text);
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    std::string_view plz = w[i];
    if (plz.starts_with("D-")) plz.remove_prefix(2);
    const auto c = static_cast<unsigned char>(w[i + 1].front());
    if (plz.size() == 5 && plz.find_first_not_of("0123456789") == std::string_view::npos &&
        ((c >= 'A' && c <= 'Z') || c >= 0xC3)) {
      return true;
    }
  }
  return false;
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

}  // namespace

namespace {
bool kleinerBuchstabeAm(std::string_view s, size_t i);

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
  static const std::string_view berufe[] = {"meister", "meisterin", "betrieb", "berater", "beraterin", "labor",
                                            "feger", "fegerin", "anwalt", "anwältin", "anwälte", "prüfer",
                                            "prüferin", "techniker", "technikerin"};
  const auto w = woerter(t);
  if (w.empty() || w.size() > 3 || hatZiffer(t)) return false;
  bool beruf = false;
  for (std::string_view roh : w) {
    const std::string k = klein(roh);
    if (std::any_of(std::begin(berufe), std::end(berufe), [&](std::string_view b) { return k.ends_with(b); })) {
      beruf = true;
    } else if (!(k.ends_with("isches") || k.ends_with("ische") || k.ends_with("isch") || k.ends_with("licher") ||
                 k.ends_with("liches") || k.ends_with("liche") || k == "und" || k == "&")) {
      return false;
    }
  }
  return beruf;
}

}  // namespace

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
    const std::string_view t = trimmen(roh);
    if (t.empty()) continue;
    if (namen.empty() && passt(m.anrede, t)) {
      anrede = true;
      continue;
    }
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
    const bool firma = (erstes == "firma" || erstes == "fa.") && w.size() > 1;
    const bool person = (erstes == "herrn" || erstes == "herr" || erstes == "frau") && w.size() >= 3;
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

namespace {

bool kleinerBuchstabeAm(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 'a' && c <= 'z') return true;
  // ä ö ü ß in UTF-8: C3 A4, C3 B6, C3 BC, C3 9F.
  return c == 0xC3 && i + 1 < s.size() &&
         (s[i + 1] == '\xA4' || s[i + 1] == '\xB6' || s[i + 1] == '\xBC' || s[i + 1] == '\x9F');
}

}  // namespace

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

void leser::parteiSetzen(std::string_view rolle, const zeile* z, std::string_view guete,
                         const rechnung::Beteiligter& p) {
  rechnung::Beteiligter& ziel = rolle == "verkaeufer" ? daten.verkaeufer : daten.kaeufer;
  const std::string r(rolle);
  if (!p.name.empty()) {
    // A closing bracket that OCR read as "]" after an opening "(" is set right.
    ziel.name = p.name;
    if (z && z->ocr && ziel.name.ends_with(']') && ziel.name.find('(') != std::string::npos &&
        ziel.name.find('[') == std::string::npos) {
      ziel.name.back() = ')';
    }
    if (z && z->ocr) ziel.name = ohneStoerzeichenNachRechtsform(rechtsformGelesen(ziel.name));
    ziel.zusatz = p.zusatz;
    if (ziel.name != p.name && guete != rechnung::GueteUnsicher) {
      setzen(r + ".name", rechnung::GueteUnsicher,
             Format("Gedruckt steht „%s“; von der Texterkennung verwechselte Zeichen wurden berichtigt – bitte prüfen.",
                    p.name),
             z);
    } else {
      setzen(r + ".name", guete, "", z);
    }
  }
  if (!p.strasse.empty() || !p.ort.empty()) {
    ziel.strasse = p.strasse;
    ziel.plz = p.plz;
    ziel.ort = p.ort;
    ziel.land = p.land;
    setzen(r + ".anschrift", guete, "", z);
  }
  if (!p.email.empty()) ziel.email = p.email;
  if (!p.telefon.empty()) ziel.telefon = p.telefon;
}

std::optional<std::string> leser::labelVorhanden(const zeile& z) const {
  const Muster& m = muster();
  const std::string text = ersterTeil(z);
  for (const RE2* label : {&m.labelNummer, &m.labelDatum, &m.labelKundennummer, &m.labelLeistung, &m.labelWaehrung}) {
    if (amAnfang(*label, text)) return text;
  }
  return std::nullopt;
}

namespace {

// A seller named by its trade alone, as a return address over the window
// prints it ("Schornsteinfegerbetrieb · Lindenweg 4 · …"): the letterhead
// sets that trade on a line of its own (or first on its line) and the firm's
// or person's name right above or below it, flush left or right with it;
// that line is the name, the trade its addition.
void berufStattName(leser& l) {
  if (!berufszeile(l.daten.verkaeufer.name) || l.zeilen.empty()) return;
  const int ersteSeite = l.zeilen.front().seite;
  const Muster& m = muster();
  auto namenszeile = [&](const zeile& z) {
    if (z.teile.size() != 1) return false;
    const std::string t = einfach(z.text);
    std::string rest;
    return !(t.empty() || zeichenZahl(t) > 60 || hatZiffer(t) || !hatBuchstabe(t) ||
             t.find(':') != std::string::npos || t.find(" · ") != std::string::npos || berufszeile(t) || passt(m.titel, t) ||
             blockLabel(t, rest) || passt(m.email, t));
  };
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const zeile& z = l.zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.2 * z.hoehe)) break;
    if (z.teile.size() != 1) continue;
    const std::string_view text = trimmen(z.teile.front().Text);
    const std::string_view erstes = trimmen(text.substr(0, text.find(" · ")));
    if (!berufszeile(erstes)) continue;
    const Teil& b = z.teile.front();
    // Below a line of trade, street and town stands the window, not the name.
    const bool mitAnschrift = erstes.size() < text.size();
    for (size_t k : {i - 1, i + 1}) {
      if (k >= l.zeilen.size() || (mitAnschrift && k > i)) continue;
      const zeile& u = l.zeilen[k];
      if (u.seite != z.seite || std::abs(u.y - z.y) > 1.6 * std::max(u.h, z.h) || !namenszeile(u) ||
          einfach(u.text) == l.daten.kaeufer.name) {
        continue;
      }
      const Teil& t = u.teile.front();
      if (std::abs(t.X - b.X) > 3 && std::abs(t.X + t.B - b.X - b.B) > 3) continue;
      rechnung::Beteiligter& v = l.daten.verkaeufer;
      if (v.zusatz.empty()) v.zusatz = v.name;
      v.name = einfach(u.text);
      l.setzen("verkaeufer.name", rechnung::GueteUnsicher, "Aus dem Briefkopf übernommen – bitte prüfen.", &u);
      return;
    }
  }
}

// A lone address block read as the buyer's where nothing named a seller: when
// the seller's tax number or VAT id follows right below its postcode line
// (the head of a till receipt), it is the letterhead and the page names no
// buyer.
void briefkopfStattKaeufer(leser& l) {
  const Muster& m = muster();
  rechnung::Beteiligter& k = l.daten.kaeufer;
  if (!l.daten.verkaeufer.name.empty() || k.name.empty() || k.plz.empty()) return;
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const std::string text = einfach(l.zeilen[i].text);
    if (text.find(k.plz) == std::string::npos || text.find(k.ort) == std::string::npos) continue;
    for (size_t j = i + 1; j < l.zeilen.size() && j <= i + 2; ++j) {
      const zeile& u = l.zeilen[j];
      // Right below: the footer's VAT id further down the page names the letterhead's firm.
      if (u.seite != l.zeilen[i].seite || u.y - l.zeilen[j - 1].y > 3 * std::max(u.h, l.zeilen[j - 1].h)) return;
      const std::string t = einfach(u.text);
      if (!suchen(m.steuernummer, t) && !suchen(m.ustIdNr, t)) continue;
      l.daten.verkaeufer = k;
      k = rechnung::Beteiligter{};
      for (const char* feld : {".name", ".anschrift"}) {
        auto it = l.felder.find(std::string("kaeufer") + feld);
        if (it == l.felder.end()) continue;
        l.felder[std::string("verkaeufer") + feld] = it->second;
        l.felder.erase(it);
      }
      return;
    }
    return;
  }
}

// Two address blocks without a label read by their places: the one at the
// left as the window's (the buyer), one at the top right as the seller's
// letterhead. Prints that set the window at the right put the letterhead at
// the left: where the page's footer names the party read as the buyer and
// not the one read as the seller, the two change places.
void fensterRechts(leser& l) {
  rechnung::Beteiligter& v = l.daten.verkaeufer;
  rechnung::Beteiligter& k = l.daten.kaeufer;
  // A name of one word ("Müller") may stand in a footer for someone else.
  if (v.name.empty() || woerter(k.name).size() < 2) return;
  const auto status = l.felder.find("verkaeufer.name");
  if (status == l.felder.end() || status->second.guete != rechnung::GueteUnsicher ||
      status->second.hinweis.starts_with("Gedruckt steht")) {
    return;
  }
  auto imFuss = [&](const std::string& name) -> const zeile* {
    const std::string gesucht = klein(einfach(name));
    for (const zeile& z : l.zeilen) {
      if (z.hoehe > 0 && z.y > 0.85 * z.hoehe && klein(einfach(z.text)).find(gesucht) != std::string::npos) return &z;
    }
    return nullptr;
  };
  const zeile* fuss = imFuss(k.name);
  if (!fuss || imFuss(v.name)) return;
  std::swap(v, k);
  for (const char* feld : {".name", ".anschrift"}) {
    auto a = l.felder.extract(std::string("verkaeufer") + feld);
    auto b = l.felder.extract(std::string("kaeufer") + feld);
    if (a) {
      a.key() = std::string("kaeufer") + feld;
      l.felder.insert(std::move(a));
    }
    if (b) {
      b.key() = std::string("verkaeufer") + feld;
      l.felder.insert(std::move(b));
    }
  }
  l.setzen("verkaeufer.name", rechnung::GueteWahrscheinlich, "Der Name steht in der Fußzeile der Seite.", fuss);
  l.felder["kaeufer.name"].guete = std::string(rechnung::GueteUnsicher);
  l.felder["kaeufer.name"].hinweis = "Die Anschrift oben rechts als Käufer angenommen – bitte prüfen.";
}

// A name read as a legal form alone ("KG") is the last line of a name that
// wrapped before it ("Muster GmbH & Co." over "KG"): the lines right
// above at the same left edge, without digits, complete it; without them the
// legal form names nobody and is dropped. Joined lines are "unsicher".
void namensanfangZurRechtsform(leser& l, std::string_view rolle) {
  rechnung::Beteiligter& p = rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer;
  if (p.name.empty() || !nurRechtsform(p.name)) return;
  const std::string pfad = std::string(rolle) + ".name";
  const std::string gesucht = klein(einfach(p.name));
  const int ersteSeite = l.zeilen.empty() ? 0 : l.zeilen.front().seite;
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const zeile& z = l.zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.45 * z.hoehe)) break;
    for (size_t n = 0; n < z.teile.size(); ++n) {
      const Teil& teil = z.teile[n];
      const std::string text = klein(einfach(teil.Text));
      // The piece that begins with the legal form, alone or before the
      // street of a return address that OCR parted from its name
      // ("Beispiel GmbH & Co." | "KG- Hauptstraße 112 : 24103 Kiel"): the
      // piece right before it on the line begins the name.
      if (text != gesucht && n > 0 && text.starts_with(gesucht) && text.size() > gesucht.size() &&
          std::string_view(" -:·»").find(text[gesucht.size()]) != std::string_view::npos) {
        const Teil& vorher = z.teile[n - 1];
        const std::string anfang = einfach(vorher.Text);
        if (teil.X - vorher.X - vorher.B <= 3 * std::max(z.h, 8.0) && !anfang.empty() && !hatZiffer(anfang) &&
            zeichenZahl(anfang) <= 60 && anfang.find(':') == std::string::npos && !nurRechtsform(anfang)) {
          p.name = anfang + " " + einfach(p.name);
          l.setzen(pfad, rechnung::GueteUnsicher, "Der Name steht in zwei Teilen der Zeile – bitte prüfen.", &z);
          return;
        }
      }
      if (text != gesucht) continue;
      std::deque<std::string> name{einfach(teil.Text)};
      const zeile* unten = &z;
      for (size_t k = i; k-- > 0 && name.size() < 4;) {
        const zeile& o = l.zeilen[k];
        if (o.seite != z.seite || unten->y - o.y > 1.8 * std::max(o.h, unten->h)) break;
        const Teil* darueber = nullptr;
        for (const Teil& t : o.teile) {
          if (std::abs(t.X - teil.X) <= 4) darueber = &t;
        }
        if (!darueber) continue;
        const std::string text = einfach(darueber->Text);
        if (text.empty() || hatZiffer(text) || zeichenZahl(text) > 60 || text.find(':') != std::string::npos ||
            text.find(" · ") != std::string::npos || passt(muster().email, text)) {
          break;
        }
        name.push_front(text);
        unten = &o;
        // The name begins with a word that is no legal form's.
        if (!nurRechtsform(text)) break;
      }
      if (name.size() < 2 || nurRechtsform(name.front())) continue;
      p.name = verbinden(std::vector<std::string>(name.begin(), name.end()), " ");
      l.setzen(pfad, rechnung::GueteUnsicher, "Der Name steht über mehrere Zeilen – bitte prüfen.", &z);
      return;
    }
  }
  p.name.clear();
  l.felder.erase(pfad);
}

// A name ending in "& Co." whose legal form's last word OCR parted from it:
// the next piece of its line ("… GmbH & Co." | "KG wohnen · Küchen") or the
// line right under it at the same left edge begins with "KG" (or "OHG",
// "KGaA"). That word completes the name ("unsicher").
void rechtsformFortsetzen(leser& l, std::string_view rolle) {
  rechnung::Beteiligter& p = rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer;
  const std::string k = klein(einfach(p.name));
  if (!(k.ends_with(" & co.") || k.ends_with(" & co"))) return;
  auto schluss = [](std::string_view text) -> std::string {
    const auto w = woerter(text);
    if (w.empty()) return "";
    const std::string erstes = klein(w.front());
    return erstes == "kg" || erstes == "ohg" || erstes == "kgaa" ? std::string(w.front()) : "";
  };
  const int ersteSeite = l.zeilen.empty() ? 0 : l.zeilen.front().seite;
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const zeile& z = l.zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.45 * z.hoehe)) break;
    for (size_t t = 0; t < z.teile.size(); ++t) {
      if (klein(einfach(z.teile[t].Text)) != k) continue;
      std::string wort;
      if (t + 1 < z.teile.size()) {
        wort = schluss(z.teile[t + 1].Text);
      } else if (i + 1 < l.zeilen.size()) {
        const zeile& u = l.zeilen[i + 1];
        if (u.seite == z.seite && u.y - z.y <= 1.8 * std::max(u.h, z.h) && !u.teile.empty() &&
            std::abs(u.teile.front().X - z.teile[t].X) <= 4) {
          wort = schluss(u.teile.front().Text);
        }
      }
      if (wort.empty()) continue;
      p.name = einfach(p.name) + " " + wort;
      l.setzen(std::string(rolle) + ".name", rechnung::GueteUnsicher, "Der Name steht über mehrere Teile der Zeile – bitte prüfen.", &z);
      return;
    }
  }
}

}  // namespace

void leser::parteienLesen(int kopfgrenze) {
  if (parteienAusSpalten(kopfgrenze)) return;
  parteienAusFenster(kopfgrenze);
  if (daten.kaeufer.name.empty()) anschriftfeld(kopfgrenze);
  if (daten.verkaeufer.name.empty() || daten.kaeufer.name.empty()) parteienAusBloecken(kopfgrenze);
  if (daten.verkaeufer.name.empty()) {
    if (auto f = labelWert(muster().zahlungsempfaenger, 0, textAkzeptieren)) {
      daten.verkaeufer.name = f->wert;
      setzen("verkaeufer.name", rechnung::GueteUnsicher, "Aus „Zahlungsempfänger“ übernommen – bitte prüfen.", f->z);
    }
  }
  if (daten.verkaeufer.name.empty()) briefkopfName(kopfgrenze);
  if (daten.verkaeufer.name.empty()) briefkopfBlock(kopfgrenze);
  briefkopfStattKaeufer(*this);
  fensterRechts(*this);
  berufStattName(*this);
  for (const char* rolle : {"verkaeufer", "kaeufer"}) {
    namensanfangZurRechtsform(*this, rolle);
    rechtsformFortsetzen(*this, rolle);
  }
  rechtsnameDesVerkaeufers();
}

namespace {

// The fields of a part strung together with separators between blanks
// ("Muster GmbH · Geschäftsführer …", "… GmbH | Amtsgericht …"); on a scan
// also with the dash or colon OCR reads for the middle dot.
std::vector<std::string_view> felderDesTeils(std::string_view text, bool ocr) {
  static constexpr std::string_view Trenner[] = {" · ", " | ", " • ", " - ", " – ", " : "};
  std::vector<std::string_view> felder;
  for (;;) {
    size_t stelle = std::string_view::npos;
    size_t laenge = 0;
    for (size_t k = 0; k < std::size(Trenner) && (ocr || k < 3); ++k) {
      if (const size_t s = text.find(Trenner[k]); s < stelle) {
        stelle = s;
        laenge = Trenner[k].size();
      }
    }
    if (stelle == std::string_view::npos) {
      if (!text.empty()) felder.push_back(text);
      return felder;
    }
    felder.push_back(text.substr(0, stelle));
    text.remove_prefix(stelle + laenge);
  }
}

// A name as OCR may have read it, for comparing: lower case, without blanks
// (words run together, "EickhoffAG"), and with the letters OCR reads for an
// "l" made one ("Höss!", "Höss|", "Höss1").
std::string ohneLeerzeichen(std::string_view name) {
  std::string aus;
  for (char c : klein(einfach(name))) {
    if (c == ' ') continue;
    aus += (c == '!' || c == '|' || c == '1' || c == 'i') ? 'l' : c;
  }
  return aus;
}

}  // namespace

// A seller's name read by OCR with words run together or a letter misread
// ("Fränkische TransportbetonHösslGmbH", "Höss! GmbH") where another line of
// the first page (the footer, the letterhead) prints the same name with a
// legal form readably: that print is the name ("wahrscheinlich" at most, as
// it was taken from another place). Answers whether the name was put right.
bool leser::gleicherNameLesbar() {
  const Muster& m = muster();
  if (zeilen.empty() || !zeilen.front().ocr || daten.verkaeufer.name.empty()) return false;
  const std::string gelesen = daten.verkaeufer.name;
  const std::string gesucht = ohneLeerzeichen(gelesen);
  const int ersteSeite = zeilen.front().seite;
  for (const zeile& z : zeilen) {
    if (z.seite != ersteSeite) break;
    for (const Teil& t : z.teile) {
      for (std::string_view roh : felderDesTeils(t.Text, z.ocr)) {
        const std::string feld = einfach(roh);
        if (feld == einfach(gelesen) || ohneLeerzeichen(feld) != gesucht || !passt(m.rechtsform, feld) ||
            feld.find_first_of("!|") != std::string::npos) {
          continue;
        }
        // Only a print that reads better: words the reading ran together
        // apart, or a look-alike sign of the reading a letter there.
        const bool getrennt = woerter(std::string_view(feld)).size() > woerter(std::string_view(gelesen)).size();
        const bool zeichen = woerter(std::string_view(feld)).size() == woerter(std::string_view(gelesen)).size() &&
                             gelesen.find_first_of("!|1") != std::string::npos;
        if (!getrennt && !zeichen) continue;
        daten.verkaeufer.name = feld;
        setzen("verkaeufer.name", rechnung::GueteWahrscheinlich,
               Format("Gelesen wurde „%s“; der Name steht so an anderer Stelle des Dokuments.", gelesen), &z);
        return true;
      }
    }
  }
  return false;
}

// A seller named by a brand ("Lichtwerk Fotografie") whose page names the
// company with its legal form elsewhere, mostly in the footer ("Lichtwerk
// Medien GmbH · Amtsgericht Köln"): the legal name is the seller's name, where
// exactly one such name shares a word with the brand and is not the buyer's.
// A brand that shares no word with it ("bürofuchs", an online shop's logo)
// gives way only to the imprint: the one legal name that begins a cell of the
// first page's footer, where that footer also prints a VAT id, a tax number
// or an IBAN.
void leser::rechtsnameDesVerkaeufers() {
  const Muster& m = muster();
  if (gleicherNameLesbar()) return;
  // The seller read as the window's name (a return address OCR garbled past
  // reading) is no seller: the imprint names it, as below where no name was read.
  const bool wieKaeufer = !daten.verkaeufer.name.empty() &&
                          klein(einfach(daten.verkaeufer.name)) == klein(einfach(daten.kaeufer.name));
  const std::string marke = wieKaeufer ? std::string() : daten.verkaeufer.name;
  // No name read at the top at all (a brand the letterhead's rules do not take
  // for a name, "officeshop24", over the firm's street and town): the name is
  // the imprint's, where it opens a line of the footer, left of the VAT id or
  // the bank beside it (whose own legal form names no seller).
  const bool ohneName = marke.empty();
  if (passt(m.rechtsform, marke)) return;
  std::vector<std::string> markenwoerter;
  for (std::string_view w : woerter(marke)) {
    // A logo's punctuation ("weber.", "nord!") is no part of the word.
    while (!w.empty() && std::string_view(".,:;!?*").find(w.back()) != std::string_view::npos) w.remove_suffix(1);
    if (zeichenZahl(w) >= 4) markenwoerter.push_back(klein(w));
  }
  // A name cut short on a scan ("SB" of "SB- und Portalwäsche … e.K.") has
  // no word to compare: the imprint's name that begins with it completes it.
  const bool gekuerzt = markenwoerter.empty() && !ohneName && zeilen.front().ocr;
  if (markenwoerter.empty() && !ohneName && !gekuerzt) return;
  const std::string kaeufer = klein(einfach(daten.kaeufer.name));
  std::optional<std::string> gefunden;
  const zeile* fundzeile = nullptr;
  // The imprint's legal names (first cells of the footer) and whether the footer proves it the seller's.
  std::vector<std::pair<std::string, const zeile*>> impressum;
  bool fussBelegt = false;
  const int ersteSeite = zeilen.empty() ? 0 : zeilen.front().seite;
  for (const zeile& z : zeilen) {
    const bool fuss = z.seite == ersteSeite && z.hoehe > 0 && z.y > 0.8 * z.hoehe;
    if (fuss && (suchen(m.ustIdNr, z.text) || suchen(m.steuernummer, z.text) || suchen(m.iban, z.text))) fussBelegt = true;
    for (const Teil& t : z.teile) {
      bool erstesFeld = true;
      for (std::string_view roh : felderDesTeils(t.Text, z.ocr)) {
        const std::string feld = einfach(roh);
        const bool erstes = std::exchange(erstesFeld, false);
        if (feld.empty() || zeichenZahl(feld) > 60 || feld.find_first_of("0123456789:") != std::string::npos ||
            !passt(m.rechtsform, feld) || klein(feld) == kaeufer) {
          continue;
        }
        const std::string k = klein(feld);
        if (fuss && erstes && (!ohneName || &t == &z.teile.front()) &&
            std::none_of(impressum.begin(), impressum.end(), [&](const auto& x) { return klein(x.first) == k; })) {
          impressum.emplace_back(feld, &z);
        }
        if (!std::any_of(markenwoerter.begin(), markenwoerter.end(), [&](const std::string& w) {
              for (std::string_view x : woerter(k)) {
                if (x == w) return true;
              }
              return false;
            })) {
          continue;
        }
        if (gefunden && klein(*gefunden) != k) {
          // The same name wrapped before its legal form's addition ("Beispiel
          // UG" over "(haftungsbeschränkt)") is the whole one; two other legal
          // names leave no choice.
          const std::string bisher = klein(*gefunden);
          if (bisher.starts_with(k)) continue;
          if (!k.starts_with(bisher)) return;
        }
        gefunden = feld;
        fundzeile = &z;
      }
    }
  }
  if (gekuerzt) {
    // The imprint's name begins with the whole reading, not with part of a word ("SB-", "SB …", not "SBK …").
    const std::string voll = impressum.size() == 1 ? klein(impressum.front().first) : std::string();
    const std::string kurz = klein(marke);
    if (!fussBelegt || !voll.starts_with(kurz) || voll.size() == kurz.size() ||
        std::isalnum(static_cast<unsigned char>(voll[kurz.size()])) != 0) {
      return;
    }
  }
  if (!gefunden && fussBelegt && impressum.size() == 1) {
    gefunden = impressum.front().first;
    fundzeile = impressum.front().second;
  }
  if (!gefunden || *gefunden == marke) return;
  if (wieKaeufer) {
    daten.verkaeufer = rechnung::Beteiligter{};
    felder.erase("verkaeufer.anschrift");
  }
  daten.verkaeufer.name = *gefunden;
  // A speck behind the legal form on a scan ("Beispiel GmbH.") is no part of it.
  if (fundzeile->ocr) {
    if (std::string ohne = ohneStoerzeichenNachRechtsform(*gefunden); ohne != *gefunden) {
      daten.verkaeufer.name = ohne;
      setzen("verkaeufer.name", rechnung::GueteUnsicher,
             Format("Gedruckt steht „%s“; von der Texterkennung verwechselte Zeichen wurden berichtigt – bitte prüfen.", *gefunden),
             fundzeile);
      return;
    }
  }
  setzen("verkaeufer.name", rechnung::GueteWahrscheinlich,
         ohneName ? std::string("Der Name steht in der Fußzeile der Seite.")
                  : Format("Der Name mit Rechtsform steht im Dokument; im Briefkopf steht „%s“.", marke),
         fundzeile);
}

// An invoice issued in the name and for the account of another (a property
// manager for the owner, a dealer selling on commission): the principal named
// in that sentence is the seller, with the VAT id, tax number and address the
// sentence gives; the letterhead's firm only acts for it. The sentence may
// wrap, so the lines are read joined. The sentence is one clue to the name
// ("wahrscheinlich"); a name without a legal form or a VAT id is left alone.
void leser::vertretenerVerkaeufer() {
  const Muster& m = muster();
  const RE2& satz = m.parteienVertreten;
  std::string text;
  std::vector<std::pair<size_t, const zeile*>> anfaenge;
  for (const zeile& z : zeilen) {
    if (!text.empty()) text += ' ';
    anfaenge.emplace_back(text.size(), &z);
    for (const Teil& t : z.teile) {
      if (&t != &z.teile.front()) text += ' ';
      text += trimmen(t.Text);
    }
  }
  const auto t = suchen(satz, text);
  if (!t) return;
  // The name ends with its (last) legal form where the address follows
  // without a comma ("… GbR Lindenweg 4", "… GmbH & Co. KG Am Markt 3").
  std::string name = einfach(t->gruppe(1));
  const std::vector<std::string_view> namensWoerter = woerter(std::string_view(name));
  for (size_t k = namensWoerter.size(); k-- > 1 && !passt(muster().rechtsform, name);) {
    if (std::string kurz = verbinden(namensWoerter, 0, k); passt(muster().rechtsform, kurz)) {
      name = std::move(kurz);
      break;
    }
  }
  if (name.empty() || klein(name) == klein(einfach(daten.kaeufer.name))) return;
  const zeile* z = nullptr;
  for (const auto& [ab, zz] : anfaenge) {
    if (ab <= t->anfang) z = zz;
  }
  // The rest of the sentence: up to a colon or its full stop, not an
  // abbreviation's ("USt-IdNr.", "Str.", "Nr.", "Dr.").
  std::string_view rest = std::string_view(text).substr(t->ende, 240);
  const RE2& abkuerzung = muster().parteienAbkuerzung;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == ':' || (rest[i] == '.' && !suchen(abkuerzung, rest.substr(0, i + 1)))) {
      rest = rest.substr(0, i);
      break;
    }
  }
  std::string ust;
  if (auto u = suchen(m.ustIdNr, rest)) ust = ohneTrenner(u->text());
  std::string steuernummer;
  if (auto s = suchen(m.steuernummer, rest)) steuernummer = std::string(s->text());
  // An address in the sentence: "…, Lindenweg 4, 01067 Dresden, …", its
  // street perhaps right after the name's legal form.
  rechnung::Beteiligter anschrift;
  std::string vorher = einfach(std::string_view(einfach(t->gruppe(1))).substr(name.size()));
  size_t pos = 0;
  while (pos <= rest.size()) {
    const size_t komma = std::min({rest.find(',', pos), rest.find('(', pos), rest.size()});
    const std::string feld = einfach(rest.substr(pos, komma - pos));
    if (auto po = suchen(m.plzOrt, feld); po && !vorher.empty()) {
      anschrift.strasse = vorher;
      anschrift.plz = std::string(po->gruppe(2));
      anschrift.ort = std::string(einfach(po->gruppe(3)));
      break;
    }
    vorher = feld;
    pos = komma + 1;
  }
  // A name, not a clause ("des Fahrschülers verauslagt"): its words begin
  // with capitals but for particles, and a legal form or a VAT id names it
  // as a business.
  const RE2& partikel = muster().parteienPartikel;
  for (std::string_view w : woerter(name)) {
    if (kleinerBuchstabeAm(w, 0) && !passt(partikel, w)) return;
  }
  if (ust.empty() && !passt(m.rechtsform, name)) return;
  const std::string_view guete = rechnung::GueteWahrscheinlich;
  const std::string briefkopf = daten.verkaeufer.name;
  rechnung::Beteiligter& v = daten.verkaeufer;
  v.name = name;
  v.zusatz.clear();
  setzen("verkaeufer.name", guete,
         briefkopf.empty() || briefkopf == name
             ? std::string()
             : Format("Im Namen und für Rechnung dieses Verkäufers ausgestellt; im Briefkopf steht „%s“.", briefkopf),
         z);
  // What the letterhead gave belongs to the firm acting for the seller.
  auto uebernehmen = [&](std::string rechnung::Beteiligter::*feld, const std::string& wert, const char* pfad) {
    v.*feld = wert;
    if (wert.empty()) {
      felder.erase(pfad);
    } else {
      setzen(pfad, rechnung::GueteWahrscheinlich, "", z);
    }
  };
  v.strasse = anschrift.strasse;
  v.plz = anschrift.plz;
  uebernehmen(&rechnung::Beteiligter::ort, anschrift.ort, "verkaeufer.anschrift");
  uebernehmen(&rechnung::Beteiligter::ustIdNr, ust, "verkaeufer.ustIdNr");
  uebernehmen(&rechnung::Beteiligter::steuernummer, steuernummer, "verkaeufer.steuernummer");
  v.register_.clear();
  v.rechtsinfo.clear();
  v.kennung.clear();
}

// Last resort for the seller: an address block right of the page's middle at
// the top of the first page (name, addition, street, postcode and town) that
// is not the buyer's, as freelancers set their letterhead beside the window.
void leser::briefkopfBlock(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  const int ersteSeite = zeilen.front().seite;
  // A line's middle and its parts as one text.
  auto mitte = [](const zeile& z) { return (z.teile.front().X + z.teile.back().X + z.teile.back().B) / 2; };
  auto ganz = [](const zeile& z) {
    std::string t;
    for (const Teil& teil : z.teile) t += (t.empty() ? "" : " ") + std::string(trimmen(teil.Text));
    return einfach(t);
  };
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.45 * z.hoehe)) return;
    // A till's receipt sets its head centred on the page: name, street,
    // postcode and town, each line around the same middle.
    if (z.breite > 0 && !z.teile.empty() && std::abs(mitte(z) - z.breite / 2) <= 0.03 * z.breite &&
        passt(m.plzOrt, ganz(z))) {
      std::deque<std::string> block{ganz(z)};
      const zeile* letzte = &z;
      for (size_t k = i; k-- > 0 && block.size() < 6;) {
        const zeile& u = zeilen[k];
        if (u.seite != z.seite || u.teile.empty() || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h) ||
            std::abs(mitte(u) - mitte(z)) > 4) {
          break;
        }
        std::string rest;
        const std::string text = ganz(u);
        if (blockLabel(text, rest) || text.find(':') != std::string::npos) break;
        block.push_front(text);
        letzte = &u;
      }
      const rechnung::Beteiligter b = adresseLesen(std::vector<std::string>(block.begin(), block.end()));
      if (!b.name.empty() && !b.strasse.empty() && b.name != daten.kaeufer.name) {
        parteiSetzen("verkaeufer", &z, rechnung::GueteUnsicher, b);
        felder["verkaeufer.name"].hinweis = "Aus dem Briefkopf übernommen – bitte prüfen.";
        return;
      }
    }
    for (const Teil& plzTeil : z.teile) {
      if (z.breite <= 0 || plzTeil.X <= 0.45 * z.breite || !passt(m.plzOrt, trimmen(plzTeil.Text))) continue;
      std::deque<std::string> block{std::string(trimmen(plzTeil.Text))};
      const zeile* letzte = &z;
      bool abbruch = false;
      for (size_t k = i; k-- > 0 && block.size() < 6 && !abbruch;) {
        const zeile& u = zeilen[k];
        if (u.seite != z.seite || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h)) break;
        for (const Teil& t : u.teile) {
          // Left-aligned with the postcode line, or set flush right with it.
          const bool rechtsbuendig = std::abs(t.X + t.B - plzTeil.X - plzTeil.B) <= 3;
          if (std::abs(t.X - plzTeil.X) > Fluchtweite && !rechtsbuendig) continue;
          std::string rest;
          const std::string text = einfach(t.Text);
          if (blockLabel(text, rest) || text.find(':') != std::string::npos) {
            abbruch = true;
            break;
          }
          block.push_front(text);
          letzte = &u;
          break;
        }
      }
      if (abbruch) continue;
      const rechnung::Beteiligter b = adresseLesen(std::vector<std::string>(block.begin(), block.end()));
      // The buyer's own address, not a second business in the same town.
      if (b.name.empty() || b.strasse.empty() ||
          (b.plz == daten.kaeufer.plz && b.ort == daten.kaeufer.ort &&
           (daten.kaeufer.strasse.empty() || b.strasse == daten.kaeufer.strasse))) {
        continue;
      }
      parteiSetzen("verkaeufer", &z, rechnung::GueteUnsicher, b);
      felder["verkaeufer.name"].hinweis = "Aus dem Briefkopf übernommen – bitte prüfen.";
      return;
    }
  }
}

// Last resort for the seller: the letterhead's name, the line set in the
// largest type at the top of the first page (a freelancer's own name, a
// company without an address line under it).
void leser::briefkopfName(int kopfgrenze) {
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  const int ersteSeite = zeilen.front().seite;
  std::vector<double> hoehen;
  for (const zeile& z : zeilen) {
    if (z.seite == ersteSeite && z.h > 0) hoehen.push_back(z.h);
  }
  if (hoehen.empty()) return;
  std::nth_element(hoehen.begin(), hoehen.begin() + static_cast<long>(hoehen.size() / 2), hoehen.end());
  const double ueblich = hoehen[hoehen.size() / 2];
  const Muster& m = muster();
  auto namenstext = [&](std::string_view t) {
    const std::string text = einfach(t);
    std::string rest;
    return !(text.size() > 60 || hatZiffer(text) || !hatBuchstabe(text) || text.find(':') != std::string::npos ||
             passt(m.titel, text) || blockLabel(text, rest) || passt(m.email, text));
  };
  const zeile* bester = nullptr;
  size_t besterIdx = 0;
  std::string name;
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.2 * z.hoehe) || (z.ocr && z.guete < 20)) continue;
    // OCR measures heights from the boxes of the read letters: a letterhead
    // stands out less from the body text than in a text layer, and the
    // lines of one size differ by more, so a later line must be larger by
    // more than that to take the place of an earlier one.
    if (z.h < (z.ocr ? 1.3 : 1.4) * ueblich || (bester && z.h <= (z.ocr ? 1.1 : 1.0) * bester->h)) continue;
    // The whole line, or its first cell beside the sender's small address lines.
    std::string text;
    if (namenstext(z.text)) {
      text = einfach(z.text);
    } else if (z.teile.size() > 1 && namenstext(z.teile.front().Text)) {
      text = einfach(z.teile.front().Text);
    } else {
      continue;
    }
    // A logo set letter by letter ("S C H R E I N E R E I") is one word.
    if (auto dicht = gesperrtGelesen(text)) text = std::move(*dicht);
    bester = &z;
    besterIdx = i;
    name = std::move(text);
  }
  if (!bester) return;
  // On a scan the name's first line may measure just under the letterhead's
  // bound while its second passes: a line of the same type right above, at
  // the same left edge, begins the name.
  if (bester->ocr) {
    for (size_t k = besterIdx; k-- > 0 && k + 3 >= besterIdx;) {
      const zeile& o = zeilen[k];
      if (o.seite != bester->seite || o.teile.empty()) break;
      if (std::abs(o.h - bester->h) > 0.25 * bester->h ||
          o.teile.front().X > bester->teile.front().X + bester->teile.front().B) {
        continue;
      }
      if (bester->y - o.y > 1.6 * bester->h || std::abs(o.teile.front().X - bester->teile.front().X) > 2.5 ||
          !namenstext(o.teile.front().Text)) {
        break;
      }
      name = einfach(o.teile.front().Text) + " " + name;
      break;
    }
  }
  // A name in large type wrapped onto the next line of the same type, at the same left edge.
  const zeile* letzte = bester;
  for (size_t k = besterIdx + 1; k < ende && k <= besterIdx + 3; ++k) {
    const zeile& u = zeilen[k];
    if (u.seite != bester->seite || u.teile.empty()) break;
    // OCR's heights vary more from line to line, and a small line of the
    // column beside the name may carry the large line's height.
    if (std::abs(u.h - bester->h) > (u.ocr ? 0.25 : 0.1) * bester->h) continue;
    if (u.ocr && u.teile.front().X > bester->teile.front().X + bester->teile.front().B) continue;
    if (u.y - letzte->y > 1.6 * bester->h || std::abs(u.teile.front().X - bester->teile.front().X) > 2.5 ||
        !namenstext(u.teile.front().Text)) {
      break;
    }
    name += " " + einfach(u.teile.front().Text);
    letzte = &u;
  }
  daten.verkaeufer.name = bester->ocr ? ohneStoerzeichenNachRechtsform(name) : name;
  setzen("verkaeufer.name", rechnung::GueteUnsicher, "Aus dem Briefkopf übernommen – bitte prüfen.", bester);
}

bool leser::parteienAusSpalten(int kopfgrenze) {
  const Muster& m = muster();
  if (parteienAusSpalten(kopfgrenze, m.verkaeuferLabel, m.kaeuferLabel)) return true;
  // Boxes headed "Von:" and "An:" ("Rechnung von:", "Rechnung an:"), read
  // the same way when the labels above found no name.
  return !hatSpaltenLabel(kopfgrenze, m.verkaeuferLabel, m.kaeuferLabel) &&
         parteienAusSpalten(kopfgrenze, m.vonLabel, m.anLabel);
}

bool leser::hatSpaltenLabel(int kopfgrenze, const RE2& vkLabel, const RE2& kfLabel) const {
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  for (size_t i = 0; i < ende; ++i) {
    bool vk = false, kf = false;
    for (const Teil& t : zeilen[i].teile) {
      const std::string_view text = trimmen(t.Text);
      if (!vk && amAnfang(vkLabel, text)) {
        vk = true;
        continue;
      }
      kf = kf || amAnfang(kfLabel, text);
    }
    if (vk && kf && zeilen[i].teile.size() >= 2) return true;
  }
  return false;
}

bool leser::parteienAusSpalten(int kopfgrenze, const RE2& vkLabel, const RE2& kfLabel) {
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.teile.size() < 2) continue;
    int vk = -1, kf = -1;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      const std::string_view t = trimmen(z.teile[p].Text);
      if (vk < 0 && amAnfang(vkLabel, t)) {
        vk = static_cast<int>(p);
        continue;
      }
      if (kf < 0 && amAnfang(kfLabel, t)) kf = static_cast<int>(p);
    }
    if (vk < 0 || kf < 0) continue;

    const double mitte = (z.teile[static_cast<size_t>(vk)].X + z.teile[static_cast<size_t>(kf)].X) / 2;
    std::vector<std::string> links, rechts;
    const zeile* vorher = &z;
    for (size_t j = i + 1; j < ende && j <= i + 11; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != z.seite || u.y - vorher->y > 2.5 * std::max(u.h, vorher->h) || labelVorhanden(u)) break;
      std::vector<std::string> l, r;
      for (const Teil& t : u.teile) (t.X < mitte ? l : r).emplace_back(trimmen(t.Text));
      if (!l.empty()) links.push_back(verbinden(l, " "));
      if (!r.empty()) rechts.push_back(verbinden(r, " "));
      vorher = &u;
    }
    // The left column belongs to the label that stands first in the line.
    const rechnung::Beteiligter a = adresseLesen(links), b = adresseLesen(rechts);
    const rechnung::Beteiligter& verkaeufer = vk < kf ? a : b;
    const rechnung::Beteiligter& kaeufer = vk < kf ? b : a;
    parteiSetzen("verkaeufer", &z, rechnung::GueteSicher, verkaeufer);
    parteiSetzen("kaeufer", &z, rechnung::GueteSicher, kaeufer);
    return !verkaeufer.name.empty() || !kaeufer.name.empty();
  }
  return false;
}

void leser::parteienAusFenster(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  const int ersteSeite = zeilen.front().seite;
  auto oben = [&](const zeile& z) { return z.seite == ersteSeite && !(z.hoehe > 0 && z.y > 0.45 * z.hoehe); };

  // The seller from the return-address line at index i, the buyer from the
  // block below it. The block's lines stand within `flucht` of the return
  // address's left edge x, or (for a return address set in separate pieces)
  // anywhere from x − 25 points to its right end.
  auto lesen = [&](size_t i, const Treffer& t, double x, double rechts) {
    const zeile& z = zeilen[i];
    rechnung::Beteiligter verkaeufer;
    verkaeufer.name = std::string(trimmen(t.gruppe(1)));
    // "Absender: Beispiel GmbH, …", "Abs. Beispiel GmbH · …": the label is no part of the name.
    for (std::string_view vorsatz : {"absender:", "absender", "abs.:", "abs.", "abs:"}) {
      if (klein(verkaeufer.name).starts_with(vorsatz) && verkaeufer.name.size() > vorsatz.size() &&
          verkaeufer.name[vorsatz.size()] == ' ') {
        verkaeufer.name = std::string(trimmen(std::string_view(verkaeufer.name).substr(vorsatz.size())));
        break;
      }
    }
    verkaeufer.strasse = std::string(trimmen(t.gruppe(2)));
    verkaeufer.plz = std::string(trimmen(t.gruppe(3)));
    verkaeufer.ort = std::string(trimmen(t.gruppe(4)));
    // OCR took the letterhead's name or the window's first line into the
    // return address's line.
    std::optional<std::pair<std::string, std::string>> ortUndVorweg;  // the town without the rest, and the rest
    if (z.ocr) {
      verkaeufer.name = ohneWiederholung(verkaeufer.name);
      ortUndVorweg = ortUndFensterzeile(verkaeufer.ort);
    }
    const std::string ortGelesen = verkaeufer.ort;
    if (verkaeufer.plz.size() == 5) verkaeufer.land = "DE";
    if (auto kopf = briefkopf(static_cast<int>(i), verkaeufer.plz)) verkaeufer = *kopf;
    // A return address naming a profession ("Rechtsanwälte · …") under the
    // letterhead's name with its legal form, flush with it or centred on the
    // same axis (unless set in capitals, whose spelling the imprint gives):
    // the name is the letterhead's.
    auto mitte = [](const zeile& l) { return (l.teile.front().X + l.teile.back().X + l.teile.back().B) / 2; };
    if (i > 0 && !passt(m.rechtsform, verkaeufer.name)) {
      const zeile& u = zeilen[i - 1];
      const std::string name = u.teile.size() == 1 ? einfach(u.text) : std::string();
      if (u.seite == z.seite && z.y - u.y <= 1.6 * std::max(u.h, z.h) &&
          (std::abs(u.teile.front().X - x) <= 3 ||
           (rechts < 0 && std::abs(mitte(u) - mitte(z)) <= 3 && name != gross(name))) &&
          passt(m.rechtsform, name) && !hatZiffer(name) && name.find(':') == std::string::npos && zeichenZahl(name) <= 60) {
        if (verkaeufer.zusatz.empty()) verkaeufer.zusatz = verkaeufer.name;
        verkaeufer.name = name;
      }
    }
    parteiSetzen("verkaeufer", &z, rechnung::GueteWahrscheinlich, verkaeufer);

    // The buyer's block stands below, left-aligned with the return address.
    std::vector<std::string> block;
    const zeile* letzte = &z;
    for (size_t j = i + 1; j < ende && j <= i + 9; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != z.seite) break;
      const double ux = u.teile.front().X;
      if (rechts < 0 ? std::abs(ux - x) > Fluchtweite : (ux < x - Fluchtweite || ux > rechts)) continue;
      const double luecke = block.empty() ? 0.12 * u.hoehe : 3 * std::max(u.h, letzte->h);
      if (u.y - letzte->y > luecke) break;
      // A second return address under the first, read by OCR together with
      // the window's first line: never the buyer, though the name behind
      // its town is.
      if (const std::string t = punkte(adressTeil(u), true); u.ocr && block.empty() && absenderzeile(t)) {
        ortUndVorweg = ortUndFensterzeile(std::string(trimmen(absenderzeile(t)->gruppe(4))));
        letzte = &u;
        continue;
      }
      // A label over the window's address ("Rechnungsanschrift", beside a
      // delivery address) names the block, it is no line of it.
      if (std::string rest; block.empty() && blockLabel(einfach(adressTeil(u)), rest) == "kaeufer" && rest.empty()) {
        letzte = &u;
        continue;
      }
      // The letterhead's further lines under its address line (telephone,
      // web address, identifiers) are no part of the window.
      if (block.empty()) {
        const std::string t = einfach(adressTeil(u));
        if (kontaktzeile(t) || t.find("http") != std::string::npos || t.find("www.") != std::string::npos ||
            suchen(m.ustIdNr, t)) {
          letzte = &u;
          continue;
        }
      }
      block.push_back(adressTeil(u));
      letzte = &u;
      if (passt(m.plzOrt, block.back())) {
        if (j + 1 < zeilen.size()) {
          const std::string land = adressTeil(zeilen[j + 1]);
          if (m.laender.contains(klein(land))) block.push_back(land);
        }
        break;
      }
    }
    // The name read behind the return address's town is the window's first
    // line only where the block below begins without a name, with its
    // street or postcode (a label of the column beside it comes out there too).
    if (ortUndVorweg && ohneNamen(block)) {
      block.insert(block.begin(), ortUndVorweg->second);
      if (daten.verkaeufer.ort == ortGelesen) daten.verkaeufer.ort = ortUndVorweg->first;
    }
    parteiSetzen("kaeufer", &z, rechnung::GueteWahrscheinlich, adresseLesen(block));
  };

  // The text of the line's return-address part and its left edge.
  auto absenderIn = [&](size_t i) -> std::optional<std::pair<std::string, double>> {
    const zeile& z = zeilen[i];
    if (!oben(z)) return std::nullopt;
    for (size_t k = 0; k < z.teile.size(); ++k) {
      const Teil& teil = z.teile[k];
      const std::string text = z.ocr ? punkte(trimmen(teil.Text), true) : std::string(trimmen(teil.Text));
      if (!absenderzeile(text)) continue;
      // OCR may set a compound's first part apart ("Haus-" | "und Grundbesitz…
      // GmbH · …"): the name begins with it.
      if (const auto w = woerter(text); z.ocr && k > 0 && !w.empty() && ergaenzungsstrichVor(w.front())) {
        const std::string_view vorn = trimmen(z.teile[k - 1].Text);
        const std::string ganz = std::string(vorn) + " " + text;
        if (vorn.size() > 2 && vorn.back() == '-' && woerter(vorn).size() == 1 && absenderzeile(ganz)) {
          return std::make_pair(ganz, z.teile[k - 1].X);
        }
      }
      return std::make_pair(text, teil.X);
    }
    return std::nullopt;
  };
  for (size_t i = 0; i < ende; ++i) {
    auto gefunden = absenderIn(i);
    if (!gefunden) continue;
    // The letterhead may print its own line of name (or trade), street and
    // town above the window ("Meisterbetrieb · Hauptstr. 4 · 89073 Ulm"):
    // the return address is the last such line over the window, in the
    // page's left half, a few lines further down, in type no larger and
    // without a label (not "Bauvorhaben: …, Am Markt 2, 90402 Nürnberg").
    for (size_t j = i + 1; j < ende && j <= i + 6; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != zeilen[i].seite || u.y - zeilen[i].y > 0.2 * std::max(u.hoehe, 1.0)) break;
      auto spaeter = absenderIn(j);
      if (spaeter && (u.breite <= 0 || spaeter->second < 0.45 * u.breite) &&
          spaeter->first.find(':') == std::string::npos && u.h <= 1.05 * zeilen[i].h) {
        gefunden = spaeter;
        i = j;
      }
    }
    lesen(i, *absenderzeile(gefunden->first), gefunden->second, -1);
    return;
  }
  // A return address whose pieces and separators stand apart in the line:
  // the parts from each one on, joined with the separators made middle dots
  // (`punkte`), up to the first that matches.
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (!oben(z)) continue;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      std::string text;
      for (size_t q = p; q < z.teile.size(); ++q) {
        if (!text.empty()) text += ' ';
        text += punkte(z.teile[q].Text, z.ocr);
        if (q == p && text == trimmen(z.teile[p].Text)) continue;  // tried above
        auto t = absenderzeile(text);
        if (!t) continue;
        lesen(i, *t, z.teile[p].X, q > p ? z.teile[q].X + z.teile[q].B : -1);
        return;
      }
    }
  }
}

std::optional<rechnung::Beteiligter> leser::briefkopf(int j, std::string_view plz) const {
  if (j <= 0 || static_cast<size_t>(j) >= zeilen.size()) return std::nullopt;
  const zeile& absender = zeilen[static_cast<size_t>(j)];
  const double x = absender.teile.front().X;
  std::vector<std::string> block;
  for (size_t k = 0; k < static_cast<size_t>(j); ++k) {
    const zeile& u = zeilen[k];
    if (u.seite != absender.seite || std::abs(u.teile.front().X - x) > Fluchtweite) continue;
    block.push_back(adressTeil(u));
    if (passt(muster().plzOrt, block.back())) break;
  }
  rechnung::Beteiligter b = adresseLesen(block);
  if (b.name.empty() || b.strasse.empty() || b.plz != plz) return std::nullopt;
  return b;
}

void leser::anschriftfeld(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  const int ersteSeite = zeilen.front().seite;
  struct gefunden {
    rechnung::Beteiligter b;
    const zeile* z;
    size_t i;
  };
  std::optional<gefunden> erster;
  std::optional<size_t> lieferung;  // the postcode line of a labelled delivery address
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.45 * z.hoehe)) break;
    const Teil& plzTeil = z.teile.front();
    if (z.breite > 0 && plzTeil.X > 0.45 * z.breite) continue;
    std::string plzZeile = adressTeil(z);
    // Street and town on one line ("Industriestraße 13, 04109 Leipzig"), as
    // letterheads print them: the street is a line of the block.
    std::string strasse;
    if (!passt(m.plzOrt, plzZeile)) {
      const RE2& strasseUndPlz = muster().parteienStrasseUndPlz;
      std::string ort;
      if (!RE2::FullMatch(plzZeile, strasseUndPlz, &strasse, &ort) || !passt(m.plzOrt, ort)) continue;
      plzZeile = ort;
    }

    // Walk upwards to the start of the address.
    std::deque<std::string> block{plzZeile};
    if (!strasse.empty()) block.push_front(strasse);
    const zeile* letzte = &z;
    bool beschriftet = false;
    for (size_t k = i; k-- > 0 && block.size() < 7;) {
      const zeile& u = zeilen[k];
      if (std::abs(u.teile.front().X - plzTeil.X) > Fluchtweite) continue;
      // A block under a party label names its role itself; the labelled
      // blocks read it, never as the buyer by position. The label may share
      // its line with a column beside it ("RECHNUNG AN | USt-IdNr. …").
      // A delivery address under its label is not the buyer's either.
      std::string rest;
      if (blockLabel(einfach(u.text), rest) || blockLabel(einfach(adressTeil(u)), rest)) {
        beschriftet = true;
        break;
      }
      if (passt(m.lieferLabel, einfach(adressTeil(u)))) {
        beschriftet = true;
        if (!lieferung) lieferung = i;
        break;
      }
      if (lieferLabelImTeil(trimmen(u.teile.front().Text))) {
        beschriftet = true;
        break;
      }
      // An address is set in one type: a line in far larger type above it
      // is a logo or a title ("INVOICE"), no line of the address.
      if (u.h > (u.ocr ? 1.8 : 1.6) * letzte->h || passt(m.titelAllein, einfach(adressTeil(u)))) break;
      // Some programs spread the few lines of an address over the window's
      // height: lines of the same column count up to four line heights apart
      // (heights of the smaller type: a large letterhead line above the window
      // does not stretch the reach).
      const double abstand = std::max(3.2 * std::max(u.h, letzte->h), 4.0 * std::min(u.h, letzte->h));
      if (u.ocr && u.seite == z.seite && letzte->y - u.y <= abstand) {
        if (auto t = absenderzeile(punkte(ersterTeil(u), true))) {
          auto geteilt = ortUndFensterzeile(std::string(trimmen(t->gruppe(4))));
          if (geteilt && ohneNamen(std::vector<std::string>(block.begin(), block.end()))) block.push_front(geteilt->second);
          break;
        }
      }
      // A return address OCR read without its separators ("Fränkische
      // TransportbetonHösslGmbH Kieselbühl9 90765 Fürth Kaya Bau GmbH"), right
      // over a block without a name: the words behind its town are the
      // window's first line, the line itself none of the window's.
      if (u.ocr && u.seite == z.seite && letzte->y - u.y <= abstand && plzImText(einfach(adressTeil(u))) &&
          ohneNamen(std::vector<std::string>(block.begin(), block.end()))) {
        if (auto geteilt = ortUndFensterzeile(ortNachPlz(einfach(adressTeil(u))))) block.push_front(geteilt->second);
        break;
      }
      if (u.seite != z.seite || letzte->y - u.y > abstand || labelVorhanden(u) ||
          absenderzeile(ersterTeil(u)) ||
          (u.ocr && (absenderzeile(punkte(ersterTeil(u), true)) || absenderGestalt(punkte(einfach(u.text), true)))) ||
          plzImText(einfach(u.text))) {
        break;
      }
      // On a scan the letterhead above the window comes within that reach:
      // its line in larger type set off by more than two of the address's
      // lines, or a line of trades strung together with separators
      // ("Kabel - Leitungen - Installationsmaterial"), is none of the window's.
      if (u.ocr && ((u.h > 1.4 * letzte->h && letzte->y - u.y > 2.5 * letzte->h) ||
                    trennerZahl(punkte(adressTeil(u), true)) >= 2)) {
        break;
      }
      block.push_front(adressTeil(u));
      letzte = &u;
    }
    if (beschriftet) continue;
    const std::vector<std::string> zeilenDesBlocks(block.begin(), block.end());
    const rechnung::Beteiligter b = adresseLesen(zeilenDesBlocks);
    if (!b.name.empty() && (passt(m.anrede, trimmen(block.front())) || !b.strasse.empty())) {
      if (!erster) {
        erster = {b, &z, i};
        continue;
      }
      // A second address block lower in the same column: the upper one is the
      // letterhead (the seller's own address), the lower one the window.
      const bool briefkopfOben = daten.verkaeufer.name.empty() || klein(einfach(daten.verkaeufer.name)) == klein(einfach(erster->b.name));
      if (briefkopfOben && std::abs(z.teile.front().X - erster->z->teile.front().X) <= Fluchtweite) {
        if (daten.verkaeufer.name.empty()) {
          parteiSetzen("verkaeufer", erster->z, rechnung::GueteUnsicher, erster->b);
          felder["verkaeufer.name"].hinweis = "Aus dem Briefkopf übernommen – bitte prüfen.";
        }
        parteiSetzen("kaeufer", &z, rechnung::GueteWahrscheinlich, b);
        return;
      }
      break;
    }
  }
  if (erster) {
    parteiSetzen("kaeufer", erster->z, rechnung::GueteWahrscheinlich, erster->b);
  } else if (lieferung) {
    anschriftNebenLieferung(*lieferung);
  }
}

// A labelled delivery address at the left and, at its height right of the
// page's middle, an address without a label: that is the window (as French
// and Swiss letters place it), the buyer's billing address.
void leser::anschriftNebenLieferung(size_t lieferung) {
  const Muster& m = muster();
  const zeile& unten = zeilen[lieferung];
  for (size_t i = lieferung >= 2 ? lieferung - 2 : 0; i < zeilen.size() && i <= lieferung + 3; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != unten.seite) continue;
    for (const Teil& plzTeil : z.teile) {
      if (z.breite <= 0 || plzTeil.X <= 0.45 * z.breite || !passt(m.plzOrt, trimmen(plzTeil.Text))) continue;
      std::deque<std::string> block{std::string(trimmen(plzTeil.Text))};
      const zeile* letzte = &z;
      for (size_t k = i; k-- > 0 && block.size() < 7;) {
        const zeile& u = zeilen[k];
        if (u.seite != z.seite || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h)) break;
        const Teil* teil = nullptr;
        for (const Teil& t : u.teile) {
          if (std::abs(t.X - plzTeil.X) <= Fluchtweite) teil = &t;
        }
        if (!teil) continue;
        const std::string text = einfach(teil->Text);
        std::string rest;
        if (blockLabel(text, rest) || passt(m.lieferLabel, text) || text.find(':') != std::string::npos) break;
        block.push_front(text);
        letzte = &u;
      }
      const rechnung::Beteiligter b = adresseLesen(std::vector<std::string>(block.begin(), block.end()));
      if (b.name.empty() || b.strasse.empty()) continue;
      parteiSetzen("kaeufer", &z, rechnung::GueteWahrscheinlich, b);
      return;
    }
  }
}

// A party block written as a key-value list under its label: "Name:" (or
// "Firma:") with the name in the part behind it or behind the colon,
// "Anschrift:" with the address, its further lines in the value column, and
// other labels ("USt.-Id.-Nr.:", "Telefon:") passed over. Answers the name
// and address lines and the last line taken; nothing when the first labelled
// line below the party label is not the name's.
std::optional<std::pair<std::vector<std::string>, const zeile*>> leser::schluesselBlock(size_t i, size_t ende) const {
  const Muster& m = muster();
  const zeile& kopf = zeilen[i];
  const zeile* letzte = &kopf;
  std::vector<std::string> block;
  double wertX = -1;  // left edge of the value column
  auto wertVon = [](const zeile& u, std::string_view rest, double& x) {
    std::vector<std::string> teile;
    if (!trimmen(rest).empty()) teile.emplace_back(trimmen(rest));
    for (size_t p = 1; p < u.teile.size(); ++p) {
      if (x < 0 || teile.empty()) x = u.teile[p].X;
      teile.emplace_back(trimmen(u.teile[p].Text));
    }
    if (!trimmen(rest).empty()) x = u.teile.front().X;
    return verbinden(teile, " ");
  };
  for (size_t j = i + 1; j < ende && j <= i + 10; ++j) {
    const zeile& u = zeilen[j];
    if (u.seite != kopf.seite || u.y - letzte->y > 2.2 * std::max(u.h, letzte->h)) break;
    std::string rest;
    if (blockLabel(einfach(u.text), rest)) break;
    const std::string erster = ersterTeil(u);
    if (block.empty()) {
      auto t = suchen(m.nameLabel, erster);
      if (!t) return std::nullopt;
      double x = -1;
      const std::string name = einfach(wertVon(u, t->gruppe(1), x));
      if (name.empty()) return std::nullopt;
      wertX = x;
      block.push_back(name);
    } else if (auto a = suchen(m.anschriftLabel, erster)) {
      double x = -1;
      const std::string wert = einfach(wertVon(u, a->gruppe(1), x));
      if (!wert.empty()) block.push_back(wert);
    } else if (suchen(m.wertLabel, erster) && !kontaktzeile(erster)) {
      // Another labelled value of the party (identifier, contact person).
    } else if (wertX >= 0 && std::abs(u.teile.front().X - wertX) <= Fluchtweite) {
      block.push_back(einfach(u.text));  // a further line of the value column
    } else if (kontaktzeile(erster)) {
      block.push_back(einfach(u.text));
    } else {
      break;
    }
    letzte = &u;
  }
  if (block.empty()) return std::nullopt;
  return std::pair{std::move(block), letzte};
}

// A labelled block: a line that is only a party label (or the label, a colon
// and the name), the name on the next line, then the address up to an empty
// gap, the next label or a line that is clearly something else (a labelled
// value, a header label, an identifier or a long number, an IBAN, a date). Numbered or
// identifier lines between the label and the name ("Nummer: 4711") are passed
// over. Only roles still without a name are filled, and no value found by an
// earlier clue is replaced.
void leser::parteienAusBloecken(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  auto fremd = [&](const zeile& u, std::string_view text) {
    std::string rest;
    if (blockLabel(text, rest)) return true;
    if (kontaktzeile(text)) return false;
    return text.find(':') != std::string_view::npos || labelVorhanden(u).has_value() || passt(m.ustIdNr, text) ||
           passt(m.steuernummer, text) || passt(m.iban, text) || passt(m.datum, text) || langeZiffernfolge(text);
  };
  // A party label printed with the gap inside ("Ver käufer :") shows that
  // this document's names carry it too.
  bool gesperrt = false;
  for (size_t i = 0; i < ende && !gesperrt; ++i) {
    std::string rest;
    if (!zeilen[i].ocr) blockLabel(einfach(zeilen[i].text), rest, &gesperrt);
  }
  bool erledigt[2] = {!daten.verkaeufer.name.empty(), !daten.kaeufer.name.empty()};
  for (size_t i = 0; i < ende && !(erledigt[0] && erledigt[1]); ++i) {
    const zeile& z = zeilen[i];
    std::string name;
    std::vector<std::string> block;
    auto rolle = blockLabel(einfach(z.text), name);
    // The label in the line's first column, other columns beside it ("Bill
    // to | Invoice No. | 4711").
    if (!rolle && z.teile.size() > 1) rolle = blockLabel(einfach(adressTeil(z)), name);
    if (!rolle) {
      const std::string erster(trimmen(z.teile.front().Text));
      if (auto k = lieferLabelImTeil(erster)) rolle = blockLabel(einfach(erster.substr(0, *k)), name);
    }
    if (!rolle) continue;
    // The block stands in the label's column: parts of a column beside it
    // (a sidebar with the seller's data) on the same lines are no part of it.
    const double x0 = z.teile.front().X;
    // A delivery address beside it under its own heading ("RECHNUNGSADRESSE
    // | LIEFERADRESSE") ends the column where that heading begins, even
    // where a line of text runs across both blocks.
    double grenze = std::numeric_limits<double>::infinity();
    for (const Teil& t : z.teile) {
      const std::string text(trimmen(t.Text));
      const auto k = passt(m.lieferLabel, einfach(text)) ? std::optional<size_t>(0) : lieferLabelImTeil(text);
      if (!k) continue;
      const double x = t.B > 0 ? t.X + t.B * static_cast<double>(*k) / static_cast<double>(text.size()) : t.X;
      if (x > x0 + Fluchtweite) grenze = std::min(grenze, x);
    }
    if (std::isfinite(grenze) && passt(m.lieferLabel, name)) name.clear();
    auto inSpalte = [&](const zeile& u) {
      std::vector<std::string> teile;
      for (const Teil& t : u.teile) {
        if (t.X < x0 - Fluchtweite || (u.breite > 0 && t.X >= x0 + 0.4 * u.breite) || t.X >= grenze - Fluchtweite) continue;
        std::string text(trimmen(t.Text));
        if (t.B > 0 && t.X + t.B > grenze + Fluchtweite) {
          // The part runs on into the block beside: cut at the blank nearest the heading's x.
          const double ziel = (grenze - t.X) / t.B * static_cast<double>(text.size());
          size_t schnitt = std::string::npos;
          for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] == ' ' && (schnitt == std::string::npos ||
                                   std::abs(static_cast<double>(k) - ziel) < std::abs(static_cast<double>(schnitt) - ziel))) {
              schnitt = k;
            }
          }
          if (schnitt != std::string::npos) text = std::string(trimmen(text.substr(0, schnitt)));
        }
        teile.push_back(std::move(text));
      }
      return einfach(verbinden(teile, " "));
    };
    const size_t r = *rolle == "verkaeufer" ? 0 : 1;
    if (erledigt[r]) continue;

    // The name: the rest of the label line, else the first fitting line below.
    const zeile* letzte = &z;
    size_t j = i + 1;
    if (name.empty()) {
      if (auto kv = schluesselBlock(i, ende)) {
        block = std::move(kv->first);
        letzte = kv->second;
      }
    }
    if (!block.empty()) {
      name = block.front();
    } else if (name.empty()) {
      for (; j < ende && j <= i + 4; ++j) {
        const zeile& u = zeilen[j];
        const std::string text = inSpalte(u);
        if (u.seite != z.seite || u.y - letzte->y > 3 * std::max(u.h, letzte->h)) break;
        if (text.empty()) continue;
        std::string rest;
        if (blockLabel(text, rest)) break;
        // A line that OCR read with next to no confidence holds no name
        // that could be taken; the lines under it are none either.
        if (u.ocr && u.guete < 20) break;
        letzte = &u;
        if (fremd(u, text)) continue;
        name = text;
        ++j;
        break;
      }
    }
    if (name.empty() || !hatBuchstabe(name) || passt(m.plzOrt, name) || (block.empty() && fremd(z, name))) continue;

    // The address lines below the name, up to an empty gap.
    const bool schluesselwerte = !block.empty();
    if (!schluesselwerte) block.push_back(name);
    for (size_t bis = j + 8; !schluesselwerte && j < ende && j < bis; ++j) {
      const zeile& u = zeilen[j];
      const std::string text = inSpalte(u);
      if (u.seite != z.seite || u.y - letzte->y > 1.8 * std::max(u.h, letzte->h)) break;
      if (text.empty()) continue;
      if (fremd(u, text)) break;
      block.push_back(text);
      letzte = &u;
    }
    // Read as after a salutation: only the first line is the name, the lines
    // up to the street or postcode are its addition.
    block.insert(block.begin(), "Firma");
    rechnung::Beteiligter p = adresseLesen(block);
    const rechnung::Beteiligter& ziel = r == 0 ? daten.verkaeufer : daten.kaeufer;
    if (!ziel.strasse.empty() || !ziel.ort.empty()) p.strasse = p.ort = "";
    if (!ziel.email.empty()) p.email = "";
    if (!ziel.telefon.empty()) p.telefon = "";
    if (gesperrt) p.name = nameZusammenfuegen(p.name);
    parteiSetzen(*rolle, &z, rechnung::GueteWahrscheinlich, p);
    erledigt[r] = true;
  }
}

}  // namespace zelto::erkennung
