// The program window on a virtual display (xvfb-run with a private D-Bus
// session): the real front end starts, calls the method table, and quits
// through the end-video path; a test page checks calls, the custom scheme,
// events and the file dialog; a second start raises the first window.
#include "plattform/fenster.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

#include "internal/basis/format.h"
#include "plattform/aufruf.h"

// Runs real windows and judges them by what their pages and hooks report. A test typically gives a
// Fenster a method table (Tabelle) and page files (Vorderseite), then blocks in Ausfuehren on its
// own thread, while a control thread waits for something to happen, acts on it and closes the
// window. Findings cross threads through the table's mutex, through atomics, or through plain
// locals that are read after the control thread has been joined, so the joins must stay ahead of
// the checks. Helper threads post their GTK work to the default main context, which the window's
// thread runs.
extern char** environ;

namespace zelto::plattform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The front-end files from the source tree, vendor files left out.
struct Vorderseite {
  // A std::list does not move its elements when more are added, and moving the struct keeps the
  // nodes too. An entry in `dateien` that refers to one of these strings therefore stays valid; in
  // a vector, growth could move the strings.
  std::list<std::string> inhalte;
  eingebettet::Dateien dateien;
  // Stores the text first and enters the stored string, not the parameter, which ends with the
  // call. A repeated name replaces the entry in `dateien`, while the older text stays in the list.
  void Hinzu(const std::string& name, std::string inhalt) {
    inhalte.push_back(std::move(inhalt));
    dateien[name] = inhalte.back();
  }
};

// `mitPdfjs` adds the PDF renderer of the vendor folder, `mitOcr` the OCR
// engine and its German model as well.
Vorderseite frontendLaden(bool mitPdfjs = false, bool mitOcr = false) {
  // The keys are paths relative to dist with forward slashes, the form in which the page asks for
  // them, for example "js/lesen.js".
  Vorderseite v;
  fs::path wurzel = fs::path(ZELTO_QUELLE) / "frontend" / "dist";
  for (auto it = fs::recursive_directory_iterator(wurzel); it != fs::recursive_directory_iterator(); ++it) {
    // Judges directories that lie directly below one named "vendor". With (true, false) pdfjs is
    // walked and tesseract is skipped; with (true, true) both are walked; with (false, false) both
    // are skipped.
    if (it->is_directory() && it->path().parent_path().filename() == "vendor" &&
        !(mitPdfjs && it->path().filename() == "pdfjs") && !(mitOcr && it->path().filename() != "pdfjs")) {
      // A plain `continue` would still descend into the directory on the next increment; this call
      // stops that.
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    // Binary mode, because the tree also holds files that are not text, and their bytes must
    // arrive unchanged.
    std::ifstream f(it->path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    v.Hinzu(fs::relative(it->path(), wurzel).generic_string(), s.str());
  }
  return v;
}

// A method table that records the calls.
class Tabelle : public Gebunden {
 public:
  // Hooks set by a test before the window runs. They are called from Rufe with the mutex released,
  // so they may block or call back into the table.
  std::function<void()> beenden;
  std::function<Json()> dialog;
  // Must be set before a page calls "Senden", which uses it without a check.
  Ereignisse* ereignisse = nullptr;

  // Records the name first, then answers, so unknown names show up in Gerufen() as well. The test
  // page uses that for its "Schritt-…" calls: they get std::nullopt here, and the page ignores the
  // error answer, but the list shows how far the script came. Runs on several worker threads at
  // once, hence the mutex around the shared fields.
  std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& a) override {
    {
      // Held just for the entry. Keeping the lock through the answer would make "Warten" and
      // "Freigeben" run one after the other.
      std::lock_guard<std::mutex> l(m_);
      gerufen_.emplace_back(name);
    }
    // Wakes WartenAuf and the other waiters on the same condition variable; each checks its own
    // predicate again.
    cv_.notify_all();
    if (name == "Status")
      return Ergebnis<Json>(Json{{"produkt", "Zelto"}, {"fehler", ""}, {"mandant", "Mandant 1"}, {"mandanten", 1},
                                 {"uebung", false}, {"wiederaufnahme", Json::object()}, {"einwilligung", ""}});
    // Names an end video that the test's file table does not hold, so the page has to cope with a
    // missing video on the way out.
    if (name == "Trailer")
      return Ergebnis<Json>(Json{{"startVideo", ""}, {"endeVideo", "videos/ende.mp4"}, {"ton", true},
                                 {"startUeberspringen", true}, {"endeUeberspringen", false}, {"titel", "T"},
                                 {"untertitel", "U"}, {"webseite", ""}});
    if (name == "VorgaengeListe") return Ergebnis<Json>(Json::array());
    if (name == "EinstellungenLaden") return Ergebnis<Json>(Json{{"firma", {{"name", "Muster GmbH"}}}});
    if (name == "AblageZielSetzen" || name == "EndeVideoLaeuft") return Ergebnis<Json>(Json(nullptr));
    if (name == "Beenden") {
      if (beenden) beenden();
      return Ergebnis<Json>(Json(nullptr));
    }
    if (name == "Echo") return Ergebnis<Json>(a);
    if (name == "Scheitern")
      return Ergebnis<Json>(Fehlschlag("Die Datenbank ist nicht bereit. Details unter „Rechtliches und Über diese App“."));
    if (name == "Warten") {
      // Answers only once "Freigeben" ran: the calls run side by side.
      std::unique_lock<std::mutex> l(m_);
      // wait_for gives up the mutex while it sleeps, so that "Freigeben" can enter. If the window
      // ran calls one at a time, "Freigeben" would never start in time, and after 10 s the answer
      // would be "zu spät".
      bool frei = cv_.wait_for(l, 10s, [this] { return freigegeben_; });
      return Ergebnis<Json>(Json(frei ? "frei" : "zu spät"));
    }
    if (name == "Freigeben") {
      {
        std::lock_guard<std::mutex> l(m_);
        // Set under the mutex, so the change cannot fall between the waiter's check and its going
        // to sleep, where the wake-up would be lost.
        freigegeben_ = true;
      }
      cv_.notify_all();
      return Ergebnis<Json>(Json("ok"));
    }
    if (name == "Senden") {
      // Sends from a worker thread, not the window's: argument 0 is the event's name, argument 1
      // its data.
      ereignisse->Senden(a.at(0).get<std::string>(), a.at(1));
      return Ergebnis<Json>(Json(nullptr));
    }
    // Blocks this worker until the file dialog has been answered; the page's promise stays open
    // that long.
    if (name == "Dialog") return Ergebnis<Json>(dialog ? dialog() : Json(nullptr));
    if (name == "Ergebnis") {
      {
        std::lock_guard<std::mutex> l(m_);
        // The page sends one object with its findings. A second report would replace the first.
        ergebnis_ = a.at(0);
      }
      cv_.notify_all();
      return Ergebnis<Json>(Json(nullptr));
    }
    return std::nullopt;
  }

  // Waits until `name` has been called at least once. A call made before the wait counts too, so
  // there is no race with a fast page; false means that `frist` ran out.
  bool WartenAuf(const std::string& name, std::chrono::seconds frist = 60s) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, frist, [&] { return std::find(gerufen_.begin(), gerufen_.end(), name) != gerufen_.end(); });
  }
  // Returns a copy of the page's report, or an empty optional if none came within `frist`.
  std::optional<Json> ErgebnisAbwarten(std::chrono::seconds frist = 60s) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, frist, [&] { return ergebnis_.has_value(); });
    return ergebnis_;
  }
  // The called names in order of arrival, each followed by a space; used in failure messages to
  // show where a page stopped.
  std::string Gerufen() {
    std::lock_guard<std::mutex> l(m_);
    std::string s;
    for (const auto& n : gerufen_) s += n + " ";
    return s;
  }
  int Anzahl(const std::string& name) {
    std::lock_guard<std::mutex> l(m_);
    return static_cast<int>(std::count(gerufen_.begin(), gerufen_.end(), name));
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> gerufen_;
  bool freigegeben_ = false;
  std::optional<Json> ergebnis_;
};

