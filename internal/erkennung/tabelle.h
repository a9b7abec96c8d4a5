#pragma once
// The item table and the totals block of the text path: column roles of a
// header row, the words and cells of a table row, and the small tests the
// walk over the table and the totals reader share. Pure computation on the
// line list; nothing fails.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/dezimal/zahl.h"
#include "internal/erkennung/betrag.h"
#include "internal/erkennung/leser.h"
#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

// ---- Geometric tolerances ----
// The places the table's rules compare, in points on the page or in
// multiples of a line's type height, named once here.
namespace tabellenmass {
// A part within this far of a column's edge stands at that edge: type is set
// a little off its title, and as far past an edge counts as past it.
inline constexpr double Spalte = 3;
// A row reaches the total column when its last part ends no more than this
// short of the column's title.
inline constexpr double BisGesamt = 10;
// The word of an included item ("inkl.") stands at most this far left of
// the total column.
inline constexpr double InklusiveVorGesamt = 320;
// A sidebar beside the table: parts beginning this far right of its last
// column, where the table takes no more than this share of the page width.
inline constexpr double Seitenleiste = 20;
inline constexpr double TabellenbreiteHoechstens = 0.7;
// A footer stands below this share of the page's height.
inline constexpr double SeitenfussAb = 0.6;
// On a scan: the least type height a line is measured by, the gap between
// two parts of one cell (in such heights), and how far a heading's edge
// stands out before a line's to count as its own.
inline constexpr double OcrMindesthoehe = 8.0;
inline constexpr double OcrZellluecke = 2;
inline constexpr double OcrKopfVorsprung = 5;
// Right edges of cells in one column that end alike.
inline constexpr double GleicheKante = 1.5;
// A header cell's edge inside a scanned part, clear of its ends.
inline constexpr double KanteInnen = 2;
// A code glued to the text after it ends near the text column's edge: within
// this share of the part's width, its characters taken as of equal width.
inline constexpr double CodeKante = 0.2;
// A part set right after the one before it, within this share of a line's height.
inline constexpr double Anschluss = 0.75;
// Line distances in type heights: a line close under the last (its
// wrapped text, a note), the amount alone on the line below a row, a line
// still in the table, a pending line's next line, the text above a table's
// first row, and one line spacing (no row pitch).
inline constexpr double NaheUnter = 2.2;
inline constexpr double BetragDarunter = 2.2;
inline constexpr double NochInTabelle = 3;
inline constexpr double TextWeiter = 3.2;
inline constexpr double UeberErsterReihe = 4;
inline constexpr double Zeilenabstand = 1.6;
// A row gap is clearly the widest when every other gap is under it by this factor.
inline constexpr double KlarWeiter = 1.4;
// A heading stands apart from the item above by this much of a line more
// than from the row below; a wrapped line's spacing may vary by the
// smaller share.
inline constexpr double KopfAbgesetzt = 0.25;
inline constexpr double Zeilenspiel = 0.15;
// A note in smaller type under an item: below this share of the item row's
// height (on a scan, also below this share of the lowest row). A second line
// of the cell set only a little smaller (a long text under its short text,
// about five sixths of the row's type) is still the item's text.
inline constexpr double KleinereSchrift = 0.8;
inline constexpr double OcrKleinereSchrift = 0.9;
}  // namespace tabellenmass

// ---- Columns and row cells ----

// The roles a header cell names, in the order in which they occur in it.
// Each thread keeps the answers of the current recognition run.
std::vector<std::string> rollenEinesTeils(std::string_view zelle);
// Without an item table: one item from the service named right above the
// net amount's line, at that amount (einzelleistung.cpp).
void einzelleistungLesen(leser& l);
// Forgets the answers kept by rollenEinesTeils on this thread (at the start
// of a run, so that one run's texts are not held until the next).
void rollenVergessen();
// The words of a line over all its parts, a number kept together with its
// unit or currency ("2 Stk", "12,50 €", "€ 12,50", "5*").
std::vector<std::string> woerter(const zeile& z);
// Letters in a word, counting a UTF-8 character once.
size_t buchstabenZahl(std::string_view w);
// The number and unit of a quantity cell ("218,40 m²", "6 Stk"), when the word is one.
std::optional<std::pair<dezimal::Zahl, std::string>> mengeLesen(std::string_view wort);
// The word fits the column of that role.
bool passtZurRolle(std::string_view rolle, std::string_view wort);
// One table row under a header with these roles; read when it is a position.
std::pair<rechnung::Position, bool> positionLesen(const zeile& z, const std::vector<std::string>& rollen,
                                                  bool artikelVorn);
// The header of an item table at line i of the list: the line itself, or the
// line together with the short lines stacked right above and below it whose
// cells complete its columns ("Positions-" over "betrag"). The cells are
// merged per column, left to right.
struct kopfblock {
  std::vector<std::string> rollen;
  std::vector<Teil> teile;
  size_t von = 0, bis = 0;  // first and last line of the header
};
std::optional<kopfblock> kopfzeileIn(const std::vector<zeile>& zeilen, size_t i);
// The header cell a part stands under: the one it overlaps most, else the
// nearest by the middle (numbers are often set right of their title).
size_t spalteUnter(const std::vector<Teil>& kopf, const Teil& t);
// A row read by the place of its parts under the header cells, for rows whose
// value cells hold more than the value ("19 %  VAT (S)"); same result as positionLesen.
// With `pauschalErlaubt` a row of text and an amount whose quantity and price
// cells are empty or hold a flat-rate word ("pauschal") is read as well.
std::pair<rechnung::Position, bool> positionNachSpalten(const zeile& z, const std::vector<Teil>& kopf,
                                                        const std::vector<std::string>& rollen, bool artikelVorn,
                                                        bool pauschalErlaubt = false);
