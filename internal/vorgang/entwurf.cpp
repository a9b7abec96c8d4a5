// Recognition runs and drafts of the case service: storing a run and building
// the draft from it, loading the draft with fresh findings, and saving the
// user's edits under the draft's version.
#include "internal/vorgang/entwurf.h"

#include <algorithm>
#include <future>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/erkennung.h"
#include "internal/rechnung/pruefung.h"
#include "internal/vorgang/intern.h"
#include "internal/vorgang/vorgang.h"
#include "internal/vorlage/vorlage.h"

namespace zelto::vorgang {

namespace {

Ergebnis<> protokollieren(store::Abfrager& tx, const std::string& zeit, std::string aktion, int64_t id,
                          JsonSortiert details) {
  return audit(tx, zeit, std::move(aktion), "ok", id, std::move(details));
}

std::string verbunden(const std::vector<std::string>& teile, std::string_view trenner) {
  std::string aus;
  for (size_t i = 0; i < teile.size(); ++i) {
    if (i) aus += trenner;
    aus += teile[i];
  }
  return aus;
}

// Loads the case inside the transaction and refuses a released or discarded one.
Ergebnis<Vorgang> aenderbarLaden(const Dienst& d, store::Abfrager& tx, int64_t id) {
  auto v = d.ladenTx(tx, id);
  if (!v) return Fehlschlag(v.error());
  if (auto b = bearbeitbar(*v); !b) return Fehlschlag(b.error());
  return v;
}

// Seller and buyer change roles: their records and the statuses (evidence,
// boxes, confirmations) filed under their keys.
void parteienTauschen(rechnung::Daten& d, rechnung::Feldstatusse& felder) {
  std::swap(d.verkaeufer, d.kaeufer);
  rechnung::Feldstatusse aus;
  for (auto& [schluessel, status] : felder) {
    std::string neu = schluessel;
    if (schluessel.starts_with("verkaeufer.")) neu = "kaeufer." + schluessel.substr(11);
    else if (schluessel.starts_with("kaeufer.")) neu = "verkaeufer." + schluessel.substr(8);
    aus[std::move(neu)] = std::move(status);
  }
  felder = std::move(aus);
}

// The run a draft names, as far as it can be read.
Erkennungslauf laufLesen(store::Abfrager& db, int64_t laufId, std::vector<rechnung::Befund>& befunde) {
  Erkennungslauf l;
  l.ID = laufId;
  // The page count comes from SQLite, so that the page model is not decoded.
  auto z = db.QueryRow(
      "SELECT zeitpunkt, quelle, regelversion, programmversion, ergebnis, "
      "COALESCE(json_array_length(rohdaten, '$.seiten'), 0) FROM erkennung WHERE id = ?",
      laufId);
  if (!z || !*z) return l;
  const auto& r = **z;
  auto j = JsonLesen(r.Text(4), "vorgang: Erkennungsergebnis: ");
  if (!j) return l;
  auto e = erkennung::ErgebnisAusJson(*j);
  if (!e) return l;
  l.Zeitpunkt = r.Text(0);
  l.Quelle = r.Text(1);
  l.Regelversion = r.Text(2);
  l.Programmversion = r.Text(3);
  l.Seiten = r.Ganz(5);
  l.XmlName = e->xmlName;
  l.XmlProfil = e->xmlProfil;
  l.XmlSyntax = e->xmlSyntax;
  l.Hinweise = e->hinweise;
  // Findings of the attached XML cannot be recomputed from the data alone.
  for (auto& b : e->befunde)
    if (b.code.starts_with("xml_")) befunde.push_back(std::move(b));
  return l;
}

// The run just stored, as laufLesen reads it back.
Erkennungslauf laufAus(int64_t laufId, const std::string& zeitpunkt, const std::string& programmversion,
                       int64_t seiten, erkennung::Ergebnis erg, std::vector<rechnung::Befund>& befunde) {
  Erkennungslauf l;
  l.ID = laufId;
  l.Zeitpunkt = zeitpunkt;
  l.Quelle = std::move(erg.quelle);
  l.Regelversion = std::move(erg.version);
  l.Programmversion = programmversion;
  l.Seiten = seiten;
  l.XmlName = std::move(erg.xmlName);
  l.XmlProfil = std::move(erg.xmlProfil);
  l.XmlSyntax = std::move(erg.xmlSyntax);
  l.Hinweise = std::move(erg.hinweise);
  for (auto& b : erg.befunde)
    if (b.code.starts_with("xml_")) befunde.push_back(std::move(b));
  return l;
}

}  // namespace

Ergebnis<> bearbeitbar(const Vorgang& v) {
  if (v.Status == "freigegeben" || v.Status == "ausgegeben") return Fehlschlag(ErrFreigegeben);
  if (!v.Verworfen.empty()) return Fehlschlag(ErrVerworfen);
  return {};
}

Ergebnis<Entwurf> Dienst::EntwurfLaden(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto z = DB->QueryRow(
      "SELECT daten, felder, version, geaendert, COALESCE(erkennung_id, 0) FROM entwurf WHERE vorgang_id = ?", id);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(ErrKeinEntwurf);
  const auto& r = **z;
  Entwurf e;
  e.VorgangID = id;
  auto daten = rechnung::DatenAusText(r.Text(0));
  if (!daten) return Fehlschlag(daten.error());
  e.Daten = std::move(*daten);
  auto fj = JsonLesen(r.Text(1), "vorgang: Feldstatus: ");
  if (!fj) return Fehlschlag(fj.error());
  auto felder = rechnung::FeldstatusseAusJson(*fj);
  if (!felder) return Fehlschlag(felder.error());
  e.Felder = std::move(*felder);
  e.Version = r.Ganz(2);
  e.Geaendert = r.Text(3);
  e.Befunde = rechnung::Pruefen(e.Daten);
  if (int64_t lauf = r.Ganz(4); lauf != 0) e.Erkennung = laufLesen(*DB, lauf, e.Befunde);
  return e;
}

Ergebnis<EntwurfStand> Dienst::entwurfTx(store::Abfrager& tx, int64_t id) const {
  auto z = tx.QueryRow("SELECT daten, felder, version, COALESCE(erkennung_id, 0) FROM entwurf WHERE vorgang_id = ?",
                       id);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(ErrKeinEntwurf);
  const auto& r = **z;
  EntwurfStand s;
  auto daten = rechnung::DatenAusText(r.Text(0));
  if (!daten) return Fehlschlag(daten.error());
  s.Daten = std::move(*daten);
  // Statuses only guide the user; unreadable ones are rebuilt by the next edit.
  if (auto fj = JsonLesen(r.Text(1)); fj) {
    if (auto f = rechnung::FeldstatusseAusJson(*fj); f) s.Felder = std::move(*f);
  }
  s.Version = r.Ganz(2);
  s.ErkennungID = r.Ganz(3);
  return s;
}

Ergebnis<> Dienst::entwurfSchreibenTx(store::Abfrager& tx, int64_t id, int64_t version, const rechnung::Daten& daten,
                                      const rechnung::Feldstatusse& felder, const std::string& zeit) const {
  auto dt = rechnung::DatenText(daten);
  if (!dt) return Fehlschlag(dt.error());
  auto ft = JsonText(rechnung::ZuJson(felder));
  if (!ft) return Fehlschlag(ft.error());
  auto u = tx.Exec(
      "UPDATE entwurf SET daten = ?, felder = ?, geaendert = ?, version = version + 1 "
      "WHERE vorgang_id = ? AND version = ?",
      *dt, *ft, zeit, id, version);
  if (!u) return Fehlschlag(u.error());
  if (u->geaendert == 0) return Fehlschlag(ErrEntwurfVeraltet);
  return {};
}

Ergebnis<erkennung::Rohdaten> Dienst::Rohdaten(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  return rohdaten(*DB, id);
}

Ergebnis<erkennung::Rohdaten> Dienst::rohdaten(store::Abfrager& a, int64_t id) const {
  auto z = a.QueryRow(
      "SELECT e.rohdaten FROM entwurf w JOIN erkennung e ON e.id = w.erkennung_id WHERE w.vorgang_id = ?", id);
  if (!z) return Fehlschlag(z.error());
  if (!*z || (**z).IstNull(0)) return erkennung::Rohdaten{};
  std::string text = (**z).Text(0);
  if (text.empty()) return erkennung::Rohdaten{};
  return erkennung::RohdatenLesen(text);
}

Ergebnis<Entwurf> Dienst::ErkennungSpeichern(int64_t id, const erkennung::Rohdaten& roh,
                                             const std::string& programmversion, bool ersetzen,
                                             bool* neuerLauf) const {
  if (neuerLauf) *neuerLauf = false;
  // 1. The size limit: the attachments' text, which no page model's text is
  // shorter than, is held against it before anything is read; the whole text
  // beside recognition (below).
  const auto zuGross = [](size_t bytes) {
    return Fehlschlag(Format("Der gelesene Inhalt ist mit %d MB zu groß", bytes / 1048576));
  };
  size_t anhaenge = 0;
  for (const auto& a : roh.Anhaenge) anhaenge += a.Name.size() + a.XML.size();
  if (static_cast<int64_t>(anhaenge) > HoechstRohdaten) return zuGross(anhaenge);
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));

  // 2.–3. first without a transaction: a case that takes no run, or whose
  // draft stays, is answered without recognition. The transaction below asks
  // both again, as another call may have come in between.
  if (auto v = aenderbarLaden(*this, *DB, id); !v) return Fehlschlag(v.error());
  if (!ersetzen) {
    auto da = DB->QueryRow("SELECT 1 FROM entwurf WHERE vorgang_id = ?", id);
    if (!da) return Fehlschlag(da.error());
    if (*da) return EntwurfLaden(id);
  }

  // The page model's stored text is written beside recognition, which only
  // reads the model: of a document of many pages it costs a good part of what
  // recognition does. Its size limit is held before anything is written; a
  // model beyond it is refused whatever recognition made of it.
  auto rohTextAnfrage =
      std::async(std::launch::async, [&roh] { return JsonText(erkennung::RohdatenJson(roh)); });

  // 4.–5. Recognition, from the page model alone: it runs before the
  // transaction, so that the database is not held for it. The draft starts as
  // a copy, so that the template changes the draft but never the stored result.
  erkennung::Ergebnis erg = erkennung::Auswerten(roh);
  auto rohText = rohTextAnfrage.get();
  if (!rohText) return Fehlschlag(rohText.error());
  if (static_cast<int64_t>(rohText->size()) > HoechstRohdaten) return zuGross(rohText->size());
  rechnung::Daten daten = kopie(erg.daten);
  rechnung::Feldstatusse felder = erg.felder;
  std::vector<std::string> kennungen = vorlage::Kennungen(erg.daten);
  for (auto& k : vorlage::Fingerabdruck(roh)) kennungen.push_back(std::move(k));

  // 2.–3. The case, and whether it has a draft already.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto v = aenderbarLaden(*this, **tx, id);
  if (!v) return Fehlschlag(v.error());
  auto alt = (*tx)->QueryRow("SELECT version FROM entwurf WHERE vorgang_id = ?", id);
  if (!alt) return Fehlschlag(alt.error());
  const bool vorher = alt->has_value();
  if (vorher && !ersetzen) {
    (*tx)->Rollback();
    return EntwurfLaden(id);
  }
  const int64_t version = vorher ? (**alt).Ganz(0) + 1 : 1;

  // 6.–8. The sender's template.
  auto gefunden = vorlage::Finden(**tx, kennungen);
  if (!gefunden) return Fehlschlag(gefunden.error());
  std::optional<vorlage::Anwendung> anwendung;
  if (*gefunden) {
    const vorlage::Vorlage& vl = **gefunden;
    std::vector<std::string> pfade = vorlage::Anwenden(daten, &felder, feldSchluessel, vl);
    if (!pfade.empty()) {
      erg.hinweise.push_back(
          Format("Absender-Vorlage „%s“ angewendet: %d Angabe(n) aus früheren Korrekturen übernommen (%s).", vl.Name,
                 pfade.size(), verbunden(pfadNamen(pfade), ", ")));
      anwendung = vorlage::Anwendung{vl.ID, vl.Name, std::move(pfade)};
      if (auto a = vorlage::Angewandt(**tx, vl.ID); !a) return Fehlschlag(a.error());
    }
  }

  // 9.–10. The immutable run.
  auto ergText = JsonText(erkennung::ErgebnisJson(erg));
  if (!ergText) return Fehlschlag(ergText.error());
  std::string jetzt = zeit();
  auto lauf = (*tx)->Exec(
      "INSERT INTO erkennung (vorgang_id, zeitpunkt, quelle, regelversion, programmversion, rohdaten, ergebnis) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, jetzt, erg.quelle, erg.version, programmversion, *rohText, *ergText);
  if (!lauf) return Fehlschlag(lauf.error());
  int64_t laufId = lauf->letzteId;

  // 11.–13. The draft and the case header.
  if (auto b = bezugVorbelegen(**tx, *v, daten, felder); !b) return Fehlschlag(b.error());
  auto dt = rechnung::DatenText(daten);
  if (!dt) return Fehlschlag(dt.error());
  auto ft = JsonText(rechnung::ZuJson(felder));
  if (!ft) return Fehlschlag(ft.error());
  auto w = vorher ? (*tx)->Exec(
                        "UPDATE entwurf SET erkennung_id = ?, daten = ?, felder = ?, geaendert = ?, "
                        "version = version + 1 WHERE vorgang_id = ?",
                        laufId, *dt, *ft, jetzt, id)
                  : (*tx)->Exec(
                        "INSERT INTO entwurf (vorgang_id, erkennung_id, daten, felder, geaendert, version) "
                        "VALUES (?, ?, ?, ?, ?, 1)",
                        id, laufId, *dt, *ft, jetzt);
  if (!w) return Fehlschlag(w.error());
  if (auto k = kopfAktualisieren(**tx, id, jetzt, daten); !k) return Fehlschlag(k.error());

  // 14. The audit entry.
  int64_t fehler = 0, warnungen = 0;
  for (const auto& b : erg.befunde) {
    if (b.stufe == rechnung::StufeFehler) ++fehler;
    else if (b.stufe == rechnung::StufeWarnung) ++warnungen;
  }
  JsonSortiert fehlend = JsonSortiert::array();
  for (const auto& [schluessel, status] : erg.felder)  // a std::map: already sorted
    if (status.guete == rechnung::GueteFehlt) fehlend.push_back(schluessel);
  JsonSortiert details{{"quelle", erg.quelle},
                       {"regelversion", erg.version},
                       {"programmversion", programmversion},
                       {"seiten", roh.Seiten.size()},
                       {"positionen", erg.daten.positionen.size()},
                       {"pruefFehler", fehler},
                       {"pruefWarnungen", warnungen},
                       {"fehlend", std::move(fehlend)}};
  if (anwendung) details["vorlage"] = JsonSortiert(vorlage::ZuJson(*anwendung));
  if (!erg.xmlName.empty()) {
    details["xml"] = erg.xmlName + " (" + erg.xmlSyntax + ")";
    details["xmlProfil"] = erg.xmlProfil;
  }
  if (auto p = protokollieren(**tx, jetzt, vorher ? "erkennung_wiederholt" : "erkennung", id, std::move(details));
      !p)
    return Fehlschlag(p.error());

  // 15.
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  if (neuerLauf) *neuerLauf = true;

  // What was just written, as EntwurfLaden reads it back: data and statuses
  // decoded from their stored text, the run's details from what was stored
  // of it, so that neither the run nor the page model is read again.
  Entwurf e;
  e.VorgangID = id;
  auto gelesen = rechnung::DatenAusText(*dt);
  if (!gelesen) return Fehlschlag(gelesen.error());
  e.Daten = std::move(*gelesen);
  auto fj = JsonLesen(*ft, "vorgang: Feldstatus: ");
  if (!fj) return Fehlschlag(fj.error());
  auto gelesenFelder = rechnung::FeldstatusseAusJson(*fj);
  if (!gelesenFelder) return Fehlschlag(gelesenFelder.error());
  e.Felder = std::move(*gelesenFelder);
  e.Version = version;
  e.Geaendert = jetzt;
  e.Befunde = rechnung::Pruefen(e.Daten);
  e.Erkennung = laufAus(laufId, jetzt, programmversion, static_cast<int64_t>(roh.Seiten.size()), std::move(erg),
                        e.Befunde);
  return e;
}

