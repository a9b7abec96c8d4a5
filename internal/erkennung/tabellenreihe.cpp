// A table row → an item: the row read by its words or by the place of its
// cells under the header, the readings of a scanned row tried where its
// amounts do not agree, and the quantity, unit and price put right where
// the cells say more than one value.
#include <algorithm>
#include <charconv>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabellenleser.h"

namespace zelto::erkennung {

namespace tabellenschritte {

// Quantity times unit price, less the row's discount, gives the row's total (to the cent).
bool gehtAuf(const rechnung::Position& p) {
  // Count and price named in the text ("Metallzuschlag Cu 8,450 kg à 5,9327"),
  // or the count left at its end beside the price's cell.
  if (trimmen(p.menge).empty() && !p.netto.empty()) {
    rechnung::Position t = p;
    return rechnen::mengeUndPreisAusText(t) || rechnen::mengeAmTextende(t, true);
  }
  auto menge = dezimal::Kanonisch(p.menge);
  auto preis = dezimal::Kanonisch(p.einzelpreis);
  auto netto = dezimal::Kanonisch(p.netto);
  if (!menge || !preis || !netto) return false;
  dezimal::Zahl produkt = menge->Mal(*preis);
  if (auto rabatt = dezimal::Kanonisch(p.rabattProzent); rabatt && !rabatt->IstNull()) {
    produkt = produkt.Minus(produkt.Prozent(*rabatt));
  }
  return produkt.Runden(2).Gleich(*netto);
}

// A price cell that names what its price is for: cent per unit ("31,48
// ct/kWh") or a price unit ("18,40 je 100 Stk", "7,90 €/100 St."). Group 1 is
// the figure, group 2 "ct" or "cent" for cents, group 3 the count of units.
const RE2& preiszelleMuster() {
  return muster().tabellePreisJeMenge;
}

// The row with a price cell that names a price unit or cent ("18,40 je 100
// Stk", "31,48 ct/kWh") set to the price of one unit in euro ("0,184",
// "0,3148"), so that the row reads as any other. Nothing when no cell names
// one, or the unit price would need more than four decimals.
std::optional<zeile> preisJeEinheit(const zeile& z) {
  for (size_t i = 0; i < z.teile.size(); ++i) {
    auto t = suchen(preiszelleMuster(), trimmen(z.teile[i].Text));
    if (!t) continue;
    const std::string cent(t->gruppe(2)), anzahl(t->gruppe(3));
    // A bare "/" without a count or cent is the unit of the price ("8,74 €/Monat"), read as it is;
    // a price in euro has its cents ("12/24 Stk" is a count).
    if (cent.empty() && (anzahl.empty() || t->gruppe(1).find(',') == std::string_view::npos)) continue;
    auto preis = dezimal::Lesen(t->gruppe(1));
    std::string ziffern = anzahl;
    std::erase(ziffern, '.');
    auto basis = dezimal::Lesen(ziffern.empty() ? std::string_view("1") : std::string_view(ziffern));
    if (!preis || !basis || basis->IstNull()) continue;
    dezimal::Zahl e = preis->Durch(*basis).first;
    if (!cent.empty()) e = e.Durch(dezimal::Ganz(100)).first;
    if (e.Stellen() > 4) continue;
    zeile neu = z;
    neu.teile[i].Text = e.Deutsch(std::max(2, e.Stellen()));
    textNeuSetzen(neu);
    return neu;
  }
  return std::nullopt;
}

// The unit of a row printed before its text, left of the text column: in a
// unit column of its own ("120 | Pers. | Fingerfood-Buffet") or after the
// quantity in its cell ("4 Fass | Helles 30 l"). A word read word by word
// into the description leaves it for the unit where it stands in such a
// cell and the quantity is printed left of the text as well; a unit of the
// list is taken by the columns already.
void einheitVorDemText(const zeile& z, double textX, rechnung::Position& p) {
  if (!p.einheit.empty() || p.menge.empty() || textX == -1) return;
  const auto menge = dezimal::Kanonisch(p.menge);
  if (!menge) return;
  std::string einheit;
  bool mengeVorn = false;
  for (const Teil& t : z.teile) {
    if (t.X + t.B > textX + tabellenmass::Spalte) continue;
    for (std::string_view w : woerter(std::string_view(t.Text))) {
      const auto zahl = dezimal::Lesen(w);
      if (zahl && zahl->Gleich(menge->Abs())) {
        mengeVorn = true;
        einheit.clear();
      } else if (mengeVorn) {
        einheit = std::string(w);
      }
    }
  }
  if (!mengeVorn || einheit.empty() || begriff(Begriff::Mal).passt(einheit) || !passt(muster().spaltenKurz, einheit)) return;
  const std::string vorn = einheit + " ";
  if (!p.beschreibung.starts_with(vorn)) return;
  p.beschreibung = std::string(trimmen(std::string_view(p.beschreibung).substr(vorn.size())));
  p.einheit = einheit;
}

// A bare figure of a rate ("19", "19,00", "0,00") in a part under the header
// cell that titles the VAT rate alone.
bool satzUnterSteuerspalte(const zeile& z, const std::vector<Teil>& kopf) {
  if (kopf.empty()) return false;
  const auto zellRollen = rollenDerKopfzellen(kopf);
  return std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
    const auto& r = zellRollen[spalteUnter(kopf, t)];
    return r.size() == 1 && r.front() == Rolle::Steuer && passt(tabellenMuster().satzZahl, trimmen(t.Text));
  });
}

}  // namespace tabellenschritte

