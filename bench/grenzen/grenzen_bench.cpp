// Peak memory and time of the readers of received files, and of the local
// checker's Java child, on hostile input that is small on disk: an object
// stream and a cross-reference stream that inflate to 2 GiB (check page,
// preflight, set-up for the output, duplicate, signature check, conversion,
// local checker); an attachment that inflates to 512 MiB, referenced by 1, 4
// and 8 attachment entries (/Filespec; check page, preflight, conversion); an XML of
// 40 MiB of line feeds and one of 10 million empty elements (check page,
// local checker); a PDF of 30 pages whose content streams inflate to 300 MiB
// each. Every case runs in a child process of its own, so that its peak
// resident size is its own, and the peak of its own children (the Java
// runtime) is shown beside it; the case's address space is capped
// (ZELTO_GRENZE_GIB, 6 by default) so that a case that would take the
// machine's memory ends early instead ("abgebrochen"). The local checker runs
// from the folder ZELTO_PRUEFER (the pinned jar), else its rows are skipped.
// Run by hand: build/bench/grenzen/bench_grenzen [Seiten] [MiB je Seite]
// (ZELTO_FALL=Bombe runs only the cases whose name holds that text;
// ZELTO_SAAT=DIR writes the crafted inputs under 1 MB there, as fuzz seeds).
// The bridge's row (eight large calls at once) is in bench/bruecke, the page
// model's (one very large image, in Chromium) in seitenmodell.mjs beside this
// file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "internal/basis/format.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace {

using namespace zelto;

// zlib data of `kopf` followed by `n` bytes made of `muster` repeated,
// compressed piece by piece.
std::string flateWiederholt(std::string_view muster, size_t n, std::string_view kopf = "") {
  std::string block;
  while (block.size() < (size_t{1} << 20)) block += muster;
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string aus;
  std::vector<unsigned char> puf(1 << 16);
  if (!kopf.empty()) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(kopf.data()));
    z.avail_in = static_cast<uInt>(kopf.size());
    do {
      z.next_out = puf.data();
      z.avail_out = static_cast<uInt>(puf.size());
      deflate(&z, Z_NO_FLUSH);
      aus.append(reinterpret_cast<char*>(puf.data()), puf.size() - z.avail_out);
    } while (z.avail_in > 0);
  }
  size_t rest = n;
  for (;;) {
    const size_t stueck = std::min(rest, block.size());
    z.next_in = reinterpret_cast<Bytef*>(block.data());
    z.avail_in = static_cast<uInt>(stueck);
    rest -= stueck;
    const int flush = rest == 0 ? Z_FINISH : Z_NO_FLUSH;
    int r;
    do {
      z.next_out = puf.data();
      z.avail_out = static_cast<uInt>(puf.size());
      r = deflate(&z, flush);
      aus.append(reinterpret_cast<char*>(puf.data()), puf.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
    if (rest == 0) break;
  }
  deflateEnd(&z);
  return aus;
}

// One page, and one attachment stream that inflates to 512 MiB referenced by
// `verweise` file specifications named "anlage-N.xml" (or all `name`).
std::string bombe(int verweise, const std::string& strom, const std::string& name = "") {
  std::vector<std::string> o = {"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                                pdfwerk::test::Strom("", "0 0 1 rg 100 100 200 150 re f\n"),
                                pdfwerk::test::Strom("/Type /EmbeddedFile /Filter /FlateDecode", strom)};
  std::string namen;
  for (int i = 1; i <= verweise; ++i) {
    const int nr = static_cast<int>(o.size()) + 1;
    const std::string datei = name.empty() ? Format("anlage-%d.xml", i) : name;
    namen += Format("(anlage-%d.xml) %d 0 R ", i, nr);
    o.push_back(Format("<< /Type /Filespec /F (%s) /UF (%s) /EF << /F 5 0 R >> /AFRelationship /Data >>", datei,
                       datei));
  }
  o[0] = "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + namen + "] >> >> >>";
  return pdfwerk::test::PDF(o);
}

