// Entry point of Zelto.
//
//   zelto                          the program window (without a display: the loopback bridge)
//   zelto --bruecke [--port N] [--dialoge FILE]
//                                  the same program without a window, served to a local browser
//   zelto --aktualisieren SETUP PROGRAMM
//                                  the update helper
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/instanz.h"
#include "app/oeffnen.h"
#include "internal/aktualisierung/aktualisierung.h"
#include "internal/basis/eingebettet.h"
#include "internal/basis/ende.h"
#include "internal/basis/format.h"
#include "internal/erkennung/vorbereiten.h"
#include "plattform/bruecke.h"
#include "plattform/fenster.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/uebung/uebungen.h"
#include "internal/version/version.h"
#include "plattform/skript_dialoge.h"
#include "plattform/sprache.h"

namespace zelto::eingebettet {
const Dateien& frontend();
}

namespace {

using namespace zelto;

struct Optionen {
  bool bruecke = false;
  int port = 0;
  std::string dialoge;
};

Ergebnis<Optionen> lesen(const std::vector<std::string>& args) {
  Optionen o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--bruecke") {
      o.bruecke = true;
    } else if (a == "--port" && i + 1 < args.size()) {
      char* ende = nullptr;
      long p = std::strtol(args[++i].c_str(), &ende, 10);
      if (!ende || *ende || p < 0 || p > 65535) return Fehlschlag(Format("Ungültiger Port %q.", args[i]));
      o.port = static_cast<int>(p);
    } else if (a == "--dialoge" && i + 1 < args.size()) {
      o.dialoge = args[++i];
    } else {
      return Fehlschlag(Format("Unbekannte Angabe %q. Aufruf: zelto [--bruecke [--port N] [--dialoge DATEI]]", a));
    }
  }
  return o;
}

// The local checker's handle, made once at start: the default folder, the
// default time limit and the digests of the validator and of the batch
// launcher this build installs.
std::shared_ptr<lokalpruefer::Pruefer> lokalerPruefer() {
  auto p = std::make_shared<lokalpruefer::Pruefer>();
  p->ErwarteteJarSHA256 = version::MustangSHA256;
  p->ErwarteteStapelSHA256 = std::string(lokalpruefer::StapelSHA256());
  return p;
}

// One program per data area: a second one says so and ends. Any other
// failure to take the lock leaves the start to report its own error.
bool instanzAllein(std::unique_ptr<app::Instanzsperre>& sperre) {
  auto s = app::InstanzSperren();
  if (s) sperre = std::move(*s);
  if (s || !s.error().Ist(app::ErrLaeuftBereits)) return true;
  std::cerr << s.error().Text() << std::endl;
  return false;
}

int brueckeBetreiben(const Optionen& o) {
  std::unique_ptr<app::Instanzsperre> sperre;
  if (!instanzAllein(sperre)) return 1;
  app::App anwendung;
  anwendung.SetzePruefer(lokalerPruefer());
  anwendung.SetzeFrontend(&eingebettet::frontend());
  std::unique_ptr<plattform::SkriptDialoge> dialoge;
  if (!o.dialoge.empty()) {
    auto d = plattform::SkriptDialoge::Laden(o.dialoge);
    if (!d) {
      std::cerr << Format("Zelto konnte nicht gestartet werden: %v", d.error()) << std::endl;
      return 1;
    }
    dialoge = std::move(*d);
    anwendung.SetzeDialoge(dialoge.get());
  }
  // Without a dialog script the browser has no file dialogs: say so at start,
  // beside the address, instead of letting the page promise them.
  if (!dialoge)
    std::cerr << "Browser-Modus: Die Oberfläche läuft im Browser, ohne Dateidialoge und ohne Ziehen und Ablegen. "
                 "PDF-Rechnungen kommen über den überwachten Ordner herein (Einstellungen → Dokumente). "
                 "Datei auswählen, Speichern unter, Prüfen einer Datei, Sicherung, Wiederherstellung und Export "
                 "gehen nur im Programmfenster, dem normalen Betrieb von Zelto."
              << std::endl;
  plattform::Bruecke bruecke(anwendung, anwendung.Ereignisse(), anwendung.AssetQuelle(), eingebettet::frontend(),
                             o.port);
  anwendung.SetzeBeenden([&bruecke] { bruecke.Stoppen(); });
  anwendung.starten();
  auto zeile = bruecke.Starten();
  if (!zeile) {
    std::cerr << Format("Zelto konnte nicht gestartet werden: %v", zeile.error()) << std::endl;
    return 1;
  }
  std::cout << *zeile << std::endl;
  plattform::StoppenBeiSignal(&bruecke, ProgrammEndeMelden);
  bruecke.Warten();
  plattform::StoppenBeiSignal(nullptr);
  anwendung.beenden();
  return 0;
}

