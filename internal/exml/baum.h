#pragma once
// A small element tree of an XML document, built from untrusted input (the XML
// attachment of a received PDF, a file handed to the check page). It keeps only
// what the e-invoice readers need: local names, attributes by local name, the
// character data directly inside each element and the children in order.
// Namespaces play no part in matching.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::exml {

// Limits of the tree reader.
inline constexpr std::size_t MaxXMLGroesse = 10 * 1024 * 1024;  // bytes; exactly this is accepted
inline constexpr std::size_t MaxXMLTiefe = 64;                   // open elements, the root included
// What one document may unfold into: every element costs a node of about
// 150 bytes while it is read, however short it is written, so the count of elements and of the
// children of one element (the lines, allowances or tax lines of an invoice)
// is bounded as well as the bytes.
inline constexpr std::size_t MaxXMLElemente = 1'000'000;
inline constexpr std::size_t MaxXMLKinder = 100'000;

struct Grenzen {
  std::size_t groesse = MaxXMLGroesse;
  std::size_t tiefe = MaxXMLTiefe;
  std::size_t elemente = MaxXMLElemente;
  std::size_t kinder = MaxXMLKinder;
};
// For documents this program wrote itself and reads back: as large as the
// writer can make them (an invoice of the greatest line count the reader
// takes), with the same depth and the same count of children per element.
inline constexpr Grenzen EigeneGrenzen{256 * 1024 * 1024, MaxXMLTiefe, 16'000'000, MaxXMLKinder};

// Errors of the tree reader (the token reader's own errors come as plain texts).
inline const Fehler ErrZuGrossOderTief =
    Fehler::Kennung("eingebettete XML ist zu groß oder zu tief verschachtelt");
inline const Fehler ErrZweiteWurzel = Fehler::Kennung("mehr als ein Wurzelelement");
inline const Fehler ErrLeer = Fehler::Kennung("leere XML");
inline const Fehler ErrZuVieleElemente = Fehler::Kennung("die XML enthält zu viele Elemente");
inline const Fehler ErrZuVieleKinder =
    Fehler::Kennung("ein Element der XML enthält zu viele Unterelemente (etwa Positionen oder Nachlässe)");

// An attribute by its local name, or a namespace declaration under its prefix.
struct attribut {
  std::string_view name;
  std::string_view wert;
};

// One element: views into the tree that holds it, valid as long as that tree lives.
struct knoten {
  std::string_view name;                   // local name, case-sensitive
  std::span<const attribut> attr;          // in document order; of two with one name the later counts
  std::string_view text;                   // direct character data, untrimmed
  std::span<const knoten* const> kinder;   // child elements in order
};

// The whole document: the root element itself, holding every element, name
// and text in a few flat blocks rather than a heap block per element. It can
// be moved but not copied; nothing changes after baumLesen.
class baum : public knoten {
 public:
  baum() = default;
  baum(baum&&) noexcept = default;
  baum& operator=(baum&&) noexcept = default;
  baum(const baum&) = delete;
  baum& operator=(const baum&) = delete;

 private:
  friend Ergebnis<baum> baumLesen(std::string_view xml, const Grenzen& grenzen);
  std::vector<char> zeichen_;
  std::vector<attribut> attribute_;
  std::vector<knoten> knoten_;
  std::vector<const knoten*> kinder_;
};

// Reads bytes into a tree. Strict as to well-formedness; refuses entity
// declarations, undefined entities and any encoding other than UTF-8; never
// loads anything from outside. The limits default to those for outside input.
Ergebnis<baum> baumLesen(std::string_view xml, const Grenzen& grenzen = {});

// The namespace URI of the root element ("" when it has none or the document
// cannot be read up to its root). The tree itself keeps local names only.
std::string wurzelNamensraum(std::string_view xml);

using Pfad = std::initializer_list<std::string_view>;

// Accessors. Each accepts an absent node (nullptr) and then answers absent or empty.
// k: at each step the first direct child of that name; the empty path gives n itself.
const knoten* k(const knoten* n, Pfad pfad);
// t: the text at the path, white space removed at both ends; "" when absent.
std::string_view t(const knoten* n, Pfad pfad = {});
// a: an attribute of the node at the path, untrimmed; "" when absent.
std::string_view a(const knoten* n, std::string_view name, Pfad pfad = {});
// alle: all direct children of that name, in order.
std::vector<const knoten*> alle(const knoten* n, std::string_view name);

// White space removed at both ends (ASCII and the Unicode white-space characters).
std::string_view trimmen(std::string_view s);

}  // namespace zelto::exml
