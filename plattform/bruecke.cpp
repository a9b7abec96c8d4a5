#include "plattform/bruecke.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <list>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <utility>

#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "plattform/http.h"

namespace zelto::plattform {

namespace {

using Uhr = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Allows the page's own scripts and modules, WebAssembly (pdf.js decoders,
// the OCR engine), workers, and images and fonts from blob:/data:, all from
// this origin only.
constexpr std::string_view kInhaltsregel =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:; worker-src 'self' blob:; "
    "connect-src 'self' blob: data:; img-src 'self' blob: data:; font-src 'self' data:; "
    "style-src 'self' 'unsafe-inline'; media-src 'self' blob:; object-src 'none'; base-uri 'self'; "
    "form-action 'self'; frame-ancestors 'none'";

// Pending event text per stream before a client that does not read is dropped.
constexpr std::size_t kStromPufferMax = 8u << 20;

// The largest body read (and ignored) on a request that is not a call.
constexpr std::size_t kFremdRumpfMax = 64u << 10;

// A body below this size takes no room in the shared budget.
constexpr std::size_t kRumpfKlein = std::size_t{64} << 10;
// A body from this size on has its freed memory handed back to the system.
constexpr std::size_t kRumpfGross = 4u << 20;

std::string systemFehler(int nummer) {
  char puffer[256];
  return strerror_r(nummer, puffer, sizeof puffer);
}

std::string jsonText(const Json& j) {
  // Invalid UTF-8 (a file name from the disk, say) must not cost the whole
  // answer: such bytes show as U+FFFD.
  try {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "null";
  }
}

std::string fehlerJson(std::string_view text) {
  Json j = Json::object();
  j["fehler"] = text;
  return jsonText(j);
}

bool enthaeltZeilenende(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void eventfdAnstossen(int fd) {
  std::uint64_t eins = 1;
  // Async-signal-safe; a full counter still leaves the descriptor readable.
  [[maybe_unused]] ssize_t n = ::write(fd, &eins, sizeof eins);
}

// One event stream: the subscriber appends, the connection's thread sends.
// Shared, because the event hub may still call a copy of the subscriber after
// it was removed.
struct Ereignisstrom {
  std::mutex m;
  std::string ausstehend;
  bool ueberlauf = false;
  int efd = -1;
  Ereignisstrom() : efd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Ereignisstrom() {
    if (efd >= 0) ::close(efd);
  }
  void Anhaengen(const std::string& text) {
    {
      std::lock_guard<std::mutex> l(m);
      if (ueberlauf) return;
      if (ausstehend.size() + text.size() > kStromPufferMax) {
        ueberlauf = true;
        ausstehend.clear();
      } else {
        ausstehend += text;
      }
    }
    eventfdAnstossen(efd);
  }
};

std::string ereignisText(const std::string& name, const Json& daten) {
  std::string n = name;
  std::erase_if(n, [](char c) { return c == '\r' || c == '\n'; });
  return "event: " + n + "\ndata: " + jsonText(daten) + "\n\n";
}

std::atomic<Bruecke*> signalBruecke{nullptr};
std::atomic<void (*)() noexcept> signalAuchRufen{nullptr};

extern "C" void signalStoppen(int) {
  if (auto f = signalAuchRufen.load()) f();
  if (Bruecke* b = signalBruecke.load()) b->Stoppen();
}

}  // namespace

struct detail::BrueckeInnen {
  Gebunden& gebunden;
  Ereignisse& ereignisse;
  AssetQuelle assets;
  const eingebettet::Dateien& dateien;
  std::uint16_t wunschport;
  BrueckenGrenzen grenzen;

  int stopp_fd = -1;
  std::atomic<bool> stopp{false};
  int lauscher = -1;
  bool gestartet = false;
  bool gewartet = false;
  std::uint16_t port = 0;
  std::string token;
  std::string host_ip, host_name, herkunft_ip, herkunft_name;

  // One connection and its thread, in the order they were accepted.
  struct Arbeiter {
    std::thread faden;
    std::atomic<bool> fertig{false};
    // Set by the connection's thread: a request carried the token; the
    // connection waits for (or reads) a request head.
    std::atomic<bool> mitToken{false};
    std::atomic<bool> wartet{true};
    // Guarded by arbeiter_m: the socket (-1 once closed) and whether its slot
    // was given to a newer connection.
    int fd = -1;
    bool verdraengt = false;
    // An event stream: it holds no connection slot (counted in `stroeme`).
    bool strom = false;
  };
  std::mutex arbeiter_m;
  std::list<Arbeiter> arbeiter;
  std::atomic<int> aktiv{0};  // slots taken
  int stroeme = 0;            // running event streams; guarded by arbeiter_m

  // Bytes of request bodies held by all connections together.
  std::mutex rumpf_m;
  std::condition_variable rumpf_cv;
  std::size_t rumpf_belegt = 0;

