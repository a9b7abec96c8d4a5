#pragma once
// The tenant directory "mandanten.json" in the data root. Tenant 1 lives in
// the root itself, every further tenant in "mandanten/<id>".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"

namespace zelto::mandant {

struct Mandant {
  int64_t id = 0;
  std::string name;
  std::string ordner;    // "" for the root, else "mandanten/<id>"
  std::string angelegt;  // RFC 3339, may be empty

  std::string Anzeigename() const;
};

struct Verzeichnis {
  int64_t aktiv = 1;
  std::vector<Mandant> mandanten;

  std::optional<Mandant> Finden(int64_t id) const;
  // Appends a new tenant (and creates its archive folder); the caller saves.
  Ergebnis<Mandant> Anlegen(const std::string& wurzel, const std::string& name, zeit::Zeitpunkt jetzt);
  Ergebnis<> Umbenennen(int64_t id, const std::string& name);
  // Writes "mandanten.json" whole: temporary file, fsync, rename.
  Ergebnis<> Speichern(const std::string& wurzel) const;
};

Json ZuJson(const Mandant& m);
Json ZuJson(const Verzeichnis& v);

Ergebnis<Verzeichnis> Laden(const std::string& wurzel);
// The tenant's data folder.
std::string Pfad(const std::string& wurzel, const Mandant& m);
// Collapses white space and trims; 1 to 80 characters, else the German error.
Ergebnis<std::string> NameNormalisieren(const std::string& name);
// Case-insensitive comparison (Unicode case folding).
bool GleicherName(const std::string& a, const std::string& b);
// The reserved name of the practice environment.
Ergebnis<> NameFrei(const std::string& name);

}  // namespace zelto::mandant
