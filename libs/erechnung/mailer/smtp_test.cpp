/*
 * Runs the mailer's SMTP dialogue against separate server processes and against a listening socket
 * that stays silent, and checks the phase, the certainty of the outcome and the recipients'
 * replies. The fixture creates certificates once for its suite and starts servers on request. A
 * test takes the server's port into an account, calls transmit, Transmit or Check, then compares
 * the returned error or result with what the server recorded. The tests with the silent socket
 * need neither the fixture nor its certificates and cover the time limits and the stop request.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "libs/erechnung/mailer/mailer.h"
#include "libs/erechnung/mailer/testserver.h"

namespace zelto::mailer {
namespace {

using namespace std::chrono_literals;
using test::Server;
namespace fs = std::filesystem;

class Smtp : public ::testing::Test {
 protected:
  // Stays empty when the servers cannot run at all, which the teardown uses as the sign that there
  // is nothing to remove.
  static inline fs::path ordner;
  static inline bool bereit = false;

  // The certificate directory carries the process id, so test processes running side by side do
  // not share one. The variable must be set before the first TLS connection, because OpenSSL looks
  // it up when tls() loads the default verify paths; without it the test CA would be unknown and
  // the TLS rows expecting success would fail.
  static void SetUpTestSuite() {
    if (!test::serverMoeglich()) return;
    ordner = fs::temp_directory_path() / ("mailer_smtp_" + std::to_string(::getpid()));
    fs::create_directories(ordner);
    bereit = test::zertifikateAnlegen(ordner);
    // Trusted by this process only.
    setenv("SSL_CERT_FILE", (ordner / "ca.pem").c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (!ordner.empty()) fs::remove_all(ordner);
  }
  // Skipping here keeps the test body from running, so no test goes on to use a missing
  // certificate.
  void SetUp() override {
    if (!bereit) GTEST_SKIP() << "/usr/bin/python3 mit aiosmtpd (python3-aiosmtpd) oder openssl fehlt";
  }

  // GoogleTest builds a new fixture object for each test, so the count starts again at 0.
  // Directory names are distinct within one test only; "s1" may already have been used by an
  // earlier one.
  int n = 0;
  // Adds the certificate and key only when "--art" is among the arguments, so a plain server
  // starts without them. `cert` is the base name of the pair: "anderer" presents a certificate
  // whose name does not match the host the client asks for.
  std::unique_ptr<Server> aiosmtpd(std::vector<std::string> arg, const std::string& cert = "localhost") {
    if (std::find(arg.begin(), arg.end(), "--art") != arg.end()) {
      arg.insert(arg.end(), {"--cert", (ordner / (cert + ".pem")).string(), "--key", (ordner / (cert + ".key")).string()});
    }
    return std::make_unique<Server>("smtp_server.py", arg, ordner / ("s" + std::to_string(++n)));
  }
  // Passes the arguments on unchanged; a test that wants TLS here has to name certificate and key
  // itself.
  std::unique_ptr<Server> stoer(std::vector<std::string> arg) {
    return std::make_unique<Server>("stoerserver.py", arg, ordner / ("s" + std::to_string(++n)));
  }
};

Account konto(int port, std::string art) {
  Account k;
  k.Host = "localhost";
  k.Port = port;
  k.Encryption = std::move(art);
  k.AuthEnabled = true;
  k.Username = "kunde";
  k.Password = "geheim";
  k.TimeoutSeconds = 5;
  k.FromAddress = "rechnung@firma.example";
  return k;
}

// The lines with leading dots exercise the dot stuffing: ".Punktzeile" travels as "..Punktzeile"
// and "..zwei" as "...zwei". As the text ends in CR LF, schliessen() adds nothing but the final
// dot line.
const std::string Nachricht =
    "From: rechnung@firma.example\r\nTo: a@kunde.example\r\nSubject: T\r\n\r\nZeile\r\n.Punktzeile\r\n..zwei\r\n";

// The edge cases of the dialogue against both servers: where it ends, and
// whether the outcome is uncertain. Each row may also look at what the
// server saw.
TEST_F(Smtp, PhasenUndUngewissheit) {
  // The rows fill this by position, so the order of the fields is part of the table; fields left
  // off at the end take the defaults.
  struct Fall {
    std::string name;
    // A factory rather than a server, so that each process starts when its row is reached and goes
    // away with it.
    std::function<std::unique_ptr<Server>()> server;
    std::function<void(Account&)> konto;
    std::string phase;  // "" = success
    // Compared only in rows that name a phase; a success has no error to carry the flag.
    bool unsicher = false;
    std::function<void(const Server&, const Transmission&)> pruefen = nullptr;
    std::vector<std::string> an = {"a@kunde.example"};
  };
  auto keinMail = [](const Server& s, const Transmission&) {
    EXPECT_EQ(s.befehle().find("MAIL FROM"), std::string::npos);
  };
  // Searches commands and logins together, so one helper serves rows that look for a command
  // ("AUTH CRAM-MD5") and rows that look for a login record ("PLAIN ok"). The name is captured by
  // value because the returned lambda outlives the parameter.
  auto mech = [](std::string m) {
    return [m](const Server& s, const Transmission&) {
      auto b = s.befehle() + s.anmeldungen();
      EXPECT_NE(b.find(m), std::string::npos) << b;
    };
  };
  // Each row changes an account preset to "starttls" with login. The login rows pin the choice
  // made in anmeldenMit: CRAM-MD5 wins whenever offered, LOGIN is taken only if PLAIN is absent,
  // and PLAIN is the rest. An offer of "LOGIN PLAIN" therefore ends in PLAIN.
  std::vector<Fall> faelle = {
      {"unbekannte Verschluesselung", [&] { return aiosmtpd({}); },
       [](Account& k) { k.Encryption = "tls"; }, "verbindung", false,
       [](const Server&, const Transmission& t) {
         // verbinden() rejects the mode before it opens a socket. Err holds the bare cause,
         // without the phase that Text() would put in front.
         EXPECT_EQ(t.error->Err.Text(), "mailer: unbekannter Verschlüsselungsmodus \"tls\"");
       }},
      {"leere Verschluesselung wie none, ohne Anmeldung", [&] { return aiosmtpd({}); },
       [](Account& k) { k.Encryption = ""; k.AuthEnabled = false; }, ""},
      {"Anmeldung an, Benutzer leer: kein AUTH", [&] { return stoer({"--auth", "PLAIN"}); },
       [](Account& k) { k.Encryption = "none"; k.Username = ""; }, "", false,
       [](const Server& s, const Transmission&) { EXPECT_EQ(s.befehle().find("AUTH"), std::string::npos); }},
      {"starttls ohne STARTTLS-Angebot", [&] { return stoer({}); }, [](Account&) {}, "verbindung", false, keinMail},
      {"PLAIN ohne TLS zu 127.0.0.2", [&] { return stoer({"--host", "127.0.0.2", "--auth", "PLAIN"}); },
       [](Account& k) { k.Encryption = "none"; k.Host = "127.0.0.2"; }, "anmeldung", false,
       [](const Server& s, const Transmission& t) {
         EXPECT_EQ(s.befehle().find("AUTH"), std::string::npos) << "the password never left";
         EXPECT_EQ(t.error->Text(), "mailer: anmeldung: smtp-anmeldung fehlgeschlagen: unencrypted connection");
       }},
      {"LOGIN ohne TLS", [&] { return stoer({"--host", "127.0.0.2", "--auth", "LOGIN"}); },
       [](Account& k) { k.Encryption = "none"; k.Host = "127.0.0.2"; }, "anmeldung", false,
       [](const Server& s, const Transmission&) { EXPECT_EQ(s.befehle().find("AUTH"), std::string::npos); }},
      {"CRAM-MD5 ohne TLS", [&] { return stoer({"--auth", "CRAM-MD5"}); },
       [](Account& k) { k.Encryption = "none"; k.Host = "127.0.0.1"; }, "", false, mech("AUTH CRAM-MD5")},
      {"CRAM-MD5 vor PLAIN", [&] { return stoer({"--auth", "CRAM-MD5 PLAIN"}); },
       [](Account& k) { k.Encryption = "none"; }, "", false, mech("AUTH CRAM-MD5")},
      {"CRAM-MD5 falsches Passwort", [&] { return stoer({"--auth", "CRAM-MD5"}); },
       [](Account& k) { k.Encryption = "none"; k.Password = "falsch"; }, "anmeldung"},
      {"LOGIN PLAIN ergibt PLAIN", [&] { return aiosmtpd({"--art", "starttls"}); }, [](Account&) {}, "", false,
       mech("PLAIN ok")},
      {"nur LOGIN ergibt LOGIN (SSL)", [&] { return aiosmtpd({"--art", "ssl", "--ohne", "PLAIN"}); },
       [](Account& k) { k.Encryption = "ssl"; }, "", false, mech("LOGIN ok")},
      {"falsches Passwort", [&] { return aiosmtpd({"--art", "starttls"}); },
       [](Account& k) { k.Password = "falsch"; }, "anmeldung"},
      {"Zertifikat fuer anderen Namen (SSL)", [&] { return aiosmtpd({"--art", "ssl"}, "anderer"); },
       [](Account& k) { k.Encryption = "ssl"; }, "verbindung"},
      {"Zertifikat fuer anderen Namen (STARTTLS)", [&] { return aiosmtpd({"--art", "starttls"}, "anderer"); },
       [](Account&) {}, "verbindung", false, keinMail},
      {"anderer Name mit Schalter", [&] { return aiosmtpd({"--art", "ssl"}, "anderer"); },
       [](Account& k) { k.Encryption = "ssl"; k.SkipCertificateVerify = true; }, ""},
      {"IP-Adresse im Zertifikat", [&] { return aiosmtpd({"--art", "ssl"}); },
       [](Account& k) { k.Encryption = "ssl"; k.Host = "127.0.0.1"; }, ""},
      {"ein Empfaenger abgelehnt", [&] { return aiosmtpd({"--art", "starttls", "--ablehnen", "b@kunde.example"}); },
       [](Account&) {}, "", false,
       [](const Server&, const Transmission& t) {
         EXPECT_EQ(t.result.Accepted, std::vector<std::string>{"a@kunde.example"});
         // With one recipient accepted the dialogue goes on, so the refusal is found in the result
         // and not in an error.
         EXPECT_EQ(t.result.Rejected.at("b@kunde.example"), "550 5.1.1 Postfach unbekannt");
         EXPECT_EQ(t.result.ServerReply, "250 2.0.0 Ok: queued as 1");
       },
       {"a@kunde.example", "b@kunde.example"}},
      {"alle Empfaenger abgelehnt",
       [&] { return aiosmtpd({"--art", "starttls", "--ablehnen", "b@k.example", "--ablehnen", "a@k.example"}); },
       [](Account&) {}, "empfaenger", false,
       [](const Server&, const Transmission& t) {
         EXPECT_EQ(t.error->Rejected.size(), 2u);
         // The recipients are sent as b, a but listed as a, b, because the refusals are kept in a
         // std::map.
         EXPECT_EQ(t.error->Text(),
                   "mailer: empfaenger: kein Empfänger wurde vom Server angenommen; abgelehnt: a@k.example (550 "
                   "5.1.1 Postfach unbekannt); b@k.example (550 5.1.1 Postfach unbekannt)");
       },
       {"b@k.example", "a@k.example"}},
      {"554 nach den Daten", [&] { return aiosmtpd({"--art", "starttls", "--daten-ablehnen"}); }, [](Account&) {},
       "bestaetigung", false},
      {"Verbindung nach dem Punkt geschlossen", [&] { return stoer({"--nach-punkt", "schliessen"}); },
       [](Account& k) { k.AuthEnabled = false; k.Encryption = "none"; }, "bestaetigung", true},
      {"Stille nach dem Punkt", [&] { return stoer({"--nach-punkt", "stille"}); },
       [](Account& k) { k.AuthEnabled = false; k.Encryption = "none"; }, "bestaetigung", true},
      {"QUIT unbeantwortet", [&] { return stoer({"--nach-punkt", "quit-schliessen"}); },
       [](Account& k) { k.AuthEnabled = false; k.Encryption = "none"; }, "", false,
       [](const Server&, const Transmission& t) { EXPECT_TRUE(t.result.QuitErr.has_value()); }},
      {"keine Empfaenger", [&] { return stoer({}); }, [](Account&) {}, "empfaenger", false,
       [](const Server& s, const Transmission&) { EXPECT_EQ(s.befehle(), "") << "nothing connected"; },
       {}},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto s = f.server();
    // A failed ASSERT leaves the whole test function, so the remaining rows do not run either.
    ASSERT_GT(s->port(), 0);
    auto k = konto(s->port(), "starttls");
    f.konto(k);
    // The two seconds count from the established connection and must cover TLS, login and message.
    // After the login no step limit applies, so this deadline is what ends the row whose server
    // stays silent after the dot.
    auto t = detail::transmit(k, f.an, Nachricht, 2s);
    if (f.phase.empty()) {
      // The streamed text is evaluated only if the expectation fails, so an empty error is not
      // dereferenced on success.
      EXPECT_FALSE(t.error) << t.error->Text();
    } else {
      // Has to be an ASSERT: the lines below and the row's own check dereference the error.
      ASSERT_TRUE(t.error);
      EXPECT_EQ(t.error->Phase, f.phase) << t.error->Text();
      EXPECT_EQ(t.error->Uncertain, f.unsicher) << t.error->Text();
    }
    if (f.pruefen) f.pruefen(*s, t);
  }
}

// A break while the text is still being written is a certain failure, because the closing dot has
// not gone out and the server cannot have taken the message.
TEST_F(Smtp, ResetWaehrendDerDaten) {
  auto s = stoer({"--reset-im-data"});
  auto k = konto(s->port(), "none");
  k.AuthEnabled = false;
  // The size decides the phase. Datenschreiber flushes at 65536 bytes, so 32 MiB make about 512
  // writes, far more than the socket buffers take, and the reset shows inside schreiben(). A
  // message below 65536 bytes would first be written by schliessen(), where a break counts as
  // "bestaetigung" and uncertain.
  std::string gross = Nachricht + std::string(32 << 20, 'x') + "\r\n";
  auto t = detail::transmit(k, {"a@kunde.example"}, gross, 10s);
  ASSERT_TRUE(t.error);
  EXPECT_EQ(t.error->Phase, "daten") << t.error->Text();
  EXPECT_FALSE(t.error->Uncertain);
}

TEST_F(Smtp, EmpfangeneBytesGleichDenGesendeten) {
  for (const char* art : {"starttls", "ssl"}) {
    SCOPED_TRACE(art);
    auto s = aiosmtpd({"--art", art});
    auto k = konto(s->port(), art);
    auto t = Transmit(k, {"a@kunde.example", "b@kunde.example"}, Nachricht);
    ASSERT_FALSE(t.error) << t.error->Text();
    // Equality of the whole text shows that stuffing and line end handling neither add nor lose a
    // byte once the server has undone the dots.
    EXPECT_EQ(s->nachricht(1), Nachricht) << "dot-unstuffed by the server";
    EXPECT_NE(s->umschlag(1).find("\"von\": \"rechnung@firma.example\""), std::string::npos);
    EXPECT_EQ(t.result.Accepted.size(), 2u);
    EXPECT_TRUE(t.result.Rejected.empty());
  }
}

// A man in the middle appends the replies of a whole dialogue to the answer
// to STARTTLS; the real server behind refuses everything under TLS. Nothing
// that arrived in plain text may be taken as an answer: the connection is
// refused before a single command goes out under TLS.
TEST_F(Smtp, AnhangHinterStarttlsWirdAbgewiesen) {
  // The five appended replies would answer, in order, EHLO, MAIL, RCPT, DATA and the message
  // itself, so a client that kept its plain text buffer across the handshake would report a
  // delivery.
  auto s = stoer({"--starttls-anhang", "250 ok|250 ok|250 ok|354 los|250 angenommen", "--cert",
                  (ordner / "localhost.pem").string(), "--key", (ordner / "localhost.key").string()});
  auto k = konto(s->port(), "starttls");
  // A login would need a further reply and break the forged sequence early, hiding the case under
  // test.
  k.AuthEnabled = false;
  auto t = detail::transmit(k, {"a@kunde.example"}, Nachricht, 5s);
  ASSERT_TRUE(t.error) << "dispatch counted as accepted";
  EXPECT_EQ(t.error->Phase, "verbindung") << t.error->Text();
  EXPECT_FALSE(t.error->Uncertain);
  // verbinden() puts this prefix before any error of tls(), so the check holds whether the extra
  // bytes were already buffered or reached the handshake.
  EXPECT_NE(t.error->Err.Text().find("STARTTLS fehlgeschlagen"), std::string::npos) << t.error->Err.Text();
  // Not a single command went out under TLS.
  EXPECT_TRUE(s->befehle().ends_with("EHLO localhost\nSTARTTLS\n")) << s->befehle();
  EXPECT_TRUE(Check(k)) << "the connection test refuses it too";
}

TEST_F(Smtp, Verbindungstest) {
  auto s = aiosmtpd({"--art", "starttls"});
  auto k = konto(s->port(), "starttls");
  EXPECT_FALSE(Check(k));
  k.Password = "falsch";
  auto f = Check(k);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Phase, "anmeldung");
  // The password is still wrong, yet the phase must now be the connection, since verbinden() runs
  // before anmelden().
  k.Port = 1;  // nobody listens there
  f = Check(k);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Phase, "verbindung");
  // A search from position 0 tests for a prefix; the rest is the system's own error text and is
  // left open.
  EXPECT_EQ(f->Err.Text().rfind("mailer: Verbindung zu localhost:1 fehlgeschlagen: ", 0), 0u) << f->Err.Text();
  // A host containing a colon is put in brackets for the message, so "::1" with port 1 reads
  // "[::1]:1".
  k.Host = "::1";
  k.Encryption = "ssl";
  f = Check(k);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Err.Text().rfind("mailer: TLS-Verbindung zu [::1]:1 fehlgeschlagen: ", 0), 0u) << f->Err.Text();
}

}  // namespace
}  // namespace zelto::mailer

namespace zelto::mailer {
namespace {

using namespace std::chrono_literals;

// A server that accepts connections (the kernel does it for the listening
// socket) and never says a word: every mode gives up after the connect limit,
// the greeting included, and a stop request ends a dialogue at once.
TEST(SmtpStumm, JederModusHatEineGrenzeUndLaesstSichAbbrechen) {
  // The port stays 0 in the zeroed address, so the kernel picks a free one and getsockname() reads
  // it back.
  int lauscher = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(lauscher, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(lauscher, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Nobody calls accept(), so connections stay in the queue. The test opens seven, two for each of
  // three modes and one for the cancellation, which fits the backlog of 16.
  ASSERT_EQ(::listen(lauscher, 16), 0);
  socklen_t l = sizeof a;
  ASSERT_EQ(::getsockname(lauscher, reinterpret_cast<sockaddr*>(&a), &l), 0);
  auto stumm = [&](const std::string& art) {
    Account k;
    k.Host = "127.0.0.1";
    k.Port = ntohs(a.sin_port);
    k.Encryption = art;
    // One second for each step of the setup, so the silent step fails long before the ten minutes
    // of the whole dialogue.
    k.TimeoutSeconds = 1;
    k.FromAddress = "rechnung@firma.example";
    return k;
  };
  // "none" and "starttls" run out of time waiting for the greeting, "ssl" already in the TLS
  // handshake; both waits end in warten(), hence the same text.
  for (const std::string art : {"none", "starttls", "ssl"}) {
    SCOPED_TRACE(art);
    auto beginn = std::chrono::steady_clock::now();
    auto f = Check(stumm(art));
    auto dauer = std::chrono::steady_clock::now() - beginn;
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Phase, Phase::Connection);
    EXPECT_NE(f->Text().find("Zeitüberschreitung"), std::string::npos) << f->Text();
    // Connecting to loopback takes hardly any time and one step of a second expires, which leaves
    // about two seconds of slack for a busy machine.
    EXPECT_LT(dauer, 3s);
    auto t = Transmit(stumm(art), {"a@kunde.example"}, "Subject: T\r\n\r\nx\r\n");
    ASSERT_TRUE(t.error);
    EXPECT_EQ(t.error->Phase, Phase::Connection);
  }
  // Cancelled from another thread while waiting for the greeting.
  std::stop_source halt;
  Account k = stumm("starttls");
  // Long enough that the step limit cannot end the wait first; only the stop request can explain
  // an early return.
  k.TimeoutSeconds = 60;
  k.Stop = halt.get_token();
  std::thread spaeter([&] {
    std::this_thread::sleep_for(200ms);
    halt.request_stop();
  });
  auto beginn = std::chrono::steady_clock::now();
  auto f = Check(k);
  // Joined before the assertions, because a failing ASSERT returns at once and destroying a thread
  // that is still joinable would terminate the program.
  spaeter.join();
  ASSERT_TRUE(f);
  EXPECT_NE(f->Text().find("abgebrochen"), std::string::npos) << f->Text();
  // warten() polls in slices of at most 100 ms, so the stop after 200 ms should be noticed at
  // about 300 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, 2s);
  ::close(lauscher);
}

}  // namespace
}  // namespace zelto::mailer
