// Seller and buyer from the layout of the head region.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/adressen.h"
#include "internal/erkennung/testhilfe_parteien.h"

namespace zelto::erkennung {
namespace {

using test::layout;
using test::T;
using test::Z;
using test::partei;
using test::parteienAus;
using test::status;

TEST(Parteien, BeschrifteteSpalten) {
  const std::vector<Z> kopf = {
      {100, {{50, "Rechnungssteller"}, {320, "Rechnungsempfänger"}}},
      {112, {{50, "Muster GmbH"}, {320, "Beispiel AG"}}},
      {124, {{50, "Hauptstr. 1"}, {320, "Ringstraße 5"}}},
      {136, {{50, "12345 Musterstadt"}, {320, "54321 Beispielstadt"}}},
      {148, {{50, "Rechnungsnummer: 4711"}}},
      {160, {{50, "Nachsatz"}, {320, "Nachsatz"}}},
  };
  leser l = parteienAus(layout(kopf));
  EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE"));
  for (const char* pfad : {"verkaeufer.name", "verkaeufer.anschrift", "kaeufer.name", "kaeufer.anschrift"}) {
    EXPECT_EQ(l.felder.at(pfad), status("sicher")) << pfad;
  }

  // The buyer's label on the left: the left column is the buyer.
  leser umgekehrt = parteienAus(layout({
      {100, {{50, "Kunde"}, {320, "Lieferant:"}}},
      {112, {{50, "Beispiel AG"}, {320, "Muster"}}},
      {124, {{320, "GmbH"}}},
      {136, {{50, "Ringstraße 5"}, {320, "Hauptstr. 1"}}},
  }));
  EXPECT_EQ(umgekehrt.daten.verkaeufer.name, "Muster GmbH");
  EXPECT_EQ(umgekehrt.daten.kaeufer.name, "Beispiel AG");
}

TEST(Parteien, SpaltenUnterVonUndAn) {
  leser l = parteienAus(layout({
      {100, {{50, "Von:"}, {300, "An:"}}},
      {112, {{50, "Muster GmbH"}, {300, "Beispiel AG"}}},
      {124, {{50, "Hauptstr. 1"}, {300, "Ringstraße 5"}}},
      {136, {{50, "12345 Musterstadt"}, {300, "54321 Beispielstadt"}}},
  }));
  EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE"));
}

TEST(Parteien, SpaltenOhneNamenLassenDieAnderenHinweiseZu) {
  leser l = parteienAus(layout({
      {100, {{50, "Verkäufer"}, {320, "Käufer"}}},
      {112, {{50, "12345 Musterstadt"}, {320, "54321 Beispielstadt"}}},
      {700, {{50, "Kontoinhaber: Muster GmbH"}}},
  }));
  EXPECT_EQ(l.daten.verkaeufer.name, "Muster GmbH");
  EXPECT_EQ(l.felder.at("verkaeufer.name"),
            (rechnung::Feldstatus{.guete = "unsicher",
                                  .quelle = "text",
                                  .hinweis = "Aus „Zahlungsempfänger“ übernommen – bitte prüfen.",
                                  .seite = 1}));
}

TEST(Parteien, AbsenderzeileUndAnschrift) {
  const std::vector<Z> seite = {
      {150, {{57, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
      {165, {{57, "Beispiel AG"}}},
      {170, {{97, "Ihr Zeichen: ab"}}},
      {177, {{57, "Postfach 12"}}},
      {189, {{57, "54321 Beispielstadt"}}},
      {201, {{57, "Deutschland"}}},
      {213, {{57, "Nachsatz"}}},
  };
  leser l = parteienAus(layout(seite));
  EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Postfach 12", "54321", "Beispielstadt", "DE"));
  EXPECT_EQ(l.felder.at("verkaeufer.name"), status("wahrscheinlich"));
  EXPECT_EQ(l.felder.at("kaeufer.anschrift"), status("wahrscheinlich"));

  // The return address wrapped before its town: the town's line ends it, no line of the window.
  leser umbruch = parteienAus(layout({{150, {{57, "Muster GmbH & Co. KG · Hauptstr. 1 · 12345"}}},
                                      {159, {{57, "Musterstadt"}}},
                                      {177, {{57, "Beispiel AG"}}},
                                      {189, {{57, "Ring 3"}}},
                                      {201, {{57, "54321 Beispielstadt"}}}}));
  EXPECT_EQ(umbruch.daten.verkaeufer, partei("Muster GmbH & Co. KG", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(umbruch.daten.kaeufer, partei("Beispiel AG", "Ring 3", "54321", "Beispielstadt", "DE"));

  // A return address too long for the window goes on in a line of its own
  // small size: that line ends the seller's town, never opens the buyer's
  // name. The window's first line in the return address's size is the
  // buyer's, whatever stands beside the return address.
  auto hoehen = [](std::vector<std::tuple<double, double, std::vector<T>>> zeilen) {
    Json liste = Json::array();
    for (const auto& [y, h, teile] : zeilen) {
      Json t = Json::array();
      for (const T& teil : teile) {
        t.push_back({{"x", teil.x}, {"b", 5.0 * static_cast<double>(teil.text.size())}, {"text", teil.text}});
      }
      liste.push_back({{"y", y}, {"h", h}, {"teile", t}});
    }
    return test::modell(
        Json({{"seiten", {{{"nr", 1}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", "text"}, {"zeilen", liste}}}}})
            .dump());
  };
  const std::vector<std::tuple<double, double, std::vector<T>>> fensterZeilen = {
      {177, 9, {{57, "Beispiel AG"}}}, {189, 9, {{57, "Ring 3"}}}, {201, 9, {{57, "54321 Beispielstadt"}}}};
  auto mit = [&](std::vector<std::tuple<double, double, std::vector<T>>> oben) {
    oben.insert(oben.end(), fensterZeilen.begin(), fensterZeilen.end());
    return oben;
  };
  const struct {
    std::string_view name;
    Rohdaten modell;
    std::string ort;
  } umbrueche[] = {
      {"Ort abgeschnitten",
       hoehen(mit({{150, 6, {{57, "Muster Handel GmbH · Hafenweg 9 · 60000 Frankfurt am"}}}, {159, 6, {{57, "Main"}}}})),
       "Frankfurt am Main"},
      {"Kopfblock daneben",
       hoehen(mit({{150, 9, {{57, "Muster Handel GmbH · Hafenweg 9 · 12345"}, {360, "Rechnungs-Nr."}, {450, "R-1"}}},
                  {159, 6, {{57, "Musterstadt"}}},
                  {164, 9, {{360, "Datum"}, {450, "05.03.2024"}}}})),
       "Musterstadt"},
  };
  for (const auto& f : umbrueche) {
    leser u = parteienAus(f.modell);
    EXPECT_EQ(u.daten.verkaeufer.ort, f.ort) << f.name;
    EXPECT_EQ(u.daten.kaeufer, partei("Beispiel AG", "Ring 3", "54321", "Beispielstadt", "DE")) << f.name;
  }
  leser gleich = parteienAus(hoehen({{150, 6, {{57, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
                                    {159, 6, {{57, "Beispiel AG"}}},
                                    {168, 6, {{57, "Ring 3"}}},
                                    {177, 6, {{57, "54321 Beispielstadt"}}}}));
  EXPECT_EQ(gleich.daten.verkaeufer.ort, "Musterstadt");
  EXPECT_EQ(gleich.daten.kaeufer.name, "Beispiel AG");

  // On a scanned page with confidence 75 the same parties are uncertain.
  leser ocr = parteienAus(layout(seite, 75));
  EXPECT_EQ(ocr.daten.verkaeufer.name, "Muster GmbH");
  EXPECT_EQ(ocr.felder.at("verkaeufer.name"), status("unsicher", "ocr"));
  EXPECT_EQ(ocr.felder.at("kaeufer.name"), status("unsicher", "ocr"));

  // A return address naming a profession under the letterhead's name with its legal form.
  leser beruf = parteienAus(layout({{55, {{57, "Muster Partner OHG"}}},
                                    {65, {{57, "Rechtsanwälte · Hauptstr. 1 · 12345 Musterstadt"}}},
                                    {120, {{57, "Beispiel AG"}}},
                                    {132, {{57, "Ring 3"}}},
                                    {144, {{57, "54321 Beispielstadt"}}}}));
  EXPECT_EQ(beruf.daten.verkaeufer.name, "Muster Partner OHG");
  EXPECT_EQ(beruf.daten.verkaeufer.zusatz, "Rechtsanwälte");
  EXPECT_EQ(beruf.daten.kaeufer.name, "Beispiel AG");
  // The same centred on one axis, as a letterhead sets them.
  auto mittig = [](double y, std::string t) { return Z{y, {{300 - 3.0 * static_cast<double>(t.size()), t}}}; };
  leser zentriert = parteienAus(layout({mittig(55, "Vogel Musik GmbH & Co. KG"),
                                        mittig(65, "Musikschule · Unterricht für Kinder · Hauptstr. 1 · 12345 Musterstadt"),
                                        {120, {{57, "Beispiel AG"}}},
                                        {132, {{57, "Ring 3"}}},
                                        {144, {{57, "54321 Beispielstadt"}}}}));
  EXPECT_EQ(zentriert.daten.verkaeufer.name, "Vogel Musik GmbH & Co. KG");
  EXPECT_EQ(zentriert.daten.verkaeufer.zusatz, "Musikschule");

  // "Verkäufer: Hr. Krause" in the header names the shop's sales clerk.
  leser laden = parteienAus(layout({{40, {{57, "Muster Möbel GmbH"}}},
                                    {100, {{57, "Beispiel AG"}}},
                                    {112, {{57, "Ring 3"}}},
                                    {124, {{57, "54321 Beispielstadt"}}},
                                    {160, {{57, "Rechnung / Lieferschein"}}},
                                    {175, {{57, "Verkäufer: Hr. Krause"}}}}));
  EXPECT_NE(laden.daten.verkaeufer.name, "Hr. Krause");
  EXPECT_EQ(laden.daten.kaeufer.name, "Beispiel AG");

  // A statement's row with dashes in its text and for an empty cell, a cost
  // centre of four digits before its rate ("Hauptbahnhof – Werk II, Fr.
  // Adler | 25,4 | – | 4101 | 7%") is no return address: a town begins with a letter.
  leser fahrt = parteienAus(layout({{60, {{57, "Muster Taxi GmbH"}}},
                                    {160, {{57, "14.01. 11:27"}, {110, "Hauptbahnhof – Werk II, Fr. Adler"}, {330, "25,4"},
                                           {360, "–"}, {380, "4101"}, {410, "7%"}, {450, "55,57"}}},
                                    {174, {{57, "16.01. 18:53"}, {110, "Messe – Bahnhof Süd, Hr. Yilmaz"}, {330, "4,7"},
                                           {360, "–"}, {380, "6120"}, {410, "7%"}, {450, "13,14"}}}}));
  EXPECT_EQ(fahrt.daten.verkaeufer.plz, "");
  EXPECT_EQ(fahrt.daten.verkaeufer.name.find("11:27"), std::string::npos);

  // Below 45 % of the page height the line is not a return address.
  std::vector<Z> tief = seite;
  for (Z& z : tief) z.y += 300;
  leser unten = parteienAus(layout(tief));
  EXPECT_EQ(unten.daten.verkaeufer.name, "");
  EXPECT_EQ(unten.daten.kaeufer.name, "");
}

// Under the return address the window's block may be headed by its label,
// a delivery address beside it: the label is no line of the buyer's name.
TEST(Parteien, BeschrifteteAnschriftUnterDerAbsenderzeile) {
  for (std::string_view label : {"Rechnungsanschrift", "Rechnungsempfänger:", "Rechnungsadresse", "Bill To", "Invoice to:"}) {
    const std::vector<Z> seite = {
        {150, {{57, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
        {162, {{57, std::string(label)}, {300, "Lieferanschrift"}}},
        {174, {{57, "Beispiel AG"}, {300, "Beispiel AG – Lager"}}},
        {186, {{57, "Ringstraße 5"}, {300, "Am Hafen 2"}}},
        {198, {{57, "54321 Beispielstadt"}, {300, "28195 Bremen"}}},
    };
    leser l = parteienAus(layout(seite));
    EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE")) << label;
    EXPECT_EQ(l.daten.verkaeufer.name, "Muster GmbH") << label;
  }
}

// Billing and delivery address side by side, as shops print them, with lines
// that run across both blocks as one part: the buyer is the billing block's
// name alone, the delivery block's heading never the seller's name.
TEST(Parteien, RechnungsUndLieferadresseNebeneinander) {
  for (const bool getrennt : {true, false}) {
    auto zeile = [&](double y, const std::string& links, const std::string& rechts) {
      // Run together, the gap between the blocks is set as blanks (6 pt each here).
      return getrennt ? Z{y, {{57, links}, {231, rechts}}} : Z{y, {{57, links + std::string(29 - links.size(), ' ') + rechts}}};
    };
    const std::vector<Z> seite = {
        zeile(150, "RECHNUNGSADRESSE", "LIEFERADRESSE"),
        zeile(162, "Klinikum Nordheide gGmbH", "Klinikum Nordheide gGmbH"),
        zeile(174, "Einkauf", "z. Hd. Jana Roth"),
        zeile(186, "Ringstraße 5", "Am Hafen 2"),
        zeile(198, "29525 Uelzen", "28195 Bremen"),
    };
    leser l = parteienAus(layout(seite));
    EXPECT_EQ(l.daten.kaeufer.name, "Klinikum Nordheide gGmbH") << getrennt;
    EXPECT_EQ(l.daten.kaeufer.ort, "Uelzen") << getrennt;
    EXPECT_EQ(l.daten.verkaeufer.name, "") << getrennt;
  }
}

// A return address parted by commas, as word-processing templates write it;
// a comma inside the name stays in the name.
TEST(Parteien, AbsenderzeileMitKommas) {
  struct Fall {
    std::string_view zeile, name, strasse;
  };
  const Fall faelle[] = {
      {"Muster GmbH, Hauptstr. 1, 12345 Musterstadt", "Muster GmbH", "Hauptstr. 1"},
      {"Roth, Klein & Partner mbB, Am Ring 5a, 12345 Musterstadt", "Roth, Klein & Partner mbB", "Am Ring 5a"},
      // The line's own label before the name.
      {"Absender: Muster GmbH, Hauptstr. 1, 12345 Musterstadt", "Muster GmbH", "Hauptstr. 1"},
      {"Abs. Muster GmbH · Hauptstr. 1 · 12345 Musterstadt", "Muster GmbH", "Hauptstr. 1"},
  };
  for (const auto& f : faelle) {
    const std::vector<Z> seite = {
        {150, {{57, std::string(f.zeile)}}},
        {162, {{57, "Firma"}}},
        {174, {{57, "Beispiel AG"}}},
        {186, {{57, "Ringstraße 5"}}},
        {198, {{57, "54321 Beispielstadt"}}},
    };
    leser l = parteienAus(layout(seite));
    EXPECT_EQ(l.daten.verkaeufer, partei(std::string(f.name), std::string(f.strasse), "12345", "Musterstadt", "DE"))
        << f.zeile;
    EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE")) << f.zeile;
  }
}

TEST(Parteien, BriefkopfErsetztDieAbsenderzeile) {
  struct Fall {
    std::string_view kopfPlz;
    std::string_view strasse;
  };
  for (const Fall& f : {Fall{"12345", "Hauptstraße 1"}, Fall{"12346", "Postfach 9"}}) {
    leser l = parteienAus(layout({
        {40, {{57, "Muster GmbH"}}},
        {52, {{57, "Hauptstraße 1"}}},
        {64, {{57, std::string(f.kopfPlz) + " Musterstadt"}}},
        {150, {{57, "Muster GmbH - Postfach 9 - 12345 Musterstadt"}}},
        {165, {{57, "Beispiel AG"}}},
        {177, {{57, "54321 Beispielstadt"}}},
    }));
    EXPECT_EQ(l.daten.verkaeufer.name, "Muster GmbH") << f.kopfPlz;
    EXPECT_EQ(l.daten.verkaeufer.strasse, f.strasse) << f.kopfPlz;
    EXPECT_EQ(l.daten.verkaeufer.plz, "12345") << f.kopfPlz;
    EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG") << f.kopfPlz;
  }
}

// A fixed-pitch print sets every word as its own part: the words one blank
// apart are one address line; the letterhead prints street and town on one line.
TEST(Parteien, WortweiseGesetzterKopf) {
  leser l = parteienAus(layout({
      {48, {{51, "GEBR."}, {87, "MUSTER"}, {129, "KG"}, {390, "R E C H N U N G"}}},
      {60, {{51, "HAUPTSTRASSE"}, {129, "13,"}, {153, "04109"}, {189, "LEIPZIG"}}},
      {72, {{51, "TEL."}, {81, "0927/75607"}}},
      {121, {{51, "BEISPIEL"}, {105, "AG"}, {321, "KUNDEN-NR. :"}, {400, "31375"}}},
      {133, {{51, "RINGSTR."}, {105, "60"}, {321, "LIEFERS.NR.: 337998"}}},
      {145, {{51, "01067"}, {87, "DRESDEN"}, {321, "SEITE"}, {380, ": 1"}}},
  }));
  EXPECT_EQ(l.daten.verkaeufer.name, "GEBR. MUSTER KG");
  EXPECT_EQ(l.daten.verkaeufer.strasse, "HAUPTSTRASSE 13");
  EXPECT_EQ(l.daten.verkaeufer.plz, "04109");
  EXPECT_EQ(l.felder.at("verkaeufer.name").guete, rechnung::GueteUnsicher);
  EXPECT_EQ(l.daten.kaeufer, partei("BEISPIEL AG", "RINGSTR. 60", "01067", "DRESDEN", "DE"));
}

TEST(Parteien, Anschriftfeld) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    rechnung::Beteiligter kaeufer;
  };
  const Fall faelle[] = {
      {"Anrede, Zusatz und Postfach",
       {{150, {{57, "Firma"}}},
        {162, {{57, "Beispiel AG"}}},
        {174, {{57, "Einkauf"}}},
        {186, {{57, "Postfach 12"}}},
        {198, {{57, "54321 Beispielstadt"}, {400, "Datum: 01.03.2024"}}}},
       partei("Beispiel AG", "Postfach 12", "54321", "Beispielstadt", "DE", "Einkauf")},
      {"endet an einem Kopflabel",
       {{150, {{57, "Kundennummer: 7"}}},
        {162, {{57, "Beispiel AG"}}},
        {174, {{57, "Hauptstr. 3"}}},
        {186, {{57, "54321 Beispielstadt"}}}},
       partei("Beispiel AG", "Hauptstr. 3", "54321", "Beispielstadt", "DE")},
      {"endet an einer Lücke",
       {{100, {{57, "Weit oben"}}},
        {162, {{57, "Beispiel AG"}}},
        {174, {{57, "Hauptstr. 3"}}},
        {186, {{57, "54321 Beispielstadt"}}}},
       partei("Beispiel AG", "Hauptstr. 3", "54321", "Beispielstadt", "DE")},
      {"über die Höhe des Fensters verteilt, rechts der Briefkopf dazwischen",
       {{150, {{57, "Theodor Est"}, {450, "fon (555) 23 78"}}},
        {165, {{450, "fax (555) 23 79"}}},
        {177, {{57, "Bahnstr. 42"}}},
        {190, {{450, "info@example.org"}}},
        {215, {{57, "88802 Spielkreis"}}}},
       partei("Theodor Est", "Bahnstr. 42", "88802", "Spielkreis", "DE")},
      // The issuer's own block beside the window, its postcode on a line of the window's.
      {"neben dem Block des Ausstellers",
       {{150, {{57, "Hotel am Stadtpark GmbH"}, {346, "Messe Nord GmbH"}}},
        {162, {{57, "Messeteam"}, {480, "Am Messesee 6"}}},
        {174, {{57, "Schillerplatz 57"}, {500, "24103 Kiel"}}},
        {186, {{57, "65183 Wiesbaden"}}}},
       partei("Hotel am Stadtpark GmbH", "Schillerplatz 57", "65183", "Wiesbaden", "DE", "Messeteam")},
      // The letterhead's name beside its sender line at the right is no line of the window.
      {"unter dem Briefkopf mit Absenderzeile rechts",
       {{112, {{57, "Hofmann Stahlbau AG"}, {426, "Am Ring 86 · 90402 Nürnberg"}}},
        {150, {{57, "Pflegedienst Sonnenschein GmbH"}}},
        {162, {{57, "Hauptstraße 75"}}},
        {174, {{57, "50667 Köln"}}}},
       partei("Pflegedienst Sonnenschein GmbH", "Hauptstraße 75", "50667", "Köln", "DE")},
      {"unter einer Zeile mit Postleitzahl in der linken Hälfte",
       {{150, {{57, "Messe Nord GmbH Am Messesee 6 24103 Kiel"}, {400, "Tel. 0431 1234"}}},
        {162, {{57, "Schillerplatz 57"}}},
        {174, {{57, "65183 Wiesbaden"}}}},
       {}},
      {"ohne Namen über der Postleitzahl", {{150, {{300, "Rechnung"}}}, {162, {{57, "54321 Beispielstadt"}}}}, {}},
      {"ohne Straße und ohne Anrede", {{150, {{57, "Beispiel AG"}}}, {162, {{57, "54321 Beispielstadt"}}}}, {}},
      {"rechts der Seitenmitte",
       {{150, {{320, "Beispiel AG"}}}, {162, {{320, "Ring 4"}}}, {174, {{320, "54321 Beispielstadt"}}}},
       {}},
  };
  for (const auto& f : faelle) {
    leser l = parteienAus(layout(f.zeilen));
    EXPECT_EQ(l.daten.kaeufer, f.kaeufer) << f.name;
    EXPECT_EQ(l.felder.contains("kaeufer.name"), !f.kaeufer.name.empty()) << f.name;
  }
}

// Stacked labelled blocks: a label line, the name, the address below.
TEST(Parteien, BeschrifteteBloecke) {
  struct Fall {
    const char* was;
    Rohdaten seite;
    rechnung::Beteiligter verkaeufer, kaeufer;
  };
  const Fall faelle[] = {
      {"Label allein, der andere Block folgt unmittelbar",
       test::textseite({"Verkäufer:", "Muster GmbH", "Hauptstr. 1", "12345 Musterstadt", "Käufer:", "Beispiel AG",
                        "Ringstraße 5", "54321 Beispielstadt"}),
       partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"),
       partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE")},
      {"Name in der Labelzeile",
       test::textseite({"Lieferant: Muster GmbH", "Hauptstr. 1", "12345 Musterstadt", "Kunde: Beispiel AG",
                        "Ringstraße 5", "A-1010 Wien"}),
       partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"),
       partei("Beispiel AG", "Ringstraße 5", "1010", "Wien", "AT")},
      {"Label ohne Doppelpunkt, Zeilen dazwischen als Zusatz",
       test::textseite({"Rechnungssteller", "Muster GmbH", "Max Mustermann", "Hauptstr. 1", "12345 Musterstadt",
                        "Tel.: 089 123", "Rechnungsempfänger", "Beispiel AG", "Ringstraße 5", "54321 Beispielstadt"}),
       partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE", "Max Mustermann"),
       partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE")},
      {"Kennungszeilen vor dem Namen, Ende an der USt-IdNr.",
       test::textseite({"Käufer/Leistungsempfänger:", "GLN 4304171000002", "Nummer: GE2020211", "Kunden AG Mitte", "Kundenstraße 15",
                        "USt-IdNr.: DE123456789", "Abweichender Warenempfänger:", "Lager Süd"}),
       {},
       partei("Kunden AG Mitte", "Kundenstraße 15", "", "", "")},
      {"Rechnung an, gesperrt, neben einer Seitenleiste des Verkäufers",
       layout({{120, {{51, "R E C H N U N G A N"}}},
               {128, {{414, "Bahnhofstr. 50"}}},
               {135, {{51, "Praxis Dr. Lange"}}},
               {140, {{414, "70173 Stuttgart"}}},
               {148, {{51, "Lindenweg 88"}}},
               {160, {{51, "29525 Uelzen"}}}}),
       {},
       partei("Praxis Dr. Lange", "Lindenweg 88", "29525", "Uelzen", "DE")},
      {"französische Labels, das Land unter dem Ort",
       test::textseite({"Fournisseur :", "Au bon moulin SARL", "1242 chemin de l'olive", "84340 Malaucène", "France",
                        "Client :", "Ma jolie boutique", "35 rue de la République", "69001 Lyon", "France"}),
       partei("Au bon moulin SARL", "1242 chemin de l'olive", "84340", "Malaucène", "FR"),
       partei("Ma jolie boutique", "35 rue de la République", "69001", "Lyon", "FR")},
      {"englische Labels",
       test::textseite({"Supplier:", "Muster GmbH", "Hauptstr. 1", "12345 Musterstadt", "Germany", "Sold to:",
                        "Me gusta olive", "87 camino de la calor", "41700 Dos Hermanas", "Spain"}),
       partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"),
       partei("Me gusta olive", "87 camino de la calor", "41700", "Dos Hermanas", "ES")},
      {"Kein Label: im Satz, ohne Doppelpunkt mit Text dahinter, Name fehlt",
       test::textseite({"Der Käufer trägt die Versandkosten.", "Muster GmbH", "Lieferant GmbH", "Hauptstr. 1",
                        "Käufer trägt die Kosten der Rücksendung.", "Beispiel AG", "Kunde:", "Rechnungsnummer: 4711",
                        "Verkäufer:", "12345 Musterstadt"}),
       {},
       {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    leser l = parteienAus(f.seite);
    rechnung::Beteiligter verkaeufer = l.daten.verkaeufer, kaeufer = l.daten.kaeufer;
    verkaeufer.telefon = kaeufer.telefon = "";
    EXPECT_EQ(verkaeufer, f.verkaeufer);
    EXPECT_EQ(kaeufer, f.kaeufer);
    if (!f.kaeufer.name.empty()) {
      EXPECT_EQ(l.felder.at("kaeufer.name"), status("wahrscheinlich"));
    }
  }
}

TEST(Parteien, BlockEndetAnLueckeUndErsetztNichts) {
  // An empty gap ends the block: the line after it is no addition.
  leser luecke = parteienAus(layout({
      {400, {{50, "Verkäufer:"}}},
      {412, {{50, "Muster GmbH"}}},
      {440, {{50, "Zahlbar ohne Abzug"}}},
  }));
  EXPECT_EQ(luecke.daten.verkaeufer, partei("Muster GmbH", "", "", "", ""));

  // The return-address line found the seller: its block does not replace it,
  // the buyer's block fills the buyer that is still missing.
  leser fenster = parteienAus(layout({
      {150, {{57, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
      {400, {{57, "Verkäufer:"}}},
      {412, {{57, "Andere GmbH"}}},
      {424, {{57, "Käufer:"}}},
      {436, {{57, "Beispiel AG"}}},
  }));
  EXPECT_EQ(fenster.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(fenster.daten.kaeufer.name, "Beispiel AG");
  EXPECT_EQ(fenster.felder.at("kaeufer.name"), status("wahrscheinlich"));
}

TEST(Parteien, SchluesselWertBloecke) {
  // "Verkäufer" / "Käufer" over key-value lists: the name from "Name:", the
  // address from "Anschrift:" and its further lines in the value column,
  // other labelled values passed over.
  leser l = parteienAus(layout({
      {80, {{71, "Handelsrechnung (380) Nr. 471102 vom 05.03.2018"}}},
      {100, {{71, "Verkäufer"}}},
      {112, {{74, "Name:"}, {187, "Muster GmbH"}}},
      {124, {{74, "Anschrift:"}, {187, "Hauptstr. 1"}}},
      {136, {{187, "12345 Musterstadt"}}},
      {148, {{74, "USt.-Id.-Nr.:"}, {187, "DE123456789"}}},
      {172, {{71, "Käufer/Leistungsempfänger"}}},
      {184, {{74, "Firma: Beispiel AG"}}},
      {196, {{74, "Telefon:"}, {187, "089 123"}}},
      {208, {{74, "Anschrift:"}, {187, "Ringstraße 5, 54321 Beispielstadt"}}},
      {240, {{75, "Pos"}, {107, "Beschreibung"}, {260, "Nettopreis"}, {338, "Menge"}, {469, "Nettobetrag"}}},
  }));
  EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG");
  EXPECT_EQ(l.felder.at("verkaeufer.name"), status("wahrscheinlich"));

  // A label whose first labelled line is not the name's is left to the
  // stacked reading.
  leser anders = parteienAus(layout({
      {100, {{71, "Käufer:"}}},
      {112, {{74, "Nummer:"}, {187, "4711"}}},
      {124, {{74, "Beispiel AG"}}},
      {136, {{74, "Ringstraße 5"}}},
  }));
  EXPECT_EQ(anders.daten.kaeufer.name, "Beispiel AG");
}

TEST(Parteien, AbsenderzeileAusEinzelnenStuecken) {
  // The return address set in pieces with "●" between them, centred over the
  // window: the buyer's lines start left of it and still belong to it.
  leser l = parteienAus(layout({
      {130, {{451, "Muster GmbH"}}},
      {160, {{102, "Muster GmbH"}, {151, "●"}, {162, "Ecke 12"}, {190, "●"}, {201, "12345 Stadthausen"},
             {451, "12345 Stadthausen"}}},
      {181, {{71, "Theodor Est"}, {451, "fon"}, {467, "(555) 23 78 -0"}}},
      {194, {{71, "Bahnstr. 42"}}},
      {206, {{71, "88802 Spielkreis"}}},
  }));
  EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Ecke 12", "12345", "Stadthausen", "DE"));
  EXPECT_EQ(l.daten.kaeufer.name, "Theodor Est");
  EXPECT_EQ(l.daten.kaeufer.ort, "Spielkreis");
}

// A return address above the window whose separators the scan lost or that
// OCR parted at its gaps is still no line of the buyer's address.
TEST(Parteien, AbsenderzeileOhneTrennerIstNichtDerKaeufer) {
  const std::vector<std::vector<T>> absender = {
      {{57, "Muster GmbH Hauptstr. 1 12345 Musterstadt"}},
      {{57, "Muster GmbH"}, {112, "Hauptstr. 1"}, {160, "12345 Musterstadt"}},
      {{57, "Muster GmbH, Hauptstr. 1 12345 Musterstadt"}},
  };
  for (const auto& teile : absender) {
    for (const std::optional<int> g : {std::optional<int>(), std::optional<int>(90)}) {
      leser l = parteienAus(layout({{150, teile}, {165, {{57, "Beispiel AG"}}}, {177, {{57, "Ringstraße 5"}}},
                                    {189, {{57, "54321 Beispielstadt"}}}},
                                   g));
      EXPECT_EQ(Json(l.daten.kaeufer).dump(),
                Json(partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE")).dump())
          << teile[0].text;
    }
  }
}

// Where OCR lost the blanks of the return address's small print, number,
// postcode and town run together; its line is still the sender's, never the
// start of the buyer's name.
TEST(Parteien, AbsenderzeileOhneLeerzeichen) {
  for (const char* text : {"Muster GmbH - Hauptstr.1:12345Musterstadt", "Muster GmbH : Hauptstr.1-12345Musterstadt",
                           "Muster GmbH -Hauptstr. 1 -12345 Musterstadt", "Muster GmbH - Hauptstr. 1 :12345Musterstadt"}) {
    const std::vector<Z> zeilen = {
        {150, {{57, text}}}, {165, {{57, "Beispiel AG"}}}, {177, {{57, "Ringstraße 5"}}}, {189, {{57, "54321 Beispielstadt"}}}};
    leser l = parteienAus(layout(zeilen, 90));
    EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE")) << text;
    EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG") << text;
  }
  // Only OCR text is parted; digits glued to a capital elsewhere stay as read.
  EXPECT_EQ(anschrift::punkte("Hauptstr.1:12345Musterstadt", false), "Hauptstr.1:12345Musterstadt");
  EXPECT_EQ(anschrift::punkte("Typ A4 Modell X200Pro", true), "Typ A4 Modell X200Pro");
}

TEST(Parteien, AbsenderzeileMitOcrTrennern) {
  // OCR reads the middle dots of a return address as ":" or ";".
  const std::vector<Z> zeilen = {
      {150, {{57, "Muster GmbH » Hauptstr. 1 ; 12345 Musterstadt"}}},
      {165, {{57, "Beispiel AG"}}},
      {177, {{57, "Ringstraße 5"}}},
      {189, {{57, "54321 Beispielstadt"}}},
  };
  leser ocr = parteienAus(layout(zeilen, 90));
  EXPECT_EQ(ocr.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  std::vector<Z> klammer = zeilen;
  klammer[0].teile[0].text = "Alpha UG (haftungsbeschränkt] - Hauptstr. 1 - 12345 Musterstadt";
  EXPECT_EQ(parteienAus(layout(klammer, 90)).daten.verkaeufer.name, "Alpha UG (haftungsbeschränkt)");
  EXPECT_EQ(ocr.daten.kaeufer.name, "Beispiel AG");
  // The first dot read as a dash stuck to the name.
  std::vector<Z> angehaengt = zeilen;
  angehaengt[0].teile[0].text = "Muster GmbH- Hauptstr. 1 - 12345 Musterstadt";
  leser haengt = parteienAus(layout(angehaengt, 90));
  EXPECT_EQ(haengt.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(haengt.daten.kaeufer.name, "Beispiel AG");
  // "»" stuck to the name, a dash stuck to the postcode; the window address below is the buyer.
  for (const char* text :
       {"Muster GmbH» Hauptstr. 1 -12345 Musterstadt", "Muster GmbH : Hauptstr. 1 »12345 Musterstadt"}) {
    std::vector<Z> klebt = zeilen;
    klebt[0].teile[0].text = text;
    leser l = parteienAus(layout(klebt, 90));
    EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE")) << text;
    EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG") << text;
    EXPECT_EQ(parteienAus(layout(klebt)).daten.verkaeufer.name, "") << text;
  }
  // In a text layer a colon is a colon.
  EXPECT_EQ(parteienAus(layout(zeilen)).daten.verkaeufer.name, "");
  // A colon stuck to the postcode; a compound's first part OCR set apart.
  std::vector<Z> doppelpunkt = zeilen;
  doppelpunkt[0].teile = {{57, "Haus-"}, {80, "und Grundbesitz Muster GmbH : Hauptstr. 1 :12345 Musterstadt"}};
  leser dp = parteienAus(layout(doppelpunkt, 90));
  EXPECT_EQ(dp.daten.verkaeufer, partei("Haus- und Grundbesitz Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(dp.daten.kaeufer.name, "Beispiel AG");

  // OCR parts an address line at wider word gaps; the pieces close together
  // stay one line of the block, a column far right does not join.
  leser geteilt = parteienAus(layout(
      {
          {150, {{57, "Muster GmbH - Hauptstr. 1 - 12345 Musterstadt"}}},
          {165, {{57, "Hotel"}, {90, "Sonnenhof GmbH"}, {400, "Kundennummer"}}},
          {177, {{57, "Ringstraße"}, {125, "5"}}},
          {189, {{57, "54321"}, {92, "Beispielstadt"}}},
      },
      90));
  EXPECT_EQ(geteilt.daten.kaeufer, partei("Hotel Sonnenhof GmbH", "Ringstraße 5", "54321", "Beispielstadt", "DE"));
}

TEST(Parteien, OcrRechtsformImNamen) {
  // A legal form read with a digit for its look-alike letter or with a digit
  // stuck into it is put right on a scan; a name ending in a number stays.
  auto kaeufer = [](const char* name, std::optional<int> g) {
    const std::vector<Z> zeilen = {
        {150, {{57, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
        {165, {{57, name}}},
        {177, {{57, "Ringstraße 5"}}},
        {189, {{57, "54321 Beispielstadt"}}},
    };
    return parteienAus(layout(zeilen, g)).daten.kaeufer.name;
  };
  EXPECT_EQ(kaeufer("Klinikum Nordheide g6mbH", 90), "Klinikum Nordheide gGmbH");
  EXPECT_EQ(kaeufer("Klinikum Nordheide g6GmbH", 90), "Klinikum Nordheide gGmbH");
  EXPECT_EQ(kaeufer("Beispiel 0HG", 90), "Beispiel OHG");
  EXPECT_EQ(kaeufer("Lager K6", 90), "Lager K6");
  EXPECT_EQ(kaeufer("Haus 5", 90), "Haus 5");
  EXPECT_EQ(kaeufer("Klinikum Nordheide g6mbH", std::nullopt), "Klinikum Nordheide g6mbH");
}

TEST(Parteien, NamenMitAuseinandergezogenenWoertern) {
  const std::pair<const char*, const char*> faelle[] = {
      {"Liefer ant GmbH", "Lieferant GmbH"},
      {"Kunden AG Fr ankreich", "Kunden AG Frankreich"},
      {"Taxiunter nehmen TX GmbH", "Taxiunternehmen TX GmbH"},
      {"Klinikum Nordheide gGmbH", "Klinikum Nordheide gGmbH"},
      {"Hotel am Stadtpark GmbH", "Hotel am Stadtpark GmbH"},
      {"Roth und Partner mbB", "Roth und Partner mbB"},
      {"Elektro Zimmermann e.K.", "Elektro Zimmermann e.K."},
      {"Müller  GmbH", "Müller GmbH"},
      {"Ma jolie boutique", "Ma jolie boutique"},
      {"Bauer und Söhne", "Bauer und Söhne"},
  };
  for (const auto& [roh, soll] : faelle) EXPECT_EQ(nameZusammenfuegen(roh), soll) << roh;

  // Joined only in a document whose party labels show the gap.
  leser gesperrt = parteienAus(test::textseite({"Ver käufer :", "Liefer ant GmbH", "Hauptstr. 1", "12345 Stadt"}));
  EXPECT_EQ(gesperrt.daten.verkaeufer.name, "Lieferant GmbH");
  leser normal = parteienAus(test::textseite({"Verkäufer:", "Bauer sen GmbH", "Hauptstr. 1", "12345 Stadt"}));
  EXPECT_EQ(normal.daten.verkaeufer.name, "Bauer sen GmbH");
}

TEST(Parteien, AdresseLesen) {
  struct Fall {
    std::vector<std::string> zeilen;
    rechnung::Beteiligter partei;
  };
  auto mit = [](rechnung::Beteiligter b, std::string email, std::string telefon) {
    b.email = std::move(email);
    b.telefon = std::move(telefon);
    return b;
  };
  const Fall faelle[] = {
      {{"Herrn", "Max Mustermann", "Musterweg 3", "A-1010 Wien"},
       partei("Max Mustermann", "Musterweg 3", "1010", "Wien", "AT")},
      {{"Max Mustermann", "Musterweg 3", "1010 Wien"}, partei("Max Mustermann", "Musterweg 3", "1010", "Wien", "")},
      {{"Muster", "Handel GmbH", "Abteilung Einkauf", "Ring 5", "Nachsatz", "D-12345 Stadt", "Deutschland"},
       partei("Muster Handel GmbH", "Ring 5", "12345", "Stadt", "DE", "Abteilung Einkauf")},
      {{"  ", "Beispiel AG", "Bahnhofstr. 2", "CH-8000 Zürich", "Tel.: 044 123 45", "E-Mail: info@beispiel.ch"},
       mit(partei("Beispiel AG", "Bahnhofstr. 2", "8000", "Zürich", "CH"), "info@beispiel.ch", "044 123 45")},
      // A department under a company's name is its addition, not more name;
      // a name over two lines without a company form stays whole.
      {{"Hotel Sonnenhof GmbH", "Einkauf", "Ring 5", "12345 Stadt"},
       partei("Hotel Sonnenhof GmbH", "Ring 5", "12345", "Stadt", "DE", "Einkauf")},
      {{"Muster GmbH", "& Co. KG", "Ring 5", "12345 Stadt"}, partei("Muster GmbH & Co. KG", "Ring 5", "12345", "Stadt", "DE")},
      {{"Kanzlei Roth", "und Partner", "Rechnungseingang", "Ring 5", "12345 Stadt"},
       partei("Kanzlei Roth und Partner", "Ring 5", "12345", "Stadt", "DE", "Rechnungseingang")},
      {{"Beispiel SA", "Rue 4", "1000 Bruxelles", "Belgien"},
       partei("Beispiel SA", "Rue 4", "1000", "Bruxelles", "BE")},
      // ... also when glued to the name's line; a name with a comma stays whole.
      {{"Kunde AG, Abteilung Einkauf", "Ring 3", "54321 Köln"},
       partei("Kunde AG", "Ring 3", "54321", "Köln", "DE", "Abteilung Einkauf")},
      {{"Beispiel GmbH – z. Hd. Frau Muster", "Ring 3", "54321 Köln"},
       partei("Beispiel GmbH", "Ring 3", "54321", "Köln", "DE", "z. Hd. Frau Muster")},
      {{"Müller, Schmidt & Partner GmbH", "Ring 3", "54321 Köln"},
       partei("Müller, Schmidt & Partner GmbH", "Ring 3", "54321", "Köln", "DE")},
      // A trade under a person's full name is no more name.
      {{"Maria Beispiel", "Grafikdesign", "Hauptstraße 5", "12345 Berlin"},
       partei("Maria Beispiel", "Hauptstraße 5", "12345", "Berlin", "DE", "Grafikdesign")},
      // A department or a contact person over the company, a c/o line under
      // it, the customer number and the salutation in the window: the company
      // is the party. A person over a name without a legal form stays the name.
      {{"Buchhaltung", "Möbelhaus Keller KG", "Ring 5", "12345 Stadt"},
       partei("Möbelhaus Keller KG", "Ring 5", "12345", "Stadt", "DE", "Buchhaltung")},
      {{"Abteilung Verwaltung", "Klinikum Nordheide gGmbH", "Ring 5", "12345 Stadt"},
       partei("Klinikum Nordheide gGmbH", "Ring 5", "12345", "Stadt", "DE", "Abteilung Verwaltung")},
      {{"Frau Jana Roth", "Brauerei Hartmann AG", "Ring 5", "12345 Stadt"},
       partei("Brauerei Hartmann AG", "Ring 5", "12345", "Stadt", "DE", "Frau Jana Roth")},
      {{"Herrn Lukas Brenner", "Ring 5", "12345 Stadt"}, partei("Lukas Brenner", "Ring 5", "12345", "Stadt", "DE")},
      {{"Frau Müller", "Ring 5", "12345 Stadt"}, partei("Frau Müller", "Ring 5", "12345", "Stadt", "DE")},
      {{"Immobilien Schulte GmbH", "c/o Hausverwaltung Krüger GmbH", "Ring 5", "12345 Stadt"},
       partei("Immobilien Schulte GmbH", "Ring 5", "12345", "Stadt", "DE", "c/o Hausverwaltung Krüger GmbH")},
      {{"Kunden-Nr. 15428", "Gärtnerei zur Linde e.K.", "Ring 5", "12345 Stadt"},
       partei("Gärtnerei zur Linde e.K.", "Ring 5", "12345", "Stadt", "DE")},
      {{"Firma Getränkemarkt Busch e.K.", "Ring 5", "12345 Stadt"},
       partei("Getränkemarkt Busch e.K.", "Ring 5", "12345", "Stadt", "DE")},
      {{"Einkauf", "Ring 5", "12345 Stadt"}, partei("Einkauf", "Ring 5", "12345", "Stadt", "DE")},
      {{"Herrn", "Tobias Wendt", "Getränkemarkt Busch e.K.", "Ring 5", "12345 Stadt"},
       partei("Getränkemarkt Busch e.K.", "Ring 5", "12345", "Stadt", "DE", "Tobias Wendt")},
      {{"Herrn", "Tobias Wendt", "Einkauf", "Ring 5", "12345 Stadt"},
       partei("Tobias Wendt", "Ring 5", "12345", "Stadt", "DE", "Einkauf")},
  };
  for (const auto& f : faelle) EXPECT_EQ(adresseLesen(f.zeilen), f.partei) << f.zeilen.at(1);
}

// A page of the given lines where some lines carry their own height (a logo,
// a title in large type); the others are 10 points high.
Rohdaten mitHoehen(const std::vector<Z>& zeilen, const std::map<size_t, double>& hoehen) {
  Json seite = test::layoutSeite(zeilen);
  for (const auto& [i, h] : hoehen) seite["zeilen"][i]["h"] = h;
  return test::modell(Json({{"seiten", {seite}}}).dump());
}

// The window address ends upwards at a line in far larger type (a logo, the
// title) and at a party label in its first column, whatever stands beside it.
TEST(Parteien, AnschriftUnterLogoTitelUndLabel) {
  const rechnung::Beteiligter kunde = partei("Kunde AG", "Ring 3", "54321", "Köln", "DE");
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    std::map<size_t, double> hoehen;
    std::string verkaeufer;
  };
  const std::vector<Z> fenster = {{150, {{71, "Kunde AG"}}}, {162, {{71, "Ring 3"}}}, {174, {{71, "54321 Köln"}}}};
  auto mit = [&](std::vector<Z> davor, std::vector<Z> danach = {}) {
    davor.insert(davor.end(), fenster.begin(), fenster.end());
    davor.insert(davor.end(), danach.begin(), danach.end());
    return davor;
  };
  const Fall faelle[] = {
      // A logo set letter by letter: one word, and the legal name from the footer.
      {"Logo", mit({{90, {{71, "S C H R E I N E R E I"}}}}, {{800, {{71, "Schreinerei Albers GmbH · Am Ring 1"}}}}),
       {{0, 22}}, "Schreinerei Albers GmbH"},
      // The logo's punctuation is no part of the brand.
      {"Logo mit Punkt", mit({{90, {{71, "weber."}}}}, {{800, {{71, "Weber Büroausstattung KG · Köln"}}}}), {{0, 26}},
       "Weber Büroausstattung KG"},
      {"Titel", mit({{110, {{71, "INVOICE"}}}}), {{0, 24}}, ""},
      {"Label neben einer Seitenleiste",
       mit({{135, {{71, "R E C H N U N G A N"}, {448, "USt-IdNr. DE257766753"}}}}), {}, ""},
      {"englisches Label neben den Kopfdaten", mit({{135, {{71, "INVOICE TO"}, {316, "Invoice No."}, {430, "4711"}}}}),
       {}, ""},
  };
  for (const auto& f : faelle) {
    leser l = parteienAus(mitHoehen(f.zeilen, f.hoehen));
    EXPECT_EQ(l.daten.kaeufer.name, kunde.name) << f.name;
    EXPECT_EQ(l.daten.kaeufer.plz, kunde.plz) << f.name;
    if (!f.verkaeufer.empty()) {
      EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    }
  }
}

// The letterhead shows a brand, an institution or a short form; the imprint,
// which also prints the seller's tax number, names the legal person behind
// it: the choice takes the legal person. A footer without an identifier, or
// a name that shares nothing with the brand, leaves the letterhead's.
TEST(Parteien, RechtspersonHinterMarkeAusDemImpressum) {
  struct Fall {
    std::string_view name;
    std::string marke, fuss, kennung, verkaeufer;
  };
  const Fall faelle[] = {
      {"Inhaberin", "Morgentau", "Hauspflege Morgentau Lina Ferrand", "Steuernummer 21/815/08150",
       "Hauspflege Morgentau Lina Ferrand"},
      {"Körperschaft", "Heimathaus Quellbrunn", "Gemeinde Quellbrunn", "Steuernummer 21/815/08150", "Gemeinde Quellbrunn"},
      {"Abkürzung", "KVF", "Kranverleih Friesenland GmbH", "Steuernummer 21/815/08150", "Kranverleih Friesenland GmbH"},
      {"Fuß ohne Kennung", "Morgentau", "Hauspflege Morgentau Lina Ferrand", "Ihr Partner vor Ort", "Morgentau"},
      {"anderer Name", "Morgentau", "Lina Ferrand", "Steuernummer 21/815/08150", "Morgentau"},
  };
  for (const auto& f : faelle) {
    const std::vector<Z> zeilen = {{60, {{71, f.marke}}},
                                   {150, {{71, "Kunde AG"}}},
                                   {162, {{71, "Ring 3"}}},
                                   {174, {{71, "54321 Köln"}}},
                                   {800, {{71, f.fuss}, {300, f.kennung}}}};
    leser l = parteienAus(mitHoehen(zeilen, {{0, 24}}));
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    EXPECT_EQ(l.daten.kaeufer.name, "Kunde AG") << f.name;
  }
}

// The role a contract gives the party, over its name or before it on the
// line, is the block's label; a name that only begins with such a word keeps it.
TEST(Parteien, RollenwortVorDemNamen) {
  struct Fall {
    std::vector<std::string> zeilen;
    std::string name;
  };
  const Fall faelle[] = {
      {{"Versicherungsnehmer", "Brückenbau Ostrand GmbH", "Kaiweg 4", "27999 Marschhagen"}, "Brückenbau Ostrand GmbH"},
      {{"Mieterin: Jule Sandvoss", "Kaiweg 4", "27999 Marschhagen"}, "Jule Sandvoss"},
      {{"Mitglied", "Herrn", "Ole Brandauer", "Kaiweg 4", "27999 Marschhagen"}, "Ole Brandauer"},
      {{"Mitgliederservice Nord GmbH", "Kaiweg 4", "27999 Marschhagen"}, "Mitgliederservice Nord GmbH"},
  };
  for (const auto& f : faelle) EXPECT_EQ(adresseLesen(f.zeilen).name, f.name) << f.zeilen.front();
}

// Under a return address the letterhead's telephone, web and identifier
// lines are no window; a delivery address under its label at the left and
// an unlabelled address beside it at the right: the right one is the
// buyer's, its street written with the number first.
TEST(Parteien, AnschriftRechtsNebenDerLieferanschrift) {
  leser l = parteienAus(layout({
      {39, {{111, "Au bon moulin SARL - 1242 chemin de l'olive - 84340 Malaucène - France"}}},
      {48, {{111, "+33 4 50 44 68 99 - http://www.aubonmoulin.fr"}}},
      {57, {{111, "TVA : FR11999999998 - SIRET : 99999999800010"}}},
      {132, {{37, "Adresse de livraison"}}},
      {143, {{326, "Hôtel Saint Denis"}}},
      {149, {{37, "Hôtel Saint Denis – Réception"}}},
      {156, {{326, "Stéphanie Hoarau"}}},
      {161, {{37, "42 rue du stade"}}},
      {168, {{37, "97400 Saint Denis de la réunion"}, {326, "42 rue du stade"}}},
      {181, {{37, "Ile de la Réunion"}, {326, "97400 Saint Denis"}}},
  }));
  EXPECT_EQ(l.daten.verkaeufer.name, "Au bon moulin SARL");
  EXPECT_EQ(l.daten.kaeufer.name, "Hôtel Saint Denis");
  EXPECT_EQ(l.daten.kaeufer.zusatz, "Stéphanie Hoarau");
  EXPECT_EQ(l.daten.kaeufer.strasse, "42 rue du stade");
  EXPECT_EQ(l.daten.kaeufer.ort, "Saint Denis");
  EXPECT_EQ(l.felder.at("kaeufer.name").guete, "wahrscheinlich");
}

// Recorded OCR lines of the head of scans where the return address over the
// window ran into its neighbours or the names carried specks.
TEST(Parteien, OcrAbsenderzeileMitNachbarn) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    std::string_view verkaeufer;
    std::string_view ort;
    std::string_view kaeufer;
  };
  const Fall faelle[] = {
      // the letterhead's name before the return address, the window's first line behind the town
      {"Briefkopf und Fenster",
       {{100, {{71, "Glaserei Brockmann Glaserei Brockmann GmbH - Am Stadtgraben 7 - 44135 Dortmund Immobilien Schulte GmbH"}}},
        {112, {{72, "Industriestraße 10"}}},
        {124, {{71, "01067 Dresden"}}}},
       "Glaserei Brockmann GmbH", "Dortmund", "Immobilien Schulte GmbH"},
      // a town of several words keeps them
      {"Ort mit Bindewort",
       {{100, {{71, "Glas-Wenning GmbH & Co. KG : Am Stadtgraben 15 -60311 Frankfurt am Main Landhaus Kramer GmbH"}}},
        {112, {{72, "Kirchgasse 60"}}},
        {124, {{71, "90402 Nürnberg"}}}},
       "Glas-Wenning GmbH & Co. KG", "Frankfurt am Main", "Landhaus Kramer GmbH"},
      // the postcode garbled: the line is still no line of the window
      {"Postleitzahl unleserlich",
       {{100, {{71, "Vossmann Elektrogroßhandel GmbH & Co. KG - Hauptstraße 15 - 8040299402 Nürnberg"}}},
        {112, {{72, "Gärtnerei zur Linde e.K."}}},
        {124, {{72, "Kirchgasse 60"}}},
        {136, {{71, "90402 Nürnberg"}}}},
       "", "", "Gärtnerei zur Linde e.K."},
      {"Postleitzahl verkürzt",
       {{119, {{71, "Fischer Sanitär GmbH : Am Markt 43 »"}, {208, "31 München"}}},
        {139, {{72, "Hotel am Stadtpark GmbH"}}},
        {150, {{72, "Haustechnik"}}},
        {162, {{71, "Am Markt 107"}}},
        {173, {{71, "80331 München"}}}},
       "", "", "Hotel am Stadtpark GmbH"},
      // the separator between house number and postcode read as a colon stuck to both
      {"Doppelpunkt vor der Postleitzahl",
       {{120, {{71, "Hotel Seeblick - Lindenweg 50:70173 Stuttgart"}, {331, "Zimmer"}, {421, "211"}}},
        {139, {{72, "Ingenieurbüro Pohl GmbH"}}},
        {150, {{72, "Industriestraße 68"}}},
        {162, {{71, "04109 Leipzig"}}}},
       "Hotel Seeblick", "Stuttgart", "Ingenieurbüro Pohl GmbH"},
      // the legal form's last word parted from the name into the piece with the street
      {"Rechtsform im nächsten Teil",
       {{136, {{71, "Nordlicht Medien GmbH & Co."}, {170, "KG- Hauptstraße 112 : 24103 Kiel"}, {392, "KUNDENNUMMER"}}},
        {152, {{72, "Kanzlei Roth und Partner mbB"}, {392, "23682"}}},
        {167, {{72, "Industriestraße 93"}}},
        {182, {{71, "44135 Dortmund"}}}},
       "Nordlicht Medien GmbH & Co. KG", "", "Kanzlei Roth und Partner mbB"},
      // a label of the column beside read behind the town: the window has its own name
      {"Spalte daneben",
       {{110, {{71, "Bühne frei GmbH & Co. KG : Schillerplatz 18 : 28195 Bremen Datum der Veranstaltung"}, {484, "21.10.24"}}},
        {129, {{72, "Bäckerei Wolf GmbH"}}},
        {140, {{72, "Hafenstraße 33"}}},
        {152, {{71, "01067 Dresden"}}}},
       "Bühne frei GmbH & Co. KG", "", "Bäckerei Wolf GmbH"},
  };
  for (const Fall& f : faelle) {
    leser l = parteienAus(layout(f.zeilen, 90));
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    if (!f.ort.empty()) {
      EXPECT_EQ(l.daten.verkaeufer.ort, f.ort) << f.name;
    }
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
  }
  // The letterhead's own line of name, street and town over the window, the
  // return address below it taller for the window's first line read into it.
  Json zeilen = Json::array();
  for (const auto& [y, h, text] : {std::tuple{40.0, 7.0, "Glas-Wenning GmbH & Co. KG · Lindenweg 7 · 44135 Dortmund"},
                                   std::tuple{100.0, 14.0, "Glas-Wenning GmbH & Co. KG : Lindenweg 7 -44135 Dortmund Landhaus Kramer GmbH"},
                                   std::tuple{112.0, 10.0, "Industriestraße 10"}, std::tuple{124.0, 10.0, "01067 Dresden"}}) {
    zeilen.push_back({{"y", y}, {"h", h}, {"g", 90}, {"teile", Json::array({{{"x", 71}, {"b", 300}, {"text", text}, {"g", 90}}})}});
  }
  leser zwei = parteienAus(test::modell(
      Json({{"seiten", {{{"nr", 1}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", "ocr"}, {"zeilen", zeilen}}}}}).dump()));
  EXPECT_EQ(zwei.daten.verkaeufer.name, "Glas-Wenning GmbH & Co. KG");
  EXPECT_EQ(zwei.daten.kaeufer.name, "Landhaus Kramer GmbH");
  EXPECT_EQ(zwei.daten.kaeufer.ort, "Dresden");

  // A text page reads the line as printed.
  leser text = parteienAus(layout({{100, {{71, "Brandt GmbH · Am Markt 7 · 44135 Dortmund Süd"}}},
                                   {112, {{72, "Beispiel AG"}}},
                                   {124, {{72, "Ringstraße 5"}}},
                                   {136, {{71, "54321 Beispielstadt"}}}}));
  EXPECT_EQ(text.daten.verkaeufer.ort, "Dortmund Süd");
  EXPECT_EQ(text.daten.kaeufer.name, "Beispiel AG");
}

// Recorded from scans: return addresses over the window that OCR garbled
// (separators read as ":" or "-" or lost, words run together), with the
// footer that names the seller with its VAT id and bank, or without it.
TEST(Parteien, OcrVerstuemmelteAbsenderzeile) {
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    std::string_view verkaeufer;
    std::string_view kaeufer;
  };
  auto mitFuss = [](std::vector<Z> zeilen, std::string fussname) {
    zeilen.push_back({790, {{71, std::move(fussname)}, {250, "USt-IdNr. DE123456789"}, {400, "Sparkasse"}}});
    zeilen.push_back({798, {{71, "Hafenstraße 112"}, {250, "Amtsgericht Köln"}, {400, "IBAN DE02 1203 0000 0000 2020 51"}}});
    return zeilen;
  };
  const std::vector<Z> sb = {{100, {{71, "SB- und Portalwäsche Möllenkamp e.K. : Marktallee 96 - 48165 Münster"}}},
                             {112, {{72, "Autohaus Meier GmbH"}}},
                             {124, {{72, "Ringstraße 5"}}},
                             {136, {{71, "54321 Beispielstadt"}}}};
  const std::vector<Z> rheinkies = {{100, {{71, "Rheinkies | BetonwerkeGmbH-Hafenstraße 112 - 51143 Köln"}}},
                                    {112, {{72, "GaLaBau Nießen GmbH"}}},
                                    {124, {{72, "Ringstraße 5"}}},
                                    {136, {{71, "50667 Köln"}}}};
  const std::vector<Z> rheinkiesTeile = {{100, {{71, "Rheinkies"}, {118, "BetonwerkeGmbH-Hafenstraße 112 - 51143 Köln"}}},
                                         {112, {{72, "GaLaBau Nießen GmbH"}}},
                                         {124, {{72, "Ringstraße 5"}}},
                                         {136, {{71, "50667 Köln"}}}};
  const std::vector<Z> hoessl = {{100, {{71, "Fränkische TransportbetonHösslGmbH: Kieselbühl9:90765 Fürth Kaya Bau GmbH"}}},
                                 {112, {{72, "Industriestraße 5"}}},
                                 {124, {{71, "90762 Fürth"}}}};
  const std::vector<Z> hoesslZeile = {{100, {{71, "Fränkische TransportbetonHösslGmbH: Kieselbühl9:90765 Fürth"}}},
                                      {112, {{72, "Kaya Bau GmbH"}}},
                                      {124, {{72, "Industriestraße 5"}}},
                                      {136, {{71, "90762 Fürth"}}}};
  const std::vector<Z> eickhoff = {{100, {{71, "EickhoffAG · Hauptstr. 3 · 12345 Musterstadt"}}},
                                   {112, {{72, "Autohaus Meier GmbH"}}},
                                   {124, {{72, "Ringstraße 5"}}},
                                   {136, {{71, "54321 Beispielstadt"}}}};
  const std::vector<Z> ausrufezeichen = {{100, {{71, "Fränkische Transportbeton Höss! GmbH · Kieselbühl 9 · 90765 Fürth"}}},
                                         {112, {{72, "Kaya Bau GmbH"}}},
                                         {124, {{72, "Industriestraße 5"}}},
                                         {136, {{71, "90762 Fürth"}}}};
  const std::vector<Z> ohneTrenner = {{100, {{71, "Fränkische TransportbetonHösslGmbH Kieselbühl9 90765 Fürth"}}},
                                      {112, {{72, "Kaya Bau GmbH"}}},
                                      {124, {{72, "Industriestraße 5"}}},
                                      {136, {{71, "90762 Fürth"}}}};
  const std::vector<Z> ohneTrennerVorFenster = {{100, {{71, "Fränkische TransportbetonHösslGmbH Kieselbühl9 90765 Fürth Kaya Bau GmbH"}}},
                                                {112, {{72, "Industriestraße 5"}}},
                                                {124, {{71, "90762 Fürth"}}}};
  const Fall faelle[] = {
      // the return address read without separators: never the window's, the footer names the seller
      {"ohne Trenner", mitFuss(ohneTrenner, "Fränkische Transportbeton Hössl GmbH"), "Fränkische Transportbeton Hössl GmbH", "Kaya Bau GmbH"},
      {"ohne Trenner, Fenster dahinter", mitFuss(ohneTrennerVorFenster, "Fränkische Transportbeton Hössl GmbH"), "Fränkische Transportbeton Hössl GmbH", "Kaya Bau GmbH"},
      // a hyphen stuck to a word is part of the name, a separator stands between blanks
      {"Ergänzungsstrich", sb, "SB- und Portalwäsche Möllenkamp e.K.", "Autohaus Meier GmbH"},
      {"Ergänzungsstrich mit Fuß", mitFuss(sb, "SB- und Portalwäsche Möllenkamp e.K."), "SB- und Portalwäsche Möllenkamp e.K.",
       "Autohaus Meier GmbH"},
      // the name cut at a separator OCR read before the hyphen: the footer's name that begins with it
      {"Name abgeschnitten",
       mitFuss({{100, {{71, "SB - und Portalwäsche Möllenkamp e.K. : Marktallee 96 - 48165 Münster"}}}, sb[1], sb[2], sb[3]},
               "SB- und Portalwäsche Möllenkamp e.K."),
       "SB- und Portalwäsche Möllenkamp e.K.", "Autohaus Meier GmbH"},
      // the footer's legal name with VAT id and bank names the seller, never the window's name
      {"Fußname", mitFuss(rheinkies, "Rheinkies Betonwerke GmbH"), "Rheinkies Betonwerke GmbH", "GaLaBau Nießen GmbH"},
      {"Fußname, Absender in Teilen", mitFuss(rheinkiesTeile, "Rheinkies Betonwerke GmbH"), "Rheinkies Betonwerke GmbH",
       "GaLaBau Nießen GmbH"},
      // the colon behind a legal form read for the middle dot; the words run together are the footer's name
      {"Zusammengelaufen", mitFuss(hoessl, "Fränkische Transportbeton Hössl GmbH"), "Fränkische Transportbeton Hössl GmbH",
       "Kaya Bau GmbH"},
      {"Zusammengelaufen, Fenster darunter", mitFuss(hoesslZeile, "Fränkische Transportbeton Hössl GmbH"),
       "Fränkische Transportbeton Hössl GmbH", "Kaya Bau GmbH"},
      {"Rechtsform angeklebt", mitFuss(eickhoff, "Eickhoff AG"), "Eickhoff AG", "Autohaus Meier GmbH"},
      {"Ausrufezeichen für l", mitFuss(ausrufezeichen, "Fränkische Transportbeton Hössl GmbH"),
       "Fränkische Transportbeton Hössl GmbH", "Kaya Bau GmbH"},
      // the footer's fields parted by a dash OCR read for the middle dot
      {"Fußfelder mit Strich",
       mitFuss({{100, {{71, "Schnittpunkt - Am Markt 93 - 04109 Leipzig"}}}, sb[1], sb[2], sb[3]},
               "Schnittpunkt Coiffeur & Kosmetik GmbH - Geschäftsführerin Jana Roth"),
       "Schnittpunkt Coiffeur & Kosmetik GmbH", "Autohaus Meier GmbH"},
      // a print elsewhere that reads worse leaves the name as read
      {"schlechterer Druck im Fuß",
       mitFuss({{100, {{71, "Haller & Kollegen PartG mbB · Hauptstr. 3 · 12345 Musterstadt"}}}, sb[1], sb[2], sb[3]},
               "Haller& Kollegen PartG mbB"),
       "Haller & Kollegen PartG mbB", "Autohaus Meier GmbH"},
      // without a readable print elsewhere the name stays as read
      {"Rechtsform angeklebt ohne Fuß", eickhoff, "EickhoffAG", "Autohaus Meier GmbH"},
  };
  for (const Fall& f : faelle) {
    leser l = parteienAus(layout(f.zeilen, 90));
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
    if (l.felder.contains("verkaeufer.name")) {
      EXPECT_NE(l.felder.at("verkaeufer.name").guete, "sicher") << f.name;
    }
  }
}

// The one choice over the seller candidates: a block label or the buyer's own
// name is never the seller; the candidate with the most confirmations among
// the others takes its place, at equal evidence the one proposed first.
// On a scan a return address whose town OCR lost, its last separator ending
// the line, is no line of the window under it.
TEST(Parteien, OcrAbsenderzeileOhneOrt) {
  leser l = parteienAus(layout({{110, {{96, "Stahlhande! GmbH & C«Co. KG - Hafenstraße 31 -"}}},
                                {126, {{71, "Metallbau Schröder GmbH"}, {367, "Datum"}, {464, "11.09.2023"}}},
                                {138, {{71, "Hafenstraße 86"}}},
                                {150, {{71, "29525 Uelzen"}}}},
                               88));
  EXPECT_EQ(l.daten.kaeufer.name, "Metallbau Schröder GmbH");
  // Its first field alone, the rest of its line read as parts apart.
  leser geteilt = parteienAus(layout({{114, {{71, "Küchenwelt Versand GmbH - Gewerbepark"}, {341, "Süd 11 : 8033] München"}}},
                                      {130, {{71, "Immobilien Schulte GmbH"}}},
                                      {142, {{71, "Bahnhofstr. 139"}}},
                                      {156, {{71, "80331 München"}}}},
                                     88));
  EXPECT_EQ(geteilt.daten.kaeufer.name, "Immobilien Schulte GmbH");
}

TEST(Parteien, VerkaeuferWahlVerwirftLabelUndKaeufernamen) {
  leser l({});
  auto kandidat = [](std::string name, Nachweis n) {
    parteiKandidat k;
    k.rolle = "verkaeufer";
    k.partei.name = std::move(name);
    k.nachweis = std::move(n);
    return k;
  };
  const Nachweis briefkopf = {.regel = "briefkopf", .ort = Ort::Briefkopf, .zweifel = Zweifel::Rolle};
  const Nachweis fenster = {.regel = "absender", .ort = Ort::Absenderzeile};
  const Nachweis fuss = {.regel = "fuss", .ort = Ort::Fusszeile, .wiederholt = true};
  struct Fall {
    const char* name;
    std::string verkaeufer;
    std::vector<parteiKandidat> kandidaten;
    std::string erwartet;
  };
  const std::vector<Fall> faelle = {
      {"Lieferadresse als Name", "Lieferadresse",
       {kandidat("Lieferadresse", fenster), kandidat("Muster GmbH", briefkopf)}, "Muster GmbH"},
      {"Label mit Doppelpunkt", "Rechnung an:", {kandidat("Rechnung an:", fenster), kandidat("Muster GmbH", briefkopf)},
       "Muster GmbH"},
      {"Name des Käufers", "beispiel ag",
       {kandidat("beispiel ag", fenster), kandidat("Muster", briefkopf), kandidat("Muster GmbH", fuss)}, "Muster GmbH"},
      {"gleich belegt: der erste", "Beispiel AG",
       {kandidat("Muster", briefkopf), kandidat("Andere KG", briefkopf)}, "Muster"},
      {"die Rechtsperson hinter der Kurzform", "Beispiel AG",
       {kandidat("Muster", briefkopf), kandidat("Muster KG", briefkopf)}, "Muster KG"},
      {"ohne andere Kandidaten bleibt es", "Beispiel AG", {kandidat("Beispiel AG", fenster)}, "Beispiel AG"},
      {"gleich schwer: der genommene bleibt", "Muster GmbH",
       {kandidat("Muster GmbH", fenster), kandidat("Andere KG", {.regel = "fuss", .ort = Ort::Fusszeile})},
       "Muster GmbH"},
      {"schwerer ersetzt", "Muster GmbH", {kandidat("Muster GmbH", fenster), kandidat("Andere KG", fuss)}, "Andere KG"},
  };
  for (const Fall& f : faelle) {
    l.daten = {};
    l.felder.clear();
    l.daten.kaeufer.name = "Beispiel AG";
    l.daten.verkaeufer.name = f.verkaeufer;
    l.parteiKandidaten = f.kandidaten;
    l.verkaeuferWaehlen();
    EXPECT_EQ(l.daten.verkaeufer.name, f.erwartet) << f.name;
  }
}

// The imprint in the footer that prints one of the proposed names weighs for
// it: the letterhead's short brand gives way to the block named there.
TEST(Parteien, VerkaeuferWahlWiegtDenNamenImFuss) {
  std::vector<Z> seite = {
      {40, {{360, "NORDLICHT"}}},
      {60, {{360, "Nordlicht Leuchten GmbH"}}},
      {72, {{360, "Hafenweg 7"}}},
      {84, {{360, "24103 Kiel"}}},
      {800, {{60, "Nordlicht Leuchten GmbH · Amtsgericht Kiel HRB 4711"}}},
  };
  auto gewaehlt = [](const std::vector<Z>& zeilen) {
    leser l = test::leserAus(layout(zeilen));
    const Nachweis kopf = {.regel = "briefkopf", .ort = Ort::Briefkopf, .zweifel = Zweifel::Rolle};
    for (const auto& [name, zeile] : {std::pair<std::string, size_t>("NORDLICHT", 0), {"Nordlicht Leuchten GmbH", 3}}) {
      parteiKandidat k{.rolle = "verkaeufer", .z = &l.zeilen[zeile], .nachweis = kopf};
      k.partei.name = name;
      l.parteiKandidaten.push_back(k);
    }
    l.daten.verkaeufer.name = "NORDLICHT";
    l.verkaeuferWaehlen();
    return l.daten.verkaeufer.name;
  };
  EXPECT_EQ(gewaehlt(seite), "Nordlicht Leuchten GmbH");
  // Without the imprint the name with its legal form still names the legal
  // person behind the brand.
  seite.pop_back();
  EXPECT_EQ(gewaehlt(seite), "Nordlicht Leuchten GmbH");
}

// The buyer from every reader's proposal: never the seller's own name (nor
// a longer one holding it) or a block label; the customer number printed in
// a block weighs for it; two parties with addresses of the same weight leave
// the first "unsicher".
TEST(Parteien, KaeuferWahl) {
  const std::vector<Z> seite = {
      {100, {{57, "Alpha Handel GmbH"}}},
      {112, {{57, "Kundennr. 55120"}}},
      {124, {{57, "Ringstraße 5"}}},
      {300, {{57, "Beta Werke AG"}}},
  };
  const Nachweis fenster = {.regel = "fenster", .ort = Ort::Fenster};
  const Nachweis block = {.regel = "block", .labelRang = 1};
  struct Fall {
    const char* name;
    std::vector<std::tuple<std::string, size_t, Nachweis, bool>> kandidaten;  // name, line, evidence, address
    std::string erwartet;
    bool unsicher;
  };
  const std::vector<Fall> faelle = {
      {"Name des Verkäufers", {{"Muster GmbH", 3, fenster, true}, {"Beta Werke AG", 3, fenster, true}}, "Beta Werke AG",
       false},
      {"Briefkopf mit dem Namen des Verkäufers",
       {{"Muster GmbH Sanitärtechnik", 3, fenster, true}, {"Beta Werke AG", 3, fenster, true}}, "Beta Werke AG", false},
      {"Blocklabel", {{"Rechnung an:", 3, block, false}, {"Beta Werke AG", 3, fenster, true}}, "Beta Werke AG", false},
      {"Kundennummer im Block", {{"Beta Werke AG", 3, fenster, true}, {"Alpha Handel GmbH", 0, fenster, true}},
       "Alpha Handel GmbH", false},
      {"gleich schwer", {{"Beta Werke AG", 3, fenster, true}, {"Gamma KG", 3, block, true}}, "Beta Werke AG", true},
      {"ohne Anschrift keine Konkurrenz", {{"Beta Werke AG", 3, fenster, true}, {"Vertrag 17/25", 3, block, false}},
       "Beta Werke AG", false},
      {"derselbe Name zweimal gelesen", {{"Beta Werke AG", 3, fenster, true}, {"Köln Beta Werke AG", 3, block, true}},
       "Beta Werke AG", false},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(layout(seite));
    l.daten.verkaeufer.name = "Muster GmbH";
    l.daten.kundennummer = "55120";
    for (const auto& [name, zeile, n, anschrift] : f.kandidaten) {
      rechnung::Beteiligter p;
      p.name = name;
      if (anschrift) p.ort = "Köln";
      l.parteiSetzen("kaeufer", &l.zeilen[zeile], n, p);
    }
    l.kaeuferWaehlen();
    EXPECT_EQ(l.daten.kaeufer.name, f.erwartet) << f.name;
    EXPECT_EQ(l.felder["kaeufer.name"].guete == "unsicher", f.unsicher) << f.name;
  }
}

}  // namespace
}  // namespace zelto::erkennung
