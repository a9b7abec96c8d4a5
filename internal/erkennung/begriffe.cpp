#include "internal/erkennung/begriffe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

using S = Sprache;

struct Eintrag {
  Begriff begriff;
  std::string_view name;
  Stelle stelle;
  std::vector<Begriffswort> woerter;
};

// Titles, price and per-unit words, value cells, scan readings.
std::vector<Eintrag> titelUndPreiswoerter() {
  return {
      // The words that title an invoice: the names of the kinds, fee notes and
      // statements of account. The title patterns, the number labels and the
      // title lines take their words from here (pattern fragments, lower case).
      {Begriff::Titel, "Titel", Stelle::ImText,
       {{"rechnungskorrektur", S::De}, {"korrekturrechnung", S::De}, {"rechnungsberichtigung", S::De},
        {"berichtigte rechnung", S::De}, {"stornorechnung", S::De}, {"storno-?rechnung", S::De},
        {"gutschrift", S::De}, {"anzahlungsrechnung", S::De}, {"abschlagsrechnung", S::De},
        {"vorauszahlungsrechnung", S::De}, {"teilrechnung", S::De}, {"schlussrechnung", S::De},
        {"schlußrechnung", S::De}, {"endrechnung", S::De}, {"proforma-?rechnung", S::De}, {"kostennote", S::De},
        {"honorarnote", S::De}, {"honorarrechnung", S::De}, {"vergütungsrechnung", S::De},
        {"verguetungsrechnung", S::De}, {"gebührenrechnung", S::De}, {"gebuehrenrechnung", S::De},
        {"liquidation", S::De}, {"kostenrechnung", S::De}, {"monatsrechnung", S::De}, {"sammelrechnung", S::De},
        {"rechnung", S::De}, {"invoice", S::En}, {"credit note", S::En}, {"facture", S::Fr}, {"avoir", S::Fr},
        {"fattura", S::It}, {"factuur", S::Nl}}},

      // The word between a quantity and its price ("3 Std. à 30,00 €", "2 x
      // 100,00", "5 zu 4,00"), also the sign typed without its accent.
      {Begriff::PreisVorsatz, "PreisVorsatz", Stelle::Wort,
       {{"à", S::Zeichen}, {"á", S::Zeichen}, {"a", S::Zeichen}, {"je", S::De}, {"zu", S::De}, {"x", S::Zeichen},
        {"×", S::Zeichen}, {"@", S::Zeichen}}},
      // What OCR reads for a lone "à" there; neither stands alone so in German
      // text, so the phrase counts only where quantity × price gives the amount.
      {Begriff::PreisVorsatzGelesen, "PreisVorsatzGelesen", Stelle::Wort, {{"&", S::Zeichen}, {"ä", S::Zeichen}}},
      // The word before the basis of a price ("je 1.000 Stück", "per 100").
      {Begriff::Preisbasis, "Preisbasis", Stelle::Wort, {{"je", S::De}, {"pro", S::De}, {"per", S::En}}},
      // The times sign set as a word ("4 x Anfahrt", "250 x 270 mm"); it names no unit.
      {Begriff::Mal, "Mal", Stelle::Wort, {{"x", S::Zeichen}, {"×", S::Zeichen}}},
      // The sign between a count and its price as a cell prints it or a text
      // layer gives it ("kg à 5,74"), the only words of a value cell that are no unit.
      {Begriff::JeStueck, "JeStueck", Stelle::Wort, {{"à", S::Zeichen}, {"á", S::Zeichen}, {"ä", S::Zeichen}}},
      // What a scan reads for that sign between a count with its unit and a
      // number ("2 Stk ä 490", "1 Stk. § 660 x 1.100 mm").
      {Begriff::JeStueckGelesen, "JeStueckGelesen", Stelle::Wort,
       {{"a", S::Zeichen}, {"ä", S::Zeichen}, {"á", S::Zeichen}, {"§", S::Zeichen}}},

      // The title of a fee schedule's rate factor column, lower case.
      {Begriff::Faktortitel, "Faktortitel", Stelle::Wort,
       {{"faktor", S::De}, {"fakt.", S::De}, {"fakt", S::De}, {"steigerungssatz", S::De},
        {"steigerungsfaktor", S::De}}},
      // Joining two column titles into one ("Preis je Einheit", "Preis pro ME"), lower case.
      {Begriff::TitelBindewort, "TitelBindewort", Stelle::Wort,
       {{"je", S::De}, {"pro", S::De}, {"per", S::En}, {"in", S::De}, {"à", S::Zeichen}, {"/", S::Zeichen},
        {"für", S::De}, {"of", S::En}}},
      // Words of a value cell, never of an item's text, lower case: the currency and the tax.
      {Begriff::Wertwort, "Wertwort", Stelle::Wort,
       {{"eur", S::Zeichen}, {"mwst", S::De}, {"mwst.", S::De}, {"ust", S::De}, {"ust.", S::De}, {"vat", S::En}}},
      // The currency as a row prints it beside or after an amount.
      {Begriff::Waehrung, "Waehrung", Stelle::Wort, {{"EUR", S::Zeichen}, {"€", S::Zeichen}}},
      // Before a VAT or allowance label on a line under the items ("zzgl. 19 %
      // MwSt.", "abzgl. 10 % Rabatt"); also as a text without umlauts prints it.
      {Begriff::SteuerVorsatz, "SteuerVorsatz", Stelle::Zeilenanfang,
       {{"zzgl.", S::De}, {"zuzügl.", S::De}, {"zuzüglich", S::De}, {"zuzuegl.", S::De}, {"zuzueglich", S::De},
        {"+", S::Zeichen}, {"plus", S::De}, {"abzgl.", S::De}, {"inkl.", S::De}, {"incl.", S::En}}},

      // What a scan reads for a one standing alone (a tax key "1"), and for
      // the raised two of square metres behind an "m".
      {Begriff::OcrEins, "OcrEins", Stelle::Wort, {{"l", S::Zeichen}, {"I", S::Zeichen}, {"|", S::Zeichen}}},
      {Begriff::OcrQuadratmeter, "OcrQuadratmeter", Stelle::Wort, {{"m?", S::Zeichen}, {"m*", S::Zeichen}}},
  };
}

