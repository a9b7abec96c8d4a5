/*
 * Drives the loopback bridge over real sockets and checks status codes, headers, bodies,
 * deadlines, slot limits and shutdown. The fixture starts a bridge on a free port, lets a second
 * thread run Warten(), and feeds it a method table, an asset handler and a few embedded files kept
 * in memory. A test builds the request as text, sends it through a raw client and takes the answer
 * apart; counters and a recorded list then show whether the program side was reached. Starten()
 * must succeed before port and token are read, and the serving thread must be joined before the
 * bridge and the objects it refers to are destroyed. The last two tests call the range and query
 * helpers directly, without a bridge.
 */
#include "plattform/bruecke.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "plattform/http.h"

namespace zelto::plattform {
namespace {

using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

// --- a raw client, so that the tests see exactly what goes over the wire ---

struct Antwort {
  // Stays 0 when no answer was read, which matches no expected status, so a failed request also
  // fails the status check that follows.
  int status = 0;
  std::map<std::string, std::string> kopf;  // names in lower case
  std::string rumpf;
  // Expects `n` in lower case, as Klient::Lesen stores the names. A missing header gives "", so a
  // comparison with "" cannot tell it from an empty one.
  std::string Kopf(const std::string& n) const {
    auto it = kopf.find(n);
    return it == kopf.end() ? "" : it->second;
  }
};

// One connection with its own receive buffer. Bytes that arrive beyond the current answer stay in
// `puffer_` for the next read, which is what lets tests send several requests at once and read the
// answers one after another.
class Klient {
 public:
  // A failed connect is kept in `verbunden_` instead of failing the test, because some tests
  // expect the connection to be refused after a stop.
  explicit Klient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adr{};
    adr.sin_family = AF_INET;
    adr.sin_port = htons(port);
    adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    verbunden_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&adr), sizeof adr) == 0;
  }
  ~Klient() { ::close(fd_); }
  bool Verbunden() const { return verbunden_; }

  // Repeats until the whole text is out, since send may take only a part. MSG_NOSIGNAL turns a
  // connection closed by the bridge into an error instead of a SIGPIPE that would end the test
  // process. On an error the rest is dropped without a word; the test notices it by the answer.
  void Senden(std::string_view s) {
    while (!s.empty()) {
      ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads until `marke` is in the buffer; false on end or timeout.
  bool LesenBis(std::string_view marke, std::chrono::milliseconds frist = 3s) {
    // The end is fixed once, so that a peer sending single bytes cannot stretch the wait.
    auto ende = Uhr::now() + frist;
    while (puffer_.find(marke) == std::string::npos) {
      if (!MehrLesen(ende)) return false;
    }
    return true;
  }

  // True when the server closes the connection within the time.
  bool GeschlossenBinnen(std::chrono::milliseconds frist) {
    // Whatever still arrives is collected in `puffer_`, so a caller can check afterwards that
    // nothing came. A receive error such as a reset counts as closed too; running out of time
    // gives false.
    auto ende = Uhr::now() + frist;
    while (MehrLesen(ende)) {
    }
    return zu_;
  }

  // Takes exactly one final answer off the front of the buffer. `kopfAnfrage` must be true for
  // HEAD, whose answer announces a length but carries no body; otherwise the read would wait for
  // bytes that never come. Head and body share the one deadline `ende`. An incomplete head, or a
  // body shorter than announced, gives nullopt.
  std::optional<Antwort> Lesen(bool kopfAnfrage = false, std::chrono::milliseconds frist = 3s) {
    auto ende = Uhr::now() + frist;
    if (!LesenBis("\r\n\r\n", frist)) return std::nullopt;
    std::size_t kopfEnde = puffer_.find("\r\n\r\n");
    std::string kopf = puffer_.substr(0, kopfEnde);
    puffer_.erase(0, kopfEnde + 4);
    Antwort a;
    // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
    a.status = std::stoi(kopf.substr(9, 3));
    std::size_t pos = kopf.find("\r\n");
    // `pos` stands on the line break before the header line to be read, which skips the status
    // line. The blank line was cut off with the head, so the last header has no break after it and
    // `naechste` becomes npos, ending the loop.
    while (pos != std::string::npos) {
      std::size_t naechste = kopf.find("\r\n", pos + 2);
      std::string zeile = kopf.substr(pos + 2, naechste == std::string::npos ? std::string::npos : naechste - pos - 2);
      std::size_t d = zeile.find(':');
      std::string name = zeile.substr(0, d);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Skips the colon and the one space after it, so "Allow: GET" gives "GET". A header sent
      // twice keeps its last value.
      a.kopf[name] = zeile.substr(d + 2);
      pos = naechste;
    }
    if (kopfAnfrage) return a;
    // With a length, just that many bytes are taken, and a following answer already received stays
    // in the buffer. Without one, the body is what comes until the connection closes or the time
    // is up, and the two cases are not told apart.
    if (a.kopf.contains("content-length")) {
      std::size_t laenge = std::stoul(a.kopf["content-length"]);
      while (puffer_.size() < laenge)
        if (!MehrLesen(ende)) return std::nullopt;
      a.rumpf = puffer_.substr(0, laenge);
      puffer_.erase(0, laenge);
    } else {
      while (MehrLesen(ende)) {
      }
      a.rumpf = std::move(puffer_);
      // A moved-from string has an unspecified value, so it is emptied before it is used again.
      puffer_.clear();
    }
    return a;
  }

  // Gives out the buffer itself, so that a test can look at unread bytes or clear them before
  // waiting for something new.
  std::string& Puffer() { return puffer_; }

 private:
  // Waits for data once and appends what one recv returns. False means either that the time is
  // over or that the connection has ended; `zu_` is set only for the latter, and GeschlossenBinnen
  // relies on that difference.
  bool MehrLesen(Uhr::time_point ende) {
    // The remainder is cut to whole milliseconds, so less than one millisecond left counts as
    // expired and poll is never given a negative timeout, which would wait forever.
    auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now()).count();
    if (rest <= 0 || zu_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(rest)) <= 0) return false;
    char b[65536];
    ssize_t n = ::recv(fd_, b, sizeof b, 0);
    if (n <= 0) {
      zu_ = true;
      return false;
    }
    puffer_.append(b, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool verbunden_ = false;
  bool zu_ = false;
  std::string puffer_;
};

// --- the program side: a method table and asset handler that record their use ---

class TestGebunden : public Gebunden {
 public:
  // Each name triggers one kind of outcome, and the tests expect a status for it: a value gives
  // 200, a Fehlschlag 422, an exception 500 and nullopt, for an unknown name, 404. Calls run in
  // parallel on the bridge's threads, hence the atomic members. The counter goes up before the
  // name is looked at, so a count of 0 proves that no call came through at all.
  std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& argumente) override {
    aufrufe.fetch_add(1);
    if (name == "echo") return Json{{"argumente", argumente}};
    if (name == "scheitern") return Fehlschlag("Die Rechnung „R-1\" ist \\ ungültig.");
    if (name == "schlafen") {
      std::this_thread::sleep_for(200ms);
      return Json(true);
    }
    if (name == "halten") {
      // Runs until the test lets go (at most 5 s).
      for (int i = 0; i < 500 && !loslassen.load(); ++i) std::this_thread::sleep_for(10ms);
      return Json(true);
    }
    if (name == "werfen") throw std::runtime_error("kaputt");
    // The byte 0xff cannot occur in valid UTF-8, so the answer cannot be written as JSON without
    // replacing it.
    if (name == "kaputtesUtf8") return Json(std::string("Datei-\xff.pdf"));
    return std::nullopt;
  }
  std::atomic<int> aufrufe{0};
  // Set by a test to let a running "halten" call return.
  std::atomic<bool> loslassen{false};
};

