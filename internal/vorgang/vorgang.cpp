/*
 * Creates cases from imported files, reads them back singly, as lists and as totals, and discards
 * or resumes them. Case reads run one joined query whose columns are mapped by position; totals
 * without a search are summed by the database instead. An import archives the file, looks for a
 * case holding it, then creates one or reports the one found, and reloads it after the commit.
 * Changes to a case and their audit entries go through the same transaction handle. Lists and
 * totals agree only while the SQL filter and the filter in memory keep the same cases.
 */
#include "internal/basis/utf8.h"
#include "internal/vorgang/vorgang.h"


#include <algorithm>
#include <limits>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/vorgang/intern.h"
#include "internal/vorgang/text.h"

namespace zelto::vorgang {

namespace {

const Fehler& nichtGefunden() {
  static const Fehler f("Vorgang nicht gefunden");
  return f;
}

// The case query: every load and list selects exactly these columns.
constexpr std::string_view VorgangSQL =
    "SELECT v.id, v.richtung, v.status, COALESCE(p.id, 0), COALESCE(p.name, ''), "
    "COALESCE(CASE WHEN v.richtung = 'eingang' THEN p.kreditor_nr ELSE p.debitor_nr END, 0), "
    "v.rechnungsnummer, v.rechnungsdatum, v.waehrung, v.netto, v.steuer, v.brutto, v.kurz, v.dokumentart, "
    "a.id, a.sha256, a.groesse, a.originalname, a.medientyp, a.ablage, a.aufgenommen, "
    "v.angelegt, v.geaendert, v.version, COALESCE(v.bezug_vorgang_id, 0), v.bezug_art, "
    "COALESCE(b.rechnungsnummer, ''), v.verworfen, v.verworfen_grund, "
    "COALESCE((SELECT au.datei_id FROM ausgabe au WHERE au.vorgang_id = v.id AND au.art IN ('zugferd', 'kopie') "
    "ORDER BY au.freigabe_id DESC, au.id DESC LIMIT 1), 0) "
    "FROM vorgang v JOIN archiv_datei a ON a.id = v.original_id "
    "LEFT JOIN partner p ON p.id = v.partner_id "
    "LEFT JOIN vorgang b ON b.id = v.bezug_vorgang_id";

// The indexes follow the column order of VorgangSQL, so query and scan must change together; 14 to
// 20 fill archiv::Datei in the order of its members. GanzOderNull keeps an unknown amount apart
// from an amount of 0, while a missing partner or reference was already turned into 0 or empty
// text by the query.
Vorgang scanVorgang(const store::Zeile& z) {
  Vorgang v;
  v.ID = z.Ganz(0);
  v.Richtung = z.Text(1);
  v.Status = z.Text(2);
  v.PartnerID = z.Ganz(3);
  v.PartnerName = z.Text(4);
  v.PartnerNr = z.Ganz(5);
  v.Rechnungsnummer = z.Text(6);
  v.Rechnungsdatum = z.Text(7);
  v.Waehrung = z.Text(8);
  v.Netto = z.GanzOderNull(9);
  v.Steuer = z.GanzOderNull(10);
  v.Brutto = z.GanzOderNull(11);
  v.Kurz = z.Text(12);
  v.Dokumentart = z.Text(13);
  v.Original = archiv::Datei{z.Ganz(14), z.Text(15), z.Ganz(16), z.Text(17), z.Text(18), z.Text(19), z.Text(20)};
  v.Angelegt = z.Text(21);
  v.Geaendert = z.Text(22);
  v.Version = z.Ganz(23);
  v.BezugID = z.Ganz(24);
  v.BezugArt = z.Text(25);
  v.BezugNummer = z.Text(26);
  v.Verworfen = z.Text(27);
  v.VerworfenGrund = z.Text(28);
  v.AusgabeDateiID = z.Ganz(29);
  return v;
}

Json cent(const std::optional<int64_t>& c) { return c ? Json(*c) : Json(nullptr); }

// The file name of a path: the part after the last "/" or "\".
std::string letztesElement(std::string_view pfad) {
  // Both separators count on every platform: "x/y\z.pdf" gives "z.pdf". A path ending in one gives
  // empty text.
  auto pos = pfad.find_last_of("/\\");
  return std::string(pos == std::string_view::npos ? pfad : pfad.substr(pos + 1));
}

// The text a search word must occur in.
std::string suchtext(const Vorgang& v) {
  // A field added here becomes searchable at once, since the search runs over this text and not in
  // SQL. Amounts go in as Betrag writes them, so 123456 cents are found by "1234,56". The
  // separator keeps neighbouring fields from joining: "12" and "34" do not match "1234".
  std::vector<std::string> teile{v.Rechnungsnummer, v.Rechnungsdatum, v.PartnerName, v.Kurz, v.Waehrung,
                                 v.Original.Originalname};
  if (v.PartnerNr != 0) teile.push_back(std::to_string(v.PartnerNr));
  for (const auto& b : {v.Netto, v.Steuer, v.Brutto})
    if (b) teile.push_back(Betrag(*b));
  std::string s;
  for (size_t i = 0; i < teile.size(); ++i) {
    if (i) s += " | ";
    s += teile[i];
  }
  return text::Klein(s);
}

// Must agree with filterBedingung: Liste applies both, Summen without a search only the SQL. The
// filter "offen" looks at the status, not at the direction of the same name, and an unknown filter
// keeps every case that is not discarded.
bool behalten(const Vorgang& v, std::string_view filter) {
  bool verworfen = !v.Verworfen.empty();
  if (filter == "verworfen") return verworfen;
  if (verworfen) return false;
  if (filter == "offen") return v.Status != "freigegeben" && v.Status != "ausgegeben";
  if (filter == "ausgang" || filter == "eingang") return v.Richtung == filter;
  return true;
}

}  // namespace

// `zeit` is the text the caller also writes into the changed row, so that row and entry show the
// same time. `tx` has to be the transaction that makes the change; otherwise the entry could
// outlive a change that was undone.
Ergebnis<> audit(store::Abfrager& tx, const std::string& zeit, std::string aktion, std::string ergebnis,
                 int64_t id, JsonSortiert details) {
  protokoll::Eintrag e;
  e.Zeit = zeit;
  e.Aktion = std::move(aktion);
  e.Objekt = "vorgang";
  e.ObjektID = id;
  e.VorgangID = id;
  e.Ergebnis = std::move(ergebnis);
  e.Details = std::move(details);
  auto r = protokoll::Schreiben(tx, zeit::Jetzt(), std::move(e));
  if (!r) return Fehlschlag(r.error());
  return {};
}

std::string Betrag(int64_t cent) {
  // Unsigned, so that the most negative value has a magnitude as well.
  uint64_t betrag = cent < 0 ? 0 - static_cast<uint64_t>(cent) : static_cast<uint64_t>(cent);
  // The sign is written apart because a whole part of 0 cannot carry it: -5 has the magnitude 5,
  // which gives "0" and "05", so "-0,05".
  return Format("%s%d,%02d", cent < 0 ? "-" : "", betrag / 100, betrag % 100);
}

Json ZuJson(const Vorgang& v) {
  Json j;
  j["id"] = v.ID;
  j["richtung"] = v.Richtung;
  j["status"] = v.Status;
  if (v.PartnerID != 0) j["partnerId"] = v.PartnerID;
  j["partnerName"] = v.PartnerName;
  if (v.PartnerNr != 0) j["partnerNr"] = v.PartnerNr;
  j["rechnungsnummer"] = v.Rechnungsnummer;
  j["rechnungsdatum"] = v.Rechnungsdatum;
  j["waehrung"] = v.Waehrung;
  j["netto"] = cent(v.Netto);
  j["steuer"] = cent(v.Steuer);
  j["brutto"] = cent(v.Brutto);
  j["kurz"] = v.Kurz;
  j["dokumentart"] = v.Dokumentart;
  j["original"] = archiv::ZuJson(v.Original);
  j["angelegt"] = v.Angelegt;
  j["geaendert"] = v.Geaendert;
  j["version"] = v.Version;
  if (v.BezugID != 0) j["bezugId"] = v.BezugID;
  if (!v.BezugArt.empty()) j["bezugArt"] = v.BezugArt;
  if (!v.BezugNummer.empty()) j["bezugNummer"] = v.BezugNummer;
  if (!v.Verworfen.empty()) j["verworfen"] = v.Verworfen;
  if (!v.VerworfenGrund.empty()) j["verworfenGrund"] = v.VerworfenGrund;
  if (v.AusgabeDateiID != 0) j["ausgabeDateiId"] = v.AusgabeDateiID;
  return j;
}

Json ZuJson(const Importergebnis& e) {
  Json j{{"vorgang", ZuJson(e.vorgang)}, {"neu", e.Neu}};
  if (!e.Hinweis.empty()) j["hinweis"] = e.Hinweis;
  return j;
}

zeit::Zeitpunkt Dienst::jetztZeit() const { return Jetzt ? Jetzt() : zeit::Jetzt(); }

std::string Dienst::zeit() const { return zeit::RFC3339(jetztZeit()); }

Ergebnis<Importergebnis> Dienst::importieren(const std::string& pfad, const Verknuepfung& verknuepfung,
                                             std::optional<archiv::Kennung> gesehen, const Vermerk& vermerk) const {
  if (!DB || !Archiv) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  // Archiving gets the import's transaction, so that the archive record is committed together with
  // the case. `datei` below refers into `aufnahme`.
  auto aufnahme = Archiv->Aufnehmen(**tx, pfad, gesehen);
  if (!aufnahme) return Fehlschlag(aufnahme.error());
  const archiv::Datei& datei = aufnahme->datei;
  std::string jetzt = zeit();

  auto vorhanden = (*tx)->QueryRow("SELECT id FROM vorgang WHERE original_id = ? ORDER BY id LIMIT 1", datei.ID);
  if (!vorhanden) return Fehlschlag(vorhanden.error());

  if (!*vorhanden) {
    auto neu = (*tx)->Exec("INSERT INTO vorgang (original_id, angelegt, geaendert) VALUES (?, ?, ?)", datei.ID, jetzt,
                           jetzt);
    if (!neu) return Fehlschlag(neu.error());
    int64_t id = neu->letzteId;
    if (auto a = audit(**tx, jetzt, "vorgang_angelegt", "ok", id,
                       {{"originalname", datei.Originalname}, {"archivId", datei.ID}, {"sha256", datei.SHA256}});
        !a)
      return Fehlschlag(a.error());
    // `verknuepfung` runs before `vermerk` and both before Commit; an error in either returns
    // without committing the new case or its audit entry.
    if (verknuepfung) {
      if (auto v = verknuepfung(**tx, id, jetzt); !v) return Fehlschlag(v.error());
    }
    if (vermerk) {
      if (auto v = vermerk(**tx, id, true); !v) return Fehlschlag(v.error());
    }
    if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
    // Reads the case again instead of building it from the insert, so that database defaults and
    // what the callbacks wrote are in the result.
    auto v = Laden(id);
    if (!v) return Fehlschlag(v.error());
    return Importergebnis{std::move(*v), true, ""};
  }

  int64_t id = (**vorhanden).Ganz(0);
  // A linked import must create a case of its own. The refusal comes before the resume below, so a
  // discarded case stays discarded.
  if (verknuepfung)
    return Fehlschlag(Format(
        "Diese Datei wurde bereits importiert (Vorgang %d). Bitte die Korrektur als eigene Datei importieren.", id));
  auto v = ladenTx(**tx, id);
  if (!v) return Fehlschlag(v.error());
  // Remembered now, because the hint at the end needs the old state and the reloaded case is
  // active again. `v` also keeps the state from before the resume, whose audit entry records the
  // old time and reason.
  bool warVerworfen = !v->Verworfen.empty();
  if (warVerworfen) {
    if (auto w = wiederAufnehmenTx(**tx, "reimport", *v); !w) return Fehlschlag(w.error());
  }
  // Records both the archived name and the one used this time. The latter passes through
  // GueltigesUtf8, since the bytes of a file name need not be valid UTF-8.
  if (auto a = audit(**tx, jetzt, "reimport_erkannt", "hinweis", id,
                     {{"originalname", datei.Originalname},
                      {"neuerName", GueltigesUtf8(letztesElement(pfad))},
                      {"sha256", datei.SHA256}});
      !a)
    return Fehlschlag(a.error());
  if (vermerk) {
    if (auto v = vermerk(**tx, id, false); !v) return Fehlschlag(v.error());
  }
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  auto geladen = Laden(id);
  if (!geladen) return Fehlschlag(geladen.error());
  std::string hinweis =
      warVerworfen
          ? Format("Diese Datei war verworfen (Vorgang %d). Der Vorgang ist wieder in der Arbeitsliste.", id)
          : Format("Diese Datei wurde bereits importiert (Vorgang %d). Es wurde kein zweiter Vorgang angelegt.", id);
  return Importergebnis{std::move(*geladen), false, std::move(hinweis)};
}

Ergebnis<Vorgang> Dienst::Laden(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  return ladenTx(*DB, id);
}

Ergebnis<Vorgang> Dienst::ladenTx(store::Abfrager& tx, int64_t id) const {
  auto z = tx.QueryRow(std::string(VorgangSQL) + " WHERE v.id = ?", id);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(nichtGefunden());
  return scanVorgang(**z);
}

// Direct links only, discarded cases included: the query applies no filter.
Ergebnis<std::vector<Vorgang>> Dienst::korrekturen(store::Abfrager& a, int64_t id) const {
  auto zeilen = a.Query(std::string(VorgangSQL) + " WHERE v.bezug_vorgang_id = ? ORDER BY v.id", id);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Vorgang> l;
  for (const auto& z : *zeilen) l.push_back(scanVorgang(z));
  return l;
}

namespace {

// The cases `behalten` keeps for `filter`, as a condition on "vorgang v":
// the database hands over no more rows than the filter keeps. The filter is
// one of a fixed set; no text of the caller enters the statement.
std::string filterBedingung(std::string_view filter) {
  if (filter == "verworfen") return "v.verworfen <> ''";
  std::string b = "v.verworfen = ''";
  if (filter == "offen") b += " AND v.status NOT IN ('freigegeben', 'ausgegeben')";
  if (filter == "ausgang") b += " AND v.richtung = 'ausgang'";
  if (filter == "eingang") b += " AND v.richtung = 'eingang'";
  return b;
}

// Whether every word occurs in the case's search text.
bool passt(const Vorgang& v, const std::vector<std::string>& woerter) {
  // Words match in any order and also inside longer ones: "123" finds "41230".
  if (woerter.empty()) return true;
  std::string s = suchtext(v);
  return std::all_of(woerter.begin(), woerter.end(), [&](const std::string& w) { return s.find(w) != std::string::npos; });
}

}  // namespace

Ergebnis<std::vector<Vorgang>> Dienst::Liste(std::string_view suche, std::string_view filter, std::size_t hoechstens) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto woerter = text::Woerter(text::Klein(suche));
  std::string sql = std::string(VorgangSQL) + " WHERE " + filterBedingung(filter) + " ORDER BY v.id DESC";
  // Without a search the filter alone decides: only the newest rows are read.
  if (woerter.empty() && hoechstens > 0) sql += " LIMIT " + std::to_string(hoechstens);
  auto zeilen = DB->Query(sql);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Vorgang> liste;
  for (const auto& z : *zeilen) {
    Vorgang v = scanVorgang(z);
    if (!behalten(v, filter) || !passt(v, woerter)) continue;
    liste.push_back(std::move(v));
    // Newest first: the first `hoechstens` kept are the newest.
    if (hoechstens > 0 && liste.size() == hoechstens) break;
  }
  return liste;
}

