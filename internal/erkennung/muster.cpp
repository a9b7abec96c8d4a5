#include "internal/erkennung/muster.h"
#include "internal/erkennung/begriffe.h"
#include "internal/erkennung/tabellenmuster.h"
#include "internal/erkennung/vorbereiten.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zelto::erkennung {

std::string mitTitelwoertern(std::string_view muster) {
  std::string s(muster);
  const size_t stelle = s.find("@TITEL@");
  return stelle == std::string::npos ? s : s.replace(stelle, 7, begriff(Begriff::Titel).alternation());
}

Muster::Muster()
    : datum(
          R"re(\b(\d{1,2})\.\s?(\d{1,2})\.\s?(\d{4}|\d{2})\b|\b(\d{4})-(\d{2})-(\d{2})\b|\b(\d{1,2})(?:\.|er|st|nd|rd|th)?(?:\s?|-)((?i:Januar|Jänner|Februar|März|Maerz|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|January|February|March|May|June|July|October|December|Jan|Jän|Feb|Mär|Mrz|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Okt|Oct|Nov|Dez|Dec)|(?i:janvier|janv|février|fevrier|févr|mars|avril|avr|mai|juin|juillet|juil|août|aout|septembre|sept|octobre|oct|novembre|nov|décembre|decembre|déc|januari|februari|maart|mei|augustus|oktober|december|gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|dicembre))(?:\.?,?\s+|-)(\d{4})\b|\b(January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Oct|Nov|Dec)\.?\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+(\d{4})\b|\b(\d{2})/(\d{2})/(\d{4})\b|\b(\d{1,2})-(\d{1,2})-(\d{4})\b)re"),
      betrag(
          R"re(^(?:[-−–+]?\s?(?:(?:€|EUR)\s?)?|(?:€|EUR)\s?[-−–]\s?)(?:\d{1,3}(?:[.\s']\d{3})+|\d+)[.,]\d{2,4}(?:-?\s?(?:EUR|€))?-?$|^(?:[-−–+]?\s?(?:(?:€|EUR)\s?)?|(?:€|EUR)\s?[-−–]\s?)\d{1,3}(?:,\d{3})+\.\d{2}(?:-?\s?(?:EUR|€))?-?$|^(?:[-−–+]?\s?(?:€\s?)?|€\s?[-−–]\s?)\d{1,3}(?:[.']\d{3})*\s?(?:EUR|€)-?$)re"),
      nummer(R"re(^[A-Za-z0-9ÄÖÜäöü][A-Za-z0-9ÄÖÜäöü\-/._]*\d[A-Za-z0-9ÄÖÜäöü\-/._]*$)re"),
      zeitraumKurz(R"re(\b(\d{1,2})\.(\d{1,2})\.?\s*[-–]\s*(\d{1,2})\.(\d{1,2})\.(\d{4}|\d{2})\b)re"),

      nummerierung(R"re(^\d{1,2}\.\s*)re"),
      titel(mitTitelwoertern(
          R"re((?i)^(?:\d{1,2}\.\s*)?(storno\b(?:-?rechnung)?|@TITEL@|abrechnung)\b)re")),
      titelVorNummer(mitTitelwoertern(
          R"re((?i)^(?:@TITEL@)\s+((?-i:[A-Z]{1,4})\s\d[A-Za-z0-9\-/._]*|[A-Za-z]{0,4}[-/]?\d[A-Za-z0-9\-/._]*)(?:\s+(?:vom|von|du|del)\s*:?\s*(.*))?$)re")),
      titelAllein(mitTitelwoertern(R"re((?i)^(@TITEL@)(?:\s*\(\d{3}\)|\s+typ\s*\d{3})?$)re")),
      labelNummer(mitTitelwoertern(
          R"re((?i)^(rechnungs?[-.]?\s?(nr|nummer|no)\.?|(\d{1,2}\.\s*)?(@TITEL@|abrechnungs?|gesamtrechnung)\s*-?\s*(nr|nummer|no|n°)\.?|n°\s*(de\s+)?facture|num[ée]ro\s+de\s+facture|(kassen)?beleg-?\s?(nr|nummer)\.?|belegnummer|faktura-?\s?(nr|nummer)\.?|rechnungs?-?\s*/\s*beleg-?\s?(nr|nummer)\.?|auftrag\s*/\s*rechnung(s-?\s?(nr|nummer)\.?)?|(re|rg|rech|rechn)\.?\s?-?\s?(nr|nummer)\.?|vorgangs?-?\s?(nr|nummer)\.?|vorgang|(kassen)?bon-?\s?(nr|nummer)\.?|bonnummer|bon\b|beleg\b|folio(-?\s?(nr|nummer|no)\.?)?|quittungs?-?\s?(nr|nummer)\.?|gutschrifts?-?\s?(nr|nummer)\.?|invoice\s+(no|number)\.?|inv\.?\s?(no|nr)\.?|factuurnummer|factuurnr\.?|numero\s+(di\s+)?fattura|dokument-?\s?(nr|nummer)\.?|rechnung\s*:)\s*[:.#]?)re")),
      nummerImSatz(mitTitelwoertern(
          R"re((?i)(?:^|(\S+)\s+)(@TITEL@|rechnungs)[-\s]?(?:nr\.?|nummer|no\.)\s*:?\s*([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*))re")),
      labelDatum(
          R"re((?i)^(rechnungs-?\s?dat(?:um|\.)|(?:re|rg|rech|rechn)\.?\s?-?\s?datum|liefer(?:datum)?-?\s*(?:/|und)\s*rechnungsdatum|rechnungs-?\s*/\s*lieferdatum|beleg-?\s?datum|faktura-?\s?datum|gutschriftsdatum|ausstellungsdatum|invoice date|datum|date de (?:la )?facture|date d'émission|date of issue|issue date|factuurdatum|data\s+(?:della\s+)?fattura|date(?:\s*:|$))\s*[:.]?)re"),
      labelLeistung(
          R"re((?i)^(leistungsdatum(\s*/\s*-?zeitraum)?|leistungszeitraum|lieferdatum|liefertag|lieferung vom|leistung vom|leistungszeit|lieferzeitraum|abrechnungszeitraum|delivery date|date of (?:delivery|supply)|service (?:date|period)|date de livraison|date de (?:la )?prestation)\s*[:.]?)re"),
      labelKundennummer(
          R"re((?i)^(kunden\s?-?\s?(nr|nummer)\.?|kd\.?-?\s?nr\.?|ihre kundennummer|kundennr\.?|customer\s+(no|number)\.?)\s*[:.]?)re"),
      labelBestellnummer(
          R"re((?i)^(bestell-?\s?(nr|nummer)\.?|ihre bestellung( nr\.?)?|ihre bestell-?\s?(nr|nummer)\.?|bestellreferenz|ihr auftrag|auftrags-?\s?(nr|nummer)\.?|po number|your order( no\.?| number)?|order (no|number)\.?|purchase order( no\.?| number)?|votre commande|référence commande)\s*[:.]?)re"),
      labelAuftrag(R"re((?i)^(auftrag\s?-?\s?(nr|nummer)\.?|unsere?\s+auftrags?-?\s?(nr|nummer)\.?)\s*[:.]?)re"),
      labelErsatznummer(mitBegriffen(R"re((?i)^(?:@Ersatznummerlabel@)\s*[:.#]?)re")),
      labelBezug(
          R"re((?i)^(bezug auf (beleg|rechnung)|bezug|ursprungsrechnung|zu rechnung|korrektur zu(r)? rechnung|storno zu(r)? rechnung|berichtigt rechnung)\s*(nr\.?)?\s*[:.]?)re"),
      labelLeitweg(R"re((?i)^(leitweg-?\s?id|leitweg-?\s?(nummer|nr\.?)|leitweg|käuferreferenz|buyer reference)\s*[:.]?)re"),
      leitwegForm(R"re(^\d{2,12}(-[A-Za-z0-9]{1,30})?-\d{2}$)re"),
      labelWaehrung(R"re((?i)^(währung|waehrung|currency)\s*[:.]?)re"),
      waehrungsCode(R"re(^[A-Z]{3}$)re"),
      bezugImText(
          R"re((?i)(?:korrektur zur|storno zur|zur|zu der|gemäß|berichtigt die|zu)\s+rechnung\s+(?:nr\.?\s*)?([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)(?:\s+vom\s+(\S+))?|rechnung\s+([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)\s+vom\s+(\S+)|anzahlung\s+gemäß\s+([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)(?:\s+vom\s+(\S+))?|(?:teil|abschlags|anzahlungs)rech(?:nung|\.)?\s+(?:nr\.?:?\s*)?([A-Za-z0-9][A-Za-z0-9\-/._]*\d[A-Za-z0-9\-/._]*)\s+vom:?\s*(\S+))re"),

      verkaeuferLabel(
          R"re((?i)^(rechnungs)?(aussteller|steller)|^verkäufer|^lieferant|^leistende[rs]?\b|^absender|^auftragnehmer)re"),
      kaeuferLabel(mitBegriffen(
          R"re((?i)^(rechnungs)?empfänger|^käufer|^kunde\b|^leistungsempfänger|^rechnungsadresse|^rechnungsanschrift|^auftraggeber|^bill(?:ed)?\s+to\b|^invoice\s+to\b|^(?:@Kaeuferlabel@)\b)re")),
      vonLabel(R"re((?i)^(?:rechnung\s+)?von\s*:?$)re"),
      anLabel(R"re((?i)^(?:rechnung\s+)?an\s*:?$)re"),
      lieferLabel(
          R"re((?i)^(?:liefer(?:an)?schrift|lieferadresse|versand(?:adresse|anschrift)|lieferung an|warenempfänger|adresse de livraison|delivery address|ship(?:ping)?\s+(?:to|address)|deliver\s+to)\s*:?$)re"),
      absenderzeile(R"re(^(.{2,70}?)\s+[-–·|•*]\s+(.{3,60}?)\s+[-–·|•*]\s+(?:(?:D|DE)[-\s])?(\d{4,5})\s+(\pL.{1,39})$)re"),
      absenderzeileKomma(R"re(^(.{2,70}),\s+([^,]{3,60}),\s+(?:(?:D|DE)[-\s])?(\d{4,5})\s+(\pL[^,]{1,39})$)re"),
      anrede(R"re((?i)^(firma|fa\.|herrn?|frau|fam\.?|familie|eheleute|an|an die|an den|an das)$)re"),
      strasse(
          R"re((?i)(str\.|straße|strasse|weg|allee|platz|ring|gasse|damm|ufer|chaussee|markt|postfach|\d+\s?[a-z]?$|^\d+\s?[a-z]?,?\s+(?:rue|avenue|boulevard|chemin|place|allée|impasse|route|quai|camino|calle|via|road|street|lane)\b|^\d+[a-z]?\s+\pL[\pL .'-]*\s(?:road|street|lane|drive|way|avenue|boulevard|court|place|square|terrace)$))re"),
      zuHaenden(R"re((?i)^(z\.\s?hd\.?|zu händen|attn\.?|c/o|abt\.|abteilung|herrn?|frau)\b)re"),
      plzOrt(R"re(^(?:(D|DE|A|AT|CH)[-\s])?(\d{4,5})\s+(\pL[\pL\pN_ .()/'-]+)$)re"),
      email(R"re([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})re"),
      telefonLabel(mitBegriffen(
          R"re((?i)(?:^|[\s,;(/])(?:@Telefonlabel@|(?:service-?)?hotline|kundenservice|kundendienst)\.?(?:\s*-?\s*nr\.?)?\s*[:.]?\s*(\+?\(?\d[\d ()/.-]{4,}\d))re")),
      telefonKurz(R"re(^T\s*[:.]?\s*(\+?\(?\d[\d ()/.-]{4,}\d)$)re"),
      telefonLabelAllein(mitBegriffen(R"re((?i)^(?:@Telefonlabel@|t)\.?(?:\s*-?\s*nr\.?)?\s*:?$)re")),
      zahlungsempfaenger(R"re((?i)^(zahlungsempfänger|kontoinhaber|empfänger der zahlung)\s*[:.]?)re"),
      ortDatum(R"re(^[A-ZÄÖÜ][\wÄÖÜäöüß .()/-]{1,40},\s*(?:(?:den|am)\s+)?(\d{1,2}\.\s?\d{1,2}\.\s?\d{2,4}|\d{1,2}\.?\s?\p{Latin}{3,10}\.?\s+\d{4}|\d{1,2}-\d{1,2}-\d{4})$)re"),
      ortDatumMitRest(R"re(^(.{2,45}?,\s*(?:(?:den|am)\s+)?\d{1,2}\.\s?\d{1,2}\.\s?\d{4})\s+\S)re"),
      uhrzeit(R"re((?:^|[^\d:.,])(?:[01]?\d|2[0-3]):[0-5]\d(?::[0-5]\d)?(?:$|[^\d:]))re"),
      datumSchraeg(R"re(\b(\d{2})/(\d{2})/(\d{4})\b)re"),
      verkaeuferBlock(mitBegriffen(
          R"re((?i)^(?:@Verkaeuferrolle@|@Verkaeuferkopf@)(?:(?:\s*[/&,]\s*|\s+und\s+)(?:@Verkaeuferrolle@))*\s*(?::\s*(.*))?$)re")),
      kaeuferBlock(mitBegriffen(
          R"re((?i)^(?:@Kaeuferlabel@|@Kaeuferrolle@|@Kaeuferkopf@)(?:(?:\s*[/&,]\s*|\s+und\s+)(?:@Kaeuferrolle@))*\s*(?::\s*(.*))?$)re")),

      nameLabel(R"re((?i)^(?:name|firma|firmenname|unternehmen|name\s*/\s*firma)\s*:\s*(.*)$)re"),
      anschriftLabel(R"re((?i)^(?:anschrift|adresse|postanschrift|straße|strasse|plz\s*/\s*ort|ort|land)\s*:\s*(.*)$)re"),
      wertLabel(R"re(^[^:\d]{2,40}:\s*(.*)$)re"),
      rechtsform(mitBegriffen(
          R"re((?i)(?:\b(?:gmbh|ggmbh|ag|kg|ohg|gbr|ug|se|kgaa|mbh|mbb|partg|ltd|plc|dac|inc|sarl|sas|bv|llc)|\be\.\s?[kv]\.|\(haftungsbeschränkt\)|\bco\.\s?kg|(?:^|\s)(?:@RechtsformAusland@))\.?$)re")),
      abteilung(
          R"re((?i)^(?:einkauf|buchhaltung|verwaltung|rechnungseingang|rechnungsprüfung|kreditoren\w*|finanz\w*|controlling|haustechnik|geschäftsleitung|zentrale|abteilung\b|abt\.|bereich\b|standort\b|filiale\b|niederlassung\b))re"),
      ustIdNr(
          R"re(\b(DE)(?:\s?[-–]\s?|\s)?(\d{3})[\s-]?(\d{3})[\s-]?(\d{3})\b|\b(ATU[\s-]?\d{4}\s?\d{4}|FR[0-9A-Z]{2}\d{9}|NL\d{9}B\d{2}|BE0?\d{9,10}|IT\d{11}|ES[0-9A-Z]\d{7}[0-9A-Z]|PL\d{10}|LU\d{8}|DK\d{8}|CZ\d{8,10}|GB\d{9}(?:\d{3})?|IE\d{7}[A-W][A-IW]?|IE\d[A-Z+*]\d{5}[A-W])\b)re"),
      steuernummer(R"re(\b(?:\d{2,3}/\d{3}/\d{4,5}|\d{3}/\d{4}/\d{4})\b)re"),

      iban(R"re(\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){3,7}(?:\s?[A-Z0-9]{1,3})?\b)re"),
      bic(R"re((?i)\b(?:BIC|SWIFT)[\s.:-]*([A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b)re"),
      bicLabel(
          R"re((?i)\b(?:BIC|SWIFT)(?:\s*[/-]?\s*(?:BIC|SWIFT|code))?(?:\s*\((?:BIC|SWIFT)\))?[\s.:-]*([A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b)re"),
      bicFrei(R"re(\b([A-Z]{4}([A-Z]{2})[A-Z0-9]{2}(?:[A-Z0-9]{3})?)\b)re"),
      skontoProzent(R"re((?i)(\d{1,2}(?:[,.]\d{1,2})?)\s*%\s*skonto)re"),
      skontoBetrag(R"re((?i)skonto\s*:?\s*([\d.]+,\d{2}))re"),
      skontoZahlbetrag(R"re((?i)zahlbetrag\s*:?\s*([\d.]+,\d{2}))re"),
      faelligLabel(
          R"re((?i)(fälligkeitsdatum|fällig(?:keit)?|zahlbar|zahlungsziel|due date|payment due|payable by|payment terms|date d'échéance|échéance|(?:überweisen|begleichen)[^.\d]{0,40}?\bbis(?:\s+zum)?)\s*(bis\s+(?:zum|spätestens)|bis|am|zum|spätestens)?\s*:?\s*)re"),

      rechenNetto(begriff(Begriff::Netto).alternation()),
      rechenSteuer(begriff(Begriff::Steuer).alternation()),
      rechenBrutto(begriff(Begriff::Brutto).alternation()),
      rechenEnthalten(begriff(Begriff::Enthalten).alternation()),
      rechenAbzug(begriff(Begriff::Abzug).alternation()),
      rechenZwischen(begriff(Begriff::Zwischensumme).alternation()),
      rechenWort(begriff(Begriff::Netto).alternation() + "|" + begriff(Begriff::Steuer).alternation() + "|" +
                 begriff(Begriff::Brutto).alternation() + "|" + begriff(Begriff::Enthalten).alternation() + "|" +
                 begriff(Begriff::Abzug).alternation() + "|" + begriff(Begriff::Zwischensumme).alternation()),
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
      kopfHinweis(R"re((?i)((?:§|\$|\b[58s])\s*19\s*(abs\.?\s*\d\s*)?ustg|kleinunternehmer))re"),
      kopfSteuerbefreit(mitBegriffen(
          R"re((?i)((?:§|\$|\b[58s])\s*4\s*(nr\.?|ziff(er|\.)?)\s*\d+\s*\w?\b.{0,20}ustg|von der (umsatzsteuer|mehrwertsteuer) befreit|umsatzsteuerbefreit|umsatzsteuerfrei|@SteuerfreieGebuehren@))re")),
      kopfSelbstabrechnung(
          R"re((?i)((?:§|\$)\s*14\s*abs(atz|\.)?\s*2\b.{0,20}ustg|gutschrift im sinne des|abrechnung durch den leistungsempf[äa]nger|gutschriftsverfahren|self[- ]billing|self[- ]billed|autofacturation))re"),
      spaltenText(R"re((?i)^(leistung(en)?|bezeichnung|beschreibung|position(en)?)$)re"),
      spaltenBetrag(R"re((?i)^(betrag|gesamt|summe|betrag\s*(€|eur)|gesamtpreis|preis\s*(€|eur)?)$)re"),
      spaltenBasis(R"re(^(1|10|100|1000|10000)$)re"),
      spaltenKurz(R"re(^[\p{Latin}\p{Greek}\p{Cyrillic}µ][\p{Latin}\p{Greek}\p{Cyrillic}µ.²³]{0,11}(?:[-/][\p{Latin}\p{Greek}\p{Cyrillic}µ][\p{Latin}\p{Greek}\p{Cyrillic}µ.²³]{0,7})?$)re"),
      spaltenHinten(R"re(^(.+?),?\s+(\d+(?:,\d+)?)\s*(\S*)\s+(?:à|a|je|x|×|&|ä)\s+(\d{1,3}(?:\.\d{3})*,\d{2})\s*(?:€|EUR)?$)re"),
      spaltenVorn(R"re(^(\d+(?:,\d+)?)\s*(\S*)\s+(?:x\s+|×\s+)?(.+?)\s+(?:à|je|a|&|ä)\s+(\d{1,3}(?:\.\d{3})*,\d{2})\s*(?:€|EUR)?$)re"),
      steuernSteuerName(R"re((?i)^(umsatzsteuer|mehrwertsteuer|mwst\.?|ust\.?|steuer|steuerart|bezeichnung)$)re"),
      steuernProzent(R"re((\d{1,2}(?:[.,]\d{1,2})?)\s?%)re"),
      summenAngefangen(R"re(\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{1,4}){0,7}$)re"),
      summenAehnlich(R"re(\bDE[0-9OQDILZSGB|]{2,3}(?:[\s.-]?[0-9OQDILZSGB|]{4}){4}[\s.-]?[0-9OQDILZSGB|]{2}\b)re"),
      summenFrist(R"re((?i)^(?:(?:innerhalb|within)\s+(?:von\s+)?)?(\d{1,3})\s+(?:tage?n?|days?|jours?)\b)re"),
      tabelleSatzVorn(R"re(^[-−]?\d{1,2}(?:[.,]\d{1,2})?\s?%\s+)re"),
      tabelleStrichpunkt(R"re(^(\d{1,3}(?:\.\d{3})*)[;:](\d{2})(\s?(?:€|EUR))?$)re"),
      tabelleOhneKomma(R"re(^(\d+)(\d{2})(\s?(?:€|EUR))?$)re"),
      tabelleNummer(R"re(^\d{1,3}(?:\.\d{1,3}){0,2}\.?\s+)re"),
      tabelleRe(R"re((?i)^(?:summe|zwischensumme|gesamt|summe für|summe der)\s+(.{3,80}?)\s*:?$)re"),
      tabelleRe2(R"re((?i)^(?:brutto|netto|listen|einzel|grund)?preis(?:basis|einheit)?\s*:|^(?:artikel|positions)(?:rabatt|abschlag|zuschlag)\s*\d*\s*:|^(?:abschlag|zuschlag|basis)\s*:|^rabatt\s*:\s*[-−]?[\d.,]+\s*(?:€|eur))re"),
      tabelleErgaenzung(R"re((?i)^(?:und|oder|bzw\.?|sowie|u\.|&)(?:\s|$))re"),
      tabelleArtikelZeile(R"re((?i)^(?:art(?:ikel)?\.?\s?-?\s?nr\.?|artikelnummer)\s*:?\s*([A-Z0-9][A-Za-z0-9\-/.]*\d[A-Za-z0-9\-/.]*)$)re"),
      wertpaareKlammer(R"re(\s*\([^)]*\))re"),
      wertpaareVorsatz(R"re((?i)^(informationen|angaben|daten)\s+(zum|zur|zu\s+den|über\s+den|des|der)\s+)re"),
      wertpaareZahl(R"re(^([-−–]?\d+(?:,\d+)?)\s?(?:EUR|€)?$)re"),
      wertpaareNameLabel(mitBegriffen(R"re(^(@LabelName@)$)re")),
      wertpaareUstLabel(R"re(^((umsatzsteuer|ust|mwst|vat)\.?[-\s]*(id|identifikations|ident)\.?[-\s]*(nr\.?|nummer|no\.?|number)?|vat[-\s]*(no\.?|number|reg\.?\s*no\.?)|uid[-\s]*(nr\.?|nummer)?)$)re"),
      wertpaareSteuerLabel(mitBegriffen(R"re(^(@LabelSteuernummer@)$)re")),
      wertpaareKennung(R"re(^[A-Z]{2}[A-Z0-9 ]*[0-9][A-Z0-9./\- ]{0,24}$)re"),
      wertpaareAnschriftLabel(mitBegriffen(R"re(^(@LabelAnschrift@)$)re")),
      wertpaareStrasseLabel(mitBegriffen(R"re(^(@LabelStrasse@)$)re")),
      wertpaarePlzLabel(mitBegriffen(R"re(^(@LabelPlz@)$)re")),
      wertpaareOrtLabel(mitBegriffen(R"re(^(@LabelOrt@)$)re")),
      wertpaarePlzOrtLabel(R"re(^(plz|postleitzahl)\s*[/,]?\s*ort$)re"),
      wertpaareLandLabel(mitBegriffen(R"re(^(@LabelLand@)$)re")),
      wertpaareLandCode(R"re(^[A-Z]{2}$)re"),
      wertpaareAnfang(R"re((?i)^pos(ition|\.)?\s*(nr\.?\s*)?(\d{1,4}\b.*|:\s*\S.*)$)re"),
      wertpaareEnde(R"re(^(informationen\s+zu|angaben\s+zu|gesamtbeträge|gesamtsummen|summen|rechnungs(summen|beträge)|beträge\b|umsatzsteuer|mehrwertsteuer|steueraufschlüsselung|aufschlüsselung|zahlungs|bankverbindung|bemerkung|rechnungsbegründende))re"),
      wertpaareBekannt(R"re(^(menge|anzahl|einheit|mengeneinheit|einzelpreis|preis pro einheit|stückpreis|nettopreis|gesamtpreis|nettobetrag|positionsbetrag|bezeichnung|beschreibung|artikelnummer|art\.?-?\s?nr\.?|steuersatz|umsatzsteuersatz)$)re"),
      wertpaareMenge(mitBegriffen(R"re(^(@LabelMenge@)$)re")),
      wertpaareEinheit(mitBegriffen(R"re(^(@LabelEinheit@)$)re")),
      wertpaarePreis(mitBegriffen(R"re(^(@LabelPreis@)$)re")),
      wertpaareNetto(mitBegriffen(R"re(^(@LabelNetto@)$)re")),
      wertpaareName(mitBegriffen(R"re(^(@LabelBezeichnung@)$)re")),
      wertpaareText(mitBegriffen(R"re(^(@LabelBeschreibung@)$)re")),
      wertpaareArtikel(mitBegriffen(R"re(^(@LabelArtikelnummer@)$)re")),
      wertpaareSatz(mitBegriffen(R"re(^(@LabelSteuersatz@)$)re")),
      wertpaareAnfangLabel(R"re((?i)^(pos(ition)?s?\.?([-\s]*(nr\.?|nummer))?|positionsnummer|lfd\.?\s?nr\.?|laufende\s+nummer)\s*:$)re"),
      wertpaareNummer(R"re(^\d{1,4}(\.\d{1,3})*$)re"),
      wertpaarePositionenTitel(mitBegriffen(R"re(^(@TitelPositionen@)$)re")),
      wertpaareNurNummer(R"re(^\d{1,4}$)re"),
      wertpaareBuchstabe(R"re(\pL)re"),
      wertpaareTitel(R"re(^(gesamtbeträge|gesamtsummen|summen|rechnungsbeträge|rechnungssummen|beträge)\b)re"),
      wertpaareSteuerSumme(R"re(^(summe|gesamt|gesamtbetrag|gesamtsumme|betrag)\s+(der\s+|aller\s+)?(rechnungs)?(umsatzsteuer|mehrwertsteuer|mwst\.?|ust\.?)(beträge)?$)re"),
      wertpaareTitel2(R"re(^(aufschlüsselung der (umsatzsteuer|mehrwertsteuer|steuern?|mwst\.?)|(umsatz|mehrwert)?steueraufschlüsselung|mwst\.?-?aufschlüsselung))re"),
      kopfFremdVorn(R"re(^(?:CHF|USD|GBP|S?Fr\.|US\$|\$|£)\s?([-−]?\d[\d.,'’ ]*\d)$)re"),
      kopfFremdHinten(R"re(^([-−]?\d[\d.,'’ ]*\d)\s?(?:CHF|USD|GBP|S?Fr\.|\$|£)$)re"),
      kopfFranken(R"re((?:^|[\s(])S?Fr\.\s?\d)re"),
      parteienBedienung(R"re((?i)^(hr\.|herr|fr\.|frau)\s*\S+$)re"),
      parteienStrasseUndPlz(R"re(^([^,]{3,60}?\d+\s?[A-Za-z]?),\s+((?:(?:D|DE)[-\s])?\d{4,5}\s+[^,]{2,40})$)re"),
      spaltenPauschalwort(R"re((?i)^(pauschal|pauschale|pausch\.?|psch\.?|pschl\.?|[-–—]+)$)re"),
      spaltenBruch(R"re(^\d{1,2}(,\d{1,2})?/\d{1,3}$)re"),
      spaltenBuchstabennummer(R"re(^[a-z]\)$)re"),
      steuernWaehrung(R"re(\s*(\(€\)|\(eur\)|(in\s+)?(€|eur))$)re"),
      steuernGesamtSchlicht(R"re((?i)^gesamt\s*:?\s*(€|eur|euro)?$)re"),
      tabelleAngehaengt(R"re((\d+(?:,\d+)?)[.:;'’‘`´-]*(\pL{1,6}\.?|m[?*]))re"),
      tabelleZahlMitMarke(R"re((\d+(?:,\d+)?)[.:;'’‘`´]+)re"),
      tabelleSatz(R"re(\d{1,2}(?:[.,]\d{1,2})?(?:\s?%)?)re"),
      tabelleVollstaendig(R"re(^-?(\d{1,3}(\.\d{3})+|\d+),\d\d$)re"),
      tabellePreisJeMenge(R"re((?i)^(\d{1,3}(?:\.\d{3})*(?:,\d+)?|\d+(?:,\d+)?)\s*(ct|cent)?\s*(?:€|eur)?\s*(?:/|je|pro|per)\s*(\d{1,3}(?:\.\d{3})+|\d+)?\s*[\pL.²³]*$)re"),
      tabelleKlammerTitel(R"re(^\pL[\pL.]*\s*\(([^()]+)\)$)re"),
      tabellePreisJe(R"re((?i)^([-−]?\d{1,3}(?:\.\d{3})*(?:,\d+)?|[-−]?\d+(?:,\d+)?)\s*(?:€|eur)?\s*(?:/|je|pro|per)\s*([\pL.²³]+)$)re"),
      tabellePauschalwort(R"re((?i)^(pauschal|pauschale|pausch\.?|psch\.?)$)re"),
      tabelleKlammerEnde(R"re(^(.*\S)\s+\(([^()]+)\)$)re"),
      tabelleSteuerschluessel(R"re(^[A-Z0-9]\s*=\s*\d{1,2}(?:,\d{1,2})?\s?%$)re"),
      tabelleKundenArtikel(R"re((?i)^(?:ihre?|kunden)\s?-?\s?(?:artikel|art\.|material|mat\.|teile|sach)?\s?-?\s?(?:nr\.?|nummer)\s*:?\s*[A-Za-z0-9][A-Za-z0-9\-/.]*\d[A-Za-z0-9\-/.]*$)re"),
      tabelleFortsetzung(R"re((?i)^[-–—\s]*(fortsetzung|weiter|bitte wenden)\b.{0,24}?(seite|blatt|folgt|\.\.\.|…|$))re"),
      tabelleSchluesselTitel(R"re(^(st\.?|schl\.?|schlüssel|kz\.?|kennz\.?|code|steuercode|warenwert|rabatt|nachlass)$)re"),
      tabelleWaehrung(R"re(\s*(€|eur)$)re"),
      parteienVertreten(R"re((?i)\bim\s+namen\s+und\s+(?:für|auf)\s+rechnung\s+(?:(?:der|des|von|unserer|unseres|unseren|unserem|dem)\s+)*(?:(?:eigentümer(?:in|s)?|auftraggeber(?:in|s)?|mandant(?:in|en)?|vermieter(?:in|s)?|kommittent(?:in|en)?|einliefer(?:in|ers|er)|firma|hersteller(?:in|s)?|verkäufer(?:in|s)?)\s+)?(\pL[^,;:()]{1,80}?)\s*(?:,|\(|;|$))re"),
      parteienAbkuerzung(R"re((?i)(?:^|[\s(])(?:\S*(?:str|nr)|[\pL]{1,3})\.$)re"),
      parteienPartikel(R"re(^(und|von|der|den|des|dem|zu|zum|zur|am|an|im|in|auf|mbH|&|\+)$)re"),
      spaltenMengeMitEinheit(R"re(^[-−]?\d{1,3}(?:\.\d{3})*(?:,\d+)?\s+[\p{Latin}\p{Greek}\p{Cyrillic}µ][\p{Latin}\p{Greek}\p{Cyrillic}µ.²³]{0,11}$)re"),
      tabelleMonat(R"re((?i)^(mon|mte?|mtl)\.$)re"),
      tabellePreisZelle(R"re(^(?:(?:á|à|a|je|zu|x|@)\s*)?(-?\d{1,3}(?:\.\d{3})*,\d{2,4})\s*(?:€|eur)?$)re"),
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
      rechenOhneSteuer(R"re(\b(ohne|nicht)\s+(ust\b\.?|mwst\.?|umsatzsteuer|mehrwertsteuer|steuerbar|steuerpflichtig))re"),
      rechenAbzugAmAnfang(R"re(^\s*(abzüglich|abzgl\.?|\./\.)\s)re"),
      deutenLabelUndWert(R"re(^[^:]{2,40}:\s*(.+)$)re"),
      deutenGanzeZahl(R"re(^[-−]?\d+$)re"),
      deutenStrasseUndOrt(R"re(^(.+?),\s*((?:[A-Z]{1,2}-)?\d{4,5},?\s+\S.*)$)re"),
      deutenKommaHinterPlz(R"re(^((?:[A-Z]{1,2}-)?\d{4,5}),\s+)re"),
      deutenFeldmarke(R"re(^\s*\[[^\]\s]{1,5}\]\s*|\s*\[[^\]\s]{1,5}\]\s*$)re"),
      ocrWaehrungstitel(R"re(^(?:(\pL[\pL./-]*\p{Lu})[pe]{1,2}€[pe]?|(\pL[\pL./-]*)€[pe])$)re") {}

