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

struct Muster {
  Muster();
  Muster(const Muster&) = delete;
  Muster& operator=(const Muster&) = delete;

  // Text primitives.
  RE2 datum;
  RE2 betrag;
  RE2 nummer;
  RE2 zeitraumKurz;

  // Document kind and header labels.
  RE2 nummerierung;  // a leading "1." of a title
  RE2 titel;
  // The title word alone before the number ("Kostennote 2025/17", "Rechnung KR
  // 2025/4933"), and the title alone in one cell with the number in the next.
  RE2 titelVorNummer;
  RE2 titelAllein;
  RE2 labelNummer;
  // The number's label inside running text ("… berechnen wir Ihnen mit
  // Rechnung Nr. 2022/202 …", "unter der Rechnungsnummer 4711 …"): the word
  // before it, the number.
  RE2 nummerImSatz;
  RE2 labelDatum;
  RE2 labelLeistung;
  RE2 labelKundennummer;
  RE2 labelBestellnummer;
  RE2 labelAuftrag;
  // The label of a number that stands in for an invoice number where none is
  // printed: the job or order settled, a ticket's or a till receipt's.
  RE2 labelErsatznummer;
  RE2 labelBezug;
  RE2 labelLeitweg;
  RE2 leitwegForm;
  RE2 labelWaehrung;
  RE2 waehrungsCode;
  RE2 bezugImText;

  // Parties.
  RE2 verkaeuferLabel;
  RE2 kaeuferLabel;
  RE2 vonLabel;  // "Von:", "Rechnung von:" over the seller's box
  RE2 anLabel;   // "An:", "Rechnung an:" over the buyer's box
  RE2 lieferLabel;  // "Lieferanschrift", "Adresse de livraison", "Ship to" over a delivery address
  RE2 absenderzeile;
  RE2 absenderzeileKomma;  // the same with commas: "Name, Straße 1, 12345 Ort"
  RE2 anrede;
  RE2 strasse;
  RE2 zuHaenden;
  RE2 plzOrt;
  RE2 email;
  // A telephone number behind its label ("Tel.", "Telefon", "Fon"), behind a
  // lone "T" at the start of a cell, and a label alone in its cell.
  RE2 telefonLabel;
  RE2 telefonKurz;
  RE2 telefonLabelAllein;
  RE2 zahlungsempfaenger;
  RE2 ortDatum;  // "Kiel, den 14.04.2023": the date of a letter without a date label
  RE2 ortDatumMitRest;  // the same with OCR's text of the next column behind it: group 1 up to the date
  RE2 uhrzeit;   // a time of day ("04:59:13", "14:05 Uhr") beside a date: a print or till stamp
  RE2 datumSchraeg;  // "03/11/2017": day and month in an order the text does not say
  // A line that is only a party label (several joined by "/", "&", "," or
  // "und"), with an optional colon and the name behind it (group 1).
  RE2 verkaeuferBlock;
  RE2 kaeuferBlock;
  // In a key-value block: the label of the name ("Name:", "Firma:") and of
  // the address ("Anschrift:"), the value in the part behind or after the colon.
  RE2 nameLabel;
  RE2 anschriftLabel;
  RE2 wertLabel;  // any short label ending in a colon
  // A name line that ends in a company form; the lines below it up to the
  // street are additions (department, contact), not more of the name.
  RE2 rechtsform;
  RE2 abteilung;

  // Tax identifiers.
  RE2 ustIdNr;
  RE2 steuernummer;

  // Bank account and payment terms.
  RE2 iban;
  RE2 bic;
  // Further labels of a BIC ("SWIFT-BIC", "BIC/SWIFT", "BIC (SWIFT)", "Swift-Code"),
  // and a BIC's form without a label, the country in group 2.
  RE2 bicLabel;
  RE2 bicFrei;
  RE2 skontoProzent;
  RE2 skontoBetrag;
  RE2 skontoZahlbetrag;
  RE2 faelligLabel;

