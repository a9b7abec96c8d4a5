#include "internal/erkennung/begriffe.h"

#include <algorithm>
#include <cstdio>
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
       {"rechnungskorrektur", "korrekturrechnung", "rechnungsberichtigung", "berichtigte rechnung", "stornorechnung",
        "storno-?rechnung", "gutschrift", "anzahlungsrechnung", "abschlagsrechnung", "vorauszahlungsrechnung",
        "teilrechnung", "schlussrechnung", "schlußrechnung", "endrechnung", "proforma-?rechnung", "kostennote",
        "honorarnote", "honorarrechnung", "vergütungsrechnung", "verguetungsrechnung", "gebührenrechnung",
        "gebuehrenrechnung", "liquidation", "kostenrechnung", "monatsrechnung", "sammelrechnung", "rechnung",
        {"invoice", S::En}, {"credit note", S::En}, {"facture", S::Fr}, {"avoir", S::Fr}, {"fattura", S::It},
        {"factuur", S::Nl}}},

      // The word between a quantity and its price ("3 Std. à 30,00 €", "2 x
      // 100,00", "5 zu 4,00"), also the sign typed without its accent.
      {Begriff::PreisVorsatz, "PreisVorsatz", Stelle::Wort,
       {{"à", S::Zeichen}, {"á", S::Zeichen}, {"a", S::Zeichen}, "je", "zu", {"x", S::Zeichen}, {"×", S::Zeichen},
        {"@", S::Zeichen}}},
      // What OCR reads for a lone "à" there; neither stands alone so in German
      // text, so the phrase counts only where quantity × price gives the amount.
      {Begriff::PreisVorsatzGelesen, "PreisVorsatzGelesen", Stelle::Wort, {{"&", S::Zeichen}, {"ä", S::Zeichen}}},
      // The word before the basis of a price ("je 1.000 Stück", "per 100").
      {Begriff::Preisbasis, "Preisbasis", Stelle::Wort, {"je", "pro", {"per", S::En}}},
      // The times sign set as a word ("4 x Anfahrt", "250 x 270 mm"); it names no unit.
      {Begriff::Mal, "Mal", Stelle::Wort, {{"x", S::Zeichen}, {"X", S::Zeichen}, {"×", S::Zeichen}}},
      // The sign between a count and its price as a cell prints it or a text
      // layer gives it ("kg à 5,74"), the only words of a value cell that are no unit.
      {Begriff::JeStueck, "JeStueck", Stelle::Wort, {{"à", S::Zeichen}, {"á", S::Zeichen}, {"ä", S::Zeichen}}},
      // What a scan reads for that sign between a count with its unit and a
      // number ("2 Stk ä 490", "1 Stk. § 660 x 1.100 mm").
      {Begriff::JeStueckGelesen, "JeStueckGelesen", Stelle::Wort,
       {{"a", S::Zeichen}, {"ä", S::Zeichen}, {"á", S::Zeichen}, {"§", S::Zeichen}}},

      // The title of a fee schedule's rate factor column, lower case.
      {Begriff::Faktortitel, "Faktortitel", Stelle::Wort,
       {"faktor", "fakt.", "fakt", "steigerungssatz", "steigerungsfaktor"}},
      // Joining two column titles into one ("Preis je Einheit", "Preis pro ME"), lower case.
      {Begriff::TitelBindewort, "TitelBindewort", Stelle::Wort,
       {"je", "pro", {"per", S::En}, "in", {"à", S::Zeichen}, {"/", S::Zeichen}, "für", {"of", S::En}}},
      // Words of a value cell, never of an item's text, lower case: the currency and the tax.
      {Begriff::Wertwort, "Wertwort", Stelle::Wort,
       {{"eur", S::Zeichen}, "mwst", "mwst.", "ust", "ust.", {"vat", S::En}}},
      // The currency as a row prints it beside or after an amount.
      {Begriff::Waehrung, "Waehrung", Stelle::Wort, {{"EUR", S::Zeichen}, {"€", S::Zeichen}}},
      // Before a VAT or allowance label on a line under the items ("zzgl. 19 %
      // MwSt.", "abzgl. 10 % Rabatt"); also as a text without umlauts prints it.
      {Begriff::SteuerVorsatz, "SteuerVorsatz", Stelle::Zeilenanfang,
       {"zzgl.", "zuzügl.", "zuzüglich", "zuzuegl.", "zuzueglich", {"+", S::Zeichen}, "plus", "abzgl.", "inkl.",
        {"incl.", S::En}}},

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
       {"netto", {"\\bnet\\b", S::En}, "zwischensumme", {"subtotal", S::En}, "warenwert", "summe", "honorar",
        "betrag"}},
      {Begriff::Steuer, "Steuer", Stelle::ImText,
       {"mwst", "\\bust\\b", "ust\\.", "umsatzsteuer", "mehrwertsteuer", {"\\bvat\\b", S::En}, {"\\btax\\b", S::En},
        "steuer"}},
      {Begriff::Brutto, "Brutto", Stelle::ImText,
       {"brutto", "gesamt", {"\\btotal", S::En}, "endbetrag", "rechnungsbetrag", "zu zahlen", "zahlbetrag",
        {"amount due", S::En}, {"\\bdue\\b", S::En}, "summe", "betrag"}},
      {Begriff::Enthalten, "Enthalten", Stelle::ImText,
       {"enthalten", "enthält", "\\binkl", {"\\bincl", S::En}, "\\bdarin\\b", {"included", S::En}}},
      {Begriff::Abzug, "Abzug", Stelle::ImText,
       {"abzüglich", "abzgl", "bereits (gezahlt|bezahlt|geleistet|erhalten)", "anzahlung", "akonto", "a-?\\s?conto",
        "vorauszahlung", "geleistete", "erhaltene", "teilzahlung", "abschlagszahlung", {"prepaid", S::En},
        {"paid", S::En}}},
      {Begriff::Umkehr, "Umkehr", Stelle::ImText,
       {"gutschrift", "rückerstattung", "erstattung", "auszahlung", "rückzahlung", {"refund", S::En},
        {"credit note", S::En}, {"credited", S::En}}},
      {Begriff::Zwischensumme, "Zwischensumme", Stelle::ImText,
       {"übertrag", "uebertrag", "zwischensumme", {"carried forward", S::En}, {"subtotal", S::En},
        "^\\s*(summe|gesamt|total)\\b"}},

      // Words of a line after the gross amount that deduct from it: payments,
      // prepayments, instalments, retentions, earlier partial invoices.
      {Begriff::Abzugswort, "Abzugswort", Stelle::ImText,
       {"abzüglich", "abzgl", "bereits", "gezahlt", "bezahlt", "geleistet", "erhalten", "anzahlung", "akonto",
        "a-?\\s?conto", "vorauszahlung", "teilzahlung", "abschlag", "teilrechnung", "einbehalt", "rückbehalt",
        "zahlung", "zahlungseingang", "überweisung", "gutschrift", "verrechnet", {"prepaid", S::En}, {"paid", S::En},
        {"payment", S::En}, {"deposit", S::En}, {"retention", S::En}}},
      // A cash discount: a deduction offered, not made.
      {Begriff::Skonto, "Skonto", Stelle::ImText, {"skonto", {"discount", S::En}, "bei zahlung"}},
      // A payment made on the spot (by card, in cash) and the words of what a
      // payable amount is called, which no payment made is.
      {Begriff::Beglichen, "Beglichen", Stelle::ImText,
       {"ec-?karte", "ec-cash", "girocard", "kreditkarte", "karte\\b", {"card\\b", S::En}, {"visa", S::Zeichen},
        {"mastercard", S::Zeichen}, {"maestro", S::Zeichen}, {"amex", S::Zeichen}, {"american express", S::Zeichen},
        {"paypal", S::Zeichen}, "\\bbar\\b", "bargeld", "barzahlung", "gegeben", {"cash\\b", S::En}, "bereits bezahlt",
        "beglichen"}},
      {Begriff::Zahlbar, "Zahlbar", Stelle::ImText,
       {"zahlbar", "zu zahlen", "zahlungsbetrag", "zahlbetrag", "fällig", {"due", S::En}}},
      // What a guest adds to the bill (outside the invoice) and the change given back.
      {Begriff::Zugabe, "Zugabe", Stelle::ImText, {"trinkgeld", {"\\btip\\b", S::En}, {"gratuity", S::En}}},
      {Begriff::Rueckgeld, "Rueckgeld", Stelle::ImText,
       {"rückgeld", "wechselgeld", "zurück", {"change", S::En}}},
      // Words of a remainder the seller owes the buyer.
      {Begriff::Guthaben, "Guthaben", Stelle::ImText,
       {"guthaben", "erstattung", "erstatten", "überzahlung", "überzahlt", "zu ihren gunsten", "gutschrift",
        "rückzahlung", "auszahlung", {"credit", S::En}, {"refund", S::En}, {"overpa", S::En}}},
      // The fee schedules of physicians, dentists and psychotherapists: care
      // billed under them is medical care, exempt from VAT (not a vet's).
      {Begriff::SteuerfreieGebuehren, "SteuerfreieGebuehren", Stelle::ImText,
       {"\\bgoä", "\\bgoae\\b", "\\bgoz\\b", "\\bgop\\b", "gebührenordnung für (zahn)?ärzte",
        "gebührenordnung für (psychologische )?psychotherapeuten"}},
      // Percentages that are no VAT rate: surcharges, discounts, retentions and
      // local taxes print a rate and an amount as a VAT line does.
      {Begriff::Fremdprozent, "Fremdprozent", Stelle::ImText,
       {"zuschlag", "aufschlag", "rabatt", "nachlass", "skonto", "einbehalt", "rückbehalt", "sicherheit",
        "gewährleistung", "kurtaxe", "kurbeitrag", "beherbergung", "übernachtungs", "bettensteuer", "kulturförder",
        "abgabe", {"city ?tax", S::En}, "tourismus", "provision", {"discount", S::En}, {"surcharge", S::En},
        {"retention", S::En}}},
      // The end of a tax's name, compared with the end of a word: a tax that
      // a compound names ("Versicherungsteuer", "Kfz-Steuer", "Stromsteuer")
      // is no VAT unless it is one of VAT's own names. Such a tax is part of
      // the price, as is a tourist levy.
      {Begriff::Fremdsteuer, "Fremdsteuer", Stelle::Wortende, {"steuer", "kurtaxe", "kurbeitrag", "gästebeitrag"}},
      {Begriff::Umsatzsteuer, "Umsatzsteuer", Stelle::Wortende,
       {"umsatzsteuer", "mehrwertsteuer", "vorsteuer", "erwerbsteuer", "erwerbssteuer", "gesamtsteuer"}},
      // The end of a word that says no VAT is charged ("umsatzsteuerfrei", "steuerbefreit").
      {Begriff::Steuerbefreit, "Steuerbefreit", Stelle::Wortende, {"steuerfrei", "steuerbefreit"}},
  };
}

