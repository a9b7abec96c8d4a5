#pragma once
// The parts of the program window that need no display: how a call from the
// page is answered, how an event reaches the page, which paths a drop names,
// the single-instance name, and the pool of threads the calls run on.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/basis/json.h"
#include "plattform/schnittstellen.h"

namespace zelto::plattform {

// Room for the large calls served at once: each holds room for its
// message from before parsing until its answer is made, so that calls side
// by side stay within one bound together. A call takes kFaktor times its
// message (the text, the parser's buffer, the parsed value, a method's
// copy), at most the whole bound, so that one call alone always fits. A
// call that finds no room waits up to `frist`, then is refused; one beyond
// `einzeln` is refused at once. Messages below kKlein take no room.
// Thread-safe.
class Speicherrahmen {
 public:
  static constexpr std::size_t kKlein = std::size_t{64} << 10;
  static constexpr std::size_t kFaktor = 4;
  Speicherrahmen(std::size_t gesamt, std::size_t einzeln, std::chrono::milliseconds frist)
      : gesamt_(gesamt), einzeln_(einzeln), frist_(frist) {}
  // The refusal's sentence, or "" with `raum` taken.
  std::string Reservieren(std::size_t n, std::size_t& raum);
  void Freigeben(std::size_t raum);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t gesamt_, einzeln_, belegt_ = 0;
  std::chrono::milliseconds frist_;
};

// The page posts the text of the JSON list [name, [arguments…]]; the answer
// is the JSON text {"ok": result} or {"fehler": the error text, unchanged}.
// Never throws; an unknown method and malformed messages get a German error.
// With a frame, the call holds its room in it while it runs.
std::string AufrufBeantworten(Gebunden& gebunden, std::string_view nachricht, Speicherrahmen* rahmen = nullptr);

// The script that hands an event to the page: it dispatches the DOM event
// "zelto-ereignis" with {name, daten} on window, at once when the document
// is complete, else at its load event. Name and payload travel as string
// literals in ASCII, so no payload can end the statement.
std::string EreignisSkript(const std::string& name, const Json& daten);

// The local paths of the "file:" URIs of a drop (text/uri-list entries);
// other schemes, remote hosts and undecodable entries are left out.
std::vector<std::string> PfadeAusUris(const std::vector<std::string>& uris);

// The application id under which the desktop keeps one instance: a valid
// D-Bus name made from the fixed identifier.
std::string AnwendungsKennung(std::string_view kennung);

// Threads for the page's calls: a new thread whenever every thread is busy,
// up to `max`; beyond that calls wait in order. Threads stay for later calls.
class Arbeiterpool {
 public:
  explicit Arbeiterpool(std::size_t max);
  ~Arbeiterpool();
  Arbeiterpool(const Arbeiterpool&) = delete;
  Arbeiterpool& operator=(const Arbeiterpool&) = delete;

  // False once the pool is ending (the task is dropped).
  bool Einreihen(std::function<void()> aufgabe);
  // Runs what is queued, waits for every running task, ends the threads.
  void Beenden();

 private:
  void Arbeiten();

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> schlange_;
  std::vector<std::thread> faeden_;
  std::size_t max_;
  std::size_t frei_ = 0;
  bool ende_ = false;
};

}  // namespace zelto::plattform
