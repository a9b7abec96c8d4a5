#pragma once
// Shared by the benchmarks that set up printed originals: the original printed
// by Chromium from an HTML text, and the floor that every set-up is measured
// against (qpdf alone attaching the XML as the hybrid's associated file).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelto::bench {

// The PDF Chromium prints from `html` (headless, offline, fresh profile);
// `getaggt` exports it tagged, as office programs and browsers do for
// accessible documents (a structure tree over the page content).
inline std::string chromiumDrucken(const std::string& html, bool getaggt = false) {
  namespace fs = std::filesystem;
  char vorlage[] = "/tmp/zelto-bench-XXXXXX";
  if (!mkdtemp(vorlage)) throw std::runtime_error("mkdtemp");
  fs::path ordner = vorlage;
  std::ofstream(ordner / "rechnung.html") << html;
  std::string befehl = "chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer "
                       "--disable-background-networking --disable-component-update --disable-sync --no-first-run " +
                       std::string(getaggt ? "--export-tagged-pdf " : "") +
                       "--user-data-dir=" + (ordner / "profil").string() + " --print-to-pdf=" +
                       (ordner / "rechnung.pdf").string() + " file://" + (ordner / "rechnung.html").string() +
                       " >/dev/null 2>&1";
  if (std::system(befehl.c_str()) != 0 || !fs::exists(ordner / "rechnung.pdf"))
    throw std::runtime_error("chromium konnte nicht drucken");
  std::ifstream ein(ordner / "rechnung.pdf", std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  fs::remove_all(ordner);
  return s.str();
}

// The floor: qpdf reads `pdf`, attaches `xml` as "factur-x.xml" with
// /AFRelationship and a catalog /AF, and writes it; the written size.
inline size_t qpdfAnhaengen(const std::string& pdf, const std::string& xml) {
  QPDF q;
  q.processMemoryFile("original.pdf", pdf.data(), pdf.size());
  QPDFEmbeddedFileDocumentHelper anhaenge(q);
  auto strom = QPDFEFStreamObjectHelper::createEFStream(q, xml);
  strom.setSubtype("text/xml");
  auto datei = QPDFFileSpecObjectHelper::createFileSpec(q, "factur-x.xml", strom);
  datei.getObjectHandle().replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Alternative"));
  anhaenge.replaceEmbeddedFile("factur-x.xml", datei);
  q.getRoot().replaceKey("/AF", QPDFObjectHandle::newArray({datei.getObjectHandle()}));
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  return w.getBufferSharedPointer()->getSize();
}

}  // namespace zelto::bench
