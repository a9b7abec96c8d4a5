// The steps of the arithmetic reading one by one: numbers and line roles,
// totals with their VAT table, deductions after the gross amount, and what an
// item's numbers are.
#include "internal/erkennung/rechenmodell.h"

#include <gtest/gtest.h>

#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung::rechnen {
namespace {

struct Dokument {
  std::vector<zeile> zeilen;
  std::vector<rzeile> rz;
};

// Lines of one page ("|" separates the parts of a line).
Dokument dokument(std::initializer_list<std::string_view> zeilen, std::optional<int> g = std::nullopt) {
  Dokument d;
  d.zeilen = zeilenListe(test::textseite(zeilen, g).Seiten);
  d.rz = zeilenRollen(d.zeilen);
  return d;
}

TEST(Rechenmodell, ZahlenLesen) {
  struct Fall {
    const char* wort;
    std::optional<int64_t> wert;  // in 1/10,000
    bool prozent = false;
  };
  const Fall faelle[] = {
      {"1.234,56", 12345600},   {"12,5000", 125000},  {"-3,00", -30000},    {"12,50-", -125000},
      {"1,234.56", 12345600},   {"1.929", 19290000},  {"1.250.000", 12500000000}, {"19%", 190000, true},
      {"0,1234", 1234},         {"0.125", std::nullopt}, {"15.03.2024", std::nullopt}, {"1.23.45", std::nullopt},
      {"A4", std::nullopt},     {"(42,00€)", 420000},
      // A unit price of four decimals with its one point: a decimal point.
      {"71.8100", 718100},      {"1.234.5678", std::nullopt},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.wort);
    auto z = zahlLesen(f.wort);
    ASSERT_EQ(z.has_value(), f.wert.has_value());
    if (!z) continue;
    EXPECT_EQ(z->w, *f.wert);
    EXPECT_EQ(z->prozent, f.prozent);
  }
}

TEST(Rechenmodell, OcrLesarten) {
  // What the amount read (in cents) may have been printed as, by class of
  // OCR confusion; and what one confusion cannot explain.
  struct Fall {
    int64_t gelesen, gedruckt;
    bool moeglich;
  };
  const Fall faelle[] = {
      {17900, 11900, true},   // a 1 read as 7
      {5600, 5000, true},     // a 0 read as 6
      {13500, 18500, true},   // an 8 read as 3
      {4100, 1100, true},     // a 1 read as 4
      {1000, 10000, true},    // a digit dropped
      {19900, 1900, true},    // a digit read twice
      {5000, -5000, true},    // a minus sign lost
      {17900, 17200, false},  // 2 and 9 look nothing alike
      {17900, 11000, false},  // two characters
      {17900, 17900, false},  // the amount itself is no other reading
      {17310, 7310, true},    // a speck before the amount read as a 1
      {17310, 12310, false},  // 2 looks like none of 7, 1 or 4
  };
  for (const Fall& f : faelle) {
    const std::vector<int64_t> v = ocrLesarten(f.gelesen);
    EXPECT_EQ(std::binary_search(v.begin(), v.end(), f.gedruckt), f.moeglich) << f.gelesen << " → " << f.gedruckt;
  }
  // A whole number with its decimal comma lost; percentages have no readings.
  const auto ganz = zahlLesen("441");
  ASSERT_TRUE(ganz);
  const std::vector<int64_t> l = lesarten(*ganz);
  EXPECT_NE(std::find(l.begin(), l.end(), 4 * Skala + 4100), l.end());
  zahl prozent = *zahlLesen("19");
  prozent.prozent = true;
  EXPECT_TRUE(lesarten(prozent).empty());
}

