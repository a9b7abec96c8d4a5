// The bound methods of drafts, picked text, the plausibility check, discard
// and resume, and the copy step behind opening files.
#include <sys/stat.h>

#include <functional>

#include "app/testhilfe.h"
#include "internal/basis/format.h"
#include "internal/version/version.h"

namespace zelto::app {
namespace {

using namespace test;

// Calls the bound methods by name with JSON arguments and checks both the answers and what is
// stored afterwards. The usual path is an import that yields a case id, a recognition run over a
// page model that creates the draft, and saves that each have to name the draft's current version.
// Discarding, resuming and releasing then change what the case still accepts. Some refusals are
// errors and others are successful answers with a message, and the tests pin down which is which.
// The model here is one A4 page in points with two lines, an invoice number and a date, from which
// the run fills the draft.
const Json Seitenmodell = Json::parse(R"({"seiten":[{"nr":1,"breite":595,"hoehe":842,"quelle":"text","zeilen":[
  {"y":80,"h":10,"teile":[{"x":50,"b":200,"text":"Rechnung Nr. 2026-17"}]},
  {"y":100,"h":10,"teile":[{"x":50,"b":200,"text":"Rechnungsdatum: 05.03.2026"}]}]}],"anhaenge":[]})");

class VorgangMethodenTest : public AppFixture {
 protected:
  // The name becomes part of the content, so two names give two different files. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  int64_t importieren(App& app, const std::string& name = "a.pdf") {
    schreiben(t.pfad / "ein" / name, PDF + name);
    auto m = app.importieren({(t.pfad / "ein" / name).string()});
    EXPECT_TRUE(m.at(0).OK) << m.at(0).Text;
    return m.at(0).VorgangID;
  }
};

TEST_F(VorgangMethodenTest, OhneDatenbank) {
  // starten is not called, so no database is open. The arguments below are well formed, which
  // leaves the missing database as the reason for the refusals.
  App app;
  for (const char* name : {"EntwurfLaden", "Textseiten", "VorgangWiederAufnehmen"})
    EXPECT_TRUE(rufe(app, name, Json::array({1})).error().Ist(ErrNichtBereit)) << name;
  EXPECT_TRUE(rufe(app, "ErkennungSpeichern", Json::array({1, Seitenmodell, false})).error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "EntwurfSpeichern", Json::array({1, 1, Json::object(), nullptr})).error().Ist(ErrNichtBereit));
  EXPECT_TRUE(rufe(app, "VorgangVerwerfen", Json::array({1, "Grund"})).error().Ist(ErrNichtBereit));

  // Interpreting picked text and the check need no database.
  auto d = rufe(app, "Deuten", Json::array({"iban", Json::array({"IBAN: DE89 3704 0044 0532 0130 00"})}));
  ASSERT_TRUE(d) << d.error().Text();
  // The label and the blanks are dropped; the 22 characters of the IBAN remain.
  EXPECT_EQ(*d, (Json{{"wert", "DE89370400440532013000"}}));
  EXPECT_EQ(rufe(app, "Deuten", Json::array({"datum", Json::array({"kein Datum"})})).error().Text(),
            "an dieser Stelle steht kein passender Wert");
  // The picked pieces must be texts; a number in the list is refused, not converted.
  EXPECT_FALSE(rufe(app, "Deuten", Json::array({"zahl", Json::array({1})})));
  auto p = rufe(app, "Pruefen", Json::array({Json::object()}));
  ASSERT_TRUE(p) << p.error().Text();
  ASSERT_TRUE(p->is_array());
  // An empty invoice is no failed call: the check answers with a list of findings, each expected
  // to carry a code like the first.
  EXPECT_FALSE(p->empty());
  EXPECT_TRUE((*p)[0].contains("code"));
}

