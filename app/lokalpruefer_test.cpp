// Checking the files of a case with the local checker, as the case page and
// the background check after a first output do it. The checker here is a
// stand-in for the validator's command line (run by a real Java runtime) or a
// small script in the checker folder: they test how runs are started, stored
// and announced, never whether an invoice is valid.
#include <algorithm>
#include <set>
#include <thread>

#include "app/ausgabe_testhilfe.h"
#include "app/bruecke_testhilfe.h"
#include "internal/validator/validator.h"
#include "internal/version/version.h"

namespace zelto::app {
namespace {

using namespace test;
using namespace std::chrono_literals;

class PrueferAppTest : public AusgabeAppTest {
 protected:
  void SetUp() override {
    AusgabeAppTest::SetUp();
    ordner = t.pfad / "pruefer";
    fs::create_directories(ordner);
    pruefer = std::make_shared<lokalpruefer::Pruefer>();
    pruefer->Basis = ordner.string();
    schreiben(ordner / "pruefer.json", R"({"mustang":"2.26.0","java":"17"})");
  }
  // The stand-in jar run by the system's Java runtime.
  bool attrappe() {
    if (std::string(ZELTO_PRUEFER_ATTRAPPE).empty() || !fs::exists(ZELTO_PRUEFER_ATTRAPPE)) return false;
    fs::copy_file(ZELTO_PRUEFER_ATTRAPPE, ordner / "Mustang-CLI.jar", fs::copy_options::overwrite_existing);
    return true;
  }
  // A checker of the folder's own that runs `skript` instead of Java.
  void skript(const std::string& skript) {
    schreiben(ordner / "Mustang-CLI.jar", "jar");
    schreiben(ordner / "jre" / "bin" / "java", "#!/bin/sh\n" + skript);
    fs::permissions(ordner / "jre" / "bin" / "java", fs::perms::owner_all);
  }
  Json ausgeben(App& app, int64_t id) {
    auto r = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
    EXPECT_TRUE(r) << r.error().Text();
    return r ? *r : Json();
  }

  fs::path ordner;
  std::shared_ptr<lokalpruefer::Pruefer> pruefer;
};

TEST_F(PrueferAppTest, FirstOutputIsCheckedOnceInTheBackground) {
  if (!attrappe()) GTEST_SKIP() << "javac/jar fehlen (Debian default-jdk-headless): Attrappe nicht gebaut";
  App app;
  app.SetzePruefer(pruefer);
  app.starten();
  Mitschnitt m(app);
  // The page hears of it on the bridge's event stream.
  LaufendeBruecke bruecke(app);
  Verbindung strom((*bruecke).Port());
  ASSERT_TRUE(strom.Verbunden());
  strom.Senden(Format("GET /ereignisse?token=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n", (*bruecke).Token(),
                      (*bruecke).Port()));
  ASSERT_TRUE(strom.LesenBis("\r\n\r\n", 3s)) << strom.puffer;
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);
  ASSERT_EQ(r["ausgaben"].size(), 2u);
  ASSERT_TRUE(strom.LesenBis("event: zelto:geprueft", 60s)) << strom.puffer;
  ASSERT_TRUE(strom.LesenBis("\n\n", 3s));
  auto ab = strom.puffer.find("data: ", strom.puffer.find("event: zelto:geprueft"));
  ASSERT_NE(ab, std::string::npos);
  Json ereignis = Json::parse(strom.puffer.substr(ab + 6, strom.puffer.find('\n', ab) - ab - 6));
  app.hintergrundWarten();

  EXPECT_EQ(m.Von("zelto:geprueft").size(), 1u);
  EXPECT_EQ(ereignis["vorgangId"], id);
  const Json& ergebnisse = ereignis["ergebnisse"];
  ASSERT_EQ(ergebnisse.size(), 2u);
  auto gespeichert = rufe(app, "Validierungen", Json::array({id}));
  ASSERT_TRUE(gespeichert);
  ASSERT_EQ(gespeichert->size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // In the order of the outputs.
    EXPECT_EQ(ergebnisse[i]["datei"], r["ausgaben"][i]["dateiname"]);
    EXPECT_EQ(ergebnisse[i]["status"], "gueltig");
    EXPECT_EQ(ergebnisse[i]["fehler"], 0);
    const Json& v = (*gespeichert)[1 - i];  // newest first
    EXPECT_EQ(v["id"], ergebnisse[i]["id"]);
    EXPECT_EQ(v["weg"], "lokal");
    EXPECT_EQ(v["dienst"], "Zelto lokal (Mustang) 2.26.0");
    EXPECT_EQ(v["engine"], "Mustang (lokal) 2.26.0");
    EXPECT_EQ(v["erreicht"], false);
    EXPECT_EQ(v["ausgabeId"], r["ausgaben"][i]["id"]);
    EXPECT_EQ(v["programmversion"], version::Version);
  }
  EXPECT_EQ((*gespeichert)[1]["dokumenttyp"], "E-Rechnung (XML)");

