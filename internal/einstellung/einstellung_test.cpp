/*
 * Runs the settings service against a real database in a temporary folder, with a fixed clock so
 * that stored times can be compared exactly. Bad input is expected to come back as field messages
 * in a successful result, so the tests look at the result and at its Pruefung separately. Some
 * tests write raw rows past the service to reach values that saving would never produce, and
 * others count rows and audit entries to show that a refused save leaves both untouched.
 */
#include "internal/einstellung/einstellung.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::einstellung {
namespace {

// gtest builds a new fixture, with its own TempOrdner, for each test, so rows saved by one test do
// not reach another.
class EinstellungTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    dienst.DB = st->DB;
    dienst.Jetzt = [] { return *zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00"); };
  }
  // Plain INSERT without the upsert of the service: each key can be written once per test, and no
  // audit entry is made.
  void roh(const std::string& schluessel, const std::string& wert) {
    ASSERT_TRUE(st->DB->Exec("INSERT INTO einstellung (schluessel, wert, geaendert) VALUES (?, ?, ?)", schluessel,
                             wert, "2026-01-01T00:00:00+01:00"));
  }
  // Reads the stored text directly, without the defaults that loading fills in, so nullopt means
  // that the key has no row.
  std::optional<std::string> gespeichert(const std::string& schluessel) {
    auto z = st->DB->QueryRow("SELECT wert FROM einstellung WHERE schluessel = ?", schluessel);
    if (!*z) return std::nullopt;
    return (*z)->Text(0);
  }
  int64_t protokollEintraege() { return (*st->DB->QueryRow("SELECT count(*) FROM protokoll"))->Ganz(0); }
  // The name is the one field a company must have; the empty fields are optional and Land defaults
  // to DE.
  Firma gueltigeFirma() {
    Firma f;
    f.Name = "Muster GmbH";
    return f;
  }

  // Declared before st and dienst and therefore destroyed after them, once both have let go of the
  // database inside the folder.
  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  Dienst dienst;
};

TEST_F(EinstellungTest, LeereTabelleGibtDieVorgaben) {
  auto v = dienst.VersandLaden();
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ(v->Port, 587);
  EXPECT_EQ(v->Verschluesselung, "starttls");
  EXPECT_TRUE(v->Anmeldung);
  EXPECT_TRUE(v->KopieAnMich);
  EXPECT_FALSE(v->ZertifikatIgnorieren);
  EXPECT_EQ(v->Zeitlimit, 15);
  EXPECT_EQ(v->Betreff, "Rechnung {Rechnungsnummer} vom {Rechnungsdatum}");
  // Eleven lines of text, the last one without a line break.
  EXPECT_EQ(std::count(v->Text.begin(), v->Text.end(), '\n'), 10);
  EXPECT_TRUE(v->Text.starts_with("Guten Tag,\n\nanbei erhalten Sie unsere Rechnung {Rechnungsnummer}"));
  EXPECT_TRUE(v->Text.ends_with("{Ansprechpartner}\n{Firma}"));
  EXPECT_FALSE(v->Eingerichtet());

  auto a = dienst.AusgabeLaden();
  ASSERT_TRUE(a);
  EXPECT_EQ(ZuJson(*a).dump(),
            R"({"ordner":"","standard":"zugferd","zugferdProfil":"xrechnung","signieren":false,"signaturGrund":""})");
  EXPECT_EQ(dienst.FirmaLaden()->Land, "DE");
  EXPECT_FALSE(dienst.ImportLaden()->OrdnerAktiv);
  EXPECT_TRUE(dienst.SignaturLaden()->PEM.empty());
}

