// Import through the file dialog and by drop, the case list and view, opening
// the original, and the asset paths.
#include <unistd.h>

#include "app/testhilfe.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "plattform/skript_dialoge.h"

namespace zelto::app {
namespace {

using namespace test;

// Brings PDFs into a fresh data folder by dialog, by drop and by direct call, then reads the
// results back through the bound methods, the recorded events and the asset paths. Each test
// starts its own App, so case numbers begin at 1 and follow the order of import; many expectations
// rest on that. Dialogs are scripted and the opener is replaced by a function that only records,
// so no test waits for a user or starts a viewer.
class ImportTest : public AppFixture {};

TEST_F(ImportTest, OhneDatenbankNichts) {
  App app;
  // Attached before the drop, so that an event sent during it would be recorded.
  Mitschnitt m(app);
  schreiben(t.pfad / "a.pdf", PDF);
  app.dateienAbgelegt(0, 0, {(t.pfad / "a.pdf").string()});
  EXPECT_TRUE(m.Alle().empty()) << "a drop without a database does nothing at all";
  for (const char* name : {"PDFImportieren", "VorgaengeListe"})
    EXPECT_TRUE(rufe(app, name).error().Ist(ErrNichtBereit)) << name;
  for (const char* name : {"VorgangLaden", "OriginalOeffnen"})
    EXPECT_TRUE(rufe(app, name, Json::array({1})).error().Ist(ErrNichtBereit)) << name;
  // An asset request has no error object to return, so a missing database looks like an unknown
  // path.
  EXPECT_EQ(app.Asset("GET", "/original/1").status, 404);
}

TEST_F(ImportTest, DialogImportListeUndAnsicht) {
  App app;
  app.starten();
  schreiben(t.pfad / "ein" / "a.pdf", PDF);
  // One byte more makes this a different file with a case of its own. The copy below has the bytes
  // of a.pdf under another name and must lead back to case 1.
  schreiben(t.pfad / "ein" / "b.pdf", PDF + "b");
  schreiben(t.pfad / "ein" / "kopie von a.pdf", PDF);
  schreiben(t.pfad / "ein" / "text.pdf", "kein PDF");
  // One answer for each dialog in turn: four files for the first import, then an empty string,
  // which stands for a cancelled dialog.
  plattform::SkriptDialoge dialoge(
      {std::vector<std::string>{(t.pfad / "ein" / "a.pdf").string(), (t.pfad / "ein" / "b.pdf").string(),
                                (t.pfad / "ein" / "kopie von a.pdf").string(), (t.pfad / "ein" / "text.pdf").string()},
       std::string()});
  app.SetzeDialoge(&dialoge);

  // The answers keep the order of the selection. A file already known counts as ok but not new and
  // names the existing case; a refused file carries no case id.
  auto r = rufe(app, "PDFImportieren");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(*r, Json::parse(R"([
    {"datei":"a.pdf","ok":true,"neu":true,"vorgangId":1,"text":"Unverändert archiviert als Vorgang 1."},
    {"datei":"b.pdf","ok":true,"neu":true,"vorgangId":2,"text":"Unverändert archiviert als Vorgang 2."},
    {"datei":"kopie von a.pdf","ok":true,"neu":false,"vorgangId":1,
     "text":"Diese Datei wurde bereits importiert (Vorgang 1). Es wurde kein zweiter Vorgang angelegt."},
    {"datei":"text.pdf","ok":false,"neu":false,"text":"Die Datei ist keine PDF-Datei."}])"));
  EXPECT_EQ(*rufe(app, "PDFImportieren"), Json::array()) << "cancelled";

  // Two cases from four files, the newest first, so case 2 stands at index 0.
  auto liste = *rufe(app, "VorgaengeListe", Json::array({"", ""}));
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0]["id"], 2);
  EXPECT_EQ(liste[1]["original"]["originalname"], "a.pdf");
  // The search finds b.pdf although the term is in upper case.
  EXPECT_EQ(rufe(app, "VorgaengeListe", Json::array({"B.PDF", ""}))->size(), 1u);
  // The third argument limits the number of cases: 1 leaves only the newest, 0 means no limit and
  // gives both.
  auto neueste = *rufe(app, "VorgaengeListe", Json::array({"", "", 1}));
  ASSERT_EQ(neueste.size(), 1u);
  EXPECT_EQ(neueste[0]["id"], 2);
  EXPECT_EQ(rufe(app, "VorgaengeListe", Json::array({"", "", 0}))->size(), 2u);
  EXPECT_EQ(*rufe(app, "VorgaengeSummen", Json::array({"", ""})), Json::parse(R"({"anzahl":2,"brutto":[]})"));
  // The second argument may be left out, but one of the wrong type is refused, as the next two
  // calls show.
  EXPECT_EQ((*rufe(app, "VorgaengeSummen", Json::array({"B.PDF"})))["anzahl"], 1);
  EXPECT_EQ(rufe(app, "VorgaengeSummen", Json::array({1, ""})).error().Text(),
            "Ungültige Angaben beim Aufruf von VorgaengeSummen.");
  EXPECT_FALSE(rufe(app, "VorgaengeSummen", Json::array({"", true})));

