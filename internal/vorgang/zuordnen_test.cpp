/*
 * Runs the two steps that follow an import against a test database: Zuordnen fixes direction and
 * partner, Ergaenzen then fills gaps in the draft from the master data of the own company and the
 * partner. A typical test stores master data, imports a small PDF, inserts a draft by SQL,
 * assigns, completes, and compares the returned draft, the stored Vorgang and the protocol. The
 * order matters because Ergaenzen refuses a Vorgang whose direction is still open. Both calls take
 * the version the caller last saw, so the tests carry version numbers from step to step.
 */
#include "internal/vorgang/zuordnen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <functional>
#include <set>

#include "internal/basis/format.h"
#include "internal/einstellung/einstellung.h"
#include "internal/partner/partner.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/vorgang.h"
#include "internal/vorgang/testhilfe.h"

namespace zelto::vorgang {
namespace {

namespace fs = std::filesystem;

// Adds a partner service and helpers for drafts, partners, company data and log entries to the
// base fixture, which supplies dienst, st and ordner.
class ZuordnenTest : public test::DienstTest {
 protected:
  // The base SetUp has to run first because st->DB is read here. A fatal assertion in the base
  // leaves only that function, hence the explicit check before st is used.
  void SetUp() override {
    DienstTest::SetUp();
    if (HasFatalFailure()) return;
    register_.DB = st->DB;
  }

  // Writes a small PDF whose file name and bytes both depend on inhalt, imports it and returns the
  // new Vorgang. Tests that need several pass a different inhalt for each, so that neither the
  // path nor the content repeats.
  Vorgang vorgang(const std::string& inhalt = "A") {
    fs::path p = ordner.pfad / "ein" / (inhalt + ".pdf");
    fs::create_directories(p.parent_path());
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Importieren opens it.
    std::ofstream(p, std::ios::binary) << "%PDF-1.7\n" << inhalt << "\n%%EOF\n";
    auto r = dienst.Importieren(p.string());
    EXPECT_TRUE(r) << r.error().Text();
    return r->vorgang;
  }

  // A draft as recognition leaves it (version 1), without running recognition.
  void entwurf(int64_t id, const rechnung::Daten& d, const rechnung::Feldstatusse& felder = {}) {
    auto text = rechnung::DatenText(d);
    ASSERT_TRUE(text);
    auto f = JsonText(rechnung::ZuJson(felder));
    // The INSERT names no version, so the stored draft starts with the one the table gives it; the
    // tests then pass 1 to Ergaenzen. An ASSERT ends only this helper, not the calling test.
    ASSERT_TRUE(st->DB->Exec("INSERT INTO entwurf (vorgang_id, daten, felder, geaendert) VALUES (?, ?, ?, ?)", id,
                             *text, *f, "2026-10-07T19:00:00+02:00"));
  }

  partner::Partner partnerAnlegen(partner::Daten d) {
    auto g = register_.Anlegen(std::move(d), "manuell");
    // Two things can go wrong: the call itself fails (g is false), or it runs but the data are
    // refused (Ok() is false).
    EXPECT_TRUE(g && g->Ok());
    return g->partner;
  }

  // Stores the own company that completions draw on; expected values in the tests below repeat
  // these texts. No tax number and no contact person are set, and
  // ErgaenzenNachRollenNichtNachRichtung relies on that to notice partner data landing on the own
  // side.
  void firmaSpeichern() {
    einstellung::Dienst e;
    e.DB = st->DB;
    einstellung::Firma f;
    f.Name = "Zelto Werkstatt GmbH";
    f.Strasse = "Ringstraße 1";
    f.PLZ = "50667";
    f.Ort = "Köln";
    f.UStIdNr = "DE123456789";
    f.IBAN = "DE02120300000000202051";
    f.BIC = "BYLADEM1001";
    f.Email = "info@zelto.example";
    auto g = e.FirmaSpeichern(f);
    // The message comes from the validation result if the call ran, otherwise from the error,
    // since only one of the two exists.
    ASSERT_TRUE(g && g->Ok()) << (g ? g->Pruefung.Text() : g.error().Text());
  }

  // Returns the log entries of kind "vorgang" with the given action, in the order Liste delivers
  // them. That order is newest first: the tests read the entry just written at index 0.
  std::vector<protokoll::Eintrag> eintraege(const std::string& aktion) {
    std::vector<protokoll::Eintrag> aus;
    auto liste = protokoll::Liste(*st->DB, "vorgang", 0, 0, 0);
    EXPECT_TRUE(liste);
    if (!liste) return aus;
    for (auto& e : *liste)
      if (e.Aktion == aktion) aus.push_back(e);
    return aus;
  }
  int64_t entwurfVersion(int64_t id) {
    return (*st->DB->QueryRow("SELECT version FROM entwurf WHERE vorgang_id = ?", id))->Ganz(0);
  }

