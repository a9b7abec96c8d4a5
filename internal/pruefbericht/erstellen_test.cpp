#include <gtest/gtest.h>

#include <filesystem>

#include "internal/basis/testdaten.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"

namespace zelto::pruefbericht {

// One assertion of the checker's raw PDF/A report (pdfa_test.cpp).
std::string zusicherung(std::string_view klausel, int test, std::string_view status, std::string_view meldung,
                        std::string_view ort, std::string_view fehler, std::string_view ende);

namespace {

using pdfwerk::test::EineSeite;
using pdfwerk::test::Strom;

std::string quelle(std::string_view datei) {
  return test::lesen(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/" + std::string(datei));
}

// A one-page PDF with the given attachments, in this order in the name tree.
std::string mitAnhaengen(const std::vector<std::pair<std::string, std::string>>& anhaenge) {
  pdfwerk::test::Seite s;
  std::string namen;
  for (size_t i = 0; i < anhaenge.size(); ++i) {
    const int spez = 5 + 2 * static_cast<int>(i);
    namen += "(" + anhaenge[i].first + ") " + std::to_string(spez) + " 0 R ";
    s.weitere.push_back("<< /Type /Filespec /F (" + anhaenge[i].first + ") /EF << /F " + std::to_string(spez + 1) +
                        " 0 R >> >>");
    s.weitere.push_back(Strom("/Type /EmbeddedFile", anhaenge[i].second));
  }
  s.katalogZusatz = "/Names << /EmbeddedFiles << /Names [" + namen + "] >> >>";
  return EineSeite(s);
}

// The same with XMP metadata that name the invoice's file.
std::string mitMetadaten(const std::vector<std::pair<std::string, std::string>>& anhaenge, std::string_view name) {
  pdfwerk::test::Seite s;
  std::string namen;
  for (size_t i = 0; i < anhaenge.size(); ++i) {
    const int spez = 5 + 2 * static_cast<int>(i);
    namen += "(" + anhaenge[i].first + ") " + std::to_string(spez) + " 0 R ";
    s.weitere.push_back("<< /Type /Filespec /F (" + anhaenge[i].first + ") /EF << /F " + std::to_string(spez + 1) +
                        " 0 R >> >>");
    s.weitere.push_back(Strom("/Type /EmbeddedFile", anhaenge[i].second));
  }
  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">"
      "<fx:DocumentType>INVOICE</fx:DocumentType><fx:DocumentFileName>" +
      std::string(name) +
      "</fx:DocumentFileName><fx:Version>1.0</fx:Version><fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  s.weitere.push_back(Strom("/Type /Metadata /Subtype /XML", xmp));
  s.katalogZusatz = "/Names << /EmbeddedFiles << /Names [" + namen + "] >> >> /Metadata " +
                    std::to_string(5 + 2 * anhaenge.size()) + " 0 R";
  return EineSeite(s);
}

validator::Ergebnis mitAntwort(std::string status, validator::Antwort a) {
  validator::Ergebnis e;
  e.Status = std::move(status);
  e.Antwort = std::move(a);
  return e;
}

validator::Meldung meldung(std::string code, std::string text) { return {code, text, "", "error", ""}; }

std::vector<std::string> texte(const std::vector<Teilergebnis>& t) {
  std::vector<std::string> aus;
  for (const auto& x : t) aus.push_back(x.Stufe + " " + x.Text);
  return aus;
}

// A finding reads without the checker's stylesheet path and without the
// rule id, which the report shows in its own column; the rest stays as the
// checker wrote it.
TEST(Erstellen, MeldungstextOhneQuelleUndKennung) {
  const std::pair<std::string, std::string> faelle[] = {
      {"[BR-DE-15]-Das Element \"Buyer reference\" (BT-10) muss übermittelt werden. [ID BR-DE-15] from "
       "/xslt/XR_30/XRechnung-CII-validation.xslt)",
       "Das Element \"Buyer reference\" (BT-10) muss übermittelt werden."},
      {"[PEPPOL-EN16931-R008]-Document MUST not contain empty elements. (still status warning) [ID "
       "PEPPOL-EN16931-R008] from /xslt/ZF_250/FACTUR-X_EXTENDED.xslt)",
       "Document MUST not contain empty elements. (still status warning)"},
      {"Element must not be empty from /xslt/ZF_250/FACTUR-X_BASIC.xslt)", "Element must not be empty"},
      {"cvc-complex-type.2.4.a: Invalid content (expected BT-1)", "cvc-complex-type.2.4.a: Invalid content (expected BT-1)"},
  };
  for (const auto& [roh, text] : faelle) EXPECT_EQ(Meldungstext(roh), text) << roh;
}

TEST(Erstellen, NamenUndDaten) {
  struct Fall {
    std::string_view kennung, name;
  } faelle[] = {
      {"", ""},
      {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", "XRechnung 3.0"},
      {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#conformant#urn:xeinkauf.de:kosit:"
       "extension:xrechnung_3.0",
       "XRechnung 3.0 (Erweiterung)"},
      {"urn:xeinkauf.de:kosit:xrechnung", "XRechnung"},
      {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", "Factur-X / ZUGFeRD EXTENDED"},
      {"urn:factur-x.eu:1p0:basicwl", "Factur-X / ZUGFeRD BASIC WL"},
      {"urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic", "Factur-X / ZUGFeRD BASIC"},
      {"urn:factur-x.eu:1p0:minimum", "Factur-X / ZUGFeRD MINIMUM"},
      {"urn:cen.eu:en16931:2017", "EN 16931 (ZUGFeRD COMFORT)"},
      {"urn:etwas:anderes", "urn:etwas:anderes"},
      // An extension (CIUS) built on EN 16931 that is not COMFORT keeps its name.
      {"urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0",
       "Peppol BIS Billing 3.0 (EN 16931)"},
      {"urn:cen.eu:en16931:2017#compliant#urn:beispiel.de:cius:1.0",
       "EN 16931 mit unbekannter Erweiterung (urn:beispiel.de:cius:1.0)"},
      {"urn:cen.eu:en16931:2017:beispiel", "urn:cen.eu:en16931:2017:beispiel"},
  };
  for (const auto& f : faelle) EXPECT_EQ(ProfilName(f.kennung), f.name) << f.kennung;
  EXPECT_EQ(datumDE(" 2024-03-15 "), "15.03.2024");
  EXPECT_EQ(datumDE("15.03.2024"), "15.03.2024");
  EXPECT_EQ(datumDE("20240315"), "20240315");
  EXPECT_EQ(artName("381"), "Gutschrift / Rechnungskorrektur");
  EXPECT_EQ(artName("383"), "");
}

TEST(Erstellen, AnhangWahl) {
  struct Fall {
    std::vector<std::pair<std::string, std::string>> anhaenge;
    std::string erwartet;  // "" for none
  } faelle[] = {
      {{{"Rechnung.XML", "<r/>"}, {"factur-x.xml", "<fx/>"}}, "factur-x.xml"},
      {{{"a.xml", "<a/>"}, {"b.xml", "<b/>"}}, "a.xml"},
      {{{"Anlage.pdf", "%PDF"}, {"ZUGFeRD-invoice.xml", "<z/>"}}, "ZUGFeRD-invoice.xml"},
      {{{"bild.png", "x"}}, ""},
      {{}, ""},
  };
  for (const auto& f : faelle) {
    auto a = anhang(mitAnhaengen(f.anhaenge));
    EXPECT_EQ(a ? a->Name : "", f.erwartet);
  }
  EXPECT_EQ(anhang(mitAnhaengen({{"factur-x.xml", "<fx>inhalt</fx>"}}))->Inhalt, "<fx>inhalt</fx>");
  EXPECT_FALSE(anhang("%PDF-1.7 kaputt"));
}

TEST(Erstellen, AnhangUeberDerEntpackgrenzeWirdNichtGelesen) {
  // A small file whose attachment inflates beyond the cap: refused, not read whole.
  const std::string bombe = pdfwerk::Flate(std::string(pdfwerk::kEntpackGrenze + 1024, '\0'));
  pdfwerk::test::Seite s;
  s.katalogZusatz = "/Names << /EmbeddedFiles << /Names [(factur-x.xml) 5 0 R] >> >>";
  s.weitere = {"<< /Type /Filespec /F (factur-x.xml) /EF << /F 6 0 R >> >>",
               Strom("/Type /EmbeddedFile /Filter /FlateDecode", bombe)};
  EXPECT_FALSE(anhang(EineSeite(s)));
}

// One stream behind eight file specifications (names ending in ".xml", so
// that each is a candidate): the check decodes it once, the pick, the
// diagnosis and the properties together; and beyond the document's budget
// an attachment is named as too large instead of being read.
TEST(Erstellen, GeteilterStromWirdEinmalEntpackt) {
  const std::string inhalt(2 << 20, ' ');
  pdfwerk::test::Seite s;
  std::string namen;
  for (int i = 1; i <= 8; ++i) {
    namen += "(a" + std::to_string(i) + ".xml) " + std::to_string(5 + i) + " 0 R ";
    s.weitere.push_back("");
  }
  s.weitere.insert(s.weitere.begin(), Strom("/Type /EmbeddedFile /Filter /FlateDecode", pdfwerk::Flate(inhalt)));
  for (int i = 1; i <= 8; ++i)
    s.weitere[i] = "<< /Type /Filespec /F (a" + std::to_string(i) + ".xml) /EF << /F 5 0 R >> >>";
  s.katalogZusatz = "/Names << /EmbeddedFiles << /Names [" + namen + "] >> >>";
  const std::string pdf = EineSeite(s);

  pdfwerk::Entpacker e;
  auto a = anhang(pdf, e);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Name, "a1.xml");
  diagnose(pdf, a->Name, "", "", &e);
  const auto eig = eigenschaftenLesen(pdf, &e);
  EXPECT_EQ(eig.Anhaenge.size(), 8u);
  EXPECT_EQ(e.Verbraucht(), inhalt.size());

  pdfwerk::Entpacker knapp(size_t{1} << 20);
  EXPECT_FALSE(anhang(pdf, knapp));
  const auto zuGross = eigenschaftenLesen(pdf, &knapp);
  EXPECT_TRUE(zuGross.Anhaenge.empty());
  ASSERT_EQ(zuGross.Hinweise.size(), 8u);
  EXPECT_EQ(zuGross.Hinweise[0], "Der Anhang „a1.xml“ ist entpackt zu groß und wurde nicht gelesen.");
  EXPECT_LE(knapp.Verbraucht(), size_t{1} << 20);
}

constexpr std::string_view Roh =
    "<report><xml><error>XML-Fehler</error></xml><pdf><summary status=\"invalid\"/>"
    "<error>Schrift fehlt 6.2.11.4.1-1</error><error>\n  Schrift   fehlt 6.2.11.4.1-1 </error>"
    "<warning>Farbraum &unbekannt; 6.2.4.3-2</warning><notice>Typ ohne Nummer</notice></pdf>"
    "<error>draussen</error></report>";

TEST(Erstellen, PDFMeldungenUndBefund) {
  EXPECT_EQ(pdfMeldungen(Roh), (std::set<std::string>{"Schrift fehlt 6.2.11.4.1-1", "Farbraum &unbekannt; 6.2.4.3-2",
                                                      "Typ ohne Nummer"}));
  auto p = pdfBefund(Roh, {});
  EXPECT_TRUE(p.Geprueft);
  EXPECT_FALSE(p.Gueltig);
  EXPECT_EQ(p.Abweichung, 3);
  EXPECT_EQ(p.Regeln, 2);

  struct Fall {
    std::string_view roh;
    bool geprueft, gueltig;
    std::string_view version;
  } faelle[] = {
      {"<report><xml/></report>", false, false, ""},
      {"<report><pdf><pdfAVersion> 3b</pdfAVersion></pdf></report>", true, true, "PDF/A-3B"},
      {"<report><pdf>ValidationResult [flavour=2u, assertions=[]]<summary status=\"invalid\"/></pdf></report>", true,
       false, "PDF/A-2U"},
      // The level the check ran against, never one a message names: with
      // flavour 0 the checker recognised none.
      {"<report><pdf>ValidationResult [flavour=0, totalAssertions=0, assertions=[], isCompliant=false]<messages>"
       "<error type=\"23\">Not a PDF/A-3</error></messages></pdf></report>",
       true, false, ""},
      {"<report><pdf><summary status=\"valid\"/></pdf></report>", true, true, ""},
  };
  for (const auto& f : faelle) {
    auto q = pdfBefund(f.roh, {});
    EXPECT_EQ(q.Geprueft, f.geprueft) << f.roh;
    EXPECT_EQ(q.Gueltig, f.gueltig) << f.roh;
    EXPECT_EQ(q.Version, f.version) << f.roh;
  }
}

TEST(Erstellen, ZusammenfassenVerschmilztPDFMeldungen) {
  const auto texte = pdfMeldungen(Roh);
  std::vector<validator::Meldung> m = {
      meldung("Typ 1", "Schrift fehlt 6.2.11.4.1-1"),  meldung("BR-CO-15", "Summe falsch"),
      meldung("Typ 2", "Schrift fehlt 6.2.11.4.1-1"),  meldung("Typ 3", "Farbraum &unbekannt; 6.2.4.3-2"),
      meldung("Typ 1", "Schrift fehlt 6.2.11.4.1-1"),  meldung("BR-CO-15", "Summe falsch"),
      meldung("Typ 4", "Typ ohne Nummer"),             meldung("Typ 4", "Typ ohne Nummer"),
  };
  auto p = zusammenfassen(m, "fehler", texte, nullptr, "", "");
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].Code, "PDF/A 6.2.11.4.1-1");
  EXPECT_EQ(p[0].Anzahl, 3);
  EXPECT_EQ(p[0].Bereich, "pdf");
  EXPECT_EQ(p[0].Regelwerk, "PDF/A (veraPDF)");
  EXPECT_EQ(p[1].Bereich, "xml");
  EXPECT_EQ(p[1].Anzahl, 0);
  EXPECT_EQ(p[2].Code, "PDF/A 6.2.4.3-2");
  EXPECT_EQ(p[2].Anzahl, 1);
  EXPECT_EQ(p[3].Code, "BR-CO-15");
  EXPECT_EQ(p[4].Code, "");  // "Typ " without a number is cleared and never merged
  EXPECT_EQ(p[5].Code, "");
  EXPECT_EQ(p[4].Anzahl, 0);
}

TEST(Erstellen, SchritteUndHinweis) {
  Bericht b;
  b.Dokument.Profil = "urn:cen.eu:en16931:2017";
  Punkt fx{.Schwere = "info", .Code = "FX-SCH-A-000001", .Bereich = "xml"};
  b.Infos = {fx};
  auto namen = [](const std::vector<Schritt>& s) {
    std::vector<std::string> n;
    for (const auto& x : s) n.push_back(x.Name);
    return n;
  };
  EXPECT_EQ(namen(schritte(false, b)), (std::vector<std::string>{"XML-Schema (XSD)", "EN 16931 (CEN-Schematron)"}));
  b.Warnungen = {fx};
  EXPECT_EQ(schritte(false, b).back().Name, "Factur-X/ZUGFeRD-Profil");
  EXPECT_EQ(schritte(false, b).back().Warnungen, 1);
  EXPECT_EQ(schritte(false, b).back().Hinweise, 1);

  // A PDF's PDF/A step counts the deviations of the rules, not the messages.
  Bericht p;
  p.Fehler = {Punkt{.Code = "PDF/A 6.1.1-1", .Bereich = "pdf", .Anzahl = 40}};
  for (int n : {2, 5, 1, 1}) p.PDFRegeln.push_back(PDFARegel{.Anzahl = n});
  p.PDFA.Abweichung = 9;
  p.PDFA.Geprueft = true;
  auto s = schritte(true, p);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[3].Name, "PDF/A (veraPDF)");
  EXPECT_EQ(s[3].Fehler, 9);
  EXPECT_EQ(s[4].Name, "ZUGFeRD-Metadaten");
  EXPECT_EQ(s[4].Fehler, 0);

