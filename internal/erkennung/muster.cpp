/*
 * Recognises details on invoices such as dates, amounts, parties, tax and bank numbers and table
 * columns by means of a large set of RE2 patterns plus lookup tables for months and countries. The
 * set is built once, at the first call of muster() or up front through MusterVorbereiten(). While
 * it is built, Ausdruck has musterFehler() check its pattern for syntax and program size and
 * records a fault in a shared flag; gebaut() then stops the process, so a faulty set is never
 * handed out. Matching goes through suchen(), which alleSuchen() repeats along the text and
 * amAnfang() narrows to hits at the start.
 */
#include "internal/erkennung/muster.h"
#include "internal/erkennung/begriffe.h"
#include "internal/erkennung/tabellenmuster.h"
#include "internal/erkennung/vorbereiten.h"

#include <algorithm>
#include <cstdio>

namespace zelto::erkennung {

// Patterns passed through mitBegriffen() hold @...@ marks that stand for word lists kept with the
// terms, so new wording belongs there. Adding a capture group renumbers those after it; use
// (?:...) unless the value is needed. Patterns without (?i) are case-sensitive:
// wertpaarePlzOrtLabel needs a lower-case "ort". Greedy parts decide splits: tabelleOhneKomma
// turns "12345" into "123" and "45", because the first group leaves just two digits. Keys in
// monate and laender are lower case and carry no dot, so a text must be brought to that form
// before it is looked up.
Muster::Muster()
    : datum(
          mitBegriffen(R"re(\b(\d{1,2})\.\s?(\d{1,2})\.\s?(\d{4}|\d{2})\b|\b(\d{4})-(\d{2})-(\d{2})\b|\b(\d{1,2})(?:\.|er|st|nd|rd|th)?(?:\s?|-)((?i:@Monatsname@)|(?i:@MonatsnameFremd@))(?:\.?,?\s+|-)(\d{4})\b|\b(@MonatEnglisch@)\.?\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+(\d{4})\b|\b(\d{2})/(\d{2})/(\d{4})\b|\b(\d{1,2})-(\d{1,2})-(\d{4})\b)re")),
      betrag(
          R"re(^(?:[-−–+]?\s?(?:(?:€|EUR)\s?)?|(?:€|EUR)\s?[-−–]\s?)(?:\d{1,3}(?:[.\s']\d{3})+|\d+)[.,]\d{2,4}(?:-?\s?(?:EUR|€))?-?$|^(?:[-−–+]?\s?(?:(?:€|EUR)\s?)?|(?:€|EUR)\s?[-−–]\s?)\d{1,3}(?:,\d{3})+\.\d{2}(?:-?\s?(?:EUR|€))?-?$|^(?:[-−–+]?\s?(?:€\s?)?|€\s?[-−–]\s?)\d{1,3}(?:[.']\d{3})*\s?(?:EUR|€)-?$)re"),
      nummer(R"re(^[A-Za-z0-9ÄÖÜäöü][A-Za-z0-9ÄÖÜäöü\-/._]*\d[A-Za-z0-9ÄÖÜäöü\-/._]*$)re"),
      zeitraumKurz(R"re(\b(\d{1,2})\.(\d{1,2})\.?\s*[-–]\s*(\d{1,2})\.(\d{1,2})\.(\d{4}|\d{2})\b)re"),

      nummerierung(R"re(^\d{1,2}\.\s*)re"),
      titel(mitBegriffen(
          R"re((?i)^(?:\d{1,2}\.\s*)?(storno\b(?:-?rechnung)?|@Titel@|abrechnung)\b)re")),
      titelVorNummer(mitBegriffen(
          R"re((?i)^(?:@Titel@)\s+((?-i:[A-Z]{1,4})\s\d[A-Za-z0-9\-/._]*|[A-Za-z]{0,4}[-/]?\d[A-Za-z0-9\-/._]*)(?:\s+(?:vom|von|du|del)\s*:?\s*(.*))?$)re")),
      titelAllein(mitBegriffen(R"re((?i)^(@Titel@)(?:\s*\(\d{3}\)|\s+typ\s*\d{3})?$)re")),
      labelNummer(mitBegriffen(
          R"re((?i)^(rechnungs?[-.]?\s?(nr|nummer|no)\.?|(\d{1,2}\.\s*)?(@Titel@|abrechnungs?|gesamtrechnung)\s*-?\s*(nr|nummer|no|n°)\.?|@Nummernlabel@)\s*[:.#]?)re")),
      nummerImSatz(mitBegriffen(
          R"re((?i)(?:^|(\S+)\s+)(@Titel@|rechnungs)[-\s]?(?:nr\.?|nummer|no\.)\s*:?\s*([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*))re")),
      labelDatum(mitBegriffen(R"re((?i)^(@Datumlabel@)\s*[:.]?)re")),
      labelLeistung(mitBegriffen(R"re((?i)^(@Leistungsdatumlabel@)\s*[:.]?)re")),
      labelKundennummer(mitBegriffen(R"re((?i)^(@Kundennummerlabel@)\s*[:.]?)re")),
      labelBestellnummer(mitBegriffen(R"re((?i)^(@Bestellnummerlabel@)\s*[:.]?)re")),
      labelAuftrag(mitBegriffen(R"re((?i)^(@Auftragslabel@)\s*[:.]?)re")),
      labelErsatznummer(mitBegriffen(R"re((?i)^(?:@Ersatznummerlabel@)\s*[:.#]?)re")),
      labelBezug(mitBegriffen(R"re((?i)^(@Bezugslabel@)\s*(nr\.?)?\s*[:.]?)re")),
      labelLeitweg(mitBegriffen(R"re((?i)^(@Leitweglabel@)\s*[:.]?)re")),
      leitwegForm(R"re(^\d{2,12}(-[A-Za-z0-9]{1,30})?-\d{2}$)re"),
      labelWaehrung(mitBegriffen(R"re((?i)^(@Waehrungslabel@)\s*[:.]?)re")),
      waehrungsCode(R"re(^[A-Z]{3}$)re"),
      bezugImText(
          mitBegriffen(R"re((?i)(?:@Bezugsvorsatz@)\s+rechnung\s+(?:nr\.?\s*)?([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)(?:\s+vom\s+(\S+))?|rechnung\s+([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)\s+vom\s+(\S+)|anzahlung\s+gemäß\s+([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)(?:\s+vom\s+(\S+))?|(?:teil|abschlags|anzahlungs)rech(?:nung|\.)?\s+(?:nr\.?:?\s*)?([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)\s+vom:?\s*(\S+))re")),