// The process id keeps test processes that run side by side from taking each other for a running
// instance. With art "schema" and process 4711 the result is "zelto-test-schema-4711". Also used
// for names in the temp directory.
std::string testKennung(const char* art) { return Format("zelto-test-%s-%d", art, static_cast<int>(::getpid())); }

// A window on the test page `startseite` of `v` until the page reports its
// result (at most `frist`): the window's outcome and the result.
struct Seitenlauf {
  // Holds false, not an error, if another instance had the identifier.
  Ergebnis<bool> fenster;
  // Empty if the page did not report in time.
  std::optional<Json> ergebnis;
  std::string gerufen;
};

// Shows one page and returns when it has called "Ergebnis" or `frist` has passed, whichever comes
// first. The calling thread becomes the window's thread. If the window cannot run at all, the
// function still waits out `frist`, because the control thread is joined before returning.
Seitenlauf seiteAusfuehren(const Vorderseite& v, const char* art, const char* startseite, AssetQuelle assets,
                           std::chrono::seconds frist) {
  Tabelle tabelle;
  Ereignisse ereignisse;
  FensterOptionen opt;
  opt.einzelinstanz = testKennung(art);
  opt.startseite = startseite;
  opt.maximiert = false;
  // Declared after the table and the events it refers to, and so destroyed before them. `v`
  // belongs to the caller and must outlive the call.
  Fenster fenster(tabelle, ereignisse, std::move(assets), v.dateien, opt, {});
  std::optional<Json> e;
  std::thread steuerung([&] {
    e = tabelle.ErgebnisAbwarten(frist);
    // Beenden rather than Schliessen, so that a file dialog left open cannot keep the window.
    fenster.Beenden();
  });
  auto r = fenster.Ausfuehren();
  // The join is what makes `e` readable here; until then it belongs to the control thread.
  steuerung.join();
  return {std::move(r), std::move(e), tabelle.Gerufen()};
}

// Ends a test that hangs: the window closes after `frist`.
struct Wachhund {
  // Set by the destructor to end the thread early. The thread looks at it every 50 ms, so
  // destruction takes about that long at most.
  std::atomic<bool> fertig{false};
  // Tells a window that closed by itself from one that had to be closed; tests expect it to stay
  // false.
  std::atomic<bool> ausgeloest{false};
  std::thread faden;
  // Keeps a reference to the window, so declare the watchdog after the window: it is then
  // destroyed, and its thread joined, first.
  Wachhund(Fenster& f, std::chrono::seconds frist) {
    // Started in the constructor's body, when both flags have been initialised.
    faden = std::thread([this, &f, frist] {
      auto ende = std::chrono::steady_clock::now() + frist;
      while (!fertig && std::chrono::steady_clock::now() < ende) std::this_thread::sleep_for(50ms);
      if (!fertig) {
        ausgeloest = true;
        // An ordinary close request, so the before-close hook is asked here too.
        f.Schliessen();
      }
    });
  }
  ~Wachhund() {
    fertig = true;
    faden.join();
  }
};

// GLib wants at least one period in an application id and no element that begins with a digit.
// Neither identifier meets this as it stands: the built-in one starts with "0" and the test one
// has no period. AnwendungsKennung must therefore convert both.
TEST(Fenster, KennungIstFuerDenDesktopGueltig) {
  EXPECT_TRUE(g_application_id_is_valid(AnwendungsKennung(kEinzelinstanz).c_str()));
  EXPECT_TRUE(g_application_id_is_valid(AnwendungsKennung(testKennung("x")).c_str()));
}

// The close goes round twice. The first request is held by the hook, which sends "zelto:beenden";
// the page then calls "Beenden", whose hook sets `freigabe` and requests the close again, and this
// time the hook lets it through.
TEST(Fenster, ZeigtDieOberflaecheBeantwortetStatusUndEndetUeberDasEndvideo) {
  Vorderseite v = frontendLaden();
  ASSERT_TRUE(v.dateien.count("index.html"));
  Tabelle tabelle;
  Ereignisse ereignisse;
  tabelle.ereignisse = &ereignisse;
  // Atomic because hooks, workers and the test's own thread touch these values from different
  // threads.
  std::atomic<int> schliessversuche{0}, gestartet{0}, beendet{0};
  std::atomic<bool> freigabe{false};
  std::atomic<bool> startAufFensterfaden{false};
  FensterHaken haken;
  haken.starten = [&] {
    ++gestartet;
    // True just when the calling thread owns the default main context, which is the case for the
    // thread that runs the window's loop.
    startAufFensterfaden = g_main_context_is_owner(g_main_context_default());
  };
  haken.vorDemSchliessen = [&] {
    ++schliessversuche;
    // Must be asked before the event is sent: an approved close would otherwise send
    // "zelto:beenden" to the page again.
    if (freigabe) return false;
    ereignisse.Senden("zelto:beenden", Json(nullptr));
    return true;
  };
  haken.beenden = [&] { ++beendet; };
  FensterOptionen opt;
  opt.einzelinstanz = testKennung("oberflaeche");
  Fenster fenster(tabelle, ereignisse, nullptr, v.dateien, opt, haken);
  // Can be set only once `fenster` exists, as it captures it, and must be set before Ausfuehren,
  // when workers may begin to read it.
  tabelle.beenden = [&] {
    // Set before Schliessen, since the hook may run on the window's thread as soon as the request
    // is made.
    freigabe = true;
    fenster.Schliessen();
  };

  Ergebnis<> bild;
  std::string titel;
  std::thread steuerung([&] {
    // If the page never starts, nothing more is tried and the watchdog closes the window.
    if (!tabelle.WartenAuf("Status")) return;
    // The title is set by the page's script, so it serves as the sign that the first view is up.
    // Gives up after 100 × 50 ms = 5 s and leaves the verdict to the check below.
    for (int i = 0; i < 100 && fenster.Titel() != "Neue Rechnung – Zelto"; ++i) std::this_thread::sleep_for(50ms);
    titel = fenster.Titel();
    // Let the page settle, then keep a picture for the CI artefacts.
    std::this_thread::sleep_for(1500ms);
    // Has to run on this thread: the call waits for the window's thread and would block itself
    // there.
    bild = fenster.BildSpeichern(ZELTO_BILDPFAD);
    // The close button: held, "zelto:beenden" to the page, which finds no
    // end video and calls Beenden.
    fenster.Schliessen();
  });
  Wachhund wachhund(fenster, 90s);
  auto r = fenster.Ausfuehren();
  steuerung.join();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(*r);
  EXPECT_FALSE(wachhund.ausgeloest);
  EXPECT_EQ(gestartet, 1);
  EXPECT_TRUE(startAufFensterfaden);
  EXPECT_EQ(titel, "Neue Rechnung – Zelto");
  EXPECT_TRUE(bild) << (bild ? "" : bild.error().Text());
  // file_size throws if no picture was written, so a missing file fails the test as well as a tiny
  // one.
  EXPECT_GT(fs::file_size(ZELTO_BILDPFAD), 5000u);
  EXPECT_EQ(tabelle.Anzahl("Trailer"), 1);
  EXPECT_EQ(tabelle.Anzahl("Beenden"), 1);
  // At least once, not exactly once: the page may report its drop target again.
  EXPECT_GE(tabelle.Anzahl("AblageZielSetzen"), 1);
  EXPECT_EQ(schliessversuche, 2);  // held once, then released
  EXPECT_EQ(beendet, 1);
}