// Holds its own strings, because the handler is given mere views of the method and path.
struct AssetAufruf {
  std::string methode, pfad;
};

class BrueckeTest : public ::testing::Test {
 protected:
  // Short deadlines let the tests wait them out, and small sizes let them go over the limits with
  // little data: the head may have 4,096 bytes, so a header of 5,000 is too much. `leerlauf` stays
  // far above `kopffrist`, so a test can tell which of the two closed a connection. The limits for
  // connections and streams keep their defaults.
  static BrueckenGrenzen Grenzen() {
    BrueckenGrenzen g;
    g.rumpf_max = 1u << 20;
    g.kopf_max = 4u << 10;
    g.lesefrist = 400ms;
    g.kopffrist = 400ms;
    g.leerlauf = 5s;
    g.lebenszeichen = 150ms;
    return g;
  }

  // Port and token are read after Starten() and before the serving thread exists. If the start
  // fails, the ASSERT leaves early and no thread is started.
  void SetUp() override {
    bruecke_ = std::make_unique<Bruecke>(
        gebunden_, ereignisse_,
        [this](std::string_view methode, std::string_view pfad) {
          // The handler runs on the bridge's threads while the test thread reads the list, so both
          // need the lock.
          std::lock_guard<std::mutex> l(m_);
          assetAufrufe_.push_back({std::string(methode), std::string(pfad)});
          AssetAntwort a;
          if (pfad.starts_with("/original/8")) {
            // A file from the disk, as archived files are served.
            int fd = ::memfd_create("original", MFD_CLOEXEC);
            std::string inhalt = "%PDF-1.7 aus der Datei";
            // Writing leaves the file offset at 22, the end of the content. The tests still expect
            // the bytes from 0 on, so an answer must not depend on where the offset stands. If
            // creating or writing the file fails, the answer keeps its default values.
            if (fd >= 0 && ::write(fd, inhalt.data(), inhalt.size()) == static_cast<ssize_t>(inhalt.size())) {
              a.status = 200;
              a.medientyp = "application/pdf";
              a.datei = std::make_shared<AssetDatei>(fd, inhalt.size());
            }
          }
          if (pfad.starts_with("/original/7")) {
            a.status = 200;
            a.medientyp = "application/pdf";
            a.inhalt = "%PDF-1.7 Inhalt";
            // This caching permission is there to be overridden: the tests expect "no-store" in
            // the answer, while the Content-Disposition passes through.
            a.kopf = {{"Cache-Control", "max-age=3600"}, {"Content-Disposition", "inline; filename=\"original.pdf\""}};
          }
          // A path that matches neither prefix returns the untouched default answer, which the
          // tests expect to arrive as 404.
          return a;
        },
        dateien_, 0, Grenzen());
    auto zeile = bruecke_->Starten();
    ASSERT_TRUE(zeile) << zeile.error().Text();
    zeile_ = *zeile;
    port_ = bruecke_->Port();
    token_ = bruecke_->Token();
    faden_ = std::thread([this] { bruecke_->Warten(); });
  }