      verkaeuferLabel(
          R"re((?i)^(rechnungs)?(aussteller|steller)|^verkäufer|^lieferant|^leistende[rs]?\b|^absender|^auftragnehmer)re"),
      kaeuferLabel(mitBegriffen(
          R"re((?i)^(rechnungs)?empfänger|^käufer|^kunde\b|^leistungsempfänger|^rechnungsadresse|^rechnungsanschrift|^auftraggeber|^bill(?:ed)?\s+to\b|^invoice\s+to\b|^(?:@Kaeuferlabel@)\b)re")),
      vonLabel(R"re((?i)^(?:rechnung\s+)?von\s*:?$)re"),
      anLabel(R"re((?i)^(?:rechnung\s+)?an\s*:?$)re"),
      lieferLabel(mitBegriffen(R"re((?i)^(?:@Lieferlabel@)\s*:?$)re")),
      absenderzeile(R"re(^(.{2,70}?)\s+[-–·|•*]\s+(.{3,60}?)\s+[-–·|•*]\s+(?:(?:D|DE)[-\s])?(\d{4,5})\s+(\pL.{1,39})$)re"),
      absenderzeileKomma(R"re(^(.{2,70}),\s+([^,]{3,60}),\s+(?:(?:D|DE)[-\s])?(\d{4,5})\s+(\pL[^,]{1,39})$)re"),
      anrede(mitBegriffen(R"re((?i)^(@Anredezeile@)$)re")),
      strasse(
          mitBegriffen(R"re((?i)(@Strassenwort@|\d+\s?[a-z]?$|^\d+\s?[a-z]?,?\s+(?:@StrasseVorn@)\b|^\d+[a-z]?\s+\pL[\pL .'-]*\s(?:@StrasseHinten@)$))re")),
      zuHaenden(mitBegriffen(R"re((?i)^(@ZuHaenden@)\b)re")),
      plzOrt(R"re(^(?:(D|DE|A|AT|CH)[-\s])?(\d{4,5})\s+(\pL[\pL\pN_ .()/'-]+)$)re"),
      email(R"re([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})re"),
      telefonLabel(mitBegriffen(
          R"re((?i)(?:^|[\s,;(/])(?:@Telefonlabel@|@Hotline@)\.?(?:\s*-?\s*nr\.?)?\s*[:.]?\s*(\+?\(?\d[\d ()/.-]{4,}\d))re")),
      telefonKurz(R"re(^T\s*[:.]?\s*(\+?\(?\d[\d ()/.-]{4,}\d)$)re"),
      telefonLabelAllein(mitBegriffen(R"re((?i)^(?:@Telefonlabel@|t)\.?(?:\s*-?\s*nr\.?)?\s*:?$)re")),
      zahlungsempfaenger(mitBegriffen(R"re((?i)^(@Zahlungsempfaengerlabel@)\s*[:.]?)re")),
      ortDatum(R"re(^[A-ZÄÖÜ][\wÄÖÜäöüß .()/-]{1,40},\s*(?:(?:den|am)\s+)?(\d{1,2}\.\s?\d{1,2}\.\s?\d{2,4}|\d{1,2}\.?\s?\p{Latin}{3,10}\.?\s+\d{4}|\d{1,2}-\d{1,2}-\d{4})$)re"),
      ortDatumMitRest(R"re(^(.{2,45}?,\s*(?:(?:den|am)\s+)?\d{1,2}\.\s?\d{1,2}\.\s?\d{4})\s+\S)re"),
      uhrzeit(R"re((?:^|[^\d:.,])(?:[01]?\d|2[0-3]):[0-5]\d(?::[0-5]\d)?(?:$|[^\d:]))re"),
      datumSchraeg(R"re(\b(\d{2})/(\d{2})/(\d{4})\b)re"),
      verkaeuferBlock(mitBegriffen(
          R"re((?i)^(?:@Verkaeuferrolle@|@Verkaeuferkopf@)(?:(?:\s*[/&,]\s*|\s+und\s+)(?:@Verkaeuferrolle@))*\s*(?::\s*(.*))?$)re")),
      kaeuferBlock(mitBegriffen(
          R"re((?i)^(?:@Kaeuferlabel@|@Kaeuferrolle@|@Kaeuferkopf@)(?:(?:\s*[/&,]\s*|\s+und\s+)(?:@Kaeuferrolle@))*\s*(?::\s*(.*))?$)re")),

