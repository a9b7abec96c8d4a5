#pragma once
// PDF/A-3 side of an output: the preflight that decides whether an original
// can become the visible part of a hybrid by adding the XML and metadata
// alone, the set-up of a fit original as a Factur-X hybrid, and the PDF built
// from page images when the original is unfit.
//
// Bytes in, bytes out. No operation keeps state between calls; the tables and
// patterns are constants built once, so every function may run on several
// threads at once. The preflight never fails: problems become German reasons.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/erkennung/rohdaten.h"

namespace zelto::pdfa {

// The preflight record shown before an output and stored with its check.
struct Vorpruefung {
  bool Tauglich = false;
  std::vector<std::string> Gruende;      // sorted, each once
  std::vector<std::string> Hinweise;     // in the order found
  std::vector<std::string> Anpassungen;  // sorted, each once
  int Seiten = 0;
  std::string Version;
  bool Signiert = false;
  // Filled by Bewerten after a repair made the file fit.
  bool Repariert = false;
  std::vector<std::string> Behoben;
  std::vector<std::string> Reparatur;
};
Json ZuJson(const Vorpruefung& v);
Ergebnis<Vorpruefung> VorpruefungAusJson(const Json& j);

Vorpruefung Vorpruefen(std::string_view pdf);

// The original cannot be set up as PDF/A-3; callers fall back to page images.
// Recognised by identity, also when wrapped in a longer message.
inline const Fehler ErrNichtEinrichtbar = Fehler::Kennung("das Original lässt sich nicht als PDF/A-3 einrichten");
// The repair found nothing it could mend. Only the bare value means that.
inline const Fehler errNichtReparierbar = Fehler::Kennung("das Original lässt sich nicht ohne Seitenbild reparieren");

struct Reparatur {
  std::string pdf;
  std::vector<std::string> texte;
};
Ergebnis<Reparatur> Reparieren(std::string_view pdf);

struct Bewertung {
  std::optional<std::string> repariert;  // present only when a repair made the original fit
  Vorpruefung pruefung;
};
Bewertung Bewerten(std::string_view pdf);

// The record is filled in every outcome, so the user learns why an original
// was refused. fehler: ErrNichtEinrichtbar, "Anpassung: %w" or the error of
// the Factur-X attachment unchanged; pdf is empty then.
struct Einrichtung {
  std::string pdf;
  Vorpruefung pruefung;
  std::optional<Fehler> fehler;
};
Einrichtung EinrichtenMit(std::string_view pdf, std::string_view xml, std::string_view profil, std::string_view titel,
                          std::string_view kennung);
Einrichtung Einrichten(std::string_view pdf, std::string_view xml, std::string_view profil, std::string_view titel);

// A received ZUGFeRD/Factur-X PDF as a PDF/A-3 hybrid with the same XML.
// The record is empty when the conversion stops before the preflight.
inline const Fehler ErrKeineRechnungsXML = Fehler::Kennung(
    "Die Datei enthält keine eingebettete Rechnungs-XML – umgewandelt werden ZUGFeRD-/Factur-X-PDFs.");
struct Umwandlung {
  std::string pdf;
  Vorpruefung pruefung;
  std::optional<Fehler> fehler;
};
Umwandlung Umwandeln(std::string_view pdf);

// The invoice XML embedded in a hybrid: the attachment named after the
// profile ("xrechnung.xml" for "XRECHNUNG", else "factur-x.xml"), else the
// last one with one of the usual names.
Ergebnis<std::string> EingebetteteXML(std::string_view pdf, std::string_view profil);

// One page of a PDF built from page images.
struct Seitenbild {
  std::string JPEG;
  double Breite = 0, Hoehe = 0;  // points
  std::vector<erkennung::Zeile> Zeilen;
};
Ergebnis<std::string> SeitenbildPDF(const std::vector<Seitenbild>& seiten);

namespace detail {
// Bewerten with the repair given (tests put in repairs of their own).
using Reparierer = std::function<Ergebnis<Reparatur>(std::string_view)>;
Bewertung bewertenMit(std::string_view pdf, const Reparierer& reparieren);
// Sets the print flag of every annotation but popups.
Ergebnis<std::string> anpassen(std::string_view pdf);
// Creator and Keywords of the document information become `kennung`.
Ergebnis<std::string> kennungSetzen(std::string_view pdf, std::string_view kennung);
// Display name of a font: a six-letter subset tag goes, "" is "ohne Namen".
std::string schriftname(std::string_view basisname);
}  // namespace detail

}  // namespace zelto::pdfa