using namespace tabellenschritte;

std::string_view leerAlsNull(std::string_view s) { return trimmen(s).empty() ? std::string_view("0") : s; }

bool reichtBisGesamt(const zeile& z, double gesamtX) {
  if (gesamtX == -1) return true;
  if (z.teile.empty()) return false;
  const Teil& letzter = z.teile.back();
  return letzter.X + letzter.B >= gesamtX - tabellenmass::BisGesamt;
}

void rabattPruefen(rechnung::Position& p) {
  if (!p.rabattProzent.empty()) return;
  auto t = suchen(tabellenMuster().rabattImText, p.beschreibung);
  if (!t) return;
  auto menge = dezimal::Kanonisch(p.menge);
  auto einzel = dezimal::Kanonisch(p.einzelpreis);
  auto netto = dezimal::Kanonisch(p.netto);
  auto prozent = dezimal::Lesen(t->gruppe(1));
  if (!menge || !einzel || !netto || !prozent) return;
  const dezimal::Zahl brutto = menge->Mal(*einzel);
  if (brutto.Minus(brutto.Prozent(*prozent)).Runden(2).Gleich(*netto) && !brutto.Runden(2).Gleich(*netto)) {
    p.rabattProzent = prozent->String();
  }
}

// The row begins with the number that follows the last item's.
// The first row under the header begins with the first number ("1", "a").
bool tabellenleser::naechsteNummer(const zeile& z) const {
  auto ganz = [](std::string_view t) {
    int n = -1;
    if (t.size() == 1 && t[0] >= 'a' && t[0] <= 'z') return t[0] - 'a' + 1;
    if (t.empty() || t.size() > 4) return n;
    const auto [rest, fehler] = std::from_chars(t.data(), t.data() + t.size(), n);
    return fehler == std::errc() && rest == t.data() + t.size() ? n : -1;
  };
  if (daten.positionen.size() == kopfAb) return ganz(nrVorn(z, nrGrenze).first) == 1;
  const int vorige = ganz(daten.positionen.back().nr);
  return vorige >= 0 && ganz(nrVorn(z, nrGrenze).first) == vorige + 1;
}