  // Some tests have already stopped the bridge and joined the thread, so stopping must work a
  // second time and the join is conditional. The join has to come before the members go: a
  // joinable std::thread ends the process when destroyed, and the handler uses `m_` and
  // `assetAufrufe_`, which are destroyed before `bruecke_`.
  void TearDown() override {
    bruecke_->Stoppen();
    if (faden_.joinable()) faden_.join();
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // One request on a fresh connection (closed after the answer).
  std::string Roh(const std::string& methode, const std::string& ziel, const std::string& kopf = "",
                  const std::string& rumpf = "", bool mitHost = true) {
    // `kopf` must hold complete header lines, each with its own line break. With `mitHost` false
    // the caller puts its own Host line there or leaves it out altogether.
    std::string s = methode + " " + ziel + " HTTP/1.1\r\n";
    if (mitHost) s += "Host: " + Host() + "\r\n";
    s += kopf;
    // A POST carries a length even when it is empty, so an empty body is sent as "Content-Length:
    // 0". Other methods get the line only together with a body.
    if (!rumpf.empty() || methode == "POST") s += "Content-Length: " + std::to_string(rumpf.size()) + "\r\n";
    return s + "Connection: close\r\n\r\n" + rumpf;
  }

  // Returns an empty Antwort when none came, so the caller can go on checking without
  // dereferencing nothing.
  Antwort Fragen(const std::string& anfrage, bool kopfAnfrage = false) {
    Klient k(port_);
    EXPECT_TRUE(k.Verbunden());
    k.Senden(anfrage);
    auto a = k.Lesen(kopfAnfrage);
    EXPECT_TRUE(a) << anfrage;
    if (kopfAnfrage) {
      // Waiting for the close collects any bytes behind the head. The buffer must still be empty
      // then, or the bridge has sent a body in answer to HEAD.
      EXPECT_TRUE(k.GeschlossenBinnen(1s) && k.Puffer().empty()) << "HEAD mit Rumpf";
    }
    return a.value_or(Antwort{});
  }

  Antwort Rufen(const std::string& name, const std::string& rumpf) {
    return Fragen(Roh("POST", "/rufe/" + name, "X-Zelto-Token: " + token_ + "\r\n", rumpf));
  }

  // The bridge keeps references to these objects and to `dateien_`. They are declared before
  // `bruecke_` and are therefore destroyed after it.
  TestGebunden gebunden_;
  Ereignisse ereignisse_;
  // The .wasm entry starts with a NUL byte, so its length of 4 is given explicitly; built from the
  // bare literal, the view would be empty.
  eingebettet::Dateien dateien_ = {
      {"index.html", "<!doctype html><title>Zelto</title>"},
      {"js/app.js", "export const a = 1;"},
      {"vendor/pdfjs/pdf.min.mjs", "export {};"},
      {"vendor/pdfjs/wasm/jbig2.wasm", std::string_view("\0asm", 4)},
      {"app.css", "body{}"},
      {"vendor/tessdata/deu.traineddata", "TD"},
  };
  std::unique_ptr<Bruecke> bruecke_;
  std::thread faden_;
  std::string zeile_, token_;
  std::uint16_t port_ = 0;
  std::mutex m_;
  std::vector<AssetAufruf> assetAufrufe_;
};

TEST_F(BrueckeTest, AdresszeileMitNeuemTokenBeiJedemStart) {
  std::smatch treffer;
  ASSERT_TRUE(std::regex_match(zeile_, treffer,
                               std::regex("Zelto-Brücke: http://127\\.0\\.0\\.1:([0-9]+)/#token=([0-9a-f]{64})")))
      << zeile_;
  EXPECT_EQ(treffer[1].str(), std::to_string(port_));
  EXPECT_EQ(treffer[2].str(), token_);

  // This bridge is started but never serves, so its destructor must also cope with Warten() not
  // having run. No asset path is requested from it, so it gets no handler.
  Bruecke zweite(gebunden_, ereignisse_, nullptr, dateien_);
  ASSERT_TRUE(zweite.Starten());
  EXPECT_NE(zweite.Token(), token_);
  EXPECT_NE(zweite.Port(), port_);
  EXPECT_FALSE(zweite.Starten()) << "ein zweiter Start desselben Objekts";

  // A port that is taken is a clear error, not a crash.
  Bruecke belegt(gebunden_, ereignisse_, nullptr, dateien_, port_);
  auto f = belegt.Starten();
  ASSERT_FALSE(f);
  EXPECT_NE(f.error().Text().find("127.0.0.1:" + std::to_string(port_)), std::string::npos) << f.error().Text();
}

// Each path is asked for with GET and HEAD; the HEAD answer must announce the length of the same
// content without sending it.
TEST_F(BrueckeTest, FrontendOhneTokenMitPassendemTyp) {
  struct Fall {
    std::string ziel, typ, inhalt;
  };
  const Fall faelle[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>Zelto</title>"},
      {"/index.html?x=1", "text/html; charset=utf-8", "<!doctype html><title>Zelto</title>"},
      {"/js/app.js", "text/javascript; charset=utf-8", "export const a = 1;"},
      {"/vendor/pdfjs/pdf.min.mjs", "text/javascript; charset=utf-8", "export {};"},
      {"/vendor/pdfjs/wasm/jbig2.wasm", "application/wasm", std::string("\0asm", 4)},
      {"/app.css", "text/css; charset=utf-8", "body{}"},
      {"/vendor/tessdata/deu.traineddata", "application/octet-stream", "TD"},
  };
  for (const auto& f : faelle) {
    Antwort a = Fragen(Roh("GET", f.ziel));
    EXPECT_EQ(a.status, 200) << f.ziel;
    EXPECT_EQ(a.Kopf("content-type"), f.typ) << f.ziel;
    EXPECT_EQ(a.rumpf, f.inhalt) << f.ziel;
    EXPECT_EQ(a.Kopf("cache-control"), "no-store");
    EXPECT_EQ(a.Kopf("x-content-type-options"), "nosniff");
    EXPECT_NE(a.Kopf("content-security-policy").find("'wasm-unsafe-eval'"), std::string::npos);

    Antwort h = Fragen(Roh("HEAD", f.ziel), true);
    EXPECT_EQ(h.status, 200) << f.ziel;
    EXPECT_EQ(h.Kopf("content-length"), std::to_string(f.inhalt.size())) << f.ziel;
  }
  EXPECT_EQ(Fragen(Roh("GET", "/fehlt.js")).status, 404);
  // "%zz" is no valid percent escape, so it is a malformed request and not merely a missing file.
  EXPECT_EQ(Fragen(Roh("GET", "/%zz")).status, 400);
  Antwort post = Fragen(Roh("POST", "/index.html", "", "x"));
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(post.Kopf("allow"), "GET, HEAD");
  // A large body is never read without the token.
  EXPECT_EQ(Fragen("POST /index.html HTTP/1.1\r\nHost: " + Host() + "\r\nContent-Length: 100000000\r\n\r\n").status,
            413);

  // Both ends of a range are included: "export " fills bytes 0 to 6, so 7 to 11 is "const", five
  // of the 19 bytes.
  Antwort teil = Fragen(Roh("GET", "/js/app.js", "Range: bytes=7-11\r\n"));
  EXPECT_EQ(teil.status, 206);
  EXPECT_EQ(teil.rumpf, "const");
  EXPECT_EQ(teil.Kopf("content-range"), "bytes 7-11/19");
}

TEST_F(BrueckeTest, FremdeAdresseOderFalschesTokenGibt403) {
  const std::string t = "X-Zelto-Token: " + token_ + "\r\n";
  const std::string fremdHost = "Host: evil.example:" + std::to_string(port_) + "\r\n";
  const std::string anderePort = "Host: 127.0.0.1:" + std::to_string(port_ + 1) + "\r\n";
  struct Fall {
    std::string name, anfrage;
  };
  // The first rows vary the token: absent, wrong, one digit short, in the query of a call, or sent
  // twice with the right one first. The later ones vary Host and Origin, some with a valid token,
  // to show that the token does not make up for a foreign address. The last origin differs from
  // the accepted one in its scheme alone.
  const Fall faelle[] = {
      {"Ruf ohne Token", Roh("POST", "/rufe/echo", "", "[]")},
      {"Ruf mit falschem Token", Roh("POST", "/rufe/echo", "X-Zelto-Token: " + std::string(64, '0') + "\r\n", "[]")},
      {"Ruf mit Token-Präfix", Roh("POST", "/rufe/echo", "X-Zelto-Token: " + token_.substr(0, 63) + "\r\n", "[]")},
      {"Ruf mit Token nur in der Abfrage", Roh("POST", "/rufe/echo?token=" + token_, "", "[]")},
      {"Ruf mit zwei Tokens", Roh("POST", "/rufe/echo", t + "X-Zelto-Token: x\r\n", "[]")},
      {"Ereignisse ohne Token", Roh("GET", "/ereignisse")},
      {"Original mit falschem Token", Roh("GET", "/original/7?token=abc")},
      {"Ausgabe ohne Token", Roh("HEAD", "/ausgabe/7/1")},
      {"Ruf an fremden Host", Roh("POST", "/rufe/echo", fremdHost + t, "[]", false)},
      {"Frontend an fremden Host", Roh("GET", "/", fremdHost, "", false)},
      {"Host mit anderem Port", Roh("GET", "/", anderePort, "", false)},
      {"ohne Host", Roh("GET", "/", "", "", false)},
      {"Ruf von fremder Herkunft", Roh("POST", "/rufe/echo", t + "Origin: http://evil.example\r\n", "[]")},
      {"Herkunft null", Roh("POST", "/rufe/echo", t + "Origin: null\r\n", "[]")},
      {"Frontend von fremder Herkunft", Roh("GET", "/", "Origin: https://127.0.0.1:" + std::to_string(port_) + "\r\n")},
  };
  for (const auto& f : faelle) EXPECT_EQ(Fragen(f.anfrage).status, 403) << f.name;
  // A refusal must come before the program side is touched, so neither the method table nor the
  // asset handler may have seen a request.
  EXPECT_EQ(gebunden_.aufrufe.load(), 0);
  EXPECT_TRUE(assetAufrufe_.empty());

  // Both spellings of this address are ours, in any letter case.
  const std::string lokal = "Host: LocalHost:" + std::to_string(port_) + "\r\nOrigin: http://localhost:" +
                            std::to_string(port_) + "\r\n";
  // `lokal` brings its own Host line, so Roh must not add a second one.
  EXPECT_EQ(Fragen(Roh("POST", "/rufe/echo", lokal + t, "[]", false)).status, 200);
  EXPECT_EQ(
      Fragen(Roh("POST", "/rufe/echo", t + "Origin: http://127.0.0.1:" + std::to_string(port_) + "\r\n", "[]")).status,
      200);
}

TEST_F(BrueckeTest, AufrufeAntwortenMitErgebnisOderFehler) {
  struct Fall {
    std::string name, rumpf;
    int status;
    std::string antwort;
  };
  const Fall faelle[] = {
      {"echo", R"([1,"Müller",{"a":null}])", 200, R"({"argumente":[1,"Müller",{"a":null}]})"},
      {"echo", "[]", 200, R"({"argumente":[]})"},
      {"scheitern", "[]", 422, R"({"fehler":"Die Rechnung „R-1\" ist \\ ungültig."})"},
      {"gibtsNicht", "[]", 404, ""},
      {"", "[]", 404, ""},
      {"echo", "{}", 400, ""},
      {"echo", "[1,", 400, ""},
      {"echo", "", 400, ""},
      {"werfen", "[]", 500, ""},
      {"kaputtesUtf8", "[]", 200, "\"Datei-\xef\xbf\xbd.pdf\""},
  };
  for (const auto& f : faelle) {
    Antwort a = Rufen(f.name, f.rumpf);
    EXPECT_EQ(a.status, f.status) << f.name << " " << f.rumpf;
    EXPECT_EQ(a.Kopf("content-type"), "application/json") << f.name;
    // An empty `antwort` in the table means that the wording is left open; the body must then
    // merely be a JSON object with the key "fehler".
    if (!f.antwort.empty()) {
      EXPECT_EQ(a.rumpf, f.antwort) << f.name;
    } else {
      auto j = JsonLesen(a.rumpf);
      ASSERT_TRUE(j && j->contains("fehler")) << a.rumpf;
    }
  }
  EXPECT_EQ(Fragen(Roh("GET", "/rufe/echo", "X-Zelto-Token: " + token_ + "\r\n")).status, 405);
}

