/*
 * Checks an invoice record against the chosen profile and collects findings for what is not met.
 * Voraussetzungen runs through fixed stages that append to one list: countries and seller
 * identifier, due date, the tax lines one by one, the rules from Kategorieverstoesse, split
 * payment, direct debit and last the XRechnung block. The order of the stages is the order of the
 * findings, and the tests compare it exactly. The flag eingang turns some errors into warnings and
 * skips the XRechnung block, while the code prefix still follows the profile.
 */
#include "internal/erzeugung/voraussetzungen.h"

#include <initializer_list>
#include <string_view>

#include "internal/dezimal/zahl.h"
#include "internal/basis/format.h"
#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/steuerkategorien.h"
#include "internal/erzeugung/text.h"
#include "internal/rechnung/hilfe.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erzeugung {

namespace {

bool leer(std::string_view s) { return trimmen(s).empty(); }

// The amount to pay: the amount due, else the gross total; unreadable is zero.
dezimal::Zahl zuZahlen(const rechnung::Summen& s) {
  // Only a blank amount due falls back to the gross total. An amount due of "viel" is not blank,
  // so it counts as zero even beside a gross total of 1190.00, and no due date is asked for.
  std::string_view t = trimmen(s.zahlbetrag);
  if (t.empty()) t = trimmen(s.brutto);
  auto z = dezimal::Kanonisch(t);
  return z ? *z : dezimal::Zahl();
}

}  // namespace

std::string itoa(size_t n) {
  // 407 becomes itoa(40) + "7", and itoa(40) becomes "4" + "0", so an inner zero is kept. A value
  // up to 9 ends the recursion, which makes 0 the text "0".
  if (n > 9) return itoa(n / 10) + static_cast<char>('0' + n % 10);
  return std::string(1, static_cast<char>('0' + n));
}

