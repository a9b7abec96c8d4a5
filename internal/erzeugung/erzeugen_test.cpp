/*
 * Runs records through XMLMit and checks what comes out, and calls Gegenprobe on its own with
 * records altered afterwards to see which differences it reports. Most records start from basis()
 * and are changed by a small function per case; a few are loaded from stored JSON. As XMLMit reads
 * its own XML back before returning, a successful result in these tests already means that the key
 * figures agreed with the record. The last tests cover how a profile is read from text, named, and
 * chosen for hybrid invoices. Environment variables can make two of the tests write golden files
 * or the large document to disk.
 */
#include "internal/erzeugung/erzeugen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/voraussetzungen.h"
#include "internal/exml/lesen.h"
#include "libs/erechnung/cii/testausgabe.h"

namespace zelto::erzeugung {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// ZELTO_QUELLE has to be defined by the build as the root of the source tree. Records (.json) and
// expected XML (.xml) lie side by side here under the same base name.
const fs::path Testdaten = fs::path(ZELTO_QUELLE) / "internal/erzeugung/testdaten";

// Binary mode keeps line ends as they are, which the byte-for-byte comparison with the golden
// files needs. A file that cannot be opened gives an empty string and no error, so a missing
// golden file shows up as a difference from empty text.
std::string dateiLesen(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A record that cannot be parsed is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value. The test then goes on with an empty record, so later failures in
// the same test may only be consequences of this one.
rechnung::Daten datensatz(const std::string& name) {
  auto d = rechnung::DatenAusText(dateiLesen(Testdaten / (name + ".json")));
  EXPECT_TRUE(d) << name << ": " << (d ? "" : d.error().Text());
  return d ? *d : rechnung::Daten{};
}

// A complete invoice that meets the prerequisites of both profiles: two lines
// at 19 %, paid by transfer, seller contact and buyer e-mail present.
rechnung::Daten basis() {
  // The amounts depend on each other: 2 × 50 and 1 × 50 give a net of 150.00, 19 % of it is 28.50,
  // together 178.50. A case that changes a line amount has to set the tax line and the totals
  // again, or the record contradicts itself.
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-001";
  d.datum = "2026-03-01";
  d.verkaeufer = {.name = "Muster GmbH", .strasse = "Hauptstr. 1", .plz = "10115", .ort = "Berlin", .land = "DE",
                  .ustIdNr = "DE123456789", .email = "rechnung@muster.de", .telefon = "030 123456",
                  .ansprechpartner = "Erika Muster"};
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München", .land = "DE",
               .email = "einkauf@kunde.de"};
  d.kaeuferreferenz = "Kostenstelle 12";
  d.positionen = {
      {.nr = "1", .beschreibung = "Beratung", .menge = "2", .einheit = "Std", .einzelpreis = "50",
       .steuersatz = "19", .kategorie = "S", .netto = "100.00"},
      {.nr = "2", .beschreibung = "Material", .menge = "1", .einheit = "Stk", .einzelpreis = "50",
       .steuersatz = "19", .kategorie = "S", .netto = "50.00"},
  };
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "150.00", .betrag = "28.50"}};
  d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "28.50", .brutto = "178.50",
              .zahlbetrag = "178.50"};
  // Written in printed groups on purpose: the read-back check normalises the record's IBAN before
  // comparing, so the spaces must not count as a difference.
  d.zahlung.iban = "DE89 3704 0044 0532 0130 00";
  d.zahlung.faellig = "2026-03-31";
  return d;
}

// Only findings of the level StufeFehler count; a record with nothing but findings of other levels
// is still issued.
bool hatFehler(const std::vector<rechnung::Befund>& befunde) {
  for (const auto& b : befunde) {
    if (b.stufe == rechnung::StufeFehler) return true;
  }
  return false;
}

// ---- Golden files ----

