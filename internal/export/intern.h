#pragma once
// The parts of the export that its tests reach one by one: the ZIP entry
// writer, file-name cleaning and unique paths, the document tree, the cell
// formatters, the CSV and index.xml texts, the JSON dump and the read-me.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/export/export.h"

namespace zelto::datenexport {

// ------------------------------------------------------------ ZIP entries

// The open ZIP writer: file entries only, names in UTF-8 (flag 0x0800 on
// every entry, ASCII names included), the export time as every entry's time.
// Each entry is copied through SHA-256, CRC-32 and, when compressed, zlib's
// raw Deflate straight into the sink; its sizes and CRC follow it in a data
// descriptor, so nothing is written twice and the sink never seeks. Offsets
// beyond 4 GiB get the Zip64 records. (libarchive's ZIP writer marks only
// names that are not ASCII as UTF-8, hence this writer on zlib.)
class Schreiber {
 public:
  Schreiber(sicherung::Senke& ziel, std::time_t zeit);
  Schreiber(const Schreiber&) = delete;
  Schreiber& operator=(const Schreiber&) = delete;

  Ergebnis<> Oeffnen();
  // Copies the source into a new entry (Deflate, else stored) and lists it.
  // `groesse`: the bytes the source will give; a stored entry needs it ahead,
  // and a source that gives another number fails the entry.
  Ergebnis<Datei> datei(const std::string& name, sicherung::Quelle& quelle, bool komprimieren,
                        std::optional<int64_t> groesse = std::nullopt);
  // A Deflate entry from memory, listed.
  Ergebnis<> bytes(const std::string& name, std::string_view inhalt);
  // A Deflate entry from memory that is not listed (the manifest itself).
  Ergebnis<> ungelistet(const std::string& name, std::string_view inhalt);
  Ergebnis<> Schliessen();
  const std::vector<Datei>& Dateien() const { return dateien_; }

 private:
  struct Zentral {
    std::string name;
    uint16_t methode = 0;
    uint32_t crc = 0;
    uint64_t komprimiert = 0, groesse = 0, versatz = 0;
  };
  Ergebnis<Datei> eintrag(const std::string& name, sicherung::Quelle& quelle, bool komprimieren,
                          std::optional<int64_t> groesse);
  Ergebnis<> raus(const std::string& bytes);
  Ergebnis<> raus(const uint8_t* daten, size_t n);

  sicherung::Senke& ziel_;
  uint16_t dosZeit_ = 0, dosDatum_ = 0;
  bool offen_ = false, geschlossen_ = false;
  uint64_t versatz_ = 0;
  std::vector<Zentral> zentral_;
  std::vector<Datei> dateien_;
};

// A byte source over memory.
class Speicherquelle : public sicherung::Quelle {
 public:
  explicit Speicherquelle(std::string_view d) : d_(d) {}
  Ergebnis<size_t> Lesen(uint8_t* ziel, size_t n) override;

 private:
  std::string_view d_;
};

// ------------------------------------------------------------ documents

// The longest file name (one path component) that Linux file systems take,
// in bytes of UTF-8.
inline constexpr size_t NamenBytesMax = 255;

// A file-name part that is safe on Windows and in ZIP names: at most 120
// characters and `bytesMax` bytes, cut at a whole character with the
// extension kept. Callers that put a prefix before it pass what is left.
std::string sicher(std::string_view text, size_t bytesMax = NamenBytesMax);

// Every path assigned during one export; a taken path gets " (2)", " (3)", …
// before its extension, its name shortened at a whole character where the
// number would make it longer than NamenBytesMax.
class Pfade {
 public:
  std::string eindeutig(const std::string& pfad);

 private:
  std::set<std::string> vergeben_;
};

// One row of "tabellen/dateien.csv".
struct Dateizeile {
  int64_t dateiID = 0;
  int64_t vorgangID = 0;
  std::string verwendung, name, pfad, sha256;
  int64_t groesse = 0;
  std::string aufgenommen, pruefung;
};
using Zusatz = std::vector<Dateizeile>;

struct Belegstand {
  int64_t belege = 0;
  std::vector<std::string> abweichungen;
};
Ergebnis<Belegstand> belegeSchreiben(Schreiber& s, Zusatz& zusatz, store::Abfrager& db,
                                     const std::string& archivOrdner);

// ------------------------------------------------------------ tables

enum class Art { alphanumerisch, numerisch, datum };

struct Spalte {
  std::string name, beschreibung;
  Art art = Art::alphanumerisch;
  int stellen = 0;  // decimal places of a numeric column; 0: none given
};

struct Fremdschluessel {
  std::vector<std::string> spalten;
  std::string verweis;  // the GDPdU name of the referenced table
};

using Zeilen = std::vector<std::vector<std::string>>;

struct Tabelle {
  std::string datei, name, beschreibung;
  int schluessel = 1;
  std::vector<Spalte> spalten;
  std::vector<Fremdschluessel> fremd;
  std::function<Ergebnis<Zeilen>(store::Abfrager&, const Zusatz&)> abfrage;
};

// The twelve tables in their fixed order.
const std::vector<Tabelle>& Tabellen();

// Cell formatters.
std::string ganz(int64_t n);
std::string janein(bool b);
std::string betragAusCent(std::optional<int64_t> cent);
std::string betragAusText(std::string_view text);
std::string datumAus(std::string_view text);

std::string csvDatei(const Zeilen& zeilen, const Tabelle& t);
std::string indexXML(const std::string& datenlieferant, const std::string& mandant, const std::string& ort,
                     const std::string& programmversion, std::time_t zeit);

// ------------------------------------------------------------ JSON dump and read-me

Ergebnis<> jsonSchreiben(Schreiber& s, store::Abfrager& db);

std::string liesmich(const Resultat& r, const Angaben& a, std::time_t zeit);

}  // namespace zelto::datenexport