  auto ansicht = rufe(app, "VorgangLaden", Json::array({1}));
  ASSERT_TRUE(ansicht) << ansicht.error().Text();
  EXPECT_EQ((*ansicht)["vorgang"]["status"], "importiert");
  // The log is newest first as well: the copy recognised later stands before the creation of case
  // 1.
  std::vector<std::string> aktionen;
  for (const auto& e : (*ansicht)["protokoll"]) aktionen.push_back(e["aktion"]);
  EXPECT_EQ(aktionen, (std::vector<std::string>{"reimport_erkannt", "vorgang_angelegt"}));
  EXPECT_EQ(rufe(app, "VorgangLaden", Json::array({9})).error().Text(), "Vorgang nicht gefunden");
}

TEST_F(ImportTest, AblegenMeldetJedeDatei) {
  App app;
  app.starten();
  Mitschnitt m(app);
  fs::path d = t.pfad / "ablage";
  fs::create_directories(d / "Ordner");
  schreiben(d / "eins.pdf", PDF);
  schreiben(d / "ZWEI.PDF", PDF + "2");
  // Real PDF content without the extension. A drop goes by the extension, in upper or lower case,
  // so this file is refused while ZWEI.PDF is taken.
  schreiben(d / "ohne_endung", PDF);
  app.dateienAbgelegt(10, 20,
                      {(d / "eins.pdf").string(), (d / "Ordner").string(), (d / "fehlt.pdf").string(),
                       (d / "ohne_endung").string(), (d / "ZWEI.PDF").string()});
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]["weg"], "ablegen");
  const Json& ml = e[0]["meldungen"];
  // Five paths give four messages: the missing file gets none. The refused ones come first, then
  // the imported ones, so the order differs from that of the drop.
  ASSERT_EQ(ml.size(), 4u) << ml.dump();
  EXPECT_EQ(ml[0]["datei"], "Ordner");
  EXPECT_EQ(ml[0]["text"], "Ordner können nicht abgelegt werden – bitte die PDF-Dateien selbst ziehen.");
  EXPECT_EQ(ml[1]["datei"], "ohne_endung");
  EXPECT_EQ(ml[1]["text"], "Keine PDF-Datei – nicht importiert.");
  EXPECT_FALSE(ml[1]["ok"]);
  EXPECT_EQ(ml[2]["datei"], "eins.pdf");
  EXPECT_EQ(ml[3]["datei"], "ZWEI.PDF");
  EXPECT_TRUE(ml[3]["neu"]);

  // Everything refused: the event still tells the page.
  app.dateienAbgelegt(0, 0, {(d / "Ordner").string()});
  ASSERT_EQ(m.Von("zelto:importiert").size(), 2u);

  // On the check page nothing is imported; the check reports by its own event.
  rufe(app, "AblageZielSetzen", Json::array({"pruefen"}));
  schreiben(d / "drei.pdf", PDF + "3");
  app.dateienAbgelegt(0, 0, {(d / "drei.pdf").string(), (d / "eins.pdf").string()});
  auto g = m.Von("zelto:datei-geprueft");
  // Two files were dropped but only the first is checked: one event says that it is running, the
  // other brings the report.
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0], (Json{{"laeuft", true}, {"datei", "drei.pdf"}}));
  EXPECT_EQ(g[1]["bericht"]["status"], "fehlgeschlagen") << "no checker here: the report says so";
  // Still the two cases from the first drop: a checked file is not archived.
  EXPECT_EQ(anzahl(app, "vorgang"), 2);
  EXPECT_EQ(m.Von("zelto:importiert").size(), 2u);

  // This value leaves the target empty, and a drop imports again. The file that was only checked
  // before now becomes the third case.
  rufe(app, "AblageZielSetzen", Json::array({"neu"}));
  EXPECT_EQ(app.ablageZiel(), "");
  app.dateienAbgelegt(0, 0, {(d / "drei.pdf").string()});
  EXPECT_EQ(anzahl(app, "vorgang"), 3);
}

