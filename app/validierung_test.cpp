// The online check and the web check of a case file: the API key in the
// keyring, one online check at a time with its cancel, the records of online
// checks against a stand-in service on loopback, the practice environment and
// the copy and record of a web check.
#include <sys/stat.h>

#include <random>
#include <thread>

#include "app/ausgabe_testhilfe.h"
#include "internal/geheim/geheim.h"
#include "internal/geheim/speichertresor.h"
#include "internal/validator/client.h"
#include "internal/validator/testdienst.h"
#include "internal/version/version.h"

namespace zelto::app {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Checks run against addresses set through ZELTO_VALIDATOR_ADRESSE and mostly with a keyring in
// memory. Both are process-wide, so TearDown has to undo them for the tests that follow.
class ValidierungTest : public AusgabeAppTest {
 protected:
  void TearDown() override {
    unsetenv("ZELTO_VALIDATOR_ADRESSE");
    // Null unless a test swapped the keyring, by tresor() or by assigning alterTresor itself; then
    // the earlier one goes back in.
    if (alterTresor) geheim::TresorSetzen(alterTresor);
    AusgabeAppTest::TearDown();
  }
  // A keyring in memory with the key stored.
  void tresor(const std::string& schluessel = "Schluessel-1234") {
    auto t = std::make_shared<geheim::Speichertresor>();
    // Call it once per test at most: a second swap would save the keyring in memory as the old
    // one, and TearDown would put that back.
    alterTresor = geheim::TresorSetzen(t);
    ASSERT_TRUE(geheim::Speichern("validator-api", schluessel));
  }
  // A released case with its outputs; the id of its first checkable file.
  std::pair<int64_t, int64_t> ausgegeben(App& app) {
    int64_t id = freigegeben(app);
    auto a = rufe(app, "Ausgeben", Json::array({id, Json::array()}));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so works in void
    // functions alone.
    EXPECT_TRUE(a) << a.error().Text();
    auto d = rufe(app, "PruefbareDateien", Json::array({id}));
    EXPECT_TRUE(d && !d->empty());
    return {id, (*d)[0]["datei"]["id"].get<int64_t>()};
  }
  std::shared_ptr<geheim::Tresor> alterTresor;
};

TEST_F(ValidierungTest, KeyLivesOnlyInTheKeyring) {
  // This test needs the system's real keyring. "Not stored" proves that the keyring answers;
  // another error means it cannot be used here, so the test is skipped.
  if (auto probe = geheim::Lesen("validator-api"); !probe && !probe.error().Ist(geheim::ErrNichtGespeichert))
    GTEST_SKIP() << "kein Secret Service erreichbar: " << probe.error().Text();
  App app;
  app.starten();
  std::random_device zufall;
  // Random, so a hit in the keyring or in the data files can only come from this run.
  const std::string schluessel = "zk-" + std::to_string(zufall()) + "-" + std::to_string(zufall());

  // In order: seven characters, seven once the outer blanks are gone, a blank inside, a tab
  // inside, 513 characters, and nothing but blanks. Every case has to give the same message.
  for (const std::string& falsch :
       std::vector<std::string>{"1234567", " 1234567 ", "abcd efgh", "abcd\tefgh", std::string(513, 'k'), "   "}) {
    auto r = rufe(app, "ValidatorSchluesselSpeichern", Json::array({falsch}));
    ASSERT_FALSE(r) << falsch;
    EXPECT_EQ(r.error().Text(), "Bitte den API-Schlüssel vollständig und ohne Leerzeichen einfügen.");
  }
  ASSERT_TRUE(rufe(app, "ValidatorSchluesselSpeichern", Json::array({"  " + schluessel + "\n"})));
  EXPECT_EQ(*geheim::Lesen("validator-api"), schluessel) << "stored without the blanks around it";
  // Asks a separate program, so the key is shown to be in the system's keyring and not just in
  // what the App reads back. Standard error is merged in so that a failure prints the reason.
  FILE* p = popen("secret-tool search ziel 'Zelto/validator-api' 2>&1", "r");
  ASSERT_TRUE(p);
  std::string gefunden;
  char puffer[256];
  while (fgets(puffer, sizeof puffer, p)) gefunden += puffer;
  pclose(p);
  EXPECT_NE(gefunden.find("secret = " + schluessel), std::string::npos) << gefunden;

  auto s = rufe(app, "ValidatorStand");
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ((*s)["hinterlegt"], true);
  // The view gives away the last four characters and no more.
  EXPECT_EQ((*s)["schluesselEnde"], schluessel.substr(schluessel.size() - 4));
  EXPECT_EQ((*s)["speicherort"], "Schlüsselbund des Systems („Zelto/validator-api“)");
  EXPECT_EQ((*s)["dienst"], validator::Dienst().name);
  // 10 * 1024 * 1024 bytes, that is 10 MiB.
  EXPECT_EQ((*s)["maxGroesse"], 10485760);
  EXPECT_FALSE(s->contains("simuliert"));

  ASSERT_TRUE(rufe(app, "ValidatorSchluesselEntfernen"));
  EXPECT_EQ((*rufe(app, "ValidatorStand"))["hinterlegt"], false);
  EXPECT_FALSE(rufe(app, "ValidatorStand")->contains("schluesselEnde"));
  ASSERT_TRUE(rufe(app, "ValidatorSchluesselEntfernen")) << "a missing key is no error";

  auto gespeichert = protokollVon(app, "validator_schluessel_gespeichert");
  ASSERT_EQ(gespeichert.size(), 1u);
  // Compares the details as a whole, so an added field, such as a part of the key, would fail
  // here.
  EXPECT_EQ(gespeichert[0].Details, (JsonSortiert{{"dienst", validator::Dienst().name}}));
  // Two entries, as the removal that found no key is logged as well.
  EXPECT_EQ(protokollVon(app, "validator_schluessel_entfernt").size(), 2u);
  // Neither the database file nor its journal holds the key.
  app.beenden();
  // Runs after beenden so that whatever is written on shutdown is searched too, and covers every
  // regular file below the data root, not just the database.
  for (const auto& e : fs::recursive_directory_iterator(wurzel))
    if (e.is_regular_file()) {
      EXPECT_EQ(lesen(e.path()).find(schluessel), std::string::npos) << e.path();
    }
}

TEST_F(ValidierungTest, OnlineChecksAreStoredWithTheirOutcome) {
  auto dienst = validator::test::Testdienst::Starten(ZELTO_QUELLE);
  if (!dienst) GTEST_SKIP() << "/usr/bin/python3 fehlt";
  App app;
  app.starten();
  auto [id, datei] = ausgegeben(app);

  // An empty keyring instead of tresor(), which would store a key: the first call has to fail for
  // want of one. The key stored further down goes into this same keyring.
  alterTresor = geheim::TresorSetzen(std::make_shared<geheim::Speichertresor>());
  auto ohne = rufe(app, "ValidierungStarten", Json::array({id, datei}));
  ASSERT_FALSE(ohne);
  EXPECT_EQ(ohne.error().Text(),
            "Kein API-Schlüssel hinterlegt. Bitte unter Einstellungen → Prüfdienst eintragen oder die kostenlose "
            "Webprüfung verwenden.");
  ASSERT_TRUE(geheim::Speichern("validator-api", "Schluessel-1234"));

  struct Fall {
    std::string verhalten, status, fehlerart;
    int64_t http;
  };
  // An invalid document still comes with HTTP 200, since the verdict is in the answer. Status 401
  // is put down to the key, 503 to the service.
  for (const Fall& f : std::vector<Fall>{{"gueltig", "gueltig", "", 200},
                                         {"ungueltig", "ungueltig", "", 200},
                                         {"status401", "fehlgeschlagen", "schluessel", 401},
                                         {"status503", "fehlgeschlagen", "dienst", 503}}) {
    SCOPED_TRACE(f.verhalten);
    // Takes effect without a restart: the App is already running when the address changes from
    // case to case.
    setenv("ZELTO_VALIDATOR_ADRESSE", dienst->Adresse(f.verhalten).c_str(), 1);
    auto v = rufe(app, "ValidierungStarten", Json::array({id, datei}));
    ASSERT_TRUE(v) << v.error().Text();
    EXPECT_EQ((*v)["weg"], "api");
    EXPECT_EQ((*v)["dienst"], validator::Dienst().name);
    EXPECT_EQ((*v)["status"], f.status);
    // A missing field and an empty one both pass for the cases without an error.
    EXPECT_EQ(v->value("fehlerart", ""), f.fehlerart);
    EXPECT_EQ((*v)["httpStatus"], f.http);
    // Also true for 401 and 503: the service was reached and answered, even if it gave no verdict.
    EXPECT_EQ((*v)["erreicht"], true);
    EXPECT_FALSE(v->contains("antwort")) << "the view leaves the raw answer out";
    const Json a = dienst->Anfragen(f.verhalten).back();
    EXPECT_EQ(a["schluessel"], "Schluessel-1234");
    EXPECT_EQ(a["ua"], "Zelto/" + version::Version);
  }
  auto ungueltig = app.stand()->vorgang->Validierungen(id);
  ASSERT_TRUE(ungueltig);
  auto stand = rufe(app, "ValidatorStand");
  ASSERT_TRUE(stand);
  // One per case of the loop: the two failed checks count as well, because their requests reached
  // the service. The attempt without a key does not.
  EXPECT_EQ((*stand)["pruefungenMonat"], 4);
  EXPECT_EQ((*stand)["adresse"], validator::Dienst().adresse) << "the override is not shown";
  // The example build states nothing about operation, hosting or storage.
  EXPECT_FALSE(stand->contains("betreiber"));
}

TEST_F(ValidierungTest, OneOnlineCheckAtATimeAndCancel) {
  auto dienst = validator::test::Testdienst::Starten(ZELTO_QUELLE);
  if (!dienst) GTEST_SKIP() << "/usr/bin/python3 fehlt";
  tresor();
  App app;
  app.starten();
  auto [id, datei] = ausgegeben(app);
  app.ValidierungAbbrechen();  // nothing runs: nothing happens

  // Cancelled while the request is under way: it may have been counted.
  setenv("ZELTO_VALIDATOR_ADRESSE", dienst->Adresse("langsam").c_str(), 1);
  // Starts as a failure, so the assertions after the join cannot pass on a call that never stored
  // its result.
  Ergebnis<Json> erste = Fehlschlag("nicht gelaufen");
  std::thread lauf([&] { erste = rufe(app, "ValidierungStarten", Json::array({id, datei})); });
  // Waits up to 200 * 10 ms = 2 s until the service has seen the request. Without this the second
  // call could come first, or the cancel could strike before anything was sent.
  for (int i = 0; i < 200 && dienst->Anfragen("langsam").empty(); ++i) std::this_thread::sleep_for(10ms);
  // Refused at once instead of queued behind the running check.
  auto zweite = rufe(app, "ValidierungStarten", Json::array({id, datei}));
  ASSERT_FALSE(zweite);
  EXPECT_EQ(zweite.error().Text(), "Es läuft bereits eine Prüfung. Bitte warten oder abbrechen.");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(rufe(app, "ValidierungAbbrechen"));
  // erste is written by the other thread and may be read only after the join.
  lauf.join();
  // Shows that the cancel breaks off the slow request instead of waiting for its answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  ASSERT_TRUE(erste) << erste.error().Text();
  EXPECT_EQ((*erste)["status"], "fehlgeschlagen");
  EXPECT_EQ((*erste)["fehlerart"], "abgebrochen");
  EXPECT_EQ((*erste)["erreicht"], true);

  // Cancelled during the pause after an unreachable first attempt: it never left.
  setenv("ZELTO_VALIDATOR_ADRESSE", validator::test::Testdienst::Unerreichbar().c_str(), 1);
  std::thread pause([&] { erste = rufe(app, "ValidierungStarten", Json::array({id, datei})); });
  // Has to end within the pause between the attempts: long enough for the first one to fail on
  // loopback, short enough that the next has not begun.
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(rufe(app, "ValidierungAbbrechen"));
  pause.join();
  ASSERT_TRUE(erste) << erste.error().Text();
  EXPECT_EQ((*erste)["fehlerart"], "abgebrochen");
  EXPECT_EQ((*erste)["erreicht"], false);
  // Of the three calls so far, the refused one and the one cancelled in the pause leave the count
  // alone.
  EXPECT_EQ((*rufe(app, "ValidatorStand"))["pruefungenMonat"], 1) << "only the check that may have been counted";

  // The lock is free again.
  setenv("ZELTO_VALIDATOR_ADRESSE", dienst->Adresse("gueltig").c_str(), 1);
  EXPECT_TRUE(rufe(app, "ValidierungStarten", Json::array({id, datei})));
}

TEST_F(ValidierungTest, PracticeSimulatesAndRefusesKeyAndWebCheck) {
  // Left empty on purpose: the practice check has to work without a stored key.
  alterTresor = geheim::TresorSetzen(std::make_shared<geheim::Speichertresor>());
  App app;
  app.starten();
  auto sperre = app.datenSperreVersuchen();
  // Switches the running App to a data folder of its own and marks it as practising, without the
  // seeding that UebungStarten would do. The caller must hold the data lock and hand it in.
  ASSERT_TRUE(app.austauschen(sperre, app.stand()->orte.MitDaten((t.pfad / "uebung").string()), false,
                              [](Verdrahtung& w) { w.uebungAktiv = true; }));
  sperre.unlock();
  auto [id, datei] = ausgegeben(app);
  // Nothing answers at this address, so a check that succeeds shows that no connection was needed.
  setenv("ZELTO_VALIDATOR_ADRESSE", validator::test::Testdienst::Unerreichbar().c_str(), 1);
  auto v = rufe(app, "ValidierungStarten", Json::array({id, datei}));
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ((*v)["weg"], "api");
  EXPECT_EQ((*v)["dienst"], "Übungsprüfung (simuliert, lokal)");
  EXPECT_EQ((*v)["erreicht"], true);
  // The simulated verdict itself is left open; what matters is that there is one.
  EXPECT_NE((*v)["status"], "fehlgeschlagen");

  auto s = rufe(app, "ValidatorStand");
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)["dienst"], "Übungsprüfung (simuliert, lokal)");
  // Reported as stored although the keyring is empty, as practising needs no key.
  EXPECT_EQ((*s)["hinterlegt"], true);
  EXPECT_EQ((*s)["simuliert"], true);
  EXPECT_EQ((*s)["pruefungenMonat"], 1);
  const std::string gesperrt = "In der Übungsumgebung nicht möglich – bitte zuerst die Übung beenden.";
  EXPECT_EQ(rufe(app, "ValidatorSchluesselSpeichern", Json::array({"Schluessel-1234"})).error().Text(), gesperrt);
  EXPECT_EQ(rufe(app, "ValidatorSchluesselEntfernen").error().Text(), gesperrt);
  EXPECT_EQ(rufe(app, "WebpruefungVorbereiten", Json::array({id, datei})).error().Text(),
            "In der Übungsumgebung wird die Prüfung simuliert – bitte „Per API prüfen“ wählen; es wird nichts "
            "übertragen.");
}

