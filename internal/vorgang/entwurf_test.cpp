/*
 * Checks how an invoice draft comes into being, is edited and is refused. The first tests run the
 * plain helper steps on values alone: status keys, normalising, flattening, differences and field
 * labels. The later ones go through the service on a test database: the fixture imports one PDF, a
 * hand-written page model goes in through ErkennungSpeichern, and the resulting draft is changed
 * through EntwurfSpeichern with the version the caller last saw. Results are then read back from
 * the draft, the case and the audit entries, so the order of calls in a test matters: each
 * successful write moves the version the next call must name. Where a call must write nothing,
 * stand() is taken before and compared after.
 */
#include "internal/vorgang/entwurf.h"

#include <gtest/gtest.h>

#include <fstream>

#include "internal/basis/format.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/pruefung.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/vorgang.h"
#include "internal/vorlage/vorlage.h"
#include "internal/vorgang/testhilfe.h"
#include "internal/zuordnung/zuordnung.h"

namespace zelto::vorgang {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ shared steps

TEST(Schritte, FeldSchluessel) {
  struct Fall {
    const char* pfad;
    const char* schluessel;
  };
  // A status key is coarser than a path. A position or tax row keeps its index and loses the
  // field, all of nachlaesse shares one key, and plz and zusatz both fall under the party's
  // anschrift, while name stays on its own. So "positionen.2.menge" and any other field of that
  // row meet in the status "positionen.2".
  for (const Fall& f : std::initializer_list<Fall>{
           {"nummer", "nummer"},
           {"positionen.2.menge", "positionen.2"},
           {"steuern.0.betrag", "steuern.0"},
           {"nachlaesse.1.grund", "nachlaesse"},
           {"verkaeufer.plz", "verkaeufer.anschrift"},
           {"kaeufer.zusatz", "kaeufer.anschrift"},
           {"verkaeufer.name", "verkaeufer.name"},
           {"zahlung.skonto.bis", "zahlung.skonto"},
           {"zahlung.iban", "zahlung.iban"},
           {"summen.brutto", "summen.brutto"},
       })
    EXPECT_EQ(feldSchluessel(f.pfad), f.schluessel) << f.pfad;
}

TEST(Schritte, NormalisierenUndFlach) {
  rechnung::Daten d;
  d.nummer = "  R-1 ";
  d.datum = "\t2026-01-02 ";
  d.bezug = " B ";
  d.waehrung = " eur ";
  // Free text is left alone: kurz must come back with its outer blanks, unlike the number, the
  // date and the reference, which are trimmed.
  d.kurz = " bleibt ";
  d.zahlung.bic = " cobadeffxxx";
  // Lower case, blanks and a hyphen inside the IBAN must all go, so that differently typed forms
  // of one account compare equal.
  d.zahlung.iban = "de89 3704-0044 0532 0130 00";
  // The gap before 789 is a no-break space. It is two bytes in UTF-8, so a filter for ASCII blanks
  // would leave it in the VAT ID.
  d.verkaeufer.ustIdNr = "de 123 456\u00a0789";
  d.kaeufer.ustIdNr = " atu 1234 ";
  d.zahlung.lastschrift = true;
  d.positionen.push_back({.menge = "2"});
  rechnung::Daten n = normalisieren(d);
  EXPECT_EQ(n.nummer, "R-1");
  EXPECT_EQ(n.datum, "2026-01-02");
  EXPECT_EQ(n.bezug, "B");
  EXPECT_EQ(n.waehrung, "EUR");
  EXPECT_EQ(n.kurz, " bleibt ");
  EXPECT_EQ(n.zahlung.bic, "COBADEFFXXX");
  EXPECT_EQ(n.zahlung.iban, "DE89370400440532013000");
  EXPECT_EQ(n.verkaeufer.ustIdNr, "DE123456789");
  EXPECT_EQ(n.kaeufer.ustIdNr, "ATU1234");

  // The flat form maps dotted paths to texts, with list indexes from 0. It holds set values only,
  // so a missing key stands for an empty text or false.
  auto f = flach(n);
  EXPECT_EQ(f.at("positionen.0.menge"), "2");
  EXPECT_EQ(f.at("zahlung.lastschrift"), "ja");
  EXPECT_EQ(f.at("verkaeufer.ustIdNr"), "DE123456789");
  EXPECT_FALSE(f.contains("oeffentlich"));       // false leaves nothing
  EXPECT_FALSE(f.contains("positionen.0.nr"));   // nor does an empty text
  EXPECT_FALSE(f.contains("zahlung.skonto"));

  // The copy is independent of the original.
  rechnung::Daten k = kopie(n);
  EXPECT_EQ(k, n);
  // Changing a row of the copy shows that the list was copied as well, not just the outer fields.
  k.positionen[0].menge = "3";
  EXPECT_EQ(n.positionen[0].menge, "2");
}

TEST(Schritte, UnterschiedeKuerzenNachZeichen) {
  rechnung::Daten alt, neu;
  alt.nummer = "1";
  alt.kurz = "weg";
  neu.nummer = "2";
  std::string lang;
  for (int i = 0; i < 250; ++i) lang += "ä";  // two bytes each: the cut must not split one
  neu.verkaeufer.name = lang;
  auto u = Unterschiede(alt, neu);
  // Three entries: nummer changed, kurz emptied, verkaeufer.name filled. Fields equal on both
  // sides do not appear, and an emptied field still counts, with "" as its new value.
  ASSERT_EQ(u.size(), 3u);
  EXPECT_EQ(u.at("nummer"), (Aenderung{"1", "2"}));
  EXPECT_EQ(u.at("kurz"), (Aenderung{"weg", ""}));
  EXPECT_EQ(u.at("verkaeufer.name").Vorher, "");
  // 250 letters take 500 bytes. The cut comes after 200 code points, which here are 400 bytes, and
  // the mark is appended beyond that length. Counting bytes instead would keep only 100 letters.
  EXPECT_EQ(u.at("verkaeufer.name").Nachher, lang.substr(0, 400) + " …");
  EXPECT_TRUE(JsonText(ZuJson(u)).has_value());  // valid UTF-8 throughout
  EXPECT_TRUE(Unterschiede(neu, neu).empty());

  // Exactly 200 code points stay whole.
  neu.verkaeufer.name = lang.substr(0, 400);
  EXPECT_EQ(Unterschiede(alt, neu).at("verkaeufer.name").Nachher, lang.substr(0, 400));
}

TEST(Schritte, PfadNamen) {
  // Nine paths give eight labels, because name and plz of the seller share "Verkäufer". Labels
  // follow the order of first appearance, and a path without a label of its own, here waehrung, is
  // passed through as it is.
  EXPECT_EQ(pfadNamen({"verkaeufer.name", "verkaeufer.plz", "zahlung.iban", "positionen.*.einheit", "kaeufer.ort",
                       "leistungsdatum", "zahlung.bic", "zahlung.kontoinhaber", "waehrung"}),
            (std::vector<std::string>{"Verkäufer", "IBAN", "Einheiten", "Käufer", "Leistungsdatum", "BIC",
                                      "Kontoinhaber", "waehrung"}));
}

// ------------------------------------------------------------ the service

constexpr const char* Kopf = "0123456789abcdef";

// One page with the few lines recognition needs for an issuer, the number 2026-17, a date and a
// total. The argument becomes the model's Kopf, the value a sender template is found by.
erkennung::Rohdaten seitenmodell(const std::string& kopf = "") {
  auto r = erkennung::RohdatenLesen(R"({"seiten":[{"nr":1,"breite":595,"hoehe":842,"quelle":"text","zeilen":[
    {"y":60,"h":10,"teile":[{"x":50,"b":120,"text":"Muster GmbH"}]},
    {"y":80,"h":10,"teile":[{"x":50,"b":200,"text":"Rechnung Nr. 2026-17"}]},
    {"y":100,"h":10,"teile":[{"x":50,"b":200,"text":"Rechnungsdatum: 05.03.2026"}]},
    {"y":300,"h":10,"teile":[{"x":50,"b":100,"text":"Gesamtbetrag"},{"x":400,"b":60,"text":"119,00 EUR"}]}
  ]}],"anhaenge":[]})");
  // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
  // functions.
  EXPECT_TRUE(r) << r.error().Text();
  r->Kopf = kopf;
  return *r;
}

