#pragma once
// The local checker: the open-source e-invoice validator command line
// ("Mustang-CLI.jar") run in a Java runtime on the user's own machine,
// offline. Its XML report becomes an `Ergebnis` with an `Antwort` of
// `validator`. `Pruefen` never fails with an error value: a check that cannot
// be carried out is a result with status "fehlgeschlagen", a failure kind and
// a German sentence.
//
// Concurrency: one validator run at a time in the whole program. The handle's
// lock is held for the whole of `Pruefen`, so a second caller waits until the
// first run (report reading included) has finished; its time limit starts only
// when its own run starts. `Stand`, `Installiert` and `JarPfad` take no lock
// and only look at the file system, afresh on every call.
#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/validator/validator.h"

namespace zelto::lokalpruefer {

inline constexpr std::string_view TextNichtInstalliert =
    "Der lokale Prüfer ist nicht installiert. Bitte Zelto mit dem aktuellen Setup neu installieren.";
inline constexpr std::string_view TextVeraendert =
    "Der lokale Prüfer wurde verändert (Prüfsumme stimmt nicht). Bitte Zelto mit dem Setup neu installieren.";

// A run that ends for want of heap or stack (a file too large or too deeply
// nested for the checker); the runtime's own first line is the detail.
inline constexpr std::string_view TextZuGrossOderTief = "Die Datei ist zu groß oder zu verschachtelt, um sie zu prüfen.";
// A run that gave no report; its last lines are the detail.
inline constexpr std::string_view TextKeinBericht = "Der lokale Prüfer hat keinen Bericht geliefert.";

// The Java heap of a run in MiB: a base that real invoices fit in, growing
// with the largest file (16 MiB per started MiB), never beyond the ceiling,
// so that a hostile file ends the run instead of filling the machine.
inline constexpr size_t kJavaHeapGrundMiB = 320;
inline constexpr size_t kJavaHeapHoechstMiB = 512;
size_t JavaHeapMiB(size_t eingabeBytes);

// The description "pruefer.json" that the set-up writes into the checker
// folder. Only `mustang` and `java` are used; the rest is read and kept.
struct Ausstattung {
  std::string mustang;  // validator version, also the engine version
  std::string java;     // Java runtime version
  std::string jarSha256;
  std::string quelle;
  std::string eingerichtet;
  std::string lizenzhinweis;
};

// The default checker folder: in a development build a non-empty
// ZELTO_PRUEFER; otherwise "pruefer" beside the running program, or just
// "pruefer" when the program's path is unknown.
std::string StandardBasis();

// The SHA-256 of the batch launcher this build made (empty when it made none).
std::string_view StapelSHA256();

// One file of a batch check.
struct Pruefling {
  std::string name;   // gives the file type and the answer's file name
  std::string bytes;
};

class Pruefer {
 public:
  std::string Basis;               // empty: StandardBasis()
  std::string ErwarteteJarSHA256;  // 64 hex digits; empty: no digest check
  // The batch launcher "Stapelpruefung.class" beside the jar; empty: no check.
  std::string ErwarteteStapelSHA256;
  std::chrono::milliseconds Zeitlimit{0};  // one run; 0: 180 s

  std::string JarPfad() const;
  // "jre/bin/java" in the checker folder when it is there, else the system's
  // java from PATH; empty when there is neither.
  std::string JavaPfad() const;
  // Fails with TextNichtInstalliert when the runtime or the jar is missing. A
  // missing or unreadable description leaves the fields empty.
  Ergebnis<Ausstattung> Stand() const;
  bool Installiert() const { return Stand().has_value(); }

  // One validation of `bytes`; `name` gives the file type and the answer's
  // file name. `halt` lets the caller cancel the run.
  validator::Ergebnis Pruefen(std::stop_token halt, std::string_view name, std::string_view bytes);

  // The files of one case in one Java start (the batch launcher in the
  // checker folder), one result per file in the same order, each exactly as
  // `Pruefen` would give it. Every file has its own time limit, counted from
  // the end of the file before; a file that runs out of time, or a runtime
  // that ends during a file, fails that file alone, and the files after it
  // are checked in a new start. The first PDF and the first XML are checked
  // side by side (the further files one at a time) where the heap for the
  // largest file also holds the two largest together; a runtime
  // that ends during two files (not by the time limit) is followed by starts
  // that check one file at a time, so that the file that ended it is the one
  // that fails. Cancelling fails the file being checked and all after it.
  // The digests of the jar and the launcher are checked before every start.
  // Without the launcher, each file is checked by `Pruefen`.
  std::vector<validator::Ergebnis> PruefenStapel(std::stop_token halt, const std::vector<Pruefling>& dateien);
  std::string StapelPfad() const;

 private:
  std::string basis() const;
  Ergebnis<> jarPruefen() const;
  validator::Ergebnis pruefenEinzeln(std::stop_token halt, std::string_view name, std::string_view bytes);
  std::mutex mu_;
};

// The report cut out of the validator's output (notices and log lines before
// and after dropped), repaired to UTF-8; none when there is no report.
std::optional<std::string> BerichtAusschneiden(std::string_view ausgabe);
// Valid UTF-8 unchanged; anything else decoded as Windows-1252.
std::string NachUTF8(std::string_view bytes);
// Reads the validator's XML report into an answer. The validator's
// exceptions are errors of the answer.
Ergebnis<validator::Antwort> Auswerten(std::string_view bericht, std::string_view dateiname,
                                       std::string_view mustangVersion);
// The result of one cut-out report: "gueltig" or "ungueltig" with the answer;
// "fehlgeschlagen" (kind "antwort") when the report cannot be read, or when
// the validator checked nothing and only reports exceptions, whose texts are
// then the reason.
validator::Ergebnis BerichtErgebnis(std::string_view bericht, std::string_view dateiname,
                                    std::string_view mustangVersion);

}  // namespace zelto::lokalpruefer
