// Practice documents and exercise progress: the document table, the digest
// that ties a case to a document, and the probes that tick sub-goals from
// what the practice database holds.
#include "internal/uebung/uebungen.h"

#include <gtest/gtest.h>

#include "internal/store/testhilfe.h"

namespace zelto::uebung {
namespace {

TEST(Belege, TabelleUndDaten) {
  ASSERT_TRUE(BelegePruefen()) << BelegePruefen().error().Text();
  std::vector<std::string> schluessel;
  for (const auto& b : Belege()) {
    schluessel.push_back(b.Schluessel);
    EXPECT_EQ(b.SHA256.size(), 64u);
    EXPECT_TRUE(b.Inhalt.starts_with("%PDF-")) << b.Datei;
  }
  EXPECT_EQ(schluessel, (std::vector<std::string>{"U1", "U2", "U3", "U4", "U5", "U6", "U8"}));
  auto d = BelegDaten("U6");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Datei, "U6_Eingang_ZUGFeRD_TN-2026-311.pdf");
  for (const char* k : {"U7", "u1", "", "U1 "}) {
    auto f = BelegDaten(k);
    ASSERT_FALSE(f) << k;
    EXPECT_EQ(f.error().Text(), "Übungsbeleg unbekannt");
  }
}

TEST(Belege, FehlenderBelegWirdBenannt) {
  eingebettet::Dateien dateien;
  for (const auto& b : Belege()) dateien[b.Datei] = b.Inhalt;
  dateien.erase("U4_Steuerfehler_UE-2026-004.pdf");
  auto t = BelegeAus(dateien);
  EXPECT_EQ(t.fehlt, "U4_Steuerfehler_UE-2026-004.pdf");
  EXPECT_EQ(t.belege.size(), 6u);
}

TEST(Uebungen, OhneDatenbankNurDieFestenAngaben) {
  auto liste = Uebungen(nullptr);
  ASSERT_EQ(liste.size(), 10u);
  for (size_t i = 0; i < liste.size(); ++i) {
    const auto& s = liste[i];
    EXPECT_EQ(s.Nr, static_cast<int>(i + 1));
    EXPECT_FALSE(s.Titel.empty());
    EXPECT_TRUE(s.Teilziele.empty());
    EXPECT_TRUE(s.Vorgaenge.empty());
    EXPECT_FALSE(s.Erledigt);
    EXPECT_EQ(s.BelegTitel.size(), s.Belege.size());
  }
  Json neun = ZuJson(liste[8]);
  EXPECT_TRUE(neun["belege"].is_null());
  EXPECT_TRUE(neun["belegTitel"].is_null());
  EXPECT_FALSE(neun.contains("aktion"));
  Json zehn = ZuJson(liste[9]);
  EXPECT_EQ(zehn["aktion"], "pruefen");
  EXPECT_EQ(zehn["belegTitel"][0], "Eingangsrechnung mit E-Rechnung TN-2026-311");
  std::vector<std::string> schluessel;
  for (const auto& [k, v] : zehn.items()) schluessel.push_back(k);
  EXPECT_EQ(schluessel, (std::vector<std::string>{"nr", "titel", "ziel", "belege", "schritte", "erklaerung", "hilfe",
                                                  "aktion", "belegTitel", "vorgaenge", "teilziele", "erledigt"}));
}

// A practice database filled by hand: each row stands for what the program
// writes when the user does a step.
class Fortschritt : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    db = st->DB.get();
  }
  void exec(const std::string& sql) {
    auto r = db->Exec(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error().Text();
  }
  // An archived file with the given digest and a case over it.
  int64_t fall(const std::string& sha) {
    auto a = db->QueryRow("SELECT id FROM archiv_datei WHERE sha256 = ?", sha);
    int64_t datei = 0;
    if (a && *a) {
      datei = (*a)->Ganz(0);
    } else {
      auto r = db->Exec("INSERT INTO archiv_datei (sha256, groesse, originalname, medientyp, ablage, aufgenommen) "
                        "VALUES (?, 1, 'x.pdf', 'application/pdf', ?, 't')",
                        sha, sha);
      datei = r->letzteId;
    }
    auto v = db->Exec("INSERT INTO vorgang (original_id, angelegt, geaendert) VALUES (?, 't', 't')", datei);
    EXPECT_TRUE(v) << v.error().Text();
    return v ? v->letzteId : 0;
  }
  void setze(int64_t v, const std::string& spalten) {
    exec("UPDATE vorgang SET " + spalten + " WHERE id = " + std::to_string(v));
  }
  void entwurf(int64_t v, const std::string& daten) {
    auto r = db->Exec("INSERT INTO entwurf (vorgang_id, daten, felder, geaendert) VALUES (?, ?, '{}', 't')", v, daten);
    ASSERT_TRUE(r) << r.error().Text();
  }
  void protokoll(const std::string& aktion, const std::string& details) {
    auto r = db->Exec(
        "INSERT INTO protokoll (zeit, aktion, objekt, ergebnis, details, vorher_hash, hash) VALUES ('t', ?, "
        "'system', 'ok', ?, printf('%064d', 0), lower(hex(randomblob(32))))",
        aktion, details);
    ASSERT_TRUE(r) << r.error().Text();
  }
  std::vector<bool> ziele(int nr) {
    auto liste = Uebungen(db);
    std::vector<bool> r;
    for (const auto& t : liste.at(nr - 1).Teilziele) r.push_back(t.Erreicht);
    return r;
  }

  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  store::Datenbank* db = nullptr;
};

