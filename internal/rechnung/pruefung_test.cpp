/*
 * Tests the check by starting from an invoice that yields no finding, changing a few fields and
 * comparing the complete list of codes in order. A rule that fires in addition thus fails a case
 * just as one that stays silent does. gueltig supplies the base record, while mitNetto and
 * steuerfall derive variants whose totals still agree, so that a change does not set off unrelated
 * rules. Regeln runs a table of such changes; the other tests look at the empty record, tax
 * categories, path numbering and unreadable amounts.
 */
#include "internal/rechnung/pruefung.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelto::rechnung {
namespace {

// Reduces the findings to their codes, so that one comparison covers number, kind and order, and a
// failure prints a readable list.
std::vector<std::string> codes(const std::vector<Befund>& befunde) {
  std::vector<std::string> c;
  for (const Befund& b : befunde) c.push_back(b.code);
  return c;
}

// A complete, consistent invoice over 1,000.00 net at 19 % (no small amount).
Daten gueltig() {
  Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "RE-1";
  d.datum = "2025-03-31";
  d.leistungsdatum = "2025-03-31";
  d.waehrung = "EUR";
  // Members not named here keep their defaults. The tax number stays empty, so ustIdNr alone
  // satisfies the seller identifier rule, and a case that clears it triggers the finding.
  d.verkaeufer = {.name = "Muster GmbH",
                  .strasse = "Hauptstr. 1",
                  .plz = "12345",
                  .ort = "Köln",
                  .land = "DE",
                  .ustIdNr = "DE123456789"};
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "54321", .ort = "Bonn", .land = "DE"};
  // 2 × 500 = 1000.00 agrees with the stated net amount, so the line rule is quiet until a case
  // changes one of the three.
  d.positionen = {{.nr = "1",
                   .beschreibung = "Beratung",
                   .menge = "2",
                   .einzelpreis = "500",
                   .steuersatz = "19",
                   .kategorie = "S",
                   .netto = "1000.00"}};
  // 19 % of 1000.00 is 190.00, and the single base equals the net total.
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "1000.00", .betrag = "190.00"}};
  // 1000.00 + 190.00 = 1190.00. No payment is set, which the check takes as 0, so the amount due
  // equals the gross amount.
  d.summen = {
      .positionen = "1000.00", .netto = "1000.00", .steuer = "190.00", .brutto = "1190.00", .zahlbetrag = "1190.00"};
  // Has to pass the check digit test, otherwise each case built on this record would also report
  // the IBAN.
  d.zahlung.iban = "DE89370400440532013000";
  return d;
}

// The same invoice with one line of the given net amount and consistent totals.
Daten mitNetto(std::string_view netto) {
  Daten d = gueltig();
  dezimal::Zahl n = dezimal::Muss(netto);
  // Computed in the same way as in the tax rule, so the line agrees with it. 210.08 gives 39.9152,
  // rounded to 39.92, and a gross amount of exactly 250.00; 210.09 gives 39.92 too and 250.01, one
  // cent above the small amount limit.
  dezimal::Zahl steuer = n.Prozent(dezimal::Ganz(19)).Runden(2);
  std::string brutto = n.Plus(steuer).Text(2);
  // With quantity 1 and the net amount as unit price the line rule has nothing to report, whatever
  // amount is passed in.
  d.positionen[0].menge = "1";
  d.positionen[0].einzelpreis = std::string(netto);
  d.positionen[0].netto = std::string(netto);
  d.steuern[0].basis = std::string(netto);
  d.steuern[0].betrag = steuer.Text(2);
  d.summen = {.positionen = std::string(netto),
              .netto = std::string(netto),
              .steuer = steuer.Text(2),
              .brutto = brutto,
              .zahlbetrag = brutto};
  return d;
}