// The row as the reader takes it: within the table, a description cell
// split by OCR joined again, a misread position number or key put right, a
// unit mended, a price per several units turned into the price of one.
zeile tabellenleser::reiheVorbereiten(const zeile& zeileGanz) {
  berichtigt = berichtigung::Keine;
  wieGedruckt.clear();
  zeile gegeben = imTabellenbereich(zeileGanz);
  if (auto verbunden = textzellenVerbunden(gegeben)) gegeben = std::move(*verbunden);
  // OCR misreads a position number as letters or a mark ("L", "Er", "-"):
  // on a scan, a short part without digits under a position column, left
  // of the text column, is no part of the item's text.
  std::optional<zeile> ohneNr;
  if (gegeben.ocr && !rollen->empty() && rollen->front() == Rolle::Pos && textX > 0 && gegeben.teile.size() >= 2) {
    const Teil& erster = gegeben.teile.front();
    const std::string_view nr = trimmen(erster.Text);
    if (erster.X + erster.B < textX && zeichenZahl(nr) <= 3 && !hatZiffer(nr)) {
      ohneNr = gegeben;
      ohneNr->teile.erase(ohneNr->teile.begin());
      textNeuSetzen(*ohneNr);
    }
  }
  // A one in a column of codes right of the text (a tax key "1") read as
  // "l", "I" or "|": the digit. Never in a unit column, where "l" is a litre.
  if (gegeben.ocr && textX > 0 && !kopfZellen.empty()) {
    const zeile& vorher = ohneNr ? *ohneNr : gegeben;
    std::optional<zeile> ziffern;
    for (size_t k = 1; k < vorher.teile.size(); ++k) {
      const Teil& t = vorher.teile[k];
      const std::string_view text = trimmen(t.Text);
      if (!begriff(Begriff::OcrEins).passt(text) || t.X <= textX + tabellenmass::Spalte) continue;
      const std::vector<std::string> unter = rollenInKopf(kopfZellen, spalteUnter(kopfZellen, t));
      if (hatRolle(unter, Rolle::Einheit) || hatRolle(unter, Rolle::Text) || hatRolle(unter, Rolle::Menge)) continue;
      if (!ziffern) ziffern = vorher;
      ziffern->teile[k].Text.assign(1, '1');
    }
    if (ziffern) {
      textNeuSetzen(*ziffern);
      ohneNr = std::move(ziffern);
    }
  }
  if (gegeben.ocr) {
    const zeile& vorher = ohneNr ? *ohneNr : gegeben;
    if (auto einheiten = ocrEinheitenFlicken(vorher)) {
      if (const std::string gedruckt = gedruckteEinheit(vorher, *einheiten); !gedruckt.empty()) {
        berichtigt = berichtigung::Einheit;
        wieGedruckt = gedruckt;
      }
      ohneNr = std::move(einheiten);
    }
  }
  const zeile& zGegeben = ohneNr ? *ohneNr : gegeben;
  const std::optional<zeile> jeEinheit = preisJeEinheit(zGegeben);
  if (jeEinheit) {
    ergaenzt.emplace_back("einzelpreis", tabellenregel::PreisJeBasis);
    preisGedruckt = gedrucktesTeil(zGegeben, *jeEinheit);
  }
  return jeEinheit ? *jeEinheit : zGegeben;
}

