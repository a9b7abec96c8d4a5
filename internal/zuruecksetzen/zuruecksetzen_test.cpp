/*
 * Exercises the area rules, the password check and the rebuild against real SQLite files in a
 * temporary folder. The rebuild tests share a fixture that prepares a source database with one
 * partner, one setting and an advanced customer number. They call Aufbauen on it and then reopen
 * the result to see what was kept and what went back to its starting state.
 */
#include "internal/zuruecksetzen/zuruecksetzen.h"

#include <argon2.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

using namespace zelto;
using namespace zelto::zuruecksetzen;

namespace {

// EVP_EncodeBlock also writes a terminating NUL, hence the extra byte. 32 bytes need 4 * 11 = 44
// characters, so 45 are reserved and cut back to 44.
std::string b64(const std::string& roh) {
  std::string aus(4 * ((roh.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(aus.data()),
                          reinterpret_cast<const unsigned char*>(roh.data()), static_cast<int>(roh.size()));
  aus.resize(static_cast<size_t>(n));
  return aus;
}

// Liste reports the ticked areas even where Pruefen refuses the combination, so both are checked
// in each row.
TEST(Bereiche, Regel) {
  struct Fall {
    Bereiche b;
    std::string fehler;
    std::vector<std::string> liste;
  };
  const std::string keiner = "Bitte mindestens einen Bereich auswählen.";
  const std::string stamm =
      "Stammdaten lassen sich nur zusammen mit dem Verlauf zurücksetzen, weil Vorgänge auf die Partner verweisen.";
  for (const auto& f : std::vector<Fall>{
           {{false, false, false}, keiner, {}},
           {{true, false, false}, stamm, {"stammdaten"}},
           {{true, true, false}, stamm, {"stammdaten", "einstellungen"}},
           {{true, false, true}, "", {"stammdaten", "verlauf"}},
           {{false, true, false}, "", {"einstellungen"}},
           {{true, true, true}, "", {"stammdaten", "einstellungen", "verlauf"}},
       }) {
    auto r = f.b.Pruefen();
    EXPECT_EQ(r ? "" : r.error().Text(), f.fehler);
    EXPECT_EQ(f.b.Liste(), f.liste);
  }
  EXPECT_FALSE((Bereiche{true, true, true}.zuruecksetzen("system")));
  EXPECT_FALSE((Bereiche{true, true, true}.zuruecksetzen("unbekannt")));
  EXPECT_TRUE(BereicheAus(Json{{"verlauf", true}})->verlauf);
  EXPECT_FALSE(BereicheAus(Json{{"verlauf", "ja"}}));
}

TEST(Passwort, Argon2idGegenKonfiguration) {
  std::string salz = "0123456789abcdef";
  std::string hash(32, '\0');
  // Must use the same passes, memory and lanes as PasswortPruefen, or the matching password below
  // would be refused. 12 is the password's length in bytes.
  ASSERT_EQ(argon2id_hash_raw(3, 65536, 4, "Hersteller!1", 12, salz.data(), 16, hash.data(), 32), ARGON2_OK);
  EXPECT_EQ(b64(salz).size(), 24u);
  EXPECT_EQ(b64(hash).size(), 44u);
  EXPECT_TRUE(PasswortPruefen("Hersteller!1", b64(salz), b64(hash)));
  EXPECT_FALSE(PasswortPruefen("Hersteller!2", b64(salz), b64(hash)));
  // A trailing space counts; the input is not trimmed.
  EXPECT_FALSE(PasswortPruefen("Hersteller!1 ", b64(salz), b64(hash)));
  // Empty or broken configuration refuses every password, also the empty one.
  EXPECT_FALSE(PasswortPruefen("", "", ""));
  EXPECT_FALSE(PasswortPruefen("Hersteller!1", b64(salz), ""));
  // Twelve characters pass the length rule, so it is the space and the "!" that get this refused.
  EXPECT_FALSE(PasswortPruefen("Hersteller!1", b64(salz), "kein base64!"));
  // Argon2 mixes the output length into its result, so a 31-byte digest is not the start of the
  // 32-byte one and a truncated digest does not match.
  EXPECT_FALSE(PasswortPruefen("Hersteller!1", b64(salz), b64(hash.substr(0, 31))));
}

class Aufbau : public ::testing::Test {
 protected:
  void SetUp() override {
    quelle = (t.pfad / "quelle.db").string();
    auto s = store::Oeffnen(quelle);
    ASSERT_TRUE(s) << s.error().Text();
    auto& db = *(*s)->DB;
    ASSERT_TRUE(db.Exec("INSERT INTO partner (id, name, ist_debitor, debitor_nr, herkunft, angelegt, geaendert) VALUES (1, 'Kunde', 1, 10000, 'manuell', 'x', 'x')"));
    // Moves the counter off its starting value, so that 10001 proves a copied row and 10000 a
    // fresh one.
    ASSERT_TRUE(db.Exec("UPDATE nummernkreis SET naechste = 10001 WHERE art = 'debitor'"));
    ASSERT_TRUE(db.Exec("INSERT INTO einstellung VALUES ('firma', '{}', '2026-01-01T00:00:00Z')"));
    (void)(*s)->Schliessen();
  }
  // Opens the file, counts and closes it again, so no connection outlives the call.
  Umfang zaehle(const std::string& pfad) {
    auto db = store::Verbinden(pfad);
    auto u = Zaehlen(**db);
    (void)(*db)->Schliessen();
    return *u;
  }
  int64_t naechste(const std::string& pfad, const char* art) {
    auto db = store::Verbinden(pfad);
    auto z = (*db)->QueryRow("SELECT naechste FROM nummernkreis WHERE art = ?", std::string(art));
    int64_t n = (*z)->Ganz(0);
    (void)(*db)->Schliessen();
    return n;
  }
  store::test::TempOrdner t;
  std::string quelle;
};

TEST_F(Aufbau, NurEinstellungenBehaeltDenRest) {
  std::string ziel = (t.pfad / "neu.db").string();
  ASSERT_TRUE(Aufbauen(quelle, ziel, {false, true, false}));
  auto u = zaehle(ziel);
  EXPECT_EQ(u.einstellungen, 0);
  EXPECT_EQ(u.partner, 1);
  // The source has no history either, so this is 0 although the area was kept.
  EXPECT_EQ(u.vorgaenge, 0);
  EXPECT_EQ(naechste(ziel, "debitor"), 10001);
}

TEST_F(Aufbau, StammdatenUndVerlaufStartenDieNummernNeu) {
  std::string ziel = (t.pfad / "neu.db").string();
  auto r = Aufbauen(quelle, ziel, {true, false, true});
  ASSERT_TRUE(r) << r.error().Text();
  auto u = zaehle(ziel);
  EXPECT_EQ(u.partner, 0);
  EXPECT_EQ(u.vorgaenge, 0);
  EXPECT_EQ(u.einstellungen, 1);
  // Both counters come from the fresh schema: the 10001 of the source must not come through.
  EXPECT_EQ(naechste(ziel, "debitor"), 10000);
  EXPECT_EQ(naechste(ziel, "kreditor"), 70000);
}

TEST_F(Aufbau, FremdeTabelleUndAndererSchemastandBrechenAb) {
  {
    auto db = store::Verbinden(quelle);
    // Makes the source look older by removing its highest version entry; its tables stay as they
    // are.
    ASSERT_TRUE((*db)->Exec("DELETE FROM schema_version WHERE version = (SELECT MAX(version) FROM schema_version)"));
    (void)(*db)->Schliessen();
  }
  auto r = Aufbauen(quelle, (t.pfad / "a.db").string(), {false, true, false});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("zurücksetzen: Schemastand der Quelle ")) << r.error().Text();
  // An unmapped table in the new schema stops the rebuild.
  std::string ziel = (t.pfad / "b.db").string();
  {
    // The target is created beforehand to hold an extra table, which Aufbauen then finds on
    // opening it. The source still lacks its newest version entry, so getting the table message
    // shows that the table check runs before the version check.
    auto s = store::Oeffnen(ziel);
    ASSERT_TRUE((*s)->DB->Exec("CREATE TABLE fremd (x)"));
    (void)(*s)->Schliessen();
  }
  r = Aufbauen(quelle, ziel, {false, true, false});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "zurücksetzen: Tabelle \"fremd\" ist keinem Bereich zugeordnet");
}

}  // namespace
