/*
 * Reads, describes and creates X.509 certificates and converts private keys to and from PKCS#8,
 * all through OpenSSL. DetailsAus collects the display texts of a certificate from the small
 * helpers, and ZuJson turns them into JSON. ZertifikatErzeugen makes a key and a certificate
 * signed with that same key, then passes the result through DER and ZertifikatLesen, so a new
 * certificate takes the same path as a stored one. DER signals failure with an empty string, the
 * functions returning Ergebnis with a text built by osslFehler.
 */
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <ctime>

#include "internal/basis/format.h"
#include "internal/signatur/signatur.h"

namespace zelto::signatur {

namespace {

Fehler osslFehler(std::string_view was) {
  // Takes the oldest entry of this thread's OpenSSL error queue and then empties the queue, so
  // that a later failure cannot report a leftover of this one. With an empty queue the bracket
  // reads "(OpenSSL)".
  unsigned long e = ERR_get_error();
  char puffer[256] = {};
  if (e) ERR_error_string_n(e, puffer, sizeof puffer);
  ERR_clear_error();
  return Fehler(Format("%s fehlgeschlagen (%s)", was, e ? puffer : "OpenSSL"));
}

zeit::Zeitpunkt ausASN1(const ASN1_TIME* t) {
  std::tm tm{};
  // A missing or unreadable time yields a default Zeitpunkt instead of an error. timegm reads the
  // fields as UTC; mktime would shift them by the local time zone.
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

std::string datumUTC(zeit::Zeitpunkt t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  // tm_mon counts from 0 and tm_year from 1900: time 0 has tm_mday 1, tm_mon 0, tm_year 70 and
  // gives "01.01.1970".
  return Format("%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

std::string eintrag(const X509_NAME* name, int nid) {
  // The search starts before the first entry (-1), so of several entries of the same kind the
  // first one counts. A name without one gives "".
  int i = X509_NAME_get_index_by_NID(name, nid, -1);
  if (i < 0) return "";
  const ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
  unsigned char* utf8 = nullptr;
  // OpenSSL allocates utf8 here, and a negative length means nothing usable was produced. The text
  // is copied by length before the buffer is freed.
  int n = ASN1_STRING_to_UTF8(&utf8, s);
  if (n < 0) return "";
  std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
  OPENSSL_free(utf8);
  return text;
}

std::string rfc2253(const X509_NAME* name) {
  BIO* b = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(b, name, 0, XN_FLAG_RFC2253);
  char* p = nullptr;
  // p points into memory owned by the BIO, so the string must be copied before BIO_free.
  long n = BIO_get_mem_data(b, &p);
  std::string s(p, static_cast<size_t>(n));
  BIO_free(b);
  return s;
}

std::string hexGross(const unsigned char* d, size_t n) {
  static const char* z = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    // High half of the byte first: 0xAF gives 10 and 15, hence "AF".
    s += z[d[i] >> 4];
    s += z[d[i] & 15];
  }
  return s;
}

}  // namespace

Json ZuJson(const Details& d) {
  Json j = Json::object();
  auto text = [&](const char* k, const std::string& v) {
    // Empty texts are left out, as is selbstAusgestellt when false, so a reader must treat a
    // missing key as "empty" or "no".
    if (!v.empty()) j[k] = v;
  };
  text("unterzeichner", d.Unterzeichner);
  text("organisation", d.Organisation);
  text("aussteller", d.Aussteller);
  text("gueltigAb", d.GueltigAb);
  text("gueltigBis", d.GueltigBis);
  text("fingerabdruck", d.Fingerabdruck);
  if (d.SelbstAusgestellt) j["selbstAusgestellt"] = true;
  text("algorithmus", d.Algorithmus);
  return j;
}

std::string CommonName(const X509_NAME* name) { return eintrag(name, NID_commonName); }

bool SelbstAusgestellt(X509* z) {
  // The answer rests on the two names printed as text; no signature is checked here.
  return rfc2253(X509_get_subject_name(z)) == rfc2253(X509_get_issuer_name(z));
}

std::string DER(X509* z) {
  unsigned char* p = nullptr;
  // With p null, i2d_X509 allocates the buffer itself, which must go back through OPENSSL_free.
  int n = i2d_X509(z, &p);
  if (n <= 0) return "";
  std::string s(reinterpret_cast<char*>(p), static_cast<size_t>(n));
  OPENSSL_free(p);
  return s;
}

std::string Fingerabdruck(X509* z) {
  std::string d = DER(z);
  unsigned char h[32];
  unsigned int n = 0;
  // SHA-256 over the whole DER encoding sets n to 32, so the result has 64 hex digits without
  // separators.
  EVP_Digest(d.data(), d.size(), h, &n, EVP_sha256(), nullptr);
  return hexGross(h, n);
}

zeit::Zeitpunkt GueltigBis(X509* z) { return ausASN1(X509_get0_notAfter(z)); }
zeit::Zeitpunkt GueltigAb(X509* z) { return ausASN1(X509_get0_notBefore(z)); }

Details DetailsAus(X509* z) {
  Details d;
  d.Unterzeichner = CommonName(X509_get_subject_name(z));
  d.Organisation = eintrag(X509_get_subject_name(z), NID_organizationName);
  d.Aussteller = CommonName(X509_get_issuer_name(z));
  d.GueltigAb = datumUTC(GueltigAb(z));
  d.GueltigBis = datumUTC(GueltigBis(z));
  d.Fingerabdruck = Fingerabdruck(z);
  d.SelbstAusgestellt = SelbstAusgestellt(z);
  std::string alg;
  // The key is borrowed from the certificate and must not be freed. It is null when OpenSSL cannot
  // decode it, and id then stays 0.
  EVP_PKEY* k = X509_get0_pubkey(z);
  int id = k ? EVP_PKEY_get_base_id(k) : 0;
  switch (id) {
    case EVP_PKEY_RSA: alg = "RSA"; break;
    case EVP_PKEY_DSA: alg = "DSA"; break;
    case EVP_PKEY_EC: alg = "ECDSA"; break;
    case EVP_PKEY_ED25519: alg = "Ed25519"; break;
    default:
      // ML-DSA is recognised by its algorithm name, not by a numeric id. Whatever else remains
      // shows its id as a number.
      if (k && EVP_PKEY_is_a(k, "ML-DSA-65")) alg = "ML-DSA";
      else alg = std::to_string(id);
  }
  d.Algorithmus = alg + " / SHA-256";
  return d;
}

Ergebnis<Zertifikat> ZertifikatLesen(std::string_view der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_X509 moves p forward while parsing, hence the separate pointer variable.
  X509* z = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!z) return Fehlschlag(osslFehler("Zertifikat lesen"));
  return Zertifikat(z, X509_free);
}

Ergebnis<std::string> PKCS8(EVP_PKEY* k) {
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(k);
  if (!info) return Fehlschlag(osslFehler("Schlüssel kodieren"));
  unsigned char* q = nullptr;
  int m = i2d_PKCS8_PRIV_KEY_INFO(info, &q);
  PKCS8_PRIV_KEY_INFO_free(info);
  if (m <= 0) return Fehlschlag(osslFehler("Schlüssel kodieren"));
  std::string s(reinterpret_cast<char*>(q), static_cast<size_t>(m));
  // The buffer holds the private key unencrypted, so it is overwritten before it is released. The
  // returned string is the form that PKCS8Lesen reads back.
  OPENSSL_clear_free(q, static_cast<size_t>(m));
  return s;
}

Ergebnis<Schluessel> PKCS8Lesen(std::string_view der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size()));
  if (!info) return Fehlschlag(osslFehler("PKCS#8 lesen"));
  EVP_PKEY* k = EVP_PKCS82PKEY(info);
  // The key no longer needs info once converted, so info is freed before the check and does not
  // leak when the conversion fails.
  PKCS8_PRIV_KEY_INFO_free(info);
  if (!k) return Fehlschlag(osslFehler("PKCS#8 lesen"));
  return Schluessel(k, EVP_PKEY_free);
}

