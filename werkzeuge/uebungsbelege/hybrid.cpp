// Makes the incoming hybrid of the practice documents: the e-invoice is
// generated from the printed invoice's record as our own output does, its
// gross and payable amounts are then replaced by a wrong value, and the
// printed invoice is set up as a PDF/A-3 hybrid with that XML. Our generation
// refuses totals that do not add up, so the fault can only be put in after
// the XML was written.
//
//   uebungsbelege_hybrid GEDRUCKT.pdf DATEN.json BRUTTO_IN_XML ZIEL.pdf
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "internal/basis/json.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/pdfa/pdfa.h"
#include "internal/rechnung/daten.h"

namespace {

using namespace zelto;

Ergebnis<std::string> lesen(const std::string& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  if (!f) return Fehlschlag("kann " + pfad + " nicht lesen");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces the one element `name` of the XML with `wert`; exactly one must be there.
Ergebnis<void> ersetzen(std::string& xml, const std::string& name, const std::string& wert) {
  const std::string auf = "<ram:" + name + ">";
  const std::string zu = "</ram:" + name + ">";
  const size_t a = xml.find(auf);
  if (a == std::string::npos || xml.find(auf, a + 1) != std::string::npos)
    return Fehlschlag("die XML enthält " + name + " nicht genau einmal");
  const size_t b = xml.find(zu, a);
  if (b == std::string::npos) return Fehlschlag(name + " ist nicht geschlossen");
  xml.replace(a + auf.size(), b - a - auf.size(), wert);
  return {};
}

Ergebnis<std::string> hybrid(const std::string& pdfPfad, const std::string& datenPfad, const std::string& brutto) {
  auto pdf = lesen(pdfPfad);
  if (!pdf) return Fehlschlag(pdf.error());
  auto text = lesen(datenPfad);
  if (!text) return Fehlschlag(text.error());
  auto j = JsonLesen(*text);
  if (!j) return Fehlschlag(j.error());
  auto daten = rechnung::DatenAusJson(*j);
  if (!daten) return Fehlschlag(daten.error());
  const std::string titel = "Rechnung " + daten->nummer;

  // The supplier's own invoice: generated as an outgoing one, not as a copy.
  auto e = erzeugung::XMLMit(erzeugung::ProfilEN16931, false, *daten);
  if (!e) return Fehlschlag(e.error());

  std::string xml = e->XML;
  for (const char* name : {"GrandTotalAmount", "DuePayableAmount"})
    if (auto r = ersetzen(xml, name, brutto); !r) return Fehlschlag(r.error());
  auto falsch = pdfa::Einrichten(*pdf, xml, "EN 16931", titel);
  if (falsch.fehler) return Fehlschlag(*falsch.fehler);
  return falsch.pdf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "Aufruf: uebungsbelege_hybrid GEDRUCKT.pdf DATEN.json BRUTTO_IN_XML ZIEL.pdf\n";
    return 2;
  }
  auto pdf = hybrid(argv[1], argv[2], argv[3]);
  if (!pdf) {
    std::cerr << "uebungsbelege_hybrid: " << pdf.error().Text() << "\n";
    return 1;
  }
  std::ofstream aus(argv[4], std::ios::binary);
  aus << *pdf;
  if (!aus.flush()) {
    std::cerr << "uebungsbelege_hybrid: kann " << argv[4] << " nicht schreiben\n";
    return 1;
  }
  return 0;
}
