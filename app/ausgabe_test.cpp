// The output methods as the case page calls them: page images decoded before
// the case is touched, the first output checked in the background and copied
// into the output folder, a second call answering the stored outputs only.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "app/ausgabe_testhilfe.h"
#include "internal/basis/format.h"
#include "internal/geheim/speichertresor.h"
#include "plattform/skript_dialoge.h"

namespace zelto::app {
namespace {

using namespace test;

TEST_F(AusgabeAppTest, ErsteAusgabeKopiertUndPrueftEinmal) {
  App app;
  app.starten();
  int64_t id = freigegeben(app);
  std::vector<int64_t> geprueft;
  app.SetzeAutoPruefen([&](int64_t v, const std::vector<vorgang::Ausgabe>& a) {
    geprueft.push_back(v);
    EXPECT_EQ(a.size(), 2u);
  });

  // A broken second image ends the call before the case is touched.
  Json bilder = Json::array({Json{{"jpeg", "data:image/jpeg;base64,/9j/AA=="}, {"breite", 595}, {"hoehe", 842}},
                             Json{{"jpeg", "nicht*base64"}, {"breite", 595}, {"hoehe", 842}}});
  auto kaputt = rufe(app, "Ausgeben", Json::array({id, bilder}));
  ASSERT_FALSE(kaputt);
  EXPECT_EQ(kaputt.error().Text(), "Seitenbild 2 ist beschädigt");
  EXPECT_EQ(app.stand()->vorgang->Laden(id)->Status, "freigegeben");

  auto plan = rufe(app, "AusgabePlanen", Json::array({id}));
  ASSERT_TRUE(plan) << plan.error().Text();
  EXPECT_EQ((*plan)["dateien"].size(), 2u);
  EXPECT_FALSE((*plan)["seitenbilder"].get<bool>());

  // The output folder already holds the name of the XML.
  fs::path ordner = t.pfad / "ausgabe";
  fs::create_directories(ordner);
  auto gesetzt = rufe(app, "AusgabeEinstellungSpeichern", Json::array({Json{{"ordner", ordner.string()}}}));
  ASSERT_TRUE(gesetzt) << gesetzt.error().Text();
  ASSERT_FALSE(gesetzt->contains("meldung")) << gesetzt->dump();
  std::string xmlName = (*plan)["dateien"][1]["dateiname"];
  schreiben(ordner / xmlName, "fremd");

  auto r = rufe(app, "Ausgeben", Json::array({id, Json::array({bilder[0]})}));  // fit: images ignored
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ((*r)["ausgaben"].size(), 2u);
  EXPECT_EQ((*r)["ordner"], ordner.string());
  ASSERT_EQ((*r)["gespeichert"].size(), 2u);
  EXPECT_EQ((*r)["gespeichert"][0]["pfad"], (ordner / (*r)["ausgaben"][0]["dateiname"].get<std::string>()).string());
  std::string zweite = xmlName.substr(0, xmlName.size() - 4) + " (2).xml";
  EXPECT_EQ((*r)["gespeichert"][1]["pfad"], (ordner / zweite).string());
  EXPECT_EQ(lesen(ordner / xmlName), "fremd");
  EXPECT_EQ(geprueft, std::vector<int64_t>{id});
  EXPECT_EQ((*r)["ausgaben"][0]["pruefung"]["fxProfil"], "EN 16931");  // an object, not a text

  // The asset path serves the archived hybrid.
  int64_t hybrid = (*r)["ausgaben"][0]["id"];
  auto a = app.Asset("GET", Format("/ausgabe/%d/%d", id, hybrid));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.medientyp, "application/pdf");
  ASSERT_TRUE(a.datei);
  std::string geliefert(a.datei->groesse, '\0');
  ASSERT_EQ(::pread(a.datei->fd, geliefert.data(), geliefert.size(), 0), static_cast<ssize_t>(geliefert.size()));
  EXPECT_EQ(geliefert, lesen(ordner / (*r)["ausgaben"][0]["dateiname"].get<std::string>()));

