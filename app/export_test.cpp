// The data export through the bound method: the save dialog's name, the
// result and its audit entry, deviations of the archive, and failures that
// leave an earlier export and no part file or snapshot behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "app/sicherung_hilfe.h"
#include "app/testhilfe.h"
#include "internal/basis/format.h"
#include "internal/basis/zeit.h"
#include "plattform/skript_dialoge.h"

namespace zelto::app {
namespace {

using namespace test;

class ExportApp : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app.starten();
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
      schreiben(t.pfad / "ein" / name, PDF + name);
      auto m = app.importieren({(t.pfad / "ein" / name).string()});
      ASSERT_TRUE(m[0].OK) << m[0].Text;
    }
  }
  Ergebnis<Json> exportieren(const std::string& ziel) {
    plattform::SkriptDialoge d({ziel});
    app.SetzeDialoge(&d);
    auto r = rufe(app, "ExportErstellen");
    app.SetzeDialoge(nullptr);
    return r;
  }
  // Snapshot and part files left in the temp folder or beside the target.
  std::vector<std::string> reste() {
    std::vector<std::string> aus;
    std::error_code fehler;
    const fs::path arbeit = hilfe::exportArbeitsordner(app.stand()->orte.Daten);
    for (const auto& ordner : {fs::path(app.stand()->orte.Temp), t.pfad, arbeit})
      for (const auto& e : fs::directory_iterator(ordner, std::filesystem::directory_options::none, fehler)) {
        std::string n = e.path().filename().string();
        if (n.starts_with("export-") || n.ends_with(".teil")) aus.push_back(n);
      }
    return aus;
  }
  fs::path archivdatei(int64_t id) {
    auto s = app.stand();
    return s->archiv->Pfad(*s->archiv->Laden(id));
  }

  App app;
};

TEST_F(ExportApp, NameErgebnisUndProtokoll) {
  auto r = exportieren((t.pfad / "Bericht").string());
  ASSERT_TRUE(r) << r.error().Text();
  std::string pfad = (t.pfad / "Bericht.zip").string();
  EXPECT_EQ((*r)["pfad"], pfad);
  EXPECT_EQ((*r)["groesse"], static_cast<int64_t>(fs::file_size(pfad)));
  EXPECT_EQ((*r)["vorgaenge"], 3);
  EXPECT_EQ((*r)["belege"], 3);
  EXPECT_EQ((*r)["tabellen"], 12);
  EXPECT_EQ((*r)["abweichungen"], nullptr);
  std::vector<std::string> schluessel;
  for (auto& [k, v] : r->items()) schluessel.push_back(k);
  EXPECT_EQ(schluessel,
            (std::vector<std::string>{"pfad", "groesse", "sha256", "vorgaenge", "belege", "tabellen", "abweichungen"}));
  // The digest is the one of the file on disk.
  std::string befehl = "sha256sum '" + pfad + "'";
  FILE* p = ::popen(befehl.c_str(), "r");
  char puf[65] = {};
  ASSERT_EQ(fread(puf, 1, 64, p), 64u);
  ::pclose(p);
  EXPECT_EQ((*r)["sha256"], std::string(puf));
  auto eintraege = protokollVon(app, "export_erstellt");
  ASSERT_EQ(eintraege.size(), 1u);
  EXPECT_EQ(eintraege[0].Ergebnis, "ok");
  EXPECT_EQ(eintraege[0].Details["datei"], pfad);
  EXPECT_EQ(eintraege[0].Details["sha256"], (*r)["sha256"]);
  EXPECT_EQ(eintraege[0].Details["abweichungen"], nullptr);
  EXPECT_EQ(eintraege[0].Details["mandant"], app.stand()->mandant.Anzeigename());

  // An upper-case extension counts; a cancel answers the empty result and
  // writes no entry.
  auto gross = exportieren((t.pfad / "EXPORT.ZIP").string());
  ASSERT_TRUE(gross);
  EXPECT_EQ((*gross)["pfad"], (t.pfad / "EXPORT.ZIP").string());
  auto abbruch = exportieren("");
  ASSERT_TRUE(abbruch);
  EXPECT_EQ((*abbruch)["pfad"], "");
  EXPECT_EQ((*abbruch)["abweichungen"], nullptr);
  EXPECT_EQ(protokollVon(app, "export_erstellt").size(), 2u);
  EXPECT_TRUE(reste().empty());
  auto kette = rufe(app, "ProtokollPruefen");
  EXPECT_EQ((*kette)["intakt"], true);
}

