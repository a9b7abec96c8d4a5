/*
 * Checks one invoice record by running a fixed series of rule functions over it and gathering what
 * they report as findings with a code, a level, a German text and field paths. Amounts arrive as
 * text, so zahl turns them into a number and a flag, and the rules use the flag to skip
 * comparisons for which a figure is lacking. Pruefen settles once whether the invoice is a small
 * amount and hands the answer to the two rules that are milder in that case. The rules share
 * nothing but the collector Befunde, so the order of their calls is the order in which findings
 * are added.
 */
#include "internal/rechnung/pruefung.h"

#include <array>

#include "internal/basis/format.h"
#include "internal/rechnung/hilfe.h"
#include "internal/rechnung/kennungen.h"
#include "internal/rechnung/text.h"

namespace zelto::rechnung {

using dezimal::Zahl;

// Callers need the flag to tell a stated zero, {0, true}, from an absent or unreadable amount, {0,
// false}. The 0 in the second case lets endsummen subtract an absent payment without a special
// case.
std::pair<Zahl, bool> zahl(std::string_view text) {
  if (text::Leer(text)) return {Zahl(), false};
  auto z = dezimal::Kanonisch(text);
  if (!z) return {Zahl(), false};
  return {*z, true};
}

std::string eur(const Zahl& z) { return z.Deutsch(2) + " EUR"; }

bool gueltigesDatum(std::string_view s) {
  // The length is tested first because s[4] and s[7] would be out of range in a shorter text.
  // Blanks around a date are not trimmed, so they make it invalid.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  // Reads the digits in [von, bis) and gives -1 at the first other character, a value no run of
  // digits can produce. For month and day the later "< 1" test catches it; the year needs its own
  // "< 0" test because year 0000 passes.
  auto ziffern = [&](size_t von, size_t bis) {
    int wert = 0;
    for (size_t i = von; i < bis; ++i) {
      if (s[i] < '0' || s[i] > '9') return -1;
      wert = wert * 10 + (s[i] - '0');
    }
    return wert;
  };
  int jahr = ziffern(0, 4), monat = ziffern(5, 7), tag = ziffern(8, 10);
  // The month must be known to lie in 1 to 12 before it is used as an index into tage below.
  if (jahr < 0 || monat < 1 || monat > 12 || tag < 1) return false;
  static constexpr std::array<int, 12> tage = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years count only when divisible by 400: 2000 and 2024 are leap years, 1900 and 2025
  // are not.
  bool schaltjahr = (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
  // For 2024-02 this is tage[1] + 1 = 29, for 2025-02 it stays 28.
  int hoechstens = tage[static_cast<size_t>(monat - 1)] + (monat == 2 && schaltjahr ? 1 : 0);
  return tag <= hoechstens;
}

// The magnitude is compared so that a negative gross amount, such as -100, is treated like 100.
// Without a readable gross amount the answer is false and the stricter rules apply.
bool Kleinbetrag(const Daten& d) {
  static const Zahl grenze = dezimal::Ganz(250);
  auto [brutto, istZahl] = zahl(d.summen.brutto);
  return istZahl && !brutto.IstNull() && brutto.Abs().Vergleich(grenze) <= 0;
}

namespace {

class Befunde {
 public:
  // The last member of the finding stays empty here; the list goes through MitHilfe as a whole in
  // fertig.
  void add(std::string code, std::string_view stufe, std::string text, std::vector<std::string> felder) {
    liste_.push_back(Befund{std::move(code), std::string(stufe), std::move(text), std::move(felder), {}});
  }
  // Callable only on an expiring object, because it moves the list out; the collector must not be
  // used for further findings afterwards.
  std::vector<Befund> fertig() && { return MitHilfe(std::move(liste_)); }

 private:
  std::vector<Befund> liste_;
};

std::string pfad(std::string_view muster, size_t index) { return Format(muster, index); }

void pflichtfelder(const Daten& d, Befunde& b) {
  struct Pflicht {
    const char* pfad;
    const char* label;
    // Refers to the string inside the record, so the table must not outlive d.
    const std::string& wert;
  };
  const std::array<Pflicht, 6> felder = {{
      {"nummer", "Rechnungsnummer", d.nummer},
      {"datum", "Rechnungsdatum", d.datum},
      {"verkaeufer.name", "Name des Verkäufers", d.verkaeufer.name},
      {"kaeufer.name", "Name des Käufers", d.kaeufer.name},
      {"summen.netto", "Nettobetrag", d.summen.netto},
      {"summen.brutto", "Bruttobetrag", d.summen.brutto},
  }};
  for (const Pflicht& p : felder) {
    if (text::Leer(p.wert)) {
      // The code is built from the path, dots included, as in "pflicht_summen.netto". Changing a
      // path in the table changes the code as well.
      b.add(std::string("pflicht_") + p.pfad, StufeFehler, std::string(p.label) + " fehlt.", {p.pfad});
    }
  }
}

void leistungsdatum(const Daten& d, bool klein, Befunde& b) {
  // Either end of the supply period is enough; the rule applies only when both are blank. The
  // advance invoice is tested before the small amount, so one over 100 EUR gets the advance
  // payment text.
  if (!text::Leer(d.leistungsdatum) || !text::Leer(d.leistungBis)) return;
  if (d.dokumentart == ArtAnzahlung) {
    b.add("leistungsdatum_anzahlung", StufeWarnung,
          "Kein Leistungsdatum: Bei einer Anzahlungsrechnung bitte prüfen, ob der Zeitpunkt der "
          "Vereinnahmung anzugeben ist.",
          {"leistungsdatum"});
  } else if (klein) {
    b.add("leistungsdatum_kleinbetrag", StufeWarnung,
          "Kein Leistungsdatum: Bei einer Kleinbetragsrechnung bis 250 EUR (§ 33 UStDV) nicht "
          "vorgeschrieben – bitte bestätigen.",
          {"leistungsdatum"});
  } else {
    b.add("leistungsdatum_fehlt", StufeFehler,
          "Leistungsdatum fehlt – Pflichtangabe nach § 14 Abs. 4 Nr. 6 UStG. Ist es mit dem "
          "Rechnungsdatum identisch, dieses Datum eintragen.",
          {"leistungsdatum"});
  }
}

void leistungsdatumForm(const Daten& d, Befunde& b) {
  struct Feld {
    const char* pfad;
    const char* label;
    const std::string& wert;
  };
  for (const Feld& f : {Feld{"leistungsdatum", "Leistungsdatum", d.leistungsdatum},
                        Feld{"leistungBis", "Ende des Leistungszeitraums", d.leistungBis}}) {
    // Tests for empty and not for blank, unlike leistungsdatum. A date of spaces therefore gets a
    // format finding here, and also counts as missing there if no end date is given.
    if (!f.wert.empty() && !gueltigesDatum(f.wert)) {
      b.add(std::string("datum_ungueltig_") + f.pfad, StufeFehler,
            std::string(f.label) + " ist kein gültiges Datum (TT.MM.JJJJ).", {f.pfad});
    }
  }
}

void anschriften(const Daten& d, bool klein, Befunde& b) {
  struct Partei {
    // A std::string and not a const char*, so that "anschrift_" + p.schluessel concatenates.
    std::string schluessel;
    const char* label;
    const Beteiligter& wer;
    bool kaeufer;
  };
  for (const Partei& p : {Partei{"verkaeufer", "des Verkäufers", d.verkaeufer, false},
                          Partei{"kaeufer", "des Käufers", d.kaeufer, true}}) {
    // Only the buyer's address is relaxed for small amounts; the seller's is judged alike for
    // every amount.
    bool nachsichtig = p.kaeufer && klein;
    if (text::Leer(p.wer.plz) || text::Leer(p.wer.ort)) {
      if (nachsichtig) {
        b.add("anschrift_" + p.schluessel, StufeWarnung,
              Format("PLZ und Ort %s fehlen – bei einer Kleinbetragsrechnung bis 250 EUR nicht "
                     "vorgeschrieben, bitte bestätigen.",
                     p.label),
              {p.schluessel + ".plz", p.schluessel + ".ort"});
      } else {
        b.add("anschrift_" + p.schluessel, StufeFehler,
              Format("PLZ und Ort %s fehlen – die vollständige Anschrift ist Pflichtangabe "
                     "(§ 14 Abs. 4 Nr. 1 UStG).",
                     p.label),
              {p.schluessel + ".plz", p.schluessel + ".ort"});
      }
    } else if (text::Leer(p.wer.strasse) && !nachsichtig) {
      // Reached only when postcode and town are both present, so a party gets at most one address
      // finding.
      b.add("strasse_" + p.schluessel, StufeWarnung,
            Format("Straße und Hausnummer (oder Postfach) %s fehlen – bitte ergänzen oder bestätigen.", p.label),
            {p.schluessel + ".strasse"});
    }
  }
}

void kopf(const Daten& d, Befunde& b) {
  // An empty date is left to pflichtfelder; a date made of spaces is reported by both rules.
  if (!d.datum.empty() && !gueltigesDatum(d.datum)) {
    b.add("datum_ungueltig", StufeFehler, "Rechnungsdatum ist kein gültiges Datum (TT.MM.JJJJ).", {"datum"});
  }
  if (d.positionen.empty()) {
    b.add("keine_positionen", StufeFehler, "Es ist keine Rechnungsposition erfasst.", {"positionen"});
  }
  // Normalised before the comparison, so " eur " is accepted. An empty currency is not reported.
  std::string waehrung = text::Gross(text::Trimmen(d.waehrung));
  if (!waehrung.empty() && waehrung != "EUR") {
    b.add("waehrung_nicht_unterstuetzt", StufeFehler,
          Format("Währung %s wird in dieser Version noch nicht unterstützt (nur EUR).", waehrung), {"waehrung"});
  }
  if (d.verkaeufer.ustIdNr.empty() && d.verkaeufer.steuernummer.empty()) {
    b.add("verkaeufer_steuerkennung", StufeFehler, "Steuernummer oder USt-IdNr. des Verkäufers fehlt.",
          {"verkaeufer.ustIdNr", "verkaeufer.steuernummer"});
  }
  // A missing reference is only a warning, and other document types, such as a credit note, are
  // not asked for one.
  if ((d.dokumentart == ArtKorrektur || d.dokumentart == ArtStorno || d.dokumentart == ArtSchluss) && d.bezug.empty()) {
    b.add("bezug_fehlt", StufeWarnung,
          "Bei Korrektur, Storno und Schlussrechnung sollte die vorausgehende Rechnung angegeben sein.", {"bezug"});
  }
  if (!d.leitwegId.empty() && !LeitwegGueltig(d.leitwegId)) {
    b.add("leitweg_ungueltig", StufeFehler,
          "Die Leitweg-ID ist ungültig (Aufbau Grob-Fein-Prüfziffer, z. B. 991-12345-67, oder Prüfziffer "
          "stimmt nicht).",
          {"leitwegId"});
  }
  // An ID of spaces is not empty but is blank, so for a public buyer it fails the format rule
  // above and also counts as missing here.
  if (d.oeffentlich && text::Leer(d.leitwegId)) {
    b.add("leitweg_fehlt", StufeFehler, "Für Behörden und öffentliche Auftraggeber ist die Leitweg-ID Pflicht.",
          {"leitwegId"});
  }
}

void bank(const Daten& d, Befunde& b) {
  if (!d.zahlung.iban.empty() && !IBANGueltig(d.zahlung.iban)) {
    b.add("iban_pruefziffer", StufeFehler, "Die IBAN ist ungültig (Prüfziffer stimmt nicht).", {"zahlung.iban"});
  }
  if (text::Leer(d.zahlung.iban) && !d.zahlung.lastschrift) {
    auto betrag = zahl(d.summen.zahlbetrag);
    // The gross amount stands in only when the amount due is not a number. A stated amount due of
    // 0.00 is kept, and then no bank details are asked for.
    if (!betrag.second) betrag = zahl(d.summen.brutto);
    if (betrag.second && betrag.first.Vorzeichen() > 0) {
      b.add("iban_fehlt", StufeHinweis,
            "Keine Bankverbindung (IBAN) angegeben – der Empfänger muss sie von Hand aus dem PDF übernehmen. "
            "Einmal eingetragen, merkt sich die Absender-Vorlage sie für weitere Belege.",
            {"zahlung.iban"});
    }
  }
}

// Lines and their sums (rules on lines, sum of lines, net total).
void positionen(const Daten& d, Befunde& b) {
  Zahl s;
  // One line without a net amount makes s incomplete; this flag then suppresses the comparisons
  // with the totals, which would report differences that merely follow from the gap.
  bool alleNetto = true;
  for (size_t i = 0; i < d.positionen.size(); ++i) {
    const Position& p = d.positionen[i];
    size_t n = i + 1;
    auto [netto, nettoIstZahl] = zahl(p.netto);
    if (!nettoIstZahl) {
      b.add("position_netto_fehlt", StufeFehler, Format("Position %d: Nettobetrag fehlt.", n),
            {pfad("positionen.%d.netto", i)});
      alleNetto = false;
      // The remaining rules are skipped for this line, so it yields a single finding.
      continue;
    }
    if (text::Leer(p.beschreibung) && text::Leer(p.artikel)) {
      b.add("position_bezeichnung", StufeFehler,
            Format("Position %d: Bezeichnung fehlt – Art und Menge der Leistung sind Pflichtangabe "
                   "(§ 14 Abs. 4 Nr. 5 UStG).",
                   n),
            {pfad("positionen.%d.beschreibung", i)});
    }
    s = s.Plus(netto);
    auto [menge, mengeIstZahl] = zahl(p.menge);
    auto [preis, preisIstZahl] = zahl(p.einzelpreis);
    if (mengeIstZahl && preisIstZahl) {
      Zahl e = menge.Mal(preis);
      auto [rabatt, rabattIstZahl] = zahl(p.rabattProzent);
      if (rabattIstZahl && !rabatt.IstNull()) e = e.Minus(e.Prozent(rabatt));
      // Rounded once, after the discount. 3 × 3.335 less 10 % is 9.0045 and gives 9.00; rounding
      // the product first would give 10.01 and then 9.01.
      e = e.Runden(2);
      if (!e.Gleich(netto)) {
        b.add("position_rechnung", StufeWarnung,
              Format("Position %d: Menge × Einzelpreis ergibt %s, angegeben sind %s.", n, eur(e), eur(netto)),
              {pfad("positionen.%d.netto", i), pfad("positionen.%d.menge", i), pfad("positionen.%d.einzelpreis", i)});
      }
    }
    // A rate or a category alone is enough.
    if (p.steuersatz.empty() && p.kategorie.empty()) {
      b.add("position_steuer_fehlt", StufeFehler, Format("Position %d: Steuersatz fehlt.", n),
            {pfad("positionen.%d.steuersatz", i)});
    }
  }
  // With no lines there is nothing to add up, and kopf has already reported that.
  if (d.positionen.empty() || !alleNetto) return;

  auto [summe, summeIstZahl] = zahl(d.summen.positionen);
  if (summeIstZahl && !summe.Gleich(s)) {
    b.add("summe_positionen", StufeFehler,
          Format("Die Positionen ergeben %s, als Summe angegeben sind %s.", eur(s), eur(summe)), {"summen.positionen"});
  }
  Zahl a;
  for (const Nachlass& nl : d.nachlaesse) {
    auto [betrag, istZahl] = zahl(nl.betrag);
    // An allowance without a readable amount counts as nothing. A surcharge is a negative
    // allowance: 1000 - (-10) = 1010.
    if (istZahl) a = a.Plus(betrag);
  }
  auto [netto, nettoIstZahl] = zahl(d.summen.netto);
  // Uses the computed sum s and not the stated one, so a wrong summen.positionen does not cause a
  // second finding here.
  if (nettoIstZahl && !s.Minus(a).Gleich(netto)) {
    b.add("summe_netto", StufeFehler,
          Format("Positionen abzüglich Rabatte ergeben %s netto, angegeben sind %s.", eur(s.Minus(a)), eur(netto)),
          {"summen.netto"});
  }
}

void steuern(const Daten& d, Befunde& b) {
  static const Zahl einCent = dezimal::Muss("0.01");
  Zahl basisSumme, steuerSumme;
  for (size_t k = 0; k < d.steuern.size(); ++k) {
    const Steuerzeile& z = d.steuern[k];
    size_t m = k + 1;
    std::string p = pfad("steuern.%d", k);
    auto [basis, basisIstZahl] = zahl(z.basis);
    auto [betrag, betragIstZahl] = zahl(z.betrag);
    if (!basisIstZahl || !betragIstZahl) {
      b.add("steuer_unvollstaendig", StufeFehler, Format("Steuerzeile %d ist unvollständig.", m), {p});
      // The line enters neither sum, so the comparisons after the loop can report the resulting
      // gap as well.
      continue;
    }
    steuerSumme = steuerSumme.Plus(betrag);
    basisSumme = basisSumme.Plus(basis);
    auto [satz, satzIstZahl] = zahl(z.satz);
    if (satzIstZahl) {
      Zahl c = basis.Prozent(satz).Runden(2);
      if (!c.Gleich(betrag)) {
        std::string text = Format("Steuer %s %% auf %s ergibt %s, angegeben sind %s.", satz.Deutsch(satz.Stellen()),
                                  eur(basis), eur(c), eur(betrag));
        // A difference of up to one cent is only a warning: for 19.00 computed, 19.01 is a
        // rounding matter and 19.02 an error.
        if (c.Minus(betrag).Abs().Vergleich(einCent) <= 0) {
          b.add("steuer_rundung", StufeWarnung, std::move(text), {p});
        } else {
          b.add("steuer_rechnung", StufeFehler, std::move(text), {p});
        }
      }
    }
    // An empty category is treated like "S". Codes are compared exactly, and one found in neither
    // branch, such as "Z", passes without a finding.
    if (z.kategorie.empty() || z.kategorie == "S") {
      if (satzIstZahl && satz.IstNull()) {
        b.add("nullsatz_normal", StufeFehler,
              Format("Steuerzeile %d: 0 %% bei normal steuerpflichtigem Umsatz – Befreiung (z. B. § 19 UStG) als "
                     "eigene Kategorie erfassen.",
                     m),
              {p});
      }
    } else if (z.kategorie == "E" || z.kategorie == "G" || z.kategorie == "K" || z.kategorie == "O" ||
               z.kategorie == "AE") {
      if (text::Leer(z.befreiungsgrund)) {
        b.add("befreiungsgrund", StufeFehler,
              Format("Steuerzeile %d: Für steuerfreie Umsätze ist der Befreiungsgrund anzugeben.", m), {p});
      }
    }
  }

  if (d.steuern.empty()) {
    b.add("steuer_fehlt", StufeFehler, "Die Steueraufschlüsselung fehlt.", {"steuern"});
    // Without this return the empty sums, both 0, would be compared with the stated totals and add
    // misleading findings.
    return;
  }
  auto [netto, nettoIstZahl] = zahl(d.summen.netto);
  if (nettoIstZahl && !basisSumme.Gleich(netto)) {
    b.add("steuer_basis", StufeFehler,
          Format("Die Steuerbasen ergeben %s, der Nettobetrag ist %s.", eur(basisSumme), eur(netto)),
          {"steuern", "summen.netto"});
  }
  auto [steuer, steuerIstZahl] = zahl(d.summen.steuer);
  // Compares with the amounts stated in the lines, not the recomputed ones, and without a cent of
  // tolerance.
  if (steuerIstZahl && !steuer.Gleich(steuerSumme)) {
    b.add("steuer_summe", StufeFehler,
          Format("Die Steuerzeilen ergeben %s, als Steuer angegeben sind %s.", eur(steuerSumme), eur(steuer)),
          {"summen.steuer"});
  }
}

void endsummen(const Daten& d, Befunde& b) {
  auto [netto, nettoIstZahl] = zahl(d.summen.netto);
  auto [steuer, steuerIstZahl] = zahl(d.summen.steuer);
  auto [brutto, bruttoIstZahl] = zahl(d.summen.brutto);
  if (nettoIstZahl && steuerIstZahl && bruttoIstZahl && !netto.Plus(steuer).Gleich(brutto)) {
    b.add("summe_brutto", StufeFehler,
          Format("Netto plus Steuer ergibt %s, angegeben sind %s brutto.", eur(netto.Plus(steuer)), eur(brutto)),
          {"summen.brutto"});
  }
  auto [zahlbetrag, zahlbetragIstZahl] = zahl(d.summen.zahlbetrag);
  auto [gezahlt, gezahltIstZahl] = zahl(d.summen.gezahlt);  // no number: 0
  // A negative payment raises the amount due: 1190 - (-50) = 1240.
  if (zahlbetragIstZahl && bruttoIstZahl && !brutto.Minus(gezahlt).Gleich(zahlbetrag)) {
    b.add("zahlbetrag", StufeFehler,
          Format("Brutto abzüglich bereits gezahlt ergibt %s, als Zahlbetrag angegeben sind %s.",
                 eur(brutto.Minus(gezahlt)), eur(zahlbetrag)),
          {"summen.zahlbetrag"});
  }
  if (d.dokumentart == ArtSchluss && (!gezahltIstZahl || gezahlt.IstNull())) {
    b.add("schluss_anzahlung", StufeWarnung,
          "Schlussrechnung ohne abgezogene Anzahlung – bitte prüfen, ob Anzahlungen erfasst sind.", {"summen.gezahlt"});
  }
}

}  // namespace

std::vector<Befund> Pruefen(Daten d) {
  Befunde b;
  pflichtfelder(d, b);
  // Determined once, so that the date rule and the address rule judge the same invoice alike.
  bool klein = Kleinbetrag(d);
  leistungsdatum(d, klein, b);
  leistungsdatumForm(d, b);
  anschriften(d, klein, b);
  kopf(d, b);
  bank(d, b);
  positionen(d, b);
  steuern(d, b);
  endsummen(d, b);
  return std::move(b).fertig();
}

}  // namespace zelto::rechnung
