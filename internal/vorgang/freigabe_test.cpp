/*
 * Exercises the release of a case on two levels. The rule functions are called directly on
 * in-memory data; the fixture tests drive import, draft, assignment, check, release and revocation
 * against a real database. They mostly start from one consistent invoice and spoil a single value,
 * so a finding can be traced to that change. Order matters: the draft row has to exist and the
 * direction has to be set before a check offers any output kinds. Results are read back through
 * the service, the journal, the template list or plain SQL. The last test recomputes the checksum
 * with shell tools from the stored columns.
 */
#include "internal/vorgang/freigabe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "internal/einstellung/einstellung.h"
#include "internal/erkennung/erkennung.h"
#include "internal/partner/partner.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/pruefung.h"
#include "internal/rechnung/text.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/vorgang.h"
#include "internal/vorlage/vorlage.h"
#include "internal/vorgang/testhilfe.h"

namespace zelto::vorgang {
namespace {

namespace fs = std::filesystem;

// A complete outgoing invoice that meets the prerequisites of both profiles.
rechnung::Daten basis() {
  // The tests rely on these values being free of errors: a test that expects exactly one finding,
  // or none, breaks as soon as a value here raises another.
  rechnung::Daten d;
  d.dokumentart = "rechnung";
  d.nummer = "R-2026-001";
  d.datum = "2026-03-01";
  d.leistungsdatum = "2026-02-27";
  // Name, VAT ID and postcode equal those of the own company in ZweifelAnArtRichtungUndParteien,
  // so the unchanged invoice reads as issued by us.
  d.verkaeufer = {.name = "Zelto Werkstatt GmbH", .strasse = "Ringstraße 1", .plz = "50667", .ort = "Köln",
                  .land = "DE", .ustIdNr = "DE123456789", .email = "info@zelto.example", .telefon = "0221 123456",
                  .ansprechpartner = "Erika Muster"};
  d.kaeufer = {.name = "Kunde AG", .strasse = "Nebenweg 2", .plz = "80331", .ort = "München", .land = "DE",
               .email = "einkauf@kunde.example"};
  d.kaeuferreferenz = "Kostenstelle 12";
  // The amounts must agree with each other: 2 × 50 gives 100.00, 1 × 50 gives 50.00, together
  // 150.00; 19 % of that is 28.50, and the gross total is 178.50. Changing one of them means
  // changing the tax line and the totals too, or the plausibility check reports an error in nearly
  // every test.
  d.positionen = {
      {.nr = "1", .beschreibung = "Beratung", .menge = "2", .einheit = "Std", .einzelpreis = "50",
       .steuersatz = "19", .kategorie = "S", .netto = "100.00"},
      {.nr = "2", .beschreibung = "Material", .menge = "1", .einheit = "Stk", .einzelpreis = "50",
       .steuersatz = "19", .kategorie = "S", .netto = "50.00"},
  };
  d.steuern = {{.kategorie = "S", .satz = "19", .basis = "150.00", .betrag = "28.50"}};
  d.summen = {.positionen = "150.00", .netto = "150.00", .steuer = "28.50", .brutto = "178.50",
              .zahlbetrag = "178.50"};
  d.zahlung.iban = "DE89370400440532013000";
  d.zahlung.faellig = "2026-03-31";
  return d;
}

// Adds the partner register and the helpers that build a case step by step: vorgang imports a
// file, entwurf writes the draft, and ausgang does both and assigns a new customer. Register and
// service work on the same database, so a partner created here can be assigned there at once.
class FreigabeTest : public test::DienstTest {
 protected:
  // A fatal assertion in the base class leaves only its own function. Without the check for it,
  // the next line would go on with a fixture that is not fully set up.
  void SetUp() override {
    DienstTest::SetUp();
    if (HasFatalFailure()) return;
    register_.DB = st->DB;
  }

  // The argument becomes both the file name and part of the content, so different arguments give
  // files that differ in name and in bytes. A test that needs several cases passes a different
  // word for each.
  Vorgang vorgang(const std::string& inhalt = "A") {
    fs::path p = ordner.pfad / "ein" / (inhalt + ".pdf");
    fs::create_directories(p.parent_path());
    // The stream is a temporary and is closed at the end of this statement, so the whole content
    // is on disk before the import reads the file.
    std::ofstream(p, std::ios::binary) << "%PDF-1.7\n" << inhalt << "\n%%EOF\n";
    auto r = dienst.Importieren(p.string());
    EXPECT_TRUE(r) << r.error().Text();
    return r->vorgang;
  }

  // A draft (version 1); with `erkannt`, the recognition run it came from,
  // read from source `quelle`.
  void entwurf(int64_t id, const rechnung::Daten& d, const rechnung::Feldstatusse& felder = {},
               const std::optional<rechnung::Daten>& erkannt = std::nullopt, const std::string& quelle = "text",
               const std::string& xmlName = "") {
    // ASSERT macros need a function returning void. A failure here ends only this helper, and the
    // calling test carries on without a draft.
    auto text = rechnung::DatenText(d);
    ASSERT_TRUE(text);
    auto f = JsonText(rechnung::ZuJson(felder));
    // Stays empty unless a recognition result is given; the draft then refers to no run, and there
    // is nothing to compare its fields with.
    std::optional<int64_t> lauf;
    if (erkannt) {
      erkennung::Ergebnis e;
      e.daten = *erkannt;
      e.quelle = quelle;
      e.version = "1";
      e.xmlName = xmlName;
      auto et = JsonText(erkennung::ErgebnisJson(e));
      // The run is inserted directly instead of recognising the file. The "kopf" value in the raw
      // data reappears in VorlageLerntNurAusTexterkennung as an identifier of the learned
      // template, so both places must change together.
      auto l = st->DB->Exec(
          "INSERT INTO erkennung (vorgang_id, zeitpunkt, quelle, regelversion, programmversion, rohdaten, ergebnis) "
          "VALUES (?, ?, ?, '1', 'test', ?, ?)",
          id, "2026-10-07T19:00:00+02:00", quelle, R"({"seiten":[],"anhaenge":[],"kopf":"00ff00ff00ff00ff"})", *et);
      ASSERT_TRUE(l) << l.error().Text();
      lauf = l->letzteId;
    }
    // The statement names no version, so the draft starts at the table's default; this is the 1
    // that the tests hand to Freigeben.
    ASSERT_TRUE(st->DB->Exec(
        "INSERT INTO entwurf (vorgang_id, erkennung_id, daten, felder, geaendert) VALUES (?, ?, ?, ?, ?)", id, lauf,
        *text, *f, "2026-10-07T19:00:00+02:00"));
  }