  BrueckeInnen(Gebunden& g, Ereignisse& e, AssetQuelle a, const eingebettet::Dateien& d, std::uint16_t p, BrueckenGrenzen gr)
      : gebunden(g), ereignisse(e), assets(std::move(a)), dateien(d), wunschport(p), grenzen(gr) {
    stopp_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }

  void Aufraeumen(bool alle);
  void Bedienen(Arbeiter& a, int fd);
  // Frees a slot for a new connection by closing the oldest connection without
  // the token (one waiting for a head first); false when there is none.
  bool Verdraengen();
  // Turns a connection into an event stream: its slot is given back, and the
  // oldest stream beyond `stroeme_max` is ended.
  void ZumStrom(Arbeiter& a);

  // Reserves room for a body of n bytes, waiting until `frist` at most.
  bool RumpfReservieren(std::size_t n, Uhr::time_point frist) {
    std::unique_lock<std::mutex> l(rumpf_m);
    while (rumpf_belegt + n > grenzen.rumpf_gesamt_max) {
      if (stopp.load() || Uhr::now() >= frist) return false;
      rumpf_cv.wait_for(l, 50ms);
    }
    rumpf_belegt += n;
    return true;
  }
  void RumpfFreigeben(std::size_t n) {
    if (n == 0) return;
    {
      std::lock_guard<std::mutex> l(rumpf_m);
      rumpf_belegt -= n;
    }
    rumpf_cv.notify_all();
  }
};

namespace {

// One client connection, served on its own thread from request to request.
class Verbindung {
 public:
  Verbindung(detail::BrueckeInnen& b, detail::BrueckeInnen::Arbeiter& arbeiter, int fd)
      : b_(b), arbeiter_(arbeiter), fd_(fd) {}
  ~Verbindung() { RumpfFreigeben(); }

  void Bedienen() {
    while (!b_.stopp.load()) {
      http::Anfrage a;
      int status = 0;
      std::string text;
      switch (KopfLesen(a, status, text)) {
        case Lesen::Ende: return;
        case Lesen::Fehler:
          Antworten(status, {}, "text/plain; charset=utf-8", text + "\n", false, true);
          return;
        case Lesen::Ok: break;
      }
      bool weiter = Beantworten(a);
      RumpfFreigeben();
      // A large body leaves freed pages in this thread's heap: hand them
      // back, or the program keeps the peak for good.
      if (std::exchange(gross_, false)) ::malloc_trim(0);
      if (!weiter) return;
    }
  }

 private:
  enum class Lesen { Ok, Ende, Fehler };
  enum class Gelesen { Daten, Zu, Frist, Stopp };

  // Reads more bytes into puffer_ until `frist`.
  Gelesen MehrLesen(Uhr::time_point frist) {
    while (true) {
      if (b_.stopp.load()) return Gelesen::Stopp;
      auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(frist - Uhr::now()).count();
      if (rest <= 0) return Gelesen::Frist;
      pollfd p[2] = {{fd_, POLLIN, 0}, {b_.stopp_fd, POLLIN, 0}};
      int r = ::poll(p, 2, static_cast<int>(std::min<long long>(rest, INT_MAX)));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Gelesen::Zu;
      }
      if (r == 0) continue;
      if (p[1].revents) return Gelesen::Stopp;
      if (!p[0].revents) continue;
      constexpr std::size_t stueck = 256u << 10;
      std::size_t alt = puffer_.size();
      ssize_t n = 0;
      // Straight into the buffer, without first filling it with zeros.
      puffer_.resize_and_overwrite(alt + stueck, [&](char* p, std::size_t) {
        n = ::recv(fd_, p + alt, stueck, 0);
        return alt + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
      });
      if (n > 0) return Gelesen::Daten;
      if (n == 0) return Gelesen::Zu;
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return Gelesen::Zu;
    }
  }

  // Sends both parts (head and body) completely; false when the client is gone
  // or does not take them in time.
  bool Schreiben(std::string_view a, std::string_view b = {}) {
    while (!a.empty() || !b.empty()) {
      iovec v[2];
      int n = 0;
      if (!a.empty()) v[n++] = {const_cast<char*>(a.data()), a.size()};
      if (!b.empty()) v[n++] = {const_cast<char*>(b.data()), b.size()};
      msghdr m{};
      m.msg_iov = v;
      m.msg_iovlen = static_cast<std::size_t>(n);
      ssize_t s = ::sendmsg(fd_, &m, MSG_NOSIGNAL);
      if (s > 0) {
        std::size_t weg = static_cast<std::size_t>(s);
        std::size_t ausA = std::min(weg, a.size());
        a.remove_prefix(ausA);
        b.remove_prefix(weg - ausA);
        continue;
      }
      if (s < 0 && errno == EINTR) continue;
      if (s < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!Beschreibbar()) return false;
    }
    return true;
  }

