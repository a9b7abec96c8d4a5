// The widths a simple font's dictionary gives against the advances of its
// embedded program. A reader draws with the dictionary's widths, an archive
// checker compares them with the program: where they part, the file is no
// PDF/A, and only page images can mend that without moving the text.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include "internal/pdfa/intern.h"
#include "internal/pdfa/schrift.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfa::detail {

namespace {

// The bytes must outlive the FreeType face opened on them, since FreeType reads them in place and
// makes no copy.
struct Programm {
  std::string daten;
  bool truetype = false;
};

// Takes the first stream found under the three keys. If that one can't be unpacked, the search
// ends with no program and doesn't try the next key.
std::optional<Programm> programm(QPDFObjectHandle font) {
  auto fd = pdfwerk::Dict(font, "/FontDescriptor");
  if (!fd.isDictionary()) return std::nullopt;
  for (const char* schluessel : {"/FontFile2", "/FontFile", "/FontFile3"}) {
    auto strom = fd.getKey(schluessel);
    if (!strom.isStream()) continue;
    auto daten = pdfwerk::Entpacken(strom, 64 << 20);
    if (!daten) return std::nullopt;
    return Programm{std::move(*daten), std::string_view(schluessel) == "/FontFile2"};
  }
  return std::nullopt;
}

}  // namespace

// Answers true only for a deviation actually measured on one of the codes. Whatever can't be
// compared, such as a font without /Widths, without an embedded program or with one FreeType can't
// open, gives false, and so does an exception from the PDF objects.
bool breitenAbweichend(QPDFObjectHandle font, const std::set<unsigned>& codes) {
  if (codes.empty()) return false;
  try {
    auto widths = font.getKey("/Widths");
    auto fc = font.getKey("/FirstChar");
    if (!widths.isArray() || !fc.isInteger()) return false;
    long long first = fc.getIntValue();
    auto prog = programm(font);
    if (!prog) return false;

    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft)) return false;
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> ftHalter(ft, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(prog->daten.data()),
                           static_cast<FT_Long>(prog->daten.size()), 0, &face))
      return false;
    // Declared after the library's holder and so released before it. The other way round the
    // library would already have freed the face.
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceHalter(face, FT_Done_Face);
    double einheiten = face->units_per_EM > 0 ? face->units_per_EM : 1000;

    // The encoding: Differences over the base encoding's names.
    std::map<unsigned, std::string> differences;
    std::string basis;
    auto enc = font.getKey("/Encoding");
    if (enc.isName()) basis = enc.getName().substr(1);
    if (enc.isDictionary()) {
      basis = pdfwerk::Name(enc, "/BaseEncoding");
      auto diff = enc.getKey("/Differences");
      if (diff.isArray()) {
        long long code = 0;
        // A number sets the code, and each name after it takes the next one: [65 /A /B 97 /a]
        // gives 65 A, 66 B, 97 a. Beyond 255, names are dropped until another number follows.
        for (auto& e : diff.aitems()) {
          if (e.isInteger()) {
            code = e.getIntValue();
          } else if (e.isName() && code >= 0 && code <= 255) {
            differences[static_cast<unsigned>(code)] = e.getName().substr(1);
            ++code;
          }
        }
      }
    }
    const bool symbolisch = (pdfwerk::Ganzzahl(pdfwerk::Dict(font, "/FontDescriptor"), "/Flags") & 4) != 0;

    // Selecting a charmap changes the face itself and holds until the next selection, so it has to
    // come directly before the lookups meant for it.
    auto charmap = [&](int plattform, int kodierung) -> bool {
      for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == plattform && face->charmaps[i]->encoding_id == kodierung)
          return FT_Set_Charmap(face, face->charmaps[i]) == 0;
      return false;
    };
    // An entry in Differences beats the base encoding. An empty result means that the glyph must
    // be found by its code.
    auto nameVon = [&](unsigned code) -> std::string {
      if (auto it = differences.find(code); it != differences.end()) return it->second;
      if (basis == "WinAnsiEncoding" || (prog->truetype && !symbolisch))
        return std::string(pdfwerk::WinAnsiName(static_cast<uint8_t>(code)));
      return {};
    };
    // For TrueType the tries run from the Unicode map by name, through the symbol map (code 0x41
    // as 0xF041, then plain), to the Macintosh map, and last to the glyph names. Index 0 means not
    // found and leads on to the next try.
    auto glyph = [&](unsigned code) -> FT_UInt {
      std::string name = nameVon(code);
      if (prog->truetype) {
        if (!name.empty() && charmap(3, 1))
          if (char32_t r = runeFuerName(name, static_cast<int>(code), differences.contains(code)))
            if (FT_UInt g = FT_Get_Char_Index(face, r)) return g;
        if (charmap(3, 0)) {
          if (FT_UInt g = FT_Get_Char_Index(face, 0xF000 + code)) return g;
          if (FT_UInt g = FT_Get_Char_Index(face, code)) return g;
        }
        if (charmap(1, 0))
          if (FT_UInt g = FT_Get_Char_Index(face, code)) return g;
        if (!name.empty() && FT_HAS_GLYPH_NAMES(face)) return FT_Get_Name_Index(face, name.c_str());
        return 0;
      }
      if (!name.empty()) return FT_Get_Name_Index(face, name.c_str());
      // The program's own encoding.
      for (int i = 0; i < face->num_charmaps; ++i) {
        auto e = face->charmaps[i]->encoding;
        if (e == FT_ENCODING_ADOBE_CUSTOM || e == FT_ENCODING_ADOBE_STANDARD || e == FT_ENCODING_ADOBE_EXPERT) {
          if (FT_Set_Charmap(face, face->charmaps[i]) == 0) return FT_Get_Char_Index(face, code);
        }
      }
      return 0;
    };

    for (unsigned code : codes) {
      // With a first code of 32, code 65 has its width at index 33. Codes outside the array have
      // no width to compare.
      long long index = static_cast<long long>(code) - first;
      if (index < 0 || index >= widths.getArrayNItems()) continue;
      auto w = widths.getArrayItem(static_cast<int>(index));
      if (!w.isNumber()) continue;
      FT_UInt g = glyph(code);
      if (g == 0) continue;  // a missing glyph is a fault of its own
      FT_Fixed adv = 0;
      if (FT_Get_Advance(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv)) continue;
      // Unscaled advances are in font units, the dictionary's widths in thousandths of the em:
      // 1024 of 2048 units make 500.
      double programmBreite = static_cast<double>(adv) * 1000.0 / einheiten;
      // A difference of up to 1 passes as rounding: 500 against 501 is accepted, 500 against 501.5
      // is not. The first deviation settles the answer.
      if (std::abs(programmBreite - w.getNumericValue()) > 1.0) return true;
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace zelto::pdfa::detail
