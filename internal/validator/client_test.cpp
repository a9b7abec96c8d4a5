// The online validation client against a scripted stand-in service on
// loopback: what is sent (parsed by Python's email parser), how each answer
// or failure becomes a result, which failures are tried a second time, and
// cancelling during a request and during the pause.
#include "internal/validator/client.h"

#include <gtest/gtest.h>

#include <thread>

#include "internal/validator/testdienst.h"

namespace zelto::validator {
namespace {

using namespace std::chrono_literals;

class ClientTest : public ::testing::Test {
 protected:
  // The smart pointer gives up ownership to the plain static pointer, so TearDownTestSuite has to
  // delete it; that also stops the server and removes its folder. Without Python, Starten returns
  // null and the delete does nothing.
  static void SetUpTestSuite() { dienst = test::Testdienst::Starten(ZELTO_QUELLE).release(); }
  static void TearDownTestSuite() {
    delete dienst;
    dienst = nullptr;
  }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, which is why the bodies use `dienst`
    // without a null check.
    if (!dienst) GTEST_SKIP() << "/usr/bin/python3 fehlt";
  }
  // The behaviour becomes the first path element and so selects the answer. The pause is cut from
  // the default 3 s to 50 ms because several table rows run into a second attempt.
  Client client(const std::string& verhalten) const {
    Client c;
    c.Adresse = dienst->Adresse(verhalten);
    c.Pause = 50ms;
    c.Zeitlimit = 10s;
    c.UserAgent = "Zelto/test";
    return c;
  }
  static test::Testdienst* dienst;
};
test::Testdienst* ClientTest::dienst = nullptr;

const std::string XML = "<?xml version=\"1.0\"?><rsm:CrossIndustryInvoice/>";

TEST_F(ClientTest, AnswersAndFailuresBecomeResults) {
  struct Fall {
    // `http` is 0 when no answer arrived, and an empty `fehlerart` marks a finished check, whether
    // the invoice was valid or not.
    std::string verhalten, status, fehlerart;
    int64_t http, versuche;
    std::string meldung;  // the message, or its beginning when it ends in "*"
  };
  // Two attempts appear just where the first answer was 502, 503 or 504; 500 and 501 stay at one.
  // The "reset" row is a network failure with a single attempt: the connection existed, so the
  // request may have been counted and must not be repeated.
  const std::vector<Fall> faelle = {
      {"gueltig", "gueltig", "", 200, 1, ""},
      {"ungueltig", "ungueltig", "", 200, 1, ""},
      {"keinjson", "fehlgeschlagen", "antwort", 200, 1, "Die Antwort des Prüfdienstes ist nicht lesbar: *"},
      {"tief", "fehlgeschlagen", "antwort", 200, 1,
       "Die Antwort des Prüfdienstes ist nicht lesbar: validator: Die Angaben sind zu tief verschachtelt (mehr als 64 "
       "Ebenen)."},
      {"status401", "fehlgeschlagen", "schluessel", 401, 1,
       "Der API-Schlüssel wurde abgelehnt (ungültig, abgelaufen oder Testphase beendet). Antwort des Dienstes: "
       "Nachricht des Dienstes"},
      {"status403", "fehlgeschlagen", "schluessel", 403, 1, "Der API-Schlüssel wurde abgelehnt*"},
      {"status402", "fehlgeschlagen", "kontingent", 402, 1, "Kontingent erschöpft*"},
      {"status429", "fehlgeschlagen", "kontingent", 429, 1, "Kontingent erschöpft*"},
      {"status413", "fehlgeschlagen", "zu_gross", 413, 1,
       "Die Datei ist für den Prüfdienst zu groß. Antwort des Dienstes: Nachricht des Dienstes"},
      {"status404", "fehlgeschlagen", "abgelehnt", 404, 1,
       "Der Prüfdienst hat die Anfrage abgelehnt (HTTP 404). Antwort des Dienstes: Nachricht des Dienstes"},
      {"status500", "fehlgeschlagen", "dienst", 500, 1, "Der Prüfdienst ist gerade nicht verfügbar (HTTP 500).*"},
      {"status501", "fehlgeschlagen", "dienst", 501, 1, "*"},
      {"status502", "fehlgeschlagen", "dienst", 502, 2, "*"},
      {"status503", "fehlgeschlagen", "dienst", 503, 2, "*"},
      {"status504", "fehlgeschlagen", "dienst", 504, 2, "*"},
      // The second attempt's result is the final one.
      {"einmal503", "gueltig", "", 200, 2, ""},
      // An HTML page is no text of the service.
      {"html", "fehlgeschlagen", "dienst", 502, 2, "Der Prüfdienst ist gerade nicht verfügbar (HTTP 502)."},
      {"detail", "fehlgeschlagen", "abgelehnt", 400, 1,
       "Der Prüfdienst hat die Anfrage abgelehnt (HTTP 400). Antwort des Dienstes: " + std::string(300, 'x') + " …"},
      {"text", "fehlgeschlagen", "abgelehnt", 418, 1,
       "Der Prüfdienst hat die Anfrage abgelehnt (HTTP 418). Antwort des Dienstes: kein Tee"},
      {"reset", "fehlgeschlagen", "netz", 0, 1,
       "Keine Verbindung zum Prüfdienst. Internetverbindung, Proxy oder Firewall prüfen."},
  };
  // The request count below is compared with the whole log of a behaviour, so names must not
  // repeat in the table, and this test has to run before others that send to "gueltig".
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.verhalten);
    Ergebnis e = client(f.verhalten).Pruefen({}, "schluessel-123", "Rechnung.xml", XML);
    EXPECT_EQ(e.Status, f.status);
    EXPECT_EQ(e.Fehlerart, f.fehlerart);
    EXPECT_EQ(e.HTTPStatus, f.http);
    EXPECT_EQ(e.Versuche, f.versuche);
    // Holds for the "reset" row as well, although its HTTP status is 0.
    EXPECT_TRUE(e.Erreicht);
    EXPECT_EQ(dienst->Anfragen(f.verhalten).size(), static_cast<size_t>(f.versuche));
    // The star is cut off and the rest compared as a beginning. A lone "*" leaves an empty
    // beginning, which fits any message, so those rows don't check the text.
    if (f.meldung.ends_with('*')) {
      EXPECT_TRUE(e.Meldung.starts_with(f.meldung.substr(0, f.meldung.size() - 1))) << e.Meldung;
    } else {
      EXPECT_EQ(e.Meldung, f.meldung);
    }
    // "ungueltig" carries an answer too: a negative verdict is a completed check, not a failure.
    EXPECT_EQ(e.Antwort.has_value(), f.fehlerart.empty());
    // Error answers must keep their raw body as well; the row with status 0 never received one.
    if (f.http != 0) {
      EXPECT_FALSE(e.Roh.empty());
    }
  }
  // These extra requests come after the loop because they would upset its request counts. The
  // first shows that an unreadable body is still handed over in `Roh`.
  Ergebnis keinJson = client("keinjson").Pruefen({}, "k-12345678", "a.xml", XML);
  EXPECT_EQ(keinJson.Roh, "Prüfung läuft");
  Ergebnis ungueltig = client("ungueltig").Pruefen({}, "k-12345678", "a.xml", XML);
  // The ASSERT forms end the test here, before an empty optional or an empty list would be
  // accessed.
  ASSERT_TRUE(ungueltig.Antwort);
  ASSERT_EQ(ungueltig.Antwort->Errors.size(), 1u);
  EXPECT_EQ(ungueltig.Antwort->Errors[0].Code, "BR-DE-15");
}