TEST_F(Fortschritt, LeereDatenbankAllesOffen) {
  auto liste = Uebungen(db);
  for (const auto& s : liste) {
    EXPECT_FALSE(s.Teilziele.empty()) << s.Nr;
    EXPECT_FALSE(s.Erledigt);
    for (const auto& t : s.Teilziele) EXPECT_FALSE(t.Erreicht) << s.Nr << " " << t.Text;
  }
}

TEST_F(Fortschritt, GleicheDateiZweimalNiedrigsterFallZaehlt) {
  std::string sha = BelegSHA256("U1");
  int64_t erster = fall(sha);
  int64_t zweiter = fall(sha);
  setze(zweiter, "richtung = 'ausgang'");
  ASSERT_LT(erster, zweiter);
  auto liste = Uebungen(db);
  EXPECT_EQ(liste[0].Vorgaenge.at("U1"), erster);
  // The second case's direction does not count for exercise 1.
  EXPECT_EQ(ziele(1), (std::vector<bool>{true, false, false, false}));
}

TEST_F(Fortschritt, SteuerBetragGenauVerglichen) {
  struct Fall {
    std::string steuer, brutto;
    bool steuerOk, bruttoOk;
  } faelle[] = {
      {"95.00", "595", true, true},
      {"95.001", "595.00", false, true},
      {"59.00", "", false, false},
      {"95,00", "595.0", false, true},  // not the canonical form
  };
  exec("INSERT INTO partner (name, ist_debitor, debitor_nr, herkunft, angelegt, geaendert) VALUES ('K', 1, 10000, "
       "'manuell', 't', 't')");
  std::string sha = BelegSHA256("U4");
  int64_t v = fall(sha);
  setze(v, "partner_id = 1, status = 'entwurf'");
  entwurf(v, "{}");
  for (const auto& f : faelle) {
    exec("UPDATE entwurf SET daten = json_object('summen', json_object('steuer', '" + f.steuer + "', 'brutto', '" +
         f.brutto + "'))");
    EXPECT_EQ(ziele(4), (std::vector<bool>{true, f.steuerOk, f.bruttoOk, false})) << f.steuer;
  }
}

