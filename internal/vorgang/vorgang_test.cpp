/*
 * Runs the case service against a test database and checks import, discarding and resuming, the
 * list with its sums, the lookup of outputs, and the amount and text helpers. The tests put small
 * files through the service, in places set rows directly by SQL to reach states an import does not
 * give, and then compare the returned values, the stored rows and the audit entries. Literal ids
 * such as 1 to 5 rely on each test starting with an empty database, so the order of the imports
 * inside a test matters.
 */
#include "internal/basis/utf8.h"
#include "internal/vorgang/vorgang.h"

#include <gtest/gtest.h>

#include <fstream>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/text.h"
#include "internal/vorgang/testhilfe.h"

namespace zelto::vorgang {
namespace {

namespace fs = std::filesystem;

class VorgangTest : public test::DienstTest {
 protected:
  // Calls without content write identical bytes, which the import takes for the same document;
  // pass different content to get a further case. The temporary stream closes at the end of its
  // statement, so the file is complete on return.
  fs::path pdf(const std::string& name, const std::string& inhalt = "%PDF-1.7\nA\n%%EOF\n") {
    fs::path p = ordner.pfad / "ein" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << inhalt;
    return p;
  }

  // The tests read index 0 as the latest entry.
  std::vector<protokoll::Eintrag> eintraege() { return *protokoll::Liste(*st->DB, "vorgang", 0, 0, 0); }

