/*
 * Checks how an invoice is tied to the own company and to known partners: which direction it has,
 * which partners fit and how strongly, and what a newly created partner would contain. In the
 * table tests each row holds a lambda that changes a neutral invoice; the loop builds that invoice
 * afresh, applies the lambda, calls Vorschlagen and compares the result, printing the row's name
 * on failure. The fixtures firma() and partnerMit() feed these rows, so changing a value there
 * shifts matches in many of them. Notes and features are compared as whole lists, so their wording
 * and order count too.
 */
#include "internal/zuordnung/zuordnung.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelto::zuordnung {
namespace {

// The own company. Rows below repeat these identifiers in other spellings, such as "214 5678 9012"
// for the tax number here, so changing one means changing those rows as well.
einstellung::Firma firma() {
  einstellung::Firma f;
  f.Name = "Zelto Werkstatt GmbH";
  f.PLZ = "50667";
  f.UStIdNr = "DE123456789";
  f.Steuernummer = "214/5678/9012";
  f.IBAN = "DE02120300000000202051";
  return f;
}

// Builds a customer-only partner with no tax, address or contact data. On its own it can therefore
// score only through its name, and it holds the role that an "ausgang" invoice asks for.
partner::Partner partnerMit(int64_t id, std::string name) {
  partner::Partner p;
  p.ID = id;
  p.Name = std::move(name);
  p.IstDebitor = true;
  p.DebitorNr = 10000 + id;
  return p;
}

TEST(Normalformen, Tabelle) {
  EXPECT_EQ(normal("Hauptstr. 5"), normal("Hauptstraße 5"));
  EXPECT_EQ(normal("Hauptstr. 5"), "hauptstrasse 5");
  // Umlauts and ß become two letters, while "&" and "-" merely separate words and leave a single
  // space.
  EXPECT_EQ(normal("MÜLLER & Söhne-Straße"), "mueller soehne strasse");
  EXPECT_EQ(woerter("Muster GmbH & Co. KG"), std::vector<std::string>{"muster"});
  // The legal form, "Inh." and the single letter "A" are dropped, leaving two words to compare.
  EXPECT_EQ(woerter("Becker e.K. Inh. A Weiß"), (std::vector<std::string>{"becker", "weiss"}));
  // A name made only of legal-form words leaves an empty list, which the similarity has to cope
  // with.
  EXPECT_EQ(woerter("Haftungsbeschränkt UG"), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(namensAehnlichkeit("Muster GmbH", "Muster GmbH & Co. KG"), 1.0);
  // With no words left on one side the similarity is 0, although "gmbh" occurs in both names.
  EXPECT_DOUBLE_EQ(namensAehnlichkeit("GmbH", "Muster GmbH"), 0.0);
  // Two words are shared, out of three and out of two. 5/6 is the mean of 2/3 and 2/2; a
  // shared-pairs ratio of 4/5 would fail here.
  EXPECT_NEAR(namensAehnlichkeit("Muster Bau Technik", "Muster Bau"), 5.0 / 6.0, 1e-12);
  EXPECT_EQ(domaene(" Info@Example.DE "), "example.de");
  // The text after the last "@" counts.
  EXPECT_EQ(domaene("a@b@Firma.de"), "firma.de");
  EXPECT_EQ(domaene("keine-adresse"), "");
  EXPECT_EQ(ziffern("St.-Nr. 214/5678"), "2145678");
  EXPECT_EQ(kennung(" de 123 456 789"), "DE123456789");
  EXPECT_TRUE(istFreemail("gmx.de"));
  EXPECT_FALSE(istFreemail("example.de"));
}

TEST(Richtung, Tabelle) {
  struct Fall {
    const char* name;
    // May change the company as well as the invoice, for rows in which own data is missing.
    std::function<void(rechnung::Daten&, einstellung::Firma&)> setzen;
    std::string vorgabe;
    std::string richtung, guete, rolle, parteiRolle;
    std::vector<std::string> hinweise;
    // Defaults to false, so only the row with a blank company name and no preset has to state it.
    bool firmaFehlt = false;
  };
  const std::string gutschriftKreditor =
      "Gutschrift: Der Leistungsempfänger stellt den Beleg aus. Die Richtung ist deshalb umgekehrt; der Partner "
      "bleibt der Verkäufer (Kreditor).";
  // Expected whenever the result is "eingang", except for the credit note, which carries only its
  // own note.
  const std::string eingang =
      "Eingangsrechnung: Eine aus dem PDF erzeugte E-Rechnung ist eine interne Verarbeitungskopie, keine "
      "Original-E-Rechnung des Lieferanten.";
  // A preset of exactly "ausgang" or "eingang" wins and is "sicher", even without a company name.
  // "Ausgang" with a capital is not recognised, so that row falls back to detection and gets only
  // "wahrscheinlich" from the VAT ID. On a credit note the partner's role is the opposite of what
  // the direction normally implies.
  const std::vector<Fall> faelle = {
      {"Vorgabe ausgang auf Gutschrift", [](auto& d, auto&) { d.dokumentart = "gutschrift"; }, "ausgang",
       "ausgang", "sicher", "kreditor", "verkaeufer", {gutschriftKreditor}},
      {"Vorgabe eingang", [](auto&, auto&) {}, "eingang", "eingang", "sicher", "kreditor", "verkaeufer", {eingang}},
      {"Vorgabe eingang auf Gutschrift", [](auto& d, auto&) { d.dokumentart = "gutschrift"; }, "eingang", "eingang",
       "sicher", "debitor", "kaeufer",
       {"Gutschrift: Der Leistungsempfänger stellt den Beleg aus. Die Richtung ist deshalb umgekehrt; der Partner "
        "bleibt der Käufer (Debitor)."}},
      {"unbekannte Vorgabe", [](auto& d, auto&) { d.verkaeufer.ustIdNr = "DE123456789"; }, "Ausgang", "ausgang",
       "wahrscheinlich", "debitor", "kaeufer", {}},
      {"Vorgabe ohne Firmennamen", [](auto&, auto& f) { f.Name = ""; }, "ausgang", "ausgang", "sicher", "debitor",
       "kaeufer", {}},
      {"USt-IdNr. des Verkäufers allein", [](auto& d, auto&) { d.verkaeufer.ustIdNr = "de 123456789"; }, "",
       "ausgang", "wahrscheinlich", "debitor", "kaeufer", {}},
      {"USt-IdNr. und Name", [](auto& d, auto&) {
         d.verkaeufer.ustIdNr = "DE123456789";
         // The VAT ID alone gives "wahrscheinlich" and the name alone "unsicher"; together they
         // reach "sicher". The extra "& Co. KG" does not spoil the name match.
         d.verkaeufer.name = "Zelto Werkstatt GmbH & Co. KG";
       }, "", "ausgang", "sicher", "debitor", "kaeufer", {}},
      {"Name allein", [](auto& d, auto&) { d.verkaeufer.name = "Zelto Werkstatt"; }, "", "ausgang", "unsicher",
       "debitor", "kaeufer", {}},
      {"IBAN der Zahlung", [](auto& d, auto&) { d.zahlung.iban = "de02 1203 0000 0000 2020 51"; }, "", "ausgang",
       "wahrscheinlich", "debitor", "kaeufer", {}},
      {"PLZ allein", [](auto& d, auto&) { d.verkaeufer.plz = "50667"; }, "", "offen", "unsicher", "", "", {}},
      {"Steuernummer ohne Ziffern", [](auto& d, auto& f) {
         // Neither side has any digits. If two empty digit strings counted as equal, this row
         // would yield "ausgang".
         d.verkaeufer.steuernummer = "folgt";
         f.Steuernummer = "";
       }, "", "offen", "unsicher", "", "", {}},
      {"gleiche Punkte", [](auto& d, auto&) {
         // Both parties carry the own VAT ID, so neither side leads and the direction stays open.
         d.verkaeufer.ustIdNr = "DE123456789";
         d.kaeufer.ustIdNr = "DE123456789";
       }, "", "offen", "unsicher", "", "", {}},
      {"Käufer ist die Firma", [](auto& d, auto&) { d.kaeufer.steuernummer = "214 5678 9012"; }, "", "eingang",
       "wahrscheinlich", "kreditor", "verkaeufer", {eingang}},
      {"Gutschrift an die Firma", [](auto& d, auto&) {
         // The company is the buyer, which would mean "eingang"; the credit note turns that into
         // "ausgang", while the partner remains the seller.
         d.dokumentart = "gutschrift";
         d.kaeufer.ustIdNr = "DE123456789";
         d.kaeufer.steuernummer = "2145678 9012";
       }, "", "ausgang", "sicher", "kreditor", "verkaeufer", {gutschriftKreditor}},
      {"ohne Firmennamen", [](auto& d, auto& f) {
         // A blank name counts as missing company data, and then even the matching VAT ID decides
         // nothing.
         f.Name = " ";
         d.verkaeufer.ustIdNr = "DE123456789";
       }, "", "offen", "fehlt", "", "", {}, true},
  };
  for (const auto& f : faelle) {
    rechnung::Daten d;
    // Neutral names that do not match the company, so a direction can come only from the row's own
    // changes.
    d.verkaeufer.name = "Jemand Anderes";
    d.kaeufer.name = "Noch Jemand";
    einstellung::Firma fi = firma();
    f.setzen(d, fi);
    // The one partner has the buyer's name. Empty candidates in the open rows thus show that
    // matching was skipped, not that nobody fitted.
    Vorschlag v = Vorschlagen(d, fi, {partnerMit(1, "Noch Jemand")}, f.vorgabe);
    EXPECT_EQ(v.Richtung, f.richtung) << f.name;
    EXPECT_EQ(v.RichtungGuete, f.guete) << f.name;
    EXPECT_EQ(v.Rolle, f.rolle) << f.name;
    EXPECT_EQ(v.ParteiRolle, f.parteiRolle) << f.name;
    EXPECT_EQ(v.Hinweise, f.hinweise) << f.name;
    EXPECT_EQ(v.FirmaFehlt, f.firmaFehlt) << f.name;
    // Without a party role there is nobody to compare or to create, so the draft must equal a
    // default one.
    if (f.parteiRolle.empty()) {
      EXPECT_TRUE(v.Kandidaten.empty()) << f.name;
      EXPECT_EQ(v.Neuanlage, partner::Daten{}) << f.name;
    }
  }
  rechnung::Daten d;
  d.verkaeufer.ustIdNr = "DE123456789";
  d.verkaeufer.name = "Zelto Werkstatt GmbH";
  Vorschlag v = Vorschlagen(d, firma(), {}, "");
  EXPECT_EQ(v.RichtungGrund, "Verkäufer ist das eigene Unternehmen (USt-IdNr., Name).");
  Json j = ZuJson(Vorschlagen(rechnung::Daten{}, einstellung::Firma{}, {}, ""));
  EXPECT_EQ(j["richtungGrund"], "Eigene Unternehmensdaten fehlen (Einstellungen). Bitte die Richtung wählen.");
  EXPECT_TRUE(j["kandidaten"].is_array() && j["hinweise"].is_array());
  // The country default "DE" applies only once a party has been chosen; here it stays empty.
  EXPECT_EQ(j["neuanlage"]["land"], "");
}

TEST(Kandidaten, WertungAlsTabelle) {
  struct Fall {
    const char* name;
    std::function<void(rechnung::Daten&, partner::Partner&)> setzen;
    // Also decides the expected level: from 80 it is "stark", below that "moeglich".
    int64_t punkte;  // 0: no candidate
    std::vector<std::string> merkmale;
  };
  // The baseline is an equal name, worth 40. "Kunde Bau Technik" against "Kunde Bau" has
  // similarity 5/6, and 40 * 5/6 = 33.3 gives 33 points and 83 %. "Kunde Nord Süd West" shares one
  // word out of four and two, which is too little for a candidate.
  const std::vector<Fall> faelle = {
      {"Name gleich", [](auto&, auto&) {}, 40, {"Name gleich"}},
      {"Name ähnlich", [](auto&, auto& p) { p.Name = "Kunde Bau Technik"; }, 33, {"Name ähnlich (83 %)"}},
      {"Name zu verschieden", [](auto&, auto& p) { p.Name = "Kunde Nord Süd West"; }, 0, {}},
      {"Name, PLZ und Straße nie stark", [](auto& d, auto& p) {
         // Name, postcode and street together stop at 60, below the limit of 80.
         d.kaeufer.plz = p.PLZ = "10115";
         d.kaeufer.strasse = "Hauptstr. 5";
         p.Strasse = "Hauptstraße 5";
       }, 60, {"Name gleich", "PLZ gleich", "Straße gleich"}},
      {"Straße gleich, PLZ nicht", [](auto& d, auto& p) {
         // The same street under another postcode adds neither points nor a feature.
         d.kaeufer.plz = "10115";
         p.PLZ = "10117";
         d.kaeufer.strasse = p.Strasse = "Hauptstraße 5";
       }, 40, {"Name gleich"}},
      {"USt-IdNr. gleich", [](auto& d, auto& p) {
         d.kaeufer.ustIdNr = "de 987654321";
         p.UStID = "DE987654321";
       }, 100, {"USt-IdNr. gleich", "Name gleich"}},
      {"Steuernummer ohne Ziffern", [](auto& d, auto& p) {
         d.kaeufer.steuernummer = "unbekannt";
         p.Steuernummer = "";
       }, 40, {"Name gleich"}},
      {"Kundennummer zweimal bekannt", [](auto& d, auto& p) {
         d.kundennummer = "kd-1";
         // Both references match the number once case and spaces are ignored, yet it is listed
         // once, in the invoice's spelling.
         p.Referenzen = {{"sonstige", " KD-1 "}, {"unsere_kundennr", "kd-1"}};
       }, 85, {"Nummer kd-1 bekannt", "Name gleich"}},
      {"Leitweg-ID gleich", [](auto& d, auto& p) {
         d.leitwegId = "991-abc-12";
         p.LeitwegID = "991-ABC-12";
       }, 80, {"Leitweg-ID gleich", "Name gleich"}},
      {"Freemail-Domäne", [](auto& d, auto& p) {
         // A shared freemail domain says nothing about the company, unlike the company domain in
         // the next row.
         d.kaeufer.email = "a@gmx.de";
         p.Email = "b@GMX.de";
       }, 40, {"Name gleich"}},
      {"Firmen-Domäne", [](auto& d, auto& p) {
         d.kaeufer.email = "a@kunde-bau.de";
         p.Email = "b@kunde-bau.de";
       }, 60, {"E-Mail-Domäne gleich", "Name gleich"}},
  };
  for (const auto& f : faelle) {
    rechnung::Daten d;
    d.kaeufer.name = "Kunde Bau GmbH";
    partner::Partner p = partnerMit(1, "Kunde Bau");
    f.setzen(d, p);
    Vorschlag v = Vorschlagen(d, firma(), {p}, "ausgang");
    if (f.punkte == 0) {
      EXPECT_TRUE(v.Kandidaten.empty()) << f.name;
      // The checks below index the first candidate, which does not exist here.
      continue;
    }
    ASSERT_EQ(v.Kandidaten.size(), 1u) << f.name;
    EXPECT_EQ(v.Kandidaten[0].Punkte, f.punkte) << f.name;
    EXPECT_EQ(v.Kandidaten[0].Merkmale, f.merkmale) << f.name;
    EXPECT_EQ(v.Kandidaten[0].Stufe, f.punkte >= 80 ? "stark" : "moeglich") << f.name;
    EXPECT_TRUE(v.Kandidaten[0].RolleDa) << f.name;
  }
}

TEST(Kandidaten, HoechstensFuenfUndDoppelteHinweis) {
  rechnung::Daten d;
  d.kaeufer.name = "Kunde Bau";
  d.kaeufer.ustIdNr = "DE987654321";
  std::vector<partner::Partner> liste;
  // The partner with ID n sits at index n - 1, so liste[2] is ID 3.
  for (int64_t id = 1; id <= 7; ++id) liste.push_back(partnerMit(id, "Kunde Bau"));
  liste[2].UStID = "DE987654321";  // 100
  liste[5].UStID = "DE987654321";  // 100
  liste[6].UStID = "DE987654321";
  liste[6].ZusammengefuehrtIn = 1;  // merged: never a candidate
  // ID 4 becomes a supplier only. It stays a candidate but lacks the customer role.
  liste[3].IstDebitor = false;
  liste[3].IstKreditor = true;
  Vorschlag v = Vorschlagen(d, firma(), liste, "ausgang");
  ASSERT_EQ(v.Kandidaten.size(), 5u);
  std::vector<int64_t> ids;
  for (const auto& k : v.Kandidaten) ids.push_back(k.Partner.ID);
  // Six partners remain after the merged one is left out. IDs 3 and 6 lead with 100, then 1, 2 and
  // 4 follow with 40, and ID 5 falls off the end.
  EXPECT_EQ(ids, (std::vector<int64_t>{3, 6, 1, 2, 4}));  // equal scores keep the list's order
  EXPECT_FALSE(v.Kandidaten[4].RolleDa);
  ASSERT_EQ(v.Hinweise.size(), 1u);
  EXPECT_EQ(v.Hinweise[0],
            "Mehrere Geschäftspartner passen stark – möglicherweise doppelt angelegt. Bitte prüfen und ggf. "
            "zusammenführen.");
  // One strong candidate alone adds no note.
  liste[5].UStID = "";
  EXPECT_TRUE(Vorschlagen(d, firma(), liste, "ausgang").Hinweise.empty());
}

TEST(Neuanlage, AusDerParteiDesPartners) {
  rechnung::Daten d;
  // The empty country checks the fallback to "DE"; the seller below has "AT", which must be kept.
  d.kaeufer = {.name = "Amt", .zusatz = "Frau Kurz", .strasse = "Weg 1", .plz = "1", .ort = "O", .land = "",
               .ustIdNr = "DE1", .steuernummer = "S", .email = "e@x", .telefon = "T"};
  d.verkaeufer.name = "Lieferant";
  d.verkaeufer.land = "AT";
  d.kundennummer = "K7";
  d.leitwegId = "991-1-12";
  partner::Daten n = Vorschlagen(d, firma(), {}, "ausgang").Neuanlage;
  EXPECT_EQ(n.Name, "Amt");
  EXPECT_EQ(n.Land, "DE");
  EXPECT_EQ(n.Ansprechpartner, "Frau Kurz");
  EXPECT_EQ(n.UStID, "DE1");
  EXPECT_TRUE(n.IstDebitor);
  EXPECT_FALSE(n.IstKreditor);
  // The draft carries no account number yet.
  EXPECT_EQ(n.DebitorNr, 0);
  EXPECT_EQ(n.LeitwegID, "991-1-12");
  EXPECT_EQ(n.Referenzen, (std::vector<partner::Referenz>{{"sonstige", "K7"}}));
  partner::Daten k = Vorschlagen(d, firma(), {}, "eingang").Neuanlage;
  EXPECT_EQ(k.Name, "Lieferant");
  EXPECT_EQ(k.Land, "AT");
  EXPECT_TRUE(k.IstKreditor);
  EXPECT_EQ(k.LeitwegID, "");
  // The same number is filed by direction: on an incoming invoice it is our number at the
  // supplier, on an outgoing one it is "sonstige". The Leitweg-ID is taken over only for the
  // buyer.
  EXPECT_EQ(k.Referenzen, (std::vector<partner::Referenz>{{"unsere_kundennr", "K7"}}));
}

}  // namespace
}  // namespace zelto::zuordnung
