// Parties where the usual labels are missing or rare: two unlabelled address
// blocks side by side under the title, the buyer under a rarer label, and
// the issuer of a self-billed credit note.
#include <gtest/gtest.h>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_parteien.h"

namespace zelto::erkennung {
namespace {

using test::layout;
using test::parteienAus;
using test::Z;

std::vector<Z> paar(std::string_view links, std::string_view rechts) {
  return {{80, {{60, "Rechnung"}}},
          {100, {{60, std::string(links)}, {310, std::string(rechts)}}},
          {112, {{60, "Ahornweg 4"}, {310, "Lindenstr. 9"}}},
          {124, {{60, "12345 Nordstadt"}, {310, "54321 Südstadt"}}},
          {136, {{60, "DE"}, {310, "DE"}}}};
}

TEST(ParteienPaar, ErsteAnschriftIstDerAusstellerNurMitBelegSicherer) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zusatz;  // lines after the pair
    std::string verkaeufer, kaeufer;
    bool belegt;  // the seller's role rests on evidence, not on the reading order
  };
  const Fall faelle[] = {
      {"ohne Beleg: Lesereihenfolge, beide in Zweifel", {}, "Kranich Werkstatt", "Beispiel GmbH", false},
      {"Fußzeile nennt die rechte Anschrift",
       {{800, {{60, "Beispiel GmbH · Geschäftsführer T. Est · Amtsgericht Südstadt"}}}},
       "Beispiel GmbH",
       "Kranich Werkstatt",
       true},
      {"USt-IdNr. unter der linken Anschrift",
       {{148, {{60, "USt-IdNr. DE123456789"}}}},
       "Kranich Werkstatt",
       "Beispiel GmbH",
       true},
      {"Fußzeile nennt beide: kein Beleg",
       {{800, {{60, "Gemeinsam: Kranich Werkstatt, Beispiel GmbH"}}}},
       "Kranich Werkstatt",
       "Beispiel GmbH",
       false},
  };
  for (const auto& f : faelle) {
    std::vector<Z> zeilen = paar("Kranich Werkstatt", "Beispiel GmbH");
    zeilen.insert(zeilen.end(), f.zusatz.begin(), f.zusatz.end());
    leser l = parteienAus(layout(zeilen));
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
    EXPECT_EQ(l.felder.at("kaeufer.name").guete, "unsicher") << f.name;
    EXPECT_EQ(l.felder.at("verkaeufer.name").guete == "unsicher", !f.belegt) << f.name;
    EXPECT_EQ(l.daten.kaeufer.plz, f.kaeufer == "Beispiel GmbH" ? "54321" : "12345") << f.name;
  }
}

// Where the layout is a letter (no title above the blocks, a label naming a
// block), the places keep their usual reading.
TEST(ParteienPaar, NurUnterDemTitelUndOhneBezeichnung) {
  std::vector<Z> ohneTitel = paar("Kranich Werkstatt", "Beispiel GmbH");
  ohneTitel.front() = {30, {{300, "Seite 1"}}};
  std::vector<Z> beschriftet = paar("Kranich Werkstatt", "Beispiel GmbH");
  beschriftet.insert(beschriftet.begin() + 1, Z{90, {{60, "Rechnung an"}}});
  for (const auto& zeilen : {ohneTitel, beschriftet}) {
    leser l = parteienAus(layout(zeilen));
    EXPECT_NE(l.daten.verkaeufer.name, "Kranich Werkstatt");
  }
}

// The buyer's block under a rarer label, above the name or beside another
// party's label in the same row (which then bounds its column).
TEST(ParteienPaar, KaeuferUnterSeltenerBezeichnung) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    std::string kaeufer;
  };
  const Fall faelle[] = {
      {"bestellt von, daneben der Empfänger der Ware",
       {{200, {{100, "Bestellt von"}, {335, "Empfänger"}}},
        {212, {{100, "Kranich Werkstatt Ltd"}, {335, "Theo Est"}}},
        {224, {{100, "Ahornweg 4"}, {335, "Lindenstr. 9"}}},
        {236, {{100, "Nordstadt"}, {335, "1060 Südstadt"}}}},
       "Kranich Werkstatt Ltd"},
      {"Kundenname und Firma über dem Namen",
       {{200, {{40, "Customer name / company"}}},
        {212, {{40, "Beispiel GmbH & Co Zweigstelle Nord"}}},
        {224, {{40, "VAT ID: N/A"}}}},
       "Beispiel GmbH & Co Zweigstelle Nord"},
      {"Kundenname und Firma",
       {{200, {{40, "Kundenname / Firma"}}}, {212, {{40, "Beispiel GmbH"}}}, {224, {{40, "Ringstraße 5"}}}},
       "Beispiel GmbH"},
      {"Besteller mit dem Namen hinter dem Doppelpunkt",
       {{200, {{40, "Besteller: Beispiel GmbH"}}}, {212, {{40, "Ringstraße 5"}}}, {224, {{40, "54321 Beispielstadt"}}}},
       "Beispiel GmbH"},
      {"Bezeichnung links, Name in der Spalte daneben",
       {{200, {{40, "Rechnungsempfänger"}, {200, "Beispiel GmbH"}}},
        {212, {{200, "Ringstraße 5"}}},
        {224, {{200, "54321 Beispielstadt"}}}},
       "Beispiel GmbH"},
      {"Auftraggeber mit Doppelpunkt, Name in der Spalte daneben",
       {{200, {{40, "Auftraggeber:"}, {160, "Beispiel GmbH"}}},
        {212, {{160, "Ringstraße 5"}}},
        {224, {{160, "54321 Beispielstadt"}}}},
       "Beispiel GmbH"},
      {"ordered by",
       {{200, {{40, "Ordered by"}}}, {212, {{40, "Beispiel GmbH"}}}, {224, {{40, "Ringstraße 5"}}}},
       "Beispiel GmbH"},
  };
  for (const auto& f : faelle) {
    leser l = parteienAus(layout(f.zeilen));
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
    EXPECT_NE(l.daten.verkaeufer.name, f.kaeufer) << f.name;
  }
}

