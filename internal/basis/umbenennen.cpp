#include "internal/basis/umbenennen.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "internal/basis/format.h"

namespace zelto {

namespace {

int systemRenameat2(int a, const char* von, int b, const char* nach, unsigned flags) {
  return ::renameat2(a, von, b, nach, flags);
}
int systemLink(const char* von, const char* nach) { return ::link(von, nach); }

const UmbenennenAufrufe kSystem{systemRenameat2, systemLink};
std::atomic<const UmbenennenAufrufe*> aufrufe{&kSystem};

// The answers of a file system that does not know the call or the flag.
bool unbekannt(int e) { return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP; }

}  // namespace

void UmbenennenAufrufeSetzen(const UmbenennenAufrufe* a) { aufrufe.store(a ? a : &kSystem); }

Ergebnis<bool> UmbenennenOhneErsetzen(const std::string& von, const std::string& nach) {
  const UmbenennenAufrufe* a = aufrufe.load();
  if (a->renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int e = errno;
  if (e == EEXIST) return false;
  if (!unbekannt(e)) return Fehlschlag(SystemFehler(e));
  if (a->link(von.c_str(), nach.c_str()) != 0) {
    const int l = errno;
    if (l == EEXIST) return false;
    // EPERM is what Linux answers for a file system without hard links.
    if (unbekannt(l) || l == EPERM || l == EMLINK) return Fehlschlag(ErrOhneErsetzenNichtMoeglich);
    return Fehlschlag(SystemFehler(l));
  }
  if (::unlink(von.c_str()) != 0) {
    // Both names would hold the file: the new one is given up again.
    const int u = errno;
    ::unlink(nach.c_str());
    return Fehlschlag(SystemFehler(u));
  }
  return true;
}

}  // namespace zelto
