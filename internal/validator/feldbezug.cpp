// Which invoice fields a checker's message concerns: BT numbers named in the
// message, and the few business rules whose field is known without one.
#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <string>

#include "internal/validator/validator.h"

namespace zelto::validator {

namespace {

const std::map<int, std::string>& labels() {
  static const std::map<int, std::string> t{
      {1, "Rechnungsnummer"},
      {2, "Rechnungsdatum"},
      {3, "Belegart"},
      {5, "Währung"},
      {9, "Fällig am"},
      {10, "Käuferreferenz / Leitweg-ID"},
      {13, "Bestellnummer"},
      {20, "Zahlungsbedingungen"},
      {25, "Bezug auf Rechnung"},
      {27, "Verkäufer"},
      {30, "Registereintrag des Verkäufers"},
      {31, "USt-IdNr. des Verkäufers"},
      {32, "Steuernummer des Verkäufers"},
      {34, "Elektronische Adresse des Verkäufers"},
      {41, "Ansprechpartner des Verkäufers"},
      {42, "Telefon des Verkäufers"},
      {43, "E-Mail des Verkäufers"},
      {44, "Käufer"},
      {46, "Kundennummer"},
      {48, "USt-IdNr. des Käufers"},
      {49, "Elektronische Adresse des Käufers"},
      {72, "Leistungsdatum"},
      {73, "Leistungszeitraum"},
      {74, "Leistungszeitraum"},
      {81, "Zahlungsart"},
      {84, "IBAN"},
      {86, "BIC"},
      {89, "Mandatsreferenz (Lastschrift)"},
      {90, "Gläubiger-ID (Lastschrift)"},
      {91, "Abzubuchendes Konto (IBAN des Kunden)"},
      {106, "Summe der Positionen"},
      {107, "Summe Rabatte"},
      {108, "Summe Zuschläge"},
      {109, "Nettobetrag"},
      {110, "Umsatzsteuer gesamt"},
      {112, "Bruttobetrag"},
      {113, "Bereits gezahlt"},
      {115, "Zahlbetrag"},
  };
  return t;
}

// Rules whose messages often name no BT number, with the field they concern.
const std::map<std::string, int, std::less<>>& regeln() {
  static const std::map<std::string, int, std::less<>> t{
      {"BR-DE-15", 10}, {"BR-DE-1", 20}, {"BR-DE-2", 41}, {"BR-DE-5", 41},
      {"BR-DE-6", 42},  {"BR-DE-7", 43}, {"BR-CO-26", 31}, {"BR-CO-25", 9},
  };
  return t;
}

struct Bereich {
  int von, bis;
  const char* label;
};
constexpr Bereich Bereiche[] = {
    {35, 40, "Anschrift des Verkäufers"}, {50, 55, "Anschrift des Käufers"}, {92, 105, "Rabatte und Zuschläge"},
    {116, 121, "Steueraufschlüsselung"},  {126, 160, "Positionen"},
};

// "Label (BT-n)", or empty when the number has no label.
std::string btName(int bt) {
  std::string label;
  if (auto it = labels().find(bt); it != labels().end()) {
    label = it->second;
  } else {
    for (const auto& b : Bereiche)
      if (bt >= b.von && bt <= b.bis) label = b.label;
  }
  if (label.empty()) return "";
  return label + " (BT-" + std::to_string(bt) + ")";
}

void hinzu(std::vector<std::string>& liste, std::string label) {
  if (!label.empty() && std::find(liste.begin(), liste.end(), label) == liste.end())
    liste.push_back(std::move(label));
}

}  // namespace

std::vector<std::string> Feldbezug(const Meldung& m) {
  static const RE2 bt(R"(\bBT-(\d{1,3})\b)");
  static const RE2 regel(R"((BR-(?:[A-Z]+-)?\d+))");
  std::vector<std::string> liste;

  std::string suchtext = m.Code + " " + m.Message + " " + m.Location;
  re2::StringPiece rest(suchtext);
  std::string ziffern;
  while (RE2::FindAndConsume(&rest, bt, &ziffern)) hinzu(liste, btName(std::stoi(ziffern)));

  // Only the code names a rule for sure; a rule mentioned in the text may be
  // just a reference to another one.
  re2::StringPiece code(m.Code);
  std::string treffer;
  while (RE2::FindAndConsume(&code, regel, &treffer)) {
    if (auto it = regeln().find(treffer); it != regeln().end()) hinzu(liste, btName(it->second));
  }

  std::sort(liste.begin(), liste.end());
  return liste;
}

}  // namespace zelto::validator