  // An outgoing case with a customer assigned and the draft given.
  Vorgang ausgang(const rechnung::Daten& d, const std::string& inhalt = "A") {
    Vorgang v = vorgang(inhalt);
    entwurf(v.ID, d);
    partner::Daten k;
    k.Name = "Kunde AG";
    k.IstDebitor = true;
    k.Email = "einkauf@kunde.example";
    auto g = register_.Anlegen(std::move(k), "manuell");
    EXPECT_TRUE(g && g->Ok());
    // The version from the import goes in, and the returned case carries the state after the
    // assignment. Callers must compare with that one: FreigebenAufhebenFreigeben expects the
    // release to add exactly one to it.
    auto z = dienst.Zuordnen(v.ID, v.Version, "ausgang", g->partner.ID, "debitor", "");
    EXPECT_TRUE(z) << z.error().Text();
    return *z;
  }

  // Collects the journal entries of one action across all cases in the database, so a test with
  // several cases has to count from a starting value or look at the case id. If the journal can't
  // be read, the failure is recorded and an empty list returned.
  std::vector<protokoll::Eintrag> eintraege(const std::string& aktion) {
    std::vector<protokoll::Eintrag> aus;
    auto liste = protokoll::Liste(*st->DB, "vorgang", 0, 0, 0);
    EXPECT_TRUE(liste);
    if (!liste) return aus;
    for (auto& e : *liste)
      if (e.Aktion == aktion) aus.push_back(e);
    return aus;
  }
  // Reads the first column of the first row without testing the result, so it is meant for queries
  // that always yield a row, such as a count.
  int64_t anzahl(const std::string& sql) { return (*st->DB->QueryRow(sql))->Ganz(0); }