Ergebnis<Entwurf> Dienst::EntwurfSpeichern(int64_t id, int64_t version, const rechnung::Daten& gegeben,
                                           const std::optional<rechnung::Feldstatusse>& gegebeneFelder) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  // 1.–3.
  auto v = aenderbarLaden(*this, **tx, id);
  if (!v) return Fehlschlag(v.error());
  auto alt = entwurfTx(**tx, id);
  if (!alt) return Fehlschlag(alt.error());
  if (alt->Version != version) return Fehlschlag(ErrEntwurfVeraltet);

  // 4. What the user changed. A self-billed credit note is issued by its
  // buyer: a kind chosen to or from it turns the parties read from the
  // letterhead and the address window round, once, with their statuses. The
  // user's own edits are measured against the draft turned the same way.
  rechnung::Daten daten = normalisieren(gegeben);
  rechnung::Feldstatusse felder = gegebeneFelder ? *gegebeneFelder : alt->Felder;
  rechnung::Daten vorher = alt->Daten;
  rechnung::Feldstatusse vorherFelder = alt->Felder;
  if ((alt->Daten.dokumentart == rechnung::ArtGutschrift) != (daten.dokumentart == rechnung::ArtGutschrift)) {
    parteienTauschen(daten, felder);
    parteienTauschen(vorher, vorherFelder);
  }
  auto aenderungen = Unterschiede(alt->Daten, daten);

  // 5. The new statuses, and the keys the user confirmed just now.
  std::vector<std::string> bestaetigt;
  for (auto& [schluessel, status] : felder) {
    status.kritisch = rechnung::IstKritisch(schluessel);
    if (!status.bestaetigt) continue;
    auto it = vorherFelder.find(schluessel);
    if (it == vorherFelder.end() || !it->second.bestaetigt) bestaetigt.push_back(schluessel);
  }

  // 6. An edited field counts as checked by the user; parties only turned
  // round keep the status they had.
  for (const auto& [pfad, _] : Unterschiede(vorher, daten)) {
    std::string schluessel = feldSchluessel(pfad);
    rechnung::Feldstatus& s = felder[schluessel];
    s.guete = std::string(rechnung::GueteSicher);
    s.quelle = std::string(rechnung::QuelleManuell);
    s.hinweis.clear();
    s.bestaetigt = true;
    s.kritisch = rechnung::IstKritisch(schluessel);
  }

  // 7. A box drawn or moved on the page is a change as well.
  bool boxGeaendert = false;
  for (const auto& [schluessel, status] : felder) {
    auto it = vorherFelder.find(schluessel);
    std::optional<rechnung::Box> box = it == vorherFelder.end() ? std::nullopt : it->second.box;
    if (status.box != box) {
      boxGeaendert = true;
      break;
    }
  }

  // 8. Nothing to store: the draft stays as it is, version included.
  if (aenderungen.empty() && bestaetigt.empty() && !boxGeaendert) {
    (*tx)->Rollback();
    return EntwurfLaden(id);
  }

  // 9.
  std::string jetzt = zeit();
  if (auto w = entwurfSchreibenTx(**tx, id, version, daten, felder, jetzt); !w) return Fehlschlag(w.error());
  if (auto k = kopfAktualisieren(**tx, id, jetzt, daten); !k) return Fehlschlag(k.error());
  if (!aenderungen.empty()) {
    // The currency goes with the changes so that amounts read with their unit.
    if (auto p = protokollieren(**tx, jetzt, "daten_geaendert", id,
                                {{"aenderungen", ZuJson(aenderungen)}, {"waehrung", daten.waehrung}});
        !p)
      return Fehlschlag(p.error());
  }
  if (!bestaetigt.empty()) {
    if (auto p = protokollieren(**tx, jetzt, "angaben_bestaetigt", id, {{"felder", bestaetigt}}); !p)
      return Fehlschlag(p.error());
  }
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  // What was just written, as EntwurfLaden would read it back; the case page
  // saves often, so the draft is not decoded a second time.
  Entwurf e;
  e.VorgangID = id;
  e.Daten = std::move(daten);
  e.Felder = std::move(felder);
  e.Version = version + 1;
  e.Geaendert = jetzt;
  e.Befunde = rechnung::Pruefen(e.Daten);
  if (alt->ErkennungID != 0) e.Erkennung = laufLesen(*DB, alt->ErkennungID, e.Befunde);
  return e;
}

}  // namespace zelto::vorgang
