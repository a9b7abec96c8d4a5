#pragma once
// Running an outside program to its end: argument vector (never a shell), no
// input, standard output and error collected (together or apart), in its own
// process group, which is killed as a whole when the program ends, the
// deadline passes or the caller cancels, so that nothing it started stays.
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::prozess {

struct Optionen {
  std::chrono::steady_clock::time_point frist = std::chrono::steady_clock::time_point::max();
  std::stop_token halt;                              // ends the run when asked
  std::string ordner;                                // working folder; empty: the current one
  std::optional<std::vector<std::string>> umgebung;  // "NAME=wert"; none: the program's own
  bool getrennt = false;                             // standard error apart from standard output
  size_t hoechstAusgabe = 0;                         // per stream; 0: all of it
  bool suchen = true;                                // a bare program name is looked up in PATH
  // When set: called with the standard output read so far whenever more of
  // it arrived; its answer is the deadline from then on (for programs that
  // report steps, each with a time limit of its own).
  std::function<std::chrono::steady_clock::time_point(const std::string& ausgabe)> fristNachAusgabe;
};

struct Ende {
  int status = 0;            // exit status when it ended by itself
  int signal = 0;            // the signal that ended it, else 0
  bool abgelaufen = false;   // killed because the deadline passed
  bool abgebrochen = false;  // killed because the caller cancelled
  std::string ausgabe;       // standard output (and error, unless apart)
  std::string fehlerausgabe; // standard error when apart
  // "<nil>" for a normal end with status 0, else a short German description.
  std::string Beschreibung() const;
  bool Ok() const { return signal == 0 && status == 0 && !abgelaufen && !abgebrochen; }
};

// Fails only when the program cannot be started.
Ergebnis<Ende> Ausfuehren(const std::vector<std::string>& argv, const Optionen& o);

// The full path of a program found in PATH, or empty.
std::string Finden(const std::string& name);

}  // namespace zelto::prozess
