// Importing PDFs as cases (file dialog, drop on the window), the case list and
// a case's view, opening the archived original, and the drop target of the
// check page.
#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/app.h"
#include "app/dateien.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/archiv/archiv.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/protokoll/protokoll.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

std::string basisname(const std::string& pfad) {
  auto pos = pfad.find_last_of('/');
  std::string name = pos == std::string::npos ? pfad : pfad.substr(pos + 1);
  if (name.empty() && pos != std::string::npos) {
    // "folder/" names the folder itself.
    return fs::path(pfad).parent_path().filename().string();
  }
  return name;
}

// The extension from the last dot of the last path element, in lower case.
bool istPdfName(const std::string& name) {
  auto punkt = name.rfind('.');
  if (punkt == std::string::npos) return false;
  std::string endung = name.substr(punkt);
  for (auto& c : endung)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return endung == ".pdf";
}

// What makes a PDF too large to check, read as every PDF is read here (the
// structure streams measured within the decoding budget, the objects of its
// cross-reference counted), as the watched folder judges it; none when it
// can be checked, cannot be read at all (the import says why) or is larger
// than the archive takes (the import refuses it).
std::optional<std::string> zuGrossZumPruefen(const std::string& pfad) {
  constexpr size_t ObjekteMax = 1'000'000;
  struct stat st {};
  if (::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > archiv::HoechstGroesse) return std::nullopt;
  std::ifstream ein(pfad, std::ios::binary);
  std::ostringstream puffer;
  puffer << ein.rdbuf();
  const std::string daten = std::move(puffer).str();
  pdfwerk::Entpacker entpacker;
  auto q = pdfwerk::LesenOhneReparatur(daten, &entpacker);
  if (!q) {
    if (q.error().Ist(pdfwerk::ErrZuGross)) return q.error().Text();
    return std::nullopt;
  }
  try {
    if ((*q)->getXRefTable().size() > ObjekteMax) return Format("mehr als %d Objekte", ObjekteMax);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

Json ZuJson(const Importmeldung& m) {
  Json j{{"datei", m.Datei}, {"ok", m.OK}, {"neu", m.Neu}};
  if (m.VorgangID != 0) j["vorgangId"] = m.VorgangID;
  j["text"] = m.Text;
  if (m.Wartet) j["wartet"] = true;
  return j;
}

Json ZuJson(const std::vector<Importmeldung>& liste) {
  Json j = Json::array();
  for (const auto& m : liste) j.push_back(ZuJson(m));
  return j;
}

std::vector<Importmeldung> App::importieren(const std::vector<std::string>& pfade) const {
  std::vector<Importmeldung> aus;
  aus.reserve(pfade.size());
  for (const auto& pfad : pfade) {
    // A file too large to check is refused here as the watched folder
    // refuses it, never archived unchecked.
    if (auto grund = zuGrossZumPruefen(pfad)) {
      aus.push_back({basisname(pfad), false, false, 0,
                     Format("Die Datei ist zu groß, um sie zu prüfen (%s). Sie wurde nicht importiert.", *grund)});
      continue;
    }
    aus.push_back(importiereDatei(pfad));
  }
  return aus;
}

Importmeldung App::importiereDatei(const std::string& pfad, std::optional<archiv::Kennung> gesehen,
                                   bool* ausgetauscht, const vorgang::Vermerk& vermerk) const {
  Importmeldung m;
  m.Datei = basisname(pfad);
  if (ausgetauscht) *ausgetauscht = false;
  Stand s = stand();
  if (!s->vorgang) {
    m.Text = ErrNichtBereit.Text();
    return m;
  }
  auto r = s->vorgang->Importieren(pfad, gesehen, vermerk);
  if (!r) {
    if (ausgetauscht) *ausgetauscht = r.error().Ist(archiv::ErrAusgetauscht) || r.error().Ist(archiv::ErrVeraendert);
    m.Text = Verstaendlich(r.error(), s->orte.Daten).Text();
  } else {
    m.OK = true;
    m.Neu = r->Neu;
    m.VorgangID = r->vorgang.ID;
    m.Text = r->Neu ? Format("Unverändert archiviert als Vorgang %d.", r->vorgang.ID) : r->Hinweis;
  }
  return m;
}

Ergebnis<Json> App::PDFImportieren() {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto pfade = dialoge_->DateienOeffnen("PDF-Rechnungen importieren", {{"PDF-Dateien (*.pdf)", {"*.pdf"}}});
  if (!pfade) return Fehlschlag(pfade.error());
  return ZuJson(importieren(*pfade));
}

Ergebnis<Json> App::VorgaengeListe(const std::string& suche, const std::string& filter, int64_t hoechstens) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto liste = (*s)->vorgang->Liste(suche, filter, hoechstens > 0 ? static_cast<std::size_t>(hoechstens) : 0);
  if (!liste) return Fehlschlag(liste.error());
  Json j = Json::array();
  for (const auto& v : *liste) j.push_back(vorgang::ZuJson(v));
  return j;
}

Ergebnis<Json> App::VorgaengeSummen(const std::string& suche, const std::string& filter) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto summen = (*s)->vorgang->Summen(suche, filter);
  if (!summen) return Fehlschlag(summen.error());
  return vorgang::ZuJson(*summen);
}

