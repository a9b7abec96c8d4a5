#pragma once
// The output profile of an e-invoice: "en16931" (EN 16931 core invoice in CII)
// or "xrechnung" (XRechnung 3.0 in CII). Any other text is kept as given but
// treated like "en16931".
#include <string>
#include <string_view>
#include <utility>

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

}  // namespace zelto::erzeugung
