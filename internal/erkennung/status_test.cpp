// The status a value earns from its evidence.
#include "internal/erkennung/status.h"

#include <gtest/gtest.h>

namespace zelto::erkennung {
namespace {

// Feeds hand-built evidence to `bewerten` and compares the status that comes back: first the plain
// count of confirmations, then the caps on strong evidence, then source, note and later weakening.
// The helper supplies evidence with one confirmation, a label of rank 1, to which the tests add
// what they examine.
Nachweis label() { return {.regel = "test", .labelRang = 1}; }

TEST(Status, ZweiBestaetigungenSicherEineWahrscheinlichKeineUnsicher) {
  struct Fall {
    const char* name;
    Nachweis n;
    std::string_view guete;
  };
  // A label of rank 2 counts nothing, a computed value without relations counts one, and XML
  // counts two, which makes it certain alone.
  const Fall faelle[] = {
      {"nichts", {.regel = "test"}, rechnung::GueteUnsicher},
      {"ein Label", label(), rechnung::GueteWahrscheinlich},
      {"ein Hinweislabel", {.regel = "test", .labelRang = 2}, rechnung::GueteUnsicher},
      {"zwei Relationen", {.regel = "test", .relationen = 2}, rechnung::GueteSicher},
      {"Label und Relation", {.regel = "test", .labelRang = 1, .relationen = 1}, rechnung::GueteSicher},
      {"Label und Prüfziffer", {.regel = "test", .labelRang = 1, .pruefziffer = true}, rechnung::GueteSicher},
      {"Fenster", {.regel = "test", .ort = Ort::Fenster}, rechnung::GueteWahrscheinlich},
      {"Label und zweiter Druck", {.regel = "test", .labelRang = 1, .wiederholt = true}, rechnung::GueteSicher},
      {"berechnet", {.regel = "test", .berechnet = true}, rechnung::GueteWahrscheinlich},
      {"XML", {.regel = "test", .xml = true}, rechnung::GueteSicher},
  };
  for (const Fall& f : faelle) EXPECT_EQ(bewerten(f.n).guete, f.guete) << f.name;
}

TEST(Status, OcrReparaturUndZweifelBegrenzen) {
  // Three confirmations, one more than "sicher" needs, so a lower result can only come from a cap.
  Nachweis stark = label();
  stark.relationen = 2;
  struct Fall {
    const char* name;
    void (*aendern)(Nachweis&);
    std::string_view guete;
  };
  // The default `ocrGuete` of 100 passes the threshold of 80, so plain OCR stops at
  // "wahrscheinlich", while 60 falls to "unsicher".
  const Fall faelle[] = {
      {"OCR", [](Nachweis& n) { n.ocr = true; }, rechnung::GueteWahrscheinlich},
      {"OCR schlecht gelesen", [](Nachweis& n) { n.ocr = true, n.ocrGuete = 60; }, rechnung::GueteUnsicher},
      {"Beschriftung berichtigt", [](Nachweis& n) { n.reparatur = Reparatur::Beschriftung; }, rechnung::GueteWahrscheinlich},
      {"Dezimalkomma berichtigt", [](Nachweis& n) { n.reparatur = Reparatur::Dezimalkomma; }, rechnung::GueteUnsicher},
      {"Vorzeichen fraglich", [](Nachweis& n) { n.zweifel = Zweifel::Vorzeichen; }, rechnung::GueteWahrscheinlich},
      {"Belegart fraglich", [](Nachweis& n) { n.zweifel = Zweifel::Belegart; }, rechnung::GueteWahrscheinlich},
      {"Prüfziffer falsch", [](Nachweis& n) { n.zweifel = Zweifel::Pruefziffer; }, rechnung::GueteWahrscheinlich},
      {"Rolle vermutet", [](Nachweis& n) { n.zweifel = Zweifel::Rolle; }, rechnung::GueteUnsicher},
  };
  for (const Fall& f : faelle) {
    // A fresh copy for each row; otherwise one row's repair or doubt would still cap the next.
    Nachweis n = stark;
    f.aendern(n);
    EXPECT_EQ(bewerten(n).guete, f.guete) << f.name;
  }
}

TEST(Status, HinweisUndQuelleAusDemNachweis) {
  Nachweis n = label();
  n.reparatur = Reparatur::Dezimalkomma;
  // Without the printed text a repair yields no note.
  n.gedruckt = "12.50";
  n.ocr = true;
  const rechnung::Feldstatus s = bewerten(n);
  EXPECT_EQ(s.quelle, rechnung::QuelleOcr);
  EXPECT_NE(s.hinweis.find("„12.50“"), std::string::npos);
  // The reader's own explanation is the note.
  n.erlaeuterung = "Aus dem Briefkopf übernommen – bitte prüfen.";
  // The repair is still set, so this also shows that the explanation takes precedence over the
  // repair's note.
  EXPECT_EQ(bewerten(n).hinweis, n.erlaeuterung);
  EXPECT_EQ(bewerten({.regel = "test", .berechnet = true}).quelle, rechnung::QuelleBerechnet);
  // A later doubt weakens a claim, never an absence.
  rechnung::Feldstatus sicher = bewerten({.regel = "test", .relationen = 2});
  anzweifeln(sicher);
  EXPECT_TRUE(istUnsicher(sicher));
  rechnung::Feldstatus leer = fehlt();
  // "fehlt" has to survive, or a field without a value would pass for one read uncertainly.
  anzweifeln(leer);
  EXPECT_EQ(leer.guete, rechnung::GueteFehlt);
}

}  // namespace
}  // namespace zelto::erkennung