  // The trailing underscore is needed because register is a reserved word in C++.
  partner::Dienst register_;
};

// Gives the partner the debtor role only, which is what an assignment with the role "debitor"
// demands. Tests that also assign it as a supplier set IstKreditor themselves.
partner::Daten kunde(std::string name) {
  partner::Daten d;
  d.Name = std::move(name);
  d.IstDebitor = true;
  return d;
}

// Directions are case-sensitive: "Offen" is refused while "offen" is accepted further down.
// Because this service has no database, receiving the proper error text shows that the direction
// is checked before anything is queried.
TEST_F(ZuordnenTest, UnbekannteRichtungVorJedemDatenbankzugriff) {
  Dienst ohne;  // no database at all
  auto r = ohne.Zuordnen(1, 1, "Offen", 0, "", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "unbekannte Richtung \"Offen\"");
}

TEST_F(ZuordnenTest, ZuordnungUndIhrProtokoll) {
  Vorgang v = vorgang();
  partner::Partner k = partnerAnlegen(kunde("Kunde AG"));

  auto r = dienst.Zuordnen(v.ID, v.Version, "ausgang", k.ID, "debitor", "Vorschlag bestätigt");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Richtung, "ausgang");
  EXPECT_EQ(r->PartnerID, k.ID);
  // The first customer created in this test receives the number 10000, which also appears in the
  // log entry.
  EXPECT_EQ(r->PartnerNr, 10000);
  EXPECT_EQ(r->Status, "importiert");
  // An assignment raises the version by one but leaves the status at "importiert"; the status
  // changes to "entwurf" later, in Ergaenzen.
  EXPECT_EQ(r->Version, v.Version + 1);
  auto e = eintraege("zuordnung");
  ASSERT_EQ(e.size(), 1u);
  // The log entry carries the same timestamp as the changed Vorgang.
  EXPECT_EQ(e[0].Zeit, r->Geaendert);
  // The first assignment logs both the new and the previous state: the direction was "offen" and
  // there was no partner, so partnerVorher is empty. The number and the reason are part of the
  // entry because both exist here.
  EXPECT_EQ(e[0].Details, (JsonSortiert{{"richtung", "ausgang"},
                                        {"partnerId", k.ID},
                                        {"partner", "Kunde AG"},
                                        {"rolle", "debitor"},
                                        {"richtungVorher", "offen"},
                                        {"partnerVorher", ""},
                                        {"nummer", 10000},
                                        {"grund", "Vorschlag bestätigt"}}));

  // The same again: no "vorher" keys, the version moves all the same.
  auto wieder = dienst.Zuordnen(v.ID, r->Version, "ausgang", k.ID, "debitor", "");
  ASSERT_TRUE(wieder) << wieder.error().Text();
  EXPECT_EQ(wieder->Version, r->Version + 1);
  // Index 0 is now the second entry. Neither direction nor partner changed, so both "Vorher" keys
  // are absent, and the empty reason leaves out "grund".
  EXPECT_EQ(eintraege("zuordnung")[0].Details,
            (JsonSortiert{{"richtung", "ausgang"}, {"partnerId", k.ID}, {"partner", "Kunde AG"},
                          {"rolle", "debitor"}, {"nummer", 10000}}));