      nameLabel(mitBegriffen(R"re((?i)^(?:@LabelName@)\s*:\s*(.*)$)re")),
      anschriftLabel(mitBegriffen(R"re((?i)^(?:@Anschriftlabel@)\s*:\s*(.*)$)re")),
      wertLabel(R"re(^[^:\d]{2,40}:\s*(.*)$)re"),
      rechtsform(mitBegriffen(
          R"re((?i)(?:\b(?:@RechtsformKurz@)|\be\.\s?[kv]\.|\(haftungsbeschränkt\)|\bco\.\s?kg|(?:^|\s)(?:@RechtsformAusland@))\.?$)re")),
      abteilung(mitBegriffen(R"re((?i)^(?:@Abteilung@))re")),
      ustIdNr(
          R"re(\b(DE)(?:\s?[-–]\s?|\s)?(\d{3})[\s-]?(\d{3})[\s-]?(\d{3})\b|\b(ATU[\s-]?\d{4}\s?\d{4}|FR[0-9A-Z]{2}\d{9}|NL\d{9}B\d{2}|BE0?\d{9,10}|IT\d{11}|ES[0-9A-Z]\d{7}[0-9A-Z]|PL\d{10}|LU\d{8}|DK\d{8}|CZ\d{8,10}|GB\d{9}(?:\d{3})?|IE\d{7}[A-W][A-IW]?|IE\d[A-Z+*]\d{5}[A-W])\b)re"),
      steuernummer(R"re(\b(?:\d{2,3}/\d{3}/\d{4,5}|\d{3}/\d{4}/\d{4})\b)re"),

      iban(R"re(\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,3})?\b)re"),
      bicLabel(
          R"re((?i)\b(?:BIC|SWIFT)(?:\s*[/-]?\s*(?:BIC|SWIFT|code))?(?:\s*\((?:BIC|SWIFT)\))?[\s.:-]*([A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b)re"),
      bicFrei(R"re(\b([A-Z]{4}([A-Z]{2})[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b)re"),
      skontoProzent(R"re((?i)(\d{1,2}(?:[,.]\d{1,2})?)\s*%\s*skonto)re"),
      skontoBetrag(R"re((?i)skonto\s*:?\s*([\d.]+,\d{2}))re"),
      skontoZahlbetrag(R"re((?i)zahlbetrag\s*:?\s*([\d.]+,\d{2}))re"),
      faelligLabel(mitBegriffen(R"re((?i)(@Faelliglabel@)\s*(@Fristvorsatz@)?\s*:?\s*)re")),

