/*
 * Pins down which findings Voraussetzungen returns, in which order, at which level and with which
 * text. The tests start from one record that is complete for EN 16931, change a few fields and
 * compare the whole list, so an extra finding fails a case just as a missing one does. Two tests
 * run tables of such changes, one comparing codes and levels, the other the rule number inside the
 * text and the field paths. The remaining ones cover the two profiles, the help anchors and the
 * number helper for field paths.
 */
#include "internal/erzeugung/voraussetzungen.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelto::erzeugung {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Texte = std::vector<std::string>;

// Complete for EN 16931: countries, VAT identifier, due date. What XRechnung
// wants beyond that (buyer reference, seller contact, buyer e-mail) is missing.
rechnung::Daten enVollstaendig() {
  // There are no invoice lines, only a tax line, and still no steuer_ohne_bezug appears. Cases
  // that test unused tax lines therefore have to add lines of their own.
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-1";
  d.datum = "2026-03-01";
  d.verkaeufer = {.name = "Muster GmbH", .plz = "10115", .ort = "Berlin", .land = "DE", .ustIdNr = "DE123456789"};
  // The buyer has no VAT identifier, so cases for K and AE must supply one, and the ban under
  // category O hits only the seller unless a case adds it.
  d.kaeufer = {.name = "Kunde AG", .plz = "80331", .ort = "München", .land = "DE"};
  // The sums agree: 19 percent of 1000.00 is 190.00, which gives 1190.00 gross. Category S also
  // makes the seller's tax identifier a demand in each case that keeps this line.
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "1000.00", .betrag = "190.00"}};
  d.summen = {.netto = "1000.00", .steuer = "190.00", .brutto = "1190.00", .zahlbetrag = "1190.00"};
  d.zahlung.faellig = "2026-03-31";
  return d;
}

// Joins code and level, as in "en_lastschrift/warnung", so that one comparison covers both.
Texte codes(const std::vector<rechnung::Befund>& befunde) {
  Texte c;
  for (const auto& b : befunde) c.push_back(b.code + "/" + b.stufe);
  return c;
}

TEST(Voraussetzungen, JeProfil) {
  const rechnung::Daten d = enVollstaendig();
  EXPECT_THAT(Voraussetzungen(ProfilEN16931, false, d), IsEmpty());

  auto xr = Voraussetzungen(ProfilXRechnung, false, d);
  // The order is that of the checks in the XRechnung block. No finding about the town appears,
  // since postcode and town are filled.
  EXPECT_THAT(codes(xr), ElementsAre("xr_kaeuferreferenz/fehler", "xr_kontakt_name/fehler",
                                     "xr_kontakt_telefon/fehler", "xr_kontakt_email/fehler",
                                     "xr_kaeufer_adresse/fehler"));
  // Stops the test before the indexed accesses below if findings are missing.
  ASSERT_EQ(xr.size(), 5u);
  EXPECT_EQ(xr[0].text,
            "Käuferreferenz fehlt (BT-10): die vom Kunden vorgegebene Referenz, z. B. seine Bestellnummer oder "
            "Kostenstelle – bei Behörden die Leitweg-ID.");
  EXPECT_THAT(xr[0].felder, ElementsAre("kaeuferreferenz"));
  EXPECT_EQ(xr[0].hilfe, "leitweg");
  EXPECT_EQ(xr[1].hilfe, "pflichtdaten#kontakt");
  EXPECT_THAT(xr[4].felder, ElementsAre("kaeufer.email"));
  EXPECT_EQ(xr[4].hilfe, "pflichtdaten#kaeufer_email");

  // A Leitweg-ID is buyer reference and electronic address at once.
  rechnung::Daten behoerde = d;
  // The buyer still has neither e-mail nor reference; the Leitweg-ID answers both findings. The
  // three contact fields below settle the rest.
  behoerde.leitwegId = "04011000-1234512345-06";
  behoerde.verkaeufer.ansprechpartner = "Erika Muster";
  behoerde.verkaeufer.telefon = "030 1";
  behoerde.verkaeufer.email = "r@muster.de";
  EXPECT_THAT(Voraussetzungen(ProfilXRechnung, false, behoerde), IsEmpty());

  // The processing copy of a received invoice skips the XRechnung checks but
  // keeps the prefix.
  rechnung::Daten eingang = d;
  // A space counts as missing. The buyer reference and contacts are missing too, but are not asked
  // for on a received invoice.
  eingang.verkaeufer.land = " ";
  EXPECT_THAT(codes(Voraussetzungen(ProfilXRechnung, true, eingang)), ElementsAre("xr_verkaeufer_land/fehler"));
  // Any profile text other than exactly "xrechnung" counts as EN 16931.
  EXPECT_THAT(codes(Voraussetzungen(Profil("XRechnung"), false, eingang)), ElementsAre("en_verkaeufer_land/fehler"));
}

