/*
 * Runs App against real databases and files in a temporary folder. Most tests start an App, call
 * its methods by name with a JSON argument array as the page would, and then check both the answer
 * and what lies on disk. Damage, locks and leftovers of a killed program are prepared from
 * outside, through the store or by writing files, before the App meets them. Where a test needs
 * several program runs, the App lives in a block of its own, and the end of the block is the clean
 * end of that run. The environment variables that decide the data root are process-wide, so these
 * tests cannot share a process in parallel.
 */
#include "app/app.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/argumente.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/testhilfe.h"

namespace zelto::app {
namespace {

namespace fs = std::filesystem;

// Every test gets its own data root and temp folder.
class AppTest : public ::testing::Test {
 protected:
  // LOCALAPPDATA decides where App puts its data root, here lokal/Zelto below the test's own
  // folder. It has to be set before starten, or the test would work on the user's real data.
  void SetUp() override {
    setenv("LOCALAPPDATA", (t.pfad / "lokal").c_str(), 1);
    // Kept for TearDown; an empty altTmp there means that TMPDIR was not set before.
    if (const char* alt = std::getenv("TMPDIR")) altTmp = alt;
    setenv("TMPDIR", t.pfad.c_str(), 1);
    wurzel = t.pfad / "lokal" / "Zelto";
  }
  void TearDown() override {
    if (altTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", altTmp.c_str(), 1);
  }
  std::string altTmp;
  // Rufe answers in two layers: the outer one is empty when the name is unknown, the inner one is
  // the method's own result. This helper folds both into one, so tests that must tell them apart
  // call Rufe directly.
  Ergebnis<Json> rufe(App& app, const std::string& name, Json args = Json::array()) {
    auto r = app.Rufe(name, args);
    if (!r) return Fehlschlag("unbekannte Methode " + name);
    return *r;
  }
  // Reads the log over a connection of its own, independent of App. The list comes newest first
  // and is turned round here, so expectations can be written in the order of events.
  std::vector<std::string> aktionen(const fs::path& db) {
    auto d = *store::Verbinden(db.string());
    std::vector<std::string> aus;
    auto liste = protokoll::Liste(*d, "", 0, 0, 0);
    for (const auto& e : *liste) aus.insert(aus.begin(), e.Aktion);
    return aus;
  }

  store::test::TempOrdner t;
  fs::path wurzel;
};

// Before starten there is no data area: methods that need one answer ErrNichtBereit, while Status
// still answers, with schema version 0.
TEST_F(AppTest, OhneStartKeineDatenbank) {
  App app;
  auto s = app.Status();
  EXPECT_EQ(s["produkt"], "Zelto");
  EXPECT_EQ(s["schemaversion"], 0);
  EXPECT_EQ(s["fehler"], "");
  for (const char* m : {"ProtokollListe", "ProtokollPruefen", "ArchivPruefen", "EinstellungenLaden"}) {
    auto r = rufe(app, m);
    ASSERT_FALSE(r) << m;
    EXPECT_TRUE(r.error().Ist(ErrNichtBereit)) << m;
  }
  EXPECT_TRUE(rufe(app, "Mandanten").error().Ist(ErrNichtBereit));
  // An unknown name gives the empty outer result, not an error such as ErrNichtBereit.
  EXPECT_FALSE(app.Rufe("GibtEsNicht", Json::array()));
  EXPECT_TRUE(rufe(app, "PDFImportieren").error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "SignaturStand").error().Ist(ErrNichtBereit));
  // Without a root data folder there is no installation store.
  EXPECT_EQ(rufe(app, "OnlineStandLaden").error().Text(), "Online-Einstellungen nicht verfügbar (Datenordner fehlt).");
}

// A value nested 50,000 levels deep has to be refused before anything walks it recursively, since
// that could exhaust the stack.
TEST_F(AppTest, TiefVerschachtelteArgumenteOhneAbsturz) {
  App app;
  app.starten();
  // Built in place: a copy of such a value would itself recurse 50,000 times.
  Json argumente = Json::array();
  Json* spitze = &argumente.emplace_back(Json::object());
  // Indexing a null value turns it into an object and adds a null member, so each round goes one
  // level deeper and spitze points at the new innermost value.
  for (int i = 0; i < 50'000; ++i) spitze = &(*spitze)["a"];
  // Status is in the list although it needs no arguments: the depth is checked ahead of the single
  // method.
  for (const char* m : {"FirmaSpeichern", "ImportEinstellungSpeichern", "AusgabeEinstellungSpeichern", "Status"}) {
    auto r = app.Rufe(m, argumente);
    ASSERT_TRUE(r) << m;
    ASSERT_FALSE(*r) << m;
    EXPECT_TRUE(r->error().Ist(ErrJsonZuTief)) << m << ": " << r->error().Text();
  }
  // The refused calls must leave the App usable.
  auto status = app.Rufe("Status", Json::array());
  ASSERT_TRUE(status && *status);
  EXPECT_EQ((**status)["produkt"], "Zelto");
}

// Follows one data root from the first start through creating a second tenant and switching to it,
// then checks the logs and the tenant directory on disk.
TEST_F(AppTest, StartMandantAnlegenUndWechseln) {
  App app;
  app.starten();
  auto s = app.Status();
  EXPECT_EQ(s["fehler"], "");
  // The current schema version. A new migration has to raise this number here, after the switch
  // below and in the Austausch test.
  EXPECT_EQ(s["schemaversion"], 12);
  EXPECT_EQ(s["datenordner"], wurzel.string());
  EXPECT_EQ(s["mandant"], "Mandant 1");
  EXPECT_EQ(s["mandantId"], 1);
  struct stat st {};
  ASSERT_EQ(stat(wurzel.c_str(), &st), 0);
  // The data root is open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Blanks at the ends go and runs inside shrink to one, giving "Firma Zwei". Creating a tenant
  // does not switch to it: "aktiv" stays 1.
  auto angelegt = rufe(app, "MandantAnlegen", Json::array({"  Firma   Zwei "}));
  ASSERT_TRUE(angelegt) << angelegt.error().Text();
  EXPECT_EQ((*angelegt)["aktiv"], 1);
  ASSERT_EQ((*angelegt)["liste"].size(), 2u);
  EXPECT_EQ((*angelegt)["liste"][1]["name"], "Firma Zwei");
  EXPECT_TRUE(fs::is_directory(wurzel / "mandanten" / "2" / "archiv"));
  // Names are compared without regard to letter case.
  EXPECT_EQ(rufe(app, "MandantAnlegen", Json::array({"firma zwei"})).error().Text(),
            "Ein Mandant mit diesem Namen existiert bereits.");

  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({2})));
  s = app.Status();
  EXPECT_EQ(s["mandantId"], 2);
  EXPECT_EQ(s["mandant"], "Firma Zwei");
  EXPECT_EQ(s["schemaversion"], 12);
  EXPECT_EQ(s["datenbank"], (wurzel / "mandanten" / "2" / "zelto.db").string());
  EXPECT_EQ(rufe(app, "MandantWechseln", Json::array({9})).error().Text(), "Mandant nicht gefunden.");
  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({2}))) << "switching to the active tenant does nothing";
  app.beenden();

  // Each tenant logs into its own database: the first records the creation and the leaving, the
  // second its opening. The refused switch to 9 and the repeated switch to 2 have left no entry,
  // which the exact lists prove.
  EXPECT_EQ(aktionen(wurzel / "zelto.db"), (std::vector<std::string>{"mandant_angelegt", "mandant_verlassen"}));
  EXPECT_EQ(aktionen(wurzel / "mandanten" / "2" / "zelto.db"), std::vector<std::string>{"mandant_geoeffnet"});
  // The choice is also on disk, so the next start opens tenant 2.
  auto verz = *mandant::Laden(wurzel.string());
  EXPECT_EQ(verz.aktiv, 2);
}

