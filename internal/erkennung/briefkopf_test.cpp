// The seller where the layout leaves doubt: the legal name against a brand,
// the imprint, the letterhead, the principal an invoice is issued for, and
// the rules that put a reading right afterwards.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"
#include "internal/erkennung/testhilfe_parteien.h"

namespace zelto::erkennung {
namespace {

using test::layout;
using test::T;
using test::Z;
using test::partei;
using test::parteienAus;
using test::status;

// A seller named by a brand takes the legal name the page prints with its
// legal form, where exactly one shares a word with the brand.
TEST(Parteien, RechtsnameStattMarke) {
  struct Fall {
    const char* fuss;
    std::string name;
  };
  const Fall faelle[] = {
      {"Lichtwerk Medien GmbH · Amtsgericht Köln", "Lichtwerk Medien GmbH"},
      {"Beispiel AG · Ringstraße 5", "Lichtwerk Fotografie"},
      {"Lichtwerk Medien GmbH · Lichtwerk Studio KG", "Lichtwerk Fotografie"},
      {"Druck: Nordlicht Druck GmbH", "Lichtwerk Fotografie"},
  };
  for (const Fall& f : faelle) {
    leser l = parteienAus(test::textseite({"Verkäufer:", "Lichtwerk Fotografie", "Hauptstr. 1", "12345 Musterstadt",
                                           "Käufer:", "Beispiel AG", "Ringstraße 5", "54321 Beispielstadt", f.fuss}));
    EXPECT_EQ(l.daten.verkaeufer.name, f.name) << f.fuss;
    EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG");
  }
  // The legal name in a sender line wrapped after its separator ("… GmbH ·").
  leser umbrochen = parteienAus(test::textseite({"Verkäufer:", "LICHTWERK", "Hauptstr. 1", "12345 Musterstadt", "Käufer:",
                                                 "Beispiel AG", "Ringstraße 5", "54321 Beispielstadt",
                                                 "Lichtwerk Medien GmbH ·", "Hauptstr. 1 · 12345 Musterstadt"}));
  EXPECT_EQ(umbrochen.daten.verkaeufer.name, "Lichtwerk Medien GmbH");
  // A footer's columns in small type stand closer than a line's word gap: the
  // legal form closes the name's cell, "& Co. KG" continues it.
  for (const auto& [teile, name] :
       {std::pair{std::vector<T>{{50, "Ingenieurbüro Demir & Lorenz PartG mbB"}, {288, "Partnerschaftsregister Hamburg"}},
                  "Ingenieurbüro Demir & Lorenz PartG mbB"},
        std::pair{std::vector<T>{{50, "Demir & Lorenz GmbH"}, {168, "& Co. KG"}}, "Demir & Lorenz GmbH & Co. KG"}}) {
    leser eng = parteienAus(layout({{100, {{50, "Verkäufer:"}}}, {114, {{50, "DEMIR & LORENZ"}}},
                                    {128, {{50, "Hauptstr. 1"}}}, {142, {{50, "12345 Musterstadt"}}},
                                    {170, {{50, "Käufer:"}}}, {184, {{50, "Beispiel AG"}}}, {198, {{50, "Ringstraße 5"}}},
                                    {212, {{50, "54321 Beispielstadt"}}}, {800, teile}}));
    EXPECT_EQ(eng.daten.verkaeufer.name, name);
  }
  // A brand in capitals, umlauts included, is the same words.
  leser l = parteienAus(test::textseite({"Verkäufer:", "MÜLLER HAUSTECHNIK", "Hauptstr. 1", "12345 Musterstadt", "Käufer:",
                                         "Beispiel AG", "Ringstraße 5", "54321 Beispielstadt",
                                         "Müller Haustechnik GmbH · Amtsgericht Ulm"}));
  EXPECT_EQ(l.daten.verkaeufer.name, "Müller Haustechnik GmbH");
  // The legal name once whole and once wrapped before the addition to its legal form, in either order.
  for (const auto& [erste, zweite] : {std::pair{"Lichtwerk Medien UG", "Lichtwerk Medien UG (haftungsbeschränkt)"},
                                      std::pair{"Lichtwerk Medien UG (haftungsbeschränkt)", "Lichtwerk Medien UG"}}) {
    leser w = parteienAus(test::textseite({"Verkäufer:", "Lichtwerk Fotografie", "Hauptstr. 1", "12345 Musterstadt",
                                           "Käufer:", "Beispiel AG", "Ringstraße 5", "54321 Beispielstadt", erste,
                                           "(haftungsbeschränkt)", zweite}));
    EXPECT_EQ(w.daten.verkaeufer.name, "Lichtwerk Medien UG (haftungsbeschränkt)") << erste;
  }
}

// The legal forms of companies from abroad make a legal name as the German
// ones do; their short forms in capitals only in capitals. An imprint may
// print name, street and town on one line parted by commas, and a brand may
// be the firm's web address read without its dot.
TEST(Parteien, RechtsnameMitRechtsformAusDemAusland) {
  struct Fall {
    const char* marke;
    const char* fuss;
    std::string name;
  };
  const Fall faelle[] = {
      {"Lichtwerk Fotografie", "Lichtwerk Media Ltd · London", "Lichtwerk Media Ltd"},
      {"Lichtwerk Fotografie", "Lichtwerk Media Limited · London", "Lichtwerk Media Limited"},
      {"Lichtwerk Fotografie", "Lichtwerk Media S.à r.l. · Luxembourg", "Lichtwerk Media S.à r.l."},
      {"Lichtwerk Fotografie", "Lichtwerk Media S.A.R.L. · Luxembourg", "Lichtwerk Media S.A.R.L."},
      {"Lichtwerk Fotografie", "Lichtwerk Media B.V. · Utrecht", "Lichtwerk Media B.V."},
      {"Lichtwerk Fotografie", "Lichtwerk Media Sp. z o.o. · Kraków", "Lichtwerk Media Sp. z o.o."},
      {"Lichtwerk Fotografie", "Lichtwerk Media s.r.o. · Brno", "Lichtwerk Media s.r.o."},
      {"Lichtwerk Fotografie", "Lichtwerk Media A/S · Aarhus", "Lichtwerk Media A/S"},
      {"Lichtwerk Fotografie", "Lichtwerk Media AB · Malmö", "Lichtwerk Media AB"},
      {"Lichtwerk Fotografie", "Lichtwerk Media Inc. · Boston", "Lichtwerk Media Inc."},
      {"lichtwerkde", "Lichtwerk Media S.A., 5 Rue Haute, L-2338 Luxembourg", "Lichtwerk Media S.A."},
      // A word that is a short form only in capitals, and a brand that merely begins with the name's word.
      {"Lichtwerk Fotografie", "Lichtwerk Angebote gültig ab · Malmö", "Lichtwerk Fotografie"},
      {"lichtwerkstatt", "Lichtwerk Media S.A., 5 Rue Haute, L-2338 Luxembourg", "lichtwerkstatt"},
  };
  for (const Fall& f : faelle) {
    leser l = parteienAus(test::textseite({"Verkäufer:", f.marke, "Hauptstr. 1", "12345 Musterstadt", "Käufer:",
                                           "Beispiel AG", "Ringstraße 5", "54321 Beispielstadt", f.fuss}));
    EXPECT_EQ(l.daten.verkaeufer.name, f.name) << f.fuss;
  }
}

// A letterhead printing its trade, street and town in one line above the
// window: the return address is the small line right over the window.
TEST(Parteien, BriefkopfzeileUeberDerAbsenderzeile) {
  auto klein = [](double y, double x, std::string text) {
    Z z{y, {{x, std::move(text)}}};
    return z;
  };
  std::vector<Z> seite = {
      klein(40, 57, "KRÜGER MALERBETRIEB"),
      klein(52, 57, "Meisterbetrieb · Gartenstraße 6 · 28195 Bremen"),
      klein(64, 57, "Tel. 0421 12345 · info@krueger.example"),
      klein(140, 57, "Krüger Malerbetrieb · Gartenstraße 6 · 28195 Bremen"),
      klein(155, 57, "Beispiel AG"),
      klein(167, 57, "Ring 3"),
      klein(179, 57, "54321 Köln"),
      klein(800, 57, "Krüger Malerbetrieb GmbH · Gartenstraße 6 · 28195 Bremen"),
  };
  leser l = parteienAus(layout(seite));
  EXPECT_EQ(l.daten.verkaeufer.name, "Krüger Malerbetrieb GmbH");
  EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Ring 3", "54321", "Köln", "DE"));
  // A labelled line further down ("Bauvorhaben: …, Am Markt 2, …") is no return address.
  seite[3] = klein(140, 57, "Bauvorhaben: Neubau Halle, Am Markt 2, 28195 Bremen");
  seite.erase(seite.begin() + 4, seite.end());
  leser bau = parteienAus(layout(seite));
  // The trade in it is no name: the letterhead's line above it is.
  EXPECT_EQ(bau.daten.verkaeufer.name, "KRÜGER MALERBETRIEB");
}

// A shop's brand that shares no word with its legal name: the footer's
// imprint gives the name only where it is the one legal name there and the
// footer proves it the seller's (VAT id, tax number, IBAN).
TEST(Parteien, RechtsnameAusDemImpressum) {
  struct Fall {
    std::vector<Z> fuss;
    std::string name;
  };
  const Fall faelle[] = {
      {{{790, {{57, "Fuchs Versandhandel GmbH"}, {300, "IBAN DE89 3704 0044 0532 0130 00"}}}}, "Fuchs Versandhandel GmbH"},
      {{{790, {{57, "Hofladen Wendt e.K. · Inh. Tobias Wendt"}, {300, "USt-IdNr. DE123456789"}}}}, "Hofladen Wendt e.K."},
      // No proof in the footer, two legal names, or the name in running text: the brand stays.
      {{{790, {{57, "Fuchs Versandhandel GmbH"}, {300, "www.buerofuchs.example"}}}}, "bürofuchs"},
      {{{780, {{57, "Fuchs Versandhandel GmbH"}, {300, "Nordpack Logistik GmbH"}}},
        {790, {{57, "Hauptstr. 1"}, {300, "IBAN DE89 3704 0044 0532 0130 00"}}}},
       "bürofuchs"},
      {{{500, {{57, "Fuchs Versandhandel GmbH"}}}, {790, {{300, "IBAN DE89 3704 0044 0532 0130 00"}}}}, "bürofuchs"},
  };
  for (const Fall& f : faelle) {
    std::vector<Z> seite = {{140, {{57, "bürofuchs · Postfach 12 · 28195 Bremen"}}},
                            {155, {{57, "Beispiel AG"}}},
                            {167, {{57, "Ring 3"}}},
                            {179, {{57, "54321 Köln"}}}};
    seite.insert(seite.end(), f.fuss.begin(), f.fuss.end());
    leser l = parteienAus(layout(seite));
    EXPECT_EQ(l.daten.verkaeufer.name, f.name) << f.fuss.front().teile.front().text;
    EXPECT_EQ(l.felder.at("verkaeufer.name").guete, "wahrscheinlich");
    EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG");
  }
}

// A letterhead that names no firm (a brand beside the firm's street and
// town, billing and delivery address side by side): the name is the legal
// name opening a line of the footer that proves it the seller's; a bank's
// name beside it is none, and a footer without that proof gives none.
TEST(Parteien, NameNurImImpressum) {
  struct Fall {
    std::vector<Z> fuss;
    std::string name;
  };
  const Fall faelle[] = {
      {{{790, {{57, "Sonnenberg Getränke GmbH"}, {250, "USt-IdNr. DE123456789"}, {400, "Commerzbank AG"}}},
        {798, {{57, "Gartenstraße 101 · 70173 Stuttgart"}, {400, "IBAN DE89 3704 0044 0532 0130 00"}}}},
       "Sonnenberg Getränke GmbH"},
      {{{790, {{57, "Gartenstraße 101 · 70173 Stuttgart"}, {400, "Commerzbank AG"}}},
        {798, {{400, "IBAN DE89 3704 0044 0532 0130 00"}}}},
       ""},
      {{{790, {{57, "Sonnenberg Getränke GmbH"}, {250, "www.officeshop24.example"}}}}, ""},
  };
  for (const Fall& f : faelle) {
    std::vector<Z> seite = {{50, {{472, "Gartenstraße 101"}}},
                            {58, {{71, "officeshop24"}, {478, "70173 Stuttgart"}}},
                            {150, {{71, "RECHNUNGSADRESSE"}, {247, "LIEFERADRESSE"}}},
                            {162, {{71, "Beispiel AG"}, {247, "Beispiel AG"}}},
                            {174, {{71, "Einkauf"}, {247, "z. Hd. Tobias Wendt"}}},
                            {186, {{71, "Ring 3"}, {247, "Lager 2"}}},
                            {198, {{71, "54321 Köln"}, {247, "54321 Köln"}}},
                            {240, {{71, "Rechnung"}}},
                            {256, {{71, "Rechnungsnummer"}, {180, "2024123456"}}}};
    seite.insert(seite.end(), f.fuss.begin(), f.fuss.end());
    leser l = parteienAus(layout(seite));
    EXPECT_EQ(l.daten.verkaeufer.name, f.name) << f.fuss.front().teile.front().text;
    EXPECT_EQ(l.daten.kaeufer.name, "Beispiel AG");
    if (!f.name.empty()) {
      EXPECT_EQ(l.felder.at("verkaeufer.name").guete, "wahrscheinlich");
    }
  }
}

TEST(Parteien, NameAusDemBriefkopf) {
  // A freelancer's name in large type at the top, no sender line: the seller
  // is that name, marked uncertain. Large text further down is no letterhead.
  auto seite = [](double yGross, const char* gross) {
    Json s = test::layoutSeite({{yGross, {{71, gross}}},
                                {90, {{71, "Übersetzungen"}}},
                                {140, {{71, "Getränkemarkt Busch e.K."}}},
                                {152, {{71, "Industriestraße 27"}}},
                                {164, {{71, "90402 Nürnberg"}}},
                                {400, {{71, "Vielen Dank für den Auftrag."}}}});
    s["zeilen"][0]["h"] = 20;
    return test::modell(Json({{"seiten", {s}}}).dump());
  };
  leser oben = parteienAus(seite(60, "Miriam Schäfer"));
  EXPECT_EQ(oben.daten.verkaeufer.name, "Miriam Schäfer");
  EXPECT_EQ(oben.felder.at("verkaeufer.name").guete, "unsicher");
  EXPECT_EQ(oben.daten.kaeufer.name, "Getränkemarkt Busch e.K.");
  EXPECT_EQ(parteienAus(seite(300, "Miriam Schäfer")).daten.verkaeufer.name, "");
  EXPECT_EQ(parteienAus(seite(60, "Rechnung")).daten.verkaeufer.name, "");
  // The large name's first cell, not the small lines of a column beside it on the same line.
  Json s = test::layoutSeite({{60, {{71, "MIRIAM SCHÄFER"}, {380, "Dipl.-Übers. Jana Roth"}}},
                              {140, {{71, "Getränkemarkt Busch e.K."}}},
                              {152, {{71, "Industriestraße 27"}}},
                              {164, {{71, "90402 Nürnberg"}}}});
  s["zeilen"][0]["h"] = 20;
  EXPECT_EQ(parteienAus(test::modell(Json({{"seiten", {s}}}).dump())).daten.verkaeufer.name, "MIRIAM SCHÄFER");
}

TEST(Parteien, BriefkopfAufDemScan) {
  // OCR measures a letterhead lower against the body text than a text layer
  // does: a third above the usual height marks it there, not in a text layer.
  auto seite = [](std::optional<int> g, double hoehe) {
    Json s = test::layoutSeite({{60, {{71, "Miriam Schäfer"}}},
                                {140, {{71, "Getränkemarkt Busch e.K."}}},
                                {152, {{71, "Industriestraße 27"}}},
                                {164, {{71, "90402 Nürnberg"}}}},
                               1, g);
    s["zeilen"][0]["h"] = hoehe;
    return test::modell(Json({{"seiten", {s}}}).dump());
  };
  const double ueblich = test::layoutSeite({{60, {{71, "x"}}}})["zeilen"][0]["h"].get<double>();
  EXPECT_EQ(parteienAus(seite(90, 1.35 * ueblich)).daten.verkaeufer.name, "Miriam Schäfer");
  EXPECT_EQ(parteienAus(seite(std::nullopt, 1.35 * ueblich)).daten.verkaeufer.name, "");
  EXPECT_EQ(parteienAus(seite(90, 1.2 * ueblich)).daten.verkaeufer.name, "");

  // A name wrapped onto a second line of the large type, a line of the small
  // column beside it between them: OCR's heights differ by a fifth.
  auto umbruch = [&](std::optional<int> g) {
    Json s = test::layoutSeite({{60, {{71, "Brandt &"}}},
                                {69, {{213, "USt-ID: DE788156052"}}},
                                {77, {{71, "Söhne GmbH"}}},
                                {140, {{71, "Getränkemarkt Busch e.K."}}},
                                {152, {{71, "Industriestraße 27"}}},
                                {164, {{71, "90402 Nürnberg"}}},
                                {400, {{71, "Vielen Dank für den Auftrag."}}},
                                {412, {{71, "Mit freundlichen Grüßen"}}}},
                               1, g);
    s["zeilen"][0]["h"] = 1.6 * ueblich;
    s["zeilen"][1]["h"] = 1.3 * ueblich;
    s["zeilen"][2]["h"] = 1.3 * ueblich;
    return test::modell(Json({{"seiten", {s}}}).dump());
  };
  EXPECT_EQ(parteienAus(umbruch(90)).daten.verkaeufer.name, "Brandt & Söhne GmbH");
  EXPECT_EQ(parteienAus(umbruch(std::nullopt)).daten.verkaeufer.name, "Brandt &");

  // Its second line measured a little higher than the first by OCR is still
  // the same type: the name begins on the first; clearly larger, it is the name.
  auto zweite = [&](double faktor, double erste = 1.5) {
    Json s = test::layoutSeite({{60, {{71, "Studio Brandt"}}},
                                {77, {{71, "Kommunikationsdesign"}}},
                                {140, {{71, "Getränkemarkt Busch e.K."}}},
                                {152, {{71, "Industriestraße 27"}}},
                                {164, {{71, "90402 Nürnberg"}}}},
                               1, 90);
    s["zeilen"][0]["h"] = erste * ueblich;
    s["zeilen"][1]["h"] = faktor * 1.5 * ueblich;
    return test::modell(Json({{"seiten", {s}}}).dump());
  };
  EXPECT_EQ(parteienAus(zweite(1.05)).daten.verkaeufer.name, "Studio Brandt Kommunikationsdesign");
  EXPECT_EQ(parteienAus(zweite(1.5)).daten.verkaeufer.name, "Kommunikationsdesign");
  // The first line just under the letterhead's bound, the second above it.
  EXPECT_EQ(parteienAus(zweite(0.9, 1.25)).daten.verkaeufer.name, "Studio Brandt Kommunikationsdesign");
}

TEST(Parteien, BriefkopfAlsAnschriftsblock) {
  // Without a sender line the letterhead's address block is the seller's:
  // stacked above the window in the same column, or right of the page's
  // middle beside it. The trade under the name is its addition.
  const rechnung::Beteiligter maria = partei("Maria Beispiel", "Hauptstraße 5", "12345", "Berlin", "DE", "Grafikdesign");
  const rechnung::Beteiligter kunde = partei("Kunde AG", "Ring 3", "54321", "Köln", "DE");
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
  };
  const Fall faelle[] = {
      {"darüber",
       {{60, {{57, "Maria Beispiel"}}},
        {72, {{57, "Grafikdesign"}}},
        {84, {{57, "Hauptstraße 5"}}},
        {96, {{57, "12345 Berlin"}}},
        {150, {{57, "Kunde AG"}}},
        {162, {{57, "Ring 3"}}},
        {174, {{57, "54321 Köln"}}}}},
      {"daneben",
       {{150, {{57, "Kunde AG"}, {380, "Maria Beispiel"}}},
        {162, {{57, "Ring 3"}, {380, "Grafikdesign"}}},
        {174, {{57, "54321 Köln"}, {380, "Hauptstraße 5"}}},
        {186, {{380, "12345 Berlin"}}},
        {198, {{380, "Tel. 030 123456"}}}}},
  };
  for (const auto& f : faelle) {
    leser l = parteienAus(layout(f.zeilen));
    EXPECT_EQ(l.daten.verkaeufer, maria) << f.name;
    EXPECT_EQ(l.felder.at("verkaeufer.name").guete, "unsicher") << f.name;
    EXPECT_EQ(l.daten.kaeufer, kunde) << f.name;
  }
  // A practice in the buyer's own town, at another street, is still the seller;
  // the buyer's own address beside the window is not.
  for (const auto& [strasse, name] : {std::pair{"Hauptstraße 5", "Maria Beispiel"}, std::pair{"Ring 3", ""}}) {
    leser l = parteienAus(layout({{150, {{57, "Kunde AG"}, {380, "Maria Beispiel"}}},
                                  {162, {{57, "Ring 3"}, {380, "Grafikdesign"}}},
                                  {174, {{57, "12345 Berlin"}, {380, strasse}}},
                                  {186, {{380, "12345 Berlin"}}}}));
    EXPECT_EQ(l.daten.verkaeufer.name, name) << strasse;
    EXPECT_EQ(l.daten.kaeufer.name, "Kunde AG") << strasse;
  }
  // Set flush right: the lines share their right edge, not their left one.
  auto rechts = [](double y, std::string text) { return Z{y, {{550 - 6.0 * static_cast<double>(text.size()), text}}}; };
  leser l = parteienAus(layout({rechts(60, "Beispiel Elektronik GmbH"), rechts(72, "Hauptstraße 5"),
                                rechts(84, "12345 Berlin"), {150, {{57, "Kunde AG"}}}, {162, {{57, "Ring 3"}}},
                                {174, {{57, "54321 Köln"}}}}));
  EXPECT_EQ(l.daten.verkaeufer, partei("Beispiel Elektronik GmbH", "Hauptstraße 5", "12345", "Berlin", "DE"));
  EXPECT_EQ(l.daten.kaeufer, kunde);
  // A name in capitals wrapped onto a second line in capitals is one name; a
  // line set otherwise under it is its addition.
  for (const auto& [zweite, name, zusatz] :
       {std::tuple{"WESTHAUSEN", "NORD TANKSTELLE WESTHAUSEN", ""},
        std::tuple{"Meisterbetrieb", "NORD TANKSTELLE", "Meisterbetrieb"}}) {
    leser v = parteienAus(layout({{150, {{57, "Kunde AG"}, {380, "NORD TANKSTELLE"}}},
                                  {162, {{57, "Ring 3"}, {380, zweite}}},
                                  {174, {{57, "54321 Köln"}, {380, "Hauptstraße 5"}}},
                                  {186, {{380, "12345 Berlin"}}}}));
    EXPECT_EQ(v.daten.verkaeufer.name, name) << zweite;
    EXPECT_EQ(v.daten.verkaeufer.zusatz, zusatz) << zweite;
  }
}

// A till's receipt: its head centred on the page, the name split into two
// parts, no window; the seller. Lines of another middle end the block.
TEST(Parteien, ZentrierterKopfEinesKassenbons) {
  auto mittig = [](double y, std::vector<std::string> teile) {
    double breite = 0;
    for (const auto& t : teile) breite += 6.0 * static_cast<double>(t.size()) + 6;
    double x = 595.3 / 2 - (breite - 6) / 2;
    Z z{y, {}};
    for (const auto& t : teile) {
      z.teile.push_back({x, t});
      x += 6.0 * static_cast<double>(t.size()) + 6;
    }
    return z;
  };
  leser l = parteienAus(layout({{30, {{57, "Kassenbeleg"}}}, mittig(42, {"Tankstelle Brandt", "e.K."}),
                                mittig(54, {"Gartenstraße 53"}), mittig(66, {"29525 Uelzen"}),
                                mittig(78, {"USt-IdNr. DE126256518"}), {100, {{200, "Diesel"}, {370, "87,44 A"}}}}));
  EXPECT_EQ(l.daten.verkaeufer.name, "Tankstelle Brandt e.K.");
  EXPECT_EQ(l.daten.verkaeufer.strasse, "Gartenstraße 53");
  EXPECT_EQ(l.felder.at("verkaeufer.name").guete, "unsicher");
  EXPECT_EQ(l.daten.kaeufer.name, "");
}

// A till receipt scanned on an A4 sheet fills a narrow column at its left,
// and OCR read its fixed-pitch print word by word: its head is centred in
// that column (the seller's letterhead, never the buyer), the footer's legal
// name the seller's.
TEST(Parteien, KassenbonAufGroessererSeite) {
  auto wortweise = [](double y, std::string_view text, std::optional<double> achse) {
    std::vector<std::string> woerter;
    for (size_t ab = 0; ab <= text.size();) {
      const size_t bis = std::min(text.find(' ', ab), text.size());
      woerter.emplace_back(text.substr(ab, bis - ab));
      ab = bis + 1;
    }
    double breite = 0;
    for (const auto& w : woerter) breite += 6.0 * static_cast<double>(w.size()) + 5;
    double x = achse ? *achse - (breite - 5) / 2 : 10;
    Z z{y, {}};
    for (const auto& w : woerter) {
      z.teile.push_back({x, w});
      x += 6.0 * static_cast<double>(w.size()) + 5;
    }
    return z;
  };
  for (const double achse : {110.0, 595.3 / 2}) {
    const std::vector<Z> zeilen = {
        wortweise(20, "MUSTER-FARBEN", achse),         wortweise(32, "Abholmarkt Musterstadt", achse),
        wortweise(44, "Gewerbestraße 6", achse),       wortweise(56, "12345 Musterstadt", achse),
        wortweise(68, "USt-IdNr. DE123456789", achse), wortweise(90, "RECHNUNG", std::nullopt),
        wortweise(102, "Kd.-Nr.: 89990", std::nullopt), wortweise(114, "Beispiel Maler e.K.", std::nullopt),
        wortweise(140, "Tiefgrund 6 Eimer 264,18 A", std::nullopt),
        wortweise(360, "Muster-Farben GmbH & Co. KG", achse), wortweise(372, "Amtsgericht Musterstadt HRA 1234", achse),
        wortweise(384, "IBAN DE02 1203 0000 0000 2020 51", achse)};
    leser l = parteienAus(layout(zeilen, 90));
    EXPECT_EQ(l.daten.verkaeufer.name, "Muster-Farben GmbH & Co. KG") << achse;
  }
}

// A company's name in large type wrapped over two lines in a narrow box,
// the sender's address in small type beside it: the whole name; a second
// large line far below or at another left edge is not part of it.
TEST(Parteien, NameAusDemBriefkopfUeberZweiZeilen) {
  struct Fall {
    const char* name;
    double y2, x2;
    std::string soll;
  };
  const Fall faelle[] = {
      {"umbrochen", 76.5, 71, "Rheinland Papier OHG"},
      {"zu weit darunter", 100, 71, "Rheinland"},
      {"andere Kante", 76.5, 120, "Rheinland"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Json s = test::layoutSeite({{50.2, {{210, "Schillerplatz 88"}}},
                                {57.7, {{71, "Rheinland"}, {210, "44135 Dortmund"}}},
                                {69.7, {{210, "USt-ID: DE607335984"}}},
                                {f.y2, {{f.x2, "Papier OHG"}}},
                                {160, {{71, "Brauerei Hartmann AG"}}},
                                {171, {{71, "Mühlenweg 54"}}},
                                {182, {{71, "01067 Dresden"}}},
                                {400, {{71, "Vielen Dank für den Auftrag."}}}});
    s["zeilen"][1]["h"] = 16;
    s["zeilen"][3]["h"] = 16;
    leser l = parteienAus(test::modell(Json({{"seiten", {s}}}).dump()));
    EXPECT_EQ(l.daten.verkaeufer.name, f.soll);
    EXPECT_EQ(l.daten.kaeufer.name, "Brauerei Hartmann AG");
  }
}

// Two unlabelled blocks, the letterhead at the left and the window at the
// right: the footer naming the left one makes it the seller; without that
// evidence the places decide as before.
TEST(Parteien, FensterRechtsNurMitBeleg) {
  const std::vector<Z> kopf = {
      {54, {{71, "Muster GmbH"}}},
      {66, {{71, "Hauptstr. 1"}}},
      {78, {{71, "12345 Musterstadt"}}},
      {90, {{71, "Telefon 0123 4567-0"}, {312, "Beispiel AG"}}},
      {102, {{312, "Ringstraße 5"}}},
      {114, {{312, "54321 Beispielstadt"}}},
  };
  std::vector<Z> mitFuss = kopf;
  mitFuss.push_back({800, {{71, "Muster GmbH · Sitz Musterstadt · Amtsgericht Musterstadt HRB 4711"}}});
  leser l = parteienAus(layout(mitFuss));
  EXPECT_EQ(l.daten.verkaeufer, partei("Muster GmbH", "Hauptstr. 1", "12345", "Musterstadt", "DE"));
  EXPECT_EQ(l.daten.kaeufer, partei("Beispiel AG", "Ringstraße 5", "54321", "Beispielstadt", "DE"));
  EXPECT_EQ(l.felder.at("verkaeufer.name").guete, "wahrscheinlich");
  EXPECT_EQ(l.felder.at("kaeufer.name").guete, "unsicher");

  leser ohne = parteienAus(layout(kopf));
  EXPECT_EQ(ohne.daten.verkaeufer.name, "Beispiel AG");
  EXPECT_EQ(ohne.daten.kaeufer.name, "Muster GmbH");
  EXPECT_EQ(ohne.felder.at("verkaeufer.name").guete, "unsicher");
}

// A letterhead set flush right with the firm's name and its trade on a small
// line above or below it: the trade is no name. The return address over the
// window names only the trade; the name is the letterhead's line beside it,
// or the imprint's in the footer.
TEST(Parteien, BerufIstKeinName) {
  auto rechts = [](double y, std::string text) { return Z{y, {{550 - 6.0 * static_cast<double>(text.size()), text}}}; };
  const Z kunde1{150, {{57, "Kunde AG"}}}, kunde2{162, {{57, "Ring 3"}}}, kunde3{174, {{57, "54321 Köln"}}};
  struct Fall {
    const char* name;
    std::vector<Z> zeilen;
    std::string soll, zusatz;
  };
  const Fall faelle[] = {
      {"Block, Beruf darüber",
       {rechts(50, "Schornsteinfegermeister"), rechts(62, "Thomas Berger"), rechts(74, "Lindenweg 4"),
        rechts(86, "12345 Musterstadt"), kunde1, kunde2, kunde3},
       "Thomas Berger", "Schornsteinfegermeister"},
      {"Absenderzeile, Name darüber",
       {rechts(40, "Berger GmbH"), rechts(52, "Schornsteinfegerbetrieb"),
        {138, {{57, "Schornsteinfegerbetrieb · Lindenweg 4 · 12345 Musterstadt"}}}, kunde1, kunde2, kunde3},
       "Berger GmbH", "Schornsteinfegerbetrieb"},
      {"Absenderzeile, Name darunter",
       {rechts(40, "Steuerberater"), rechts(52, "Dr. Anna Vogt"),
        {138, {{57, "Steuerberater · Lindenweg 4 · 12345 Musterstadt"}}}, kunde1, kunde2, kunde3},
       "Dr. Anna Vogt", "Steuerberater"},
      {"Absenderzeile, Name im Fuß",
       {rechts(40, "Zahntechnisches Labor"), {138, {{57, "Zahntechnisches Labor · Lindenweg 4 · 12345 Musterstadt"}}},
        kunde1, kunde2, kunde3, {790, {{57, "Dental Hahn GmbH"}, {300, "USt-IdNr. DE123456789"}}}},
       "Dental Hahn GmbH", ""},
  };
  for (const Fall& f : faelle) {
    leser l = parteienAus(layout(f.zeilen));
    EXPECT_EQ(l.daten.verkaeufer.name, f.soll) << f.name << l.felder["verkaeufer.name"].hinweis;
    if (!f.zusatz.empty()) {
      EXPECT_EQ(l.daten.verkaeufer.zusatz, f.zusatz) << f.name;
    }
    EXPECT_EQ(l.daten.kaeufer.name, "Kunde AG") << f.name;
  }
  // A brand that carries the trade in its name stays the name.
  leser marke = parteienAus(layout({{138, {{57, "Elektro Hahn Meisterbetrieb · Lindenweg 4 · 12345 Musterstadt"}}},
                                    kunde1, kunde2, kunde3}));
  EXPECT_EQ(marke.daten.verkaeufer.name, "Elektro Hahn Meisterbetrieb");
}

// An invoice issued in the name and for the account of another: the
// principal named in that sentence is the seller, with the VAT id and the
// address the sentence gives, not the letterhead's firm; a sentence that
// names no business leaves the seller alone.
TEST(Parteien, ImNamenUndFuerRechnungEinesAnderen) {
  struct Fall {
    const char* name;
    std::vector<std::string_view> satz;
    std::string verkaeufer, ustIdNr, ort;
  };
  const Fall faelle[] = {
      {"Kommission, der Satz umbrochen",
       {"Wir berechnen Ihnen im Namen und für Rechnung der Eigentümerin Hansen Logistik AG,",
        "Rosenallee 13, 01067 Dresden, USt-IdNr. DE149052912, die folgenden Waren:"},
       "Hansen Logistik AG", "DE149052912", "Dresden"},
      {"Hausverwaltung für eine GbR ohne Anschrift",
       {"Die Abrechnung erfolgt im Namen und für Rechnung der Eigentümergemeinschaft Lindenweg 4 GbR, USt-IdNr. DE 136 695 976."},
       "Eigentümergemeinschaft Lindenweg 4 GbR", "DE136695976", ""},
      {"die Anschrift ohne Komma hinter dem Namen",
       {"Verkauf im Namen und für Rechnung von Brandt GmbH & Co. KG Am Markt 3, 20095 Hamburg (USt-IdNr. DE136695976)."},
       "Brandt GmbH & Co. KG", "DE136695976", "Hamburg"},
      {"durchlaufende Posten, kein Verkäufer",
       {"Prüfungsgebühren werden im Namen und für Rechnung des Fahrschülers verauslagt (durchlaufende Posten)."},
       "Gerber Werkzeuge GmbH", "DE143136367", "Bremen"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::vector<Z> zeilen = {{150, {{57, "Gerber Werkzeuge GmbH · Industriestraße 23 · 28195 Bremen"}}},
                             {165, {{57, "Autohaus Meier GmbH"}}},
                             {177, {{57, "Am Ring 5"}}},
                             {189, {{57, "50667 Köln"}}},
                             {220, {{57, "Rechnung Nr. K-2024-217"}}}};
    double y = 230;
    for (std::string_view t : f.satz) zeilen.push_back({y += 12, {{50, std::string(t)}}});
    zeilen.push_back({800, {{50, "Gerber Werkzeuge GmbH · Industriestraße 23 · 28195 Bremen"}, {400, "USt-IdNr. DE143136367"}}});
    leser l = parteienAus(layout(zeilen));
    l.kennungenLesen();
    l.vertretenerVerkaeufer();
    l.angabenWaehlen();
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer);
    EXPECT_EQ(l.daten.verkaeufer.ustIdNr, f.ustIdNr);
    EXPECT_EQ(l.daten.verkaeufer.ort, f.ort);
    EXPECT_EQ(l.daten.kaeufer.name, "Autohaus Meier GmbH");
    if (f.verkaeufer != "Gerber Werkzeuge GmbH") {
      EXPECT_EQ(l.felder.at("verkaeufer.name").guete, "wahrscheinlich");
      EXPECT_NE(l.felder.at("verkaeufer.name").hinweis.find("Gerber Werkzeuge GmbH"), std::string::npos);
      EXPECT_EQ(l.felder.contains("verkaeufer.anschrift"), !f.ort.empty());
    }
  }
}

// Recorded from scans: the letterhead over a window without a return
// address comes within the reach of the window's lines.
TEST(Parteien, OcrBriefkopfUeberDemFenster) {
  struct Fall {
    std::string_view name;
    std::vector<std::tuple<double, double, std::string_view>> zeilen;  // y, height, text at x = 72
    std::string_view kaeufer;
  };
  const Fall faelle[] = {
      {"größere Schrift", {{58, 16.7, "Hofmann Stahlbau AG"}, {110, 9.4, "Praxis Dr. Lange"}, {122, 9.4, "Gartenstraße 16"}, {133, 9.2, "50667 Köln"}},
       "Praxis Dr. Lange"},
      {"Zeile der Gewerke",
       {{67, 9.0, "Kabel - Leitungen - Installationsmaterial"}, {112, 14.9, "Getränkemarkt Busch e.K."}, {123, 15.1, "Mühlenweg 113"}, {134, 8.7, "80331 München"}},
       "Getränkemarkt Busch e.K."},
      // a name in bold type right over its street stays the window's
      {"fetter Name", {{110, 16.0, "Praxis Dr. Lange"}, {122, 9.4, "Gartenstraße 16"}, {133, 9.2, "50667 Köln"}}, "Praxis Dr. Lange"},
  };
  for (const Fall& f : faelle) {
    Json zeilen = Json::array();
    for (const auto& [y, h, text] : f.zeilen) {
      zeilen.push_back({{"y", y}, {"h", h}, {"g", 90},
                        {"teile", Json::array({{{"x", 72}, {"b", 6.0 * static_cast<double>(text.size())}, {"text", text}, {"g", 90}}})}});
    }
    leser l = parteienAus(test::modell(
        Json({{"seiten", {{{"nr", 1}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", "ocr"}, {"zeilen", zeilen}}}}}).dump()));
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
  }
}

TEST(Parteien, OcrStoerzeichenNachDerRechtsform) {
  struct Fall {
    std::string_view gelesen;
    std::string_view name;
  };
  const Fall faelle[] = {
      {"Landhaus Kramer GmbH .", "Landhaus Kramer GmbH"},
      {"Mineralöle Heinsen GmbH & Co. KG,", "Mineralöle Heinsen GmbH & Co. KG"},
      {"Hansen Logistik AG.;", "Hansen Logistik AG"},
      {"Vogel Gartenbau GmbH & Co. KG...", "Vogel Gartenbau GmbH & Co. KG"},
      {"Getränkemarkt Busch e.K..", "Getränkemarkt Busch e.K."},
      // the closing dot of a form written with dots read as a comma
      {"Sportverein Blau-Weiß e.V,", "Sportverein Blau-Weiß e.V."},
      {"- Hotel Sonnenhof GmbH", "Hotel Sonnenhof GmbH"},
      {"\"Autohaus Meier GmbH & Co. KG", "Autohaus Meier GmbH & Co. KG"},
      // a quoted brand keeps its quotes
      {"\"Zur Linde\" Gasthaus GmbH", "\"Zur Linde\" Gasthaus GmbH"},
      // the dots of the legal form itself stay
      {"Getränkemarkt Busch e.K.", "Getränkemarkt Busch e.K."},
      {"Kanzlei Roth und Partner mbB.", "Kanzlei Roth und Partner mbB."},
      // punctuation after a name without a legal form is not a speck of one
      {"Praxis Dr. Lange,", "Praxis Dr. Lange,"},
  };
  for (const Fall& f : faelle) {
    leser l = parteienAus(layout({{100, {{50, "Muster GmbH · Hauptstr. 1 · 12345 Musterstadt"}}},
                                  {112, {{50, std::string(f.gelesen)}}},
                                  {124, {{50, "Ringstraße 5"}}},
                                  {136, {{50, "54321 Beispielstadt"}}}},
                                 90));
    EXPECT_EQ(l.daten.kaeufer.name, f.name) << f.gelesen;
    EXPECT_EQ(l.felder.at("kaeufer.name").guete, f.gelesen == f.name ? "wahrscheinlich" : "unsicher") << f.gelesen;
  }
  // The legal name in the footer, for the brand over the window.
  leser fuss = parteienAus(layout({{100, {{50, "Schreinerei Albers · Hauptstr. 1 · 12345 Musterstadt"}}},
                                   {112, {{50, "Beispiel AG"}}},
                                   {124, {{50, "Ringstraße 5"}}},
                                   {136, {{50, "54321 Beispielstadt"}}},
                                   {790, {{50, "Schreinerei Albers GmbH."}, {250, "USt-IdNr. DE123456789"}}}},
                                  90));
  EXPECT_EQ(fuss.daten.verkaeufer.name, "Schreinerei Albers GmbH");
  EXPECT_EQ(fuss.felder.at("verkaeufer.name").guete, "unsicher");
}

// A letterhead's legal form whose last word OCR read as a piece of its own
// beside the name ("… GmbH & Co." | "KG"): the word completes the name.
TEST(Parteien, RechtsformAllein) {
  // The legal form's last word in a piece of its own beside the name.
  Json zeilen = Json::array();
  auto teil = [](double x, std::string_view text) {
    return Json{{"x", x}, {"b", 6.0 * static_cast<double>(text.size())}, {"text", text}, {"g", 90}};
  };
  zeilen.push_back({{"y", 58}, {"h", 18}, {"g", 90},
                    {"teile", Json::array({teil(71, "Vogel Gartenbau GmbH & Co."), teil(346, "KG"), teil(481, "94109 Leipzig")})}});
  for (int i = 0; i < 6; ++i) {
    zeilen.push_back({{"y", 300 + 14 * i}, {"h", 10}, {"g", 90}, {"teile", Json::array({teil(72, "Wir berechnen Ihnen")})}});
  }
  leser geteilt = parteienAus(test::modell(
      Json({{"seiten", {{{"nr", 1}, {"breite", 595.3}, {"hoehe", 841.9}, {"quelle", "ocr"}, {"zeilen", zeilen}}}}}).dump()));
  EXPECT_EQ(geteilt.daten.verkaeufer.name, "Vogel Gartenbau GmbH & Co. KG");
  EXPECT_EQ(geteilt.felder.at("verkaeufer.name").guete, "unsicher");
}

// A line set word by word: parts a word's gap apart (as centred or justified
// text comes out), starting at x, or centred on the page where x < 0.
Z wortweise(double y, double x, const std::vector<std::string>& woerter, double luecke = 4) {
  double breite = -luecke;
  for (const auto& w : woerter) breite += 6.0 * static_cast<double>(w.size()) + luecke;
  if (x < 0) x = 595.3 / 2 - breite / 2;
  Z z{y, {}};
  for (const auto& w : woerter) {
    z.teile.push_back({x, w});
    x += 6.0 * static_cast<double>(w.size()) + luecke;
  }
  return z;
}

// The head of a till receipt made out to a business customer: the brand and
// the branch's address centred, the customer's name under its number, the
// legal name in the footer set word by word. The centred address is never
// the window's, nor is the name under the customer number a buyer of its own;
// the legal name is taken whole where its words stand a word's gap apart,
// never joined across a column's gap.
TEST(Parteien, KassenbonMitKundeUndRechtsnameImFuss) {
  struct Fall {
    const char* name;
    Z fuss;
    Z unterKunde;
    std::string verkaeufer, kaeufer;
  };
  const Z kunde = {150, {{20, "Wohnbau Teichert e.K."}}};
  const Fall faelle[] = {
      {"Rechtsname wortweise", wortweise(700, -1, {"Lackhaus-Brinkmann", "GmbH &", "Co. KG"}), kunde,
       "Lackhaus-Brinkmann GmbH & Co. KG", ""},
      // the footer's parts a column's gap apart are no one name
      {"Spalten im Fuß", wortweise(700, 100, {"Lackhaus-Brinkmann", "GmbH &", "Co. KG"}, 60), kunde, "LACKHAUS-BRINKMANN",
       ""},
      {"ohne Rechtsform", wortweise(700, -1, {"Lackhaus-Brinkmann", "GmbH &", "Co. KG"}), {150, {{20, "Barverkauf"}}},
       "Lackhaus-Brinkmann GmbH & Co. KG", ""},
      {"andere Kante", wortweise(700, -1, {"Lackhaus-Brinkmann", "GmbH &", "Co. KG"}), {150, {{80, "Wohnbau Teichert e.K."}}},
       "Lackhaus-Brinkmann GmbH & Co. KG", ""},
  };
  for (const Fall& f : faelle) {
    Json seite = test::layoutSeite({{40, {{240, "LACKHAUS-BRINKMANN"}}},
                                  wortweise(60, -1, {"Filiale", "Lübeck"}),
                                  wortweise(72, -1, {"Hafenweg 12"}),
                                  wortweise(84, -1, {"23552 Lübeck"}),
                                  wortweise(96, -1, {"USt-IdNr.", "DE123456789"}),
                                  {126, {{20, "Beleg-Nr.:"}, {90, "07-123456"}}},
                                  {138, {{20, "Kd.-Nr.:"}, {90, "40815"}}},
                                  f.unterKunde,
                                  {180, {{20, "Grundierung 5 l"}, {400, "88,10 A"}}},
                                  f.fuss});
    seite["zeilen"][0]["h"] = 16;  // the brand in large type
    leser l = parteienAus(test::modell(Json({{"seiten", {seite}}}).dump()));
    EXPECT_EQ(l.daten.verkaeufer.name, f.verkaeufer) << f.name;
    EXPECT_EQ(l.daten.kaeufer.name, f.kaeufer) << f.name;
    if (!f.kaeufer.empty()) {
      EXPECT_EQ(l.felder.at("kaeufer.name").guete, "unsicher") << f.name;
    }
  }
}

// Two address blocks side by side, the buyer's at the left and the seller's
// flush right: their lines together are no centred letterhead, and a date
// or a page count over the buyer's name is none of its lines.
TEST(Parteien, ZweiSpaltenSindKeinZentrierterKopf) {
  // An English window below a sender line of bulleted fields, its street with the number first.
  leser e = parteienAus(layout({{132, {{57, "Contoso Ltd. • 9 Harbour Row • 4020-1188 Seaport"}, {378, "Date:"}}},
                                {145, {{57, "Fabrikam Inc."}, {318, "Start of service:"}}},
                                {158, {{57, "57 Orchard Drive"}, {325, "End of service:"}}},
                                {171, {{57, "10115 Berlin"}, {335, "Your VAT ID:"}}}}));
  EXPECT_EQ(e.daten.kaeufer.name, "Fabrikam Inc.");
  EXPECT_EQ(e.daten.kaeufer.strasse, "57 Orchard Drive");
  leser l = parteienAus(layout({{45, {{57, "Invoice 5120"}}},
                                {67, {{57, "March 3, 2025"}}},
                                {80, {{57, "Page 1 / 1"}}},
                                {120, {{57, "Northwind Traders"}, {501, "BLAUFELD DE"}}},
                                {135, {{57, "Mill Lane, 7"}, {513, "Uferweg 3"}}},
                                {149, {{57, "50667 Köln"}, {537, "Deutz"}}},
                                {178, {{495, "28195 Bremen"}}},
                                {193, {{501, "Deutschland"}}}}));
  EXPECT_EQ(l.daten.kaeufer.name, "Northwind Traders");
  EXPECT_EQ(l.daten.verkaeufer.name, "BLAUFELD DE");
}

}  // namespace
}  // namespace zelto::erkennung
