#pragma once
// The encrypted backup file of a data area (".zelto-sicherung"): a 54-byte
// header, then AES-256-GCM sealed chunks of 1 MiB that together carry one pax
// tar archive with "zelto.db", the archive files under "archiv/" and
// "manifest.json". The key comes from the password by Argon2id with the
// header's salt and costs. The format is fixed: backups written by earlier
// versions must stay readable, so every size and order here is binding for
// writer and reader alike.
//
// Both directions stream: at most one chunk of plaintext and one sealed chunk
// are held at a time. Nothing here knows the application; the caller hands in
// an open file, the password and the paths.
#include <cstdint>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"

namespace zelto::sicherung {

// The four answers of the reader, compared by identity (Fehler::Ist).
inline const Fehler ErrKeineSicherung = Fehler::Kennung("Die Datei ist keine Zelto-Datensicherung.");
inline const Fehler ErrNeuereVersion = Fehler::Kennung(
    "Die Sicherung stammt aus einer neueren Zelto-Version. Bitte Zelto zuerst aktualisieren.");
inline const Fehler ErrPasswortFalsch =
    Fehler::Kennung("Das Passwort ist falsch oder die Sicherung ist beschädigt.");
inline const Fehler ErrUnvollstaendig = Fehler::Kennung("Die Sicherung ist unvollständig oder beschädigt.");

inline constexpr size_t KopfLaenge = 54;
inline constexpr size_t BlockGroesse = 1 << 20;          // plaintext of every chunk but the last
inline constexpr size_t TagLaenge = 16;
inline constexpr size_t VersiegeltMax = BlockGroesse + TagLaenge;
inline constexpr uint32_t ZeitkostenSchreiber = 3;
inline constexpr uint32_t SpeicherSchreiber = 65536;     // KiB
inline constexpr uint8_t ParallelSchreiber = 4;
inline constexpr size_t PasswortLaenge = 12;

struct Dateiinfo {
  std::string pfad;
  int64_t groesse = 0;
  std::string sha256;
};

struct Manifest {
  int64_t format = 0;
  std::string erstellt;
  std::string programmversion;
  int64_t schemaversion = 0;
  std::string mandant;  // left out of the JSON when empty
  std::vector<Dateiinfo> dateien;
};
Json ZuJson(const Manifest& m);

// A byte sink (the backup file). Writes everything or fails.
class Senke {
 public:
  virtual ~Senke() = default;
  virtual Ergebnis<> Schreiben(const uint8_t* daten, size_t n) = 0;
};
// A byte source. Reads up to n bytes; 0 is the end.
class Quelle {
 public:
  virtual ~Quelle() = default;
  virtual Ergebnis<size_t> Lesen(uint8_t* ziel, size_t n) = 0;
};

// An open file descriptor as sink and source (not closed by these).
class FdSenke : public Senke {
 public:
  explicit FdSenke(int fd) : fd_(fd) {}
  Ergebnis<> Schreiben(const uint8_t* daten, size_t n) override;
 private:
  int fd_;
};
class FdQuelle : public Quelle {
 public:
  explicit FdQuelle(int fd) : fd_(fd) {}
  Ergebnis<size_t> Lesen(uint8_t* ziel, size_t n) override;
 private:
  int fd_;
};

// A new backup password of 12 characters with one of each class at least
// (letters and digits that are easily mistaken for others left out).
std::string PasswortErzeugen();
// The password rule: at least 12 code points; upper, lower, digit and other.
Ergebnis<> PasswortPruefen(const std::string& passwort);

// Writes a complete backup into the sink (not closed). The archive folder
// may be empty (no archive files).
Ergebnis<Manifest> Erstellen(Senke& senke, const std::string& passwort, const std::string& datenbank,
                             const std::string& archivOrdner, const std::string& programmversion,
                             int64_t schemaversion, const std::string& mandant);

// Reads, decrypts and verifies a whole backup and extracts its files into
// `zielOrdner`. The manifest read so far comes back also with an error (in
// `manifest`); extracted files stay on an error, the caller removes the folder.
// An empty `zielOrdner` verifies only: every file is decrypted and checked
// against the manifest as it streams past, and nothing is written anywhere.
// A file that cannot be written is that failure, never a damaged backup.
Ergebnis<Manifest> Lesen(Quelle& quelle, const std::string& passwort, const std::string& zielOrdner,
                         Manifest* manifest = nullptr);

// Whether the first 16 bytes are the magic.
bool Kopf(Quelle& quelle);

// A uniform integer in [0, n) from the secure random source.
uint32_t zufall(uint32_t n);

}  // namespace zelto::sicherung
