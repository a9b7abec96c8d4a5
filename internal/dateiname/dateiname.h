#pragma once
// Names under which Zelto offers and saves files: the systematic name of a
// generated e-invoice file, a free variant of a name that is taken, and a safe
// version of any name shown to the user. Every name is valid on Windows and
// Linux alike and free of characters that would make the parts of a
// systematic name ambiguous.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"

namespace zelto::dateiname {

// The kind of a generated file; the last part of its name and its extension.
enum Typ : int {
  ZUGFeRD = 1,             // "ZUGFeRD", ".pdf"
  XML = 2,                 // "XML", ".xml"
  Verarbeitungskopie = 3,  // "Verarbeitungskopie_XML", ".xml"
};

// stem_number_partner_date[_Duplikat-n]_label.ext, e.g.
// "Rechnung-4711_RE-2026-01_Müller-&-Söhne-GmbH_2026-11-18_ZUGFeRD.pdf".
// The date is the creation time's calendar date in the local zone. An unset
// creation time (nullopt or the zero time point) is refused.
Ergebnis<std::string> Bilden(std::string_view importname, std::string_view rechnungsnummer,
                             std::string_view partnername, std::optional<zeit::Zeitpunkt> erzeugt, int duplikat,
                             Typ typ);

// The name itself when `existiert` says it is free, else the first free
// "base (n).ext" for n = 2, 3, …
std::string Eindeutig(const std::string& name, const std::function<bool(const std::string&)>& existiert);

// A file name of at most `grenze` bytes (file systems take 255): the name
// itself when it fits, else its start cut at a character boundary, "~", eight
// hex digits of the whole name's hash and its extension (from the last dot, at
// most 16 bytes), so that two long names stay apart and the file keeps its kind.
std::string Kuerzen(std::string_view name, size_t grenze = 255);

// A safe version of a name for the user: separators become single hyphens, a
// short extension is kept apart; never empty ("Datei").
std::string Bereinigen(std::string_view name);

// Each run of separators (white space, control characters, <>:"/\|?*, the
// replacement character, "-", and "_" unless kept) becomes one "-"; "-", "."
// and "_" are trimmed from both ends; at most `maximum` characters.
std::string bereinigen(std::string_view text, size_t maximum, bool unterstricheBehalten);

// The last path element (after "/" or "\") without an extension of at most
// 6 bytes (dot included) that does not start the element.
std::string ohneEndung(std::string_view pfad);

}  // namespace zelto::dateiname
