#pragma once
// Shared by the tests of the output and copy methods and of the checks that
// follow a first output: a released outgoing case ("beide") with a fit
// one-page original, ready to be output.
#include "app/testhilfe.h"
#include "internal/erkennung/erkennung.h"
#include "internal/partner/partner.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/vorgang/ausgabe_testhilfe.h"

namespace zelto::app::test {

// The invoice of the case-service tests under a number of its own.
inline rechnung::Daten daten() {
  rechnung::Daten d = vorgang::test::basis();
  d.nummer = "R-2026-007";
  return d;
}

// A send order over every attachment the dispatch draft proposes, with the
// hints it asks to confirm confirmed.
inline Json versandAuftrag(const Json& vorschlag, const std::string& an) {
  Json ids = Json::array(), codes = Json::array();
  for (const auto& a : vorschlag["anlagen"]) ids.push_back(a["ausgabeId"]);
  for (const auto& h : vorschlag["hinweise"])
    if (h["bestaetigen"] == true) codes.push_back(h["code"]);
  return Json{{"an", {an}}, {"betreff", "R"}, {"text", "T"}, {"ausgabeIds", ids}, {"bestaetigt", codes}};
}

class AusgabeAppTest : public AppFixture {
 protected:
  // A released "beide" case with a fit one-page original; another number
  // gives another original and invoice.
  int64_t freigegeben(App& app, const std::string& nummer = "R-2026-007") {
    auto s = app.stand();
    const bool erste = nummer == "R-2026-007";
    fs::path p = t.pfad / "ein" / (erste ? std::string("Beleg.pdf") : "Beleg-" + nummer + ".pdf");
    pdfwerk::test::Seite seite;
    if (!erste) seite.inhalt += "% " + nummer + "\n";
    schreiben(p, pdfwerk::test::EineSeite(seite));
    auto imp = s->vorgang->Importieren(p.string());
    EXPECT_TRUE(imp) << imp.error().Text();
    int64_t id = imp->vorgang.ID;
    rechnung::Daten rechnungsdaten = daten();
    rechnungsdaten.nummer = nummer;
    erkennung::Ergebnis e;
    e.daten = rechnungsdaten;
    e.quelle = "text";
    e.version = "1";
    auto l = s->db->DB->Exec(
        "INSERT INTO erkennung (vorgang_id, zeitpunkt, quelle, regelversion, programmversion, rohdaten, ergebnis) "
        "VALUES (?, '2026-10-07T19:00:00+02:00', 'text', '1', 'test', '{\"seiten\":[],\"anhaenge\":[]}', ?)",
        id, *JsonText(erkennung::ErgebnisJson(e)));
    EXPECT_TRUE(l) << l.error().Text();
    EXPECT_TRUE(s->db->DB->Exec(
        "INSERT INTO entwurf (vorgang_id, erkennung_id, daten, felder, geaendert) VALUES (?, ?, ?, '{}', "
        "'2026-10-07T19:00:00+02:00')",
        id, l->letzteId, *rechnung::DatenText(rechnungsdaten)));
    partner::Daten k;
    k.Name = "Kunde AG";
    k.IstDebitor = true;
    k.Email = "einkauf@kunde.example";
    auto g = s->partner->Anlegen(std::move(k), "manuell");
    EXPECT_TRUE(g && g->Ok());
    EXPECT_TRUE(s->vorgang->Zuordnen(id, imp->vorgang.Version, "ausgang", g->partner.ID, "debitor", ""));
    // Whatever the release asks to confirm is confirmed (a test's own company
    // other than the invoice's seller makes the direction doubtful).
    std::vector<std::string> bestaetigt;
    if (auto p = s->vorgang->FreigabePruefen(id, "beide", "en16931"))
      for (const auto& b : p->Befunde)
        if (b.stufe == rechnung::StufeWarnung) bestaetigt.push_back(b.code);
    auto f = s->vorgang->Freigeben(id, 1, "beide", "en16931", bestaetigt);
    EXPECT_TRUE(f) << f.error().Text();
    return id;
  }
};

}  // namespace zelto::app::test
