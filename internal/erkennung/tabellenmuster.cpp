/*
 * Compiles the regular expressions by which invoice tables are read (column titles, cells, totals
 * lines, tax notes, OCR slips) and hands them out as one shared, read-only set. The constructor
 * fills the fixed patterns in its initialiser list, then the column roles in its body. On the
 * first call of `tabellenMuster()`, `gebaut()` builds the set and passes the list from `alle()` to
 * `musterPruefen` before a caller gets the reference. Later calls return the same object, so no
 * pattern is compiled again per line or document.
 */
#include "internal/erkennung/tabellenmuster.h"

#include "internal/erkennung/muster.h"

namespace zelto::erkennung {

// Patterns with an `@Name@` marker go through `mitBegriffen`; without that call RE2 would look for
// the marker literally. The `spalte…` patterns have no `(?i)` and list lower-case titles, so
// "MwSt" fails `spalteBetrag` while "mwst" matches. Capture groups count from the left: a new one
// before an old one shifts its number, so group with `(?:…)`. `mengenzelle` splits "1.250,5 kg"
// into "1.250,5" and "kg". RE2 has no look-around, so `ocrLiterVorZeichen` captures the neighbours
// too: "(5 I)" gives "(", "5", a blank and ")", which a replacement must put back.
TabellenMuster::TabellenMuster()
    : kopfGesamt(mitBegriffen(R"re((?i)@SpalteGesamt@)re")),
      kopfEinzel(mitBegriffen(R"re((?i)@SpalteEinzelpreis@)re")),
      zahlwort(R"re(^[-−–]?\d+(?:[.,']\d+)*-?$)re"),
      einheitwort(
          mitBegriffen(R"re((?i)^(@Einheit@)$)re")),
      preisJeEinheitTitel(R"re((?i)^(?:(?:€|eur|euro)\s*/\s*|(?:(?:€|eur|euro)\s+)?(?:je|pro)\s+)(\S+)$)re"),
      mengenzelle(R"re(^([-−–]?\d{1,3}(?:\.\d{3})+(?:,\d+)?|[-−–]?\d+(?:[.,]\d+)?)\s*([A-Za-zÄÖÜäöüß.²³0-9]*?(?:\(s\))?)[#+*]?$)re"),
      befreiung(R"re((?i)^(befreit|steuerfrei|frei|§\s?19|0\s?%\s?\(?befreit\)?|ohne)$)re"),
      prozentzelle(R"re(^[-−]?\d{1,2}(?:[.,]\d{1,2})?\s?%$)re"),
      steuersatzZahl(R"re(^\d{1,2}(?:[.,]\d)?$)re"),
      steuerkennbuchstabe(R"re(^[A-Z]$)re"),
      positionsnummer(R"re(^\d{1,4}(\.\d{1,4}){0,3}\.?$)re"),
      artikelnummer(R"re(^[A-Z0-9][A-Z0-9\-/.]{2,}$)re"),
      artikelnummerZiffern(R"re(^\d{3,}$)re"),

      seitenfuss(R"re((?i)^seite\s*:?\s*\d+(\s*(von|/)\s*\d+)?\b)re"),
      uebertrag(R"re((?i)(^|\s)(übertrag|uebertrag)(\s|:|$))re"),
      zwischensumme(
          R"re((?i)^(zwischensumme|zw\.?-?summe|summe\s*\d+\b|summe\s+(titel|gruppe|los|abschnitt|bauteil|kapitel)|(titel|gruppen|los|kapitel)summe|nettosumme\s*:?$|nettosumme\s*:?\s*[\d.,]+$))re"),
      summenlabel(
          mitBegriffen(R"re((?i)^(@Summenlabel@)\b)re")),
      abschnitt(R"re(^\d{1,3}(\.\d{1,3}){0,2}\.?\s+\S.{0,80}:$)re"),
      rabattzeile(R"re((?i)rabatt:?\s*(\d+(?:[,.]\d+)?)\s*%)re"),
      inklusive(mitBegriffen(R"re((?i)^(@Inklusive@)$)re")),
      rabattProzentwort(R"re(^([-−–]?\d{1,2}(?:[.,]\d{1,2})?)\s?%$)re"),
      neuerAbsatz(R"re(^([-–•*·]|\d{1,2}\.\d{1,2}\.\d{2,4}))re"),
      rabattImText(R"re((?i)(\d+(?:[,.]\d+)?)\s*%\s*(positions)?rabatt)re"),
      positionsangabe(
          R"re((?i)^(\*\s+[^:=*]{1,40}?(:|\s(nr|nummer)\.?\s)|(weitere\s+)?(eigenschaften|merkmale|artikelmerkmale)\s*:?$|[^:=]{1,40}:\s*=\s*\S|((artikel|positions)(rabatt|abschlag|zuschlag)\s*)+[\d\s]*$))re"),

