// Values that recognition put right or made up rather than read as printed
// are "unsicher" with a note that says what was done, on a scan read with
// high confidence too; the same invoice read as printed keeps its status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::T;
using test::Z;

// Horizontal positions of the item table's columns. The heading row and the item row use the same
// values, so each cell stands right under its title; move one and both rows move together.
constexpr double Nr = 50, Text = 90, Menge = 300, Einzel = 380, Gesamt = 480;

// The parts of a scanned invoice that a case changes; the rest is one item
// "Toner" of 340 × 7,45 = 2.533,00 at 19 %.
struct Beleg {
  // The defaults agree with each other, and a case should break only what it tests: the values
  // left alone are the evidence for the correction. The tax, 481,27, is fixed in scan(), so
  // 2.533,00 + 481,27 = 3.014,27 still gives away a wrong net or gross amount.
  std::string kaeufer = "Klinikum Nordheide gGmbH";
  // The check digit of this number holds, as does that of the IBAN below. Their cases print a
  // letter for a digit (S for 5, O for 0), so the corrected number can be confirmed by its check
  // digit.
  std::string ustId = "USt-IdNr. DE512345672";
  std::string menge = "340 Stk.";
  std::string preis = "7,45";
  std::string gesamt = "2.533,00";
  std::string beschreibung = "Toner schwarz";
  std::string netto = "2.533,00";
  std::string brutto = "3.014,27";
  std::string iban = "IBAN DE89 3704 0044 0532 0130 00";
  // Set both or neither: scan() looks at abzug alone, so a rest without it is never printed.
  std::string abzug, rest;  // an advance and the remainder after it, none where empty
};

// Lays the invoice out as rows of a height and its cells, top to bottom, and runs the whole
// recognition on it, so a case sees the combined result of all steps and not one correction alone.
Ergebnis scan(const Beleg& b) {
  std::vector<Z> zeilen = {
      {150, {{57, "Bürobedarf Hahn GmbH · Lindenweg 4 · 50667 Köln"}}},
      {165, {{57, b.kaeufer}}},
      {177, {{57, "Ringstraße 5"}}},
      {189, {{57, "54321 Beispielstadt"}}},
      {230, {{Nr, "Rechnung"}}},
      {244, {{Nr, "Rechnungsnummer: RE-2024-117"}, {Einzel, "Datum: 05.03.2024"}}},
      {290, {{Nr, "Pos."}, {Text, "Bezeichnung"}, {Menge, "Menge"}, {Einzel, "Einzelpreis"}, {Gesamt, "Gesamt"}}},
      {304, {{Nr, "1"}, {Text, b.beschreibung}, {Menge, b.menge}, {Einzel, b.preis}, {Gesamt, b.gesamt}}},
      {332, {{Text, "Nettobetrag"}, {Gesamt, b.netto}}},
      {346, {{Text, "zzgl. 19 % USt"}, {Gesamt, "481,27"}}},
      {360, {{Text, "Gesamtbetrag"}, {Gesamt, b.brutto}}},
      {400, {{Nr, b.iban}}},
      {414, {{Nr, b.ustId}}},
  };
  if (!b.abzug.empty()) {
    // Index 11 is the IBAN row; the two rows go in before it, between heights 360 and 400, so the
    // heights keep rising. A row added to the list above this place shifts the index.
    zeilen.insert(zeilen.begin() + 11, {{374, {{Text, "abzüglich Anzahlung"}, {Gesamt, b.abzug}}},
                                        {388, {{Text, "Zahlbetrag"}, {Gesamt, b.rest}}}});
  }
  return Auswerten(test::layout(zeilen, 90));
}

