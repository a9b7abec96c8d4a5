#pragma once
// The steps of the arithmetic reading, each named after what it finds: the
// roles of the lines, the totals with their VAT table, what is deducted after
// the gross amount, the item lines and what each item's numbers are. The
// reading (rechnerisch.cpp) runs them in this order; the tests run each alone.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/erkennung/betrag.h"
#include "internal/erkennung/rechnerisch.h"

namespace zelto::erkennung::rechnen {

inline constexpr int64_t Skala = Betrag::Skala;  // numbers are held in units of 1/10,000
inline bool ziffer(char c) { return c >= '0' && c <= '9'; }
inline std::string_view ohnePunkt(std::string_view w) { return w.ends_with(".") ? w.substr(0, w.size() - 1) : w; }

// Bounds of the search (see rechensummen.cpp for what they cost).
inline constexpr size_t HoechstensKandidaten = 120;
inline constexpr size_t HoechstensSaetze = 8;
inline constexpr size_t HoechstensLesungen = 32;  // distinct readings of the totals kept for the choice
inline constexpr size_t HoechstensZahlen = 16;
inline constexpr size_t HoechstensSteuerzeilen = 12;
inline constexpr size_t HoechstensZuordnungen = size_t{1} << 20;  // of gross items to the rows of a VAT table
inline constexpr size_t AbzugZeilen = 15;
inline constexpr size_t HoechstensTextwoerter = 80;  // words of an item's text searched for its quantity and price
inline constexpr size_t KopfAbstand = 60;            // lines above an item searched for the header of its columns

// Tolerances of the page's geometry, in points and line heights.
inline constexpr double AbsatzLuecke = 1.8;     // a gap of more line heights than this ends an item's block of lines
inline constexpr double KantenToleranz = 2;     // left edges this close stand flush
inline constexpr double SpaltenToleranz = 4;    // edges of amounts this close stand in one column

// Quantity × unit price (both in 1/10,000) in cents, half a cent up.
inline int64_t produktCent(int64_t menge, int64_t preis) {
  constexpr __int128 Teiler = static_cast<__int128>(Skala) * Skala / 100;
  return static_cast<int64_t>((static_cast<__int128>(menge) * preis + Teiler / 2) / Teiler);
}

// A number of a line: the amount as printed, with its word and what its
// neighbours make of it.
struct zahl : Betrag {
  bool prozent = false;
  bool cent = false;  // a price in cents per unit ("33,96 ct/kWh"), w already in euros
  size_t wort = 0;
};

// A line with its numbers and the roles its words give it.
struct rzeile {
  const zeile* z = nullptr;
  std::vector<std::string> woerter;
  std::vector<zahl> zahlen;
  std::vector<size_t> teil;  // per word: the index of its part of the line
  std::string klein;      // the line's text in lower case
  std::string beschrift;  // the words that label its amounts (the line above for a line of numbers)
  int rand = -1;          // index in zahlen of the amount at the right edge, or −1
  bool randImText = false;  // words follow that amount in its own part: it is no item's amount
  bool posnr = false;     // the line begins with a position number
  // The words of its label: net, VAT, gross, VAT contained, deduction, subtotal,
  // and a percentage or a tax that is no VAT (surcharge, discount, retention,
  // local tax, insurance tax): a charge, never a VAT row.
  bool netto = false, steuer = false, brutto = false, enthalten = false, abzug = false, zwischen = false;
  bool fremdprozent = false;
};

// A word as a number: "1.234,56", "12,5000", "-3,00", "12,50-", "1,234.56",
// "1.929" (a thousands point), "19%", "42"; currency signs at either end are dropped.
std::optional<zahl> zahlLesen(std::string_view w);
bool geld(const zahl& z);
// The values (in 1/10,000) that an OCR engine may have read as this number:
// ocrLesarten of its printed digits, and for a whole number of three or more
// digits the same with a decimal comma before its last two digits that was
// lost. None for percentages and prices in cents.
std::vector<int64_t> lesarten(const zahl& n);
inline int64_t cent(const zahl& z) { return z.w / 100; }
// At least two letters.
bool buchstaben(std::string_view s);

// A number of the line that a price word leads in its own part of the line
// ("à 0,15 €", "je 1.000 Stück 34,80 €"): a unit price inside a text, no
// item's amount.
bool preisImText(const rzeile& l, size_t wort);

// Line roles: every line's numbers and label words.
std::vector<rzeile> zeilenRollen(const std::vector<zeile>& zeilen);

// VAT of a base (rounded per rate) and VAT contained in a gross amount, in cents.
int64_t steuerVon(int64_t basis, int64_t satz100);
int64_t enthalteneSteuer(int64_t brutto, int64_t satz100);

// The record's text of an amount in cents ("12.50"), of a number in
// 1/10,000 (whole, or with at least two decimals), of a price (at least two
// decimals) and of a rate in 1/100 per cent ("19", "7.5").
inline std::string centText(int64_t c) { return Betrag::ausCent(c).text(2); }
inline std::string zahlText(int64_t w) { return Betrag{w}.text(w % Skala == 0 ? 0 : 2); }
inline std::string preisText(int64_t w) { return Betrag{w}.text(2); }
inline std::string satzText(int64_t satz100) { return Betrag{satz100 * 100}.text(0); }

// An amount candidate of the totals; `c` may be a one-digit repair of the printed amount.
struct kandidat {
  int64_t c = 0;
  size_t zeile = 0;
  const zahl* n = nullptr;
  bool repariert = false;
};

// One row of the VAT table: base × rate = VAT (the base may be absent where
// the VAT was read as contained in the gross amount).
struct steuerpaar {
  const kandidat* basis = nullptr;  // the printed base, or the row's gross where the VAT is contained
  const kandidat* steuer = nullptr;
  int64_t satz = 0;
  int64_t b = 0, v = 0;  // base and VAT in cents
};

// The chosen totals and the relations that hold between them.
struct summenwahl {
  int punkte = -1000;
  const kandidat *n = nullptr, *v = nullptr, *g = nullptr;
  std::vector<steuerpaar> paare;
  bool enthalten = false;
  int64_t netto = 0, steuer = 0, brutto = 0;
  int beziehungen = 0;  // relations satisfied: net + VAT = gross, and each VAT row base × rate = VAT
  int reparaturen = 0;  // repaired candidates among the chosen amounts (at most one)
  // Another reading of other totals scores as well as the chosen one: a
  // repaired reading is then not taken.
  bool mehrdeutig = false;
  // Charges without VAT listed between the VAT and the gross amount (fees
  // laid out for the buyer): their sum, part of `netto` but of no VAT row,
  // and their lines.
  int64_t ohneSteuer = 0;
  size_t ohneSteuerVon = 0, ohneSteuerBis = 0;
  // A charge outside VAT with its percentage (a local tax on overnight stays)
  // that the gross amount holds beside the VAT table's sums, part of `netto`.
  int64_t abgabe = 0;
  std::string_view regel;  // the name of the rule that read these totals
};

// The rates the document prints (19 and 7 first), at most HoechstensSaetze.
std::vector<int64_t> saetzeFinden(const std::vector<rzeile>& rz);
// The amount candidates of the totals: amounts on lines with a totals word,
// then the last amounts of the document.
std::vector<kandidat> kandidatenFinden(const std::vector<rzeile>& rz);
// The totals: net + VAT = gross with one rate (or net + VAT + charges without
// VAT listed after the VAT = gross), or a VAT table of rows per rate whose
// bases and VAT add up to the totals, or VAT contained in the gross. The
// best reading; `lesungen`, where given, receives every reading that holds
// (the best of each set of totals, at most HoechstensLesungen).
summenwahl summenFinden(const std::vector<rzeile>& rz, const std::vector<kandidat>& kand,
                        std::vector<summenwahl>* lesungen = nullptr);

// A document that prints no VAT amount or rate (a fee or contribution
// notice): its total, net and gross at once, VAT 0, is the last amount
// under a totals word that amount lines above it add up to.
summenwahl ohneUmsatzsteuer(const std::vector<rzeile>& rz, const std::vector<kandidat>& ks);

// The totals and the payable amount chosen together: gross − paid =
// payable. A final invoice that deducts earlier partial invoices (or a
// deposit) prints two readings that hold, the whole service's and below the
// deductions the remainder's; the remainder is what is payable, never the
// invoice's net and gross. For the chosen reading `w` (one rate, as
// printed), the reading among `lesungen` of the whole service above it:
// the same rate, larger amounts, net labelled a few lines above the gross,
// where the lines between carry a deduction word and print what was
// deducted (the difference of the two gross or net amounts, or deductions
// at the right edge adding up to it) and no discount. None where there is
// no such reading.
std::optional<summenwahl> vorDenAbzuegen(const std::vector<rzeile>& rz, const std::vector<summenwahl>& lesungen,
                                         const summenwahl& w);

// The payable amount: the gross amount less what the lines after it deduct,
// each deduction once, where the remainder is printed.
struct abzuege {
  int64_t zahlbetrag = 0, gezahlt = 0;
  const zeile* z = nullptr;  // the remainder's line, or none
  std::string gedruckt;      // the remainder as printed where a scan's misread digit was put right, else empty
};
abzuege abzuegeFinden(const std::vector<rzeile>& rz, size_t bruttoZeile, int64_t brutto);

// The item lines: the amount-bearing lines above the totals whose amounts
// add up to `summe`, read backwards from line `ab`; where a shorter run of
// lines below them adds up to `summe` too, that run is their summary (also
// past the sums of groups and carried totals between the items). Where no run
// adds up, amounts alone on their line beside the column of most amounts are
// left out; failing that, scanned lines are read again: an amount that its own line's
// quantity × unit price shows to be misread (one OCR confusion away from the
// product, the only such product of the line) takes the product, on as many
// lines as have one; failing that, one amount that alone can make the items
// agree by one OCR confusion, where exactly one line and one reading do.
struct positionszeilen {
  std::vector<size_t> zeilen;
  std::optional<size_t> ende;  // where a summary of the items below them begins
  std::map<size_t, int64_t> repariert;  // line → its repaired amount in cents
};
positionszeilen positionenFinden(const std::vector<rzeile>& rz, size_t ab, int64_t summe);
// A row that prints a quantity and a unit price beside its amount, whose product it is.
bool mitMengeMalPreis(const rzeile& l);

// One item from its amount line i: its block of lines, quantity × unit price
// = amount, and the description without the numbers of other columns.
// `vorige` is the previous item's line (or none), `naechste` the next one's.
rechenpos positionLesen(const std::vector<rzeile>& rz, size_t i, std::optional<size_t> vorige, size_t naechste,
                        std::optional<int64_t> nettoCent);

// Quantity, unit and unit price that an item's text names, where they give
// its amount: "Abrechnungen, 84 Abrechnungen à 14,00 €", "6 halbe Std. à
// 40,00 €", two factors "4 × 2 Std. à 55,00 €" (the quantity their product),
// or a price per 10, 100 or 1,000 units beside a quantity of the text
// ("Auflage 5.000 Stück, je 1.000 Stück 34,80 €": quantity 5,000, unit price
// 0.0348). The text keeps the rest (the quantity where only the price is
// named apart). Nothing changes where the phrase misses the amount, or where
// a quantity and price read elsewhere give the amount otherwise. True where
// it took them.
bool mengeUndPreisAusText(rechnung::Position& p);

// On a scan, the quantity and unit left at the end of an item's text where
// the word before the price that followed them was misread and the price
// alone went to its column ("Metallzuschlag Cu 145,000 kg &" beside
// "5,7454"): taken where they give the amount at that price and the
// quantity read, if any, does not; marks left behind them go. True where it
// took them. Where no price was read (or the amount stands in its place
// for a count of one), a count with its unit printed as quantity columns
// print it ("7,00 Std.") is taken with the amount over it as the price, when
// that is whole cents; not with `preisNoetig`, for a check whether a reading
// adds up, which a price made up from the amount always does.
bool mengeAmTextende(rechnung::Position& p, bool preisNoetig = false);

// ---- Between the reading and the record ----

// An amount of the record in cents ("12.345" → 1235), none where it does not read.
inline std::optional<int64_t> centAus(std::string_view text) {
  const auto b = Betrag::ausDatensatz(text);
  return b ? std::optional(b->gerundetCent()) : std::nullopt;
}
// The sum of the items' net amounts, none where one of them does not read.
std::optional<int64_t> positionenSumme(const rechnung::Daten& d);
// Whether the items add up to the net amount (less the allowances on the total).
bool positionenStimmen(const rechnung::Daten& d);
// A rate of the record in 1/100 per cent ("7.5" → 750), none where it does not read.
inline std::optional<int64_t> satzAus(std::string_view text) { return centAus(text); }
// A quantity or unit price of the record as a number of the model ("2.5" → 2,5).
std::optional<zahl> alsZahl(std::string_view text);
// The German print of a canonical number ("2.5" → "2,5").
std::string deutsch(std::string text);
// The printed text of a number of the line whose decimal comma a scan
// misread and the reading put right, where the item holds it as its amount,
// quantity or unit price; empty where the item holds none.
std::string berichtigtGedruckt(const rzeile& l, const rechnung::Position& p);

// The evidence of a value the arithmetic reading chose (rule `regel`): the
// relation that chose it speaks for it, no label (statusAusBelegen weighs
// the relations of the whole record on it later). Where it is a printed
// amount that OCR garbled and the arithmetic put right (`gedruckt`, the
// text as printed), it is a repair.
Nachweis rechenNachweis(std::string_view regel, std::string_view gedruckt, std::string_view erlaeuterung);

inline constexpr const char* RechnerischHinweis = "Die Beträge wurden übernommen, weil sie rechnerisch aufgehen.";
inline constexpr const char* GedrucktHinweis =
    "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass die Beträge rechnerisch aufgehen – bitte prüfen.";

// Scanned items that miss the net amount `fehlt` by what OCR garbled
// (rechenberichtigung.cpp): the products of rows whose amount is not their
// quantity × unit price, and a row the table left out, where they make the
// items add up.
void zeileOhneLesbarenBetrag(leser& l, int64_t fehlt);

}  // namespace zelto::erkennung::rechnen
