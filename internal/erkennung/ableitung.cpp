// The steps that complete the record from what the readers found: reverse
// charge, derived sums and tax bases, the arithmetic cross-check and the
// service period taken from the text or the items.
#include <map>
#include <set>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

namespace {

std::optional<dezimal::Zahl> lesbar(std::string_view text) {
  auto z = dezimal::Kanonisch(text);
  if (!z) return std::nullopt;
  return *z;
}

// With one VAT line, every item without a rate takes that line's.
void einenSatzGeben(rechnung::Daten& d) {
  if (d.steuern.size() != 1) return;
  for (rechnung::Position& p : d.positionen) {
    if (!trimmen(p.steuersatz).empty()) continue;
    p.steuersatz = d.steuern[0].satz;
    p.kategorie = d.steuern[0].kategorie;
  }
}

// Items whose tax column holds a key ("1", "2") explained in the VAT table
// rather than a rate: a figure that is none of the table's rates stands for
// the rate whose base is the sum of its items' net amounts. The items keep
// their figures unless every such figure finds exactly one rate.
void steuerschluesselAufloesen(rechnung::Daten& d) {
  std::set<std::string> tabellensaetze;
  for (const rechnung::Steuerzeile& t : d.steuern) tabellensaetze.insert(t.satz);
  std::map<std::string, dezimal::Zahl> summen;
  for (const rechnung::Position& p : d.positionen) {
    if (p.steuersatz.empty() || tabellensaetze.contains(p.steuersatz)) continue;
    auto netto = lesbar(p.netto);
    if (!netto) return;
    summen[p.steuersatz] = summen[p.steuersatz].Plus(*netto);
  }
  if (summen.empty()) return;
  std::map<std::string, const rechnung::Steuerzeile*> satzFuer;
  for (const auto& [schluessel, summe] : summen) {
    const rechnung::Steuerzeile* gefunden = nullptr;
    for (const rechnung::Steuerzeile& t : d.steuern) {
      auto basis = lesbar(t.basis);
      if (!basis || !basis->Runden(2).Gleich(summe.Runden(2))) continue;
      if (gefunden) return;
      gefunden = &t;
    }
    if (!gefunden) return;
    satzFuer[schluessel] = gefunden;
  }
  for (rechnung::Position& p : d.positionen) {
    auto it = satzFuer.find(p.steuersatz);
    if (it == satzFuer.end()) continue;
    p.steuersatz = it->second->satz;
    p.kategorie = it->second->kategorie;
  }
}

// Items without a rate on an invoice of several VAT lines: each item's
// rate is the one whose line it makes up with the others of that rate, its
// base where the line prints one, else the base whose VAT at that rate is
// the line's amount. Taken only where exactly one assignment of the items
// satisfies every line; a line without base then takes its items' sum.
void saetzeNachSteuerzeilen(leser& l) {
  rechnung::Daten& d = l.daten;
  const size_t k = d.steuern.size();
  if (k < 2 || k > 4 || d.positionen.empty() || !d.nachlaesse.empty()) return;
  struct linie {
    std::string satz;
    int64_t satz100 = 0;
    std::optional<int64_t> basis, betrag;
    int64_t fest = 0;  // the items that carry this line's rate already
  };
  std::vector<linie> linien;
  for (const rechnung::Steuerzeile& t : d.steuern) {
    const auto satz = rechnen::satzAus(t.satz);
    if (!satz || *satz < 0 || (!t.kategorie.empty() && t.kategorie != "S" && t.kategorie != "E")) return;
    linie n{t.satz, *satz, rechnen::centAus(t.basis), rechnen::centAus(t.betrag), 0};
    if (!n.basis && (!n.betrag || *satz == 0)) return;
    for (const linie& m : linien) {
      if (m.satz100 == n.satz100) return;
    }
    linien.push_back(std::move(n));
  }
  std::vector<size_t> offen;
  std::vector<int64_t> betraege;
  for (size_t j = 0; j < d.positionen.size(); ++j) {
    const rechnung::Position& p = d.positionen[j];
    const auto netto = rechnen::centAus(p.netto);
    if (!netto) return;
    betraege.push_back(*netto);
    if (trimmen(p.steuersatz).empty()) {
      offen.push_back(j);
      continue;
    }
    const auto satz = rechnen::satzAus(p.steuersatz);
    auto it = std::find_if(linien.begin(), linien.end(), [&](const linie& m) { return satz && m.satz100 == *satz; });
    if (it == linien.end()) return;
    it->fest += *netto;
  }
  if (offen.empty()) return;
  size_t faelle = 1;
  for (size_t j = 0; j < offen.size(); ++j) {
    faelle *= k;
    if (faelle > 65536) return;
  }
  auto stimmt = [&](const linie& m, int64_t summe) {
    if (m.basis) return *m.basis == summe;
    return summe > 0 && std::abs(rechnen::steuerVon(summe, m.satz100) - *m.betrag) <= 1;
  };
  std::optional<size_t> gefunden;
  std::vector<int64_t> summen(k);
  for (size_t fall = 0; fall < faelle; ++fall) {
    for (size_t r = 0; r < k; ++r) summen[r] = linien[r].fest;
    for (size_t j = 0, f = fall; j < offen.size(); ++j, f /= k) summen[f % k] += betraege[offen[j]];
    bool alle = true;
    for (size_t r = 0; r < k && alle; ++r) alle = stimmt(linien[r], summen[r]);
    if (!alle) continue;
    if (gefunden) return;
    gefunden = fall;
  }
  if (!gefunden) return;
  for (size_t r = 0; r < k; ++r) summen[r] = linien[r].fest;
  for (size_t j = 0, f = *gefunden; j < offen.size(); ++j, f /= k) {
    const size_t r = f % k;
    summen[r] += betraege[offen[j]];
    rechnung::Position& p = d.positionen[offen[j]];
    p.steuersatz = d.steuern[r].satz;
    p.kategorie = d.steuern[r].kategorie.empty() ? std::string(linien[r].satz100 > 0 ? "S" : "") : d.steuern[r].kategorie;
  }
  for (size_t r = 0; r < k; ++r) {
    if (linien[r].basis) continue;
    d.steuern[r].basis = rechnen::centText(summen[r]);
    if (auto it = l.felder.find(Format("steuern.%d", r)); it != l.felder.end()) {
      it->second.hinweis = "Bemessungsgrundlage berechnet.";
    }
  }
}

// The reason the page prints for an exempt share: a line of its own (a footnote, a totals line) before the words of an
// item's text ("Gerichtskosten (durchlaufender Posten)").
std::string befreiungAufDerSeite(const std::vector<zeile>& zeilen, const std::vector<rechnung::Position>& positionen) {
  const TabellenMuster& m = tabellenMuster();
  std::string imText;
  for (const zeile& z : zeilen) {
    auto t = suchen(m.steuerfreierAnteil, z.text);
    if (!t) continue;
    const bool position = std::any_of(positionen.begin(), positionen.end(), [&](const rechnung::Position& p) {
      return !trimmen(p.beschreibung).empty() && z.text.find(std::string(trimmen(p.beschreibung))) != std::string::npos;
    });
    if (position) {
      if (imText.empty()) {
        imText = std::string(t->text());
        if (imText[0] >= 'a' && imText[0] <= 'z') imText[0] = static_cast<char>(imText[0] - 'a' + 'A');
      }
      continue;
    }
    std::string grund(trimmen(labelOhneBetrag(z, "")));
    while (!grund.empty() && (grund.front() == '*' || grund.front() == ')' || grund.front() == '(')) {
      grund = std::string(trimmen(std::string_view(grund).substr(1)));
    }
    while (!grund.empty() && (grund.back() == ':' || grund.back() == '*')) grund.pop_back();
    if (!grund.empty()) return std::string(trimmen(grund));
  }
  return imText;
}

// Items exempt from VAT beside taxed ones (disbursements passed on, teaching,
// medical services): the bases of the taxed rates fall short of the net
// amount by what these items add up to. That share becomes a breakdown line
// of its own, category E (or the one its reason names: an intra-community
// supply, an export) with the reason the page prints, and its items take
// that category. The exempt items are those printed at 0 % or as exempt,
// then those without a rate whose text names the exemption, else the one
// set of items without a rate that makes up the share.
void steuerfreienAnteilErgaenzen(leser& l) {
  rechnung::Daten& d = l.daten;
  if (d.steuern.empty() || d.positionen.size() < 2 || d.positionen.size() > 40 || !d.nachlaesse.empty()) return;
  std::vector<int64_t> betraege;
  int64_t summe = 0;
  for (const rechnung::Position& p : d.positionen) {
    auto c = rechnen::centAus(p.netto);
    if (!c) return;
    betraege.push_back(*c);
    summe += *c;
  }
  const std::optional<int64_t> netto = d.summen.netto.empty() ? std::optional(summe) : rechnen::centAus(d.summen.netto);
  if (!netto || *netto != summe || summe <= 0) return;

  // The lines: taxed rates, and at most one exempt share read already.
  int64_t basen = 0;
  std::optional<size_t> ohneBasis, frei;
  size_t besteuert = 0;
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    const rechnung::Steuerzeile& t = d.steuern[i];
    const auto satz = rechnen::satzAus(t.satz);
    if (satz && *satz > 0 && (t.kategorie.empty() || t.kategorie == "S")) {
      ++besteuert;
      if (auto b = rechnen::centAus(t.basis)) {
        basen += *b;
      } else if (!ohneBasis && rechnen::centAus(t.betrag)) {
        ohneBasis = i;
      } else {
        return;
      }
    } else if (satz && *satz == 0 && t.kategorie == "E" && !frei) {
      frei = i;
    } else {
      return;
    }
  }
  if (besteuert == 0 || (ohneBasis && besteuert > 1)) return;
  // The share the items must make up: the exempt line's base, or what the
  // taxed bases leave of the net amount; with one taxed line of no base, the
  // share that leaves the base whose VAT is the line's amount.
  // Read once: the test runs for every set of items tried below.
  const int64_t freiBasis = frei ? rechnen::centAus(d.steuern[*frei].basis).value_or(-1) : -1;
  const int64_t zeilenSatz = ohneBasis ? *rechnen::satzAus(d.steuern[*ohneBasis].satz) : 0;
  const int64_t zeilenBetrag = ohneBasis ? *rechnen::centAus(d.steuern[*ohneBasis].betrag) : 0;
  const bool ganzesNetto = ohneBasis && std::abs(rechnen::steuerVon(*netto, zeilenSatz) - zeilenBetrag) <= 1;
  auto passt = [&](int64_t anteil) {
    if (anteil <= 0 || anteil >= *netto) return false;
    if (frei) return freiBasis == anteil && (ohneBasis || basen + anteil == *netto);
    if (ohneBasis) return !ganzesNetto && std::abs(rechnen::steuerVon(*netto - anteil, zeilenSatz) - zeilenBetrag) <= 1;
    return basen + anteil == *netto;
  };

