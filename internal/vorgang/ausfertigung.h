#pragma once
// Issued copies of an outgoing invoice and their handovers. Copy 0 is the
// Original: the outputs of the current release themselves, never stored as a
// copy row. Copies 1, 2, … are duplicates, issued lazily and stored once each;
// a handover names the copy it gave away. Whether a handover counts follows
// its dispatch (a message that was never sent uses up no copy), so every
// question "which copy is next" is answered from the rows afresh.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "internal/archiv/archiv.h"
#include "internal/basis/json.h"
#include "internal/vorgang/ausgabe.h"

namespace zelto::vorgang {

struct Vorgang;

// The handover routes, key → label, in the order offered.
const std::vector<std::pair<std::string, std::string>>& Wege();
// The label of a route key; "" for an unknown key.
std::string WegText(std::string_view weg);
// "Original" for 0, else "Duplikat n".
std::string Bezeichnung(int64_t nr);

// The SQL condition that makes a handover row `u` count: recorded by hand,
// or its dispatch has not ended as not sent. Every query that decides what
// counts uses exactly this text.
inline constexpr std::string_view ZaehltSQL =
    "(u.versand_id IS NULL OR EXISTS (SELECT 1 FROM versand vs WHERE vs.id = u.versand_id "
    "AND vs.status IN ('angenommen', 'teilweise', 'unklar', 'laeuft')))";

// One file of a copy.
struct Ausfertigungsdatei {
  int64_t AusgabeID = 0;
  std::string Art;  // "zugferd" or "xml"
  std::string Dateiname;
  archiv::Datei Datei;
};
// {"ausgabeId","art","dateiname","datei"}
Json ZuJson(const Ausfertigungsdatei& d);

// One copy: the Original (id 0, nr 0) or a stored duplicate.
struct Ausfertigung {
  int64_t ID = 0;
  int64_t FreigabeID = 0;
  int64_t Nr = 0;
  std::string Bezeichnung;
  std::string Zeitpunkt;
  std::vector<Ausfertigungsdatei> Dateien;
  std::string Programmversion;
  bool Uebergeben = false;
};
// {"id"?,"freigabeId","nr","bezeichnung","zeitpunkt","dateien","programmversion"?,"uebergeben"}
Json ZuJson(const Ausfertigung& a);

// What UebergabeEintragen records.
struct UebergabeNeu {
  int64_t VorgangID = 0;
  int64_t AusfertigungNr = 0;
  std::string Weg;       // a key of Wege()
  int64_t VersandID = 0;  // the dispatch row; 0: recorded by hand
  std::string Notiz;
  std::string Zeit;  // RFC 3339
  std::string Programmversion;
};

// One stored handover.
struct Uebergabe {
  int64_t ID = 0;
  int64_t FreigabeID = 0;
  int64_t AusfertigungNr = 0;
  std::string Bezeichnung;
  std::string Zeitpunkt;
  std::string Weg;
  std::string WegText;
  int64_t VersandID = 0;
  std::string VersandStatus;
  std::string Notiz;
  bool Zaehlt = false;
};
// {"id","freigabeId","ausfertigungNr","bezeichnung","zeitpunkt","weg","wegText",
//  "versandId"?,"versandStatus"?,"notiz"?,"zaehlt"}
Json ZuJson(const Uebergabe& u);

// The issuance state of a case.
struct Ausfertigungsstand {
  bool Moeglich = false;
  std::string Grund;
  int64_t FreigabeNr = 0;
  bool Uebergeben = false;
  int64_t Naechste = 0;
  std::string NaechsteText;
  std::vector<Ausfertigung> Ausfertigungen;
  std::vector<Uebergabe> Uebergaben;
  bool NeueFassung = false;
  bool Korrektur = false;
  std::vector<Ausgabe> Fruehere;
  std::vector<Vorgang> Korrekturen;
};
// {"moeglich","grund"?,"freigabeNr","uebergeben","naechste","naechsteText",
//  "ausfertigungen","uebergaben","neueFassung","korrektur","fruehere",
//  "korrekturen","wege"}
Json ZuJson(const Ausfertigungsstand& s);

// The Original of a release: its current outputs in id order, dated by the first.
Ausfertigung original(const Freigabe& f, const std::vector<Ausgabe>& aktuell);

// Rechnung_17.pdf, 2 → Rechnung_17_Duplikat_2.pdf; a name without an
// extension (no dot after the last path separator) gets the suffix at its end.
std::string duplikatName(std::string_view dateiname, int64_t nr);
// An RFC 3339 time as "DD.MM.YYYY" in its own offset; other texts unchanged.
std::string datumDeutsch(std::string_view rfc3339);
// The Factur-X profile an output was made with: "fxProfil" of its check
// record, else "EN 16931".
std::string fxProfil(const Ausgabe& a);

}  // namespace zelto::vorgang
