/*
 * Reduces a stored setting or a chosen profile to one of two constants, falling back to XRechnung.
 */
#include "internal/erzeugung/profil.h"

#include "internal/erzeugung/text.h"

namespace zelto::erzeugung {

Profil ProfilLesen(std::string_view einstellung) {
  return einstellung == ProfilEN16931.Text() ? ProfilEN16931 : ProfilXRechnung;
}

Profil ZUGFeRDProfil(const Profil& gewaehlt, const rechnung::Daten& d) {
  // Compares with the constant because IstXRechnung() is false for unknown texts, which must give
  // XRechnung here.
  if (!trimmen(d.leitwegId).empty() || d.oeffentlich || gewaehlt != ProfilEN16931) return ProfilXRechnung;
  return ProfilEN16931;
}

}  // namespace zelto::erzeugung
