/*
 * Checks how an invoice record becomes an EN 16931 model, at two levels. The helper abbilden and
 * direct calls to AbbildenMit run the complete mapping, where any reason found refuses the result;
 * schritte and bare abbilder objects run single steps and keep the model beside the reasons. Most
 * tests are tables whose rows start from a fresh record and change only what the row is about.
 * Reasons and notes gather inside the abbilder in the order the steps find them, and the expected
 * lists compare that order too. The steps depend on each other: the tax breakdown yields the
 * category function that lines and allowances need, and the totals read what all of these wrote.
 */
#include "internal/erzeugung/abbildung.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/exml/lesen.h"

namespace zelto::erzeugung {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Texte = std::vector<std::string>;

// A complete, consistent invoice: two lines at 19 %, paid by transfer.
rechnung::Daten rechnungMuster() {
  // The amounts depend on each other and the checks on the totals are exact: 2 × 50 + 1 × 50 =
  // 150.00 net, 19 % of it is 28.50 tax, together 178.50. A test that changes one of them must
  // adjust the others or expect reasons.
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  // The surrounding blanks are there for the mapping to trim; VollstaendigeRechnung expects the
  // number without them.
  d.nummer = " R-2026-001 ";
  d.datum = "2026-03-01";
  // The country is in lower case on purpose, since BT-40 is expected as "DE". The e-mail address
  // also supplies the seller's electronic address with scheme EM.
  d.verkaeufer = {.name = "Muster GmbH", .strasse = "Hauptstr. 1", .plz = "10115", .ort = "Berlin",
                  .land = "de", .ustIdNr = "DE123456789", .email = "rechnung@muster.de",
                  .telefon = "030 123", .ansprechpartner = "Erika Muster"};
  // No phone number is given here, so the buyer's contact group BG-9 is expected to be absent.
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München", .land = "DE"};
  d.positionen = {
      {.nr = "1", .beschreibung = "Beratung", .menge = "2", .einheit = "Std", .einzelpreis = "50",
       .steuersatz = "19", .kategorie = "S", .netto = "100.00"},
      {.nr = "2", .beschreibung = "Material", .menge = "1", .einheit = "Stk", .einzelpreis = "50",
       .steuersatz = "19", .kategorie = "S", .netto = "50.00"},
  };
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "150.00", .betrag = "28.50"}};
  d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "28.50", .brutto = "178.50",
              .zahlbetrag = "178.50"};
  // Printed with spaces, as on paper; zahlung normalises it before writing BT-84. No payment means
  // is named in the record, so this account alone leads to code 58.
  d.zahlung.iban = "DE89 3704 0044 0532 0130 00";
  d.zahlung.faellig = "2026-03-31";
  return d;
}

// Every amount of the record negated, as a cancellation or correction carries them.
rechnung::Daten negiert(rechnung::Daten d) {
  // An empty amount stays empty, because absent and zero are different things to the mapping.
  // Kanonisch's result is dereferenced directly, so each amount that is set must be a readable
  // number. "50" comes back as "-50.00".
  auto neg = [](std::string& s) {
    if (!s.empty()) s = dezimal::Kanonisch(s)->Neg().Text(2);
  };
  // Quantities keep their sign, only price and net turn, so each line still works out: 2 × −50.00
  // = −100.00. Negating the quantity too would make the product positive against a negative net.
  for (auto& p : d.positionen) {
    neg(p.netto);
    neg(p.einzelpreis);
  }
  for (auto& s : d.steuern) {
    neg(s.basis);
    neg(s.betrag);
  }
  // The amount already paid is not in this list, and allowances are not touched either; a test
  // that needs those negative sets them itself.
  for (auto* s : {&d.summen.positionen, &d.summen.netto, &d.summen.steuer, &d.summen.brutto, &d.summen.zahlbetrag})
    neg(*s);
  return d;
}

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value. A
// refused record therefore gives a recorded failure and a null pointer, and callers must assert on
// the pointer before they read the model. Records that are meant to be refused go to AbbildenMit
// directly.
std::shared_ptr<Ergebnis> abbilden(const rechnung::Daten& d, const Profil& p = ProfilEN16931, bool eingang = false) {
  auto erg = AbbildenMit(p, eingang, d);
  EXPECT_TRUE(erg.has_value()) << (erg ? "" : erg.error().Text());
  return erg ? *erg : nullptr;
}

// Keeps the order of the BG-1 groups, so ElementsAre on the result also checks which note comes
// first.
Texte notizen(const en16931::Invoice& inv) {
  Texte t;
  for (const auto& n : inv.BG1) t.push_back(n.BT22);
  return t;
}

// The steps of the mapping on one record, keeping the model also when reasons
// were found, so that steps can be looked at together with their reasons.
struct Lauf {
  en16931::Invoice inv;
  abbilder a;
};
// Runs the steps in the order their data needs. steuern comes first for the category function, and
// summen follows the lines, tax lines and allowances because it adds up BG-25, BG-23, BG-20 and
// BG-21; called earlier it would compare the record with zero. steuerbasen is not called here, so
// a fixture may carry tax bases that do not match its lines.
Lauf schritte(const rechnung::Daten& d, bool umkehren = false) {
  Lauf l;
  // Has to be set before the first step, because the steps read amounts with the reversed sign
  // when it is true.
  l.a.umkehren = umkehren;
  Kategoriefunktion k = l.a.steuern(l.inv, d);
  l.a.positionen(l.inv, k, d);
  l.a.nachlaesse(l.inv, k, d);
  l.a.summen(l.inv, d);
  l.a.zahlung(l.inv, ProfilEN16931, d);
  return l;
}

// ---- Document, header, parties ----