// Names, addresses, number and date labels.
std::vector<Eintrag> namenswoerter() {
  return {
      // The label of an article's name in a label–value list, the whole lower-cased label.
      {Begriff::ArtikelnameLabel, "ArtikelnameLabel", Stelle::Zelle,
       {"artikel", "produkt", "ware", "leistung", "bezeichnung", "artikelbezeichnung", "artikelname", "beschreibung",
        "artikelbeschreibung"}},
      // A header cell that says only "Artikel": a column of article numbers, no description.
      {Begriff::ArtikelSpalte, "ArtikelSpalte", Stelle::Wort, {"artikel"}},

      // Joining two names or words, lower case: "und" and its sign, and the
      // further words of an enumeration ("An- und Verkauf", "Lüftungs-, Heizungs- oder …").
      {Begriff::Und, "Und", Stelle::Wort, {"und", {"&", S::Zeichen}}},
      {Begriff::Aufzaehlung, "Aufzaehlung", Stelle::Wort,
       {"oder", "u.", "bzw.", "sowie"}},
      // Before a name, lower case: a company's ("Firma Muster GmbH") and a person's.
      {Begriff::FirmaVorsatz, "FirmaVorsatz", Stelle::Wort, {"firma", "fa."}},
      {Begriff::Anrede, "Anrede", Stelle::Wort, {"herrn", "herr", "frau"}},
      // The legal forms of a partnership, which a line may carry alone below the name ("KG").
      {Begriff::Personengesellschaft, "Personengesellschaft", Stelle::Wort,
       {"kg", "ohg", "kgaa"}},
      // The bare label of a number, lower case without its stop, and the word
      // that leads a date behind a number ("Nr. 4711 vom 05.03.2018").
      {Begriff::Nummernwort, "Nummernwort", Stelle::Wort,
       {"nr", "nummer", {"no", S::En}, {"n°", S::Fr}}},
      {Begriff::DatumVorsatz, "DatumVorsatz", Stelle::Wort, {"vom", "von"}},
      // A price in cents, lower case, alone or before a slash and its unit ("ct/kWh").
      {Begriff::Cent, "Cent", Stelle::Wort, {{"ct", S::Zeichen}, "cent"}},

      // The legal forms a company's name ends in, lower case, also run into the name by OCR.
      {Begriff::Rechtsform, "Rechtsform", Stelle::Wortende,
       {"gmbh", "ag", "kg", "ohg", "gbr", "mbh", "e.k.", "e.v.", "kgaa", "ug", "mbb"}},
      // Legal forms of companies from abroad, as pattern fragments compared
      // without case behind a blank at a name's end; the forms of two capitals
      // that are also words or abbreviations in German text keep their case.
      {Begriff::RechtsformAusland, "RechtsformAusland", Stelle::ImText,
       {{"s\\.?\\s?[àa]\\.?\\s?r\\.?\\s?l", S::Fr}, {"s\\.\\s?a", S::Fr}, {"(?-i:SA)", S::Fr}, {"sasu?", S::Fr},
        {"b\\.\\s?v", S::Nl}, {"n\\.\\s?v", S::Nl}, {"(?-i:BV|NV)", S::Nl}, {"limited", S::En}, {"ltd", S::En},
        {"llc", S::En}, {"inc", S::En}, {"corp", S::En}, {"plc", S::En},
        {"(?-i:AB|AS|A/S|ApS|APS|Oyj?|OYJ?)", S::Zeichen}, {"sp\\.\\s?z\\s?o\\.\\s?o", S::Zeichen},
        {"s\\.\\s?r\\.\\s?o", S::Zeichen}, {"s\\.\\s?r\\.\\s?l", S::It}, {"s\\.\\s?p\\.\\s?a", S::It},
        {"(?-i:SRL|SpA|SPA)", S::It}, {"a\\.\\s?s", S::Zeichen}, {"kft", S::Zeichen}, {"zrt", S::Zeichen}}},
      // The ends of a trade's or job's name ("Schornsteinfegermeister", "Steuerberaterin").
      {Begriff::Beruf, "Beruf", Stelle::Wortende,
       {"meister", "meisterin", "betrieb", "berater", "beraterin", "labor", "feger", "fegerin", "anwalt", "anwältin",
        "anwälte", "prüfer", "prüferin", "techniker", "technikerin"}},
      // The payee and the customer service are the seller's, although they name the customer.
      {Begriff::Verkaeuferdienst, "Verkaeuferdienst", Stelle::ImText,
       {"zahlungsempfänger", "kundenservice", "kundendienst", "kundenhotline"}},
      // Words of the buyer's side: the customer, the recipient, a delivery or billing address.
      {Begriff::Kaeuferseite, "Kaeuferseite", Stelle::ImText,
       {"kunde", "käufer", "empfänger", "lieferanschrift", "lieferadresse", "rechnungsanschrift", "auftraggeber"}},
      // The stems that make a date label the issue date's ("Datum der Rechnung", "Belegdatum").
      {Begriff::Ausstellung, "Ausstellung", Stelle::ImText,
       {"rechnung", "beleg", "ausstellung", {"invoice", S::En}, "faktur"}},
      // The label of the sender line, lower case, tried in this order ("Absender:", "Abs.").
      {Begriff::Absender, "Absender", Stelle::Zeilenanfang,
       {"absender:", "absender", "abs.:", "abs.", "abs:"}},
  };
}

