// Font programs for non-embedded simple fonts: an installed TrueType font of
// the same name, else a metric-compatible Liberation font built into the
// program. Debian keeps fonts in nested folders, so the folders are walked
// recursively; the system's folders come before the user's own.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "internal/basis/eingebettet.h"
#include "internal/basis/format.h"
#include "internal/basis/utf8.h"
#include "internal/pdfa/schrift.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::eingebettet {
const Dateien& schriften();
}

namespace zelto::pdfa::detail {

namespace {

// Big-endian, as TrueType files store numbers. Nothing is checked here: the caller must make sure
// that p + 1, or p + 3 for u32, lies inside d.
uint16_t u16(std::string_view d, size_t p) {
  return static_cast<uint16_t>((static_cast<uint8_t>(d[p]) << 8) | static_cast<uint8_t>(d[p + 1]));
}
uint32_t u32(std::string_view d, size_t p) { return (uint32_t{u16(d, p)} << 16) | u16(d, p + 2); }

std::string klein(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool enthaelt(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }

std::vector<std::string> ordnerAusUmgebung() {
  std::vector<std::string> o = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) o.push_back(std::string(home) + "/.local/share/fonts");
  return o;
}

// State shared by all lookups in this process; `sperre` guards the other three fields.
// schriftIndex rebuilds `index` when the joined folder list no longer equals `ordnerText`.
struct IndexZustand {
  std::mutex sperre;
  std::optional<std::vector<std::string>> ordner;  // fixed on first use
  std::string ordnerText;
  std::shared_ptr<const SchriftIndex> index;
};
IndexZustand& zustand() {
  static IndexZustand z;
  return z;
}

// UTF-16BE (no surrogates outside the BMP needed for names) to UTF-8.
std::string utf16(std::string_view d) {
  // A surrogate pair becomes one code point: D835 DC00 gives 0x10000 + (0x35 << 10) + 0 = 0x1D400,
  // and the extra step of i skips the low half. An odd last byte is dropped.
  std::string s;
  for (size_t i = 0; i + 1 < d.size(); i += 2) {
    uint32_t c = u16(d, i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < d.size()) {
      uint32_t lo = u16(d, i + 2);
      if (lo >= 0xDC00 && lo < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    Utf8Anhaengen(s, c);
  }
  return s;
}

// Adds the usable .ttf fonts below one folder under each of their names. A folder that is missing
// or cannot be opened adds nothing and does not throw.
void ordnerLesen(const std::filesystem::path& ordner, SchriftIndex& index) {
  std::error_code fehler;
  std::vector<std::filesystem::directory_entry> eintraege;
  for (std::filesystem::directory_iterator it(ordner, fehler), ende; !fehler && it != ende; it.increment(fehler))
    eintraege.push_back(*it);
  // Directory iteration has no defined order. Because the first font to claim a key keeps it,
  // sorting by file name makes the result the same from run to run.
  std::sort(eintraege.begin(), eintraege.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (auto& e : eintraege) {
    std::error_code f2;
    if (e.is_directory(f2)) {
      ordnerLesen(e.path(), index);
      continue;
    }
    std::string pfad = e.path().string();
    size_t punkt = pfad.rfind('.');
    size_t strich = pfad.find_last_of("/\\");
    if (punkt == std::string::npos || (strich != std::string::npos && punkt < strich)) continue;
    if (klein(pfad.substr(punkt)) != ".ttf") continue;
    TtfNamen n = ttfNamen(pfad);
    if (!n.brauchbar) continue;
    n.eintrag.pfad = pfad;
    for (auto& name : n.namen) {
      std::string k = schluessel(name);
      // emplace does not overwrite, so on a name clash the earlier font stays. That is how folders
      // earlier in the list take precedence.
      if (!k.empty()) index.emplace(k, n.eintrag);
    }
  }
}

std::optional<std::string> dateiLesen(const std::string& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  if (!ein) return std::nullopt;
  std::string s((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
  if (ein.bad()) return std::nullopt;
  return s;
}

// Converts font units to the thousandths of an em that PDF widths and descriptors use: 1139 units
// at 2048 per em give 556.15, so 556.
long tausendstel(double wert, double einheiten) {
  return std::lround(wert * 1000.0 / einheiten);  // half away from zero
}

}  // namespace

// Index and queries both build their keys here, so "Arial,Bold", "Arial-Bold" and "arial bold"
// meet at "arialbold". The prefixes in ersatzFuer rely on this form too.
std::string schluessel(std::string_view text) {
  std::string k;
  for (char c : text)
    if (c != ' ' && c != '-' && c != ',' && c != '_') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

std::vector<std::string> standardSchriftordner() {
  auto& z = zustand();
  std::lock_guard l(z.sperre);
  if (!z.ordner) z.ordner = ordnerAusUmgebung();
  return *z.ordner;
}

// An empty list counts as set and does not bring back the defaults. The index needs no reset,
// because schriftIndex notices the changed list on its next call.
void schriftordnerSetzen(std::vector<std::string> ordner) {
  auto& z = zustand();
  std::lock_guard l(z.sperre);
  z.ordner = std::move(ordner);
}

std::shared_ptr<const SchriftIndex> schriftIndex() {
  auto& z = zustand();
  std::lock_guard l(z.sperre);
  // Repeats the step from standardSchriftordner instead of calling it: the mutex is not recursive,
  // and locking it again in the same thread would be undefined behaviour, in practice a deadlock.
  if (!z.ordner) z.ordner = ordnerAusUmgebung();
  std::string text;
  for (auto& o : *z.ordner) text += (text.empty() ? "" : "|") + o;
  // The cache depends on the folder list alone: fonts added to the same folders later are not seen
  // until the list changes.
  if (z.index && z.ordnerText == text) return z.index;
  auto index = std::make_shared<SchriftIndex>();
  for (auto& o : *z.ordner) ordnerLesen(o, *index);
  z.ordnerText = text;
  z.index = index;
  return z.index;
}

// Reads the directory and then just the wanted tables. One that is absent, empty or larger than 1
// MiB is left out without an error, so callers must check for it.
Ergebnis<TtfDateiTabellen> ttfTabellenLesen(const std::string& pfad, const std::set<std::string>& gewollt) {
  std::ifstream ein(pfad, std::ios::binary);
  if (!ein) return Fehlschlag(Format("%s: nicht lesbar", pfad));
  std::string kopf(12, '\0');
  if (!ein.read(kopf.data(), 12)) return Fehlschlag("keine TrueType-Datei");
  // The length 4 is needed because the signature begins with a zero byte; without it the string
  // would be empty. Files starting with "OTTO" or "ttcf" are turned away here.
  if (kopf.compare(0, 4, std::string("\0\1\0\0", 4)) != 0 && kopf.compare(0, 4, "true") != 0)
    return Fehlschlag("keine TrueType-Datei");
  size_t n = u16(kopf, 4);
  if (n < 1 || n > 200) return Fehlschlag("Tabellenverzeichnis ungültig");
  std::string verzeichnis(16 * n, '\0');
  if (!ein.read(verzeichnis.data(), static_cast<std::streamsize>(verzeichnis.size())))
    return Fehlschlag("Tabellenverzeichnis ungültig");
  TtfDateiTabellen t;
  for (size_t i = 0; i < n; ++i) {
    std::string tag = verzeichnis.substr(16 * i, 4);
    if (tag == "glyf") t.glyf = true;
    size_t off = u32(verzeichnis, 16 * i + 8), len = u32(verzeichnis, 16 * i + 12);
    if (!gewollt.contains(tag) || len == 0 || len > (size_t{1} << 20)) continue;
    std::string daten(len, '\0');
    ein.clear();
    ein.seekg(static_cast<std::streamoff>(off));
    if (!ein.read(daten.data(), static_cast<std::streamsize>(len))) return Fehlschlag(Format("%s: Lesefehler", pfad));
    t.tabellen[tag] = std::move(daten);
  }
  return t;
}

// `brauchbar` stays false for a file that cannot be read, has no TrueType outlines, rules out
// embedding in its licence bits, or has no full name.
TtfNamen ttfNamen(const std::string& pfad) {
  TtfNamen r;
  auto t = ttfTabellenLesen(pfad, {"name", "OS/2", "post"});
  if (!t || !t->glyf || !t->tabellen.contains("name")) return r;
  std::string_view os2, post, name = t->tabellen["name"];
  if (auto it = t->tabellen.find("OS/2"); it != t->tabellen.end()) os2 = it->second;
  if (auto it = t->tabellen.find("post"); it != t->tabellen.end()) post = it->second;
  if (os2.size() >= 10) {
    // fsType: bit 0x0200 permits embedding bitmaps only, and the value 2 in the low four bits
    // forbids embedding. A font without OS/2 passes this test.
    uint16_t fsType = u16(os2, 8);
    if ((fsType & 0x0200) || (fsType & 0x000F) == 2) return r;
  }
  r.eintrag.fett = os2.size() >= 6 && u16(os2, 4) >= 600;
  r.eintrag.mono = post.size() >= 16 && u32(post, 12) != 0;

  std::map<int, std::string> namen;
  if (name.size() >= 6) {
    size_t anzahl = u16(name, 2), speicher = u16(name, 4);
    for (size_t i = 0; i < anzahl; ++i) {
      size_t r0 = 6 + 12 * i;
      if (r0 + 12 > name.size()) break;
      int plattform = u16(name, r0), sprache = u16(name, r0 + 4), id = u16(name, r0 + 6);
      // Record offsets count from the start of the string storage, not of the table. A record
      // pointing outside the table is skipped; the others still count.
      size_t laenge = u16(name, r0 + 8), off = speicher + u16(name, r0 + 10);
      if (off > name.size() || laenge > name.size() - off) continue;
      // Family, subfamily, full name and PostScript name.
      if (id != 1 && id != 2 && id != 4 && id != 6) continue;
      std::string_view roh = name.substr(off, laenge);
      if (plattform == 3) {
        // Windows records are UTF-16BE. US English (0x0409) replaces whatever was there; another
        // language, like a Macintosh record, just fills an ID that is still empty.
        if (sprache == 0x0409 || namen[id].empty()) namen[id] = utf16(roh);
      } else if (plattform == 1) {
        if (namen[id].empty()) namen[id] = std::string(roh);
      }
    }
  }
  if (namen[4].empty()) return r;
  r.eintrag.name = namen[4];
  std::string familie = klein(namen[1]);
  static const char* const kSerif[] = {"times", "serif", "georgia", "garamond", "cambria",
                                       "bookantiqua", "book antiqua", "palatino", "century"};
  // "sans" is tested first because a family called "Sans Serif" contains "serif" as well.
  r.eintrag.serif = !enthaelt(familie, "sans") &&
                    std::any_of(std::begin(kSerif), std::end(kSerif), [&](const char* s) { return enthaelt(familie, s); });
  r.namen.push_back(namen[4]);
  r.namen.push_back(namen[6]);
  if (!namen[2].empty()) {
    std::string sub = klein(namen[2]);
    // Family plus style covers requests such as "Arial,Bold"; for the regular style the family
    // stands alone, so plain "Arial" is found.
    r.namen.push_back(sub == "regular" || sub == "normal" ? namen[1] : namen[1] + namen[2]);
  }
  r.brauchbar = true;
  return r;
}

// Tries the exact key first, then looser variants, and returns the first whose file can be read.
// Slant comes from the requested name alone, as the index does not record it.
std::optional<SchriftQuelle> systemQuelle(std::string_view schrift) {
  if (standardSchriftordner().empty()) return std::nullopt;
  auto index = schriftIndex();
  if (index->empty()) return std::nullopt;
  std::string k = schluessel(schrift);
  bool kursiv = enthaelt(k, "italic") || enthaelt(k, "oblique");
  bool fett = enthaelt(k, "bold");
  std::vector<std::string> kandidaten = {k};
  // "TimesNewRomanPSMT" is tried as "timesnewromanpsmt", "timesnewroman" and "timesnewromanps";
  // "ArialMT" as "arialmt" and "arial".
  if (k.ends_with("psmt")) kandidaten.push_back(k.substr(0, k.size() - 4));
  if (k.ends_with("mt")) kandidaten.push_back(k.substr(0, k.size() - 2));
  if (fett) {
    std::string ohne = k;
    // Some faces are heavy by name: "Arial Black,Bold" also tries "arialblack". For other fonts
    // the plain face is not tried, so bold does not silently turn regular.
    ohne.erase(ohne.find("bold"), 4);
    for (const char* schwer : {"black", "heavy", "extrabold", "ultra"})
      if (enthaelt(ohne, schwer)) kandidaten.push_back(ohne);
  }
  for (auto& kand : kandidaten) {
    auto it = index->find(kand);
    if (it == index->end()) continue;
    auto daten = dateiLesen(it->second.pfad);
    if (!daten) continue;
    SchriftQuelle q;
    q.name = it->second.name + " (" + std::filesystem::path(it->second.pfad).filename().string() + ")";
    q.daten = std::move(*daten);
    q.fett = fett || it->second.fett;
    q.kursiv = kursiv;
    q.serif = it->second.serif;
    q.mono = it->second.mono;
    q.art = "system";
    return q;
  }
  return std::nullopt;
}

// Matches prefixes of the key: "Arial,BoldItalic" gives "LiberationSans-BoldItalic.ttf". The cuts
// listed with `ohne` are excluded, since their widths differ from those of the substitute.
std::string ersatzFuer(std::string_view schrift) {
  std::string k = schluessel(schrift);
  auto ohne = [&](std::initializer_list<const char*> woerter) {
    return std::none_of(woerter.begin(), woerter.end(), [&](const char* w) { return enthaelt(k, w); });
  };
  std::string familie;
  if (k.starts_with("arial") && ohne({"narrow", "black", "rounded"}))
    familie = "LiberationSans";
  else if (k.starts_with("helvetica") && ohne({"narrow", "condensed"}))
    familie = "LiberationSans";
  else if (k.starts_with("timesnewroman") || k.starts_with("times"))
    familie = "LiberationSerif";
  else if (k.starts_with("couriernew") || k.starts_with("courier"))
    familie = "LiberationMono";
  else
    return "";
  bool fett = enthaelt(k, "bold"), kursiv = enthaelt(k, "italic") || enthaelt(k, "oblique");
  const char* stil = fett && kursiv ? "BoldItalic" : fett ? "Bold" : kursiv ? "Italic" : "Regular";
  return familie + "-" + stil + ".ttf";
}

std::optional<SchriftQuelle> ersatzQuelle(std::string_view schrift) {
  std::string datei = ersatzFuer(schrift);
  if (datei.empty()) return std::nullopt;
  auto& tabelle = eingebettet::schriften();
  auto it = tabelle.find(datei);
  if (it == tabelle.end()) return std::nullopt;
  SchriftQuelle q;
  q.name = datei.substr(0, datei.size() - 4);
  q.daten = std::string(it->second);
  q.fett = enthaelt(datei, "Bold");
  q.kursiv = enthaelt(datei, "Italic");
  q.serif = enthaelt(datei, "Serif");
  q.mono = enthaelt(datei, "Mono");
  q.art = "ersatz";
  return q;
}

std::optional<SchriftQuelle> quelleFuer(std::string_view schrift) {
  if (auto q = systemQuelle(schrift)) return q;
  return ersatzQuelle(schrift);
}

// Takes the name without its slash. "uni20AC" gives U+20AC and "u1F600" gives U+1F600; an ordinary
// name such as "uacute" fails the hex test and goes on to the WinAnsi table.
char32_t runeFuerName(std::string_view name, [[maybe_unused]] int code, [[maybe_unused]] bool ausDifferences) {
  auto hex = [](std::string_view s) -> std::optional<char32_t> {
    char32_t v = 0;
    for (char c : s) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<char32_t>(d);
    }
    return v;
  };
  if (name.size() == 7 && name.starts_with("uni"))
    if (auto v = hex(name.substr(3))) return *v;
  if (name.size() >= 5 && name.size() <= 7 && name.starts_with("u"))
    if (auto v = hex(name.substr(1))) return *v;
  int c = pdfwerk::WinAnsiCode(name);
  if (c >= 0) return pdfwerk::WinAnsiRune(static_cast<uint8_t>(c));
  return 0;
}

// Resolves codes to glyphs, collects their widths, cuts the subset and changes `font` last, so an
// error from FreeType or the subsetting leaves it as it was. FreeType does not copy `daten`, which
// must stay alive throughout.
Ergebnis<> schriftEinbetten(QPDF& q, QPDFObjectHandle font, std::string_view quellname, std::string_view daten,
                            bool fett, bool kursiv, bool serif, bool mono) {
  // FreeType's library object is cheap; one per call keeps threads apart.
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft)) return Fehlschlag("FreeType: nicht verfügbar");
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> ftHalter(ft, FT_Done_FreeType);
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(daten.data()),
                                      static_cast<FT_Long>(daten.size()), 0, &face))
    return Fehlschlag(Format("FreeType: Schrift nicht lesbar (Fehler %d)", static_cast<int>(e)));
  // Declared after ftHalter and so destroyed before it: a face must be released while its library
  // still exists.
  std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceHalter(face, FT_Done_Face);
  double einheiten = face->units_per_EM > 0 ? face->units_per_EM : 1000;

  std::map<std::string, FT_UInt, std::less<>> glyphNamen;
  if (FT_HAS_GLYPH_NAMES(face)) {
    char puffer[128];
    for (FT_Long i = 0; i < face->num_glyphs; ++i)
      if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(i), puffer, sizeof puffer) == 0 && puffer[0])
        glyphNamen.emplace(puffer, static_cast<FT_UInt>(i));
  }

