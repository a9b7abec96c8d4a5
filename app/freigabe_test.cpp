// The release as the case page calls it over the loopback bridge: the main
// road from an imported hybrid to its first release.

#include <thread>

#include "app/bruecke_testhilfe.h"
#include "app/testhilfe.h"
#include "internal/basis/testdaten.h"
#include "internal/basis/format.h"

namespace zelto::app {
namespace {

using namespace test;

// Walks one invoice through the page's calls against a running App and hands each answer on to the
// next call: the case id from the import, the recognised seller, then the versions. The order
// matters, since the proposal needs the own company, the draft needs the assigned partner and the
// release needs a passed check. A second test calls the bound methods directly, without the
// bridge, for an App without a database and for arguments of the wrong type.
class FreigabeBrueckeTest : public AppFixture {};

// A sample hybrid, its seller entered as the own company, recognised from its
// attachment, assigned, completed and released.
TEST_F(FreigabeBrueckeTest, VomBeispielHybridZurErstenFreigabe) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus");
  const fs::path korpus = fs::path(ZELTO_TESTDATEN) / "zugferd-corpus";
  const std::string name = "ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach";
  const fs::path pdf = korpus / (name + ".pdf");
  const fs::path xml = korpus / "embedded-xml" / name / "zugferd-invoice.xml";
  if (!fs::exists(pdf) || !fs::exists(xml)) GTEST_SKIP() << "fehlt: " << korpus.string();

  App app;
  app.starten();
  LaufendeBruecke bruecke(app);

  // Import and recognition from the attachment (the page model the front end sends).
  fs::path kopie = t.pfad / "beleg.pdf";
  fs::copy_file(pdf, kopie);
  auto imp = app.stand()->vorgang->Importieren(kopie.string());
  ASSERT_TRUE(imp) << imp.error().Text();
  int64_t id = imp->vorgang.ID;
  // The model has no pages, only the attachment's XML, so no page text is handed to the
  // recognition.
  Json roh{{"seiten", Json::array()},
           {"anhaenge", Json::array({Json{{"name", "zugferd-invoice.xml"}, {"xml", lesen(xml)}}})}};
  auto erk = post(*bruecke, "ErkennungSpeichern", Json::array({id, roh, false}));
  ASSERT_EQ(erk.status, 200) << erk.rumpf.dump();
  const Json verkaeufer = erk.rumpf["daten"]["verkaeufer"];

  // The seller is the own company.
  Json firma{{"name", verkaeufer.value("name", "")},       {"strasse", verkaeufer.value("strasse", "")},
             {"plz", verkaeufer.value("plz", "")},         {"ort", verkaeufer.value("ort", "")},
             {"land", verkaeufer.value("land", "DE")},     {"ustIdNr", verkaeufer.value("ustIdNr", "")},
             {"steuernummer", verkaeufer.value("steuernummer", "")}};
  // Saved before the proposal: with the invoice's seller as the own company, the invoice is
  // expected to be an outgoing one.
  auto f = post(*bruecke, "FirmaSpeichern", Json::array({firma}));
  ASSERT_EQ(f.status, 200) << f.rumpf.dump();

  auto vorschlag = post(*bruecke, "ZuordnungVorschlagen", Json::array({id, "ausgang"}));
  ASSERT_EQ(vorschlag.status, 200) << vorschlag.rumpf.dump();
  EXPECT_EQ(vorschlag.rumpf["richtung"], "ausgang");
  // The case's own version, read only now because the calls before may have changed it. The
  // draft's version is a separate number, taken from the answers further down.
  int64_t version = app.stand()->vorgang->Laden(id)->Version;
  auto neu = post(*bruecke, "PartnerNeuZuordnen",
                  Json::array({id, version, "ausgang", "debitor", vorschlag.rumpf["neuanlage"]}));
  ASSERT_EQ(neu.status, 200) << neu.rumpf.dump();
  // Status 200 alone does not prove the assignment, as the answer can carry a message instead.
  ASSERT_FALSE(neu.rumpf.contains("meldung")) << neu.rumpf.dump();
  auto erg = post(*bruecke, "StammdatenErgaenzen", Json::array({id, erk.rumpf["version"]}));
  ASSERT_EQ(erg.status, 200) << erg.rumpf.dump();
  // The draft version after completion: the check must report this one and the release is called
  // with it.
  int64_t entwurfVersion = erg.rumpf["entwurf"]["version"];

