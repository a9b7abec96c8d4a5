// The order of the export's parts, the JSON dump, the read-me and the manifest.
#include "internal/export/export.h"

#include <re2/re2.h>

#include <ctime>

#include "internal/basis/format.h"
#include "internal/basis/utf8.h"
#include "internal/export/intern.h"

#include "internal/basis/eingebettet.h"
namespace zelto::eingebettet {
const Dateien& gdpdu();
}

namespace zelto::datenexport {

namespace {

// Quotes a name as an SQL identifier, doubling quotes inside it: a"b becomes "a""b". Table names
// need this because a placeholder can stand only for a value, not for the table in FROM.
std::string bezeichner(std::string_view name) {
  std::string aus = "\"";
  for (char c : name) {
    if (c == '"') aus += '"';
    aus += c;
  }
  return aus + "\"";
}

// Maps a database value to JSON by its stored type. Text from a JSON column is embedded as
// structure, so that readers need not parse a string within the JSON; if it does not parse, it is
// kept as plain text and nothing is lost.
JsonSortiert wertAlsJson(const store::Wert& w, bool jsonSpalte) {
  if (std::holds_alternative<std::monostate>(w)) return nullptr;
  if (auto* i = std::get_if<int64_t>(&w)) return *i;
  if (auto* d = std::get_if<double>(&w)) return *d;
  if (auto* b = std::get_if<store::Blob>(&w)) return GueltigesUtf8(b->bytes);
  const auto& t = std::get<std::string>(w);
  if (jsonSpalte) {
    auto j = JsonSortiertLesen(t);
    if (j) return *j;
  }
  return t;
}

// Formats in the time zone of the machine. The result has to fit into 63 characters, as the buffer
// is not enlarged and the return value of strftime is not looked at.
std::string zeitText(std::time_t t, const char* muster) {
  std::tm lokal{};
  localtime_r(&t, &lokal);
  char puf[64];
  std::strftime(puf, sizeof puf, muster, &lokal);
  return puf;
}

}  // namespace

// No discrepancies appear as null rather than as an empty array, the same form the manifest uses.
Json ZuJson(const Resultat& r) {
  Json j{{"vorgaenge", r.vorgaenge}, {"belege", r.belege}, {"tabellen", r.tabellen}};
  j["abweichungen"] = r.abweichungen.empty() ? Json(nullptr) : Json(r.abweichungen);
  return j;
}

bool MitDTD() { return !DTD().empty(); }

// The view points into the embedded data and copies nothing. An absent entry gives an empty view,
// which is what MitDTD tests for.
std::string_view DTD() {
  const auto& d = eingebettet::gdpdu();
  if (auto it = d.find(DTDName); it != d.end()) return it->second;
  return {};
}

// Dumps each table into its own file under "daten/", taking tables and columns from the database
// itself, so a table added to the schema is exported without a change here.
Ergebnis<> jsonSchreiben(Schreiber& s, store::Abfrager& db) {
  // JSON columns are recognised by the json_valid check in the table's CREATE statement: "CHECK
  // (json_valid(daten))" marks the column daten. Only lower-case letters and underscores match; a
  // column named otherwise is exported as a plain string. Being static, the pattern is compiled
  // once.
  static const RE2 muster(R"(json_valid\(\s*([a-z_]+)\s*\))");
  auto tabellen = db.Query(
      "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  if (!tabellen) return Fehlschlag(tabellen.error());
  for (const auto& t : *tabellen) {
    std::string name = t.Text(0);
    std::set<std::string> jsonSpalten;
    std::string sql = t.Text(1);
    // A view into sql that each match moves forward, so several checks in one table are all found;
    // sql has to outlive it.
    re2::StringPiece rest(sql);
    std::string spalte;
    while (RE2::FindAndConsume(&rest, muster, &spalte)) jsonSpalten.insert(spalte);
    auto info = db.Query("SELECT name FROM pragma_table_info(?)", name);
    if (!info) return Fehlschlag(info.error());
    // The names come in the order of declaration and are paired with the values of SELECT * by
    // position.
    std::vector<std::string> spalten;
    for (const auto& z : *info) spalten.push_back(z.Text(0));
    // A table without rowid has no order of its own; it is read as it comes.
    auto zeilen = db.Query("SELECT * FROM " + bezeichner(name) + " ORDER BY rowid");
    // Any failure of the ordered query leads here, so a real database error shows up only when the
    // plain query fails as well.
    if (!zeilen) zeilen = db.Query("SELECT * FROM " + bezeichner(name));
    if (!zeilen) return Fehlschlag(zeilen.error());
    JsonSortiert liste = JsonSortiert::array();
    for (const auto& z : *zeilen) {
      JsonSortiert o = JsonSortiert::object();
      for (size_t i = 0; i < std::min(spalten.size(), z.Anzahl()); ++i)
        o[spalten[i]] = wertAlsJson(z[i], jsonSpalten.count(spalten[i]) > 0);
      liste.push_back(std::move(o));
    }
    std::string text;
    // Serialising throws when a string is not valid UTF-8, which text columns may contain since
    // wertAlsJson passes them on unchecked. The exception becomes an ordinary error naming the
    // table.
    try {
      text = liste.dump(2);
    } catch (const std::exception& e) {
      return Fehlschlag(Fehlerf("export: daten/%s.json: %s", name, e.what()));
    }
    if (auto b = s.bytes("daten/" + name + ".json", text); !b) return b;
  }
  return {};
}

// Builds the text from a list of lines joined with CR LF. It reads the counts and discrepancies
// from r, so it may be called only once these are filled in.
std::string liesmich(const Resultat& r, const Angaben& a, std::time_t zeit) {
  std::vector<std::string> z;
  z.push_back("Zelto – vollständiger Datenexport");
  z.push_back(std::string(34, '='));
  z.push_back("");
  z.push_back(Format("Mandant:          %s", a.mandant));
  z.push_back(Format("Erstellt:         %s", zeitText(zeit, "%d.%m.%Y %H:%M:%S (%Z)")));
  z.push_back(Format("Programmversion:  %s (Datenbankschema %d)", a.programmversion, a.schemaversion));
  z.push_back(Format("Vorgänge:         %d", r.vorgaenge));
  z.push_back(Format("Belege (Dateien): %d", r.belege));
  z.push_back("");
  z.push_back("INHALT");
  for (const char* s : {
           "  belege/        Ein Ordner je Vorgang, benannt wie \"V00001_Rechnungsnummer\": das",
           "                 unveränderte Original, die erzeugten E-Rechnungen (Hybrid-PDF,",
           "                 XRechnung), Duplikate und die gesendeten E-Mails als .eml.",
           "                 Zuordnung und Prüfsummen stehen in tabellen/dateien.csv.",
           "  tabellen/      Vorgänge, freigegebene Rechnungsdaten, Positionen, Steuern,",
           "                 Partner, Dateien, Ausgaben, Ausfertigungen, Übergaben, Versand,",
           "                 Prüfungen und Protokoll als CSV, beschrieben durch index.xml",
           "                 nach dem GDPdU-Beschreibungsstandard für die Datenträger-",
           "                 überlassung an die Betriebsprüfung.",
       })
    z.push_back(s);
  z.push_back(Format("                 Die DTD des Standards (%s) liegt bei.", DTDName));
  for (const char* s : {
           "  daten/         Alle Tabellen der Datenbank vollständig als JSON, auch jede",
           "                 Freigabe, jeder Erkennungslauf und jede Einstellung.",
           "  manifest.json  Größe und SHA-256-Prüfsumme jeder Datei dieses Exports.",
           "",
           "FORMATE",
           "CSV-Dateien: UTF-8 mit Byte-Order-Mark, Semikolon als Trennzeichen, Zeilenende CR LF,",
           "Texte in Anführungszeichen, erste Zeile mit den Spaltennamen. Dezimalkomma, Datum TT.MM.JJJJ,",
           "Zeitpunkte nach ISO 8601 mit Zeitzone, Beträge wie freigegeben (Korrekturen und Stornos negativ).",
           "",
           "EXPORT ODER SICHERUNG?",
           "Dieser Export ist nicht verschlüsselt und für Menschen und andere Programme lesbar",
           "(Steuerberatung, Betriebsprüfung, Wechsel der Software). Bitte geschützt aufbewahren.",
           "Zum Wiederherstellen von Daten in Zelto dient nur die verschlüsselte Datensicherung",
           "(Dateiendung \".zelto-sicherung\").",
           "",
           "Passwörter und API-Schlüssel sind nicht enthalten: Sie liegen nur im Schlüsselbund",
           "(Secret Service) des jeweiligen Rechners.",
       })
    z.push_back(s);
  // The section appears only when there is something to report. Inside the loop, a is the message
  // and hides the parameter of the same name.
  if (!r.abweichungen.empty()) {
    z.push_back("");
    z.push_back("ACHTUNG – ABWEICHUNGEN IM ARCHIV");
    for (const auto& a : r.abweichungen) z.push_back("  - " + a);
  }
  std::string aus;
  for (const auto& zeile : z) aus += zeile + "\r\n";
  return aus;
}

// The order of the steps matters: the documents come first because they fill zusatz, which the
// table queries take, and the counts for the read-me; the manifest comes last because it lists
// what was written before it. The first error ends the export, and the target may then already
// hold part of the ZIP.
Ergebnis<Resultat> Schreiben(sicherung::Senke& ziel, store::Abfrager& db, const Angaben& angaben) {
  // One instant serves the writer, the index, the read-me and the manifest, so their times agree;
  // a time given in angaben replaces the clock.
  zeit::Zeitpunkt jetzt = angaben.zeit ? *angaben.zeit : zeit::Jetzt();
  std::time_t t = std::chrono::system_clock::to_time_t(jetzt);
  Resultat r;
  Schreiber s(ziel, t);
  if (auto o = s.Oeffnen(); !o) return Fehlschlag(o.error());

  Zusatz zusatz;
  auto belege = belegeSchreiben(s, zusatz, db, angaben.archivOrdner);
  if (!belege) return Fehlschlag(belege.error());
  r.belege = belege->belege;
  r.abweichungen = std::move(belege->abweichungen);

  auto anzahl = db.QueryRow("SELECT count(*) FROM vorgang");
  if (!anzahl) return Fehlschlag(anzahl.error());
  r.vorgaenge = *anzahl ? (*anzahl)->Ganz(0) : 0;

  for (const auto& tab : Tabellen()) {
    auto zeilen = tab.abfrage(db, zusatz);
    if (!zeilen) return Fehlschlag(Fehlerf("Export %s: %w", tab.datei, zeilen.error()));
    if (auto b = s.bytes("tabellen/" + tab.datei, csvDatei(*zeilen, tab)); !b) return Fehlschlag(b.error());
    // Counts the CSV tables only, not the index, the DTD or the JSON files.
    ++r.tabellen;
  }
  std::string index = indexXML(angaben.datenlieferant, angaben.mandant, angaben.ort, angaben.programmversion, t);
  if (auto b = s.bytes("tabellen/index.xml", index); !b) return Fehlschlag(b.error());
  if (auto b = s.bytes(std::string("tabellen/") + DTDName, DTD()); !b) return Fehlschlag(b.error());

  if (auto j = jsonSchreiben(s, db); !j) return Fehlschlag(j.error());
  if (auto b = s.bytes("LIESMICH.txt", liesmich(r, angaben, t)); !b) return Fehlschlag(b.error());

  Json m{{"format", 1},
         {"erstellt", zeit::RFC3339(jetzt)},
         {"programm", "Zelto"},
         {"programmversion", angaben.programmversion},
         {"schemaversion", angaben.schemaversion},
         {"mandant", angaben.mandant},
         {"vorgaenge", r.vorgaenge},
         {"belege", r.belege}};
  m["abweichungen"] = r.abweichungen.empty() ? Json(nullptr) : Json(r.abweichungen);
  Json dateien = Json::array();
  // Taken after the read-me is written, so that its size and checksum are listed too.
  for (const auto& d : s.Dateien()) dateien.push_back(Json{{"pfad", d.pfad}, {"groesse", d.groesse}, {"sha256", d.sha256}});
  m["dateien"] = std::move(dateien);
  std::string manifest;
  try {
    manifest = m.dump(2);
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("export: manifest.json: %s", e.what()));
  }
  // The manifest cannot contain its own checksum, so it is written after the list is complete and
  // does not appear in it.
  if (auto b = s.ungelistet("manifest.json", manifest); !b) return Fehlschlag(b.error());
  // Closing can still fail, so the result is returned only after it has succeeded.
  if (auto c = s.Schliessen(); !c) return Fehlschlag(c.error());
  return r;
}

}  // namespace zelto::datenexport