// Every finding carries code, level, text, at least one path and its help anchor.
void vollstaendig(const std::vector<Befund>& befunde) {
  for (const Befund& b : befunde) {
    EXPECT_FALSE(b.code.empty());
    // The code is printed on failure because the loop would otherwise not tell which finding is
    // affected.
    EXPECT_TRUE(b.stufe == StufeFehler || b.stufe == StufeWarnung || b.stufe == StufeHinweis) << b.code;
    EXPECT_FALSE(b.text.empty()) << b.code;
    EXPECT_FALSE(b.felder.empty()) << b.code;
    // A code for which no help anchor gets filled in fails here, in each test that produces it.
    EXPECT_FALSE(b.hilfe.empty()) << b.code;
  }
}

TEST(Pruefen, LeererDatensatz) {
  // The optional parts stay silent on an empty record: date format, currency, Leitweg-ID and IBAN
  // are checked only when filled in. The hint about a missing IBAN needs a positive amount, which
  // is lacking here.
  auto befunde = Pruefen(Daten{});
  // The list follows the order of the calls in Pruefen, so moving a rule there changes the
  // expected value here.
  EXPECT_EQ(codes(befunde),
            (std::vector<std::string>{"pflicht_nummer", "pflicht_datum", "pflicht_verkaeufer.name",
                                      "pflicht_kaeufer.name", "pflicht_summen.netto", "pflicht_summen.brutto",
                                      "leistungsdatum_fehlt", "anschrift_verkaeufer", "anschrift_kaeufer",
                                      "keine_positionen", "verkaeufer_steuerkennung", "steuer_fehlt"}));
  vollstaendig(befunde);
  // Stops the test on a wrong count, because the indexes below would otherwise read past the end.
  ASSERT_EQ(befunde.size(), 12u);
  EXPECT_EQ(befunde[0].text, "Rechnungsnummer fehlt.");
  EXPECT_EQ(befunde[0].felder, std::vector<std::string>{"nummer"});
  EXPECT_EQ(befunde[0].hilfe, "pflichtdaten#nummer");
  EXPECT_EQ(befunde[4].text, "Nettobetrag fehlt.");
  EXPECT_EQ(befunde[4].hilfe, "pflichtdaten#entgelt");
  // Without a gross amount the invoice is not a small one, so the date of supply and both
  // addresses are errors and not warnings.
  EXPECT_EQ(befunde[6].stufe, "fehler");
  EXPECT_EQ(befunde[7].stufe, "fehler");
  EXPECT_EQ(
      befunde[7].text,
      "PLZ und Ort des Verkäufers fehlen – die vollständige Anschrift ist Pflichtangabe (§ 14 Abs. 4 Nr. 1 UStG).");
  EXPECT_EQ(befunde[7].felder, (std::vector<std::string>{"verkaeufer.plz", "verkaeufer.ort"}));
  EXPECT_EQ(befunde[8].stufe, "fehler");
  // One finding names both fields, since filling in either of them resolves it.
  EXPECT_EQ(befunde[10].felder, (std::vector<std::string>{"verkaeufer.ustIdNr", "verkaeufer.steuernummer"}));
  EXPECT_EQ(befunde[11].hilfe, "pflichtdaten#steuer");
}

// The table cases below depend on this: if the base record had a finding of its own, it would show
// up in each case derived from it.
TEST(Pruefen, VollstaendigeRechnungOhneBefund) { EXPECT_TRUE(Pruefen(gueltig()).empty()); }

struct Fall {
  const char* name;
  // Called while the loop runs, so the changes are applied under the trace of their own case.
  std::function<Daten()> daten;
  std::vector<std::string> codes;
  std::string stufe = {};  // of the first finding, when given
  std::string text = {};   // of the first finding, when given
};