class EntwurfTest : public test::DienstTest {
 protected:
  void SetUp() override {
    DienstTest::SetUp();
    // A fatal failure in the base SetUp ends only that function. Without this check the import
    // would go on with a service that was never set up.
    if (HasFatalFailure()) return;
    fs::path p = ordner.pfad / "rechnung.pdf";
    std::ofstream(p, std::ios::binary) << "%PDF-1.7\nA\n%%EOF\n";
    auto imp = dienst.Importieren(p.string());
    ASSERT_TRUE(imp) << imp.error().Text();
    id = imp->vorgang.ID;
  }

  int64_t zahl(const std::string& sql) { return st->DB->QueryRow(sql).value()->Ganz(0); }
  // The tests rely on the newest entry coming first: index 0 or front() is what the last call
  // logged.
  std::vector<protokoll::Eintrag> eintraege() { return *protokoll::Liste(*st->DB, "vorgang", 0, id, 0); }
  std::vector<std::string> aktionen() {
    std::vector<std::string> a;
    for (const auto& e : eintraege()) a.push_back(e.Aktion);
    return a;
  }
  // Rows of every table an operation may write, to show that nothing was.
  std::string stand() {
    // Counts reveal new rows, sums of versions reveal changed ones. COALESCE covers tables that
    // may still be empty, where sum yields NULL; vorgang needs none, since SetUp has already
    // imported a case.
    return Format("%d/%d/%d/%d/%d", zahl("SELECT count(*) FROM erkennung"), zahl("SELECT count(*) FROM protokoll"),
                  zahl("SELECT COALESCE(sum(version), 0) FROM entwurf"), zahl("SELECT sum(version) FROM vorgang"),
                  zahl("SELECT COALESCE(sum(angewandt), 0) FROM vorlage"));
  }
  // Every answer is the draft exactly as a later load reads it.
  Entwurf erkennen(bool ersetzen = false, const std::string& kopf = "") {
    return erkennen(seitenmodell(kopf), ersetzen);
  }
  Entwurf erkennen(const erkennung::Rohdaten& modell, bool ersetzen) {
    // ersetzen decides what happens when a draft exists: false hands back the existing one, true
    // builds it anew from a new run.
    auto e = dienst.ErkennungSpeichern(id, modell, "9.9.9", ersetzen);
    EXPECT_TRUE(e) << e.error().Text();
    // The caller gets an empty draft after a failure, so its own expectations still run and report
    // instead of reading a missing result.
    if (!e) return Entwurf{};
    auto geladen = dienst.EntwurfLaden(id);
    EXPECT_TRUE(geladen) << geladen.error().Text();
    if (geladen) {
      // Comparing the dumped text also covers the order of the keys, not just their values.
      EXPECT_EQ(ZuJson(*e).dump(), ZuJson(*geladen).dump());
    }
    return *e;
  }

