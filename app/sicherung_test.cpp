// Backup, restore and reset through the bound methods: the migration gate,
// another tenant's backup, failed exchanges that leave the previous data open,
// the reset password gate, and the audit chain after every exchange.
#include <argon2.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <chrono>
#include <thread>

#include "app/sicherung_hilfe.h"
#include "app/testhilfe.h"
#include "internal/appdirs/appdirs.h"
#include "internal/basis/format.h"
#include "internal/mandant/mandant.h"
#include "internal/pdfwerk/testpdf.h"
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

// The reset password "Hersteller-1" with a fixed salt.
void resetPasswortSetzen(App& app) {
  std::string salz = "salzsalzsalzsalz", hash(32, '\0');
  ASSERT_EQ(argon2id_hash_raw(3, 65536, 4, "Hersteller-1", 12, salz.data(), 16, hash.data(), 32), ARGON2_OK);
  app.SetzeZuruecksetzenPasswort(b64(salz), b64(hash));
}

// Starts this test program again as a child running `filter` with the given
// environment, and waits for it.
int kindLaufen(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& umgebung) {
  pid_t kind = fork();
  if (kind < 0) return -1;
  if (kind == 0) {
    for (const auto& [k, v] : umgebung) setenv(k.c_str(), v.c_str(), 1);
    std::string f = "--gtest_filter=" + filter;
    execl("/proc/self/exe", "/proc/self/exe", f.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (waitpid(kind, &status, 0) != kind) return -1;
  return status;
}

class SicherungApp : public AppFixture {
 protected:
  // Archived files are read-only; the run's folder goes as a whole.
  static void hilfeLoeschen(const fs::path& p) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
  }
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
  void resetPasswort(App& app) { resetPasswortSetzen(app); }
  static std::vector<fs::path> nebenDaten(App& app, const std::string& praefix) {
    std::vector<fs::path> l;
    for (auto& e : fs::directory_iterator(fs::path(app.stand()->orte.Daten).parent_path()))
      if (e.path().filename().string().starts_with(praefix)) l.push_back(e.path());
    return l;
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
  // The page reads what to do; the archive file's own failure stays as the detail.
  EXPECT_TRUE(r.error().Text().starts_with("Der Ordner oder die Datei ist nicht mehr vorhanden")) << r.error().Text();
  EXPECT_NE(r.error().Text().find("\n\nDetails: Archivdatei kaputt.pdf sichern: "), std::string::npos)
      << r.error().Text();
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
  // One entry per backup, with all its facts.
  auto erstellt = protokollVon(app, "sicherung_erstellt");
  ASSERT_EQ(erstellt.size(), 1u);
  EXPECT_EQ(erstellt[0].Details.value("aktualisiert", false), true);
  EXPECT_GT(erstellt[0].Details.value("groesse", int64_t{0}), 0);
  EXPECT_FALSE(erstellt[0].Details.value("zeitpunkt", "").empty());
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

// A backup that fails its read-back never takes the place of the earlier
// one: the check runs on the finished part file, before the rename.
TEST_F(SicherungApp, ScheiterndeGegenprobeLaesstDieAlteSicherungStehen) {
  App app;
  app.starten();
  importiere(app, "a.pdf", PDF);
  std::string ziel = sichern(app, (t.pfad / "s.zelto-sicherung").string())["pfad"];
  const std::string alt = lesen(ziel);
  ASSERT_FALSE(alt.empty());
  // The written file is spoiled on the disk before it is read back.
  app.SetzeTauschStoerung([&](const std::string& von, const std::string& nach) -> Ergebnis<> {
    EXPECT_EQ(nach, ziel);
    std::string inhalt = lesen(von);
    inhalt[inhalt.size() / 2] ^= 0x55;
    schreiben(von, inhalt);
    return {};
  });
  importiere(app, "b.pdf", PDF + "b");
  plattform::SkriptDialoge d({ziel});
  app.SetzeDialoge(&d);
  auto r = rufe(app, "SicherungErstellen", Json::array({PW}));
  app.SetzeDialoge(nullptr);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("Die Sicherung wurde geschrieben, ließ sich aber nicht fehlerfrei "
                                           "zurücklesen: "))
      << r.error().Text();
  EXPECT_EQ(lesen(ziel), alt);
  EXPECT_FALSE(fs::exists(ziel + ".teil"));
  app.SetzeTauschStoerung(nullptr);
  auto inhalt = rufe(app, "SicherungPruefen", Json::array({ziel, PW}));
  ASSERT_TRUE(inhalt) << inhalt.error().Text();
  EXPECT_EQ((*inhalt)["archivdateien"], 1);
}

// The backup's snapshot lives in the data area's own work folder, which goes
// at the end and, left by a kill, at the next start; checking a backup
// writes nothing at all. Nothing of the data reaches the temp folder.
TEST_F(SicherungApp, NichtsAusserhalbDesDatenbereichs) {
  auto dateienIn = [](const fs::path& p) {
    std::vector<std::string> l;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file()) l.push_back(it->path().string());
    return l;
  };
  std::string arbeit;
  {
    App app;
    app.starten();
    importiere(app, "a.pdf", PDF);
    arbeit = hilfe::sicherungsArbeitsordner(app.stand()->orte.Daten);
    app.SetzeTauschStoerung([&](const std::string&, const std::string&) -> Ergebnis<> {
      auto l = dateienIn(arbeit);
      EXPECT_EQ(l.size(), 1u);
      EXPECT_EQ(fs::status(arbeit).permissions() & fs::perms::all, fs::perms::owner_all);
      return {};
    });
    std::string ziel = sichern(app, (t.pfad / "s.zelto-sicherung").string())["pfad"];
    app.SetzeTauschStoerung(nullptr);
    ASSERT_TRUE(fs::exists(ziel));
    EXPECT_FALSE(fs::exists(arbeit));
    auto inhalt = rufe(app, "SicherungPruefen", Json::array({ziel, PW}));
    ASSERT_TRUE(inhalt) << inhalt.error().Text();
    EXPECT_EQ((*inhalt)["archivdateien"], 1);
    EXPECT_EQ(dateienIn(t.pfad / "tmp"), std::vector<std::string>{});
  }
  // What a killed backup left is gone after the next start, also what
  // earlier versions left in the temp folders.
  fs::create_directories(arbeit);
  schreiben(fs::path(arbeit) / "sicherung-1.db", "Schnappschuss");
  const fs::path temp = appdirs::TempOrdner();
  schreiben(temp / "sicherung-2.db", "Schnappschuss");
  schreiben(t.pfad / "tmp" / "zelto-pruefen-abc" / "zelto.db", "entschlüsselt");
  App wieder;
  wieder.starten();
  EXPECT_FALSE(fs::exists(arbeit));
  EXPECT_FALSE(fs::exists(temp / "sicherung-2.db"));
  EXPECT_FALSE(fs::exists(t.pfad / "tmp" / "zelto-pruefen-abc"));
}

// The start's clean-ups stay inside the data area whatever a kill or a
// stranger left there: work folders that are links, a note naming a file of
// the user or a folder elsewhere, an orphan that is a link, a set-aside
// folder that is a link or a file, state files that are a device or a FIFO.
// Nothing outside changes, and the start does not block.
TEST_F(SicherungApp, AufraeumenBleibtImDatenbereich) {
  const fs::path draussen = t.pfad / "draussen";
  schreiben(draussen / "brief.txt", "privat");
  schreiben(draussen / "alt" / "zelto.db", "fremd");
  schreiben(draussen / "rechnung.zip.teil", "nicht löschen");
  fs::create_directories(draussen / "leer");
  fs::permissions(draussen / "brief.txt", fs::perms(0640));
  auto unveraendert = [&] {
    EXPECT_EQ(lesen(draussen / "brief.txt"), "privat");
    EXPECT_EQ(fs::status(draussen / "brief.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(draussen).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(lesen(draussen / "alt" / "zelto.db"), "fremd");
    EXPECT_EQ(lesen(draussen / "rechnung.zip.teil"), "nicht löschen");
    EXPECT_TRUE(fs::is_empty(draussen / "leer"));
  };
  fs::permissions(draussen, fs::perms(0755));
  schreiben(t.pfad / "eingang" / "notiz.txt", "kein PDF");
  fs::path daten;
  {
    App app;
    app.starten();
    importiere(app, "a.pdf", PDF);
    daten = app.stand()->orte.Daten;
  }
  const fs::path archiv = daten / "archiv";
  // Round 1: links everywhere.
  fs::create_directory_symlink(draussen, daten / "export-arbeit");
  fs::create_directory_symlink(draussen, daten / "sicherung-arbeit");
  fs::create_directory_symlink(draussen / "leer", daten / "archiv-beiseite");
  fs::create_directories(archiv / "zz");
  fs::create_symlink(draussen / "brief.txt", archiv / "zz" / "verweis.pdf");
  schreiben(archiv / "zz" / "verwaist.pdf", "verwaist");
  schreiben(daten / hilfe::kWiederherstellungsvermerk,
            Json{{"stand", "tauschen"}, {"beiseite", (draussen / "alt").string()}}.dump());
  // Files without an entry are looked for after an unclean end.
  schreiben(daten / "zelto.db-wal", "abgebrochen");
  fs::create_symlink("/dev/zero", daten / "ordner-gemeldet.json");
  {
    App app;
    app.starten();
    ASSERT_TRUE(app.stand()->db);
    unveraendert();
    EXPECT_FALSE(fs::exists(fs::symlink_status(daten / "export-arbeit")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(daten / "sicherung-arbeit")));
    EXPECT_TRUE(fs::is_symlink(daten / "archiv-beiseite.kein-ordner-1"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(daten / "archiv-beiseite")));
    EXPECT_EQ(lesen(daten / "archiv-beiseite" / "zz" / "verwaist.pdf"), "verwaist");
    EXPECT_TRUE(fs::is_symlink(daten / "archiv-beiseite" / "zz" / "verweis.pdf"));
    const auto beginn = std::chrono::steady_clock::now();
    app.ordnerEinlesen((t.pfad / "eingang").string());
    EXPECT_LT(std::chrono::steady_clock::now() - beginn, std::chrono::seconds(2));
  }
  // Round 2: a note naming a file outside, the set-aside folder a plain
  // file, the announced files' list a FIFO.
  fs::create_directories(daten / "export-arbeit");
  schreiben(daten / "export-arbeit" / "teil.pfad", (draussen / "rechnung.zip.teil").string() + "\n");
  fs::remove_all(daten / "archiv-beiseite");
  schreiben(daten / "archiv-beiseite", "eine Datei");
  schreiben(archiv / "zz" / "zweites.pdf", "verwaist 2");
  schreiben(daten / "zelto.db-wal", "abgebrochen");
  fs::remove(daten / "ordner-gemeldet.json");
  ASSERT_EQ(::mkfifo((daten / "ordner-gemeldet.json").c_str(), 0600), 0);
  {
    App app;
    app.starten();
    ASSERT_TRUE(app.stand()->db);
    unveraendert();
    EXPECT_FALSE(fs::exists(daten / "export-arbeit"));
    EXPECT_EQ(lesen(daten / "archiv-beiseite.kein-ordner-2"), "eine Datei");
    EXPECT_EQ(lesen(daten / "archiv-beiseite" / "zz" / "zweites.pdf"), "verwaist 2");
    const auto beginn = std::chrono::steady_clock::now();
    app.ordnerEinlesen((t.pfad / "eingang").string());
    EXPECT_LT(std::chrono::steady_clock::now() - beginn, std::chrono::seconds(2));
    EXPECT_EQ(protokollVon(app, "archiv_beiseitegelegt").size(), 3u);
  }
  // A third start finds nothing left to do.
  App app;
  app.starten();
  EXPECT_EQ(protokollVon(app, "archiv_beiseitegelegt").size(), 3u);
  unveraendert();
}

// A chosen name at the file system's limit: the extension and the part
// file's suffix do not make the backup fail; the name is shortened.
TEST_F(SicherungApp, LangerNameWirdGekuerzt) {
  App app;
  app.starten();
  importiere(app, "a.pdf", PDF);
  std::string pfad = sichern(app, (t.pfad / std::string(250, 's')).string())["pfad"];
  const std::string name = fs::path(pfad).filename().string();
  EXPECT_LE(name.size(), 255u);
  EXPECT_TRUE(name.ends_with(".zelto-sicherung")) << name;
  EXPECT_TRUE(fs::exists(pfad));
  auto inhalt = rufe(app, "SicherungPruefen", Json::array({pfad, PW}));
  ASSERT_TRUE(inhalt) << inhalt.error().Text();
}

// A backup whose note and audit entry cannot be committed is not answered as
// done: the file goes again and the answer says why.
TEST_F(SicherungApp, OhneVermerkKeineSicherung) {
  App app;
  app.starten();
  importiere(app, "a.pdf", PDF);
  std::string vorher = sichern(app, (t.pfad / "erste.zelto-sicherung").string())["pfad"];
  app.SetzeTauschStoerung([&](const std::string&, const std::string&) -> Ergebnis<> {
    EXPECT_TRUE(app.stand()->db->DB->Exec("PRAGMA query_only = ON"));
    return {};
  });
  plattform::SkriptDialoge d({(t.pfad / "zweite.zelto-sicherung").string()});
  app.SetzeDialoge(&d);
  auto r = rufe(app, "SicherungErstellen", Json::array({PW}));
  app.SetzeDialoge(nullptr);
  app.SetzeTauschStoerung(nullptr);
  ASSERT_TRUE(app.stand()->db->DB->Exec("PRAGMA query_only = OFF"));
  ASSERT_FALSE(r);
  // The cause (here a database that takes no writes) is told first, this
  // sentence beside it.
  EXPECT_NE(r.error().Text().find("Die Sicherung wurde wieder entfernt, weil sie sich nicht im Protokoll vermerken "
                                  "ließ"),
            std::string::npos)
      << r.error().Text();
  EXPECT_FALSE(fs::exists(t.pfad / "zweite.zelto-sicherung"));
  EXPECT_FALSE(fs::exists(t.pfad / "zweite.zelto-sicherung.teil"));
  EXPECT_EQ(rufe(app, "SicherungStand")->at("datei"), vorher);
  EXPECT_EQ(protokollVon(app, "sicherung_erstellt").size(), 1u);  // the first backup's entry only
}

// Runs only as the child of the test below: restores the backup it is given
// into the data area of its environment and is killed after the given
// number of renames (or once the backup's files are in place).
TEST(WiederherstellungAbbruch, Kind) {
  const char* sicherung = std::getenv("ZELTO_ABBRUCH_SICHERUNG");
  const char* nach = std::getenv("ZELTO_ABBRUCH_NACH");
  if (!sicherung || !nach) GTEST_SKIP() << "nur als Kindprozess von AbgebrocheneWiederherstellung";
  App app;
  app.starten();
  int grenze = std::atoi(nach), zug = 0;
  app.SetzeTauschStoerung([&](const std::string&, const std::string&) -> Ergebnis<> {
    if (zug++ == grenze) ::raise(SIGKILL);
    return {};
  });
  if (const char* schritt = std::getenv("ZELTO_ABBRUCH_SCHRITT")) {
    app.SetzeSchrittHaken([s = std::string(schritt)](const std::string& n) {
      if (n == s) ::raise(SIGKILL);
    });
  } else {
    app.SetzeWiederherstellungsHaken([] { ::raise(SIGKILL); });
  }
  (void)app.SicherungWiederherstellen(sicherung, PW, true);
  _exit(3);
}

// A restore killed (SIGKILL) after each of its renames: the next start
// returns to the previous data, or finishes the restore once the backup's
// files were all in place, says which, and leaves no unpack folder behind.
TEST_F(SicherungApp, AbgebrocheneWiederherstellung) {
  std::string sicherung;
  {
    App app;
    app.starten();
    importiere(app, "a.pdf", PDF);
    sicherung = sichern(app, (t.pfad / "eins.zelto-sicherung").string())["pfad"];
  }
  for (int nach = 0;; ++nach) {
    SCOPED_TRACE(nach);
    fs::path lokal = t.pfad / ("lauf" + std::to_string(nach));
    setenv("LOCALAPPDATA", lokal.c_str(), 1);
    int umbenennungen = 2;  // the backup's database and archive move in
    fs::path bisher;
    {
      App app;
      app.starten();
      importiere(app, "b.pdf", PDF + "b");
      importiere(app, "c.pdf", PDF + "c");
      bisher = app.stand()->orte.Daten;
    }
    // What goes aside: the entries of the closed data area.
    for (const char* n : {"zelto.db", "zelto.db-wal", "zelto.db-shm", "archiv"})
      if (fs::exists(bisher / n)) ++umbenennungen;
    pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
      setenv("ZELTO_ABBRUCH_SICHERUNG", sicherung.c_str(), 1);
      setenv("ZELTO_ABBRUCH_NACH", std::to_string(nach).c_str(), 1);
      execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=WiederherstellungAbbruch.Kind", nullptr);
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    App app;
    app.starten();
    ASSERT_TRUE(app.stand()->db) << app.Status().dump();
    const bool fertig = nach >= umbenennungen;
    EXPECT_EQ(anzahl(app, "vorgang"), fertig ? 1 : 2);
    Json w = app.Status()["wiederaufnahme"];
    std::string text = w.value("wiederherstellung", "");
    EXPECT_TRUE(text.starts_with(fertig ? "Eine unterbrochene Wiederherstellung wurde abgeschlossen: "
                                        : "Eine unterbrochene Wiederherstellung wurde rückgängig gemacht: "))
        << text;
    EXPECT_EQ(w["archivVerwaist"], 0);
    auto arch = rufe(app, "ArchivPruefen");
    ASSERT_TRUE(arch) << arch.error().Text();
    EXPECT_TRUE((*arch)["abweichungen"].empty()) << arch->dump();
    intakt(app);
    EXPECT_EQ(protokollVon(app, "sicherung_wiederhergestellt").size(), fertig ? 1u : 0u);
    fs::path daten = app.stand()->orte.Daten;
    EXPECT_FALSE(fs::exists(daten / "zelto.wiederherstellung"));
    for (auto& e : fs::directory_iterator(daten.parent_path()))
      EXPECT_FALSE(e.path().filename().string().starts_with("Zelto-wiederherstellung-")) << e.path();
    // The next start has nothing more to say.
    app.beenden();
    App danach;
    danach.starten();
    EXPECT_FALSE(danach.Status()["wiederaufnahme"].contains("wiederherstellung"));
    danach.beenden();
    hilfeLoeschen(lokal);
    if (fertig) break;
    ASSERT_LT(nach, 10);
  }
}

// A reset races writes: imports from another thread, and a send, which
// holds the data lock for its whole run. Every write that reported success
// is still there afterwards (the reset keeps the history here), and no send
// gets the lock while the reset runs.
TEST_F(SicherungApp, ZuruecksetzenVerliertKeineGleichzeitigenSchreibvorgaenge) {
  App app;
  app.starten();
  resetPasswort(app);
  importiere(app, "a.pdf", PDF);
  std::atomic<bool> ende{false};
  std::atomic<int> zurueckgesetzt{0};
  std::vector<int64_t> importiert;
  int64_t gesendet = 0;
  std::thread schreiber([&] {
    for (int i = 0; !ende.load(); ++i) {
      fs::path p = t.pfad / "ein" / Format("x%d.pdf", i);
      schreiben(p, PDF + std::to_string(i));
      auto m = app.importieren({p.string()});
      if (m[0].OK && m[0].Neu) importiert.push_back(m[0].VorgangID);
      // What a send writes, under the lock it holds.
      auto sperre = app.datenSperreVersuchen();
      if (sperre.owns_lock()) {
        Stand s = app.stand();
        if (s->db) {
          protokoll::Eintrag e;
          e.Aktion = "versand_gestartet";
          e.Objekt = "system";
          e.Ergebnis = "ok";
          e.Details = JsonSortiert{{"lauf", zurueckgesetzt.load()}};
          if (protokoll::Schreiben(*s->db->DB, zeit::Jetzt(), e)) ++gesendet;
        }
      }
    }
  });
  for (int versuch = 0; zurueckgesetzt.load() < 3 && versuch < 60; ++versuch) {
    auto r = rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"einstellungen", true}}}));
    EXPECT_TRUE(r || r.error().Text().starts_with("Gerade läuft")) << (r ? "" : r.error().Text());
    if (r) ++zurueckgesetzt;
  }
  ende = true;
  schreiber.join();
  EXPECT_GT(zurueckgesetzt.load(), 0);
  ASSERT_TRUE(app.stand()->db);
  for (int64_t id : importiert) EXPECT_TRUE(rufe(app, "VorgangLaden", Json::array({id}))) << "Vorgang " << id;
  EXPECT_EQ(app.stand()->db->DB->QueryRow("SELECT count(*) FROM protokoll WHERE aktion = 'versand_gestartet'")
                .value()
                ->Ganz(0),
            gesendet);
  EXPECT_TRUE((*rufe(app, "ArchivPruefen"))["abweichungen"].empty());
  intakt(app);
}

