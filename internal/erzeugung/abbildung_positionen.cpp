// Invoice lines (BG-25) with completed quantities, prices and unit codes, line
// discounts, and the document-level allowances (BG-20) and charges (BG-21).
#include <algorithm>
#include <unordered_map>

#include <re2/re2.h>

#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/text.h"

namespace zelto::erzeugung {

namespace {

// Unit words as printed on German invoices, and on French and English ones
// received, by UN/ECE Rec. 20 code (codes beginning with X are package codes
// of Rec. 21).
const std::unordered_map<std::string, std::string>& einheiten() {
  // Built once, on the first call, and only read afterwards. The keys must be lower case, because
  // Einheitencode looks them up with the lower-cased unit word.
  static const std::unordered_map<std::string, std::string> tabelle = [] {
    const std::pair<const char*, std::vector<const char*>> gruppen[] = {
        {"H87", {"stk", "stück", "stck", "st", "stk.", "st.", "stck.", "pcs", "piece", "pieces", "pièce", "pièces", "pce"}},
        {"C62", {"unit", "units", "unité", "unités"}},
        {"HUR", {"std", "std.", "stunde", "stunden", "h", "hour", "hours", "hrs", "heure", "heures"}},
        {"MIN", {"min", "min.", "minute", "minuten"}},
        {"DAY", {"tag", "tage", "tg", "tg.", "day", "days", "jour", "jours"}},
        {"WEE", {"woche", "wochen"}},
        {"MON", {"monat", "monate", "mon."}},
        {"ANN", {"jahr", "jahre"}},
        {"KGM", {"kg"}},
        {"GRM", {"g"}},
        {"TNE", {"t"}},
        {"MTR", {"m", "lfm"}},
        {"KMT", {"km"}},
        {"CMT", {"cm"}},
        {"MMT", {"mm"}},
        {"MTK", {"m²", "m2", "qm"}},
        {"MTQ", {"m³", "m3", "cbm"}},
        {"LTR", {"l", "ltr", "ltr.", "liter", "liters", "litre", "litres"}},
        {"LS", {"psch", "psch.", "pauschal", "pauschale", "pau", "pausch."}},
        {"KWH", {"kwh"}},
        {"SET", {"satz", "set"}},
        {"PR", {"paar"}},
        {"XPK", {"pck", "pkt", "paket"}},
        {"XRO", {"rolle"}},
        {"XCT", {"karton", "ktn", "kart"}},
        {"XCX", {"dose"}},
        {"XBO", {"fl", "flasche"}},
    };
    std::unordered_map<std::string, std::string> t;
    for (const auto& [code, woerter] : gruppen) {
      // emplace keeps an existing entry, so a word listed in two groups would keep the code of the
      // earlier group.
      for (const char* w : woerter) t.emplace(w, code);
    }
    return t;
  }();
  return tabelle;
}

const RE2& codeMuster() {
  static const RE2 muster("^[A-Z0-9]{2,3}$");
  return muster;
}

// A number of the record as stored (not sign-reversed); blank or unreadable is zero.
dezimal::Zahl oderNull(std::string_view text, std::string_view leer) {
  std::string_view t = trimmen(text);
  // `leer` lets the caller choose what a blank stands for. Unlike abbilder::zahl, this records no
  // reason when the text can't be read.
  if (t.empty()) t = leer;
  auto z = dezimal::Kanonisch(t);
  return z ? *z : dezimal::Zahl();
}

}  // namespace

// Tries the word table first, then the word without its final dot, then the text as a ready code.
// "kg." misses the table, matches as "kg" and gives KGM; "PCS" is found as a word and gives H87
// before the code pattern is reached.
std::pair<std::string, bool> Einheitencode(std::string_view einheit) {
  std::string_view getrimmt = trimmen(einheit);
  std::string schluessel = klein(getrimmt);
  // "Unit(s)", "Liter(s)": the word with its plural marked.
  if (schluessel.size() > 3 && schluessel.ends_with("(s)")) schluessel.resize(schluessel.size() - 3);
  if (schluessel.empty()) return {"C62", false};
  const auto& t = einheiten();
  if (auto it = t.find(schluessel); it != t.end()) return {it->second, true};
  if (schluessel.back() == '.') {
    if (auto it = t.find(schluessel.substr(0, schluessel.size() - 1)); it != t.end()) return {it->second, true};
  }
  // Tests the trimmed text, not the lower-cased key, since the pattern takes capitals and digits
  // only: "KGM" passes through unchanged, "kgm" falls to C62.
  if (RE2::FullMatch(getrimmt, codeMuster())) return {std::string(getrimmt), true};
  return {"C62", false};
}

void abbilder::positionen(en16931::Invoice& inv, const Kategoriefunktion& kategorie, const rechnung::Daten& d) {
  const dezimal::Zahl eins = dezimal::Ganz(1);
  int n = 0;
  for (const auto& p : d.positionen) {
    // Counted before any `continue`, so the labels in reasons and notes keep matching the order of
    // the record when a line is skipped.
    ++n;
    const std::string L = Format("Position %d", n);

    // zahl applies the sign reversal to net amount and quantity alike, while the price keeps its
    // sign. With umkehren, -2 × 100 = -200 becomes 2 × 100 = 200.
    auto netto = zahl(p.netto, L + ": Nettobetrag");
    if (!netto) {
      fehler("%s: Nettobetrag fehlt.", L);
      // Quantity and price are completed from the net amount, so the line ends here. The remaining
      // lines are still checked, and the recorded reason makes AbbildenMit fail at the end.
      continue;
    }
    auto menge = zahl(p.menge, L + ": Menge");
    std::optional<dezimal::Zahl> preis;
    if (std::string_view t = trimmen(p.einzelpreis); !t.empty()) {
      if (auto z = dezimal::Kanonisch(t)) {
        preis = *z;  // a price is never sign-reversed
      } else {
        fehler("%s: Einzelpreis ist keine Zahl.", L);
      }
    }

    // Complete quantity and price so that quantity × price gives the net amount.
    if (menge && !preis) {
      // A zero quantity gets the price zero instead of a division by zero. Otherwise a net of 100
      // for 3 units gives 33.3333.
      preis = menge->IstNull() ? dezimal::Zahl() : netto->Durch(*menge).first.Abs().Runden(4);
      hinweis("%s: Einzelpreis fehlt – aus Nettobetrag und Menge berechnet (%s EUR).", L,
              preis->Deutsch(std::max(preis->Stellen(), 2)));
    } else if (!menge && preis) {
      // The quotient keeps its sign here: a net of -50 at a price of 25 gives the quantity -2. A
      // zero price can't be divided by, so the quantity becomes 1.
      menge = preis->IstNull() ? eins : netto->Durch(*preis).first.Runden(4);
      hinweis("%s: Menge fehlt – aus Nettobetrag und Einzelpreis berechnet (%s).", L, menge->Deutsch(menge->Stellen()));
    } else if (!menge && !preis) {
      // The sign goes into the quantity so that the price stays non-negative: a net of -80 becomes
      // -1 × 80.
      menge = netto->Vorzeichen() < 0 ? eins.Neg() : eins;
      preis = netto->Abs();
      hinweis("%s: ohne Menge und Einzelpreis – übertragen als Menge %s zum Preis von %s EUR.", L, menge->Deutsch(0),
              preis->Deutsch(2));
    }
    // Both values are set by now. EN 16931 allows no negative item price, so the minus moves to
    // the quantity and the product stays the same: 2 × -5 becomes -2 × 5.
    if (preis->Vorzeichen() < 0) {
      preis = preis->Neg();
      menge = menge->Neg();
    }

    auto [einheit, bekannt] = Einheitencode(p.einheit);
    // An empty unit also comes back as not known, but it is carried as C62 without a note.
    if (!bekannt && !trimmen(p.einheit).empty()) {
      hinweis("%s: Einheit „%s“ ist unbekannt – übertragen als „Einheit“ (C62).", L, p.einheit);
    }

    Kategorie kat = kategorie(p.kategorie, p.steuersatz, L);

    std::string_view beschreibung = trimmen(p.beschreibung);
    std::string name(beschreibung);
    std::string beschreibungLang;
    // The first line becomes the item name and the whole text, first line included, the
    // description. A single-line text fills the name only.
    if (size_t lf = beschreibung.find('\n'); lf != std::string_view::npos && lf > 0) {
      name = std::string(trimmen(beschreibung.substr(0, lf)));
      beschreibungLang = std::string(beschreibung);
    }
    std::string artikel(trimmen(p.artikel));
    if (name.empty()) {
      name = artikel;
      if (name.empty()) fehler("%s: Bezeichnung fehlt.", L);
    }

    en16931::Bg25 z;
    std::string nr(trimmen(p.nr));
    z.BT126.Value = nr.empty() ? std::to_string(n) : nr;
    z.BT129 = en16931::Decimal(menge->Text(0));
    z.BT130 = einheit;
    z.BT131 = en16931::Decimal(betrag(*netto, L + ": Nettobetrag"));
    z.BG29.BT146 = en16931::Decimal(preis->Text(2));
    z.BG30.BT151 = kat.code;
    z.BG30.BT152 = en16931::Decimal(kat.satz);
    z.BG31.BT153 = name;
    z.BG31.BT154 = beschreibungLang;
    // Skipped when the article number already stands in as the name, so it isn't written twice.
    if (!artikel.empty() && artikel != name) z.BG31.BT155 = en16931::Identifier{artikel, "", ""};

    // A line discount is carried as the difference between quantity × price
    // and the net amount; the percentage is information only.
    if (std::string_view rabatt = trimmen(p.rabattProzent); !rabatt.empty()) {
      // For 10 × 5.00 and a net of 45.00 the difference is 5.00, written as an allowance on a base
      // of 50.00. A net of 52.00 gives -2.00, written as a charge of 2.00. An equal net or an
      // unreadable percentage adds neither.
      dezimal::Zahl basis = menge->Mal(*preis).Runden(2);
      dezimal::Zahl differenz = basis.Minus(*netto);
      auto prozent = dezimal::Kanonisch(rabatt);
      if (prozent && !differenz.IstNull()) {
        if (differenz.Vorzeichen() > 0) {
          en16931::Bg27 nachlass;
          nachlass.BT136 = en16931::Decimal(betrag(differenz, L + ": Rabatt"));
          nachlass.BT137 = en16931::Decimal(betrag(basis, L + ": Rabattbasis"));
          nachlass.BT138 = en16931::Decimal(prozent->Abs().Text(2));
          nachlass.BT139 = "Rabatt";
          z.BG27.push_back(std::move(nachlass));
        } else {
          en16931::Bg28 zuschlag;
          zuschlag.BT141 = en16931::Decimal(betrag(differenz.Neg(), L + ": Zuschlag"));
          zuschlag.BT144 = "Zuschlag";
          z.BG28.push_back(std::move(zuschlag));
        }
      }
    }
    inv.BG25.push_back(std::move(z));
  }
}

void abbilder::nachlaesse(en16931::Invoice& inv, const Kategoriefunktion& kategorie, const rechnung::Daten& d) {
  int k = 0;
  for (const auto& e : d.nachlaesse) {
    ++k;
    const std::string N = Format("Nachlass/Zuschlag %d", k);
    auto wert = zahl(e.betrag, N + ": Betrag");
    // A blank or zero amount produces no entry; unreadable text has already left its reason in
    // zahl. UnbenutzteSteuerzeilen passes over zero amounts too, so both must keep treating them
    // alike.
    if (!wert || wert->IstNull()) continue;
    Kategorie kat = kategorie(e.kategorie, e.steuersatz, N);
    std::string grund(trimmen(e.grund));

    // After any reversal a positive amount reduces the invoice and a negative one raises it. The
    // charge is written without its minus: -5 becomes a BG-21 entry of 5.00.
    if (wert->Vorzeichen() > 0) {
      en16931::Bg20 g;
      g.BT92 = en16931::Decimal(betrag(*wert, N));
      g.BT95 = kat.code;
      g.BT96 = en16931::Decimal(kat.satz);
      g.BT97 = grund.empty() ? "Nachlass" : grund;
      // Percentage and base are written only if they reproduce the amount; otherwise the allowance
      // carries its amount alone.
      if (ProzentBasis pb = prozentBasis(e.prozent, kat.code, kat.satz, *wert, d); pb.gefunden) {
        g.BT94 = en16931::Decimal(pb.prozent);
        g.BT93 = en16931::Decimal(pb.basis);
      }
      inv.BG20.push_back(std::move(g));
    } else {
      en16931::Bg21 g;
      g.BT99 = en16931::Decimal(betrag(wert->Neg(), N));
      g.BT102 = kat.code;
      g.BT103 = en16931::Decimal(kat.satz);
      g.BT104 = grund.empty() ? "Zuschlag" : grund;
      inv.BG21.push_back(std::move(g));
    }
  }
}

ProzentBasis prozentBasis(std::string_view prozentText, std::string_view kategorie, std::string_view satz,
                          const dezimal::Zahl& wert, const rechnung::Daten& d) {
  auto prozent = dezimal::Kanonisch(trimmen(prozentText));
  if (!prozent || prozent->IstNull()) return {};

  dezimal::Zahl basis;
  for (const auto& p : d.positionen) {
    std::string kat = gross(trimmen(p.kategorie));
    // A line without a category isn't ruled out here; its rate alone then decides whether it
    // counts.
    if (!kat.empty() && kat != kategorie) continue;
    // Rates are compared as text with two decimals, so a stored "19" matches "19.00". The caller
    // must pass `satz` in that form, as the category function returns it.
    if (oderNull(p.steuersatz, "0").Text(2) != satz) continue;
    basis = basis.Plus(oderNull(p.netto, ""));
  }
  // No tolerance beyond rounding to cents: nets of 100 and 150 at 10 percent match an allowance of
  // 25.00, but not one of 24.99.
  if (!basis.Prozent(*prozent).Runden(2).Gleich(wert.Abs())) return {};
  return ProzentBasis{prozent->Text(2), basis.Abs().Text(2), true};
}

}  // namespace zelto::erzeugung
