#pragma once
// The loopback bridge: a second transport over the bound method table, for
// driving the front end from a browser in tests. It speaks a small HTTP/1.1 on
// 127.0.0.1 only:
//   GET/HEAD of the embedded front-end files (no token: they hold no data),
//   POST /rufe/NAME with header X-Zelto-Token and a JSON list of arguments,
//   GET /ereignisse?token=... as Server-Sent Events,
//   GET/HEAD /original/... and /ausgabe/... with the token (header or query).
// Every request must name this address as Host (and as Origin when it sends
// one); the token is new at every start. Under hostile load it keeps its
// bounds: a peer without the token holds a connection only briefly and gives
// up its slot to a newer connection, the bodies in flight share one budget,
// a call's JSON is bounded in depth and size before it is parsed, event
// streams have a small number of their own beside the calls' slots, and
// files go out straight from the disk.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "internal/basis/eingebettet.h"
#include "internal/basis/fehler.h"
#include "plattform/schnittstellen.h"

namespace zelto::plattform {

namespace detail {
struct BrueckeInnen;
}

struct BrueckenGrenzen {
  // A call's JSON may carry every rendered page image of an invoice, so the
  // body limit is generous; headers are small.
  std::size_t rumpf_max = 256u << 20;
  std::size_t kopf_max = 32u << 10;
  // Room for the calls of all connections together, each holding its share
  // from its body's arrival until its call has ended: a call that does not
  // fit waits up to `lesefrist` for room, then gets 503.
  std::size_t rumpf_gesamt_max = 384u << 20;
  // What a call costs at its peak as a multiple of its body: the text, the
  // parser's buffer, the parsed value and a method's copy of a text.
  std::size_t rumpf_faktor = 4;
  // A request head must be complete within this time of its first byte. A
  // connection that has not shown the token yet must bring its whole head
  // within this time of its start or of its last answer, so that peers
  // without the token cannot hold a connection for long.
  std::chrono::milliseconds kopffrist{5'000};
  // A body is dropped when it makes no progress for this long.
  std::chrono::milliseconds lesefrist{30'000};
  // An idle kept-alive connection that has shown the token is closed after
  // this time.
  std::chrono::milliseconds leerlauf{120'000};
  // A response that the client does not take for this long is dropped.
  std::chrono::milliseconds schreibfrist{30'000};
  // Comment lines that keep an event stream alive.
  std::chrono::milliseconds lebenszeichen{15'000};
  // Open connections at once (each has its own thread; calls run in parallel).
  // When all are taken, a new connection takes the slot of the oldest one
  // that has not shown the token (waiting for a head first); only when every
  // slot is held by the token's bearer does it get 503.
  int verbindungen_max = 64;
  // Event streams at once. A stream gives its connection slot back once it
  // runs, so that streams never keep calls out; beyond this number the
  // oldest stream ends (a page that reloads opens a new one, and one that
  // lost its stream reconnects).
  int stroeme_max = 4;
};

class Bruecke {
 public:
  // port 0: the system picks a free port. All references must outlive the bridge.
  Bruecke(Gebunden& gebunden, Ereignisse& ereignisse, AssetQuelle assets, const eingebettet::Dateien& dateien,
          std::uint16_t port = 0, BrueckenGrenzen grenzen = {});
  ~Bruecke();
  Bruecke(const Bruecke&) = delete;
  Bruecke& operator=(const Bruecke&) = delete;

  // Binds 127.0.0.1, makes a new token and returns the address line
  // "Zelto-Brücke: http://127.0.0.1:PORT/#token=TOKEN". Once per object.
  Ergebnis<std::string> Starten();

  // Serves until Stoppen(). Returns when every connection is closed and every
  // call that was running has returned (so the method table may be destroyed).
  void Warten();

  // Ends Warten(). Safe from any thread and from a signal handler.
  void Stoppen() noexcept;

  std::uint16_t Port() const;
  const std::string& Token() const;

 private:
  std::unique_ptr<detail::BrueckeInnen> innen_;
};

// Lets SIGTERM and SIGINT stop `bruecke` (through Stoppen, which is
// async-signal-safe), after calling `auchRufen` when given (which must be
// async-signal-safe as well). nullptr restores the default handling.
void StoppenBeiSignal(Bruecke* bruecke, void (*auchRufen)() noexcept = nullptr);

}  // namespace zelto::plattform
