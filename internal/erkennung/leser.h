#pragma once
// The text path of recognition: the flat line list built from the page model,
// the small readers every step shares, and the reader state `leser` whose
// methods fill the invoice record step by step. Nothing here fails: every
// reader answers found or not found.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/dezimal/zahl.h"
#include "internal/erkennung/muster.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/erkennung/status.h"
#include "internal/rechnung/daten.h"

namespace zelto::erkennung {

// One line of the line list, over all pages in reading order.
struct zeile {
  int seite = 0;            // the page's number
  int idx = 0;              // position in the whole list, from 0
  double y = 0;             // baseline, points from the top of the page
  double h = 0;             // line height
  double breite = 0;        // page width
  double hoehe = 0;         // page height
  std::vector<Teil> teile;  // after joining currency and percent signs
  std::string text;         // trimmed part texts joined by three blanks
  bool ocr = false;         // the page was read by OCR
  int guete = 100;          // OCR confidence of the line (0–100); 100 on text pages
};

// A value found behind a label, with the label's line.
struct fund {
  std::string wert;
  const zeile* z = nullptr;
  Reparatur reparatur = Reparatur::Keine;  // Beschriftung where OCR misread a letter of the label
};

// 1 where the label `neu` holds the word of `alt` and more (the narrower
// name of the same value), -1 the other way round, else 0 (lower case, without
// the colon).
int engeresLabel(std::string_view neu, std::string_view alt);

// The pending text entry of the item table: a numbered line whose amounts
// are expected on a following row, a text-only or an included item.
struct textpos {
  std::string nr;           // position number, may be empty
  std::string text;         // the collected description
  std::string artikel;      // an article code printed before the text, may be empty
  bool ohneBetrag = false;  // an item without amounts: never merged into the next position
  bool inkl = false;        // an included item ("inkl.", "kostenlos", …)
  bool auftrag = false;     // a job's heading ("Auftrag 25-0594: Flyer"): the name of the row of values under it
};

// A party proposed by a reader: its role ("verkaeufer", "kaeufer"), what the
// reader read, where, and the evidence for it.
struct parteiKandidat {
  std::string rolle;
  rechnung::Beteiligter partei;
  const zeile* z = nullptr;
  Nachweis nachweis;
};

// A value of the header (number, date) proposed by a reader.
struct kopfKandidat {
  std::string feld;  // "nummer", "datum"
  std::string wert;
  const zeile* z = nullptr;
  Nachweis nachweis;
};

// Whose an identifier or contact is by what the reader saw around it. The
// stronger clues fix the role: a sentence that names the principal an
// invoice is issued for, a labelled section of a label–value document; a
// party block or the buyer's address above it names it by its place.
enum class Zuordnung {
  Offen,      // by the words and the place around it only (see angabeKandidat)
  Block,      // in a party's labelled block or under the buyer's address
  Abschnitt,  // stated in a party's labelled section
  Satz,       // stated in the sentence naming the principal
};

// An identifier, bank detail or contact proposed by a reader: its kind
// ("ustIdNr", "steuernummer", "iban", "bic", "telefon", "email"), the value,
// its line, the clues to whose it is and the evidence for the reading. One
// choice over all of a document's proposals (angabenWaehlen) decides.
struct angabeKandidat {
  std::string art;
  std::string wert;
  const zeile* z = nullptr;
  Nachweis nachweis;
  Zuordnung zuordnung = Zuordnung::Offen;
  std::string rolle;          // "verkaeufer" or "kaeufer" where the Zuordnung names it
  bool kaeuferWorte = false;  // the words beside it speak of the buyer ("Ihre …", "Kunde")
  bool leistend = false;      // its line names the party performing the service
};

// Turns a candidate text into a value, or refuses it.
using Akzeptor = std::function<std::optional<std::string>(std::string_view)>;

// ---- Text helpers (Unicode white space and case) ----

// Without white space at both ends.
std::string_view trimmen(std::string_view s);
// Runs of white space become one blank; none at the ends.
std::string einfach(std::string_view s);
// Letters in lower case.
std::string klein(std::string_view s);
// Letters in upper case.
std::string gross(std::string_view s);
// OCR's look-alikes of digits turned into the digits (O/o/Q/D → 0, I/l/| → 1,
// Z/z → 2, S/s → 5, G/b → 6, B → 8, g → 9); other characters stay. Only for
// places where a check digit decides whether the reading was right.
std::string ziffernAusVerwechslungen(std::string_view s);
// A party's name with the blanks that a PDF's kerning put inside words removed.
std::string nameZusammenfuegen(std::string_view name);
// Every reading of a text with look-alikes that may stand for more than one
// digit ("S": 5 or 8, "I": 1 or 9); empty when there would be more than 64.
std::vector<std::string> verwechslungsVarianten(std::string_view s);
// OCR sometimes reads a digit twice, as itself and as its look-alike ("5S",
// "8B"): the text once without each look-alike that stands beside the digit
// it looks like. Only for places where a check digit decides.
std::vector<std::string> ohneDoppelteZiffer(std::string_view s);
// The German numbers ("DE" + digits) an OCR text of what follows "DE" may
// stand for whose check digit holds (`gueltig`): look-alikes taken as digits
// and, when the text is longer than `laenge`, one digit read twice left out.
std::vector<std::string> deutscheLesarten(const std::string& gelesen, size_t laenge, bool (*gueltig)(std::string_view));
// The check digit of a German VAT identification number "DE" + 9 digits.
bool deutscheUStIdGueltig(std::string_view s);
// The words of a text (split at white space).
std::vector<std::string_view> woerter(std::string_view s);
// An identifier as one run of characters: without the blanks and dashes
// printed between its groups ("DE-123 456 789" → "DE123456789").
std::string ohneTrenner(std::string_view s);
// Without the leading characters in `zeichen` and without leading white space.
std::string_view ohneFuehrende(std::string_view s, std::string_view zeichen);
// The pattern matches somewhere in the text.
bool passt(const RE2& re, std::string_view text);
// The number of characters (code points) of a UTF-8 text.
size_t zeichenZahl(std::string_view s);
// A text set letter by letter ("R E C H N U N G S D AT U M"): four or more
// pieces of one or two letters, most of them single, joined without blanks;
// nothing for any other text.
std::optional<std::string> gesperrtGelesen(std::string_view s);
// The words von … bis − 1 joined by single blanks.
std::string verbinden(const std::vector<std::string_view>& w, size_t von, size_t bis);
// The texts joined by a separator.
std::string verbinden(const std::vector<std::string>& teile, std::string_view trenner);
// The text holds a digit.
bool hatZiffer(std::string_view s);

// ---- Text primitives ----

std::vector<zeile> zeilenListe(const std::vector<Seite>& seiten);
// The line's text from its parts (again, after a part was mended).
void textNeuSetzen(zeile& z);
std::vector<Teil> waehrungAnschliessen(const std::vector<Teil>& teile);
// "yyyy-mm-dd" of the first date in the text; a refused first date is not found.
std::optional<std::string> datumLesen(std::string_view text);
std::vector<std::string> alleDaten(std::string_view text);
// The days of a month (1–12) of a year.
int tageImMonat(int jahr, int monat);
// The date "yyyy-mm-dd" moved by calendar months, the day kept, then by days;
// a day the target month lacks rolls over into the next month (2024-08-31
// − 18 months = 2023-03-03). Nothing for a text that is no such date.
std::optional<std::string> datumVerschoben(std::string_view datum, int monate, int tage);
std::optional<dezimal::Zahl> betragLesen(std::string_view text);
// Forgets the amounts kept by betragLesen on this thread (at the start of a run).
void betraegeVergessen();
// An amount with one stray character where its figures stand ("2533;00",
// "1.234,5O", "12 ,50"): the text it was meant as; none where the text reads
// as it stands or needs more than that one mend.
std::optional<std::string> betragOhneStoerzeichen(std::string_view text);
std::optional<dezimal::Zahl> letzterBetrag(const zeile& z);
// The printed text of the amount letzterBetrag reads where a scan's decimal
// comma read as a point was put right; empty where it reads as printed.
std::string letzterBetragBerichtigt(const zeile& z);
std::optional<std::string> nummerAkzeptieren(std::string_view kandidat);
std::optional<std::string> datumAkzeptieren(std::string_view kandidat);
std::optional<std::string> textAkzeptieren(std::string_view kandidat);
std::optional<std::pair<std::string, std::string>> zeitraumKurz(std::string_view text);

// ---- Document kind ----

// The document kind named by a title ("1. Abschlagsrechnung" → "anzahlung").
std::string artAusTitel(std::string_view titel);

// Whether a line is the header row of an item table, with its column roles.
std::pair<std::vector<std::string>, bool> kopfzeile(const zeile& z);

// ---- Tax identifiers ----

// The lower-case line text names an identifier ("ust", "vat" or "id").
bool istKennungKontext(std::string_view kleinerText);
// The IBAN of a match of the IBAN pattern, shortened by what the match took
// up behind it ("… 3201 BIC", "…3000BIC") until the check digits agree;
// empty where they never do.
std::string ibanAusTreffer(std::string_view treffer);

// ---- Addresses ----

// A block of address lines as a party (name, addition, street, postcode,
// town, country, e-mail, telephone).
rechnung::Beteiligter adresseLesen(const std::vector<std::string>& zeilen);
// The town of a return address over the window ("Muster GmbH · Hauptstr. 1 ·
// 12345 Musterstadt"), with whatever OCR read behind it on the same line;
// nothing where the text is no return address. `ocr` admits the separators
// OCR reads for the middle dot.
std::optional<std::string> absenderOrt(std::string_view text, bool ocr);

// ---- The reader state ----

struct Betrag;

class leser {
 public:
  explicit leser(std::vector<zeile> z) : zeilen(std::move(z)) {}