int fensterBetreiben() {
  // Held past the App's own end, as in the bridge.
  std::unique_ptr<app::Instanzsperre> sperre;
  app::App anwendung;
  anwendung.SetzePruefer(lokalerPruefer());
  anwendung.SetzeFrontend(&eingebettet::frontend());
  plattform::FensterHaken haken;
  // Only the first window of a session gets here (a second start hands over
  // to it); without a session bus a second program on the same data ends.
  bool zweite = false;
  haken.starten = [&anwendung, &sperre, &zweite] {
    if (instanzAllein(sperre)) return anwendung.starten();
    zweite = true;
    anwendung.Beenden();
  };
  haken.vorDemSchliessen = [&anwendung] { return anwendung.vorDemSchliessen(); };
  haken.beenden = [&anwendung] {
    ProgrammEndeMelden();
    anwendung.beenden();
  };
  haken.abgelegt = [&anwendung](const std::vector<std::string>& pfade) { anwendung.dateienAbgelegt(0, 0, pfade); };
  // Ending the session or Ctrl+C: quit in order, without the end video.
  haken.signal = [&anwendung] {
    ProgrammEndeMelden();
    anwendung.Beenden();
  };
  haken.adresseOeffnen = [](const std::string& adresse) {
    if (auto r = app::oeffnen::UrlOeffnen(adresse); !r)
      std::cerr << Format("Adresse konnte nicht geöffnet werden: %v", r.error()) << std::endl;
  };
  plattform::Fenster fenster(anwendung, anwendung.Ereignisse(), anwendung.AssetQuelle(), eingebettet::frontend(), {},
                             std::move(haken));
  anwendung.SetzeDialoge(&fenster.Dateidialoge());
  anwendung.SetzeBeenden([&fenster] { fenster.Beenden(); });
  auto r = fenster.Ausfuehren();
  // The window has gone and no call runs any more; nothing may call back.
  anwendung.SetzeDialoge(nullptr);
  if (!r) {
    std::cerr << Format("Zelto konnte nicht gestartet werden: %v", r.error()) << std::endl;
    return 1;
  }
  return zweite ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The toolkit's own texts (file dialogs) in German, set before any thread runs.
  plattform::DeutscheOberflaeche();
  // Recognition's patterns are built beside the start, not before the window;
  // a broken one still stops the program. The thread touches nothing but the
  // pattern sets, which live as long as the process: a start that ends at
  // once (an unknown option, a second instance) does not wait for it.
  std::thread([] { erkennung::MusterVorbereiten(); }).detach();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--aktualisieren") {
    // The update helper: it runs the setup once this program has ended and
    // starts the program again; it never opens a window.
    if (auto r = aktualisierung::Helfer(args[1], args[2]); !r) {
      std::cerr << Format("Aktualisierung: %v", r.error()) << std::endl;
      return 1;
    }
    return 0;
  }
  // What a finished update left behind (setup, helper copy) goes now.
  aktualisierung::Aufraeumen();
  // A practice document missing from the program is a defect of the build:
  // the program does not start without it.
  if (auto b = uebung::BelegePruefen(); !b) {
    std::cerr << b.error().Text() << std::endl;
    return 1;
  }
  auto o = lesen(args);
  if (!o) {
    std::cerr << o.error().Text() << std::endl;
    return 2;
  }
  if (o->bruecke) return brueckeBetreiben(*o);
  if (!o->dialoge.empty() || o->port != 0) {
    std::cerr << "--port und --dialoge gelten nur zusammen mit --bruecke." << std::endl;
    return 2;
  }
  if (!plattform::AnzeigeVerfuegbar()) {
    std::cerr << "Kein Bildschirm gefunden: Zelto startet ohne Fenster. Die Oberfläche ist über die folgende "
                 "Adresse in einem Browser auf diesem Rechner erreichbar (mit einem Bildschirm öffnet Zelto sein "
                 "Programmfenster)."
              << std::endl;
    return brueckeBetreiben(*o);
  }
  return fensterBetreiben();
}
