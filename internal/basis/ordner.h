#pragma once
// Creating folders with the modes this program means, whatever the umask of
// the process: the umask only takes bits away, so a folder created with
// "0700 less the umask" may end up closed to its owner, and the parents that
// a recursive create makes on the way get 0777 less the umask, which with
// umask 000 opens them to every user.
#include <filesystem>

#include "internal/basis/fehler.h"

namespace zelto {

// Creates `pfad` and every missing parent: the folder itself with `modus`,
// each missing parent with `elternModus`. Folders that exist keep their mode;
// a path element that exists but is no folder fails.
Ergebnis<> OrdnerAnlegen(const std::filesystem::path& pfad, unsigned modus, unsigned elternModus = 0700);

}  // namespace zelto