// A PDF too large to check is refused on the dialog's and the drop's road as
// the watched folder refuses it: nothing archived, the same sentence.
TEST_F(ImportTest, ZuGrossZumPruefenAufJedemWeg) {
  App app;
  app.starten();
  Mitschnitt m(app);
  const std::string kopf(pdfwerk::test::kObjektstromKopf);
  // 40 << 20 is 41,943,040 spaces, which Flate packs into a small file. What is too large is the
  // unpacked stream, not the file on disk.
  schreiben(t.pfad / "gross.pdf",
            pdfwerk::test::ObjektstromPDF(pdfwerk::Flate(kopf + std::string(size_t{40} << 20, ' '))));
  plattform::SkriptDialoge dialoge({std::vector<std::string>{(t.pfad / "gross.pdf").string()}});
  app.SetzeDialoge(&dialoge);
  auto r = rufe(app, "PDFImportieren");
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0]["ok"], false);
  // Only the start and the end of the sentence are compared; the text in the brackets is left
  // open.
  EXPECT_TRUE((*r)[0]["text"].get<std::string>().starts_with("Die Datei ist zu groß, um sie zu prüfen (")) << *r;
  EXPECT_TRUE((*r)[0]["text"].get<std::string>().ends_with("). Sie wurde nicht importiert.")) << *r;
  app.dateienAbgelegt(0, 0, {(t.pfad / "gross.pdf").string()});
  auto e = m.Von("zelto:importiert");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]["meldungen"][0]["text"], (*r)[0]["text"]);
  EXPECT_EQ(anzahl(app, "vorgang"), 0);
}

