#pragma once
// The patterns of the item table, the totals block and the derivations that
// complete the record (RE2 syntax, leftmost-first), with the column roles.
// Built once when the program starts and shared read-only by all calls; a
// pattern that does not compile stops the program at start.
#include <re2/re2.h>

#include "internal/erkennung/begriffe.h"

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelto::erkennung {

// The names of the column roles a header cell may give its column.
struct Rolle {
  static constexpr const char* Pos = "pos";                    // the position number
  static constexpr const char* Artikel = "artikel";            // an article number or code
  static constexpr const char* Text = "text";                  // the description
  static constexpr const char* Menge = "menge";                // the quantity
  static constexpr const char* Einheit = "einheit";            // its unit
  static constexpr const char* Einzel = "einzel";              // the unit price
  static constexpr const char* Gesamt = "gesamt";              // the row's total
  static constexpr const char* Steuer = "steuer";              // the VAT rate or key
  static constexpr const char* Rabatt = "rabatt";              // a discount
  static constexpr const char* Preiseinheit = "preiseinheit";  // the quantity a price is given for
};

// A column role and the pattern that recognises it in a header cell.
struct Spaltenrolle {
  Spaltenrolle(std::string n, const std::string& m) : name(std::move(n)), muster(m) {}
  std::string name;
  RE2 muster;
};

struct TabellenMuster {
  TabellenMuster();
  TabellenMuster(const TabellenMuster&) = delete;
  TabellenMuster& operator=(const TabellenMuster&) = delete;

  // Column roles in their fixed order, and the value roles a row may leave empty.
  std::deque<Spaltenrolle> rollen;  // RE2 cannot move: a deque keeps them in place
  std::set<std::string, std::less<>> optionaleRollen;

  // Header cells and the words of a row.
  RE2 kopfGesamt;     // a total, not a unit price
  RE2 kopfEinzel;     // a unit price
  RE2 zahlwort;
  RE2 einheitwort;
  RE2 preisJeEinheitTitel;  // a price per unit as a title ("€/kWh", "je Stück"), group 1 the unit
  RE2 mengenzelle;    // group 1 the number, group 2 an optional unit
  RE2 befreiung;      // a tax cell that names an exemption
  RE2 prozentzelle;
  RE2 steuersatzZahl; // a bare rate such as 19 or 7,5
  RE2 steuerkennbuchstabe;
  RE2 positionsnummer;
  RE2 artikelnummer;
  RE2 artikelnummerZiffern;

  // The walk over the table.
  RE2 seitenfuss;
  RE2 uebertrag;
  RE2 zwischensumme;
  RE2 summenlabel;
  RE2 abschnitt;
  RE2 rabattzeile;
  RE2 inklusive;
  RE2 rabattProzentwort;
  RE2 neuerAbsatz;
  RE2 rabattImText;
  RE2 positionsangabe;  // item data printed under an item that has a place of its own
  RE2 masszeile;        // a piece's sizes ("2 Stk. à 250 x 270 mm")

  // The totals block and the tax breakdown.
  RE2 bindestrich;  // a hyphen between two letters
  RE2 abzug;
  RE2 skonto;
  RE2 teilrechnung;
  RE2 umsatzsteuer;
  RE2 positionssumme;
  RE2 nachlass;
  RE2 nachNachlass;  // a total after the allowances ("Netto nach Rabatt")
  RE2 zuschlag;
  RE2 nebenkosten;
  RE2 zahlbetrag;
  RE2 erstattung;
  RE2 brutto;
  RE2 netto;
  RE2 summeSchlicht;
  RE2 satz;
  RE2 basis;
  RE2 steuerfrei;
  RE2 umkehrung;  // reverse charge
  RE2 innergemeinschaftlich;
  // A share exempt from VAT beside taxed items, or its reason ("durchlaufender
  // Posten", "umsatzsteuerfrei nach § 4 Nr. 21 UStG", "nicht steuerbar").
  RE2 steuerfreierAnteil;
  RE2 ausfuhr;  // an export outside the EU
  RE2 satzAmEnde;
  RE2 spalteBetrag;
  RE2 spalteSatz;
  RE2 spalteBasis;
  RE2 spalteBrutto;
  // Wider vocabulary of tax-table headers, for tables whose rate column is
  // not the first ("Basisbetrag   USt. %   Steuerbetrag").
  RE2 spalteBetragWeit;
  RE2 spalteSatzWeit;
  RE2 spalteBasisWeit;
  RE2 satzZahl;         // a bare rate in a rate column ("7", "19,0")
  RE2 nettoVorrang;     // a total named net although it names the invoice total
  RE2 nichtNetto;       // ... unless it says gross
  RE2 nachlassSumme;    // the sum of allowances or charges read line by line
  RE2 steuerGesamtLabel;     // a label that names nothing but the tax total ("Steuerbetrag")
  RE2 umsatzsteuerGesamt;    // the VAT total ("Summe MwSt", "USt. gesamt")
  RE2 stueckpreis;           // a unit price below a row ("Bruttopreis: 9,90"), no total
  RE2 abschlag;              // "Abschlag": with a percentage an allowance, else maybe a prepayment

  // A job's heading in an item table: a job, order or project named by its
  // number and a colon, then its name ("Auftrag 26-1187: Faltblatt A5",
  // "Projekt P-118: Relaunch").
  RE2 auftragskopf;
  // The heading of a summary or of the totals: "Summe je Karte", "Übersicht nach Produkten".
  RE2 summenkopf;

  // Scanned rows and item texts: a short unit code of the program's own
  // with a speck read as a colon behind it ("Kan:"); a figure as a cell
  // prints it, where two cells were read as one; a capital I for the small
  // l of litres behind a number ("12,5 I"), before a sign or at the end; "It."
  // for "lt." before a word; "5" or "$" for the section sign before a section
  // of a law named by its short name ("5 29 StVO"); "©" or "®" for the
  // diameter sign before a length ("bis © 50 cm", with a speck "®&").
  RE2 ocrEinheitcode;
  RE2 ocrZahl;
  RE2 ocrLiterVorZeichen;
  RE2 ocrLiterAmEnde;
  RE2 ocrLaut;
  RE2 ocrParagraf;
  RE2 ocrDurchmesser;

  // A title line that carries the number and date ("Handelsrechnung Nr. 471102 vom 05.03.2018").
  RE2 titelzeile;
  RE2 titelDatum;  // the date on the line below ("vom 05.03.2018")

  // The service month named in the text.
  RE2 leistungsmonat;
  // A cell that holds nothing but a period: "Dezember 2023", "03/2024",
  // "KW 12", "01.03.–31.03.2024", "17.06.2025".
  RE2 zeitraumZelle;
  // The title of a column that counts the period each article is rented or
  // worked for ("Tage", "Miettage", "Wochen", "Std."): group 1 its unit word.
  RE2 zeitraumTitel;
  // The hours or days an item's text names in brackets ("Techniker (9 Std.)"):
  // group 1 the number, group 2 the unit as printed.
  RE2 klammerMenge;
  // A quantity cell that names the basis of the price ("je 1.000 Stück", "per
  // 100"): group 1 the basis, group 2 an optional unit.
  RE2 preisbasisZelle;
  // A cell under a price-unit column: the quantity the price is given for,
  // bare or with its word and unit ("100", "je 100 l", "€/1.000 kg", "pro
  // 1000 kg"): group 1 the basis, group 2 an optional unit.
  RE2 basiszelle;
  // The rental period a document names above its table ("(2 Tage)",
  // "Mietdauer: 3 Tage"): group 1 the number, group 2 the unit word.
  RE2 zeitraumImKopf;
  // Words of an item's text that name what its quantity counts where the
  // table has no unit column: hours ("Normalstunden", "Std.-Satz") and days
  // ("je Einsatztag", "Tagessatz"). A closed list.
  RE2 stundenwort;
  RE2 tageswort;

  // Every pattern above, for the start check and its test.
  std::vector<const RE2*> alle() const;
};

// The one set of these patterns in the program.
const TabellenMuster& tabellenMuster();

}  // namespace zelto::erkennung
