// Repair of an unfit original without touching what the pages show: LZW
// streams and LZW inline images are compressed again with Flate, and simple
// fonts without their program get the same or a metric-compatible TrueType
// font embedded. Every other fault of the preflight stays for the page-image
// road.
#include <qpdf/QPDFObjectHandle.hh>
#include <re2/re2.h>

#include <charconv>
#include <exception>
#include <set>

#include "internal/basis/format.h"
#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfa/schrift.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfa {

namespace {

// The texts are gathered in a set, so each appears once however many streams or images were
// rewritten.
const std::string kStromText = "LZW-komprimierte Inhalte mit Flate neu komprimiert (pixelgleich).";
const std::string kInlineText = "LZW-komprimierte Inline-Bilder mit Flate neu komprimiert (pixelgleich).";

// The narrow set bounds tokens and the operators BI and EI; weiss adds the form feed and is used
// around ID, for trimming and for splitting the filter list.
bool leer(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool weiss(char c) { return leer(c) || c == '\f'; }

// In Latin-1 mode each byte counts as one character, so a header with bytes that are no valid
// UTF-8 can still be matched.
RE2::Options latin1() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}
// The word boundary lets /LZW and /LZWDecode match but not a longer name that merely begins that
// way. The pattern is compiled once, at the first call.
bool nenntLZW(std::string_view kopf) {
  static const RE2 lzw(R"(/(?:LZW|LZWDecode)\b)", latin1());
  return RE2::PartialMatch(re2::StringPiece(kopf.data(), kopf.size()), lzw);
}

// Short and long names both lead to the long one, because the scratch stream in inlineEntpacken
// needs the names that streams use. Filters missing from the table, such as DCT, make inlineKopf
// refuse the image. The transparent comparison allows a lookup by string_view.
const std::map<std::string, std::string, std::less<>>& filterKuerzel() {
  static const std::map<std::string, std::string, std::less<>> t = {
      {"A85", "ASCII85Decode"}, {"ASCII85Decode", "ASCII85Decode"},   {"AHx", "ASCIIHexDecode"},
      {"ASCIIHexDecode", "ASCIIHexDecode"}, {"LZW", "LZWDecode"},     {"LZWDecode", "LZWDecode"},
      {"Fl", "FlateDecode"},    {"FlateDecode", "FlateDecode"},       {"RL", "RunLengthDecode"},
      {"RunLengthDecode", "RunLengthDecode"}};
  return t;
}

std::string trimmen(std::string_view s) {
  size_t a = 0, e = s.size();
  while (a < e && weiss(s[a])) ++a;
  while (e > a && weiss(s[e - 1])) --e;
  return std::string(s.substr(a, e - a));
}

// Splits at white space only. "/A85 /LZW" gives two parts, but "/A85/LZW" stays one, which the
// filter table then does not know.
std::vector<std::string> teilen(std::string_view s) {
  std::vector<std::string> teile;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && weiss(s[i])) ++i;
    size_t a = i;
    while (i < s.size() && !weiss(s[i])) ++i;
    if (i > a) teile.emplace_back(s.substr(a, i - a));
  }
  return teile;
}

