// The one place that turns a value's evidence into its status and note.
#include "internal/erkennung/status.h"

#include <algorithm>

#include "internal/basis/format.h"

namespace zelto::erkennung {

namespace {

enum class Stufe { Unsicher = 0, Wahrscheinlich = 1, Sicher = 2 };

std::string_view guete(Stufe s) {
  switch (s) {
    case Stufe::Sicher:
      return rechnung::GueteSicher;
    case Stufe::Wahrscheinlich:
      return rechnung::GueteWahrscheinlich;
    case Stufe::Unsicher:
      break;
  }
  return rechnung::GueteUnsicher;
}

// The highest status a value may reach after what was done to its text.
Stufe obergrenze(Reparatur r) {
  switch (r) {
    case Reparatur::Keine:
      return Stufe::Sicher;
    // Only the label was read wrong; the value beside it checked out as printed.
    case Reparatur::Beschriftung:
      return Stufe::Wahrscheinlich;
    // The figures themselves were changed: the user compares them with the print.
    case Reparatur::Dezimalkomma:
    case Reparatur::Stoerzeichen:
    case Reparatur::Ziffern:
    case Reparatur::Zeichen:
    case Reparatur::Zusammengesetzt:
    case Reparatur::Zeile:
      break;
  }
  return Stufe::Unsicher;
}

// The highest status a value may reach with the doubt it carries.
Stufe obergrenze(Zweifel z) {
  switch (z) {
    case Zweifel::Keiner:
      return Stufe::Sicher;
    // The amount or kind is read right otherwise, but may mean the opposite.
    case Zweifel::Vorzeichen:
    case Zweifel::Belegart:
    // Read as printed, but the print itself is not a valid number of its kind.
    case Zweifel::Pruefziffer:
      return Stufe::Wahrscheinlich;
    case Zweifel::Rolle:
    case Zweifel::Mehrdeutig:
    case Zweifel::Annahme:
    case Zweifel::Luecke:
      break;
  }
  return Stufe::Unsicher;
}

// The note a repair earns where the reader gave no explanation of its own.
std::string reparaturHinweis(const Nachweis& n) {
  if (n.gedruckt.empty()) return {};
  switch (n.reparatur) {
    case Reparatur::Dezimalkomma:
      return Format("Gedruckt steht „%s“; das Dezimalkomma wurde als Punkt gelesen und berichtigt – bitte prüfen.",
                    n.gedruckt);
    case Reparatur::Stoerzeichen:
      return Format("Gedruckt steht „%s“; ein fremdes Zeichen im Betrag wurde berichtigt – bitte prüfen.", n.gedruckt);
    case Reparatur::Ziffern:
      return Format(
          "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass die Prüfziffer stimmt – bitte prüfen.",
          n.gedruckt);
    case Reparatur::Zeichen:
      return Format(
          "Gedruckt steht „%s“; von der Texterkennung verwechselte Zeichen wurden berichtigt – bitte prüfen.", n.gedruckt);
    case Reparatur::Keine:
    case Reparatur::Beschriftung:
    case Reparatur::Zusammengesetzt:
    case Reparatur::Zeile:
      break;
  }
  return {};
}

}  // namespace

int bestaetigungen(const Nachweis& n) {
  int zahl = n.relationen;
  if (n.labelRang == 1) ++zahl;
  if (n.pruefziffer) ++zahl;
  if (n.formel) ++zahl;
  if (n.ort != Ort::Keiner) ++zahl;
  if (n.wiederholt) ++zahl;
  // A computed value is confirmed by the relation it was computed from.
  if (n.berechnet && n.relationen == 0) ++zahl;
  // The seller's own machine-readable data counts as the value itself, confirmed.
  if (n.xml) zahl += 2;
  return zahl;
}

rechnung::Feldstatus bewerten(const Nachweis& n) {
  const int zahl = bestaetigungen(n);
  Stufe s = zahl >= 2 ? Stufe::Sicher : zahl == 1 ? Stufe::Wahrscheinlich : Stufe::Unsicher;
  s = std::min({s, obergrenze(n.reparatur), obergrenze(n.zweifel)});
  // A value read by OCR is never certain; a poorly read line leaves it uncertain.
  if (n.ocr) s = std::min(s, n.ocrGuete < OcrGueteMindestens ? Stufe::Unsicher : Stufe::Wahrscheinlich);

  rechnung::Feldstatus st;
  st.guete = std::string(guete(s));
  st.quelle = std::string(n.xml         ? rechnung::QuelleXml
                          : n.berechnet ? rechnung::QuelleBerechnet
                          : n.ocr       ? rechnung::QuelleOcr
                                        : rechnung::QuelleText);
  st.hinweis = !n.erlaeuterung.empty() ? n.erlaeuterung : reparaturHinweis(n);
  return st;
}

void anzweifeln(rechnung::Feldstatus& s) {
  if (s.guete != rechnung::GueteFehlt) s.guete = std::string(rechnung::GueteUnsicher);
}

rechnung::Feldstatus fehlt() {
  rechnung::Feldstatus s;
  s.guete = std::string(rechnung::GueteFehlt);
  return s;
}

bool istSicher(const rechnung::Feldstatus& s) { return s.guete == rechnung::GueteSicher; }

bool istUnsicher(const rechnung::Feldstatus& s) { return s.guete == rechnung::GueteUnsicher; }

bool istFehlend(const rechnung::Feldstatus& s) { return s.guete == rechnung::GueteFehlt; }

}  // namespace zelto::erkennung
