#pragma once
// German explanations of checker messages and the verdict under German VAT
// law. A checker speaks in rule codes and English sentences; these functions
// put beside every message a headline, why it is an error, how to fix it and
// who has to act, classify it legally (format error, business rule, hint)
// and derive the report's overall verdict. They never fail: an unknown
// message gets a neutral text. The tables are built once on first use and
// only read afterwards, so every function may run on several threads at once.
#include <string>
#include <string_view>

#include "internal/pruefbericht/bericht.h"

namespace zelto::pruefbericht {

// Who has to act.
inline constexpr std::string_view WerRechnungssteller = "Rechnungssteller bzw. dessen Rechnungsprogramm";
inline constexpr std::string_view WerHersteller = "Hersteller des Rechnungsprogramms, das die Datei erzeugt hat";

// The explanation of one checker message with its legal classification.
Erklaerung Erklaeren(std::string_view code, std::string_view text);
// The same without the legal fields.
Erklaerung erklaerenRoh(std::string_view code, std::string_view text);
// The explanation of a rule family ("BR-CO", "BR-S", …) for `code`.
Erklaerung gruppe(std::string_view familie, std::string_view code);
// The rule set a code belongs to ("EN 16931", "XRechnung (KoSIT)", …), or empty.
std::string Regelwerk(std::string_view code);
// The explanation of a message of the PDF/A part, given what `Erklaeren` made of it.
Erklaerung pdfMeldungErklaeren(std::string_view text, Erklaerung e);

// The country whose national rule set a code belongs to ("Frankreich" for
// BR-FR-…), or empty; the XRechnung rules BR-DE-… have their own rule set.
std::string laenderRegelwerk(std::string_view code);
// A message the checker reports as an error keeps that weight: a syntax
// binding rule (CII-…, UBL-…) that would be a mere hint becomes a rule
// breach. `code` trimmed and upper case.
void alsFehlerEinordnen(std::string_view code, Erklaerung& e);

// Sets the legal fields of `e` for a message; `code` trimmed and upper case.
Erklaerung rechtlich(std::string_view code, std::string_view text, Erklaerung e);
// "zugferd1", "unbekannt" or "" (admissible or none): whether the legal text
// names a profile identifier (BT-24) as an e-invoice format.
std::string profilFremd(const Dokument& d);
// The overall verdict of a report whose items, causes and PDF/A part are in place.
Bewertung bewerten(const Bericht& b);

// The liability note every verdict carries.
inline constexpr std::string_view Haftungshinweis =
    "Diese Einordnung ist eine technische und rechtliche Orientierungshilfe von Zelto, keine Rechts- oder "
    "Steuerberatung. Maßgeblich sind Gesetz, Verwaltungsanweisungen und im Zweifel Ihr Steuerberater.";

}  // namespace zelto::pruefbericht
