#pragma once
// Locating a checker's message in the examined XML. A checker names the place
// of a failed rule as an XPath ("/*:CrossIndustryInvoice[namespace-uri()=…][1]
// /*:SupplyChainTradeTransaction[…][1]/…"); this turns it into a readable
// location: the German names of the elements on the way, the nearest business
// term, line and byte column of the element, the value found and a short
// excerpt.
//
// The XML comes from suppliers, so it is read by a lenient reader of our own
// that never touches a file or the network: a DOCTYPE (and any entity it
// declares) is skipped, references to undeclared entities stay as written,
// missing end tags are supplied, and the first syntax error ends reading with
// the elements read so far. All functions are pure; the dictionary is built
// once and only read afterwards.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pruefbericht/bericht.h"

namespace zelto::pruefbericht {

struct attribut {
  std::string Namensraum;
  std::string Name;  // local name
  std::string Wert;
};

// One element of the tree.
struct knoten {
  std::string Name;     // local name
  std::string Praefix;  // the document's prefix for its namespace, or empty
  std::vector<attribut> Attribute;
  std::string Text;  // character data directly inside it
  int Zeile = 0;
  int Spalte = 0;  // bytes, counted from 1
  std::vector<knoten*> Kinder;
  knoten* Eltern = nullptr;
};

// The lines of a text (CR LF read as LF, split at LF; a final LF opens no
// empty line) without a string per line: the text once and the start of
// every 1,024th line, so that a line is found by a short scan and a file of
// millions of empty lines costs no more than its own bytes.
class Zeilen {
 public:
  Zeilen() = default;
  explicit Zeilen(std::string_view text);
  explicit Zeilen(const std::vector<std::string>& zeilen);  // lines without LF
  size_t size() const { return anzahl_; }
  // Line `i` counted from 0, without its line end.
  std::string operator[](size_t i) const;

 private:
  static constexpr size_t Abstand = 1024;
  std::string text_;
  std::vector<size_t> marken_;  // start of line k * Abstand
  size_t anzahl_ = 0;
};

// Bounds of the element tree, those of the e-invoice reader for outside
// input: reading ends at the element beyond them, what was read stays.
inline constexpr size_t XMLElementeMax = 1'000'000;
inline constexpr size_t XMLNamensraeumeMax = 10'000;  // declarations in scope

// The element tree of one XML document and its lines. The tree owns its
// nodes in one flat container, so neither building nor destroying it
// recurses however deep the document nests.
struct xmlDok {
  const knoten* wurzel = nullptr;
  Zeilen zeilen;
  std::deque<knoten> knotenSpeicher;

  struct Treffer {
    const knoten* Element = nullptr;
    const attribut* Attribut = nullptr;
  };
  // The deepest element on the path that exists, and the attribute the path
  // ends at when it exists; nothing when the path does not start at the root.
  std::optional<Treffer> aufloesen(std::string_view xpath) const;

  xmlDok() = default;
  xmlDok(const xmlDok&) = delete;
  xmlDok& operator=(const xmlDok&) = delete;
  xmlDok(xmlDok&&) = default;
  xmlDok& operator=(xmlDok&&) = default;
};

// The tree of an XML document; none for empty input, input that is not
// valid UTF-8, or input without any element.
std::optional<xmlDok> xmlLesen(std::string_view bytes);

// Namespace URI → the first prefix the document declares for it, searched
// in the first 8,192 bytes only.
std::map<std::string, std::string> praefixeLesen(std::string_view bytes);

// One step of a path.
struct schritt {
  std::string Name;
  int Index = 0;  // position among same-named siblings from 1; 0 when none given
  bool Attribut = false;
};
// The steps of an absolute path of element and attribute steps; none for any
// other path ("//", "text()", functions, relative paths).
std::optional<std::vector<schritt>> schritteLesen(std::string_view xpath);

// The readable location of a message's XPath in the tree; none when there is
// no tree, no path, or the path cannot be resolved at all.
std::optional<Fundstelle> fundstelleXML(const xmlDok* dok, std::string_view datei, std::string_view xpath);

// Lines `zeile` ± `radius` (counted from 1) with trailing blanks cut, long
// lines shortened, the asked line marked; empty when the line does not exist.
std::vector<Zeile> ausschnitt(const Zeilen& zeilen, int zeile, int radius);
inline std::vector<Zeile> ausschnitt(const std::vector<std::string>& zeilen, int zeile, int radius) {
  return ausschnitt(Zeilen(zeilen), zeile, radius);
}

// A German label and its EN 16931 business term.
struct begriff {
  std::string_view name;
  std::string_view bt;
};
// Keyed by the local name or by "<parent's local name>/<local name>".
const std::map<std::string, begriff, std::less<>>& elementBegriffe();

}  // namespace zelto::pruefbericht