TEST(Rechenmodell, ZeilenRollen) {
  const Dokument d = dokument({"Arbeitspreis | 1.929 kWh | 33,96 ct/kWh | 655,09", "Frachtzuschlag 10 % | 5,00",
                               "Beherbergungssteuer 5 % | 6,00", "MwSt 19 % | 19,00", "Zwischensumme | 100,00"});
  // A price in cents per unit is held in euros and is no amount of the line.
  ASSERT_EQ(d.rz[0].zahlen.size(), 3u);
  EXPECT_EQ(d.rz[0].zahlen[0].w, 19290000);
  EXPECT_TRUE(d.rz[0].zahlen[1].cent);
  EXPECT_EQ(d.rz[0].zahlen[1].w, 3396);
  EXPECT_EQ(d.rz[0].rand, 2);
  // Percentages that are no VAT rate, though one of them names a tax.
  EXPECT_TRUE(d.rz[1].fremdprozent);
  EXPECT_TRUE(d.rz[2].fremdprozent);
  EXPECT_FALSE(d.rz[3].fremdprozent);
  EXPECT_TRUE(d.rz[3].steuer);
  EXPECT_TRUE(d.rz[4].zwischen);
  // Only turnover tax is VAT: a tax a compound names otherwise is a charge,
  // whatever it prints beside its amount.
  for (const char* z : {"Stromsteuer | 61,50", "Kfz-Steuer (anteilig) | 24,38", "Feuerschutzsteuer: 11 % | 8,80",
                        "Kurtaxe 2 Pers. | 6,00"}) {
    const Dokument f = dokument({z});
    EXPECT_TRUE(f.rz[0].fremdprozent && !f.rz[0].steuer) << z;
  }
  for (const char* z : {"Umsatzsteuer 19 % | 19,00", "zzgl. Mehrwertsteuer: | 7,00", "Steuer 19 % | 19,00",
                        "Vorsteuer | 3,80"}) {
    const Dokument f = dokument({z});
    EXPECT_TRUE(!f.rz[0].fremdprozent && f.rz[0].steuer) << z;
  }
  // An amount followed by words in its own part stands inside the text.
  const Dokument t = dokument({"Gegenstandswert 108.000,00 €, 2/10 Gebühr", "Pauschale 20,00 € | 20,00 €", "Brot | 3,21 B"});
  EXPECT_TRUE(t.rz[0].randImText);
  EXPECT_EQ(t.rz[1].rand, 1);
  EXPECT_FALSE(t.rz[1].randImText);
  EXPECT_EQ(t.rz[2].rand, 0);
  EXPECT_FALSE(t.rz[2].randImText);
}

