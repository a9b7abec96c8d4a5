// The readers against public sample invoices that no one here wrote.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal/basis/format.h"
#include "internal/basis/testdaten.h"
#include "internal/exml/lesen.h"
#include "internal/rechnung/daten.h"

namespace zelto::exml {
namespace {

namespace fs = std::filesystem;

// Root of all sample folders. The tests build their paths from it, and relativ strips it again for
// messages.
const fs::path Testdaten = ZELTO_TESTDATEN;

// Binary mode keeps the bytes as they are on disk, so the reader sees the original line ends and
// encoding. A file that cannot be opened yields an empty string, not an exception.
std::string inhalt(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Searches all levels below the folder. A missing folder gives an empty list, so a loop over it
// simply runs zero times; the minimum counts at the end of the tests are what notice that.
std::vector<fs::path> xmlDateien(const fs::path& ordner) {
  std::vector<fs::path> liste;
  if (!fs::exists(ordner)) return liste;
  for (const auto& e : fs::recursive_directory_iterator(ordner)) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".xml" || ext == ".XML")) liste.push_back(e.path());
  }
  // The directory iterator promises no order; sorting makes runs and their messages repeatable.
  std::sort(liste.begin(), liste.end());
  return liste;
}

std::string relativ(const fs::path& p) { return fs::relative(p, Testdaten).string(); }

TEST(Testdaten, BeispielrechnungenLesbar) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite");
  ZELTO_TESTDATEN_NOETIG("en16931");
  const fs::path ordner[] = {
      Testdaten / "xrechnung-testsuite/business-cases",
      Testdaten / "xrechnung-testsuite/technical-cases",
      Testdaten / "en16931/cii/examples",
      Testdaten / "en16931/ubl/examples",
  };
  int gelesen = 0;
  for (const auto& o : ordner) {
    for (const auto& p : xmlDateien(o)) {
      SCOPED_TRACE(relativ(p));
      auto e = Lesen(inhalt(p));
      // ASSERT leaves the whole test at the first unreadable file, since the checks below
      // dereference e. The EXPECT checks let the loop go on to the next file.
      ASSERT_TRUE(e) << e.error().Text();
      ++gelesen;
      EXPECT_FALSE(e->Daten.nummer.empty());
      EXPECT_FALSE(e->Daten.positionen.empty());
      EXPECT_FALSE(e->Daten.summen.zahlbetrag.empty());
      // The reader can succeed and still report an unknown document type as a hint, so the hints
      // are searched for that text.
      for (const auto& h : e->Hinweise) EXPECT_EQ(h.find("Unbekannte Belegart"), std::string::npos) << h;
    }
  }
  // The sum is 120 and applies to the four folders together. It is a lower bound, so additional
  // samples do not break the test.
  EXPECT_GE(gelesen, 72 + 14 + 15 + 19) << "Testdaten fehlen unter " << Testdaten;
}

// The XML attachments of sample hybrids. ZUGFeRD 1.0 predates EN 16931: its
// root CrossIndustryDocument is no e-invoice for the reader, which says so
// instead of guessing. The corpus's own "fail" folder may fail, but never crash.
TEST(Testdaten, ZugferdAnhaenge) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus/embedded-xml");
  int v2 = 0;
  for (const auto& p : xmlDateien(Testdaten / "zugferd-corpus/embedded-xml")) {
    std::string name = relativ(p);
    SCOPED_TRACE(name);
    auto e = Lesen(inhalt(p));
    // Comes after the call to Lesen on purpose: these files still run through the reader, only the
    // result is ignored. It also comes before the version check, so a version 1 file in a "fail"
    // folder is skipped as well.
    if (name.find("/fail/") != std::string::npos) continue;
    if (name.find("ZUGFeRDv1/") != std::string::npos) {
      ASSERT_FALSE(e);
      EXPECT_TRUE(e.error().Ist(ErrKeineERechnung)) << e.error().Text();
      continue;
    }
    ASSERT_TRUE(e) << e.error().Text();
    // Counts only files outside "fail" and version 1 that were read successfully.
    ++v2;
    EXPECT_EQ(e->Syntax, "CII");
    EXPECT_FALSE(e->Daten.nummer.empty());
    EXPECT_FALSE(e->Daten.summen.brutto.empty());
    EXPECT_FALSE(e->Profil.empty());
  }
  EXPECT_GE(v2, 30);

  // A declaration of an encoding that is not UTF-8 is refused, as the corpus expects.
  auto falsch = Lesen(inhalt(Testdaten / "zugferd-corpus/embedded-xml/ZUGFeRDv2/fail/Mustangproject/"
                                         "factur-x-invalid-xml-encoding-attribute/factur-x.xml"));
  // Must stay an ASSERT, because the next line asks for the error, which exists only if reading
  // failed.
  ASSERT_FALSE(falsch);
  EXPECT_NE(falsch.error().Text().find("XML nicht lesbar: "), std::string::npos);
}

