// The gaps of a record, each named in a sentence with both sides and the
// difference, for the notes of the values it concerns.
#include "internal/erkennung/luecken.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erkennung/rechenmodell.h"

namespace zelto::erkennung {

using rechnen::centAus;

bool unmoeglich(const rechnung::Summen& su) {
  const int64_t netto = centAus(su.netto).value_or(0), vorzeichen = netto > 0 ? 1 : -1;
  const auto steuer = centAus(su.steuer), brutto = centAus(su.brutto);
  return netto != 0 && ((steuer && *steuer * vorzeichen < 0) || (brutto && (*brutto - netto) * vorzeichen < 0));
}

namespace {

// An amount in cents as the user reads it: "1.234,50 €", another currency by its code.
std::string betrag(int64_t cent, std::string_view waehrung) {
  const std::string zahl = dezimal::Muss(rechnen::centText(cent)).Deutsch(2);
  return zahl + " " + (waehrung.empty() || waehrung == "EUR" ? std::string("€") : std::string(waehrung));
}

class sammlung {
 public:
  explicit sammlung(std::string_view waehrung) : waehrung_(waehrung) {}

  // A gap between what the parts give ("Die Positionen ergeben") and what
  // the document states ("die Nettosumme"): the sentence names both and
  // their difference.
  // `zusatz`, where given, a further sentence on what the gap shows.
  void luecke(const std::vector<std::string>& pfade, std::string_view teile, int64_t ergeben, std::string_view ziel,
              int64_t lautet, std::string_view zusatz = {}) {
    std::string satz = Format("%s %s, %s lautet %s (Differenz %s).", teile, betrag(ergeben, waehrung_), ziel,
                              betrag(lautet, waehrung_), betrag(std::abs(lautet - ergeben), waehrung_));
    if (!zusatz.empty()) satz.append(1, ' ').append(zusatz);
    vermerken(pfade, satz);
  }

  // Totals that cannot stand beside each other, whatever they add up to.
  void widerspruch(const rechnung::Summen& su) {
    vermerken({"summen.netto", "summen.steuer", "summen.brutto"},
              Format("Nettosumme %s, Umsatzsteuer %s und Bruttobetrag %s widersprechen sich im Vorzeichen: Die Steuer hat "
                     "das Vorzeichen der Nettosumme, der Bruttobetrag liegt nicht näher an null als sie.",
                     wert(su.netto), wert(su.steuer), wert(su.brutto)));
  }

  std::map<std::string, std::string, std::less<>> fertig() && { return std::move(je_); }

 private:
  void vermerken(const std::vector<std::string>& pfade, const std::string& satz) {
    for (const std::string& p : pfade) {
      std::string& text = je_[p];
      if (text.find(satz) != std::string::npos) continue;
      text += text.empty() ? satz : " " + satz;
    }
  }

  std::string wert(const std::string& t) const { return centAus(t) ? betrag(*centAus(t), waehrung_) : "–"; }