TEST(XMLMit, AbgelegteDokumente) {
  // One stored record with the profile to issue it in and the type code the mapping must choose.
  // The name serves as base name for both the .json and the .xml file.
  struct Fall {
    const char* name;
    Profil profil;
    const char* typcode;
  };
  const Fall faelle[] = {
      {"rechnung", ProfilEN16931, "380"},
      {"korrektur", ProfilEN16931, "381"},
      {"xrechnung", ProfilXRechnung, "380"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    const rechnung::Daten d = datensatz(f.name);
    // Stricter than hatFehler: the golden records must give no finding of any level.
    EXPECT_THAT(Voraussetzungen(f.profil, false, d), IsEmpty());
    auto erg = XMLMit(f.profil, false, d);
    ASSERT_TRUE(erg) << erg.error().Text();
    EXPECT_EQ(erg->Ergebnis->Typcode, f.typcode);
    EXPECT_EQ(erg->Ergebnis->Profil, f.profil);
    // Comes before the comparison with the golden file, so the document is passed on even when it
    // differs from the stored one.
    cii::test::ausgeben(std::string("erzeugung-") + f.name, f.profil.IstXRechnung(), erg->XML);

    const fs::path datei = Testdaten / (std::string(f.name) + ".xml");
    // The variable only has to exist, even an empty value counts. The temporary stream is closed
    // at the end of the statement, so the file is complete when the next line reads it; with the
    // variable set, the comparison therefore holds the new text against itself.
    if (std::getenv("ZELTO_GOLDEN_NEU")) std::ofstream(datei, std::ios::binary | std::ios::trunc) << erg->XML;
    EXPECT_EQ(erg->XML, dateiLesen(datei)) << "neu ablegen mit ZELTO_GOLDEN_NEU=1";
  }
}

// ---- Records that meet the prerequisites give valid e-invoices ----

struct Variante {
  // One change to the record from basis(). The name also goes into the name of the output document
  // and is looked up by RegelnDerPruefer, so it must be unique and renamed in both places.
  const char* name;
  std::function<void(rechnung::Daten&)> aendern;
  bool eingang = false;
};

// GCC 12 at -O3 takes the assignment of a short literal to a std::string
// in these cases for an overlapping copy (-Wrestrict, GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
const std::vector<Variante>& varianten() {
  // Built on the first call and shared afterwards; callers get a reference and apply the functions
  // to their own copy of the record.
  static const std::vector<Variante> liste = {
      {"standard", [](rechnung::Daten&) {}},
      {"zwei-steuersaetze",
       [](rechnung::Daten& d) {
         // The second line becomes 2 × 25 = 50.00 at 7 %, which gives 3.50 tax next to the 19.00
         // on the first line: 22.50 in total and 172.50 gross.
         d.positionen[1] = {.nr = "2", .beschreibung = "Fachbuch", .menge = "2", .einheit = "Stk",
                            .einzelpreis = "25", .steuersatz = "7", .kategorie = "S", .netto = "50.00"};
         // The read-back check compares tax lines by index, so their order in the record matters
         // as well as their content.
         d.steuern = {{.kategorie = "S", .satz = "19", .basis = "100.00", .betrag = "19.00"},
                      {.kategorie = "S", .satz = "7", .basis = "50.00", .betrag = "3.50"}};
         d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "22.50", .brutto = "172.50",
                     .zahlbetrag = "172.50"};
       }},
      {"nachlass-und-zuschlag",
       [](rechnung::Daten& d) {
         // The line discount takes 10 % off 2 × 50, leaving 90.00; with the second line the
         // positions add up to 140.00.
         d.positionen[0].rabattProzent = "10";
         d.positionen[0].netto = "90.00";
         // 10 % of 140.00 is 14.00. The freight is a charge entered as a negative allowance of
         // -10.00, so the allowances total 4.00, the net is 136.00, the tax 25.84 and the gross
         // 161.84.
         d.nachlaesse = {{.grund = "Treuerabatt", .prozent = "10", .betrag = "14.00", .steuersatz = "19",
                          .kategorie = "S"},
                         {.grund = "Fracht", .betrag = "-10.00", .steuersatz = "19", .kategorie = "S"}};
         d.steuern = {{.kategorie = "S", .satz = "19", .basis = "136.00", .betrag = "25.84"}};
         d.summen = {.positionen = "140.00", .nachlaesse = "4.00", .netto = "136.00", .steuer = "25.84",
                     .brutto = "161.84", .zahlbetrag = "161.84"};
       }},
      {"anzahlung-verrechnet",
       [](rechnung::Daten& d) {
         d.dokumentart = "schluss";
         d.summen.gezahlt = "100.00";
         // Left blank so that the amount due has to be derived: 178.50 gross less 100.00 paid is
         // 78.50. The read-back check works out the same figure for its side of the comparison.
         d.summen.zahlbetrag = "";
       }},
      {"reverse-charge",
       [](rechnung::Daten& d) {
         d.kaeufer.land = "AT";
         d.kaeufer.ustIdNr = "ATU12345678";
         // Category and rate must change on the lines and on the tax line together, because a tax
         // line belongs to the lines with its category and rate. With no tax the gross equals the
         // net of 150.00.
         for (auto& p : d.positionen) {
           p.kategorie = "AE";
           p.steuersatz = "0";
         }
         d.steuern = {{.kategorie = "AE", .satz = "0", .basis = "150.00", .betrag = "0.00"}};
         d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "0.00", .brutto = "150.00",
                     .zahlbetrag = "150.00"};
       }},
      {"innergemeinschaftlich",
       [](rechnung::Daten& d) {
         // Only the country changes; street, postcode and city stay those of basis().
         // RegelnDerPruefer expects exactly this mixed address in the XML.
         d.kaeufer.land = "FR";
         d.kaeufer.ustIdNr = "FR 40 303 265 045";
         d.leistungsdatum = "2026-02-20";
         for (auto& p : d.positionen) {
           p.kategorie = "K";
           p.steuersatz = "0";
         }
         d.steuern = {{.kategorie = "K", .satz = "0", .basis = "150.00", .betrag = "0.00"}};
         d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "0.00", .brutto = "150.00",
                     .zahlbetrag = "150.00"};
       }},
      {"ausfuhr",
       [](rechnung::Daten& d) {
         // Unlike the two cases before, the buyer has no VAT ID here.
         d.kaeufer.land = "CH";
         for (auto& p : d.positionen) {
           p.kategorie = "G";
           p.steuersatz = "0";
         }
         d.steuern = {{.kategorie = "G", .satz = "0", .basis = "150.00", .betrag = "0.00"}};
         d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "0.00", .brutto = "150.00",
                     .zahlbetrag = "150.00"};
       }},
      {"steuerbefreit",
       [](rechnung::Daten& d) {
         // The unit is left out, so this case also covers a line without one. 80.00 exempt and
         // 100.00 at 19 % give 180.00 net, 19.00 tax and 199.00 gross.
         d.positionen[1] = {.nr = "2", .beschreibung = "Heilbehandlung", .menge = "1", .einzelpreis = "80",
                            .steuersatz = "0", .kategorie = "E", .netto = "80.00"};
         d.steuern = {{.kategorie = "S", .satz = "19", .basis = "100.00", .betrag = "19.00"},
                      {.kategorie = "E", .satz = "0", .basis = "80.00", .betrag = "0.00",
                       .befreiungsgrund = "Steuerfrei nach § 4 Nr. 14 UStG"}};
         d.summen = {.positionen = "180.00", .netto = "180.00", .steuer = "19.00", .brutto = "199.00",
                     .zahlbetrag = "199.00"};
       }},
      {"nicht-steuerbar",
       [](rechnung::Daten& d) {
         // The seller is identified by tax number in place of the VAT ID.
         d.verkaeufer.ustIdNr = "";
         d.verkaeufer.steuernummer = "30/123/45678";
         d.verkaeufer.register_ = "HRB 1234";
         for (auto& p : d.positionen) {
           p.kategorie = "O";
           // A blank rate, not "0". The read-back check counts blank as 0, so the record agrees
           // with the XML whether the profile writes 0.00 or leaves the rate out.
           p.steuersatz = "";
         }
         d.steuern = {{.kategorie = "O", .satz = "", .basis = "150.00", .betrag = "0.00"}};
         d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "0.00", .brutto = "150.00",
                     .zahlbetrag = "150.00"};
       }},
      {"gutschrift", [](rechnung::Daten& d) { d.dokumentart = "gutschrift"; }},
      {"anzahlungsrechnung", [](rechnung::Daten& d) { d.dokumentart = "anzahlung"; }},
      {"storno",
       [](rechnung::Daten& d) {
         d.dokumentart = "storno";
         d.bezug = "R-2026-000";
         d.bezugDatum = "2026-02-01";
         // Putting a minus in front works because the amounts from basis() carry no sign. The
         // quantities stay positive here, unlike in the negative corrections further down, so both
         // ways of printing a reversal are covered.
         for (auto& p : d.positionen) p.netto = "-" + p.netto;
         d.steuern[0].basis = "-150.00";
         d.steuern[0].betrag = "-28.50";
         d.summen = {.positionen = "-150.00", .netto = "-150.00", .steuer = "-28.50", .brutto = "-178.50",
                     .zahlbetrag = "-178.50"};
       }},
      {"korrektur-384-negativ",
       [](rechnung::Daten& d) {
         d.dokumentart = "korrektur";
         // With 384 the negative amounts stand as they are: the read-back check turns signs only
         // for a 381.
         d.typcode = "384";
         d.bezug = "R-2026-000";
         for (auto& p : d.positionen) p.netto = "-" + p.netto;
         for (auto& p : d.positionen) p.menge = "-" + p.menge;
         d.steuern[0].basis = "-150.00";
         d.steuern[0].betrag = "-28.50";
         d.summen = {.positionen = "-150.00", .netto = "-150.00", .steuer = "-28.50", .brutto = "-178.50",
                     .zahlbetrag = "-178.50"};
       }},
      {"korrektur-nachberechnung",
       [](rechnung::Daten& d) {
         // Same type code as the case before but with the positive amounts of basis(): a
         // correction that charges more.
         d.dokumentart = "korrektur";
         d.typcode = "384";
         d.bezug = "R-2026-000";
       }},
      // The seller's credit note: printed positive or negative, with or
      // without the word from the user, it is a 381 with positive amounts.
      {"gutschrift-verkaeufer-positiv",
       [](rechnung::Daten& d) {
         d.dokumentart = "korrektur";
         // The positive amounts are written as they stand, but the reader turns those of a 381
         // negative. The read-back check has to turn them again: 178.50 is read as -178.50 and
         // compared as 178.50.
         d.typcode = "381";
         d.bezug = "R-2026-000";
         d.bezugDatum = "2026-02-01";
         // With a blank IBAN the read-back check leaves out the account comparison.
         d.zahlung.iban = "";
       }},
      {"korrektur-positiv-ohne-angabe",
       [](rechnung::Daten& d) {
         d.dokumentart = "korrektur";
         // No type code is given, so the mapping has to arrive at 381 from the kind of document
         // alone.
         d.bezug = "R-2026-000";
         d.zahlung.iban = "";
       }},
      {"gutschrift-verkaeufer-negativ",
       [](rechnung::Daten& d) {
         d.dokumentart = "korrektur";
         d.typcode = "381";
         d.bezug = "R-2026-000";
         d.zahlung.iban = "";
         // Here the record is negative like the amounts the reader returns for a 381, so the
         // comparison needs no turning of signs.
         for (auto& p : d.positionen) p.netto = "-" + p.netto;
         for (auto& p : d.positionen) p.menge = "-" + p.menge;
         d.steuern[0].basis = "-150.00";
         d.steuern[0].betrag = "-28.50";
         d.summen = {.positionen = "-150.00", .netto = "-150.00", .steuer = "-28.50", .brutto = "-178.50",
                     .zahlbetrag = "-178.50"};
       }},
      {"leistungszeitraum-und-skonto",
       [](rechnung::Daten& d) {
         d.leistungsdatum = "2026-02-01";
         d.leistungBis = "2026-02-28";
         // The discount date lies before the due date of 2026-03-31 set in basis(). The terms
         // contain a line break, which has to survive the writing.
         d.zahlung.skonto = {.prozent = "3", .bis = "2026-03-08"};
         d.zahlung.bedingungen = "Innerhalb 8 Tagen 3 % Skonto,\nsonst 30 Tage netto.";
       }},
      {"lastschrift",
       [](rechnung::Daten& d) {
         // The IBAN from basis() stays in the record, but direct debit makes the read-back check
         // skip it, since the XML names no account to pay into.
         d.zahlung.lastschrift = true;
         d.zahlung.mandat = "M-77";
         d.zahlung.glaeubigerId = "DE98ZZZ09999999999";
         d.zahlung.abbuchungskonto = "DE02120300000000202051";
       }},
      {"zwei-konten",
       [](rechnung::Daten& d) {
         // The read-back check compares only the main IBAN, so that one has to come back as the
         // main account despite the second one.
         d.zahlung.weitereKonten = {{.iban = "DE02120300000000202051", .bic = "BYLADEM1001", .kontoinhaber = "Muster"}};
       }},
      {"lastschrift-neben-konto",
       [](rechnung::Daten& d) {
         d.zahlung.lastschrift = true;
         d.zahlung.mandat = "M-78";
         d.zahlung.glaeubigerId = "DE98ZZZ09999999999";
         d.zahlung.abbuchungskonto = "DE02120300000000202051";
       }},
      {"ohne-konto",
       [](rechnung::Daten& d) {
         d.zahlung.iban = "";
         d.zahlung.bedingungen = "Barzahlung bei Abholung.";
       }},
      {"sonderzeichen",
       [](rechnung::Daten& d) {
         // The characters & and < would make the XML unreadable if they were written unescaped,
         // and the read-back would then fail. Names and descriptions are not compared themselves.
         // The second note consists of blanks only.
         d.verkaeufer.name = "Schmidt & Partner <Rechtsanwälte> \"PartG\"";
         d.kaeufer.name = "O'Neill's Pub";
         d.positionen[0].beschreibung = "Beratung Mandat 17/2026\nAkte <A&B>, Termin 3 Std.";
         d.positionen[1].einheit = "Kiste";  // unknown unit
         d.hinweise = {"Zahlbar ohne Abzug – € & Cent.", "  "};
       }},
      {"eingangskopie", [](rechnung::Daten&) {}, true},
  };
  return liste;
}
#pragma GCC diagnostic pop

