// Issued copies: the issuance state of a case, the copy to hand over next,
// issuing a stamped duplicate, and reading a copy's file with its checksum
// tested. Stamping and signing happen before the transaction, so the single
// connection is held only for the intake, the row and the audit entry.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "internal/basis/format.h"
#include "internal/pdfa/pdfa.h"
#include "internal/signatur/signatur.h"
#include "internal/vorgang/intern.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

namespace {

// Conflict error of duplikatAusstellen: returned when the number is no longer the next one, when
// the insert hits a constraint, or when the new row cannot be found afterwards.
const Fehler& geaendert() {
  static const Fehler f("Die Ausfertigung hat sich inzwischen geändert – bitte die Ansicht aktualisieren");
  return f;
}
const Fehler& nurAusgegebene() {
  static const Fehler f("Ausfertigungen gibt es nur für ausgegebene Ausgangsrechnungen");
  return f;
}

// Starts from an explicit array, so an empty vector becomes [] and not null. The ZuJson overload
// follows from the element type.
template <class T>
Json liste(const std::vector<T>& l) {
  Json j = Json::array();
  for (const auto& e : l) j.push_back(ZuJson(e));
  return j;
}

// A file of a duplicate before its intake.
struct NeueDatei {
  // Points into the vector of current outputs held by duplikatAusstellen, which must stay alive
  // and unchanged until the transaction is done.
  const Ausgabe* ausgabe;
  std::string name;
  std::string inhalt;
};

}  // namespace

Json ZuJson(const Ausfertigungsdatei& d) {
  return Json{{"ausgabeId", d.AusgabeID}, {"art", d.Art}, {"dateiname", d.Dateiname}, {"datei", archiv::ZuJson(d.Datei)}};
}

Json ZuJson(const Ausfertigung& a) {
  Json j;
  // original() assigns no ID because the original has no row in ausfertigung; an ID of 0 is
  // therefore left out.
  if (a.ID != 0) j["id"] = a.ID;
  j["freigabeId"] = a.FreigabeID;
  j["nr"] = a.Nr;
  j["bezeichnung"] = a.Bezeichnung;
  j["zeitpunkt"] = a.Zeitpunkt;
  j["dateien"] = liste(a.Dateien);
  if (!a.Programmversion.empty()) j["programmversion"] = a.Programmversion;
  j["uebergeben"] = a.Uebergeben;
  return j;
}

Json ZuJson(const Ausfertigungsstand& s) {
  Json j{{"moeglich", s.Moeglich}};
  if (!s.Grund.empty()) j["grund"] = s.Grund;
  j["freigabeNr"] = s.FreigabeNr;
  j["uebergeben"] = s.Uebergeben;
  j["naechste"] = s.Naechste;
  j["naechsteText"] = s.NaechsteText;
  j["ausfertigungen"] = liste(s.Ausfertigungen);
  j["uebergaben"] = liste(s.Uebergaben);
  j["neueFassung"] = s.NeueFassung;
  j["korrektur"] = s.Korrektur;
  j["fruehere"] = liste(s.Fruehere);
  j["korrekturen"] = liste(s.Korrekturen);
  Json wege = Json::object();
  for (const auto& [k, t] : Wege()) wege[k] = t;
  j["wege"] = std::move(wege);
  return j;
}

// Puts the suffix before the last dot: "Rechnung.pdf" with number 2 becomes
// "Rechnung_Duplikat_2.pdf". A dot followed by a slash or backslash belongs to a directory, so
// "a.b/Rechnung" gets the suffix at its end.
std::string duplikatName(std::string_view name, int64_t nr) {
  std::string zusatz = Format("_Duplikat_%d", nr);
  size_t punkt = name.rfind('.');
  if (punkt == std::string_view::npos || name.find_first_of("/\\", punkt) != std::string_view::npos)
    return std::string(name) + zusatz;
  return std::string(name.substr(0, punkt)) + zusatz + std::string(name.substr(punkt));
}