TEST_F(ImportTest, AssetPfade) {
  App app;
  app.starten();
  schreiben(t.pfad / "a.pdf", PDF);
  schreiben(t.pfad / "b.pdf", PDF + "b");
  ASSERT_TRUE(app.importieren({(t.pfad / "a.pdf").string(), (t.pfad / "b.pdf").string()})[1].OK);
  // An XML output of case 1 and a hybrid of case 1 whose file case 2 must not reach.
  auto s = app.stand();
  // The file enters the archive inside a transaction, and its id links the output row below to it.
  auto xml = store::InTransaktion(*s->db->DB, [&](store::Transaktion& tx) {
    return s->archiv->AufnehmenDaten(tx, "r.xml", "<?xml version=\"1.0\"?><r/>");
  });
  ASSERT_TRUE(xml);
  auto& db = *s->db->DB;
  // The release is written directly into the table, which spares the whole road to it. The printf
  // fills the digest column with 64 zeros to give it the length of a real one.
  ASSERT_TRUE(db.Exec("INSERT INTO freigabe (id, vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, "
                      "partner_stand, bestaetigt, sha256) VALUES (1, 1, 1, 't', 'ausgang', 'beide', '{}', '{}', "
                      "'{}', '[]', printf('%064d', 0))"));
  ASSERT_TRUE(db.Exec("INSERT INTO ausgabe VALUES (1, 1, 1, 't', 'xml', 'X', '', 'R_XML.xml', ?, 'v', '{}')",
                      xml->datei.ID));

  // One request and its expected answer; the media type is compared only for status 200.
  struct Fall {
    std::string methode, pfad;
    int status;
    std::string typ;
  };
  // A query is ignored and %31 is decoded to 1, while %zz is no valid escape. Other methods than
  // GET and HEAD, extra or missing segments and ids that are not found all end in 404, as does the
  // output of case 1 asked for under case 2.
  const std::vector<Fall> faelle = {
      {"GET", "/original/1", 200, "application/pdf"},
      {"HEAD", "/original/1", 200, "application/pdf"},
      {"GET", "/original/2?t=1", 200, "application/pdf"},
      {"GET", "/original/%31", 200, "application/pdf"},
      {"POST", "/original/1", 404, ""},
      {"PUT", "/ausgabe/1/1", 404, ""},
      {"GET", "/original/1/x", 404, ""},
      {"GET", "/original/", 404, ""},
      {"GET", "/original/abc", 404, ""},
      {"GET", "/original/99", 404, ""},
      {"GET", "/original/-1", 404, ""},
      {"GET", "/original/%zz", 404, ""},
      {"GET", "/ausgabe/1/1", 200, "application/xml"},
      {"GET", "/ausgabe/2/1", 404, ""},
      {"GET", "/ausgabe/1", 404, ""},
      {"GET", "/ausgabe/1/1/2", 404, ""},
      {"GET", "/ausgabe/1/9", 404, ""},
      {"GET", "/index.html", 404, ""},
  };
  for (const auto& f : faelle) {
    auto a = app.Asset(f.methode, f.pfad);
    EXPECT_EQ(a.status, f.status) << f.methode << " " << f.pfad;
    // Expected on refusals too, unlike the cache header, which is checked only on served files.
    EXPECT_EQ(a.kopf["X-Content-Type-Options"], "nosniff") << f.pfad;
    if (f.status == 200) {
      EXPECT_EQ(a.medientyp, f.typ) << f.pfad;
      EXPECT_EQ(a.kopf["Cache-Control"], "no-store") << f.pfad;
    } else {
      EXPECT_EQ(a.inhalt, "404 page not found\n") << f.pfad;
    }
  }
  // Files come from the disk, verified once per change of the file.
  auto inhalt = [](const plattform::AssetAntwort& a) {
    if (!a.datei) return std::string("(keine Datei)");
    std::string aus(a.datei->groesse, '\0');
    EXPECT_EQ(::pread(a.datei->fd, aus.data(), aus.size(), 0), static_cast<ssize_t>(aus.size()));
    return aus;
  };
  EXPECT_EQ(inhalt(app.Asset("GET", "/original/1")), PDF);
  EXPECT_EQ(inhalt(app.Asset("GET", "/ausgabe/1/1")), "<?xml version=\"1.0\"?><r/>");

  // A file changed in the archive is never served.
  auto v = *s->vorgang->Laden(1);
  fs::path archiviert = s->archiv->Pfad(v.Original);
  // Adds the write permission first, so that the overwrite does not depend on the rights the
  // archive gave the file.
  fs::permissions(archiviert, fs::perms::owner_write, fs::perm_options::add);
  schreiben(archiviert, PDF + "verändert");
  // The same path was served a moment ago, so an earlier successful check must not count once the
  // file has changed. The case still exists, hence 500 and not 404.
  auto a = app.Asset("GET", "/original/1");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.inhalt, "Original nicht lesbar\n");
}

TEST_F(ImportTest, OriginalOeffnenZeigtEineKopie) {
  App app;
  app.starten();
  std::vector<std::string> geoeffnet;
  // Takes the place of the desktop's opener: it notes the path and reports success.
  app.SetzeDateiOeffnen([&](const std::string& p) -> Ergebnis<> {
    geoeffnet.push_back(p);
    return {};
  });
  schreiben(t.pfad / "Rechnung März.pdf", PDF);
  // Without an extension, which the direct import accepts, unlike a drop. The copy for viewing
  // gets .pdf added: "scan" of case 2 becomes "Vorgang-2_scan.pdf".
  schreiben(t.pfad / "scan", PDF + "s");
  app.importieren({(t.pfad / "Rechnung März.pdf").string(), (t.pfad / "scan").string()});
  ASSERT_TRUE(rufe(app, "OriginalOeffnen", Json::array({1})));
  ASSERT_TRUE(rufe(app, "OriginalOeffnen", Json::array({1}))) << "a second call overwrites the copy";
  ASSERT_TRUE(rufe(app, "OriginalOeffnen", Json::array({2})));
  fs::path ansicht = fs::path(app.stand()->orte.Temp) / "ansicht";
  ASSERT_EQ(geoeffnet.size(), 3u);
  EXPECT_EQ(geoeffnet[0], (ansicht / "Vorgang-1_Rechnung März.pdf").string());
  EXPECT_EQ(geoeffnet[2], (ansicht / "Vorgang-2_scan.pdf").string());
  // The viewer gets a copy in the temp folder, not the archived file, and its bytes must equal the
  // original's.
  EXPECT_EQ(lesen(geoeffnet[0]), PDF);
  EXPECT_EQ(rufe(app, "OriginalOeffnen", Json::array({7})).error().Text(), "Vorgang nicht gefunden");
}

}  // namespace
}  // namespace zelto::app
