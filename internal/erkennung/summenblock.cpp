// The totals block read by its labels: each line's label names what its
// amount is (net, VAT, gross, an allowance or charge, a deduction, the
// payable amount); what the lines read together decide is kept (the items'
// sum before charges, a bare "Gesamt" as the gross amount, what was paid).
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

void leser::summenLesen(int ab) {
  const int ende = static_cast<int>(zeilen.size());
  summenBereich(ab, ende, false);
  // Table sections that ended with a totals line of their own.
  for (int b : summenZeilen) {
    if (b >= ab) continue;
    int bis = b + 1;
    while (bis < ende && !kopfzeileIn(zeilen, static_cast<size_t>(bis))) ++bis;
    summenBereich(b, bis, true);
  }
}

namespace {

// One block of totals lines as it is read line by line: what each line's
// label names goes into the record, what a later line decides is kept.
struct summenblock {
  leser& l;
  const TabellenMuster& m;
  const bool gruppe;  // a section's subtotal block
  const size_t steuernVorher;
  rechnung::Summen& summen;
  bool direktGezahlt = false;
  bool nachAbzug = false;  // the last line read was a deduction
  std::vector<Betrag> abzuege;
  std::vector<std::pair<Betrag, const zeile*>> nettoKandidaten;
  // The first gross total, in case its bare label ("Gesamtsumme") comes again
  // after the tax: then it was the net amount.
  struct ersteSumme {
    std::string label;
    Betrag betrag;
    const zeile* z;
    size_t steuern;
    bool ohneSteuer;
  };
  std::optional<ersteSumme> ersterBrutto;
  // A bare "Gesamt" ("Gesamt EUR") closing the block.
  std::optional<std::pair<Betrag, const zeile*>> gesamt;
  // Amounts under a label that takes them out of the VAT ("nicht steuerbar",
  // "durchlaufende Posten", "steuerfreie Leistungen") without naming the VAT.
  std::vector<std::pair<Betrag, const zeile*>> unbesteuert;

  summenblock(leser& leser_, bool gruppe_)
      : l(leser_), m(tabellenMuster()), gruppe(gruppe_), steuernVorher(leser_.daten.steuern.size()),
        summen(leser_.daten.summen) {}