TEST(Voraussetzungen, Regeln) {
  // One change to the complete record and the exact list expected from it, in order and with
  // repeats.
  struct Fall {
    const char* name;
    std::function<void(rechnung::Daten&)> aendern;
    Profil profil;
    bool eingang;
    Texte erwartet;
  };
  const std::vector<Fall> faelle = {
      {"Länder fehlen",
       [](rechnung::Daten& d) {
         d.verkaeufer.land = "";
         // A tab is white space for trimmen, so the country counts as blank.
         d.kaeufer.land = "\t";
       },
       ProfilEN16931, false, {"en_verkaeufer_land/fehler", "en_kaeufer_land/fehler"}},
      {"nur Steuernummer", [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         // The tax number satisfies the rule for category S, so only the missing EN 16931
         // identifier is left to report.
         d.verkaeufer.steuernummer = "30/123/45678";
       },
       ProfilEN16931, false, {"en_verkaeufer_kennung/fehler"}},
      {"nur Steuernummer, Eingangskopie", [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.steuernummer = "30/123/45678";
       },
       ProfilEN16931, true, {"en_verkaeufer_kennung/warnung"}},
      // A register entry identifies the seller (BR-CO-26), but a taxed
      // supply also names the VAT identifier or tax number (BR-S-02).
      {"Registereintrag ohne Steuerkennung", [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         // The register entry settles the seller identifier, which leaves the category rule alone
         // in the result.
         d.verkaeufer.register_ = "HRB 1";
       },
       ProfilEN16931, false, {"en_verkaeufer_steuerkennung/fehler"}},
      {"Registereintrag ohne Steuerkennung, Eingangskopie", [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.register_ = "HRB 1";
       },
       ProfilEN16931, true, {"en_verkaeufer_steuerkennung/warnung"}},
      // BT-29 identifies the seller as well (BR-CO-26): an identifier read
      // from the input is not asked for again.
      {"Kennung des Verkäufers genügt", [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.steuernummer = "30/123/45678";
         // With the identifier for BR-CO-26 and the tax number for BR-S-02 both rules are met
         // without a VAT identifier.
         d.verkaeufer.kennung = "4000001000005";
       },
       ProfilEN16931, false, {}},
      {"ohne Fälligkeit", [](rechnung::Daten& d) { d.zahlung.faellig = ""; }, ProfilEN16931, false,
       {"en_faelligkeit/fehler"}},
      {"Zahlungsbedingungen genügen", [](rechnung::Daten& d) {
         d.zahlung.faellig = "";
         d.zahlung.bedingungen = "14 Tage netto";
       },
       ProfilEN16931, false, {}},
      {"Skontosatz allein genügt", [](rechnung::Daten& d) {
         d.zahlung.faellig = "";
         // The rate is enough by itself; no terms in words are needed.
         d.zahlung.skonto.prozent = "2";
       },
       ProfilEN16931, false, {}},
      {"nichts zu zahlen", [](rechnung::Daten& d) {
         d.zahlung.faellig = "";
         d.summen.brutto = "0.00";
         // A blank amount due makes the gross total count, here 0.00, so nothing is payable.
         d.summen.zahlbetrag = "";
       },
       ProfilEN16931, false, {}},
      {"Zahlbetrag null nach Anzahlung", [](rechnung::Daten& d) {
         d.zahlung.faellig = "";
         // The gross total is still 1190.00, but a filled amount due takes precedence even when it
         // is zero.
         d.summen.zahlbetrag = "0";
       },
       ProfilEN16931, false, {}},
      {"Zahlbetrag unlesbar", [](rechnung::Daten& d) {
         d.zahlung.faellig = "";
         // Text that is no number counts as zero and does not fall back to the gross total of
         // 1190.00.
         d.summen.zahlbetrag = "viel";
       },
       ProfilEN16931, false, {}},
      {"Gutschriftsbetrag negativ", [](rechnung::Daten& d) {
         d.zahlung.faellig = "";
         // Only an amount above zero needs a due date.
         d.summen.zahlbetrag = "-5.00";
       },
       ProfilEN16931, false, {}},
      {"Reverse-Charge zweimal ohne Kennungen",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.register_ = "HRB 1";
         // Spaces and lower case around AE must not matter. Each line reports buyer before seller,
         // and the delivery date for K follows once, because the category rules run after the
         // loop. AE and K are not among the categories that ask for verkaeufer_steuerkennung.
         d.steuern = {{.kategorie = " ae ", .satz = "0"}, {.kategorie = "K", .satz = "0"}};
       },
       ProfilEN16931, false,
       {"en_kaeufer_ustid/fehler", "en_verkaeufer_ustid/fehler", "en_kaeufer_ustid/fehler",
        "en_verkaeufer_ustid/fehler", "en_lieferdatum/fehler"}},
      {"innergemeinschaftlich mit Lieferdatum",
       [](rechnung::Daten& d) {
         d.kaeufer.ustIdNr = "ATU12345678";
         // The date answers BR-IC-11; the seller's VAT identifier is still there from the complete
         // record.
         d.leistungsdatum = "2026-02-27";
         d.steuern = {{.kategorie = "K", .satz = "0"}};
       },
       ProfilEN16931, false, {}},
      {"Ausfuhr ohne USt-IdNr.",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.register_ = "HRB 1";
         // The lower-case category must match G, which asks for the seller's identifier but not
         // the buyer's.
         d.steuern = {{.kategorie = "g"}};
       },
       ProfilEN16931, false, {"en_verkaeufer_ustid/fehler"}},
      {"andere Kategorien ohne Grund", [](rechnung::Daten& d) {
         // Neither category asks for an exemption reason, and the seller's VAT identifier covers
         // the tax identifier rule for Z.
         d.steuern = {{.kategorie = "Z"}, {.kategorie = "L"}};
       },
       ProfilEN16931, false, {}},
      // Not subject to VAT: no VAT identifier on either side, no other
      // category beside it; the tax number is what the seller gives.
      {"nicht steuerbar mit USt-IdNr.",
       [](rechnung::Daten& d) {
         // Both parties now have an identifier that O forbids; the seller's is reported first.
         d.kaeufer.ustIdNr = "DE987654321";
         d.positionen = {{.kategorie = "O", .netto = "1000.00"}};
         d.steuern = {{.kategorie = "O", .basis = "1000.00", .befreiungsgrund = "als gemeinnützig anerkannt"}};
       },
       ProfilXRechnung, false, {"xr_verkaeufer_ustid_verboten/fehler", "xr_kaeufer_ustid_verboten/fehler"}},
      {"nicht steuerbar mit Steuernummer",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.steuernummer = "30/123/45678";
         d.verkaeufer.register_ = "HRB 1";
         // The second line has neither category nor rate. It takes O from the only tax line, so no
         // other category stands beside O.
         d.positionen = {{.kategorie = "O", .netto = "1000.00"}, {.netto = "10.00"}};
         // A negative allowance is a charge: 1000.00 + 10.00 + 5.00 gives the basis of 1015.00.
         d.nachlaesse = {{.betrag = "-5.00", .kategorie = "O"}};
         d.steuern = {{.kategorie = "O", .basis = "1015.00"}};
       },
       ProfilXRechnung, false, {}},
      {"nicht steuerbar neben Regelsatz",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.steuernummer = "30/123/45678";
         d.verkaeufer.register_ = "HRB 1";
         // The mix shows up in the lines and in the breakdown, yet it is reported once. The tax
         // number keeps the S rule quiet.
         d.positionen = {{.steuersatz = "19", .kategorie = "S", .netto = "900.00"},
                         {.kategorie = "O", .netto = "100.00"}};
         d.steuern = {{.kategorie = "S", .satz = "19", .basis = "900.00", .betrag = "171.00"},
                      {.kategorie = "O", .basis = "100.00"}};
       },
       ProfilEN16931, false, {"en_kategorie_o_allein/fehler"}},
      {"steuerbefreit ohne Steuerkennung",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.register_ = "HRB 1";
         d.positionen = {{.steuersatz = "0", .kategorie = "E", .netto = "1000.00"}};
         // The exemption reason is filled so that the missing tax identifier is the only thing
         // left to report.
         d.steuern = {{.kategorie = "E", .satz = "0", .basis = "1000.00", .befreiungsgrund = "VATEX-EU-132"}};
       },
       ProfilEN16931, false, {"en_verkaeufer_steuerkennung/fehler"}},
      {"Lastschrift unvollständig", [](rechnung::Daten& d) {
         d.zahlung.lastschrift = true;
         // The account to be debited is missing. Outside XRechnung that is a warning.
         d.zahlung.glaeubigerId = "DE98ZZZ09999999999";
       },
       ProfilEN16931, false, {"en_lastschrift/warnung"}},
      {"Lastschrift vollständig", [](rechnung::Daten& d) {
         d.zahlung.lastschrift = true;
         d.zahlung.glaeubigerId = "DE98ZZZ09999999999";
         d.zahlung.abbuchungskonto = "DE02120300000000202051";
       },
       ProfilEN16931, false, {}},
      {"Kleinbetrag ohne PLZ", [](rechnung::Daten& d) {
         d.kaeufer.plz = "";
         // Replaces all totals. The amount due is now blank, but the due date from the complete
         // record remains.
         d.summen = {.brutto = "200.00"};
       },
       ProfilXRechnung, false, {"xr_kaeufer_ort/fehler"}},
      {"über 250 EUR ohne Ort", [](rechnung::Daten& d) {
         d.kaeufer.ort = "";
         // Above the small amount, this check leaves a missing town unreported.
         d.summen = {.brutto = "300.00"};
       },
       ProfilXRechnung, false, {}},
      {"Anzahlungsrechnung", [](rechnung::Daten& d) { d.dokumentart = "anzahlung"; }, ProfilXRechnung, false,
       {"xr_anzahlung/hinweis"}},
      {"Anzahlungsrechnung für EN 16931", [](rechnung::Daten& d) { d.dokumentart = "anzahlung"; }, ProfilEN16931,
       false, {}},
      // A tax line whose category no line, allowance or charge has: with
      // amounts it cannot be written, without it is left out.
      {"Steuerzeile ohne Bezug", [](rechnung::Daten& d) {
         d.positionen = {{.steuersatz = "19", .kategorie = "S", .netto = "1000.00"}};
         // No line has category E, and 50.00 is an amount, so this tax line gives the error; its
         // reason is filled to avoid a second finding.
         d.steuern.push_back({.kategorie = "E", .satz = "0", .basis = "50.00", .befreiungsgrund = "VATEX-EU-132"});
         d.steuern.push_back({.kategorie = "Z", .satz = "0", .basis = "0", .betrag = "0"});
         // An allowance of 0.00 does not count as using category Z, so the Z line above still gets
         // the hint.
         d.nachlaesse = {{.betrag = "0.00", .kategorie = "Z"}};
       },
       ProfilEN16931, false, {"en_steuer_ohne_bezug/fehler", "en_steuer_ohne_bezug/hinweis"}},
      {"Steuerzeile mit Nachlass", [](rechnung::Daten& d) {
         d.positionen = {{.steuersatz = "19", .kategorie = "S", .netto = "1000.00"}};
         d.steuern.push_back({.kategorie = "E", .satz = "0", .basis = "-5.00", .befreiungsgrund = "VATEX-EU-132"});
         // The allowance alone uses category E, written in lower case, and its 5.00 makes the
         // basis of -5.00.
         d.nachlaesse = {{.betrag = "5.00", .kategorie = "e"}};
       },
       ProfilEN16931, false, {}},
      // Split payment needs no exemption reason, but Italy on both sides and
      // no standard rate beside it.
      {"Split Payment", [](rechnung::Daten& d) {
         d.verkaeufer.land = d.kaeufer.land = "IT";
         d.positionen = {{.steuersatz = "22", .kategorie = "B", .netto = "1000.00"}};
         // The rate of 22 is above zero, but the given category B wins, so the line does not count
         // as S.
         d.steuern = {{.kategorie = "B", .satz = "22", .basis = "1000.00", .betrag = "220.00"}};
       },
       ProfilEN16931, false, {}},
      {"Split Payment in Deutschland neben S", [](rechnung::Daten& d) {
         // The buyer stays in DE, which is enough to break the rule for both parties.
         d.verkaeufer.land = "IT";
         d.positionen = {{.steuersatz = "19", .kategorie = "S", .netto = "1000.00"},
                         {.steuersatz = "22", .kategorie = "B", .netto = "10.00"}};
         // Added beside the S line of the complete record. Both lines are used by an invoice line,
         // so no steuer_ohne_bezug joins the two findings.
         d.steuern.push_back({.kategorie = "B", .satz = "22", .basis = "10.00", .betrag = "2.20"});
       },
       ProfilEN16931, false, {"en_steuer_split_inland/fehler", "en_steuer_split_standard/fehler"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d = enVollstaendig();
    // Filled before the change is applied, so a case could still clear one of these fields.
    if (f.profil.IstXRechnung()) {  // complete for XRechnung apart from the case
      d.kaeuferreferenz = "KST 1";
      d.verkaeufer.ansprechpartner = "Erika Muster";
      d.verkaeufer.telefon = "030 1";
      d.verkaeufer.email = "r@muster.de";
      d.kaeufer.email = "e@kunde.de";
    }
    f.aendern(d);
    // Compares the lists as they are, so order and repeated codes count.
    EXPECT_EQ(codes(Voraussetzungen(f.profil, f.eingang, d)), f.erwartet);
  }
}

