// The bound methods of issued copies, handovers, new versions, corrections and
// the generated output files. They keep no rules of their own: each checks
// that a database is open, asks the case service and answers its record or
// its error unchanged; what they add are the file dialogs and the view copies
// that the default program opens.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

// The one filter of a save dialog, by the proposed name's extension.
plattform::DateiFilter filterFuer(const std::string& name) {
  std::string endung = fs::path(name).extension().string();
  for (auto& c : endung)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (endung == ".xml") return {"E-Rechnung XML (*.xml)", {"*.xml"}};
  return {"ZUGFeRD-PDF (*.pdf)", {"*.pdf"}};
}

// The output folder of the settings; "" when they cannot be read (the dialog
// then simply starts wherever the desktop chooses).
std::string ausgabeordner(const Verdrahtung& w) {
  auto a = w.einstellung->AusgabeLaden();
  return a ? a->Ordner : std::string();
}

// The bytes of a regular file (no link followed); nothing when it is none or
// cannot be read.
std::optional<std::string> dateiInhalt(const std::string& pfad) {
  struct stat st;
  if (::lstat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(pfad, std::ios::binary);
  if (!in) return std::nullopt;
  std::string inhalt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return inhalt;
}

// A file of `ordner` under `name` or one of its numbered names ("base (2).ext",
// …, as a copy would be named) that holds exactly the bytes of `quelle`; "" when
// there is none.
std::string gleicheKopie(const std::string& ordner, const std::string& name, const std::string& quelle) {
  std::optional<std::string> original;
  std::string gefunden;
  (void)dateiname::Eindeutig(name, [&](const std::string& n) {
    std::string pfad = (fs::path(ordner) / n).string();
    std::error_code fehler;
    if (!fs::exists(fs::symlink_status(pfad, fehler))) return false;
    if (!gefunden.empty()) return true;
    if (!original) original = dateiInhalt(quelle);
    if (!original) return true;
    auto kandidat = dateiInhalt(pfad);
    if (kandidat && *kandidat == *original) gefunden = pfad;
    return true;
  });
  return gefunden;
}

// Where the view copy of `name` goes; only the last part of the name counts,
// so that the copy stays inside the view folder whatever the name holds.
Ergebnis<std::string> ansichtPfad(const Verdrahtung& w, const std::string& name) {
  auto ordner = App::ansichtOrdner(w);
  if (!ordner) return Fehlschlag(ordner.error());
  std::string letzter = fs::path(name).filename().string();
  if (letzter.empty() || letzter == "." || letzter == "..") letzter = "Datei";
  return (fs::path(*ordner) / letzter).string();
}

Fehler nichtBereitgestellt(const Fehler& ursache) {
  return Fehlerf("Datei konnte nicht bereitgestellt werden: %w", ursache);
}

}  // namespace

Ergebnis<std::string> App::speichernDialog(const Verdrahtung& w, const std::string& titel,
                                           const std::string& vorschlag) {
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  return dialoge_->SpeichernUnter(titel, ausgabeordner(w), vorschlag, {filterFuer(vorschlag)});
}

Ergebnis<Json> App::Ausfertigungen(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto stand = (*s)->vorgang->AusfertigungsstandLaden(vorgangId);
  if (!stand) return Fehlschlag(stand.error());
  return vorgang::ZuJson(*stand);
}

Ergebnis<Json> App::AusfertigungBereitstellen(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto a = (*s)->vorgang->AusfertigungBereitstellen(vorgangId, std::string(version::Version));
  if (!a) return Fehlschlag(a.error());
  return vorgang::ZuJson(*a);
}

Ergebnis<Json> App::UebergabeVermerken(int64_t vorgangId, int64_t nr, const std::string& weg,
                                       const std::string& notiz) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto stand = (*s)->vorgang->UebergabeVermerken(vorgangId, nr, weg, notiz, std::string(version::Version));
  if (!stand) return Fehlschlag(stand.error());
  return vorgang::ZuJson(*stand);
}

Ergebnis<> App::NeueFassung(int64_t vorgangId, const std::string& grund) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  return (*s)->vorgang->NeueFassung(vorgangId, grund);
}

Ergebnis<std::string> App::AusfertigungSpeichernUnter(int64_t vorgangId, int64_t dateiId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  // Read first: the checksum test refuses a changed file before any dialog.
  auto datei = w.vorgang->AusfertigungsdateiLesen(vorgangId, dateiId);
  if (!datei) return Fehlschlag(datei.error());
  auto ziel = speichernDialog(w, "Ausfertigung speichern unter", datei->first.Dateiname);
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return std::string();
  return w.vorgang->AusfertigungSpeichern(vorgangId, dateiId, *ziel);
}

