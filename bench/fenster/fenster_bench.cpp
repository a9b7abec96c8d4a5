// One round of the user's steps in one transport: the program window
// (WebKitGTK on the caller's display) or the loopback bridge, whose address
// line goes to standard output for the driver's browser. The real method table on the data folder
// of LOCALAPPDATA, the front end from the source tree with the bench's page
// script (bench/fenster/messung.js) added to index.html; the script takes the
// steps as a user does (buttons, the file dialog, the watched folder) and
// times them in the page. This side records every bound call, every file
// served from "/original/" and "/ausgabe/" and every event, each with its
// start and end on one clock, so that the time of a step splits into
// the program's work and what the transport and the page add.
//
//   fenster_bench --modus fenster|bruecke --angaben ANGABEN.json --ergebnis ERGEBNIS.json
//                 [--pruefer ORDNER]
//
// The driver (bench/fenster/fenster.mjs) runs both transports in turns and
// the floors beside them.
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <list>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "internal/basis/format.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/version/version.h"
#include "plattform/bruecke.h"
#include "plattform/fenster.h"

namespace {

using namespace zelto;
namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The front end as the program embeds it, with the bench's script after the
// program's own (and the start video counted as shown, as after a reload).
struct Vorderseite {
  std::list<std::string> inhalte;
  eingebettet::Dateien dateien;
  void Hinzu(const std::string& name, std::string inhalt) {
    inhalte.push_back(std::move(inhalt));
    dateien[name] = inhalte.back();
  }
};

Vorderseite vorderseite() {
  Vorderseite v;
  fs::path wurzel = fs::path(ZELTO_QUELLE) / "frontend" / "dist";
  for (const auto& e : fs::recursive_directory_iterator(wurzel))
    if (e.is_regular_file()) v.Hinzu(fs::relative(e.path(), wurzel).generic_string(), lesen(e.path()));
  v.Hinzu("bench/vorab.js", "sessionStorage.setItem('zelto-start-gezeigt', '1');\n");
  // ZELTO_BENCH_SKRIPT: another page script in its place, for a look at one step.
  const char* anderes = std::getenv("ZELTO_BENCH_SKRIPT");
  v.Hinzu("bench/messung.js", lesen(anderes && *anderes ? fs::path(anderes)
                                                         : fs::path(ZELTO_QUELLE) / "bench" / "fenster" / "messung.js"));
  std::string index(v.dateien.at("index.html"));
  const std::string programm = R"(<script type="module" src="js/app.js"></script>)";
  auto stelle = index.find(programm);
  if (stelle != std::string::npos)
    index.replace(stelle, programm.size(),
                  R"(<script src="bench/vorab.js"></script>)" + programm +
                      R"(<script type="module" src="bench/messung.js"></script>)");
  v.Hinzu("index.html", std::move(index));
  return v;
}

// The file dialogs: each answers the path the page asked for last.
class BenchDialoge final : public plattform::Dialoge {
 public:
  void Setzen(std::vector<std::string> p) {
    std::lock_guard<std::mutex> l(m_);
    pfade_ = std::move(p);
  }
  Ergebnis<std::string> DateiOeffnen(const std::string&, const std::vector<plattform::DateiFilter>&) override {
    auto p = nehmen();
    return p.empty() ? std::string() : p.front();
  }
  Ergebnis<std::vector<std::string>> DateienOeffnen(const std::string&,
                                                     const std::vector<plattform::DateiFilter>&) override {
    return nehmen();
  }
  Ergebnis<std::string> OrdnerWaehlen(const std::string&, const std::string&) override { return std::string(); }
  Ergebnis<std::string> SpeichernUnter(const std::string&, const std::string&, const std::string&,
                                       const std::vector<plattform::DateiFilter>&) override {
    return std::string();
  }

 private:
  std::vector<std::string> nehmen() {
    std::lock_guard<std::mutex> l(m_);
    return std::exchange(pfade_, {});
  }
  std::mutex m_;
  std::vector<std::string> pfade_;
};

// What happened, on one clock (milliseconds since the bench started).
class Protokoll {
 public:
  double Jetzt() const { return std::chrono::duration<double, std::milli>(Uhr::now() - beginn_).count(); }
  void Eintragen(Json e) {
    std::lock_guard<std::mutex> l(m_);
    eintraege_.push_back(std::move(e));
  }
  Json Alle() const {
    std::lock_guard<std::mutex> l(m_);
    return eintraege_;
  }

