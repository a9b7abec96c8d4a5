#pragma once
// The stages of the text path that the driver (ablauf.cpp) calls beside the
// reader state's own steps.
#include <string>
#include <vector>

#include "internal/dezimal/zahl.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

// An amount printed with one stray character ("2533;00"), as it was meant.
struct stoerzeichen {
  size_t zeile;
  std::string gedruckt;
  dezimal::Zahl betrag;
};

// Mends the amounts of the lines that carry a stray character, so that the
// readers keep their rows; answers what was mended.
std::vector<stoerzeichen> stoerzeichenBerichtigen(std::vector<zeile>& zeilen);
// Column titles on a scan with the euro sign and stray letters glued on: the title and the sign.
void ocrWaehrungstitelTrennen(std::vector<zeile>& zeilen);
// The vertical rules of a ruled table that OCR read as characters at the edges of cells: taken out.
void ocrTabellenstricheEntfernen(std::vector<zeile>& zeilen);
// A carry-over whose label a scan garbled on one side of a page break: the carry-over.
void ocrUebertragAngleichen(std::vector<zeile>& zeilen);
// A VAT table's rate misread by one digit on a scan: the rate its amounts prove.
void ocrSteuersatzBerichtigen(std::vector<zeile>& zeilen);
// A quantity and its unit, or a price and the "à" before it, that a scan ran together: parted.
void ocrVerklebteWoerterTrennen(std::vector<zeile>& zeilen);
// Amounts with the sign or code of another currency: the amount alone.
void fremdwaehrungAbloesen(std::vector<zeile>& zeilen);
// An item or total whose amount was mended is uncertain, with the print in its note.
void stoerzeichenVermerken(leser& l, const std::vector<stoerzeichen>& liste);

}  // namespace zelto::erkennung
