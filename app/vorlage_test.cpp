// The sender-template methods through the method table: each change answers
// the fresh list and leaves one audit entry; refused changes record nothing.
#include "app/testhilfe.h"
#include "internal/vorlage/vorlage.h"

namespace zelto::app {
namespace {

using namespace test;

// The tests call the template methods by name through `rufe` and compare both the JSON list that
// comes back and the audit entries written on the way. Templates get in through `lernen`, which
// writes straight to the app's database, so it needs `starten` first and leaves no entry of the
// two counted kinds. Without `starten` the methods answer ErrNichtBereit. The last test makes the
// audit insert fail and shows that the change itself survives.
class VorlageMethodenTest : public AppFixture {
 protected:
  // A template learned once in the past, with `regeln` field rules.
  int64_t lernen(App& app, const std::string& ust, const std::string& name, int regeln, const char* zeit) {
    // The first rule is for verkaeufer.strasse and later ones are for zahlung.iban, so 2 rules
    // give two distinct paths while 3 would repeat the second.
    std::vector<vorlage::Regel> r;
    for (int i = 0; i < regeln; ++i)
      r.push_back({.Pfad = i == 0 ? "verkaeufer.strasse" : "zahlung.iban", .Erkannt = "alt", .Korrigiert = "neu"});
    // The time is set by the caller and lies in the past, so a later change through a method is
    // newer and the list order is predictable. The text must parse, because the result is
    // dereferenced at once.
    auto g = vorlage::Merken(*app.stand()->db->DB, {"ust:" + ust}, name, r, *zeit::RFC3339Lesen(zeit));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // failed call yields id 0.
    EXPECT_TRUE(g && g->vorlage) << (g ? "" : g.error().Text());
    return g && g->vorlage ? g->vorlage->ID : 0;
  }
  std::vector<int64_t> ids(const Json& liste) {
    std::vector<int64_t> aus;
    for (const auto& v : liste) aus.push_back(v["id"].get<int64_t>());
    return aus;
  }
  // Counts both kinds together, so that a refused call of either kind would show up as a higher
  // sum.
  size_t systemEintraege(App& app) {
    return protokollVon(app, "vorlage_geaendert").size() + protokollVon(app, "vorlage_geloescht").size();
  }
};

TEST_F(VorlageMethodenTest, OhneDatenbank) {
  App app;
  EXPECT_TRUE(rufe(app, "Vorlagen").error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "VorlageAktivSetzen", Json::array({1, false})).error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "VorlageRegelEntfernen", Json::array({1, 0})).error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "VorlageLoeschen", Json::array({1})).error().Ist(ErrNichtBereit));
}

TEST_F(VorlageMethodenTest, AusUndWiederEinschalten) {
  App app;
  app.starten();
  // A fresh database gives an empty array, not null.
  EXPECT_EQ(*rufe(app, "Vorlagen"), Json::array());
  int64_t alt = lernen(app, "DE111111111", "Alt GmbH", 1, "2024-01-01T10:00:00+01:00");
  int64_t neu = lernen(app, "DE222222222", "Neu GmbH", 1, "2024-02-01T10:00:00+01:00");
  // Newest change first: February stands before January.
  EXPECT_EQ(ids(*rufe(app, "Vorlagen")), (std::vector<int64_t>{neu, alt}));

  auto aus = rufe(app, "VorlageAktivSetzen", Json::array({alt, false}));
  ASSERT_TRUE(aus) << aus.error().Text();
  EXPECT_EQ(ids(*aus), (std::vector<int64_t>{alt, neu})) << "the change time moves the template first";
  EXPECT_EQ((*aus)[0]["aktiv"], false);
  auto ein = rufe(app, "VorlageAktivSetzen", Json::array({alt, true}));
  ASSERT_TRUE(ein) << ein.error().Text();
  EXPECT_EQ((*ein)[0]["aktiv"], true);

  auto eintraege = protokollVon(app, "vorlage_geaendert");  // newest first
  ASSERT_EQ(eintraege.size(), 2u);
  // Entries come newest first, so index 1 belongs to the first call, the switching off.
  EXPECT_EQ(eintraege[1].Details, (JsonSortiert{{"aktiv", false}, {"vorlageId", alt}}));
  EXPECT_EQ(eintraege[0].Details, (JsonSortiert{{"aktiv", true}, {"vorlageId", alt}}));
  for (const auto& e : eintraege) {
    EXPECT_EQ(e.Objekt, "system");
    EXPECT_EQ(e.ObjektID, alt);
    EXPECT_EQ(e.VorgangID, 0);
    EXPECT_EQ(e.Ergebnis, "ok");
  }
  // A string in place of the bool is refused with a message that names the method.
  EXPECT_EQ(rufe(app, "VorlageAktivSetzen", Json::array({alt, "ja"})).error().Text(),
            "Ungültige Angaben beim Aufruf von VorlageAktivSetzen.");
}