TEST_F(VorgangMethodenTest, EntwurfUeberDieMethoden) {
  App app;
  app.starten();
  int64_t id = importieren(app);
  // Without the second argument an unknown id gets the same answer as a case that has no draft
  // yet.
  EXPECT_EQ(*rufe(app, "EntwurfLaden", Json::array({id})), (Json{{"vorhanden", false}}));
  EXPECT_EQ(*rufe(app, "EntwurfLaden", Json::array({999})), (Json{{"vorhanden", false}}));
  // With the case beside it: as VorgangLaden gives it; an unknown case fails.
  auto mitFall = rufe(app, "EntwurfLaden", Json::array({id, true}));
  ASSERT_TRUE(mitFall) << mitFall.error().Text();
  EXPECT_EQ((*mitFall)["vorhanden"], false);
  EXPECT_EQ((*mitFall)["vorgang"], (*rufe(app, "VorgangLaden", Json::array({id})))["vorgang"]);
  EXPECT_FALSE(rufe(app, "EntwurfLaden", Json::array({999, true})));
  // The second argument has to be a boolean; a text is refused and not taken as true.
  EXPECT_FALSE(rufe(app, "EntwurfLaden", Json::array({id, "ja"})));
  EXPECT_EQ(*rufe(app, "Textseiten", Json::array({id})), (Json{{"seiten", Json::array()}}));

  Json falsch = Seitenmodell;
  // One coordinate of the wrong type is enough to refuse the whole model, and the table must then
  // hold no trace of the run.
  falsch["seiten"][0]["zeilen"][0]["y"] = "oben";
  EXPECT_FALSE(rufe(app, "ErkennungSpeichern", Json::array({id, falsch, false})));
  EXPECT_EQ(anzahl(app, "erkennung"), 0);

  // With false an existing draft stays, as the second run below shows. This one finds none and
  // therefore creates version 1.
  auto e = rufe(app, "ErkennungSpeichern", Json::array({id, Seitenmodell, false}));
  ASSERT_TRUE(e) << e.error().Text();
  EXPECT_EQ((*e)["version"], 1);
  // Read from the first line of the model, "Rechnung Nr. 2026-17", without its label.
  EXPECT_EQ((*e)["daten"]["nummer"], "2026-17");
  EXPECT_EQ((*e)["erkennung"]["programmversion"], version::Version);
  // The answer is the draft as loading gives it, and beside it the case as
  // loading it after the run gives it.
  auto fall = *rufe(app, "VorgangLaden", Json::array({id}));
  EXPECT_EQ((*e)["vorgang"], fall["vorgang"]);
  EXPECT_EQ((*e)["vorgang"]["status"], "entwurf");
  auto geladen = *rufe(app, "EntwurfLaden", Json::array({id}));
  EXPECT_EQ(geladen["vorhanden"], true);
  // A copy, because the answer's data and fields are needed again for the saves below. It carries
  // two keys a loaded draft lacks, which are taken off before the comparison.
  Json entwurf = *e;
  entwurf.erase("vorgang");
  // The draft is this call's run: the page keeps the text pieces of the
  // model it sent, which are those Textseiten gives.
  EXPECT_EQ(entwurf["neuerLauf"], true);
  entwurf.erase("neuerLauf");
  EXPECT_EQ(geladen["entwurf"], entwurf);
  auto beides = *rufe(app, "EntwurfLaden", Json::array({id, true}));
  EXPECT_EQ(beides["entwurf"], entwurf);
  EXPECT_EQ(beides["vorgang"], fall["vorgang"]);
  auto seiten = *rufe(app, "Textseiten", Json::array({id}));
  EXPECT_EQ(seiten["seiten"], Seitenmodell["seiten"]);
  // A draft that stays is no run of this call: its pieces are asked for.
  Json anderes = Seitenmodell;
  anderes["seiten"][0]["zeilen"][0]["teile"][0]["text"] = "Anderer Text";
  auto bleibt = rufe(app, "ErkennungSpeichern", Json::array({id, anderes, false}));
  ASSERT_TRUE(bleibt) << bleibt.error().Text();
  EXPECT_FALSE(bleibt->contains("neuerLauf"));
  // The stored pieces still belong to the draft that stayed, not to the model just sent. A page
  // that kept its own model here would show text that does not match the draft.
  EXPECT_EQ((*rufe(app, "Textseiten", Json::array({id})))["seiten"], Seitenmodell["seiten"]);

  // Saving: a stale version and a released case are answers, not errors.
  Json daten = (*e)["daten"];
  daten["nummer"] = "2026-18";
  // The draft is at version 1, the call claims 7. Nothing is stored, so the save with version 1
  // further down still succeeds.
  auto veraltet = rufe(app, "EntwurfSpeichern", Json::array({id, 7, daten, nullptr}));
  ASSERT_TRUE(veraltet) << veraltet.error().Text();
  EXPECT_EQ(*veraltet, (Json{{"meldung", "Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden."}}));
  // The field details in the last place may be null, the invoice data may not.
  EXPECT_EQ(rufe(app, "EntwurfSpeichern", Json::array({id, 1, nullptr, nullptr})).error().Text(),
            "Ungültige Angaben beim Aufruf von EntwurfSpeichern.");
  EXPECT_FALSE(rufe(app, "ErkennungSpeichern", Json::array({id, nullptr, true})));
  // The field details go in just as the run returned them. For the number, which now differs from
  // the stored one, the answer must name "manuell" as the source, and the version rises from 1 to
  // 2.
  auto ok = rufe(app, "EntwurfSpeichern", Json::array({id, 1, daten, (*e)["felder"]}));
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ((*ok)["entwurf"]["version"], 2);
  EXPECT_EQ((*ok)["entwurf"]["felder"]["nummer"]["quelle"], "manuell");
  EXPECT_FALSE(ok->contains("meldung"));

  // A discarded case fails; resumed, it saves again.
  ASSERT_TRUE(rufe(app, "VorgangVerwerfen", Json::array({id, "  doppelt  "})));
  // The reason is stored without the blanks around it.
  EXPECT_EQ((*rufe(app, "VorgangLaden", Json::array({id})))["vorgang"]["verworfenGrund"], "doppelt");
  daten["nummer"] = "2026-19";
  // Version 2 is the current one, so the refusal is about the discarded case and not about a stale
  // draft. Unlike a stale version, this is an error.
  EXPECT_EQ(rufe(app, "EntwurfSpeichern", Json::array({id, 2, daten, nullptr})).error().Text(),
            "Der Vorgang ist verworfen. Bitte zuerst „Wieder aufnehmen“.");
  // Blanks alone count as no reason. That complaint comes even though the case is already
  // discarded.
  EXPECT_EQ(rufe(app, "VorgangVerwerfen", Json::array({id, " "})).error().Text(), "Bitte einen Grund angeben");
  ASSERT_TRUE(rufe(app, "VorgangWiederAufnehmen", Json::array({id})));
  // After resuming, the key is gone altogether rather than false.
  EXPECT_FALSE((*rufe(app, "VorgangLaden", Json::array({id})))["vorgang"].contains("verworfen"));

  // Set directly in the database to get a released case without going through the release itself.
  ASSERT_TRUE(app.stand()->db->DB->Exec("UPDATE vorgang SET status = 'freigegeben' WHERE id = ?", id));
  EXPECT_EQ(*rufe(app, "EntwurfSpeichern", Json::array({id, 2, daten, nullptr})),
            (Json{{"meldung", "Der Vorgang ist freigegeben und kann nicht mehr bearbeitet werden"}}));
  // Saving a released draft answers with a message, but a new run and a discard fail with an
  // error, so callers have to handle both forms.
  EXPECT_EQ(rufe(app, "ErkennungSpeichern", Json::array({id, Seitenmodell, true})).error().Text(),
            "Der Vorgang ist freigegeben und kann nicht mehr bearbeitet werden");
  EXPECT_EQ(rufe(app, "VorgangVerwerfen", Json::array({id, "x"})).error().Text(),
            "Freigegebene oder ausgegebene Rechnungen lassen sich nicht verwerfen. Bitte eine Korrektur oder ein "
            "Storno erstellen.");
}