Ergebnis<Listensumme> Dienst::Summen(std::string_view suche, std::string_view filter) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  Listensumme s;
  // Appending keeps the currencies in the order of their first known amount; a case without an
  // amount raises only Anzahl.
  auto zaehlen = [&](const std::string& waehrung, const std::optional<int64_t>& brutto) {
    ++s.Anzahl;
    if (!brutto) return;
    auto it = std::find_if(s.Brutto.begin(), s.Brutto.end(),
                           [&](const Listensumme::Je& b) { return b.Waehrung == waehrung; });
    if (it == s.Brutto.end()) it = s.Brutto.insert(s.Brutto.end(), {waehrung, 0});
    it->Cent += *brutto;
  };
  auto woerter = text::Woerter(text::Klein(suche));
  if (!woerter.empty()) {
    // The search text is built from the whole record: the list's own rows.
    auto liste = Liste(suche, filter);
    if (!liste) return Fehlschlag(liste.error());
    for (const auto& v : *liste) zaehlen(v.Waehrung, v.Brutto);
    return s;
  }
  // Without a search the database sums, per currency, over the rows the
  // list would hold (the same joins, so the same rows). An amount is split
  // into its part above and below 10^12 cents, so that neither sum can
  // overflow 64 bits however large the amounts (below nine million cases;
  // beyond, SQLite fails the sum rather than wrap it); the currencies come in the
  // order the list meets their first known amount (the highest id first).
  auto zeilen = DB->Query(
      "SELECT v.waehrung, COUNT(*), SUM(v.brutto / 1000000000000), SUM(v.brutto % 1000000000000), "
      "MAX(CASE WHEN v.brutto IS NOT NULL THEN v.id END) AS erste "
      "FROM vorgang v JOIN archiv_datei a ON a.id = v.original_id WHERE " +
      filterBedingung(filter) + " GROUP BY v.waehrung ORDER BY erste DESC");
  if (!zeilen) return Fehlschlag(zeilen.error());
  for (const auto& z : *zeilen) {
    s.Anzahl += z.Ganz(1);
    // `erste` is NULL when no case of the group has a known amount. The cases are already counted;
    // an entry of 0 cents would claim a sum that is not known.
    if (z.IstNull(4)) continue;
    // 2500000000000 cents, for example, arrive as 2 and 500000000000, and 2 * 10^12 + 500000000000
    // restores them. SQLite's integer division truncates toward zero, so the parts of a negative
    // amount are both zero or negative and still add up. The cast comes before the multiplication,
    // which would otherwise run in 64 bits and could overflow.
    s.Brutto.push_back({z.Text(0), static_cast<__int128>(z.Ganz(2)) * 1000000000000 + z.Ganz(3)});
  }
  return s;
}

