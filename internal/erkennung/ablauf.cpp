// The text path of recognition, stage by stage.
//
// How recognition works. A PDF without a readable e-invoice attached arrives
// here as page models: text parts with their places, from the text layer or
// from OCR. Recognition turns them into an invoice record and a status for
// every field it filled; it never fails, it answers found or not found.
//
//  1. Lines. The parts become one list of lines over all pages in reading
//     order (zeilenListe), each with its page, baseline, height and, on a
//     scan, the OCR confidence.
//  2. OCR normalisation. Amounts printed with a stray character or another
//     currency's sign are put right in the lines, so that every reader sees
//     them as they were meant (normalisieren.cpp).
//  3. Header and column model. The item table's header row (its column
//     roles) ends the head region; what lies above it is the letter's head.
//  4. Header fields and parties: candidates, then one choice. Readers look
//     for the number, dates, the document's kind, the parties, their
//     identifiers, bank and contacts; each says what speaks for its value (a
//     label, a set phrase, the place on the page: window, sender line,
//     letterhead, footer) as typed evidence. Number, date and parties are
//     proposed by every reader (kopfSetzen, parteiSetzen) and then chosen
//     once (kopfWaehlen, verkaeuferWaehlen) by weight: the label's rank, the
//     set phrase, the place, a second print of the value, the imprint
//     naming the seller; a confirmed value of nearly the same weight
//     competes, and a block label or the buyer's own name is never the seller.
//  5. Rows. The item table is read row by row into items; then the totals
//     block, the VAT lines and label–value sections.
//  6. Arithmetic. The amounts are checked against the relations an invoice
//     obeys (items add up to the net amount, net + VAT = gross, …); where the
//     reading does not add up, the reading that does takes its place.
//  7. Statuses. Every status comes from one function (status.h) that maps the
//     evidence to "sicher", "wahrscheinlich" or "unsicher": two independent
//     confirmations, one, or none; OCR, repairs and doubts cap it. No reader
//     names a status, and no step reads a note back. After the last step
//     that reads or changes a value, every status is weighed once more from
//     all its evidence (statusFestlegen): a value in a sum that does not add
//     up (items against the net amount, VAT, the payable amount) stays
//     "unsicher", its note naming the gap (luecken.h).
//  8. Record. The record, the statuses and the notes become the result;
//     Auswerten then checks the record as a whole (auswerten.cpp).
//
// Every rule that sets a field carries a short name (its evidence's `regel`),
// kept in the reader state's trace in the order the rules fired.
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/erkennung/ablauf.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/luecken.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

constexpr int KopfHoechstens = 80;  // the head region never reaches further

// Where the text came from, said once for the whole document.
void quelleVermerken(const std::vector<Seite>& seiten, Ergebnis& e) {
  int ocrSeiten = 0;
  for (const Seite& s : seiten) ocrSeiten += s.Quelle == QuelleOcr ? 1 : 0;
  const int alleSeiten = static_cast<int>(seiten.size());
  if (ocrSeiten == alleSeiten) {
    e.quelle = std::string(rechnung::QuelleOcr);
    e.hinweise.emplace_back(
        "Der Text wurde per Texterkennung (OCR) aus einem Bild gewonnen. Bitte alle Angaben besonders sorgfältig "
        "prüfen.");
  } else if (ocrSeiten > 0) {
    e.quelle = "gemischt";
    e.hinweise.push_back(Format("%d von %d Seiten wurden per Texterkennung (OCR) gelesen.", ocrSeiten, alleSeiten));
  } else {
    e.quelle = std::string(rechnung::QuelleText);
  }
}

// The head region ends at the item table's header row.
int kopfBereich(const std::vector<zeile>& zeilen) {
  int kopfgrenze = static_cast<int>(zeilen.size());
  for (size_t i = 0; i < zeilen.size(); ++i) {
    if (auto kopf = kopfzeileIn(zeilen, i)) {
      kopfgrenze = static_cast<int>(kopf->von);
      break;
    }
  }
  return std::min(kopfgrenze, KopfHoechstens);
}

