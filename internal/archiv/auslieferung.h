#pragma once
// Handing out archived files from the disk. A file is opened once per request
// and read through that descriptor only; its checksum is verified when the
// file is new to this object or changed since its last verification (another
// inode, size, modification or status-change time), so that a HEAD, a byte
// range or the tenth view of the same file costs an fstat, not a hash of the
// whole file. A file that fails the check is never handed out, as with
// Dienst::Lesen. Thread-safe; requests for one file that is being verified
// wait for that one verification instead of hashing it again.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "internal/archiv/archiv.h"
#include "internal/basis/fehler.h"

namespace zelto::archiv {

// An open archived file: the descriptor belongs to the caller.
struct OffeneDatei {
  int fd = -1;
  int64_t groesse = 0;
};

class Auslieferung {
 public:
  // Opens the file of `d` (no symbolic link, a regular file of the registered
  // size) and verifies its checksum unless this state of the file was verified
  // before. Errors as Dienst::Lesen gives them.
  Ergebnis<OffeneDatei> Oeffnen(const Dienst& dienst, const Datei& d);

  // How many times a whole file was hashed (for tests and measurements).
  uint64_t Pruefungen() const { return pruefungen_.load(); }

  // Files remembered at most; beyond, the remembered states are forgotten.
  static constexpr std::size_t EintraegeMax = 4096;

 private:
  struct Eintrag {
    std::mutex m;
    bool geprueft = false;
    struct stat stand {};  // the verified state
    std::string sha256;    // the checksum it was verified against
  };
  std::atomic<uint64_t> pruefungen_{0};
  std::mutex m_;
  std::unordered_map<std::string, std::shared_ptr<Eintrag>> eintraege_;
};

}  // namespace zelto::archiv