// An event handed to the page while it is still being parsed, before its
// module script has registered a listener (WebKit may report a page as
// loaded that early): it must still arrive.
std::string testseite() {
  // A classic inline script runs while the parser is at it, but a module script waits until
  // parsing is done. The event is thus dispatched before test.js has run a single line, and a
  // plain DOM event would be lost. EreignisSkript has to keep it for the listener that comes
  // later.
  return "<!doctype html><meta charset=\"utf-8\"><title>Test</title>\n<script>" +
         EreignisSkript("zelto:geparst", Json{{"zustand", "loading"}}) +
         "</script>\n<script type=\"module\" src=\"test.js\"></script>";
}

// Runs as a module, which allows await at the top level. The two early listeners are registered
// before the first await, and each is raced against a 5 s timer that yields 'fehlt', so a lost
// event gives a readable result instead of a hang. Findings gather in `e`; an exception ends up in
// `e.ausnahme`, and the report is sent either way. `ankunft` is created before "Senden" so that
// the event cannot arrive ahead of its listener.
constexpr const char* kTestskript = R"JS(
const kanal = window.webkit.messageHandlers.zelto;
const rufe = async (name, ...a) => JSON.parse(await kanal.postMessage(JSON.stringify([name, a])));
const ereignisAbwarten = (name) =>
  new Promise((r) => addEventListener('zelto-ereignis', (ev) => ev.detail.name === name && r(ev.detail)));
const frueh = ereignisAbwarten('zelto:frueh');
const geparst = ereignisAbwarten('zelto:geparst');
const e = {};
try {
  e.frueh = await Promise.race([frueh, new Promise((r) => setTimeout(() => r('fehlt'), 5000))]);
  e.geparst = await Promise.race([geparst, new Promise((r) => setTimeout(() => r('fehlt'), 5000))]);
  e.echo = await rufe('Echo', 1, 'ä€', { x: null });
  e.fehler = await rufe('Scheitern');
  e.unbekannt = await rufe('Gibtsnicht');
  e.parallel = await Promise.all([rufe('Warten'), rufe('Freigeben')]);
  await rufe('Schritt-asset');
  const a = await fetch('/original/7?x=1');
  e.asset = { status: a.status, typ: a.headers.get('content-type'), cache: a.headers.get('cache-control'), text: await a.text() };
  await rufe('Schritt-kopf');
  const k = await fetch('/original/7', { method: 'HEAD' });
  e.kopf = { status: k.status, text: await k.text() };
  await rufe('Schritt-teil');
  const t = await fetch('/original/7', { headers: { Range: 'bytes=2-4' } });
  e.teil = { status: t.status, bereich: t.headers.get('content-range'), text: await t.text() };
  await rufe('Schritt-fehlt');
  e.fehlt = (await fetch('/gibtsnicht.js')).status;
  e.fehltAsset = (await fetch('/original/8')).status;
  await rufe('Schritt-ereignis');
  const ankunft = ereignisAbwarten('zelto:test');
  await rufe('Senden', 'zelto:test', { text: "a'b\"c</script>\u2028ü", n: [1, 2] });
  e.ereignis = await ankunft;
  sessionStorage.setItem('x', '1');
  e.speicher = sessionStorage.getItem('x');
  e.ursprung = location.href;
  e.dialog = await rufe('Dialog');
} catch (x) {
  e.ausnahme = String(x && x.message || x);
}
await rufe('Ergebnis', e);
)JS";

// On the window's thread: the open file dialog, if any.
GtkFileChooser* offenerDialog() {
  // Looks through this process's own toplevels, so a dialog shown by a portal is not found and
  // gives null.
  GList* fenster = gtk_window_list_toplevels();
  GtkFileChooser* gefunden = nullptr;
  for (GList* e = fenster; e; e = e->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(e->data) && gtk_widget_get_visible(GTK_WIDGET(e->data)))
      gefunden = GTK_FILE_CHOOSER(e->data);
  // Frees the list alone; the widgets in it still belong to GTK.
  g_list_free(fenster);
  return gefunden;
}