  // The underscore can't go, because register is a reserved word in C++.
  partner::Dienst register_;
};

// ------------------------------------------------------------ rules

TEST(Freigaberegeln, ArtenProfileUndNamen) {
  rechnung::Daten d = basis();
  // The flag for an embedded original is set, yet an outgoing invoice isn't offered original_xml:
  // that kind depends on the direction as well as the flag.
  EXPECT_EQ(artenFuer("ausgang", true), (std::vector<std::string>{"zugferd", "xml", "beide"}));
  EXPECT_EQ(artenFuer("eingang", true), (std::vector<std::string>{"original_xml", "kopie"}));
  EXPECT_EQ(artenFuer("eingang", false), (std::vector<std::string>{"kopie"}));
  EXPECT_TRUE(artenFuer("offen", true).empty());

  // Turns profiles into their text form, so a failed comparison prints readable names.
  auto texte = [](const std::vector<erzeugung::Profil>& l) {
    std::vector<std::string> t;
    for (const auto& p : l) t.push_back(p.Text());
    return t;
  };
  using V = std::vector<std::string>;
  // "beide" stands for the hybrid PDF in the chosen profile plus an XRechnung file. With EN 16931
  // chosen that gives two profiles; with XRechnung chosen both outputs share one, and the list
  // must hold it once.
  EXPECT_EQ(texte(profileFuer("beide", erzeugung::ProfilEN16931, d)), (V{"en16931", "xrechnung"}));
  EXPECT_EQ(texte(profileFuer("beide", erzeugung::ProfilXRechnung, d)), (V{"xrechnung"}));
  EXPECT_EQ(texte(profileFuer("zugferd", erzeugung::ProfilEN16931, d)), (V{"en16931"}));
  EXPECT_EQ(texte(profileFuer("xml", erzeugung::ProfilEN16931, d)), (V{"xrechnung"}));
  // A copy ignores the chosen profile and stays with EN 16931, while original_xml in the line
  // after yields no profile at all because nothing is generated for it.
  EXPECT_EQ(texte(profileFuer("kopie", erzeugung::ProfilXRechnung, d)), (V{"en16931"}));
  EXPECT_TRUE(profileFuer("original_xml", erzeugung::ProfilEN16931, d).empty());

  EXPECT_EQ(profilname("beide", erzeugung::ProfilEN16931, d),
            "ZUGFeRD, Profil EN 16931 (Comfort) und XRechnung 3.0 (CII)");
  rechnung::Daten oeffentlich = d;
  // The public-sector flag overrides the chosen EN 16931. For "beide" the two profiles then
  // coincide, and the list shrinks from two entries to one.
  oeffentlich.oeffentlich = true;
  EXPECT_EQ(profilname("zugferd", erzeugung::ProfilEN16931, oeffentlich), "ZUGFeRD, Profil XRECHNUNG");
  EXPECT_EQ(texte(profileFuer("beide", erzeugung::ProfilEN16931, oeffentlich)), (V{"xrechnung"}));
}

TEST(Freigaberegeln, OffeneKritischeUndWarnungen) {
  rechnung::Feldstatusse f;
  f["nummer"] = {.guete = "unsicher"};
  f["datum"] = {.guete = "sicher"};
  f["summen.brutto"] = {.guete = "wahrscheinlich", .bestaetigt = true};
  f["steuern.0"] = {.guete = "fehlt"};
  f["steuern."] = {.guete = "fehlt"};
  f["kaeufer.anschrift"] = {.guete = "unsicher"};
  // Two of the six keys remain. "datum" is sure, "summen.brutto" is only probable but confirmed,
  // "steuern." lacks the index that makes "steuern.0" a tax line, and "kaeufer.anschrift" is
  // uncertain but not critical.
  EXPECT_EQ(offeneKritische(f), (std::vector<std::string>{"nummer", "steuern.0"}));

  std::vector<rechnung::Befund> b = {{.code = "w2", .stufe = "warnung"},
                                     {.code = "f", .stufe = "fehler"},
                                     {.code = "w1", .stufe = "warnung"},
                                     {.code = "w2", .stufe = "warnung"}};
  // The error is dropped, the repeated w2 appears once, and w1 comes first although it was found
  // later. A confirmation therefore needs each code only once.
  EXPECT_EQ(warnungen(b), (std::vector<std::string>{"w1", "w2"}));
}

// What is in doubt about the document as a whole is on the list to confirm,
// each with its reason: the kind, a positive correction that nobody said
// raises the claim, a direction the document does not bear out, a party
// read only probably. What is sure, confirmed or typed is not.
TEST(Freigaberegeln, ZweifelAnArtRichtungUndParteien) {
  einstellung::Firma firma;
  firma.Name = "Zelto Werkstatt GmbH";
  firma.UStIdNr = "DE123456789";
  firma.PLZ = "50667";
  const rechnung::Feldstatus wahrscheinlich{.guete = "wahrscheinlich", .quelle = "text",
                                            .hinweis = "Gutschrift ohne Hinweis auf eine Abrechnung"};
  // One row of the table: setzen spoils a fresh invoice and its field statuses, codes is the
  // complete expected list in order, and textTeil is searched only in the first finding. An empty
  // textTeil skips the text check.
  struct Fall {
    const char* name;
    std::string richtung;
    std::function<void(rechnung::Daten&, rechnung::Feldstatusse&)> setzen;
    std::vector<std::string> codes;
    std::string textTeil;
  };
  const std::vector<Fall> faelle = {
      {"sicher und passend", "ausgang", [](auto&, auto&) {}, {}, ""},
      {"Belegart wahrscheinlich", "ausgang", [&](auto&, auto& f) { f["dokumentart"] = wahrscheinlich; },
       {"zweifel_belegart"},
       "Belegart „Rechnung“ ist nicht sicher erkannt: Gutschrift ohne Hinweis auf eine Abrechnung."},
      {"Belegart bestätigt", "ausgang",
       [&](auto&, auto& f) {
         // Same status as in the case before except for the confirmation, so this flag alone makes
         // the doubt disappear.
         f["dokumentart"] = wahrscheinlich;
         f["dokumentart"].bestaetigt = true;
       },
       {}, ""},
      {"Belegart getippt", "ausgang", [](auto&, auto& f) { f["dokumentart"] = {.guete = "unsicher", .quelle = "manuell"}; },
       {}, ""},
      {"positive Korrektur ohne Angabe", "ausgang", [](auto& d, auto&) { d.dokumentart = "korrektur"; },
       {"korrektur_gutschrift"}, "wird als Gutschrift (381) ausgestellt"},
      {"positive Korrektur nach oben", "ausgang",
       [](auto& d, auto&) {
         d.dokumentart = "korrektur";
         // Type code 384 marks a corrected invoice and states that the claim goes up. Without it,
         // the positive correction in the case before would be issued as a credit note (381),
         // which has to be confirmed.
         d.typcode = "384";
       },
       {}, ""},
      {"Beleg an uns, als Ausgang zugeordnet", "ausgang", [](auto& d, auto&) { std::swap(d.verkaeufer, d.kaeufer); },
       {"zweifel_richtung"}, "Der Beleg spricht für eine Eingangsrechnung, der Vorgang ist als Ausgangsrechnung"},
      // A self-billed credit note whose seller is the own company was issued
      // by the customer: received, not issued.
      {"Selbstabrechnung des Kunden als Ausgang zugeordnet", "ausgang",
       [](auto& d, auto&) { d.dokumentart = "gutschrift"; },
       {"zweifel_richtung"}, "Der Beleg spricht für eine Eingangsrechnung"},
      {"Selbstabrechnung des Kunden als Eingang", "eingang", [](auto& d, auto&) { d.dokumentart = "gutschrift"; }, {},
       ""},
      {"Selbstabrechnung, von uns ausgestellt", "ausgang",
       [](auto& d, auto&) {
         d.dokumentart = "gutschrift";
         // In self-billing the buyer issues the document. After the swap the own company is the
         // buyer, so "ausgang" fits and no doubt arises.
         std::swap(d.verkaeufer, d.kaeufer);
       },
       {}, ""},
      {"niemand als eigenes Unternehmen", "ausgang", [](auto& d, auto&) { d.verkaeufer = {.name = "Fremd AG"}; },
       {"zweifel_richtung"}, "ist am Beleg nicht zu erkennen"},
      {"Käufer wahrscheinlich mit Grund", "ausgang",
       [&](auto&, auto& f) {
         f["kaeufer.name"] = wahrscheinlich;
         // This hint ends with a full stop, the one in the shared status does not. The expected
         // texts show one full stop after the hint in both cases, so the finding adds it only
         // where it is absent.
         f["kaeufer.name"].hinweis = "Wer die Gutschrift ausstellt, hängt von der Belegart ab – bitte prüfen.";
       },
       {"zweifel_kaeufer"},
       "Als Käufer ist „Kunde AG“ nur wahrscheinlich erkannt: Wer die Gutschrift ausstellt, hängt von der Belegart ab "
       "– bitte prüfen. Bitte prüfen und bestätigen."},
      {"Verkäufer aus den Stammdaten", "ausgang",
       [&](auto&, auto& f) { f["verkaeufer.name"] = {.guete = "wahrscheinlich", .quelle = "stammdaten", .hinweis = "x"}; },
       {}, ""},
  };
  for (const auto& f : faelle) {
    // Data and statuses are built anew for each row, because setzen changes them in place.
    rechnung::Daten d = basis();
    rechnung::Feldstatusse felder;
    f.setzen(d, felder);
    auto z = zweifel(f.richtung, d, felder, firma);
    std::vector<std::string> codes;
    for (const auto& b : z) {
      codes.push_back(b.code);
      // The level matters: a warning can be confirmed at release, whereas an error would block it
      // for good.
      EXPECT_EQ(b.stufe, "warnung") << f.name;
    }
    // Compares the whole list, so an additional doubt fails the case just as a missing one does.
    EXPECT_EQ(codes, f.codes) << f.name;
    if (!f.textTeil.empty() && !z.empty()) {
      EXPECT_NE(z[0].text.find(f.textTeil), std::string::npos) << z[0].text;
    }
  }
  // Without the own company's data nothing can be said about the direction.
  rechnung::Daten d = basis();
  // With the company data from above, this swap raises zweifel_richtung; with an empty company the
  // same document must raise nothing.
  std::swap(d.verkaeufer, d.kaeufer);
  EXPECT_TRUE(zweifel("ausgang", d, {}, einstellung::Firma{}).empty());
}

// ------------------------------------------------------------ the check

TEST_F(FreigabeTest, PruefungNachRichtung) {
  // Direction still open: no kinds, no labels, the direction sentence.
  Vorgang offen = vorgang("offen");
  entwurf(offen.ID, basis());
  auto p = dienst.FreigabePruefen(offen.ID, "", "");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_TRUE(p->Arten.empty());
  EXPECT_TRUE(p->Profile.empty());
  EXPECT_EQ(p->Ausgabeart, "");
  // The draft itself is complete, so only the two gaps of the case remain, direction first and
  // partner second.
  EXPECT_EQ(p->Fehlt, (std::vector<std::string>{"Rechnungsrichtung festlegen (Ausgangs- oder Eingangsrechnung).",
                                                 "Geschäftspartner zuordnen."}));
  EXPECT_FALSE(p->Kann);
  Json j = ZuJson(*p);
  for (const char* liste : {"arten", "befunde", "offen", "hinweise"}) EXPECT_TRUE(j[liste].is_array()) << liste;
  // The labels are a list of pairs in C++ to keep the offer order, but go out as a JSON object
  // keyed by kind, even when there are none.
  EXPECT_TRUE(j["profile"].is_object());

  // Outgoing with an empty kind: the setting's default kind and profile.
  Vorgang a = ausgang(basis(), "aus");
  p = dienst.FreigabePruefen(a.ID, "", "");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_EQ(p->Ausgabeart, "zugferd");
  EXPECT_EQ(p->ZUGFeRDProfil, "xrechnung");
  EXPECT_TRUE(p->Fehlt.empty());
  EXPECT_TRUE(p->Kann) << ZuJson(*p).dump();
  // This is the version of the draft, not of the case. The assignment has changed the case by now,
  // but the draft still stands at 1, and Freigeben expects this number back.
  EXPECT_EQ(p->Version, 1);

  // Incoming whose run read an embedded e-invoice.
  Vorgang e = vorgang("ein");
  entwurf(e.ID, basis(), {}, basis(), "xml", "factur-x.xml");
  ASSERT_TRUE(dienst.Zuordnen(e.ID, e.Version, "eingang", 0, "", ""));
  p = dienst.FreigabePruefen(e.ID, "", "");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_TRUE(p->OriginalXML);
  // An empty kind resolves to the original XML here, not to the "zugferd" that the outgoing case
  // above received from the setting, since that kind doesn't fit an incoming invoice.
  EXPECT_EQ(p->Ausgabeart, "original_xml");
  EXPECT_EQ(p->Arten, (std::vector<std::string>{"original_xml", "kopie"}));
  p = dienst.FreigabePruefen(e.ID, "zugferd", "");
  ASSERT_TRUE(p);
  // An unsuitable kind that was asked for explicitly is reported, not silently replaced by a
  // suitable one. The sentence is looked for at the end because other gaps may stand before it.
  EXPECT_EQ(p->Fehlt.back(), "Die gewählte Ausgabeart passt nicht zur Rechnungsrichtung.");

  // The supplier's own XML needs no prerequisites and no trial generation,
  // but the draft's own errors still block it.
  rechnung::Daten falsch = basis();
  // Net 150.00 plus tax 28.50 would give 178.50, so this total is an error of the draft itself.
  // The buyer reference is cleared as well, which would be a missing prerequisite if the XRechnung
  // profile were checked.
  falsch.summen.brutto = "999.00";
  falsch.kaeuferreferenz.clear();
  Vorgang o = vorgang("orig");
  entwurf(o.ID, falsch, {}, falsch, "xml", "factur-x.xml");
  ASSERT_TRUE(dienst.Zuordnen(o.ID, o.Version, "eingang", 0, "", ""));
  p = dienst.FreigabePruefen(o.ID, "original_xml", "xrechnung");
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->Kann);
  auto pruefung = rechnung::Pruefen(falsch);
  // Keeps the comparison after it from passing merely because both lists are empty.
  ASSERT_FALSE(pruefung.empty());
  // Equality with the bare plausibility check shows that neither profile prerequisites nor a trial
  // generation have added a finding.
  EXPECT_EQ(p->Befunde, pruefung);
}

// An invoice number or partner name of which the file-name rule keeps
// nothing could never be output ("Rechnungsnummer fehlt" at the output):
// the release refuses it with a finding.
TEST_F(FreigabeTest, NummerOderPartnerOhneDateinamenWirdNichtFreigegeben) {
  // The invoice numbers under test can't serve as file names, so the imported files are told apart
  // by a counter: N0, N1, N2.
  int nr = 0;
  for (const char* nummer : {".", "..", " -_. / "}) {
    SCOPED_TRACE(nummer);
    rechnung::Daten d = basis();
    d.nummer = nummer;
    Vorgang v = ausgang(d, "N" + std::to_string(nr++));
    auto p = dienst.FreigabePruefen(v.ID, "xml", "");
    ASSERT_TRUE(p) << p.error().Text();
    EXPECT_FALSE(p->Kann);
    // Searched by code because other findings may be in the list, and their order is not what is
    // tested here.
    auto b = std::find_if(p->Befunde.begin(), p->Befunde.end(),
                          [](const rechnung::Befund& x) { return x.code == "dateiname_nummer"; });
    ASSERT_NE(b, p->Befunde.end()) << ZuJson(*p).dump();
    EXPECT_EQ(b->stufe, rechnung::StufeFehler);
    EXPECT_EQ(b->felder, std::vector<std::string>{"nummer"});
    // The message quotes the number as Trimmen returns it, not as it stands in the draft.
    EXPECT_EQ(b->text, "Die Rechnungsnummer „" + std::string(rechnung::text::Trimmen(nummer)) +
                           "“ besteht nur aus Punkten oder Trennzeichen und ergibt keinen Dateinamen. Bitte die "
                           "Rechnungsnummer berichtigen.");
    // The draft version is the current one, so the refusal comes from the finding. Freigeben runs
    // the check itself and doesn't depend on the caller having looked at it.
    EXPECT_FALSE(dienst.Freigeben(v.ID, p->Version, "xml", "", {}));
  }
  // The partner's name likewise; a proper number passes.
  Vorgang v = ausgang(basis(), "P");
  // The name changes in the partner row after the assignment, while the buyer in the draft remains
  // "Kunde AG". The finding therefore shows that the check reads the assigned partner's current
  // master data.
  ASSERT_TRUE(st->DB->Exec("UPDATE partner SET name = '..' WHERE id = ?", v.PartnerID));
  auto p = dienst.FreigabePruefen(v.ID, "xml", "");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_FALSE(p->Kann);
  std::vector<std::string> codes;
  for (const auto& b : p->Befunde) codes.push_back(b.code);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "dateiname_partner"), codes.end()) << ZuJson(*p).dump();
  EXPECT_EQ(std::find(codes.begin(), codes.end(), "dateiname_nummer"), codes.end());
}

