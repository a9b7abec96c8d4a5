#pragma once
// Moving a file to a name that must not be taken: renameat2 with
// RENAME_NOREPLACE, and where the file system refuses that flag (network
// shares, FUSE mounts, older kernels) a hard link to the new name and the
// removal of the old one, which fails on a taken name just as well. Where it
// refuses hard links too (a FAT or exFAT stick through FUSE, a cloud drive
// mounted through FUSE), the new name is first taken by an empty file created
// only where no file of that name exists, held locked, and the file renamed
// over it: only that empty file of its own is ever replaced. A file system
// that cannot even create a file exclusively cannot move a file safely; the
// error says so in German with what the user can do.
#include <string>

#include "internal/basis/fehler.h"

namespace zelto {

// The system calls used, replaceable in tests (a file system that refuses a
// call cannot be mounted there).
struct UmbenennenAufrufe {
  int (*renameat2)(int, const char*, int, const char*, unsigned) = nullptr;
  int (*link)(const char*, const char*) = nullptr;
  // Creates an empty file of that name unless one exists; its descriptor.
  int (*anlegen)(const char*) = nullptr;
};
// Sets the calls used from now on; nullptr: the system's own.
void UmbenennenAufrufeSetzen(const UmbenennenAufrufe* aufrufe);

// The file system takes neither a refusing rename nor a hard link nor an
// exclusive creation.
inline const Fehler ErrOhneErsetzenNichtMoeglich = Fehler::Kennung(
    "Das Dateisystem dieses Ordners kann eine Datei nicht umbenennen, ohne eine vorhandene zu ersetzen, und kennt "
    "auch keine festen Verknüpfungen. Bitte einen anderen Ordner wählen, am besten auf einer lokalen Festplatte "
    "dieses Rechners.");

// Moves `von` to `nach` unless a file (or link) of that name exists: true
// when moved, false when the name is taken. An error otherwise; when the
// file system offers no safe way, one that wraps ErrOhneErsetzenNichtMoeglich.
Ergebnis<bool> UmbenennenOhneErsetzen(const std::string& von, const std::string& nach);

}  // namespace zelto
