/*
 * Tests the scripted dialogs: the order and form of the answers, a list that does not fit a
 * single-path dialog, loading from files with the error texts, and dialogs from several threads.
 * Most scripts are inline JSON parsed by Skript; the loading test writes its own files into a
 * temporary folder and removes it at the end.
 */
#include "plattform/skript_dialoge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace zelto::plattform {
namespace {

using Pfade = std::vector<std::string>;

// `json` must be a valid script: the EXPECT checks do not stop the test, and both results are
// dereferenced after them.
std::unique_ptr<SkriptDialoge> Skript(const char* json) {
  auto j = JsonLesen(json);
  EXPECT_TRUE(j);
  auto antworten = SkriptDialoge::AntwortenLesen(*j, "test");
  EXPECT_TRUE(antworten) << (antworten ? "" : antworten.error().Text());
  return std::make_unique<SkriptDialoge>(std::move(*antworten));
}

TEST(SkriptDialoge, AntwortenDerReiheNachDannAbbruch) {
  // Eight entries, taken strictly in order by whichever dialog comes next; the calls below are
  // matched to them one by one.
  auto d = Skript(R"(["/a.pdf", ["/b.pdf", "/c.pdf"], "", "/ordner", ["/x.pdf"], "/einzeln.pdf", [], "/s.zip"])");
  EXPECT_EQ(d->DateiOeffnen("Öffnen", {}), "/a.pdf");
  EXPECT_EQ(d->DateienOeffnen("Öffnen", {}), (Pfade{"/b.pdf", "/c.pdf"}));
  EXPECT_EQ(d->SpeichernUnter("Speichern", "/start", "v.xml", {}), "") << "\"\" bricht ab";
  EXPECT_EQ(d->OrdnerWaehlen("Ordner", "/start"), "/ordner");
  EXPECT_EQ(d->DateiOeffnen("Öffnen", {}), "/x.pdf") << "eine Liste mit einem Pfad passt auf jeden Dialog";
  EXPECT_EQ(d->DateienOeffnen("Öffnen", {}), (Pfade{"/einzeln.pdf"})) << "ein Pfad passt auch auf die Mehrfachwahl";
  EXPECT_EQ(d->DateiOeffnen("Öffnen", {}), "") << "eine leere Liste bricht ab";
  // Seven of the eight answers are taken by now.
  EXPECT_EQ(d->Uebrig(), 1u);
  EXPECT_EQ(d->SpeichernUnter("Speichern", "", "", {}), "/s.zip");
  // Used up: every dialog is cancelled.
  EXPECT_EQ(d->DateiOeffnen("Öffnen", {}), "");
  // The used-up script yields an empty path, which the multiple choice has to turn into an empty
  // list.
  EXPECT_EQ(d->DateienOeffnen("Öffnen", {}), Pfade{});
  EXPECT_EQ(d->OrdnerWaehlen("Ordner", ""), "");
}

TEST(SkriptDialoge, MehrerePfadeFuerEinenEinzelDialogSindEinFehler) {
  auto d = Skript(R"([["/a.pdf", "/b.pdf"], "/weiter.pdf"])");
  auto f = d->DateiOeffnen("Rechnung öffnen", {});
  // ASSERT rather than EXPECT, since error() is read next.
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "Das Dialogskript nennt für den Dialog \"Rechnung öffnen\" 2 Pfade; erwartet wird einer.");
  EXPECT_EQ(d->DateiOeffnen("Öffnen", {}), "/weiter.pdf") << "die fehlerhafte Antwort ist verbraucht";
}

TEST(SkriptDialoge, LadenAusDatei) {
  // The process ID keeps test runs going on at the same time out of each other's files.
  auto ordner = std::filesystem::temp_directory_path() / ("zelto-dialoge-" + std::to_string(::getpid()));
  std::filesystem::create_directories(ordner);
  auto schreiben = [&](const std::string& name, const std::string& inhalt) {
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before Laden opens it.
    std::ofstream(ordner / name) << inhalt;
    return (ordner / name).string();
  };
  auto gut = SkriptDialoge::Laden(schreiben("gut.json", R"(["/a.pdf", ["/b.pdf"]])"));
  ASSERT_TRUE(gut) << gut.error().Text();
  // Counts answers, not paths: the list is one answer.
  EXPECT_EQ((*gut)->Uebrig(), 2u);

  struct Fall {
    std::string datei, text;
  };
  const std::string fehlt = (ordner / "fehlt.json").string();
  // `text` need only occur somewhere in the message. In the script ["/a.pdf", 3] the number is the
  // second entry, hence "Antwort 2".
  const Fall faelle[] = {
      {fehlt, "Das Dialogskript \"" + fehlt + "\" kann nicht gelesen werden."},
      {schreiben("kaputt.json", "[\"/a.pdf\""), "ist kein gültiges JSON"},
      {schreiben("objekt.json", R"({"a": 1})"), "muss eine JSON-Liste von Antworten sein."},
      {schreiben("zahl.json", R"(["/a.pdf", 3])"), "Antwort 2 des Dialogskripts"},
      {schreiben("liste.json", R"([["/a.pdf", null]])"), "Antwort 1 des Dialogskripts"},
      {schreiben("leer-in-liste.json", R"([["/a.pdf", ""]])"), "weder ein Pfad noch eine Liste von Pfaden"},
  };
  for (const auto& f : faelle) {
    auto d = SkriptDialoge::Laden(f.datei);
    ASSERT_FALSE(d) << f.datei;
    EXPECT_NE(d.error().Text().find(f.text), std::string::npos) << d.error().Text();
  }
  std::filesystem::remove_all(ordner);
}

// Eight threads ask 60 times each, 480 calls for 400 answers, so 80 calls must come back as
// cancelled.
TEST(SkriptDialoge, JedeAntwortGenauEinmalAuchBeiGleichzeitigenDialogen) {
  std::vector<SkriptDialoge::Antwort> antworten;
  for (int i = 0; i < 400; ++i) antworten.emplace_back("/d" + std::to_string(i));
  SkriptDialoge d(std::move(antworten));
  std::mutex m;
  // A multiset keeps duplicates, so an answer handed out twice shows up in the counts below.
  std::multiset<std::string> gesehen;
  std::vector<std::thread> faeden;
  for (int t = 0; t < 8; ++t)
    faeden.emplace_back([&] {
      for (int i = 0; i < 60; ++i) {
        auto p = d.DateiOeffnen("Öffnen", {});
        // Locked only after the dialog call, so that the calls themselves can overlap; this mutex
        // guards nothing but `gesehen`.
        std::lock_guard<std::mutex> l(m);
        if (p && !p->empty()) gesehen.insert(*p);
      }
    });
  for (auto& f : faeden) f.join();
  // 400 entries show that no answer was lost, 400 different ones that none came twice.
  EXPECT_EQ(gesehen.size(), 400u);
  EXPECT_EQ(std::set<std::string>(gesehen.begin(), gesehen.end()).size(), 400u);
}

}  // namespace
}  // namespace zelto::plattform
