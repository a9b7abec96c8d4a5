// Partner proposal, assignment and master-data completion as the case page
// calls them: over the loopback bridge, with JSON in and out.

#include <algorithm>
#include <thread>

#include "app/bruecke_testhilfe.h"
#include "app/testhilfe.h"
#include "internal/basis/format.h"
#include "internal/rechnung/daten.h"

namespace zelto::app {
namespace {

using namespace test;

// Each test sets up its data straight through the app's own objects and sends the call under test
// as a post over the bridge, so the JSON seen is what the page would get.
class PartnerBrueckeTest : public AppFixture {
 protected:
  // A case with a draft as recognition leaves it (version 1).
  int64_t fallMitEntwurf(App& app, const std::string& inhalt, const rechnung::Daten& d) {
    // The text serves as file name and as content after the PDF prefix: "a" gives a.pdf. Two cases
    // in one test need different texts, or the second would overwrite the first file and import
    // the same bytes.
    schreiben(t.pfad / (inhalt + ".pdf"), PDF + inhalt);
    auto imp = app.stand()->vorgang->Importieren((t.pfad / (inhalt + ".pdf")).string());
    // The helpers report with EXPECT because gtest's ASSERT macros return without a value and do
    // not compile in a function that returns an id.
    EXPECT_TRUE(imp) << imp.error().Text();
    auto text = rechnung::DatenText(d);
    // The version is left to the table's default; the calls below address this fresh draft as
    // version 1.
    EXPECT_TRUE(app.stand()->db->DB->Exec(
        "INSERT INTO entwurf (vorgang_id, daten, felder, geaendert) VALUES (?, ?, '{}', '2026-10-07T19:00:00Z')",
        imp->vorgang.ID, *text));
    return imp->vorgang.ID;
  }
  // Read from the database and not from an answer, so that a test can show that a refused call
  // left the case as it was.
  int64_t vorgangVersion(App& app, int64_t id) { return app.stand()->vorgang->Laden(id)->Version; }
};

TEST_F(PartnerBrueckeTest, VorschlagNeuanlageZuordnungUndErgaenzung) {
  App app;
  app.starten();
  LaufendeBruecke bruecke(app);

  // The own company must be stored before the proposal is asked for: the direction follows from
  // finding it as the seller of the draft.
  auto firma = post(*bruecke, "FirmaSpeichern",
                    Json::array({Json{{"name", "Zelto Werkstatt GmbH"},
                                      {"ustIdNr", "DE123456789"},
                                      {"iban", "DE02120300000000202051"},
                                      {"land", "DE"}}}));
  ASSERT_EQ(firma.status, 200) << firma.rumpf.dump();

  rechnung::Daten d;
  d.verkaeufer.name = "Zelto Werkstatt GmbH";
  // The space makes this text differ from the stored DE123456789; the direction must still come
  // out as certain.
  d.verkaeufer.ustIdNr = "DE 123456789";
  d.kaeufer.name = "Stadt Musterstadt";
  d.kaeufer.plz = "12345";
  d.kundennummer = "K-17";
  int64_t id = fallMitEntwurf(app, "a", d);

  // The proposal: outgoing, the buyer is the partner, a new partner prepared.
  auto v = post(*bruecke, "ZuordnungVorschlagen", Json::array({id, ""}));
  ASSERT_EQ(v.status, 200) << v.rumpf.dump();
  EXPECT_EQ(v.rumpf["richtung"], "ausgang");
  EXPECT_EQ(v.rumpf["richtungGuete"], "sicher");
  EXPECT_EQ(v.rumpf["rolle"], "debitor");
  // No partner is stored yet, so there is nothing to match and the prepared new partner is the
  // only way on.
  EXPECT_EQ(v.rumpf["kandidaten"], Json::array());
  Json neu = v.rumpf["neuanlage"];
  EXPECT_EQ(neu["name"], "Stadt Musterstadt");
  EXPECT_EQ(neu["leitwegId"], "");
  EXPECT_EQ(neu["referenzen"], (Json::array({Json{{"art", "sonstige"}, {"wert", "K-17"}}})));
  // The user adds the routing ID in the form before creating the partner.
  neu["leitwegId"] = "991-12345-67";

  // Invalid data: field messages, nothing created.
  Json falsch = neu;
  // A lone space is not an empty string, so this passes only if blanks do not count as a name. The
  // change is made on a copy because the valid data are sent afterwards.
  falsch["name"] = " ";
  auto f = post(*bruecke, "PartnerNeuZuordnen", Json::array({id, vorgangVersion(app, id), "ausgang", "debitor", falsch}));
  // Field errors are an ordinary answer with status 200, which the page shows beside its fields;
  // 422 is kept for real errors.
  ASSERT_EQ(f.status, 200);
  // The parentheses around the expected object are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas between the braces.
  EXPECT_EQ(f.rumpf, (Json{{"felder", {{"name", "Bitte einen Namen angeben."}}},
                           {"meldung", "Bitte die markierten Angaben prüfen."}}));
  EXPECT_EQ(anzahl(app, "partner"), 0);

  // A stale case version: the partner is created all the same.
  int64_t version = vorgangVersion(app, id);
  auto s = post(*bruecke, "PartnerNeuZuordnen", Json::array({id, version + 1, "ausgang", "debitor", neu}));
  ASSERT_EQ(s.status, 200) << s.rumpf.dump();
  // Creating and assigning are two steps, and the failure of the second does not take back the
  // first. The answer therefore carries both the sentence and the partner, so that the page can go
  // on with Zuordnen and need not create the partner again.
  EXPECT_EQ(s.rumpf["meldung"],
            "Partner angelegt, Zuordnung fehlgeschlagen: Der Vorgang wurde zwischenzeitlich geändert. Bitte neu laden.");
  int64_t partnerId = s.rumpf["partner"]["id"];
  EXPECT_EQ(s.rumpf["partner"]["herkunft"], "import");
  EXPECT_FALSE(s.rumpf["partner"]["bestaetigt"]);
  EXPECT_EQ(anzahl(app, "partner"), 1);
  // The refused assignment did not raise the case version, which is why the next calls can go on
  // using the same value.
  EXPECT_EQ(vorgangVersion(app, id), version);

  // The missing role comes back as a flag; the right one assigns.
  auto rolle = post(*bruecke, "Zuordnen", Json::array({id, version, "eingang", partnerId, "kreditor", ""}));
  ASSERT_EQ(rolle.status, 200);
  // An incoming invoice needs a creditor, and this partner was created as a debtor only. The
  // refusal leaves the case alone: the call after it succeeds with the same version.
  EXPECT_EQ(rolle.rumpf, (Json{{"rolleFehlt", true}, {"meldung", "Der Geschäftspartner hat die benötigte Rolle nicht"}}));
  auto z = post(*bruecke, "Zuordnen", Json::array({id, version, "ausgang", partnerId, "debitor", "Vorschlag"}));
  ASSERT_EQ(z.status, 200) << z.rumpf.dump();
  EXPECT_EQ(z.rumpf["vorgang"]["richtung"], "ausgang");
  // The first debtor number in a fresh database; creditors count in a range of their own, from
  // 70000.
  EXPECT_EQ(z.rumpf["vorgang"]["partnerNr"], 10000);
  EXPECT_FALSE(z.rumpf.contains("meldung"));
  // Directions are matched by exact spelling: the lower-case "offen" is the known value, the
  // capital letter makes it unknown.
  auto unbekannt = post(*bruecke, "Zuordnen", Json::array({id, version, "Offen", 0, "", ""}));
  EXPECT_EQ(unbekannt.rumpf, (Json{{"meldung", "unbekannte Richtung \"Offen\""}}));

  // Completion: a partner with Leitweg-ID makes the invoice public-sector.
  auto e = post(*bruecke, "StammdatenErgaenzen", Json::array({id, 1}));
  // The 1 sent here is the version of the draft, not that of the case which Zuordnen expects.
  ASSERT_EQ(e.status, 200) << e.rumpf.dump();
  // Collecting the paths first keeps the checks independent of the order in which the additions
  // are listed.
  std::vector<std::string> pfade;
  for (const auto& x : e.rumpf["ergaenzungen"]) pfade.push_back(x["pfad"]);
  EXPECT_NE(std::find(pfade.begin(), pfade.end(), "oeffentlich"), pfade.end());
  EXPECT_NE(std::find(pfade.begin(), pfade.end(), "leitwegId"), pfade.end());
  EXPECT_EQ(std::find(pfade.begin(), pfade.end(), "kaeuferreferenz"), pfade.end());
  // If the path were missing, this loop would compare nothing and pass; the search for
  // "oeffentlich" above rules that out. The list shows the value as the text "ja", while the draft
  // holds a boolean.
  for (const auto& x : e.rumpf["ergaenzungen"]) {
    if (x["pfad"] == "oeffentlich") {
      EXPECT_EQ(x, (Json{{"pfad", "oeffentlich"}, {"wert", "ja"}, {"quelle", "Stadt Musterstadt"}}));
    }
  }
  EXPECT_TRUE(e.rumpf["entwurf"]["daten"]["oeffentlich"]);
  int64_t entwurfVersion = e.rumpf["entwurf"]["version"];
  // Several fields were filled in, yet the draft moves by one version, from 1 to 2: the additions
  // are saved together.
  EXPECT_EQ(entwurfVersion, 2);
  int64_t nachErgaenzung = vorgangVersion(app, id);

  // A repeat with the current version finds nothing left to add and must not write: draft version,
  // case version and the single audit entry all stay as they were.
  auto zweit = post(*bruecke, "StammdatenErgaenzen", Json::array({id, entwurfVersion}));
  ASSERT_EQ(zweit.status, 200);
  EXPECT_EQ(zweit.rumpf["ergaenzungen"], Json::array());
  EXPECT_EQ(zweit.rumpf["entwurf"]["version"], entwurfVersion);
  EXPECT_EQ(vorgangVersion(app, id), nachErgaenzung);
  EXPECT_EQ(protokollVon(app, "stammdaten_ergaenzt").size(), 1u);

  // Errors that are no refusal of the page come back as 422.
  auto alt = post(*bruecke, "StammdatenErgaenzen", Json::array({id, 1}));
  // The draft is at version 2 by now, so the 1 sent again is stale.
  EXPECT_EQ(alt.status, 422);
  EXPECT_EQ(alt.rumpf["fehler"], "Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden.");
  // Imported without the draft row that fallMitEntwurf would add, so there are no data to base a
  // proposal on.
  schreiben(t.pfad / "ohne.pdf", PDF + "ohne");
  auto ohne = app.stand()->vorgang->Importieren((t.pfad / "ohne.pdf").string());
  ASSERT_TRUE(ohne);
  auto kein = post(*bruecke, "ZuordnungVorschlagen", Json::array({ohne->vorgang.ID}));
  EXPECT_EQ(kein.status, 422);
  EXPECT_EQ(kein.rumpf["fehler"], "Für diesen Vorgang wurden noch keine Daten erkannt");
}

// The app is created but not started, so it has no database. The methods are called directly,
// without a bridge, and must answer with the error instead of reaching for a store that is not
// there.
TEST_F(PartnerBrueckeTest, OhneDatenbankNichtBereit) {
  App app;
  for (auto [name, args] : std::vector<std::pair<std::string, Json>>{
           {"ZuordnungVorschlagen", Json::array({1, ""})},
           {"Zuordnen", Json::array({1, 1, "offen", 0, "", ""})},
           {"PartnerNeuZuordnen", Json::array({1, 1, "ausgang", "debitor", Json::object()})},
           {"StammdatenErgaenzen", Json::array({1, 1})},
           {"PartnerSuchen", Json::array({"", ""})},
           {"PartnerLaden", Json::array({1})},
           {"PartnerSpeichern", Json::array({0, 0, Json::object()})},
           {"PartnerRolleErgaenzen", Json::array({1, 1, "kreditor"})},
           {"PartnerZusammenfuehren", Json::array({1, 1, 2, 1})}}) {
    auto r = rufe(app, name, args);
    // Stops at the first method that succeeds, since the next line reads an error that would not
    // exist.
    ASSERT_FALSE(r) << name;
    EXPECT_TRUE(r.error().Ist(ErrNichtBereit)) << name;
  }
}

// The steps build on each other: Alpha has version 1 after saving and 2 after the added role, and
// the merge must name the current versions of both partners.
TEST_F(PartnerBrueckeTest, PartnerSeiteSpeichernLadenRolleUndZusammenfuehren) {
  App app;
  app.starten();
  LaufendeBruecke bruecke(app);

  // The three shapes of a save: field messages, the partner, the sentence alone.
  auto leer = post(*bruecke, "PartnerSpeichern", Json::array({0, 0, Json{{"name", " "}, {"istDebitor", true}}}));
  // Id 0 with version 0 asks for a new partner; with an id the same method changes an existing
  // one.
  ASSERT_EQ(leer.status, 200) << leer.rumpf.dump();
  EXPECT_EQ(leer.rumpf, (Json{{"felder", {{"name", "Bitte einen Namen angeben."}}},
                              {"meldung", "Bitte die markierten Angaben prüfen."}}));
  auto neu = post(*bruecke, "PartnerSpeichern", Json::array({0, 0, Json{{"name", "Alpha"}, {"istDebitor", true}}}));
  ASSERT_EQ(neu.status, 200) << neu.rumpf.dump();
  ASSERT_EQ(neu.rumpf.size(), 1u) << neu.rumpf.dump();
  Json alpha = neu.rumpf["partner"];
  EXPECT_EQ(alpha["debitorNr"], 10000);
  EXPECT_EQ(alpha["herkunft"], "manuell");
  auto alt = post(*bruecke, "PartnerSpeichern", Json::array({alpha["id"], 7, Json{{"name", "A"}, {"istDebitor", true}}}));
  ASSERT_EQ(alt.status, 200);
  // Alpha is at version 1, so 7 is refused with the sentence alone and nothing is saved: the role
  // call below still succeeds with version 1.
  EXPECT_EQ(alt.rumpf, (Json{{"meldung", partner::ErrVersion.Text()}}));
  auto fremd = post(*bruecke, "PartnerSpeichern", Json::array({999, 1, Json{{"name", "A"}, {"istDebitor", true}}}));
  EXPECT_EQ(fremd.status, 422);
  EXPECT_EQ(fremd.rumpf["fehler"], "Geschäftspartner nicht gefunden");

  // Loading answers the history, newest first; a role adds the next number.
  auto rolle = post(*bruecke, "PartnerRolleErgaenzen", Json::array({alpha["id"], 1, "kreditor"}));
  ASSERT_EQ(rolle.status, 200) << rolle.rumpf.dump();
  EXPECT_EQ(rolle.rumpf["kreditorNr"], 70000);
  auto geladen = post(*bruecke, "PartnerLaden", Json::array({alpha["id"]}));
  ASSERT_EQ(geladen.status, 200);
  EXPECT_EQ(geladen.rumpf["partner"]["version"], 2);
  ASSERT_EQ(geladen.rumpf["historie"].size(), 2u);
  EXPECT_EQ(geladen.rumpf["historie"][0]["aktion"], "partner_geaendert");

  auto beta = post(*bruecke, "PartnerSpeichern", Json::array({0, 0, Json{{"name", "Alpha Zwei"}, {"istDebitor", true}}}));
  int64_t betaId = beta.rumpf["partner"]["id"];
  // The partner that stays comes first, the one merged into it second, each with its version. Beta
  // is the source and afterwards points to Alpha.
  auto m = post(*bruecke, "PartnerZusammenfuehren", Json::array({alpha["id"], 2, betaId, 1}));
  ASSERT_EQ(m.status, 200) << m.rumpf.dump();
  // Neither partner was ever assigned to a case, so none moves.
  EXPECT_EQ(m.rumpf["vorgaenge"], 0);
  EXPECT_EQ(m.rumpf["quelle"]["zusammengefuehrtIn"], alpha["id"]);
  auto suche = post(*bruecke, "PartnerSuchen", Json::array({"alpha", ""}));
  ASSERT_EQ(suche.status, 200);
  // Both names contain "alpha", but the merged partner no longer appears in the search.
  ASSERT_EQ(suche.rumpf.size(), 1u);
  EXPECT_EQ(suche.rumpf[0]["id"], alpha["id"]);
  // A merged partner is refused as an error, which the form shows as it is.
  auto gesperrt = post(*bruecke, "PartnerSpeichern", Json::array({betaId, 2, Json{{"name", "B"}, {"istDebitor", true}}}));
  // Unlike the stale version above, which answers 200 with a sentence, this is a 422.
  EXPECT_EQ(gesperrt.status, 422);
  EXPECT_EQ(gesperrt.rumpf["fehler"], partner::ErrZusammengefuehrt.Text());
  auto selbst = post(*bruecke, "PartnerZusammenfuehren", Json::array({betaId, 2, betaId, 2}));
  EXPECT_EQ(selbst.rumpf["fehler"], "Ein Geschäftspartner kann nicht mit sich selbst zusammengeführt werden");
  // A partner without entries (none here: inserted straight) answers an empty history.
  ASSERT_TRUE(app.stand()->db->DB->Exec(
      "INSERT INTO partner (name, ist_debitor, debitor_nr, herkunft, bestaetigt, angelegt, geaendert) "
      "VALUES ('Still', 1, 20000, 'manuell', 1, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')"));
  // The direct insert hands back no id, so the highest one is looked up. The history must be an
  // empty array, not null, so that the page can loop over it.
  auto still = post(*bruecke, "PartnerLaden", Json::array({app.stand()->db->DB->QueryRow("SELECT max(id) FROM partner").value()->Ganz(0)}));
  EXPECT_EQ(still.rumpf["historie"], Json::array());
}

}  // namespace
}  // namespace zelto::app
