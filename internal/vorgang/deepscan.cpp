// The Deep Scan takeover of the case service (see deepscan.h).
#include "internal/vorgang/deepscan.h"

#include <set>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/kennungen.h"
#include "internal/vorgang/text.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

namespace {

// `ziel` (the read-out) takes every member of `quelle` (the draft) that is
// empty in `ziel`; objects on both sides are completed member by member.
void vervollstaendigen(Json& ziel, const Json& quelle, const std::set<std::string, std::less<>>& ohne) {
  for (auto it = quelle.begin(); it != quelle.end(); ++it) {
    if (ohne.contains(it.key())) continue;
    auto d = ziel.find(it.key());
    if (d == ziel.end() || leer(*d)) {
      ziel[it.key()] = it.value();
    } else if (d->is_object() && it.value().is_object()) {
      vervollstaendigen(*d, it.value(), {});
    }
  }
}

bool zeilenSchluessel(std::string_view k) { return k.starts_with("positionen.") || k.starts_with("steuern."); }

// The statuses of the rows of one list ("positionen" or "steuern"): a row
// keeps its stored status only while the list kept its length and the row
// did not change; a row that changed, or any row of a list whose length
// changed, is marked as taken over. Rows beyond the new length have none.
void zeilenStatus(rechnung::Feldstatusse& neu, const rechnung::Feldstatusse& alt, std::string_view liste,
                  size_t vorher, size_t nachher, const std::set<std::string>& geaendert,
                  const std::vector<std::string>& unsicher) {
  for (size_t i = 0; i < nachher; ++i) {
    std::string k = Format("%s.%d", liste, i);
    auto a = alt.find(k);
    bool gleich = vorher == nachher && !geaendert.contains(k);
    if (gleich && a != alt.end()) neu[k] = a->second;
    // A row that Deep Scan left as it was and that had no status of its own
    // was not taken over: marking it would send the user to compare it.
    else if (!gleich) neu[k] = deepScanStatus(k, unsicher);
  }
}

}  // namespace

bool leer(const Json& w) {
  switch (w.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return true;
    case Json::value_t::string:
      return text::Getrimmt(w.get_ref<const std::string&>()).empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return w.empty();
    default:
      return false;
  }
}

rechnung::Daten ergaenzen(const rechnung::Daten& deepscan, const rechnung::Daten& gespeichert) {
  Json d = rechnung::ZuJson(deepscan);
  Json s = rechnung::ZuJson(gespeichert);
  std::set<std::string, std::less<>> ohne;
  if (!deepscan.positionen.empty()) ohne = {"positionen", "steuern", "nachlaesse", "summen"};
  if (d.is_object() && s.is_object()) vervollstaendigen(d, s, ohne);
  auto zusammen = rechnung::DatenAusJson(d);
  return zusammen ? std::move(*zusammen) : deepscan;
}

rechnung::Feldstatus deepScanStatus(const std::string& schluessel, const std::vector<std::string>& unsicher) {
  rechnung::Feldstatus s;
  s.guete = std::string(rechnung::GueteWahrscheinlich);
  s.quelle = std::string(rechnung::QuelleDeepscan);
  s.hinweis = std::string(DeepScanHinweis);
  s.kritisch = rechnung::IstKritisch(schluessel);
  const std::string k = text::Klein(schluessel);
  for (const std::string& eintrag : unsicher) {
    std::string u = text::Klein(text::Getrimmt(eintrag));
    if (u.empty()) continue;
    if (u == k || k.starts_with(u + ".") || u.starts_with(k + ".")) {
      s.guete = std::string(rechnung::GueteUnsicher);
      break;
    }
  }
  return s;
}

Ergebnis<Entwurf> Dienst::DeepScanUebernehmen(int64_t id, int64_t version, const rechnung::Daten& daten,
                                              const std::vector<std::string>& unsicher,
                                              const JsonSortiert& details) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  if (!details.is_null() && !details.is_object())
    return Fehlschlag(Fehler("vorgang: Details des Deep Scan sind kein Objekt"));
  // 1.–3. The case and its draft, checked inside the transaction.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto v = ladenTx(**tx, id);
  if (!v) return Fehlschlag(v.error());
  if (auto b = bearbeitbar(*v); !b) return Fehlschlag(b.error());
  auto alt = entwurfTx(**tx, id);
  if (!alt) return Fehlschlag(alt.error());
  if (alt->Version != version) return Fehlschlag(ErrEntwurfVeraltet);

  // 4.–6. The merge and what it changed.
  rechnung::Daten zusammen = ergaenzen(normalisieren(daten), alt->Daten);
  auto aenderungen = Unterschiede(alt->Daten, zusammen);

  // 7. The statuses: fields that changed are marked as taken over.
  rechnung::Feldstatusse felder;
  for (const auto& [k, s] : alt->Felder)
    if (!zeilenSchluessel(k)) felder.emplace(k, s);
  std::set<std::string> geaenderteZeilen;
  for (const auto& [pfad, _] : aenderungen) {
    std::string k = feldSchluessel(pfad);
    if (zeilenSchluessel(k)) geaenderteZeilen.insert(std::move(k));
    else felder[k] = deepScanStatus(k, unsicher);
  }
  zeilenStatus(felder, alt->Felder, "positionen", alt->Daten.positionen.size(), zusammen.positionen.size(),
               geaenderteZeilen, unsicher);
  zeilenStatus(felder, alt->Felder, "steuern", alt->Daten.steuern.size(), zusammen.steuern.size(), geaenderteZeilen,
               unsicher);

  // 8. The draft (guarded by its version once more) and the case header.
  std::string jetzt = zeit();
  if (auto w = entwurfSchreibenTx(**tx, id, version, zusammen, felder, jetzt); !w) return Fehlschlag(w.error());
  if (auto k = kopfAktualisieren(**tx, id, jetzt, zusammen); !k) return Fehlschlag(k.error());

  // 9. The audit entry: the run's figures and what the takeover did.
  protokoll::Eintrag e;
  e.Zeit = jetzt;
  e.Aktion = "deep_scan";
  e.Objekt = "vorgang";
  e.ObjektID = id;
  e.VorgangID = id;
  e.Ergebnis = "ok";
  e.Details = details.is_object() ? details : JsonSortiert::object();
  e.Details["aenderungen"] = aenderungen.size();
  e.Details["positionen"] = zusammen.positionen.size();
  if (!unsicher.empty()) e.Details["unsicher"] = unsicher;
  if (auto p = protokoll::Schreiben(**tx, zeit::Jetzt(), std::move(e)); !p) return Fehlschlag(p.error());
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  return EntwurfLaden(id);
}

}  // namespace zelto::vorgang
