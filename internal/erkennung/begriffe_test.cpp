// The table of concepts: sound at start, its checks catch a faulty table,
// every concept asked for by some reader, and the comparisons by place.
#include "internal/erkennung/begriffe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelto::erkennung {
namespace {

TEST(Begriffe, TabelleOhneFehler) {
  const std::vector<std::string> fehler = begriffe().pruefen();
  EXPECT_TRUE(fehler.empty()) << ::testing::PrintToString(fehler);
  // Every enumerated concept, then those only patterns name.
  EXPECT_GT(begriffe().alle().size(), static_cast<size_t>(Begriff::Anzahl_));
}

TEST(Begriffe, PruefungFindetFehlerDerTabelle) {
  std::vector<Begriffsmenge> mengen;
  mengen.emplace_back(Begriff::Mal, "Mal", Stelle::Wort,
                      std::vector<Begriffswort>{{"x", Sprache::Zeichen}, {"je", Sprache::De}, {"x", Sprache::Zeichen}});
  mengen.emplace_back(Begriff::Preisbasis, "Preisbasis", Stelle::Wort, std::vector<Begriffswort>{{"je", Sprache::De}});
  mengen.emplace_back(Begriff::Skonto, "Skonto", Stelle::ImText, std::vector<Begriffswort>{});
  mengen.emplace_back(Begriff::Zahlbar, "Zahlbar", Stelle::ImText, std::vector<Begriffswort>{{"(offen", Sprache::De}});
  const std::vector<std::string> fehler = begriffsfehler(mengen);
  auto genannt = [&](std::string_view teil) {
    return std::any_of(fehler.begin(), fehler.end(), [&](const std::string& f) { return f.find(teil) != std::string::npos; });
  };
  EXPECT_TRUE(genannt("Mal: \"x\" doppelt"));
  EXPECT_TRUE(genannt("Mal und Preisbasis: \"je\" in beiden"));
  EXPECT_TRUE(genannt("Skonto: ohne Wörter"));
  EXPECT_TRUE(genannt("Zahlbar: "));  // the fragment does not compile
  EXPECT_EQ(fehler.size(), 4u) << ::testing::PrintToString(fehler);
}

// A word that no rule uses: every concept is asked for by name in the
// readers or their patterns (outside the table and the tests); the failure
// names the words of a concept nobody asks for.
TEST(Begriffe, JederBegriffWirdGefragt) {
  namespace fs = std::filesystem;
  const fs::path ordner = fs::path(ZELTO_QUELLE) / "internal" / "erkennung";
  if (!fs::is_directory(ordner)) GTEST_SKIP() << "Quellen fehlen: " << ordner;
  std::string quellen;
  for (const fs::directory_entry& e : fs::directory_iterator(ordner)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("begriffe.") || name.ends_with("_test.cpp") || name.starts_with("testhilfe")) continue;
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    quellen += s.str();
  }
  for (const Begriffsmenge& m : begriffe().alle()) {
    const std::string frage = "Begriff::" + std::string(m.name());
    // The name followed by a character that cannot continue it, or the name
    // in a pattern ("@Einheit@").
    bool gefragt = quellen.find("@" + std::string(m.name()) + "@") != std::string::npos;
    for (size_t stelle = quellen.find(frage); stelle != std::string::npos && !gefragt;
         stelle = quellen.find(frage, stelle + 1)) {
      const size_t ende = stelle + frage.size();
      gefragt = ende >= quellen.size() || !(std::isalnum(static_cast<unsigned char>(quellen[ende])) || quellen[ende] == '_');
    }
    if (gefragt) continue;
    std::string woerter;
    for (const Begriffswort& w : m.woerter()) woerter += " \"" + std::string(w.text) + "\"";
    ADD_FAILURE() << m.name() << ": kein Leser fragt danach; ungenutzt:" << woerter;
  }
}

TEST(Begriffe, VergleichNachStelle) {
  struct Fall {
    Begriff begriff;
    std::string_view text;
    bool passt;
  };
  const Fall faelle[] = {
      // Whole words, compared as they are.
      {Begriff::Preisbasis, "je", true},
      {Begriff::Preisbasis, "jeder", false},
      {Begriff::Waehrung, "EUR", true},
      {Begriff::Waehrung, "eur", false},
      // Fragments anywhere in the lower-cased text, word edges where the table says so.
      {Begriff::Beglichen, "bezahlt mit ec-karte", true},
      {Begriff::Beglichen, "barrierefrei", false},
      {Begriff::Zugabe, "tipp", false},
      // A whole cell.
      {Begriff::ArtikelnameLabel, "artikelname", true},
      {Begriff::ArtikelnameLabel, "artikelnummer", false},
      // A label at a line's start, up to a word's edge.
      {Begriff::Summenlabel, "zwischensumme netto", true},
      {Begriff::Summenlabel, "summenblatt", false},
  };
  for (const Fall& f : faelle) EXPECT_EQ(begriff(f.begriff).passt(f.text), f.passt) << f.text;
  EXPECT_TRUE(begriff(Begriff::Mal).passtKlein("X"));
  // At a line's start the first word of the table's order that begins it.
  EXPECT_EQ(begriff(Begriff::SteuerVorsatz).vorn("zuzüglich 19 % mwst"), std::string_view("zuzüglich").size());
  EXPECT_EQ(begriff(Begriff::SteuerVorsatz).vorn("summe"), 0u);
}

TEST(Begriffe, MusterMitBegriffen) {
  EXPECT_EQ(mitBegriffen("^(@Preisbasis@)$"), "^(je|pro|per)$");
  EXPECT_EQ(mitBegriffen("ohne Namen"), "ohne Namen");
  EXPECT_DEATH(mitBegriffen("(@Unbekannt@)"), "kein Begriff Unbekannt");
}

}  // namespace
}  // namespace zelto::erkennung