      rechenNetto(begriff(Begriff::Netto).alternation()),
      rechenSteuer(begriff(Begriff::Steuer).alternation()),
      rechenBrutto(begriff(Begriff::Brutto).alternation()),
      rechenEnthalten(begriff(Begriff::Enthalten).alternation()),
      rechenAbzug(begriff(Begriff::Abzug).alternation()),
      rechenZwischen(begriff(Begriff::Zwischensumme).alternation()),
      rechenWort(mitBegriffen("@Netto@|@Steuer@|@Brutto@|@Enthalten@|@Abzug@|@Zwischensumme@")),
      monate{{"januar", 1},   {"februar", 2},   {"märz", 3},     {"maerz", 3},  {"april", 4},
             {"mai", 5},      {"juni", 6},      {"juli", 7},     {"august", 8}, {"september", 9},
             {"oktober", 10}, {"november", 11}, {"dezember", 12}, {"jänner", 1},  {"jän", 1},
             {"mär", 3},      {"mrz", 3},       {"okt", 10},     {"dez", 12}, {"january", 1},   {"february", 2},
             {"march", 3},    {"may", 5},       {"june", 6},     {"july", 7},   {"october", 10},
             {"december", 12}, {"jan", 1},      {"feb", 2},      {"mar", 3},    {"apr", 4},
             {"jun", 6},      {"jul", 7},       {"aug", 8},      {"sep", 9},    {"sept", 9},
             {"oct", 10},     {"nov", 11},      {"dec", 12},
             {"janvier", 1},  {"janv", 1},      {"février", 2},  {"fevrier", 2}, {"févr", 2},
             {"mars", 3},     {"avril", 4},     {"avr", 4},      {"juin", 6},    {"juillet", 7},
             {"juil", 7},     {"août", 8},      {"aout", 8},     {"septembre", 9}, {"octobre", 10},
             {"novembre", 11}, {"décembre", 12}, {"decembre", 12}, {"déc", 12},
             // Dutch and Italian, as invoices from there name the months.
             {"januari", 1},  {"februari", 2},  {"maart", 3},    {"mei", 5},     {"augustus", 8},
             {"gennaio", 1},  {"febbraio", 2},  {"marzo", 3},    {"aprile", 4},  {"maggio", 5},
             {"giugno", 6},   {"luglio", 7},    {"agosto", 8},   {"settembre", 9}, {"ottobre", 10},
             {"dicembre", 12}},
      laender{{"deutschland", "DE"}, {"germany", "DE"},     {"österreich", "AT"}, {"austria", "AT"}, {"schweiz", "CH"},
              {"switzerland", "CH"}, {"niederlande", "NL"}, {"frankreich", "FR"}, {"italien", "IT"}, {"belgien", "BE"},
              {"luxemburg", "LU"},   {"polen", "PL"},       {"dänemark", "DK"},
              // As invoices from abroad name the countries.
              {"france", "FR"},      {"allemagne", "DE"},   {"autriche", "AT"},   {"suisse", "CH"},
              {"belgique", "BE"},    {"belgium", "BE"},     {"belgië", "BE"},     {"luxembourg", "LU"},
              {"italia", "IT"},      {"italy", "IT"},       {"italie", "IT"},     {"svizzera", "CH"},
              {"nederland", "NL"},   {"netherlands", "NL"}, {"pays-bas", "NL"},   {"spain", "ES"},
              {"españa", "ES"},      {"espagne", "ES"},     {"spanien", "ES"},    {"united kingdom", "GB"},
              {"royaume-uni", "GB"}, {"großbritannien", "GB"}},
      kennungenAehnlich(R"re(\b(?:DE|OE|0E|D E)\s?([0-9OoQDIl|ZzSsGbBg]{3})\s?([0-9OoQDIl|ZzSsGbBg]{3})\s?([0-9OoQDIl|ZzSsGbBg]{3,4})\b)re"),
      kopfBetragArtig(R"re(^\d+[.,]\d{2}$)re"),
      kopfHinweis(mitBegriffen(R"re((?i)(@Kleinunternehmer@))re")),
      kopfSteuerbefreit(mitBegriffen(
          R"re((?i)((?:§|\$|\b[58s])\s*4\s*(nr\.?|ziff(er|\.)?)\s*\d+\s*\w?\b.{0,20}ustg|von der (umsatzsteuer|mehrwertsteuer) befreit|umsatzsteuerbefreit|umsatzsteuerfrei|@SteuerfreieGebuehren@))re")),
      kopfSelbstabrechnung(mitBegriffen(R"re((?i)(@Selbstabrechnung@))re")),
      spaltenText(mitBegriffen(R"re((?i)^(@Textspalte@)$)re")),
      spaltenBetrag(mitBegriffen(R"re((?i)^(@Betragsspalte@)$)re")),
      spaltenBasis(R"re(^(1|10|100|1000|10000)$)re"),
      spaltenKurz(R"re(^[\p{Latin}\p{Greek}\p{Cyrillic}µ][\p{Latin}\p{Greek}\p{Cyrillic}µ.²³]{0,11}(?:[-/][\p{Latin}\p{Greek}\p{Cyrillic}µ][\p{Latin}\p{Greek}\p{Cyrillic}µ.²³]{0,7})?$)re"),
      spaltenHinten(R"re(^(.+?),?\s+(\d+(?:,\d+)?)\s*(\S*)\s+(?:à|a|je|x|×|&|ä)\s+(\d{1,3}(?:\.\d{3})*,\d{2})\s*(?:€|EUR)?$)re"),
      spaltenVorn(R"re(^(\d+(?:,\d+)?)\s*(\S*)\s+(?:x\s+|×\s+)?(.+?)\s+(?:à|je|a|&|ä)\s+(\d{1,3}(?:\.\d{3})*,\d{2})\s*(?:€|EUR)?$)re"),
      steuernSteuerName(mitBegriffen(R"re((?i)^(@Steuername@)$)re")),
      steuernProzent(R"re((\d{1,2}(?:[.,]\d{1,2})?)\s?%)re"),
      summenAngefangen(R"re(\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{1,4}){0,7}$)re"),
      summenAehnlich(R"re(\bDE[0-9OQDILZSGB|]{2,3}(?:[\s.-]?[0-9OQDILZSGB|]{4}){4}[\s.-]?[0-9OQDILZSGB|]{2}\b)re"),
      summenFrist(mitBegriffen(R"re((?i)^(?:(?:@Innerhalb@)\s+(?:von\s+)?)?(\d{1,3})\s+(?:@Tagewort@)\b)re")),
      tabelleSatzVorn(R"re(^[-−]?\d{1,2}(?:[.,]\d{1,2})?\s?%\s+)re"),
      tabelleStrichpunkt(R"re(^(\d{1,3}(?:\.\d{3})*)[;:](\d{2})(\s?(?:€|EUR))?$)re"),
      tabelleOhneKomma(R"re(^(\d+)(\d{2})(\s?(?:€|EUR))?$)re"),
      tabelleNummer(R"re(^\d{1,3}(?:\.\d{1,3}){0,2}\.?\s+)re"),
      tabelleRe(mitBegriffen(R"re((?i)^(?:@Summenvorsatz@)\s+(.{3,80}?)\s*:?$)re")),
      tabelleRe2(R"re((?i)^(?:brutto|netto|listen|einzel|grund)?preis(?:basis|einheit)?\s*:|^(?:artikel|positions)(?:rabatt|abschlag|zuschlag)\s*\d*\s*:|^(?:abschlag|zuschlag|basis)\s*:|^rabatt\s*:\s*[-−]?[\d.,]+\s*(?:€|eur))re"),
      tabelleErgaenzung(mitBegriffen(R"re((?i)^(?:@Ergaenzungswort@)(?:\s|$))re")),
      tabelleArtikelZeile(mitBegriffen(R"re((?i)^(?:@Artikelnummerlabel@)\s*:?\s*([A-Z0-9][A-Za-z0-9\-/.]*\d[A-Za-z0-9\-/.]*)$)re")),
      wertpaareKlammer(R"re(\s*\([^)]*\))re"),
      wertpaareVorsatz(mitBegriffen(R"re((?i)^(@Angabenwort@)\s+(@Angabenbindewort@)\s+)re")),
      wertpaareZahl(R"re(^([-−–]?\d+(?:,\d+)?)\s?(?:EUR|€)?$)re"),
      wertpaareNameLabel(mitBegriffen(R"re(^(@LabelName@)$)re")),
      wertpaareUstLabel(mitBegriffen(R"re(^(@LabelUstId@)$)re")),
      wertpaareSteuerLabel(mitBegriffen(R"re(^(@LabelSteuernummer@)$)re")),
      wertpaareKennung(R"re(^[A-Z]{2}[A-Z0-9 ]*[0-9][A-Z0-9./\- ]{0,24}$)re"),
      wertpaareAnschriftLabel(mitBegriffen(R"re(^(@LabelAnschrift@)$)re")),
      wertpaareStrasseLabel(mitBegriffen(R"re(^(@LabelStrasse@)$)re")),
      wertpaarePlzLabel(mitBegriffen(R"re(^(@LabelPlz@)$)re")),
      wertpaareOrtLabel(mitBegriffen(R"re(^(@LabelOrt@)$)re")),
      wertpaarePlzOrtLabel(mitBegriffen(R"re(^(@LabelPlz@)\s*[/,]?\s*ort$)re")),
      wertpaareLandLabel(mitBegriffen(R"re(^(@LabelLand@)$)re")),
      wertpaareLandCode(R"re(^[A-Z]{2}$)re"),
      wertpaareAnfang(R"re((?i)^pos(ition|\.)?\s*(nr\.?\s*)?(\d{1,4}\b.*|:\s*\S.*)$)re"),
      wertpaareEnde(mitBegriffen(R"re(^(@Wertpaarende@))re")),
      wertpaareBekannt(mitBegriffen(R"re(^(@LabelBekannt@)$)re")),
      wertpaareMenge(mitBegriffen(R"re(^(@LabelMenge@)$)re")),
      wertpaareEinheit(mitBegriffen(R"re(^(@LabelEinheit@)$)re")),
      wertpaarePreis(mitBegriffen(R"re(^(@LabelPreis@)$)re")),
      wertpaareNetto(mitBegriffen(R"re(^(@LabelNetto@)$)re")),
      wertpaareName(mitBegriffen(R"re(^(@LabelBezeichnung@)$)re")),
      wertpaareText(mitBegriffen(R"re(^(@LabelBeschreibung@)$)re")),
      wertpaareArtikel(mitBegriffen(R"re(^(@LabelArtikelnummer@)$)re")),
      wertpaareSatz(mitBegriffen(R"re(^(@LabelSteuersatz@)$)re")),
      wertpaareAnfangLabel(mitBegriffen(R"re((?i)^(@LabelPosition@)\s*:$)re")),
      wertpaareNummer(R"re(^\d{1,4}(\.\d{1,3})*$)re"),
      wertpaarePositionenTitel(mitBegriffen(R"re(^(@TitelPositionen@)$)re")),
      wertpaareNurNummer(R"re(^\d{1,4}$)re"),
      wertpaareBuchstabe(R"re(\pL)re"),
      wertpaareTitel(mitBegriffen(R"re(^(@Summentitel@)\b)re")),
      wertpaareSteuerSumme(mitBegriffen(R"re(^(@Summenwort@)\s+(der\s+|aller\s+)?(rechnungs)?(@Steuerwort@)(beträge)?$)re")),
      wertpaareTitel2(mitBegriffen(R"re(^(@Steueraufschluesselung@))re")),
      kopfFremdVorn(R"re(^(?:CHF|USD|GBP|S?Fr\.|US\$|\$|£)\s?([-−]?\d[\d.,'’ ]*\d)$)re"),
      kopfFremdHinten(R"re(^([-−]?\d[\d.,'’ ]*\d)\s?(?:CHF|USD|GBP|S?Fr\.|\$|£)$)re"),
      kopfFranken(R"re((?:^|[\s(])S?Fr\.\s?\d)re"),
      parteienBedienung(mitBegriffen(R"re((?i)^(@Bedienung@)\s*\S+$)re")),
      parteienStrasseUndPlz(R"re(^([^,]{3,60}?\d+\s?[A-Za-z]?),\s+((?:(?:D|DE)[-\s])?\d{4,5}\s+[^,]{2,40})$)re"),
      spaltenPauschalwort(mitBegriffen(R"re((?i)^(@Pauschalwort@|pschl\.?|[-–—]+)$)re")),
      spaltenBruch(R"re(^\d{1,2}(,\d{1,2})?/\d{1,3}$)re"),
      spaltenBuchstabennummer(R"re(^[a-z]\)$)re"),
      steuernWaehrung(R"re(\s*(\(€\)|\(eur\)|(in\s+)?(€|eur))$)re"),
      steuernGesamtSchlicht(R"re((?i)^gesamt\s*:?\s*(€|eur|euro)?$)re"),
      tabelleAngehaengt(R"re((\d+(?:,\d+)?)[.:;'’‘`´-]*(\pL{1,6}\.?|m[?*]))re"),
      tabelleZahlMitMarke(R"re((\d+(?:,\d+)?)[.:;'’‘`´]+)re"),
      tabelleSatz(R"re(\d{1,2}(?:[.,]\d{1,2})?(?:\s?%)?)re"),
      tabelleVollstaendig(R"re(^-?(\d{1,3}(\.\d{3})+|\d+),\d\d$)re"),
      tabellePreisJeMenge(mitBegriffen(R"re((?i)^(\d{1,3}(?:\.\d{3})*(?:,\d+)?|\d+(?:,\d+)?)\s*(ct|cent)?\s*(?:€|eur)?\s*(?:/|@Preisbasis@)\s*(\d{1,3}(?:\.\d{3})+|\d+)?\s*[\pL.²³]*$)re")),
      tabelleKlammerTitel(R"re(^\pL[\pL.]*\s*\(([^()]+)\)$)re"),
      tabellePreisJe(mitBegriffen(R"re((?i)^([-−]?\d{1,3}(?:\.\d{3})*(?:,\d+)?|[-−]?\d+(?:,\d+)?)\s*(?:€|eur)?\s*(?:/|@Preisbasis@)\s*([\pL.²³]+)$)re")),
      tabellePauschalwort(mitBegriffen(R"re((?i)^(@Pauschalwort@)$)re")),
      tabelleKlammerEnde(R"re(^(.*\S)\s+\(([^()]+)\)$)re"),
      tabelleSteuerschluessel(R"re((?:^|[^\pL\pN])[A-Z0-9]\s*=\s*(?:\d{1,2}(?:,\d{1,2})?\s?%|(?i:steuerfrei|frei|befreit)))re"),
      tabelleKundenArtikel(R"re((?i)^(?:ihre?|kunden)\s?-?\s?(?:artikel|art\.|material|mat\.|teile|sach)?\s?-?\s?(?:nr\.?|nummer)\s*:?\s*[A-Za-z0-9][A-Za-z0-9\-/.]*\d[A-Za-z0-9\-/.]*$)re"),
      tabelleFortsetzung(mitBegriffen(R"re((?i)^[-–—\s]*(@Fortsetzung@)\b.{0,24}?(seite|blatt|folgt|\.\.\.|…|$))re")),
      tabelleSchluesselTitel(mitBegriffen(R"re(^(@Schluesseltitel@)$)re")),
      tabelleWaehrung(R"re(\s*(€|eur)$)re"),
      parteienVertreten(mitBegriffen(R"re((?i)\bim\s+namen\s+und\s+(?:für|auf)\s+rechnung\s+(?:(?:der|des|von|unserer|unseres|unseren|unserem|dem)\s+)*(?:(?:@Vollmachtgeber@)\s+)?(\pL[^,;:()]{1,80}?)\s*(?:,|\(|;|$))re")),
      parteienAbkuerzung(R"re((?i)(?:^|[\s(])(?:\S*(?:str|nr)|[\pL]{1,3})\.$)re"),
      parteienPartikel(mitBegriffen(R"re(^(@Namenspartikel@)$)re")),
      spaltenMengeMitEinheit(R"re(^[-−]?\d{1,3}(?:\.\d{3})*(?:,\d+)?\s+[\p{Latin}\p{Greek}\p{Cyrillic}µ][\p{Latin}\p{Greek}\p{Cyrillic}µ.²³]{0,11}$)re"),
      tabelleNurBetrag(R"re(^[-−]?\d{1,3}(?:\.\d{3})*,\d{2}(?:\s?(?:€|EUR))?$)re"),
      tabelleStoerteil(R"re([.,:;_\-–—'‘’`´|~^°•·"“”„]{1,2})re"),
      tabelleTagOhneJahr(R"re(^\d{1,2}\.\d{1,2}\.$)re"),
      tabelleFussnote(R"re(\s+\*{1,3}$)re"),
      tabelleMasseinheit(R"re((^|\s)(\d+(?:,\d+)?)(mm|cm|km|m|m²|m³|ml|l|kg|g)(\s|$))re"),
      tabelleBetragMitSchluessel(R"re(^([-−]?\d{1,3}(?:\.\d{3})*,\d{2})([1-9])$)re"),
      tabelleTausenderKomma(R"re(^[-−]?\d{1,3}(?:,\d{3})+,\d{2}$)re"),
      tabelleHochZwei(R"re((^|[\s\d/x])((?:m|c|d|k)?m)(?:\?[’”]?|’\?|”|\})([\s,.;:)]|$))re"),
      tabelleHochZweiNachZahl(R"re((\d\s?)((?:m|c|d|k)?m)’([\s,.;:)]|$))re"),
      tabelleHochZweiKelvin(R"re((^|[\s\d])(W/m)(?:\?[’”]?|’\?|”|\})(K)([\s,.;:)]|$))re"),
      textGruppiert(R"re(^([-−–+]?(?:(?:€|EUR)\s?)?)(\d{1,3}(?:[ \x{00A0}\x{202F}]\d{3})+)(,\d{2}(?:\s?(?:EUR|€))?-?)$)re"),
      textSemikolon(R"re(^([-−]?(?:\d{1,3}(?:\.\d{3})+|\d+));(\d{2})(\s?(?:€|EUR))?$)re"),
      textLeer(R"re(^([-−]?(?:\d{1,3}(?:\.\d{3})+|\d+))(?: ,\s?|, )(\d{2})(\s?(?:€|EUR))?$)re"),
      textPunkt(R"re(^(\d{1,3}(?:\.\d{3})+)\.(\d{2})(\s?(?:€|EUR))?$)re"),
      textEuroAlsE(R"re(^([-−–+]?[\d.,' ]*\d[.,]\d{2,4})\s?e(-?)$)re"),
      rechenUmkehrWort(begriff(Begriff::Umkehr).alternation()),
      rechenUmkehr("(?:" + begriff(Begriff::Umkehr).alternation() + R"re()(?:sbetrag|betrag)?\s*(?:€|eur)?:?)re"),
      rechenSatzInKlammern(R"re(\([^()]*%[^()]*\))re"),
      rechenOhneSteuer(mitBegriffen(R"re(\b(ohne|nicht)\s+(@Steuerpflicht@))re")),
      rechenAbzugAmAnfang(mitBegriffen(R"re(^\s*(@AbzugVorn@)\s)re")),
      deutenLabelUndWert(R"re(^[^:]{2,40}:\s*(.+)$)re"),
      deutenGanzeZahl(R"re(^[-−]?\d+$)re"),
      deutenStrasseUndOrt(R"re(^(.+?),\s*((?:[A-Z]{1,2}-)?\d{4,5},?\s+\S.*)$)re"),
      deutenKommaHinterPlz(R"re(^((?:[A-Z]{1,2}-)?\d{4,5}),\s+)re"),
      deutenFeldmarke(R"re(^\s*\[[^\]\s]{1,5}\]\s*|\s*\[[^\]\s]{1,5}\]\s*$)re"),
      ocrWaehrungstitel(R"re(^(?:(\pL[\pL./-]*\p{Lu})[pe]{1,2}€[pe]?|(\pL[\pL./-]*)€[pe])$)re"),
      ocrWaehrungAlsBuchstabe(mitBegriffen(R"re(^(@Preistitel@)[eEcC]$)re")),
      ocrMengeMitWort(R"re(^(\d{1,4}(?:,\d{1,3})?)((?:[A-Z]|Ä|Ö|Ü)(?:[a-zß]|ä|ö|ü){2,}\.?)$)re"),
      ocrPreisMitA(R"re(^[Aa&@]((?:\d{1,3}(?:\.\d{3})+|\d+),\d{2}(?:€)?)$)re") {}

