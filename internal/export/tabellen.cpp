// The twelve audit tables of the export with their row sources, the cell
// formatters, the CSV text and the table description "index.xml" after the
// GDPdU description standard.
#include <cctype>
#include <cstdio>

#include "internal/basis/format.h"
#include "internal/basis/utf8.h"
#include "internal/export/intern.h"
#include "internal/rechnung/daten.h"

namespace zelto::datenexport {

namespace {

// Returns a view into the caller's text, which must outlive the result; text of nothing but
// whitespace gives an empty view. The cast to unsigned char is needed because std::isspace is
// undefined for negative values, which bytes of UTF-8 letters can be where char is signed.
std::string_view getrimmt(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Accepts ASCII digits without sign or blanks, and rejects the empty text. datumAus relies on this
// before std::stoi, which throws on text without a number and would accept a sign.
bool ziffern(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The three short builders set a column's kind, and the kind has two effects: csvDatei quotes text
// and leaves numbers and dates bare, and indexXML declares the matching type.
Spalte T(std::string name, std::string beschreibung = "") { return {std::move(name), std::move(beschreibung)}; }
// The number of places is a statement for index.xml alone; it does not round or pad the cells,
// which must already come with fitting text.
Spalte N(std::string name, std::string beschreibung = "", int stellen = 0) {
  return {std::move(name), std::move(beschreibung), Art::numerisch, stellen};
}
Spalte D(std::string name, std::string beschreibung = "") {
  return {std::move(name), std::move(beschreibung), Art::datum, 0};
}

// The "dateiname" of every element of a stored JSON list, joined; a list
// that does not read gives the empty cell.
std::string namenListe(const std::string& text, std::string_view trenner, bool nurTexte) {
  auto j = JsonLesen(text);
  if (!j || !j->is_array()) return "";
  std::string aus;
  bool erstes = true;
  for (const auto& e : *j) {
    std::string teil;
    // With nurTexte the elements themselves are the texts, as in a list of addresses; otherwise
    // each must be an object with a "dateiname" string. Elements of another shape are skipped and
    // leave no separator behind: [1,"x"] gives "x".
    if (nurTexte) {
      if (!e.is_string()) continue;
      teil = e.get<std::string>();
    } else {
      if (!e.is_object()) continue;
      auto n = e.find("dateiname");
      if (n == e.end() || !n->is_string()) continue;
      teil = n->get<std::string>();
    }
    // A flag and not a test for empty output, so that an empty first name still counts: ["","b"]
    // joined with ", " gives ", b".
    if (!erstes) aus += trenner;
    aus += teil;
    erstes = false;
  }
  return aus;
}

using Zeilenbilder = std::function<std::vector<std::string>(const store::Zeile&)>;

// Runs one query and lets `bilde` turn every result row into cells, in the order of the result.
// The callbacks read columns by position, so a change to a SELECT list must be matched in its
// callback. A failed query is passed on as an error and yields no partial table.
Ergebnis<Zeilen> abfragen(store::Abfrager& db, std::string_view sql, const Zeilenbilder& bilde) {
  auto r = db.Query(sql);
  if (!r) return Fehlschlag(r.error());
  Zeilen aus;
  aus.reserve(r->size());
  for (const auto& z : *r) aus.push_back(bilde(z));
  return aus;
}

// Releases with their invoice data, for the three tables read from it.
struct Freigabe {
  // Holds the columns by their position in the SELECT of freigaben: 0 to 8 are the release's own
  // fields, 9 is the JSON text that `daten` was read from, and 10 is the hash.
  store::Zeile zeile;
  rechnung::Daten daten;
};

// Data that cannot be read gives a default Daten instead of an error, so the release keeps its row
// in rechnungen.csv with the fields that come from database columns.
rechnung::Daten freigabeDaten(const std::string& text) {
  auto d = rechnung::DatenAusText(text);
  return d ? *d : rechnung::Daten{};
}

Ergebnis<std::vector<Freigabe>> freigaben(store::Abfrager& db) {
  auto r = db.Query(
      "SELECT id, vorgang_id, nr, zeitpunkt, aufgehoben, aufhebungsgrund, richtung, ausgabeart, zugferd_profil, "
      "daten, sha256 FROM freigabe ORDER BY id");
  if (!r) return Fehlschlag(r.error());
  std::vector<Freigabe> aus;
  aus.reserve(r->size());
  for (auto& z : *r) {
    // The JSON must be read before the row is moved into the result, since the move may leave `z`
    // without its text. The loop takes the rows by non-const reference for that move.
    auto d = freigabeDaten(z.Text(9));
    aus.push_back({std::move(z), std::move(d)});
  }
  return aus;
}

// The rows that each release gives, in release order.
template <class F>
Ergebnis<Zeilen> jeFreigabe(store::Abfrager& db, F zeilen) {
  // The callback gets the shared output and appends as many rows as the release gives: one for the
  // invoice head, one per item or per tax line, possibly none. Each call queries and parses the
  // releases anew, so the three tables do not depend on one another.
  auto f = freigaben(db);
  if (!f) return Fehlschlag(f.error());
  Zeilen aus;
  for (const auto& fr : *f) zeilen(fr, aus);
  return aus;
}

// A table's columns and the cells of its row source are matched by position alone. csvDatei fills
// missing cells with empty ones and ignores surplus ones, so a forgotten cell shows up as shifted
// content and not as an error. Insert a column in the column list, the SELECT and the callback
// together. Each foreign key names a table that stands earlier in the list.
std::vector<Tabelle> bauen() {
  std::vector<Tabelle> t;
  const std::string zeitpunkt = "Zeitpunkt (ISO 8601 mit Zeitzone)";
  const std::string trennung = "Dateinamen, durch | getrennt";

  // Discarded cases are included, as the query has no filter; the columns Verworfen and
  // VerworfenGrund mark them. The links to partner and file are described in the column texts, not
  // declared as foreign keys.
  t.push_back({"vorgaenge.csv", "Vorgaenge",
               "Vorgänge: je importierte Rechnung (Original) ein Vorgang mit aktuellem Stand", 1,
               {N("VorgangID", "Nummer des Vorgangs"),
                T("Richtung", "ausgang (eigene Rechnung), eingang (Lieferantenrechnung), offen"),
                T("Status", "importiert, entwurf, freigegeben, ausgegeben"),
                N("PartnerID", "Geschäftspartner (Partner.PartnerID)"), T("Partner", "Name des Geschäftspartners"),
                T("Rechnungsnummer"), D("Rechnungsdatum"), T("Dokumentart"), T("Waehrung", "ISO 4217"),
                N("Netto", "", 2), N("Steuer", "", 2), N("Brutto", "", 2), T("Kurz", "Kurzbeschreibung"),
                N("OriginalDateiID", "Datei des Originals (Dateien.DateiID)"),
                T("Original_SHA256", "Prüfsumme des Originals"), T("Angelegt", zeitpunkt), T("Geaendert", zeitpunkt),
                N("BezugVorgangID", "Berichtigter Vorgang bei Korrektur/Storno"), T("BezugArt", "korrektur, storno"),
                T("Verworfen", "Zeitpunkt des Verwerfens (leer = aktiv); Original bleibt archiviert"),
                T("VerworfenGrund")},
               {},
               [](store::Abfrager& db, const Zusatz&) {
                 // The left joins keep a case that has no partner or no archived original; its
                 // joined cells are then empty.
                 return abfragen(
                     db,
                     "SELECT v.id, v.richtung, v.status, v.partner_id, p.name, v.rechnungsnummer, v.rechnungsdatum, "
                     "v.dokumentart, v.waehrung, v.netto, v.steuer, v.brutto, v.kurz, v.original_id, a.sha256, "
                     "v.angelegt, v.geaendert, v.bezug_vorgang_id, v.bezug_art, v.verworfen, v.verworfen_grund "
                     "FROM vorgang v LEFT JOIN archiv_datei a ON a.id = v.original_id "
                     "LEFT JOIN partner p ON p.id = v.partner_id ORDER BY v.id",
                     [](const store::Zeile& z) -> std::vector<std::string> {
                       // Amounts are read as optional values, so that a missing one gives an empty
                       // cell and a zero gives "0,00". IDs go through ganz, where 0 means no
                       // reference and gives an empty cell.
                       return {ganz(z.Ganz(0)), z.Text(1), z.Text(2), ganz(z.Ganz(3)), z.Text(4), z.Text(5),
                               datumAus(z.Text(6)), z.Text(7), z.Text(8), betragAusCent(z.GanzOderNull(9)),
                               betragAusCent(z.GanzOderNull(10)), betragAusCent(z.GanzOderNull(11)), z.Text(12),
                               ganz(z.Ganz(13)), z.Text(14), z.Text(15), z.Text(16), ganz(z.Ganz(17)), z.Text(18),
                               z.Text(19), z.Text(20)};
                     });
               }});

  // A case can have several rows here, one per release, and a revoked release stays in the table
  // with its time and reason. The key is therefore the release and not the case.
  t.push_back(
      {"rechnungen.csv", "Rechnungen",
       "Freigegebene Datenstände (Freigaben) mit Rechnungskopf; aufgehobene Stände bleiben erhalten", 1,
       {N("FreigabeID"), N("VorgangID"), N("Stand", "Nummer der Freigabe im Vorgang"), T("Freigegeben", "Zeitpunkt"),
        T("Aufgehoben", "Zeitpunkt der Aufhebung (leer = gültig)"), T("Aufhebungsgrund"), T("Richtung"),
        T("Ausgabeart"), T("ZUGFeRDProfil"), T("Dokumentart"), T("Rechnungsnummer"), D("Rechnungsdatum"),
        D("Leistungsdatum"), D("LeistungBis"), T("Bezug", "Nummer der berichtigten bzw. vorausgehenden Rechnung"),
        T("Verkaeufer"), T("Verkaeufer_UStIdNr"), T("Verkaeufer_Steuernummer"), T("Kaeufer"), T("Kaeufer_UStIdNr"),
        T("Kundennummer"), T("Bestellnummer"), T("Kaeuferreferenz", "BT-10"), T("LeitwegID"), T("Waehrung"),
        N("Positionen", "Summe der Positionen netto", 2), N("Nachlaesse", "", 2), N("Netto", "", 2),
        N("Steuer", "", 2), N("Brutto", "", 2), N("Gezahlt", "", 2), N("Zahlbetrag", "", 2), D("Faellig"),
        T("IBAN"), T("SHA256", "Prüfsumme der Freigabe")},
       {{{"VorgangID"}, "Vorgaenge"}},
       [](store::Abfrager& db, const Zusatz&) {
         // The first nine cells and the last come from database columns, and those between them
         // from the parsed invoice data. The amounts in that data are decimal texts, hence
         // betragAusText and not betragAusCent.
         return jeFreigabe(db, [](const Freigabe& f, Zeilen& aus) {
           const auto& z = f.zeile;
           const auto& d = f.daten;
           const auto& s = d.summen;
           aus.push_back({ganz(z.Ganz(0)),
                          ganz(z.Ganz(1)),
                          ganz(z.Ganz(2)),
                          z.Text(3),
                          z.Text(4),
                          z.Text(5),
                          z.Text(6),
                          z.Text(7),
                          z.Text(8),
                          d.dokumentart,
                          d.nummer,
                          datumAus(d.datum),
                          datumAus(d.leistungsdatum),
                          datumAus(d.leistungBis),
                          d.bezug,
                          d.verkaeufer.name,
                          d.verkaeufer.ustIdNr,
                          d.verkaeufer.steuernummer,
                          d.kaeufer.name,
                          d.kaeufer.ustIdNr,
                          d.kundennummer,
                          d.bestellnummer,
                          d.kaeuferreferenz,
                          d.leitwegId,
                          d.waehrung,
                          betragAusText(s.positionen),
                          betragAusText(s.nachlaesse),
                          betragAusText(s.netto),
                          betragAusText(s.steuer),
                          betragAusText(s.brutto),
                          betragAusText(s.gezahlt),
                          betragAusText(s.zahlbetrag),
                          datumAus(d.zahlung.faellig),
                          d.zahlung.iban,
                          z.Text(10)});
         });
       }});

  // The key is the pair of release and running number. The item number printed on the document is
  // plain text from the invoice data and is not used as a key.
  t.push_back({"positionen.csv", "Positionen", "Rechnungspositionen je Freigabe", 2,
               {N("FreigabeID"), N("LfdNr", "Laufende Nummer"), T("PosNr", "Positionsnummer laut Beleg"),
                T("Artikel"), T("Beschreibung"), N("Menge", "", 4), T("Einheit"), N("Einzelpreis", "", 4),
                N("RabattProzent", "", 2), T("Steuerkategorie", "UNCL5305"), N("Steuersatz", "Prozent", 2),
                N("Netto", "", 2)},
               {{{"FreigabeID"}, "Rechnungen"}},
               [](store::Abfrager& db, const Zusatz&) {
                 return jeFreigabe(db, [](const Freigabe& f, Zeilen& aus) {
                   // The counter is local to one release, so it starts again for the next: two
                   // items of release 1 give 1;1 and 1;2, and the first item of release 2 gives
                   // 2;1. It is raised before use because ganz would turn a 0 into an empty key
                   // cell.
                   int64_t lfd = 0;
                   for (const auto& p : f.daten.positionen)
                     aus.push_back({ganz(f.zeile.Ganz(0)), ganz(++lfd), p.nr, p.artikel, p.beschreibung,
                                    betragAusText(p.menge), p.einheit, betragAusText(p.einzelpreis),
                                    betragAusText(p.rabattProzent), p.kategorie, betragAusText(p.steuersatz),
                                    betragAusText(p.netto)});
                 });
               }});

  // Keyed like the items, by release and a running number, so that two lines with the same
  // category and rate remain distinct.
  t.push_back({"steuern.csv", "Steuern", "Umsatzsteuer-Aufschlüsselung je Freigabe", 2,
               {N("FreigabeID"), N("LfdNr"), T("Kategorie", "UNCL5305"), N("Satz", "Prozent", 2),
                N("Basis", "", 2), N("Betrag", "", 2), T("Befreiungsgrund")},
               {{{"FreigabeID"}, "Rechnungen"}},
               [](store::Abfrager& db, const Zusatz&) {
                 return jeFreigabe(db, [](const Freigabe& f, Zeilen& aus) {
                   // Counts from 1 within the release, as for the items.
                   int64_t lfd = 0;
                   for (const auto& s : f.daten.steuern)
                     aus.push_back({ganz(f.zeile.Ganz(0)), ganz(++lfd), s.kategorie, betragAusText(s.satz),
                                    betragAusText(s.basis), betragAusText(s.betrag), s.befreiungsgrund});
                 });
               }});

  t.push_back({"partner.csv", "Partner", "Geschäftspartner (Kreditoren und Debitoren)", 1,
               {N("PartnerID"), T("Name"), T("Debitor", "ja/nein"), N("DebitorNr"), T("Kreditor", "ja/nein"),
                N("KreditorNr"), T("Strasse"), T("PLZ"), T("Ort"), T("Land", "ISO 3166-1"), T("UStIdNr"),
                T("Steuernummer"), T("WIdNr", "Wirtschafts-Identifikationsnummer"), T("LeitwegID"),
                T("Ansprechpartner"), T("Email"), T("Telefon"), T("Notiz"), T("Angelegt"), T("Geaendert"),
                N("Version")},
               {},
               [](store::Abfrager& db, const Zusatz&) {
                 return abfragen(
                     db,
                     "SELECT id, name, ist_debitor, debitor_nr, ist_kreditor, kreditor_nr, strasse, plz, ort, land, "
                     "ust_id, steuernummer, w_idnr, leitweg_id, ansprechpartner, email, telefon, notiz, angelegt, "
                     "geaendert, version FROM partner ORDER BY id",
                     [](const store::Zeile& z) -> std::vector<std::string> {
                       // The two flags become "ja" for any number other than 0. The account
                       // numbers go through ganz, so a partner that is no debtor has an empty
                       // DebitorNr and not a 0.
                       return {ganz(z.Ganz(0)), z.Text(1),  janein(z.Ganz(2) != 0), ganz(z.Ganz(3)),
                               janein(z.Ganz(4) != 0), ganz(z.Ganz(5)), z.Text(6), z.Text(7), z.Text(8), z.Text(9),
                               z.Text(10), z.Text(11), z.Text(12), z.Text(13), z.Text(14), z.Text(15), z.Text(16),
                               z.Text(17), z.Text(18), z.Text(19), ganz(z.Ganz(20))};
                     });
               }});

  // The running number is the key because one archived file can take several rows, for instance as
  // the original of one case and as an output of another.
  t.push_back({"dateien.csv", "Dateien",
               "Alle Dateien des Exports (Originale, erzeugte Dateien, Duplikate, gesendete E-Mails) mit Pfad und "
               "Prüfsumme",
               1,
               {N("LfdNr"), N("DateiID", "Nummer im Archiv"), N("VorgangID"),
                T("Verwendung", "original, ausgabe, duplikat, versand, ohne_vorgang"), T("Name", "Dateiname"),
                T("Pfad", "Pfad im Export"), N("Groesse", "Bytes"), T("SHA256"),
                T("Aufgenommen", "Zeitpunkt der Archivierung"),
                T("Pruefung", "ok, abweichend (Prüfsumme stimmt nicht), fehlt")},
               {{{"VorgangID"}, "Vorgaenge"}},
               [](store::Abfrager&, const Zusatz& zusatz) -> Ergebnis<Zeilen> {
                 Zeilen aus;
                 int64_t lfd = 0;
                 // The size is written with std::to_string so that 0 bytes remains visible, while
                 // a file of no case has the case ID 0 and gets an empty cell. Missing files keep
                 // their row, with the finding in the last column.
                 for (const auto& d : zusatz)
                   aus.push_back({ganz(++lfd), ganz(d.dateiID), ganz(d.vorgangID), d.verwendung, d.name, d.pfad,
                                  std::to_string(d.groesse), d.sha256, d.aufgenommen, d.pruefung});
                 return aus;
               }});

  t.push_back({"ausgaben.csv", "Ausgaben", "Erzeugte E-Rechnungen (ZUGFeRD-PDF, XRechnung, Verarbeitungskopien)", 1,
               {N("AusgabeID"), N("VorgangID"), N("FreigabeID"), T("Zeitpunkt"), T("Art"), T("Profil"),
                T("Darstellung", "original, seitenbild"), T("Dateiname"), N("DateiID"), T("SHA256"),
                T("Programmversion")},
               {{{"VorgangID"}, "Vorgaenge"}, {{"FreigabeID"}, "Rechnungen"}},
               [](store::Abfrager& db, const Zusatz&) {
                 // The left join keeps an output whose archive record is not found; its SHA256
                 // cell is then empty.
                 return abfragen(db,
                                 "SELECT a.id, a.vorgang_id, a.freigabe_id, a.zeitpunkt, a.art, a.profil, "
                                 "a.darstellung, a.dateiname, a.datei_id, d.sha256, a.programmversion FROM ausgabe a "
                                 "LEFT JOIN archiv_datei d ON d.id = a.datei_id ORDER BY a.id",
                                 [](const store::Zeile& z) -> std::vector<std::string> {
                                   return {ganz(z.Ganz(0)), ganz(z.Ganz(1)), ganz(z.Ganz(2)), z.Text(3), z.Text(4),
                                           z.Text(5), z.Text(6), z.Text(7), ganz(z.Ganz(8)), z.Text(9), z.Text(10)};
                                 });
               }});

  t.push_back({"ausfertigungen.csv", "Ausfertigungen",
               "Duplikat-Ausfertigungen (DUPLIKAT n); das Original ist Nr. 0 und steht unter Ausgaben", 1,
               {N("AusfertigungID"), N("VorgangID"), N("FreigabeID"), N("Nr", "Duplikatnummer"), T("Zeitpunkt"),
                T("Dateien", trennung), T("Programmversion")},
               {{{"VorgangID"}, "Vorgaenge"}, {{"FreigabeID"}, "Rechnungen"}},
               [](store::Abfrager& db, const Zusatz&) {
                 return abfragen(db,
                                 "SELECT id, vorgang_id, freigabe_id, nr, zeitpunkt, dateien, programmversion FROM "
                                 "ausfertigung ORDER BY id",
                                 [](const store::Zeile& z) -> std::vector<std::string> {
                                   // The stored file list is a JSON array of objects, of which the
                                   // table shows just the names, joined with " | ".
                                   return {ganz(z.Ganz(0)), ganz(z.Ganz(1)), ganz(z.Ganz(2)), ganz(z.Ganz(3)),
                                           z.Text(4), namenListe(z.Text(5), " | ", false), z.Text(6)};
                                 });
               }});

  t.push_back({"uebergaben.csv", "Uebergaben",
               "Übergaben an den Kunden (E-Mail aus Zelto oder vom Anwender vermerkt)", 1,
               {N("UebergabeID"), N("VorgangID"), N("FreigabeID"), N("Ausfertigung", "0 = Original, n = Duplikat n"),
                T("Zeitpunkt"), T("Weg", "email, post, mailprogramm, persoenlich, portal, sonstiges"), N("VersandID"),
                T("Notiz")},
               {{{"VorgangID"}, "Vorgaenge"}, {{"FreigabeID"}, "Rechnungen"}},
               [](store::Abfrager& db, const Zusatz&) {
                 return abfragen(db,
                                 "SELECT id, vorgang_id, freigabe_id, ausfertigung_nr, zeitpunkt, weg, versand_id, "
                                 "notiz FROM uebergabe ORDER BY id",
                                 [](const store::Zeile& z) -> std::vector<std::string> {
                                   // The copy number is written with std::to_string because 0 has
                                   // a meaning here, the original, and ganz would blank it. A
                                   // handover without a dispatch gets an empty VersandID.
                                   return {ganz(z.Ganz(0)), ganz(z.Ganz(1)), ganz(z.Ganz(2)),
                                           std::to_string(z.Ganz(3)), z.Text(4), z.Text(5), ganz(z.Ganz(6)),
                                           z.Text(7)};
                                 });
               }});

  t.push_back({"versand.csv", "Versand",
               "E-Mail-Versände (SMTP) mit Ergebnis; die Nachricht selbst liegt als .eml unter belege", 1,
               {N("VersandID"), N("VorgangID"), T("Gestartet"), T("Abgeschlossen"), T("Status"), T("Absender"),
                T("An"), T("Cc"), T("Betreff"), T("Anlagen", trennung), T("MessageID"), T("Server"),
                T("Serverantwort"), T("Fehler"), T("Klaerung")},
               {{{"VorgangID"}, "Vorgaenge"}},
               [](store::Abfrager& db, const Zusatz&) {
                 return abfragen(db,
                                 "SELECT id, vorgang_id, gestartet, abgeschlossen, status, absender, an, cc, betreff, "
                                 "anlagen, message_id, server, server_antwort, fehler, klaerung FROM versand ORDER BY id",
                                 [](const store::Zeile& z) -> std::vector<std::string> {
                                   // Recipients and copies are arrays of plain strings and are
                                   // joined with a comma; attachments are arrays of objects and
                                   // are joined with a bar. A list that cannot be read leaves its
                                   // cell empty and does not stop the export.
                                   return {ganz(z.Ganz(0)), ganz(z.Ganz(1)), z.Text(2), z.Text(3), z.Text(4),
                                           z.Text(5), namenListe(z.Text(6), ", ", true),
                                           namenListe(z.Text(7), ", ", true), z.Text(8),
                                           namenListe(z.Text(9), " | ", false), z.Text(10), z.Text(11), z.Text(12),
                                           z.Text(13), z.Text(14)};
                                 });
               }});

  t.push_back({"pruefungen.csv", "Pruefungen", "Externe Prüfungen (Validator) je Dateistand", 1,
               {N("PruefungID"), N("VorgangID"), N("DateiID"), T("Dateiname"), T("SHA256", "geprüfter Dateistand"),
                T("Weg", "api, web"), T("Dienst"), T("Zeitpunkt"), T("Ergebnis", "gueltig, ungueltig, fehlgeschlagen"),
                T("Dokumenttyp"), N("Fehler"), N("Warnungen"), T("Meldung")},
               {{{"VorgangID"}, "Vorgaenge"}},
               [](store::Abfrager& db, const Zusatz&) {
                 return abfragen(db,
                                 "SELECT id, vorgang_id, datei_id, dateiname, datei_sha256, weg, dienst, zeitpunkt, "
                                 "status, dokumenttyp, fehler, warnungen, meldung FROM validierung ORDER BY id",
                                 [](const store::Zeile& z) -> std::vector<std::string> {
                                   // Error and warning counts keep their 0, since a check without
                                   // findings is a result and should not look like a missing
                                   // value.
                                   return {ganz(z.Ganz(0)), ganz(z.Ganz(1)), ganz(z.Ganz(2)), z.Text(3), z.Text(4),
                                           z.Text(5), z.Text(6), z.Text(7), z.Text(8), z.Text(9),
                                           std::to_string(z.Ganz(10)), std::to_string(z.Ganz(11)), z.Text(12)};
                                 });
               }});

  t.push_back({"protokoll.csv", "Protokoll", "Vollständiges Vorgangs- und Systemprotokoll mit Hash-Verkettung", 1,
               {N("ProtokollID"), T("Zeit", "ISO 8601 mit Zeitzone"), T("Aktion"),
                T("Objekt", "partner, vorgang, archiv, system"), N("ObjektID"), N("VorgangID"),
                T("Ergebnis", "ok, fehler, hinweis"), T("Details", "JSON"),
                T("VorherHash", "SHA-256 des vorigen Eintrags"), T("Hash", "SHA-256 dieses Eintrags")},
               {},
               [](store::Abfrager& db, const Zusatz&) {
                 // The order by ID lets a reader follow the chain row by row, comparing each
                 // VorherHash with the Hash of the entry before it.
                 return abfragen(db,
                                 "SELECT id, zeit, aktion, objekt, objekt_id, vorgang_id, ergebnis, details, "
                                 "vorher_hash, hash FROM protokoll ORDER BY id",
                                 [](const store::Zeile& z) -> std::vector<std::string> {
                                   return {ganz(z.Ganz(0)), z.Text(1), z.Text(2), z.Text(3), ganz(z.Ganz(4)),
                                           ganz(z.Ganz(5)), z.Text(6), z.Text(7), z.Text(8), z.Text(9)};
                                 });
               }});
  return t;
}

// Besides the markup characters, tab, LF and CR are written as references, because a parser may
// normalise the literal characters: a CR LF would be read as a single LF. Bytes of multi-byte
// UTF-8 characters match none of these cases and pass unchanged.
std::string xmlText(std::string_view s) {
  std::string aus;
  for (char c : s) {
    switch (c) {
      case '&': aus += "&amp;"; break;
      case '<': aus += "&lt;"; break;
      case '>': aus += "&gt;"; break;
      case '"': aus += "&quot;"; break;
      case '\'': aus += "&apos;"; break;
      case '\t': aus += "&#9;"; break;
      case '\n': aus += "&#10;"; break;
      case '\r': aus += "&#13;"; break;
      default: aus.push_back(c);
    }
  }
  return aus;
}

// Collects the document line by line in memory. zeile writes its text as it stands and is meant
// for markup, whereas element escapes its content; values from outside therefore have to go
// through element.
class Xml {
 public:
  // Each level indents by two spaces, and every line ends with CR LF.
  void zeile(int ebene, std::string_view text) {
    text_.append(static_cast<size_t>(ebene) * 2, ' ');
    text_ += text;
    text_ += "\r\n";
  }
  // The element name is inserted without escaping, so it must be a fixed, valid XML name.
  void element(int ebene, std::string_view name, std::string_view inhalt) {
    zeile(ebene, Format("<%s>%s</%s>", name, xmlText(inhalt), name));
  }
  std::string text_;
};

}  // namespace

const std::vector<Tabelle>& Tabellen() {
  // Built on the first call and kept until the program ends, so references to the tables stay
  // valid. C++ guarantees that the initialisation of a local static runs once, even with several
  // threads.
  static const std::vector<Tabelle> t = bauen();
  return t;
}

// For IDs and numbers where 0 stands for "none". Where 0 is a real value, the row sources call
// std::to_string instead.
std::string ganz(int64_t n) { return n == 0 ? "" : std::to_string(n); }

std::string janein(bool b) { return b ? "ja" : "nein"; }

std::string betragAusCent(std::optional<int64_t> cent) {
  if (!cent) return "";
  // Through unsigned, so that the smallest 64-bit number has an absolute value.
  uint64_t betrag = *cent < 0 ? 0 - static_cast<uint64_t>(*cent) : static_cast<uint64_t>(*cent);
  // The sign is printed apart from the number, as whole units alone would lose it: -5 cents gives
  // 0 units and 5 cents, hence "-0,05". The second part is padded to two digits, so 7 becomes
  // "0,07".
  return Format("%s%d,%02d", *cent < 0 ? "-" : "", betrag / 100, betrag % 100);
}

// Changes the first point into a comma and trims the ends; the digits stay as stored, without
// rounding or padding. Thus " 1.5000 " gives "1,5000", "19" stays "19", and an empty text stays
// empty.
std::string betragAusText(std::string_view text) {
  std::string s(getrimmt(text));
  if (size_t p = s.find('.'); p != std::string::npos) s[p] = ',';
  return s;
}

// Turns a date that starts as YYYY-MM-DD into DD.MM.YYYY and gives the empty text for anything
// else, so that a date column holds a real calendar date or nothing. The time and zone are cut off
// and not converted: "2026-11-18T23:30:00-05:00" remains 18.11.2026.
std::string datumAus(std::string_view text) {
  std::string_view s = getrimmt(text);
  // Must come first, because the lines below take substrings and index up to position 9.
  if (s.size() < 10) return "";
  std::string_view j = s.substr(0, 4), m = s.substr(5, 2), t = s.substr(8, 2);
  // The digit check also protects the std::stoi calls that follow, which throw on text without a
  // number.
  if (s[4] != '-' || s[7] != '-' || !ziffern(j) || !ziffern(m) || !ziffern(t)) return "";
  int jahr = std::stoi(std::string(j)), monat = std::stoi(std::string(m)), tag = std::stoi(std::string(t));
  // February stands here with 29 days; the last condition of the check below takes the 29th away
  // again in common years.
  static const int tage[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // By the Gregorian rule 2024 and 2000 are leap years, 1900 and 2025 are not.
  bool schalt = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
  // The month's range is tested before it is used as an index into the table; the order of the
  // conditions matters.
  if (monat < 1 || monat > 12 || tag < 1 || tag > tage[monat - 1] || (monat == 2 && tag == 29 && !schalt)) return "";
  // Reuses the original digits and not the numbers, which keeps leading zeros as in "05.03.2026".
  return Format("%s.%s.%s", t, m, j);
}

// Builds the whole file in memory: a header line, then one line per row, with the same separators
// and quotes that indexXML declares. Change both together. The header names are quoted without
// escaping, so a column name must not contain a quotation mark.
std::string csvDatei(const Zeilen& zeilen, const Tabelle& t) {
  // The UTF-8 byte order mark, by which programs such as Excel recognise the encoding.
  std::string aus = "\xEF\xBB\xBF";
  for (size_t i = 0; i < t.spalten.size(); ++i) {
    if (i) aus += ';';
    aus += '"' + t.spalten[i].name + '"';
  }
  aus += "\r\n";
  for (const auto& zeile : zeilen) {
    for (size_t i = 0; i < t.spalten.size(); ++i) {
      if (i) aus += ';';
      // The columns decide the width of a line: a row that is too short is filled with empty
      // cells, and surplus cells are not written.
      std::string_view zelle = i < zeile.size() ? std::string_view(zeile[i]) : std::string_view();
      // Numbers and dates are written bare. Their decimal comma does not clash, since the
      // separator is a semicolon.
      if (t.spalten[i].art != Art::alphanumerisch) {
        aus += zelle;
        continue;
      }
      aus += '"';
      for (size_t k = 0; k < zelle.size(); ++k) {
        char c = zelle[k];
        // Line breaks become spaces, so that one row is always one line of the file and the record
        // delimiter never occurs inside a cell. The LF after a CR is skipped to give one space for
        // the pair.
        if (c == '\r') {
          if (k + 1 < zelle.size() && zelle[k + 1] == '\n') ++k;
          aus += ' ';
        } else if (c == '\n') {
          aus += ' ';
        } else if (c == '"') {
          // A quotation mark within a quoted cell is doubled, the usual CSV escape.
          aus += "\"\"";
        } else {
          aus += c;
        }
      }
      aus += '"';
    }
    aus += "\r\n";
  }
  return aus;
}

// Describes the tables from the same list that csvDatei takes its columns from, which keeps names,
// order and types in step. The DTD prescribes the sequence of child elements, so the calls below
// must keep their order.
std::string indexXML(const std::string& datenlieferant, const std::string& mandant, const std::string& ort,
                     const std::string& programmversion, std::time_t zeit) {
  std::tm lokal{};
  // The time is shown in the machine's local zone; localtime_r fills the caller's structure and
  // shares no static buffer.
  localtime_r(&zeit, &lokal);
  char wann[32];
  std::strftime(wann, sizeof wann, "%d.%m.%Y %H:%M", &lokal);
  Xml x;
  x.zeile(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  x.zeile(0, Format("<!DOCTYPE DataSet SYSTEM \"%s\">", DTDName));
  x.zeile(0, "<DataSet>");
  x.element(1, "Version", "1.0");
  x.zeile(1, "<DataSupplier>");
  // The fallback applies to an empty name; one made of blanks is written as it is.
  x.element(2, "Name", datenlieferant.empty() ? mandant : datenlieferant);
  x.element(2, "Location", std::string(getrimmt(ort)));
  x.element(2, "Comment", Format("Datenexport Zelto %s vom %s (Mandant %s)", programmversion, wann, mandant));
  x.zeile(1, "</DataSupplier>");
  x.zeile(1, "<Media>");
  x.element(2, "Name", "Zelto-Export");
  for (const auto& t : Tabellen()) {
    x.zeile(2, "<Table>");
    x.element(3, "URL", t.datei);
    x.element(3, "Name", t.name);
    x.element(3, "Description", t.beschreibung);
    x.zeile(3, "<UTF8/>");
    x.element(3, "DecimalSymbol", ",");
    x.element(3, "DigitGroupingSymbol", ".");
    x.zeile(3, "<Range>");
    // The data starts in the second line, because the first holds the column names.
    x.element(4, "From", "2");
    x.zeile(3, "</Range>");
    x.zeile(3, "<VariableLength>");
    x.element(4, "ColumnDelimiter", ";");
    // Becomes "&#13;&#10;" through the escaping in element.
    x.element(4, "RecordDelimiter", "\r\n");
    x.element(4, "TextEncapsulator", "\"");
    for (size_t i = 0; i < t.spalten.size(); ++i) {
      const Spalte& s = t.spalten[i];
      // The first `schluessel` columns form the primary key, so key columns must stand at the
      // front of a table's list. With 2, as in Positionen, these are FreigabeID and LfdNr.
      const char* art = static_cast<int>(i) < t.schluessel ? "VariablePrimaryKey" : "VariableColumn";
      x.zeile(4, Format("<%s>", art));
      x.element(5, "Name", s.name);
      if (!s.beschreibung.empty()) x.element(5, "Description", s.beschreibung);
      switch (s.art) {
        case Art::numerisch:
          // A column without stated places, such as an ID, gets the bare element; one with 2 gets
          // an Accuracy of 2.
          x.zeile(5, s.stellen > 0 ? Format("<Numeric><Accuracy>%d</Accuracy></Numeric>", s.stellen) : "<Numeric/>");
          break;
        case Art::datum: x.zeile(5, "<Date><Format>DD.MM.YYYY</Format></Date>"); break;
        case Art::alphanumerisch: x.zeile(5, "<AlphaNumeric/>"); break;
      }
      x.zeile(4, Format("</%s>", art));
    }
    // Foreign keys follow after all columns of the table. Their target is the table's name, such
    // as "Vorgaenge", and not its file name.
    for (const auto& f : t.fremd) {
      x.zeile(4, "<ForeignKey>");
      for (const auto& n : f.spalten) x.element(5, "Name", n);
      x.element(5, "References", f.verweis);
      x.zeile(4, "</ForeignKey>");
    }
    x.zeile(3, "</VariableLength>");
    x.zeile(2, "</Table>");
  }
  x.zeile(1, "</Media>");
  x.zeile(0, "</DataSet>");
  return x.text_;
}

}  // namespace zelto::datenexport
