#pragma once
// Writing a whole buffer to a file descriptor: write(2) may take less than it
// was given (a full pipe, a signal, a file system's own limit) and may be
// interrupted before it takes anything; callers that loop themselves tend to
// forget one of the two.
#include <cstddef>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto {

// Writes all `n` bytes of `daten` to `fd`, again after a partial write and
// after EINTR. Fails with SystemFehler(errno) of the first failing write; how
// much went out before is then unknown to the caller.
Ergebnis<> AllesSchreiben(int fd, const void* daten, std::size_t n);

inline Ergebnis<> AllesSchreiben(int fd, std::string_view text) { return AllesSchreiben(fd, text.data(), text.size()); }

}  // namespace zelto