TEST_F(FreigabeTest, LeitwegIDErzwingtXRechnungUndBeideLaeuftEinmal) {
  rechnung::Daten d = basis();
  // The blanks around the routing ID are deliberate input: it must fix the profile all the same.
  d.leitwegId = " 04011000-1234512345-06 ";
  d.kaeuferreferenz.clear();  // the routing id stands in for it
  Vorgang v = ausgang(d);
  auto p = dienst.FreigabePruefen(v.ID, "zugferd", "en16931");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_EQ(p->ZUGFeRDProfil, "xrechnung");
  EXPECT_TRUE(p->ProfilFest);
  ASSERT_EQ(p->Profile.size(), 3u);
  // Index 2 is "beide", the last kind offered. Its label shows the profile that takes effect,
  // XRECHNUNG, although EN 16931 was asked for, and still names both outputs even though they
  // share one profile.
  EXPECT_EQ(p->Profile[2].second, "ZUGFeRD, Profil XRECHNUNG und XRechnung 3.0 (CII)");

  // A prerequisite that fails once for xrechnung is listed once for "beide".
  rechnung::Daten ohne = basis();
  ohne.oeffentlich = true;
  ohne.kaeuferreferenz.clear();
  Vorgang w = ausgang(ohne, "B");
  p = dienst.FreigabePruefen(w.ID, "beide", "en16931");
  ASSERT_TRUE(p) << p.error().Text();
  // The public-sector flag leads to the same profile as a routing ID, but only the ID marks it as
  // fixed.
  EXPECT_FALSE(p->ProfilFest);
  EXPECT_EQ(p->ZUGFeRDProfil, "xrechnung");
  // Counts the findings by text. Both outputs of "beide" use XRechnung here, so checking each
  // output separately would list the missing buyer reference twice.
  std::map<std::string, int> texte;
  for (const auto& b : p->Befunde) ++texte[b.text];
  EXPECT_FALSE(texte.empty());
  for (const auto& [t, n] : texte) EXPECT_EQ(n, 1) << t;
  EXPECT_FALSE(p->Kann);
}

