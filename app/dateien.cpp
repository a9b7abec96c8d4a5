/*
 * Removes, reads, moves and writes files through direct POSIX calls, so that each step decides for
 * itself whether symbolic links are followed and what happens to an existing entry. Removal works
 * relative to open folder descriptors and recurses; moving tries numbered names until a rename
 * succeeds without replacing anything. The writers differ in how they treat an existing target:
 * Ersetzen swaps in a finished temporary file, KopieSchreiben overwrites in place, NeuSchreiben
 * refuses. Failures come back as an Ergebnis carrying the system error, except in removal, which
 * is silent. No state is kept between calls.
 */
#include "app/dateien.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#include <filesystem>

#include "internal/basis/format.h"
#include "internal/basis/umbenennen.h"
#include "internal/dateiname/dateiname.h"

namespace zelto::app::dateien {

namespace fs = std::filesystem;

namespace {

// write may take only part of the data, so the view is shortened by what was accepted until it is
// empty. Empty content succeeds without a call. The descriptor stays open either way; closing it
// is the caller's job.
Ergebnis<> allesSchreiben(int fd, std::string_view inhalt) {
  while (!inhalt.empty()) {
    ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fehlschlag(SystemFehler(errno));
    }
    inhalt.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Removes the entry `name` of the open folder `eltern`; below a folder
// everything first. Links are never followed (O_NOFOLLOW, fstatat without
// following).
void entfernenIn(int eltern, const char* name, int tiefe) {
  struct stat st {};
  if (::fstatat(eltern, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(eltern, name, 0);
    return;
  }
  // The top entry has depth 0, so folders down to depth 64 are opened. Each level keeps a
  // descriptor open during the recursion, which this bounds. A deeper folder stays, and so do its
  // parents, since AT_REMOVEDIR takes only empty folders.
  if (tiefe > 64) return;
  int fd = ::openat(eltern, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A folder of this user without read or search rights: opened once more
    // after making it accessible to its owner.
    if (st.st_uid != ::getuid() || ::fchmodat(eltern, name, 0700, 0) != 0) return;
    fd = ::openat(eltern, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
  }
  struct stat offen {};
  // Only the very folder seen (a link put in its place meanwhile is no folder).
  if (::fstat(fd, &offen) != 0 || offen.st_dev != st.st_dev || offen.st_ino != st.st_ino) {
    ::close(fd);
    return;
  }
  // Removing entries needs write and search rights on the folder itself: one with 0500 becomes
  // 0700 here. Going through the descriptor changes exactly the folder just compared.
  if (offen.st_uid == ::getuid() && (offen.st_mode & 0700) != 0700) ::fchmod(fd, 0700);
  // The names are collected first, so that the folder isn't changed while readdir walks it and no
  // stream stays open during the recursion.
  std::vector<std::string> namen;
  // closedir also closes the descriptor it was given; the duplicate keeps fd usable for the
  // removals below.
  if (DIR* d = ::fdopendir(::dup(fd))) {
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") namen.emplace_back(n);
    }
    ::closedir(d);
  }
  for (const auto& n : namen) entfernenIn(fd, n.c_str(), tiefe + 1);
  ::close(fd);
  ::unlinkat(eltern, name, AT_REMOVEDIR);
}

}  // namespace

void Entfernen(const std::string& pfad) {
  if (pfad.empty()) return;
  fs::path p = fs::path(pfad).lexically_normal();
  // "a/b/" has an empty last part after normalizing; its parent path "a/b" gives the folder "a"
  // and the name "b".
  if (!p.has_filename()) p = p.parent_path();
  const std::string eltern = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  int fd = ::open(eltern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  entfernenIn(fd, p.filename().c_str(), 0);
  ::close(fd);
}

Ergebnis<std::optional<std::string>> NotizLesen(const std::string& pfad, size_t grenze) {
  // O_NONBLOCK lets the open of a FIFO return at once, so that the type check below can refuse it.
  // A symbolic link fails here with an error other than ENOENT and is therefore reported, not
  // taken for a missing file.
  int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  }
  // Closes the descriptor on every return below.
  struct Zu {
    int fd;
    ~Zu() { ::close(fd); }
  } zu{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  if (!S_ISREG(st.st_mode)) return Fehlschlag(Fehlerf("%s ist keine gewöhnliche Datei", pfad));
  if (static_cast<uint64_t>(st.st_size) > grenze)
    return Fehlschlag(Fehlerf("%s ist größer als erwartet (%d Bytes)", pfad, static_cast<int64_t>(st.st_size)));
  // An empty file gives an empty string, which differs from the empty optional of a missing file.
  // Exactly `grenze` bytes are still accepted.
  std::string text;
  char puffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, puffer, sizeof puffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
    if (n == 0) break;
    text.append(puffer, static_cast<size_t>(n));
    // Grown while read: refused as well.
    if (text.size() > grenze) return Fehlschlag(Fehlerf("%s ist größer als erwartet", pfad));
  }
  return std::optional<std::string>(std::move(text));
}

size_t NamenGrenze(const std::string& ordner) {
  long n = ::pathconf(ordner.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 on failure or when there is no limit; that and implausible values fall back
  // to 255.
  return n > 16 && n < 4096 ? static_cast<size_t>(n) : 255;
}

Ergebnis<std::string> Verschieben(const std::string& quelle, const std::string& ziel) {
  std::error_code ec;
  fs::path t(ziel);
  // symlink_status looks at the entry itself, so even a dangling link counts as present and
  // reaches the lstat check, which refuses it.
  if (!fs::exists(fs::symlink_status(t, ec))) {
    // Each missing level with 0755 (less the user's umask).
    fs::path bisher;
    for (const auto& teil : t) {
      bisher /= teil;
      // For "/a/b" this tries "/", "/a" and "/a/b" in turn; levels that exist answer EEXIST and
      // are passed over.
      if (::mkdir(bisher.c_str(), 0755) != 0 && errno != EEXIST) return Fehlschlag(SystemFehler(errno));
    }
  }
  struct stat st {};
  if (::lstat(ziel.c_str(), &st) != 0) return Fehlschlag(SystemFehler(errno));
  if (!S_ISDIR(st.st_mode)) return Fehlschlag(Format("Der Zielordner %s ist kein gewöhnlicher Ordner", ziel));

  std::string name = fs::path(quelle).filename().string();
  // The number goes before the last dot: "Beleg.pdf" becomes "Beleg (2).pdf", a name without a dot
  // gets it at the end.
  auto punkt = name.rfind('.');
  std::string stamm = punkt == std::string::npos ? name : name.substr(0, punkt);
  std::string endung = punkt == std::string::npos ? "" : name.substr(punkt);
  const size_t grenze = NamenGrenze(ziel);
  for (int n = 1; n <= 999; ++n) {
    // A numbered name longer than the file system takes is shortened.
    std::string kandidat =
        (t / dateiname::Kuerzen(n == 1 ? name : Format("%s (%d)%s", stamm, n, endung), grenze)).string();
    struct stat k {};
    // lstat makes a dangling link count as taken. A free name may still be occupied before the
    // rename; that then yields false and the next number is tried.
    if (::lstat(kandidat.c_str(), &k) == 0 || errno != ENOENT) continue;
    auto r = UmbenennenOhneErsetzen(quelle, kandidat);
    if (!r) return Fehlschlag(r.error());
    if (*r) return kandidat;
  }
  return Fehlschlag(Fehler("zu viele gleichnamige Dateien"));
}

bool OhneModi(int e) { return e == EPERM || e == ENOSYS || e == EOPNOTSUPP || e == ENOTSUP; }

Ergebnis<> Ersetzen(const std::string& pfad, std::string_view inhalt, unsigned modus) {
  fs::path p(pfad);
  std::string muster = (p.parent_path() / ".zelto-XXXXXX.tmp").string();
  // The 4 is the length of ".tmp". mkostemps writes the chosen name into `muster`, which the later
  // unlink and rename use. The same folder keeps the rename within one file system.
  int fd = ::mkostemps(muster.data(), 4, O_CLOEXEC);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  auto weg = [&](Fehler f) {
    ::close(fd);
    ::unlink(muster.c_str());
    return Fehlschlag(std::move(f));
  };
  if (auto w = allesSchreiben(fd, inhalt); !w) return weg(w.error());
  // A mode of 0644 passes the mask and tolerates a file system without modes; 0600 or 0640 does
  // not, and the write fails before the target is touched.
  if (::fchmod(fd, modus) != 0 && !(OhneModi(errno) && (modus & 0044) == 0044)) return weg(SystemFehler(errno));
  // Content must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0) return weg(SystemFehler(errno));
  // From here the descriptor is gone, so `weg` would close it twice; errno is saved because unlink
  // may change it.
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(muster.c_str());
    return Fehlschlag(SystemFehler(e));
  }
  if (::rename(muster.c_str(), pfad.c_str()) != 0) {
    int e = errno;
    ::unlink(muster.c_str());
    return Fehlschlag(SystemFehler(e));
  }
  return {};
}

Ergebnis<> KopieSchreiben(const std::string& pfad, std::string_view inhalt) {
  ::fchmodat(AT_FDCWD, pfad.c_str(), 0644, AT_SYMLINK_NOFOLLOW);  // a read-only earlier copy
  int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  auto w = allesSchreiben(fd, inhalt);
  int rc = ::close(fd);
  if (!w) return w;
  if (rc != 0) return Fehlschlag(SystemFehler(errno));
  return {};
}

// The record's file name without its extension (the text from the last dot
// that no path separator follows).
std::string OhneEndung(const std::string& name) {
  auto punkt = name.rfind('.');
  // "a.b/c" keeps its whole text, as the dot belongs to a folder; "a/b.pdf" becomes "a/b".
  if (punkt == std::string::npos || name.find_first_of("/\\", punkt) != std::string::npos) return name;
  return name.substr(0, punkt);
}

// Writes a new file; an existing one (or a link in its place) is never
// written over. A half-written file is removed again.
Ergebnis<> NeuSchreiben(const std::string& pfad, std::string_view inhalt) {
  // O_EXCL makes the existence check and the creation one step. It also means that the file
  // removed on a later failure is the one created here.
  int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return Fehlschlag("Die Datei gibt es schon – bitte einen anderen Namen wählen.");
    return Fehlschlag(SystemFehler(errno));
  }
  size_t fertig = 0;
  while (fertig < inhalt.size()) {
    ssize_t n = ::write(fd, inhalt.data() + fertig, inhalt.size() - fertig);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fehler f = SystemFehler(errno);
      ::close(fd);
      ::unlink(pfad.c_str());
      return Fehlschlag(f);
    }
    fertig += static_cast<size_t>(n);
  }
  // The first error is kept: close runs even after a failed fsync, and its errno counts only if
  // fsync succeeded.
  int fehler = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && fehler == 0) fehler = errno;
  if (fehler != 0) {
    ::unlink(pfad.c_str());
    return Fehlschlag(SystemFehler(fehler));
  }
  return {};
}

}  // namespace zelto::app::dateien