// One page goes through calls, assets, events and the dialog in sequence. The page waits in
// "Dialog" while a second thread operates the chooser, and its report comes after that.
TEST(Fenster, AufrufeSchemaEreignisseUndDateidialog) {
  Vorderseite v;
  v.Hinzu("test.html", testseite());
  v.Hinzu("test.js", kTestskript);
  Tabelle tabelle;
  Ereignisse ereignisse;
  tabelle.ereignisse = &ereignisse;
  // The source sees method and path, with the query still attached, but no request headers. It
  // answers a Range request with the full content, so the 206 that the page receives must be cut
  // by the window.
  AssetQuelle assets = [](std::string_view methode, std::string_view pfad) {
    if (pfad == "/original/7?x=1" || pfad == "/original/7") {
      AssetAntwort a{200, "application/pdf", "%PDF-1.7 Inhalt", {{"Cache-Control", "no-store"}}, nullptr};
      // A HEAD answer keeps status and headers but has no body.
      if (methode == "HEAD") a.inhalt.clear();
      return a;
    }
    return AssetAntwort{404, "text/plain; charset=utf-8", "404 page not found\n", {}, nullptr};
  };
  FensterOptionen opt;
  opt.einzelinstanz = testKennung("schema");
  opt.startseite = "test.html";
  opt.maximiert = false;
  FensterHaken haken;
  // An event before the page has loaded waits for it.
  haken.starten = [&] { ereignisse.Senden("zelto:frueh", Json{{"weg", "ordner"}}); };
  Fenster fenster(tabelle, ereignisse, assets, v.dateien, opt, haken);

  // Two PDFs to choose in the desktop's dialog.
  fs::path ordner = fs::temp_directory_path() / testKennung("dialog");
  fs::create_directories(ordner);
  // The second name is in capitals on purpose: the filter "*.pdf" must offer it too, or the
  // selection below never reaches two files.
  for (const char* n : {"a.pdf", "B.PDF"}) std::ofstream(ordner / n) << "%PDF-1.4";
  // Runs on a worker thread and blocks there. An error becomes an empty list, which fails the
  // comparison at the end.
  tabelle.dialog = [&] {
    auto r = fenster.Dateidialoge().DateienOeffnen("PDF-Rechnungen importieren", {{"PDF-Dateien (*.pdf)", {"*.pdf"}}});
    Json j = Json::array();
    if (r)
      for (const auto& p : *r) j.push_back(p);
    return j;
  };
  // Until the call has returned: choose both files in the open dialog and
  // accept (the dialog refuses while its folder is still loading).
  std::atomic<bool> fertig{false};
  // Works in small steps, one for each round of 100 ms: go to the folder, select the files,
  // accept. Each step looks at the dialog afresh, so a round that comes too early does no harm and
  // the next one tries again.
  std::thread waehlen([&] {
    while (!fertig) {
      std::this_thread::sleep_for(100ms);
      // GTK may be used only on the window's thread, so the step is posted there. The default
      // priority puts it ahead of idle work such as redrawing. The lambda captures nothing,
      // because GLib takes a plain function pointer; the folder travels as the data argument.
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer roh) -> gboolean {
            const fs::path& o = *static_cast<fs::path*>(roh);
            if (GtkFileChooser* w = offenerDialog()) {
              // May be null when the chooser shows no folder, hence the check before comparing.
              // The string belongs to the caller.
              char* jetzt = gtk_file_chooser_get_current_folder(w);
              bool dort = jetzt && o == jetzt;
              g_free(jetzt);
              if (!dort) {
                // Changing the folder finishes later, so nothing can be selected in this round.
                gtk_file_chooser_set_current_folder(w, o.c_str());
                return G_SOURCE_REMOVE;
              }
              // Both the list and its strings belong to the caller, which is why g_free is passed
              // along when the list is freed.
              GSList* gewaehlt = gtk_file_chooser_get_filenames(w);
              guint anzahl = g_slist_length(gewaehlt);
              g_slist_free_full(gewaehlt, g_free);
              // Accepts only when both files are really selected. select_all on a folder that is
              // still loading selects too few, and then another round follows.
              if (anzahl == 2) {
                gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
              } else {
                gtk_file_chooser_select_all(w);
              }
            }
            return G_SOURCE_REMOVE;
          },
          &ordner, nullptr);
    }
  });

  std::optional<Json> e;
  std::thread steuerung([&] {
    e = tabelle.ErgebnisAbwarten(60s);
    fenster.Beenden();
  });
  auto r = fenster.Ausfuehren();
  // Ends the loop in `waehlen`; its join below would otherwise never return.
  fertig = true;
  steuerung.join();
  waehlen.join();
  // After both joins, so the helper no longer steers a dialog to this folder.
  fs::remove_all(ordner);
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(e.has_value()) << "die Testseite hat nicht geantwortet; gerufen: " << tabelle.Gerufen();
  const Json& j = *e;
  // Without an exception the script has filled in each field, which the lookups below rely on:
  // operator[] on a const Json needs the key to exist.
  ASSERT_FALSE(j.contains("ausnahme")) << j.dump();
  // An answer carries its value under "ok" or its message under "fehler". Number, non-ASCII text
  // and null must come back unchanged.
  EXPECT_EQ(j["echo"], Json({{"ok", Json::array({1, "ä€", Json{{"x", nullptr}}})}}));
  EXPECT_EQ(j["fehler"]["fehler"], "Die Datenbank ist nicht bereit. Details unter „Rechtliches und Über diese App“.");
  EXPECT_EQ(j["unbekannt"]["fehler"], "Unbekannte Methode \"Gibtsnicht\".");
  EXPECT_EQ(j["parallel"], Json::parse(R"([{"ok":"frei"},{"ok":"ok"}])"));
  EXPECT_EQ(j["asset"], Json::parse(R"({"status":200,"typ":"application/pdf","cache":"no-store","text":"%PDF-1.7 Inhalt"})"));
  EXPECT_EQ(j["kopf"]["status"], 200);
  EXPECT_EQ(j["kopf"]["text"], "");
  // "%PDF-1.7 Inhalt" has 15 bytes. Counted from 0, bytes 2 to 4 are "D", "F" and "-", both ends
  // included.
  EXPECT_EQ(j["teil"], Json::parse(R"({"status":206,"bereich":"bytes 2-4/15","text":"DF-"})"));
  EXPECT_EQ(j["fehlt"], 404);
  EXPECT_EQ(j["fehltAsset"], 404);
  // Quotes, a closing script tag and U+2028 would break a carelessly built script; they must reach
  // the page as plain data.
  EXPECT_EQ(j["ereignis"], Json::parse(R"({"name":"zelto:test","daten":{"text":"a'b\"c</script>\u2028ü","n":[1,2]}})"));
  EXPECT_EQ(j["frueh"], Json::parse(R"({"name":"zelto:frueh","daten":{"weg":"ordner"}})"));
  EXPECT_EQ(j["geparst"], Json::parse(R"({"name":"zelto:geparst","daten":{"zustand":"loading"}})"));
  EXPECT_EQ(j["speicher"], "1");
  EXPECT_EQ(j["ursprung"], "zelto://app/test.html");
  Json erwartet = Json::array({(ordner / "a.pdf").string(), (ordner / "B.PDF").string()});
  Json dialog = j["dialog"]["ok"];
  // The chooser promises no order, so both sides are sorted. The comparison goes by bytes: "B.PDF"
  // comes before "a.pdf".
  std::sort(dialog.begin(), dialog.end());
  std::sort(erwartet.begin(), erwartet.end());
  EXPECT_EQ(dialog, erwartet);
}

// A modal dialog keeps a normal close request from working. Beenden has to cancel the dialog
// first, and the thread blocked in DateiOeffnen must get its answer.
TEST(Fenster, BeendenSchliesstEinenOffenenDateidialog) {
  Vorderseite v;
  v.Hinzu("test.html", "<!doctype html><title>Erster</title>");
  Tabelle tabelle;
  Ereignisse ereignisse;
  FensterOptionen opt;
  opt.einzelinstanz = testKennung("beenden");
  opt.startseite = "test.html";
  opt.maximiert = false;
  Fenster fenster(tabelle, ereignisse, nullptr, v.dateien, opt, {});
  std::optional<Ergebnis<std::string>> gewaehlt;
  std::thread dialog;
  std::thread steuerung([&] {
    for (int i = 0; i < 200 && fenster.Titel() != "Erster"; ++i) std::this_thread::sleep_for(50ms);
    // DateiOeffnen blocks until the dialog ends, so it needs a thread of its own; this one must
    // stay free to quit.
    dialog = std::thread([&] { gewaehlt = fenster.Dateidialoge().DateiOeffnen("Datei", {}); });
    // Quit while the dialog (and its input grab) is open.
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(50ms);
      std::promise<bool> offen;
      auto z = offen.get_future();
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer roh) -> gboolean {
            static_cast<std::promise<bool>*>(roh)->set_value(offenerDialog() != nullptr);
            return G_SOURCE_REMOVE;
          },
          &offen, nullptr);
      if (z.wait_for(2s) == std::future_status::ready && z.get()) break;
    }
    fenster.Beenden();
  });
  Wachhund wachhund(fenster, 60s);
  auto r = fenster.Ausfuehren();
  steuerung.join();
  // Only after `steuerung` has been joined, since that thread assigns `dialog`.
  dialog.join();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_FALSE(wachhund.ausgeloest);
  ASSERT_TRUE(gewaehlt.has_value());
  ASSERT_TRUE(*gewaehlt);
  // A cancelled dialog is a success with an empty path, not an error.
  EXPECT_EQ(**gewaehlt, "");
  // Later dialogs are cancelled at once.
  auto spaeter = fenster.Dateidialoge().DateiOeffnen("Datei", {});
  // The window has already gone here, and the call still has to return rather than wait for a
  // dialog.
  ASSERT_TRUE(spaeter);
  EXPECT_EQ(*spaeter, "");
}

