// Time and peak memory of one report assembly on large input: a 50 MiB PDF of
// 200 pages with three attachments and a raw report of 1,000 PDF/A
// assertions, and a 10 MiB XML invoice with 500 messages. Each case runs in a
// child process of its own, so that its peak resident size is its own.
// Run by hand: build/bench/bericht/bench_bericht
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "internal/basis/format.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace {

using namespace zelto;

// Synthetic invoices and matching validator results are built in memory and handed to `fall`,
// which forks, lets the child assemble one report and prints its time and peak memory. The input
// exists before the fork, so the child inherits it and the "vorher" figure already includes it.
// Only the sample invoice is read from disk; the rest is generated from fixed seeds and counters,
// so runs are comparable.
std::string lesen(const std::string& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Incompressible page content, so that the file really has its size.
std::string zufall(size_t n, unsigned saat) {
  // The standard fixes the output of mt19937, so the same seed gives the same bytes on every run.
  std::mt19937 g(saat);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g() & 0xFF);
  return s;
}

// 200 pages of 250 KiB make about 48.8 MiB; the two 1 MiB attachments and the invoice bring it to
// roughly 50 MiB.
std::string grossesPDF(const std::string& xml) {
  constexpr int Seiten = 200;
  constexpr size_t ProSeite = 250 * 1024;
  // 1 catalog, 2 pages, then per page: page and content; then the attachments.
  std::vector<std::string> o(2);
  std::string kids;
  for (int i = 0; i < Seiten; ++i) {
    // Object numbers start at 1, so o[0] is object 1. Each pass must push exactly two objects:
    // page 0 is object 3 with content 4, page 199 is object 401 with content 402.
    const int seite = 3 + 2 * i;
    kids += std::to_string(seite) + " 0 R ";
    o.push_back(Format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R >>", seite + 1));
    o.push_back(pdfwerk::test::Strom("", "% " + zufall(ProSeite, static_cast<unsigned>(i)) + "\n"));
  }
  // The first two slots were kept free because the lists of kids and names are known only after
  // the loops.
  o[1] = Format("<< /Type /Pages /Count %d /Kids [%s] >>", Seiten, kids);
  const std::vector<std::pair<std::string, std::string>> anhaenge = {
      {"anlage-1.pdf", zufall(1 << 20, 1000)}, {"factur-x.xml", xml}, {"zeiten.csv", zufall(1 << 20, 1001)}};
  std::string namen;
  for (const auto& [name, inhalt] : anhaenge) {
    // The next object to be pushed gets this number: 403 for the first attachment, with its stream
    // at 404, then 405 and 407.
    const int spez = static_cast<int>(o.size()) + 1;
    // A PDF name tree needs its keys in sorted order, so the attachments above must stay listed
    // alphabetically.
    namen += "(" + name + ") " + std::to_string(spez) + " 0 R ";
    o.push_back(Format("<< /Type /Filespec /F (%s) /UF (%s) /EF << /F %d 0 R >> >>", name, name, spez + 1));
    o.push_back(pdfwerk::test::Strom("/Type /EmbeddedFile", inhalt));
  }
  o[0] = "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + namen + "] >> >> >>";
  return pdfwerk::test::PDF(o);
}

// Clause and test number repeat together every 120 entries (40 times 3), so 1,000 assertions share
// 120 distinct pairs.
std::string rohbericht(int zusicherungen) {
  std::string s = "<validation><pdf>ValidationResult [flavour=3B, totalAssertions=5000, assertions=[";
  for (int i = 0; i < zusicherungen; ++i)
    s += Format(
        "%snorm=ISO 19005-3:2012, clause=6.2.11.%d.1, testNumber=%d], "
        "status=failed, message=The font program is not embedded, location=Location [level=CosDocument, "
        "context=root/document[0]/pages[%d]/contentStream[0]/operators[%d]/font[0]], locationContext=null, "
        "errorMessage=The font Helvetica-%d is not embedded], ",
        pruefbericht::Trenner, i % 40, i % 3 + 1, i % 200, i, i % 17);
  s += "], isCompliant=false]";
  // Uses the same formula as the loop above, so each error text matches the assertion with the
  // same i.
  for (int i = 0; i < zusicherungen; ++i) s += Format("<error>The font program is not embedded 6.2.11.%d.1-%d</error>", i % 40, i % 3 + 1);
  return s + "</pdf></validation>";
}

