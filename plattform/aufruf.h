#pragma once
// The parts of the program window that need no display: how a call from the
// page is answered, how an event reaches the page, which paths a drop names,
// the single-instance name, and the pool of threads the calls run on.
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

// The page posts the text of the JSON list [name, [arguments…]]; the answer
// is the JSON text {"ok": result} or {"fehler": the error text, unchanged}.
// Never throws; an unknown method and malformed messages get a German error.
std::string AufrufBeantworten(Gebunden& gebunden, std::string_view nachricht);

// The script that hands an event to the page: it dispatches the DOM event
// "zelto-ereignis" with {name, daten} on window. Name and payload travel as
// string literals in ASCII, so no payload can end the statement.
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
