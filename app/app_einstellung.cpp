// The settings page: company, watched import folder, output settings.
#include <algorithm>

#include "app/app.h"
#include "internal/basis/format.h"

namespace zelto::app {

namespace {

template <class R>
Json ergebnis(const einstellung::Gespeichert<R>& g) {
  Json j = Json::object();
  if (!g.Ok()) {
    Json felder = Json::object();
    for (const auto& [feld, text] : g.Pruefung.Felder) felder[feld] = text;
    j["felder"] = felder;
    j["meldung"] = "Bitte die markierten Angaben prüfen.";
  }
  return j;
}

template <class R>
Ergebnis<R> ausAngaben(const Json& angaben, std::string_view methode) {
  R r;
  if (!angaben.is_object()) return Fehlschlag(Format("Ungültige Angaben beim Aufruf von %s.", methode));
  if (auto a = einstellung::AusJson(angaben, r); !a) return Fehlschlag(a.error());
  return r;
}

std::string getrimmt(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

Ergebnis<Json> App::EinstellungenLaden() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const auto& e = *(*s)->einstellung;
  auto firma = e.FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  auto imp = e.ImportLaden();
  if (!imp) return Fehlschlag(imp.error());
  auto ausgabe = e.AusgabeLaden();
  if (!ausgabe) return Fehlschlag(ausgabe.error());
  return Json{{"firma", einstellung::ZuJson(*firma)},
              {"import", einstellung::ZuJson(*imp)},
              {"ausgabe", einstellung::ZuJson(*ausgabe)}};
}

Ergebnis<Json> App::FirmaSpeichern(const Json& angaben) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto firma = ausAngaben<einstellung::Firma>(angaben, "FirmaSpeichern");
  if (!firma) return Fehlschlag(firma.error());
  auto vorher = (*s)->einstellung->FirmaLaden();
  std::string alterName = vorher ? getrimmt(vorher->Name) : "";
  auto g = (*s)->einstellung->FirmaSpeichern(*firma);
  if (!g) return Fehlschlag(g.error());
  if (g->Ok()) {
    // The tenant carries the company's name until the user names it: an
    // unnamed tenant, or one still named as the company was, follows the
    // company when it is renamed; a name of the user's own stays.
    Stand jetzt = stand();
    std::string name = getrimmt(g->Wert.Name);
    std::string mandant = getrimmt(jetzt->mandant.name);
    if (!jetzt->uebungAktiv && !name.empty() && name != mandant && (mandant.empty() || mandant == alterName))
      (void)mandantUmbenennen(jetzt->mandant.id, name);
  }
  return ergebnis(*g);
}

Ergebnis<Json> App::ImportEinstellungSpeichern(const Json& angaben) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto imp = ausAngaben<einstellung::Import>(angaben, "ImportEinstellungSpeichern");
  if (!imp) return Fehlschlag(imp.error());
  auto g = (*s)->einstellung->ImportSpeichern(*imp);
  if (!g) return Fehlschlag(g.error());
  if (g->Ok()) {
    // Not while an exchange runs, and only while the database it was saved in
    // is still the open one: else the new data area's own setting applies.
    std::lock_guard<std::mutex> aus(austauschMutex_);
    if (stand()->db == (*s)->db) ordnerUeberwachen(g->Wert.OrdnerAktiv, g->Wert.Ordner);
  }
  return ergebnis(*g);
}

Ergebnis<Json> App::AusgabeEinstellungSpeichern(const Json& angaben) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto a = ausAngaben<einstellung::Ausgabe>(angaben, "AusgabeEinstellungSpeichern");
  if (!a) return Fehlschlag(a.error());
  auto g = (*s)->einstellung->AusgabeSpeichern(*a);
  if (!g) return Fehlschlag(g.error());
  return ergebnis(*g);
}

Ergebnis<std::string> App::OrdnerWaehlen() {
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  return dialoge_->OrdnerWaehlen("Ordner für eingehende PDF-Rechnungen wählen", "");
}

Ergebnis<std::string> App::AusgabeordnerWaehlen() {
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  return dialoge_->OrdnerWaehlen("Ordner für erzeugte E-Rechnungen wählen", "");
}

}  // namespace zelto::app
