#include "plattform/aufruf.h"

#include <algorithm>
#include <exception>

#include "internal/basis/format.h"
#include "plattform/http.h"

namespace zelto::plattform {

namespace {

std::string jsonText(const Json& j, bool nurAscii = false) {
  // Invalid UTF-8 (a file name from the disk, say) must not cost the answer.
  try {
    return j.dump(-1, ' ', nurAscii, Json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "null";
  }
}

std::string fehlerAntwort(std::string_view text) {
  Json j = Json::object();
  j["fehler"] = text;
  return jsonText(j);
}

}  // namespace

std::string Speicherrahmen::Reservieren(std::size_t n, std::size_t& raum) {
  raum = 0;
  if (n < kKlein) return "";
  if (n > einzeln_) return Format("Die Anfrage ist größer als %d MB.", static_cast<int64_t>(einzeln_ >> 20));
  const std::size_t r = std::min(gesamt_, n * kFaktor);
  std::unique_lock<std::mutex> l(m_);
  if (!cv_.wait_for(l, frist_, [&] { return belegt_ + r <= gesamt_; }))
    return "Zelto nimmt gerade zu viele große Anfragen an. Bitte versuchen Sie es gleich noch einmal.";
  belegt_ += r;
  raum = r;
  return "";
}

void Speicherrahmen::Freigeben(std::size_t raum) {
  if (raum == 0) return;
  {
    std::lock_guard<std::mutex> l(m_);
    belegt_ -= raum;
  }
  cv_.notify_all();
}

std::string AufrufBeantworten(Gebunden& gebunden, std::string_view nachricht, Speicherrahmen* rahmen) {
  std::size_t raum = 0;
  if (rahmen) {
    if (std::string nein = rahmen->Reservieren(nachricht.size(), raum); !nein.empty()) return fehlerAntwort(nein);
  }
  struct Frei {
    Speicherrahmen* r;
    std::size_t raum;
    ~Frei() {
      if (r) r->Freigeben(raum);
    }
  } frei{rahmen, raum};
  // Bounded before anything recursive touches the message (see JsonLesen).
  auto gelesen = JsonLesen(nachricht, "");
  if (!gelesen) {
    if (gelesen.error().Ist(ErrJsonZuTief) || gelesen.error().Ist(ErrJsonZuViele))
      return fehlerAntwort(gelesen.error().Text());
    return fehlerAntwort("Der Aufruf ist kein gültiges JSON.");
  }
  Json aufruf = std::move(*gelesen);
  if (!aufruf.is_array() || aufruf.size() != 2 || !aufruf[0].is_string() || !aufruf[1].is_array())
    return fehlerAntwort("Der Aufruf muss aus Methodenname und Argumentliste bestehen.");
  const std::string name = aufruf[0].get<std::string>();
  std::optional<Ergebnis<Json>> ergebnis;
  try {
    ergebnis = gebunden.Rufe(name, aufruf[1]);
  } catch (const std::exception& e) {
    return fehlerAntwort(Format("Interner Fehler in %s: %s", name, e.what()));
  } catch (...) {
    return fehlerAntwort(Format("Interner Fehler in %s.", name));
  }
  if (!ergebnis) return fehlerAntwort(Format("Unbekannte Methode %q.", name));
  if (!*ergebnis) return fehlerAntwort(ergebnis->error().Text());
  Json j = Json::object();
  j["ok"] = std::move(**ergebnis);
  return jsonText(j);
}

std::string EreignisSkript(const std::string& name, const Json& daten) {
  // The payload as a JSON text inside a string literal: the page parses it.
  // ASCII escapes keep U+2028 and friends out of the script source.
  std::string name_lit = jsonText(Json(name), true);
  std::string daten_lit = jsonText(Json(jsonText(daten, true)), true);
  // WebKit may report a page as loaded while the document is still
  // interactive and its module scripts have not yet run; an event
  // dispatched then reaches no listener. Until the document is complete the
  // event waits for the load event (which follows the module scripts), so
  // events keep their order and none is lost.
  return "(() => { const senden = () => window.dispatchEvent(new CustomEvent('zelto-ereignis', {detail: {name: " +
         name_lit + ", daten: JSON.parse(" + daten_lit +
         ")}})); if (document.readyState === 'complete') senden(); "
         "else window.addEventListener('load', senden, {once: true}); })();";
}

std::vector<std::string> PfadeAusUris(const std::vector<std::string>& uris) {
  std::vector<std::string> pfade;
  for (std::string uri : uris) {
    while (!uri.empty() && (uri.back() == '\r' || uri.back() == '\n' || uri.back() == ' ')) uri.pop_back();
    if (uri.empty() || uri.front() == '#') continue;  // comment lines of text/uri-list
    if (uri.size() < 5 || !http::GleichOhneFall(std::string_view(uri).substr(0, 5), "file:")) continue;
    std::string_view rest = std::string_view(uri).substr(5);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      std::size_t schraeg = rest.find('/');
      if (schraeg == std::string_view::npos) continue;
      std::string_view rechner = rest.substr(0, schraeg);
      if (!rechner.empty() && !http::GleichOhneFall(rechner, "localhost")) continue;
      rest.remove_prefix(schraeg);
    }
    if (!rest.starts_with('/')) continue;
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto pfad = http::ProzentDekodieren(rest);
    if (!pfad || pfad->empty()) continue;
    pfade.push_back(std::move(*pfad));
  }
  return pfade;
}

std::string AnwendungsKennung(std::string_view kennung) {
  std::string teil = "Instanz_";
  for (char c : kennung) {
    bool erlaubt = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    teil += erlaubt ? c : '_';
  }
  return "de.zelto." + teil;
}

// ------------------------------------------------------------ worker pool

Arbeiterpool::Arbeiterpool(std::size_t max) : max_(max == 0 ? 1 : max) {}

Arbeiterpool::~Arbeiterpool() { Beenden(); }

bool Arbeiterpool::Einreihen(std::function<void()> aufgabe) {
  std::lock_guard<std::mutex> l(m_);
  if (ende_) return false;
  schlange_.push_back(std::move(aufgabe));
  if (frei_ < schlange_.size() && faeden_.size() < max_) {
    ++frei_;  // counts as free until it takes its first task
    faeden_.emplace_back([this] { Arbeiten(); });
  }
  cv_.notify_one();
  return true;
}

void Arbeiterpool::Arbeiten() {
  std::unique_lock<std::mutex> l(m_);
  while (true) {
    cv_.wait(l, [this] { return ende_ || !schlange_.empty(); });
    if (schlange_.empty()) return;  // ending, nothing left
    auto aufgabe = std::move(schlange_.front());
    schlange_.pop_front();
    --frei_;
    l.unlock();
    try {
      aufgabe();
    } catch (...) {
      // A task answers for itself; one that throws must not end the thread.
    }
    aufgabe = nullptr;
    l.lock();
    ++frei_;
  }
}

void Arbeiterpool::Beenden() {
  std::vector<std::thread> faeden;
  {
    std::lock_guard<std::mutex> l(m_);
    ende_ = true;
    faeden.swap(faeden_);
  }
  cv_.notify_all();
  for (auto& f : faeden)
    if (f.joinable()) f.join();
}

}  // namespace zelto::plattform
