/*
 * Checks the partner register on two levels: the rules for normal form, field messages and JSON on
 * plain values, and the service against a database file opened for each test. The service tests
 * create partners through the service, use direct SQL for states such as a merged partner or a
 * nearly used-up range, and then read the returned partner, the counter table and the audit list.
 * Steps within a test build on one another: versions, counter values and numbers expected late
 * follow from the earlier writes, so an inserted or moved write can shift the figures after it.
 */
#include "internal/partner/partner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "internal/basis/format.h"

#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::partner {
namespace {

// The smallest input that passes the rules: a name and one role. The number stays 0, so a save
// through the service draws it from the counter.
Daten debitor(std::string name) {
  Daten d;
  d.Name = std::move(name);
  d.IstDebitor = true;
  return d;
}

// The service and the direct SQL work on the same database object, so a test sees at once what the
// service stored and the other way round. The order of the fields matters: they are destroyed from
// the last to the first, so the service and the store let go of the database before the folder
// object goes.
class PartnerTest : public ::testing::Test {
 protected:
  // The ASSERT ends the set-up when the database can't be opened; GoogleTest then skips the test
  // body, which would otherwise dereference an empty store.
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    dienst.DB = st->DB;
    // A fixed clock gives every write of a test the same time, so timestamps can be compared for
    // equality whatever the speed of the run.
    dienst.Jetzt = [] { return *zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00"); };
  }

  // Tells the two kinds of failure apart: an error of the operation leaves no value, while refused
  // input comes back as a value with field messages. ASSERT can't be used in a function that
  // returns a value, so a failed save is recorded and an empty partner with id 0 comes back; the
  // test then runs on.
  Partner anlegen(Daten d, std::string_view herkunft = "manuell") {
    auto g = dienst.Anlegen(std::move(d), herkunft);
    EXPECT_TRUE(g) << g.error().Text();
    if (!g) return {};
    EXPECT_TRUE(g->Ok()) << g->Pruefung.Text();
    return g->partner;
  }

