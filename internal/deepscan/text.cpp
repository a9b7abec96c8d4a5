// The redacted text, the blacked-out page image and the restore of an answer.
#include <png.h>
#include <re2/re2.h>
#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <map>

#include "internal/basis/format.h"
#include "internal/deepscan/deepscan.h"
#include "internal/erkennung/erkennung.h"

namespace zelto::deepscan {

namespace {

// The fixed patterns, compiled once. RE2's \w, \d, \s and \b are ASCII-only
// and ^/$ mean the ends of the whole text, as the patterns expect.
struct Muster {
  std::string name;
  RE2 re;
  explicit Muster(std::string n, const char* p) : name(std::move(n)), re(p) {}
};

const std::vector<std::unique_ptr<Muster>>& fundMuster() {
  // Built on first use and then shared. The list holds pointers because an RE2 can be neither
  // copied nor moved.
  static const auto liste = [] {
    std::vector<std::unique_ptr<Muster>> l;
    // After two letters and two digits come three to seven groups of four, each with an optional
    // blank, then up to three more characters: "DE00 0000 0000 0000 0000 00" is four groups and a
    // rest of two.
    l.push_back(std::make_unique<Muster>("IBAN", R"(\b[A-Z]{2}\d{2}(?: ?[0-9A-Z]{4}){3,7}(?: ?[0-9A-Z]{1,3})?\b)"));
    l.push_back(std::make_unique<Muster>("EMAIL", R"([\w.+\-]+@[\w\-]+(?:\.[\w\-]+)+)"));
    l.push_back(std::make_unique<Muster>("WEB", R"((?i)\b(?:https?://|www\.)[^\s,;]+)"));
    l.push_back(std::make_unique<Muster>("USTID", R"(\b(?:DE|AT) ?\d{9}\b)"));
    l.push_back(std::make_unique<Muster>("STEUERNR", R"(\b\d{2,3}/\d{3}/\d{4,5}\b)"));
    // Deliberately wide; TextAufbereiten drops matches by their digit count and by the character
    // before them.
    l.push_back(std::make_unique<Muster>(
        "TELEFON", R"((?:\+\d{2}[ ]?|\b0)\d{1,5}(?:[ ]?[/\-][ ]?|[ ])?\(?\d{2,}\)?(?:[ ]?[ /\-][ ]?\d{1,8}){0,3})"));
    // Umlauts are listed beside \w, which covers ASCII only. The street must be one word followed
    // by a house number, with an optional letter and range, as in "Musterweg 12a-14".
    l.push_back(std::make_unique<Muster>(
        "ANSCHRIFT",
        R"((?i)\b[A-ZÄÖÜ][\wäöüßÄÖÜ.\-]*(?:str\.|straße|strasse|weg|platz|allee|gasse|ring|damm|ufer|chaussee)[ ]{1,2}\d{1,4}[a-z]?(?:[ ]?[-/][ ]?\d{1,4}[a-z]?)?\b)"));
    return l;
  }();
  return liste;
}

// Group 1 is the name without the salutation, with up to two words before the last: "Herrn Dr. Max
// Muster" gives "Dr. Max Muster".
const RE2& personMuster() {
  static const RE2 re(
      R"(\b(?:Herrn?|Frau|Familie|Fam\.|Eheleute) {1,3}((?:[A-ZÄÖÜ][\wäöüßÄÖÜ\-]+\.? {1,2}){0,2}[A-ZÄÖÜ][\wäöüßÄÖÜ\-]+))");
  return re;
}
// Matches whole words only. A hit keeps namensWoerter from splitting the name, since words like
// "Stadt" or "Bank" would otherwise be replaced wherever they occur.
const RE2& organisationMuster() {
  static const RE2 re(
      R"((?i)\b(gmbh|mbh|ag|kg|ug|ohg|gbr|e\.\s?k\.?|e\.\s?v\.|ltd|inc|stadt|gemeinde|werke?|verein|verband|amt|kreis|schule|klinik|hotel|bank|sparkasse|genossenschaft|eg)\b)");
  return re;
}
// Words that must not become names of their own; "Und" at the start of a sentence would otherwise
// count as one. Dots are trimmed off before this test.
const RE2& titelMuster() {
  static const RE2 re(R"((?i)^(herrn?|frau|familie|fam|eheleute|firma|dr|prof|und)$)");
  return re;
}

bool leerzeichen(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Every run of white space as one blank, nothing at the ends.
std::string zusammenziehen(std::string_view s) {
  std::string aus;
  bool luecke = false;
  for (char c : s) {
    if (leerzeichen(c)) {
      luecke = true;
      continue;
    }
    if (luecke && !aus.empty()) aus += ' ';
    luecke = false;
    aus += c;
  }
  return aus;
}

// The result points into s and is valid only as long as its text.
std::string_view trimmen(std::string_view s, std::string_view zeichen) {
  auto a = s.find_first_not_of(zeichen);
  if (a == std::string_view::npos) return {};
  auto b = s.find_last_not_of(zeichen);
  return s.substr(a, b - a + 1);
}

// Code points of a text; invalid bytes count one each.
std::vector<int32_t> zeichenVon(std::string_view s) {
  std::vector<int32_t> cps;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t rest = static_cast<utf8proc_ssize_t>(s.size());
  while (rest > 0) {
    utf8proc_int32_t cp;
    auto n = utf8proc_iterate(p, rest, &cp);
    if (n <= 0) {
      // -1 marks a byte that is not valid UTF-8; grossKlein tests for it.
      cps.push_back(-1);
      n = 1;
    } else {
      cps.push_back(cp);
    }
    p += n;
    rest -= n;
  }
  return cps;
}

size_t laenge(std::string_view s) { return zeichenVon(s).size(); }

// Lowers by code point, so "Ä" and "ä" give the same key when duplicates are dropped. Invalid
// bytes are copied unchanged.
std::string klein(std::string_view s) {
  std::string aus;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t rest = static_cast<utf8proc_ssize_t>(s.size());
  while (rest > 0) {
    utf8proc_int32_t cp;
    auto n = utf8proc_iterate(p, rest, &cp);
    if (n <= 0) {
      aus += static_cast<char>(*p);
      n = 1;
    } else {
      utf8proc_uint8_t buf[4];
      auto m = utf8proc_encode_char(utf8proc_tolower(cp), buf);
      aus.append(reinterpret_cast<char*>(buf), static_cast<size_t>(m));
    }
    p += n;
    rest -= n;
  }
  return aus;
}

std::vector<std::string> woerter(std::string_view s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && leerzeichen(s[i])) ++i;
    size_t a = i;
    while (i < s.size() && !leerzeichen(s[i])) ++i;
    if (i > a) w.emplace_back(s.substr(a, i - a));
  }
  return w;
}

// art names the placeholder. With an underscore, such as "KAEUFER_NAME", it is used as it stands;
// without one it gets a running number.
struct kandidat {
  std::string wert, art;
};

// Values under three code points are dropped, as they would hit far too much of the text. This
// also swallows empty fields, so callers need not check them.
void sammeln(std::vector<kandidat>& k, std::string_view wert, std::string art) {
  std::string w = zusammenziehen(wert);
  if (laenge(w) > 2) k.push_back({std::move(w), std::move(art)});
}

// The capitalised words of a name that is no organisation, as kind "NAME".
void namensWoerter(std::vector<kandidat>& k, std::string_view wert) {
  if (zusammenziehen(wert).empty() || RE2::PartialMatch(std::string(wert), organisationMuster())) return;
  for (const auto& roh : woerter(wert)) {
    std::string wort(trimmen(roh, ",.;:()"));
    // "Dr. Anna Muster" yields "Anna" and "Muster", so that either is found alone elsewhere in the
    // text. "van" and "USA" fail grossKlein and stay.
    if (laenge(wort) > 2 && grossKlein(wort) && !RE2::FullMatch(wort, titelMuster())) sammeln(k, wort, "NAME");
  }
}

// The prefix matters beyond the placeholder: imBildSchwaerzen uses it to leave the seller visible
// in the image.
void partei(std::vector<kandidat>& k, const rechnung::Beteiligter& b, const std::string& wort) {
  sammeln(k, b.name, wort + "_NAME");
  sammeln(k, b.zusatz, wort + "_ZUSATZ");
  sammeln(k, b.ansprechpartner, wort + "_ANSPRECHPARTNER");
  sammeln(k, b.strasse, wort + "_STRASSE");
  if (!b.plz.empty() && !b.ort.empty()) sammeln(k, b.plz + " " + b.ort, wort + "_ORT");
  sammeln(k, b.ustIdNr, wort + "_USTID");
  sammeln(k, b.steuernummer, wort + "_STEUERNR");
  sammeln(k, b.email, wort + "_EMAIL");
  sammeln(k, b.telefon, wort + "_TELEFON");
}

size_t ziffern(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// Every match of `re` in `text`, in text order, with the start offset.
template <class F>
void jederTreffer(const RE2& re, const std::string& text, int gruppen, F f) {
  // Slot 0 is the whole match, hence one more than the groups. The views point into text, so f
  // must not change it.
  std::vector<re2::StringPiece> g(static_cast<size_t>(gruppen) + 1);
  size_t pos = 0;
  // The whole text is passed with a start position rather than a substring, so that ^ and \b are
  // judged by what really stands before pos.
  while (pos <= text.size() &&
         re.Match(text, pos, text.size(), RE2::UNANCHORED, g.data(), gruppen + 1)) {
    size_t anfang = static_cast<size_t>(g[0].data() - text.data());
    f(g, anfang);
    pos = anfang + g[0].size();
    // Without this step an empty match would be found at the same place forever.
    if (g[0].empty()) ++pos;
  }
}

// Writes the value as a JSON string and cuts off the outer quotes: a quote inside becomes \".
// Invalid UTF-8 is replaced instead of throwing.
std::string jsonInhalt(std::string_view s) {
  std::string j = Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
  return j.substr(1, j.size() - 2);
}

}  // namespace

// True for an upper-case letter followed by characters that lowering leaves unchanged. Digits and
// hyphens therefore pass, a second capital does not.
bool grossKlein(std::string_view wort) {
  auto cps = zeichenVon(wort);
  if (cps.size() < 2 || cps[0] < 0) return false;
  if (utf8proc_category(cps[0]) != UTF8PROC_CATEGORY_LU) return false;
  for (size_t i = 1; i < cps.size(); ++i)
    if (cps[i] >= 0 && utf8proc_tolower(cps[i]) != cps[i]) return false;
  return true;
}

// Concerns the image only; the text loses all these kinds. The whole kind is compared, so "USTID"
// stays visible but "KAEUFER_USTID" is painted over.
bool bildMuster::imBildSchwaerzen() const {
  if (art.starts_with("VERKAEUFER")) return false;
  return art != "BIC" && art != "WEB" && art != "IBAN" && art != "USTID" && art != "STEUERNR";
}

Json ZuJson(const Ersetzung& e) {
  Json j;
  j["platzhalter"] = e.platzhalter;
  j["original"] = e.original;
  j["art"] = e.art;
  j["anzahl"] = e.anzahl;
  return j;
}

// Rebuilds the page layout with blanks, 4.5 units of X to a column. A part at X = 90 belongs in
// column 20: from column 12 it gets 8 blanks, from column 25 just one to keep it apart. bytes
// counts the trimmed parts only, without page headings and padding.
std::string zeilentext(const std::vector<erkennung::Seite>& seiten, size_t* bytes) {
  std::string aus;
  size_t summe = 0;
  for (const auto& s : seiten) {
    aus += Format("=== Seite %d ===\n", s.Nr);
    for (const auto& z : s.Zeilen) {
      std::string zeile;
      int64_t spalte = 0;
      for (const auto& t : z.Teile) {
        // std::round takes halves away from zero, as the columns need.
        auto ziel = static_cast<int64_t>(std::round(t.X / 4.5));
        if (spalte < ziel) {
          zeile.append(static_cast<size_t>(ziel - spalte), ' ');
          spalte = ziel;
        } else if (spalte > 0) {
          zeile += ' ';
          ++spalte;
        }
        zeile += t.Text;
        // Columns count code points; counting bytes would shift everything after an umlaut.
        spalte += static_cast<int64_t>(laenge(t.Text));
        summe += trimmen(t.Text, " \t\n\r\f\v").size();
      }
      while (!zeile.empty() && zeile.back() == ' ') zeile.pop_back();
      aus += zeile;
      aus += '\n';
    }
  }
  if (bytes) *bytes = summe;
  return aus;
}

// Evaluates the unredacted pages locally, gathers values to hide from that result and from the
// patterns, then replaces them in the text. The patterns are kept for BildSchwaerzen, the pairs
// for Zurueck.
Ergebnis<Text> TextAufbereiten(const std::vector<erkennung::Seite>& seiten) {
  size_t bytes = 0;
  std::string text = zeilentext(seiten, &bytes);
  if (bytes < 50)
    return Fehlschlag(
        "Der Beleg enthält (fast) keinen Text – vermutlich ein Scan. Der Textmodus braucht ein PDF mit Textebene; "
        "für Scans den Modus „PDF komplett“ nehmen.");

  Text t;
  t.seiten = static_cast<int>(seiten.size());
  erkennung::Rohdaten r;
  r.Seiten = seiten;
  t.lokal = erkennung::Auswerten(r).daten;

  std::vector<kandidat> k;
  // The order decides the kind of a value found twice: the sort below is stable and the first one
  // wins. A phone number known as the seller's thus stays "VERKAEUFER_TELEFON" although the
  // pattern finds it again.
  partei(k, t.lokal.kaeufer, "KAEUFER");
  partei(k, t.lokal.verkaeufer, "VERKAEUFER");
  namensWoerter(k, t.lokal.kaeufer.name);
  namensWoerter(k, t.lokal.kaeufer.ansprechpartner);
  namensWoerter(k, t.lokal.verkaeufer.ansprechpartner);
  sammeln(k, t.lokal.zahlung.iban, "IBAN");
  sammeln(k, t.lokal.zahlung.bic, "BIC");
  sammeln(k, t.lokal.zahlung.kontoinhaber, "KONTOINHABER");
  jederTreffer(personMuster(), text, 1, [&](const std::vector<re2::StringPiece>& g, size_t) {
    std::string person(g[1].data(), g[1].size());
    sammeln(k, person, "PERSON");
    namensWoerter(k, person);
  });
  for (const auto& m : fundMuster()) {
    jederTreffer(m->re, text, 0, [&](const std::vector<re2::StringPiece>& g, size_t anfang) {
      std::string_view wert(g[0].data(), g[0].size());
      if (m->name == "TELEFON") {
        auto n = ziffern(wert);
        // Leaves the callback for this match only. Fewer than 7 or more than 15 digits are not
        // taken as a phone number.
        if (n < 7 || n > 15) return;
        if (anfang > 0) {
          char vor = text[anfang - 1];
          // Skips the tail of a larger number: in "3,0123 4567" the pattern finds "0123 4567", but
          // the comma before it rules it out.
          if (vor == ',' || vor == '.' || (vor >= '0' && vor <= '9')) return;
        }
      }
      sammeln(k, wert, m->name);
    });
  }
  // Longer values first, so that a value is replaced before those inside it.
  std::stable_sort(k.begin(), k.end(), [](const kandidat& a, const kandidat& b) { return a.wert.size() > b.wert.size(); });

  std::set<std::string> behandelt;
  std::map<std::string, int> zaehler;
  for (const auto& c : k) {
    if (!behandelt.insert(klein(c.wert)).second) continue;
    // Groups 1 and 2 take the neighbouring characters, which must be neither letter nor digit, and
    // the replacement puts them back. So "Weber" is not replaced inside "Webergasse". Unicode
    // classes are used because \b knows only ASCII.
    std::string muster = R"((?i)(^|[^\p{L}\p{N}]))";
    bool erstes = true;
    for (const auto& w : woerter(c.wert)) {
      // Any white space may stand between the words, so "12345 Musterstadt" is also found across
      // column padding or a line break.
      if (!erstes) muster += R"(\s+)";
      muster += RE2::QuoteMeta(w);
      erstes = false;
    }
    muster += R"(($|[^\p{L}\p{N}]))";
    RE2::Options o;
    o.set_log_errors(false);
    auto re = std::make_shared<const RE2>(muster, o);
    if (!re->ok()) continue;
    int64_t anzahl = 0;
    jederTreffer(*re, text, 0, [&](const std::vector<re2::StringPiece>&, size_t) { ++anzahl; });
    // Longer values are already replaced by now. One that occurred only inside them gets no
    // placeholder, no pattern and no number.
    if (anzahl == 0) continue;
    std::string name = c.art;
    // Gives "IBAN_1", "NAME_1", "NAME_2" and so on, counted per kind.
    if (name.find('_') == std::string::npos) name = Format("%s_%d", c.art, ++zaehler[c.art]);
    std::string platzhalter = "[" + name + "]";
    // A second pass catches an occurrence whose leading separator the one
    // before it took ("Anna,Anna").
    std::string ersatz = "\\1" + platzhalter + "\\2";
    RE2::GlobalReplace(&text, *re, ersatz);
    RE2::GlobalReplace(&text, *re, ersatz);
    t.muster.push_back({re, c.art});
    t.ersetzungen.push_back({platzhalter, c.wert, c.art, anzahl});
  }
  t.text = std::move(text);
  return t;
}

namespace {

// kopf must be zeroed before libpng's simplified calls use it; the braces see to that.
struct PngBild {
  png_image kopf{};
  std::vector<png_byte> pixel;
};

}  // namespace

Ergebnis<> Text::BildSchwaerzen(std::string_view png, const erkennung::Seite& seite) {
  PngBild b;
  b.kopf.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&b.kopf, png.data(), png.size()))
    return Fehlschlag(Fehlerf("Seitenbild nicht lesbar: %w", Fehler(b.kopf.message)));
  // Asks for four bytes a pixel whatever the file holds. It must come before PNG_IMAGE_SIZE, which
  // computes from the format, and malen relies on it for its offsets.
  b.kopf.format = PNG_FORMAT_RGBA;
  b.pixel.resize(PNG_IMAGE_SIZE(b.kopf));
  if (!png_image_finish_read(&b.kopf, nullptr, b.pixel.data(), 0, nullptr)) {
    Fehler f(b.kopf.message);
    png_image_free(&b.kopf);
    return Fehlschlag(Fehlerf("Seitenbild nicht lesbar: %w", f));
  }
  // Written as a negation so that NaN is refused too; the width is a divisor next.
  if (!(seite.Breite > 0)) return Fehlschlag("Seitenbreite unbekannt");
  const int64_t breite = b.kopf.width, hoehe = b.kopf.height;
  const double s = static_cast<double>(breite) / seite.Breite;
  int zeilen = 0;
  // Paints an opaque grey box from a to e with 3 units to spare on either side, from 1.1 heights
  // above z.Y to 0.35 below. With s = 2, a = 100, e = 150, Y = 200 and H = 10 it covers x 194 to
  // 306 and y 378 to 407. A line without a height counts as 10.
  auto malen = [&](double a, double e, const erkennung::Zeile& z) {
    double h = z.H > 0 ? z.H : 10;
    auto x0 = static_cast<int64_t>((a - 3) * s), x1 = static_cast<int64_t>((e + 3) * s + 1);
    auto y0 = static_cast<int64_t>((z.Y - 1.1 * h) * s), y1 = static_cast<int64_t>((z.Y + 0.35 * h) * s + 1);
    // Clipping to the image keeps the pixel index below within the buffer; the upper bounds are
    // exclusive.
    x0 = std::max<int64_t>(x0, 0), y0 = std::max<int64_t>(y0, 0);
    x1 = std::min(x1, breite), y1 = std::min(y1, hoehe);
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x) {
        auto* p = &b.pixel[static_cast<size_t>((y * breite + x) * 4)];
        p[0] = p[1] = p[2] = 0x55;
        p[3] = 0xFF;
      }
  };
  auto findet = [&](const std::string& probe) {
    for (const auto& m : muster)
      if (m.imBildSchwaerzen() && RE2::PartialMatch(probe, *m.re)) return true;
    return false;
  };
  for (const auto& z : seite.Zeilen) {
    if (z.Teile.empty()) continue;
    bool getroffen = false;
    for (const auto& t : z.Teile) {
      if (findet(" " + t.Text + " ")) {
        malen(t.X, t.X + t.B, z);
        getroffen = true;
      }
    }
    if (getroffen) {
      ++zeilen;
      continue;
    }
    // A value can be spread over several parts, such as postcode and town. Joined by blanks they
    // match, but the hit does not tell which parts it covers, so the line is painted from its
    // leftmost to its rightmost edge.
    std::string probe = " ";
    double links = z.Teile[0].X, rechts = z.Teile[0].X + z.Teile[0].B;
    for (size_t i = 0; i < z.Teile.size(); ++i) {
      if (i) probe += ' ';
      probe += z.Teile[i].Text;
      links = std::min(links, z.Teile[i].X);
      rechts = std::max(rechts, z.Teile[i].X + z.Teile[i].B);
    }
    probe += ' ';
    if (findet(probe)) {
      malen(links, rechts, z);
      ++zeilen;
    }
  }
  png_image aus{};
  aus.version = PNG_IMAGE_VERSION;
  aus.width = b.kopf.width;
  aus.height = b.kopf.height;
  aus.format = PNG_FORMAT_RGBA;
  png_alloc_size_t groesse = 0;
  // The first call only measures, the second writes. groesse may change in the writing, hence the
  // resize.
  if (!png_image_write_get_memory_size(aus, groesse, 0, b.pixel.data(), 0, nullptr))
    return Fehlschlag(Fehlerf("Seitenbild: %w", Fehler(aus.message)));
  std::string neu(groesse, '\0');
  if (!png_image_write_to_memory(&aus, neu.data(), &groesse, 0, b.pixel.data(), 0, nullptr))
    return Fehlschlag(Fehlerf("Seitenbild: %w", Fehler(aus.message)));
  neu.resize(groesse);
  // Set only once everything has worked, so a failure leaves the earlier image and count alone.
  bild = std::move(neu);
  geschwaerzt = zeilen;
  return {};
}

// One pass per placeholder, going on behind each hit. The closing bracket keeps "[NAME_1]" from
// matching within "[NAME_10]". Values go in escaped, so the answer stays readable as JSON; a
// placeholder the model has altered is left as it is.
std::string Text::Zurueck(std::string_view antwort) const {
  std::string aus(antwort);
  for (const auto& e : ersetzungen) {
    std::string wert = jsonInhalt(e.original);
    std::string neu;
    size_t pos = 0;
    for (size_t f; (f = aus.find(e.platzhalter, pos)) != std::string::npos; pos = f + e.platzhalter.size()) {
      neu.append(aus, pos, f - pos);
      neu += wert;
    }
    neu.append(aus, pos);
    aus = std::move(neu);
  }
  return aus;
}

}  // namespace zelto::deepscan
