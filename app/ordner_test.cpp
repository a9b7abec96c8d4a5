// The watched import folder: one scan in detail, the loop end to end through
// the loopback bridge, and the file steps it relies on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "app/bruecke_testhilfe.h"
#include "app/dateien.h"
#include "app/ordner_anspruch.h"
#include "app/testhilfe.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/umbenennen.h"
#include "internal/pdfwerk/testpdf.h"
#include "plattform/bruecke.h"

namespace zelto::app {
namespace {

using namespace test;
using namespace std::chrono_literals;

std::string xrefZeile(size_t versatz) {
  char b[32];
  std::snprintf(b, sizeof b, "%010zu 00000 n \n", versatz);
  return b;
}

// A small whole PDF: catalog, page tree, one page and a cross-reference that
// reaches them.
std::string echtesPdf() {
  std::string s = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> versatz;
  for (const char* koerper : {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"}) {
    versatz.push_back(s.size());
    s += std::to_string(versatz.size()) + " 0 obj\n" + koerper + "\nendobj\n";
  }
  size_t xref = s.size();
  s += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t v : versatz) s += xrefZeile(v);
  s += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return s;
}

// `basis` with an incremental update that adds an information dictionary:
// the file then carries two "%%EOF".
std::string mitNachtrag(const std::string& basis, const std::string& titel) {
  std::string s = basis;
  size_t vorige = std::stoul(s.substr(s.rfind("startxref\n") + 10));
  size_t versatz = s.size();
  s += "4 0 obj\n<< /Title (" + titel + ") >>\nendobj\n";
  size_t xref = s.size();
  s += "xref\n4 1\n" + xrefZeile(versatz) + "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R /Prev " +
       std::to_string(vorige) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return s;
}

const std::string PDF = echtesPdf();

class OrdnerTest : public AppFixture {
 protected:
  // The watched folder's audit entries by file: result and reason ("" for an import).
  std::map<std::string, std::pair<std::string, std::string>> vermerke(App& app) {
    std::map<std::string, std::pair<std::string, std::string>> aus;
    for (const auto& e : protokollVon(app, "ordner_import")) {
      EXPECT_EQ(e.Details.value("ordner", ""), W().string());
      EXPECT_TRUE(aus.emplace(e.Details.value("datei", ""),
                              std::pair{e.Ergebnis, e.Details.value("grund", "")}).second)
          << "zweimal: " << e.Details.dump();
      EXPECT_EQ(e.VorgangID != 0, e.Ergebnis == "ok") << e.Details.dump();
    }
    return aus;
  }
  fs::path W() { return t.pfad / "eingang"; }
  fs::path alt(const std::string& name, std::string_view inhalt) {
    fs::path p = W() / name;
    schreiben(p, inhalt);
    altern(p);
    return p;
  }
};

TEST_F(OrdnerTest, EinScanSortiertMeldetUndProtokolliert) {
  App app;
  app.starten();
  Mitschnitt m(app);
  alt("a.pdf", PDF);
  alt("b.PDF", PDF + "b");
  alt("kaputt.pdf", "nur Text");
  schreiben(W() / "jung.pdf", PDF + "jung");
  altern(W() / "jung.pdf", std::chrono::seconds(-60));  // young however slowly the test runs
  alt("notiz.txt", "x");
  fs::create_directories(W() / "ordner.pdf");
  schreiben(t.pfad / "draussen.pdf", PDF + "draussen");
  fs::create_symlink(t.pfad / "draussen.pdf", W() / "verweis.pdf");
  altern(W() / "verweis.pdf");
  // A reason file that someone replaced by a link must not be written through.
  fs::create_directories(W() / "nicht importiert");
  schreiben(t.pfad / "ziel.txt", "unberührt");
  fs::create_symlink(t.pfad / "ziel.txt", W() / "nicht importiert" / "kaputt.pdf.grund.txt");

  // The first scan only looks: a file is taken when the next scan finds it
  // unchanged (and at least 3 seconds old).
  app.ordnerEinlesen(W().string());
  EXPECT_TRUE(m.Von("zelto:importiert").empty());
  EXPECT_FALSE(fs::exists(W() / "importiert"));
  app.ordnerEinlesen(W().string());

  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]["weg"], "ordner");
  const Json& ml = e[0]["meldungen"];
  ASSERT_EQ(ml.size(), 4u) << ml.dump();
  EXPECT_EQ(ml[0]["datei"], "a.pdf");
  EXPECT_EQ(ml[1]["datei"], "b.PDF");
  EXPECT_EQ(ml[2]["datei"], "kaputt.pdf");
  EXPECT_EQ(ml[2]["text"], "Die Datei ist keine PDF-Datei.");
  // A file that is no PDF is announced and left where it is.
  EXPECT_EQ(ml[3]["datei"], "notiz.txt");
  EXPECT_EQ(ml[3]["ok"], false);
  const std::string keinPdf = "Keine PDF-Datei – nicht importiert. Die Datei bleibt im Ordner.";
  EXPECT_EQ(ml[3]["text"], keinPdf);

  EXPECT_EQ(lesen(W() / "importiert" / "a.pdf"), PDF);
  EXPECT_TRUE(fs::exists(W() / "importiert" / "b.PDF"));
  EXPECT_EQ(lesen(W() / "nicht importiert" / "kaputt.pdf"), "nur Text");
  fs::path grund = W() / "nicht importiert" / "kaputt.pdf.grund.txt";
  EXPECT_FALSE(fs::is_symlink(grund));
  EXPECT_EQ(lesen(grund), "Die Datei ist keine PDF-Datei.\r\n");
  EXPECT_EQ(fs::status(grund).permissions() & fs::perms::all, static_cast<fs::perms>(0644));
  EXPECT_EQ(lesen(t.pfad / "ziel.txt"), "unberührt");
  for (const char* bleibt : {"jung.pdf", "notiz.txt", "ordner.pdf", "verweis.pdf"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(W() / bleibt))) << bleibt;
  EXPECT_EQ(lesen(t.pfad / "draussen.pdf"), PDF + "draussen");

  // One entry per file, naming it, and the reason of each refusal.
  using V = std::pair<std::string, std::string>;
  EXPECT_EQ(vermerke(app), (std::map<std::string, V>{{"a.pdf", {"ok", ""}},
                                                     {"b.PDF", {"ok", ""}},
                                                     {"kaputt.pdf", {"hinweis", "Die Datei ist keine PDF-Datei."}},
                                                     {"notiz.txt", {"hinweis", keinPdf}}}));

  // Nothing old enough left: no event, no entry; the text file is not
  // announced again while it stays as it is.
  app.ordnerEinlesen(W().string());
  EXPECT_EQ(m.Von("zelto:importiert").size(), 1u);
  EXPECT_EQ(protokollVon(app, "ordner_import").size(), 4u);

  // The same name again lands beside the first, numbered.
  alt("a.pdf", PDF + "neu");
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  EXPECT_EQ(lesen(W() / "importiert" / "a (2).pdf"), PDF + "neu");
  EXPECT_EQ(protokollVon(app, "ordner_import")[0].Ergebnis, "ok");

  // A missing folder is silent.
  app.ordnerEinlesen((t.pfad / "gibt es nicht").string());
  EXPECT_EQ(m.Von("zelto:importiert").size(), 2u);
}

TEST_F(OrdnerTest, UnverschiebbareDateiNurEinmal) {
  App app;
  app.starten();
  Mitschnitt m(app);
  // "importiert" is taken by a file, so nothing can be moved there.
  schreiben(W() / "importiert", "kein Ordner");
  fs::path p = alt("a.pdf", PDF);

  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  std::string text = e[0]["meldungen"][0]["text"];
  EXPECT_TRUE(text.starts_with("Unverändert archiviert als Vorgang 1. (Datei konnte nicht verschoben werden: "))
      << text;
  EXPECT_TRUE(fs::exists(p));

  for (int i = 0; i < 3; ++i) app.ordnerEinlesen(W().string());
  EXPECT_EQ(m.Von("zelto:importiert").size(), 1u) << "not taken again while it is unchanged";
  EXPECT_EQ(protokollVon(app, "ordner_import").size(), 1u);
  EXPECT_EQ(protokollVon(app, "reimport_erkannt").size(), 0u);

  // Changed, it is taken again; the way out is free now.
  fs::remove(W() / "importiert");
  schreiben(p, PDF + "geändert");
  altern(p);
  app.ordnerEinlesen(W().string());
  EXPECT_EQ(m.Von("zelto:importiert").size(), 1u) << "changed: seen once more first";
  app.ordnerEinlesen(W().string());
  ASSERT_EQ(m.Von("zelto:importiert").size(), 2u);
  EXPECT_TRUE(fs::exists(W() / "importiert" / "a.pdf"));
  EXPECT_FALSE(fs::exists(p));
}

