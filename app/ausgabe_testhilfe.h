#pragma once
// A released "beide" case for the tests of the output methods and of the
// checks that follow a first output.
#include "app/testhilfe.h"
#include "internal/erkennung/erkennung.h"
#include "internal/partner/partner.h"
#include "internal/pdfwerk/testpdf.h"

namespace zelto::app::test {

inline rechnung::Daten daten() {
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-007";
  d.datum = "2026-03-01";
  d.leistungsdatum = "2026-02-27";
  d.verkaeufer = {.name = "Zelto Werkstatt GmbH", .strasse = "Ringstraße 1", .plz = "50667", .ort = "Köln",
                  .land = "DE", .ustIdNr = "DE123456789", .email = "info@zelto.example", .telefon = "0221 123456",
                  .ansprechpartner = "Erika Muster"};
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München", .land = "DE",
               .email = "einkauf@kunde.example"};
  d.kaeuferreferenz = "Kostenstelle 12";
  d.positionen = {{.nr = "1", .beschreibung = "Beratung", .menge = "2", .einheit = "Std", .einzelpreis = "50",
                   .steuersatz = "19", .kategorie = "S", .netto = "100.00"}};
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "100.00", .betrag = "19.00"}};
  d.summen = {.positionen = "100.00", .netto = "100.00", .steuer = "19.00", .brutto = "119.00",
              .zahlbetrag = "119.00"};
  d.zahlung.iban = "DE89370400440532013000";
  d.zahlung.faellig = "2026-03-31";
  return d;
}

class AusgabeAppTest : public AppFixture {
 protected:
  // A released "beide" case with a fit one-page original.
  int64_t freigegeben(App& app) {
    auto s = app.stand();
    fs::path p = t.pfad / "ein" / "Beleg.pdf";
    schreiben(p, pdfwerk::test::EineSeite({}));
    auto imp = s->vorgang->Importieren(p.string());
    EXPECT_TRUE(imp) << imp.error().Text();
    int64_t id = imp->vorgang.ID;
    erkennung::Ergebnis e;
    e.daten = daten();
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
        id, l->letzteId, *rechnung::DatenText(daten())));
    partner::Daten k;
    k.Name = "Kunde AG";
    k.IstDebitor = true;
    k.Email = "einkauf@kunde.example";
    auto g = s->partner->Anlegen(std::move(k), "manuell");
    EXPECT_TRUE(g && g->Ok());
    EXPECT_TRUE(s->vorgang->Zuordnen(id, imp->vorgang.Version, "ausgang", g->partner.ID, "debitor", ""));
    auto f = s->vorgang->Freigeben(id, 1, "beide", "en16931", {});
    EXPECT_TRUE(f) << f.error().Text();
    return id;
  }
};

}  // namespace zelto::app::test
