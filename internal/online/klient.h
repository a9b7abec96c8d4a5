#pragma once
// The one HTTP client of the online services (libcurl): HTTPS with the
// system's certificate store, an overall limit per request, answers read
// through a size bound or streamed piece by piece.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::online {

// The end the caller sets for a call (its "context"); none when max().
using Frist = std::chrono::steady_clock::time_point;
inline Frist OhneFrist() { return Frist::max(); }
inline Frist FristIn(std::chrono::milliseconds d) { return std::chrono::steady_clock::now() + d; }

struct Klient {
  // The overall limit of one request; zero for none (the caller's end then
  // bounds it alone, as for the update download).
  std::chrono::milliseconds zeitlimit{15000};
  // A certificate file trusted instead of the system's store (test runs only).
  std::string caDatei;

  // Copies are cheap and safe to use from several threads.
  Klient OhneZeitlimit() const {
    Klient k = *this;
    k.zeitlimit = std::chrono::milliseconds(0);
    return k;
  }
};

// The client shared by the program: the system's store, 15 s. A development
// build honours ZELTO_CA_DATEI, so that test runs can trust their own
// loopback server's certificate without turning any check off.
const Klient& GemeinsamerKlient();

using Kopfzeilen = std::vector<std::pair<std::string, std::string>>;

struct Antwort {
  long status = 0;
  std::string rumpf;  // at most the bound given
};

// An answer body collected up to a bound, as libcurl's write callback
// (CURLOPT_WRITEFUNCTION = Sammler::Schreiben, CURLOPT_WRITEDATA = the
// Sammler): at the bound the transfer stops with a write error and `voll`
// tells that this was the bound, not a failure; the rest is not read.
struct Sammler {
  std::string daten;
  size_t grenze = 0;
  bool voll = false;
  static size_t Schreiben(char* p, size_t, size_t n, void* sammler);
};

// GET (rumpf empty and post false) or POST. The answer's body is read to at
// most `hoechstens` bytes; the rest is not read.
Ergebnis<Antwort> Anfrage(const Klient& k, Frist frist, std::string_view adresse, const Kopfzeilen& kopf,
                          bool post, std::string_view rumpf, size_t hoechstens);

// GET that hands the body piece by piece (at most `stueckGroesse` bytes each)
// to `stueck` once the status is known; `stueck` returns an error to stop the
// transfer, and that error comes back. The status line arrives in `status`
// before the first piece; a status other than 200 stops before any piece. A
// transport failure after the body had begun carries Code() 1.
Ergebnis<long> Strom(const Klient& k, Frist frist, std::string_view adresse, const Kopfzeilen& kopf,
                     size_t stueckGroesse, const std::function<Ergebnis<>(std::string_view)>& stueck);

}  // namespace zelto::online