// A linearized PDF: its first page's part ends in an "%%EOF" of its own.
std::string linearisiert() {
  QPDF q;
  q.processMemoryFile("basis.pdf", PDF.data(), PDF.size());
  QPDFWriter w(q);
  w.setOutputMemory();
  w.setLinearization(true);
  w.write();
  auto b = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

size_t nachErstemEof(const std::string& s) {
  size_t i = s.find("%%EOF") + 5;
  while (i < s.size() && (s[i] == '\r' || s[i] == '\n')) ++i;
  return i;
}

// A writer that pauses for 8 to 20 seconds with the file open: the part
// written so far is old enough and two scans find it unchanged, and it may
// even end in an "%%EOF" (an incremental update, a linearized file), but the
// writer is not done, so it is not taken; the whole file is archived once the
// writer has finished, never its first part.
TEST_F(OrdnerTest, UnterbrochenesSchreibenWirdAbgewartet) {
  const std::string nachtrag = mitNachtrag(PDF, std::string(4000, 'x'));
  const std::string linear = linearisiert();
  ASSERT_LT(nachErstemEof(linear), linear.size());
  struct Fall {
    const char* name;
    std::string ganz;
    size_t pause;
  };
  for (const Fall& fall : {Fall{"nachtrag.pdf", nachtrag, nachErstemEof(nachtrag)},
                           Fall{"linear.pdf", linear, nachErstemEof(linear)},
                           Fall{"mitte.pdf", nachtrag, nachtrag.size() / 2}}) {
    SCOPED_TRACE(fall.name);
    setenv("LOCALAPPDATA", (t.pfad / (std::string("lokal-") + fall.name)).c_str(), 1);
    App app;
    app.starten();
    Mitschnitt m(app);
    fs::create_directories(W());
    fs::path p = W() / fall.name;
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, fall.ganz.data(), fall.pause), static_cast<ssize_t>(fall.pause));
    altern(p);
    // The pause: scans a tick apart see the same part, long past its rest time.
    for (int i = 0; i < 4; ++i) app.ordnerEinlesen(W().string());
    EXPECT_TRUE(m.Von("zelto:importiert").empty());
    EXPECT_EQ(anzahl(app, "archiv_datei"), 0);
    EXPECT_TRUE(fs::exists(p));

    // The writer goes on after its pause and closes the file.
    const std::string rest = fall.ganz.substr(fall.pause);
    ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ASSERT_EQ(::close(fd), 0);
    altern(p, std::chrono::seconds(30));
    app.ordnerEinlesen(W().string());
    EXPECT_TRUE(m.Von("zelto:importiert").empty()) << "changed: seen once more first";
    app.ordnerEinlesen(W().string());
    ASSERT_EQ(m.Von("zelto:importiert").size(), 1u);
    EXPECT_EQ(lesen(W() / "importiert" / fall.name), fall.ganz);
    auto groesse = app.stand()->db->DB->QueryRow("SELECT groesse FROM archiv_datei");
    EXPECT_EQ((*groesse)->Ganz(0), static_cast<int64_t>(fall.ganz.size()));
    app.beenden();
    fs::remove_all(W());
  }
}

// A PDF that never becomes whole, or whose writer never lets go of it, is
// given up after the waiting time (shortened here): it goes to "nicht
// importiert" with its reason, while a file that is no PDF at all is refused
// at once as before.
TEST_F(OrdnerTest, UnvollstaendigesPdfWirdAufgegeben) {
  App app;
  app.starten();
  app.SetzeOrdnerFristen(std::chrono::milliseconds(5000), std::chrono::milliseconds(3000),
                         std::chrono::milliseconds(300));
  Mitschnitt m(app);
  alt("halb.pdf", "%PDF-1.4\n1 0 obj <<>> endobj\n");
  alt("leer.pdf", "");
  // Its writer gave up after the first page's part: nobody holds it open,
  // but its cross-reference points past its end.
  const std::string linear = linearisiert();
  alt("linear.pdf", linear.substr(0, nachErstemEof(linear)));
  // A writer that never closes its file.
  fs::path offen = W() / "offen.pdf";
  int fd = ::open(offen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, PDF.data(), PDF.size()), static_cast<ssize_t>(PDF.size()));
  altern(offen);
  struct Zu {
    int fd;
    ~Zu() { ::close(fd); }
  } zu{fd};
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  EXPECT_TRUE(m.Von("zelto:importiert").empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  app.ordnerEinlesen(W().string());
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  const Json& ml = e[0]["meldungen"];
  ASSERT_EQ(ml.size(), 4u) << ml.dump();
  const std::string grund =
      "Die Datei ist keine vollständige PDF-Datei: Auch nach einer Minute erreicht ihr Querverweis nicht alle "
      "Objekte. Sie wurde nicht importiert.";
  for (const auto& x : ml) {
    EXPECT_EQ(x["ok"], false);
    EXPECT_EQ(x["text"], x["datei"] == "offen.pdf" ? "Die Datei wird noch geschrieben: Auch nach einer Minute hält "
                                                     "ein Programm sie zum Schreiben geöffnet. Sie wurde nicht "
                                                     "importiert."
                                                   : grund);
  }
  EXPECT_EQ(lesen(W() / "nicht importiert" / "halb.pdf.grund.txt"), grund + "\r\n");
  EXPECT_TRUE(fs::exists(W() / "nicht importiert" / "leer.pdf"));
  EXPECT_FALSE(fs::exists(W() / "halb.pdf"));
  EXPECT_EQ(anzahl(app, "archiv_datei"), 0);
  auto v = vermerke(app);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v["halb.pdf"], (std::pair<std::string, std::string>{"hinweis", grund}));
}