// OCR readings of a row whose amounts do not agree as read.
void tabellenleser::ocrLesarten(const zeile& z, std::pair<rechnung::Position, bool>& gelesen) {
  if (z.ocr && !(gelesen.second && gehtAuf(gelesen.first))) {
    std::optional<std::pair<rechnung::Position, bool>> einzige;
    int loesungen = 0;
    std::vector<zeile> varianten = ocrKommaVarianten(z);
    if (hatRolle(*rollen, Rolle::Preiseinheit)) {
      // The quantity from the price unit first: it names the unit too.
      for (zeile& v : ocrMengeJeBasisVarianten(z, kopfZellen)) varianten.push_back(std::move(v));
      for (zeile& v : ocrPreiseinheitVarianten(z)) varianten.push_back(std::move(v));
    }
    if (hatRolle(*rollen, Rolle::Rabatt)) {
      for (zeile& v : ocrRabattVarianten(z)) varianten.push_back(std::move(v));
    }
    for (zeile& v : ocrGetrennteZellenVarianten(z, kopfZellen)) varianten.push_back(std::move(v));
    for (zeile& v : ocrEinsVarianten(z)) varianten.push_back(std::move(v));
    const size_t ohneProdukt = varianten.size();
    size_t gewaehlt = 0;
    auto pruefen = [&](size_t ab) {
      for (size_t k = ab; k < varianten.size() && loesungen <= 1; ++k) {
        auto r = positionLesen(varianten[k], *rollen, artikelVorn);
        if (!r.second) r = positionNachSpalten(varianten[k], kopfZellen, *rollen, artikelVorn);
                if (!r.second || !gehtAuf(r.first)) continue;
        // Two readings of the same quantity, price and total are one.
        if (einzige && einzige->first.menge == r.first.menge && einzige->first.einzelpreis == r.first.einzelpreis &&
            einzige->first.netto == r.first.netto) {
          continue;
        }
        if (++loesungen > 1) break;
        einzige = std::move(r);
        gewaehlt = k;
      }
    };
    pruefen(0);
    // The total from the product only where no reading of the printed
    // digits adds up.
    if (loesungen == 0) {
      for (zeile& v : ocrProduktVarianten(z)) varianten.push_back(std::move(v));
      pruefen(ohneProdukt);
    }
    if (loesungen == 1) {
      gelesen = std::move(*einzige);
      // A total taken from the product stands on no printed digit.
      const bool produkt = gewaehlt >= ohneProdukt;
      regel = produkt ? tabellenregel::OcrProdukt : tabellenregel::OcrLesart;
      berichtigt = produkt ? berichtigung::Produkt : berichtigung::Betraege;
      wieGedruckt = gedrucktesTeil(z, varianten[gewaehlt]);
    }
  }
  // A scan may lose a light title: a header of quantity and total without
  // the unit price's title over rows that print one. The row is read with
  // a price before the total where quantity × price then gives it.
  if (z.ocr && !(gelesen.second && gehtAuf(gelesen.first)) && !hatRolle(*rollen, Rolle::Einzel) &&
      hatRolle(*rollen, Rolle::Menge) && hatRolle(*rollen, Rolle::Gesamt)) {
    std::vector<std::string> mitPreis = *rollen;
    mitPreis.insert(std::find(mitPreis.begin(), mitPreis.end(), Rolle::Gesamt), Rolle::Einzel);
    auto r = positionLesen(z, mitPreis, artikelVorn);
    if (r.second && gehtAuf(r.first)) {
      gelesen = std::move(r);
      regel = tabellenregel::OhnePreistitel;
    }
  }
}

// A quantity taken from a column the header titles but gives no role (the
// factor of a fee schedule between the count and the amount) is none: the
// row is read again without the cells of such columns right of the text.
std::optional<zeile> tabellenleser::ohneFremdeMenge(const zeile& z, std::pair<rechnung::Position, bool>& gelesen) {
  std::optional<zeile> ohneFremde;
  if (gelesen.second && !gehtAuf(gelesen.first) && textX != -1 && !kopfZellen.empty()) {
    const auto menge = dezimal::Kanonisch(gelesen.first.menge);
    const auto preis = dezimal::Kanonisch(gelesen.first.einzelpreis);
    const auto betrag = dezimal::Kanonisch(gelesen.first.netto);
    bool mengeDort = false;
    zeile ohne = z;
    std::erase_if(ohne.teile, [&](const Teil& t) {
      const size_t j = spalteUnter(kopfZellen, t);
      if (!fremdeKopfzellen[j] || kopfZellen[j].X <= textX + tabellenmass::Spalte || t.X < kopfZellen[j].X - tabellenmass::Spalte) return false;
      const auto q = dezimal::Lesen(trimmen(t.Text));
      // The price and the amount the row was read with stay.
      if (q && ((preis && q->Gleich(*preis)) || (betrag && q->Gleich(*betrag)))) return false;
      mengeDort = mengeDort || (menge && q && q->Gleich(*menge));
      return true;
    });
    if (mengeDort) {
      textNeuSetzen(ohne);
      auto zweit = positionLesen(ohne, *rollen, artikelVorn);
      if (!zweit.second) zweit = positionNachSpalten(ohne, kopfZellen, *rollen, artikelVorn);
      if (zweit.second && !zweit.first.menge.empty()) {
        gelesen = std::move(zweit);
        regel = tabellenregel::OhneFremdeSpalte;
        ohneFremde = std::move(ohne);
      }
    }
  }
  return ohneFremde;
}

