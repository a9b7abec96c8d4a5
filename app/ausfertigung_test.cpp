// The copy and output methods as the page calls them, over the loopback
// bridge with dialogs answered from a list: cancelled dialogs write nothing,
// save dialogs start in the output folder with the file's name and its
// filter, view copies of issued copies are checksum-tested while outputs are
// copied as they lie, and a correction import answers the new case.
#include <sys/stat.h>

#include <deque>

#include "app/ausgabe_testhilfe.h"
#include "app/bruecke_testhilfe.h"
#include "internal/basis/format.h"
#include "internal/version/version.h"

namespace zelto::app {
namespace {

using namespace test;

// Dialogs that answer from a list ("" cancels) and note what they were asked.
class Dialogliste final : public plattform::Dialoge {
 public:
  struct Frage {
    std::string titel, start, vorschlag;
    std::vector<plattform::DateiFilter> filter;
  };
  std::deque<std::string> antworten;
  std::vector<Frage> fragen;

  Ergebnis<std::string> DateiOeffnen(const std::string& titel, const std::vector<plattform::DateiFilter>& f) override {
    return DateiOeffnenIn(titel, "", f);
  }
  Ergebnis<std::string> DateiOeffnenIn(const std::string& titel, const std::string& start,
                                       const std::vector<plattform::DateiFilter>& f) override {
    fragen.push_back({titel, start, "", f});
    return naechste();
  }
  Ergebnis<std::vector<std::string>> DateienOeffnen(const std::string&,
                                                     const std::vector<plattform::DateiFilter>&) override {
    return std::vector<std::string>{};
  }
  Ergebnis<std::string> OrdnerWaehlen(const std::string&, const std::string&) override { return std::string(); }
  Ergebnis<std::string> SpeichernUnter(const std::string& titel, const std::string& start,
                                       const std::string& vorschlag,
                                       const std::vector<plattform::DateiFilter>& f) override {
    fragen.push_back({titel, start, vorschlag, f});
    return naechste();
  }

 private:
  std::string naechste() {
    if (antworten.empty()) return "";
    std::string a = antworten.front();
    antworten.pop_front();
    return a;
  }
};

class AusfertigungAppTest : public AusgabeAppTest {
 protected:
  void SetUp() override {
    AusgabeAppTest::SetUp();
    app.SetzeDialoge(&dialoge);
    app.SetzeDateiOeffnen([this](const std::string& p) -> Ergebnis<> {
      geoeffnet.push_back(p);
      return {};
    });
    app.starten();
  }
  // One call over the bridge: the result, or the error text as the page gets it.
  Ergebnis<Json> ruf(const std::string& name, Json args) {
    auto a = post(*bruecke, name, args);
    if (a.status == 200) return a.rumpf;
    if (a.status == 422) return Fehlschlag(a.rumpf.value("fehler", std::string()));
    return Fehlschlag(Format("Status %d", a.status));
  }
  // A released case output once; its outputs, the hybrid first.
  std::pair<int64_t, Json> ausgegeben() {
    int64_t id = freigegeben(app);
    auto r = ruf("Ausgeben", Json::array({id, Json::array()}));
    EXPECT_TRUE(r) << r.error().Text();
    return {id, (*r)["ausgaben"]};
  }
  size_t dateienIn(const fs::path& ordner) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(ordner); it != fs::directory_iterator(); ++it) ++n;
    return n;
  }

  Dialogliste dialoge;
  std::vector<std::string> geoeffnet;
  App app;
  LaufendeBruecke bruecke{app};
};