TEST(XMLMit, VariantenErgebenGueltigeERechnungen) {
  int erzeugt = 0;
  for (const auto& v : varianten()) {
    for (const Profil& profil : {ProfilEN16931, ProfilXRechnung}) {
      SCOPED_TRACE(std::string(v.name) + " " + profil.Text());
      // A new record for each profile, so that a change is never applied twice; a second pass
      // would turn "-100.00" into "--100.00".
      rechnung::Daten d = basis();
      v.aendern(d);
      // A record that the prerequisites block for this profile is not issued in it.
      if (hatFehler(Voraussetzungen(profil, v.eingang, d))) continue;
      auto erg = XMLMit(profil, v.eingang, d);
      ASSERT_TRUE(erg) << erg.error().Text();
      ++erzeugt;
      cii::test::ausgeben(std::string("variante-") + v.name + "-" + profil.kurz(), profil.IstXRechnung(), erg->XML);
    }
  }
  // Blocked combinations are skipped silently, so this lower bound keeps the test from passing
  // with hardly anything issued. 24 variants in two profiles make 48 attempts at most.
  EXPECT_GE(erzeugt, 30);
}

// The credit notes as a bookkeeper means them: the seller's credit (printed
// with or without a minus, the word "credit" from the user or not) is a 381
// whose amounts, the amount due included, are positive: what the seller
// owes. Only a correction confirmed as raising the claim (384) charges; the
// self-billed credit note is a 389 whose seller is the supplier.
TEST(XMLMit, GutschriftenUndKorrekturen) {
  // typcode is what the record states, blank meaning no statement; code is what the XML must
  // carry. The two differ where the mapping decides by itself.
  struct Fall {
    const char* name;
    std::string typcode;
    bool negativ;
    std::string art, code, zahlbetrag;
  };
  const Fall faelle[] = {
      {"Gutschrift des Verkäufers, positiv gedruckt", "381", false, "korrektur", "381", "178.50"},
      {"Gutschrift des Verkäufers, negativ gedruckt", "381", true, "korrektur", "381", "178.50"},
      {"Rechnungskorrektur positiv, ohne Angabe", "", false, "korrektur", "381", "178.50"},
      {"Rechnungskorrektur negativ", "", true, "korrektur", "381", "178.50"},
      {"Korrektur nach oben bestätigt", "384", false, "korrektur", "384", "178.50"},
      {"Storno negativ", "", true, "storno", "381", "178.50"},
      {"Gutschrift des Leistungsempfängers", "", false, "gutschrift", "389", "178.50"},
  };
  for (const auto& f : faelle) {
    for (const Profil& profil : {ProfilEN16931, ProfilXRechnung}) {
      SCOPED_TRACE(std::string(f.name) + " " + profil.Text());
      rechnung::Daten d = basis();
      d.dokumentart = f.art;
      d.typcode = f.typcode;
      d.bezug = "R-2026-000";
      d.bezugDatum = "2026-02-01";
      // Lines, tax line and totals change sign together. Quantities turn too, so quantity times
      // unit price still gives the net amount: -2 × 50 = -100.00.
      if (f.negativ) {
        for (auto& p : d.positionen) p.netto = "-" + p.netto;
        for (auto& p : d.positionen) p.menge = "-" + p.menge;
        d.steuern[0].basis = "-150.00";
        d.steuern[0].betrag = "-28.50";
        d.summen = {.positionen = "-150.00", .netto = "-150.00", .steuer = "-28.50", .brutto = "-178.50",
                    .zahlbetrag = "-178.50"};
      }
      auto erg = XMLMit(profil, false, d);
      ASSERT_TRUE(erg) << erg.error().Text();
      EXPECT_THAT(erg->XML, HasSubstr("<ram:TypeCode>" + f.code + "</ram:TypeCode>"));
      EXPECT_THAT(erg->XML, HasSubstr("<ram:DuePayableAmount>" + f.zahlbetrag + "</ram:DuePayableAmount>"));
      // No element's text may begin with a minus, which covers line amounts, tax and totals at
      // once without naming each element.
      EXPECT_THAT(erg->XML, Not(HasSubstr(">-")));
      EXPECT_THAT(erg->XML, HasSubstr("<ram:IssuerAssignedID>R-2026-000</ram:IssuerAssignedID>"));
    }
  }
}