// The reading module in the window: ES modules, the renderer's worker and
// the asset path, all on the custom scheme.
TEST(Fenster, LesemodulLaedtEinOriginalUeberDenAssetPfad) {
  if (!fs::exists(fs::path(ZELTO_QUELLE) / "frontend/dist/vendor/pdfjs/pdf.min.mjs"))
    GTEST_SKIP() << "frontend/dist/vendor fehlt (Ziel frontend_vendor)";
  // Loads the PDF renderer but not the OCR engine; the page's line of text has to be enough.
  Vorderseite v = frontendLaden(true);
  v.Hinzu("lesetest.html", R"(<!doctype html><meta charset="utf-8"><script type="module" src="lesetest.js"></script>)");
  // Lies beside index.html, so './js/lesen.js' is the real module. dokumentLaden(9) leads to the
  // asset path "/original/9", which the source below answers. The text parts of each line are
  // joined with a space to compare them with the printed line.
  v.Hinzu("lesetest.js", R"JS(
const rufe = (name, ...a) => window.webkit.messageHandlers.zelto.postMessage(JSON.stringify([name, a]));
let e;
try {
  const lesen = await import('./js/lesen.js');
  const dok = await lesen.dokumentLaden(9);
  e = { seiten: dok.numPages };
  const modell = await lesen.einlesen(dok, () => {});
  e.zeilen = modell.seiten[0].zeilen.map((z) => z.teile.map((t) => t.text).join(' '));
  await dok.destroy();
} catch (x) {
  e = { ausnahme: String(x && x.message || x) };
}
await rufe('Ergebnis', e);
)JS");
  // One page with one line of text (long enough to need no OCR).
  std::string inhalt = "BT /F1 12 Tf 20 100 Td (Rechnung 4711 vom 12.03.2024 an Muster GmbH) Tj ET";
  // A minimal file without a cross-reference table, so the renderer has to find the objects by
  // scanning. The stream's length is computed from `inhalt`, so the text can be changed without
  // counting.
  std::string pdf = "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
                    "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
                    "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Contents 4 0 R"
                    "/Resources <</Font <</F1 5 0 R>>>>>> endobj\n"
                    "4 0 obj <</Length " + std::to_string(inhalt.size()) + ">> stream\n" + inhalt +
                    "\nendstream endobj\n5 0 obj <</Type/Font/Subtype/Type1/BaseFont/Helvetica>> endobj\n"
                    "trailer <</Root 1 0 R>>\n%%EOF\n";
  // The original comes from a file, as archived files do: streamed from its descriptor.
  int datei = ::memfd_create("original", MFD_CLOEXEC);
  ASSERT_GE(datei, 0);
  // Leaves the file offset at the end. Duplicated descriptors share that offset, so whoever reads
  // must set the position itself.
  ASSERT_EQ(::write(datei, pdf.data(), pdf.size()), static_cast<ssize_t>(pdf.size()));
  AssetQuelle assets = [&pdf, datei](std::string_view, std::string_view pfad) {
    if (pfad == "/original/9") {
      AssetAntwort a{200, "application/pdf", "", {}, nullptr};
      // Each request gets a duplicate, so closing one affects neither another request nor the
      // test's own descriptor.
      a.datei = std::make_shared<AssetDatei>(::fcntl(datei, F_DUPFD_CLOEXEC, 0), pdf.size());
      return a;
    }
    return AssetAntwort{404, "text/plain; charset=utf-8", "404 page not found\n", {}, nullptr};
  };
  auto [r, e, gerufen] = seiteAusfuehren(v, "lesen", "lesetest.html", assets, 60s);
  ::close(datei);
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(e.has_value()) << "keine Antwort; gerufen: " << gerufen;
  ASSERT_FALSE(e->contains("ausnahme")) << e->dump();
  EXPECT_EQ((*e)["seiten"], 1);
  EXPECT_EQ((*e)["zeilen"], Json::array({"Rechnung 4711 vom 12.03.2024 an Muster GmbH"}));
}