TEST(Pruefen, Regeln) {
  // Turns a change into a function that returns the changed record. The default argument is
  // evaluated anew for each call, so cases never share a record.
  auto mit = [](std::function<void(Daten&)> aendern, Daten d = gueltig()) {
    // mutable is needed because the change is applied to the captured copy. A second call would
    // apply it again to the already changed copy; the loop calls each function once.
    return [aendern, d]() mutable {
      aendern(d);
      return d;
    };
  };
  // GCC 12 at -O3 takes the assignment of a short literal to a std::string
  // in these cases for an overlapping copy (-Wrestrict, GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  const std::vector<Fall> faelle = {
      // Date of supply and date forms.
      {"Leistungsdatum leer",
       mit([](Daten& d) { d.leistungsdatum = ""; }),
       {"leistungsdatum_fehlt"},
       "fehler",
       "Leistungsdatum fehlt – Pflichtangabe nach § 14 Abs. 4 Nr. 6 UStG. Ist es mit dem Rechnungsdatum identisch, "
       "dieses Datum eintragen."},
      {"Leistungsdatum aus Leerzeichen",
       mit([](Daten& d) { d.leistungsdatum = " "; }),
       {"leistungsdatum_fehlt", "datum_ungueltig_leistungsdatum"}},
      {"kein Leistungsdatum, Anzahlung",
       mit([](Daten& d) { d.leistungsdatum = "", d.dokumentart = "anzahlung"; }),
       {"leistungsdatum_anzahlung"},
       "warnung",
       "Kein Leistungsdatum: Bei einer Anzahlungsrechnung bitte prüfen, ob der Zeitpunkt der Vereinnahmung anzugeben "
       "ist."},
      {"kein Leistungsdatum, Kleinbetrag",
       mit([](Daten& d) { d.leistungsdatum = ""; }, mitNetto("50.00")),
       {"leistungsdatum_kleinbetrag"},
       "warnung",
       "Kein Leistungsdatum: Bei einer Kleinbetragsrechnung bis 250 EUR (§ 33 UStDV) nicht vorgeschrieben – bitte "
       "bestätigen."},
      {"nur Ende des Zeitraums", mit([](Daten& d) { d.leistungsdatum = "", d.leistungBis = "2025-03-31"; }), {}},
      {"Leistungsdatum deutsch geschrieben",
       mit([](Daten& d) { d.leistungsdatum = "31.03.2025"; }),
       {"datum_ungueltig_leistungsdatum"},
       "fehler",
       "Leistungsdatum ist kein gültiges Datum (TT.MM.JJJJ)."},
      {"Ende aus Leerzeichen",
       mit([](Daten& d) { d.leistungBis = "  "; }),
       {"datum_ungueltig_leistungBis"},
       "fehler",
       "Ende des Leistungszeitraums ist kein gültiges Datum (TT.MM.JJJJ)."},
      {"kein 29. Februar 2025",
       mit([](Daten& d) { d.datum = "2025-02-29"; }),
       {"datum_ungueltig"},
       "fehler",
       "Rechnungsdatum ist kein gültiges Datum (TT.MM.JJJJ)."},
      {"29. Februar 2024", mit([](Daten& d) { d.datum = "2024-02-29", d.leistungsdatum = "2000-02-29"; }), {}},
      {"1900 ist kein Schaltjahr",
       mit([](Daten& d) { d.leistungsdatum = "1900-02-29"; }),
       {"datum_ungueltig_leistungsdatum"}},

      // Addresses and small amounts.
      {"Käufer ohne PLZ, 250.00",
       mit([](Daten& d) { d.kaeufer.plz = ""; }, mitNetto("210.08")),
       {"anschrift_kaeufer"},
       "warnung",
       "PLZ und Ort des Käufers fehlen – bei einer Kleinbetragsrechnung bis 250 EUR nicht vorgeschrieben, bitte "
       "bestätigen."},
      {"Käufer ohne PLZ, 250.01",
       mit([](Daten& d) { d.kaeufer.plz = ""; }, mitNetto("210.09")),
       {"anschrift_kaeufer"},
       "fehler",
       "PLZ und Ort des Käufers fehlen – die vollständige Anschrift ist Pflichtangabe (§ 14 Abs. 4 Nr. 1 UStG)."},
      {"Käufer ohne Ort, Brutto 0",
       mit([](Daten& d) { d.kaeufer.ort = "\t"; }, mitNetto("0.00")),
       {"anschrift_kaeufer"},
       "fehler"},
      {"Käufer ohne Straße, Kleinbetrag", mit([](Daten& d) { d.kaeufer.strasse = ""; }, mitNetto("10.00")), {}},
      {"Käufer ohne Straße",
       mit([](Daten& d) { d.kaeufer.strasse = ""; }),
       {"strasse_kaeufer"},
       "warnung",
       "Straße und Hausnummer (oder Postfach) des Käufers fehlen – bitte ergänzen oder bestätigen."},
      {"Verkäufer ohne Straße, Kleinbetrag",
       mit([](Daten& d) { d.verkaeufer.strasse = ""; }, mitNetto("10.00")),
       {"strasse_verkaeufer"},
       "warnung"},

      // Header, currency, tax identifier, reference, Leitweg-ID, bank.
      {"Währung klein mit Leerzeichen", mit([](Daten& d) { d.waehrung = " eur "; }), {}},
      {"Währung USD",
       mit([](Daten& d) { d.waehrung = "usd"; }),
       {"waehrung_nicht_unterstuetzt"},
       "fehler",
       "Währung USD wird in dieser Version noch nicht unterstützt (nur EUR)."},
      {"keine Steuerkennung",
       mit([](Daten& d) { d.verkaeufer.ustIdNr = ""; }),
       {"verkaeufer_steuerkennung"},
       "fehler",
       "Steuernummer oder USt-IdNr. des Verkäufers fehlt."},
      {"Steuernummer genügt",
       mit([](Daten& d) { d.verkaeufer.ustIdNr = "", d.verkaeufer.steuernummer = "21/815"; }),
       {}},
      {"Korrektur ohne Bezug",
       mit([](Daten& d) { d.dokumentart = "korrektur"; }),
       {"bezug_fehlt"},
       "warnung",
       "Bei Korrektur, Storno und Schlussrechnung sollte die vorausgehende Rechnung angegeben sein."},
      {"Gutschrift ohne Bezug", mit([](Daten& d) { d.dokumentart = "gutschrift"; }), {}},
      {"Leitweg-ID falsch",
       mit([](Daten& d) { d.leitwegId = "991-12345-67"; }),
       {"leitweg_ungueltig"},
       "fehler",
       "Die Leitweg-ID ist ungültig (Aufbau Grob-Fein-Prüfziffer, z. B. 991-12345-67, oder Prüfziffer stimmt "
       "nicht)."},
      {"Behörde, Leitweg-ID aus Leerzeichen",
       mit([](Daten& d) { d.oeffentlich = true, d.leitwegId = "  "; }),
       {"leitweg_ungueltig", "leitweg_fehlt"}},
      {"Behörde ohne Leitweg-ID",
       mit([](Daten& d) { d.oeffentlich = true; }),
       {"leitweg_fehlt"},
       "fehler",
       "Für Behörden und öffentliche Auftraggeber ist die Leitweg-ID Pflicht."},
      {"Behörde mit Leitweg-ID",
       mit([](Daten& d) { d.oeffentlich = true, d.leitwegId = "04011000-1234512345-06"; }),
       {}},
      {"IBAN falsch",
       mit([](Daten& d) { d.zahlung.iban = "DE00 1234 5678 9012 3456 78"; }),
       {"iban_pruefziffer"},
       "fehler",
       "Die IBAN ist ungültig (Prüfziffer stimmt nicht)."},
      {"keine IBAN",
       mit([](Daten& d) { d.zahlung.iban = ""; }),
       {"iban_fehlt"},
       "hinweis",
       "Keine Bankverbindung (IBAN) angegeben – der Empfänger muss sie von Hand aus dem PDF übernehmen. Einmal "
       "eingetragen, merkt sich die Absender-Vorlage sie für weitere Belege."},
      {"IBAN aus Leerzeichen", mit([](Daten& d) { d.zahlung.iban = " "; }), {"iban_pruefziffer", "iban_fehlt"}},
      {"keine IBAN, Lastschrift", mit([](Daten& d) { d.zahlung.iban = "", d.zahlung.lastschrift = true; }), {}},
      {"keine IBAN, nichts zu zahlen", mit([](Daten& d) { d.zahlung.iban = ""; }, mitNetto("0.00")), {}},

      // Lines.
      {"Menge × Preis gerundet",
       mit([](Daten& d) { d.positionen[0].menge = "3", d.positionen[0].einzelpreis = "3.335"; }, mitNetto("10.00")),
       {"position_rechnung"},
       "warnung",
       "Position 1: Menge × Einzelpreis ergibt 10,01 EUR, angegeben sind 10,00 EUR."},
      {"Rabatt stimmt",
       mit(
           [](Daten& d) {
             // 2 × 50 = 100, less 10 % is 90.00, which is the net amount set by mitNetto. Without
             // the discount the line would be 10 EUR off.
             d.positionen[0].menge = "2", d.positionen[0].einzelpreis = "50", d.positionen[0].rabattProzent = "10";
           },
           mitNetto("90.00")),
       {}},
      {"Rabatt, Netto nicht gerundet",
       mit(
           [](Daten& d) {
             // The computed 90.00 is compared with the exact 90.001. They differ, although both
             // print as "90,00 EUR" in the expected text.
             d.positionen[0].menge = "2", d.positionen[0].einzelpreis = "50", d.positionen[0].rabattProzent = "10";
           },
           mitNetto("90.001")),
       {"position_rechnung"},
       "warnung",
       "Position 1: Menge × Einzelpreis ergibt 90,00 EUR, angegeben sind 90,00 EUR."},
      {"Position ohne Netto",
       mit([](Daten& d) {
         // Description, rate, category and the stated sum are broken as well, to show that a line
         // without a net amount skips its other rules and that the sums are then not compared.
         d.positionen[0].netto = "", d.positionen[0].beschreibung = "", d.positionen[0].steuersatz = "",
         d.positionen[0].kategorie = "", d.summen.positionen = "1.00";
         // The lines after the faulty one are still examined. This one has neither quantity nor
         // price, so no product is computed for it.
         d.positionen.push_back({.beschreibung = "Zweite", .steuersatz = "19", .netto = "5.00"});
       }),
       {"position_netto_fehlt"},
       "fehler",
       "Position 1: Nettobetrag fehlt."},
      {"Position ohne Bezeichnung",
       mit([](Daten& d) { d.positionen[0].beschreibung = " "; }),
       {"position_bezeichnung"},
       "fehler",
       "Position 1: Bezeichnung fehlt – Art und Menge der Leistung sind Pflichtangabe (§ 14 Abs. 4 Nr. 5 UStG)."},
      {"Artikelnummer genügt",
       mit([](Daten& d) { d.positionen[0].beschreibung = "", d.positionen[0].artikel = "A1"; }),
       {}},
      {"Position ohne Steuersatz",
       mit([](Daten& d) { d.positionen[0].steuersatz = "", d.positionen[0].kategorie = ""; }),
       {"position_steuer_fehlt"},
       "fehler",
       "Position 1: Steuersatz fehlt."},
      {"Summe der Positionen",
       mit([](Daten& d) { d.summen.positionen = "99.00"; }),
       {"summe_positionen"},
       "fehler",
       "Die Positionen ergeben 1.000,00 EUR, als Summe angegeben sind 99,00 EUR."},
      {"Nachlass nicht abgezogen",
       mit([](Daten& d) { d.nachlaesse = {{.grund = "Treue", .betrag = "10.00"}}; }),
       {"summe_netto"},
       "fehler",
       "Positionen abzüglich Rabatte ergeben 990,00 EUR netto, angegeben sind 1.000,00 EUR."},
      {"Zuschlag ist negativer Nachlass",
       mit([](Daten& d) {
         // Subtracting -10.00 raises the net amount: 1000 - (-10) = 1010. The second entry is not
         // a number and must not change the result.
         d.nachlaesse = {{.grund = "Fracht", .betrag = "-10.00"}, {.grund = "ohne Betrag", .betrag = "x"}};
         // The tax line follows the new base: 19 % of 1010.00 is 191.90.
         d.summen.netto = "1010.00", d.steuern[0].basis = "1010.00", d.steuern[0].betrag = "191.90";
         // 1010.00 + 191.90 = 1201.90, so the totals agree again and only the handling of the
         // allowances is tested.
         d.summen.steuer = "191.90", d.summen.brutto = "1201.90", d.summen.zahlbetrag = "1201.90";
       }),
       {}},

      // Tax lines and totals.
      {"Steuer um einen Cent daneben",
       mit([](Daten& d) { d.steuern[0].betrag = "19.01"; }, mitNetto("100.00")),
       {"steuer_rundung", "steuer_summe"},
       "warnung",
       "Steuer 19 % auf 100,00 EUR ergibt 19,00 EUR, angegeben sind 19,01 EUR."},
      {"Steuer um zwei Cent daneben",
       mit(
           [](Daten& d) {
             // The totals are moved along with the line, 100.00 + 19.02 = 119.02, so that the tax
             // line alone is wrong. The case before leaves them at 19.00 and therefore gets
             // steuer_summe too.
             d.steuern[0].betrag = "19.02", d.summen.steuer = "19.02", d.summen.brutto = "119.02",
             d.summen.zahlbetrag = "119.02";
           },
           mitNetto("100.00")),
       {"steuer_rechnung"},
       "fehler",
       "Steuer 19 % auf 100,00 EUR ergibt 19,00 EUR, angegeben sind 19,02 EUR."},
      {"Steuersatz mit Nachkommastelle",
       mit([](Daten& d) { d.steuern[0].satz = "7.50"; }, mitNetto("100.00")),
       {"steuer_rechnung"},
       "fehler",
       "Steuer 7,5 % auf 100,00 EUR ergibt 7,50 EUR, angegeben sind 19,00 EUR."},
      {"Steuerzeile unvollständig",
       mit([](Daten& d) { d.steuern[0].betrag = ""; }),
       {"steuer_unvollstaendig", "steuer_basis", "steuer_summe"},
       "fehler",
       "Steuerzeile 1 ist unvollständig."},
      {"Steuerbasis falsch",
       mit(
           [](Daten& d) {
             // This line is right in itself, since 19 % of 90.00 is 17.10, but its base lacks
             // 10.00 of the net amount.
             d.steuern[0].basis = "90.00", d.steuern[0].betrag = "17.10";
             // Brings the tax back to 17.10 + 1.90 = 19.00, so steuer_summe stays silent. Its own
             // calculation is wrong, as 19 % of 0 is not 1.90, and the bases still add up to only
             // 90.00.
             d.steuern.push_back({.kategorie = "S", .satz = "19", .basis = "0", .betrag = "1.90"});
           },
           mitNetto("100.00")),
       {"steuer_rechnung", "steuer_basis"},
       "fehler"},
      {"Steuersumme falsch",
       mit([](Daten& d) { d.summen.steuer = "18.00", d.summen.brutto = "118.00", d.summen.zahlbetrag = "118.00"; },
           mitNetto("100.00")),
       {"steuer_summe"},
       "fehler",
       "Die Steuerzeilen ergeben 19,00 EUR, als Steuer angegeben sind 18,00 EUR."},
      {"keine Steueraufschlüsselung",
       mit([](Daten& d) { d.steuern.clear(); }),
       {"steuer_fehlt"},
       "fehler",
       "Die Steueraufschlüsselung fehlt."},
      {"Brutto falsch",
       mit([](Daten& d) { d.summen.brutto = "120.00", d.summen.zahlbetrag = "120.00"; }, mitNetto("100.00")),
       {"summe_brutto"},
       "fehler",
       "Netto plus Steuer ergibt 119,00 EUR, angegeben sind 120,00 EUR brutto."},
      {"gezahlt leer", mit([](Daten& d) { d.summen.gezahlt = ""; }), {}},
      {"gezahlt nicht abgezogen",
       mit([](Daten& d) { d.summen.gezahlt = "100.00"; }, mitNetto("100.00")),
       {"zahlbetrag"},
       "fehler",
       "Brutto abzüglich bereits gezahlt ergibt 19,00 EUR, als Zahlbetrag angegeben sind 119,00 EUR."},
      {"Schlussrechnung ohne Anzahlung",
       mit([](Daten& d) { d.dokumentart = "schluss", d.bezug = "RE-0", d.summen.gezahlt = "0.00"; }),
       {"schluss_anzahlung"},
       "warnung",
       "Schlussrechnung ohne abgezogene Anzahlung – bitte prüfen, ob Anzahlungen erfasst sind."},
      {"Schlussrechnung mit negativer Anzahlung",
       mit([](Daten& d) {
         // 1190.00 - (-50.00) = 1240.00. The payment is negative but not zero, so the final
         // invoice rule accepts it; the reference is set to keep bezug_fehlt out.
         d.dokumentart = "schluss", d.bezug = "RE-0", d.summen.gezahlt = "-50.00", d.summen.zahlbetrag = "1240.00";
       }),
       {}},
  };