  // Reads the next number to try, not the last one given: 10000 means that the debitor counter has
  // not moved yet, 10003 that it last gave 10002.
  int64_t zaehler(const char* art) {
    return (*st->DB->QueryRow("SELECT naechste FROM nummernkreis WHERE art = ?", art))->Ganz(0);
  }
  // The newest entry comes first, so e[0] is the latest write.
  std::vector<protokoll::Eintrag> eintraege() { return *protokoll::Liste(*st->DB, "partner", 0, 0, 0); }
  // The ASSERT leaves only this helper; the calling test goes on after a failed statement.
  void sql(const std::string& s) { ASSERT_TRUE(st->DB->Exec(s)) << s; }

  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  Dienst dienst;
};

TEST(PartnerRegeln, NormalformUndPruefungAlsTabelle) {
  struct Fall {
    const char* name;
    std::function<void(Daten&)> setzen;
    std::map<std::string, std::string> erwartet;  // empty: valid
  };
  // Each case starts from a valid debitor and changes one thing. Some odd inputs are expected to
  // be valid because normalisation mends them before the check: " at " becomes a two-letter
  // country, "de 123 456 789" loses its blanks, and a reference with a blank value is dropped
  // before its unknown kind could be refused.
  const std::vector<Fall> faelle = {
      {"gueltig", [](Daten&) {}, {}},
      {"leerer Name", [](Daten& d) { d.Name = " \t "; }, {{"name", "Bitte einen Namen angeben."}}},
      {"keine Rolle", [](Daten& d) { d.IstDebitor = false; },
       {{"rolle", "Bitte mindestens eine Rolle wählen: Debitor oder Kreditor."}}},
      {"Debitornummer negativ", [](Daten& d) { d.DebitorNr = -10001; },
       {{"debitorNr", "Debitorennummern liegen zwischen 10000 und 69999."}}},
      {"Kreditornummer im Debitorbereich", [](Daten& d) { d.KreditorNr = 10000; },
       {{"kreditorNr", "Kreditorennummern liegen zwischen 70000 und 99999."}}},
      {"Land dreistellig", [](Daten& d) { d.Land = "DEU"; },
       {{"land", "Land bitte als zweistelligen Ländercode angeben, z. B. DE."}}},
      {"Land klein und leer", [](Daten& d) { d.Land = " at "; }, {}},
      {"E-Mail ohne At", [](Daten& d) { d.Email = "info.example.de"; },
       {{"email", "Die E-Mail-Adresse ist nicht gültig."}}},
      {"E-Mail mit Leerzeichen innen", [](Daten& d) { d.Email = "in fo@example.de"; },
       {{"email", "Die E-Mail-Adresse ist nicht gültig."}}},
      {"E-Mail ohne Punkt", [](Daten& d) { d.Email = "info@localhost"; }, {}},
      {"deutsche USt-IdNr. mit 8 Ziffern", [](Daten& d) { d.UStID = "DE12345678"; },
       {{"ustId", "Eine deutsche USt-IdNr. hat nach „DE“ genau 9 Ziffern."}}},
      {"österreichische USt-IdNr.", [](Daten& d) { d.UStID = "ATU12345678"; }, {}},
      {"USt-IdNr. klein mit Leerzeichen", [](Daten& d) { d.UStID = "de 123 456 789"; }, {}},
      {"USt-IdNr. nur Ziffern", [](Daten& d) { d.UStID = "123456789"; },
       {{"ustId", "Die USt-IdNr. beginnt mit dem Ländercode, z. B. DE123456789."}}},
      {"W-IdNr. mit -00000", [](Daten& d) { d.WIdNr = "DE123456789-00000"; },
       {{"wIdNr",
         "Die W-IdNr. hat die Form DE + 9 Ziffern + Bindestrich + 5-stelliges Unterscheidungsmerkmal, z. B. "
         "DE123456789-00001."}}},
      {"W-IdNr. ohne Bindestrich", [](Daten& d) { d.WIdNr = "de12345678900001"; }, {}},
      {"Leitweg-ID gültig", [](Daten& d) { d.LeitwegID = "04011000-1234512345-06"; }, {}},
      {"Leitweg-ID ohne Prüfziffer", [](Daten& d) { d.LeitwegID = "04011000-1234512345"; },
       {{"leitwegId",
         "Die Leitweg-ID hat die Form Grobadressierung-Feinadressierung-Prüfziffer, z. B. 04011000-1234512345-06."}}},
      {"Leitweg-ID mit Umlaut", [](Daten& d) { d.LeitwegID = "991-ÄB-12"; },
       {{"leitwegId",
         "Die Leitweg-ID hat die Form Grobadressierung-Feinadressierung-Prüfziffer, z. B. 04011000-1234512345-06."}}},
      {"unbekannte Referenzart", [](Daten& d) { d.Referenzen = {{"fremd", "1"}}; },
       {{"referenzen", "Unbekannte Art einer Referenz."}}},
      {"leere Referenz unbekannter Art fällt weg", [](Daten& d) { d.Referenzen = {{"fremd", "  "}}; }, {}},
  };
  // The whole map is compared, so a message too many fails a case just as a missing one does. The
  // check runs on normalised data as it expects; without that step the name " \t " would not be
  // empty.
  for (const auto& f : faelle) {
    Daten d = debitor("Muster GmbH");
    f.setzen(d);
    Pruefungsfehler p = pruefen(normalisieren(d));
    EXPECT_EQ(p.Felder, f.erwartet) << f.name;
  }
  // Several messages: the text follows the keys' order.
  Daten d;
  // Three rules fail at once here: country, name and role. Their keys sort as "land", "name",
  // "rolle", which gives the order of the sentences.
  d.Land = "X";
  Pruefungsfehler p = pruefen(normalisieren(d));
  EXPECT_EQ(p.Text(),
            "Land bitte als zweistelligen Ländercode angeben, z. B. DE. Bitte einen Namen angeben. Bitte mindestens "
            "eine Rolle wählen: Debitor oder Kreditor.");
}

TEST(PartnerRegeln, Normalform) {
  // A run of blanks, tabs or line breaks inside the name becomes one blank, while the ids below
  // lose their inner blanks altogether.
  Daten d = debitor("  Muster \t  Bau\r\nGmbH ");
  d.Land = "";
  d.UStID = " de 123 456 789 ";
  d.WIdNr = "de12345678900001";
  d.LeitwegID = " 04011000 - 12345 -06 ";
  // The no-break space at the front is trimmed like an ordinary blank.
  d.Ort = "\u00a0Köln ";
  // Two references are duplicates only if kind and value both match after trimming: " A1 " and
  // "A1" of the same kind become one, the same value under another kind stays, and the blank value
  // is dropped.
  d.Referenzen = {{"sonstige", " A1 "}, {"sonstige", "A1"}, {"unsere_kundennr", "A1"}, {"sonstige", " "}};
  Daten n = normalisieren(d);
  EXPECT_EQ(n.Name, "Muster Bau GmbH");
  EXPECT_EQ(n.Land, "DE");
  EXPECT_EQ(n.UStID, "DE123456789");
  EXPECT_EQ(n.WIdNr, "DE123456789-00001");
  EXPECT_EQ(n.LeitwegID, "04011000-12345-06");
  EXPECT_EQ(n.Ort, "Köln");
  EXPECT_EQ(n.Referenzen, (std::vector<Referenz>{{"sonstige", "A1"}, {"unsere_kundennr", "A1"}}));
}

TEST(PartnerRegeln, JsonHinUndZurueck) {
  Daten d = debitor("A");
  d.Referenzen = {{"sonstige", "7"}};
  // The round trip compares whole values through the defaulted operator==, so a field missing from
  // either direction shows up as soon as the input gives it something other than its default.
  auto zurueck = DatenAusJson(ZuJson(d));
  ASSERT_TRUE(zurueck) << zurueck.error().Text();
  EXPECT_EQ(*zurueck, d);
  // A number written as text is refused and not converted.
  EXPECT_FALSE(DatenAusJson(Json{{"debitorNr", "10000"}}));
  // Numbers as the settings read them: a fraction, even ".0", and an unsigned
  // value beyond int64 are no whole numbers.
  for (const Json& falsch : {Json(10000.0), Json(uint64_t{1} << 63)}) {
    // The shifted value is 2^63 = 9223372036854775808, one more than the largest int64.
    auto r = DatenAusJson(Json{{"debitorNr", falsch}});
    ASSERT_FALSE(r) << falsch.dump();
    EXPECT_EQ(r.error().Text(), "partner: \"debitorNr\" muss eine ganze Zahl sein");
  }
  // An empty object reads as the defaults, with an empty country; "DE" comes from the
  // normalisation afterwards.
  EXPECT_EQ(normalisieren(*DatenAusJson(Json::object())).Land, "DE");
  Partner p;
  // Null tells a reader that the references were not read, whereas an empty list would claim that
  // there are none.
  p.ReferenzenGeladen = false;
  Json j = ZuJson(p);
  EXPECT_TRUE(j["referenzen"].is_null());
  EXPECT_FALSE(j.contains("zusammengefuehrtIn"));
  // The first key is checked because the JSON keeps the order in which keys were put in, and that
  // order is part of the format.
  EXPECT_EQ(j.begin().key(), "id");
}

// One save is followed through everything it leaves behind: the normalised partner, its number
// from the counter, the audit entry with the same time, and the origin stored with its reference.
TEST_F(PartnerTest, AnlegenSpeichertNormalformUndProtokoll) {
  Daten d = debitor("  Muster  GmbH ");
  d.Land = "";
  d.UStID = "de 123456789";
  d.Referenzen = {{"sonstige", "K-1"}, {"sonstige", "K-1"}};
  Partner p = anlegen(d, "import");
  EXPECT_EQ(p.Name, "Muster GmbH");
  EXPECT_EQ(p.Land, "DE");
  EXPECT_EQ(p.UStID, "DE123456789");
  EXPECT_EQ(p.DebitorNr, 10000);
  EXPECT_EQ(p.KreditorNr, 0);
  EXPECT_EQ(p.Herkunft, "import");
  // An imported partner starts unconfirmed; the first change by hand confirms it.
  EXPECT_FALSE(p.Bestaetigt);
  EXPECT_EQ(p.Version, 1);
  EXPECT_EQ(p.Referenzen.size(), 1u);
  EXPECT_EQ(p.Angelegt, p.Geaendert);
  auto e = eintraege();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Aktion, "partner_angelegt");
  EXPECT_EQ(e[0].ObjektID, p.ID);
  EXPECT_EQ(e[0].Zeit, p.Angelegt);
  // The details are compared as a whole, so a further key in the audit entry needs a change here.
  // A role without a number is logged as 0 and not left out.
  EXPECT_EQ(e[0].Details, (JsonSortiert{{"name", "Muster GmbH"}, {"debitorNr", 10000}, {"kreditorNr", 0},
                                        {"herkunft", "import"}}));
  EXPECT_EQ((*st->DB->QueryRow("SELECT herkunft FROM partner_referenz"))->Text(0), "import");
  // Any origin but "import" is a hand entry.
  EXPECT_EQ(anlegen(debitor("B"), "irgendwas").Herkunft, "manuell");

