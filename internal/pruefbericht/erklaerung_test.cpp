/*
 * Pins the German explanations and the overall verdict to fixed expected texts, mostly through
 * tables of cases that run in one loop per test. A rule code and an English message pass through
 * erklaerenRoh, Erklaeren or pdfMeldungErklaeren, and the results are checked for headline,
 * exactness and legal fields. The verdict tests start from reports built by two small helpers,
 * which embed the real explanations, so a changed classification also shows up in bewerten. Where
 * a report's XML was not checked, xmlPruefungFeststellen has to run after the errors are set and
 * before bewerten, because it fills the reason that the verdict quotes. The last test feeds the
 * rule ids of the public Schematron files through the same path to prove that none is left without
 * a text.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "internal/basis/testdaten.h"
#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/fundstelle.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::pruefbericht {
namespace {

// ---- legal classification ----

struct Einordnung {
  std::string code, text;
  std::string kategorie;
  std::string pflichtangabe;  // empty: none
  // Exact number of entries in Rechtsgrundlage. In this table a format error or a plain business
  // rule has 3, a business rule that touches a mandatory item has 5, and hints have 0 to 2.
  size_t grundlagen;
  std::string ersteGrundlage;  // prefix
  // Compared with starts_with, so an empty prefix accepts any text.
  std::string folge;           // prefix
};

// Runs code and text through Erklaeren and checks the legal fields only. The rows show which input
// decides: an empty code is classified by its text, as with the cvc- message, while a recognised
// rule id wins over whatever its text mentions.
TEST(Rechtlich, OrdnetMeldungenEin) {
  const std::string keinePflicht = "Geschäftsregelfehler ohne Bezug zu einer umsatzsteuerlichen Pflichtangabe.";
  const Einordnung faelle[] = {
      {"BR-DE-16", "", "geschaeftsregel",
       "§ 14 Abs. 4 Satz 1 Nr. 2 UStG – Steuernummer oder USt-IdNr. des leistenden Unternehmers", 5,
       "XRechnung-Standard (KoSIT), deutsche Nutzungsspezifikation (CIUS) der EN 16931, Geschäftsregel BR-DE-16",
       "Betrifft eine umsatzsteuerliche Pflichtangabe (§ 14 Abs. 4 Satz 1 Nr. 2 UStG"},
      {"BR-DE-15", "", "geschaeftsregel", "", 3, "XRechnung-Standard", keinePflicht},
      {"BR-52", "", "geschaeftsregel", "", 3, "EN 16931-1:2017+A1:2019", keinePflicht},
      {"", "cvc-complex-type.2.4.a: Invalid content", "format", "", 3, "XML-Schema (XSD) der Syntax CII bzw. UBL",
       "Formatfehler: Nach Rz. 6a"},
      {"SCHEMA", "Schema validation failed", "format", "", 3, "XML-Schema", "Formatfehler"},
      // The rule id decides before the rule set's folder that every message
      // of the Factur-X stylesheets names, and before any other wording.
      {"BR-CO-15", "[BR-CO-15]-Invoice total amount with VAT (BT-112) = … [ID BR-CO-15] from "
       "/xslt/ZF_250/FACTUR-X_EN16931.xslt)", "geschaeftsregel",
       "§ 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG – Entgelt und Steuerbetrag (widersprüchliche Beträge)", 5,
       "EN 16931-1:2017+A1:2019 (europäische Norm für die elektronische Rechnung), Geschäftsregel BR-CO-15",
       "Betrifft"},
      {"PEPPOL-EN16931-R008", "[PEPPOL-EN16931-R008]-Document MUST not contain empty elements. (still status "
       "warning) [ID PEPPOL-EN16931-R008] from /xslt/ZF_250/FACTUR-X_EXTENDED.xslt)", "hinweis", "", 1,
       "Peppol BIS Billing 3.0, Regel PEPPOL-EN16931-R008", "Nur relevant"},
      // An unsupported profile is the file's fault, not a note of the checker.
      {"Typ 25", "Unsupported profile type urn:cen.eu:en16931:2017:compliant:factur-x.eu:1p0:basic",
       "hinweis", "", 2, "EN 16931-1:2017+A1:2019, Geschäftsregel BR-01", "Die Datei nennt ein Profil"},
      {"FX-SCH-A-001084", "[FX-SCH-A-001084]-… [ID FX-SCH-A-001084] from /xslt/ZF_250/FACTUR-X_EXTENDED.xslt)",
       "geschaeftsregel", "", 3, "ZUGFeRD 2.x / Factur-X 1.0, Prüfregel FX-SCH-A-001084", keinePflicht},
      // A rule of that set without an id of its own is a Factur-X rule.
      {"Typ 4", "Element must not be empty from /xslt/ZF_250/FACTUR-X_BASIC.xslt)", "geschaeftsregel", "", 3,
       "ZUGFeRD 2.x / Factur-X 1.0, Prüfregel TYP 4", keinePflicht},
      {"PEPPOL-EN16931-R010", "", "geschaeftsregel", "", 3,
       "XRechnung-Standard (KoSIT), deutsche Nutzungsspezifikation (CIUS) der EN 16931, übernommene Regel "
       "PEPPOL-EN16931-R010 (elektronische Adresse BT-49 bzw. BT-34)",
       keinePflicht},
      {"PEPPOL-EN16931-R001", "", "hinweis", "", 1, "Peppol BIS Billing 3.0, Regel PEPPOL-EN16931-R001",
       "Nur relevant"},
      {"UBL-CR-001", "", "hinweis", "", 1, "EN 16931-1:2017+A1:2019 (europäische Norm für die elektronische "
       "Rechnung), Syntax-Bindung (UBL-CR-001)", "In der Regel nur ein Hinweis"},
      {"XR-1", "", "hinweis", "", 0, "", ""},
  };
  // Each row is traced with code and text together, since several rows have an empty code and
  // could not be told apart otherwise.
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.code + " " + f.text);
    const Erklaerung e = Erklaeren(f.code, f.text);
    EXPECT_EQ(e.Kategorie, f.kategorie);
    EXPECT_EQ(e.Pflichtangabe, f.pflichtangabe);
    // Has to be an ASSERT: the next check reads element 0, and a wrong count must end the test
    // before an index runs past the end of the list.
    ASSERT_EQ(e.Rechtsgrundlage.size(), f.grundlagen);
    // The XR-1 row expects no legal basis at all, so there is no first entry to compare.
    if (f.grundlagen > 0) {
      EXPECT_TRUE(e.Rechtsgrundlage[0].starts_with(f.ersteGrundlage)) << e.Rechtsgrundlage[0];
    }
    EXPECT_TRUE(e.Folge.starts_with(f.folge)) << e.Folge;
  }
  // The basis of a mandatory item is the table text before " – ".
  EXPECT_EQ(Erklaeren("BR-DE-16", "").Rechtsgrundlage[3], "§ 14 Abs. 4 Satz 1 Nr. 2 UStG");
  // The paragraph is cut out of the Pflichtangabe text: "§ 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG –
  // Entgelt und Steuerbetrag …" leaves the part up to "UStG". It stands at index 3 of the 5
  // entries, so inserting a source before it shifts these checks.
  EXPECT_EQ(Erklaeren("BR-CO-15", "").Rechtsgrundlage[3], "§ 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG");
  // The lower-case code shows that Erklaeren normalises its input itself, which rechtlich and
  // alsFehlerEinordnen expect their caller to have done. It also covers a basis from § 14a instead
  // of § 14.
  EXPECT_EQ(Erklaeren("br-ae-10", "").Rechtsgrundlage[3], "§ 14a Abs. 5 UStG");
}

// Builds an error item the way bewerten needs it, with the explanation already attached. Schwere
// and Kategorie are independent here: fehler("UBL-CR-001") has the severity "fehler" but keeps the
// category "hinweis", because this path does not go through zusammenfassen, which raises syntax
// rules reported as errors.
Punkt fehler(const std::string& code, const std::string& text = "") {
  Punkt p;
  p.Schwere = "fehler";
  p.Code = code;
  p.Text = text;
  p.Erklaerung = Erklaeren(code, text);
  return p;
}

// Sets only status and errors. Everything else keeps its default, so a test that needs a profile,
// a PDF/A part or causes fills them in afterwards.
Bericht bericht(std::string status, std::vector<Punkt> fehlerliste = {}) {
  Bericht b;
  b.Status = std::move(status);
  b.Fehler = std::move(fehlerliste);
  return b;
}

// Advice for a file that is no e-invoice because its PDF carries no invoice XML. It is repeated
// here word for word, so a change to the wording in the verdict has to be made here too.
const std::string Aufbewahren =
    "Den Prüfbericht zusammen mit der Rechnung aufbewahren (Rz. 35a BMF-Schreiben; Aufbewahrung 8 Jahre nach § 147 "
    "AO).";
// Advice expected as the last entry for the recipient in every row of the table below, whatever
// the verdict, since a technical check says nothing about whether the goods arrived or the tax
// rate is right.
const std::string InhaltPruefen =
    "Unabhängig von der technischen Prüfung die Pflichtangaben inhaltlich prüfen (Leistung erhalten? Steuersatz "
    "richtig?).";

// Checks the order in which causes win. A format error outranks mandatory items, these outrank
// plain business rules, and hints alone give no reason line. Profile problems can override even
// the status "gueltig", as the ZUGFeRD 1.0 and "123" rows show.
TEST(Bewerten, StufenDerEinordnung) {
  struct Fall {
    const char* name;
    Bericht b;
    std::string stufe, einstufung;
    // Compared as a whole list, so order and number of the reasons count as well as their wording.
    std::vector<std::string> gruende;
  };
  // Carries no error at all, so only the profile can lead to the verdict "fehler".
  Bericht minimum = bericht("ungueltig");
  minimum.Dokument.Profil = "urn:factur-x.eu:1p0:minimum";
  minimum.Dokument.ProfilName = "MINIMUM";
  // The checker's status is "gueltig" here on purpose: the verdict still has to be "fehler",
  // because the format is judged by its profile identifier and not by the checker's result alone.
  Bericht zugferd1 = bericht("gueltig");
  zugferd1.Dokument.Profil = "urn:ferd:CrossIndustryDocument:invoice:1p0:comfort";
  // The display name is derived from the identifier by the real function, and the expected reason
  // shows both: "ZUGFeRD 1.0 COMFORT" followed by the identifier in brackets.
  zugferd1.Dokument.ProfilName = ProfilName(zugferd1.Dokument.Profil);
  Bericht fremd = bericht("gueltig");
  // Name and identifier are the same, and the expected reason "Profil: 123" gives the value once.
  fremd.Dokument.Profil = fremd.Dokument.ProfilName = "123";
  // Differs from the "123" report in that the checker gave up on the profile with type 25. So the
  // verdict is "Nicht prüfbar" and not "nicht bestätigt": no rule ran that could have confirmed
  // anything.
  Bericht unbekannt = bericht("ungueltig", {fehler("Typ 25", "Unsupported profile type urn:x")});
  unbekannt.Dokument.Profil = "urn:x";
  // Must come before the case table, which copies the report and reads XMLNichtGeprueft from it as
  // the expected reason. Called later, it would change neither the copy nor the expectation.
  xmlPruefungFeststellen(unbekannt, true, "");
  Bericht unlesbar = bericht("ungueltig", {fehler("Typ 8", "File does not look like PDF nor XML")});
  // The third argument carries the reading error of the XML. It is empty in the other calls, where
  // the checker's message type is the only clue.
  xmlPruefungFeststellen(unlesbar, true, "XML nicht lesbar: Zeile 3");
  // Two rows show how errors are counted. In "Pflichtangaben" four errors give two reasons: BR-08
  // and BR-09 together add one line, BR-CO-15 the other, and BR-DE-15 none because it touches no
  // mandatory item. In "Format und Pflicht" the cvc- text and the code CVC-X count as 2 format
  // errors, and BR-02 is left out of the reasons.
  const Fall faelle[] = {
      {"gültig", bericht("gueltig"), "ok", "Technisch gültige E-Rechnung", {}},
      // Hints reported as errors do not change the verdict.
      {"nur Hinweise", bericht("ungueltig", {fehler("UBL-CR-001"), fehler("PEPPOL-EN16931-R001")}), "warn",
       "Nicht gültig", {}},
      {"Geschäftsregeln", bericht("ungueltig", {fehler("BR-DE-15"), fehler("BR-52")}), "warn",
       "E-Rechnung mit Geschäftsregelfehlern", {"2 Geschäftsregelfehler ohne Bezug zu Pflichtangaben."}},
      {"Pflichtangaben",
       bericht("ungueltig", {fehler("BR-DE-15"), fehler("BR-08"), fehler("BR-CO-15"), fehler("BR-09")}), "fehler",
       "E-Rechnung mit Mängeln bei Pflichtangaben",
       {"Betroffen: § 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des leistenden Unternehmers",
        "Betroffen: § 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG – Entgelt und Steuerbetrag (widersprüchliche Beträge)"}},
      // Format errors win; the mandatory items are not listed.
      {"Format und Pflicht", bericht("ungueltig", {fehler("BR-02"), fehler("", "cvc-elt.1: bad"), fehler("CVC-X")}),
       "fehler", "Keine E-Rechnung (Formatfehler)", {"2 Formatfehler (Schema/Syntax)."}},
      {"Profil", minimum, "fehler", "Keine E-Rechnung (Profil nicht zulässig)", {"Profil: MINIMUM"}},
      // What the legal text does not name is no "technically valid e-invoice".
      {"ZUGFeRD 1.0", zugferd1, "fehler", "Keine E-Rechnung (ZUGFeRD 1.0)",
       {"Profil: ZUGFeRD 1.0 COMFORT (urn:ferd:CrossIndustryDocument:invoice:1p0:comfort)"}},
      {"fremdes Profil", fremd, "warn", "Als E-Rechnung nicht bestätigt (Profil unbekannt)", {"Profil: 123"}},
      // Where no rule of the XML ran, no sentence speaks of its rules.
      {"unbekanntes Profil", unbekannt, "warn", "Nicht prüfbar (Profil unbekannt)", {unbekannt.XMLNichtGeprueft}},
      {"nicht wohlgeformt", unlesbar, "warn", "Nicht gültig", {unlesbar.XMLNichtGeprueft}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    const Bewertung v = bewerten(f.b);
    EXPECT_EQ(v.Stufe, f.stufe);
    EXPECT_EQ(v.Einstufung, f.einstufung);
    EXPECT_EQ(v.Gruende, f.gruende);
    EXPECT_EQ(v.Hinweis, Haftungshinweis);
    EXPECT_EQ(v.Empfaenger.back(), InhaltPruefen);
    // The issuer gets exactly one piece of advice unless the invoice is valid; then the list must
    // be empty.
    EXPECT_EQ(v.Aussteller.size(), f.stufe == "ok" ? 0u : 1u);
  }
  // The source specific to a verdict is appended after the general ones, so the last entry tells
  // which branch was taken: the profile rule here, the input tax rule for a mandatory item below.
  EXPECT_EQ(bewerten(minimum).Quellen.back(),
            "Abschn. 14.1 Abs. 14 UStAE: ZUGFeRD ab Version 2.0.1 ist zulässiges E-Rechnungsformat, außer den "
            "Profilen MINIMUM und BASIC WL");
  EXPECT_EQ(bewerten(bericht("ungueltig", {fehler("BR-02")})).Quellen.back(),
            "§ 15 Abs. 1 Satz 1 Nr. 1 UStG: Vorsteuerabzug setzt eine Rechnung nach §§ 14, 14a UStG voraus");
}

// BR-02 would count as a breach of a mandatory item in a finished check. It is put in to prove
// that the status "fehlgeschlagen" is decided first and the errors are then ignored: no reasons
// and no advice to either side, only sources.
TEST(Bewerten, FehlgeschlagenePruefungSagtNichtsUeberDieRechnung) {
  const Bewertung v = bewerten(bericht("fehlgeschlagen", {fehler("BR-02")}));
  EXPECT_EQ(v.Stufe, "warn");
  EXPECT_EQ(v.Einstufung, "Keine Aussage möglich");
  EXPECT_EQ(v.Quellen.size(), 4u);
  EXPECT_TRUE(v.Gruende.empty());
  EXPECT_TRUE(v.Aussteller.empty());
  EXPECT_TRUE(v.Empfaenger.empty());
}

// One report is changed step by step, so the order of the blocks matters: each expectation builds
// on the fields set before it.
TEST(Bewerten, FehlerhafterPDFContainer) {
  Bericht b = bericht("ungueltig");
  // There are no XML errors, only PDF/A deviations. That is why the verdict can still call the XML
  // valid although the status is "ungueltig".
  b.PDFA.Geprueft = true;
  b.PDFA.Version = "PDF/A-3B";
  b.PDFA.Abweichung = 7;
  b.PDFA.Regeln = 3;
  // One cause of each severity. The expected reason speaks of 1 cause, so only those with Schwere
  // "fehler" are counted.
  b.Ursachen.resize(2);
  b.Ursachen[0].Schwere = "fehler";
  b.Ursachen[1].Schwere = "warnung";
  Bewertung v = bewerten(b);
  EXPECT_EQ(v.Stufe, "warn");
  EXPECT_EQ(v.Einstufung, "E-Rechnung (XML) gültig, PDF-Container fehlerhaft");
  EXPECT_EQ(v.Gruende, std::vector<std::string>{
                           "PDF-Container: 7 Abweichungen von PDF/A-3B in 3 Regeln, zurückzuführen auf 1 Ursache(n) – "
                           "siehe „Ursachen“."});
  EXPECT_TRUE(v.Text.ends_with("nicht automatisch als E-Rechnung erkennen."));
  EXPECT_EQ(v.Quellen.size(), 6u);
  EXPECT_EQ(v.Empfaenger.size(), 3u);

  // Without a version the text falls back to plain "PDF/A", and without causes the part that
  // points to them disappears. The sentence then ends after "in 3 Regeln."
  b.PDFA.Version.clear();
  b.Ursachen.clear();
  EXPECT_EQ(bewerten(b).Gruende[0], "PDF-Container: 7 Abweichungen von PDF/A in 3 Regeln.");

  // A container from which the checker could not take the XML (its type 17):
  // no sentence says the XML met its rules.
  Bericht t17 = b;
  // Works on a copy, because the last block goes on with the original report and must not inherit
  // this error.
  t17.Fehler = {fehler("Typ 17", "XML could not be extracted")};
  // Recognises the type 17 error and sets the kind to "container", which makes bewerten choose a
  // verdict that claims nothing about the XML. The verdict rises from "warn" to "fehler", although
  // the PDF/A figures are unchanged.
  xmlPruefungFeststellen(t17, true, "");
  EXPECT_EQ(t17.XMLNichtGeprueftArt, "container");
  v = bewerten(t17);
  EXPECT_EQ(v.Stufe, "fehler");
  EXPECT_EQ(v.Einstufung, "PDF-Container fehlerhaft, XML nicht geprüft");
  EXPECT_EQ(v.Text.find("erfüllen die Regeln"), std::string::npos) << v.Text;
  // ASSERT because both entries are read by index next. The reason for the unchecked XML has to
  // come before the container's deviations.
  ASSERT_EQ(v.Gruende.size(), 2u);
  EXPECT_TRUE(v.Gruende[0].starts_with("Das Prüfprogramm konnte die XML nicht aus dem PDF auslesen (Typ 17)"));
  EXPECT_TRUE(v.Gruende[1].starts_with("PDF-Container: 7"));

  // A PDF without invoice XML stays "Keine E-Rechnung" and gets the container reason too.
  b.PDFA.OhneAnhang = true;
  v = bewerten(b);
  EXPECT_EQ(v.Stufe, "fehler");
  EXPECT_EQ(v.Einstufung, "Keine E-Rechnung");
  // The first reason concerns the missing invoice XML; the container's deviations are added second
  // and do not replace it.
  ASSERT_EQ(v.Gruende.size(), 2u);
  EXPECT_TRUE(v.Gruende[1].starts_with("PDF-Container: 7"));
  EXPECT_TRUE(v.Text.find("Abschn. 14.4 Abs. 3 UStAE") != std::string::npos);
  EXPECT_EQ(v.Empfaenger.back(), Aufbewahren);
  // Advising a check of the mandatory items would suggest that the file is an e-invoice, so that
  // sentence must be absent and not merely moved from the end.
  EXPECT_EQ(std::count(v.Empfaenger.begin(), v.Empfaenger.end(), InhaltPruefen), 0);
}

// ---- explanations ----

TEST(Erklaeren, TabelleMusterUndFamilien) {
  struct Fall {
    std::string code, text, titel;
    // True where a table row or a message pattern fits exactly, false where only the rule family
    // or the neutral text could be given.
    bool genau;
    // A part of the Warum text. An empty string is found at position 0 of any text, so such rows
    // check only headline and exactness.
    std::string warumEnthaelt;
  };
  // The quoted value is taken into the headline only when it is a single word: 'ABC' gives "Wert
  // von ABC", while 'zwei Worte' gives "Wert der Angabe". Codes are trimmed and compared without
  // regard to case, as " br-co-15 " shows. A code without a row falls back to its family, as
  // BR-CO-20 does, and BR-XY-01 to a text naming its unknown rule set.
  const Fall faelle[] = {
      {" br-co-15 ", "", "Brutto ≠ Netto + Steuer", true, "BT-112"},
      {"BR-CO-20", "The amounts do not add up", "Rechenregel verletzt", false, "BR-CO"},
      {"BR-S-05", "", "Regel zur Steuerkategorie verletzt", false, "Normal- oder ermäßigter Steuersatz (S)"},
      {"BR-IC-11", "", "Regel zur Steuerkategorie verletzt", false, "innergemeinschaftliche Lieferung (K)"},
      {"BR-CL-14", "", "Unzulässiger Code", false, "BR-CL"},
      {"BR-DE-22", "", "Pflicht der XRechnung (Deutschland) verletzt", false, "BR-DE"},
      {"BR-52", "", "Grundregel der EN 16931 verletzt", false, "BR-"},
      {"CII-SR-123", "", "Element außerhalb der Norm", false, "EN 16931"},
      {"BR-XY-01", "", "Regel BR-XY-01", false, "Regelwerk BR-XY."},
      {"", "Value of 'ABC' is not allowed", "Wert von ABC ist nicht zulässig", true, "Codeliste"},
      {"", "The value of 'ram:TypeCode' is not allowed here", "Wert von ram:TypeCode ist nicht zulässig", true, ""},
      {"", "value of 'zwei Worte' is not allowed", "Wert der Angabe ist nicht zulässig", true, "Codeliste"},
      {"", "Element is not allowed in BASIC", "Angabe im gewählten Profil nicht erlaubt", false, "Profile"},
      {"FX-SCH-A-000042", "", "Angabe im gewählten Profil nicht erlaubt", false, ""},
      {"", "Element is marked as not used in this profile", "Element im gewählten Profil nicht vorgesehen", true, ""},
      {"", "ram:Name must occur exactly 1 times", "Element fehlt oder kommt zu oft vor", true, ""},
      {"", "cvc-datatype-valid.1.2.1: bad date", "Aufbau der XML entspricht nicht dem Schema", false, "XSD"},
      {"PEPPOL-EN16931-R001", "Business process MUST be provided", "Hinweis des Prüfprogramms", false, ""},
      {"PEPPOL-EN16931-R020", "", "Elektronische Adresse des Verkäufers fehlt (XRechnung)", true, "BT-34"},
      {"", "ISO 19005-3 clause failed", "PDF erfüllt PDF/A nicht", false, "PDF/A-3"},
      {"", "Specification ISO_19005-3:2012 violated", "PDF erfüllt PDF/A nicht", false, ""},
      {"", "clause 6.2.11.4.1 failed", "PDF erfüllt PDF/A nicht", false, ""},
      {"", "Abschnitt 6.1.3 verletzt", "PDF erfüllt PDF/A nicht", false, ""},
      {"", "ISO 19005-3:2012, 6.2.11.4.1-1: font not embedded", "PDF erfüllt PDF/A nicht", false, ""},
      // A 6 and a dot inside an amount is no clause: the checker's arithmetic
      // warnings are no PDF/A finding.
      {"", "Total 116.50 EUR", "Hinweis des Prüfprogramms", false, ""},
      {"Typ 10", "Arithmetical issue:Payable total in XML is 480.22, but calculated total is 1256.70 with tax basis "
       "-686.10", "Hinweis des Prüfprogramms", false, ""},
      {"", "reported by veraPDF", "PDF erfüllt PDF/A nicht", false, ""},
      // A BR- rule mentioning PDF/A keeps its family.
      {"BR-53", "found by veraPDF", "Grundregel der EN 16931 verletzt", false, ""},
      // XMP in the code in any case, whatever its family.
      {"zf-Xmp-7", "", "ZUGFeRD-Kennzeichnung in den PDF-Metadaten fehlt oder ist fehlerhaft", false, "XMP"},
      // A rule's variants share its row unless one of their own is written.
      {"BR-DE-23-b", "[BR-DE-23-b] Wenn BT-81 …", "Angaben zur Überweisung unvollständig (XRechnung)", true, ""},
      {"br-de-25-a", "", "Angaben zur Lastschrift unvollständig (XRechnung)", true, ""},
      {"BR-DE-99-a", "", "Pflicht der XRechnung (Deutschland) verletzt", false, "BR-DE"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.code + " / " + f.text);
    const Erklaerung e = erklaerenRoh(f.code, f.text);
    EXPECT_EQ(e.Titel, f.titel);
    EXPECT_EQ(e.Genau, f.genau);
    EXPECT_NE(e.Warum.find(f.warumEnthaelt), std::string::npos) << e.Warum;
    EXPECT_FALSE(e.Loesung.empty());
    EXPECT_FALSE(e.Wer.empty());
    // The raw explanation must stay free of legal fields; only Erklaeren adds them. A value here
    // would mean that both steps had been mixed.
    EXPECT_TRUE(e.Kategorie.empty() && e.Rechtsgrundlage.empty());
  }
  // Two arithmetic rules of the same family with different addressees: who has to act is decided
  // per rule, not per family.
  EXPECT_EQ(erklaerenRoh("BR-CO-15", "").Wer, WerRechnungssteller);
  EXPECT_EQ(erklaerenRoh("BR-CO-17", "").Wer, WerHersteller);
  EXPECT_EQ(erklaerenRoh("UBL-DT-08", "").Wer, "In der Regel kein Handlungsbedarf");
}

TEST(Erklaeren, PDFMeldungen) {
  // The explanation passed in belongs to BR-02, a rule with a mandatory item, so the empty
  // Pflichtangabe below proves that the PDF path clears what it was given.
  Erklaerung e = pdfMeldungErklaeren("The file is NOT A PDF/A-3 document", Erklaeren("BR-02", "x"));
  EXPECT_EQ(e.Titel, "Kein PDF/A-3");
  EXPECT_TRUE(e.Genau);
  EXPECT_EQ(e.Kategorie, "pdf");
  EXPECT_TRUE(e.Pflichtangabe.empty());
  EXPECT_EQ(e.Rechtsgrundlage.size(), 3u);

  // Each message on the metadata by what it says; exact only where it is.
  struct Fall {
    // Several messages contain "not found", so the field named in them has to decide before the
    // general wording. "XMP Metadata: ConformanceLevel not found" means a missing profile entry,
    // while "Invalid XMP Metadata not found" means that the metadata as a whole is missing.
    const char* meldung;
    const char* titel;
    bool genau;
  } faelle[] = {
      {"XMP metadata is not well-formed", "XMP-Metadaten nicht lesbar", true},
      {"Invalid XMP Metadata not found", "XMP-Metadaten fehlen", true},
      {"XMP Metadata: ConformanceLevel not found", "Profilangabe (ConformanceLevel) in den XMP-Metadaten fehlt oder ist falsch", true},
      {"DocumentType not found", "Dokumentart (DocumentType) in den XMP-Metadaten fehlt oder ist falsch", true},
      {"XMP: DocumentFileName does not match the attachment",
       "Name des XML-Anhangs (DocumentFileName) in den XMP-Metadaten fehlt oder passt nicht", true},
      {"XMP Metadata: Version not found", "ZUGFeRD-Version in den XMP-Metadaten fehlt oder ist falsch", true},
      // A message whose meaning is not known keeps the explanation it had.
      {"XMP schema extension is odd", "gegeben", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.meldung);
    // Stands in for an earlier explanation and has only a headline. It must survive when the
    // message is not understood, and be replaced when it is.
    Erklaerung gegeben;
    gegeben.Titel = "gegeben";
    Erklaerung x = pdfMeldungErklaeren(f.meldung, gegeben);
    EXPECT_EQ(x.Titel, f.titel);
    EXPECT_EQ(x.Genau, f.genau);
  }
  // The same meaning outside the PDF part.
  EXPECT_EQ(erklaerenRoh("", "ConformanceLevel not found").Titel,
            "Profilangabe (ConformanceLevel) in den XMP-Metadaten fehlt oder ist falsch");

  const Erklaerung gegeben = Erklaeren("", "clause 6.6.2.1 failed");
  // A bare clause number has no wording of its own in the PDF step, so headline and explanation
  // are kept while category, legal basis and consequence are replaced.
  e = pdfMeldungErklaeren("clause 6.6.2.1 failed", gegeben);
  EXPECT_EQ(e.Titel, gegeben.Titel);
  EXPECT_EQ(e.Kategorie, "pdf");
  EXPECT_EQ(e.Rechtsgrundlage[1], "ISO 19005-3 (PDF/A-3), ISO 16684-1 (XMP)");
  EXPECT_EQ(e.Folge,
            "Das PDF ist kein gültiges ZUGFeRD-PDF. Empfangssysteme können es zurückweisen oder nicht als E-Rechnung "
            "erkennen. Steuerlich maßgeblich ist der XML-Teil.");
}

TEST(Erklaeren, Regelwerk) {
  const std::pair<std::string, std::string> faelle[] = {
      {"br-de-1", "XRechnung (KoSIT)"}, {"BR-CO-10", "EN 16931"},      {"FX-SCH-A-1", "Factur-X / ZUGFeRD"},
      {"PEPPOL-EN16931-R001", "Peppol"}, {"CII-SR-12", "Syntax (CII/UBL)"}, {"UBL-CR-1", "Syntax (CII/UBL)"},
      {"XR-1", ""},                      {"", ""},
  };
  for (const auto& [code, werk] : faelle) EXPECT_EQ(Regelwerk(code), werk) << code;
}

// Every assert id of the public Schematron goes through the explanations: the
// table's keys are found exactly, every id gets a text, and the ids that fall
// to the neutral text are listed.
// Findings classified by what they are: a syntax rule the checker reports
// as an error stays an error, an unsupported profile is the file's fault,
// and a national rule set is named as such, whatever its text says.
TEST(Erklaeren, EinordnungNachArtDesBefunds) {
  struct Fall {
    // titelAnfang is a prefix, and an empty one accepts any headline. regelwerk is compared in
    // full, so an empty one means that no rule set may be named.
    std::string code, text, schwere, kategorie, titelAnfang, regelwerk;
  } faelle[] = {
      {"CII-SR-470", "[CII-SR-470] - IBAN should exist", "fehler", "geschaeftsregel",
       "Syntax-Regel der EN 16931 verletzt (CII-SR-470)", "Syntax (CII/UBL)"},
      {"CII-SR-470", "[CII-SR-470] - IBAN should exist", "warnung", "hinweis", "Element außerhalb der Norm",
       "Syntax (CII/UBL)"},
      {"Typ 25", "Unsupported profile type urn:example:foo", "fehler", "hinweis",
       "Profil der Datei wird nicht unterstützt", ""},
      {"BR-FR-12", "The value must match the schema of SIREN", "fehler", "geschaeftsregel",
       "Regel des nationalen Regelwerks Frankreich (BR-FR) verletzt", "Nationales Regelwerk Frankreich"},
      {"BR-AE-02", "VAT identifier", "fehler", "geschaeftsregel", "", "EN 16931"},
  };
  for (const auto& f : faelle) {
    // The severity is given twice: in the checker's own words inside the message, and in German as
    // the argument for the whole group. Both come from the same column so that they cannot
    // contradict each other.
    std::vector<validator::Meldung> m = {{f.code, f.text, "", f.schwere == "fehler" ? "error" : "warning", ""}};
    // Goes through zusammenfassen and not Erklaeren alone, because only here does the severity
    // affect the classification. CII-SR-470 becomes "geschaeftsregel" as an error and stays
    // "hinweis" as a warning, with the same code and text.
    auto p = zusammenfassen(m, f.schwere, {}, nullptr, "", "");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].Erklaerung.Kategorie, f.kategorie) << f.code << " " << f.schwere;
    EXPECT_TRUE(p[0].Erklaerung.Titel.starts_with(f.titelAnfang)) << f.code << ": " << p[0].Erklaerung.Titel;
    EXPECT_EQ(p[0].Regelwerk, f.regelwerk) << f.code;
    // A hint may come without any legal basis, so only the weightier categories must name one.
    if (f.kategorie != "hinweis") {
      EXPECT_FALSE(p[0].Erklaerung.Rechtsgrundlage.empty()) << f.code;
    }
  }
  EXPECT_EQ(laenderRegelwerk("BR-FR-12"), "Frankreich");
  // Rule families share the two-letter form with country codes. DE is left out because it has its
  // own rule set, and AE is a tax category here, not a country.
  EXPECT_EQ(laenderRegelwerk("BR-DE-1"), "");
  EXPECT_EQ(laenderRegelwerk("BR-AE-02"), "");
}

TEST(Erklaeren, AssertIdsDerOeffentlichenRegeln) {
  ZELTO_TESTDATEN_NOETIG("en16931");
  ZELTO_TESTDATEN_NOETIG("xrechnung-schematron");
  const auto w = testdaten::Wurzel();
  const std::filesystem::path dateien[] = {
      w / "en16931/cii/schematron/preprocessed/EN16931-CII-validation-preprocessed.sch",
      w / "en16931/ubl/schematron/preprocessed/EN16931-UBL-validation-preprocessed.sch",
      w / "xrechnung-schematron/schematron/cii/XRechnung-CII-validation.sch",
      w / "xrechnung-schematron/schematron/ubl/XRechnung-UBL-validation.sch",
  };
  // A set, because the CII and UBL files share many ids and each should be explained and counted
  // once.
  std::set<std::string> ids;
  for (const auto& pfad : dateien) {
    std::ifstream ein(pfad, std::ios::binary);
    std::stringstream s;
    s << ein.rdbuf();
    const auto dok = xmlLesen(s.str());
    ASSERT_TRUE(dok) << pfad;
    // Walks the document's node store directly, so asserts are found at any depth without
    // recursion.
    for (const knoten& k : dok->knotenSpeicher)
      if (k.Name == "assert")
        for (const auto& a : k.Attribute)
          if (a.Name == "id") ids.insert(a.Wert);
  }
  // Keeps the loop below from passing on nearly nothing, for example when the files parse but
  // their asserts are no longer found.
  ASSERT_GT(ids.size(), 500u);

  const std::set<std::string> tabelle = {
      "BR-01", "BR-02", "BR-03", "BR-04", "BR-05", "BR-06", "BR-07", "BR-08", "BR-09", "BR-10", "BR-11",
      "BR-12", "BR-13", "BR-14", "BR-15", "BR-16", "BR-21", "BR-22", "BR-23", "BR-24", "BR-25", "BR-26",
      "BR-27", "BR-CO-03", "BR-CO-04", "BR-CO-09", "BR-CO-10", "BR-CO-11", "BR-CO-12", "BR-CO-13",
      "BR-CO-14", "BR-CO-15", "BR-CO-16", "BR-CO-17", "BR-CO-18", "BR-CO-25", "BR-CO-26", "BR-S-08",
      "BR-S-09", "BR-E-10", "BR-AE-10", "BR-AE-02", "BR-IC-02", "PEPPOL-EN16931-R010",
      "PEPPOL-EN16931-R020", "BR-DE-1", "BR-DE-2", "BR-DE-3", "BR-DE-4", "BR-DE-5", "BR-DE-6", "BR-DE-7",
      "BR-DE-8", "BR-DE-9", "BR-DE-14", "BR-DE-15", "BR-DE-16", "BR-DE-17", "BR-DE-18", "BR-DE-21",
      "BR-DE-23", "BR-DE-24", "BR-DE-25", "BR-DE-26"};
  // Guards the list above: an id written twice would vanish in the set and lower the count. A new
  // table row needs its id there and this number raised.
  ASSERT_EQ(tabelle.size(), 64u);
  std::string neutral;
  int gefunden = 0;
  for (const auto& id : ids) {
    const Erklaerung e = Erklaeren(id, "");
    EXPECT_FALSE(e.Titel.empty() || e.Warum.empty() || e.Loesung.empty() || e.Wer.empty()) << id;
    EXPECT_FALSE(e.Kategorie.empty()) << id;
    if (id.starts_with("BR-")) {
      EXPECT_FALSE(Regelwerk(id).empty()) << id;
    }
    // Compares the full id, so a variant such as BR-DE-23-b is not counted here, even though it is
    // explained through the row of BR-DE-23.
    if (tabelle.contains(id)) {
      ++gefunden;
      EXPECT_TRUE(e.Genau) << id;
    }
    // Falling back to the neutral text is allowed. The ids are only collected for the output,
    // where they show which rules could use a text of their own.
    if (e.Titel == "Hinweis des Prüfprogramms") neutral += " " + id;
  }
  // Lower than the 64 keys, since a key need not occur in these four files under exactly its own
  // spelling.
  EXPECT_GT(gefunden, 50);
  std::cout << ids.size() << " Kennungen, davon " << gefunden << " aus der Tabelle; neutral erklärt:" << neutral
            << "\n";
}

}  // namespace
}  // namespace zelto::pruefbericht