// The words of amount lines, deductions and payments.
std::vector<Eintrag> rechenwoerter() {
  return {
      // The words that rank the amounts of the arithmetic reading, searched in
      // the lower-cased line: net, VAT, gross, VAT contained in gross prices, a
      // deduction from the gross amount, money going back to the buyer, and a
      // subtotal or carry-over line.
      {Begriff::Netto, "Netto", Stelle::ImText,
       {{"netto", S::De}, {"\\bnet\\b", S::En}, {"zwischensumme", S::De}, {"subtotal", S::En}, {"warenwert", S::De},
        {"summe", S::De}, {"honorar", S::De}, {"betrag", S::De}}},
      {Begriff::Steuer, "Steuer", Stelle::ImText,
       {{"mwst", S::De}, {"\\bust\\b", S::De}, {"ust\\.", S::De}, {"umsatzsteuer", S::De}, {"mehrwertsteuer", S::De},
        {"\\bvat\\b", S::En}, {"\\btax\\b", S::En}, {"steuer", S::De}}},
      {Begriff::Brutto, "Brutto", Stelle::ImText,
       {{"brutto", S::De}, {"gesamt", S::De}, {"\\btotal", S::En}, {"endbetrag", S::De}, {"rechnungsbetrag", S::De},
        {"zu zahlen", S::De}, {"zahlbetrag", S::De}, {"amount due", S::En}, {"\\bdue\\b", S::En}, {"summe", S::De},
        {"betrag", S::De}}},
      {Begriff::Enthalten, "Enthalten", Stelle::ImText,
       {{"enthalten", S::De}, {"enthält", S::De}, {"\\binkl", S::De}, {"\\bincl", S::En}, {"\\bdarin\\b", S::De},
        {"included", S::En}}},
      {Begriff::Abzug, "Abzug", Stelle::ImText,
       {{"abzüglich", S::De}, {"abzgl", S::De}, {"bereits (gezahlt|bezahlt|geleistet|erhalten)", S::De},
        {"anzahlung", S::De}, {"akonto", S::De}, {"a-?\\s?conto", S::De}, {"vorauszahlung", S::De},
        {"geleistete", S::De}, {"erhaltene", S::De}, {"teilzahlung", S::De}, {"abschlagszahlung", S::De},
        {"prepaid", S::En}, {"paid", S::En}}},
      {Begriff::Umkehr, "Umkehr", Stelle::ImText,
       {{"gutschrift", S::De}, {"rückerstattung", S::De}, {"erstattung", S::De}, {"auszahlung", S::De},
        {"rückzahlung", S::De}, {"refund", S::En}, {"credit note", S::En}, {"credited", S::En}}},
      {Begriff::Zwischensumme, "Zwischensumme", Stelle::ImText,
       {{"übertrag", S::De}, {"uebertrag", S::De}, {"zwischensumme", S::De}, {"carried forward", S::En},
        {"subtotal", S::En}, {"^\\s*(summe|gesamt|total)\\b", S::De}}},

      // Words of a line after the gross amount that deduct from it: payments,
      // prepayments, instalments, retentions, earlier partial invoices.
      {Begriff::Abzugswort, "Abzugswort", Stelle::ImText,
       {{"abzüglich", S::De}, {"abzgl", S::De}, {"bereits", S::De}, {"gezahlt", S::De}, {"bezahlt", S::De},
        {"geleistet", S::De}, {"erhalten", S::De}, {"anzahlung", S::De}, {"akonto", S::De}, {"a-?\\s?conto", S::De},
        {"vorauszahlung", S::De}, {"teilzahlung", S::De}, {"abschlag", S::De}, {"teilrechnung", S::De},
        {"einbehalt", S::De}, {"rückbehalt", S::De}, {"zahlung", S::De}, {"zahlungseingang", S::De},
        {"überweisung", S::De}, {"gutschrift", S::De}, {"verrechnet", S::De}, {"prepaid", S::En}, {"paid", S::En},
        {"payment", S::En}, {"deposit", S::En}, {"retention", S::En}}},
      // A cash discount: a deduction offered, not made.
      {Begriff::Skonto, "Skonto", Stelle::ImText, {{"skonto", S::De}, {"discount", S::En}, {"bei zahlung", S::De}}},
      // A payment made on the spot (by card, in cash) and the words of what a
      // payable amount is called, which no payment made is.
      {Begriff::Beglichen, "Beglichen", Stelle::ImText,
       {{"ec-?karte", S::De}, {"ec-cash", S::De}, {"girocard", S::De}, {"kreditkarte", S::De}, {"karte\\b", S::De},
        {"card\\b", S::En}, {"visa", S::Zeichen}, {"mastercard", S::Zeichen}, {"maestro", S::Zeichen},
        {"amex", S::Zeichen}, {"american express", S::Zeichen}, {"paypal", S::Zeichen}, {"\\bbar\\b", S::De},
        {"bargeld", S::De}, {"barzahlung", S::De}, {"gegeben", S::De}, {"cash\\b", S::En},
        {"bereits bezahlt", S::De}, {"beglichen", S::De}}},
      {Begriff::Zahlbar, "Zahlbar", Stelle::ImText,
       {{"zahlbar", S::De}, {"zu zahlen", S::De}, {"zahlungsbetrag", S::De}, {"zahlbetrag", S::De},
        {"fällig", S::De}, {"due", S::En}}},
      // What a guest adds to the bill (outside the invoice) and the change given back.
      {Begriff::Zugabe, "Zugabe", Stelle::ImText, {{"trinkgeld", S::De}, {"\\btip\\b", S::En}, {"gratuity", S::En}}},
      {Begriff::Rueckgeld, "Rueckgeld", Stelle::ImText,
       {{"rückgeld", S::De}, {"wechselgeld", S::De}, {"zurück", S::De}, {"change", S::En}}},
      // Words of a remainder the seller owes the buyer.
      {Begriff::Guthaben, "Guthaben", Stelle::ImText,
       {{"guthaben", S::De}, {"erstattung", S::De}, {"erstatten", S::De}, {"überzahlung", S::De},
        {"überzahlt", S::De}, {"zu ihren gunsten", S::De}, {"gutschrift", S::De}, {"rückzahlung", S::De},
        {"auszahlung", S::De}, {"credit", S::En}, {"refund", S::En}, {"overpa", S::En}}},
      // The fee schedules of physicians, dentists and psychotherapists: care
      // billed under them is medical care, exempt from VAT (not a vet's).
      {Begriff::SteuerfreieGebuehren, "SteuerfreieGebuehren", Stelle::ImText,
       {{"\\bgoä", S::De}, {"\\bgoae\\b", S::De}, {"\\bgoz\\b", S::De}, {"\\bgop\\b", S::De},
        {"gebührenordnung für (zahn)?ärzte", S::De}, {"gebührenordnung für (psychologische )?psychotherapeuten", S::De}}},
      // Percentages that are no VAT rate: surcharges, discounts, retentions and
      // local taxes print a rate and an amount as a VAT line does.
      {Begriff::Fremdprozent, "Fremdprozent", Stelle::ImText,
       {{"zuschlag", S::De}, {"aufschlag", S::De}, {"rabatt", S::De}, {"nachlass", S::De}, {"skonto", S::De},
        {"einbehalt", S::De}, {"rückbehalt", S::De}, {"sicherheit", S::De}, {"gewährleistung", S::De},
        {"kurtaxe", S::De}, {"kurbeitrag", S::De}, {"beherbergung", S::De}, {"übernachtungs", S::De},
        {"bettensteuer", S::De}, {"kulturförder", S::De}, {"abgabe", S::De}, {"city ?tax", S::En},
        {"tourismus", S::De}, {"provision", S::De}, {"discount", S::En}, {"surcharge", S::En},
        {"retention", S::En}}},
  };
}

