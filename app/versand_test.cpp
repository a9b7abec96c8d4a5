// The e-mail methods over the bridge: settings with the keyring password of
// each data area, the practice simulation, the data lock of a send, and the
// whole path against Debian's aiosmtpd on loopback (STARTTLS with login).
#include <sys/stat.h>

#include <fstream>

#include "app/ausgabe_testhilfe.h"
#include "app/bruecke_testhilfe.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/geheim/speichertresor.h"
#include "libs/erechnung/mailer/testserver.h"

namespace zelto::app {
namespace {

using namespace test;

const std::string kPasswort = "Pw-7f3Kx!q";

class VersandAppTest : public AusgabeAppTest {
 protected:
  // The vault is exchanged before starten, so whatever the app does from its start on meets the
  // in-memory one. TresorSetzen hands back the vault that was active until then, which TearDown
  // needs to restore. The bridge comes last because it is built around an app that is already
  // running.
  void SetUp() override {
    AusgabeAppTest::SetUp();
    tresor = std::make_shared<geheim::Speichertresor>();
    alterTresor = geheim::TresorSetzen(tresor);
    // Opening a file is replaced by noting its path: no viewer starts on the test machine, and a
    // test can compare the paths of several openings.
    app.SetzeDateiOeffnen([this](const std::string& p) -> Ergebnis<> {
      geoeffnet.push_back(p);
      return {};
    });
    app.starten();
    bruecke.emplace(app);
  }
  // Undone in reverse order: the bridge goes first, while app still exists and before the vault
  // behind its calls is exchanged again.
  void TearDown() override {
    bruecke.reset();
    geheim::TresorSetzen(alterTresor);
    AusgabeAppTest::TearDown();
  }
  // One call over the bridge; every answer is kept for the search for the password.
  Ergebnis<Json> ruf(const std::string& name, Json args = Json::array()) {
    auto a = post(**bruecke, name, args);
    // Kept before the status is looked at, so refusals and unexpected statuses are searched for
    // the password as well.
    antworten += a.rumpf.dump();
    if (a.status == 200) return a.rumpf;
    // 422 carries the sentence of the refusing method, which tests compare word for word. Another
    // status becomes e.g. "Status 500", so a failure of the bridge itself is not mistaken for a
    // refusal.
    if (a.status == 422) return Fehlschlag(a.rumpf.value("fehler", std::string()));
    return Fehlschlag(Format("Status %d", a.status));
  }
  // The account as the settings page sends it. It holds no password: that travels as a separate
  // second argument of VersandEinstellungSpeichern.
  Json konto(int port, bool anmeldung = true) {
    return Json{{"server", "127.0.0.1"}, {"port", port},          {"verschluesselung", "starttls"},
                {"anmeldung", anmeldung}, {"benutzer", "kunde"},  {"absender", "rechnung@firma.example"},
                {"zeitlimit", 5}};
  }
  // The placeholder makes an unexpected success show up as a failed text comparison instead of
  // reading the error of a result that has none.
  std::string fehlerVon(const Ergebnis<Json>& r) { return r ? std::string("(kein Fehler)") : r.error().Text(); }

