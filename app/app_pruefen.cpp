// The check page: any e-invoice file, also a supplier's, checked on this
// machine without storing anything (no case, no archive entry, no validation
// record). The last report and the bytes it describes stay in the check state
// so that the page can save it as XML or turn the checked PDF into a PDF/A-3
// copy; the report of a stored validation of a case lands there as well.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/app.h"

#include <openssl/evp.h>
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/uebung/uebung.h"
#include "internal/uebung/uebungen.h"
#include "internal/validator/validator.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

constexpr int64_t MaxPruefGroesse = 52'428'800;  // 50 MiB

const char* const TextKeineDatei = "Bitte eine Datei wählen, keinen Ordner.";
const char* const TextFalscheArt =
    "Geprüft werden PDF-Dateien (ZUGFeRD/Factur-X) und XML-Dateien (XRechnung, CII, UBL).";
const char* const TextZuGross = "Die Datei ist größer als 50 MB.";
const char* const TextKeinBericht = "Es liegt kein Prüfbericht vor.";
const char* const TextKeinPDF = "Bitte zuerst eine ZUGFeRD-PDF-Datei prüfen.";
const char* const TextGibtEsSchon = "Die Datei gibt es schon – bitte einen anderen Namen wählen.";

// The extension from the last dot that no path separator follows, in lower case.
std::string endung(const std::string& pfad) {
  auto punkt = pfad.rfind('.');
  if (punkt == std::string::npos || pfad.find_first_of("/\\", punkt) != std::string::npos) return "";
  std::string e = pfad.substr(punkt);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

// Reads at most `grenze` bytes; a file that grew past it meanwhile is refused
// like one that was too large from the start.
Ergebnis<std::string> lesenBis(const std::string& pfad, int64_t grenze) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  std::string inhalt;
  char puffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, puffer, sizeof puffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fehler f = SystemFehler(errno);
      ::close(fd);
      return Fehlschlag(f);
    }
    if (n == 0) break;
    inhalt.append(puffer, static_cast<size_t>(n));
    if (static_cast<int64_t>(inhalt.size()) > grenze) {
      ::close(fd);
      return Fehlschlag(TextZuGross);
    }
  }
  ::close(fd);
  return inhalt;
}

}  // namespace

std::shared_ptr<const pruefbericht::Bericht> App::letzterBericht() const {
  std::lock_guard<std::mutex> l(pruefMutex_);
  return letzterBericht_;
}

Ergebnis<pruefbericht::Bericht> App::pruefeDatei(const std::string& pfad) {
  struct stat st {};
  if (::stat(pfad.c_str(), &st) != 0) return Fehlschlag(SystemFehler(errno));
  if (S_ISDIR(st.st_mode)) return Fehlschlag(TextKeineDatei);
  // The kind is judged by the name alone, so a wrong file is refused unread.
  std::string e = endung(pfad);
  if (e != ".pdf" && e != ".xml") return Fehlschlag(TextFalscheArt);
  if (st.st_size > MaxPruefGroesse) return Fehlschlag(TextZuGross);
  auto bytes = lesenBis(pfad, MaxPruefGroesse);
  if (!bytes) return Fehlschlag(bytes.error());
  return pruefeDaten(fs::path(pfad).filename().string(), std::move(*bytes));
}

Ergebnis<pruefbericht::Bericht> App::pruefeDaten(const std::string& name, std::string bytes,
                                                 const validator::Ergebnis* schon) {
  validator::Ergebnis e;
  std::string jar;
  auto w = stand();
  if (schon && lokal_) {
    e = *schon;
    jar = lokal_->JarPfad();
  } else if (lokal_ && lokal_->Installiert()) {
    // The program's own stop token: a check ends early only when the program does.
    e = lokal_->Pruefen(halt_.get_token(), name, bytes);
    jar = lokal_->JarPfad();
  } else if (w->uebungAktiv) {
    // Practising without the local checker: the program's own rules.
    e = uebung::Pruefen(name, bytes);
    if (lokal_) jar = lokal_->JarPfad();
  } else {
    // A check that cannot be carried out is no error: the report says why.
    e.Status = "fehlgeschlagen";
    e.Versuche = 1;
    e.Meldung = std::string(lokalpruefer::TextNichtInstalliert);
    if (lokal_) jar = lokal_->JarPfad();
  }
  auto bericht = std::make_shared<const pruefbericht::Bericht>(pruefbericht::Erstellen(e, name, bytes, jetzt(), jar));
  auto daten = std::make_shared<const std::string>(std::move(bytes));
  {
    std::lock_guard<std::mutex> l(pruefMutex_);
    letzterBericht_ = bericht;
    letzteBytes_ = daten;
  }
  if (w->uebungAktiv && w->db) uebung::PruefungVermerken(*w->db->DB, jetzt(), *bericht);
  return *bericht;
}