TEST_F(AusfertigungAppTest, AusgabenSpeichernUndOeffnen) {
  auto [id, ausgaben] = ausgegeben();
  ASSERT_EQ(ausgaben.size(), 2u);
  int64_t hybrid = ausgaben[0]["id"], xml = ausgaben[1]["id"];
  std::string pdfName = ausgaben[0]["dateiname"], xmlName = ausgaben[1]["dateiname"];

  auto ohne = ruf("AusgabeInOrdnerSpeichern", Json::array({id, hybrid}));
  ASSERT_FALSE(ohne);
  EXPECT_EQ(ohne.error().Text(), "Es ist kein Ausgabeordner eingestellt (Einstellungen → Dokumente).");

  fs::path ordner = t.pfad / "ausgabe";
  fs::create_directories(ordner);
  ASSERT_TRUE(ruf("AusgabeEinstellungSpeichern", Json::array({Json{{"ordner", ordner.string()}}})));
  schreiben(ordner / pdfName, "fremd");
  auto zweite = ruf("AusgabeInOrdnerSpeichern", Json::array({id, hybrid}));
  ASSERT_TRUE(zweite) << zweite.error().Text();
  EXPECT_EQ(*zweite, (ordner / (pdfName.substr(0, pdfName.size() - 4) + " (2).pdf")).string());
  EXPECT_EQ(lesen(ordner / pdfName), "fremd");
  // Once more: the copy with the same bytes is there, nothing is copied again.
  size_t nachKopie = dateienIn(ordner);
  for (int i = 0; i < 2; ++i) {
    auto nochmal = ruf("AusgabeInOrdnerSpeichern", Json::array({id, hybrid}));
    ASSERT_TRUE(nochmal) << nochmal.error().Text();
    EXPECT_EQ(*nochmal, *zweite);
  }
  EXPECT_EQ(dateienIn(ordner), nachKopie);

  // Cancelled: "" and nothing written; the dialog starts in the output folder.
  size_t vorher = dateienIn(ordner);
  auto abgebrochen = ruf("AusgabeSpeichernUnter", Json::array({id, xml}));
  ASSERT_TRUE(abgebrochen) << abgebrochen.error().Text();
  EXPECT_EQ(*abgebrochen, "");
  EXPECT_EQ(dateienIn(ordner), vorher);
  ASSERT_EQ(dialoge.fragen.size(), 1u);
  EXPECT_EQ(dialoge.fragen[0].titel, "E-Rechnung speichern unter");
  EXPECT_EQ(dialoge.fragen[0].start, ordner.string());
  EXPECT_EQ(dialoge.fragen[0].vorschlag, xmlName);
  ASSERT_EQ(dialoge.fragen[0].filter.size(), 1u);
  EXPECT_EQ(dialoge.fragen[0].filter[0].name, "E-Rechnung XML (*.xml)");
  EXPECT_EQ(dialoge.fragen[0].filter[0].muster, std::vector<std::string>{"*.xml"});

  fs::path wohin = t.pfad / "anderswo" / "Meine.pdf";
  fs::create_directories(wohin.parent_path());
  dialoge.antworten = {wohin.string()};
  auto gespeichert = ruf("AusgabeSpeichernUnter", Json::array({id, hybrid}));
  ASSERT_TRUE(gespeichert) << gespeichert.error().Text();
  EXPECT_EQ(*gespeichert, wohin.string());
  EXPECT_EQ(dialoge.fragen[1].filter[0].name, "ZUGFeRD-PDF (*.pdf)");
  EXPECT_EQ(lesen(wohin), lesen(ordner / (pdfName.substr(0, pdfName.size() - 4) + " (2).pdf")));

  auto fremd = ruf("AusgabeOeffnen", Json::array({id, 999}));
  ASSERT_FALSE(fremd);
  EXPECT_EQ(fremd.error().Text(), "Ausgabe nicht gefunden");

  // An output changed on disk still opens: it is copied as it lies.
  auto s = app.stand();
  auto a = *s->vorgang->AusgabeLaden(id, xml);
  fs::path archiviert = s->archiv->Pfad(a.Datei);
  fs::permissions(archiviert, fs::perms::owner_write, fs::perm_options::add);
  store::test::Beschaedigen(archiviert);
  auto offen = ruf("AusgabeOeffnen", Json::array({id, xml}));
  ASSERT_TRUE(offen) << offen.error().Text();
  ASSERT_EQ(geoeffnet.size(), 1u);
  EXPECT_EQ(geoeffnet[0], (fs::path(s->orte.Temp) / "ansicht" / xmlName).string());
  EXPECT_EQ(lesen(geoeffnet[0]), lesen(archiviert));
}

