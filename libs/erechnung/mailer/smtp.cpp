// The SMTP dialogue (RFC 5321) on a socket of our own with OpenSSL for
// implicit TLS and STARTTLS. Every read and write waits with poll() against
// one absolute deadline, so a silent server holds a send for a bounded time;
// that deadline is also what turns a server that falls silent after the data
// into an uncertain outcome.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "internal/basis/ende.h"
#include "internal/basis/format.h"
#include "libs/erechnung/mailer/mailer.h"

namespace zelto::mailer {

using Uhr = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

std::string grossschreiben(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string osslFehlertext() {
  unsigned long e = ERR_get_error();
  std::string text;
  while (e != 0) {
    char puffer[256];
    ERR_error_string_n(e, puffer, sizeof puffer);
    text = puffer;  // the last one queued is the most specific
    e = ERR_get_error();
  }
  return text.empty() ? "TLS-Fehler" : text;
}

Ergebnis<std::string> base64Lesen(std::string_view s) {
  std::string t(s);
  t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\r' || c == '\n'; }), t.end());
  if (t.size() % 4 != 0) return Fehlschlag("ungültiges Base64 in der Serverantwort");
  std::string aus(t.size() / 4 * 3, '\0');
  int n = t.empty() ? 0
                    : EVP_DecodeBlock(reinterpret_cast<unsigned char*>(aus.data()),
                                      reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
  if (n < 0) return Fehlschlag("ungültiges Base64 in der Serverantwort");
  size_t pad = 0;
  if (!t.empty() && t.back() == '=') ++pad;
  if (t.size() > 1 && t[t.size() - 2] == '=') ++pad;
  aus.resize(static_cast<size_t>(n) - pad);
  return aus;
}

bool istIPLiteral(const std::string& host) {
  unsigned char b[16];
  return inet_pton(AF_INET, host.c_str(), b) == 1 || inet_pton(AF_INET6, host.c_str(), b) == 1;
}

// Writing to a socket whose peer has gone raises SIGPIPE, which would end
// the whole program; OpenSSL writes with write(2), where MSG_NOSIGNAL cannot
// be given. So SIGPIPE is blocked in this thread for the write and a signal
// it caused is taken back before the mask is restored.
class OhneSigpipe {
 public:
  OhneSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t offen;
    sigpending(&offen);
    schonOffen_ = sigismember(&offen, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &alt_);
  }
  ~OhneSigpipe() {
    if (!schonOffen_) {
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      timespec null{};
      while (sigtimedwait(&pipe, nullptr, &null) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &alt_, nullptr);
  }

 private:
  sigset_t alt_;
  bool schonOffen_ = false;
};

struct Antwort {
  int code = 0;
  std::string text;  // lines joined by a line feed
  std::string alsText() const { return Format("%03d %s", code, text); }
};

// One TCP connection, later perhaps with TLS on it.
class Verbindung {
 public:
  ~Verbindung() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
  }

  bool verschluesselt() const { return ssl_ != nullptr; }
  // The absolute deadline of the dialogue.
  void frist(Uhr::time_point t) { frist_ = t; }
  // The limit of each single step from now on (a read of a reply, a write, a
  // handshake); zero: the absolute deadline alone.
  void schrittgrenze(std::chrono::milliseconds d) { schritt_ = d; }
  void stopp(std::stop_token t) { stopp_ = std::move(t); }

  // The resolver's answer in the words of the screens (its own texts are English).
  static std::string aufloesungsText(int rc) {
    switch (rc) {
      case EAI_NONAME: return "Servername unbekannt";
      case EAI_AGAIN: return "Namensauflösung gerade nicht möglich (kein Netz?)";
      case EAI_FAIL: return "Namensauflösung fehlgeschlagen";
      case EAI_SERVICE: return "Port ungültig";
      default: return gai_strerror(rc);
    }
  }

  Ergebnis<> verbinden(const std::string& host, int port, Uhr::time_point grenze) {
    frist_ = grenze;
    addrinfo hinweis{};
    hinweis.ai_family = AF_UNSPEC;
    hinweis.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    std::string p = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), p.c_str(), &hinweis, &liste); rc != 0)
      return Fehlschlag(Format("Adresse nicht auflösbar: %s", aufloesungsText(rc)));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> halter(liste, freeaddrinfo);
    Fehler letzter("keine Adresse");
    for (auto* a = liste; a; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) {
        letzter = SystemFehler(errno);
        continue;
      }
      int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
      if (rc != 0 && errno == EINPROGRESS) {
        auto w = warten(fd, POLLOUT);
        if (!w) {
          ::close(fd);
          letzter = w.error();
          continue;
        }
        int fehler = 0;
        socklen_t l = sizeof fehler;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &fehler, &l);
        rc = fehler == 0 ? 0 : -1;
        errno = fehler;
      }
      if (rc != 0) {
        letzter = SystemFehler(errno);
        ::close(fd);
        continue;
      }
      fd_ = fd;
      return {};
    }
    return Fehlschlag(letzter);
  }

  // TLS on the open connection. The server certificate is verified against
  // the system's CAs and against `host` (a name, or an address literal);
  // only the opt-in switch skips that check. The name goes out as SNI.
  Ergebnis<> tls(const std::string& host, bool ohnePruefung) {
    // Nothing read in plain text may count as said under TLS: bytes that came
    // with (or after) the answer to STARTTLS were not protected, and a
    // server that says anything before the handshake is not followed.
    if (!puffer_.empty()) {
      puffer_.clear();
      return Fehlschlag("der Server sandte vor dem TLS-Aufbau weitere Daten");
    }
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) return Fehlschlag(osslFehlertext());
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    if (!ohnePruefung) {
      if (SSL_CTX_set_default_verify_paths(ctx_) != 1) return Fehlschlag(osslFehlertext());
      SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    } else {
      SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
    }
    ssl_ = SSL_new(ctx_);
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) return Fehlschlag(osslFehlertext());
    bool ip = istIPLiteral(host);
    if (!ip && SSL_set_tlsext_host_name(ssl_, host.c_str()) != 1) return Fehlschlag(osslFehlertext());
    if (!ohnePruefung) {
      X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
      int ok = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
      if (ok != 1) return Fehlschlag(osslFehlertext());
    }
    ERR_clear_error();
    schrittBeginnen();
    OhneSigpipe schutz;  // the handshake writes too
    for (;;) {
      int rc = SSL_connect(ssl_);
      if (rc == 1) return {};
      int e = SSL_get_error(ssl_, rc);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        if (auto w = warten(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT); !w) return Fehlschlag(w.error());
        continue;
      }
      long pruefung = SSL_get_verify_result(ssl_);
      if (pruefung != X509_V_OK)
        return Fehlschlag(Format("Serverzertifikat abgelehnt: %s", X509_verify_cert_error_string(pruefung)));
      if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
        return Fehlschlag(errno != 0 ? SystemFehler(errno) : Fehler("Verbindung während des TLS-Aufbaus beendet"));
      return Fehlschlag(osslFehlertext());
    }
  }

  Ergebnis<> schreiben(std::string_view daten) {
    schrittBeginnen();
    OhneSigpipe schutz;
    while (!daten.empty()) {
      ssize_t n;
      if (ssl_) {
        ERR_clear_error();
        int rc = SSL_write(ssl_, daten.data(), static_cast<int>(std::min<size_t>(daten.size(), 1 << 20)));
        if (rc <= 0) {
          int e = SSL_get_error(ssl_, rc);
          if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            if (auto w = warten(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT); !w) return w;
            continue;
          }
          return Fehlschlag(e == SSL_ERROR_SYSCALL && errno != 0 ? SystemFehler(errno) : Fehler(osslFehlertext()));
        }
        n = rc;
      } else {
        n = ::send(fd_, daten.data(), daten.size(), MSG_NOSIGNAL);
        if (n < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (auto w = warten(fd_, POLLOUT); !w) return w;
            continue;
          }
          if (errno == EINTR) continue;
          return Fehlschlag(SystemFehler(errno));
        }
      }
      daten.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }

  // One line without its CR LF. Lines are bounded: a server that sends
  // endless text without a line end is cut off.
  Ergebnis<std::string> zeile() {
    for (;;) {
      auto pos = puffer_.find("\r\n");
      if (pos == std::string::npos) pos = puffer_.find('\n');
      if (pos != std::string::npos) {
        std::string z = puffer_.substr(0, pos);
        puffer_.erase(0, pos + (puffer_[pos] == '\r' ? 2 : 1));
        return z;
      }
      if (puffer_.size() > 65536) return Fehlschlag("Serverantwort zu lang");
      char b[4096];
      ssize_t n;
      if (ssl_) {
        ERR_clear_error();
        OhneSigpipe schutz;  // a read may answer the peer (alerts, key updates)
        int rc = SSL_read(ssl_, b, sizeof b);
        if (rc <= 0) {
          int e = SSL_get_error(ssl_, rc);
          if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            if (auto w = warten(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT); !w) return Fehlschlag(w.error());
            continue;
          }
          if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && errno == 0))
            return Fehlschlag("Verbindung vom Server geschlossen");
          return Fehlschlag(e == SSL_ERROR_SYSCALL ? SystemFehler(errno) : Fehler(osslFehlertext()));
        }
        n = rc;
      } else {
        n = ::recv(fd_, b, sizeof b, 0);
        if (n < 0) {
          if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (auto w = warten(fd_, POLLIN); !w) return Fehlschlag(w.error());
            continue;
          }
          if (errno == EINTR) continue;
          return Fehlschlag(SystemFehler(errno));
        }
        if (n == 0) return Fehlschlag("Verbindung vom Server geschlossen");
      }
      puffer_.append(b, static_cast<size_t>(n));
    }
  }

  // A whole reply; a reply that does not follow the grammar is an error
  // just like a broken connection (nobody knows what the server meant).
  Ergebnis<Antwort> antwort() {
    schrittBeginnen();
    Antwort a;
    for (int zeilen = 0;; ++zeilen) {
      auto z = zeile();
      if (!z) return Fehlschlag(z.error());
      auto ziffer = [&](size_t i) { return i < z->size() && (*z)[i] >= '0' && (*z)[i] <= '9'; };
      if (!ziffer(0) || !ziffer(1) || !ziffer(2) || (z->size() > 3 && (*z)[3] != ' ' && (*z)[3] != '-') ||
          zeilen > 1000)
        return Fehlschlag(Format("unlesbare Serverantwort %q", *z));
      int code = std::stoi(z->substr(0, 3));
      if (zeilen > 0 && code != a.code) return Fehlschlag(Format("unlesbare Serverantwort %q", *z));
      a.code = code;
      std::string rest = z->size() > 4 ? z->substr(4) : "";
      a.text += (zeilen ? "\n" : "") + rest;
      if (z->size() <= 3 || (*z)[3] == ' ') return a;
    }
  }

 private:
  void schrittBeginnen() {
    schrittEnde_ = schritt_.count() > 0 ? Uhr::now() + schritt_ : Uhr::time_point::max();
  }
  // Waits for the socket in short slices, so that a stop request or the end
  // of the program ends the dialogue at once.
  Ergebnis<> warten(int fd, short ereignis) {
    for (;;) {
      if (stopp_.stop_requested() || ProgrammEndet()) return Fehlschlag("abgebrochen");
      auto ende = std::min(frist_, schrittEnde_);
      auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now()).count();
      if (rest <= 0) return Fehlschlag("Zeitüberschreitung");
      pollfd p{fd, ereignis, 0};
      int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(rest, 100)));
      if (rc > 0) return {};
      if (rc < 0 && errno != EINTR) return Fehlschlag(SystemFehler(errno));
    }
  }

  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  Uhr::time_point frist_;
  Uhr::time_point schrittEnde_ = Uhr::time_point::max();
  std::chrono::milliseconds schritt_{0};
  std::stop_token stopp_;
  std::string puffer_;
};