  std::vector<zeile> zeilen;
  rechnung::Daten daten;
  rechnung::Feldstatusse felder;
  std::vector<std::string> hinweise;
  bool erstattung = false;        // the payable amount came from a refund label
  bool steuertabelle = false;     // a tax table with rows was read
  bool bruttoAusTabelle = false;  // the gross amount came from the tax table
  std::vector<int> summenZeilen;  // lines where a table section ended with a totals line
  // The evidence each status was last set from with `setzen(pfad, Nachweis, …)`,
  // and the status it gave: the relations of the record are weighed on it
  // again later (statusAusBelegen) while the field still carries that status.
  struct gesetzt {
    Nachweis nachweis;
    rechnung::Feldstatus status;
  };
  std::map<std::string, gesetzt, std::less<>> nachweise;
  // The arithmetic reading found other totals that add up as well as the
  // ones taken: the relations then single out neither.
  bool summenKonkurrenz = false;
  // The last weighing of the statuses has begun (statusFestlegen): only now
  // do the notes name the gaps of the record, so that no step before it
  // carries such a note into evidence of its own.
  bool letzteWaegung = false;

  // The status of a field from its evidence (status.h); the line z, where
  // given, adds its page and whether OCR read it.
  void setzen(std::string_view pfad, Nachweis n, const zeile* z);
  // A later finding about a field already set (a repair, a doubt): its
  // evidence changed by `aendern` and its status earned anew. A field whose
  // status came from elsewhere starts from what its source says of it.
  void nachtragen(std::string_view pfad, const std::function<void(Nachweis&)>& aendern);
  // The rules that set fields, in the order they fired (path, rule).
  std::vector<std::pair<std::string, std::string_view>> spur;
  // A value computed from others, with the note that says how.
  void berechnet(std::string_view pfad, std::string_view hinweis, std::string_view regel = "berechnet");
  // "ocr" when the document's first line comes from an OCR page, else "text".
  std::string quelle() const;
  void gutschriftHinweis();