  // Waits until the socket takes more; false when the client does not take
  // anything in time.
  bool Beschreibbar() {
    // After a stop, a running answer gets one more second to leave.
    bool gestoppt = b_.stopp.load();
    pollfd p[2] = {{fd_, POLLOUT, 0}, {b_.stopp_fd, POLLIN, 0}};
    int r = ::poll(p, gestoppt ? 1 : 2, gestoppt ? 1000 : static_cast<int>(b_.grenzen.schreibfrist.count()));
    if (r < 0 && errno != EINTR) return false;
    return r != 0;
  }

  // Sends n bytes of a file from offset `von` straight from the page cache.
  bool DateiSchreiben(int datei, off_t von, std::size_t n) {
    while (n > 0) {
      ssize_t s = ::sendfile(fd_, datei, &von, std::min<std::size_t>(n, 1u << 20));
      if (s > 0) {
        n -= static_cast<std::size_t>(s);
        continue;
      }
      if (s == 0) return false;  // the file is shorter than announced
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!Beschreibbar()) return false;
    }
    return true;
  }

  Lesen KopfLesen(http::Anfrage& a, int& status, std::string& text) {
    // Only a connection that has shown the token may idle between requests;
    // any other must bring its whole head within the head deadline.
    bool mitToken = arbeiter_.mitToken.load();
    auto frist = Uhr::now() + (mitToken ? b_.grenzen.leerlauf : b_.grenzen.kopffrist);
    bool begonnen = false;
    arbeiter_.wartet.store(true);
    struct Gekommen {
      std::atomic<bool>& wartet;
      ~Gekommen() { wartet.store(false); }
    } gekommen{arbeiter_.wartet};
    while (true) {
      // Blank lines between requests are allowed (some clients end a body with one).
      std::size_t leer = 0;
      while (leer < puffer_.size() && (puffer_[leer] == '\r' || puffer_[leer] == '\n')) ++leer;
      puffer_.erase(0, leer);
      if (!puffer_.empty() && !begonnen) {
        begonnen = true;
        if (mitToken) frist = Uhr::now() + b_.grenzen.kopffrist;
      }
      std::size_t ende = std::string::npos, laenge = 0;
      if (std::size_t p = puffer_.find("\r\n\r\n"); p != std::string::npos) ende = p, laenge = 4;
      if (std::size_t p = puffer_.find("\n\n"); p != std::string::npos && p < ende) ende = p, laenge = 2;
      if (ende != std::string::npos) {
        if (ende > b_.grenzen.kopf_max) return Zuviel(status, text);
        auto k = http::KopfZerlegen(std::string_view(puffer_).substr(0, ende));
        puffer_.erase(0, ende + laenge);
        if (!k) {
          status = k.error().Code();
          text = k.error().Text();
          return Lesen::Fehler;
        }
        a = std::move(*k);
        return Lesen::Ok;
      }
      if (puffer_.size() > b_.grenzen.kopf_max) return Zuviel(status, text);
      switch (MehrLesen(frist)) {
        case Gelesen::Daten: break;
        case Gelesen::Frist:
          if (!begonnen) return Lesen::Ende;
          status = 408;
          text = "Die Anfrage kam nicht rechtzeitig an.";
          return Lesen::Fehler;
        case Gelesen::Zu:
        case Gelesen::Stopp: return Lesen::Ende;
      }
    }
  }

  static Lesen Zuviel(int& status, std::string& text) {
    status = 431;
    text = "Die Kopfzeilen der Anfrage sind zu groß.";
    return Lesen::Fehler;
  }

  // Reads a body of `laenge` bytes into a.rumpf; its room in the shared
  // budget is reserved already.
  bool RumpfLesen(http::Anfrage& a, std::size_t laenge) {
    if (puffer_.size() < laenge) puffer_.reserve(laenge + (256u << 10));
    while (puffer_.size() < laenge) {
      switch (MehrLesen(Uhr::now() + b_.grenzen.lesefrist)) {
        case Gelesen::Daten: break;
        case Gelesen::Frist:
          Antworten(408, {}, "text/plain; charset=utf-8", "Die Anfrage kam nicht rechtzeitig an.\n", false, true);
          return false;
        case Gelesen::Zu:
        case Gelesen::Stopp: return false;
      }
    }
    if (puffer_.size() == laenge) {
      a.rumpf = std::move(puffer_);
      puffer_ = std::string();
    } else {
      a.rumpf = puffer_.substr(0, laenge);
      puffer_.erase(0, laenge);
    }
    return true;
  }

  std::string AntwortKopf(int status, http::Kopfzeilen kopf, std::string_view typ, std::size_t laenge,
                          bool& schliessen) {
    if (b_.stopp.load()) schliessen = true;
    if (!typ.empty()) kopf.emplace_back("Content-Type", std::string(typ));
    kopf.emplace_back("Content-Length", std::to_string(laenge));
    kopf.emplace_back("Cache-Control", "no-store");
    kopf.emplace_back("X-Content-Type-Options", "nosniff");
    kopf.emplace_back("Content-Security-Policy", std::string(kInhaltsregel));
    kopf.emplace_back("Referrer-Policy", "no-referrer");
    if (schliessen) kopf.emplace_back("Connection", "close");
    return http::AntwortKopf(status, kopf);
  }

