#pragma once
// The arithmetic reading: from every amount on the pages, with its line and
// the words around it, the totals and items that add up, whatever the labels
// and table headers. Labels only rank the candidates; amounts that add up
// decide. It runs on every document: its totals and items are one candidate
// set beside the labelled reading, the one that satisfies more relations wins
// (the labelled one a tie), and a reading of other totals that adds up as
// well takes the relations from the labelled totals' evidence
// (rechenuebernahme.cpp). The relations the record then satisfies are the
// evidence its amounts' statuses are weighed on (nachweise.cpp). The steps
// are in rechenmodell.h; the search is bounded (see rechensummen.cpp) and
// never fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/erkennung/leser.h"
#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

// An amount the reading rests on: the line it stands on and, where a single
// OCR digit was repaired to make the sums agree, the printed text.
struct rechenwert {
  int64_t cent = 0;
  const zeile* z = nullptr;
  std::string gedruckt;  // the printed text of a repaired amount, else empty
};

struct rechenpos {
  rechnung::Position p;        // `p.netto` is the record's text of `netto`
  int64_t netto = 0;           // its net amount in cents
  const zeile* z = nullptr;   // the line of its amount
  std::string gedruckt;       // the printed net amount where one OCR digit was repaired, else empty
  bool mengeMalPreis = false;  // quantity × unit price = the printed amount
  std::string mengeGedruckt;  // the printed quantity where a scan's lost decimal comma was put back, else empty
  std::string satz;           // a percentage printed in its columns, a rate only where the totals carry it
};

struct rechenlesung {
  // Totals: found when net + VAT = gross and each VAT is its rate of its base.
  bool summen = false;
  rechenwert netto, steuer, brutto, zahlbetrag, gezahlt;
  std::vector<rechnung::Steuerzeile> steuern;
  std::vector<rechenwert> steuerbetraege;  // per row of `steuern`: its VAT, with the printed text where repaired
  bool bruttopreise = false;  // the VAT was read as contained in gross amounts
  int summenAb = -1;          // the first line of the totals
  // The relations the totals satisfy: net + VAT = gross, each VAT row base ×
  // rate = VAT; the payable amount printed as the gross less the deductions.
  int beziehungen = 0;
  bool zahlbetragGedruckt = false;
  // Items whose amounts add up to the net amount (empty when none do); where
  // they add up to the gross amount instead, they were printed with VAT and
  // hold their net amounts (`positionenBrutto`).
  std::vector<rechenpos> positionen;
  bool positionenBrutto = false;
  // Items printed with VAT that add up to a subtotal above the gross amount;
  // what lies between (shipping) is a charge of `zuschlag` net at `zuschlagSatz`.
  bool positionenZwischensumme = false;
  int64_t zuschlag = 0;
  std::string zuschlagSatz;
  // Charges without VAT between the VAT and the gross amount, in cents: part
  // of the net amount and read as items.
  int64_t ohneSteuer = 0;
  std::string_view regel;  // the name of the rule that read the totals
};

// Reads the totals and the items that add up from the lines of a document.
rechenlesung rechnerischLesen(const std::vector<zeile>& zeilen);

// Status from evidence, per field: the evidence its reader gave it weighed
// with the relations the record satisfies (status.h): a total, a VAT line or
// an item's amount confirmed by two independent relations, or by one and its
// label, is certain; a line of items as a whole never is, as its
// description, quantity and price are not all checked by the amounts, and
// no amount is while its sign is in doubt. Runs at the end of the
// derivations and again after the arithmetic reading.
void statusAusBelegen(leser& l);

// The evidence a field's status was set from, while the field still carries
// that status; for a status set without evidence, what its source tells (a
// label read as text or by OCR). None for a computed value or one a reader
// already doubted, which keep their status.
std::optional<Nachweis> grundNachweis(const leser& l, std::string_view pfad);
// A field's status set again from evidence, keeping its page and box.
void umwerten(leser& l, std::string_view pfad, Nachweis n);
// The evidence of a value read behind its own label by rule `regel`.
inline Nachweis gelesen(std::string_view regel, std::string erlaeuterung = {}) {
  Nachweis n;
  n.regel = regel;
  n.labelRang = 1;
  n.erlaeuterung = std::move(erlaeuterung);
  return n;
}
// A total read behind its label from the end of line z; uncertain where the
// decimal comma was put right.
void summeBelegen(leser& l, std::string_view pfad, const zeile* z, std::string_view regel);

// The readings an OCR engine may have turned into the amount read, in cents:
// one digit exchanged for a look-alike (among 0, 3, 5, 6, 8, 9 or among 1, 4,
// 7), one digit dropped, one digit read twice or a speck read as a digit, or
// the minus sign lost. One character per amount at most, so an amount of n
// digits has fewer than 16·n + 12 readings; sorted, without the amount itself.
std::vector<int64_t> ocrLesarten(int64_t cent);

}  // namespace zelto::erkennung
