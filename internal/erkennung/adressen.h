#pragma once
// What the readers of the parties share: the rule names, the small readers
// of address lines, names and legal forms, and the rules that put a reading
// of the parties right after the readers ran.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/erkennung/leser.h"

namespace zelto::erkennung::anschrift {

// The names of the rules that propose a party, for the trace.
inline constexpr std::string_view RegelSpalten = "partei.spalten";
inline constexpr std::string_view RegelAbsenderzeile = "partei.absenderzeile";
inline constexpr std::string_view RegelFenster = "partei.fenster";
inline constexpr std::string_view RegelAnschriftfeld = "partei.anschriftfeld";
inline constexpr std::string_view RegelNebenLieferung = "partei.neben_lieferung";
inline constexpr std::string_view RegelBloecke = "partei.bloecke";
inline constexpr std::string_view RegelZahlungsempfaenger = "partei.zahlungsempfaenger";
inline constexpr std::string_view RegelBriefkopfName = "partei.briefkopf_name";
inline constexpr std::string_view RegelBriefkopfBlock = "partei.briefkopf_block";
inline constexpr std::string_view RegelBerufStattName = "partei.beruf_statt_name";
inline constexpr std::string_view RegelFensterRechts = "partei.fenster_rechts";
inline constexpr std::string_view RegelNamensanfang = "partei.namensanfang";
inline constexpr std::string_view RegelRechtsformFortsetzen = "partei.rechtsform_fortsetzen";
inline constexpr std::string_view RegelRechtsname = "partei.rechtsname";
inline constexpr std::string_view RegelVertreten = "partei.vertreten";
inline constexpr std::string_view RegelKaeuferMehrere = "partei.kaeufer_mehrere";

// A seller guessed from the letterhead: its place names it, its role stays a guess.
Nachweis ausBriefkopf(std::string_view regel);

inline constexpr double Fluchtweite = 25;  // points a line may stand off the left edge of its block

std::string ersterTeil(const zeile& z);
// Where a delivery heading begins inside a part after other text, as a
// billing and a delivery heading side by side run together into one part
// ("RECHNUNGSADRESSE      LIEFERADRESSE"): its offset in the part.
std::optional<size_t> lieferLabelImTeil(std::string_view text);
// The first part of an address line. OCR parts a line at every wider gap
// between words ("Hotel" | "Sonnenhof GmbH", "50667" | "Köln"): there the
// parts that follow at less than a few letters' distance belong to it. A
// print set word by word (fixed pitch) parts it at every blank: there the
// parts one blank apart do.
std::string adressTeil(const zeile& z);
// A return-address line over the window: name, street, postcode and town
// parted by middle dots, dashes or bars, or by commas.
std::optional<Treffer> absenderzeile(std::string_view text);
// The word after a hyphen that ends a compound's first part ("An- und
// Verkauf", "Lüftungs-, Heizungs- oder …").
bool ergaenzungsstrichVor(std::string_view naechstes);
// A return address whose pieces and separators stand apart in the line, or
// whose separators have other shapes ("●", "■") or were read by OCR as ":",
// ";" or "»", or as a dash or "»" stuck to the word before it ("GmbH-
// Hauptstr.", "GmbH» Hauptstr.") or to the postcode after it ("-20095"):
// the text with the separators made middle dots.
std::string punkte(std::string_view t, bool ocr);
// The legal form at the end of a name read by OCR with a digit for its
// look-alike letter ("g6mbH") or a digit stuck into it ("g6GmbH"): put right
// where the word then is a legal form; other names stay as read.
std::string rechtsformGelesen(const std::string& name);
// A word that is part of a legal form ("GmbH", "&", "Co.", "KG", "e.K.").
bool rechtsformWort(std::string_view w);
// A legal form alone ("KG", "GmbH & Co. KG"): the last line of a name
// wrapped before it, never a name of its own.
bool nurRechtsform(std::string_view name);
// OCR reads specks behind a name's legal form as punctuation ("Landhaus
// Kramer GmbH .", "… GmbH & Co. KG,"): the name without them. A dot that a
// legal form is written with ("e.K.", "mbB.") stays; one stuck to a form
// written without it ("GmbH.") or standing apart is a speck.
std::string ohneStoerzeichenNachRechtsform(const std::string& name);
// A return address that OCR read into one line with the letterhead above it
// or the window's first line below it: "Brandt GmbH Brandt GmbH · …" (the
// letterhead's name before the return address that repeats it) gives the
// name once; a town followed by more words ("… · 44135 Dortmund Immobilien
// Schulte GmbH") gives the town (its first word, with the words a town's name
// joins by a particle or a bracket: "Frankfurt am Main", "Halle (Saale)",
// "Bad Homburg") and the rest.
std::string ohneWiederholung(const std::string& name);
std::optional<std::pair<std::string, std::string>> ortUndFensterzeile(const std::string& ortGelesen);
// Address lines that begin with the street or the postcode, not with a name.
bool ohneNamen(const std::vector<std::string>& block);
// The separators (middle dots, dashes, bars) standing between blanks in a text.
size_t trennerZahl(std::string_view text);
// A return address by its shape where OCR garbled its postcode ("Muster
// GmbH - Hauptstraße 15 - 8040299402 Nürnberg", "… Am Markt 43 · 31
// München"): two separators (middle dots, dashes or bars), the last followed
// by a run of digits and a word.
// Such a line is never the window's.
bool absenderGestalt(std::string_view text);
size_t kopfEnde(int kopfgrenze, size_t anzahl);
// The line stands on the document's first page, above `anteil` of the page's
// height (anywhere on a page of unknown height).
bool obenAufErsterSeite(const std::vector<zeile>& zeilen, const zeile& z, double anteil);
// The role a line names as a party label alone ("Verkäufer:", "Käufer /
// Leistungsempfänger") or with the name behind the colon; the name in `rest`.
std::optional<std::string_view> blockLabel(std::string_view text, std::string& rest, bool* gesperrt = nullptr);
// The words behind the first postcode inside a line ("… Kieselbühl9 90765
// Fürth Kaya Bau GmbH" gives "Fürth Kaya Bau GmbH"); empty without one.
std::string ortNachPlz(std::string_view text);
// A postcode and town inside a line ("Muster GmbH Hauptstr. 1 12345
// Musterstadt"): a window address has its postcode only on its own line, so a
// line above it that names one is the return address, whatever its separators.
bool plzImText(std::string_view text);
// A line's text without a part in the page's right half that is a postcode
// and town alone: the last line of a block beside the window (the issuer's
// own address at the right), not a return address over it.
std::string ohneNachbarPlz(const zeile& z);
// A line of one run of words (no columns) whose middle lies on the page's
// middle axis.
bool mittig(const zeile& z);
// The same on the middle of the page's print where that is a narrow column
// (a till receipt on a larger sheet).
bool mittig(const zeile& z, const std::vector<zeile>& zeilen);
// The first line of a page's footer (its lowest fifth), other than `ausser`,
// that prints the name: the imprint names the issuer. None for an empty name.
const zeile* nameImFuss(const std::vector<zeile>& zeilen, std::string_view name, const zeile* ausser = nullptr);
// A text that is one date and nothing else ("03.03.2025", "March 3, 2025").
bool nurDatum(std::string_view t);
// A page count alone ("Seite 2", "Page 1 / 2", "Seite 1 von 3").
bool seitenzahl(std::string_view t);
bool hatBuchstabe(std::string_view s);
// Telephone and e-mail lines belong to an address block although they carry a colon.
bool kontaktzeile(std::string_view text);
// A run of eight or more digits is a location or article number (GLN, GTIN,
// ILN), never part of a name or an address line.
bool langeZiffernfolge(std::string_view s);
// A trade or job title on a line of its own ("Schornsteinfegermeister",
// "Elektromeisterbetrieb", "Steuerberaterin", "Zahntechnisches Labor"): each
// word a trade's or the adjective before one, no proper name among them.
bool berufszeile(std::string_view t);
bool kleinerBuchstabeAm(std::string_view s, size_t i);

// Rules that put the readers' parties right (briefkopf.cpp).
// A seller named by its trade alone, as a return address over the window
// prints it ("Schornsteinfegerbetrieb · Lindenweg 4 · …"): the letterhead
// sets that trade on a line of its own (or first on its line) and the firm's
// or person's name right above or below it, flush left or right with it;
// that line is the name, the trade its addition.
void berufStattName(leser& l);
// A lone address block read as the buyer's where nothing named a seller: when
// the seller's tax number or VAT id follows right below its postcode line
// (the head of a till receipt), it is the letterhead and the page names no
// buyer.
void briefkopfStattKaeufer(leser& l);
// The seller and the buyer change roles: their records, and the statuses
// and evidence of their names and addresses.
void rollenTauschen(leser& l);
// Two address blocks beginning on one line under the document's title, no
// label naming either: the issuer by the footer or an identifier under its
// block, else the first in reading order, in doubt (parteienpaar.cpp).
void paarUnterTitel(leser& l, int kopfgrenze);
// Whether `voll` names the legal person behind the brand, institution or
// short form `kurz`: its letters, a word of it or its abbreviation spelt out.
bool nenntRechtsperson(std::string_view voll, std::string_view kurz);
// The imprint's name proposed as the seller where it names the legal person
// behind another reader's seller (briefkopf.cpp).
void impressumVorschlagen(leser& l);
// A self-billed credit note is issued by the buyer: the parties read by their
// places change roles; while the kind is in doubt they stay in doubt.
void selbstabrechnung(leser& l);
// A name read as a legal form alone ("KG") is the rest of a name that OCR
// parted on its line: the piece right before it completes it ("unsicher").
void namensanfangZurRechtsform(leser& l, std::string_view rolle);
// A name ending in "& Co." whose legal form's last word OCR parted from it
// into the next piece of its line ("… GmbH & Co." | "KG wohnen · Küchen"):
// that word completes the name ("unsicher").
void rechtsformFortsetzen(leser& l, std::string_view rolle);

}  // namespace zelto::erkennung::anschrift
