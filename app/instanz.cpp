/*
 * Tries a non-blocking flock on a file below the root; the open descriptor is the lock, so the
 * caller must keep the returned object alive while it uses the data area.
 */
#include "app/instanz.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "internal/appdirs/appdirs.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"

namespace zelto::app {

const Fehler ErrLaeuftBereits = Fehler::Kennung("Zelto läuft bereits mit diesem Datenbereich.");

Instanzsperre::~Instanzsperre() {
  // Closing releases the lock but leaves the file: with the name deleted, a newcomer could lock a
  // different file beside a running holder.
  if (fd_ >= 0) ::close(fd_);
}

Ergebnis<std::unique_ptr<Instanzsperre>> InstanzSperren(const std::string& wurzel) {
  if (auto o = OrdnerAnlegen(wurzel, 0700); !o)
    return Fehlschlag(Fehlerf("Datenordner konnte nicht angelegt werden: %w", o.error()));
  std::string pfad = (std::filesystem::path(wurzel) / kInstanzSperre).string();
  // Without O_CLOEXEC, a program started by exec would inherit the descriptor and could hold the
  // lock past our exit.
  int fd = ::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<Instanzsperre>(fd);
    // Kept before close, which may overwrite errno.
    int e = errno;
    if (e == EINTR) continue;
    ::close(fd);
    // Carries ErrLaeuftBereits as its cause, so callers can test with Ist whatever folder the text
    // names.
    if (e == EWOULDBLOCK)
      return Fehlschlag(Fehler(Format("Zelto läuft bereits mit diesem Datenbereich (%s). Bitte das laufende Zelto "
                                      "verwenden oder es zuerst beenden.",
                                      wurzel),
                               ErrLaeuftBereits));
    return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(e)));
  }
}

Ergebnis<std::unique_ptr<Instanzsperre>> InstanzSperren() {
  auto wurzel = appdirs::Wurzel();
  if (!wurzel) return Fehlschlag(wurzel.error());
  return InstanzSperren(*wurzel);
}

}  // namespace zelto::app
