// The real program in its window on a virtual display (xvfb-run with a
// private D-Bus session): the front end from the source tree and the real
// method table on a fresh data folder. A page script added to the test's own
// copy of the front end walks one invoice from the case to the generated
// e-invoice by keyboard, with key presses sent into the window as the desktop
// sends them, and checks after each step that the focus did not fall back to
// the page; then a mail that cannot go out, and its result dialog at the
// window's size. The shipped front end is left as it is.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "internal/basis/format.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/version/version.h"
#include "plattform/fenster.h"
#include "plattform/skript_dialoge.h"

namespace zelto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The front end as the program embeds it (vendor files included), with two
// scripts of the test in index.html: one before the program's own (the start
// video counts as shown, as after a reload), the walk after it.
struct Vorderseite {
  std::list<std::string> inhalte;
  eingebettet::Dateien dateien;
  void Hinzu(const std::string& name, std::string inhalt) {
    inhalte.push_back(std::move(inhalt));
    dateien[name] = inhalte.back();
  }
};

Vorderseite vorderseiteMitWeg() {
  Vorderseite v;
  fs::path wurzel = fs::path(ZELTO_QUELLE) / "frontend" / "dist";
  for (const auto& e : fs::recursive_directory_iterator(wurzel))
    if (e.is_regular_file()) v.Hinzu(fs::relative(e.path(), wurzel).generic_string(), lesen(e.path()));
  fs::path tests = fs::path(ZELTO_QUELLE) / "frontend" / "tests";
  v.Hinzu("fenstertest/vorab.js", "sessionStorage.setItem('zelto-start-gezeigt', '1');\n");
  v.Hinzu("fenstertest/arbeitsweg-fenster.js", lesen(tests / "arbeitsweg-fenster.js"));
  v.Hinzu("fenstertest/arbeitsweg-schritte.mjs", lesen(tests / "arbeitsweg-schritte.mjs"));
  std::string index(v.dateien.at("index.html"));
  const std::string programm = R"(<script type="module" src="js/app.js"></script>)";
  auto stelle = index.find(programm);
  if (stelle == std::string::npos) return v;
  index.replace(stelle, programm.size(),
                R"(<script src="fenstertest/vorab.js"></script>)" + programm +
                    R"(<script type="module" src="fenstertest/arbeitsweg-fenster.js"></script>)");
  v.Hinzu("index.html", std::move(index));
  return v;
}

// On the window's thread: the program window (the visible toplevel that is
// no dialog) and the web view inside it.
GtkWidget* ansicht() {
  GList* fenster = gtk_window_list_toplevels();
  GtkWidget* gefunden = nullptr;
  for (GList* e = fenster; e && !gefunden; e = e->next) {
    GtkWidget* w = GTK_WIDGET(e->data);
    if (!gtk_widget_get_visible(w) || GTK_IS_DIALOG(w) || gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_TOPLEVEL)
      continue;
    GtkWidget* kind = gtk_bin_get_child(GTK_BIN(w));
    if (kind) gefunden = kind;
  }
  g_list_free(fenster);
  return gefunden;
}

// One key pressed and released in the window, on the window's thread: the
// events take the way of the desktop's (window, focus widget, web view).
struct Taste {
  guint keyval;
  std::promise<bool> fertig;
};

gboolean tasteSenden(gpointer roh) {
  auto* t = static_cast<Taste*>(roh);
  GtkWidget* web = ansicht();
  if (!web) {
    t->fertig.set_value(false);
    return G_SOURCE_REMOVE;
  }
  GtkWidget* oben = gtk_widget_get_toplevel(web);
  if (!gtk_widget_has_focus(web)) gtk_widget_grab_focus(web);
  GdkDisplay* anzeige = gtk_widget_get_display(oben);
  GdkDevice* tastatur = gdk_seat_get_keyboard(gdk_display_get_default_seat(anzeige));
  GdkKeymapKey* schluessel = nullptr;
  gint anzahl = 0;
  guint16 code = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(anzeige), t->keyval, &schluessel, &anzahl) &&
      anzahl > 0)
    code = static_cast<guint16>(schluessel[0].keycode);
  g_free(schluessel);
  for (GdkEventType art : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* ev = gdk_event_new(art);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(oben)));
    ev->key.send_event = FALSE;
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.state = 0;
    ev->key.keyval = t->keyval;
    ev->key.hardware_keycode = code;
    ev->key.length = 0;
    ev->key.string = g_strdup("");
    gdk_event_set_device(ev, tastatur);
    gdk_event_set_source_device(ev, tastatur);
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
  t->fertig.set_value(true);
  return G_SOURCE_REMOVE;
}