// A PDF that waits for its writer or to become whole is named once, with the
// reason, while it waits (it stays in the folder).
TEST_F(OrdnerTest, WartendeDateiSagtWarum) {
  App app;
  app.starten();
  app.SetzeOrdnerFristen(std::chrono::milliseconds(5000), std::chrono::milliseconds(3000),
                         std::chrono::milliseconds(2000));
  Mitschnitt m(app);
  fs::path p = alt("halb.pdf", "%PDF-1.4\n1 0 obj <<>> endobj\n");
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  EXPECT_TRUE(m.Von("zelto:importiert").empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (int i = 0; i < 2; ++i) app.ordnerEinlesen(W().string());
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  const Json& x = e[0]["meldungen"][0];
  EXPECT_EQ(x["wartet"], true);
  EXPECT_EQ(x["ok"], false);
  EXPECT_TRUE(x["text"].get<std::string>().starts_with("Die Datei ist noch keine vollständige PDF-Datei")) << x;
  EXPECT_TRUE(fs::exists(p));
  EXPECT_TRUE(protokollVon(app, "ordner_import").empty());
}

// The scan saw a regular file; before the intake opened it, someone put a
// link to a file outside (or another file) in its place. Neither is archived
// and the thing at the path is left where it is.
TEST_F(OrdnerTest, AusgetauschteDateiWirdNichtUebernommen) {
  App app;
  app.starten();
  schreiben(t.pfad / "geheim.pdf", PDF + "fremd");
  fs::path p = alt("a.pdf", PDF);
  auto kennung = [](const fs::path& x) {
    struct stat st {};
    EXPECT_EQ(::lstat(x.c_str(), &st), 0);
    return archiv::Kennung{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  };
  const archiv::Kennung gesehen = kennung(p);

  // Kept elsewhere, so that no replacement can be given its inode.
  fs::rename(p, t.pfad / "gesehen.pdf");
  fs::create_symlink(t.pfad / "geheim.pdf", p);
  bool ausgetauscht = false;
  Importmeldung m = app.importiereDatei(p.string(), gesehen, &ausgetauscht);
  EXPECT_TRUE(ausgetauscht);
  EXPECT_FALSE(m.OK);
  EXPECT_EQ(m.Text, "Die Datei wurde während des Imports ausgetauscht und nicht übernommen.");

  fs::remove(p);
  schreiben(t.pfad / "anders.pdf", PDF + "anders");
  fs::rename(t.pfad / "anders.pdf", p);
  m = app.importiereDatei(p.string(), gesehen, &ausgetauscht);
  EXPECT_TRUE(ausgetauscht);
  EXPECT_EQ(anzahl(app, "archiv_datei"), 0);

  // The file the scan saw is taken.
  m = app.importiereDatei(p.string(), kennung(p), &ausgetauscht);
  EXPECT_FALSE(ausgetauscht);
  EXPECT_TRUE(m.OK) << m.Text;

  // A link in the folder is never followed by a scan, nor moved.
  fs::create_symlink(t.pfad / "geheim.pdf", W() / "verweis.pdf");
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  EXPECT_TRUE(fs::is_symlink(W() / "verweis.pdf"));
  EXPECT_EQ(anzahl(app, "archiv_datei"), 1);
}

// Structure streams that unpack beyond the reader's bounds: judged at the
// first look, set aside with their reason at once (not after the give-up
// time), and the scan stays small.
TEST_F(OrdnerTest, StrukturbombeWirdSofortAbgelegt) {
  App app;
  app.starten();
  Mitschnitt m(app);
  const std::string kopf(pdfwerk::test::kObjektstromKopf);
  alt("objektstrom.pdf", pdfwerk::test::ObjektstromPDF(pdfwerk::Flate(kopf + std::string(size_t{40} << 20, ' '))));
  alt("querverweis.pdf", pdfwerk::test::ObjektstromPDF(pdfwerk::Flate(kopf), size_t{40} << 20));
  alt("gut.pdf", PDF);
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  const Json& ml = e[0]["meldungen"];
  ASSERT_EQ(ml.size(), 3u) << ml.dump();
  EXPECT_EQ(ml[0]["ok"], true);
  for (int i : {1, 2}) {
    EXPECT_EQ(ml[i]["ok"], false);
    EXPECT_TRUE(ml[i]["text"].get<std::string>().starts_with("Die Datei ist zu groß, um sie zu prüfen")) << ml[i];
  }
  for (const char* n : {"objektstrom.pdf", "querverweis.pdf"}) {
    EXPECT_TRUE(fs::exists(W() / "nicht importiert" / n)) << n;
    EXPECT_TRUE(fs::exists(W() / "nicht importiert" / (std::string(n) + ".grund.txt"))) << n;
  }
  struct rusage nutzung {};
  ::getrusage(RUSAGE_SELF, &nutzung);
  EXPECT_LT(nutzung.ru_maxrss, 600L << 10) << "KiB";
}

// Names at the file system's limit: the reason file of a 255-byte name and
// the numbered name of a 253-byte one are shortened, nothing stays behind.
TEST_F(OrdnerTest, LangeNamenWerdenGekuerzt) {
  App app;
  app.starten();
  Mitschnitt m(app);
  const std::string kaputt = std::string(251, 'k') + ".pdf";
  const std::string lang = std::string(249, 'l') + ".pdf";
  alt(kaputt, "nur Text");
  alt(lang, PDF);
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  alt(lang, PDF + "zweites");
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  EXPECT_FALSE(fs::exists(W() / kaputt));
  EXPECT_FALSE(fs::exists(W() / lang));
  std::vector<std::string> importiert, abgelegt;
  for (const auto& d : fs::directory_iterator(W() / "importiert")) importiert.push_back(d.path().filename());
  for (const auto& d : fs::directory_iterator(W() / "nicht importiert")) abgelegt.push_back(d.path().filename());
  ASSERT_EQ(importiert.size(), 2u);
  ASSERT_EQ(abgelegt.size(), 2u);
  std::sort(abgelegt.begin(), abgelegt.end());
  EXPECT_EQ(abgelegt[0], kaputt);
  EXPECT_TRUE(abgelegt[1].ends_with(".pdf.grund.txt")) << abgelegt[1];
  EXPECT_LE(abgelegt[1].size(), 255u);
  EXPECT_EQ(lesen(W() / "nicht importiert" / abgelegt[1]), "Die Datei ist keine PDF-Datei.\r\n");
  for (const auto& n : importiert) {
    EXPECT_LE(n.size(), 255u);
    EXPECT_TRUE(n.ends_with(".pdf")) << n;
  }
  for (const auto& ereignis : m.Von("zelto:importiert"))
    for (const auto& x : ereignis["meldungen"])
      EXPECT_EQ(x["text"].get<std::string>().find("nicht verschoben"), std::string::npos) << x;
}

// Two data areas watch one folder: each file becomes a case in one of them,
// once. A file another holder has claimed is skipped (no case, no message)
// until the claim ends, also by the holder's death.
TEST_F(OrdnerTest, ZweiDatenbereicheTeilenSichEinenOrdner) {
  App a;
  a.starten();
  setenv("LOCALAPPDATA", (t.pfad / "lokal2").c_str(), 1);
  App b;
  b.starten();
  ASSERT_NE(a.stand()->orte.Daten, b.stand()->orte.Daten);
  constexpr int n = 30;
  for (int i = 0; i < n; ++i) alt(Format("r%02d.pdf", i), PDF + std::to_string(i));
  for (App* app : {&a, &b}) app->ordnerEinlesen(W().string());  // seen once
  std::thread ta([&] {
    for (int i = 0; i < 3; ++i) a.ordnerEinlesen(W().string());
  });
  std::thread tb([&] {
    for (int i = 0; i < 3; ++i) b.ordnerEinlesen(W().string());
  });
  ta.join();
  tb.join();
  EXPECT_EQ(anzahl(a, "vorgang") + anzahl(b, "vorgang"), n);
  EXPECT_EQ(vermerke(a).size() + vermerke(b).size(), static_cast<size_t>(n));
  EXPECT_EQ(std::distance(fs::directory_iterator(W() / "importiert"), fs::directory_iterator()), n);

  // Claimed by someone else: left alone; taken once the claim is gone.
  auto gehalten = [&](const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    return fd;
  };
  fs::path x = alt("x.pdf", PDF + "x");
  fs::path y = alt("y.pdf", PDF + "y");
  int fd = gehalten(x);
  int rohr[2];
  ASSERT_EQ(::pipe(rohr), 0);
  pid_t kind = ::fork();
  if (kind == 0) {
    int k = ::open(y.c_str(), O_RDONLY | O_CLOEXEC);
    if (k < 0 || ::flock(k, LOCK_EX) != 0) ::_exit(1);
    [[maybe_unused]] ssize_t w = ::write(rohr[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(kind, 0);
  char c;
  ASSERT_EQ(::read(rohr[0], &c, 1), 1);  // the child holds its claim now
  ::close(rohr[0]);
  ::close(rohr[1]);
  for (int i = 0; i < 3; ++i) a.ordnerEinlesen(W().string());
  EXPECT_TRUE(fs::exists(x));
  EXPECT_TRUE(fs::exists(y));
  EXPECT_EQ(anzahl(a, "vorgang") + anzahl(b, "vorgang"), n);
  ::close(fd);
  ::kill(kind, SIGKILL);
  ::waitpid(kind, nullptr, 0);
  for (int i = 0; i < 2; ++i) a.ordnerEinlesen(W().string());
  EXPECT_FALSE(fs::exists(x));
  EXPECT_FALSE(fs::exists(y));
  EXPECT_EQ(anzahl(a, "vorgang") + anzahl(b, "vorgang"), n + 2);
}

// A file stays in the folder after its import (the data area was killed
// before the move, or cannot move it): another data area that watches the
// folder never imports it again, names the case that holds it and finishes
// the move once it can; the first data area, started again, takes the file
// up as the case it made (one entry saying so). A record whose import was cut
// off before it was finished keeps the others away until its data area is
// back. A copy of content that is a case elsewhere is not imported either.
TEST_F(OrdnerTest, ImportierteDateiNieVonZweitemDatenbereich) {
  schreiben(W() / "importiert", "kein Ordner");  // no move out of the folder succeeds
  fs::path p = alt("x.pdf", PDF + "x");
  fs::path q = alt("y.pdf", PDF + "y");
  const std::string lokalA = (t.pfad / "lokal").string(), lokalB = (t.pfad / "lokal2").string();
  auto scans = [&](App& app, int n = 2) {
    for (int i = 0; i < n; ++i) app.ordnerEinlesen(W().string());
  };
  int64_t idA = 0;
  {
    App a;
    a.starten();
    scans(a);
    ASSERT_EQ(anzahl(a, "vorgang"), 2);
    idA = a.stand()->db->DB->QueryRow("SELECT vorgang_id FROM protokoll WHERE aktion = 'ordner_import' AND "
                                      "json_extract(details, '$.datei') = 'x.pdf'")
              .value()
              ->Ganz(0);
  }
  EXPECT_TRUE(fs::exists(p));
  // The record of y.pdf is left as a data area killed between its commit and
  // the record's completion leaves it.
  for (const auto& d : fs::directory_iterator(W() / ".zelto-ansprueche")) {
    std::string text = lesen(d.path());
    if (text.find("\"y.pdf\"") == std::string::npos) continue;
    Json j = Json::parse(text);
    j.erase("vorgangId");
    schreiben(d.path(), j.dump());
  }

  setenv("LOCALAPPDATA", lokalB.c_str(), 1);
  {
    App b;
    b.starten();
    Mitschnitt m(b);
    scans(b, 3);
    EXPECT_EQ(anzahl(b, "vorgang"), 0);
    auto e = m.Von("zelto:importiert");
    ASSERT_EQ(e.size(), 1u);
    const Json& ml = e[0]["meldungen"];
    ASSERT_EQ(ml.size(), 2u) << ml.dump();
    std::string x = ml[0]["text"], y = ml[1]["text"];
    EXPECT_TRUE(x.starts_with(Format("Diese Datei ist bereits Vorgang %d im Datenbereich \"", idA))) << x;
    EXPECT_EQ(ml[0].value("vorgangId", 0), 0) << "no case of this data area";
    EXPECT_TRUE(y.starts_with("Der Datenbereich \"")) << y;
    EXPECT_NE(y.find("unterbrochen"), std::string::npos) << y;
    EXPECT_EQ(protokollVon(b, "ordner_import").size(), 2u);

    // The way out is free: B finishes x.pdf's move; y.pdf waits for A.
    fs::remove(W() / "importiert");
    altern(p, std::chrono::seconds(120));  // changed: looked at again
    scans(b);
    EXPECT_FALSE(fs::exists(p));
    EXPECT_TRUE(fs::exists(W() / "importiert" / "x.pdf"));
    EXPECT_TRUE(fs::exists(q));
    EXPECT_EQ(anzahl(b, "vorgang"), 0);

    // A copy of x.pdf's content dropped again is no case here either.
    alt("x-kopie.pdf", PDF + "x");
    scans(b);
    EXPECT_EQ(anzahl(b, "vorgang"), 0);
    EXPECT_TRUE(fs::exists(W() / "importiert" / "x-kopie.pdf"));
  }

  setenv("LOCALAPPDATA", lokalA.c_str(), 1);
  App a;
  a.starten();
  Mitschnitt m(a);
  scans(a);
  EXPECT_EQ(anzahl(a, "vorgang"), 2);
  EXPECT_FALSE(fs::exists(q));
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0]["meldungen"][0]["text"].get<std::string>().starts_with("Vor einer Unterbrechung bereits als "
                                                                         "Vorgang"))
      << e[0].dump();
  // One entry per decision: the import of each file, and the re-take of
  // y.pdf in an entry of its own kind naming the same case.
  auto eintraege = protokollVon(a, "ordner_import");
  ASSERT_EQ(eintraege.size(), 2u);
  for (const auto& x : eintraege) EXPECT_EQ(x.Ergebnis, "ok");
  auto wieder = protokollVon(a, "ordner_import_wiederaufgenommen");
  ASSERT_EQ(wieder.size(), 1u);
  EXPECT_EQ(wieder[0].Details["datei"], "y.pdf");
  EXPECT_EQ(wieder[0].VorgangID, eintraege[0].Details["datei"] == "y.pdf" ? eintraege[0].VorgangID
                                                                           : eintraege[1].VorgangID);
}

// A folder this program may only read (a scanner's share mounted
// read-only): its PDFs are imported and stay there, each decided once, not
// again at the next scan nor after a restart; content held already is passed
// over; nothing is written into the folder. As root, who may write anywhere,
// the refusal comes from the replaceable calls; as another user (setpriv)
// from the folder's own mode.
TEST_F(OrdnerTest, NurLesbarerOrdner) {
  alt("a.pdf", PDF + "a");
  alt("b.pdf", PDF + "b");
  alt("doppelt.pdf", PDF + "a");
  alt("kaputt.pdf", "nur Text");
  alt("halb.pdf", PDF.substr(0, PDF.size() / 2));
  static const anspruch::OrdnerAufrufe nurLesen{[](const char*, mode_t) {
                                                  errno = EROFS;
                                                  return -1;
                                                },
                                                [](const char*, int) {
                                                  errno = EROFS;
                                                  return -1;
                                                }};
  const bool root = ::geteuid() == 0;
  struct Zurueck {
    fs::path w;
    ~Zurueck() {
      anspruch::OrdnerAufrufeSetzen(nullptr);
      std::error_code ec;
      fs::permissions(w, fs::perms::owner_all, fs::perm_options::add, ec);
    }
  } zurueck{W()};
  if (root) anspruch::OrdnerAufrufeSetzen(&nurLesen);
  else fs::permissions(W(), fs::perms::owner_read | fs::perms::owner_exec);
  auto inhalt = [&] {
    std::map<std::string, std::string> aus;
    for (const auto& e : fs::recursive_directory_iterator(W())) aus[e.path().string()] = lesen(e.path());
    return aus;
  };
  const auto vorher = inhalt();
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    App app;
    app.starten();
    // A PDF that stays incomplete is given up at once.
    app.SetzeOrdnerFristen(5000ms, 3000ms, 1ms);
    Mitschnitt m(app);
    for (int i = 0; i < 4; ++i) {
      app.ordnerEinlesen(W().string());
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(anzahl(app, "vorgang"), 2);
    auto e = m.Von("zelto:importiert");
    if (start == 0) {
      Json ml = Json::array();
      for (const auto& x : e)
        for (const auto& y : x["meldungen"])
          if (!y.value("wartet", false)) ml.push_back(y);
      ASSERT_EQ(ml.size(), 4u) << ml.dump();
      int ok = 0;
      for (const auto& x : ml) {
        ok += x["ok"].get<bool>();
        EXPECT_NE(x["text"].get<std::string>().find("Der Ordner ist schreibgeschützt: Die Datei bleibt dort"),
                  std::string::npos)
            << x.dump();
      }
      EXPECT_EQ(ok, 2);
    } else {
      EXPECT_TRUE(e.empty()) << e[0].dump();
    }
    auto v = vermerke(app);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(v["kaputt.pdf"].first, "hinweis");
    EXPECT_EQ(v["halb.pdf"].first, "hinweis");
  }
  EXPECT_EQ(inhalt(), vorher);
}

// Files that are no PDF are announced once per file and content, also
// across starts: one audit entry each. Touched without a change they stay
// quiet; with another content they are announced again.
TEST_F(OrdnerTest, FremdeDateienEinmalUeberNeustarts) {
  constexpr int n = 40;
  for (int i = 0; i < n; ++i) alt(Format("t%02d.txt", i), "Text " + std::to_string(i));
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    App app;
    app.starten();
    Mitschnitt m(app);
    for (int i = 0; i < 3; ++i) app.ordnerEinlesen(W().string());
    auto e = m.Von("zelto:importiert");
    if (start == 0) {
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0]["meldungen"].size(), static_cast<size_t>(n));
    } else if (start == 3) {
      ASSERT_EQ(e.size(), 1u);
      ASSERT_EQ(e[0]["meldungen"].size(), 1u);
      EXPECT_EQ(e[0]["meldungen"][0]["datei"], "t01.txt");
    } else {
      EXPECT_TRUE(e.empty()) << e[0].dump();
    }
    EXPECT_EQ(protokollVon(app, "ordner_import").size(), static_cast<size_t>(n + (start == 3)));
    if (start == 1) altern(W() / "t00.txt", std::chrono::seconds(120));  // touched, the same content
    if (start == 2) alt("t01.txt", "ein anderer Text");
  }
}