TEST_F(EinstellungTest, FehlendeSchluesselBehaltenIhreVorgaben) {
  // Four ways a stored value can differ: an empty betreff is replaced on loading, null in
  // antwortAn keeps the default, an unknown key is ignored, and missing keys such as zeitlimit
  // keep theirs.
  roh("versand", R"({"server":"smtp.a.de","betreff":"","port":0,"unbekannt":[1,2],"antwortAn":null})");
  roh("ausgabe", R"({"standard":"","signieren":true})");
  auto v = dienst.VersandLaden();
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ(v->Server, "smtp.a.de");
  EXPECT_EQ(v->Betreff, StandardBetreff);  // empty reads as the built-in subject
  EXPECT_EQ(v->Port, 0);                   // only saving checks the port
  EXPECT_EQ(v->Zeitlimit, 15);
  EXPECT_TRUE(v->KopieAnMich);
  auto a = dienst.AusgabeLaden();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Standard, "zugferd");
  EXPECT_TRUE(a->Signieren);

  // A string where a boolean belongs makes the whole load fail, and the error must name the key.
  roh("import", R"({"ordnerAktiv":"ja"})");
  auto i = dienst.ImportLaden();
  ASSERT_FALSE(i);
  EXPECT_NE(i.error().Text().find("ordnerAktiv"), std::string::npos) << i.error().Text();
}

TEST_F(EinstellungTest, FirmaWirdNormalisiertUndGeprueft) {
  // Each case changes a single field of a valid company; feld is the one key expected to be
  // refused, and pruefen, when set, sees the normalised record.
  struct Fall {
    std::function<void(Firma&)> setzen;
    std::string feld;  // empty: accepted
    std::function<void(const Firma&)> pruefen;
  };
  // Several cases sit just beside a limit: DE12345678 is one digit short, and the name made of a
  // no-break space and a blank shows that trimming covers Unicode blanks.
  const Fall faelle[] = {
      {[](Firma& f) { f.Land = "  at "; }, "", [](const Firma& f) { EXPECT_EQ(f.Land, "AT"); }},
      {[](Firma& f) { f.Land = " "; }, "", [](const Firma& f) { EXPECT_EQ(f.Land, "DE"); }},
      {[](Firma& f) { f.Land = "DEU"; }, "land", nullptr},
      {[](Firma& f) { f.UStIdNr = "de 123 456 789"; }, "", [](const Firma& f) { EXPECT_EQ(f.UStIdNr, "DE123456789"); }},
      {[](Firma& f) { f.UStIdNr = "DE12345678"; }, "ustIdNr", nullptr},
      {[](Firma& f) { f.UStIdNr = "ATU12345678"; }, "", nullptr},
      {[](Firma& f) { f.UStIdNr = "X"; }, "ustIdNr", nullptr},
      {[](Firma& f) { f.Email = "buchhaltung"; }, "email", nullptr},
      {[](Firma& f) { f.Email = " info@firma "; }, "", [](const Firma& f) { EXPECT_EQ(f.Email, "info@firma"); }},
      {[](Firma& f) { f.IBAN = "de89 3704 0044 0532 0130 00"; }, "",
       [](const Firma& f) { EXPECT_EQ(f.IBAN, "DE89370400440532013000"); }},
      {[](Firma& f) { f.IBAN = "DE00 1234 5678 9012 3456 78"; }, "iban", nullptr},
      {[](Firma& f) { f.WIdNr = "de 123456789 00001"; }, "", [](const Firma& f) { EXPECT_EQ(f.WIdNr, "DE123456789-00001"); }},
      {[](Firma& f) { f.WIdNr = "DE123456789-00000"; }, "wIdNr", nullptr},
      {[](Firma& f) { f.BIC = " cobadeff xxx"; }, "", [](const Firma& f) { EXPECT_EQ(f.BIC, "COBADEFFXXX"); }},
      {[](Firma& f) { f.Name = "\u00A0 "; }, "name", nullptr},
  };
  for (const auto& fall : faelle) {
    Firma f = gueltigeFirma();
    fall.setzen(f);
    auto g = dienst.FirmaSpeichern(f);
    ASSERT_TRUE(g) << g.error().Text();
    if (fall.feld.empty()) {
      EXPECT_TRUE(g->Ok()) << g->Pruefung.Text();
      auto geladen = dienst.FirmaLaden();
      ASSERT_TRUE(geladen);
      // Firma has no comparison operator, so equality is checked through its JSON, which also
      // shows that storing and loading lose nothing.
      EXPECT_EQ(ZuJson(*geladen), ZuJson(g->Wert));
    } else {
      EXPECT_EQ(g->Pruefung.Felder.size(), 1u) << g->Pruefung.Text();
      EXPECT_EQ(g->Pruefung.Felder.count(fall.feld), 1u) << g->Pruefung.Text();
    }
    if (fall.pruefen) fall.pruefen(g->Wert);
  }
  // Register and W-IdNr are left out of the stored value when empty.
  ASSERT_TRUE(dienst.FirmaSpeichern(gueltigeFirma()));
  EXPECT_EQ(gespeichert("firma")->find("register"), std::string::npos);
  EXPECT_EQ(gespeichert("firma")->find("wIdNr"), std::string::npos);
}

