// Validation records: which files of a case may be checked, handing out a
// checkable file after a checksum test, and the immutable result records.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/vorgang/intern.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

namespace {

// scanValidierung reads these columns by position, so one added in the middle shifts the indexes
// after it. The text stops before FROM so that ValidierungLaden can append antwort as the 20th
// column. A NULL ausgabe_id reads as 0: the file is not an output.
const char* const SpaltenValidierung =
    "SELECT id, vorgang_id, datei_id, COALESCE(ausgabe_id, 0), datei_sha256, dateiname, weg, dienst, zeitpunkt, "
    "status, dokumenttyp, engine, fehler, warnungen, http_status, erreicht, fehlerart, meldung, programmversion";

// `mitAntwort` may be true only for a row whose query appended antwort at index 19; the list
// queries leave it out, so their records carry an empty Antwort.
Validierung scanValidierung(const store::Zeile& r, bool mitAntwort) {
  Validierung v;
  v.ID = r.Ganz(0);
  v.VorgangID = r.Ganz(1);
  v.DateiID = r.Ganz(2);
  v.AusgabeID = r.Ganz(3);
  v.SHA256 = r.Text(4);
  v.Dateiname = r.Text(5);
  v.Weg = r.Text(6);
  v.Dienst = r.Text(7);
  v.Zeitpunkt = r.Text(8);
  v.Status = r.Text(9);
  v.Dokumenttyp = r.Text(10);
  v.Engine = r.Text(11);
  v.Fehler = r.Ganz(12);
  v.Warnungen = r.Ganz(13);
  v.HTTPStatus = r.Ganz(14);
  v.Erreicht = r.Ganz(15) == 1;
  v.Fehlerart = r.Text(16);
  v.Meldung = r.Text(17);
  v.Programmversion = r.Text(18);
  if (mitAntwort) v.Antwort = r.Text(19);
  return v;
}

}  // namespace

// Each byte becomes two lowercase digits, high half first: 0xAF gives "af", and the 32 bytes of a
// SHA-256 give 64 characters. The case of the letters matters, since Pruefdatei compares the text
// exactly with the stored checksum.
std::string sha256Hex(std::string_view daten) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(daten.data(), daten.size(), md, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < n; ++i) {
    s += hex[md[i] >> 4];
    s += hex[md[i] & 15];
  }
  return s;
}

// Binary mode keeps line ends untranslated, which would change the checksum. An empty file comes
// back as empty text, not as an error: copying nothing marks `s` as failed, while the test looks
// at `ein`.
Ergebnis<std::string> dateiLesen(const std::filesystem::path& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  if (!ein) return Fehlschlag(Fehlerf("Archivdatei %s nicht lesbar", pfad.string()));
  std::stringstream s;
  s << ein.rdbuf();
  if (ein.bad()) return Fehlschlag(Fehlerf("Archivdatei %s nicht lesbar", pfad.string()));
  return s.str();
}

Json ZuJson(const Validierung& v) {
  Json j{{"id", v.ID}, {"vorgangId", v.VorgangID}, {"dateiId", v.DateiID}};
  if (v.AusgabeID != 0) j["ausgabeId"] = v.AusgabeID;
  j["sha256"] = v.SHA256;
  j["dateiname"] = v.Dateiname;
  j["weg"] = v.Weg;
  j["dienst"] = v.Dienst;
  j["zeitpunkt"] = v.Zeitpunkt;
  j["status"] = v.Status;
  j["dokumenttyp"] = v.Dokumenttyp;
  j["engine"] = v.Engine;
  j["fehler"] = v.Fehler;
  j["warnungen"] = v.Warnungen;
  j["httpStatus"] = v.HTTPStatus;
  j["erreicht"] = v.Erreicht;
  if (!v.Fehlerart.empty()) j["fehlerart"] = v.Fehlerart;
  if (!v.Meldung.empty()) j["meldung"] = v.Meldung;
  if (!v.Antwort.empty()) j["antwort"] = v.Antwort;
  j["programmversion"] = v.Programmversion;
  return j;
}