  // The case imported by SetUp, on which the tests work.
  int64_t id = 0;
};

TEST_F(EntwurfTest, ErsteErkennungWiederholungUndErsetzen) {
  EXPECT_TRUE(dienst.EntwurfLaden(id).error().Ist(ErrKeinEntwurf));
  // A case that does not exist and a case without a draft give the same error here.
  EXPECT_TRUE(dienst.EntwurfLaden(9999).error().Ist(ErrKeinEntwurf));
  // Raw data, unlike the draft, is no error before the first run: the call succeeds with a model
  // without pages.
  auto leer = dienst.Rohdaten(id);
  ASSERT_TRUE(leer);
  EXPECT_TRUE(leer->Seiten.empty());

  Entwurf e = erkennen();
  EXPECT_EQ(e.VorgangID, id);
  EXPECT_EQ(e.Version, 1);
  ASSERT_TRUE(e.Erkennung);
  EXPECT_EQ(e.Erkennung->Programmversion, "9.9.9");
  EXPECT_EQ(e.Erkennung->Seiten, 1);
  EXPECT_EQ(e.Erkennung->Quelle, "text");
  EXPECT_EQ(e.Daten.nummer, "2026-17");
  EXPECT_EQ(zahl("SELECT count(*) FROM erkennung"), 1);
  auto v = dienst.Laden(id);
  EXPECT_EQ(v->Status, "entwurf");
  EXPECT_EQ(v->Rechnungsnummer, "2026-17");
  // Case and draft count their versions separately: after the first run the draft is at 1 and the
  // case at 2. Only the draft's version is what EntwurfSpeichern expects.
  EXPECT_EQ(v->Version, 2);
  auto liste = eintraege();
  ASSERT_EQ(liste[0].Aktion, "erkennung");
  const auto& d = liste[0].Details;
  EXPECT_EQ(d["quelle"], "text");
  EXPECT_EQ(d["regelversion"], "1");
  EXPECT_EQ(d["programmversion"], "9.9.9");
  EXPECT_EQ(d["seiten"], 1);
  EXPECT_TRUE(d["fehlend"].is_array());
  // A fixed order keeps the logged list independent of the order in which the missing fields were
  // found.
  EXPECT_TRUE(std::is_sorted(d["fehlend"].begin(), d["fehlend"].end()));
  EXPECT_FALSE(d.contains("vorlage"));
  EXPECT_FALSE(d.contains("xml"));
  auto roh = dienst.Rohdaten(id);
  ASSERT_TRUE(roh);
  // The stored page model must survive the round trip unchanged, compared in its JSON form.
  EXPECT_EQ(erkennung::RohdatenJson(*roh), erkennung::RohdatenJson(seitenmodell()));

  // A user edit, then recognition again without replacing: nothing happens.
  rechnung::Daten bearbeitet = e.Daten;
  bearbeitet.nummer = "HANDARBEIT";
  ASSERT_TRUE(dienst.EntwurfSpeichern(id, 1, bearbeitet, std::nullopt));
  std::string vorher = stand();
  Entwurf gleich = erkennen();
  EXPECT_EQ(gleich.Version, 2);
  EXPECT_EQ(gleich.Daten.nummer, "HANDARBEIT");
  EXPECT_EQ(stand(), vorher);

  // Replacing rebuilds the draft from a new run; the edit is gone.
  Entwurf neu = erkennen(true);
  // The version goes on from 2 to 3 and does not start again at 1, so a caller still holding the
  // edited draft is recognised as outdated.
  EXPECT_EQ(neu.Version, 3);
  EXPECT_EQ(neu.Daten.nummer, "2026-17");
  // The earlier run stays stored. The draft points to the newer one, which is why its ID is
  // compared with the highest in the table.
  EXPECT_EQ(zahl("SELECT count(*) FROM erkennung"), 2);
  EXPECT_EQ(neu.Erkennung->ID, zahl("SELECT max(id) FROM erkennung"));
  EXPECT_EQ(aktionen().front(), "erkennung_wiederholt");
}