  // The partner cleared, the direction kept.
  auto leer = dienst.Zuordnen(v.ID, wieder->Version, "ausgang", 0, "debitor", "");
  ASSERT_TRUE(leer) << leer.error().Text();
  EXPECT_EQ(leer->PartnerID, 0);
  // Partner ID 0 removes the partner. The entry then has no "nummer", keeps partnerId 0 with an
  // empty name, and records the old name under partnerVorher.
  EXPECT_EQ(eintraege("zuordnung")[0].Details,
            (JsonSortiert{{"richtung", "ausgang"}, {"partnerId", 0}, {"partner", ""}, {"rolle", "debitor"},
                          {"partnerVorher", "Kunde AG"}}));
}

TEST_F(ZuordnenTest, VerweigerungenAendernNichts) {
  Vorgang v = vorgang();
  partner::Daten l;
  l.Name = "Lieferant";
  l.IstKreditor = true;
  partner::Partner nurKreditor = partnerAnlegen(l);
  partner::Partner zusammen = partnerAnlegen(kunde("Alt"));
  // Marks the second partner as merged directly in the table, so the test needs no merge
  // operation.
  ASSERT_TRUE(st->DB->Exec("UPDATE partner SET zusammengefuehrt_in = ? WHERE id = ?", nurKreditor.ID, zusammen.ID));

  struct Fall {
    const char* name;
    int64_t version;
    int64_t partnerId;
    const char* rolle;
    // A reference suffices, as the named error constants outlive the table.
    const Fehler& fehler;
  };
  // Each row is built to fail for one reason. The merged partner is a debtor, for instance, so the
  // missing role cannot be what refuses it, and 999 is an ID that no partner in this test has.
  for (const Fall& f : std::vector<Fall>{
           {"veraltet", v.Version + 1, nurKreditor.ID, "kreditor", ErrVorgangVeraltet},
           {"Rolle fehlt", v.Version, nurKreditor.ID, "debitor", ErrRolleFehlt},
           {"zusammengeführt", v.Version, zusammen.ID, "debitor", ErrPartnerZusammengefuehrt},
           {"unbekannt", v.Version, 999, "debitor", partner::ErrNichtGefunden},
       }) {
    auto r = dienst.Zuordnen(v.ID, f.version, "ausgang", f.partnerId, f.rolle, "");
    ASSERT_FALSE(r) << f.name;
    EXPECT_TRUE(r.error().Ist(f.fehler)) << f.name << ": " << r.error().Text();
  }
  // A refusal must leave no trace: the version is still the one from the import and no assignment
  // was logged.
  EXPECT_EQ(dienst.Laden(v.ID)->Version, v.Version);
  EXPECT_TRUE(eintraege("zuordnung").empty());

  // Once the role is added, the same call succeeds; other role texts are not checked.
  partner::Daten beide = nurKreditor;
  beide.IstDebitor = true;
  // Aendern also works with an expected version, here the one returned when the partner was
  // created.
  ASSERT_TRUE(register_.Aendern(nurKreditor.ID, nurKreditor.Version, beide));
  ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, "ausgang", nurKreditor.ID, "debitor", ""));
  // Going back to "offen" is allowed while a partner stays assigned, and the empty role passes.
  // The version is one higher because of the assignment just before.
  ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version + 1, "offen", nurKreditor.ID, "", ""));

  ASSERT_TRUE(dienst.Verwerfen(v.ID, "doppelt"));
  // The version passed counts two assignments and the discard, one each, so that the refusal comes
  // from the status and not from a stale version.
  auto verworfen = dienst.Zuordnen(v.ID, v.Version + 3, "offen", 0, "", "");
  ASSERT_FALSE(verworfen);
  EXPECT_TRUE(verworfen.error().Ist(ErrVerworfen));

  Vorgang frei = vorgang("B");
  // Sets the status by SQL instead of running a release, which leaves the version at frei.Version
  // for the next call.
  ASSERT_TRUE(st->DB->Exec("UPDATE vorgang SET status = 'freigegeben' WHERE id = ?", frei.ID));
  auto f = dienst.Zuordnen(frei.ID, frei.Version, "offen", 0, "", "");
  ASSERT_FALSE(f);
  EXPECT_TRUE(f.error().Ist(ErrFreigegeben));
}