  // One totals line by its label; answers whether the label named anything.
  bool einordnen(const zeile& z, const summenwert& wert, const std::string& roh, const std::string& label) {
    const RE2& gesamtSchlicht = muster().steuernGesamtSchlicht;
    const Betrag& betrag = wert.betrag;
    const Betrag abs{betrag.w < 0 ? -betrag.w : betrag.w, betrag.nk, betrag.berichtigt};
    // "Netto nach Rabatt" is the net after the allowances, none of them.
    const bool nachlass = !passt(m.nachNachlass, label) &&
                          (passt(m.nachlass, label) || (passt(m.abschlag, label) && label.find('%') != std::string::npos));
    // "abzgl. 10 % Rabatt" is an allowance, not a payment made.
    const bool abzug = passt(m.abzug, label) && !passt(m.nachlass, label);
    const bool zuschlag = passt(m.zuschlag, label);
    const bool nebenkosten = passt(m.nebenkosten, label);
    if (gruppe && (abzug || nachlass || zuschlag || nebenkosten)) return true;
    // The sum of allowances or charges restates their own lines, a unit price
    // below a row is no total, and an allowance, charge or deduction of zero is none.
    if (passt(m.nachlassSumme, label) || passt(m.stueckpreis, label)) return true;
    if ((abzug || nachlass || zuschlag || nebenkosten) && betrag.w == 0) return true;
    const bool netto = passt(m.nettoVorrang, label) && !passt(m.nichtNetto, label);
    // "Rabatt 19 % USt" is an allowance with its tax rate, "19 % USt auf Versand" a tax line.
    size_t kostenAb = std::string::npos;
    for (const RE2* re : {&m.nachlass, &m.abschlag, &m.zuschlag, &m.nebenkosten}) {
      if (auto t = suchen(*re, label)) kostenAb = std::min(kostenAb, t->anfang);
    }
    const auto steuerwort = suchen(m.umsatzsteuer, label);
    // "Versandkosten USt. 19 % auf 4,99 €" names the base of its VAT: the
    // VAT of a charge, a tax line, not the charge.
    const bool basisGenannt = steuerwort && suchen(m.basis, std::string_view(label).substr(steuerwort->ende));
    const bool kostenMitSteuer = steuerwort && kostenAb < steuerwort->anfang && !basisGenannt;
    const std::string_view kurz = trimmen(label);

    // The VAT of a partial invoice deducted with its net and gross ("abzgl.
    // Abschlagsrechnung netto", "zzgl. 19 % MwSt.", "abzgl. … brutto") is
    // that invoice's, not this one's.
    const bool steuerDesAbzugs = nachAbzug && !abzug && istSteuerzeile(label) && !passt(m.zahlbetrag, label);
    nachAbzug = abzug || steuerDesAbzugs;
    if (steuerDesAbzugs) return true;
    if (abzug) {
      if (label.find("brutto") != std::string::npos || label.find("zahlungsabzug") != std::string::npos) {
        // Payments on several earlier invoices, each on its line, add up.
        Betrag gezahlt = abs;
        if (direktGezahlt) {
          if (auto vorher = Betrag::ausDatensatz(summen.gezahlt)) gezahlt.w += vorher->w;
        }
        summen.gezahlt = gezahlt.text(2);
        summeBelegen(l, "summen.gezahlt", &z, regel::SummenBlock);
        direktGezahlt = true;
      } else {
        abzuege.push_back(abs);
      }
    } else if (passt(m.skonto, label)) {
      // A cash discount is a condition, not a total.
    } else if (passt(m.steuerGesamtLabel, kurz) ||
               (passt(m.umsatzsteuerGesamt, kurz) && (l.steuertabelle || !l.daten.steuern.empty()))) {
      // The total of the taxes ("Steuerbetrag", or "Summe MwSt" below its tax lines).
      if (summen.steuer.empty()) {
        summen.steuer = betrag.text(2);
        summeBelegen(l, "summen.steuer", &z, regel::SummenBlock);
      }
    } else if (!kostenMitSteuer && (istSteuerzeile(label) || passt(m.umsatzsteuerGesamt, kurz))) {
      if (!l.steuertabelle && (!gruppe || steuernVorher == 0)) l.steuerzeile(z, label, betrag);
    } else if (passt(m.positionssumme, label)) {
      if (summen.positionen.empty()) {
        summen.positionen = betrag.text(2);
        summeBelegen(l, "summen.positionen", &z, regel::SummenBlock);
      }
    } else if (nachlass || zuschlag || nebenkosten) {
      rechnung::Nachlass n;
      n.grund = std::string(trimmen(roh));
      n.betrag = (nachlass ? abs : Betrag{-abs.w, abs.nk, abs.berichtigt}).text(2);
      // The rates in the label: one right before the VAT word is the tax rate
      // ("Abschlag 2 % … 19 % USt"), another the allowance's percentage.
      std::vector<Treffer> raten = alleSuchen(m.satz, label);
      if (!wert.satz.empty()) {
        n.steuersatz = wert.satz;
        n.kategorie = "S";
      } else if (kostenMitSteuer) {
        for (size_t r = raten.size(); r-- > 0;) {
          if (raten[r].anfang >= steuerwort->anfang) continue;
          if (auto p = dezimal::Lesen(raten[r].gruppe(1))) {
            n.steuersatz = p->String();
            n.kategorie = "S";
          }
          raten.erase(raten.begin() + static_cast<long>(r));
          break;
        }
      }
      if (!raten.empty()) {
        if (auto p = dezimal::Lesen(raten.front().gruppe(1))) n.prozent = p->String();
      }
      l.daten.nachlaesse.push_back(std::move(n));
      l.setzen("nachlaesse", gelesen(regel::SummenNachlass), &z);
    } else if (passt(m.zahlbetrag, label)) {
      if (summen.zahlbetrag.empty()) {
        summen.zahlbetrag = betrag.text(2);
        if (passt(m.erstattung, label) && betrag.w > 0) l.erstattung = true;
        summeBelegen(l, "summen.zahlbetrag", &z, regel::SummenBlock);
      }
    } else if (passt(m.brutto, label) && !netto) {
      const bool ausdruecklich = passt(m.nichtNetto, label);
      // A negative amount under a totals word above a positive one is a sum
      // of allowances or deductions, never the gross amount of an invoice.
      const auto bisher = Betrag::ausDatensatz(summen.brutto);
      const bool negativVorher = bisher && bisher->w < 0 && betrag.w > 0;
      if (summen.brutto.empty() || l.bruttoAusTabelle || negativVorher) {
        summen.brutto = betrag.text(2);
        l.bruttoAusTabelle = false;
        summeBelegen(l, "summen.brutto", &z, regel::SummenBlock);
        if (!ausdruecklich) ersterBrutto = ersteSumme{label, betrag, &z, l.daten.steuern.size(), summen.steuer.empty()};
      } else if (ersterBrutto && ersterBrutto->label == label &&
                 (l.daten.steuern.size() > ersterBrutto->steuern || (ersterBrutto->ohneSteuer && !summen.steuer.empty()))) {
        nettoKandidaten.emplace_back(ersterBrutto->betrag, ersterBrutto->z);
        summen.brutto = betrag.text(2);
        summeBelegen(l, "summen.brutto", &z, regel::SummenBlock);
        ersterBrutto.reset();
      }
    } else if (!gruppe && passt(m.steuerfreierAnteil, label) && !steuerwort && !passt(m.brutto, label) &&
               betrag.w > 0) {
      unbesteuert.emplace_back(betrag, &z);
    } else if (netto || passt(m.netto, label) || passt(m.summeSchlicht, kurz)) {
      // Deductions above the net amount, before any VAT or gross amount, are
      // earlier partial invoices taken off the net ("abzüglich 1.
      // Abschlagsrechnung vom …, netto" over "Rechnungsbetrag netto"): the
      // VAT is computed on what remains, nothing of it was paid.
      if (summen.brutto.empty() && summen.steuer.empty() && l.daten.steuern.size() == steuernVorher) abzuege.clear();
      // A line of nothing after the net amount (an empty part "ohne MwSt.
      // 0,00") does not take its place.
      if (betrag.w == 0 && !nettoKandidaten.empty()) return true;
      nettoKandidaten.emplace_back(betrag, &z);
    } else if (!gruppe && passt(gesamtSchlicht, kurz)) {
      gesamt.emplace(betrag, &z);
    } else {
      return false;
    }
    return true;  }