  // Writes one answer; false when the connection is to be closed.
  bool Antworten(int status, http::Kopfzeilen kopf, std::string_view typ, std::string_view rumpf, bool nur_kopf,
                 bool schliessen, std::optional<std::size_t> laenge = std::nullopt) {
    std::string k = AntwortKopf(status, std::move(kopf), typ, laenge.value_or(rumpf.size()), schliessen);
    bool ok = Schreiben(k, nur_kopf ? std::string_view() : rumpf);
    return ok && !schliessen;
  }

  // A file from the disk, with a single byte range as for bodies in memory;
  // nothing of it is read into memory.
  bool DateiAntworten(const http::Anfrage& a, http::Kopfzeilen kopf, std::string_view typ, const AssetDatei& datei,
                      bool nur_kopf, bool schliessen) {
    std::size_t groesse = datei.groesse, von = 0, laenge = datei.groesse;
    int status = 200;
    kopf.emplace_back("Accept-Ranges", "bytes");
    if (const std::string* range = a.Kopf("range"); range && !nur_kopf) {
      auto ber = http::BereichLesen(*range, groesse);
      if (ber.art == http::Bereich::Art::Unerfuellbar) {
        kopf.emplace_back("Content-Range", Format("bytes */%d", groesse));
        return Antworten(416, std::move(kopf), typ, "", false, schliessen);
      }
      if (ber.art == http::Bereich::Art::Teil) {
        status = 206;
        von = ber.von;
        laenge = ber.bis - ber.von + 1;
        kopf.emplace_back("Content-Range", Format("bytes %d-%d/%d", ber.von, ber.bis, groesse));
      }
    }
    std::string k = AntwortKopf(status, std::move(kopf), typ, laenge, schliessen);
    if (!Schreiben(k)) return false;
    if (!nur_kopf && !DateiSchreiben(datei.fd, static_cast<off_t>(von), laenge)) return false;
    return !schliessen;
  }

  bool JsonAntworten(int status, std::string_view json, bool schliessen) {
    return Antworten(status, {}, "application/json", json, false, schliessen);
  }

  bool TextAntworten(int status, std::string_view text, bool schliessen, http::Kopfzeilen kopf = {}) {
    return Antworten(status, std::move(kopf), "text/plain; charset=utf-8", std::string(text) + "\n", false, schliessen);
  }

  // A body with support for a single byte range.
  bool InhaltAntworten(const http::Anfrage& a, int status, http::Kopfzeilen kopf, std::string_view typ,
                       std::string_view inhalt, bool nur_kopf, bool schliessen,
                       std::optional<std::size_t> kopfLaenge = std::nullopt) {
    if (status == 200) {
      kopf.emplace_back("Accept-Ranges", "bytes");
      const std::string* range = a.Kopf("range");
      if (range && !nur_kopf) {
        auto ber = http::BereichLesen(*range, inhalt.size());
        if (ber.art == http::Bereich::Art::Unerfuellbar) {
          kopf.emplace_back("Content-Range", Format("bytes */%d", inhalt.size()));
          return Antworten(416, std::move(kopf), typ, "", false, schliessen);
        }
        if (ber.art == http::Bereich::Art::Teil) {
          kopf.emplace_back("Content-Range", Format("bytes %d-%d/%d", ber.von, ber.bis, inhalt.size()));
          return Antworten(206, std::move(kopf), typ, inhalt.substr(ber.von, ber.bis - ber.von + 1), false,
                           schliessen);
        }
      }
    }
    return Antworten(status, std::move(kopf), typ, inhalt, nur_kopf, schliessen, nur_kopf ? kopfLaenge : std::nullopt);
  }

  // The address the request names must be ours: this defeats pages elsewhere
  // that reach us through a rebound host name or a cross-site request.
  bool AdresseStimmt(const http::Anfrage& a) const {
    if (a.KopfAnzahl("host") != 1 || a.KopfAnzahl("origin") > 1) return false;
    const std::string& host = *a.Kopf("host");
    if (!http::GleichOhneFall(host, b_.host_ip) && !http::GleichOhneFall(host, b_.host_name)) return false;
    if (const std::string* herkunft = a.Kopf("origin"))
      return http::GleichOhneFall(*herkunft, b_.herkunft_ip) || http::GleichOhneFall(*herkunft, b_.herkunft_name);
    return true;
  }

  bool TokenStimmt(const http::Anfrage& a, bool abfrage_erlaubt) const {
    if (a.KopfAnzahl("x-zelto-token") > 1) return false;
    if (const std::string* t = a.Kopf("x-zelto-token")) return http::GleichKonstant(*t, b_.token);
    if (!abfrage_erlaubt) return false;
    auto t = http::AbfrageWert(a.abfrage, "token");
    return t && http::GleichKonstant(*t, b_.token);
  }