TEST(Berichtigt, WasDieErkennungBerichtigtIstUnsicherMitHinweis) {
  struct Fall {
    const char* was;
    Beleg beleg;
    const char* pfad;
    const char* hinweis;  // a piece of the note
  };
  // Each case starts from a fresh default invoice, so no change carries over into another case.
  auto mit = [](auto aendern) {
    Beleg b;
    aendern(b);
    return b;
  };
  // The amounts are chosen so that one reading fits. "253300" needs just its comma back to equal
  // 340 × 7,45, while "25330" has lost a digit and must be calculated. A quantity of 840 would
  // give 6.258,00, not 2.533,00. A gross of 3.074,27 is one digit away from 3.014,27.
  const Fall faelle[] = {
      {"Komma des Preises verloren", mit([](Beleg& b) { b.preis = "745"; }), "positionen.0", "Gedruckt steht „745“"},
      {"Fleck vor dem Preis", mit([](Beleg& b) { b.preis = ".7,45"; }), "positionen.0", "Gedruckt steht „.7,45“"},
      {"Minus vor dem Preis", mit([](Beleg& b) { b.preis = "-7,45"; }), "positionen.0", "Gedruckt steht „-7,45“"},
      {"Komma des Betrags verloren", mit([](Beleg& b) { b.gesamt = "253300"; }), "positionen.0", "Gedruckt steht „253300“"},
      {"Komma des Betrags als Strichpunkt", mit([](Beleg& b) { b.gesamt = "2.533;00"; }), "positionen.0",
       "Gedruckt steht „2.533;00“"},
      {"Betrag aus Menge × Preis", mit([](Beleg& b) { b.gesamt = "25330"; }), "positionen.0",
       "aus Menge × Preis berechnet"},
      {"Einheit aus Verwechslungen", mit([](Beleg& b) { b.menge = "340 Stk,"; }), "positionen.0",
       "Gedruckt steht „340 Stk,“; als Einheit gelesen"},
      {"Menge aus Verwechslung", mit([](Beleg& b) { b.menge = "840 Stk."; }), "positionen.0", "Gedruckt steht „840“"},
      {"Zeichen aus der Beschreibung", mit([](Beleg& b) { b.beschreibung = "_ Toner schwarz"; }), "positionen.0",
       "Zeichen der Texterkennung aus der Beschreibung entfernt"},
      {"Buchstaben der Beschreibung verwechselt", mit([](Beleg& b) { b.beschreibung = "Toner It. Angebot"; }), "positionen.0",
       "verwechselte Zeichen in der Beschreibung berichtigt"},
      {"Dezimalkomma als Punkt", mit([](Beleg& b) { b.netto = "2.533.00"; }), "summen.netto",
       "das Dezimalkomma wurde als Punkt gelesen"},
      {"Ziffer des Gesamtbetrags verwechselt", mit([](Beleg& b) { b.brutto = "3.074,27"; }), "summen.brutto",
       "Gedruckt steht „3.074,27“"},
      {"Ziffer des Zahlbetrags verwechselt", mit([](Beleg& b) { b.abzug = "-1.000,00"; b.rest = "2.074,27"; }),
       "summen.zahlbetrag", "Gedruckt steht „2.074,27“"},
      {"IBAN mit Verwechslung", mit([](Beleg& b) { b.iban = "IBAN DE89 37O4 0044 0532 0130 00"; }), "zahlung.iban",
       "dass die Prüfziffer stimmt"},
      {"USt-IdNr. mit Verwechslung", mit([](Beleg& b) { b.ustId = "USt-IdNr. DES12345672"; }), "verkaeufer.ustIdNr",
       "dass die Prüfziffer stimmt"},
      {"Rechtsform mit Verwechslung", mit([](Beleg& b) { b.kaeufer = "Klinikum Nordheide g6mbH"; }), "kaeufer.name",
       "verwechselte Zeichen wurden berichtigt"},
  };
  for (const Fall& f : faelle) {
    const Ergebnis e = scan(f.beleg);
    const auto st = e.felder.find(f.pfad);
    // Stops the whole test at a missing path, since st is dereferenced next; the checks after it
    // let the remaining cases run.
    ASSERT_NE(st, e.felder.end()) << f.was;
    EXPECT_EQ(st->second.guete, rechnung::GueteUnsicher) << f.was;
    EXPECT_NE(st->second.hinweis.find(f.hinweis), std::string::npos) << f.was << ": " << st->second.hinweis;
  }
  // The payable amount put right is the gross less the advance.
  EXPECT_EQ(scan(mit([](Beleg& b) { b.abzug = "-1.000,00"; b.rest = "2.074,27"; })).daten.summen.zahlbetrag, "2014.27");
  // Read as printed, none of them is; totals the arithmetic confirms stay
  // "wahrscheinlich" on a scan.
  const Ergebnis e = scan(Beleg{});
  // The paths of all cases are looked up in the one undamaged invoice. summen.zahlbetrag must
  // therefore have an entry even though no payable amount is printed there.
  for (const Fall& f : faelle) {
    ASSERT_TRUE(e.felder.contains(f.pfad)) << f.pfad;
    EXPECT_NE(e.felder.at(f.pfad).guete, rechnung::GueteUnsicher) << f.pfad << ": " << e.felder.at(f.pfad).hinweis;
  }
  // The loop above accepts any status but "unsicher"; this pins the exact one for the net amount.
  EXPECT_EQ(e.felder.at("summen.netto").guete, rechnung::GueteWahrscheinlich);
  EXPECT_TRUE(e.felder.at("summen.netto").hinweis.ends_with("Rechnerisch geprüft.")) << e.felder.at("summen.netto").hinweis;
}

}  // namespace
}  // namespace zelto::erkennung
