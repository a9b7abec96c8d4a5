/*
 * Checks the normalising and validating of IBAN, Leitweg-ID and W-IdNr, the limit for small
 * invoices and the choice of help anchors. Most tests run a table of inputs and print the failing
 * input. The IBAN and Leitweg checks normalise their argument themselves, whereas WIdNrGueltig
 * expects text that has already been through WIdNrNormal.
 */
#include "internal/rechnung/kennungen.h"

#include <gtest/gtest.h>

#include "internal/rechnung/hilfe.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::rechnung {
namespace {

TEST(IBAN, NormalformUndPruefziffer) {
  EXPECT_EQ(IBANNormal("DE89 3704 0044 0532 0130 00"), "DE89370400440532013000");
  // The literal is split because a \x escape takes in all hex digits that follow, so "\xA0" would
  // swallow the 0532. The two bytes are a no-break space in UTF-8 and are dropped like the other
  // separators.
  EXPECT_EQ(IBANNormal("de89-3704.0044\xC2\xA0"
                       "0532/0130_00"),
            "DE89370400440532013000");
  EXPECT_EQ(IBANNormal("Ä1"), "1");  // only ASCII letters and digits remain

  struct Fall {
    std::string_view iban;
    bool gueltig;
  };
  // Lengths count after normalising. The German numbers with 21 and 23 characters lie within the
  // general range of 15 to 34 and fail only because "DE" demands exactly 22.
  for (const Fall& f : std::vector<Fall>{
           {"DE89 3704 0044 0532 0130 00", true},
           {"de89-3704-0044-0532-0130-00", true},
           {"DE02120300000000202051", true},
           {"GB82 WEST 1234 5698 7654 32", true},            // letters inside the account part
           {"NO9386011117947", true},                        // 15 characters, the shortest allowed
           {"DE00 1234 5678 9012 3456 78", false},           // check digits
           {"DE8937040044053201300", false},                 // German, 21 characters
           {"DE893704004405320130000", false},               // German, 23 characters
           {"NO938601111794", false},                        // 14 characters
           {"MT84MALT011000012345MTLCAST001S00000", false},  // 36 characters
           {"", false},
       }) {
    EXPECT_EQ(IBANGueltig(f.iban), f.gueltig) << f.iban;
  }
}

TEST(Leitweg, AufbauUndPruefziffer) {
  // The trailing bytes are an em space in UTF-8: white space beyond ASCII is removed too, also
  // around the hyphens.
  EXPECT_EQ(LeitwegNormal(" 04011000 - abc\t-06\xE2\x80\x83"), "04011000-ABC-06");
  struct Fall {
    std::string_view id;
    bool gueltig;
  };
  for (const Fall& f : std::vector<Fall>{
           {"04011000-1234512345-06", true},
           {"04011000 - 1234512345 - 06", true},
           {"991-12345-67", false},  // structure right, remainder 92
           {"1-12345-67", false},    // coarse address of one digit
           {"04011000-1234512345", false},
           {"04011000-1234512345-6", false},
           {"", false},
       }) {
    EXPECT_EQ(LeitwegGueltig(f.id), f.gueltig) << f.id;
  }
  // Without a fine address, and with letters in the fine address (lower case
  // is normalised); the test finds the fitting check digits itself.
  auto mitPruefziffer = [](std::string grob, std::string fein) {
    // Some p always fits: adding p shifts the remainder by p, and 100 consecutive values cover all
    // 97 remainders. For "991" without a fine address, 99100 leaves 63, so p = 35 gives 98 and
    // thus remainder 1. The leading zero below 10 is needed because the pattern demands two check
    // digits.
    for (int p = 0; p < 100; ++p) {
      std::string id = grob + (fein.empty() ? "" : "-" + fein) + "-" + (p < 10 ? "0" : "") + std::to_string(p);
      if (LeitwegGueltig(id)) return id;
    }
    return std::string();
  };
  EXPECT_FALSE(mitPruefziffer("991", "").empty());
  std::string mitBuchstaben = mitPruefziffer("991", "AB12");
  ASSERT_FALSE(mitBuchstaben.empty());
  std::string klein = mitBuchstaben;
  // The cast is needed because std::tolower is undefined for negative char values. Digits and
  // hyphens pass unchanged.
  for (char& c : klein) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(LeitwegGueltig(klein));
}

TEST(WIdNr, NormalformUndGueltigkeit) {
  EXPECT_EQ(WIdNrNormal("de 123456789 00001"), "DE123456789-00001");
  EXPECT_EQ(WIdNrNormal("DE123456789-00001"), "DE123456789-00001");
  EXPECT_EQ(WIdNrNormal(" de1234-5 "), "DE1234-5");  // anything else: only trimmed and upper-cased
  EXPECT_TRUE(WIdNrGueltig("DE123456789-00001"));
  // The structure is right here; only the ending "-00000" rules it out.
  EXPECT_FALSE(WIdNrGueltig("DE123456789-00000"));
  // The missing hyphen is not forgiven by the check. The next line passes because WIdNrNormal
  // inserts it first.
  EXPECT_FALSE(WIdNrGueltig("DE12345678900001"));
  EXPECT_TRUE(WIdNrGueltig(WIdNrNormal("DE12345678900001")));
  EXPECT_FALSE(WIdNrGueltig("de123456789-00001"));  // callers normalise first
  EXPECT_FALSE(WIdNrGueltig("DE123456789-00001 "));
}

TEST(Kleinbetrag, BruttoBisZweihundertfuenfzig) {
  struct Fall {
    std::string_view brutto;
    bool klein;
  };
  // The limit is inclusive and the sign does not matter, so a credit of -250.00 is small too.
  // Zero, blank text and an amount with a decimal comma are not.
  for (const Fall& f : std::vector<Fall>{{"250.00", true},
                                         {"-250.00", true},
                                         {"0.01", true},
                                         {"250.01", false},
                                         {"0", false},
                                         {"", false},
                                         {"  ", false},
                                         {"250,00", false}}) {
    Daten d;
    d.summen.brutto = f.brutto;
    EXPECT_EQ(Kleinbetrag(d), f.klein) << f.brutto;
  }
}

TEST(Hilfe, AnkerZuCodes) {
  struct Fall {
    std::string_view code, anker;
  };
  // Keys fit only at the beginning of a code: "steuer_summe" is found through "steuer", not
  // "summe". "pflicht_summen.netto" has no row of its own and falls back to "pflicht_summen".
  for (const Fall& f : std::vector<Fall>{
           {"xr_verkaeufer_land", "pflichtdaten#land"},
           {"en_lastschrift", "pflichtdaten#zahlung"},
           {"steuer_summe", "pflichtdaten#steuer"},
           {"xr_kaeuferreferenz", "leitweg"},
           {"xr_kontakt_telefon", "pflichtdaten#kontakt"},
           {"datum_ungueltig", "pflichtdaten#datum"},
           {"datum_ungueltig_leistungBis", "pflichtdaten#leistungsdatum"},
           {"leistungsdatum_fehlt", "pflichtdaten#leistungsdatum"},
           {"pflicht_summen.netto", "pflichtdaten#entgelt"},
           {"pflicht_kaeufer.name", "pflichtdaten#anschrift"},
           {"position_steuer_fehlt", "pflichtdaten#steuer"},
           {"anschrift_kaeufer", "pflichtdaten#anschrift"},
           {"xr_xr_leitweg", ""},  // the prefix is removed only once
           {"unbekannt", ""},
           {"", ""},
       }) {
    EXPECT_EQ(HilfeZu(f.code), f.anker) << f.code;
  }

  // One finding for each outcome: anchor filled in through a key prefix, existing anchor kept
  // although its code is in the table, and unknown code left empty.
  std::vector<Befund> befunde = {{"steuer_fehlt", "fehler", "a", {"steuern"}, ""},
                                 {"pflicht_nummer", "fehler", "b", {"nummer"}, "eigener#anker"},
                                 {"unbekannt", "hinweis", "c", {"x"}, ""}};
  MitHilfe(befunde);
  EXPECT_EQ(befunde[0].hilfe, "pflichtdaten#steuer");
  EXPECT_EQ(befunde[1].hilfe, "eigener#anker");
  EXPECT_EQ(befunde[2].hilfe, "");
}

}  // namespace
}  // namespace zelto::rechnung
