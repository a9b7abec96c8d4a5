#pragma once
// The pattern set of recognition: every regular expression (RE2 syntax,
// leftmost-first) and the small lookup tables, built once when the program
// starts and shared read-only by all calls. A pattern that does not compile
// stops the program at start; it is never a recognition error.
#include <re2/re2.h>

#include "internal/erkennung/begriffe.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::erkennung {

// A pattern of the set, checked as it is built (musterFehler): a faulty one
// is named on standard error, and the program stops once the set is built.
struct Ausdruck : RE2 {
  explicit Ausdruck(const std::string& muster);
};

struct Muster {
  Muster();
  Muster(const Muster&) = delete;
  Muster& operator=(const Muster&) = delete;

  // Text primitives.
  Ausdruck datum;
  Ausdruck betrag;
  Ausdruck nummer;
  Ausdruck zeitraumKurz;

  // Document kind and header labels.
  Ausdruck nummerierung;  // a leading "1." of a title
  Ausdruck titel;
  // The title word alone before the number ("Kostennote 2025/17", "Rechnung KR
  // 2025/4933"), and the title alone in one cell with the number in the next.
  Ausdruck titelVorNummer;
  Ausdruck titelAllein;
  Ausdruck labelNummer;
  // The number's label inside running text ("… berechnen wir Ihnen mit
  // Rechnung Nr. 2022/202 …", "unter der Rechnungsnummer 4711 …"): the word
  // before it, the number.
  Ausdruck nummerImSatz;
  Ausdruck labelDatum;
  Ausdruck labelLeistung;
  Ausdruck labelKundennummer;
  Ausdruck labelBestellnummer;
  Ausdruck labelAuftrag;
  // The label of a number that stands in for an invoice number where none is
  // printed: the job or order settled, a ticket's or a till receipt's.
  Ausdruck labelErsatznummer;
  Ausdruck labelBezug;
  Ausdruck labelLeitweg;
  Ausdruck leitwegForm;
  Ausdruck labelWaehrung;
  Ausdruck waehrungsCode;
  Ausdruck bezugImText;

  // Parties.
  Ausdruck verkaeuferLabel;
  Ausdruck kaeuferLabel;
  Ausdruck vonLabel;  // "Von:", "Rechnung von:" over the seller's box
  Ausdruck anLabel;   // "An:", "Rechnung an:" over the buyer's box
  Ausdruck lieferLabel;  // "Lieferanschrift", "Adresse de livraison", "Ship to" over a delivery address
  Ausdruck absenderzeile;
  Ausdruck absenderzeileKomma;  // the same with commas: "Name, Straße 1, 12345 Ort"
  Ausdruck anrede;
  Ausdruck strasse;
  Ausdruck zuHaenden;
  Ausdruck plzOrt;
  Ausdruck email;
  // A telephone number behind its label ("Tel.", "Telefon", "Fon"), behind a
  // lone "T" at the start of a cell, and a label alone in its cell.
  Ausdruck telefonLabel;
  Ausdruck telefonKurz;
  Ausdruck telefonLabelAllein;
  Ausdruck zahlungsempfaenger;
  Ausdruck ortDatum;  // "Kiel, den 14.04.2023": the date of a letter without a date label
  Ausdruck ortDatumMitRest;  // the same with OCR's text of the next column behind it: group 1 up to the date
  Ausdruck uhrzeit;   // a time of day ("04:59:13", "14:05 Uhr") beside a date: a print or till stamp
  Ausdruck datumSchraeg;  // "03/11/2017": day and month in an order the text does not say
  // A line that is only a party label (several joined by "/", "&", "," or
  // "und"), with an optional colon and the name behind it (group 1).
  Ausdruck verkaeuferBlock;
  Ausdruck kaeuferBlock;
  // In a key-value block: the label of the name ("Name:", "Firma:") and of
  // the address ("Anschrift:"), the value in the part behind or after the colon.
  Ausdruck nameLabel;
  Ausdruck anschriftLabel;
  Ausdruck wertLabel;  // any short label ending in a colon
  // A name line that ends in a company form; the lines below it up to the
  // street are additions (department, contact), not more of the name.
  Ausdruck rechtsform;
  Ausdruck abteilung;

  // Tax identifiers.
  Ausdruck ustIdNr;
  Ausdruck steuernummer;

  // Bank account and payment terms.
  Ausdruck iban;
  // A BIC behind its label ("BIC", "SWIFT-BIC", "BIC/SWIFT", "BIC (SWIFT)",
  // "Swift-Code"), and a BIC's form without a label, the country in group 2.
  Ausdruck bicLabel;
  Ausdruck bicFrei;
  Ausdruck skontoProzent;
  Ausdruck skontoBetrag;
  Ausdruck skontoZahlbetrag;
  Ausdruck faelligLabel;