Ergebnis<std::optional<pruefbericht::Bericht>> App::PruefDateiWaehlen() {
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto pfad = dialoge_->DateiOeffnen("E-Rechnung zum Prüfen wählen", {{"E-Rechnung (PDF, XML)", {"*.pdf", "*.xml"}}});
  if (!pfad) return Fehlschlag(pfad.error());
  if (pfad->empty()) return std::optional<pruefbericht::Bericht>();
  auto b = pruefeDatei(*pfad);
  if (!b) return Fehlschlag(b.error());
  return std::optional<pruefbericht::Bericht>(std::move(*b));
}

Ergebnis<std::string> App::PruefBerichtSpeichern() {
  auto bericht = letzterBericht();
  if (!bericht) return Fehlschlag(TextKeinBericht);
  auto xml = pruefbericht::XML("Zelto " + version::Version, *bericht);
  if (!xml) return Fehlschlag(xml.error());
  std::string vorschlag = dateiname::Bereinigen(dateien::OhneEndung(bericht->Datei) + "_Pruefbericht.xml");
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("Prüfbericht speichern unter", oeffnen::Sicherungsordner(), vorschlag,
                                       {{"Prüfbericht (XML)", {"*.xml"}}});
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return std::string();
  // Written only as a new file: an existing one is never replaced.
  if (auto w = dateien::NeuSchreiben(*ziel, *xml); !w) return Fehlschlag(w.error());
  // Only the exercises of the practice environment look for this entry.
  if (auto w = stand(); w->uebungAktiv && w->db)
    uebung::vermerken(*w->db->DB, jetzt(), "pruefbericht_gespeichert",
                      JsonSortiert{{"datei", bericht->Datei}, {"sha256", bericht->SHA256}, {"status", bericht->Status}});
  return *ziel;
}

Ergebnis<pruefbericht::Bericht> App::ValidierungBericht(int64_t vorgangId, int64_t validierungId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto v = (*s)->vorgang->ValidierungLaden(vorgangId, validierungId);
  if (!v) return Fehlschlag(v.error());
  auto datei = (*s)->vorgang->Pruefdatei(vorgangId, v->DateiID);
  if (!datei) return Fehlschlag(datei.error());
  validator::Ergebnis e;
  e.Status = v->Status;
  e.Meldung = v->Meldung;
  e.Fehlerart = v->Fehlerart;
  e.HTTPStatus = v->HTTPStatus;
  e.Roh = v->Antwort;
  if (!v->Antwort.empty()) {
    if (auto a = validator::AntwortLesen(std::string_view(v->Antwort))) e.Antwort = std::move(*a);
  }
  zeit::Zeitpunkt t{};
  if (auto gelesen = zeit::RFC3339Lesen(v->Zeitpunkt)) t = *gelesen;
  std::string jar = lokal_ ? lokal_->JarPfad() : std::string();
  auto b = pruefbericht::Erstellen(e, v->Dateiname, datei->second, t, jar);
  if (!e.Antwort || e.Antwort->Engine.Name.empty()) b.Engine = v->Engine;
  if (b.Engine.empty()) b.Engine = v->Dienst;
  auto bericht = std::make_shared<const pruefbericht::Bericht>(std::move(b));
  auto daten = std::make_shared<const std::string>(std::move(datei->second));
  {
    std::lock_guard<std::mutex> l(pruefMutex_);
    letzterBericht_ = bericht;
    letzteBytes_ = daten;
  }
  return *bericht;
}

std::vector<std::string> App::pdfaVerstoesse(std::string_view pdf) const {
  if (!lokal_ || !lokal_->Installiert()) return {};
  auto e = lokal_->Pruefen(halt_.get_token(), "pdfa-3.pdf", pdf);
  pdfaErgebnisMerken(pdf, e);
  return pdfaVerstoesse(e);
}