// Follows one outgoing invoice through the completion: which fields are filled, what their status
// says, what is logged, and that a second run changes nothing.
TEST_F(ZuordnenTest, ErgaenzenAusgangFuelltNurLeeresUndEinmal) {
  firmaSpeichern();
  partner::Daten pd = kunde("Kunde AG");
  pd.Strasse = "Marktplatz 3";
  pd.PLZ = "10115";
  pd.Ort = "Berlin";
  partner::Partner k = partnerAnlegen(pd);
  Vorgang v = vorgang();
  rechnung::Daten d;
  d.verkaeufer.name = "Zelto Werkstatt";  // recognised: stays
  d.verkaeufer.ort = "   ";                // blanks count as empty
  d.kaeufer.ort = "Berlin-Mitte";         // typed: stays
  d.kundennummer = "KD-7";
  d.summen.brutto = "119.00";
  // Street, postcode and town share the one status key "verkaeufer.anschrift". It starts as
  // uncertain so that the test can see the completion replace it.
  entwurf(v.ID, d, {{"verkaeufer.anschrift", rechnung::Feldstatus{.guete = "unsicher", .quelle = "text", .seite = 1}}});
  auto z = dienst.Zuordnen(v.ID, v.Version, "ausgang", k.ID, "debitor", "");
  ASSERT_TRUE(z);

  auto r = dienst.Ergaenzen(v.ID, 1);
  ASSERT_TRUE(r) << r.error().Text();
  std::vector<std::string> pfade;
  for (const auto& e : r->Ergaenzungen) pfade.push_back(e.Pfad);
  // The order is fixed: seller, buyer, buyer reference, payment. verkaeufer.name and kaeufer.ort
  // are missing because the draft already had them. The country appears on both sides although the
  // test sets none in the master data.
  EXPECT_EQ(pfade, (std::vector<std::string>{"verkaeufer.strasse", "verkaeufer.plz", "verkaeufer.ort",
                                             "verkaeufer.land", "verkaeufer.ustIdNr", "verkaeufer.email",
                                             "kaeufer.name", "kaeufer.strasse", "kaeufer.plz", "kaeufer.land",
                                             "kaeuferreferenz", "zahlung.iban", "zahlung.bic",
                                             "zahlung.kontoinhaber"}));
  const rechnung::Daten& n = r->entwurf.Daten;
  EXPECT_EQ(n.verkaeufer.name, "Zelto Werkstatt");
  // The three blanks were treated as an empty field and replaced by the company's town.
  EXPECT_EQ(n.verkaeufer.ort, "Köln");
  EXPECT_EQ(n.kaeufer.ort, "Berlin-Mitte");
  EXPECT_EQ(n.kaeufer.name, "Kunde AG");
  // The partner has no Leitweg-ID, so the customer number from the draft becomes the buyer
  // reference.
  EXPECT_EQ(n.kaeuferreferenz, "KD-7");
  // The account holder is the stored company name, not the shorter seller name recognised in the
  // draft.
  EXPECT_EQ(n.zahlung.kontoinhaber, "Zelto Werkstatt GmbH");
  EXPECT_FALSE(n.oeffentlich);
  EXPECT_EQ(r->entwurf.Version, 2);

  const auto& anschrift = r->entwurf.Felder.at("verkaeufer.anschrift");
  // Filling the address turns the whole group from "unsicher" into "sicher" and names the master
  // data as its source.
  EXPECT_EQ(anschrift.guete, "sicher");
  EXPECT_EQ(anschrift.quelle, "stammdaten");
  EXPECT_EQ(anschrift.hinweis, "aus den Stammdaten ergänzt (Unternehmen)");
  EXPECT_EQ(anschrift.seite, 1);  // page and box stay
  EXPECT_EQ(r->entwurf.Felder.at("kaeufer.anschrift").hinweis, "aus den Stammdaten ergänzt (Kunde AG)");
  const auto& referenz = r->entwurf.Felder.at("kaeuferreferenz");
  // The reference is derived from another field of the draft, not read from master data, so it is
  // rated only as probable and marked as computed.
  EXPECT_EQ(referenz.guete, "wahrscheinlich");
  EXPECT_EQ(referenz.quelle, "berechnet");
  EXPECT_TRUE(r->entwurf.Felder.at("zahlung.iban").kritisch);

  Vorgang nachher = *dienst.Laden(v.ID);
  // The draft and the Vorgang have separate versions: the draft goes from 1 to 2, while the
  // Vorgang goes one beyond the version the assignment returned.
  EXPECT_EQ(nachher.Version, z->Version + 1);
  EXPECT_EQ(nachher.Status, "entwurf");
  // The gross total is carried over to the Vorgang in the smallest currency unit: "119.00" becomes
  // 11900.
  EXPECT_EQ(nachher.Brutto, 11900);
  auto e = eintraege("stammdaten_ergaenzt");
  ASSERT_EQ(e.size(), 1u);
  // The log keeps value and source for each filled path, so it can be told later where an entry
  // came from.
  EXPECT_EQ(e[0].Details["ergaenzungen"]["kaeuferreferenz"], (JsonSortiert{{"wert", "KD-7"}, {"quelle", "Kundennummer"}}));
  EXPECT_EQ(e[0].Details["ergaenzungen"].size(), pfade.size());

  // Again: nothing to fill, nothing written.
  auto zweit = dienst.Ergaenzen(v.ID, 2);
  // The call uses version 2 from the first run and succeeds with an empty list. Neither version
  // moves and no second log entry appears.
  ASSERT_TRUE(zweit) << zweit.error().Text();
  EXPECT_TRUE(zweit->Ergaenzungen.empty());
  EXPECT_EQ(zweit->entwurf.Version, 2);
  EXPECT_EQ(dienst.Laden(v.ID)->Version, nachher.Version);
  EXPECT_EQ(eintraege("stammdaten_ergaenzt").size(), 1u);
  // An empty list must still become a JSON array, not null, so that a reader of the answer can
  // iterate over it without a special case.
  EXPECT_TRUE(ZuJson(*zweit)["ergaenzungen"].is_array());

  // A stale draft version is refused before anything is filled.
  auto alt = dienst.Ergaenzen(v.ID, 1);
  ASSERT_FALSE(alt);
  EXPECT_TRUE(alt.error().Ist(ErrEntwurfVeraltet));
}

