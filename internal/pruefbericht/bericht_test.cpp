/*
 * Pins the JSON form of the report records with two tests. One writes a completely filled report
 * and compares the text with a stored golden file in the source tree. The other takes
 * default-built records and checks which keys are still written and which are left out. Both go
 * through ZuJson. The filled value comes from vollerBericht, which puts the results of two small
 * helpers into several records, so one edit in a helper can change the golden text in more than
 * one place.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "internal/pruefbericht/bericht.h"

namespace zelto::pruefbericht {
namespace {

// Used for the error entry and again for the cause in vollerBericht. The two legal sources show
// that the list keeps its order.
Erklaerung erklaerung() {
  return {.Titel = "Brutto ≠ Netto + Steuer",
          .Warum = "Warum",
          .Loesung = "Lösung",
          .Wer = "Rechnungssteller bzw. dessen Rechnungsprogramm",
          .Genau = true,
          .Kategorie = "geschaeftsregel",
          .Pflichtangabe = "§ 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG – Entgelt und Steuerbetrag",
          .Rechtsgrundlage = {"Grundlage 1", "Grundlage 2"},
          .Folge = "Folge"};
}

Fundstelle fundstelle() {
  return {.Datei = "factur-x.xml",
          .Pfad = "Rechnung › Verkäufer › Name des Verkäufers",
          .Element = "ram:Name",
          .BT = "BT-27",
          .Zeile = 12,
          .Spalte = 9,
          .Wert = "",
          .Ausschnitt = {{11, "<ram:SellerTradeParty>", false}, {12, "<ram:Name/>", true}}};
}

// Every record type once, with every optional field set.
Bericht vollerBericht() {
  Bericht b;
  b.Datei = "rechnung.pdf";
  b.Groesse = 123456;
  // 64 characters, the length of a SHA-256 value in hex digits.
  b.SHA256 = std::string(64, 'a');
  b.Zeitpunkt = "2026-03-01T10:00:00+01:00";
  b.Status = "ungueltig";
  b.Meldung = "Meldung";
  b.Engine = "Mustang 2.16.0";
  b.Dateiart = "ZUGFeRD/Factur-X (PDF/A-3 mit XML)";
  // Filled by position, not by name. All values are strings, so two swapped fields still compile
  // and show up only in the golden comparison.
  b.Dokument = {"CII", "urn:cen.eu:en16931:2017", "EN 16931", "Verkauf GmbH", "12345 Berlin", "Kauf AG", "R-1",
                "01.03.2026", "119.00", "EUR", "Rechnung"};
  b.RegelnGeprueft = 200;
  b.RegelnVerletzt = 2;
  b.PDFA = {.Geprueft = true, .Version = "PDF/A-3B", .Gueltig = false, .Abweichung = 7, .Regeln = 3,
            .XMLAnhang = "factur-x.xml", .OhneAnhang = true};
  b.Fehler = {{.Schwere = "fehler",
               .Code = "BR-CO-15",
               .Text = "text",
               .Ort = "/*:CrossIndustryInvoice",
               .Regelwerk = "EN 16931",
               .Bereich = "xml",
               .Betrifft = {"Bruttobetrag (BT-112)"},
               .Erklaerung = erklaerung(),
               .Anzahl = 2,
               .Fundstelle = fundstelle(),
               .Erwartet = "EUR",
               .Vorschlag = {"EUR"},
               .Kriterium = "kriterium"}};
  // Sets just four fields, so the golden text also holds how a sparse finding looks beside the
  // full error entry above.
  Punkt warnung;
  warnung.Schwere = "warnung";
  warnung.Code = "UBL-CR-1";
  warnung.Text = "w";
  warnung.Bereich = "xml";
  b.Warnungen = {warnung};
  b.Hinweis = "Hinweis";
  b.Bewertung = {"warn", "Einstufung", "Text", {"Grund"}, {"Aussteller"}, {"Empfänger"}, {"Quelle"}, "Haftung"};
  b.Ursachen = {{.Schwere = "fehler", .Titel = "T", .Befund = "B", .Fundstelle = fundstelle(),
                 .Erklaerung = erklaerung()}};
  // The explanation is left at its default here, which covers a rule entry without one.
  b.PDFRegeln = {{.Norm = "ISO 19005-3:2012", .Klausel = "6.6.2.1", .Test = "1, 2", .Anzahl = 4, .Text = "Regel",
                  .Beispiele = {"b"}, .Orte = {"root/document[0]"}, .Erklaerung = {}, .Folgefehler = "Folge"}};
  b.PDFInfo = PDFInfo{"Erzeuger", "Produzent", "PDF/A-3B", "INVOICE", "factur-x.xml", "1.0", "EN 16931", true,
                      true, "Alternative", "1.7", "1.7", "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#"};
  b.Flavour = "3b";
  b.XMLDatei = "factur-x.xml";
  b.Schritte = {Schritt{"XML-Regeln", 1, 2, 3, false, ""}};
  b.Teilergebnisse = {Teilergebnis{"fehler", "XML: 1 Fehler (198 von 200 Regeln erfüllt)"}};
  b.Formate = {.PDFVersion = "1.7", .PDFKopf = "1.7", .PDFAAngabe = "PDF/A-3B", .PDFAGeprueft = "PDF/A-3B",
               .PDFAErfuellt = false, .PDFAPasst = true, .Syntax = "CII", .Spezifikation = "urn:cen.eu:en16931:2017",
               .ProfilXML = "EN 16931", .ProfilXMP = "EN 16931", .ProfilPasst = true, .FxVersion = "1.0",
               .FxNamensraum = "urn:factur-x", .XMLDatei = "factur-x.xml", .ProfilZulaessig = true,
               .Regelstand = {"2.16.0", "CEN-Schematron 1.3.16 (Stand 2026-04-14)", "XRechnung 3.0.2",
                              "Regelsatz ZF_232", "veraPDF 1.28"}};
  signatur::Details zertifikat;
  zertifikat.Unterzeichner = "U";
  zertifikat.Algorithmus = "ECDSA / SHA-256";
  Eigenschaften e;
  e.Seiten = 2;
  e.Verschluesselt = true;
  e.Verfahren = "AES-256";
  // Printing is allowed by default, as the second test checks, so false is the value that shows
  // the field is really written.
  e.Drucken = false;
  e.Signaturen = {{.Name = "N", .Zeitpunkt = "01.03.2026 10:00:00 (UTC+01:00)", .Grund = "G", .Ort = "O",
                   .Verfahren = "adbe.pkcs7.detached", .GanzeDatei = true, .Unterzeichner = "U", .Gueltig = true,
                   .Zertifikat = zertifikat,
                   .Fehler = "F"}};
  e.JavaScript = true;
  e.Formularfelder = 1;
  e.Anhaenge = {"factur-x.xml"};
  e.Ersteller = {"Programm", "Bibliothek", "Autor", "Titel", "Betreff", "Stichworte", "Erstellt", "Geändert"};
  e.Hinweise = {"Hinweis"};
  // Assigned as a copy, so e keeps its signatures and the next line can still use them.
  b.Eigenschaften = e;
  // The same signature list appears twice in the JSON, once under the properties and once under
  // the signature status.
  b.Signatur = Ampel{"gueltig", "Text", e.Signaturen, true};
  b.Rohbericht = "<report/>";
  return b;
}

TEST(Bericht, JSONWieVereinbart) {
  const std::string pfad = std::string(ZELTO_QUELLE) + "/internal/pruefbericht/golden/bericht.json";
  // After a deliberate change of the records: ZELTO_GOLDEN_NEU=1 rewrites the file, to be read before committing.
  if (std::getenv("ZELTO_GOLDEN_NEU")) std::ofstream(pfad) << ZuJson(vollerBericht()).dump(2) << "\n";
  // The writing stream above is a temporary and is closed at the end of its statement, so this
  // read already sees the new text. With ZELTO_GOLDEN_NEU set, the output is therefore compared
  // with itself.
  std::ifstream ein(pfad);
  // Stops here if the golden file can't be opened; otherwise the comparison below would fail
  // against an empty text.
  ASSERT_TRUE(ein);
  std::stringstream erwartet;
  erwartet << ein.rdbuf();
  // The text comparison holds the key order as well as the values.
  EXPECT_EQ(ZuJson(vollerBericht()).dump(2) + "\n", erwartet.str());
}

TEST(Bericht, LeererBerichtSchreibtListenUndLaesstLeeresWeg) {
  // A default report stands for a check with no results. The lists below must be there as [], so a
  // reader of the JSON can loop over them without asking whether the key exists.
  const Json j = ZuJson(Bericht{});
  for (const char* liste : {"fehler", "warnungen", "infos", "ursachen", "pdfRegeln", "schritte"})
    EXPECT_EQ(j.at(liste), Json::array()) << liste;
  for (const char* weg : {"meldung", "engine", "hinweis", "pdfInfo", "flavour", "xmlDatei", "eigenschaften",
                          "signatur", "rohbericht"})
    EXPECT_FALSE(j.contains(weg)) << weg;
  EXPECT_EQ(j.at("dokument"), Json::object());
  // Every single format field is dropped when empty, yet the nested object regelstand stays,
  // itself empty.
  EXPECT_EQ(j.at("formate"), Json({{"regelstand", Json::object()}}));
  EXPECT_EQ(j.at("bewertung").at("gruende"), Json::array());

  const Json e = ZuJson(Eigenschaften{});
  EXPECT_EQ(e.at("signaturen"), Json::array());
  EXPECT_EQ(e.at("anhaenge"), Json::array());
  // Permissions start as true: a document with no restriction recorded counts as printable and its
  // forms as fillable.
  EXPECT_TRUE(e.at("drucken").get<bool>() && e.at("formulareAusfuellen").get<bool>());
  EXPECT_FALSE(e.contains("seiten") || e.contains("hinweise"));

  // A value found may be present and empty; an absent one is left out.
  Fundstelle f;
  // Wert has not been assigned yet, so the key is missing; after the assignment of "" it appears
  // with an empty value.
  EXPECT_FALSE(ZuJson(f).contains("wert"));
  f.Wert = "";
  EXPECT_EQ(ZuJson(f).at("wert"), "");
}

}  // namespace
}  // namespace zelto::pruefbericht
