// Every location of a failed rule that an outside checker reports over
// public invoice files must resolve in the file it came from. Not a unit
// test: fundstellen_svrl.sh runs Saxon-HE first and then this program.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/fundstelle.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::pruefbericht {
namespace {

// Opened in binary so that byte columns and CR LF reach the parser unchanged. A file that cannot
// be opened gives an empty string, for which xmlLesen returns no tree, so the callers' assertion
// on the tree reports it.
std::string lesen(const std::filesystem::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// Saxon-HE has checked the public CII files with the CEN rules; ZELTO_SVRL
// lists the "source folder=report folder" pairs (fundstellen_svrl.sh).
TEST(SVRL, JedeFundstelleLiegtInDerDatei) {
  // getenv returns null when the variable is unset. The assertion has to come before the
  // stringstream, which must not be built from a null pointer.
  const char* paare = std::getenv("ZELTO_SVRL");
  ASSERT_TRUE(paare) << "ZELTO_SVRL fehlt: das Programm läuft über fundstellen_svrl.sh";
  std::stringstream liste(paare);
  int orte = 0, dateien = 0;
  // Pairs are divided by '|', so "a=b|c=d" gives two rounds. Each pair needs its '=': without one,
  // npos + 1 wraps to 0 and both paths become the whole entry.
  for (std::string paar; std::getline(liste, paar, '|');) {
    const auto gleich = paar.find('=');
    const std::filesystem::path quelle = paar.substr(0, gleich), berichte = paar.substr(gleich + 1);
    for (const auto& e : std::filesystem::directory_iterator(quelle)) {
      if (e.path().extension() != ".xml") continue;
      const auto dok = xmlLesen(lesen(e.path()));
      ASSERT_TRUE(dok) << e.path();
      // A report is found by the file name of its invoice: quelle/x.xml belongs to berichte/x.xml.
      // An invoice without a readable report ends the test instead of being passed over.
      const auto svrl = xmlLesen(lesen(berichte / e.path().filename()));
      ASSERT_TRUE(svrl) << "kein Bericht zu " << e.path();
      ++dateien;
      // The node store is flat, so failed assertions are found at whatever depth the report nests
      // them.
      for (const knoten& k : svrl->knotenSpeicher) {
        if (k.Name != "failed-assert") continue;
        for (const auto& a : k.Attribute) {
          if (a.Name != "location") continue;
          SCOPED_TRACE(e.path().string() + " " + a.Wert);
          const auto f = fundstelleXML(&*dok, e.path().filename().string(), a.Wert);
          // This has to be an ASSERT because f is dereferenced below. The trace above names the
          // file and the location that did not resolve.
          ASSERT_TRUE(f);
          EXPECT_GT(f->Zeile, 0);
          EXPECT_FALSE(f->Ausschnitt.empty());
          const auto schritte = schritteLesen(a.Wert);
          const std::string& letzter = schritte->back().Name;
          const std::string& el = f->Element;
          // Element can be the bare name, "ram:Name", "ram:SellerTradeParty/Description" for a
          // missing child or "ram:ID/@schemeID" for an attribute. When the attribute itself is
          // missing, Element names only the element that should carry it, so the "(fehlt)" at the
          // end of the path is accepted instead.
          EXPECT_TRUE(el == letzter || el.ends_with(":" + letzter) || el.ends_with("/" + letzter) ||
                      el.ends_with("/@" + letzter) || (schritte->back().Attribut && f->Pfad.ends_with("(fehlt)")))
              << el;
          ++orte;
        }
      }
    }
  }
  // Lower bounds keep the test from passing on empty folders or on reports without a single failed
  // assertion.
  EXPECT_GT(dateien, 100);
  EXPECT_GT(orte, 50);
  std::cout << dateien << " Dateien, " << orte << " Fundstellen aufgelöst\n";
}

// The failed assertions of one SVRL report as a checker's result.
validator::Ergebnis ergebnisAusSVRL(const xmlDok& svrl) {
  validator::Ergebnis e;
  e.Antwort.emplace();
  auto& a = *e.Antwort;
  a.Engine = {"Saxon-HE", "CEN"};
  for (const knoten& k : svrl.knotenSpeicher) {
    if (k.Name != "failed-assert") continue;
    validator::Meldung m;
    std::string flag;
    // Attributes may come in any order, so the flag is only collected here and evaluated after the
    // loop.
    for (const auto& at : k.Attribute) {
      if (at.Name == "id") m.Code = at.Wert;
      if (at.Name == "location") m.Location = at.Wert;
      if (at.Name == "flag") flag = at.Wert;
    }
    for (const knoten* kind : k.Kinder)
      if (kind->Name == "text") m.Message = kind->Text;
    // Only "warning" and "information" lower the severity. Any other flag, and a missing one,
    // counts as an error; the next line picks the list by the same rule, so list and severity
    // agree.
    m.Severity = flag == "warning" ? "warning" : flag == "information" ? "info" : "error";
    (flag == "warning" ? a.Warnings : flag == "information" ? a.Info : a.Errors).push_back(m);
  }
  // Only errors count as failed rules and make the result invalid. A report with no errors and
  // three warnings gives RulesFailed 0 and "gueltig".
  a.RulesFailed = static_cast<int64_t>(a.Errors.size());
  a.Valid = a.Errors.empty();
  e.Status = a.Valid ? "gueltig" : "ungueltig";
  return e;
}

// Every real rule message becomes a report item with an explanation and a
// located place; the verdicts of the changed example and of the hybrids of
// inadmissible profiles follow from those messages.
TEST(SVRL, BerichteAusEchtenMeldungen) {
  const char* paare = std::getenv("ZELTO_SVRL");
  ASSERT_TRUE(paare) << "ZELTO_SVRL fehlt: das Programm läuft über fundstellen_svrl.sh";
  std::stringstream liste(paare);
  int punkte = 0, gueltige = 0, profile = 0;
  bool geaendert = false;
  for (std::string paar; std::getline(liste, paar, '|');) {
    const auto gleich = paar.find('=');
    const std::filesystem::path quelle = paar.substr(0, gleich), berichte = paar.substr(gleich + 1);
    for (const auto& e : std::filesystem::directory_iterator(quelle)) {
      if (e.path().extension() != ".xml") continue;
      const auto svrl = xmlLesen(lesen(berichte / e.path().filename()));
      ASSERT_TRUE(svrl) << e.path();
      const auto ergebnis = ergebnisAusSVRL(*svrl);
      const std::string name = e.path().filename().string();
      SCOPED_TRACE(name);
      // The report is built from the converted messages and the raw bytes of the invoice they
      // refer to, so the places checked below come from real content.
      const auto b = Erstellen(ergebnis, name, lesen(e.path()), std::chrono::system_clock::now());
      for (const auto* gruppe : {&b.Fehler, &b.Warnungen, &b.Infos})
        for (const auto& p : *gruppe) {
          EXPECT_FALSE(p.Erklaerung.Titel.empty()) << p.Code;
          // Stops the test before the place is dereferenced; code and original location in the
          // output show which message had none.
          ASSERT_TRUE(p.Fundstelle) << p.Code << " " << p.Ort;
          EXPECT_GT(p.Fundstelle->Zeile, 0) << p.Code;
          ++punkte;
        }
      if (quelle.filename() == "examples" && ergebnis.Status == "gueltig") {
        EXPECT_EQ(b.Bewertung.Einstufung, "Technisch gültige E-Rechnung");
        ++gueltige;
      }
      // Two codes must both be among the errors, and one of the reasons must cite the legal basis.
      // The flag records that the file was met at all, since these checks would otherwise be
      // skipped without notice.
      if (name == "CII_example1_plus45.xml") {
        geaendert = true;
        std::set<std::string> codes;
        for (const auto& p : b.Fehler) codes.insert(p.Code);
        EXPECT_TRUE(codes.contains("BR-CO-15") && codes.contains("BR-CO-16"));
        EXPECT_EQ(b.Bewertung.Einstufung, "E-Rechnung mit Mängeln bei Pflichtangaben");
        EXPECT_TRUE(std::any_of(b.Bewertung.Gruende.begin(), b.Bewertung.Gruende.end(), [](const std::string& g) {
          return g.find("§ 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG") != std::string::npos;
        }));
      }
      // The PDF with the same stem is judged with the messages of its XML, so "x_MINIMUM.xml"
      // leads to "x_MINIMUM.pdf". The profile verdict is expected whether or not those messages
      // contain errors.
      if (name.find("_MINIMUM") != std::string::npos || name.find("_BASICWL") != std::string::npos) {
        const auto pdf = std::filesystem::path(ZELTO_TESTDATEN) / "zugferd-corpus/ZUGFeRDv2/correct/FNFE-factur-x-examples" /
                         (e.path().stem().string() + ".pdf");
        const auto hb = Erstellen(ergebnis, pdf.filename().string(), lesen(pdf), std::chrono::system_clock::now());
        EXPECT_EQ(hb.Dateiart, "ZUGFeRD/Factur-X-PDF");
        EXPECT_EQ(hb.Bewertung.Einstufung, "Keine E-Rechnung (Profil nicht zulässig)");
        ++profile;
      }
    }
  }
  EXPECT_GT(punkte, 50);
  EXPECT_GT(gueltige, 3);
  std::cout << punkte << " Meldungen berichtet, " << gueltige << " gültige Beispiele, " << profile
            << " Hybride mit unzulässigem Profil\n";
  // Only the CII run carries the changed example.
  if (std::string_view(paare).find("svrl-berichte/eingaben") != std::string_view::npos) {
    // Without this, a run in which the file is absent would pass, because its checks sit behind
    // the name comparison.
    EXPECT_TRUE(geaendert);
  }
}

}  // namespace
}  // namespace zelto::pruefbericht