TEST_F(ValidierungTest, WebCheckCopyAndRecord) {
  fs::path heim = t.pfad / "heim";
  fs::create_directories(heim / "Documents");
  // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
  // HOME.
  std::string altHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", heim.c_str(), 1);
  // A user's own configuration could otherwise name a different documents folder than the one
  // below heim.
  unsetenv("XDG_CONFIG_HOME");
  App app;
  std::vector<std::string> gezeigt, geoeffnet;
  app.SetzeImOrdnerZeigen([&](const std::string& p) -> Ergebnis<> {
    gezeigt.push_back(p);
    return Fehlschlag("kein Dateimanager");  // ignored
  });
  app.SetzeUrlOeffnen([&](const std::string& u) -> Ergebnis<> {
    geoeffnet.push_back(u);
    return {};
  });
  app.starten();
  auto [id, datei] = ausgegeben(app);
  // The same file twice, so that the second copy meets the name of the first.
  auto eins = rufe(app, "WebpruefungVorbereiten", Json::array({id, datei}));
  auto zwei = rufe(app, "WebpruefungVorbereiten", Json::array({id, datei}));
  // Put back before the first assertion that could leave the test early.
  setenv("HOME", altHome.c_str(), 1);
  ASSERT_TRUE(eins) << eins.error().Text();
  ASSERT_TRUE(zwei) << zwei.error().Text();
  fs::path ordner = heim / "Documents" / "Zelto-Webprüfung";
  fs::path p1 = eins->get<std::string>(), p2 = zwei->get<std::string>();
  EXPECT_EQ(p1.parent_path(), ordner);
  EXPECT_EQ(p2.parent_path(), ordner);
  // The number goes before the extension: a.pdf is followed by a (2).pdf, and the first copy
  // stays.
  EXPECT_EQ(p2.filename().string(), p1.stem().string() + " (2)" + p1.extension().string());
  struct stat st {};
  ASSERT_EQ(stat(ordner.c_str(), &st), 0);
  // The folder is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto pd = app.stand()->vorgang->Pruefdatei(id, datei);
  ASSERT_TRUE(pd);
  EXPECT_EQ(lesen(p2), pd->second);
  EXPECT_EQ(gezeigt, (std::vector<std::string>{p1.string(), p2.string()}));
  // Opened once per call, although showing the folder failed both times.
  EXPECT_EQ(geoeffnet, (std::vector<std::string>(2, validator::Dienst().webpruefung)));
  auto vermerkt = protokollVon(app, "webpruefung_vorbereitet");
  ASSERT_EQ(vermerkt.size(), 2u);
  EXPECT_EQ(vermerkt[0].VorgangID, id);
  EXPECT_EQ(vermerkt[0].Details["sha256"], pd->first.Datei.SHA256);

  // A result has to be chosen; an empty one is refused, even with a note.
  auto falsch = rufe(app, "WebpruefungErfassen", Json::array({id, datei, "", "x"}));
  ASSERT_FALSE(falsch);
  EXPECT_EQ(falsch.error().Text(), "Bitte „gültig“ oder „ungültig“ wählen.");
  // Two blanks and 2500 times a letter of two bytes in UTF-8. The blanks are trimmed before the
  // cut to 2000 characters: had they counted, 2 + 1998 * 2 = 3998 bytes would remain, and a cut by
  // bytes would leave 2000.
  std::string notiz = "  ";
  for (int i = 0; i < 2500; ++i) notiz += "ä";
  auto v = rufe(app, "WebpruefungErfassen", Json::array({id, datei, "ungueltig", notiz}));
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ((*v)["weg"], "web");
  EXPECT_EQ((*v)["dienst"], validator::Dienst().name + " (Webprüfung, manuell erfasst)");
  EXPECT_EQ((*v)["status"], "ungueltig");
  // The user enters this result by hand and the App itself contacted no service, which is also why
  // the monthly count stays at 0.
  EXPECT_EQ((*v)["erreicht"], false);
  EXPECT_EQ((*v)["meldung"].get<std::string>().size(), 4000u) << "2000 characters of two bytes each";
  EXPECT_EQ((*rufe(app, "ValidatorStand"))["pruefungenMonat"], 0) << "a web check is no API check";
}

}  // namespace
}  // namespace zelto::app
