// The signature methods of the application: certificate and key of a data
// area, the signing function the case service gets, and the signature light
// of archived files.
#include <openssl/x509.h>

#include "app/signaturen.h"
#include "app/testhilfe.h"
#include "internal/geheim/speichertresor.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::app {
namespace {

using namespace test;

// Puts an in-memory vault in place of the one in use, so that the tests can look up the private
// key in werte, delete it or compare it without touching a real keyring. The vault is set through
// a free function and not through App, so it outlives a single test unless it is put back.
class SignaturFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    tresor = std::make_shared<geheim::Speichertresor>();
    alterTresor = geheim::TresorSetzen(tresor);
  }
  // Undoes SetUp in reverse order: the former vault returns before the base fixture cleans up.
  void TearDown() override {
    geheim::TresorSetzen(alterTresor);
    AppFixture::TearDown();
  }
  // Stores the company data that the certificate and the signature draw on: Name becomes the
  // holder, Ort the place of signing. A failed ASSERT leaves only this helper, not the test that
  // called it.
  void firma(App& app, const std::string& name) {
    einstellung::Firma f;
    f.Name = name;
    f.Strasse = "Hauptstraße 1";
    f.PLZ = "50667";
    f.Ort = "Köln";
    f.UStIdNr = "DE123456789";
    auto g = app.stand()->einstellung->FirmaSpeichern(f);
    ASSERT_TRUE(g && g->Ok());
  }
  // Saves a fresh Ausgabe, so every field but Signieren is written with its default.
  void signieren(App& app, bool an) {
    einstellung::Ausgabe a;
    a.Signieren = an;
    auto g = app.stand()->einstellung->AusgabeSpeichern(a);
    ASSERT_TRUE(g && g->Ok());
  }
  std::string geheimname(App& app) { return App::signaturGeheim(*app.stand()); }

  std::shared_ptr<geheim::Speichertresor> tresor;
  std::shared_ptr<geheim::Tresor> alterTresor;
};

TEST_F(SignaturFixture, ZertifikatErzeugenUndStand) {
  App app;
  app.starten();
  auto leer = app.SignaturStand();
  ASSERT_TRUE(leer);
  EXPECT_EQ((*leer)["vorhanden"], false);
  EXPECT_FALSE(leer->contains("inhaber"));
  std::string name = geheimname(app);
  EXPECT_TRUE(name.starts_with("signatur-"));
  // "signatur-" has 9 characters, which leaves 12 for the part that follows.
  EXPECT_EQ(name.size(), 21u);
  EXPECT_EQ((*leer)["speicherort"], "Schlüsselbund des Systems („Zelto/" + name + "“)");

  // Without a company name there is no holder to write into the certificate, so the call fails
  // before the name is stored and succeeds after it.
  EXPECT_EQ(app.SignaturZertifikatErzeugen().error().Text(),
            "Bitte zuerst die Unternehmensdaten (Firmenname) hinterlegen.");
  firma(app, "Muster GmbH");
  auto s = rufe(app, "SignaturZertifikatErzeugen");
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ((*s)["vorhanden"], true);
  EXPECT_EQ((*s)["schluesselFehlt"], false);
  EXPECT_EQ((*s)["inhaber"], "Muster GmbH");
  EXPECT_EQ((*s)["aussteller"], "Muster GmbH");
  EXPECT_EQ((*s)["selbstAusgestellt"], true);
  EXPECT_FALSE(s->contains("abgelaufen"));
  EXPECT_EQ((*s)["fingerabdruck"].get<std::string>().size(), 79u);  // 16 groups of 4, 15 blanks
  EXPECT_TRUE(tresor->werte.contains("Zelto/" + name));
  auto eintraege = protokollVon(app, "signaturzertifikat_erzeugt");
  ASSERT_EQ(eintraege.size(), 1u);

  // The key deleted from the keyring: the certificate is there, its key not.
  tresor->werte.clear();
  auto ohne = app.SignaturStand();
  EXPECT_EQ((*ohne)["vorhanden"], true);
  EXPECT_EQ((*ohne)["schluesselFehlt"], true);
  // Signing has to be on here: switched off, the signer returns success without bytes and the
  // missing key would not show.
  signieren(app, true);
  auto f = app.stand()->vorgang->Signierer(pdfwerk::test::EineSeite({}));
  ASSERT_FALSE(f);
  EXPECT_TRUE(f.error().Text().starts_with("Der private Signaturschlüssel fehlt auf diesem PC")) << f.error().Text();
}