Ergebnis<Material> ZertifikatErzeugen(const std::string& name, int jahre, zeit::Zeitpunkt jetzt) {
  EVP_PKEY* k = EVP_EC_gen("P-256");
  if (!k) return Fehlschlag(osslFehler("Schlüssel erzeugen"));
  // From here on schluessel owns the key, so every early return below frees it; k is only a
  // borrowed pointer.
  Schluessel schluessel(k, EVP_PKEY_free);

  std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), X509_free);
  // Versions count from 0, so 2 means X.509 v3, which the extensions below require.
  X509_set_version(x.get(), 2);
  // A serial number from 0 up to 2^120 - 1.
  unsigned char zufall[15];
  if (RAND_bytes(zufall, sizeof zufall) != 1) return Fehlschlag(osslFehler("Zufallszahl"));
  BIGNUM* bn = BN_bin2bn(zufall, sizeof zufall, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
  BN_free(bn);

  X509_NAME* n = X509_get_subject_name(x.get());
  const auto* u = reinterpret_cast<const unsigned char*>(name.c_str());
  X509_NAME_add_entry_by_NID(n, NID_commonName, MBSTRING_UTF8, u, -1, -1, 0);
  X509_NAME_add_entry_by_NID(n, NID_organizationName, MBSTRING_UTF8, u, -1, -1, 0);
  // Subject and issuer become equal, which is what SelbstAusgestellt tests. The name is copied, so
  // the subject must be complete by now.
  X509_set_issuer_name(x.get(), n);

  std::time_t t = std::chrono::system_clock::to_time_t(jetzt);
  std::tm bis{};
  gmtime_r(&t, &bis);
  // timegm normalises a day that does not exist: 29 February 2024 plus 1 year becomes 1 March
  // 2025.
  bis.tm_year += jahre;  // calendar years: same month and day
  // Validity starts an hour before jetzt, so a clock running slightly behind already accepts the
  // certificate. The end is counted from jetzt itself, not from this earlier start.
  ASN1_TIME_set(X509_getm_notBefore(x.get()), t - 3600);
  ASN1_TIME_set(X509_getm_notAfter(x.get()), timegm(&bis));
  X509_set_pubkey(x.get(), k);

  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, x.get(), x.get(), nullptr, nullptr, 0);
  for (auto [nid, wert] : {std::pair{NID_key_usage, "critical,digitalSignature,nonRepudiation"},
                           std::pair{NID_ext_key_usage, "emailProtection"},
                           std::pair{NID_basic_constraints, "critical,CA:FALSE"}}) {
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, wert);
    if (!e) return Fehlschlag(osslFehler("Zertifikatserweiterung"));
    // X509_add_ext stores a copy, so e is freed in each round.
    X509_add_ext(x.get(), e, -1);
    X509_EXTENSION_free(e);
  }
  // Signing comes last because the signature covers all fields set above; a later change would
  // invalidate it.
  if (X509_sign(x.get(), k, EVP_sha256()) <= 0) return Fehlschlag(osslFehler("Zertifikat signieren"));
  auto z = ZertifikatLesen(DER(x.get()));
  if (!z) return Fehlschlag(z.error());
  return Material{*z, schluessel};
}

}  // namespace zelto::signatur
