#pragma once
// What a PDF is as a document, beside the checker's verdict: here its
// digital signatures and the signature traffic light computed from them.
// Everything works on the file's bytes in memory; nothing is written. The
// functions are pure and may run on several threads at once.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/json.h"
#include "internal/signatur/signatur.h"

namespace zelto::pruefbericht {

// One signature field that carries a signature value.
struct Signatur {
  std::string Name;
  std::string Zeitpunkt;  // display form of its M entry
  std::string Grund;
  std::string Ort;
  std::string Verfahren;  // SubFilter
  bool GanzeDatei = false;
  std::string Unterzeichner;
  std::optional<bool> Gueltig;  // absent when no check was possible
  std::optional<signatur::Details> Zertifikat;
  std::string Fehler;
};
Json ZuJson(const Signatur& s);

// The signature traffic light: "keine", "gueltig" or "ungueltig".
struct Ampel {
  std::string Status;
  std::string Text;
  std::vector<Signatur> Signaturen;
  bool PDF = false;
};
Json ZuJson(const Ampel& a);

// The properties of a PDF that the light is computed from: its signatures in
// field order and the count of other form fields.
struct Eigenschaften {
  int Formularfelder = 0;
  std::vector<Signatur> Signaturen;
  std::vector<std::string> Hinweise;
};
Eigenschaften eigenschaftenLesen(std::string_view pdf);

Ampel ampelAus(const Eigenschaften& e);
// Any file's bytes: a non-PDF gives "keine" with `PDF` false.
Ampel SignaturAmpel(std::string_view bytes);

// A PDF date as "15.03.2024 09:30:00 (UTC+01:00)"; other texts unchanged.
std::string pdfDatum(std::string_view text);

}  // namespace zelto::pruefbericht
