#pragma once
// Small text rules shared by the checks of this component: white space is the
// ASCII set plus NEL, no-break space and the Unicode space separators; upper
// and lower case follow Unicode. Invalid UTF-8 bytes are kept as they are.
#include <string>
#include <string_view>

namespace zelto::rechnung::text {

// Without white space at both ends.
std::string_view Trimmen(std::string_view s);
// Empty after removing white space at both ends.
inline bool Leer(std::string_view s) { return Trimmen(s).empty(); }
// Without any white space, also inside.
std::string OhneLeerraum(std::string_view s);
// Letters in upper case.
std::string Gross(std::string_view s);
// Letters in lower case.
std::string Klein(std::string_view s);

}  // namespace zelto::rechnung::text