  std::string_view waehrung_;
  std::map<std::string, std::string, std::less<>> je_;
};

std::vector<std::string> zeilen(std::string_view vorsatz, size_t n) {
  std::vector<std::string> pfade;
  for (size_t i = 0; i < n; ++i) pfade.push_back(Format("%s.%d", vorsatz, i));
  return pfade;
}

std::vector<std::string> mit(std::vector<std::string> pfade, std::initializer_list<const char*> weitere) {
  for (const char* p : weitere) pfade.emplace_back(p);
  return pfade;
}

// The allowances less the charges the document prints, in cents: their total
// where it reads, else the sum of the rows.
std::optional<int64_t> nachlaesse(const rechnung::Daten& d) {
  if (!d.summen.nachlaesse.empty()) return centAus(d.summen.nachlaesse);
  int64_t summe = 0;
  for (const rechnung::Nachlass& n : d.nachlaesse) {
    const auto c = centAus(n.betrag);
    if (!c) return std::nullopt;
    summe += *c;
  }
  return summe;
}

// The items against the net amount, the allowances and charges allowed for.
void positionen(const rechnung::Daten& d, sammlung& s) {
  const auto netto = centAus(d.summen.netto);
  const auto abzug = nachlaesse(d);
  const auto gelesen = rechnen::positionenSumme(d);
  if (d.positionen.empty() || !netto || !abzug || !gelesen) return;
  const int64_t summe = *gelesen;
  if (summe - *abzug == *netto) return;
  // Items that add up to the gross amount instead disagree with the totals in
  // kind: their amounts were read with VAT, the totals without.
  const auto brutto = centAus(d.summen.brutto);
  const bool mitSteuer = brutto && *brutto != *netto && summe - *abzug == *brutto;
  s.luecke(mit(zeilen("positionen", d.positionen.size()), {"summen.netto"}),
           *abzug == 0 ? "Die Positionen ergeben" : "Die Positionen mit Rabatten und Zuschlägen ergeben", summe - *abzug,
           "die Nettosumme", *netto,
           mitSteuer ? "Das ist der Bruttobetrag: Die Positionsbeträge enthalten die Umsatzsteuer, die Summen sind netto."
                   : "");
}

// Each VAT row's rate applied to its base, and the rows against the VAT and
// the net amount. A row off by a cent is rounding, no gap.
void steuern(const rechnung::Daten& d, sammlung& s) {
  if (d.steuern.empty()) return;
  int64_t basen = 0, betraege = 0;
  bool lesbar = true;
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    const rechnung::Steuerzeile& t = d.steuern[i];
    const auto basis = centAus(t.basis), wert = centAus(t.betrag), satz = centAus(t.satz);
    if (!basis || !wert) {
      lesbar = false;
      continue;
    }
    basen += *basis;
    betraege += *wert;
    if (!satz) continue;
    const int64_t soll = rechnen::steuerVon(*basis, *satz);
    if (std::abs(soll - *wert) > 1) {
      const std::string teile =
          Format("Steuer %s %% auf %s ergibt", rechnen::deutsch(rechnen::satzText(*satz)), betrag(*basis, d.waehrung));
      s.luecke({Format("steuern.%d", i)}, teile, soll, "die Steuerzeile", *wert);
    }
  }
  if (!lesbar) return;
  if (const auto steuer = centAus(d.summen.steuer); steuer && betraege != *steuer) {
    s.luecke(mit(zeilen("steuern", d.steuern.size()), {"summen.steuer"}), "Die Steuerzeilen ergeben", betraege,
             "die Umsatzsteuer", *steuer);
  }
  if (const auto netto = centAus(d.summen.netto); netto && basen != *netto) {
    s.luecke(mit(zeilen("steuern", d.steuern.size()), {"summen.netto"}), "Die Steuerbasen ergeben", basen, "die Nettosumme",
             *netto);
  }
}

// Net + VAT against the gross amount; the gross less what was paid against
// the payable amount.
void endsummen(const rechnung::Daten& d, sammlung& s) {
  const rechnung::Summen& su = d.summen;
  const auto netto = centAus(su.netto), steuer = centAus(su.steuer), brutto = centAus(su.brutto);
  if (unmoeglich(su)) s.widerspruch(su);
  if (netto && steuer && brutto && *netto + *steuer != *brutto) {
    s.luecke({"summen.netto", "summen.steuer", "summen.brutto"}, "Nettosumme und Umsatzsteuer ergeben", *netto + *steuer,
             "der Bruttobetrag", *brutto);
  }
  const auto zahlbetrag = centAus(su.zahlbetrag);
  const int64_t gezahlt = centAus(su.gezahlt).value_or(0);
  if (!brutto || !zahlbetrag || *brutto - gezahlt == *zahlbetrag) return;
  if (gezahlt == 0) {
    s.luecke({"summen.zahlbetrag"}, "Der Bruttobetrag lautet", *brutto, "der Zahlbetrag", *zahlbetrag);
  } else {
    s.luecke({"summen.zahlbetrag", "summen.gezahlt"},
             Format("Der Bruttobetrag abzüglich bereits gezahlter %s ergibt", betrag(gezahlt, d.waehrung)), *brutto - gezahlt,
             "der Zahlbetrag", *zahlbetrag);
  }
}

}  // namespace

std::map<std::string, std::string, std::less<>> luecken(const rechnung::Daten& d) {
  sammlung s(d.waehrung);
  positionen(d, s);
  steuern(d, s);
  endsummen(d, s);
  return std::move(s).fertig();
}

}  // namespace zelto::erkennung