TEST_F(ClientTest, SendsOneFilePartWithCleanedNameTypeAndKey) {
  struct Fall {
    std::string name, dateiname, typ;
  };
  // In the first row the text after the last "\" is `Re "1".PDF`; both quotes become "_", giving
  // "Re _1_.PDF", and the upper-case extension still counts as PDF. The tab in the third row is
  // below U+0020 and is replaced too.
  const std::vector<Fall> faelle = {
      {"C:\\Rechnungen\\Re \"1\".PDF", "Re _1_.PDF", "application/pdf"},
      {"/tmp/a/rechnung.xml", "rechnung.xml", "application/xml"},
      {"ohne\tendung", "ohne_endung", "application/octet-stream"},
      {"bericht.json", "bericht.json", "application/octet-stream"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // Earlier tests and rows have already sent to "gueltig", so one more request is expected
    // rather than exactly one.
    auto vorher = dienst->Anfragen("gueltig").size();
    const std::string schluessel = "Schl\xC3\xBCssel/+=";  // sent exactly as given
    Ergebnis e = client("gueltig").Pruefen({}, schluessel, f.name, XML);
    EXPECT_EQ(e.Status, "gueltig") << e.Meldung;
    // The list needs a variable of its own: `a` below refers to an element inside it.
    auto anfragen = dienst->Anfragen("gueltig");
    ASSERT_EQ(anfragen.size(), vorher + 1);
    const Json& a = anfragen.back();
    EXPECT_EQ(a["accept"], "application/json");
    EXPECT_EQ(a["ua"], "Zelto/test");
    ASSERT_TRUE(a["teile"].is_array());
    ASSERT_EQ(a["teile"].size(), 1u);
    EXPECT_EQ(a["teile"][0]["name"], "file");
    EXPECT_EQ(a["teile"][0]["dateiname"], f.dateiname);
    EXPECT_EQ(a["teile"][0]["typ"], f.typ);
    EXPECT_EQ(a["teile"][0]["laenge"], XML.size());
  }
  // The header as stored, raw bytes included (Python reads them as Latin-1).
  auto a = dienst->Anfragen("gueltig").back();
  // The two bytes C3 BC are read as the characters U+00C3 and U+00BC, which written as UTF-8 are
  // C3 83 and C2 BC. Four bytes here thus prove that two were sent unchanged.
  EXPECT_EQ(a["schluessel"], "Schl\xC3\x83\xC2\xBCssel/+=");
}

TEST_F(ClientTest, KeyAndSizeAreCheckedBeforeAnyRequest) {
  // A key made of white space alone is treated like a missing one, and zero attempts shows that
  // nothing was tried.
  Ergebnis leer = client("gueltig").Pruefen({}, " \t ", "a.xml", XML);
  EXPECT_EQ(leer.Fehlerart, "schluessel");
  EXPECT_EQ(leer.Meldung, "Kein API-Schlüssel hinterlegt (Einstellungen → Prüfdienst).");
  EXPECT_FALSE(leer.Erreicht);
  EXPECT_EQ(leer.Versuche, 0);

  // One byte too many, 10'485'761, which the message still rounds to 10 MB, the same figure as the
  // limit.
  std::string gross(MaxDateiGroesse + 1, 'x');
  Ergebnis zuGross = client("gross").Pruefen({}, "k-12345678", "a.pdf", gross);
  EXPECT_EQ(zuGross.Fehlerart, "zu_gross");
  EXPECT_EQ(zuGross.Meldung, "Die Datei ist 10 MB groß; der Prüfdienst nimmt höchstens 10 MB an.");
  EXPECT_EQ(zuGross.Versuche, 0);
  // No other test sends to "gross", so an empty log proves that the file never left.
  EXPECT_TRUE(dienst->Anfragen("gross").empty());

  // Exactly the limit is sent, unchanged.
  gross.pop_back();
  // With one byte removed the size is 10'485'760, so the limit itself is still allowed.
  Ergebnis genau = client("gueltig").Pruefen({}, "k-12345678", "a.pdf", gross);
  EXPECT_EQ(genau.Status, "gueltig") << genau.Meldung;
  EXPECT_EQ(dienst->Anfragen("gueltig").back()["teile"][0]["laenge"], MaxDateiGroesse);
}

TEST_F(ClientTest, UnreachableIsTriedTwiceAfterThePause) {
  Client c = client("");
  c.Adresse = test::Testdienst::Unerreichbar();
  c.Pause = 300ms;
  auto start = std::chrono::steady_clock::now();
  Ergebnis e = c.Pruefen({}, "k-12345678", "a.xml", XML);
  // Only a lower bound is checked: the 300 ms pause lies between the two refused attempts, and a
  // slow machine may add to it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(e.Fehlerart, "netz");
  EXPECT_EQ(e.Meldung, "Keine Verbindung zum Prüfdienst. Internetverbindung, Proxy oder Firewall prüfen.");
  EXPECT_EQ(e.Versuche, 2);
  EXPECT_FALSE(e.Erreicht);
  EXPECT_EQ(e.HTTPStatus, 0);

  // A name that does not resolve never left either; an unusable address
  // cannot even be sent.
  c.Adresse = "http://pruefdienst.invalid/api/validate";
  e = c.Pruefen({}, "k-12345678", "a.xml", XML);
  EXPECT_EQ(e.Fehlerart, "netz");
  EXPECT_FALSE(e.Erreicht);
  c.Adresse = "ftp://127.0.0.1/api/validate";
  e = c.Pruefen({}, "k-12345678", "a.xml", XML);
  EXPECT_EQ(e.Fehlerart, "netz");
  EXPECT_FALSE(e.Erreicht);
}

TEST_F(ClientTest, TimeOutCountsAsReachedAndIsNotRepeated) {
  Client c = client("langsam");
  // Far below the fixture's 10 s, so that the limit of the attempt ends the request.
  c.Zeitlimit = 500ms;
  Ergebnis e = c.Pruefen({}, "k-12345678", "a.xml", XML);
  EXPECT_EQ(e.Fehlerart, "zeit");
  EXPECT_EQ(e.Meldung,
            "Der Prüfdienst hat nicht rechtzeitig geantwortet. Ob die Prüfung dort gezählt wurde, ist unklar.");
  EXPECT_EQ(e.Versuche, 1);
  EXPECT_TRUE(e.Erreicht);
}

TEST_F(ClientTest, CancelEndsRequestOrPauseAtOnce) {
  // During the request: it may have been counted.
  {
    std::stop_source halt;
    // The thread is declared after `halt` and is therefore destroyed, and joined, before it; the
    // captured reference stays valid.
    std::jthread abbrechen([&] {
      std::this_thread::sleep_for(300ms);
      halt.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    Ergebnis e = client("langsam").Pruefen(halt.get_token(), "k-12345678", "a.xml", XML);
    // The bound lies well under the 10 s limit of the attempt, so a return in time can come from
    // the stop request but not from a time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(e.Fehlerart, "abgebrochen");
    EXPECT_EQ(e.Meldung, "Prüfung abgebrochen.");
    EXPECT_EQ(e.Versuche, 1);
    EXPECT_TRUE(e.Erreicht);
  }
  // During the pause after an unreachable first attempt: it never left.
  {
    Client c = client("");
    c.Adresse = test::Testdienst::Unerreichbar();
    // Loopback refuses the first attempt almost at once, so the stop after 300 ms falls into this
    // long pause. Ending within 3 s shows that the pause was cut short.
    c.Pause = 10s;
    std::stop_source halt;
    std::jthread abbrechen([&] {
      std::this_thread::sleep_for(300ms);
      halt.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    Ergebnis e = c.Pruefen(halt.get_token(), "k-12345678", "a.xml", XML);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(e.Fehlerart, "abgebrochen");
    // The second attempt never started, so it isn't counted.
    EXPECT_EQ(e.Versuche, 1);
    EXPECT_FALSE(e.Erreicht);
  }
}

}  // namespace
}  // namespace zelto::validator