  Bericht f;
  f.Status = "fehlgeschlagen";
  f.Meldung = "Der Prüfdienst ist nicht erreichbar.";
  f.Dateiart = "PDF";
  f.PDFA.OhneAnhang = true;
  EXPECT_EQ(hinweis(f),
            "Die Prüfung konnte technisch nicht durchgeführt werden – das ist kein Prüfergebnis. Der Prüfdienst ist "
            "nicht erreichbar.");
  f.Status = "gueltig";
  EXPECT_TRUE(hinweis(f).starts_with("Das PDF enthält keine Rechnungs-XML."));
}

TEST(Erstellen, FolgefehlerUndPDFAUrsache) {
  auto regel = [](std::string text, std::string titel, int n) {
    PDFARegel r{.Klausel = "6.1", .Anzahl = n, .Text = std::move(text)};
    r.Erklaerung.Titel = std::move(titel);
    return r;
  };
  for (auto [flavour, folge] : {std::pair{"1b", true}, std::pair{"3b", false}}) {
    Bericht b;
    b.Flavour = flavour;
    b.PDFInfo = PDFInfo{.XMPLesbar = false, .XMPVorhanden = true};
    b.PDFRegeln = {regel("The EmbeddedFiles key shall not be present", "Eingebettete Dateien", 1),
                   regel("Schrift nicht eingebettet", "Schrift fehlt", 3),
                   regel("Schrift nicht eingebettet 2", "Schrift fehlt", 2),
                   regel("XMP packet", "XMP-Metadaten fehlerhaft", 1)};
    folgefehlerMarkieren(b);
    EXPECT_EQ(!b.PDFRegeln[0].Folgefehler.empty(), folge) << flavour;
    pdfaUrsache(b);
    ASSERT_EQ(b.Ursachen.size(), 1u);
    EXPECT_EQ(b.Ursachen[0].Befund,
              std::string("Unabhängig von den Metadaten: ") + (folge ? "" : "Eingebettete Dateien (6.1, 1×); ") +
                  "Schrift fehlt (6.1, 3×). Einzelheiten unter „PDF-Container und Archivformat“.");
  }
}

// The checker calls the file valid, its PDF/A part says otherwise: the
// report is invalid, and the violated rules are its errors.
TEST(Erstellen, PDFATeilMachtDenBerichtUngueltig) {
  validator::Antwort a;
  a.Engine = {"Mustang", "2.26.0"};
  a.RulesFired = 110;
  a.MustangReport =
      "<validation><pdf>ValidationResult [flavour=3B, totalAssertions=9, assertions=[" +
      zusicherung("6.2.2", 1, "failed", "Content streams shall not contain any operators not defined in ISO 32000-1",
                  "root", "Unknown operator zzz", "]") +
      "], isCompliant=false]<summary status=\"invalid\"/>"
      "</pdf><xml><rules><fired>110</fired></rules></xml><summary status=\"valid\"/></validation>";
  a.Info = {{"Typ 9", "Hinweis des Prüfers", "", "info", ""}};
  auto b = Erstellen(mitAntwort("gueltig", a), "h.pdf", EineSeite({}), zeit::Zeitpunkt{});
  EXPECT_EQ(b.Status, "ungueltig");
  ASSERT_EQ(b.Fehler.size(), 1u);
  EXPECT_EQ(b.Fehler[0].Code, "PDF/A 6.2.2-1");
  EXPECT_EQ(b.Fehler[0].Bereich, "pdf");
  EXPECT_EQ(b.Fehler[0].Erklaerung.Kategorie, "pdf");
  EXPECT_EQ(b.Infos.size(), 1u) << "the XML part's notes stay notes";
  int pdfSchritt = 0;
  for (const auto& s : b.Schritte)
    if (s.Name == "PDF/A (veraPDF)") pdfSchritt = s.Fehler;
  EXPECT_EQ(pdfSchritt, 1);

  // A valid PDF part leaves the checker's verdict as it is.
  a.MustangReport = "<validation><pdf><summary status=\"valid\"/></pdf></validation>";
  EXPECT_EQ(Erstellen(mitAntwort("gueltig", a), "h.pdf", EineSeite({}), zeit::Zeitpunkt{}).Status, "gueltig");
}

TEST(Erstellen, XRechnungAlsXML) {
  const std::string xml = quelle("xrechnung.xml");
  validator::Antwort a;
  a.Engine = {"Mustang", "2.16.0"};
  a.Warnings = {{"BR-DE-21", "Kennung", "", "warning", ""}};
  auto b = Erstellen(mitAntwort("gueltig", a), "x.xml", xml, zeit::Zeitpunkt{});
  EXPECT_EQ(b.Dateiart, "XRechnung (CII)");
  EXPECT_EQ(b.XMLDatei, "x.xml");
  EXPECT_EQ(b.Engine, "Mustang 2.16.0");
  EXPECT_FALSE(b.PDFA.Geprueft);
  EXPECT_FALSE(b.Eigenschaften);
  ASSERT_EQ(b.Schritte.size(), 3u);
  EXPECT_EQ(b.Schritte[2].Warnungen, 1);
  EXPECT_FALSE(b.Dokument.Nummer.empty());
  EXPECT_EQ(b.SHA256.size(), 64u);
  // Three bytes are never a PDF.
  EXPECT_EQ(Erstellen(mitAntwort("gueltig", {}), "k", "%PD", {}).Dateiart, "XML");
}

// A buyer reference of an XRechnung shaped as a Leitweg-ID whose check
// digits fail: the rules pass it, the classification names it.
TEST(Erstellen, LeitwegIdMitFalscherPruefziffer) {
  const std::string xml = quelle("xrechnung.xml");
  const auto anfang = xml.find("<ram:BuyerReference>");
  ASSERT_NE(anfang, std::string::npos);
  const auto ende = xml.find("</ram:BuyerReference>", anfang);
  validator::Antwort a;
  a.RulesFired = 100;
  for (auto [referenz, hinweis] : {std::pair{"04011000-1234512345-07", true}, {"04011000-1234512345-06", false},
                                   {"Bestellung 4711", false}}) {
    SCOPED_TRACE(referenz);
    std::string x = xml;
    x.replace(anfang + 20, ende - anfang - 20, referenz);
    auto b = Erstellen(mitAntwort("gueltig", a), "x.xml", x, zeit::Zeitpunkt{});
    const bool genannt = !b.Bewertung.Gruende.empty() &&
                         b.Bewertung.Gruende.back().find("Prüfziffern stimmen aber nicht") != std::string::npos;
    EXPECT_EQ(genannt, hinweis);
    EXPECT_EQ(b.Bewertung.Stufe, hinweis ? "warn" : "ok");
    EXPECT_EQ(b.Bewertung.Einstufung, "Technisch gültige E-Rechnung");
  }
}

TEST(Erstellen, FehlgeschlagenePruefungEinesPDFOhneXML) {
  auto e = validator::Fehlgeschlagen(validator::FehlerNetz, "Keine Verbindung.");
  auto b = Erstellen(e, "scan.pdf", EineSeite({}), zeit::Zeitpunkt{});
  EXPECT_EQ(b.Dateiart, "PDF");
  EXPECT_TRUE(b.PDFA.OhneAnhang);
  EXPECT_EQ(b.Groesse, static_cast<int64_t>(EineSeite({}).size()));
  EXPECT_TRUE(b.PDFInfo);
  EXPECT_TRUE(b.Eigenschaften);
  ASSERT_TRUE(b.Signatur);
  EXPECT_EQ(b.Signatur->Status, "keine");
  EXPECT_FALSE(b.Bewertung.Einstufung.empty());
  EXPECT_EQ(b.Schritte.size(), 5u);
  EXPECT_EQ(b.Formate.PDFKopf, "1.7");
  EXPECT_TRUE(b.Hinweis.ends_with("Keine Verbindung."));
}

// A small file whose object stream inflates beyond the cap: the whole check
// page is made without decoding it, and says why the file was not read.
TEST(Erstellen, ObjektstromUeberDerGrenzeWirdNichtGelesen) {
  const std::string pdf = pdfwerk::test::ObjektstromPDF(pdfwerk::Flate(
      std::string(pdfwerk::test::kObjektstromKopf) + std::string(pdfwerk::kStrukturGrenze + (1 << 20), ' ')));
  auto b = Erstellen(validator::Fehlgeschlagen(validator::FehlerNetz, "Keine Verbindung."), "o.pdf", pdf,
                     zeit::Zeitpunkt{});
  EXPECT_EQ(b.Dateiart, "PDF");
  ASSERT_TRUE(b.Eigenschaften);
  ASSERT_EQ(b.Eigenschaften->Hinweise.size(), 1u);
  EXPECT_TRUE(b.Eigenschaften->Hinweise[0].starts_with(
      "Die Datei enthält Daten, die entpackt zu groß sind, und wurde nicht gelesen (Objektstrom 3: "))
      << b.Eigenschaften->Hinweise[0];
}

// Every hybrid of the public corpus: the picked XML is the one the corpus
// extracted, byte for byte.
TEST(Erstellen, AnhangDerOeffentlichenHybride) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus");
  namespace fs = std::filesystem;
  const fs::path wurzel = testdaten::Wurzel() / "zugferd-corpus";
  int geprueft = 0;
  for (const auto& e : fs::recursive_directory_iterator(wurzel)) {
    if (e.path().extension() != ".pdf") continue;
    const auto rel = fs::relative(e.path(), wurzel);
    if (rel.begin()->string() == "embedded-xml") continue;
    const fs::path ordner = wurzel / "embedded-xml" / rel.parent_path() / rel.stem();
    if (!fs::is_directory(ordner)) continue;
    auto a = anhang(test::lesen(e.path()));
    ASSERT_TRUE(a) << rel;
    ASSERT_TRUE(fs::exists(ordner / a->Name)) << rel << ": " << a->Name;
    EXPECT_EQ(a->Inhalt, test::lesen(ordner / a->Name)) << rel;
    ++geprueft;
  }
  EXPECT_GT(geprueft, 30);
}

}  // namespace
}  // namespace zelto::pruefbericht