// Names, addresses, number and date labels.
std::vector<Eintrag> namenswoerter() {
  return {
      // The label of an article's name in a label–value list, the whole lower-cased label.
      {Begriff::ArtikelnameLabel, "ArtikelnameLabel", Stelle::Zelle,
       {{"artikel", S::De}, {"produkt", S::De}, {"ware", S::De}, {"leistung", S::De}, {"bezeichnung", S::De},
        {"artikelbezeichnung", S::De}, {"artikelname", S::De}, {"beschreibung", S::De},
        {"artikelbeschreibung", S::De}}},
      // A header cell that says only "Artikel": a column of article numbers, no description.
      {Begriff::ArtikelSpalte, "ArtikelSpalte", Stelle::Wort, {{"artikel", S::De}}},

      // Joining two names or words, lower case: "und" and its sign, and the
      // further words of an enumeration ("An- und Verkauf", "Lüftungs-, Heizungs- oder …").
      {Begriff::Und, "Und", Stelle::Wort, {{"und", S::De}, {"&", S::Zeichen}}},
      {Begriff::Aufzaehlung, "Aufzaehlung", Stelle::Wort,
       {{"oder", S::De}, {"u.", S::De}, {"bzw.", S::De}, {"sowie", S::De}}},
      // Before a name, lower case: a company's ("Firma Muster GmbH") and a person's.
      {Begriff::FirmaVorsatz, "FirmaVorsatz", Stelle::Wort, {{"firma", S::De}, {"fa.", S::De}}},
      {Begriff::Anrede, "Anrede", Stelle::Wort, {{"herrn", S::De}, {"herr", S::De}, {"frau", S::De}}},
      // The legal forms of a partnership, which a line may carry alone below the name ("KG").
      {Begriff::Personengesellschaft, "Personengesellschaft", Stelle::Wort,
       {{"kg", S::De}, {"ohg", S::De}, {"kgaa", S::De}}},
      // The bare label of a number, lower case without its stop, and the word
      // that leads a date behind a number ("Nr. 4711 vom 05.03.2018").
      {Begriff::Nummernwort, "Nummernwort", Stelle::Wort,
       {{"nr", S::De}, {"nummer", S::De}, {"no", S::En}, {"n°", S::Fr}}},
      {Begriff::DatumVorsatz, "DatumVorsatz", Stelle::Wort, {{"vom", S::De}, {"von", S::De}}},
      // A price in cents, lower case, alone or before a slash and its unit ("ct/kWh").
      {Begriff::Cent, "Cent", Stelle::Wort, {{"ct", S::Zeichen}, {"cent", S::De}}},

      // The legal forms a company's name ends in, lower case, also run into the name by OCR.
      {Begriff::Rechtsform, "Rechtsform", Stelle::Wortende,
       {{"gmbh", S::De}, {"ag", S::De}, {"kg", S::De}, {"ohg", S::De}, {"gbr", S::De}, {"mbh", S::De},
        {"e.k.", S::De}, {"e.v.", S::De}, {"kgaa", S::De}, {"ug", S::De}, {"mbb", S::De}}},
      // Legal forms of companies from abroad, as pattern fragments compared
      // without case behind a blank at a name's end; the forms of two capitals
      // that are also words or abbreviations in German text keep their case.
      {Begriff::RechtsformAusland, "RechtsformAusland", Stelle::ImText,
       {{"s\\.?\\s?[àa]\\.?\\s?r\\.?\\s?l", S::Fr}, {"s\\.\\s?a", S::Fr}, {"(?-i:SA)", S::Fr},
        {"sasu?", S::Fr}, {"b\\.\\s?v", S::Nl}, {"n\\.\\s?v", S::Nl}, {"(?-i:BV|NV)", S::Nl},
        {"limited", S::En}, {"ltd", S::En}, {"llc", S::En}, {"inc", S::En}, {"corp", S::En}, {"plc", S::En},
        {"(?-i:AB|AS|A/S|ApS|APS|Oyj?|OYJ?)", S::Zeichen}, {"sp\\.\\s?z\\s?o\\.\\s?o", S::Zeichen},
        {"s\\.\\s?r\\.\\s?o", S::Zeichen}, {"s\\.\\s?r\\.\\s?l", S::It}, {"s\\.\\s?p\\.\\s?a", S::It},
        {"(?-i:SRL|SpA|SPA)", S::It}, {"a\\.\\s?s", S::Zeichen}, {"kft", S::Zeichen}, {"zrt", S::Zeichen}}},
      // The ends of a trade's or job's name ("Schornsteinfegermeister", "Steuerberaterin").
      {Begriff::Beruf, "Beruf", Stelle::Wortende,
       {{"meister", S::De}, {"meisterin", S::De}, {"betrieb", S::De}, {"berater", S::De}, {"beraterin", S::De},
        {"labor", S::De}, {"feger", S::De}, {"fegerin", S::De}, {"anwalt", S::De}, {"anwältin", S::De},
        {"anwälte", S::De}, {"prüfer", S::De}, {"prüferin", S::De}, {"techniker", S::De}, {"technikerin", S::De}}},
      // The payee and the customer service are the seller's, although they name the customer.
      {Begriff::Verkaeuferdienst, "Verkaeuferdienst", Stelle::ImText,
       {{"zahlungsempfänger", S::De}, {"kundenservice", S::De}, {"kundendienst", S::De}, {"kundenhotline", S::De}}},
      // Words of the buyer's side: the customer, the recipient, a delivery or billing address.
      {Begriff::Kaeuferseite, "Kaeuferseite", Stelle::ImText,
       {{"kunde", S::De}, {"käufer", S::De}, {"empfänger", S::De}, {"lieferanschrift", S::De},
        {"lieferadresse", S::De}, {"rechnungsanschrift", S::De}, {"auftraggeber", S::De}}},
      // The stems that make a date label the issue date's ("Datum der Rechnung", "Belegdatum").
      {Begriff::Ausstellung, "Ausstellung", Stelle::ImText,
       {{"rechnung", S::De}, {"beleg", S::De}, {"ausstellung", S::De}, {"invoice", S::En}, {"faktur", S::De}}},
      // The label of the sender line, lower case, tried in this order ("Absender:", "Abs.").
      {Begriff::Absender, "Absender", Stelle::Zeilenanfang,
       {{"absender:", S::De}, {"absender", S::De}, {"abs.:", S::De}, {"abs.", S::De}, {"abs:", S::De}}},
  };
}

