#include "internal/erzeugung/steuerkategorien.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/text.h"

namespace zelto::erzeugung {

namespace {

bool leer(std::string_view s) { return trimmen(s).empty(); }

std::optional<dezimal::Zahl> zahlOderLeer(std::string_view s) {
  std::string_view t = trimmen(s);
  if (t.empty()) return dezimal::Zahl();
  auto z = dezimal::Kanonisch(t);
  if (!z) return std::nullopt;
  return *z;
}

// The rule of a category for the place it occurs: "BR-O" and a line give
// "BR-O-02"; the breakdown counts as the lines it stands for.
std::string regelFuer(std::string_view familie, Stelle s) {
  const char* nr = s == Stelle::Nachlass ? "03" : s == Stelle::Zuschlag ? "04" : "02";
  return std::string(familie) + "-" + nr;
}

const Kategorienutzung* erste(const std::vector<Kategorienutzung>& n, std::string_view kategorie) {
  // A line, allowance or charge names the rule before the breakdown does.
  const Kategorienutzung* gefunden = nullptr;
  for (const auto& u : n) {
    if (u.kategorie != kategorie) continue;
    if (u.stelle != Stelle::Aufschluesselung) return &u;
    if (!gefunden) gefunden = &u;
  }
  return gefunden;
}

}  // namespace

std::vector<Kategorienutzung> GenutzteKategorien(const rechnung::Daten& d) {
  std::vector<Kategorienutzung> n;
  std::vector<std::string> nullsatz;
  const std::vector<bool> unbenutzt = UnbenutzteSteuerzeilen(d);
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    const auto& st = d.steuern[i];
    if (unbenutzt[i] && OhneBetraege(st)) continue;  // not written
    std::string k = kategorieDerZeile(st.kategorie, st.satz);
    if (k.empty()) continue;
    auto satz = zahlOderLeer(st.satz);
    if (satz && satz->IstNull()) nullsatz.push_back(k);
    n.push_back({std::move(k), Stelle::Aufschluesselung});
  }
  // As the mapping decides a line without category: a rate above zero is "S",
  // a zero rate the one zero-rate category of the breakdown, a blank rate the
  // category of the only tax line.
  auto ableiten = [&](std::string_view kategorie, std::string_view satz) -> std::string {
    std::string k = kategorieDerZeile(kategorie, satz);
    if (!k.empty()) return k;
    if (nullsatz.size() == 1) return nullsatz.front();
    if (leer(satz) && d.steuern.size() == 1) return kategorieDerZeile(d.steuern[0].kategorie, d.steuern[0].satz);
    return "";
  };
  for (const auto& p : d.positionen) {
    if (std::string k = ableiten(p.kategorie, p.steuersatz); !k.empty()) n.push_back({std::move(k), Stelle::Position});
  }
  for (const auto& x : d.nachlaesse) {
    auto betrag = dezimal::Kanonisch(trimmen(x.betrag));
    if (betrag && betrag->IstNull()) continue;  // left out by the mapping
    const Stelle s = betrag && betrag->Vorzeichen() < 0 ? Stelle::Zuschlag : Stelle::Nachlass;
    if (std::string k = ableiten(x.kategorie, x.steuersatz); !k.empty()) n.push_back({std::move(k), s});
  }
  return n;
}

std::vector<Kategorieverstoss> VerboteneFelder(const rechnung::Daten& d) {
  std::vector<Kategorieverstoss> v;
  const auto nutzung = GenutzteKategorien(d);
  // Not subject to VAT: no VAT identifier of either party (BR-O-02 to 04).
  if (const Kategorienutzung* o = erste(nutzung, "O")) {
    const std::string regel = regelFuer("BR-O", o->stelle);
    v.push_back({regel, "verkaeufer_ustid_verboten",
                 Format("Bei nicht steuerbaren Umsätzen (Kategorie O) darf die Rechnung keine USt-IdNr. des "
                        "Verkäufers enthalten (%s); die Steuernummer genügt.",
                        regel),
                 {"verkaeufer.ustIdNr"}});
    v.push_back({regel, "kaeufer_ustid_verboten",
                 Format("Bei nicht steuerbaren Umsätzen (Kategorie O) darf die Rechnung keine USt-IdNr. des Käufers "
                        "enthalten (%s).",
                        regel),
                 {"kaeufer.ustIdNr"}});
  }
  return v;
}

