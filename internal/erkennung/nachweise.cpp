// Status from evidence. What makes a value certain is what checks it: the
// relations an invoice obeys (net + VAT = gross, base × rate = VAT, the VAT
// lines add up to the VAT total, the items add up to the net amount, the
// gross less what was paid is the payable amount, quantity × price = amount)
// and the label it was read behind. The evidence a reader gave a field is
// weighed again with the relations the record satisfies as a whole, by the
// one status function (status.h); nothing is certain because another field
// of its line or block is, and no amount is certain while its sign is in
// doubt.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/luecken.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

using rechnen::centAus;

namespace {

constexpr const char* Geprueft = " Rechnerisch geprüft.";

// Quantity × unit price = amount within a cent (prices may have four decimals).
bool mengeMalPreis(const rechnung::Position& p) {
  auto m = dezimal::Kanonisch(p.menge), e = dezimal::Kanonisch(p.einzelpreis);
  auto n = centAus(p.netto);
  if (!m || !e || !n) return false;
  auto produkt = m->Mal(*e).Runden(2).Cent();
  return produkt && std::abs(*produkt - *n) <= 1;
}

// A line that names money going back to the buyer: a cell that is only such
// a word (the heading of a credit column), or the word beside an amount (a
// refund or payout amount). A sentence without an amount says nothing.
bool umkehrZeile(const zeile& z) {
  const RE2& umkehr = muster().rechenUmkehr;
  for (const Teil& t : z.teile) {
    if (RE2::FullMatch(klein(trimmen(t.Text)), umkehr)) return true;
  }
  return passt(muster().rechenUmkehrWort, klein(z.text)) && letzterBetrag(z).has_value();
}

// The sign of the amounts is in doubt where the document turns the
// direction of the money (a credit note, a correction, a cancellation), a
// refund label gave the payable amount, a line names a refund, a payout or a
// credit column, or a total is negative: amounts that agree with each other
// agree just as well with every sign turned.
bool vorzeichenZweifelhaft(const leser& l) {
  const rechnung::Daten& d = l.daten;
  const std::string_view art = d.dokumentart;
  if (l.erstattung || art == rechnung::ArtGutschrift || art == rechnung::ArtKorrektur || art == rechnung::ArtStorno) {
    return true;
  }
  if (std::any_of(l.zeilen.begin(), l.zeilen.end(), umkehrZeile)) return true;
  const rechnung::Summen& s = d.summen;
  for (const std::string* w : {&s.netto, &s.steuer, &s.brutto, &s.zahlbetrag}) {
    if (centAus(*w).value_or(0) < 0) return true;
  }
  return false;
}

// A value that a sum of the record does not agree with stays in doubt; in
// the last weighing its note names the gap before what the reader said of it.
void lueckeVermerken(Nachweis& n, const std::map<std::string, std::string, std::less<>>& luecke,
                     std::string_view pfad, bool mitHinweis) {
  const auto g = luecke.find(pfad);
  if (g == luecke.end()) return;
  n.zweifel = Zweifel::Luecke;
  if (!mitHinweis) return;
  std::string eigen = n.erlaeuterung;
  if (eigen.empty() && !n.gedruckt.empty()) eigen = Format("Gedruckt steht „%s“.", n.gedruckt);
  n.erlaeuterung = std::string(trimmen(g->second + " Bitte prüfen. " + eigen));
}

// The evidence of a value in a gap whose status came without evidence (a
// computed value, one a reader already doubted): what its status says of it.
Nachweis ausStatus(const rechnung::Feldstatus& st) {
  Nachweis n;
  n.regel = RegelLuecke;
  n.berechnet = st.quelle == rechnung::QuelleBerechnet;
  n.ocr = st.quelle == rechnung::QuelleOcr;
  n.erlaeuterung = st.hinweis;
  return n;
}

}  // namespace

std::optional<Nachweis> grundNachweis(const leser& l, std::string_view pfad) {
  const auto st = l.felder.find(std::string(pfad));
  if (st == l.felder.end()) return std::nullopt;
  if (const auto n = l.nachweise.find(pfad); n != l.nachweise.end() && n->second.status == st->second) {
    return n->second.nachweis;
  }
  // A status set without its evidence: read behind a label, by OCR where its
  // source says so; computed values and what a reader already doubted keep
  // their status.
  if (st->second.quelle == rechnung::QuelleBerechnet || istUnsicher(st->second)) return std::nullopt;
  Nachweis n;
  n.labelRang = st->second.quelle == rechnung::QuelleText || st->second.quelle == rechnung::QuelleOcr ? 1 : 0;
  n.ocr = st->second.quelle == rechnung::QuelleOcr;
  n.erlaeuterung = st->second.hinweis;
  return n;
}