// A row with an amount under the amount's title and another under a column
// of money right of it that no role reads (the gross beside the net and its
// VAT): its last number is not its amount, it is read by its columns.
bool tabellenleser::geldRechtsVomBetrag(const zeile& z) const {
  const auto jeZelle = rollenDerKopfzellen(kopfZellen);
  bool betrag = false, rechts = false;
  for (const Teil& t : z.teile) {
    if (kopfZellen.empty() || !betragLesen(trimmen(t.Text))) continue;
    const size_t j = spalteUnter(kopfZellen, t);
    const std::string_view titel = kopfZellen[j].Text;
    betrag = betrag || jeZelle[j] == std::vector<std::string>{Rolle::Gesamt};
    rechts = rechts || (betrag && jeZelle[j].empty() &&
                        (titel.find("€") != std::string_view::npos || passt(m.brutto, titel)));
  }
  return rechts;
}

// A charge on the items above it, named by its rate ("3 % Aufschlag auf
// die Lieferung"): that rate of the last item or of the items under the
// header gives the row's amount, with its sign (a surcharge on a credited
// row is credited too). A row that names VAT is no charge. (A rate in the
// first row's text has no items above it to be a charge on: that row is an
// item whatever its text says, "50 % des Honorars".)
bool tabellenleser::zuschlagAufPosten(const rechnung::Position& p) const {
  const auto satz = suchen(m.satz, p.beschreibung);
  const auto satzZahl = dezimal::Lesen(satz ? satz->gruppe(1) : "");
  const auto betrag = dezimal::Kanonisch(p.netto);
  if (!satzZahl || !betrag || betrag->IstNull() || passt(m.umsatzsteuer, p.beschreibung) || daten.positionen.size() <= kopfAb) {
    return false;
  }
  const dezimal::Zahl posten = positionssumme(kopfAb);
  const auto letzte = dezimal::Kanonisch(daten.positionen.back().netto);
  for (const dezimal::Zahl& basis : {posten, letzte ? *letzte : dezimal::Zahl()}) {
    if (basis.Prozent(*satzZahl).Runden(2).Gleich(*betrag)) return true;
  }
  return false;
}

// A flat rate: a row of the item's text and its amount alone. A line that
// names a share ("5 % auf Übernachtung"), a charge (shipping) or a sum
// is none, unless it is a charge on the items; its own rules read it.
// Read word by word, the figure that ends such a text ("bis 30 km") takes
// the empty quantity column: where no part stands under that column, the
// row is read as a flat rate.
bool tabellenleser::pauschalLesen(const zeile& z, std::pair<rechnung::Position, bool>& gelesen) {
  bool pauschal = false;
  const bool mengeOhneSpalte = gelesen.second && !gelesen.first.menge.empty() && gelesen.first.einzelpreis.empty() &&
                               hatRolle(*rollen, Rolle::Einzel) && !kopfZellen.empty() &&
                               std::none_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
                                 return t.X > textX + tabellenmass::Spalte && hatRolle(rollenInKopf(kopfZellen, spalteUnter(kopfZellen, t)), Rolle::Menge);
                               });
  // A row with the next position number is an item even where its text
  // names a charge ("9  Parkgebühren   8,28"), a share or the tax a service
  // is about ("1.  Umsatzsteuererklärung 2024").
  const bool naechste = naechsteNummer(z);
  // All of a row's parts may stand beside the table: then it has no first one.
  const std::string_view erster = z.teile.empty() ? std::string_view() : trimmen(z.teile.front().Text);
  if ((!gelesen.second || mengeOhneSpalte) && textX != -1 && !passt(m.summenlabel, erster) &&
      !passt(m.positionssumme, z.text) && (naechste || !passt(m.nebenkosten, z.text)) && !passt(m.abzug, z.text) &&
      !passt(m.zahlbetrag, z.text) && !passt(m.netto, z.text) && !passt(m.brutto, z.text) &&
      (naechste || !passt(m.umsatzsteuer, z.text)) && reichtBisGesamt(z, gesamtX)) {
    auto flach = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn, true);
    if (flach.second && flach.first.menge.empty() &&
        (naechste || !passt(m.satz, flach.first.beschreibung) || daten.positionen.size() <= kopfAb ||
         zuschlagAufPosten(flach.first))) {
      gelesen = std::move(flach);
      regel = tabellenregel::Pauschal;
      pauschal = true;
    }
  }
  return pauschal;
}

