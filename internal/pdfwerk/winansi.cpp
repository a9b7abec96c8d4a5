// WinAnsiEncoding as the PDF standard defines it, with the 27 characters that
// Windows-1252 puts at 128 to 159, and the widths of the standard font
// Helvetica from its published font metrics.
#include <array>
#include <map>
#include <string>

#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfwerk {

namespace {

// One row of the code table. The lookups in both directions and the widths are all built from
// these rows, so a changed row changes them together.
struct Glyphe {
  // Null marks an undefined code; such a row must never reach a caller, since its rune and width
  // are mere zeros.
  const char* name;
  // Unique among the named rows, unlike the name: 0x20 and 0xA0 are both called "space" but keep
  // separate runes.
  char32_t rune;
  int breite;  // Helvetica, 1/1000 em
};

// Index: code − 32 for 32 … 255; entries without a name are undefined codes.
constexpr Glyphe kGlyphen[224] = {
    {"space", 0x20, 278}, {"exclam", 0x21, 278}, {"quotedbl", 0x22, 355}, {"numbersign", 0x23, 556},
    {"dollar", 0x24, 556}, {"percent", 0x25, 889}, {"ampersand", 0x26, 667}, {"quotesingle", 0x27, 191},
    {"parenleft", 0x28, 333}, {"parenright", 0x29, 333}, {"asterisk", 0x2A, 389}, {"plus", 0x2B, 584},
    {"comma", 0x2C, 278}, {"hyphen", 0x2D, 333}, {"period", 0x2E, 278}, {"slash", 0x2F, 278},
    {"zero", 0x30, 556}, {"one", 0x31, 556}, {"two", 0x32, 556}, {"three", 0x33, 556},
    {"four", 0x34, 556}, {"five", 0x35, 556}, {"six", 0x36, 556}, {"seven", 0x37, 556},
    {"eight", 0x38, 556}, {"nine", 0x39, 556}, {"colon", 0x3A, 278}, {"semicolon", 0x3B, 278},
    {"less", 0x3C, 584}, {"equal", 0x3D, 584}, {"greater", 0x3E, 584}, {"question", 0x3F, 556},
    {"at", 0x40, 1015}, {"A", 0x41, 667}, {"B", 0x42, 667}, {"C", 0x43, 722},
    {"D", 0x44, 722}, {"E", 0x45, 667}, {"F", 0x46, 611}, {"G", 0x47, 778},
    {"H", 0x48, 722}, {"I", 0x49, 278}, {"J", 0x4A, 500}, {"K", 0x4B, 667},
    {"L", 0x4C, 556}, {"M", 0x4D, 833}, {"N", 0x4E, 722}, {"O", 0x4F, 778},
    {"P", 0x50, 667}, {"Q", 0x51, 778}, {"R", 0x52, 722}, {"S", 0x53, 667},
    {"T", 0x54, 611}, {"U", 0x55, 722}, {"V", 0x56, 667}, {"W", 0x57, 944},
    {"X", 0x58, 667}, {"Y", 0x59, 667}, {"Z", 0x5A, 611}, {"bracketleft", 0x5B, 278},
    {"backslash", 0x5C, 278}, {"bracketright", 0x5D, 278}, {"asciicircum", 0x5E, 469}, {"underscore", 0x5F, 556},
    {"grave", 0x60, 333}, {"a", 0x61, 556}, {"b", 0x62, 556}, {"c", 0x63, 500},
    {"d", 0x64, 556}, {"e", 0x65, 556}, {"f", 0x66, 278}, {"g", 0x67, 556},
    {"h", 0x68, 556}, {"i", 0x69, 222}, {"j", 0x6A, 222}, {"k", 0x6B, 500},
    {"l", 0x6C, 222}, {"m", 0x6D, 833}, {"n", 0x6E, 556}, {"o", 0x6F, 556},
    {"p", 0x70, 556}, {"q", 0x71, 556}, {"r", 0x72, 333}, {"s", 0x73, 500},
    {"t", 0x74, 278}, {"u", 0x75, 556}, {"v", 0x76, 500}, {"w", 0x77, 722},
    {"x", 0x78, 500}, {"y", 0x79, 500}, {"z", 0x7A, 500}, {"braceleft", 0x7B, 334},
    {"bar", 0x7C, 260}, {"braceright", 0x7D, 334}, {"asciitilde", 0x7E, 584}, {nullptr, 0, 0},
    // 128 … 159
    {"Euro", 0x20AC, 556}, {nullptr, 0, 0}, {"quotesinglbase", 0x201A, 222}, {"florin", 0x0192, 556},
    {"quotedblbase", 0x201E, 333}, {"ellipsis", 0x2026, 1000}, {"dagger", 0x2020, 556}, {"daggerdbl", 0x2021, 556},
    {"circumflex", 0x02C6, 333}, {"perthousand", 0x2030, 1000}, {"Scaron", 0x0160, 667}, {"guilsinglleft", 0x2039, 333},
    {"OE", 0x0152, 1000}, {nullptr, 0, 0}, {"Zcaron", 0x017D, 611}, {nullptr, 0, 0},
    {nullptr, 0, 0}, {"quoteleft", 0x2018, 222}, {"quoteright", 0x2019, 222}, {"quotedblleft", 0x201C, 333},
    {"quotedblright", 0x201D, 333}, {"bullet", 0x2022, 350}, {"endash", 0x2013, 556}, {"emdash", 0x2014, 1000},
    {"tilde", 0x02DC, 333}, {"trademark", 0x2122, 1000}, {"scaron", 0x0161, 500}, {"guilsinglright", 0x203A, 333},
    {"oe", 0x0153, 944}, {nullptr, 0, 0}, {"zcaron", 0x017E, 500}, {"Ydieresis", 0x0178, 667},
    // 160 … 255
    {"space", 0xA0, 278}, {"exclamdown", 0xA1, 333}, {"cent", 0xA2, 556}, {"sterling", 0xA3, 556},
    {"currency", 0xA4, 556}, {"yen", 0xA5, 556}, {"brokenbar", 0xA6, 260}, {"section", 0xA7, 556},
    {"dieresis", 0xA8, 333}, {"copyright", 0xA9, 737}, {"ordfeminine", 0xAA, 370}, {"guillemotleft", 0xAB, 556},
    {"logicalnot", 0xAC, 584}, {"hyphen", 0xAD, 333}, {"registered", 0xAE, 737}, {"macron", 0xAF, 333},
    {"degree", 0xB0, 400}, {"plusminus", 0xB1, 584}, {"twosuperior", 0xB2, 333}, {"threesuperior", 0xB3, 333},
    {"acute", 0xB4, 333}, {"mu", 0xB5, 556}, {"paragraph", 0xB6, 537}, {"periodcentered", 0xB7, 278},
    {"cedilla", 0xB8, 333}, {"onesuperior", 0xB9, 333}, {"ordmasculine", 0xBA, 365}, {"guillemotright", 0xBB, 556},
    {"onequarter", 0xBC, 834}, {"onehalf", 0xBD, 834}, {"threequarters", 0xBE, 834}, {"questiondown", 0xBF, 611},
    {"Agrave", 0xC0, 667}, {"Aacute", 0xC1, 667}, {"Acircumflex", 0xC2, 667}, {"Atilde", 0xC3, 667},
    {"Adieresis", 0xC4, 667}, {"Aring", 0xC5, 667}, {"AE", 0xC6, 1000}, {"Ccedilla", 0xC7, 722},
    {"Egrave", 0xC8, 667}, {"Eacute", 0xC9, 667}, {"Ecircumflex", 0xCA, 667}, {"Edieresis", 0xCB, 667},
    {"Igrave", 0xCC, 278}, {"Iacute", 0xCD, 278}, {"Icircumflex", 0xCE, 278}, {"Idieresis", 0xCF, 278},
    {"Eth", 0xD0, 722}, {"Ntilde", 0xD1, 722}, {"Ograve", 0xD2, 778}, {"Oacute", 0xD3, 778},
    {"Ocircumflex", 0xD4, 778}, {"Otilde", 0xD5, 778}, {"Odieresis", 0xD6, 778}, {"multiply", 0xD7, 584},
    {"Oslash", 0xD8, 778}, {"Ugrave", 0xD9, 722}, {"Uacute", 0xDA, 722}, {"Ucircumflex", 0xDB, 722},
    {"Udieresis", 0xDC, 722}, {"Yacute", 0xDD, 667}, {"Thorn", 0xDE, 667}, {"germandbls", 0xDF, 611},
    {"agrave", 0xE0, 556}, {"aacute", 0xE1, 556}, {"acircumflex", 0xE2, 556}, {"atilde", 0xE3, 556},
    {"adieresis", 0xE4, 556}, {"aring", 0xE5, 556}, {"ae", 0xE6, 889}, {"ccedilla", 0xE7, 500},
    {"egrave", 0xE8, 556}, {"eacute", 0xE9, 556}, {"ecircumflex", 0xEA, 556}, {"edieresis", 0xEB, 556},
    {"igrave", 0xEC, 278}, {"iacute", 0xED, 278}, {"icircumflex", 0xEE, 278}, {"idieresis", 0xEF, 278},
    {"eth", 0xF0, 556}, {"ntilde", 0xF1, 556}, {"ograve", 0xF2, 556}, {"oacute", 0xF3, 556},
    {"ocircumflex", 0xF4, 556}, {"otilde", 0xF5, 556}, {"odieresis", 0xF6, 556}, {"divide", 0xF7, 584},
    {"oslash", 0xF8, 611}, {"ugrave", 0xF9, 556}, {"uacute", 0xFA, 556}, {"ucircumflex", 0xFB, 556},
    {"udieresis", 0xFC, 556}, {"yacute", 0xFD, 500}, {"thorn", 0xFE, 556}, {"ydieresis", 0xFF, 500},
};

// The only access to the table. It returns null for control codes and for rows without a name
// (127, 129, 141, 143, 144 and 157), so the functions below need just one check. The pointer
// refers to static data and stays valid.
const Glyphe* glyphe(uint8_t code) {
  // Without this check the index would be negative. The upper end needs none, because 255 - 32 =
  // 223 is the last row.
  if (code < 32) return nullptr;
  const Glyphe& g = kGlyphen[code - 32];
  return g.name ? &g : nullptr;
}

}  // namespace