  // The words that rank the amounts of the arithmetic reading (searched in
  // the lower-cased line): net, VAT, gross, VAT contained in gross prices, a
  // deduction from the gross amount, and a subtotal or carry-over line.
  RE2 rechenNetto;
  RE2 rechenSteuer;
  RE2 rechenBrutto;
  RE2 rechenEnthalten;
  RE2 rechenAbzug;
  RE2 rechenZwischen;
  RE2 rechenWort;  // any of the six

  // Month names (lower case) → month number; country names (lower case) → ISO code.
  std::map<std::string, int, std::less<>> monate;
  std::map<std::string, std::string, std::less<>> laender;

  // Patterns of single steps, named by their file and use.
  RE2 kennungenAehnlich;
  RE2 kopfBetragArtig;
  RE2 kopfHinweis;
  RE2 kopfSteuerbefreit;  // a sentence that the supply is exempt from VAT ("§ 4 Nr. 14 UStG")
  RE2 kopfSelbstabrechnung;  // the recipient of the supply issues the credit note ("§ 14 Abs. 2 Satz 2 UStG", "self-billing")
  RE2 spaltenText;
  RE2 spaltenBetrag;
  RE2 spaltenBasis;
  RE2 spaltenKurz;
  RE2 spaltenHinten;
  RE2 spaltenVorn;
  RE2 steuernSteuerName;
  RE2 steuernProzent;
  RE2 summenAngefangen;
  RE2 summenAehnlich;
  RE2 summenFrist;
  RE2 tabelleSatzVorn;
  RE2 tabelleStrichpunkt;
  RE2 tabelleOhneKomma;
  RE2 tabelleNummer;
  RE2 tabelleRe;
  RE2 tabelleRe2;
  RE2 tabelleErgaenzung;
  RE2 tabelleArtikelZeile;
  RE2 wertpaareKlammer;
  RE2 wertpaareVorsatz;
  RE2 wertpaareZahl;
  RE2 wertpaareNameLabel;
  RE2 wertpaareUstLabel;
  RE2 wertpaareSteuerLabel;
  RE2 wertpaareKennung;
  RE2 wertpaareAnschriftLabel;
  RE2 wertpaareStrasseLabel;
  RE2 wertpaarePlzLabel;
  RE2 wertpaareOrtLabel;
  RE2 wertpaarePlzOrtLabel;
  RE2 wertpaareLandLabel;
  RE2 wertpaareLandCode;
  RE2 wertpaareAnfang;
  RE2 wertpaareEnde;
  RE2 wertpaareBekannt;
  RE2 wertpaareMenge;
  RE2 wertpaareEinheit;
  RE2 wertpaarePreis;
  RE2 wertpaareNetto;
  RE2 wertpaareName;
  RE2 wertpaareText;
  RE2 wertpaareArtikel;
  RE2 wertpaareSatz;
  RE2 wertpaareAnfangLabel;
  RE2 wertpaareNummer;
  RE2 wertpaarePositionenTitel;
  RE2 wertpaareNurNummer;
  RE2 wertpaareBuchstabe;
  RE2 wertpaareTitel;
  RE2 wertpaareSteuerSumme;
  RE2 wertpaareTitel2;
  // Patterns of single rules of the header, parties, VAT and item readers.
  RE2 kopfFremdVorn;
  RE2 kopfFremdHinten;
  RE2 kopfFranken;
  RE2 parteienBedienung;
  RE2 parteienStrasseUndPlz;
  RE2 spaltenPauschalwort;
  RE2 spaltenBruch;
  RE2 spaltenBuchstabennummer;
  RE2 steuernWaehrung;
  RE2 steuernGesamtSchlicht;
  RE2 tabelleAngehaengt;
  RE2 tabelleZahlMitMarke;
  RE2 tabelleSatz;
  RE2 tabelleVollstaendig;
  RE2 tabellePreisJeMenge;
  RE2 tabelleKlammerTitel;
  RE2 tabellePreisJe;
  RE2 tabellePauschalwort;
  RE2 tabelleKlammerEnde;
  RE2 tabelleSteuerschluessel;
  RE2 tabelleKundenArtikel;
  RE2 tabelleFortsetzung;
  RE2 tabelleSchluesselTitel;
  RE2 tabelleWaehrung;
  // Patterns of single rules of the item table and the parties.
  RE2 parteienVertreten;
  RE2 parteienAbkuerzung;
  RE2 parteienPartikel;
  RE2 spaltenMengeMitEinheit;
  RE2 tabelleMonat;
  RE2 tabellePreisZelle;
  RE2 tabelleNurBetrag;
  RE2 tabelleStoerteil;
  RE2 tabelleTagOhneJahr;
  RE2 tabelleFussnote;
  RE2 tabelleMasseinheit;
  RE2 tabelleBetragMitSchluessel;
  RE2 tabelleTausenderKomma;
  RE2 tabelleHochZwei;
  RE2 tabelleHochZweiNachZahl;
  RE2 tabelleHochZweiKelvin;
  RE2 textGruppiert;
  RE2 textSemikolon;
  RE2 textLeer;
  RE2 textPunkt;
  // An amount whose euro sign a text layer gives as the letter "e" (a font
  // that maps the sign to that glyph): "12,50 e", "1.234,56e".
  RE2 textEuroAlsE;
  // Words of money going back to the buyer (refund, payout, credit), in the
  // lower-cased text, and a cell that is only such a word ("Gutschrift",
  // "Erstattungsbetrag €").
  RE2 rechenUmkehrWort;
  RE2 rechenUmkehr;
  // Words of VAT that name no VAT amount: a rate in brackets after a net
  // label names the rate of that base ("Summe netto (19 % USt.)"), charges
  // "ohne USt." or "nicht steuerbar" carry none; and a word of taking off at
  // the start of a line ("abzüglich", "./.").
  RE2 rechenSatzInKlammern;
  RE2 rechenOhneSteuer;
  RE2 rechenAbzugAmAnfang;
  // Interpreting picked text: a label and its value, a whole number, street
  // and place in one piece, a comma behind a postcode, a field's mark in brackets.
  RE2 deutenLabelUndWert;
  RE2 deutenGanzeZahl;
  RE2 deutenStrasseUndOrt;
  RE2 deutenKommaHinterPlz;
  RE2 deutenFeldmarke;
  // A column title on a scan with its euro sign glued on and a stray letter
  // or two the engine read from the sign's strokes ("GPp€", "GPpe€", "Gp€e").
  RE2 ocrWaehrungstitel;
  // On a scan, too: the sign read as a letter of such a title ("Preise",
  // "BetragC"); a quantity run together with the word of its unit ("16Stück");
  // a price with the "à" before it read as a letter ("A1,20€").
  RE2 ocrWaehrungAlsBuchstabe;
  RE2 ocrMengeMitWort;
  RE2 ocrPreisMitA;

  // Every pattern above, for the start check and its test.
  std::vector<const RE2*> alle() const;
};

// What is wrong with a pattern built at start, "" when nothing: it does not
// compile, or its program (forward or reverse) exceeds `MusterBudget`
// instructions and would leave the automaton of its searches too little of
// RE2's fixed memory (every search then falls back to the slow way).
inline constexpr int MusterBudget = 10000;
std::string musterFehler(const RE2& re);
// Names every faulty pattern of a set on standard error and stops the program.
void musterPruefen(const std::vector<const RE2*>& alle);

// The pattern with "@TITEL@" replaced by the title words (Begriff::Titel,
// begriffe.h), as mitBegriffen does with "@Titel@"; the title patterns, the
// number labels ("Teilrechnung Nr.") and the title lines take their words from
// one table.
std::string mitTitelwoertern(std::string_view muster);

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
