// The text path's order and notes, the document kind, the header fields,
// the currency and the reference to an earlier invoice.
#include <gtest/gtest.h>

#include "internal/erkennung/intern.h"
#include "internal/erkennung/kopf.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::modell;
using test::T;
using test::textseite;

constexpr std::string_view GutschriftHinweis =
    "Gutschrift im umsatzsteuerlichen Sinn (Abrechnung durch den Leistungsempfänger): Verkäufer ist der leistende "
    "Unternehmer. Bitte prüfen, dass es sich nicht um eine Rechnungskorrektur handelt.";
constexpr std::string_view KeineTabelle = "Keine Positionstabelle erkannt. Bitte die Positionen manuell erfassen.";

TEST(Belegart, ArtAusTitel) {
  struct Fall {
    std::string_view titel, art;
  };
  const Fall faelle[] = {
      {"1. Abschlagsrechnung", "anzahlung"},
      {"Schlußrechnung", "schluss"},
      {"Teilrechnung", "rechnung"},
      {"Invoice", "rechnung"},
      {"Stornorechnung", "storno"},
      {"Berichtigte Rechnung", "korrektur"},
      {"Korrekturrechnung", "korrektur"},
      {"Storno-Rechnung", "storno"},
      {"Credit Note", "gutschrift"},
      {"Vorauszahlungsrechnung", "anzahlung"},
      {"Endrechnung", "schluss"},
      {"12.Gutschrift", "gutschrift"},
      {"Facture", "rechnung"},
      {"Avoir", "gutschrift"},
  };
  for (const auto& f : faelle) EXPECT_EQ(artAusTitel(f.titel), f.art) << f.titel;
}

// A credit note is the recipient's settlement with its note where a sentence
// says that the recipient issued it; without it, the issuer's credit to its
// customer (a correction that credits), in doubt ("wahrscheinlich" at most).
TEST(Belegart, AusDenTitelnDesKopfes) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    std::string_view art;
    std::string_view guete;  // empty: no title found
    bool gutschriftHinweis;
  };
  // n filler lines, then the title.
  auto mitFuelle = [](int n, std::string_view titel) {
    Json zeilen = Json::array();
    for (int i = 0; i <= n; ++i) {
      const std::string_view t = i < n ? "Text" : titel;
      zeilen.push_back({{"y", 20 + 10 * i}, {"h", 8}, {"teile", {{{"x", 50}, {"b", 100}, {"text", t}}}}});
    }
    return modell(
        Json({{"seiten", {{{"nr", 1}, {"breite", 595}, {"hoehe", 842}, {"quelle", "text"}, {"zeilen", zeilen}}}}})
            .dump());
  };
  const Fall faelle[] = {
      {"Gutschrift nach Rechnung", textseite({"Rechnung", "Muster GmbH", "Gutschrift"}), "korrektur", "wahrscheinlich",
       false},
      {"Korrektur nach Gutschrift bleibt Gutschrift des Ausstellers",
       textseite({"Gutschrift", "Muster GmbH", "Rechnungskorrektur"}), "korrektur", "wahrscheinlich", false},
      {"Credit note", textseite({"Credit Note", "Muster Ltd"}), "korrektur", "wahrscheinlich", false},
      {"Selbstabrechnung", textseite({"Gutschrift", "Muster GmbH", "Gutschrift im Sinne des § 14 Abs. 2 Satz 2 UStG"}),
       "gutschrift", "sicher", true},
      {"Selbstabrechnung, OCR", textseite({"Gutschrift", "Abrechnung nach $ 14 Abs. 2 UStG"}, 90), "gutschrift",
       "wahrscheinlich", true},
      {"Self-billing", textseite({"Credit Note", "Self-billing invoice issued by the customer"}), "gutschrift", "sicher",
       true},
      {"Satz ohne Gutschrift im Titel", textseite({"Rechnung", "Gutschriftsverfahren vereinbart"}), "rechnung",
       "wahrscheinlich", false},
      {"Nummerierter Titel in eigenem Teil", textseite({"Muster GmbH | 1. Abschlagsrechnung"}), "anzahlung",
       "wahrscheinlich", false},
      {"Satz mit mehr als 45 Bytes ist kein Titel", textseite({"Rechnung gemäß Ihrer Bestellung vom 01.03.2024 über"}),
       "rechnung", "", false},
      {"Titel in Zeile 41 wird nicht gesehen", mitFuelle(40, "Gutschrift"), "rechnung", "", false},
      {"Titel in Zeile 40", mitFuelle(39, "Storno"), "storno", "wahrscheinlich", false},
      // Refunds titled as such are credit notes, the seller's unless the sentence says otherwise.
      {"Rückerstattung", textseite({"Kiebitz Versand OHG", "Rückerstattung Nr. RE-77"}), "korrektur", "wahrscheinlich",
       false},
      {"Erstattung", textseite({"Erstattung", "Kiebitz Versand OHG"}), "korrektur", "wahrscheinlich", false},
      {"Gutschrift für Rücksendung", textseite({"Retourengutschrift 2031", "Kiebitz Versand OHG"}), "korrektur",
       "wahrscheinlich", false},
      {"Erstattung durch den Leistungsempfänger",
       textseite({"Erstattung", "Abrechnung durch den Leistungsempfänger"}), "gutschrift", "sicher", true},
      {"Erstattung im Text einer Rechnung", textseite({"Rechnung", "Erstattung der Auslagen laut Beleg"}),
       "rechnung", "wahrscheinlich", false},
  };
  for (const auto& f : faelle) {
    Ergebnis e = ausText(f.modell.Seiten);
    EXPECT_EQ(e.daten.dokumentart, f.art) << f.name;
    const rechnung::Feldstatus& s = e.felder.at("dokumentart");
    if (!f.guete.empty()) {
      EXPECT_EQ(s.guete, f.guete) << f.name;
      EXPECT_EQ(s.seite, 1) << f.name;
    } else {
      EXPECT_EQ(s, (rechnung::Feldstatus{.guete = "unsicher",
                                         .quelle = "berechnet",
                                         .hinweis = "Keine Belegart im Dokument gefunden – als Rechnung angenommen."}))
          << f.name;
    }
    const bool hinweis = std::find(e.hinweise.begin(), e.hinweise.end(), GutschriftHinweis) != e.hinweise.end();
    EXPECT_EQ(hinweis, f.gutschriftHinweis) << f.name;
  }
}

TEST(Kopfdaten, AlleLabels) {
  Rohdaten r = textseite({
      "Rechnung",
      "Rechnungsnummer: RE-2024-001",
      "Rechnungsdatum | 15.03.2024",
      "Leistungszeitraum: 01.02.-29.02.2024",
      "Kundennummer: K-77",
      "Ihre Bestellung Nr. 4500012345 vom 01.02.",
      "Unser Auftrag Nr. A-55",
      "Währung: Euro",
      "Seite 1",
      "Leitweg-ID: 991-12345-67",
  });
  leser l = test::leserAus(r);
  l.kopfdaten(8);
  const rechnung::Daten& d = l.daten;
  EXPECT_EQ(d.nummer, "RE-2024-001");
  EXPECT_EQ(d.datum, "2024-03-15");
  EXPECT_EQ(d.leistungsdatum, "2024-02-01");
  EXPECT_EQ(d.leistungBis, "2024-02-29");
  EXPECT_EQ(d.kundennummer, "K-77");
  EXPECT_EQ(d.bestellnummer, "4500012345 vom 01.02.");
  EXPECT_EQ(d.auftrag, "A-55");
  EXPECT_EQ(d.waehrung, "EUR");
  // The routing ID is looked for beyond the head region.
  EXPECT_EQ(d.leitwegId, "991-12345-67");
  EXPECT_TRUE(d.oeffentlich);

  EXPECT_EQ(l.felder.at("nummer"), (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "text", .seite = 1}));
  EXPECT_EQ(l.felder.at("bestellnummer").guete, "unsicher");
  // The label alone names the currency; no amount confirms it.
  EXPECT_EQ(l.felder.at("waehrung").guete, "wahrscheinlich");
  EXPECT_EQ(l.felder.at("leistungsdatum").hinweis, "");
  EXPECT_FALSE(l.felder.contains("leistungBis"));
  EXPECT_EQ(l.felder.at("leitwegId").guete, "wahrscheinlich");
}