// A scan of many foreign files stops when the loop is stopped (the program
// ends), and what it did not announce is announced by the next start.
TEST_F(OrdnerTest, VieleFremdeDateienHaltenDasEndeNichtAuf) {
  constexpr int n = 5000;
  fs::create_directories(W());
  for (int i = 0; i < n; ++i) alt(Format("f%04d.txt", i), std::to_string(i));
  {
    App app;
    app.starten();
    app.SetzeOrdnerFristen(std::chrono::milliseconds(50), std::chrono::milliseconds(3000), std::chrono::minutes(10));
    Mitschnitt m(app);
    ASSERT_TRUE(
        rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", true}, {"ordner", W().string()}}})));
    // Stopped while the second scan writes its entries.
    const auto bis = std::chrono::steady_clock::now() + 60s;
    while (protokollVon(app, "ordner_import").empty() && std::chrono::steady_clock::now() < bis)
      std::this_thread::sleep_for(1ms);
    auto beginn = std::chrono::steady_clock::now();
    app.beenden();
    EXPECT_LT(std::chrono::steady_clock::now() - beginn, 2s);
  }
  // The next start's own loop announces the rest, each file once.
  App app;
  app.starten();
  auto zahl = [&](const char* sql) { return app.stand()->db->DB->QueryRow(sql).value()->Ganz(0); };
  const char* alle = "SELECT count(*) FROM protokoll WHERE aktion = 'ordner_import'";
  const auto bis = std::chrono::steady_clock::now() + 60s;
  while (zahl(alle) < n && std::chrono::steady_clock::now() < bis) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(zahl(alle), n);
  EXPECT_EQ(zahl("SELECT count(DISTINCT json_extract(details, '$.datei')) FROM protokoll WHERE aktion = "
                 "'ordner_import'"),
            n);
  app.beenden();
}

// A file whose modification time lies ahead of the clock (a network share
// keeps the server's) is taken once it has rested from when it was first
// seen here, however far ahead its time is.
TEST_F(OrdnerTest, DateiAusDerZukunftWirdGenommen) {
  App app;
  app.starten();
  app.SetzeOrdnerFristen(std::chrono::milliseconds(5000), std::chrono::milliseconds(300), std::chrono::minutes(10));
  for (auto [name, vor] : {std::pair{"minuten.pdf", std::chrono::seconds(300)}, std::pair{"tag.pdf", std::chrono::seconds(86400)},
                           std::pair{"jahr.pdf", std::chrono::seconds(365 * 86400)}}) {
    schreiben(W() / name, PDF + name);
    altern(W() / name, -vor);
  }
  app.ordnerEinlesen(W().string());
  app.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(app, "vorgang"), 0) << "rests first";
  std::this_thread::sleep_for(400ms);
  app.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(app, "vorgang"), 3);
  EXPECT_FALSE(fs::is_empty(W() / "importiert"));
}