// A scan of several pages in the window: its pages drawn on the renderer's
// workers and read by OCR engines side by side, joined in their order.
TEST(Fenster, LesemodulLiestEinenMehrseitigenScanNebeneinander) {
  if (!fs::exists(fs::path(ZELTO_QUELLE) / "frontend/dist/vendor/tesseract/worker.min.js"))
    GTEST_SKIP() << "frontend/dist/vendor fehlt (Ziel frontend_vendor)";
  // Needs both vendor parts: the renderer draws the pages and the engine reads them.
  Vorderseite v = frontendLaden(true, true);
  v.Hinzu("scantest.html", R"(<!doctype html><meta charset="utf-8"><script type="module" src="scantest.js"></script>)");
  // The Worker class is replaced before the module is imported, so the workers it starts are
  // counted. The PDF is built in the page: objects 1 and 2 are catalog and page tree, then each
  // page adds image, content and page, so the pages are objects 5, 8 and 11. At 150 dpi, 1240 ×
  // 1754 pixels give 595.2 × 841.92 points.
  v.Hinzu("scantest.js", R"JS(
const rufe = (name, ...a) => window.webkit.messageHandlers.zelto.postMessage(JSON.stringify([name, a]));
// An image-only PDF of JPEG pages, `dpi` pixels to the inch.
function bildPdf(jpegs, breite, hoehe, dpi) {
  const b = (breite * 72) / dpi;
  const h = (hoehe * 72) / dpi;
  const objekte = ['<< /Type /Catalog /Pages 2 0 R >>', ''];
  const kinder = [];
  for (const jpeg of jpegs) {
    objekte.push([`<< /Type /XObject /Subtype /Image /Width ${breite} /Height ${hoehe} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>`, jpeg]);
    const inhalt = new TextEncoder().encode(`q ${b} 0 0 ${h} 0 0 cm /Im0 Do Q`);
    objekte.push([`<< /Length ${inhalt.length} >>`, inhalt]);
    objekte.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${b} ${h}] /Resources << /XObject << /Im0 ${objekte.length - 1} 0 R >> >> /Contents ${objekte.length} 0 R >>`);
    kinder.push(`${objekte.length} 0 R`);
  }
  objekte[1] = `<< /Type /Pages /Kids [${kinder.join(' ')}] /Count ${kinder.length} >>`;
  const teile = [new TextEncoder().encode('%PDF-1.7\n')];
  const versatz = [];
  let laenge = teile[0].length;
  const hinzu = (t) => {
    const bytes = typeof t === 'string' ? new TextEncoder().encode(t) : t;
    teile.push(bytes);
    laenge += bytes.length;
  };
  objekte.forEach((o, i) => {
    versatz.push(laenge);
    if (typeof o === 'string') return hinzu(`${i + 1} 0 obj\n${o}\nendobj\n`);
    hinzu(`${i + 1} 0 obj\n${o[0]}\nstream\n`);
    hinzu(o[1]);
    hinzu('\nendstream\nendobj\n');
  });
  const xref = laenge;
  hinzu(`xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n` + versatz.map((x) => `${String(x).padStart(10, '0')} 00000 n \n`).join(''));
  hinzu(`trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  const pdf = new Uint8Array(laenge);
  let p = 0;
  for (const t of teile) {
    pdf.set(t, p);
    p += t.length;
  }
  return pdf;
}
let e;
try {
  let motoren = 0;
  // Workers that prepare the pages and said they run (their modules loaded).
  let vorbereiter = 0;
  const Echt = globalThis.Worker;
  globalThis.Worker = class extends Echt {
    constructor(adresse, optionen) {
      super(adresse, optionen);
      if (String(adresse).includes('lesen-ocr-arbeiter')) motoren++;
      if (String(adresse).includes('bild-arbeiter')) {
        this.addEventListener('message', (m) => {
          if (m.data && m.data.bereit) vorbereiter++;
        });
      }
    }
  };
  const lesen = await import('./js/lesen.js');
  // Three pages as a scanner gives them: 150 dpi JPEGs of lines of text.
  const jpegs = [];
  for (const nr of [1, 2, 3]) {
    const c = document.createElement('canvas');
    c.width = 1240;
    c.height = 1754;
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.fillStyle = '#000';
    ctx.font = '40px sans-serif';
    const zeilen = [`Rechnung Blatt ${nr}`, 'Muster Handel GmbH', `Nummer 2024-${nr}${nr}${nr}`, `Betrag ${nr}23,45 EUR`];
    zeilen.forEach((z, i) => ctx.fillText(z, 150, 200 + i * 90));
    const blob = await new Promise((ok) => c.toBlob(ok, 'image/jpeg', 0.9));
    jpegs.push(new Uint8Array(await blob.arrayBuffer()));
  }
  const dok = await lesen.pdfOeffnen(bildPdf(jpegs, 1240, 1754, 150));
  const modell = await lesen.einlesen(dok, () => {});
  e = {
    motoren,
    vorbereiter,
    grenze: Math.max(1, Math.min(lesen.OCR_MAX_MOTOREN, navigator.hardwareConcurrency || 1)),
    seiten: modell.seiten.map((s) => [s.nr, s.quelle, s.zeilen.map((z) => z.teile.map((t) => t.text).join(' ')).join('\n')]),
  };
  await dok.destroy();
} catch (x) {
  e = { ausnahme: String(x && x.message || x) };
}
await rufe('Ergebnis', e);
)JS");
  // No asset source, because the document never leaves the page. The long limit allows for three
  // pages of OCR on a slow machine.
  auto [r, e, gerufen] = seiteAusfuehren(v, "scan", "scantest.html", nullptr, 240s);
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(e.has_value()) << "keine Antwort; gerufen: " << gerufen;
  ASSERT_FALSE(e->contains("ausnahme")) << e->dump();
  const Json& seiten = (*e)["seiten"];
  ASSERT_EQ(seiten.size(), 3u) << e->dump();
  for (int nr = 1; nr <= 3; ++nr) {
    // Each entry is [page number, source, text]; page numbers start at 1 and the array at 0.
    const Json& s = seiten[nr - 1];
    EXPECT_EQ(s[0], nr);
    EXPECT_EQ(s[1], "ocr");
    const std::string text = s[2].get<std::string>();
    // Searches for short pieces instead of comparing whole pages, as OCR may misread a character
    // elsewhere. The page number is part of both pieces ("Blatt 2", "223,45"), so text joined in
    // the wrong order is noticed.
    EXPECT_NE(text.find("Blatt " + std::to_string(nr)), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(nr) + "23,45"), std::string::npos) << text;
  }
  // One engine per page, up to the machine's limit, all started for this reading.
  EXPECT_EQ((*e)["motoren"], std::min(3, (*e)["grenze"].get<int>()));
  // The pages were prepared beside the page, in workers of their own.
  EXPECT_GE((*e)["vorbereiter"].get<int>(), 1) << e->dump();
}

// ------------------------------------------------------------ keyboard work

// Standard error of the whole process (the window's and the web process's
// messages) into a file while it lives; what came is kept and passed on.
struct FehlerausgabeMitschnitt {
  fs::path datei = fs::temp_directory_path() / testKennung("stderr");
  // Keeps the real standard error for the time of the redirection.
  int alt = -1;
  FehlerausgabeMitschnitt() {
    // Sends what is still buffered to the old target before the descriptor changes.
    std::fflush(stderr);
    alt = ::dup(2);
    // The close-on-exec flag belongs to this descriptor alone. The copy that dup2 makes as number
    // 2 does not have it, so child processes started later write into the file too.
    int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  // Restores standard error, then reads the file and removes it. Call it once, after the window
  // has ended, so that messages from closing are included.
  std::string Beenden() {
    std::fflush(stderr);
    ::dup2(alt, 2);
    ::close(alt);
    std::ifstream f(datei, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    fs::remove(datei);
    // Comes after the restoration, so the text reaches the real standard error and stays visible
    // in the test log.
    std::cerr << s.str();
    return s.str();
  }
};

// The lines of `text` that are a GTK, GDK or GLib critical or warning.
std::string gtkMeldungen(const std::string& text) {
  // Each domain needs an entry of its own: "GLib-GObject-CRITICAL" does not contain
  // "GLib-CRITICAL". The break keeps a line with two matches from being listed twice.
  std::string aus, zeile;
  std::istringstream s(text);
  while (std::getline(s, zeile))
    for (const char* art : {"Gtk-CRITICAL", "Gtk-WARNING", "Gdk-CRITICAL", "Gdk-WARNING", "GLib-CRITICAL",
                            "GLib-WARNING", "GLib-GObject-CRITICAL", "GLib-GObject-WARNING", "GLib-GIO-CRITICAL",
                            "GLib-GIO-WARNING"})
      if (zeile.find(art) != std::string::npos) {
        aus += zeile + "\n";
        break;
      }
  return aus;
}

// The desktop's file-chooser portal as a desktop with portals runs it: it
// takes the request and shows its dialog in another program (here: none),
// until the request is closed. On its own thread and connection, so that
// the window's thread may wait for it.
class Portalattrappe {
 public:
  // Returns once the thread has reported, so that the bus name is taken before a window asks for
  // its first dialog.
  Portalattrappe() {
    std::promise<bool> bereit;
    auto z = bereit.get_future();
    faden_ = std::thread([this, &bereit] { Laufen(bereit); });
    bereit_ = z.wait_for(10s) == std::future_status::ready && z.get();
  }
  ~Portalattrappe() {
    // The quit is handed to the context on which the loop runs. Without a loop, registration has
    // failed and the thread ends by itself, so the join is enough.
    if (schleife_) g_main_context_invoke(kontext_, [](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      }, schleife_);
    faden_.join();
  }
  bool Bereit() const { return bereit_; }
  int Anfragen() const { return anfragen_; }

 private:
  // Describes just what a client needs to ask for a dialog: the two methods, each returning the
  // path of a request object, and the version.
  static constexpr const char* kSchnittstelle = R"(<node>
    <interface name="org.freedesktop.portal.FileChooser">
      <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
        <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
      <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
        <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
      <property name="version" type="u" access="read"/>
    </interface></node>)";

  // Answers at once with a request path but never reports a choice, so for the caller the dialog
  // stays open until it gives up. The first request gets a path ending in "t1".
  static void Aufruf(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                     GDBusMethodInvocation* aufruf, gpointer roh) {
    auto* p = static_cast<Portalattrappe*>(roh);
    ++p->anfragen_;
    std::string pfad = Format("/org/freedesktop/portal/desktop/request/test/t%d", p->anfragen_.load());
    g_dbus_method_invocation_return_value(aufruf, g_variant_new("(o)", pfad.c_str()));
  }
  // "version" is the one property declared above, so the name need not be looked at.
  static GVariant* Eigenschaft(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                               gpointer) {
    return g_variant_new_uint32(3);
  }

  void Laufen(std::promise<bool>& bereit) {
    kontext_ = g_main_context_new();
    // Must come before the connection and the registration: GDBus delivers calls to the context
    // that is the thread's default at that time.
    g_main_context_push_thread_default(kontext_);
    gchar* adresse = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection instead of the process's shared one, which the window may use. The
    // message-bus flag makes it register with the bus, and that is needed before a name can be
    // requested.
    GDBusConnection* c =
        adresse ? g_dbus_connection_new_for_address_sync(
                      adresse,
                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                      nullptr, nullptr, nullptr)
                : nullptr;
    g_free(adresse);
    bool ok = false;
    if (c) {
      GDBusNodeInfo* knoten = g_dbus_node_info_new_for_xml(kSchnittstelle, nullptr);
      static const GDBusInterfaceVTable tabelle{Aufruf, Eigenschaft, nullptr, {}};
      ok = true;
      // The objects are registered before the name is requested, so a client that sees the name
      // finds them already there.
      for (GDBusInterfaceInfo** i = knoten->interfaces; *i; ++i)
        ok = ok && g_dbus_connection_register_object(c, "/org/freedesktop/portal/desktop", *i, &tabelle, this,
                                                     nullptr, nullptr) > 0;
      g_dbus_node_info_unref(knoten);
      GVariant* antwort = ok ? g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "RequestName",
                                                           g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
                                                           nullptr, nullptr)
                             : nullptr;
      guint32 ergebnis = 0;
      if (antwort) {
        g_variant_get(antwort, "(u)", &ergebnis);
        g_variant_unref(antwort);
      }
      ok = ok && ergebnis == 1;  // primary owner
    }
    // Created before the report, because the other thread may read `schleife_` as soon as the
    // promise is set.
    if (ok) schleife_ = g_main_loop_new(kontext_, FALSE);
    bereit.set_value(ok);
    if (schleife_) g_main_loop_run(schleife_);
    if (schleife_) g_main_loop_unref(schleife_);
    if (c) {
      // Closing the connection also gives the bus name back.
      g_dbus_connection_close_sync(c, nullptr, nullptr);
      g_object_unref(c);
    }
    g_main_context_pop_thread_default(kontext_);
    g_main_context_unref(kontext_);
  }

