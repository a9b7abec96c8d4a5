/*
 * Drives the window's display-free parts directly, with no page behind them: call answering, the
 * memory frame, drop paths, the instance name and the thread pool. A fake method table stands in
 * for the bound methods, so each message runs through parsing, shape check, dispatch and answer,
 * and the JSON that comes back is compared. The frame and pool tests need real threads; flags and
 * promises put them into a known state, and timeouts bound those waits.
 */
#include "plattform/aufruf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace zelto::plattform {
namespace {

using namespace std::chrono_literals;

class Tabelle : public Gebunden {
 public:
  // One name per way a call can end: a value, an error result, an exception, or nullopt, which
  // AufrufBeantworten turns into the unknown-method error.
  std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& a) override {
    if (name == "Echo") return Ergebnis<Json>(a);
    if (name == "Scheitern") return Ergebnis<Json>(Fehlschlag("Die Datenbank ist nicht bereit. Details unter „Rechtliches“."));
    if (name == "Werfen") throw std::runtime_error("kaputt");
    if (name == "Halten") {
      laeuft.store(true);
      // Gives up after about 5 s (500 × 10 ms), so a test that fails before setting loslassen
      // still ends.
      for (int i = 0; i < 500 && !loslassen.load(); ++i) std::this_thread::sleep_for(10ms);
      return Ergebnis<Json>(Json(true));
    }
    // Neither byte can occur in UTF-8; writing the answer replaces each with U+FFFD, hence the two
    // in the expected text.
    if (name == "Kaputt") return Ergebnis<Json>(Json(std::string("\xff\xfe")));
    return std::nullopt;
  }
  // Atomic because the frame test sets and reads them from two threads.
  std::atomic<bool> laeuft{false}, loslassen{false};
};