// Checks when public-sector data, the own bank account and the buyer reference are filled, using a
// public customer with a Leitweg-ID and an Austrian supplier.
TEST_F(ZuordnenTest, ErgaenzenOeffentlichBankUndEingang) {
  firmaSpeichern();
  partner::Daten amt = kunde("Stadt Musterstadt");
  amt.LeitwegID = "991-12345-67";
  partner::Partner pa = partnerAnlegen(amt);
  partner::Daten ld;
  ld.Name = "Lieferant GmbH";
  ld.IstKreditor = true;
  ld.UStID = "ATU12345678";
  ld.Land = "AT";
  partner::Partner pl = partnerAnlegen(ld);

  // setzen changes an otherwise blank draft. Paths in mitPfad must be among the completions and
  // those in ohnePfad must not; other paths may occur, as neither list is complete.
  struct Fall {
    const char* name;
    std::string richtung;
    int64_t partnerId;
    std::function<void(rechnung::Daten&)> setzen;
    std::vector<std::string> mitPfad, ohnePfad;
  };
  // The partner's Leitweg-ID takes precedence over the customer number, so "K1" does not become
  // the buyer reference. An IBAN already in the draft also blocks BIC and account holder, which
  // keeps details of two accounts from being mixed. With partner ID 0 there is no source for the
  // buyer's name.
  const std::vector<Fall> faelle = {
      {"Leitweg-ID des Partners", "ausgang", pa.ID, [](auto& d) { d.kundennummer = "K1"; },
       {"oeffentlich", "leitwegId", "zahlung.iban"}, {"kaeuferreferenz"}},
      {"Lastschrift", "ausgang", 0, [](auto& d) { d.zahlung.lastschrift = true; }, {"verkaeufer.name"},
       {"zahlung.iban", "zahlung.bic", "zahlung.kontoinhaber", "kaeufer.name"}},
      {"eigene IBAN", "ausgang", 0, [](auto& d) { d.zahlung.iban = "DE89370400440532013000"; }, {},
       {"zahlung.iban", "zahlung.bic", "zahlung.kontoinhaber"}},
      // The own account only for a transfer: a card, a standing agreement or
      // an online payment service keeps its means without one.
      {"Überweisung (30)", "ausgang", 0, [](auto& d) { d.zahlung.art = "30"; }, {"zahlung.iban"}, {}},
      {"Kartenzahlung", "ausgang", 0, [](auto& d) { d.zahlung.art = "48"; }, {"verkaeufer.name"},
       {"zahlung.iban", "zahlung.bic", "zahlung.kontoinhaber"}},
      {"Dauerauftrag", "ausgang", 0, [](auto& d) { d.zahlung.art = "57"; }, {}, {"zahlung.iban"}},
      {"Zahlungsdienst", "ausgang", 0, [](auto& d) { d.zahlung.art = "68"; }, {}, {"zahlung.iban"}},
      {"Eingang", "eingang", pl.ID, [](auto& d) { d.kundennummer = "K1"; },
       {"verkaeufer.name", "verkaeufer.ustIdNr", "kaeufer.name", "kaeufer.ustIdNr"},
       {"zahlung.iban", "kaeuferreferenz", "leitwegId", "oeffentlich"}},
  };
  int nr = 0;
  for (const auto& f : faelle) {
    // The running number gives each case its own file and content: F0, F1 and so on.
    Vorgang v = vorgang(Format("F%d", nr++));
    rechnung::Daten d;
    f.setzen(d);
    entwurf(v.ID, d);
    // These drafts set no document kind, so the role follows the direction: the partner is the
    // customer when the invoice goes out and the supplier when it comes in.
    auto z = dienst.Zuordnen(v.ID, v.Version, f.richtung, f.partnerId, f.richtung == "ausgang" ? "debitor" : "kreditor", "");
    ASSERT_TRUE(z) << f.name << ": " << z.error().Text();
    auto r = dienst.Ergaenzen(v.ID, 1);
    ASSERT_TRUE(r) << f.name << ": " << r.error().Text();
    // Only membership counts here, so a set replaces the ordered list used in the previous test.
    std::set<std::string> pfade;
    for (const auto& e : r->Ergaenzungen) pfade.insert(e.Pfad);
    for (const auto& p : f.mitPfad) EXPECT_TRUE(pfade.contains(p)) << f.name << ": " << p;
    for (const auto& p : f.ohnePfad) EXPECT_FALSE(pfade.contains(p)) << f.name << ": " << p;
    if (f.partnerId == pa.ID) {
      EXPECT_TRUE(r->entwurf.Daten.oeffentlich);
      EXPECT_EQ(r->entwurf.Daten.leitwegId, "991-12345-67");
    }
    // For an incoming invoice the sides swap: the partner supplies the seller, including its
    // country "AT", and the own company becomes the buyer.
    if (f.richtung == "eingang") {
      EXPECT_EQ(r->entwurf.Daten.verkaeufer.land, "AT");
      EXPECT_EQ(r->entwurf.Daten.kaeufer.name, "Zelto Werkstatt GmbH");
    }
  }
  // The "oeffentlich" completion reads "ja" and names the partner.
  Vorgang v = vorgang("G");
  entwurf(v.ID, {});
  ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, "ausgang", pa.ID, "debitor", ""));
  auto r = dienst.Ergaenzen(v.ID, 1);
  ASSERT_TRUE(r);
  // Without this flag the test would pass if the path were missing, because the checks inside the
  // loop would then not run.
  bool gefunden = false;
  for (const auto& e : r->Ergaenzungen)
    if (e.Pfad == "oeffentlich") {
      gefunden = true;
      EXPECT_EQ(e.Wert, "ja");
      EXPECT_EQ(e.Quelle, "Stadt Musterstadt");
    }
  EXPECT_TRUE(gefunden);
}