TEST(Kopfdaten, LeistungsdatumUndLeitwegFormen) {
  struct Fall {
    std::string_view zeile;
    std::string_view von, bis, hinweis;
  };
  const Fall faelle[] = {
      {"Leistungsdatum: 01.04.2024 (voraussichtlich)", "2024-04-01", "",
       "Als voraussichtlicher Leistungszeitraum angegeben."},
      {"Lieferdatum: 01.04.2024 und 05.04.2024 und 09.04.2024", "2024-04-01", "2024-04-05", ""},
      {"Leistung vom 01.12.-31.01.2025", "2024-12-01", "2025-01-31", ""},
      {"Leistungszeit: laufend", "", "", ""},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(textseite({f.zeile}));
    l.kopfdaten(0);
    EXPECT_EQ(l.daten.leistungsdatum, f.von) << f.zeile;
    EXPECT_EQ(l.daten.leistungBis, f.bis) << f.zeile;
    if (!f.von.empty()) {
      EXPECT_EQ(l.felder.at("leistungsdatum").hinweis, f.hinweis) << f.zeile;
    }
  }

  // Labels in other words: order, delivery, routing; in a grid of boxes the
  // next box's label is no value, the value stands under the label.
  struct Wert {
    Rohdaten modell;
    std::string_view bestellung, leistung, leitweg;
  };
  const Wert werte[] = {
      {textseite({"Ihre Bestell-Nr.: B-4711", "Lieferzeitraum: 01.03.2024 - 31.03.2024", "Käuferreferenz: 991-12345-67"}),
       "B-4711", "2024-03-01", "991-12345-67"},
      {textseite({"Your order | 545716", "Delivery date | 03.05.2024", "Buyer reference | 04011000-1234512345-06"}),
       "545716", "2024-05-03", "04011000-1234512345-06"},
      {textseite({"Ihre Bestellung | Leistungsdatum", "B91092 | 17.08.2024"}), "B91092", "2024-08-17", ""},
  };
  for (const auto& w : werte) {
    leser l = test::leserAus(w.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.bestellnummer, w.bestellung) << l.zeilen[0].text;
    EXPECT_EQ(l.daten.leistungsdatum, w.leistung) << l.zeilen[0].text;
    EXPECT_EQ(l.daten.leitwegId, w.leitweg) << l.zeilen[0].text;
  }

  leser falsch = test::leserAus(textseite({"Leitweg-ID: 12345"}));
  falsch.kopfdaten(0);
  EXPECT_EQ(falsch.daten.leitwegId, "");
  EXPECT_FALSE(falsch.daten.oeffentlich);
}

TEST(Kopfdaten, Waehrung) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    std::string_view waehrung, guete, quelle;
  };
  const Fall faelle[] = {
      {"Label mit Euro", textseite({"Währung: Euro"}), "EUR", "wahrscheinlich", "text"},
      {"Label mit Eurozeichen", textseite({"Währung | €"}), "EUR", "wahrscheinlich", "text"},
      {"Label mit Kleinbuchstaben", textseite({"Currency: usd"}), "USD", "wahrscheinlich", "text"},
      // The amounts printed in the labelled currency confirm it; in another they do not.
      {"Label und Beträge", textseite({"Währung: EUR", "Summe 5,00 €"}), "EUR", "sicher", "text"},
      {"Label und Beträge in Dollar", textseite({"Währung: EUR", "Summe 5,00 $"}), "EUR", "wahrscheinlich", "text"},
      {"Label mit zwei Buchstaben", textseite({"Währung: EU"}), "", "", ""},
      {"viermal EUR, zweimal Dollar", textseite({"10,00 EUR | 5 $", "20,00 € | 3 $", "EUR € Summe"}), "EUR",
       "wahrscheinlich", "text"},
      {"nur Pfund", textseite({"Summe | 12,00 £"}), "GBP", "wahrscheinlich", "text"},
      {"Gleichstand: EUR vor CHF", textseite({"5,00 CHF | 5,00 EUR"}), "EUR", "wahrscheinlich", "text"},
      {"auf OCR-Seite", textseite({"Summe 5,00 CHF"}, 95), "CHF", "wahrscheinlich", "ocr"},
      {"Label auf OCR-Seite", textseite({"Währung: EUR"}, 95), "EUR", "wahrscheinlich", "ocr"},
      {"ohne Währungszeichen", textseite({"Summe 5,00"}), "", "", ""},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(0);
    EXPECT_EQ(l.daten.waehrung, f.waehrung) << f.name;
    if (f.waehrung.empty()) {
      EXPECT_FALSE(l.felder.contains("waehrung")) << f.name;
      continue;
    }
    EXPECT_EQ(l.felder.at("waehrung").guete, f.guete) << f.name;
    EXPECT_EQ(l.felder.at("waehrung").quelle, f.quelle) << f.name;
  }
  leser abgeleitet = test::leserAus(textseite({"Summe 5,00 €"}));
  abgeleitet.kopfdaten(0);
  EXPECT_EQ(
      abgeleitet.felder.at("waehrung"),
      (rechnung::Feldstatus{
          .guete = "wahrscheinlich", .quelle = "text", .hinweis = "Aus den Währungsangaben der Beträge abgeleitet."}));
}

TEST(Kopfdaten, OcrGueteSenktDieQualitaet) {
  struct Fall {
    int g;
    std::string_view guete;
  };
  for (const Fall f : {Fall{79, "unsicher"}, Fall{80, "wahrscheinlich"}, Fall{100, "wahrscheinlich"}}) {
    leser l = test::leserAus(textseite({"Rechnungsnummer: R-5"}, f.g));
    l.kopfdaten(0);
    EXPECT_EQ(l.daten.nummer, "R-5");
    EXPECT_EQ(l.felder.at("nummer"), (rechnung::Feldstatus{.guete = std::string(f.guete), .quelle = "ocr", .seite = 1}))
        << f.g;
  }
}