TEST_F(SignaturFixture, SigniererDesVorgangsdienstes) {
  App app;
  app.starten();
  firma(app, "Muster GmbH");
  ASSERT_TRUE(app.SignaturZertifikatErzeugen());
  std::string pdf = pdfwerk::test::EineSeite({});
  // Signing off: no bytes, no error.
  auto aus = app.stand()->vorgang->Signierer(pdf);
  // The result has three outcomes to tell apart: an error, success without PDF when signing is
  // off, and success with the signed bytes.
  ASSERT_TRUE(aus);
  EXPECT_FALSE(aus->PDF);

  // The same running service signs after this change, so the setting takes effect without a
  // restart.
  signieren(app, true);
  auto an = app.stand()->vorgang->Signierer(pdf);
  ASSERT_TRUE(an) << an.error().Text();
  ASSERT_TRUE(an->PDF);
  EXPECT_EQ(an->Details["unterzeichner"], "Muster GmbH");
  EXPECT_EQ(an->Details["verfahren"], "adbe.pkcs7.detached, SHA-256");
  // Ties the signature to the stored certificate: both must report the same fingerprint.
  EXPECT_EQ(an->Details["fingerabdruck"], (*app.SignaturStand())["fingerabdruck"]);
  // Judges the signed bytes alone, with no archive or cache in between.
  auto licht = pruefbericht::SignaturAmpel(*an->PDF);
  EXPECT_EQ(licht.Status, "gueltig");
  EXPECT_EQ(licht.Signaturen[0].Grund, "Rechnung ausgestellt mit Zelto");
  EXPECT_EQ(licht.Signaturen[0].Ort, "Köln");

  // Five years and a day later the certificate has expired.
  auto spaeter = signaturen::Signierer(app.stand()->einstellung, geheimname(app), [] {
    // The clock is passed in, so expiry can be tested without waiting. 5 * 366 + 1 is 1831 days,
    // while five calendar years have at most 1827, so the date lies past the end whatever leap
    // years fall in between.
    return zeit::Jetzt() + std::chrono::hours(24 * (5 * 366 + 1));
  });
  auto abgelaufen = spaeter(pdf);
  ASSERT_FALSE(abgelaufen);
  EXPECT_EQ(abgelaufen.error().Text(),
            "Das Signaturzertifikat ist abgelaufen. Bitte unter Einstellungen → Dokumente ein neues erzeugen.");
}

