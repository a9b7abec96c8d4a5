#pragma once
// Running an outside program to its end: argument vector (never a shell), no
// input, standard output and error collected together, killed with its whole
// process group when the deadline passes.
#include <chrono>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::app::prozess {

struct Ende {
  int status = 0;         // exit status when it ended by itself
  int signal = 0;         // the signal that ended it, else 0
  bool abgelaufen = false;  // killed because the deadline passed
  std::string ausgabe;    // standard output and error, at most 1 MiB
  // "<nil>" for a normal end with status 0, else a short German description.
  std::string Beschreibung() const;
  bool Ok() const { return signal == 0 && status == 0 && !abgelaufen; }
};

// Fails only when the program cannot be started.
Ergebnis<Ende> Ausfuehren(const std::vector<std::string>& argv, std::chrono::steady_clock::time_point frist);

// The full path of a program found in PATH, or empty.
std::string Finden(const std::string& name);

}  // namespace zelto::app::prozess