// Units, column titles, totals labels and charges.
std::vector<Eintrag> tabellenwoerter() {
  return {
      // The units a quantity cell or an item's text names, as a whole cell
      // (pattern fragments, compared without case).
      {Begriff::Einheit, "Einheit", Stelle::Zelle,
       {"stk\\.?", "stck\\.?", "stück", "ae", "st\\.?", "std\\.?", "stunden?", {"h", S::Zeichen},
        {"min\\.?", S::Zeichen}, "tag(e)?", "monat(e)?", "jahr(e)?", "psch\\.?", "pauschal", "pausch\\.?",
        {"kg", S::Zeichen}, {"g", S::Zeichen}, {"m", S::Zeichen}, {"m²", S::Zeichen}, {"m2", S::Zeichen},
        {"m³", S::Zeichen}, "qm", "lfm", {"l", S::Zeichen}, "ltr\\.?", {"km", S::Zeichen}, "paar", "satz", "set",
        "pck\\.?", "pack", "pak\\.?", "pkg\\.?", "packung", "karton", "ktn\\.?", "kart\\.?", "krt\\.?", "kiste",
        "kst\\.?", "kisten", {"kwh", S::Zeichen}, {"mwh", S::Zeichen}, {"kw", S::Zeichen}, "cbm", {"t", S::Zeichen},
        {"ml", S::Zeichen}, {"cm", S::Zeichen}, {"mm", S::Zeichen}, "woche(n)?", "eimer", "beutel", "btl\\.?", "dose",
        "dosen", "flasche", "fl\\.?", "rolle", "rollen", "palette", "pal\\.?", "sack", "säcke", "bund", "tüte",
        {"x", S::Zeichen}, "einh\\.?", {"pc", S::En}, {"pcs", S::En},
        {"(?:unit|piece|pièce|liter|litre|hour|heure|day|jour)s?", S::En},
        {"(?:unit|piece|pièce|liter|litre|hour|heure|day|jour)\\(s\\)", S::En}}},
      // Column titles, anywhere in the header cell: a row's total, a unit price.
      {Begriff::SpalteGesamt, "SpalteGesamt", Stelle::ImText,
       {"gesamt", "summe", {"total", S::En}, {"totaal", S::Nl}, {"montant", S::Fr}, "\\bg-preis\\b"}},
      {Begriff::SpalteEinzelpreis, "SpalteEinzelpreis", Stelle::ImText,
       {"einzel", "e-?preis", {"unit", S::En}, {"^p\\.\\s?u\\.", S::Fr}, {"^pu\\b", S::Fr}}},
      // The labels that open a line of the totals block.
      {Begriff::Summenlabel, "Summenlabel", Stelle::Labelanfang,
       {"netto", "nettobetrag", "summe", "zwischensumme", "gesamt", "gesamtbetrag", "rechnungsbetrag", "bruttobetrag",
        "brutto", "endbetrag", "umsatzsteuer", "mehrwertsteuer", "mwst", "ust", "übertrag", "uebertrag", "gesamtrabatt",
        "rabatt", "nachlass", "warenwert", {"total", S::En}, {"subtotal", S::En}, "noch zu zahlen", "zahlbetrag",
        {"net", S::En}, {"vat", S::En}, {"tax", S::En}, {"taxe", S::Fr}, {"taxes", S::Fr}, {"tva", S::Fr},
        {"montant", S::Fr}, {"sous-?total", S::Fr}, {"amount due", S::En}, {"totaal", S::Nl}, {"subtotaal", S::Nl},
        {"btw", S::Nl}, {"totale", S::It}, {"imponibile", S::It}, {"iva", S::It}, "rechnungssumme", "bruttosumme",
        "endsumme", "gesamtsumme", "positionssumme", "steuerbetrag"}},
      // The amount to pay (or to be paid out), the gross and the net total, anywhere in a label.
      {Begriff::Zahlbetraglabel, "Zahlbetraglabel", Stelle::ImText,
       {"noch zu zahlen", "zahlbetrag", "zu zahlen", "zahlungsbetrag", "offener betrag", "restbetrag",
        "erstattungsbetrag", "auszahlungsbetrag", {"amount due", S::En}, {"balance due", S::En},
        {"amount payable", S::En}, {"residual", S::En}, "fälliger betrag", "gutschriftsbetrag", {"à payer", S::Fr},
        {"montant dû", S::Fr}, {"te betalen", S::Nl}, {"a pagare", S::It}}},
      {Begriff::Bruttolabel, "Bruttolabel", Stelle::ImText,
       {"brutto", "rechnungsbetrag", "gesamtbetrag", "endbetrag", "endsumme", "gesamtsumme", "rechnungssumme",
        {"\\btotal\\b", S::En}, "summe inkl", "gesamt inkl", {"\\bttc\\b", S::Fr}, {"\\btotaal\\b", S::Nl},
        {"\\btotale\\b", S::It}}},
      {Begriff::Nettolabel, "Nettolabel", Stelle::ImText,
       {"netto", "summe exkl", "gesamt exkl", {"\\bsub-?total\\b", S::En}, {"sous-?total", S::Fr}, {"subtotaal", S::Nl},
        {"imponibile", S::It}, {"\\bnet (amount|total)\\b", S::En}, {"\\bht\\b", S::Fr}, {"hors taxes?", S::Fr}}},
      // A price cell that says the item is included or free.
      {Begriff::Inklusive, "Inklusive", Stelle::Zelle,
       {"inkl\\.?", "inklusive", {"incl\\.?", S::En}, "enthalten", "o\\.\\s?b\\.?", "ohne berechnung", "kostenlos",
        "gratis"}},
      {Begriff::Nebenkosten, "Nebenkosten", Stelle::ImText,
       {"versand", "fracht", "porto", "verpackung", "umlage", "gebühr", "mindermenge", "maut", "transport"}},
  };
}