  try {
    std::map<int, std::string> differences;
    auto enc = font.getKey("/Encoding");
    if (enc.isDictionary()) {
      auto diff = enc.getKey("/Differences");
      if (diff.isArray()) {
        int code = 0;
        // A number sets the code and each name after it takes the next one: [65 /A /B 97 /a]
        // assigns 65, 66 and 97. A code named twice keeps the later name.
        for (auto& e : diff.aitems()) {
          if (e.isInteger()) {
            code = static_cast<int>(e.getIntValue());
          } else if (e.isName()) {
            differences[code] = e.getName().substr(1);
            ++code;
          }
        }
      }
    }
    auto nachName = [&](const std::string& n) -> std::optional<FT_UInt> {
      auto it = glyphNamen.find(n);
      if (it == glyphNamen.end()) return std::nullopt;
      return it->second;
    };
    // A name from /Differences beats the WinAnsi name. The character map is asked first; index 0
    // means not found, and then the font's own glyph names decide.
    auto glyphVon = [&](int code) -> std::optional<FT_UInt> {
      std::string name;
      bool ausDiff = false;
      if (auto it = differences.find(code); it != differences.end()) {
        name = it->second;
        ausDiff = true;
      } else if (code >= 0 && code <= 255) {
        name = std::string(pdfwerk::WinAnsiName(static_cast<uint8_t>(code)));
      }
      if (name.empty()) return std::nullopt;
      if (char32_t r = runeFuerName(name, code, ausDiff))
        if (FT_UInt g = FT_Get_Char_Index(face, r)) return g;
      return nachName(name);
    };

    int first = 32;
    auto fc = font.getKey("/FirstChar");
    // Codes 32 to 255 are covered in any case; a smaller /FirstChar extends the range downward,
    // but not below 0.
    if (fc.isInteger() && fc.getIntValue() < 32) first = static_cast<int>(std::max<long long>(0, fc.getIntValue()));
    auto breite = [&](FT_UInt g, long sonst) -> long {
      FT_Fixed adv = 0;
      if (FT_Get_Advance(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv)) return sonst;
      return tausendstel(static_cast<double>(adv), einheiten);
    };
    // Codes without a glyph get the width of glyph 0.
    long standard = breite(0, 0);
    std::set<uint32_t> teilmenge;
    auto widths = QPDFObjectHandle::newArray();
    for (int code = first; code <= 255; ++code) {
      long w = standard;
      if (auto g = glyphVon(code)) {
        teilmenge.insert(*g);
        w = breite(*g, standard);
      }
      // One entry per code, also for those without a glyph: /Widths must hold /LastChar -
      // /FirstChar + 1 values, 224 when first is 32.
      widths.appendItem(QPDFObjectHandle::newInteger(w));
    }
    for (auto& [code, name] : differences) {
      if (auto g = glyphVon(code)) teilmenge.insert(*g);
      if (auto g = nachName(name)) teilmenge.insert(*g);
    }

    auto teil = ttfTeilmenge(daten, teilmenge);
    if (!teil) return Fehlschlag(teil.error());
    auto programm = QPDFObjectHandle::newStream(&q, pdfwerk::Flate(*teil));
    programm.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    programm.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(teil->size())));

    std::string ps;
    if (const char* p = FT_Get_Postscript_Name(face)) ps = p;
    if (ps.empty())
      for (char c : quellname)
        if (c != ' ' && c != '(' && c != ')' && c != '.') ps += c;
    std::string fontName = "/PDFAEA+" + ps;

    // PDF descriptor flags: nonsymbolic 32, serif 2, fixed pitch 1, italic 64, force bold 262144.
    // A bold serif font gets 32 + 2 + 262144 = 262178.
    long flags = 32 + (serif ? 2 : 0) + (mono ? 1 : 0) + (kursiv ? 64 : 0) + (fett ? 262144 : 0);
    double ascent = 0, descent = 0, cap = 0, winkel = 0;
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
      ascent = hhea->Ascender;
      descent = hhea->Descender;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // sCapHeight exists from OS/2 version 2 on, and FreeType marks a missing table with 0xFFFF.
    // Otherwise the letter H is measured; if the result is 0, 0.7 of the ascent serves, 630 for
    // 900.
    if (os2 && os2->version >= 2 && os2->version != 0xFFFF) {
      cap = os2->sCapHeight;
    } else if (FT_UInt h = FT_Get_Char_Index(face, 'H'); h && !FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE)) {
      cap = static_cast<double>(face->glyph->metrics.horiBearingY);
    }
    // italicAngle is 16.16 fixed point: -786432 stands for -12 degrees.
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
      winkel = static_cast<double>(post->italicAngle) / 65536.0;
    long asc = tausendstel(ascent, einheiten);
    long capH = tausendstel(cap, einheiten);
    if (capH == 0) capH = std::lround(asc * 0.7);

    auto bbox = QPDFObjectHandle::newArray();
    for (double v : {static_cast<double>(face->bbox.xMin), static_cast<double>(face->bbox.yMin),
                     static_cast<double>(face->bbox.xMax), static_cast<double>(face->bbox.yMax)})
      bbox.appendItem(QPDFObjectHandle::newInteger(tausendstel(v, einheiten)));
    auto fd = QPDFObjectHandle::newDictionary();
    fd.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    fd.replaceKey("/FontName", QPDFObjectHandle::newName(fontName));
    fd.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    fd.replaceKey("/FontBBox", bbox);
    fd.replaceKey("/ItalicAngle", QPDFObjectHandle::newReal(winkel, 2));
    fd.replaceKey("/Ascent", QPDFObjectHandle::newInteger(asc));
    // /Descent must be negative, but some fonts store it without the sign; 434 and -434 at 2048
    // units per em both give -212.
    fd.replaceKey("/Descent", QPDFObjectHandle::newInteger(-std::labs(tausendstel(descent, einheiten))));
    fd.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(capH));
    fd.replaceKey("/StemV", QPDFObjectHandle::newInteger(fett ? 140 : 80));
    fd.replaceKey("/FontFile2", programm);
    auto fdRef = q.makeIndirectObject(fd);

    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/TrueType"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(fontName));
    font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(first));
    font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(255));
    font.replaceKey("/Widths", widths);
    font.replaceKey("/FontDescriptor", fdRef);
    // The Differences stay; only the base they refine becomes WinAnsi. An
    // indirect encoding dictionary is changed in its own object, which
    // qpdf's handle already points at.
    if (enc.isDictionary())
      enc.replaceKey("/BaseEncoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    else
      font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
  return {};
}

}  // namespace zelto::pdfa::detail