 private:
  Uhr::time_point beginn_ = Uhr::now();
  mutable std::mutex m_;
  Json eintraege_ = Json::array();
};

// The time on a processor (ms) of one thread or process from
// /proc/…/schedstat, which counts in nanoseconds: unlike the wall clock,
// hardly touched by what else the machine runs.
double schedMs(const fs::path& schedstat) {
  std::ifstream f(schedstat);
  double ns = 0;
  f >> ns;
  return ns / 1e6;
}

// Whether process `pid` descends from this one.
bool nachfahre(pid_t pid) {
  for (int tiefe = 0; pid > 1 && tiefe < 8; ++tiefe) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string zeile;
    std::getline(f, zeile);
    auto ende = zeile.rfind(')');
    if (ende == std::string::npos) return false;
    std::istringstream rest(zeile.substr(ende + 2));
    char zustand = 0;
    pid_t eltern = 0;
    rest >> zustand >> eltern;
    if (eltern == ::getpid()) return true;
    pid = eltern;
  }
  return false;
}

// The processor time of the web page's thread (the web process's main
// thread: script, style, layout and painting), of the web process as a
// whole and of this process (the program's side), in ms.
Json rechenzeit() {
  Json j{{"programm", schedMs("/proc/self/schedstat")}};
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(e.path() / "comm");
    std::string c;
    std::getline(comm, c);
    if (!c.starts_with("WebKitWebProces") || !nachfahre(static_cast<pid_t>(std::stoi(name)))) continue;
    j["seite"] = schedMs(e.path() / "task" / name / "schedstat");
    double alle = 0;
    for (const auto& t : fs::directory_iterator(e.path() / "task", ec)) alle += schedMs(t.path() / "schedstat");
    j["webprozess"] = alle;
  }
  return j;
}

// The program's method table, timed, and the bench's own methods.
class Tabelle : public plattform::Gebunden {
 public:
  Tabelle(app::App& a, Json angaben, Protokoll& p, BenchDialoge& d)
      : app_(a), angaben_(std::move(angaben)), protokoll_(p), dialoge_(d) {}

  std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& a) override {
    if (name == "BenchAngaben") return Ergebnis<Json>(angaben_);
    if (name == "BenchPing") return Ergebnis<Json>(Json(protokoll_.Jetzt()));
    if (name == "BenchMarke") {
      // Beside the bench's own clock the system's monotonic one, which the
      // driver shares: its time from starting this program.
      double mono = std::chrono::duration<double, std::milli>(Uhr::now().time_since_epoch()).count();
      protokoll_.Eintragen(Json{{"art", "marke"}, {"name", a.at(0)}, {"von", protokoll_.Jetzt()}, {"mono", mono}});
      return Ergebnis<Json>(Json(nullptr));
    }
    if (name == "BenchDialog") {
      dialoge_.Setzen(a.at(0).get<std::vector<std::string>>());
      return Ergebnis<Json>(Json(nullptr));
    }
    if (name == "BenchAblegen") {
      // A whole file appears in the watched folder as a copy does: written
      // under its own name in one go, its last write the start of the wait.
      fs::path quelle = a.at(0).get<std::string>(), ziel = a.at(1).get<std::string>();
      std::string inhalt = lesen(quelle);
      {
        std::ofstream aus(ziel, std::ios::binary);
        aus << inhalt;
      }
      double t = protokoll_.Jetzt();
      protokoll_.Eintragen(Json{{"art", "abgelegt"}, {"name", ziel.filename().string()}, {"von", t}});
      return Ergebnis<Json>(Json(t));
    }
    if (name == "BenchRechenzeit") return Ergebnis<Json>(rechenzeit());
    if (name == "BenchErgebnis") {
      {
        std::lock_guard<std::mutex> l(m_);
        ergebnis_ = a.at(0);
      }
      cv_.notify_all();
      return Ergebnis<Json>(Json(nullptr));
    }
    double von = protokoll_.Jetzt();
    auto r = app_.Rufe(name, a);
    Json e{{"art", "ruf"}, {"name", std::string(name)}, {"von", von}, {"bis", protokoll_.Jetzt()}};
    if (r && !*r) e["fehler"] = r->error().Text();
    // Where the outputs were copied to: the floors are run on those files.
    if (name == "Ausgeben" && r && *r && (*r)->contains("gespeichert")) e["gespeichert"] = (**r)["gespeichert"];
    protokoll_.Eintragen(std::move(e));
    return r;
  }

  std::optional<Json> Abwarten(std::chrono::seconds frist) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, frist, [&] { return ergebnis_.has_value(); });
    return ergebnis_;
  }

 private:
  app::App& app_;
  Json angaben_;
  Protokoll& protokoll_;
  BenchDialoge& dialoge_;
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<Json> ergebnis_;
};

plattform::AssetQuelle gemessen(plattform::AssetQuelle quelle, Protokoll& p) {
  return [quelle = std::move(quelle), &p](std::string_view methode, std::string_view pfad) {
    double von = p.Jetzt();
    auto a = quelle(methode, pfad);
    std::string ohneAbfrage(pfad.substr(0, pfad.find('?')));
    p.Eintragen(Json{{"art", "datei"}, {"name", ohneAbfrage}, {"methode", std::string(methode)}, {"von", von},
                     {"bis", p.Jetzt()}});
    return a;
  };
}

