/*
 * Runs HTTP requests through libcurl with a fresh handle per call. Anfrage and Strom start alike:
 * global setup once, a Griff that owns the handle, then einrichten for the shared options. Anfrage
 * collects the body up to a bound, while Strom checks the status and passes pieces to a callback.
 * Both stop a transfer by returning 0 from the write callback, which curl reports as a write
 * error, so the state left by the callback decides whether it was a failure.
 */
#include "internal/online/klient.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "internal/basis/format.h"
#include "internal/version/version.h"

namespace zelto::online {

namespace {

// Threads that arrive during the first call wait in call_once until curl is ready.
void einmalEinrichten() {
  static std::once_flag f;
  std::call_once(f, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the handle, its header list and the error buffer curl writes to, so all three live until
// the request is over. Pass it by reference: a copy would free the same pointers twice.
struct Griff {
  CURL* c = curl_easy_init();
  curl_slist* kopf = nullptr;
  char fehler[CURL_ERROR_SIZE] = {};
  ~Griff() {
    if (kopf) curl_slist_free_all(kopf);
    if (c) curl_easy_cleanup(c);
  }
};

// The common options; fails when the end has passed already.
Ergebnis<> einrichten(Griff& g, const Klient& k, Frist frist, std::string_view adresse, const Kopfzeilen& kopf) {
  if (!g.c) return Fehlschlag("HTTP-Client nicht verfügbar");
  using namespace std::chrono;
  long ms = k.zeitlimit.count() > 0 ? static_cast<long>(k.zeitlimit.count()) : 0;
  if (frist != Frist::max()) {
    auto rest = duration_cast<milliseconds>(frist - steady_clock::now()).count();
    // Must fail here, because curl reads a timeout of 0 as no limit at all.
    if (rest <= 0) return Fehlschlag("Zeitlimit überschritten");
    // The shorter limit wins: 15000 ms with 4000 left gives 4000; no client limit with 60000 left
    // gives 60000.
    if (ms == 0 || rest < ms) ms = static_cast<long>(rest);
  }
  // A string_view need not end in a zero byte. curl copies the URL, so this string may go when the
  // function returns.
  std::string a(adresse);
  curl_easy_setopt(g.c, CURLOPT_URL, a.c_str());
  curl_easy_setopt(g.c, CURLOPT_ERRORBUFFER, g.fehler);
  curl_easy_setopt(g.c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(g.c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects stay on HTTPS; what arrives is judged by size and digest anyway.
  curl_easy_setopt(g.c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(g.c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(g.c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Connecting gets at most 15 s even without an overall limit: ms 0 or 60000 gives 15000, ms 4000
  // stays 4000.
  curl_easy_setopt(g.c, CURLOPT_CONNECTTIMEOUT_MS, ms > 0 && ms < 15000 ? ms : 15000L);
  curl_easy_setopt(g.c, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(g.c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(g.c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!k.caDatei.empty()) curl_easy_setopt(g.c, CURLOPT_CAINFO, k.caDatei.c_str());
  for (const auto& [name, wert] : kopf) g.kopf = curl_slist_append(g.kopf, (name + ": " + wert).c_str());
  // No "Expect: 100-continue" pause before a small POST.
  g.kopf = curl_slist_append(g.kopf, "Expect:");
  // curl does not copy this list; Griff keeps it until the transfer is done.
  curl_easy_setopt(g.c, CURLOPT_HTTPHEADER, g.kopf);
  return {};
}

Fehler transportFehler(const Griff& g, CURLcode rc) {
  std::string text = g.fehler[0] ? g.fehler : curl_easy_strerror(rc);
  if (rc == CURLE_OPERATION_TIMEDOUT) return Fehler(Format("Zeitlimit überschritten (%s)", text));
  return Fehler(text);
}

}  // namespace

// libcurl passes 1 as the second argument, so n is the byte count. With a bound of 4096 and 4000
// bytes held, a piece of 200 adds 96 and sets voll. A body of exactly 4096 bytes ends normally
// with voll false.
size_t Sammler::Schreiben(char* p, size_t, size_t n, void* sammler) {
  auto* s = static_cast<Sammler*>(sammler);
  size_t platz = s->grenze - s->daten.size();
  if (n > platz) {
    s->daten.append(p, platz);
    s->voll = true;
    return 0;  // stops the transfer: the rest is not read
  }
  s->daten.append(p, n);
  return n;
}

const Klient& GemeinsamerKlient() {
  // Built once on first use, so a later change of the environment variable has no effect.
  static const Klient k = [] {
    Klient neu;
    if (version::Entwicklung()) {
      if (const char* ca = std::getenv("ZELTO_CA_DATEI"); ca && *ca) neu.caDatei = ca;
    }
    return neu;
  }();
  return k;
}

Ergebnis<Antwort> Anfrage(const Klient& k, Frist frist, std::string_view adresse, const Kopfzeilen& kopf, bool post,
                          std::string_view rumpf, size_t hoechstens) {
  einmalEinrichten();
  Griff g;
  if (auto e = einrichten(g, k, frist, adresse, kopf); !e) return Fehlschlag(e.error());
  // curl keeps only a pointer to the POST data, so this copy must outlive curl_easy_perform.
  std::string body(rumpf);
  if (post) {
    curl_easy_setopt(g.c, CURLOPT_POST, 1L);
    curl_easy_setopt(g.c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(g.c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  Sammler s;
  s.grenze = hoechstens;
  curl_easy_setopt(g.c, CURLOPT_WRITEFUNCTION, Sammler::Schreiben);
  curl_easy_setopt(g.c, CURLOPT_WRITEDATA, &s);
  CURLcode rc = curl_easy_perform(g.c);
  // A write error with voll set is the bound being reached and counts as success with a shortened
  // body. Every HTTP status is returned as an Antwort too; the caller judges it.
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && s.voll)) return Fehlschlag(transportFehler(g, rc));
  Antwort a;
  curl_easy_getinfo(g.c, CURLINFO_RESPONSE_CODE, &a.status);
  a.rumpf = std::move(s.daten);
  return a;
}

Ergebnis<long> Strom(const Klient& k, Frist frist, std::string_view adresse, const Kopfzeilen& kopf,
                     size_t stueckGroesse, const std::function<Ergebnis<>(std::string_view)>& stueck) {
  einmalEinrichten();
  Griff g;
  if (auto e = einrichten(g, k, frist, adresse, kopf); !e) return Fehlschlag(e.error());
  curl_easy_setopt(g.c, CURLOPT_BUFFERSIZE, static_cast<long>(stueckGroesse));
  // State for the write callback, which captures nothing because curl needs a plain function
  // pointer.
  struct Lauf {
    CURL* c;
    const std::function<Ergebnis<>(std::string_view)>* stueck;
    long status = 0;
    bool statusStopp = false;
    std::optional<Fehler> fehler;
  } lauf{g.c, &stueck, 0, false, std::nullopt};
  auto schreiben = +[](char* p, size_t, size_t n, void* u) -> size_t {
    auto* l = static_cast<Lauf*>(u);
    if (l->status == 0) {
      curl_easy_getinfo(l->c, CURLINFO_RESPONSE_CODE, &l->status);
      if (l->status != 200) {
        l->statusStopp = true;
        return 0;
      }
    }
    if (n == 0) return 0;
    if (auto r = (*l->stueck)(std::string_view(p, n)); !r) {
      // The callback can only return a byte count, so the error is kept here for the code after
      // the transfer.
      l->fehler = r.error();
      return 0;
    }
    return n;
  };
  curl_easy_setopt(g.c, CURLOPT_WRITEFUNCTION, schreiben);
  curl_easy_setopt(g.c, CURLOPT_WRITEDATA, &lauf);
  CURLcode rc = curl_easy_perform(g.c);
  // Both stops must be looked at before rc, which shows just a write error for them. A status
  // other than 200 comes back as a value, not as an error.
  if (lauf.fehler) return Fehlschlag(*lauf.fehler);
  if (lauf.statusStopp) return lauf.status;
  if (rc != CURLE_OK) {
    // Code 1 tells the caller that the body had begun: an interruption, not
    // a failed connection.
    Fehler f = transportFehler(g, rc);
    if (lauf.status == 200) f.MitCode(1);
    return Fehlschlag(std::move(f));
  }
  // Asked again because the callback may not have run for an empty body, leaving lauf.status at 0.
  long status = 0;
  curl_easy_getinfo(g.c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace zelto::online