// While the data area is exchanged (a restore, a reset) no change is taken
// that the next moment would undo: a release, an output, a save and an import
// through the page are refused with the reason, the watched folder leaves its
// files; afterwards everything goes through again.
TEST_F(SicherungApp, AustauschNimmtKeineAenderungAn) {
  App app;
  app.starten();
  resetPasswort(app);
  importiere(app, "a.pdf", PDF);
  std::string s = sichern(app, (t.pfad / "s.zelto-sicherung").string())["pfad"];
  const fs::path eingang = t.pfad / "eingang";
  // A whole PDF, as the watched folder takes it.
  schreiben(eingang / "neu.pdf",
            pdfwerk::test::PDF({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"}));
  altern(eingang / "neu.pdf");
  std::vector<std::pair<std::string, Ergebnis<Json>>> waehrend;
  app.SetzeSchrittHaken([&](const std::string& schritt) {
    if (schritt != "wiederherstellung_protokolliert" && schritt != "zuruecksetzen_protokolliert") return;
    for (const auto& [name, args] :
         std::vector<std::pair<std::string, Json>>{{"Freigeben", Json::array({1, 1})},
                                                   {"Ausgeben", Json::array({1})},
                                                   {"FirmaSpeichern", Json::array({Json::object()})},
                                                   {"PDFImportieren", Json::array()},
                                                   {"MandantWechseln", Json::array({1})},
                                                   {"SicherungWiederherstellen", Json::array({s, PW, false})}})
      waehrend.emplace_back(name, rufe(app, name, args));
    for (int i = 0; i < 2; ++i) app.ordnerEinlesen(eingang.string());
  });
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, Json>>{{"SicherungWiederherstellen", Json::array({s, PW, false})},
                                                 {"Zuruecksetzen",
                                                  Json::array({"Hersteller-1", Json{{"einstellungen", true}}})}}) {
    SCOPED_TRACE(name);
    waehrend.clear();
    auto r = rufe(app, name, args);
    ASSERT_TRUE(r) << r.error().Text();
    ASSERT_EQ(waehrend.size(), 6u);
    for (const auto& [methode, w] : waehrend) {
      ASSERT_FALSE(w) << methode;
      EXPECT_TRUE(w.error().Text().starts_with("Gerade wird der Datenbereich ausgetauscht")) << w.error().Text();
      EXPECT_NE(w.error().Text().find("wiederholen"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(eingang / "neu.pdf"));
    EXPECT_EQ(anzahl(app, "vorgang"), 1);
  }
  app.SetzeSchrittHaken(nullptr);
  auto danach = rufe(app, "PDFImportieren");
  ASSERT_FALSE(danach);
  EXPECT_FALSE(danach.error().Text().starts_with("Gerade wird")) << danach.error().Text();
  for (int i = 0; i < 2; ++i) app.ordnerEinlesen(eingang.string());
  EXPECT_FALSE(fs::exists(eingang / "neu.pdf"));
  EXPECT_EQ(anzahl(app, "vorgang"), 2);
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
  EXPECT_TRUE(r.error().Text().starts_with("Das Zurücksetzen wurde abgebrochen: Die neue Datenbank ließ sich nicht "
                                           "öffnen. Der bisherige Stand gilt weiter.\n\nDetails: Zurücksetzen: neue "
                                           "Datenbank lässt sich nicht öffnen: "))
      << r.error().Text();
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

// A restore or backup under way refuses every other backup, restore, export
// and reset at once with one sentence, and changes nothing; the first one
// ends whole.
TEST_F(SicherungApp, EinDatenbereichsvorgangZurZeit) {
  const std::string belegt =
      "Eine Datensicherung oder Wiederherstellung läuft bereits. Bitte warten, bis sie abgeschlossen ist.";
  for (const std::string erster : {"SicherungWiederherstellen", "SicherungErstellen"}) {
    SCOPED_TRACE(erster);
    App app;
    app.starten();
    resetPasswort(app);
    importiere(app, "a.pdf", PDF);
    std::string s = sichern(app, (t.pfad / (erster + ".zelto-sicherung")).string())["pfad"];
    importiere(app, "b.pdf", PDF + "b");
    // The first one stops at its first file move until the others were tried.
    std::mutex m;
    std::condition_variable cv;
    bool steht = false, weiter = false;
    app.SetzeTauschStoerung([&](const std::string&, const std::string&) -> Ergebnis<> {
      std::unique_lock<std::mutex> l(m);
      if (!steht) {
        steht = true;
        cv.notify_all();
        cv.wait(l, [&] { return weiter; });
      }
      return {};
    });
    Ergebnis<Json> ergebnis = Json();
    std::thread lauf([&] {
      ergebnis = erster == "SicherungWiederherstellen"
                     ? app.SicherungWiederherstellen(s, PW, false)
                     : app.sicherungErstellenNach((t.pfad / "zweite.zelto-sicherung").string(), PW);
    });
    {
      std::unique_lock<std::mutex> l(m);
      ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return steht; }));
    }
    plattform::SkriptDialoge d({(t.pfad / "x.zelto-sicherung").string(), (t.pfad / "x.zip").string()});
    app.SetzeDialoge(&d);
    std::vector<Ergebnis<Json>> andere = {
        rufe(app, "SicherungWiederherstellen", Json::array({s, PW, false})),
        rufe(app, "SicherungErstellen", Json::array({PW})),
        rufe(app, "ExportErstellen"),
        rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"einstellungen", true}}})),
    };
    for (size_t i = 0; i < andere.size(); ++i) {
      ASSERT_FALSE(andere[i]) << i;
      EXPECT_EQ(andere[i].error().Text(), belegt) << i;
    }
    EXPECT_FALSE(fs::exists(t.pfad / "x.zelto-sicherung"));
    EXPECT_FALSE(fs::exists(t.pfad / "x.zip"));
    {
      std::lock_guard<std::mutex> l(m);
      weiter = true;
    }
    cv.notify_all();
    lauf.join();
    app.SetzeDialoge(nullptr);
    ASSERT_TRUE(ergebnis) << ergebnis.error().Text();
    ASSERT_TRUE(app.stand()->db);
    EXPECT_EQ(anzahl(app, "vorgang"), erster == "SicherungWiederherstellen" ? 1 : 2);
    EXPECT_TRUE((*rufe(app, "ArchivPruefen"))["abweichungen"].empty());
    intakt(app);
    EXPECT_TRUE(nebenDaten(app, "Zelto-wiederherstellung-").empty());
    // Free again afterwards.
    app.SetzeTauschStoerung(nullptr);
    EXPECT_TRUE(app.sicherungErstellenNach((t.pfad / "danach.zelto-sicherung").string(), PW));
    app.beenden();
    hilfeLoeschen(t.pfad / "lokal");
  }
}