  std::thread faden_;
  GMainContext* kontext_ = nullptr;
  GMainLoop* schleife_ = nullptr;
  bool bereit_ = false;
  // Counted on the portal's thread and read by the test's control thread.
  std::atomic<int> anfragen_{0};
};

// Keys pressed and released on the window's thread, as the desktop delivers
// them (to the toplevel that has them, from there to its focus widget).
void tastenSenden(std::initializer_list<guint> tasten) {
  // Lives on the caller's stack and is used by the callback through a pointer. That holds because
  // the caller waits for `fertig` before it returns. Never call this on the window's thread: the
  // callback could then not run and the wait would not end.
  struct Auftrag {
    std::vector<guint> tasten;
    std::promise<void> fertig;
  } a{tasten, {}};
  auto z = a.fertig.get_future();
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer roh) -> gboolean {
        auto* a = static_cast<Auftrag*>(roh);
        // An open file dialog of GTK's own has the keys, else the window.
        GtkWindow* oben = offenerDialog() ? GTK_WINDOW(offenerDialog()) : nullptr;
        GList* alle = gtk_window_list_toplevels();
        for (GList* e = alle; e && !oben; e = e->next)
          if (GTK_IS_APPLICATION_WINDOW(e->data)) oben = GTK_WINDOW(e->data);
        g_list_free(alle);
        // An unrealised window has no GdkWindow to put into the event. The keys are then dropped,
        // but the caller is still released below.
        if (oben && gtk_widget_get_realized(GTK_WIDGET(oben))) {
          GdkDisplay* anzeige = gtk_widget_get_display(GTK_WIDGET(oben));
          GdkDevice* tastatur = gdk_seat_get_keyboard(gdk_display_get_default_seat(anzeige));
          for (guint taste : a->tasten) {
            GdkKeymapKey* schluessel = nullptr;
            gint anzahl = 0;
            guint16 code = 0;
            // Looks up a physical key for the symbol, as a real key press carries both. The first
            // match is taken; a symbol missing from the layout keeps code 0.
            if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(anzeige), taste, &schluessel, &anzahl) &&
                anzahl > 0)
              code = static_cast<guint16>(schluessel[0].keycode);
            g_free(schluessel);
            for (GdkEventType art : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
              GdkEvent* ev = gdk_event_new(art);
              // gdk_event_free releases the window and frees the string of a key event, so the
              // event needs a reference and a copy of its own.
              ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(oben))));
              ev->key.time = GDK_CURRENT_TIME;
              ev->key.keyval = taste;
              ev->key.hardware_keycode = code;
              ev->key.string = g_strdup("");
              // GTK matches grabs by the event's device, so the event must name the seat's
              // keyboard.
              gdk_event_set_device(ev, tastatur);
              gdk_event_set_source_device(ev, tastatur);
              // Handled before the call returns, so a press has been dealt with when its release
              // is made.
              gtk_main_do_event(ev);
              gdk_event_free(ev);
            }
          }
        }
        a->fertig.set_value();
        return G_SOURCE_REMOVE;
      },
      &a, nullptr);
  z.wait();
}