std::vector<rechnung::Befund> Voraussetzungen(const Profil& profil, bool eingang, rechnung::Daten d) {
  std::vector<rechnung::Befund> befunde;
  const std::string praefix = profil.kurz() + "_";
  // Name, text and field paths arrive as views and are copied into the finding, so temporaries
  // such as the result of Format may be passed.
  auto befund = [&](std::string_view name, std::string_view stufe, std::string_view text,
                    std::initializer_list<std::string_view> felder) {
    rechnung::Befund b;
    b.code = praefix + std::string(name);
    b.stufe = stufe;
    b.text = text;
    for (auto f : felder) b.felder.emplace_back(f);
    befunde.push_back(std::move(b));
  };
  // The record was passed by value, so these references point into the function's own copy.
  const rechnung::Beteiligter& v = d.verkaeufer;
  const rechnung::Beteiligter& k = d.kaeufer;
  const rechnung::Zahlung& z = d.zahlung;

  if (leer(v.land)) befund("verkaeufer_land", rechnung::StufeFehler, "Land des Verkäufers fehlt (z. B. DE).", {"verkaeufer.land"});
  if (leer(k.land)) befund("kaeufer_land", rechnung::StufeFehler, "Land des Käufers fehlt (z. B. DE).", {"kaeufer.land"});
  // BT-29, BT-30 or BT-31 identifies the seller (BR-CO-26).
  if (leer(v.ustIdNr) && leer(v.register_) && leer(v.kennung)) {
    // A seller with nothing but a tax number gets this finding. One with nothing but a register
    // entry passes here and is caught below by verkaeufer_steuerkennung if category S, Z or E is
    // used.
    befund("verkaeufer_kennung", eingang ? rechnung::StufeWarnung : rechnung::StufeFehler,
           "Der Verkäufer braucht eine USt-IdNr. oder einen Registereintrag (z. B. Handelsregister); die "
           "Steuernummer allein genügt nach EN 16931 nicht (BR-CO-26).",
           {"verkaeufer.ustIdNr", "verkaeufer.register"});
  }
  // Zero and negative amounts need no due date. A cash discount rate alone also counts as payment
  // terms.
  if (zuZahlen(d.summen).Vorzeichen() > 0 && leer(z.faellig) && leer(z.bedingungen) && leer(z.skonto.prozent)) {
    befund("faelligkeit", rechnung::StufeFehler,
           "Fälligkeitsdatum oder Zahlungsbedingungen angeben (z. B. „zahlbar innerhalb 14 Tagen“).",
           {"zahlung.faellig", "zahlung.bedingungen"});
  }

  // Runs parallel to d.steuern: entry i belongs to tax line i.
  const std::vector<bool> unbenutzt = UnbenutzteSteuerzeilen(d);
  bool splitzahlung = false;
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    // " ae " matches "AE" below. The rate is not consulted, so a blank category enters none of the
    // category branches, whereas the messages and the split payment check go through
    // kategorieDerZeile.
    const std::string kategorie = gross(trimmen(d.steuern[i].kategorie));
    if (unbenutzt[i]) {
      const std::string feld = "steuern." + itoa(i) + ".kategorie";
      // A line without amounts is dropped from the output, so a hint is enough; one with amounts
      // blocks as an error. An unused E line with a basis of 50.00 is an error, an unused Z line
      // with basis and tax "0" a hint.
      if (OhneBetraege(d.steuern[i])) {
        befund("steuer_ohne_bezug", rechnung::StufeHinweis,
               Format("Die Steuerzeile der Kategorie %s ohne Beträge gehört zu keiner Position und keinem Nachlass "
                      "oder Zuschlag; sie wird nicht übertragen.",
                      kategorieDerZeile(d.steuern[i].kategorie, d.steuern[i].satz)),
               {feld});
      } else {
        befund("steuer_ohne_bezug", rechnung::StufeFehler,
               Format("Zur Steuerzeile der Kategorie %s gibt es keine Position und keinen Nachlass oder Zuschlag "
                      "dieser Kategorie; Steuerzeilen und Positionen angleichen.",
                      kategorieDerZeile(d.steuern[i].kategorie, d.steuern[i].satz)),
               {feld});
      }
    }
    // Only noted here, so that the split payment rules are reported once however many B lines
    // there are.
    if (kategorie == "B") splitzahlung = true;
    // These demands are made for each tax line: an AE line and a K line without identifiers report
    // the buyer's and the seller's identifier twice, in that order.
    if (kategorie == "E") {
      if (leer(d.steuern[i].befreiungsgrund)) {
        const std::string feld = "steuern." + itoa(i) + ".befreiungsgrund";
        befund("befreiungsgrund", rechnung::StufeFehler,
               "Für steuerbefreite Umsätze ist der Befreiungsgrund anzugeben.", {feld});
      }
    } else if (kategorie == "G") {
      if (leer(v.ustIdNr)) {
        befund("verkaeufer_ustid", rechnung::StufeFehler,
               "Bei Ausfuhrlieferungen ist die USt-IdNr. des Verkäufers Pflicht.", {"verkaeufer.ustIdNr"});
      }
    } else if (kategorie == "K" || kategorie == "AE") {
      if (leer(k.ustIdNr)) {
        befund("kaeufer_ustid", rechnung::StufeFehler,
               "Bei Reverse-Charge und innergemeinschaftlicher Lieferung ist die USt-IdNr. des Käufers Pflicht.",
               {"kaeufer.ustIdNr"});
      }
      if (leer(v.ustIdNr)) {
        befund("verkaeufer_ustid", rechnung::StufeFehler,
               "Bei Reverse-Charge und innergemeinschaftlicher Lieferung ist die USt-IdNr. des Verkäufers Pflicht.",
               {"verkaeufer.ustIdNr"});
      }
    }
  }

  // What the categories demand beyond that, each naming its rule. A missing
  // seller tax identifier on a received invoice is the supplier's to mend,
  // as the seller identifier above.
  for (auto& r : Kategorieverstoesse(d)) {
    // Only this rule is softened on a received invoice; the other category rules stay errors there
    // too.
    const bool lieferant = r.name == "verkaeufer_steuerkennung" && eingang;
    rechnung::Befund b;
    b.code = praefix + r.name;
    b.stufe = lieferant ? rechnung::StufeWarnung : rechnung::StufeFehler;
    b.text = std::move(r.text);
    b.felder = std::move(r.felder);
    befunde.push_back(std::move(b));
  }

  // Split payment needs no exemption reason; it is for domestic Italian
  // invoices (BR-B-01) and excludes the standard rate (BR-B-02).
  if (splitzahlung) {
    // Both parties must be in Italy; one foreign country is enough for the finding.
    if (land(v.land) != "IT" || land(k.land) != "IT") {
      befund("steuer_split_inland", rechnung::StufeFehler,
             "Split Payment (Kategorie B) gilt nur für Rechnungen innerhalb Italiens: Verkäufer und Käufer müssen in "
             "Italien (IT) sitzen.",
             {"verkaeufer.land", "kaeufer.land"});
    }
    // Lines, allowances and tax lines are all searched, since S may occur in just one of them. A
    // blank category with a rate above zero counts as S as well, while B at 22 percent stays B.
    bool standard = false;
    for (const auto& p : d.positionen) standard = standard || kategorieDerZeile(p.kategorie, p.steuersatz) == "S";
    for (const auto& n : d.nachlaesse) standard = standard || kategorieDerZeile(n.kategorie, n.steuersatz) == "S";
    for (const auto& st : d.steuern) standard = standard || kategorieDerZeile(st.kategorie, st.satz) == "S";
    if (standard) {
      befund("steuer_split_standard", rechnung::StufeFehler,
             "Split Payment (Kategorie B) und Regelsteuersatz (Kategorie S) dürfen nicht in derselben Rechnung "
             "stehen.",
             {"steuern"});
    }
  }

  if (z.lastschrift && (leer(z.glaeubigerId) || leer(z.abbuchungskonto))) {
    // An error only when an XRechnung is issued; EN 16931 and received invoices get a warning. A
    // missing mandate reference does not trigger the finding, although its field is named with the
    // others.
    befund("lastschrift", profil.IstXRechnung() && !eingang ? rechnung::StufeFehler : rechnung::StufeWarnung,
           "Bei Lastschrift Gläubiger-ID und abzubuchendes Konto (IBAN des Kunden) angeben, möglichst auch die "
           "Mandatsreferenz.",
           {"zahlung.glaeubigerId", "zahlung.abbuchungskonto", "zahlung.mandat"});
  }

  if (profil.IstXRechnung() && !eingang) {
    // A Leitweg-ID meets this demand and the one for the buyer's electronic address below.
    if (leer(d.leitwegId) && leer(d.kaeuferreferenz)) {
      befund("kaeuferreferenz", rechnung::StufeFehler,
             "Käuferreferenz fehlt (BT-10): die vom Kunden vorgegebene Referenz, z. B. seine Bestellnummer oder "
             "Kostenstelle – bei Behörden die Leitweg-ID.",
             {"kaeuferreferenz"});
    }
    // Asked only where Kleinbetrag holds: with a gross total of 200.00 a missing postcode is
    // reported, with 300.00 a missing town is not.
    if ((leer(k.plz) || leer(k.ort)) && rechnung::Kleinbetrag(d)) {
      befund("kaeufer_ort", rechnung::StufeFehler, "PLZ und Ort des Käufers fehlen – für XRechnung Pflicht (BR-DE-8/9).",
             {"kaeufer.plz", "kaeufer.ort"});
    }
    // On a self-billed credit note the own company is the buyer that issues
    // it: the seller whose contact is missing is the business partner.
    const bool partnerVerkauft = d.dokumentart == rechnung::ArtGutschrift;
    // Tells the user where to enter the data; it stays empty on other document types, where the
    // texts end without a place or name the settings.
    const std::string wo = partnerVerkauft ? " (Stammdaten des Geschäftspartners oder Rechnungsdaten)" : "";
    if (leer(v.ansprechpartner)) {
      befund("kontakt_name", rechnung::StufeFehler,
             partnerVerkauft ? "Ansprechpartner des Verkäufers fehlt" + wo + "."
                             : std::string("Ansprechpartner des Verkäufers fehlt (Einstellungen → Unternehmen)."),
             {"verkaeufer.ansprechpartner"});
    }
    if (leer(v.telefon)) {
      befund("kontakt_telefon", rechnung::StufeFehler, "Telefonnummer des Verkäufers fehlt" + wo + ".",
             {"verkaeufer.telefon"});
    }
    if (leer(v.email)) {
      befund("kontakt_email", rechnung::StufeFehler, "E-Mail-Adresse des Verkäufers fehlt" + wo + ".",
             {"verkaeufer.email"});
    }
    // Any one of the three is enough: Leitweg-ID, e-mail or the buyer's electronic address.
    if (leer(d.leitwegId) && leer(k.email) && leer(k.elektronisch)) {
      befund("kaeufer_adresse", rechnung::StufeFehler,
             "E-Mail-Adresse des Käufers fehlt: Die XRechnung verlangt eine elektronische Adresse des Käufers (BT-49, "
             "Regel PEPPOL-EN16931-R010) – E-Mail oder Leitweg-ID eintragen. Für Firmenkunden ohne diese Angabe "
             "stattdessen das Profil EN 16931 wählen.",
             {"kaeufer.email"});
    }
    // A hint without field paths, as there is nothing to fill in. It is the last finding appended.
    if (d.dokumentart == rechnung::ArtAnzahlung) {
      befund("anzahlung", rechnung::StufeHinweis,
             "XRechnung kennt keine eigene Belegart für Anzahlungsrechnungen; sie wird als Rechnung mit dem Hinweis "
             "„Anzahlungsrechnung“ übertragen.",
             {});
    }
  }
  // The help anchors are added in one go to the finished list, so the stages above leave them
  // unset.
  return rechnung::MitHilfe(std::move(befunde));
}

}  // namespace zelto::erzeugung