// Number, dates, kind, parties, identifiers, bank and contacts.
void kopfUndParteien(leser& l, int kopfgrenze) {
  l.dokumentart(kopfgrenze);
  l.kopfdaten(kopfgrenze);
  // Amounts in another currency than the euro lose its sign once the header named it.
  if (l.daten.waehrung != "EUR") fremdwaehrungAbloesen(l.zeilen);
  l.parteienLesen(kopfgrenze);
  l.kennungenLesen();
  l.vertretenerVerkaeufer();
  l.bankLesen();
  l.kontakteLesen();
  l.skontoLesen();
}

// The item table; answers the index of its last line (the totals begin behind it).
int positionen(leser& l, int kopfgrenze) {
  int tabellenende = l.steuerJeZeileLesen();
  if (tabellenende < 0) tabellenende = l.tabelleLesen();
  // Without an item table in a document shorter than the head region, the
  // totals block begins at its first line labelled as a total and carrying
  // an amount ("Rechnungsbetrag   25,64 €"); the lines above it are items.
  if (tabellenende < 0 && kopfgrenze >= static_cast<int>(l.zeilen.size())) {
    for (size_t i = 0; i < l.zeilen.size() && tabellenende < 0; ++i) {
      const zeile& z = l.zeilen[i];
      if (!z.teile.empty() && passt(tabellenMuster().summenlabel, trimmen(z.teile.front().Text)) && letzterBetrag(z)) {
        tabellenende = static_cast<int>(i) - 1;
      }
    }
  }
  return tabellenende < 0 ? kopfgrenze : tabellenende;
}

// Totals, VAT lines and label–value sections.
void summen(leser& l, int tabellenende) {
  l.summenLesen(tabellenende + 1);
  l.wertpaareLesen();
  l.steuerHinweis();
}

// The arithmetic and the completions that follow from it.
void rechnen(leser& l, const std::vector<stoerzeichen>& berichtigt) {
  l.ergaenzen();
  l.rechnerischErgaenzen();
  l.einheitenAusTexten();
  l.mengenAusTexten();
  l.positionssaetzeErgaenzen();
  l.ocrPositionenBerichtigen();
  l.ocrBeschreibungenBereinigen();
  stoerzeichenVermerken(l, berichtigt);
  l.leistungAusPositionen();
  l.bezugLesen();
}

}  // namespace

Ergebnis ausText(const std::vector<Seite>& seiten) { return ausText(seiten, nullptr); }

Ergebnis ausText(const std::vector<Seite>& seiten, std::vector<std::pair<std::string, std::string>>* spur) {
  Ergebnis e;
  e.version = RegelVersion;
  leser l(zeilenListe(seiten));
  if (l.zeilen.empty()) {
    e.quelle = "keine";
    e.hinweise.emplace_back("Im Dokument wurde kein Text gefunden. Bitte die Angaben manuell erfassen.");
    e.daten.dokumentart = std::string(rechnung::ArtRechnung);
    return e;
  }
  ocrTabellenstricheEntfernen(l.zeilen);
  ocrUebertragAngleichen(l.zeilen);
  ocrSteuersatzBerichtigen(l.zeilen);
  ocrVerklebteWoerterTrennen(l.zeilen);
  const std::vector<stoerzeichen> berichtigt = stoerzeichenBerichtigen(l.zeilen);
  ocrWaehrungstitelTrennen(l.zeilen);
  quelleVermerken(seiten, e);

  const int kopfgrenze = kopfBereich(l.zeilen);
  kopfUndParteien(l, kopfgrenze);
  summen(l, positionen(l, kopfgrenze));
  // Identifiers, bank and contacts: every reader has proposed, one choice decides.
  l.angabenWaehlen();
  rechnen(l, berichtigt);
  einzelleistungLesen(l);
  statusFestlegen(l);

  if (l.daten.positionen.empty()) {
    e.hinweise.emplace_back("Keine Positionstabelle erkannt. Bitte die Positionen manuell erfassen.");
  }
  if (spur) {
    for (const auto& [pfad, regel] : l.spur) spur->emplace_back(pfad, regel);
  }
  e.daten = std::move(l.daten);
  e.felder = std::move(l.felder);
  for (std::string& h : l.hinweise) e.hinweise.push_back(std::move(h));
  return e;
}

}  // namespace zelto::erkennung
