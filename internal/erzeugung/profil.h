#pragma once
// The output profile of an e-invoice: "en16931" (EN 16931 core invoice in CII)
// or "xrechnung" (XRechnung 3.0 in CII). Any other text is kept as given but
// treated like "en16931".
#include <string>
#include <string_view>
#include <utility>

#include "internal/rechnung/daten.h"

namespace zelto::erzeugung {

class Profil {
 public:
  Profil() = default;
  explicit Profil(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  // Exactly "xrechnung"; every other text counts as EN 16931.
  bool IstXRechnung() const { return text_ == "xrechnung"; }
  // The label shown to the user.
  std::string Name() const { return IstXRechnung() ? "XRechnung 3.0 (CII)" : "EN 16931 (ZUGFeRD Comfort, CII)"; }
  // The prefix of finding codes: "xr" or "en".
  std::string kurz() const { return IstXRechnung() ? "xr" : "en"; }

  friend bool operator==(const Profil& a, const Profil& b) = default;

 private:
  std::string text_;
};

inline const Profil ProfilEN16931{"en16931"};
inline const Profil ProfilXRechnung{"xrechnung"};

// The profile of a stored setting: exactly "en16931" gives EN 16931, every
// other text (also an empty one) XRechnung.
Profil ProfilLesen(std::string_view einstellung);

// The profile a hybrid PDF of this invoice gets: XRechnung for a public-sector
// buyer (a Leitweg-ID or the public flag), whatever was chosen; otherwise the
// chosen profile, where anything but "en16931" counts as XRechnung.
Profil ZUGFeRDProfil(const Profil& gewaehlt, const rechnung::Daten& d);

}  // namespace zelto::erzeugung