  // With one taxed rate whose base the items do not make up, that rate on
  // every item says nothing of which are exempt (it was given them from the
  // one line): such items count as without a rate.
  std::string einzigerSatz;
  if (besteuert == 1 && !ohneBasis && !frei && basen != *netto) {
    for (const rechnung::Steuerzeile& t : d.steuern) {
      if (t.kategorie.empty() || t.kategorie == "S") einzigerSatz = t.satz;
    }
  }
  auto ohneSatz = [&](const rechnung::Position& p) {
    return trimmen(p.steuersatz).empty() || (!einzigerSatz.empty() && rechnen::satzAus(p.steuersatz) == rechnen::satzAus(einzigerSatz));
  };
  const TabellenMuster& m = tabellenMuster();
  std::vector<size_t> fest, offen, benannt;
  for (size_t k = 0; k < d.positionen.size(); ++k) {
    const rechnung::Position& p = d.positionen[k];
    const auto satz = rechnen::satzAus(p.steuersatz);
    if (p.kategorie == "E" || (satz && *satz == 0)) {
      fest.push_back(k);
    } else if (ohneSatz(p)) {
      offen.push_back(k);
      if (suchen(m.steuerfreierAnteil, p.beschreibung)) benannt.push_back(k);
    }
  }
  auto anteilVon = [&](const std::vector<size_t>& auswahl) {
    int64_t a = 0;
    for (size_t k : auswahl) a += betraege[k];
    return a;
  };
  std::vector<size_t> steuerfrei = fest;
  steuerfrei.insert(steuerfrei.end(), benannt.begin(), benannt.end());
  if (!passt(anteilVon(steuerfrei))) {
    // The one set of items without a rate that makes up the share.
    if (offen.size() > 16) return;
    std::optional<uint32_t> gefunden;
    const int64_t grund = anteilVon(fest);
    for (uint32_t maske = 1; maske < (1u << offen.size()); ++maske) {
      int64_t a = grund;
      for (size_t j = 0; j < offen.size(); ++j) {
        if (maske & (1u << j)) a += betraege[offen[j]];
      }
      if (!passt(a)) continue;
      if (gefunden) return;
      gefunden = maske;
    }
    if (!gefunden) return;
    steuerfrei = fest;
    for (size_t j = 0; j < offen.size(); ++j) {
      if (*gefunden & (1u << j)) steuerfrei.push_back(offen[j]);
    }
  }
  if (steuerfrei.empty()) return;
  const int64_t anteil = anteilVon(steuerfrei);