TEST_F(FreigabeTest, FehlerDesEntwurfsUnterdrueckenDieProbeerzeugung) {
  rechnung::Daten d = basis();
  d.summen.brutto = "999.00";  // the totals no longer add up
  Vorgang v = ausgang(d);
  auto p = dienst.FreigabePruefen(v.ID, "xml", "");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_FALSE(p->Kann);
  // An error of the draft has to stop the check before the trial generation, so no mapping error
  // may follow from totals that are already known to be wrong.
  for (const auto& b : p->Befunde) EXPECT_NE(b.code, "abbildung");
  auto f = dienst.Freigeben(v.ID, 1, "xml", "", {});
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "Die Rechnung kann noch nicht freigegeben werden");
}

// ------------------------------------------------------------ release and revocation

TEST_F(FreigabeTest, FreigebenAufhebenFreigeben) {
  Vorgang v = ausgang(basis());
  auto f1 = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", {});
  ASSERT_TRUE(f1) << f1.error().Text();
  EXPECT_EQ(f1->Nr, 1);
  EXPECT_EQ(f1->ZUGFeRDProfil, "en16931");
  // Compares with a new call of the service's clock, which holds only while that clock doesn't
  // move during the test. The time of revocation further down relies on the same thing.
  EXPECT_EQ(f1->Zeitpunkt, dienst.zeit());
  EXPECT_EQ(f1->PartnerStand.Partner.Name, "Kunde AG");
  EXPECT_EQ(f1->PartnerStand.Firma.Land, "DE");
  auto geladen = dienst.Laden(v.ID);
  ASSERT_TRUE(geladen);
  EXPECT_EQ(geladen->Status, "freigegeben");
  EXPECT_EQ(geladen->Version, v.Version + 1);
  auto e = eintraege("freigegeben");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Details["stand"], 1);
  EXPECT_EQ(e[0].Details["sha256"], f1->SHA256);
  EXPECT_EQ(e[0].Details["partner"], "Kunde AG");
  EXPECT_EQ(e[0].Details["entwurfVersion"], 1);
  // The case row must hold the same snapshot text as the release. The inner query is unambiguous
  // only because a single release exists at this point.
  EXPECT_EQ(anzahl("SELECT count(*) FROM vorgang WHERE partner_stand = (SELECT partner_stand FROM freigabe)"), 1);

  // The draft is locked while released.
  auto wieder = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", {});
  ASSERT_FALSE(wieder);
  EXPECT_EQ(wieder.error().Text(), "Die Rechnung kann noch nicht freigegeben werden");

  // A reason of blanks counts as none. The refusal must change nothing, since the next statement
  // still has to find the release in force.
  EXPECT_EQ(dienst.FreigabeAufheben(v.ID, "  ").error().Text(), "Bitte einen Grund angeben");
  ASSERT_TRUE(dienst.FreigabeAufheben(v.ID, " Tippfehler im Betreff "));
  EXPECT_EQ(dienst.Laden(v.ID)->Status, "entwurf");
  auto nichts = dienst.FreigabeLaden(v.ID);
  // Having no release is a valid answer: the call succeeds and the optional inside is empty. Both
  // levels have to be tested, otherwise a failed read would look like "not released".
  ASSERT_TRUE(nichts);
  EXPECT_FALSE(*nichts);
  auto zweimal = dienst.FreigabeAufheben(v.ID, "noch einmal");
  ASSERT_FALSE(zweimal);
  EXPECT_EQ(zweimal.error().Text(), "Der Vorgang ist nicht freigegeben");
  ASSERT_EQ(eintraege("freigabe_aufgehoben").size(), 1u);
  EXPECT_EQ(eintraege("freigabe_aufgehoben")[0].Details,
            (JsonSortiert{{"stand", 1}, {"grund", "Tippfehler im Betreff"}}));

  // The draft version is still 1, as neither release nor revocation touches the draft. The new
  // release gets number 2, because the revoked one keeps its number.
  auto f2 = dienst.Freigeben(v.ID, 1, "xml", "", {});
  ASSERT_TRUE(f2) << f2.error().Text();
  EXPECT_EQ(f2->Nr, 2);
  EXPECT_EQ(f2->ZUGFeRDProfil, "");
  auto erste = st->DB->QueryRow("SELECT aufgehoben, aufhebungsgrund FROM freigabe WHERE nr = 1");
  EXPECT_EQ((*erste)->Text(0), dienst.zeit());
  EXPECT_EQ((*erste)->Text(1), "Tippfehler im Betreff");
  auto aktuell = dienst.FreigabeLaden(v.ID);
  ASSERT_TRUE(aktuell && *aktuell) << (aktuell ? "" : aktuell.error().Text());
  EXPECT_EQ((*aktuell)->Nr, 2);
  EXPECT_EQ((*aktuell)->Daten, basis());
  EXPECT_EQ((*aktuell)->PartnerStand.Partner.ID, f2->PartnerStand.Partner.ID);
  // One side comes from the stored row, the other directly from Freigeben, so this covers the
  // round trip through the database. The field statuses aren't compared, as they are never sent.
  EXPECT_EQ(ZuJson(**aktuell), ZuJson(*f2));

  // A release row refuses every change but the one revocation.
  auto u = st->DB->Exec("UPDATE freigabe SET daten = '{}' WHERE nr = 2");
  ASSERT_FALSE(u);
  EXPECT_EQ(u.error().Text(), "Freigaben sind unveränderlich (nur Aufheben vor der Ausgabe ist möglich)");
}