// Units, column titles, totals labels and charges.
std::vector<Eintrag> tabellenwoerter() {
  return {
      // The units a quantity cell or an item's text names, as a whole cell
      // (pattern fragments, compared without case).
      {Begriff::Einheit, "Einheit", Stelle::Zelle,
       {{"stk\\.?", S::De}, {"stck\\.?", S::De}, {"stück", S::De}, {"ae", S::De}, {"st\\.?", S::De},
        {"std\\.?", S::De}, {"stunden?", S::De}, {"h", S::Zeichen}, {"min\\.?", S::Zeichen}, {"tag(e)?", S::De},
        {"monat(e)?", S::De}, {"jahr(e)?", S::De}, {"psch\\.?", S::De}, {"pauschal", S::De}, {"pausch\\.?", S::De},
        {"kg", S::Zeichen}, {"g", S::Zeichen}, {"m", S::Zeichen}, {"m²", S::Zeichen}, {"m2", S::Zeichen},
        {"m³", S::Zeichen}, {"qm", S::De}, {"lfm", S::De}, {"l", S::Zeichen}, {"ltr\\.?", S::De}, {"km", S::Zeichen},
        {"paar", S::De}, {"satz", S::De}, {"set", S::De}, {"pck\\.?", S::De}, {"pack", S::De}, {"pak\\.?", S::De},
        {"pkg\\.?", S::De}, {"packung", S::De}, {"karton", S::De}, {"ktn\\.?", S::De}, {"kart\\.?", S::De},
        {"krt\\.?", S::De}, {"kiste", S::De}, {"kst\\.?", S::De}, {"kisten", S::De}, {"kwh", S::Zeichen},
        {"mwh", S::Zeichen}, {"kw", S::Zeichen}, {"cbm", S::De}, {"t", S::Zeichen}, {"ml", S::Zeichen},
        {"cm", S::Zeichen}, {"mm", S::Zeichen}, {"woche(n)?", S::De}, {"eimer", S::De}, {"beutel", S::De},
        {"btl\\.?", S::De}, {"dose", S::De}, {"dosen", S::De}, {"flasche", S::De}, {"fl\\.?", S::De},
        {"rolle", S::De}, {"rollen", S::De}, {"palette", S::De}, {"pal\\.?", S::De}, {"sack", S::De},
        {"säcke", S::De}, {"bund", S::De}, {"tüte", S::De}, {"x", S::Zeichen}, {"einh\\.?", S::De},
        {"pc", S::En}, {"pcs", S::En}, {"(?:unit|piece|pièce|liter|litre|hour|heure|day|jour)s?", S::En},
        {"(?:unit|piece|pièce|liter|litre|hour|heure|day|jour)\\(s\\)", S::En}}},
      // Column titles, anywhere in the header cell: a row's total, a unit price.
      {Begriff::SpalteGesamt, "SpalteGesamt", Stelle::ImText,
       {{"gesamt", S::De}, {"summe", S::De}, {"total", S::En}, {"totaal", S::Nl}, {"montant", S::Fr},
        {"\\bg-preis\\b", S::De}}},
      {Begriff::SpalteEinzelpreis, "SpalteEinzelpreis", Stelle::ImText,
       {{"einzel", S::De}, {"e-?preis", S::De}, {"unit", S::En}, {"^p\\.\\s?u\\.", S::Fr}, {"^pu\\b", S::Fr}}},
      // The labels that open a line of the totals block.
      {Begriff::Summenlabel, "Summenlabel", Stelle::Labelanfang,
       {{"netto", S::De}, {"nettobetrag", S::De}, {"summe", S::De}, {"zwischensumme", S::De}, {"gesamt", S::De},
        {"gesamtbetrag", S::De}, {"rechnungsbetrag", S::De}, {"bruttobetrag", S::De}, {"brutto", S::De},
        {"endbetrag", S::De}, {"umsatzsteuer", S::De}, {"mehrwertsteuer", S::De}, {"mwst", S::De}, {"ust", S::De},
        {"übertrag", S::De}, {"uebertrag", S::De}, {"gesamtrabatt", S::De}, {"rabatt", S::De}, {"nachlass", S::De},
        {"warenwert", S::De}, {"total", S::En}, {"subtotal", S::En}, {"noch zu zahlen", S::De},
        {"zahlbetrag", S::De}, {"net", S::En}, {"vat", S::En}, {"tax", S::En}, {"taxe", S::Fr}, {"taxes", S::Fr},
        {"tva", S::Fr}, {"montant", S::Fr}, {"sous-?total", S::Fr}, {"amount due", S::En}, {"totaal", S::Nl},
        {"subtotaal", S::Nl}, {"btw", S::Nl}, {"totale", S::It}, {"imponibile", S::It}, {"iva", S::It},
        {"rechnungssumme", S::De}, {"bruttosumme", S::De}, {"endsumme", S::De}, {"gesamtsumme", S::De},
        {"positionssumme", S::De}, {"steuerbetrag", S::De}}},
      // The amount to pay (or to be paid out), the gross and the net total, anywhere in a label.
      {Begriff::Zahlbetraglabel, "Zahlbetraglabel", Stelle::ImText,
       {{"noch zu zahlen", S::De}, {"zahlbetrag", S::De}, {"zu zahlen", S::De}, {"zahlungsbetrag", S::De},
        {"offener betrag", S::De}, {"restbetrag", S::De}, {"erstattungsbetrag", S::De},
        {"auszahlungsbetrag", S::De}, {"amount due", S::En}, {"balance due", S::En}, {"amount payable", S::En},
        {"residual", S::En}, {"fälliger betrag", S::De}, {"gutschriftsbetrag", S::De}, {"à payer", S::Fr},
        {"montant dû", S::Fr}, {"te betalen", S::Nl}, {"a pagare", S::It}}},
      {Begriff::Bruttolabel, "Bruttolabel", Stelle::ImText,
       {{"brutto", S::De}, {"rechnungsbetrag", S::De}, {"gesamtbetrag", S::De}, {"endbetrag", S::De},
        {"endsumme", S::De}, {"gesamtsumme", S::De}, {"rechnungssumme", S::De}, {"\\btotal\\b", S::En},
        {"summe inkl", S::De}, {"gesamt inkl", S::De}, {"\\bttc\\b", S::Fr}, {"\\btotaal\\b", S::Nl},
        {"\\btotale\\b", S::It}}},
      {Begriff::Nettolabel, "Nettolabel", Stelle::ImText,
       {{"netto", S::De}, {"summe exkl", S::De}, {"gesamt exkl", S::De}, {"\\bsub-?total\\b", S::En},
        {"sous-?total", S::Fr}, {"subtotaal", S::Nl}, {"imponibile", S::It}, {"\\bnet (amount|total)\\b", S::En},
        {"\\bht\\b", S::Fr}, {"hors taxes?", S::Fr}}},
      // A price cell that says the item is included or free.
      {Begriff::Inklusive, "Inklusive", Stelle::Zelle,
       {{"inkl\\.?", S::De}, {"inklusive", S::De}, {"incl\\.?", S::En}, {"enthalten", S::De},
        {"o\\.\\s?b\\.?", S::De}, {"ohne berechnung", S::De}, {"kostenlos", S::De}, {"gratis", S::De}}},
      {Begriff::Nebenkosten, "Nebenkosten", Stelle::ImText,
       {{"versand", S::De}, {"fracht", S::De}, {"porto", S::De}, {"verpackung", S::De}, {"umlage", S::De},
        {"gebühr", S::De}, {"mindermenge", S::De}, {"maut", S::De}, {"transport", S::De}}},
  };
}

