#pragma once
// The status of a recognised value from its evidence. Readers never name a
// status: they say what speaks for a value (the label it stood behind, the
// relations of the arithmetic it satisfies, a check digit, the place on the
// page that names its role, a second print of it) and what speaks against it
// (OCR, a repair, a doubt about its sign, the document's kind or its role),
// and `bewerten` alone turns that into "sicher", "wahrscheinlich" or
// "unsicher" with the note the user reads.
//
// The rule: two independent confirmations make a value "sicher", one
// "wahrscheinlich", none "unsicher". A value read by OCR or repaired is at
// most "wahrscheinlich" (a repair of its figures, or a poorly read OCR line,
// "unsicher"); a value whose sign or document kind is in doubt is never
// "sicher"; a value whose role or reading is doubted is "unsicher". The note
// is written from the evidence; nothing reads a note back.
#include <string>
#include <string_view>

#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

// Where on the page a value stood, where the conventions of a letter give
// that place its role (the window holds the buyer, the line over it the
// sender, the footer and imprint the seller's legal name).
enum class Ort {
  Keiner,
  Fenster,        // the address field of a window envelope
  Absenderzeile,  // the return address over the window
  Briefkopf,      // the letterhead
  Fusszeile,      // the footer or imprint
  Spalte,         // a column whose title names the value
};

// What was done to the printed text before it became the value.
enum class Reparatur {
  Keine,
  Beschriftung,     // a letter of the label read by OCR as its look-alike; the value itself as printed
  Dezimalkomma,     // a decimal comma read as a point, put right
  Stoerzeichen,     // a stray character among an amount's figures, put right
  Ziffern,          // digits read as look-alike letters, put right by a check digit
  Zeichen,          // letters of a name read by OCR as look-alikes, put right
  Zusammengesetzt,  // a name joined from pieces of its line or from several lines
  Zeile,            // a scanned table row's cells put right (figures, unit) so that quantity × price gives its amount
};

// A doubt that caps the status whatever else confirms the value.
enum class Zweifel {
  Keiner,
  Vorzeichen,  // the sign of the amount may be the other (credit note, refund)
  Belegart,    // the document's kind is in doubt
  Rolle,       // the value's role (seller or buyer, which date) is a guess
  Mehrdeutig,  // other readings of the same field compete
  Annahme,     // nothing was found; the value is a default
  Luecke,      // the sums it belongs to (items, VAT, payable amount) do not add up
  Pruefziffer, // its check digit fails: misprinted, or no number of that kind
};

// What speaks for and against one value. Counted as confirmations: a label
// of rank 1, each relation, a check digit, a set phrase, a place convention,
// a second print.
struct Nachweis {
  std::string_view regel{};// the name of the rule that proposed the value
  int labelRang = 0;       // 0: no label; 1: the field's own label; 2 and more: a label that only hints at it
  int relationen = 0;      // relations of the arithmetic model the value satisfies
  bool pruefziffer = false;  // a check digit passed
  bool formel = false;       // printed in a set phrase that names its role ("Rechnung Nr. …", "Kiel, den …")
  Ort ort = Ort::Keiner;     // a place convention that names the value's role
  bool wiederholt = false;   // the same value printed a second time elsewhere (footer, sender line)
  bool xml = false;          // taken from the document's embedded e-invoice
  bool berechnet = false;    // computed from other values, not read
  bool ocr = false;          // read by OCR
  int ocrGuete = 100;        // the OCR confidence of its line (0–100)
  Reparatur reparatur = Reparatur::Keine;
  std::string gedruckt{};    // with a repair: the text as printed
  Zweifel zweifel = Zweifel::Keiner;
  std::string erlaeuterung{};// where the value came from, for the user's note (never read back)
};

// An OCR line below this confidence leaves its values "unsicher".
inline constexpr int OcrGueteMindestens = 80;

// The number of independent confirmations the evidence holds.
int bestaetigungen(const Nachweis& n);

// The status the evidence earns, with its source and the note.
rechnung::Feldstatus bewerten(const Nachweis& n);

// Weakens a status that a later check (an error found in the record) puts in
// doubt: a status short of the value's absence becomes "unsicher".
void anzweifeln(rechnung::Feldstatus& s);

// A key field without a value.
rechnung::Feldstatus fehlt();

// Whether a status claims a confirmed value ("sicher"), or claims none
// ("unsicher", "fehlt"); for the checks that complete the record.
bool istSicher(const rechnung::Feldstatus& s);
bool istUnsicher(const rechnung::Feldstatus& s);
bool istFehlend(const rechnung::Feldstatus& s);

}  // namespace zelto::erkennung