  App app;
  // Optional because it can be built only after starten. Declared after app, it would also be
  // destroyed before it.
  std::optional<LaufendeBruecke> bruecke;
  // The same object the app uses, kept with its concrete type so that tests can read the stored
  // values directly.
  std::shared_ptr<geheim::Speichertresor> tresor;
  std::shared_ptr<geheim::Tresor> alterTresor;
  std::vector<std::string> geoeffnet;
  std::string antworten;
};

// Shared by the connection test, the test message and the send: all three have to name the same
// cause in the same words.
const std::string kKeinPasswort =
    "Kein SMTP-Passwort hinterlegt (Einstellungen → E-Mail-Versand). Nach einem Rechnerwechsel muss es neu "
    "eingegeben werden.";

// Follows one account through its states: not set up, refused, saved, saved again without a
// password, password removed, login switched off. Each step builds on what the one before left
// behind.
TEST_F(VersandAppTest, EinstellungenUndPasswort) {
  auto leer = ruf("VersandEinstellungLaden");
  ASSERT_TRUE(leer) << leer.error().Text();
  EXPECT_EQ((*leer)["passwortHinterlegt"], false);
  EXPECT_EQ((*leer)["eingerichtet"], false);
  EXPECT_EQ((*leer)["platzhalter"].size(), 12u);
  EXPECT_EQ((*leer)["speicherort"], "Schlüsselbund des Systems („Zelto/smtp-passwort“)");
  // Outside practice the key is absent rather than false; the practice test below expects it to be
  // true.
  EXPECT_FALSE(leer->contains("simuliert"));
  EXPECT_EQ(fehlerVon(ruf("VersandVerbindungTesten")),
            "Der E-Mail-Versand ist noch nicht eingerichtet (Einstellungen → E-Mail-Versand).");

  // An invalid port with a new password: neither is stored.
  auto falsch = ruf("VersandEinstellungSpeichern", Json::array({konto(0), kPasswort}));
  // Invalid entries are a successful call with the marked fields in "felder"; a save that worked
  // answers with an empty object, as the next one shows.
  ASSERT_TRUE(falsch) << falsch.error().Text();
  EXPECT_TRUE((*falsch)["felder"].contains("port"));
  EXPECT_EQ((*falsch)["meldung"], "Bitte die markierten Angaben prüfen.");
  EXPECT_TRUE(tresor->werte.empty());
  EXPECT_TRUE(protokollVon(app, "smtp_passwort_gespeichert").empty());

  auto gut = ruf("VersandEinstellungSpeichern", Json::array({konto(2525), kPasswort}));
  ASSERT_TRUE(gut) << gut.error().Text();
  EXPECT_EQ(*gut, Json::object());
  EXPECT_EQ(tresor->werte["Zelto/smtp-passwort"], kPasswort);
  // An empty password keeps the stored one and writes no entry.
  ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({konto(2526), ""})));
  EXPECT_EQ(tresor->werte["Zelto/smtp-passwort"], kPasswort);
  auto eintraege = protokollVon(app, "smtp_passwort_gespeichert");
  ASSERT_EQ(eintraege.size(), 1u);
  EXPECT_EQ(eintraege[0].Details["server"], "127.0.0.1");
  EXPECT_EQ(eintraege[0].Details["benutzer"], "kunde");
  auto geladen = ruf("VersandEinstellungLaden");
  EXPECT_EQ((*geladen)["passwortHinterlegt"], true);
  EXPECT_EQ((*geladen)["eingerichtet"], true);
  // The second save did take effect: the port moved from 2525 to 2526 while the password stayed as
  // it was.
  EXPECT_EQ((*geladen)["konto"]["port"], 2526);

  // Removed (e.g. another machine): every use of the account names the cause.
  ASSERT_TRUE(ruf("VersandPasswortEntfernen"));
  EXPECT_TRUE(tresor->werte.empty());
  EXPECT_EQ(protokollVon(app, "smtp_passwort_entfernt").size(), 1u);
  EXPECT_EQ(fehlerVon(ruf("VersandVerbindungTesten")), kKeinPasswort);
  EXPECT_EQ(fehlerVon(ruf("VersandTestnachricht", Json::array({""}))), kKeinPasswort);
  // The test itself sets up no case or output with id 1. The missing password is what the answer
  // has to name.
  Json auftrag{{"an", {"a@kunde.example"}}, {"betreff", "R"}, {"text", "T"}, {"ausgabeIds", {1}}};
  EXPECT_EQ(fehlerVon(ruf("VersandSenden", Json::array({1, auftrag}))), kKeinPasswort);

