/*
 * Checks the audit log against a real database file: the hash of one entry, what the writer
 * refuses or shortens, and what the chain check reports after tampering. Most tests write through
 * Schreiben, then call Pruefen and compare its verdict, the faulty id and the German reason text.
 * Tampering is done with plain SQL once the protecting triggers are dropped, or by overwriting the
 * anchor file beside the database. The anchor tests follow that file through commit, rollback,
 * failed commit and a replaced database. The last test runs two writers on one handle and expects
 * a single unbroken chain.
 */
#include "internal/protokoll/protokoll.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "internal/basis/format.h"

#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::protokoll {
namespace {

// Gives each test a database of its own in a fresh folder, so ids and the chain start from nothing
// and tests can name entries by fixed ids such as 5 or 5000.
class ProtokollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    db = st->DB;
  }
  // Builds the smallest entry that is accepted: the three required texts are set, while Zeit stays
  // empty so that the writer fills in its own time.
  Eintrag eintrag(std::string aktion = "test", JsonSortiert details = JsonSortiert::object()) {
    Eintrag e;
    e.Aktion = std::move(aktion);
    e.Objekt = "system";
    e.Ergebnis = "ok";
    e.Details = std::move(details);
    return e;
  }
  // Changes the file as someone with the sqlite3 shell would: past the triggers.
  void manipulieren(const std::string& sql) {
    // The triggers refuse UPDATE and DELETE on the table, so they must go before the SQL runs.
    // They are dropped without IF EXISTS, so a second call in the same test would fail here; later
    // tampering in that test uses Skript or Exec directly.
    ASSERT_TRUE(db->Skript("DROP TRIGGER protokoll_unveraenderlich; DROP TRIGGER protokoll_nicht_loeschbar;"));
    auto r = db->Skript(sql);
    ASSERT_TRUE(r) << r.error().Text();
  }

  // Declared before st and db, and so destroyed after both: the database handles are released
  // while the folder object still exists.
  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  // A second owner of the handle held by the store. Closing the database takes a reset of both
  // this and st.
  std::shared_ptr<store::Datenbank> db;
};

// Pins the byte layout that is hashed. A change in field order, separator or number format would
// make every log already stored look tampered with, so the expected value is built here without
// using berechne's own code.
TEST(Berechne, FesteFelderfolge) {
  // Every field, the last one included, is followed by the byte 0x1f, and ids that are not set
  // count as "0". The literals end right after the escape because a hex escape swallows any hex
  // digits that follow it.
  std::string roh = std::string(64, '0') + "\x1f" + "2026-10-07T19:45:12+02:00\x1f" + "test\x1f" + "system\x1f" +
                    "0\x1f" + "0\x1f" + "ok\x1f" + "{}\x1f";
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(roh.data()), roh.size(), d);
  char hex[65];
  // Each call writes two digits and a terminator that the next call overwrites. The last one
  // starts at 62 and puts its terminator at index 64, hence the 65 bytes.
  for (int i = 0; i < 32; ++i) snprintf(hex + 2 * i, 3, "%02x", d[i]);
  EXPECT_EQ(berechne(std::string(64, '0'), "2026-10-07T19:45:12+02:00", "test", "system", 0, 0, "ok", "{}"), hex);
}

TEST(Geheimnisse, NurSchluesselZaehlen) {
  struct Fall {
    const char* details;
    const char* feld;  // nullptr: accepted
  };
  // Keys are refused whatever their case, separators, depth or value: "API_Key" inside a list,
  // "client-secret" two objects down and a token that is null all count. The word "Passwort" as a
  // value is accepted, since only keys are judged.
  const Fall faelle[] = {
      {R"({"smtpPasswort":"x"})", "smtpPasswort"},
      {R"({"liste":[{"a":1},{"API_Key":"x"}]})", "API_Key"},
      {R"({"feld":"Passwort"})", nullptr},
      {R"({"Zugangsschluessel":1})", "Zugangsschluessel"},
      {R"({"refreshToken":null})", "refreshToken"},
      {R"({"a":{"b":{"client-secret":1}}})", "client-secret"},
      {R"({"betrag":12,"datei":"a.pdf"})", nullptr},
  };
  for (const auto& f : faelle) {
    auto r = pruefeGeheimnisse(JsonSortiert::parse(f.details));
    if (!f.feld) {
      EXPECT_TRUE(r) << f.details;
    } else {
      ASSERT_FALSE(r) << f.details;
      // The message repeats the key as it was written, not in a normalised form, so that the
      // caller can find it.
      EXPECT_EQ(r.error().Text(),
                std::string("protokoll: Passwörter und Zugangsschlüssel dürfen nicht protokolliert werden (Feld \"") +
                    f.feld + "\")");
    }
  }
}