  // Refused input writes nothing.
  auto falsch = dienst.Anlegen(debitor(""), "manuell");
  // The operation itself succeeds and the refusal sits in the inner result. The two audit entries
  // counted below belong to the two earlier saves that went through.
  ASSERT_TRUE(falsch);
  EXPECT_FALSE(falsch->Ok());
  EXPECT_EQ(eintraege().size(), 2u);
}

TEST_F(PartnerTest, NummernkreisUeberspringtVergebeneUndGehtNurVorwaerts) {
  Daten a = debitor("Hand A");
  a.DebitorNr = 10000;
  Daten b = debitor("Hand B");
  b.DebitorNr = 10001;
  anlegen(a);
  anlegen(b);
  // Numbers typed by hand leave the counter where it was, even when they equal its next value.
  EXPECT_EQ(zaehler("debitor"), 10000);
  // The counter stands at 10000, finds 10000 and 10001 taken, gives 10002 and moves to 10003.
  EXPECT_EQ(anlegen(debitor("Auto")).DebitorNr, 10002);
  EXPECT_EQ(zaehler("debitor"), 10003);

  // A number held by a merged partner is taken all the same.
  Daten c = debitor("Hand C");
  c.DebitorNr = 10005;
  Partner pc = anlegen(c);
  sql(Format("UPDATE partner SET zusammengefuehrt_in = 1 WHERE id = %d", pc.ID));
  Daten doppelt = debitor("Doppelt");
  doppelt.DebitorNr = 10005;
  auto g = dienst.Anlegen(doppelt, "manuell");
  // The collision is no error of the operation: the unique-number failure comes back as a message
  // on the field.
  ASSERT_TRUE(g) << g.error().Text();
  EXPECT_EQ(g->Pruefung.Felder, (std::map<std::string, std::string>{
                                    {"debitorNr", "Diese Debitorennummer ist bereits vergeben."}}));
  EXPECT_EQ(zaehler("debitor"), 10003);  // rolled back with the insert
  // The counter goes on from 10003 and 10004, skips 10005, which the merged partner still holds,
  // gives 10006 and ends at 10007.
  EXPECT_EQ(anlegen(debitor("Auto 2")).DebitorNr, 10003);
  EXPECT_EQ(anlegen(debitor("Auto 3")).DebitorNr, 10004);
  EXPECT_EQ(anlegen(debitor("Auto 4")).DebitorNr, 10006);
  EXPECT_EQ(zaehler("debitor"), 10007);
}