#pragma GCC diagnostic pop
  for (const Fall& f : faelle) {
    // Names the case in each failure below, including those reported from within vollstaendig.
    SCOPED_TRACE(f.name);
    auto befunde = Pruefen(f.daten());
    EXPECT_EQ(codes(befunde), f.codes);
    vollstaendig(befunde);
    // The comparison of the codes does not end the test on failure, so an unexpectedly empty list
    // has to be caught before befunde[0] is read.
    if (befunde.empty()) continue;
    // An empty level or text in the table means that the case makes no statement about it.
    if (!f.stufe.empty()) {
      EXPECT_EQ(befunde[0].stufe, f.stufe);
    }
    if (!f.text.empty()) {
      EXPECT_EQ(befunde[0].text, f.text);
    }
  }
}

// Derives an invoice with 0.00 tax on 1000.00, leaving the category, the rate and the reason as
// the only variables. At 1000.00 gross it is not a small amount.
Daten steuerfall(std::string kategorie, std::string satz, std::string grund = "") {
  Daten d = gueltig();
  // The line takes the same rate and category as the tax entry; one of them has to be filled in,
  // or position_steuer_fehlt would be added.
  d.positionen[0].steuersatz = satz;
  d.positionen[0].kategorie = kategorie;
  // Initialised by position, so this depends on the order of the members: category, rate, base,
  // amount, reason.
  d.steuern = {{kategorie, satz, "1000.00", "0.00", grund}};
  d.summen.steuer = "0.00";
  // 1000.00 + 0.00 = 1000.00. Left at 1190.00, the gross amount would trigger summe_brutto.
  d.summen.brutto = "1000.00";
  d.summen.zahlbetrag = "1000.00";
  return d;
}

