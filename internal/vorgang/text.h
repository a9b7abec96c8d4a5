#pragma once
// Small Unicode text steps of the case service: lower case for the search,
// upper case for codes, trimming and cutting by code points.
#include <string>
#include <string_view>
#include <vector>

namespace zelto::vorgang::text {

// Unicode lower case; bytes that are no valid UTF-8 stay as they are.
std::string Klein(std::string_view s);
// Unicode upper case; bytes that are no valid UTF-8 stay as they are.
std::string Gross(std::string_view s);
// Without white space (Unicode) at both ends.
std::string Getrimmt(std::string_view s);
// The first n code points.
std::string ErsteZeichen(std::string_view s, size_t n);
// The words between runs of white space (Unicode).
std::vector<std::string> Woerter(std::string_view s);

}  // namespace zelto::vorgang::text
