#pragma once
// The program window: GTK with WebKitGTK 4.1. The embedded front end and the
// asset paths are served on the custom scheme "zelto://app/" (no network
// port). The page calls the bound method table through a script message
// handler with reply; each call runs on a worker thread and answers the
// page's promise. Events reach the page as the DOM event "zelto-ereignis".
// Files dropped on the window go to the drop hook; a second start of the
// program raises the running window and ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/eingebettet.h"
#include "internal/basis/fehler.h"
#include "plattform/schnittstellen.h"

namespace zelto::plattform {

// The fixed identifier of the single-instance lock.
inline constexpr std::string_view kEinzelinstanz = "05ceabe3-c15e-45ae-a322-0709484f42a8";

struct FensterOptionen {
  std::string titel = "Zelto";
  int breite = 1280, hoehe = 800;
  int minBreite = 1024, minHoehe = 640;
  bool maximiert = true;
  std::uint8_t rot = 5, gruen = 11, blau = 28, deckkraft = 255;
  bool dunkel = true;
  // The single-instance identifier; empty: every start gets its own window.
  std::string einzelinstanz = std::string(kEinzelinstanz);
  // The front-end file the window opens.
  std::string startseite = "index.html";
  // Calls of the page that run at once; further calls wait.
  std::size_t arbeiterMax = 64;
};

// The program's hooks. Each may be empty.
struct FensterHaken {
  // On the window's thread once, before the page loads.
  std::function<void()> starten;
  // On the window's thread for every close request: true keeps the window.
  std::function<bool()> vorDemSchliessen;
  // On the window's thread after the window has gone.
  std::function<void()> beenden;
  // Local paths of files dropped on the window; on a worker thread.
  std::function<void(const std::vector<std::string>&)> abgelegt;
  // A second start raised the window; on the window's thread.
  std::function<void()> zweiterStart;
  // SIGTERM, SIGINT or SIGHUP arrived; on the window's thread. Without this
  // hook the window closes at once, bypassing `vorDemSchliessen`.
  std::function<void()> signal;
  // An https, http or mailto address the page wants to open; on a worker
  // thread. It never opens inside the window.
  std::function<void(const std::string&)> adresseOeffnen;
};

// Whether a display can be used: DISPLAY or WAYLAND_DISPLAY is set and GTK
// opens it. Call before Ausfuehren, on the thread that will run the window.
bool AnzeigeVerfuegbar();

class Fenster {
 public:
  // The references must outlive the object.
  Fenster(Gebunden& gebunden, Ereignisse& ereignisse, AssetQuelle assets, const eingebettet::Dateien& dateien,
          FensterOptionen optionen = {}, FensterHaken haken = {});
  ~Fenster();
  Fenster(const Fenster&) = delete;
  Fenster& operator=(const Fenster&) = delete;

  // Runs the window until it has closed and every call has returned. true:
  // this process showed the window; false: another instance holds the lock
  // and was raised instead. An error when the window cannot run.
  Ergebnis<bool> Ausfuehren();

  // Asks the window to close, as its close button does (the before-close
  // hook decides; an open file dialog keeps it). Any thread.
  void Schliessen();

  // Closes open file dialogs (their callers get "cancelled"), then asks the
  // window to close. For quitting. Any thread.
  void Beenden();

  // The desktop's file dialogs, modal to this window.
  plattform::Dialoge& Dateidialoge();

  // The window title as the page set it. Any thread.
  std::string Titel() const;

  // A picture of the visible page as PNG. Any thread but the window's; waits.
  Ergebnis<> BildSpeichern(const std::string& pfad);

  struct Innen;

 private:
  std::shared_ptr<Innen> innen_;
};

}  // namespace zelto::plattform