// A database of an older schema that holds data is not migrated on start: App reports that a
// backup is needed and leaves the data area closed.
TEST_F(AppTest, DatenbankWartetAufSicherung) {
  fs::create_directories(wurzel);
  ASSERT_TRUE(store::test::BisVersion((wurzel / "zelto.db").string(), 8));
  {
    auto d = *store::Verbinden((wurzel / "zelto.db").string());
    ASSERT_TRUE(d->Exec("INSERT INTO einstellung VALUES ('firma', '{}', 't')"));
  }
  App app;
  app.starten();
  auto s = app.Status();
  EXPECT_TRUE(s["sicherungErforderlich"].get<bool>());
  // Version 0 says that no database is open; the file itself stands at 8.
  EXPECT_EQ(s["schemaversion"], 0);
  EXPECT_TRUE(s["fehler"].get<std::string>().starts_with(
      "store: vor der Aktualisierung der Datenbank ist eine Sicherung erforderlich"));
  EXPECT_TRUE(rufe(app, "EinstellungenLaden").error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "Mandanten")) << "tenant methods need only the data root";
}

// A tenant directory that is not valid JSON stops the start with an error in the status. Only the
// beginning of the text is compared, as the parser's words follow it.
TEST_F(AppTest, BeschaedigtesVerzeichnis) {
  fs::create_directories(wurzel);
  std::ofstream(wurzel / "mandanten.json") << "{kaputt";
  App app;
  app.starten();
  auto s = app.Status();
  EXPECT_TRUE(s["fehler"].get<std::string>().starts_with("Mandantenverzeichnis beschädigt: "));
  EXPECT_EQ(s["mandanten"], 0);
}