// A scan that garbled the cells of quantity and unit ("3:84," for "6 Std.",
// "laE" for "4 Fl.", "12  St7:;"): the row is read without them, its
// quantity is the total over the price where that is the number read in
// the quantity column, or, where none reads there, comes out even (one
// decimal at most); the item is uncertain. A figure of the text ("0,7 l")
// is then no quantity, and the garbled marks are no text; a unit cell that
// reads as a unit gives the unit.
void tabellenleser::ocrOhneMengeUndEinheit(const zeile& z, std::pair<rechnung::Position, bool>& gelesen) {
  if (z.ocr && !(gelesen.second && gehtAuf(gelesen.first)) && textX > 0 && !kopfZellen.empty() &&
      hatRolle(*rollen, Rolle::Menge) && hatRolle(*rollen, Rolle::Einzel) && hatRolle(*rollen, Rolle::Gesamt) &&
      !hatRolle(*rollen, Rolle::Preiseinheit)) {
    zeile ohne = z;
    std::vector<std::string> gedruckt;
    std::vector<dezimal::Zahl> mengen;  // numbers read as printed in the quantity column
    bool rabatt = false;                // a cell stands in a discount column
    std::string einheit;                // a unit read in the unit column
    std::erase_if(ohne.teile, [&](const Teil& t) {
      if (t.X <= textX + tabellenmass::Spalte) return false;
      const std::vector<std::string> unter = rollenInKopf(kopfZellen, spalteUnter(kopfZellen, t));
      rabatt = rabatt || hatRolle(unter, Rolle::Rabatt);
      if (!hatRolle(unter, Rolle::Menge) && !hatRolle(unter, Rolle::Einheit)) return false;
      gedruckt.emplace_back(trimmen(t.Text));
      // A unit cell read as a unit (or one look-alike away from one) stays.
      if (!hatRolle(unter, Rolle::Menge)) {
        const std::string text(trimmen(t.Text));
        if (passt(tabellenMuster().einheitwort, text)) einheit = text;
        else if (auto e = ocrEinheit(text)) einheit = std::move(*e);
      }
      if (hatRolle(unter, Rolle::Menge)) {
        for (std::string_view w : woerter(std::string_view(t.Text))) {
          if (auto n = dezimal::Lesen(w)) mengen.push_back(*n);
        }
      }
      return true;
    });
    std::vector<std::string> ohneRollen = *rollen;
    std::erase_if(ohneRollen, [](const std::string& r) { return r == Rolle::Menge || r == Rolle::Einheit; });
    // A row with a discount is left to the discount's readings.
    if (!gedruckt.empty() && !rabatt) {
      textNeuSetzen(ohne);
      auto r = positionLesen(ohne, ohneRollen, artikelVorn);
      if (!r.second) r = positionNachSpalten(ohne, kopfZellen, ohneRollen, artikelVorn);
      const auto preis = dezimal::Kanonisch(r.first.einzelpreis);
      const auto betrag = dezimal::Kanonisch(r.first.netto);
      if (r.second && r.first.rabattProzent.empty() && preis && betrag && preis->Vorzeichen() > 0 &&
          betrag->Vorzeichen() > 0) {
        const auto [menge, ok] = betrag->Durch(*preis);
        const dezimal::Zahl gerundet = menge.Runden(2);
        const bool gelesenDort =
            mengen.empty() ? gerundet.Stellen() <= 1
                           : std::any_of(mengen.begin(), mengen.end(), [&](const dezimal::Zahl& n) { return n.Gleich(gerundet); });
        if (ok && gelesenDort && !gerundet.IstNull() && gerundet.Mal(*preis).Runden(2).Gleich(*betrag)) {
          r.first.menge = gerundet.String();
          r.first.einheit = einheit;
          gelesen = std::move(r);
          regel = tabellenregel::OcrOhneMenge;
          berichtigt = berichtigung::Betraege;
          wieGedruckt = verbinden(gedruckt, " ");
        }
      }
    }
  }
}