// Two terms the validators demand beyond the bare mapping: XRechnung wants a
// rate also for "not subject to VAT" (BR-DE-14), an intra-community supply the
// country the goods go to (BR-IC-12), taken from the buyer's address.
TEST(XMLMit, RegelnDerPruefer) {
  // Looks up a variant by name and applies it to a new basis(). An unknown name gives an empty
  // record and no message of its own.
  auto variante = [](const char* name) {
    for (const auto& v : varianten()) {
      if (std::string_view(v.name) == name) {
        rechnung::Daten d = basis();
        v.aendern(d);
        return d;
      }
    }
    return rechnung::Daten{};
  };
  // The tabs and line ends belong to the expected text. They tie the rate, or the closing tag, to
  // the position right after the exemption code, so a rate elsewhere in the document cannot
  // satisfy the check.
  const std::string steuerzeile = "\t\t\t\t<ram:CategoryCode>O</ram:CategoryCode>\n"
                                  "\t\t\t\t<ram:ExemptionReasonCode>VATEX-EU-O</ram:ExemptionReasonCode>\n";
  auto xr = XMLMit(ProfilXRechnung, false, variante("nicht-steuerbar"));
  ASSERT_TRUE(xr) << xr.error().Text();
  EXPECT_THAT(xr->XML, HasSubstr(steuerzeile + "\t\t\t\t<ram:RateApplicablePercent>0.00</ram:RateApplicablePercent>\n"));
  auto en = XMLMit(ProfilEN16931, false, variante("nicht-steuerbar"));
  ASSERT_TRUE(en) << en.error().Text();
  EXPECT_THAT(en->XML, HasSubstr(steuerzeile + "\t\t\t</ram:ApplicableTradeTax>\n"));
  // Goes further than the line above: neither the tax summary nor the invoice lines may contain a
  // rate.
  EXPECT_THAT(en->XML, Not(HasSubstr("RateApplicablePercent")));

  auto ig = XMLMit(ProfilEN16931, false, variante("innergemeinschaftlich"));
  ASSERT_TRUE(ig) << ig.error().Text();
  EXPECT_THAT(ig->XML, HasSubstr("\t\t<ram:ApplicableHeaderTradeDelivery>\n"
                                 "\t\t\t<ram:ShipToTradeParty>\n"
                                 "\t\t\t\t<ram:PostalTradeAddress>\n"
                                 "\t\t\t\t\t<ram:PostcodeCode>80331</ram:PostcodeCode>\n"
                                 "\t\t\t\t\t<ram:LineOne>Nebenweg 2</ram:LineOne>\n"
                                 "\t\t\t\t\t<ram:CityName>München</ram:CityName>\n"
                                 "\t\t\t\t\t<ram:CountryID>FR</ram:CountryID>\n"));
  // Counter-check: a domestic invoice must not get the delivery address added for the
  // intra-community supply.
  auto standard = XMLMit(ProfilEN16931, false, basis());
  ASSERT_TRUE(standard) << standard.error().Text();
  EXPECT_THAT(standard->XML, Not(HasSubstr("ShipToTradeParty")));
}

