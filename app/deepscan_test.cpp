// Deep Scan through the bridge against a stand-in relay on loopback: the
// state, the preview, a run merged into the draft, a draft saved meanwhile,
// and the used-up allowance with its audit entry.
#include "app/bruecke_testhilfe.h"
#include "app/testhilfe.h"
#include "internal/deepscan/testrelais.h"

namespace zelto::app {
namespace {

using namespace test;

// Runs the app's Deep Scan methods on one imported PDF whose text comes from a hand-written page
// model. The model has to be stored through ErkennungSpeichern first; the version returned there
// is what a run must name. Tests then script the relay's replies by endpoint and call the app
// either directly with rufe or over the running bridge with post. Replies are checked together
// with the traces a run leaves: the event, the requests the relay recorded and the audit entry.
// The model's third line holds a name and a phone number, so that masking can be tested.
const Json Seitenmodell = Json::parse(R"({"seiten":[{"nr":1,"breite":595,"hoehe":842,"quelle":"text","zeilen":[
  {"y":80,"h":10,"teile":[{"x":50,"b":200,"text":"Rechnung Nr. 2026-17 über Leistungen für Sie"}]},
  {"y":100,"h":10,"teile":[{"x":50,"b":200,"text":"Rechnungsdatum: 05.03.2026"}]},
  {"y":120,"h":10,"teile":[{"x":50,"b":200,"text":"Frau Anna Berg, Tel. +49 391 1234567"}]}]}],"anhaenge":[]})");

// The model's answer as text. It carries a placeholder instead of the buyer's name and a tax
// amount with a decimal comma, so that a run has to put the name back and turn "1,90" into "1.90".
const std::string KiAntwort = R"({"nummer":"DS-1","kaeufer":{"name":"[PERSON_1]"},
  "positionen":[{"beschreibung":"Tee","menge":"1","einzelpreis":"10","netto":"10","steuersatz":"19","kategorie":"S"}],
  "summen":{"netto":"10","steuer":"1,90","brutto":"11.90","zahlbetrag":"11.90"},"unsicher":["kaeufer.name"]})";

// The relay's reply to an accepted order; `rest` is the number the run later hands on to the
// caller.
Json ok(const std::string& auftrag, int rest) {
  return {{"status", 200}, {"body", {{"ok", true}, {"auftrag", auftrag}, {"rest", rest}, {"frei", 5}}}};
}
// The relay's reply for a finished order. The answer sits in it as a JSON string, not as nested
// JSON, so the app has to parse it a second time.
Json fertig(const std::string& text) {
  return {{"status", 200},
          {"body",
           {{"ok", true},
            {"status", "fertig"},
            {"antwort", {{"text", text}, {"stop_reason", "end_turn"}, {"eingabe", 10}, {"ausgabe", 3}}}}}};
}

class DeepScanTest : public AppFixture {
 protected:
  // The order matters: the relay must be running before its address is known, and the address must
  // be in the environment before the App is built. Without python3 the skip leaves SetUp early,
  // with `app` still null.
  void SetUp() override {
    AppFixture::SetUp();
    relais = deepscan::test::Relais::Starten(Json::object(), ZELTO_QUELLE);
    if (!relais) GTEST_SKIP() << "python3 fehlt";
    setenv("ZELTO_DIENST", relais->Basis().c_str(), 1);
    app = std::make_unique<App>();
    app->SetzeDeepScanTakt(std::chrono::milliseconds(5));
    app->starten();
    schreiben(t.pfad / "ein" / "a.pdf", PDF + "a");
    auto m = app->importieren({(t.pfad / "ein" / "a.pdf").string()});
    // Fatal on purpose: after a failed import `id` would stay 0, and googletest does not run the
    // test body once SetUp has failed this way.
    ASSERT_TRUE(m.at(0).OK);
    id = m.at(0).VorgangID;
  }
  // The app goes first, while the relay and the base fixture's surroundings still exist; the relay
  // itself ends later with the fixture object. reset() on a null `app` after a skip does nothing.
  void TearDown() override {
    app.reset();
    unsetenv("ZELTO_DIENST");
    AppFixture::TearDown();
  }
  // Stores the page model and returns the draft version that DeepScanStarten expects. ASSERT_*
  // needs a void function, so a failure is noted with EXPECT and 0 is returned.
  int64_t erkennen() {
    auto e = rufe(*app, "ErkennungSpeichern", Json::array({id, Seitenmodell, false}));
    EXPECT_TRUE(e) << e.error().Text();
    return e ? (*e)["version"].get<int64_t>() : 0;
  }
  std::unique_ptr<deepscan::test::Relais> relais;
  std::unique_ptr<App> app;
  int64_t id = 0;
};

