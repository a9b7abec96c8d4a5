#pragma once
// The content-addressed archive of a data area: every file that must be shown
// later exactly as it was (imported PDFs, generated e-invoices, sent messages)
// is stored once per content as archiv/xx/<sha256>.<ext>, read-only, and
// registered in the table archiv_datei. Files are never changed or deleted.
// Intake runs inside the caller's transaction, so that the row, its audit
// entry and the caller's own records commit or roll back together; only this
// service writes below the archive folder.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/store/db.h"

namespace zelto::archiv {

// 100 MiB: larger files and contents are refused.
inline constexpr int64_t HoechstGroesse = 104857600;

// One registered file, equal to one row of archiv_datei.
struct Datei {
  int64_t ID = 0;
  std::string SHA256;  // 64 lower-case hex digits
  int64_t Groesse = 0;
  std::string Originalname;  // file name at intake, no folder
  std::string Medientyp;     // "application/pdf", "application/xml" or "message/rfc822"
  std::string Ablage;        // "3f/3f…e1.pdf", relative to the archive folder, always with "/"
  std::string Aufgenommen;   // RFC 3339
};
// {"id","sha256","groesse","originalname","medientyp","ablage","aufgenommen"}
Json ZuJson(const Datei& d);

// What a caller saw of a file before it handed over the path (device and
// inode, as lstat gave them): the intake then takes the file only when the
// descriptor it opened is that very file, never a link or another file put in
// its place meanwhile.
struct Kennung {
  uint64_t Geraet = 0;
  uint64_t Inode = 0;
};
// The path no longer named the file the caller saw.
inline const Fehler ErrAusgetauscht =
    Fehler::Kennung("Die Datei wurde während des Imports ausgetauscht und nicht übernommen.");
// The file changed while it was copied (another program rewrote it in place):
// the copy may hold parts of two versions and is discarded.
inline const Fehler ErrVeraendert =
    Fehler::Kennung("Die Datei wurde während des Imports verändert und nicht übernommen.");

struct Aufnahme {
  Datei datei;
  bool neu = false;  // false: the same content was archived before; `datei` is that row
};

struct Abweichung {
  std::string Art;     // "fehlt", "veraendert" or "verwaist"
  std::string Ablage;  // storage path with "/"
  int64_t ID = 0;      // 0 for "verwaist"
};
struct Pruefbericht {
  int64_t Geprueft = 0;
  std::vector<Abweichung> Abweichungen;
};
// {"geprueft", "abweichungen": [{"art","ablage","id"?}]}; the list is never null.
Json ZuJson(const Pruefbericht& p);

struct Aufraeumbericht {
  int64_t TempEntfernt = 0;  // temporary intake files removed
  int64_t Verwaist = 0;      // unregistered files counted (never removed)
};
// {"tempEntfernt","verwaist"}
Json ZuJson(const Aufraeumbericht& a);

class Dienst {
 public:
  std::shared_ptr<store::Datenbank> DB;
  std::filesystem::path Ordner;  // the data area's archive folder
  zeit::Uhr Jetzt;               // empty: the current time
  // Called after each piece of a path intake has been copied, with the bytes
  // copied so far (tests change the source there).
  std::function<void(int64_t)> KopierHaken;

  // Takes in a PDF from a path ("%PDF-" within its first 1024 bytes). The
  // path is opened once and read through that descriptor only; it must name a
  // regular file. With `gesehen` (a folder other programs write to) a link at
  // the path is not followed, and the file must be the one seen. After the
  // copy the file must still be as it was when it was opened (size, change
  // times, content read again): else ErrVeraendert, and nothing is stored.
  Ergebnis<Aufnahme> Aufnehmen(store::Transaktion& tx, const std::filesystem::path& pfad,
                               std::optional<Kennung> gesehen = std::nullopt) const;
  // Takes in content held in memory: an e-mail message (name ending ".eml"),
  // a PDF (starting "%PDF-") or an XML document (starting "<").
  Ergebnis<Aufnahme> AufnehmenDaten(store::Transaktion& tx, std::string_view name, std::string_view daten) const;

  // "Archivdatei nicht gefunden." when there is no row.
  Ergebnis<Datei> Laden(int64_t id) const;
  // The same through an open transaction of the caller.
  Ergebnis<Datei> Laden(store::Abfrager& a, int64_t id) const;

  // Where the file lies; does not touch the disk.
  std::filesystem::path Pfad(const Datei& d) const;

  // The file's content, checked against its size and checksum: a file that
  // was changed on disk is refused, never handed out.
  Ergebnis<std::string> Lesen(const Datei& d) const;

  // Re-reads every registered file and reports missing, changed and
  // unregistered files; an intake still being written is none of them.
  Ergebnis<Pruefbericht> Pruefen() const;

  // Where unregistered files are set aside: "archiv-beiseite" beside the
  // archive folder, under the same relative paths.
  std::filesystem::path BeiseiteOrdner() const;

  // After an interrupted run: moves every unregistered file (an intake killed
  // between placing its file and its commit) out of the archive folder into
  // the set-aside folder, with one audit entry each, and returns their
  // storage paths. Inside the caller's transaction, so that no intake of this
  // database is between placing its file and its commit meanwhile. A later
  // intake of exactly that content takes it up again (the set-aside copy goes).
  Ergebnis<std::vector<std::string>> Beiseitelegen(store::Transaktion& tx) const;

  // After an interrupted run: removes the temporary intake files that no
  // intake is writing any more (an intake holds a lock on its file until it
  // ends, which a killed one gave up), however young, and with
  // `verwaisteZaehlen` counts unregistered files (which are kept): that
  // reads every registered file's entry and the whole archive folder.
  Ergebnis<Aufraeumbericht> Aufraeumen(bool verwaisteZaehlen = true) const;

 private:
  zeit::Zeitpunkt jetzt() const;
  // The set-aside folder a real folder: anything else under its name is
  // moved aside within the data folder first.
  Ergebnis<> beiseiteBereiten() const;
};

}  // namespace zelto::archiv