// from_chars accepts no leading plus sign, so it is taken off first. The whole text must be a
// number that fits: "12" gives 12, while "1.5", an empty text or an overflow gives nothing.
std::optional<long long> ganzzahl(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

namespace detail {

// The end marker "~>" is not written; callers add it themselves.
std::string ascii85(std::string_view d) {
  std::string aus;
  aus.reserve(d.size() / 4 * 5 + 5);
  for (size_t i = 0; i < d.size(); i += 4) {
    size_t n = std::min<size_t>(4, d.size() - i);
    uint32_t w = 0;
    // A last group of fewer than four bytes is filled up with zeros on the right.
    for (size_t k = 0; k < 4; ++k) w = (w << 8) | (k < n ? static_cast<uint8_t>(d[i + k]) : 0u);
    // The short form z stands for four real zero bytes. A shorter final group of zeros must be
    // written out, or it would decode to four bytes.
    if (n == 4 && w == 0) {
      aus += 'z';
      continue;
    }
    char g[5];
    // The digits come out lowest first, so the group is filled from its end.
    for (int k = 4; k >= 0; --k) {
      g[k] = static_cast<char>('!' + w % 85);
      w /= 85;
    }
    // A group of n bytes takes n + 1 characters, which tells the decoder how many bytes to drop.
    // The single byte "A" becomes 0x41000000, whose first two digits are 20 and 75, written "5l".
    aus.append(g, n + 1);
  }
  return aus;
}

Ergebnis<std::string> pdfFlate(std::string_view daten) { return pdfwerk::Flate(daten); }

// Returns the position of the B of the next BI operator at or after start, or -1. The start must
// lie outside a string, because the scan assumes it begins in plain content.
long naechstesBI(std::string_view c, size_t start) {
  // Strings, hex strings and comments are stepped over: letters BI inside a
  // text shown with Tj start no image.
  size_t i = start;
  while (i + 1 < c.size()) {
    char b = c[i];
    if (b == '(') {
      // Parentheses may nest inside a string, so their depth is counted; in "(a (b) BI)" the
      // string ends only at the last one.
      int tiefe = 1;
      ++i;
      while (i < c.size() && tiefe > 0) {
        // A backslash takes the next character with it, so an escaped parenthesis does not change
        // the depth.
        if (c[i] == '\\') {
          i += 2;
          continue;
        }
        if (c[i] == '(') ++tiefe;
        if (c[i] == ')') --tiefe;
        ++i;
      }
      continue;
    }
    if (b == '%') {
      while (i < c.size() && c[i] != '\n' && c[i] != '\r') ++i;
      continue;
    }
    if (b == '<' && c[i + 1] != '<') {
      // A hex string without its closing bracket swallows the rest, and the search ends with -1.
      size_t e = c.find('>', i);
      i = e == std::string_view::npos ? c.size() : e + 1;
      continue;
    }
    // BI counts only at the start or after white space, and only with white space or a slash
    // behind it. In "xBI /a BI/b" the first is part of a word and the second, at 7, is found. A BI
    // at the very end starts nothing.
    if (b == 'B' && c[i + 1] == 'I' && (i == 0 || leer(c[i - 1])) && i + 2 < c.size() &&
        (leer(c[i + 2]) || c[i + 2] == '/'))
      return static_cast<long>(i);
    ++i;
  }
  return -1;
}

// Cuts an image header into tokens, keeping an array or a dictionary whole. Without a closing
// bracket such a token runs to the end of the header.
std::vector<std::string> inlineTokens(std::string_view s) {
  std::vector<std::string> t;
  size_t i = 0, n = s.size();
  while (i < n) {
    if (leer(s[i])) {
      ++i;
      continue;
    }
    size_t a = i, e;
    if (s[i] == '[') {
      e = s.find(']', i);
      e = e == std::string_view::npos ? n : e + 1;
    } else if (s.substr(i, 2) == "<<") {
      e = s.find(">>", i);
      e = e == std::string_view::npos ? n : e + 2;
    } else {
      // Starting one character further takes in the leading slash of a name and makes sure that
      // the loop advances. A token also ends where a new name, array or dictionary begins, so "/W
      // 10/H" gives three tokens without a blank before /H.
      e = i + 1;
      while (e < n && !leer(s[e]) && s[e] != '/' && s[e] != '[' && s[e] != '<') ++e;
    }
    t.emplace_back(s.substr(a, e - a));
    i = e;
  }
  return t;
}

// Splits a header into its filter chain, its decode parameters and the remaining entries. Filter
// and parameters are left out of rest because the rewritten image gets its own filter and its data
// is already decoded.
Ergebnis<InlineKopf> inlineKopf(std::string_view kopf) {
  InlineKopf k;
  auto t = inlineTokens(kopf);
  std::vector<std::string> zeilen;
  // Tokens are read as pairs of key and value; a last key without a value is dropped.
  for (size_t i = 0; i + 1 < t.size(); i += 2) {
    const std::string &schl = t[i], &wert = t[i + 1];
    if (schl == "/F" || schl == "/Filter") {
      std::string_view v = wert;
      while (!v.empty() && (v.front() == '[' || v.front() == ']')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == '[' || v.back() == ']')) v.remove_suffix(1);
      for (auto& teil : teilen(v)) {
        std::string_view name = teil;
        if (name.starts_with('/')) name.remove_prefix(1);
        auto it = filterKuerzel().find(name);
        if (it == filterKuerzel().end())
          return Fehlschlag(Fehlerf("%w: Filter %s im Inline-Bild", errNichtReparierbar, teil));
        k.filter.push_back(it->second);
      }
    } else if (schl == "/DP" || schl == "/DecodeParms") {
      // The result holds a single set of parameters, so an array with one set per filter cannot be
      // represented and is refused.
      if (wert.starts_with('[')) return Fehlschlag(Fehlerf("%w: mehrere DecodeParms im Inline-Bild", errNichtReparierbar));
      std::string_view v = wert;
      if (v.starts_with("<<")) v.remove_prefix(2);
      if (v.ends_with(">>")) v.remove_suffix(2);
      auto p = inlineTokens(v);
      // Only whole numbers are kept. In "/Predictor 12 /X /Y" the pair /X /Y is passed over.
      for (size_t j = 0; j + 1 < p.size(); j += 2)
        if (auto z = ganzzahl(p[j + 1])) k.parameter[p[j].starts_with('/') ? p[j].substr(1) : p[j]] = *z;
    } else {
      // Other entries keep their order and the wording of their values, so the image is described
      // as before.
      zeilen.push_back(schl + " " + wert);
    }
  }
  for (auto& z : zeilen) k.rest += (k.rest.empty() ? "" : "\n") + z;
  return k;
}

Ergebnis<std::string> inlineEntpacken(std::string_view daten, const std::vector<std::string>& filter,
                                      const std::map<std::string, long long>& parameter) {
  // qpdf decodes only streams; the image data goes through a scratch one.
  try {
    QPDF q;
    q.emptyPDF();
    auto strom = QPDFObjectHandle::newStream(&q, std::string(daten));
    auto filterListe = QPDFObjectHandle::newArray(), parmListe = QPDFObjectHandle::newArray();
    // The parameter array runs parallel to the filter array, with a null wherever a filter takes
    // none. For AHx before LZW it becomes null followed by the dictionary.
    for (size_t i = 0; i < filter.size(); ++i) {
      filterListe.appendItem(QPDFObjectHandle::newName("/" + filter[i]));
      bool mit = i + 1 == filter.size() || filter[i] == "LZWDecode" || filter[i] == "FlateDecode";
      if (mit && !parameter.empty()) {
        auto d = QPDFObjectHandle::newDictionary();
        for (auto& [s, w] : parameter) d.replaceKey("/" + s, QPDFObjectHandle::newInteger(w));
        parmListe.appendItem(d);
      } else {
        parmListe.appendItem(QPDFObjectHandle::newNull());
      }
    }
    strom.getDict().replaceKey("/Filter", filterListe);
    strom.getDict().replaceKey("/DecodeParms", parmListe);
    return pdfwerk::Entpacken(strom);
  } catch (const std::exception& e) {
    // An exception from qpdf becomes an ordinary error, so callers deal with one kind of failure.
    return Fehlschlag(Fehler(e.what()));
  }
}

// Rewrites the inline images that name LZW and copies all else byte for byte. An image that cannot
// be decoded fails the whole call, while a header without ID or data without EI merely ends the
// search and keeps the rest as it was.
Ergebnis<InlineErgebnis> inlineBilderUmschreiben(std::string_view c) {
  InlineErgebnis r;
  // suche is where the next BI is looked for, kopie the first byte not yet copied. An image
  // without LZW moves suche alone, so its bytes go out unchanged with the next piece copied.
  size_t suche = 0, kopie = 0;
  while (true) {
    long bi = naechstesBI(c, suche);
    if (bi < 0) break;
    size_t hinterBI = static_cast<size_t>(bi) + 2;
    // The operator ID: after white space, ">" or "]" (or right at the start
    // of the header), followed by one white-space character.
    size_t id = std::string_view::npos;
    for (size_t p = hinterBI; p + 2 < c.size(); ++p) {
      if (c[p] != 'I' || c[p + 1] != 'D' || !weiss(c[p + 2])) continue;
      if (p == hinterBI || weiss(c[p - 1]) || c[p - 1] == '>' || c[p - 1] == ']') {
        id = p;
        break;
      }
    }
    if (id == std::string_view::npos) break;
    std::string_view kopf = c.substr(hinterBI, id - hinterBI);
    // Two letters and exactly one white-space character are stepped over; a further such byte
    // already belongs to the data.
    size_t datenStart = id + 3;
    bool lzw = false;
    size_t ende = detail::inlineBildEnde(c, hinterBI, lzw);
    if (ende == std::string_view::npos) ende = c.size();
    // Looks backwards from the end of the image, so the last EI before it is taken and not the
    // same two letters within the data.
    size_t ei = ende >= 2 ? c.rfind("EI", ende - 2) : std::string_view::npos;
    if (ei == std::string_view::npos || ei < datenStart || datenStart >= ende) break;
    if (!nenntLZW(kopf)) {
      suche = ende;
      continue;
    }
    auto k = inlineKopf(kopf);
    if (!k) return Fehlschlag(k.error());
    size_t datenEnde = ei;
    while (datenEnde > datenStart && leer(c[datenEnde - 1])) --datenEnde;
    auto roh = inlineEntpacken(c.substr(datenStart, datenEnde - datenStart), k->filter, k->parameter);
    if (!roh) return Fehlschlag(Fehlerf("Inline-Bild: %w", roh.error()));
    auto flate = pdfFlate(*roh);
    if (!flate) return Fehlschlag(flate.error());
    // The copied piece reaches up to and including BI, so the new header continues directly behind
    // it.
    r.inhalt.append(c.substr(kopie, hinterBI - kopie));
    r.inhalt += '\n';
    r.inhalt += trimmen(k->rest);
    // ASCII85 produces no white space, so no EI set off by white space can turn up within the new
    // data.
    r.inhalt += "\n/F [/A85 /Fl]\nID ";
    r.inhalt += ascii85(*flate);
    r.inhalt += "~>\nEI";
    // Both positions move behind EI, and whatever followed the operator is copied later as it
    // stood.
    kopie = suche = ei + 2;
    ++r.anzahl;
  }
  // With no image rewritten kopie is still 0, so the whole input comes back.
  r.inhalt.append(c.substr(std::min(kopie, c.size())));
  return r;
}

bool eingebettet(QPDF&, QPDFObjectHandle font) {
  auto fd = pdfwerk::Dict(font, "/FontDescriptor");
  return fd.isDictionary() && (fd.hasKey("/FontFile") || fd.hasKey("/FontFile2") || fd.hasKey("/FontFile3"));
}

namespace {
// Font objects that some resource dictionary lists under a used name. The
// resources of a page are usually a direct dictionary inside the page, so
// a "Resources" entry is looked into as well.
void eintragen(QPDFObjectHandle fonts, const std::set<std::string>& benutzt, std::set<QPDFObjGen>& aus) {
  if (!fonts.isDictionary()) return;
  // A font written directly into the dictionary has no object number and cannot be listed. Names
  // come with their slash, which the set of used names does not have.
  for (auto& [name, wert] : fonts.ditems())
    if (wert.isIndirect() && benutzt.contains(name.substr(1))) aus.insert(wert.getObjGen());
}
}  // namespace

// Matches by resource name across the whole document, not page by page. If one page uses F1, the
// fonts called F1 in other resource dictionaries count as used too, so a font is rather taken for
// used than overlooked.
std::set<QPDFObjGen> benutzteSchriftObjekte(QPDF& q, const std::set<std::string>& benutzt) {
  std::set<QPDFObjGen> aus;
  for (auto& o : q.getAllObjects()) {
    try {
      if (!o.isDictionary() && !o.isStream()) continue;
      auto d = o.isStream() ? o.getDict() : o;
      eintragen(pdfwerk::Dict(d, "/Font"), benutzt, aus);
      auto res = pdfwerk::Dict(d, "/Resources");
      // Indirect resources come up as an object of their own in this loop, so only direct ones are
      // opened from here.
      if (res.isDictionary() && !res.isIndirect()) eintragen(pdfwerk::Dict(res, "/Font"), benutzt, aus);
    } catch (const std::exception&) {
    }
  }
  return aus;
}

bool schriftBenutzt(QPDF& q, int objekt, const std::set<std::string>& benutzt) {
  for (auto& og : benutzteSchriftObjekte(q, benutzt))
    if (og.getObj() == objekt) return true;
  return false;
}

}  // namespace detail

