// Deep Scan in the application: the relay's state for the coin, the preview
// of exactly what would be sent, and the run that merges the AI's read-out
// into the case's draft. Failures of the run itself come back as a message in
// the result (and as an audit entry), never as an error of the call.

#include <algorithm>

#include "app/app.h"
#include "app/argumente.h"
#include "internal/basis/base64.h"
#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace {

// The trailing space belongs to the text, because both users append the service's own error text
// directly behind it.
constexpr const char* NichtVerfuegbarSatz = "Der Deep Scan steht gerade nicht zur Verfügung. ";

// Estimates the run in seconds for the preview and the progress events. If the text calls for two
// stages, it takes 10 seconds a page plus 20, otherwise 35 seconds a page with at least one page
// counted. Three pages thus give 50 or 105 seconds.
int64_t dauerSchaetzen(const deepscan::Text& t) {
  if (deepscan::StufenFuer("auto", t.seiten, t.text.size()).size() == 2) return int64_t{t.seiten} * 10 + 20;
  return int64_t{std::max(t.seiten, 1)} * 35;
}

// Counts UTF-8 code points by skipping continuation bytes (binary 10xxxxxx), so "Für" counts as 3
// although it has 4 bytes.
int64_t zeichen(std::string_view s) {
  int64_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string trim(std::string_view s) {
  auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(" \t\r\n\f\v") - a + 1));
}

}  // namespace

// Built anew for each call, so the installation data and the interval are those stored at that
// moment. It fails when there is no online store or the store cannot be loaded.
Ergebnis<deepscan::Dienst> App::deepScanDienst() const {
  auto speicher = onlineSpeicher();
  if (!speicher) return Fehlschlag("Die Installationsangaben fehlen.");
  auto z = speicher->Laden();
  if (!z) return Fehlschlag(z.error());
  deepscan::Dienst d;
  d.basis = online::Dienst();
  d.installation = z->Installation;
  d.version = laufendeVersion();
  // The running version may be unknown; the version built into the program then stands in, so the
  // field is not sent empty for that reason.
  if (d.version.empty()) d.version = version::Version;
  d.intervall = deepScanTakt_;
  return d;
}

// Preview and run both get their text here, so what the user is shown and what is sent go through
// the same preparation. An empty or blank image string means that no image is wanted.
Ergebnis<deepscan::Text> App::deepScanText(const Verdrahtung& w, int64_t id, const std::string& bild) const {
  auto r = w.vorgang->Rohdaten(id);
  if (!r) return Fehlschlag(r.error());
  // Must come before the image step, which takes the first page with front() and needs at least
  // one.
  if (r->Seiten.empty())
    return Fehlschlag("Für diesen Beleg liegt kein gelesener Text vor – bitte zuerst erkennen lassen.");
  auto t = deepscan::TextAufbereiten(r->Seiten);
  if (!t) return Fehlschlag(t.error());
  std::string b = trim(bild);
  if (!b.empty()) {
    // Accepts a data URL as well as bare Base64: "data:image/png;base64,AAAA" is cut after the
    // first comma and leaves "AAAA".
    if (b.starts_with("data:") && b.find(',') != std::string::npos) b.erase(0, b.find(',') + 1);
    // An image that cannot be used only means that none goes along.
    if (auto png = Base64Lesen(b)) (void)t->BildSchwaerzen(*png, r->Seiten.front());
  }
  return t;
}

// Returns plain Json because each failure becomes a "meldung". The three fields set first make the
// early returns complete: not available, nothing left.
Json App::DeepScanStand() const {
  Json j;
  j["verfuegbar"] = false;
  j["rest"] = 0;
  j["frei"] = 0;
  auto d = deepScanDienst();
  if (!d) {
    j["meldung"] = d.error().Text();
    return j;
  }
  auto s = d->StandAbrufen(online::FristIn(std::chrono::seconds(15)));
  if (!s) {
    if (deepscan::IstNichtVerfuegbar(s.error())) j["meldung"] = NichtVerfuegbarSatz + s.error().Text();
    else j["meldung"] = "Keine Verbindung zum Deep-Scan-Dienst (" + s.error().Text() + ").";
    return j;
  }
  j["verfuegbar"] = true;
  j["rest"] = s->rest;
  j["frei"] = s->frei;
  if (!s->neuAb.empty()) j["neuAb"] = s->neuAb;
  return j;
}

// Shows the prepared text and the image without contacting the service. "bild" is present only
// when the image could be used, as Base64 without a data URL prefix.
Ergebnis<Json> App::DeepScanVorbereiten(int64_t id, const std::string& bild) const {
  auto w = bereit();
  if (!w) return Fehlschlag(w.error());
  auto t = deepScanText(**w, id, bild);
  if (!t) return Fehlschlag(t.error());
  Json j;
  j["seiten"] = t->seiten;
  j["zeichen"] = zeichen(t->text);
  j["platzhalter"] = t->ersetzungen.size();
  j["text"] = t->text;
  if (!t->bild.empty()) j["bild"] = Base64(t->bild);
  j["geschwaerzt"] = t->geschwaerzt;
  j["sekunden"] = dauerSchaetzen(*t);
  return j;
}