  // The value behind a label in the first n lines (n ≤ 0: all lines),
  // passing over the lines that `zulassen`, where given, refuses.
  std::optional<fund> labelWert(const RE2& label, int n, const Akzeptor& akzeptor,
                                const std::function<bool(const zeile&)>& zulassen = {}) const;
  // The same on OCR lines for a label read with one letter's look-alike.
  std::optional<fund> ocrLabelWert(const RE2& label, size_t grenze, const Akzeptor& akzeptor,
                                   const std::function<bool(const zeile&)>& zulassen) const;

  // Header fields. Their readers propose every value they find (kopfSetzen);
  // the first proposal in the readers' order is written for the readers that
  // follow, and kopfWaehlen then weighs all proposals and takes the heaviest.
  std::vector<kopfKandidat> kopfKandidaten;
  // Proposes the value; writes it with its status where the field is still empty.
  void kopfSetzen(std::string_view feld, const std::string& wert, const Nachweis& n, const zeile* z);
  void kopfWaehlen();
  void dokumentart(int kopfgrenze);
  // The kind of a document titled as a credit note: the seller's, or self-billed.
  void gutschriftArt(const zeile& titel);
  void kopfdaten(int kopfgrenze);
  void waehrungAusBetraegen();
  // Number and date from a title line when their labels gave none.
  void titelzeileLesen(int kopfgrenze);
  void nummerUnterTitel(int kopfgrenze);
  void nummerImSatz(int kopfgrenze);
  void nummerNebenAbsender(int kopfgrenze);
  void datumUnterNummer(int kopfgrenze);
  void ortUndDatum(int kopfgrenze);
  void datumMitSchraegstrichen();
  void bezugLesen();

