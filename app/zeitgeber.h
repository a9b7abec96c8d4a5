#pragma once
// A one-shot timer that can be re-armed and stopped from any thread, also
// from its own callback.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zelto::app {

class Zeitgeber {
 public:
  using Dauer = std::chrono::steady_clock::duration;
  ~Zeitgeber() {
    {
      std::lock_guard<std::mutex> l(m_);
      ende_ = true;
      aktiv_ = false;
    }
    cv_.notify_all();
    if (t_.joinable()) {
      if (t_.get_id() == std::this_thread::get_id()) t_.detach();
      else t_.join();
    }
  }
  // Arms (or re-arms) the timer; the action runs once on the timer's thread.
  void Starten(Dauer d, std::function<void()> aktion) {
    std::lock_guard<std::mutex> l(m_);
    aktion_ = std::move(aktion);
    frist_ = std::chrono::steady_clock::now() + d;
    aktiv_ = true;
    if (!t_.joinable()) t_ = std::thread([this] { laufen(); });
    cv_.notify_all();
  }
  // Re-arms with a new duration from now; nothing when not armed.
  void Zuruecksetzen(Dauer d) {
    std::lock_guard<std::mutex> l(m_);
    if (!aktiv_) return;
    frist_ = std::chrono::steady_clock::now() + d;
    cv_.notify_all();
  }
  void Stoppen() {
    std::lock_guard<std::mutex> l(m_);
    aktiv_ = false;
    cv_.notify_all();
  }
  bool Aktiv() const {
    std::lock_guard<std::mutex> l(m_);
    return aktiv_;
  }
  // For tests: time left, or zero when not armed.
  Dauer Rest() const {
    std::lock_guard<std::mutex> l(m_);
    if (!aktiv_) return Dauer::zero();
    return frist_ - std::chrono::steady_clock::now();
  }

 private:
  void laufen() {
    std::unique_lock<std::mutex> l(m_);
    while (!ende_) {
      if (!aktiv_) {
        cv_.wait(l);
        continue;
      }
      if (cv_.wait_until(l, frist_) == std::cv_status::timeout && aktiv_ &&
          std::chrono::steady_clock::now() >= frist_) {
        aktiv_ = false;
        auto a = aktion_;
        l.unlock();
        if (a) a();
        l.lock();
      }
    }
  }

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread t_;
  std::function<void()> aktion_;
  std::chrono::steady_clock::time_point frist_{};
  bool aktiv_ = false;
  bool ende_ = false;
};

}  // namespace zelto::app
