#pragma once
// For tests only: small PDFs written by hand, so each case shows exactly the
// objects it is about, and the folder where tests leave the PDFs they make
// for the outside checks (qpdf --check, poppler, the PDF/A validator).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "internal/pdfwerk/pdfwerk.h"

// Cases name only the parts of a page they are about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zelto::pdfwerk::test {

// A stream object's body with its length.
inline std::string Strom(std::string_view eintraege, std::string_view daten) {
  return "<< " + std::string(eintraege) + " /Length " + std::to_string(daten.size()) + " >>\nstream\n" +
         std::string(daten) + "\nendstream";
}

// Objects numbered from 1 in list order; object 1 is the catalog.
inline std::string PDF(const std::vector<std::string>& objekte, std::string_view version = "1.7",
                       std::string_view trailerZusatz = "") {
  std::string s = "%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offs;
  for (size_t i = 0; i < objekte.size(); ++i) {
    offs.push_back(s.size());
    s += std::to_string(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
  }
  size_t xref = s.size();
  s += "xref\n0 " + std::to_string(objekte.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offs) {
    char zeile[32];
    std::snprintf(zeile, sizeof zeile, "%010zu 00000 n \n", o);
    s += zeile;
  }
  s += "trailer\n<< /Size " + std::to_string(objekte.size() + 1) + " /Root 1 0 R " + std::string(trailerZusatz) +
       " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return s;
}

struct Seite {
  std::string inhalt = "0 0 1 rg 100 100 200 150 re f\n";
  std::string ressourcen;     // inside the page's /Resources << >>
  std::string seitenZusatz;   // further page entries (/Annots …)
  std::string katalogZusatz;  // further catalog entries
  std::vector<std::string> weitere;  // objects 5, 6, … 
  std::string version = "1.7";
  std::string trailerZusatz;
};

// Catalog 1, page tree 2, page 3, content 4, then `weitere` from 5.
inline std::string EineSeite(const Seite& s) {
  std::vector<std::string> o = {
      "<< /Type /Catalog /Pages 2 0 R " + s.katalogZusatz + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << " + s.ressourcen +
          " >> /Contents 4 0 R " + s.seitenZusatz + " >>",
      Strom("", s.inhalt)};
  o.insert(o.end(), s.weitere.begin(), s.weitere.end());
  return PDF(o, s.version, s.trailerZusatz);
}

// The one object that ObjektstromPDF keeps in its object stream, as the
// stream's decoded content begins (object 2, the page tree, at offset 4).
inline constexpr std::string_view kObjektstromKopf = "2 0 << /Type /Pages /Kids [] /Count 0 >>";

// A PDF with its page tree in an object stream (object 3) and a
// cross-reference stream (object 4) instead of a table. `objektstrom` is the
// object stream's Flate data: kObjektstromKopf followed by anything (blanks
// make it as large as a case needs). The cross-reference data gets
// `querverweisFuellung` zero bytes after its rows, which a reader ignores.
inline std::string ObjektstromPDF(std::string_view objektstrom, size_t querverweisFuellung = 0) {
  std::string s = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  const size_t o1 = s.size();
  s += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  const size_t o3 = s.size();
  s += "3 0 obj\n" + Strom("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", objektstrom) + "\nendobj\n";
  const size_t o4 = s.size();
  auto zeile = [](int typ, size_t feld2, int feld3) {
    std::string z(7, '\0');
    z[0] = static_cast<char>(typ);
    for (int i = 0; i < 4; ++i) z[1 + i] = static_cast<char>((feld2 >> (8 * (3 - i))) & 0xFF);
    z[5] = static_cast<char>((feld3 >> 8) & 0xFF);
    z[6] = static_cast<char>(feld3 & 0xFF);
    return z;
  };
  std::string zeilen = zeile(0, 0, 0xFFFF) + zeile(1, o1, 0) + zeile(2, 3, 0) + zeile(1, o3, 0) + zeile(1, o4, 0);
  zeilen.append(querverweisFuellung, '\0');
  s += "4 0 obj\n" +
       Strom("/Type /XRef /Size 5 /W [1 4 2] /Root 1 0 R /Filter /FlateDecode", Flate(zeilen)) +
       "\nendobj\nstartxref\n" + std::to_string(o4) + "\n%%EOF\n";
  return s;
}

// Leaves a PDF in $ZELTO_PDF_AUSGABE (if set) for the outside checks:
// hybrids in "hybrid/" and the XML they must carry in "hybrid-xml/" (apart,
// so that the validator's run over the folder sees PDFs only), plain
// page-image PDFs in "seitenbild/" with the lines their text layer must yield.
inline void Ausgeben(const std::string& unter, const std::string& datei, std::string_view inhalt) {
  const char* ordner = std::getenv("ZELTO_PDF_AUSGABE");
  if (!ordner || !*ordner) return;
  auto pfad = std::filesystem::path(ordner) / unter;
  std::filesystem::create_directories(pfad);
  std::ofstream aus(pfad / datei, std::ios::binary | std::ios::trunc);
  aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}
inline void HybridAusgeben(std::string_view name, std::string_view pdf, std::string_view xml) {
  Ausgeben("hybrid", std::string(name) + ".pdf", pdf);
  Ausgeben("hybrid-xml", std::string(name) + ".xml", xml);
}
inline void SeitenbildAusgeben(std::string_view name, std::string_view pdf, std::string_view zeilen) {
  Ausgeben("seitenbild", std::string(name) + ".pdf", pdf);
  Ausgeben("seitenbild", std::string(name) + ".txt", zeilen);
}

}  // namespace zelto::pdfwerk::test
