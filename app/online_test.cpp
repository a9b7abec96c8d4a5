// The online services of the application against a stand-in of the maker's
// service: consent, notice and news, the online round, the offer at start,
// the installation with its refusals, and the full cycle through the helper.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/testhilfe.h"
#include "internal/aktualisierung/aktualisierung.h"
#include "internal/online/testdienst.h"

namespace zelto::app::test {
namespace {

using namespace std::chrono_literals;

// Sets only the version and the download address; the other fields keep their defaults. That is
// enough where a test cares just about the comparison of versions. Offers meant to be installed,
// or to announce something newer, come from dienst->Angebot instead.
online::Versionsinfo info(const std::string& aktuell, const std::string& download = "") {
  online::Versionsinfo v;
  v.Aktuell = aktuell;
  v.Download = download;
  return v;
}

// A fixture with its own service per test. The App finds it through ZELTO_DIENST, which is looked
// up when a query is made and not once at construction: tests change the variable while an App
// runs and expect the next call to follow it.
class OnlineTest : public AppFixture {
 protected:
  // GTEST_SKIP returns from here, so the variable is not set without a service. The test body is
  // then left out, but TearDown still runs; unsetting a missing variable does no harm.
  void SetUp() override {
    AppFixture::SetUp();
    dienst = online::test::Testdienst::Starten();
    if (!dienst) GTEST_SKIP() << "python3 oder openssl fehlen";
    setenv("ZELTO_DIENST", dienst->Basis().c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process. Left in place, the variable would point later
    // tests at a service that ends with this fixture.
    unsetenv("ZELTO_DIENST");
    AppFixture::TearDown();
  }
  // A started App that calls itself `version`; the first round waits long.
  std::unique_ptr<App> starten(const std::string& version = "0.9.32") {
    auto app = std::make_unique<App>();
    // Version, key, client and delay are set before starten(), which begins the background work
    // that depends on them. The delay of one hour keeps that work out of the counted requests and
    // events, so the tests trigger their rounds themselves.
    app->SetzeOnline(version, dienst->Schluessel(), dienst->Client());
    app->SetzeOnlineVerzoegerung(std::chrono::hours(1));
    // Records the address in place of opening a browser. The lambda holds the fixture's pointer,
    // so an App must not outlive its test; the lock allows for calls from another thread.
    app->SetzeUrlOeffnen([this](const std::string& a) -> Ergebnis<> {
      std::lock_guard<std::mutex> l(m);
      geoeffnet.push_back(a);
      return {};
    });
    app->starten();
    return app;
  }
  // Reads the file afresh on each call, through a Speicher of its own. The tests thus check what a
  // later start would find on disk, not what the App holds in memory.
  online::Zustand zustand() { return *online::Speicher((wurzel / "installation.json").string()).Laden(); }
  // Polls on the calling thread. The condition is asked before the deadline is looked at, so one
  // that already holds succeeds even with a time limit of zero, and a slow condition can stretch
  // the limit.
  bool warten(const std::function<bool()>& bedingung, std::chrono::milliseconds frist = 10s) {
    auto ende = std::chrono::steady_clock::now() + frist;
    while (!bedingung()) {
      if (std::chrono::steady_clock::now() > ende) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  std::unique_ptr<online::test::Testdienst> dienst;
  std::mutex m;
  std::vector<std::string> geoeffnet;
};

// Three Apps follow one another on the same data folder, each ended before the next starts. What
// the first one stores, above all the version whose news was seen, decides what the second one
// shows.
TEST_F(OnlineTest, ErsterStartHinweisEinwilligungUndNeuigkeiten) {
  auto app = starten();
  auto s = app->Status();
  EXPECT_EQ(s["einwilligung"], "offen");
  EXPECT_EQ(s["hinweisOffen"], true);
  EXPECT_EQ(s["neuigkeitenOffen"], false);
  // No version query has run yet, so the key is absent rather than null.
  EXPECT_FALSE(s.contains("update"));

  ASSERT_TRUE(rufe(*app, "HinweisBestaetigen"));
  s = app->Status();
  EXPECT_EQ(s["hinweisOffen"], false);
  EXPECT_EQ(s["neuigkeitenOffen"], false) << "a fresh installation shows no news";
  // Confirming the notice also stores the running version as seen. This is what the later start as
  // 0.9.34 is compared with.
  EXPECT_EQ(zustand().NeuigkeitenGesehen, "0.9.32");
  EXPECT_EQ(protokollVon(*app, "hinweis_grenzen_bestaetigt").size(), 1u);

  // Consent "nein" twice: the time of the first change stays.
  auto nein = rufe(*app, "EinwilligungSetzen", Json::array({false}));
  ASSERT_TRUE(nein);
  EXPECT_EQ((*nein)["einwilligung"], "nein");
  std::string am = zustand().EinwilligungAm;
  // Longer than a second, so that a time written anew would differ even if it is kept in whole
  // seconds. Without the pause the comparison below could pass by chance.
  std::this_thread::sleep_for(1100ms);
  ASSERT_TRUE(rufe(*app, "EinwilligungSetzen", Json::array({false})));
  EXPECT_EQ(zustand().EinwilligungAm, am);

  // An update later: the news since the version seen are open.
  app.reset();
  auto neuer = starten("0.9.34");
  s = neuer->Status();
  EXPECT_EQ(s["neuigkeitenOffen"], true);
  EXPECT_EQ(s["neuigkeitenSeit"], "0.9.32");
  {
    // While practising the news wait.
    auto sperre = neuer->datenSperreVersuchen();
    // The same places are handed back in, so the exchange alters nothing but the practice flag.
    // The data lock is held across both exchanges and the status calls between them; Status must
    // therefore not wait for it.
    auto orte = neuer->stand()->orte;
    ASSERT_TRUE(neuer->austauschen(sperre, orte, false, [](Verdrahtung& w) { w.uebungAktiv = true; }));
    EXPECT_EQ(neuer->Status()["neuigkeitenOffen"], false);
    ASSERT_TRUE(neuer->austauschen(sperre, orte, false, [](Verdrahtung& w) { w.uebungAktiv = false; }));
    EXPECT_EQ(neuer->Status()["neuigkeitenOffen"], true);
  }
  ASSERT_TRUE(rufe(*neuer, "NeuigkeitenGesehen"));
  EXPECT_EQ(neuer->Status()["neuigkeitenOffen"], false);

  // A development build neither asks nor queries.
  neuer.reset();
  auto entwicklung = starten("entwicklung");
  EXPECT_EQ(entwicklung->Status()["einwilligung"], "entfaellt");
  EXPECT_EQ(entwicklung->Status()["hinweisOffen"], false);
  EXPECT_EQ(rufe(*entwicklung, "UpdateJetztPruefen").error().Text(), "Entwicklerversion – keine Update-Prüfung.");
}

// A release build that still carries the invented service address has no
// service: no consent to ask, no report, no version query, and no line on
// the error output, even after consent and with a round forced.
TEST_F(OnlineTest, PlatzhalterDienstSendetNichts) {
  // Takes back what SetUp has set, so that online::Dienst() falls back to the address built into
  // the program.
  unsetenv("ZELTO_DIENST");
  // With a real address built in, the forced round below would reach the real service, so the test
  // stops before it starts an App.
  if (online::Eingerichtet(online::Dienst())) GTEST_SKIP() << "Build mit echter Dienstadresse";
  auto app = starten();
  testing::internal::CaptureStderr();
  EXPECT_EQ(app->Status()["einwilligung"], "entfaellt");
  EXPECT_EQ(app->Status()["hinweisOffen"], true) << "the notice belongs to the release, not to the service";
  ASSERT_TRUE(rufe(*app, "EinwilligungSetzen", Json::array({true})));
  // Even a forced round has to end as a success here: having no service is not an error to report.
  auto runde = app->onlineRunde(true);
  ASSERT_TRUE(runde) << runde.error().Text();
  EXPECT_TRUE(rufe(*app, "UpdateBeimStart")->is_null());
  EXPECT_EQ(rufe(*app, "UpdateJetztPruefen").error().Text(), "Entwicklerversion – keine Update-Prüfung.");
  EXPECT_EQ((*rufe(*app, "OnlineStandLaden"))["release"], false);
  app.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Read after the App has ended, so no background work can still add a report or a query time.
  auto z = zustand();
  EXPECT_TRUE(z.LetzteMeldung.empty());
  EXPECT_TRUE(z.LetztePruefung.empty());
}

TEST_F(OnlineTest, EinwilligungMeldetImHintergrund) {
  dienst->Route("/api/meldung.php", Json{{"body", R"({"ok":true})"}});
  dienst->Version(info("0.9.32"));
  auto app = starten();
  ASSERT_TRUE(rufe(*app, "EinwilligungSetzen", Json::array({true})));
  // The call that gives consent returns before the report is sent, so the test waits for its trace
  // in the stored state. The checks below rely on that report being finished.
  ASSERT_TRUE(warten([&] { return !zustand().LetzteMeldung.empty(); }));
  auto z = zustand();
  EXPECT_EQ(z.GemeldeteVersion, "0.9.32");
  EXPECT_EQ(z.LetzteMeldung, zeit::Datum(zeit::Jetzt()));
  auto meldungen = 0;
  for (auto& a : dienst->Anfragen())
    if (a["pfad"] == "/api/meldung.php") {
      ++meldungen;
      EXPECT_EQ(Json::parse(a["rumpf"].get<std::string>())["anlass"], "erststart");
    }
  EXPECT_EQ(meldungen, 1);
  // The next round reports nothing: same version, not 30 days.
  ASSERT_TRUE(app->onlineRunde(true));
  // Anfragen() still contains the earlier requests, so the count starts again from 0 over the
  // whole list. The first report is found again: 1 means that none was added, 2 would mean a
  // second report.
  meldungen = 0;
  for (auto& a : dienst->Anfragen()) meldungen += a["pfad"] == "/api/meldung.php";
  EXPECT_EQ(meldungen, 1);
  auto e = protokollVon(*app, "einwilligung_installationsmeldung");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Details["erteilt"], true);
}

TEST_F(OnlineTest, RundeUndJetztPruefen) {
  auto app = starten();
  // Attached before the first query, so that the empty list further down really shows that no
  // event was sent.
  Mitschnitt ereignisse(*app);
  // The service names the running version: nothing newer, no event.
  dienst->Version(info("0.9.32", dienst->Basis() + "/download/a"));
  auto r = rufe(*app, "UpdateJetztPruefen");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_FALSE(r->contains("neu"));
  EXPECT_EQ((*r)["updatePruefen"], true);
  EXPECT_EQ((*r)["hinweisAktuell"], "2026-10-09");
  std::string geprueft = zustand().LetztePruefung;
  EXPECT_FALSE(geprueft.empty());
  EXPECT_TRUE(ereignisse.Von("zelto:update").empty());

  // A newer version: stored, announced, shown in the status.
  auto angebot = dienst->Angebot("0.9.33", "setup", "Schneller");
  dienst->Version(angebot);
  r = rufe(*app, "UpdateJetztPruefen");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["neu"]["aktuell"], "0.9.33");
  ASSERT_EQ(ereignisse.Von("zelto:update").size(), 1u);
  // The event carries the complete offer as the service gave it, in the same JSON form, not just
  // the version number.
  EXPECT_EQ(ereignisse.Von("zelto:update")[0], online::ZuJson(angebot));
  EXPECT_EQ(app->Status()["update"]["aktuell"], "0.9.33");

  // Without the service: the sentence for the user, the last query unchanged.
  std::this_thread::sleep_for(1100ms);
  // Read again because the successful query for 0.9.33 may have moved the time. The pause before
  // the failing query makes a wrongly renewed time visible.
  geprueft = zustand().LetztePruefung;
  // Port 1 on the loopback address stands for a service that does not answer. The running App
  // takes up the changed address without a restart.
  setenv("ZELTO_DIENST", "https://127.0.0.1:1", 1);
  r = rufe(*app, "UpdateJetztPruefen");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(),
            "Der Update-Dienst ist gerade nicht erreichbar. Bitte Internetverbindung prüfen und später erneut "
            "versuchen.");
  EXPECT_EQ(zustand().LetztePruefung, geprueft);

