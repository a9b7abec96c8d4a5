// Reading one output of a case; writing outputs belongs to the output step.
#include "internal/basis/format.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

Json ZuJson(const Ausgabe& a) {
  return Json{{"id", a.ID},
              {"vorgangId", a.VorgangID},
              {"freigabeId", a.FreigabeID},
              {"zeitpunkt", a.Zeitpunkt},
              {"art", a.Art},
              {"profil", a.Profil},
              {"darstellung", a.Darstellung},
              {"dateiname", a.Dateiname},
              {"datei", archiv::ZuJson(a.Datei)},
              {"programmversion", a.Programmversion},
              {"pruefung", a.Pruefung}};
}

Ergebnis<Ausgabe> Dienst::AusgabeLaden(int64_t vorgangId, int64_t ausgabeId) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto z = DB->QueryRow(
      "SELECT au.id, au.vorgang_id, au.freigabe_id, au.zeitpunkt, au.art, au.profil, au.darstellung, au.dateiname, "
      "a.id, a.sha256, a.groesse, a.originalname, a.medientyp, a.ablage, a.aufgenommen, au.programmversion, "
      "au.pruefung FROM ausgabe au JOIN archiv_datei a ON a.id = au.datei_id "
      "WHERE au.id = ? AND au.vorgang_id = ?",
      ausgabeId, vorgangId);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(Fehler("Ausgabe nicht gefunden"));
  const auto& r = **z;
  Ausgabe a;
  a.ID = r.Ganz(0);
  a.VorgangID = r.Ganz(1);
  a.FreigabeID = r.Ganz(2);
  a.Zeitpunkt = r.Text(3);
  a.Art = r.Text(4);
  a.Profil = r.Text(5);
  a.Darstellung = r.Text(6);
  a.Dateiname = r.Text(7);
  a.Datei = archiv::Datei{r.Ganz(8), r.Text(9), r.Ganz(10), r.Text(11), r.Text(12), r.Text(13), r.Text(14)};
  a.Programmversion = r.Text(15);
  auto pruefung = JsonLesen(r.Text(16), "vorgang: Prüfvermerk: ");
  if (!pruefung) return Fehlschlag(pruefung.error());
  a.Pruefung = std::move(*pruefung);
  return a;
}

}  // namespace zelto::vorgang