// Labels of label–value lists and column titles by role.
std::vector<Eintrag> labelwoerter() {
  return {
      // The labels of a label–value list, each the whole lower-cased label.
      {Begriff::LabelName, "LabelName", Stelle::Zelle,  // the name of a party
       {"name", "firma", "firmenname", "unternehmen", "name\\s*/\\s*firma"}},
      // The buyer's block under a rarer label: the one who ordered, the customer's name.
      {Begriff::Kaeuferlabel, "Kaeuferlabel", Stelle::ImText,
       {"bestellt\\s+von", "besteller(?:in)?", "kundenname(?:\\s*/\\s*firma)?", {"ordered\\s+by", S::En},
        {"purchaser", S::En}, {"billing\\s+address", S::En}, {"customer\\s+name(?:\\s*/\\s*company)?", S::En}}},
      // The roles over a party's block, as pattern fragments: the ones that
      // may be joined ("Verkäufer / Leistender", "Empfänger und Käufer"), and
      // the labels of other languages and wordings that stand alone.
      {Begriff::Verkaeuferrolle, "Verkaeuferrolle", Stelle::ImText,
       {"(?:rechnungs)?(?:aus)?steller(?:in)?", "verkäufer(?:in)?", "lieferant(?:in)?", "leistende[rs]?",
        "absender(?:in)?", "auftragnehmer(?:in)?"}},
      {Begriff::Verkaeuferkopf, "Verkaeuferkopf", Stelle::ImText,
       {{"fournisseur", S::Fr}, {"vendeur", S::Fr}, {"supplier", S::En}, {"seller", S::En}}},
      {Begriff::Kaeuferrolle, "Kaeuferrolle", Stelle::ImText,
       {"(?:rechnungs|leistungs)?empfänger(?:in)?", "käufer(?:in)?", "kunde", "rechnungsadresse", "rechnungsanschrift",
        "auftraggeber(?:in)?"}},
      {Begriff::Kaeuferkopf, "Kaeuferkopf", Stelle::ImText,
       {"rechnung\\s*an", {"bill(?:ed)?\\s+to", S::En}, {"invoice\\s+to", S::En}, {"sold\\s+to", S::En},
        {"customer", S::En}, {"buyer", S::En}, {"client", S::En}, {"adresse\\s+de\\s+facturation", S::Fr},
        {"factur[ée]\\s+à", S::Fr}}},
      // The role a contract gives its party (policyholder, tenant, member,
      // lessee, client, patient …), lower case: a label over or before the name.
      {Begriff::Parteirolle, "Parteirolle", Stelle::Wort,
       {"versicherungsnehmer", "versicherungsnehmerin", "versicherte", "versicherter", "mieter", "mieterin", "pächter",
        "pächterin", "mitglied", "leasingnehmer", "leasingnehmerin", "mandant", "mandantin", "patient", "patientin",
        "kontoinhaber", "kontoinhaberin", {"policyholder", S::En}, {"tenant", S::En}, {"lessee", S::En}}},
      // The label of a telephone number (fragments, without case).
      {Begriff::Telefonlabel, "Telefonlabel", Stelle::ImText,
       {"telefon(?:nummer)?", {"tel", S::Zeichen}, "fon", {"phone", S::En}}},
      // The label of a number that stands in for a missing invoice number: the
      // job or order settled, a ticket's, a till receipt's, a fee or
      // contribution notice's reference (pattern fragments).
      {Begriff::Ersatznummerlabel, "Ersatznummerlabel", Stelle::ImText,
       {"auftrag(?:s-?\\s?(?:nr|nummer)|-?\\s?(?:nr|nummer)|snummer)?\\b\\.?", "vorgangsnummer",
        "kassenzeichen", "aktenzeichen", "bescheid-?\\s?(?:nr|nummer)\\.?", "nachtrags?-?\\s?(?:nr|nummer)\\.?",
        {"ticket-?\\s?(?:nr|nummer|no)\\.?", S::En}, "ticketnummer", "fahrschein-?\\s?(?:nr|nummer)\\.?",
        "kassenbon-?\\s?(?:nr|nummer)?\\.?", {"booking\\s+(?:no|number|reference)\\.?", S::En}, "buchungsnummer"}},
      {Begriff::LabelSteuernummer, "LabelSteuernummer", Stelle::Zelle,  // a tax number
       {"steuernummer", "steuer-?\\s?nr\\.?", "st\\.?-?\\s?nr\\.?"}},
      {Begriff::LabelAnschrift, "LabelAnschrift", Stelle::Zelle,  // an address
       {"anschrift", "adresse", "postanschrift", "postadresse"}},
      {Begriff::LabelStrasse, "LabelStrasse", Stelle::Zelle,  // the street
       {"straße", "strasse", "str\\.", "adresszeile 1", "adresszeile", "straße und hausnummer"}},
      {Begriff::LabelPlz, "LabelPlz", Stelle::Zelle,  // the postcode
       {"plz", "postleitzahl"}},
      {Begriff::LabelOrt, "LabelOrt", Stelle::Zelle,  // the town
       {"ort", "stadt"}},
      {Begriff::LabelLand, "LabelLand", Stelle::Zelle,  // the country
       {"land", "ländercode", "staat"}},
      {Begriff::LabelMenge, "LabelMenge", Stelle::Zelle,  // an item's quantity
       {"menge", "anzahl", "liefermenge", "in rechnung gestellte menge"}},
      {Begriff::LabelEinheit, "LabelEinheit", Stelle::Zelle,  // its unit
       {"einheit", "mengeneinheit", "me"}},
      {Begriff::LabelPreis, "LabelPreis", Stelle::Zelle,  // its unit price
       {"einzelpreis", "preis pro einheit", "stückpreis", "nettopreis", "preis", "e-?preis"}},
      {Begriff::LabelNetto, "LabelNetto", Stelle::Zelle,  // its net amount
       {"gesamtpreis", "nettobetrag", "positionsbetrag", "betrag", "gesamtbetrag", "gesamt", "summe", "nettowert"}},
      {Begriff::LabelBezeichnung, "LabelBezeichnung", Stelle::Zelle,  // its name
       {"bezeichnung", "artikelbezeichnung", "artikelname", "leistung"}},
      {Begriff::LabelBeschreibung, "LabelBeschreibung", Stelle::Zelle,  // its description
       {"beschreibung", "artikelbeschreibung"}},
      {Begriff::LabelArtikelnummer, "LabelArtikelnummer", Stelle::Zelle,  // its article number
       {"artikelnummer", "art\\.?-?\\s?nr\\.?", "artikel-nr\\.?"}},
      {Begriff::LabelSteuersatz, "LabelSteuersatz", Stelle::Zelle,  // its VAT rate
       {"steuersatz", "umsatzsteuersatz", "ust\\.?-?satz", "mwst\\.?-?satz"}},
      {Begriff::TitelPositionen, "TitelPositionen", Stelle::Zelle,  // the heading over the items
       {"positionsdaten", "positionen", "rechnungspositionen", "einzelpositionen", "leistungspositionen", "artikel",
        "leistungen"}},

      // The titles of the item table's columns by the role they give their
      // column (pattern fragments, compared without case): position, article
      // number, description, quantity, unit, unit price, total, VAT, discount,
      // price unit. A header cell takes every role whose title it matches.
      {Begriff::SpaltentitelPos, "SpaltentitelPos", Stelle::Zelle,
       {"pos\\.?", "position", "lfd\\.?\\s?nr\\.?", "nr\\.?"}},
      {Begriff::SpaltentitelArtikel, "SpaltentitelArtikel", Stelle::Zelle,
       {"artikel-?\\s?nr\\.?", "art\\.?-?\\s?nr\\.?", "artikelnummer", "artikel", {"sku", S::En}, {"pzn", S::Zeichen},
        "material(-?nr\\.?|nummer)?"}},
      {Begriff::SpaltentitelText, "SpaltentitelText", Stelle::ImText,
       {"bezeichnung", "beschreibung", "leistung", "tätigkeit", "mietgegenstand", "artikel", "produkt",
        {"product", S::En}, {"description", S::En}, {"\\bitem\\b", S::En}, {"\\btext\\b", S::En},
        {"désignation", S::Fr}, {"designation", S::Fr}, {"libellé", S::Fr}, {"omschrijving", S::Nl},
        {"descrizione", S::It}}},
      {Begriff::SpaltentitelMenge, "SpaltentitelMenge", Stelle::ImText,
       {"\\bmenge\\b", "\\banzahl\\b", "\\banz\\.", "\\banz\\b", {"\\bqty\\b", S::En}, {"quantit", S::En},
        {"^qt[ée]\\.?$", S::Fr}, {"\\baantal\\b", S::Nl}, {"^q\\.?t[àa]\\.?$", S::It}, "^stunden$", "^std\\.?$",
        "^tage$", "^stück$", "^stk\\.?$", "^umfang$"}},
      {Begriff::SpaltentitelEinheit, "SpaltentitelEinheit", Stelle::Zelle,
       {"einheit", "einh\\.", "mengeneinheit", "me", "eh", "ve", {"unit", S::En}, {"unité", S::Fr}, {"eenheid", S::Nl},
        {"unità", S::It}, {"u\\.\\s?m\\.", S::It}}},
      {Begriff::SpaltentitelEinzel, "SpaltentitelEinzel", Stelle::ImText,
       {"einzel", "e-?preis", {"\\bep\\b", S::Zeichen}, {"\\baep\\b", S::Zeichen}, "preis\\b", {"\\bprice\\b", S::En},
        {"\\bprix\\b", S::Fr}, {"\\bprijs\\b", S::Nl}, {"\\bprezzo\\b", S::It}, {"^p\\.\\s?u\\.", S::Fr},
        {"^pu\\b", S::Fr}, "stückpreis", "^(stunden|tages)?satz(\\s*(€|eur))?$", "^tagesmiete(\\s*(€|eur))?$"}},
      {Begriff::SpaltentitelGesamt, "SpaltentitelGesamt", Stelle::ImText,
       {"gesamt", "summe", "betrag", {"\\btotal\\b", S::En}, {"\\bgp\\b", S::Zeichen}, "\\bg-preis\\b", "\\bwert\\b",
        {"amount", S::En}, {"montant", S::Fr}, {"\\bbedrag\\b", S::Nl}, {"importo", S::It}, {"\\btotaal\\b", S::Nl},
        {"\\btotale\\b", S::It}, "entgelt", "\\bnetto\\b", {"^net$", S::En}}},
      {Begriff::SpaltentitelSteuer, "SpaltentitelSteuer", Stelle::ImText,
       {"mwst", "\\bust\\b", "ust\\.", "steuer", {"\\bvat\\b", S::En}, {"\\btva\\b", S::Fr}, {"\\bbtw\\b", S::Nl},
        {"\\biva\\b", S::It}, {"^tax\\b", S::En}, {"^%$", S::Zeichen}, "^st\\.?$"}},
      {Begriff::SpaltentitelRabatt, "SpaltentitelRabatt", Stelle::Zelle,
       {"rabatt", "rab\\.?", "nachlass", {"remise", S::Fr}, {"rem\\.", S::Fr}, {"disc\\.", S::En}, {"discount", S::En},
        {"korting", S::Nl}, {"sconto", S::It}}},
      {Begriff::SpaltentitelPreiseinheit, "SpaltentitelPreiseinheit", Stelle::Zelle,
       {"pe", "preiseinh\\.?", "preiseinheit", "preisbasis"}},
      // A heading of one cell over the sections' sums repeated under the items, lower case.
      {Begriff::Zusammenstellung, "Zusammenstellung", Stelle::Zelle,
       {"(kosten)?zusammenstellung( der (titel|gewerke|abschnitte|leistungen))?:?", "rekapitulation:?",
        "titelzusammenstellung:?", {"recapitulation:?", S::En}}},
  };
}

