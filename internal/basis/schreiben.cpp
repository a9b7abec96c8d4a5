/*
 * Repeats write(2) from where the last call stopped until nothing is left, so an empty buffer
 * succeeds without any call.
 */
#include "internal/basis/schreiben.h"

#include <unistd.h>

#include <cerrno>

namespace zelto {

Ergebnis<> AllesSchreiben(int fd, const void* daten, std::size_t n) {
  const char* p = static_cast<const char*>(daten);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return Fehlschlag(SystemFehler(errno));
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

}  // namespace zelto