  // A net amount read beside an untaxed share is the taxed base alone where
  // it, the share and the VAT give the gross amount (and not without the
  // share): the invoice's net amount is both, the share a VAT line of its own
  // without tax. Where the page prints no net amount (only the sums of the
  // exempt and the taxed services), the VAT lines' bases are the taxed part.
  void unbesteuertenAnteilEinrechnen(const std::optional<Betrag>& steuer) {
    if (gruppe || unbesteuert.empty() || !steuer) return;
    auto netto = Betrag::ausDatensatz(summen.netto);
    if (summen.netto.empty() && !l.daten.steuern.empty()) {
      Betrag basen;
      for (const rechnung::Steuerzeile& t : l.daten.steuern) {
        const auto b = Betrag::ausDatensatz(t.basis);
        if (!b || (t.kategorie != "S" && !t.kategorie.empty())) return;
        basen.w += b->w;
        basen.nk = std::max(basen.nk, b->nk);
      }
      netto = basen;
    }
    const auto brutto = Betrag::ausDatensatz(summen.brutto);
    if (!netto || !brutto || netto->w + steuer->w == brutto->w) return;
    Betrag anteil;
    for (const auto& [b, z] : unbesteuert) {
      anteil.w += b.w;
      anteil.nk = std::max(anteil.nk, b.nk);
    }
    if (netto->w + anteil.w + steuer->w != brutto->w) return;
    const bool freiGelesen = std::any_of(l.daten.steuern.begin(), l.daten.steuern.end(), [](const rechnung::Steuerzeile& t) {
      return t.kategorie != "S" && !t.kategorie.empty();
    });
    summen.netto = Betrag{netto->w + anteil.w, std::max(netto->nk, anteil.nk), false}.text(2);
    l.berechnet("summen.netto", "Nettobetrag aus dem besteuerten und dem nicht besteuerten Anteil addiert.",
                regel::SummenUnbesteuert);
    if (freiGelesen) return;
    rechnung::Steuerzeile frei;
    frei.kategorie = "E";
    frei.satz.push_back('0');  // assigning the literal trips a false -Wrestrict in GCC 12
    frei.basis = anteil.text(2);
    frei.betrag = Betrag().text(2);
    frei.befreiungsgrund = "Steuerbefreit";
    l.daten.steuern.push_back(std::move(frei));
    l.berechnet(Format("steuern.%d", l.daten.steuern.size() - 1), "Nicht besteuerter Anteil, wie gedruckt.",
                regel::SummenUnbesteuert);
  }

