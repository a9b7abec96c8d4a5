// The arithmetic reading taken into the record. It is read for every
// document and chosen against the labelled reading by the relations each
// satisfies (lesungWaehlen): where the labelled totals and items do not add
// up (or were not found), the amounts the arithmetic reading found adding up
// take their place; summaries of the items and a payable amount left after
// what was paid are put right on the way. What it sets carries its evidence
// (the rule that read it, a repair of a scan's digits), never a status.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/luecken.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/tabelle.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

using namespace rechnen;

std::optional<int64_t> rechnen::positionenSumme(const rechnung::Daten& d) {
  int64_t summe = 0;
  for (const rechnung::Position& p : d.positionen) {
    auto c = centAus(p.netto);
    if (!c) return std::nullopt;
    summe += *c;
  }
  return summe;
}

bool rechnen::positionenStimmen(const rechnung::Daten& d) {
  const auto summe = positionenSumme(d);
  const auto netto = centAus(d.summen.netto);
  return !d.positionen.empty() && summe && netto && *summe - centAus(d.summen.nachlaesse).value_or(0) == *netto;
}

namespace {

// The relations the labelled reading satisfies: net + VAT = gross, each VAT
// line base × rate = VAT, the items add up to the net amount.
int beziehungenDerLabel(const rechnung::Daten& d, bool positionenStimmen) {
  const rechnung::Summen& s = d.summen;
  int n = 0;
  auto netto = centAus(s.netto), steuer = centAus(s.steuer), brutto = centAus(s.brutto);
  if (netto && steuer && brutto && *netto + *steuer == *brutto) ++n;
  for (const rechnung::Steuerzeile& t : d.steuern) {
    auto b = centAus(t.basis), v = centAus(t.betrag), satz = satzAus(t.satz);
    if (b && v && satz && *v != 0 && std::abs(steuerVon(*b, *satz) - *v) <= 1) ++n;
  }
  if (positionenStimmen) ++n;
  return n;
}

// The payable amount where the labelled one is no remainder of the gross
// amount after what was paid: the arithmetic reads the lines after the last
// line that prints the gross amount, and takes the remainder it finds there.
void zahlbetragAusAbzuegen(leser& l) {
  rechnung::Summen& s = l.daten.summen;
  const auto brutto = centAus(s.brutto);
  if (!brutto) return;
  // A payable amount computed as the gross amount less what was paid agrees
  // with it by construction: it is looked for after the gross amount all the same.
  const auto zahlStatus = l.felder.find("summen.zahlbetrag");
  const bool berechnet = zahlStatus != l.felder.end() && zahlStatus->second.quelle == rechnung::QuelleBerechnet;
  if (!berechnet && *brutto - centAus(s.gezahlt).value_or(0) == centAus(s.zahlbetrag).value_or(*brutto + 1)) return;
  // The lines that print the gross amount, from the last: a payment of the
  // whole amount or a breakdown's gross column may print it too.
  abzuege a;
  for (size_t i = l.zeilen.size(), versuche = 0; i-- > 0 && !a.z && versuche < 3;) {
    auto b = letzterBetrag(l.zeilen[i]);
    if (!b || b->Runden(2).Cent().value_or(0) != *brutto) continue;
    ++versuche;
    const size_t bis = std::min(l.zeilen.size(), i + AbzugZeilen + 1);
    const std::vector<zeile> danach(l.zeilen.begin() + static_cast<long>(i), l.zeilen.begin() + static_cast<long>(bis));
    a = abzuegeFinden(zeilenRollen(danach), 0, *brutto);
  }
  if (!a.z) return;
  s.zahlbetrag = centText(a.zahlbetrag);
  s.gezahlt = centText(a.gezahlt);
  const zeile* restzeile = &l.zeilen[static_cast<size_t>(a.z->idx)];
  l.setzen("summen.zahlbetrag", rechenNachweis(regel::RechnerischerZahlbetrag, a.gedruckt, RechnerischHinweis), restzeile);
  if (a.gezahlt != 0) l.berechnet("summen.gezahlt", RechnerischHinweis);
  statusAusBelegen(l);
}

// Items followed or preceded by a summary of themselves (per product, per
// card, per cost centre): the rows split into two runs that each add up to
// the net amount. The longer run is the itemisation, the shorter one the
// summary and no items; a tie keeps the first run. The statuses of the kept
// items move with them.
void summenblockWeglassen(leser& l, int64_t netto, int64_t nachlaesse) {
  std::vector<rechnung::Position>& p = l.daten.positionen;
  std::vector<int64_t> vorn(p.size() + 1, 0);  // vorn[k]: the amounts of the first k items
  for (size_t k = 0; k < p.size(); ++k) {
    auto c = centAus(p[k].netto);
    if (!c) return;
    vorn[k + 1] = vorn[k] + *c;
  }
  const int64_t ziel = netto + nachlaesse;
  if (p.size() < 3 || ziel == 0 || vorn.back() != 2 * ziel) return;
  size_t teilung = 0;
  for (size_t k = 1; k < p.size() && !teilung; ++k) {
    if (vorn[k] == ziel) teilung = k;
  }
  if (!teilung) return;
  const bool ersteBehalten = teilung >= p.size() - teilung;
  const size_t von = ersteBehalten ? 0 : teilung, bis = ersteBehalten ? teilung : p.size();
  std::map<std::string, rechnung::Feldstatus> behalten;
  std::map<std::string, leser::gesetzt> belege;
  for (size_t k = 0; k < p.size(); ++k) {
    const std::string pfad = Format("positionen.%d", k);
    if (auto n = l.nachweise.find(pfad); n != l.nachweise.end()) {
      if (k >= von && k < bis) belege.emplace(Format("positionen.%d", k - von), n->second);
      l.nachweise.erase(n);
    }
    auto it = l.felder.find(pfad);
    if (it == l.felder.end()) continue;
    if (k >= von && k < bis) behalten.emplace(Format("positionen.%d", k - von), it->second);
    l.felder.erase(it);
  }
  for (auto& [pfad, status] : behalten) l.felder[pfad] = std::move(status);
  for (auto& [pfad, beleg] : belege) l.nachweise[pfad] = std::move(beleg);
  p = std::vector<rechnung::Position>(p.begin() + static_cast<long>(von), p.begin() + static_cast<long>(bis));
  rechnung::Summen& s = l.daten.summen;
  if (centAus(s.positionen) == vorn.back()) s.positionen = centText(vorn[bis] - vorn[von]);
}

// Labelled totals that add up (net + VAT = gross) but no item table, where
// the arithmetic found no totals of its own (a VAT table that leaves part of
// the net amount untaxed, or no VAT at all): the items are the amount lines
// above the net amount's line that add up to it. On a document without VAT
// (a small business, an exempt supply) the net amount is the gross amount.
void positionenZurNettosumme(leser& l) {
  rechnung::Daten& d = l.daten;
  const rechnung::Summen& s = d.summen;
  const auto netto = centAus(s.netto), steuer = centAus(s.steuer), brutto = centAus(s.brutto);
  // A VAT row of nothing (0 % of the net amount) is no VAT.
  const bool steuerzeilen = std::any_of(d.steuern.begin(), d.steuern.end(),
                                        [](const rechnung::Steuerzeile& t) { return centAus(t.betrag).value_or(1) != 0; });
  if (!d.positionen.empty() || !d.nachlaesse.empty() || !netto || !steuer || !brutto || *netto + *steuer != *brutto ||
      *netto == 0 || *steuer * *netto < 0 || (*steuer == 0) == steuerzeilen) {
    return;
  }
  const std::vector<rzeile> rz = zeilenRollen(l.zeilen);
  std::optional<size_t> summenZeile;
  for (size_t i = 0; i < rz.size() && !summenZeile; ++i) {
    const rzeile& z = rz[i];
    const bool label = *steuer == 0 ? z.netto || z.brutto : z.netto && !z.steuer;
    if (label && z.rand >= 0 && cent(z.zahlen[static_cast<size_t>(z.rand)]) == *netto) summenZeile = i;
  }
  if (!summenZeile) return;
  const positionszeilen pz = positionenFinden(rz, *summenZeile, *netto);
  int64_t summe = 0;
  for (size_t k = 0; k < pz.zeilen.size(); ++k) {
    const size_t i = pz.zeilen[k];
    const std::optional<size_t> vorige = k > 0 ? std::optional(pz.zeilen[k - 1]) : std::nullopt;
    const size_t naechste = k + 1 < pz.zeilen.size() ? pz.zeilen[k + 1] : pz.ende.value_or(*summenZeile);
    const rechenpos pos = positionLesen(rz, i, vorige, naechste, std::nullopt);
    summe += pos.netto;
    const std::string pfad = Format("positionen.%d", d.positionen.size());
    l.setzen(pfad, rechenNachweis(regel::PositionenZurNettosumme, berichtigtGedruckt(rz[i], pos.p), RechnerischHinweis),
             pos.z);
    d.positionen.push_back(pos.p);
  }
  if (d.positionen.empty()) return;
  d.summen.positionen = centText(summe);
  l.berechnet("summen.positionen", "Summe der erkannten Positionen.");
  statusAusBelegen(l);
}

// The labelled items, where the arithmetic read the same items and differs
// only in amounts it repaired on a scan: their other columns were read by
// the table and stand; only the misread amounts are taken back.
bool labelPositionenBerichtigen(leser& l, const rechenlesung& r) {
  std::vector<rechnung::Position>& p = l.daten.positionen;
  if (p.size() != r.positionen.size() || r.positionenBrutto) return false;
  std::vector<size_t> repariert;
  for (size_t k = 0; k < p.size(); ++k) {
    const rechenpos& q = r.positionen[k];
    const auto label = centAus(p[k].netto);
    if (label && *label == q.netto) continue;
    const auto gedruckt = zahlLesen(q.gedruckt);
    if (q.gedruckt.empty() || !label || !gedruckt || cent(*gedruckt) != *label) return false;
    repariert.push_back(k);
  }
  if (repariert.empty()) return false;
  int64_t summe = 0;
  for (size_t k : repariert) p[k].netto = r.positionen[k].p.netto;
  for (const rechnung::Position& x : p) summe += centAus(x.netto).value_or(0);
  for (size_t k : repariert) {
    l.setzen(Format("positionen.%d", k), rechenNachweis(regel::OcrBetrag, r.positionen[k].gedruckt, ""),
             r.positionen[k].z);
  }
  l.daten.summen.positionen = centText(summe);
  l.berechnet("summen.positionen", "Summe der erkannten Positionen.");
  statusAusBelegen(l);
  return true;
}

// Whether the labelled totals were read and add up (net + VAT = gross); they
// stand even where a finding on a rate or a rounding remains, which stays
// for the user. Totals whose signs contradict each other (unmoeglich) are
// no reading, however they add up.
bool summenStimmen(const rechnung::Daten& d) {
  const rechnung::Summen& s = d.summen;
  const auto netto = centAus(s.netto), steuer = centAus(s.steuer), brutto = centAus(s.brutto);
  if (!netto || !steuer || !brutto || unmoeglich(s)) return false;
  if (*netto + *steuer == *brutto) return true;
  for (const rechnung::Befund& b : rechnung::Pruefen(d)) {
    if (b.stufe != rechnung::StufeFehler) continue;
    if (b.code.starts_with("summe") || b.code.starts_with("steuer") || b.code == "zahlbetrag") return false;
  }
  return true;
}

// Labelled items that do not add up to labelled totals that do: a summary
// of the items printed beside them is left out, or a scanned row whose
// amount became no amount is put back.
void labelPositionenAusgleichen(leser& l) {
  const rechnung::Daten& d = l.daten;
  const int64_t nachlaesse = centAus(d.summen.nachlaesse).value_or(0);
  if (d.positionen.empty() || positionenStimmen(d)) return;
  summenblockWeglassen(l, *centAus(d.summen.netto), nachlaesse);
  if (positionenStimmen(d)) return;
  const auto summe = positionenSumme(d);
  if (!summe) return;
  zeileOhneLesbarenBetrag(l, *centAus(d.summen.netto) + nachlaesse - *summe);
}

// The candidate sets of the totals and items: the labelled reading and the
// arithmetic one. The one that satisfies more relations wins; the labelled
// reading wins a tie. Labelled totals that do not add up lose to any
// arithmetic reading of totals.
struct lesungswahl {
  bool summen = false;      // the arithmetic reading's totals and VAT table replace the labelled ones
  bool positionen = false;  // its items may replace the labelled ones (where they add up to the totals)
  bool konkurrenz = false;  // the labelled reading stands, but another adds up as well
};
lesungswahl lesungWaehlen(const rechnung::Daten& d, const rechenlesung& r, bool summenGelesen) {
  lesungswahl w;
  if (!r.summen) return w;
  const bool labelPositionen = positionenStimmen(d);
  const bool rechenPositionen = !r.positionen.empty();
  const int label = beziehungenDerLabel(d, labelPositionen);
  const int rechnerisch = r.beziehungen + (rechenPositionen ? 1 : 0);
  const bool andereSummen = centAus(d.summen.netto) != r.netto.cent || centAus(d.summen.steuer) != r.steuer.cent ||
                            centAus(d.summen.brutto) != r.brutto.cent;
  if (summenGelesen && labelPositionen) {
    // Totals and items of the labelled reading add up: they stand. An
    // arithmetic reading of other totals that satisfies as many relations
    // or more (a part of a VAT table, the amounts of one instalment among
    // cumulative ones) competes with them: the relations then single out
    // neither, and only the labels speak for the totals.
    w.konkurrenz = andereSummen && rechnerisch >= label;
    return w;
  }
  w.summen = !summenGelesen ||
             (rechnerisch > label && rechenPositionen && centAus(d.summen.netto) != r.netto.cent);
  w.positionen = rechenPositionen;
  return w;
}

// A total, a VAT line or the payable amount as the arithmetic reading gives it.
void rechenwertSetzen(leser& l, const std::string& pfad, const rechenwert& w, std::string_view regel,
                      std::string_view hinweis) {
  if (w.z || !w.gedruckt.empty()) {
    l.setzen(pfad, rechenNachweis(regel, w.gedruckt, hinweis), w.z);
  } else {
    l.berechnet(pfad, hinweis);
  }
}

// The totals and the VAT table of the arithmetic reading in place of the labelled ones.
void summenEinsetzen(leser& l, const rechenlesung& r) {
  rechnung::Daten& d = l.daten;
  rechnung::Summen& s = d.summen;
  s.netto = centText(r.netto.cent);
  rechenwertSetzen(l, "summen.netto", r.netto, r.regel,
                   r.netto.z         ? RechnerischHinweis
                   : r.bruttopreise ? "Bruttobetrag abzüglich der enthaltenen Steuer; die Beträge gehen rechnerisch auf."
                                    : "Zwischensumme zuzüglich der Beträge ohne Umsatzsteuer; die Beträge gehen rechnerisch auf.");
  s.steuer = centText(r.steuer.cent);
  rechenwertSetzen(l, "summen.steuer", r.steuer, r.regel, RechnerischHinweis);
  s.brutto = centText(r.brutto.cent);
  rechenwertSetzen(l, "summen.brutto", r.brutto, r.regel, RechnerischHinweis);
  s.zahlbetrag = centText(r.zahlbetrag.cent);
  rechenwertSetzen(l, "summen.zahlbetrag", r.zahlbetrag, r.zahlbetragGedruckt ? regel::RechnerischerZahlbetrag : r.regel,
                   RechnerischHinweis);
  s.gezahlt = centText(r.gezahlt.cent);
  if (r.gezahlt.cent != 0) l.berechnet("summen.gezahlt", RechnerischHinweis);
  for (size_t i = 0; i < d.steuern.size(); ++i) l.felder.erase(Format("steuern.%d", i));
  d.steuern = r.steuern;
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    const bool repariert = i < r.steuerbetraege.size() && !r.steuerbetraege[i].gedruckt.empty();
    rechenwertSetzen(l, Format("steuern.%d", i), repariert ? r.steuerbetraege[i] : r.steuer, r.regel, RechnerischHinweis);
  }
  if (d.positionen.empty() || !positionenStimmen(d)) s.positionen.clear();
}

