#pragma once
// What the readers of the header fields share: the evidence they start from
// and the small readers of titles and stamps.
#include <string>
#include <string_view>
#include <vector>

#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

inline constexpr int TitelZeilen = 40;  // a title stands in the first lines

// The kind "gutschrift" confirmed by the sentence that the recipient of the
// supply issued it, and the same title without it (in doubt).
inline constexpr std::string_view RegelArtSelbstabrechnung = "art.selbstabrechnung";
inline constexpr std::string_view RegelArtGutschriftOhneSatz = "art.gutschrift_ohne_satz";

// A value behind its own label (one that OCR may have misread), or in a set
// phrase that names it.
Nachweis mitLabel(std::string_view regel);
Nachweis mitLabel(std::string_view regel, const fund& f);
Nachweis inFormel(std::string_view regel);

// Without the punctuation at its end.
std::string_view ohneSatzzeichenAmEnde(std::string_view s);
// Print set letter by letter ("R E C H N U N G", "K O N Z E R T H A U S")
// read as its words in every line, before any reader sees it.
void gesperrtLesen(std::vector<zeile>& zeilen);
// A caption or title printed in two languages ("Rechnung / Invoice", "Nummer
// / Number"): the first; any other text as it is.
std::string ohneUebersetzung(std::string_view text);
// A date that a print or till stamp carries is no letter date.
bool stempelzeile(const std::vector<zeile>& zeilen, const zeile& z);
// A cell that is a kind's word alone: a title ("Rechnung"), a compound that
// ends in one ("Sammelrechnung"), the same in two languages ("Invoice /
// Rechnung").
const RE2& artwortMuster();
// A word before a title that points to another invoice or makes the title
// part of a sentence.
bool verweisWort(std::string_view wort);

}  // namespace zelto::erkennung