namespace {
constexpr size_t kGemerktMax = 4;

std::string sha256Hex(std::string_view daten) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(daten.data(), daten.size(), d, &n, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char hex[] = "0123456789abcdef";
  std::string aus;
  for (unsigned int i = 0; i < n; ++i) {
    aus += hex[d[i] >> 4];
    aus += hex[d[i] & 15];
  }
  return aus;
}
}  // namespace

// The checker writes every file under the same name, so its result is the
// same for the same bytes whatever the file is called: a check that gave a
// report is kept for the background check of the stored output.
void App::pdfaErgebnisMerken(std::string_view pdf, const validator::Ergebnis& e) const {
  if (!e.Antwort || !e.Fehlerart.empty()) return;
  std::string sha = sha256Hex(pdf);
  if (sha.empty()) return;
  std::lock_guard<std::mutex> l(pruefMutex_);
  gemerkt_.remove_if([&](const auto& g) { return g.first == sha; });
  gemerkt_.emplace_back(std::move(sha), e);
  while (gemerkt_.size() > kGemerktMax) gemerkt_.pop_front();
}

std::optional<validator::Ergebnis> App::pdfaErgebnisNehmen(const std::string& sha256) const {
  std::lock_guard<std::mutex> l(pruefMutex_);
  for (auto it = gemerkt_.begin(); it != gemerkt_.end(); ++it) {
    if (it->first != sha256) continue;
    validator::Ergebnis e = std::move(it->second);
    gemerkt_.erase(it);
    return e;
  }
  return std::nullopt;
}

std::vector<std::string> App::pdfaVerstoesse(const validator::Ergebnis& e) {
  if (!e.Antwort) return {};
  const std::string& roh = e.Antwort->MustangReport;
  auto befund = pruefbericht::pdfBefund(roh, {});
  if (!befund.Geprueft || befund.Gueltig) return {};
  std::vector<std::string> verstoesse;
  // Each rule with what it is about, in the report's words: its title where
  // the report explains it, else the part of PDF/A it belongs to.
  for (const auto& r : pruefbericht::pdfaRegeln(roh)) {
    if (r.Erklaerung.Genau) {
      verstoesse.push_back(Format("Regel %s – %s", r.Klausel, r.Erklaerung.Titel));
      continue;
    }
    const std::string bereich = pruefbericht::pdfaBereich(r);
    verstoesse.push_back(bereich.starts_with("Abschnitt ")
                             ? Format("Regel %s – eine Anforderung des Archivformats PDF/A", r.Klausel)
                             : Format("Regel %s – eine Anforderung im Bereich „%s“", r.Klausel, bereich));
  }
  if (verstoesse.empty()) verstoesse.push_back("PDF/A nicht erfüllt");
  return verstoesse;
}