TEST_F(VorlageMethodenTest, RegelnEntfernenUndLoeschen) {
  App app;
  app.starten();
  int64_t id = lernen(app, "DE111111111", "Muster GmbH", 2, "2024-01-01T10:00:00+01:00");
  const std::string weg = "Die Absender-Vorlage gibt es nicht (mehr)";

  // One past the end, or below 0: refused, nothing recorded.
  EXPECT_EQ(rufe(app, "VorlageRegelEntfernen", Json::array({id, 2})).error().Text(), weg);
  EXPECT_EQ(rufe(app, "VorlageRegelEntfernen", Json::array({id, -1})).error().Text(), weg);
  // Only one template was learned, so id + 1 is unknown; it gets the same text as a bad index.
  EXPECT_EQ(rufe(app, "VorlageRegelEntfernen", Json::array({id + 1, 0})).error().Text(), weg);
  EXPECT_EQ(systemEintraege(app), 0u);

  // Rules are addressed by position. Once index 0 is gone, zahlung.iban moves up from 1 to 0,
  // which is why the next call passes 0 again.
  auto eins = rufe(app, "VorlageRegelEntfernen", Json::array({id, 0}));
  ASSERT_TRUE(eins) << eins.error().Text();
  ASSERT_EQ((*eins)[0]["regeln"].size(), 1u);
  EXPECT_EQ((*eins)[0]["regeln"][0]["pfad"], "zahlung.iban");
  // The last rule goes, the template stays.
  auto leer = rufe(app, "VorlageRegelEntfernen", Json::array({id, 0}));
  ASSERT_TRUE(leer) << leer.error().Text();
  ASSERT_EQ(leer->size(), 1u);
  EXPECT_EQ((*leer)[0]["regeln"], Json::array());
  auto eintraege = protokollVon(app, "vorlage_geaendert");
  ASSERT_EQ(eintraege.size(), 2u);
  EXPECT_EQ(eintraege[0].Details, (JsonSortiert{{"regelEntfernt", 0}, {"vorlageId", id}}));

  auto geloescht = rufe(app, "VorlageLoeschen", Json::array({id}));
  ASSERT_TRUE(geloescht) << geloescht.error().Text();
  EXPECT_EQ(*geloescht, Json::array());
  auto weg1 = protokollVon(app, "vorlage_geloescht");
  ASSERT_EQ(weg1.size(), 1u);
  EXPECT_EQ(weg1[0].Details, (JsonSortiert{{"vorlageId", id}}));
  EXPECT_EQ(weg1[0].ObjektID, id);

  // An already deleted template: refused, nothing recorded.
  EXPECT_EQ(rufe(app, "VorlageLoeschen", Json::array({id})).error().Text(), weg);
  EXPECT_EQ(rufe(app, "VorlageAktivSetzen", Json::array({id, true})).error().Text(), weg);
  EXPECT_EQ(rufe(app, "VorlageRegelEntfernen", Json::array({id, 0})).error().Text(), weg);
  // Two rule removals and one deletion make 3; the refused calls add nothing.
  EXPECT_EQ(systemEintraege(app), 3u);
}

TEST_F(VorlageMethodenTest, VerlorenerEintragLaesstDieAenderungStehen) {
  App app;
  app.starten();
  int64_t id = lernen(app, "DE111111111", "Muster GmbH", 1, "2024-01-01T10:00:00+01:00");
  // A trigger stands in for an audit log that refuses the write.
  ASSERT_TRUE(app.stand()->db->DB->Exec(
      "CREATE TEMP TRIGGER kein_protokoll BEFORE INSERT ON protokoll "
      "BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
  // The call must still succeed and show the new state, although the trigger aborts its audit
  // insert.
  auto aus = rufe(app, "VorlageAktivSetzen", Json::array({id, false}));
  ASSERT_TRUE(aus) << aus.error().Text();
  EXPECT_EQ((*aus)[0]["aktiv"], false);
  EXPECT_EQ(systemEintraege(app), 0u);
}

}  // namespace
}  // namespace zelto::app