TEST(Aufruf, AntwortenTragenErgebnisOderFehlertextUnveraendert) {
  Tabelle t;
  struct Fall {
    const char* nachricht;
    Json erwartet;
  };
  const Fall faelle[] = {
      {R"(["Echo", [1, "ä", {"x": null}]])", Json{{"ok", Json::array({1, "ä", Json{{"x", nullptr}}})}}},
      {R"(["Scheitern", []])", Json{{"fehler", "Die Datenbank ist nicht bereit. Details unter „Rechtliches“."}}},
      {R"(["Gibtsnicht", []])", Json{{"fehler", "Unbekannte Methode \"Gibtsnicht\"."}}},
      {R"(["Werfen", []])", Json{{"fehler", "Interner Fehler in Werfen: kaputt"}}},
      {R"(["Kaputt", []])", Json{{"ok", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {R"(kein json)", Json{{"fehler", "Der Aufruf ist kein gültiges JSON."}}},
      {R"(["Echo"])", Json{{"fehler", "Der Aufruf muss aus Methodenname und Argumentliste bestehen."}}},
      {R"(["Echo", {"a": 1}])", Json{{"fehler", "Der Aufruf muss aus Methodenname und Argumentliste bestehen."}}},
      {R"([7, []])", Json{{"fehler", "Der Aufruf muss aus Methodenname und Argumentliste bestehen."}}},
  };
  for (const auto& f : faelle) EXPECT_EQ(Json::parse(AufrufBeantworten(t, f.nachricht)), f.erwartet) << f.nachricht;
}

// Large calls of the window share one frame for as long as they run: one
// beyond the single bound is refused at once, a second one while the first
// still runs waits and is refused when no room comes, small ones pass.
TEST(Aufruf, GrosseAufrufeTeilenSichEinenRahmen) {
  Tabelle t;
  // 3 MiB in all, 2.5 MiB for one message; the refusal shifts the latter down to whole megabytes
  // and so says 2 MB.
  Speicherrahmen rahmen(3u << 20, 5u << 19, 200ms);
  auto gross = [](const char* name, size_t n) {
    return std::string("[\"") + name + "\", [\"" + std::string(n, 'x') + "\"]]";
  };
  EXPECT_EQ(Json::parse(AufrufBeantworten(t, gross("Echo", 3u << 20), &rahmen))["fehler"],
            "Die Anfrage ist größer als 2 MB.");
  // Four times 2 MiB exceeds the frame, so the reservation is capped at the whole 3 MiB and leaves
  // nothing for a second large call.
  auto erster = std::async(std::launch::async, [&] { return AufrufBeantworten(t, gross("Halten", 2u << 20), &rahmen); });
  // Room is reserved before the method is called, so laeuft being true proves that the frame is
  // full.
  for (int i = 0; i < 500 && !t.laeuft.load(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(t.laeuft.load());
  EXPECT_EQ(Json::parse(AufrufBeantworten(t, gross("Echo", 3u << 19), &rahmen))["fehler"],
            "Zelto nimmt gerade zu viele große Anfragen an. Bitte versuchen Sie es gleich noch einmal.");
  // Far below kKlein, so it passes even while the frame is full.
  EXPECT_TRUE(Json::parse(AufrufBeantworten(t, R"(["Echo", [1]])", &rahmen)).contains("ok"));
  t.loslassen.store(true);
  EXPECT_EQ(Json::parse(erster.get())["ok"], true);
  // The first call gave its room back before its future became ready, so this one finds the frame
  // empty.
  EXPECT_TRUE(Json::parse(AufrufBeantworten(t, gross("Echo", 3u << 19), &rahmen)).contains("ok"));
}

TEST(Aufruf, TiefVerschachtelteNachrichtWirdAbgewiesen) {
  Tabelle t;
  // 50,000 levels ended the program once (a stack overflow while copying).
  std::string tief = "[\"Echo\", [" + std::string(50'000, '[') + std::string(50'000, ']') + "]]";
  EXPECT_EQ(Json::parse(AufrufBeantworten(t, tief)),
            Json({{"fehler", "Die Angaben sind zu tief verschachtelt (mehr als 64 Ebenen)."}}));
  // The outer list plus 63 inner ones makes exactly 64 levels, the deepest still accepted.
  std::string grenze = "[\"Echo\", " + std::string(63, '[') + std::string(63, ']') + "]";
  EXPECT_TRUE(Json::parse(AufrufBeantworten(t, grenze)).contains("ok"));
}

TEST(Aufruf, AblageNimmtNurLokaleDateipfade) {
  auto pfade = PfadeAusUris({
      "file:///home/anna/Rechnung%20M%C3%A4rz.pdf\r\n",
      "file://localhost/tmp/a.PDF",
      "FILE:///tmp/gross.pdf",
      "# Kommentar",
      "",
      "file://server/freigabe/b.pdf",
      "https://beispiel.de/c.pdf",
      "file:relativ.pdf",
      "file:///tmp/kaputt%zz.pdf",
      "file:///tmp/nul%00.pdf",
  });
  // Order is kept, and the scheme matches in either case. A remote host, a path without a leading
  // slash, a malformed escape and an encoded NUL each drop just their own entry.
  EXPECT_EQ(pfade, (std::vector<std::string>{"/home/anna/Rechnung März.pdf", "/tmp/a.PDF", "/tmp/gross.pdf"}));
}

TEST(Aufruf, KennungIstEinGueltigerBusname) {
  // Hyphens become underscores; the Instanz_ prefix keeps the last element from starting with a
  // digit, which D-Bus forbids.
  std::string k = AnwendungsKennung("05ceabe3-c15e-45ae-a322-0709484f42a8");
  EXPECT_EQ(k, "de.zelto.Instanz_05ceabe3_c15e_45ae_a322_0709484f42a8");
}

TEST(Arbeiterpool, LaeuftParallelUndArbeitetDieSchlangeVorDemEndeAb) {
  Arbeiterpool pool(4);
  // Two calls that wait for each other finish only when they run at once.
  std::promise<void> a, b;
  auto fa = a.get_future().share();
  auto fb = b.get_future().share();
  std::atomic<int> fertig{0};
  pool.Einreihen([&] {
    a.set_value();
    if (fb.wait_for(5s) == std::future_status::ready) ++fertig;
  });
  pool.Einreihen([&] {
    b.set_value();
    if (fa.wait_for(5s) == std::future_status::ready) ++fertig;
  });
  for (int n = 0; n < 20; ++n) pool.Einreihen([&] { ++fertig; });
  pool.Einreihen([] { throw std::runtime_error("eine Aufgabe wirft"); });
  pool.Einreihen([&] { ++fertig; });
  // Must come before the locals go: the tasks hold references to them, and the pool, declared
  // first, would be destroyed last.
  pool.Beenden();
  // 2 that met + 20 + 1 after the throwing task, which counts nothing itself.
  EXPECT_EQ(fertig.load(), 23);
  EXPECT_FALSE(pool.Einreihen([] {}));
}

TEST(Arbeiterpool, GrenzeHaeltDieReihenfolge) {
  Arbeiterpool pool(1);
  std::vector<int> folge;
  // The vector needs no lock: the single worker alone appends, and Beenden joins it before the
  // comparison.
  for (int n = 0; n < 10; ++n) pool.Einreihen([&folge, n] { folge.push_back(n); });
  pool.Beenden();
  EXPECT_EQ(folge, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace zelto::plattform
