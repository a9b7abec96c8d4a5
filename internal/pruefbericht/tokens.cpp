/*
 * Reads XML as a stream: Leser moves one position through the text, and each call of naechstes
 * delivers one tag or piece of character data. Comments, processing instructions and declarations
 * are passed over. Text and attribute values go through entschluesselt, CDATA does not. Names are
 * views into the input, which must outlive the tokens. Nesting is not checked. After a token that
 * cannot be read the position stays put, so further calls return false too.
 */
#include "internal/pruefbericht/tokens.h"

#include "internal/basis/utf8.h"

namespace zelto::pruefbericht::tokens {

namespace {

bool istLeer(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool istNamenszeichen(char c) {
  return !istLeer(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

}  // namespace

// Runs once over the input and never rereads its output, so "&amp;lt;" becomes "&lt;" and not "<".
std::string entschluesselt(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      r.push_back(s[i++]);
      continue;
    }
    const size_t ende = s.find(';', i);
    // A semicolon more than 12 bytes away is not taken as this ampersand's end; the ampersand is
    // copied alone and reading goes on right behind it.
    if (ende == std::string_view::npos || ende - i > 12) {
      r.push_back(s[i++]);
      continue;
    }
    const std::string_view ref = s.substr(i + 1, ende - i - 1);
    if (ref == "amp") r += '&';
    else if (ref == "lt") r += '<';
    else if (ref == "gt") r += '>';
    else if (ref == "quot") r += '"';
    else if (ref == "apos") r += '\'';
    else if (ref.size() > 1 && ref[0] == '#') {
      uint32_t cp = 0;
      bool hex = ref[1] == 'x' || ref[1] == 'X';
      bool gut = ref.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; gut && k < ref.size(); ++k) {
        const char c = ref[k];
        int z = (c >= '0' && c <= '9') ? c - '0'
                : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
        // Testing cp before the multiplication keeps it within 32 bits however many digits follow.
        // "&#x41;" runs 4, then 4 * 16 + 1 = 65, an "A".
        if (z < 0 || cp > 0x10FFFF) gut = false;
        else cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(z);
      }
      // Zero, surrogates and values beyond Unicode have no valid UTF-8 form, so the reference
      // stays as written.
      if (!gut || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        r.append(s.substr(i, ende - i + 1));
      } else {
        Utf8Anhaengen(r, cp);
      }
    } else {
      r.append(s.substr(i, ende - i + 1));  // unknown entity: as written
    }
    i = ende + 1;
  }
  return r;
}

bool Leser::naechstes(Token& t) {
  // Clears the previous token. On false the token may be partly filled and must not be used.
  t = Token{};
  while (pos_ < s_.size()) {
    if (s_[pos_] != '<') {
      size_t ende = s_.find('<', pos_);
      if (ende == std::string_view::npos) ende = s_.size();
      t.Art = Art::Text;
      t.Text = entschluesselt(s_.substr(pos_, ende - pos_));
      pos_ = ende;
      return true;
    }
    const std::string_view rest = s_.substr(pos_);
    auto ueberspringen = [&](std::string_view bis) {
      const size_t e = s_.find(bis, pos_);
      if (e == std::string_view::npos) return false;
      pos_ = e + bis.size();
      return true;
    };
    if (rest.starts_with("<!--")) {
      if (!ueberspringen("-->")) return false;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const size_t e = s_.find("]]>", pos_ + 9);
      if (e == std::string_view::npos) return false;
      t.Art = Art::Text;
      // Copied undecoded, since "&" has no special meaning in CDATA; 9 is the length of
      // "<![CDATA[".
      t.Text = std::string(s_.substr(pos_ + 9, e - pos_ - 9));
      pos_ = e + 3;
      return true;
    }
    if (rest.starts_with("<?")) {
      if (!ueberspringen("?>")) return false;
      continue;
    }
    if (rest.starts_with("<!")) {
      // a DOCTYPE with an internal subset ends at "]>", else at ">"
      const size_t klammer = s_.find('[', pos_), gt = s_.find('>', pos_);
      // A bracket behind the first ">" belongs to later content and does not count as a subset.
      if (klammer != std::string_view::npos && klammer < gt) {
        if (!ueberspringen("]>")) return false;
      } else if (!ueberspringen(">")) {
        return false;
      }
      continue;
    }
    size_t i = pos_ + 1;
    const bool ende = i < s_.size() && s_[i] == '/';
    if (ende) ++i;
    const size_t nameAnfang = i;
    while (i < s_.size() && istNamenszeichen(s_[i])) ++i;
    if (i == nameAnfang) return false;
    t.Name = s_.substr(nameAnfang, i - nameAnfang);
    t.Art = ende ? Art::Ende : Art::Start;
    for (;;) {
      while (i < s_.size() && istLeer(s_[i])) ++i;
      if (i >= s_.size()) return false;
      if (s_[i] == '>') {
        pos_ = i + 1;
        return true;
      }
      if (s_[i] == '/' && !ende) {
        if (i + 1 >= s_.size() || s_[i + 1] != '>') return false;
        t.Leer = true;
        pos_ = i + 2;
        return true;
      }
      // An end tag may hold only white space after its name.
      if (ende) return false;
      const size_t a = i;
      while (i < s_.size() && istNamenszeichen(s_[i])) ++i;
      if (i == a) return false;
      const std::string_view name = s_.substr(a, i - a);
      while (i < s_.size() && istLeer(s_[i])) ++i;
      if (i >= s_.size() || s_[i] != '=') return false;
      ++i;
      while (i < s_.size() && istLeer(s_[i])) ++i;
      if (i >= s_.size() || (s_[i] != '"' && s_[i] != '\'')) return false;
      const char q = s_[i++];
      const size_t w = s_.find(q, i);
      if (w == std::string_view::npos) return false;
      t.Attribute.emplace_back(name, entschluesselt(s_.substr(i, w - i)));
      i = w + 1;
    }
  }
  return false;
}

}  // namespace zelto::pruefbericht::tokens