// ---- The pipeline's stages and their errors ----

TEST(XMLMit, ErgebnisUndFehlerDerStufen) {
  // Success: the XML, the type code and the notes of the line completion.
  rechnung::Daten d = basis();
  // The quantity can be worked out from the rest of the line: 50.00 net divided by a unit price of
  // 50 gives 1. ElementsAre also ensures that this is the only note.
  d.positionen[1].menge = "";
  auto erg = XMLMit(ProfilEN16931, false, d);
  ASSERT_TRUE(erg) << erg.error().Text();
  EXPECT_THAT(erg->XML, StartsWith("<?xml"));
  EXPECT_EQ(erg->Ergebnis->Typcode, "380");
  EXPECT_THAT(erg->Ergebnis->Hinweise,
              ::testing::ElementsAre("Position 2: Menge fehlt – aus Nettobetrag und Einzelpreis berechnet (1)."));
  EXPECT_EQ(erg->Ergebnis->Rechnung->BT1.Value, "R-2026-001");

  // Mapping: the reasons unchanged.
  d = basis();
  // Two faults in one record show that the mapping collects its reasons and does not stop at the
  // first. The unreadable net amount is reported both as invalid and as missing; the two
  // placeholders fix the number of reasons at five without their wording.
  d.waehrung = "USD";
  d.summen.netto = "abc";
  auto fehl = XMLMit(ProfilEN16931, false, d);
  ASSERT_FALSE(fehl);
  EXPECT_TRUE(fehl.error().Ist(ErrNichtErzeugbar));
  EXPECT_FALSE(fehl.error().Ist(ErrGegenprobe));
  EXPECT_THAT(Gruende(fehl.error()),
              ::testing::ElementsAre("Nur Rechnungen in EUR werden unterstützt.",
                                     "Nettobetrag ist keine gültige Zahl (\"abc\").", "Der Nettobetrag fehlt.",
                                     ::testing::_, ::testing::_));

  // Writer: a date that does not exist.
  d = basis();
  // The date has the right form, so it passes the mapping and is refused only when the writer
  // checks the calendar.
  d.datum = "2026-02-30";
  fehl = XMLMit(ProfilEN16931, false, d);
  ASSERT_FALSE(fehl);
  EXPECT_EQ(fehl.error().Text(),
            "XML erzeugen: cii: ram:IssueDateTime: ungültiges Datum \"2026-02-30\": Tag außerhalb des Bereichs");

  // Read-back: a control character makes the written XML unreadable; the
  // check catches it and nothing is handed out.
  d = basis();
  // The blank after \x01 is needed: a hex escape takes in every hex digit that follows, so
  // "\x01AG" would swallow the A. The buyer's name is not a compared field; the failure comes from
  // XML 1.0 forbidding this character.
  d.kaeufer.name = "Kunde\x01 AG";
  fehl = XMLMit(ProfilEN16931, false, d);
  ASSERT_FALSE(fehl);
  EXPECT_TRUE(fehl.error().Ist(ErrGegenprobe));
  EXPECT_THAT(fehl.error().Text(), StartsWith("Gegenprobe der erzeugten XML fehlgeschlagen: XML nicht lesbar: "));
}