TEST_F(ExportApp, VorgeschlagenerName) {
  std::string heute = zeit::Datum(zeit::Jetzt());
  int64_t id = app.stand()->mandant.id;
  EXPECT_EQ(app.exportName(), Format("Zelto-Export_Mandant_%d_%s.zip", id, heute));
  ASSERT_TRUE(rufe(app, "MandantUmbenennen", Json::array({id, "Müller & Söhne GmbH"})));
  EXPECT_EQ(app.exportName(), "Zelto-Export_Müller_&_Söhne_GmbH_" + heute + ".zip");
  ASSERT_TRUE(rufe(app, "MandantUmbenennen", Json::array({id, " A/B:C "})));
  EXPECT_EQ(app.exportName(), "Zelto-Export_A_B_C_" + heute + ".zip");
}

TEST_F(ExportApp, ZweiFehlendeDateienSindHinweise) {
  for (int64_t id : {1, 2}) {
    fs::path p = archivdatei(id);
    ::chmod(p.parent_path().c_str(), 0700);
    ASSERT_TRUE(fs::remove(p));
  }
  auto r = exportieren((t.pfad / "x.zip").string());
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ((*r)["abweichungen"], Json::array({"Archivdatei 1 (a.pdf) fehlt", "Archivdatei 2 (b.pdf) fehlt"}));
  EXPECT_EQ((*r)["belege"], 1);
  auto e = protokollVon(app, "export_erstellt");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Ergebnis, "hinweis");
  EXPECT_EQ(e[0].Details["abweichungen"].size(), 2u);
}

TEST_F(ExportApp, FehlschlagLaesstDasAlteExportStehen) {
  fs::path ziel = t.pfad / "alt.zip";
  schreiben(ziel, "altes Export");
  // An archived file that cannot be read (a folder in its place) ends the export.
  fs::path p = archivdatei(2);
  ::chmod(p.parent_path().c_str(), 0700);
  fs::remove(p);
  fs::create_directory(p);
  auto r = exportieren(ziel.string());
  ASSERT_FALSE(r);
  EXPECT_EQ(lesen(ziel), "altes Export");
  EXPECT_TRUE(reste().empty());
  fs::remove(p);

  // The rename fails: the old file stays, the part file goes.
  app.SetzeTauschStoerung([](const std::string&, const std::string&) -> Ergebnis<> {
    return Fehlschlag("Umbenennen gestört");
  });
  auto u = exportieren(ziel.string());
  ASSERT_FALSE(u);
  EXPECT_EQ(u.error().Text(), "Umbenennen gestört");
  EXPECT_EQ(lesen(ziel), "altes Export");
  EXPECT_TRUE(reste().empty());
  EXPECT_TRUE(protokollVon(app, "export_erstellt").empty());
  app.SetzeTauschStoerung(nullptr);

  // Without the disturbance the complete export replaces it.
  auto ok = exportieren(ziel.string());
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ((*ok)["groesse"], static_cast<int64_t>(fs::file_size(ziel)));
}

