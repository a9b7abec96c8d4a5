// The bound methods of a case's way from the page model to the edited draft:
// recognition, loading and saving the draft, the text pages of the current
// run, interpreting picked text, the plausibility check, discarding and
// resuming; and the copy of a file that the user opens with its default
// program. The methods add no rules of their own: they check that a database
// is open, call the case service and shape its answer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "app/app.h"
#include "internal/basis/ordner.h"
#include "app/argumente.h"
#include "internal/basis/format.h"
#include "internal/erkennung/deuten.h"
#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/rechnung/pruefung.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace fs = std::filesystem;

// ------------------------------------------------------------ copies to open

Ergebnis<> App::kopieren(const std::string& quelle, const std::string& ziel) {
  int ein = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
  if (ein < 0) return Fehlschlag(SystemFehler(errno));
  struct Schliesser {
    int fd;
    ~Schliesser() { ::close(fd); }
  } einSchliesser{ein};
  // An earlier copy may have kept the archive's read-only mode.
  (void)::fchmodat(AT_FDCWD, ziel.c_str(), 0644, AT_SYMLINK_NOFOLLOW);
  // A symbolic link in the copy's place is never written through.
  int aus = ::open(ziel.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (aus < 0) return Fehlschlag(SystemFehler(errno));
  char puffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(ein, puffer, sizeof puffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(aus);
      return Fehlschlag(SystemFehler(e));
    }
    if (n == 0) break;
    for (ssize_t geschrieben = 0; geschrieben < n;) {
      ssize_t m = ::write(aus, puffer + geschrieben, static_cast<size_t>(n - geschrieben));
      if (m < 0 && errno == EINTR) continue;
      if (m < 0) {
        int e = errno;
        ::close(aus);
        return Fehlschlag(SystemFehler(e));
      }
      geschrieben += m;
    }
  }
  if (::close(aus) != 0) return Fehlschlag(SystemFehler(errno));
  return {};
}

Ergebnis<std::string> App::ansichtOrdner(const Verdrahtung& w) {
  fs::path ordner = fs::path(w.orte.Temp) / "ansicht";
  // Made for the owner alone whatever the umask; copies of invoices sit here.
  if (auto o = OrdnerAnlegen(ordner, 0700); !o) return Fehlschlag(o.error());
  return ordner.string();
}

// ------------------------------------------------------------ drafts

namespace {

// A small invoice of the program's own, with a head, a few items and the
// sums, in the shape a text layer gives.
erkennung::Rohdaten aufwaermRechnung() {
  erkennung::Seite s;
  s.Nr = 1;
  s.Breite = 595.3;
  s.Hoehe = 841.9;
  s.Quelle = std::string(erkennung::QuelleText);
  auto zeile = [&](double y, std::vector<std::pair<double, std::string>> teile) {
    erkennung::Zeile z;
    z.Y = y;
    z.H = 10;
    for (auto& [x, text] : teile) z.Teile.push_back({x, 8.0 * static_cast<double>(text.size()) / 2, std::move(text), {}});
    s.Zeilen.push_back(std::move(z));
  };
  zeile(60, {{50, "Beispiel Handel GmbH · Am Markt 3 · 04109 Leipzig"}});
  zeile(110, {{50, "Kundin KG"}, {400, "Rechnung Nr. 2026-17"}});
  zeile(124, {{50, "Ringstraße 9"}, {400, "Rechnungsdatum: 02.02.2026"}});
  zeile(138, {{50, "50667 Köln"}, {400, "Leistungsdatum: 30.01.2026"}});
  zeile(200, {{50, "Pos."}, {90, "Bezeichnung"}, {330, "Menge"}, {400, "Einzelpreis"}, {480, "Gesamt"}});
  zeile(216, {{50, "1"}, {90, "Beratung"}, {330, "2 Std."}, {400, "80,00 €"}, {480, "160,00 €"}});
  zeile(230, {{50, "2"}, {90, "Reisekosten"}, {330, "1"}, {400, "40,00 €"}, {480, "40,00 €"}});
  zeile(270, {{330, "Nettobetrag"}, {480, "200,00 €"}});
  zeile(284, {{330, "zzgl. 19 % USt."}, {480, "38,00 €"}});
  zeile(298, {{330, "Rechnungsbetrag"}, {480, "238,00 €"}});
  zeile(340, {{50, "Zahlbar bis 16.02.2026 ohne Abzug. IBAN DE02 1203 0000 0000 2020 51 · BIC BYLADEM1001"}});
  zeile(780, {{50, "USt-IdNr. DE123456789 · Steuernummer 231/123/45678"}});
  erkennung::Rohdaten r;
  r.Seiten.push_back(std::move(s));
  return r;
}

}  // namespace

// Recognition's first run in a process costs ten times the next ones (its
// patterns and tables are built on first use): it runs once on an invoice of
// its own while the program starts, so that the user's first import does not
// wait for that. Nothing is stored; a later start of the data (a restore, a
// new folder) needs no second run.
void App::erkennungAufwaermen() {
  static std::atomic<bool> gelaufen{false};
  if (gelaufen.exchange(true)) return;
  hintergrund([](const auto&) { (void)erkennung::ErgebnisJson(erkennung::Auswerten(aufwaermRechnung())); });
}