  auto p = post(*bruecke, "FreigabePruefen", Json::array({id, "zugferd", "en16931"}));
  ASSERT_EQ(p.status, 200) << p.rumpf.dump();
  EXPECT_EQ(p.rumpf["version"], entwurfVersion);
  ASSERT_TRUE(p.rumpf["kann"].get<bool>()) << "Freigabe nicht möglich: " << p.rumpf.dump(1);
  // Only the codes of warnings are collected. They go back as the release's last argument, while a
  // finding that blocks would already have shown in the flag above.
  Json warnungen = Json::array();
  for (const auto& b : p.rumpf["befunde"])
    if (b["stufe"] == "warnung") warnungen.push_back(b["code"]);

  auto r = post(*bruecke, "Freigeben", Json::array({id, entwurfVersion, "zugferd", "en16931", warnungen}));
  ASSERT_EQ(r.status, 200) << r.rumpf.dump();
  EXPECT_EQ(r.rumpf["nr"], 1);
  EXPECT_EQ(r.rumpf["ausgabeart"], "zugferd");
  EXPECT_EQ(r.rumpf["zugferdProfil"], "en16931");
  EXPECT_EQ(r.rumpf["partnerStand"]["firma"]["name"], verkaeufer["name"]);
  // A SHA-256 digest written in hex: 32 bytes give 64 characters.
  EXPECT_EQ(r.rumpf["sha256"].get<std::string>().size(), 64u);
  EXPECT_FALSE(r.rumpf.contains("felder"));
  EXPECT_EQ(app.stand()->vorgang->Laden(id)->Status, "freigegeben");

  // Once released: the check says so, revocation needs a reason.
  p = post(*bruecke, "FreigabePruefen", Json::array({id, "", ""}));
  EXPECT_EQ(p.rumpf["fehlt"], Json::array({"Die Rechnung ist bereits freigegeben."}));
  // An empty reason is refused with status 422 and a sentence under "fehler". The same call with a
  // reason answers null and puts the case back to "entwurf".
  auto ohneGrund = post(*bruecke, "FreigabeAufheben", Json::array({id, ""}));
  EXPECT_EQ(ohneGrund.status, 422);
  EXPECT_EQ(ohneGrund.rumpf["fehler"], "Bitte einen Grund angeben");
  auto auf = post(*bruecke, "FreigabeAufheben", Json::array({id, "Betrag falsch"}));
  EXPECT_EQ(auf.status, 200) << auf.rumpf.dump();
  EXPECT_EQ(auf.rumpf, Json(nullptr));
  EXPECT_EQ(app.stand()->vorgang->Laden(id)->Status, "entwurf");
}

TEST_F(FreigabeBrueckeTest, OhneDatenbankNichtBereit) {
  App app;
  // The App is never started. The arguments have the right types, so the error can only come from
  // the missing database.
  for (auto [name, args] : std::vector<std::pair<std::string, Json>>{
           {"FreigabePruefen", Json::array({1, "", ""})},
           {"Freigeben", Json::array({1, 1, "", "", Json::array()})},
           {"FreigabeAufheben", Json::array({1, "Grund"})}}) {
    auto r = rufe(app, name, args);
    ASSERT_FALSE(r) << name;
    EXPECT_TRUE(r.error().Ist(ErrNichtBereit)) << name << ": " << r.error().Text();
  }
  App mit;
  mit.starten();
  // The last list holds a number where warning codes are strings. No case 1 exists here either,
  // yet the answer complains about the arguments, so they are checked first.
  auto falsch = rufe(mit, "Freigeben", Json::array({1, 1, "", "", Json::array({1})}));
  ASSERT_FALSE(falsch);
  EXPECT_EQ(falsch.error().Text(), "Ungültige Angaben beim Aufruf von Freigeben.");
}

}  // namespace
}  // namespace zelto::app