namespace zelto::pruefbericht {
namespace {

std::vector<bool> nichtGeprueft(const Bericht& b) {
  std::vector<bool> v;
  for (const auto& s : b.Schritte) v.push_back(s.NichtGeprueft);
  return v;
}

// The report says only what was checked: steps that did not run show so,
// and the verdict speaks of the XML's rules only where they ran.
TEST(Erstellen, NurWasGeprueftWurde) {
  const std::string xml = quelle("rechnung.xml");

  // A hybrid whose XML the checker could not take out (its type 17): a
  // container fault, counted with the PDF, and the XML steps did not run.
  validator::Antwort a;
  a.MustangReport =
      "<validation><pdf><messages><error type=\"17\">Invalid XMP Metadata not found</error></messages>"
      "<summary status=\"invalid\"/></pdf><messages><exception type=\"17\">XML could not be extracted</exception>"
      "</messages><summary status=\"invalid\"/></validation>";
  a.Errors = {meldung("Typ 17", "Invalid XMP Metadata not found"), meldung("Typ 17", "XML could not be extracted")};
  auto b = Erstellen(mitAntwort("ungueltig", a), "h.pdf", mitAnhaengen({{"factur-x.xml", xml}}), zeit::Zeitpunkt{});
  EXPECT_EQ(b.Dateiart, "ZUGFeRD/Factur-X-PDF");
  EXPECT_EQ(b.XMLNichtGeprueftArt, "container");
  // Both findings are the checker's own on the metadata and the container;
  // of PDF/A it said nothing.
  EXPECT_EQ(nichtGeprueft(b), (std::vector<bool>{true, true, true, true, false}));
  ASSERT_EQ(b.Fehler.size(), 2u);
  EXPECT_EQ(b.Fehler[1].Bereich, "pdf");
  EXPECT_EQ(b.Fehler[1].Erklaerung.Titel, "Rechnungs-XML nicht auslesbar");
  EXPECT_EQ(b.Schritte[3].Name, "PDF/A (veraPDF)");
  EXPECT_EQ(b.Schritte[4].Name, "ZUGFeRD-Metadaten");
  EXPECT_EQ(b.Schritte[4].Fehler, 2);
  EXPECT_EQ(b.Bewertung.Einstufung, "PDF-Container fehlerhaft, XML nicht geprüft");
  EXPECT_TRUE(b.Hinweis.starts_with("Die Rechnungs-XML wurde nicht geprüft. ")) << b.Hinweis;
  EXPECT_EQ(b.Bewertung.Text.find("erfüllen die Regeln"), std::string::npos);
  // The JSON carries the step as not checked, with its reason, and no counts.
  const Json j = ZuJson(b);
  EXPECT_EQ(j["schritte"][0]["nichtGeprueft"], true);
  EXPECT_EQ(j["schritte"][0]["grund"], b.XMLNichtGeprueft);
  EXPECT_EQ(j["xmlNichtGeprueft"], b.XMLNichtGeprueft);
  // The top line says the same: the XML was not examined, whatever the
  // errors outside the PDF area count.
  EXPECT_EQ(texte(b.Teilergebnisse), (std::vector<std::string>{"warn XML: nicht geprüft", "warn PDF: PDF/A nicht geprüft",
                                                                "fehler ZUGFeRD-Metadaten: 2 Fehler"}));
  EXPECT_EQ(b.Titel, "Nicht gültig");
  EXPECT_EQ(j["teilergebnisse"][0]["text"], "XML: nicht geprüft");
  EXPECT_FALSE(b.Formate.ProfilZulaessig);

  // A profile the checker has no rules for (its type 25) is not checkable,
  // no business-rule finding.
  std::string fremd = xml;
  fremd.replace(fremd.find("urn:cen.eu:en16931:2017<"), 23, "urn:cen.eu:en16931:2017:beispiel");
  validator::Antwort p;
  p.Errors = {meldung("Typ 25", "Unsupported profile type urn:cen.eu:en16931:2017:beispiel")};
  b = Erstellen(mitAntwort("ungueltig", p), "f.xml", fremd, zeit::Zeitpunkt{});
  EXPECT_EQ(b.XMLNichtGeprueftArt, "profil");
  EXPECT_NE(b.XMLNichtGeprueft.find("„urn:cen.eu:en16931:2017:beispiel“"), std::string::npos) << b.XMLNichtGeprueft;
  EXPECT_EQ(nichtGeprueft(b), (std::vector<bool>{true, true}));
  EXPECT_EQ(b.Fehler[0].Erklaerung.Kategorie, "hinweis");
  EXPECT_EQ(b.Bewertung.Einstufung, "Nicht prüfbar (Profil unbekannt)");
  EXPECT_EQ(texte(b.Teilergebnisse), (std::vector<std::string>{"warn XML: nicht geprüft"}));
  EXPECT_EQ(b.Dokument.ProfilName, "urn:cen.eu:en16931:2017:beispiel");
  EXPECT_FALSE(b.Formate.ProfilZulaessig);

  // An XML that is not well-formed: not even its schema was checked.
  validator::Antwort k;
  k.Errors = {meldung("Typ 8", "File does not look like PDF nor XML (contains neither %PDF nor <?xml)")};
  b = Erstellen(mitAntwort("ungueltig", k), "k.xml", xml.substr(0, 1500), zeit::Zeitpunkt{});
  EXPECT_EQ(b.XMLNichtGeprueftArt, "lesbar");
  EXPECT_EQ(nichtGeprueft(b), (std::vector<bool>{true, true}));
  EXPECT_EQ(b.Bewertung.Einstufung, "Nicht gültig");
  EXPECT_EQ(texte(b.Teilergebnisse), (std::vector<std::string>{"warn XML: nicht geprüft"}));

  // A well-formed XML that was checked keeps its counts; a hybrid whose PDF
  // part the checker did not examine shows that step as not checked.
  // A rule that only gave a notice is met, not failed.
  validator::Antwort g;
  g.RulesFired = 110;
  g.RulesFailed = 1;
  g.Info = {{"CII-SR-010", "Hinweis", "", "info", ""}};
  b = Erstellen(mitAntwort("gueltig", g), "r.xml", xml, zeit::Zeitpunkt{});
  EXPECT_TRUE(b.XMLNichtGeprueft.empty());
  EXPECT_EQ(nichtGeprueft(b), (std::vector<bool>{false, false}));
  EXPECT_EQ(b.Bewertung.Einstufung, "Technisch gültige E-Rechnung");
  EXPECT_EQ(b.RegelnVerletzt, 0);
  EXPECT_EQ(texte(b.Teilergebnisse), (std::vector<std::string>{"ok XML: gültig (110 von 110 Regeln erfüllt)"}));
  EXPECT_EQ(b.Formate.ProfilZulaessig, true);
  b = Erstellen(mitAntwort("gueltig", g), "h.pdf", mitAnhaengen({{"factur-x.xml", xml}}), zeit::Zeitpunkt{});
  EXPECT_EQ(nichtGeprueft(b), (std::vector<bool>{false, false, false, true, true}));
  EXPECT_EQ(texte(b.Teilergebnisse), (std::vector<std::string>{"ok XML: gültig (110 von 110 Regeln erfüllt)",
                                                                "warn PDF: PDF/A nicht geprüft"}));
  // An error of a rule is counted as one.
  g.Errors = {meldung("BR-16", "Position fehlt")};
  g.RulesFailed = 2;
  b = Erstellen(mitAntwort("ungueltig", g), "r.xml", xml, zeit::Zeitpunkt{});
  EXPECT_EQ(texte(b.Teilergebnisse), (std::vector<std::string>{"fehler XML: 1 Fehler (109 von 110 Regeln erfüllt)"}));

  // A failed check ran no step at all.
  validator::Ergebnis f;
  f.Status = "fehlgeschlagen";
  b = Erstellen(f, "r.xml", xml, zeit::Zeitpunkt{});
  EXPECT_EQ(nichtGeprueft(b), (std::vector<bool>{true, true}));
  EXPECT_TRUE(b.Teilergebnisse.empty());
}

// The report is about the invoice the metadata name: that one is checked,
// a second invoice beside it is named as unchecked and makes the file
// ambiguous; a name that matches no attachment is said as such.
TEST(Erstellen, DieRechnungDieDieMetadatenNennen) {
  const std::string xml = quelle("rechnung.xml");
  std::string korrektur = xml;
  korrektur.replace(korrektur.find("RE-2026-0107"), 12, "RK-2026-0009");
  validator::Antwort a;
  a.RulesFired = 104;
  struct Fall {
    const char* name;
    std::vector<std::pair<std::string, std::string>> anhaenge;
    std::string genannt, geprueft, nummer;
    bool zweite;
  };
  const Fall faelle[] = {
      {"genannt steht hinten", {{"factur-x.xml", korrektur}, {"zugferd-invoice.xml", xml}}, "zugferd-invoice.xml",
       "zugferd-invoice.xml", "RE-2026-0107", true},
      {"genannt steht vorn", {{"factur-x.xml", xml}, {"zugferd-invoice.xml", korrektur}}, "factur-x.xml",
       "factur-x.xml", "RE-2026-0107", true},
      {"Anlage ohne Rechnung", {{"factur-x.xml", xml}, {"lieferschein.xml", "<lieferschein/>"}}, "factur-x.xml",
       "factur-x.xml", "RE-2026-0107", false},
      {"genannte fehlt", {{"factur-x.xml", xml}}, "xrechnung.xml", "factur-x.xml", "RE-2026-0107", false},
  };
  for (const auto& f : faelle) {
    auto b = Erstellen(mitAntwort("gueltig", a), "h.pdf", mitMetadaten(f.anhaenge, f.genannt), zeit::Zeitpunkt{});
    EXPECT_EQ(b.XMLDatei, f.geprueft) << f.name;
    EXPECT_EQ(b.Dokument.Nummer, f.nummer) << f.name;
    const auto zweite = std::find_if(b.Ursachen.begin(), b.Ursachen.end(),
                                     [](const Ursache& u) { return u.Titel == "Zwei Rechnungen in einer Datei"; });
    EXPECT_EQ(zweite != b.Ursachen.end(), f.zweite) << f.name;
    if (f.zweite) {
      EXPECT_NE(zweite->Befund.find("Eine zweite Rechnung („"), std::string::npos) << zweite->Befund;
      EXPECT_NE(zweite->Befund.find("RK-2026-0009"), std::string::npos) << zweite->Befund;
      EXPECT_NE(zweite->Befund.find("wurde nicht geprüft"), std::string::npos) << zweite->Befund;
      EXPECT_EQ(b.Bewertung.Einstufung, "Nicht eindeutig: zwei Rechnungen in einer Datei") << f.name;
      EXPECT_EQ(b.Titel, "Nicht gültig") << f.name;
    }
    const auto name = std::find_if(b.Ursachen.begin(), b.Ursachen.end(), [](const Ursache& u) {
      return u.Titel == "Dateiname der XML passt nicht zur Kennzeichnung";
    });
    EXPECT_EQ(name != b.Ursachen.end(), f.genannt != f.geprueft) << f.name;
    if (name != b.Ursachen.end()) {
      EXPECT_EQ(name->Befund,
                "Die Metadaten nennen „xrechnung.xml“; eine lesbare Datei dieses Namens ist nicht eingebettet. "
                "Geprüft wurde die eingebettete „factur-x.xml“.");
    }
  }
}

// The checker's findings on the XMP metadata stand in its PDF part, but they
// are no PDF/A finding: a step of their own, and the PDF/A result is the
// PDF/A validator's. The title comes from the same parts as the top line.
TEST(Erstellen, MetadatenSindKeinPDFAErgebnis) {
  struct Fall {
    std::string_view roh;
    bool geprueft, gueltig;
    int abweichungen;
  } faelle[] = {
      {"<report><pdf>ValidationResult [flavour=3b, assertions=[], isCompliant=true]<messages><error type=\"21\">"
       "XMP Metadata: DocumentFileName contains invalid value</error></messages><summary status=\"invalid\"/></pdf>"
       "</report>",
       true, true, 0},
      // The summary the metadata findings made invalid says nothing of PDF/A.
      {"<report><pdf><messages><error type=\"19\">XMP Metadata: ConformanceLevel contains invalid value</error>"
       "</messages><summary status=\"invalid\"/></pdf></report>",
       false, false, 0},
      {"<report><pdf>ValidationResult [flavour=3b, assertions=[], isCompliant=false]<summary status=\"invalid\"/>"
       "</pdf></report>",
       true, false, 0},
      {"<report><pdf><error>Schrift fehlt 6.2.11.4.1-1</error><error>XMP Metadata: Version not found</error>"
       "</pdf></report>",
       true, false, 1},
  };
  for (const auto& f : faelle) {
    auto p = pdfBefund(f.roh, {});
    EXPECT_EQ(p.Geprueft, f.geprueft) << f.roh;
    EXPECT_EQ(p.Gueltig, f.gueltig) << f.roh;
    EXPECT_EQ(p.Abweichung, f.abweichungen) << f.roh;
  }

  const std::string xml = quelle("rechnung.xml");
  validator::Antwort a;
  a.RulesFired = 104;
  a.MustangReport =
      "<validation><pdf>ValidationResult [flavour=3b, assertions=[], isCompliant=true]<pdfAVersion>3b</pdfAVersion>"
      "<messages><error type=\"21\">XMP Metadata: DocumentFileName contains invalid value</error><error "
      "type=\"21\">XMP Metadata: DocumentFileName contains invalid value</error></messages><summary "
      "status=\"invalid\"/></pdf><summary status=\"invalid\"/></validation>";
  a.Errors = {meldung("Typ 21", "XMP Metadata: DocumentFileName contains invalid value")};
  auto b = Erstellen(mitAntwort("ungueltig", a), "h.pdf", mitAnhaengen({{"factur-x.xml", xml}}), zeit::Zeitpunkt{});
  EXPECT_TRUE(b.PDFA.Gueltig);
  ASSERT_EQ(b.Fehler.size(), 1u);
  EXPECT_EQ(b.Fehler[0].Regelwerk, "ZUGFeRD-Metadaten");
  ASSERT_GE(b.Schritte.size(), 2u);
  EXPECT_EQ(b.Schritte[b.Schritte.size() - 2].Name, "PDF/A (veraPDF)");
  EXPECT_EQ(b.Schritte[b.Schritte.size() - 2].Fehler, 0);
  EXPECT_EQ(b.Schritte.back().Name, "ZUGFeRD-Metadaten");
  EXPECT_EQ(b.Schritte.back().Fehler, 1);
  EXPECT_EQ(texte(b.Teilergebnisse),
            (std::vector<std::string>{"ok XML: gültig (104 von 104 Regeln erfüllt)", "ok PDF: PDF/A-3B erfüllt",
                                      "fehler ZUGFeRD-Metadaten: 1 Fehler"}));
  EXPECT_EQ(b.Titel, "Nicht gültig");
  EXPECT_EQ(ZuJson(b)["titel"], "Nicht gültig");

  // The title: valid only when every part that ran passed.
  struct Titel {
    const char* name;
    std::vector<Teilergebnis> teile;
    std::string status, ursache, stufe, text;
  } titelFaelle[] = {
      {"alles erfüllt", {{"ok", "XML: gültig"}, {"ok", "PDF: PDF/A-3B erfüllt"}}, "gueltig", "", "ok", "Gültig"},
      {"ZUGFeRD 1.0", {{"fehler", "XML: ZUGFeRD 1.0, keine E-Rechnung"}}, "gueltig", "", "fehler", "Nicht gültig"},
      {"Profil unbekannt", {{"warn", "XML: nicht geprüft"}}, "ungueltig", "", "warn", "Nicht vollständig geprüft"},
      {"Ursache mit Fehler", {{"ok", "XML: gültig"}, {"ok", "PDF: PDF/A-3B erfüllt"}}, "gueltig", "fehler", "fehler",
       "Nicht gültig"},
      {"Ursache mit Warnung", {{"ok", "XML: gültig"}}, "gueltig", "warnung", "ok", "Gültig"},
      {"fehlgeschlagen", {}, "fehlgeschlagen", "", "warn", "Prüfung fehlgeschlagen"},
  };
  for (const auto& t : titelFaelle) {
    Bericht x;
    x.Status = t.status;
    x.Teilergebnisse = t.teile;
    if (!t.ursache.empty()) x.Ursachen.push_back(Ursache{.Schwere = t.ursache});
    EXPECT_EQ(titel(x), std::make_pair(t.stufe, t.text)) << t.name;
  }
}

// ZUGFeRD 1.0 is read for its profile though it is no EN 16931 document,
// and the verdict follows what the legal text says of it.
TEST(Erstellen, ZUGFeRD1IstKeineERechnung) {
  const std::string v1 =
      "<rsm:CrossIndustryDocument xmlns:rsm=\"urn:ferd:CrossIndustryDocument:invoice:1p0\" "
      "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:12\">"
      "<rsm:SpecifiedExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter>"
      "<ram:ID>urn:ferd:CrossIndustryDocument:invoice:1p0:comfort</ram:ID>"
      "</ram:GuidelineSpecifiedDocumentContextParameter></rsm:SpecifiedExchangedDocumentContext>"
      "</rsm:CrossIndustryDocument>";
  validator::Antwort a;
  a.Valid = true;
  a.RulesFired = 67;
  auto b = Erstellen(mitAntwort("gueltig", a), "v1.pdf", mitAnhaengen({{"ZUGFeRD-invoice.xml", v1}}),
                     zeit::Zeitpunkt{});
  EXPECT_EQ(b.Dokument.Profil, "urn:ferd:CrossIndustryDocument:invoice:1p0:comfort");
  EXPECT_EQ(b.Dokument.ProfilName, "ZUGFeRD 1.0 COMFORT");
  EXPECT_EQ(b.Bewertung.Stufe, "fehler");
  EXPECT_EQ(b.Bewertung.Einstufung, "Keine E-Rechnung (ZUGFeRD 1.0)");
  EXPECT_TRUE(b.Hinweis.starts_with("Die Datei ist im Format ZUGFeRD 1.0.")) << b.Hinweis;
  // Its rules are its own, never those of EN 16931 or XRechnung; the format
  // table and the top line say what the classification says.
  std::vector<std::string> namen;
  for (const auto& s : b.Schritte) namen.push_back(s.Name);
  EXPECT_EQ(namen, (std::vector<std::string>{"XML-Schema (XSD)", "ZUGFeRD 1.0 (eigene Regeln)",
                                             "Factur-X/ZUGFeRD-Profil", "PDF/A (veraPDF)", "ZUGFeRD-Metadaten"}));
  // Valid by the checker's word, but no e-invoice: the title says so.
  EXPECT_EQ(b.Titel, "Nicht gültig");
  EXPECT_EQ(b.Formate.ProfilZulaessig, false);
  ASSERT_FALSE(b.Teilergebnisse.empty());
  EXPECT_EQ(b.Teilergebnisse[0].Text, "XML: ZUGFeRD 1.0, keine E-Rechnung (67 von 67 Regeln erfüllt)");
  EXPECT_EQ(b.Teilergebnisse[0].Stufe, "fehler");
  EXPECT_EQ(ProfilName("urn:ferd:CrossIndustryDocument:invoice:1p0:extended"), "ZUGFeRD 1.0 EXTENDED");
}

}  // namespace
}  // namespace zelto::pruefbericht