  std::string grund = befreiungAufDerSeite(l.zeilen, d.positionen);
  std::string kategorie = "E";
  if (frei) {
    kategorie = d.steuern[*frei].kategorie;
    if (grund.empty() || d.steuern[*frei].befreiungsgrund != "Steuerbefreit") grund = d.steuern[*frei].befreiungsgrund;
  } else if (suchen(m.innergemeinschaftlich, grund)) {
    kategorie = "K";
  } else if (suchen(m.ausfuhr, grund)) {
    kategorie = "G";
  }
  for (size_t k : steuerfrei) {
    d.positionen[k].steuersatz = "0";
    d.positionen[k].kategorie = kategorie;
  }
  if (besteuert == 1) {
    for (const rechnung::Steuerzeile& t : d.steuern) {
      if (t.kategorie != "S" && !t.kategorie.empty()) continue;
      for (rechnung::Position& p : d.positionen) {
        if (!trimmen(p.steuersatz).empty()) continue;
        p.steuersatz = t.satz;
        p.kategorie = "S";
      }
    }
  }
  if (ohneBasis) {
    d.steuern[*ohneBasis].basis = rechnen::centText(*netto - anteil);
    if (auto it = l.felder.find(Format("steuern.%d", *ohneBasis)); it != l.felder.end()) {
      it->second.hinweis = "Bemessungsgrundlage berechnet.";
    }
  }
  if (frei) {
    d.steuern[*frei].befreiungsgrund = grund;
    return;
  }
  d.steuern.push_back(rechnung::Steuerzeile{
      .kategorie = kategorie, .satz = "0", .basis = rechnen::centText(anteil), .betrag = "0.00", .befreiungsgrund = grund});
  l.berechnet(Format("steuern.%d", d.steuern.size() - 1),
              grund.empty() ? "Steuerfreier Anteil: Nettobetrag abzüglich der besteuerten Bemessungsgrundlagen; "
                              "Befreiungsgrund bitte angeben."
                            : "Steuerfreier Anteil: Nettobetrag abzüglich der besteuerten Bemessungsgrundlagen.");
}

}  // namespace