TEST_F(DeepScanTest, VorschauLaufUndUebernahme) {
  // Nothing has been recognised yet, so the preview must refuse with a sentence for the user.
  auto ohne = rufe(*app, "DeepScanVorbereiten", Json::array({id, ""}));
  ASSERT_FALSE(ohne);
  EXPECT_EQ(ohne.error().Text(), "Für diesen Beleg liegt kein gelesener Text vor – bitte zuerst erkennen lassen.");
  int64_t version = erkennen();

  LaufendeBruecke b(*app);
  // The data URL holds no usable image: the call still succeeds, and its reply simply has no
  // "bild".
  auto v = post(*b, "DeepScanVorbereiten", Json::array({id, "data:image/png;base64,kein-bild"}));
  ASSERT_EQ(v.status, 200) << v.rumpf.dump();
  EXPECT_EQ(v.rumpf["seiten"], 1);
  // One short page in two stages: 1 × 10 + 20 = 30.
  EXPECT_EQ(v.rumpf["sekunden"], 30);
  EXPECT_FALSE(v.rumpf.contains("bild"));
  EXPECT_EQ(v.rumpf["text"].get<std::string>().find("Anna"), std::string::npos);
  // Characters, not bytes: "über" and "für" take one byte more each.
  EXPECT_EQ(v.rumpf["zeichen"].get<int64_t>() + 2, static_cast<int64_t>(v.rumpf["text"].get<std::string>().size()));

  Json skript;
  // One list of replies per endpoint. The 503 belongs to the state query alone; its "fehler" text
  // is appended to the app's own sentence.
  skript["stand"] = Json::array({Json{{"status", 503}, {"body", {{"ok", false}, {"fehler", "Wartung"}}}}});
  skript["auftrag"] = Json::array({ok("A1", 4)});
  skript["abholen"] = Json::array({fertig(KiAntwort)});
  relais->Skript(skript);
  auto s = post(*b, "DeepScanStand", Json::array());
  EXPECT_EQ(s.rumpf["verfuegbar"], false);
  EXPECT_EQ(s.rumpf["meldung"], "Der Deep Scan steht gerade nicht zur Verfügung. Wartung");

  // Starts recording before the run, since the events are sent while it is going on.
  Mitschnitt mit(*app);
  auto r = post(*b, "DeepScanStarten", Json::array({id, version, "", false}));
  ASSERT_EQ(r.status, 200) << r.rumpf.dump();
  ASSERT_TRUE(r.rumpf.contains("entwurf")) << r.rumpf.dump();
  EXPECT_EQ(r.rumpf["rest"], 4);
  EXPECT_EQ(r.rumpf["unsicher"], Json::array({"kaeufer.name"}));
  const auto& entwurf = r.rumpf["entwurf"];
  EXPECT_EQ(entwurf["daten"]["nummer"], "DS-1");
  EXPECT_EQ(entwurf["daten"]["kaeufer"]["name"], "Anna Berg");
  EXPECT_EQ(entwurf["daten"]["summen"]["steuer"], "1.90");
  EXPECT_EQ(entwurf["felder"]["nummer"]["quelle"], "deepscan");
  EXPECT_FALSE(mit.Von("zelto:deepscan").empty());
  EXPECT_EQ(mit.Von("zelto:deepscan").front()["vorgangId"], id);
  // The name came back into the draft above, yet no request the relay received may contain it.
  for (const auto& a : relais->Anfragen()) EXPECT_EQ(a.dump().find("Anna"), std::string::npos);

  // A draft saved meanwhile: the run reports it and changes nothing.
  auto alt = post(*b, "DeepScanStarten", Json::array({id, version, "", false}));
  // The first run's own merge made `version` stale; nothing else was saved between the two calls.
  EXPECT_EQ(alt.rumpf["meldung"], "Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden.");
  EXPECT_FALSE(alt.rumpf.contains("entwurf"));
}

TEST_F(DeepScanTest, Schaetzung) {
  erkennen();
  // One row of the estimate: three short pages give 3 × 35 = 105 rather than 3 × 10 + 20 = 50, and
  // a single page with 12000 characters in one line gives 35 rather than 30. Page count and text
  // length can thus each lead to the large model.
  struct Fall {
    int seiten;
    size_t zeilenLaenge;
    int64_t sekunden;
  };
  // Two stages: pages × 10 + 20; the large model alone: 35 per page.
  for (const auto& f : std::vector<Fall>{{1, 40, 30}, {3, 40, 105}, {1, 12000, 35}}) {
    Json modell = Seitenmodell;
    // A copy, because the page list it comes from is emptied below.
    Json seite = modell["seiten"][0];
    seite["zeilen"][0]["teile"][0]["text"] = std::string(f.zeilenLaenge, 'x');
    modell["seiten"] = Json::array();
    for (int i = 1; i <= f.seiten; ++i) {
      seite["nr"] = i;
      modell["seiten"].push_back(seite);
    }
    ASSERT_TRUE(rufe(*app, "ErkennungSpeichern", Json::array({id, modell, true})));
    auto v = rufe(*app, "DeepScanVorbereiten", Json::array({id, ""}));
    ASSERT_TRUE(v) << v.error().Text();
    EXPECT_EQ((*v)["sekunden"], f.sekunden) << f.seiten << " Seiten";
  }
}

// A 402 from the relay is an ordinary outcome for the bridge: status 200, with a flag, a sentence
// and the remaining count. The audit log still records the run as failed.
TEST_F(DeepScanTest, KontingentAufgebraucht) {
  int64_t version = erkennen();
  Json skript;
  skript["auftrag"] = Json::array({Json{{"status", 402}, {"body", {{"ok", false}, {"fehler", "kontingent"}, {"rest", 0}}}}});
  relais->Skript(skript);
  LaufendeBruecke b(*app);
  auto r = post(*b, "DeepScanStarten", Json::array({id, version, "", true}));
  ASSERT_EQ(r.status, 200) << r.rumpf.dump();
  EXPECT_EQ(r.rumpf["kontingent"], true);
  EXPECT_EQ(r.rumpf["meldung"], "Die kostenlosen Deep Scans für diesen Monat sind aufgebraucht.");
  EXPECT_EQ(r.rumpf["rest"], 0);
  auto p = protokollVon(*app, "deep_scan");
  // Fatal, because the lines below index p[0].
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Ergebnis, "fehler");
  EXPECT_EQ(p[0].VorgangID, id);
  EXPECT_EQ(p[0].Details["bild"], false);
}

}  // namespace
}  // namespace zelto::app
