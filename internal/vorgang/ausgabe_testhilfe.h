/*
 * Builds sample invoice data, a JPEG, a page model and one-page PDFs in memory and turns such a
 * PDF into a released case. `freigegeben` is the main path: the PDF goes into the test folder and
 * through the import, the recognition and draft rows are written straight into the database, then
 * a new partner, the assignment and the release go through the services. The order matters, since
 * later steps use the case id and version, the recognition id and the partner id that earlier ones
 * return.
 */
#pragma once
// For tests of the output and of everything after it: released cases of a
// real store with small generated originals, made as the user would (import,
// draft, assignment, release with the warnings confirmed).
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "internal/erkennung/erkennung.h"
#include "internal/exml/lesen.h"
#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/exml/baum.h"
#include "internal/partner/partner.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/testhilfe.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang::test {

namespace fs = std::filesystem;

// The amounts hang together: 2 hours at 50 give 100.00 net, 19 % of that is 19.00 tax, and the sum
// 119.00 is both gross and payable. A change to one has to be carried through position, tax line
// and totals.
inline rechnung::Daten basis() {
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-001";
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

// Both sizes must be at least 1: libjpeg's default error handler ends the process instead of
// returning.
inline std::string jpeg(int breite = 40, int hoehe = 56) {
  jpeg_compress_struct info{};
  jpeg_error_mgr fehler{};
  info.err = jpeg_std_error(&fehler);
  jpeg_create_compress(&info);
  // A null buffer of size 0 makes jpeg_mem_dest allocate one itself and grow it as needed.
  unsigned char* puffer = nullptr;
  unsigned long groesse = 0;
  jpeg_mem_dest(&info, &puffer, &groesse);
  info.image_width = breite;
  info.image_height = hoehe;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // The defaults are derived from in_color_space, so that has to be set before.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> zeile(breite);
  while (info.next_scanline < info.image_height) {
    // Values wrap at 256: x = 10 in row 5 gives 35, x = 100 in row 0 gives 300 and so 44.
    for (int x = 0; x < breite; ++x) zeile[x] = static_cast<unsigned char>(x * 3 + info.next_scanline);
    unsigned char* z = zeile.data();
    jpeg_write_scanlines(&info, &z, 1);
  }
  jpeg_finish_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress; the bytes are copied before the
  // buffer is freed.
  std::string aus(reinterpret_cast<char*>(puffer), groesse);
  jpeg_destroy_compress(&info);
  // jpeg_destroy_compress does not release the output buffer; that is left to the caller.
  std::free(puffer);
  return aus;
}

// Stored as the raw data of each case made here, whatever its PDF holds. One attachment has only
// blanks as its XML, the other an umlaut and a final line break.
inline const std::string kPageModell =
    R"({"seiten":[{"nr":1,"breite":595,"hoehe":842,"quelle":"text","zeilen":[{"y":100,"h":12,)"
    R"("teile":[{"x":50,"b":120,"text":"Rechnung R-2026-001"}]}]}],)"
    R"("anhaenge":[{"name":"factur-x.xml","xml":"  "},{"name":"zugferd.xml","xml":"<x>ü</x>\n"}]})";

class AusgabeTest : public DienstTest {
 protected:
  void SetUp() override {
    DienstTest::SetUp();
    // An ASSERT in the base SetUp leaves only that function, so without this check `st` would be
    // used after a failed setup.
    if (HasFatalFailure()) return;
    register_.DB = st->DB;
  }

  // A released case of direction `richtung` whose original is `pdf`.
  Vorgang freigegeben(const std::string& pdf, const std::string& art, const std::string& richtung = "ausgang",
                      const std::string& quelle = "text", const rechnung::Daten& daten = basis(),
                      const std::string& profil = "en16931", bool pflicht = true) {
    fs::path p = ordner.pfad / "ein" / ("Original-" + std::to_string(++n) + ".pdf");
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // import reads it.
    std::ofstream(p, std::ios::binary) << pdf;
    auto r = dienst.Importieren(p.string());
    EXPECT_TRUE(r) << r.error().Text();
    int64_t id = r->vorgang.ID;
    auto text = rechnung::DatenText(daten);
    erkennung::Ergebnis e;
    e.daten = daten;
    e.quelle = quelle;
    e.version = "1";
    if (quelle == "xml") e.xmlName = "zugferd.xml";
    auto l = st->DB->Exec(
        "INSERT INTO erkennung (vorgang_id, zeitpunkt, quelle, regelversion, programmversion, rohdaten, ergebnis) "
        "VALUES (?, ?, ?, '1', 'test', ?, ?)",
        id, "2026-10-07T19:00:00+02:00", quelle, kPageModell, *JsonText(erkennung::ErgebnisJson(e)));
    EXPECT_TRUE(l) << l.error().Text();
    EXPECT_TRUE(st->DB->Exec(
        "INSERT INTO entwurf (vorgang_id, erkennung_id, daten, felder, geaendert) VALUES (?, ?, ?, '{}', ?)", id,
        l->letzteId, *text, "2026-10-07T19:00:00+02:00"));
    partner::Daten k;
    k.Name = daten.kaeufer.name;
    // The direction decides the partner's role: "eingang" makes a creditor, any other value a
    // debtor. The assignment below has to name the same role.
    bool eingang = richtung == "eingang";
    (eingang ? k.IstKreditor : k.IstDebitor) = true;
    k.Email = "einkauf@kunde.example";
    auto g = register_.Anlegen(std::move(k), "manuell");
    EXPECT_TRUE(g && g->Ok());
    auto z = dienst.Zuordnen(id, r->vorgang.Version, richtung, g->partner.ID, eingang ? "kreditor" : "debitor", "");
    EXPECT_TRUE(z) << z.error().Text();
    // The warnings of the check are confirmed, as the user would.
    std::vector<std::string> warnungen;
    if (auto pr = dienst.FreigabePruefen(id, art, profil))
      for (const auto& b : pr->Befunde)
        if (b.stufe == "warnung") warnungen.push_back(b.code);
    auto f = dienst.Freigeben(id, 1, art, profil, warnungen);
    // With `pflicht` false a refused release is no test failure, and the caller gets the case back
    // unreleased. Otherwise the check runs again to put its findings into the message.
    if (!f && pflicht) {
      auto pr = dienst.FreigabePruefen(id, art, profil);
      ADD_FAILURE() << f.error().Text() << " " << (pr ? ZuJson(*pr).dump() : pr.error().Text());
    }
    return *dienst.Laden(id);
  }

  int64_t anzahl(const std::string& sql) { return (*st->DB->QueryRow(sql))->Ganz(0); }
  std::vector<protokoll::Eintrag> eintraege(const std::string& aktion) {
    std::vector<protokoll::Eintrag> aus;
    auto liste = protokoll::Liste(*st->DB, "vorgang", 0, 0, 0);
    for (auto& e : *liste)
      if (e.Aktion == aktion) aus.push_back(e);
    return aus;
  }

  int n = 0;
  partner::Dienst register_;
};

// Fit originals differ in a comment of their content, so that every case
// gets its own.
inline std::string fit(int n = 0) {
  // The page shows one filled blue rectangle; `%` starts a PDF comment up to the line break, so
  // the number changes the bytes but not the picture.
  return pdfwerk::test::EineSeite({.inhalt = "0 0 1 rg 100 100 200 150 re f\n% " + std::to_string(n) + "\n"});
}
inline std::string unfit() { return pdfwerk::test::EineSeite({.katalogZusatz = "/Names << /JavaScript << /Names [] >> >>"}); }

}  // namespace zelto::vorgang::test