  // An assertion inside a helper leaves only the helper: a failed statement marks the test as
  // failed, but the test itself runs on.
  void sql(const std::string& s) { ASSERT_TRUE(st->DB->Exec(s)) << s; }

};

TEST_F(VorgangTest, NeuerVorgangUndWiederholterImport) {
  auto r = dienst.Importieren(pdf("rechnung.pdf").string());
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(r->Neu);
  EXPECT_EQ(r->Hinweis, "");
  const Vorgang& v = r->vorgang;
  EXPECT_EQ(v.Richtung, "offen");
  EXPECT_EQ(v.Status, "importiert");
  EXPECT_EQ(v.Waehrung, "EUR");
  EXPECT_EQ(v.Version, 1);
  // The expected time goes through the service's own reader and writer, so the check does not
  // depend on how the offset is written.
  EXPECT_EQ(v.Angelegt, zeit::RFC3339(*zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00")));
  Json j = ZuJson(v);
  // Unset optional values are missing from the JSON altogether, while unknown amounts stay in it
  // as null.
  for (const char* fehlt : {"partnerId", "partnerNr", "bezugId", "verworfen", "ausgabeDateiId", "bezugArt"})
    EXPECT_FALSE(j.contains(fehlt)) << fehlt;
  EXPECT_TRUE(j["netto"].is_null());
  EXPECT_TRUE(j["brutto"].is_null());
  EXPECT_EQ(j["original"]["originalname"], "rechnung.pdf");

  // The same bytes under another name find the same case.
  auto zweit = dienst.Importieren(pdf("kopie.pdf").string());
  ASSERT_TRUE(zweit) << zweit.error().Text();
  EXPECT_FALSE(zweit->Neu);
  EXPECT_EQ(zweit->vorgang.ID, v.ID);
  EXPECT_EQ(zweit->vorgang.Version, 1);
  EXPECT_EQ(zweit->vorgang.Original.Originalname, "rechnung.pdf");
  EXPECT_EQ(zweit->Hinweis, Format("Diese Datei wurde bereits importiert (Vorgang %d). Es wurde kein zweiter "
                                   "Vorgang angelegt.",
                                   v.ID));
  // One entry for each import: the repeat is logged with both the stored name and the newly
  // offered one, although the case itself stays at version 1.
  auto e = eintraege();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Aktion, "reimport_erkannt");
  EXPECT_EQ(e[0].Ergebnis, "hinweis");
  EXPECT_EQ(e[0].Details["originalname"], "rechnung.pdf");
  EXPECT_EQ(e[0].Details["neuerName"], "kopie.pdf");
  EXPECT_EQ(e[1].Aktion, "vorgang_angelegt");
  EXPECT_EQ(e[1].Details["archivId"], v.Original.ID);
  EXPECT_EQ(e[1].VorgangID, v.ID);
}

TEST_F(VorgangTest, VerworfenerVorgangKehrtBeimImportZurueck) {
  auto p = pdf("a.pdf");
  auto v = dienst.Importieren(p.string())->vorgang;
  // The padded reason comes back trimmed. Discarding raises the version from 1 to 2, and the later
  // import that resumes the case raises it to 3.
  ASSERT_TRUE(dienst.Verwerfen(v.ID, "  doppelt  "));
  auto verworfen = *dienst.Laden(v.ID);
  EXPECT_EQ(verworfen.VerworfenGrund, "doppelt");
  EXPECT_EQ(verworfen.Version, 2);

  auto r = dienst.Importieren(p.string());
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_FALSE(r->Neu);
  EXPECT_EQ(r->vorgang.Verworfen, "");
  EXPECT_EQ(r->vorgang.Version, 3);
  EXPECT_EQ(r->Hinweis,
            Format("Diese Datei war verworfen (Vorgang %d). Der Vorgang ist wieder in der Arbeitsliste.", v.ID));
  // The second import writes two entries, first the resumption and then the recognised repeat, so
  // the repeat is at index 0. The resumption keeps the old reason in its details.
  auto e = eintraege();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].Aktion, "reimport_erkannt");
  EXPECT_EQ(e[1].Aktion, "vorgang_wiederaufgenommen");
  EXPECT_EQ(e[1].Details["anlass"], "reimport");
  EXPECT_EQ(e[1].Details["grund"], "doppelt");
  EXPECT_EQ(e[2].Aktion, "vorgang_verworfen");
}

TEST_F(VorgangTest, VerknuepfungUndFehlerLassenNichtsZurueck) {
  auto p = pdf("a.pdf");
  ASSERT_TRUE(dienst.Importieren(p.string()));
  size_t vorher = eintraege().size();

  // The hook counts its calls and always fails, which shows both whether it was reached and what
  // its failure undoes.
  int gerufen = 0;
  Verknuepfung hook = [&](store::Transaktion&, int64_t, const std::string&) -> Ergebnis<> {
    ++gerufen;
    return Fehlschlag(Fehler("Verknüpfung abgelehnt"));
  };
  // With a hook, known bytes are an error instead of a hint, and the refusal comes before the hook
  // runs.
  auto bekannt = dienst.importieren(p.string(), hook);
  ASSERT_FALSE(bekannt);
  EXPECT_EQ(bekannt.error().Text(),
            "Diese Datei wurde bereits importiert (Vorgang 1). Bitte die Korrektur als eigene Datei importieren.");
  EXPECT_EQ(gerufen, 0);

  // New bytes reach the hook, and its error is passed on unchanged as the result of the import.
  auto neu = dienst.importieren(pdf("b.pdf", "%PDF-1.4\nB\n").string(), hook);
  ASSERT_FALSE(neu);
  EXPECT_EQ(neu.error().Text(), "Verknüpfung abgelehnt");
  EXPECT_EQ(gerufen, 1);

  auto keinPDF = dienst.Importieren(pdf("c.pdf", "kein pdf").string());
  ASSERT_FALSE(keinPDF);
  EXPECT_EQ(keinPDF.error().Text(), "Die Datei ist keine PDF-Datei.");

  // None of the three refused imports may leave an audit entry or a case, so id 2 does not exist.
  EXPECT_EQ(eintraege().size(), vorher);
  EXPECT_EQ(st->DB->QueryRow("SELECT count(*) FROM vorgang").value()->Ganz(0), 1);
  EXPECT_EQ(dienst.Laden(2).error().Text(), "Vorgang nicht gefunden");
}

TEST_F(VorgangTest, ListeFilterUndSuche) {
  // The number goes into the content as well as the name; with equal bytes the five imports would
  // give a single case.
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(dienst.Importieren(pdf(Format("r%d.pdf", i), Format("%%PDF-%d", i)).string()));
  // One partner with both roles and two numbers: case 1 (outgoing) must show 10001 and case 2
  // (incoming) 70001.
  sql("INSERT INTO partner (id, name, ist_debitor, debitor_nr, ist_kreditor, kreditor_nr, herkunft, angelegt, "
      "geaendert) VALUES (1, 'Müller GmbH', 1, 10001, 1, 70001, 'manuell', 't', 't')");
  sql("UPDATE vorgang SET richtung = 'ausgang', partner_id = 1, brutto = 123456, rechnungsnummer = 'RE-7' WHERE id = "
      "1");
  sql("UPDATE vorgang SET richtung = 'eingang', partner_id = 1, status = 'freigegeben', netto = -5 WHERE id = 2");
  sql("UPDATE vorgang SET verworfen = 't', verworfen_grund = 'x' WHERE id = 3");
  sql("UPDATE vorgang SET kurz = 'Büromaterial Lieferung' WHERE id = 4");

  // A limit of 0 returns all matches.
  auto ids = [&](std::string_view suche, std::string_view filter, std::size_t hoechstens = 0) {
    std::vector<int64_t> aus;
    auto liste = dienst.Liste(suche, filter, hoechstens);
    EXPECT_TRUE(liste) << liste.error().Text();
    for (const auto& v : *liste) aus.push_back(v.ID);
    return aus;
  };
  struct Fall {
    std::string suche, filter;
    std::vector<int64_t> erwartet;
  };
  // Discarded case 3 appears only under "verworfen", and an unknown filter acts like an empty one.
  // Amounts match without a thousands dot. Every word must match within the same case: "büro" fits
  // case 4 and "re-7" case 1, so together they find nothing.
  const std::vector<Fall> faelle = {
      {"", "", {5, 4, 2, 1}},       {"", "unbekannt", {5, 4, 2, 1}},
      {"", "verworfen", {3}},       {"", "offen", {5, 4, 1}},
      {"", "ausgang", {1}},         {"", "eingang", {2}},
      {"1234,56", "", {1}},         {"1.234,56", "", {}},
      {"-0,05", "", {2}},           {"10001", "", {1}},
      {"70001", "", {2}},           {"MÜLLER", "", {2, 1}},
      {"büro lieferung", "", {4}},  {"büro re-7", "", {}},
      {"r3.pdf", "verworfen", {3}},
  };
  for (const auto& f : faelle) EXPECT_EQ(ids(f.suche, f.filter), f.erwartet) << f.suche << " / " << f.filter;
  // At most so many: the newest of those the filter and search keep.
  EXPECT_EQ(ids("", "offen", 2), (std::vector<int64_t>{5, 4}));
  EXPECT_EQ(ids("", "verworfen", 1), (std::vector<int64_t>{3}));
  EXPECT_EQ(ids("MÜLLER", "", 1), (std::vector<int64_t>{2}));
  EXPECT_EQ(ids("", "", 9), (std::vector<int64_t>{5, 4, 2, 1}));
  auto v1 = *dienst.Laden(1);
  EXPECT_EQ(v1.PartnerNr, 10001);
  EXPECT_EQ(dienst.Laden(2)->PartnerNr, 70001);
  EXPECT_EQ(ZuJson(v1)["brutto"], 123456);

  // The footer's count and sums: those of the very list each search and
  // filter gives, the currencies in the order first met, unknown gross
  // amounts counted and not summed.
  sql("UPDATE vorgang SET waehrung = 'EUR' WHERE id IN (1, 4)");
  sql("UPDATE vorgang SET waehrung = 'CHF', brutto = 500 WHERE id = 2");
  sql("UPDATE vorgang SET waehrung = 'USD', brutto = 7 WHERE id = 3");
  sql("UPDATE vorgang SET brutto = -100 WHERE id = 4");
  // Rebuilds the sums from the list rows, so that a search or filter treated differently by Summen
  // and Liste shows up for each entry of the table.
  auto ausListe = [&](std::string_view suche, std::string_view filter) {
    Json brutto = Json::array();
    int64_t n = 0;
    auto liste = dienst.Liste(suche, filter);
    EXPECT_TRUE(liste);
    for (const auto& v : *liste) {
      ++n;
      if (!v.Brutto) continue;
      auto it = std::find_if(brutto.begin(), brutto.end(), [&](const Json& b) { return b["waehrung"] == v.Waehrung; });
      if (it == brutto.end()) brutto.push_back(Json{{"waehrung", v.Waehrung}, {"cent", *v.Brutto}});
      else (*it)["cent"] = (*it)["cent"].get<int64_t>() + *v.Brutto;
    }
    return Json{{"anzahl", n}, {"brutto", brutto}};
  };
  for (const auto& f : faelle) {
    auto s = dienst.Summen(f.suche, f.filter);
    ASSERT_TRUE(s) << s.error().Text();
    EXPECT_EQ(ZuJson(*s), ausListe(f.suche, f.filter)) << f.suche << " / " << f.filter;
  }
  // The list runs 5, 4, 2, 1. Case 5 has no gross amount and is only counted; case 4 brings EUR in
  // first with -100, case 2 adds CHF 500, and case 1 makes EUR 123456 - 100 = 123356.
  EXPECT_EQ(ZuJson(*dienst.Summen("", "")), Json::parse(R"({"anzahl":4,"brutto":[
      {"waehrung":"EUR","cent":123356},{"waehrung":"CHF","cent":500}]})"));
  EXPECT_EQ(ZuJson(*dienst.Summen("", "verworfen")), Json::parse(R"({"anzahl":1,"brutto":[{"waehrung":"USD","cent":7}]})"));
  EXPECT_EQ(ZuJson(*dienst.Summen("nichts davon", "")), Json::parse(R"({"anzahl":0,"brutto":[]})"));
  // Sums beyond 64 bits do not wrap around.
  sql("UPDATE vorgang SET brutto = 9223372036854775807 WHERE id IN (1, 4)");
  // Only case 1 is outgoing here, so the largest 64-bit value must still come out as an exact
  // integer.
  auto gross = ZuJson(*dienst.Summen("", "ausgang"))["brutto"][0]["cent"];
  EXPECT_EQ(gross, 9223372036854775807);
  sql("UPDATE vorgang SET richtung = 'ausgang' WHERE id = 4");
  gross = ZuJson(*dienst.Summen("", "ausgang"))["brutto"][0]["cent"];
  // With case 4 added the sum is twice the maximum, which no 64-bit integer holds, so it is given
  // as a floating-point number.
  EXPECT_TRUE(gross.is_number_float());
  EXPECT_DOUBLE_EQ(gross.get<double>(), 2 * 9223372036854775807.0);
  // Nor below: the lowest amount twice, and the highest beside a small negative one exactly.
  sql("UPDATE vorgang SET brutto = -9223372036854775807 - 1 WHERE id IN (1, 4)");
  gross = ZuJson(*dienst.Summen("", "ausgang"))["brutto"][0]["cent"];
  EXPECT_DOUBLE_EQ(gross.get<double>(), -2 * 9223372036854775808.0);
  sql("UPDATE vorgang SET brutto = CASE id WHEN 1 THEN 9223372036854775807 ELSE -100 END WHERE id IN (1, 4)");
  // 9223372036854775807 - 100 fits into 64 bits and must be exact; a detour through a double would
  // lose the last digits.
  EXPECT_EQ(ZuJson(*dienst.Summen("", "ausgang"))["brutto"][0]["cent"], 9223372036854775707);
}