TEST_F(FreigabeTest, GeaenderterStandScheitertAnDerPruefsumme) {
  Vorgang v = ausgang(basis());
  ASSERT_TRUE(dienst.Freigeben(v.ID, 1, "zugferd", "en16931", {}));
  for (const char* spalte : {"daten", "partner_stand"}) {
    SCOPED_TRACE(spalte);
    // A copy of the database with the guard dropped, as someone with the file would.
    fs::path kopie = ordner.pfad / (std::string("kopie-") + spalte + ".db");
    // VACUUM INTO writes a complete copy and leaves the test's own database as it is. SQLite
    // requires that the target doesn't already hold a database, hence one file name per column.
    ASSERT_TRUE(st->DB->Exec("VACUUM INTO ?", kopie.string()));
    auto db = store::Datenbank::Oeffnen(kopie.string());
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->Exec("DROP TRIGGER freigabe_unveraenderlich"));
    // Swaps a single letter, so the text stays valid JSON of the same length. Only the checksum
    // can notice it, not the parser.
    ASSERT_TRUE((*db)->Exec(std::string("UPDATE freigabe SET ") + spalte + " = replace(" + spalte +
                            ", 'Kunde AG', 'Kunde AH')"));
    // A copy of the service is pointed at the altered file, so the original keeps working on the
    // intact database for the second column.
    Dienst d2 = dienst;
    d2.DB = *db;
    auto f = d2.FreigabeLaden(v.ID);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().Text(), "Freigabe 1 von Vorgang " + std::to_string(v.ID) + ": Prüfsumme stimmt nicht");
    // The error must still be recognised by its identity after the release and case numbers have
    // been put in front, because callers can't match the changing text.
    EXPECT_TRUE(f.error().Ist(ErrPruefsumme));
    // Revocation reads the same way and changes nothing.
    EXPECT_TRUE(d2.FreigabeAufheben(v.ID, "Grund").error().Ist(ErrPruefsumme));
  }
}

