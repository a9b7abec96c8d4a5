#pragma once
// The practice documents and the ten guided exercises of the practice
// environment. The documents are PDF files built into the program; a case
// belongs to one exactly when its original file has the document's digest,
// whatever name it was imported under. Progress is never stored: every call
// of Uebungen asks the practice database what the user has actually done, so
// a reset (an empty database) sets every sub-goal back to open. The tables
// are fixed after start and read without locks.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/eingebettet.h"
#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/store/db.h"

namespace zelto::uebung {

// A practice document: file name, title and the SHA-256 of its bytes.
struct Beleg {
  std::string Schluessel;  // "U1" … "U8" (there is no U7)
  std::string Datei;
  std::string Titel;
  std::string_view Inhalt;  // the embedded bytes
  std::string SHA256;       // lower-case hex, computed once
};

// The documents in key order. A document missing from the program is a
// defect of the build: BelegePruefen names it, and start-up stops.
const std::vector<Beleg>& Belege();
Ergebnis<> BelegePruefen();
// The same over any set of embedded files (tests give an incomplete one).
struct Belegtabelle {
  std::vector<Beleg> belege;
  std::string fehlt;  // file name of the first missing document
};
Belegtabelle BelegeAus(const eingebettet::Dateien& dateien);

// File name and content of a practice document; any other key: "Übungsbeleg
// unbekannt".
struct Belegdaten {
  std::string Datei;
  std::string_view Inhalt;
};
Ergebnis<Belegdaten> BelegDaten(std::string_view schluessel);
// The digest of a document ("" for an unknown key).
std::string BelegSHA256(std::string_view schluessel);

struct Teilziel {
  std::string Text;
  bool Erreicht = false;
};

// One exercise with its progress (the static fields alone without database).
struct Stand {
  int Nr = 0;
  std::string Titel, Ziel;
  std::vector<std::string> Belege;  // document keys; empty: none (JSON null)
  std::vector<std::string> Schritte;
  std::string Erklaerung, Hilfe, Aktion;
  std::vector<std::string> BelegTitel;
  std::map<std::string, int64_t> Vorgaenge;  // document key -> case id
  std::vector<Teilziel> Teilziele;
  bool Erledigt = false;
};
Json ZuJson(const Stand& s);

// Every exercise in order. With `db` null only the static fields and the
// document titles are filled. Probe failures read as open sub-goals.
std::vector<Stand> Uebungen(store::Abfrager* db);

}  // namespace zelto::uebung