TEST_F(Fortschritt, FreigabeVorEntwurfUndAufgehobeneNicht) {
  std::string sha = BelegSHA256("U2");
  int64_t v = fall(sha);
  setze(v, "status = 'freigegeben'");
  entwurf(v, R"({"leitwegId":"  "})");
  EXPECT_FALSE(ziele(2)[2]);
  auto freigabe = [&](int nr, const std::string& leitweg, bool aufgehoben) {
    auto r = db->Exec(
        "INSERT INTO freigabe (vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, partner_stand, "
        "bestaetigt, sha256, aufgehoben) VALUES (?, ?, 't', 'ausgang', 'xml', json_object('leitwegId', ?), '{}', "
        "'{}', '[]', printf('%064d', 0), ?)",
        v, nr, leitweg, aufgehoben ? store::Wert{std::string("t")} : store::Wert{});
    ASSERT_TRUE(r) << r.error().Text();
  };
  freigabe(1, "04011000-1234-56", false);
  EXPECT_TRUE(ziele(2)[2]);
  freigabe(2, "", true);  // the newest is revoked: the one before counts
  EXPECT_TRUE(ziele(2)[2]);
  EXPECT_EQ(ziele(2)[3], true);
}

TEST_F(Fortschritt, KorrekturNurEntworfenIstNichtFreigegeben) {
  int64_t u1 = fall(BelegSHA256("U1"));
  exec("INSERT INTO freigabe (vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, partner_stand, "
       "bestaetigt, sha256) VALUES (" + std::to_string(u1) + ", 1, 't', 'ausgang', 'zugferd', '{}', '{}', '{}', '[]', "
       "printf('%064d', 0))");
  exec("INSERT INTO ausfertigung (vorgang_id, freigabe_id, nr, zeitpunkt, dateien, programmversion) VALUES (" +
       std::to_string(u1) + ", 1, 1, 't', '[]', 'x')");
  int64_t k = fall(std::string(64, 'a'));
  setze(k, "bezug_vorgang_id = " + std::to_string(u1) + ", bezug_art = 'korrektur', status = 'entwurf'");
  EXPECT_EQ(ziele(8), (std::vector<bool>{true, true, false}));
  setze(k, "status = 'freigegeben'");
  EXPECT_EQ(ziele(8), (std::vector<bool>{true, true, true}));
}

TEST_F(Fortschritt, SicherungNachWiederherstellungOhneVermerk) {
  EXPECT_EQ(ziele(9), (std::vector<bool>{false, false}));
  exec("INSERT INTO einstellung (schluessel, wert, geaendert) VALUES ('sicherung', '{\"letzte\":\"\"}', 't')");
  EXPECT_EQ(ziele(9), (std::vector<bool>{false, false}));
  protokoll("sicherung_wiederhergestellt", "{}");
  EXPECT_EQ(ziele(9), (std::vector<bool>{true, true}));
  EXPECT_TRUE(Uebungen(db)[8].Erledigt);
}

TEST_F(Fortschritt, PruefseiteNurMitDemDigestVonU6) {
  std::string sha = BelegSHA256("U6");
  std::string fremd = sha;
  fremd.back() = fremd.back() == '0' ? '1' : '0';  // another file, e.g. one byte changed
  protokoll("datei_geprueft", R"({"sha256":")" + fremd + R"(","status":"ungueltig","codes":["BR-CO-15"]})");
  protokoll("pruefbericht_gespeichert", R"({"sha256":")" + fremd + R"("})");
  EXPECT_EQ(ziele(10), (std::vector<bool>{false, false, false}));
  protokoll("datei_geprueft", R"({"sha256":")" + sha + R"(","status":"ungueltig","codes":["BR-CO-14"]})");
  EXPECT_EQ(ziele(10), (std::vector<bool>{true, false, false}));
  protokoll("datei_geprueft", R"({"sha256":")" + sha + R"(","status":"ungueltig","codes":["BR-CO-15"]})");
  protokoll("pruefbericht_gespeichert", R"({"sha256":")" + sha + R"("})");
  EXPECT_EQ(ziele(10), (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace zelto::uebung