// A text that cannot be prepared and a run that fails return a result with "meldung". No open
// database, missing installation data or an unexpected failure while saving the draft are returned
// as errors.
Ergebnis<Json> App::DeepScanStarten(int64_t id, int64_t version, const std::string& bild, bool mitBild) {
  auto w = bereit();
  if (!w) return Fehlschlag(w.error());
  Json ergebnis;
  auto t = deepScanText(**w, id, mitBild ? bild : "");
  if (!t) {
    ergebnis["meldung"] = t.error().Text();
    return ergebnis;
  }
  auto dienst = deepScanDienst();
  if (!dienst) return Fehlschlag(dienst.error());
  const auto frist = online::FristIn(std::chrono::minutes(25));
  const int64_t geschaetzt = dauerSchaetzen(*t);
  // Filled beside the return value, because a failed run returns only an error while the audit
  // entry and the remaining quota still need what was gathered up to then.
  deepscan::Scanergebnis lauf;
  auto e = dienst->Durchfuehren(
      frist, *t,
      [&](const deepscan::Meldung& m) {
        ereignisse_.Senden("zelto:deepscan",
                           Json{{"vorgangId", id}, {"meldung", deepscan::ZuJson(m)}, {"geschaetzt", geschaetzt}});
      },
      &lauf);

  // Collected before the outcome is examined, since both paths use it: the failure's audit entry,
  // or the details handed over with the draft.
  JsonSortiert details = JsonSortiert::object();
  details["seiten"] = t->seiten;
  details["zeichen"] = t->text.size();
  details["platzhalter"] = t->ersetzungen.size();
  details["bild"] = !t->bild.empty();
  JsonSortiert stufen = JsonSortiert::array();
  // The detour through text turns the JSON that ZuJson returns into the other JSON type used for
  // the details.
  for (const auto& s : lauf.stufen) stufen.push_back(JsonSortiert::parse(deepscan::ZuJson(s).dump()));
  details["stufen"] = std::move(stufen);
  details["sekunden"] = static_cast<int64_t>(lauf.sekunden);
  details["eingabe"] = lauf.eingabe;
  details["ausgabe"] = lauf.ausgabe;

  if (!e) {
    details["fehler"] = e.error().Text();
    protokoll::Eintrag p;
    p.Aktion = "deep_scan";
    p.Objekt = "vorgang";
    p.ObjektID = id;
    p.VorgangID = id;
    p.Ergebnis = "fehler";
    p.Details = details;
    // A failed write is ignored, so the user still gets the message about the run itself.
    if ((*w)->db) (void)protokoll::Schreiben(*(*w)->db->DB, zeit::Jetzt(), p);
    ergebnis["meldung"] = deepscan::IstNichtVerfuegbar(e.error()) ? NichtVerfuegbarSatz + e.error().Text()
                                                                   : e.error().Text();
    if (e.error().Ist(deepscan::ErrKontingent)) ergebnis["kontingent"] = true;
    ergebnis["rest"] = lauf.rest;
    return ergebnis;
  }

  details["modell"] = e->modell;
  details["pruefFehler"] = e->auswertung.fehler;
  // The version is the one the caller passed in at the start, not one read after the run, so a
  // draft changed during the long wait can be recognised as outdated.
  auto entwurf = (*w)->vorgang->DeepScanUebernehmen(id, version, e->auswertung.daten, e->auswertung.unsicher, details);
  if (!entwurf) {
    // These two outcomes are expected, so they come back as a message. The remaining quota goes
    // along because the run itself had succeeded. Other errors fail the call.
    for (const auto* f : {&vorgang::ErrEntwurfVeraltet, &vorgang::ErrFreigegeben})
      if (entwurf.error().Ist(*f)) {
        ergebnis["meldung"] = f->Text();
        ergebnis["rest"] = e->rest;
        return ergebnis;
      }
    return Fehlschlag(entwurf.error());
  }
  ergebnis["entwurf"] = vorgang::ZuJson(*entwurf);
  ergebnis["rest"] = e->rest;
  if (!e->modell.empty()) ergebnis["modell"] = e->modell;
  if (e->sekunden != 0) ergebnis["sekunden"] = e->sekunden;
  ergebnis["fehler"] = e->auswertung.fehler;
  if (!e->auswertung.unsicher.empty()) ergebnis["unsicher"] = e->auswertung.unsicher;
  if (!e->auswertung.anmerkungen.empty()) ergebnis["anmerkung"] = e->auswertung.anmerkungen;
  return ergebnis;
}

void App::deepScanRegistrieren() {
  methoden_["DeepScanStand"] = [this](const Json&) -> Ergebnis<Json> { return DeepScanStand(); };
  methoden_["DeepScanVorbereiten"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "DeepScanVorbereiten");
    auto bild = ArgOder<std::string>(a, 1, "DeepScanVorbereiten", "");
    if (!id) return Fehlschlag(id.error());
    if (!bild) return Fehlschlag(bild.error());
    return DeepScanVorbereiten(*id, *bild);
  };
  methoden_["DeepScanStarten"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "DeepScanStarten");
    auto version = Arg<int64_t>(a, 1, "DeepScanStarten");
    auto bild = ArgOder<std::string>(a, 2, "DeepScanStarten", "");
    // Without a fourth argument this is false, and an image passed as the third is then left out
    // of the run.
    auto mitBild = ArgOder<bool>(a, 3, "DeepScanStarten", false);
    if (!id) return Fehlschlag(id.error());
    if (!version) return Fehlschlag(version.error());
    if (!bild) return Fehlschlag(bild.error());
    if (!mitBild) return Fehlschlag(mitBild.error());
    return DeepScanStarten(*id, *version, *bild, *mitBild);
  };
}

}  // namespace zelto::app