// Where no VAT line was read, a note may say why the document shows none:
// the buyer owes the VAT (§ 13b UStG: a line of category AE), the seller is a
// small business (§ 19 UStG), or the supply is exempt (§ 4 UStG, care billed
// under a medical fee schedule). The VAT is then zero rather than missing.
// OCR reads the section sign as "5", "8", "S" or "$".
void leser::steuerHinweis() {
  if (!daten.steuern.empty()) return;
  const std::pair<const RE2*, const char*> hinweise[] = {
      {&tabellenMuster().umkehrung, "Aus dem Hinweis zur Steuerschuldnerschaft (§ 13b UStG)."},
      {&muster().kopfHinweis, "Kleinunternehmer nach § 19 UStG: keine Umsatzsteuer ausgewiesen."},
      {&muster().kopfSteuerbefreit, "Steuerbefreite Leistung: keine Umsatzsteuer ausgewiesen."},
  };
  for (const auto& [hinweis, notiz] : hinweise) {
    const bool umkehrung = hinweis == &tabellenMuster().umkehrung;
    if (!umkehrung && !daten.summen.steuer.empty()) return;
    for (const zeile& z : zeilen) {
      if (!suchen(*hinweis, z.text)) continue;
      if (umkehrung) {
        daten.steuern = {{.kategorie = "AE", .satz = "0", .betrag = "0.00",
                          .befreiungsgrund = "Steuerschuldnerschaft des Leistungsempfängers (§ 13b UStG)"}};
        setzen("steuern.0", {.regel = regel::SteuerHinweis, .labelRang = 1, .erlaeuterung = notiz}, &z);
      }
      if (daten.summen.steuer.empty()) daten.summen.steuer = "0.00";
      if (!umkehrung) berechnet("summen.steuer", notiz, regel::SteuerHinweis);
      return;
    }
  }
}