// Labels of label–value lists and column titles by role.
std::vector<Eintrag> labelwoerter() {
  return {
      // The labels of a label–value list, each the whole lower-cased label.
      {Begriff::LabelName, "LabelName", Stelle::Zelle,  // the name of a party
       {{"name", S::De}, {"firma", S::De}, {"firmenname", S::De}, {"unternehmen", S::De},
        {"name\\s*/\\s*firma", S::De}}},
      // The buyer's block under a rarer label: the one who ordered, the customer's name.
      {Begriff::Kaeuferlabel, "Kaeuferlabel", Stelle::ImText,
       {{"bestellt\\s+von", S::De}, {"besteller(?:in)?", S::De}, {"kundenname(?:\\s*/\\s*firma)?", S::De},
        {"ordered\\s+by", S::En}, {"purchaser", S::En}, {"billing\\s+address", S::En},
        {"customer\\s+name(?:\\s*/\\s*company)?", S::En}}},
      // The roles over a party's block, as pattern fragments: the ones that
      // may be joined ("Verkäufer / Leistender", "Empfänger und Käufer"), and
      // the labels of other languages and wordings that stand alone.
      {Begriff::Verkaeuferrolle, "Verkaeuferrolle", Stelle::ImText,
       {{"(?:rechnungs)?(?:aus)?steller(?:in)?", S::De}, {"verkäufer(?:in)?", S::De}, {"lieferant(?:in)?", S::De},
        {"leistende[rs]?", S::De}, {"absender(?:in)?", S::De}, {"auftragnehmer(?:in)?", S::De}}},
      {Begriff::Verkaeuferkopf, "Verkaeuferkopf", Stelle::ImText,
       {{"fournisseur", S::Fr}, {"vendeur", S::Fr}, {"supplier", S::En}, {"seller", S::En}}},
      {Begriff::Kaeuferrolle, "Kaeuferrolle", Stelle::ImText,
       {{"(?:rechnungs|leistungs)?empfänger(?:in)?", S::De}, {"käufer(?:in)?", S::De}, {"kunde", S::De},
        {"rechnungsadresse", S::De}, {"rechnungsanschrift", S::De}, {"auftraggeber(?:in)?", S::De}}},
      {Begriff::Kaeuferkopf, "Kaeuferkopf", Stelle::ImText,
       {{"rechnung\\s*an", S::De}, {"bill(?:ed)?\\s+to", S::En}, {"invoice\\s+to", S::En}, {"sold\\s+to", S::En},
        {"customer", S::En}, {"buyer", S::En}, {"client", S::En}, {"adresse\\s+de\\s+facturation", S::Fr},
        {"factur[ée]\\s+à", S::Fr}}},
      // The label of a telephone number (fragments, without case).
      {Begriff::Telefonlabel, "Telefonlabel", Stelle::ImText,
       {{"telefon(?:nummer)?", S::De}, {"tel", S::Zeichen}, {"fon", S::De}, {"phone", S::En}}},
      // The label of a number that stands in for a missing invoice number: the
      // job or order settled, a ticket's, a till receipt's, a fee or
      // contribution notice's reference (pattern fragments).
      {Begriff::Ersatznummerlabel, "Ersatznummerlabel", Stelle::ImText,
       {{"auftrag(?:s-?\\s?(?:nr|nummer)|-?\\s?(?:nr|nummer)|snummer)?\\b\\.?", S::De}, {"vorgangsnummer", S::De},
        {"kassenzeichen", S::De}, {"aktenzeichen", S::De}, {"bescheid-?\\s?(?:nr|nummer)\\.?", S::De},
        {"ticket-?\\s?(?:nr|nummer|no)\\.?", S::En}, {"ticketnummer", S::De}, {"fahrschein-?\\s?(?:nr|nummer)\\.?", S::De},
        {"kassenbon-?\\s?(?:nr|nummer)?\\.?", S::De},
        {"booking\\s+(?:no|number|reference)\\.?", S::En}, {"buchungsnummer", S::De}}},
      {Begriff::LabelSteuernummer, "LabelSteuernummer", Stelle::Zelle,  // a tax number
       {{"steuernummer", S::De}, {"steuer-?\\s?nr\\.?", S::De}, {"st\\.?-?\\s?nr\\.?", S::De}}},
      {Begriff::LabelAnschrift, "LabelAnschrift", Stelle::Zelle,  // an address
       {{"anschrift", S::De}, {"adresse", S::De}, {"postanschrift", S::De}, {"postadresse", S::De}}},
      {Begriff::LabelStrasse, "LabelStrasse", Stelle::Zelle,  // the street
       {{"straße", S::De}, {"strasse", S::De}, {"str\\.", S::De}, {"adresszeile 1", S::De}, {"adresszeile", S::De},
        {"straße und hausnummer", S::De}}},
      {Begriff::LabelPlz, "LabelPlz", Stelle::Zelle,  // the postcode
       {{"plz", S::De}, {"postleitzahl", S::De}}},
      {Begriff::LabelOrt, "LabelOrt", Stelle::Zelle,  // the town
       {{"ort", S::De}, {"stadt", S::De}}},
      {Begriff::LabelLand, "LabelLand", Stelle::Zelle,  // the country
       {{"land", S::De}, {"ländercode", S::De}, {"staat", S::De}}},
      {Begriff::LabelMenge, "LabelMenge", Stelle::Zelle,  // an item's quantity
       {{"menge", S::De}, {"anzahl", S::De}, {"liefermenge", S::De}, {"in rechnung gestellte menge", S::De}}},
      {Begriff::LabelEinheit, "LabelEinheit", Stelle::Zelle,  // its unit
       {{"einheit", S::De}, {"mengeneinheit", S::De}, {"me", S::De}}},
      {Begriff::LabelPreis, "LabelPreis", Stelle::Zelle,  // its unit price
       {{"einzelpreis", S::De}, {"preis pro einheit", S::De}, {"stückpreis", S::De}, {"nettopreis", S::De},
        {"preis", S::De}, {"e-?preis", S::De}}},
      {Begriff::LabelNetto, "LabelNetto", Stelle::Zelle,  // its net amount
       {{"gesamtpreis", S::De}, {"nettobetrag", S::De}, {"positionsbetrag", S::De}, {"betrag", S::De},
        {"gesamtbetrag", S::De}, {"gesamt", S::De}, {"summe", S::De}, {"nettowert", S::De}}},
      {Begriff::LabelBezeichnung, "LabelBezeichnung", Stelle::Zelle,  // its name
       {{"bezeichnung", S::De}, {"artikelbezeichnung", S::De}, {"artikelname", S::De}, {"leistung", S::De}}},
      {Begriff::LabelBeschreibung, "LabelBeschreibung", Stelle::Zelle,  // its description
       {{"beschreibung", S::De}, {"artikelbeschreibung", S::De}}},
      {Begriff::LabelArtikelnummer, "LabelArtikelnummer", Stelle::Zelle,  // its article number
       {{"artikelnummer", S::De}, {"art\\.?-?\\s?nr\\.?", S::De}, {"artikel-nr\\.?", S::De}}},
      {Begriff::LabelSteuersatz, "LabelSteuersatz", Stelle::Zelle,  // its VAT rate
       {{"steuersatz", S::De}, {"umsatzsteuersatz", S::De}, {"ust\\.?-?satz", S::De}, {"mwst\\.?-?satz", S::De}}},
      {Begriff::TitelPositionen, "TitelPositionen", Stelle::Zelle,  // the heading over the items
       {{"positionsdaten", S::De}, {"positionen", S::De}, {"rechnungspositionen", S::De}, {"einzelpositionen", S::De},
        {"leistungspositionen", S::De}, {"artikel", S::De}, {"leistungen", S::De}}},

      // The titles of the item table's columns by the role they give their
      // column (pattern fragments, compared without case): position, article
      // number, description, quantity, unit, unit price, total, VAT, discount,
      // price unit. A header cell takes every role whose title it matches.
      {Begriff::SpaltentitelPos, "SpaltentitelPos", Stelle::Zelle,
       {{"pos\\.?", S::De}, {"position", S::De}, {"lfd\\.?\\s?nr\\.?", S::De}, {"nr\\.?", S::De}}},
      {Begriff::SpaltentitelArtikel, "SpaltentitelArtikel", Stelle::Zelle,
       {{"artikel-?\\s?nr\\.?", S::De}, {"art\\.?-?\\s?nr\\.?", S::De}, {"artikelnummer", S::De}, {"artikel", S::De},
        {"sku", S::En}, {"pzn", S::Zeichen}, {"material(-?nr\\.?|nummer)?", S::De}}},
      {Begriff::SpaltentitelText, "SpaltentitelText", Stelle::ImText,
       {{"bezeichnung", S::De}, {"beschreibung", S::De}, {"leistung", S::De}, {"tätigkeit", S::De},
        {"mietgegenstand", S::De}, {"artikel", S::De}, {"produkt", S::De}, {"product", S::En}, {"description", S::En},
        {"\\bitem\\b", S::En}, {"\\btext\\b", S::En}, {"désignation", S::Fr}, {"designation", S::Fr},
        {"libellé", S::Fr}, {"omschrijving", S::Nl}, {"descrizione", S::It}}},
      {Begriff::SpaltentitelMenge, "SpaltentitelMenge", Stelle::ImText,
       {{"\\bmenge\\b", S::De}, {"\\banzahl\\b", S::De}, {"\\banz\\.", S::De}, {"\\banz\\b", S::De},
        {"\\bqty\\b", S::En}, {"quantit", S::En}, {"^qt[ée]\\.?$", S::Fr}, {"\\baantal\\b", S::Nl},
        {"^q\\.?t[àa]\\.?$", S::It}, {"^stunden$", S::De}, {"^std\\.?$", S::De}, {"^tage$", S::De},
        {"^stück$", S::De}, {"^stk\\.?$", S::De}, {"^umfang$", S::De}}},
      {Begriff::SpaltentitelEinheit, "SpaltentitelEinheit", Stelle::Zelle,
       {{"einheit", S::De}, {"einh\\.", S::De}, {"mengeneinheit", S::De}, {"me", S::De}, {"eh", S::De}, {"ve", S::De},
        {"unit", S::En}, {"unité", S::Fr}, {"eenheid", S::Nl}, {"unità", S::It}, {"u\\.\\s?m\\.", S::It}}},
      {Begriff::SpaltentitelEinzel, "SpaltentitelEinzel", Stelle::ImText,
       {{"einzel", S::De}, {"e-?preis", S::De}, {"\\bep\\b", S::Zeichen}, {"\\baep\\b", S::Zeichen},
        {"preis\\b", S::De}, {"\\bprice\\b", S::En}, {"\\bprix\\b", S::Fr}, {"\\bprijs\\b", S::Nl},
        {"\\bprezzo\\b", S::It}, {"^p\\.\\s?u\\.", S::Fr}, {"^pu\\b", S::Fr}, {"stückpreis", S::De},
        {"^(stunden|tages)?satz(\\s*(€|eur))?$", S::De}, {"^tagesmiete(\\s*(€|eur))?$", S::De}}},
      {Begriff::SpaltentitelGesamt, "SpaltentitelGesamt", Stelle::ImText,
       {{"gesamt", S::De}, {"summe", S::De}, {"betrag", S::De}, {"\\btotal\\b", S::En}, {"\\bgp\\b", S::Zeichen},
        {"\\bg-preis\\b", S::De}, {"\\bwert\\b", S::De}, {"amount", S::En}, {"montant", S::Fr},
        {"\\bbedrag\\b", S::Nl}, {"importo", S::It}, {"\\btotaal\\b", S::Nl}, {"\\btotale\\b", S::It},
        {"entgelt", S::De}, {"\\bnetto\\b", S::De}, {"^net$", S::En}}},
      {Begriff::SpaltentitelSteuer, "SpaltentitelSteuer", Stelle::ImText,
       {{"mwst", S::De}, {"\\bust\\b", S::De}, {"ust\\.", S::De}, {"steuer", S::De}, {"\\bvat\\b", S::En},
        {"\\btva\\b", S::Fr}, {"\\bbtw\\b", S::Nl}, {"\\biva\\b", S::It}, {"^tax\\b", S::En}, {"^%$", S::Zeichen},
        {"^st\\.?$", S::De}}},
      {Begriff::SpaltentitelRabatt, "SpaltentitelRabatt", Stelle::Zelle,
       {{"rabatt", S::De}, {"rab\\.?", S::De}, {"nachlass", S::De}, {"remise", S::Fr}, {"rem\\.", S::Fr},
        {"disc\\.", S::En}, {"discount", S::En}, {"korting", S::Nl}, {"sconto", S::It}}},
      {Begriff::SpaltentitelPreiseinheit, "SpaltentitelPreiseinheit", Stelle::Zelle,
       {{"pe", S::De}, {"preiseinh\\.?", S::De}, {"preiseinheit", S::De}, {"preisbasis", S::De}}},
      // A heading of one cell over the sections' sums repeated under the items, lower case.
      {Begriff::Zusammenstellung, "Zusammenstellung", Stelle::Zelle,
       {{"(kosten)?zusammenstellung( der (titel|gewerke|abschnitte|leistungen))?:?", S::De},
        {"rekapitulation:?", S::De}, {"titelzusammenstellung:?", S::De}, {"recapitulation:?", S::En}}},
  };
}