TEST(Abbildung, VollstaendigeRechnung) {
  // The plain case: each value below comes from rechnungMuster without a note being needed.
  auto erg = abbilden(rechnungMuster());
  ASSERT_TRUE(erg);
  const auto& inv = *erg->Rechnung;
  EXPECT_EQ(erg->Typcode, "380");
  EXPECT_EQ(erg->Profil, ProfilEN16931);
  EXPECT_THAT(erg->Hinweise, IsEmpty());
  EXPECT_EQ(inv.Meta.Standard, "EN16931");
  EXPECT_EQ(inv.Meta.Version, "");
  EXPECT_EQ(inv.Meta.TargetSyntax, "CII");
  EXPECT_EQ(inv.BT1.Value, "R-2026-001");
  EXPECT_EQ(inv.BT5, "EUR");
  // The due date of the payment data lands in the header, not in the payment instructions.
  EXPECT_EQ(inv.BT9, "2026-03-31");
  EXPECT_EQ(inv.BG2.BT23, "");
  EXPECT_EQ(inv.BG2.BT24.Value, "urn:cen.eu:en16931:2017");
  EXPECT_EQ(inv.BG4.BG5.BT40, "DE");
  EXPECT_EQ(inv.BG4.BT34.Value, "rechnung@muster.de");
  EXPECT_EQ(inv.BG4.BT34.SchemeID, "EM");
  EXPECT_FALSE(inv.BG7.BG9.has_value());
  // Without a service date or period the delivery group is left out altogether rather than written
  // empty.
  EXPECT_FALSE(inv.BG13.has_value());
  ASSERT_EQ(inv.BG25.size(), 2u);
  EXPECT_EQ(inv.BG25[0].BT130, "HUR");
  // "50" in the record is written with two decimals; a price with more decimals keeps them, as
  // MengeUndPreisErgaenzt shows.
  EXPECT_EQ(inv.BG25[0].BG29.BT146, "50.00");
  EXPECT_EQ(inv.BG25[0].BG30.BT152, "19.00");
  ASSERT_EQ(inv.BG23.size(), 1u);
  EXPECT_EQ(inv.BG23[0].BT119, "19.00");
  EXPECT_EQ(inv.BG22.BT106, "150.00");
  EXPECT_EQ(inv.BG22.BT115, "178.50");
  EXPECT_EQ(inv.BG16.BT81, "58");
  EXPECT_EQ(inv.BG16.BG17.at(0).BT84.Value, "DE89370400440532013000");

  auto xr = abbilden(rechnungMuster(), ProfilXRechnung);
  ASSERT_TRUE(xr);
  EXPECT_EQ(xr->Rechnung->Meta.Version, "3.0");
  EXPECT_EQ(xr->Rechnung->Meta.Profile, "xrechnung");
  EXPECT_EQ(xr->Rechnung->BG2.BT23, "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
  EXPECT_EQ(xr->Rechnung->BG2.BT24.Value,
            "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
  // Any other profile text gets the EN 16931 identifiers.
  auto anders = abbilden(rechnungMuster(), Profil("XRechnung"));
  ASSERT_TRUE(anders);
  EXPECT_EQ(anders->Rechnung->BG2.BT24.Value, "urn:cen.eu:en16931:2017");
  // The profile text is carried through unchanged although it did not select the XRechnung
  // identifiers: the comparison with "xrechnung" respects case.
  EXPECT_EQ(anders->Rechnung->Meta.Profile, "XRechnung");
}

// A correction or cancellation with an amount credits the customer: a credit
// note (381) with positive amounts, whether the print carries a minus or not.
// Only a type code 384 (read, or chosen by the user) makes it a corrected
// invoice that may claim more. Type codes EN 16931 allows for an invoice are
// kept; XRechnung allows fewer.
TEST(Abbildung, Belegart) {
  struct Fall {
    std::string art, brutto, typcode;
    Profil profil;
    std::string code;
    bool umkehren;
    // Expected result of KorrekturRichtungOffen: in this table true just for a correction with a
    // positive gross amount and no type code, where nothing in the record says whether it credits
    // or claims. A positive cancellation is not open, since it can only take back.
    bool richtungOffen;
  };
  // The code and the reversal are decided separately. "-119.00" gives 381 with reversed signs,
  // "119.00" gives 381 with the signs left alone, and 384 keeps a minus as it is. A zero, empty or
  // unreadable gross amount shows no direction and ends at 384. A "gutschrift" is 389 even with
  // 381 in the record, while a plain invoice carrying 381 or 999 falls back to 380. Code 204
  // survives under EN 16931 but becomes 380 under XRechnung.
  const Fall faelle[] = {
      {"korrektur", "-119.00", "", ProfilEN16931, "381", true, false},
      {"korrektur", "119.00", "", ProfilEN16931, "381", false, true},
      {"korrektur", "119.00", "381", ProfilXRechnung, "381", false, false},
      {"korrektur", "-119.00", "381", ProfilEN16931, "381", true, false},
      {"korrektur", "119.00", "384", ProfilEN16931, "384", false, false},
      {"korrektur", "-119.00", "384", ProfilXRechnung, "384", false, false},
      {"korrektur", "0", "", ProfilEN16931, "384", false, false},
      {"storno", "-1", "", ProfilEN16931, "381", true, false},
      {"storno", "1", "", ProfilEN16931, "381", false, false},
      {"storno", "", "", ProfilEN16931, "384", false, false},
      {"storno", "0", "", ProfilEN16931, "384", false, false},
      {"storno", "-x", "", ProfilEN16931, "384", false, false},
      {"anzahlung", "100", "", ProfilEN16931, "386", false, false},
      {"anzahlung", "100", "", ProfilXRechnung, "380", false, false},
      {"anzahlung", "100", "", Profil("XRECHNUNG"), "386", false, false},
      {"gutschrift", "-5", "", ProfilEN16931, "389", false, false},
      {"gutschrift", "5", "381", ProfilEN16931, "389", false, false},
      {"schluss", "-5", "", ProfilEN16931, "380", false, false},
      {"", "", "", ProfilEN16931, "380", false, false},
      {"Storno", "-5", "", ProfilEN16931, "380", false, false},  // compared exactly as stored
      {"rechnung", "10", "877", ProfilEN16931, "877", false, false},
      {"rechnung", "10", "877", ProfilXRechnung, "877", false, false},
      {"rechnung", "10", "326", ProfilXRechnung, "326", false, false},
      {"rechnung", "10", "204", ProfilEN16931, "204", false, false},
      {"rechnung", "10", "204", ProfilXRechnung, "380", false, false},
      {"rechnung", "10", "575", ProfilEN16931, "575", false, false},
      {"rechnung", "10", "387", ProfilEN16931, "387", false, false},
      {"rechnung", "10", "999", ProfilEN16931, "380", false, false},
      {"rechnung", "10", "381", ProfilEN16931, "380", false, false},
  };
  for (const auto& f : faelle) {
    // Belegart is called on a nearly empty record, which shows that document kind, gross amount,
    // type code and profile are enough to decide these cases.
    rechnung::Daten d;
    d.dokumentart = f.art;
    d.summen.brutto = f.brutto;
    d.typcode = f.typcode;
    const std::string name = f.art + " " + f.brutto + " " + f.typcode + " " + f.profil.Text();
    Typ t = Belegart(f.profil, d);
    EXPECT_EQ(t.code, f.code) << name;
    EXPECT_EQ(t.umkehren, f.umkehren) << name;
    // Takes the record alone, so the answer cannot depend on the profile of the row.
    EXPECT_EQ(KorrekturRichtungOffen(d), f.richtungOffen) << name;
  }
}

TEST(Abbildung, KorrekturMitNegativemBruttoWirdGutschriftMitPositivenBetraegen) {
  // The gross amount becomes −178.50, which makes the correction a credit note with reversal. The
  // amounts expected below are thus the positive ones of rechnungMuster, got by negating twice.
  rechnung::Daten d = negiert(rechnungMuster());
  d.dokumentart = "korrektur";
  auto erg = abbilden(d);
  ASSERT_TRUE(erg);
  const auto& inv = *erg->Rechnung;
  EXPECT_EQ(erg->Typcode, "381");
  EXPECT_THAT(notizen(inv), ElementsAre("Rechnungskorrektur"));
  EXPECT_EQ(inv.BG22.BT109, "150.00");
  EXPECT_EQ(inv.BG22.BT112, "178.50");
  EXPECT_EQ(inv.BG23[0].BT116, "150.00");
  EXPECT_EQ(inv.BG23[0].BT117, "28.50");
  // The record says 2 × −50.00 = −100.00; after reversal the line reads 2 × 50.00 = 100.00, so the
  // quantity needs no change of sign.
  EXPECT_EQ(inv.BG25[0].BT131, "100.00");
  EXPECT_EQ(inv.BG25[0].BT129, "2");  // quantity × price keeps the sign of the net amount
  EXPECT_EQ(inv.BG25[0].BG29.BT146, "50.00");

  // Same amounts and same type code, so the note is what tells a cancellation from a correction.
  d.dokumentart = "storno";
  auto storno = abbilden(d);
  ASSERT_TRUE(storno);
  EXPECT_THAT(notizen(*storno->Rechnung), ElementsAre("Stornorechnung"));

  // A positive correction credits the same amounts, positive as printed: a
  // refund never becomes a claim on the customer.
  rechnung::Daten positiv = rechnungMuster();
  positiv.dokumentart = "korrektur";
  auto p = abbilden(positiv);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Typcode, "381");
  EXPECT_THAT(notizen(*p->Rechnung), ElementsAre("Rechnungskorrektur"));
  EXPECT_EQ(p->Rechnung->BG22.BT112, "178.50");
  // Confirmed as a correction upwards it is a corrected invoice, no note.
  positiv.typcode = "384";
  auto hoch = abbilden(positiv);
  ASSERT_TRUE(hoch);
  EXPECT_EQ(hoch->Typcode, "384");
  EXPECT_THAT(notizen(*hoch->Rechnung), IsEmpty());
  EXPECT_EQ(hoch->Rechnung->BG22.BT112, "178.50");

  // A corrected invoice read as such (384) stays one, negative amounts and all.
  d.dokumentart = "korrektur";
  // With 384 in place no sign is reversed: the gross amount stays −178.50 and the first line
  // −100.00, where the same record without the code gave positive amounts above.
  d.typcode = "384";
  auto gelesen = abbilden(d);
  ASSERT_TRUE(gelesen);
  EXPECT_EQ(gelesen->Typcode, "384");
  EXPECT_THAT(notizen(*gelesen->Rechnung), IsEmpty());
  EXPECT_EQ(gelesen->Rechnung->BG22.BT112, "-178.50");
  EXPECT_EQ(gelesen->Rechnung->BG25[0].BT131, "-100.00");
}

TEST(Abbildung, Notizen) {
  rechnung::Daten d = rechnungMuster();
  // The document kind matters for the notes only under XRechnung, where the code becomes 380 and
  // the word "Anzahlungsrechnung" has to carry what 386 would have said. Under EN 16931 the code
  // 386 stands and no such note is added.
  d.dokumentart = "anzahlung";
  // Blank and empty notes are dropped and the others trimmed, keeping their order behind the notes
  // the mapping adds itself.
  d.hinweise = {" Erste Rate ", "  ", "", "Vielen Dank"};
  // The incoming flag puts the notice about the processing copy before every other note; the
  // second call below leaves the flag at false and expects no such notice.
  auto xr = abbilden(d, ProfilXRechnung, /*eingang=*/true);
  ASSERT_TRUE(xr);
  EXPECT_THAT(notizen(*xr->Rechnung),
              ElementsAre("Interne Verarbeitungskopie (Zelto) einer Eingangsrechnung – keine vom Lieferanten "
                          "ausgestellte E-Rechnung.",
                          "Anzahlungsrechnung", "Erste Rate", "Vielen Dank"));
  EXPECT_EQ(xr->Typcode, "380");
  auto en = abbilden(d, ProfilEN16931);
  ASSERT_TRUE(en);
  EXPECT_EQ(en->Typcode, "386");
  EXPECT_THAT(notizen(*en->Rechnung), ElementsAre("Erste Rate", "Vielen Dank"));
}

TEST(Abbildung, KopfVorgaengerUndKaeuferreferenz) {
  rechnung::Daten d = rechnungMuster();
  d.bestellnummer = " B-7 ";
  d.auftrag = " A-9 ";
  d.kaeuferreferenz = " KST 4711 ";
  d.bezug = " R-2025-099 ";
  d.bezugDatum = "2025-12-01";
  auto erg = abbilden(d);
  ASSERT_TRUE(erg);
  const auto& inv = *erg->Rechnung;
  EXPECT_EQ(inv.BT13, "B-7");
  EXPECT_EQ(inv.BT14, "A-9");
  EXPECT_EQ(inv.BT10, "KST 4711");
  ASSERT_EQ(inv.BG3.size(), 1u);
  EXPECT_EQ(inv.BG3[0].BT25, "R-2025-099");
  EXPECT_EQ(inv.BG3[0].BT26, "2025-12-01");

  // A Leitweg-ID wins over the buyer reference for BT-10: kaeuferreferenz is still "KST 4711" in
  // this record but no longer appears.
  d.leitwegId = " 04011000-1234512345-06 ";
  // A blank reference removes the whole preceding-invoice group, even though bezugDatum is still
  // set; a date alone does not make a BG-3.
  d.bezug = "  ";
  auto lw = abbilden(d);
  ASSERT_TRUE(lw);
  EXPECT_EQ(lw->Rechnung->BT10, "04011000-1234512345-06");
  EXPECT_THAT(lw->Rechnung->BG3, IsEmpty());
}

TEST(Abbildung, Waehrung) {
  // An empty currency counts as EUR and case does not matter. The last row has a no-break space
  // and an ideographic space around the code, so trimming has to know Unicode blanks and not just
  // ASCII ones.
  const std::pair<std::string, bool> faelle[] = {
      {"usd", false}, {"USD", false}, {"Usd", false}, {"", true}, {" eur ", true}, {"\u00a0EUR\u3000", true},
  };
  for (const auto& [waehrung, ok] : faelle) {
    rechnung::Daten d = rechnungMuster();
    d.waehrung = waehrung;
    // Called without the helper because refusal is an expected outcome here, and abbilden would
    // record it as a failure.
    auto erg = AbbildenMit(ProfilEN16931, false, d);
    EXPECT_EQ(erg.has_value(), ok) << waehrung;
    if (!erg) {
      EXPECT_THAT(Gruende(erg.error()), ElementsAre("Nur Rechnungen in EUR werden unterstützt."));
    }
  }
}

// The buyer's electronic address (BT-49) is its e-mail address; the
// Leitweg-ID is the buyer reference (BT-10) and stands in only for a buyer
// without any address.
TEST(Abbildung, ElektronischeAdresseDesKaeufers) {
  struct Fall {
    std::string leitweg, email, wert, schema;
  };
  // The first row is the deciding one: with both present, the e-mail address is taken with scheme
  // EM. The Leitweg-ID with scheme 0204 appears only in the row without an e-mail address, and a
  // blank one counts as none, leaving value and scheme empty.
  const Fall faelle[] = {
      {"04011000-1234512345-06", "einkauf@kunde.de", "einkauf@kunde.de", "EM"},
      {"04011000-1234512345-06", "", "04011000-1234512345-06", "0204"},
      {"", " einkauf@kunde.de ", "einkauf@kunde.de", "EM"},
      {"  ", "", "", ""},
  };
  for (const auto& f : faelle) {
    rechnung::Daten d = rechnungMuster();
    d.leitwegId = f.leitweg;
    d.kaeufer.email = f.email;
    en16931::Bg7 k = kaeufer(d);
    EXPECT_EQ(k.BT49.Value, f.wert) << f.leitweg << f.email;
    EXPECT_EQ(k.BT49.SchemeID, f.schema) << f.leitweg << f.email;
  }
}

TEST(Abbildung, Parteien) {
  // The two tax numbers are treated differently: the VAT number loses its inner spaces and is put
  // in upper case, while the national tax number is only trimmed and keeps its slashes.
  rechnung::Beteiligter v{.name = " Muster GmbH ", .land = " de ", .ustIdNr = " de 123 456 789 ",
                          .steuernummer = " 12/345/67890 ", .register_ = "HRB 1234", .kennung = " 4000001000005 "};
  en16931::Bg4 s = verkaeufer(v);
  ASSERT_EQ(s.BT29.size(), 1u);
  EXPECT_EQ(s.BT29[0].Value, "4000001000005");
  EXPECT_EQ(s.BT27, "Muster GmbH");
  EXPECT_EQ(s.BG5.BT40, "DE");
  ASSERT_TRUE(s.BT31);
  EXPECT_EQ(s.BT31->Value, "DE123456789");
  // VA marks the VAT number and FC the national tax number. The two schemes are what keeps BT-31
  // and BT-32 apart, so they must not be swapped.
  EXPECT_EQ(s.BT31->SchemeID, "VA");
  ASSERT_TRUE(s.BT32);
  EXPECT_EQ(s.BT32->Value, "12/345/67890");
  EXPECT_EQ(s.BT32->SchemeID, "FC");
  ASSERT_TRUE(s.BT30);
  EXPECT_EQ(s.BT30->SchemeID, "");
  EXPECT_EQ(s.BT34.Value, "");  // no e-mail, no electronic address

  // A VAT number of blanks must leave the optional identifiers unset; a present but empty one
  // would be written as an element without content.
  en16931::Bg4 leer = verkaeufer(rechnung::Beteiligter{.ustIdNr = "   "});
  EXPECT_FALSE(leer.BT31 || leer.BT32 || leer.BT30);
  EXPECT_TRUE(leer.BT29.empty());

  rechnung::Daten d;
  d.kundennummer = " K-1 ";
  // The buyer's tax number and legal text have no place in the mapping and are set to show that
  // they go nowhere, such as into BT-47. A phone number alone is enough to create the contact
  // group, with the contact name left empty.
  d.kaeufer = {.ustIdNr = "atu 123", .steuernummer = "nicht abgebildet", .telefon = " 089 1 ",
               .rechtsinfo = "nicht abgebildet"};
  en16931::Bg7 k = kaeufer(d);
  ASSERT_TRUE(k.BT46);
  EXPECT_EQ(k.BT46->Value, "K-1");
  EXPECT_EQ(k.BT46->SchemeID, "");
  EXPECT_EQ(k.BT48->Value, "ATU123");
  EXPECT_FALSE(k.BT47);
  ASSERT_TRUE(k.BG9);
  EXPECT_EQ(k.BG9->BT57, "089 1");
  EXPECT_EQ(k.BG9->BT56, "");
}

TEST(Abbildung, Lieferinformation) {
  struct Fall {
    std::string von, bis;
    bool gruppe;
    std::string bt72;
    std::optional<en16931::Bg14> periode;
  };
  // A start date alone is taken as the delivery date BT-72. As soon as an end date exists the two
  // form a period in BG-14 and BT-72 stays empty; an end without a start still makes a period with
  // an open beginning.
  const Fall faelle[] = {
      {"", "", false, "", std::nullopt},
      {"2026-02-15", "", true, "2026-02-15", std::nullopt},
      {"2026-02-01", "2026-02-28", true, "", en16931::Bg14{"2026-02-01", "2026-02-28"}},
      {"", "2026-02-28", true, "", en16931::Bg14{"", "2026-02-28"}},
  };
  for (const auto& f : faelle) {
    rechnung::Daten d = rechnungMuster();
    d.leistungsdatum = f.von;
    d.leistungBis = f.bis;
    auto erg = abbilden(d);
    ASSERT_TRUE(erg);
    const auto& g = erg->Rechnung->BG13;
    ASSERT_EQ(g.has_value(), f.gruppe) << f.von << f.bis;
    if (!g) continue;
    EXPECT_EQ(g->BT72, f.bt72);
    ASSERT_EQ(g->BG14.has_value(), f.periode.has_value());
    if (f.periode) {
      EXPECT_EQ(g->BG14->BT73, f.periode->BT73);
      EXPECT_EQ(g->BG14->BT74, f.periode->BT74);
    }
  }
}

TEST(Abbildung, ZahlUndBetrag) {
  abbilder a;
  // A blank field yields no number and no reason, so each caller decides whether the value was
  // required. The list of reasons at the end proves this, since it starts with the unreadable
  // "12,50".
  EXPECT_FALSE(a.zahl("  ", "Nettobetrag"));
  EXPECT_EQ(a.zahl(" 12.50 ", "Nettobetrag")->Text(2), "12.50");
  EXPECT_FALSE(a.zahl("12,50", "Nettobetrag"));
  // Too many decimals are reported but not rounded away: the text keeps all three, so the model
  // shows the value the reason speaks of. Fewer than two are filled up, "7" to "7.00".
  EXPECT_EQ(a.betrag(dezimal::Muss("12.345"), "Bruttobetrag"), "12.345");
  EXPECT_EQ(a.betrag(dezimal::Muss("7"), "Bruttobetrag"), "7.00");
  EXPECT_THAT(a.gruende, ElementsAre("Nettobetrag ist keine gültige Zahl (\"12,50\").",
                                     "Bruttobetrag hat mehr als zwei Nachkommastellen (12.345)."));
  // Reversal happens on reading, inside zahl, so later arithmetic already works on turned signs
  // and must not turn them again.
  a.umkehren = true;
  EXPECT_EQ(a.zahl("-3", "x")->Text(0), "3");
}

TEST(Abbildung, AlleGruendeInEinemFehler) {
  rechnung::Daten d = rechnungMuster();
  d.waehrung = "CHF";
  // The comma makes the tax unreadable, and summen goes on with zero. That leads to the two
  // follow-on reasons: 178.50 against 150.00 + 0, and 0 against the 28.50 of the tax line. The net
  // check still holds and adds nothing. The wrong currency does not stop the mapping either, so
  // the user gets all reasons at once.
  d.summen.steuer = "28,50";
  auto erg = AbbildenMit(ProfilEN16931, false, d);
  ASSERT_FALSE(erg);
  const Fehler& f = erg.error();
  EXPECT_TRUE(f.Ist(ErrNichtErzeugbar));
  Texte gruende = Gruende(f);
  EXPECT_THAT(gruende, ElementsAre("Nur Rechnungen in EUR werden unterstützt.",
                                   "Steuerbetrag ist keine gültige Zahl (\"28,50\").",
                                   "Bruttobetrag (178,50 EUR) ≠ Netto + Steuer (150,00 EUR).",
                                   "Steuerbetrag (0,00 EUR) ≠ Summe der Steuerzeilen (28,50 EUR)."));
  EXPECT_EQ(f.Text(),
            "E-Rechnung kann nicht erzeugt werden: Nur Rechnungen in EUR werden unterstützt. Steuerbetrag ist keine "
            "gültige Zahl (\"28,50\"). Bruttobetrag (178,50 EUR) ≠ Netto + Steuer (150,00 EUR). Steuerbetrag (0,00 "
            "EUR) ≠ Summe der Steuerzeilen (28,50 EUR).");

  // Callers that wrap the error still get the reasons; other errors have none.
  EXPECT_EQ(Gruende(Fehlerf("%w", f)), gruende);
  EXPECT_EQ(Gruende(Fehlerf("Vorgang 7: %w", f)), gruende);
  // The same opening words without the attached reasons give an empty list: Gruende relies on the
  // error itself and does not take its text apart.
  EXPECT_THAT(Gruende(Fehler("E-Rechnung kann nicht erzeugt werden: x")), IsEmpty());
}

// ---- VAT breakdown and categories ----

TEST(Steuern, Aufschluesselung) {
  struct Fall {
    std::string name;
    std::vector<rechnung::Steuerzeile> zeilen;
    std::vector<en16931::Bg23> soll;
    Texte gruende;
  };
  using en16931::Bg23;
  using en16931::Decimal;
  // Rows are positional. A record line holds category, rate, base, tax and exemption reason; a
  // Bg23 holds BT-116 to BT-121 in that order, so base and tax come before category and rate.
  // Watch the O row, where the record's 19 % is dropped and the rate left empty, and the
  // unreadable base, which is reported both as invalid and as missing while the line is still
  // written with 0.00. An exemption text ending in a code is split into BT-120 and BT-121.
  const Fall faelle[] = {
      {"leere Kategorie mit Satz wird S",
       {{"", "19", "100", "19", ""}},
       {Bg23{Decimal("100.00"), Decimal("19.00"), "S", Decimal("19.00"), "", ""}},
       {}},
      {"leere Kategorie ohne Satz wird übergangen",
       {{"", "0", "100", "", ""}},
       {},
       {"Steuerzeile 1: Steuerkategorie fehlt (0 % kann steuerfrei, Reverse-Charge, innergemeinschaftlich usw. sein)."}},
      {"keine Steuerzeilen", {}, {}, {"Die Steueraufschlüsselung fehlt."}},
      {"K ohne Grund bekommt den Standardcode",
       {{"k", "0", "100", "0", ""}},
       {Bg23{Decimal("100.00"), Decimal("0.00"), "K", Decimal("0.00"), "", "VATEX-EU-IC"}},
       {}},
      {"E ohne Grund",
       {{"E", "0", "100", "", ""}},
       {Bg23{Decimal("100.00"), Decimal("0.00"), "E", Decimal("0.00"), "", ""}},
       {"Steuerzeile 1: Befreiungsgrund fehlt (z. B. „Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 "
        "UStG“)."}},
      {"E mit Code in Kleinbuchstaben",
       {{"E", "0", "100", "", " vatex-eu-132 "}},
       {Bg23{Decimal("100.00"), Decimal("0.00"), "E", Decimal("0.00"), "", "VATEX-EU-132"}},
       {}},
      {"E mit Satz als Text",
       {{"E", "0", "100", "", " Steuerfrei nach § 4 Nr. 14 UStG "}},
       {Bg23{Decimal("100.00"), Decimal("0.00"), "E", Decimal("0.00"), "Steuerfrei nach § 4 Nr. 14 UStG", ""}},
       {}},
      {"E mit Text und Code",
       {{"E", "0", "100", "", "Steuerfrei nach § 4 Nr. 14 UStG VATEX-EU-132"}},
       {Bg23{Decimal("100.00"), Decimal("0.00"), "E", Decimal("0.00"), "Steuerfrei nach § 4 Nr. 14 UStG",
             "VATEX-EU-132"}},
       {}},
      // Split payment, the Canary and the Ceuta/Melilla taxes carry no
      // exemption reason; standard and zero rate drop one the record has.
      {"B, L und M ohne Grund",
       {{"B", "22", "100", "22", ""}, {"L", "7", "100", "7", ""}, {"M", "4", "100", "4", ""}},
       {Bg23{Decimal("100.00"), Decimal("22.00"), "B", Decimal("22.00"), "", ""},
        Bg23{Decimal("100.00"), Decimal("7.00"), "L", Decimal("7.00"), "", ""},
        Bg23{Decimal("100.00"), Decimal("4.00"), "M", Decimal("4.00"), "", ""}},
       {}},
      {"B und S mit Grund",
       {{"B", "22", "100", "22", "Scissione dei pagamenti"}, {"S", "19", "100", "19", "VATEX-EU-79-C"}},
       {Bg23{Decimal("100.00"), Decimal("22.00"), "B", Decimal("22.00"), "", ""},
        Bg23{Decimal("100.00"), Decimal("19.00"), "S", Decimal("19.00"), "", ""}},
       {}},
      {"O ohne Satz",
       {{"O", "19", "100", "0", ""}},
       {Bg23{Decimal("100.00"), Decimal("0.00"), "O", Decimal(""), "", "VATEX-EU-O"}},
       {}},
      {"19 % ohne Steuerbetrag, Basis unlesbar",
       {{"S", "7", "100", "7", ""}, {"S", "19", "1.000,00", "", ""}},
       {Bg23{Decimal("100.00"), Decimal("7.00"), "S", Decimal("7.00"), "", ""},
        Bg23{Decimal("0.00"), Decimal("0.00"), "S", Decimal("19.00"), "", ""}},
       {"Steuerzeile 2: Bemessungsgrundlage ist keine gültige Zahl (\"1.000,00\").",
        "Steuerzeile 2: Bemessungsgrundlage fehlt.", "Steuerzeile 2: Steuerbetrag fehlt."}},
      {"mehr als zwei Nachkommastellen",
       {{"S", "19", "100", "19.005", ""}},
       {Bg23{Decimal("100.00"), Decimal("19.005"), "S", Decimal("19.00"), "", ""}},
       {"Steuerbetrag hat mehr als zwei Nachkommastellen (19.005)."}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d;
    d.steuern = f.zeilen;
    abbilder a;
    en16931::Invoice inv;
    // The returned category function is not needed here. Running this step alone on an invoice
    // without lines keeps reasons about positions and totals out of the comparison.
    a.steuern(inv, d);
    EXPECT_EQ(a.gruende, f.gruende);
    // Fatal, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(inv.BG23.size(), f.soll.size());
    for (size_t i = 0; i < f.soll.size(); ++i) {
      const auto &ist = inv.BG23[i], &soll = f.soll[i];
      EXPECT_EQ(ist.BT116, soll.BT116);
      EXPECT_EQ(ist.BT117, soll.BT117);
      EXPECT_EQ(ist.BT118, soll.BT118);
      EXPECT_EQ(ist.BT119, soll.BT119);
      EXPECT_EQ(ist.BT120, soll.BT120);
      EXPECT_EQ(ist.BT121, soll.BT121);
    }
  }
}

// An allowance of zero is left out, and with it the tax line of its category
// that nothing else uses: no breakdown line stands without its base.
TEST(Steuern, NullnachlassMitSeinerSteuerzeile) {
  // The two zero allowances are the only users of category E. Once they are dropped, its tax line
  // has neither an amount nor a user and must go as well. "-0.00" is included so that a signed
  // zero is not mistaken for a charge.
  rechnung::Daten d = rechnungMuster();
  d.nachlaesse = {{.grund = "Rabatt", .betrag = "0.00", .steuersatz = "0", .kategorie = "E"},
                  {.grund = "Fracht", .betrag = "-0.00", .steuersatz = "0", .kategorie = "E"}};
  d.steuern.push_back({.kategorie = "E", .satz = "0", .basis = "0.00", .betrag = "0.00",
                       .befreiungsgrund = "VATEX-EU-132"});
  for (const Profil& profil : {ProfilEN16931, ProfilXRechnung}) {
    SCOPED_TRACE(profil.Text());
    auto erg = abbilden(d, profil);
    ASSERT_TRUE(erg);
    ASSERT_EQ(erg->Rechnung->BG23.size(), 1u);
    EXPECT_EQ(erg->Rechnung->BG23[0].BT118, "S");
    EXPECT_THAT(erg->Rechnung->BG20, IsEmpty());
    EXPECT_THAT(erg->Rechnung->BG21, IsEmpty());
    // The number in the note is the line's place in the record, which the user can look up, not
    // its place in the shortened breakdown.
    EXPECT_THAT(erg->Hinweise, ElementsAre("Steuerzeile 2 (Kategorie E) ohne Beträge: keine Position, kein Nachlass "
                                           "und kein Zuschlag dieser Kategorie – nicht übertragen."));
  }
  // The read-back check knows the line is left out.
  auto xml = XMLMit(ProfilEN16931, false, d);
  ASSERT_TRUE(xml) << xml.error().Text();
  EXPECT_EQ(xml->XML.find("<ram:CategoryCode>E</ram:CategoryCode>"), std::string::npos);

  // A line of that category keeps it, as does an amount in the tax line.
  rechnung::Daten benutzt = d;
  benutzt.positionen[1].kategorie = "E";
  benutzt.positionen[1].steuersatz = "0";
  // schritte is used because the complete mapping would refuse this record: the S base is still
  // 150.00 while only 100.00 of the lines remain in S. The point here is only that the tax line
  // survives.
  EXPECT_EQ(schritte(benutzt).inv.BG23.size(), 2u);
  rechnung::Daten betrag = d;
  // An amount without any user is a contradiction in the record, so the line is kept for the
  // checks to see instead of disappearing quietly.
  betrag.steuern[1].basis = "10.00";
  EXPECT_EQ(schritte(betrag).inv.BG23.size(), 2u);
}

TEST(Steuern, KategorieDerPosition) {
  struct Fall {
    std::string name;
    std::vector<rechnung::Steuerzeile> aufschluesselung;
    std::string kategorie, satz;
    std::string sollKategorie, sollSatz;
    Texte gruende;
  };
  // A rate above zero means S even when the breakdown lists only E. At zero the breakdown has to
  // hold exactly one zero-rate line, and two lines of the same category already count as
  // ambiguous. A blank rate is taken from a sole tax line. When no category can be settled the
  // code stays empty but the rate is still returned.
  const Fall faelle[] = {
      {"Satz über null", {{"E", "0", "1", "", "x"}}, "", "19", "S", "19.00", {}},
      {"einzige Nullsatz-Kategorie", {{"AE", "0", "100", "", ""}}, "", "0", "AE", "0.00", {}},
      {"ohne Satz aus der einzigen Steuerzeile", {{"S", "7", "100", "7", ""}}, "", " ", "S", "7.00", {}},
      {"zwei Nullsatz-Kategorien",
       {{"E", "0", "1", "", "x"}, {"K", "0", "1", "", ""}},
       "",
       "0",
       "",
       "0.00",
       {"Position 1: Steuerkategorie lässt sich nicht eindeutig bestimmen."}},
      {"zweimal E ist nicht eindeutig",
       {{"E", "0", "1", "", "x"}, {"E", "0", "1", "", "x"}},
       "",
       "0",
       "",
       "0.00",
       {"Position 1: Steuerkategorie lässt sich nicht eindeutig bestimmen."}},
      {"O ohne Satz", {{"S", "19", "1", "0.19", ""}}, " o ", "19", "O", "", {}},
      {"unlesbarer Satz", {{"S", "19", "1", "0.19", ""}}, "s", "19%", "S", "0.00",
       {"Position 1: Steuersatz ist keine Zahl."}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d;
    d.steuern = f.aufschluesselung;
    abbilder a;
    en16931::Invoice inv;
    Kategoriefunktion k = a.steuern(inv, d);
    // Drops whatever steuern reported, so that only the reasons of the next call are compared. The
    // category function writes into the same abbilder, which therefore has to outlive it.
    a.gruende.clear();
    Kategorie ist = k(f.kategorie, f.satz, "Position 1");
    EXPECT_EQ(ist.code, f.sollKategorie);
    EXPECT_EQ(ist.satz, f.sollSatz);
    EXPECT_EQ(a.gruende, f.gruende);
  }
}

// ---- Lines, allowances and charges ----

TEST(Positionen, MengeUndPreisErgaenzt) {
  struct Fall {
    std::string name;
    rechnung::Position p;
    std::string menge, preis, einheit;
    Texte hinweise, gruende;
  };
  // The missing factor is the net divided by the other one, to four decimals: 100 / 3 = 33.3333
  // and 100 / 30 = 3.3333. A zero divisor is avoided by fixed results, price 0.00 for quantity 0
  // and quantity 1 for price 0. EN 16931 forbids a negative item price, so the minus moves to the
  // quantity: 2 × −5 becomes −2 × 5.00. Unreadable values count as missing and also give reasons.
  // A missing unit becomes C62 without a note, an unknown one with a note.
  const Fall faelle[] = {
      {"Preis fehlt",
       {.menge = "3", .einheit = "Stk", .netto = "100"},
       "3", "33.3333", "H87",
       {"Position 1: Einzelpreis fehlt – aus Nettobetrag und Menge berechnet (33,3333 EUR)."}, {}},
      {"Preis fehlt bei Menge 0", {.menge = "0", .netto = "100"}, "0", "0.00", "C62",
       {"Position 1: Einzelpreis fehlt – aus Nettobetrag und Menge berechnet (0,00 EUR)."}, {}},
      {"Menge fehlt",
       {.einzelpreis = "30", .netto = "100"},
       "3.3333", "30.00", "C62",
       {"Position 1: Menge fehlt – aus Nettobetrag und Einzelpreis berechnet (3,3333)."}, {}},
      {"Menge fehlt bei Preis 0", {.einzelpreis = "0", .netto = "100"}, "1", "0.00", "C62",
       {"Position 1: Menge fehlt – aus Nettobetrag und Einzelpreis berechnet (1)."}, {}},
      {"weder Menge noch Preis",
       {.netto = "-50"},
       "-1", "50.00", "C62",
       {"Position 1: ohne Menge und Einzelpreis – übertragen als Menge -1 zum Preis von 50,00 EUR."}, {}},
      {"negativer Preis", {.menge = "2", .einzelpreis = "-5", .netto = "-10"}, "-2", "5.00", "C62", {}, {}},
      {"Preis mit vier Stellen bleibt", {.menge = "1000", .einzelpreis = "0.1234", .netto = "123.40"}, "1000",
       "0.1234", "C62", {}, {}},
      {"unbekannte Einheit",
       {.menge = "1", .einheit = " Kiste ", .einzelpreis = "5", .netto = "5"},
       "1", "5.00", "C62",
       {"Position 1: Einheit „ Kiste “ ist unbekannt – übertragen als „Einheit“ (C62)."}, {}},
      {"unlesbare Menge und Preis",
       {.menge = "2 Stk", .einzelpreis = "5,00", .netto = "10"},
       "1", "10.00", "C62",
       {"Position 1: ohne Menge und Einzelpreis – übertragen als Menge 1 zum Preis von 10,00 EUR."},
       {"Position 1: Menge ist keine gültige Zahl (\"2 Stk\").", "Position 1: Einzelpreis ist keine Zahl."}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d;
    // Worked on as a copy so that description and rate, which every row needs, do not have to be
    // repeated in the table.
    rechnung::Position p = f.p;
    p.beschreibung = "Ware";
    p.steuersatz = "19";
    d.positionen = {p};
    d.steuern = {{"S", "19", "1", "0.19", ""}};
    Lauf l = schritte(d);
    ASSERT_EQ(l.inv.BG25.size(), 1u);
    const auto& z = l.inv.BG25[0];
    EXPECT_EQ(z.BT129, f.menge);
    EXPECT_EQ(z.BG29.BT146, f.preis);
    EXPECT_EQ(z.BT130, f.einheit);
    EXPECT_EQ(l.a.hinweise, f.hinweise);
    // Only the line's own reasons; the totals of this fixture do not add up.
    Texte gruende;
    // Every reason about a line begins with its position label, which makes the prefix enough to
    // tell it from the reasons of the totals.
    for (const auto& g : l.a.gruende)
      if (g.starts_with("Position")) gruende.push_back(g);
    EXPECT_EQ(gruende, f.gruende);
  }
}

TEST(Positionen, Einheitencode) {
  struct Fall {
    std::string einheit, code;
    bool bekannt;
  };
  // Names match without regard to case, surrounding blanks or a final dot. A code is taken as it
  // is only in capitals, so "XYZ" passes while "h87" and the four letters "ABCD" do not. The flag
  // is needed because C62 is also a real answer: "Unit(s)" gives C62 as known, "Kiste" gives C62
  // as a fallback that calls for a note.
  const Fall faelle[] = {
      {"Stk", "H87", true},  {" STÜCK ", "H87", true}, {"tg.", "DAY", true},  {"Std.", "HUR", true},
      {"kg.", "KGM", true},  {"m²", "MTK", true},      {"XYZ", "XYZ", true},  {"h87", "C62", false},
      {"Kiste", "C62", false}, {"", "C62", false},     {"  ", "C62", false}, {"ABCD", "C62", false},
      {"Kart.", "XCT", true},  {"Kart", "XCT", true},
      // French and English units, the plural marked as printed.
      {"Unit(s)", "C62", true}, {"Liter(s)", "LTR", true}, {"heures", "HUR", true}, {"Pièce", "H87", true},
      {"(s)", "C62", false},
  };
  for (const auto& f : faelle) {
    auto [code, bekannt] = Einheitencode(f.einheit);
    EXPECT_EQ(code, f.code) << f.einheit;
    EXPECT_EQ(bekannt, f.bekannt) << f.einheit;
  }
}

// Every unit the e-invoice reader turns into a word is written back as the
// code it read (a code it keeps is taken as it is).
TEST(Positionen, EinheitDesLesersKommtZurueck) {
  // The list is kept by hand. A unit for which the reader gains a word has to be added here and
  // needs a matching name in Einheitencode, or a received invoice would change its unit when it is
  // generated again.
  for (std::string code : {"C62", "H87", "XPP", "EA", "HUR", "MIN", "DAY", "WEE", "MON", "ANN", "XBX", "KGM", "GRM",
                           "MTR", "MTK", "MTQ", "LTR", "KMT", "SET", "LS", "PR", "XPK", "TNE", "CMT", "MMT", "KWH",
                           "XRO", "XCT", "XCX", "XBO", "E48", "MLT"}) {
    auto [zurueck, bekannt] = Einheitencode(exml::einheit(code));
    EXPECT_EQ(zurueck, code) << exml::einheit(code);
    EXPECT_TRUE(bekannt) << code;
  }
}

TEST(Positionen, BezeichnungUndArtikel) {
  struct Fall {
    std::string beschreibung, artikel, name, lang;
    std::optional<std::string> bt155;
    bool fehlt;
  };
  // The name is the first line of the description, and the full text goes to BT-154 only if it
  // says more than the name. An article number that has to serve as the name is not repeated in
  // BT-155. With neither, the line is still written, with a reason.
  const Fall faelle[] = {
      {" Wartung\nHeizung, Monat März ", "", "Wartung", "Wartung\nHeizung, Monat März", std::nullopt, false},
      {"Wartung", " W-1 ", "Wartung", "", "W-1", false},
      {"", " W-1 ", "W-1", "", std::nullopt, false},
      {"  ", "", "", "", std::nullopt, true},
  };
  for (const auto& f : faelle) {
    rechnung::Daten d;
    d.positionen = {{.artikel = f.artikel, .beschreibung = f.beschreibung, .menge = "1", .einzelpreis = "10",
                     .steuersatz = "19", .netto = "10"}};
    abbilder a;
    en16931::Invoice inv;
    // A fixed category replaces the one from steuern, so the test needs no tax breakdown and gets
    // no reasons about it.
    auto k = [](std::string_view, std::string_view, std::string_view) { return Kategorie{"S", "19.00"}; };
    a.positionen(inv, k, d);
    ASSERT_EQ(inv.BG25.size(), 1u);
    const auto& g = inv.BG25[0].BG31;
    EXPECT_EQ(g.BT153, f.name);
    EXPECT_EQ(g.BT154, f.lang);
    EXPECT_EQ(g.BT155.has_value(), f.bt155.has_value());
    if (g.BT155 && f.bt155) {
      EXPECT_EQ(g.BT155->Value, *f.bt155);
    }
    EXPECT_EQ(a.gruende, f.fehlt ? Texte{"Position 1: Bezeichnung fehlt."} : Texte{});
  }
}

TEST(Positionen, NummerUndFehlenderNettobetrag) {
  rechnung::Daten d;
  d.positionen = {{.beschreibung = "A", .netto = ""}, {.beschreibung = "B", .netto = "5"},
                  {.nr = " 10.1 ", .beschreibung = "C", .netto = "5"}};
  abbilder a;
  en16931::Invoice inv;
  a.positionen(inv, [](auto, auto, auto) { return Kategorie{"S", "19.00"}; }, d);
  EXPECT_THAT(a.gruende, ElementsAre("Position 1: Nettobetrag fehlt."));
  ASSERT_EQ(inv.BG25.size(), 2u);
  // The line without a net amount is left out, but the count follows the record: the second
  // position keeps number 2 although it is now the first line. A number from the record, trimmed,
  // takes the place of the count.
  EXPECT_EQ(inv.BG25[0].BT126.Value, "2");
  EXPECT_EQ(inv.BG25[1].BT126.Value, "10.1");
}

TEST(Positionen, Rabatt) {
  struct Fall {
    std::string netto, rabatt;
    std::optional<en16931::Bg27> nachlass;
    std::optional<en16931::Bg28> zuschlag;
  };
  using en16931::Decimal;
  // Quantity times price is 100 throughout. A net of 90 leaves an allowance of 10.00 on a base of
  // 100.00, whichever sign the percentage has. A net of 110 turns the difference into a charge,
  // which carries no base or percentage. If the net equals 100 there is nothing to explain. An
  // empty or unreadable percentage produces neither group and no reason, even though the net
  // differs.
  const Fall faelle[] = {
      {"90", "10", en16931::Bg27{Decimal("10.00"), Decimal("100.00"), Decimal("10.00"), "Rabatt", ""}, std::nullopt},
      {"90", "-10", en16931::Bg27{Decimal("10.00"), Decimal("100.00"), Decimal("10.00"), "Rabatt", ""}, std::nullopt},
      {"110", "10", std::nullopt, en16931::Bg28{Decimal("10.00"), {}, {}, "Zuschlag", ""}},
      {"90", "", std::nullopt, std::nullopt},
      {"90", "zehn", std::nullopt, std::nullopt},
      {"100", "10", std::nullopt, std::nullopt},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.netto + " " + f.rabatt);
    rechnung::Daten d;
    d.positionen = {{.beschreibung = "Ware", .menge = "2", .einzelpreis = "50", .rabattProzent = f.rabatt,
                     .netto = f.netto}};
    abbilder a;
    en16931::Invoice inv;
    a.positionen(inv, [](auto, auto, auto) { return Kategorie{"S", "19.00"}; }, d);
    const auto& z = inv.BG25.at(0);
    ASSERT_EQ(z.BG27.size(), f.nachlass ? 1u : 0u);
    ASSERT_EQ(z.BG28.size(), f.zuschlag ? 1u : 0u);
    if (f.nachlass) {
      EXPECT_EQ(z.BG27[0].BT136, f.nachlass->BT136);
      EXPECT_EQ(z.BG27[0].BT137, f.nachlass->BT137);
      EXPECT_EQ(z.BG27[0].BT138, f.nachlass->BT138);
      EXPECT_EQ(z.BG27[0].BT139, f.nachlass->BT139);
    }
    if (f.zuschlag) {
      EXPECT_EQ(z.BG28[0].BT141, f.zuschlag->BT141);
      EXPECT_TRUE(z.BG28[0].BT142.empty() && z.BG28[0].BT143.empty());
      EXPECT_EQ(z.BG28[0].BT144, f.zuschlag->BT144);
    }
    EXPECT_THAT(a.gruende, IsEmpty());
  }
}

TEST(Nachlaesse, DokumentebeneUndProzentBasis) {
  rechnung::Daten d;
  // The first two lines share S at 19 % and form a base of 200: the second has no category and
  // writes its rate as "19.0", so rates have to be compared as numbers. The lines at 7 % and in E
  // must not count towards it.
  d.positionen = {{.steuersatz = "19", .kategorie = "S", .netto = "150"},
                  {.steuersatz = "19.0", .netto = "50"},
                  {.steuersatz = "7", .kategorie = "S", .netto = "1000"},
                  {.steuersatz = "0", .kategorie = "E", .netto = "1000"}};
  d.steuern = {{"S", "19", "1", "1", ""}, {"S", "7", "1", "1", ""}, {"E", "0", "1", "", "x"}};
  // 5 % of 200 is exactly 10.00, so percentage and base are written. 4 % would be 8.00 and does
  // not explain the 10.00, so both are left out and only the amount stays. A negative allowance
  // becomes a charge with a positive amount, and the zero one is dropped. Missing texts become
  // "Nachlass" or "Zuschlag" according to the side the entry ends up on.
  d.nachlaesse = {
      {.grund = "Treuerabatt", .prozent = "5", .betrag = "10.00", .steuersatz = "19", .kategorie = "S"},
      {.prozent = "4", .betrag = "10.00", .steuersatz = "19", .kategorie = "S"},
      {.betrag = "-15", .steuersatz = "19", .kategorie = "S"},
      {.grund = "Fracht", .betrag = "0", .steuersatz = "19"},
      {.grund = "Verpackung", .betrag = "-2.50", .steuersatz = "7"},
  };
  abbilder a;
  en16931::Invoice inv;
  auto k = a.steuern(inv, d);
  // positionen has not run and BG-25 is empty at this point, so the base of 200.00 has to come
  // from the record's lines.
  a.nachlaesse(inv, k, d);
  EXPECT_THAT(a.gruende, IsEmpty());
  ASSERT_EQ(inv.BG20.size(), 2u);
  EXPECT_EQ(inv.BG20[0].BT92, "10.00");
  EXPECT_EQ(inv.BG20[0].BT94, "5.00");
  EXPECT_EQ(inv.BG20[0].BT93, "200.00");
  EXPECT_EQ(inv.BG20[0].BT95, "S");
  EXPECT_EQ(inv.BG20[0].BT96, "19.00");
  EXPECT_EQ(inv.BG20[0].BT97, "Treuerabatt");
  EXPECT_TRUE(inv.BG20[1].BT94.empty() && inv.BG20[1].BT93.empty());
  EXPECT_EQ(inv.BG20[1].BT97, "Nachlass");
  ASSERT_EQ(inv.BG21.size(), 2u);
  EXPECT_EQ(inv.BG21[0].BT99, "15.00");
  EXPECT_EQ(inv.BG21[0].BT104, "Zuschlag");
  EXPECT_EQ(inv.BG21[1].BT99, "2.50");
  EXPECT_EQ(inv.BG21[1].BT102, "S");
  EXPECT_EQ(inv.BG21[1].BT103, "7.00");
  EXPECT_EQ(inv.BG21[1].BT104, "Verpackung");

  // In a credit note issued with reversed signs the line nets of the record
  // are negative: no percentage and no base.
  rechnung::Daten gs = negiert(d);
  // Written by hand because negiert leaves allowances alone. With reversal, −10.00 is read as
  // 10.00 and stays an allowance; without it, the minus would make it a charge.
  gs.nachlaesse = {{.prozent = "5", .betrag = "-10.00", .steuersatz = "19", .kategorie = "S"}};
  abbilder b;
  b.umkehren = true;
  en16931::Invoice inv2;
  // steuern is an argument of this call and has thus finished before nachlaesse starts, which
  // keeps the required order.
  b.nachlaesse(inv2, b.steuern(inv2, gs), gs);
  ASSERT_EQ(inv2.BG20.size(), 1u);
  EXPECT_EQ(inv2.BG20[0].BT92, "10.00");
  EXPECT_TRUE(inv2.BG20[0].BT94.empty() && inv2.BG20[0].BT93.empty());
}

// ---- Totals and payment ----

rechnung::Daten summenMuster() {
  // Works out exactly: 150.00 − 15.00 = 135.00, 19 % of it is 25.65, together 160.65. The amount
  // due is left out on purpose, so that summen has to derive it as gross minus already paid.
  rechnung::Daten d;
  d.positionen = {{.beschreibung = "A", .menge = "1", .einzelpreis = "100", .steuersatz = "19", .netto = "100.00"},
                  {.beschreibung = "B", .menge = "1", .einzelpreis = "50", .steuersatz = "19", .netto = "50.00"}};
  d.nachlaesse = {{.betrag = "15.00", .steuersatz = "19", .kategorie = "S"}};
  d.steuern = {{"S", "19", "135.00", "25.65", ""}};
  d.summen = {.positionen = "150.00", .netto = "135.00", .steuer = "25.65", .brutto = "160.65"};
  return d;
}

TEST(Summen, SummenUndStimmigkeit) {
  struct Fall {
    std::string name;
    // Applied to the totals of a fresh summenMuster; lines, allowance and tax line stay the same
    // in every row, which is why BT-106 and BT-107 can be checked once for all of them.
    std::function<void(rechnung::Summen&)> aendern;
    std::string bt109, bt110, bt112, bt113, bt115;
    Texte gruende;
  };
  // GCC 12 at -O3 takes the assignment of a short literal to a std::string
  // in these cases for an overlapping copy (-Wrestrict, GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  const Fall faelle[] = {
      {"stimmig", [](auto&) {}, "135.00", "25.65", "160.65", "", "160.65", {}},
      {"Netto weicht ab",
       [](auto& s) { s.netto = "140.00"; },
       "140.00", "25.65", "160.65", "", "160.65",
       {"Nettobetrag (140,00 EUR) ≠ Positionen − Nachlässe + Zuschläge (135,00 EUR).",
        "Bruttobetrag (160,65 EUR) ≠ Netto + Steuer (165,65 EUR)."}},
      {"bereits gezahlt ohne Zahlbetrag",
       [](auto& s) { s.gezahlt = "60.65"; },
       "135.00", "25.65", "160.65", "60.65", "100.00", {}},
      {"gezahlt 0 wird nicht geschrieben",
       [](auto& s) { s.gezahlt = "0.00"; },
       "135.00", "25.65", "160.65", "", "160.65", {}},
      {"Steuer leer",
       [](auto& s) {
         // An empty tax is read as zero without a reason of its own. The gross amount is lowered
         // to 135.00 so that net plus tax still agrees and only the comparison with the tax lines
         // fails.
         s.steuer = "";
         s.brutto = "135.00";
       },
       "135.00", "0.00", "135.00", "", "135.00",
       {"Steuerbetrag (0,00 EUR) ≠ Summe der Steuerzeilen (25,65 EUR)."}},
      {"Zahlbetrag weicht ab",
       [](auto& s) { s.zahlbetrag = "160.00"; },
       "135.00", "25.65", "160.65", "", "160.00",
       {"Zahlbetrag (160,00 EUR) ≠ Brutto − bereits gezahlt (160,65 EUR)."}},
      {"Summe der Positionen weicht ab",
       [](auto& s) { s.positionen = "155"; },
       "135.00", "25.65", "160.65", "", "160.65",
       {"Die Summe der Positionen (155,00 EUR) weicht von den Positionen ab (150,00 EUR)."}},
      {"Netto und Brutto fehlen, Zahlbetrag dreistellig",
       [](auto& s) {
         // Missing net and gross amounts are reported and then treated as zero, so the later
         // checks still run and report their own differences. The amount due is compared with full
         // precision: 0.001 is not 0, yet the message shows both sides as 0,00 because it prints
         // two decimals.
         s.netto = "";
         s.brutto = " ";
         s.zahlbetrag = "0.001";
       },
       "0.00", "25.65", "0.00", "", "0.001",
       {"Der Nettobetrag fehlt.", "Der Bruttobetrag fehlt.", "Zahlbetrag hat mehr als zwei Nachkommastellen (0.001).",
        "Nettobetrag (0,00 EUR) ≠ Positionen − Nachlässe + Zuschläge (135,00 EUR).",
        "Bruttobetrag (0,00 EUR) ≠ Netto + Steuer (25,65 EUR).",
        "Zahlbetrag (0,00 EUR) ≠ Brutto − bereits gezahlt (0,00 EUR)."}},
  };
#pragma GCC diagnostic pop
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d = summenMuster();
    f.aendern(d.summen);
    Lauf l = schritte(d);
    const auto& g = l.inv.BG22;
    // Stays 150.00 even in the row where the record claims 155, because BT-106 is taken from the
    // lines.
    EXPECT_EQ(g.BT106, "150.00");
    EXPECT_EQ(g.BT107, "15.00");
    // A charge total of zero is left unset instead of being written as 0.00; a paid amount of zero
    // follows the same rule.
    EXPECT_TRUE(g.BT108.empty());
    EXPECT_EQ(g.BT109, f.bt109);
    EXPECT_EQ(g.BT110, f.bt110);
    EXPECT_EQ(g.BT112, f.bt112);
    EXPECT_EQ(g.BT113, f.bt113);
    EXPECT_EQ(g.BT115, f.bt115);
    EXPECT_TRUE(g.BT111.empty() && g.BT114.empty());
    EXPECT_EQ(l.a.gruende, f.gruende);
  }
}

TEST(Zahlung, Zahlungsmittel) {
  struct Fall {
    std::string name;
    rechnung::Zahlung z;
    std::string bt81;
    std::optional<en16931::Bg17> ueberweisung;
    std::optional<en16931::Bg19> lastschrift;
  };
  // None of the rows names a payment means, so the code follows from the data: 59 for a direct
  // debit, 58 for an account, nothing otherwise. Account numbers and the BIC lose their blanks and
  // are put in upper case, names and mandate are trimmed. An account text of " - " normalises to
  // nothing and counts as no account. A direct debit gets its BG-19 only if mandate, creditor or
  // debited account is given.
  const Fall faelle[] = {
      {"Lastschrift vollständig",
       {.iban = "DE89370400440532013000", .lastschrift = true, .mandat = " M-1 ", .glaeubigerId = " DE98ZZZ09999999999 ",
        .abbuchungskonto = "de02 1203 0000 0000 2020 51"},
       "59", en16931::Bg17{{"DE89370400440532013000", "", ""}, "", std::nullopt},
       en16931::Bg19{{"M-1", "", ""}, {"DE98ZZZ09999999999", "", ""}, {"DE02120300000000202051", "", ""}}},
      {"Lastschrift ohne Angaben", {.iban = "DE89370400440532013000", .lastschrift = true}, "59",
       en16931::Bg17{{"DE89370400440532013000", "", ""}, "", std::nullopt}, std::nullopt},
      {"Lastschrift ohne Konto", {.lastschrift = true, .mandat = "M-2"}, "59", std::nullopt,
       en16931::Bg19{{"M-2", "", ""}, {"", "", ""}, {"", "", ""}}},
      {"Überweisung",
       {.iban = "DE89 3704 0044 0532 0130 00", .bic = " coba de ff xxx ", .kontoinhaber = " Muster GmbH "},
       "58", en16931::Bg17{{"DE89370400440532013000", "", ""}, "Muster GmbH", en16931::Identifier{"COBADEFFXXX", "", ""}},
       std::nullopt},
      {"Überweisung ohne BIC", {.iban = "DE89370400440532013000"}, "58",
       en16931::Bg17{{"DE89370400440532013000", "", ""}, "", std::nullopt}, std::nullopt},
      // No payment means is made up where the record knows none; XRechnung
      // demands one (BR-DE-1) and gets "instrument not defined".
      {"nichts", {.iban = " - "}, "", std::nullopt, std::nullopt},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d;
    d.zahlung = f.z;
    abbilder a;
    en16931::Invoice inv;
    a.zahlung(inv, ProfilEN16931, d);
    EXPECT_EQ(inv.BG16.BT81, f.bt81);
    en16931::Invoice xr;
    // The same abbilder serves both profiles, so its notes and reasons add up over the two calls.
    // The EN 16931 call adds no note for these rows, which lets the count further down speak for
    // XRechnung alone.
    a.zahlung(xr, ProfilXRechnung, d);
    EXPECT_EQ(xr.BG16.BT81, f.bt81.empty() ? "1" : f.bt81);
    ASSERT_EQ(inv.BG16.BG17.size(), f.ueberweisung ? 1u : 0u);
    if (f.ueberweisung) {
      const auto& k = inv.BG16.BG17[0];
      EXPECT_EQ(k.BT84.Value, f.ueberweisung->BT84.Value);
      EXPECT_EQ(k.BT85, f.ueberweisung->BT85);
      ASSERT_EQ(k.BT86.has_value(), f.ueberweisung->BT86.has_value());
      if (k.BT86) {
        EXPECT_EQ(k.BT86->Value, f.ueberweisung->BT86->Value);
      }
    }
    ASSERT_EQ(inv.BG16.BG19.has_value(), f.lastschrift.has_value());
    if (f.lastschrift) {
      EXPECT_EQ(inv.BG16.BG19->BT89.Value, f.lastschrift->BT89.Value);
      EXPECT_EQ(inv.BG16.BG19->BT90.Value, f.lastschrift->BT90.Value);
      EXPECT_EQ(inv.BG16.BG19->BT91.Value, f.lastschrift->BT91.Value);
    }
    EXPECT_TRUE(inv.BG16.BT82.empty() && inv.BG16.BT83.empty());
    EXPECT_THAT(a.gruende, IsEmpty());
    // XRechnung names no payee account beside a direct debit (BR-DE-25),
    // and says so.
    if (f.z.lastschrift) {
      EXPECT_TRUE(xr.BG16.BG17.empty());
      // The note names the account that is dropped, so there is one exactly when the record has an
      // account; a direct debit without one has nothing to report.
      EXPECT_EQ(a.hinweise.size(), f.ueberweisung ? 1u : 0u);
    } else {
      EXPECT_EQ(xr.BG16.BG17.size(), inv.BG16.BG17.size());
    }
  }

  // Every payee account is kept, the record's first one first, each once.
  rechnung::Daten d;
  d.zahlung = {.iban = "DE89370400440532013000", .bic = "COBADEFFXXX"};
  // The last entry repeats the first account. Duplicates are found on the normalised number, so
  // different spacing would not get past the check, and the first entry's BIC and holder are the
  // ones kept.
  d.zahlung.weitereKonten = {{.iban = "DE02 1203 0000 0000 2020 51", .kontoinhaber = "Muster"},
                             {.iban = "DE89370400440532013000"}};
  abbilder a;
  en16931::Invoice inv;
  a.zahlung(inv, ProfilXRechnung, d);
  EXPECT_EQ(inv.BG16.BT81, "58");
  ASSERT_EQ(inv.BG16.BG17.size(), 2u);
  EXPECT_EQ(inv.BG16.BG17[0].BT84.Value, "DE89370400440532013000");
  EXPECT_EQ(inv.BG16.BG17[1].BT84.Value, "DE02120300000000202051");
  EXPECT_EQ(inv.BG16.BG17[1].BT85, "Muster");
}

TEST(Zahlung, SkontoUndBedingungen) {
  struct Fall {
    std::string name, datum, prozent, bis, bedingungen, bt20;
    Texte gruende;
  };
  // From 1 to 15 March is TAGE=14, and a deadline on the invoice date gives the allowed TAGE=0. A
  // deadline before it is a reason, but the free text "netto" is still written. A percentage
  // without a deadline is ignored silently. A newline is added when the last line begins with "#".
  // In the last row the newline has another source: the lone "#" is stripped to an empty last
  // line, and joining puts the newline before it.
  const Fall faelle[] = {
      {"Skonto mit Bedingung", "2026-03-01", "2", "2026-03-15", "Zahlbar innerhalb 30 Tagen",
       "#SKONTO#TAGE=14#PROZENT=2.00#\nZahlbar innerhalb 30 Tagen", {}},
      {"Skonto allein", "2026-03-01", " 2.5 ", " 2026-03-15 ", "", "#SKONTO#TAGE=14#PROZENT=2.50#\n", {}},
      {"negativer Prozentsatz", "2026-03-01", "-3", "2026-03-01", "", "#SKONTO#TAGE=0#PROZENT=3.00#\n", {}},
      {"Frist vor dem Rechnungsdatum", "2026-03-15", "2", "2026-03-01", "netto", "netto",
       {"Skonto: Prozentsatz oder Frist sind nicht lesbar."}},
      {"ohne Rechnungsdatum", "", "2", "2026-03-01", "", "", {"Skonto: Prozentsatz oder Frist sind nicht lesbar."}},
      {"unlesbarer Prozentsatz", "2026-03-01", "2%", "2026-03-15", "", "",
       {"Skonto: Prozentsatz oder Frist sind nicht lesbar."}},
      {"Prozentsatz ohne Frist", "2026-03-01", "2", "", "", "", {}},
      // Discount lines in XRechnung's syntax that the record could not hold
      // (a second one, one with a base amount) are carried through.
      {"Skontozeilen in den Bedingungen", "2026-03-01", "2", "2026-03-15",
       "#SKONTO#TAGE=30#PROZENT=1.00#\n#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=100.00#\nZahlbar in 60 Tagen",
       "#SKONTO#TAGE=14#PROZENT=2.00#\n#SKONTO#TAGE=30#PROZENT=1.00#\n#SKONTO#TAGE=7#PROZENT=3.00#BASISBETRAG=100.00#\n"
       "Zahlbar in 60 Tagen",
       {}},
      {"Skontozeile allein in den Bedingungen", "", "", "", "#SKONTO#TAGE=7#PROZENT=2.00#",
       "#SKONTO#TAGE=7#PROZENT=2.00#\n", {}},
      {"Rauten und Leerzeilen", "", "", "", " ##SKONTO#TAGE=99#\r\n\n  Zahlbar sofort \n#", "SKONTO#TAGE=99#\nZahlbar sofort\n",
       {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // No account is set and the profile is EN 16931, so the payment instructions stay empty and
    // only BT-20 and the reasons are of interest.
    rechnung::Daten d;
    d.datum = f.datum;
    d.zahlung.skonto.prozent = f.prozent;
    d.zahlung.skonto.bis = f.bis;
    d.zahlung.bedingungen = f.bedingungen;
    abbilder a;
    en16931::Invoice inv;
    a.zahlung(inv, ProfilEN16931, d);
    EXPECT_EQ(inv.BT20, f.bt20);
    EXPECT_EQ(a.gruende, f.gruende);
  }
}

TEST(Zahlung, TageZwischen) {
  struct Fall {
    std::string von, bis;
    std::optional<int64_t> tage;
  };
  // The span counts real calendar days, so 28 February to 1 March 2024 is 2 in a leap year. A
  // negative span is a valid result here; zahlung is what refuses it for a discount. 30 February
  // has the right form but is no date. "2026-3-1" fails on its length, "01.03.2026" has ten
  // characters but lacks the hyphens where they belong.
  const Fall faelle[] = {
      {"2026-03-01", "2026-03-15", 14}, {"2026-03-15", "2026-03-01", -14}, {"2024-02-28", "2024-03-01", 2},
      {"2025-12-31", "2026-01-01", 1},  {"2026-02-30", "2026-03-01", std::nullopt},
      {"2026-3-1", "2026-03-02", std::nullopt}, {"2026-03-01", "", std::nullopt},
      {"2026-03-01", "01.03.2026", std::nullopt},
  };
  for (const auto& f : faelle) {
    auto t = tageZwischen(f.von, f.bis);
    ASSERT_EQ(t.has_value(), f.tage.has_value()) << f.von << " " << f.bis;
    if (t) {
      EXPECT_EQ(*t, *f.tage);
    }
  }
}

}  // namespace
}  // namespace zelto::erzeugung

namespace zelto::erzeugung {
namespace {

// The VAT breakdown obeys the exact CII rules: a base within the ±1 that UBL
// tolerates is recomputed from the lines with a note; what no rule tolerates
// blocks the generation.
TEST(Steuern, BasisNachDenGenauenRegeln) {
  struct Fall {
    const char* name;
    // The values given to the single tax line; category and rate are also copied to both
    // positions.
    std::string kategorie, satz, basis, steuer;
    std::string basisSoll;  // "" when the generation is refused
    // Start of the one reason if the generation is refused, otherwise start of the note about the
    // corrected base; empty if no message is expected.
    const char* meldungAnfang;
  };
  // The lines add up to 150.00. A base of 150.03 is 0.03 off and is replaced, and its tax of 28.51
  // is within 1 of 28.50. At 151.00 the difference is exactly 1, which no longer counts as
  // tolerated; that line is then left, so no second reason about its tax follows. 27.00 misses
  // 28.50 by 1.50. For Z the 0.40 is accepted and the base not touched, but any tax other than
  // zero is refused.
  const Fall faelle[] = {
      {"genau", "S", "19", "150.00", "28.50", "150.00", ""},
      {"drei Cent daneben (BR-S-08)", "S", "19", "150.03", "28.51", "150.00",
       "Steuerzeile 1 (Kategorie S): Bemessungsgrundlage von 150,03 EUR auf 150,00 EUR berichtigt"},
      {"ein Euro daneben", "S", "19", "151.00", "28.69", "",
       "Steuerzeile 1 (Kategorie S): Die Bemessungsgrundlage (151,00 EUR) weicht"},
      {"Steuer passt nicht zur Basis (BR-S-09)", "S", "19", "150.00", "27.00", "",
       "Steuerzeile 1 (Kategorie S): Der Steuerbetrag (27,00 EUR) passt nicht"},
      // Zero rate tolerates ±1 in CII too: the base stays as read.
      {"Nullsatz mit Toleranz", "Z", "0", "150.40", "0", "150.40", ""},
      {"Nullsatz mit Steuer", "Z", "0", "150.00", "1.00", "", "Steuerzeile 1 (Kategorie Z): Der Steuerbetrag muss 0"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten d = rechnungMuster();
    // Both lines move to the category and rate of the row; otherwise none of them would count
    // towards its tax line and the base would be compared with zero.
    for (auto& p : d.positionen) {
      p.kategorie = f.kategorie;
      p.steuersatz = f.satz;
    }
    d.steuern = {{.kategorie = f.kategorie, .satz = f.satz, .basis = f.basis, .betrag = f.steuer,
                  .befreiungsgrund = ""}};
    // Dereferenced below without a check, so every tax amount in the table must be a readable
    // number.
    auto steuer = dezimal::Kanonisch(f.steuer);
    d.summen.steuer = steuer->Text(2);
    // Gross and amount due follow the tax of the row, for example 150 + 28.51 = 178.51. This keeps
    // the checks of summen quiet, so that the single reason asserted below can only come from the
    // tax line. The net stays 150.00 even where the base is 150.03, since it is compared with the
    // lines and not with the tax base.
    d.summen.brutto = d.summen.zahlbetrag = dezimal::Kanonisch("150")->Plus(*steuer).Text(2);
    auto e = AbbildenMit(ProfilEN16931, false, d);
    if (f.basisSoll.empty()) {
      ASSERT_FALSE(e);
      auto gruende = Gruende(e.error());
      ASSERT_EQ(gruende.size(), 1u) << e.error().Text();
      EXPECT_TRUE(gruende[0].starts_with(f.meldungAnfang)) << gruende[0];
      // A refused generation returns no model, so there is nothing further to compare.
      continue;
    }
    ASSERT_TRUE(e) << e.error().Text();
    EXPECT_EQ((*e)->Rechnung->BG23.at(0).BT116, f.basisSoll);
    const auto& h = (*e)->Hinweise;
    const bool notiert = std::any_of(h.begin(), h.end(), [&](const std::string& s) {
      // The test for an empty prefix is needed because every string starts with the empty string;
      // without it any note at all would count as the expected one.
      return *f.meldungAnfang && s.starts_with(f.meldungAnfang);
    });
    EXPECT_EQ(notiert, *f.meldungAnfang != 0);
  }
}

}  // namespace
}  // namespace zelto::erzeugung