// A charge or allowance the labels read after the items' sum (shipping
// under "Summe") is no item, though its amount adds up with theirs: the
// items of the arithmetic reading without the lines of the labelled
// allowances, where those lines follow every item and the rest adds up to
// a sum of the items printed above them. The items and their sum.
std::pair<std::vector<rechenpos>, int64_t> ohneNachlasszeilen(const leser& l, const rechenlesung& r) {
  const rechnung::Daten& d = l.daten;
  const rechnung::Summen& s = d.summen;
  const int64_t nachlaesse = centAus(s.nachlaesse).value_or(0);
  const std::vector<rechenpos>& rechenPos = r.positionen;
  int64_t summe = 0;
  for (const rechenpos& p : r.positionen) summe += p.netto;
  if (nachlaesse == 0 || summe != centAus(s.netto).value_or(summe + 1)) return {rechenPos, summe};
  std::vector<rechenpos> ohne = rechenPos;
  int64_t rest = summe;
  for (const rechnung::Nachlass& n : d.nachlaesse) {
    const auto b = centAus(n.betrag);
    if (!b) continue;
    auto it = std::find_if(ohne.begin(), ohne.end(), [&](const rechenpos& p) {
      return p.netto == -*b && !n.grund.empty() && p.z && einfach(p.z->text).find(einfach(n.grund)) != std::string::npos;
    });
    if (it == ohne.end()) continue;
    rest += *b;
    ohne.erase(it);
  }
  // Only lines after every item, and the items then add up to the printed sum of the items.
  const bool danach = std::all_of(rechenPos.begin(), rechenPos.end(), [&](const rechenpos& p) {
    const bool geblieben = std::any_of(ohne.begin(), ohne.end(), [&](const rechenpos& o) { return o.z == p.z; });
    return geblieben || std::all_of(ohne.begin(), ohne.end(), [&](const rechenpos& o) {
             return o.z && p.z && (o.z->seite < p.z->seite || (o.z->seite == p.z->seite && o.z->y < p.z->y));
           });
  });
  // The sum of the items printed under them, its label known or not
  // ("Summe Wäschen und Leistungen"), when those lines take allowances off
  // it or add charges taxed as the items are to it: a line between the last
  // item and the first of them that carries it.
  auto vor = [](const zeile* a, const zeile* b) { return a->seite < b->seite || (a->seite == b->seite && a->y < b->y); };
  const bool summeGedruckt = centAus(s.positionen) == rest || [&] {
    const zeile* letztes = nullptr;
    const zeile* erstes = nullptr;
    for (const rechenpos& p : rechenPos) {
      if (!p.z) return false;
      const bool geblieben = std::any_of(ohne.begin(), ohne.end(), [&](const rechenpos& o) { return o.z == p.z; });
      if (geblieben && (!letztes || vor(letztes, p.z))) letztes = p.z;
      // Charges without VAT after the VAT are items of their own (ohneSteuer).
      if (!geblieben && p.netto >= 0 && r.ohneSteuer != 0) return false;
      if (!geblieben && (!erstes || vor(p.z, erstes))) erstes = p.z;
    }
    if (!letztes || !erstes) return false;
    return std::any_of(l.zeilen.begin(), l.zeilen.end(), [&](const zeile& z) {
      const auto b = letzterBetrag(z);
      return vor(letztes, &z) && vor(&z, erstes) && b && b->Runden(2).Cent().value_or(rest + 1) == rest;
    });
  }();
  if (!ohne.empty() && danach && rest - nachlaesse == summe && summeGedruckt) return {std::move(ohne), rest};
  return {rechenPos, summe};
}