// A row by its words, or else by the place of its parts under the header.
// Sets `berichtigt` where the row was put right rather than read as printed.
std::pair<rechnung::Position, bool> tabellenleser::zeileLesen(const zeile& zeileGanz) {
  ergaenzt.clear();
  preisGedruckt.clear();
  const zeile z = reiheVorbereiten(zeileGanz);
  auto gelesen = wertrolleDoppelt || geldRechtsVomBetrag(z) ? std::pair<rechnung::Position, bool>{}
                                                             : positionLesen(z, *rollen, artikelVorn);
  regel = tabellenregel::Worte;
  if (!gelesen.second) {
    gelesen = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn);
    regel = tabellenregel::Spalten;
  }
  // A figure under the VAT rate's title ("19,00", "0,00") is the row's rate:
  // read from the right it passes for a price; the row is read by its cells.
  if (gelesen.second && gelesen.first.steuersatz.empty() && satzUnterSteuerspalte(z, kopfZellen)) {
    if (auto r = positionNachSpalten(z, kopfZellen, *rollen, artikelVorn, true); r.second) {
      gelesen = std::move(r);
      regel = tabellenregel::Steuerspalte;
    }
  }
  // OCR loses decimal commas ("27189 €") or reads them as ";": the row
  // with the amounts mended counts when quantity times price gives its total.
  if (!gelesen.second && z.ocr) {
    if (auto gemacht = ocrBetraegeFlicken(z)) {
      auto zweit = positionLesen(*gemacht, *rollen, artikelVorn);
      if (!zweit.second) zweit = positionNachSpalten(*gemacht, kopfZellen, *rollen, artikelVorn);
      if (zweit.second && gehtAuf(zweit.first)) {
        regel = tabellenregel::OcrBetraege;
        berichtigt = berichtigung::Betraege;
        wieGedruckt = gedrucktesTeil(z, *gemacht);
        return zweit;
      }
    }
  }
  ocrLesarten(z, gelesen);
  const std::optional<zeile> ohneFremde = ohneFremdeMenge(z, gelesen);
  const bool pauschal = pauschalLesen(z, gelesen);
  if (gelesen.second && !pauschal && !hatRolle(*rollen, Rolle::Preiseinheit)) {
    ergaenzen(gelesen.first, tabellenregel::MengePruefen,
              [&] { mengeUndPreisPruefen(ohneFremde ? *ohneFremde : z, kopfZellen, textX, gelesen.first); });
    // The amount as the product of three printed numbers (a factor or a
    // period column, a price per 1,000): read from all the row's cells.
    ergaenzen(gelesen.first, tabellenregel::DreiZahlen,
              [&] { mengeAusMehrerenZahlen(z, kopfZellen, gelesen.first, mietdauer); });
  }
  if (!pauschal) ocrOhneMengeUndEinheit(z, gelesen);
  if (gelesen.second) {
    ergaenzen(gelesen.first, tabellenregel::EinheitVorText, [&] { einheitVorDemText(z, textX, gelesen.first); });
  }
  if (gelesen.second && gelesen.first.einheit.empty() && !gelesen.first.menge.empty() && !mengenEinheit.empty()) {
    gelesen.first.einheit = mengenEinheit;
    ergaenzt.emplace_back("einheit", tabellenregel::EinheitImTitel);
  }
  return gelesen;
}

}  // namespace zelto::erkennung