TEST_F(FreigabeTest, WarnungenBestaetigen) {
  rechnung::Daten d = basis();
  d.verkaeufer.strasse.clear();  // a warning of the plausibility check
  Vorgang v = ausgang(d);
  auto p = dienst.FreigabePruefen(v.ID, "zugferd", "en16931");
  ASSERT_TRUE(p);
  ASSERT_EQ(warnungen(p->Befunde), (std::vector<std::string>{"strasse_verkaeufer"})) << ZuJson(*p).dump();

  // Confirming some other code isn't enough: every warning found has to be among the confirmed
  // codes. The two checks after the message make sure that the refused attempt wrote no row and
  // left the status alone.
  auto f = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", {"anderes"});
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "Bitte alle Warnungen bestätigen");
  EXPECT_EQ(anzahl("SELECT count(*) FROM freigabe"), 0);
  EXPECT_EQ(dienst.Laden(v.ID)->Status, v.Status);

  // A stale draft version is refused before anything is written.
  f = dienst.Freigeben(v.ID, 7, "zugferd", "en16931", {"strasse_verkaeufer"});
  ASSERT_FALSE(f);
  EXPECT_TRUE(f.error().Ist(ErrEntwurfVeraltet));

  // A code without a matching warning does no harm. It is kept with the others, and the list is
  // stored sorted: zz_extra is passed first and ends up last.
  f = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", {"zz_extra", "strasse_verkaeufer"});
  ASSERT_TRUE(f) << f.error().Text();
  EXPECT_EQ(f->Bestaetigt, (std::vector<std::string>{"strasse_verkaeufer", "zz_extra"}));
  auto b = st->DB->QueryRow("SELECT bestaetigt FROM freigabe");
  EXPECT_EQ((*b)->Text(0), R"(["strasse_verkaeufer","zz_extra"])");
}

// A kind in doubt blocks the release until it is confirmed like any warning.
TEST_F(FreigabeTest, BelegartImZweifelWirdVorDerFreigabeBestaetigt) {
  Vorgang v = vorgang("zweifel");
  rechnung::Daten d = basis();
  d.dokumentart = "korrektur";
  d.typcode = "381";
  // The case is built by hand because ausgang writes its draft without field statuses, and the
  // doubt about the kind depends on one.
  entwurf(v.ID, d, {{"dokumentart", {.guete = "wahrscheinlich", .quelle = "text", .hinweis = "Gutschrift ohne Satz"}}});
  partner::Daten k;
  k.Name = "Kunde AG";
  k.IstDebitor = true;
  auto g = register_.Anlegen(std::move(k), "manuell");
  ASSERT_TRUE(g && g->Ok());
  ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, "ausgang", g->partner.ID, "debitor", ""));
  auto p = dienst.FreigabePruefen(v.ID, "zugferd", "en16931");
  ASSERT_TRUE(p) << p.error().Text();
  const auto w = warnungen(p->Befunde);
  EXPECT_NE(std::find(w.begin(), w.end(), "zweifel_belegart"), w.end()) << ZuJson(*p).dump();
  // Confirms all warnings but one, so the refusal can only come from the doubt about the kind. The
  // full list then succeeds with the same draft version.
  std::vector<std::string> ohne;
  for (const auto& c : w)
    if (c != "zweifel_belegart") ohne.push_back(c);
  auto f = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", ohne);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "Bitte alle Warnungen bestätigen");
  f = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", w);
  ASSERT_TRUE(f) << f.error().Text();
}

// ------------------------------------------------------------ template learning

TEST_F(FreigabeTest, VorlageLerntNurAusTexterkennung) {
  struct Fall {
    const char* quelle;
    bool gelernt;
  };
  for (const Fall& fall : {Fall{"text", true}, Fall{"xml", false}}) {
    SCOPED_TRACE(fall.quelle);
    rechnung::Daten erkannt = basis();
    erkannt.verkaeufer.telefon = "0221 12345";  // read wrongly, corrected by hand
    Vorgang v = vorgang(fall.quelle);
    entwurf(v.ID, basis(), {}, erkannt, fall.quelle);
    partner::Daten k;
    k.Name = std::string("Kunde ") + fall.quelle;
    k.IstDebitor = true;
    auto g = register_.Anlegen(std::move(k), "manuell");
    ASSERT_TRUE(g && g->Ok());
    auto z = dienst.Zuordnen(v.ID, v.Version, "ausgang", g->partner.ID, "debitor", "");
    ASSERT_TRUE(z);
    // Both rounds share one database, so the count continues: the text round goes from 0 to 1, and
    // the XML round has to stay at 1.
    size_t vorher = eintraege("vorlage_gelernt").size();
    auto f = dienst.Freigeben(v.ID, 1, "zugferd", "en16931", {});
    ASSERT_TRUE(f) << f.error().Text();
    auto e = eintraege("vorlage_gelernt");
    ASSERT_EQ(e.size(), vorher + (fall.gelernt ? 1 : 0));
    if (!fall.gelernt) continue;
    EXPECT_EQ(e[0].VorgangID, v.ID);
    EXPECT_EQ(e[0].Zeit, f->Zeitpunkt);
    EXPECT_EQ(e[0].Details["vorlage"], "Zelto Werkstatt GmbH");
    // Recognition and draft differ in the phone number alone, so exactly one rule is learned. The
    // template bears the name of the seller on the document, not of the assigned customer.
    EXPECT_EQ(e[0].Details["neueRegeln"], 1);
    auto liste = vorlage::liste(*st->DB);
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->size(), 1u);
    EXPECT_EQ((*liste)[0].Regeln[0].Pfad, "verkaeufer.telefon");
    EXPECT_EQ((*liste)[0].Kennungen.back(), "kopf:00ff00ff00ff00ff");
  }
}