TEST_F(ProtokollTest, ErsterEintragUndLeeresProtokoll) {
  auto leer = Pruefen(*db);
  ASSERT_TRUE(leer);
  // An empty log counts as intact, and the fault fields are left out of the JSON instead of
  // appearing as 0 and an empty text.
  EXPECT_EQ(ZuJson(*leer).dump(), R"({"eintraege":0,"intakt":true})");

  auto e = eintrag();
  e.Zeit = "2026-10-07T19:45:12+02:00";
  auto r = Schreiben(*db, zeit::Jetzt(), e);
  ASSERT_TRUE(r) << r.error().Text();
  // The first entry has no predecessor, so 64 zeros stand in for the previous hash. The given Zeit
  // goes into the hash unchanged.
  EXPECT_EQ(r->Hash, berechne(std::string(64, '0'), e.Zeit, "test", "system", 0, 0, "ok", "{}"));
  // Ids of 0 are stored as NULL but hashed as 0. Whoever recomputes a hash from the table has to
  // turn NULL back into 0 first.
  auto z = db->QueryRow("SELECT vorher_hash, objekt_id IS NULL, vorgang_id IS NULL, details FROM protokoll");
  EXPECT_EQ((*z)->Text(0), std::string(64, '0'));
  EXPECT_EQ((*z)->Ganz(1), 1);
  EXPECT_EQ((*z)->Ganz(2), 1);
  EXPECT_EQ((*z)->Text(3), "{}");
  auto p = Pruefen(*db);
  EXPECT_EQ(p->eintraege, 1);
  EXPECT_TRUE(p->intakt);
}

TEST_F(ProtokollTest, DetailsSortiertUndGanzzahlenVoll) {
  // The keys arrive unsorted and must be stored sorted, since the hash covers the stored text. The
  // numbers are chosen to expose a detour through double: 9007199254740993 is 2^53 + 1, which a
  // double cannot hold, and the other is the largest int64.
  auto r = Schreiben(*db, zeit::Jetzt(),
                     eintrag("x", JsonSortiert::parse(R"({"b":1,"a":2,"gross":9223372036854775807,"n":-9007199254740993})")));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ((*db->QueryRow("SELECT details FROM protokoll"))->Text(0),
            R"({"a":2,"b":1,"gross":9223372036854775807,"n":-9007199254740993})");
  auto liste = Liste(*db, "", 0, 0, 0);
  ASSERT_TRUE(liste);
  EXPECT_EQ(liste->front().Details["gross"].get<int64_t>(), INT64_MAX);
  EXPECT_TRUE(Pruefen(*db)->intakt);
}

// An entry carries no text of more than 1,000 characters, however long the
// value it records: cut at a whole character and marked, the chain intact.
TEST_F(ProtokollTest, LangeTexteWerdenGekuerzt) {
  // "ä" takes two bytes in UTF-8, so this is 3000 characters in 6000 bytes. A limit that counted
  // bytes would keep only 500 of them.
  std::string lang;
  for (int i = 0; i < 3000; ++i) lang += "ä";
  JsonSortiert d = JsonSortiert::object();
  d["name"] = lang;
  // Texts inside lists are shortened too, each on its own; the short neighbour must stay as it is.
  d["liste"] = JsonSortiert::array({std::string(5000, 'x'), "kurz"});
  auto r = Schreiben(*db, zeit::Jetzt(), eintrag("x", d));
  ASSERT_TRUE(r) << r.error().Text();
  auto gelesen = Liste(*db, "", 0, 0, 0)->front().Details;
  std::string erwartet;
  for (int i = 0; i < 1000; ++i) erwartet += "ä";
  // The mark comes on top of the limit: 1000 characters are kept and the ellipsis is the 1001st.
  EXPECT_EQ(gelesen["name"], erwartet + "…");
  EXPECT_EQ(gelesen["liste"][0], std::string(1000, 'x') + "…");
  EXPECT_EQ(gelesen["liste"][1], "kurz");
  EXPECT_TRUE(Pruefen(*db)->intakt);
}

