#pragma once
// The page model: everything recognition learns about a PDF, as the front end
// extracts it inside the web view (text layer or OCR per page, XML attachments,
// letterhead fingerprint). Coordinates are points at scale 1 from the top left
// of the displayed page, y growing downwards, one decimal.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"

namespace zelto::erkennung {

// A run of close text pieces on one line; table columns stay separate parts.
struct Teil {
  double X = 0;             // "x": left edge
  double B = 0;             // "b": width
  std::string Text;         // "text": trimmed, never empty
  std::optional<int> G;     // "g": OCR confidence 0–100, only on OCR pages
};

struct Zeile {
  double Y = 0;             // "y": baseline of the first piece
  double H = 0;             // "h": largest height of its pieces
  std::vector<Teil> Teile;  // "teile": left to right, never empty
  std::optional<int> G;     // "g": lowest confidence of its parts, only on OCR pages
};

inline constexpr std::string_view QuelleText = "text";
inline constexpr std::string_view QuelleOcr = "ocr";

struct Seite {
  int Nr = 0;               // "nr": from 1
  double Breite = 0;        // "breite"
  double Hoehe = 0;         // "hoehe"
  std::string Quelle;       // "quelle": QuelleText or QuelleOcr
  std::string Grund;        // "grund" (left out when empty): why a page was read by OCR
  // "drehung" (left out when 0): the clockwise turn (90, 180 or 270 degrees)
  // that set a scanned page upright before OCR; width, height and lines are
  // those of the page so turned.
  int Drehung = 0;
  std::vector<Zeile> Zeilen;  // "zeilen": top to bottom
};

// An XML attachment of the PDF, decoded as UTF-8.
struct Anhang {
  std::string Name;         // "name"
  std::string XML;          // "xml"
};

struct Rohdaten {
  std::vector<Seite> Seiten;     // "seiten"
  std::vector<Anhang> Anhaenge;  // "anhaenge"
  std::string Kopf;              // "kopf": letterhead hash, 16 hex digits, or empty (left out)
};

// Reads the page model from its JSON. Unknown keys are ignored and missing or
// null keys keep their defaults; a value of the wrong type is an error that
// names its path ("seiten.0.zeilen.2.y").
Ergebnis<Rohdaten> RohdatenLesen(std::string_view json);
Ergebnis<Rohdaten> RohdatenAusJson(const Json& j);

// The page model as JSON with the same keys; an empty "kopf" and absent
// confidences are left out.
Json RohdatenJson(const Rohdaten& r);

}  // namespace zelto::erkennung