TEST(Kopfdaten, OcrLabelMitVerwechseltemBuchstaben) {
  struct Fall {
    std::string_view name;
    Rohdaten seite;
    std::string_view datum;
    std::string_view nummer;
  };
  const Fall faelle[] = {
      // one letter read as its look-alike, the value beside, behind or under the label
      {"daneben", textseite({"Rechnungsdalum | 07.02.2023", "Rechnungsnummor | R-5"}, 90), "2023-02-07", "R-5"},
      {"dahinter", textseite({"Rechnungsdalum 07.02.2023", "Rechnungsnummor: R-5"}, 90), "2023-02-07", "R-5"},
      {"darunter", textseite({"Rechnungsdalum", "07.02.2023"}, 90), "2023-02-07", ""},
      // two letters wrong, or no value that passes: no label is put right
      {"zwei Fehler", textseite({"Rechnungsdalurn | 07.02.2023"}, 90), "", ""},
      {"ohne Wert", textseite({"Rechnungsdalum | bald"}, 90), "", ""},
      // text pages are read as printed
      {"Textseite", textseite({"Rechnungsdalum | 07.02.2023", "Rechnungsnummor | R-5"}), "", ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(f.seite);
    l.kopfdaten(0);
    EXPECT_EQ(l.daten.datum, f.datum) << f.name;
    EXPECT_EQ(l.daten.nummer, f.nummer) << f.name;
    if (!f.datum.empty()) {
      EXPECT_EQ(l.felder.at("datum").guete, "wahrscheinlich") << f.name;
    }
  }
}

// Recorded from scans: the letter's place and date read into one piece with
// the sender's column beside them.
TEST(Kopfdaten, OcrOrtUndDatumMitNachbarspalte) {
  struct Fall {
    std::string_view zeile;
    std::optional<int> g;
    std::string_view datum;
  };
  const Fall faelle[] = {
      {"Nürnberg, 08.07.2025 gnan2 Nümberg", 88, "2025-07-08"},
      {"Kiel, den 12.06.2022 34103 Kieı", 88, "2022-06-12"},
      // a text page reads its lines as printed
      {"Nürnberg, 08.07.2025 gnan2 Nümberg", std::nullopt, ""},
      // a sentence is no place
      {"Wir danken für Ihren Auftrag vom Montag und Dienstag, 08.07.2025 und bitten", 88, ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(textseite({"Muster GmbH", std::string_view(f.zeile)}, f.g));
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.datum, f.datum) << f.zeile;
    if (!f.datum.empty()) {
      EXPECT_EQ(l.felder.at("datum").guete, "unsicher") << f.zeile;
    }
  }
}

// A reference line whose fields a scan parts with dashes or colons for the
// middle dots: the field of place and date still dates the letter; a text
// layer's dash is a dash.
TEST(Kopfdaten, OrtUndDatumImFeldMitOcrTrennern) {
  struct Fall {
    std::string_view zeile;
    std::optional<int> g;
    std::string_view datum;
  };
  const Fall faelle[] = {
      {"Unser Az.: 23-487 - Ihr Auftrag vom 27.05.2023 - Kiel, 06.08.2023", 88, "2023-08-06"},
      {"Unser Zeichen: AB : Kiel, 06.08.2023", 88, "2023-08-06"},
      {"Unser Az.: 23-487 · Ihr Auftrag vom 27.05.2023 · Kiel, 06.08.2023", std::nullopt, "2023-08-06"},
      {"Unser Az.: 23-487 - Ihr Auftrag vom 27.05.2023 - Kiel, 06.08.2023", std::nullopt, ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(textseite({"Muster GmbH", std::string_view(f.zeile)}, f.g));
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.datum, f.datum) << f.zeile << (f.g ? " (Scan)" : "");
  }
}

// Recorded from scans: a speck read as a piece of its own between label and
// value, and the separator between two fields read as a colon stuck to the
// first field's value.
TEST(Kopfdaten, OcrStoerzeichenZwischenFeldern) {
  struct Fall {
    std::string_view zeile;
    std::string_view datum;
  };
  const Fall faelle[] = {
      {"Rechnungsdatum | . | 11.02.2024", "2024-02-11"},
      {"Beleg-Nr. 914524: Belegdatum 14.12.2024", "2024-12-14"},
      // a label's own colon follows a letter
      {"Bestellung Nr. 4711: Liefertermin offen", ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(textseite({std::string_view(f.zeile)}, 88));
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.datum, f.datum) << f.zeile;
  }
}

// Recorded from scans: scraps of a torn row read between a label and the
// value under it are passed by; anything else under the label stops the search.
TEST(Kopfdaten, OcrFetzenZwischenLabelUndWert) {
  using test::T;
  using test::Z;
  struct Fall {
    std::string_view name;
    std::string_view dazwischen;
    std::optional<int> g;
    std::string_view datum;
  };
  const Fall faelle[] = {
      {"Fetzen mit Ziffer", "a0", 88, "2024-03-12"},
      {"Wortrest", "cken", 88, "2024-03-12"},
      // a value of its own under the label is no scrap
      {"andere Angabe", "Lieferung frei Haus", 88, ""},
      {"Textseite", "a0", std::nullopt, ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(test::layout(
        {{100, {{72, "Beispiel AG"}, {375, "Rechnungsdatum"}}}, {110, {{380, std::string(f.dazwischen)}}}, {120, {{380, "12.03.2024"}}}},
        f.g));
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.datum, f.datum) << f.name;
  }
}

// Recorded from scans: the header block's first row read into the line of
// the return address beside it, as parts of their own or behind the town.
TEST(Kopfdaten, OcrNummerAufDerAbsenderzeile) {
  using test::T;
  using test::Z;
  const std::string absender = "Blauquell Wassertechnik GmbH & Co. KG - Im Mühlgrund 14 - 72770 Reutlingen";
  const std::string neuUlm = "Hörmann Dachtechnik GmbH · Lindenweg 4 · 89233 Neu-Ulm";
  struct Fall {
    std::string_view name;
    std::vector<Z> zeilen;
    std::string_view nummer;
  };
  const std::vector<Z> fenster = {{124, {{72, "Ringstraße 5"}}}, {136, {{71, "54321 Beispielstadt"}}}};
  auto mit = [&](std::vector<Z> oben) {
    oben.insert(oben.end(), fenster.begin(), fenster.end());
    return oben;
  };
  const Fall faelle[] = {
      {"Teile", mit({{100, {{71, absender}, {375, "Rechnung"}, {480, "R2022054137"}}}, {112, {{72, "Beispiel AG"}}}}),
       "R2022054137"},
      {"hinter dem Ort", mit({{100, {{71, absender + " | Rechnung | R2022054137"}}}, {112, {{72, "Beispiel AG"}}}}),
       "R2022054137"},
      {"Label am Zeilenende", mit({{100, {{71, neuUlm + " | Rechnung Nr."}}}, {112, {{72, "Beispiel AG"}, {375, "2205-349"}}}}),
       "2205-349"},
      {"Label als Teil", mit({{100, {{71, neuUlm}, {375, "Rechnung Nr."}}}, {112, {{72, "Beispiel AG"}, {380, "2205-349"}}}}),
       "2205-349"},
      // the row parted the other way: the number on the return address's line, its label just below
      {"Nummer oben, Label darunter",
       mit({{100, {{71, neuUlm}, {488, "2488-341"}}}, {105, {{374, "Rechnung"}}}, {112, {{72, "Beispiel AG"}, {374, "Datum"}}}}),
       "2488-341"},
      // the same beside the window's first line, no return address on it
      {"Nummer neben dem Fenster, Label darunter",
       {{100, {{72, "Immobilien Schulte GmbH"}, {441, "RE-2023-11686"}}},
        {105, {{348, "Rechnungsnummer"}}},
        {114, {{72, "Mühlenweg 124"}, {348, "Rechnungsdatum"}, {441, "17.04.2023"}}}},
       "RE-2023-11686"},
      {"Kundennummer darunter",
       {{100, {{72, "Immobilien Schulte GmbH"}, {441, "19988"}}}, {105, {{348, "Kundennummer"}}}}, ""},
      // a speck before the label
      {"Störzeichen vor dem Label",
       mit({{100, {{71, neuUlm}, {371, "\"Rechnungsnummer"}}}, {112, {{72, "Beispiel AG"}, {374, "2378-643"}}}}), "2378-643"},
      // the window's name under the label is no number
      {"nur Fenster darunter", mit({{100, {{71, neuUlm + " | Rechnung Nr."}}}, {112, {{72, "Beispiel 24 AG"}}}}), ""},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(test::layout(f.zeilen, 88));
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.nummer, f.nummer) << f.name;
    if (!f.nummer.empty()) {
      EXPECT_EQ(l.felder.at("nummer").guete, "wahrscheinlich") << f.name;
    }
  }
}

TEST(Bezug, AusLaufendemText) {
  const std::string_view satz = "Diese Korrektur zur Rechnung Nr. RE-2024-17 vom 03.05.2024 ersetzt die alte.";
  {
    Ergebnis e = ausText(textseite({"Rechnungskorrektur", "Rechnungsnummer: RK-1", "Pos | Text", satz}).Seiten);
    EXPECT_EQ(e.daten.bezug, "RE-2024-17");
    EXPECT_EQ(e.daten.bezugDatum, "2024-05-03");
    EXPECT_EQ(e.felder.at("bezug"), (rechnung::Feldstatus{.guete = "unsicher",
                                                          .quelle = "text",
                                                          .hinweis = "Aus dem Hinweistext entnommen – bitte prüfen.",
                                                          .seite = 1}));
  }
  {
    // A normal invoice's text is not searched.
    Ergebnis e = ausText(textseite({"Rechnung", "Rechnungsnummer: R-2", satz}).Seiten);
    EXPECT_EQ(e.daten.bezug, "");
    EXPECT_EQ(e.daten.bezugDatum, "");
  }
  {
    // The document's own number is no reference; a later sentence is.
    Ergebnis e =
        ausText(textseite({"Stornorechnung", "Rechnungsnummer: ST-9", "Hiermit Storno zur Rechnung ST-9 vom 01.01.2024",
                           "Bezieht sich auf Rechnung R-8 vom 02.01.2024."})
                    .Seiten);
    EXPECT_EQ(e.daten.bezug, "R-8");
    EXPECT_EQ(e.daten.bezugDatum, "2024-01-02");
  }
  {
    // At the start of a part the label search finds the number first; the text adds the date.
    Ergebnis e = ausText(textseite({"Schlussrechnung", "Korrektur zur Rechnung Nr. RE-2024-17 vom 03.05.2024"}).Seiten);
    EXPECT_EQ(e.daten.bezug, "RE-2024-17");
    EXPECT_EQ(e.daten.bezugDatum, "2024-05-03");
    EXPECT_EQ(e.felder.at("bezug").guete, "wahrscheinlich");
    EXPECT_EQ(e.felder.at("bezug").hinweis, "");
  }
}

