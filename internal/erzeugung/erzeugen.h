#pragma once
// The one way from a released invoice record to e-invoice XML: map to the
// EN 16931 model, write CII, read the written XML back with the e-invoice
// reader and compare the key figures with the record. Only XML that passed
// all three stages is handed out.
#include <memory>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/profil.h"
#include "internal/rechnung/daten.h"

namespace zelto::erzeugung {

// Every failure of the read-back check wraps this error; its text is followed
// by ": " and the detail.
inline const Fehler ErrGegenprobe = Fehler::Kennung("Gegenprobe der erzeugten XML fehlgeschlagen");

// A generated e-invoice: the XML bytes and the mapping's result (model, type
// code, notes for the user).
struct Erzeugnis {
  std::string XML;
  std::shared_ptr<erzeugung::Ergebnis> Ergebnis;
};

// Maps, writes and checks one record. Errors: the mapping's reasons
// (GruendeFehler, unchanged), "XML erzeugen: …" around the writer's error, or
// a failed read-back check (ErrGegenprobe).
zelto::Ergebnis<Erzeugnis> XMLMit(const Profil& profil, bool eingang, rechnung::Daten d);

// Reads the XML back and compares invoice number, date, totals, IBAN, tax
// lines and line amounts with the record; every difference is reported.
// `berichtigt`: the bases the mapping recomputed (Ergebnis::BerichtigteBasen),
// which the XML carries in place of the record's.
zelto::Ergebnis<void> Gegenprobe(std::string_view xml, const rechnung::Daten& d,
                                 const std::map<size_t, std::string>& berichtigt = {});

}  // namespace zelto::erzeugung
