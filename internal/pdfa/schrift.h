#pragma once
// Fonts for the repair: TrueType subsets, the index of installed fonts, the
// Liberation substitutes built into the program, and embedding a font
// program into a simple font dictionary.
#include <qpdf/QPDF.hh>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::pdfa::detail {

// TrueType files ----------------------------------------------------------------

struct TtfTabelle {
  std::string tag;        // four characters ("cvt " with its blank)
  std::string_view data;  // without padding
};
struct TtfTabellen {
  std::map<std::string, std::string_view> tabellen;  // views into the file
  std::vector<std::string> reihenfolge;              // directory order
};
Ergebnis<TtfTabellen> ttfLesen(std::string_view datei);
// The font with outlines only for `glyphen`, glyph 0 and their components.
Ergebnis<std::string> ttfTeilmenge(std::string_view datei, std::set<uint32_t> glyphen);
std::string ttfSchreiben(const std::vector<TtfTabelle>& tabellen);

// Installed fonts and substitutes ---------------------------------------------------

struct SchriftQuelle {
  std::string name;  // for the repair report
  std::string daten;
  bool fett = false, kursiv = false, serif = false, mono = false;
  std::string art;  // "system" or "ersatz"
};

struct SchriftEintrag {
  std::string pfad;
  bool fett = false, mono = false, serif = false;
  std::string name;  // full name
};
using SchriftIndex = std::map<std::string, SchriftEintrag>;

std::optional<SchriftQuelle> quelleFuer(std::string_view schrift);
std::optional<SchriftQuelle> systemQuelle(std::string_view schrift);
std::optional<SchriftQuelle> ersatzQuelle(std::string_view schrift);
// "LiberationSans-Bold.ttf" and the like, or "" when no metric twin exists.
std::string ersatzFuer(std::string_view schrift);

std::shared_ptr<const SchriftIndex> schriftIndex();
std::vector<std::string> standardSchriftordner();
// Tests put folders of their own in place of the system's.
void schriftordnerSetzen(std::vector<std::string> ordner);
std::string schluessel(std::string_view text);

struct TtfNamen {
  std::vector<std::string> namen;
  SchriftEintrag eintrag;  // without pfad
  bool brauchbar = false;
};
TtfNamen ttfNamen(const std::string& pfad);

struct TtfDateiTabellen {
  std::map<std::string, std::string> tabellen;
  bool glyf = false;
};
Ergebnis<TtfDateiTabellen> ttfTabellenLesen(const std::string& pfad, const std::set<std::string>& gewollt);

// Embeds a subset of the TrueType program `daten` into the simple font
// `font`: widths, descriptor, WinAnsi encoding. Two new objects.
Ergebnis<> schriftEinbetten(QPDF& q, QPDFObjectHandle font, std::string_view quellname, std::string_view daten,
                            bool fett, bool kursiv, bool serif, bool mono);
// Unicode of a glyph name, 0 when the name says none.
char32_t runeFuerName(std::string_view name, int code, bool ausDifferences);

}  // namespace zelto::pdfa::detail