TEST_F(EntwurfTest, GroesseDesSeitenmodells) {
  // One attachment carries the bulk; it is no XML, so recognition stays quick.
  erkennung::Rohdaten r;
  r.Anhaenge.push_back({"fuellung.txt", ""});
  // The size of everything around the filling text, measured with an empty attachment. Subtracting
  // it makes the whole JSON exactly as long as the limit.
  size_t rest = JsonText(erkennung::RohdatenJson(r))->size();
  // The letter x needs no escaping in JSON, so each one adds exactly one byte.
  r.Anhaenge[0].XML.assign(static_cast<size_t>(HoechstRohdaten) - rest, 'x');
  ASSERT_EQ(JsonText(erkennung::RohdatenJson(r))->size(), static_cast<size_t>(HoechstRohdaten));
  // The limit itself is still allowed; one byte more, below, is refused.
  auto ok = dienst.ErkennungSpeichern(id, r, "1", false);
  ASSERT_TRUE(ok) << ok.error().Text();

  r.Anhaenge[0].XML += 'x';
  std::string vorher = stand();
  // Replacing is requested because a draft now exists, and without it the call might just hand
  // that draft back.
  auto zuGross = dienst.ErkennungSpeichern(id, r, "1", true);
  ASSERT_FALSE(zuGross);
  EXPECT_EQ(zuGross.error().Text(), "Der gelesene Inhalt ist mit 20 MB zu groß");
  EXPECT_EQ(stand(), vorher);

  // An attachment beyond the limit on its own is refused before recognition reads it.
  r.Anhaenge[0].XML.assign(static_cast<size_t>(HoechstRohdaten) + 1, 'x');
  auto anhangZuGross = dienst.ErkennungSpeichern(id, r, "1", true);
  ASSERT_FALSE(anhangZuGross);
  EXPECT_EQ(anhangZuGross.error().Text(), "Der gelesene Inhalt ist mit 20 MB zu groß");
  EXPECT_EQ(stand(), vorher);
}

TEST_F(EntwurfTest, FreigegebeneUndVerworfeneVorgaengeBleibenUnberuehrt) {
  Entwurf e = erkennen();
  struct Fall {
    const char* sql;
    // Refers to the shared error value, which Ist compares against, so the kind of error is
    // checked even where no text is given.
    const Fehler& fehler;
    const char* text;
  };
  // The statements act one after another on the same row. The last one sets the status back to
  // entwurf, so that the discarding alone is the reason for the refusal and not the release left
  // over from the case before.
  for (const Fall& f : {Fall{"UPDATE vorgang SET status = 'freigegeben'", ErrFreigegeben,
                             "Der Vorgang ist freigegeben und kann nicht mehr bearbeitet werden"},
                        Fall{"UPDATE vorgang SET status = 'ausgegeben'", ErrFreigegeben, nullptr},
                        Fall{"UPDATE vorgang SET status = 'entwurf', verworfen = 'x'", ErrVerworfen,
                             "Der Vorgang ist verworfen. Bitte zuerst „Wieder aufnehmen“."}}) {
    ASSERT_TRUE(st->DB->Exec(f.sql));
    std::string vorher = stand();
    rechnung::Daten d = e.Daten;
    // A real change is needed: saving an unchanged draft writes nothing anyway and would not show
    // that the state blocks it.
    d.nummer = "neu";
    auto s = dienst.EntwurfSpeichern(id, e.Version, d, std::nullopt);
    ASSERT_FALSE(s) << f.sql;
    EXPECT_TRUE(s.error().Ist(f.fehler));
    if (f.text) {
      EXPECT_EQ(s.error().Text(), f.text);
    }
    // Both ways are refused. Even the call that would otherwise only return the existing draft
    // fails on a released or discarded case.
    for (bool ersetzen : {false, true}) {
      auto r = dienst.ErkennungSpeichern(id, seitenmodell(), "1", ersetzen);
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().Ist(f.fehler));
    }
    EXPECT_EQ(stand(), vorher) << f.sql;
  }
  EXPECT_EQ(dienst.ErkennungSpeichern(4711, seitenmodell(), "1", false).error().Text(), "Vorgang nicht gefunden");
}