// When the certificate cannot be stored, the earlier key goes back, so a key
// never pairs with another certificate.
TEST_F(SignaturFixture, SchluesselBleibtBeimZertifikat) {
  App app;
  app.starten();
  firma(app, "Muster GmbH");
  ASSERT_TRUE(app.SignaturZertifikatErzeugen());
  std::string ziel = "Zelto/" + geheimname(app);
  std::string alterSchluessel = tresor->werte[ziel];
  auto vorher = (*app.SignaturStand())["fingerabdruck"];
  // The trigger fires on updates of the one row only, so the first certificate must already be
  // stored. ABORT undoes the statement, and the row keeps the old certificate while the vault,
  // which the database cannot roll back, has to be restored by the code.
  ASSERT_TRUE(app.stand()->db->DB->Exec(
      "CREATE TRIGGER sperre BEFORE UPDATE ON einstellung WHEN OLD.schluessel = 'signatur' "
      "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
  EXPECT_FALSE(app.SignaturZertifikatErzeugen());
  EXPECT_EQ(tresor->werte[ziel], alterSchluessel);
  EXPECT_EQ((*app.SignaturStand())["fingerabdruck"], vorher);
  EXPECT_EQ((*app.SignaturStand())["schluesselFehlt"], false);
}

TEST_F(SignaturFixture, ZertifikatExportieren) {
  App app;
  Speicherdialog d;
  app.SetzeDialoge(&d);
  app.starten();
  EXPECT_EQ(app.SignaturZertifikatSpeichern().error().Text(), "Es ist noch kein Signaturzertifikat erzeugt.");
  firma(app, "Muster GmbH");
  ASSERT_TRUE(app.SignaturZertifikatErzeugen());
  // No answer is queued in the dialog yet, which counts as cancelling: success with an empty path,
  // not an error.
  EXPECT_EQ(*app.SignaturZertifikatSpeichern(), "");  // cancelled
  const std::string ziel = (t.pfad / "z.cer").string();
  d.antworten = {ziel};
  auto p = rufe(app, "SignaturZertifikatSpeichern");
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_EQ(*p, ziel);
  EXPECT_EQ(d.titel, "Signaturzertifikat speichern unter");
  // The blank in "Muster GmbH" becomes a hyphen in the suggested file name.
  EXPECT_EQ(d.vorschlag, "Signaturzertifikat-Muster-GmbH.cer");
  std::string der = lesen(ziel);
  auto z = signatur::ZertifikatLesen(der);
  ASSERT_TRUE(z);
  EXPECT_EQ(signatur::CommonName(X509_get_subject_name(z->get())), "Muster GmbH");
  // The mask keeps the nine read, write and execute bits. The certificate holds no private key, so
  // others may read it.
  EXPECT_EQ(fs::status(ziel).permissions() & fs::perms::all, fs::perms(0644));
}

TEST_F(SignaturFixture, AmpelArchivierterDateien) {
  App app;
  app.starten();
  EXPECT_FALSE(app.SignaturAmpel(99));
  firma(app, "Muster GmbH");
  ASSERT_TRUE(app.SignaturZertifikatErzeugen());
  signieren(app, true);
  auto s = app.stand()->vorgang->Signierer(pdfwerk::test::EineSeite({}));
  ASSERT_TRUE(s && s->PDF);
  schreiben(t.pfad / "ein" / "signiert.pdf", *s->PDF);
  schreiben(t.pfad / "ein" / "ohne.pdf", pdfwerk::test::EineSeite({.inhalt = "0 1 0 rg 10 10 20 20 re f\n"}));
  auto a = app.importiereDatei((t.pfad / "ein" / "signiert.pdf").string());
  auto b = app.importiereDatei((t.pfad / "ein" / "ohne.pdf").string());
  ASSERT_TRUE(a.OK && b.OK) << a.Text << b.Text;
  // The import returns the id of the case, but the light is asked for by the id of the archived
  // file, hence the detour through Laden.
  auto va = app.stand()->vorgang->Laden(a.VorgangID);
  auto vb = app.stand()->vorgang->Laden(b.VorgangID);
  auto gruen = rufe(app, "SignaturAmpel", Json::array({va->Original.ID}));
  ASSERT_TRUE(gruen) << gruen.error().Text();
  EXPECT_EQ((*gruen)["status"], "gueltig");
  EXPECT_EQ((*gruen)["signaturen"][0]["gueltig"], true);

  // A file changed in the archive is reported, and not cached.
  auto pfad = app.stand()->archiv->Pfad(vb->Original);
  // Adds the owner's write bit and keeps the others, so that the overwrite also works on a
  // write-protected archive file.
  fs::permissions(pfad, fs::perms::owner_write, fs::perm_options::add);
  schreiben(pfad, "%PDF-1.4 verändert");
  for (int i = 0; i < 2; ++i) {
    auto r = app.SignaturAmpel(vb->Original.ID);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["status"], "ungueltig");
    EXPECT_EQ((*r)["text"], "Die archivierte Datei stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen.");
  }
  // With the original bytes back, the checksum matches again. Had the mismatch been cached, the
  // status would still be "ungueltig".
  schreiben(pfad, lesen(t.pfad / "ein" / "ohne.pdf"));
  EXPECT_EQ((*app.SignaturAmpel(vb->Original.ID))["status"], "keine");

  // A light once computed comes from the cache.
  pfad = app.stand()->archiv->Pfad(va->Original);
  fs::permissions(pfad, fs::perms::owner_write, fs::perm_options::add);
  schreiben(pfad, "weg");
  // The file now holds "weg", yet the light computed before stays green: a cached light says
  // nothing about the present state of the file.
  EXPECT_EQ((*app.SignaturAmpel(va->Original.ID))["status"], "gueltig");

  // The rows of a list in one call: each file once, an unknown one with its
  // sentence beside the others; a call beyond the bound or with a text refused.
  const std::string ga = std::to_string(va->Original.ID), gb = std::to_string(vb->Original.ID);
  // The outer array is the argument list, the inner one the single argument. Four ids go in: the
  // repeated one collapses, giving two lights, and 99 gives the one error.
  auto zeilen = rufe(app, "SignaturAmpeln", Json::array({Json::array({va->Original.ID, vb->Original.ID, va->Original.ID, 99})}));
  ASSERT_TRUE(zeilen) << zeilen.error().Text();
  EXPECT_EQ((*zeilen)["lichter"].size(), 2u);
  EXPECT_EQ((*zeilen)["lichter"][ga]["status"], "gueltig");
  EXPECT_EQ((*zeilen)["lichter"][gb]["status"], "keine");
  EXPECT_EQ((*zeilen)["fehler"].size(), 1u);
  EXPECT_FALSE((*zeilen)["fehler"]["99"].get<std::string>().empty());
  // A text among the ids refuses the whole call, instead of landing under "fehler" like an unknown
  // id.
  EXPECT_FALSE(rufe(app, "SignaturAmpeln", Json::array({Json::array({va->Original.ID, "2"})})));
  // One id repeated past the bound is still refused, so the bound counts entries before duplicates
  // are dropped.
  EXPECT_FALSE(app.SignaturAmpeln(std::vector<int64_t>(App::kAmpelnJeRuf + 1, va->Original.ID)));
}

// Without starten each call must return the not-ready error, whatever id is passed.
TEST_F(SignaturFixture, OhneDatenbank) {
  App app;
  EXPECT_TRUE(app.SignaturStand().error().Ist(ErrNichtBereit));
  EXPECT_TRUE(app.SignaturAmpel(1).error().Ist(ErrNichtBereit));
  EXPECT_TRUE(app.SignaturAmpeln({1}).error().Ist(ErrNichtBereit));
}

}  // namespace
}  // namespace zelto::app