TEST(Kopfdaten, NummerImLaufendenText) {
  struct Fall {
    std::vector<std::string_view> zeilen;
    std::string_view nummer, datum;
  };
  const Fall faelle[] = {
      // The title names the month only; other numbers of the sentence are the customer's.
      {{"Rechnung für Februar 2022", "Köln, den 03.03.2022",
        "für den Monat Februar berechnen wir Ihnen mit Rechnung Nr. 2022/202 (Einsteller-Nr. 42) wie folgt:"},
       "2022/202", "2022-03-03"},
      {{"Monatsrechnung Mai 2024", "Datum: 02.06.2024",
        "unter der Rechnungsnummer 4711. stellen wir Ihnen (Kunden-Nr. 8812) in Rechnung:"},
       "4711", "2024-06-02"},
      // The date behind the number is the invoice's.
      {{"Rechnung Juli 2023", "hiermit erhalten Sie unsere Rechnung Nr. R-0815 vom 04.08.2023 über:"},
       "R-0815", "2023-08-04"},
      // Another invoice's number, or the buyer's, is not this one's.
      {{"Rechnung März 2024", "Datum: 01.04.2024", "Wir beziehen uns auf Ihre Rechnung Nr. 5566 und berechnen:"}, "",
       "2024-04-01"},
      {{"Rechnung März 2024", "Datum: 01.04.2024", "Nachtrag zur Rechnung Nr. 2024/12 wie besprochen:"}, "",
       "2024-04-01"},
      {{"Schlussrechnung Bauvorhaben Mühlweg", "Datum: 01.04.2024",
        "unter Anrechnung der Abschlagsrechnung Nr. 2024-7 berechnen wir:"},
       "", "2024-04-01"},
      // A labelled number elsewhere stands.
      {{"Rechnung für Februar 2022", "Rechnungs-Nr.: 2022-9", "Datum: 03.03.2022",
        "wie mit Rechnung Nr. 2022/202 angekündigt, berechnen wir:"},
       "2022-9", "2022-03-03"},
  };
  for (const Fall& f : faelle) {
    Ergebnis e = ausText(test::modell(R"({"seiten": [)" + test::seiteJson(f.zeilen) + "]}").Seiten);
    EXPECT_EQ(e.daten.nummer, f.nummer) << f.zeilen.back();
    EXPECT_EQ(e.daten.datum, f.datum) << f.zeilen.back();
  }
}

TEST(AusText, QuelleUndHinweise) {
  {
    Ergebnis e = ausText(modell(R"({"seiten": [{"nr": 1, "quelle": "text", "zeilen": []}]})").Seiten);
    EXPECT_EQ(e.quelle, "keine");
    EXPECT_EQ(e.hinweise,
              std::vector<std::string>{"Im Dokument wurde kein Text gefunden. Bitte die Angaben manuell erfassen."});
    EXPECT_EQ(e.daten.dokumentart, "rechnung");
    EXPECT_TRUE(e.felder.empty());
    EXPECT_EQ(e.version, "1");
  }
  {
    Ergebnis e = ausText(textseite({"Gutschrift", "Abrechnung durch den Leistungsempfänger"}, 90).Seiten);
    EXPECT_EQ(e.quelle, "ocr");
    EXPECT_EQ(e.hinweise, (std::vector<std::string>{
                              "Der Text wurde per Texterkennung (OCR) aus einem Bild gewonnen. Bitte alle Angaben "
                              "besonders sorgfältig prüfen.",
                              std::string(KeineTabelle), std::string(GutschriftHinweis)}));
  }
  {
    Rohdaten r = modell(R"({"seiten": [)" + test::seiteJson({"Rechnung"}, 1) + "," +
                        test::seiteJson({"Seite 2"}, 2, 70) + "," + test::seiteJson({"Seite 3"}, 3) + "]}");
    Ergebnis e = ausText(r.Seiten);
    EXPECT_EQ(e.quelle, "gemischt");
    EXPECT_EQ(e.hinweise, (std::vector<std::string>{"1 von 3 Seiten wurden per Texterkennung (OCR) gelesen.",
                                                    std::string(KeineTabelle)}));
  }
  {
    Ergebnis e = ausText(textseite({"Rechnung"}).Seiten);
    EXPECT_EQ(e.quelle, "text");
    EXPECT_EQ(e.hinweise, std::vector<std::string>{std::string(KeineTabelle)});
  }
}

// A second reader that finds the value taken on another line of the page
// confirms it.
TEST(Kopfdaten, ZweiterDruckBestaetigtNummerUndDatum) {
  struct Fall {
    const char* name;
    Rohdaten modell;
    std::string_view nummer, datum;
    std::string_view datumWert = "";
  };
  const Fall faelle[] = {
      // The label alone: one confirmation.
      {"nur Label", textseite({"Rechnungsnummer: R-1", "Datum: 01.02.2024"}), "wahrscheinlich", "wahrscheinlich"},
      // Place and date repeat the labelled date on another line; the
      // readers of the number find theirs on the label's own line.
      {"Label und Ort mit Datum", textseite({"Rechnungsnummer: R-1", "Datum: 01.02.2024", "Kiel, den 01.02.2024"}),
       "wahrscheinlich", "sicher"},
      // Two dates of equal weight compete: neither is more than a guess.
      {"Ort mit anderem Datum", textseite({"Rechnungsnummer: R-1", "Datum: 01.02.2024", "Kiel, den 02.02.2024"}),
       "wahrscheinlich", "unsicher"},
      // The date printed twice outweighs the labelled one, which still competes with it.
      {"zweimal gedruckt", textseite({"Rechnung Nr. R-1 vom 05.02.2024", "Datum: 01.02.2024", "Kiel, den 05.02.2024"}),
       "wahrscheinlich", "unsicher", "2024-02-05"},
      // Another value elsewhere confirms nothing; the label's value stays.
      {"andere Nummer im Titel", textseite({"Rechnungsnummer: R-1", "Rechnung Nr. R-2 vom 01.02.2024"}), "wahrscheinlich",
       ""},
      // On a scan the agreement does not lift a value over "wahrscheinlich".
      {"Scan", textseite({"Rechnungsnummer: R-1", "Datum: 01.02.2024", "Kiel, den 01.02.2024"}, 95), "wahrscheinlich",
       "wahrscheinlich"},
  };
  for (const Fall& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.felder.at("nummer").guete, f.nummer) << f.name;
    if (f.datum.empty()) continue;
    EXPECT_EQ(l.felder.at("datum").guete, f.datum) << f.name;
    if (!f.datumWert.empty()) {
      EXPECT_EQ(l.daten.datum, f.datumWert) << f.name;
    }
  }
}