std::vector<const RE2*> Muster::alle() const {
  return {&datum,
          &betrag,
          &nummer,
          &zeitraumKurz,
          &nummerierung,
          &titel,
          &titelVorNummer,
          &titelAllein,
          &labelNummer,
          &nummerImSatz,
          &labelDatum,
          &labelLeistung,
          &labelKundennummer,
          &labelBestellnummer,
          &labelAuftrag,
          &labelErsatznummer,
          &labelBezug,
          &labelLeitweg,
          &leitwegForm,
          &labelWaehrung,
          &waehrungsCode,
          &bezugImText,
          &verkaeuferLabel,
          &kaeuferLabel,
          &vonLabel,
          &anLabel,
          &lieferLabel,
          &absenderzeile,
          &absenderzeileKomma,
          &anrede,
          &strasse,
          &zuHaenden,
          &plzOrt,
          &email,
          &telefonLabel,
          &telefonKurz,
          &telefonLabelAllein,
          &zahlungsempfaenger,
          &verkaeuferBlock,
          &kaeuferBlock,
          &nameLabel,
          &anschriftLabel,
          &wertLabel,
          &rechtsform,
          &abteilung,
          &ortDatum,
          &ortDatumMitRest,
          &uhrzeit,
          &datumSchraeg,
          &ustIdNr,
          &steuernummer,
          &iban,
          &bic,
          &bicLabel,
          &bicFrei,
          &skontoProzent,
          &skontoBetrag,
          &skontoZahlbetrag,
          &faelligLabel,
          &rechenNetto,
          &rechenSteuer,
          &rechenBrutto,
          &rechenEnthalten,
          &rechenAbzug,
          &rechenZwischen,
          &rechenWort,
          &kennungenAehnlich,
          &kopfBetragArtig,
          &kopfHinweis,
          &kopfSteuerbefreit,
          &kopfSelbstabrechnung,
          &spaltenText,
          &spaltenBetrag,
          &spaltenBasis,
          &spaltenKurz,
          &spaltenHinten,
          &spaltenVorn,
          &steuernSteuerName,
          &steuernProzent,
          &summenAngefangen,
          &summenAehnlich,
          &summenFrist,
          &tabelleSatzVorn,
          &tabelleStrichpunkt,
          &tabelleOhneKomma,
          &tabelleNummer,
          &tabelleRe,
          &tabelleRe2,
          &tabelleErgaenzung,
          &tabelleArtikelZeile,
          &wertpaareKlammer,
          &wertpaareVorsatz,
          &wertpaareZahl,
          &wertpaareNameLabel,
          &wertpaareUstLabel,
          &wertpaareSteuerLabel,
          &wertpaareKennung,
          &wertpaareAnschriftLabel,
          &wertpaareStrasseLabel,
          &wertpaarePlzLabel,
          &wertpaareOrtLabel,
          &wertpaarePlzOrtLabel,
          &wertpaareLandLabel,
          &wertpaareLandCode,
          &wertpaareAnfang,
          &wertpaareEnde,
          &wertpaareBekannt,
          &wertpaareMenge,
          &wertpaareEinheit,
          &wertpaarePreis,
          &wertpaareNetto,
          &wertpaareName,
          &wertpaareText,
          &wertpaareArtikel,
          &wertpaareSatz,
          &wertpaareAnfangLabel,
          &wertpaareNummer,
          &wertpaarePositionenTitel,
          &wertpaareNurNummer,
          &wertpaareBuchstabe,
          &wertpaareTitel,
          &wertpaareSteuerSumme,
          &wertpaareTitel2,
          &kopfFremdVorn,
          &kopfFremdHinten,
          &kopfFranken,
          &parteienBedienung,
          &parteienStrasseUndPlz,
          &spaltenPauschalwort,
          &spaltenBruch,
          &spaltenBuchstabennummer,
          &steuernWaehrung,
          &steuernGesamtSchlicht,
          &tabelleAngehaengt,
          &tabelleZahlMitMarke,
          &tabelleSatz,
          &tabelleVollstaendig,
          &tabellePreisJeMenge,
          &tabelleKlammerTitel,
          &tabellePreisJe,
          &tabellePauschalwort,
          &tabelleKlammerEnde,
          &tabelleSteuerschluessel,
          &tabelleKundenArtikel,
          &tabelleFortsetzung,
          &tabelleSchluesselTitel,
          &tabelleWaehrung,
          &parteienVertreten,
          &parteienAbkuerzung,
          &parteienPartikel,
          &spaltenMengeMitEinheit,
          &tabelleMonat,
          &tabellePreisZelle,
          &tabelleNurBetrag,
          &tabelleStoerteil,
          &tabelleTagOhneJahr,
          &tabelleFussnote,
          &tabelleMasseinheit,
          &tabelleHochZwei,
          &tabelleHochZweiNachZahl,
          &tabelleHochZweiKelvin,
          &tabelleBetragMitSchluessel,
          &tabelleTausenderKomma,
          &textGruppiert,
          &textSemikolon,
          &textLeer,
          &textPunkt,
          &textEuroAlsE,
          &rechenUmkehrWort,
          &rechenUmkehr,
          &rechenSatzInKlammern,
          &rechenOhneSteuer,
          &rechenAbzugAmAnfang,
          &deutenLabelUndWert,
          &deutenGanzeZahl,
          &deutenStrasseUndOrt,
          &deutenKommaHinterPlz,
          &deutenFeldmarke,
          &ocrWaehrungstitel};
}