  // Without a login no password is asked for: the test reaches the (closed) port.
  ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({konto(1, false), ""})));
  auto ohne = fehlerVon(ruf("VersandVerbindungTesten"));
  EXPECT_EQ(ohne.find("SMTP-Passwort"), std::string::npos) << ohne;
  auto test = protokollVon(app, "smtp_verbindungstest");
  // One entry after three connection tests: the two stopped by the missing setup and the missing
  // password leave none, the one that tried the port is logged with its failure.
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].Ergebnis, "fehler");

  // The password is in none of the database files, the audit log or the answers.
  for (auto& e : fs::recursive_directory_iterator(wurzel)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::string inhalt((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(inhalt.find(kPasswort), std::string::npos) << e.path();
  }
  // The password holds no character that JSON escapes, so it would stand unchanged in the dumped
  // answers.
  EXPECT_EQ(antworten.find(kPasswort), std::string::npos);
}

TEST_F(VersandAppTest, UebungSimuliertUndEigenesPasswort) {
  {
    // The exchange to the practice area takes the data lock. The inner block ends its lifetime
    // before the calls below, because a send is refused while somebody else holds it.
    auto sperre = app.datenSperreVersuchen();
    auto ziel = app.stand()->orte.MitDaten((t.pfad / "uebung").string());
    auto r = app.austauschen(sperre, ziel, false, [](Verdrahtung& w) { w.uebungAktiv = true; });
    ASSERT_TRUE(r) << r.error().Text();
  }
  ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({konto(1), kPasswort})));
  // Practice has a name of its own in the keyring, so a password typed there cannot overwrite the
  // real one.
  EXPECT_EQ(tresor->werte.count("Zelto/smtp-passwort-uebung"), 1u);
  auto stand = ruf("VersandEinstellungLaden");
  EXPECT_EQ((*stand)["simuliert"], true);
  EXPECT_EQ((*stand)["speicherort"], "Schlüsselbund des Systems („Zelto/smtp-passwort-uebung“)");

  auto v = ruf("VersandVerbindungTesten");
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ(*v, "Übung: Die Verbindung wurde nur simuliert – es wurde kein Server angesprochen.");
  auto e = protokollVon(app, "smtp_verbindungstest");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].Details["simuliert"], true);
  // The blanks around the address are gone in the answer. Only the beginning is compared, up to
  // the bracket.
  auto n = ruf("VersandTestnachricht", Json::array({" a@kunde.example "}));
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_TRUE(n->get<std::string>().starts_with("Testnachricht an a@kunde.example vom Server angenommen ("));
  EXPECT_EQ(fehlerVon(ruf("VersandTestnachricht", Json::array({"kein-at"}))),
            "„kein-at“ ist keine gültige E-Mail-Adresse.");

  // A case sent while practising goes through every step but reaches no
  // server (port 1 is closed).
  int64_t id = freigegeben(app);
  ASSERT_TRUE(ruf("Ausgeben", Json::array({id, Json::array()})));
  auto vorschlag = ruf("VersandVorbereiten", Json::array({id}));
  ASSERT_TRUE(vorschlag) << vorschlag.error().Text();
  auto r = ruf("VersandSenden", Json::array({id, versandAuftrag(*vorschlag, "a@kunde.example")}));
  ASSERT_TRUE(r) << r.error().Text();
  // "versand" in the answer means the message went out; a send that still needs confirmations
  // answers with "bestaetigen" instead.
  ASSERT_TRUE(r->contains("versand")) << r->dump();
  EXPECT_EQ((*r)["versand"]["status"], "angenommen");
}

TEST_F(VersandAppTest, SendenHaeltDieDatensperre) {
  auto sperre = app.datenSperreVersuchen();  // a send in progress
  ASSERT_TRUE(sperre.owns_lock());
  // The empty order does not matter here: the held lock is reported at once, without waiting for
  // it.
  EXPECT_EQ(fehlerVon(ruf("VersandSenden", Json::array({1, Json::object()}))),
            "Es wird bereits gesendet. Bitte warten.");
  // Creating a tenant works while the lock is held; only switching to it is refused.
  auto neu = app.MandantAnlegen("Zweite GmbH");
  ASSERT_TRUE(neu) << neu.error().Text();
  EXPECT_FALSE(app.MandantWechseln(2)) << "a tenant switch is refused meanwhile";
  EXPECT_EQ(app.stand()->mandant.id, 1);
  sperre.unlock();
  // Once it is free, the next send goes ahead (here to the missing setup).
  EXPECT_EQ(fehlerVon(ruf("VersandSenden", Json::array({1, Json{{"an", {"a@b.de"}}}}))),
            "Der E-Mail-Versand ist noch nicht eingerichtet (Einstellungen → E-Mail-Versand).");
  // The switch refused above was possible: the lock alone stopped it. The
  // new tenant has its own password name.
  auto wechsel = app.MandantWechseln(2);
  ASSERT_TRUE(wechsel) << wechsel.error().Text();
  // The tenant number is part of the name, so each tenant's account finds its own password; the
  // first tenant's name carries no number.
  EXPECT_EQ(App::versandGeheim(*app.stand()), "smtp-passwort-mandant-2");
}