void leser::positionssaetzeErgaenzen() {
  // The arithmetic reading may have put its own items in place of the
  // table's: their exempt share is sought again.
  steuerfreienAnteilErgaenzen(*this);
  einenSatzGeben(daten);
  saetzeNachSteuerzeilen(*this);
}

void leser::ergaenzen() {
  rechnung::Daten& d = daten;
  rechnung::Summen& s = d.summen;

  for (rechnung::Position& p : d.positionen) rabattPruefen(p);
  steuerschluesselAufloesen(d);
  steuerfreienAnteilErgaenzen(*this);
  saetzeNachSteuerzeilen(*this);

  // The items' own rates, before anything is filled in.
  std::set<std::string> saetze;
  for (const rechnung::Position& p : d.positionen) {
    if (!p.steuersatz.empty()) saetze.insert(p.steuersatz);
  }
  einenSatzGeben(d);
  for (rechnung::Position& p : d.positionen) {
    if (p.steuersatz.empty() || !p.kategorie.empty()) continue;
    if (auto satz = lesbar(p.steuersatz); satz && !satz->IstNull()) p.kategorie = std::string(1, 'S');
  }

  std::optional<dezimal::Zahl> positionssumme;
  if (!d.positionen.empty()) {
    dezimal::Zahl summe;
    bool alle = true;
    for (const rechnung::Position& p : d.positionen) {
      auto netto = lesbar(p.netto);
      if (!netto) {
        alle = false;
        break;
      }
      summe = summe.Plus(*netto);
    }
    if (alle) positionssumme = summe;
  }
  if (s.positionen.empty() && positionssumme) {
    s.positionen = positionssumme->Text(2);
    berechnet("summen.positionen", "Summe der erkannten Positionen.");
  }

  if (!d.nachlaesse.empty()) {
    dezimal::Zahl summe;
    for (const rechnung::Nachlass& n : d.nachlaesse) {
      if (auto b = lesbar(n.betrag)) summe = summe.Plus(*b);
    }
    // On a document of negative items (a correction) the allowances are
    // printed without their sign: they take it when only that fits the net amount.
    if (auto netto = lesbar(s.netto); netto && positionssumme && positionssumme->Vorzeichen() < 0 &&
                                      summe.Vorzeichen() > 0 && !positionssumme->Minus(summe).Gleich(*netto) &&
                                      positionssumme->Plus(summe).Gleich(*netto)) {
      for (rechnung::Nachlass& n : d.nachlaesse) {
        if (auto b = lesbar(n.betrag)) n.betrag = b->Neg().Text(2);
      }
      summe = summe.Neg();
    }
    s.nachlaesse = summe.Text(2);
    for (rechnung::Nachlass& n : d.nachlaesse) {
      if (!n.steuersatz.empty()) continue;
      if (saetze.empty() && d.steuern.size() == 1) {
        n.steuersatz = d.steuern[0].satz;
        n.kategorie = d.steuern[0].kategorie;
      } else if (saetze.size() == 1) {
        n.steuersatz = *saetze.begin();
        n.kategorie = std::string(1, 'S');
      }
    }
  }

  if (!lesbar(s.netto) && positionssumme) {
    const dezimal::Zahl nachlaesse = lesbar(s.nachlaesse).value_or(dezimal::Zahl());
    s.netto = positionssumme->Minus(nachlaesse).Text(2);
    berechnet("summen.netto", "Aus Positionen und Rabatten berechnet.");
  }
  // No VAT at all (a small business, an exempt supply): the gross amount is the net amount.
  if (!lesbar(s.netto) && d.steuern.empty() && lesbar(s.steuer) && lesbar(s.steuer)->IstNull() && lesbar(s.brutto)) {
    s.netto = s.brutto;
    berechnet("summen.netto", "Ohne Umsatzsteuer ist der Nettobetrag der Rechnungsbetrag.");
  }
  const std::optional<dezimal::Zahl> netto = lesbar(s.netto);

  for (size_t i = 0; i < d.steuern.size(); ++i) {
    rechnung::Steuerzeile& t = d.steuern[i];
    if (!t.basis.empty()) continue;
    if (d.steuern.size() == 1 && netto) {
      t.basis = netto->Text(2);
    } else if (d.nachlaesse.empty()) {
      dezimal::Zahl basis;
      for (const rechnung::Position& p : d.positionen) {
        if (p.steuersatz != t.satz) continue;
        if (auto n = lesbar(p.netto)) basis = basis.Plus(*n);
      }
      t.basis = basis.Text(2);
    } else {
      continue;
    }
    if (auto it = felder.find(Format("steuern.%d", i)); it != felder.end()) {
      it->second.hinweis = "Bemessungsgrundlage berechnet.";
    }
  }

  if (s.steuer.empty() && !d.steuern.empty()) {
    dezimal::Zahl summe;
    for (const rechnung::Steuerzeile& t : d.steuern) {
      if (auto b = lesbar(t.betrag)) summe = summe.Plus(*b);
    }
    s.steuer = summe.Text(2);
    berechnet("summen.steuer", "Summe der Steuerzeilen.");
  }
  // A scan's VAT line whose amount did not read (its comma lost, a mark in
  // it): the VAT is gross − net where the line's rate gives it of the net.
  if (s.steuer.empty() && d.steuern.empty()) {
    const auto n = rechnen::centAus(s.netto), b = rechnen::centAus(s.brutto);
    const TabellenMuster& tm = tabellenMuster();
    for (const zeile& z : zeilen) {
      if (!n || !b || !z.ocr || !suchen(tm.umsatzsteuer, z.text)) continue;
      std::string satz;
      if (!RE2::PartialMatch(z.text, tm.satz, &satz)) continue;
      const auto satz100 = rechnen::satzAus(satz);
      const int64_t netto = *n, steuer = *b - *n;
      if (!satz100 || *satz100 <= 0 || steuer <= 0 || std::abs(rechnen::steuerVon(netto, *satz100) - steuer) > 1) continue;
      s.steuer = rechnen::centText(steuer);
      d.steuern.push_back({.kategorie = "S", .satz = rechnen::satzText(*satz100), .basis = s.netto, .betrag = s.steuer});
      const std::string hinweis = Format("Gedruckt steht „%s“; die Umsatzsteuer wurde aus Brutto − Netto berechnet – bitte prüfen.",
                                         z.teile.empty() ? z.text : std::string(trimmen(z.teile.back().Text)));
      Nachweis n;
      n.regel = regel::SteuerAusDifferenz;
      n.reparatur = Reparatur::Ziffern;
      n.erlaeuterung = hinweis;
      setzen("summen.steuer", n, &z);
      setzen("steuern.0", std::move(n), &z);
      break;
    }
  }

  // A document that states net and tax but no gross amount (or none that was read).
  if (!lesbar(s.brutto) && netto) {
    if (auto steuer = lesbar(s.steuer)) {
      s.brutto = netto->Plus(*steuer).Text(2);
      berechnet("summen.brutto", "Aus Nettobetrag und Steuer berechnet.");
    }
  }
  const std::optional<dezimal::Zahl> brutto = lesbar(s.brutto);
  if (!s.zahlbetrag.empty() && erstattung && brutto && brutto->Vorzeichen() < 0) {
    if (auto zahlbetrag = lesbar(s.zahlbetrag)) {
      s.zahlbetrag = zahlbetrag->Abs().Neg().Text(2);
      if (auto it = felder.find("summen.zahlbetrag"); it != felder.end()) {
        it->second.hinweis = "Als Erstattung ausgewiesen; im Modell mit negativem Vorzeichen wie der Rechnungsbetrag.";
      }
    }
  }
  if (s.zahlbetrag.empty() && brutto) {
    const dezimal::Zahl gezahlt = lesbar(s.gezahlt).value_or(dezimal::Zahl());
    s.zahlbetrag = brutto->Minus(gezahlt).Text(2);
    berechnet("summen.zahlbetrag", "Bruttobetrag abzüglich bereits gezahlt.");
  }
  if (s.gezahlt.empty()) s.gezahlt = "0.00";

  // What the relations of the record confirm is certain, field by field.
  statusAusBelegen(*this);
}

