/*
 * Checks the code-list lookup, the expected-value texts and the suggestions. The first three tests
 * need no checker: attrappe writes small ZIP files with contents from codedb, and kriterium builds
 * the matching test expressions. The last test runs the real checker on an invoice with a wrong
 * currency code and follows its message up to the finished finding; it is skipped when the program
 * or Java is absent. The cache under test lives as long as the process, so the order of calls
 * within the first test matters.
 */
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"

namespace zelto::pruefbericht {
namespace {

namespace fs = std::filesystem;

// A stand-in for the checker's program file: a ZIP with the given entries.
// It is not the real checker; it only has the layout the code lists need.
fs::path attrappe(const std::string& name, const std::vector<std::pair<std::string, std::string>>& eintraege) {
  // The process id keeps parallel runs apart. Within one run the same name gives the same path, so
  // a second call replaces the file, which the cache test needs.
  const fs::path p = fs::temp_directory_path() / ("zelto-codeliste-" + std::to_string(::getpid()) + "-" + name);
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_filename(a, p.c_str());
  for (const auto& [pfad, inhalt] : eintraege) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, pfad.c_str());
    // The header is written before the data and carries the size, so the size has to be set first.
    archive_entry_set_size(e, static_cast<la_int64_t>(inhalt.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_write_header(a, e);
    archive_write_data(a, inhalt.data(), inhalt.size());
    archive_entry_free(e);
  }
  // Closing writes the ZIP's central directory, which the seekable reader looks for.
  archive_write_close(a);
  archive_write_free(a);
  return p;
}

// The enumeration element and its value attribute carry the prefix x, cl and id carry none.
// Reading both shows that names are compared by their local part.
std::string codedb(const std::vector<std::pair<std::string, std::vector<std::string>>>& listen) {
  std::string s = "<?xml version=\"1.0\"?><codedb xmlns:x=\"urn:x\">";
  for (const auto& [id, werte] : listen) {
    s += "<cl id=\"" + id + "\">";
    for (const auto& w : werte) s += "<x:enumeration x:value=\"" + w + "\"/>";
    s += "</cl>";
  }
  return s + "</codedb>";
}

// Gives the form the lookup pattern expects, for example "not(. =
// document('W_codedb.xml')/codedb/cl[@id=12]/enumeration/@value)".
std::string kriterium(std::string_view datei, std::string_view id) {
  return "not(. = document('" + std::string(datei) + "')/codedb/cl[@id=" + std::string(id) + "]/enumeration/@value)";
}

// werte("W", 3) gives W0, W1, W2.
std::vector<std::string> werte(std::string_view praefix, int n) {
  std::vector<std::string> w;
  for (int i = 0; i < n; ++i) w.push_back(std::string(praefix) + std::to_string(i));
  return w;
}

TEST(Codeliste, OrdnerGroesseUndCache) {
  // Three entries share a file name but hold different values, so the result tells which one was
  // read. List 2 exists without values.
  const auto jar = attrappe("a.jar", {{"Test_codedb.xml", codedb({{"1", {"oben"}}})},
                                      {"x/1/Test_codedb.xml", codedb({{"1", {"alt"}}})},
                                      {"x/2/Test_codedb.xml", codedb({{"1", {"EUR", "USD"}}, {"2", {}}})}});
  // The highest numbered folder wins; an entry at the top level does not count.
  EXPECT_EQ(codedbLesen(jar, "Test_codedb.xml").at("1"), (std::vector<std::string>{"EUR", "USD"}));
  // A missing entry and, below, a missing archive both end in an empty map, not in an error.
  EXPECT_TRUE(codedbLesen(jar, "Fehlt_codedb.xml").empty());
  EXPECT_TRUE(codedbLesen("/gibt/es/nicht.jar", "Test_codedb.xml").empty());
  EXPECT_FALSE(codelisteAusKriterium(jar, kriterium("Test_codedb.xml", "2")));  // empty list
  EXPECT_FALSE(codelisteAusKriterium("", kriterium("Test_codedb.xml", "1")));
  // This expression names no code-list file, so the pattern does not match.
  EXPECT_FALSE(codelisteAusKriterium(jar, "not(@currencyID)"));

  // The file is already cached from the query for list 2 above, which read it whole even though
  // that list was empty.
  auto l = codelisteAusKriterium(jar, kriterium("Test_codedb.xml", "1"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->ID, "1");
  // Replaced under the same path: the cache keeps serving; another path empties it.
  attrappe("a.jar", {{"x/3/Test_codedb.xml", codedb({{"1", {"NEU"}}})}});
  // The archive on disk no longer has EUR, so this value can only come from the cache.
  EXPECT_EQ(codelisteAusKriterium(jar, kriterium("Test_codedb.xml", "1"))->Werte.front(), "EUR");
  const auto jar2 = attrappe("b.jar", {{"x/3/Test_codedb.xml", codedb({{"1", {"NEU"}}})}});
  EXPECT_EQ(codelisteAusKriterium(jar2, kriterium("Test_codedb.xml", "1"))->Werte.front(), "NEU");
  // The query for jar2 emptied the cache, so the first path is read again and now shows its
  // replaced content.
  EXPECT_EQ(codelisteAusKriterium(jar, kriterium("Test_codedb.xml", "1"))->Werte.front(), "NEU");

  // Only the first 8 MiB are read: the list behind them is not found.
  std::string gross = codedb({{"1", {"vorn"}}});
  // "</codedb>" has 9 characters, so the insertion lands just before it. The comment alone fills 8
  // MiB, which pushes list 2 behind the limit.
  gross.insert(gross.size() - 9, "<!--" + std::string(size_t{8} << 20, 'x') + "-->" + "<cl id=\"2\"><enumeration value=\"hinten\"/></cl>");
  const auto jar3 = attrappe("c.jar", {{"d/1/Gross_codedb.xml", gross}});
  auto g = codedbLesen(jar3, "Gross_codedb.xml");
  EXPECT_EQ(g.at("1"), std::vector<std::string>{"vorn"});
  EXPECT_FALSE(g.contains("2"));
  // Both versions of a.jar used one path, so three removals cover all four archives written.
  for (const auto& p : {jar, jar2, jar3}) fs::remove(p);
}

TEST(Codeliste, ErwartetUndVorschlag) {
  // Lists of 12 and 13 values lie on the two sides of the limit between writing values out and
  // describing the list.
  const auto jar = attrappe("e.jar", {{"v/1/W_codedb.xml", codedb({{"12", werte("W", 12)}, {"13", werte("W", 13)}})}});
  Punkt p;
  p.Kriterium = kriterium("W_codedb.xml", "12");
  p.Fundstelle.emplace();
  p.Fundstelle->Element = "ram:InvoiceCurrencyCode";
  // In another case this equals W1 exactly. The prefix step would also offer W10 and W11, so the
  // single suggestion below shows that the case step comes first.
  p.Fundstelle->Wert = "w1";
  erwartet(p, jar);
  EXPECT_EQ(p.Erwartet, "Einer dieser Werte: W0, W1, W2, W3, W4, W5, W6, W7, W8, W9, W10, W11.");
  EXPECT_EQ(p.Vorschlag, (std::vector<std::string>{"W1"}));
  p.Kriterium = kriterium("W_codedb.xml", "13");
  // Replaces the location with a fresh one, which leaves Wert unset.
  p.Fundstelle.emplace();
  p.Fundstelle->Element = "@currencyID";
  // Emptied by hand, because erwartet does not touch suggestions when no value was found.
  p.Vorschlag.clear();
  erwartet(p, jar);
  EXPECT_EQ(p.Erwartet, "Ein Wert aus der Codeliste 13 (13 zulässige Werte): Währungscodes nach ISO 4217 (z. B. EUR).");
  EXPECT_TRUE(p.Vorschlag.empty());
  // With no program file there is nothing to look up, and the finding must stay unchanged.
  Punkt ohne;
  ohne.Kriterium = p.Kriterium;
  erwartet(ohne, "");
  EXPECT_EQ(ohne.Erwartet, "");
  fs::remove(jar);
}

TEST(Codeliste, ListenArtUndVorschlaege) {
  EXPECT_EQ(listenArt("/rsm:X/ram:Y/@currencyID"), "Währungscodes nach ISO 4217 (z. B. EUR)");
  // The lookup is case-sensitive, so this falls back to the general text.
  EXPECT_EQ(listenArt("CURRENCYID"), "zulässige Werte laut Codeliste");
  EXPECT_EQ(listenArt("udt:DateTimeString/@format"), "Datumsformate nach UNTDID 2379 (102 = JJJJMMTT)");

  // Seven of these begin with H8 and H87 stands first. The case " H8 " below thus shows trimming,
  // the limit of five and the order of the list at once.
  const std::vector<std::string> einheiten = {"C62", "H87", "H80", "H81", "H82", "H83", "H84", "H85", "HUR"};
  struct Fall {
    std::string_view wert;
    std::vector<std::string> erlaubt, vorschlag;
  } faelle[] = {
      {"de", {"eng", "deu", "ger"}, {"ger", "deu"}},
      {"DE", {"eng", "deu", "ger"}, {"ger", "deu"}},
      {"eur", {"EUR", "USD"}, {"EUR"}},
      {"EUR", {"EUR", "USD"}, {"EUR"}},
      {" H8 ", einheiten, {"H87", "H80", "H81", "H82", "H83"}},
      {"", einheiten, {}},
      {"ZZZ", einheiten, {}},
  };
  // The input is printed on failure, since all cases share this one line.
  for (const auto& f : faelle) EXPECT_EQ(vorschlagen(f.wert, f.erlaubt), f.vorschlag) << f.wert;
}

// The code-list files of the real checker: each one is read, and a real
// message of the checker about a currency code resolves against them.
TEST(Codeliste, EchterPruefer) {
  const char* j = std::getenv("ZELTO_MUSTANG_JAR");
  if (!j || !fs::exists(j)) GTEST_SKIP() << "Mustang-CLI fehlt (scripts/einrichten.sh holt es)";
  if (!test::vorhanden("java")) GTEST_SKIP() << "java fehlt";
  archive* a = archive_read_new();
  archive_read_support_format_zip_seekable(a);
  ASSERT_EQ(archive_read_open_filename(a, j, 1 << 16), ARCHIVE_OK);
  // A set, because the same file name can occur in several folders and needs only one check.
  std::set<std::string> dateien;
  archive_entry* e = nullptr;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    const std::string name = archive_entry_pathname(e);
    // Only names inside a folder count, the same condition the lookup applies.
    if (name.ends_with("_codedb.xml") && name.find('/') != std::string::npos)
      dateien.insert(name.substr(name.rfind('/') + 1));
  }
  archive_read_free(a);
  ASSERT_FALSE(dateien.empty());
  // Reads each file through the function under test; an empty result would mean that its layout
  // was not understood.
  for (const auto& d : dateien) EXPECT_FALSE(codedbLesen(j, d).empty()) << d;

  std::string xml = test::lesen(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml");
  const std::string alt = "<ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>";
  // Makes sure the test invoice still has this element; the replacement below needs a valid
  // position.
  ASSERT_NE(xml.find(alt), std::string::npos);
  // Lower case is not in the currency list, but the case step can lead it back to EUR.
  xml.replace(xml.find(alt), alt.size(), "<ram:InvoiceCurrencyCode>eur</ram:InvoiceCurrencyCode>");
  const fs::path datei = fs::temp_directory_path() / ("zelto-waehrung-" + std::to_string(::getpid()) + ".xml");
  test::schreiben(datei, xml);
  const auto aus = test::ausfuehren("java -jar " + test::zitiert(j) + " --action validate --no-notices --source " +
                                    test::zitiert(datei));
  // Removed before the next assertion, which leaves the test on failure.
  fs::remove(datei);
  const auto roh = lokalpruefer::BerichtAusschneiden(aus.text);
  ASSERT_TRUE(roh);
  auto antwort = lokalpruefer::Auswerten(*roh, "waehrung.xml", "");
  ASSERT_TRUE(antwort);
  // Filled by hand around the parsed answer, so Erstellen gets a result without any other checking
  // path.
  validator::Ergebnis ergebnis;
  ergebnis.Status = "ungueltig";
  ergebnis.Antwort = *antwort;
  // The last argument is the program file; without it the finding would have no code list to
  // resolve.
  const auto b = Erstellen(ergebnis, "waehrung.xml", xml, {}, j);
  // Points into b.Fehler, which is constant and lives to the end of the test. With several matches
  // the last one is kept.
  const Punkt* gefunden = nullptr;
  for (const auto& p : b.Fehler)
    if (p.Kriterium.find("_codedb.xml") != std::string::npos && p.Text.find("InvoiceCurrencyCode") != std::string::npos)
      gefunden = &p;
  ASSERT_TRUE(gefunden);
  // Only the end is compared, as the number and size of the list depend on the checker in use.
  EXPECT_TRUE(gefunden->Erwartet.ends_with("Währungscodes nach ISO 4217 (z. B. EUR).")) << gefunden->Erwartet;
  EXPECT_EQ(gefunden->Vorschlag, std::vector<std::string>{"EUR"});
}

}  // namespace
}  // namespace zelto::pruefbericht
