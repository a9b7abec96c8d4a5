#include "internal/exml/baum.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "internal/basis/format.h"

namespace zelto::exml {
namespace {

// Separates namespace URI and local name in the names expat hands over. expat
// (2.4.5 and later) refuses a namespace URI that contains the separator, so
// the part after the last separator is always the local name.
constexpr char NsTrenner = '\n';

std::string_view lokal(const XML_Char* name) {
  std::string_view s(name);
  auto pos = s.rfind(NsTrenner);
  return pos == std::string_view::npos ? s : s.substr(pos + 1);
}

// The token reader's faults in German; the rare rest keeps expat's own text.
std::string fehlerText(XML_Error code) {
  switch (code) {
    case XML_ERROR_NO_MEMORY: return "zu wenig Speicher";
    case XML_ERROR_SYNTAX: return "Syntaxfehler";
    case XML_ERROR_NO_ELEMENTS: return "Dokument endet, bevor alle Elemente geschlossen sind";
    case XML_ERROR_INVALID_TOKEN: return "nicht wohlgeformt (ungültiges Zeichen)";
    case XML_ERROR_UNCLOSED_TOKEN: return "nicht abgeschlossenes Markup";
    case XML_ERROR_PARTIAL_CHAR: return "unvollständiges Zeichen";
    case XML_ERROR_TAG_MISMATCH: return "End-Tag passt nicht zum Start-Tag";
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return "doppeltes Attribut";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "Inhalt nach dem Wurzelelement";
    case XML_ERROR_PARAM_ENTITY_REF: return "unzulässiger Verweis auf eine Parameter-Entität";
    case XML_ERROR_UNDEFINED_ENTITY: return "unbekannte Entität";
    case XML_ERROR_RECURSIVE_ENTITY_REF: return "rekursiver Entitätsverweis";
    case XML_ERROR_BAD_CHAR_REF: return "Verweis auf ein unzulässiges Zeichen";
    case XML_ERROR_BINARY_ENTITY_REF: return "Verweis auf eine binäre Entität";
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
      return "Verweis auf eine externe Entität in einem Attribut";
    case XML_ERROR_MISPLACED_XML_PI: return "XML-Deklaration nicht am Anfang des Dokuments";
    case XML_ERROR_UNKNOWN_ENCODING: return "unbekannte Zeichenkodierung";
    case XML_ERROR_INCORRECT_ENCODING: return "Zeichenkodierung passt nicht zur XML-Deklaration";
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return "nicht abgeschlossener CDATA-Abschnitt";
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING: return "externe Entitäten werden nicht geladen";
    case XML_ERROR_NOT_STANDALONE: return "Dokument ist nicht eigenständig";
    case XML_ERROR_UNBOUND_PREFIX: return "nicht deklariertes Namensraum-Präfix";
    case XML_ERROR_UNDECLARING_PREFIX: return "ein Namensraum-Präfix darf nicht aufgehoben werden";
    case XML_ERROR_INCOMPLETE_PE: return "unvollständige Deklaration in einer Parameter-Entität";
    case XML_ERROR_XML_DECL: return "fehlerhafte XML-Deklaration";
    case XML_ERROR_TEXT_DECL: return "fehlerhafte Textdeklaration";
    case XML_ERROR_PUBLICID: return "unzulässige Zeichen in der öffentlichen Kennung";
    case XML_ERROR_RESERVED_PREFIX_XML:
    case XML_ERROR_RESERVED_PREFIX_XMLNS:
    case XML_ERROR_RESERVED_NAMESPACE_URI: return "reserviertes Namensraum-Präfix falsch verwendet";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH: return "Entitäten vervielfachen den Inhalt unzulässig";
    default: return XML_ErrorString(code);
  }
}

bool gleichOhneGross(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// A count as people read it: 100000 → "100.000".
std::string tausender(std::size_t n) {
  std::string ziffern = std::to_string(n), aus;
  for (std::size_t i = 0; i < ziffern.size(); ++i) {
    if (i > 0 && (ziffern.size() - i) % 3 == 0) aus.push_back('.');
    aus.push_back(ziffern[i]);
  }
  return aus;
}

// An element while the document is read: offsets, since the blocks still grow.
struct roh {
  std::size_t eltern = 0;
  std::size_t nameVon = 0, nameLaenge = 0;
  std::size_t textVon = 0, textLaenge = 0;
  std::size_t attrVon = 0, attrZahl = 0;
  std::size_t kinderZahl = 0;
};
struct rohAttribut {
  std::size_t nameVon, nameLaenge, wertVon, wertLaenge;
};

struct Zustand {
  XML_Parser parser = nullptr;
  Grenzen grenzen;
  std::vector<char> zeichen;         // every name, attribute value and text, one after the other
  std::vector<roh> elemente;         // in document order, the root first
  std::vector<rohAttribut> attribute;
  std::vector<std::size_t> stapel;   // open elements
  std::vector<std::string> texte;    // character data of the open elements, by depth
  std::vector<std::pair<std::string, std::string>> nsDeklarationen;  // for the next element
  std::optional<Fehler> fehler;

  std::size_t ablegen(std::string_view s) {
    std::size_t von = zeichen.size();
    zeichen.insert(zeichen.end(), s.begin(), s.end());
    return von;
  }
  void attributAblegen(std::string_view name, std::string_view wert) {
    std::size_t n = ablegen(name);
    attribute.push_back({n, name.size(), ablegen(wert), wert.size()});
  }

  // Stops the token reader; the first fault counts.
  void abbrechen(Fehler f) {
    if (!fehler) fehler = std::move(f);
    XML_StopParser(parser, XML_FALSE);
  }
  Fehler ortsfehler(std::string_view was) const {
    return Fehlerf("Zeile %d, Spalte %d: %s", static_cast<long>(XML_GetCurrentLineNumber(parser)),
                   static_cast<long>(XML_GetCurrentColumnNumber(parser)) + 1, was);
  }
};

std::string_view nameVon(const Zustand& z, const roh& e) {
  return {z.zeichen.data() + e.nameVon, e.nameLaenge};
}

void XMLCALL beiStart(void* ud, const XML_Char* name, const XML_Char** atts) {
  auto* z = static_cast<Zustand*>(ud);
  if (z->fehler) return;
  // Checked before the node exists: a refused document never grows further.
  if (z->elemente.size() + 1 > z->grenzen.elemente)
    return z->abbrechen(Fehlerf("%w (höchstens %s)", ErrZuVieleElemente, tausender(z->grenzen.elemente)));
  roh neu;
  if (z->stapel.empty()) {
    if (!z->elemente.empty()) return z->abbrechen(ErrZweiteWurzel);
  } else {
    roh& eltern = z->elemente[z->stapel.back()];
    if (eltern.kinderZahl >= z->grenzen.kinder)
      return z->abbrechen(Fehlerf("%w: %q hat mehr als %s", ErrZuVieleKinder, nameVon(*z, eltern),
                                  tausender(z->grenzen.kinder)));
    ++eltern.kinderZahl;
    neu.eltern = z->stapel.back();
  }
  if (z->stapel.size() + 1 > z->grenzen.tiefe) return z->abbrechen(ErrZuGrossOderTief);
  std::string_view lokalerName = lokal(name);
  neu.nameVon = z->ablegen(lokalerName);
  neu.nameLaenge = lokalerName.size();
  neu.attrVon = z->attribute.size();
  for (const auto& [praefix, uri] : z->nsDeklarationen) z->attributAblegen(praefix, uri);
  z->nsDeklarationen.clear();
  for (const XML_Char** p = atts; *p; p += 2) z->attributAblegen(lokal(p[0]), p[1]);
  neu.attrZahl = z->attribute.size() - neu.attrVon;
  z->stapel.push_back(z->elemente.size());
  z->elemente.push_back(neu);
  if (z->texte.size() < z->stapel.size()) z->texte.resize(z->stapel.size());
  z->texte[z->stapel.size() - 1].clear();
}

void XMLCALL beiEnde(void* ud, const XML_Char*) {
  auto* z = static_cast<Zustand*>(ud);
  if (z->stapel.empty() || z->fehler) return;
  const std::string& text = z->texte[z->stapel.size() - 1];
  roh& e = z->elemente[z->stapel.back()];
  e.textVon = z->ablegen(text);
  e.textLaenge = text.size();
  z->stapel.pop_back();
}

void XMLCALL beiText(void* ud, const XML_Char* s, int len) {
  auto* z = static_cast<Zustand*>(ud);
  if (z->stapel.empty() || z->fehler) return;
  z->texte[z->stapel.size() - 1].append(s, static_cast<std::size_t>(len));
}

// A namespace declaration is kept as an attribute under its prefix ("xmlns"
// for the default namespace) of the element that declares it.
void XMLCALL beiNamensraum(void* ud, const XML_Char* praefix, const XML_Char* uri) {
  auto* z = static_cast<Zustand*>(ud);
  z->nsDeklarationen.emplace_back(praefix ? praefix : "xmlns", uri ? uri : "");
}

void XMLCALL beiXMLDeklaration(void* ud, const XML_Char*, const XML_Char* kodierung, int) {
  auto* z = static_cast<Zustand*>(ud);
  if (kodierung && !gleichOhneGross(kodierung, "UTF-8")) {
    z->abbrechen(z->ortsfehler(
        Format("Zeichenkodierung %q wird nicht unterstützt, nur UTF-8", kodierung)));
  }
}

// Entity declarations are refused outright: no expansion beyond the five
// predefined entities, no external entities, no entity bombs.
void XMLCALL beiEntitaet(void* ud, const XML_Char* name, int, const XML_Char*, int,
                         const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  auto* z = static_cast<Zustand*>(ud);
  z->abbrechen(z->ortsfehler(Format("Entitätsdeklaration %q ist nicht erlaubt", name)));
}

// A reference that expat would skip (an entity it does not know because an
// external DTD is named) is an undefined entity here.
void XMLCALL beiUebersprungen(void* ud, const XML_Char* name, int) {
  auto* z = static_cast<Zustand*>(ud);
  z->abbrechen(z->ortsfehler(Format("unbekannte Entität %q", name)));
}

struct ParserFrei {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

Ergebnis<baum> baumLesen(std::string_view xml, const Grenzen& grenzen) {
  if (xml.size() > grenzen.groesse) return Fehlschlag(ErrZuGrossOderTief);

  // The encoding is fixed to UTF-8: a declaration naming another one is refused
  // by beiXMLDeklaration instead of being converted.
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFrei> parser(
      XML_ParserCreateNS("UTF-8", NsTrenner));
  if (!parser) return Fehlschlag("zu wenig Speicher für den XML-Leser");
  Zustand z;
  z.parser = parser.get();
  z.grenzen = grenzen;
  z.zeichen.reserve(xml.size() / 2);
  z.elemente.reserve(xml.size() / 128);
  XML_SetUserData(z.parser, &z);
  XML_SetElementHandler(z.parser, beiStart, beiEnde);
  XML_SetCharacterDataHandler(z.parser, beiText);
  XML_SetStartNamespaceDeclHandler(z.parser, beiNamensraum);
  XML_SetXmlDeclHandler(z.parser, beiXMLDeklaration);
  XML_SetEntityDeclHandler(z.parser, beiEntitaet);
  XML_SetSkippedEntityHandler(z.parser, beiUebersprungen);
  XML_SetParamEntityParsing(z.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // No external entity reference handler: nothing is ever loaded.

  XML_Status status = XML_Parse(z.parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
  if (z.fehler) return Fehlschlag(std::move(*z.fehler));
  if (status != XML_STATUS_OK) {
    XML_Error code = XML_GetErrorCode(z.parser);
    if (code == XML_ERROR_NO_ELEMENTS && z.elemente.empty()) return Fehlschlag(ErrLeer);
    if (code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT) {
      // expat reports a second top-level element as junk before any handler runs.
      auto pos = static_cast<std::size_t>(XML_GetCurrentByteIndex(z.parser));
      if (pos + 1 < xml.size() && xml[pos] == '<' && xml[pos + 1] != '!' && xml[pos + 1] != '?')
        return Fehlschlag(ErrZweiteWurzel);
    }
    return Fehlschlag(z.ortsfehler(fehlerText(code)));
  }
  if (z.elemente.empty()) return Fehlschlag(ErrLeer);

  // The views are taken once every block has its final place.
  baum b;
  b.zeichen_ = std::move(z.zeichen);
  const char* zeichen = b.zeichen_.data();
  b.attribute_.reserve(z.attribute.size());
  for (const rohAttribut& r : z.attribute)
    b.attribute_.push_back({{zeichen + r.nameVon, r.nameLaenge}, {zeichen + r.wertVon, r.wertLaenge}});
  // Each element's children take one stretch of the list, in the order of the elements.
  const std::size_t anzahl = z.elemente.size();
  b.knoten_.resize(anzahl);
  b.kinder_.resize(anzahl - 1);
  std::vector<std::size_t> naechstes(anzahl);
  for (std::size_t i = 0, von = 0; i < anzahl; ++i) {
    const roh& r = z.elemente[i];
    knoten& n = b.knoten_[i];
    n.name = {zeichen + r.nameVon, r.nameLaenge};
    n.text = {zeichen + r.textVon, r.textLaenge};
    n.attr = std::span<const attribut>(b.attribute_).subspan(r.attrVon, r.attrZahl);
    n.kinder = std::span<const knoten* const>(b.kinder_).subspan(von, r.kinderZahl);
    naechstes[i] = von;
    von += r.kinderZahl;
  }
  for (std::size_t i = 1; i < anzahl; ++i) b.kinder_[naechstes[z.elemente[i].eltern]++] = &b.knoten_[i];
  static_cast<knoten&>(b) = b.knoten_[0];
  return b;
}

namespace {

struct WurzelSuche {
  XML_Parser parser = nullptr;
  std::string ns;
};

void XMLCALL wurzelGefunden(void* ud, const XML_Char* name, const XML_Char**) {
  auto* w = static_cast<WurzelSuche*>(ud);
  std::string_view s(name);
  auto pos = s.rfind(NsTrenner);
  if (pos != std::string_view::npos) w->ns = s.substr(0, pos);
  XML_StopParser(w->parser, XML_FALSE);
}

void XMLCALL keineEntitaet(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
  XML_StopParser(static_cast<WurzelSuche*>(ud)->parser, XML_FALSE);
}

}  // namespace

std::string wurzelNamensraum(std::string_view xml) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFrei> parser(
      XML_ParserCreateNS("UTF-8", NsTrenner));
  if (!parser) return "";
  WurzelSuche w;
  w.parser = parser.get();
  XML_SetUserData(w.parser, &w);
  XML_SetStartElementHandler(w.parser, wurzelGefunden);
  XML_SetEntityDeclHandler(w.parser, keineEntitaet);
  XML_SetParamEntityParsing(w.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // Stops at the root's start tag: only the prolog and that tag are read.
  XML_Parse(w.parser, xml.data(), static_cast<int>(std::min(xml.size(), MaxXMLGroesse)), XML_TRUE);
  return w.ns;
}

const knoten* k(const knoten* n, Pfad pfad) {
  for (std::string_view schritt : pfad) {
    if (!n) return nullptr;
    const knoten* gefunden = nullptr;
    for (const knoten* kind : n->kinder) {
      if (kind->name == schritt) {
        gefunden = kind;
        break;
      }
    }
    n = gefunden;
  }
  return n;
}

std::string_view t(const knoten* n, Pfad pfad) {
  n = k(n, pfad);
  return n ? trimmen(n->text) : std::string_view();
}

std::string_view a(const knoten* n, std::string_view name, Pfad pfad) {
  n = k(n, pfad);
  if (!n) return {};
  for (auto it = n->attr.rbegin(); it != n->attr.rend(); ++it)
    if (it->name == name) return it->wert;
  return {};
}

std::vector<const knoten*> alle(const knoten* n, std::string_view name) {
  std::vector<const knoten*> ergebnis;
  if (!n) return ergebnis;
  for (const knoten* kind : n->kinder)
    if (kind->name == name) ergebnis.push_back(kind);
  return ergebnis;
}

namespace {

// Length of the white-space character at the start of s, 0 when there is none.
std::size_t leerVorn(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0;
  unsigned char c = b(0);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (s.size() >= 3) {
    unsigned char d = b(1), e = b(2);
    if (c == 0xE1 && d == 0x9A && e == 0x80) return 3;                 // U+1680
    if (c == 0xE2 && d == 0x80 && (e <= 0x8A || e == 0xA8 || e == 0xA9 || e == 0xAF))
      return 3;                                                         // U+2000-200A, 2028, 2029, 202F
    if (c == 0xE2 && d == 0x81 && e == 0x9F) return 3;                 // U+205F
    if (c == 0xE3 && d == 0x80 && e == 0x80) return 3;                 // U+3000
  }
  return 0;
}

// Length of the white-space character at the end of s, 0 when there is none.
std::size_t leerHinten(std::string_view s) {
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    std::string_view rest = s.substr(s.size() - n);
    if (leerVorn(rest) == n) return n;
  }
  return 0;
}

}  // namespace

std::string_view trimmen(std::string_view s) {
  while (std::size_t n = leerVorn(s)) s.remove_prefix(n);
  while (std::size_t n = leerHinten(s)) s.remove_suffix(n);
  return s;
}

}  // namespace zelto::exml