struct Aufruf {
  std::string modus;
  fs::path angaben, ergebnis, pruefer;
};

int laufen(const Aufruf& auf) {
  auto angaben = JsonLesen(lesen(auf.angaben));
  if (!angaben) {
    std::cerr << "Angaben unlesbar: " << angaben.error().Text() << std::endl;
    return 2;
  }
  Vorderseite v = vorderseite();
  Protokoll protokoll;
  BenchDialoge dialoge;
  app::App anwendung;
  auto pruefer = std::make_shared<lokalpruefer::Pruefer>();
  pruefer->Basis = auf.pruefer.string();
  pruefer->ErwarteteJarSHA256 = version::MustangSHA256;
  pruefer->ErwarteteStapelSHA256 = std::string(lokalpruefer::StapelSHA256());
  anwendung.SetzePruefer(pruefer);
  anwendung.SetzeFrontend(&v.dateien);
  anwendung.SetzeUrlOeffnen([](const std::string&) { return Ergebnis<>(); });
  anwendung.SetzeDateiOeffnen([](const std::string&) { return Ergebnis<>(); });
  anwendung.SetzeDialoge(&dialoge);
  int abo = anwendung.Ereignisse().Abonnieren([&protokoll](const std::string& name, const Json& daten) {
    Json e{{"art", "ereignis"}, {"name", name}, {"von", protokoll.Jetzt()}};
    if (name == "zelto:ausgabe-fortschritt") e["daten"] = daten;
    protokoll.Eintragen(std::move(e));
  });
  Tabelle tabelle(anwendung, *angaben, protokoll, dialoge);
  auto assets = gemessen(anwendung.AssetQuelle(), protokoll);
  std::optional<Json> seite;
  const auto frist = std::chrono::seconds(angaben->value("frist", 900));

  if (auf.modus == "fenster") {
    if (!plattform::AnzeigeVerfuegbar()) {
      std::cerr << "Kein Bildschirm (xvfb-run)." << std::endl;
      return 2;
    }
    plattform::FensterHaken haken;
    haken.starten = [&] {
      protokoll.Eintragen(Json{{"art", "start"}, {"von", protokoll.Jetzt()}});
      anwendung.starten();
    };
    haken.vorDemSchliessen = [&] { return anwendung.vorDemSchliessen(); };
    haken.beenden = [&] { anwendung.beenden(); };
    plattform::FensterOptionen opt;
    opt.einzelinstanz = Format("zelto-bench-fenster-%d", static_cast<int>(::getpid()));
    plattform::Fenster fenster(tabelle, anwendung.Ereignisse(), assets, v.dateien, opt, std::move(haken));
    anwendung.SetzeBeenden([&fenster] { fenster.Beenden(); });
    std::thread steuerung([&] {
      seite = tabelle.Abwarten(frist);
      fenster.Beenden();
    });
    auto r = fenster.Ausfuehren();
    steuerung.join();
    if (!r) {
      std::cerr << r.error().Text() << std::endl;
      return 1;
    }
  } else {
    plattform::Bruecke bruecke(tabelle, anwendung.Ereignisse(), assets, v.dateien, 0);
    anwendung.SetzeBeenden([&bruecke] { bruecke.Stoppen(); });
    protokoll.Eintragen(Json{{"art", "start"}, {"von", protokoll.Jetzt()}});
    anwendung.starten();
    auto zeile = bruecke.Starten();
    if (!zeile) {
      std::cerr << zeile.error().Text() << std::endl;
      return 1;
    }
    // The driver opens the address in Debian's Chromium (Playwright).
    std::cout << *zeile << std::endl;
    std::thread steuerung([&] {
      seite = tabelle.Abwarten(frist);
      bruecke.Stoppen();
    });
    bruecke.Warten();
    steuerung.join();
  }
  anwendung.Ereignisse().Abbestellen(abo);
  anwendung.beenden();
  anwendung.SetzeDialoge(nullptr);
  Json aus{{"modus", auf.modus}, {"seite", seite.value_or(Json(nullptr))}, {"programm", protokoll.Alle()}};
  std::ofstream(auf.ergebnis) << aus.dump(1) << "\n";
  return seite ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Aufruf a;
  a.pruefer = fs::path(ZELTO_BAU) / "app" / "pruefer";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string n = argv[i], w = argv[i + 1];
    if (n == "--modus") a.modus = w;
    else if (n == "--angaben") a.angaben = w;
    else if (n == "--ergebnis") a.ergebnis = w;
    else if (n == "--pruefer") a.pruefer = w;
  }
  if ((a.modus != "fenster" && a.modus != "bruecke") || a.angaben.empty() || a.ergebnis.empty()) {
    std::cerr << "Aufruf: fenster_bench --modus fenster|bruecke --angaben DATEI --ergebnis DATEI [--pruefer ORDNER]"
              << std::endl;
    return 2;
  }
  return laufen(a);
}