// An invoice of 10,000 lines: its XML passes the 10 MiB that outside input
// may have, and is still read back (with the limit for our own documents) and
// handed out. The document goes to the schema check by itself ("gross/"):
// the rule stylesheets would take minutes over it.
TEST(XMLMit, ZehntausendPositionen) {
  rechnung::Daten d = basis();
  d.positionen.clear();
  dezimal::Zahl summe;
  for (int i = 0; i < 10'000; ++i) {
    dezimal::Zahl menge = dezimal::Ganz(1 + i % 5);
    dezimal::Zahl preis = dezimal::Muss("12.35").Plus(dezimal::Ganz(i % 17));
    dezimal::Zahl netto = menge.Mal(preis);
    summe = summe.Plus(netto);
    d.positionen.push_back({.nr = std::to_string(i + 1), .artikel = "ART-" + std::to_string(i),
                            .beschreibung = "Artikel Nr. " + std::to_string(i) + " mit einer längeren Beschreibung",
                            .menge = menge.String(), .einheit = "Stk", .einzelpreis = preis.Text(2),
                            .steuersatz = "19", .kategorie = "S", .netto = netto.Text(2)});
  }
  // Tax is taken once from the total and rounded once, not per line. The gross uses the rounded
  // figure, so net plus tax equals the printed gross to the cent.
  dezimal::Zahl steuer = summe.Prozent(dezimal::Ganz(19)).Runden(2);
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = summe.Text(2), .betrag = steuer.Text(2)}};
  d.summen = {.positionen = summe.Text(2), .netto = summe.Text(2), .steuer = steuer.Text(2),
              .brutto = summe.Plus(steuer).Text(2), .zahlbetrag = summe.Plus(steuer).Text(2)};

  auto erg = XMLMit(ProfilXRechnung, false, d);
  // Cut to 500 characters because a failed read-back lists each difference, which could mean
  // thousands of lines here.
  ASSERT_TRUE(erg) << erg.error().Text().substr(0, 500);
  // Ensures that the document really exceeds the limit; without this the following checks would
  // prove nothing.
  EXPECT_GT(erg->XML.size(), exml::MaxXMLGroesse);
  auto fremd = exml::Lesen(erg->XML);
  ASSERT_FALSE(fremd) << "outside input keeps its limit";
  EXPECT_TRUE(fremd.error().Ist(exml::ErrZuGrossOderTief));
  auto eigen = exml::Lesen(erg->XML, exml::EigeneGrenzen);
  ASSERT_TRUE(eigen) << eigen.error().Text();
  EXPECT_EQ(eigen->Daten.positionen.size(), 10'000u);

  // An empty value counts as not set here. The folder is created first because a file stream does
  // not create directories.
  if (const char* ordner = std::getenv("ZELTO_XML_AUSGABE"); ordner && *ordner) {
    fs::create_directories(fs::path(ordner) / "gross");
    std::ofstream aus(fs::path(ordner) / "gross" / "zehntausend-positionen.xml", std::ios::binary);
    aus << erg->XML;
  }
}