void leser::leistungAusPositionen() {
  if (!daten.leistungsdatum.empty() || daten.datum.empty()) return;
  const TabellenMuster& m = tabellenMuster();

  for (const zeile& z : zeilen) {
    auto t = suchen(m.leistungsmonat, z.text);
    if (!t) continue;
    auto monat = muster().monate.find(klein(t->gruppe(1)));
    const int jahr = std::stoi(std::string(t->gruppe(2)));
    if (monat == muster().monate.end() || jahr <= 1989) continue;
    daten.leistungsdatum = Format("%04d-%02d-01", jahr, monat->second);
    daten.leistungBis = Format("%04d-%02d-%02d", jahr, monat->second, tageImMonat(jahr, monat->second));
    Nachweis n;
    n.regel = regel::Leistungsmonat;
    n.zweifel = Zweifel::Annahme;
    n.erlaeuterung =
        "Leistungsmonat aus dem Text („" + std::string(trimmen(t->text())) + "“) – als Zeitraum eingesetzt, bitte prüfen.";
    setzen("leistungsdatum", std::move(n), &z);
    return;
  }

  if (!rechnung::gueltigesDatum(daten.datum)) return;
  const std::string von = datumVerschoben(daten.datum, -18, 0).value_or(daten.datum);
  const std::string& bis = daten.datum;
  std::string fruehestes, spaetestes;
  for (const rechnung::Position& p : daten.positionen) {
    if (suchen(m.abzug, p.beschreibung)) continue;  // prepayments are no service
    for (const std::string& d : alleDaten(p.beschreibung)) {
      if (d < von || d > bis) continue;
      if (fruehestes.empty() || d < fruehestes) fruehestes = d;
      if (spaetestes.empty() || d > spaetestes) spaetestes = d;
    }
  }
  if (fruehestes.empty()) return;
  daten.leistungsdatum = fruehestes;
  std::string hinweis;
  if (spaetestes != fruehestes) {
    daten.leistungBis = spaetestes;
    hinweis = "Kein Leistungsdatum angegeben – Zeitraum aus den Datumsangaben in den Positionen abgeleitet. Bitte "
              "prüfen.";
  } else {
    hinweis = "Kein Leistungsdatum angegeben – aus dem Datum in den Positionen abgeleitet. Bitte prüfen.";
  }
  Nachweis n;
  n.regel = regel::LeistungAusPositionen;
  n.zweifel = Zweifel::Annahme;
  n.erlaeuterung = std::move(hinweis);
  setzen("leistungsdatum", std::move(n), nullptr);
}

}  // namespace zelto::erkennung