Ergebnis<Json> App::VorgangLaden(int64_t id) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto v = (*s)->vorgang->Laden(id);
  if (!v) return Fehlschlag(v.error());
  auto eintraege = protokoll::Liste(*(*s)->db->DB, "", 0, id, 200);
  if (!eintraege) return Fehlschlag(eintraege.error());
  Json protokoll = Json::array();
  for (const auto& e : *eintraege) protokoll.push_back(protokoll::ZuJson(e));
  return Json{{"vorgang", vorgang::ZuJson(*v)}, {"protokoll", protokoll}};
}

Ergebnis<> App::OriginalOeffnen(int64_t id) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto v = w.vorgang->Laden(id);
  if (!v) return Fehlschlag(v.error());
  auto ordner = ansichtOrdner(w);
  if (!ordner) return Fehlschlag(ordner.error());
  std::string name = basisname(v->Original.Originalname);
  // The copy is opened by its type; it is a PDF whatever its first name said.
  if (!istPdfName(name)) name += ".pdf";
  // A name at the file system's limit is shortened with the prefix, keeping ".pdf".
  fs::path ziel = fs::path(*ordner) / dateiname::Kuerzen(Format("Vorgang-%d_%s", id, name), dateien::NamenGrenze(*ordner));
  // The archive itself is never opened or changed: the user gets a copy.
  if (auto k = kopieren(w.archiv->Pfad(v->Original).string(), ziel.string()); !k)
    return Fehlschlag(Fehlerf("Original konnte nicht bereitgestellt werden: %w", k.error()));
  if (!dateiOeffnen_) return {};
  return dateiOeffnen_(ziel.string());
}

// ------------------------------------------------------------ drop

void App::AblageZielSetzen(const std::string& ziel) {
  std::lock_guard<std::mutex> l(pruefMutex_);
  ablageZiel_ = ziel == "pruefen" ? ziel : "";
}

std::string App::ablageZiel() const {
  std::lock_guard<std::mutex> l(pruefMutex_);
  return ablageZiel_;
}

void App::pruefAblage(const std::vector<std::string>& pfade) {
  if (pfade.empty()) return;
  const std::string& pfad = pfade.front();
  ereignisse_.Senden("zelto:datei-geprueft", Json{{"laeuft", true}, {"datei", basisname(pfad)}});
  auto bericht = pruefeDatei(pfad);
  if (!bericht)
    ereignisse_.Senden("zelto:datei-geprueft", Json{{"fehler", Verstaendlich(bericht.error()).Text()}});
  else
    ereignisse_.Senden("zelto:datei-geprueft", Json{{"bericht", pruefbericht::ZuJson(*bericht)}});
}

void App::dateienAbgelegt(int, int, const std::vector<std::string>& pfade) {
  if (ablageZiel() == "pruefen") {
    pruefAblage(pfade);
    return;
  }
  if (!bereit()) return;
  std::vector<Importmeldung> meldungen;
  auto aenderung = aenderungVersuchen();
  if (!aenderung.owns_lock()) {
    for (const auto& pfad : pfade) meldungen.push_back({basisname(pfad), false, false, 0, tauschGrund().Text()});
    ereignisse_.Senden("zelto:importiert", Json{{"weg", "ablegen"}, {"meldungen", ZuJson(meldungen)}});
    return;
  }
  std::vector<std::string> liste;
  for (const auto& pfad : pfade) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0) continue;
    std::string name = basisname(pfad);
    if (S_ISDIR(st.st_mode)) {
      meldungen.push_back(
          {name, false, false, 0, "Ordner können nicht abgelegt werden – bitte die PDF-Dateien selbst ziehen."});
    } else if (istPdfName(name)) {
      liste.push_back(pfad);
    } else {
      meldungen.push_back({name, false, false, 0, "Keine PDF-Datei – nicht importiert."});
    }
  }
  auto importiert = importieren(liste);
  meldungen.insert(meldungen.end(), importiert.begin(), importiert.end());
  ereignisse_.Senden("zelto:importiert", Json{{"weg", "ablegen"}, {"meldungen", ZuJson(meldungen)}});
}

}  // namespace zelto::app