Ergebnis<Json> App::EntwurfLaden(int64_t id, bool mitVorgang) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  Json antwort;
  auto e = (*s)->vorgang->EntwurfLaden(id);
  if (e) {
    antwort = Json{{"vorhanden", true}, {"entwurf", vorgang::ZuJson(*e)}};
  } else {
    if (!e.error().Ist(vorgang::ErrKeinEntwurf)) return Fehlschlag(e.error());
    antwort = Json{{"vorhanden", false}};
  }
  if (mitVorgang) {
    // A case that cannot be read fails the call, as VorgangLaden would.
    auto v = (*s)->vorgang->Laden(id);
    if (!v) return Fehlschlag(v.error());
    antwort["vorgang"] = vorgang::ZuJson(*v);
  }
  return antwort;
}

Ergebnis<Json> App::ErkennungSpeichern(int64_t id, const Json& rohdaten, bool ersetzen) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto r = erkennung::RohdatenAusJson(rohdaten);
  if (!r) return Fehlschlag(r.error());
  bool neuerLauf = false;
  auto e = (*s)->vorgang->ErkennungSpeichern(id, *r, version::Version, ersetzen, &neuerLauf);
  if (!e) return Fehlschlag(e.error());
  // The case page loads the case again after every recognition (its status
  // and header follow the run): the answer carries it, read after the commit
  // exactly as `VorgangLaden` reads it, which spares the page that round trip.
  // Where it cannot be read, it is left out and the page asks for it.
  Json antwort = vorgang::ZuJson(*e);
  if (auto v = (*s)->vorgang->Laden(id)) antwort["vorgang"] = vorgang::ZuJson(*v);
  // The draft is this call's: the stored run's text pieces (`Textseiten`)
  // are those of the page model the page has just sent, which it takes
  // instead of asking for them back.
  if (neuerLauf) antwort["neuerLauf"] = true;
  return antwort;
}

Ergebnis<Json> App::EntwurfSpeichern(int64_t id, int64_t version, const Json& daten, const Json& felder) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  // Lengths: only what differs from the stored draft (which holds what was
  // read from the document) is held to the table. A text beyond its bound
  // keeps its stored value and is named in the answer with its path, so that
  // the page marks that field; the other changes are saved all the same.
  Json gespeichert;
  if (auto alt = (*s)->vorgang->EntwurfLaden(id)) gespeichert = rechnung::ZuJson(alt->Daten);
  const auto abgelehnt = ZuLangeTexte("EntwurfSpeichern", 2, daten, gespeichert);
  Json bereinigt = daten;
  for (const auto& a : abgelehnt) {
    Json::json_pointer zeiger;
    size_t anfang = 0;
    for (;;) {
      const size_t ende = a.pfad.find('.', anfang);
      zeiger /= a.pfad.substr(anfang, ende == std::string::npos ? std::string::npos : ende - anfang);
      if (ende == std::string::npos) break;
      anfang = ende + 1;
    }
    // The path as a pointer into the stored draft: list positions are numbers there.
    const Json::json_pointer imGespeicherten(zeiger.to_string());
    Json vorher = "";
    try {
      if (gespeichert.contains(imGespeicherten)) vorher = gespeichert.at(imGespeicherten);
    } catch (const Json::exception&) {
      // A path the stored draft cannot hold (a new row): the text is left empty.
    }
    try {
      bereinigt.at(imGespeicherten) = vorher;
    } catch (const Json::exception&) {
      return Fehlschlag(falscheAngaben("EntwurfSpeichern"));
    }
  }
  if (auto b = ArgumentBegrenzen("EntwurfSpeichern", 2, bereinigt, gespeichert); !b) return Fehlschlag(b.error());
  auto d = rechnung::DatenAusJson(bereinigt);
  if (!d) return Fehlschlag(d.error());
  std::optional<rechnung::Feldstatusse> f;
  if (!felder.is_null()) {
    auto gelesen = rechnung::FeldstatusseAusJson(felder);
    if (!gelesen) return Fehlschlag(gelesen.error());
    f = std::move(*gelesen);
  }
  auto e = (*s)->vorgang->EntwurfSpeichern(id, version, *d, f);
  if (!e) {
    // The two expected conditions are answers the page shows, not failures.
    if (e.error().Ist(vorgang::ErrEntwurfVeraltet) || e.error().Ist(vorgang::ErrFreigegeben))
      return Json{{"meldung", e.error().Text()}};
    return Fehlschlag(e.error());
  }
  Json antwort{{"entwurf", vorgang::ZuJson(*e)}};
  if (!abgelehnt.empty()) {
    Json liste = Json::array();
    for (const auto& a : abgelehnt) liste.push_back(Json{{"pfad", a.pfad}, {"fehler", a.fehler}});
    antwort["abgelehnt"] = std::move(liste);
  }
  return antwort;
}