TEST(Kopfdaten, NummerUndDatumAusDerTitelzeile) {
  struct Fall {
    Rohdaten modell;
    std::string nummer, datum;
  };
  const Fall faelle[] = {
      {textseite({"Handelsrechnung Nr. 471102 vom 05.03.2018"}), "471102", "2018-03-05"},
      {textseite({"Handelsrechnung | Nr. | R87654321012345 | vom 06.08.2018"}), "R87654321012345", "2018-08-06"},
      {textseite({"Gutschrift (Selbst ausgestellte Rechnung) Nr. 471102", "vom 05.03.2018"}), "471102", "2018-03-05"},
      {textseite({"Rechnung # RE-20170509/505 von 09.05.2017"}), "RE-20170509/505", "2017-05-09"},
      // Labels come first; the title's date belongs to the title's number only.
      {textseite({"Rechnungsnummer: R-1", "Rechnung Nr. R-2 vom 01.02.2024"}), "R-1", ""},
      {textseite({"Rechnung Nr. R-2 vom 01.02.2024", "Datum: 03.02.2024"}), "R-2", "2024-02-03"},
      // A booking aid names its number and date in the same title.
      {textseite({"Buchungshilfe - KEINE Rechnung Nr. 471102 vom 05.03.2018"}), "471102", "2018-03-05"},
      {textseite({"Hinweis - bitte beachten Sie die Rechnung Nr. 471102 vom 05.03.2018"}), "", ""},
      {textseite({"Selbst ausgestellte Rechnung (389) Nr. SR-17 vom 05.03.2018"}), "SR-17", "2018-03-05"},
      {textseite({"Proforma-Rechnung Nr. PR-17 vom 05.03.2018"}), "PR-17", "2018-03-05"},
      // A fee note's title; a number with a prefix of capitals or in groups of digits.
      {textseite({"Gebührenrechnung Nummer KN 24-0941"}), "KN 24-0941", ""},
      {textseite({"Rechnungsnummer | RE 7232/22"}), "RE 7232/22", ""},
      // A "#" close before the number in its cell is part of it, one with a blank behind it a label.
      {textseite({"Rechnungsnummer | #1113"}), "#1113", ""},
      {textseite({"Rechnungsnummer | # 1113"}), "1113", ""},
      {textseite({"Rechnungsnummer | 239 575 1667", "Rechnungsdatum | 07.02.2023"}), "239 575 1667", "2023-02-07"},
      {textseite({"Gutschrift zur Rechnung Nr. R-17 vom 05.03.2018"}), "", ""},
      // A short preface before the title; the date alone on the next line.
      {textseite({"Muster GmbH - Rechnung Nr. R-7 vom", "05.03.2018"}), "R-7", "2018-03-05"},
      // Without a date label: the letter's place and date.
      {textseite({"Rechnungsnummer: 2022-056", "Kiel, den 14.04.2023"}), "2022-056", "2023-04-14"},
      {textseite({"Rechnungsnummer: 2022-056", "Lieferung bis Kiel, den Hafen am 14.04.2023 erreicht"}), "2022-056", ""},
      // The title word alone before the number; an amount or a date is none.
      {textseite({"Rechnung | 2024-0017"}), "2024-0017", ""},
      {textseite({"Gutschrift G-17 vom 05.03.2018"}), "G-17", "2018-03-05"},
      // Labels of receipts and orders that name the invoice's number; a title of another kind of invoice.
      {textseite({"Rechnungs-/Belegnummer: 2024-117"}), "2024-117", ""},
      {textseite({"Auftrag/Rechnung | A-4711", "Datum | 05.03.2024"}), "A-4711", "2024-03-05"},
      {textseite({"Vorgang | 300417"}), "300417", ""},
      {textseite({"Bon-Nr. 94007 | Kasse | 1", "19.12.2023 | 22:05"}), "94007", "2023-12-19"},
      {textseite({"Folio | 483982", "Datum | 22.08.2024"}), "483982", "2024-08-22"},
      {textseite({"Folio-Nr. 4711 · Zimmer 302"}), "4711", ""},
      {textseite({"Vorgangsdatum: 05.03.2024"}), "", ""},
      {textseite({"Mietrechnung Nr. M-17 vom 05.03.2024"}), "M-17", "2024-03-05"},
      {textseite({"Rechnung/Lieferschein Nr. 2024-33 vom 05.03.2024"}), "2024-33", "2024-03-05"},
      {textseite({"Rechnungsbetrag 1234.56"}), "", ""},
      {textseite({"Rechnung 05.03.2018"}), "", ""},
      // The title alone in a cell, the number in the next; never a word or two words there.
      {textseite({"Rechnung | 413733", "Datum: | 08.11.2025"}), "413733", "2025-11-08"},
      // The hyphen of a number label read as a dot.
      {textseite({"Rechnungs.Nr.: | SR-2025-0280"}, 90), "SR-2025-0280", ""},
      {textseite({"Rechnung | Seite 1"}), "", ""},
      {textseite({"Rechnung | folgt"}), "", ""},
      // Further pairs of label and value in the title's row; a row of other cells is none.
      {textseite({"Rechnung | 87240377 | Datum | 09.03.2024"}), "87240377", "2024-03-09"},
      {textseite({"Rechnung | 87240377 | 09.03.2024"}), "", ""},
      // The number in a block beside the title, half a line above it.
      {test::layout({{162, {{446, "Nr. D-2024-933"}}}, {168, {{71, "Rechnung"}}}, {174, {{446, "Datum: 12.05.2023"}}}}),
       "D-2024-933", "2023-05-12"},
      {textseite({"Monatsrechnung MR-461895"}), "MR-461895", ""},
      // Fee notes and statements are titled by their own words, numbered in any of the usual ways.
      {textseite({"Kostennote Nr. 2025/1551"}), "2025/1551", ""},
      {textseite({"Honorarrechnung 2024-0017 vom 05.03.2024"}), "2024-0017", "2024-03-05"},
      {textseite({"Liquidation | L-4711"}), "L-4711", ""},
      {textseite({"Kostennote-Nr.: KN-88", "Datum: 05.03.2024"}), "KN-88", "2024-03-05"},
      {textseite({"Abrechnungsnummer: AB-17"}), "AB-17", ""},
      {textseite({"Vergütungsrechnung No. 88/2025"}), "88/2025", ""},
      // Fields strung together with middle dots: a label opens any of them.
      {textseite({"Belegnummer 471102 · Belegdatum 05.03.2024 · Kunde 10017"}), "471102", "2024-03-05"},
      {textseite({"Muster GmbH · Rechnungsdatum 05.03.2024"}), "", "2024-03-05"},
      // On a scan the middle dot comes as a colon, a dash or "»" between blanks.
      {textseite({"Belegnummer 471102 : Belegdatum 05.03.2024 : Kunde 10017"}, 90), "471102", "2024-03-05"},
      {textseite({"Kunde 10017 - Belegnummer 471102 » Belegdatum 05.03.2024"}, 90), "471102", "2024-03-05"},
      {textseite({"Kunde 10017 - Belegnummer 471102 » Belegdatum 05.03.2024"}), "", ""},
      // Every title word of the table, letter-spaced titles, title and number on two lines, receipts.
      {textseite({"Teilrechnung TR-2024-5 vom 05.03.2024"}), "TR-2024-5", "2024-03-05"},
      {textseite({"3. Teilrechnung Nr. 17 vom 05.03.2024"}), "17", "2024-03-05"},
      {textseite({"R E C H N U N G Nr. 2024-117 vom 05.03.2024"}), "2024-117", "2024-03-05"},
      {textseite({"Rechnung", "Nr. 2024-117 vom 05.03.2024"}), "2024-117", "2024-03-05"},
      {textseite({"Rechnung", "Nummer: 2024-117"}), "2024-117", ""},
      // Place and date after the number, behind a middle dot or a comma; other text there gives no date.
      {textseite({"R E C H N U N G", "Nummer 2023-0110 · Köln, 16.12.2025"}), "2023-0110", "2025-12-16"},
      {textseite({"Rechnung Nr. 17, Kiel, den 05.03.2024"}), "17", "2024-03-05"},
      {textseite({"Rechnung Nr. 17 · Seite 1 von 2"}), "17", ""},
      {textseite({"Rechnung", "Nummer 2023-0110 - Köln, 16.12.2025"}, 90), "2023-0110", "2025-12-16"},
      // A number cell across the page from a lone title is none of its.
      {modell(R"({"seiten": [{"nr": 1, "breite": 595, "hoehe": 842, "quelle": "text", "zeilen": [{"y": 66, "h": 23,
          "teile": [{"x": 73, "b": 90, "text": "INVOICE"}, {"x": 486, "b": 50, "text": "Lindenweg4"}]}]}]})"),
       "", ""},
      // French titles and labels, dates with slashes.
      {textseite({"Facture FA-2017-0010", "Date de facture | 13/11/2017"}), "FA-2017-0010", "2017-11-13"},
      {textseite({"N° de facture : F-17", "Date : 13/11/2017"}), "F-17", "2017-11-13"},
      {textseite({"Avoir AV-2017-0005", "Date d'échéance | 16/12/2017"}), "AV-2017-0005", ""},
      {textseite({"Facture N° FA-2024-017 du 15/03/2024"}), "FA-2024-017", "2024-03-15"},
      {textseite({"Facture n° 2024-17 du 1er mars 2024"}), "2024-17", "2024-03-01"},
      // Italian, Dutch and English titles and labels, dates with the month by name.
      {textseite({"Fattura n. 2024/17 del 15/03/2024"}), "2024/17", "2024-03-15"},
      {textseite({"Numero fattura: 17/2024", "Data fattura: 15/03/2024"}), "17/2024", "2024-03-15"},
      {textseite({"Factuur 2024-0017"}), "2024-0017", ""},
      {textseite({"Factuurnummer: F24-0017", "Factuurdatum: 15/03/2024"}), "F24-0017", "2024-03-15"},
      {textseite({"Invoice No. INV-1042", "Invoice Date: March 15, 2024"}), "INV-1042", "2024-03-15"},
      {textseite({"Bon-Nr. 4711 | Kasse 2"}), "4711", ""},
      // A date beside a time of day is a stamp: the letter's date wins, else it is taken as unsure.
      {textseite({"Rechnung Nr. R-9", "Kiel, den 14.04.2023", "Datum: 30.10.2024 Zeit: 04:59:13"}), "R-9", "2023-04-14"},
      {textseite({"Datum: 30.10.2024 | Zeit: 04:59:13", "Rechnungsdatum: 28.10.2024"}), "", "2024-10-28"},
      {textseite({"Bon-Nr.: 0815", "Datum: 30.10.2024 Zeit: 04:59:13"}), "0815", "2024-10-30"},
      // Labels set letter by letter; a letter's place and date in a part of its own.
      {textseite({"R E C H N U N G S N U M M E R | R E C H N U N G S D AT U M", "1113 | 25.11.2023"}), "1113", "2023-11-25"},
      {textseite({"Rechnungsnummer: 2022-056", "Nürnberg, 08.07.2025 | 90402 Nürnberg"}), "2022-056", "2025-07-08"},
      // The letter's place and date with the month by name or with dashes; a
      // town beginning like a receipt's label is no label.
      {textseite({"R E C H N U N G", "Nummer 24/0815", "Deidesheim, 3. März 2024"}), "24/0815", "2024-03-03"},
      {textseite({"Bernkastel-Kues, den 15-03-2024"}), "", "2024-03-15"},
      {textseite({"Bonn, 05.03.2024"}), "", "2024-03-05"},
      // Short labels of the number; another date of the page beside the invoice's.
      {textseite({"Veranstaltung am | 09.06.2025", "Re.-Nr. | 2024-1040", "Rechnungsdatum | 16.06.2025"}), "2024-1040",
       "2025-06-16"},
      {textseite({"Bon 32862", "Datum: 3.1.25", "Termin: 29.12.2024 16:30 Uhr"}), "32862", "2025-01-03"},
      {textseite({"Bonus 5 % auf alle Leistungen"}), "", ""},
      {textseite({"Beleg | 62716", "Beleg-Datum | 05.03.2024"}), "62716", "2024-03-05"},
      {textseite({"Kassenbeleg-Nr. 4711", "Datum: 15.03.24"}), "4711", "2024-03-15"},
      {textseite({"Quittung Nr. Q-17 vom 05.03.2024"}), "Q-17", "2024-03-05"},
      {textseite({"Honorar-Rechnung Nr. 2024/17"}), "2024/17", ""},
      {textseite({"Lieferschein / Rechnung Nr. 2024-33"}), "2024-33", ""},
      {textseite({"Rechnungsnr.: 2024-33", "Rechnungsdat.: 05.03.2024"}), "2024-33", "2024-03-05"},
      // The title with its type code over the number's line.
      {textseite({"Abschlagsrechnung (875)", "Nr. RE-24-0332"}), "RE-24-0332", ""},
      {textseite({"Rechnung Typ 380", "Nr. RE-24-0332"}), "RE-24-0332", ""},
      {textseite({"RECHNUNG", "2024-0117"}), "2024-0117", ""},
      {textseite({"Rechnung", "1.250,00"}), "", ""},
      // A date alone right under the title is the invoice's.
      {textseite({"Rechnung", "05.03.2024"}), "", "2024-03-05"},
      // Dates with dashes and months in Dutch and Italian.
      {textseite({"Datum: 04-08-2022", "Leistungszeitraum: 27-06-2022 bis 03-08-2022"}), "", "2022-08-04"},
      {textseite({"Leverdatum | 28-02-2024", "Factuurdatum | 3 maart 2024"}), "", "2024-03-03"},
      {textseite({"Data fattura: 15 marzo 2024"}), "", "2024-03-15"},
      {textseite({"Invoice nr. INV-17", "Date: 15-03-2024"}), "INV-17", "2024-03-15"},
      {textseite({"Factuur nr: F-17", "Datum: 3 maart 2024"}), "F-17", "2024-03-03"},
      {textseite({"Inv. No. 4711"}), "4711", ""},
      // A business's first invoices behind the number's own label; a lone digit under another label is none.
      {textseite({"Rechnungsnummer: 1"}), "1", ""},
      {textseite({"Rechnungsnummer: 1 von 2"}), "", ""},
      {textseite({"Kundennummer: 7", "Seite 1"}), "", ""},
      // Title set letter by letter, its label and number each a part, header cells behind them.
      {textseite({"R E C H N U N | G | Nr. | 6866 | Kundennr.: 61 | Seite 1"}), "6866", ""},
      {textseite({"Rechnung | Kundennr. | 61 | Seite 1"}), "", ""},
      // Without an invoice number the job's, ticket's or receipt's number stands in; never beside one, never
      // the buyer's order number.
      {textseite({"Auftrag: A-4711"}), "A-4711", ""},
      {textseite({"Auftrags-Nr. 5531"}), "5531", ""},
      {textseite({"Ticketnummer: 123456789"}), "123456789", ""},
      {textseite({"Auftrag: A-4711", "Rechnungsnummer: R-17"}), "R-17", ""},
      // A fee or contribution notice's reference, printed in groups, or a policy's addendum; an invoice number
      // beside it wins.
      {textseite({"Kassenzeichen: 4.2210.003417.5"}), "4.2210.003417.5", ""},
      {textseite({"Aktenzeichen | 31-07/2025"}), "31-07/2025", ""},
      {textseite({"Bescheid-Nr. 204 5581 0173"}), "204 5581 0173", ""},
      {textseite({"Nachtrag Nr. NT-5520", "Versicherungsschein | VS 1189"}), "NT-5520", ""},
      {textseite({"Kassenzeichen: 4.2210.003417.5", "Rechnungs-Nr. 2025-118"}), "2025-118", ""},
      {textseite({"Auftraggeber: Muster 12"}), "", ""},
      {textseite({"Bestellnummer: 4711"}), "", ""},
      // A number that begins with an umlaut, under its label in a reference line.
      {textseite({"Rechnungsnummer | Rechnungsdatum", "Ü-2024-031 | 03.08.2024"}), "Ü-2024-031", "2024-08-03"},
      // The general date label with words behind it names another date.
      {textseite({"Datum der Lieferung: 01.03.2024", "Rechnungsdatum: 05.03.2024"}), "", "2024-03-05"},
      {textseite({"Datum Ihrer Bestellung | 01.03.2024", "Datum | 05.03.2024"}), "", "2024-03-05"},
      {textseite({"Datum: Dienstag, 5. März 2024"}), "", "2024-03-05"},
      {textseite({"Datum Rechnung: 05.03.2024"}), "", "2024-03-05"},
      {textseite({"Datum der Rechnungsstellung: 05.03.2024"}), "", "2024-03-05"},
      {textseite({"Rg.-Nr. 4711", "Rg.-Datum 05.03.2024"}), "4711", "2024-03-05"},
      {textseite({"Rech.-Nr.: R-17", "Re-Datum: 05.03.2024"}), "R-17", "2024-03-05"},
      {textseite({"Date: 3rd March 2024"}), "", "2024-03-03"},
      {textseite({"Datum: 15.3.26"}), "", "2026-03-15"},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.nummer, f.nummer) << l.zeilen[0].text;
    EXPECT_EQ(l.daten.datum, f.datum) << l.zeilen[0].text;
  }
}

