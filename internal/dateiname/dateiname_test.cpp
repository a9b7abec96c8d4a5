#include "internal/dateiname/dateiname.h"

#include <gtest/gtest.h>

#include <set>

#include "internal/basis/utf8.h"

namespace zelto::dateiname {
namespace {

zeit::Zeitpunkt mittag() {
  // Noon keeps the calendar date the same in every zone of the test machine.
  return *zeit::RFC3339Lesen("2026-11-18T12:00:00Z");
}

TEST(DateinameBilden, SystematischeNamen) {
  struct Fall {
    std::string import, nummer, partner;
    int duplikat;
    Typ typ;
    std::string soll;
  };
  const Fall faelle[] = {
      {"C:\\Scans\\Rechnung 4711.pdf", "RE/2026_01", "Müller & Söhne GmbH", 0, ZUGFeRD,
       "Rechnung-4711_RE-2026-01_Müller-&-Söhne-GmbH_2026-11-18_ZUGFeRD.pdf"},
      {"C:\\Scans\\Rechnung 4711.pdf", "RE/2026_01", "Müller & Söhne GmbH", 2, Verarbeitungskopie,
       "Rechnung-4711_RE-2026-01_Müller-&-Söhne-GmbH_2026-11-18_Duplikat-2_Verarbeitungskopie_XML.xml"},
      {"/home/a/scan_01.pdf", "1", "B", 0, XML, "scan_01_1_B_2026-11-18_XML.xml"},
      // Only separators, or nothing at all, give the stem "Rechnung".
      {" -_/ ", "7", "X", 0, ZUGFeRD, "Rechnung_7_X_2026-11-18_ZUGFeRD.pdf"},
      {"", "7", "X", 0, ZUGFeRD, "Rechnung_7_X_2026-11-18_ZUGFeRD.pdf"},
      // An extension longer than 6 bytes stays part of the stem.
      {"scan.backup", "7", "X", 0, ZUGFeRD, "scan.backup_7_X_2026-11-18_ZUGFeRD.pdf"},
  };
  for (const auto& f : faelle) {
    auto name = Bilden(f.import, f.nummer, f.partner, mittag(), f.duplikat, f.typ);
    ASSERT_TRUE(name) << name.error().Text();
    EXPECT_EQ(*name, f.soll);
  }
}

TEST(DateinameBilden, FehlerInFesterReihenfolge) {
  struct Fall {
    std::string nummer, partner;
    std::optional<zeit::Zeitpunkt> erzeugt;
    int duplikat;
    int typ;
    std::string soll;
  };
  const Fall faelle[] = {
      {"", "", std::nullopt, -1, 4, "unbekannter Dateityp"},
      {"", "", std::nullopt, -1, 0, "unbekannter Dateityp"},
      {" / / ", "", std::nullopt, -1, 1, "Rechnungsnummer fehlt"},
      {"R1", "__", std::nullopt, -1, 1, "Name des Geschäftspartners fehlt"},
      {"R1", "P", std::nullopt, -1, 1, "Erzeugungszeitpunkt fehlt"},
      {"R1", "P", zeit::Zeitpunkt{}, -1, 1, "Erzeugungszeitpunkt fehlt"},
      {"R1", "P", mittag(), -1, 1, "Duplikatnummer darf nicht negativ sein"},
  };
  for (const auto& f : faelle) {
    auto name = Bilden("a.pdf", f.nummer, f.partner, f.erzeugt, f.duplikat, static_cast<Typ>(f.typ));
    ASSERT_FALSE(name) << *name;
    EXPECT_EQ(name.error().Text(), f.soll);
  }
}

TEST(DateinameBereinigen, Tabelle) {
  struct Fall {
    std::string ein, soll;
  };
  const Fall faelle[] = {
      {"  ..Prüfbericht: März?.PDF ", "Prüfbericht-März.PDF"},
      {"???", "Datei"},
      {"a.verylongext", "a.verylongext"},
      {"Bericht_2026 (Kopie).pdf", "Bericht_2026-(Kopie).pdf"},
      {".profil", "profil"},  // leading dots never survive
      // Invalid bytes and control characters are separators.
      {std::string("a\xff\x01" "b.txt"), "a-b.txt"},
      {"a\u00A0\u2003b", "a-b"},
  };
  for (const auto& f : faelle) EXPECT_EQ(Bereinigen(f.ein), f.soll) << f.ein;
}

TEST(DateinameBereinigen, KuerztNachZeichenNichtNachBytes) {
  // 149 umlauts and a blank and more: the cut falls on a character boundary
  // and the trailing hyphen goes.
  std::string lang;
  for (int i = 0; i < 149; ++i) lang += "ä";
  EXPECT_EQ(Bereinigen(lang + " xyz"), lang);
  EXPECT_EQ(bereinigen("ab-cd", 3, false), "ab");
  EXPECT_EQ(bereinigen("a__b", 10, true), "a__b");
  EXPECT_EQ(bereinigen("a__b", 10, false), "a-b");
}

TEST(DateinameOhneEndung, Tabelle) {
  EXPECT_EQ(ohneEndung("C:\\a.b\\Rechnung.pdf"), "Rechnung");
  EXPECT_EQ(ohneEndung("/x/y/.bashrc"), ".bashrc");
  EXPECT_EQ(ohneEndung("scan.backup"), "scan.backup");
  EXPECT_EQ(ohneEndung("archiv.tar.gz"), "archiv.tar");
}

TEST(DateinameEindeutig, ErsterFreierName) {
  std::set<std::string> belegt = {"bericht.pdf", "bericht (2).pdf", ".profil", "x"};
  auto existiert = [&](const std::string& n) { return belegt.count(n) > 0; };
  EXPECT_EQ(Eindeutig("bericht.pdf", existiert), "bericht (3).pdf");
  EXPECT_EQ(Eindeutig(".profil", existiert), ".profil (2)");
  EXPECT_EQ(Eindeutig("x", existiert), "x (2)");
  EXPECT_EQ(Eindeutig("frei.xml", existiert), "frei.xml");
}

// Names beyond the limit: cut at a character boundary, extension kept, two
// names that share their start stay apart; a name that fits is unchanged.
TEST(DateinameKuerzen, GrenzeEndungUndUnterschied) {
  std::string umlaute;
  for (int i = 0; i < 130; ++i) umlaute += "ü";  // 260 bytes
  const std::string a = std::string(251, 'a') + ".pdf";
  struct Fall {
    std::string name;
    size_t grenze;
    std::string endung;
  };
  const Fall faelle[] = {
      {a, 254, ".pdf"},
      {a + "x", 255, ".pdfx"},
      {std::string(300, 'b') + " (2).pdf", 255, ".pdf"},
      {umlaute + ".PDF", 255, ".PDF"},
      {umlaute, 245, ""},
      {std::string(250, 'c') + "." + std::string(30, 'd'), 100, ""},  // an overlong "extension" is no extension
  };
  for (const auto& f : faelle) {
    std::string k = Kuerzen(f.name, f.grenze);
    EXPECT_LE(k.size(), f.grenze) << f.name;
    EXPECT_TRUE(k.ends_with(f.endung)) << k;
    EXPECT_TRUE(IstUtf8(k)) << k;
    EXPECT_EQ(k.substr(0, 20), f.name.substr(0, 20));
    EXPECT_NE(k.find('~'), std::string::npos) << k;
  }
  EXPECT_EQ(Kuerzen(a), a);
  EXPECT_EQ(Kuerzen("r.pdf", 5), "r.pdf");
  EXPECT_NE(Kuerzen(std::string(300, 'e') + "1.pdf"), Kuerzen(std::string(300, 'e') + "2.pdf"));
}

}  // namespace
}  // namespace zelto::dateiname
