#include "internal/erzeugung/erzeugen.h"

#include <utility>
#include <vector>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/text.h"
#include "internal/exml/lesen.h"
#include "internal/rechnung/kennungen.h"
#include "libs/erechnung/cii/serialize.h"

namespace zelto::erzeugung {

namespace {

// The differences between record and read-back, in the order found.
struct vergleich {
  std::vector<std::string> meldungen;
  // The reader turns the amounts of a credit note (381) round; where the
  // record printed the credit positive the document carries them as they
  // stand, so what is read back is compared with the sign turned again.
  bool kehren = false;

  void text(std::string_view label, std::string_view erwartet, std::string_view gelesen) {
    if (trimmen(erwartet) == trimmen(gelesen)) return;
    meldungen.push_back(Format("%s: erwartet %q, gelesen %q", label, erwartet, gelesen));
  }

  // Exact numeric equality: 19 equals 19.00, an empty side counts as 0.
  void zahl(std::string_view label, std::string_view erwartet, std::string_view gelesen) {
    auto lesen = [](std::string_view s) {
      std::string_view t = trimmen(s);
      return dezimal::Kanonisch(t.empty() ? std::string_view("0") : t);
    };
    auto e = lesen(erwartet);
    auto g = lesen(gelesen);
    if (kehren && g) g = g->Neg();
    if (e && g && e->Gleich(*g)) return;
    meldungen.push_back(Format("%s: erwartet %s, gelesen %s", label, erwartet, kehren && g ? g->Text(2) : std::string(gelesen)));
  }
};

// The amount due the mapping writes when the record has none: gross total
// minus the paid amount (both blank as 0), with two decimals. When either is
// unreadable the gross text stands, so that the comparison reports it.
std::string zahlbetragErwartet(const rechnung::Summen& s) {
  if (!trimmen(s.zahlbetrag).empty()) return s.zahlbetrag;
  auto lesen = [](std::string_view t) {
    t = trimmen(t);
    return dezimal::Kanonisch(t.empty() ? std::string_view("0") : t);
  };
  auto brutto = lesen(s.brutto);
  auto gezahlt = lesen(s.gezahlt);
  if (!brutto || !gezahlt) return s.brutto;
  return brutto->Minus(*gezahlt).Text(2);
}

}  // namespace

zelto::Ergebnis<void> Gegenprobe(std::string_view xml, const rechnung::Daten& d,
                                 const std::map<size_t, std::string>& berichtigt) {
  // The document is our own: it may be as large as the writer makes it (an
  // invoice of some 9,000 lines passes 10 MiB), which the limit for outside
  // input would refuse.
  auto gelesen = exml::Lesen(xml, exml::EigeneGrenzen);
  if (!gelesen) return Fehlschlag(Fehlerf("%w: %s", ErrGegenprobe, gelesen.error().Text()));
  const rechnung::Daten& g = gelesen->Daten;

  vergleich v;
  const Typ typ = Belegart(ProfilEN16931, d);
  v.kehren = typ.code == "381" && !typ.umkehren && trimmen(gelesen->Typcode) == "381";
  v.text("Rechnungsnummer", d.nummer, g.nummer);
  v.text("Rechnungsdatum", d.datum, g.datum);
  v.zahl("Nettobetrag", d.summen.netto, g.summen.netto);
  v.zahl("Steuerbetrag", d.summen.steuer, g.summen.steuer);
  v.zahl("Bruttobetrag", d.summen.brutto, g.summen.brutto);
  v.zahl("Zahlbetrag", zahlbetragErwartet(d.summen), g.summen.zahlbetrag);
  v.zahl("bereits gezahlt", d.summen.gezahlt, g.summen.gezahlt);
  // With direct debit the XML carries no account to transfer to.
  if (!trimmen(d.zahlung.iban).empty() && !d.zahlung.lastschrift) {
    v.text("IBAN", rechnung::IBANNormal(d.zahlung.iban), g.zahlung.iban);
  }

  // Tax lines without amounts that no line, allowance or charge uses are not
  // written.
  std::vector<rechnung::Steuerzeile> steuern;
  const std::vector<bool> unbenutzt = UnbenutzteSteuerzeilen(d);
  for (size_t i = 0; i < d.steuern.size(); ++i)
    if (!unbenutzt[i] || !OhneBetraege(d.steuern[i])) steuern.push_back(d.steuern[i]);
  if (steuern.size() == g.steuern.size()) {
    for (size_t i = 0; i < steuern.size(); ++i) {
      const auto& e = steuern[i];
      const auto& l = g.steuern[i];
      const auto b = berichtigt.find(i);
      v.zahl(Format("Steuerzeile %d Basis", i + 1), b == berichtigt.end() ? e.basis : b->second, l.basis);
      v.zahl(Format("Steuerzeile %d Betrag", i + 1), e.betrag, l.betrag);
      const bool kehren = std::exchange(v.kehren, false);  // a rate has no sign to turn
      v.zahl(Format("Steuerzeile %d Satz", i + 1), e.satz, l.satz);
      v.kehren = kehren;
    }
  } else {
    v.meldungen.push_back(Format("Anzahl Steuerzeilen: erwartet %d, gelesen %d", steuern.size(), g.steuern.size()));
  }
  if (d.positionen.size() == g.positionen.size()) {
    for (size_t i = 0; i < d.positionen.size(); ++i) {
      v.zahl(Format("Position %d Netto", i + 1), d.positionen[i].netto, g.positionen[i].netto);
    }
  } else {
    v.meldungen.push_back(
        Format("Anzahl Positionen: erwartet %d, gelesen %d", d.positionen.size(), g.positionen.size()));
  }

  if (v.meldungen.empty()) return {};
  std::string alle;
  for (size_t i = 0; i < v.meldungen.size(); ++i) {
    if (i > 0) alle += "; ";
    alle += v.meldungen[i];
  }
  return Fehlschlag(Fehlerf("%w: %s", ErrGegenprobe, alle));
}

zelto::Ergebnis<Erzeugnis> XMLMit(const Profil& profil, bool eingang, rechnung::Daten d) {
  auto abgebildet = AbbildenMit(profil, eingang, d);
  if (!abgebildet) return std::unexpected(std::move(abgebildet.error()));

  auto xml = cii::SerializeVoll((*abgebildet)->Rechnung.get());
  if (!xml) return Fehlschlag(Fehlerf("XML erzeugen: %w", xml.error()));

  // Against the record as it was passed in, never against the model; only
  // the bases the mapping recomputed (with a note) stand in for the record's.
  if (auto probe = Gegenprobe(*xml, d, (*abgebildet)->BerichtigteBasen); !probe)
    return std::unexpected(std::move(probe.error()));
  return Erzeugnis{std::move(*xml), std::move(*abgebildet)};
}

}  // namespace zelto::erzeugung