// The table. Within a concept the order counts where the words form an
// alternation (leftmost-first: a longer word before the word it begins with)
// or are tried at a line's start.
std::vector<Eintrag> tabelle() {
  std::vector<Eintrag> t;
  for (auto teil : {titelUndPreiswoerter, rechenwoerter, namenswoerter, tabellenwoerter, labelwoerter}) {
    for (Eintrag& e : teil()) t.push_back(std::move(e));
  }
  return t;
}

// Where the words are pattern fragments rather than words compared as they are.
bool fragmente(Stelle s) { return s == Stelle::Labelanfang || s == Stelle::Zelle || s == Stelle::ImText; }

std::string alternationAus(Stelle stelle, const std::vector<Begriffswort>& woerter) {
  std::string s;
  for (const Begriffswort& w : woerter) {
    if (!s.empty()) s += '|';
    // Words compared as they are stand in a pattern as literals; fragments as written.
    s += fragmente(stelle) ? std::string(w.text) : RE2::QuoteMeta(w.text);
  }
  return s;
}

const Begriffe& gebaut() {
  auto* b = new Begriffe();
  const std::vector<std::string> fehler = b->pruefen();
  for (const std::string& f : fehler) std::fprintf(stderr, "erkennung: Begriff %s\n", f.c_str());
  if (!fehler.empty()) std::abort();
  return *b;
}

}  // namespace