// With the loop running, a whole PDF is a case within 2 s of the moment its
// writer closed it, not only at the next tick.
TEST_F(OrdnerTest, GeschlosseneDateiBinnenZweiSekunden) {
  App app;
  app.starten();
  fs::create_directories(W());
  // A record a killed writer left half-made goes when the loop starts; a
  // young one may be another data area's, being written.
  alt(".zelto-ansprueche/.neu-alt.tmp", "{");
  altern(W() / ".zelto-ansprueche" / ".neu-alt.tmp", std::chrono::seconds(3600));
  schreiben(W() / ".zelto-ansprueche" / ".neu-jung.tmp", "{");
  ASSERT_TRUE(
      rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", true}, {"ordner", W().string()}}})));
  std::this_thread::sleep_for(300ms);  // the first scan has looked
  EXPECT_FALSE(fs::exists(W() / ".zelto-ansprueche" / ".neu-alt.tmp"));
  EXPECT_TRUE(fs::exists(W() / ".zelto-ansprueche" / ".neu-jung.tmp"));
  std::vector<double> dauer;
  for (int i = 0; i < 3; ++i) {
    schreiben(W() / Format("neu%d.pdf", i), PDF + std::to_string(i));
    const auto beginn = std::chrono::steady_clock::now();
    while (anzahl(app, "vorgang") < i + 1 && std::chrono::steady_clock::now() - beginn < 10s)
      std::this_thread::sleep_for(10ms);
    dauer.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count());
    EXPECT_LT(dauer.back(), 2.0) << "s from the last write to the case";
  }
  std::cout << "Letzter Schreibzugriff bis Vorgang: " << dauer[0] << " / " << dauer[1] << " / " << dauer[2] << " s"
            << std::endl;
  app.beenden();
}

// The rest time counts from a file's last change, not from the tick: a file
// that a scan found still resting (one there before the loop began, one
// written just before a tick) is taken once it has rested, and the tick
// between does not put it off to the next one.
TEST_F(OrdnerTest, GeruhteDateiWartetNichtAufDenTakt) {
  App app;
  app.starten();
  fs::create_directories(W());
  constexpr auto takt = 2500ms;
  app.SetzeOrdnerFristen(takt, 1200ms, std::chrono::minutes(10));
  auto genommen = [&](int n, std::chrono::steady_clock::time_point geschrieben) {
    while (anzahl(app, "vorgang") < n && std::chrono::steady_clock::now() - geschrieben < 10s)
      std::this_thread::sleep_for(10ms);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - geschrieben).count();
  };
  // Written before the watch began: no event tells that it is done, the
  // first scan sees it once and it rests from its last change.
  schreiben(W() / "vorher.pdf", PDF + "vorher");
  auto geschrieben = std::chrono::steady_clock::now();
  const auto beginn = geschrieben;
  ASSERT_TRUE(
      rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", true}, {"ordner", W().string()}}})));
  EXPECT_LT(genommen(1, geschrieben), 2.0) << "s from the last write to the case, the next tick at 2.5 s";
  // Closed half a second before the second tick, whose scan finds it resting.
  std::this_thread::sleep_until(beginn + 2 * takt - 500ms);
  schreiben(W() / "vor-dem-takt.pdf", PDF + "vor dem Takt");
  geschrieben = std::chrono::steady_clock::now();
  EXPECT_LT(genommen(2, geschrieben), 2.0) << "s from the last write to the case, the tick after at 3 s";
  app.beenden();
}

// A batch a scanner wrote one file after another before the watch began:
// the files rest from their own last changes, a moment apart, and one scan
// takes them all (one message, one audit entry), not one scan each.
TEST_F(OrdnerTest, StapelEinesScannersInEinemScan) {
  App app;
  app.starten();
  Mitschnitt m(app);
  fs::create_directories(W());
  app.SetzeOrdnerFristen(2500ms, 1200ms, std::chrono::minutes(10));
  for (int i = 0; i < 3; ++i) {
    schreiben(W() / Format("seite%d.pdf", i), PDF + std::to_string(i));
    std::this_thread::sleep_for(80ms);
  }
  const auto geschrieben = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", true}, {"ordner", W().string()}}})));
  while (anzahl(app, "vorgang") < 3 && std::chrono::steady_clock::now() - geschrieben < 10s)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(anzahl(app, "vorgang"), 3);
  app.beenden();
  const auto ereignisse = m.Von("zelto:importiert");
  ASSERT_EQ(ereignisse.size(), 1u);
  EXPECT_EQ(ereignisse[0]["meldungen"].size(), 3u);
}

