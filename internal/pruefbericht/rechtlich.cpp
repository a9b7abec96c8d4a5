// Legal classification of checker messages and the overall verdict. The
// texts cite § 14 and § 15 UStG, § 147 AO, the UStAE and the BMF letter of
// 15 October 2025 and are shown unchanged.
#include <algorithm>
#include <map>

#include "internal/basis/format.h"
#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

namespace {

// These views point at string literals, so they stay valid for the whole run. hinzu and
// emplace_back copy them into owned strings in Rechtsgrundlage and Quellen.
constexpr std::string_view QuelleFormat = "§ 14 Abs. 1 Satz 3–6 UStG: E-Rechnung im strukturierten Format nach EN 16931";
constexpr std::string_view QuelleRz6a =
    "BMF-Schreiben vom 15.10.2025, Rz. 6a: Formatfehler – die Datei ist keine E-Rechnung, sondern eine sonstige "
    "Rechnung";
constexpr std::string_view QuelleRz6b = "BMF-Schreiben vom 15.10.2025, Rz. 6b: Geschäftsregelfehler";
constexpr std::string_view QuelleRz35a =
    "BMF-Schreiben vom 15.10.2025, Rz. 35a: Validierung unterstützt die Prüfung der Pflichtangaben; "
    "Validierungsbericht aufbewahren";
constexpr std::string_view QuelleVorsteuer =
    "§ 15 Abs. 1 Satz 1 Nr. 1 UStG: Vorsteuerabzug setzt eine Rechnung nach §§ 14, 14a UStG voraus";
constexpr std::string_view QuelleProfile =
    "Abschn. 14.1 Abs. 14 UStAE: ZUGFeRD ab Version 2.0.1 ist zulässiges E-Rechnungsformat, außer den Profilen "
    "MINIMUM und BASIC WL";
constexpr std::string_view QuelleXRechnungOeffentlich =
    "Bei Rechnungen an öffentliche Auftraggeber: E-Rechnungsverordnung des Bundes (ERechV) bzw. Landesrecht";

// The business rules that concern a VAT mandatory item: legal basis, " – ", item.
const std::map<std::string, std::string, std::less<>>& pflichtangaben() {
  // Built once on the first call and handed out by reference. std::less<> lets geschaeftsregel
  // look up a string_view without making a string. Keys match exactly and in upper case. Each
  // value needs the " – " separator, because geschaeftsregel cuts the legal basis off in front of
  // it. Rules about the same item share their wording to the letter, since bewerten merges items
  // by comparing the full text: BR-08 and BR-09 give one reason, not two.
  static const std::map<std::string, std::string, std::less<>> tabelle = {
      {"BR-02", "§ 14 Abs. 4 Satz 1 Nr. 4 UStG – fortlaufende Rechnungsnummer"},
      {"BR-03", "§ 14 Abs. 4 Satz 1 Nr. 3 UStG – Ausstellungsdatum"},
      {"BR-06", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Name des leistenden Unternehmers"},
      {"BR-07", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Name des Leistungsempfängers"},
      {"BR-08", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des leistenden Unternehmers"},
      {"BR-09", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des leistenden Unternehmers"},
      {"BR-10", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des Leistungsempfängers"},
      {"BR-11", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des Leistungsempfängers"},
      {"BR-DE-3", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des leistenden Unternehmers"},
      {"BR-DE-4", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des leistenden Unternehmers"},
      {"BR-DE-8", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des Leistungsempfängers"},
      {"BR-DE-9", "§ 14 Abs. 4 Satz 1 Nr. 1 UStG – Anschrift des Leistungsempfängers"},
      {"BR-DE-16", "§ 14 Abs. 4 Satz 1 Nr. 2 UStG – Steuernummer oder USt-IdNr. des leistenden Unternehmers"},
      {"BR-CO-26", "§ 14 Abs. 4 Satz 1 Nr. 2 UStG – Steuernummer oder USt-IdNr. des leistenden Unternehmers"},
      {"BR-22", "§ 14 Abs. 4 Satz 1 Nr. 5 UStG – Menge der Lieferung bzw. Umfang der Leistung"},
      {"BR-23", "§ 14 Abs. 4 Satz 1 Nr. 5 UStG – Menge der Lieferung bzw. Umfang der Leistung"},
      {"BR-25", "§ 14 Abs. 4 Satz 1 Nr. 5 UStG – handelsübliche Bezeichnung der Leistung"},
      {"BR-12", "§ 14 Abs. 4 Satz 1 Nr. 7 UStG – Entgelt"},
      {"BR-13", "§ 14 Abs. 4 Satz 1 Nr. 7 UStG – nach Steuersätzen aufgeschlüsseltes Entgelt"},
      {"BR-24", "§ 14 Abs. 4 Satz 1 Nr. 7 UStG – Entgelt"},
      {"BR-CO-10", "§ 14 Abs. 4 Satz 1 Nr. 7 UStG – Entgelt"},
      {"BR-CO-13", "§ 14 Abs. 4 Satz 1 Nr. 7 UStG – Entgelt"},
      {"BR-S-08", "§ 14 Abs. 4 Satz 1 Nr. 7 UStG – nach Steuersätzen aufgeschlüsseltes Entgelt"},
      {"BR-CO-04", "§ 14 Abs. 4 Satz 1 Nr. 8 UStG – anzuwendender Steuersatz"},
      {"BR-CO-14", "§ 14 Abs. 4 Satz 1 Nr. 8 UStG – auf das Entgelt entfallender Steuerbetrag"},
      {"BR-CO-15", "§ 14 Abs. 4 Satz 1 Nr. 7 und 8 UStG – Entgelt und Steuerbetrag (widersprüchliche Beträge)"},
      {"BR-CO-17", "§ 14 Abs. 4 Satz 1 Nr. 8 UStG – Steuerbetrag je Steuersatz"},
      {"BR-S-09", "§ 14 Abs. 4 Satz 1 Nr. 8 UStG – Steuerbetrag je Steuersatz"},
      {"BR-DE-14", "§ 14 Abs. 4 Satz 1 Nr. 8 UStG – anzuwendender Steuersatz"},
      {"BR-E-10", "§ 14 Abs. 4 Satz 1 Nr. 8 UStG – Hinweis auf die Steuerbefreiung"},
      {"BR-AE-10", "§ 14a Abs. 5 UStG – Angabe „Steuerschuldnerschaft des Leistungsempfängers“"},
      {"BR-AE-02", "§ 14a Abs. 1 bzw. 5 UStG – USt-IdNr. bei Steuerschuldnerschaft des Leistungsempfängers"},
      {"BR-IC-02", "§ 14a Abs. 3 UStG – USt-IdNr. von Lieferer und Erwerber bei innergemeinschaftlicher Lieferung"},
  };
  return tabelle;
}

// After a Factur-X, XRechnung, EN 16931 or adopted Peppol rule: Rz. 6b, then
// whether the rule concerns a mandatory item.
void geschaeftsregel(std::string_view code, Erklaerung& e) {
  // Appended behind the source rechtlich has already entered for the rule set, so the list runs
  // from the specific rule to its legal weight. It is cited whether or not a mandatory item is
  // concerned.
  e.Rechtsgrundlage.emplace_back(QuelleRz6b);
  const auto& t = pflichtangaben();
  const auto it = t.find(code);
  if (it == t.end()) {
    // Pflichtangabe is left as it came in. When it is empty, bewerten counts the finding in
    // regelfehler but not in betroffen, which leads to the milder verdict.
    e.Folge =
        "Geschäftsregelfehler ohne Bezug zu einer umsatzsteuerlichen Pflichtangabe. Nach dem BMF-Schreiben vom "
        "15.10.2025 (Rz. 6b, 35a) ist die Rechnung umsatzsteuerlich trotzdem ordnungsgemäß, wenn alle "
        "Pflichtangaben stimmen. Empfangssysteme können die Datei aber technisch zurückweisen – deshalb korrigieren.";
    return;
  }
  e.Pflichtangabe = it->second;
  // Keeps only the part before the separator: "§ 14 Abs. 4 Satz 1 Nr. 4 UStG – fortlaufende
  // Rechnungsnummer" becomes "§ 14 Abs. 4 Satz 1 Nr. 4 UStG". With a plain hyphen in the table
  // find would return npos, and the whole text would be cited.
  e.Rechtsgrundlage.push_back(it->second.substr(0, it->second.find(" – ")));
  e.Rechtsgrundlage.emplace_back(QuelleVorsteuer);
  e.Folge = "Betrifft eine umsatzsteuerliche Pflichtangabe (" + it->second +
            "). Die Rechnung ist damit nicht ordnungsgemäß; der Vorsteuerabzug des Empfängers ist gefährdet. Der "
            "Aussteller sollte eine berichtigte Rechnung ausstellen, der Empfänger sie anfordern.";
}

// The comma fold appends the texts from left to right, so the argument order is the order shown.
// emplace_back is needed because a string_view does not convert to std::string implicitly.
template <class... T>
void hinzu(std::vector<std::string>& v, const T&... texte) {
  (v.emplace_back(texte), ...);
}

}  // namespace

// Takes the explanation by value and returns it with Kategorie, Rechtsgrundlage and mostly Folge
// filled in. The first matching branch wins, so narrow prefixes stand before wide ones. Format
// findings and hints return from their own branch; business rules leave the chain and get their
// consequence from geschaeftsregel. The code is compared in upper case as given, the text in lower
// case.
Erklaerung rechtlich(std::string_view code, std::string_view text, Erklaerung e) {
  // Only ASCII letters are lowered, so each search word passed to enthaelt has to be written in
  // lower case, while the bytes of "ü" in "nicht unterstützt" are compared unchanged.
  const std::string klein = text::klein(text);
  const auto enthaelt = [&](std::string_view s) { return klein.find(s) != std::string::npos; };
  // Comes before the rule prefixes and also looks at the text, so a message with a BR- code that
  // mentions "xsd" is still a format finding. The stylesheet paths with "/xslt/" do not trigger
  // it.
  if (code.starts_with("CVC-") || enthaelt("cvc-") || enthaelt("xsd") || enthaelt("schema validation")) {
    e.Kategorie = "format";
    hinzu(e.Rechtsgrundlage, "XML-Schema (XSD) der Syntax CII bzw. UBL", QuelleFormat, QuelleRz6a);
    e.Folge =
        "Formatfehler: Nach Rz. 6a des BMF-Schreibens vom 15.10.2025 ist die Datei keine E-Rechnung, sondern eine "
        "„sonstige Rechnung“. Wer zur Ausstellung von E-Rechnungen verpflichtet ist, erfüllt die Pflicht damit "
        "nicht; der Empfänger darf sie zurückweisen und eine korrekte E-Rechnung verlangen.";
    return e;
  }
  // The rule id's prefix decides. Every message of the Factur-X rule set
  // names the stylesheet it came from ("… from /xslt/ZF_250/FACTUR-X_….xslt"),
  // whatever rule set the id belongs to, so that folder only marks a Factur-X
  // rule that carries no id of its own.
  const bool facturX = code.starts_with("FX-") ||
                       (!code.starts_with("BR-") && !code.starts_with("PEPPOL") && !code.starts_with("UBL-") &&
                        !code.starts_with("CII-") && !code.starts_with("PDF/A") && enthaelt("/xslt/zf_"));
  if (facturX) {
    // The profile source is cited here because these rules belong to a profile. The code then goes
    // through pflichtangaben like any other, and an FX- id has no entry there, so it gets the
    // consequence without a mandatory item.
    e.Kategorie = "geschaeftsregel";
    hinzu(e.Rechtsgrundlage,
          "ZUGFeRD 2.x / Factur-X 1.0, Prüfregel " + std::string(code) + " (Profilregeln mit Codelisten)",
          QuelleProfile);
  } else if (code.starts_with("BR-DE")) {
    // Has to stand before the general BR- branch, as BR-DE-16 would match that too and be cited as
    // a rule of the European standard itself.
    e.Kategorie = "geschaeftsregel";
    hinzu(e.Rechtsgrundlage,
          "XRechnung-Standard (KoSIT), deutsche Nutzungsspezifikation (CIUS) der EN 16931, Geschäftsregel " +
              std::string(code),
          QuelleXRechnungOeffentlich);
  } else if (std::string land = laenderRegelwerk(code); !land.empty()) {
    // Tested ahead of the general BR- branch, so that a national code sharing that prefix is not
    // credited to EN 16931. laenderRegelwerk runs only when the branches above did not match, and
    // an empty result means no country.
    e.Kategorie = "geschaeftsregel";
    // An assignment, not an append: sources that came in with the explanation are dropped.
    // geschaeftsregel adds Rz. 6b behind it afterwards.
    e.Rechtsgrundlage = {"Nationales Regelwerk " + land + ", Regel " + std::string(code) +
                         " (keine Regel der EN 16931 selbst; gilt für Rechnungen nach diesen Vorgaben)"};
  } else if (code.starts_with("BR-")) {
    // What remains of the BR- ids are rules of the standard. BR-CO-15, for example, gets this
    // source here and then, through geschaeftsregel, the item on contradictory amounts, its
    // paragraph and the input tax source.
    e.Kategorie = "geschaeftsregel";
    hinzu(e.Rechtsgrundlage,
          "EN 16931-1:2017+A1:2019 (europäische Norm für die elektronische Rechnung), Geschäftsregel " +
              std::string(code),
          QuelleFormat);
  } else if (code == "PEPPOL-EN16931-R010" || code == "PEPPOL-EN16931-R020") {
    // These two ids are compared in full before the PEPPOL prefix below, which would turn them
    // into mere hints. They have no entry in pflichtangaben, so they count as business-rule errors
    // without a mandatory item.
    e.Kategorie = "geschaeftsregel";
    hinzu(e.Rechtsgrundlage,
          "XRechnung-Standard (KoSIT), deutsche Nutzungsspezifikation (CIUS) der EN 16931, übernommene Regel " +
              std::string(code) + " (elektronische Adresse BT-49 bzw. BT-34)",
          QuelleXRechnungOeffentlich);
  } else if (code.starts_with("PEPPOL")) {
    // Returning here skips geschaeftsregel: Rz. 6b is not cited, and bewerten passes over the
    // finding because it counts only "format" and "geschaeftsregel".
    e.Kategorie = "hinweis";
    e.Rechtsgrundlage = {"Peppol BIS Billing 3.0, Regel " + std::string(code) +
                         " (nur beim Versand über das Peppol-Netz)"};
    e.Folge = "Nur relevant, wenn die Rechnung über Peppol übermittelt wird.";
    return e;
  } else if (code.starts_with("UBL-") || code.starts_with("CII-")) {
    // A hint is only the starting point for syntax rules. alsFehlerEinordnen can raise it later
    // and relies on finding exactly this Kategorie together with the code prefix.
    e.Kategorie = "hinweis";
    e.Rechtsgrundlage = {"EN 16931-1:2017+A1:2019 (europäische Norm für die elektronische Rechnung), "
                         "Syntax-Bindung (" +
                         std::string(code) + ")"};
    e.Folge = "In der Regel nur ein Hinweis: Empfänger ignorieren nicht vorgesehene Elemente.";
    return e;
  } else if (code == "TYP 25" || (enthaelt("profil") && (enthaelt("unsupported") || enthaelt("not supported") ||
                                                           enthaelt("nicht unterstützt")))) {
    // The file names a profile the checker has no rules for: the fault is
    // the file's, and its profile's rules stay unchecked – no rule was
    // found broken, so it is no business-rule finding.
    e.Kategorie = "hinweis";
    // "TYP 25" is enough by itself; any other code needs two words in the text. "Unsupported
    // profile" qualifies, because "profile" contains "profil" and "unsupported" is one of the
    // accepted phrases.
    hinzu(e.Rechtsgrundlage,
          "EN 16931-1:2017+A1:2019, Geschäftsregel BR-01: Jede Rechnung nennt in BT-24 das Regelwerk (Profil), nach "
          "dem sie erstellt ist",
          QuelleProfile);
    e.Folge =
        "Die Datei nennt ein Profil (BT-24), das das Prüfprogramm nicht kennt; die Regeln ihres Profils sind deshalb "
        "ungeprüft. Empfangssysteme weisen solche Dateien in der Regel zurück – das Profil im Rechnungsprogramm "
        "korrigieren.";
    return e;
  } else {
    // An unknown code keeps the Rechtsgrundlage and Folge it arrived with, and as a hint it has no
    // influence on the counts in bewerten.
    e.Kategorie = "hinweis";
    return e;
  }
  // Reached only from branches that set "geschaeftsregel" and entered their source. Folge is
  // written here for all of them, so a new business-rule branch must not return early.
  geschaeftsregel(code, e);
  return e;
}

// A second step after rechtlich that changes the explanation in place. Calling it again does
// nothing, because the first call has already moved Kategorie away from "hinweis".
void alsFehlerEinordnen(std::string_view code, Erklaerung& e) {
  // The Kategorie test also protects a UBL- or CII- message that rechtlich classed as a format
  // error because its text mentions the schema; that heavier class stays.
  if (e.Kategorie != "hinweis" || !(code.starts_with("UBL-") || code.starts_with("CII-"))) return;
  // From here on bewerten counts the finding as a rule error. Pflichtangabe is not set, so on its
  // own it leads to a warning, not to the verdict on mandatory items.
  e.Kategorie = "geschaeftsregel";
  hinzu(e.Rechtsgrundlage, QuelleRz6b);
  e.Folge =
      "Das Prüfprogramm meldet den Verstoß gegen diese Syntax-Regel der EN 16931 als Fehler. Empfangssysteme können "
      "die Datei deshalb technisch zurückweisen – die genannte Angabe im Rechnungsprogramm korrigieren.";
  // With Genau set the existing title, reason and remedy are kept, and only class, source and
  // consequence change. Otherwise the general wording replaces them.
  if (!e.Genau) {
    e.Titel = "Syntax-Regel der EN 16931 verletzt (" + std::string(code) + ")";
    e.Warum =
        "Regeln CII-… und UBL-… legen fest, wie die Angaben der EN 16931 in der Syntax stehen müssen. Diese meldet "
        "das Prüfprogramm als Fehler; maßgeblich ist der Originaltext oben.";
    e.Loesung = "Die im Text genannte Angabe im Rechnungsprogramm ergänzen oder korrigieren; neu erzeugen.";
  }
}

// A profile the legal text does not name as an e-invoice format: "zugferd1"
// for ZUGFeRD 1.0, "unbekannt" for any other that is not built on EN 16931,
// "" for an admissible one (and for none at all, which says nothing).
// MINIMUM and BASIC WL have their own verdict.
std::string profilFremd(const Dokument& d) {
  // A value of nothing but white space becomes empty and so counts as no profile. The search words
  // below have to be in lower case.
  const std::string p = text::klein(text::getrimmt(d.Profil));
  if (p.empty()) return {};
  // ZUGFeRD 1.0 is its own syntax (root CrossIndustryDocument); an invoice in
  // the syntax of EN 16931 that still carries the old identifier was checked
  // by the rules of EN 16931 like any other.
  if (p.find("urn:ferd:") != std::string::npos) return d.ProfilName.starts_with("ZUGFeRD 1.0") ? "zugferd1" : "";
  // MINIMUM and BASIC WL are let through here although they are not admissible; bewerten tests
  // them before it asks this function.
  if (p.starts_with("urn:cen.eu:en16931:2017") || p.find("minimum") != std::string::npos ||
      p.find("basicwl") != std::string::npos)
    return {};
  return "unbekannt";
}

// Works in stages whose order matters: fixed sources, exit for a failed check, counting, one
// verdict from the if chain, the PDF container's correction, and last the advice, which depends on
// the final Stufe. In the chain the first match wins, from "no invoice data at all" down to
// "valid".
Bewertung bewerten(const Bericht& b) {
  Bewertung v;
  v.Hinweis = Haftungshinweis;
  // Entered before the early return, so the report of a failed check lists these sources as well.
  hinzu(v.Quellen, QuelleFormat, QuelleRz6a, QuelleRz6b, QuelleRz35a);
  if (b.Status == "fehlgeschlagen") {
    // Leaves before any advice is added: without a result there is nothing to tell issuer or
    // recipient.
    v.Stufe = "warn";
    v.Einstufung = "Keine Aussage möglich";
    v.Text = "Die Prüfung konnte technisch nicht durchgeführt werden. Das ist kein Prüfergebnis über die Rechnung.";
    return v;
  }

  // Findings are counted per message, so one rule broken twice counts two. Hints raise neither
  // number.
  int formatfehler = 0, regelfehler = 0;
  std::vector<std::string> betroffen;  // in the order of first occurrence
  for (const auto& p : b.Fehler) {
    if (p.Erklaerung.Kategorie == "format") ++formatfehler;
    if (p.Erklaerung.Kategorie != "geschaeftsregel") continue;
    ++regelfehler;
    const auto& angabe = p.Erklaerung.Pflichtangabe;
    // Linear search instead of a set, so that the order of the messages is kept. BR-08 followed by
    // BR-09 raises regelfehler to 2 but adds one address entry.
    if (!angabe.empty() && std::find(betroffen.begin(), betroffen.end(), angabe) == betroffen.end())
      betroffen.push_back(angabe);
  }
  const std::string profil = text::klein(b.Dokument.Profil);
  // Matches the spelling without a blank as used in the identifier; the display name "BASIC WL"
  // would not be found this way.
  const bool profilUnzulaessig =
      profil.find("minimum") != std::string::npos || profil.find("basicwl") != std::string::npos;
  // Gueltig only means something once Geprueft is set, so an unchecked container is not reported
  // as faulty.
  const bool containerFehlerhaft = b.PDFA.Geprueft && !b.PDFA.Gueltig;
  const auto ursachen = std::count_if(b.Ursachen.begin(), b.Ursachen.end(),
                                      [](const Ursache& u) { return u.Schwere == "fehler"; });

  // Comes first because without embedded XML there are no invoice data that the later branches
  // could judge.
  if (b.PDFA.OhneAnhang) {
    v.Stufe = "fehler";
    v.Einstufung = "Keine E-Rechnung";
    v.Text =
        "Das PDF enthält keine strukturierte Rechnungs-XML. Nach § 14 Abs. 1 UStG ist es damit eine „sonstige "
        "Rechnung“ (Papier- oder PDF-Rechnung), keine E-Rechnung.";
    v.Gruende.emplace_back(
        "Keine eingebettete XML (factur-x.xml, zugferd-invoice.xml oder xrechnung.xml) gefunden.");
    v.Aussteller.emplace_back(
        "Die Rechnung als E-Rechnung ausstellen (z. B. mit Zelto als ZUGFeRD-PDF oder XRechnung).");
    v.Empfaenger.emplace_back(
        "Seit 1.1.2025 müssen Sie E-Rechnungen empfangen können; bis Ende 2026 (bei Vorjahresumsatz bis 800.000 € "
        "bis Ende 2027) darf der Aussteller in der Übergangszeit noch sonstige Rechnungen schicken. Danach eine "
        "E-Rechnung verlangen.");
  } else if (b.XMLNichtGeprueftArt == "container") {
    // The three branches on XMLNichtGeprueftArt stand before those on the counts: when no rule was
    // run both counts can be zero, and the chain could otherwise end at "ok". Each passes the
    // reason in XMLNichtGeprueft on.
    v.Stufe = "fehler";
    v.Einstufung = "PDF-Container fehlerhaft, XML nicht geprüft";
    v.Text =
        "Das Prüfprogramm konnte die Rechnungs-XML nicht aus dem PDF auslesen, weil der PDF-Container sie nicht so "
        "ankündigt, wie ZUGFeRD/Factur-X es verlangt. Ob die Rechnungsdaten die Regeln erfüllen, ist damit nicht "
        "geprüft; Empfangssysteme finden die XML aus demselben Grund oft nicht.";
    v.Gruende.push_back(b.XMLNichtGeprueft);
  } else if (b.XMLNichtGeprueftArt == "profil") {
    v.Stufe = "warn";
    v.Einstufung = "Nicht prüfbar (Profil unbekannt)";
    v.Text =
        "Die XML nennt ein Profil (BT-24), für das das Prüfprogramm keine Regeln hat. Ob die Rechnungsdaten die "
        "Regeln erfüllen, ist damit nicht geprüft; Empfangssysteme weisen ein unbekanntes Profil in der Regel "
        "zurück.";
    v.Gruende.push_back(b.XMLNichtGeprueft);
    v.Quellen.emplace_back(QuelleProfile);
  } else if (b.XMLNichtGeprueftArt == "lesbar") {
    v.Stufe = "warn";
    v.Einstufung = "Nicht gültig";
    v.Text = "Die Datei ist keine lesbare XML; keine Regel der Rechnung konnte geprüft werden. Einzelheiten stehen unten.";
    v.Gruende.push_back(b.XMLNichtGeprueft);
  } else if (formatfehler > 0) {
    // One format error outranks profile and business rules. With 1 format error and 5 rule errors
    // the reasons name only the format error.
    v.Stufe = "fehler";
    v.Einstufung = "Keine E-Rechnung (Formatfehler)";
    v.Text =
        "Die XML verletzt das vorgeschriebene Format. Nach Rz. 6a des BMF-Schreibens vom 15.10.2025 ist die Datei "
        "keine E-Rechnung, sondern eine sonstige Rechnung.";
    v.Gruende.push_back(Format("%d Formatfehler (Schema/Syntax).", formatfehler));
  } else if (profilUnzulaessig) {
    v.Stufe = "fehler";
    v.Einstufung = "Keine E-Rechnung (Profil nicht zulässig)";
    v.Text =
        "Die Profile MINIMUM und BASIC WL enthalten nicht alle Pflichtangaben und gelten nach Abschn. 14.1 Abs. 14 "
        "UStAE nicht als E-Rechnung.";
    v.Gruende.push_back("Profil: " + b.Dokument.ProfilName);
    v.Quellen.emplace_back(QuelleProfile);
  } else if (const std::string fremd = profilFremd(b.Dokument); !fremd.empty()) {
    // A format the legal text does not name as an e-invoice format.
    if (fremd == "zugferd1") {
      // Needs both the old identifier and a ProfilName starting with "ZUGFeRD 1.0". With another
      // name profilFremd returns an empty string, and the rule counts below decide.
      v.Stufe = "fehler";
      v.Einstufung = "Keine E-Rechnung (ZUGFeRD 1.0)";
      v.Text =
          "ZUGFeRD 1.0 beruht nicht auf der EN 16931. Nach Abschn. 14.1 Abs. 14 UStAE ist ZUGFeRD erst ab Version "
          "2.0.1 ein zulässiges E-Rechnungsformat; die Datei ist damit eine „sonstige Rechnung“, keine E-Rechnung.";
    } else {
      // Only a warning, since an unknown profile is neither confirmed nor ruled out.
      v.Stufe = "warn";
      v.Einstufung = "Als E-Rechnung nicht bestätigt (Profil unbekannt)";
      v.Text =
          "Das Profil der Datei (BT-24) nennt weder die EN 16931 noch ZUGFeRD/Factur-X ab 2.0.1 oder XRechnung. Eine "
          "E-Rechnung ist nach § 14 Abs. 1 UStG nur eine Rechnung im strukturierten Format nach EN 16931; ob das "
          "Profil dieser Datei dazu gehört, bestätigt die Prüfung nicht.";
    }
    // Name "A" with identifier "urn:b" gives "Profil: A (urn:b)"; an empty name, or one equal to
    // the identifier, gives just "Profil: urn:b".
    v.Gruende.push_back("Profil: " + (b.Dokument.ProfilName.empty() || b.Dokument.ProfilName == b.Dokument.Profil
                                          ? b.Dokument.Profil
                                          : b.Dokument.ProfilName + " (" + b.Dokument.Profil + ")"));
    v.Quellen.emplace_back(QuelleProfile);
  } else if (!betroffen.empty()) {
    // One affected item is enough, however many other rules are broken. Those others are not
    // mentioned in the reasons.
    v.Stufe = "fehler";
    v.Einstufung = "E-Rechnung mit Mängeln bei Pflichtangaben";
    v.Text =
        "Die Datei ist im Format einer E-Rechnung, verletzt aber Geschäftsregeln, die umsatzsteuerliche "
        "Pflichtangaben betreffen. Die Rechnung ist insoweit nicht ordnungsgemäß; der Vorsteuerabzug des "
        "Empfängers ist gefährdet.";
    for (const auto& a : betroffen) v.Gruende.push_back("Betroffen: " + a);
    v.Quellen.emplace_back(QuelleVorsteuer);
  } else if (regelfehler > 0) {
    v.Stufe = "warn";
    v.Einstufung = "E-Rechnung mit Geschäftsregelfehlern";
    v.Text = Format(
        "Die Datei verletzt %d Geschäftsregel(n), die keine umsatzsteuerliche Pflichtangabe betreffen. Nach Rz. 6b "
        "und 35a des BMF-Schreibens ist das umsatzsteuerlich unbeachtlich, sofern alle Pflichtangaben stimmen. "
        "Empfangssysteme können die Datei aber technisch zurückweisen.",
        regelfehler);
    // betroffen is empty in this branch, so regelfehler holds only findings without a mandatory
    // item and the sentence is exact.
    v.Gruende.push_back(Format("%d Geschäftsregelfehler ohne Bezug zu Pflichtangaben.", regelfehler));
  } else if (b.Status != "ungueltig" || containerFehlerhaft) {
    // An "ungueltig" status is let in when the container is faulty, because the block below then
    // lowers "ok" to "warn" and names the PDF as the cause.
    v.Stufe = "ok";
    v.Einstufung = "Technisch gültige E-Rechnung";
    v.Text =
        "Die Datei erfüllt die geprüften Regeln. Das bestätigt die technische Form, nicht die sachliche und "
        "steuerliche Richtigkeit (z. B. richtiger Steuersatz, tatsächlich erbrachte Leistung).";
  } else {
    // Left over for an "ungueltig" status that neither a counted finding nor the container
    // accounts for, for instance when there are only hints.
    v.Stufe = "warn";
    v.Einstufung = "Nicht gültig";
    v.Text = "Das Prüfprogramm meldet Fehler. Einzelheiten stehen unten.";
  }

  if (containerFehlerhaft) {
    // Only "ok" is replaced. A worse verdict keeps its Stufe and title and merely gains the
    // container's reason, text and sources.
    if (v.Stufe == "ok") {
      v.Stufe = "warn";
      v.Einstufung = "E-Rechnung (XML) gültig, PDF-Container fehlerhaft";
      v.Text =
          "Die Rechnungsdaten in der XML erfüllen die Regeln. Das PDF, in dem sie stecken, erfüllt aber nicht das "
          "Archivformat PDF/A-3, das ZUGFeRD vorschreibt.";
    }
    const std::string ziel = b.PDFA.Version.empty() ? "PDF/A" : b.PDFA.Version;
    // For 120 deviations, 4 rules and 2 causes the reason reads "120 Abweichungen von PDF/A in 4
    // Regeln, zurückzuführen auf 2 Ursache(n) …". Without a cause of severity "fehler" the clause
    // is left out.
    const std::string ursachenText =
        ursachen == 0 ? "" : Format(", zurückzuführen auf %d Ursache(n) – siehe „Ursachen“", ursachen);
    v.Gruende.push_back(Format("PDF-Container: %d Abweichungen von %s in %d Regeln%s.", b.PDFA.Abweichung, ziel,
                               b.PDFA.Regeln, ursachenText));
    v.Text +=
        " Steuerlich maßgeblich ist bei hybriden Rechnungen der XML-Teil (Abschn. 14.4 Abs. 3 UStAE). Ob Mängel des "
        "PDF-Teils als Formatfehler im Sinne von Rz. 6a gelten, ist nicht abschließend geklärt; Empfangssysteme "
        "können solche Dateien jedoch als fehlerhaft ablehnen oder nicht automatisch als E-Rechnung erkennen.";
    hinzu(v.Quellen, "ZUGFeRD 2.x / Factur-X 1.0: Das PDF einer hybriden E-Rechnung muss PDF/A-3 (ISO 19005-3) erfüllen",
          "Abschn. 14.4 Abs. 3 UStAE: Bei hybriden Rechnungen ist der XML-Teil führend");
  }
  // Has to follow the container block, so that a verdict just lowered from "ok" to "warn" also
  // gets the advice on correction.
  if (v.Stufe != "ok") {
    v.Aussteller.emplace_back(
        "Fehler im Rechnungsprogramm beheben (siehe „Ursachen“ und Meldungen) und die Rechnung neu erzeugen. Wurde "
        "sie schon übergeben: berichtigte Rechnung mit Bezug auf die ursprüngliche ausstellen.");
    v.Empfaenger.emplace_back(
        "Absender auf die Mängel hinweisen und eine korrigierte E-Rechnung anfordern; diesen Prüfbericht (XML) "
        "können Sie mitschicken.");
  }
  v.Empfaenger.emplace_back(
      "Den Prüfbericht zusammen mit der Rechnung aufbewahren (Rz. 35a BMF-Schreiben; Aufbewahrung 8 Jahre nach § 147 "
      "AO).");
  // Left out for a PDF without XML; every other verdict that gets this far carries it, "ok"
  // included.
  if (!b.PDFA.OhneAnhang)
    v.Empfaenger.emplace_back(
        "Unabhängig von der technischen Prüfung die Pflichtangaben inhaltlich prüfen (Leistung erhalten? Steuersatz "
        "richtig?).");
  return v;
}

}  // namespace zelto::pruefbericht