TEST_F(EntwurfTest, AbsenderVorlage) {
  // Each rule pairs what recognition read at a path with the user's correction. Both say that
  // nothing was read there, which fits the page model: it shows neither a BIC nor an account
  // holder.
  vorlage::Regel bic{.Pfad = "zahlung.bic", .Erkannt = "", .Korrigiert = "COBADEFFXXX"};
  vorlage::Regel inhaber{.Pfad = "zahlung.kontoinhaber", .Erkannt = "", .Korrigiert = "Muster GmbH"};
  // The key is "kopf:" followed by the same value that seitenmodell puts into the model. If the
  // two differed, the template would not be found.
  auto m = vorlage::Merken(*st->DB, {std::string("kopf:") + Kopf}, "Muster", {bic, inhaber}, zeit::Jetzt());
  ASSERT_TRUE(m && m->vorlage) << (m ? "" : m.error().Text());
  int64_t vid = m->vorlage->ID;
  auto angewandt = [&] { return zahl(Format("SELECT angewandt FROM vorlage WHERE id = %d", vid)); };
  // Read after the template is stored, so the final comparison counts only what the two runs below
  // add.
  int64_t anfang = angewandt();

  struct Fall {
    bool aktiv;
    bool angewendet;
  };
  // The inactive pass comes first and must leave no trace: no note, no count, no BIC. The active
  // pass then shows that the same template and the same page do take effect.
  for (const Fall& f : {Fall{false, false}, Fall{true, true}}) {
    ASSERT_TRUE(st->DB->Exec("UPDATE vorlage SET aktiv = ? WHERE id = ?", f.aktiv, vid));
    int64_t vorher = angewandt();
    // Replacing makes the second pass a new run; without it the draft of the first pass would come
    // back and the template would not be tried.
    Entwurf e = erkennen(true, Kopf);
    const std::string note =
        "Absender-Vorlage „Muster“ angewendet: 2 Angabe(n) aus früheren Korrekturen übernommen (BIC, Kontoinhaber).";
    const auto& hinweise = e.Erkennung->Hinweise;
    EXPECT_EQ(std::find(hinweise.begin(), hinweise.end(), note) != hinweise.end(), f.angewendet);
    EXPECT_EQ(angewandt(), vorher + (f.angewendet ? 1 : 0));
    EXPECT_EQ(e.Daten.zahlung.bic, f.angewendet ? "COBADEFFXXX" : "");
    auto details = eintraege().front().Details;
    // Fatal on purpose: the lines below read inside "vorlage" and make sense only if the key is
    // there.
    ASSERT_EQ(details.contains("vorlage"), f.angewendet);
    if (f.angewendet) {
      EXPECT_EQ(details["vorlage"]["vorlageId"], vid);
      EXPECT_EQ(details["vorlage"]["pfade"], (JsonSortiert{"zahlung.bic", "zahlung.kontoinhaber"}));
      EXPECT_EQ(e.Felder.at("zahlung.bic").quelle, "vorlage");
      // The stored result keeps what recognition read; only the draft changed.
      auto r = st->DB->QueryRow("SELECT json_extract(ergebnis, '$.daten.zahlung.bic') FROM erkennung "
                                "ORDER BY id DESC LIMIT 1");
      EXPECT_EQ((*r)->Text(0), "");
    }
  }
  // Two runs, one application: only the active pass may have counted.
  EXPECT_EQ(angewandt(), anfang + 1);
}

TEST_F(EntwurfTest, XmlBefundeNachDerPruefungUndLaufangaben) {
  // A run as the XML path stores it, written by hand: its findings cannot be
  // recomputed from the data and follow the plausibility findings.
  rechnung::Daten d;
  d.nummer = "X-1";
  // Of the two stored findings only xml_abweichung is taken over. pflicht_datum can be derived
  // from the data, so the stored copy is dropped and the check is run afresh; keeping it too would
  // risk listing it twice.
  Json ergebnis{{"daten", rechnung::ZuJson(d)},
                {"felder", Json::object()},
                {"befunde", Json::array({Json{{"code", "xml_abweichung"}, {"stufe", "warnung"}, {"text", "A"}},
                                         Json{{"code", "pflicht_datum"}, {"stufe", "fehler"}, {"text", "B"}}})},
                {"quelle", "xml"},
                {"xmlName", "factur-x.xml"},
                {"xmlProfil", "EN 16931"},
                {"xmlSyntax", "CII"},
                {"version", "1"}};
  // The run gets the fixed id 7 so that the draft inserted next can refer to it. The raw data
  // holds two empty page objects, from which the page count 2 expected below is taken.
  ASSERT_TRUE(st->DB->Exec(
      "INSERT INTO erkennung (id, vorgang_id, zeitpunkt, quelle, regelversion, programmversion, rohdaten, ergebnis) "
      "VALUES (7, ?, 'z', 'xml', '1', 'p', '{\"seiten\":[{},{}]}', ?)",
      id, ergebnis.dump()));
  // The statuses are stored as JSON null. Loading must turn that into an empty map, and the answer
  // must show {} and not null.
  ASSERT_TRUE(st->DB->Exec("INSERT INTO entwurf (vorgang_id, erkennung_id, daten, felder, geaendert) "
                           "VALUES (?, 7, ?, 'null', 'z')",
                           id, rechnung::ZuJson(d).dump()));
  auto e = dienst.EntwurfLaden(id);
  ASSERT_TRUE(e) << e.error().Text();
  auto pruefung = rechnung::Pruefen(d);
  // Without at least one plausibility finding the order of the two groups could not be seen.
  ASSERT_FALSE(pruefung.empty());
  // All freshly computed findings plus the one kept from the run. With both stored findings taken
  // over it would be two more.
  ASSERT_EQ(e->Befunde.size(), pruefung.size() + 1);
  EXPECT_EQ(e->Befunde.back().code, "xml_abweichung");
  EXPECT_TRUE(e->Felder.empty());
  Json j = ZuJson(*e);
  EXPECT_EQ(j["felder"], Json::object());
  EXPECT_EQ(j["erkennung"]["seiten"], 2);
  EXPECT_EQ(j["erkennung"]["xmlName"], "factur-x.xml");
  EXPECT_EQ(j["erkennung"]["xmlSyntax"], "CII");
  // The stored result has no hinweise at all, yet the answer gives an empty list, so a reader need
  // not tell missing from empty.
  EXPECT_EQ(j["erkennung"]["hinweise"], Json::array());
  // The keys are collected in iteration order, so this fixes the order in which the answer is
  // written, which is not alphabetical.
  std::vector<std::string> schluessel;
  for (auto it = j.begin(); it != j.end(); ++it) schluessel.push_back(it.key());
  EXPECT_EQ(schluessel, (std::vector<std::string>{"vorgangId", "daten", "felder", "befunde", "version", "geaendert",
                                                  "erkennung"}));
}