// What the master-data completion filled in is no correction of the
// recognition: the template of an incoming invoice learns the buyer field the
// user corrected, not the one the completion filled.
TEST_F(FreigabeTest, VorlageLerntNichtsAusDenStammdaten) {
  rechnung::Daten erkannt = basis();
  erkannt.kaeufer.ustIdNr.clear();
  erkannt.kaeufer.email = "falsch@kunde.example";
  rechnung::Daten d = basis();
  d.kaeufer.ustIdNr = "DE987654321";  // filled by the completion
  // Two buyer fields differ between recognition and draft: the VAT ID and the e-mail address. Only
  // the VAT ID has a status naming the master data as its source, and that is what keeps it out of
  // the template.
  rechnung::Feldstatusse felder;
  felder["kaeufer.ustIdNr"] = rechnung::Feldstatus{.guete = std::string(rechnung::GueteSicher),
                                                   .quelle = std::string(rechnung::QuelleStammdaten)};
  Vorgang v = vorgang("lernen");
  entwurf(v.ID, d, felder, erkannt, "text");
  partner::Daten k;
  k.Name = "Zelto Werkstatt GmbH";
  k.IstKreditor = true;
  auto g = register_.Anlegen(std::move(k), "manuell");
  ASSERT_TRUE(g && g->Ok());
  ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, "eingang", g->partner.ID, "kreditor", ""));
  auto p = dienst.FreigabePruefen(v.ID, "kopie", "en16931");
  ASSERT_TRUE(p) << p.error().Text();
  // This local list hides the function of the same name for the rest of the test, so the codes are
  // gathered by hand.
  std::vector<std::string> warnungen;
  for (const auto& b : p->Befunde)
    if (b.stufe == rechnung::StufeWarnung) warnungen.push_back(b.code);
  // All warnings are confirmed up front, since what is tested is the learning that follows a
  // successful release.
  auto f = dienst.Freigeben(v.ID, p->Version, "kopie", "en16931", warnungen);
  ASSERT_TRUE(f) << f.error().Text() << " " << ZuJson(*p).dump();
  auto liste = vorlage::liste(*st->DB);
  ASSERT_TRUE(liste);
  ASSERT_EQ(liste->size(), 1u);
  std::vector<std::string> pfade;
  for (const auto& r : (*liste)[0].Regeln) pfade.push_back(r.Pfad);
  EXPECT_EQ(pfade, std::vector<std::string>{"kaeufer.email"});
}

// ------------------------------------------------------------ the checksum, checked from outside

TEST_F(FreigabeTest, PruefsummeMitSqliteUndSha256sum) {
  // The comparison needs programs outside the test binary, so a machine without them skips it
  // instead of failing.
  if (std::system("command -v sqlite3 >/dev/null && command -v sha256sum >/dev/null") != 0)
    GTEST_SKIP() << "sqlite3 oder sha256sum fehlt";
  // Outgoing "xml" and "zugferd/en16931", incoming "kopie".
  Vorgang x = ausgang(basis(), "x");
  ASSERT_TRUE(dienst.Freigeben(x.ID, 1, "xml", "", {}));
  Vorgang z = ausgang(basis(), "z");
  ASSERT_TRUE(dienst.Freigeben(z.ID, 1, "zugferd", "en16931", {}));
  Vorgang k = vorgang("k");
  entwurf(k.ID, basis());
  partner::Daten l;
  l.Name = "Lieferant GmbH";
  l.IstKreditor = true;
  auto g = register_.Anlegen(std::move(l), "manuell");
  ASSERT_TRUE(g && g->Ok());
  ASSERT_TRUE(dienst.Zuordnen(k.ID, k.Version, "eingang", g->partner.ID, "kreditor", ""));
  // Kind and profile are left empty. For an incoming invoice without an original XML the only kind
  // offered is the copy, and it is chosen.
  auto fk = dienst.Freigeben(k.ID, 1, "", "", {});
  ASSERT_TRUE(fk) << fk.error().Text();
  EXPECT_EQ(fk->Ausgabeart, "kopie");

  // The byte sequence is built by the shell from the stored columns alone.
  fs::path skript = ordner.pfad / "pruefsumme.sh";
  // The script rebuilds the sealed text: heading, direction, kind with "/profile" if there is one,
  // then data and snapshot, with a line feed between the parts but none at the end. Shell
  // substitution drops trailing line feeds, so the result matches only if the stored texts have
  // none.
  std::ofstream(skript) << R"SH(set -eu
db="$1"
for id in $(sqlite3 "$db" 'SELECT id FROM freigabe ORDER BY id'); do
  spalte() { sqlite3 "$db" "SELECT $1 FROM freigabe WHERE id = $id"; }
  art=$(spalte "ausgabeart || CASE WHEN zugferd_profil <> '' THEN '/' || zugferd_profil ELSE '' END")
  summe=$( { printf 'Zelto-Freigabe/1\n%s\n%s\n' "$(spalte richtung)" "$art"
             printf '%s\n' "$(spalte daten)"
             printf '%s' "$(spalte partner_stand)"; } | sha256sum | cut -d' ' -f1)
  printf '%s %s %s\n' "$art" "$summe" "$(spalte sha256)"
done
)SH";
  std::string befehl = "bash " + skript.string() + " " + (ordner.pfad / "zelto.db").string();
  FILE* rohr = popen(befehl.c_str(), "r");
  ASSERT_TRUE(rohr);
  std::string aus;
  char puffer[512];
  while (size_t n = fread(puffer, 1, sizeof puffer, rohr)) aus.append(puffer, n);
  // The status is available only after the output has been read to its end and the pipe closed. An
  // unsuccessful script fails here, with whatever it printed.
  ASSERT_EQ(pclose(rohr), 0) << aus;
  std::istringstream zeilen(aus);
  std::vector<std::string> arten;
  std::string art, summe, gespeichert;
  // Reads three words per line, which works because kind and both checksums contain no blanks.
  while (zeilen >> art >> summe >> gespeichert) {
    arten.push_back(art);
    EXPECT_EQ(summe, gespeichert) << art;
  }
  // Also guards the loop: with no output at all it would compare nothing and pass. The order is
  // that of the release ids, so it follows the three Freigeben calls above.
  EXPECT_EQ(arten, (std::vector<std::string>{"xml", "zugferd/en16931", "kopie"}));
}

}  // namespace
}  // namespace zelto::vorgang