TEST_F(VorgangTest, VerwerfenUndWiederaufnehmen) {
  auto v = dienst.Importieren(pdf("a.pdf").string())->vorgang;
  // Space, tab and no-break space all count as blank, so nothing is left of this reason after
  // trimming.
  EXPECT_EQ(dienst.Verwerfen(v.ID, " \t\u00a0").error().Text(), "Bitte einen Grund angeben");
  EXPECT_EQ(dienst.Verwerfen(99, "x").error().Text(), "Vorgang nicht gefunden");
  ASSERT_TRUE(dienst.WiederAufnehmen(v.ID)) << "resuming an active case does nothing";

  std::string lang;
  // 350 characters of two bytes each, which tells a limit in code points from one in bytes.
  for (int i = 0; i < 350; ++i) lang += "ä";
  ASSERT_TRUE(dienst.Verwerfen(v.ID, lang));
  // Discarding again succeeds but changes nothing: the first reason and version 2 remain.
  ASSERT_TRUE(dienst.Verwerfen(v.ID, "nochmal"));
  auto geladen = *dienst.Laden(v.ID);
  EXPECT_EQ(geladen.VerworfenGrund.size(), 600u) << "300 code points of two bytes";
  EXPECT_EQ(geladen.Version, 2);
  ASSERT_TRUE(dienst.WiederAufnehmen(v.ID));
  EXPECT_EQ(dienst.Laden(v.ID)->Version, 3);

  std::vector<std::string> aktionen;
  for (const auto& e : eintraege()) aktionen.push_back(e.Aktion);
  // The resumption of the active case and the second discarding left no entries.
  EXPECT_EQ(aktionen, (std::vector<std::string>{"vorgang_wiederaufgenommen", "vorgang_verworfen", "vorgang_angelegt"}));

  sql("UPDATE vorgang SET status = 'freigegeben'");
  EXPECT_EQ(dienst.Verwerfen(v.ID, "x").error().Text(),
            "Freigegebene oder ausgegebene Rechnungen lassen sich nicht verwerfen. Bitte eine Korrektur oder ein "
            "Storno erstellen.");
}