TEST_F(PartnerTest, AusgeschoepfterKreisNenntDieArt) {
  sql("UPDATE nummernkreis SET naechste = 69999 WHERE art = 'debitor'");
  // The upper bound belongs to the range: 69999 is still given, and the counter moves to 70000,
  // one past the end. The next request finds nothing left.
  EXPECT_EQ(anlegen(debitor("Letzter")).DebitorNr, 69999);
  auto g = dienst.Anlegen(debitor("Zu viel"), "manuell");
  // Unlike a number already taken, a used-up range is a real error, since no other input in a
  // field would mend it while the number is left to the counter.
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error().Text(), "Der Nummernkreis ist ausgeschöpft (debitor)");
  EXPECT_TRUE(g.error().Ist(ErrNummernkreisAusgeschoepft));
  EXPECT_EQ(zaehler("debitor"), 70000);
  Daten k;
  k.Name = "Lieferant";
  k.IstKreditor = true;
  // The creditor range has its own counter, so it still gives numbers while the debitor range is
  // used up.
  EXPECT_EQ(anlegen(k).KreditorNr, 70000);
  // A partner in both roles needs a debitor number as well and fails.
  Daten beide = k;
  beide.IstDebitor = true;
  auto g2 = dienst.Anlegen(beide, "manuell");
  ASSERT_FALSE(g2);
  EXPECT_TRUE(g2.error().Ist(ErrNummernkreisAusgeschoepft));
  // The 70001 comes from the supplier saved before. The failed partner in both roles must not cost
  // a creditor number, whichever of its two numbers is drawn first.
  EXPECT_EQ(zaehler("kreditor"), 70001);
}