  ASSERT_TRUE(rufe(*app, "UpdatePruefenEinstellen", Json::array({false})));
  EXPECT_EQ((*rufe(*app, "OnlineStandLaden"))["updatePruefen"], false);
}

TEST_F(OnlineTest, SeitenUndSicherheitsinfo) {
  auto app = starten();
  // The last row is a key without a page: the call still succeeds, but no address may be opened.
  // An empty address in the table stands for an empty list of opened ones.
  for (auto [schluessel, adresse] : std::vector<std::pair<std::string, std::string>>{
           {"produkt", online::ProduktAdresse()},
           {"datenschutz", online::ProduktAdresse() + "/datenschutz.php"},
           {"melden", online::ProduktAdresse() + "/sicherheit/#melden"},
           {"hersteller", online::HerstellerAdresse()},
           {"unbekannt", ""}}) {
    geoeffnet.clear();
    ASSERT_TRUE(rufe(*app, "SeiteOeffnen", Json::array({schluessel})));
    EXPECT_EQ(geoeffnet, adresse.empty() ? std::vector<std::string>{} : std::vector<std::string>{adresse});
  }
  fs::path ordner = t.pfad / "programm";
  app->SetzeProgrammOrdner(ordner.string());
  // Called before the file has been written, so this is the case of the missing file; the sentence
  // then names the web page as the other source.
  auto r = rufe(*app, "SicherheitsinfoLesen");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "SICHERHEITSINFORMATIONEN.txt nicht im Programmordner – siehe " +
                                  online::ProduktAdresse() + "/sicherheit/");
  // The three bytes EF BB BF are the UTF-8 byte order mark. It is removed at the start of the
  // text, so a file holding only the mark reads as empty, and an empty file is a valid result, not
  // an error.
  for (auto [inhalt, erwartet] : std::vector<std::pair<std::string, std::string>>{
           {"\xEF\xBB\xBFText", "Text"}, {"", ""}, {"\xEF\xBB\xBF", ""}, {"ohne", "ohne"}}) {
    schreiben(ordner / "SICHERHEITSINFORMATIONEN.txt", inhalt);
    EXPECT_EQ(*rufe(*app, "SicherheitsinfoLesen"), erwartet);
  }
}

TEST_F(OnlineTest, FalscheSignaturWirdAngezeigtUndNichtInstalliert) {
  // An offer whose signature does not match is still shown to the user, but with automatisch false
  // and a reason. The installation has to refuse with that same reason, even when it is called
  // directly.
  auto angebot = dienst->Angebot("0.9.33", "setup");
  angebot.Hinweis = "neu";
  angebot.Aktuell = "0.9.33";
  angebot.Groesse += 1;  // no longer what was signed
  dienst->Version(angebot);
  auto app = starten();
  auto a = rufe(*app, "UpdateBeimStart");
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_EQ((*a)["aktuell"], "0.9.33");
  EXPECT_EQ((*a)["installiert"], "0.9.32");
  EXPECT_EQ((*a)["automatisch"], false);
  std::string grund = (*a)["grund"];
  EXPECT_TRUE(grund.starts_with("Die Update-Angabe ist nicht signiert")) << grund;
  auto r = rufe(*app, "UpdateInstallieren");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), grund);

  // No newer version and offline starts give no offer and no error.
  dienst->Version(info("0.9.32"));
  EXPECT_TRUE(rufe(*app, "UpdateBeimStart")->is_null());
  EXPECT_EQ(rufe(*app, "UpdateInstallieren").error().Text(), "Es liegt keine neuere Version vor.");
  setenv("ZELTO_DIENST", "https://127.0.0.1:1", 1);
  EXPECT_TRUE(rufe(*app, "UpdateBeimStart")->is_null());
}

