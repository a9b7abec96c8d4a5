#include "internal/validator/client.h"

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <random>

#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/utf8.h"
#include "internal/online/klient.h"

namespace zelto::validator {

namespace {

constexpr const char* TextAbgebrochen = "Prüfung abgebrochen.";
constexpr const char* TextZeit =
    "Der Prüfdienst hat nicht rechtzeitig geantwortet. Ob die Prüfung dort gezählt wurde, ist unklar.";
constexpr const char* TextNetz = "Keine Verbindung zum Prüfdienst. Internetverbindung, Proxy oder Firewall prüfen.";

void einmalEinrichten() {
  static std::once_flag f;
  std::call_once(f, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ohneRand(std::string_view s) {
  auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && leer(s.front())) s.remove_prefix(1);
  while (!s.empty() && leer(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string grenze() {
  static const char* hex = "0123456789abcdef";
  std::random_device zufall;
  std::string b = "----ZeltoGrenze";
  for (int i = 0; i < 32; ++i) b += hex[zufall() & 15];
  return b;
}

Ergebnis fehlgeschlagen(std::string_view art, std::string meldung, bool erreicht) {
  Ergebnis e = Fehlgeschlagen(art, std::move(meldung));
  e.Erreicht = erreicht;
  return e;
}

// The easy and multi handles of one attempt, always released.
struct Lauf {
  CURL* c = curl_easy_init();
  CURLM* m = curl_multi_init();
  curl_slist* kopf = nullptr;
  bool angehaengt = false;
  char fehler[CURL_ERROR_SIZE] = {};
  ~Lauf() {
    if (angehaengt) curl_multi_remove_handle(m, c);
    if (kopf) curl_slist_free_all(kopf);
    if (c) curl_easy_cleanup(c);
    if (m) curl_multi_cleanup(m);
  }
};

}  // namespace

const Pruefdienst& Dienst() {
  static const Pruefdienst d{ZELTO_PRUEFDIENST_NAME,    ZELTO_PRUEFDIENST_ADRESSE, ZELTO_PRUEFDIENST_WEBPRUEFUNG,
                             ZELTO_PRUEFDIENST_PREISE,  ZELTO_PRUEFDIENST_AGB,     ZELTO_PRUEFDIENST_AVV,
                             ZELTO_PRUEFDIENST_BETRIEB, ZELTO_PRUEFDIENST_HOSTING, ZELTO_PRUEFDIENST_SPEICHERUNG};
  return d;
}

std::string FormularName(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (auto i = n.rfind('/'); i != std::string::npos) n.erase(0, i + 1);
  for (char& c : n)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') c = '_';
  return n;
}

std::string Medientyp(std::string_view name) {
  auto punkt = name.rfind('.');
  if (punkt == std::string_view::npos || name.find_first_of("/\\", punkt) != std::string_view::npos)
    return "application/octet-stream";
  std::string endung(name.substr(punkt));
  for (char& c : endung) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (endung == ".pdf") return "application/pdf";
  if (endung == ".xml") return "application/xml";
  return "application/octet-stream";
}

std::string ErsteZeichen(std::string_view text, size_t n) {
  size_t zeichen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continues a character
    if (zeichen == n) return std::string(text.substr(0, i));
    ++zeichen;
  }
  return std::string(text);
}

std::string Diensttext(std::string_view rumpf) {
  std::string text;
  auto j = JsonLesen(rumpf, "validator: ");
  if (j && j->is_object()) {
    for (const char* schluessel : {"message", "error", "detail"}) {
      auto it = j->find(schluessel);
      if (it != j->end() && it->is_string() && !it->get<std::string>().empty()) {
        text = it->get<std::string>();
        break;
      }
    }
  } else {
    text = ohneRand(rumpf);
    if (text.starts_with('<')) text.clear();
  }
  // Every run of white space becomes one blank.
  std::string kurz;
  bool leer = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
      leer = true;
      continue;
    }
    if (leer && !kurz.empty()) kurz += ' ';
    leer = false;
    kurz += c;
  }
  std::string erste = ErsteZeichen(kurz, MaxDiensttext);
  if (erste.size() < kurz.size()) erste += " …";
  return GueltigesUtf8(erste);
}

Ergebnis Client::Pruefen(std::stop_token halt, std::string_view schluessel, std::string_view name,
                         std::string_view bytes) const {
  // Refused before any request: no attempt was made.
  if (ohneRand(schluessel).empty()) {
    Ergebnis e = Fehlgeschlagen(FehlerSchluessel, "Kein API-Schlüssel hinterlegt (Einstellungen → Prüfdienst).");
    e.Versuche = 0;
    return e;
  }
  if (static_cast<int64_t>(bytes.size()) > MaxDateiGroesse) {
    Ergebnis e =
        Fehlgeschlagen(FehlerZuGross, Format("Die Datei ist %d MB groß; der Prüfdienst nimmt höchstens %d MB an.",
                                             static_cast<int64_t>(bytes.size() / 1048576), int64_t{10}));
    e.Versuche = 0;
    return e;
  }
  Ergebnis erstes = versuch(halt, schluessel, name, bytes);
  erstes.Versuche = 1;
  bool nieAngekommen = erstes.Fehlerart == FehlerNetz && !erstes.Erreicht;
  bool gateway = erstes.Fehlerart == FehlerDienst &&
                 (erstes.HTTPStatus == 502 || erstes.HTTPStatus == 503 || erstes.HTTPStatus == 504);
  if (erstes.Status != StatusFehlgeschlagen || !(nieAngekommen || gateway)) return erstes;
  // The pause watches the caller's context: a cancel ends the check at once.
  {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock<std::mutex> l(m);
    cv.wait_for(l, halt, Pause, [] { return false; });
  }
  if (halt.stop_requested()) {
    // The status and raw answer of the first attempt stay, so that the
    // stored record shows what the service had said.
    erstes.Status = StatusFehlgeschlagen;
    erstes.Fehlerart = FehlerAbgebrochen;
    erstes.Meldung = TextAbgebrochen;
    return erstes;
  }
  Ergebnis zweites = versuch(halt, schluessel, name, bytes);
  zweites.Versuche = 2;
  return zweites;
}

Ergebnis Client::versuch(std::stop_token halt, std::string_view schluessel, std::string_view name,
                         std::string_view bytes) const {
  einmalEinrichten();
  // The multipart body, built in memory.
  std::string b = grenze();
  std::string formularName = FormularName(name);
  std::string rumpf;
  rumpf.reserve(bytes.size() + 512);
  rumpf += "--" + b + "\r\n";
  rumpf += "Content-Disposition: form-data; name=\"file\"; filename=" + Quote(formularName) + "\r\n";
  rumpf += "Content-Type: " + Medientyp(formularName) + "\r\n\r\n";
  rumpf.append(bytes);
  rumpf += "\r\n--" + b + "--\r\n";

  Lauf lauf;
  if (!lauf.c || !lauf.m) return fehlgeschlagen(FehlerNetz, "HTTP-Client nicht verfügbar", false);
  CURL* c = lauf.c;
  std::string adresse = Adresse.empty() ? Dienst().adresse : Adresse;
  long ms = static_cast<long>(Zeitlimit.count() > 0 ? Zeitlimit.count() : 90'000);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, lauf.fehler);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // No redirects: the key would travel to wherever the answer points.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  if (!CADatei.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, CADatei.c_str());
  if (curl_easy_setopt(c, CURLOPT_URL, adresse.c_str()) != CURLE_OK)
    return fehlgeschlagen(FehlerNetz, Format("Ungültige Adresse des Prüfdienstes: %q", adresse), false);
  for (std::string zeile : {"Content-Type: multipart/form-data; boundary=" + b, "X-API-Key: " + std::string(schluessel),
                            std::string("Accept: application/json"), std::string("Expect:")})
    lauf.kopf = curl_slist_append(lauf.kopf, zeile.c_str());
  if (!UserAgent.empty()) lauf.kopf = curl_slist_append(lauf.kopf, ("User-Agent: " + UserAgent).c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lauf.kopf);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, rumpf.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rumpf.size()));
  online::Sammler s;
  s.grenze = static_cast<size_t>(MaxAntwortGroesse);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, online::Sammler::Schreiben);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &s);

  // The transfer runs on the multi interface so that a stop request wakes it
  // at once instead of at the next progress tick.
  if (curl_multi_add_handle(lauf.m, c) != CURLM_OK)
    return fehlgeschlagen(FehlerNetz, "HTTP-Client nicht verfügbar", false);
  lauf.angehaengt = true;
  bool abgebrochen = false;
  CURLcode rc = CURLE_OK;
  {
    std::stop_callback wecken(halt, [m = lauf.m] { curl_multi_wakeup(m); });
    int laufend = 1;
    while (true) {
      if (halt.stop_requested()) {
        abgebrochen = true;
        break;
      }
      if (curl_multi_perform(lauf.m, &laufend) != CURLM_OK) {
        rc = CURLE_FAILED_INIT;
        break;
      }
      if (laufend == 0) break;
      curl_multi_poll(lauf.m, nullptr, 0, 1000, nullptr);
    }
    if (!abgebrochen && rc == CURLE_OK) {
      int rest = 0;
      while (CURLMsg* msg = curl_multi_info_read(lauf.m, &rest))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) rc = msg->data.result;
    }
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  bool fertig = !abgebrochen && (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && s.voll));
  if (!fertig) {
    // Network failure classification.
    Ergebnis e;
    if (abgebrochen || rc == CURLE_ABORTED_BY_CALLBACK) {
      e = fehlgeschlagen(FehlerAbgebrochen, TextAbgebrochen, true);
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
      e = fehlgeschlagen(FehlerZeit, TextZeit, true);
    } else if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY) {
      e = fehlgeschlagen(FehlerNetz, TextNetz, false);
    } else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_FAILED_INIT) {
      // The request could not be built: it never left.
      std::string text = lauf.fehler[0] ? lauf.fehler : curl_easy_strerror(rc);
      e = fehlgeschlagen(FehlerNetz, text, false);
    } else {
      e = fehlgeschlagen(FehlerNetz, TextNetz, true);
    }
    // A failure while the answer was read: the status had arrived.
    if (status != 0) {
      e.Erreicht = true;
      e.HTTPStatus = status;
    }
    return e;
  }

  Ergebnis e;
  e.Erreicht = true;
  e.HTTPStatus = status;
  e.Roh = std::move(s.daten);
  if (status == 200) {
    auto a = AntwortLesen(std::string_view(e.Roh));
    if (!a) {
      e.Status = StatusFehlgeschlagen;
      e.Fehlerart = FehlerAntwort;
      e.Meldung = "Die Antwort des Prüfdienstes ist nicht lesbar: " + a.error().Text();
      return e;
    }
    e.Status = a->Valid ? StatusGueltig : StatusUngueltig;
    e.Antwort = std::move(*a);
    return e;
  }
  e.Status = StatusFehlgeschlagen;
  if (status == 401 || status == 403) {
    e.Fehlerart = FehlerSchluessel;
    e.Meldung = "Der API-Schlüssel wurde abgelehnt (ungültig, abgelaufen oder Testphase beendet).";
  } else if (status == 402 || status == 429) {
    e.Fehlerart = FehlerKontingent;
    e.Meldung =
        "Kontingent erschöpft oder zu viele Prüfungen in kurzer Zeit. Bitte später erneut versuchen oder den Tarif "
        "prüfen.";
  } else if (status == 413) {
    e.Fehlerart = FehlerZuGross;
    e.Meldung = "Die Datei ist für den Prüfdienst zu groß.";
  } else if (status < 500) {
    e.Fehlerart = FehlerAbgelehnt;
    e.Meldung = Format("Der Prüfdienst hat die Anfrage abgelehnt (HTTP %d).", static_cast<int64_t>(status));
  } else {
    e.Fehlerart = FehlerDienst;
    e.Meldung = Format("Der Prüfdienst ist gerade nicht verfügbar (HTTP %d).", static_cast<int64_t>(status));
  }
  if (std::string text = Diensttext(e.Roh); !text.empty()) e.Meldung += " Antwort des Dienstes: " + text;
  return e;
}

}  // namespace zelto::validator