TransmitError fehler(const char* phase, Fehler ursache, bool unsicher = false) {
  TransmitError t;
  t.Phase = phase;
  t.Err = std::move(ursache);
  t.Uncertain = unsicher;
  return t;
}

// A dialogue after connecting: the connection, the server's extensions and
// whether TLS protects it.
class Sitzung {
 public:
  Verbindung v;
  std::map<std::string, std::string> erweiterungen;  // keyword in upper case -> parameters

  Ergebnis<Antwort> befehl(const std::string& zeile) {
    if (auto w = v.schreiben(zeile + "\r\n"); !w) return Fehlschlag(w.error());
    return v.antwort();
  }
  // A command whose reply must carry `erwartet` (a code, or 2 for any 2xx).
  Ergebnis<Antwort> befehl(const std::string& zeile, int erwartet) {
    auto a = befehl(zeile);
    if (!a) return a;
    bool ok = erwartet < 10 ? a->code / 100 == erwartet : a->code == erwartet;
    if (!ok) return Fehlschlag(a->alsText());
    return a;
  }

  Ergebnis<> begruessen() {
    auto a = befehl("EHLO localhost");
    if (!a) return Fehlschlag(a.error());
    erweiterungen.clear();
    if (a->code == 250) {
      size_t start = 0;
      bool erste = true;
      while (start <= a->text.size()) {
        auto ende = a->text.find('\n', start);
        if (ende == std::string::npos) ende = a->text.size();
        std::string z = a->text.substr(start, ende - start);
        if (!erste && !z.empty()) {
          auto blank = z.find(' ');
          erweiterungen[grossschreiben(z.substr(0, blank))] = blank == std::string::npos ? "" : z.substr(blank + 1);
        }
        erste = false;
        start = ende + 1;
      }
      return {};
    }
    auto h = befehl("HELO localhost", 250);
    if (!h) return Fehlschlag(h.error());
    return {};
  }