  // A second output call only answers the stored outputs and checks nothing.
  ausgeben(app, id);
  std::this_thread::sleep_for(300ms);
  app.hintergrundWarten();
  EXPECT_EQ(m.Von("zelto:geprueft").size(), 1u);
  EXPECT_EQ(anzahl(app, "validierung"), 2);
}

// With the batch launcher beside the validator, the outputs of a case still
// to check go to the launcher (which names its process in every report); the
// hybrid keeps the result of its own check during the output, which ran
// without the launcher, and is not checked again.
TEST_F(PrueferAppTest, TheOutputsStillToCheckGoToTheLauncher) {
  if (!attrappe() || std::string(ZELTO_PRUEFER_STAPEL).empty() || !fs::exists(ZELTO_PRUEFER_STAPEL))
    GTEST_SKIP() << "javac/jar fehlen (Debian default-jdk-headless): Attrappe oder Stapelprüfer nicht gebaut";
  fs::copy_file(ZELTO_PRUEFER_STAPEL, ordner / "Stapelpruefung.class", fs::copy_options::overwrite_existing);
  pruefer->ErwarteteStapelSHA256 = std::string(lokalpruefer::StapelSHA256());
  App app;
  app.SetzePruefer(pruefer);
  app.starten();
  Mitschnitt m(app);
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);
  ASSERT_EQ(r["ausgaben"].size(), 2u);
  for (int i = 0; i < 600 && m.Von("zelto:geprueft").empty(); ++i) std::this_thread::sleep_for(100ms);
  app.hintergrundWarten();
  ASSERT_EQ(m.Von("zelto:geprueft").size(), 1u);
  auto gespeichert = rufe(app, "Validierungen", Json::array({id}));
  ASSERT_TRUE(gespeichert);
  ASSERT_EQ(gespeichert->size(), 2u);
  for (const Json& v : *gespeichert) {
    SCOPED_TRACE(v.dump());
    EXPECT_EQ(v["status"], "gueltig");
    auto ansicht = rufe(app, "ValidierungLaden", Json::array({id, v["id"]}));
    ASSERT_TRUE(ansicht);
    bool vomStapel = ansicht->value("rohbericht", "").find("prozess=\"") != std::string::npos;
    EXPECT_EQ(vomStapel, v["ausgabeId"] == r["ausgaben"][1]["id"]);  // the XML only
  }
}

// The hybrid's own PDF/A check during the output checks the very bytes that
// are stored: the background check takes that result and starts the checker
// only for the XML. Each start of the checker leaves a line in a log.
TEST_F(PrueferAppTest, TheOutputsOwnCheckIsNotRepeatedInTheBackground) {
  const fs::path log = t.pfad / "starts.log";
  skript(Format("echo start >> %s\n", log.string()) +
         "echo '<validation><xml><rules><fired>9</fired><failed>0</failed></rules></xml>"
         "<summary status=\"valid\"/></validation>'\n");
  App app;
  app.SetzePruefer(pruefer);
  app.starten();
  Mitschnitt m(app);
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);
  ASSERT_EQ(r["ausgaben"].size(), 2u);
  for (int i = 0; i < 600 && m.Von("zelto:geprueft").empty(); ++i) std::this_thread::sleep_for(100ms);
  app.hintergrundWarten();
  ASSERT_EQ(m.Von("zelto:geprueft").size(), 1u);
  auto gespeichert = rufe(app, "Validierungen", Json::array({id}));
  ASSERT_TRUE(gespeichert);
  ASSERT_EQ(gespeichert->size(), 2u);
  std::set<int64_t> ausgaben;
  for (const Json& v : *gespeichert) {
    EXPECT_EQ(v["status"], "gueltig") << v.dump();
    ausgaben.insert(v["ausgabeId"].get<int64_t>());
  }
  EXPECT_EQ(ausgaben, (std::set<int64_t>{r["ausgaben"][0]["id"], r["ausgaben"][1]["id"]}));
  // One start for the hybrid during the output, one for the XML after it.
  std::string starts = lesen(log);
  EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 2) << starts;

  // A check on request runs the checker again, whatever ran before.
  auto nochmal = rufe(app, "LokalPruefen", Json::array({id, r["ausgaben"][0]["datei"]["id"]}));
  ASSERT_TRUE(nochmal) << nochmal.error().Text();
  starts = lesen(log);
  EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 3) << starts;
}

