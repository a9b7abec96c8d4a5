#pragma once
// The application side of signatures that the wiring and the tests share:
// the key's name of a data area, the certificate with its key as stored, and
// the signing function handed to the case service.
#include <memory>
#include <optional>
#include <string>

#include "internal/basis/zeit.h"
#include "internal/einstellung/einstellung.h"
#include "internal/signatur/signatur.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::app::signaturen {

// "signatur-" and 12 hex digits of the SHA-256 of the lower-cased data folder.
std::string Geheimname(const std::string& datenordner);
// The fingerprint in 16 groups of four hex digits.
std::string Fingerabdruck(X509* zertifikat);

// The stored certificate and its key. The certificate comes back whenever it
// could be read, also with an error about the key.
struct Material {
  signatur::Zertifikat zertifikat;
  signatur::Schluessel schluessel;
  std::optional<Fehler> fehler;
};
Material MaterialLesen(const einstellung::Dienst& e, const std::string& geheimname);

// Reads settings and key afresh at every call; no PDF and no error when the
// output settings do not ask for a signature.
vorgang::SignierFunktion Signierer(std::shared_ptr<const einstellung::Dienst> e, std::string geheimname,
                                   zeit::Uhr uhr = {});

}  // namespace zelto::app::signaturen