TEST_F(EinstellungTest, UngueltigeEingabeAendertNichts) {
  Firma f = gueltigeFirma();
  f.Name = "Alt GmbH";
  ASSERT_TRUE(dienst.FirmaSpeichern(f)->Ok());
  ASSERT_EQ(protokollEintraege(), 1);
  const auto vorher = gespeichert("firma");

  // Two of the three odd values are errors; " de " is normalised to DE and must not show up among
  // the messages.
  Firma falsch;
  falsch.Name = "  ";
  falsch.Email = "ohne-at";
  falsch.Land = " de ";
  auto g = dienst.FirmaSpeichern(falsch);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Pruefung.Felder,
            (std::map<std::string, std::string>{{"email", "Die E-Mail-Adresse ist nicht gültig."},
                                                {"name", "Bitte den Namen des eigenen Unternehmens angeben."}}));
  // email precedes name because the map sorts by key, although the name is checked first.
  EXPECT_EQ(g->Pruefung.Text(),
            "Die E-Mail-Adresse ist nicht gültig. Bitte den Namen des eigenen Unternehmens angeben.");
  EXPECT_EQ(g->Wert.Land, "DE");  // the normalised record comes back
  EXPECT_EQ(gespeichert("firma"), vorher);
  EXPECT_EQ(protokollEintraege(), 1);

  // A failed audit entry rolls the value back as well.
  Signaturzertifikat s{"PEM", "", "signatur-0123456789ab"};
  // The value is inserted before the audit entry is refused, so the missing row afterwards proves
  // the rollback.
  auto verweigert = dienst.SignaturSpeichern(s, JsonSortiert{{"schluesselPasswort", "x"}});
  ASSERT_FALSE(verweigert);
  EXPECT_FALSE(gespeichert("signatur"));
  EXPECT_EQ(protokollEintraege(), 1);
}

TEST_F(EinstellungTest, SpeichernSchreibtWertUndProtokollZusammen) {
  Firma f = gueltigeFirma();
  ASSERT_TRUE(dienst.FirmaSpeichern(f)->Ok());
  f.Name = "Neu GmbH";
  ASSERT_TRUE(dienst.FirmaSpeichern(f)->Ok());
  auto zeilen = st->DB->Query("SELECT schluessel, geaendert FROM einstellung");
  ASSERT_EQ(zeilen->size(), 1u);
  EXPECT_EQ((*zeilen)[0].Text(1), zeit::RFC3339(dienst.Jetzt()));
  EXPECT_EQ(dienst.FirmaLaden()->Name, "Neu GmbH");

  Signaturzertifikat s{"-----BEGIN CERTIFICATE-----", "alt", "signatur-0123456789ab"};
  ASSERT_TRUE(dienst.SignaturSpeichern(s, JsonSortiert{{"schluessel", "signatur-0123456789ab"}}));
  auto geladen = dienst.SignaturLaden();
  EXPECT_EQ(geladen->Erzeugt, zeit::RFC3339(dienst.Jetzt()));
  EXPECT_EQ(geladen->Schluessel, "signatur-0123456789ab");

  ASSERT_TRUE(dienst.SicherungVermerken({"2026-10-07T19:00:00+02:00", "/home/a/x.zelto-sicherung"}));
  EXPECT_EQ(dienst.SicherungLaden()->Datei, "/home/a/x.zelto-sicherung");

  auto liste = protokoll::Liste(*st->DB, "system", 0, 0, 0);
  ASSERT_TRUE(liste);
  // Two company saves, one certificate and one backup, listed with the latest first; the fixed
  // clock gives all four the same time, so the order cannot come from the time alone.
  ASSERT_EQ(liste->size(), 4u);
  EXPECT_EQ((*liste)[0].Aktion, "sicherung_erstellt");
  EXPECT_EQ((*liste)[0].Details, (JsonSortiert{{"datei", "/home/a/x.zelto-sicherung"},
                                               {"zeitpunkt", "2026-10-07T19:00:00+02:00"}}));
  EXPECT_EQ((*liste)[1].Aktion, "signaturzertifikat_erzeugt");
  EXPECT_EQ((*liste)[2].Aktion, "einstellung_firma");
  EXPECT_EQ((*liste)[2].Details, (JsonSortiert{{"name", "Neu GmbH"}}));
  EXPECT_EQ((*liste)[2].Ergebnis, "ok");
}