// Keyboard work on a form page, before, while and after a file dialog is
// open, leaves nothing on standard error. With GTK_USE_PORTAL=1 (a desktop
// that shows file dialogs through its portal) the dialog is the stand-in
// portal's, and the window keeps getting the keys while it is open (the
// stand-in offers no network monitor: GIO keeps its own, see CMakeLists).
// Run on its own (ctest: fenster_tastatur_xvfb): the portal setting holds
// for the whole process.
TEST(FensterTastatur, KeineGtkMeldungBeiTastaturarbeitUndDateidialog) {
  const char* portal = std::getenv("GTK_USE_PORTAL");
  bool mitPortal = portal && std::string_view(portal) == "1";
  std::optional<Portalattrappe> attrappe;
  if (mitPortal) {
    attrappe.emplace();
    ASSERT_TRUE(attrappe->Bereit()) << "der Platzhalter des Desktop-Portals ließ sich nicht anmelden";
  }
  Vorderseite v;
  // The script puts the focus into the first field, so the first keys go to a form control and not
  // to the bare page.
  v.Hinzu("test.html",
          "<!doctype html><title>Formular</title><body><label>Name <input id=n></label>"
          "<label>Art <select><option>Eingang</option><option>Ausgang</option></select></label>"
          "<textarea></textarea><button type=button>Weiter</button>"
          "<script>document.getElementById('n').focus()</script></body>");
  Tabelle tabelle;
  Ereignisse ereignisse;
  FensterOptionen opt;
  opt.einzelinstanz = testKennung("tastatur");
  opt.startseite = "test.html";
  opt.maximiert = false;
  Fenster fenster(tabelle, ereignisse, nullptr, v.dateien, opt, {});
  FehlerausgabeMitschnitt mitschnitt;
  std::optional<Ergebnis<std::string>> gewaehlt;
  std::thread dialog;
  // Plain bool: written by the control thread and read by the test after the join.
  bool dialogOffen = false;
  std::thread steuerung([&] {
    for (int i = 0; i < 200 && fenster.Titel() != "Formular"; ++i) std::this_thread::sleep_for(50ms);
    // Typing with pauses, moving through the fields, a key the page ignores.
    for (guint t : {GDK_KEY_a, GDK_KEY_b, GDK_KEY_Tab, GDK_KEY_Down, GDK_KEY_Tab, GDK_KEY_x, GDK_KEY_Return,
                    GDK_KEY_Tab, GDK_KEY_Escape, GDK_KEY_F10, GDK_KEY_ISO_Left_Tab}) {
      // One key per call with a pause between, so the page can react to each as it does to a
      // person typing.
      tastenSenden({t});
      std::this_thread::sleep_for(60ms);
    }
    dialog = std::thread([&] { gewaehlt = fenster.Dateidialoge().DateiOeffnen("PDF-Rechnung", {}); });
    for (int i = 0; i < 200 && !dialogOffen; ++i) {
      std::this_thread::sleep_for(50ms);
      // The portal's dialog is no window of this process, so a received request is the sign that
      // it is open.
      if (attrappe) {
        dialogOffen = attrappe->Anfragen() > 0;
        continue;
      }
      std::promise<bool> offen;
      auto z = offen.get_future();
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer roh) -> gboolean {
            static_cast<std::promise<bool>*>(roh)->set_value(offenerDialog() != nullptr);
            return G_SOURCE_REMOVE;
          },
          &offen, nullptr);
      dialogOffen = z.wait_for(2s) == std::future_status::ready && z.get();
    }
    std::this_thread::sleep_for(300ms);
    // Keys while the dialog is open: a path typed into GTK's dialog (it opens
    // its location field), with the portal they reach the window.
    for (guint t : {GDK_KEY_slash, GDK_KEY_t, GDK_KEY_m, GDK_KEY_p, GDK_KEY_slash, GDK_KEY_BackSpace, GDK_KEY_Tab,
                    GDK_KEY_ISO_Left_Tab, GDK_KEY_c}) {
      tastenSenden({t});
      std::this_thread::sleep_for(60ms);
    }
    // Also cancels the open dialog, which lets the `dialog` thread finish and be joined.
    fenster.Beenden();
  });
  Wachhund wachhund(fenster, 60s);
  auto r = fenster.Ausfuehren();
  steuerung.join();
  dialog.join();
  // Read only now, when window and threads are done, so messages caused by closing count as well.
  std::string ausgabe = mitschnitt.Beenden();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_FALSE(wachhund.ausgeloest);
  EXPECT_TRUE(dialogOffen) << "der Dateidialog wurde nicht geöffnet";
  ASSERT_TRUE(gewaehlt.has_value());
  EXPECT_EQ(gtkMeldungen(ausgabe), "");
}

// The second start runs as a child process of the same test program.
TEST(FensterZweitstart, MeldetSichBeimErstenUndEndet) {
  // Set by the parent test, which passes its own identifier; in an ordinary run the variable is
  // missing and the test is skipped.
  const char* kennung = std::getenv("ZELTO_ZWEITSTART");
  if (!kennung) GTEST_SKIP() << "nur als zweiter Start";
  Tabelle tabelle;
  Ereignisse ereignisse;
  // No files are needed, as this start must end before it loads a page.
  eingebettet::Dateien leer;
  FensterOptionen opt;
  opt.einzelinstanz = kennung;
  std::atomic<int> gestartet{0};
  FensterHaken haken;
  haken.starten = [&] { ++gestartet; };
  Fenster fenster(tabelle, ereignisse, nullptr, leer, opt, haken);
  auto r = fenster.Ausfuehren();
  ASSERT_TRUE(r) << r.error().Text();
  // False means that another instance holds the lock and was raised. The start hook must not have
  // run in that case.
  EXPECT_FALSE(*r);
  EXPECT_EQ(gestartet, 0);
}

// The parent shows the window and starts its own program again with a filter for the test above.
// The child's exit code carries the verdict of the child's checks back.
TEST(Fenster, ZweiterStartHoltDasFensterNachVornUndEndetMitNull) {
  Vorderseite v;
  v.Hinzu("test.html", "<!doctype html><title>Erster</title>");
  Tabelle tabelle;
  Ereignisse ereignisse;
  FensterOptionen opt;
  opt.einzelinstanz = testKennung("zweitstart");
  opt.startseite = "test.html";
  std::atomic<int> zweiter{0};
  FensterHaken haken;
  haken.zweiterStart = [&] { ++zweiter; };
  Fenster fenster(tabelle, ereignisse, nullptr, v.dateien, opt, haken);
  // If waitpid never fills it in, -1 does not count as a normal exit and the check below fails.
  int status = -1;
  std::thread steuerung([&] {
    for (int i = 0; i < 200 && fenster.Titel() != "Erster"; ++i) std::this_thread::sleep_for(50ms);
    // Everything the child needs is prepared before fork: after it, only exec.
    std::vector<std::string> umgebung;
    for (char** e = environ; *e; ++e) umgebung.emplace_back(*e);
    umgebung.push_back("ZELTO_ZWEITSTART=" + opt.einzelinstanz);
    std::vector<char*> envp;
    // Pointers are taken when `umgebung` is complete; adding a string afterwards could move the
    // others and leave these dangling.
    for (auto& u : umgebung) envp.push_back(u.data());
    envp.push_back(nullptr);
    // Resolves the link to the running test binary, so the child is the same program wherever it
    // was built.
    std::string programm = fs::read_symlink("/proc/self/exe").string();
    // An array and not a literal, because argv needs writable char pointers.
    char filter[] = "--gtest_filter=FensterZweitstart.*";
    char* argv[] = {programm.data(), filter, nullptr};
    // The process has several threads here, and the child keeps only this one. A lock held by
    // another thread would stay locked in it, so allocating memory there could hang.
    pid_t kind = ::fork();
    if (kind == 0) {
      ::execve(programm.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::waitpid(kind, &status, 0);
    // The child may be gone before the hook has run on the window's thread, so the hook gets up to
    // 5 s.
    for (int i = 0; i < 100 && zweiter == 0; ++i) std::this_thread::sleep_for(50ms);
    fenster.Schliessen();
  });
  Wachhund wachhund(fenster, 90s);
  auto r = fenster.Ausfuehren();
  steuerung.join();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(*r);
  ASSERT_TRUE(WIFEXITED(status));
  // The test program returns 0 only if the child's checks passed; a failed exec gives 127.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(zweiter, 1);
}

}  // namespace
}  // namespace zelto::plattform
