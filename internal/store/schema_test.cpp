/*
 * Runs SQL directly against a database built by the real migrations and checks what the schema
 * itself refuses and allows. The fixture opens a new database for each test, fuellen gives the
 * protected tables a row, and two small helpers turn a statement into an assertion or into its
 * error text. The messages of the immutable tables are compared word for word, so a changed text
 * in a migration shows up here. The last test fills a database at version 7 and upgrades it, to
 * see which rows are carried over and with which values.
 */
#include <gtest/gtest.h>

#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::store {
namespace {


class SchemaTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can use db without
  // checking it again.
  void SetUp() override {
    auto s = Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    store = *s;
    db = store->DB;
  }
  // For statements that must succeed. ASSERT leaves only this helper, not the calling test, so the
  // statements after a failed one still run and may fail as a consequence: read the first failure
  // first.
  void ok(std::string_view sql) {
    auto r = db->Exec(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error().Text();
  }
  // For statements that should be refused. Success yields the marker "(gelungen)", which no
  // expected message equals, so a comparison with the wanted text also fails when the statement
  // unexpectedly goes through.
  std::string fehler(std::string_view sql) {
    auto r = db->Exec(sql);
    return r ? std::string("(gelungen)") : r.error().Text();
  }
  // One row in every table, each referring to the first row of the others.
  void fuellen() {
    // Parents are inserted before the rows that refer to them, because the connection runs with
    // foreign keys on. printf('%064d', 1) makes a text of 64 characters, 63 zeros and a 1, in the
    // place of a hash.
    ok("INSERT INTO archiv_datei VALUES (1, printf('%064d', 1), 10, 'a.pdf', 'application/pdf', 'ab/x.pdf', "
       "'t')");
    ok("INSERT INTO vorgang (id, original_id, angelegt, geaendert) VALUES (1, 1, 't', 't')");
    ok("INSERT INTO protokoll (zeit, aktion, objekt, ergebnis, vorher_hash, hash) VALUES ('t', 'x', 'system', "
       "'ok', printf('%064d', 0), printf('%064d', 1))");
    ok("INSERT INTO erkennung VALUES (1, 1, 't', 'text', 'r', 'p', '{}', '{}')");
    ok("INSERT INTO freigabe (id, vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, partner_stand, "
       "bestaetigt, sha256) VALUES (1, 1, 1, 't', 'ausgang', 'zugferd', '{}', '{}', '{}', '[]', printf('%064d', "
       "2))");
    ok("INSERT INTO ausgabe VALUES (1, 1, 1, 't', 'zugferd', 'en16931', '', 'r.pdf', 1, 'p', '{}')");
    ok("INSERT INTO validierung (id, vorgang_id, datei_id, datei_sha256, dateiname, weg, dienst, zeitpunkt, status, "
       "programmversion) VALUES (1, 1, 1, 'h', 'r.pdf', 'lokal', 'd', 't', 'gueltig', 'p')");
    ok("INSERT INTO ausfertigung VALUES (1, 1, 1, 1, 't', '[]', 'p')");
    ok("INSERT INTO uebergabe (id, vorgang_id, freigabe_id, ausfertigung_nr, zeitpunkt, weg, programmversion) "
       "VALUES (1, 1, 1, 0, 't', 'post', 'p')");
    ok("INSERT INTO versand (id, vorgang_id, gestartet, status, absender, an, betreff, text, anlagen, "
       "nachricht_id, message_id, server, programmversion) VALUES (1, 1, 't', 'laeuft', 'a@b.de', '[]', 'B', 'T', "
       "'[]', 1, 'm', 's', 'p')");
  }

  // Members are destroyed in reverse order, so db and store give up the connection before the
  // folder object goes.
  test::TempOrdner ordner;
  std::shared_ptr<Store> store;
  std::shared_ptr<Datenbank> db;
};

TEST_F(SchemaTest, UnveraenderlicheTabellen) {
  fuellen();
  // One protected table with the column the UPDATE names and the exact messages for changing and
  // for deleting.
  struct Fall {
    const char* tabelle;
    const char* spalte;
    const char* aendern;
    const char* loeschen;
  };
  const Fall faelle[] = {
      {"archiv_datei", "groesse", "Archivierte Dateien sind unveränderlich",
       "Archivierte Dateien können nicht gelöscht werden"},
      {"protokoll", "aktion", "Protokolleinträge sind unveränderlich", "Protokolleinträge können nicht gelöscht werden"},
      {"erkennung", "quelle", "Erkennungsläufe sind unveränderlich", "Erkennungsläufe können nicht gelöscht werden"},
      {"ausgabe", "profil", "Ausgaben sind unveränderlich", "Ausgaben können nicht gelöscht werden"},
      {"validierung", "meldung", "Prüfergebnisse sind unveränderlich", "Prüfergebnisse können nicht gelöscht werden"},
      {"ausfertigung", "dateien", "Ausfertigungen sind unveränderlich", "Ausfertigungen können nicht gelöscht werden"},
      {"uebergabe", "notiz", "Übergaben sind unveränderlich", "Übergaben können nicht gelöscht werden"},
  };
  for (const auto& f : faelle) {
    // The column is set to itself, as in "UPDATE archiv_datei SET groesse = groesse": the refusal
    // must not depend on a value really changing. There is no WHERE, so the row from fuellen is
    // what gets hit; on an empty table both statements would succeed.
    EXPECT_EQ(fehler(std::string("UPDATE ") + f.tabelle + " SET " + f.spalte + " = " + f.spalte), f.aendern);
    EXPECT_EQ(fehler(std::string("DELETE FROM ") + f.tabelle), f.loeschen);
  }
  // These two tables allow certain updates, which the next two tests cover; only deleting is
  // refused outright.
  EXPECT_EQ(fehler("DELETE FROM freigabe"), "Freigaben können nicht gelöscht werden");
  EXPECT_EQ(fehler("DELETE FROM versand"), "Versandeinträge können nicht gelöscht werden");
}

TEST_F(SchemaTest, FreigabeNurEinmalAufheben) {
  fuellen();
  const std::string frei = "Freigaben sind unveränderlich (nur Aufheben vor der Ausgabe ist möglich)";
  // Setting aufgehoben does not open the other columns: a change of daten or zugferd_profil in the
  // same statement is still refused, and so is a reason without aufgehoben.
  EXPECT_EQ(fehler("UPDATE freigabe SET daten = '{\"a\":1}', aufgehoben = 't' WHERE id = 1"), frei);
  EXPECT_EQ(fehler("UPDATE freigabe SET zugferd_profil = 'xrechnung', aufgehoben = 't' WHERE id = 1"), frei);
  EXPECT_EQ(fehler("UPDATE freigabe SET aufhebungsgrund = 'x' WHERE id = 1"), frei);
  ok("UPDATE freigabe SET aufgehoben = 't', aufhebungsgrund = 'Tippfehler' WHERE id = 1");
  // The row was revoked one statement earlier, so even the column that was allowed then is closed
  // now.
  EXPECT_EQ(fehler("UPDATE freigabe SET aufgehoben = 't2' WHERE id = 1"), frei);
}

TEST_F(SchemaTest, VersandNurErgebnisspaltenSolangeOffen) {
  fuellen();
  const std::string frei = "Versandeinträge sind unveränderlich";
  EXPECT_EQ(fehler("UPDATE versand SET betreff = 'anders' WHERE id = 1"), frei);
  // The row starts as 'laeuft'. Moving to 'unklar' leaves it open, so the next update can still
  // record 'angenommen' with abgeschlossen; after that even klaerung is refused.
  ok("UPDATE versand SET status = 'unklar', phase = 'daten' WHERE id = 1");
  ok("UPDATE versand SET status = 'angenommen', abgeschlossen = 't', server_antwort = '250 ok' WHERE id = 1");
  EXPECT_EQ(fehler("UPDATE versand SET klaerung = 'x' WHERE id = 1"), frei);
}

TEST_F(SchemaTest, Pruefbedingungen) {
  fuellen();
  // Statements that must fail for a missing number, a number outside its range, a partner that is
  // neither debtor nor creditor, a blank name, an unknown objekt, broken JSON, a reference to the
  // absent file 99 and a fractional amount. fuellen has to run first, so that original_id 1 exists
  // and the last INSERT can fail only for its netto.
  const char* abgelehnt[] = {
      "INSERT INTO partner (name, ist_debitor, herkunft, angelegt, geaendert) VALUES ('A', 1, 'manuell', 't', 't')",
      "INSERT INTO partner (name, ist_debitor, debitor_nr, herkunft, angelegt, geaendert) VALUES ('A', 1, 70000, "
      "'manuell', 't', 't')",
      "INSERT INTO partner (name, herkunft, angelegt, geaendert) VALUES ('A', 'manuell', 't', 't')",
      "INSERT INTO partner (name, ist_kreditor, kreditor_nr, herkunft, angelegt, geaendert) VALUES ('  ', 1, 70000, "
      "'manuell', 't', 't')",
      "INSERT INTO protokoll (zeit, aktion, objekt, ergebnis, vorher_hash, hash) VALUES ('t', 'x', 'kunde', 'ok', "
      "printf('%064d', 0), printf('%064d', 9))",
      "INSERT INTO einstellung VALUES ('a', '{kaputt', 't')",
      "INSERT INTO vorgang (original_id, angelegt, geaendert) VALUES (99, 't', 't')",
      "INSERT INTO vorgang (original_id, angelegt, geaendert, netto) VALUES (1, 't', 't', 1.5)",
      "UPDATE nummernkreis SET naechste = 70001 WHERE art = 'debitor'",
  };
  // Only the fact of a refusal is checked, not its text, so a new entry should break exactly one
  // rule; otherwise it passes for the wrong reason.
  for (const char* sql : abgelehnt) EXPECT_NE(fehler(sql), "(gelungen)") << sql;
  // The second refused statement with 10000 in place of 70000: the number alone decides.
  ok("INSERT INTO partner (name, ist_debitor, debitor_nr, herkunft, angelegt, geaendert) VALUES ('A', 1, 10000, "
     "'manuell', 't', 't')");
  // The upper edge of the counter: 70000 is accepted, while 70001 was refused above.
  ok("UPDATE nummernkreis SET naechste = 70000 WHERE art = 'debitor'");
  ok("INSERT INTO vorlage (angelegt, geaendert, aktiv) VALUES ('t', 't', 'ja')");  // not STRICT
}

TEST_F(SchemaTest, AlleIndizesUndTrigger) {
  // The lookup goes by name alone and does not tell an index from a trigger. A migration that
  // rebuilds a table must create its indexes and triggers again, since SQLite drops them together
  // with the old table.
  const char* namen[] = {"partner_referenz_wert", "vorgang_partner", "vorgang_original", "vorgang_nummer",
                         "protokoll_objekt", "protokoll_vorgang", "erkennung_vorgang", "freigabe_vorgang",
                         "ausgabe_vorgang", "validierung_vorgang", "validierung_datei", "versand_vorgang",
                         "ausfertigung_vorgang", "uebergabe_vorgang", "freigabe_unveraenderlich",
                         "freigabe_nicht_loeschbar", "validierung_unveraenderlich", "validierung_nicht_loeschbar",
                         "versand_unveraenderlich"};
  for (const char* n : namen)
    EXPECT_EQ((*db->QueryRow("SELECT count(*) FROM sqlite_master WHERE name = ?", n))->Ganz(0), 1) << n;
  // No object of this name may be left once all migrations have run.
  EXPECT_EQ((*db->QueryRow("SELECT count(*) FROM sqlite_master WHERE name = 'validierung_neu'"))->Ganz(0), 0);
}

// Upgrades from older versions: dispatches become handovers, validation rows keep their ids.
TEST(SchemaMigration, AltbestandWirdUebernommen) {
  test::TempOrdner ordner;
  auto pfad = (ordner.pfad / "alt.db").string();
  ASSERT_TRUE(test::BisVersion(pfad, 7));
  {
    // Verbinden does not migrate, so the rows below are written into the schema of version 7. The
    // connection is closed before the upgrade opens the file.
    auto db = *Verbinden(pfad);
    // Three dispatches, of which one qualifies: 1 was accepted and its vorgang has releases, 2 was
    // not sent, and 3 was accepted but vorgang 2 has no release. The validation gets id 7, so that
    // a renumbering would show.
    const char* sql[] = {
        "INSERT INTO archiv_datei VALUES (1, printf('%064d', 1), 10, 'a.pdf', 'application/pdf', 'ab/x.pdf', 't')",
        "INSERT INTO vorgang (id, original_id, angelegt, geaendert) VALUES (1, 1, 't', 't'), (2, 1, 't', 't')",
        "INSERT INTO freigabe (id, vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, partner_stand, "
        "bestaetigt, sha256) VALUES (1, 1, 1, 't', 'ausgang', 'zugferd', '{}', '{}', '{}', '[]', printf('%064d', "
        "1)), (2, 1, 2, 't', 'ausgang', 'zugferd', '{}', '{}', '{}', '[]', printf('%064d', 2))",
        "INSERT INTO validierung (id, vorgang_id, datei_id, datei_sha256, dateiname, weg, dienst, zeitpunkt, "
        "status, programmversion) VALUES (7, 1, 1, 'h', 'r.pdf', 'api', 'd', 't', 'gueltig', 'p')",
        "INSERT INTO versand (id, vorgang_id, gestartet, status, absender, an, betreff, text, anlagen, "
        "nachricht_id, message_id, server, programmversion) VALUES "
        "(1, 1, 'g1', 'angenommen', 'a', '[]', 'B', 'T', '[]', 1, 'm', 's', 'p1'), "
        "(2, 1, 'g2', 'nicht_gesendet', 'a', '[]', 'B', 'T', '[]', 1, 'm', 's', 'p2'), "
        "(3, 2, 'g3', 'angenommen', 'a', '[]', 'B', 'T', '[]', 1, 'm', 's', 'p3')",
    };
    for (const char* s : sql) ASSERT_TRUE(db->Exec(s)) << s;
    db->Schliessen();
  }
  // Plain Oeffnen would refuse here, because migrations are pending over business data.
  auto s = OeffnenNachSicherung(pfad);
  ASSERT_TRUE(s) << s.error().Text();
  auto db = (*s)->DB;
  auto zeilen = db->Query(
      "SELECT vorgang_id, freigabe_id, ausfertigung_nr, zeitpunkt, weg, versand_id, notiz, programmversion FROM "
      "uebergabe");
  ASSERT_TRUE(zeilen);
  ASSERT_EQ(zeilen->size(), 1u);
  const auto& z = zeilen->front();
  EXPECT_EQ(z.Ganz(1), 2);  // the valid release with the highest number
  EXPECT_EQ(z.Ganz(2), 0);
  // Time and program version come from the dispatch itself ('g1', 'p1'), not from the moment of
  // the upgrade.
  EXPECT_EQ(z.Text(3), "g1");
  EXPECT_EQ(z.Text(4), "email");
  EXPECT_EQ(z.Ganz(5), 1);
  EXPECT_EQ(z.Text(6), "Übernommen aus dem Versandverlauf vor Block 8");
  EXPECT_EQ(z.Text(7), "p1");
  EXPECT_EQ((*db->QueryRow("SELECT id, weg FROM validierung"))->Ganz(0), 7);
  // The old row carries weg 'api'; after the upgrade 'lokal' must be accepted as well.
  EXPECT_TRUE(db->Exec("INSERT INTO validierung (vorgang_id, datei_id, datei_sha256, dateiname, weg, dienst, "
                       "zeitpunkt, status, programmversion) VALUES (1, 1, 'h', 'r.pdf', 'lokal', 'd', 't', "
                       "'gueltig', 'p')"));
  EXPECT_EQ(db->Exec("UPDATE validierung SET meldung = 'x'").error().Text(), "Prüfergebnisse sind unveränderlich");
}

}  // namespace
}  // namespace zelto::store
