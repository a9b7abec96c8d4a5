#pragma once
// A lenient XML tokenizer for texts that checkers and archives hand us: raw
// reports whose entities are not all declared and whose elements are not
// always closed. It never resolves a DOCTYPE or an entity declaration and
// never touches a file: the five predefined entities and character references
// are decoded, any other reference stays as written. It reports start tags
// (with their attributes), end tags and character data, and stops at the
// first token it cannot read.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::pruefbericht::tokens {

enum class Art { Start, Ende, Text };
using TokenArt = Art;

struct Token {
  TokenArt Art = TokenArt::Text;
  std::string_view Name;  // qualified name as written
  std::vector<std::pair<std::string_view, std::string>> Attribute;  // qualified names, decoded values
  std::string Text;
  bool Leer = false;  // a start tag that closes itself
};

// The part after the colon.
inline std::string_view lokal(std::string_view name) {
  auto p = name.rfind(':');
  return p == std::string_view::npos ? name : name.substr(p + 1);
}

// Text with the predefined entities and character references decoded.
std::string entschluesselt(std::string_view s);

class Leser {
 public:
  explicit Leser(std::string_view s) : s_(s) {}
  // The next token; false at the end or at a token that cannot be read.
  bool naechstes(Token& t);

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace zelto::pruefbericht::tokens