TEST_F(AusfertigungAppTest, AusfertigungenUebergabeUndKorrektur) {
  auto [id, ausgaben] = ausgegeben();
  std::string xmlName = ausgaben[1]["dateiname"];
  auto stand = ruf("Ausfertigungen", Json::array({id}));
  ASSERT_TRUE(stand) << stand.error().Text();
  EXPECT_EQ((*stand)["naechsteText"], "Original");
  EXPECT_EQ((*stand)["wege"]["post"], "Ausgedruckt / per Post");

  auto nachher = ruf("UebergabeVermerken", Json::array({id, 0, "post", ""}));
  ASSERT_TRUE(nachher) << nachher.error().Text();
  EXPECT_TRUE((*nachher)["uebergeben"].get<bool>());
  auto dup = ruf("AusfertigungBereitstellen", Json::array({id}));
  ASSERT_TRUE(dup) << dup.error().Text();
  EXPECT_EQ((*dup)["bezeichnung"], "Duplikat 1");
  EXPECT_EQ((*dup)["programmversion"], std::string(version::Version));
  const Json *pdf = nullptr, *xml = nullptr;
  for (const auto& d : (*dup)["dateien"]) (d["art"] == "xml" ? xml : pdf) = &d;
  ASSERT_TRUE(pdf && xml) << dup->dump();

  // The XML is shared with the Original: its name is the Original's.
  auto abgebrochen = ruf("AusfertigungSpeichernUnter", Json::array({id, (*xml)["datei"]["id"]}));
  ASSERT_TRUE(abgebrochen) << abgebrochen.error().Text();
  EXPECT_EQ(*abgebrochen, "");
  ASSERT_EQ(dialoge.fragen.size(), 1u);
  EXPECT_EQ(dialoge.fragen[0].titel, "Ausfertigung speichern unter");
  EXPECT_EQ(dialoge.fragen[0].vorschlag, xmlName);
  EXPECT_EQ(dialoge.fragen[0].start, "");  // no output folder set

  // The duplicate's PDF opens as a copy for the owner only.
  ASSERT_TRUE(ruf("AusfertigungOeffnen", Json::array({id, (*pdf)["datei"]["id"]})));
  ASSERT_EQ(geoeffnet.size(), 1u);
  EXPECT_TRUE(geoeffnet[0].ends_with("/ansicht/" + (*pdf)["dateiname"].get<std::string>())) << geoeffnet[0];
  struct stat st {};
  ASSERT_EQ(::stat(geoeffnet[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A changed copy file does not open.
  auto s = app.stand();
  auto a = *s->vorgang->AusgabeLaden(id, ausgaben[1]["id"]);
  fs::path archiviert = s->archiv->Pfad(a.Datei);
  fs::permissions(archiviert, fs::perms::owner_write, fs::perm_options::add);
  store::test::Beschaedigen(archiviert);
  auto kaputt = ruf("AusfertigungOeffnen", Json::array({id, (*xml)["datei"]["id"]}));
  ASSERT_FALSE(kaputt);
  EXPECT_EQ(kaputt.error().Text(), "Die archivierte Datei " + a.Datei.Originalname +
                                       " stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen.");
  EXPECT_EQ(geoeffnet.size(), 1u);

  // Correction import: a wrong kind, a cancelled dialog, then the new case.
  auto art = ruf("KorrekturImportieren", Json::array({id, "gutschrift"}));
  ASSERT_FALSE(art);
  EXPECT_EQ(art.error().Text(), "Bitte Korrektur oder Storno wählen");
  auto leer = ruf("KorrekturImportieren", Json::array({id, "storno"}));
  ASSERT_TRUE(leer) << leer.error().Text();
  EXPECT_EQ(*leer, (Json{{"datei", ""}, {"ok", false}, {"neu", false}, {"text", ""}}));
  EXPECT_EQ(dialoge.fragen.back().titel, "Stornorechnung (PDF) importieren");
  ASSERT_EQ(dialoge.fragen.back().filter.size(), 1u);
  EXPECT_EQ(dialoge.fragen.back().filter[0].name, "PDF-Dateien (*.pdf)");

  // The case header carries the number the draft would have given it.
  ASSERT_TRUE(s->db->DB->Exec("UPDATE vorgang SET rechnungsnummer = 'R-2026-007' WHERE id = ?", id));
  fs::path beleg = t.pfad / "ein" / "Korrektur.pdf";
  schreiben(beleg, pdfwerk::test::EineSeite({.inhalt = "1 0 0 rg 10 10 50 50 re f\n"}));
  dialoge.antworten = {beleg.string()};
  auto neu = ruf("KorrekturImportieren", Json::array({id, "korrektur"}));
  ASSERT_TRUE(neu) << neu.error().Text();
  EXPECT_EQ(dialoge.fragen.back().titel, "Rechnungskorrektur (PDF) importieren");
  int64_t neuId = (*neu)["vorgangId"];
  EXPECT_NE(neuId, id);
  EXPECT_EQ(*neu, (Json{{"datei", "Korrektur.pdf"}, {"ok", true}, {"neu", true}, {"vorgangId", neuId},
                        {"text", Format("Als Vorgang %d archiviert und mit Rechnung R-2026-007 verknüpft.", neuId)}}));

  // Handed over: no new version; the service's sentence comes back unchanged.
  auto fassung = ruf("NeueFassung", Json::array({id, "Tippfehler"}));
  auto direkt = s->vorgang->NeueFassung(id, "Tippfehler");
  ASSERT_FALSE(fassung);
  ASSERT_FALSE(direkt);
  EXPECT_EQ(fassung.error().Text(), direkt.error().Text());
}

TEST(AusfertigungOhneDatenbank, NichtBereit) {
  App app;
  for (auto [name, args] : std::initializer_list<std::pair<const char*, Json>>{
           {"Ausfertigungen", {1}},
           {"AusfertigungBereitstellen", {1}},
           {"UebergabeVermerken", {1, 0, "post", ""}},
           {"NeueFassung", {1, "Grund"}},
           {"AusfertigungSpeichernUnter", {1, 1}},
           {"AusfertigungOeffnen", {1, 1}},
           {"KorrekturImportieren", {1, "korrektur"}},
           {"AusgabeSpeichernUnter", {1, 1}},
           {"AusgabeInOrdnerSpeichern", {1, 1}},
           {"AusgabeOeffnen", {1, 1}}}) {
    auto r = app.Rufe(name, args);
    ASSERT_TRUE(r) << name;
    ASSERT_FALSE(*r) << name;
    EXPECT_TRUE(r->error().Ist(ErrNichtBereit)) << name << ": " << r->error().Text();
  }
}

}  // namespace
}  // namespace zelto::app