Json ZuJson(const Pruefdatei& p) {
  Json j{{"datei", archiv::ZuJson(p.Datei)}};
  if (p.AusgabeID != 0) j["ausgabeId"] = p.AusgabeID;
  j["art"] = p.Art;
  j["name"] = p.Name;
  if (p.Letzte) j["letzte"] = ZuJson(*p.Letzte);
  return j;
}

// Lists the original first, then the outputs of the current release. Laden runs before the rest so
// that an unknown case ends in its error; it also tests DB for the direct query below.
Ergebnis<std::vector<vorgang::Pruefdatei>> Dienst::PruefbareDateien(int64_t id) const {
  // 1.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  // 2.–3.
  auto q = DB->QueryRow("SELECT quelle FROM erkennung WHERE vorgang_id = ? ORDER BY id DESC LIMIT 1", id);
  if (!q) return Fehlschlag(q.error());
  std::vector<vorgang::Pruefdatei> l;
  // Only the newest recognition run counts: if an older run had the source "xml" and the newest
  // has another, the original is not listed. Without a run it is left out as well.
  if (*q && (**q).Text(0) == "xml") l.push_back({v->Original, 0, "original", v->Original.Originalname, {}});
  // 4.
  auto aktuell = AktuelleAusgaben(id);
  if (!aktuell) return Fehlschlag(aktuell.error());
  for (auto& a : *aktuell) l.push_back({std::move(a.Datei), a.ID, a.Art, a.Dateiname, {}});
  // 5.
  for (auto& p : l) {
    // The lookup goes by checksum, not by file id, so entries of the case with the same bytes
    // share their latest result.
    auto letzte = letzteValidierung(id, p.Datei.SHA256);
    if (!letzte) return Fehlschlag(letzte.error());
    p.Letzte = std::move(*letzte);
  }
  return l;
}

// Searches the list of PruefbareDateien instead of loading by id, so an id from another case gets
// the refusal at the end.
Ergebnis<std::pair<vorgang::Pruefdatei, std::string>> Dienst::Pruefdatei(int64_t id, int64_t dateiId) const {
  auto l = PruefbareDateien(id);
  if (!l) return Fehlschlag(l.error());
  for (auto& p : *l) {
    if (p.Datei.ID != dateiId) continue;
    // Read straight from its place: the checksum test below is the one that
    // must speak when the file changed on disk.
    auto inhalt = dateiLesen(Archiv->Pfad(p.Datei));
    if (!inhalt) return Fehlschlag(inhalt.error());
    // The hash covers the very bytes that are returned, so a change on disk after the read cannot
    // come between test and use.
    if (sha256Hex(*inhalt) != p.Datei.SHA256)
      return Fehlschlag(
          Fehler("Die archivierte Datei stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen."));
    return std::pair{std::move(p), std::move(*inhalt)};
  }
  return Fehlschlag(Fehler("Diese Datei gehört nicht zum Vorgang oder ist nicht prüfbar."));
}

