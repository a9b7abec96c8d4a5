#include "internal/basis/umbenennen.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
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
int systemAnlegen(const char* pfad) { return ::open(pfad, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); }

const UmbenennenAufrufe kSystem{systemRenameat2, systemLink, systemAnlegen};
std::atomic<const UmbenennenAufrufe*> aufrufe{&kSystem};

// The answers of a file system that does not know the call or the flag.
bool unbekannt(int e) { return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP; }

// Neither a refusing rename nor a hard link: the new name is taken by an
// empty file of our own (an exclusive creation fails on a taken name, on a
// file system that ignores letter case also on one that differs only in
// case), locked so that a reader of the folder sees that it is being
// written, and the file renamed over it.
Ergebnis<bool> ueberPlatzhalter(const UmbenennenAufrufe* a, const std::string& von, const std::string& nach) {
  const int fd = (a->anlegen ? a->anlegen : systemAnlegen)(nach.c_str());
  if (fd < 0) {
    const int e = errno;
    if (e == EEXIST) return false;
    if (unbekannt(e)) return Fehlschlag(ErrOhneErsetzenNichtMoeglich);
    return Fehlschlag(SystemFehler(e));
  }
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  struct stat platz {};
  const bool bekannt = ::fstat(fd, &platz) == 0;
  if (::rename(von.c_str(), nach.c_str()) != 0) {
    const int e = errno;
    // The empty file is given up again, if it is still the one made here.
    struct stat dort {};
    if (bekannt && ::lstat(nach.c_str(), &dort) == 0 && dort.st_dev == platz.st_dev && dort.st_ino == platz.st_ino &&
        dort.st_size == 0)
      ::unlink(nach.c_str());
    ::close(fd);
    return Fehlschlag(SystemFehler(e));
  }
  ::close(fd);
  return true;
}

}  // namespace

void UmbenennenAufrufeSetzen(const UmbenennenAufrufe* a) { aufrufe.store(a ? a : &kSystem); }

Ergebnis<bool> UmbenennenOhneErsetzen(const std::string& von, const std::string& nach) {
  const UmbenennenAufrufe* a = aufrufe.load();
  if ((a->renameat2 ? a->renameat2 : systemRenameat2)(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int e = errno;
  if (e == EEXIST) return false;
  if (!unbekannt(e)) return Fehlschlag(SystemFehler(e));
  if ((a->link ? a->link : systemLink)(von.c_str(), nach.c_str()) != 0) {
    const int l = errno;
    if (l == EEXIST) return false;
    // EPERM is what Linux answers for a file system without hard links.
    if (unbekannt(l) || l == EPERM || l == EMLINK) return ueberPlatzhalter(a, von, nach);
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