TEST(Pruefen, Steuerkategorien) {
  struct K {
    Daten d;
    std::vector<std::string> codes;
  };
  // The cases cover each way through the category test: a zero rate under "S" or an empty
  // category, an exempt category with a blank, missing or given reason, and codes that belong to
  // neither group.
  for (auto& [d, erwartet] : std::vector<K>{
           {steuerfall("S", "0"), {"nullsatz_normal"}},
           {steuerfall("", "0.00"), {"nullsatz_normal"}},
           {steuerfall("Z", "0"), {}},
           {steuerfall("E", "0", " "), {"befreiungsgrund"}},
           {steuerfall("AE", "0"), {"befreiungsgrund"}},
           {steuerfall("K", "0", "VATEX-EU-IC"), {}},
           {steuerfall("s", "0"), {}},  // compared exactly: a lower-case code is none of the listed
       }) {
    auto befunde = Pruefen(d);
    EXPECT_EQ(codes(befunde), erwartet) << d.steuern[0].kategorie;
    vollstaendig(befunde);
  }
  auto befunde = Pruefen(steuerfall("S", "0"));
  // Guards the access to befunde[0] below.
  ASSERT_EQ(befunde.size(), 1u);
  EXPECT_EQ(befunde[0].text,
            "Steuerzeile 1: 0 % bei normal steuerpflichtigem Umsatz – Befreiung (z. B. § 19 UStG) als eigene "
            "Kategorie erfassen.");
  // The path says 0 where the text says "Steuerzeile 1".
  EXPECT_EQ(befunde[0].felder, std::vector<std::string>{"steuern.0"});
  EXPECT_EQ(befunde[0].hilfe, "pflichtdaten#befreiung");
  befunde = Pruefen(steuerfall("E", "0"));
  ASSERT_EQ(befunde.size(), 1u);
  EXPECT_EQ(befunde[0].text, "Steuerzeile 1: Für steuerfreie Umsätze ist der Befreiungsgrund anzugeben.");
}

