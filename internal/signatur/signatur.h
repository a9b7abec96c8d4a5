#pragma once
// Invisible PDF signatures with the user's own certificate: a detached CMS
// SignedData (SHA-256, ECDSA or RSA) over the file's bytes, stored in one
// signature field named "Zelto-Signatur" (SubFilter adbe.pkcs7.detached), no
// timestamp, no chain, no revocation data. Signing rewrites the whole file
// without object streams so that both placeholders stand in plain text and
// are filled in place; checking verifies one signature against the bytes it
// covers; removing takes the own field out again.
//
// Everything works on bytes in memory, keeps no state and may run on several
// threads at once.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"

class QPDF;

namespace zelto::signatur {

// Field name of the program's own signature.
inline constexpr std::string_view kFeldname = "Zelto-Signatur";
// The Contents placeholder holds this many hex digits; the DER may be half as long.
inline constexpr size_t kPlatzhalterZiffern = 0x6000;

using Zertifikat = std::shared_ptr<X509>;
using Schluessel = std::shared_ptr<EVP_PKEY>;

struct Material {
  Zertifikat zertifikat;
  Schluessel schluessel;
};

// The certificate of a checked signature as the report shows it; empty texts
// and a false flag are left out of the JSON.
struct Details {
  std::string Unterzeichner;
  std::string Organisation;
  std::string Aussteller;
  std::string GueltigAb;   // "DD.MM.YYYY", UTC
  std::string GueltigBis;
  std::string Fingerabdruck;  // 64 upper-case hex digits
  bool SelbstAusgestellt = false;
  std::string Algorithmus;    // "ECDSA / SHA-256"
};
Json ZuJson(const Details& d);

struct Pruefung {
  Details details;
  bool gueltig = false;
};

// A new P-256 key and its self-signed certificate (common name and
// organisation = name), valid from an hour before `jetzt` for `jahre` years.
Ergebnis<Material> ZertifikatErzeugen(const std::string& name, int jahre, zeit::Zeitpunkt jetzt);

// Signs the PDF; a default-constructed time means now. The signing time
// is written in the local zone.
Ergebnis<std::string> Signieren(std::string_view pdf, const Schluessel& schluessel, const Zertifikat& zertifikat,
                                const std::string& name, const std::string& grund, const std::string& ort,
                                zeit::Zeitpunkt zeit = {});

// Checks one signature: the ByteRange's integers and the decoded Contents.
// A changed file is "not valid" without an error; the details are filled
// whenever the signature carried a certificate.
Ergebnis<Pruefung> PruefenDetails(std::string_view datei, const std::vector<int64_t>& byteRange,
                                  std::string_view contents);
// The same in one value: the error, when there is one, travels beside the
// details (the report shows both).
struct PruefErgebnis {
  Details details;
  bool gueltig = false;
  std::optional<Fehler> fehler;
};
PruefErgebnis Pruefen(std::string_view datei, const std::vector<int64_t>& byteRange, std::string_view contents);

// Takes the own signature field out; bytes without its name come back as they are.
Ergebnis<std::string> Entfernen(std::string_view pdf);
// The shared step: removes own fields held by reference from the form and
// their widgets from every page.
Ergebnis<> altEntfernen(QPDF& dokument);

// Helpers the application side shares.
// SHA-256 of the certificate's DER, 64 upper-case hex digits.
std::string Fingerabdruck(X509* zertifikat);
std::string CommonName(const X509_NAME* name);
// Subject and issuer equal as RFC 2253 texts.
bool SelbstAusgestellt(X509* zertifikat);
std::string DER(X509* zertifikat);
// The details of a certificate as a checked signature shows them.
Details DetailsAus(X509* zertifikat);
Ergebnis<Zertifikat> ZertifikatLesen(std::string_view der);
// End of validity.
zeit::Zeitpunkt GueltigBis(X509* zertifikat);
zeit::Zeitpunkt GueltigAb(X509* zertifikat);
// PKCS#8 DER of a private key and back.
Ergebnis<std::string> PKCS8(EVP_PKEY* schluessel);
Ergebnis<Schluessel> PKCS8Lesen(std::string_view der);

// The DER length octets of n.
std::string laenge(size_t n);

}  // namespace zelto::signatur