  void quit() { (void)befehl("QUIT"); }
};

std::optional<TransmitError> verbinden(const Account& k, Sitzung& s, std::chrono::milliseconds dialogfrist) {
  const auto& art = k.Encryption;
  if (art != "ssl" && art != "starttls" && art != "none" && !art.empty())
    return fehler(Phase::Connection, Fehlerf("mailer: unbekannter Verschlüsselungsmodus %q", art));
  std::string adresse =
      k.Host.find(':') != std::string::npos ? Format("[%s]:%d", k.Host, k.Port) : Format("%s:%d", k.Host, k.Port);
  // Every step of setting up the connection has the connect limit, in every
  // mode: a server that accepts the connection and then says nothing (an
  // implicit-TLS port set up as STARTTLS, say) is given up as soon as one
  // that does not answer the TLS handshake.
  const std::chrono::milliseconds schritt = std::chrono::seconds(k.TimeoutSeconds > 0 ? k.TimeoutSeconds : 15);
  s.v.stopp(k.Stop);
  s.v.schrittgrenze(schritt);
  auto grenze = Uhr::now() + schritt;
  auto c = s.v.verbinden(k.Host, k.Port, grenze);
  if (c) s.v.frist(Uhr::now() + dialogfrist);
  if (c && art == "ssl") c = s.v.tls(k.Host, k.SkipCertificateVerify);
  if (!c)
    return fehler(Phase::Connection, art == "ssl" ? Fehlerf("mailer: TLS-Verbindung zu %s fehlgeschlagen: %w", adresse, c.error())
                                                  : Fehlerf("mailer: Verbindung zu %s fehlgeschlagen: %w", adresse, c.error()));
  auto gruss = s.v.antwort();
  if (gruss && gruss->code != 220) gruss = Fehlschlag(Fehler(gruss->alsText()));
  if (!gruss) return fehler(Phase::Connection, Fehlerf("mailer: smtp-client konnte nicht erzeugt werden: %w", gruss.error()));
  if (auto h = s.begruessen(); !h) return fehler(Phase::Connection, h.error());
  if (art == "starttls") {
    if (!s.erweiterungen.contains("STARTTLS"))
      return fehler(Phase::Connection, Fehlerf("mailer: Server %s unterstützt kein STARTTLS", k.Host));
    auto st = s.befehl("STARTTLS", 220);
    Ergebnis<> t = st ? s.v.tls(k.Host, k.SkipCertificateVerify) : Ergebnis<>(Fehlschlag(st.error()));
    if (!t) return fehler(Phase::Connection, Fehlerf("mailer: STARTTLS fehlgeschlagen: %w", t.error()));
    if (auto h = s.begruessen(); !h) return fehler(Phase::Connection, h.error());
  }
  return std::nullopt;
}

