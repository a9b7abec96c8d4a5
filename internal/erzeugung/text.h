#pragma once
// Small text helpers of the mapping: trimming and case of UTF-8 text.
#include <string>
#include <string_view>

namespace zelto::erzeugung {

// White space removed at both ends (ASCII white space and the Unicode spaces
// such as U+00A0 and U+3000).
std::string_view trimmen(std::string_view s);
// Upper or lower case of every letter (simple Unicode case mapping, so
// "STÜCK" becomes "stück"); bytes that are no valid UTF-8 stay as they are.
std::string gross(std::string_view s);
std::string klein(std::string_view s);

}  // namespace zelto::erzeugung
