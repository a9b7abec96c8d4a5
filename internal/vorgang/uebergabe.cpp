// Handovers of issued copies, new versions of invoices nobody has received
// yet, and corrections or cancellations linked to a handed-over invoice.
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/rechnung/text.h"
#include "internal/vorgang/intern.h"
#include "internal/vorgang/text.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

namespace {

// One shared error for a copy number that is not the one due next, whether it was already handed
// over or does not exist.
const Fehler& geaendert() {
  static const Fehler f("Die Ausfertigung hat sich inzwischen geändert – bitte die Ansicht aktualisieren");
  return f;
}

// Counted in code points, since the limit is applied through ErsteZeichen.
constexpr size_t NotizMax = 500;

}  // namespace

// Keys are what the database stores; the texts are looked up again on reading, so removing a key
// would leave older handovers without a text.
const std::vector<std::pair<std::string, std::string>>& Wege() {
  static const std::vector<std::pair<std::string, std::string>> wege{
      {"email", "E-Mail aus Zelto"},
      {"post", "Ausgedruckt / per Post"},
      {"mailprogramm", "Eigenes E-Mail-Programm"},
      {"persoenlich", "Persönlich übergeben"},
      {"portal", "Hochgeladen (Portal)"},
      {"sonstiges", "Sonstiges"},
  };
  return wege;
}

// An empty result marks an unknown key, and UebergabeEintragen relies on that to reject it; no
// entry may therefore have an empty text.
std::string WegText(std::string_view weg) {
  for (const auto& [k, t] : Wege())
    if (k == weg) return t;
  return "";
}

std::string Bezeichnung(int64_t nr) { return nr == 0 ? std::string("Original") : Format("Duplikat %d", nr); }

// Dispatch data and note appear only when set, while "zaehlt" is written in both cases.
Json ZuJson(const Uebergabe& u) {
  Json j{{"id", u.ID},
         {"freigabeId", u.FreigabeID},
         {"ausfertigungNr", u.AusfertigungNr},
         {"bezeichnung", u.Bezeichnung},
         {"zeitpunkt", u.Zeitpunkt},
         {"weg", u.Weg},
         {"wegText", u.WegText}};
  if (u.VersandID != 0) j["versandId"] = u.VersandID;
  if (!u.VersandStatus.empty()) j["versandStatus"] = u.VersandStatus;
  if (!u.Notiz.empty()) j["notiz"] = u.Notiz;
  j["zaehlt"] = u.Zaehlt;
  return j;
}