TEST(Voraussetzungen, TexteUndFelder) {
  rechnung::Daten d = enVollstaendig();
  // The blank reason belongs to the third line, so the path must carry the index 2, counted from
  // zero.
  d.steuern = {{.kategorie = "S"}, {.kategorie = "S"}, {.kategorie = "e", .befreiungsgrund = " "}};
  d.zahlung.lastschrift = true;
  d.dokumentart = "anzahlung";
  auto b = Voraussetzungen(ProfilXRechnung, false, d);
  // Buyer reference, contact and address findings also arise in the middle of the list; the test
  // looks only at the first two and the last.
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b[0].code, "xr_befreiungsgrund");
  EXPECT_EQ(b[0].text, "Für steuerbefreite Umsätze ist der Befreiungsgrund anzugeben.");
  EXPECT_THAT(b[0].felder, ElementsAre("steuern.2.befreiungsgrund"));
  EXPECT_EQ(b[0].hilfe, "pflichtdaten#befreiung");
  EXPECT_EQ(b[1].code, "xr_lastschrift");
  // The same gap is a warning under EN 16931 in the table above; issuing an XRechnung makes it an
  // error.
  EXPECT_EQ(b[1].stufe, "fehler");
  EXPECT_EQ(b[1].text,
            "Bei Lastschrift Gläubiger-ID und abzubuchendes Konto (IBAN des Kunden) angeben, möglichst auch die "
            "Mandatsreferenz.");
  EXPECT_THAT(b[1].felder, ElementsAre("zahlung.glaeubigerId", "zahlung.abbuchungskonto", "zahlung.mandat"));
  EXPECT_EQ(b.back().code, "xr_anzahlung");
  EXPECT_EQ(b.back().stufe, "hinweis");
  EXPECT_EQ(b.back().text,
            "XRechnung kennt keine eigene Belegart für Anzahlungsrechnungen; sie wird als Rechnung mit dem Hinweis "
            "„Anzahlungsrechnung“ übertragen.");
  EXPECT_THAT(b.back().felder, IsEmpty());

  // 9 is the last value without recursion and 10 the first with it; 407 shows that an inner zero
  // is kept.
  for (auto [n, text] : {std::pair<size_t, const char*>{0, "0"}, {9, "9"}, {10, "10"}, {407, "407"}}) {
    EXPECT_EQ(itoa(n), text);
  }
}