TEST_F(EntwurfTest, LaufMitEingebetteterXml) {
  // An attached invoice whose number and amount the visible text lacks: the
  // run's findings of the XML follow the plausibility findings, in the answer
  // as in every later load.
  erkennung::Rohdaten r = seitenmodell();
  r.Anhaenge.push_back({"factur-x.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"
 xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"
 xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100">
<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn:cen.eu:en16931:2017</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>
<rsm:ExchangedDocument><ram:ID>X-9</ram:ID><ram:TypeCode>380</ram:TypeCode>
<ram:IssueDateTime><udt:DateTimeString format="102">20260305</udt:DateTimeString></ram:IssueDateTime></rsm:ExchangedDocument>
<rsm:SupplyChainTradeTransaction>
<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>Muster GmbH</ram:Name></ram:SellerTradeParty></ram:ApplicableHeaderTradeAgreement>
<ram:ApplicableHeaderTradeSettlement><ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
<ram:SpecifiedTradeSettlementHeaderMonetarySummation>
<ram:GrandTotalAmount>250.00</ram:GrandTotalAmount><ram:DuePayableAmount>250.00</ram:DuePayableAmount>
</ram:SpecifiedTradeSettlementHeaderMonetarySummation></ram:ApplicableHeaderTradeSettlement>
</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>)"});
  Entwurf e = erkennen(r, false);
  ASSERT_TRUE(e.Erkennung);
  EXPECT_EQ(e.Erkennung->Quelle, "xml");
  EXPECT_EQ(e.Erkennung->XmlName, "factur-x.xml");
  // The XML takes precedence over the visible text, where the number is 2026-17.
  EXPECT_EQ(e.Daten.nummer, "X-9");
  std::vector<std::string> xml;
  for (const auto& b : e.Befunde)
    if (b.code.starts_with("xml_")) xml.push_back(b.code);
  // X-9 is not on the page, and neither is 250.00, since the page shows 119,00. The XML carries
  // that amount twice, as grand total and as amount due, and the finding is expected twice.
  EXPECT_EQ(xml, (std::vector<std::string>{"xml_nummer_unsichtbar", "xml_betrag_unsichtbar", "xml_betrag_unsichtbar"}));
  ASSERT_FALSE(e.Befunde.empty());
  EXPECT_TRUE(e.Befunde.back().code.starts_with("xml_"));
}

TEST_F(EntwurfTest, Speichern) {
  Entwurf e = erkennen();
  rechnung::Daten basis = e.Daten;
  // Three rows, so that index 2 exists for the edit of a single row further down.
  basis.positionen.assign(3, rechnung::Position{.beschreibung = "Ware", .menge = "1"});
  basis.verkaeufer.plz = "10115";
  auto s = dienst.EntwurfSpeichern(id, 1, basis, e.Felder);
  ASSERT_TRUE(s) << s.error().Text();
  ASSERT_EQ(s->Version, 2);

  // An outdated version changes nothing.
  std::string vorher = stand();
  // Version 1 was used up by the save above, which moved the draft to 2. The data are the same as
  // stored, so the refusal rests on the version alone.
  auto alt = dienst.EntwurfSpeichern(id, 1, basis, std::nullopt);
  ASSERT_FALSE(alt);
  EXPECT_TRUE(alt.error().Ist(ErrEntwurfVeraltet));
  EXPECT_EQ(alt.error().Text(), "Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden.");
  // The unchanged draft comes back as it is: same version, no entry.
  auto gleich = dienst.EntwurfSpeichern(id, 2, basis, s->Felder);
  ASSERT_TRUE(gleich);
  EXPECT_EQ(gleich->Version, 2);
  EXPECT_EQ(stand(), vorher);
  // Statuses that change in other ways than confirmation or box are not stored.
  auto felder = s->Felder;
  felder["nummer"].hinweis = "anders";
  // With equal data, a changed hint counts as no change: the call succeeds and the version stays
  // at 2.
  EXPECT_EQ(dienst.EntwurfSpeichern(id, 2, basis, felder)->Version, 2);
  EXPECT_EQ(stand(), vorher);

  // Confirming one field writes only its confirmation.
  felder = s->Felder;
  felder["nummer"].bestaetigt = true;
  auto b = dienst.EntwurfSpeichern(id, 2, basis, felder);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Version, 3);
  auto liste = eintraege();
  EXPECT_EQ(liste[0].Aktion, "angaben_bestaetigt");
  EXPECT_EQ(liste[0].Details, (JsonSortiert{{"felder", {"nummer"}}}));
  // The first save of this test changed data and was logged as such. A confirmation gets an action
  // of its own that names only the status key.
  EXPECT_EQ(liste[1].Aktion, "daten_geaendert");

  // A moved box alone is a change, without an audit entry.
  felder = b->Felder;
  // Boxes are stored because the version moves from 3 to 4, but they say nothing about the invoice
  // itself, so the number of entries stays the same.
  felder["nummer"].box = rechnung::Box{1, 10, 20, 30, 5};
  size_t anzahl = eintraege().size();
  auto box = dienst.EntwurfSpeichern(id, 3, basis, felder);
  EXPECT_EQ(box->Version, 4);
  EXPECT_EQ(eintraege().size(), anzahl);

  // Edited fields become certain, manual and confirmed under their status key.
  rechnung::Daten d = basis;
  d.verkaeufer.plz = "20095";
  d.positionen[2].menge = "5";
  d.kurz.clear();
  // A text that is no amount is kept in the draft, while the case, which holds amounts as whole
  // cents, is left without a value.
  d.summen.brutto = "kein Betrag";
  // Half a cent is rounded up: 100.005 is 10000.5 cents, and the case gets 10001.
  d.summen.netto = "100.005";
  d.waehrung = " chf ";
  // No statuses are passed, so the stored ones remain the basis. That is why the box of nummer,
  // set one save earlier, is still found below.
  auto g = dienst.EntwurfSpeichern(id, 4, d, std::nullopt);
  ASSERT_TRUE(g) << g.error().Text();
  EXPECT_EQ(g->Version, 5);
  // The edits were made at verkaeufer.plz and positionen.2.menge; their statuses are found under
  // the coarser keys that feldSchluessel gives.
  for (const char* k : {"verkaeufer.anschrift", "positionen.2"}) {
    const auto& f = g->Felder.at(k);
    EXPECT_EQ(f.guete, "sicher") << k;
    EXPECT_EQ(f.quelle, "manuell") << k;
    EXPECT_TRUE(f.bestaetigt) << k;
    EXPECT_TRUE(f.hinweis.empty()) << k;
  }
  EXPECT_TRUE(g->Felder.at("summen.netto").kritisch);
  EXPECT_EQ(g->Felder.at("nummer").box, (rechnung::Box{1, 10, 20, 30, 5}));
  EXPECT_EQ(g->Daten.waehrung, "CHF");
  EXPECT_EQ(ZuJson(*g), ZuJson(*dienst.EntwurfLaden(id))) << "the answer is the stored draft";
  auto v = dienst.Laden(id);
  EXPECT_EQ(v->Waehrung, "CHF");
  EXPECT_FALSE(v->Brutto.has_value());
  EXPECT_EQ(v->Netto, 10001);
  EXPECT_EQ(v->Kurz, "");
  auto aenderungen = eintraege().front().Details["aenderungen"];
  EXPECT_EQ(aenderungen["verkaeufer.plz"], (JsonSortiert{{"vorher", "10115"}, {"nachher", "20095"}}));
  EXPECT_EQ(aenderungen["positionen.2.menge"], (JsonSortiert{{"vorher", "1"}, {"nachher", "5"}}));
  // Clearing kurz is a change only if recognition had filled it; otherwise there is no entry to
  // look at.
  if (!e.Daten.kurz.empty()) {
    EXPECT_EQ(aenderungen["kurz"]["nachher"], "");
  }

  // A currency of two letters: the draft keeps it, the case says EUR.
  d.waehrung = "eu";
  auto zwei = dienst.EntwurfSpeichern(id, 5, d, std::nullopt);
  ASSERT_TRUE(zwei);
  // The draft only trims and capitalises, so "eu" becomes "EU" and stays visible for correction.
  // The case falls back to a usable code.
  EXPECT_EQ(zwei->Daten.waehrung, "EU");
  EXPECT_EQ(dienst.Laden(id)->Waehrung, "EUR");
}