TEST_F(PartnerTest, AendernVersionZusammenfuehrungUndNummern) {
  Partner p = anlegen(debitor("Muster"), "import");
  // Copies only the editable part of the stored partner; id, version and origin are cut off, which
  // is why id and version are passed separately.
  Daten d = p;
  d.Ort = "Köln";
  d.DebitorNr = 12345;  // a stored number wins
  // The version must match exactly: a higher one is refused as well as an older one.
  auto alt = dienst.Aendern(p.ID, p.Version + 1, d);
  ASSERT_FALSE(alt);
  EXPECT_TRUE(alt.error().Ist(ErrVersion));

  auto g = dienst.Aendern(p.ID, p.Version, d);
  ASSERT_TRUE(g && g->Ok());
  // The typed 12345 is dropped without a message, because the partner already holds 10000. It
  // leaves no trace in the audit entry below either, which names only the town.
  EXPECT_EQ(g->partner.DebitorNr, 10000);
  EXPECT_EQ(g->partner.Version, 2);
  EXPECT_TRUE(g->partner.Bestaetigt);
  EXPECT_EQ(g->partner.Herkunft, "import");
  auto e = eintraege();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Aktion, "partner_geaendert");
  EXPECT_EQ(e[0].Details, (JsonSortiert{{"aenderungen", {{"ort", {{"vorher", ""}, {"nachher", "Köln"}}}}}}));

  // Unchanged data (a reference's kind alone counts as no change) writes nothing.
  Daten mitRef = g->partner;
  mitRef.Referenzen = {{"sonstige", "R1"}};
  auto r = dienst.Aendern(p.ID, 2, mitRef);
  ASSERT_TRUE(r && r->Ok());
  // A new reference alone is a change and raises the version.
  EXPECT_EQ(r->partner.Version, 3);
  // The origin of a reference follows the write that added it, so it is "manuell" although the
  // partner itself was imported.
  EXPECT_EQ((*st->DB->QueryRow("SELECT herkunft FROM partner_referenz"))->Text(0), "manuell");
  mitRef.Referenzen = {{"unsere_kundennr", " R1 "}};
  // " R1 " is normalised to the stored "R1" before the comparison. With only the kind differing
  // nothing is written, so version, stored kind and audit list stay as they were.
  auto gleich = dienst.Aendern(p.ID, 3, mitRef);
  ASSERT_TRUE(gleich && gleich->Ok());
  EXPECT_EQ(gleich->partner.Version, 3);
  EXPECT_EQ(gleich->partner.Referenzen[0].Art, "sonstige");
  EXPECT_EQ(eintraege().size(), 3u);

  // A cleared role keeps its number; setting it again brings it back.
  Daten ohne = gleich->partner;
  // The form data still carry the debitor number here; clearing the flag lets the role rest and
  // does not free the number. This write leads to version 4, the next one to version 5.
  ohne.IstDebitor = false;
  ohne.IstKreditor = true;
  auto k = dienst.Aendern(p.ID, 3, ohne);
  ASSERT_TRUE(k && k->Ok());
  EXPECT_EQ(k->partner.DebitorNr, 10000);
  EXPECT_EQ(k->partner.KreditorNr, 70000);
  Daten wieder = k->partner;
  wieder.IstDebitor = true;
  auto w = dienst.Aendern(p.ID, 4, wieder);
  ASSERT_TRUE(w && w->Ok());
  EXPECT_EQ(w->partner.DebitorNr, 10000);
  // Only one debitor number was ever drawn, so the returning role took the resting 10000 and none
  // from the counter.
  EXPECT_EQ(zaehler("debitor"), 10001);

  // Merged: refused, but only after the version check.
  sql(Format("UPDATE partner SET zusammengefuehrt_in = %d WHERE id = %d", anlegen(debitor("Ziel")).ID, p.ID));
  // Version 5 is still current, since the direct SQL did not raise it. The stale version 4 below
  // gets the version error although the partner is merged, which pins the order of the two checks.
  auto m = dienst.Aendern(p.ID, 5, wieder);
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().Ist(ErrZusammengefuehrt));
  EXPECT_TRUE(dienst.Aendern(p.ID, 4, wieder).error().Ist(ErrVersion));
  EXPECT_TRUE(dienst.Aendern(999, 1, wieder).error().Ist(ErrNichtGefunden));
  EXPECT_TRUE(dienst.Laden(999).error().Ist(ErrNichtGefunden));

  // A typed number that another partner holds: field message, nothing changed.
  Partner x = anlegen(debitor("X"));
  Daten kx = x;
  kx.IstKreditor = true;
  // X holds no creditor number yet, so the typed one counts and is not overruled. It collides with
  // 70000, which the first partner keeps even after being merged.
  kx.KreditorNr = 70000;
  auto belegt = dienst.Aendern(x.ID, 1, kx);
  ASSERT_TRUE(belegt) << belegt.error().Text();
  EXPECT_EQ(belegt->Pruefung.Felder.count("kreditorNr"), 1u);
  EXPECT_EQ(dienst.Laden(x.ID)->Version, 1);
}