// The fraction of a fee schedule ("3/10", "13/10", "7,5/10").
bool bruchzelle(std::string_view text);
// A header cell titling a fee schedule's rate factor ("Faktor").
bool faktortitel(std::string_view titel);
// Some word at index n or later is an amount.
bool hatBetragNach(const zeile& z, size_t n);
inline bool hatBetrag(const zeile& z) { return hatBetragNach(z, 0); }
bool hatRolle(const std::vector<std::string>& rollen, std::string_view rolle);
// The roles of each cell of a header row, read together: a title may name
// another column beside the others than alone.
std::vector<std::vector<std::string>> rollenDerKopfzellen(const std::vector<Teil>& kopf);
std::vector<std::string> rollenInKopf(const std::vector<Teil>& kopf, size_t j);
// The quantity a price-unit cell gives the price for ("100", "je 100 l",
// "€/1.000 kg") and the unit it names, if any.
std::optional<std::pair<dezimal::Zahl, std::string>> basisLesen(std::string_view zelle);

// ---- The walk over the table ----

// A position number at the start of the line, left of the text column, and
// the rest of the line; both empty when there is none.
std::pair<std::string, std::string> nrVorn(const zeile& z, double textX);
// Joins a further line to a description: hard always on a new line, soft
// with a blank when the last line is long and does not end a sentence.
std::string anhaengen(std::string_view alt, std::string_view neu, bool hart);
// The line's last part reaches the total column (or there is none).
bool reichtBisGesamt(const zeile& z, double gesamtX);
inline double maxF(double a, double b) { return a > b ? a : b; }
// Edits (a character changed, added or dropped) that turn one string into
// the other: how far a reading lies from another (a scan's digits of an
// amount, a name's letters).
size_t zeichenAbstand(std::string_view a, std::string_view b);
// "0" for a blank text, else the text.
std::string_view leerAlsNull(std::string_view s);
// A row whose quantity times unit price misses its amount: where two other
// value cells give the amount, they are quantity and price. Value cells left
// at the end of the description (a contract quantity beside the billed one,
// under a column of its own) leave it.
void mengeUndPreisPruefen(const zeile& z, const std::vector<Teil>& kopf, double textX, rechnung::Position& p);
// A row whose amount is the product of more than two printed numbers, by
// the columns the header names: count × period × rate under a column of
// periods ("Anz. | Tage | Tagesmiete": the quantity count × days in days,
// the price the rate), count × factor × fee (the quantity the count, the
// unit price factor × fee), a price per 10, 100 or 1,000 named in the
// quantity column ("je 1.000 Stück": the unit price per piece, the quantity
// left to the text), or hours or days named in brackets in the text
// ("Techniker (9 Std.)") where count × price misses the amount. True where
// the row was read so.
// `zeitraum`: the period the document names above the table ("(2 Tage)"),
// which a row of count and daily rate without a period column is rented for.
struct mietzeit {
  dezimal::Zahl anzahl;
  std::string einheit;  // "Tag", "Woche", "Monat"
};
bool mengeAusMehrerenZahlen(const zeile& z, const std::vector<Teil>& kopf, rechnung::Position& p,
                            const std::optional<mietzeit>& zeitraum = std::nullopt);
// An article code in front of an item's text: five or more digits
// ("869291") or capitals with digits ("M39297", "AB-1234"), never a word.
bool artikelcodeVorn(std::string_view wort);
// The printed item text of a row and the article code in front of it. On a
// row set in cells, the cells of value columns (amounts, quantities, units,
// rates, codes of their own) are not part of it; numbers inside the text are
// ("Sekt 0,75 l"). With `nrVorn` the row's first word is its position number.
// `zeileInZellen`: the cells given are the text cells of a row set in cells.
// Empty text when no cell holds words.
struct positionstext {
  std::string artikel, text;
};
positionstext positionsTextLesen(const zeile& z, bool nrVorn, bool zeileInZellen = false);
// A line under an item naming the buyer's own number for the article ("Ihre
// Materialnummer: K-58646", "Kunden-Art.-Nr. 4711"): no part of its text.
bool kundenArtikelZeile(std::string_view text);
// A percent discount named in the description ("10 % Rabatt") that explains
// the line's net amount becomes its discount percentage.
void rabattPruefen(rechnung::Position& p);
// An item text read by OCR without the specks and rule strokes the engine
// took for marks (a word of marks alone at the start or end of the text or
// as a line of its own, a single quote stuck to a word that no other quote
// answers), with the blank between a number and its unit ("10l"), and with
// signs the engine confuses put back where the text cannot mean them ("12,5
// I", "It. Bescheid", "5 29 StVO", "bis © 50 cm"); `berichtigt`, if given,
// is set when such a sign was put back.
std::string ocrBeschreibungBereinigt(std::string_view text, bool* berichtigt = nullptr);
// On scans, a one-digit key in a narrow column right of the amounts (a tax
// key "1", "2") that the engine read into the amount before it ("82,731"
// for "82,73   1"): where at least three rows of a page carry the key as a
// part of its own behind an amount, at one place, an amount with one
// decimal too many whose last digit reaches that place is parted again.
void ocrSchluesselAbtrennen(std::vector<zeile>& zeilen);

// ---- Totals ----

// The amount of a totals line and a trailing rate ("Versand   4,90   19 %").
struct summenwert {
  Betrag betrag;
  std::string satz;  // empty when the line ends in the amount
};
std::optional<summenwert> summenBetrag(const zeile& z);
// The label of a totals line: the line without its amount (and rate).
std::string labelOhneBetrag(const zeile& z, std::string_view satz);
// A lower-cased label that names VAT and not a net or gross amount.
bool istSteuerzeile(std::string_view label);

}  // namespace zelto::erkennung