// A credit note the recipient of the supply issues: the issuer (sender line)
// is the buyer, the addressee the seller. Without the sentence saying so the
// kind is in doubt and so are the parties read by their places; parties named
// by labels keep their roles.
TEST(ParteienPaar, SelbstabrechnungTauschtDieRollen) {
  struct Fall {
    std::string_view name;
    bool satz;         // the sentence that the recipient issued it
    bool beschriftet;  // the parties under labels
    std::string verkaeufer, kaeufer;
  };
  const Fall faelle[] = {
      {"Gutschrift des Leistungsempfängers", true, false, "Muster Transport GmbH", "Kranich Logistik GmbH"},
      {"Gutschrift ohne den Satz", false, false, "Kranich Logistik GmbH", "Muster Transport GmbH"},
      {"Rollen unter Bezeichnungen", true, true, "Kranich Logistik GmbH", "Muster Transport GmbH"},
  };
  for (const auto& f : faelle) {
    std::vector<Z> zeilen;
    if (f.beschriftet) {
      zeilen = {{140, {{57, "Lieferant:"}}},     {152, {{57, "Kranich Logistik GmbH"}}},
                {164, {{57, "Am Hafen 3"}}},     {176, {{57, "20457 Hamburg"}}},
                {200, {{57, "Kunde:"}}},         {212, {{57, "Muster Transport GmbH"}}},
                {224, {{57, "Hauptstr. 1"}}},    {236, {{57, "10115 Berlin"}}}};
    } else {
      zeilen = {{140, {{57, "Kranich Logistik GmbH · Am Hafen 3 · 20457 Hamburg"}}},
                {160, {{57, "Muster Transport GmbH"}}},
                {172, {{57, "Hauptstr. 1"}}},
                {184, {{57, "10115 Berlin"}}}};
    }
    zeilen.push_back({260, {{57, "Gutschrift Nr. G-17"}}});
    if (f.satz) zeilen.push_back({280, {{57, "Gutschrift im Sinne des § 14 Abs. 2 UStG"}}});
    leser l = test::leserAus(layout(zeilen));
    const int n = static_cast<int>(l.zeilen.size());
    l.dokumentart(n);
    l.parteienLesen(n);
    // Without the sentence: the issuer's credit, a correction that credits.
    EXPECT_EQ(l.daten.dokumentart, f.satz ? "gutschrift" : "korrektur") << f.name;
    EXPECT_EQ(l.daten.typcode, f.satz ? "" : "381") << f.name;
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
    if (!f.satz) {
      EXPECT_NE(l.felder.at("verkaeufer.name").guete, "sicher") << f.name;
      EXPECT_NE(l.felder.at("kaeufer.name").guete, "sicher") << f.name;
    }
  }
}

// On a self-billed credit note the issuer's identifiers, account and
// contacts (letterhead, footer) are the buyer's; the addressee's ("Ihre …",
// "Ihr Konto") the seller's. Without the sentence the places keep their
// usual roles.
TEST(ParteienPaar, SelbstabrechnungGibtDieAngabenDenRollen) {
  for (const bool satz : {true, false}) {
    std::vector<Z> zeilen = {
        {140, {{57, "Kranich Logistik GmbH · Am Hafen 3 · 20457 Hamburg"}}},
        {160, {{57, "Muster Transport GmbH"}}},
        {172, {{57, "Hauptstr. 1"}}},
        {184, {{57, "10115 Berlin"}}},
        {260, {{57, "Gutschrift Nr. G-17"}}},
        {300, {{57, "Ihre USt-IdNr.: DE811569869"}}},
        {320, {{57, "Den Betrag überweisen wir auf Ihr Konto IBAN DE89 3704 0044 0532 0130 00"}}},
        {780, {{57, "Kranich Logistik GmbH · USt-IdNr. DE136695976 · Tel. 040 123456"}}},
        {792, {{57, "Bankverbindung: IBAN DE44 5001 0517 5407 3249 31"}}}};
    if (satz) zeilen.push_back({280, {{57, "Gutschrift im Sinne des § 14 Abs. 2 Satz 2 UStG"}}});
    leser l = test::leserAus(layout(zeilen));
    const int n = static_cast<int>(l.zeilen.size());
    l.dokumentart(n);
    l.parteienLesen(n);
    l.kennungenLesen();
    l.bankLesen();
    l.kontakteLesen();
    l.angabenWaehlen();
    const auto name = satz ? "mit Satz" : "ohne Satz";
    if (satz) {
      EXPECT_EQ(l.daten.verkaeufer.ustIdNr, "DE811569869") << name;
      EXPECT_EQ(l.daten.kaeufer.ustIdNr, "DE136695976") << name;
      EXPECT_EQ(l.daten.zahlung.iban, "DE89370400440532013000") << name;
      EXPECT_EQ(l.daten.verkaeufer.telefon, "") << name;
    } else {
      EXPECT_EQ(l.daten.verkaeufer.ustIdNr, "DE136695976") << name;
      EXPECT_EQ(l.daten.zahlung.iban, "DE44500105175407324931") << name;
    }
  }
}

}  // namespace
}  // namespace zelto::erkennung
