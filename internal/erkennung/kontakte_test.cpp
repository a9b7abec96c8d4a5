// The seller's telephone, e-mail and BIC from the foot of the page.
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::layout;
using test::T;
using test::Z;

// A head with a return address over the window and the buyer's block, which
// carries the buyer's own telephone and e-mail.
std::vector<Z> mitKopf(std::vector<Z> fuss) {
  std::vector<Z> zeilen = {
      {120, {{50, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
      {140, {{50, "Beispiel AG"}}},
      {152, {{50, "Tel. 040 111222"}}},
      {164, {{50, "einkauf@beispiel.example"}}},
      {176, {{50, "Ringstraße 5"}}},
      {188, {{50, "54321 Beispielstadt"}}},
      {260, {{50, "Rechnung Nr. 4711"}}},
  };
  // The foot goes last to keep the lines in page order: fussZeilen starts at a page's last line,
  // walks upwards and stops at the first line outside the lower quarter.
  zeilen.insert(zeilen.end(), fuss.begin(), fuss.end());
  return zeilen;
}

// One foot and what must be read from it. An empty string means that the value stays empty and
// that no status is recorded for its path.
struct Fall {
  const char* name;
  // Holds the foot's lines alone; the loop puts the common head above them with mitKopf.
  std::vector<Z> fuss;
  const char* telefon;
  const char* email;
  const char* bic;
};

// Runs the complete reading through ausText instead of calling kontakteLesen directly, so the
// buyer's block in the head is read too and the seller's contacts have to be told apart from it.
TEST(Fusskontakte, AusDenUeblichenFusszeilen) {
  // Two cases turn on what kaeuferseite cuts off. In the line at 780, "Ihr Partner für Büromöbel"
  // ends the part, so 030 1234567 behind it is dropped; the line at 790 yields its telephone and
  // e-mail before "Ihr Ansprechpartner" ends it. With the headings "Ihr Ansprechpartner:" at 50
  // and "Lieferanschrift:" at 300, the columns below are left out line by line: a dropped part is
  // itself remembered, so the address at 790 goes by way of the part at 780 and need not lie near
  // the heading at 760.
  const std::vector<Fall> faelle = {
      {"eine Zeile mit Strichen",
       {{780, {{50, "Muster GmbH | Tel. 030 1234567 | info@muster.example | BIC COBADEFFXXX"}}}},
       "030 1234567", "info@muster.example", "COBADEFFXXX"},
      {"in einer Zeile gilt der Käufer ab seiner Nennung",
       {{780, {{50, "Muster GmbH – Ihr Partner für Büromöbel · Tel. 030 1234567"}}},
        {790, {{50, "Tel. 030 7654321 · mail@muster.example · Ihr Ansprechpartner: Frau Beispiel, anna@beispiel.example"}}}},
       "030 7654321", "mail@muster.example", ""},
      {"eine Zeile mit Punkten, Telefon mit Vorwahl",
       {{780, {{50, "Telefonnummer: +49 30 123456-0 · E-Mail: buero@muster.example • SWIFT-BIC: GENODEF1ABC"}}}},
       "+49 30 123456-0", "buero@muster.example", "GENODEF1ABC"},
      {"eine Zeile mit Leerraum, BIC ohne Label hinter der IBAN",
       {{780, {{50, "Fon 0 30/12 34 56   Mail: kontakt@muster.example   DE89 3704 0044 0532 0130 00 COBADEFFXXX"}}}},
       "0 30/12 34 56", "kontakt@muster.example", "COBADEFFXXX"},
      {"drei Spalten, E-Mail und BIC ohne Label",
       {{770, {{50, "Muster GmbH"}, {220, "T +49 30 987654"}, {400, "Commerzbank"}}},
        {780, {{50, "Hauptstr. 1"}, {220, "post@muster.example"}, {400, "DE89 3704 0044 0532 0130 00"}}},
        {790, {{50, "12345 Musterstadt"}, {220, "www.muster.example"}, {400, "COBADEFFXXX"}}}},
       "+49 30 987654", "post@muster.example", "COBADEFFXXX"},
      {"vier Spalten, Label und Wert als eigene Teile",
       {{770, {{50, "Muster GmbH"}, {150, "Telefon:"}, {210, "030 555666"}, {360, "Geschäftsführer"}, {470, "Deutsche Bank"}}},
        {780, {{50, "Hauptstr. 1"}, {150, "E-Mail:"}, {210, "rechnung@muster.example"}, {360, "Max Muster"},
               {470, "BIC (SWIFT): DEUTDEFFXXX"}}}},
       "030 555666", "rechnung@muster.example", "DEUTDEFFXXX"},
      {"Fax und eine Versalie unter der IBAN sind nichts davon",
       {{770, {{50, "Fax 030 999888"}, {220, "Telefax: 030 999887"}, {400, "DE89 3704 0044 0532 0130 00"}}},
        {780, {{50, "www.muster.example"}, {400, "BANKHAUS"}}}},
       "", "", ""},
      {"Ansprechpartner des Käufers und Lieferanschrift bleiben beim Käufer",
       {{760, {{50, "Ihr Ansprechpartner:"}, {300, "Lieferanschrift:"}}},
        {770, {{50, "Frau Beispiel"}, {300, "Lager Nord, Tel. 040 333444"}}},
        {780, {{50, "Tel. 040 111223"}, {300, "lager@beispiel.example"}}},
        {790, {{50, "f.beispiel@beispiel.example"}}}},
       "", "", ""},
      {"weit gesetzte Angaben des Käufers im unteren Viertel sind kein Fuß",
       {{640, {{50, "Informationen zum Käufer"}}},
        {672, {{50, "Telefon:"}, {160, "040 777888"}}},
        {704, {{50, "E-Mail-Adresse:"}, {160, "kaeufer@beispiel.example"}}},
        {736, {{50, "Bankverbindung:"}, {160, "DE89 3704 0044 0532 0130 00"}}},
        {768, {{50, "Ländercode:"}, {160, "DE"}}}},
       "", "", ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Ergebnis e = ausText(layout(mitKopf(f.fuss)).Seiten);
    // The buyer keeps the address from the head, whatever the foot says. kontakteLesen also skips
    // an e-mail equal to the buyer's, compared without regard to case.
    EXPECT_EQ(e.daten.kaeufer.email, "einkauf@beispiel.example");
    EXPECT_EQ(e.daten.verkaeufer.telefon, f.telefon);
    EXPECT_EQ(e.daten.verkaeufer.email, f.email);
    // kontakteLesen proposes telephone and e-mail but no BIC, so this value depends on a different
    // reading step over the same foot.
    EXPECT_EQ(e.daten.zahlung.bic, f.bic);
    for (const auto& [pfad, wert] : {std::pair{"verkaeufer.telefon", f.telefon}, std::pair{"verkaeufer.email", f.email},
                                     std::pair{"zahlung.bic", f.bic}}) {
      const auto s = e.felder.find(pfad);
      // An empty expectation also forbids a status entry: a value that was not found must not
      // leave a rating behind.
      if (*wert == '\0') {
        EXPECT_EQ(s, e.felder.end()) << pfad;
      } else {
        // Has to be fatal, because the next line dereferences the iterator. A failure here leaves
        // the test, so the cases after it are not run.
        ASSERT_NE(s, e.felder.end()) << pfad;
        // A single print in the foot is rated probable. This also guards the cases with a number
        // of the buyer's: had the dropped 030 1234567 been proposed beside 030 7654321, the two
        // would compete and the rating would fall.
        EXPECT_EQ(s->second.guete, rechnung::GueteWahrscheinlich) << pfad;
      }
    }
  }
}

// Where the foot names no telephone or e-mail, the letterhead does: above the
// window, or in the sender's block beside it; the buyer's block never. The
// customer service in the foot is the seller's.
TEST(Fusskontakte, AusDemBriefkopf) {
  struct Fall {
    const char* name;
    // The whole page from top to bottom, since here the head differs from case to case and mitKopf
    // is not used.
    std::vector<Z> zeilen;
    const char* telefon;
    const char* email;
  };
  const std::vector<Fall> faelle = {
      {"Zeile unter dem Logo",
       {{40, {{50, "MUSTER HAUSTECHNIK"}}},
        {52, {{50, "Tel. 030 1234567 · info@muster.example · www.muster.example"}}},
        {120, {{50, "Muster · Hauptstr. 1 · 12345 Musterstadt"}}},
        {140, {{50, "Beispiel AG"}}},
        {152, {{50, "Ringstraße 5"}}},
        {164, {{50, "54321 Beispielstadt"}}}},
       "030 1234567", "info@muster.example"},
      {"Absenderblock neben dem Fenster, Käufer mit eigener Nummer",
       {{100, {{50, "Beispiel AG"}, {380, "Dr. med. vet. Anna Muster"}}},
        {112, {{50, "Tel. 040 111222"}, {380, "Hauptstr. 1"}}},
        {124, {{50, "Ringstraße 5"}, {380, "12345 Musterstadt"}}},
        {136, {{50, "54321 Beispielstadt"}, {380, "Telefon 030/987654"}}}},
       "030/987654", ""},
      {"Absenderblock links, Fenster rechts mit Nummer des Käufers",
       {{54, {{50, "Muster GmbH"}}},
        {66, {{50, "Hauptstr. 1"}}},
        {78, {{50, "12345 Musterstadt"}}},
        {90, {{50, "Telefon 030 8063-0"}, {320, "Beispiel AG"}}},
        {102, {{50, "info@muster.example"}, {320, "Ringstraße 5"}}},
        {114, {{320, "54321 Beispielstadt"}}},
        {126, {{320, "Tel. 040 111222"}}},
        {790, {{50, "Muster GmbH · Amtsgericht Musterstadt HRB 123"}}}},
       "030 8063-0", "info@muster.example"},
      {"Kundenservice im Fuß",
       {{120, {{50, "Muster · Postfach 12 · 12345 Musterstadt"}}},
        {140, {{50, "Beispiel AG"}}},
        {152, {{50, "Ringstraße 5"}}},
        {164, {{50, "54321 Beispielstadt"}}},
        {780, {{50, "Muster Versand GmbH"}, {220, "Kundenservice: 0800 123 4567"}}},
        {790, {{50, "Hauptstr. 1"}, {220, "service@muster.example"}}}},
       "0800 123 4567", "service@muster.example"},
      {"Anrede ohne Anschrift: die Nummer darunter ist nicht die des Briefkopfs",
       {{40, {{50, "Muster GmbH"}}},
        {100, {{50, "Frau"}, {80, "Anna"}, {110, "Berg"}}},
        {112, {{50, "Tel."}, {90, "0391 1234567"}}}},
       "", ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Ergebnis e = ausText(layout(f.zeilen).Seiten);
    // Both values are compared even where one is empty: the sender's block at 380 has a telephone
    // but no e-mail, and none may be made up from elsewhere.
    EXPECT_EQ(e.daten.verkaeufer.telefon, f.telefon);
    EXPECT_EQ(e.daten.verkaeufer.email, f.email);
  }
}

TEST(Fusskontakte, WertAusDemBriefkopfBleibt) {
  // The seller's block names its telephone; the foot's other number does not replace it.
  const Ergebnis e = ausText(layout({
                                        {100, {{50, "Verkäufer:"}, {320, "Käufer:"}}},
                                        {112, {{50, "Muster GmbH"}, {320, "Beispiel AG"}}},
                                        {124, {{50, "Hauptstr. 1"}, {320, "Ringstraße 5"}}},
                                        {136, {{50, "12345 Musterstadt"}, {320, "54321 Beispielstadt"}}},
                                        {148, {{50, "Tel. 030 1111"}}},
                                        {780, {{50, "Zentrale: Tel. 030 2222-0 · info@muster.example"}}},
                                    })
                                    .Seiten);
  EXPECT_EQ(e.daten.verkaeufer.telefon, "030 1111");
  // Telephone and e-mail are asked for separately. kontakteLesen returns early if both are known
  // already; with the telephone alone known, it still proposes the e-mail from the foot.
  EXPECT_EQ(e.daten.verkaeufer.email, "info@muster.example");
}

// The foot's number printed in the letterhead as well agrees with it; two
// numbers in the foot compete, and neither is more than a guess.
TEST(Fusskontakte, ZweiterDruckUndKonkurrenz) {
  // Here the rating and its note are under test, so both are compared as literal text; an empty
  // note means that none may be set.
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    const char* telefon;
    const char* guete;
    const char* hinweis;
  };
  // At 52 the line stands above the window, between the logo at 40 and the return address at 120,
  // where the letterhead's contacts are looked for.
  const Z briefkopf{52, {{50, "Tel. 030 1234567 · www.muster.example"}}};
  // A different number in the letterhead neither replaces the foot's nor makes it doubtful: 030
  // 7654321 stays probable. Doubt arises between two numbers of the foot itself, where the first,
  // 030 1234567, is still written but carries the note.
  const std::vector<Fall> faelle = {
      {"im Fuß und im Briefkopf", {briefkopf, {780, {{50, "Muster GmbH · Tel. 030 1234567"}}}}, "030 1234567", "sicher", ""},
      {"nur im Briefkopf", {briefkopf}, "030 1234567", "wahrscheinlich", ""},
      {"im Fuß ein anderer als im Briefkopf", {briefkopf, {780, {{50, "Muster GmbH · Tel. 030 7654321"}}}}, "030 7654321",
       "wahrscheinlich", ""},
      {"zwei im Fuß",
       {{780, {{50, "Muster GmbH · Tel. 030 1234567 · Hotline 0800 5556667"}}}},
       "030 1234567",
       "unsicher",
       "Mehrere Telefonnummern gefunden – bitte die des Verkäufers prüfen."},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The common lines name no telephone, so what is found comes from the case's own lines.
    std::vector<Z> zeilen = {{40, {{50, "MUSTER HAUSTECHNIK"}}},
                             {120, {{50, "Muster · Hauptstr. 1 · 12345 Musterstadt"}}},
                             {140, {{50, "Beispiel AG"}}},
                             {152, {{50, "Ringstraße 5"}}},
                             {164, {{50, "54321 Beispielstadt"}}}};
    zeilen.insert(zeilen.end(), f.zeilen.begin(), f.zeilen.end());
    // The letterhead line was appended behind the buyer's block and has to move up to its place.
    // briefkopfZellen works in line order and, from the line naming the buyer on, skips the
    // buyer's side of the page; left behind "Beispiel AG" at 140, the line at 52 would be skipped
    // with it.
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const Z& a, const Z& b) { return a.y < b.y; });
    const Ergebnis e = ausText(layout(zeilen).Seiten);
    EXPECT_EQ(e.daten.verkaeufer.telefon, f.telefon);
    // Checked first because at() throws for a path without an entry.
    ASSERT_TRUE(e.felder.contains("verkaeufer.telefon"));
    EXPECT_EQ(e.felder.at("verkaeufer.telefon").guete, f.guete);
    EXPECT_EQ(e.felder.at("verkaeufer.telefon").hinweis, f.hinweis);
  }
}

// A label–value document states the seller's telephone in the seller's
// section; the buyer's beside it stays the buyer's.
TEST(Fusskontakte, TelefonImAbschnittDesVerkaeufers) {
  // Both telephones stand in the line at 192 behind the same label "Telefon:", so the label cannot
  // tell them apart. The column has to: 0581 12345 at 162 lies under the buyer's heading, +49 40
  // 555-0101 at 457 under the seller's.
  const Ergebnis e = ausText(layout({
                                        {128, {{20, "Informationen zum Käufer"}, {315, "Informationen zum Verkäufer"}}},
                                        {160, {{27, "Name:"}, {162, "Versorgungsbetriebe Talheim GmbH"}, {322, "Firmenname:"},
                                               {457, "Birkenhain Delikatessen GmbH"}}},
                                        {192, {{27, "Telefon:"}, {162, "0581 12345"}, {322, "Telefon:"}, {457, "+49 40 555-0101"}}},
                                    })
                                    .Seiten);
  EXPECT_EQ(e.daten.verkaeufer.telefon, "+49 40 555-0101");
  ASSERT_TRUE(e.felder.contains("verkaeufer.telefon"));
  EXPECT_EQ(e.felder.at("verkaeufer.telefon").guete, rechnung::GueteWahrscheinlich);
}

}  // namespace
}  // namespace zelto::erkennung