TEST_F(EinstellungTest, Ausgabe) {
  // Folder and format are both wrong, but the format comes first in the else chain and hides the
  // folder.
  auto zweiFehler = dienst.AusgabeSpeichern(Ausgabe{"/gibt/es/nicht", "pdf", "xrechnung", false, ""});
  ASSERT_TRUE(zweiFehler);
  EXPECT_EQ(zweiFehler->Pruefung.Felder,
            (std::map<std::string, std::string>{{"standard", "Unbekanntes Ausgabeformat."}}));

  // The empty format and profile are filled with defaults before the checks, so the folder is the
  // first to fail; the message shows the trimmed path.
  auto ordnerFehlt = dienst.AusgabeSpeichern(Ausgabe{" /gibt/es/nicht ", "", "", false, ""});
  ASSERT_TRUE(ordnerFehlt);
  EXPECT_EQ(ordnerFehlt->Pruefung.Felder.at("ordner"), "Der Ordner „/gibt/es/nicht“ ist nicht erreichbar. Bitte den Ordner anlegen (oder das Laufwerk verbinden) oder einen anderen Ordner wählen.");
  EXPECT_EQ(dienst.AusgabeSpeichern(Ausgabe{"", "beide", "zugferd", false, ""})->Pruefung.Felder.at("zugferdProfil"),
            "Unbekanntes Profil.");

  std::string grund;
  // Each ä takes two bytes, so the text has 240 bytes but 120 characters and would fail a byte
  // count.
  for (int i = 0; i < 120; ++i) grund += "ä";
  auto genau = dienst.AusgabeSpeichern(Ausgabe{ordner.pfad.string(), "", "", true, "  " + grund + " "});
  ASSERT_TRUE(genau);
  EXPECT_TRUE(genau->Ok()) << genau->Pruefung.Text();
  EXPECT_EQ(genau->Wert.SignaturGrund, grund);
  EXPECT_EQ(genau->Wert.Standard, "zugferd");
  auto zuLang = dienst.AusgabeSpeichern(Ausgabe{"", "xml", "en16931", true, grund + "ö"});
  EXPECT_EQ(zuLang->Pruefung.Felder.at("signaturGrund"), "Bitte höchstens 120 Zeichen.");
  // Still the reason saved with genau, so the refused save wrote nothing.
  EXPECT_EQ(dienst.AusgabeLaden()->SignaturGrund, grund);
}

TEST_F(EinstellungTest, Import) {
  auto leer = dienst.ImportSpeichern(Import{true, "  "});
  EXPECT_EQ(leer->Pruefung.Felder.at("ordner"), "Bitte einen Ordner wählen.");
  auto fehlt = dienst.ImportSpeichern(Import{true, "C:\\Eingang"});
  EXPECT_EQ(fehlt->Pruefung.Felder.at("ordner"), "Der Ordner „C:\\Eingang“ ist nicht erreichbar. Bitte den Ordner anlegen (oder das Laufwerk verbinden) oder einen anderen Ordner wählen.");
  auto aus = dienst.ImportSpeichern(Import{false, " C:\\Eingang "});  // inactive: kept unchecked
  ASSERT_TRUE(aus);
  EXPECT_TRUE(aus->Ok());
  EXPECT_EQ(dienst.ImportLaden()->Ordner, "C:\\Eingang");
  EXPECT_TRUE(dienst.ImportSpeichern(Import{true, ordner.pfad.string()})->Ok());
}

