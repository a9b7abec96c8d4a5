// Document totals (BG-22) with their consistency check, and the payment
// instructions (BG-16) with cash discount and payment terms (BT-20).
#include <chrono>

#include <re2/re2.h>

#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/text.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::erzeugung {

namespace {

template <class Liste, class Feld>
dezimal::Zahl summe(const Liste& liste, Feld feld) {
  dezimal::Zahl s;
  for (const auto& g : liste) {
    if (auto z = dezimal::Kanonisch((g.*feld).Text())) s = s.Plus(*z);
  }
  return s;
}

std::optional<std::chrono::sys_days> datumLesen(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto ziffern = [&](size_t von, size_t anzahl) -> std::optional<int> {
    int wert = 0;
    for (size_t i = von; i < von + anzahl; ++i) {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      wert = wert * 10 + (t[i] - '0');
    }
    return wert;
  };
  auto j = ziffern(0, 4), m = ziffern(5, 2), tag = ziffern(8, 2);
  if (!j || !m || !tag) return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(*j), std::chrono::month(static_cast<unsigned>(*m)),
                                  std::chrono::day(static_cast<unsigned>(*tag))};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd);
}

}  // namespace

zelto::Ergebnis<int64_t> tageZwischen(std::string_view von, std::string_view bis) {
  auto a = datumLesen(von);
  auto b = datumLesen(bis);
  if (!a) return std::unexpected(Fehlerf("erzeugung: Datum nicht lesbar: %q", von));
  if (!b) return std::unexpected(Fehlerf("erzeugung: Datum nicht lesbar: %q", bis));
  return static_cast<int64_t>((*b - *a).count());
}

// The arithmetic of the VAT breakdown as the CII rules of EN 16931 demand it
// (BR-S-08/09 and their kin of the other categories). A base that another
// syntax accepts within its tolerance (UBL allows ±1 where CII is exact) is
// recomputed from the lines, allowances and charges of its category, with a
// note; a difference no rule tolerates, and a tax amount that does not
// follow from base and rate, block the generation.
void abbilder::steuerbasen(en16931::Invoice& inv) {
  if (inv.BG25.empty()) return;
  auto dez = [](const en16931::Decimal& d) -> std::optional<dezimal::Zahl> {
    if (d.empty()) return std::nullopt;
    auto z = dezimal::Kanonisch(d.Text());
    if (!z) return std::nullopt;
    return *z;
  };
  const dezimal::Zahl eins = dezimal::Ganz(1);
  int j = 0;
  for (auto& g : inv.BG23) {
    ++j;
    const std::string& kat = g.BT118;
    // Standard rate, Canary and Ceuta/Melilla taxes: per rate; outside the
    // scope of VAT: all such lines. These CII rules are exact; those of zero
    // rate, exempt, reverse charge, intra-community supply and export allow
    // ±1 and want no tax. Split payment has no such rule.
    const bool jeSatz = kat == "S" || kat == "L" || kat == "M";
    const bool genau = jeSatz || kat == "O";
    const bool ohneSteuer = kat == "Z" || kat == "E" || kat == "AE" || kat == "K" || kat == "G" || kat == "O";
    if (!jeSatz && !ohneSteuer) continue;
    const auto satz = dez(g.BT119);
    auto gehoert = [&](std::string_view k, const en16931::Decimal& s) {
      if (k != kat) return false;
      if (!jeSatz) return true;
      auto z = dez(s);
      return z && satz && z->Gleich(*satz);
    };
    dezimal::Zahl summe;
    for (const auto& z : inv.BG25)
      if (gehoert(z.BG30.BT151, z.BG30.BT152))
        if (auto n = dez(z.BT131)) summe = summe.Plus(*n);
    for (const auto& z : inv.BG21)
      if (gehoert(z.BT102, z.BT103))
        if (auto n = dez(z.BT99)) summe = summe.Plus(*n);
    for (const auto& n : inv.BG20)
      if (gehoert(n.BT95, n.BT96))
        if (auto b = dez(n.BT92)) summe = summe.Minus(*b);
    auto basis = dez(g.BT116);
    if (!basis) continue;
    const dezimal::Zahl abweichung = basis->Minus(summe).Abs();
    if (!abweichung.IstNull() && abweichung.Vergleich(eins) < 0 && genau) {
      hinweis("Steuerzeile %d (Kategorie %s): Bemessungsgrundlage von %s EUR auf %s EUR berichtigt, die Summe der "
              "Positionen, Nachlässe und Zuschläge dieser Kategorie – in CII muss sie genau stimmen.",
              j, kat, basis->Deutsch(2), summe.Deutsch(2));
      g.BT116 = en16931::Decimal(summe.Text(2));
      basen[static_cast<size_t>(j - 1)] = (umkehren ? summe.Neg() : summe).Text(2);
      basis = summe;
    } else if (abweichung.Vergleich(eins) >= 0) {
      fehler("Steuerzeile %d (Kategorie %s): Die Bemessungsgrundlage (%s EUR) weicht von der Summe der Positionen, "
             "Nachlässe und Zuschläge dieser Kategorie ab (%s EUR).",
             j, kat, basis->Deutsch(2), summe.Deutsch(2));
      continue;
    }
    auto steuer = dez(g.BT117);
    if (!steuer) continue;
    if (jeSatz && satz) {
      // BR-S-09, BR-AF-09 (… ±1 of base × rate, rounded to cents).
      const dezimal::Zahl soll = basis->Abs().Mal(*satz).Mal(*dezimal::Kanonisch("0.01")).Runden(2);
      if (steuer->Abs().Minus(soll).Abs().Vergleich(eins) >= 0)
        fehler("Steuerzeile %d (Kategorie %s): Der Steuerbetrag (%s EUR) passt nicht zu Bemessungsgrundlage und "
               "Steuersatz (%s EUR).",
               j, kat, steuer->Deutsch(2), soll.Deutsch(2));
    } else if (ohneSteuer && !steuer->IstNull()) {
      fehler("Steuerzeile %d (Kategorie %s): Der Steuerbetrag muss 0 sein (%s EUR).", j, kat, steuer->Deutsch(2));
    }
  }
}