// A self-billed credit note is issued by its buyer: choosing that kind, or
// leaving it, turns the parties read round once, their statuses with them;
// any other change of kind, and a second save, leave them where they are.
TEST_F(EntwurfTest, BelegartGutschriftTauschtDieParteienEinmal) {
  Entwurf e = erkennen();
  // The starting kind must not be a credit note already, or the first save below would itself turn
  // the parties.
  ASSERT_NE(e.Daten.dokumentart, "gutschrift");
  einstellung::Firma firma;
  firma.Name = "Muster Werkstatt GmbH";
  firma.UStIdNr = "DE811111111";

  // The parties as read: the own letterhead, the customer's window, the
  // issuer's name with the box it was read from.
  rechnung::Daten d = e.Daten;
  d.dokumentart = "rechnung";
  d.verkaeufer = {.name = "Muster Werkstatt GmbH", .plz = "50667", .ustIdNr = "DE811111111"};
  d.kaeufer = {.name = "Kunde KG", .plz = "12345", .ansprechpartner = "Frau Beispiel"};
  rechnung::Feldstatusse felder = e.Felder;
  felder["verkaeufer.name"].box = rechnung::Box{1, 50, 60, 120, 10};
  auto gelesen = dienst.EntwurfSpeichern(id, e.Version, d, felder);
  ASSERT_TRUE(gelesen) << gelesen.error().Text();
  // Copies of the parties as stored, after normalising. Every later step is compared with these
  // two, whichever place they are in.
  const rechnung::Beteiligter absender = gelesen->Daten.verkaeufer, empfaenger = gelesen->Daten.kaeufer;
  const rechnung::Feldstatus absenderName = gelesen->Felder.at("verkaeufer.name");
  ASSERT_TRUE(absenderName.box);
  // A status as recognition leaves it, not the user's: a turn does not make
  // it checked.
  const rechnung::Feldstatus empfaengerName{.guete = "wahrscheinlich", .quelle = "text", .seite = 1};
  // The own company is the seller at this point, so the document goes out. The same answer is
  // expected after every step.
  EXPECT_EQ(zuordnung::Vorschlagen(gelesen->Daten, firma, {}, "").Richtung, "ausgang");

  struct Schritt {
    const char* art;
    const char* nummer;  // a user's edit saved with the kind
    bool getauscht;      // the letterhead's issuer now in the buyer's place
  };
  d = gelesen->Daten;
  felder = gelesen->Felder;
  // Placed by hand, because the save above marked the edited name as manual and confirmed. With
  // the unconfirmed status one can see whether a turn wrongly counts as an edit.
  felder["kaeufer.name"] = empfaengerName;
  int64_t version = gelesen->Version;
  // Only entering and leaving gutschrift turns the parties. The third step keeps the kind and
  // changes just the number, so a turn on every save of a credit note would show there; the fourth
  // brings the parties back.
  for (const Schritt& s : std::initializer_list<Schritt>{{"korrektur", "K-1", false},
                                                        {"gutschrift", "K-1", true},
                                                        {"gutschrift", "G-2", true},
                                                        {"rechnung", "G-2", false}}) {
    SCOPED_TRACE(std::string(s.art) + " " + s.nummer);
    d.dokumentart = s.art;
    d.nummer = s.nummer;
    auto r = dienst.EntwurfSpeichern(id, version, d, felder);
    ASSERT_TRUE(r) << r.error().Text();
    // Every step changes the kind or the number, so every save writes and the version grows by one
    // each time.
    EXPECT_EQ(r->Version, version + 1);
    EXPECT_EQ(r->Daten.verkaeufer, s.getauscht ? empfaenger : absender);
    EXPECT_EQ(r->Daten.kaeufer, s.getauscht ? absender : empfaenger);
    EXPECT_EQ(r->Daten.nummer, s.nummer);
    // The names keep the statuses they were read with, under their new keys.
    EXPECT_EQ(r->Felder.at(s.getauscht ? "kaeufer.name" : "verkaeufer.name"), absenderName);
    // The customer's name moves to the seller's key and back, and its status must stay unconfirmed
    // although the text at both paths has changed.
    EXPECT_EQ(r->Felder.at(s.getauscht ? "verkaeufer.name" : "kaeufer.name"), empfaengerName);
    EXPECT_EQ(ZuJson(*r), ZuJson(*dienst.EntwurfLaden(id)));
    // The own company issued the document either way: it goes out.
    EXPECT_EQ(zuordnung::Vorschlagen(r->Daten, firma, {}, "").Richtung, "ausgang");
    // The next step starts from the answer, parties already turned, as a caller would send it
    // back. Reusing the old data would undo the turn by itself.
    d = r->Daten;
    felder = r->Felder;
    version = r->Version;
  }
  // The turn is in the audit trail as a change of the data.
  auto aenderungen = eintraege().front().Details["aenderungen"];
  // The newest entry is the step back to rechnung, so the seller goes from the customer to the own
  // company.
  EXPECT_EQ(aenderungen["verkaeufer.name"],
            (JsonSortiert{{"vorher", "Kunde KG"}, {"nachher", "Muster Werkstatt GmbH"}}));
}

}  // namespace
}  // namespace zelto::vorgang