// A date with slashes whose day and month could change places is read as the
// document's other dates written so are: day first, month first, or, where
// none tells, day first and unsure.
// The invoice's date without a label of its own: alone right under the
// title, beside the place in a reference line or in the place's column, the
// place with its postcode; and a label that names two dates at once.
TEST(Kopfdaten, DatumOhneEigenesLabel) {
  struct Fall {
    Rohdaten modell;
    std::string datum;
  };
  const Fall faelle[] = {
      {textseite({"Invoice 4711", "March 3, 2025"}), "2025-03-03"},
      {textseite({"RECHNUNG", "03.03.2025"}), "2025-03-03"},
      // a line between, or the date in another column, is no date of the title
      {textseite({"Rechnung", "Muster GmbH", "03.03.2025"}), ""},
      {textseite({"Rechnung", "Seite 1 | 17.02.2026"}), ""},
      {textseite({"Unser Zeichen: 17-301 · Ihr Auftrag vom 02.05.2024 · Celle, 14.06.2024"}), "2024-06-14"},
      {textseite({"Ihr Zeichen: AB | Celle, 14.06.2024"}), "2024-06-14"},
      {textseite({"29221 Celle, 02.09.2024"}), "2024-09-02"},
      {textseite({"z. Hd. Frau Beispiel | Celle, den | 05.11.2024"}), "2024-11-05"},
      {textseite({"Liefer- und Rechnungsdatum: 9. Oktober 2024"}), "2024-10-09"},
      {textseite({"Lieferdatum/Rechnungsdatum. | 7. Mai 2024"}), "2024-05-07"},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.datum, f.datum) << l.zeilen[0].text;
    if (!f.datum.empty()) {
      EXPECT_NE(l.felder.at("datum").guete, "sicher") << l.zeilen[0].text;
    }
  }
}