// An undefined code gives an empty view. The view points to a string literal, so it may be kept
// for as long as the caller likes.
std::string_view WinAnsiName(uint8_t code) {
  const Glyphe* g = glyphe(code);
  return g ? g->name : "";
}

// The reverse of WinAnsiName, except for the two names that occur twice: "space" gives 32, not
// 160, and "hyphen" gives 45, not 173. Names are matched exactly, so "A" is 65 and "a" is 97.
int WinAnsiCode(std::string_view name) {
  // Built once, on the first call; C++ makes that initialization safe across threads, and
  // afterwards the map is only read. std::less<> lets `find` take the string_view without making a
  // std::string.
  static const std::map<std::string, int, std::less<>> codes = [] {
    std::map<std::string, int, std::less<>> m;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int c = 32; c < 256; ++c)
      if (const Glyphe* g = glyphe(static_cast<uint8_t>(c))) m.emplace(g->name, c);  // emplace keeps the lowest
    return m;
  }();
  auto it = codes.find(name);
  // -1 cannot be mistaken for a code, as the map holds values from 32 to 255 only. The empty name
  // also ends here, since rows without a name were left out.
  return it == codes.end() ? -1 : it->second;
}

// Gives 0 for undefined codes and also for those below 32. WinAnsiDekodiert therefore asks only
// for 128 to 159 and passes control bytes through itself; an undefined byte such as 129 becomes
// U+0000 there.
char32_t WinAnsiRune(uint8_t code) {
  const Glyphe* g = glyphe(code);
  return g ? g->rune : 0;
}

// Width of one character in 1/1000 em, looked up by Unicode value and not by WinAnsi code: the
// euro sign is found as U+20AC, not as 128. The overload for whole texts adds these up and scales
// them by the font size.
std::optional<int> HelveticaBreite(char32_t zeichen) {
  static const std::map<char32_t, int> breiten = [] {
    std::map<char32_t, int> m;
    // Rows without a name are skipped, so U+0000 gets no entry with width 0 and a decoded
    // undefined byte counts as unknown. No two named rows share a rune, so emplace drops nothing
    // here.
    for (int c = 32; c < 256; ++c)
      if (const Glyphe* g = glyphe(static_cast<uint8_t>(c))) m.emplace(g->rune, g->breite);
    return m;
  }();
  auto it = breiten.find(zeichen);
  // An empty result rather than 0, so that a caller can tell a character missing from the table
  // from a measured one. Line breaks and other control characters end here too.
  if (it == breiten.end()) return std::nullopt;
  return it->second;
}

}  // namespace zelto::pdfwerk