Ergebnis<> anmeldenMit(const Account& k, Sitzung& s) {
  auto it = s.erweiterungen.find("AUTH");
  std::string angebot = it == s.erweiterungen.end() ? "" : grossschreiben(it->second);
  if (angebot.find("CRAM-MD5") != std::string::npos) {
    auto a = s.befehl("AUTH CRAM-MD5", 334);
    if (!a) return Fehlschlag(a.error());
    auto herausforderung = base64Lesen(a->text);
    if (!herausforderung) return Fehlschlag(herausforderung.error());
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    HMAC(EVP_md5(), k.Password.data(), static_cast<int>(k.Password.size()),
         reinterpret_cast<const unsigned char*>(herausforderung->data()), herausforderung->size(), mac, &laenge);
    std::string hex;
    for (unsigned i = 0; i < laenge; ++i) hex += Format("%02x", static_cast<int>(mac[i]));
    auto b = s.befehl(detail::base64(k.Username + " " + hex), 235);
    if (!b) return Fehlschlag(b.error());
    return {};
  }
  bool login = angebot.find("LOGIN") != std::string::npos && angebot.find("PLAIN") == std::string::npos;
  if (login) {
    if (!s.v.verschluesselt()) return Fehlschlag("mailer: LOGIN-anmeldung über unverschlüsselte verbindung nicht erlaubt");
    auto a = s.befehl("AUTH LOGIN");
    for (int runde = 0; a && a->code == 334 && runde < 10; ++runde) {
      auto frage = base64Lesen(a->text);
      if (!frage) return Fehlschlag(frage.error());
      std::string f = *frage;
      while (!f.empty() && std::isspace(static_cast<unsigned char>(f.back()))) f.pop_back();
      while (!f.empty() && std::isspace(static_cast<unsigned char>(f.front()))) f.erase(0, 1);
      for (auto& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (f.find("user") != std::string::npos) {
        a = s.befehl(detail::base64(k.Username));
      } else if (f.find("pass") != std::string::npos) {
        a = s.befehl(detail::base64(k.Password));
      } else {
        (void)s.befehl("*");
        return Fehlschlag(Format("mailer: unerwartete server-anfrage bei LOGIN-anmeldung: %q", *frage));
      }
    }
    if (!a) return Fehlschlag(a.error());
    if (a->code != 235) return Fehlschlag(a->alsText());
    return {};
  }
  // PLAIN sends the password readable by anyone on the way: only over TLS,
  // or to this very machine.
  if (!s.v.verschluesselt() && k.Host != "localhost" && k.Host != "127.0.0.1" && k.Host != "::1")
    return Fehlschlag("unencrypted connection");
  std::string ausweis;
  ausweis += '\0';
  ausweis += k.Username;
  ausweis += '\0';
  ausweis += k.Password;
  auto a = s.befehl("AUTH PLAIN " + detail::base64(ausweis));
  if (a && a->code == 334) a = s.befehl(detail::base64(ausweis));
  if (!a) return Fehlschlag(a.error());
  if (a->code != 235) return Fehlschlag(a->alsText());
  return {};
}

std::optional<TransmitError> anmelden(const Account& k, Sitzung& s) {
  if (!k.AuthEnabled || k.Username.empty()) return std::nullopt;
  if (auto r = anmeldenMit(k, s); !r)
    return fehler(Phase::Login, Fehlerf("smtp-anmeldung fehlgeschlagen: %w", r.error()));
  return std::nullopt;
}

// The data writer: a line that starts with a dot gets a second one, line
// ends go out as CR LF; written in pieces so that a broken connection shows
// while the message is still going out.
class Datenschreiber {
 public:
  explicit Datenschreiber(Verbindung& v) : v_(v) {}
  Ergebnis<> schreiben(std::string_view roh) {
    for (char c : roh) {
      if (zeilenanfang_ && c == '.') puffer_ += '.';
      zeilenanfang_ = false;
      if (c == '\n') {
        if (!cr_) puffer_ += '\r';
        zeilenanfang_ = true;
      }
      cr_ = c == '\r';
      puffer_ += c;
      if (puffer_.size() >= 65536) {
        if (auto w = v_.schreiben(puffer_); !w) return w;
        puffer_.clear();
      }
    }
    return {};
  }
  Ergebnis<> schliessen() {
    if (!zeilenanfang_) puffer_ += cr_ ? "\n" : "\r\n";
    puffer_ += ".\r\n";
    return v_.schreiben(puffer_);
  }

 private:
  Verbindung& v_;
  std::string puffer_;
  bool zeilenanfang_ = true;
  bool cr_ = false;
};

}  // namespace

