#pragma once
// File steps of the shell that must be safe in folders other people may
// write to as well: moving without ever replacing a file, and writing a file
// into place without following a symbolic link.
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto::app::dateien {

using ::zelto::SystemFehler;

// The longest file name the folder's file system takes, in bytes.
size_t NamenGrenze(const std::string& ordner);

// Moves `quelle` into the folder `ziel` (created with missing parents, mode
// 0755) under its own name or, when that is taken, "stem (n)ext" for n = 2 …
// 999, each shortened to the file system's limit where needed. Never replaces an existing file; a target folder that is a symbolic
// link is refused. Returns the new path.
Ergebnis<std::string> Verschieben(const std::string& quelle, const std::string& ziel);

// Writes `inhalt` to `pfad` through a temporary file in the same folder that
// is then renamed into place: an existing file (or symbolic link) of that name
// is replaced, never written through. A file meant to be readable by everyone
// (`modus` grants others read) is written also where the file system keeps
// no modes (FAT, exFAT, many shares); one with a narrower mode is not.
// Whether an error of chmod means that the file system keeps no modes.
bool OhneModi(int fehlernummer);
Ergebnis<> Ersetzen(const std::string& pfad, std::string_view inhalt, unsigned modus);

// Writes a copy for the user to open: an existing copy is made writable and
// overwritten; a symbolic link in its place is not followed.
Ergebnis<> KopieSchreiben(const std::string& pfad, std::string_view inhalt);

// A file name without its extension (the text from the last dot that no path
// separator follows).
std::string OhneEndung(const std::string& name);

// Writes a new file; an existing one (or a link in its place) is never
// written over. A half-written file is removed again.
Ergebnis<> NeuSchreiben(const std::string& pfad, std::string_view inhalt);

// Removes `pfad` with everything below it, without ever following a
// symbolic link: a link (at the top or anywhere below) is removed itself,
// what it points to is left alone. Read-only folders of this user below it
// are made writable first (archived files are read-only); nothing is
// changed in a folder of another user. Errors are ignored: what could not go
// stays.
void Entfernen(const std::string& pfad);

// Reads a small file that the program itself wrote (a note, a state file):
// only a regular file, not through a symbolic link, never blocking (a FIFO or
// a device in its place is refused), at most `grenze` bytes (a larger file is
// refused). None when there is no such file; an error when something else
// is there or it cannot be read.
Ergebnis<std::optional<std::string>> NotizLesen(const std::string& pfad, size_t grenze = 4 << 20);

}  // namespace zelto::app::dateien