Json ZuJson(const Listensumme& s) {
  Json brutto = Json::array();
  for (const auto& b : s.Brutto) {
    // A sum within 64 bits stays an exact integer. The range is tested before the cast, which
    // would drop the upper bits of a larger sum.
    const bool passt = b.Cent >= std::numeric_limits<int64_t>::min() && b.Cent <= std::numeric_limits<int64_t>::max();
    brutto.push_back(Json{{"waehrung", b.Waehrung},
                          {"cent", passt ? Json(static_cast<int64_t>(b.Cent)) : Json(static_cast<double>(b.Cent))}});
  }
  return Json{{"anzahl", s.Anzahl}, {"brutto", std::move(brutto)}};
}

Ergebnis<> Dienst::Verwerfen(int64_t id, std::string_view grund) const {
  // Trimmed before it is cut, so leading blanks do not use up the 300 characters; a reason of
  // blanks alone ends up empty and is refused.
  std::string g = text::ErsteZeichen(text::Getrimmt(grund), 300);
  if (g.empty()) return Fehlschlag(Fehler("Bitte einen Grund angeben"));
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  return store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto v = ladenTx(tx, id);
    if (!v) return Fehlschlag(v.error());
    // Discarding twice succeeds without writing: the first time and reason stay, and no second
    // audit entry appears.
    if (!v->Verworfen.empty()) return {};
    if (v->Status == "freigegeben" || v->Status == "ausgegeben")
      return Fehlschlag(Fehler(
          "Freigegebene oder ausgegebene Rechnungen lassen sich nicht verwerfen. Bitte eine Korrektur oder ein "
          "Storno erstellen."));
    std::string jetzt = zeit();
    // The status is left alone, so WiederAufnehmen returns the case to where it was. Both updates
    // raise the version, so a copy read earlier can be told from the current row.
    auto u = tx.Exec(
        "UPDATE vorgang SET verworfen = ?, verworfen_grund = ?, geaendert = ?, version = version + 1 WHERE id = ?",
        jetzt, g, jetzt, id);
    if (!u) return Fehlschlag(u.error());
    return audit(tx, jetzt, "vorgang_verworfen", "ok", id,
                 {{"grund", g}, {"status", v->Status}, {"richtung", v->Richtung}});
  });
}

Ergebnis<> Dienst::WiederAufnehmen(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  return store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto v = ladenTx(tx, id);
    if (!v) return Fehlschlag(v.error());
    // An active case is a success without a write, so neither version nor audit log changes.
    if (v->Verworfen.empty()) return {};
    return wiederAufnehmenTx(tx, "manuell", *v);
  });
}

// Neither tests whether the case is discarded nor commits; both callers see to that. `v` must have
// been read before the update, which empties time and reason in the row: the audit entry takes the
// old values from it.
Ergebnis<> Dienst::wiederAufnehmenTx(store::Transaktion& tx, std::string_view anlass, const Vorgang& v) const {
  std::string jetzt = zeit();
  auto u = tx.Exec(
      "UPDATE vorgang SET verworfen = '', verworfen_grund = '', geaendert = ?, version = version + 1 WHERE id = ?",
      jetzt, v.ID);
  if (!u) return Fehlschlag(u.error());
  return audit(tx, jetzt, "vorgang_wiederaufgenommen", "ok", v.ID,
               {{"anlass", std::string(anlass)}, {"verworfen", v.Verworfen}, {"grund", v.VerworfenGrund}});
}

}  // namespace zelto::vorgang