// The program's method table and the test's own methods: its data, a key
// press, waiting until the page's calls have settled, a picture of the
// window, and the page's result.
class Tabelle : public plattform::Gebunden {
 public:
  Tabelle(app::App& anwendung, Json angaben) : app_(anwendung), angaben_(std::move(angaben)) {}
  plattform::Fenster* fenster = nullptr;

  std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& a) override {
    if (name == "FenstertestAngaben") return Ergebnis<Json>(angaben_);
    if (name == "FenstertestTaste") {
      std::string n = a.at(0).get<std::string>();
      guint keyval = gdk_keyval_from_name(n.c_str());
      if (keyval == GDK_KEY_VoidSymbol) return Ergebnis<Json>(Fehlschlag(Format("Unbekannte Taste %q.", n)));
      Taste t{keyval, {}};
      auto z = t.fertig.get_future();
      g_idle_add(tasteSenden, &t);
      return Ergebnis<Json>(Json(z.get()));
    }
    if (name == "FenstertestBild") {
      fs::path p = fs::path(ZELTO_ARTEFAKTE) / ("arbeitsweg-" + a.at(0).get<std::string>() + ".png");
      auto r = fenster->BildSpeichern(p.string());
      return r ? Ergebnis<Json>(Json(p.string())) : Ergebnis<Json>(Fehlschlag(r.error().Text()));
    }
    if (name == "FenstertestRuhe") {
      // Until no call of the page has run for a while: the step has settled.
      auto ende = std::chrono::steady_clock::now() + 60s;
      while (std::chrono::steady_clock::now() < ende) {
        {
          std::lock_guard<std::mutex> l(m_);
          if (laufend_ == 0 && std::chrono::steady_clock::now() - letzte_ >= 400ms) return Ergebnis<Json>(Json(true));
        }
        std::this_thread::sleep_for(50ms);
      }
      return Ergebnis<Json>(Json(false));
    }
    if (name == "FenstertestErgebnis") {
      {
        std::lock_guard<std::mutex> l(m_);
        ergebnis_ = a.at(0);
      }
      cv_.notify_all();
      return Ergebnis<Json>(Json(nullptr));
    }
    {
      std::lock_guard<std::mutex> l(m_);
      ++laufend_;
    }
    auto r = app_.Rufe(name, a);
    std::lock_guard<std::mutex> l(m_);
    --laufend_;
    letzte_ = std::chrono::steady_clock::now();
    return r;
  }

  std::optional<Json> ErgebnisAbwarten(std::chrono::seconds frist) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, frist, [&] { return ergebnis_.has_value(); });
    return ergebnis_;
  }

 private:
  app::App& app_;
  Json angaben_;
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<Json> ergebnis_;
  int laufend_ = 0;
  std::chrono::steady_clock::time_point letzte_ = std::chrono::steady_clock::now();
};

struct TempOrdner {
  fs::path pfad;
  TempOrdner() {
    std::string vorlage = (fs::temp_directory_path() / "zelto-fensterweg-XXXXXX").string();
    pfad = ::mkdtemp(vorlage.data());
  }
  ~TempOrdner() {
    std::error_code f;
    fs::remove_all(pfad, f);
  }
};

