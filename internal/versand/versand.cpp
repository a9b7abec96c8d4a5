#include "internal/versand/versand.h"

#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/protokoll/protokoll.h"

namespace zelto::versand {

Ergebnis<> Dienst::ausgangSpeichern(int64_t versandId, int64_t vorgangId, const Ausgang& a,
                                    const std::string& ende) const {
  JsonSortiert abgelehnt = JsonSortiert::object();
  for (const auto& [adresse, antwort] : a.Abgelehnt) abgelehnt[adresse] = antwort;
  auto abgelehntText = JsonText(abgelehnt);
  if (!abgelehntText) return Fehlschlag(abgelehntText.error());
  auto r = store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto u = tx.Exec(
        "UPDATE versand SET status = ?, abgeschlossen = ?, server_antwort = ?, abgelehnt = ?, phase = ?, fehler = ? "
        "WHERE id = ? AND status = 'laeuft'",
        a.Status, ende, a.ServerAntwort, *abgelehntText, a.Phase, a.Fehler, versandId);
    if (!u) return Fehlschlag(u.error());
    protokoll::Eintrag e;
    e.Zeit = ende;
    e.Aktion = "versand_" + a.Status;
    e.Objekt = "vorgang";
    e.ObjektID = vorgangId;
    e.VorgangID = vorgangId;
    e.Ergebnis = a.Status == "angenommen" ? "ok" : "fehler";
    e.Details["versand"] = versandId;
    e.Details["status"] = a.Status;
    if (!a.ServerAntwort.empty()) e.Details["serverAntwort"] = a.ServerAntwort;
    if (!a.Fehler.empty()) {
      e.Details["fehler"] = a.Fehler;
      e.Details["phase"] = a.Phase;
    }
    if (!a.Abgelehnt.empty()) e.Details["abgelehnt"] = abgelehnt;
    if (auto p = protokoll::Schreiben(tx, jetzt(), e); !p) return Fehlschlag(p.error());
    return {};
  });
  if (!r)
    return Fehlschlag(Fehlerf("Das Versandergebnis (%s) konnte nicht gespeichert werden: %w", a.Status, r.error()));
  return {};
}

Ergebnis<int64_t> Dienst::Wiederanlauf() const {
  auto zeilen = DB->Query("SELECT id, vorgang_id FROM versand WHERE status = 'laeuft' ORDER BY id");
  if (!zeilen) return Fehlschlag(zeilen.error());
  int64_t anzahl = 0;
  for (const auto& z : *zeilen) {
    Ausgang a;
    a.Status = "unklar";
    a.Fehler = TextAbgebrochen;
    if (auto r = ausgangSpeichern(z.Ganz(0), z.Ganz(1), a, zeit::RFC3339(jetzt())); !r) return Fehlschlag(r.error());
    ++anzahl;
  }
  return anzahl;
}

}  // namespace zelto::versand