// `seiten` pages, each with its own content stream holding the same
// compressed data; no output intent, so the preflight scans the colours.
std::string vieleSeiten(int seiten, const std::string& inhalt) {
  std::vector<std::string> o(2);
  std::string kids;
  for (int i = 0; i < seiten; ++i) {
    const int seite = 3 + 2 * i;
    kids += std::to_string(seite) + " 0 R ";
    o.push_back(Format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R >>", seite + 1));
    o.push_back(pdfwerk::test::Strom("/Filter /FlateDecode", inhalt));
  }
  o[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  o[1] = Format("<< /Type /Pages /Count %d /Kids [%s] >>", seiten, kids);
  return pdfwerk::test::PDF(o);
}

void fall(const std::string& name, size_t eingabe, const std::function<std::string()>& lauf) {
  // ZELTO_FALL: only the cases whose name contains it.
  if (const char* nur = std::getenv("ZELTO_FALL"); nur && name.find(nur) == std::string::npos) return;
  std::fflush(stdout);
  const pid_t kind = fork();
  if (kind == 0) {
    const char* g = std::getenv("ZELTO_GRENZE_GIB");
    const rlim_t grenze = static_cast<rlim_t>(g ? std::atof(g) : 6.0) * (rlim_t{1} << 30);
    rlimit rl{grenze, grenze};
    setrlimit(RLIMIT_AS, &rl);
    const auto start = std::chrono::steady_clock::now();
    std::string ergebnis;
    try {
      ergebnis = lauf();
    } catch (const std::bad_alloc&) {
      ergebnis = "abgebrochen: Adressraum erschöpft";
    }
    const auto dauer = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage r{}, k{};
    getrusage(RUSAGE_SELF, &r);
    getrusage(RUSAGE_CHILDREN, &k);
    std::string kind = k.ru_maxrss > 0 ? Format("Kind %7.1f MiB", k.ru_maxrss / 1024.0) : std::string(18, ' ');
    if (ergebnis.size() > 240) ergebnis = ergebnis.substr(0, 240) + " …";
    std::printf("%-40s %8.2f s   Spitze %8.1f MiB   %s   (Datei %7.2f MiB)   %s\n", name.c_str(), dauer,
                r.ru_maxrss / 1024.0, kind.c_str(), eingabe / 1048576.0, ergebnis.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(kind, &status, 0);
  if (!WIFEXITED(status))
    std::printf("%-34s abgebrochen (Signal %d)\n", name.c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string pruefseite(const std::string& datei, const std::string& bytes) {
  validator::Ergebnis e;
  e.Status = "fehlgeschlagen";
  e.Meldung = "kein Prüfprogramm";
  auto b = pruefbericht::Erstellen(e, datei, bytes, std::chrono::system_clock::now());
  std::string anhaenge, hinweise;
  if (b.Eigenschaften) {
    for (const auto& a : b.Eigenschaften->Anhaenge) anhaenge += (anhaenge.empty() ? "" : ",") + a;
    for (const auto& h : b.Eigenschaften->Hinweise) hinweise += (hinweise.empty() ? "" : " ") + h;
  }
  return Format("Art %s, XML %s, Anhänge [%s] %s", b.Dateiart, b.PDFA.XMLAnhang, anhaenge, hinweise);
}

std::string vorpruefung(const std::string& bytes) {
  auto v = pdfa::Vorpruefen(bytes);
  std::string gruende;
  for (const auto& g : v.Gruende) gruende += (gruende.empty() ? "" : " ") + g;
  return Format("tauglich %s, %d Seiten %s", v.Tauglich ? "ja" : "nein", v.Seiten, gruende);
}

std::string einrichten(const std::string& bytes) {
  auto e = pdfa::EinrichtenMit(bytes, "<rsm:CrossIndustryInvoice/>", "EN 16931", "Rechnung 1", "Zelto");
  return e.fehler ? "Fehler: " + e.fehler->Text() : Format("%d Bytes", e.pdf.size());
}

std::string duplikat(const std::string& bytes) {
  pdfa::Stempeltext stempel{.Titel = "DUPLIKAT 1", .Zeile1 = "Ausfertigung", .Zeile2 = "Rechnung 1"};
  auto d = pdfa::Duplikat(bytes, "EN 16931", "Rechnung 1", stempel);
  return d ? Format("%d Bytes", d->first.size()) : "Fehler: " + d.error().Text();
}

std::string umwandeln(const std::string& bytes) {
  auto u = pdfa::Umwandeln(bytes);
  return u.fehler ? "Fehler: " + u.fehler->Text() : Format("%d Bytes", u.pdf.size());
}

std::string signaturPruefen(const std::string& bytes) {
  auto a = pruefbericht::SignaturAmpel(bytes);
  return Format("Ampel %s: %s", a.Status, a.Text);
}

// The local checker in its Java child, from the folder ZELTO_PRUEFER (the
// pinned jar); skipped without it.
std::function<std::string()> lokal(const std::string& name, const std::string& bytes) {
  return [name, &bytes]() -> std::string {
    const char* ordner = std::getenv("ZELTO_PRUEFER");
    if (!ordner || !*ordner) return "übersprungen (ZELTO_PRUEFER nicht gesetzt)";
    lokalpruefer::Pruefer p;
    p.Basis = ordner;
    auto e = p.Pruefen({}, name, bytes);
    std::string meldung = e.Meldung;
    for (char& c : meldung)
      if (c == '\n') c = ' ';
    return Format("%s %s %s", e.Status, e.Fehlerart, meldung);
  };
}

}  // namespace

// The crafted inputs under 1 MB, as seeds for the fuzz runs (fuzz/lauf.sh).
void saatSchreiben(const std::string& ordner) {
  auto schreiben = [&](const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen((ordner + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::printf("%s/%s: %zu Bytes\n", ordner.c_str(), name.c_str(), bytes.size());
  };
  const std::string kopf(pdfwerk::test::kObjektstromKopf);
  for (size_t mib : {17, 512})
    schreiben(Format("objektstrom-%d.pdf", mib),
              pdfwerk::test::ObjektstromPDF(flateWiederholt(" ", mib << 20, kopf)));
  schreiben("querverweis-17.pdf", pdfwerk::test::ObjektstromPDF(pdfwerk::Flate(kopf), size_t{17} << 20));
  const std::string strom = flateWiederholt(std::string(64, '\0'), size_t{512} << 20);
  schreiben("bombe-1.pdf", bombe(1, strom, "factur-x.xml"));
  schreiben("bombe-8.pdf", bombe(8, strom));
}

int main(int argc, char** argv) {
  if (const char* saat = std::getenv("ZELTO_SAAT"); saat && *saat) {
    saatSchreiben(saat);
    return 0;
  }
  const int seiten = argc > 1 ? std::atoi(argv[1]) : 30;
  const size_t mibJeSeite = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 300;

  {
    // Structure that inflates to 2 GiB: an object stream, a cross-reference stream.
    const std::string pdf = pdfwerk::test::ObjektstromPDF(
        flateWiederholt(" ", size_t{2} << 30, pdfwerk::test::kObjektstromKopf));
    fall("Objektstrom 2 GiB: Prüfseite", pdf.size(), [&] { return pruefseite("objektstrom.pdf", pdf); });
    fall("Objektstrom 2 GiB: Vorprüfung", pdf.size(), [&] { return vorpruefung(pdf); });
    fall("Objektstrom 2 GiB: Einrichten (Ausgabe)", pdf.size(), [&] { return einrichten(pdf); });
    fall("Objektstrom 2 GiB: Duplikat", pdf.size(), [&] { return duplikat(pdf); });
    fall("Objektstrom 2 GiB: Signatur", pdf.size(), [&] { return signaturPruefen(pdf); });
    fall("Objektstrom 2 GiB: umwandeln", pdf.size(), [&] { return umwandeln(pdf); });
    fall("Objektstrom 2 GiB: lokaler Prüfer", pdf.size(), lokal("objektstrom.pdf", pdf));
  }
  {
    // The cross-reference stream's rows followed by 2 GiB of zeros.
    const std::string pdf = pdfwerk::test::ObjektstromPDF(pdfwerk::Flate(std::string(pdfwerk::test::kObjektstromKopf)));
    const size_t xref = pdf.rfind("4 0 obj");
    const size_t daten = pdf.find("stream\n", xref) + 7, ende = pdf.find("\nendstream", daten);
    std::string entpackt;
    {
      z_stream z{};
      inflateInit(&z);
      std::vector<unsigned char> puf(1 << 16);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + daten));
      z.avail_in = static_cast<uInt>(ende - daten);
      int r;
      do {
        z.next_out = puf.data();
        z.avail_out = static_cast<uInt>(puf.size());
        r = inflate(&z, Z_NO_FLUSH);
        entpackt.append(reinterpret_cast<char*>(puf.data()), puf.size() - z.avail_out);
      } while (r == Z_OK);
      inflateEnd(&z);
    }
    std::string bombe = pdf.substr(0, xref);
    bombe += "4 0 obj\n" +
             pdfwerk::test::Strom("/Type /XRef /Size 5 /W [1 4 2] /Root 1 0 R /Filter /FlateDecode",
                                  flateWiederholt(std::string(1, '\0'), size_t{2} << 30, entpackt)) +
             "\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    fall("Querverweisstrom 2 GiB: Prüfseite", bombe.size(), [&] { return pruefseite("querverweis.pdf", bombe); });
  }

  const std::string strom = flateWiederholt(std::string(64, '\0'), size_t{512} << 20);
  {
    const std::string pdf = bombe(1, strom, "factur-x.xml");
    fall("Bombe 1× factur-x.xml: umwandeln", pdf.size(), [&] { return umwandeln(pdf); });
  }
  for (int verweise : {1, 4, 8}) {
    const std::string pdf = bombe(verweise, strom);
    fall(Format("Bombe %d×: Prüfseite", verweise), pdf.size(), [&] { return pruefseite("bombe.pdf", pdf); });
    fall(Format("Bombe %d×: Vorprüfung", verweise), pdf.size(), [&] { return vorpruefung(pdf); });
  }
  {
    const std::string pdf = bombe(8, strom, "zugferd-invoice.xml");
    fall("Bombe 8× zugferd-invoice.xml: umwandeln", pdf.size(), [&] {
      auto u = pdfa::Umwandeln(pdf);
      return u.fehler ? "Fehler: " + u.fehler->Text() : Format("%d Bytes", u.pdf.size());
    });
  }

  {
    const std::string xml = "<a>" + std::string(size_t{40} << 20, '\n') + "</a>";
    fall("40 MiB Zeilenumbrüche: Prüfseite", xml.size(), [&] { return pruefseite("leer.xml", xml); });
    fall("40 MiB Zeilenumbrüche: lokaler Prüfer", xml.size(), lokal("leer.xml", xml));
  }
  {
    std::string xml = "<a>";
    xml.reserve(size_t{41} << 20);
    for (int i = 0; i < 10'000'000; ++i) xml += "<b/>";
    xml += "</a>";
    fall("10 Mio. leere Elemente: Prüfseite", xml.size(), [&] { return pruefseite("elemente.xml", xml); });
    fall("10 Mio. leere Elemente: lokaler Prüfer", xml.size(), lokal("elemente.xml", xml));
  }
  {
    const std::string inhalt = flateWiederholt("0 0 1 rg 10 10 20 20 re f\n", mibJeSeite << 20);
    const std::string pdf = vieleSeiten(seiten, inhalt);
    fall(Format("%d Seiten je %d MiB: Prüfseite", seiten, mibJeSeite), pdf.size(),
         [&] { return pruefseite("seiten.pdf", pdf); });
    fall(Format("%d Seiten je %d MiB: Vorprüfung", seiten, mibJeSeite), pdf.size(),
         [&] { return vorpruefung(pdf); });
  }
}