// None of these requests asks for a close, so they all run over the one connection, and each
// answer must end exactly at its announced length for the next to be readable.
TEST_F(BrueckeTest, VerbindungBleibtOffenUndNimmtAnfragenHintereinander) {
  Klient k(port_);
  const std::string t = "Host: " + Host() + "\r\nX-Zelto-Token: " + token_ + "\r\n";
  auto ruf = [&](const std::string& rumpf) {
    return "POST /rufe/echo HTTP/1.1\r\n" + t + "Content-Length: " + std::to_string(rumpf.size()) + "\r\n\r\n" + rumpf;
  };
  k.Senden(ruf("[1]"));
  auto a = k.Lesen();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->rumpf, R"({"argumente":[1]})");
  // Two requests sent together, the end of the second one later.
  std::string zwei = ruf("[2]") + ruf("[3]");
  // The first piece holds the whole second request and the third one up to its "["; the missing
  // "3]" follows later. The bridge has to keep the bytes it read too far and complete them with
  // the next read.
  k.Senden(zwei.substr(0, zwei.size() - 2));
  std::this_thread::sleep_for(20ms);
  k.Senden(zwei.substr(zwei.size() - 2));
  auto b = k.Lesen(), c = k.Lesen();
  ASSERT_TRUE(b && c);
  EXPECT_EQ(b->rumpf, R"({"argumente":[2]})");
  EXPECT_EQ(c->rumpf, R"({"argumente":[3]})");
  // Expect: 100-continue gets its interim answer before the body is sent.
  k.Senden("POST /rufe/echo HTTP/1.1\r\n" + t + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  ASSERT_TRUE(k.LesenBis("HTTP/1.1 100 Continue\r\n\r\n"));
  // The interim answer has to go, or Lesen() would take its status 100 for the final answer.
  k.Puffer().clear();
  k.Senden("[4]");
  auto d = k.Lesen();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->rumpf, R"({"argumente":[4]})");
}

TEST_F(BrueckeTest, AufrufeLaufenNebeneinander) {
  auto beginn = Uhr::now();
  std::vector<std::thread> faeden;
  std::atomic<int> gut{0};
  for (int i = 0; i < 8; ++i)
    faeden.emplace_back([&] {
      Klient k(port_);
      k.Senden(Roh("POST", "/rufe/schlafen", "X-Zelto-Token: " + token_ + "\r\n", "[]"));
      auto a = k.Lesen(false, 5s);
      if (a && a->status == 200) gut.fetch_add(1);
    });
  for (auto& f : faeden) f.join();
  auto dauer = Uhr::now() - beginn;
  EXPECT_EQ(gut.load(), 8);
  // One after another the calls would need at least 8 x 200 = 1,600 ms, side by side about 200 ms.
  // The limit lies between, with room for a slow machine.
  EXPECT_LT(dauer, 1200ms) << "acht Aufrufe zu je 200 ms liefen nacheinander";
}

TEST_F(BrueckeTest, EreignisseKommenAlsServerSentEvents) {
  Klient k(port_);
  k.Senden("GET /ereignisse?token=" + token_ + " HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n");
  // The events are sent after this line has arrived, so that the stream is known to be running by
  // then.
  ASSERT_TRUE(k.LesenBis(": verbunden\n\n"));
  EXPECT_NE(k.Puffer().find("Content-Type: text/event-stream"), std::string::npos);
  k.Puffer().clear();

  ereignisse_.Senden("zelto:importiert", Json{{"weg", "ablegen"}, {"meldungen", Json::array()}});
  ereignisse_.Senden("zelto:beenden", Json::object());
  // Waiting for the second event means that the first one, sent earlier, must already be in the
  // buffer, so it is looked up without another wait.
  ASSERT_TRUE(k.LesenBis("event: zelto:beenden\ndata: {}\n\n"));
  EXPECT_NE(k.Puffer().find("event: zelto:importiert\ndata: {\"weg\":\"ablegen\",\"meldungen\":[]}\n\n"),
            std::string::npos)
      << k.Puffer();

  // A quiet stream carries comment lines that keep it alive.
  k.Puffer().clear();
  // The test limits send a sign of life after 150 ms, so one second leaves ample time.
  ASSERT_TRUE(k.LesenBis(": lebt\n\n", 1s));
}