// Checks and records one handover plus its audit entry and returns the new row's id. It neither
// commits nor rolls back: on an error the caller must drop the transaction, as the row may already
// be inserted when the audit entry fails.
Ergebnis<int64_t> Dienst::UebergabeEintragen(store::Abfrager& tx, const UebergabeNeu& neu) const {
  // 1.–2.
  std::string wegText = WegText(neu.Weg);
  if (wegText.empty()) return Fehlschlag(Format("Unbekannter Übergabeweg %q", neu.Weg));
  // Both or neither: "email" needs a dispatch id, and the other ways must come without one.
  if ((neu.Weg == "email") != (neu.VersandID != 0))
    return Fehlschlag(Fehler("E-Mail-Übergaben entstehen nur über den Versand"));
  // 3.
  auto f = freigabeLaden(tx, neu.VorgangID);
  if (!f) return Fehlschlag(f.error());
  if (!*f) return Fehlschlag(ErrNichtFreigegeben);
  const Freigabe& freigabe = **f;
  // 4.–6. The copy must be the one expected next, checked inside the writing
  // transaction so that two handovers of one copy cannot both land.
  auto m = tx.QueryRow("SELECT COALESCE(MAX(nr), 0) FROM ausfertigung WHERE freigabe_id = ?", freigabe.ID);
  if (!m) return Fehlschlag(m.error());
  // The aggregate query yields a row even without duplicates; COALESCE then makes the highest
  // number 0.
  int64_t hoechste = (**m).Ganz(0);
  // The condition in ZaehltSQL is written for the alias u, so the table must keep it here. A
  // handover that does not count leaves its copy still due.
  auto h = tx.Query("SELECT DISTINCT u.ausfertigung_nr FROM uebergabe u WHERE u.freigabe_id = ? AND " +
                        std::string(ZaehltSQL),
                    freigabe.ID);
  if (!h) return Fehlschlag(h.error());
  std::vector<int64_t> uebergebene;
  for (const auto& z : *h) uebergebene.push_back(z.Ganz(0));
  // The original (0) is due until a handover counts; after that only the highest duplicate can be
  // due. With highest 2 and copies 0 and 1 handed over, 2 is expected; once 2 is handed over as
  // well, nothing is expected and further entries are refused until a new duplicate exists.
  std::optional<int64_t> erwartet;
  if (uebergebene.empty())
    erwartet = 0;
  else if (hoechste > 0 && std::find(uebergebene.begin(), uebergebene.end(), hoechste) == uebergebene.end())
    erwartet = hoechste;
  if (!erwartet || *erwartet != neu.AusfertigungNr) return Fehlschlag(geaendert());
  // 7.–8.
  std::string notiz = text::ErsteZeichen(text::Getrimmt(neu.Notiz), NotizMax);
  auto ein = tx.Exec(
      "INSERT INTO uebergabe (vorgang_id, freigabe_id, ausfertigung_nr, zeitpunkt, weg, versand_id, notiz, "
      "programmversion) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      neu.VorgangID, freigabe.ID, neu.AusfertigungNr, neu.Zeit, neu.Weg,
      neu.VersandID != 0 ? store::Wert{neu.VersandID} : store::Wert{}, notiz, neu.Programmversion);
  if (!ein) return Fehlschlag(ein.error());
  // 9.
  JsonSortiert details{{"uebergabe", ein->letzteId},
                       {"freigabe", freigabe.Nr},
                       {"ausfertigung", Bezeichnung(neu.AusfertigungNr)},
                       {"weg", wegText}};
  if (!notiz.empty()) details["notiz"] = notiz;
  if (neu.VersandID != 0) details["versand"] = neu.VersandID;
  if (auto a = audit(tx, neu.Zeit, "uebergabe", "ok", neu.VorgangID, std::move(details)); !a)
    return Fehlschlag(a.error());
  return ein->letzteId;
}

// Records a handover made outside the service's own e-mail dispatch, then returns the fresh state
// of the copies.
Ergebnis<Ausfertigungsstand> Dienst::UebergabeVermerken(int64_t id, int64_t nr, std::string_view weg,
                                                        std::string_view notiz,
                                                        const std::string& programmversion) const {
  // 1.–2.
  if (weg == "email")
    return Fehlschlag(Fehler(
        "Für E-Mails aus Zelto bitte „Per E-Mail senden …“ verwenden; das wird automatisch vermerkt."));
  if (weg == "sonstiges" && text::Getrimmt(notiz).empty())
    return Fehlschlag(Fehler("Bitte bei „Sonstiges“ kurz angeben, wie übergeben wurde."));
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 3.–6.
  auto r = store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    // Loaded inside the transaction, so that the status check and the insert rest on the same
    // state.
    auto v = ladenTx(tx, id);
    if (!v) return Fehlschlag(v.error());
    if (v->Richtung != "ausgang" || v->Status != "ausgegeben")
      return Fehlschlag(Fehler("Ausfertigungen gibt es nur für ausgegebene Ausgangsrechnungen"));
    // The dispatch id is 0 here, which fits because "email" was turned away above.
    UebergabeNeu neu{id, nr, std::string(weg), 0, std::string(notiz), zeit(), programmversion};
    auto u = UebergabeEintragen(tx, neu);
    if (!u) return Fehlschlag(u.error());
    return {};
  });
  if (!r) return Fehlschlag(r.error());
  return AusfertigungsstandLaden(id);
}

// Lists the case's handovers across its releases, newest first. The status comes from a subselect,
// so a handover without a dispatch stays in the list with an empty status. ZaehltSQL serves as a
// selected column here and is read as a flag; the indexes below follow the column order.
Ergebnis<std::vector<Uebergabe>> Dienst::uebergaben(store::Abfrager& a, int64_t id) const {
  auto zeilen = a.Query(
      "SELECT u.id, u.freigabe_id, u.ausfertigung_nr, u.zeitpunkt, u.weg, COALESCE(u.versand_id, 0), "
      "COALESCE((SELECT vs.status FROM versand vs WHERE vs.id = u.versand_id), ''), u.notiz, " +
          std::string(ZaehltSQL) + " FROM uebergabe u WHERE u.vorgang_id = ? ORDER BY u.id DESC",
      id);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Uebergabe> l;
  for (const auto& z : *zeilen) {
    Uebergabe u;
    u.ID = z.Ganz(0);
    u.FreigabeID = z.Ganz(1);
    u.AusfertigungNr = z.Ganz(2);
    u.Bezeichnung = Bezeichnung(u.AusfertigungNr);
    u.Zeitpunkt = z.Text(3);
    u.Weg = z.Text(4);
    u.WegText = WegText(u.Weg);
    u.VersandID = z.Ganz(5);
    u.VersandStatus = z.Text(6);
    u.Notiz = z.Text(7);
    u.Zaehlt = z.Ganz(8) != 0;
    l.push_back(std::move(u));
  }
  return l;
}