Ergebnis<Reparatur> Reparieren(std::string_view pdf) {
  // All the repair decodes, the structure included, shares one budget; a
  // stream beyond it refuses the file.
  pdfwerk::Entpacker entpacker;
  // The cause is wrapped with %w, so a caller can still recognise ErrZuGross behind the sentence
  // meant for the reader.
  auto zuGross = [](const Fehler& f) {
    return Fehlschlag(Fehlerf("Die Datei enthält Daten, die entpackt zu groß sind, und wird nicht bearbeitet (%w).", f));
  };
  auto gelesen = pdfwerk::Lesen(pdf, &entpacker);
  if (!gelesen) return gelesen.error().Ist(pdfwerk::ErrZuGross) ? zuGross(gelesen.error()) : Fehlschlag(gelesen.error());
  QPDF& q = **gelesen;
  std::set<std::string> texte;
  try {
    std::set<std::string> benutzt;
    detail::Inhaltsbefund befund;
    detail::benutzteSchriften(q, benutzt, nullptr, &befund, &entpacker);
    // The font search reports an overrun through the findings and not as an error, so it has to be
    // asked for here, before the names it gathered are used.
    if (befund.zuGross) return zuGross(Fehler("Schriftsuche", pdfwerk::ErrZuGross));
    // The list is fixed before anything changes, so objects created by the embedding below are not
    // visited themselves.
    std::vector<QPDFObjectHandle> objekte;
    for (auto& o : q.getAllObjects())
      if (o.getObjGen().getObj() != 0) objekte.push_back(o);

    for (auto& o : objekte) {
      if (!o.isStream()) continue;
      auto d = o.getDict();
      std::optional<std::string> inhalt;
      bool neu = false;
      auto filter = d.getKey("/Filter");
      // A single filter and an array are brought into one form. Without /Filter the list holds a
      // null, which is no name and so no LZW.
      std::vector<QPDFObjectHandle> kette = filter.isArray() ? filter.getArrayAsVector() : std::vector{filter};
      bool lzw = std::any_of(kette.begin(), kette.end(),
                             [](auto& f) { return f.isName() && f.getName() == "/LZWDecode"; });
      if (lzw) {
        auto daten = entpacker.Entnehmen(o);
        if (!daten && daten.error().Ist(pdfwerk::ErrZuGross)) return zuGross(daten.error());
        if (!daten) return Fehlschlag(Fehlerf("LZW-Strom %d: %w", o.getObjectID(), daten.error()));
        inhalt = std::move(*daten);
        neu = true;
        texte.insert(kStromText);
      }
      std::string typ = pdfwerk::Name(d, "/Type"), sub = pdfwerk::Name(d, "/Subtype");
      // These streams hold no page operators, so the letters BI in them mean nothing. They are
      // left out of the search for inline images only; if they are LZW themselves, they have
      // already been marked for rewriting above.
      if (!(typ == "XRef" || typ == "ObjStm" || typ == "Metadata" || typ == "EmbeddedFile" || sub == "Image" ||
            d.hasKey("/Length1"))) {
        // A stream decoded for its LZW filter is not decoded again, which would charge the shared
        // budget twice. A stream that fails to decode here for another reason than its size is
        // left as it is.
        if (!inhalt) {
          auto daten = entpacker.Entnehmen(o);
          if (daten) inhalt = std::move(*daten);
          else if (daten.error().Ist(pdfwerk::ErrZuGross)) return zuGross(daten.error());
        }
        // A quick search spares most of the work; whether the letters are an operator is decided
        // in the rewriting.
        if (inhalt && inhalt->find("BI") != std::string::npos) {
          auto um = detail::inlineBilderUmschreiben(*inhalt);
          if (!um) return Fehlschlag(um.error());
          if (um->anzahl > 0) {
            inhalt = std::move(um->inhalt);
            neu = true;
            texte.insert(kInlineText);
          }
        }
      }
      // qpdf cannot encode LZW or ASCII85, so every stream written anew
      // carries Flate alone; the decoded content is the same.
      if (neu)
        o.replaceStreamData(pdfwerk::Flate(*inhalt), QPDFObjectHandle::newName("/FlateDecode"),
                            QPDFObjectHandle::newNull());
    }

    // Filled at the first font without a source, since going through all objects is needed in that
    // case alone.
    std::optional<std::set<QPDFObjGen>> benutzteObjekte;
    for (auto& o : objekte) {
      if (!o.isDictionary() || pdfwerk::Name(o, "/Type") != "Font") continue;
      std::string sub = pdfwerk::Name(o, "/Subtype");
      if (sub != "TrueType" && sub != "Type1" && sub != "MMType1") continue;
      if (detail::eingebettet(q, o)) continue;
      auto basis = o.getKey("/BaseFont");
      // A font without a usable /BaseFont gets an empty name and goes through the same search.
      std::string name = detail::schriftname(basis.isName() ? basis.getName().substr(1) : "");
      auto quelle = detail::quelleFuer(name);
      if (!quelle) {
        if (!benutzteObjekte) benutzteObjekte = detail::benutzteSchriftObjekte(q, benutzt);
        // An unembedded font that shows nothing may stay. One that is used ends the repair,
        // because its text would still lack a program.
        if (benutzteObjekte->contains(o.getObjGen()))
          return Fehlschlag(Fehlerf("%w: keine Ersatzschrift für „%s“", errNichtReparierbar, name));
        continue;
      }
      auto e = detail::schriftEinbetten(q, o, quelle->name, quelle->daten, quelle->fett, quelle->kursiv, quelle->serif,
                                        quelle->mono);
      if (!e) return Fehlschlag(Fehlerf("Schrift „%s“: %w", name, e.error()));
      // Two font objects with the same plain name give the same line and so appear once, as for
      // Arial and ABCDEF+Arial.
      texte.insert((quelle->art == "system" ? "Nicht eingebettete Schrift aus den installierten Schriften eingebettet: "
                                            : "Nicht eingebettete Schrift durch maßgleiche freie Schrift ersetzt und "
                                              "eingebettet: ") +
                   name + " \u2192 " + quelle->name + ".");
    }
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
  // The bare error says that there was nothing to do. Refusals with a reason wrap it, which lets a
  // caller tell the two apart.
  if (texte.empty()) return Fehlschlag(errNichtReparierbar);
  auto geschrieben = pdfwerk::Schreiben(q);
  if (!geschrieben) return Fehlschlag(geschrieben.error());
  // The set hands its texts over in sorted order, so the report does not depend on the order of
  // the objects.
  return Reparatur{std::move(*geschrieben), {texte.begin(), texte.end()}};
}

}  // namespace zelto::pdfa