std::string grossesXML(const std::string& rechnung) {
  // The invoice with a long note that brings it just under the reader's 10 MiB.
  std::string x = rechnung;
  // The note goes in just before the closing tag and so becomes a child of that element; without
  // the tag the invoice is returned unchanged.
  const auto pos = x.find("</rsm:ExchangedDocument>");
  std::string notiz = "<ram:IncludedNote><ram:Content>";
  while (x.size() + notiz.size() < (size_t{10} << 20) - 200) notiz += "Lieferung gemäß Vertrag, Position für Position. ";
  // The last sentence may overshoot the bound by up to 50 bytes and these tags add 33, which the
  // margin of 200 absorbs.
  notiz += "</ram:Content></ram:IncludedNote>";
  if (pos != std::string::npos) x.insert(pos, notiz);
  return x;
}

void fall(const char* name, const validator::Ergebnis& e, const std::string& datei, const std::string& bytes) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t kind = fork();
  if (kind == 0) {
    rusage vor{};
    getrusage(RUSAGE_SELF, &vor);
    const auto start = std::chrono::steady_clock::now();
    auto b = pruefbericht::Erstellen(e, datei, bytes, std::chrono::system_clock::now());
    const auto dauer = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage nach{};
    getrusage(RUSAGE_SELF, &nach);
    // Linux reports ru_maxrss in KiB, hence the division by 1024 for MiB.
    std::printf("%-28s %9.1f ms   Spitze %7.1f MiB (Eingabe %5.1f MiB, vorher %6.1f MiB)   %zu Fehler, %zu Regeln\n",
                name, dauer, nach.ru_maxrss / 1024.0, bytes.size() / 1048576.0, vor.ru_maxrss / 1024.0,
                b.Fehler.size(), b.PDFRegeln.size());
    std::fflush(stdout);
    // _exit does not flush stdio, so the flush before it is needed for the line to appear.
    _exit(0);
  }
  int status = 0;
  // Waiting here keeps the cases from running at the same time and disturbing each other's timing.
  waitpid(kind, &status, 0);
}

}  // namespace

int main() {
  const std::string rechnung = lesen(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml");

  validator::Ergebnis pdf;
  pdf.Status = "ungueltig";
  pdf.Antwort.emplace();
  pdf.Antwort->Engine = {"Mustang", "2.16.0"};
  pdf.Antwort->MustangReport = rohbericht(1000);
  for (int i = 0; i < 1000; ++i)
    pdf.Antwort->Errors.push_back(
        {Format("Typ %d", i % 7), Format("The font program is not embedded 6.2.11.%d.1-%d", i % 40, i % 3 + 1), "",
         "error", ""});
  fall("PDF 50 MiB, 1000 Zusicherungen", pdf, "gross.pdf", grossesPDF(rechnung));

  validator::Ergebnis xml;
  xml.Status = "ungueltig";
  xml.Antwort.emplace();
  xml.Antwort->Engine = {"Mustang", "2.16.0"};
  // This raw report has no assertions, so the load comes from the 500 messages and the file size.
  xml.Antwort->MustangReport = "<validation><xml>...</xml></validation>";
  for (int i = 0; i < 500; ++i)
    xml.Antwort->Errors.push_back(
        {Format("BR-CO-%d", i % 30),
         "Kaufmännische Regel verletzt",
         "/*:CrossIndustryInvoice[namespace-uri()='urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100'][1]/"
         "*:ExchangedDocument[namespace-uri()='urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100'][1]",
         "error", ""});
  fall("XML 10 MiB, 500 Meldungen", xml, "gross.xml", grossesXML(rechnung));
}