  // The words that rank the amounts of the arithmetic reading (searched in
  // the lower-cased line): net, VAT, gross, VAT contained in gross prices, a
  // deduction from the gross amount, and a subtotal or carry-over line.
  Ausdruck rechenNetto;
  Ausdruck rechenSteuer;
  Ausdruck rechenBrutto;
  Ausdruck rechenEnthalten;
  Ausdruck rechenAbzug;
  Ausdruck rechenZwischen;
  Ausdruck rechenWort;  // any of the six

  // Month names (lower case) → month number; country names (lower case) → ISO code.
  std::map<std::string, int, std::less<>> monate;
  std::map<std::string, std::string, std::less<>> laender;

  // Patterns of single steps, named by their file and use.
  Ausdruck kennungenAehnlich;
  Ausdruck kopfBetragArtig;
  Ausdruck kopfHinweis;
  Ausdruck kopfSteuerbefreit;  // a sentence that the supply is exempt from VAT ("§ 4 Nr. 14 UStG")
  Ausdruck kopfSelbstabrechnung;  // the recipient of the supply issues the credit note ("§ 14 Abs. 2 Satz 2 UStG", "self-billing")
  Ausdruck spaltenText;
  Ausdruck spaltenBetrag;
  Ausdruck spaltenBasis;
  Ausdruck spaltenKurz;
  Ausdruck spaltenHinten;
  Ausdruck spaltenVorn;
  Ausdruck steuernSteuerName;
  Ausdruck steuernProzent;
  Ausdruck summenAngefangen;
  Ausdruck summenAehnlich;
  Ausdruck summenFrist;
  Ausdruck tabelleSatzVorn;
  Ausdruck tabelleStrichpunkt;
  Ausdruck tabelleOhneKomma;
  Ausdruck tabelleNummer;
  Ausdruck tabelleRe;
  Ausdruck tabelleRe2;
  Ausdruck tabelleErgaenzung;
  Ausdruck tabelleArtikelZeile;
  Ausdruck wertpaareKlammer;
  Ausdruck wertpaareVorsatz;
  Ausdruck wertpaareZahl;
  Ausdruck wertpaareNameLabel;
  Ausdruck wertpaareUstLabel;
  Ausdruck wertpaareSteuerLabel;
  Ausdruck wertpaareKennung;
  Ausdruck wertpaareAnschriftLabel;
  Ausdruck wertpaareStrasseLabel;
  Ausdruck wertpaarePlzLabel;
  Ausdruck wertpaareOrtLabel;
  Ausdruck wertpaarePlzOrtLabel;
  Ausdruck wertpaareLandLabel;
  Ausdruck wertpaareLandCode;
  Ausdruck wertpaareAnfang;
  Ausdruck wertpaareEnde;
  Ausdruck wertpaareBekannt;
  Ausdruck wertpaareMenge;
  Ausdruck wertpaareEinheit;
  Ausdruck wertpaarePreis;
  Ausdruck wertpaareNetto;
  Ausdruck wertpaareName;
  Ausdruck wertpaareText;
  Ausdruck wertpaareArtikel;
  Ausdruck wertpaareSatz;
  Ausdruck wertpaareAnfangLabel;
  Ausdruck wertpaareNummer;
  Ausdruck wertpaarePositionenTitel;
  Ausdruck wertpaareNurNummer;
  Ausdruck wertpaareBuchstabe;
  Ausdruck wertpaareTitel;
  Ausdruck wertpaareSteuerSumme;
  Ausdruck wertpaareTitel2;
  // Patterns of single rules of the header, parties, VAT and item readers.
  Ausdruck kopfFremdVorn;
  Ausdruck kopfFremdHinten;
  Ausdruck kopfFranken;
  Ausdruck parteienBedienung;
  Ausdruck parteienStrasseUndPlz;
  Ausdruck spaltenPauschalwort;
  Ausdruck spaltenBruch;
  Ausdruck spaltenBuchstabennummer;
  Ausdruck steuernWaehrung;
  Ausdruck steuernGesamtSchlicht;
  Ausdruck tabelleAngehaengt;
  Ausdruck tabelleZahlMitMarke;
  Ausdruck tabelleSatz;
  Ausdruck tabelleVollstaendig;
  Ausdruck tabellePreisJeMenge;
  Ausdruck tabelleKlammerTitel;
  Ausdruck tabellePreisJe;
  Ausdruck tabellePauschalwort;
  Ausdruck tabelleKlammerEnde;
  Ausdruck tabelleSteuerschluessel;
  Ausdruck tabelleKundenArtikel;
  Ausdruck tabelleFortsetzung;
  Ausdruck tabelleSchluesselTitel;
  Ausdruck tabelleWaehrung;
  // Patterns of single rules of the item table and the parties.
  Ausdruck parteienVertreten;
  Ausdruck parteienAbkuerzung;
  Ausdruck parteienPartikel;
  Ausdruck spaltenMengeMitEinheit;
  Ausdruck tabelleNurBetrag;
  Ausdruck tabelleStoerteil;
  Ausdruck tabelleTagOhneJahr;
  Ausdruck tabelleFussnote;
  Ausdruck tabelleMasseinheit;
  Ausdruck tabelleBetragMitSchluessel;
  Ausdruck tabelleTausenderKomma;
  Ausdruck tabelleHochZwei;
  Ausdruck tabelleHochZweiNachZahl;
  Ausdruck tabelleHochZweiKelvin;
  Ausdruck textGruppiert;
  Ausdruck textSemikolon;
  Ausdruck textLeer;
  Ausdruck textPunkt;
  // An amount whose euro sign a text layer gives as the letter "e" (a font
  // that maps the sign to that glyph): "12,50 e", "1.234,56e".
  Ausdruck textEuroAlsE;
  // Words of money going back to the buyer (refund, payout, credit), in the
  // lower-cased text, and a cell that is only such a word ("Gutschrift",
  // "Erstattungsbetrag €").
  Ausdruck rechenUmkehrWort;
  Ausdruck rechenUmkehr;
  // Words of VAT that name no VAT amount: a rate in brackets after a net
  // label names the rate of that base ("Summe netto (19 % USt.)"), charges
  // "ohne USt." or "nicht steuerbar" carry none; and a word of taking off at
  // the start of a line ("abzüglich", "./.").
  Ausdruck rechenSatzInKlammern;
  Ausdruck rechenOhneSteuer;
  Ausdruck rechenAbzugAmAnfang;
  // Interpreting picked text: a label and its value, a whole number, street
  // and place in one piece, a comma behind a postcode, a field's mark in brackets.
  Ausdruck deutenLabelUndWert;
  Ausdruck deutenGanzeZahl;
  Ausdruck deutenStrasseUndOrt;
  Ausdruck deutenKommaHinterPlz;
  Ausdruck deutenFeldmarke;
  // A column title on a scan with its euro sign glued on and a stray letter
  // or two the engine read from the sign's strokes ("GPp€", "GPpe€", "Gp€e").
  Ausdruck ocrWaehrungstitel;
  // On a scan, too: the sign read as a letter of such a title ("Preise",
  // "BetragC"); a quantity run together with the word of its unit ("16Stück");
  // a price with the "à" before it read as a letter ("A1,20€").
  Ausdruck ocrWaehrungAlsBuchstabe;
  Ausdruck ocrMengeMitWort;
  Ausdruck ocrPreisMitA;

};

