// German explanations of checker messages: a table for the rules that occur
// most, fixed texts for kinds of messages recognised by their wording, the
// rule families, and a neutral text for everything else.
#include <map>

#include <re2/re2.h>

#include <optional>

#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

namespace {

// Short names for the two addressees, so that a row of the table ends in a single letter. R is the
// issuer of the invoice, as in BR-02, where a missing invoice number has to be entered.
constexpr std::string_view R = WerRechnungssteller;
// H is the maker of the invoicing program, as in BR-04, where the code of the invoice type is set
// by the program and not by the user.
constexpr std::string_view H = WerHersteller;

// One explanation as plain views, so that it can be constexpr and no text is copied until genau
// turns it into an Erklaerung. The views own nothing and have to point at string literals or other
// static text.
struct Regel {
  // The order counts: the rows give the four texts by position, and all have the same type, so two
  // swapped texts would compile and turn up in the wrong field. They are the title, the reason,
  // the remedy and who has to act.
  std::string_view Titel, Warum, Loesung, Wer;
};

// Copies a written explanation into owned strings and marks it as exact. It serves the rows of the
// table and the fixed kinds of messages further down. Fields not named here keep their defaults;
// for PDF messages, pdfMeldungErklaeren sets category, legal basis and consequence afterwards.
Erklaerung genau(const Regel& r) {
  return Erklaerung{.Titel = std::string(r.Titel),
                    .Warum = std::string(r.Warum),
                    .Loesung = std::string(r.Loesung),
                    .Wer = std::string(r.Wer),
                    .Genau = true};
}

// The counterpart of genau for texts that fit a whole group of messages. Genau is not set here, so
// the result does not claim to be written for this one rule. Titel and Warum are taken by value
// and moved, because some callers put them together at run time from a country, a family or a
// code; Loesung and Wer are fixed texts.
Erklaerung ungefaehr(std::string Titel, std::string Warum, std::string_view Loesung, std::string_view Wer) {
  return Erklaerung{.Titel = std::move(Titel),
                    .Warum = std::move(Warum),
                    .Loesung = std::string(Loesung),
                    .Wer = std::string(Wer)};
}

// Shared by rows whose remedy needs no detail of its own, such as BR-02 and BR-03. Long texts in
// the rows are split into neighbouring literals, which are joined without a separator, so the
// blank at the end of a piece belongs to the sentence.
constexpr std::string_view NeuEigenFremd =
    "Eigene Rechnung: ergänzen und neu erzeugen. Fremde Rechnung: beim Absender eine berichtigte Rechnung anfordern.";

// The explanations written for exactly one rule, keyed by its code in upper case.
const std::map<std::string, Regel, std::less<>>& tabelle() {
  // Built on the first call and only read afterwards, so references to it stay valid and threads
  // can share it. The transparent comparator allows a lookup with a string_view without making a
  // string. Keys have to be in the form that text::schluessel gives, or the row is not found. If a
  // key is entered twice, the map keeps the first row and drops the second silently. A row here
  // wins over whatever erklaerenRoh could read from the message text.
  static const std::map<std::string, Regel, std::less<>> t = {
      {"BR-01",
       {"Spezifikationskennung fehlt",
        "Jede E-Rechnung muss angeben, nach welcher Spezifikation sie erstellt wurde (BT-24, z. B. XRechnung 3.0 oder "
        "EN 16931). Ohne diese Kennung weiß das Empfangssystem nicht, welche Regeln gelten.",
        "Im Rechnungsprogramm das E-Rechnungsprofil korrekt einstellen und die Rechnung neu erzeugen.", H}},
      {"BR-02",
       {"Rechnungsnummer fehlt",
        "Die Rechnungsnummer (BT-1) ist eine Pflichtangabe nach § 14 Abs. 4 Satz 1 Nr. 4 UStG; sie muss die Rechnung "
        "einmalig kennzeichnen. Ohne sie ist die Rechnung nicht ordnungsgemäß.",
        NeuEigenFremd, R}},
      {"BR-03",
       {"Rechnungsdatum fehlt",
        "Das Ausstellungsdatum (BT-2) ist eine Pflichtangabe nach § 14 Abs. 4 Satz 1 Nr. 3 UStG und bestimmt u. a. den "
        "Zeitpunkt des Vorsteuerabzugs.",
        NeuEigenFremd, R}},
      {"BR-04",
       {"Rechnungsart fehlt",
        "Die Rechnungsart (BT-3, z. B. 380 Rechnung oder 381 Gutschrift) sagt dem Empfangssystem, wie der Beleg zu "
        "buchen ist. Das Feld wird vom Programm gesetzt, nicht vom Anwender.",
        "Das Rechnungsprogramm muss den Code der Rechnungsart schreiben; Rechnung neu erzeugen.", H}},
      {"BR-05",
       {"Währung fehlt",
        "Der Währungscode der Rechnung (BT-5, z. B. EUR) fehlt. Ohne ihn sind alle Beträge der Rechnung nicht "
        "eindeutig.",
        "Die Rechnungswährung im Rechnungsprogramm angeben und die Rechnung neu erzeugen.", R}},
      {"BR-06",
       {"Name des Verkäufers fehlt",
        "Der Name des Verkäufers (BT-27) ist nach § 14 Abs. 4 Satz 1 Nr. 1 UStG Pflicht: der vollständige Name des "
        "leistenden Unternehmers.",
        "Eigene Rechnung: Firmenname in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-07",
       {"Name des Käufers fehlt",
        "Der Name des Käufers (BT-44) ist nach § 14 Abs. 4 Satz 1 Nr. 1 UStG Pflicht: der vollständige Name des "
        "Leistungsempfängers.",
        "Eigene Rechnung: Namen des Kunden eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-08",
       {"Anschrift des Verkäufers fehlt",
        "Die Postanschrift des Verkäufers (BG-5) fehlt. Die vollständige Anschrift des leistenden Unternehmers ist "
        "nach § 14 Abs. 4 Satz 1 Nr. 1 UStG Pflicht.",
        "Eigene Rechnung: eigene Anschrift in den Stammdaten vervollständigen und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-09",
       {"Land des Verkäufers fehlt",
        "In der Anschrift des Verkäufers (BG-5) fehlt der Ländercode (BT-40, z. B. DE). Er gehört zur vollständigen "
        "Anschrift nach § 14 Abs. 4 Satz 1 Nr. 1 UStG.",
        "Eigene Rechnung: Land in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-10",
       {"Anschrift des Käufers fehlt",
        "Die Postanschrift des Käufers (BG-8) fehlt. Die vollständige Anschrift des Leistungsempfängers ist nach § 14 "
        "Abs. 4 Satz 1 Nr. 1 UStG Pflicht.",
        "Eigene Rechnung: Anschrift des Kunden vervollständigen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-11",
       {"Land des Käufers fehlt",
        "In der Anschrift des Käufers (BG-8) fehlt der Ländercode (BT-55, z. B. DE). Er gehört zur vollständigen "
        "Anschrift nach § 14 Abs. 4 Satz 1 Nr. 1 UStG.",
        "Eigene Rechnung: Land beim Kunden eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-12",
       {"Summe der Positionen fehlt",
        "Die Summe der Nettobeträge aller Positionen (BT-106) fehlt in den Rechnungssummen (BG-22). Sie ist Teil des "
        "Entgelts nach § 14 Abs. 4 Satz 1 Nr. 7 UStG.",
        "Das Rechnungsprogramm muss die Summenfelder vollständig schreiben; Rechnung neu erzeugen.", H}},
      {"BR-13",
       {"Gesamtbetrag ohne Steuer fehlt",
        "Der Rechnungsbetrag ohne Umsatzsteuer (BT-109) fehlt in den Rechnungssummen (BG-22). Er ist das Entgelt nach "
        "§ 14 Abs. 4 Satz 1 Nr. 7 UStG.",
        "Das Rechnungsprogramm muss die Summenfelder vollständig schreiben; Rechnung neu erzeugen.", H}},
      {"BR-14",
       {"Gesamtbetrag mit Steuer fehlt",
        "Der Rechnungsbetrag einschließlich Umsatzsteuer (BT-112) fehlt in den Rechnungssummen (BG-22).",
        "Das Rechnungsprogramm muss die Summenfelder vollständig schreiben; Rechnung neu erzeugen.", H}},
      {"BR-15",
       {"Zahlbetrag fehlt",
        "Der fällige Zahlbetrag (BT-115) fehlt in den Rechnungssummen (BG-22). Ohne ihn kann die Buchhaltung des "
        "Empfängers die Zahlung nicht vorbereiten.",
        "Das Rechnungsprogramm muss die Summenfelder vollständig schreiben; Rechnung neu erzeugen.", H}},
      {"BR-16",
       {"Keine Rechnungsposition",
        "Eine E-Rechnung braucht mindestens eine Rechnungsposition (BG-25). Ohne Position fehlen Menge und Art der "
        "Leistung nach § 14 Abs. 4 Satz 1 Nr. 5 UStG.",
        "Mindestens eine Position mit Bezeichnung, Menge und Preis erfassen und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-21",
       {"Positionsnummer fehlt",
        "Jede Rechnungsposition (BG-25) braucht eine Positionskennung (BT-126), damit sich Rückfragen und Gutschriften "
        "auf sie beziehen können.",
        "Das Rechnungsprogramm muss jede Position nummerieren; Rechnung neu erzeugen.", H}},
      {"BR-22",
       {"Menge fehlt",
        "Bei einer Rechnungsposition fehlt die in Rechnung gestellte Menge (BT-129). Menge bzw. Umfang der Leistung "
        "sind nach § 14 Abs. 4 Satz 1 Nr. 5 UStG Pflicht.",
        "Eigene Rechnung: Menge bei jeder Position eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-23",
       {"Mengeneinheit fehlt",
        "Bei einer Rechnungsposition fehlt die Einheit der Menge (BT-130, z. B. Stück oder Stunde). Erst mit ihr ist "
        "der Umfang der Leistung nach § 14 Abs. 4 Satz 1 Nr. 5 UStG bestimmt.",
        "Eigene Rechnung: Einheit bei jeder Position wählen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-24",
       {"Positionsbetrag fehlt",
        "Bei einer Rechnungsposition fehlt ihr Nettobetrag (BT-131). Er ist Teil des Entgelts nach § 14 Abs. 4 Satz "
        "1 Nr. 7 UStG.",
        "Das Rechnungsprogramm muss den Nettobetrag jeder Position schreiben; Rechnung neu erzeugen.", H}},
      {"BR-25",
       {"Bezeichnung der Leistung fehlt",
        "Bei einer Rechnungsposition fehlt der Artikelname (BT-153). Die handelsübliche Bezeichnung der Leistung ist "
        "nach § 14 Abs. 4 Satz 1 Nr. 5 UStG Pflicht.",
        "Eigene Rechnung: jede Position benennen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung anfordern.",
        R}},
      {"BR-26",
       {"Nettopreis fehlt",
        "Bei einer Rechnungsposition fehlt der Nettopreis des Artikels (BT-146), aus dem sich mit der Menge der "
        "Positionsbetrag ergibt.",
        "Eigene Rechnung: Einzelpreis bei jeder Position eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-27",
       {"Negativer Einzelpreis",
        "Der Nettopreis eines Artikels (BT-146) darf nicht negativ sein. Nachlässe gehören als Abschlag an die "
        "Position (BG-27) oder an die Rechnung (BG-20), Rückgaben als negative Menge.",
        "Nachlass als Abschlag statt als negativen Preis erfassen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-CO-03",
       {"Steuerdatum doppelt angegeben",
        "Es dürfen nicht zugleich das Datum der Steuerfälligkeit (BT-7) und der Code dafür (BT-8) angegeben sein; "
        "sonst ist unklar, welcher Zeitpunkt gilt.",
        "Das Rechnungsprogramm darf nur eine der beiden Angaben schreiben; Rechnung neu erzeugen.", H}},
      {"BR-CO-04",
       {"Position ohne Steuerkategorie",
        "Jede Rechnungsposition muss ihre Umsatzsteuerkategorie (BT-151) angeben. Sie bestimmt den anzuwendenden "
        "Steuersatz nach § 14 Abs. 4 Satz 1 Nr. 8 UStG.",
        "Eigene Rechnung: Steuersatz bzw. Steuerkategorie bei jeder Position wählen und neu erzeugen. Fremde "
        "Rechnung: berichtigte Rechnung anfordern.",
        R}},
      {"BR-CO-09",
       {"USt-IdNr. ohne Ländercode",
        "Eine Umsatzsteuer-Identifikationsnummer (BT-31, BT-48 oder BT-63) muss mit dem Ländercode beginnen, z. B. "
        "DE123456789.",
        "Eigene Rechnung: USt-IdNr. mit Ländercode in den Stammdaten bzw. beim Kunden eintragen und neu erzeugen. "
        "Fremde Rechnung: berichtigte Rechnung anfordern.",
        R}},
      {"BR-CO-10",
       {"Summe der Positionen stimmt nicht",
        "Die Summe der Positionen (BT-106) muss genau die Summe der Nettobeträge aller Positionen (BT-131) sein. Eine "
        "Abweichung deutet auf Rundung je Position oder eine nicht übertragene Position hin.",
        "Das Rechnungsprogramm muss die Summe aus den geschriebenen Positionsbeträgen bilden; Rechnung neu erzeugen.",
        H}},
      {"BR-CO-11",
       {"Summe der Nachlässe stimmt nicht",
        "Die Summe der Nachlässe auf Dokumentebene (BT-107) muss die Summe der einzelnen Nachlässe (BT-92) sein.",
        "Das Rechnungsprogramm muss die Summe aus den geschriebenen Nachlässen bilden; Rechnung neu erzeugen.", H}},
      {"BR-CO-12",
       {"Summe der Zuschläge stimmt nicht",
        "Die Summe der Zuschläge auf Dokumentebene (BT-108) muss die Summe der einzelnen Zuschläge (BT-99) sein.",
        "Das Rechnungsprogramm muss die Summe aus den geschriebenen Zuschlägen bilden; Rechnung neu erzeugen.", H}},
      {"BR-CO-13",
       {"Nettogesamtbetrag stimmt nicht",
        "Der Rechnungsbetrag ohne Umsatzsteuer (BT-109) muss Summe der Positionen (BT-106) minus Nachlässe (BT-107) "
        "plus Zuschläge (BT-108) sein. Er ist das Entgelt nach § 14 Abs. 4 Satz 1 Nr. 7 UStG.",
        "Das Rechnungsprogramm muss die Summen aufeinander abstimmen; Rechnung neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        H}},
      {"BR-CO-14",
       {"Steuersumme stimmt nicht",
        "Die Umsatzsteuer gesamt (BT-110) muss die Summe der Steuerbeträge je Steuersatz (BT-117) sein. Der "
        "Steuerbetrag ist eine Pflichtangabe nach § 14 Abs. 4 Satz 1 Nr. 8 UStG.",
        "Das Rechnungsprogramm muss die Steuersumme aus der Steueraufstellung bilden; Rechnung neu erzeugen. Fremde "
        "Rechnung: berichtigte Rechnung anfordern.",
        H}},
      {"BR-CO-15",
       {"Brutto ≠ Netto + Steuer",
        "Der Bruttobetrag (BT-112) muss genau Netto (BT-109) plus Steuer (BT-110) sein. Häufige Ursache: "
        "Zahlendreher, Rundung oder ein nicht übertragener Nachlass.",
        "Beträge prüfen. Eigene Rechnung: korrigieren und neu erzeugen. Fremde Rechnung: beim Absender eine "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-CO-16",
       {"Zahlbetrag stimmt nicht",
        "Der Zahlbetrag (BT-115) muss Bruttobetrag (BT-112) minus bereits gezahlt (BT-113) plus Rundungsbetrag "
        "(BT-114) sein. Meist wurde eine Anzahlung nicht oder doppelt abgezogen.",
        "Anzahlungen und Zahlbetrag prüfen. Eigene Rechnung: korrigieren und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-CO-17",
       {"Steuerbetrag je Satz falsch gerundet",
        "Der Steuerbetrag je Steuersatz (BT-117) muss Bemessungsgrundlage × Satz sein, kaufmännisch auf zwei Stellen "
        "gerundet. Rechnet ein Programm die Steuer je Position und addiert, entstehen Cent-Abweichungen.",
        "Steuer auf die Summe je Satz berechnen lassen, nicht je Position; neu erzeugen.", H}},
      {"BR-CO-18",
       {"Keine Steueraufstellung",
        "Eine E-Rechnung braucht mindestens eine Aufschlüsselung der Umsatzsteuer (BG-23) mit Bemessungsgrundlage, "
        "Steuerkategorie, Satz und Steuerbetrag.",
        "Das Rechnungsprogramm muss die Steueraufstellung schreiben; Rechnung neu erzeugen.", H}},
      {"BR-CO-25",
       {"Fälligkeit oder Zahlungsbedingungen fehlen",
        "Ist ein Betrag zu zahlen (BT-115 größer null), muss die Rechnung ein Fälligkeitsdatum (BT-9) oder "
        "Zahlungsbedingungen (BT-20) enthalten.",
        "Eigene Rechnung: Zahlungsziel oder Zahlungsbedingungen angeben und neu erzeugen. Fremde Rechnung: beim "
        "Absender nachfragen.",
        R}},
      {"BR-CO-26",
       {"Kennung des Verkäufers fehlt",
        "Der Verkäufer muss über eine Kennung (BT-29), eine Registernummer (BT-30) oder seine USt-IdNr. (BT-31) "
        "erkennbar sein. Steuernummer oder USt-IdNr. sind nach § 14 Abs. 4 Satz 1 Nr. 2 UStG Pflicht.",
        "Eigene Rechnung: USt-IdNr. oder Steuernummer in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-S-08",
       {"Bemessungsgrundlage Normalsatz stimmt nicht",
        "Für jeden Steuersatz der Kategorie S muss die Bemessungsgrundlage (BT-116) die Summe der Positionsbeträge, "
        "Zuschläge und Nachlässe zu diesem Satz sein. Sie ist das aufgeschlüsselte Entgelt nach § 14 Abs. 4 Satz 1 "
        "Nr. 7 UStG.",
        "Das Rechnungsprogramm muss die Bemessungsgrundlage je Satz aus den Positionen bilden; Rechnung neu erzeugen.",
        H}},
      {"BR-S-09",
       {"Steuerbetrag Normalsatz stimmt nicht",
        "Für jeden Steuersatz der Kategorie S muss der Steuerbetrag (BT-117) Bemessungsgrundlage (BT-116) × Satz "
        "(BT-119) sein, auf zwei Stellen gerundet. Er ist Pflichtangabe nach § 14 Abs. 4 Satz 1 Nr. 8 UStG.",
        "Steuer auf die Bemessungsgrundlage je Satz berechnen lassen, nicht je Position; neu erzeugen.", H}},
      {"BR-E-10",
       {"Grund der Steuerbefreiung fehlt",
        "Bei steuerfreien Umsätzen (Kategorie E) muss die Steueraufstellung den Befreiungsgrund als Text (BT-120) "
        "oder Code (BT-121) nennen; § 14 Abs. 4 Satz 1 Nr. 8 UStG verlangt den Hinweis auf die Steuerbefreiung.",
        "Eigene Rechnung: Befreiungsgrund (z. B. § 4 Nr. 14 UStG) angeben und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-AE-10",
       {"Hinweis auf Steuerschuldnerschaft fehlt",
        "Bei Steuerschuldnerschaft des Leistungsempfängers (Kategorie AE) muss die Steueraufstellung den "
        "Befreiungsgrund (BT-120 oder BT-121) tragen; § 14a Abs. 5 UStG verlangt die Angabe "
        "„Steuerschuldnerschaft des Leistungsempfängers“.",
        "Eigene Rechnung: den Hinweis als Befreiungsgrund angeben und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-AE-02",
       {"USt-IdNr. bei Reverse Charge fehlt",
        "Bei Steuerschuldnerschaft des Leistungsempfängers (Kategorie AE) müssen die USt-IdNr. bzw. Kennung des "
        "Verkäufers (BT-31, BT-32) und die USt-IdNr. des Käufers (BT-48) angegeben sein (§ 14a Abs. 1 und 5 UStG).",
        "Eigene Rechnung: eigene USt-IdNr. und die des Kunden eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-IC-02",
       {"USt-IdNr. bei innergemeinschaftlicher Lieferung fehlt",
        "Bei einer innergemeinschaftlichen Lieferung (Kategorie K) müssen die USt-IdNr. des Lieferers (BT-31) und "
        "des Erwerbers (BT-48) angegeben sein (§ 14a Abs. 3 UStG).",
        "Eigene Rechnung: beide USt-IdNrn. eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"PEPPOL-EN16931-R010",
       {"Elektronische Adresse des Käufers fehlt (XRechnung)",
        "Die XRechnung 3.0 verlangt für den Käufer eine elektronische Adresse (BT-49), z. B. seine E-Mail-Adresse oder "
        "Leitweg-ID. Die Regel stammt aus Peppol, gilt aber in der XRechnung für jede Übermittlung.",
        "E-Mail-Adresse des Käufers (bzw. die Leitweg-ID) eintragen und neu erzeugen – oder für Firmenkunden das "
        "Profil EN 16931 wählen, das sie nicht verlangt.",
        R}},
      {"PEPPOL-EN16931-R020",
       {"Elektronische Adresse des Verkäufers fehlt (XRechnung)",
        "Die XRechnung 3.0 verlangt für den Verkäufer eine elektronische Adresse (BT-34), meist seine E-Mail-Adresse. "
        "Die Regel stammt aus Peppol, gilt aber in der XRechnung für jede Übermittlung.",
        "Eigene E-Mail-Adresse in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: den Absender "
        "informieren.",
        R}},
      {"BR-DE-1",
       {"Zahlungsangaben fehlen (XRechnung)",
        "Die XRechnung verlangt Zahlungsanweisungen (BG-16) mit mindestens der Zahlungsart (BT-81), damit der "
        "Empfänger weiß, wie er zahlen soll.",
        "Eigene Rechnung: Zahlungsart und Bankverbindung angeben und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-DE-2",
       {"Kontakt des Verkäufers fehlt (XRechnung)",
        "Die XRechnung verlangt eine Kontaktstelle des Verkäufers (BG-6) mit Name, Telefon und E-Mail, an die sich "
        "der Empfänger bei Rückfragen wenden kann.",
        "Eigene Rechnung: Ansprechpartner in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-DE-3",
       {"Ort des Verkäufers fehlt (XRechnung)",
        "In der Anschrift des Verkäufers (BG-5) fehlt der Ort (BT-37). Die vollständige Anschrift ist nach § 14 Abs. 4 "
        "Satz 1 Nr. 1 UStG Pflicht.",
        "Eigene Rechnung: Ort in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-DE-4",
       {"PLZ des Verkäufers fehlt (XRechnung)",
        "In der Anschrift des Verkäufers (BG-5) fehlt die Postleitzahl (BT-38). Die vollständige Anschrift ist nach "
        "§ 14 Abs. 4 Satz 1 Nr. 1 UStG Pflicht.",
        "Eigene Rechnung: Postleitzahl in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-DE-5",
       {"Name des Ansprechpartners fehlt (XRechnung)",
        "Die XRechnung verlangt in der Kontaktstelle des Verkäufers (BG-6) einen Namen (BT-41), eine Person oder eine "
        "Abteilung.",
        "Eigene Rechnung: Ansprechpartner in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: den Absender "
        "informieren.",
        R}},
      {"BR-DE-6",
       {"Telefon des Ansprechpartners fehlt (XRechnung)",
        "Die XRechnung verlangt in der Kontaktstelle des Verkäufers (BG-6) eine Telefonnummer (BT-42).",
        "Eigene Rechnung: Telefonnummer in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: den Absender "
        "informieren.",
        R}},
      {"BR-DE-7",
       {"E-Mail des Ansprechpartners fehlt (XRechnung)",
        "Die XRechnung verlangt in der Kontaktstelle des Verkäufers (BG-6) eine E-Mail-Adresse (BT-43).",
        "Eigene Rechnung: E-Mail-Adresse in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: den Absender "
        "informieren.",
        R}},
      {"BR-DE-8",
       {"Ort des Käufers fehlt (XRechnung)",
        "In der Anschrift des Käufers (BG-8) fehlt der Ort (BT-52). Die vollständige Anschrift ist nach § 14 Abs. 4 "
        "Satz 1 Nr. 1 UStG Pflicht.",
        "Eigene Rechnung: Ort beim Kunden eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-DE-9",
       {"PLZ des Käufers fehlt (XRechnung)",
        "In der Anschrift des Käufers (BG-8) fehlt die Postleitzahl (BT-53). Die vollständige Anschrift ist nach § 14 "
        "Abs. 4 Satz 1 Nr. 1 UStG Pflicht.",
        "Eigene Rechnung: Postleitzahl beim Kunden eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-DE-14",
       {"Steuersatz fehlt (XRechnung)",
        "Die XRechnung verlangt in jeder Steueraufschlüsselung (BG-23) den Steuersatz (BT-119), auch bei 0 %. Er ist "
        "Pflichtangabe nach § 14 Abs. 4 Satz 1 Nr. 8 UStG.",
        "Das Rechnungsprogramm muss den Satz in jede Steueraufschlüsselung schreiben; Rechnung neu erzeugen.", H}},
      {"BR-DE-15",
       {"Käuferreferenz / Leitweg-ID fehlt (XRechnung)",
        "Die XRechnung verlangt eine Käuferreferenz (BT-10). Öffentliche Auftraggeber erwarten dort ihre Leitweg-ID, "
        "sonst kann die Rechnung nicht zugestellt werden.",
        "Eigene Rechnung: Leitweg-ID bzw. Referenz des Kunden eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-DE-16",
       {"Steuerkennung des Verkäufers fehlt (XRechnung)",
        "Die XRechnung verlangt die USt-IdNr. (BT-31) oder Steuernummer (BT-32) des Verkäufers bzw. seines "
        "Steuervertreters (BT-63); § 14 Abs. 4 Satz 1 Nr. 2 UStG schreibt sie vor.",
        "Eigene Rechnung: USt-IdNr. oder Steuernummer in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
      {"BR-DE-17",
       {"Rechnungsart in XRechnung nicht erlaubt",
        "Die XRechnung erlaubt als Rechnungsart (BT-3) nur bestimmte Codes, etwa 380 Rechnung, 381 Gutschrift, 384 "
        "Korrekturrechnung oder 875 bis 877 für Bau- und Abschlagsrechnungen.",
        "Das Rechnungsprogramm muss einen zulässigen Code schreiben; Rechnung neu erzeugen.", H}},
      {"BR-DE-18",
       {"Skonto-Angabe falsch formatiert (XRechnung)",
        "Skonto steht in der XRechnung in den Zahlungsbedingungen (BT-20) in fester Form, z. B. #SKONTO#TAGE=14#"
        "PROZENT=2.00#, jede Angabe in einer eigenen Zeile. Abweichende Schreibweisen kann das Empfangssystem nicht "
        "auswerten.",
        "Das Rechnungsprogramm muss die Skontozeile genau in dieser Form schreiben; Rechnung neu erzeugen.", H}},
      {"BR-DE-21",
       {"Falsche Spezifikationskennung (XRechnung)",
        "Die Spezifikationskennung (BT-24) einer XRechnung muss genau der Kennung der verwendeten XRechnung-Version "
        "entsprechen, z. B. urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0.",
        "Das Rechnungsprogramm muss die richtige Kennung schreiben bzw. das passende Profil wählen; Rechnung neu "
        "erzeugen.",
        H}},
      {"BR-DE-23",
       {"Angaben zur Überweisung unvollständig (XRechnung)",
        "Bei Zahlung per Überweisung (Zahlungsart 30 oder 58) verlangt die XRechnung die Kontoangaben (BG-17) mit "
        "IBAN (BT-84); Karten- und Lastschriftangaben dürfen dann nicht vorkommen.",
        "Eigene Rechnung: Bankverbindung in den Stammdaten eintragen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-DE-24",
       {"Angaben zur Kartenzahlung unvollständig (XRechnung)",
        "Bei Zahlung per Karte (Zahlungsart 48, 54 oder 55) verlangt die XRechnung die Kartenangaben (BG-18); "
        "Überweisungs- und Lastschriftangaben dürfen dann nicht vorkommen.",
        "Eigene Rechnung: Zahlungsart und Kartenangaben prüfen und neu erzeugen. Fremde Rechnung: berichtigte "
        "Rechnung anfordern.",
        R}},
      {"BR-DE-25",
       {"Angaben zur Lastschrift unvollständig (XRechnung)",
        "Bei Zahlung per Lastschrift (Zahlungsart 59) verlangt die XRechnung die Lastschriftangaben (BG-19) mit "
        "Mandatsreferenz (BT-89), Gläubiger-ID (BT-90) und belastetem Konto (BT-91).",
        "Eigene Rechnung: Mandat und Gläubiger-ID eintragen und neu erzeugen. Fremde Rechnung: berichtigte Rechnung "
        "anfordern.",
        R}},
      {"BR-DE-26",
       {"Bezug zur ursprünglichen Rechnung fehlt (XRechnung)",
        "Eine Korrekturrechnung (Rechnungsart 384) muss auf die ursprüngliche Rechnung verweisen (BG-3 mit BT-25), "
        "damit der Empfänger sie zuordnen kann.",
        "Eigene Rechnung: Nummer und Datum der berichtigten Rechnung angeben und neu erzeugen. Fremde Rechnung: "
        "berichtigte Rechnung anfordern.",
        R}},
  };
  return t;
}

// Fixed explanations for kinds of messages, recognised by their wording.
constexpr Regel CodeUnzulaessig = {
    "",
    "Das Element darf nur Werte aus einer festgelegten Codeliste enthalten. Der eingetragene Wert steht nicht in "
    "dieser Liste – Empfangssysteme können ihn nicht sicher deuten und weisen die Datei je nach Einstellung zurück.",
    "Den Wert durch einen zulässigen Code ersetzen (siehe „Erwartet“) und die Rechnung neu erzeugen. Bei fremden "
    "Rechnungen: den Absender informieren.",
    H};
// Chosen when the message says that an element is marked as not used or not used in the given
// context. It counts as exact, whereas the similar text in erklaerenRoh for a plain "is not
// allowed" is only approximate.
constexpr Regel NichtImProfil = {
    "Element im gewählten Profil nicht vorgesehen",
    "Factur-X/ZUGFeRD hat Profile (MINIMUM, BASIC WL, BASIC, EN 16931, EXTENDED). Jedes Profil erlaubt nur bestimmte "
    "Elemente. Die Datei enthält ein Element, das im angegebenen Profil nicht verwendet werden darf.",
    "Das Element weglassen oder ein Profil wählen, das es erlaubt (z. B. EXTENDED); neu erzeugen.", H};
// One text for both directions, because the wordings that lead here cover a missing element (is
// required in this context), a fixed number (must occur exactly) and too many (may occur at
// maximum). The title therefore names both cases, and the original message tells which one
// applies.
constexpr Regel Vorkommen = {"Element fehlt oder kommt zu oft vor",
                             "Das Profil schreibt vor, wie oft ein Element vorkommen muss bzw. darf. Diese Vorgabe "
                             "ist verletzt.",
                             "Das genannte Element ergänzen bzw. Doppelungen entfernen; neu erzeugen.", H};
// Used by pdfMeldungErklaeren alone, for the verdict that the file is not a PDF/A-3. Messages on a
// single clause of the standard get the approximate PDF/A text in erklaerenRoh instead.
constexpr Regel KeinPDFA3 = {
    "Kein PDF/A-3",
    "ZUGFeRD schreibt für das PDF das Archivformat PDF/A-3 vor (ISO 19005-3). Die Datei ist nicht (erkennbar) als "
    "PDF/A-3 gekennzeichnet bzw. erfüllt dessen Regeln nicht. Die einzelnen Abweichungen stehen unter „PDF-Container "
    "und Archivformat“.",
    "Rechnung mit einem Programm erzeugen, das PDF/A-3 schreibt (Schriften eingebettet, Farbprofil, XMP-Metadaten mit "
    "pdfaid:part = 3).",
    H};
// For metadata that exist but cannot be parsed, as opposed to XMPFehlt. The text speaks of the
// whole packet, since broken XML hides the PDF/A marking and the Factur-X entries alike.
// xmpErklaeren comes to it last, after the tests for a named entry and for missing metadata.
constexpr Regel XMPUnlesbar = {
    "XMP-Metadaten nicht lesbar",
    "Die XMP-Metadaten des PDF sind kein gültiges XML. Darin stehen die Kennzeichnung als PDF/A-3 und als "
    "ZUGFeRD-Rechnung – beides ist damit nicht auslesbar. Die genaue Stelle steht unter „Ursachen“.",
    "Metadaten korrekt (mit maskierten Sonderzeichen) erzeugen lassen und die Rechnung neu erzeugen.", H};

// What a message about the XMP metadata means, by what it names: the
// metadata missing, unreadable, or one of the Factur-X entries (profile,
// document type, file name, version) missing or wrong.
constexpr Regel XMPFehlt = {
    "XMP-Metadaten fehlen",
    "Das PDF enthält keine XMP-Metadaten. Darin müssten die Kennzeichnung als PDF/A-3 und als ZUGFeRD-Rechnung "
    "stehen; ohne sie erkennen Empfangssysteme die Datei nicht als E-Rechnung.",
    "Die Rechnung mit einem ZUGFeRD-fähigen Programm erzeugen, das die Metadaten schreibt (in Zelto: neu erzeugen).",
    H};
// Covers a missing as well as a wrong value, because xmpErklaeren goes by the name of the entry
// and does not look at what the message says about it. The texts for document type, file name and
// version are worded openly for the same reason.
constexpr Regel XMPProfil = {
    "Profilangabe (ConformanceLevel) in den XMP-Metadaten fehlt oder ist falsch",
    "Die XMP-Metadaten nennen unter ConformanceLevel das Profil der angehängten XML (z. B. EN 16931 oder "
    "XRECHNUNG). Die Angabe fehlt oder passt nicht zur XML; Empfangssysteme lesen die Rechnung dann womöglich nach "
    "dem falschen Profil.",
    "Das Profil in den Metadaten so schreiben lassen, wie es in der XML steht (BT-24); neu erzeugen.", H};
// Reached by the word documenttype in the message, with or without xmp beside it. The remedy can
// name the value outright, since a hybrid invoice is announced as INVOICE whatever its profile.
constexpr Regel XMPDokumentart = {
    "Dokumentart (DocumentType) in den XMP-Metadaten fehlt oder ist falsch",
    "Die XMP-Metadaten nennen unter DocumentType, dass das PDF eine Rechnung ist („INVOICE“). Fehlt die Angabe "
    "oder lautet sie anders, behandeln Empfangssysteme die Datei wie ein gewöhnliches PDF.",
    "Die Dokumentart „INVOICE“ in die Metadaten schreiben lassen; neu erzeugen.", H};
// Reached by documentfilename in a message of whatever kind, but by the looser filename or file
// name only if the message also speaks of xmp. The text leaves open whether the entry or the
// attachment is wrong, so the remedy is to give both the same name.
constexpr Regel XMPDateiname = {
    "Name des XML-Anhangs (DocumentFileName) in den XMP-Metadaten fehlt oder passt nicht",
    "Die XMP-Metadaten nennen unter DocumentFileName den Namen der angehängten Rechnungs-XML (z. B. factur-x.xml). "
    "Fehlt der Name oder heißt der Anhang anders, finden Empfangssysteme die XML nicht.",
    "Anhang und Metadaten denselben Namen geben (factur-x.xml bzw. xrechnung.xml); neu erzeugen.", H};
// Reached only if the message also speaks of xmp, since the word version is too common to stand
// for the metadata by itself.
constexpr Regel XMPVersion = {
    "ZUGFeRD-Version in den XMP-Metadaten fehlt oder ist falsch",
    "Die XMP-Metadaten nennen unter Version die Fassung der Factur-X/ZUGFeRD-Angaben (z. B. 1.0). Fehlt sie oder "
    "passt sie nicht zum Profil, ordnen Empfangssysteme die Datei womöglich falsch ein.",
    "Die Version so schreiben lassen, wie die verwendete ZUGFeRD-Fassung sie vorgibt; neu erzeugen.", H};

// Sorts a message on the metadata by the entry or the state it names. The text has to be in lower
// case already, as the search words are; ConformanceLevel in its usual spelling would not be
// found. When several words match, the order of the tests decides, and a named entry goes before
// the state of the whole packet. An empty result means that the message is not about the metadata
// or that its meaning is not known.
std::optional<Erklaerung> xmpErklaeren(std::string_view klein) {
  auto hat = [&](std::string_view t) { return klein.find(t) != std::string_view::npos; };
  // The three names tested first are entries of the Factur-X metadata, so they count even if the
  // message does not mention xmp. "ConformanceLevel not found", put in lower case, gives the
  // profile text and not the one for missing metadata.
  if (hat("conformancelevel")) return genau(XMPProfil);
  if (hat("documenttype")) return genau(XMPDokumentart);
  if (hat("documentfilename")) return genau(XMPDateiname);
  // The words searched for from here on, such as version, missing or invalid, also occur in
  // messages about other things. Without this exit, a message like "BT-1 is missing" would be
  // explained as missing metadata.
  if (!hat("xmp")) return std::nullopt;
  // Has to stay ahead of the test for missing metadata: "xmp filename not found" is about one
  // entry, not about the whole packet.
  if (hat("filename") || hat("file name")) return genau(XMPDateiname);
  // Ahead of the test for missing metadata for the same reason: in "xmp version missing" the
  // packet is there and only its version entry is not.
  if (hat("version")) return genau(XMPVersion);
  // Missing goes before unreadable, so a message with both words, such as "xmp missing or
  // invalid", is explained as missing. The search words cover English messages and the German
  // fehlt.
  if (hat("not found") || hat("missing") || hat("no xmp") || hat("fehlt")) return genau(XMPFehlt);
  // The words are searched as parts, so parse also finds parsed and parser. Invalid and not valid
  // are both listed because neither contains the other.
  if (hat("well-formed") || hat("wellformed") || hat("parse") || hat("invalid") || hat("not valid") ||
      hat("malformed"))
    return genau(XMPUnlesbar);
  // The message is about the metadata but fits no known meaning. erklaerenRoh then falls back to
  // its general text on the metadata, and pdfMeldungErklaeren keeps the explanation it was given.
  return std::nullopt;
}

// The tax categories of the BR-<category> families, as the text names them.
const std::map<std::string, std::string, std::less<>>& steuerkategorien() {
  // The keys are rule families as the pattern Regelcode in erklaerenRoh yields them: BR-AE-05
  // gives BR-AE. The letter in brackets is the category code, which differs from the family for IC
  // (K), IG (L) and IP (M). gruppe puts the value into the middle of a sentence, so a new entry
  // has to read well behind the word Umsatzsteuerkategorie.
  static const std::map<std::string, std::string, std::less<>> t = {
      {"BR-S", "Normal- oder ermäßigter Steuersatz (S)"},
      {"BR-Z", "Nullsatz (Z)"},
      {"BR-E", "steuerfrei (E)"},
      {"BR-AE", "Steuerschuldnerschaft des Leistungsempfängers (AE)"},
      {"BR-IC", "innergemeinschaftliche Lieferung (K)"},
      {"BR-G", "Ausfuhr (G)"},
      {"BR-O", "nicht steuerbar (O)"},
      {"BR-IG", "Kanarische Inseln (L)"},
      {"BR-IP", "Ceuta/Melilla (M)"},
      {"BR-B", "geteilte Zahlung (B)"},
  };
  return t;
}

// Case counts here, so a search in a message needs the text in lower case, and a search in a
// normalised code needs the word in upper case.
bool enthaelt(std::string_view text, std::string_view teil) { return text.find(teil) != std::string_view::npos; }

}  // namespace

// Gives the country for a code such as BR-NL-1 and an empty string for everything else, so callers
// test the result with empty(). gruppe and Regelwerk both use it, which keeps the explanation and
// the name of the rule set in agreement about what is a national rule.
std::string laenderRegelwerk(std::string_view code) {
  // DE is left out on purpose of the two callers: the German rules have texts of their own in
  // gruppe, and an entry here would take precedence over them. Letter pairs that name a group of
  // rules, such as CO, CL and AE, must stay out as well, or those groups would be explained as
  // national rules.
  static const std::map<std::string, std::string, std::less<>> laender = {
      {"AT", "Österreich"}, {"BE", "Belgien"},  {"CH", "Schweiz"},     {"DK", "Dänemark"},  {"EE", "Estland"},
      {"ES", "Spanien"},    {"FI", "Finnland"}, {"FR", "Frankreich"},  {"GR", "Griechenland"}, {"HR", "Kroatien"},
      {"HU", "Ungarn"},     {"IT", "Italien"},  {"LU", "Luxemburg"},   {"NL", "Niederlande"}, {"NO", "Norwegen"},
      {"PL", "Polen"},      {"PT", "Portugal"}, {"RO", "Rumänien"},    {"SE", "Schweden"},  {"SI", "Slowenien"},
      {"SK", "Slowakei"},   {"CZ", "Tschechien"}};
  // Normalised here too, so that a caller may pass the code as the checker wrote it.
  const std::string c = text::schluessel(code);
  // The length is tested first because c[5] is read at the end. In BR-NL-1 the country sits at
  // positions 3 and 4 and the second hyphen at 5. BR-S-08 has a 0 at position 5 and BR-DEC-14 a C,
  // so neither is taken for a national rule.
  if (c.size() < 6 || !c.starts_with("BR-") || c[5] != '-') return {};
  // The view points into c, which lives until the function returns, and the map compares it
  // without making a string.
  auto it = laender.find(std::string_view(c).substr(3, 2));
  // A code of the right form with other letters, such as BR-CO-19, ends here with an empty string.
  return it == laender.end() ? std::string() : it->second;
}

// Explains a rule that has no row of its own by the family it belongs to. familie is the code
// without its last part, so BR-CO-19 comes with BR-CO, and the branches compare the whole family,
// not a prefix. The result is approximate in each branch, as all of them go through ungefaehr.
Erklaerung gruppe(std::string_view familie, std::string_view code) {
  // National rule sets go first. Five characters mean that the family is exactly BR- and the
  // country. A code with a further letter group, such as BR-NL-AB-1, has the family BR-NL-AB and
  // ends in the general text at the bottom.
  if (std::string land = laenderRegelwerk(code); !land.empty() && familie.size() == 5)
    return ungefaehr("Regel des nationalen Regelwerks " + land + " (" + std::string(familie) + ") verletzt",
                     "Regeln " + std::string(familie) + "-… gehören zu den Vorgaben für Rechnungen in " + land +
                         ", nicht zur EN 16931 selbst. Sie gelten nur, wenn die Rechnung nach diesen Vorgaben "
                         "ausgetauscht wird. Maßgeblich ist der Originaltext oben.",
                     "Die im Text genannte Angabe ergänzen oder korrigieren, wenn die Rechnung nach diesen Vorgaben "
                     "ausgetauscht wird.",
                     R);
  // The family of codes in which the number follows directly, for example BR-17, which has no row
  // in the table. Since the whole family is compared, BR-CO or BR-CL do not end up here.
  if (familie == "BR")
    return ungefaehr("Grundregel der EN 16931 verletzt",
                     "Regeln BR-… der europäischen Norm prüfen Pflichtangaben und den Grundaufbau einer E-Rechnung. "
                     "Ohne sie gilt die Rechnung nicht als normgerecht.",
                     "Die im Text genannte Angabe ergänzen oder korrigieren.", R);
  // contains makes sure that the find in the text below has a hit, so its result can be
  // dereferenced at once. A rule such as BR-AE-05, which has no row, is explained here with the
  // wording for AE.
  if (const auto& k = steuerkategorien(); k.contains(familie))
    return ungefaehr("Regel zur Steuerkategorie verletzt",
                     "Diese Regel gehört zur Umsatzsteuerkategorie " + k.find(familie)->second +
                         ". Sie prüft, ob Satz, Bemessungsgrundlage, Steuerbetrag und Begründung zur Kategorie passen.",
                     "Steuerkategorie und -angaben der Positionen und der Steueraufstellung prüfen.", R);
  // Addressed to H like CodeUnzulaessig, which explains the same kind of fault when it is
  // recognised by the wording of the message instead of the code.
  if (familie == "BR-CL")
    return ungefaehr("Unzulässiger Code",
                     "Regeln BR-CL-… prüfen, ob Codes aus den vorgeschriebenen Listen stammen (z. B. Ländercode, "
                     "Währung, Einheit, Steuerkategorie, Zahlungsart).",
                     "Den genannten Wert durch einen gültigen Code ersetzen.", H);
  // Takes the rules of this group that have no row, such as BR-CO-19. The formulas for single
  // totals, for example BT-112 as BT-109 plus BT-110, are in the rows of the table.
  if (familie == "BR-CO")
    return ungefaehr("Rechenregel verletzt",
                     "Regeln der Gruppe BR-CO prüfen, ob Summen, Steuern und Beträge rechnerisch zusammenpassen. Eine "
                     "Abweichung bedeutet meist einen Rundungs- oder Übertragungsfehler.",
                     "Beträge und Summen im Rechnungsprogramm prüfen; neu erzeugen.", H);
  // Reached because laenderRegelwerk does not know DE. It serves rules without a row, such as
  // BR-DE-19, and variants whose base rule has none.
  if (familie == "BR-DE")
    return ungefaehr("Pflicht der XRechnung (Deutschland) verletzt",
                     "Regeln BR-DE-… ergänzen die europäische Norm um deutsche Pflichtangaben für XRechnungen (z. B. "
                     "Kontakt, Zahlungsangaben, Leitweg-ID).",
                     "Die im Text genannte Angabe ergänzen; neu erzeugen.", R);
  // Meant for codes such as UBL-CR-001 or CII-SR-014. Unlike in the other branches, Wer holds a
  // remark instead of an addressee, because as a rule nobody has to act. Code that sorts by Wer
  // has to expect a value other than R and H.
  if (familie == "CII-DT" || familie == "CII-SR" || familie == "UBL-CR" || familie == "UBL-DT" ||
      familie == "UBL-SR")
    return ungefaehr("Element außerhalb der Norm",
                     "Die Datei enthält ein Element der Syntax (CII bzw. UBL), das die EN 16931 nicht verwendet. Meist "
                     "nur eine Warnung: Empfänger ignorieren das Element.",
                     "Kein Handlungsbedarf, solange keine Fehler gemeldet werden.",
                     "In der Regel kein Handlungsbedarf");
  // The code has the form of a rule but a family without a text, for example BR-DEC-14 with the
  // family BR-DEC. Title and reason quote code and family, so that the rule can be looked up, and
  // claim nothing about its content.
  return ungefaehr("Regel " + std::string(code),
                   "Regel aus dem Regelwerk " + std::string(familie) + ". Maßgeblich ist der Originaltext oben.",
                   "Originaltext und Fundstelle mit dem Rechnungsprogramm abgleichen.", R);
}

// Tries the sources of an explanation in a fixed order and returns the first that fits: the row of
// the rule, the row of its base rule, the metadata texts, the wording of the message, the rule
// family, and at last a neutral text. Some later tests are wider than earlier ones, so moving a
// test changes which explanation a message gets. There is a result for each input, even for an
// empty code with an empty message.
Erklaerung erklaerenRoh(std::string_view code, std::string_view meldung) {
  // RE2 patterns are compiled once and are safe to share between threads.
  static const RE2 Token("'((?:[A-Za-z0-9]+:)?[A-Za-z0-9]+|@[A-Za-z0-9]+)'");
  // A PDF/A clause only where one is written: after "clause" or "Abschnitt",
  // or as a clause with its test number (6.2.11.4.1-1); a bare "6.<digit>"
  // also sits inside amounts such as -686.10.
  static const RE2 PDFA(
      "(?i)iso[ _]?19005|(?:clause|abschnitt)[ =:]*6\\.[0-9]|(?:^|[^0-9.])6(?:\\.[0-9]+)+-[0-9]+|pdf/?a|verapdf");
  // The first part has to end in a hyphen and digits, and the suffix is a single letter:
  // BR-DE-23-A gives BR-DE-23, while BR-CO-10 does not match. The pattern asks for an upper-case
  // suffix because it runs on the normalised code.
  static const RE2 Variante("(.+-[0-9]+)-[A-Z]");
  // The family is the run of letter groups before the last part: BR-CO-10 gives BR-CO, BR-01 gives
  // BR and CII-SR-014 gives CII-SR. A group with digits cannot belong to the family, so BR-DE-23-A
  // and PEPPOL-EN16931-R003 do not match as a whole.
  static const RE2 Regelcode("([A-Z]+(?:-[A-Z]+)*)-[A-Z0-9]+");

  // The code is compared in the form of the table keys and the message in lower case. The original
  // message is still needed where its own spelling is shown and where a pattern ignores case by
  // itself.
  const std::string schluessel = text::schluessel(code);
  const std::string klein = text::klein(meldung);
  // A row settles the matter by the code alone, whatever the message says.
  if (const auto& t = tabelle(); t.contains(schluessel)) return genau(t.find(schluessel)->second);
  // Variants of one rule carry a letter suffix (BR-DE-23-a, BR-DE-23-b): the
  // rule's own row explains them when none is written for the variant.
  std::string stamm;
  // stamm is written only on a match and otherwise stays empty, which the test for the rule family
  // further down relies on. If the base rule has no row either, the search goes on with stamm
  // kept.
  if (RE2::FullMatch(schluessel, Variante, &stamm))
    if (const auto& t = tabelle(); t.contains(stamm)) return genau(t.find(stamm)->second);

  // Runs before the tests on the wording, since a message on the metadata may also contain "is not
  // allowed" or PDF/A and would then be explained as a fault of the profile or of the archive
  // format.
  if (auto x = xmpErklaeren(klein)) return *x;
  // Reached if the message names the metadata but xmpErklaeren found no meaning, or if only the
  // code contains XMP. The two searches differ in case because the message is in lower case and
  // the code in upper case.
  if (enthaelt(klein, "xmp") || enthaelt(schluessel, "XMP"))
    return ungefaehr(
        "ZUGFeRD-Kennzeichnung in den PDF-Metadaten fehlt oder ist fehlerhaft",
        "Ein ZUGFeRD-PDF trägt in seinen XMP-Metadaten, dass es eine E-Rechnung ist: Dokumentart, Name des "
        "XML-Anhangs, Version und Profil. Fehlen diese Angaben oder widersprechen sie dem Anhang, behandeln "
        "Empfangssysteme die Datei wie ein gewöhnliches PDF. Typisch, wenn die XML nachträglich an ein fertiges PDF "
        "gehängt wurde.",
        "Die Rechnung mit einem ZUGFeRD-fähigen Programm neu erzeugen (in Zelto: neu erzeugen; die Metadaten werden "
        "dabei vollständig geschrieben).",
        H);
  // Both parts are required, since "is not allowed" by itself may also be about an element. That
  // wider case is caught further down, so this test has to stay ahead of it.
  if (enthaelt(klein, "value of '") && enthaelt(klein, "is not allowed")) {
    // CodeUnzulaessig comes with an empty title, which is filled in below whether or not the
    // message names the element.
    Erklaerung e = genau(CodeUnzulaessig);
    // Takes the first quoted name: "Value of '@unitCode' is not allowed" gives the title "Wert von
    // @unitCode ist nicht zulässig". A quoted text with a blank in it does not fit the pattern,
    // and if no name fits, the title stays general.
    std::string token;
    // The token keeps the message's own case.
    e.Titel = RE2::PartialMatch(meldung, Token, &token) ? "Wert von " + token + " ist nicht zulässig"
                                                         : "Wert der Angabe ist nicht zulässig";
    return e;
  }
  // Either wording is enough. The test stands ahead of the wider one for "is not allowed", so a
  // message with both gets the exact text.
  if (enthaelt(klein, "marked as not used") || enthaelt(klein, "not used in the given context"))
    return genau(NichtImProfil);
  // The three wordings stand for a fixed number, an upper limit and a required element; the
  // original message tells which of them was broken.
  if (enthaelt(klein, "must occur exactly") || enthaelt(klein, "may occur at maximum") ||
      enthaelt(klein, "is required in this context"))
    return genau(Vorkommen);
  // The wide test for "is not allowed". Messages about a value have already returned above, so
  // what arrives here is taken to be about an element. Codes with the prefix FX-SCH get this text
  // whatever their message says, unless an earlier test has matched.
  if (schluessel.starts_with("FX-SCH") || enthaelt(klein, "is not allowed"))
    return ungefaehr("Angabe im gewählten Profil nicht erlaubt",
                     "Factur-X/ZUGFeRD hat Profile (MINIMUM, BASIC WL, BASIC, EN 16931, EXTENDED). Jedes Profil "
                     "erlaubt nur bestimmte Elemente. Die Datei enthält ein Element, das im angegebenen Profil nicht "
                     "vorgesehen ist – Empfänger können die Datei dann ablehnen.",
                     "Im Rechnungsprogramm ein passendes Profil wählen oder das genannte Element weglassen; neu "
                     "erzeugen.",
                     H);
  // A rule of a rule set is no schema error, whatever its text says.
  const bool regel = schluessel.starts_with("BR-") || schluessel.starts_with("FX-") || schluessel.starts_with("PEPPOL");
  // regel blocks only the search in the message, not the one in the code. Codes such as
  // cvc-complex-type.2.4.a are in upper case by now, hence CVC-. If the text of a BR-, FX- or
  // PEPPOL rule mentions a schema, that is ignored and the search goes on.
  if (schluessel.starts_with("CVC-") || (!regel && (enthaelt(klein, "cvc-") || enthaelt(klein, "schema"))))
    return ungefaehr("Aufbau der XML entspricht nicht dem Schema",
                     "Die XML verletzt die formale Struktur (XSD): ein Element steht an falscher Stelle, fehlt oder "
                     "hat ein ungültiges Format (z. B. Datum, Zahl). Solche Dateien können Empfangssysteme meist gar "
                     "nicht einlesen.",
                     "Das erzeugende Programm muss die Struktur korrigieren; Rechnung neu erzeugen.", H);
  // Runs on the original message, as the pattern ignores case by itself. BR- codes are kept out,
  // so that an invoice rule whose text holds something like a clause number still gets to its
  // family below.
  if (!schluessel.starts_with("BR-") && RE2::PartialMatch(meldung, PDFA))
    return ungefaehr("PDF erfüllt PDF/A nicht",
                     "ZUGFeRD verlangt ein PDF im Archivformat PDF/A-3: alle Schriften eingebettet, festgelegte "
                     "Farbräume, keine Verschlüsselung, vollständige Metadaten. Abweichungen machen die Datei formal "
                     "ungültig, auch wenn die Rechnungsdaten stimmen.",
                     "Das PDF mit einem PDF/A-fähigen Programm erzeugen (in Zelto: Darstellung „Seitenbild“ wählt "
                     "automatisch eine PDF/A-taugliche Ausgabe).",
                     H);
  // The code itself is tried first and then the base rule: BR-DE-27-A does not fit the pattern
  // because of the group 27 in the middle, but BR-DE-27 gives BR-DE. gruppe still receives the
  // full code, so that its general text names the variant. The tests on the wording come earlier,
  // so a message they recognise gets their text rather than that of the family.
  if (std::string familie; RE2::FullMatch(schluessel, Regelcode, &familie) ||
                            (!stamm.empty() && RE2::FullMatch(stamm, Regelcode, &familie)))
    return gruppe(familie, schluessel);
  // profil is found in the English profile as well as in the German Profil. A word for unsupported
  // has to be there too, since the mention of a profile alone says nothing about the fault. Codes
  // with a rule family have already returned above.
  if (schluessel == "TYP 25" || (enthaelt(klein, "profil") && (enthaelt(klein, "unsupported") ||
                                                               enthaelt(klein, "not supported"))))
    return ungefaehr("Profil der Datei wird nicht unterstützt",
                     "Die Profilkennung (BT-24) der Datei nennt ein Profil, für das das Prüfprogramm keine "
                     "Regeln hat. Die Regeln des Profils ließen sich deshalb nicht prüfen.",
                     "Im Rechnungsprogramm ein gültiges Profil (z. B. EN 16931 oder XRechnung) einstellen und die "
                     "Rechnung neu erzeugen.",
                     R);
  // Rule codes that yield no family, such as PEPPOL-EN16931-R003, also end here if nothing in
  // their message was recognised. The text sends the user to the original message instead of
  // guessing.
  return ungefaehr("Hinweis des Prüfprogramms",
                   "Für diese Meldung liegt keine eigene Erklärung vor. Maßgeblich ist der Originaltext oben.",
                   "Originaltext und Fundstelle mit dem Rechnungsprogramm abgleichen.", R);
}

// Joins the two steps: erklaerenRoh finds the text, and rechtlich then works on it with the same
// code and message. rechtlich gets the code normalised, while erklaerenRoh takes it as it came and
// normalises it itself. Calling erklaerenRoh directly leaves out the second step.
Erklaerung Erklaeren(std::string_view code, std::string_view meldung) {
  return rechtlich(text::schluessel(code), meldung, erklaerenRoh(code, meldung));
}

// Names the rule set by the beginning of the code, without the message and without asking whether
// the rule has an explanation. The order of the tests matters, since national codes begin with BR-
// as well.
std::string Regelwerk(std::string_view code) {
  const std::string c = text::schluessel(code);
  if (c.starts_with("BR-DE")) return "XRechnung (KoSIT)";
  // Has to come before the BR- test, which would otherwise count BR-NL-1 among the rules of EN
  // 16931.
  if (std::string land = laenderRegelwerk(c); !land.empty()) return "Nationales Regelwerk " + land;
  // Takes what is left with BR- after the tests above, for example BR-CO-15 or BR-S-08.
  if (c.starts_with("BR-")) return "EN 16931";
  if (c.starts_with("FX-")) return "Factur-X / ZUGFeRD";
  if (c.starts_with("PEPPOL")) return "Peppol";
  // One name for both syntaxes, covering families such as UBL-CR, UBL-SR, CII-SR and CII-DT.
  if (c.starts_with("UBL") || c.starts_with("CII")) return "Syntax (CII/UBL)";
  // Codes with none of these prefixes, such as cvc- codes of a schema check, give an empty string,
  // which callers have to expect.
  return {};
}

// Completes the explanation of a message about the PDF container. e is the explanation found so
// far and is replaced only if the message has a known meaning; category, legal basis and
// consequence are set in each case. It is taken by value and returned, so a caller that passes a
// copy keeps its own unchanged.
Erklaerung pdfMeldungErklaeren(std::string_view meldung, Erklaerung e) {
  // Put in lower case once for both tests, because xmpErklaeren expects its text that way.
  const std::string klein = text::klein(meldung);
  // Each message on the metadata by its meaning; one whose meaning is not
  // known keeps the explanation it has, which does not claim to be exact.
  if (enthaelt(klein, "not a pdf/a-3"))
    e = genau(KeinPDFA3);
  else if (auto x = xmpErklaeren(klein))
    e = std::move(*x);
  // Set after the choice above, because replacing e as a whole would throw these fields away
  // again.
  e.Kategorie = "pdf";
  // The list is replaced, not extended, so legal references that e brought along do not remain.
  e.Rechtsgrundlage = {
      "ZUGFeRD 2.x / Factur-X 1.0: Das PDF einer hybriden E-Rechnung muss PDF/A-3 (ISO 19005-3) erfüllen",
      "ISO 19005-3 (PDF/A-3), ISO 16684-1 (XMP)",
      "Abschn. 14.4 Abs. 3 UStAE: Bei hybriden Rechnungen ist der XML-Teil führend"};
  // The same consequence whatever the fault was, so the text has to hold for a missing PDF/A-3
  // marking as well as for a wrong entry in the metadata.
  e.Folge =
      "Das PDF ist kein gültiges ZUGFeRD-PDF. Empfangssysteme können es zurückweisen oder nicht als E-Rechnung "
      "erkennen. Steuerlich maßgeblich ist der XML-Teil.";
  return e;
}

}  // namespace zelto::pruefbericht