// Looks at one release only, so handovers of an earlier release of the same case do not matter.
Ergebnis<bool> Dienst::uebergeben(store::Abfrager& a, int64_t freigabeId) const {
  auto z = a.QueryRow("SELECT COUNT(*) FROM uebergabe u WHERE u.freigabe_id = ? AND " + std::string(ZaehltSQL),
                      freigabeId);
  if (!z) return Fehlschlag(z.error());
  return (**z).Ganz(0) > 0;
}

Ergebnis<bool> Dienst::Uebergeben(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto f = freigabeLaden(*DB, id);
  if (!f) return Fehlschlag(f.error());
  // Without a current release the answer is false, not an error.
  if (!*f) return false;
  return uebergeben(*DB, (*f)->ID);
}

// Withdraws the current release and puts the case back into draft, provided no handover of that
// release counts. A reason of white space alone is refused before the database is touched.
Ergebnis<> Dienst::NeueFassung(int64_t id, std::string_view grund) const {
  // 1.
  std::string g = text::Getrimmt(grund);
  if (g.empty()) return Fehlschlag(Fehler("Bitte einen Grund angeben"));
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 2.–10. The check and both updates in one transaction: a handover recorded
  // meanwhile either blocks the new version or finds no current release.
  return store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto v = ladenTx(tx, id);
    if (!v) return Fehlschlag(v.error());
    if (v->Status != "ausgegeben")
      return Fehlschlag(Fehler(
          "Eine neue Fassung ist nur für ausgegebene Rechnungen nötig – vorher genügt „Freigabe aufheben“."));
    auto f = freigabeLaden(tx, id);
    if (!f) return Fehlschlag(f.error());
    if (!*f) return Fehlschlag(ErrNichtFreigegeben);
    auto ueb = uebergeben(tx, (*f)->ID);
    if (!ueb) return Fehlschlag(ueb.error());
    if (*ueb)
      return Fehlschlag(Fehler(
          "Die Rechnung wurde bereits an den Kunden übergeben. Änderungen sind nur noch als Rechnungskorrektur oder "
          "Storno möglich („Korrektur importieren …“)."));
    // The number of files goes into the audit entry only; it does not affect whether a new version
    // is allowed.
    auto n = tx.QueryRow("SELECT COUNT(*) FROM ausgabe WHERE freigabe_id = ?", (*f)->ID);
    if (!n) return Fehlschlag(n.error());
    // Taken once, so release, case and audit entry carry the same time.
    std::string jetzt = zeit();
    auto a = tx.Exec("UPDATE freigabe SET aufgehoben = ?, aufhebungsgrund = ? WHERE id = ?", jetzt,
                     "Neue Fassung: " + g, (*f)->ID);
    if (!a) return Fehlschlag(a.error());
    auto u = tx.Exec("UPDATE vorgang SET status = 'entwurf', geaendert = ?, version = version + 1 WHERE id = ?",
                     jetzt, id);
    if (!u) return Fehlschlag(u.error());
    return audit(tx, jetzt, "neue_fassung", "ok", id,
                 JsonSortiert{{"stand", (*f)->Nr},
                              {"grund", g},
                              {"bisherigeDateien", (**n).Ganz(0)},
                              {"hinweis", "Die bisherige Fassung wurde nicht übergeben; ihre Dateien bleiben im Archiv."}});
  });
}