// What is wrong with a pattern built at start, "" when nothing: it does not
// compile, or its program (forward or reverse) exceeds `MusterBudget`
// instructions and would leave the automaton of its searches too little of
// RE2's fixed memory (every search then falls back to the slow way).
inline constexpr int MusterBudget = 10000;
std::string musterFehler(const RE2& re);
// Names every faulty pattern of a set on standard error and stops the program.
void musterPruefen(const std::vector<const RE2*>& alle);

// The one pattern set of the program.
const Muster& muster();

// One match of a pattern: where it lies in the searched text and its groups
// (views into that text; a group that did not take part is absent).
struct Treffer {
  size_t anfang = 0;
  size_t ende = 0;
  std::vector<std::optional<std::string_view>> gruppen;  // [0] is the whole match

  std::string_view text() const { return *gruppen[0]; }
  // Group i, "" when it did not take part.
  std::string_view gruppe(size_t i) const {
    return i < gruppen.size() && gruppen[i] ? *gruppen[i] : std::string_view();
  }
  bool hat(size_t i) const { return i < gruppen.size() && gruppen[i].has_value(); }
};

// The leftmost match at or after byte `ab` (the text before `ab` still counts
// as context for "^" and "\b").
std::optional<Treffer> suchen(const RE2& re, std::string_view text, size_t ab = 0);
// All non-overlapping matches, left to right.
std::vector<Treffer> alleSuchen(const RE2& re, std::string_view text);
// True when the leftmost match begins at the first byte of the text.
bool amAnfang(const RE2& re, std::string_view text);

}  // namespace zelto::erkennung
