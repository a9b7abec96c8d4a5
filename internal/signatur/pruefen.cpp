/*
 * Checks a detached CMS signature over two stretches of a file. pruefenIntern unpacks the DER
 * structure step by step, picks the signer's certificate, compares the file's hash with the signed
 * attribute and then verifies the signature over the attributes. Pruefen turns its outcome and any
 * exception into one result, and PruefenDetails reduces that to either an error or the details
 * with a verdict. A signature that does not match is a normal result with `gueltig` false; errors
 * stand for input that could not be checked.
 */
#include <openssl/err.h>

#include <stdexcept>

#include "internal/basis/format.h"
#include "internal/signatur/der.h"
#include "internal/signatur/signatur.h"

namespace zelto::signatur {

namespace {

// Kept as complete encodings, tag and length included, so they compare directly with Teil::ganz.
const std::string kOIDMessageDigest = der::OID("1.2.840.113549.1.9.4");
const std::string kOIDSHA256 = der::OID("2.16.840.1.101.3.4.2.1");

struct Intern {
  Zertifikat zertifikat;
  bool gueltig = false;
};

// Reads the elements of a SEQUENCE in order; an element that is not there
// is a fault of the structure.
struct Leser {
  std::vector<der::Teil> teile;
  size_t i = 0;
  bool hat(uint8_t tag) const { return i < teile.size() && teile[i].tag == tag; }
  // Moves on only when the tag matches, so after a failure the same element is still next.
  Ergebnis<der::Teil> nimm(uint8_t tag, std::string_view was) {
    if (!hat(tag)) return Fehlschlag(Format("%s fehlt", was));
    return teile[i++];
  }
};

// Only the first element is looked at; bytes behind it are ignored.
Ergebnis<Leser> sequenz(std::string_view daten, std::string_view was) {
  auto t = der::Lesen(daten);
  if (!t) return Fehlschlag(t.error());
  if (t->tag != der::kSequence) return Fehlschlag(Format("%s ist keine SEQUENCE", was));
  auto f = der::Folge(t->inhalt);
  if (!f) return Fehlschlag(f.error());
  return Leser{*f};
}

// The byte range checked, the signature found and verified. Errors of the
// table come with the certificate when one was found.
struct Ausgang {
  Zertifikat zertifikat;
  bool gueltig = false;
  std::optional<Fehler> fehler;
};

Ausgang pruefenIntern(std::string_view datei, const std::vector<int64_t>& br, std::string_view contents) {
  Ausgang a;
  // Returns a copy of `a` as it stands, so an error raised after the certificate was chosen still
  // carries it.
  auto fehler = [&](Fehler f) {
    a.fehler = std::move(f);
    return a;
  };
  if (br.size() != 4 || br[0] != 0 || br[1] < 0 || br[2] < br[1] ||
      static_cast<int64_t>(datei.size()) < br[2] + br[3])
    return fehler(Fehler("ByteRange ungültig"));
  // A negative length can pass the sum test above and would turn into a huge size_t when hashing.
  // The exception is caught in Pruefen and becomes an error there.
  if (br[3] < 0) throw std::runtime_error("ByteRange reicht vor das Ende des zweiten Abschnitts zurück");

  // The ContentInfo is read by its own DER length: the zeros of the
  // placeholder behind it are filler, and a signature whose last byte is a
  // zero of its own stays whole.
  std::string_view ci = contents;
  auto info = sequenz(ci, "ContentInfo");
  Leser l;
  if (info) l = *info;
  // Each step hands on the error of the one before, so testing the last result covers the whole
  // chain.
  auto typ = info ? l.nimm(der::kOID, "Inhaltstyp") : Ergebnis<der::Teil>(Fehlschlag(info.error()));
  auto inhalt = typ ? l.nimm(der::kKontext0, "Inhalt") : typ;
  if (!inhalt) return fehler(Fehlerf("Signaturdaten unlesbar: %w", inhalt.error()));

  auto sd = sequenz(inhalt->inhalt, "SignedData");
  if (!sd) return fehler(Fehlerf("SignedData unlesbar: %w", sd.error()));
  Leser s = *sd;
  std::optional<der::Teil> zertifikate;
  std::vector<der::Teil> signer;
  {
    auto v = s.nimm(der::kInteger, "Version");
    auto alg = v ? s.nimm(der::kSet, "DigestAlgorithms") : v;
    auto encap = alg ? s.nimm(der::kSequence, "EncapsulatedContentInfo") : alg;
    if (!encap) return fehler(Fehlerf("SignedData unlesbar: %w", encap.error()));
    // CMS places the optional certificates as [0] and revocation lists as [1] between the fixed
    // fields. The lists are stepped over unread.
    if (s.hat(der::kKontext0)) zertifikate = s.teile[s.i++];
    if (s.hat(der::kKontext1)) s.i++;
    auto infos = s.nimm(der::kSet, "SignerInfos");
    if (!infos) return fehler(Fehlerf("SignedData unlesbar: %w", infos.error()));
    auto f = der::Folge(infos->inhalt);
    if (!f) return fehler(Fehlerf("SignedData unlesbar: %w", f.error()));
    signer = *f;
  }

  std::vector<Zertifikat> liste;
  // One unreadable certificate makes the whole set count as missing.
  bool lesbar = zertifikate.has_value();
  if (zertifikate) {
    auto f = der::Folge(zertifikate->inhalt);
    if (!f) lesbar = false;
    else
      for (auto& t : *f) {
        auto z = ZertifikatLesen(t.ganz);
        if (!z) {
          lesbar = false;
          break;
        }
        liste.push_back(*z);
      }
  }
  if (!lesbar || liste.empty() || signer.empty()) return fehler(Fehler("kein Zertifikat in der Signatur"));

  // Only the first SignerInfo is examined, even if there are more.
  auto si = sequenz(signer[0].ganz, "SignerInfo");
  if (!si) return fehler(Fehlerf("SignedData unlesbar: %w", si.error()));
  Leser r = *si;
  auto sv = r.nimm(der::kInteger, "Version");
  if (!sv || r.i >= r.teile.size()) return fehler(Fehler("SignedData unlesbar: SignerInfo unvollständig"));
  der::Teil sid = r.teile[r.i++];
  // The first certificate is the fallback. It stays when the signer is named in another form than
  // issuer and serial number, or when no certificate matches.
  a.zertifikat = liste[0];
  if (sid.tag == der::kSequence) {
    auto ia = der::Folge(sid.inhalt);
    if (ia && ia->size() == 2 && (*ia)[1].tag == der::kInteger) {
      for (auto& z : liste) {
        unsigned char* p = nullptr;
        // With a null pointer the call allocates the encoding itself, hence the OPENSSL_free.
        // Issuer and serial number are compared as encoded bytes.
        int n = i2d_X509_NAME(X509_get_issuer_name(z.get()), &p);
        std::string aussteller(reinterpret_cast<char*>(p), n > 0 ? static_cast<size_t>(n) : 0);
        OPENSSL_free(p);
        p = nullptr;
        n = i2d_ASN1_INTEGER(X509_get0_serialNumber(z.get()), &p);
        std::string nummer(reinterpret_cast<char*>(p), n > 0 ? static_cast<size_t>(n) : 0);
        OPENSSL_free(p);
        if (aussteller == (*ia)[0].ganz && nummer == (*ia)[1].ganz) a.zertifikat = z;
      }
    }
  }

  auto digestAlg = r.nimm(der::kSequence, "DigestAlgorithm");
  if (!digestAlg) return fehler(Fehlerf("SignedData unlesbar: %w", digestAlg.error()));
  auto algOID = der::Lesen(digestAlg->inhalt);
  if (!algOID || algOID->ganz != kOIDSHA256) return fehler(Fehler("nur SHA-256 wird geprüft"));

  EVP_MD_CTX* c = EVP_MD_CTX_new();
  EVP_DigestInit_ex(c, EVP_sha256(), nullptr);
  // The gap between the stretches stays out of the hash: {0, 100, 300, 50} covers bytes 0 to 99
  // and 300 to 349.
  EVP_DigestUpdate(c, datei.data(), static_cast<size_t>(br[1]));
  EVP_DigestUpdate(c, datei.data() + br[2], static_cast<size_t>(br[3]));
  unsigned char h[32];
  unsigned int hn = 0;
  EVP_DigestFinal_ex(c, h, &hn);
  EVP_MD_CTX_free(c);
  std::string hash(reinterpret_cast<char*>(h), hn);

  if (!r.hat(der::kKontext0)) return fehler(Fehler("Signatur ohne signierte Attribute"));
  der::Teil attribute = r.teile[r.i++];
  auto sigAlg = r.nimm(der::kSequence, "SignatureAlgorithm");
  auto sig = sigAlg ? r.nimm(der::kOctets, "Signature") : sigAlg;
  if (!sig) return fehler(Fehlerf("SignedData unlesbar: %w", sig.error()));

  auto liste2 = der::Folge(attribute.inhalt);
  if (!liste2) return fehler(Fehlerf("signierte Attribute unlesbar: %w", liste2.error()));
  bool digestPasst = false;
  for (auto& at : *liste2) {
    if (at.tag != der::kSequence) return fehler(Fehler("signierte Attribute unlesbar: kein Attribut"));
    auto f = der::Folge(at.inhalt);
    if (!f || f->size() != 2 || (*f)[1].tag != der::kSet)
      return fehler(Fehler("signierte Attribute unlesbar: Attribut unvollständig"));
    // Other attributes are passed over here, but they remain covered by the signature, which is
    // computed over the whole set.
    if ((*f)[0].ganz != kOIDMessageDigest) continue;
    auto wert = der::Lesen((*f)[1].inhalt);
    if (wert && wert->tag == der::kOctets && wert->inhalt == hash) digestPasst = true;
  }
  // The covered bytes were changed after signing.
  if (!digestPasst) return a;

  // Borrowed from the certificate, so it is not freed here.
  EVP_PKEY* k = X509_get0_pubkey(a.zertifikat.get());
  int kt = k ? EVP_PKEY_get_base_id(k) : 0;
  if (kt != EVP_PKEY_EC && kt != EVP_PKEY_RSA) return fehler(Fehler("Schlüsseltyp nicht unterstützt"));
  // The attributes are stored under the tag [0] but signed as a SET OF, so the tag 0x31 and the
  // length are put in front again. With the stored tag no valid signature would verify.
  std::string set = "\x31" + laenge(attribute.inhalt.size()) + std::string(attribute.inhalt);
  EVP_MD_CTX* v = EVP_MD_CTX_new();
  // OpenSSL may also return negative values for errors; comparing with 1 counts those as not
  // valid.
  a.gueltig = EVP_DigestVerifyInit(v, nullptr, EVP_sha256(), nullptr, k) == 1 &&
              EVP_DigestVerify(v, reinterpret_cast<const unsigned char*>(sig->inhalt.data()), sig->inhalt.size(),
                               reinterpret_cast<const unsigned char*>(set.data()), set.size()) == 1;
  EVP_MD_CTX_free(v);
  // A failed verification leaves entries in the thread's error queue that later OpenSSL calls
  // could mistake for their own.
  ERR_clear_error();
  return a;
}

}  // namespace

PruefErgebnis Pruefen(std::string_view datei, const std::vector<int64_t>& byteRange, std::string_view contents) {
  PruefErgebnis e;
  try {
    auto a = pruefenIntern(datei, byteRange, contents);
    // Details are filled in even beside an error, as long as a certificate was chosen.
    if (a.zertifikat) e.details = DetailsAus(a.zertifikat.get());
    e.gueltig = a.gueltig && !a.fehler;
    e.fehler = a.fehler;
  } catch (const std::exception& ex) {
    // Starts afresh so that nothing half filled accompanies the error.
    e = PruefErgebnis{};
    e.fehler = Fehlerf("Signaturdaten fehlerhaft: %v", ex.what());
  }
  return e;
}

// An error here drops the certificate details, which Pruefen would still return.
Ergebnis<Pruefung> PruefenDetails(std::string_view datei, const std::vector<int64_t>& byteRange,
                                  std::string_view contents) {
  auto e = Pruefen(datei, byteRange, contents);
  if (e.fehler) return Fehlschlag(*e.fehler);
  return Pruefung{e.details, e.gueltig};
}

}  // namespace zelto::signatur