TEST_F(EinstellungTest, Versand) {
  // Port, encryption and login come from the defaults of Versand; the blanks around the server are
  // there for the trimming check.
  auto gueltig = [] {
    Versand v;
    v.Server = " smtp.firma.de ";
    v.Benutzer = "rechnung@firma.de";
    v.Absender = "rechnung@firma.de";
    return v;
  };
  Versand v = gueltig();
  // 500 is above the cap of 120 and the subject holds only blanks, yet both are corrected without
  // a message.
  v.Zeitlimit = 500;
  v.Betreff = "  ";
  auto g = dienst.VersandSpeichern(v);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->Ok()) << g->Pruefung.Text();
  auto geladen = dienst.VersandLaden();
  EXPECT_EQ(geladen->Zeitlimit, 120);
  EXPECT_EQ(geladen->Server, "smtp.firma.de");
  EXPECT_EQ(geladen->Betreff, StandardBetreff);
  EXPECT_TRUE(geladen->Eingerichtet());
  v.Zeitlimit = -3;
  EXPECT_EQ(dienst.VersandSpeichern(v)->Wert.Zeitlimit, 15);

  // felder lists all keys expected to be refused; an empty set means the record is accepted.
  struct Fall {
    std::function<void(Versand&)> setzen;
    std::set<std::string> felder;
  };
  const Fall faelle[] = {
      {[](Versand& v) { v.Server = "smtp.firma.de:587"; }, {"server"}},
      {[](Versand& v) { v.Server = "https//smtp"; }, {"server"}},
      {[](Versand& v) { v.Server = ""; }, {"server"}},
      {[](Versand& v) { v.Port = 0; }, {"port"}},
      {[](Versand& v) { v.Port = 65536; }, {"port"}},
      {[](Versand& v) { v.Verschluesselung = ""; }, {"verschluesselung"}},
      {[](Versand& v) { v.Benutzer = " "; }, {"benutzer"}},
      {[](Versand& v) {
         // With login switched off an empty user name is allowed.
         v.Benutzer = "";
         v.Anmeldung = false;
       },
       {}},
      // Accepted for the company (only "@" counts), refused as sender.
      {[](Versand& v) { v.Absender = "info@firma"; }, {"absender"}},
      {[](Versand& v) { v.AntwortAn = "a b@c.de"; }, {"antwortAn"}},
      {[](Versand& v) {
         // Unlike the output settings, the e-mail account reports all failing fields at once.
         v.Port = 70000;
         v.Absender = "";
       },
       {"port", "absender"}},
  };
  for (const auto& fall : faelle) {
    Versand x = gueltig();
    fall.setzen(x);
    auto r = dienst.VersandSpeichern(x);
    ASSERT_TRUE(r);
    std::set<std::string> felder;
    // Only the keys are compared, so the wording can change without touching the table.
    for (const auto& [k, m] : r->Pruefung.Felder) felder.insert(k);
    EXPECT_EQ(felder, fall.felder) << r->Pruefung.Text();
  }
  // port sorts before verschluesselung, which fixes the order of the two messages.
  auto zwei = dienst.VersandSpeichern([&] {
    Versand x = gueltig();
    x.Port = 0;
    x.Verschluesselung = "tls";
    return x;
  }());
  EXPECT_EQ(zwei->Pruefung.Text(), "Port 1–65535 (üblich: 587 mit STARTTLS, 465 mit SSL). Unbekannte Verschlüsselung.");
  EXPECT_TRUE(EmailGueltig(" a@b.de "));
  EXPECT_FALSE(EmailGueltig("a@b@c.de"));
}

}  // namespace
}  // namespace zelto::einstellung