  // Again: the same outputs, no check, no copy, but the folder named.
  auto wieder = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
  ASSERT_TRUE(wieder) << wieder.error().Text();
  EXPECT_EQ((*wieder)["ausgaben"], (*r)["ausgaben"]);
  EXPECT_EQ((*wieder)["gespeichert"], Json::array());
  EXPECT_EQ((*wieder)["ordner"], ordner.string());
  EXPECT_EQ(geprueft.size(), 1u);
  size_t dateien = 0;
  for (const auto& e : fs::directory_iterator(ordner)) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".zelto-"));
    ++dateien;
  }
  EXPECT_EQ(dateien, 3u);
  EXPECT_EQ(protokollVon(app, "ausgabe_gespeichert").size(), 2u);
}

// Signing switched on: an expired certificate refuses the output before
// anything is stored, and the case can be output once the clock is right
// again; the signed hybrid names its signer in the check record and its seal
// is green.
class SigniertAusgebenTest : public AusgabeAppTest {
 protected:
  void SetUp() override {
    AusgabeAppTest::SetUp();
    tresor = std::make_shared<geheim::Speichertresor>();
    alterTresor = geheim::TresorSetzen(tresor);
  }
  void TearDown() override {
    geheim::TresorSetzen(alterTresor);
    AusgabeAppTest::TearDown();
  }
  std::shared_ptr<geheim::Speichertresor> tresor;
  std::shared_ptr<geheim::Tresor> alterTresor;
};

TEST_F(SigniertAusgebenTest, AbgelaufenSpeichertNichtsGueltigSigniert) {
  App app;
  app.starten();
  einstellung::Firma firma;
  firma.Name = "Zelto Werkstatt GmbH";
  firma.Ort = "Köln";
  auto gf = app.stand()->einstellung->FirmaSpeichern(firma);
  ASSERT_TRUE(gf && gf->Ok());
  auto z = rufe(app, "SignaturZertifikatErzeugen");
  ASSERT_TRUE(z) << z.error().Text();
  einstellung::Ausgabe a;
  a.Signieren = true;
  auto ga = app.stand()->einstellung->AusgabeSpeichern(a);
  ASSERT_TRUE(ga && ga->Ok());
  int64_t id = freigegeben(app);
  int64_t dateienVorher = anzahl(app, "archiv_datei");

  // The clock set after the data area was opened counts for the signature.
  auto spaeter = zeit::Jetzt() + std::chrono::hours(24 * (5 * 366 + 1));
  app.SetzeUhr([spaeter] { return spaeter; });
  auto abgelaufen = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
  ASSERT_FALSE(abgelaufen);
  EXPECT_EQ(abgelaufen.error().Text(),
            "Digitale Signatur: Das Signaturzertifikat ist abgelaufen. Bitte unter Einstellungen → Dokumente ein "
            "neues erzeugen.");
  EXPECT_EQ(anzahl(app, "ausgabe"), 0);
  EXPECT_EQ(anzahl(app, "archiv_datei"), dateienVorher);
  EXPECT_EQ(app.stand()->vorgang->Laden(id)->Status, "freigegeben");

  app.SetzeUhr(nullptr);
  auto r = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(app.stand()->vorgang->Laden(id)->Status, "ausgegeben");
  const Json* hybrid = nullptr;
  for (const auto& aus : (*r)["ausgaben"]) {
    if (aus["art"] == "zugferd") hybrid = &aus;
    else EXPECT_FALSE(aus["pruefung"].contains("signatur")) << aus.dump();  // the XML stays unsigned
  }
  ASSERT_NE(hybrid, nullptr) << r->dump();
  const Json& sig = (*hybrid)["pruefung"]["signatur"];
  EXPECT_EQ(sig.size(), 3u) << sig.dump();
  EXPECT_EQ(sig["unterzeichner"], "Zelto Werkstatt GmbH");
  EXPECT_EQ(sig["fingerabdruck"], (*z)["fingerabdruck"]);
  EXPECT_EQ(sig["verfahren"], "adbe.pkcs7.detached, SHA-256");

  auto licht = rufe(app, "SignaturAmpel", Json::array({(*hybrid)["datei"]["id"]}));
  ASSERT_TRUE(licht) << licht.error().Text();
  EXPECT_EQ((*licht)["status"], "gueltig") << licht->dump();
}

TEST_F(AusgabeAppTest, OhneDatenbankNichtBereit) {
  App app;
  for (const char* name : {"AusgabePlanen", "Ausgeben"}) {
    auto r = rufe(app, name, Json::array({1}));
    ASSERT_FALSE(r) << name;
    EXPECT_TRUE(r.error().Ist(ErrNichtBereit)) << name << ": " << r.error().Text();
  }
}