Ergebnis<Validierung> Dienst::ValidierungSpeichern(Validierung v) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 1.
  zeit::Zeitpunkt t = jetztZeit();
  // A given time is parsed into `t` so that the log is written with the same instant as the
  // record. Text that cannot be parsed is stored as it stands, and `t` keeps the current time.
  if (v.Zeitpunkt.empty()) v.Zeitpunkt = zeit::RFC3339(t);
  else if (auto gelesen = zeit::RFC3339Lesen(v.Zeitpunkt)) t = *gelesen;
  // 2.–3.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  // Output id 0 is bound as an empty Wert, the counterpart of the COALESCE on reading.
  auto ein = (*tx)->Exec(
      "INSERT INTO validierung (vorgang_id, datei_id, ausgabe_id, datei_sha256, dateiname, weg, dienst, zeitpunkt, "
      "status, dokumenttyp, engine, fehler, warnungen, http_status, erreicht, fehlerart, meldung, antwort, "
      "programmversion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      v.VorgangID, v.DateiID, v.AusgabeID == 0 ? store::Wert{} : store::Wert{v.AusgabeID}, v.SHA256, v.Dateiname,
      v.Weg, v.Dienst, v.Zeitpunkt, v.Status, v.Dokumenttyp, v.Engine, v.Fehler, v.Warnungen, v.HTTPStatus,
      int64_t{v.Erreicht ? 1 : 0}, v.Fehlerart, v.Meldung, v.Antwort, v.Programmversion);
  if (!ein) return Fehlschlag(ein.error());
  v.ID = ein->letzteId;
  // 4. The raw answer and the message stay out of the log.
  protokoll::Eintrag e;
  e.Zeit = v.Zeitpunkt;
  e.Aktion = "validierung";
  e.Objekt = "vorgang";
  e.ObjektID = v.VorgangID;
  e.VorgangID = v.VorgangID;
  // Only the status "fehlgeschlagen" logs as "fehler". A check that found 3 errors under another
  // status logs as "ok", with the 3 in the details.
  e.Ergebnis = v.Status == "fehlgeschlagen" ? "fehler" : "ok";
  e.Details = JsonSortiert{{"validierung", v.ID}, {"datei", v.Dateiname}, {"sha256", v.SHA256},
                           {"weg", v.Weg},        {"dienst", v.Dienst},  {"status", v.Status},
                           {"fehler", v.Fehler},  {"warnungen", v.Warnungen}};
  if (!v.Engine.empty()) e.Details["engine"] = v.Engine;
  if (!v.Fehlerart.empty()) {
    e.Details["fehlerart"] = v.Fehlerart;
    e.Details["httpStatus"] = v.HTTPStatus;
  }
  if (auto a = protokoll::Schreiben(**tx, t, std::move(e)); !a) return Fehlschlag(a.error());
  // 5.
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  return v;
}

Ergebnis<std::vector<Validierung>> Dienst::Validierungen(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto z = DB->Query(std::string(SpaltenValidierung) + " FROM validierung WHERE vorgang_id = ? ORDER BY id DESC", id);
  if (!z) return Fehlschlag(z.error());
  std::vector<Validierung> l;
  for (const auto& r : *z) l.push_back(scanValidierung(r, false));
  return l;
}

Ergebnis<Validierung> Dienst::ValidierungLaden(int64_t id, int64_t validierungId) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // Both ids must match, so a record of another case reads as not found.
  auto z = DB->QueryRow(std::string(SpaltenValidierung) + ", antwort FROM validierung WHERE id = ? AND vorgang_id = ?",
                        validierungId, id);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(Fehler("Prüfergebnis nicht gefunden"));
  return scanValidierung(**z, true);
}

Ergebnis<std::optional<Validierung>> Dienst::letzteValidierung(int64_t id, const std::string& sha256) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto z = DB->QueryRow(std::string(SpaltenValidierung) +
                            " FROM validierung WHERE vorgang_id = ? AND datei_sha256 = ? ORDER BY id DESC LIMIT 1",
                        id, sha256);
  if (!z) return Fehlschlag(z.error());
  // No record yet is a success with an empty optional; PruefbareDateien then leaves Letzte unset.
  if (!*z) return std::optional<Validierung>{};
  return std::optional<Validierung>{scanValidierung(**z, false)};
}

Ergebnis<int64_t> Dienst::APIPruefungenSeit(zeit::Zeitpunkt seit) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto z = DB->Query("SELECT zeitpunkt FROM validierung WHERE weg = 'api' AND erreicht = 1");
  if (!z) return Fehlschlag(z.error());
  int64_t n = 0;
  for (const auto& r : *z) {
    // Times are compared as instants, not as text, because offsets may differ: 00:30+02:00 is
    // 22:30 UTC of the day before and so precedes 23:00Z of that day, though its text sorts later.
    // A time that cannot be read is not counted; one equal to `seit` is.
    auto t = zeit::RFC3339Lesen(r.Text(0));
    if (t && *t >= seit) ++n;
  }
  return n;
}

}  // namespace zelto::vorgang