namespace {

// Starts as a constant false before any constructor runs, so even an Ausdruck built during static
// initialisation can set it. Nothing resets it, and gebaut() is its one reader.
bool fehlerhaft = false;  // a pattern of the set is faulty (set while it is built)

// Separates building from access, so that the check runs once, after the last pattern and before
// anyone gets the reference.
const Muster& gebaut() {
  // The object is never deleted: references from muster() stay valid until the process ends, even
  // for code that runs while static objects are being destroyed.
  auto* m = new Muster();
  // Checked after the whole constructor rather than at the first fault, so one run lists all the
  // faulty patterns of the set on stderr.
  if (fehlerhaft) std::abort();
  return *m;
}

}  // namespace

// The RE2 base is complete before the body runs, so *this can already be checked as a finished
// pattern. A fault neither throws nor aborts here; it is printed and remembered, and construction
// goes on with the next pattern. An Ausdruck built after gebaut() has read the flag therefore
// still reports its fault but does not stop the process.
Ausdruck::Ausdruck(const std::string& muster) : RE2(muster) {
  const std::string f = musterFehler(*this);
  if (f.empty()) return;
  // Prints the pattern as RE2 received it, with the word lists already filled in, so the text can
  // be much longer than the one written in the constructor.
  std::fprintf(stderr, "erkennung: Muster %s: %s\n", muster.c_str(), f.c_str());
  fehlerhaft = true;
}