TEST(Kopfdaten, DatumMitSchraegstrichen) {
  struct Fall {
    Rohdaten modell;
    std::string datum, guete;
  };
  const Fall faelle[] = {
      {textseite({"Invoice Date | 11/03/2017", "Paid on | 11/15/2017"}), "2017-11-03", "wahrscheinlich"},
      {textseite({"Date de facture | 05/11/2017", "Échéance | 25/11/2017"}), "2017-11-05", "wahrscheinlich"},
      {textseite({"Invoice Date | 11/03/2017", "Due Date | 12/03/2017"}), "2017-03-11", "unsicher"},
      {textseite({"Date de facture | 13/11/2017"}), "2017-11-13", "wahrscheinlich"},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.datum, f.datum) << l.zeilen[0].text;
    EXPECT_EQ(l.felder.at("datum").guete, f.guete) << l.zeilen[0].text;
  }
}

TEST(AusText, KleinunternehmerOhneSteuer) {
  const Ergebnis ohne = ausText(
      textseite({"Rechnungsnummer: 1", "Gemäß § 19 UStG wird keine Umsatzsteuer berechnet."}).Seiten);
  EXPECT_EQ(ohne.daten.summen.steuer, "0.00");
  EXPECT_EQ(ohne.felder.at("summen.steuer").quelle, "berechnet");
  const Ergebnis gescannt = ausText(
      textseite({"Rechnungsnummer: 1", "Gemäß 5 19 UStG wird keine Umsatzsteuer berechnet."}, 90).Seiten);
  EXPECT_EQ(gescannt.daten.summen.steuer, "0.00");
  // Without the hint a missing tax stays missing.
  const Ergebnis sonst = ausText(textseite({"Rechnungsnummer: 1", "Vielen Dank."}).Seiten);
  EXPECT_EQ(sonst.daten.summen.steuer, "");
}

// Header forms of further makers: a reference line of labels over their
// values, a bare "Nr." under the title, "vom" as the date's label, numbers
// with a blank, and dates of stamps, deliveries and times beside the
// invoice's own date.
TEST(Kopfdaten, WeitereKopfformen) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    std::string nummer, datum, kundennummer;
  };
  const Fall faelle[] = {
      // Every field of a line of labels is read from the value under its label.
      {"Bezugszeichenzeile",
       textseite({"Rechnungsnummer | Datum | Kunden-Nr. | Ihr Kontakt", "2024-118 | 12.03.2024 | 10017 | Frau Lange"}),
       "2024-118", "2024-03-12", "10017"},
      {"Bezugszeichenzeile mit Leistungsdatum",
       textseite({"Ihr Zeichen | Kundennummer | Rechnungs-Nr. | Lieferdatum | Datum",
                  "BA/17 | 30077 | R 4711 | 01.03.2024 | 12.03.2024"}),
       "R 4711", "2024-03-12", "30077"},
      {"Bezugszeichenzeile mit Spaltenwörtern",
       textseite({"Rechnungs-Nr. | Datum | Leistungszeitraum | Ihre USt-IdNr.",
                  "2024-118 | 12.03.2024 | 02/2024 | DE123456789"}),
       "2024-118", "2024-03-12", ""},
      {"Kleine Labels weit über den Werten",
       modell(R"({"seiten": [{"nr": 1, "breite": 595, "hoehe": 842, "quelle": "text", "zeilen": [
          {"y": 200, "h": 6, "teile": [{"x": 50, "b": 60, "text": "Rechnungsnummer"},
                                       {"x": 200, "b": 25, "text": "Datum"}]},
          {"y": 217, "h": 10, "teile": [{"x": 50, "b": 45, "text": "2024-118"},
                                        {"x": 200, "b": 50, "text": "12.03.2024"}]}]}]})"),
       "2024-118", "2024-03-12", ""},
      {"Bezugszeichenzeile mit Druckstempel",
       textseite({"Rechnungsnummer | Datum | Ihr Kontakt", "2024-118 | 12.03.2024 | Frau Lange", "Text",
                  "Datum: 30.10.2024 Zeit: 04:59:13"}),
       "2024-118", "2024-03-12", ""},
      // "Nr." under an invoice title, in the same block; never under another title or with a line between.
      {"Nr. unter dem Titel", textseite({"RECHNUNG", "Nr. | 6444885", "Datum | 12.03.2024"}), "6444885", "2024-03-12",
       ""},
      {"Nr. unter dem Titel nach dem Datum", textseite({"Rechnung", "Datum: | 12.03.2024", "Nr.: | 6444885"}), "6444885",
       "2024-03-12", ""},
      {"Nr. mit Zeile dazwischen", textseite({"RECHNUNG", "Muster GmbH", "Nr. | 6444885"}), "", "", ""},
      {"Nr. unter anderem Titel", textseite({"Lieferschein", "Nr. | 6444885"}), "", "", ""},
      {"Kunden-Nr. unter dem Titel", textseite({"RECHNUNG", "Kunden-Nr. | 10017"}), "", "", "10017"},
      // "vom" labels the date in the block under the number; the next pair belongs to another document.
      {"vom im Block", textseite({"Rechnung | 2024-118", "vom | 12.03.2024", "Angebot | AN-4711"}), "2024-118",
       "2024-03-12", ""},
      {"vom: im Block", textseite({"Rechnungsnummer: | 2024-118", "vom: | 12.03.2024"}), "2024-118", "2024-03-12", ""},
      {"vom im Block neben der Anschrift",
       test::layout({{100, {{50, "Muster GmbH"}, {350, "Rechnung"}, {430, "2024-118"}}},
                     {111, {{50, "Hauptstr. 1"}}},
                     {122, {{50, "24103 Kiel"}, {350, "vom"}, {430, "12.03.2024"}}},
                     {136, {{350, "Angebot"}, {430, "AN-4711"}}}}),
       "2024-118", "2024-03-12", ""},
      {"vom eines anderen Belegs", textseite({"Rechnung | 2024-118", "Angebot | AN-4711", "vom | 12.03.2024"}),
       "2024-118", "", ""},
      {"vom in der Überschrift", textseite({"Rechnung 2024-118 vom 12.03.2024"}), "2024-118", "2024-03-12", ""},
      // Labels in capitals over their values in a column beside the address, set
      // on a finer grid: a line of the address between label and value.
      {"Kopfspalte neben der Anschrift",
       test::layout({{100, {{350, "RECHNUNGSNUMMER"}}},
                     {104, {{50, "Werbung · Design · Druck"}}},
                     {118, {{350, "RE-2023-0004"}}},
                     {130, {{50, "Muster GmbH · Hauptstr. 1 · 24103 Kiel"}, {350, "DATUM"}}},
                     {146, {{50, "Beispiel AG"}, {350, "14.10.2023"}}},
                     {160, {{50, "Am Markt 5"}, {350, "KUNDEN-NR."}}},
                     {172, {{50, "20095 Hamburg"}}},
                     {178, {{350, "10017"}}}}),
       "RE-2023-0004", "2023-10-14", "10017"},
      // The value's line too far below the label, or another label under it: no value.
      {"Kopfspalte ohne Wert",
       test::layout({{100, {{350, "DATUM"}}},
                     {110, {{50, "Beispiel AG"}}},
                     {130, {{50, "Am Markt 5"}, {350, "14.10.2023"}}},
                     {150, {{350, "KUNDEN-NR."}}},
                     {160, {{50, "20095 Hamburg"}}},
                     {164, {{350, "IHR KONTAKT"}}},
                     {170, {{350, "10017"}}}}),
       "", "", ""},
      // The number right after the title, without "Nr.".
      {"Titel und Nummer mit Präfix", textseite({"Rechnung KR 2025/4933"}), "KR 2025/4933", "", ""},
      {"Titel in Versalien und Nummer", textseite({"RECHNUNG 2025-0412"}), "2025-0412", "", ""},
      {"Titel und Wort", textseite({"Rechnung Kunde 2025"}), "", "", ""},
      {"Titel mit Betrag", textseite({"Rechnung 1.250,00 EUR"}), "", "", ""},
      // A number with one blank after a short prefix, where the rest of the line shows where it ends.
      {"Präfix mit Schrägstrich", textseite({"Rechnungsnummer: KR 2025/4933 vom 12.03.2024"}), "KR 2025/4933",
       "2024-03-12", ""},
      {"Präfix und Ziffergruppen", textseite({"Rechnungsnr. | RE 2024 0815 | Datum | 12.03.2024"}), "RE 2024 0815",
       "2024-03-12", ""},
      {"Ein Buchstabe", textseite({"Rechnung Nr. A 12345 vom 12.03.2024"}), "A 12345", "2024-03-12", ""},
      {"Präfix vor Datum", textseite({"Rechnungsnummer: KR 2025/4933 12.03.2024"}), "KR 2025/4933", "", ""},
      {"Kein Präfix vor einem Wort", textseite({"Rechnungsnummer: KR 2025/4933 Kunde Meier"}), "", "", ""},
      {"Keine Zahl vor dem Datum", textseite({"Rechnungsnummer: 2024-118 12.03.2024"}), "2024-118", "", ""},
      // Stamps, times and other dates never win over the letter's date or a labelled invoice date.
      {"Druckstempel in der Fußzeile",
       test::layout(
           {{100, {{50, "Rechnung Nr. R-9"}}}, {114, {{50, "Kiel, 14.04.2023"}}}, {800, {{50, "Datum: 30.10.2024"}}}}),
       "R-9", "2023-04-14", ""},
      {"Druckstempel über zwei Zeilen",
       textseite({"Rechnung Nr. R-9", "Datum: 30.10.2024", "Zeit: 04:59:13", "Kiel, 14.04.2023"}),
       "R-9", "2023-04-14", ""},
      {"Datum über anderer Zeile",
       textseite({"Rechnung Nr. R-9", "Datum: 30.10.2024", "Zeitraum: 10/2024", "Kiel, 14.04.2023"}),
       "R-9", "2024-10-30", ""},
      {"Lieferdatum vor Rechnungsdatum",
       textseite({"Lieferdatum | 01.03.2024", "Rechnungsnummer | 4711", "Rechnungsdatum | 12.03.2024"}),
       "4711", "2024-03-12", ""},
      {"Datum neben Uhrzeit", textseite({"Rechnung Nr. 4711", "12.03.2024 14:32", "Hamburg, 13.03.2024"}), "4711",
       "2024-03-13", ""},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.nummer, f.nummer) << f.name;
    EXPECT_EQ(l.daten.datum, f.datum) << f.name;
    EXPECT_EQ(l.daten.kundennummer, f.kundennummer) << f.name;
  }
}

