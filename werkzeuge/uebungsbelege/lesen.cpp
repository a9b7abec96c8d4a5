// Checks that recognition reads the practice documents as the exercises
// need them: for each page model (built from the committed PDFs with the
// front end's reading modules) the text is recognised and the fields below
// must come out exactly. Prints one line per difference.
//
//   uebungsbelege_lesen MODELLORDNER [--zeigen]
//
// With --zeigen every invoice record read is printed as well (to see what a
// changed layout does).
//
// Exit code 1 on a difference or a missing model, 2 on wrong arguments.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "internal/basis/json.h"
#include "internal/einstellung/einstellung.h"
#include "internal/erkennung/erkennung.h"
#include "internal/rechnung/daten.h"
#include "internal/zuordnung/zuordnung.h"

namespace fs = std::filesystem;
using namespace zelto;

namespace {

struct Soll {
  std::string beleg;  // model name: the PDF's name without ".pdf"
  std::string feld;   // dot-separated path in the invoice record's JSON
  std::string wert;
};

// Number and date of every document; beyond that what the exercises build
// on: the customer of exercise 1, the Leitweg-ID of exercise 2, the scan read
// by text recognition without service date and IBAN (exercise 3 has the user
// add them), the wrong VAT of exercise 4 (the user corrects it), the dealer of
// exercise 5, the wrong gross amount taken from the hybrid's XML (exercise 6)
// and the reference of the correction of exercise 8. "quelle" is the road
// recognition took, "richtung" the direction the partner proposal judges
// from the practice company's master data.
const std::vector<Soll> erwartet = {
    {"U1_Ausgangsrechnung_UE-2026-001", "richtung", "ausgang"},
    {"U1_Ausgangsrechnung_UE-2026-001", "nummer", "UE-2026-001"},
    {"U1_Ausgangsrechnung_UE-2026-001", "datum", "2026-09-14"},
    {"U1_Ausgangsrechnung_UE-2026-001", "kaeufer.name", "Beispiel Bau KG"},
    {"U1_Ausgangsrechnung_UE-2026-001", "verkaeufer.ustIdNr", "DE123456789"},
    {"U2_Behoerde_XRechnung_UE-2026-002", "richtung", "ausgang"},
    {"U2_Behoerde_XRechnung_UE-2026-002", "nummer", "UE-2026-002"},
    {"U2_Behoerde_XRechnung_UE-2026-002", "datum", "2026-09-21"},
    {"U2_Behoerde_XRechnung_UE-2026-002", "leitwegId", "12345000-0002-81"},
    {"U3_Scan_UE-2026-003", "quelle", "ocr"},
    {"U3_Scan_UE-2026-003", "richtung", "ausgang"},
    {"U3_Scan_UE-2026-003", "nummer", "UE-2026-003"},
    {"U3_Scan_UE-2026-003", "datum", "2026-10-05"},
    {"U3_Scan_UE-2026-003", "kaeufer.name", "Gasthaus Beispielhof GmbH"},
    {"U3_Scan_UE-2026-003", "leistungsdatum", ""},
    {"U3_Scan_UE-2026-003", "zahlung.iban", ""},
    {"U4_Steuerfehler_UE-2026-004", "richtung", "ausgang"},
    {"U4_Steuerfehler_UE-2026-004", "nummer", "UE-2026-004"},
    {"U4_Steuerfehler_UE-2026-004", "datum", "2026-10-12"},
    {"U4_Steuerfehler_UE-2026-004", "summen.netto", "500.00"},
    {"U4_Steuerfehler_UE-2026-004", "summen.steuer", "59.00"},
    {"U5_Eingangsrechnung_BS-77801", "richtung", "eingang"},
    {"U5_Eingangsrechnung_BS-77801", "nummer", "BS-77801"},
    {"U5_Eingangsrechnung_BS-77801", "datum", "2026-10-08"},
    {"U5_Eingangsrechnung_BS-77801", "verkaeufer.name", "Büromarkt Sonnental GmbH"},
    {"U5_Eingangsrechnung_BS-77801", "kaeufer.name", "Übungsfirma Muster GmbH (fiktiv)"},
    {"U6_Eingang_ZUGFeRD_TN-2026-311", "quelle", "xml"},
    {"U6_Eingang_ZUGFeRD_TN-2026-311", "richtung", "eingang"},
    {"U6_Eingang_ZUGFeRD_TN-2026-311", "nummer", "TN-2026-311"},
    {"U6_Eingang_ZUGFeRD_TN-2026-311", "datum", "2026-10-14"},
    {"U6_Eingang_ZUGFeRD_TN-2026-311", "summen.brutto", "461.50"},
    {"U8_Rechnungskorrektur_UE-2026-005", "richtung", "ausgang"},
    {"U8_Rechnungskorrektur_UE-2026-005", "nummer", "UE-2026-005"},
    {"U8_Rechnungskorrektur_UE-2026-005", "datum", "2026-10-20"},
    {"U8_Rechnungskorrektur_UE-2026-005", "dokumentart", "korrektur"},
    {"U8_Rechnungskorrektur_UE-2026-005", "bezug", "UE-2026-001"},
};

// The practice company as the practice environment stores it.
einstellung::Firma uebungsfirma() {
  einstellung::Firma f;
  f.Name = "Übungsfirma Muster GmbH (fiktiv)";
  f.Strasse = "Übungsweg 1";
  f.PLZ = "12345";
  f.Ort = "Musterstadt";
  f.UStIdNr = "DE123456789";
  f.Steuernummer = "123/456/78901";
  f.IBAN = "DE02120300000000202051";
  f.Telefon = "+49 30 1234567";
  f.Ansprechpartner = "Team Übungsfirma";
  return f;
}

std::string dateiLesen(const fs::path& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The text at a dot-separated path, "" when it is not a text.
std::string feld(const Json& j, const std::string& pfad) {
  const Json* k = &j;
  std::stringstream s(pfad);
  for (std::string teil; std::getline(s, teil, '.');) {
    if (!k->is_object() || !k->contains(teil)) return "";
    k = &(*k)[teil];
  }
  return k->is_string() ? k->get<std::string>() : "";
}

}  // namespace

int main(int argc, char** argv) {
  const bool zeigen = argc == 3 && std::string(argv[2]) == "--zeigen";
  if (argc != 2 && !zeigen) {
    std::cerr << "Aufruf: uebungsbelege_lesen MODELLORDNER [--zeigen]\n";
    return 2;
  }
  int fehler = 0;
  std::string beleg;
  Json daten;
  for (const Soll& s : erwartet) {
    if (s.beleg != beleg) {
      beleg = s.beleg;
      daten = Json();
      auto r = erkennung::RohdatenLesen(dateiLesen(fs::path(argv[1]) / (beleg + ".json")));
      if (!r) {
        std::cout << beleg << ": kein Seitenmodell (" << r.error().Text() << ")\n";
        ++fehler;
        continue;
      }
      const auto e = erkennung::Auswerten(*r);
      daten = rechnung::ZuJson(e.daten);
      daten["quelle"] = e.quelle;
      daten["richtung"] = zuordnung::Vorschlagen(e.daten, uebungsfirma(), {}, "").Richtung;
      if (zeigen) std::cout << beleg << ": " << daten.dump(1) << "\n";
    }
    if (daten.is_null()) continue;
    const std::string ist = feld(daten, s.feld);
    if (ist != s.wert) {
      std::cout << beleg << ": " << s.feld << " ist „" << ist << "“, erwartet „" << s.wert << "“\n";
      ++fehler;
    }
  }
  std::cout << (fehler ? "Übungsbelege: " + std::to_string(fehler) + " Abweichungen\n"
                       : "Übungsbelege: alle Angaben erkannt\n");
  return fehler ? 1 : 0;
}
