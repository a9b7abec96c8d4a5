#pragma once
// The vocabulary of recognition as data: one table of concepts (the words of
// titles, prices, deductions, payments, units, value cells …), each with its
// words, their language and where the words may stand. Readers ask by
// concept, never by a word of their own:
//
//   begriff(Begriff::Preisbasis).passt(wort)      a whole word of a row
//   begriff(Begriff::Beglichen).passt(zeileKlein) a fragment in lower-cased text
//
// The table is built and checked once when the program starts, together with
// the pattern sets (MusterVorbereiten); a concept without words, a word listed
// twice in one concept, a word in two concepts that exclude each other or a
// fragment that does not compile stops the program there.
#include <re2/re2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::erkennung {

enum class Begriff {
  // Document titles.
  Titel,
  // Quantity and price words in a row's text.
  PreisVorsatz,
  PreisVorsatzGelesen,
  Preisbasis,
  Mal,
  JeStueck,
  JeStueckGelesen,
  // Column titles and value cells.
  Faktortitel,
  TitelBindewort,
  Wertwort,
  Waehrung,
  SteuerVorsatz,
  // What a scan reads for a sign.
  OcrEins,
  OcrQuadratmeter,
  // Amount lines of the arithmetic reading.
  Netto,
  Steuer,
  Brutto,
  Enthalten,
  Abzug,
  Umkehr,
  Zwischensumme,
  // Deductions, payments and what is paid on the spot.
  Abzugswort,
  Skonto,
  Beglichen,
  Zahlbar,
  Zugabe,
  Rueckgeld,
  Guthaben,
  // The fee schedules of professions whose care is exempt from VAT.
  SteuerfreieGebuehren,
  // Percentages that are no VAT rate: surcharges, discounts, local levies.
  Fremdprozent,
  // Taxes that are no VAT (insurance tax, vehicle tax, energy tax), and the names of VAT among them.
  Fremdsteuer,
  Umsatzsteuer,
  Steuerbefreit,
  // The label of an article's name in a label–value list, and the title of an article column.
  ArtikelnameLabel,
  ArtikelSpalte,
  // Words of names and addresses.
  Und,
  Aufzaehlung,
  FirmaVorsatz,
  Anrede,
  Personengesellschaft,
  // The word of a number's label, and the word before a date.
  Nummernwort,
  DatumVorsatz,
  // A price in cents per unit.
  Cent,
  // The legal form at a name's end, and the words that end a trade.
  Rechtsform,
  Beruf,
  // The seller's own services named beside the buyer, and words of the buyer's side.
  Verkaeuferdienst,
  Kaeuferseite,
  // The stems of an issue date's label ("Datum der Rechnung").
  Ausstellung,
  // The sender's label before the sender line.
  Absender,
  // Units of a quantity cell; column titles of a row's total and of a unit
  // price; the labels of the totals block.
  Einheit,
  SpalteGesamt,
  SpalteEinzelpreis,
  Summenlabel,
  Zahlbetraglabel,
  Bruttolabel,
  Nettolabel,
  // What a row prints in place of a price that is included or free.
  Inklusive,
  // Charges beside the goods: shipping, packing, levies.
  Nebenkosten,
  // The labels of a label–value list: a party's name, tax number and
  // address; an item's quantity, unit, price, amount, name, description,
  // article number and rate; and the heading over the items.
  LabelName,
  LabelSteuernummer,
  LabelAnschrift,
  LabelStrasse,
  LabelPlz,
  LabelOrt,
  LabelLand,
  LabelMenge,
  LabelEinheit,
  LabelPreis,
  LabelNetto,
  LabelBezeichnung,
  LabelBeschreibung,
  LabelArtikelnummer,
  LabelSteuersatz,
  TitelPositionen,
  // The titles of the item table's columns, one concept per column role.
  SpaltentitelPos,
  SpaltentitelArtikel,
  SpaltentitelText,
  SpaltentitelMenge,
  SpaltentitelEinheit,
  SpaltentitelEinzel,
  SpaltentitelGesamt,
  SpaltentitelSteuer,
  SpaltentitelRabatt,
  SpaltentitelPreiseinheit,
  // The heading of a recapitulation under the items: the sections' sums
  // repeated, no items.
  Zusammenstellung,
  // The rarer labels of the buyer's block (the one who ordered, the customer's
  // name), and the legal forms of companies from abroad.
  Kaeuferlabel,
  RechtsformAusland,
  // The label of a number standing in for a missing invoice number.
  Ersatznummerlabel,
  // Party roles that may be joined and labels that stand alone; a telephone label.
  Verkaeuferrolle,
  Verkaeuferkopf,
  Kaeuferrolle,
  Kaeuferkopf,
  // The role a contract gives its party, as a label before the name ("Versicherungsnehmer", "Mieter").
  Parteirolle,
  Telefonlabel,
  Anzahl_
};