// The own company goes only into its own side: a party that names another
// firm keeps its data, and the answer says why.
TEST_F(ZuordnenTest, ErgaenzenNurWennDieEigeneSeiteUnsMeint) {
  firmaSpeichern();
  // parteiName and parteiUst are what the draft holds on the own side beforehand; ergaenzt says
  // whether that side is expected to be filled.
  struct Fall {
    const char* name;
    std::string richtung;
    std::string parteiName, parteiUst;
    bool ergaenzt;
  };
  // Either the name or the VAT identifier is enough to recognise the own company, and "DE 123 456
  // 789" matches the stored number despite its blanks. A party with neither counts as the own
  // company, since nothing contradicts it.
  const std::vector<Fall> faelle = {
      {"Eingang an eine fremde Firma", "eingang", "Fremdfirma AG", "", false},
      {"Eingang an eine fremde USt-IdNr.", "eingang", "", "DE999999999", false},
      {"Eingang an uns, nur der Name", "eingang", "Zelto Werkstatt GmbH", "", true},
      {"Eingang an uns, nur die USt-IdNr.", "eingang", "", "DE 123 456 789", true},
      {"Eingang ohne Käufer", "eingang", "", "", true},
      {"Ausgang einer fremden Firma", "ausgang", "Fremdfirma AG", "", false},
  };
  int nr = 0;
  for (const auto& f : faelle) {
    Vorgang v = vorgang(Format("S%d", nr++));
    rechnung::Daten d;
    bool eingang = f.richtung == "eingang";
    // A reference into d, so the two assignments below change the draft that is stored afterwards.
    rechnung::Beteiligter& partei = eingang ? d.kaeufer : d.verkaeufer;
    partei.name = f.parteiName;
    partei.ustIdNr = f.parteiUst;
    entwurf(v.ID, d);
    // No partner is assigned, so the completions of a party can come only from the own company's
    // data.
    ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, f.richtung, 0, eingang ? "kreditor" : "debitor", ""));
    auto r = dienst.Ergaenzen(v.ID, 1);
    ASSERT_TRUE(r) << f.name << ": " << r.error().Text();
    const rechnung::Beteiligter& nachher = eingang ? r->entwurf.Daten.kaeufer : r->entwurf.Daten.verkaeufer;
    const std::string praefix = eingang ? "kaeufer." : "verkaeufer.";
    // A single completed path below the own side's prefix counts as filled.
    bool gefuellt = std::any_of(r->Ergaenzungen.begin(), r->Ergaenzungen.end(),
                                [&](const Ergaenzung& e) { return e.Pfad.starts_with(praefix); });
    EXPECT_EQ(gefuellt, f.ergaenzt) << f.name;
    Json j = ZuJson(*r);
    if (f.ergaenzt) {
      EXPECT_TRUE(r->Hinweis.empty()) << f.name << ": " << r->Hinweis;
      // The JSON leaves out the key "hinweis" entirely when there is nothing to say.
      EXPECT_FALSE(j.contains("hinweis")) << f.name;
      EXPECT_FALSE(nachher.ustIdNr.empty()) << f.name;
      continue;
    }
    EXPECT_EQ(nachher.name, f.parteiName) << f.name;
    EXPECT_EQ(nachher.ustIdNr, f.parteiUst) << f.name;
    // A foreign party is left alone as a whole. Adding the own e-mail or street to it would mix
    // two firms in one address.
    EXPECT_TRUE(nachher.email.empty() && nachher.strasse.empty()) << f.name;
    // The message quotes the recognised name, or the VAT identifier if no name was found, as in
    // the second case.
    const std::string wer = f.parteiName.empty() ? f.parteiUst : f.parteiName;
    EXPECT_EQ(r->Hinweis,
              std::string(eingang ? "Die Rechnung ist nicht an das eigene Unternehmen gerichtet. Als Käufer"
                                  : "Die Rechnung stammt nicht vom eigenen Unternehmen. Als Verkäufer") +
                  " ist „" + wer + "“ erkannt; diese Angaben wurden nicht aus den eigenen Stammdaten ergänzt.")
        << f.name;
    EXPECT_EQ(j.value("hinweis", ""), r->Hinweis);
  }
}