// Prepares the three kinds of leftovers a killed program can leave (a mail still being sent,
// temporary output copies, an archive file without an entry) and checks that the next start clears
// or reports each of them once.
TEST_F(AppTest, WiederaufnahmeNachAbbruch) {
  fs::create_directories(wurzel / "archiv");
  fs::create_directories(t.pfad / "ausgabe");
  {
    // The store lives in this block so that it is closed before App opens the same file, and
    // before the log file is written below: a clean close could remove that again.
    auto st = *store::Oeffnen((wurzel / "zelto.db").string());
    auto db = st->DB;
    // The printf yields 64 digits, the length of a SHA-256 in hex.
    ASSERT_TRUE(db->Exec("INSERT INTO archiv_datei VALUES (1, printf('%064d', 1), 1, 'm.eml', 'message/rfc822', "
                         "'aa/m.eml', 't')"));
    ASSERT_TRUE(db->Exec("INSERT INTO vorgang (id, original_id, angelegt, geaendert) VALUES (1, 1, 't', 't')"));
    // The status 'laeuft' is what matters: after a restart nobody can tell whether this mail went
    // out, so it is counted under "versandUnklar".
    ASSERT_TRUE(db->Exec("INSERT INTO versand (vorgang_id, gestartet, status, absender, an, betreff, text, anlagen, "
                         "nachricht_id, message_id, server, programmversion) VALUES (1, 't', 'laeuft', 'a@b.de', "
                         "'[]', 'B', 'T', '[]', 1, 'm', 's', 'p')"));
    // Tells App which folder to search for temporary copies.
    ASSERT_TRUE(db->Exec("INSERT INTO einstellung VALUES ('ausgabe', json_object('ordner', ?), 't')",
                         (t.pfad / "ausgabe").string()));
  }
  // A copy a killed writer left (however young) goes; one a writer still
  // holds stays, and so does every other file.
  std::ofstream(t.pfad / "ausgabe" / ".zelto-a.tmp") << "x";
  std::ofstream(t.pfad / "ausgabe" / ".zelto-b.tmp") << "x";
  std::ofstream(t.pfad / "ausgabe" / "rechnung.pdf") << "x";
  int schreiber = ::open((t.pfad / "ausgabe" / ".zelto-b.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  // A flock belongs to the open file description, so App's own attempt on the same file is refused
  // even though it runs in the same process.
  ASSERT_EQ(::flock(schreiber, LOCK_EX), 0);
  // An intake killed between placing its file and its commit: the killed
  // program left its write-ahead log.
  std::ofstream(wurzel / "archiv" / "bb.xml") << "<a/>";
  // The presence of this file marks the unclean end. Its eleven bytes are too short for a header
  // of SQLite's write-ahead log, so no content is replayed from it.
  std::ofstream(wurzel / "zelto.db-wal") << "abgebrochen";

  {
    App app;
    app.starten();
    auto w = app.Status()["wiederaufnahme"];
    EXPECT_EQ(w["versandUnklar"], 1);
    // Only .zelto-a.tmp counts; .zelto-b.tmp is locked and rechnung.pdf is no temporary copy.
    EXPECT_EQ(w["ausgabeTemp"], 1);
    EXPECT_EQ(w["archivVerwaist"], 1);
    EXPECT_FALSE(fs::exists(t.pfad / "ausgabe" / ".zelto-a.tmp"));
    EXPECT_TRUE(fs::exists(t.pfad / "ausgabe" / ".zelto-b.tmp"));
    EXPECT_TRUE(fs::exists(t.pfad / "ausgabe" / "rechnung.pdf"));
    // The orphan is moved, not deleted, so that nothing received is lost.
    EXPECT_TRUE(fs::exists(wurzel / "archiv-beiseite" / "bb.xml"));
    auto liste = *rufe(app, "ProtokollListe", Json::array({"system", 0}));
    ASSERT_FALSE(liste.empty());
    // The newest entry comes first, and the summary is written after the single steps.
    EXPECT_EQ(liste[0]["aktion"], "wiederaufnahme");
    EXPECT_EQ(liste[0]["details"]["versandUngeklaert"], 1);
    EXPECT_EQ(liste[0]["details"]["ausgabeTempEntfernt"], 1);
    EXPECT_EQ(liste[0]["details"]["archivBeiseite"], Json::array({"bb.xml"}));
    app.beenden();
  }
  ::close(schreiber);
  // The next start: the set-aside file is not named again; the copy whose
  // writer is gone now goes.
  App app;
  app.starten();
  auto w = app.Status()["wiederaufnahme"];
  EXPECT_EQ(w["archivVerwaist"], 0);
  EXPECT_EQ(w["ausgabeTemp"], 1);
  auto liste = *rufe(app, "ProtokollListe", Json::array({"", 0}));
  // Counts over both starts: the comparison adds 1 per matching entry, and exactly one may exist
  // because the second start found nothing new.
  int beiseite = 0;
  for (const auto& e : liste) beiseite += e["aktion"] == "archiv_beiseitegelegt";
  EXPECT_EQ(beiseite, 1);
}

// A start after a clean end does not walk the archive folder (it would read
// every file's entry): a file without one stays where it is until an
// unclean end; then it is set aside.
TEST_F(AppTest, ArchivOrdnerNurNachAbbruchDurchlaufen) {
  {
    // Leaving the block destroys the App, which is the clean end this test depends on.
    App app;
    app.starten();
    // Without an open database the clean end would prove nothing.
    ASSERT_TRUE(app.stand()->db);
  }
  fs::create_directories(wurzel / "archiv" / "cc");
  std::ofstream(wurzel / "archiv" / "cc" / "ohne-eintrag.pdf") << "%PDF-1.4";
  {
    App app;
    app.starten();
    EXPECT_EQ(app.Status()["wiederaufnahme"]["archivVerwaist"], 0);
    EXPECT_TRUE(fs::exists(wurzel / "archiv" / "cc" / "ohne-eintrag.pdf"));
  }
  // Written by hand to imitate a killed program; the next start then walks the folder.
  std::ofstream(wurzel / "zelto.db-wal") << "abgebrochen";
  App app;
  app.starten();
  EXPECT_EQ(app.Status()["wiederaufnahme"]["archivVerwaist"], 1);
  // The subfolder cc is kept in the set-aside folder, so the file's origin remains visible.
  EXPECT_TRUE(fs::exists(wurzel / "archiv-beiseite" / "cc" / "ohne-eintrag.pdf"));
  EXPECT_FALSE(fs::exists(wurzel / "archiv" / "cc" / "ohne-eintrag.pdf"));
}

// With nothing to recover the counts are all zero and the log stays empty: a recovery entry is
// written only when something was found.
TEST_F(AppTest, SauberesDatengebietOhneEintrag) {
  App app;
  app.starten();
  EXPECT_EQ(app.Status()["wiederaufnahme"],
            Json::parse(R"({"archivTemp":0,"archivVerwaist":0,"ausgabeTemp":0,"versandUnklar":0})"));
  EXPECT_TRUE(rufe(app, "ProtokollListe", Json::array({"", 0}))->empty());
}

// The new tenant's database has to open before the old one is given up, so a failed switch changes
// neither the running App nor the directory on disk.
TEST_F(AppTest, WechselZuKaputterDatenbankLaesstAltenMandanten) {
  App app;
  app.starten();
  ASSERT_TRUE(rufe(app, "MandantAnlegen", Json::array({"Zwei"})));
  // Replaces whatever is at this path with text that SQLite does not recognise as a database.
  std::ofstream(wurzel / "mandanten" / "2" / "zelto.db") << "kein SQLite";
  auto r = rufe(app, "MandantWechseln", Json::array({2}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("Die Datenbank ist beschädigt")) << r.error().Text();
  // The German sentence comes first and the technical text follows after a blank line.
  EXPECT_NE(r.error().Text().find("\n\nDetails: store: "), std::string::npos) << r.error().Text();
  EXPECT_EQ(app.Status()["mandantId"], 1);
  EXPECT_TRUE(rufe(app, "EinstellungenLaden")) << "the previous tenant stays usable";
  // Had the directory already named tenant 2, the next start would run into the damaged database.
  EXPECT_EQ(mandant::Laden(wurzel.string())->aktiv, 1);
}

TEST_F(AppTest, FirmaBenenntUnbenanntenMandanten) {
  App app;
  app.starten();
  auto leer = rufe(app, "FirmaSpeichern", Json::array({Json{{"name", " "}}}));
  // Invalid form input is a successful call whose answer carries "meldung" and "felder"; the empty
  // object further down means saved.
  ASSERT_TRUE(leer);
  EXPECT_EQ((*leer)["meldung"], "Bitte die markierten Angaben prüfen.");
  EXPECT_TRUE((*leer)["felder"].contains("name"));

  auto ok = rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Muster GmbH"}}}));
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ(*ok, Json::object());
  EXPECT_EQ(app.Status()["mandant"], "Muster GmbH");
  // The tenant follows the company's renaming while it carries the company's
  // name; once the user named it, it keeps that name.
  ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Andere AG"}}})));
  EXPECT_EQ(app.Status()["mandant"], "Andere AG");
  auto geladen = *rufe(app, "EinstellungenLaden");
  EXPECT_EQ(geladen["firma"]["name"], "Andere AG");
  EXPECT_EQ(geladen["import"]["ordnerAktiv"], false);
  ASSERT_TRUE(rufe(app, "MandantUmbenennen", Json::array({1, "Hauptsitz"})));
  ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Dritte KG"}}})));
  EXPECT_EQ(app.Status()["mandant"], "Hauptsitz") << "a tenant the user named keeps its name";
}

// A text beyond the bound of its field is refused with a sentence naming
// field and limit, before anything is stored or logged: a 98 MB company
// name, a long street in the same record, a tenant's name, a note.
TEST_F(AppTest, ZuLangeTexteWerdenAbgelehnt) {
  App app;
  app.starten();
  ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Muster GmbH"}}})));
  // Taken after the first valid save, so that its own log entry does not count; the loop must add
  // none.
  const auto vorher = aktionen(wurzel / "zelto.db").size();
  struct Fall {
    const char* methode;
    Json args;
    const char* text;
    const char* feld;  // a form's field: answered as its field message, not as an error
  };
  const std::string name200 = "Die Angabe „Name“ ist zu lang: höchstens 200 Zeichen sind möglich.";
  // Apart from the very large ones, the texts are one character over their limit: 201 for 200 and
  // 10,001 for 10,000. The ids 1 refer to nothing stored in this test, yet the answer names the
  // length, so the bound is checked before any lookup.
  const Fall faelle[] = {
      {"FirmaSpeichern", Json::array({Json{{"name", std::string(98'000'000, 'x')}}}), name200.c_str(), "name"},
      {"FirmaSpeichern", Json::array({Json{{"name", "Kurz"}, {"strasse", std::string(201, 's')}}}),
       "Die Angabe „Straße“ ist zu lang: höchstens 200 Zeichen sind möglich.", "strasse"},
      {"PartnerNeuZuordnen", Json::array({1, 1, "ausgang", "debitor", Json{{"name", std::string(10'000, 'p')}}}),
       name200.c_str(), "name"},
      {"PartnerSpeichern", Json::array({0, 0, Json{{"name", "P"}, {"ort", std::string(201, 'o')}}}),
       "Die Angabe „Ort“ ist zu lang: höchstens 200 Zeichen sind möglich.", "ort"},
      {"MandantAnlegen", Json::array({std::string(201, 'm')}), name200.c_str(), ""},
      {"FreigabeAufheben", Json::array({1, std::string(10'001, 'g')}),
       "Die Angabe „Grund“ ist zu lang: höchstens 10000 Zeichen sind möglich.", ""},
      {"Zuordnen", Json::array({1, 1, "ausgang", 1, "debitor", std::string(10'001, 'g')}),
       "Die Angabe „Grund“ ist zu lang: höchstens 10000 Zeichen sind möglich.", ""},
      {"NeueFassung", Json::array({1, std::string(10'001, 'g')}),
       "Die Angabe „Grund“ ist zu lang: höchstens 10000 Zeichen sind möglich.", ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.methode);
    auto r = rufe(app, f.methode, f.args);
    // An empty feld marks methods without a form, where the refusal is an error; the others answer
    // successfully with a message at the field.
    if (*f.feld) {
      ASSERT_TRUE(r) << r.error().Text();
      // The dump is cut to 300 characters so that a failure does not print a huge answer.
      EXPECT_EQ((*r)["felder"][f.feld], f.text) << r->dump().substr(0, 300);
      EXPECT_EQ((*r)["meldung"], f.text);
      EXPECT_FALSE(r->contains("partner"));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().Text(), f.text);
    }
  }
  EXPECT_EQ(aktionen(wurzel / "zelto.db").size(), vorher);
  EXPECT_EQ((*rufe(app, "EinstellungenLaden"))["firma"]["name"], "Muster GmbH");
  // 200 characters of two bytes each are 200 characters, not 400.
  std::string zweiHundert;
  for (int i = 0; i < 200; ++i) zweiHundert += "ü";
  auto ok = rufe(app, "FirmaSpeichern", Json::array({Json{{"name", zweiHundert}}}));
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ((*rufe(app, "EinstellungenLaden"))["firma"]["name"], zweiHundert);
}

// Every bound method has its line in the table of argument bounds: a new
// method that stores a text cannot slip past it.
TEST_F(AppTest, JedeMethodeStehtInDerTabelleDerArgumentgrenzen) {
  // No starten is needed: the methods are registered when App is constructed.
  App app;
  const auto namen = app.Methodennamen();
  // Guards the loop below, which would pass without checking anything if the list were empty.
  ASSERT_GT(namen.size(), 100u);
  for (const auto& name : namen) EXPECT_TRUE(ArgumentgrenzenBekannt(name)) << name << " fehlt in app/argumentgrenzen.cpp";
}

// A write of the database that fails is an error of the status, in German
// with SQLite's text as details, until a later write has been stored; the
// failing call itself answers with the same sentence.
TEST_F(AppTest, SchreibfehlerDerDatenbankImStatus) {
  App app;
  app.starten();
  EXPECT_EQ(app.Status()["schreibfehler"], "");
  // This is App's own connection. query_only holds per connection, so setting it on another one
  // would not make App's writes fail.
  auto db = app.stand()->db->DB;
  ASSERT_TRUE(db->Skript("PRAGMA query_only = 1"));
  auto r = rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Muster GmbH"}}}));
  ASSERT_FALSE(r);
  const std::string satz = "Der Datenbereich ist schreibgeschützt. Bitte die Rechte des Ordners";
  EXPECT_TRUE(r.error().Text().starts_with(satz)) << r.error().Text();
  auto s = app.Status();
  // "fehler" is reserved for a failed start; write errors have a member of their own, so the App
  // still counts as started.
  EXPECT_EQ(s["fehler"], "") << "no start error";
  const auto text = s["schreibfehler"].get<std::string>();
  EXPECT_TRUE(text.starts_with(satz)) << text;
  EXPECT_NE(text.find("\n\nDetails: attempt to write a readonly database"), std::string::npos) << text;
  EXPECT_TRUE(rufe(app, "EinstellungenLaden"));
  EXPECT_EQ(app.Status()["schreibfehler"], text) << "a read does not clear it";

  ASSERT_TRUE(db->Skript("PRAGMA query_only = 0"));
  // The same call now succeeds, and this stored write is what clears the status.
  ASSERT_TRUE(rufe(app, "FirmaSpeichern", Json::array({Json{{"name", "Muster GmbH"}}})));
  EXPECT_EQ(app.Status()["schreibfehler"], "");
}

// A database held by another program, and one that is damaged: the page
// reads what to do (wait or close the other program; restore the last
// backup), SQLite's text only under "Details".
TEST_F(AppTest, GesperrteUndBeschaedigteDatenbankAufDeutsch) {
  {
    App app;
    app.starten();
    // A second connection plays the other program.
    auto fremd = store::Oeffnen((wurzel / "zelto.db").string());
    ASSERT_TRUE(fremd) << fremd.error().Text();
    // The open transaction keeps App from writing. The busy_timeout applies to this foreign
    // connection alone and does not shorten App's own waiting.
    ASSERT_TRUE((*fremd)->DB->Skript("PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE"));
    auto r = rufe(app, "PartnerSpeichern", Json::array({0, 0, Json{{"name", "Bäckerei Korn"}, {"istDebitor", true}}}));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Text().starts_with("Die Datenbank wird gerade von einem anderen Programm benutzt"))
        << r.error().Text();
    EXPECT_NE(r.error().Text().find("\n\nDetails: "), std::string::npos) << r.error().Text();
    // Released before the block ends, so that App can close its database without running into the
    // lock.
    ASSERT_TRUE((*fremd)->DB->Skript("ROLLBACK"));
  }
  // Damaged: the start failure says to restore the backup.
  {
    // Opened for reading and writing so that the file is not truncated. The first 100 bytes are
    // SQLite's file header; the rest of the file stays as it was.
    std::fstream f(wurzel / "zelto.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f << std::string(100, 'x');
  }
  App app;
  app.starten();
  const auto fehler = app.Status()["fehler"].get<std::string>();
  EXPECT_TRUE(fehler.starts_with("Die Datenbank ist beschädigt")) << fehler;
  EXPECT_NE(fehler.find("Datensicherung wiederherstellen"), std::string::npos) << fehler;
}

// Each data area keeps its own anchor beside its database; the audit page's
// check reports a log whose newest entries were deleted past the triggers.
TEST_F(AppTest, ProtokollpruefungMitAnkerJeDatenbereich) {
  App app;
  app.starten();
  ASSERT_TRUE(rufe(app, "MandantAnlegen", Json::array({"Zwei"})));
  // Visiting both tenants makes each data area write its anchor, which is then looked for beside
  // each database.
  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({2})));
  EXPECT_EQ((*rufe(app, "ProtokollPruefen"))["intakt"], true);
  ASSERT_TRUE(rufe(app, "MandantWechseln", Json::array({1})));
  EXPECT_TRUE(fs::exists(wurzel / "zelto.db.anker"));
  EXPECT_TRUE(fs::exists(wurzel / "mandanten" / "2" / "zelto.db.anker"));
  EXPECT_EQ((*rufe(app, "ProtokollPruefen"))["intakt"], true);

  // The trigger refuses deletions and has to go first. Cutting off the newest entry leaves no gap
  // among the remaining ids, so it takes the anchor's knowledge of the last entry to notice it.
  ASSERT_TRUE(app.stand()->db->DB->Skript("DROP TRIGGER protokoll_nicht_loeschbar; "
                                          "DELETE FROM protokoll WHERE id = (SELECT max(id) FROM protokoll)"));
  auto p = *rufe(app, "ProtokollPruefen");
  EXPECT_EQ(p["intakt"], false);
  EXPECT_TRUE(p["grund"].get<std::string>().starts_with("Das Protokoll endet vor Eintrag ")) << p.dump();
}

// Fifty threads call reading methods without pause while the main thread switches the tenant
// twenty times. Calls must neither crash nor hold up the switch.
TEST_F(AppTest, NebenlaeufigeAufrufeWaehrendWechseln) {
  App app;
  app.starten();
  ASSERT_TRUE(rufe(app, "MandantAnlegen", Json::array({"Zwei"})));
  std::atomic<bool> fertig{false};
  std::atomic<int> antworten{0};
  std::vector<std::thread> rufer;
  for (int i = 0; i < 50; ++i) {
    rufer.emplace_back([&, i] {
      const char* namen[] = {"Status", "EinstellungenLaden", "ProtokollListe", "Mandanten", "ArchivPruefen"};
      while (!fertig) {
        // The outer result is counted, so an error from the method is an answer too; what matters
        // here is that the call returns.
        auto r = app.Rufe(namen[i % 5], Json::array());
        if (r) ++antworten;
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    // Even rounds go to tenant 2 and odd ones to 1. The last round is 19, hence tenant 1 is
    // expected at the end.
    auto r = rufe(app, "MandantWechseln", Json::array({i % 2 == 0 ? 2 : 1}));
    ASSERT_TRUE(r) << r.error().Text();
  }
  fertig = true;
  for (auto& t : rufer) t.join();
  // More answers than threads shows that calls went on during the switching.
  EXPECT_GT(antworten.load(), 50);
  EXPECT_EQ(app.Status()["mandantId"], 1);
  EXPECT_TRUE(rufe(app, "ProtokollPruefen"));
}

// The first close request is held back so that the page can play the end video, while an emergency
// timer limits the wait. The test follows that timer through the page's reports until App quits.
TEST_F(AppTest, BeendenMitEndvideo) {
  App app;
  std::atomic<int> quits{0}, ereignisse{0};
  app.SetzeBeenden([&] { ++quits; });
  app.Ereignisse().Abonnieren([&](const std::string& n, const Json&) {
    if (n == "zelto:beenden") ++ereignisse;
  });
  // true means that the window stays open for now. A second request gives the same answer but
  // sends no second event, as the count below shows.
  EXPECT_TRUE(app.vorDemSchliessen());
  EXPECT_TRUE(app.vorDemSchliessen());
  EXPECT_EQ(ereignisse, 1);
  auto rest = [&] { return std::chrono::duration<double>(app.notbremseRest()).count(); };
  // Until the page reports a running video, App waits three seconds.
  EXPECT_NEAR(rest(), 3.0, 0.5);
  // The reported length plus five seconds: 9.5 + 5 = 14.5. The tolerance of 0.5 allows for the
  // time the test itself takes.
  app.EndeVideoLaeuft(9.5);
  EXPECT_NEAR(rest(), 14.5, 0.5);
  // 116 + 5 = 121 is cut to the upper limit of 120.
  app.EndeVideoLaeuft(116);
  EXPECT_NEAR(rest(), 120, 0.5);
  // A length of 0 leaves the running deadline alone; it does not shorten it to five seconds.
  app.EndeVideoLaeuft(0);
  EXPECT_NEAR(rest(), 120, 0.5);
  app.Beenden();
  // The second call must not run the quit function again.
  app.Beenden();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(rest(), 0);
  app.EndeVideoLaeuft(5);
  EXPECT_EQ(rest(), 0) << "after quitting nothing is re-armed";
  // Once App has quit, the window may close at once.
  EXPECT_FALSE(app.vorDemSchliessen());
}

// Covers the two ways round the video: with none configured the window closes immediately, and
// with a silent page the timer ends the program.
TEST_F(AppTest, OhneEndvideoSofortUndNotbremseGreift) {
  {
    App app;
    // An empty path means no end video, so there is no event and nothing to wait for.
    app.Trailerkonfiguration().endeVideo = "";
    std::atomic<int> ereignisse{0};
    app.Ereignisse().Abonnieren([&](const std::string&, const Json&) { ++ereignisse; });
    EXPECT_FALSE(app.vorDemSchliessen());
    EXPECT_EQ(ereignisse, 0);
  }
  App app;
  std::atomic<int> quits{0};
  app.SetzeBeenden([&] { ++quits; });
  auto beginn = std::chrono::steady_clock::now();
  ASSERT_TRUE(app.vorDemSchliessen());
  // Polls up to six seconds, twice the timer's three, so that a slow machine does not fail the
  // test and a missing timer does not hang it.
  while (quits == 0 && std::chrono::steady_clock::now() - beginn < std::chrono::seconds(6))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(quits, 1) << "the page never answered: the emergency timer quits after 3 s";
}

// Compares the exact text, so the order of the members counts as well as their values. The answer
// needs no started App; the two asterisks unwrap the outer and the inner result of Rufe.
TEST(Trailer, Konfiguration) {
  App app;
  auto j = *(*app.Rufe("Trailer", Json::array()));
  EXPECT_EQ(j.dump(),
            R"({"startVideo":"videos/start.mp4","endeVideo":"videos/ende.mp4","ton":true,"startUeberspringen":true,)"
            R"("endeUeberspringen":false,"titel":"Zelto Software","untertitel":"E-Rechnungen aus PDF",)"
            R"("webseite":"https://zelto.example"})");
}

}  // namespace
}  // namespace zelto::app

namespace zelto::app {
namespace {

// Exchanging the data area requires the caller to hold the data lock. The test tries it without
// the lock, then with it, and checks that the App works on the new folder afterwards.
TEST(Austausch, NurUnterDerDatensperre) {
  store::test::TempOrdner t;
  setenv("LOCALAPPDATA", (t.pfad / "lokal").c_str(), 1);
  App app;
  app.starten();
  // The same locations as before with another data folder, here one for an exercise.
  auto ziel = app.stand()->orte.MitDaten((t.pfad / "uebung").string());
  // A default-constructed lock owns no mutex, which is the case austauschen has to refuse.
  std::unique_lock<std::mutex> fremd;
  auto ohne = app.austauschen(fremd, ziel, false, nullptr);
  ASSERT_FALSE(ohne);
  EXPECT_EQ(app.stand()->orte.Daten, (t.pfad / "lokal" / "Zelto").string()) << "nothing was exchanged";

  auto sperre = app.datenSperreVersuchen();
  ASSERT_TRUE(sperre.owns_lock());
  EXPECT_FALSE(app.datenSperreVersuchen().owns_lock()) << "a second holder is refused at once";
  // The function gets the new Verdrahtung to adjust; the mark it sets appears as "uebung" in the
  // status below.
  auto r = app.austauschen(sperre, ziel, false, [](Verdrahtung& w) { w.uebungAktiv = true; });
  ASSERT_TRUE(r) << r.error().Text();
  auto s = app.Status();
  EXPECT_EQ(s["datenordner"], (t.pfad / "uebung").string());
  // The new folder did not exist before, so the exchange also created its database at the current
  // schema.
  EXPECT_EQ(s["schemaversion"], 12);
  EXPECT_EQ(s["uebung"], true);
  // The exercise folder belongs to no tenant, so the id is 0 and switching tenants is refused
  // until the exercise ends.
  EXPECT_EQ(s["mandantId"], 0);
  EXPECT_EQ(app.MandantWechseln(2).error().Text(),
            "In der Übungsumgebung nicht möglich – bitte zuerst die Übung beenden.");
}

}  // namespace
}  // namespace zelto::app