std::vector<Kategorieverstoss> Kategorieverstoesse(const rechnung::Daten& d) {
  std::vector<Kategorieverstoss> v;
  for (auto& f : VerboteneFelder(d)) {
    const std::string& pfad = f.felder.front();
    const std::string& wert = pfad == "verkaeufer.ustIdNr" ? d.verkaeufer.ustIdNr : d.kaeufer.ustIdNr;
    if (!leer(wert)) v.push_back(std::move(f));
  }

  const auto nutzung = GenutzteKategorien(d);
  // Not subject to VAT stands alone (BR-O-11 to 14): the breakdown, every
  // line, allowance and charge.
  if (erste(nutzung, "O")) {
    std::vector<std::string> andere;
    const Kategorienutzung* anders = nullptr;
    for (const auto& u : nutzung) {
      if (u.kategorie == "O") continue;
      if (!anders || (anders->stelle != Stelle::Aufschluesselung && u.stelle == Stelle::Aufschluesselung)) anders = &u;
      if (std::find(andere.begin(), andere.end(), u.kategorie) == andere.end()) andere.push_back(u.kategorie);
    }
    if (anders) {
      const char* nr = anders->stelle == Stelle::Aufschluesselung ? "11"
                       : anders->stelle == Stelle::Position       ? "12"
                       : anders->stelle == Stelle::Nachlass       ? "13"
                                                                  : "14";
      std::string liste;
      for (const auto& k : andere) liste += (liste.empty() ? "" : ", ") + k;
      v.push_back({std::string("BR-O-") + nr, "kategorie_o_allein",
                   Format("Nicht steuerbare Umsätze (Kategorie O) dürfen nicht mit anderen Steuerkategorien (%s) in "
                          "derselben Rechnung stehen (BR-O-%s); bitte getrennte Rechnungen stellen.",
                          liste, nr),
                   {"steuern"}});
    }
  }

  // Standard, zero-rated and exempt supplies name the seller's VAT
  // identifier or tax number (BR-S-02, BR-Z-02, BR-E-02 and their -03/-04).
  if (leer(d.verkaeufer.ustIdNr) && leer(d.verkaeufer.steuernummer)) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> familien{
        {{"S", "BR-S"}, {"Z", "BR-Z"}, {"E", "BR-E"}}};
    for (const auto& [kategorie, familie] : familien) {
      const Kategorienutzung* u = erste(nutzung, kategorie);
      if (!u) continue;
      const std::string regel = regelFuer(familie, u->stelle);
      v.push_back({regel, "verkaeufer_steuerkennung",
                   Format("Bei Umsätzen der Kategorie %s braucht der Verkäufer eine USt-IdNr. oder eine Steuernummer "
                          "(%s).",
                          kategorie, regel),
                   {"verkaeufer.ustIdNr", "verkaeufer.steuernummer"}});
      break;
    }
  }

  // An intra-community supply names when it was delivered (BR-IC-11).
  if (erste(nutzung, "K") && leer(d.leistungsdatum) && leer(d.leistungBis)) {
    v.push_back({"BR-IC-11", "lieferdatum",
                 "Bei innergemeinschaftlichen Lieferungen (Kategorie K) ist das Liefer- oder Leistungsdatum anzugeben "
                 "(BR-IC-11).",
                 {"leistungsdatum"}});
  }
  return v;
}

}  // namespace zelto::erzeugung
