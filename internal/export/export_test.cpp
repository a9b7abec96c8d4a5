/*
 * Checks the export at two levels. The small helpers from intern.h are called directly with worked
 * inputs, while ExportTest builds a real store and archive in a temporary folder, exports them
 * through Schreiben and has a Python script read the ZIP back as JSON. In a fixture test the data
 * flows from fallAnlegen through exportieren into pruefen, and pruefen reads the file that
 * exportieren wrote, so the calls must keep that order. The fixture keeps the archived files'
 * records, because the inserted rows and the expected texts are built from their IDs and hashes.
 */
#include "internal/export/export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "internal/archiv/archiv.h"
#include "internal/basis/format.h"
#include "internal/export/intern.h"
#include "internal/store/testhilfe.h"

namespace zelto::datenexport {
namespace {
namespace fs = std::filesystem;

// A run of forbidden characters becomes one underscore, so "a<>|b" gives "a_b", and spaces and
// dots at either end are dropped. If nothing remains, the name becomes "Datei". The long name
// keeps its four-character extension and loses ten characters of its stem: 116 + 4 = 120.
TEST(Sicher, Dateinamen) {
  const std::string lang = std::string(126, 'a') + ".pdf";  // 130 characters
  struct Fall {
    std::string ein, aus;
  } faelle[] = {
      {"RE/2026:07", "RE_2026_07"},
      {"a<>|b", "a_b"},
      {"Zeile\r\nzwei", "Zeile_zwei"},
      {" . . ", "Datei"},
      {"", "Datei"},
      {"  .versteckt. ", "versteckt"},
      {"Müller & Söhne.pdf", "Müller & Söhne.pdf"},
      {lang, std::string(116, 'a') + ".pdf"},
      // An extension of more than 20 characters is no extension: plain cut.
      {std::string(130, 'b') + "." + std::string(25, 'c'), std::string(120, 'b')},
      // Code points are counted, not bytes.
      {std::string(65, 'x') + std::string("ä") + std::string(65, 'y'),
       std::string(65, 'x') + "ä" + std::string(54, 'y')},
  };
  for (const auto& f : faelle) EXPECT_EQ(sicher(f.ein), f.aus) << f.ein;
}

// Repeats a whole string, because the std::string fill constructor repeats a single byte and
// cannot repeat "ä" or "€".
std::string mal(std::string_view s, size_t n) {
  std::string aus;
  for (size_t i = 0; i < n; ++i) aus += s;
  return aus;
}

// Linux takes at most 255 bytes per name: 120 characters of three bytes each
// are cut further, at a whole character, the extension kept; so is a name
// with a prefix and one that a number makes unique.
TEST(Sicher, HoechstensZweihundertfuenfundfuenfzigBytes) {
  // The euro sign takes three bytes, so 255 bytes hold 85 of them. With ".pdf" 251 bytes are left,
  // which is 83 whole signs or 249 bytes. The limit 246 is 255 less the nine bytes of "Original_".
  struct Fall {
    std::string ein;
    size_t max;
    std::string aus;
  } faelle[] = {
      {mal("ä", 130), 255, mal("ä", 120)},                     // 240 bytes: characters only
      {mal("€", 130), 255, mal("€", 85)},                      // 255 bytes
      {mal("€", 130) + ".pdf", 255, mal("€", 83) + ".pdf"},    // 253 bytes
      {mal("€", 130), 246, mal("€", 82)},                      // room left for "Original_"
      {"ab" + mal("€", 118), 255, "ab" + mal("€", 84)},        // never inside a character
  };
  for (const auto& f : faelle) {
    const std::string s = sicher(f.ein, f.max);
    EXPECT_EQ(s, f.aus) << f.ein;
    EXPECT_LE(s.size(), f.max);
  }
  // The byte limit counts for the last path component, as the whole path here has 14 + 255 bytes
  // and passes unchanged. The number " (2)" needs four bytes, so the name is cut to 83 signs: 249
  // + 4 = 253.
  Pfade p;
  const std::string voll = "belege/V00001/" + mal("€", 85);
  EXPECT_EQ(p.eindeutig(voll), voll);
  EXPECT_EQ(p.eindeutig(voll), "belege/V00001/" + mal("€", 83) + " (2)");
}

TEST(Pfade, GleicheNamenBekommenNummern) {
  // One Pfade object must serve the whole export, since it remembers what it has handed out.
  Pfade p;
  EXPECT_EQ(p.eindeutig("belege/V00001/Rechnung.pdf"), "belege/V00001/Rechnung.pdf");
  EXPECT_EQ(p.eindeutig("belege/V00001/Rechnung.pdf"), "belege/V00001/Rechnung (2).pdf");
  EXPECT_EQ(p.eindeutig("belege/V00001/Rechnung.pdf"), "belege/V00001/Rechnung (3).pdf");
  // A dot in the folder is no extension of the name.
  EXPECT_EQ(p.eindeutig("belege/V00002_R.1/Datei"), "belege/V00002_R.1/Datei");
  // A search for the last dot in the whole path would give "belege/V00002_R (2).1/Datei" and so
  // move the file into another folder.
  EXPECT_EQ(p.eindeutig("belege/V00002_R.1/Datei"), "belege/V00002_R.1/Datei (2)");
}

TEST(Zellen, Formatierer) {
  EXPECT_EQ(ganz(0), "");
  EXPECT_EQ(ganz(-3), "-3");
  EXPECT_EQ(betragAusCent(std::nullopt), "");
  EXPECT_EQ(betragAusCent(-1234), "-12,34");
  EXPECT_EQ(betragAusCent(7), "0,07");
  EXPECT_EQ(betragAusCent(-5), "-0,05");
  EXPECT_EQ(betragAusCent(0), "0,00");
  EXPECT_EQ(betragAusText(" 1.5000 "), "1,5000");
  EXPECT_EQ(betragAusText("19"), "19");
  EXPECT_EQ(betragAusText("-12.34"), "-12,34");
  // The first ten characters decide and a time after them is ignored. "2026-11-1" has nine
  // characters, 2025 is no leap year, and a date already in German form is not accepted as input.
  struct Fall {
    std::string ein, aus;
  } daten[] = {{"2026-11-18", "18.11.2026"},
               {"2026-11-18T10:00:00+01:00", "18.11.2026"},
               {" 2024-02-29 ", "29.02.2024"},
               {"2025-02-29", ""},
               {"2026-13-01", ""},
               {"2026-11-1", ""},
               {"18.11.2026", ""},
               {"", ""}};
  for (const auto& f : daten) EXPECT_EQ(datumAus(f.ein), f.aus) << f.ein;
}

// A table without rows still gets its byte order mark and header. CR LF counts as one line break
// and becomes one space, as do a lone LF and a lone CR. The second row shows that an empty text is
// still quoted, while empty numbers and dates stay bare.
TEST(Csv, LeereTabelleUndTexte) {
  Tabelle t;
  t.spalten = {{"ID", "", Art::numerisch, 0}, {"Text", "", Art::alphanumerisch, 0}, {"Datum", "", Art::datum, 0}};
  EXPECT_EQ(csvDatei({}, t), "\xEF\xBB\xBF\"ID\";\"Text\";\"Datum\"\r\n");
  Zeilen z = {{"1", "Notiz über\r\nzwei \"Zeilen\"\nund\rmehr; ja", "18.11.2026"}, {"", ""}};
  EXPECT_EQ(csvDatei(z, t),
            "\xEF\xBB\xBF\"ID\";\"Text\";\"Datum\"\r\n"
            "1;\"Notiz über zwei \"\"Zeilen\"\" und mehr; ja\";18.11.2026\r\n"
            ";\"\";\r\n");
}

TEST(IndexXml, DatenlieferantUndOrt) {
  // An empty supplier falls back to the tenant's name, and a town of blanks gives an empty
  // Location element instead of none.
  std::string x = indexXML("", "Mandant 2", "  ", "1.2.3", 0);
  EXPECT_NE(x.find("    <Name>Mandant 2</Name>\r\n    <Location></Location>\r\n"), std::string::npos);
  // The delimiter has to appear as character references, because an XML parser turns a literal CR
  // LF into a single LF.
  EXPECT_NE(x.find("<RecordDelimiter>&#13;&#10;</RecordDelimiter>"), std::string::npos);
  EXPECT_NE(x.find("<TextEncapsulator>&quot;</TextEncapsulator>"), std::string::npos);
  EXPECT_TRUE(x.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE DataSet SYSTEM "
                            "\"gdpdu-01-08-2002.dtd\">\r\n"));
  std::string y = indexXML("Firma <&> GmbH", "M", "12345 Ort", "1", 0);
  EXPECT_NE(y.find("<Name>Firma &lt;&amp;&gt; GmbH</Name>"), std::string::npos);
  EXPECT_NE(y.find("<Location>12345 Ort</Location>"), std::string::npos);
}

// A data area with cases, outputs, a duplicate, a dispatch and a file of no
// case, exported and then read by the outside checks.
class ExportTest : public ::testing::Test {
 protected:
  // The archive service shares the store's database, so the IDs it gives can be used in the rows
  // that exec inserts. Its folder is the same one that exportieren passes as archivOrdner.
  void SetUp() override {
    auto s = store::Oeffnen((tmp.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    archiv.DB = st->DB;
    archiv.Ordner = tmp.pfad / "archiv";
  }

  // Takes the content into the archive inside a transaction of its own and returns the stored
  // record with its ID and SHA-256.
  archiv::Datei ablegen(const std::string& name, const std::string& inhalt) {
    auto a = store::InTransaktion(*st->DB, [&](store::Transaktion& tx) { return archiv.AufnehmenDaten(tx, name, inhalt); });
    EXPECT_TRUE(a) << a.error().Text();
    return a->datei;
  }

  // A failed ASSERT leaves just this helper; the calling test continues.
  void exec(const std::string& sql) {
    auto r = st->DB->Exec(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error().Text();
  }

  void fallAnlegen() {
    // The files go in first because the rows below refer to their IDs. Their contents all differ,
    // so that no two of them share a hash.
    orig7 = ablegen("Rechnung März.pdf", "%PDF-1.7 original sieben");
    orig8 = ablegen("scan.PDF", "%PDF-1.7 original acht");
    aus1 = ablegen("a.pdf", "%PDF-1.7 ausgabe eins");
    aus2 = ablegen("b.pdf", "%PDF-1.7 ausgabe zwei");
    xml = ablegen("r.xml", "<Invoice/>");
    eml = ablegen("m.eml", "Subject: x\r\n\r\nHallo\r\n");
    los = ablegen("lose.pdf", "%PDF-1.7 ohne vorgang");
    exec("INSERT INTO partner (id, name, ist_kreditor, kreditor_nr, herkunft, angelegt, geaendert) VALUES (3, 'Kunde AG', 1, 70001, 'manuell', 't', 't')");
    // Amounts are stored in cents: -1234 must come out as "-12,34", 7 as "0,07" and the NULL gross
    // amount as an empty cell. The slash and colon in the number must become underscores in the
    // folder name.
    exec(Format("INSERT INTO vorgang (id, rechnungsnummer, rechnungsdatum, partner_id, netto, steuer, brutto, "
                "original_id, angelegt, geaendert) VALUES (7, 'RE/2026:07', '2026-11-18T10:00:00+01:00', 3, -1234, "
                "7, NULL, %d, 't', 't')",
                orig7.ID));
    // A number of blanks must leave the folder name as "V00008" with nothing after it. The case
    // has no partner, so its PartnerID cell is expected empty.
    exec(Format("INSERT INTO vorgang (id, rechnungsnummer, original_id, angelegt, geaendert) VALUES (8, '  ', %d, "
                "'t', 't')",
                orig8.ID));
    // The amounts here are decimal texts with a point, not cents. In the raw string, \n stays a
    // JSON escape and becomes a real line break when the JSON is read, which the CSV then turns
    // into a space.
    std::string daten = R"({"nummer":"RE/2026:07","datum":"2026-11-18","positionen":[{"menge":"1.5000",)"
                        R"("steuersatz":"19","netto":"-12.34","beschreibung":"Zeile\nzwei"}],)"
                        R"("steuern":[{"satz":"19","basis":"-12.34","betrag":"0.07"}],"summen":{"netto":"-12.34"}})";
    exec("INSERT INTO freigabe (id, vorgang_id, nr, zeitpunkt, richtung, ausgabeart, daten, felder, partner_stand, "
         "bestaetigt, sha256) VALUES (1, 7, 1, 't', 'ausgang', 'beide', '" +
         daten + "', '{}', '{}', '[]', '" + std::string(64, 'f') + "')");
    // Three different files share the name "Rechnung.pdf", so the insertion order decides which
    // gets " (2)" and " (3)". The last is the original of case 8, which must therefore appear in
    // two folders.
    for (auto [datei, name] : {std::pair{aus1.ID, "Rechnung.pdf"}, {aus2.ID, "Rechnung.pdf"}, {xml.ID, "r.xml"},
                               {orig8.ID, "Rechnung.pdf"}})
      exec(Format("INSERT INTO ausgabe (vorgang_id, freigabe_id, zeitpunkt, art, profil, darstellung, dateiname, "
                  "datei_id, programmversion, pruefung) VALUES (7, 1, 't', 'zugferd', 'p', 'original', '%s', %d, "
                  "'1', '{}')",
                  name, datei));
    // The duplicate refers to the file of the first output under another name, so the export
    // should point to the path already written.
    exec(Format("INSERT INTO ausfertigung (vorgang_id, freigabe_id, nr, zeitpunkt, dateien, programmversion) VALUES "
                "(7, 1, 1, 't', '[{\"dateiname\":\"Rechnung DUPLIKAT.pdf\",\"dateiId\":%d}]', '1')",
                aus1.ID));
    // Recipients are a JSON list of strings, attachments a list of objects with "dateiname"; the
    // table has to join both forms.
    exec(Format("INSERT INTO versand (id, vorgang_id, gestartet, status, absender, an, betreff, text, anlagen, "
                "nachricht_id, message_id, server, programmversion) VALUES (4, 7, 't', 'angenommen', 'a@b.de', "
                "'[\"x@y.de\",\"z@y.de\"]', 'B', 'T', '[{\"dateiname\":\"a.pdf\"},{\"dateiname\":\"b.xml\"}]', %d, "
                "'m', 's', '1')",
                eml.ID));
    exec("INSERT INTO uebergabe (vorgang_id, freigabe_id, ausfertigung_nr, zeitpunkt, weg, programmversion) VALUES "
         "(7, 1, 0, 't', 'post', '1')");
  }

  Ergebnis<Resultat> exportieren() {
    // Schreiben leaves the target open, so this helper opens and closes the descriptor itself. A
    // second call truncates the earlier ZIP.
    int fd = ::open(zip().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    sicherung::FdSenke senke(fd);
    Angaben a;
    a.archivOrdner = (tmp.pfad / "archiv").string();
    a.mandant = "Müller & Söhne GmbH";
    a.programmversion = "1.2.3";
    a.schemaversion = 12;
    // A fixed time keeps the clock out of the result.
    a.zeit = *zeit::RFC3339Lesen("2026-11-18T10:00:00+01:00");
    auto r = Schreiben(senke, *st->DB, a);
    ::close(fd);
    return r;
  }

  // The outside checks; their findings about the ZIP as JSON.
  Json pruefen(const std::string& referenz = "-") {
    // The script's error output is merged into its normal output, so that its messages show up in
    // the failed assertion. On success the output must therefore be JSON and nothing else.
    std::string befehl = std::string("/usr/bin/python3 ") + ZELTO_QUELLE "/internal/export/export_pruefen.py " +
                         zip().string() + " " + (tmp.pfad / "zelto.db").string() + " " + referenz + " 2>&1";
    FILE* p = ::popen(befehl.c_str(), "r");
    std::string aus;
    char puf[4096];
    size_t n;
    while ((n = fread(puf, 1, sizeof puf, p)) > 0) aus.append(puf, n);
    // The pipe is read to its end first; pclose then waits for the script and returns its status,
    // which must be 0.
    int rc = ::pclose(p);
    EXPECT_EQ(rc, 0) << aus;
    auto j = JsonLesen(aus);
    EXPECT_TRUE(j) << aus;
    return j ? *j : Json();
  }

  fs::path zip() const { return tmp.pfad / "export.zip"; }

  // Declared first and so destroyed last, after the store and the archive that work inside this
  // folder.
  store::test::TempOrdner tmp;
  std::shared_ptr<store::Store> st;
  archiv::Dienst archiv;
  archiv::Datei orig7, orig8, aus1, aus2, xml, eml, los;
};

// Returns the first matching row, which suits names that occur once per use. Without a match it
// returns an empty Json, which differs from the expected text.
Json zeileZu(const Json& dateien, const std::string& verwendung, const std::string& name) {
  for (const auto& z : dateien)
    if (z["Verwendung"] == verwendung && z["Name"] == name) return z;
  return Json();
}

// An area without data is still a complete export: twelve tables, no document paths, and null
// instead of an empty list of deviations.
TEST_F(ExportTest, LeererDatenbereich) {
  auto r = exportieren();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->belege, 0);
  EXPECT_EQ(r->tabellen, 12);
  EXPECT_EQ(ZuJson(*r)["abweichungen"], nullptr);
  Json j = pruefen();
  for (const auto& n : j["namen"]) EXPECT_FALSE(n.get<std::string>().starts_with("belege/"));
  EXPECT_EQ(j["manifest"]["abweichungen"], nullptr);
  EXPECT_EQ(j["tabellen"]["vorgaenge.csv"].size(), 0u);
  EXPECT_EQ(j["namen"].back(), "manifest.json");
}

// The eight documents are the original of case 7, its four outputs, its e-mail, the original of
// case 8 and the file of no case.
TEST_F(ExportTest, BelegbaumUndTabellen) {
  fallAnlegen();
  auto r = exportieren();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->vorgaenge, 2);
  EXPECT_TRUE(r->abweichungen.empty());
  Json j = pruefen();
  const Json& d = j["dateien"];
  EXPECT_EQ(zeileZu(d, "original", "Original_Rechnung März.pdf")["Pfad"],
            "belege/V00007_RE_2026_07/Original_Rechnung März.pdf");
  EXPECT_EQ(zeileZu(d, "original", "Original_scan.PDF")["Pfad"], "belege/V00008/Original_scan.PDF");
  // Two outputs of one name; the case 8 original is an output of case 7 too.
  std::vector<std::string> ausgaben;
  for (const auto& z : d)
    if (z["Verwendung"] == "ausgabe") ausgaben.push_back(z["Pfad"]);
  EXPECT_EQ(ausgaben, (std::vector<std::string>{"belege/V00007_RE_2026_07/Rechnung.pdf",
                                                "belege/V00007_RE_2026_07/Rechnung (2).pdf",
                                                "belege/V00007_RE_2026_07/r.xml",
                                                "belege/V00007_RE_2026_07/Rechnung (3).pdf"}));
  Json dup = zeileZu(d, "duplikat", "Rechnung DUPLIKAT.pdf");
  EXPECT_EQ(dup["Pfad"], "belege/V00007_RE_2026_07/Rechnung.pdf");
  EXPECT_EQ(dup["Pruefung"], "ok (gleiche Datei)");
  EXPECT_EQ(zeileZu(d, "versand", "Versand_4.eml")["Pfad"], "belege/V00007_RE_2026_07/Versand_4.eml");
  Json lose = zeileZu(d, "ohne_vorgang", "lose.pdf");
  EXPECT_EQ(lose["Pfad"], "belege/_ohne_vorgang/lose.pdf");
  EXPECT_EQ(lose["VorgangID"], "");
  // Case 8's original written into both folders and counted twice; the
  // duplicate not at all.
  EXPECT_EQ(r->belege, 8);

  const Json& t = j["tabellen"];
  // The rows come ordered by case ID, so index 0 is case 7 and index 1 is case 8.
  Json v7 = t["vorgaenge.csv"][0];
  EXPECT_EQ(v7["Netto"], "-12,34");
  EXPECT_EQ(v7["Steuer"], "0,07");
  EXPECT_EQ(v7["Brutto"], "");
  EXPECT_EQ(v7["Rechnungsdatum"], "18.11.2026");
  EXPECT_EQ(v7["Partner"], "Kunde AG");
  EXPECT_EQ(t["vorgaenge.csv"][1]["PartnerID"], "");
  Json pos = t["positionen.csv"][0];
  EXPECT_EQ(pos["Menge"], "1,5000");
  EXPECT_EQ(pos["Steuersatz"], "19");
  EXPECT_EQ(pos["Beschreibung"], "Zeile zwei");
  EXPECT_EQ(t["steuern.csv"][0]["Betrag"], "0,07");
  EXPECT_EQ(t["partner.csv"][0]["DebitorNr"], "");
  EXPECT_EQ(t["partner.csv"][0]["Debitor"], "nein");
  EXPECT_EQ(t["uebergaben.csv"][0]["Ausfertigung"], "0");
  EXPECT_EQ(t["versand.csv"][0]["An"], "x@y.de, z@y.de");
  EXPECT_EQ(t["versand.csv"][0]["Anlagen"], "a.pdf | b.xml");
  EXPECT_EQ(t["ausfertigungen.csv"][0]["Dateien"], "Rechnung DUPLIKAT.pdf");

  std::string l = j["liesmich"];
  EXPECT_TRUE(l.starts_with("Zelto – vollständiger Datenexport\r\n" + std::string(34, '=') + "\r\n\r\n"
                            "Mandant:          Müller & Söhne GmbH\r\n"));
  EXPECT_NE(l.find("Programmversion:  1.2.3 (Datenbankschema 12)\r\nVorgänge:         2\r\n"
                   "Belege (Dateien): 8\r\n"),
            std::string::npos);
  EXPECT_EQ(l.find("ACHTUNG"), std::string::npos);
}

TEST_F(ExportTest, FehlendeUndVeraenderteDateien) {
  fallAnlegen();
  fs::path fehlt = archiv.Pfad(aus2), anders = archiv.Pfad(xml);
  ::chmod(fehlt.parent_path().c_str(), 0700);
  ::chmod(anders.parent_path().c_str(), 0700);
  // Removing a file needs write permission on its folder and overwriting one needs it on the file,
  // hence the mode changes around these steps.
  ASSERT_TRUE(fs::remove(fehlt));
  ::chmod(anders.c_str(), 0600);
  std::ofstream(anders, std::ios::binary | std::ios::trunc) << "<Verändert/>";
  auto r = exportieren();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->abweichungen,
            (std::vector<std::string>{Format("Archivdatei %d (b.pdf) fehlt", aus2.ID),
                                      Format("Archivdatei %d (r.xml): Prüfsumme stimmt nicht", xml.ID)}));
  // One less than the eight of the intact archive: the missing file is not counted, but the
  // changed one is still written and counted.
  EXPECT_EQ(r->belege, 7);
  Json j = pruefen();
  Json f;
  for (const auto& z : j["dateien"])
    if (z["DateiID"] == std::to_string(aus2.ID)) f = z;
  EXPECT_EQ(f["Pruefung"], "fehlt");
  EXPECT_EQ(f["Pfad"], "");
  Json a = zeileZu(j["dateien"], "ausgabe", "r.xml");
  EXPECT_EQ(a["Pruefung"], "abweichend");
  // The table states the hash recorded in the archive, while the manifest entry is hashed from the
  // bytes that went into the ZIP. The two must differ for a changed file.
  EXPECT_EQ(a["SHA256"], xml.SHA256);
  // The missing file's reserved name is not reused; the manifest holds the real bytes.
  for (const auto& m : j["manifest"]["dateien"]) {
    EXPECT_NE(m["pfad"], "belege/V00007_RE_2026_07/Rechnung (2).pdf");
    if (m["pfad"] == "belege/V00007_RE_2026_07/r.xml") {
      EXPECT_NE(m["sha256"], xml.SHA256);
    }
  }
  EXPECT_EQ(j["manifest"]["abweichungen"].size(), 2u);
  std::string l = j["liesmich"];
  EXPECT_TRUE(l.ends_with("\r\nACHTUNG – ABWEICHUNGEN IM ARCHIV\r\n  - " + r->abweichungen[0] + "\r\n  - " +
                          r->abweichungen[1] + "\r\n"));
}

// Every build carries the DTD: the export holds the repository's copy
// unchanged, and its index.xml is valid against the DTD beside it.
TEST_F(ExportTest, IndexXmlGegenDieDTD) {
  const fs::path kopie = fs::path(ZELTO_QUELLE) / "internal/export/gdpdu" / DTDName;
  // Checked first, because a build without the DTD writes no such file that could be compared.
  ASSERT_TRUE(MitDTD());
  EXPECT_EQ(DTD().size(), fs::file_size(kopie));
  fallAnlegen();
  ASSERT_TRUE(exportieren());
  pruefen(kopie.string());
}

TEST_F(ExportTest, FehlerDerQuelleBeendetDenExport) {
  fallAnlegen();
  // Without its source table, pruefungen.csv cannot be queried. This must end the export with an
  // error that names the CSV, and must not become a deviation.
  exec("DROP TABLE validierung");
  auto r = exportieren();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("Export pruefungen.csv: ")) << r.error().Text();
}

}  // namespace
}  // namespace zelto::datenexport