// Goes through four ways an entry can be refused and then counts the rows, because a refused entry
// must not leave a gap or a half-written row in the chain.
TEST_F(ProtokollTest, PflichtfelderUndFehlerSchreibenNichts) {
  auto ohne = eintrag();
  ohne.Objekt = "";
  EXPECT_EQ(Schreiben(*db, zeit::Jetzt(), ohne).error().Text(), "protokoll: Aktion, Objekt und Ergebnis sind Pflicht");
  auto falsch = eintrag();
  // Not empty, but outside the permitted kinds of object. The error comes with the "schreiben"
  // prefix and not with the message for missing fields.
  falsch.Objekt = "kunde";
  EXPECT_TRUE(Schreiben(*db, zeit::Jetzt(), falsch).error().Text().starts_with("protokoll: schreiben: "));
  EXPECT_FALSE(Schreiben(*db, zeit::Jetzt(), eintrag("x", JsonSortiert::parse(R"({"apiKey":"k"})"))));
  // The byte 0xff never occurs in UTF-8, so the details cannot be turned into JSON text. That has
  // to come back as an error, not as an exception.
  auto kaputt = eintrag("x", JsonSortiert{{"text", std::string("a\xff")}});
  EXPECT_TRUE(Schreiben(*db, zeit::Jetzt(), kaputt).error().Text().starts_with("protokoll: Details: "));
  EXPECT_EQ((*db->QueryRow("SELECT count(*) FROM protokoll"))->Ganz(0), 0);
}

// After the rollback "zwei" must link to "eins". A writer that remembered the last hash in memory
// would link to the discarded entry and break the chain.
TEST_F(ProtokollTest, ImTransaktionsrahmenMitRollback) {
  ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag("eins")));
  {
    auto tx = db->Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(Schreiben(**tx, zeit::Jetzt(), eintrag("verworfen")));
    (*tx)->Rollback();
  }
  ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag("zwei")));
  auto p = Pruefen(*db);
  EXPECT_EQ(p->eintraege, 2);
  EXPECT_TRUE(p->intakt);
}

TEST_F(ProtokollTest, ListeFiltertUndBegrenzt) {
  // Of the 505 entries, every fifth is "system": 101 of them, leaving 404 for "archiv". The total
  // lies just above the default limit of 500, so the limit shows.
  for (int i = 0; i < 505; ++i) {
    auto e = eintrag("a");
    e.Objekt = i % 5 == 0 ? "system" : "archiv";
    e.ObjektID = i;
    e.VorgangID = i % 2 ? 7 : 0;
    ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), e));
  }
  auto archiv = Liste(*db, "archiv", 0, 0, 0);
  ASSERT_TRUE(archiv);
  EXPECT_EQ(archiv->size(), 404u);
  EXPECT_GT(archiv->front().ID, archiv->back().ID);
  // A negative limit behaves like 0 and falls back to 500, so five of the 505 entries are missing.
  EXPECT_EQ(Liste(*db, "", 0, 0, -1)->size(), 500u);
  EXPECT_EQ(Liste(*db, "", 0, 7, 3)->size(), 3u);
  EXPECT_EQ(Liste(*db, "archiv", 4, 0, 0)->size(), 1u);
  EXPECT_TRUE(Liste(*db, "partner", 0, 0, 0)->empty());
  // Entry 2 is even, so its VorgangID is 0, and its details are empty. Both are dropped from the
  // JSON, while the objektId that is set stays.
  auto j = ZuJson(Liste(*db, "", 2, 0, 1)->front());
  EXPECT_EQ(j.find("vorgangId"), j.end());
  EXPECT_EQ(j.find("details"), j.end());
  EXPECT_EQ(j["objektId"], 2);
}

