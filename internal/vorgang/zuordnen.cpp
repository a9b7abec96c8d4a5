// Assignment of direction and partner to a case.
#include <optional>

#include "internal/basis/format.h"
#include "internal/partner/partner.h"
#include "internal/protokoll/protokoll.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

// Checks and writes inside one transaction, so an early return before the commit stores nothing. A
// partnerId of 0 clears the partner and skips the role check. With a partner but neither "debitor"
// nor "kreditor" as role, no role is demanded and no number is logged.
Ergebnis<Vorgang> Dienst::Zuordnen(int64_t id, int64_t version, std::string_view richtung, int64_t partnerId,
                                   std::string_view rolle, std::string_view grund) const {
  // Refused before the database is touched.
  if (richtung != "ausgang" && richtung != "eingang" && richtung != "offen")
    return Fehlschlag(Fehlerf("unbekannte Richtung %q", richtung));
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));

  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto v = ladenTx(**tx, id);
  if (!v) return Fehlschlag(v.error());
  // The caller's version must be the one just read; otherwise the change would rest on data the
  // user has not seen.
  if (v->Version != version) return Fehlschlag(ErrVorgangVeraltet);
  if (auto b = bearbeitbar(*v); !b) return Fehlschlag(b.error());

  std::string name;
  int64_t nummer = 0;
  if (partnerId != 0) {
    auto p = (*tx)->QueryRow(
        "SELECT name, ist_debitor, ist_kreditor, COALESCE(debitor_nr, 0), COALESCE(kreditor_nr, 0), "
        "zusammengefuehrt_in FROM partner WHERE id = ?",
        partnerId);
    if (!p) return Fehlschlag(p.error());
    if (!*p) return Fehlschlag(partner::ErrNichtGefunden);
    const store::Zeile& z = **p;
    // Tested before the roles, so a merged partner is reported as merged even if it also lacks the
    // role.
    if (!z.IstNull(5)) return Fehlschlag(ErrPartnerZusammengefuehrt);
    bool debitor = z.Ganz(1) != 0, kreditor = z.Ganz(2) != 0;
    if ((rolle == "debitor" && !debitor) || (rolle == "kreditor" && !kreditor)) return Fehlschlag(ErrRolleFehlt);
    name = z.Text(0);
    if (rolle == "debitor") nummer = z.Ganz(3);
    if (rolle == "kreditor") nummer = z.Ganz(4);
  }

  std::string jetzt = zeit();
  // The version is checked again in the statement and raised by one, so two changes based on the
  // same version cannot both succeed. A partnerId of 0 is stored as NULL.
  auto u = (*tx)->Exec(
      "UPDATE vorgang SET richtung = ?, partner_id = ?, geaendert = ?, version = version + 1 "
      "WHERE id = ? AND version = ?",
      richtung, partnerId == 0 ? std::nullopt : std::optional<int64_t>(partnerId), jetzt, id, version);
  if (!u) return Fehlschlag(u.error());
  if (u->geaendert != 1) return Fehlschlag(ErrVorgangVeraltet);

  JsonSortiert details{{"richtung", std::string(richtung)},
                       {"partnerId", partnerId},
                       {"partner", name},
                       {"rolle", std::string(rolle)}};
  // What the assignment replaced, only where it changed.
  if (v->Richtung != richtung) details["richtungVorher"] = v->Richtung;
  // Compares the ids but records the earlier partner's name.
  if (v->PartnerID != partnerId) details["partnerVorher"] = v->PartnerName;
  if (nummer != 0) details["nummer"] = nummer;
  if (!grund.empty()) details["grund"] = std::string(grund);
  protokoll::Eintrag e;
  e.Zeit = jetzt;
  e.Aktion = "zuordnung";
  e.Objekt = "vorgang";
  e.ObjektID = id;
  e.VorgangID = id;
  e.Ergebnis = "ok";
  e.Details = std::move(details);
  // Written before the commit, so the assignment and its audit entry are stored together or not at
  // all.
  if (auto a = protokoll::Schreiben(**tx, jetztZeit(), std::move(e)); !a) return Fehlschlag(a.error());
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  // The assignment is stored even when this load fails.
  return Laden(id);
}

}  // namespace zelto::vorgang