  bool Beantworten(http::Anfrage& a) {
    bool schliessen = false;
    if (const std::string* verbindung = a.Kopf("connection")) {
      std::string v = *verbindung;
      std::transform(v.begin(), v.end(), v.begin(),
                     [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
      if (v.find("close") != std::string::npos) schliessen = true;
      if (a.unterversion == 0 && v.find("keep-alive") == std::string::npos) schliessen = true;
    } else if (a.unterversion == 0) {
      schliessen = true;
    }

    // Framing first: a body we cannot delimit ends the connection.
    if (a.Kopf("transfer-encoding"))
      return TextAntworten(501, "Übertragungskodierungen werden nicht unterstützt.", true);
    std::size_t laenge = 0;
    if (a.KopfAnzahl("content-length") > 0) {
      const std::string* erster = a.Kopf("content-length");
      for (const auto& [n, w] : a.kopf)
        if (n == "content-length" && w != *erster) return TextAntworten(400, "Widersprüchliche Content-Length.", true);
      const std::string& w = *erster;
      if (w.empty() || w.size() > 19 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return TextAntworten(400, "Content-Length unlesbar.", true);
      laenge = std::stoull(w);
    }
    bool istRuf = a.pfad.starts_with("/rufe/") || a.pfad == "/rufe";
    if (laenge > b_.grenzen.rumpf_max) {
      std::string text = Format("Die Anfrage ist größer als %d MB.", b_.grenzen.rumpf_max >> 20);
      return istRuf ? JsonAntworten(413, fehlerJson(text), true) : TextAntworten(413, text, true);
    }
    // Only calls carry a body; any other request (which needs no token for
    // the front end) may bring a small one that is read and ignored.
    if (!istRuf && laenge > kFremdRumpfMax) return TextAntworten(413, "Diese Anfrage nimmt keinen Rumpf an.", true);

    // Access: the address always, the token for everything but the front end.
    bool istStrom = a.pfad == "/ereignisse";
    bool istAsset = a.pfad.starts_with("/original/") || a.pfad.starts_with("/ausgabe/");
    bool zugang = AdresseStimmt(a);
    if (zugang && (istRuf || istStrom || istAsset)) {
      zugang = TokenStimmt(a, !istRuf);
      if (zugang) arbeiter_.mitToken.store(true);
    }
    // The body of a refused request is not read; without one the connection may stay.
    bool ohneRumpf = laenge == 0;
    if (!zugang) {
      std::string text = "Zugriff verweigert.";
      return istRuf ? JsonAntworten(403, fehlerJson(text), schliessen || !ohneRumpf)
                    : TextAntworten(403, text, schliessen || !ohneRumpf);
    }

    if (laenge > 0) {
      if (const std::string* erwartet = a.Kopf("expect");
          erwartet && a.unterversion == 1 && http::GleichOhneFall(*erwartet, "100-continue") &&
          puffer_.size() < laenge) {
        if (!Schreiben("HTTP/1.1 100 Continue\r\n\r\n")) return false;
      }
      // Room in the shared budget first: calls of all connections together
      // stay bounded whatever the number of connections. A call takes a
      // multiple of its body (BrueckenGrenzen::rumpf_faktor), at most the
      // whole budget, so that one call alone always fits; small bodies take none.
      const std::size_t raum =
          laenge < kRumpfKlein ? 0 : std::min(b_.grenzen.rumpf_gesamt_max, laenge * b_.grenzen.rumpf_faktor);
      if (!b_.RumpfReservieren(raum, Uhr::now() + b_.grenzen.lesefrist)) {
        std::string text = "Zelto nimmt gerade zu viele große Anfragen an. Bitte versuchen Sie es gleich noch einmal.";
        return istRuf ? JsonAntworten(503, fehlerJson(text), true) : TextAntworten(503, text, true);
      }
      vorbehalt_ = raum;
      gross_ = laenge >= kRumpfGross;
      if (!RumpfLesen(a, laenge)) return false;
    }

    if (istRuf) return Rufen(a, schliessen);
    if (istStrom) return StromBedienen(a, schliessen);
    if (istAsset) return Asset(a, schliessen);
    return Frontend(a, schliessen);
  }

  bool Rufen(http::Anfrage& a, bool schliessen) {
    if (a.methode != "POST")
      return Antworten(405, {{"Allow", "POST"}}, "application/json",
                       fehlerJson("Methoden werden mit POST aufgerufen."), false, schliessen);
    auto name = http::ProzentDekodieren(std::string_view(a.pfad).substr(std::min<std::size_t>(a.pfad.size(), 6)));
    if (!name || name->empty() || name->find('/') != std::string::npos)
      return JsonAntworten(404, fehlerJson("Unbekannte Methode."), schliessen);
    // Bounded in depth and size before anything recursive touches it.
    auto argumente = JsonLesen(a.rumpf, "");
    // The text is not needed once parsed: its memory goes back at once. Its
    // room in the shared budget stays until the call has ended, standing for
    // the parsed arguments and what the method makes of them, so that large
    // calls side by side stay within the budget together, not only their
    // bodies while they arrive.
    a.rumpf = std::string();
    if (!argumente && (argumente.error().Ist(ErrJsonZuTief) || argumente.error().Ist(ErrJsonZuViele)))
      return JsonAntworten(400, fehlerJson(argumente.error().Text()), schliessen);
    if (!argumente || !argumente->is_array())
      return JsonAntworten(400, fehlerJson("Die Argumente müssen als JSON-Liste kommen."), schliessen);

    std::optional<Ergebnis<Json>> ergebnis;
    try {
      ergebnis = b_.gebunden.Rufe(*name, *argumente);
    } catch (const std::exception& e) {
      return JsonAntworten(500, fehlerJson(Format("Interner Fehler in %s: %s", *name, e.what())), schliessen);
    } catch (...) {
      return JsonAntworten(500, fehlerJson(Format("Interner Fehler in %s.", *name)), schliessen);
    }
    if (!ergebnis) return JsonAntworten(404, fehlerJson(Format("Unbekannte Methode %q.", *name)), schliessen);
    if (!*ergebnis) return JsonAntworten(422, fehlerJson(ergebnis->error().Text()), schliessen);
    return JsonAntworten(200, jsonText(**ergebnis), schliessen);
  }

  bool StromBedienen(const http::Anfrage& a, bool schliessen) {
    if (a.methode != "GET")
      return TextAntworten(405, "Ereignisse werden mit GET abonniert.", schliessen, {{"Allow", "GET"}});
    auto strom = std::make_shared<Ereignisstrom>();
    if (strom->efd < 0) return TextAntworten(503, "Der Ereignisstrom kann nicht geöffnet werden.", true);
    b_.ZumStrom(arbeiter_);
    // Subscribe before the head goes out, so that nothing sent after the
    // client saw the head is missed.
    int id = b_.ereignisse.Abonnieren(
        [strom](const std::string& name, const Json& daten) { strom->Anhaengen(ereignisText(name, daten)); });
    struct Abbestellen {
      Ereignisse& e;
      int id;
      ~Abbestellen() { e.Abbestellen(id); }
    } abbestellen{b_.ereignisse, id};

    http::Kopfzeilen kopf = {{"Content-Type", "text/event-stream"},
                             {"Cache-Control", "no-store"},
                             {"X-Content-Type-Options", "nosniff"},
                             {"Connection", "close"}};
    if (!Schreiben(http::AntwortKopf(200, kopf), ": verbunden\n\n")) return false;
    std::string senden;
    while (true) {
      pollfd p[3] = {{fd_, POLLIN | POLLRDHUP, 0}, {b_.stopp_fd, POLLIN, 0}, {strom->efd, POLLIN, 0}};
      int r = ::poll(p, 3, static_cast<int>(b_.grenzen.lebenszeichen.count()));
      if (r < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (p[1].revents) return false;
      if (p[0].revents) {
        // The client sends nothing on a stream; anything readable is its end.
        char wegwerfen[512];
        ssize_t n = ::recv(fd_, wegwerfen, sizeof wegwerfen, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
        if (p[0].revents & (POLLHUP | POLLERR | POLLRDHUP)) return false;
      }
      if (r == 0) {
        if (!Schreiben(": lebt\n\n")) return false;
        continue;
      }
      if (p[2].revents) {
        std::uint64_t zaehler;
        [[maybe_unused]] ssize_t n = ::read(strom->efd, &zaehler, sizeof zaehler);
        {
          std::lock_guard<std::mutex> l(strom->m);
          if (strom->ueberlauf) return false;
          senden.swap(strom->ausstehend);
        }
        if (!senden.empty() && !Schreiben(senden)) return false;
        senden.clear();
      }
    }
  }

  bool Asset(const http::Anfrage& a, bool schliessen) {
    bool kopfNur = a.methode == "HEAD";
    if (a.methode != "GET" && !kopfNur)
      return TextAntworten(405, "Nur GET und HEAD sind erlaubt.", schliessen, {{"Allow", "GET, HEAD"}});
    // The token stays here: the handler sees the path and any other query.
    std::string pfad = a.pfad;
    if (std::string rest = http::AbfrageOhne(a.abfrage, "token"); !rest.empty()) pfad += "?" + rest;
    if (!b_.assets) return TextAntworten(404, "Nicht gefunden.", schliessen);
    AssetAntwort antwort;
    try {
      antwort = b_.assets(a.methode, pfad);
    } catch (const std::exception& e) {
      return TextAntworten(500, Format("Interner Fehler: %s", e.what()), schliessen);
    } catch (...) {
      return TextAntworten(500, "Interner Fehler.", schliessen);
    }
    int status = (antwort.status >= 200 && antwort.status <= 599) ? antwort.status : 500;
    std::string typ = antwort.medientyp;
    if (typ.empty() || enthaeltZeilenende(typ)) typ = "application/octet-stream";
    http::Kopfzeilen kopf;
    std::optional<std::size_t> kopfLaenge;
    for (const auto& [n, w] : antwort.kopf) {
      if (n.empty() || enthaeltZeilenende(n) || enthaeltZeilenende(w)) continue;
      static constexpr std::string_view eigene[] = {"content-type",           "content-length",  "cache-control",
                                                    "transfer-encoding",      "connection",      "content-range",
                                                    "x-content-type-options", "accept-ranges",   "content-security-policy",
                                                    "referrer-policy"};
      bool eigen = std::any_of(std::begin(eigene), std::end(eigene),
                               [&](std::string_view e) { return http::GleichOhneFall(n, e); });
      if (http::GleichOhneFall(n, "content-length") && kopfNur && antwort.inhalt.empty() &&
          !w.empty() && w.size() < 20 && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
        kopfLaenge = std::stoull(w);
      if (!eigen) kopf.emplace_back(n, w);
    }
    if (antwort.datei && status == 200)
      return DateiAntworten(a, std::move(kopf), typ, *antwort.datei, kopfNur, schliessen);
    return InhaltAntworten(a, status, std::move(kopf), typ, antwort.inhalt, kopfNur, schliessen, kopfLaenge);
  }

  bool Frontend(const http::Anfrage& a, bool schliessen) {
    bool kopfNur = a.methode == "HEAD";
    if (a.methode != "GET" && !kopfNur)
      return TextAntworten(405, "Nur GET und HEAD sind erlaubt.", schliessen, {{"Allow", "GET, HEAD"}});
    auto pfad = http::ProzentDekodieren(a.pfad);
    if (!pfad) return TextAntworten(400, "Pfad unlesbar.", schliessen);
    std::string name = pfad->substr(1);
    if (name.empty() || name.back() == '/') name += "index.html";
    auto it = b_.dateien.find(name);
    if (it == b_.dateien.end()) return TextAntworten(404, "Nicht gefunden.", schliessen);
    return InhaltAntworten(a, 200, {}, http::Medientyp(name), it->second, kopfNur, schliessen);
  }

  void RumpfFreigeben() { b_.RumpfFreigeben(std::exchange(vorbehalt_, 0)); }

  detail::BrueckeInnen& b_;
  detail::BrueckeInnen::Arbeiter& arbeiter_;
  int fd_;
  std::string puffer_;
  std::size_t vorbehalt_ = 0;  // bytes of the shared body budget this connection holds
  bool gross_ = false;         // the current request brought a large body
};

}  // namespace

void detail::BrueckeInnen::Bedienen(Arbeiter& a, int fd) {
  // Out of memory for one request ends that connection, not the program.
  try {
    Verbindung(*this, a, fd).Bedienen();
  } catch (...) {
  }
  // Closed under the lock, so that Verdraengen never shuts down a descriptor
  // number that was reused meanwhile.
  std::lock_guard<std::mutex> l(arbeiter_m);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  a.fd = -1;
  if (a.strom)
    --stroeme;
  else if (!a.verdraengt)
    aktiv.fetch_sub(1);
}

void detail::BrueckeInnen::ZumStrom(Arbeiter& a) {
  std::lock_guard<std::mutex> l(arbeiter_m);
  if (a.strom) return;
  a.strom = true;
  ++stroeme;
  if (!a.verdraengt) aktiv.fetch_sub(1);
  // The oldest running streams first; each ends on its own thread, which
  // counts it off when it has closed its socket.
  int laufend = 0;
  for (auto& x : arbeiter)
    if (x.strom && x.fd >= 0 && !x.verdraengt) ++laufend;
  for (auto& x : arbeiter) {
    if (laufend <= grenzen.stroeme_max) break;
    if (&x == &a || !x.strom || x.fd < 0 || x.verdraengt) continue;
    ::shutdown(x.fd, SHUT_RDWR);
    x.verdraengt = true;
    --laufend;
  }
}

bool detail::BrueckeInnen::Verdraengen() {
  std::lock_guard<std::mutex> l(arbeiter_m);
  Arbeiter* opfer = nullptr;
  for (auto& a : arbeiter) {
    if (a.fd < 0 || a.verdraengt || a.mitToken.load()) continue;
    if (a.wartet.load()) {
      opfer = &a;
      break;
    }
    if (!opfer) opfer = &a;
  }
  if (!opfer) return false;
  // The connection's thread sees its end at once and closes the socket.
  ::shutdown(opfer->fd, SHUT_RDWR);
  opfer->verdraengt = true;
  aktiv.fetch_sub(1);
  return true;
}

void detail::BrueckeInnen::Aufraeumen(bool alle) {
  std::list<Arbeiter> fertige;
  {
    std::lock_guard<std::mutex> l(arbeiter_m);
    for (auto it = arbeiter.begin(); it != arbeiter.end();) {
      auto naechster = std::next(it);
      if (alle || it->fertig.load()) fertige.splice(fertige.end(), arbeiter, it);
      it = naechster;
    }
  }
  for (auto& a : fertige) a.faden.join();
}

Bruecke::Bruecke(Gebunden& gebunden, Ereignisse& ereignisse, AssetQuelle assets, const eingebettet::Dateien& dateien,
                 std::uint16_t port, BrueckenGrenzen grenzen)
    : innen_(std::make_unique<detail::BrueckeInnen>(gebunden, ereignisse, std::move(assets), dateien, port, grenzen)) {}

Bruecke::~Bruecke() {
  Bruecke* ich = this;
  signalBruecke.compare_exchange_strong(ich, nullptr);
  Stoppen();
  detail::BrueckeInnen& i = *innen_;
  if (i.gestartet && !i.gewartet) Warten();
  if (i.lauscher >= 0) ::close(i.lauscher);
  if (i.stopp_fd >= 0) ::close(i.stopp_fd);
}

Ergebnis<std::string> Bruecke::Starten() {
  detail::BrueckeInnen& i = *innen_;
  if (i.gestartet) return Fehlschlag("bruecke: bereits gestartet");
  if (i.stopp_fd < 0) return Fehlschlag(Fehlerf("bruecke: eventfd: %s", systemFehler(errno)));

  unsigned char zufall[32];
  std::size_t gelesen = 0;
  while (gelesen < sizeof zufall) {
    ssize_t n = ::getrandom(zufall + gelesen, sizeof zufall - gelesen, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fehlschlag(Fehlerf("bruecke: Zufallszahlen: %s", systemFehler(errno)));
    }
    gelesen += static_cast<std::size_t>(n);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char c : zufall) {
    token.push_back(hex[c >> 4]);
    token.push_back(hex[c & 15]);
  }

  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return Fehlschlag(Fehlerf("bruecke: socket: %s", systemFehler(errno)));
  int eins = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &eins, sizeof eins);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_port = htons(i.wunschport);
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<sockaddr*>(&adr), sizeof adr) < 0 || ::listen(s, 128) < 0) {
    int nummer = errno;
    ::close(s);
    return Fehlschlag(Fehlerf("Die Brücke kann nicht auf 127.0.0.1:%d lauschen: %s", i.wunschport, systemFehler(nummer)));
  }
  socklen_t len = sizeof adr;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&adr), &len) < 0) {
    int nummer = errno;
    ::close(s);
    return Fehlschlag(Fehlerf("bruecke: getsockname: %s", systemFehler(nummer)));
  }
  i.lauscher = s;
  i.port = ntohs(adr.sin_port);
  i.token = std::move(token);
  i.host_ip = Format("127.0.0.1:%d", i.port);
  i.host_name = Format("localhost:%d", i.port);
  i.herkunft_ip = "http://" + i.host_ip;
  i.herkunft_name = "http://" + i.host_name;
  i.gestartet = true;
  return Format("Zelto-Brücke: http://127.0.0.1:%d/#token=%s", i.port, i.token);
}