// The own company's data go into the party the own company is, the
// partner's into the other, by kind and direction: the buyer issues a
// self-billed credit note. A partner's tax number or contact never lands in
// the own party, nor the own in the partner's.
TEST_F(ZuordnenTest, ErgaenzenNachRollenNichtNachRichtung) {
  firmaSpeichern();
  // The partner has a tax number and a contact but no VAT identifier; the own company is the
  // reverse. A value that lands on the wrong side therefore shows up in one of the checks. Having
  // both roles lets the same partner serve every row.
  partner::Daten pd = kunde("Handelsvertretung Berger");
  pd.IstKreditor = true;
  pd.Steuernummer = "21/815/08150";
  pd.Ansprechpartner = "Herr Berger";
  pd.Email = "berger@vertretung.example";
  pd.Strasse = "Lindenweg 4";
  partner::Partner p = partnerAnlegen(pd);

  struct Fall {
    const char* name;
    std::string art, richtung;
    bool eigenVerkaeufer;
    bool bank;  // the own account goes into an invoice the own company issues
  };
  // Only "gutschrift" swaps the sides: when it goes out, the own company is the buyer. "korrektur"
  // behaves like an ordinary invoice. The bank column is true only where the own company both
  // issues the document and is its seller.
  const std::vector<Fall> faelle = {
      {"Rechnung, Ausgang", "rechnung", "ausgang", true, true},
      {"Rechnung, Eingang", "rechnung", "eingang", false, false},
      {"Gutschrift des Leistungsempfängers, von uns ausgestellt", "gutschrift", "ausgang", false, false},
      {"Gutschrift des Leistungsempfängers, an uns", "gutschrift", "eingang", true, false},
      {"Gutschrift des Verkäufers (Korrektur), Ausgang", "korrektur", "ausgang", true, true},
      {"Gutschrift des Lieferanten (Korrektur), Eingang", "korrektur", "eingang", false, false},
  };
  int nr = 0;
  for (const auto& f : faelle) {
    Vorgang v = vorgang(Format("R%d", nr++));
    rechnung::Daten d;
    d.dokumentart = f.art;
    // The own company named by name only, the partner not at all.
    (f.eigenVerkaeufer ? d.verkaeufer : d.kaeufer).name = "Zelto Werkstatt GmbH";
    entwurf(v.ID, d);
    // The partner is the customer if exactly one of the two conditions holds. An outgoing
    // "gutschrift" gives true != true, so the role is "kreditor"; an incoming one gives false !=
    // true, so it is "debitor".
    const bool kunde = (f.richtung == "ausgang") != (f.art == "gutschrift");
    ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, f.richtung, p.ID, kunde ? "debitor" : "kreditor", "")) << f.name;
    auto r = dienst.Ergaenzen(v.ID, 1);
    ASSERT_TRUE(r) << f.name << ": " << r.error().Text();
    const rechnung::Daten& n = r->entwurf.Daten;
    const rechnung::Beteiligter& eigen = f.eigenVerkaeufer ? n.verkaeufer : n.kaeufer;
    const rechnung::Beteiligter& fremd = f.eigenVerkaeufer ? n.kaeufer : n.verkaeufer;
    EXPECT_EQ(eigen.name, "Zelto Werkstatt GmbH") << f.name;
    EXPECT_EQ(eigen.ustIdNr, "DE123456789") << f.name;
    EXPECT_EQ(eigen.email, "info@zelto.example") << f.name;
    EXPECT_EQ(eigen.strasse, "Ringstraße 1") << f.name;
    // The company has no tax number stored, so a value here could only have come from the partner.
    EXPECT_EQ(eigen.steuernummer, "") << f.name;
    EXPECT_EQ(eigen.ansprechpartner, "") << f.name;
    EXPECT_EQ(fremd.name, "Handelsvertretung Berger") << f.name;
    EXPECT_EQ(fremd.steuernummer, "21/815/08150") << f.name;
    EXPECT_EQ(fremd.ansprechpartner, "Herr Berger") << f.name;
    EXPECT_EQ(fremd.ustIdNr, "") << f.name;
    EXPECT_EQ(n.zahlung.iban.empty(), !f.bank) << f.name;
    EXPECT_TRUE(r->Hinweis.empty()) << f.name << ": " << r->Hinweis;
    // The source is checked per side. Paths outside both parties, such as zahlung.iban, match
    // neither prefix and are passed over.
    for (const auto& e : r->Ergaenzungen) {
      if (e.Pfad.starts_with(f.eigenVerkaeufer ? "verkaeufer." : "kaeufer.")) {
        EXPECT_EQ(e.Quelle, "Unternehmen") << f.name << ": " << e.Pfad;
      } else if (e.Pfad.starts_with(f.eigenVerkaeufer ? "kaeufer." : "verkaeufer.")) {
        EXPECT_EQ(e.Quelle, "Handelsvertretung Berger") << f.name << ": " << e.Pfad;
      }
    }
  }

  // A draft whose partner's side names the own company (direction or kind
  // chosen wrongly) gets none of the partner's data there, and says so.
  Vorgang v = vorgang("RX");
  rechnung::Daten d;
  d.dokumentart = "gutschrift";
  // An outgoing "gutschrift" makes the partner the seller, yet the draft names the own company
  // there. The two contradict each other, and the completion must not write the partner's data
  // into that party.
  d.verkaeufer.name = "Zelto Werkstatt GmbH";
  entwurf(v.ID, d);
  ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, "ausgang", p.ID, "kreditor", ""));
  auto r = dienst.Ergaenzen(v.ID, 1);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->entwurf.Daten.verkaeufer.steuernummer, "");
  EXPECT_EQ(r->entwurf.Daten.verkaeufer.ansprechpartner, "");
  EXPECT_EQ(r->Hinweis,
            "Als Verkäufer ist das eigene Unternehmen erkannt; dort wurden die Angaben von „Handelsvertretung "
            "Berger“ nicht ergänzt. Bitte Rechnungsrichtung und Belegart prüfen.");
}