Ergebnis<Json> App::Textseiten(int64_t id) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto r = (*s)->vorgang->Rohdaten(id);
  if (!r) return Fehlschlag(r.error());
  Json seiten = erkennung::RohdatenJson(*r)["seiten"];
  if (!seiten.is_array()) seiten = Json::array();
  return Json{{"seiten", std::move(seiten)}};
}

Ergebnis<Json> App::Deuten(const std::string& art, const std::vector<std::string>& texte) const {
  auto d = erkennung::Deuten(art, texte);
  if (!d) return Fehlschlag(d.error());
  return erkennung::ZuJson(*d);
}

Ergebnis<Json> App::Pruefen(const Json& daten) const {
  auto d = rechnung::DatenAusJson(daten);
  if (!d) return Fehlschlag(d.error());
  Json befunde = rechnung::ZuJson(rechnung::Pruefen(std::move(*d)));
  if (!befunde.is_array()) befunde = Json::array();
  return befunde;
}

Ergebnis<> App::VorgangVerwerfen(int64_t id, const std::string& grund) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return (*s)->vorgang->Verwerfen(id, grund);
}

Ergebnis<> App::VorgangWiederAufnehmen(int64_t id) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return (*s)->vorgang->WiederAufnehmen(id);
}

// ------------------------------------------------------------ method table

void App::vorgangRegistrieren() {
  auto ohneErgebnis = [](Ergebnis<> r) -> Ergebnis<Json> {
    if (!r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
  methoden_["EntwurfLaden"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "EntwurfLaden");
    auto mitVorgang = ArgOder<bool>(a, 1, "EntwurfLaden", false);
    if (!id) return Fehlschlag(id.error());
    if (!mitVorgang) return Fehlschlag(mitVorgang.error());
    return EntwurfLaden(*id, *mitVorgang);
  };
  methoden_["ErkennungSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "ErkennungSpeichern");
    auto ersetzen = ArgOder<bool>(a, 2, "ErkennungSpeichern", false);
    if (!id) return Fehlschlag(id.error());
    // The page model is read where it stands in the call, not copied out.
    // A missing one is a faulty call, never an empty document.
    if (!a.is_array() || a.size() < 2 || !a[1].is_object()) return Fehlschlag(falscheAngaben("ErkennungSpeichern"));
    if (!ersetzen) return Fehlschlag(ersetzen.error());
    return ErkennungSpeichern(*id, a[1], *ersetzen);
  };
  methoden_["EntwurfSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "EntwurfSpeichern");
    auto version = Arg<int64_t>(a, 1, "EntwurfSpeichern");
    auto daten = Arg<Json>(a, 2, "EntwurfSpeichern");
    auto felder = ArgOder<Json>(a, 3, "EntwurfSpeichern", Json(nullptr));
    if (!id) return Fehlschlag(id.error());
    if (!version) return Fehlschlag(version.error());
    if (!daten) return Fehlschlag(daten.error());
    // Missing data would read as an empty invoice and wipe the draft.
    if (!daten->is_object()) return Fehlschlag(falscheAngaben("EntwurfSpeichern"));
    if (!felder) return Fehlschlag(felder.error());
    return EntwurfSpeichern(*id, *version, *daten, *felder);
  };
  methoden_["Textseiten"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "Textseiten");
    if (!id) return Fehlschlag(id.error());
    return Textseiten(*id);
  };
  methoden_["Deuten"] = [this](const Json& a) -> Ergebnis<Json> {
    auto art = ArgOder<std::string>(a, 0, "Deuten", "");
    auto liste = ArgOder<Json>(a, 1, "Deuten", Json::array());
    if (!art) return Fehlschlag(art.error());
    if (!liste) return Fehlschlag(liste.error());
    if (!liste->is_array()) return Fehlschlag(falscheAngaben("Deuten"));
    std::vector<std::string> texte;
    for (const Json& t : *liste) {
      if (!t.is_string()) return Fehlschlag(falscheAngaben("Deuten"));
      texte.push_back(t.get<std::string>());
    }
    return Deuten(*art, texte);
  };
  methoden_["Pruefen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto daten = Arg<Json>(a, 0, "Pruefen");
    if (!daten) return Fehlschlag(daten.error());
    return Pruefen(*daten);
  };
  methoden_["VorgangVerwerfen"] = [this, ohneErgebnis](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VorgangVerwerfen");
    auto grund = ArgOder<std::string>(a, 1, "VorgangVerwerfen", "");
    if (!id) return Fehlschlag(id.error());
    if (!grund) return Fehlschlag(grund.error());
    return ohneErgebnis(VorgangVerwerfen(*id, *grund));
  };
  methoden_["VorgangWiederAufnehmen"] = [this, ohneErgebnis](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VorgangWiederAufnehmen");
    if (!id) return Fehlschlag(id.error());
    return ohneErgebnis(VorgangWiederAufnehmen(*id));
  };
}

}  // namespace zelto::app