// Does for a ready list of patterns what Ausdruck and gebaut() do for the set: report each fault,
// then abort if there was one. It keeps its own result and leaves fehlerhaft alone. The pointers
// must not be null, since each is dereferenced; an empty list passes.
void musterPruefen(const std::vector<const RE2*>& alle) {
  bool gut = true;
  for (const RE2* re : alle) {
    const std::string f = musterFehler(*re);
    if (!f.empty()) std::fprintf(stderr, "erkennung: Muster %s: %s\n", re->pattern().c_str(), f.c_str());
    // The check has already run above, so the short-circuit of && skips no pattern; once false,
    // gut stays false to the end of the list.
    gut = gut && f.empty();
  }
  // abort() runs no destructors and need not flush buffered streams. The messages go to stderr,
  // which is not fully buffered, so they are not held back until a flush that would never come.
  if (!gut) std::abort();
}

// Returns an empty string for a usable pattern and otherwise the reason, so callers test with
// empty(). Two things count as a fault: RE2 could not compile the pattern, or its compiled program
// exceeds MusterBudget. Long word lists and counted repeats such as {2,70} enlarge the program, so
// a pattern can go over the budget through a new term alone, without its own text changing.
std::string musterFehler(const RE2& re) {
  // Has to come first: for a pattern that failed to compile RE2 gives -1 as the program size,
  // which would pass the budget check below.
  if (!re.ok()) return re.error();
  // Both directions count because RE2 runs the forward program to find where a match ends and the
  // reverse one to find where it starts. Their sizes can differ clearly for the same pattern.
  const int vorwaerts = re.ProgramSize(), rueckwaerts = re.ReverseProgramSize();
  // The limit itself is still allowed; a fault begins one step above it, in either direction.
  if (vorwaerts <= MusterBudget && rueckwaerts <= MusterBudget) return "";
  // Names the larger of the two sizes, so 300 steps forward and 450 backward are reported as 450.
  // That is the number that has to come down.
  return "Programm mit " + std::to_string(std::max(vorwaerts, rueckwaerts)) + " Schritten über dem Budget von " +
         std::to_string(MusterBudget);
}

