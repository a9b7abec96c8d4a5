// Closing the window: the end video plays first; an emergency timer quits
// in any case.
#include <cmath>

#include "app/app.h"

namespace zelto::app {

bool App::vorDemSchliessen() {
  std::lock_guard<std::mutex> l(endeMutex_);
  if (freigabe_ || trailer_.endeVideo.empty()) {
    // The window closes now: work that waits on the network (a mail dialogue)
    // ends, so that the calls still running do not hold the program.
    halt_.request_stop();
    return false;
  }
  if (laeuft_) return true;
  laeuft_ = true;
  ereignisse_.Senden("zelto:beenden", Json(nullptr));
  notbremseGestellt_ = true;
  notbremse_.Starten(std::chrono::seconds(3), [this] { Beenden(); });
  return true;
}

void App::EndeVideoLaeuft(double sekunden) {
  std::lock_guard<std::mutex> l(endeMutex_);
  if (!notbremseGestellt_ || freigabe_) return;
  using namespace std::chrono;
  // Whole nanoseconds, truncated; anything absurd gets the long limit.
  nanoseconds dauer{0};
  if (std::isfinite(sekunden) && sekunden > 0 && sekunden <= 115.0)
    dauer = nanoseconds(static_cast<int64_t>(sekunden * 1e9));
  if (dauer > nanoseconds::zero() && dauer <= seconds(115))
    notbremse_.Starten(dauer + seconds(5), [this] { Beenden(); });
  else
    notbremse_.Starten(seconds(120), [this] { Beenden(); });
}

void App::Beenden() {
  {
    std::lock_guard<std::mutex> l(endeMutex_);
    if (freigabe_) return;
    freigabe_ = true;
    notbremse_.Stoppen();
  }
  halt_.request_stop();
  if (quit_) quit_();
}

Ergebnis<> App::WebseiteOeffnen() {
  if (trailer_.webseite.empty() || !urlOeffnen_) return {};
  return urlOeffnen_(trailer_.webseite);
}

}  // namespace zelto::app
