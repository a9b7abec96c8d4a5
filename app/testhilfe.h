/*
 * Points LOCALAPPDATA and TMPDIR into a temporary folder before a test body runs, so an App
 * started there works below wurzel. Tests then call the App by method name through rufe and judge
 * the effect from the journal, from row counts or from the events a Mitschnitt has collected.
 * Events may arrive on another thread, so the recorder shares its list under a mutex and must be
 * destroyed before the App it refers to.
 */
#pragma once
// Shared by the tests of the application object: a data root and temp folder
// of its own per test, a started App, files with a chosen age, and a recorder
// of the events sent to the page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/testhilfe.h"

namespace zelto::app::test {

namespace fs = std::filesystem;

inline const std::string PDF = "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";

// Creates missing parent folders and replaces an existing file; binary mode keeps the bytes as
// given.
inline void schreiben(const fs::path& p, std::string_view inhalt) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

// A file that cannot be opened yields an empty string, just like an empty file.
inline std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Sets the modification time `alter` into the past.
inline void altern(const fs::path& p, std::chrono::seconds alter = std::chrono::seconds(60)) {
  auto t = std::chrono::system_clock::now() - alter;
  auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  struct timespec zeiten[2] = {{s, 0}, {s, 0}};
  // Sets access and modification time alike, in whole seconds. With AT_SYMLINK_NOFOLLOW a link
  // itself is aged, not its target.
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), zeiten, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// Records every event sent to the page.
class Mitschnitt {
 public:
  explicit Mitschnitt(App& app) : app_(app) {
    // The callback holds this, so the subscription must end before the members go; the destructor
    // sees to that with id_.
    id_ = app.Ereignisse().Abonnieren([this](const std::string& n, const Json& d) {
      std::lock_guard<std::mutex> l(m_);
      liste_.emplace_back(n, d);
      cv_.notify_all();
    });
  }
  ~Mitschnitt() { app_.Ereignisse().Abbestellen(id_); }
  // Returns a copy, so the caller can walk it while further events come in.
  std::vector<std::pair<std::string, Json>> Alle() {
    std::lock_guard<std::mutex> l(m_);
    return liste_;
  }
  std::vector<Json> Von(const std::string& name) {
    std::vector<Json> aus;
    // Filters the copy without holding the lock; Alle locks m_ itself, and a second lock by the
    // same thread would hang.
    for (auto& [n, d] : Alle())
      if (n == name) aus.push_back(d);
    return aus;
  }
  // Waits until `anzahl` events of that name have come.
  bool Warten(const std::string& name, size_t anzahl, std::chrono::milliseconds frist) {
    std::unique_lock<std::mutex> l(m_);
    // Counts over the whole list, so events from before the call count too: after one event of a
    // name, waiting for the next takes anzahl 2. Gives false when the time runs out.
    return cv_.wait_for(l, frist, [&] {
      size_t n = 0;
      for (auto& e : liste_)
        if (e.first == name) ++n;
      return n >= anzahl;
    });
  }

 private:
  App& app_;
  int id_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, Json>> liste_;
};

// A save dialog that remembers what it was offered and answers from a list.
class Speicherdialog : public plattform::Dialoge {
 public:
  std::vector<std::string> antworten;
  std::string start, vorschlag, titel;
  std::vector<plattform::DateiFilter> filter;
  Ergebnis<std::string> DateiOeffnen(const std::string&, const std::vector<plattform::DateiFilter>&) override {
    return std::string();
  }
  Ergebnis<std::vector<std::string>> DateienOeffnen(const std::string&,
                                                     const std::vector<plattform::DateiFilter>&) override {
    return std::vector<std::string>{};
  }
  Ergebnis<std::string> OrdnerWaehlen(const std::string&, const std::string&) override { return std::string(); }
  Ergebnis<std::string> SpeichernUnter(const std::string& t, const std::string& s, const std::string& v,
                                       const std::vector<plattform::DateiFilter>& f) override {
    titel = t;
    start = s;
    vorschlag = v;
    filter = f;
    // What was offered is noted even when no answer is left; the empty string then stands in for a
    // chosen path.
    if (antworten.empty()) return std::string();
    std::string a = antworten.front();
    antworten.erase(antworten.begin());
    return a;
  }
};

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LOCALAPPDATA", (t.pfad / "lokal").c_str(), 1);
    if (const char* alt = std::getenv("TMPDIR")) altTmp = alt;
    setenv("TMPDIR", (t.pfad / "tmp").c_str(), 1);
    fs::create_directories(t.pfad / "tmp");
    wurzel = t.pfad / "lokal" / "Zelto";
  }
  void TearDown() override {
    // An empty altTmp means there was no value to put back.
    if (altTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", altTmp.c_str(), 1);
  }
  Ergebnis<Json> rufe(App& app, const std::string& name, Json args = Json::array()) {
    auto r = app.Rufe(name, args);
    // An empty outer result means the App does not know the name; it becomes an ordinary error, so
    // a mistyped method shows up in the test's message.
    if (!r) return Fehlschlag("unbekannte Methode " + name);
    return *r;
  }
  // Keeps the order of protokoll::Liste, newest first, so index 0 is the latest entry. Without an
  // open database the result is empty.
  std::vector<protokoll::Eintrag> protokollVon(App& app, const std::string& aktion) {
    std::vector<protokoll::Eintrag> aus;
    auto s = app.stand();
    if (!s->db) return aus;
    auto liste = protokoll::Liste(*s->db->DB, "", 0, 0, 0);
    for (auto& e : *liste)
      if (e.Aktion == aktion) aus.push_back(e);
    return aus;
  }
  // Needs an open database. The table name becomes part of the SQL text, since SQL cannot bind a
  // name as a parameter.
  int64_t anzahl(App& app, const std::string& tabelle) {
    return app.stand()->db->DB->QueryRow("SELECT count(*) FROM " + tabelle).value()->Ganz(0);
  }

  store::test::TempOrdner t;
  fs::path wurzel;
  std::string altTmp;
};

}  // namespace zelto::app::test