Ergebnis<std::optional<pruefbericht::Bericht>> App::PruefPDFAUmwandeln(std::vector<std::string>* entfernt) {
  std::shared_ptr<const pruefbericht::Bericht> bericht;
  std::shared_ptr<const std::string> bytes;
  {
    std::lock_guard<std::mutex> l(pruefMutex_);
    bericht = letzterBericht_;
    bytes = letzteBytes_;
  }
  if (!bericht || !bytes || !bytes->starts_with("%PDF")) return Fehlschlag(TextKeinPDF);
  auto u = pdfa::Umwandeln(*bytes);
  if (u.fehler) {
    systemProtokoll("pdfa_umwandeln", "fehler", JsonSortiert{{"datei", bericht->Datei}, {"fehler", u.fehler->Text()}});
    return Fehlschlag(Fehlerf("Umwandeln nicht möglich: %w", *u.fehler));
  }
  // Nothing is saved as PDF/A-3 that the own check finds is not. That one
  // run of the local checker also gives the copy's report below.
  std::optional<validator::Ergebnis> lauf;
  if (lokal_ && lokal_->Installiert()) lauf = lokal_->Pruefen(halt_.get_token(), "pdfa-3.pdf", u.pdf);
  if (auto verstoesse = lauf ? pdfaVerstoesse(*lauf) : std::vector<std::string>{}; !verstoesse.empty()) {
    std::string liste;
    for (const auto& v : verstoesse) liste += (liste.empty() ? "" : "; ") + v;
    systemProtokoll("pdfa_umwandeln", "fehler",
                    JsonSortiert{{"datei", bericht->Datei}, {"fehler", "PDF/A-Prüfung der Kopie"}, {"regeln", verstoesse}});
    return Fehlschlag(Format("Umwandeln nicht möglich: Die umgewandelte Kopie erfüllt PDF/A-3 nicht (%s). Es wurde "
                             "keine Kopie gespeichert.",
                             liste));
  }
  std::string vorschlag = dateiname::Bereinigen(dateien::OhneEndung(bericht->Datei) + "_PDFA-3.pdf");
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("PDF/A-3-Kopie speichern unter", oeffnen::Sicherungsordner(), vorschlag,
                                       {{"PDF-Datei", {"*.pdf"}}});
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return std::optional<pruefbericht::Bericht>();
  std::string pfad = *ziel;
  if (endung(pfad) != ".pdf") pfad += ".pdf";
  // The checked file itself is never touched; the copy is always a new file.
  if (auto w = dateien::NeuSchreiben(pfad, u.pdf); !w) return Fehlschlag(w.error());
  systemProtokoll("pdfa_umwandeln", "ok",
                  JsonSortiert{{"datei", bericht->Datei},
                               {"ziel", pfad},
                               {"schritte", u.pruefung.Reparatur},
                               {"entfernteAnhaenge", u.entfernt}});
  if (entfernt) *entfernt = u.entfernt;
  auto neu = pruefeDaten(fs::path(pfad).filename().string(), std::move(u.pdf), lauf ? &*lauf : nullptr);
  if (!neu) return Fehlschlag(neu.error());
  return std::optional<pruefbericht::Bericht>(std::move(*neu));
}

void App::registrierenPruefen() {
  auto bericht = [](Ergebnis<pruefbericht::Bericht> b) -> Ergebnis<Json> {
    if (!b) return Fehlschlag(b.error());
    return pruefbericht::ZuJson(*b);
  };
  auto vielleicht = [](Ergebnis<std::optional<pruefbericht::Bericht>> b) -> Ergebnis<Json> {
    if (!b) return Fehlschlag(b.error());
    if (!*b) return Json(nullptr);
    return pruefbericht::ZuJson(**b);
  };
  methoden_["PruefDateiWaehlen"] = [this, vielleicht](const Json&) { return vielleicht(PruefDateiWaehlen()); };
  // The copy's report, and the original's attachments the copy lacks.
  methoden_["PruefPDFAUmwandeln"] = [this, vielleicht](const Json&) -> Ergebnis<Json> {
    std::vector<std::string> entfernt;
    auto j = vielleicht(PruefPDFAUmwandeln(&entfernt));
    if (j && j->is_object() && !entfernt.empty()) (*j)["entfernteAnhaenge"] = entfernt;
    return j;
  };
  methoden_["PruefBerichtSpeichern"] = [this](const Json&) -> Ergebnis<Json> {
    auto pfad = PruefBerichtSpeichern();
    if (!pfad) return Fehlschlag(pfad.error());
    return Json(*pfad);
  };
  methoden_["ValidierungBericht"] = [this, bericht](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "ValidierungBericht");
    auto v = Arg<int64_t>(a, 1, "ValidierungBericht");
    if (!id) return Fehlschlag(id.error());
    if (!v) return Fehlschlag(v.error());
    return bericht(ValidierungBericht(*id, *v));
  };
  // The practice documents are checked only in the practice environment.
  methoden_["UebungBelegPruefen"] = [this, bericht](const Json& a) -> Ergebnis<Json> {
    auto name = Arg<std::string>(a, 0, "UebungBelegPruefen");
    if (!name) return Fehlschlag(name.error());
    if (!stand()->uebungAktiv)
      return Fehlschlag("Übungsbelege lassen sich nur in der Übungsumgebung prüfen.");
    auto beleg = uebung::BelegDaten(*name);
    if (!beleg) return Fehlschlag(beleg.error());
    return bericht(pruefeDaten(beleg->Datei, std::string(beleg->Inhalt)));
  };
}

}  // namespace zelto::app