      masszeile(R"re(\d[\d.,]*\s*[x×]\s*\d[\d.,]*(?:\s*[x×]\s*\d[\d.,]*)?\s*(?:mm|cm|m)\b)re"),
      bindestrich(R"re((\pL)-(\pL))re"),
      abzug(
          R"re((?i)anzahlung|abschlagszahlung|bereits (gezahlt|bezahlt|vereinnahmt|erhalten|geleistet)|vorauszahlung|abzüglich|abzgl\.|(geleistete|erhaltene)\s+(abschl|voraus|anzahl|a-?\s?[ck]onto|zahlung|teilzahl)|akontozahlung|a-?\s?conto-?zahlung|teilzahlung)re"),
      skonto(R"re((?i)skonto)re"),
      teilrechnung(R"re((?i)(teilrech|abschlag|anzahlung|vorauszahlung))re"),
      umsatzsteuer(R"re((?i)(umsatzsteuer|mehrwertsteuer|\bmwst\b|\bust\b|\bvat\b|\btva\b|\btax\b|\bbtw\b|\biva\b|mwst\.|ust\.))re"),
      positionssumme(
          R"re((?i)(summe\s*(der\s*)?(netto)?\s*positionen|positionssumme|zwischensumme|warenwert|summe nettopositionen|summe positionen))re"),
      nachlass(R"re((?i)(rabatt|nachlass))re"),
      nachNachlass(R"re((?i)^(netto\S*|summe|gesamt\S*|warenwert|zwischensumme)(\s+netto)?\s+nach\s+(abzug\s+(des|der|von)\s+)?\S*(rabatt|nachlass))re"),
      zuschlag(R"re((?i)zuschlag)re"),
      nebenkosten(mitBegriffen(R"re((?i)(@Nebenkosten@))re")),
      zahlbetrag(
          mitBegriffen(R"re((?i)(@Zahlbetraglabel@))re")),
      erstattung(R"re((?i)(erstattung|gutschriftsbetrag))re"),
      brutto(
          mitBegriffen(R"re((?i)(@Bruttolabel@))re")),
      netto(mitBegriffen(R"re((?i)(@Nettolabel@))re")),
      summeSchlicht(R"re((?i)^(summe|nettosumme|summe netto)\s*:?\s*(€|eur|euro)?$)re"),
      satz(R"re((\d{1,2}(?:[,.]\d{1,2})?)\s*%)re"),
      basis(R"re((?i)auf\s+([-−]?\s?\d{1,3}(?:\.\d{3})*(?:,\d{2})|[-−]?\d+(?:,\d{2})?))re"),
      steuerfrei(R"re((?i)(§\s*19|kleinunternehmer|steuerbefreit|steuerfrei|befreit))re"),
      umkehrung(R"re((?i)(steuerschuldnerschaft|reverse charge|(§|paragraph|paragraf)\s*13\s?b|umsatzsteuerschuld geht))re"),
      innergemeinschaftlich(R"re((?i)(innergemeinschaftlich|§\s*4\s*nr\.?\s*1b))re"),
      steuerfreierAnteil(
          R"re((?i)((umsatz)?steuerfrei|steuerbefreit|befreit von der umsatzsteuer|nicht (umsatz)?steuerbar|nicht der umsatzsteuer|durchlaufende[rn]?\s+posten|§\s*4\s*nr\.?\s*\d+\s*[a-z]?\b|ohne\s+(mwst|ust|umsatzsteuer)))re"),
      ausfuhr(R"re((?i)(ausfuhrlieferung|steuerfreie ausfuhr|§\s*4\s*nr\.?\s*1\s*a\b|§\s*6\s*ustg))re"),
      satzAmEnde(R"re(^\d{1,2}(?:[,.]\d{1,2})?\s?%?$)re"),
      spalteBetrag(R"re(^(mwst|ust|steuer)\.?-?\s?(betrag|summe)$|^steuerbetrag$|^mwst\.?$|^ust\.?$)re"),
      spalteSatz(R"re(^(mwst|ust|steuersatz|satz|%|mwst\.?-?satz|ust\.?-?satz)\.?$)re"),
      spalteBasis(R"re(^(netto|nettobetrag|basis|bemessungsgrundlage|steuerpflichtig)$)re"),
      spalteBrutto(R"re(^(brutto|bruttobetrag|gesamt)$)re"),
      spalteBetragWeit(R"re(^((mwst|ust|vat|steuer)\.?-?\s?(betrag|summe|amount)|steuerbetrag|mwst\.?|ust\.?|steuer|vat)$)re"),
      spalteSatzWeit(
          R"re(^((mwst|ust|vat|steuer)\.?\s?-?\s?(%|satz|rate)|steuersatz|satz|%|%-?satz|prozent|vat %)$)re"),
      spalteBasisWeit(
          R"re(^(netto|nettobetrag|nettowert|nettosumme|nettopreis|basis|basisbetrag|steuerbasis|steuerbasisbetrag|bemessungsgrundlage|steuerpflichtig|net amount|net)$)re"),
      satzZahl(R"re(^\d{1,2}(?:[.,]\d{1,2})?$)re"),
      nettoVorrang(R"re((?i)(netto|\bnet\b|ohne\s+(ust|mwst|umsatzsteuer|mehrwertsteuer|steuer)|exkl|excl|\bht\b|hors taxes?))re"),
      nichtNetto(R"re((?i)(brutto|inkl|incl|\bttc\b))re"),
      nachlassSumme(R"re((?i)(summe|gesamt|total)\S*\s+(der\s+)?(rabatte|nachlässe|abschläge|zuschläge|charges|allowances))re"),
      steuerGesamtLabel(
          R"re((?i)^(summe\s+|gesamte?\s+|total\s+)?(der\s+)?(steuer|steuerbetrag|steuersumme|steuern|tax|taxes|tax amount)(\s*(gesamt|summe|total|insgesamt|betrag))?(\s+in\s+(eur|€))?\s*:?$|(^|\s)(tax|vat)\s+total\s*:?$)re"),
      umsatzsteuerGesamt(
          R"re((?i)^(summe|gesamt|total|totale|totaal)\s+(der\s+)?(umsatzsteuer|mehrwertsteuer|mwst\.?|ust\.?|vat|tva|iva|btw)\s*:?$|^(umsatzsteuer|mehrwertsteuer|mwst|ust|vat)\.?\s*-?\s*(gesamt|summe|total|insgesamt|betrag|amount)(\s+in\s+(eur|€))?\s*:?$)re"),
      stueckpreis(R"re((?i)(brutto|netto|einzel|stück|listen|grund)preis)re"),
      abschlag(R"re((?i)\babschlag\b)re"),
      auftragskopf(R"re((?i)^(auftrag|auftrags-?nr\.?|job|projekt|bestellung)\s+(nr\.\s*)?[a-z]{0,3}[-/]?\d[\w/-]*:\s+\pL)re"),
      summenkopf(R"re((?i)^(summe|summen|gesamt|total|übersicht|zusammenfassung)\b)re"),
      ocrEinheitcode(R"re(^(\pL{1,5})[:;]$)re"),
      ocrZahl(R"re(^(\d{1,3}(\.\d{3})+|\d+)(,\d{1,4})?$|^\d+\.\d{2}$)re"),
      ocrLiterVorZeichen(R"re((^|[ (])(\d+(?:,\d+)?)( ?)[I|]([,;)]))re"),
      ocrLiterAmEnde(R"re((^|[ (])(\d+(?:,\d+)?)( ?)I( |$))re"),
      ocrLaut(R"re((^|[ (\n])It\.([ \n]+\pL))re"),
      ocrParagraf(
          R"re((^|[ (\n])(?:5 |\$ ?)(\d{1,4}[a-z]?(?:[ \n]Abs\. ?\d+)?(?:[ \n](?:S\.|Satz|Nr\.) ?\d+)?[ \n])re"
          R"re((?:StVO|StVZO|BGB|HGB|UStG|EStG|AO|ZPO|GewO|BauGB|BauO|HOAI|VOB/B|GOÄ|GOZ|RVG|GKG|StGB|KrWG|WHG|BetrKV|)re"
          R"re(BImSchG|FeV|ArbSchG|TKG|BDSG|GebV|StBVV|VwGO|GEG|EnEV|VerpackG|ElektroG)(?:[ \n,.;)]|$)))re"),
      ocrDurchmesser(R"re((^|[ (\n])[©®]&? ?(\d+(?:,\d+)? ?(?:mm|cm|m)(?:[ \n,.;)]|$)))re"),