TEST_F(PartnerTest, SuchenUndAktive) {
  Daten a = debitor("Zeta Handel");
  a.Strasse = "Lindenweg 1";
  a.Ort = "Köln";
  anlegen(a);  // 10000
  Daten b = debitor("Ölmühle Becker");
  b.Referenzen = {{"unsere_kundennr", "KD-777"}};
  Partner pb = anlegen(b);  // 10001
  Daten c;
  c.Name = "alpha Bau";
  c.IstKreditor = true;
  anlegen(c);
  Partner weg = anlegen(debitor("Alpha Bau Alt"));
  // This partner would match "bau" and the debitor role; its absence from the results below shows
  // that merged partners are left out.
  sql(Format("UPDATE partner SET zusammengefuehrt_in = %d WHERE id = %d", pb.ID, weg.ID));

  auto namen = [](const std::vector<Partner>& l) {
    std::vector<std::string> n;
    for (const auto& p : l) n.push_back(p.Name);
    return n;
  };
  auto alle = dienst.Suchen("", "");
  ASSERT_TRUE(alle);
  // Lower-casing puts "alpha" before "Zeta", but the order is by character value and not by German
  // collation, so "ö" comes after "z".
  EXPECT_EQ(namen(*alle), (std::vector<std::string>{"alpha Bau", "Zeta Handel", "Ölmühle Becker"}));
  // This partner does have a reference; without search words it just isn't read.
  EXPECT_FALSE((*alle)[2].ReferenzenGeladen);
  EXPECT_TRUE(ZuJson((*alle)[2])["referenzen"].is_null());
  // A search text of blanks holds no words and counts as empty.
  EXPECT_EQ(namen(*dienst.Suchen("  ", "debitor")), (std::vector<std::string>{"Zeta Handel", "Ölmühle Becker"}));
  EXPECT_EQ(namen(*dienst.Suchen("", "kreditor")), (std::vector<std::string>{"alpha Bau"}));

  struct Fall {
    const char* suche;
    std::vector<std::string> treffer;
  };
  // Each word must be found somewhere in the search text, as a part of a word too and in either
  // case. Name, town, number and reference count, the street does not. "zeta 10001" finds nothing
  // because each word fits a different partner.
  for (const Fall& f : std::vector<Fall>{{"ÖLMÜHLE 10001", {"Ölmühle Becker"}},
                                         {"mühl", {"Ölmühle Becker"}},
                                         {"kd-777", {"Ölmühle Becker"}},
                                         {"köln", {"Zeta Handel"}},
                                         {"lindenweg", {}},
                                         {"bau", {"alpha Bau"}},
                                         {"zeta 10001", {}}}) {
    auto r = dienst.Suchen(f.suche, "");
    ASSERT_TRUE(r) << f.suche;
    EXPECT_EQ(namen(*r), f.treffer) << f.suche;
  }
  auto mitRef = dienst.Suchen("becker", "");
  ASSERT_EQ(mitRef->size(), 1u);
  EXPECT_EQ((*mitRef)[0].Referenzen.size(), 1u);

  auto aktiv = dienst.Aktive();
  ASSERT_TRUE(aktiv);
  // Ascending ids give the order of creation, unlike the search, which sorts by name.
  EXPECT_EQ(namen(*aktiv), (std::vector<std::string>{"Zeta Handel", "Ölmühle Becker", "alpha Bau"}));
  EXPECT_EQ((*aktiv)[1].Referenzen.size(), 1u);
}


// A case of the partner, straight in the table (the case service is not needed here).
int64_t vorgangAnlegen(store::Store& st, int64_t partnerId) {
  // Counts on across the tests of one process and keeps the files of a test apart. The hash is 63
  // letters plus one digit, 64 characters in all; the digit repeats after ten calls, so more than
  // ten cases in one test would share hashes.
  static int n = 0;
  ++n;
  auto d = st.DB->Exec(
      "INSERT INTO archiv_datei (sha256, groesse, originalname, medientyp, ablage, aufgenommen) "
      "VALUES (?, 1, 'a.pdf', 'application/pdf', ?, '2026-01-01T00:00:00Z')",
      std::string(63, 'a') + std::to_string(n % 10), Format("aa/%d.pdf", n));
  EXPECT_TRUE(d) << d.error().Text();
  // The case needs the id of the archive file, so the file goes in first. The version is not given
  // here; the table starts it at 1, on which the merge test relies.
  auto v = st.DB->Exec(
      "INSERT INTO vorgang (partner_id, original_id, angelegt, geaendert) "
      "VALUES (?, ?, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')",
      partnerId, d->letzteId);
  EXPECT_TRUE(v) << v.error().Text();
  return v->letzteId;
}