// Every field of a record as path → JSON text, in the paths of the invoice record.
void flach(const Json& j, const std::string& pfad, std::map<std::string, std::string>& aus) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) flach(it.value(), pfad.empty() ? it.key() : pfad + "." + it.key(), aus);
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) flach(j[i], pfad + "." + std::to_string(i), aus);
  } else {
    std::string wert = j.is_string() ? j.get<std::string>() : j.dump();
    // Empty text and false are dropped, so a field left at such a value equals one that is absent.
    // A number 0 is kept as "0" and does count as a difference from an absent field.
    if (!wert.empty() && wert != "false") aus[pfad] = wert;
  }
}

// Adds what the reader reports beside the record itself. The parentheses set these keys apart from
// record paths. Hints are keyed by position, so an additional hint in one file shifts all later
// ones and shows up as several differences.
std::map<std::string, std::string> felder(const Leseergebnis& e) {
  std::map<std::string, std::string> f;
  flach(rechnung::ZuJson(e.Daten), "", f);
  f["(Profil)"] = e.Profil;
  f["(Typcode)"] = e.Typcode;
  for (std::size_t i = 0; i < e.Hinweise.size(); ++i) f["(Hinweise)." + std::to_string(i)] = e.Hinweise[i];
  return f;
}

// Fields that CII and UBL do not carry alike, with the reason. A pattern names
// the field path ("#" stands for a list index); a case limits an entry to one
// test case whose two files differ in content.
struct Unterschied {
  const char* fall;  // nullptr: any case
  const char* muster;
  const char* grund;
};
// The muster must equal the whole path in the form musterVon returns; there is no prefix match.
// The search takes the first fitting entry, so a general entry placed before a case-specific one
// with the same muster would take over its cases.
const Unterschied Erwartet[] = {
    // The syntaxes or their reading differ.
    {nullptr, "kundennummer", "CII liest die Käuferkennung (BuyerTradeParty/ID) als Kundennummer, UBL nicht"},
    {nullptr, "hinweise.#",
     "UBL hat kein Feld für den Betreff einer Bemerkung; die Testfälle schreiben ihn als „#ADU#“ vor den "
     "Text, CII als eigenes Element SubjectCode"},
    {nullptr, "bestellnummer",
     "UBL verlangt OrderReference/ID, sobald eine Auftragsnummer des Verkäufers angegeben ist; die "
     "Testfälle füllen es mit „Dummywert“, CII lässt die Bestellnummer leer"},
    {nullptr, "summen.steuer", "UBL verlangt TaxTotal/TaxAmount (hier 0), CII lässt TaxTotalAmount weg"},
    {nullptr, "zahlung.iban",
     "CII unterscheidet IBAN (IBANID) und andere Kontokennung (ProprietaryID), UBL kennt nur "
     "PayeeFinancialAccount/ID; gelesen wird nur die IBAN"},
    {nullptr, "zahlung.kontoinhaber", "folgt aus zahlung.iban (Kontoinhaber des ersten Zahlungswegs mit IBAN)"},
    {nullptr, "zahlung.weitereKonten.#.iban",
     "folgt aus zahlung.iban: UBL nennt das Konto ohne IBAN als erstes, CII liest nur das mit IBAN"},
    {nullptr, "zahlung.weitereKonten.#.bic", "wie zahlung.weitereKonten.#.iban"},
    {nullptr, "zahlung.weitereKonten.#.kontoinhaber", "wie zahlung.weitereKonten.#.iban"},
    {nullptr, "verkaeufer.kennung",
     "der Verkäufer hat mehrere Kennungen (BT-29); die CII-Datei nennt drei, zuerst eine ohne Schema, die UBL-Datei "
     "nur die globale; gelesen werden alle, die erste als Kennung"},
    {nullptr, "verkaeufer.kennungSchema", "wie verkaeufer.kennung"},
    {nullptr, "verkaeufer.weitereKennungen.#.wert", "wie verkaeufer.kennung"},
    {nullptr, "verkaeufer.weitereKennungen.#.schema", "wie verkaeufer.kennung"},
    {nullptr, "nachlaesse.#.grund", "CII setzt für einen Zuschlag ohne Grund „Zuschlag“ ein, UBL lässt den Grund leer"},
    // The two files of a case differ in content.
    {"01.20a-INVOICE", "summen.gezahlt", "CII nennt TotalPrepaidAmount 0.00, UBL lässt ihn weg"},
    {"01.20a-INVOICE", "summen.nachlaesse", "CII nennt Nachlass- und Zuschlagssumme 0.00, UBL lässt sie weg"},
    {"01.20a-INVOICE", "verkaeufer.strasse", "die Anschriften der beiden Dateien sind verschieden"},
    {"01.20a-INVOICE", "verkaeufer.ort", "die Anschriften der beiden Dateien sind verschieden"},
    {"01.21a-INVOICE", "verkaeufer.ustIdNr", "die USt-IdNr. der beiden Dateien ist verschieden"},
    {"01.21a-INVOICE", "steuern.#.befreiungsgrund", "die Befreiungsgründe der beiden Dateien sind verschieden"},
    {"03.06a-INVOICE", "verkaeufer.plz", "die UBL-Datei vertauscht Postleitzahl und Ort"},
    {"03.06a-INVOICE", "verkaeufer.ort", "die UBL-Datei vertauscht Postleitzahl und Ort"},
    {"03.06a-INVOICE", "kaeufer.plz", "die UBL-Datei vertauscht Postleitzahl und Ort"},
    {"03.06a-INVOICE", "kaeufer.ort", "die UBL-Datei vertauscht Postleitzahl und Ort"},
    {"01.01_comprehensive_test", "kaeufer.name", "die UBL-Datei vertauscht Name und Handelsname des Käufers"},
    {"01.02_comprehensive_test", "kaeufer.name", "die UBL-Datei vertauscht Name und Handelsname des Käufers"},
    {"01.03_comprehensive_test", "kaeufer.name", "die UBL-Datei vertauscht Name und Handelsname des Käufers"},
    {"01.04_comprehensive_test", "kaeufer.name", "die UBL-Datei vertauscht Name und Handelsname des Käufers"},
    {"02.01a-cvd_INVOICE", "positionen.#.beschreibung", "Schreibfehler „Fahrzeugde“ nur in der CII-Datei"},
};

