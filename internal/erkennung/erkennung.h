#pragma once
// Recognition: one page model in, one recognition result out. An invoice with
// a readable e-invoice attachment is taken from the attachment and checked
// against the visible text; otherwise the visible text is read. Recognition is
// pure computation and never fails: problems become findings, statuses and notes.
#include <string>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

// The rule version of recognition, stored with every run.
inline constexpr const char* RegelVersion = "1";

// One recognition run's result.
struct Ergebnis {
  rechnung::Daten daten;                  // "daten"
  rechnung::Feldstatusse felder;          // "felder": status key → status
  std::vector<rechnung::Befund> befunde;  // "befunde": never null
  std::string quelle;                     // "quelle": "xml", "text", "ocr", "gemischt" or "keine"
  std::string xmlName;                    // "xmlName", left out when empty
  std::string xmlProfil;                  // "xmlProfil", left out when empty
  std::string xmlSyntax;                  // "xmlSyntax": "CII" or "UBL", left out when empty
  std::vector<std::string> hinweise;      // "hinweise": notes for the user, never null
  std::string version = RegelVersion;     // "version"

  bool operator==(const Ergebnis&) const = default;
};

// Turns a page model into a recognition result (the letterhead hash is not used).
Ergebnis Auswerten(const Rohdaten& r);

// A short description of the invoice from its items ("Büromaterial; Toner und 2 weitere").
std::string Kurzfassung(const rechnung::Daten& d);

// JSON of a result, as stored with each recognition run; reading fails
// (prefix "erkennung: ") only on a value of the wrong type.
Json ErgebnisJson(const Ergebnis& e);
zelto::Ergebnis<Ergebnis> ErgebnisAusJson(const Json& j);

}  // namespace zelto::erkennung
