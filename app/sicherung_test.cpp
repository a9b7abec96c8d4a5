// Backup, restore and reset through the bound methods: the migration gate,
// another tenant's backup, failed exchanges that leave the previous data open,
// the reset password gate, and the audit chain after every exchange.
#include <argon2.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>

#include "app/testhilfe.h"
#include "internal/mandant/mandant.h"
#include "plattform/skript_dialoge.h"

namespace zelto::app {
namespace {

using namespace test;
const std::string PW = "Sicher-Pass42";

std::string b64(const std::string& roh) {
  std::string aus(4 * ((roh.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(aus.data()),
                          reinterpret_cast<const unsigned char*>(roh.data()), static_cast<int>(roh.size()));
  aus.resize(static_cast<size_t>(n));
  return aus;
}

class SicherungApp : public AppFixture {
 protected:
  void importiere(App& app, const std::string& name, const std::string& inhalt) {
    schreiben(t.pfad / "ein" / name, inhalt);
    auto m = app.importieren({(t.pfad / "ein" / name).string()});
    ASSERT_TRUE(m[0].OK) << m[0].Text;
  }
  Json sichern(App& app, const std::string& ziel) {
    plattform::SkriptDialoge d({ziel});
    app.SetzeDialoge(&d);
    auto r = rufe(app, "SicherungErstellen", Json::array({PW}));
    app.SetzeDialoge(nullptr);
    EXPECT_TRUE(r) << (r ? "" : r.error().Text());
    return r ? *r : Json();
  }
  void intakt(App& app) {
    auto p = rufe(app, "ProtokollPruefen");
    ASSERT_TRUE(p) << p.error().Text();
    EXPECT_EQ((*p)["intakt"], true) << p->dump();
  }
  void resetPasswort(App& app) {
    std::string salz = "salzsalzsalzsalz", hash(32, '\0');
    ASSERT_EQ(argon2id_hash_raw(3, 65536, 4, "Hersteller-1", 12, salz.data(), 16, hash.data(), 32), ARGON2_OK);
    app.SetzeZuruecksetzenPasswort(b64(salz), b64(hash));
  }
};

TEST_F(SicherungApp, SichernPruefenUndWiederherstellen) {
  App app;
  app.starten();
  importiere(app, "a.pdf", PDF);
  // No extension: it is appended; an upper-case one counts as none.
  Json r = sichern(app, (t.pfad / "s1").string());
  EXPECT_EQ(r["pfad"], (t.pfad / "s1.zelto-sicherung").string());
  EXPECT_EQ(r["dateien"], 2);
  EXPECT_EQ(r["aktualisiert"], false);
  EXPECT_EQ(r["abgebrochen"], false);
  EXPECT_EQ(sichern(app, (t.pfad / "s2.ZELTO-SICHERUNG").string())["pfad"],
            (t.pfad / "s2.ZELTO-SICHERUNG.zelto-sicherung").string());
  EXPECT_EQ(sichern(app, "")["abgebrochen"], true);
  EXPECT_EQ(rufe(app, "SicherungStand")->at("datei"), (t.pfad / "s2.ZELTO-SICHERUNG.zelto-sicherung").string());
  EXPECT_FALSE(fs::exists(t.pfad / "s1.zelto-sicherung.teil"));
  // Overwriting an earlier backup replaces it.
  std::string s1 = r["pfad"];
  EXPECT_EQ(sichern(app, s1)["pfad"], s1);

  importiere(app, "b.pdf", PDF + "b");
  ASSERT_EQ(anzahl(app, "vorgang"), 2);
  auto inhalt = rufe(app, "SicherungPruefen", Json::array({s1, PW}));
  ASSERT_TRUE(inhalt) << inhalt.error().Text();
  EXPECT_EQ((*inhalt)["archivdateien"], 1);
  EXPECT_EQ((*inhalt)["andererMandant"], false);
  EXPECT_FALSE(inhalt->contains("hinweis"));
  auto falsch = rufe(app, "SicherungPruefen", Json::array({s1, "Falsch-Pass42"}));
  ASSERT_FALSE(falsch);
  EXPECT_EQ(falsch.error().Text(), "Das Passwort ist falsch oder die Sicherung ist beschädigt.");

  auto w = rufe(app, "SicherungWiederherstellen", Json::array({s1, PW, false}));
  ASSERT_TRUE(w) << w.error().Text();
  EXPECT_EQ((*w)["dateien"], 2);
  EXPECT_FALSE(w->contains("andererMandant"));
  ASSERT_TRUE(app.stand()->db);
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  fs::path vorher = (*w)["vorherOrdner"].get<std::string>();
  EXPECT_TRUE(fs::exists(vorher / "zelto.db"));
  EXPECT_TRUE(fs::is_directory(vorher / "archiv"));
  for (auto& e : fs::directory_iterator(fs::path(app.stand()->orte.Daten).parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("Zelto-wiederherstellung-")) << e.path();
  auto arch = rufe(app, "ArchivPruefen");
  ASSERT_TRUE(arch) << arch.error().Text();
  intakt(app);
  auto erstellt = protokollVon(app, "sicherung_erstellt");
  auto wieder = protokollVon(app, "sicherung_wiederhergestellt");
  ASSERT_EQ(wieder.size(), 1u);
  ASSERT_FALSE(erstellt.empty());
  EXPECT_GT(wieder[0].ID, erstellt[0].ID);
  EXPECT_EQ(rufe(app, "SicherungStand")->at("letzte"), (*inhalt)["erstellt"]);
}

TEST_F(SicherungApp, ScheiternderSchreibvorgangLaesstDieAlteSicherungStehen) {
  App app;
  app.starten();
  schreiben(t.pfad / "alt.zelto-sicherung", "die alte Sicherung");
  // An archive entry that cannot be read ends the backup.
  fs::create_symlink(t.pfad / "gibtsnicht", fs::path(app.stand()->orte.Archiv) / "kaputt.pdf");
  plattform::SkriptDialoge d({(t.pfad / "alt.zelto-sicherung").string()});
  app.SetzeDialoge(&d);
  auto r = rufe(app, "SicherungErstellen", Json::array({PW}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("Archivdatei kaputt.pdf sichern: ")) << r.error().Text();
  EXPECT_EQ(lesen(t.pfad / "alt.zelto-sicherung"), "die alte Sicherung");
  EXPECT_FALSE(fs::exists(t.pfad / "alt.zelto-sicherung.teil"));
  EXPECT_TRUE(protokollVon(app, "sicherung_erstellt").empty());
  // The password rule answers before any dialog.
  EXPECT_EQ(rufe(app, "SicherungErstellen", Json::array({"kurz"})).error().Text(),
            "Das Passwort muss mindestens 12 Zeichen lang sein.");
  EXPECT_EQ(d.Uebrig(), 0u);
}

TEST_F(SicherungApp, MigrationWartetSichernUndUmstellen) {
  {
    App app;
    app.starten();
  }
  fs::path db = wurzel / "zelto.db";
  // An older database with business data: the start refuses to migrate it.
  fs::remove(db);
  ASSERT_TRUE(store::test::BisVersion(db.string(), 2));
  {
    auto v = store::Verbinden(db.string());
    ASSERT_TRUE((*v)->Exec(
        "INSERT INTO partner (name, ist_debitor, debitor_nr, herkunft, angelegt, geaendert) VALUES ('K', 1, 10000, "
        "'manuell', 'x', 'x')"));
    (void)(*v)->Schliessen();
  }
  App app;
  app.starten();
  ASSERT_EQ(app.Status()["sicherungErforderlich"], true);
  EXPECT_TRUE(rufe(app, "SicherungStand").error().Ist(ErrNichtBereit));
  Json r = sichern(app, (t.pfad / "vor.zelto-sicherung").string());
  EXPECT_EQ(r["aktualisiert"], true);
  ASSERT_TRUE(app.stand()->db);
  EXPECT_EQ(app.Status()["sicherungErforderlich"], false);
  EXPECT_EQ(anzahl(app, "partner"), 1);
  auto inhalt = rufe(app, "SicherungPruefen", Json::array({(t.pfad / "vor.zelto-sicherung").string(), PW}));
  ASSERT_TRUE(inhalt);
  EXPECT_EQ((*inhalt)["schemaversion"], 2);
  EXPECT_TRUE((*inhalt)["hinweis"].get<std::string>().starts_with(
      "Die Sicherung stammt von einer älteren Programmversion (Datenbankschema 2)"));
  EXPECT_EQ(protokollVon(app, "sicherung_erstellt").size(), 2u);
  intakt(app);
}

TEST_F(SicherungApp, AndererMandantFragtZuerst) {
  App app;
  app.starten();
  ASSERT_TRUE(app.mandantUmbenennen(app.stand()->mandant.id, "Firma A"));
  importiere(app, "a.pdf", PDF);
  std::string s = sichern(app, (t.pfad / "a.zelto-sicherung").string())["pfad"];
  ASSERT_TRUE(app.mandantUmbenennen(app.stand()->mandant.id, "Firma B"));
  importiere(app, "b.pdf", PDF + "b");
  auto inhalt = rufe(app, "SicherungPruefen", Json::array({s, PW}));
  EXPECT_EQ((*inhalt)["andererMandant"], true);
  EXPECT_EQ((*inhalt)["mandant"], "Firma A");
  auto w = rufe(app, "SicherungWiederherstellen", Json::array({s, PW, false}));
  ASSERT_TRUE(w) << w.error().Text();
  EXPECT_EQ((*w)["andererMandant"], "Firma A");
  EXPECT_EQ((*w)["mandant"], "Firma B");
  EXPECT_EQ(anzahl(app, "vorgang"), 2) << "nothing changed";
  w = rufe(app, "SicherungWiederherstellen", Json::array({s, PW, true}));
  ASSERT_TRUE(w) << w.error().Text();
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  intakt(app);
}

TEST_F(SicherungApp, ScheiterndesEinsetzenLaesstDieBisherigenDatenOffen) {
  App app;
  app.starten();
  importiere(app, "a.pdf", PDF);
  std::string s = sichern(app, (t.pfad / "a.zelto-sicherung").string())["pfad"];
  importiere(app, "b.pdf", PDF + "b");
  std::string daten = app.stand()->orte.Daten;
  app.SetzeTauschStoerung([&](const std::string&, const std::string& nach) -> Ergebnis<> {
    if (nach == daten + "/archiv") return Fehlschlag("gestört");
    return {};
  });
  auto w = rufe(app, "SicherungWiederherstellen", Json::array({s, PW, false}));
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().Text(), "Die Sicherung konnte nicht eingesetzt werden: gestört");
  ASSERT_TRUE(app.stand()->db);
  EXPECT_EQ(anzahl(app, "vorgang"), 2);
  EXPECT_TRUE(rufe(app, "ArchivPruefen"));
  intakt(app);
}

TEST_F(SicherungApp, ZuruecksetzenPasswortSperreUndUebung) {
  App app;
  app.starten();
  resetPasswort(app);
  Json alles{{"stammdaten", true}, {"einstellungen", true}, {"verlauf", true}};
  // The area rule comes before the password.
  auto r = rufe(app, "ZuruecksetzenPasswortPruefen", Json::array({"x", Json{{"stammdaten", true}}}));
  EXPECT_EQ(r.error().Text(),
            "Stammdaten lassen sich nur zusammen mit dem Verlauf zurücksetzen, weil Vorgänge auf die Partner verweisen.");
  EXPECT_EQ(rufe(app, "Zuruecksetzen", Json::array({"x", Json::object()})).error().Text(),
            "Bitte mindestens einen Bereich auswählen.");
  EXPECT_TRUE(protokollVon(app, "zuruecksetzen_abgelehnt").empty());
  auto start = std::chrono::steady_clock::now();
  r = rufe(app, "ZuruecksetzenPasswortPruefen", Json::array({"falsch", alles}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(r.error().Text(), "Das Passwort für das Zurücksetzen ist falsch.");
  auto abgelehnt = protokollVon(app, "zuruecksetzen_abgelehnt");
  ASSERT_EQ(abgelehnt.size(), 1u);
  EXPECT_EQ(abgelehnt[0].Ergebnis, "fehler");
  EXPECT_EQ(abgelehnt[0].Details["bereiche"], JsonSortiert({"stammdaten", "einstellungen", "verlauf"}));
  EXPECT_TRUE(rufe(app, "ZuruecksetzenPasswortPruefen", Json::array({"Hersteller-1", alles})));
  // An unset digest refuses even the right password.
  App ohne;
  ohne.starten();
  ohne.SetzeZuruecksetzenPause(std::chrono::milliseconds(0));
  EXPECT_FALSE(rufe(ohne, "ZuruecksetzenPasswortPruefen", Json::array({"Hersteller-1", alles})));
}

TEST_F(SicherungApp, ZuruecksetzenNurEinstellungenUndAlles) {
  App app;
  app.starten();
  resetPasswort(app);
  importiere(app, "a.pdf", PDF);
  ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Firma"}}})));
  auto umfang = rufe(app, "ZuruecksetzenUmfang");
  ASSERT_TRUE(umfang);
  int64_t einstellungen = (*umfang)["einstellungen"];
  ASSERT_GT(einstellungen, 0);
  int64_t protokoll = (*umfang)["protokoll"];

  auto r = rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"einstellungen", true}}}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ((*r)["bereiche"], Json::array({"einstellungen"}));
  EXPECT_EQ((*r)["entfernt"], (Json{{"partner", 0}, {"einstellungen", einstellungen}, {"vorgaenge", 0},
                                    {"ausgaben", 0}, {"archivdateien", 0}, {"protokoll", 0}}));
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  EXPECT_EQ(anzahl(app, "protokoll"), protokoll + 1);
  EXPECT_TRUE(rufe(app, "ArchivPruefen"));
  intakt(app);

  r = rufe(app, "Zuruecksetzen",
           Json::array({"Hersteller-1", Json{{"stammdaten", true}, {"verlauf", true}, {"einstellungen", false}}}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(anzahl(app, "vorgang"), 0);
  EXPECT_EQ(anzahl(app, "archiv_datei"), 0);
  auto liste = protokollVon(app, "daten_zurueckgesetzt");
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(anzahl(app, "protokoll"), 1);
  auto db = app.stand()->db->DB;
  EXPECT_EQ(db->QueryRow("SELECT naechste FROM nummernkreis WHERE art = 'debitor'").value()->Ganz(0), 10000);
  EXPECT_EQ(db->QueryRow("SELECT naechste FROM nummernkreis WHERE art = 'kreditor'").value()->Ganz(0), 70000);
  fs::path archiv = app.stand()->orte.Archiv;
  EXPECT_TRUE(fs::is_directory(archiv));
  EXPECT_TRUE(fs::is_empty(archiv));
  intakt(app);
  // An independent look at the file: no broken foreign key.
  if (std::system("command -v sqlite3 >/dev/null") == 0) {
    std::string aus = (t.pfad / "fk.txt").string();
    std::string cmd = "sqlite3 '" + app.stand()->orte.Datenbank + "' 'PRAGMA foreign_key_check' >" + aus;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(lesen(aus), "");
  }
  for (auto& e : fs::directory_iterator(fs::path(app.stand()->orte.Daten).parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("Zelto-zuruecksetzen-")) << e.path();
}

TEST_F(SicherungApp, ZuruecksetzenNeueDatenbankOeffnetNichtUndRueckwegScheitert) {
  App app;
  app.starten();
  resetPasswort(app);
  importiere(app, "a.pdf", PDF);
  std::string datenbank = app.stand()->orte.Datenbank;
  // The rebuilt file is spoiled on its way in: it does not open.
  app.SetzeTauschStoerung([&](const std::string& von, const std::string& nach) -> Ergebnis<> {
    if (nach == datenbank && von.find("Zelto-zuruecksetzen-") != std::string::npos && !von.ends_with("/alt/zelto.db"))
      schreiben(von, "kein SQLite");
    return {};
  });
  auto r = rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"verlauf", true}}}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("Zurücksetzen: neue Datenbank lässt sich nicht öffnen: ")) << r.error().Text();
  ASSERT_TRUE(app.stand()->db);
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  EXPECT_TRUE(rufe(app, "ArchivPruefen"));
  intakt(app);
  fs::path eltern = fs::path(app.stand()->orte.Daten).parent_path();
  for (auto& e : fs::directory_iterator(eltern))
    EXPECT_FALSE(e.path().filename().string().starts_with("Zelto-zuruecksetzen-")) << e.path();

  // A file that cannot be moved back keeps the working folder, which the
  // error names.
  app.SetzeTauschStoerung([&](const std::string& von, const std::string& nach) -> Ergebnis<> {
    if (nach == datenbank && von.find("/alt/") == std::string::npos) {
      schreiben(von, "kein SQLite");
      // The archive that went aside cannot come back.
      fs::create_directories(fs::path(app.stand()->orte.Archiv) / "sperre");
    }
    return {};
  });
  r = rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"verlauf", true}}}));
  ASSERT_FALSE(r);
  bool behalten = false;
  for (auto& e : fs::directory_iterator(eltern))
    if (e.path().filename().string().starts_with("Zelto-zuruecksetzen-")) {
      behalten = true;
      EXPECT_NE(r.error().Text().find(e.path().string()), std::string::npos) << r.error().Text();
      EXPECT_TRUE(fs::exists(e.path() / "alt" / "archiv"));
    }
  EXPECT_TRUE(behalten) << r.error().Text();
}

TEST_F(SicherungApp, UebungsumgebungVerweigertZuruecksetzen) {
  App app;
  app.starten();
  resetPasswort(app);
  auto sperre = app.datenSperreVersuchen();
  auto ziel = app.stand()->orte.MitDaten((t.pfad / "uebung").string());
  ASSERT_TRUE(app.austauschen(sperre, ziel, false, [](Verdrahtung& w) { w.uebungAktiv = true; }));
  sperre.unlock();
  auto r = rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"verlauf", true}}}));
  EXPECT_EQ(r.error().Text(), "In der Übungsumgebung bitte „Üben → Übungsumgebung zurücksetzen“ verwenden.");
}

}  // namespace
}  // namespace zelto::app
