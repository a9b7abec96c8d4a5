#pragma once
// Releases of a case: the release check (what still blocks, which output
// kinds and XML profile apply, which warnings need confirming, a trial
// generation of the XML), the numbered release sealed with a SHA-256
// checksum, and its one-time revocation. A release row is immutable; the
// checksum covers the stored texts themselves, so every load verifies it
// without serialising anything again, and an altered row never reaches an
// output, a copy or a dispatch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/einstellung/einstellung.h"
#include "internal/erzeugung/profil.h"
#include "internal/partner/partner.h"
#include "internal/rechnung/daten.h"
#include "internal/store/db.h"

namespace zelto::vorgang {

// A stored release whose checksum no longer matches; wrapped as
// "Freigabe %d von Vorgang %d: Prüfsumme stimmt nicht".
inline const Fehler ErrPruefsumme = Fehler::Kennung("Prüfsumme stimmt nicht");
inline const Fehler ErrNichtFreigegeben = Fehler::Kennung("Der Vorgang ist nicht freigegeben");

// The result of the release check. Every list is sent, empty or not.
struct Freigabepruefung {
  std::string Richtung;
  std::string Ausgabeart;
  std::string ZUGFeRDProfil;  // the effective profile of a hybrid PDF
  bool ProfilFest = false;    // a Leitweg-ID fixes the profile
  std::vector<std::string> Arten;
  std::vector<std::pair<std::string, std::string>> Profile;  // kind → label, in offer order
  std::vector<rechnung::Befund> Befunde;
  std::vector<std::string> Offen;
  std::vector<std::string> Fehlt;
  std::vector<std::string> Hinweise;
  bool OriginalXML = false;
  bool Kann = false;
  int64_t Version = 0;
};
// {"richtung","ausgabeart","zugferdProfil","profilFest","arten","profile",
//  "befunde","offen","fehlt","hinweise","originalXml","kann","version"}
Json ZuJson(const Freigabepruefung& p);

// The snapshot of the master data at release.
struct Partnerstand {
  partner::Partner Partner;
  einstellung::Firma Firma;
};
// {"partner","firma"}
Json ZuJson(const Partnerstand& s);
Ergebnis<Partnerstand> PartnerstandAusJson(const Json& j);

struct Freigabe {
  int64_t ID = 0;
  int64_t VorgangID = 0;
  int64_t Nr = 0;
  std::string Zeitpunkt;
  std::string Richtung;
  std::string Ausgabeart;
  std::string ZUGFeRDProfil;  // only for "zugferd" and "beide"
  rechnung::Daten Daten;
  Partnerstand PartnerStand;
  std::vector<std::string> Bestaetigt;
  std::string SHA256;
  std::string Aufgehoben;
  std::string Aufhebungsgrund;
  std::string Felder;  // the stored JSON of the field statuses; never sent
};
// {"id","vorgangId","nr","zeitpunkt","richtung","ausgabeart","zugferdProfil"?,
//  "daten","partnerStand","bestaetigt","sha256","aufgehoben"?,"aufhebungsgrund"?}
Json ZuJson(const Freigabe& f);

// ---- Rules of the check, without the database ----

// Output kinds allowed for a direction, in offer order.
std::vector<std::string> artenFuer(std::string_view richtung, bool originalXml);
// The XML profiles a kind generates; `profil` is the chosen profile before
// the public-sector rule is applied.
std::vector<erzeugung::Profil> profileFuer(std::string_view art, const erzeugung::Profil& profil,
                                           const rechnung::Daten& d);
// The label of a kind as the page shows it.
std::string profilname(std::string_view art, const erzeugung::Profil& profil, const rechnung::Daten& d);
// Critical status keys that are neither sure nor confirmed, sorted.
std::vector<std::string> offeneKritische(const rechnung::Feldstatusse& felder);
// What is in doubt about the document as a whole, each a warning to confirm
// before release with its reason: a kind not surely read, a correction with
// a positive print that nobody has said raises the claim, a direction the
// document does not bear out, a party read only probably.
std::vector<rechnung::Befund> zweifel(std::string_view richtung, const rechnung::Daten& d,
                                      const rechnung::Feldstatusse& felder, const einstellung::Firma& firma);
// The codes of the warnings, each once, sorted.
std::vector<std::string> warnungen(const std::vector<rechnung::Befund>& befunde);
// SHA-256 over "Zelto-Freigabe/1", direction, kind (with "/profile" when one
// is given), the stored data text and the stored snapshot text, separated by
// LF; 64 lower-case hex digits.
std::string pruefsumme(std::string_view richtung, std::string_view art, std::string_view zugferdProfil,
                       std::string_view daten, std::string_view partnerStand);

// The current release (not revoked, highest number) through the database or
// an open transaction; nothing when there is none. The checksum is verified.
Ergebnis<std::optional<Freigabe>> freigabeLaden(store::Abfrager& a, int64_t vorgangId);

}  // namespace zelto::vorgang
