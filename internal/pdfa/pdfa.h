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
// The largest invoice XML the conversion takes from a hybrid and embeds
// again: far beyond any real invoice (a few hundred kilobytes, a few
// megabytes with thousands of lines), far below what would make one
// conversion hold it several times over.
inline constexpr size_t kRechnungsXMLGrenze = size_t{50} << 20;
inline const Fehler ErrRechnungsXMLZuGross = Fehler::Kennung(
    "Die eingebettete Rechnungs-XML ist entpackt größer als 50 MiB – so groß ist keine echte Rechnung. Die Datei "
    "wird nicht umgewandelt; bitte beim Absender eine neue Rechnung anfordern.");
// The embedded XML is no CII invoice of a ZUGFeRD 2 / Factur-X profile
// (ZUGFeRD 1.0, UBL …): labelled Factur-X, the file would claim a format
// its XML is not.
inline const Fehler ErrKeinFacturX = Fehler::Kennung(
    "Die eingebettete XML ist keine CII-Rechnung nach ZUGFeRD 2 oder Factur-X – umgewandelt werden nur solche "
    "Dateien, damit die Kopie kein Format behauptet, das ihre XML nicht hat.");
// `entfernt` names the original's other attachments, which the copy does
// not carry.
struct Umwandlung {
  std::string pdf;
  Vorpruefung pruefung;
  std::optional<Fehler> fehler;
  std::vector<std::string> entfernt;
};
Umwandlung Umwandeln(std::string_view pdf);

// The invoice XML embedded in a hybrid: the attachment named after the
// profile ("xrechnung.xml" for "XRECHNUNG", else "factur-x.xml"), else the
// last one with one of the usual names. Beyond kRechnungsXMLGrenze decoded
// it fails with ErrRechnungsXMLZuGross.
Ergebnis<std::string> EingebetteteXML(std::string_view pdf, std::string_view profil);

// One page of a PDF built from page images.
struct Seitenbild {
  std::string JPEG;
  double Breite = 0, Hoehe = 0;  // points
  std::vector<erkennung::Zeile> Zeilen;
};
Ergebnis<std::string> SeitenbildPDF(const std::vector<Seitenbild>& seiten);

// The stamp a duplicate carries on every page, drawn as filled outlines (no
// font, no selectable text) and centred on the page's diagonal.
struct Stempeltext {
  std::string Titel;   // the large line; empty draws nothing
  std::string Zeile1;  // small lines, left out when empty
  std::string Zeile2;
  double TitelPt = 0;    // 15 when not above 0
  double ZeilePt = 0;    // 7.5 when not above 0
  double Deckkraft = 0;  // 0.3 when not above 0 or above 1
  // The effective values; a value that is not a number counts as unset.
  double titelPt() const;
  double zeilePt() const;
  double deckkraft() const;
};

// A duplicate of a hybrid: the embedded XML taken out, the stamp drawn on
// every page, the result checked for PDF/A-3 and the very same XML attached
// again with Factur-X metadata. Returns the stamped hybrid and the XML.
// `profil` is the Factur-X profile ("XRECHNUNG", "EN 16931"), `titel` the
// document title of the metadata.
Ergebnis<std::pair<std::string, std::string>> Duplikat(std::string_view pdf, std::string_view profil,
                                                        std::string_view titel, const Stempeltext& stempel);
// Draws the stamp on every page; with `anhaengeEntfernen` every embedded file
// and the catalog's associated-file list go as well.
Ergebnis<std::string> Stempeln(std::string_view pdf, const Stempeltext& stempel, bool anhaengeEntfernen);

namespace detail {
// The characters the stamp font draws; every other one is drawn as "?".
bool stempelZeichen(char32_t c);
// Path operators of `text` at `groesse` points from the stamp font, and the
// text's width (sum of the advances) in points.
struct Textpfad {
  std::string operatoren;
  double breite = 0;
};
Ergebnis<Textpfad> textPfad(std::string_view text, double groesse);
// The stamp's content for a page box (x0 y0 x1 y1) and rotation.
Ergebnis<std::string> stempelInhalt(const Stempeltext& stempel, const double box[4], long long rotation);
}  // namespace detail

namespace detail {
// Bewerten with the repair given (tests put in repairs of their own).
using Reparierer = std::function<Ergebnis<Reparatur>(std::string_view)>;
Bewertung bewertenMit(std::string_view pdf, const Reparierer& reparieren);
// The same with the preflight of `pdf` done already.
Bewertung bewertenNach(std::string_view pdf, Vorpruefung erste, const Reparierer& reparieren);
// Sets the print flag of every annotation but popups and drops the glyph
// lists (CIDSet, CharSet) of font descriptors.
Ergebnis<std::string> anpassen(std::string_view pdf);
// Creator and Keywords of the document information become `kennung`.
Ergebnis<std::string> kennungSetzen(std::string_view pdf, std::string_view kennung);
// Display name of a font: a six-letter subset tag goes, "" is "ohne Namen".
std::string schriftname(std::string_view basisname);
}  // namespace detail

}  // namespace zelto::pdfa
