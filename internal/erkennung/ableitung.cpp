// The steps that complete the record from what the readers found: reverse
// charge, derived sums and tax bases, the arithmetic cross-check and the
// service period taken from the text or the items.
#include <map>
#include <set>

#include "internal/basis/format.h"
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

int tageImMonat(int jahr, int monat) {
  static constexpr int tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool schalt = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
  return monat == 2 && schalt ? 29 : tage[monat - 1];
}

// The date n calendar months earlier, the day kept; a day the target month
// lacks rolls over into the next month (2024-08-31 − 18 months = 2023-03-03).
std::string monateZurueck(std::string_view datum, int n) {
  int jahr = std::stoi(std::string(datum.substr(0, 4)));
  int monat = std::stoi(std::string(datum.substr(5, 2)));
  int tag = std::stoi(std::string(datum.substr(8, 2)));
  int gesamt = jahr * 12 + (monat - 1) - n;
  jahr = gesamt / 12;
  monat = gesamt % 12 + 1;
  if (tag > tageImMonat(jahr, monat)) {
    tag -= tageImMonat(jahr, monat);
    if (++monat > 12) {
      monat = 1;
      ++jahr;
    }
  }
  return Format("%04d-%02d-%02d", jahr, monat, tag);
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

}  // namespace

void leser::steuerschuldUebergang() {
  if (!daten.steuern.empty()) return;
  for (const zeile& z : zeilen) {
    if (!suchen(tabellenMuster().umkehrung, z.text)) continue;
    daten.steuern = {rechnung::Steuerzeile{.kategorie = "AE",
                                           .satz = "0",
                                           .basis = "",
                                           .betrag = "0.00",
                                           .befreiungsgrund =
                                               "Steuerschuldnerschaft des Leistungsempfängers (§ 13b UStG)"}};
    setzen("steuern.0", rechnung::GueteWahrscheinlich, "Aus dem Hinweis zur Steuerschuldnerschaft (§ 13b UStG).",
           &z);
    if (daten.summen.steuer.empty()) daten.summen.steuer = "0.00";
    return;
  }
}

void leser::ergaenzen() {
  rechnung::Daten& d = daten;
  rechnung::Summen& s = d.summen;

  for (rechnung::Position& p : d.positionen) rabattPruefen(p);
  steuerschluesselAufloesen(d);

  // The items' own rates, before anything is filled in.
  std::set<std::string> saetze;
  for (const rechnung::Position& p : d.positionen) {
    if (!p.steuersatz.empty()) saetze.insert(p.steuersatz);
  }
  if (d.steuern.size() == 1) {
    for (rechnung::Position& p : d.positionen) {
      if (!p.steuersatz.empty()) continue;
      p.steuersatz = d.steuern[0].satz;
      p.kategorie = d.steuern[0].kategorie;
    }
  }
  for (rechnung::Position& p : d.positionen) {
    if (p.steuersatz.empty() || !p.kategorie.empty()) continue;
    if (auto satz = lesbar(p.steuersatz); satz && !satz->IstNull()) p.kategorie = "S";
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
        n.kategorie = "S";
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
    setzen("leistungsdatum", rechnung::GueteUnsicher,
           "Leistungsmonat aus dem Text („" + std::string(trimmen(t->text())) +
               "“) – als Zeitraum eingesetzt, bitte prüfen.",
           &z);
    return;
  }

  if (!rechnung::gueltigesDatum(daten.datum)) return;
  const std::string von = monateZurueck(daten.datum, 18);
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
  rechnung::Feldstatus s;
  s.guete = std::string(rechnung::GueteUnsicher);
  s.quelle = std::string(rechnung::QuelleText);
  s.hinweis = std::move(hinweis);
  felder["leistungsdatum"] = std::move(s);
}

}  // namespace zelto::erkennung