// Streams that carry the token but never read take no slot of the calls:
// with every slot's worth of them open, calls are still answered, only the
// newest few streams stay open, and the newest one still gets its events.
TEST_F(BrueckeTest, EreignisstroemeNehmenAufrufenKeinenPlatz) {
  // Grenzen() leaves both limits untouched, so the defaults, 64 connections and 4 streams, are
  // what the fixture's bridge uses.
  const int anzahl = BrueckenGrenzen{}.verbindungen_max;
  std::vector<std::unique_ptr<Klient>> stroeme;
  for (int i = 0; i < anzahl; ++i) {
    auto k = std::make_unique<Klient>(port_);
    ASSERT_TRUE(k->Verbunden());
    k->Senden("GET /ereignisse?token=" + token_ + " HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n");
    // Waiting here fixes the order of age: stream `i` runs before the next one is opened, so it is
    // clear which ones must end.
    ASSERT_TRUE(k->LesenBis(": verbunden\n\n")) << i;
    stroeme.push_back(std::move(k));
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Rufen("echo", "[1]").status, 200) << i;
  const int bleiben = BrueckenGrenzen{}.stroeme_max;
  // With 64 streams opened and 4 allowed to stay, the 60 oldest must have been closed.
  for (int i = 0; i < anzahl - bleiben; ++i) EXPECT_TRUE(stroeme[i]->GeschlossenBinnen(1s)) << i;
  stroeme.back()->Puffer().clear();
  ereignisse_.Senden("zelto:beenden", Json::object());
  EXPECT_TRUE(stroeme.back()->LesenBis("event: zelto:beenden\n"));
}

// Five requests are meant to reach the handler: GET by header, GET by query, HEAD, the range
// request and the missing file. The PUT is turned away before it.
TEST_F(BrueckeTest, AssetPfadeMitTokenImKopfOderInDerAbfrage) {
  const std::string t = "X-Zelto-Token: " + token_ + "\r\n";
  Antwort a = Fragen(Roh("GET", "/original/7", t));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.rumpf, "%PDF-1.7 Inhalt");
  EXPECT_EQ(a.Kopf("content-type"), "application/pdf");
  EXPECT_EQ(a.Kopf("cache-control"), "no-store") << "die Quelle kann das Zwischenspeichern nicht einschalten";
  EXPECT_EQ(a.Kopf("content-disposition"), "inline; filename=\"original.pdf\"");

  Antwort q = Fragen(Roh("GET", "/original/7?seite=2&token=" + token_));
  EXPECT_EQ(q.status, 200);
  Antwort h = Fragen(Roh("HEAD", "/original/7?token=" + token_), true);
  EXPECT_EQ(h.status, 200);
  // "%PDF-1.7 Inhalt" has 15 bytes.
  EXPECT_EQ(h.Kopf("content-length"), "15");
  Antwort r = Fragen(Roh("GET", "/original/7", t + "Range: bytes=0-3\r\n"));
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.rumpf, "%PDF");
  Antwort fehlt = Fragen(Roh("GET", "/ausgabe/7/9", t));
  EXPECT_EQ(fehlt.status, 404);
  EXPECT_EQ(fehlt.Kopf("cache-control"), "no-store");

  Antwort put = Fragen(Roh("PUT", "/original/7", t, "x"));
  EXPECT_EQ(put.status, 405);
  EXPECT_EQ(put.Kopf("allow"), "GET, HEAD");

  std::lock_guard<std::mutex> l(m_);
  // An ASSERT, because the entries are accessed by index below.
  ASSERT_EQ(assetAufrufe_.size(), 5u) << "PUT erreicht die Quelle nicht";
  // The token stays in the bridge; the rest of the query goes on.
  EXPECT_EQ(assetAufrufe_[0].pfad, "/original/7");
  EXPECT_EQ(assetAufrufe_[1].pfad, "/original/7?seite=2");
  EXPECT_EQ(assetAufrufe_[2].methode, "HEAD");
  EXPECT_EQ(assetAufrufe_[2].pfad, "/original/7");
  EXPECT_EQ(assetAufrufe_[4].pfad, "/ausgabe/7/9");
}

TEST_F(BrueckeTest, KaputteUndUebergrosseAnfragenOhneAbsturz) {
  const std::string h = "Host: " + Host() + "\r\n";
  const std::string t = h + "X-Zelto-Token: " + token_ + "\r\n";
  struct Fall {
    std::string name, anfrage;
    int status;
  };
  // The rows sit close to the limits. 1,048,577 is one byte above `rumpf_max` and gives 413, while
  // the number with twenty nines does not fit into 64 bits and counts as unreadable, giving 400.
  // The last row never ends its head, so it must be refused by size alone. The binary row states
  // its length because it contains NUL bytes.
  const Fall faelle[] = {
      {"Unsinn", "GARBAGE\r\n\r\n", 400},
      {"Anfragezeile mit vier Teilen", "GET / HTTP/1.1 mehr\r\n" + h + "\r\n", 400},
      {"ohne Version", "GET /\r\n" + h + "\r\n", 400},
      {"fremde Version", "GET / HTTP/2.0\r\n" + h + "\r\n", 505},
      {"absolute Adresse", "GET http://127.0.0.1/ HTTP/1.1\r\n" + h + "\r\n", 400},
      {"Kopfzeile ohne Doppelpunkt", "GET / HTTP/1.1\r\n" + h + "Kaputt\r\n\r\n", 400},
      {"gefaltete Kopfzeile", "GET / HTTP/1.1\r\n" + h + "X-A: 1\r\n  2\r\n\r\n", 400},
      {"Binärbytes", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\r\n\r\n", 12), 400},
      {"Content-Length unlesbar", "POST /rufe/echo HTTP/1.1\r\n" + t + "Content-Length: 1x\r\n\r\n", 400},
      {"Content-Length doppelt", "POST /rufe/echo HTTP/1.1\r\n" + t + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n[]",
       400},
      {"chunked", "POST /rufe/echo HTTP/1.1\r\n" + t + "Transfer-Encoding: chunked\r\n\r\n2\r\n[]\r\n0\r\n\r\n", 501},
      {"Rumpf zu groß", "POST /rufe/echo HTTP/1.1\r\n" + t + "Content-Length: 1048577\r\n\r\n", 413},
      {"Rumpf riesig", "POST /rufe/echo HTTP/1.1\r\n" + t + "Content-Length: 99999999999999999999\r\n\r\n", 400},
      {"Kopf zu groß", "GET / HTTP/1.1\r\n" + h + "X-Viel: " + std::string(5000, 'a') + "\r\n\r\n", 431},
      {"Kopf zu groß ohne Ende", "GET / HTTP/1.1\r\nX-Viel: " + std::string(5000, 'a'), 431},
  };
  for (const auto& f : faelle) {
    Klient k(port_);
    k.Senden(f.anfrage);
    auto a = k.Lesen();
    ASSERT_TRUE(a) << f.name;
    EXPECT_EQ(a->status, f.status) << f.name;
    // The requests do not ask for a close, so it must come from the bridge: after a malformed
    // request it is unclear where the next one would begin.
    EXPECT_TRUE(k.GeschlossenBinnen(1s)) << f.name << ": nach einem Fehler endet die Verbindung";
  }
  EXPECT_EQ(gebunden_.aufrufe.load(), 0);
  // An exactly full body is still taken.
  EXPECT_EQ(Rufen("echo", "[\"" + std::string((1u << 20) - 4, 'x') + "\"]").status, 200);
  EXPECT_EQ(Fragen(Roh("GET", "/")).status, 200);
}

TEST_F(BrueckeTest, LangsameKlientenWerdenNachDerFristGetrennt) {
  Klient kopf(port_);
  kopf.Senden("GET / HTTP/1.1\r\nHo");
  Klient rumpf(port_);
  // Ten bytes are announced and two are sent, so the head is complete and the body deadline is the
  // one that runs out.
  rumpf.Senden("POST /rufe/echo HTTP/1.1\r\nHost: " + Host() + "\r\nX-Zelto-Token: " + token_ +
               "\r\nContent-Length: 10\r\n\r\n[1");
  auto beginn = Uhr::now();
  // Both deadlines of 400 ms run at the same time in the bridge, so reading the answers in turn
  // adds hardly any waiting.
  auto a = kopf.Lesen(false, 2s), b = rumpf.Lesen(false, 2s);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->status, 408);
  EXPECT_EQ(b->status, 408);
  EXPECT_LT(Uhr::now() - beginn, 1500ms);
  EXPECT_EQ(gebunden_.aufrufe.load(), 0);
}