TEST_F(PartnerTest, ZusammenfuehrenUebernimmtRolleVorgaengeUndReferenzen) {
  // The source is built so that each rule of the merge shows: a typed number, a street that the
  // target has too, a phone number that it lacks, one reference of its own and one that both
  // share.
  Daten q = debitor("Muster GmbH");
  q.DebitorNr = 10005;
  q.Strasse = "Andere Str. 2";
  q.Telefon = "0221 1";
  q.Referenzen = {{"unsere_lieferantennr", "L-7"}, {"sonstige", "X1"}};
  Partner quelle = anlegen(q);
  Daten z;
  z.Name = "Muster GmbH & Co";
  z.IstKreditor = true;
  z.Strasse = "Hauptstr. 1";
  z.Referenzen = {{"sonstige", "X1"}};
  Partner ziel = anlegen(z);
  int64_t v1 = vorgangAnlegen(*st, quelle.ID), v2 = vorgangAnlegen(*st, quelle.ID);
  // The control: a case that belongs to the target already must keep its version.
  int64_t fremd = vorgangAnlegen(*st, ziel.ID);

  // Stale versions of either side, or the partner itself, change nothing.
  EXPECT_TRUE(dienst.Zusammenfuehren(ziel.ID, 2, quelle.ID, 1).error().Ist(ErrVersion));
  // Each call breaks one condition. The counts below still show only the two creations, and the
  // target is still at version 1, so a refused merge leaves nothing half done.
  EXPECT_TRUE(dienst.Zusammenfuehren(ziel.ID, 1, quelle.ID, 2).error().Ist(ErrVersion));
  EXPECT_TRUE(dienst.Zusammenfuehren(ziel.ID, 1, ziel.ID, 1).error().Ist(ErrSelbst));
  EXPECT_TRUE(dienst.Zusammenfuehren(ziel.ID, 1, 999, 1).error().Ist(ErrNichtGefunden));
  EXPECT_EQ(eintraege().size(), 2u);
  EXPECT_EQ(dienst.Laden(ziel.ID)->Version, 1);

  auto m = dienst.Zusammenfuehren(ziel.ID, 1, quelle.ID, 1);
  ASSERT_TRUE(m) << m.error().Text();
  // Only the two cases of the source count, not the one the target had before.
  EXPECT_EQ(m->Vorgaenge, 2);
  EXPECT_TRUE(m->Ziel.IstDebitor);
  EXPECT_EQ(m->Ziel.DebitorNr, 10000);  // the next free one; 10005 stays with the source
  EXPECT_EQ(m->Ziel.Strasse, "Hauptstr. 1");
  EXPECT_EQ(m->Ziel.Telefon, "0221 1");
  EXPECT_EQ(m->Ziel.Name, "Muster GmbH & Co");
  EXPECT_EQ(m->Ziel.Version, 2);
  // The target's own references come first, then those of the source that it lacks, then the
  // source's former number as text, so that a document naming 10005 can still be linked. The
  // shared X1 appears once.
  EXPECT_EQ(m->Ziel.Referenzen, (std::vector<Referenz>{{"sonstige", "X1"},
                                                        {"unsere_lieferantennr", "L-7"},
                                                        {"sonstige", "frühere Debitorennummer 10005 (zusammengeführt)"}}));
  EXPECT_EQ(m->Quelle.ZusammengefuehrtIn, ziel.ID);
  EXPECT_EQ(m->Quelle.DebitorNr, 10005);
  EXPECT_EQ(m->Quelle.Version, 2);
  for (int64_t v : {v1, v2}) {
    auto r = *st->DB->QueryRow("SELECT partner_id, version FROM vorgang WHERE id = ?", v);
    EXPECT_EQ(r->Ganz(0), ziel.ID);
    EXPECT_EQ(r->Ganz(1), 2);
  }
  EXPECT_EQ((*st->DB->QueryRow("SELECT version FROM vorgang WHERE id = ?", fremd))->Ganz(0), 1);

  auto e = eintraege();
  // Two creations and one entry for each side of the merge. With the newest first, the source at
  // e[0] was written after the target at e[1]; both carry the same details.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].ObjektID, quelle.ID);
  EXPECT_EQ(e[1].ObjektID, ziel.ID);
  EXPECT_EQ(e[0].Details, e[1].Details);
  EXPECT_EQ(e[1].Aktion, "partner_zusammengefuehrt");
  // Lists only the fields filled from the source: the street was set already and stays, and the
  // gained role is not named here.
  EXPECT_EQ(e[1].Details["ergaenzt"], JsonSortiert::array({"telefon"}));
  EXPECT_EQ(e[1].Details["vorgaenge"], 2);
  EXPECT_EQ(e[1].Details["zielDebitorNr"], 10000);
  EXPECT_EQ(e[1].Details["quelleDebitorNr"], 10005);

  // The source is read-only now: no merge, change or role any more, and it is
  // neither found nor offered.
  EXPECT_TRUE(dienst.Zusammenfuehren(quelle.ID, 2, ziel.ID, 2).error().Ist(ErrZusammengefuehrt));
  EXPECT_TRUE(dienst.RolleErgaenzen(quelle.ID, 2, "kreditor").error().Ist(ErrZusammengefuehrt));
  // Both names contain "Muster", but only the target is still active.
  EXPECT_EQ(dienst.Suchen("Muster", "")->size(), 1u);
  // Its number is never handed out again.
  Daten neu = debitor("Neu");
  neu.DebitorNr = 10005;
  auto belegt = dienst.Anlegen(neu, "manuell");
  ASSERT_TRUE(belegt);
  EXPECT_EQ(belegt->Pruefung.Felder.count("debitorNr"), 1u);
}

