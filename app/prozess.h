#pragma once
// Running an outside program to its end for the shell: argument vector (never
// a shell), looked up in PATH, no input, standard output and error collected
// together (at most 1 MiB), killed with its whole process group when the
// deadline passes.
#include <chrono>
#include <string>
#include <vector>

#include "internal/basis/prozess.h"

namespace zelto::app::prozess {

using ::zelto::prozess::Ende;
using ::zelto::prozess::Finden;

// Fails only when the program cannot be started.
Ergebnis<Ende> Ausfuehren(const std::vector<std::string>& argv, std::chrono::steady_clock::time_point frist);

}  // namespace zelto::app::prozess
