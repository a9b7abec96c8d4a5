// The check page's back end: which files are checked at all, the report
// without a checker, the check state it leaves behind for saving and
// converting, and a drop on the check page.
#include <sys/stat.h>
#include <unistd.h>

#include "app/testhilfe.h"
#include "internal/basis/format.h"
#include "internal/basis/testdaten.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "plattform/skript_dialoge.h"

namespace zelto::app {
namespace {

using namespace test;

// Input files go into the subfolder "ein", apart from what the tests save beside it; the drop test
// also uses that subfolder itself as the folder to be refused.
class PruefenTest : public AppFixture {
 protected:
  // A file of exactly `groesse` bytes beginning like a PDF (sparse, so large
  // sizes cost nothing).
  fs::path datei(const std::string& name, int64_t groesse) {
    fs::path p = t.pfad / "ein" / name;
    schreiben(p, PDF);
    // Cuts or extends the file to the exact size; the added part reads as zero bytes.
    fs::resize_file(p, static_cast<uintmax_t>(groesse));
    return p;
  }
};

// A refused conversion names each PDF/A rule with what it is about in
// German: the report's title where its table explains the rule, else the
// part of PDF/A it belongs to; never the bare number twice.
TEST(PDFAVerstoesse, RegelnMitDeutscherErklaerung) {
  // Builds one failed rule as it stands in the checker's report text, starting with the separator
  // the production code defines. Each piece ends in a comma and a blank, so that several can be
  // joined.
  auto zusicherung = [](std::string_view klausel, std::string_view meldung) {
    return Format(
        "%snorm=ISO 19005-3:2012, clause=%s, testNumber=1], status=failed, "
        "message=%s, location=Location [level=CosDocument, context=root], locationContext=null, errorMessage=x], ",
        pruefbericht::Trenner, klausel, meldung);
  };
  validator::Antwort a;
  a.MustangReport = "<validation><pdf>ValidationResult [flavour=3B, totalAssertions=2, assertions=[" +
                    zusicherung("6.1.3", "The file trailer dictionary shall contain the ID keyword") +
                    zusicherung("6.2.2", "Content streams shall not contain any operators not defined") +
                    "], isCompliant=false]<summary status=\"invalid\"/></pdf></validation>";
  validator::Ergebnis e;
  e.Antwort = a;
  const auto v = App::pdfaVerstoesse(e);
  // Both rules must appear, in the order of the report: 6.1.3 has an explanation of its own, 6.2.2
  // has none and falls back to the name of its area.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], "Regel 6.1.3 – Datei-Kennung (ID) im PDF fehlt");
  EXPECT_EQ(v[1], "Regel 6.2.2 – eine Anforderung im Bereich „Grafik, Farbe und Schriften“");
}

TEST_F(PruefenTest, WelcheDateienGeprueftWerden) {
  App app;
  // The folder is named like a PDF so that its extension alone would let it pass. Creating it also
  // creates "ein", which the FIFO below needs.
  fs::create_directories(t.pfad / "ein" / "ordner.pdf");
  // A FIFO never reaches end of file: had it been opened, the test would hang.
  ASSERT_EQ(::mkfifo((t.pfad / "ein" / "rohr.txt").c_str(), 0600), 0);
  // The limit is 50 × 1024 × 1024 = 52,428,800 bytes: grenze.pdf has exactly that and is checked,
  // gross.pdf has one byte more and is refused. A name ending in a dot has no usable extension,
  // and upper-case XML counts like lower case. RECHNUNG.XML has to stay the last accepted entry,
  // because the end of the test expects its report.
  struct Fall {
    fs::path pfad;
    std::string fehler;  // "" = checked
  } faelle[] = {
      {t.pfad / "ein" / "ordner.pdf", "Bitte eine Datei wählen, keinen Ordner."},
      {t.pfad / "ein" / "rohr.txt",
       "Geprüft werden PDF-Dateien (ZUGFeRD/Factur-X) und XML-Dateien (XRechnung, CII, UBL)."},
      {datei("ohne.endung.", 10), "Geprüft werden PDF-Dateien (ZUGFeRD/Factur-X) und XML-Dateien (XRechnung, CII, UBL)."},
      {datei("gross.pdf", 52'428'801), "Die Datei ist größer als 50 MB."},
      {datei("grenze.pdf", 52'428'800), ""},
      {datei("RECHNUNG.XML", 10), ""},
  };
  for (const auto& f : faelle) {
    // The app was not started, so this also shows that a check needs no open database.
    auto b = app.pruefeDatei(f.pfad.string());
    if (f.fehler.empty()) {
      ASSERT_TRUE(b) << f.pfad << ": " << b.error().Text();
      EXPECT_EQ(b->Datei, f.pfad.filename().string());
    } else {
      ASSERT_FALSE(b) << f.pfad;
      EXPECT_EQ(b.error().Text(), f.fehler) << f.pfad;
    }
  }
  EXPECT_FALSE(app.pruefeDatei((t.pfad / "fehlt.pdf").string())) << "a missing file is an error";
  EXPECT_EQ(app.letzterBericht()->Datei, "RECHNUNG.XML") << "refusals leave the last report alone";
}

TEST_F(PruefenTest, OhnePrueferBerichtSpeichernUndUmwandeln) {
  App app;
  Speicherdialog dialog;
  app.SetzeDialoge(&dialog);
  // Both actions work on what the last check left behind, so before the first check they have
  // nothing to act on and must say so.
  EXPECT_EQ(rufe(app, "PruefBerichtSpeichern").error().Text(), "Es liegt kein Prüfbericht vor.");
  EXPECT_EQ(rufe(app, "PruefPDFAUmwandeln").error().Text(), "Bitte zuerst eine ZUGFeRD-PDF-Datei prüfen.");

  // No checker installed: still a report, which says why nothing was checked.
  fs::path xml = t.pfad / "ein" / "a<&b.xml";
  // The file name holds characters that XML has to escape, and the report saved further down is
  // itself XML.
  schreiben(xml, "<Invoice/>");
  auto b = app.pruefeDatei(xml.string());
  ASSERT_TRUE(b) << b.error().Text();
  // A missing checker is not an error of the call: it succeeds, and the report carries the failure
  // as its status.
  EXPECT_EQ(b->Status, "fehlgeschlagen");
  EXPECT_EQ(b->Meldung, lokalpruefer::TextNichtInstalliert);
  EXPECT_EQ(rufe(app, "PruefPDFAUmwandeln").error().Text(), "Bitte zuerst eine ZUGFeRD-PDF-Datei prüfen.")
      << "an XML file has no PDF/A-3 copy";

  // No answer is queued yet, so the dialog acts as cancelled; the result is an empty path and not
  // an error.
  EXPECT_EQ(*rufe(app, "PruefBerichtSpeichern"), "") << "cancelled";
  EXPECT_EQ(dialog.titel, "Prüfbericht speichern unter");
  // The ending "_Pruefbericht.xml" has 17 characters, so its position plus 17 equals the length
  // only if the suggested name ends with it.
  EXPECT_EQ(dialog.vorschlag.find("_Pruefbericht.xml") + 17, dialog.vorschlag.size()) << dialog.vorschlag;
  fs::path ziel = t.pfad / "bericht.xml";
  // The same path is queued twice: the first save creates the file, the second finds it there and
  // must refuse instead of overwriting.
  dialog.antworten = {ziel.string(), ziel.string()};
  EXPECT_EQ(*rufe(app, "PruefBerichtSpeichern"), ziel.string());
  EXPECT_NE(lesen(ziel).find("fehlgeschlagen"), std::string::npos);
  auto nochmal = rufe(app, "PruefBerichtSpeichern");
  ASSERT_FALSE(nochmal);
  EXPECT_EQ(nochmal.error().Text(), "Die Datei gibt es schon – bitte einen anderen Namen wählen.");

  // Outside the practice environment practice documents are refused.
  EXPECT_EQ(rufe(app, "UebungBelegPruefen", Json::array({"x"})).error().Text(),
            "Übungsbelege lassen sich nur in der Übungsumgebung prüfen.");
}

TEST_F(PruefenTest, AblageAufDerPruefseite) {
  App app;
  // The recorder has to exist before the drop, or the first event would be missed.
  Mitschnitt m(app);
  app.AblageZielSetzen("pruefen");
  auto eins = datei("eins.pdf", 100), zwei = datei("zwei.pdf", 100), drei = datei("drei.pdf", 100);
  app.dateienAbgelegt(0, 0, {eins.string(), zwei.string(), drei.string()});
  auto g = m.Von("zelto:datei-geprueft");
  // One check sends two events, first that it is running and then its report; three checked files
  // would have given six.
  ASSERT_EQ(g.size(), 2u) << "only the first file is checked";
  EXPECT_EQ(g[0], (Json{{"laeuft", true}, {"datei", "eins.pdf"}}));
  EXPECT_EQ(g[1]["bericht"]["datei"], "eins.pdf");
  EXPECT_EQ(g[1]["bericht"]["status"], "fehlgeschlagen");

  app.dateienAbgelegt(0, 0, {(t.pfad / "ein").string()});
  g = m.Von("zelto:datei-geprueft");
  // The recorder keeps the earlier events, so the second drop brings the total from 2 to 4 and its
  // result stands at index 3.
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[3], (Json{{"fehler", "Bitte eine Datei wählen, keinen Ordner."}}));
}

// A sample hybrid turned into a PDF/A-3 copy: the same invoice XML inside,
// the original untouched, the copy's report the last one.
TEST_F(PruefenTest, PDFA3KopieBehaeltDieXML) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus");
  const fs::path pdf = fs::path(ZELTO_TESTDATEN) / "zugferd-corpus" / "ZUGFeRDv2" / "correct" / "intarsys" /
                       "EN16931" / "zugferd_2p0_EN16931_Einfach.pdf";
  if (!fs::exists(pdf)) GTEST_SKIP() << "fehlt: " << pdf.string();
  App app;
  // Started here, unlike in the tests above, because the conversion's audit entry is read at the
  // end.
  app.starten();
  Speicherdialog dialog;
  app.SetzeDialoge(&dialog);
  // Read before anything touches the file; it serves to compare the embedded XML and to show that
  // the original did not change.
  std::string vorher = lesen(pdf);
  // The conversion takes no path of its own: it works on the file checked last, so the check must
  // come first.
  ASSERT_TRUE(app.pruefeDatei(pdf.string()));
  fs::path ziel = t.pfad / "kopie";  // no extension: ".pdf" is added
  dialog.antworten = {ziel.string()};
  auto neu = rufe(app, "PruefPDFAUmwandeln");
  ASSERT_TRUE(neu) << neu.error().Text();
  EXPECT_EQ(dialog.titel, "PDF/A-3-Kopie speichern unter");
  EXPECT_EQ(dialog.vorschlag, "zugferd_2p0_EN16931_Einfach_PDFA-3.pdf");
  EXPECT_EQ((*neu)["datei"], "kopie.pdf");
  EXPECT_EQ(app.letzterBericht()->Datei, "kopie.pdf");
  auto alt = pruefbericht::anhang(vorher), kopie = pruefbericht::anhang(lesen(t.pfad / "kopie.pdf"));
  ASSERT_TRUE(alt && kopie);
  EXPECT_EQ(kopie->Inhalt, alt->Inhalt) << "the invoice XML byte for byte";
  EXPECT_EQ(lesen(pdf), vorher);
  auto eintraege = protokollVon(app, "pdfa_umwandeln");
  ASSERT_EQ(eintraege.size(), 1u);
  EXPECT_EQ(eintraege[0].Ergebnis, "ok");
}