void abbilder::summen(en16931::Invoice& inv, const rechnung::Daten& d) {
  const rechnung::Summen& s = d.summen;
  dezimal::Zahl positionen = summe(inv.BG25, &en16931::Bg25::BT131);

  // The record's line total is only checked; BT-106 is always the line sum.
  if (auto erfasst = zahl(s.positionen, "Summe der Positionen"); erfasst && !erfasst->Gleich(positionen)) {
    fehler("Die Summe der Positionen (%s EUR) weicht von den Positionen ab (%s EUR).", erfasst->Deutsch(2),
           positionen.Deutsch(2));
  }
  dezimal::Zahl nachlaesse = summe(inv.BG20, &en16931::Bg20::BT92);
  dezimal::Zahl zuschlaege = summe(inv.BG21, &en16931::Bg21::BT99);

  auto netto = zahl(s.netto, "Nettobetrag");
  if (!netto) {
    fehler("Der Nettobetrag fehlt.");
    netto = dezimal::Zahl();
  }
  dezimal::Zahl steuer = zahl(s.steuer, "Steuerbetrag").value_or(dezimal::Zahl());
  auto brutto = zahl(s.brutto, "Bruttobetrag");
  if (!brutto) {
    fehler("Der Bruttobetrag fehlt.");
    brutto = dezimal::Zahl();
  }
  auto gezahltErfasst = zahl(s.gezahlt, "Bereits gezahlt");
  dezimal::Zahl gezahlt = gezahltErfasst.value_or(dezimal::Zahl());
  dezimal::Zahl zahlbetrag = zahl(s.zahlbetrag, "Zahlbetrag").value_or(brutto->Minus(gezahlt));

  en16931::Bg22& g = inv.BG22;
  g.BT106 = en16931::Decimal(betrag(positionen, "Summe der Positionen"));
  g.BT109 = en16931::Decimal(betrag(*netto, "Nettobetrag"));
  g.BT110 = en16931::Decimal(betrag(steuer, "Steuerbetrag"));
  g.BT112 = en16931::Decimal(betrag(*brutto, "Bruttobetrag"));
  g.BT115 = en16931::Decimal(betrag(zahlbetrag, "Zahlbetrag"));
  if (!nachlaesse.IstNull()) g.BT107 = en16931::Decimal(betrag(nachlaesse, "Summe der Nachlässe"));
  if (!zuschlaege.IstNull()) g.BT108 = en16931::Decimal(betrag(zuschlaege, "Summe der Zuschläge"));
  if (gezahltErfasst && !gezahlt.IstNull()) g.BT113 = en16931::Decimal(betrag(gezahlt, "Bereits gezahlt"));

  // Exact, no tolerance.
  if (dezimal::Zahl soll = positionen.Minus(nachlaesse).Plus(zuschlaege); !soll.Gleich(*netto)) {
    fehler("Nettobetrag (%s EUR) ≠ Positionen − Nachlässe + Zuschläge (%s EUR).", netto->Deutsch(2), soll.Deutsch(2));
  }
  if (dezimal::Zahl soll = netto->Plus(steuer); !soll.Gleich(*brutto)) {
    fehler("Bruttobetrag (%s EUR) ≠ Netto + Steuer (%s EUR).", brutto->Deutsch(2), soll.Deutsch(2));
  }
  if (dezimal::Zahl soll = brutto->Minus(gezahlt); !soll.Gleich(zahlbetrag)) {
    fehler("Zahlbetrag (%s EUR) ≠ Brutto − bereits gezahlt (%s EUR).", zahlbetrag.Deutsch(2), soll.Deutsch(2));
  }
  if (dezimal::Zahl aufgeschluesselt = summe(inv.BG23, &en16931::Bg23::BT117); !aufgeschluesselt.Gleich(steuer)) {
    fehler("Steuerbetrag (%s EUR) ≠ Summe der Steuerzeilen (%s EUR).", steuer.Deutsch(2), aufgeschluesselt.Deutsch(2));
  }
}