TEST_F(BrueckeTest, StoppenBeendetWartenMitOffenenVerbindungen) {
  Klient leer(port_);
  // Cuts the request before its "Connection: close" line and ends the head there. HTTP/1.1 keeps a
  // connection open by default, so this one is idle when the stop comes.
  leer.Senden(Roh("GET", "/").substr(0, Roh("GET", "/").find("Connection")) + "\r\n");  // kept alive
  ASSERT_TRUE(leer.Lesen());
  Klient halb(port_);
  halb.Senden("GET / HTTP/1.1\r\n");
  Klient strom(port_);
  strom.Senden("GET /ereignisse?token=" + token_ + " HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n");
  ASSERT_TRUE(strom.LesenBis(": verbunden\n\n"));
  // A running call is not cut off: its answer still arrives.
  std::optional<Antwort> rufAntwort;
  std::thread ruf([&] {
    Klient k(port_);
    k.Senden(Roh("POST", "/rufe/schlafen", "X-Zelto-Token: " + token_ + "\r\n", "[]"));
    rufAntwort = k.Lesen();
  });
  // Long enough for the call to have started, and short enough that its 200 ms are not over when
  // the bridge is stopped.
  std::this_thread::sleep_for(50ms);

  auto beginn = Uhr::now();
  bruecke_->Stoppen();
  faden_.join();
  // Covers the rest of the running call but stays below the idle limit of 5 s, so the idle
  // connection must have been ended by the stop and not by its own deadline.
  EXPECT_LT(Uhr::now() - beginn, 1s);
  ruf.join();
  // `rufAntwort` is written by the other thread and may be read only after its join.
  ASSERT_TRUE(rufAntwort);
  EXPECT_EQ(rufAntwort->status, 200);
  EXPECT_TRUE(leer.GeschlossenBinnen(200ms));
  EXPECT_TRUE(halb.GeschlossenBinnen(200ms));
  EXPECT_TRUE(strom.GeschlossenBinnen(200ms));
  EXPECT_FALSE(Klient(port_).Verbunden()) << "nach dem Stopp wird nichts mehr angenommen";
}

TEST_F(BrueckeTest, SignalStopptDieBruecke) {
  // Must come before the signal is raised, since SIGTERM would otherwise end the test process.
  StoppenBeiSignal(bruecke_.get());
  std::raise(SIGTERM);
  faden_.join();
  // Takes the pointer back before TearDown and the end of the fixture, so that a later signal
  // cannot reach a destroyed bridge.
  StoppenBeiSignal(nullptr);
  EXPECT_FALSE(Klient(port_).Verbunden());
}

TEST(BrueckeGrenze, VerbindungenMitTokenBehaltenIhrenPlatz) {
  TestGebunden g;
  Ereignisse e;
  eingebettet::Dateien d = {{"index.html", "x"}};
  BrueckenGrenzen grenzen;
  grenzen.verbindungen_max = 2;
  Bruecke b(g, e, nullptr, d, 0, grenzen);
  ASSERT_TRUE(b.Starten());
  std::thread f([&] { b.Warten(); });
  const std::string host = "Host: 127.0.0.1:" + std::to_string(b.Port()) + "\r\n";
  // Two kept-alive connections that have shown the token hold both slots.
  std::string ruf = "POST /rufe/echo HTTP/1.1\r\n" + host + "X-Zelto-Token: " + b.Token() +
                    "\r\nContent-Length: 2\r\n\r\n[]";
  Klient k1(b.Port()), k2(b.Port());
  k1.Senden(ruf);
  k2.Senden(ruf);
  // Both answers are awaited before the third client connects. Until a connection has shown the
  // token, it could lose its slot to the newcomer, and the 503 would not be certain.
  ASSERT_TRUE(k1.Lesen() && k2.Lesen());
  Klient k3(b.Port());
  k3.Senden("GET / HTTP/1.1\r\n" + host + "\r\n");
  auto a = k3.Lesen();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 503);
  b.Stoppen();
  f.join();
}

// Idle connections that never send a request take no slot from a client with
// the token: each new connection takes the slot of the oldest idle one.
TEST(BrueckeGrenze, LeerlaufOhneTokenSperrtNiemandenAus) {
  TestGebunden g;
  Ereignisse e;
  eingebettet::Dateien d = {{"index.html", "x"}};
  // With the default limits an idle connection without the token may last 5 s. The calls below
  // must be answered within 2 s each, so they cannot simply wait for the idle ones to expire.
  Bruecke b(g, e, nullptr, d, 0, BrueckenGrenzen{});
  ASSERT_TRUE(b.Starten());
  std::thread f([&] { b.Warten(); });
  std::vector<std::unique_ptr<Klient>> leer;
  for (int i = 0; i < BrueckenGrenzen{}.verbindungen_max; ++i) leer.push_back(std::make_unique<Klient>(b.Port()));
  // A connect succeeds as soon as the system has queued it, before the bridge accepts it, hence
  // the pause.
  std::this_thread::sleep_for(100ms);  // all accepted

  const std::string host = "Host: 127.0.0.1:" + std::to_string(b.Port()) + "\r\n";
  for (int i = 0; i < 3; ++i) {
    auto beginn = Uhr::now();
    Klient k(b.Port());
    k.Senden("POST /rufe/echo HTTP/1.1\r\n" + host + "X-Zelto-Token: " + b.Token() +
             "\r\nContent-Length: 3\r\nConnection: close\r\n\r\n[1]");
    auto a = k.Lesen(false, 2s);
    ASSERT_TRUE(a) << "no answer within 2 s";
    EXPECT_EQ(a->status, 200);
    EXPECT_LT(Uhr::now() - beginn, 2s);
  }
  // The oldest idle connections gave up their slots.
  EXPECT_TRUE(leer.front()->GeschlossenBinnen(500ms));
  b.Stoppen();
  f.join();
}