  // What the lines read together decide: the items' sum before charges, a
  // bare "Gesamt" as the gross amount, the net amount among its candidates
  // and what was paid.
  void abschliessen() {
    // What earlier lines and readers put into the record is read back as the
    // record's text; the block's own amounts are at hand as they were read.
    auto lesen = [](std::string_view t) { return Betrag::ausDatensatz(t); };
    auto summe = [](const std::vector<Betrag>& betraege) {
      Betrag s;
      for (const Betrag& b : betraege) {
        s.w += b.w;
        s.nk = std::max(s.nk, b.nk);
      }
      return s;
    };
    // The VAT of the block: its total, else the sum of its VAT lines.
    auto steuerSumme = [&]() -> std::optional<Betrag> {
      if (auto st = lesen(summen.steuer)) return *st;
      if (l.daten.steuern.empty()) return std::nullopt;
      std::vector<Betrag> betraege;
      for (const rechnung::Steuerzeile& t : l.daten.steuern) {
        auto b = lesen(t.betrag);
        if (!b) return std::nullopt;
        betraege.push_back(*b);
      }
      return summe(betraege);
    };
    // The bare "Gesamt" is the gross amount where net + VAT give it.
    if (gesamt && summen.brutto.empty()) {
      const std::optional<Betrag> netto =
          !summen.netto.empty() ? lesen(summen.netto)
                                : (nettoKandidaten.empty() ? std::nullopt : std::optional<Betrag>(nettoKandidaten.back().first));
      const auto st = steuerSumme();
      if (netto && st && netto->w + st->w == gesamt->first.w) {
        summen.brutto = gesamt->first.text(2);
        summeBelegen(l, "summen.brutto", gesamt->second, regel::SummenBlock);
      }
    }
    if (nettoKandidaten.size() >= 2 && summen.positionen.empty()) {
      summen.positionen = nettoKandidaten.front().first.text(2);
      summeBelegen(l, "summen.positionen", nettoKandidaten.front().second, regel::SummenBlock);
    }
    if (!nettoKandidaten.empty() && summen.netto.empty()) {
      summen.netto = nettoKandidaten.back().first.text(2);
      summeBelegen(l, "summen.netto", nettoKandidaten.back().second, regel::SummenBlock);
    }
    unbesteuertenAnteilEinrechnen(steuerSumme());
    if (!direktGezahlt && !abzuege.empty()) {
      summen.gezahlt = summe(abzuege).text(2);
      Nachweis n = gelesen(regel::SummenAbzuege, "Aus mehreren Abzugszeilen addiert – bitte prüfen.");
      n.reparatur = Reparatur::Zusammengesetzt;
      l.setzen("summen.gezahlt", std::move(n), nullptr);
    }
  }
};

}  // namespace

void leser::summenBereich(int von, int bis, bool gruppe) {
  const TabellenMuster& m = tabellenMuster();
  if (!gruppe) steuertabelleLesen(von);
  summenblock block(*this, gruppe);
  for (int i = std::max(von, 0); i < bis && i < static_cast<int>(zeilen.size()); ++i) {
    const zeile& z = zeilen[static_cast<size_t>(i)];
    auto wert = summenBetrag(z);
    if (!wert) continue;
    const std::string roh = labelOhneBetrag(z, wert->satz);
    std::string ohneStrich = roh;
    RE2::GlobalReplace(&ohneStrich, m.bindestrich, R"(\1\2)");
    const std::string label = klein(ohneStrich);

    const size_t laenge = zeichenZahl(label);
    if (laenge > 50 && !(laenge <= 110 && passt(m.abzug, label) && passt(m.teilrechnung, label))) continue;
    if (trimmen(label).empty()) continue;
    if (block.einordnen(z, *wert, roh, label)) continue;
    // Letter-spaced print splits words ("Br uttosumme"): the label once more without blanks.
    std::string dicht = label;
    std::erase(dicht, ' ');
    if (dicht != label) block.einordnen(z, *wert, roh, dicht);
  }

  block.abschliessen();
}

}  // namespace zelto::erkennung