namespace {

const Muster& gebaut() {
  auto* m = new Muster();
  musterPruefen(m->alle());
  return *m;
}

}  // namespace

void musterPruefen(const std::vector<const RE2*>& alle) {
  bool gut = true;
  for (const RE2* re : alle) {
    const std::string f = musterFehler(*re);
    if (!f.empty()) std::fprintf(stderr, "erkennung: Muster %s: %s\n", re->pattern().c_str(), f.c_str());
    gut = gut && f.empty();
  }
  if (!gut) std::abort();
}

std::string musterFehler(const RE2& re) {
  if (!re.ok()) return re.error();
  const int vorwaerts = re.ProgramSize(), rueckwaerts = re.ReverseProgramSize();
  if (vorwaerts <= MusterBudget && rueckwaerts <= MusterBudget) return "";
  return "Programm mit " + std::to_string(std::max(vorwaerts, rueckwaerts)) + " Schritten über dem Budget von " +
         std::to_string(MusterBudget);
}

const Muster& muster() {
  static const Muster& m = gebaut();
  return m;
}

void MusterVorbereiten() {
  begriffe();
  muster();
  tabellenMuster();
}

std::optional<Treffer> suchen(const RE2& re, std::string_view text, size_t ab) {
  if (ab > text.size()) return std::nullopt;
  const int n = 1 + re.NumberOfCapturingGroups();
  std::vector<re2::StringPiece> teile(static_cast<size_t>(n));
  if (!re.Match(re2::StringPiece(text.data(), text.size()), ab, text.size(), RE2::UNANCHORED, teile.data(), n)) {
    return std::nullopt;
  }
  Treffer t;
  t.gruppen.reserve(teile.size());
  for (const re2::StringPiece& s : teile) {
    if (s.data() == nullptr) {
      t.gruppen.emplace_back(std::nullopt);
    } else {
      t.gruppen.emplace_back(std::string_view(s.data(), s.size()));
    }
  }
  t.anfang = static_cast<size_t>(teile[0].data() - text.data());
  t.ende = t.anfang + teile[0].size();
  return t;
}

std::vector<Treffer> alleSuchen(const RE2& re, std::string_view text) {
  std::vector<Treffer> alle;
  size_t ab = 0;
  while (ab <= text.size()) {
    auto t = suchen(re, text, ab);
    if (!t) break;
    if (t->ende == t->anfang) {
      // An empty match: step over one whole character so as not to loop.
      size_t schritt = 1;
      if (t->ende < text.size()) {
        const auto b = static_cast<unsigned char>(text[t->ende]);
        schritt = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      }
      ab = t->ende + schritt;
    } else {
      ab = t->ende;
    }
    alle.push_back(std::move(*t));
  }
  return alle;
}

bool amAnfang(const RE2& re, std::string_view text) {
  auto t = suchen(re, text);
  return t && t->anfang == 0;
}

}  // namespace zelto::erkennung
