/*
 * Builds the CMS by hand from DER pieces and places it in a PDF whose length no longer changes.
 * Signieren removes an earlier own field, adds the new one with oversized placeholders, lets qpdf
 * write the file, and from then on only overwrites bytes in place: first the ByteRange, then,
 * after hashing everything around the Contents, the hex digits of the CMS. That order is binding,
 * because the ByteRange is itself part of the hashed bytes. Entfernen shares altEntfernen with
 * signing, so both recognise an own field in the same way. Exceptions thrown while the document is
 * edited are turned into error results.
 */
#include <openssl/err.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <ctime>

#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/signatur/der.h"
#include "internal/signatur/signatur.h"

namespace zelto::signatur {

namespace {

// Each constant is a complete DER element with tag and length, so it can be joined to its
// neighbours by plain string concatenation.
const std::string kOIDSignedData = der::OID("1.2.840.113549.1.7.2");
const std::string kOIDData = der::OID("1.2.840.113549.1.7.1");
const std::string kOIDContentType = der::OID("1.2.840.113549.1.9.3");
const std::string kOIDSigningTime = der::OID("1.2.840.113549.1.9.5");
const std::string kOIDMessageDigest = der::OID("1.2.840.113549.1.9.4");
const std::string kOIDSHA256 = der::OID("2.16.840.1.101.3.4.2.1");
const std::string kOIDECDSASHA256 = der::OID("1.2.840.10045.4.3.2");
const std::string kOIDRSA = der::OID("1.2.840.113549.1.1.1");

// qpdf writes this array with blanks inside the brackets; the digits are
// searched and the brackets around them taken as written.
constexpr std::string_view kByteRangeZahlen = "0 9999999999 9999999999 9999999999";

// Hashes a and b as one continuous message, so the bytes before and after the Contents need not be
// copied together first. The result is the 32 raw bytes, not hex.
std::string sha256(std::string_view a, std::string_view b = {}) {
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  EVP_DigestInit_ex(c, EVP_sha256(), nullptr);
  EVP_DigestUpdate(c, a.data(), a.size());
  EVP_DigestUpdate(c, b.data(), b.size());
  unsigned char h[32];
  unsigned int n = 0;
  EVP_DigestFinal_ex(c, h, &n);
  EVP_MD_CTX_free(c);
  return std::string(reinterpret_cast<char*>(h), n);
}

// An attribute: its type and a SET holding the DER of the one value.
std::string attr(const std::string& typ, const std::string& wert) {
  return der::Element(der::kSequence, typ + der::Element(der::kSet, wert));
}

// CMS wants UTCTime for the years 1950 to 2049 and GeneralizedTime outside them. 7 March 2025,
// 09:05:00 UTC becomes "250307090500Z"; the same moment in 2050 becomes "20500307090500Z". The
// trailing Z requires UTC, hence gmtime_r, which also keeps its result in a local buffer and so
// suits several threads.
std::string zeitDER(zeit::Zeitpunkt t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  int jahr = tm.tm_year + 1900;
  if (jahr >= 1950 && jahr <= 2049)
    return der::Element(der::kUTCTime, Format("%02d%02d%02d%02d%02d%02dZ", jahr % 100, tm.tm_mon + 1, tm.tm_mday,
                                              tm.tm_hour, tm.tm_min, tm.tm_sec));
  return der::Element(der::kGeneralizedTime,
                      Format("%04d%02d%02d%02d%02d%02dZ", jahr, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                             tm.tm_sec));
}

// Wraps OpenSSL's i2d functions: with a null pointer they allocate the output themselves, and the
// caller must release it with OPENSSL_free. A failure gives an empty string, which cmsErstellen
// tests for.
template <class F>
std::string i2d(F f, auto* obj) {
  unsigned char* p = nullptr;
  int n = f(obj, &p);
  if (n <= 0) return "";
  std::string s(reinterpret_cast<char*>(p), static_cast<size_t>(n));
  OPENSSL_free(p);
  return s;
}

}  // namespace

// The detached CMS SignedData over a digest, as DER of its ContentInfo.
Ergebnis<std::string> cmsErstellen(const std::string& digest, EVP_PKEY* schluessel, X509* zertifikat,
                                   zeit::Zeitpunkt zeit) {
  // These signed attributes, not the file, are what the key signs; the file enters only through
  // its digest in the messageDigest attribute. A verifier therefore has to compare that digest and
  // check the signature.
  std::string attribute = der::SetOf({attr(kOIDContentType, kOIDData), attr(kOIDSigningTime, zeitDER(zeit)),
                                      attr(kOIDMessageDigest, der::Element(der::kOctets, digest))});
  std::string algorithmus;
  int typ = EVP_PKEY_get_base_id(schluessel);
  // The identifier for ECDSA names the hash and has no parameters. For RSA the plain key algorithm
  // is named with an explicit NULL, and the hash follows from the digest algorithm beside it.
  if (typ == EVP_PKEY_EC) algorithmus = der::Element(der::kSequence, kOIDECDSASHA256);
  else if (typ == EVP_PKEY_RSA) algorithmus = der::Element(der::kSequence, kOIDRSA + der::Element(der::kNull, ""));
  else return Fehlschlag("Schlüsseltyp nicht unterstützt (RSA oder ECDSA)");

  // EVP_DigestSign hashes the attributes' SET with SHA-256 and signs the
  // hash: ECDSA as the DER SEQUENCE of r and s, RSA as PKCS#1 v1.5.
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  size_t n = 0;
  std::string signatur;
  // The first call, without a buffer, only reports the largest possible size.
  bool ok = EVP_DigestSignInit(c, nullptr, EVP_sha256(), nullptr, schluessel) == 1 &&
            EVP_DigestSign(c, nullptr, &n, reinterpret_cast<const unsigned char*>(attribute.data()),
                           attribute.size()) == 1;
  if (ok) {
    signatur.resize(n);
    ok = EVP_DigestSign(c, reinterpret_cast<unsigned char*>(signatur.data()), &n,
                        reinterpret_cast<const unsigned char*>(attribute.data()), attribute.size()) == 1;
    // An ECDSA signature may turn out shorter than the reported maximum, since r and s are
    // integers of varying length (at most 72 bytes in all for P-256). Without this cut, stray zero
    // bytes would end up inside the OCTET STRING.
    signatur.resize(n);
  }
  EVP_MD_CTX_free(c);
  if (!ok) {
    // OpenSSL keeps errors in a queue per thread; emptying it stops this failure from showing up
    // in a later, unrelated call.
    ERR_clear_error();
    return Fehlschlag("Signieren fehlgeschlagen");
  }

  // Issuer and serial number together tell a verifier which certificate belongs to the signer
  // info.
  std::string aussteller = i2d(i2d_X509_NAME, X509_get_issuer_name(zertifikat));
  std::string nummer = i2d(i2d_ASN1_INTEGER, X509_get0_serialNumber(zertifikat));
  std::string zertDER = DER(zertifikat);
  if (aussteller.empty() || nummer.empty() || zertDER.empty()) return Fehlschlag("Zertifikat nicht kodierbar");
  std::string sha = der::Element(der::kSequence, kOIDSHA256);
  // CMS signs the attributes under the SET tag but stores them under context tag 0. Reading the
  // element back yields its bare content, which can be wrapped again with the other tag while the
  // signed content stays the same.
  auto attrLesen = der::Lesen(attribute);
  if (!attrLesen) return Fehlschlag(attrLesen.error());

  std::string version = der::Element(der::kInteger, std::string(1, '\x01'));
  std::string signerInfo = der::Element(
      der::kSequence, version + der::Element(der::kSequence, aussteller + nummer) + sha +
                          der::Element(der::kKontext0, attrLesen->inhalt) + algorithmus +
                          der::Element(der::kOctets, signatur));
  // The content info holds only the type "data" and no content, which is what makes the signature
  // detached. The certificate travels along under context tag 0, so a check needs nothing but the
  // file.
  std::string signedData = der::Element(
      der::kSequence, version + der::Element(der::kSet, sha) + der::Element(der::kSequence, kOIDData) +
                          der::Element(der::kKontext0, zertDER) + der::Element(der::kSet, signerInfo));
  return der::Element(der::kSequence, kOIDSignedData + der::Element(der::kKontext0, signedData));
}

// Works in two steps: it sorts the form's fields into those to keep and those to drop, then takes
// the dropped objects off every page by their object number. No form, no field list or no own
// field counts as success and leaves the document untouched.
Ergebnis<> altEntfernen(QPDF& dok) {
  try {
    auto katalog = dok.getRoot();
    auto form = katalog.getKey("/AcroForm");
    if (!form.isDictionary()) return {};
    auto felder = form.getKey("/Fields");
    if (!felder.isArray()) return {};
    std::vector<QPDFObjectHandle> bleiben;
    std::vector<QPDFObjGen> weg;
    for (auto& f : felder.getArrayAsVector()) {
      bool eigen = false;
      if (f.isDictionary()) {
        auto t = f.getKey("/T");
        eigen = t.isString() && t.getStringValue() == kFeldname;
      }
      if (!eigen) {
        bleiben.push_back(f);
        continue;
      }
      if (f.isIndirect()) weg.push_back(f.getObjGen());
      else bleiben.push_back(f);  // a direct field cannot be told apart on the pages
    }
    if (weg.empty()) return {};
    // With no field left the whole form goes, including its other entries such as /DA.
    if (bleiben.empty()) katalog.removeKey("/AcroForm");
    else form.replaceKey("/Fields", QPDFObjectHandle::newArray(bleiben));
    auto istWeg = [&](QPDFObjectHandle& a) {
      if (!a.isIndirect()) return false;
      for (auto& og : weg)
        if (a.getObjGen() == og) return true;
      return false;
    };
    for (auto& seite : QPDFPageDocumentHelper(dok).getAllPages()) {
      auto d = seite.getObjectHandle();
      auto annots = d.getKey("/Annots");
      if (!annots.isArray()) continue;
      std::vector<QPDFObjectHandle> rest;
      for (auto& a : annots.getArrayAsVector())
        if (!istWeg(a)) rest.push_back(a);
      // Nothing was taken out, so the page keeps its original list, even one held by reference,
      // and is not rewritten.
      if (rest.size() == static_cast<size_t>(annots.getArrayNItems())) continue;
      if (rest.empty()) d.removeKey("/Annots");
      else d.replaceKey("/Annots", QPDFObjectHandle::newArray(rest));
    }
    return {};
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
}

Ergebnis<std::string> Signieren(std::string_view pdf, const Schluessel& schluessel, const Zertifikat& zertifikat,
                                const std::string& name, const std::string& grund, const std::string& ort,
                                zeit::Zeitpunkt zeit) {
  if (!schluessel || !zertifikat) return Fehlschlag("kein Signaturschlüssel");
  // The epoch serves as "not given", so it cannot itself be a signing time. Fixing the time once
  // makes /M and the CMS attribute name the same moment.
  if (zeit == zeit::Zeitpunkt{}) zeit = zeit::Jetzt();
  auto dok = pdfwerk::Lesen(pdf);
  if (!dok) return Fehlschlag(Fehlerf("PDF lesen: %w", dok.error()));
  std::string geschrieben;
  try {
    QPDF& d = **dok;
    if (d.isEncrypted()) return Fehlschlag("verschlüsselte PDFs werden nicht signiert");
    auto seiten = QPDFPageDocumentHelper(d).getAllPages();
    // Has to run before the new field is added, as it would otherwise remove that one too.
    if (auto a = altEntfernen(d); !a) return Fehlschlag(a.error());

    auto sig = QPDFObjectHandle::newDictionary();
    sig.replaceKey("/Type", QPDFObjectHandle::newName("/Sig"));
    sig.replaceKey("/Filter", QPDFObjectHandle::newName("/Adobe.PPKLite"));
    sig.replaceKey("/SubFilter", QPDFObjectHandle::newName("/adbe.pkcs7.detached"));
    // Ten digits leave room for offsets up to 9999999999; the real numbers are padded to the same
    // width later.
    sig.replaceKey("/ByteRange", QPDFObjectHandle::parse("[0 9999999999 9999999999 9999999999]"));
    // 12288 zero bytes, which have to appear in the written file as 24576 hex digits; the search
    // below relies on exactly that form.
    sig.replaceKey("/Contents", QPDFObjectHandle::newString(std::string(kPlatzhalterZiffern / 2, '\0')));
    sig.replaceKey("/M", QPDFObjectHandle::newString(pdfwerk::PDFDatum(zeit)));
    // Always UTF-16BE with byte-order mark; qpdf escapes the literal string.
    if (!name.empty()) sig.replaceKey("/Name", QPDFObjectHandle::newString(pdfwerk::UTF16BE(name)));
    if (!grund.empty()) sig.replaceKey("/Reason", QPDFObjectHandle::newString(pdfwerk::UTF16BE(grund)));
    if (!ort.empty()) sig.replaceKey("/Location", QPDFObjectHandle::newString(pdfwerk::UTF16BE(ort)));
    sig = d.makeIndirectObject(sig);

    // An empty page list is caught here (the page tree was read above).
    seiten = QPDFPageDocumentHelper(d).getAllPages();
    if (seiten.empty()) return Fehlschlag(Fehlerf("Seite 1: %v", "keine Seite"));
    auto seite = seiten[0].getObjectHandle();

    auto feld = QPDFObjectHandle::newDictionary();
    feld.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    feld.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    feld.replaceKey("/FT", QPDFObjectHandle::newName("/Sig"));
    // An empty rectangle makes the widget invisible. The flags 132 are Print (4) and Locked (128).
    feld.replaceKey("/Rect", QPDFObjectHandle::parse("[0 0 0 0]"));
    feld.replaceKey("/F", QPDFObjectHandle::newInteger(132));
    feld.replaceKey("/T", QPDFObjectHandle::newString(std::string(kFeldname)));
    feld.replaceKey("/V", sig);
    feld.replaceKey("/P", seite);
    feld = d.makeIndirectObject(feld);

    auto annots = seite.getKey("/Annots");
    if (annots.isNull()) {
      seite.replaceKey("/Annots", QPDFObjectHandle::newArray({feld}));
    } else if (annots.isArray() && !annots.isIndirect()) {
      annots.appendItem(feld);
    } else if (annots.isArray()) {
      auto liste = annots.getArrayAsVector();
      liste.push_back(feld);
      // A list held by reference may be shared with other pages; appending to it would put the
      // widget on those as well, so this page gets its own copy.
      seite.replaceKey("/Annots", QPDFObjectHandle::newArray(liste));
    } else {
      return Fehlschlag("Anmerkungen der Seite 1 unlesbar");
    }

    auto katalog = d.getRoot();
    auto formEintrag = katalog.getKey("/AcroForm");
    // An existing form is changed in place and keeps its other entries.
    auto form = formEintrag.isDictionary() ? formEintrag : QPDFObjectHandle::newDictionary();
    std::vector<QPDFObjectHandle> felder;
    if (auto f = form.getKey("/Fields"); f.isArray()) felder = f.getArrayAsVector();
    felder.push_back(feld);
    form.replaceKey("/Fields", QPDFObjectHandle::newArray(felder));
    // The two bits say that signatures exist and that the file should only be changed by
    // appending.
    form.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
    // A reference that resolves to no dictionary is a broken form: the new
    // one takes its place, so that the field is never on the page alone.
    if (!formEintrag.isIndirect() || !formEintrag.isDictionary()) katalog.replaceKey("/AcroForm", form);

    auto w = pdfwerk::Schreiben(d, {.ohneObjektstroeme = true});
    if (!w) return Fehlschlag(Fehlerf("PDF schreiben: %w", w.error()));
    geschrieben = std::move(*w);
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }

  std::string platzhalter = "<" + std::string(kPlatzhalterZiffern, '0') + ">";
  size_t o = geschrieben.find(platzhalter);
  // A second match would leave open which string belongs to the signature, and filling the wrong
  // one would damage the file.
  if (o == std::string::npos || geschrieben.find(platzhalter, o + 1) != std::string::npos)
    return Fehlschlag("Platzhalter der Signatur nicht eindeutig gefunden");
  // o is the offset of the opening bracket and s the first byte after the closing one; both
  // brackets lie outside the hashed ranges.
  size_t s = o + platzhalter.size();

  size_t z = geschrieben.find(kByteRangeZahlen);
  size_t auf = z == std::string::npos ? z : geschrieben.rfind('[', z);
  size_t zu = z == std::string::npos ? z : geschrieben.find(']', z);
  // Only white space may stand between the brackets and the digits; otherwise the match is not the
  // array written above.
  if (z == std::string::npos || auf == std::string::npos || zu == std::string::npos ||
      geschrieben.find_first_not_of(" \t\r\n", auf + 1) != z ||
      geschrieben.find_first_not_of(" \t\r\n", z + kByteRangeZahlen.size()) != zu)
    return Fehlschlag("Platzhalter ByteRange nicht gefunden");
  // The replacement must be exactly as wide as the original, or all offsets behind it would shift.
  // With 100000 bytes and o = 40000, s is 64578 and the rest 35422; "[0 40000 64578 35422" takes
  // 20 characters, and in an array 38 wide 17 blanks and the bracket follow.
  size_t breite = zu - auf + 1;
  std::string br = Format("[0 %d %d %d", o, s, geschrieben.size() - s);
  if (br.size() > breite - 1) return Fehlschlag("ByteRange passt nicht in den Platzhalter");
  br += std::string(breite - 1 - br.size(), ' ') + "]";
  geschrieben.replace(auf, breite, br);

  // Taken only now that the ByteRange has its final text. The gap from o to s is left out, which
  // allows the Contents to be filled in afterwards without changing the digest.
  std::string digest = sha256(std::string_view(geschrieben).substr(0, o), std::string_view(geschrieben).substr(s));
  auto cms = cmsErstellen(digest, schluessel.get(), zertifikat.get(), zeit);
  if (!cms) return Fehlschlag(cms.error());
  static const char* ziffern = "0123456789ABCDEF";
  if (cms->size() * 2 > kPlatzhalterZiffern) return Fehlschlag("Signatur größer als der Platzhalter");
  // Each byte becomes two digits, so 0x30 at i = 0 puts '3' at o + 1 and '0' at o + 2. Digits
  // behind the DER stay '0' as padding, and the file keeps its length.
  for (size_t i = 0; i < cms->size(); ++i) {
    auto b = static_cast<uint8_t>((*cms)[i]);
    geschrieben[o + 1 + 2 * i] = ziffern[b >> 4];
    geschrieben[o + 2 + 2 * i] = ziffern[b & 15];
  }
  return geschrieben;
}

Ergebnis<std::string> Entfernen(std::string_view pdf) {
  // A plain byte search spares files without the name from being parsed. It finds the field only
  // where the name stands uncompressed, as in the files Signieren writes.
  if (pdf.find(kFeldname) == std::string_view::npos) return std::string(pdf);
  auto dok = pdfwerk::Lesen(pdf);
  if (!dok) return Fehlschlag(dok.error());
  if (auto a = altEntfernen(**dok); !a) return Fehlschlag(a.error());
  // The document is written anew, so the result is not byte for byte the file that was once
  // signed.
  return pdfwerk::Schreiben(**dok);
}

}  // namespace zelto::signatur