// Runs only as the child of the test below: outputs the case it is given and
// is killed at the given step.
TEST(AusgabeAbbruch, Kind) {
  const char* vorgang = std::getenv("ZELTO_ABBRUCH_VORGANG");
  if (!vorgang) GTEST_SKIP() << "nur als Kindprozess von AbgebrocheneAusgabe";
  App app;
  app.starten();
  app.SetzeAutoPruefen([](int64_t, const std::vector<vorgang::Ausgabe>&) {});
  std::string schritt = std::getenv("ZELTO_ABBRUCH_SCHRITT");
  app.SetzeSchrittHaken([&](const std::string& n) {
    if (n == schritt) ::raise(SIGKILL);
  });
  (void)app.Ausgeben(std::atoll(vorgang), Json::array());
  _exit(3);
}

// An output killed (SIGKILL) once archived, before its copies or between
// them: the next start makes the missing copies from the archive, each once;
// where it cannot, the case's history says so and "Ausgeben" makes them.
TEST_F(AusgabeAppTest, AbgebrocheneAusgabe) {
  struct Fall {
    const char* schritt;
    bool ordnerFehlt;
  };
  int lauf = 0;
  for (const Fall& fall : {Fall{"ausgabe_archiviert", false}, Fall{"ausgabe_kopiert", false},
                           Fall{"ausgabe_archiviert", true}}) {
    SCOPED_TRACE(std::string(fall.schritt) + (fall.ordnerFehlt ? " ohne Ordner" : ""));
    fs::path lokal = t.pfad / ("lauf" + std::to_string(++lauf));
    setenv("LOCALAPPDATA", lokal.c_str(), 1);
    fs::path ordner = t.pfad / ("ausgabe" + std::to_string(lauf));
    fs::create_directories(ordner);
    int64_t id = 0;
    {
      App app;
      app.starten();
      id = freigegeben(app);
      ASSERT_TRUE(rufe(app, "AusgabeEinstellungSpeichern", Json::array({Json{{"ordner", ordner.string()}}})));
    }
    pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
      setenv("ZELTO_ABBRUCH_VORGANG", std::to_string(id).c_str(), 1);
      setenv("ZELTO_ABBRUCH_SCHRITT", fall.schritt, 1);
      execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=AusgabeAbbruch.Kind", nullptr);
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    if (fall.ordnerFehlt) {
      fs::remove_all(ordner);
      schreiben(ordner, "kein Ordner");
    }

    App app;
    app.starten();
    app.SetzeAutoPruefen([](int64_t, const std::vector<vorgang::Ausgabe>&) {});
    ASSERT_EQ(app.stand()->vorgang->Laden(id)->Status, "ausgegeben");
    auto ausgaben = app.stand()->vorgang->AktuelleAusgaben(id);
    ASSERT_TRUE(ausgaben);
    ASSERT_EQ(ausgaben->size(), 2u);
    Json w = app.Status()["wiederaufnahme"];
    auto kopienRichtig = [&] {
      size_t dateien = 0;
      for (auto& e : fs::directory_iterator(ordner)) {
        (void)e;
        ++dateien;
      }
      EXPECT_EQ(dateien, 2u);
      for (const auto& a : *ausgaben)
        EXPECT_EQ(lesen(ordner / a.Dateiname), lesen(app.stand()->archiv->Pfad(a.Datei))) << a.Dateiname;
    };
    if (!fall.ordnerFehlt) {
      EXPECT_EQ(w.value("ausgabeNachgeholt", 0), std::string(fall.schritt) == "ausgabe_kopiert" ? 1 : 2) << w.dump();
      EXPECT_FALSE(w.contains("ausgabeOffen"));
      kopienRichtig();
    } else {
      EXPECT_EQ(w.value("ausgabeOffen", 0), 1) << w.dump();
      auto hinweis = protokollVon(app, "ausgabe_kopie_offen");
      ASSERT_EQ(hinweis.size(), 1u);
      EXPECT_EQ(hinweis[0].VorgangID, id);
      // The folder back, "Ausgeben" makes the copies.
      fs::remove(ordner);
      fs::create_directories(ordner);
      auto r = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
      ASSERT_TRUE(r) << r.error().Text();
      EXPECT_EQ((*r)["gespeichert"].size(), 2u) << r->dump();
      kopienRichtig();
    }
    app.beenden();
    // Nothing is owed any more.
    App danach;
    danach.starten();
    Json d = danach.Status()["wiederaufnahme"];
    EXPECT_FALSE(d.contains("ausgabeNachgeholt") || d.contains("ausgabeOffen")) << d.dump();
    danach.beenden();
  }
}

}  // namespace
}  // namespace zelto::app