// The items of the arithmetic reading in place of the labelled ones, where
// they add up to the net amount of the record. False where they do not.
bool positionenEinsetzen(leser& l, const rechenlesung& r) {
  rechnung::Daten& d = l.daten;
  rechnung::Summen& s = d.summen;
  const int64_t nachlaesse = centAus(s.nachlaesse).value_or(0);
  auto [rechenPos, summe] = ohneNachlasszeilen(l, r);
  const int64_t netto = centAus(s.netto).value_or(summe + 1);
  if (summe - nachlaesse != netto && summe != netto && !(r.positionenZwischensumme && summe + r.zuschlag == netto)) {
    return false;
  }
  if (labelPositionenBerichtigen(l, r)) return true;
  for (size_t i = 0; i < d.positionen.size(); ++i) l.felder.erase(Format("positionen.%d", i));
  // An item the table read too (the same amount, its text within the
  // arithmetic's): the table's columns told the text from the codes and
  // references printed beside it, so its text and article number stand,
  // and so do its quantity, unit and price where they give its amount (a
  // count printed left of the text, which the arithmetic took for words).
  std::vector<rechnung::Position> tabelle = std::move(d.positionen);
  std::vector<bool> genommen(tabelle.size());
  auto tabellentext = [&](rechnung::Position& q, int64_t netto) {
    const std::string text = einfach(q.beschreibung);
    for (size_t k = 0; k < tabelle.size(); ++k) {
      const std::string t = einfach(tabelle[k].beschreibung);
      if (genommen[k] || t.empty() || centAus(tabelle[k].netto) != netto || t.size() > text.size() ||
          text.find(t) == std::string::npos) {
        continue;
      }
      genommen[k] = true;
      const rechnung::Position& gelesen = tabelle[k];
      q.beschreibung = gelesen.beschreibung;
      if (q.artikel.empty()) q.artikel = gelesen.artikel;
      const auto menge = dezimal::Kanonisch(gelesen.menge);
      const auto preis = dezimal::Kanonisch(gelesen.einzelpreis);
      if (menge && preis) {
        dezimal::Zahl produkt = menge->Mal(*preis);
        if (const auto r = dezimal::Kanonisch(gelesen.rabattProzent); r && !r->IstNull()) produkt = produkt.Minus(produkt.Prozent(*r));
        if (produkt.Runden(2).Cent().value_or(netto + 1) == netto) {
          q.menge = gelesen.menge;
          q.einheit = gelesen.einheit;
          q.einzelpreis = gelesen.einzelpreis;
          q.rabattProzent = gelesen.rabattProzent;
        }
      }
      return;
    }
  };
  d.positionen.clear();
  for (const rechenpos& p : rechenPos) {
    rechnung::Position q = p.p;
    tabellentext(q, p.netto);
    if (q.steuersatz.empty() && d.steuern.size() == 1) {
      q.steuersatz = d.steuern[0].satz;
      q.kategorie = d.steuern[0].kategorie;
    } else if (!q.steuersatz.empty() && q.steuersatz != "0") {
      q.kategorie = std::string(1, 'S');
    }
    const std::string pfad = Format("positionen.%d", d.positionen.size());
    if (r.positionenBrutto) {
      l.setzen(pfad,
               rechenNachweis(regel::RechnerischeBruttopositionen, p.gedruckt,
                              "Der Betrag ist mit Umsatzsteuer gedruckt; der Nettobetrag wurde daraus berechnet."),
               p.z);
    } else {
      l.setzen(pfad, rechenNachweis(regel::RechnerischePositionen, p.gedruckt, RechnerischHinweis), p.z);
    }
    d.positionen.push_back(std::move(q));
  }
  // The charge read gross between the items' subtotal and the gross amount
  // (shipping) holds its net amount, the rest of the net total.
  if (r.positionenZwischensumme && d.nachlaesse.size() == 1 && centAus(d.nachlaesse[0].betrag).value_or(0) < 0) {
    rechnung::Nachlass& n = d.nachlaesse[0];
    n.betrag = centText(-r.zuschlag);
    if (!r.zuschlagSatz.empty()) {
      n.steuersatz = r.zuschlagSatz;
      n.kategorie = std::string(1, 'S');
    }
    s.nachlaesse = n.betrag;
  }
  // Charges without VAT after the VAT line are items now, no charges on the total.
  if (r.ohneSteuer != 0 && !d.nachlaesse.empty()) {
    d.nachlaesse.clear();
    s.nachlaesse.clear();
    l.felder.erase("nachlaesse");
  }
  s.positionen = centText(summe);
  l.berechnet("summen.positionen", "Summe der erkannten Positionen.");
  return true;
}

}  // namespace

