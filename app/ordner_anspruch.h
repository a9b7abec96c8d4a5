#pragma once
// The claim records of a watched folder: which data area holds which content.
//
// Several data areas (tenants of one program, or programs of other users) may
// watch one folder. A lock on the file keeps two of them from importing it at
// the same time, but a lock ends with its holder: a data area killed between
// its commit and the move out of the folder, or one that cannot move the file
// at all, would leave it to the next one. So before a data area imports a
// file it records, in the folder itself, that the file's content is its own:
// ".zelto-ansprueche/<sha256>.json", written while a lock on the record is
// held and completed with the case's number after the commit. Another data
// area that meets the same content reads whose it is and never imports it
// again. The records stay after the file has left: they are the folder's
// memory of what became a case where.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto::app::anspruch {

// The folder of the records below the watched folder.
inline constexpr const char* Ordnername = ".zelto-ansprueche";

// A data area as the records name it: a key that is the same at every start
// (this machine and the data folder's real path) and what the user calls it.
struct Bereich {
  std::string kennung;
  std::string name;
  std::string ordner;
};
Bereich BereichVon(const std::string& datenOrdner, const std::string& anzeigename);

// The calls that write into the watched folder or ask whether it may be
// written, replaceable in tests (a test that runs as root may write into
// any folder, and a read-only mount cannot be made there).
struct OrdnerAufrufe {
  int (*mkdir)(const char*, mode_t) = nullptr;
  int (*access)(const char*, int) = nullptr;
};
// Sets the calls used from now on; nullptr: the system's own.
void OrdnerAufrufeSetzen(const OrdnerAufrufe* aufrufe);
// Whether this user may change the folder (create, rename, remove entries):
// false only where the system refuses it (read-only, no access), not for a
// folder that cannot be reached at all.
bool Beschreibbar(const std::string& ordner);

// The SHA-256 (64 lower-case hex digits) of `vorweg` followed by the first
// `bis` bytes of the open file `fd`; none when it cannot be read.
std::optional<std::string> Pruefsumme(int fd, int64_t bis, std::string_view vorweg = {});

// One record.
struct Eintrag {
  Bereich bereich;
  std::string sha256;
  int64_t vorgangId = 0;  // 0 while its import runs (or was cut off)
  std::string datei;      // the file's name in the folder
  uint64_t geraet = 0, knoten = 0;
  int64_t seit = 0;       // when the claim began (seconds since 1970; 0: not known)
};

// How long a claim that another data area began and did not finish (its
// import is not running: its lock is free) keeps the file from the others.
// After that the next data area that sees the file takes it over.
inline constexpr int64_t UebernahmeNachSekunden = 3600;

// The folder below the records' folder where replaced records are kept.
inline constexpr const char* AbgeloestOrdner = "abgeloest";

// A record this data area replaced to take the file over: the old record as
// far as it could be read, why, and where it was kept.
struct Abloesung {
  std::optional<Eintrag> alt;  // none: the record was unreadable
  std::string grund;           // German, for the page and the audit entry
  std::string beiseite;        // the old record's new path
};

enum class Lage {
  Neu,         // nobody held the content; the claim is this data area's now
  Eigen,       // this data area claimed it before (an earlier import, maybe cut off)
  Laeuft,      // another import of the same content is running right now
  FremdFertig, // another data area holds it as a case
  FremdOffen,  // another data area began its import and was cut off
};

// The claim this data area holds on one content while it imports it. The
// record's lock is held until the claim is dropped.
class Anspruch {
 public:
  Anspruch() = default;
  ~Anspruch();
  Anspruch(Anspruch&& o) noexcept;
  Anspruch& operator=(Anspruch&& o) noexcept;
  Anspruch(const Anspruch&) = delete;
  Anspruch& operator=(const Anspruch&) = delete;

  Lage lage = Lage::Laeuft;
  Eintrag eintrag;  // the record as found (Eigen, Fremd…) or as written (Neu)
  // Neu after an unfinished claim past its time or an unreadable record was
  // set aside; FremdOffen: when this data area will take the file over.
  std::optional<Abloesung> abgeloest;
  int64_t uebernahmeAb = 0;

  // The import committed: the record names the case from now on.
  Ergebnis<> Abschliessen(int64_t vorgangId);
  // The import did not make a case: a record this claim began is removed,
  // an older one of this data area is kept as it was.
  void Aufgeben();

 private:
  friend Ergebnis<Anspruch> Beanspruchen(const std::string&, const Eintrag&, int64_t);
  Eintrag wir_;  // what this claim writes
  std::string pfad_;
  int fd_ = -1;
};

// Removes the temporary records a killed writer left in the records' folder
// of `ordner` (older than ten minutes: another data area may be writing one),
// and finished records older than `behaltenTage` whose file has left the
// folder (its memory of what became a case where is kept that long).
void Aufraeumen(const std::string& ordner, int behaltenTage = 90);

// A moment (seconds since 1970) in local time as the page shows it.
std::string Zeitpunkt(int64_t sekunden);

// Looks up the content `wir.sha256` in the records of folder `ordner` and
// claims it for `wir.bereich` when nobody holds it (or this data area did).
// A record that cannot be read (empty, garbage, a folder, a FIFO, a link in
// its place), and one another data area began more than `uebernahmeNach`
// seconds ago and whose import is not running, is moved into "abgeloest"
// and the content claimed anew (`abgeloest` says so). An error: no record
// could be read, moved or written.
Ergebnis<Anspruch> Beanspruchen(const std::string& ordner, const Eintrag& wir,
                                int64_t uebernahmeNach = UebernahmeNachSekunden);

}  // namespace zelto::app::anspruch