TEST_F(OnlineTest, ZweiteInstallationUndDatensperre) {
  // Two million bytes, so that the slowed download sends progress while it is still under way and
  // leaves time for the second call.
  std::string inhalt(2'000'000, 's');
  auto angebot = dienst->Angebot("0.9.33", inhalt);
  dienst->Version(angebot);
  auto app = starten();
  ASSERT_TRUE((*rufe(*app, "UpdateBeimStart"))["automatisch"].get<bool>());
  {
    // Stands for a sending in progress, which holds the same lock. The installation must only try
    // the lock: waiting for it on this thread would never end. The block releases it before the
    // download part.
    auto sperre = app->datenSperreVersuchen();
    EXPECT_EQ(rufe(*app, "UpdateInstallieren").error().Text(), "Es wird gerade eine E-Mail gesendet. Bitte kurz warten.");
  }
  // A slow download: a second installation is refused meanwhile.
  dienst->Route("/download/zelto-0.9.33", Json{{"datei", dienst->Ordner() + "/setup-0.9.33"}, {"pause", 0.05}});
  std::atomic<int> gestartet{0};
  // A helper that fails to start: the App neither quits nor runs a setup, and the failure has to
  // reach the log. The counter is atomic because this runs on the thread of the first call.
  app->SetzeHelferStarten([&](const std::string&) -> Ergebnis<> {
    ++gestartet;
    return Fehlschlag("Hilfsprogramm nicht anlegbar: Test");
  });
  Mitschnitt ereignisse(*app);
  std::thread erster([&] { (void)rufe(*app, "UpdateInstallieren"); });
  // The first progress event proves that the first call has reached its download. Only then is the
  // second call certain to meet a running installation.
  ASSERT_TRUE(ereignisse.Warten("zelto:update-fortschritt", 1, 10s));
  EXPECT_EQ(rufe(*app, "UpdateInstallieren").error().Text(), "Die Aktualisierung läuft bereits.");
  erster.join();
  // Read after the join. One start means that the refused call never got as far as the helper.
  EXPECT_EQ(gestartet, 1);
  auto letzte = ereignisse.Von("zelto:update-fortschritt").back();
  EXPECT_EQ(letzte, (Json{{"geladen", inhalt.size()}, {"gesamt", inhalt.size()}}));
  // The start is logged once although the installation was called three times: the two refused
  // calls, one for the lock and one for the running update, leave no entry.
  EXPECT_EQ(protokollVon(*app, "update_gestartet").size(), 1u);
  auto fehler = protokollVon(*app, "update_fehler");
  ASSERT_EQ(fehler.size(), 1u);
  EXPECT_EQ(fehler[0].Details["fehler"], "Hilfsprogramm nicht anlegbar: Test");
}