// Killed in the middle of a scan: at the next start nothing of the killed
// intake is left in the archive, every file becomes one case, and every case
// has its watched-folder entry (written with the case, so also for the one
// whose commit came right before the kill), and only one.
TEST_F(OrdnerTest, AbbruchMittenImScan) {
  constexpr int n = 12;
  for (int i = 0; i < n; ++i) alt(Format("k%02d.pdf", i), PDF + std::to_string(i) + std::string(200'000, ' '));
  auto genommen = [&] {
    std::error_code ec;
    return std::distance(fs::directory_iterator(W() / "importiert", ec), fs::directory_iterator());
  };
  for (int runde = 0; runde < 2; ++runde) {
    pid_t kind = ::fork();
    if (kind == 0) {
      App app;
      app.starten();
      for (;;) app.ordnerEinlesen(W().string());
    }
    ASSERT_GT(kind, 0);
    const auto bis = std::chrono::steady_clock::now() + 60s;
    while (genommen() < 3 * (runde + 1) && std::chrono::steady_clock::now() < bis) std::this_thread::sleep_for(2ms);
    ::kill(kind, SIGKILL);
    ::waitpid(kind, nullptr, 0);
  }
  App app;
  app.starten();
  for (int i = 0; i < 3; ++i) app.ordnerEinlesen(W().string());
  EXPECT_EQ(genommen(), n);
  EXPECT_EQ(anzahl(app, "vorgang"), n);
  // One "ok" entry per case, never a second one for a file taken again.
  std::multiset<int64_t> vermerkt;
  for (const auto& e : protokollVon(app, "ordner_import"))
    if (e.Ergebnis == "ok") vermerkt.insert(e.VorgangID);
  EXPECT_EQ(vermerkt.size(), static_cast<size_t>(n));
  EXPECT_EQ(std::set<int64_t>(vermerkt.begin(), vermerkt.end()).size(), static_cast<size_t>(n));
  for (const auto& d : fs::recursive_directory_iterator(app.stand()->orte.Archiv))
    EXPECT_FALSE(d.path().filename().string().starts_with(".aufnahme-")) << d.path();
  auto pruef = app.stand()->archiv->Pruefen();
  ASSERT_TRUE(pruef);
  EXPECT_TRUE(pruef->Abweichungen.empty());
}

// A file system that refuses RENAME_NOREPLACE (a FUSE mount, a scanner's
// share): the claim, the archive and the move fall back to a hard link and
// import as anywhere else. One that refuses hard links as well leaves the
// files where they are and says in German what the user can do.
// A folder on a file system that refuses RENAME_NOREPLACE (a share, NFS), or
// hard links as well (a FAT or exFAT stick or a cloud drive through FUSE):
// every file is imported once and moved, every claim completed. Only where
// not even a file can be created exclusively is the import refused, in
// German with a way out, and the files stay.
TEST_F(OrdnerTest, DateisystemOhneErsetzungsschutz) {
  static std::atomic<int> linkFehler{0}, anlegenFehler{0};
  static const UmbenennenAufrufe fuse{[](int, const char*, int, const char*, unsigned) {
                                        errno = EINVAL;
                                        return -1;
                                      },
                                      [](const char* von, const char* nach) {
                                        if (linkFehler != 0) {
                                          errno = linkFehler;
                                          return -1;
                                        }
                                        return ::link(von, nach);
                                      },
                                      [](const char* pfad) {
                                        if (anlegenFehler != 0) {
                                          errno = anlegenFehler;
                                          return -1;
                                        }
                                        return ::open(pfad, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                      }};
  UmbenennenAufrufeSetzen(&fuse);
  struct Zurueck {
    ~Zurueck() {
      UmbenennenAufrufeSetzen(nullptr);
      linkFehler = anlegenFehler = 0;
    }
  } zurueck;
  App app;
  app.starten();

  anlegenFehler = EINVAL;
  linkFehler = EPERM;
  for (int i = 0; i < 3; ++i) alt(Format("r%d.pdf", i), PDF + std::to_string(i));
  Mitschnitt m(app);
  for (int i = 0; i < 2; ++i) app.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(app, "vorgang"), 0);
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0]["meldungen"].size(), 3u);
  for (const auto& ml : e[0]["meldungen"]) {
    const std::string text = ml["text"];
    EXPECT_NE(text.find("lokalen Festplatte"), std::string::npos) << text;
    EXPECT_EQ(text.find("Invalid"), std::string::npos) << text;
    EXPECT_EQ(text.find("Fehlernummer"), std::string::npos) << text;
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(W() / Format("r%d.pdf", i)));
  anlegenFehler = 0;

  // Per kind of file system: the second round meets the names of the first
  // in "importiert" and numbers them; a damaged file goes aside with its reason.
  struct Fall {
    const char* art;
    int link;
  };
  int runde = 0;
  for (const Fall f : {Fall{"ohne RENAME_NOREPLACE", 0}, Fall{"ohne feste Verknüpfungen", EPERM},
                       Fall{"ohne feste Verknüpfungen (FUSE)", ENOSYS}}) {
    SCOPED_TRACE(f.art);
    linkFehler = f.link;
    ++runde;
    for (int i = 0; i < 3; ++i) {
      if (runde > 1) schreiben(W() / Format("r%d.pdf", i), PDF + Format("%d-%d", runde, i));
      altern(W() / Format("r%d.pdf", i), std::chrono::seconds(120));
    }
    alt("kaputt.pdf", "kein PDF " + std::to_string(runde));
    for (int i = 0; i < 2; ++i) app.ordnerEinlesen(W().string());
    EXPECT_EQ(anzahl(app, "vorgang"), 3 * runde);
    const std::string nr = runde == 1 ? "" : Format(" (%d)", runde);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(fs::exists(W() / Format("r%d.pdf", i)));
      EXPECT_EQ(lesen(W() / "importiert" / Format("r%d%s.pdf", i, nr)), PDF + (runde == 1 ? std::to_string(i) : Format("%d-%d", runde, i)));
    }
    EXPECT_FALSE(fs::exists(W() / "kaputt.pdf"));
    EXPECT_EQ(lesen(W() / "nicht importiert" / ("kaputt" + nr + ".pdf")), "kein PDF " + std::to_string(runde));
    EXPECT_TRUE(fs::exists(W() / "nicht importiert" / "kaputt.pdf.grund.txt"));
  }
  // Every claim completed: none of the records stayed unfinished or empty.
  size_t vermerkt = 0;
  for (const auto& d : fs::directory_iterator(W() / ".zelto-ansprueche")) {
    if (!d.is_regular_file()) continue;
    ++vermerkt;
    EXPECT_NE(lesen(d.path()).find("\"vorgangId\""), std::string::npos) << d.path();
  }
  EXPECT_EQ(vermerkt, 9u);
  EXPECT_FALSE(fs::exists(W() / ".zelto-ansprueche" / anspruch::AbgeloestOrdner));
}

// The folder goes away after a file's import and before its move (a share
// unmounted, a stick pulled) and comes back: the scan neither calls the
// folder read-only nor makes it anew on the local disk, and when it is back
// every file goes its way once: the imported one into "importiert" without
// a second case, the refused one into "nicht importiert" with its reason.
TEST_F(OrdnerTest, OrdnerVerschwindetUndKommtWieder) {
  alt("a.pdf", PDF + "a");
  alt("kaputt.pdf", "nur Text");
  static std::string weg, beiseite;
  weg = W().string();
  beiseite = weg + ".abgezogen";
  static const anspruch::OrdnerAufrufe abziehen{nullptr, [](const char* pfad, int modus) {
                                                  if (pfad == weg) ::rename(weg.c_str(), beiseite.c_str());
                                                  return ::access(pfad, modus);
                                                }};
  struct Zurueck {
    ~Zurueck() { anspruch::OrdnerAufrufeSetzen(nullptr); }
  } zurueck;
  {
    App app;
    app.starten();
    Mitschnitt m(app);
    app.ordnerEinlesen(W().string());
    anspruch::OrdnerAufrufeSetzen(&abziehen);
    app.ordnerEinlesen(W().string());
    anspruch::OrdnerAufrufeSetzen(nullptr);
    EXPECT_FALSE(fs::exists(W())) << "made anew in place of the folder";
    auto e = m.Von("zelto:importiert");
    ASSERT_EQ(e.size(), 1u);
    ASSERT_GE(e[0]["meldungen"].size(), 1u);
    for (const auto& ml : e[0]["meldungen"]) {
      const std::string text = ml["text"];
      EXPECT_EQ(text.find("schreibgeschützt"), std::string::npos) << text;
      EXPECT_NE(text.find("nicht mehr erreichbar"), std::string::npos) << text;
    }
    EXPECT_EQ(anzahl(app, "vorgang"), 1);
  }
  fs::rename(beiseite, W());
  App app;
  app.starten();
  for (int i = 0; i < 2; ++i) app.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  EXPECT_EQ(lesen(W() / "importiert" / "a.pdf"), PDF + "a");
  EXPECT_EQ(lesen(W() / "nicht importiert" / "kaputt.pdf"), "nur Text");
  EXPECT_TRUE(fs::exists(W() / "nicht importiert" / "kaputt.pdf.grund.txt"));
  EXPECT_FALSE(fs::exists(W() / "a.pdf"));
  EXPECT_FALSE(fs::exists(W() / "kaputt.pdf"));
}

// Any name a scanner or a colleague writes: each PDF is imported once, moved
// under its own name (a second drop of the name numbered), a refused one
// beside its reason file, and named readably in the audit log.
TEST_F(OrdnerTest, JederNameWirdGenommen) {
  const std::vector<std::string> namen = {
      "Rechnung M\xc3\xa4rz.pdf",   // NFC
      "Rechnung Ma\xcc\x88rz.pdf",  // NFD: another name of the same look
      "zeilen\numbruch.pdf", "tab\tname.pdf", "-beginnt-mit-strich.pdf", ".beginnt-mit-punkt.pdf",
      "gross.PDF", "gemischt.Pdf", ".pdf", "Rechnung.pdf", "rechnung.pdf", "  zwei  Leerzeichen  .pdf"};
  App app;
  app.starten();
  for (int runde = 1; runde <= 2; ++runde) {
    SCOPED_TRACE(runde);
    for (size_t i = 0; i < namen.size(); ++i) {
      // The even ones are damaged in the second round.
      alt(namen[i], runde == 2 && i % 2 == 0 ? "kein PDF " + namen[i] : PDF + Format("%d-%d", runde, i));
    }
    Mitschnitt m(app);
    for (int i = 0; i < 2; ++i) app.ordnerEinlesen(W().string());
    auto e = m.Von("zelto:importiert");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]["meldungen"].size(), namen.size());
    for (size_t i = 0; i < namen.size(); ++i) {
      const std::string& n = namen[i];
      SCOPED_TRACE(n);
      EXPECT_FALSE(fs::exists(W() / n));
      if (runde == 1) {
        EXPECT_EQ(lesen(W() / "importiert" / n), PDF + Format("1-%d", i));
        continue;
      }
      const auto punkt = n.rfind('.');
      const std::string zweiter = n.substr(0, punkt) + " (2)" + n.substr(punkt);
      if (i % 2 == 0) {
        EXPECT_EQ(lesen(W() / "nicht importiert" / n), "kein PDF " + n);
        EXPECT_NE(lesen(W() / "nicht importiert" / (n + ".grund.txt")).find("\r\n"), std::string::npos);
      } else {
        EXPECT_EQ(lesen(W() / "importiert" / zweiter), PDF + Format("2-%d", i));
      }
    }
  }
  EXPECT_EQ(anzahl(app, "vorgang"), static_cast<int64_t>(namen.size() + namen.size() / 2));
  std::map<std::string, int> genannt;
  for (const auto& e : protokollVon(app, "ordner_import")) ++genannt[e.Details.value("datei", "")];
  for (const auto& n : namen) EXPECT_EQ(genannt[n], 2) << n;
  // Nothing was moved anywhere outside the folder.
  std::set<std::string> oben;
  for (const auto& d : fs::directory_iterator(W())) oben.insert(d.path().filename().string());
  EXPECT_EQ(oben, (std::set<std::string>{"importiert", "nicht importiert", ".zelto-ansprueche"}));
}