TEST_F(ProtokollTest, ZehntausendVerkettetUndManipulationGefunden) {
  // All entries share one transaction, so each must link to a predecessor that is not committed
  // yet.
  auto tx = db->Begin();
  ASSERT_TRUE(tx);
  for (int i = 0; i < 10000; ++i)
    ASSERT_TRUE(Schreiben(**tx, zeit::Jetzt(), eintrag("massen", JsonSortiert{{"nr", i}})));
  ASSERT_TRUE((*tx)->Commit());
  auto p = Pruefen(*db);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->eintraege, 10000);
  EXPECT_TRUE(p->intakt);

  // Only the content changes; the stored hashes stay. Entry 5001 still fits the stored hash of
  // 5000, so the fault is found at 5000 itself, by recomputing its hash.
  manipulieren("UPDATE protokoll SET details = '{\"nr\":4711}' WHERE id = 5000");
  p = Pruefen(*db);
  EXPECT_FALSE(p->intakt);
  EXPECT_EQ(p->fehlerBei, 5000);
  EXPECT_EQ(p->grund, "Inhalt nachträglich verändert");
  // The count covers the whole log and does not stop at the first fault.
  EXPECT_EQ(p->eintraege, 10000);
}

TEST_F(ProtokollTest, GeloeschterEintragBrichtDieKette) {
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag()));
  manipulieren("DELETE FROM protokoll WHERE id = 5");
  auto p = Pruefen(*db);
  EXPECT_FALSE(p->intakt);
  // Entry 5 is gone and cannot be named. The break shows at 6, whose previous hash is that of 5,
  // while the entry now before it is 4.
  EXPECT_EQ(p->fehlerBei, 6);
  EXPECT_EQ(p->grund, "Verkettung unterbrochen (Eintrag entfernt oder eingeschoben)");
  EXPECT_EQ(p->eintraege, 8);
  EXPECT_EQ(ZuJson(*p).dump(),
            R"j({"eintraege":8,"intakt":false,"fehlerBei":6,"grund":"Verkettung unterbrochen (Eintrag entfernt oder eingeschoben)"})j");
}

