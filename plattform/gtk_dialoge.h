#pragma once
// The file, folder and save dialogs of the program window (the desktop's own
// dialogs through GtkFileChooserNative). Bound methods call them from worker
// threads and wait; the dialog itself runs on the window's thread, modal to
// the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plattform/schnittstellen.h"

typedef struct _GtkWindow GtkWindow;

namespace zelto::plattform {

class GtkDialoge final : public Dialoge {
 public:
  // `posten` runs a function on the window's thread (false when it cannot);
  // `eltern` names the window there (may give nullptr).
  GtkDialoge(std::function<bool(std::function<void()>)> posten, std::function<GtkWindow*()> eltern);
  ~GtkDialoge() override;

  // When the window goes: open dialogs close, callers waiting for one get
  // "cancelled", and so does every later call. Any thread.
  void Schliessen();

  Ergebnis<std::string> DateiOeffnen(const std::string& titel, const std::vector<DateiFilter>& filter) override;
  Ergebnis<std::string> DateiOeffnenIn(const std::string& titel, const std::string& start,
                                       const std::vector<DateiFilter>& filter) override;
  Ergebnis<std::vector<std::string>> DateienOeffnen(const std::string& titel,
                                                     const std::vector<DateiFilter>& filter) override;
  Ergebnis<std::string> OrdnerWaehlen(const std::string& titel, const std::string& start) override;
  Ergebnis<std::string> SpeichernUnter(const std::string& titel, const std::string& start, const std::string& vorschlag,
                                       const std::vector<DateiFilter>& filter) override;

  struct Zustand;
  enum class Art { Oeffnen, Mehrere, Ordner, Speichern };
  struct Auftrag {
    Art art = Art::Oeffnen;
    std::string titel, start, vorschlag;
    std::vector<DateiFilter> filter;
  };

 private:
  std::vector<std::string> zeigen(Auftrag auftrag);

  std::shared_ptr<Zustand> z_;
};

// A shell pattern such as "*.pdf" that matches regardless of letter case
// ("*.[pP][dD][fF]"); the desktop's filters compare case-sensitively.
std::string MusterOhneFall(const std::string& muster);

}  // namespace zelto::plattform
