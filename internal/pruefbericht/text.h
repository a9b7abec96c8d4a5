#pragma once
// Small text helpers of the report's functions. Codes and the checkers'
// English messages are compared in ASCII case; non-ASCII bytes stay as they are.
#include <string>
#include <string_view>

namespace zelto::pruefbericht::text {

inline std::string klein(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

inline std::string_view getrimmt(std::string_view s) {
  constexpr std::string_view leer = " \t\r\n\v\f";
  const auto a = s.find_first_not_of(leer);
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(leer) - a + 1);
}

// A rule code as the tables key it: trimmed and in upper case.
inline std::string gross(std::string_view s);
inline std::string schluessel(std::string_view code) { return gross(getrimmt(code)); }

inline std::string gross(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Profile names compare without blanks and case ("EN16931" is "EN 16931").
inline std::string profilSchluessel(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r.push_back(c);
  return klein(r);
}

}  // namespace zelto::pruefbericht::text