// The concepts whose words only patterns take, by name ("@Datumlabel@",
// mitBegriffen): no reader asks for them, so they have no enumerator of their own.
inline constexpr Begriff NurImMuster = Begriff::Anzahl_;

// The language of a word; Zeichen for a sign or abbreviation of no language.
enum class Sprache { De, En, Fr, It, Nl, Zeichen };

// Where a concept's words may stand, and so how they are compared:
//  - Wort: a whole word of a row or cell, compared as it is;
//  - Zeilenanfang: the start of a lower-cased line, tried in the table's order;
//  - Wortende: the end of a lower-cased word;
//  - Labelanfang: a label at the start of a lower-cased line or cell, up to
//    a word's edge (pattern fragments);
//  - Zelle: a whole lower-cased cell or label (a pattern fragment anchored at both ends);
//  - ImText: anywhere in a lower-cased text, also inside a word (pattern
//    fragments in RE2 syntax, `\b` where a word's edge counts).
enum class Stelle { Wort, Zeilenanfang, Wortende, Labelanfang, Zelle, ImText };

// A word of the table; a German one is written as its text alone.
struct Begriffswort {
  constexpr Begriffswort(const char* t, Sprache s = Sprache::De) : text(t), sprache(s) {}
  std::string_view text;
  Sprache sprache;
};

// One concept, compiled.
class Begriffsmenge {
 public:
  Begriffsmenge(Begriff b, std::string_view name, Stelle stelle, std::vector<Begriffswort> woerter);

  Begriff begriff() const { return begriff_; }
  std::string_view name() const { return name_; }
  Stelle stelle() const { return stelle_; }
  const std::vector<Begriffswort>& woerter() const { return woerter_; }

  // Wort: the word is one of the concept's; Zeilenanfang: the text begins
  // with one; Wortende: it ends with one; Labelanfang, Zelle and ImText: the
  // pattern matches.
  bool passt(std::string_view text) const;
  // The same after lower-casing the text.
  bool passtKlein(std::string_view text) const;
  // Zeilenanfang: the length of the first word in the table's order that
  // begins the text, 0 when none does.
  size_t vorn(std::string_view text) const;
  // The words as one pattern alternation (in the table's order, joined by
  // "|", not grouped), and compiled.
  const std::string& alternation() const { return alternation_; }
  const RE2& muster() const { return *muster_; }

 private:
  Begriff begriff_;
  std::string_view name_;
  Stelle stelle_;
  std::vector<Begriffswort> woerter_;
  std::string alternation_;
  std::unique_ptr<RE2> muster_;
};

// The one table of concepts.
class Begriffe {
 public:
  Begriffe();
  Begriffe(const Begriffe&) = delete;
  Begriffe& operator=(const Begriffe&) = delete;

  const Begriffsmenge& operator[](Begriff b) const { return mengen_[static_cast<size_t>(b)]; }
  const std::vector<Begriffsmenge>& alle() const { return mengen_; }
  // The faults of the table (empty when sound): each names the concept and the word.
  std::vector<std::string> pruefen() const;

 private:
  std::vector<Begriffsmenge> mengen_;
};

// Concepts whose words exclude each other: a word in both is a fault of the table.
struct Gegensatz {
  Begriff a;
  Begriff b;
};
const std::vector<Gegensatz>& gegensaetze();

// The faults of a set of concepts: a concept without words, an empty word, a
// word listed twice in one concept, a fragment that does not compile, a word
// in two concepts that exclude each other. Each names the concept and the word.
std::vector<std::string> begriffsfehler(const std::vector<Begriffsmenge>& mengen);

// The pattern with every "@Name@" replaced by the alternation of the concept
// of that name ("(?i)^(@Einheit@)$"); a name the table does not hold stops
// the program (the patterns are built at its start).
std::string mitBegriffen(std::string_view muster);

// The table, built and checked at its first use (the program's start).
const Begriffe& begriffe();
const Begriffsmenge& begriff(Begriff b);

}  // namespace zelto::erkennung