namespace zelto::app {
namespace {

using namespace test;
const std::string PW = "Sicher-Pass42";

// Runs only as the child of the test below: restores the backup it is given
// and is killed once the backup's files are in place.
TEST(AusgabeWiederherstellungAbbruch, Kind) {
  const char* sicherung = std::getenv("ZELTO_ABBRUCH_SICHERUNG");
  if (!sicherung) GTEST_SKIP() << "nur als Kindprozess von WiederherstellungLegtUnbekannteAusgabenBeiseite";
  App app;
  app.starten();
  app.SetzeWiederherstellungsHaken([] { ::raise(SIGKILL); });
  (void)app.SicherungWiederherstellen(sicherung, PW, false);
  _exit(3);
}

// A restore to books from before an output: the copies that output left in
// the output folder would look as if booked, so they go aside into a folder
// beside them (never deleted), each named in the restored books' log and in
// a note for the page; what the restored books know, a copy the user changed
// and a file someone else put there stay as they are. A restore killed once
// the backup was in place does the same at the next start.
TEST_F(AusgabeAppTest, WiederherstellungLegtUnbekannteAusgabenBeiseite) {
  int lauf = 0;
  for (bool abgebrochen : {false, true}) {
    SCOPED_TRACE(abgebrochen ? "abgebrochen" : "direkt");
    fs::path lokal = t.pfad / ("lauf" + std::to_string(++lauf));
    setenv("LOCALAPPDATA", lokal.c_str(), 1);
    fs::path ordner = t.pfad / ("ausgabe" + std::to_string(lauf));
    fs::create_directories(ordner);
    std::string sicherung = (t.pfad / ("s" + std::to_string(lauf) + ".zelto-sicherung")).string();
    std::vector<std::string> bekannt;
    std::string unbekannt, geaendert, unbekanntInhalt;
    {
      App app;
      app.starten();
      app.SetzeAutoPruefen([](int64_t, const std::vector<vorgang::Ausgabe>&) {});
      // Once with a separator at the end: the same folder.
      const std::string eingestellt = ordner.string() + (abgebrochen ? "/" : "");
      ASSERT_TRUE(rufe(app, "AusgabeEinstellungSpeichern", Json::array({Json{{"ordner", eingestellt}}})));
      auto vorher = rufe(app, "Ausgeben", Json::array({freigegeben(app), Json::array()}));
      ASSERT_TRUE(vorher) << vorher.error().Text();
      for (const auto& g : (*vorher)["gespeichert"]) bekannt.push_back(g["pfad"]);
      ASSERT_EQ(bekannt.size(), 2u);
      plattform::SkriptDialoge d({sicherung});
      app.SetzeDialoge(&d);
      auto s = rufe(app, "SicherungErstellen", Json::array({PW}));
      app.SetzeDialoge(nullptr);
      ASSERT_TRUE(s) << s.error().Text();
      auto danach = rufe(app, "Ausgeben", Json::array({freigegeben(app, "R-2026-008"), Json::array()}));
      ASSERT_TRUE(danach) << danach.error().Text();
      ASSERT_EQ((*danach)["gespeichert"].size(), 2u);
      unbekannt = (*danach)["gespeichert"][0]["pfad"];
      geaendert = (*danach)["gespeichert"][1]["pfad"];
      unbekanntInhalt = lesen(unbekannt);
    }
    schreiben(geaendert, "<vom Nutzer geaendert/>");
    schreiben(ordner / "fremd.pdf", "%PDF-1.7 fremd");

    std::string hinweis, vorherOrdner;
    App app;
    if (!abgebrochen) {
      app.starten();
      auto w = rufe(app, "SicherungWiederherstellen", Json::array({sicherung, PW, false}));
      ASSERT_TRUE(w) << w.error().Text();
      hinweis = w->value("hinweis", "");
      vorherOrdner = (*w)["vorherOrdner"];
      EXPECT_EQ(app.Status()["wiederaufnahme"].value("wiederherstellung", ""), hinweis);
    } else {
      pid_t kind = fork();
      ASSERT_GE(kind, 0);
      if (kind == 0) {
        setenv("ZELTO_ABBRUCH_SICHERUNG", sicherung.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=AusgabeWiederherstellungAbbruch.Kind", nullptr);
        _exit(127);
      }
      int status = 0;
      ASSERT_EQ(waitpid(kind, &status, 0), kind);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      app.starten();
      hinweis = app.Status()["wiederaufnahme"].value("wiederherstellung", "");
      for (const auto& e : fs::directory_iterator(fs::path(app.stand()->orte.Daten).parent_path()))
        if (e.path().filename().string().starts_with("Zelto-vor-Wiederherstellung-")) vorherOrdner = e.path();
    }
    ASSERT_FALSE(vorherOrdner.empty());
    const fs::path beiseite = ordner / fs::path(vorherOrdner).filename();
    const fs::path gelegt = beiseite / fs::path(unbekannt).filename();
    EXPECT_FALSE(fs::exists(unbekannt));
    EXPECT_EQ(lesen(gelegt), unbekanntInhalt);
    for (const auto& p : bekannt) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(lesen(geaendert), "<vom Nutzer geaendert/>");
    EXPECT_EQ(lesen(ordner / "fremd.pdf"), "%PDF-1.7 fremd");
    EXPECT_NE(hinweis.find("Eine Ausgabedatei aus der Zeit nach der Sicherung"), std::string::npos) << hinweis;
    EXPECT_NE(hinweis.find(beiseite.string()), std::string::npos) << hinweis;
    auto eintraege = protokollVon(app, "ausgabe_beiseitegelegt");
    ASSERT_EQ(eintraege.size(), 1u);
    EXPECT_EQ(eintraege[0].Details["datei"], unbekannt);
    EXPECT_EQ(eintraege[0].Details["nach"], gelegt.string());
    auto kette = rufe(app, "ProtokollPruefen");
    ASSERT_TRUE(kette) << kette.error().Text();
    EXPECT_EQ((*kette)["intakt"], true) << kette->dump();
  }
}

// A restore asked for while an output copies its files: it waits for the
// output, which ends as answered, and then sets its copies aside, as the
// restored books know nothing of them.
TEST_F(AusgabeAppTest, WiederherstellungWartetAufDieAusgabeUndLegtSieBeiseite) {
  App app;
  app.starten();
  app.SetzeAutoPruefen([](int64_t, const std::vector<vorgang::Ausgabe>&) {});
  fs::path ordner = t.pfad / "ausgabe";
  fs::create_directories(ordner);
  ASSERT_TRUE(rufe(app, "AusgabeEinstellungSpeichern", Json::array({Json{{"ordner", ordner.string()}}})));
  const std::string sicherung = (t.pfad / "s.zelto-sicherung").string();
  plattform::SkriptDialoge d({sicherung});
  app.SetzeDialoge(&d);
  ASSERT_TRUE(rufe(app, "SicherungErstellen", Json::array({PW})));
  app.SetzeDialoge(nullptr);
  const int64_t id = freigegeben(app);
  std::thread wiederherstellung;
  std::optional<Ergebnis<Json>> wiederhergestellt;
  app.SetzeSchrittHaken([&](const std::string& schritt) {
    if (schritt != "ausgabe_kopiert" || wiederherstellung.joinable()) return;
    wiederherstellung = std::thread([&] {
      wiederhergestellt = rufe(app, "SicherungWiederherstellen", Json::array({sicherung, PW, false}));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the restore waits meanwhile
  });
  auto r = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(wiederherstellung.joinable());
  wiederherstellung.join();
  app.SetzeSchrittHaken(nullptr);
  ASSERT_TRUE(wiederhergestellt && *wiederhergestellt) << wiederhergestellt->error().Text();
  EXPECT_EQ(anzahl(app, "vorgang"), 0);
  const fs::path beiseite = ordner / fs::path((**wiederhergestellt)["vorherOrdner"].get<std::string>()).filename();
  ASSERT_EQ((*r)["gespeichert"].size(), 2u);
  for (const auto& g : (*r)["gespeichert"]) {
    const fs::path p = g["pfad"].get<std::string>();
    EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(beiseite / p.filename())) << p;
  }
  EXPECT_EQ(protokollVon(app, "ausgabe_beiseitegelegt").size(), 2u);
}

}  // namespace
}  // namespace zelto::app
