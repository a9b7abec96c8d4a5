// Status from evidence. What makes a value certain is what checks it: the
// relations an invoice obeys (net + VAT = gross, base × rate = VAT, the VAT
// lines add up to the VAT total, the items add up to the net amount, the
// gross less what was paid is the payable amount, quantity × price = amount)
// and a label read on a reliable line. Two of them make a field "sicher" (a
// value read by OCR stays "wahrscheinlich"); nothing is certain because
// another field of its line or block is.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

namespace {

constexpr const char* Geprueft = " Rechnerisch geprüft.";

std::optional<int64_t> cent(std::string_view text) {
  auto z = dezimal::Kanonisch(text);
  if (!z) return std::nullopt;
  auto c = z->Runden(2).Cent();
  if (!c) return std::nullopt;
  return *c;
}

// Quantity × unit price = amount within a cent (prices may have four decimals).
bool mengeMalPreis(const rechnung::Position& p) {
  auto m = dezimal::Kanonisch(p.menge), e = dezimal::Kanonisch(p.einzelpreis);
  auto n = cent(p.netto);
  if (!m || !e || !n) return false;
  auto produkt = m->Mal(*e).Runden(2).Cent();
  return produkt && std::abs(*produkt - *n) <= 1;
}

}  // namespace

void statusAusBelegen(leser& l) {
  const rechnung::Daten& d = l.daten;
  const rechnung::Summen& s = d.summen;
  const auto netto = cent(s.netto), steuer = cent(s.steuer), brutto = cent(s.brutto);
  const auto zahlbetrag = cent(s.zahlbetrag), gezahlt = cent(s.gezahlt);

  // A label counts where the labelled reading found the value on a reliable
  // line; values the arithmetic chose, computed ones and repaired digits do not.
  auto status = [&](const std::string& pfad) -> rechnung::Feldstatus* {
    auto it = l.felder.find(pfad);
    return it == l.felder.end() ? nullptr : &it->second;
  };
  auto label = [&](const std::string& pfad) {
    const rechnung::Feldstatus* st = status(pfad);
    return st && st->quelle == rechnung::QuelleText && st->guete != rechnung::GueteUnsicher &&
           !st->hinweis.starts_with("Die Beträge wurden übernommen") && !st->hinweis.starts_with("Gedruckt steht");
  };

  // The relations.
  const bool summe = netto && steuer && brutto && *netto + *steuer == *brutto;
  bool positionen = !d.positionen.empty();
  int64_t positionssumme = 0;
  for (const rechnung::Position& p : d.positionen) {
    auto c = cent(p.netto);
    positionen = positionen && c.has_value();
    positionssumme += c.value_or(0);
  }
  positionen = positionen && netto && positionssumme - cent(s.nachlaesse).value_or(0) == *netto;
  std::vector<bool> zeileStimmt;
  int64_t basen = 0, betraege = 0;
  bool basenLesbar = !d.steuern.empty();
  for (const rechnung::Steuerzeile& t : d.steuern) {
    auto b = cent(t.basis), v = cent(t.betrag), satz = cent(t.satz);
    zeileStimmt.push_back(b && v && satz && *satz > 0 && std::abs(rechnen::steuerVon(*b, *satz) - *v) <= 1);
    basenLesbar = basenLesbar && b.has_value() && v.has_value();
    basen += b.value_or(0);
    betraege += v.value_or(0);
  }
  const bool alleZeilen = !zeileStimmt.empty() && std::all_of(zeileStimmt.begin(), zeileStimmt.end(), [](bool b) { return b; });
  // The VAT table confirms the net amount and the VAT where its rows hold and add up to them.
  const bool tabelleNetto = alleZeilen && basenLesbar && netto && basen == *netto;
  const bool tabelleSteuer = alleZeilen && basenLesbar && steuer && betraege == *steuer;
  // The payable amount printed as the gross amount less what was paid: a
  // relation of three amounts only where something was paid (the same amount
  // read twice checks nothing).
  auto gedruckt = [&](const std::string& pfad) {
    const rechnung::Feldstatus* st = status(pfad);
    return st && st->quelle != rechnung::QuelleBerechnet && !st->hinweis.starts_with("Gedruckt steht");
  };
  const bool zahlung = brutto && zahlbetrag && gezahlt && *gezahlt != 0 && gedruckt("summen.zahlbetrag") &&
                       *brutto - *gezahlt == *zahlbetrag;

  // Relations hold one by one even in a record whose other sums do not; a
  // value is only certain where none of the record's sums contradicts it.
  bool widerspruch = false;
  for (const rechnung::Befund& b : rechnung::Pruefen(d)) {
    if (b.stufe == rechnung::StufeFehler && (b.code.starts_with("summe") || b.code.starts_with("steuer") ||
                                              b.code.starts_with("position") || b.code == "zahlbetrag")) {
      widerspruch = true;
    }
  }
  widerspruch = widerspruch || !positionen || d.steuern.empty();

  auto werten = [&](const std::string& pfad, int beziehungen) {
    rechnung::Feldstatus* st = status(pfad);
    // What recognition put right or made up, or found reason to doubt, no
    // relation makes more certain.
    if (!st || st->quelle == rechnung::QuelleBerechnet || st->guete == rechnung::GueteUnsicher) return;
    const int belege = beziehungen + (label(pfad) ? 1 : 0);
    if (belege >= 2 && !widerspruch) {
      // A value read by OCR is never certain: the check is only noted.
      if (st->quelle != rechnung::QuelleOcr) st->guete = std::string(rechnung::GueteSicher);
      if (!st->hinweis.ends_with(Geprueft)) st->hinweis = std::string(trimmen(st->hinweis + Geprueft));
    } else if (st->guete == rechnung::GueteSicher) {
      st->guete = std::string(rechnung::GueteWahrscheinlich);
    }
  };
  werten("summen.netto", summe + tabelleNetto + positionen);
  werten("summen.steuer", summe + tabelleSteuer);
  werten("summen.brutto", summe + zahlung);
  werten("summen.zahlbetrag", zahlung);
  werten("summen.gezahlt", zahlung && gezahlt && *gezahlt != 0);
  werten("summen.positionen", positionen);
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    const std::string pfad = Format("steuern.%d", i);
    if (!status(pfad)) l.felder[pfad].guete = rechnung::GueteWahrscheinlich;
    werten(pfad, zeileStimmt[i] + (d.steuern.size() > 1 && tabelleSteuer));
  }
  // An item's amount may be confirmed twice (the items add up; quantity ×
  // price), its description never by the amounts: the line as a whole is at
  // best "wahrscheinlich".
  for (size_t i = 0; i < d.positionen.size(); ++i) {
    const std::string pfad = Format("positionen.%d", i);
    rechnung::Feldstatus& st = l.felder[pfad];
    if (st.guete.empty() || st.guete == rechnung::GueteSicher) st.guete = rechnung::GueteWahrscheinlich;
    // The note says what the arithmetic checked and what it did not.
    const bool ohneEigenenHinweis =
        st.hinweis.empty() || st.hinweis == "Die Beträge wurden übernommen, weil sie rechnerisch aufgehen.";
    // Quantity 1 at the amount itself checks nothing.
    const rechnung::Position& p = d.positionen[i];
    const auto menge = dezimal::Kanonisch(p.menge);
    const bool leer = menge && menge->Text(4) == "1.0000" && cent(p.einzelpreis) == cent(p.netto);
    if (positionen && ohneEigenenHinweis) {
      st.hinweis = mengeMalPreis(p) && !leer
                       ? "Betrag rechnerisch geprüft (Menge × Preis, Summe der Positionen); Beschreibung bitte prüfen."
                       : "Betrag rechnerisch geprüft (Summe der Positionen); Menge, Einzelpreis und Beschreibung bitte prüfen.";
    }
  }
}

}  // namespace zelto::erkennung
