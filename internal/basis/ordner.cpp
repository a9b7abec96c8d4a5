#include "internal/basis/ordner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "internal/basis/format.h"

namespace zelto {

namespace fs = std::filesystem;

namespace {

Fehler ordnerFehler(const fs::path& p, int e) { return Fehlerf("%s: %w", p.string(), SystemFehler(e)); }

// One level. A new folder is made for the owner only first and then given its
// mode through a descriptor, so it is never wider open than meant, not even
// for a moment, and a link put in its place is not followed.
Ergebnis<> eineEbene(const fs::path& p, unsigned modus) {
  if (::mkdir(p.c_str(), modus & 0700) != 0) {
    int e = errno;
    if (e != EEXIST) return Fehlschlag(ordnerFehler(p, e));
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return Fehlschlag(ordnerFehler(p, errno));
    if (!S_ISDIR(st.st_mode)) return Fehlschlag(ordnerFehler(p, ENOTDIR));
    return {};
  }
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fehlschlag(ordnerFehler(p, errno));
  int rc = ::fchmod(fd, modus);
  int e = errno;
  ::close(fd);
  if (rc != 0) return Fehlschlag(ordnerFehler(p, e));
  return {};
}

}  // namespace

Ergebnis<> OrdnerAnlegen(const fs::path& pfad, unsigned modus, unsigned elternModus) {
  fs::path ziel = pfad.lexically_normal();
  if (!ziel.empty() && !ziel.has_filename()) ziel = ziel.parent_path();  // "a/b/" names "a/b"
  if (ziel.empty()) return {};
  // A folder that is there already leaves nothing to make, as the walk below
  // would find level by level.
  if (struct stat st {}; ::stat(ziel.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  fs::path bisher;
  for (auto it = ziel.begin(); it != ziel.end(); ++it) {
    bisher /= *it;
    if (bisher == ziel.root_path()) continue;
    bool letzte = std::next(it) == ziel.end();
    if (auto r = eineEbene(bisher, letzte ? modus : elternModus); !r) return r;
  }
  return {};
}

}  // namespace zelto