// What the probe did: triggers dropped, the newest 50 entries deleted. The
// remaining chain is whole in itself (a full re-hash would pass too); only
// the anchor outside the database shows the cut, and a later write does not
// cover it up. A restore or reset moves the anchor on purpose.
TEST_F(ProtokollTest, AnkerZeigtAbgeschnittenesUndErsetztesProtokoll) {
  const std::string ankerPfad = AnkerPfad((ordner.pfad / "zelto.db").string());
  EXPECT_EQ(ankerPfad, (ordner.pfad / "zelto.db.anker").string());
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag()));
  // A rolled-back entry never reaches the anchor; a committed transaction
  // moves it once, to its newest entry.
  {
    auto tx = db->Begin();
    ASSERT_TRUE(Schreiben(**tx, zeit::Jetzt(), eintrag("verworfen")));
    (*tx)->Rollback();
  }
  auto tx = db->Begin();
  Eintrag neuester;
  for (int i = 0; i < 60; ++i) neuester = *Schreiben(**tx, zeit::Jetzt(), eintrag("tx"));
  // The 60 new entries exist only inside the transaction, so the anchor still names the last of
  // the 40 committed ones.
  EXPECT_EQ((*AnkerLesen(ankerPfad))->id, 40) << "not before the commit";
  ASSERT_TRUE((*tx)->Commit());
  auto anker = AnkerLesen(ankerPfad);
  ASSERT_TRUE(anker && *anker);
  EXPECT_EQ((*anker)->id, neuester.ID);
  EXPECT_EQ((*anker)->hash, neuester.Hash);
  EXPECT_TRUE(Pruefen(*db)->intakt);

  manipulieren("DELETE FROM protokoll WHERE id > (SELECT max(id) FROM protokoll) - 50");
  auto p = Pruefen(*db);
  EXPECT_FALSE(p->intakt);
  // The fault carries the id from the anchor, an entry that is no longer in the table.
  EXPECT_EQ(p->fehlerBei, neuester.ID);
  EXPECT_EQ(p->grund, Format("Das Protokoll endet vor Eintrag %d, dem zuletzt geschriebenen (Einträge am Ende "
                             "entfernt).",
                             neuester.ID));
  // The anchored entry is missing, so this commit must not move the anchor; otherwise one ordinary
  // write would hide the deletion.
  ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag("danach")));
  EXPECT_FALSE(Pruefen(*db)->intakt) << "the next write keeps the anchor where it was";
  EXPECT_EQ((*AnkerLesen(ankerPfad))->id, neuester.ID);

  // A database restored from a backup or reset: the anchor is moved to it.
  ASSERT_TRUE(AnkerSetzen(*db));
  EXPECT_TRUE(Pruefen(*db)->intakt);
  ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag()));
  EXPECT_TRUE(Pruefen(*db)->intakt);

  // Entry 5 removed and every later hash computed anew: a whole chain that
  // differs from the anchor at its end.
  ASSERT_TRUE(db->Skript("DELETE FROM protokoll WHERE id = 5"));
  // COALESCE gives the 0 that the hash uses for ids that are not set. The order by id matters, as
  // each new hash feeds the next.
  auto zeilen = db->Query("SELECT id, zeit, aktion, objekt, COALESCE(objekt_id, 0), COALESCE(vorgang_id, 0), "
                          "ergebnis, details FROM protokoll WHERE id > 5 ORDER BY id");
  // Entry 4 is the last one untouched before the gap, so the forged chain continues from its hash.
  std::string vorher = db->QueryRow("SELECT hash FROM protokoll WHERE id = 4").value()->Text(0);
  for (const auto& z : *zeilen) {
    std::string h = berechne(vorher, z.Text(1), z.Text(2), z.Text(3), z.Ganz(4), z.Ganz(5), z.Text(6), z.Text(7));
    auto r = db->Exec("UPDATE protokoll SET vorher_hash = ?, hash = ? WHERE id = ?", vorher, h, z.Ganz(0));
    ASSERT_TRUE(r) << r.error().Text();
    vorher = h;
  }
  int64_t letzte = db->QueryRow("SELECT max(id) FROM protokoll").value()->Ganz(0);
  // Every link now fits, so the chain alone would pass. The newest entry has the anchored id but
  // another hash, and that difference is what gets reported.
  p = Pruefen(*db);
  EXPECT_FALSE(p->intakt);
  EXPECT_EQ(p->fehlerBei, letzte);
  EXPECT_EQ(p->grund, Format("Eintrag %d weicht vom zuletzt geschriebenen Stand ab (Protokoll ersetzt oder neu "
                             "berechnet).",
                             letzte));

  // An anchor that lags behind (lost in a crash after the commit) is moved on
  // by the next write as long as the entry it names is intact.
  ASSERT_TRUE(AnkerSetzen(*db));
  const Anker alt = **AnkerLesen(ankerPfad);
  ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag()));
  {
    // Puts back the older anchor, without the inode, which the reader has to accept as not known.
    // The block closes the stream, so the text is on file before the next write reads it.
    std::ofstream f(ankerPfad, std::ios::trunc);
    f << Json{{"id", alt.id}, {"hash", alt.hash}}.dump();
  }
  auto jetzt = *Schreiben(*db, zeit::Jetzt(), eintrag());
  // The anchor catches up over two entries at once: the one it had missed and the one just
  // written.
  EXPECT_EQ((*AnkerLesen(ankerPfad))->id, jetzt.ID);
  EXPECT_TRUE(Pruefen(*db)->intakt);

  // An anchor that is no anchor is reported, not taken as none.
  {
    std::ofstream f(ankerPfad, std::ios::trunc);
    f << "kaputt";
  }
  p = Pruefen(*db);
  EXPECT_FALSE(p->intakt);
  EXPECT_EQ(p->grund,
            "Der Anker des Protokolls außerhalb der Datenbank ist nicht lesbar; die Vollständigkeit ist nicht prüfbar.");
}

// A database created anew where the old one was removed starts an empty log:
// the old file's anchor does not make it look cut short. The same file
// emptied in place does.
TEST_F(ProtokollTest, NeueDatenbankStattDerAlten) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag()));
  const std::string datei = (ordner.pfad / "zelto.db").string();
  // Both owners must let go so that the database is closed before its files are removed.
  db.reset();
  st.reset();
  // The write-ahead log and its index belong to the old database and must not meet the new one.
  // The anchor file is left in place on purpose, as it is what this test is about.
  for (const char* endung : {"", "-wal", "-shm"}) std::filesystem::remove(datei + endung);
  auto neu = store::Oeffnen(datei);
  ASSERT_TRUE(neu) << neu.error().Text();
  st = *neu;
  db = st->DB;
  EXPECT_TRUE(Pruefen(*db)->intakt);
  ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag()));
  // Ids start again at 1, and the first write replaces the old anchor, which named entry 5.
  EXPECT_EQ((*AnkerLesen(AnkerPfad(datei)))->id, 1);
  EXPECT_TRUE(Pruefen(*db)->intakt);

  manipulieren("DELETE FROM protokoll");
  auto p = Pruefen(*db);
  EXPECT_FALSE(p->intakt);
  // Same file, so the anchor written for entry 1 applies and the emptied log is reported at that
  // id.
  EXPECT_EQ(p->fehlerBei, 1);
}