Ergebnis<> App::AusfertigungOeffnen(int64_t vorgangId, int64_t dateiId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto datei = w.vorgang->AusfertigungsdateiLesen(vorgangId, dateiId);
  if (!datei) return Fehlschlag(datei.error());
  auto ziel = ansichtPfad(w, datei->first.Dateiname);
  if (!ziel) return Fehlschlag(nichtBereitgestellt(ziel.error()));
  // The bytes tested above are the ones written, readable by the owner alone;
  // an earlier view copy of that name (or a link in its place) is replaced.
  if (auto r = dateien::Ersetzen(*ziel, datei->second, 0600); !r)
    return Fehlschlag(nichtBereitgestellt(r.error()));
  if (!dateiOeffnen_) return {};
  return dateiOeffnen_(*ziel);
}

Ergebnis<Json> App::KorrekturImportieren(int64_t vorgangId, const std::string& art) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  std::string titel;
  if (art == "korrektur") titel = "Rechnungskorrektur (PDF) importieren";
  else if (art == "storno") titel = "Stornorechnung (PDF) importieren";
  else return Fehlschlag("Bitte Korrektur oder Storno wählen");
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  std::string start;
  if (w.uebungAktiv) {
    // The practice documents are put where the dialog opens; without them
    // the dialog simply starts anywhere.
    if (auto ordner = uebungsbelegeSchreiben()) start = *ordner;
  }
  auto pfad = dialoge_->DateiOeffnenIn(titel, start, {{"PDF-Dateien (*.pdf)", {"*.pdf"}}});
  if (!pfad) return Fehlschlag(pfad.error());
  if (pfad->empty()) return ZuJson(Importmeldung{});
  auto r = w.vorgang->KorrekturImportieren(vorgangId, *pfad, art);
  if (!r) return Fehlschlag(r.error());
  Importmeldung m;
  m.Datei = fs::path(*pfad).filename().string();
  m.OK = true;
  m.Neu = true;
  m.VorgangID = r->vorgang.ID;
  m.Text = Format("Als Vorgang %d archiviert und mit Rechnung %s verknüpft.", r->vorgang.ID, r->vorgang.BezugNummer);
  return ZuJson(m);
}

Ergebnis<std::string> App::AusgabeSpeichernUnter(int64_t vorgangId, int64_t ausgabeId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto a = w.vorgang->AusgabeLaden(vorgangId, ausgabeId);
  if (!a) return Fehlschlag(a.error());
  auto ziel = speichernDialog(w, "E-Rechnung speichern unter", a->Dateiname);
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return std::string();
  return w.vorgang->Speichern(vorgangId, ausgabeId, *ziel);
}

Ergebnis<std::string> App::AusgabeInOrdnerSpeichern(int64_t vorgangId, int64_t ausgabeId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto einstellung = w.einstellung->AusgabeLaden();
  if (!einstellung) return Fehlschlag(einstellung.error());
  if (einstellung->Ordner.empty())
    return Fehlschlag("Es ist kein Ausgabeordner eingestellt (Einstellungen → Dokumente).");
  auto a = w.vorgang->AusgabeLaden(vorgangId, ausgabeId);
  if (!a) return Fehlschlag(a.error());
  // A file that the folder already holds with the same bytes (the copy made
  // at generation, an earlier click) is not copied again: its path is the answer.
  if (auto da = gleicheKopie(einstellung->Ordner, a->Dateiname, w.archiv->Pfad(a->Datei).string()); !da.empty())
    return da;
  // A taken name is made free by the case service (" (2)", …).
  return w.vorgang->Speichern(vorgangId, ausgabeId, (fs::path(einstellung->Ordner) / a->Dateiname).string());
}

Ergebnis<> App::AusgabeOeffnen(int64_t vorgangId, int64_t ausgabeId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto a = w.vorgang->AusgabeLaden(vorgangId, ausgabeId);
  if (!a) return Fehlschlag(a.error());
  auto ziel = ansichtPfad(w, a->Dateiname);
  if (!ziel) return Fehlschlag(nichtBereitgestellt(ziel.error()));
  // Outputs are opened as they lie in the archive, without a checksum test.
  if (auto k = kopieren(w.archiv->Pfad(a->Datei).string(), *ziel); !k)
    return Fehlschlag(nichtBereitgestellt(k.error()));
  if (!dateiOeffnen_) return {};
  return dateiOeffnen_(*ziel);
}