TEST_F(PartnerTest, ZusammenfuehrenOhneErgaenzungUndMitRuhenderNummer) {
  // The target's debitor role rests with 10000; gaining the role from the
  // source brings that number back and takes nothing from the counter.
  Partner ziel = anlegen(debitor("Ziel"));
  Daten ohne = ziel;
  ohne.IstDebitor = false;
  ohne.IstKreditor = true;
  // Clearing the debitor role leaves 10000 resting with the target, the state this test needs
  // before the merge.
  ziel = dienst.Aendern(ziel.ID, 1, ohne)->partner;
  Partner quelle = anlegen(debitor("Quelle"));
  // Read after the source has drawn its number, so any later difference could only come from the
  // merge.
  int64_t zaehlerVorher = zaehler("debitor");
  vorgangAnlegen(*st, quelle.ID);
  auto m = dienst.Zusammenfuehren(ziel.ID, ziel.Version, quelle.ID, 1);
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_TRUE(m->Ziel.IstDebitor);
  EXPECT_EQ(m->Ziel.DebitorNr, 10000);
  EXPECT_EQ(zaehler("debitor"), zaehlerVorher);
  EXPECT_EQ(m->Vorgaenge, 1);
  // The source had nothing that the target lacked. The key is still there, holding an empty list.
  EXPECT_EQ(eintraege()[0].Details["ergaenzt"], JsonSortiert::array());
}

TEST_F(PartnerTest, RolleErgaenzen) {
  Partner p = anlegen(debitor("Kunde"));
  // The role it has already: unchanged, nothing written.
  auto gleich = dienst.RolleErgaenzen(p.ID, 1, "debitor");
  ASSERT_TRUE(gleich);
  EXPECT_EQ(gleich->Version, 1);
  EXPECT_EQ(eintraege().size(), 1u);
  // The role text is quoted and escaped in the message, so a quotation mark inside it can't be
  // mistaken for its end.
  EXPECT_EQ(dienst.RolleErgaenzen(p.ID, 1, "lieferant\"").error().Text(), "unbekannte Rolle \"lieferant\\\"\"");
  EXPECT_TRUE(dienst.RolleErgaenzen(p.ID, 2, "kreditor").error().Ist(ErrVersion));
  EXPECT_TRUE(dienst.RolleErgaenzen(999, 1, "kreditor").error().Ist(ErrNichtGefunden));

  auto k = dienst.RolleErgaenzen(p.ID, 1, "kreditor");
  ASSERT_TRUE(k) << k.error().Text();
  EXPECT_TRUE(k->IstKreditor);
  EXPECT_EQ(k->KreditorNr, 70000);
  EXPECT_EQ(k->Version, 2);
  // One entry for the creation and one for the new role. The role goes through the ordinary
  // change, so it is logged as such, with the flag and the newly drawn number both listed as
  // differences.
  auto e = eintraege();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Aktion, "partner_geaendert");
  EXPECT_TRUE(e[0].Details["aenderungen"].contains("istKreditor"));
  EXPECT_TRUE(e[0].Details["aenderungen"].contains("kreditorNr"));
}

}  // namespace
}  // namespace zelto::partner
