// Real page models of sample hybrids: read from their attachment, and read
// from the visible text alone, measured against the attachment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

#include "internal/basis/testdaten.h"
#include "internal/dezimal/zahl.h"
#include "internal/erkennung/erkennung.h"
#include "internal/exml/lesen.h"

namespace zelto::erkennung {
namespace {

std::string dateiLesen(const std::filesystem::path& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  EXPECT_TRUE(f) << pfad;
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every filled text field of the record as path → value (lists left out).
void felderSammeln(const Json& j, const std::string& pfad, std::map<std::string, std::string>& aus) {
  for (const auto& [k, v] : j.items()) {
    const std::string p = pfad.empty() ? k : pfad + "." + k;
    if (v.is_object()) felderSammeln(v, p, aus);
    if (v.is_string() && !v.get<std::string>().empty()) aus[p] = v.get<std::string>();
  }
}

struct Probe {
  std::string name;    // page model under testdaten/, and the sample's folder name
  std::string ordner;  // folder of the sample in the corpus
  std::string anhang;  // attachment name
  // Found from the text alone (all four must equal the XML wherever found):
  bool nummer, datum, verkaeufer, iban;
  std::vector<std::string> xmlBefunde;  // visibility findings of the XML path
};

// Seller names as printed where the XML's differs: there the XML's name also
// holds the GLN and supplier-number lines printed above the name.
const std::map<std::string, std::string> verkaeuferImText = {
    {"zugferd_2p0_BASIC_Rechnungskorrektur", "MUSTERLIEFERANT GMBH"}};

const Probe proben[] = {
    {"zugferd_2p0_EN16931_Einfach", "intarsys/EN16931", "zugferd-invoice.xml", true, true, true, false, {}},
    {"zugferd_2p0_EN16931_Gutschrift", "intarsys/EN16931", "zugferd-invoice.xml", true, true, true, false, {}},
    {"zugferd_2p0_EN16931_Rechnungskorrektur",
     "intarsys/EN16931",
     "zugferd-invoice.xml",
     true,
     true,
     true,
     false,
     {}},
    {"zugferd_2p0_BASIC_Einfach", "intarsys/BASIC", "zugferd-invoice.xml", true, true, true, false, {}},
    {"zugferd_2p0_BASIC_Rechnungskorrektur", "intarsys/BASIC", "zugferd-invoice.xml", true, true, true, false, {}},
    {"zugferd_2p0_BASIC_Taxifahrt", "intarsys/BASIC", "zugferd-invoice.xml", true, true, true, false, {}},
    // The seller's label and name are printed with split words ("Ver käufer").
    {"zugferd_2p1_BASIC_Taxifahrt", "symtrax/Beispiele/BASIC", "factur-x.xml", true, true, true, false, {}},
    {"zugferd_2p1_EN16931_Einfach", "symtrax/Beispiele/EN16931", "factur-x.xml", true, true, true, false, {}},
    {"zugferd_2p1_EN16931_Betriebskostenabrechnung_XRechnung_embedded",
     "symtrax/Beispiele/EN16931",
     "factur-x.xml",
     true,
     true,
     true,
     true,
     {"xml_betrag_unsichtbar"}},
    {"zugferd_2p1_EN16931_Reisekostenabrechnung_XRechnung_embedded",
     "symtrax/Beispiele/EN16931",
     "factur-x.xml",
     true,
     true,
     true,
     true,
     {}},
};

TEST(Proben, XmlPfadUndTextPfad) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus/embedded-xml");
  const std::filesystem::path quelle = ZELTO_QUELLE;
  const std::filesystem::path korpus =
      std::filesystem::path(ZELTO_TESTDATEN) / "zugferd-corpus/embedded-xml/ZUGFeRDv2/correct";
  for (const Probe& p : proben) {
    SCOPED_TRACE(p.name);
    auto r = RohdatenLesen(dateiLesen(quelle / "internal/erkennung/testdaten" / (p.name + ".json")));
    ASSERT_TRUE(r) << r.error().Text();
    const std::string xml = dateiLesen(korpus / p.ordner / p.name / p.anhang);
    auto erwartet = exml::Lesen(xml);
    ASSERT_TRUE(erwartet) << erwartet.error().Text();
    const rechnung::Daten& x = erwartet->Daten;

    // With the attachment: the XML's data, checked against the visible text.
    r->Anhaenge = {{p.anhang, xml}};
    const Ergebnis mitXml = Auswerten(*r);
    EXPECT_EQ(mitXml.quelle, "xml");
    EXPECT_EQ(mitXml.xmlName, p.anhang);
    EXPECT_EQ(mitXml.xmlSyntax, "CII");
    EXPECT_EQ(mitXml.daten.nummer, x.nummer);
    EXPECT_EQ(mitXml.daten.summen.brutto, x.summen.brutto);
    std::vector<std::string> sichtbarkeit;
    for (const auto& b : mitXml.befunde) {
      if (b.code.starts_with("xml_")) sichtbarkeit.push_back(b.code);
    }
    EXPECT_EQ(sichtbarkeit, p.xmlBefunde);

    // Without it: the visible text alone.
    r->Anhaenge.clear();
    const Ergebnis text = Auswerten(*r);
    EXPECT_EQ(text.quelle, "text");
    const rechnung::Daten& t = text.daten;
    struct Feld {
      const char* pfad;
      const std::string& gelesen;
      const std::string& soll;
      bool gefunden;
    };
    for (const Feld& f : {Feld{"nummer", t.nummer, x.nummer, p.nummer}, Feld{"datum", t.datum, x.datum, p.datum},
                          Feld{"verkaeufer.name", t.verkaeufer.name,
                               verkaeuferImText.contains(p.name) ? verkaeuferImText.at(p.name) : x.verkaeufer.name,
                               p.verkaeufer},
                          Feld{"zahlung.iban", t.zahlung.iban, x.zahlung.iban, p.iban}}) {
      EXPECT_EQ(f.gelesen, f.gefunden ? f.soll : "") << f.pfad;
    }

    // The share of the XML's filled fields that the text gives alike.
    std::map<std::string, std::string> soll, gelesen;
    felderSammeln(rechnung::ZuJson(x), "", soll);
    felderSammeln(rechnung::ZuJson(t), "", gelesen);
    soll.erase("kurz");
    size_t gleich = 0;
    for (const auto& [pfad, wert] : soll) gleich += gelesen.contains(pfad) && gelesen[pfad] == wert ? 1 : 0;
    std::cout << "  " << p.name << ": " << gleich << " von " << soll.size() << " Feldern aus dem Text\n";
  }
}

// The German EN 16931 samples read from their text alone: every one passes the
// plausibility check without a finding on its arithmetic, and its totals and
// lines are those of its XML.
TEST(Proben, DeutscheEn16931SamplesRechnenAufgehendAus) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus/embedded-xml");
  const std::filesystem::path quelle = ZELTO_QUELLE;
  const std::filesystem::path korpus =
      std::filesystem::path(ZELTO_TESTDATEN) / "zugferd-corpus/embedded-xml/ZUGFeRDv2/correct";
  const std::set<std::string> rechnerisch = {"position_rechnung", "summe_positionen", "summe_netto",
                                             "summe_brutto",      "steuer_rechnung",  "steuer_rundung",
                                             "steuer_basis",      "steuer_summe",     "steuer_unvollstaendig",
                                             "nullsatz_normal",   "zahlbetrag"};
  auto gleich = [](const std::string& a, const std::string& b) {
    auto x = dezimal::Kanonisch(a);
    auto y = dezimal::Kanonisch(b);
    return x && y && x->Gleich(*y);
  };
  size_t geprueft = 0;
  for (const Probe& p : proben) {
    if (p.name.find("EN16931") == std::string::npos) continue;
    SCOPED_TRACE(p.name);
    auto r = RohdatenLesen(dateiLesen(quelle / "internal/erkennung/testdaten" / (p.name + ".json")));
    ASSERT_TRUE(r) << r.error().Text();
    auto xml = exml::Lesen(dateiLesen(korpus / p.ordner / p.name / p.anhang));
    ASSERT_TRUE(xml) << xml.error().Text();
    const rechnung::Daten& x = xml->Daten;

    const Ergebnis e = Auswerten(*r);
    const rechnung::Daten& t = e.daten;
    for (const auto& b : e.befunde) EXPECT_FALSE(rechnerisch.contains(b.code)) << b.code << ": " << b.text;
    ASSERT_EQ(t.positionen.size(), x.positionen.size());
    for (size_t i = 0; i < x.positionen.size(); ++i) {
      EXPECT_TRUE(gleich(t.positionen[i].netto, x.positionen[i].netto)) << i << ": " << t.positionen[i].netto;
    }
    for (auto [pfad, ist, soll] : {std::tuple{"netto", &t.summen.netto, &x.summen.netto},
                                   std::tuple{"steuer", &t.summen.steuer, &x.summen.steuer},
                                   std::tuple{"brutto", &t.summen.brutto, &x.summen.brutto},
                                   std::tuple{"zahlbetrag", &t.summen.zahlbetrag, &x.summen.zahlbetrag}}) {
      EXPECT_TRUE(gleich(*ist, *soll)) << pfad << ": " << *ist << " statt " << *soll;
    }
    // What agrees is certain, unless the document turns the direction of
    // the money (a correction, a credit note): amounts agree with each other
    // whatever their sign.
    const bool richtungZweifelhaft = t.dokumentart == rechnung::ArtKorrektur || t.dokumentart == rechnung::ArtGutschrift ||
                                     t.dokumentart == rechnung::ArtStorno || t.summen.netto.starts_with('-');
    EXPECT_EQ(e.felder.at("summen.netto").guete, richtungZweifelhaft ? "wahrscheinlich" : "sicher");
    ++geprueft;
  }
  EXPECT_EQ(geprueft, 6u);
}

}  // namespace
}  // namespace zelto::erkennung
