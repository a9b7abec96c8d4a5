// The practice environment over the bridge: entering seeds a fictitious
// company once, the data lock keeps a send and a switch apart, leaving and
// resetting, documents loaded as cases and laid out, and a practice send that
// reaches no server.
#include <sys/stat.h>

#include "app/ausgabe_testhilfe.h"
#include "app/bruecke_testhilfe.h"
#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/pdfa/pdfa.h"
#include "internal/uebung/uebung.h"
#include "internal/uebung/uebungen.h"

namespace zelto::app {
namespace {

using namespace test;

// The save dialog of the tests that also answers the open dialog and notes
// the folder it was to start in.
class Dialoge : public Speicherdialog {
 public:
  std::vector<std::string> oeffnen;
  std::string oeffnenStart;
  Ergebnis<std::string> DateiOeffnenIn(const std::string&, const std::string& s,
                                       const std::vector<plattform::DateiFilter>&) override {
    oeffnenStart = s;
    if (oeffnen.empty()) return std::string();
    std::string a = oeffnen.front();
    oeffnen.erase(oeffnen.begin());
    return a;
  }
};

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
  Dialoge dialog;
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

TEST_F(UebungAppTest, ZuruecksetzenFolgtKeinerVerknuepfung) {
  // A link in place of the practice folder: the link goes, what it points to
  // stays as it was.
  fs::path fremd = t.pfad / "fremd";
  schreiben(fremd / "wichtig.txt", "x");
  fs::permissions(fremd / "wichtig.txt", fs::perms::owner_read);
  fs::create_directory_symlink(fremd, wurzel / "uebung");
  ASSERT_TRUE(ruf("UebungZuruecksetzen"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(wurzel / "uebung")));
  EXPECT_EQ(fs::status(fremd / "wichtig.txt").permissions(), fs::perms::owner_read);
}

TEST_F(UebungAppTest, UebungsdatenbankNichtLesbar) {
  // A folder where the practice database should be: it cannot be opened.
  fs::create_directories(wurzel / "uebung" / "zelto.db");
  ASSERT_TRUE(ruf("UebungStarten")) << "the entry itself succeeds";
  auto s = ruf("Status");
  EXPECT_EQ((*s)["uebung"], true);
  EXPECT_NE((*s)["fehler"], "");
  EXPECT_EQ(fehlerVon(ruf("UebungBelegLaden", Json::array({"U1"}))),
            "Die Datenbank ist nicht bereit. Details unter „Rechtliches und Über diese App“.");
  // Leaving opens the business data again.
  ASSERT_TRUE(ruf("UebungBeenden"));
  s = ruf("Status");
  EXPECT_EQ((*s)["uebung"], false);
  EXPECT_EQ((*s)["fehler"], "");
  EXPECT_EQ(protokollVon(app, "uebung_beendet").size(), 1u);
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

// The steps the exercises ask for, done over the bridge as the pages do them;
// the page's reading of a document is stood in for by the invoice data the
// user would confirm.
class UebungAblaufTest : public UebungAppTest {
 protected:
  int64_t laden(const std::string& k) {
    auto r = ruf("UebungBelegLaden", Json::array({k}));
    EXPECT_TRUE(r) << r.error().Text();
    return r ? (*r)["vorgangId"].get<int64_t>() : 0;
  }
  int64_t version(int64_t id) { return app.stand()->vorgang->Laden(id)->Version; }
  // Recognition of the page model, then the data the user corrects.
  void bearbeiten(int64_t id, const Json& roh, const std::function<void(Json&)>& aendern) {
    auto e = ruf("ErkennungSpeichern", Json::array({id, roh, false}));
    ASSERT_TRUE(e) << e.error().Text();
    Json daten = (*e)["daten"];
    aendern(daten);
    auto g = ruf("EntwurfSpeichern", Json::array({id, (*e)["version"], daten}));
    ASSERT_TRUE(g) << g.error().Text();
    ASSERT_TRUE(g->contains("entwurf")) << g->dump();
  }
  void zuordnen(int64_t id, const std::string& richtung, const std::string& name) {
    bool kunde = richtung == "ausgang";
    auto p = ruf("PartnerSpeichern",
                 Json::array({0, 0, Json{{"name", name}, {kunde ? "istDebitor" : "istKreditor", true}}}));
    ASSERT_TRUE(p) << p.error().Text();
    auto z = ruf("Zuordnen", Json::array({id, version(id), richtung, (*p)["partner"]["id"],
                                          kunde ? "debitor" : "kreditor", ""}));
    ASSERT_TRUE(z) << z.error().Text();
    ASSERT_FALSE(z->contains("meldung")) << z->dump();
  }
  void freigeben(int64_t id, const std::string& art) {
    auto p = ruf("FreigabePruefen", Json::array({id, art, "en16931"}));
    ASSERT_TRUE(p) << p.error().Text();
    ASSERT_TRUE((*p)["kann"].get<bool>()) << p->dump(1);
    Json warnungen = Json::array();
    for (const auto& b : (*p)["befunde"])
      if (b["stufe"] == "warnung") warnungen.push_back(b["code"]);
    auto f = ruf("Freigeben", Json::array({id, (*p)["version"], art, "en16931", warnungen}));
    ASSERT_TRUE(f) << f.error().Text();
  }
  Json ausgeben(int64_t id) {
    auto r = ruf("Ausgeben", Json::array({id, Json::array()}));
    EXPECT_TRUE(r) << r.error().Text();
    return r ? *r : Json();
  }
  // A stored check of one of the case's files, as the case page's check
  // stores it while practising: the simulated check of the file's bytes.
  void pruefen(int64_t id, int64_t dateiId) {
    const auto& dienst = *app.stand()->vorgang;
    auto d = dienst.Pruefdatei(id, dateiId);
    ASSERT_TRUE(d) << d.error().Text();
    auto& [datei, bytes] = *d;
    auto e = uebung::Pruefen(datei.Name, bytes);
    vorgang::Validierung v;
    v.VorgangID = id;
    v.DateiID = dateiId;
    v.AusgabeID = datei.AusgabeID;
    v.SHA256 = datei.Datei.SHA256;
    v.Dateiname = datei.Name;
    v.Weg = "api";
    v.Dienst = "Übung";
    v.Status = e.Status;
    v.Erreicht = true;
    v.Programmversion = "test";
    ASSERT_TRUE(dienst.ValidierungSpeichern(v));
  }
  std::vector<bool> ziele(int nr) {
    auto u = ruf("Uebungen");
    std::vector<bool> r;
    for (const auto& t : (*u)["liste"][nr - 1]["teilziele"]) r.push_back(t["erreicht"]);
    return r;
  }
  static Json summen(Json& d, const std::string& netto, const std::string& steuer, const std::string& brutto) {
    d["positionen"] = Json::array({Json{{"nr", "1"}, {"beschreibung", "Leistung"}, {"menge", "1"}, {"einheit", "C62"},
                                        {"einzelpreis", netto}, {"steuersatz", "19"}, {"kategorie", "S"},
                                        {"netto", netto}}});
    d["steuern"] = Json::array({Json{{"kategorie", "S"}, {"satz", "19"}, {"basis", netto}, {"betrag", steuer}}});
    d["summen"] = Json{{"positionen", netto}, {"netto", netto}, {"steuer", steuer}, {"brutto", brutto},
                       {"zahlbetrag", brutto}};
    return d;
  }
  // An invoice of the practice company with everything a release needs, in
  // place of what was read.
  static void ausgangsrechnung(Json& d, const std::string& nummer) {
    d = rechnung::ZuJson(vorgang::test::basis());
    d["nummer"] = nummer;
    d["verkaeufer"]["name"] = "Übungsfirma Muster GmbH (fiktiv)";
    d["zahlung"]["iban"] = "DE02120300000000202051";
  }
  const Json leer{{"seiten", Json::array()}, {"anhaenge", Json::array()}};
};

TEST_F(UebungAblaufTest, TeilzieleDerUebungen1_4_6_7_8_10) {
  ASSERT_TRUE(ruf("UebungStarten"));

  // 1: an outgoing invoice becomes a ZUGFeRD PDF.
  int64_t u1 = laden("U1");
  EXPECT_EQ(ziele(1), (std::vector<bool>{true, false, false, false}));
  bearbeiten(u1, leer, [](Json& d) { ausgangsrechnung(d, "UE-2026-001"); });
  zuordnen(u1, "ausgang", "Beispiel Bau KG");
  freigeben(u1, "zugferd");
  Json aus = ausgeben(u1);
  EXPECT_EQ(ziele(1), (std::vector<bool>{true, true, true, true}));

  // 7: saved, sent (simulated) and handed over through the own mail program.
  int64_t ausgabeId = aus["ausgaben"][0]["id"];
  fs::path ziel = t.pfad / "gespeichert.pdf";
  dialog.antworten = {ziel.string()};
  auto gespeichert = ruf("AusgabeSpeichernUnter", Json::array({u1, ausgabeId}));
  ASSERT_TRUE(gespeichert) << gespeichert.error().Text();
  auto vorschlag = ruf("VersandVorbereiten", Json::array({u1}));
  ASSERT_TRUE(vorschlag) << vorschlag.error().Text();
  auto gesendet = ruf("VersandSenden", Json::array({u1, versandAuftrag(*vorschlag, "einkauf@beispiel-bau.example")}));
  ASSERT_TRUE(gesendet) << gesendet.error().Text();
  EXPECT_EQ((*gesendet)["versand"]["status"], "angenommen") << gesendet->dump();
  // The seeded account's host is a reserved example name that no resolver
  // answers: an accepted send shows that no connection was tried.
  std::string antwort = (*gesendet)["versand"]["serverAntwort"];
  EXPECT_TRUE(antwort.starts_with("250 2.0.0 Übung: Nachricht simuliert angenommen (")) << antwort;
  EXPECT_EQ(antwort.size(), std::string("250 2.0.0 Übung: Nachricht simuliert angenommen (12:34:56)").size());
  auto testnachricht = ruf("VersandTestnachricht", Json::array({""}));
  ASSERT_TRUE(testnachricht) << testnachricht.error().Text();
  EXPECT_NE(testnachricht->get<std::string>().find("(250 2.0.0 Übung: Nachricht simuliert angenommen ("),
            std::string::npos);
  auto stand = ruf("Ausfertigungen", Json::array({u1}));
  ASSERT_TRUE(stand) << stand.error().Text();
  int64_t naechste = (*stand)["naechste"];
  if (naechste > 0) {
    ASSERT_TRUE(ruf("AusfertigungBereitstellen", Json::array({u1})));
  }
  auto uebergabe = ruf("UebergabeVermerken", Json::array({u1, naechste, "mailprogramm", ""}));
  ASSERT_TRUE(uebergabe) << uebergabe.error().Text();
  EXPECT_EQ(ziele(7), (std::vector<bool>{true, true, true, true}));

  // 8: the handover made a duplicate; the correction is taken from the folder
  // the import dialog opens in, and is only drafted so far.
  fs::path belege = t.pfad / "heim" / "Documents" / "Zelto-Übungsbelege";
  dialog.oeffnen = {(belege / "U8_Rechnungskorrektur_UE-2026-005.pdf").string()};
  auto korrektur = ruf("KorrekturImportieren", Json::array({u1, "korrektur"}));
  ASSERT_TRUE(korrektur) << korrektur.error().Text();
  EXPECT_EQ(dialog.oeffnenStart, belege.string());
  EXPECT_EQ(ziele(8), (std::vector<bool>{true, true, false}));
  EXPECT_EQ((*ruf("Uebungen"))["liste"][7]["vorgaenge"]["U8"], (*korrektur)["vorgangId"]);

  // 4: the tax printed wrongly is corrected before the release.
  int64_t u4 = laden("U4");
  bearbeiten(u4, leer, [](Json& d) {
    ausgangsrechnung(d, "UE-2026-004");
    summen(d, "500.00", "59.00", "559.00");
  });
  zuordnen(u4, "ausgang", "Kunde Vier GmbH");
  EXPECT_EQ(ziele(4), (std::vector<bool>{true, false, false, false}));
  auto e = app.stand()->vorgang->EntwurfLaden(u4);
  ASSERT_TRUE(e);
  Json d = rechnung::ZuJson(e->Daten);
  summen(d, "500.00", "95.00", "595.00");
  ASSERT_TRUE(ruf("EntwurfSpeichern", Json::array({u4, e->Version, d})));
  freigeben(u4, "zugferd");
  EXPECT_EQ(ziele(4), (std::vector<bool>{true, true, true, true}));

  // 6: the supplier's e-invoice, read from its attachment, checked, corrected
  // into a processing copy that checks valid.
  int64_t u6 = laden("U6");
  auto beleg = uebung::BelegDaten("U6");
  auto xml = pdfa::EingebetteteXML(beleg->Inhalt, "EN 16931");
  ASSERT_TRUE(xml) << xml.error().Text();
  Json roh{{"seiten", Json::array()}, {"anhaenge", Json::array({Json{{"name", "factur-x.xml"}, {"xml", *xml}}})}};
  auto original = app.stand()->vorgang->Laden(u6);
  bearbeiten(u6, roh, [](Json& d) { summen(d, "350.00", "66.50", "416.50"); });
  pruefen(u6, original->Original.ID);  // checkable once read from its XML
  zuordnen(u6, "eingang", "Lieferant Sechs GmbH");
  freigeben(u6, "kopie");
  Json kopie = ausgeben(u6);
  ASSERT_FALSE(kopie["ausgaben"].empty()) << kopie.dump();
  pruefen(u6, kopie["ausgaben"][0]["datei"]["id"]);
  EXPECT_EQ(ziele(6), (std::vector<bool>{true, true, true, true, true}));

  // 10: the same document on the check page, and its report saved.
  auto bericht = ruf("UebungBelegPruefen", Json::array({"U6"}));
  ASSERT_TRUE(bericht) << bericht.error().Text();
  EXPECT_EQ((*bericht)["status"], "ungueltig");
  fs::path xmlZiel = t.pfad / "bericht.xml";
  dialog.antworten = {xmlZiel.string()};
  ASSERT_TRUE(ruf("PruefBerichtSpeichern"));
  EXPECT_EQ(ziele(10), (std::vector<bool>{true, true, true}));

  auto u = ruf("Uebungen");
  for (int nr : {1, 4, 6, 7, 10}) EXPECT_EQ((*u)["liste"][nr - 1]["erledigt"], true) << nr;
  EXPECT_EQ((*u)["erledigt"], 5);
  kettePruefen();
}

}  // namespace
}  // namespace zelto::app