TEST_F(PrueferAppTest, WithoutCheckerNothingRunsAndNothingIsStored) {
  App app;  // no checker handle: not installed
  app.starten();
  Mitschnitt m(app);
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);
  app.hintergrundWarten();
  EXPECT_TRUE(m.Von("zelto:geprueft").empty());

  auto stand = rufe(app, "LokalPrueferStand");
  ASSERT_TRUE(stand);
  EXPECT_EQ(*stand, (Json{{"installiert", false}, {"meldung", std::string(lokalpruefer::TextNichtInstalliert)}}));
  auto p = rufe(app, "LokalPruefen", Json::array({id, r["ausgaben"][0]["datei"]["id"]}));
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().Text(), lokalpruefer::TextNichtInstalliert);

  // A handle whose folder lacks the program is the same.
  app.SetzePruefer(pruefer);
  p = rufe(app, "LokalPruefen", Json::array({id, r["ausgaben"][0]["datei"]["id"]}));
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().Text(), lokalpruefer::TextNichtInstalliert);
  EXPECT_EQ(anzahl(app, "validierung"), 0);
}

TEST_F(PrueferAppTest, AlteredCheckerStoresNothingAndTheBackgroundRecordsWhy) {
  skript("exit 0\n");
  pruefer->ErwarteteJarSHA256 = std::string(64, '0');
  App app;
  app.SetzePruefer(pruefer);
  app.starten();
  Mitschnitt m(app);
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);
  ASSERT_TRUE(m.Warten("zelto:geprueft", 1, 20s));
  app.hintergrundWarten();
  // Announced also when every check failed, with no results.
  EXPECT_EQ(m.Von("zelto:geprueft")[0], (Json{{"vorgangId", id}, {"ergebnisse", Json::array()}}));
  auto fehler = protokollVon(app, "lokale_pruefung_fehler");
  ASSERT_EQ(fehler.size(), 2u);
  std::set<std::string> dateien;
  for (const auto& e : fehler) {
    EXPECT_EQ(e.Objekt, "vorgang");
    EXPECT_EQ(e.ObjektID, id);
    EXPECT_EQ(e.VorgangID, id);
    EXPECT_EQ(e.Ergebnis, "fehler");
    EXPECT_EQ(e.Details["fehler"], lokalpruefer::TextVeraendert);
    dateien.insert(e.Details["datei"].get<std::string>());
  }
  EXPECT_EQ(dateien, (std::set<std::string>{r["ausgaben"][0]["dateiname"], r["ausgaben"][1]["dateiname"]}));

  auto p = rufe(app, "LokalPruefen", Json::array({id, r["ausgaben"][1]["datei"]["id"]}));
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().Text(), lokalpruefer::TextVeraendert);
  EXPECT_EQ(anzahl(app, "validierung"), 0);
}

