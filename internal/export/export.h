#pragma once
// The full data export of one data area: a single ZIP that can be read
// without the program. Every archived document in a folder per case
// ("belege/"), the twelve audit tables as CSV with their description after
// the GDPdU description standard ("tabellen/"), every database table complete
// as JSON ("daten/"), a read-me and, last, a manifest with size and SHA-256 of
// every entry. It is not encrypted and not a backup.
//
// The promise: Schreiben reads only the snapshot database its caller took and
// the archive folder, writes nothing but the ZIP into the sink, and streams
// archived files from disk through SHA-256 into the ZIP without holding them.
// A missing or changed archived file is no error: it becomes a deviation that
// the result, the read-me and the file table name. Any other failure ends the
// export; the bytes written so far are then unusable and the caller discards
// them. (The namespace is not called "export": that is a C++ keyword.)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/sicherung/sicherung.h"
#include "internal/store/db.h"

namespace zelto::datenexport {

// One entry of the manifest: path, size and SHA-256, as in a backup's manifest.
using Datei = sicherung::Dateiinfo;

// What an export wrote. `abweichungen` in the order found; JSON null when empty.
struct Resultat {
  int64_t vorgaenge = 0;
  int64_t belege = 0;
  int64_t tabellen = 0;
  std::vector<std::string> abweichungen;
};
// {"vorgaenge","belege","tabellen","abweichungen"}
Json ZuJson(const Resultat& r);

struct Angaben {
  std::string archivOrdner;     // the data area's archive folder
  std::string mandant;          // the tenant's display name
  std::string datenlieferant;   // the own company's name (empty: the tenant's name)
  std::string ort;              // postcode and town, may be empty
  std::string programmversion;
  int64_t schemaversion = 0;
  std::optional<zeit::Zeitpunkt> zeit;  // absent: now
};

// Writes one complete ZIP into `ziel` and closes the ZIP structure; syncing
// and closing the target stay the caller's.
Ergebnis<Resultat> Schreiben(sicherung::Senke& ziel, store::Abfrager& db, const Angaben& angaben);

// Whether this build carries the GDPdU description standard's DTD (it is
// embedded from the public reference copy when that is present at build
// time); without it the exports go out without the DTD file and say so.
bool MitDTD();
// The DTD's bytes, empty when the build has none.
std::string_view DTD();
inline constexpr const char* DTDName = "gdpdu-01-08-2002.dtd";

}  // namespace zelto::datenexport