TEST_F(PruefenTest, UebungOhnePrueferSimuliertUndVermerkt) {
  App app;
  app.starten();
  // The lock on the data is taken before the exchange, handed to austauschen and released only
  // once the new state is in place.
  auto sperre = app.datenSperreVersuchen();
  auto ziel = app.stand()->orte.MitDaten((t.pfad / "uebung").string());
  // The callback marks the new state as practice. That makes the difference to the test without a
  // checker above: the check is simulated and gives a valid result.
  ASSERT_TRUE(app.austauschen(sperre, ziel, false, [](Verdrahtung& w) { w.uebungAktiv = true; }));
  sperre.unlock();
  fs::path xml = t.pfad / "ein" / "rechnung.xml";
  // copy_file does not create folders, so "ein" must exist first.
  fs::create_directories(xml.parent_path());
  fs::copy_file(fs::path(ZELTO_QUELLE) / "internal" / "erzeugung" / "testdaten" / "rechnung.xml", xml);
  auto b = app.pruefeDatei(xml.string());
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ(b->Status, "gueltig");
  // rfind with position 0 compares only the beginning, so the rest of the message after the error
  // count stays open.
  EXPECT_EQ(b->Meldung.rfind("Übungsprüfung: 0 Fehler, ", 0), 0u) << b->Meldung;
  auto vermerkt = protokollVon(app, "datei_geprueft");
  ASSERT_EQ(vermerkt.size(), 1u);
  EXPECT_EQ(vermerkt[0].Details["codes"], JsonSortiert::array()) << "no error points: an empty list";
  EXPECT_EQ(vermerkt[0].Details["datei"], "rechnung.xml");

  Speicherdialog dialog;
  app.SetzeDialoge(&dialog);
  dialog.antworten = {(t.pfad / "b.xml").string()};
  ASSERT_TRUE(rufe(app, "PruefBerichtSpeichern"));
  // With a database open, saving the report leaves an audit entry as well.
  EXPECT_EQ(protokollVon(app, "pruefbericht_gespeichert").size(), 1u);
}

}  // namespace
}  // namespace zelto::app