TEST_F(PrueferAppTest, CheckOnRequestStoresFailuresAndShowsTheView) {
  App app;
  app.starten();
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);  // no checker yet: no background check
  app.SetzePruefer(pruefer);
  int64_t xml = r["ausgaben"][1]["datei"]["id"];

  // No report: a stored technical failure, and the call itself succeeds.
  skript("echo 'Fehler beim Start' >&2\nexit 1\n");
  auto f = rufe(app, "LokalPruefen", Json::array({id, xml}));
  ASSERT_TRUE(f) << f.error().Text();
  EXPECT_EQ((*f)["status"], "fehlgeschlagen");
  EXPECT_EQ((*f)["fehlerart"], "lokal");
  EXPECT_EQ((*f)["meldung"], "Der lokale Prüfer hat keinen Bericht geliefert.\n\nDetails: Fehler beim Start");
  EXPECT_EQ((*f)["fehlerliste"], Json::array());
  EXPECT_FALSE(f->contains("antwort"));
  EXPECT_FALSE(f->contains("rohbericht"));

  // A report: the view carries its messages with the fields they concern and
  // the checker's own report, never the raw answer.
  skript("echo '<validation><xml><rules><fired>9</fired><failed>1</failed></rules><messages>"
         "<error criterion=\"[BR-DE-15] x\">Leitweg-ID fehlt</error><warning>Hinweis BT-46</warning>"
         "</messages></xml></validation>'\n");
  auto g = rufe(app, "LokalPruefen", Json::array({id, xml}));
  ASSERT_TRUE(g) << g.error().Text();
  EXPECT_EQ((*g)["status"], "ungueltig");
  EXPECT_EQ((*g)["fehler"], 1);
  EXPECT_EQ((*g)["warnungen"], 1);
  EXPECT_EQ((*g)["regelnGeprueft"], 9);
  EXPECT_EQ((*g)["regelnVerletzt"], 1);
  EXPECT_EQ((*g)["fehlerliste"][0]["code"], "BR-DE-15");
  EXPECT_EQ((*g)["fehlerliste"][0]["betrifft"], Json::array({"Käuferreferenz / Leitweg-ID (BT-10)"}));
  EXPECT_EQ((*g)["warnliste"][0]["betrifft"], Json::array({"Kundennummer (BT-46)"}));
  EXPECT_TRUE((*g)["rohbericht"].get<std::string>().starts_with("<validation>"));
  EXPECT_FALSE(g->contains("antwort"));
  auto geladen = rufe(app, "ValidierungLaden", Json::array({id, (*g)["id"]}));
  ASSERT_TRUE(geladen);
  EXPECT_EQ(*geladen, *g);

  // The list of checkable files shows the newest result of each.
  auto dateien = rufe(app, "PruefbareDateien", Json::array({id}));
  ASSERT_TRUE(dateien);
  ASSERT_EQ(dateien->size(), 2u);
  EXPECT_EQ((*dateien)[1]["letzte"]["status"], "ungueltig");
  EXPECT_FALSE((*dateien)[0].contains("letzte"));

  // Not a file of the case: the case service's sentence, nothing stored.
  auto fremd = rufe(app, "LokalPruefen", Json::array({id, 9999}));
  ASSERT_FALSE(fremd);
  EXPECT_EQ(fremd.error().Text(), "Diese Datei gehört nicht zum Vorgang oder ist nicht prüfbar.");
  EXPECT_EQ(anzahl(app, "validierung"), 2);
}

TEST(Validierungsansicht, StoredAnswers) {
  vorgang::Validierung v;
  v.ID = 3;
  v.Status = "ungueltig";
  struct Fall {
    std::string antwort;
    Json fehlerliste;
    int64_t geprueft;
  };
  const Fall faelle[] = {
      // A message given as plain text keeps its text and has no code.
      {R"({"valid":false,"rulesFired":4,"errors":["nur Text",{"code":"BR-DE-15","message":"m"}]})",
       Json::array({Json{{"message", "nur Text"}},
                    Json{{"code", "BR-DE-15"}, {"message", "m"}, {"betrifft", {"Käuferreferenz / Leitweg-ID (BT-10)"}}}}),
       4},
      // No answer, an error body of a service, a hand-recorded check: empty lists.
      {"", Json::array(), 0},
      {"<html>Fehler</html>", Json::array(), 0},
      {R"({"valid":false,"errors":[1]})", Json::array(), 0},
      {"null", Json::array(), 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.antwort);
    v.Antwort = f.antwort;
    Json j = Validierungsansicht(v);
    EXPECT_FALSE(j.contains("antwort"));
    EXPECT_EQ(j["fehlerliste"], f.fehlerliste);
    EXPECT_EQ(j["warnliste"], Json::array());
    EXPECT_EQ(j["infoliste"], Json::array());
    EXPECT_EQ(j["regelnGeprueft"], f.geprueft);
    EXPECT_FALSE(j.contains("rohbericht"));
  }
}