TEST(Pruefen, PfadeZaehlenVonNullTexteVonEins) {
  Daten d = gueltig();
  // 1 × 1 = 1 against a stated 2, so the second line gets the calculation warning. The rate alone
  // is enough, without a category.
  d.positionen.push_back(
      {.beschreibung = "Zweite", .menge = "1", .einzelpreis = "1", .steuersatz = "19", .netto = "2"});
  // The missing net amount also keeps the totals from being compared. Otherwise the two readable
  // lines, 1000 + 2 = 1002, would be reported against the stated 1000.00.
  d.positionen.push_back({.beschreibung = "Dritte", .steuersatz = "19"});
  auto befunde = Pruefen(d);
  ASSERT_EQ(codes(befunde), (std::vector<std::string>{"position_rechnung", "position_netto_fehlt"}));
  EXPECT_EQ(befunde[0].text, "Position 2: Menge × Einzelpreis ergibt 1,00 EUR, angegeben sind 2,00 EUR.");
  // The finding points to each figure that took part in the calculation, because the error may lie
  // in any of them.
  EXPECT_EQ(befunde[0].felder,
            (std::vector<std::string>{"positionen.1.netto", "positionen.1.menge", "positionen.1.einzelpreis"}));
  EXPECT_EQ(befunde[1].text, "Position 3: Nettobetrag fehlt.");
  // The third line has index 2, although an earlier line already has a finding: the index is the
  // place in the record, not a count of findings.
  EXPECT_EQ(befunde[1].felder, std::vector<std::string>{"positionen.2.netto"});
}

TEST(Pruefen, BetraegeDieKeineZahlenSindWerdenUebersprungen) {
  Daten d = gueltig();
  d.summen.netto = "100,00";  // not canonical: no number, so no total is compared with it
  // Not blank and not a number, so it takes no part in the comparison with the gross amount. An
  // IBAN is present, so the fallback to the gross amount in bank is not used either.
  d.summen.zahlbetrag = "abc";
  auto befunde = Pruefen(d);
  // The net amount is filled in, which satisfies the required field rule, and the three
  // comparisons that involve it are skipped: with the lines, with the tax bases and with the gross
  // amount. On failure the number of findings is printed.
  EXPECT_TRUE(befunde.empty()) << codes(befunde).size();
}

}  // namespace
}  // namespace zelto::rechnung