// The whole cycle: the program quits 0.8 s after the call without the end
// video; the helper (a copy of the real program) waits 1.5 s, runs the setup
// through a stand-in of the elevation and starts the program again, whatever
// came of the setup.
TEST_F(OnlineTest, VollerZyklus) {
  fs::path ordner = t.pfad / "zyklus";
  fs::create_directories(ordner);
  // Writes a shell script and makes it executable for its owner; without that right it could not
  // be started as a program.
  auto skript = [&](const std::string& name, const std::string& rumpf) {
    fs::path p = ordner / name;
    schreiben(p, "#!/bin/sh\n" + rumpf + "\n");
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  };
  // Stands in for the program that is started again. It writes the time as seconds with a fraction
  // into a file beside itself, which the test later compares with its own clock.
  std::string programm = skript("programm", "date +%s.%N > \"$(dirname \"$0\")/neu-gestartet\"");
  std::string erheber = skript("erheber", "exec \"$@\"");
  std::string verweigert = skript("verweigert", "exit 126");

  struct Fall {
    const char* name;
    std::string setup, erheber;
    bool setupLaeuft;
  } faelle[] = {
      {"Setup mit 0", "date +%s.%N > \"" + (ordner / "setup-lief").string() + "\"; exit 0", erheber, true},
      {"Setup mit 3", "date +%s.%N > \"" + (ordner / "setup-lief").string() + "\"; exit 3", erheber, true},
      {"verweigert", "touch \"" + (ordner / "setup-lief").string() + "\"", verweigert, false},
  };
  // Gives the versions 0.9.40, 0.9.41 and 0.9.42. Each is newer than the running 0.9.32 and
  // differs from the one before, as the cases share one data folder and one service.
  int nr = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // Traces of the previous case would satisfy the waiting below at once and falsify the check of
    // whether the setup ran.
    fs::remove(ordner / "neu-gestartet");
    fs::remove(ordner / "setup-lief");
    std::string version = "0.9." + std::to_string(40 + nr++);
    auto angebot = dienst->Angebot(version, "#!/bin/sh\n" + f.setup + "\n");
    dienst->Version(angebot);
    setenv("ZELTO_ERHEBUNG", f.erheber.c_str(), 1);
    auto app = starten();
    // With an end video configured, closing would normally have something to play. Only so does
    // the check of vorDemSchliessen further down show that the update skips it.
    app->Trailerkonfiguration().endeVideo = "videos/ende.mp4";
    ASSERT_TRUE((*rufe(*app, "UpdateBeimStart"))["automatisch"].get<bool>());
    // The real helper start, with two paths exchanged: the script is what gets started again,
    // while ZELTO_PROGRAMM is the program that the helper is copied from.
    app->SetzeHelferStarten([&](const std::string& setup) {
      return aktualisierung::HelferStarten(setup, programm, ZELTO_PROGRAMM);
    });
    // -1 means that no quit has been asked for yet. The value is atomic because the quit may come
    // from another thread while the test polls it.
    std::atomic<int64_t> beendetMs{-1};
    auto start = std::chrono::steady_clock::now();
    app->SetzeBeenden([&] {
      beendetMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    });
    // On the heap so that it can be ended before the App it listens to. The App in turn must go
    // before beendetMs and start, which its quit callback refers to; leaving this to the end of
    // the block would destroy those two first.
    auto ereignisse = std::make_unique<Mitschnitt>(*app);
    auto r = rufe(*app, "UpdateInstallieren");
    ASSERT_TRUE(r) << r.error().Text();
    // The system clock, because the script's time comes from another process and a steady clock
    // shares no starting point with it.
    auto nachAufruf = std::chrono::system_clock::now();
    // The quit follows 0.8 s after the call; on a loaded machine the call's
    // own work may stretch the total, so only the lower bound is exact.
    ASSERT_TRUE(warten([&] { return beendetMs >= 0; }, 10s));
    // 50 ms below the 0.8 s, as tolerance for timers. The time is counted from before the call, so
    // a slow call can only make it larger.
    EXPECT_GE(beendetMs, 750);
    // Closing now goes ahead at once, without the end video.
    EXPECT_FALSE(app->vorDemSchliessen());
    EXPECT_TRUE(ereignisse->Von("zelto:beenden").empty());
    ereignisse.reset();
    app.reset();

    // The shell creates the file before date writes to it. Existence alone could therefore yield
    // an empty text, on which std::stod throws.
    ASSERT_TRUE(warten([&] { return fs::exists(ordner / "neu-gestartet") && fs::file_size(ordner / "neu-gestartet") > 0; }, 15s));
    double neuGestartet = std::stod(lesen(ordner / "neu-gestartet"));
    double aufruf = std::chrono::duration<double>(nachAufruf.time_since_epoch()).count();
    // The helper starts its wait during the call, slightly before nachAufruf is taken, so the
    // measured distance may fall a little short of 1.5 s; 0.05 s are allowed for that.
    EXPECT_GE(neuGestartet - aufruf, 1.45) << "the helper waits 1.5 s";
    // The helper starts the program only after the setup has ended, so at this point the setup's
    // trace is final: present for exit codes 0 and 3, absent after the refusal.
    EXPECT_EQ(fs::exists(ordner / "setup-lief"), f.setupLaeuft);
  }
  // TearDown removes only ZELTO_DIENST, so this variable is cleared here.
  unsetenv("ZELTO_ERHEBUNG");
}

}  // namespace
}  // namespace zelto::app::test