// An invoice outside the scope of VAT (category O) may carry no VAT
// identifier of either party: the completion leaves both out, on whichever
// side the own company stands, fills everything else and says why.
TEST_F(ZuordnenTest, ErgaenzenOhneUStIdBeiNichtSteuerbarem) {
  firmaSpeichern();
  // Both the partner and the own company have a VAT identifier on file. If none is filled below,
  // the reason is the tax category and not missing master data.
  partner::Daten pd = kunde("Verein e. V.");
  pd.UStID = "DE987654321";
  pd.IstKreditor = true;
  partner::Partner p = partnerAnlegen(pd);
  int nr = 0;
  for (const std::string richtung : {"ausgang", "eingang"}) {
    Vorgang v = vorgang("O" + std::to_string(nr++));
    rechnung::Daten d;
    // Category O is set in the item and in the tax breakdown alike, so the draft is consistent in
    // itself.
    d.positionen.push_back({.kategorie = "O", .netto = "120"});
    d.steuern.push_back({.kategorie = "O", .basis = "120", .betrag = "0"});
    entwurf(v.ID, d);
    ASSERT_TRUE(dienst.Zuordnen(v.ID, v.Version, richtung, p.ID, richtung == "ausgang" ? "debitor" : "kreditor", ""));
    auto r = dienst.Ergaenzen(v.ID, 1);
    ASSERT_TRUE(r) << richtung << ": " << r.error().Text();
    std::set<std::string> pfade;
    for (const auto& e : r->Ergaenzungen) pfade.insert(e.Pfad);
    // The names are still filled, which shows that the completion ran on both sides and held back
    // just the identifiers.
    EXPECT_TRUE(pfade.contains("verkaeufer.name") && pfade.contains("kaeufer.name")) << richtung;
    EXPECT_FALSE(pfade.contains("verkaeufer.ustIdNr")) << richtung;
    EXPECT_FALSE(pfade.contains("kaeufer.ustIdNr")) << richtung;
    EXPECT_TRUE(r->entwurf.Daten.verkaeufer.ustIdNr.empty() && r->entwurf.Daten.kaeufer.ustIdNr.empty()) << richtung;
    // The text is the same for both directions because it goes by seller and buyer, not by own
    // company and partner. The two sentences groups are joined by a blank, the seller first.
    EXPECT_EQ(r->Hinweis,
              "Bei nicht steuerbaren Umsätzen (Kategorie O) darf die Rechnung keine USt-IdNr. des Verkäufers "
              "enthalten (BR-O-02); die Steuernummer genügt. Sie wurde deshalb nicht aus den Stammdaten ergänzt. "
              "Bei nicht steuerbaren Umsätzen (Kategorie O) darf die Rechnung keine USt-IdNr. des Käufers enthalten "
              "(BR-O-02). Sie wurde deshalb nicht aus den Stammdaten ergänzt.")
        << richtung;
  }
}

// Goes through the reasons for refusing a completion: direction open, no draft, already released
// or issued, discarded.
TEST_F(ZuordnenTest, ErgaenzenVerweigert) {
  Vorgang ohneRichtung = vorgang("A");
  entwurf(ohneRichtung.ID, {});
  auto r = dienst.Ergaenzen(ohneRichtung.ID, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Bitte zuerst die Rechnungsrichtung festlegen");

  Vorgang ohneEntwurf = vorgang("B");
  ASSERT_TRUE(dienst.Zuordnen(ohneEntwurf.ID, ohneEntwurf.Version, "ausgang", 0, "debitor", ""));
  EXPECT_TRUE(dienst.Ergaenzen(ohneEntwurf.ID, 1).error().Ist(ErrKeinEntwurf));

  Vorgang frei = vorgang("C");
  entwurf(frei.ID, {});
  ASSERT_TRUE(dienst.Zuordnen(frei.ID, frei.Version, "eingang", 0, "kreditor", ""));
  // "ausgegeben" leads to the same error as "freigegeben" does in the assignment test. The status
  // is set by SQL, after the assignment, because Zuordnen would refuse a locked Vorgang.
  ASSERT_TRUE(st->DB->Exec("UPDATE vorgang SET status = 'ausgegeben' WHERE id = ?", frei.ID));
  EXPECT_TRUE(dienst.Ergaenzen(frei.ID, 1).error().Ist(ErrFreigegeben));

  ASSERT_TRUE(dienst.Verwerfen(ohneRichtung.ID, "weg"));
  // This Vorgang still has no direction, yet the answer is ErrVerworfen: the discarded status is
  // checked before the direction.
  EXPECT_TRUE(dienst.Ergaenzen(ohneRichtung.ID, 1).error().Ist(ErrVerworfen));

}

}  // namespace
}  // namespace zelto::vorgang
