// Learning corrections from a release and applying them to the next draft of
// the same sender. Only what stays the same for a sender is learned; numbers,
// dates, amounts and the items themselves never are.
#include <algorithm>
#include <array>

#include "internal/basis/format.h"
#include "internal/erkennung/leser.h"
#include "internal/vorlage/vorlage.h"

namespace zelto::vorlage {

namespace {

// Path endings that lernbar accepts for a party. They must match the endings felderVon builds; a
// party field missing here is not learned.
constexpr std::array<std::string_view, 13> Parteifelder = {
    "name",  "zusatz",  "strasse",         "plz",      "ort",       "land", "ustIdNr", "steuernummer",
    "email", "telefon", "ansprechpartner", "register", "rechtsinfo"};

// Maps each path to a pointer to its field. D and S are either both const or both not, so one
// table serves reading and writing. The pointers refer into d and are valid only as long as it
// lives.
template <class D, class S>
std::map<std::string, S*> felderVon(D& d) {
  std::map<std::string, S*> m;
  auto partei = [&](std::string_view praefix, auto& b) {
    const std::string p(praefix);
    m[p + ".name"] = &b.name;
    m[p + ".zusatz"] = &b.zusatz;
    m[p + ".strasse"] = &b.strasse;
    m[p + ".plz"] = &b.plz;
    m[p + ".ort"] = &b.ort;
    m[p + ".land"] = &b.land;
    m[p + ".ustIdNr"] = &b.ustIdNr;
    m[p + ".steuernummer"] = &b.steuernummer;
    m[p + ".email"] = &b.email;
    m[p + ".telefon"] = &b.telefon;
    m[p + ".ansprechpartner"] = &b.ansprechpartner;
    m[p + ".register"] = &b.register_;
    m[p + ".rechtsinfo"] = &b.rechtsinfo;
  };
  m["dokumentart"] = &d.dokumentart;
  m["nummer"] = &d.nummer;
  m["datum"] = &d.datum;
  m["leistungsdatum"] = &d.leistungsdatum;
  m["leistungBis"] = &d.leistungBis;
  m["bezug"] = &d.bezug;
  m["bezugDatum"] = &d.bezugDatum;
  m["waehrung"] = &d.waehrung;
  partei("verkaeufer", d.verkaeufer);
  partei("kaeufer", d.kaeufer);
  m["kundennummer"] = &d.kundennummer;
  m["bestellnummer"] = &d.bestellnummer;
  m["auftrag"] = &d.auftrag;
  m["leitwegId"] = &d.leitwegId;
  m["kaeuferreferenz"] = &d.kaeuferreferenz;
  m["summen.positionen"] = &d.summen.positionen;
  m["summen.nachlaesse"] = &d.summen.nachlaesse;
  m["summen.netto"] = &d.summen.netto;
  m["summen.steuer"] = &d.summen.steuer;
  m["summen.brutto"] = &d.summen.brutto;
  m["summen.gezahlt"] = &d.summen.gezahlt;
  m["summen.zahlbetrag"] = &d.summen.zahlbetrag;
  m["zahlung.iban"] = &d.zahlung.iban;
  m["zahlung.bic"] = &d.zahlung.bic;
  m["zahlung.kontoinhaber"] = &d.zahlung.kontoinhaber;
  m["zahlung.faellig"] = &d.zahlung.faellig;
  m["zahlung.bedingungen"] = &d.zahlung.bedingungen;
  m["zahlung.skonto.prozent"] = &d.zahlung.skonto.prozent;
  m["zahlung.skonto.bis"] = &d.zahlung.skonto.bis;
  m["zahlung.skonto.betrag"] = &d.zahlung.skonto.betrag;
  m["zahlung.skonto.zahlbetrag"] = &d.zahlung.skonto.zahlbetrag;
  m["zahlung.mandat"] = &d.zahlung.mandat;
  m["zahlung.glaeubigerId"] = &d.zahlung.glaeubigerId;
  m["zahlung.abbuchungskonto"] = &d.zahlung.abbuchungskonto;
  m["kurz"] = &d.kurz;
  return m;
}

std::string getrimmt(std::string_view s) { return std::string(erkennung::trimmen(s)); }

}  // namespace

std::map<std::string, std::string*> textfelder(rechnung::Daten& d) {
  return felderVon<rechnung::Daten, std::string>(d);
}

std::map<std::string, const std::string*> textfelder(const rechnung::Daten& d) {
  return felderVon<const rechnung::Daten, const std::string>(d);
}

// Decides which paths may become rules. The path is split at its first dot, so
// "zahlung.skonto.prozent" leaves "skonto.prozent" and is refused, as are undotted paths such as
// "nummer", except the currency. Buyer fields count only for incoming invoices.
bool lernbar(std::string_view pfad, std::string_view richtung) {
  if (pfad == "waehrung") return true;
  const size_t punkt = pfad.find('.');
  if (punkt == std::string_view::npos) return false;
  const std::string_view kopf = pfad.substr(0, punkt), rest = pfad.substr(punkt + 1);
  const bool parteifeld = std::find(Parteifelder.begin(), Parteifelder.end(), rest) != Parteifelder.end();
  if (kopf == "verkaeufer") return parteifeld;
  if (kopf == "kaeufer") return parteifeld && richtung == "eingang";
  if (kopf == "zahlung") return rest == "iban" || rest == "bic" || rest == "kontoinhaber";
  return false;
}

std::vector<Regel> Lernen(std::string_view richtung, const rechnung::Daten& erkannt,
                          const rechnung::Daten& freigegeben) {
  std::vector<Regel> regeln;
  // Both maps come from felderVon and have the same keys, so the lookup with at() below always
  // finds its path.
  const auto vorher = textfelder(erkannt);
  for (const auto& [pfad, wert] : textfelder(freigegeben)) {  // a map: paths in byte order
    if (!lernbar(pfad, richtung)) continue;
    std::string alt = getrimmt(*vorher.at(pfad)), neu = getrimmt(*wert);
    // Trimmed texts are compared, so a change in outer blanks makes no rule. An empty side is
    // allowed: a field that recognition left blank and the user filled is learned with an empty
    // Erkannt.
    if (alt != neu) regeln.push_back({.Pfad = pfad, .Erkannt = std::move(alt), .Korrigiert = std::move(neu)});
  }

  // Items are paired by index. With a different count, a removed or added item would shift the
  // pairs and teach wrong units.
  if (erkannt.positionen.size() == freigegeben.positionen.size()) {
    std::vector<std::string> gelernt;
    for (size_t i = 0; i < erkannt.positionen.size(); ++i) {
      std::string alt = getrimmt(erkannt.positionen[i].einheit);
      std::string neu = getrimmt(freigegeben.positionen[i].einheit);
      if (alt.empty() || neu.empty() || alt == neu) continue;
      // The first correction of a unit wins. If "Std" became "HUR" in one item and "C62" in a
      // later one, only "HUR" is learned.
      if (std::find(gelernt.begin(), gelernt.end(), alt) != gelernt.end()) continue;
      // The copy must be taken before alt is moved into the rule.
      gelernt.push_back(alt);
      regeln.push_back({.Pfad = std::string(PfadEinheit), .Erkannt = std::move(alt), .Korrigiert = std::move(neu)});
    }
  }

  // Learns a relation instead of a date: the user set the delivery date to the invoice date, with
  // no end of period. The date itself would be useless for the next invoice.
  if (!freigegeben.leistungsdatum.empty() && freigegeben.leistungsdatum == freigegeben.datum &&
      freigegeben.leistungBis.empty() && getrimmt(erkannt.leistungsdatum) != getrimmt(freigegeben.leistungsdatum)) {
    regeln.push_back({.Pfad = std::string(PfadLeistungsdatum),
                      .Erkannt = std::string(Beliebig),
                      .Korrigiert = std::string(GleichDatum)});
  }
  return regeln;
}

// Changes d in place and returns the changed paths, each once. felder may be null, in which case
// no status is written; without a schluessel function the path itself is the status key.
std::vector<std::string> Anwenden(rechnung::Daten& d, rechnung::Feldstatusse* felder,
                                  const Schluesselfunktion& schluessel, const Vorlage& v) {
  std::vector<std::string> geaendert;
  if (!v.Aktiv) return geaendert;
  const std::string hinweis =
      Format("Aus der Absender-Vorlage „%s“ übernommen (aus Ihrer früheren Korrektur gelernt) – bitte prüfen.", v.Name);
  auto markieren = [&](std::string_view pfad) {
    if (std::find(geaendert.begin(), geaendert.end(), pfad) == geaendert.end()) geaendert.emplace_back(pfad);
    if (felder == nullptr) return;
    // Several paths may map to one status key, so the returned list holds the path while the
    // status goes under the key.
    const std::string key = schluessel ? schluessel(pfad) : std::string(pfad);
    (*felder)[key] = rechnung::Feldstatus{.guete = std::string(rechnung::GueteWahrscheinlich),
                                          .quelle = std::string(rechnung::QuelleVorlage),
                                          .hinweis = hinweis,
                                          .kritisch = rechnung::IstKritisch(key)};
  };
  // Without a status map or an entry, a value counts as not uncertain and is therefore kept by the
  // delivery date rule.
  auto statusUnsicher = [&](std::string_view pfad) {
    if (felder == nullptr) return false;
    auto it = felder->find(schluessel ? schluessel(pfad) : std::string(pfad));
    return it != felder->end() && it->second.guete == rechnung::GueteUnsicher;
  };

  // The pointers lead into d, so writing through them changes the draft directly.
  const auto feld = textfelder(d);
  // Rules run in their stored order and see the results of earlier ones: A to B followed by B to C
  // ends at C.
  for (const Regel& r : v.Regeln) {
    if (r.Pfad == PfadEinheit) {
      bool einheitGeaendert = false;
      for (rechnung::Position& p : d.positionen) {
        // Skips units that differ from the learned one and those already correct, so that only
        // real changes are reported.
        if (erkennung::trimmen(p.einheit) != r.Erkannt || p.einheit == r.Korrigiert) continue;
        p.einheit = r.Korrigiert;
        einheitGeaendert = true;
      }
      // Units carry no field status.
      if (einheitGeaendert && std::find(geaendert.begin(), geaendert.end(), r.Pfad) == geaendert.end()) {
        geaendert.push_back(r.Pfad);
      }
      continue;
    }
    if (r.Pfad == PfadLeistungsdatum && r.Korrigiert == GleichDatum) {
      if (d.datum.empty()) continue;
      // A delivery date that was recognised with confidence is kept; the rule replaces only an
      // empty or uncertain one.
      if (!d.leistungsdatum.empty() && !statusUnsicher(PfadLeistungsdatum)) continue;
      d.leistungsdatum = d.datum;
      // The rule was learned from an invoice without an end of period, so a leftover end date
      // would contradict the single day.
      d.leistungBis.clear();
      markieren(PfadLeistungsdatum);
      continue;
    }
    auto it = feld.find(r.Pfad);
    // A rule whose path is not in the field table is skipped without an error.
    if (it == feld.end()) continue;
    std::string& wert = *it->second;
    // The correction applies only if the same recognised text turns up again. For a rule with an
    // empty Erkannt this means the field is empty or blank; any other value stays.
    if (erkennung::trimmen(wert) != r.Erkannt || wert == r.Korrigiert) continue;
    wert = r.Korrigiert;
    markieren(r.Pfad);
  }
  return geaendert;
}

}  // namespace zelto::vorlage