void umwerten(leser& l, std::string_view pfad, Nachweis n) {
  rechnung::Feldstatus& st = l.felder[std::string(pfad)];
  if (st.quelle == rechnung::QuelleOcr) n.ocr = true;
  rechnung::Feldstatus neu = bewerten(n);
  neu.seite = st.seite;
  neu.box = st.box;
  st = neu;
  l.nachweise[std::string(pfad)] = {std::move(n), std::move(neu)};
}

void summeBelegen(leser& l, std::string_view pfad, const zeile* z, std::string_view regel) {
  Nachweis n;
  n.regel = regel;
  n.labelRang = 1;
  if (z) {
    n.gedruckt = letzterBetragBerichtigt(*z);
    if (!n.gedruckt.empty()) n.reparatur = Reparatur::Dezimalkomma;
  }
  l.setzen(pfad, std::move(n), z);
}

void statusAusBelegen(leser& l) {
  const rechnung::Daten& d = l.daten;
  const rechnung::Summen& s = d.summen;
  const auto netto = centAus(s.netto), steuer = centAus(s.steuer), brutto = centAus(s.brutto);
  const auto zahlbetrag = centAus(s.zahlbetrag), gezahlt = centAus(s.gezahlt);

  // The relations.
  const bool summe = netto && steuer && brutto && *netto + *steuer == *brutto;
  const bool positionen = rechnen::positionenStimmen(d);
  std::vector<bool> zeileStimmt;
  int64_t basen = 0, betraege = 0;
  bool basenLesbar = !d.steuern.empty();
  for (const rechnung::Steuerzeile& t : d.steuern) {
    auto b = centAus(t.basis), v = centAus(t.betrag), satz = centAus(t.satz);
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
  // read twice checks nothing), and only where it was read as printed.
  const auto zahlbetragBeleg = grundNachweis(l, "summen.zahlbetrag");
  const bool zahlbetragGedruckt =
      zahlbetragBeleg && !zahlbetragBeleg->berechnet && zahlbetragBeleg->reparatur == Reparatur::Keine;
  const bool zahlung =
      brutto && zahlbetrag && gezahlt && *gezahlt != 0 && zahlbetragGedruckt && *brutto - *gezahlt == *zahlbetrag;

  // Relations hold one by one even in a record whose other sums do not; a
  // value is only confirmed by them where none of the record's sums
  // contradicts it.
  bool widerspruch = false;
  const std::vector<rechnung::Befund> befunde = rechnung::Pruefen(d);
  const auto luecke = luecken(d);
  for (const rechnung::Befund& b : befunde) {
    if (b.stufe == rechnung::StufeFehler && (b.code.starts_with("summe") || b.code.starts_with("steuer") ||
                                              b.code.starts_with("position") || b.code == "zahlbetrag")) {
      widerspruch = true;
    }
  }
  widerspruch = widerspruch || !positionen || d.steuern.empty();
  const bool zweifel = vorzeichenZweifelhaft(l);

  // A field's own evidence with the relations it satisfies; `summenwert`
  // marks the totals, whose relations a competing reading of other totals
  // takes away.
  auto werten = [&](const std::string& pfad, int beziehungen, bool summenwert) {
    const std::optional<Nachweis> basis = grundNachweis(l, pfad);
    if (!basis) return;
    Nachweis n = *basis;
    // Where the record contradicts itself, a value keeps one confirmation
    // at most: its label, or the relation that chose it.
    if (widerspruch) {
      n.relationen = n.labelRang == 1 ? 0 : std::min(beziehungen, 1);
    } else {
      n.relationen = summenwert && l.summenKonkurrenz ? 0 : beziehungen;
    }
    if (zweifel && n.zweifel == Zweifel::Keiner) n.zweifel = Zweifel::Vorzeichen;
    lueckeVermerken(n, luecke, pfad, l.letzteWaegung);
    // A repaired value keeps the note on its repair.
    if (!widerspruch && n.reparatur == Reparatur::Keine && n.relationen > 0 && bestaetigungen(n) >= 2) {
      n.erlaeuterung = std::string(trimmen(n.erlaeuterung + Geprueft));
    }
    umwerten(l, pfad, std::move(n));
    // The reader's evidence stays the base of a later weighing.
    l.nachweise[pfad].nachweis = *basis;
  };
  werten("summen.netto", summe + tabelleNetto + positionen, true);
  werten("summen.steuer", summe + tabelleSteuer, true);
  werten("summen.brutto", summe + zahlung, true);
  // Nothing paid: the payable amount is the gross amount. That checks a
  // payable amount the arithmetic took as the gross; one read behind its own
  // label it does not confirm again (the same amount read twice).
  const bool nichtsGezahlt = brutto && zahlbetrag && gezahlt.value_or(0) == 0 && *brutto == *zahlbetrag &&
                             zahlbetragBeleg && zahlbetragBeleg->labelRang == 0;
  werten("summen.zahlbetrag", zahlung || nichtsGezahlt, true);
  werten("summen.gezahlt", zahlung && gezahlt && *gezahlt != 0, true);
  werten("summen.positionen", positionen, false);
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    const std::string pfad = Format("steuern.%d", i);
    if (!l.felder.contains(pfad)) {
      Nachweis n;
      n.regel = regel::Beziehungen;
      umwerten(l, pfad, n);
    }
    werten(pfad, zeileStimmt[i] + (d.steuern.size() > 1 && tabelleSteuer), true);
  }
  // An item's amount may be confirmed twice (the items add up; quantity ×
  // price), its description never by the amounts: the line as a whole is
  // confirmed once at most.
  for (size_t i = 0; i < d.positionen.size(); ++i) {
    const std::string pfad = Format("positionen.%d", i);
    std::optional<Nachweis> n = l.felder.contains(pfad) ? grundNachweis(l, pfad) : std::optional<Nachweis>(Nachweis{});
    if (!n) continue;
    const rechnung::Position& p = d.positionen[i];
    // Quantity 1 at the amount itself checks nothing.
    const auto menge = dezimal::Kanonisch(p.menge);
    const bool leer = menge && menge->Text(4) == "1.0000" && centAus(p.einzelpreis) == centAus(p.netto);
    const bool mitProdukt = mengeMalPreis(p) && !leer;
    const bool bestaetigt = n->labelRang == 1 || positionen || mitProdukt;
    // The note says what the arithmetic checked and what it did not, where
    // the reader left none of its own.
    const bool rechnerisch = n->regel == regel::RechnerischePositionen || n->regel == regel::PositionenZurNettosumme;
    // A repaired amount keeps the note on its repair, the reader's or the one
    // its printed text earns.
    const bool reparaturHinweis =
        n->reparatur != Reparatur::Keine && (!n->erlaeuterung.empty() || !n->gedruckt.empty());
    const bool eigenerHinweis = reparaturHinweis || (!n->erlaeuterung.empty() && !rechnerisch);
    Nachweis zeile = *n;
    zeile.labelRang = 0;
    zeile.relationen = bestaetigt ? 1 : 0;
    // The column it stood in is the line's one confirmation where the amounts
    // give none; never a second one beside them.
    if (bestaetigt) zeile.ort = Ort::Keiner;
    if (zweifel && zeile.zweifel == Zweifel::Keiner) zeile.zweifel = Zweifel::Vorzeichen;
    lueckeVermerken(zeile, luecke, pfad, l.letzteWaegung);
    if (positionen && !eigenerHinweis) {
      zeile.erlaeuterung =
          mitProdukt ? "Betrag rechnerisch geprüft (Menge × Preis, Summe der Positionen); Beschreibung bitte prüfen."
                     : "Betrag rechnerisch geprüft (Summe der Positionen); Menge, Einzelpreis und Beschreibung bitte prüfen.";
    }
    umwerten(l, pfad, std::move(zeile));
    l.nachweise[pfad].nachweis = *n;
  }
}

void statusFestlegen(leser& l) {
  l.letzteWaegung = true;
  statusAusBelegen(l);
  // Values in a gap whose status came without evidence (computed, or
  // already doubted by their reader) were left as they were by that; they
  // take the gap's doubt and note here, their status's own account kept as
  // their evidence.
  for (const auto& [pfad, text] : luecken(l.daten)) {
    const auto st = l.felder.find(pfad);
    if (st == l.felder.end() || istFehlend(st->second)) continue;
    l.spur.emplace_back(pfad, RegelLuecke);
    if (const auto n = l.nachweise.find(pfad); n != l.nachweise.end() && n->second.status == st->second) continue;
    const Nachweis basis = ausStatus(st->second);
    Nachweis n = basis;
    lueckeVermerken(n, {{pfad, text}}, pfad, true);
    umwerten(l, pfad, std::move(n));
    l.nachweise[pfad].nachweis = basis;
  }
}

}  // namespace zelto::erkennung
