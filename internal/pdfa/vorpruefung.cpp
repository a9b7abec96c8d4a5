// The preflight: a fast structural test of objects and content streams for
// what adding the XML and the metadata cannot make PDF/A-3 conformant. It is
// no full validation; it decides between setting up the original and
// building the hybrid from page images.
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <set>

#include "internal/basis/format.h"
#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfa {

namespace {

const std::map<std::string, std::string, std::less<>>& verboteneAktionen() {
  static const std::map<std::string, std::string, std::less<>> tabelle = {
      {"JavaScript", "JavaScript"},
      {"Launch", "Programmstart"},
      {"Sound", "Ton"},
      {"Movie", "Film"},
      {"ResetForm", "Formular zurücksetzen"},
      {"ImportData", "Datenimport"},
      {"Hide", "Ausblenden"},
      {"SetOCGState", "Ebenenumschaltung"},
      {"Rendition", "Medienwiedergabe"},
      {"Trans", "Übergang"},
      {"GoTo3DView", "3D-Ansicht"},
  };
  return tabelle;
}

RE2::Options latin1() {
  // Content streams are bytes, not UTF-8.
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}

struct Muster {
  RE2 cmyk{R"((?:^|[\t\n\f\r \]])(?:[+-]?[0-9.]+[\t\n\f\r ]+){4}[kK](?:[\t\n\f\r ]|$))", latin1()};
  RE2 idStart{R"((?:^|[\t\n\f\r >\]])(ID)[\t\n\f\r ])", latin1()};
  RE2 eiEnde{R"([\t\n\f\r >~](EI)(?:[\t\n\f\r ]|$))", latin1()};
  RE2 lzw{R"(/(?:LZW|LZWDecode)\b)", latin1()};
  RE2 a85{R"(/(?:A85|ASCII85Decode)\b)", latin1()};
  RE2 ahx{R"(/(?:AHx|ASCIIHexDecode)\b)", latin1()};
};
const Muster& muster() {
  static const Muster m;
  return m;
}

const std::string kUnlesbar = "Die PDF-Datei lässt sich technisch nicht vollständig lesen.";
const std::string kLZW = "Die Datei verwendet die in PDF/A unzulässige LZW-Komprimierung.";
const std::string kZuGross =
    "Die Datei enthält Daten, die entpackt zu groß sind, und wird nicht weiter geprüft.";
const std::string kSignaturHinweis =
    "Das Original ist digital signiert. Jede E-Rechnungs-Ausgabe verändert die Datei; die Signatur gilt dann nicht "
    "mehr. Das signierte Original bleibt unverändert im Archiv.";

struct Sammler {
  std::set<std::string> gruende, anpassungen;
  void grund(std::string s) { gruende.insert(std::move(s)); }
  void anpassung(std::string s) { anpassungen.insert(std::move(s)); }
};

bool istLeer(unsigned char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool istTrenner(unsigned char c) {
  switch (c) {
    case ' ': case '\t': case '\r': case '\n': case '\f': case '/': case '[': case ']': case '(': case ')':
    case '<': case '>': case '{': case '}': case '%':
      return true;
    default:
      return false;
  }
}

// The PDF/A output intent and the colour space of its profile ("RGB ",
// "CMYK", "GRAY", "Lab " … as the profile's header names it; empty when
// there is no readable profile).
struct Ausgabebedingung {
  bool vorhanden = false;
  std::string raum;
  std::string klasse;  // "prtr", "mntr" …, empty like `raum`
  bool cmykErlaubt() const { return vorhanden && (raum.empty() || raum == "CMYK"); }
  // Without an intent the set-up adds an sRGB one.
  bool rgbErlaubt() const { return !vorhanden || raum.empty() || raum == "RGB "; }
};

Ausgabebedingung ausgabebedingung(QPDFObjectHandle katalog) {
  Ausgabebedingung a;
  try {
    auto intents = katalog.getKey("/OutputIntents");
    if (!intents.isArray()) return a;
    for (auto& e : intents.aitems()) {
      if (!e.isDictionary() || pdfwerk::Name(e, "/S") != "GTS_PDFA1") continue;
      a.vorhanden = true;
      auto profil = e.getKey("/DestOutputProfile");
      if (!profil.isStream()) return a;
      auto daten = pdfwerk::Entpacken(profil, 64 << 20);
      if (daten && daten->size() >= 20) {
        a.klasse = daten->substr(12, 4);
        a.raum = daten->substr(16, 4);
      }
      return a;
    }
  } catch (const std::exception&) {
  }
  return a;
}

std::string raumName(const std::string& raum) {
  std::string n = raum;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n.empty() ? "unbekannt" : n;
}

bool pdfaIntent(QPDFObjectHandle katalog) {
  try {
    auto intents = katalog.getKey("/OutputIntents");
    if (!intents.isArray()) return false;
    for (auto& e : intents.aitems())
      if (e.isDictionary() && pdfwerk::Name(e, "/S") == "GTS_PDFA1") return true;
  } catch (const std::exception&) {
  }
  return false;
}

bool signiert(QPDFObjectHandle katalog) {
  try {
    auto form = katalog.getKey("/AcroForm");
    if (!form.isDictionary()) return false;
    if (pdfwerk::Ganzzahl(form, "/SigFlags") & 1) return true;
    // The field tree, with the field type inherited from parents; a loop in
    // a damaged tree ends at a field seen before.
    std::set<QPDFObjGen> gesehen;
    std::function<bool(QPDFObjectHandle, const std::string&, int)> suchen = [&](QPDFObjectHandle felder,
                                                                                const std::string& erbe, int tiefe) {
      if (!felder.isArray() || tiefe > 32) return false;
      for (auto& feld : felder.aitems()) {
        if (!feld.isDictionary()) continue;
        if (feld.isIndirect() && !gesehen.insert(feld.getObjGen()).second) continue;
        std::string typ = pdfwerk::Name(feld, "/FT");
        if (typ.empty()) typ = erbe;
        if (typ == "Sig") return true;
        if (suchen(feld.getKey("/Kids"), typ, tiefe + 1)) return true;
      }
      return false;
    };
    return suchen(form.getKey("/Fields"), "", 0);
  } catch (const std::exception&) {
  }
  return false;
}

// A dictionary's entries, read out of the library once: the checks below
// look their keys up here rather than asking the library key by key (which
// makes a fresh null object for every key that is missing). Entries holding
// null are kept here; `hat` treats them as absent, as PDF does.
using Eintraege = std::map<std::string, QPDFObjectHandle>;

// One null for every missing entry.
QPDFObjectHandle keiner() {
  static const QPDFObjectHandle null = QPDFObjectHandle::newNull();
  return null;
}

QPDFObjectHandle wert(const Eintraege& e, const std::string& schluessel) {
  auto it = e.find(schluessel);
  return it == e.end() ? keiner() : it->second;
}

bool hat(const Eintraege& e, const std::string& schluessel) {
  auto it = e.find(schluessel);
  if (it == e.end()) return false;
  try {
    QPDFObjectHandle v = it->second;
    return !v.isNull();
  } catch (const std::exception&) {
    return false;
  }
}

// A name's text without its slash, "" for anything else.
std::string name(const Eintraege& e, const std::string& schluessel) {
  auto it = e.find(schluessel);
  if (it == e.end()) return "";
  try {
    QPDFObjectHandle v = it->second;
    return v.isName() ? v.getName().substr(1) : "";
  } catch (const std::exception&) {
    return "";
  }
}

long long ganzzahl(const Eintraege& e, const std::string& schluessel) {
  auto it = e.find(schluessel);
  if (it == e.end()) return 0;
  try {
    QPDFObjectHandle v = it->second;
    return v.isInteger() ? v.getIntValue() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// The dictionary an entry holds, a stream's dictionary for a stream; null
// for anything else.
QPDFObjectHandle woerterbuchIn(const Eintraege& e, const std::string& schluessel) {
  auto it = e.find(schluessel);
  if (it == e.end()) return keiner();
  try {
    QPDFObjectHandle v = it->second;
    if (v.isStream()) return v.getDict();
    if (v.isDictionary()) return v;
  } catch (const std::exception&) {
  }
  return keiner();
}

void annotationPruefen(const Eintraege& d, Sammler& s) {
  static const std::set<std::string, std::less<>> verboten = {"3D",       "Movie",     "Sound",         "Screen",
                                                              "TrapNet",  "RichMedia", "FileAttachment"};
  std::string sub = name(d, "/Subtype");
  if (verboten.contains(sub)) {
    s.grund(Format("Die Datei enthält unzulässige Anmerkungen (%s).", sub));
    return;
  }
  if (sub == "Popup") return;
  if (!hat(d, "/AP") && sub != "Link") s.grund("Anmerkungen oder Formularfelder haben keine feste Darstellung.");
  long long f = ganzzahl(d, "/F");
  if (f & (1 | 2 | 32 | 256))
    s.grund("Die Datei enthält ausgeblendete Anmerkungen.");
  else if (!(f & 4))
    s.anpassung("Anmerkungen (z. B. Verweise) werden als druckbar gekennzeichnet.");
}

const std::string kCMYK = "Die Seiten verwenden CMYK-Farben ohne passendes Farbprofil.";
const std::string kAbsicht = "Die Datei verwendet unbekannte Farbwiedergabe-Absichten (Rendering Intents).";
const std::string kGrenze =
    "Die Datei überschreitet technische Grenzen von PDF/A (zu große Zahlen, zu lange Namen oder Texte).";
const std::string kGlyphenlisten =
    "Glyphenlisten eingebetteter Schriften (CIDSet, CharSet) werden entfernt; PDF/A-3 verlangt sie nicht.";

std::string rgbGrund(const Ausgabebedingung& a) {
  return Format("Die Seiten verwenden RGB-Farben, die das Farbprofil der Datei (%s) nicht abdeckt.", raumName(a.raum));
}

// The named actions PDF/A allows: moving between pages.
bool erlaubteBenannteAktion(std::string_view n) {
  return n == "NextPage" || n == "PrevPage" || n == "FirstPage" || n == "LastPage";
}

// `typ` and `sub`: the dictionary's /Type and /Subtype, read by the caller.
void dictPruefen(const Eintraege& d, const std::string& typ, const std::string& sub, const Ausgabebedingung& intent,
                 Sammler& s) {
  std::string art = name(d, "/S");
  // Script is one reason in one wording, whether the action names it or
  // carries it.
  auto& aktionen = verboteneAktionen();
  if (auto it = aktionen.find(art); it != aktionen.end() && art != "JavaScript")
    s.grund(Format("Die Datei enthält unzulässige Aktionen (%s).", it->second));
  if (art == "JavaScript") s.grund("Die Datei enthält JavaScript.");
  if (art == "Named" && (typ == "Action" || typ.empty()) && hat(d, "/N")) {
    std::string n = name(d, "/N");
    if (!erlaubteBenannteAktion(n)) s.grund(Format("Die Datei enthält unzulässige Aktionen (benannte Aktion %s).", n));
  }
  if (hat(d, "/JS")) s.grund("Die Datei enthält JavaScript.");
  // Pages, annotations and form fields may carry automatic actions as well
  // as the catalog.
  if (hat(d, "/AA")) s.grund("Die Datei enthält automatische Aktionen.");

  if (sub == "Image") {
    auto cs = wert(d, "/ColorSpace");
    if (cs.isName() && cs.getName() == "/DeviceCMYK" && !intent.cmykErlaubt())
      s.grund("Bilder verwenden CMYK-Farben ohne passendes Farbprofil.");
    if (cs.isName() && cs.getName() == "/DeviceRGB" && !intent.rgbErlaubt()) s.grund(rgbGrund(intent));
    if (hat(d, "/Alternates")) s.grund("Bilder enthalten Alternativdarstellungen.");
    auto ip = wert(d, "/Interpolate");
    if (ip.isBool() && ip.getBoolValue()) s.grund("Bilder verlangen Interpolation (in PDF/A unzulässig).");
    auto absicht = wert(d, "/Intent");
    if (absicht.isName() && !detail::bekannteAbsicht(absicht.getName().substr(1))) s.grund(kAbsicht);
  } else if (sub == "PS") {
    s.grund("Die Datei enthält PostScript-Objekte.");
  } else if (typ == "XObject" && sub == "Form") {
    if (hat(d, "/Ref")) s.grund("Die Datei verweist auf Inhalte in anderen Dateien.");
    if (hat(d, "/OPI")) s.grund("Die Datei enthält OPI-Verweise.");
  } else if (typ == "Annot" || (typ.empty() && !sub.empty() && hat(d, "/Rect"))) {
    annotationPruefen(d, s);
  } else if (typ == "ExtGState") {
    auto tr2 = wert(d, "/TR2");
    if (hat(d, "/TR") || (!tr2.isNull() && !(tr2.isName() && tr2.getName() == "/Default")))
      s.grund("Die Datei enthält Transferfunktionen.");
    auto ri = wert(d, "/RI");
    if (ri.isName() && !detail::bekannteAbsicht(ri.getName().substr(1))) s.grund(kAbsicht);
  } else if (typ == "FontDescriptor") {
    if (hat(d, "/CIDSet") || hat(d, "/CharSet")) s.anpassung(kGlyphenlisten);
  }

  if (hat(d, "/ColorSpace") && typ != "XObject" && sub != "Image") {
    auto cs = wert(d, "/ColorSpace");
    if (cs.isDictionary())
      for (auto& [name, wert] : cs.ditems()) {
        if (!wert.isName()) continue;
        if (wert.getName() == "/DeviceCMYK" && !intent.cmykErlaubt()) s.grund(kCMYK);
        if (wert.getName() == "/DeviceRGB" && !intent.rgbErlaubt()) s.grund(rgbGrund(intent));
      }
  }
}

// Numbers, names and texts beyond what PDF/A readers must handle.
bool grenzeVerletzt(QPDFObjectHandle& o, qpdf_object_type_e typ) {
  switch (typ) {
    case ::ot_integer: {
      long long v = o.getIntValue();
      return v > 2147483647LL || v < -2147483648LL;
    }
    case ::ot_real:
      return std::abs(o.getNumericValue()) > 3.403e38;
    case ::ot_name:
      return o.getName().size() > 128;  // with its slash
    case ::ot_string:
      return o.getStringValue().size() > 32767;
    default:
      return false;
  }
}

// One walk over a stored object and everything written inside it (what
// references lead to is stored on its own and gets its own walk): the limits
// above, down to 64 levels, into `grenze` once one is passed; and every
// dictionary met, the object's own and a stream's included, to `besuch`
// with its entries (`strom` for a stream's own). The walk over the
// cross-reference table never sees the dictionaries written inside other
// objects: an /OpenAction, a link's /A, an /AA or a whole annotation. Direct
// objects belong to the one object that holds them, so they cannot close a
// loop; the stack, not the call stack, carries deep nesting. Damaged parts
// are passed over.
//
// Each dictionary's entries are read out of the library once (the one listing
// it offers) and serve both the rules and the way down; the stack is the
// caller's, kept from object to object, and the visit is called directly.
struct Offen {
  QPDFObjectHandle o;
  int tiefe;
};

template <class Besuch>
void objektGehen(QPDFObjectHandle& objekt, bool& grenze, std::vector<Offen>& stapel, Besuch&& besuch) {
  static constexpr int kGrenzTiefe = 64;
  stapel.clear();
  // The entries of a container at `tiefe`: containers onto the stack, the
  // rest measured.
  auto inhalt = [&](QPDFObjectHandle& v, int tiefe) {
    if (v.isIndirect()) return;
    auto typ = v.getTypeCode();
    if (typ == ::ot_dictionary || typ == ::ot_array)
      stapel.push_back({v, tiefe});
    else if (!grenze && tiefe <= kGrenzTiefe && grenzeVerletzt(v, typ))
      grenze = true;
  };
  auto woerterbuch = [&](QPDFObjectHandle d, int tiefe, bool strom) {
    Eintraege eintraege = d.getDictAsMap();
    besuch(d, eintraege, strom);
    for (auto& [schluessel, v] : eintraege) {
      if (!grenze && tiefe <= kGrenzTiefe && schluessel.size() > 128 && !v.isNull()) grenze = true;
      inhalt(v, tiefe + 1);
    }
  };
  // An array's items one by one, without a copy of the whole list.
  auto feld = [&](QPDFObjectHandle& a, int tiefe) {
    const int n = a.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle v = a.getArrayItem(i);
      inhalt(v, tiefe + 1);
    }
  };
  try {
    auto typ = objekt.getTypeCode();
    if (typ == ::ot_stream)
      woerterbuch(objekt.getDict(), 0, true);
    else if (typ == ::ot_dictionary)
      woerterbuch(objekt, 0, false);
    else if (typ == ::ot_array)
      feld(objekt, 0);
    else if (!grenze && grenzeVerletzt(objekt, typ))
      grenze = true;
  } catch (const std::exception&) {
    return;
  }
  while (!stapel.empty()) {
    Offen offen = std::move(stapel.back());
    stapel.pop_back();
    try {
      if (offen.o.getTypeCode() == ::ot_dictionary)
        woerterbuch(offen.o, offen.tiefe, false);
      else
        feld(offen.o, offen.tiefe);
    } catch (const std::exception&) {
    }
  }
}

void schriftPruefen(QPDFObjectHandle font, const std::set<unsigned>* codes, Sammler& s) {
  std::string sub = pdfwerk::Name(font, "/Subtype");
  QPDFObjectHandle geprueft = font;
  if (sub == "Type0") {
    auto nachfahren = font.getKey("/DescendantFonts");
    if (!nachfahren.isArray() || nachfahren.getArrayNItems() == 0 || !nachfahren.getArrayItem(0).isDictionary()) {
      s.grund("Eine Schrift ist unvollständig beschrieben.");
      return;
    }
    geprueft = nachfahren.getArrayItem(0);
  } else if (sub != "Type1" && sub != "MMType1" && sub != "TrueType" && sub != "CIDFontType0" &&
             sub != "CIDFontType2") {
    return;  // Type3 and the like carry their glyphs themselves
  }
  auto fd = pdfwerk::Dict(geprueft, "/FontDescriptor");
  auto basis = font.getKey("/BaseFont");
  if (fd.isDictionary() && (fd.hasKey("/FontFile") || fd.hasKey("/FontFile2") || fd.hasKey("/FontFile3"))) {
    if (codes && sub != "Type0" && detail::breitenAbweichend(font, *codes))
      s.grund(Format("Die Zeichenbreiten der Schrift „%s“ weichen vom eingebetteten Schriftprogramm ab.",
                     detail::schriftname(basis.isName() ? basis.getName().substr(1) : "")));
    return;
  }
  s.grund(Format("Schrift „%s“ ist nicht eingebettet.",
                 detail::schriftname(basis.isName() ? basis.getName().substr(1) : "")));
}

// The fonts of a resource dictionary (`d` holding /Font). The walk visits
// every resource dictionary itself, stored on its own or written into a page
// or form, so the fonts are asked for where they are listed and nowhere else.
// `geprueft` holds the fonts looked at already and `gelistet` the font lists
// stored on their own read already: the pages of a document mostly share
// their fonts, and each is looked at once.
void schriftenPruefen(const Eintraege& d, const std::set<std::string>& benutzt, const detail::Inhaltsbefund& befund,
                      Sammler& s, std::set<QPDFObjGen>& geprueft, std::set<QPDFObjGen>& gelistet) {
  auto fonts = woerterbuchIn(d, "/Font");
  if (!fonts.isDictionary()) return;
  if (fonts.isIndirect() && !gelistet.insert(fonts.getObjGen()).second) return;
  for (auto& [name, wert] : fonts.getDictAsMap()) {
    if (!benutzt.contains(name.substr(1))) continue;
    try {
      if (wert.isIndirect() && !geprueft.insert(wert.getObjGen()).second) continue;
      auto codes = befund.codes.find(name.substr(1));
      if (wert.isDictionary()) schriftPruefen(wert, codes == befund.codes.end() ? nullptr : &codes->second, s);
    } catch (const std::exception&) {
    }
  }
}

std::vector<QPDFObjectHandle> inhaltsstroeme(QPDFObjectHandle seite) {
  auto inhalt = seite.getKey("/Contents");
  if (inhalt.isStream()) return {inhalt};
  if (inhalt.isArray()) return inhalt.getArrayAsVector();
  return {};
}

// All content streams of a page, decoded and joined. `gut` is false when one
// of them cannot be decoded (the rest is still there for the font scan).
// `zuGross` is set when one is beyond the decoder's bounds.
std::string seiteninhalt(std::vector<QPDFObjectHandle>& stroeme, bool& gut, bool& zuGross, detail::Seitengang* gang,
                         pdfwerk::Entpacker& entpacker) {
  gut = !stroeme.empty();
  std::string aus;
  for (auto& st : stroeme) {
    auto daten = st.isStream() ? entpacker.Entnehmen(st) : Ergebnis<std::string>(Fehlschlag("kein Datenstrom"));
    if (gang) ++gang->entpackt;
    if (!daten) {
      gut = false;
      if (daten.error().Ist(pdfwerk::ErrZuGross)) {
        zuGross = true;
        break;
      }
      continue;
    }
    if (aus.empty()) {
      aus = std::move(*daten);
    } else {
      aus += '\n';
      aus += *daten;
    }
  }
  if (gang) gang->hoechstGehalten = std::max(gang->hoechstGehalten, aus.size());
  return aus;
}

// The objects stored in the file, each read once, by the cross-reference
// table. (The library's list of all objects first follows every reference
// in every object to see that it leads somewhere, a walk of its own.) Where
// reading an object made the library rebuild a damaged table, its own list
// is taken instead.
std::vector<QPDFObjectHandle> gespeicherteObjekte(QPDF& q) {
  std::vector<QPDFObjectHandle> objekte;
  try {
    const auto tabelle = q.getXRefTable();
    objekte.reserve(tabelle.size());
    for (const auto& [og, eintrag] : tabelle) {
      try {
        auto o = q.getObject(og);
        o.getTypeCode();  // read now, while the table is compared below
        objekte.push_back(std::move(o));
      } catch (const std::exception&) {
      }
    }
    const auto danach = q.getXRefTable();
    bool gleich = danach.size() == tabelle.size() &&
                  std::equal(tabelle.begin(), tabelle.end(), danach.begin(), [](const auto& a, const auto& b) {
                    if (a.first != b.first || a.second.getType() != b.second.getType()) return false;
                    if (a.second.getType() == 1) return a.second.getOffset() == b.second.getOffset();
                    if (a.second.getType() == 2)
                      return a.second.getObjStreamNumber() == b.second.getObjStreamNumber() &&
                             a.second.getObjStreamIndex() == b.second.getObjStreamIndex();
                    return true;
                  });
    if (gleich) return objekte;
  } catch (const std::exception&) {
  }
  try {
    return q.getAllObjects();
  } catch (const std::exception&) {
  }
  return objekte;
}

}  // namespace

namespace detail {

std::string schriftname(std::string_view basisname) {
  std::string n(basisname);
  if (n.find('+') == 6) n.erase(0, 7);
  return n.empty() ? "ohne Namen" : n;
}

size_t inlineBildEnde(std::string_view inhalt, size_t pos, bool& lzw) {
  const Muster& m = muster();
  std::string_view rest = inhalt.substr(pos);
  re2::StringPiece treffer[2];
  if (!m.idStart.Match(re2::StringPiece(rest.data(), rest.size()), 0, rest.size(), RE2::UNANCHORED, treffer, 2))
    return std::string_view::npos;
  size_t idPos = pos + static_cast<size_t>(treffer[1].data() - rest.data());
  std::string_view kopf = inhalt.substr(pos, idPos - pos);
  if (RE2::PartialMatch(re2::StringPiece(kopf.data(), kopf.size()), m.lzw)) lzw = true;
  size_t daten = pos + static_cast<size_t>(treffer[0].data() + treffer[0].size() - rest.data());
  size_t suche = daten;
  if (RE2::PartialMatch(re2::StringPiece(kopf.data(), kopf.size()), m.a85)) {
    if (size_t p = inhalt.find("~>", daten); p != std::string_view::npos) suche = p;
  } else if (RE2::PartialMatch(re2::StringPiece(kopf.data(), kopf.size()), m.ahx)) {
    if (size_t p = inhalt.find('>', daten); p != std::string_view::npos) suche = p;
  }
  re2::StringPiece ende[1];
  if (!m.eiEnde.Match(re2::StringPiece(inhalt.data(), inhalt.size()), suche, inhalt.size(), RE2::UNANCHORED, ende, 1))
    return std::string_view::npos;
  return static_cast<size_t>(ende[0].data() + ende[0].size() - inhalt.data());
}

namespace {

const std::set<std::string, std::less<>>& operatoren() {
  static const std::set<std::string, std::less<>> tabelle = {
      "b",  "B",  "b*", "B*", "BDC", "BI", "BMC", "BT", "BX", "c",  "cm", "CS", "cs", "d",  "d0", "d1",
      "Do", "DP", "EI", "EMC", "ET", "EX", "f",  "F",  "f*", "G",  "g",  "gs", "h",  "i",  "ID", "j",
      "J",  "K",  "k",  "l",  "m",  "M",  "MP", "n",  "q",  "Q",  "re", "RG", "rg", "ri", "s",  "S",
      "SC", "sc", "SCN", "scn", "sh", "T*", "Tc", "Td", "TD", "Tf", "Tj", "TJ", "TL", "Tm", "Tr", "Ts",
      "Tw", "Tz", "v",  "w",  "W",  "W*", "y",  "'",  "\""};
  return tabelle;
}

int hexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a string operand as written, "(…)" or "<…>".
void stringBytes(std::string_view t, std::set<unsigned>& aus) {
  if (t.starts_with('<')) {
    int hoch = -1;
    for (char c : t.substr(1)) {
      int v = hexWert(c);
      if (v < 0) continue;
      if (hoch < 0) {
        hoch = v;
      } else {
        aus.insert(static_cast<unsigned>(hoch * 16 + v));
        hoch = -1;
      }
    }
    if (hoch >= 0) aus.insert(static_cast<unsigned>(hoch * 16));
    return;
  }
  if (!t.starts_with('(')) return;
  std::string_view innen = t.substr(1);
  if (innen.ends_with(')')) innen.remove_suffix(1);
  for (size_t i = 0; i < innen.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(innen[i]);
    if (c != '\\') {
      aus.insert(c);
      continue;
    }
    if (++i >= innen.size()) break;
    char e = innen[i];
    switch (e) {
      case 'n': aus.insert('\n'); break;
      case 'r': aus.insert('\r'); break;
      case 't': aus.insert('\t'); break;
      case 'b': aus.insert('\b'); break;
      case 'f': aus.insert('\f'); break;
      case '\r':
        if (i + 1 < innen.size() && innen[i + 1] == '\n') ++i;
        break;
      case '\n': break;
      default:
        if (e >= '0' && e <= '7') {
          unsigned v = 0;
          for (int k = 0; k < 3 && i < innen.size() && innen[i] >= '0' && innen[i] <= '7'; ++k, ++i)
            v = v * 8 + static_cast<unsigned>(innen[i] - '0');
          --i;
          aus.insert(v & 0xFF);
        } else {
          aus.insert(static_cast<unsigned char>(e));
        }
    }
  }
}

// A name as written, its #xx escapes counted as one byte each.
size_t nameLaenge(std::string_view name) {
  size_t n = 0;
  for (size_t i = 1; i < name.size(); ++i, ++n)
    if (name[i] == '#' && i + 2 < name.size() && hexWert(name[i + 1]) >= 0 && hexWert(name[i + 2]) >= 0) i += 2;
  return n;
}

bool grenzeUeberschritten(std::string_view zahl) {
  if (zahl.find('.') != std::string_view::npos) {
    double v = std::strtod(std::string(zahl).c_str(), nullptr);
    return std::abs(v) > 3.403e38;
  }
  std::string_view ziffern = zahl;
  if (ziffern.starts_with('+') || ziffern.starts_with('-')) ziffern.remove_prefix(1);
  while (ziffern.size() > 1 && ziffern.front() == '0') ziffern.remove_prefix(1);
  if (ziffern.size() > 10) return true;
  if (ziffern.size() < 10) return false;
  long long v = std::strtoll(std::string(zahl).c_str(), nullptr, 10);
  return v > 2147483647LL || v < -2147483648LL;
}

}  // namespace

bool bekannteAbsicht(std::string_view name) {
  return name == "RelativeColorimetric" || name == "AbsoluteColorimetric" || name == "Perceptual" ||
         name == "Saturation";
}

bool textSchriften(std::string_view c, std::set<std::string>& benutzt, Inhaltsbefund* befund) {
  bool lzw = false;
  std::vector<std::string_view> operanden;
  std::string font;
  bool fontGesetzt = false;
  bool eingetragen = false;             // `font` is in `benutzt` since it was set
  std::set<unsigned>* codes = nullptr;  // the codes of `font` in `befund`, once asked for
  long modus = 0;
  size_t i = 0, n = c.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(c[i]);
    if (istLeer(b)) {
      ++i;
    } else if (b == '%') {
      while (i < n && c[i] != '\n' && c[i] != '\r') ++i;
    } else if (b == '(') {
      size_t start = i++;
      int tiefe = 1;
      while (i < n && tiefe > 0) {
        if (c[i] == '\\') {
          i += 2;
          continue;
        }
        if (c[i] == '(') ++tiefe;
        if (c[i] == ')') --tiefe;
        ++i;
      }
      operanden.push_back(c.substr(start, std::min(i, n) - start));
      if (befund && operanden.back().size() > 32767) befund->grenze = true;
    } else if (b == '<' && i + 1 < n && c[i + 1] == '<') {
      operanden.push_back("<<");
      i += 2;
    } else if (b == '>' && i + 1 < n && c[i + 1] == '>') {
      i += 2;
    } else if (b == '<') {
      size_t ende = c.find('>', i);
      size_t bis = ende == std::string_view::npos ? n : ende + 1;
      operanden.push_back(c.substr(i, bis - i));
      i = bis;
    } else if (b == '[' || b == ']' || b == '{' || b == '}') {
      ++i;
    } else if (b == '/') {
      size_t start = i++;
      while (i < n && !istTrenner(static_cast<unsigned char>(c[i]))) ++i;
      operanden.push_back(c.substr(start, i - start));
      if (befund && nameLaenge(operanden.back()) > 127) befund->grenze = true;
    } else if (istTrenner(b)) {
      ++i;  // a stray ")" or ">"
    } else {
      size_t start = i;
      while (i < n && !istTrenner(static_cast<unsigned char>(c[i]))) ++i;
      std::string_view tok = c.substr(start, i - start);
      char f = tok[0];
      if (f == '+' || f == '-' || f == '.' || (f >= '0' && f <= '9')) {
        if (befund && grenzeUeberschritten(tok)) befund->grenze = true;
        operanden.push_back(tok);
        continue;
      }
      if (tok == "true" || tok == "false" || tok == "null") {
        operanden.push_back(tok);
        continue;
      }
      if (tok == "Tf") {
        if (operanden.size() >= 2 && operanden[operanden.size() - 2].starts_with("/")) {
          font = std::string(operanden[operanden.size() - 2].substr(1));
          fontGesetzt = true;
          eingetragen = false;
          codes = nullptr;
        }
      } else if (tok == "Tr") {
        if (!operanden.empty()) {
          std::string z(operanden.back());
          char* ende = nullptr;
          long v = std::strtol(z.c_str(), &ende, 10);
          if (ende && *ende == '\0' && !z.empty()) modus = v;
          eingetragen = false;
        }
      } else if (tok == "Tj" || tok == "TJ" || tok == "'" || tok == "\"") {
        // The font is noted once per setting, not at every text it shows.
        if (fontGesetzt && modus != 3 && !eingetragen) {
          benutzt.insert(font);
          eingetragen = true;
        }
        if (befund && fontGesetzt)
          for (auto op : operanden)
            if (op.starts_with('(') || (op.starts_with('<') && op != "<<")) {
              if (!codes) codes = &befund->codes[font];
              stringBytes(op, *codes);
            }
      } else if (tok == "BI") {
        size_t weiter = inlineBildEnde(c, i, lzw);
        if (weiter == std::string_view::npos) {
          if (befund) befund->abgebrochen = true;
          return lzw;
        }
        i = weiter;
      } else if (befund) {
        if (!operatoren().contains(tok)) {
          befund->unbekannt.insert(std::string(tok.substr(0, 32)));
        } else if (tok == "ri") {
          if (operanden.empty() || !operanden.back().starts_with('/') || !bekannteAbsicht(operanden.back().substr(1)))
            befund->absicht = true;
        } else if (tok == "rg" || tok == "RG") {
          befund->rgb = true;
        } else if (tok == "k" || tok == "K") {
          befund->cmyk = true;
        } else if ((tok == "cs" || tok == "CS") && !operanden.empty()) {
          if (operanden.back() == "/DeviceRGB") befund->rgb = true;
          if (operanden.back() == "/DeviceCMYK") befund->cmyk = true;
        }
      }
      operanden.clear();
    }
  }
  return lzw;
}

bool benutzteSchriften(QPDF& q, std::set<std::string>& benutzt, const std::set<QPDFObjGen>* auslassen,
                       Inhaltsbefund* befund, pdfwerk::Entpacker* entpacker) {
  std::vector<QPDFObjectHandle> objekte;
  try {
    objekte = q.getAllObjects();
  } catch (const std::exception&) {
  }
  return benutzteSchriftenIn(objekte, benutzt, auslassen, befund, entpacker);
}

bool benutzteSchriftenIn(const std::vector<QPDFObjectHandle>& objekte, std::set<std::string>& benutzt,
                         const std::set<QPDFObjGen>* auslassen, Inhaltsbefund* befund, pdfwerk::Entpacker* entpacker) {
  pdfwerk::Entpacker eigener;
  pdfwerk::Entpacker& e = entpacker ? *entpacker : eigener;
  bool lzw = false;
  for (auto o : objekte) {
    try {
      if (o.getObjGen().getObj() == 0 || !o.isStream()) continue;
      if (auslassen && auslassen->contains(o.getObjGen())) continue;
      auto d = o.getDict();
      std::string typ = pdfwerk::Name(d, "/Type"), sub = pdfwerk::Name(d, "/Subtype");
      // Font programs (/Length1 for Type 1 and TrueType, a subtype for the
      // compact and OpenType ones) hold no page content.
      if (typ == "XRef" || typ == "ObjStm" || typ == "Metadata" || typ == "EmbeddedFile" || sub == "Image" ||
          sub == "XML" || d.hasKey("/Length1") || sub == "Type1C" || sub == "CIDFontType0C" || sub == "OpenType")
        continue;
      auto inhalt = e.Entnehmen(o);
      if (!inhalt) {
        // Beyond the bounds the rest would fail alike: the file is too large.
        if (inhalt.error().Ist(pdfwerk::ErrZuGross)) {
          if (befund) befund->zuGross = true;
          break;
        }
        continue;
      }
      // Forms and tiling patterns are content streams proper; the other
      // streams (character maps, colour profiles …) are only looked at for
      // the fonts they might show.
      bool inhaltsstrom = sub == "Form" || pdfwerk::Ganzzahl(d, "/PatternType") == 1;
      if (textSchriften(*inhalt, benutzt, inhaltsstrom ? befund : nullptr)) lzw = true;
    } catch (const std::exception&) {
    }
  }
  return lzw;
}

}  // namespace detail

Vorpruefung Vorpruefen(std::string_view pdf) { return detail::vorpruefen(pdf, nullptr); }

namespace detail {

Vorpruefung vorpruefen(std::string_view pdf, Seitengang* gang, size_t budget) {
  pdfwerk::Entpacker entpacker(budget);
  auto gelesen = pdfwerk::LesenGeliehen(pdf, &entpacker);
  if (!gelesen) {
    Vorpruefung u;
    u.Gruende = {gelesen.error().Ist(pdfwerk::ErrZuGross) ? kZuGross : kUnlesbar};
    return u;
  }
  return vorpruefenIn(**gelesen, gang, nullptr, &entpacker);
}

Vorpruefung vorpruefenIn(QPDF& q, Seitengang* gang, std::vector<QPDFObjectHandle>* anzupassen,
                         pdfwerk::Entpacker* entpacker) {
  // Every stream it decodes, the pages' contents included, shares one budget.
  pdfwerk::Entpacker eigener;
  pdfwerk::Entpacker& e = entpacker ? *entpacker : eigener;
  Vorpruefung v;
  auto unlesbar = [] {
    Vorpruefung u;
    u.Gruende = {kUnlesbar};
    return u;
  };
  int version = 0;
  bool verschluesselt = false;
  try {
    v.Seiten = static_cast<int>(QPDFPageDocumentHelper(q).getAllPages().size());
    version = pdfwerk::EffektiveVersion(q);
    verschluesselt = q.isEncrypted();
  } catch (const std::exception&) {
    return unlesbar();
  }
  v.Version = version >= 20 ? "2.0" : pdfwerk::VersionText(version);

  Sammler s;
  if (verschluesselt) s.grund("Die Datei ist verschlüsselt.");
  if (version > 17) s.grund("PDF 2.0 kann nicht PDF/A-3 werden.");

  QPDFObjectHandle katalog;
  try {
    katalog = q.getRoot();
  } catch (const std::exception&) {
  }
  if (katalog.isInitialized() && katalog.isDictionary()) {
    if (signiert(katalog)) {
      v.Signiert = true;
      v.Hinweise.push_back(kSignaturHinweis);
    }
    try {
      if (katalog.hasKey("/AF")) s.grund("Die Datei enthält bereits zugeordnete Dateianhänge.");
      auto names = pdfwerk::Dict(katalog, "/Names");
      if (names.isDictionary()) {
        if (names.hasKey("/EmbeddedFiles")) s.grund("Die Datei enthält bereits Dateianhänge.");
        if (names.hasKey("/JavaScript")) s.grund("Die Datei enthält JavaScript.");
      }
      auto form = pdfwerk::Dict(katalog, "/AcroForm");
      if (form.isDictionary()) {
        if (form.hasKey("/XFA")) s.grund("Die Datei enthält ein XFA-Formular.");
        auto na = form.getKey("/NeedAppearances");
        if (na.isBool() && na.getBoolValue()) s.grund("Formularfelder haben keine festen Darstellungen.");
      }
      if (katalog.hasKey("/OCProperties")) s.grund("Die Datei enthält ausblendbare Ebenen.");
      if (katalog.hasKey("/AA")) s.grund("Die Datei enthält automatische Aktionen.");
    } catch (const std::exception&) {
    }
  }
  Ausgabebedingung intent;
  if (katalog.isInitialized() && katalog.isDictionary() && pdfaIntent(katalog)) intent = ausgabebedingung(katalog);
  if (intent.vorhanden && !intent.raum.empty() && intent.raum != "RGB " && intent.raum != "CMYK" &&
      intent.raum != "GRAY")
    s.grund(Format("Das Farbprofil der Ausgabebedingung (%s) ist in PDF/A nicht zulässig.", raumName(intent.raum)));
  else if (intent.vorhanden && !intent.klasse.empty() && intent.klasse != "prtr" && intent.klasse != "mntr")
    s.grund(Format("Das Farbprofil der Ausgabebedingung ist kein Drucker- oder Bildschirmprofil (%s).",
                   raumName(intent.klasse)));

  // The pages' content streams are read by the page walk below, one page at
  // a time; every other stream by the document-wide font scan.
  std::vector<QPDFPageObjectHelper> seiten;
  std::set<QPDFObjGen> seitenstroeme;
  try {
    seiten = QPDFPageDocumentHelper(q).getAllPages();
    for (auto& seite : seiten)
      for (auto& st : inhaltsstroeme(seite.getObjectHandle()))
        if (st.isIndirect()) seitenstroeme.insert(st.getObjGen());
  } catch (const std::exception&) {
  }
  // One walk over the stored objects serves the font scan and the checks
  // of every dictionary below.
  std::vector<QPDFObjectHandle> objekte = gespeicherteObjekte(q);
  std::set<std::string> benutzt;
  detail::Inhaltsbefund befund;
  bool lzw = detail::benutzteSchriftenIn(objekte, benutzt, &seitenstroeme, &befund, &e);

  // Each page's content is decoded once, scanned for its fonts, for LZW
  // inline images and (without a PDF/A intent) for CMYK colour operators, and
  // dropped before the next page: a document of many large pages never holds
  // more than one of them. Content that pages share is read once.
  bool cmyk = false;
  std::set<QPDFObjGen> schonGelesen;
  for (auto& seite : seiten) {
    if (befund.zuGross) break;
    try {
      auto stroeme = inhaltsstroeme(seite.getObjectHandle());
      bool neu = false;
      for (auto& st : stroeme) neu |= !st.isIndirect() || schonGelesen.insert(st.getObjGen()).second;
      if (!neu) continue;
      bool gut = false;
      std::string inhalt = seiteninhalt(stroeme, gut, befund.zuGross, gang, e);
      befund.abgebrochen = false;
      if (detail::textSchriften(inhalt, benutzt, &befund)) lzw = true;
      // The scan reads the colour operators as operators; only content it
      // could not read to its end is searched for them as text.
      if (befund.abgebrochen && !intent.cmykErlaubt() && !cmyk && gut &&
          RE2::PartialMatch(re2::StringPiece(inhalt.data(), inhalt.size()), muster().cmyk))
        cmyk = true;
    } catch (const std::exception&) {
    }
  }
  if (befund.zuGross) s.grund(kZuGross);
  if (lzw) s.grund(kLZW);
  if (cmyk || (befund.cmyk && !intent.cmykErlaubt())) s.grund(kCMYK);
  if (befund.rgb && !intent.rgbErlaubt()) s.grund(rgbGrund(intent));
  if (befund.absicht) s.grund(kAbsicht);
  if (befund.grenze) s.grund(kGrenze);
  if (!befund.unbekannt.empty()) {
    std::string liste;
    for (const auto& op : befund.unbekannt) {
      if (liste.size() > 60) {
        liste += ", …";
        break;
      }
      liste += (liste.empty() ? "" : ", ") + op;
    }
    s.grund(Format("Die Seiten enthalten Operatoren, die PDF nicht kennt (%s).", liste));
  }

  std::set<QPDFObjGen> schriftenGeprueft, schriftlisten;
  bool grenze = false;
  // Every dictionary, stored on its own or written inside another object,
  // gets the same rules; a stream's own also names its filters.
  auto besuch = [&](QPDFObjectHandle woerterbuch, const Eintraege& d, bool strom) {
    try {
      if (d.contains("/Font")) schriftenPruefen(d, benutzt, befund, s, schriftenGeprueft, schriftlisten);
      const std::string typ = name(d, "/Type"), sub = name(d, "/Subtype");
      dictPruefen(d, typ, sub, intent, s);
      if (anzupassen && !strom) {
        // Only font descriptors and what may be an annotation are asked further.
        if ((typ == "FontDescriptor" || typ == "Annot" || (typ.empty() && !sub.empty())) &&
            detail::anzupassen(typ, sub, hat(d, "/Rect"), ganzzahl(d, "/F"), hat(d, "/CIDSet") || hat(d, "/CharSet")))
          anzupassen->push_back(woerterbuch);
      }
      if (!strom) return;
      auto filter = wert(d, "/Filter");
      std::vector<QPDFObjectHandle> kette;
      if (filter.isArray())
        kette = filter.getArrayAsVector();
      else
        kette.push_back(filter);
      for (auto& f : kette)
        if (f.isName() && f.getName() == "/LZWDecode") s.grund(kLZW);
    } catch (const std::exception&) {
    }
  };
  std::vector<Offen> stapel;
  for (auto& o : objekte) {
    if (o.getObjGen().getObj() == 0) continue;
    objektGehen(o, grenze, stapel, besuch);
  }

  if (grenze) s.grund(kGrenze);

  // std::set orders by bytes, which is the order the record promises.
  v.Gruende.assign(s.gruende.begin(), s.gruende.end());
  v.Anpassungen.assign(s.anpassungen.begin(), s.anpassungen.end());
  v.Tauglich = v.Gruende.empty();
  return v;
}

}  // namespace detail

Json ZuJson(const Vorpruefung& v) {
  Json j;
  j["tauglich"] = v.Tauglich;
  if (!v.Gruende.empty()) j["gruende"] = v.Gruende;
  if (!v.Hinweise.empty()) j["hinweise"] = v.Hinweise;
  if (!v.Anpassungen.empty()) j["anpassungen"] = v.Anpassungen;
  j["seiten"] = v.Seiten;
  j["version"] = v.Version;
  j["signiert"] = v.Signiert;
  if (v.Repariert) j["repariert"] = true;
  if (!v.Behoben.empty()) j["behoben"] = v.Behoben;
  if (!v.Reparatur.empty()) j["reparatur"] = v.Reparatur;
  return j;
}

Ergebnis<Vorpruefung> VorpruefungAusJson(const Json& j) {
  try {
    Vorpruefung v;
    v.Tauglich = j.value("tauglich", false);
    v.Gruende = j.value("gruende", std::vector<std::string>{});
    v.Hinweise = j.value("hinweise", std::vector<std::string>{});
    v.Anpassungen = j.value("anpassungen", std::vector<std::string>{});
    v.Seiten = j.value("seiten", 0);
    v.Version = j.value("version", std::string{});
    v.Signiert = j.value("signiert", false);
    v.Repariert = j.value("repariert", false);
    v.Behoben = j.value("behoben", std::vector<std::string>{});
    v.Reparatur = j.value("reparatur", std::vector<std::string>{});
    return v;
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("pdfa: Vorprüfung: %w", Fehler(e.what())));
  }
}

}  // namespace zelto::pdfa