// ---- Read-back check ----

TEST(Gegenprobe, Unterschiede) {
  const rechnung::Daten d = basis();
  auto erg = XMLMit(ProfilEN16931, false, d);
  ASSERT_TRUE(erg) << erg.error().Text();
  // All cases compare against this one document; only the record is altered. The corrected bases
  // are left at their default, an empty map.
  const std::string& xml = erg->XML;
  EXPECT_TRUE(Gegenprobe(xml, d));

  struct Fall {
    const char* name;
    std::function<void(rechnung::Daten&)> aendern;
    const char* meldung;  // empty: passes
  };
  const Fall faelle[] = {
      {"Sätze und Beträge als Zahlen",
       [](rechnung::Daten& r) {
         // Numbers are compared by value: trailing zeros, surrounding blanks and a leading plus
         // make no difference.
         r.steuern[0].satz = "19.000";
         r.summen.netto = " 150 ";
         r.positionen[0].netto = "+100";
       },
       ""},
      {"Nummer getrimmt", [](rechnung::Daten& r) { r.nummer = "  R-2026-001\t"; }, ""},
      {"zwei Unterschiede",
       [](rechnung::Daten& r) {
         // Both differences must appear in one message, joined by "; " and in the order of the
         // checks.
         r.nummer = "R-2026-002";
         r.summen.brutto = "178.51";
       },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Rechnungsnummer: erwartet \"R-2026-002\", gelesen "
       "\"R-2026-001\"; Bruttobetrag: erwartet 178.51, gelesen 178.50"},
      {"Datum", [](rechnung::Daten& r) { r.datum = "2026-03-02"; },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Rechnungsdatum: erwartet \"2026-03-02\", gelesen \"2026-03-01\""},
      {"unlesbare Zahl", [](rechnung::Daten& r) { r.summen.steuer = "28,50"; },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Steuerbetrag: erwartet 28,50, gelesen 28.50"},
      {"Zahlbetrag aus Brutto und gezahlt",
       [](rechnung::Daten& r) {
         // The expected amount due is derived as 178.50 - 78.50 = 100.00. The paid amount differs
         // as well; the XML has none, so the message ends with an empty value.
         r.summen.zahlbetrag = "";
         r.summen.gezahlt = "78.50";
       },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Zahlbetrag: erwartet 100.00, gelesen 178.50; bereits gezahlt: "
       "erwartet 78.50, gelesen "},
      {"IBAN", [](rechnung::Daten& r) { r.zahlung.iban = "DE02120300000000202051"; },
       "Gegenprobe der erzeugten XML fehlgeschlagen: IBAN: erwartet \"DE02120300000000202051\", gelesen "
       "\"DE89370400440532013000\""},
      {"IBAN bei Lastschrift nicht verglichen",
       [](rechnung::Daten& r) {
         r.zahlung.iban = "DE02120300000000202051";
         r.zahlung.lastschrift = true;
       },
       ""},
      {"Steuerzeile",
       [](rechnung::Daten& r) {
         // The basis of 150.00 stays, so the tax line still has an amount and is compared although
         // no position uses 7 %. The blank amount counts as 0 against 28.50, and the message shows
         // it as the empty text it was.
         r.steuern[0].satz = "7";
         r.steuern[0].betrag = "";
       },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Steuerzeile 1 Betrag: erwartet , gelesen 28.50; Steuerzeile 1 "
       "Satz: erwartet 7, gelesen 19"},
      {"Positionsbetrag", [](rechnung::Daten& r) { r.positionen[1].netto = "-50.00"; },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Position 2 Netto: erwartet -50.00, gelesen 50.00"},
      {"Anzahl Positionen und Steuerzeilen",
       [](rechnung::Daten& r) {
         // Once the counts differ, entries can no longer be paired by index, so only the counts
         // are reported.
         r.positionen.push_back(r.positionen[0]);
         r.positionen[0].netto = "1.00";  // no per-line message when the counts differ
         r.steuern.push_back(r.steuern[0]);
       },
       "Gegenprobe der erzeugten XML fehlgeschlagen: Anzahl Steuerzeilen: erwartet 2, gelesen 1; Anzahl Positionen: "
       "erwartet 3, gelesen 2"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    rechnung::Daten r = d;
    f.aendern(r);
    auto probe = Gegenprobe(xml, r);
    if (std::string_view(f.meldung).empty()) {
      EXPECT_TRUE(probe) << probe.error().Text();
    } else {
      // ASSERT leaves the whole test, so the cases after a missing error do not run; it also
      // protects the access to error() below.
      ASSERT_FALSE(probe);
      EXPECT_EQ(probe.error().Text(), f.meldung);
      EXPECT_TRUE(probe.error().Ist(ErrGegenprobe));
    }
  }

  // The root element is never closed, so parsing fails. The next document is well-formed but has a
  // foreign root and gets a different message under the same error.
  auto kaputt = Gegenprobe("<rsm:CrossIndustryInvoice>", d);
  ASSERT_FALSE(kaputt);
  EXPECT_TRUE(kaputt.error().Ist(ErrGegenprobe));
  EXPECT_THAT(kaputt.error().Text(), StartsWith("Gegenprobe der erzeugten XML fehlgeschlagen: XML nicht lesbar: "));
  auto fremd = Gegenprobe("<Bestellung/>", d);
  ASSERT_FALSE(fremd);
  EXPECT_EQ(fremd.error().Text(),
            "Gegenprobe der erzeugten XML fehlgeschlagen: die XML ist keine E-Rechnung (CII oder UBL)");
}

TEST(Gegenprobe, GutschriftMitUmgekehrtenVorzeichen) {
  // Issued as 381 with positive amounts; the reader turns them back.
  const rechnung::Daten d = datensatz("korrektur");
  auto erg = XMLMit(ProfilEN16931, false, d);
  ASSERT_TRUE(erg) << erg.error().Text();
  EXPECT_THAT(erg->XML, HasSubstr("<ram:GrandTotalAmount>121.38</ram:GrandTotalAmount>"));
  EXPECT_THAT(erg->XML, Not(HasSubstr(">-")));
  EXPECT_THAT(erg->XML, HasSubstr("<ram:Content>Rechnungskorrektur</ram:Content>"));
  // A record whose signs do not fit the document is caught.
  rechnung::Daten falsch = d;
  // Turning the gross alone makes the record count as a credit printed positive, so the check
  // turns what it reads. The gross then agrees, while the net, still -102.00 in the record, meets
  // 102.00.
  falsch.summen.brutto = "121.38";
  auto probe = Gegenprobe(erg->XML, falsch);
  ASSERT_FALSE(probe);
  EXPECT_THAT(probe.error().Text(), HasSubstr("Nettobetrag: erwartet -102.00, gelesen 102.00"));
  // The seller's credit printed positive: the same document, and its check
  // turns what the reader read back.
  rechnung::Daten positiv = d;
  positiv.typcode = "381";
  // 19 % of 102.00 is 19.38, together 121.38. The totals are replaced as a whole, so fields not
  // named here become blank; a blank paid amount counts as 0.
  positiv.summen = {.netto = "102.00", .steuer = "19.38", .brutto = "121.38", .zahlbetrag = "121.38"};
  for (auto& z : positiv.steuern) {
    z.basis = "102.00";
    z.betrag = "19.38";
  }
  for (auto& p : positiv.positionen) p.netto = "102.00";
  auto gleich = XMLMit(ProfilEN16931, false, positiv);
  ASSERT_TRUE(gleich) << gleich.error().Text();
  EXPECT_THAT(gleich->XML, HasSubstr("<ram:GrandTotalAmount>121.38</ram:GrandTotalAmount>"));
  // XMLMit has already run this check with the bases corrected by the mapping. Repeating it
  // without them shows that the record's own bases agree.
  EXPECT_TRUE(Gegenprobe(gleich->XML, positiv));
}

// ---- Profiles ----

TEST(Profil, LesenNamenUndHybrid) {
  struct Lesen {
    const char* text;
    Profil profil;
  };
  // Only the exact text "en16931" selects EN 16931. Different case, a leading blank, an empty or
  // an unknown text fall back to XRechnung.
  for (const auto& f : {Lesen{"en16931", ProfilEN16931}, Lesen{"EN16931", ProfilXRechnung},
                        Lesen{" en16931", ProfilXRechnung}, Lesen{"", ProfilXRechnung},
                        Lesen{"xrechnung", ProfilXRechnung}, Lesen{"zugferd", ProfilXRechnung}}) {
    EXPECT_EQ(ProfilLesen(f.text), f.profil) << f.text;
  }

  EXPECT_EQ(ProfilXRechnung.Name(), "XRechnung 3.0 (CII)");
  EXPECT_EQ(ProfilXRechnung.kurz(), "xr");
  // Here the fallback goes the other way: a Profil built directly counts as XRechnung only with
  // the exact text "xrechnung", so even "XRechnung" gets the EN 16931 names.
  for (const char* anders : {"en16931", "XRechnung", "", "comfort"}) {
    EXPECT_EQ(Profil(anders).Name(), "EN 16931 (ZUGFeRD Comfort, CII)") << anders;
    EXPECT_EQ(Profil(anders).kurz(), "en") << anders;
  }

  struct Hybrid {
    const char* gewaehlt;
    const char* leitweg;
    bool oeffentlich;
    Profil ergebnis;
  };
  // EN 16931 stays only if it was chosen, the routing ID is blank and the buyer is not public. A
  // routing ID of blanks and tabs counts as none.
  for (const auto& f : {Hybrid{"en16931", "", false, ProfilEN16931},
                        Hybrid{"en16931", "04011000-1234512345-06", false, ProfilXRechnung},
                        Hybrid{"en16931", " \t ", false, ProfilEN16931},
                        Hybrid{"en16931", "", true, ProfilXRechnung},
                        Hybrid{"xrechnung", "", false, ProfilXRechnung},
                        Hybrid{"", "", false, ProfilXRechnung}}) {
    // The other fields stay empty, so the result can depend only on the chosen profile and these
    // two fields.
    rechnung::Daten d;
    d.leitwegId = f.leitweg;
    d.oeffentlich = f.oeffentlich;
    EXPECT_EQ(ZUGFeRDProfil(Profil(f.gewaehlt), d), f.ergebnis) << f.gewaehlt << " " << f.leitweg;
  }
}

}  // namespace
}  // namespace zelto::erzeugung
