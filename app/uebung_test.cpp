// The practice environment over the bridge: entering seeds a fictitious
// company once, the data lock keeps a send and a switch apart, leaving and
// resetting, documents loaded as cases and laid out, and a practice send that
// reaches no server.
#include <sys/stat.h>

#include "app/ausgabe_testhilfe.h"
#include "app/bruecke_testhilfe.h"
#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/uebung/uebungen.h"

namespace zelto::app {
namespace {

using namespace test;

class UebungAppTest : public AusgabeAppTest {
 protected:
  void SetUp() override {
    AusgabeAppTest::SetUp();
    setenv("HOME", (t.pfad / "heim").c_str(), 1);
    fs::create_directories(t.pfad / "heim" / "Documents");
    app.SetzeDateiOeffnen([this](const std::string& p) -> Ergebnis<> {
      geoeffnet.push_back(p);
      return {};
    });
    app.SetzeDialoge(&dialog);
    app.starten();
    bruecke.emplace(app);
  }
  void TearDown() override {
    bruecke.reset();
    AusgabeAppTest::TearDown();
  }
  Ergebnis<Json> ruf(const std::string& name, Json args = Json::array()) {
    auto a = post(**bruecke, name, args);
    if (a.status == 200) return a.rumpf;
    if (a.status == 422) return Fehlschlag(a.rumpf.value("fehler", std::string()));
    return Fehlschlag(Format("Status %d", a.status));
  }
  std::string fehlerVon(const Ergebnis<Json>& r) { return r ? std::string("(kein Fehler)") : r.error().Text(); }
  void kettePruefen() {
    auto p = ruf("ProtokollPruefen");
    ASSERT_TRUE(p) << p.error().Text();
    EXPECT_EQ((*p)["intakt"], true) << p->dump();
  }