namespace {

// A cash discount line in XRechnung's syntax (with or without base amount):
// "#SKONTO#TAGE=n#PROZENT=p.pp#" or "…#BASISBETRAG=b.bb#".
bool skontoZeile(std::string_view z) {
  static const RE2 muster("#SKONTO#TAGE=[0-9]+#PROZENT=[0-9]+\\.[0-9]{2}(#BASISBETRAG=-?[0-9]+\\.[0-9]{2})?#");
  return RE2::FullMatch(z, muster);
}

}  // namespace

void abbilder::zahlung(en16931::Invoice& inv, const Profil& profil, const rechnung::Daten& d) {
  const rechnung::Zahlung& z = d.zahlung;
  en16931::Bg16& g = inv.BG16;

  // Every payee account of the record (BG-17 is 0..n), the first one first.
  std::vector<en16931::Bg17> konten;
  auto kontoHinzu = [&](std::string_view ibanText, std::string_view bicText, std::string_view inhaber) {
    std::string normal = rechnung::IBANNormal(ibanText);
    if (normal.empty()) return;
    for (const auto& k : konten)
      if (k.BT84.Value == normal) return;
    en16931::Bg17 konto;
    konto.BT84.Value = std::move(normal);
    konto.BT85 = std::string(trimmen(inhaber));
    std::string bic;
    for (char c : trimmen(bicText)) {
      if (c != ' ') bic += c;
    }
    bic = gross(bic);
    if (!bic.empty()) konto.BT86 = en16931::Identifier{bic, "", ""};
    konten.push_back(std::move(konto));
  };
  kontoHinzu(z.iban, z.bic, z.kontoinhaber);
  for (const auto& k : z.weitereKonten) kontoHinzu(k.iban, k.bic, k.kontoinhaber);

  // The payment means the document named, when the record keeps one: a
  // direct debit code only with the direct debit set, a credit transfer only
  // with an account to pay into.
  const std::string art(trimmen(z.art));
  const bool einzug = art == "49" || art == "59";
  const bool ueberweisung = art == "30" || art == "58";
  const bool karte = art == "48" || art == "54" || art == "55";
  const bool eigeneArt = !art.empty() && !einzug && !(ueberweisung && konten.empty());

  if (z.lastschrift) {
    g.BT81 = einzug ? art : std::string("59");
    std::string konto = rechnung::IBANNormal(z.abbuchungskonto);
    if (!konto.empty() || !z.mandat.empty() || !z.glaeubigerId.empty()) {
      en16931::Bg19 lastschrift;
      lastschrift.BT89.Value = std::string(trimmen(z.mandat));
      lastschrift.BT90.Value = std::string(trimmen(z.glaeubigerId));
      lastschrift.BT91.Value = konto;
      g.BG19 = std::move(lastschrift);
    }
    // EN 16931 keeps the payee's accounts beside a direct debit; XRechnung
    // allows none there (BR-DE-25), and says so.
    if (!profil.IstXRechnung()) {
      g.BG17 = std::move(konten);
    } else if (!konten.empty()) {
      hinweis("Bei Lastschrift nennt die XRechnung kein Konto des Zahlungsempfängers (BR-DE-25); die IBAN %s wird "
              "nicht übertragen.",
              konten.front().BT84.Value);
    }
  } else if (eigeneArt) {
    g.BT81 = art;
    if (karte && !trimmen(z.karte).empty()) {
      // A card number is never written in full (BR-51: at most ten
      // characters); a longer one keeps its last four.
      std::string nummer(trimmen(z.karte));
      if (nummer.size() > 10) {
        nummer = nummer.substr(nummer.size() - 4);
        hinweis("Von der Kartennummer werden nur die letzten vier Stellen (%s) übertragen (BR-51).", nummer);
      }
      g.BG18 = en16931::Bg18{std::move(nummer), std::string(trimmen(z.karteninhaber))};
    }
    // XRechnung names no payee account beside a card payment (BR-DE-24).
    if (karte && profil.IstXRechnung()) {
      if (!konten.empty())
        hinweis("Bei Kartenzahlung nennt die XRechnung kein Konto des Zahlungsempfängers (BR-DE-24); die IBAN %s "
                "wird nicht übertragen.",
                konten.front().BT84.Value);
    } else {
      g.BG17 = std::move(konten);
    }
  } else if (!konten.empty()) {
    g.BT81 = "58";
    g.BG17 = std::move(konten);
  } else if (profil.IstXRechnung()) {
    // XRechnung demands payment instructions (BR-DE-1): "1", instrument not
    // defined (UNTDID 4461), built rather than assigned, which GCC 12 at -O3
    // takes for an overlapping copy (-Wrestrict, GCC bug 105329).
    g.BT81 = std::string("1");
  }
  // Otherwise no payment means is named: the record knows none.

  std::vector<std::string> zeilen;
  // Cash discount in the structured form of the payment terms text.
  std::string_view prozentText = trimmen(z.skonto.prozent);
  std::string_view bis = trimmen(z.skonto.bis);
  if (!prozentText.empty() && !bis.empty()) {
    auto prozent = dezimal::Kanonisch(prozentText);
    auto tage = tageZwischen(trimmen(d.datum), bis);
    if (!prozent || !tage || *tage < 0) {
      fehler("Skonto: Prozentsatz oder Frist sind nicht lesbar.");
    } else {
      zeilen.push_back(Format("#SKONTO#TAGE=%d#PROZENT=%s#", *tage, prozent->Abs().Text(2)));
    }
  }
  // Free text, one term a line; leading "#" are removed so that no free text
  // can pass for a discount line. A discount line that is one already (read
  // from a received invoice, e.g. one the record cannot hold) stays as it is.
  std::string_view rest = trimmen(z.bedingungen);
  while (!rest.empty()) {
    size_t lf = rest.find('\n');
    std::string_view zeile = trimmen(rest.substr(0, lf));
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    if (zeile.empty()) continue;
    if (skontoZeile(zeile)) {
      zeilen.emplace_back(zeile);
      continue;
    }
    zeile.remove_prefix(std::min(zeile.find_first_not_of('#'), zeile.size()));
    zeilen.emplace_back(zeile);
  }
  if (!zeilen.empty()) {
    std::string text;
    for (size_t i = 0; i < zeilen.size(); ++i) {
      if (i > 0) text += '\n';
      text += zeilen[i];
    }
    if (zeilen.back().starts_with('#')) text += '\n';
    inv.BT20 = std::move(text);
  }
}

}  // namespace zelto::erzeugung