// The new anchor is written beside the commit, but it takes its place only
// after the commit: a commit that fails leaves the old anchor and no
// prepared file, and the next commit moves the anchor on as before.
TEST_F(ProtokollTest, AnkerNurNachGelungenemCommit) {
  const std::string ankerPfad = AnkerPfad((ordner.pfad / "zelto.db").string());
  const auto erster = *Schreiben(*db, zeit::Jetzt(), eintrag());
  // Two tables with a foreign key, needed only to make a commit fail below.
  ASSERT_TRUE(db->Skript("CREATE TABLE eltern (id INTEGER PRIMARY KEY);"
                         "CREATE TABLE kind (eltern_id INTEGER REFERENCES eltern(id));"));
  {
    auto tx = db->Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(Schreiben(**tx, zeit::Jetzt(), eintrag("verloren")));
    // A broken reference found only at COMMIT: the commit itself fails.
    ASSERT_TRUE((*tx)->Skript("PRAGMA defer_foreign_keys = ON"));
    // No row 7 exists in eltern. With the check deferred, the insert itself succeeds and the
    // violation surfaces at the commit.
    ASSERT_TRUE((*tx)->Exec("INSERT INTO kind (eltern_id) VALUES (7)"));
    EXPECT_FALSE((*tx)->Commit());
  }
  EXPECT_EQ((*AnkerLesen(ankerPfad))->id, erster.ID);
  EXPECT_FALSE(std::filesystem::exists(ankerPfad + ".tmp"));
  // Only the first entry is left: "verloren" went with the failed transaction, and the anchor
  // agrees with the table.
  EXPECT_EQ((*db->QueryRow("SELECT count(*) FROM protokoll"))->Ganz(0), 1);

  auto tx = db->Begin();
  ASSERT_TRUE(tx);
  ASSERT_TRUE(Schreiben(**tx, zeit::Jetzt(), eintrag("eins")));
  const auto neuester = *Schreiben(**tx, zeit::Jetzt(), eintrag("zwei"));
  ASSERT_TRUE((*tx)->Commit());
  auto anker = AnkerLesen(ankerPfad);
  ASSERT_TRUE(anker && *anker);
  EXPECT_EQ((*anker)->id, neuester.ID);
  EXPECT_EQ((*anker)->hash, neuester.Hash);
  EXPECT_FALSE(std::filesystem::exists(ankerPfad + ".tmp"));
  EXPECT_TRUE(Pruefen(*db)->intakt);
}

// Both threads use the same handle. A direct write must neither land inside the other thread's
// open transaction nor come between reading the last hash and inserting; otherwise two entries
// would share a predecessor.
TEST_F(ProtokollTest, ZweiSchreiberGleichzeitig) {
  auto direkt = [&] {
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Schreiben(*db, zeit::Jetzt(), eintrag("direkt")));
  };
  auto transaktion = [&] {
    for (int i = 0; i < 100; ++i) {
      // The inner lambda returns a result, and ASSERT works only in functions returning void. So a
      // failed write is passed up as an error, and the outer lambda asserts on it.
      auto r = store::InTransaktion(*db, [&](store::Transaktion& tx) -> Ergebnis<> {
        for (int k = 0; k < 3; ++k)
          if (auto e = Schreiben(tx, zeit::Jetzt(), eintrag("tx")); !e) return Fehlschlag(e.error());
        return {};
      });
      ASSERT_TRUE(r) << r.error().Text();
    }
  };
  std::thread a(direkt), b(transaktion);
  a.join();
  b.join();
  auto p = Pruefen(*db);
  // 300 direct entries plus 100 transactions of 3 each.
  EXPECT_EQ(p->eintraege, 600);
  EXPECT_TRUE(p->intakt) << p->fehlerBei;
}

}  // namespace
}  // namespace zelto::protokoll