TEST_F(VersandAppTest, AiosmtpdMitStarttls) {
  if (!mailer::test::serverMoeglich()) GTEST_SKIP() << "/usr/bin/python3 mit aiosmtpd (python3-aiosmtpd) fehlt";
  fs::path ordner = t.pfad / "smtp";
  fs::create_directories(ordner);
  ASSERT_TRUE(mailer::test::zertifikateAnlegen(ordner));
  // OpenSSL takes its default CA file from this variable. It has to point at the test's own ca.pem
  // before the app makes its first connection.
  setenv("SSL_CERT_FILE", (ordner / "ca.pem").c_str(), 1);
  // The server gets the same password that is saved below, so the login works only if the app
  // fetches it from the vault and sends it.
  mailer::test::Server server("smtp_server.py",
                              {"--art", "starttls", "--cert", (ordner / "localhost.pem").string(), "--key",
                               (ordner / "localhost.key").string(), "--passwort", kPasswort},
                              ordner / "s");
  ASSERT_GT(server.port(), 0);
  ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({konto(server.port()), kPasswort})));
  auto v = ruf("VersandVerbindungTesten");
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ(*v, Format("Verbindung zu 127.0.0.1:%d (STARTTLS) und Anmeldung erfolgreich.", server.port()));
  // With login switched off the sentence claims no login.
  ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({konto(server.port(), false), ""})));
  auto ohne = ruf("VersandVerbindungTesten");
  ASSERT_TRUE(ohne) << ohne.error().Text();
  EXPECT_EQ(*ohne, Format("Verbindung zu 127.0.0.1:%d (STARTTLS) ohne Anmeldung erfolgreich.", server.port()));
  // Login is switched on again with an empty password: the one stored at the first save is still
  // there and is used from here on.
  ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({konto(server.port()), ""})));

  auto n = ruf("VersandTestnachricht", Json::array({""}));
  ASSERT_TRUE(n) << n.error().Text();
  // Read back from the server, so the checks cover the mail as it arrived and not as it was
  // composed.
  std::string mail = server.nachricht(1);
  EXPECT_NE(mail.find("Diese Testnachricht wurde von Zelto gesendet."), std::string::npos) << mail;
  EXPECT_NE(mail.find("Server: 127.0.0.1:" + std::to_string(server.port()) + " (STARTTLS)"), std::string::npos);

  // A case: prepared, then sent with the confirmations it asks for.
  int64_t id = freigegeben(app);
  auto aus = ruf("Ausgeben", Json::array({id, Json::array()}));
  ASSERT_TRUE(aus) << aus.error().Text();
  auto vorschlag = ruf("VersandVorbereiten", Json::array({id}));
  ASSERT_TRUE(vorschlag) << vorschlag.error().Text();
  EXPECT_EQ((*vorschlag)["absender"], "rechnung@firma.example");
  Json ids = Json::array();
  // The order names its attachments by output id, taken from the proposal; that is why the case is
  // put out before it is prepared.
  for (const auto& a : (*vorschlag)["anlagen"]) ids.push_back(a["ausgabeId"]);
  Json auftrag{{"an", {"a@kunde.example"}}, {"betreff", "Rechnung"}, {"text", "Anbei"}, {"ausgabeIds", ids}};
  auto r = ruf("VersandSenden", Json::array({id, auftrag}));
  ASSERT_TRUE(r) << r.error().Text();
  // Open points come back as codes and nothing is sent yet. The same order is sent again with
  // those codes in "bestaetigt"; without open points the first call already delivers.
  if (r->contains("bestaetigen")) {
    EXPECT_FALSE(r->contains("versand"));
    Json codes = Json::array();
    for (const auto& h : (*r)["bestaetigen"]) codes.push_back(h["code"]);
    auftrag["bestaetigt"] = codes;
    r = ruf("VersandSenden", Json::array({id, auftrag}));
    ASSERT_TRUE(r) << r.error().Text();
  }
  ASSERT_TRUE(r->contains("versand")) << r->dump();
  EXPECT_EQ((*r)["versand"]["status"], "angenommen");
  int64_t vid = (*r)["versand"]["id"];
  auto liste = ruf("VersandListe", Json::array({id}));
  // One entry, even if two calls were needed: the one that merely asked for confirmation leaves
  // none.
  ASSERT_EQ(liste->size(), 1u);

  // Opened twice: the same view copy replaced, never the archived file.
  ASSERT_TRUE(ruf("VersandNachrichtOeffnen", Json::array({id, vid})));
  ASSERT_TRUE(ruf("VersandNachrichtOeffnen", Json::array({id, vid})));
  ASSERT_EQ(geoeffnet.size(), 2u);
  EXPECT_EQ(geoeffnet[0], geoeffnet[1]);
  // Named after case and sending, e.g. Versand_5_3.eml for sending 3 of case 5, so copies of
  // different messages do not replace each other.
  EXPECT_EQ(fs::path(geoeffnet[0]).filename(), Format("Versand_%d_%d.eml", id, vid));
  EXPECT_EQ(fs::path(geoeffnet[0]).parent_path().filename(), "ansicht");
  struct stat st{};
  ASSERT_EQ(::stat(geoeffnet[0].c_str(), &st), 0);
  // The copy holds the complete message, so only its owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(antworten.find(kPasswort), std::string::npos);
}