// What the file system refuses reaches the page as a sentence that says
// what to do, told by the error's number (the same in every locale), with
// the system's words folded away behind it; nothing is left behind.
// A German locale for this process, made with localedef in a folder of its
// own (LOCPATH), as the program window runs under LANG=de_DE.UTF-8; false
// where the system lacks the locale sources.
bool deutschesGebietsschema(const fs::path& ordner) {
  const std::string ziel = (ordner / "de_DE.UTF-8").string();
  const std::string befehl = "localedef -i de_DE -f UTF-8 '" + ziel + "' >/dev/null 2>&1";
  if (std::system(befehl.c_str()) != 0 && !fs::exists(ziel)) return false;
  ::setenv("LOCPATH", ordner.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST_F(ExportApp, DateisystemFehlerMitUrsache) {
  // In the window the system speaks German: its texts must not decide.
  const bool deutsch = deutschesGebietsschema(t.pfad / "gebiet");
  struct Zurueck {
    ~Zurueck() {
      std::setlocale(LC_ALL, "C");
      ::unsetenv("LOCPATH");
    }
  } zurueck;
  if (deutsch) {
    EXPECT_STREQ(std::strerror(ENOSPC), "Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
  }
  schreiben(t.pfad / "datei", "x");
  fs::create_directories(t.pfad / "ordner.zip" / "drin");
  struct Fall {
    const char* was;
    fs::path ziel;
    const char* satzAnfang;
  } faelle[] = {
      {"Ordner fehlt", t.pfad / "weg" / "x.zip", "Der Ordner oder die Datei ist nicht mehr vorhanden"},
      {"Datei statt Ordner", t.pfad / "datei" / "x.zip", "Ein Teil des Pfades ist kein Ordner"},
      {"Ordner statt Datei", t.pfad / "ordner.zip", "An dieser Stelle liegt ein Ordner"},
      {"Name zu lang", t.pfad / (std::string(300, 'n') + ".zip"), "Der Pfad oder Dateiname ist zu lang"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    auto r = exportieren(f.ziel.string());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Text().starts_with(f.satzAnfang)) << r.error().Text();
    EXPECT_NE(r.error().Text().find("\n\nDetails: "), std::string::npos) << r.error().Text();
    EXPECT_TRUE(reste().empty());
  }
  EXPECT_TRUE(fs::is_directory(t.pfad / "ordner.zip" / "drin"));
}

// Killed right before the finished part file takes the target's place: the
// snapshot and the part file stay until the next start, which removes them
// (and the snapshots earlier versions left in the temp folder).
TEST_F(ExportApp, AbgebrochenerExportNachDemNaechstenStartOhneReste) {
  fs::path ziel = t.pfad / "alt.zip";
  schreiben(ziel, "altes Export");
  const fs::path temp = app.stand()->orte.Temp;
  const fs::path arbeit = hilfe::exportArbeitsordner(app.stand()->orte.Daten);
  app.beenden();
  pid_t kind = ::fork();
  if (kind == 0) {
    App k;
    k.starten();
    k.SetzeTauschStoerung([](const std::string&, const std::string&) -> Ergebnis<> {
      ::raise(SIGKILL);
      return {};
    });
    plattform::SkriptDialoge d({ziel.string()});
    k.SetzeDialoge(&d);
    (void)rufe(k, "ExportErstellen");
    ::_exit(0);
  }
  ASSERT_GT(kind, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(kind, &status, 0), kind);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(t.pfad / "alt.zip.teil"));
  EXPECT_FALSE(fs::is_empty(arbeit));
  for (const char* alt : {"export-1.db", "export-1.db-wal", "export-1.db-shm"}) schreiben(temp / alt, "x");

  App neu;
  neu.starten();
  EXPECT_EQ(lesen(ziel), "altes Export");
  EXPECT_TRUE(reste().empty()) << ::testing::PrintToString(reste());
  EXPECT_FALSE(fs::exists(arbeit));
}

TEST_F(ExportApp, OhneDatenbankNichtBereit) {
  app.beenden();
  auto r = exportieren((t.pfad / "x.zip").string());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Ist(ErrNichtBereit));
}

}  // namespace
}  // namespace zelto::app