// Every run has folders of its own, created exclusively, even within one
// second.
TEST_F(SicherungApp, ArbeitsordnerJeLauf) {
  fs::create_directories(t.pfad / "eltern");
  std::set<std::string> namen;
  for (int i = 0; i < 20; ++i) {
    auto o = hilfe::ordnerEinmalig(t.pfad / "eltern", "Zelto-wiederherstellung-");
    ASSERT_TRUE(o) << o.error().Text();
    EXPECT_TRUE(namen.insert(o->string()).second);
    EXPECT_EQ(fs::status(*o).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

// Runs only as the child of the test below: resets the areas it is given in
// the data area of its environment and is killed before the given file move
// or at the given step.
TEST(ZuruecksetzenAbbruch, Kind) {
  const char* bereiche = std::getenv("ZELTO_ABBRUCH_BEREICHE");
  if (!bereiche) GTEST_SKIP() << "nur als Kindprozess von AbgebrochenesZuruecksetzen";
  App app;
  app.starten();
  resetPasswortSetzen(app);
  int grenze = std::atoi(std::getenv("ZELTO_ABBRUCH_NACH") ? std::getenv("ZELTO_ABBRUCH_NACH") : "-1"), zug = 0;
  app.SetzeTauschStoerung([&](const std::string&, const std::string&) -> Ergebnis<> {
    if (zug++ == grenze) ::raise(SIGKILL);
    return {};
  });
  std::string schritt = std::getenv("ZELTO_ABBRUCH_SCHRITT") ? std::getenv("ZELTO_ABBRUCH_SCHRITT") : "";
  app.SetzeSchrittHaken([&](const std::string& n) {
    if (n == schritt) ::raise(SIGKILL);
  });
  auto r = app.Zuruecksetzen("Hersteller-1", *JsonLesen(bereiche));
  _exit(r ? 4 : 3);
}

// A reset killed (SIGKILL) before each of its file moves and after each of
// its records: the next start has the previous data back or the reset
// finished, says which, writes the audit entry once and leaves no working
// folder behind.
TEST_F(SicherungApp, AbgebrochenesZuruecksetzen) {
  struct Fall {
    Json bereiche;
    int64_t vorgaengeNeu;
  };
  for (const Fall& fall : {Fall{Json{{"einstellungen", true}}, 2},
                           Fall{Json{{"stammdaten", true}, {"verlauf", true}}, 0}}) {
    // Moves first, then the steps after the last move.
    std::vector<std::string> schritte = {"", "zuruecksetzen_eingesetzt", "zuruecksetzen_protokolliert"};
    bool zuegeVorbei = false;
    for (int lauf = 0; lauf < 12; ++lauf) {
      std::string schritt = zuegeVorbei ? schritte[static_cast<size_t>(lauf) % 3] : "";
      SCOPED_TRACE(fall.bereiche.dump() + " Lauf " + std::to_string(lauf) + " " + schritt);
      fs::path lokal = t.pfad / ("lauf" + std::to_string(lauf));
      setenv("LOCALAPPDATA", lokal.c_str(), 1);
      int64_t protokollVorher = 0, einstellungenVorher = 0;
      {
        App app;
        app.starten();
        importiere(app, "b.pdf", PDF + "b");
        importiere(app, "c.pdf", PDF + "c");
        ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Firma"}}})));
        protokollVorher = anzahl(app, "protokoll");
        einstellungenVorher = anzahl(app, "einstellung");
      }
      int status = kindLaufen("ZuruecksetzenAbbruch.Kind",
                              {{"ZELTO_ABBRUCH_BEREICHE", fall.bereiche.dump()},
                               {"ZELTO_ABBRUCH_NACH", zuegeVorbei ? "-1" : std::to_string(lauf)},
                               {"ZELTO_ABBRUCH_SCHRITT", schritt}});
      if (!zuegeVorbei && WIFEXITED(status) && WEXITSTATUS(status) == 4) {
        // Every move had its kill: from here on the steps after them.
        zuegeVorbei = true;
        lauf = 0;
        hilfeLoeschen(lokal);
        continue;
      }
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

      App app;
      app.starten();
      ASSERT_TRUE(app.stand()->db) << app.Status().dump();
      const bool fertig = zuegeVorbei;
      EXPECT_EQ(anzahl(app, "vorgang"), fertig ? fall.vorgaengeNeu : 2);
      EXPECT_EQ(anzahl(app, "einstellung") == einstellungenVorher, !(fertig && fall.bereiche.contains("einstellungen")));
      std::string text = app.Status()["wiederaufnahme"].value("zuruecksetzen", "");
      EXPECT_TRUE(text.starts_with(fertig ? "Ein unterbrochenes Zurücksetzen wurde abgeschlossen: "
                                          : "Ein unterbrochenes Zurücksetzen wurde rückgängig gemacht: "))
          << text;
      EXPECT_EQ(protokollVon(app, "daten_zurueckgesetzt").size(), fertig ? 1u : 0u);
      EXPECT_EQ(protokollVon(app, "zuruecksetzen_rueckgaengig").size(), fertig ? 0u : 1u);
      if (!fertig) {
        EXPECT_EQ(anzahl(app, "protokoll"), protokollVorher + 1);
      }
      if (fertig) {
        auto e = protokollVon(app, "daten_zurueckgesetzt")[0].Details["entfernt"];
        EXPECT_EQ(e["vorgaenge"], 2 - fall.vorgaengeNeu) << e.dump();
        EXPECT_GE(e["protokoll"].get<int64_t>(), 0) << e.dump();
      }
      auto arch = rufe(app, "ArchivPruefen");
      ASSERT_TRUE(arch) << arch.error().Text();
      EXPECT_TRUE((*arch)["abweichungen"].empty()) << arch->dump();
      intakt(app);
      EXPECT_FALSE(fs::exists(fs::path(app.stand()->orte.Daten) / "zelto.zuruecksetzen"));
      EXPECT_TRUE(nebenDaten(app, "Zelto-zuruecksetzen-").empty());
      app.beenden();
      App danach;
      danach.starten();
      EXPECT_FALSE(danach.Status()["wiederaufnahme"].contains("zuruecksetzen"));
      EXPECT_EQ(protokollVon(danach, "daten_zurueckgesetzt").size(), fertig ? 1u : 0u);
      danach.beenden();
      hilfeLoeschen(lokal);
      if (schritt == "zuruecksetzen_protokolliert") break;
    }
    ASSERT_TRUE(zuegeVorbei);
  }
}

// A restore that ended, but whose answer may never have reached the page (the
// program was killed right after): the next start says once that it ended
// and where the previous data lie, and removes an empty folder for previous
// data that an early kill left.
TEST_F(SicherungApp, BeendeteWiederherstellungWirdBeimNaechstenStartGenannt) {
  std::string sicherung, vorher;
  fs::path leer;
  {
    App app;
    app.starten();
    importiere(app, "a.pdf", PDF);
    sicherung = sichern(app, (t.pfad / "eins.zelto-sicherung").string())["pfad"];
    auto r = app.SicherungWiederherstellen(sicherung, PW, true);
    ASSERT_TRUE(r) << r.error().Text();
    vorher = (*r)["vorherOrdner"];
    leer = fs::path(app.stand()->orte.Daten).parent_path() / "Zelto-vor-Wiederherstellung-2026-01-01_000000-abcdef";
    fs::create_directory(leer);
  }
  {
    App app;
    app.starten();
    std::string text = app.Status()["wiederaufnahme"].value("wiederherstellung", "");
    EXPECT_TRUE(text.starts_with("Die letzte Wiederherstellung (Sicherung vom ")) << text;
    EXPECT_NE(text.find(vorher), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(vorher));
    EXPECT_FALSE(fs::exists(leer));
    EXPECT_EQ(protokollVon(app, "sicherung_wiederhergestellt").size(), 1u);
  }
  App danach;
  danach.starten();
  EXPECT_FALSE(danach.Status()["wiederaufnahme"].contains("wiederherstellung"));
}

// A restore killed once its audit entries are committed, before its record
// goes: the next start finishes it without writing them again.
TEST_F(SicherungApp, WiederherstellungNachDemProtokollAbgebrochen) {
  std::string sicherung;
  {
    App app;
    app.starten();
    importiere(app, "a.pdf", PDF);
    sicherung = sichern(app, (t.pfad / "eins.zelto-sicherung").string())["pfad"];
    importiere(app, "b.pdf", PDF + "b");
  }
  int status = kindLaufen("WiederherstellungAbbruch.Kind", {{"ZELTO_ABBRUCH_SICHERUNG", sicherung},
                                                            {"ZELTO_ABBRUCH_NACH", "-1"},
                                                            {"ZELTO_ABBRUCH_SCHRITT", "wiederherstellung_protokolliert"}});
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  App app;
  app.starten();
  ASSERT_TRUE(app.stand()->db);
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  EXPECT_TRUE(app.Status()["wiederaufnahme"].value("wiederherstellung", "").starts_with(
      "Eine unterbrochene Wiederherstellung wurde abgeschlossen: "));
  EXPECT_EQ(protokollVon(app, "sicherung_wiederhergestellt").size(), 1u);
  EXPECT_EQ(protokollVon(app, "sicherung_erstellt").size(), 1u);
  intakt(app);
}

// The counts of a reset are those of the old database before and of the
// rebuilt one before it takes writes: what the start of the new database
// writes itself (a clean-up note) and imports racing the reset do not count.
TEST_F(SicherungApp, ZuruecksetzenZaehltGeschlosseneStaende) {
  App app;
  app.starten();
  resetPasswort(app);
  importiere(app, "a.pdf", PDF);
  ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Firma"}}})));
  int64_t einstellungen = (*rufe(app, "ZuruecksetzenUmfang"))["einstellungen"];
  // A part file of an intake a kill left behind: the opening of the new
  // database removes it and notes that in the log.
  fs::path teil = fs::path(app.stand()->orte.Archiv) / ".aufnahme-abc123.tmp";
  schreiben(teil, "x");
  altern(teil, std::chrono::hours(1));
  std::atomic<bool> ende{false};
  std::thread schreiber([&] {
    for (int i = 0; !ende.load(); ++i) {
      fs::path p = t.pfad / "ein" / Format("r%d.pdf", i);
      schreiben(p, PDF + "r" + std::to_string(i));
      (void)app.importieren({p.string()});
    }
  });
  auto r = rufe(app, "Zuruecksetzen", Json::array({"Hersteller-1", Json{{"einstellungen", true}}}));
  ende = true;
  schreiber.join();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_FALSE(fs::exists(teil));
  Json soll{{"partner", 0}, {"einstellungen", einstellungen}, {"vorgaenge", 0},
            {"ausgaben", 0}, {"archivdateien", 0}, {"protokoll", 0}};
  EXPECT_EQ((*r)["entfernt"], soll);
  auto e = protokollVon(app, "daten_zurueckgesetzt");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Details["entfernt"], JsonSortiert::parse(soll.dump()));
}

// A start after a clean end does not read the whole database: a damaged
// page is found by the check of all pages once the window is usable, stands
// in the status as the sentence with the way to the backup, and a backup of
// the damaged data is refused. A sound database is reported sound.
TEST_F(SicherungApp, BeschaedigteSeiteNachDemStartGefundenUndNichtGesichert) {
  std::string datenbank;
  {
    App app;
    app.SetzeDatenbankPruefVerzoegerung(std::chrono::milliseconds(0));
    Mitschnitt m(app);
    app.starten();
    ASSERT_TRUE(m.Warten("zelto:datenbank-geprueft", 1, std::chrono::seconds(20)));
    EXPECT_EQ(app.Status()["datenbankPruefung"], "ok");
    EXPECT_EQ(app.Status()["datenbankFehler"], "");
    datenbank = app.stand()->db->Pfad;
    ASSERT_TRUE(store::InTransaktion(*app.stand()->db->DB, [](store::Transaktion& tx) -> Ergebnis<> {
      if (auto r = tx.Exec("CREATE TABLE polster (t TEXT)"); !r) return Fehlschlag(r.error());
      for (int i = 0; i < 400; ++i)
        if (auto r = tx.Exec("INSERT INTO polster VALUES (?)", std::string(300, 'x')); !r) return Fehlschlag(r.error());
      return {};
    }));
  }
  ASSERT_FALSE(fs::exists(datenbank + "-wal"));
  {
    const auto groesse = fs::file_size(datenbank);
    std::fstream f(datenbank, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(groesse - 3 * 4096));
    const std::string muell(4096, '\xA5');
    f.write(muell.data(), static_cast<std::streamsize>(muell.size()));
  }
  App app;
  app.SetzeDatenbankPruefVerzoegerung(std::chrono::milliseconds(0));
  Mitschnitt m(app);
  app.starten();
  EXPECT_EQ(app.Status()["fehler"], "");
  ASSERT_TRUE(m.Warten("zelto:datenbank-geprueft", 1, std::chrono::seconds(20)));
  auto s = app.Status();
  EXPECT_EQ(s["datenbankPruefung"], "fehler");
  const auto text = s["datenbankFehler"].get<std::string>();
  EXPECT_TRUE(text.starts_with("Die Datenbank ist beschädigt")) << text;
  EXPECT_NE(text.find("\n\nDetails: store: Prüfung: database disk image is malformed"), std::string::npos) << text;

  plattform::SkriptDialoge d({(t.pfad / "kaputt.zelto-sicherung").string()});
  app.SetzeDialoge(&d);
  auto r = rufe(app, "SicherungErstellen", Json::array({PW}));
  app.SetzeDialoge(nullptr);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("Die Datenbank ist beschädigt")) << r.error().Text();
  EXPECT_FALSE(fs::exists(t.pfad / "kaputt.zelto-sicherung"));
}

}  // namespace
}  // namespace zelto::app