TEST_F(PrueferAppTest, RawAnswerSavedAsNewFileOnly) {
  App app;
  Speicherdialog dialog;
  app.SetzeDialoge(&dialog);
  app.starten();
  int64_t id = freigegeben(app);
  Json r = ausgeben(app, id);
  auto s = app.stand();
  vorgang::Validierung v;
  v.VorgangID = id;
  v.DateiID = r["ausgaben"][0]["datei"]["id"];
  v.AusgabeID = r["ausgaben"][0]["id"];
  v.SHA256 = r["ausgaben"][0]["datei"]["sha256"];
  v.Dateiname = "RE 1.v2.pdf";
  v.Weg = "api";
  v.Dienst = "Dienst";
  v.Zeitpunkt = "2026-11-18T09:41:07+01:00";
  v.Status = "gueltig";
  v.Antwort = R"({"valid":true})";
  v.Programmversion = "t";
  auto mit = s->vorgang->ValidierungSpeichern(v);
  ASSERT_TRUE(mit) << mit.error().Text();
  v.Antwort.clear();
  v.Status = "fehlgeschlagen";
  auto ohne = s->vorgang->ValidierungSpeichern(v);
  ASSERT_TRUE(ohne);

  auto leer = rufe(app, "ValidierungBerichtSpeichern", Json::array({id, ohne->ID}));
  ASSERT_FALSE(leer);
  EXPECT_EQ(leer.error().Text(),
            "Zu dieser Prüfung gibt es keine Antwort des Dienstes (technisch fehlgeschlagen oder manuell erfasst).");

  // Cancelled: no path, no error.
  auto abbruch = rufe(app, "ValidierungBerichtSpeichern", Json::array({id, mit->ID}));
  ASSERT_TRUE(abbruch);
  EXPECT_EQ(*abbruch, "");
  EXPECT_EQ(dialog.titel, "Prüfbericht speichern unter");
  EXPECT_EQ(dialog.vorschlag, "RE-1.v2_Pruefbericht_2026-11-18_09-41.json");
  ASSERT_EQ(dialog.filter.size(), 1u);
  EXPECT_EQ(dialog.filter[0].name, "Prüfbericht (JSON)");

  fs::path ziel = t.pfad / "bericht.json";
  dialog.antworten = {ziel.string()};
  auto ok = rufe(app, "ValidierungBerichtSpeichern", Json::array({id, mit->ID}));
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ(*ok, ziel.string());
  EXPECT_EQ(lesen(ziel), R"({"valid":true})");
  auto eintraege = protokollVon(app, "pruefbericht_gespeichert");
  ASSERT_EQ(eintraege.size(), 1u);
  EXPECT_EQ(eintraege[0].VorgangID, id);
  EXPECT_EQ(eintraege[0].Details["validierung"], mit->ID);
  EXPECT_EQ(eintraege[0].Details["ziel"], ziel.string());

  // Never over an existing file.
  schreiben(ziel, "alt");
  dialog.antworten = {ziel.string()};
  auto doppelt = rufe(app, "ValidierungBerichtSpeichern", Json::array({id, mit->ID}));
  ASSERT_FALSE(doppelt);
  EXPECT_EQ(doppelt.error().Text(), "Die Datei gibt es schon – bitte einen anderen Namen wählen.");
  EXPECT_EQ(lesen(ziel), "alt");
  // Another case's validation is not found.
  EXPECT_EQ(rufe(app, "ValidierungLaden", Json::array({id + 1, mit->ID})).error().Text(), "Prüfergebnis nicht gefunden");
}

TEST_F(PrueferAppTest, ExchangedDatabaseGetsNothingOfARunningCheck) {
  skript("sleep 30\n");
  App app;
  app.SetzePruefer(pruefer);
  app.starten();
  Mitschnitt m(app);
  int64_t id = freigegeben(app);
  ausgeben(app, id);
  std::this_thread::sleep_for(300ms);  // the first run has started
  auto neu = rufe(app, "MandantAnlegen", Json::array({"Zweite GmbH"}));
  ASSERT_TRUE(neu) << neu.error().Text();
  auto beginn = std::chrono::steady_clock::now();
  auto w = rufe(app, "MandantWechseln", Json::array({2}));
  ASSERT_TRUE(w) << w.error().Text();
  app.hintergrundWarten();
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, 10s);
  EXPECT_TRUE(m.Von("zelto:geprueft").empty());
  EXPECT_EQ(anzahl(app, "validierung"), 0);
  EXPECT_TRUE(protokollVon(app, "lokale_pruefung_fehler").empty());
  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({1})));
  EXPECT_EQ(anzahl(app, "validierung"), 0);
  EXPECT_TRUE(protokollVon(app, "lokale_pruefung_fehler").empty());
}

}  // namespace
}  // namespace zelto::app