Begriffsmenge::Begriffsmenge(Begriff b, std::string_view name, Stelle stelle, std::vector<Begriffswort> woerter)
    : begriff_(b), name_(name), stelle_(stelle), woerter_(std::move(woerter)),
      alternation_(alternationAus(stelle_, woerter_)) {
  const std::string muster = stelle_ == Stelle::Zelle         ? "^(?:" + alternation_ + ")$"
                             : stelle_ == Stelle::Labelanfang ? "^(?:" + alternation_ + ")\\b"
                                                              : alternation_;
  RE2::Options o;
  o.set_log_errors(false);
  muster_ = std::make_unique<RE2>(muster, o);
}

bool Begriffsmenge::passt(std::string_view text) const {
  switch (stelle_) {
    case Stelle::Wort:
      return std::any_of(woerter_.begin(), woerter_.end(), [&](const Begriffswort& w) { return w.text == text; });
    case Stelle::Zeilenanfang:
      return vorn(text) > 0;
    case Stelle::Wortende:
      return std::any_of(woerter_.begin(), woerter_.end(), [&](const Begriffswort& w) { return text.ends_with(w.text); });
    case Stelle::Labelanfang:
    case Stelle::Zelle:
    case Stelle::ImText:
      break;
  }
  return RE2::PartialMatch(text, *muster_);
}