// Imports a file as a new case and links it to the issued invoice `id`. The checks run before the
// import; the link itself is handed over as a callback.
Ergebnis<Importergebnis> Dienst::KorrekturImportieren(int64_t id, const std::string& pfad,
                                                      std::string_view art) const {
  // 1.–2.
  if (art != "korrektur" && art != "storno") return Fehlschlag(Fehler("Bitte Korrektur oder Storno wählen"));
  auto bezug = Laden(id);
  if (!bezug) return Fehlschlag(bezug.error());
  if (bezug->Status != "ausgegeben")
    return Fehlschlag(Fehler(
        "Eine Korrektur bezieht sich auf eine ausgegebene Rechnung. Vorher genügt es, den Vorgang selbst zu "
        "bearbeiten."));
  // 3.–5. The link joins the import's transaction: no new case without it.
  std::string kind(art);
  // The callback holds `id` and `kind` by reference, so it may run only while this function does;
  // storing it for later would leave both dangling. An error from it must reach the import for the
  // two to fail together.
  Verknuepfung verknuepfen = [&](store::Transaktion& tx, int64_t neu, const std::string& jetzt) -> Ergebnis<> {
    auto u = tx.Exec("UPDATE vorgang SET bezug_vorgang_id = ?, bezug_art = ? WHERE id = ?", id, kind, neu);
    if (!u) return Fehlschlag(u.error());
    // Read again inside the transaction, so the audit entry names the number as it stands when the
    // link is made.
    auto b = ladenTx(tx, id);
    if (!b) return Fehlschlag(b.error());
    return audit(tx, jetzt, "korrektur_verknuepft", "ok", neu,
                 JsonSortiert{{"bezugVorgang", id}, {"bezugNummer", b->Rechnungsnummer}, {"art", kind}});
  };
  return importieren(pfad, verknuepfen);
}

// Fills gaps in a linked draft from the release of the invoice it refers to, changing the caller's
// `daten` and `felder` in place. Without a link or a current release both stay as they are, and
// that is no error.
Ergebnis<> Dienst::bezugVorbelegen(store::Abfrager& tx, const Vorgang& v, rechnung::Daten& daten,
                                   rechnung::Feldstatusse& felder) const {
  if (v.BezugID == 0) return {};
  auto f = freigabeLaden(tx, v.BezugID);
  if (!f) return Fehlschlag(f.error());
  if (!*f) return {};
  // 1.
  const std::string& nummer = (*f)->Daten.nummer;
  const std::string& datum = (*f)->Daten.datum;
  std::string hinweis =
      Format("Aus dem verknüpften Vorgang %d (Rechnung %s) übernommen – bitte prüfen.", v.BezugID, nummer);
  auto vorbelegt = [&](std::string h) {
    return rechnung::Feldstatus{.guete = std::string(rechnung::GueteWahrscheinlich),
                                .quelle = std::string(rechnung::QuelleBerechnet),
                                .hinweis = std::move(h)};
  };
  // 2.–3.
  std::string bezug = text::Getrimmt(daten.bezug);
  // On a conflict the number read from the document stays and is only marked unsure and
  // unconfirmed. Say it reads "R-7" and the linked invoice is "R-9": the field keeps "R-7" and the
  // hint names both. Equal numbers change nothing.
  if (!bezug.empty() && !nummer.empty() && bezug != nummer) {
    auto& s = felder["bezug"];
    s.guete = rechnung::GueteUnsicher;
    s.bestaetigt = false;
    s.hinweis = Format("Laut Beleg bezieht sich dieser auf %s – verknüpft ist aber Rechnung %s (Vorgang %d). "
                       "Bitte prüfen.",
                       bezug, nummer, v.BezugID);
  } else if (bezug.empty() && !nummer.empty()) {
    daten.bezug = nummer;
    felder["bezug"] = vorbelegt(hinweis);
  }
  // 4.
  if (text::Getrimmt(daten.bezugDatum).empty() && !datum.empty()) {
    daten.bezugDatum = datum;
    felder["bezugDatum"] = vorbelegt(hinweis);
  }
  // 5.
  auto art = felder.find("dokumentart");
  bool sicher = art != felder.end() && art->second.guete == rechnung::GueteSicher;
  // An empty kind, or "rechnung" not recognised with certainty, gives way to the kind chosen at
  // import. A certain "rechnung" or another kind, such as "storno", is kept.
  if (daten.dokumentart.empty() || (daten.dokumentart == "rechnung" && !sicher)) {
    daten.dokumentart = v.BezugArt;
    felder["dokumentart"] =
        vorbelegt(Format("Als %s zu Vorgang %d importiert – bitte prüfen.",
                         v.BezugArt == "storno" ? "Storno" : "Rechnungskorrektur", v.BezugID));
  }
  return {};
}

}  // namespace zelto::vorgang