// Turns a concrete path into the form used in Erwartet: "zahlung.weitereKonten.0.iban" becomes
// "zahlung.weitereKonten.#.iban", and "hinweise.2" becomes "hinweise.#". Digits within a name
// stay, since a number must fill the whole part between dots.
std::string musterVon(const std::string& pfad) {
  static const std::regex zahl(R"(\.[0-9]+(\.|$))");
  std::string m = pfad;
  // Replaces one index per pass because a match consumes the dot after it, which an index directly
  // following needs as its own leading dot: "a.0.1.b" becomes "a.#.1.b", then "a.#.#.b". Each pass
  // removes one number, so the loop ends.
  for (std::smatch s; std::regex_search(m, s, zahl);) m = s.prefix().str() + ".#" + s[1].str() + s.suffix().str();
  return m;
}

// Reads both syntaxes of the same test case and compares them field by field. A difference listed
// in Erwartet is only reported; any other fails the test.
TEST(Testdaten, ZwillingeGleich) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite");
  std::map<const Unterschied*, std::set<std::string>> erwartet;  // entry → cases
  std::vector<std::string> unerwartet;
  int paare = 0;
  for (const char* ordner : {"xrechnung-testsuite/business-cases", "xrechnung-testsuite/technical-cases"}) {
    for (const auto& ubl : xmlDateien(Testdaten / ordner)) {
      std::string name = ubl.filename().string();
      auto pos = name.rfind("_ubl.xml");
      if (pos == std::string::npos) continue;
      // The twin must lie in the same folder: "X_ubl.xml" pairs with "X_uncefact.xml". Files
      // without a twin are skipped and do not count as a pair.
      fs::path cii = ubl.parent_path() / (name.substr(0, pos) + "_uncefact.xml");
      if (!fs::exists(cii)) continue;
      std::string fall = name.substr(0, pos);
      SCOPED_TRACE(fall);
      auto u = Lesen(inhalt(ubl));
      auto c = Lesen(inhalt(cii));
      ASSERT_TRUE(u && c);
      ++paare;
      auto fu = felder(*u), fc = felder(*c);
      // The union of both key sets, so that a field found in only one of the files is compared
      // too.
      std::map<std::string, bool> pfade;
      for (const auto& [p, w] : fu) pfade[p] = true;
      for (const auto& [p, w] : fc) pfade[p] = true;
      for (const auto& [p, _] : pfade) {
        // A missing path counts as empty text, in line with flach, which leaves empty values out.
        std::string wu = fu.count(p) ? fu[p] : "", wc = fc.count(p) ? fc[p] : "";
        if (wu == wc) continue;
        std::string m = musterVon(p);
        auto bekannt = std::find_if(std::begin(Erwartet), std::end(Erwartet), [&](const Unterschied& x) {
          return m == x.muster && (!x.fall || fall == x.fall);
        });
        if (bekannt != std::end(Erwartet)) {
          // The set holds each case once, even if several list items of that case differ under the
          // same pattern.
          erwartet[bekannt].insert(fall);
        } else {
          // Collected instead of failing at once, so the summary is printed before the failures.
          unerwartet.push_back(fall + " " + p + ": CII " + Quote(wc) + ", UBL " + Quote(wu));
        }
      }
    }
  }
  EXPECT_GE(paare, 33);
  std::cout << "Zwillinge verglichen: " << paare << "\n";
  // Must iterate by reference: the map is keyed by the address of the entry in Erwartet, and a
  // copy would never be found. An entry that matched nothing is printed with 0 cases and does not
  // fail the test.
  for (const auto& x : Erwartet) {
    auto it = erwartet.find(&x);
    std::cout << "  " << (x.fall ? std::string(x.fall) + " " : "") << x.muster << " (Testfälle: "
              << (it == erwartet.end() ? 0 : it->second.size()) << "): " << x.grund << "\n";
  }
  for (const auto& u : unerwartet) ADD_FAILURE() << u;
}

}  // namespace
}  // namespace zelto::exml