bool Begriffsmenge::passtKlein(std::string_view text) const { return passt(klein(text)); }

size_t Begriffsmenge::vorn(std::string_view text) const {
  for (const Begriffswort& w : woerter_) {
    if (text.starts_with(w.text)) return w.text.size();
  }
  return 0;
}

Begriffe::Begriffe() {
  std::vector<Eintrag> t = tabelle();
  std::sort(t.begin(), t.end(), [](const Eintrag& a, const Eintrag& b) { return a.begriff < b.begriff; });
  mengen_.reserve(t.size());
  for (Eintrag& e : t) mengen_.emplace_back(e.begriff, e.name, e.stelle, std::move(e.woerter));
}

std::vector<std::string> Begriffe::pruefen() const {
  std::vector<std::string> fehler;
  // Every concept once, in the order of the enumeration.
  for (size_t i = 0; i < static_cast<size_t>(Begriff::Anzahl_); ++i) {
    if (i >= mengen_.size() || static_cast<size_t>(mengen_[i].begriff()) != i) {
      fehler.push_back("Nr. " + std::to_string(i) + ": fehlt oder steht doppelt in der Tabelle");
      return fehler;
    }
  }
  return begriffsfehler(mengen_);
}

std::vector<std::string> begriffsfehler(const std::vector<Begriffsmenge>& mengen) {
  std::vector<std::string> fehler;
  for (const Begriffsmenge& m : mengen) {
    const std::string name(m.name());
    if (m.woerter().empty()) fehler.push_back(name + ": ohne Wörter");
    std::set<std::string_view> gesehen;
    for (const Begriffswort& w : m.woerter()) {
      if (w.text.empty()) fehler.push_back(name + ": ein leeres Wort");
      if (!gesehen.insert(w.text).second) fehler.push_back(name + ": \"" + std::string(w.text) + "\" doppelt");
    }
    if (const std::string f = musterFehler(m.muster()); !f.empty()) fehler.push_back(name + ": " + f);
  }
  auto finden = [&](Begriff b) -> const Begriffsmenge* {
    auto it = std::find_if(mengen.begin(), mengen.end(), [&](const Begriffsmenge& m) { return m.begriff() == b; });
    return it == mengen.end() ? nullptr : &*it;
  };
  for (const Gegensatz& g : gegensaetze()) {
    const Begriffsmenge* a = finden(g.a);
    const Begriffsmenge* b = finden(g.b);
    if (a == nullptr || b == nullptr) continue;
    for (const Begriffswort& w : a->woerter()) {
      const auto& andere = b->woerter();
      if (std::any_of(andere.begin(), andere.end(), [&](const Begriffswort& v) { return v.text == w.text; })) {
        fehler.push_back(std::string(a->name()) + " und " + std::string(b->name()) + ": \"" + std::string(w.text) +
                         "\" in beiden");
      }
    }
  }
  return fehler;
}

const std::vector<Gegensatz>& gegensaetze() {
  // A times sign is no basis of a price; a company is no person; the seller's
  // service is not the buyer's side; a unit price's column is no total's, a
  // quantity's no unit's; a payment made is no amount payable;
  // a tip is no change; a discount offered is no deduction made; a deduction
  // from the gross amount is no money going back to the buyer.
  static const std::vector<Gegensatz> g = {{Begriff::Mal, Begriff::Preisbasis},
                                           {Begriff::Beglichen, Begriff::Zahlbar},
                                           {Begriff::Zugabe, Begriff::Rueckgeld},
                                           {Begriff::Skonto, Begriff::Abzugswort},
                                           {Begriff::Abzug, Begriff::Umkehr},
                                           {Begriff::Netto, Begriff::Enthalten},
                                           {Begriff::FirmaVorsatz, Begriff::Anrede},
                                           {Begriff::Verkaeuferdienst, Begriff::Kaeuferseite},
                                           {Begriff::SpaltentitelEinzel, Begriff::SpaltentitelGesamt},
                                           {Begriff::SpaltentitelMenge, Begriff::SpaltentitelEinheit}};
  return g;
}

std::string mitBegriffen(std::string_view muster) {
  std::string aus;
  for (size_t i = 0; i < muster.size();) {
    const size_t an = muster.find('@', i);
    const size_t ab = an == std::string_view::npos ? an : muster.find('@', an + 1);
    if (ab == std::string_view::npos) {
      aus.append(muster.substr(i));
      break;
    }
    const std::string_view name = muster.substr(an + 1, ab - an - 1);
    const auto& alle = begriffe().alle();
    const auto it = std::find_if(alle.begin(), alle.end(), [&](const Begriffsmenge& m) { return m.name() == name; });
    if (it == alle.end()) {
      std::fprintf(stderr, "erkennung: Muster %.*s: kein Begriff %.*s\n", static_cast<int>(muster.size()),
                   muster.data(), static_cast<int>(name.size()), name.data());
      std::abort();
    }
    aus.append(muster.substr(i, an - i));
    aus.append(it->alternation());
    i = ab + 1;
  }
  return aus;
}

const Begriffe& begriffe() {
  static const Begriffe& b = gebaut();
  return b;
}

const Begriffsmenge& begriff(Begriff b) { return begriffe()[b]; }

}  // namespace zelto::erkennung