  // Parties.
  void parteienLesen(int kopfgrenze);
  bool parteienAusSpalten(int kopfgrenze);
  bool parteienAusSpalten(int kopfgrenze, const RE2& vkLabel, const RE2& kfLabel);
  bool hatSpaltenLabel(int kopfgrenze, const RE2& vkLabel, const RE2& kfLabel) const;
  void parteienAusFenster(int kopfgrenze);
  std::optional<rechnung::Beteiligter> briefkopf(int j, std::string_view plz) const;
  void anschriftfeld(int kopfgrenze);
  void anschriftNebenLieferung(size_t lieferung);
  // Stacked labelled blocks ("Verkäufer:" over name and address) for the
  // roles the other clues left without a name.
  void parteienAusBloecken(int kopfgrenze);
  void zahlungsempfaengerLesen(int kopfgrenze);
  void briefkopfName(int kopfgrenze);
  void rechtsnameDesVerkaeufers();
  // The principal an invoice is issued for ("im Namen und für Rechnung der …").
  void vertretenerVerkaeufer();
  void briefkopfBlock(int kopfgrenze);
  std::optional<std::pair<std::vector<std::string>, const zeile*>> schluesselBlock(size_t i, size_t ende) const;
  std::optional<std::string> labelVorhanden(const zeile& z) const;
  // A reader's party: proposed as a candidate, and written into the record
  // where its role has no name yet.
  void parteiSetzen(std::string_view rolle, const zeile* z, const Nachweis& n, const rechnung::Beteiligter& p);
  // The parties every reader proposed, in the order the readers ran.
  std::vector<parteiKandidat> parteiKandidaten;
  // One choice per role over the candidates of the document, by evidence; the
  // address read as the buyer's by its place competes for the seller where
  // the imprint names it.
  void verkaeuferWaehlen();
  void kaeuferWaehlen();

  // VAT identification numbers and tax numbers of the parties, proposed.
  void kennungenLesen();

  // Identifiers, bank details and contacts: the readers propose, one choice
  // per kind over the whole document writes the record and the statuses.
  std::vector<angabeKandidat> angabeKandidaten;
  // A self-billed credit note, confirmed: the issuer (letterhead, footer) is
  // the buyer and the addressee ("Ihre …") the seller.
  bool ausstellerIstKaeufer = false;
  void angabeVorschlagen(angabeKandidat k);
  void angabenWaehlen();

  // The seller's telephone and e-mail from the foot of the pages and the
  // letterhead, proposed where the address blocks gave none.
  void kontakteLesen();

  // Bank account (IBAN and BIC, proposed) and payment terms.
  void bankLesen();
  // A BIC without its label beside an IBAN of line i, added to `bics`.
  void bicOhneLabel(size_t i, std::vector<std::pair<std::string, const zeile*>>& bics) const;
  void skontoLesen();

  // Item table, totals and the derivations that complete the record.
  // tabelleLesen answers the index of the table's last line, or −1 without a table.
  int tabelleLesen();
  // An item table that splits the VAT on every row (net | rate | VAT | gross)
  // and ends with its own totals row; answers that row's index, or −1.
  int steuerJeZeileLesen();
  // Writes a pending entry as a note and clears it.
  void memoHinzu(std::optional<textpos>& pending);
  void summenLesen(int ab);
  // One region of totals lines [von, bis); group mode reads a section's subtotal block.
  void summenBereich(int von, int bis, bool gruppe);
  // Appends one tax line read from a totals line with the lower-cased label.
  void steuerzeile(const zeile& z, std::string_view label, const Betrag& betrag);
  // A small tax table (rate, base, tax, gross) from line `ab` on.
  void steuertabelleLesen(int ab);
  // The totals row of a VAT table by codes whose header (line h) names no rate column.
  bool summenzeileDerSteuertabelle(size_t h, const std::vector<std::string_view>& spalten);
  // The VAT where none was read but a note says why none is shown.
  void steuerHinweis();
  // Label–value documents: party sections, item blocks, the totals section
  // and the VAT breakdown section, each printed as "Label: Wert" pairs.
  void wertpaareLesen();
  void parteienAusWertpaaren();
  void positionenAusBloecken();
  void summenAusAbschnitt();
  void steuernAusAbschnitt();
  void ergaenzen();
  // Items left without a rate after the totals were taken: a single VAT
  // line's rate, or the rates whose lines their amounts make up.
  void positionssaetzeErgaenzen();
  // Where the totals or items read so far do not add up (or were not found),
  // the arithmetic reading's amounts that do add up take their place.
  void rechnerischErgaenzen();
  // Quantity and price named in the items' texts (rechnen::mengeUndPreisAusText);
  // then, where other items carry a quantity and price, an item without
  // either is quantity 1 at its amount.
  void mengenAusTexten();
  // The unit of an item with a quantity but none printed, where its text
  // names hours or days by a word of a closed list ("Normalstunden Monteur",
  // "Techniker je Einsatztag"): "Std." or "Tag", the item then "unsicher".
  void einheitenAusTexten();
  // On a scan, an item whose quantity × unit price misses its amount (the
  // items adding up to the net amount) takes the one OCR reading of its
  // quantity or price that gives the amount.
  void ocrPositionenBerichtigen();
  // On a scan, the item texts without specks and strokes read as marks
  // (ocrBeschreibungBereinigt); an item whose text changed is uncertain.
  void ocrBeschreibungenBereinigen();
  void leistungAusPositionen();
};

}  // namespace zelto::erkennung