// The one access to the set. The result is const and shared by all callers, and RE2 allows
// matching on the same const object from several threads at once.
const Muster& muster() {
  // A local static is initialised exactly once, and threads arriving meanwhile wait for it.
  // Neither the Muster constructor nor anything it calls may therefore call muster(): entering the
  // same initialisation again is undefined behaviour.
  static const Muster& m = gebaut();
  return m;
}

// Moves the cost of compiling the patterns to a moment the caller chooses, instead of the first
// text examined, and lets a faulty pattern of the set stop the program there. It is not required
// for correctness, as muster() also builds the set on demand; further calls find it already built.
void MusterVorbereiten() {
  // The terms come first because the Muster constructor fills its patterns from them.
  begriffe();
  muster();
  tabellenMuster();
}

// Finds the first match at or after byte ab and returns its bounds and groups, or nullopt if there
// is none. Offsets count bytes from the start of text, not from ab and not in characters: in "für
// 12" the number starts at 5, because ü takes two bytes in UTF-8.
std::optional<Treffer> suchen(const RE2& re, std::string_view text, size_t ab) {
  // A start equal to the size is valid, since an empty match can still succeed at the very end.
  // alleSuchen() relies on this for its last step.
  if (ab > text.size()) return std::nullopt;
  // One slot more than there are groups, because slot 0 takes the whole match. The bounds further
  // down are computed from it.
  const int n = 1 + re.NumberOfCapturingGroups();
  std::vector<re2::StringPiece> teile(static_cast<size_t>(n));
  // The whole text is passed along with a start position instead of a shortened view. RE2 thus
  // still sees what stands before ab: ^ holds only at the real start of the text, and \b looks at
  // the preceding character. In "A12" with ab = 1, \b\d finds nothing, whereas a view cut to "12"
  // would match.
  if (!re.Match(re2::StringPiece(text.data(), text.size()), ab, text.size(), RE2::UNANCHORED, teile.data(), n)) {
    return std::nullopt;
  }
  Treffer t;
  t.gruppen.reserve(teile.size());
  for (const re2::StringPiece& s : teile) {
    // RE2 marks a group that took no part in the match with a null pointer, while a group that
    // matched empty text points into the text. Testing the length would mix up the two.
    if (s.data() == nullptr) {
      // The empty slot keeps index and group number equal. For "2024-03-05" datum fills groups 4
      // to 6 and leaves 1 to 3 unset, which shows which way of writing the date was found.
      t.gruppen.emplace_back(std::nullopt);
    } else {
      t.gruppen.emplace_back(std::string_view(s.data(), s.size()));
    }
  }
  // RE2 hands back views into the text it was given, so subtracting the pointers gives the offset.
  // With datum, "am 05.03.2024" yields anfang 3 and ende 13; ende is the first byte after the
  // match.
  t.anfang = static_cast<size_t>(teile[0].data() - text.data());
  t.ende = t.anfang + teile[0].size();
  return t;
}