void leser::rechnerischErgaenzen() {
  const rechnung::Summen& s = daten.summen;
  // The arithmetic reading of every document, a credit note's too (its
  // totals and items negative): its totals and items are one candidate set
  // beside the labelled reading.
  const rechenlesung r = rechnerischLesen(zeilen);
  // A gross amount computed as net + VAT satisfies that relation by
  // construction, so it confirms nothing: where the arithmetic reading finds
  // a printed gross amount of another value adding up with other amounts,
  // the labelled totals count as not read.
  const auto bruttoStatus = felder.find("summen.brutto");
  const bool bruttoBerechnet = bruttoStatus != felder.end() && bruttoStatus->second.quelle == rechnung::QuelleBerechnet;
  const bool summenGelesen = summenStimmen(daten) && !(bruttoBerechnet && r.summen && r.brutto.z &&
                                                        centAus(s.brutto) != r.brutto.cent);
  if (summenGelesen) labelPositionenAusgleichen(*this);
  const lesungswahl wahl = lesungWaehlen(daten, r, summenGelesen);
  summenKonkurrenz = wahl.konkurrenz;
  if (!wahl.summen && summenGelesen && positionenStimmen(daten)) {
    // The labelled reading stands: the arithmetic adds only the payable
    // amount, from the lines after the gross amount.
    zahlbetragAusAbzuegen(*this);
    if (summenKonkurrenz) statusAusBelegen(*this);
    return;
  }
  if (!r.summen) {
    positionenZurNettosumme(*this);
    return;
  }
  if (wahl.summen) summenEinsetzen(*this, r);
  const bool eingesetzt = !positionenStimmen(daten) && wahl.positionen && positionenEinsetzen(*this, r);
  // The labelled totals stand with other items: the payable amount is looked
  // for after the gross amount as where the items stand.
  if (!wahl.summen && summenGelesen) zahlbetragAusAbzuegen(*this);
  if (wahl.summen || eingesetzt) statusAusBelegen(*this);
}

}  // namespace zelto::erkennung