// SSL/TLS against a STARTTLS port, and a port where nobody listens: the page reads what to change, the library's text only under
// "Details", and the log keeps the same sentence.
TEST_F(VersandAppTest, FalscherTlsModusAufDeutsch) {
  if (!mailer::test::serverMoeglich()) GTEST_SKIP() << "/usr/bin/python3 mit aiosmtpd (python3-aiosmtpd) fehlt";
  fs::path ordner = t.pfad / "smtp";
  fs::create_directories(ordner);
  ASSERT_TRUE(mailer::test::zertifikateAnlegen(ordner));
  setenv("SSL_CERT_FILE", (ordner / "ca.pem").c_str(), 1);
  // Returned as a pointer so that the server lives on in the test while the loop below connects to
  // it.
  auto server = [&](const char* art, const char* name) {
    return std::make_unique<mailer::test::Server>(
        "smtp_server.py",
        std::vector<std::string>{"--art", art, "--cert", (ordner / "localhost.pem").string(), "--key",
                                 (ordner / "localhost.key").string(), "--passwort", kPasswort},
        ordner / name);
  };
  auto starttls = server("starttls", "s1");
  ASSERT_GT(starttls->port(), 0);
  int frei = 0;
  {
    // A port that was just free: nothing listens there.
    mailer::test::Server kurz("smtp_server.py", {"--art", "plain"}, ordner / "s3");
    // Only the number outlives the block. The server has to be gone before the loop connects, or
    // the second case would find a listener.
    frei = kurz.port();
  }
  struct Fall {
    int port;
    const char* verschluesselung;
    const char* satz;
  };
  // In the first case the client opens with a TLS handshake while the server expects plain SMTP
  // first; in the second no connection comes about at all.
  for (const auto& f : std::vector<Fall>{
           {starttls->port(), "ssl", "Die Verschlüsselung passt nicht zum Port"},
           {frei, "starttls", "Der Server nimmt an diesem Port keine Verbindung an."},
       }) {
    SCOPED_TRACE(f.verschluesselung);
    Json k = konto(f.port);
    k["verschluesselung"] = f.verschluesselung;
    ASSERT_TRUE(ruf("VersandEinstellungSpeichern", Json::array({k, kPasswort})));
    const std::string text = fehlerVon(ruf("VersandVerbindungTesten"));
    // rfind with position 0 is a test for the beginning: the general sentence and the specific one
    // must open the text, whatever follows.
    EXPECT_EQ(text.rfind(std::string("Keine Verbindung zum Mailserver. ") + f.satz, 0), 0u) << text;
    const auto details = text.find(kDetailsMarke);
    ASSERT_NE(details, std::string::npos) << text;
    // Fragments of library and server messages may appear after the marker, but not in the part
    // before it that the user reads first.
    for (const char* roh : {"SSL routines", "wrong version", "smtp-client", "mailer:", "Serverantwort"})
      EXPECT_EQ(text.substr(0, details).find(roh), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zelto::app