// Collects the matches from left to right without overlap, empty ones included. With \d* the text
// "12a" gives three hits: "12" from 0 to 2, an empty one at 2 and another at 3, the end of the
// text. No hit gives an empty vector.
std::vector<Treffer> alleSuchen(const RE2& re, std::string_view text) {
  std::vector<Treffer> alle;
  size_t ab = 0;
  // The comparison includes the size so that an empty match at the end is still found. The loop
  // ends because ab grows in each round: by the match length, or by at least one byte after an
  // empty match.
  while (ab <= text.size()) {
    auto t = suchen(re, text, ab);
    if (!t) break;
    if (t->ende == t->anfang) {
      // An empty match: step over one whole character so as not to loop.
      size_t schritt = 1;
      // At the end of the text there is no byte to read. The step stays 1, which puts ab past the
      // size and ends the loop.
      if (t->ende < text.size()) {
        const auto b = static_cast<unsigned char>(text[t->ende]);
        // The first byte of a UTF-8 character tells its length: "ü" starts with 0xC3 and gives 2,
        // "€" starts with 0xE2 and gives 3. Stepping by single bytes would start the next search
        // in the middle of a character. If the text breaks off inside a character, ab lands beyond
        // the size and the loop ends.
        schritt = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      }
      ab = t->ende + schritt;
    } else {
      // Characters used up by one match are not available to the next. uhrzeit includes a
      // neighbouring character in its match, so "08:30 09:15" yields one hit: the first takes the
      // space that the second would need in front of it.
      ab = t->ende;
    }
    // Comes last because the hit is moved away here, and its bounds are needed above to set the
    // next start.
    alle.push_back(std::move(*t));
  }
  return alle;
}

// Tells whether a match begins at byte 0; it need not reach the end of the text. This also works
// for patterns without ^: steuernProzent is true for "19 % MwSt" and false for "MwSt 19 %", where
// the match starts at 5.
bool amAnfang(const RE2& re, std::string_view text) {
  auto t = suchen(re, text);
  // Comparing the first hit is enough, because RE2 returns the leftmost match: if one is possible
  // at 0, it is the one found. An empty match at 0 counts as well.
  return t && t->anfang == 0;
}

}  // namespace zelto::erkennung
