/*
 * Gets the invoice XML, embedded in a PDF or as the input itself, reads it into invoice data, runs
 * the plausibility checks on that data and sorts the findings by level into errors and warnings.
 * Both early exits and the full check end in ergebnis, which alone decides the status: no errors
 * means "gueltig". The audit functions stand apart from the check; they write to the database and
 * with the time that the caller passes in.
 */
#include "internal/uebung/uebung.h"

#include <map>

#include "internal/basis/format.h"
#include "internal/exml/lesen.h"
#include "internal/pdfa/pdfa.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/text.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::uebung {

namespace {

// The plausibility findings that match a business rule of EN 16931 are
// reported under that rule, so the practice result reads like the real one.
const std::map<std::string, std::pair<std::string, std::string>, std::less<>> Regeln = {
    {"summe_netto",
     {"BR-CO-13", "Summe ohne Umsatzsteuer (BT-109) muss Summe der Positionen (BT-106) minus Nachlässe plus "
                  "Zuschläge sein."}},
    {"summe_steuer", {"BR-CO-14", "Umsatzsteuer-Gesamtbetrag (BT-110) muss Summe der Kategoriebeträge (BT-117) sein."}},
    {"summe_brutto",
     {"BR-CO-15", "Gesamtbetrag mit Umsatzsteuer (BT-112) muss Summe ohne Umsatzsteuer (BT-109) plus "
                  "Umsatzsteuer-Gesamtbetrag (BT-110) sein."}},
    {"steuer_rechnung",
     {"BR-CO-17", "Umsatzsteuerbetrag je Kategorie (BT-117) muss Bemessungsgrundlage (BT-116) mal Satz (BT-119) "
                  "sein."}},
};

// Status, short text and raw JSON all come from the one answer a, so they agree. They must be
// taken before a is moved into e.Antwort at the end.
validator::Ergebnis ergebnis(std::string_view name, const std::string& art, const std::string& label,
                             int64_t regeln, validator::Meldungen fehler, validator::Meldungen warnungen) {
  validator::Antwort a;
  a.Valid = fehler.empty();
  a.FileName = std::string(name);
  a.FileType = art == "PDF" ? "pdf" : "xml";
  // An empty label would leave a blank after the dash; the trim makes it "Übung –".
  a.DocumentTypeLabel = rechnung::text::Trimmen("Übung – " + label);
  a.Engine = {std::string(EngineName), "1"};
  a.RulesFired = regeln;
  // Must be counted before the move below takes the messages out of fehler. Warnings do not count
  // as failed.
  a.RulesFailed = static_cast<int64_t>(fehler.size());
  a.Errors = std::move(fehler);
  a.Warnings = std::move(warnungen);
  a.Info = {validator::Meldung{
      "", "Simulierte Prüfung der Übungsumgebung mit den Regeln von Zelto – kein Ergebnis des externen Prüfdienstes.",
      "", "", ""}};
  validator::Ergebnis e;
  e.Status = a.Valid ? "gueltig" : "ungueltig";
  e.Roh = validator::ZuJson(a).dump();
  e.HTTPStatus = 200;
  e.Meldung = Format("Übungsprüfung: %d Fehler, %d Warnungen", a.Errors.size(), a.Warnings.size());
  e.Versuche = 1;
  e.Erreicht = true;
  e.Antwort = std::move(a);
  return e;
}

}  // namespace

validator::Ergebnis Pruefen(std::string_view name, std::string_view bytes) {
  std::string art = "XML";
  std::string xml;
  std::string_view text = bytes;
  if (bytes.size() > 4 && bytes.starts_with("%PDF-")) {
    art = "PDF";
    auto eingebettet = pdfa::EingebetteteXML(bytes, "EN 16931");
    if (!eingebettet)
      return ergebnis(name, art, "", 1,
                      {{"PDF-XML", "Das PDF enthält keine eingebettete E-Rechnung (factur-x.xml/xrechnung.xml).", "",
                        "error", ""}},
                      {});
    xml = std::move(*eingebettet);
    // text is only a view, so it points at xml, which lives until the function returns.
    text = xml;
  }
  auto gelesen = exml::Lesen(text);
  if (!gelesen)
    return ergebnis(name, art, "", 1,
                    {{"XML", "Die XML ist keine lesbare E-Rechnung: " + gelesen.error().Text(), "", "error", ""}}, {});
  validator::Meldungen fehler, warnungen;
  for (const auto& b : rechnung::Pruefen(gelesen->Daten)) {
    validator::Meldung m{"Zelto-" + b.code, b.text, "", "", ""};
    // A finding "summe_brutto" leaves here as BR-CO-15, with the rule's text first and the
    // finding's own text after "Gefunden:". Codes not in the table keep the prefix "Zelto-".
    if (auto r = Regeln.find(b.code); r != Regeln.end()) {
      m.Code = r->second.first;
      m.Message = r->second.second + " Gefunden: " + b.text;
    }
    // Only errors make the result invalid. A finding of some other level lands in neither list.
    if (b.stufe == rechnung::StufeFehler) {
      m.Severity = "error";
      fehler.push_back(std::move(m));
    } else if (b.stufe == rechnung::StufeWarnung) {
      m.Severity = "warning";
      warnungen.push_back(std::move(m));
    }
  }
  std::string label = gelesen->Syntax;
  if (!gelesen->Profil.empty()) label += " · " + gelesen->Profil;
  return ergebnis(name, art, label, 12, std::move(fehler), std::move(warnungen));
}

void vermerken(store::Abfrager& db, zeit::Zeitpunkt jetzt, const std::string& aktion, JsonSortiert details) {
  protokoll::Eintrag e;
  e.Aktion = aktion;
  e.Objekt = "system";
  e.Ergebnis = "ok";
  e.Details = std::move(details);
  (void)protokoll::Schreiben(db, jetzt, std::move(e));
}

// The keys sha256, status and codes are read back by the SQL of exercise 10, so renaming one here
// would leave its sub-goals open. Messages without a code are left out, and a code that occurs
// twice is listed twice.
void PruefungVermerken(store::Abfrager& db, zeit::Zeitpunkt jetzt, const pruefbericht::Bericht& b) {
  JsonSortiert codes = JsonSortiert::array();
  for (const auto& p : b.Fehler)
    if (!p.Code.empty()) codes.push_back(p.Code);
  vermerken(db, jetzt, "datei_geprueft",
            JsonSortiert{{"datei", b.Datei}, {"sha256", b.SHA256}, {"status", b.Status}, {"codes", std::move(codes)}});
}

}  // namespace zelto::uebung
