#pragma once
// Build values and the publisher configuration of this build.
#include <string>
#include <string_view>

#include "internal/basis/json.h"

namespace zelto::version {

// Program version, e.g. "0.1.0"; "entwicklung" in a development build.
extern const std::string Version;
extern const std::string Build;     // build identification
extern const std::string Freigabe;  // release date "yyyy-mm-dd"

// Lower-case hex SHA-256 of the validator program ("Mustang-CLI.jar") that
// this build installs as the local checker; empty where a build has none
// (then the checker's program is not digest-checked).
extern const std::string MustangSHA256;

// True in a development build, which honours environment overrides such as
// ZELTO_PRUEFER and ZELTO_VALIDATOR_ADRESSE.
bool Entwicklung();

// The release date plus five calendar years ("2028-02-29" -> "2033-03-01");
// empty when the date does not parse.
std::string SupportBis(std::string_view freigabe);

// The publisher, shown on the legal page.
struct Hersteller {
  std::string name, inhaber, strasse, ort, webseite, email, telefon, ustIdNr, produktseite;
};
const Hersteller& Herausgeber();
Json ZuJson(const Hersteller& h);

// Address of the publisher's security information page.
const std::string& Sicherheitsseite();

}  // namespace zelto::version