      titelzeile(mitBegriffen(
          R"re((?i)^(?:\d{1,2}\.\s*)?\pL*(?:@Titel@)\pL*(?:\s?/\s?\pL{4,})?(?:\s*\([^)]{0,60}\))?\s*(?:nr\.?|nummer|no\.?|n°|n\.|#)\s*:?\s*([A-Za-z0-9][A-Za-z0-9\-/._]*)(?:(?:\s+(?:vom|von|issued at|dated|du|del)\s*:?|(?:\s*[·|•,]|\s+[-–])\s*(?:[^,\d·|•]{2,40},\s*(?:den\s+)?)?)\s*(.*))?$)re")),
      titelDatum(R"re((?i)^(?:vom|von|issued at|dated|du|del)\s*:?\s*(.+)$)re"),
      leistungsmonat(
          R"re((?i)(?:ausgeführt|geliefert|erbracht|durchgeführt|leistungszeitraum|leistungsmonat|leistung)\D{0,30}?\b(Januar|Februar|März|Maerz|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember)\s+(\d{4}))re"),
      zeitraumZelle(
          R"re((?i)^(?:(?:januar|februar|märz|maerz|april|mai|juni|juli|august|september|oktober|november|dezember|jan|feb|mär|apr|jun|jul|aug|sep|sept|okt|nov|dez)\.?\s+\d{4}|\d{1,2}/\d{4}|kw\s*\d{1,2}(?:\s*/\s*\d{2,4})?|\d{1,2}\.\d{1,2}\.(?:\d{2}|\d{4})?(?:\s*[-–]\s*\d{1,2}\.\d{1,2}\.(?:\d{2}|\d{4})?)?)$)re"),
      zeitraumTitel(R"re((?i)^(?:anz\.?\s*|anzahl\s+|miet|einsatz)?(tage|wochen|monate|stunden|std\.?)(?:\s*\(.*\))?$)re"),
      klammerMenge(R"re(\((\d+(?:,\d+)?)\s*(Std\.|Stunden|Std|Tage|Tag|Wochen|Woche|Monate|Monat)\))re"),
      preisbasisZelle(R"re((?i)^(?:je|pro|per)\s+(10|100|1\.?000)\s*([A-Za-zÄÖÜäöüß.]*)$)re"),
      basiszelle(
          R"re((?i)^(?:(?:je|pro|per)\s+|(?:€|eur)\s*/\s*)?(1|10|100|1\.?000|10\.?000)(?:\s*([A-Za-zÄÖÜäöüß²³]+\.?))?$)re"),
      zeitraumImKopf(R"re((?i)(?:\(|(?:miet|leih)dauer:?\s*)(\d{1,3})\s*(tage?|wochen?|monate?)\b)re"),
      stundenwort(
          R"re((?i)(?:^|[^\pL])(?:normal|über|ueber|arbeits|monteur|gesellen|meister|helfer|regie|lohn)stunden?(?:[^\pL]|$)|(?:^|[^\pL])(?:std\.?\s?-?\s?satz|stundensatz|stundenlohn)(?:[^\pL]|$))re"),
      tageswort(
          R"re((?i)(?:^|[^\pL])(?:(?:je|pro)\s+einsatztag|einsatztage|tagessatz|tagessätze|tagespauschale|manntage?|personentage?)(?:[^\pL]|$))re") {
  // Position, article, unit, discount and price unit are anchored with `^…$`: their term must be
  // the whole title, apart from the percent sign or its look-alikes after a discount. Text,
  // quantity, unit price, total and tax match anywhere in a title, so one long title can fit
  // several of these roles. `rollen` keeps the order of this list, so moving an entry changes
  // which role a walk from the front meets first.
  for (auto [name, muster] : {
           // The pairs leave their types to deduction, which turns each literal into a `const
           // char*`. Literals of different lengths thus give one pair type, as a braced list in a
           // range-for requires; an entry of another type, such as a `std::string`, would not
           // compile.
           std::pair{Rolle::Pos, R"re((?i)^(@SpaltentitelPos@)$)re"},
           std::pair{Rolle::Artikel, R"re((?i)^(@SpaltentitelArtikel@)$)re"},
           std::pair{Rolle::Text, R"re((?i)(@SpaltentitelText@))re"},
           std::pair{Rolle::Menge, R"re((?i)(@SpaltentitelMenge@))re"},
           std::pair{Rolle::Einheit, R"re((?i)^(@SpaltentitelEinheit@)$)re"},
           std::pair{Rolle::Einzel, R"re((?i)(@SpaltentitelEinzel@))re"},
           std::pair{Rolle::Gesamt, R"re((?i)(@SpaltentitelGesamt@))re"},
           std::pair{Rolle::Steuer, R"re((?i)(@SpaltentitelSteuer@))re"},
           // The percent sign of "Rab%" as a scan reads it too: "RabX", "Rab96".
           std::pair{Rolle::Rabatt, R"re((?i)^(@SpaltentitelRabatt@)\s*(%|in\s*%|x|96)?$)re"},
           std::pair{Rolle::Preiseinheit, R"re((?i)^(@SpaltentitelPreiseinheit@)$)re"},
       }) {
    // An RE2 can be neither copied nor moved, so the role is built in place from its name and the
    // pattern text. The markers are replaced here for the whole list, so an entry above must not
    // call `mitBegriffen` itself.
    rollen.emplace_back(name, mitBegriffen(muster));
  }
  // Of the ten roles, `Pos`, `Artikel`, `Text` and `Gesamt` are left out here. The order is this
  // list's own and differs from that of `rollen`, so the two cannot be matched by index. A role
  // new to the loop above does not become optional until it is named here as well.
  optionaleRollen = {Rolle::Steuer, Rolle::Einheit, Rolle::Einzel, Rolle::Menge, Rolle::Rabatt, Rolle::Preiseinheit};
}

// Gathers the addresses of the compiled patterns, the column roles first, then the single members.
// The pointers own nothing: they hold as long as this object lives and `rollen` is left unchanged.
// The list is kept by hand, so a pattern added to the class reaches `musterPruefen` only when its
// address is entered below.
std::vector<const RE2*> TabellenMuster::alle() const {
  std::vector<const RE2*> a;
  // `r` has to stay a reference: the address must be that of the pattern inside `rollen`, not of a
  // loop variable gone after each turn.
  for (const Spaltenrolle& r : rollen) a.push_back(&r.muster);
  // In a const method each address is a `const RE2*`, so the braced list has a single element
  // type. The order matters only for the sequence in which the patterns are handed on.
  for (const RE2* re :
       {&kopfGesamt,   &kopfEinzel,     &zahlwort,       &einheitwort,  &mengenzelle,   &befreiung,
        &prozentzelle, &steuersatzZahl, &steuerkennbuchstabe, &positionsnummer, &artikelnummer,
        &artikelnummerZiffern, &seitenfuss, &uebertrag, &zwischensumme, &summenlabel, &abschnitt,
        &rabattzeile,  &inklusive,      &rabattProzentwort, &neuerAbsatz, &rabattImText, &positionsangabe, &masszeile, &bindestrich,
        &abzug,        &skonto,         &teilrechnung,   &umsatzsteuer, &positionssumme, &nachlass, &nachNachlass,
        &zuschlag,     &nebenkosten,    &zahlbetrag,     &erstattung,   &brutto,        &netto,
        &summeSchlicht, &satz,          &basis,          &steuerfrei,   &umkehrung,     &innergemeinschaftlich, &steuerfreierAnteil, &ausfuhr,
        &satzAmEnde,   &spalteBetrag,   &spalteSatz,     &spalteBasis,  &spalteBrutto,  &leistungsmonat,
        &spalteBetragWeit, &spalteSatzWeit, &spalteBasisWeit, &satzZahl, &nettoVorrang, &nichtNetto,
        &nachlassSumme, &steuerGesamtLabel, &umsatzsteuerGesamt, &stueckpreis, &abschlag, &titelzeile, &titelDatum, &zeitraumZelle,
        &zeitraumTitel, &klammerMenge, &preisbasisZelle, &basiszelle, &zeitraumImKopf,
        &stundenwort, &tageswort, &auftragskopf, &summenkopf, &ocrEinheitcode, &ocrZahl, &ocrLiterVorZeichen,
        &ocrLiterAmEnde, &ocrLaut, &ocrParagraf, &ocrDurchmesser}) {
    a.push_back(re);
  }
  return a;
}

namespace {

// Builds the set on the heap and never deletes it, on purpose of lifetime: the reference stays
// valid until the process ends, even for destructors of other static objects that still match a
// pattern during exit.
const TabellenMuster& gebaut() {
  auto* m = new TabellenMuster();
  // RE2 does not throw on a malformed pattern; it leaves an object whose `ok()` is false and whose
  // matches fail, which would look just like a table without such cells. The list is therefore
  // handed over here, before the first caller can use the set.
  musterPruefen(m->alle());
  return *m;
}

}  // namespace

// The one access to the shared set. The first call bears the cost of compiling the patterns;
// callers keep the reference and must not delete it.
const TabellenMuster& tabellenMuster() {
  // A local static is initialised once, even when several threads make the first call together:
  // the others wait until `gebaut()` returns. Should it throw, the static stays uninitialised and
  // the next call tries again. Nothing run while the set is being built may call
  // `tabellenMuster()`, since re-entering the initialisation of a local static is undefined.
  static const TabellenMuster& m = gebaut();
  return m;
}

}  // namespace zelto::erkennung