TEST_F(VorgangTest, AusgabeNurBeimEigenenVorgang) {
  ASSERT_TRUE(dienst.Importieren(pdf("a.pdf").string()));
  ASSERT_TRUE(dienst.Importieren(pdf("b.pdf", "%PDF-1.4 b").string()));
  sql("INSERT INTO freigabe (id, vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, partner_stand, "
      "bestaetigt, sha256) VALUES (1, 1, 1, 't', 'ausgang', 'beide', '{}', '{}', '{}', '[]', printf('%064d', 0))");
  // No columns are named, so the values must follow the table's column order, and a new column
  // would break both inserts.
  sql("INSERT INTO ausgabe VALUES (1, 1, 1, 't', 'zugferd', 'XRechnung 3.0 (CII)', 'original', 'R_ZUGFeRD.pdf', 1, "
      "'1.0', '{\"freigabe\":1}')");
  sql("INSERT INTO ausgabe VALUES (2, 1, 1, 't', 'xml', 'XRechnung 3.0 (CII)', '', 'R_XML.xml', 2, '1.0', '{}')");

  auto a = dienst.AusgabeLaden(1, 1);
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_EQ(a->Dateiname, "R_ZUGFeRD.pdf");
  EXPECT_EQ(a->Datei.ID, 1);
  EXPECT_EQ(ZuJson(*a)["pruefung"]["freigabe"], 1);
  // The first argument is the case, the second the output. An output of another case gives the
  // same error as one that does not exist.
  EXPECT_EQ(dienst.AusgabeLaden(2, 1).error().Text(), "Ausgabe nicht gefunden");
  EXPECT_EQ(dienst.AusgabeLaden(1, 3).error().Text(), "Ausgabe nicht gefunden");
  EXPECT_EQ(dienst.Laden(1)->AusgabeDateiID, 1) << "the newest hybrid, not the XML";
  EXPECT_EQ(dienst.Laden(2)->AusgabeDateiID, 0);
}