TEST(Rechenmodell, SummenUndSteuertabelle) {
  struct Fall {
    const char* name;
    std::initializer_list<std::string_view> zeilen;
    int64_t netto, steuer, brutto;
    std::vector<int64_t> saetze;  // rates × 100 of the VAT rows
  };
  const Fall faelle[] = {
      {"eine Zeile je Satz: Satz, Netto, Steuer, Brutto",
       {"Buch | 2 | 10,00 | 20,00", "Kabel | 1 | 10,00 | 10,00", "Satz | Netto | MwSt | Brutto",
        "7 % | 20,00 | 1,40 | 21,40", "19 % | 10,00 | 1,90 | 11,90", "Summe | 30,00 | 3,30 | 33,30"},
       3000, 330, 3330, {700, 1900}},
      {"Kassenbon: Steuerbuchstaben mit enthaltener Steuer je Satz",
       {"Brot | 3,21 B", "Wein | 11,90 A", "SUMME EUR | 15,11", "A 19 % | 11,90 | 1,90",
        "B 7 % | 3,21 | 0,21"},
       1300, 211, 1511, {1900, 700}},
      {"ein Frachtzuschlag mit Prozent ist kein Steuersatz",
       {"Ware | 50,00", "Frachtzuschlag 10 % | 5,00", "Nettobetrag | 55,00", "MwSt 19 % | 10,45",
        "Gesamtbetrag | 65,45"},
       5500, 1045, 6545, {1900}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Dokument d = dokument(f.zeilen);
    const std::vector<kandidat> kand = kandidatenFinden(d.rz);

    const summenwahl w = summenFinden(d.rz, kand);
    ASSERT_NE(w.g, nullptr);
    EXPECT_EQ(w.netto, f.netto);
    EXPECT_EQ(w.steuer, f.steuer);
    EXPECT_EQ(w.brutto, f.brutto);
    std::vector<int64_t> saetze;
    for (const steuerpaar& p : w.paare) saetze.push_back(p.satz);
    EXPECT_EQ(saetze, f.saetze);
  }
}

TEST(Rechenmodell, AbzuegeNachDemBruttobetrag) {
  struct Fall {
    const char* name;
    std::initializer_list<std::string_view> zeilen;  // the first is the gross amount
    int64_t zahlbetrag, gezahlt;
    bool gefunden;
  };
  const Fall faelle[] = {
      {"Anzahlung abgezogen", {"Gesamt | 1.190,00", "abzüglich Anzahlung | 500,00", "Zu zahlen | 690,00"}, 69000, 50000, true},
      {"bezahlt, Saldo null", {"Gesamt | 119,00", "Zahlung erhalten am 02.03. | 119,00", "Saldo | 0,00"}, 0, 11900, true},
      {"zwei gleiche Abschläge, der zweite ist kein Rest",
       {"Gesamt | 1.000,00", "Abschlag Januar | 500,00", "Abschlag Februar | 500,00", "Restbetrag | 0,00"}, 0, 100000, true},
      {"Summe der Abzüge zählt nicht noch einmal",
       {"Gesamt | 1.000,00", "abzgl. 1. Teilrechnung | 300,00", "abzgl. 2. Teilrechnung | 200,00",
        "Summe Abzüge | 500,00", "Noch zu zahlen | 500,00"},
       50000, 50000, true},
      {"Einbehalt genannt und abgezogen: einmal",
       {"Gesamt | 10.000,00", "Sicherheitseinbehalt 5 % | 500,00", "abzüglich Einbehalt | 500,00",
        "Auszahlungsbetrag | 9.500,00"},
       950000, 50000, true},
      {"Guthaben bleibt Guthaben",
       {"Gesamt | 100,00", "bereits gezahlt | 150,00", "Guthaben | 50,00"}, -5000, 15000, true},
      {"Skonto ist kein Abzug", {"Gesamt | 119,00", "abzüglich 2 % Skonto | 2,38", "Zahlbetrag bei Skonto | 116,62"},
       11900, 0, false},
      // Paid at the till: no remainder printed, nothing payable, and what
      // goes beyond the gross amount (tip, change) is no credit.
      {"Kartenzahlung ohne Restbetrag", {"Summe EUR | 87,44", "Zahlung EC-Karte | 87,44", "A 19% | 73,48 | 13,96 | 87,44"},
       0, 8744, true},
      {"Trinkgeld und Kartenzahlung", {"Gesamt EUR | 54,20", "Trinkgeld | 2,00", "Bezahlt Kreditkarte | 56,20"}, 0, 5420, true},
      {"bar gegeben, Rückgeld", {"Summe | 87,44", "Gegeben bar | 100,00", "Rückgeld | 12,56"}, 0, 8744, true},
      {"Teilzahlung mit Karte ist kein Ausgleich", {"Summe | 87,44", "Zahlung EC-Karte | 50,00"}, 8744, 0, false},
      {"ein Zahlbetrag ist keine Zahlung", {"Gesamt | 119,00", "Zahlungsbetrag per Karte | 119,00"}, 11900, 0, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Dokument d = dokument(f.zeilen);
    const abzuege a = abzuegeFinden(d.rz, 0, cent(d.rz[0].zahlen[static_cast<size_t>(d.rz[0].rand)]));
    EXPECT_EQ(a.z != nullptr, f.gefunden);
    EXPECT_EQ(a.zahlbetrag, f.zahlbetrag);
    EXPECT_EQ(a.gezahlt, f.gezahlt);
  }
}

TEST(Rechenmodell, PositionMengeMalPreisUndBeschreibung) {
  struct Fall {
    const char* name;
    std::initializer_list<std::string_view> zeilen;  // the item's amount line is the last
    std::string menge, einheit, preis, beschreibung, artikel;
    bool mengeMalPreis;
  };
  const Fall faelle[] = {
      {"Zahlen im Text bleiben Text", {"Sekt 0,75 l | 6 | 5,00 | 30,00"}, "6", "", "5.00", "Sekt 0,75 l", "", true},
      {"eine Zahl im Text ist keine Menge, wo die Spalten aufgehen", {"Gießkanne 10 l | 1 | 29,75 | 29,75"}, "1", "",
       "29.75", "Gießkanne 10 l", "", true},
      {"Prozent und Maß im Text", {"Vollmilch 3,5 %, 12 × 1 l | 2 | 13,20 | 26,40"}, "2", "", "13.20",
       "Vollmilch 3,5 %, 12 × 1 l", "", true},
      {"Artikelnummer in eigener Zelle vor dem Text", {"869291 | Vollmilch | 2 | 1,19 | 2,38"}, "2", "", "1.19", "Vollmilch",
       "869291", true},
      {"Artikelnummer aus Ziffern und Buchstaben vor dem Text", {"M39297 Vollmilch | 2 | 1,19 | 2,38"}, "2", "", "1.19",
       "Vollmilch", "M39297", true},
      {"eine Zahl am Anfang der Textzelle ist Text", {"50667 Köln – 45127 Essen | 1 | 890,00 | 890,00"}, "1", "", "890.00",
       "50667 Köln – 45127 Essen", "", true},
      {"Preis mit vier Stellen", {"Schrauben | 1.000 Stk | 0,0425 | 42,50"}, "1000", "Stk", "0.0425", "Schrauben", "", true},
      {"Preis in Cent je Einheit, Menge mit Tausenderpunkt", {"Arbeitspreis | 1.929 kWh | 33,96 ct/kWh | 655,09"},
       "1929", "kWh", "0.3396", "Arbeitspreis", "", true},
      {"ohne Menge × Preis", {"Pauschale Anfahrt | 45,00"}, "1", "", "45.00", "Pauschale Anfahrt", "", false},
      // A number of the text times the price per 1,000 gives the amount too:
      // the quantity that gives it at the price per unit is the quantity.
      {"Menge und Preis im Text, eine Modellnummer davor", {"Modell 2000 Plus 2 x 100,00 200,00"}, "2", "", "100.00",
       "Modell 2000 Plus", "", true},
      {"Tarifname mit Zahl", {"Tarif M 250 3 x 10,00 30,00"}, "3", "", "10.00", "Tarif M 250", "", true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const Dokument d = dokument(f.zeilen);
    const size_t i = d.rz.size() - 1;
    const rechenpos p = positionLesen(d.rz, i, std::nullopt, d.rz.size(), std::nullopt);
    EXPECT_EQ(p.p.menge, f.menge);
    EXPECT_EQ(p.p.einheit, f.einheit);
    EXPECT_EQ(p.p.einzelpreis, f.preis);
    EXPECT_EQ(p.p.beschreibung, f.beschreibung);
    EXPECT_EQ(p.p.artikel, f.artikel);
    EXPECT_EQ(p.mengeMalPreis, f.mengeMalPreis);
  }
}

// The items' sum in the totals block ("Warenwert", "Zwischensumme") with a
// discount under it that makes the net amount is no item: the items (and
// the discount) are the lines that add up to it, and none where the items
// do not (a scan that misread one of them), never the sum alone.
TEST(Rechenmodell, SummenzeileVorDemAbzugIstKeinePosition) {
  struct Fall {
    const char* zweite;
    const char* summe;
    std::vector<size_t> soll;
  };
  const Fall faelle[] = {{"Dübel | 3 | 5,00 | 15,00", "Warenwert | 35,00", {0, 1, 3}},
                         {"Dübel | 3 | 5,00 | 15,00", "Zwischensumme | 35,00", {0, 1, 3}},
                         {"Dübel | 3 | 5,00 | 16,00", "Warenwert | 35,00", {}}};
  for (const Fall& f : faelle) {
    const Dokument d =
        dokument({"Kabel | 2 | 10,00 | 20,00", f.zweite, f.summe, "abzgl. 3 % Rabatt | -1,05", "Nettobetrag | 33,95"});
    EXPECT_EQ(positionenFinden(d.rz, 4, 3395).zeilen, f.soll) << f.zweite << " " << f.summe;
  }
}

// Without a table header: each item's text on a line of its own, the line of
// its values (quantity, price, amount) below it. The quantity in front of a
// line of values is no position number, and the line under it is the next
// item's text.
TEST(Rechenmodell, TextUeberDerZeileSeinerWerte) {
  const Dokument d = dokument({"Beratung vor Ort", "2 Std | 95,00 | 190,00", "Kabel NYM 3x1,5", "25 m | 1,20 | 30,00",
                               "3 Fahrtkosten", "1 | 30,00 | 30,00", "Nettobetrag | 250,00"});
  const positionszeilen pz = positionenFinden(d.rz, 6, 25000);
  ASSERT_EQ(pz.zeilen, (std::vector<size_t>{1, 3, 5}));
  struct Soll {
    std::string nr, beschreibung, menge, einheit, preis;
  };
  const Soll soll[] = {{"", "Beratung vor Ort", "2", "Std", "95.00"},
                       {"", "Kabel NYM 3x1,5", "25", "m", "1.20"},
                       {"3", "Fahrtkosten", "1", "", "30.00"}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::optional<size_t> vorige = k ? std::optional(pz.zeilen[k - 1]) : std::nullopt;
    const rechenpos p = positionLesen(d.rz, pz.zeilen[k], vorige, k + 1 < 3 ? pz.zeilen[k + 1] : 6, std::nullopt);
    EXPECT_EQ(p.p.nr, soll[k].nr);
    EXPECT_EQ(p.p.beschreibung, soll[k].beschreibung);
    EXPECT_EQ(p.p.menge, soll[k].menge);
    EXPECT_EQ(p.p.einheit, soll[k].einheit);
    EXPECT_EQ(p.p.einzelpreis, soll[k].preis);
    EXPECT_TRUE(p.mengeMalPreis);
  }

  // The values under the text with their labels: the labels are no text.
  const Dokument m = dokument({"Trennblätter A4", "Menge: 20 Stk | Einzelpreis: 9,90 € | Gesamt: 198,00 €",
                               "Joghurt Banane", "Menge: 50 Stk | Einzelpreis: 5,50 € | Gesamt: 275,00 €",
                               "Nettobetrag: | 473,00 €"});
  ASSERT_EQ(positionenFinden(m.rz, 4, 47300).zeilen, (std::vector<size_t>{1, 3}));
  const rechenpos a = positionLesen(m.rz, 1, std::nullopt, 3, std::nullopt);
  EXPECT_EQ(a.p.beschreibung, "Trennblätter A4");
  EXPECT_EQ(a.p.menge, "20");
  EXPECT_EQ(a.p.einheit, "Stk");
  EXPECT_EQ(a.p.einzelpreis, "9.90");
  EXPECT_EQ(positionLesen(m.rz, 3, 1, 4, std::nullopt).p.beschreibung, "Joghurt Banane");
}

TEST(Rechenmodell, ScanLiestDasKommaAlsDoppelpunkt) {
  // In a scanned line's last cell "9:33" is the amount 9,33, put right; a
  // time in a text stays no number, and a text page reads as printed.
  const std::initializer_list<std::string_view> zeilen = {"Paket national bis 10 kg | 9:33", "Express 12:00 Uhr | 1.204;50",
                                                          "Abholung 12:00"};
  const Dokument scan = dokument(zeilen, 90);
  ASSERT_EQ(scan.rz[0].zahlen.size(), 2u);
  EXPECT_EQ(scan.rz[0].zahlen[1].w, 93300);
  EXPECT_TRUE(scan.rz[0].zahlen[1].berichtigt);
  EXPECT_EQ(scan.rz[0].rand, 1);
  ASSERT_EQ(scan.rz[1].zahlen.size(), 1u);
  EXPECT_EQ(scan.rz[1].zahlen[0].w, 12045000);
  EXPECT_TRUE(scan.rz[2].zahlen.empty());
  const Dokument text = dokument(zeilen);
  EXPECT_EQ(text.rz[0].zahlen.size(), 1u);
  EXPECT_EQ(text.rz[1].zahlen.size(), 0u);
}

TEST(Rechenmodell, ScanMengeMitAngehaengterEinheit) {
  // A scanned quantity cell with its unit glued to it ("6Stk", "155,77m")
  // is quantity and unit; on a text page, and inside a text, the word stays.
  const std::initializer_list<std::string_view> zeilen = {"Tiefgaragenstellplätze | 6Stk | 58,00 | 348,00",
                                                          "Lagerfläche UG | 155,77m | 7,42 | 1.155,81",
                                                          "Zement 25kg | 2 | 9,50 | 19,00"};
  const Dokument scan = dokument(zeilen, 90);
  for (size_t i = 0; i < 2; ++i) {
    const rechenpos p = positionLesen(scan.rz, i, i ? std::optional<size_t>(i - 1) : std::nullopt, i + 1, std::nullopt);
    EXPECT_TRUE(p.mengeMalPreis) << i;
    EXPECT_EQ(p.p.menge, i ? "155.77" : "6") << i;
    EXPECT_EQ(p.p.einheit, i ? "m" : "Stk") << i;
  }
  EXPECT_EQ(positionLesen(scan.rz, 2, 1, 3, std::nullopt).p.beschreibung, "Zement 25kg");
  const Dokument text = dokument(zeilen);
  EXPECT_FALSE(positionLesen(text.rz, 0, std::nullopt, 1, std::nullopt).mengeMalPreis);
}

TEST(Rechenmodell, PositionMitGeflicktemBetrag) {
  // A scan's amount mended to one digit (the items then give the net):
  // quantity × unit price is checked against the mended amount, not the misread one.
  const Dokument d = dokument({"Schrauben | 32 | Pack | 243,24 | 7.183,68"});
  const rechenpos p = positionLesen(d.rz, 0, std::nullopt, d.rz.size(), 778368);
  EXPECT_EQ(p.p.netto, "7783.68");
  EXPECT_EQ(p.p.menge, "32");
  EXPECT_EQ(p.p.einzelpreis, "243.24");
  EXPECT_TRUE(p.mengeMalPreis);
  EXPECT_FALSE(positionLesen(d.rz, 0, std::nullopt, d.rz.size(), std::nullopt).mengeMalPreis);
}

TEST(Rechenmodell, PositionenFinden) {
  // Read backwards from the totals; a subtotal line is no item, an amount above the items is not taken.
  const Dokument d = dokument({"Gegenstandswert | 5.000,00", "Leistung A | 100,00", "Zwischensumme | 100,00",
                               "Leistung B | 50,00", "Netto | 150,00"});
  EXPECT_EQ(positionenFinden(d.rz, 4, 15000).zeilen, (std::vector<size_t>{1, 3}));
  EXPECT_TRUE(positionenFinden(d.rz, 4, 14000).zeilen.empty());

  // A statement over pages carries its running total under a name no list
  // knows: the carried lines are no items. An item that happens to be the sum
  // of the two above it stays one.
  const Dokument s = dokument({"Diesel | 40 l | 60,00", "Diesel | 60 l | 90,00", "Seitensumme | 150,00",
                               "Kartengebühr | 5,00", "Diesel | 20 l | 30,00", "Seitensumme | 185,00",
                               "Super | 10 l | 16,00", "Nettobetrag | 201,00"});
  EXPECT_EQ(positionenFinden(s.rz, 7, 20100).zeilen, (std::vector<size_t>{0, 1, 3, 4, 6}));
  // A row whose amount stands alone below it ends in its price: the amount below is the item's.
  const Dokument u = dokument({"Beratung vor Ort | 2 Std | 95,00", "190,00", "Kabel | 25 m | 1,20", "30,00",
                               "Nettobetrag | 220,00"});
  EXPECT_EQ(positionenFinden(u.rz, 4, 22000).zeilen, (std::vector<size_t>{1, 3}));
  const rechenpos kabel = positionLesen(u.rz, 3, 1, 4, std::nullopt);
  EXPECT_EQ(kabel.p.beschreibung, "Kabel");
  EXPECT_EQ(kabel.p.menge, "25");
  EXPECT_EQ(kabel.p.einzelpreis, "1.20");
  const Dokument t = dokument({"Schrauben | 10,00", "Dübel | 20,00", "Montage | 30,00", "Nettobetrag | 60,00"});
  EXPECT_EQ(positionenFinden(t.rz, 3, 6000).zeilen, (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace zelto::erkennung::rechnen