// The words of the patterns (muster.h) of labels, parties, payment terms and
// cells, pattern fragments in RE2 syntax: each pattern takes them as the
// alternation it names, so the table holds the words and the pattern their
// place.
std::vector<Eintrag> musterwoerter() {
  return {
      // The label of the issue date.
      {NurImMuster, "Datumlabel", Stelle::Labelanfang,
       {"rechnungs-?\\s?dat(?:um|\\.)", "(?:re|rg|rech|rechn)\\.?\\s?-?\\s?datum",
        "liefer(?:datum)?-?\\s*(?:/|und)\\s*rechnungsdatum", "rechnungs-?\\s*/\\s*lieferdatum", "beleg-?\\s?datum",
        "faktura-?\\s?datum", "gutschriftsdatum", "ausstellungsdatum", {"invoice date", S::En}, "datum",
        {"date de (?:la )?facture", S::Fr}, {"date d'émission", S::Fr}, {"date of issue", S::En}, {"issue date", S::En},
        {"factuurdatum", S::Nl}, {"data\\s+(?:della\\s+)?fattura", S::It}, {"date(?:\\s*:|$)", S::En}}},
      // The label of the date or period of supply.
      {NurImMuster, "Leistungsdatumlabel", Stelle::Labelanfang,
       {"leistungsdatum(\\s*/\\s*-?zeitraum)?", "leistungszeitraum", "lieferdatum", "liefertag", "lieferung vom",
        "leistung vom", "leistungszeit", "lieferzeitraum", "abrechnungszeitraum", {"delivery date", S::En},
        {"date of (?:delivery|supply)", S::En}, {"service (?:date|period)", S::En}, {"date de livraison", S::Fr},
        {"date de (?:la )?prestation", S::Fr}}},
      // The label of the buyer's customer number.
      {NurImMuster, "Kundennummerlabel", Stelle::Labelanfang,
       {"kunden\\s?-?\\s?(nr|nummer)\\.?", "kd\\.?-?\\s?nr\\.?", "ihre kundennummer", "kundennr\\.?",
        {"customer\\s+(no|number)\\.?", S::En}}},
      // The label of the buyer's order number.
      {NurImMuster, "Bestellnummerlabel", Stelle::Labelanfang,
       {"bestell-?\\s?(nr|nummer)\\.?", "ihre bestellung( nr\\.?)?", "ihre bestell-?\\s?(nr|nummer)\\.?",
        "bestellreferenz", "ihr auftrag", "auftrags-?\\s?(nr|nummer)\\.?", {"po number", S::En},
        {"your order( no\\.?| number)?", S::En}, {"order (no|number)\\.?", S::En},
        {"purchase order( no\\.?| number)?", S::En}, {"votre commande", S::Fr}, {"référence commande", S::Fr}}},
      // The label of the seller's job number.
      {NurImMuster, "Auftragslabel", Stelle::Labelanfang,
       {"auftrag\\s?-?\\s?(nr|nummer)\\.?", "unsere?\\s+auftrags?-?\\s?(nr|nummer)\\.?"}},
      // The label of the invoice a correction or cancellation refers to.
      {NurImMuster, "Bezugslabel", Stelle::Labelanfang,
       {"bezug auf (beleg|rechnung)", "bezug", "ursprungsrechnung", "zu rechnung", "korrektur zu(r)? rechnung",
        "storno zu(r)? rechnung", "berichtigt rechnung"}},
      // The label of the buyer's routing identifier or reference.
      {NurImMuster, "Leitweglabel", Stelle::Labelanfang,
       {"leitweg-?\\s?id", "leitweg-?\\s?(nummer|nr\\.?)", "leitweg", "käuferreferenz", {"buyer reference", S::En}}},
      // The label of the currency.
      {NurImMuster, "Waehrungslabel", Stelle::Labelanfang, {"währung", "waehrung", {"currency", S::En}}},
      // The words before "Rechnung" that refer to an earlier invoice in running text.
      {NurImMuster, "Bezugsvorsatz", Stelle::ImText,
       {"korrektur zur", "storno zur", "zur", "zu der", "gemäß", "berichtigt die", "zu"}},
      // The label over a delivery address.
      {NurImMuster, "Lieferlabel", Stelle::Labelanfang,
       {"liefer(?:an)?schrift", "lieferadresse", "versand(?:adresse|anschrift)", "lieferung an", "warenempfänger",
        {"adresse de livraison", S::Fr}, {"delivery address", S::En}, {"ship(?:ping)?\\s+(?:to|address)", S::En},
        {"deliver\\s+to", S::En}}},
      // A line over a name that only addresses it.
      {NurImMuster, "Anredezeile", Stelle::Zelle,
       {"firma", "fa\\.", "herrn?", "frau", "fam\\.?", "familie", "eheleute", "an", "an die", "an den", "an das"}},
      // Additions to a name: for the attention of, care of, department, a person.
      {NurImMuster, "ZuHaenden", Stelle::Labelanfang,
       {"z\\.\\s?hd\\.?", "zu händen", {"attn\\.?", S::En}, {"c/o", S::Zeichen}, "abt\\.", "abteilung", "herrn?",
        "frau"}},
      // The label of the payee or account holder.
      {NurImMuster, "Zahlungsempfaengerlabel", Stelle::Labelanfang,
       {"zahlungsempfänger", "kontoinhaber", "empfänger der zahlung"}},
      // The labels of an address's lines in a key-value block.
      {NurImMuster, "Anschriftlabel", Stelle::Labelanfang,
       {"anschrift", "adresse", "postanschrift", "straße", "strasse", "plz\\s*/\\s*ort", "ort", "land"}},
      // A department or branch on a line below a company's name.
      {NurImMuster, "Abteilung", Stelle::Labelanfang,
       {"einkauf", "buchhaltung", "verwaltung", "rechnungseingang", "rechnungsprüfung", "kreditoren\\w*", "finanz\\w*",
        "controlling", "haustechnik", "geschäftsleitung", "zentrale", "abteilung\\b", "abt\\.", "bereich\\b",
        "standort\\b", "filiale\\b", "niederlassung\\b"}},
      // The label of a due date.
      {NurImMuster, "Faelliglabel", Stelle::ImText,
       {"fälligkeitsdatum", "fällig(?:keit)?", "zahlbar", "zahlungsziel", {"due date", S::En}, {"payment due", S::En},
        {"payable by", S::En}, {"payment terms", S::En}, {"date d'échéance", S::Fr}, {"échéance", S::Fr},
        "(?:überweisen|begleichen)[^.\\d]{0,40}?\\bbis(?:\\s+zum)?"}},
      // The words between that label and its date ("bis zum").
      {NurImMuster, "Fristvorsatz", Stelle::ImText, {"bis\\s+(?:zum|spätestens)", "bis", "am", "zum", "spätestens"}},
      // The title of an item table's text column where the header is read cell by cell.
      {NurImMuster, "Textspalte", Stelle::Zelle, {"leistung(en)?", "bezeichnung", "beschreibung", "position(en)?"}},
      // The title of its amount column.
      {NurImMuster, "Betragsspalte", Stelle::Zelle,
       {"betrag", "gesamt", "summe", "betrag\\s*(€|eur)", "gesamtpreis", "preis\\s*(€|eur)?"}},
      // The title of a VAT table's column of the tax's name.
      {NurImMuster, "Steuername", Stelle::Zelle,
       {"umsatzsteuer", "mehrwertsteuer", "mwst\\.?", "ust\\.?", "steuer", "steuerart", "bezeichnung"}},
      // The word before a payment term in days ("innerhalb von 14 Tagen").
      {NurImMuster, "Innerhalb", Stelle::ImText, {"innerhalb", {"within", S::En}}},
      // Days, as a payment term counts them.
      {NurImMuster, "Tagewort", Stelle::ImText, {"tage?n?", {"days?", S::En}, {"jours?", S::Fr}}},
      // The word of a section's sum under its items, before the section's name.
      {NurImMuster, "Summenvorsatz", Stelle::Labelanfang,
       {"summe", "zwischensumme", "gesamt", "summe für", "summe der"}},
      // A line of an item's text that goes on with its words: and, or.
      {NurImMuster, "Ergaenzungswort", Stelle::ImText, {"und", "oder", "bzw\\.?", "sowie", "u\\.", {"&", S::Zeichen}}},
      // The label of an article number on a line of an item's text.
      {NurImMuster, "Artikelnummerlabel", Stelle::Labelanfang, {"art(?:ikel)?\\.?\\s?-?\\s?nr\\.?", "artikelnummer"}},
      // The words that open the heading of a label-value list ("Angaben zum Verkäufer").
      {NurImMuster, "Angabenwort", Stelle::Labelanfang, {"informationen", "angaben", "daten"}},
      // The words between those and what the list is about.
      {NurImMuster, "Angabenbindewort", Stelle::ImText, {"zum", "zur", "zu\\s+den", "über\\s+den", "des", "der"}},
      // The label of a VAT identifier in a label-value list.
      {NurImMuster, "LabelUstId", Stelle::Zelle,
       {"(umsatzsteuer|ust|mwst|vat)\\.?[-\\s]*(id|identifikations|ident)\\.?[-\\s]*(nr\\.?|nummer|no\\.?|number)?",
        {"vat[-\\s]*(no\\.?|number|reg\\.?\\s*no\\.?)", S::En}, "uid[-\\s]*(nr\\.?|nummer)?"}},
      // The headings that end a label-value list's items.
      {NurImMuster, "Wertpaarende", Stelle::Labelanfang,
       {"informationen\\s+zu", "angaben\\s+zu", "gesamtbeträge", "gesamtsummen", "summen", "rechnungs(summen|beträge)",
        "beträge\\b", "umsatzsteuer", "mehrwertsteuer", "steueraufschlüsselung", "aufschlüsselung", "zahlungs",
        "bankverbindung", "bemerkung", "rechnungsbegründende"}},
      // The labels of an item's fields, which no name or text is.
      {NurImMuster, "LabelBekannt", Stelle::Zelle,
       {"menge", "anzahl", "einheit", "mengeneinheit", "einzelpreis", "preis pro einheit", "stückpreis", "nettopreis",
        "gesamtpreis", "nettobetrag", "positionsbetrag", "bezeichnung", "beschreibung", "artikelnummer",
        "art\\.?-?\\s?nr\\.?", "steuersatz", "umsatzsteuersatz"}},
      // The label of an item's number, alone in its cell.
      {NurImMuster, "LabelPosition", Stelle::Zelle,
       {"pos(ition)?s?\\.?([-\\s]*(nr\\.?|nummer))?", "positionsnummer", "lfd\\.?\\s?nr\\.?", "laufende\\s+nummer"}},
      // The heading over the totals of a label-value list.
      {NurImMuster, "Summentitel", Stelle::Labelanfang,
       {"gesamtbeträge", "gesamtsummen", "summen", "rechnungsbeträge", "rechnungssummen", "beträge"}},
      // The words of a sum before its VAT ("Summe der Umsatzsteuer").
      {NurImMuster, "Summenwort", Stelle::ImText, {"summe", "gesamt", "gesamtbetrag", "gesamtsumme", "betrag"}},
      // The names of VAT after such a word.
      {NurImMuster, "Steuerwort", Stelle::ImText, {"umsatzsteuer", "mehrwertsteuer", "mwst\\.?", "ust\\.?"}},
      // The heading over the VAT breakdown.
      {NurImMuster, "Steueraufschluesselung", Stelle::Labelanfang,
       {"aufschlüsselung der (umsatzsteuer|mehrwertsteuer|steuern?|mwst\\.?)",
        "(umsatz|mehrwert)?steueraufschlüsselung", "mwst\\.?-?aufschlüsselung"}},
      // A person who served, before the name on a receipt ("Hr. Weber").
      {NurImMuster, "Bedienung", Stelle::Labelanfang, {"hr\\.", "herr", "fr\\.", "frau"}},
      // A flat rate printed in place of a quantity or unit.
      {NurImMuster, "Pauschalwort", Stelle::Zelle, {"pauschal", "pauschale", "pausch\\.?", "psch\\.?"}},
      // A note that the items go on on the next page.
      {NurImMuster, "Fortsetzung", Stelle::ImText, {"fortsetzung", "weiter", "bitte wenden"}},
      // Column titles of tax keys and of amounts beside the items that are no quantity.
      {NurImMuster, "Schluesseltitel", Stelle::Zelle,
       {"st\\.?", "schl\\.?", "schlüssel", "kz\\.?", "kennz\\.?", "code", "steuercode", "warenwert", "rabatt",
        "nachlass"}},
      // Whom a seller acts for ("im Namen und für Rechnung des Eigentümers").
      {NurImMuster, "Vollmachtgeber", Stelle::ImText,
       {"eigentümer(?:in|s)?", "auftraggeber(?:in|s)?", "mandant(?:in|en)?", "vermieter(?:in|s)?",
        "kommittent(?:in|en)?", "einliefer(?:in|ers|er)", "firma", "hersteller(?:in|s)?", "verkäufer(?:in|s)?"}},
      // Words of a name that are no name of their own.
      {NurImMuster, "Namenspartikel", Stelle::Zelle,
       {"und", "von", "der", "den", "des", "dem", "zu", "zum", "zur", "am", "an", "im", "in", "auf", "mbH",
        {"&", S::Zeichen}, {"\\+", S::Zeichen}}},
      // What charges "ohne" or "nicht" carry when they carry no VAT.
      {NurImMuster, "Steuerpflicht", Stelle::ImText,
       {"ust\\b\\.?", "mwst\\.?", "umsatzsteuer", "mehrwertsteuer", "steuerbar", "steuerpflichtig"}},
      // A word of taking off at the start of a line.
      {NurImMuster, "AbzugVorn", Stelle::ImText, {"abzüglich", "abzgl\\.?", {"\\./\\.", S::Zeichen}}},
      // The note of a small business that charges no VAT.
      {NurImMuster, "Kleinunternehmer", Stelle::ImText,
       {"(?:§|\\$|\\b[58s])\\s*19\\s*(abs\\.?\\s*\\d\\s*)?ustg", "kleinunternehmer"}},
      // The note that the recipient of the supply issues the credit note.
      {NurImMuster, "Selbstabrechnung", Stelle::ImText,
       {"(?:§|\\$)\\s*14\\s*abs(atz|\\.)?\\s*2\\b.{0,20}ustg", "gutschrift im sinne des",
        "abrechnung durch den leistungsempf[äa]nger", "gutschriftsverfahren", {"self[- ]billing", S::En},
        {"self[- ]billed", S::En}, {"autofacturation", S::Fr}}},
      // The labels of a seller's service number.
      {NurImMuster, "Hotline", Stelle::ImText, {"(?:service-?)?hotline", "kundenservice", "kundendienst"}},
      // The legal forms at a company name's end, whole words.
      {NurImMuster, "RechtsformKurz", Stelle::ImText,
       {"gmbh", "ggmbh", "ag", "kg", "ohg", "gbr", "ug", "se", "kgaa", "mbh", "mbb", "partg", {"ltd", S::En},
        {"plc", S::En}, {"dac", S::En}, {"inc", S::En}, {"sarl", S::Fr}, {"sas", S::Fr}, {"bv", S::Nl},
        {"llc", S::En}}},
      // The words of a street name.
      {NurImMuster, "Strassenwort", Stelle::ImText,
       {"str\\.", "straße", "strasse", "weg", "allee", "platz", "ring", "gasse", "damm", "ufer", "chaussee", "markt",
        "postfach"}},
      // Street words after the house number, as French, Spanish, Italian and English addresses print them.
      {NurImMuster, "StrasseVorn", Stelle::ImText,
       {{"rue", S::Fr}, {"avenue", S::Fr}, {"boulevard", S::Fr}, {"chemin", S::Fr}, {"place", S::Fr}, {"allée", S::Fr},
        {"impasse", S::Fr}, {"route", S::Fr}, {"quai", S::Fr}, {"camino", S::Zeichen}, {"calle", S::Zeichen},
        {"via", S::It}, {"road", S::En}, {"street", S::En}, {"lane", S::En}}},
      // Street words at the end of an English address line.
      {NurImMuster, "StrasseHinten", Stelle::ImText,
       {{"road", S::En}, {"street", S::En}, {"lane", S::En}, {"drive", S::En}, {"way", S::En}, {"avenue", S::En},
        {"boulevard", S::En}, {"court", S::En}, {"place", S::En}, {"square", S::En}, {"terrace", S::En}}},
      // The labels of an invoice number besides the title words with "Nr.".
      {NurImMuster, "Nummernlabel", Stelle::ImText,
       {{"n°\\s*(de\\s+)?facture", S::Fr}, {"num[ée]ro\\s+de\\s+facture", S::Fr}, "(kassen)?beleg-?\\s?(nr|nummer)\\.?",
        "belegnummer", "faktura-?\\s?(nr|nummer)\\.?", "rechnungs?-?\\s*/\\s*beleg-?\\s?(nr|nummer)\\.?",
        "auftrag\\s*/\\s*rechnung(s-?\\s?(nr|nummer)\\.?)?", "(re|rg|rech|rechn)\\.?\\s?-?\\s?(nr|nummer)\\.?",
        "vorgangs?-?\\s?(nr|nummer)\\.?", "vorgang", "(kassen)?bon-?\\s?(nr|nummer)\\.?", "bonnummer", "bon\\b",
        "beleg\\b", "folio(-?\\s?(nr|nummer|no)\\.?)?", "quittungs?-?\\s?(nr|nummer)\\.?",
        "gutschrifts?-?\\s?(nr|nummer)\\.?", {"invoice\\s+(no|number)\\.?", S::En}, {"inv\\.?\\s?(no|nr)\\.?", S::En},
        {"factuurnummer", S::Nl}, {"factuurnr\\.?", S::Nl}, {"numero\\s+(di\\s+)?fattura", S::It},
        "dokument-?\\s?(nr|nummer)\\.?", "rechnung\\s*:"}},
      // The names of the months, German and English, written out and shortened.
      {NurImMuster, "Monatsname", Stelle::ImText,
       {"Januar", "Jänner", "Februar", "März", "Maerz", "April", "Mai", "Juni", "Juli", "August", "September",
        "Oktober", "November", "Dezember", {"January", S::En}, {"February", S::En}, {"March", S::En}, {"May", S::En},
        {"June", S::En}, {"July", S::En}, {"October", S::En}, {"December", S::En}, "Jan", "Jän", "Feb", "Mär", "Mrz",
        "Mar", "Apr", "Jun", "Jul", "Aug", "Sept", "Sep", "Okt", {"Oct", S::En}, "Nov", "Dez", {"Dec", S::En}}},
      // The months as French, Dutch and Italian invoices name them.
      {NurImMuster, "MonatsnameFremd", Stelle::ImText,
       {{"janvier", S::Fr}, {"janv", S::Fr}, {"février", S::Fr}, {"fevrier", S::Fr}, {"févr", S::Fr}, {"mars", S::Fr},
        {"avril", S::Fr}, {"avr", S::Fr}, {"mai", S::Fr}, {"juin", S::Fr}, {"juillet", S::Fr}, {"juil", S::Fr},
        {"août", S::Fr}, {"aout", S::Fr}, {"septembre", S::Fr}, {"sept", S::Fr}, {"octobre", S::Fr}, {"oct", S::Fr},
        {"novembre", S::Fr}, {"nov", S::Fr}, {"décembre", S::Fr}, {"decembre", S::Fr}, {"déc", S::Fr},
        {"januari", S::Nl}, {"februari", S::Nl}, {"maart", S::Nl}, {"mei", S::Nl}, {"augustus", S::Nl},
        {"oktober", S::Nl}, {"december", S::Nl}, {"gennaio", S::It}, {"febbraio", S::It}, {"marzo", S::It},
        {"aprile", S::It}, {"maggio", S::It}, {"giugno", S::It}, {"luglio", S::It}, {"agosto", S::It},
        {"settembre", S::It}, {"ottobre", S::It}, {"dicembre", S::It}}},
      // The English months before the day ("March 5, 2024"), with a capital.
      {NurImMuster, "MonatEnglisch", Stelle::ImText,
       {{"January", S::En}, {"February", S::En}, {"March", S::En}, {"April", S::En}, {"May", S::En}, {"June", S::En},
        {"July", S::En}, {"August", S::En}, {"September", S::En}, {"October", S::En}, {"November", S::En},
        {"December", S::En}, {"Jan", S::En}, {"Feb", S::En}, {"Mar", S::En}, {"Apr", S::En}, {"Jun", S::En},
        {"Jul", S::En}, {"Aug", S::En}, {"Sept", S::En}, {"Sep", S::En}, {"Oct", S::En}, {"Nov", S::En},
        {"Dec", S::En}}},
      // The titles of price and amount columns as a scan gives them, with a capital.
      {NurImMuster, "Preistitel", Stelle::Zelle, {"Preis", "Einzelpreis", "Gesamtpreis", "Summe", "Betrag", "Gesamt"}},
  };
}