// Names in another encoding (Latin-1 from an old scanner, any bytes Linux
// allows): a PDF is imported and its audit entry keeps the exact name; a
// foreign file is announced once, also across starts; a data folder whose
// path is no UTF-8 imports as well.
TEST_F(OrdnerTest, NamenInJederKodierung) {
  const std::string latin1 = "Rechnung-M\xfcller.pdf", roh = "\xff\xfe-ungueltig.pdf";
  alt(latin1, PDF + "1");
  alt(roh, PDF + "2");
  alt("b-danach.pdf", PDF + "3");
  alt("notiz-\xe4.txt", "Text");
  alt("notiz.txt", "Text 2");
  for (int start = 0; start < 2; ++start) {
    App app;
    app.starten();
    Mitschnitt m(app);
    for (int i = 0; i < 2; ++i) app.ordnerEinlesen(W().string());
    if (start == 0) {
      EXPECT_EQ(anzahl(app, "vorgang"), 3);
      EXPECT_TRUE(fs::exists(W() / "importiert" / latin1));
      EXPECT_TRUE(fs::exists(W() / "importiert" / roh));
      std::set<std::string> original;
      for (const auto& e : protokollVon(app, "ordner_import"))
        if (e.Details.contains("dateiOriginal")) original.insert(BytesAusText(e.Details["dateiOriginal"].get<std::string>()));
      EXPECT_EQ(original, (std::set<std::string>{latin1, roh, "notiz-\xe4.txt"}));
      EXPECT_TRUE(fs::exists(wurzel / "ordner-gemeldet.json"));
    } else {
      EXPECT_TRUE(m.Von("zelto:importiert").empty()) << "announced again";
    }
  }

  setenv("LOCALAPPDATA", (t.pfad / "lokal-\xe9t\xe9").c_str(), 1);
  App b;
  b.starten();
  alt("c-\xe9.pdf", PDF + "4");
  for (int i = 0; i < 2; ++i) b.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(b, "vorgang"), 1);
  EXPECT_TRUE(fs::exists(W() / "importiert" / "c-\xe9.pdf"));
}

// A claim has a way out. A record another data area began and did not finish
// (that data area not running the import: its lock is free) keeps the file
// for a bounded time and says until when; after that the next data area
// takes it over, once, with the reason in the message and the audit entry
// and the old record kept aside. A record that cannot be read (empty,
// garbage, a folder, a FIFO, a link) is no claim; a finished one naming a
// case its data area of this machine does not hold neither. A hard link of
// an imported file is no re-take.
TEST_F(OrdnerTest, AnspruchMitAusweg) {
  std::string datenA;
  {
    App a;
    a.starten();
    datenA = a.stand()->orte.Daten;
  }
  const anspruch::Bereich bereichA = anspruch::BereichVon(datenA, "Firma A");
  const fs::path buch = W() / anspruch::Ordnername;
  fs::create_directories(buch);
  auto shaVon = [](const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    auto sha = anspruch::Pruefsumme(fd, static_cast<int64_t>(fs::file_size(p)));
    ::close(fd);
    return sha.value();
  };
  auto vermerk = [&](const std::string& name, int64_t vorgangId, int64_t alter) {
    fs::path p = alt(name, PDF + name);
    Json j{{"bereich", bereichA.kennung}, {"name", bereichA.name}, {"datenordner", bereichA.ordner},
           {"sha256", shaVon(p)},         {"datei", name},         {"seit", ::time(nullptr) - alter}};
    if (vorgangId != 0) j["vorgangId"] = vorgangId;
    schreiben(buch / (shaVon(p) + ".json"), j.dump());
    return buch / (shaVon(p) + ".json");
  };
  vermerk("offen-alt.pdf", 0, 2 * anspruch::UebernahmeNachSekunden);
  vermerk("offen-jung.pdf", 0, 60);
  vermerk("gefaelscht.pdf", 4711, 60);
  schreiben(vermerk("leer.pdf", 0, 0), "");
  schreiben(vermerk("muell.pdf", 0, 0), "{\"bereich\": 4294967297}");
  fs::path ordner = vermerk("ordner.pdf", 0, 0);
  fs::remove(ordner);
  fs::create_directories(ordner / "drin");
  fs::path fifo = vermerk("fifo.pdf", 0, 0);
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::path verweis = vermerk("verweis.pdf", 0, 0);
  fs::remove(verweis);
  fs::create_symlink("/dev/zero", verweis);

  setenv("LOCALAPPDATA", (t.pfad / "lokal2").c_str(), 1);
  App b;
  b.starten();
  Mitschnitt m(b);
  for (int i = 0; i < 2; ++i) b.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(b, "vorgang"), 7);
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  std::map<std::string, std::string> texte;
  for (const auto& ml : e[0]["meldungen"]) texte[ml["datei"]] = ml["text"];
  ASSERT_EQ(texte.size(), 8u);
  for (const auto& [datei, text] : texte) {
    SCOPED_TRACE(datei);
    if (datei == "offen-jung.pdf") {
      EXPECT_TRUE(fs::exists(W() / datei));
      EXPECT_NE(text.find("übernimmt dieser Datenbereich die Datei"), std::string::npos) << text;
      continue;
    }
    EXPECT_TRUE(fs::exists(W() / "importiert" / datei));
    EXPECT_NE(text.find("Dieser Datenbereich hat die Datei deshalb übernommen"), std::string::npos) << text;
    EXPECT_NE(text.find("abgeloest"), std::string::npos) << text;
  }
  EXPECT_NE(texte["gefaelscht.pdf"].find("Vorgang 4711"), std::string::npos);
  EXPECT_NE(texte["offen-alt.pdf"].find("\"Firma A\""), std::string::npos);
  int uebernommen = 0;
  for (const auto& x : protokollVon(b, "ordner_import")) uebernommen += x.Details.contains("uebernommen");
  EXPECT_EQ(uebernommen, 7);
  EXPECT_EQ(std::distance(fs::directory_iterator(buch / anspruch::AbgeloestOrdner), fs::directory_iterator()), 7);
  EXPECT_TRUE(fs::is_directory(buch / anspruch::AbgeloestOrdner / (shaVon(W() / "importiert" / "ordner.pdf") + ".1.json") / "drin"));

  // Once: the next scans take nothing again and audit nothing more.
  for (int i = 0; i < 2; ++i) b.ordnerEinlesen(W().string());
  EXPECT_EQ(anzahl(b, "vorgang"), 7);
  EXPECT_EQ(protokollVon(b, "ordner_import").size(), 8u);

  // A hard link of an imported file dropped again: a known content, not a
  // re-take of an interrupted import.
  ASSERT_EQ(::link((W() / "importiert" / "leer.pdf").c_str(), (W() / "link.pdf").c_str()), 0);
  altern(W() / "link.pdf");
  Mitschnitt m2(b);
  for (int i = 0; i < 2; ++i) b.ordnerEinlesen(W().string());
  auto e2 = m2.Von("zelto:importiert");
  ASSERT_EQ(e2.size(), 1u);
  const std::string link = e2[0]["meldungen"][0]["text"];
  EXPECT_EQ(link.find("Unterbrechung"), std::string::npos) << link;
  EXPECT_EQ(anzahl(b, "vorgang"), 7);
}

// Finished records long past whose file has left the folder are removed
// when the loop starts; young ones, unfinished ones and those whose file is
// still there stay.
TEST_F(OrdnerTest, AlteFertigeVermerkeGehen) {
  const fs::path buch = W() / anspruch::Ordnername;
  fs::create_directories(buch);
  schreiben(W() / "noch-da.pdf", "x");
  struct stat da {};
  ASSERT_EQ(::stat((W() / "noch-da.pdf").c_str(), &da), 0);
  auto vermerk = [&](const std::string& sha, const std::string& datei, int64_t vorgangId, int tage, uint64_t ino) {
    Json j{{"bereich", "b"}, {"name", "B"}, {"datenordner", "/x"}, {"sha256", sha}, {"datei", datei}, {"knoten", ino}};
    if (vorgangId) j["vorgangId"] = vorgangId;
    fs::path p = buch / (sha + ".json");
    schreiben(p, j.dump());
    altern(p, std::chrono::hours(24 * tage));
    return p;
  };
  fs::path alt = vermerk("a", "weg.pdf", 1, 200, 1);
  fs::path jung = vermerk("b", "weg.pdf", 2, 10, 1);
  fs::path offen = vermerk("c", "weg.pdf", 0, 200, 1);
  fs::path da2 = vermerk("d", "noch-da.pdf", 3, 200, static_cast<uint64_t>(da.st_ino));
  anspruch::Aufraeumen(W().string());
  EXPECT_FALSE(fs::exists(alt));
  EXPECT_TRUE(fs::exists(jung));
  EXPECT_TRUE(fs::exists(offen));
  EXPECT_TRUE(fs::exists(da2));
}

