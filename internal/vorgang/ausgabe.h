#pragma once
// Records of the output step and of the validation results of a case.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/archiv/archiv.h"
#include "internal/basis/json.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/pdfa/pdfa.h"
#include "internal/vorgang/freigabe.h"

namespace zelto::vorgang {

// One generated file of a release.
struct Ausgabe {
  int64_t ID = 0;
  int64_t VorgangID = 0;
  int64_t FreigabeID = 0;
  std::string Zeitpunkt;
  std::string Art;          // "zugferd", "xml", "kopie", "original_xml"
  std::string Profil;
  std::string Darstellung;  // "", "original", "seitenbild"
  std::string Dateiname;
  archiv::Datei Datei;
  std::string Programmversion;
  Json Pruefung = Json::object();
};
Json ZuJson(const Ausgabe& a);

// The first attachment of the page model whose XML is not blank: its name
// and its text exactly as stored.
Ergebnis<std::pair<std::string, std::string>> originalXML(const erkennung::Rohdaten& r);

// One file the output of the current release will make.
struct Geplant {
  std::string Art;
  std::string Profil;
  std::string Dateiname;
};
// {"art","profil","dateiname"}
Json ZuJson(const Geplant& g);

// What an output would make, and what the case already has.
struct Ausgabeplan {
  std::optional<vorgang::Freigabe> Freigabe;
  std::vector<Geplant> Dateien;
  std::optional<pdfa::Vorpruefung> Vorpruefung;
  bool Seitenbilder = false;
  std::vector<Ausgabe> Ausgaben;
  std::vector<Ausgabe> Fruehere;
};
// {"freigabe","dateien","vorpruefung"?,"seitenbilder","ausgaben","fruehere"}
Json ZuJson(const Ausgabeplan& p);

// One stored check result of a file of a case.
struct Validierung {
  int64_t ID = 0;
  int64_t VorgangID = 0;
  int64_t DateiID = 0;
  int64_t AusgabeID = 0;  // 0: the original
  std::string SHA256;
  std::string Dateiname;
  std::string Weg;     // "lokal", "api", "web"
  std::string Dienst;  // the checker or service
  std::string Zeitpunkt;
  std::string Status;  // "gueltig", "ungueltig", "fehlgeschlagen"
  std::string Dokumenttyp;
  std::string Engine;
  int64_t Fehler = 0;
  int64_t Warnungen = 0;
  int64_t HTTPStatus = 0;
  bool Erreicht = false;
  std::string Fehlerart;
  std::string Meldung;
  std::string Antwort;  // the raw answer; only a single load fills it
  std::string Programmversion;
};
// {"id","vorgangId","dateiId","ausgabeId"?,"sha256","dateiname","weg","dienst",
//  "zeitpunkt","status","dokumenttyp","engine","fehler","warnungen","httpStatus",
//  "erreicht","fehlerart"?,"meldung"?,"antwort"?,"programmversion"}
Json ZuJson(const Validierung& v);

// A file of a case that may be checked: its original (when the invoice was
// read from its XML attachment) or an output of the current release.
struct Pruefdatei {
  archiv::Datei Datei;
  int64_t AusgabeID = 0;  // 0: the original
  std::string Art;        // "original" or the output's kind
  std::string Name;
  std::optional<Validierung> Letzte;  // without the raw answer
};
// {"datei","ausgabeId"?,"art","name","letzte"?}
Json ZuJson(const Pruefdatei& p);

}  // namespace zelto::vorgang