std::string TransmitError::Text() const {
  if (Phase.empty()) return Err.Text();
  std::string t = "mailer: " + Phase + ": " + Err.Text();
  if (!Rejected.empty()) {
    t += "; abgelehnt: ";
    bool erste = true;
    for (const auto& [adresse, antwort] : Rejected) {  // std::map: byte order
      t += (erste ? "" : "; ") + adresse + " (" + antwort + ")";
      erste = false;
    }
  }
  return t;
}

Fehler TransmitError::AlsFehler() const {
  if (Phase.empty()) return Err;
  return Fehler(Text(), Err);
}

namespace detail {

Transmission transmit(const Account& k, const std::vector<std::string>& empfaenger, std::string_view roh,
                      std::chrono::milliseconds frist) {
  Transmission t;
  if (empfaenger.empty()) {
    t.error = fehler(Phase::Recipient, Fehler("keine Empfänger angegeben"));
    return t;
  }
  Sitzung s;
  if (auto f = verbinden(k, s, frist)) {
    t.error = std::move(f);
    return t;
  }
  if (auto f = anmelden(k, s)) {
    t.error = std::move(f);
    return t;
  }
  // The message itself may take its server long (checks, large
  // attachments): from here only the dialogue's deadline holds.
  s.v.schrittgrenze(std::chrono::milliseconds(0));
  std::string mail = "MAIL FROM:<" + k.FromAddress + ">";
  if (s.erweiterungen.contains("8BITMIME")) mail += " BODY=8BITMIME";
  if (s.erweiterungen.contains("SMTPUTF8")) mail += " SMTPUTF8";
  if (auto a = s.befehl(mail, 250); !a) {
    t.error = fehler(Phase::Sender, a.error());
    return t;
  }
  std::map<std::string, std::string> abgelehnt;
  for (const auto& e : empfaenger) {
    auto a = s.befehl("RCPT TO:<" + e + ">", 2);
    if (a && (a->code == 250 || a->code == 251))
      t.result.Accepted.push_back(e);
    else
      abgelehnt[e] = a ? a->alsText() : a.error().Text();
  }
  if (t.result.Accepted.empty()) {
    t.error = fehler(Phase::Recipient, Fehler("kein Empfänger wurde vom Server angenommen"));
    t.error->Rejected = std::move(abgelehnt);
    return t;
  }
  t.result.Rejected = std::move(abgelehnt);
  if (auto a = s.befehl("DATA", 354); !a) {
    t.error = fehler(Phase::Data, a.error());
    return t;
  }
  Datenschreiber d(s.v);
  if (auto w = d.schreiben(roh); !w) {
    t.error = fehler(Phase::Data, w.error());
    return t;
  }
  // From here the whole message is out: whatever breaks now leaves open
  // whether the server took it.
  if (auto w = d.schliessen(); !w) {
    t.error = fehler(Phase::Confirmation, w.error(), true);
    return t;
  }
  auto a = s.v.antwort();
  if (!a) {
    t.error = fehler(Phase::Confirmation, a.error(), true);
    return t;
  }
  if (a->code != 250) {
    t.error = fehler(Phase::Confirmation, Fehler(a->alsText()));
    return t;
  }
  t.result.ServerReply = a->alsText();
  if (auto q = s.befehl("QUIT", 221); !q) t.result.QuitErr = q.error();
  return t;
}

std::optional<TransmitError> check(const Account& k, std::chrono::milliseconds frist) {
  Sitzung s;
  if (auto f = verbinden(k, s, frist)) return f;
  if (auto f = anmelden(k, s)) return f;
  s.quit();
  return std::nullopt;
}

}  // namespace detail

Transmission Transmit(const Account& account, const std::vector<std::string>& recipients, std::string_view raw) {
  return detail::transmit(account, recipients, raw, detail::Dialogfrist);
}

std::optional<TransmitError> Check(const Account& account) { return detail::check(account, detail::Dialogfrist); }

}  // namespace zelto::mailer
