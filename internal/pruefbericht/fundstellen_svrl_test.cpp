// Every location of a failed rule that an outside checker reports over
// public invoice files must resolve in the file it came from. Not a unit
// test: fundstellen_svrl.sh runs Saxon-HE first and then this program.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "internal/pruefbericht/fundstelle.h"

namespace zelto::pruefbericht {
namespace {

std::string lesen(const std::filesystem::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// Saxon-HE has checked the public CII files with the CEN rules; ZELTO_SVRL
// lists the "source folder=report folder" pairs (fundstellen_svrl.sh).
TEST(SVRL, JedeFundstelleLiegtInDerDatei) {
  const char* paare = std::getenv("ZELTO_SVRL");
  ASSERT_TRUE(paare) << "ZELTO_SVRL fehlt: das Programm läuft über fundstellen_svrl.sh";
  std::stringstream liste(paare);
  int orte = 0, dateien = 0;
  for (std::string paar; std::getline(liste, paar, '|');) {
    const auto gleich = paar.find('=');
    const std::filesystem::path quelle = paar.substr(0, gleich), berichte = paar.substr(gleich + 1);
    for (const auto& e : std::filesystem::directory_iterator(quelle)) {
      if (e.path().extension() != ".xml") continue;
      const auto dok = xmlLesen(lesen(e.path()));
      ASSERT_TRUE(dok) << e.path();
      const auto svrl = xmlLesen(lesen(berichte / e.path().filename()));
      ASSERT_TRUE(svrl) << "kein Bericht zu " << e.path();
      ++dateien;
      for (const knoten& k : svrl->knotenSpeicher) {
        if (k.Name != "failed-assert") continue;
        for (const auto& a : k.Attribute) {
          if (a.Name != "location") continue;
          SCOPED_TRACE(e.path().string() + " " + a.Wert);
          const auto f = fundstelleXML(&*dok, e.path().filename().string(), a.Wert);
          ASSERT_TRUE(f);
          EXPECT_GT(f->Zeile, 0);
          EXPECT_FALSE(f->Ausschnitt.empty());
          const auto schritte = schritteLesen(a.Wert);
          const std::string& letzter = schritte->back().Name;
          const std::string& el = f->Element;
          EXPECT_TRUE(el == letzter || el.ends_with(":" + letzter) || el.ends_with("/" + letzter) ||
                      el.ends_with("/@" + letzter) || (schritte->back().Attribut && f->Pfad.ends_with("(fehlt)")))
              << el;
          ++orte;
        }
      }
    }
  }
  EXPECT_GT(dateien, 100);
  EXPECT_GT(orte, 50);
  std::cout << dateien << " Dateien, " << orte << " Fundstellen aufgelöst\n";
}

}  // namespace
}  // namespace zelto::pruefbericht