  App app;
  Speicherdialog dialog;
  std::optional<LaufendeBruecke> bruecke;
  std::vector<std::string> geoeffnet;
};

TEST_F(UebungAppTest, ErsterEintrittSaetEinmalVerlassenUndWieder) {
  auto vorher = ruf("Status");
  EXPECT_EQ((*vorher)["uebung"], false);
  auto u = ruf("Uebungen");
  ASSERT_TRUE(u) << u.error().Text();
  EXPECT_EQ((*u)["aktiv"], false);
  EXPECT_EQ((*u)["gesamt"], 10);
  EXPECT_EQ((*u)["liste"][0]["teilziele"], Json::array());

  ASSERT_TRUE(ruf("UebungStarten")) << "erster Eintritt";
  auto s = ruf("Status");
  EXPECT_EQ((*s)["uebung"], true);
  EXPECT_EQ((*s)["mandant"], "Übungsumgebung");
  EXPECT_EQ((*s)["mandantId"], 0);
  EXPECT_EQ((*s)["datenordner"], (wurzel / "uebung").string());
  auto e = ruf("EinstellungenLaden");
  ASSERT_TRUE(e) << e.error().Text();
  EXPECT_EQ((*e)["firma"]["name"], "Übungsfirma Muster GmbH (fiktiv)");
  EXPECT_EQ((*e)["firma"]["iban"], "DE02120300000000202051");
  auto konto = ruf("VersandEinstellungLaden");
  EXPECT_EQ((*konto)["konto"]["anmeldung"], false);
  EXPECT_EQ((*konto)["konto"]["kopieAnMich"], false);
  EXPECT_TRUE((*konto)["konto"]["server"].get<std::string>().ends_with(".example"));
  EXPECT_EQ((*konto)["konto"]["absender"], (*e)["firma"]["email"]);
  EXPECT_EQ((*konto)["simuliert"], true);
  // The seed in order: company, mail account, then the entry that says so.
  std::vector<std::string> aktionen;
  auto eintraege = protokoll::Liste(*app.stand()->db->DB, "", 0, 0, 0);
  ASSERT_TRUE(eintraege);
  for (const auto& x : *eintraege) aktionen.insert(aktionen.begin(), x.Aktion);
  EXPECT_EQ(aktionen, (std::vector<std::string>{"einstellung_firma", "einstellung_versand", "uebung_angelegt"}));
  auto u2 = ruf("Uebungen");
  EXPECT_EQ((*u2)["aktiv"], true);
  EXPECT_EQ((*u2)["erledigt"], 0);
  EXPECT_EQ((*u2)["liste"][0]["teilziele"].size(), 4u);
  kettePruefen();

  // Entering twice does nothing and writes nothing.
  ASSERT_TRUE(ruf("UebungStarten"));
  EXPECT_EQ(protokollVon(app, "uebung_angelegt").size(), 1u);
  EXPECT_EQ(protokollVon(app, "uebung_gestartet").size(), 0u);

  ASSERT_TRUE(ruf("UebungBeenden"));
  s = ruf("Status");
  EXPECT_EQ((*s)["uebung"], false);
  EXPECT_EQ((*s)["mandantId"], 1);
  EXPECT_EQ((*s)["datenordner"], wurzel.string());
  EXPECT_EQ(protokollVon(app, "uebung_gestartet").size(), 1u);
  EXPECT_EQ(protokollVon(app, "uebung_beendet").size(), 1u);
  EXPECT_EQ(protokollVon(app, "uebung_gestartet")[0].Details["von"], "Mandant 1");
  ASSERT_TRUE(ruf("UebungBeenden")) << "leaving twice does nothing";
  EXPECT_EQ(protokollVon(app, "uebung_beendet").size(), 1u);

  // A second entry finds the company and seeds nothing.
  ASSERT_TRUE(ruf("UebungStarten"));
  EXPECT_EQ(protokollVon(app, "uebung_angelegt").size(), 1u);
  EXPECT_EQ(protokollVon(app, "einstellung_firma").size(), 1u);
  kettePruefen();
}

TEST_F(UebungAppTest, WaehrendEinesVersandsAbgelehnt) {
  {
    auto sperre = app.datenSperreVersuchen();  // a send in progress
    ASSERT_TRUE(sperre.owns_lock());
    EXPECT_EQ(fehlerVon(ruf("UebungStarten")), "Es wird gerade eine E-Mail gesendet. Bitte warten.");
    auto s = ruf("Status");
    EXPECT_EQ((*s)["uebung"], false);
    EXPECT_EQ((*s)["mandantId"], 1);
    EXPECT_EQ((*s)["datenordner"], wurzel.string());
    EXPECT_TRUE(protokollVon(app, "uebung_gestartet").empty());
    EXPECT_FALSE(fs::exists(wurzel / "uebung"));
  }
  ASSERT_TRUE(ruf("UebungStarten"));
  {
    auto sperre = app.datenSperreVersuchen();
    EXPECT_EQ(fehlerVon(ruf("UebungBeenden")), "Es wird gerade eine E-Mail gesendet. Bitte warten.");
    EXPECT_EQ(fehlerVon(ruf("UebungZuruecksetzen")), "Es wird gerade eine E-Mail gesendet. Bitte warten.");
    auto s = ruf("Status");
    EXPECT_EQ((*s)["uebung"], true);
    EXPECT_TRUE(app.stand()->db);
  }
}

TEST_F(UebungAppTest, ZuruecksetzenMitUndOhneUebung) {
  ASSERT_TRUE(ruf("UebungStarten"));
  auto l = ruf("UebungBelegLaden", Json::array({"U1"}));
  ASSERT_TRUE(l) << l.error().Text();
  EXPECT_EQ(anzahl(app, "vorgang"), 1);
  // Practising: a fresh, seeded area opens at once; the chain starts anew.
  auto r = ruf("UebungZuruecksetzen");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ((*ruf("Status"))["uebung"], true);
  ASSERT_TRUE(app.stand()->db);
  EXPECT_EQ(anzahl(app, "vorgang"), 0);
  EXPECT_EQ(protokollVon(app, "uebung_angelegt").size(), 1u);
  EXPECT_TRUE(protokollVon(app, "uebung_gestartet").empty());
  kettePruefen();

  // Not practising: the folder goes, the tenant stays open.
  ASSERT_TRUE(ruf("UebungBeenden"));
  ASSERT_TRUE(fs::exists(wurzel / "uebung" / "zelto.db"));
  ASSERT_TRUE(ruf("UebungZuruecksetzen"));
  EXPECT_FALSE(fs::exists(wurzel / "uebung"));
  EXPECT_EQ((*ruf("Status"))["uebung"], false);
  EXPECT_TRUE(app.stand()->db);
  kettePruefen();
  // The next entry seeds again.
  ASSERT_TRUE(ruf("UebungStarten"));
  EXPECT_EQ(protokollVon(app, "uebung_angelegt").size(), 1u);
  kettePruefen();
}

TEST_F(UebungAppTest, BelegeLadenUndBereitlegen) {
  EXPECT_EQ(fehlerVon(ruf("UebungBelegLaden", Json::array({"U1"}))),
            "Übungsbelege lassen sich nur in der Übungsumgebung laden.");
  ASSERT_TRUE(ruf("UebungStarten"));
  EXPECT_EQ(fehlerVon(ruf("UebungBelegLaden", Json::array({"U7"}))), "Übungsbeleg unbekannt");
  auto eins = ruf("UebungBelegLaden", Json::array({"U1"}));
  ASSERT_TRUE(eins) << eins.error().Text();
  EXPECT_EQ((*eins)["datei"], "U1_Ausgangsrechnung_UE-2026-001.pdf");
  EXPECT_EQ((*eins)["neu"], true);
  auto zwei = ruf("UebungBelegLaden", Json::array({"U1"}));
  ASSERT_TRUE(zwei);
  EXPECT_EQ((*zwei)["ok"], true);
  EXPECT_EQ((*zwei)["neu"], false);
  EXPECT_EQ((*zwei)["vorgangId"], (*eins)["vorgangId"]);
  auto u = ruf("Uebungen");
  EXPECT_EQ((*u)["liste"][0]["vorgaenge"]["U1"], (*eins)["vorgangId"]);
  EXPECT_EQ((*u)["liste"][0]["teilziele"][0]["erreicht"], true);

  auto ordner = ruf("UebungsbelegeBereitlegen");
  ASSERT_TRUE(ordner) << ordner.error().Text();
  fs::path o = ordner->get<std::string>();
  EXPECT_EQ(o, t.pfad / "heim" / "Documents" / "Zelto-Übungsbelege");
  ASSERT_EQ(geoeffnet, std::vector<std::string>{o.string()});
  for (const auto& b : uebung::Belege()) {
    struct stat st {};
    ASSERT_EQ(::stat((o / b.Datei).c_str(), &st), 0) << b.Datei;
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(lesen(o / b.Datei), std::string(b.Inhalt));
  }
}

TEST_F(UebungAppTest, SendenSimuliertOhneVerbindung) {
  ASSERT_TRUE(ruf("UebungStarten"));
  int64_t id = freigegeben(app);
  ASSERT_TRUE(ruf("Ausgeben", Json::array({id, Json::array()})));
  auto vorschlag = ruf("VersandVorbereiten", Json::array({id}));
  ASSERT_TRUE(vorschlag) << vorschlag.error().Text();
  Json ids = Json::array(), codes = Json::array();
  for (const auto& a : (*vorschlag)["anlagen"]) ids.push_back(a["ausgabeId"]);
  for (const auto& h : (*vorschlag)["hinweise"])
    if (h["bestaetigen"] == true) codes.push_back(h["code"]);
  Json auftrag{{"an", {"a@kunde.example"}}, {"betreff", "R"}, {"text", "T"}, {"ausgabeIds", ids}, {"bestaetigt", codes}};
  auto r = ruf("VersandSenden", Json::array({id, auftrag}));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(r->contains("versand")) << r->dump();
  EXPECT_EQ((*r)["versand"]["status"], "angenommen");
  // The host is a reserved example name that no resolver answers: an
  // accepted send shows no connection was tried.
  std::string antwort = (*r)["versand"]["serverAntwort"];
  EXPECT_TRUE(antwort.starts_with("250 2.0.0 Übung: Nachricht simuliert angenommen (")) << antwort;
  EXPECT_EQ(antwort.size(), std::string("250 2.0.0 Übung: Nachricht simuliert angenommen (12:34:56)").size());
  auto test = ruf("VersandTestnachricht", Json::array({""}));
  ASSERT_TRUE(test) << test.error().Text();
  EXPECT_NE(test->get<std::string>().find("(250 2.0.0 Übung: Nachricht simuliert angenommen ("), std::string::npos);
}

}  // namespace
}  // namespace zelto::app