TEST(Betrag, DeutscheSchreibweise) {
  // The sign must survive a euro part of zero, as in -5 to "-0,05". INT64_MIN has no positive
  // counterpart in 64 bits, so formatting cannot simply negate the value.
  const std::vector<std::pair<int64_t, std::string>> faelle = {
      {123456, "1234,56"}, {5, "0,05"},     {-5, "-0,05"},
      {0, "0,00"},         {-100, "-1,00"}, {INT64_MIN, "-92233720368547758,08"}};
  for (const auto& [c, t] : faelle) EXPECT_EQ(Betrag(c), t) << c;
}

TEST(Text, UnicodeSchritte) {
  EXPECT_EQ(text::Klein("ÄÖÜ Straße RE-7"), "äöü straße re-7");
  EXPECT_EQ(text::Getrimmt("\u00a0 a b \u2003"), "a b");
  EXPECT_EQ(text::Woerter(" a\u00a0b  c "), (std::vector<std::string>{"a", "b", "c"}));
  // Counts code points, not bytes: "äb" is two characters but three bytes.
  EXPECT_EQ(text::ErsteZeichen("äbc", 2), "äb");
  // The lone byte E4 is not valid UTF-8 and becomes the replacement character, while the properly
  // encoded "ä" stays.
  EXPECT_EQ(GueltigesUtf8("R\xe4.pdf ä"), "R\uFFFD.pdf ä");
}

}  // namespace
}  // namespace zelto::vorgang