// Each rule names itself by the place of the category: a line (…-02), an
// allowance (…-03), a charge (…-04); the breakdown stands for the lines.
TEST(Voraussetzungen, KategorieregelnNennenRegelUndFeld) {
  struct Fall {
    const char* name;
    std::function<void(rechnung::Daten&)> aendern;
    std::string text;
    Texte felder;
  };
  const std::vector<Fall> faelle = {
      {"O nur als Zuschlag",
       [](rechnung::Daten& d) {
         d.positionen.clear();
         // The charge and the breakdown both use O, and the charge names the rule, hence -04 and
         // not the -02 of the breakdown.
         d.nachlaesse = {{.betrag = "-10.00", .kategorie = "O"}};
         d.steuern = {{.kategorie = "O", .basis = "10.00"}};
       },
       "Bei nicht steuerbaren Umsätzen (Kategorie O) darf die Rechnung keine USt-IdNr. des Verkäufers enthalten "
       "(BR-O-04); die Steuernummer genügt.",
       {"verkaeufer.ustIdNr"}},
      {"O neben einem Nachlass zum Regelsatz",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.steuernummer = "30/123/45678";
         d.positionen = {{.kategorie = "O", .netto = "100.00"}};
         // S occurs only in this allowance and not in the breakdown, so the rule is number 13; an
         // S tax line would make it 11. The tax number prevents a further finding for S.
         d.nachlaesse = {{.betrag = "5.00", .steuersatz = "19", .kategorie = "S"}};
         d.steuern = {{.kategorie = "O", .basis = "100.00"}};
       },
       "Nicht steuerbare Umsätze (Kategorie O) dürfen nicht mit anderen Steuerkategorien (S) in derselben Rechnung "
       "stehen (BR-O-13); bitte getrennte Rechnungen stellen.",
       {"steuern"}},
      {"Nullsatz als Nachlass ohne Steuerkennung",
       [](rechnung::Daten& d) {
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.register_ = "HRB 1";
         d.positionen.clear();
         // A positive amount is an allowance, which gives -03; it reduces the basis to -10.00.
         d.nachlaesse = {{.betrag = "10.00", .steuersatz = "0", .kategorie = "Z"}};
         d.steuern = {{.kategorie = "Z", .satz = "0", .basis = "-10.00"}};
       },
       "Bei Umsätzen der Kategorie Z braucht der Verkäufer eine USt-IdNr. oder eine Steuernummer (BR-Z-03).",
       {"verkaeufer.ustIdNr", "verkaeufer.steuernummer"}},
      {"innergemeinschaftlich ohne Datum",
       [](rechnung::Daten& d) {
         // With the buyer's identifier here and the seller's from the complete record, only the
         // date is missing.
         d.kaeufer.ustIdNr = "ATU12345678";
         d.positionen = {{.steuersatz = "0", .kategorie = "K", .netto = "100.00"}};
         d.steuern = {{.kategorie = "K", .satz = "0", .basis = "100.00"}};
       },
       "Bei innergemeinschaftlichen Lieferungen (Kategorie K) ist das Liefer- oder Leistungsdatum anzugeben "
       "(BR-IC-11).",
       {"leistungsdatum"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d = enVollstaendig();
    // Keeps the seller identified when a case clears the VAT identifier, so that
    // verkaeufer_kennung does not join the expected finding.
    d.verkaeufer.register_ = "HRB 1";
    f.aendern(d);
    auto b = Voraussetzungen(ProfilEN16931, false, d);
    // Exactly one finding may remain; on failure the codes found are printed.
    ASSERT_EQ(b.size(), 1u) << ::testing::PrintToString(codes(b));
    EXPECT_EQ(b[0].stufe, "fehler");
    EXPECT_EQ(b[0].text, f.text);
    EXPECT_EQ(b[0].felder, f.felder);
  }
}

}  // namespace
}  // namespace zelto::erzeugung