void App::registrierenAusfertigung() {
  auto nichts = [](Ergebnis<> r) -> Ergebnis<Json> {
    if (!r) return Fehlschlag(r.error());
    return Json(nullptr);
  };
  auto text = [](Ergebnis<std::string> r) -> Ergebnis<Json> {
    if (!r) return Fehlschlag(r.error());
    return Json(*r);
  };
  // Methods whose arguments are two ids: the case and a file or output.
  auto zweiIds = [](const Json& a, const char* name) -> Ergebnis<std::pair<int64_t, int64_t>> {
    auto id = Arg<int64_t>(a, 0, name);
    auto zweite = Arg<int64_t>(a, 1, name);
    if (!id) return Fehlschlag(id.error());
    if (!zweite) return Fehlschlag(zweite.error());
    return std::pair{*id, *zweite};
  };
  methoden_["Ausfertigungen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "Ausfertigungen");
    if (!id) return Fehlschlag(id.error());
    return Ausfertigungen(*id);
  };
  methoden_["AusfertigungBereitstellen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "AusfertigungBereitstellen");
    if (!id) return Fehlschlag(id.error());
    return AusfertigungBereitstellen(*id);
  };
  methoden_["UebergabeVermerken"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "UebergabeVermerken");
    auto nr = Arg<int64_t>(a, 1, "UebergabeVermerken");
    auto weg = ArgOder<std::string>(a, 2, "UebergabeVermerken", "");
    auto notiz = ArgOder<std::string>(a, 3, "UebergabeVermerken", "");
    if (!id) return Fehlschlag(id.error());
    if (!nr) return Fehlschlag(nr.error());
    if (!weg) return Fehlschlag(weg.error());
    if (!notiz) return Fehlschlag(notiz.error());
    return UebergabeVermerken(*id, *nr, *weg, *notiz);
  };
  methoden_["NeueFassung"] = [this, nichts](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "NeueFassung");
    auto grund = ArgOder<std::string>(a, 1, "NeueFassung", "");
    if (!id) return Fehlschlag(id.error());
    if (!grund) return Fehlschlag(grund.error());
    return nichts(NeueFassung(*id, *grund));
  };
  methoden_["AusfertigungSpeichernUnter"] = [this, text, zweiIds](const Json& a) -> Ergebnis<Json> {
    auto ids = zweiIds(a, "AusfertigungSpeichernUnter");
    if (!ids) return Fehlschlag(ids.error());
    return text(AusfertigungSpeichernUnter(ids->first, ids->second));
  };
  methoden_["AusfertigungOeffnen"] = [this, nichts, zweiIds](const Json& a) -> Ergebnis<Json> {
    auto ids = zweiIds(a, "AusfertigungOeffnen");
    if (!ids) return Fehlschlag(ids.error());
    return nichts(AusfertigungOeffnen(ids->first, ids->second));
  };
  methoden_["KorrekturImportieren"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "KorrekturImportieren");
    auto art = ArgOder<std::string>(a, 1, "KorrekturImportieren", "");
    if (!id) return Fehlschlag(id.error());
    if (!art) return Fehlschlag(art.error());
    return KorrekturImportieren(*id, *art);
  };
  methoden_["AusgabeSpeichernUnter"] = [this, text, zweiIds](const Json& a) -> Ergebnis<Json> {
    auto ids = zweiIds(a, "AusgabeSpeichernUnter");
    if (!ids) return Fehlschlag(ids.error());
    return text(AusgabeSpeichernUnter(ids->first, ids->second));
  };
  methoden_["AusgabeInOrdnerSpeichern"] = [this, text, zweiIds](const Json& a) -> Ergebnis<Json> {
    auto ids = zweiIds(a, "AusgabeInOrdnerSpeichern");
    if (!ids) return Fehlschlag(ids.error());
    return text(AusgabeInOrdnerSpeichern(ids->first, ids->second));
  };
  methoden_["AusgabeOeffnen"] = [this, nichts, zweiIds](const Json& a) -> Ergebnis<Json> {
    auto ids = zweiIds(a, "AusgabeOeffnen");
    if (!ids) return Fehlschlag(ids.error());
    return nichts(AusgabeOeffnen(ids->first, ids->second));
  };
}

}  // namespace zelto::app