void Bruecke::Warten() {
  detail::BrueckeInnen& i = *innen_;
  if (!i.gestartet || i.gewartet) return;
  i.gewartet = true;
  static constexpr std::string_view besetzt =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 31\r\n"
      "Connection: close\r\n\r\nZu viele offene Verbindungen.\r\n";
  while (!i.stopp.load()) {
    pollfd p[2] = {{i.lauscher, POLLIN, 0}, {i.stopp_fd, POLLIN, 0}};
    int r = ::poll(p, 2, 1000);
    i.Aufraeumen(false);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    int c = ::accept4(i.lauscher, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) {
      // Out of descriptors: give the open connections a moment to end.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ::poll(nullptr, 0, 50);
      continue;
    }
    if (i.aktiv.load() >= i.grenzen.verbindungen_max && !i.Verdraengen()) {
      [[maybe_unused]] ssize_t n = ::send(c, besetzt.data(), besetzt.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(c);
      continue;
    }
    int eins = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &eins, sizeof eins);
    std::lock_guard<std::mutex> l(i.arbeiter_m);
    auto& a = i.arbeiter.emplace_back();
    a.fd = c;
    i.aktiv.fetch_add(1);
    try {
      a.faden = std::thread([&i, &a, c] {
        i.Bedienen(a, c);
        a.fertig.store(true);
      });
    } catch (const std::system_error&) {
      i.aktiv.fetch_sub(1);
      i.arbeiter.pop_back();
      ::close(c);
    }
  }
  // New connections are refused from here; open ones notice the stop and end,
  // running calls finish first.
  ::close(i.lauscher);
  i.lauscher = -1;
  i.Aufraeumen(true);
}

void Bruecke::Stoppen() noexcept {
  innen_->stopp.store(true);
  if (innen_->stopp_fd >= 0) eventfdAnstossen(innen_->stopp_fd);
}

std::uint16_t Bruecke::Port() const { return innen_->port; }
const std::string& Bruecke::Token() const { return innen_->token; }

void StoppenBeiSignal(Bruecke* bruecke, void (*auchRufen)() noexcept) {
  signalAuchRufen.store(bruecke ? auchRufen : nullptr);
  signalBruecke.store(bruecke);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = bruecke ? signalStoppen : SIG_DFL;
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace zelto::plattform