// The table. Within a concept the order counts where the words form an
// alternation (leftmost-first: a longer word before the word it begins with)
// or are tried at a line's start.
std::vector<Eintrag> tabelle() {
  std::vector<Eintrag> t;
  for (auto teil : {titelUndPreiswoerter, rechenwoerter, namenswoerter, tabellenwoerter, labelwoerter, musterwoerter}) {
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
  std::stable_sort(t.begin(), t.end(), [](const Eintrag& a, const Eintrag& b) { return a.begriff < b.begriff; });
  mengen_.reserve(t.size());
  for (Eintrag& e : t) mengen_.emplace_back(e.begriff, e.name, e.stelle, std::move(e.woerter));
}

std::vector<std::string> Begriffe::pruefen() const {
  std::vector<std::string> fehler;
  // Every concept once, in the order of the enumeration, then those only
  // patterns name; every name once.
  std::set<std::string_view> namen;
  for (size_t i = 0; i < mengen_.size() || i < static_cast<size_t>(NurImMuster); ++i) {
    const size_t soll = std::min(i, static_cast<size_t>(NurImMuster));
    if (i >= mengen_.size() || static_cast<size_t>(mengen_[i].begriff()) != soll) {
      fehler.push_back("Nr. " + std::to_string(i) + ": fehlt oder steht doppelt in der Tabelle");
      return fehler;
    }
    if (!namen.insert(mengen_[i].name()).second) fehler.push_back(std::string(mengen_[i].name()) + ": Name doppelt");
  }
  if (!fehler.empty()) return fehler;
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