// A row of captions over the header's values: the kind's own word heads the
// number's column, in two languages or as a compound alike; the bare
// "Nummer" there only hints at it. The second line of a wrapped caption row
// heads nothing, a lone title over the letter names no number, and "zu
// unserer Rechnung" in a sentence names another invoice. Never "sicher" on
// its own.
TEST(Kopfdaten, NummerUnterDerArtImBeschriftungsraster) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    std::string nummer;
  };
  const Fall faelle[] = {
      {"Art als Spaltenkopf", textseite({"Gutschrift | Datum | Kunde", "G-2211/7 | 04.02.2025 | 5512"}), "G-2211/7"},
      {"zwei Sprachen", textseite({"Facture / Rechnung | Tag | Konto", "HX-40917 | 2025-02-04 | 7781"}), "HX-40917"},
      {"Zusammensetzung", textseite({"Sammelrechnung | Datum", "SR 2025/14 | 04.02.2025"}), "SR 2025/14"},
      {"bloße Nummer", textseite({"Nummer / No. | Tag", "55190342 | 2025-02-04"}), "55190342"},
      {"Rechnungsnummer wiegt mehr", textseite({"Nummer | Datum", "55190342 | 2025-02-04", "Rechnungs-Nr.: R-77"}),
       "R-77"},
      {"umbrochene Beschriftung",
       textseite({"Beleg- / | Tag / | Bezug /", "Nummer | Day | Invoice", "55190342 | 2025-02-04 | 55100017"}),
       ""},
      {"Titel über dem Brief", textseite({"Rechnung", "Hallo zusammen, anbei die Aufstellung."}), ""},
      {"Anzahl unter Nr.", textseite({"Nr. | Arbeit", "3 | Wartung"}), ""},
      {"Verweis im Satz", textseite({"Berichtigte Rechnung", "zu unserer Rechnung Nr. 7741/03 vom 02.01.2025:"}), ""},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.nummer, f.nummer) << f.name;
    if (!f.nummer.empty()) {
      EXPECT_FALSE(istSicher(l.felder.at("nummer"))) << f.name;
    }
  }
}

// The invoice's number printed without a label of its own: on the line right
// under the title, alone or with the date behind it. A place names it and no
// second check confirms it: never "sicher" on its own.
TEST(Kopfdaten, NummerOhneEigenesLabel) {
  struct Fall {
    std::string_view name;
    Rohdaten modell;
    std::string nummer, datum;
  };
  const Fall faelle[] = {
      {"Präfix unter dem Titel",
       test::layout({{100, {{50, "Honorarrechnung"}}}, {114, {{50, "G 25-1841"}}}, {128, {{50, "Datum: 01.12.25"}}}}),
       "G 25-1841", "2025-12-01"},
      {"Nummer und Datum", textseite({"Rechnung", "2024-0117 vom 05.03.2024"}), "2024-0117", "2024-03-05"},
      {"Nummer und Datum mit Trenner", textseite({"Rechnung", "RE 4711 · 12.03.2024"}), "RE 4711", "2024-03-12"},
      {"Nummer und Datum in Zellen", textseite({"Rechnung", "2024-0117 | 05.03.2024"}), "2024-0117", "2024-03-05"},
      {"Postleitzahl und Ort", textseite({"Rechnung", "12345 Musterstadt"}), "", ""},
      {"Seitenzahl", textseite({"Rechnung", "Seite 1 von 2"}), "", ""},
      {"Nummer und Wörter", textseite({"Rechnung", "4711 Kunde Meier"}), "", ""},
      {"Betrag", textseite({"Rechnung", "1.250,00 EUR"}), "", ""},
      {"Zeile eines anderen Titels", textseite({"Lieferschein", "2024-0117"}), "", ""},
  };
  for (const auto& f : faelle) {
    leser l = test::leserAus(f.modell);
    l.kopfdaten(static_cast<int>(l.zeilen.size()));
    EXPECT_EQ(l.daten.nummer, f.nummer) << f.name;
    EXPECT_EQ(l.daten.datum, f.datum) << f.name;
    if (!f.nummer.empty()) {
      EXPECT_FALSE(istSicher(l.felder.at("nummer"))) << f.name;
    }
  }
}

// Print set letter by letter is read as its words before any reader sees
// it: parted where another print of the same letters parts them, one word in
// capitals without one, spread over parts only across a narrow gap; gaps a
// font's kerning leaves inside lower-case words stay.
TEST(Kopfdaten, GesperrtGelesen) {
  struct Fall {
    std::string_view name;
    std::vector<test::Z> zeilen;
    std::string erwartet;  // the first line's text after reading
  };
  const Fall faelle[] = {
      {"zweiter Druck", {{40, {{71, "FA H R RA D H AU S A M D E I C H"}}}, {90, {{71, "FAHRRADHAUS AM DEICH · Kaiweg 4"}}}},
       "FAHRRADHAUS AM DEICH"},
      {"ohne zweiten Druck", {{40, {{71, "L E H M K U H L E"}}}}, "LEHMKUHLE"},
      {"Buchstaben in Teilen", {{40, {{71, "B"}, {80, "E"}, {89, "L"}, {98, "E"}, {107, "G"}}}}, "BELEG"},
      {"Spalte daneben", {{40, {{71, "Kupferschmiede"}, {160, "Wendhorst"}, {220, "KG"}, {391, "B E L E G"}}}},
       "Kupferschmiede   Wendhorst   KG   BELEG"},
      {"Unterschneidung", {{40, {{71, "Re c h n u n g a n :"}}}}, "Re c h n u n g a n :"},
  };
  for (const auto& f : faelle) {
    std::vector<zeile> zeilen = zeilenListe(test::layout(f.zeilen).Seiten);
    gesperrtLesen(zeilen);
    EXPECT_EQ(zeilen.front().text, f.erwartet) << f.name;
  }
}

}  // namespace
}  // namespace zelto::erkennung