// Parsing only validates the text; nothing is converted to another time zone.
// "2026-12-14T23:30:00-05:00" gives "14.12.2026", although it is already the 15th in UTC. Text
// that does not parse comes back unchanged.
std::string datumDeutsch(std::string_view rfc3339) {
  auto t = zeit::RFC3339Lesen(rfc3339);
  // The date in the text's own offset is its first ten characters.
  if (!t || rfc3339.size() < 10) return std::string(rfc3339);
  std::string_view d = rfc3339.substr(0, 10);
  return std::string(d.substr(8, 2)) + "." + std::string(d.substr(5, 2)) + "." + std::string(d.substr(0, 4));
}

// Falls back to "EN 16931" when the check result has no profile, a value that is not a string, or
// an empty one.
std::string fxProfil(const Ausgabe& a) {
  auto it = a.Pruefung.find("fxProfil");
  if (it != a.Pruefung.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  return "EN 16931";
}

// Builds the original from the current outputs instead of reading a row. Time and program version
// come from the first output and stay unset when there is none. Nr is not assigned here, so its
// default must be 0 for Naechste = 0 to find this entry.
Ausfertigung original(const Freigabe& f, const std::vector<Ausgabe>& aktuell) {
  Ausfertigung o;
  o.FreigabeID = f.ID;
  o.Bezeichnung = Bezeichnung(0);
  if (!aktuell.empty()) {
    o.Zeitpunkt = aktuell.front().Zeitpunkt;
    o.Programmversion = aktuell.front().Programmversion;
  }
  for (const auto& a : aktuell) o.Dateien.push_back({a.ID, a.Art, a.Dateiname, a.Datei});
  return o;
}

// Reads the issued duplicates of one release. The order by nr matters: AusfertigungsstandLaden
// takes the last element as the highest number. One unreadable row or file record fails the whole
// list, so no caller works with a partial one.
Ergebnis<std::vector<Ausfertigung>> Dienst::duplikate(store::Abfrager& a, int64_t freigabeId) const {
  auto zeilen = a.Query(
      "SELECT id, freigabe_id, nr, zeitpunkt, dateien, programmversion FROM ausfertigung WHERE freigabe_id = ? "
      "ORDER BY nr",
      freigabeId);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Ausfertigung> l;
  for (const auto& z : *zeilen) {
    Ausfertigung d;
    d.ID = z.Ganz(0);
    d.FreigabeID = z.Ganz(1);
    d.Nr = z.Ganz(2);
    d.Bezeichnung = Bezeichnung(d.Nr);
    d.Zeitpunkt = z.Text(3);
    d.Programmversion = z.Text(5);
    auto j = JsonLesen(z.Text(4), "vorgang: Ausfertigung: ");
    if (!j) return Fehlschlag(j.error());
    // at() and get() throw on a missing key or a wrong type; the catch below turns that into an
    // error naming the duplicate. The keys must match those duplikatAusstellen writes.
    try {
      for (const auto& v : *j) {
        Ausfertigungsdatei datei;
        datei.AusgabeID = v.at("ausgabeId").get<int64_t>();
        datei.Art = v.at("art").get<std::string>();
        datei.Dateiname = v.at("dateiname").get<std::string>();
        auto geladen = Archiv->Laden(a, v.at("dateiId").get<int64_t>());
        if (!geladen) return Fehlschlag(geladen.error());
        datei.Datei = std::move(*geladen);
        d.Dateien.push_back(std::move(datei));
      }
    } catch (const std::exception& e) {
      return Fehlschlag(Fehlerf("vorgang: Ausfertigung %d: %s", d.Nr, e.what()));
    }
    l.push_back(std::move(d));
  }
  return l;
}

// Collects corrections, handovers and earlier outputs first, so they are filled in even when no
// copy can be issued. That case is a successful result with a Grund, not an error. Naechste is
// only a proposal: duplikatAusstellen checks the number again inside its transaction.
Ergebnis<Ausfertigungsstand> Dienst::AusfertigungsstandLaden(int64_t id) const {
  if (!DB || !Archiv) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  Ausfertigungsstand s;
  // 1.–5.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  auto k = korrekturen(*DB, id);
  if (!k) return Fehlschlag(k.error());
  s.Korrekturen = std::move(*k);
  auto u = uebergaben(*DB, id);
  if (!u) return Fehlschlag(u.error());
  s.Uebergaben = std::move(*u);
  auto f = freigabeLaden(*DB, id);
  if (!f) return Fehlschlag(f.error());
  auto fr = fruehereAusgaben(id, *f ? (*f)->ID : 0);
  if (!fr) return Fehlschlag(fr.error());
  s.Fruehere = std::move(*fr);
  // 7.–8.
  if (v->Richtung != "ausgang") {
    s.Grund = "Eingangsrechnungen werden nicht an Kunden übergeben.";
    return s;
  }
  // The status alone does not suffice: the code below dereferences the release, so it has to exist
  // as well.
  if (v->Status != "ausgegeben" || !*f) {
    s.Grund = "Erst die E-Rechnung erzeugen.";
    return s;
  }
  // 9.
  s.Moeglich = true;
  s.FreigabeNr = (*f)->Nr;
  auto aktuell = AktuelleAusgaben(id);
  if (!aktuell) return Fehlschlag(aktuell.error());
  auto d = duplikate(*DB, (*f)->ID);
  if (!d) return Fehlschlag(d.error());
  // 10.
  std::vector<int64_t> uebergebene;
  for (const auto& h : s.Uebergaben)
    if (h.FreigabeID == (*f)->ID && h.Zaehlt) uebergebene.push_back(h.AusfertigungNr);
  auto drin = [&](int64_t nr) { return std::find(uebergebene.begin(), uebergebene.end(), nr) != uebergebene.end(); };
  s.Uebergeben = !uebergebene.empty();
  // 11.
  s.Ausfertigungen.push_back(original(**f, *aktuell));
  // The original stays at the front and the duplicates follow in ascending number; the lookup of
  // the highest number relies on this.
  for (auto& dup : *d) s.Ausfertigungen.push_back(std::move(dup));
  for (auto& a : s.Ausfertigungen) a.Uebergeben = drin(a.Nr);
  // 12.
  int64_t hoechste = s.Ausfertigungen.size() > 1 ? s.Ausfertigungen.back().Nr : 0;
  if (!s.Uebergeben) s.Naechste = 0;
  else if (hoechste > 0 && !drin(hoechste)) s.Naechste = hoechste;
  else s.Naechste = hoechste + 1;
  s.NaechsteText = Bezeichnung(s.Naechste);
  // 13.
  s.NeueFassung = !s.Uebergeben;
  s.Korrektur = s.Uebergeben;
  return s;
}

// Issues a duplicate only when no existing copy has the number Naechste. A duplicate that was
// issued but not yet handed over is returned again, so repeated calls do not use up numbers.
Ergebnis<Ausfertigung> Dienst::AusfertigungBereitstellen(int64_t id, const std::string& programmversion) const {
  auto s = AusfertigungsstandLaden(id);
  if (!s) return Fehlschlag(s.error());
  if (!s->Moeglich) return Fehlschlag(nurAusgegebene());
  for (auto& a : s->Ausfertigungen)
    if (a.Nr == s->Naechste) return std::move(a);
  return duplikatAusstellen(id, s->Naechste, programmversion);
}

// Hashes the same bytes it returns, so what a caller stamps or passes on is exactly what was
// compared with the recorded checksum.
Ergebnis<std::string> Dienst::archivLesen(const archiv::Datei& d) const {
  auto inhalt = dateiLesen(Archiv->Pfad(d));
  if (!inhalt) return Fehlschlag(inhalt.error());
  if (sha256Hex(*inhalt) != d.SHA256)
    return Fehlschlag(Fehler("Die archivierte Datei " + d.Originalname +
                             " stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen."));
  return inhalt;
}

// Searches only the copies of this case's current release, so a file ID from another case or an
// earlier release ends in the error below. If an ID occurs in several copies, the first match
// wins, beginning with the original.
Ergebnis<std::pair<Ausfertigungsdatei, std::string>> Dienst::AusfertigungsdateiLesen(int64_t id,
                                                                                     int64_t dateiId) const {
  auto s = AusfertigungsstandLaden(id);
  if (!s) return Fehlschlag(s.error());
  for (auto& a : s->Ausfertigungen)
    for (auto& d : a.Dateien) {
      if (d.Datei.ID != dateiId) continue;
      auto inhalt = archivLesen(d.Datei);
      if (!inhalt) return Fehlschlag(inhalt.error());
      return std::pair{std::move(d), std::move(*inhalt)};
    }
  return Fehlschlag(Fehler("Diese Datei gehört zu keiner Ausfertigung des Vorgangs."));
}

// Reading the file first confirms that it belongs to the case and matches its checksum. The bytes
// are then dropped; dateiSpeichern receives the archive record and the details naming the output
// and file.
Ergebnis<std::string> Dienst::AusfertigungSpeichern(int64_t id, int64_t dateiId, const std::string& ziel,
                                                    std::string* geschrieben) const {
  auto d = AusfertigungsdateiLesen(id, dateiId);
  if (!d) return Fehlschlag(d.error());
  const Ausfertigungsdatei& datei = d->first;
  return dateiSpeichern(id, ziel, JsonSortiert{{"ausgabe", datei.AusgabeID}, {"datei", datei.Dateiname}},
                        datei.Datei, geschrieben);
}

// Issues duplicate nr in two phases: all files are read, stamped and signed in memory, then one
// transaction takes them in and writes the row and the audit entry. nr must be the highest
// existing number plus one, or the call fails with geaendert().
Ergebnis<Ausfertigung> Dienst::duplikatAusstellen(int64_t id, int64_t nr, const std::string& programmversion) const {
  if (!DB || !Archiv) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 1.
  auto f = freigabeLaden(*DB, id);
  if (!f) return Fehlschlag(f.error());
  if (!*f) return Fehlschlag(ErrNichtFreigegeben);
  const Freigabe& freigabe = **f;
  auto aktuell = AktuelleAusgaben(id);
  if (!aktuell) return Fehlschlag(aktuell.error());
  if (aktuell->empty()) return Fehlschlag(nurAusgegebene());
  // 2.
  zeit::Zeitpunkt t = jetztZeit();
  // One reading of the clock serves the stamp, the table row and the audit entry, so their times
  // agree.
  std::string jetzt = zeit::RFC3339(t);
  pdfa::Stempeltext stempel;
  stempel.Titel = Format("DUPLIKAT %d", nr);
  stempel.Zeile1 = "Ausfertigung vom " + datumDeutsch(jetzt) + " · Original vom " +
                   datumDeutsch(aktuell->front().Zeitpunkt);
  // 3. Every file in memory first: a failure stores nothing.
  std::vector<NeueDatei> dateien;
  for (const auto& a : *aktuell) {
    auto inhalt = archivLesen(a.Datei);
    if (!inhalt) return Fehlschlag(inhalt.error());
    if (a.Art == "zugferd") {
      // Our own signature field has no appearance of its own; left in place it
      // makes the stamped PDF unfit for PDF/A-3. The duplicate is signed anew
      // or stays unsigned, so the old field goes first.
      auto ohne = signatur::Entfernen(*inhalt);
      if (!ohne) return Fehlschlag(Fehlerf("Duplikat von %s: %w", a.Dateiname, ohne.error()));
      auto dup = pdfa::Duplikat(*ohne, fxProfil(a), "Rechnung " + freigabe.Daten.nummer, stempel);
      if (!dup) return Fehlschlag(Fehlerf("Duplikat von %s: %w", a.Dateiname, dup.error()));
      std::string pdf = std::move(dup->first);
      std::optional<std::string> signiert;
      // Signing is optional, but a configured signer that fails stops the whole duplicate; there
      // is no fallback to an unsigned one.
      if (Signierer) {
        auto s = Signierer(pdf);
        if (!s) return Fehlschlag(Fehlerf("Digitale Signatur des Duplikats: %w", s.error()));
        signiert = std::move(s->PDF);
      }
      if (signiert) {
        pdf = std::move(*signiert);
      } else {
        auto e = signatur::Entfernen(pdf);
        if (!e) return Fehlschlag(Fehlerf("Duplikat von %s: %w", a.Dateiname, e.error()));
        pdf = std::move(*e);
      }
      dateien.push_back({&a, duplikatName(a.Dateiname, nr), std::move(pdf)});
    } else if (a.Art == "xml") {
      // The XML goes in under a new name with its bytes untouched, which is what xmlUnveraendert
      // in the audit entry records.
      dateien.push_back({&a, duplikatName(a.Dateiname, nr), std::move(*inhalt)});
    } else {
      return Fehlschlag(nurAusgegebene());
    }
  }
  // 4.–9.
  auto r = store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    // The number was chosen before the transaction and may be outdated by now. COALESCE gives 0
    // for a release without duplicates, so the first must be 1. If 3 was requested but has been
    // issued meanwhile, the maximum is 3, 4 is expected and the call fails.
    auto m = tx.QueryRow("SELECT COALESCE(MAX(nr), 0) FROM ausfertigung WHERE freigabe_id = ?", freigabe.ID);
    if (!m) return Fehlschlag(m.error());
    if (nr != (**m).Ganz(0) + 1) return Fehlschlag(geaendert());
    // Two lists for two readers: verweise is stored in the row and read back by duplikate, while
    // protokollDateien gives the audit entry the checksum and size of each file.
    Json verweise = Json::array();
    JsonSortiert protokollDateien = JsonSortiert::array();
    for (const auto& d : dateien) {
      auto auf = Archiv->AufnehmenDaten(tx, d.name, d.inhalt);
      if (!auf) return Fehlschlag(auf.error());
      verweise.push_back(
          Json{{"ausgabeId", d.ausgabe->ID}, {"art", d.ausgabe->Art}, {"dateiname", d.name}, {"dateiId", auf->datei.ID}});
      protokollDateien.push_back(JsonSortiert{{"dateiname", d.name},
                                              {"sha256", auf->datei.SHA256},
                                              {"groesse", auf->datei.Groesse},
                                              {"ausgabe", d.ausgabe->ID}});
    }
    auto text = JsonText(verweise);
    if (!text) return Fehlschlag(text.error());
    auto ein = tx.Exec(
        "INSERT INTO ausfertigung (vorgang_id, freigabe_id, nr, zeitpunkt, dateien, programmversion) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        id, freigabe.ID, nr, jetzt, *text, programmversion);
    if (!ein) {
      // Another issuer took the number between our check and the insert.
      if ((ein.error().Code() & 0xff) == SQLITE_CONSTRAINT) return Fehlschlag(geaendert());
      return Fehlschlag(ein.error());
    }
    // The audit result is the result of the lambda, so a failed audit entry makes the issue fail
    // too.
    return audit(tx, jetzt, "duplikat_ausgestellt", "ok", id,
                 JsonSortiert{{"freigabe", freigabe.Nr},
                              {"ausfertigung", nr},
                              {"stempel", stempel.Titel + " – " + stempel.Zeile1},
                              {"dateien", std::move(protokollDateien)},
                              {"xmlUnveraendert", true},
                              {"programmversion", programmversion}});
  });
  if (!r) return Fehlschlag(r.error());
  // Reads the duplicate back so that the caller gets it in its stored form, with the row ID and
  // the archive records loaded.
  auto neu = duplikate(*DB, freigabe.ID);
  if (!neu) return Fehlschlag(neu.error());
  for (auto& d : *neu)
    if (d.Nr == nr) return std::move(d);
  return Fehlschlag(geaendert());
}

}  // namespace zelto::vorgang
