/*
 * Tests opening, checking, copying and migrating against real files in a temporary folder,
 * including files that are damaged, foreign or left behind by a kill. Several tests compare the
 * bytes of a file before and after a refused open, because a refusal must not change it. Others
 * look at the write-ahead log beside the database, whose presence decides whether the start reads
 * every page. Further tests cover the noted write failure and the callbacks around a commit, and
 * the last two check the list of migrations without a database. A new migration changes the
 * expected version 12 and the counts derived from it in several places.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::store {
namespace {

namespace fs = std::filesystem;

// Whole content as raw bytes, for comparisons before and after. A file that cannot be opened gives
// an empty string.
std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Gives each test a folder of its own and names files in it; no database exists until the test
// creates one.
class StoreTest : public ::testing::Test {
 protected:
  test::TempOrdner ordner;
  std::string pfad(const std::string& name = "zelto.db") { return (ordner.pfad / name).string(); }
};

TEST_F(StoreTest, NeueDatenbankErreichtVersion12MitAllenNamen) {
  auto s = Oeffnen(pfad());
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(*(*s)->SchemaVersion(), 12);
  auto zeilen = (*s)->DB->Query("SELECT version, name, angewendet_am FROM schema_version ORDER BY version");
  ASSERT_TRUE(zeilen);
  // Position i belongs to version i + 1, so a new migration adds its name at the end.
  const char* namen[] = {"grundlage", "fachschema", "erkennung",      "freigabe", "zugferd_profil", "validierung",
                         "versand",   "ausfertigung", "widnr", "lokale_pruefung", "verwerfen", "vorlage"};
  // Fatal on purpose: the loop below indexes twelve rows.
  ASSERT_EQ(zeilen->size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ((*zeilen)[i].Ganz(0), static_cast<int64_t>(i + 1));
    EXPECT_EQ((*zeilen)[i].Text(1), namen[i]);
    EXPECT_TRUE(zeit::RFC3339Lesen((*zeilen)[i].Text(2)));
  }
  // The pragmas hold on the connection.
  auto db = (*s)->DB;
  // Apart from WAL, these settings belong to the connection and not to the file, so they are read
  // on the store's own connection.
  EXPECT_EQ((*db->QueryRow("PRAGMA foreign_keys"))->Ganz(0), 1);
  EXPECT_EQ((*db->QueryRow("PRAGMA journal_mode"))->Text(0), "wal");
  EXPECT_EQ((*db->QueryRow("PRAGMA busy_timeout"))->Ganz(0), 5000);
  EXPECT_EQ((*db->QueryRow("PRAGMA synchronous"))->Ganz(0), 2);
  // Seeds are no business data; a second open changes nothing.
  EXPECT_FALSE(*FachdatenVorhanden(*db));
  // The migrations themselves put two rows here; the table is not among those that count as
  // business data, so a new database can still be migrated without a backup.
  EXPECT_EQ((*db->QueryRow("SELECT count(*) FROM nummernkreis"))->Ganz(0), 2);
  ASSERT_TRUE((*s)->Schliessen());
  auto wieder = Oeffnen(pfad());
  ASSERT_TRUE(wieder) << wieder.error().Text();
  // Still twelve rows after the second open, so no migration was applied or recorded again.
  EXPECT_EQ((*(*wieder)->DB->QueryRow("SELECT count(*) FROM schema_version"))->Ganz(0), 12);
}

// A damaged page: after a clean end the start does not read the whole file
// (it stays as quick with ten years of books as with none), the check beside
// the open store finds it; after an unclean end (the write-ahead log left
// behind) the start itself fails. Either way with SQLite's words, which the
// cause table turns into the sentence with the way to the backup.
TEST_F(StoreTest, BeschaedigteSeiteFindenStartNachUnsauberemEndeUndPruefung) {
  for (bool unsauber : {false, true}) {
    SCOPED_TRACE(unsauber ? "unsauber beendet" : "sauber beendet");
    const std::string quelle = pfad(unsauber ? "quelle-u.db" : "quelle-s.db");
    const std::string db = pfad(unsauber ? "kaputt-u.db" : "kaputt-s.db");
    {
      auto s = Oeffnen(quelle);
      ASSERT_TRUE(s) << s.error().Text();
      // 400 rows of 300 characters are about 120000 bytes, enough pages that the damage set below
      // lies far from the start of the file. One transaction saves 400 separate commits.
      ASSERT_TRUE(InTransaktion(*(*s)->DB, [](Transaktion& tx) -> Ergebnis<> {
        if (auto r = tx.Exec("CREATE TABLE polster (t TEXT)"); !r) return Fehlschlag(r.error());
        for (int i = 0; i < 400; ++i)
          if (auto r = tx.Exec("INSERT INTO polster VALUES (?)", std::string(300, 'x')); !r) return Fehlschlag(r.error());
        return {};
      }));
      ASSERT_TRUE((*s)->Schliessen());
    }
    // The clean close removed the log; without this the "sauber" case would start from the wrong
    // state.
    EXPECT_FALSE(fs::exists(quelle + "-wal"));
    {
      // The files as a kill leaves them: taken while the connection is open,
      // the last write still in the log.
      auto s = Oeffnen(quelle);
      ASSERT_TRUE(s) << s.error().Text();
      ASSERT_TRUE((*s)->DB->Exec("INSERT INTO polster VALUES ('y')"));
      // The database file alone looks like a clean end, merely without the row 'y' that is still
      // in the log. Copying the log along gives the state after a kill.
      fs::copy_file(quelle, db);
      if (unsauber) fs::copy_file(quelle + "-wal", db + "-wal");
      ASSERT_TRUE((*s)->Schliessen());
    }
    const auto groesse = fs::file_size(db);
    // More than 16 pages of 4096 bytes, so the third page from the end is not one the start needs
    // for the schema.
    ASSERT_GT(groesse, 16u * 4096u);
    {
      std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
      // Start of the third page from the end. Opening with in and out together keeps the rest of
      // the file, where out alone would truncate it.
      f.seekp(static_cast<std::streamoff>(groesse - 3 * 4096));
      const std::string muell(4096, '\xA5');
      f.write(muell.data(), static_cast<std::streamsize>(muell.size()));
    }
    Fehler fehler("");
    if (unsauber) {
      // The copied log makes UnsauberBeendet true, so Oeffnen runs the page check and fails there.
      auto s = Oeffnen(db);
      ASSERT_FALSE(s);
      fehler = s.error();
    } else {
      // Without a log the start succeeds despite the damage; only the separate check reads the
      // broken page.
      auto s = Oeffnen(db);
      ASSERT_TRUE(s) << s.error().Text();
      auto p = Pruefen(db);
      ASSERT_FALSE(p);
      fehler = p.error();
      ASSERT_TRUE((*s)->Schliessen());
    }
    EXPECT_NE(fehler.Text().find("database disk image is malformed"), std::string::npos) << fehler.Text();
    // Both ways must lead to the same sentence for the user, which depends on the SQLite wording
    // surviving all wrapping.
    const std::string satz = Verstaendlich(fehler).Text();
    EXPECT_TRUE(satz.starts_with("Die Datenbank ist beschädigt")) << satz;
    EXPECT_NE(satz.find("Einstellungen → Sicherung & Export → „Sicherung wiederherstellen …“"), std::string::npos)
        << satz;
  }
}

// The check beside the open store reads a sound file as sound, also while
// the store has writes in its log, and leaves the log to the store.
TEST_F(StoreTest, PruefungNebenOffenerDatenbank) {
  auto s = Oeffnen(pfad());
  ASSERT_TRUE(s) << s.error().Text();
  ASSERT_TRUE((*s)->DB->Exec("CREATE TABLE polster (t TEXT)"));
  ASSERT_TRUE((*s)->DB->Exec("INSERT INTO polster VALUES ('x')"));
  auto p = Pruefen(pfad());
  EXPECT_TRUE(p) << p.error().Text();
  // Writing after the check shows that closing the second connection did not disturb the store;
  // the count of 2 includes the row from before the check.
  ASSERT_TRUE((*s)->DB->Exec("INSERT INTO polster VALUES ('y')"));
  EXPECT_EQ((*(*s)->DB->QueryRow("SELECT count(*) FROM polster"))->Ganz(0), 2);
  ASSERT_TRUE((*s)->Schliessen());
  // The store is the last connection, so its close removes the log.
  EXPECT_FALSE(fs::exists(pfad() + "-wal"));
  // A closed file is checked as well; a missing one is an error, not created.
  EXPECT_TRUE(Pruefen(pfad()));
  EXPECT_FALSE(Pruefen(pfad("fehlt.db")));
  EXPECT_FALSE(fs::exists(pfad("fehlt.db")));
}

TEST_F(StoreTest, PfadMitSonderzeichenBekommtAllePragmas) {
  // The characters ?, # and % have a meaning in SQLite's URI file names. The path must be taken
  // literally, otherwise another file would be created or part of the name read as parameters.
  fs::create_directories(ordner.pfad / "a?b#c%20d");
  auto p = (ordner.pfad / "a?b#c%20d" / "z?e#l%t.db").string();
  auto s = Oeffnen(p);
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_TRUE(fs::exists(p));
  EXPECT_EQ((*(*s)->DB->QueryRow("PRAGMA journal_mode"))->Text(0), "wal");
  EXPECT_EQ((*(*s)->DB->QueryRow("PRAGMA foreign_keys"))->Ganz(0), 1);
}

TEST_F(StoreTest, AeltereDatenbankMitFachdatenBrauchtSicherung) {
  ASSERT_TRUE(test::BisVersion(pfad(), 8));
  {
    // Verbinden leaves the schema at 8. One row in protokoll is enough to count as business data.
    auto db = Verbinden(pfad());
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->Exec("INSERT INTO protokoll (zeit, aktion, objekt, ergebnis, vorher_hash, hash) "
                            "VALUES ('2026-01-01T00:00:00+01:00', 'x', 'system', 'ok', ?, ?)",
                            std::string(64, '0'), std::string(64, 'a')));
    (*db)->Schliessen();
  }
  // Read after the connection was closed, so that the row is in the file itself and no longer only
  // in the log.
  std::string vorher = lesen(pfad());
  auto s = Oeffnen(pfad());
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Ist(ErrSicherungErforderlich));
  EXPECT_TRUE(s.error().Text().ends_with(" (Stand 8, benötigt 12)")) << s.error().Text();
  EXPECT_EQ(lesen(pfad()), vorher) << "the refused file must stay byte for byte as it was";
  // A missing log and an empty one are both fine; content in it would mean that the refused open
  // had written something.
  EXPECT_FALSE(fs::exists(pfad() + "-wal") && fs::file_size(pfad() + "-wal") > 0);

  // The same file again: the refusal has closed its connection, and only the statement that a
  // backup exists makes the difference.
  auto nach = OeffnenNachSicherung(pfad());
  ASSERT_TRUE(nach) << nach.error().Text();
  EXPECT_EQ(*(*nach)->SchemaVersion(), 12);
}

// Counterpart to the test before: the same version 8, but no business data, so plain Oeffnen
// migrates at once.
TEST_F(StoreTest, AeltereLeereDatenbankWirdSofortMigriert) {
  ASSERT_TRUE(test::BisVersion(pfad(), 8));
  auto s = Oeffnen(pfad());
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(*(*s)->SchemaVersion(), 12);
}

TEST_F(StoreTest, NeuereDatenbankWirdAbgelehnt) {
  {
    auto s = Oeffnen(pfad());
    ASSERT_TRUE(s);
    // Pretends that a later program has been here, by a version one above the last known
    // migration.
    ASSERT_TRUE((*s)->DB->Exec("INSERT INTO schema_version VALUES (13, 'zukunft', '2030-01-01T00:00:00Z')"));
    (*s)->Schliessen();
  }
  auto s = Oeffnen(pfad());
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Ist(ErrNeuereDatenbank));
  EXPECT_TRUE(s.error().Text().ends_with(" (Datenbank 13, Programm 12)")) << s.error().Text();
  // A backup does not help against a newer database; that refusal does not depend on the flag.
  EXPECT_FALSE(OeffnenNachSicherung(pfad()));
}

TEST_F(StoreTest, FremdeOderKaputteDateiBleibtUnberuehrt) {
  // A bad file and the way to make it. The three cases are stopped at different points: the text
  // by the header check, the foreign database by the missing schema_version, the damaged one when
  // SQLite first reads its content.
  struct Fall {
    std::string name;
    std::function<void(const std::string&)> anlegen;
  };
  const Fall faelle[] = {
      {"text.db", [](const std::string& p) { std::ofstream(p) << "Dies ist keine Datenbank, sondern ein Brief."; }},
      {"fremd.db",
       [](const std::string& p) {
         // Created with the plain SQLite interface, so that none of the program's own settings or
         // tables get into the file.
         sqlite3* db;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE kunden (id INTEGER); INSERT INTO kunden VALUES (1);", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       }},
      {"kaputt.db",
       [&](const std::string& p) {
         ASSERT_TRUE(Oeffnen(p));
         std::string inhalt = lesen(p);
         // The SQLite header is 100 bytes long and stays intact, so the signature check passes and
         // the damage is met only later.
         for (size_t i = 100; i < inhalt.size(); ++i) inhalt[i] = static_cast<char>(0xA5);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << inhalt;
         // Log and shared memory are removed, so that nothing beside the file can restore pages or
         // change the way it is opened.
         fs::remove(p + "-wal");
         fs::remove(p + "-shm");
       }},
  };
  for (const auto& f : faelle) {
    auto p = pfad(f.name);
    f.anlegen(p);
    std::string vorher = lesen(p);
    auto s = Oeffnen(p);
    EXPECT_FALSE(s) << f.name;
    if (!s) {
      EXPECT_TRUE(s.error().Text().starts_with("store: ")) << s.error().Text();
    }
    // Byte for byte: even switching the journal mode would alter the header and be noticed here.
    EXPECT_EQ(lesen(p), vorher) << f.name;
  }
}

TEST_F(StoreTest, SchnappschussIstVollstaendigeKopie) {
  auto s = Oeffnen(pfad());
  ASSERT_TRUE(s);
  ASSERT_TRUE((*s)->DB->Exec("INSERT INTO einstellung VALUES ('firma', '{\"name\":\"A\"}', 'x')"));
  ASSERT_TRUE((*s)->Schnappschuss(pfad("kopie.db")));
  EXPECT_FALSE((*s)->Schnappschuss(pfad("kopie.db"))) << "an existing target is never overwritten";
  // The copy passes the full open although einstellung holds business data, because it carries the
  // schema version and nothing is pending.
  auto k = Oeffnen(pfad("kopie.db"));
  ASSERT_TRUE(k) << k.error().Text();
  EXPECT_EQ((*(*k)->DB->QueryRow("SELECT wert FROM einstellung"))->Text(0), "{\"name\":\"A\"}");
}

TEST_F(StoreTest, SchnappschussDateiEinerWartendenDatenbank) {
  ASSERT_TRUE(test::BisVersion(pfad(), 5));
  // Plain Oeffnen would bring the source up to date first; the copy has to be taken at version 5.
  auto v = SchnappschussDatei(pfad(), pfad("kopie.db"));
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ(*v, 5);
  // Again without migrating, since Oeffnen would raise the copy from 5 to 12 before its version
  // could be read.
  auto db = Verbinden(pfad("kopie.db"));
  ASSERT_TRUE(db);
  EXPECT_EQ(*schemaVersion(**db), 5);
}

TEST_F(StoreTest, IntegritaetUndFremdschluessel) {
  auto s = Oeffnen(pfad());
  ASSERT_TRUE(s);
  EXPECT_EQ(*(*s)->Integritaet(), std::vector<std::string>{"ok"});
  EXPECT_TRUE((*s)->Fremdschluessel()->empty());
  auto v = (*s)->SQLiteVersion();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->starts_with("3."));
}

// A write that the database refuses (read-only, full) stays noted until a
// later write is stored: reads and a transaction that changed nothing do not
// clear it, a write inside a transaction clears it only with its commit.
TEST_F(StoreTest, SchreibfehlerBleibtBisZumNaechstenGespeichertenSchreiben) {
  auto d = Verbinden(pfad("neben.db"));
  ASSERT_TRUE(d);
  Datenbank& db = **d;
  ASSERT_TRUE(db.Skript("CREATE TABLE t (x BLOB)"));
  EXPECT_FALSE(db.Schreibfehler());

  // query_only makes SQLite refuse writes as on a read-only medium, and it can be switched off
  // again on the same connection.
  ASSERT_TRUE(db.Skript("PRAGMA query_only = 1"));
  auto r = db.Exec("INSERT INTO t VALUES (1)");
  ASSERT_FALSE(r);
  ASSERT_TRUE(db.Schreibfehler());
  EXPECT_EQ(db.Schreibfehler()->Text(), r.error().Text());
  EXPECT_NE(r.error().Text().find("readonly database"), std::string::npos) << r.error().Text();
  // A write through a query (RETURNING) is a write as well.
  ASSERT_TRUE(db.Skript("PRAGMA query_only = 0"));
  // Clears the noted failure, so that the next one can come only from the query with RETURNING.
  ASSERT_TRUE(db.Exec("INSERT INTO t VALUES (2)"));
  EXPECT_FALSE(db.Schreibfehler());
  ASSERT_TRUE(db.Skript("PRAGMA query_only = 1"));
  EXPECT_FALSE(db.Query("INSERT INTO t VALUES (3) RETURNING rowid"));
  EXPECT_TRUE(db.Schreibfehler());
  ASSERT_TRUE(db.Skript("PRAGMA query_only = 0"));

  EXPECT_TRUE(db.Query("SELECT count(*) FROM t"));
  EXPECT_TRUE(db.Schreibfehler()) << "a read stores nothing";
  // The table exists and no row has x = 99, so both statements succeed without storing anything.
  ASSERT_TRUE(db.Exec("CREATE TABLE IF NOT EXISTS t (x BLOB)"));
  ASSERT_TRUE(db.Exec("UPDATE t SET x = 0 WHERE x = 99"));
  EXPECT_TRUE(db.Schreibfehler()) << "statements that changed nothing store nothing";
  {
    auto tx = db.Begin();
    ASSERT_TRUE(tx);
    EXPECT_TRUE((*tx)->Query("SELECT count(*) FROM t"));
    ASSERT_TRUE((*tx)->Commit());
  }
  EXPECT_TRUE(db.Schreibfehler()) << "a transaction that changed nothing stores nothing";
  {
    auto tx = db.Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE((*tx)->Exec("INSERT INTO t VALUES (4)"));
    EXPECT_TRUE(db.Schreibfehler()) << "not stored before the commit";
    (*tx)->Rollback();
  }
  EXPECT_TRUE(db.Schreibfehler()) << "a rolled back write stores nothing";
  // The same kind of write as before, this time committed: only now is the failure cleared.
  ASSERT_TRUE(InTransaktion(db, [](Transaktion& tx) -> Ergebnis<> {
    if (auto e = tx.Exec("INSERT INTO t VALUES (5)"); !e) return Fehlschlag(e.error());
    return {};
  }));
  EXPECT_FALSE(db.Schreibfehler());

  // A full database (the bound of its pages standing in for the disk).
  auto seiten = db.QueryRow("PRAGMA page_count");
  ASSERT_TRUE(seiten && *seiten);
  // Room for one more page, while the blob of 1 << 20 bytes, which is 1048576, needs about 256
  // pages of 4096 bytes.
  ASSERT_TRUE(db.Skript(Format("PRAGMA max_page_count = %d", (*seiten)->Ganz(0) + 1)));
  auto voll = InTransaktion(db, [](Transaktion& tx) -> Ergebnis<> {
    if (auto e = tx.Exec("INSERT INTO t VALUES (?)", Blob{std::string(1 << 20, 'x')}); !e) return Fehlschlag(e.error());
    return {};
  });
  ASSERT_FALSE(voll);
  ASSERT_TRUE(db.Schreibfehler());
  EXPECT_EQ(db.Schreibfehler()->Text(), "database or disk is full");
  // A failure of another kind (a constraint) is the caller's, not the disk's.
  ASSERT_TRUE(db.Skript("PRAGMA max_page_count = 1000000; CREATE TABLE u (x INTEGER NOT NULL)"));
  // A stored write clears the failure of the full database, so the check after the constraint
  // error starts from a clean state.
  ASSERT_TRUE(db.Exec("INSERT INTO t VALUES (6)"));
  EXPECT_FALSE(db.Schreibfehler());
  EXPECT_FALSE(db.Exec("INSERT INTO u VALUES (NULL)"));
  EXPECT_FALSE(db.Schreibfehler());
}

// Work beside the commit starts before COMMIT, while the transaction's
// writes are not yet visible to another reader; it never starts for a
// rollback or when the follow-up it belongs to is replaced.
TEST_F(StoreTest, ArbeitNebenDemCommit) {
  auto s = Oeffnen(pfad());
  ASSERT_TRUE(s) << s.error().Text();
  auto db = (*s)->DB;
  ASSERT_TRUE(db->Skript("CREATE TABLE t (x INTEGER)"));
  // A second connection outside the store sees only committed rows, and under WAL it can read
  // while the transaction is still open.
  sqlite3* leser = nullptr;
  ASSERT_EQ(sqlite3_open(pfad().c_str(), &leser), SQLITE_OK);
  auto zeilen = [&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(leser, "SELECT count(*) FROM t", -1, &st, nullptr);
    sqlite3_step(st);
    int n = sqlite3_column_int(st, 0);
    // Finalizing ends the read transaction; without it the next count could still see the old
    // state.
    sqlite3_finalize(st);
    return n;
  };
  struct Fall {
    const char* name;
    bool ersetzen, zurueck;
    // Each callback adds the rows visible to the reader beyond bisher: 0 new ones before COMMIT, 1
    // after it. The rollback runs neither callback, and in the third case only the replacement
    // runs.
    const char* erwartet;
  } faelle[] = {
      {"commit", false, false, "vor:0 nach:1 "},
      {"rollback", false, true, ""},
      {"ersetzt", true, false, "ersatz "},
  };
  // Rows committed by earlier cases. The rollback adds none, so it is 1 when the third case
  // starts.
  int bisher = 0;
  for (const auto& f : faelle) {
    std::string folge;
    auto tx = db->Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE((*tx)->Exec("INSERT INTO t VALUES (1)"));
    (*tx)->VorCommit("k", [&] { folge += Format("vor:%d ", zeilen() - bisher); });
    (*tx)->NachCommit("k", [&] { folge += Format("nach:%d ", zeilen() - bisher); });
    // A second registration under the same key replaces the follow-up and also drops the work that
    // was to start before the commit.
    if (f.ersetzen) (*tx)->NachCommit("k", [&] { folge += "ersatz "; });
    if (f.zurueck) {
      (*tx)->Rollback();
    } else {
      ASSERT_TRUE((*tx)->Commit());
      ++bisher;
    }
    EXPECT_EQ(folge, f.erwartet) << f.name;
  }
  sqlite3_close(leser);
}

TEST(Migrationsliste, Namensregeln) {
  using D = eingebettet::Dateien;
  struct Fall {
    D dateien;
    std::string fehler;  // empty: accepted
    size_t anzahl = 0;
  };
  // The first case has two valid files; the text file and the one in a sub-folder are passed over
  // without an error. The others show a gap, the number 0, a name without an underscore and one
  // number in two spellings.
  const Fall faelle[] = {
      {{{"m/0001_a.sql", "A"}, {"m/0002_b.sql", "B"}, {"m/liesmich.txt", ""}, {"m/sub/0003_c.sql", ""}}, "", 2},
      {{{"m/0001_a.sql", ""}, {"m/0002_b.sql", ""}, {"m/0004_c.sql", ""}},
       "store: Migrationsnummern lückenhaft bei 4"},
      {{{"m/0000_x.sql", ""}}, "store: ungültiger Migrationsname \"0000_x.sql\" (erwartet NNNN_name.sql)"},
      {{{"m/x.sql", ""}}, "store: ungültiger Migrationsname \"x.sql\" (erwartet NNNN_name.sql)"},
      {{{"m/0001_a.sql", ""}, {"m/001_b.sql", ""}}, "store: Migration 1 doppelt (0001_a.sql, 001_b.sql)"},
  };
  for (const auto& f : faelle) {
    auto l = ladeMigrationen(f.dateien, "m");
    if (f.fehler.empty()) {
      ASSERT_TRUE(l) << l.error().Text();
      EXPECT_EQ(l->size(), f.anzahl);
      // Only the accepted case comes here; its second entry shows that number, name and content
      // stay together.
      EXPECT_EQ((*l)[1].Name, "b");
      EXPECT_EQ((*l)[1].SQL, "B");
    } else {
      ASSERT_FALSE(l);
      EXPECT_EQ(l.error().Text(), f.fehler);
    }
  }
}

TEST(Migrationsliste, Ausstehend) {
  auto liste = *Migrationen();
  // With nothing pending the refusal flag has no effect. From 8 to 12 there are four migrations, 9
  // being the first.
  EXPECT_EQ(Ausstehend(12, liste, true)->size(), 0u);
  EXPECT_EQ(Ausstehend(8, liste, false)->size(), 4u);
  EXPECT_EQ(Ausstehend(8, liste, false)->front().Version, 9);
  EXPECT_TRUE(Ausstehend(8, liste, true).error().Ist(ErrSicherungErforderlich));
  EXPECT_TRUE(Ausstehend(13, liste, false).error().Ist(ErrNeuereDatenbank));
}

}  // namespace
}  // namespace zelto::store