TEST(Verschieben, ErsetztNieUndFolgtKeinemVerweis) {
  store::test::TempOrdner t;
  fs::path q = t.pfad / "q";
  schreiben(q / "r.pdf", "1");
  auto erstes = dateien::Verschieben((q / "r.pdf").string(), (t.pfad / "neu" / "tief").string());
  ASSERT_TRUE(erstes) << erstes.error().Text();
  EXPECT_EQ(*erstes, (t.pfad / "neu" / "tief" / "r.pdf").string());
  schreiben(q / "r.pdf", "2");
  schreiben(q / "ohne", "3");
  EXPECT_EQ(*dateien::Verschieben((q / "r.pdf").string(), (t.pfad / "neu" / "tief").string()),
            (t.pfad / "neu" / "tief" / "r (2).pdf").string());
  EXPECT_EQ(lesen(t.pfad / "neu" / "tief" / "r.pdf"), "1");
  schreiben(t.pfad / "neu" / "tief" / "ohne", "alt");
  EXPECT_EQ(*dateien::Verschieben((q / "ohne").string(), (t.pfad / "neu" / "tief").string()),
            (t.pfad / "neu" / "tief" / "ohne (2)").string());

  // A dangling link occupies its name as well.
  fs::create_symlink(t.pfad / "nirgends", t.pfad / "neu" / "x.pdf");
  schreiben(q / "x.pdf", "4");
  EXPECT_EQ(*dateien::Verschieben((q / "x.pdf").string(), (t.pfad / "neu").string()),
            (t.pfad / "neu" / "x (2).pdf").string());

  // A target folder that is a link is refused.
  fs::create_directories(t.pfad / "anderswo");
  fs::create_symlink(t.pfad / "anderswo", t.pfad / "verweis");
  schreiben(q / "y.pdf", "5");
  auto v = dateien::Verschieben((q / "y.pdf").string(), (t.pfad / "verweis").string());
  ASSERT_FALSE(v);
  EXPECT_TRUE(fs::is_empty(t.pfad / "anderswo"));

  // 999 names taken.
  fs::create_directories(t.pfad / "voll");
  schreiben(t.pfad / "voll" / "z.pdf", "");
  for (int n = 2; n <= 999; ++n) schreiben(t.pfad / "voll" / Format("z (%d).pdf", n), "");
  schreiben(q / "z.pdf", "6");
  EXPECT_EQ(dateien::Verschieben((q / "z.pdf").string(), (t.pfad / "voll").string()).error().Text(),
            "zu viele gleichnamige Dateien");
}

// --- through the loopback bridge: what a page subscribed to the event stream sees

TEST_F(OrdnerTest, SchleifeEndeZuEndeUeberDieBruecke) {
  App app;
  app.starten();
  Mitschnitt m(app);
  eingebettet::Dateien frontend = {{"index.html", "<!doctype html>"}};
  plattform::Bruecke bruecke(app, app.Ereignisse(), app.AssetQuelle(), frontend);
  auto zeile = bruecke.Starten();
  ASSERT_TRUE(zeile) << zeile.error().Text();
  std::thread server([&] { bruecke.Warten(); });
  struct Ende {
    plattform::Bruecke& b;
    std::thread& s;
    ~Ende() {
      b.Stoppen();
      s.join();
    }
  } ende{bruecke, server};
  std::string host = Format("127.0.0.1:%d", bruecke.Port());

  Verbindung strom(bruecke.Port());
  ASSERT_TRUE(strom.Verbunden());
  strom.Senden(Format("GET /ereignisse?token=%s HTTP/1.1\r\nHost: %s\r\n\r\n", bruecke.Token(), host));
  ASSERT_TRUE(strom.LesenBis("\r\n\r\n", 3s)) << strom.puffer;

  // Just written by a scanner, then left alone; the loop starts. (Written
  // while the loop runs, the two files could fall on different ticks.)
  auto beginn = std::chrono::steady_clock::now();
  schreiben(W() / "scan.pdf", PDF);
  schreiben(W() / "brief.pdf", "Sehr geehrte Damen und Herren");
  auto r =
      rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", true}, {"ordner", W().string()}}}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(app.ordnerLaeuft(), W().string());
  // Seen at once, too young to be taken; taken unchanged by the next tick.
  ASSERT_TRUE(strom.LesenBis("event: zelto:importiert", 8s)) << strom.puffer;
  auto dauer = std::chrono::steady_clock::now() - beginn;
  EXPECT_GE(dauer, 3s);
  EXPECT_LT(dauer, 8s);
  // Other events (the database check after the start) may have come first.
  strom.puffer.erase(0, strom.puffer.find("event: zelto:importiert"));
  ASSERT_TRUE(strom.LesenBis("\n\n", 1s));
  auto datenAb = strom.puffer.find("data: ");
  ASSERT_NE(datenAb, std::string::npos);
  auto daten = Json::parse(strom.puffer.substr(datenAb + 6, strom.puffer.find('\n', datenAb) - datenAb - 6));
  EXPECT_EQ(daten["weg"], "ordner");
  ASSERT_EQ(daten["meldungen"].size(), 2u);
  EXPECT_EQ(daten["meldungen"][1]["datei"], "scan.pdf");
  EXPECT_TRUE(daten["meldungen"][1]["neu"]);

  EXPECT_TRUE(fs::exists(W() / "importiert" / "scan.pdf"));
  EXPECT_FALSE(fs::exists(W() / "scan.pdf"));
  EXPECT_TRUE(fs::exists(W() / "nicht importiert" / "brief.pdf"));
  EXPECT_EQ(lesen(W() / "nicht importiert" / "brief.pdf.grund.txt"), "Die Datei ist keine PDF-Datei.\r\n");
  EXPECT_EQ(anzahl(app, "archiv_datei"), 1);
  EXPECT_EQ(vermerke(app).size(), 2u);
  EXPECT_EQ(m.Von("zelto:importiert").size(), 1u);

  // The original through the bridge's asset path.
  int64_t id = daten["meldungen"][1]["vorgangId"];
  for (const char* methode : {"GET", "POST"}) {
    Verbindung v(bruecke.Port());
    v.Senden(Format("%s /original/%d?token=%s HTTP/1.1\r\nHost: %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                    methode, id, bruecke.Token(), host));
    v.LesenBis("\x01", 3s);  // to the end of the connection
    if (std::string(methode) == "GET") {
      EXPECT_TRUE(v.puffer.starts_with("HTTP/1.1 200")) << v.puffer.substr(0, 200);
      EXPECT_NE(v.puffer.find("Cache-Control: no-store\r\n"), std::string::npos);
      EXPECT_TRUE(v.puffer.ends_with("\r\n\r\n" + PDF));
    } else {
      EXPECT_FALSE(v.puffer.starts_with("HTTP/1.1 200")) << v.puffer.substr(0, 200);
    }
  }

  {
    Verbindung v(bruecke.Port());
    v.Senden(Format("GET /original/%d HTTP/1.1\r\nHost: %s\r\nX-Zelto-Token: %s\r\nRange: bytes=0-4\r\n"
                    "Connection: close\r\n\r\n",
                    id, host, bruecke.Token()));
    v.LesenBis("\x01", 3s);
    EXPECT_TRUE(v.puffer.starts_with("HTTP/1.1 206")) << v.puffer.substr(0, 200);
    EXPECT_TRUE(v.puffer.ends_with("\r\n\r\n%PDF-")) << v.puffer;
  }

  // A new folder: the old loop stops and the new folder is scanned at once
  // (and taken at the tick after).
  fs::path w2 = t.pfad / "zweiter";
  schreiben(w2 / "alt.pdf", PDF + "2");
  altern(w2 / "alt.pdf");
  ASSERT_TRUE(
      rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", true}, {"ordner", w2.string()}}})));
  EXPECT_TRUE(m.Warten("zelto:importiert", 2, 7s));
  EXPECT_EQ(app.ordnerLaeuft(), w2.string());

  // A tenant switch stops it before the database goes; the new tenant has no
  // watched folder.
  ASSERT_TRUE(rufe(app, "MandantAnlegen", Json::array({"Zwei"})));
  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({2})));
  EXPECT_EQ(app.ordnerLaeuft(), std::nullopt);
  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({1})));
  EXPECT_EQ(app.ordnerLaeuft(), w2.string()) << "back at the first tenant its setting applies again";
  ASSERT_TRUE(
      rufe(app, "ImportEinstellungSpeichern", Json::array({Json{{"ordnerAktiv", false}, {"ordner", w2.string()}}})));
  EXPECT_EQ(app.ordnerLaeuft(), std::nullopt);
}

}  // namespace
}  // namespace zelto::app
