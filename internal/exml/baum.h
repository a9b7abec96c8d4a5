#pragma once
// A small element tree of an XML document, built from untrusted input (the XML
// attachment of a received PDF, a file handed to the check page). It keeps only
// what the e-invoice readers need: local names, attributes by local name, the
// character data directly inside each element and the children in order.
// Namespaces play no part in matching.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::exml {

// Limits of the tree reader.
inline constexpr std::size_t MaxXMLGroesse = 10 * 1024 * 1024;  // bytes; exactly this is accepted
inline constexpr std::size_t MaxXMLTiefe = 64;                   // open elements, the root included

// Errors of the tree reader (the token reader's own errors come as plain texts).
inline const Fehler ErrZuGrossOderTief =
    Fehler::Kennung("eingebettete XML ist zu groß oder zu tief verschachtelt");
inline const Fehler ErrZweiteWurzel = Fehler::Kennung("mehr als ein Wurzelelement");
inline const Fehler ErrLeer = Fehler::Kennung("leere XML");

// One element. The root owns the whole tree; nothing changes after baumLesen.
struct knoten {
  std::string name;                                        // local name, case-sensitive
  std::map<std::string, std::string, std::less<>> attr;   // by local name; later wins
  std::string text;                                        // direct character data, untrimmed
  std::vector<knoten> kinder;                              // child elements in order
};

// Reads bytes into a tree. Strict as to well-formedness; refuses entity
// declarations, undefined entities and any encoding other than UTF-8; never
// loads anything from outside.
Ergebnis<knoten> baumLesen(std::string_view xml);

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