// A draft that holds a value longer than the length table allows (read from
// the document, where no such bound exists) still saves: that value passes
// wherever it stands; only what the user types or changes is held to the
// table. A refused text keeps its stored value and is named with its path and
// the sentence naming the field, while every other change of the same save
// is stored: one text over its bound never holds up the rest.
TEST_F(VorgangMethodenTest, LangerWertAusDemDokumentStrandetDenEntwurfNicht) {
  App app;
  app.starten();
  int64_t id = importieren(app);
  auto e = rufe(app, "ErkennungSpeichern", Json::array({id, Seitenmodell, false}));
  ASSERT_TRUE(e) << e.error().Text();
  // 300 characters against the 200 allowed for a name.
  const std::string lang(300, 'M');
  // Written past the methods, since a save would refuse the value as newly typed. The version is
  // left alone, so the one from the run is still valid for the first save below.
  ASSERT_TRUE(app.stand()->db->DB->Exec(
      "UPDATE entwurf SET daten = json_set(daten, '$.verkaeufer.name', ?) WHERE vorgang_id = ?", lang, id));
  Json daten = (*rufe(app, "EntwurfLaden", Json::array({id})))["entwurf"]["daten"];
  ASSERT_EQ(daten["verkaeufer"]["name"], lang);
  const std::string strasse = daten["verkaeufer"].value("strasse", "");
  // A new row gets the index n, counted from zero: with no rows so far its path is
  // "positionen.0.einheit".
  const size_t n = daten.value("positionen", Json::array()).size();
  const std::string neueZeile = Format("positionen.%d.einheit", n);

  // The cases run in this order on one draft, and each starts from what the one before stored. The
  // third therefore still finds the 300-character name it changes.
  struct Fall {
    const char* was;
    std::function<void(Json&)> aendern;
    Json abgelehnt;                       // null: nothing refused
    std::function<void(const Json&)> pruefen;  // the stored data afterwards
  } faelle[] = {
      {"anderes Feld geändert", [](Json& d) { d["nummer"] = "2026-99"; }, nullptr,
       [](const Json& d) { EXPECT_EQ(d["nummer"], "2026-99"); }},
      {"langer Wert an anderer Stelle", [&](Json& d) { d["kaeufer"]["name"] = lang; }, nullptr,
       [&](const Json& d) { EXPECT_EQ(d["kaeufer"]["name"], lang); }},
      {"langer Wert geändert, Nummer daneben",
       [&](Json& d) {
         // Now 301 characters and no longer the stored text, so it is judged as an entry of the
         // user and refused; the 300 characters stay.
         d["verkaeufer"]["name"] = lang + "X";
         d["nummer"] = "K-20417-B";
       },
       Json::array({{{"pfad", "verkaeufer.name"}, {"fehler", "Die Angabe „Name“ ist zu lang: höchstens 200 Zeichen sind möglich."}}}),
       [&](const Json& d) {
         EXPECT_EQ(d["verkaeufer"]["name"], lang);
         EXPECT_EQ(d["nummer"], "K-20417-B");
       }},
      {"neue lange Texte in zwei Feldern und in einer neuen Zeile",
       [](Json& d) {
         // One character over the bound of 200, as 10,001 is one over the 10,000 for the unit. The
         // expected refusals are compared as a list, so their order counts: it follows the paths,
         // not the order of these changes.
         d["verkaeufer"]["strasse"] = std::string(201, 's');
         d["kaeufer"]["ort"] = std::string(201, 'o');
         // The draft may have no rows yet, and then the list has to exist before one is appended.
         if (!d.contains("positionen")) d["positionen"] = Json::array();
         d["positionen"].push_back(Json{{"beschreibung", "Tee"}, {"einheit", std::string(10'001, 'e')}});
       },
       Json::array({{{"pfad", "kaeufer.ort"}, {"fehler", "Die Angabe „Ort“ ist zu lang: höchstens 200 Zeichen sind möglich."}},
                    {{"pfad", neueZeile},
                     {"fehler", "Die Angabe „Entwurf“ ist zu lang: höchstens 10000 Zeichen sind möglich."}},
                    {{"pfad", "verkaeufer.strasse"},
                     {"fehler", "Die Angabe „Straße“ ist zu lang: höchstens 200 Zeichen sind möglich."}}}),
       [&](const Json& d) {
         EXPECT_EQ(d["verkaeufer"].value("strasse", ""), strasse);
         EXPECT_EQ(d["kaeufer"].value("ort", ""), "");
         // Checked with ASSERT because the next lines index the new row. The row itself is stored;
         // its refused unit had no earlier value to fall back on and so counts as empty, whether
         // the key is missing or blank.
         ASSERT_EQ(d["positionen"].size(), n + 1);
         EXPECT_EQ(d["positionen"][n]["beschreibung"], "Tee");
         EXPECT_EQ(d["positionen"][n].value("einheit", ""), "");
       }},
      {"gekürzt", [](Json& d) { d["verkaeufer"]["name"] = "Muster GmbH"; }, nullptr,
       [](const Json& d) { EXPECT_EQ(d["verkaeufer"]["name"], "Muster GmbH"); }},
  };
  int64_t version = (*e)["version"];
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    // Loaded afresh for each case, as a page would do it, so that the change is the only
    // difference from the stored draft.
    Json d = (*rufe(app, "EntwurfLaden", Json::array({id})))["entwurf"]["daten"];
    f.aendern(d);
    auto r = rufe(app, "EntwurfSpeichern", Json::array({id, version, d, nullptr}));
    ASSERT_TRUE(r) << r.error().Text();
    ASSERT_TRUE(r->contains("entwurf")) << r->dump();
    // Each save raises the version. The next one has to name the new number or it would be turned
    // away as stale.
    version = (*r)["entwurf"]["version"];
    // With nothing refused the key must be missing, not an empty list.
    if (f.abgelehnt.is_null()) EXPECT_FALSE(r->contains("abgelehnt")) << r->dump();
    else EXPECT_EQ((*r)["abgelehnt"], f.abgelehnt);
    // Read back through a new load, so the check covers what was stored and not merely what the
    // save answered.
    f.pruefen((*rufe(app, "EntwurfLaden", Json::array({id})))["entwurf"]["daten"]);
  }
}

TEST_F(VorgangMethodenTest, VorgangLadenZeigtDieNeuesten200Eintraege) {
  App app;
  app.starten();
  int64_t id = importieren(app);
  auto& db = *app.stand()->db->DB;
  // These 249 entries come on top of what the import logged and are later than it, which puts the
  // case well over the 200 that are shown.
  for (int i = 0; i < 249; ++i) {
    protokoll::Eintrag e;
    e.Aktion = Format("schritt_%d", i);
    e.Objekt = "vorgang";
    e.ObjektID = id;
    e.VorgangID = id;
    e.Ergebnis = "ok";
    // Many of these entries can share the same time; they are still expected back in the order of
    // writing.
    ASSERT_TRUE(protokoll::Schreiben(db, zeit::Jetzt(), e));
  }
  auto a = rufe(app, "VorgangLaden", Json::array({id}));
  ASSERT_TRUE(a) << a.error().Text();
  ASSERT_EQ((*a)["protokoll"].size(), 200u);
  EXPECT_EQ((*a)["protokoll"][0]["aktion"], "schritt_248");
  // Newest first: place 0 holds step 248, so place 199 holds 248 - 199 = 49. Steps 0 to 48 and
  // whatever is older drop out.
  EXPECT_EQ((*a)["protokoll"][199]["aktion"], "schritt_49");
}

TEST_F(VorgangMethodenTest, KopierenErsetztUndFolgtKeinemVerweis) {
  fs::path quelle = t.pfad / "quelle.pdf", ziel = t.pfad / "ziel.pdf";
  schreiben(quelle, "neu");
  // Longer than the source, so a copy that wrote over it without shortening it would leave a tail
  // behind.
  schreiben(ziel, "eine ältere, längere Kopie");
  // Read-only, as an earlier copy may be. The copy has to replace such a file instead of failing
  // on it.
  ASSERT_EQ(::chmod(ziel.c_str(), 0444), 0);
  ASSERT_TRUE(App::kopieren(quelle.string(), ziel.string()));
  EXPECT_EQ(lesen(ziel), "neu");

  // A link in the copy's place is refused, and its target stays as it was.
  fs::path fremd = t.pfad / "fremd.txt", verweis = t.pfad / "verweis.pdf";
  schreiben(fremd, "unberührt");
  fs::create_symlink(fremd, verweis);
  EXPECT_FALSE(App::kopieren(quelle.string(), verweis.string()));
  EXPECT_EQ(lesen(fremd), "unberührt");

  auto fehlt = App::kopieren((t.pfad / "fehlt.pdf").string(), ziel.string());
  ASSERT_FALSE(fehlt);
  // The system's error reaches the user as a German sentence, without the path.
  EXPECT_EQ(fehlt.error().Text(), "Datei oder Ordner nicht gefunden");
  EXPECT_EQ(lesen(ziel), "neu") << "a missing source leaves the target alone";
}

}  // namespace
}  // namespace zelto::app