TEST(Programmfenster, TastaturwegBisZurERechnungUndVersandergebnis) {
  const fs::path hybrid = fs::path(ZELTO_TESTDATEN) / "zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/"
                                                      "zugferd_2p0_EN16931_Einfach.pdf";
  if (!fs::exists(hybrid)) GTEST_SKIP() << "Testdaten fehlen: " << ZELTO_TESTDATEN << "/zugferd-corpus";
  if (!fs::exists(fs::path(ZELTO_QUELLE) / "frontend/dist/vendor/pdfjs/pdf.min.mjs"))
    GTEST_SKIP() << "frontend/dist/vendor fehlt (Ziel frontend_vendor)";
  ASSERT_TRUE(plattform::AnzeigeVerfuegbar()) << "kein Bildschirm (xvfb-run)";

  TempOrdner daten;
  ::setenv("LOCALAPPDATA", daten.pfad.c_str(), 1);
  ::setenv("XDG_DATA_HOME", daten.pfad.c_str(), 1);
  fs::create_directories(daten.pfad / "ausgabe");
  fs::create_directories(ZELTO_ARTEFAKTE);

  Vorderseite v = vorderseiteMitWeg();
  ASSERT_NE(std::string(v.dateien.at("index.html")).find("arbeitsweg-fenster.js"), std::string::npos)
      << "index.html ohne den Einstiegspunkt js/app.js";

  app::App anwendung;
  auto pruefer = std::make_shared<lokalpruefer::Pruefer>();
  pruefer->ErwarteteJarSHA256 = version::MustangSHA256;
  pruefer->ErwarteteStapelSHA256 = std::string(lokalpruefer::StapelSHA256());
  anwendung.SetzePruefer(pruefer);
  anwendung.SetzeFrontend(&v.dateien);
  // Nothing leaves the test for the desktop.
  anwendung.SetzeUrlOeffnen([](const std::string&) { return Ergebnis<>(); });
  anwendung.SetzeDateiOeffnen([](const std::string&) { return Ergebnis<>(); });
  plattform::SkriptDialoge dialoge({std::vector<std::string>{hybrid.string()}});
  anwendung.SetzeDialoge(&dialoge);

  Tabelle tabelle(anwendung, Json{{"ausgabe", (daten.pfad / "ausgabe").string()}});
  plattform::FensterHaken haken;
  haken.starten = [&] { anwendung.starten(); };
  haken.vorDemSchliessen = [&] { return anwendung.vorDemSchliessen(); };
  haken.beenden = [&] { anwendung.beenden(); };
  plattform::FensterOptionen opt;
  opt.einzelinstanz = Format("zelto-test-arbeitsweg-%d", static_cast<int>(::getpid()));
  plattform::Fenster fenster(tabelle, anwendung.Ereignisse(), anwendung.AssetQuelle(), v.dateien, opt, std::move(haken));
  tabelle.fenster = &fenster;
  anwendung.SetzeBeenden([&fenster] { fenster.Beenden(); });

  std::optional<Json> e;
  std::thread steuerung([&] {
    e = tabelle.ErgebnisAbwarten(420s);
    fenster.Beenden();
  });
  auto r = fenster.Ausfuehren();
  steuerung.join();
  anwendung.SetzeDialoge(nullptr);
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(e.has_value()) << "die Seite hat nicht geantwortet";
  const Json& j = *e;
  // Every step's failure, in the page's words.
  EXPECT_EQ(j.value("fehler", Json::array()), Json::array()) << j.dump(2);
  EXPECT_FALSE(j.contains("ausnahme")) << j.dump(2);
  // Each step of the road was taken (a walk cut short proves nothing).
  EXPECT_EQ(j.value("schritte", Json::array()),
            Json::parse(R"(["Zuordnung übernehmen", "Bestätigen und weiter", "Ja", "E-Rechnung erzeugen",
                            "Versandergebnis"])"))
      << j.dump(2);
  EXPECT_GE(j.value("punkte", 0), 2) << j.dump(2);
  // The window at the display's size: 1280 × 800 at most, the page not below the minimum.
  EXPECT_LE(j.value("breite", 0), 1280);
  EXPECT_LE(j.value("hoehe", 0), 800);
  EXPECT_GE(j.value("breite", 0), 1024);
  EXPECT_GE(j.value("hoehe", 0), 600);
}

}  // namespace
}  // namespace zelto