TEST_F(BrueckeTest, OhneTokenKeinLangerLeerlauf) {
  // Without the token, the whole head must come within the head deadline,
  // whether nothing is sent or a byte now and then.
  Klient still(port_), tropfen(port_);
  auto beginn = Uhr::now();
  // Six bytes, 100 ms apart, take 600 ms in total, longer than the head deadline of 400 ms. A
  // deadline that started anew with each byte would never run out here.
  for (int i = 0; i < 6; ++i) {
    tropfen.Senden(i == 0 ? "G" : "E");
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(still.GeschlossenBinnen(1s));
  auto a = tropfen.Lesen(false, 1s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 408);
  EXPECT_LT(Uhr::now() - beginn, 1500ms);

  // After a request with the token, the connection may idle longer.
  Klient k(port_);
  k.Senden("POST /rufe/echo HTTP/1.1\r\nHost: " + Host() + "\r\nX-Zelto-Token: " + token_ +
           "\r\nContent-Length: 2\r\n\r\n[]");
  ASSERT_TRUE(k.Lesen());
  // 800 ms is twice the head deadline and well below `leerlauf` of 5 s, so the connection must
  // still be open after the full wait.
  EXPECT_FALSE(k.GeschlossenBinnen(800ms));
}

TEST_F(BrueckeTest, TiefVerschachtelteArgumenteWerdenAbgewiesen) {
  // For n = 3 this gives "[[[]]]", three levels; the outermost one is the argument list itself and
  // counts.
  auto tief = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  const std::string satz = "Die Angaben sind zu tief verschachtelt (mehr als 64 Ebenen).";
  struct Fall {
    std::string rumpf;
    int status;
  };
  // 64 levels are still taken, 65 are not. The unclosed row has 1,000,001 bytes, which is below
  // `rumpf_max`, so its depth is what gets it refused and not its size.
  const Fall faelle[] = {
      {tief(64), 200},
      {tief(65), 400},
      {tief(50'000), 400},
      {"[\"" + std::string(70, '[') + "\"]", 200},        // brackets inside a string do not count
      {"[\"\\\"" + std::string(70, '[') + "\"]", 200},  // nor after an escaped quote
      {"[" + std::string(1'000'000, '[') , 400},          // unclosed, deep
  };
  for (const auto& f : faelle) {
    Antwort a = Rufen("echo", f.rumpf);
    EXPECT_EQ(a.status, f.status) << f.rumpf.substr(0, 80);
    if (f.status == 400) {
      // The unclosed row is broken JSON as well, yet it must give this sentence too: the depth is
      // checked before the parser sees the text.
      EXPECT_EQ(a.rumpf, "{\"fehler\":\"" + satz + "\"}");
    }
  }
  // The bridge lives on.
  EXPECT_EQ(Rufen("echo", "[1]").status, 200);
}

TEST_F(BrueckeTest, RuempfeTeilenSichEinenRahmen) {
  // Test limits: 1 MB per body and, here, 1 MB for all bodies together.
  bruecke_->Stoppen();
  faden_.join();
  BrueckenGrenzen g = Grenzen();
  // The budget is 1,048,576 bytes. Four times a body of 700,002 is 2,800,008, more than the whole
  // of it, and still such a call must be let in as long as it is alone. A second one beside it
  // must not be.
  g.rumpf_gesamt_max = 1u << 20;
  Bruecke b(gebunden_, ereignisse_, nullptr, dateien_, 0, g);
  ASSERT_TRUE(b.Starten());
  std::thread f([&] { b.Warten(); });
  const std::string kopf = "POST /rufe/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(b.Port()) +
                           "\r\nX-Zelto-Token: " + b.Token() + "\r\nContent-Length: 700002\r\n\r\n";
  // 699,998 letters and four characters of brackets and quotes make up the 700,002 bytes announced
  // in `kopf`.
  const std::string ganz = "[\"" + std::string(700'002 - 4, 'x') + "\"]";
  Klient erster(b.Port());
  // The complete head and a first piece of the body go out, then a pause, so that the first call
  // holds its share before the second one asks.
  erster.Senden(kopf + ganz.substr(0, 1000));
  std::this_thread::sleep_for(50ms);
  // A second body waits for room while the first one arrives slowly, then is refused.
  std::atomic<bool> beantwortet{false};
  std::optional<Antwort> z;
  std::thread zweiter([&] {
    Klient k(b.Port());
    // Sends the head alone: the announced length must be enough for the bridge to refuse.
    k.Senden(kopf);
    z = k.Lesen(false, 3s);
    beantwortet.store(true);
  });
  std::size_t gesendet = 1000;
  // Ten bytes every 50 ms keep the first body alive, since each piece of progress comes well
  // within `lesefrist` of 400 ms. Meanwhile the second call uses up that same time waiting for
  // room. The loop ends in any case, as the other client gives up after 3 s.
  while (!beantwortet.load()) {
    std::this_thread::sleep_for(50ms);
    erster.Senden(ganz.substr(gesendet, 10));
    gesendet += 10;
  }
  zweiter.join();
  ASSERT_TRUE(z);
  EXPECT_EQ(z->status, 503) << "the two bodies together exceed the budget";
  EXPECT_NE(z->rumpf.find("zu viele große Anfragen"), std::string::npos) << z->rumpf;
  erster.Senden(ganz.substr(gesendet));
  auto e = erster.Lesen(false, 2s);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->status, 200);
  // Once the first body is gone, the room is free again.
  Klient dritter(b.Port());
  // The first connection is still open at this point, so the room must have been given back with
  // the end of the call and not with the end of the connection.
  dritter.Senden(kopf + ganz);
  auto d = dritter.Lesen(false, 2s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, 200);
  b.Stoppen();
  f.join();
}

// A call holds its room until it has ended, not only while its body
// arrives: a second large call finds no room while the first one still runs
// on its parsed arguments, and gets it once that call is over.
TEST_F(BrueckeTest, GrosseAufrufeTeilenSichDenRahmenBisZumEnde) {
  bruecke_->Stoppen();
  faden_.join();
  BrueckenGrenzen g = Grenzen();
  g.rumpf_gesamt_max = 1u << 20;
  Bruecke b(gebunden_, ereignisse_, nullptr, dateien_, 0, g);
  ASSERT_TRUE(b.Starten());
  std::thread f([&] { b.Warten(); });
  // Each body has 700,004 bytes, so two of them exceed the budget of 1,048,576 even without the
  // factor.
  auto anfrage = [&](const std::string& name) {
    const std::string rumpf = "[\"" + std::string(700'000, 'x') + "\"]";
    return "POST /rufe/" + name + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(b.Port()) +
           "\r\nX-Zelto-Token: " + b.Token() + "\r\nContent-Length: " + std::to_string(rumpf.size()) +
           "\r\nConnection: close\r\n\r\n" + rumpf;
  };
  std::optional<Antwort> erste;
  std::thread erster([&] {
    Klient k(b.Port());
    k.Senden(anfrage("halten"));
    // Waits longer than the 5 s after which "halten" returns by itself.
    erste = k.Lesen(false, 6s);
  });
  // Waits up to 2 s for the first call to reach the method table. Its body has then arrived and
  // been parsed, which is the state this test is about.
  for (int i = 0; i < 200 && gebunden_.aufrufe.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(gebunden_.aufrufe.load(), 1) << "the first call runs";
  {
    Klient k(b.Port());
    k.Senden(anfrage("echo"));
    // The refusal comes only after the bridge has waited `lesefrist`, 400 ms here, for room; 3 s
    // covers that.
    auto z = k.Lesen(false, 3s);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->status, 503) << "the running call still holds its room";
  }
  // Still 1: the refused call was never passed to the method table.
  EXPECT_EQ(gebunden_.aufrufe.load(), 1);
  gebunden_.loslassen.store(true);
  // The join makes sure that the first answer has arrived before the room is asked for again.
  erster.join();
  ASSERT_TRUE(erste);
  EXPECT_EQ(erste->status, 200);
  Klient k(b.Port());
  k.Senden(anfrage("echo"));
  auto d = k.Lesen(false, 3s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, 200);
  b.Stoppen();
  f.join();
}

TEST_F(BrueckeTest, DateienKommenVonDerPlatte) {
  const std::string t = "X-Zelto-Token: " + token_ + "\r\n";
  const std::string inhalt = "%PDF-1.7 aus der Datei";
  Antwort a = Fragen(Roh("GET", "/original/8", t));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.rumpf, inhalt);
  EXPECT_EQ(a.Kopf("accept-ranges"), "bytes");
  Antwort h = Fragen(Roh("HEAD", "/original/8", t), true);
  EXPECT_EQ(h.status, 200);
  EXPECT_EQ(h.Kopf("content-length"), std::to_string(inhalt.size()));
  struct Fall {
    std::string range;
    int status;
    std::string rumpf, bereich;
  };
  // The content has 22 bytes, numbered 0 to 21. "-5" means the last five, 17 to 21. A range
  // starting at 22 lies just behind the end and gives 416, with the full size in Content-Range and
  // no body.
  const Fall faelle[] = {
      {"bytes=0-0", 206, "%", "bytes 0-0/22"},
      {"bytes=9-", 206, "aus der Datei", "bytes 9-21/22"},
      {"bytes=-5", 206, "Datei", "bytes 17-21/22"},
      {"bytes=22-", 416, "", "bytes */22"},
  };
  for (const auto& f : faelle) {
    Antwort r = Fragen(Roh("GET", "/original/8", t + "Range: " + f.range + "\r\n"));
    EXPECT_EQ(r.status, f.status) << f.range;
    EXPECT_EQ(r.rumpf, f.rumpf) << f.range;
    EXPECT_EQ(r.Kopf("content-range"), f.bereich) << f.range;
  }
  // Several answers on one connection: the file's bytes end exactly where announced.
  Klient k(port_);
  std::string zwei = "GET /original/8 HTTP/1.1\r\nHost: " + Host() + "\r\n" + t + "\r\n";
  // Both requests go out together. One byte too many or too few in the first answer would shift
  // the start of the second and spoil its status line.
  k.Senden(zwei + zwei);
  auto eins = k.Lesen(), zwo = k.Lesen();
  ASSERT_TRUE(eins && zwo);
  EXPECT_EQ(eins->rumpf, inhalt);
  EXPECT_EQ(zwo->rumpf, inhalt);
}

// The size is 10, so the last byte is 9. An end beyond it is clipped, as in 8-100 to 8-9, and a
// suffix longer than the file gives the whole of it as a part. A start at 10 or a suffix of zero
// bytes cannot be met. Reversed, multiple or unreadable ranges and other units count as Ganz, as
// if no range had been asked for.
TEST(Http, ByteBereiche) {
  using A = http::Bereich::Art;
  struct Fall {
    std::string range;
    A art;
    std::size_t von = 0, bis = 0;
  };
  const Fall faelle[] = {
      {"bytes=0-3", A::Teil, 0, 3},        {"bytes=5-", A::Teil, 5, 9},     {"bytes=-3", A::Teil, 7, 9},
      {"bytes=-30", A::Teil, 0, 9},        {"bytes=8-100", A::Teil, 8, 9},  {"bytes=10-", A::Unerfuellbar},
      {"bytes=3-1", A::Ganz},              {"bytes=0-1,4-5", A::Ganz},      {"items=0-1", A::Ganz},
      {"bytes=x-1", A::Ganz},              {"bytes=-0", A::Unerfuellbar},
  };
  for (const auto& f : faelle) {
    auto b = http::BereichLesen(f.range, 10);
    EXPECT_EQ(b.art, f.art) << f.range;
    // For the other kinds the table gives no positions, so `von` and `bis` are not compared.
    if (f.art == A::Teil) {
      EXPECT_EQ(std::pair(b.von, b.bis), std::pair(f.von, f.bis)) << f.range;
    }
  }
}

// The value of a repeated name is the first one, decoded, while removing a name takes out each
// occurrence and leaves a part without "=" alone. Percent decoding keeps "+" as it is and refuses
// a cut-off escape as well as an encoded NUL byte.
TEST(Http, AbfrageUndProzent) {
  EXPECT_EQ(http::AbfrageWert("a=1&token=ab%2Bc&token=z", "token"), "ab+c");
  EXPECT_EQ(http::AbfrageWert("a=1", "token"), std::nullopt);
  EXPECT_EQ(http::AbfrageOhne("token=x&seite=2&token=y&b", "token"), "seite=2&b");
  EXPECT_EQ(http::ProzentDekodieren("/a%20b+c"), "/a b+c");
  EXPECT_EQ(http::ProzentDekodieren("%4"), std::nullopt);
  EXPECT_EQ(http::ProzentDekodieren("a%00b"), std::nullopt);
}

}  // namespace
}  // namespace zelto::plattform
