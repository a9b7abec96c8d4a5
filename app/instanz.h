#pragma once
// One running program per data area: an exclusive lock on a file in the root
// data folder, held from the start to the end of the run (across tenant and
// practice switches, which stay below that root), in window and bridge mode
// alike. The operating system lets go of it when the process ends, however
// it ends.
#include <memory>
#include <string>

#include "internal/basis/fehler.h"

namespace zelto::app {

// The lock file's name in the root data folder.
inline constexpr const char* kInstanzSperre = "zelto.sperre";

class Instanzsperre {
 public:
  explicit Instanzsperre(int fd) : fd_(fd) {}
  ~Instanzsperre();
  Instanzsperre(const Instanzsperre&) = delete;
  Instanzsperre& operator=(const Instanzsperre&) = delete;

 private:
  int fd_;
};

// Another process holds the lock (the error's text names the data area).
extern const Fehler ErrLaeuftBereits;

// Takes the lock of the data root `wurzel` (created when missing). When
// another process holds it, the German sentence that Zelto already runs on
// this data area.
Ergebnis<std::unique_ptr<Instanzsperre>> InstanzSperren(const std::string& wurzel);
// The same for the root that the program itself uses.
Ergebnis<std::unique_ptr<Instanzsperre>> InstanzSperren();

}  // namespace zelto::app
