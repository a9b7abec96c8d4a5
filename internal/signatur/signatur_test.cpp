/*
 * Exercises signing, checking and removal end to end on small PDFs built in memory. The helpers
 * share one lazily created key and certificate and one cached hybrid invoice; signiert produces a
 * file, eigeneFelder reads its own signature fields back through qpdf, and pruefe feeds their
 * ByteRange and Contents to the checker. Some tests then alter the bytes, the ranges or the CMS to
 * pin down which outcome is an error and which is merely "not valid". The last test hands files to
 * command-line tools and is skipped when one of them is not installed.
 */
#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/signatur/der.h"
#include "internal/signatur/signatur.h"

namespace zelto::signatur {
namespace {

using pdfwerk::test::EineSeite;

// Binary mode keeps the invoice's bytes as they are on disk. A file that cannot be opened gives an
// empty string, not a failure here.
std::string xml() {
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// Made on first use and kept for the whole run, so all tests that call it see the same key and
// fingerprint. The name carries parentheses, a backslash and an umlaut to send characters that PDF
// strings and RFC 2253 texts escape through the certificate.
const Material& material() {
  static Material m = *ZertifikatErzeugen("Muster (GmbH) \\ Köln", 5, zeit::Jetzt());
  return m;
}

// Built once, then returned as a copy, so a test may change its bytes without affecting the
// others.
std::string hybrid() {
  static std::string h = [] {
    auto e = pdfa::Einrichten(EineSeite({}), xml(), "EN 16931", "Rechnung RE-1");
    return e.pdf;
  }();
  return h;
}

// The name given here, "Muster GmbH", differs from the certificate's common name; a check that
// reports the latter therefore shows that the signer is read from the certificate and not from the
// PDF. A failure is recorded and yields an empty string, so the calling test runs on.
std::string signiert(std::string_view pdf, const std::string& grund = "Rechnung ausgestellt") {
  auto s = Signieren(pdf, material().schluessel, material().zertifikat, "Muster GmbH", grund, "Köln");
  EXPECT_TRUE(s) << s.error().Text();
  return s ? *s : "";
}

// v is a handle into the QPDF that eigeneFelder gave out and is usable only while that document
// lives; br and contents are copies.
struct Feld {
  std::vector<int64_t> br;
  std::string contents;
  QPDFObjectHandle v;
};

// Every own signature field of a file with its ByteRange and Contents.
std::vector<Feld> eigeneFelder(const std::string& pdf, std::unique_ptr<QPDF>& dok) {
  // The caller owns the document so that the handles in the result stay usable. Passing the same
  // pointer again destroys the previous document and with it the use of earlier handles.
  dok = std::move(*pdfwerk::Lesen(pdf));
  std::vector<Feld> felder;
  auto form = dok->getRoot().getKey("/AcroForm");
  if (!form.isDictionary()) return felder;
  for (auto& f : form.getKey("/Fields").getArrayAsVector()) {
    if (!f.getKey("/T").isString() || f.getKey("/T").getStringValue() != kFeldname) continue;
    Feld x;
    x.v = f.getKey("/V");
    for (auto& z : x.v.getKey("/ByteRange").getArrayAsVector()) x.br.push_back(z.getIntValue());
    x.contents = x.v.getKey("/Contents").getStringValue();
    felder.push_back(x);
  }
  return felder;
}

// Checks a file that must hold exactly one own field. The Contents come from qpdf already decoded
// from hex, with the zero padding behind the DER still attached.
PruefErgebnis pruefe(const std::string& pdf) {
  std::unique_ptr<QPDF> d;
  auto f = eigeneFelder(pdf, d);
  EXPECT_EQ(f.size(), 1u);
  if (f.empty()) return {};
  return Pruefen(pdf, f[0].br, f[0].contents);
}

// Lengths up to 127 take one octet; above that the first octet is 0x80 plus the count of length
// octets, so 128 becomes 81 80 and 0x1234 becomes 82 12 34. In the OID the first two arcs share an
// octet, 40 * 1 + 2 = 0x2a, and larger arcs are split into groups of seven bits: 840 = 6 * 128 +
// 72 gives 86 48.
TEST(Signatur, Laenge) {
  EXPECT_EQ(laenge(5), std::string("\x05"));
  EXPECT_EQ(laenge(127), std::string("\x7f"));
  EXPECT_EQ(laenge(128), std::string("\x81\x80"));
  EXPECT_EQ(laenge(0x1234), std::string("\x82\x12\x34"));
  EXPECT_EQ(der::OID("1.2.840.113549.1.7.2"), std::string("\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02", 11));
}

TEST(Signatur, ZertifikatNachProfil) {
  auto z = material().zertifikat.get();
  auto d = DetailsAus(z);
  EXPECT_EQ(d.Unterzeichner, "Muster (GmbH) \\ Köln");
  EXPECT_EQ(d.Organisation, "Muster (GmbH) \\ Köln");
  EXPECT_TRUE(d.SelbstAusgestellt);
  EXPECT_EQ(d.Algorithmus, "ECDSA / SHA-256");
  EXPECT_EQ(d.Fingerabdruck.size(), 64u);
  auto ab = GueltigAb(z), bis = GueltigBis(z);
  // The start of validity lies one hour back; the 60 seconds of slack cover the time since the
  // shared certificate was made and the whole seconds of its time fields.
  EXPECT_NEAR(std::chrono::duration<double>(zeit::Jetzt() - ab).count(), 3600, 60);
  EXPECT_GT(bis - ab, std::chrono::hours(24 * 365 * 5 - 48));
  auto pk = PKCS8(material().schluessel.get());
  ASSERT_TRUE(pk);
  auto k = PKCS8Lesen(*pk);
  ASSERT_TRUE(k);
  // The key that went through PKCS#8 and back must still match the public key in the certificate;
  // EVP_PKEY_eq returns 1 only for equal keys.
  EXPECT_EQ(EVP_PKEY_eq(k->get(), X509_get0_pubkey(z)), 1);
}

TEST(Signatur, SignierenUndPruefen) {
  std::string s = signiert(hybrid(), "Grund (mit) \\ Klammern");
  std::unique_ptr<QPDF> d;
  auto f = eigeneFelder(s, d);
  ASSERT_EQ(f.size(), 1u);
  // The ranges must start at the first byte, end at the last one and leave out just the Contents
  // string: 24576 digits plus the two angle brackets, 24578 bytes.
  EXPECT_EQ(f[0].br[0], 0);
  EXPECT_EQ(f[0].br[2] + f[0].br[3], static_cast<int64_t>(s.size()));
  EXPECT_EQ(f[0].br[2] - f[0].br[1], static_cast<int64_t>(kPlatzhalterZiffern + 2));
  EXPECT_EQ(pdfwerk::TextLesen(f[0].v.getKey("/Reason")), "Grund (mit) \\ Klammern");
  EXPECT_EQ(pdfwerk::TextLesen(f[0].v.getKey("/Location")), "Köln");
  EXPECT_EQ(f[0].v.getKey("/SubFilter").getName(), "/adbe.pkcs7.detached");
  auto page = QPDFPageDocumentHelper(*d).getAllPages()[0].getObjectHandle();
  EXPECT_EQ(page.getKey("/Annots").getArrayNItems(), 1);
  EXPECT_EQ(d->getRoot().getKey("/AcroForm").getKey("/SigFlags").getIntValue(), 3);

  auto p = pruefe(s);
  EXPECT_FALSE(p.fehler) << p.fehler->Text();
  EXPECT_TRUE(p.gueltig);
  EXPECT_EQ(p.details.Unterzeichner, "Muster (GmbH) \\ Köln");
  EXPECT_TRUE(p.details.SelbstAusgestellt);

  // One changed byte inside the covered ranges: not valid, no error, details kept.
  std::string geaendert = s;
  // The ByteRange and the CMS still come from the unchanged file, so the signature over the
  // attributes holds and only the digest of the file differs.
  geaendert[100] ^= 1;
  auto q = Pruefen(geaendert, f[0].br, f[0].contents);
  EXPECT_FALSE(q.fehler);
  EXPECT_FALSE(q.gueltig);
  EXPECT_EQ(q.details.Fingerabdruck, p.details.Fingerabdruck);

  // Bytes appended behind the range leave the signature itself valid.
  auto r = Pruefen(s + "\n% angefuegt\n", f[0].br, f[0].contents);
  EXPECT_TRUE(r.gueltig);

  pdfwerk::test::HybridAusgeben("signiert", s, xml());
}

TEST(Signatur, ZweimalSignierenEinFeld) {
  // The second signing has to drop the first field before adding its own; otherwise the form and
  // the page would each list two.
  std::string s = signiert(signiert(hybrid()));
  std::unique_ptr<QPDF> d;
  ASSERT_EQ(eigeneFelder(s, d).size(), 1u);
  auto page = QPDFPageDocumentHelper(*d).getAllPages()[0].getObjectHandle();
  EXPECT_EQ(page.getKey("/Annots").getArrayNItems(), 1);
  EXPECT_TRUE(pruefe(s).gueltig);
}

TEST(Signatur, FremdeFelderBleiben) {
  // The first entry of .weitere becomes object 5: a text field that is at once a form field and a
  // widget on the page, and that has to survive both signing and removal.
  std::string pdf = EineSeite({.seitenZusatz = "/Annots [5 0 R]",
                               .katalogZusatz = "/AcroForm << /Fields [5 0 R] >>",
                               .weitere = {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /Rect [0 0 10 10] /P 3 0 R >>"}});
  std::string s = signiert(pdf);
  std::unique_ptr<QPDF> d;
  eigeneFelder(s, d);
  EXPECT_EQ(d->getRoot().getKey("/AcroForm").getKey("/Fields").getArrayNItems(), 2);
  auto e = Entfernen(s);
  ASSERT_TRUE(e);
  eigeneFelder(*e, d);
  EXPECT_EQ(d->getRoot().getKey("/AcroForm").getKey("/Fields").getArrayNItems(), 1);
  auto page = QPDFPageDocumentHelper(*d).getAllPages()[0].getObjectHandle();
  EXPECT_EQ(page.getKey("/Annots").getArrayNItems(), 1);
}

TEST(Signatur, Entfernen) {
  std::string ohne = hybrid();
  auto e = Entfernen(ohne);
  ASSERT_TRUE(e);
  // The field name does not occur in the unsigned file, so it must come back without having been
  // parsed and written again.
  EXPECT_EQ(*e, ohne);  // the very same bytes

  auto weg = Entfernen(signiert(ohne));
  ASSERT_TRUE(weg);
  std::unique_ptr<QPDF> d;
  EXPECT_TRUE(eigeneFelder(*weg, d).empty());
  // The signature was the only field and the only annotation, so both entries must disappear and
  // not stay behind as empty arrays.
  EXPECT_FALSE(d->getRoot().hasKey("/AcroForm"));
  auto page = QPDFPageDocumentHelper(*d).getAllPages()[0].getObjectHandle();
  EXPECT_FALSE(page.hasKey("/Annots"));
}

TEST(Signatur, Fehlerfaelle) {
  EXPECT_EQ(Signieren(hybrid(), nullptr, material().zertifikat, "", "", "").error().Text(), "kein Signaturschlüssel");
  EXPECT_TRUE(Signieren("kein pdf", material().schluessel, material().zertifikat, "", "", "")
                  .error()
                  .Text()
                  .starts_with("PDF lesen: "));
  std::string s = signiert(hybrid());
  std::unique_ptr<QPDF> d;
  auto f = eigeneFelder(s, d);
  int64_t n = static_cast<int64_t>(s.size());
  struct Fall {
    std::vector<int64_t> br;
    std::string text;
  };
  // In turn: a range not starting at 0, an end one byte past the file, three numbers in place of
  // four, and a negative length. The sum of the last case, n - 5, still lies within the file, and
  // it is expected to fail with a different message.
  for (const auto& fall : std::vector<Fall>{
           {{1, f[0].br[1], f[0].br[2], f[0].br[3]}, "ByteRange ungültig"},
           {{0, f[0].br[1], f[0].br[2], f[0].br[3] + 1}, "ByteRange ungültig"},
           {{0, f[0].br[1], f[0].br[2]}, "ByteRange ungültig"},
           {{0, 10, n, -5}, "Signaturdaten fehlerhaft: "}}) {
    auto p = Pruefen(s, fall.br, f[0].contents);
    ASSERT_TRUE(p.fehler);
    EXPECT_TRUE(p.fehler->Text().starts_with(fall.text)) << p.fehler->Text();
    EXPECT_FALSE(p.gueltig);
  }
  // A SEQUENCE that announces three content bytes but carries two, so the DER ends too early.
  auto p = Pruefen(s, f[0].br, "\x30\x03\x02\x01");
  EXPECT_TRUE(p.fehler->Text().starts_with("Signaturdaten unlesbar: ")) << p.fehler->Text();
}

// Annotations and form held by reference: the page gets a direct list with
// the widget, the referenced form is changed in place.
TEST(Signatur, VerweiseAufAnmerkungenUndFormular) {
  // Objects 5, 6 and 7 are the annotation list, a link and the form, in the order of .weitere.
  std::string pdf = EineSeite({.seitenZusatz = "/Annots 5 0 R",
                               .katalogZusatz = "/AcroForm 7 0 R",
                               .weitere = {"[6 0 R]", "<< /Type /Annot /Subtype /Link /Rect [1 1 2 2] >>",
                                           "<< /Fields [] /DA (/Helv 0 Tf 0 g) >>"}});
  std::string s = signiert(pdf);
  std::unique_ptr<QPDF> d;
  ASSERT_EQ(eigeneFelder(s, d).size(), 1u);
  auto page = QPDFPageDocumentHelper(*d).getAllPages()[0].getObjectHandle();
  EXPECT_FALSE(page.getKey("/Annots").isIndirect());
  EXPECT_EQ(page.getKey("/Annots").getArrayNItems(), 2);
  auto form = d->getRoot().getKey("/AcroForm");
  EXPECT_TRUE(form.isIndirect());
  EXPECT_EQ(form.getKey("/DA").getStringValue(), "/Helv 0 Tf 0 g");
  EXPECT_TRUE(pruefe(s).gueltig);
  // A number is neither a missing list nor an array, so signing must refuse the page and not
  // overwrite the entry.
  EXPECT_EQ(Signieren(EineSeite({.seitenZusatz = "/Annots 12"}), material().schluessel, material().zertifikat, "",
                      "", "")
                .error()
                .Text(),
            "Anmerkungen der Seite 1 unlesbar");
}

// An RSA certificate signs and checks as well; another digest algorithm in
// the signer info is refused with the certificate still described.
TEST(Signatur, RSAUndAndererDigest) {
  Schluessel k(EVP_RSA_gen(2048), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), X509_free);
  // The stored value 2 stands for X.509 version 3, as counting starts at 0.
  X509_set_version(x.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 7);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x.get()), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("RSA Test"), -1, -1, 0);
  X509_set_issuer_name(x.get(), X509_get_subject_name(x.get()));
  X509_gmtime_adj(X509_getm_notBefore(x.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 3600);
  X509_set_pubkey(x.get(), k.get());
  // Signing comes last because the signature covers the fields set above; a later change to one of
  // them would invalidate it.
  ASSERT_GT(X509_sign(x.get(), k.get(), EVP_sha256()), 0);
  Zertifikat z = *ZertifikatLesen(DER(x.get()));
  auto s = Signieren(EineSeite({}), k, z, "", "", "");
  ASSERT_TRUE(s) << s.error().Text();
  std::unique_ptr<QPDF> d;
  auto f = eigeneFelder(*s, d);
  auto p = Pruefen(*s, f[0].br, f[0].contents);
  EXPECT_TRUE(p.gueltig);
  EXPECT_EQ(p.details.Algorithmus, "RSA / SHA-256");

  // SHA-512 in place of SHA-256 (same length), in the signer info only.
  std::string c = f[0].contents;
  std::string sha256(der::OID("2.16.840.1.101.3.4.2.1")), sha512(der::OID("2.16.840.1.101.3.4.2.3"));
  // The first hit is the digest algorithm list at the head of SignedData, the second the signer
  // info's own entry. Equal OID lengths matter: the enclosing DER lengths stay correct, so the
  // check gets as far as the algorithm.
  size_t erst = c.find(sha256);
  size_t zweit = c.find(sha256, erst + 1);
  ASSERT_NE(zweit, std::string::npos);
  c.replace(zweit, sha512.size(), sha512);
  auto q = Pruefen(*s, f[0].br, c);
  ASSERT_TRUE(q.fehler);
  EXPECT_EQ(q.fehler->Text(), "nur SHA-256 wird geprüft");
  EXPECT_EQ(q.details.Unterzeichner, "RSA Test");
}

// A DER signature may end in a zero byte of its own; the check reads the
// DER by its length, so such a file is valid too. Signs until one does and
// checks a thousand signatures on the way.
TEST(Signatur, NullAmEndeUndTausendInFolge) {
  std::string pdf = EineSeite({});
  std::string s = signiert(pdf);
  std::unique_ptr<QPDF> d;
  auto f = eigeneFelder(s, d);
  size_t o = static_cast<size_t>(f[0].br[1]);
  std::string vorn = s.substr(0, o + 1);
  bool nullGesehen = false;
  // Runs at least 1000 rounds and goes on until a trailing zero byte was seen. That happens in
  // roughly one of 256 signatures, so the cap of 5000 only stops a loop that would otherwise not
  // end.
  for (int i = 0; i < 1000 || !nullGesehen; ++i) {
    ASSERT_LT(i, 5000);
    // ECDSA draws a new random value for each signature, so the same PDF and key give different
    // final bytes every round.
    auto neu = Signieren(pdf, material().schluessel, material().zertifikat, "", "", "");
    ASSERT_TRUE(neu);
    auto ff = eigeneFelder(*neu, d);
    auto ci = der::Lesen(ff[0].contents);
    ASSERT_TRUE(ci);
    // The Contents are padded with zeros, so the test has to look at the last byte of the DER
    // element itself, not of the whole string.
    if (ci->ganz.back() == '\0') nullGesehen = true;
    auto p = Pruefen(*neu, ff[0].br, ff[0].contents);
    ASSERT_TRUE(p.gueltig) << i << (p.fehler ? p.fehler->Text() : "");
  }
}

}  // namespace
}  // namespace zelto::signatur

namespace zelto::signatur {
namespace {

// The outside tools judge a signed hybrid: poppler's pdfsig, openssl's CMS
// verification of the ranges cut out here, the certificate's profile, qpdf.
TEST(Signatur, Fremdpruefung) {
  for (const char* w : {"pdfsig", "openssl", "qpdf", "pdfinfo", "xmllint"})
    if (std::system((std::string("command -v ") + w + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << w << " fehlt (scripts/einrichten.sh)";
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto ordner = std::filesystem::temp_directory_path() / ("signatur_fremd_" + std::to_string(getpid()));
  std::filesystem::create_directories(ordner);
  auto schreiben = [&](const char* name, std::string_view inhalt) {
    std::ofstream aus(ordner / name, std::ios::binary);
    aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
  };
  std::string s = signiert(hybrid());
  std::string g = s;
  g[200] ^= 1;
  schreiben("signiert.pdf", s);
  schreiben("geaendert.pdf", g);
  schreiben("zertifikat.cer", DER(material().zertifikat.get()));
  std::string befehl = "bash " + std::string(ZELTO_QUELLE) + "/internal/signatur/fremdpruefung.sh " + ordner.string();
  int rc = std::system(befehl.c_str());
  // The directory goes away before the result is judged, so a failed run leaves nothing behind
  // unless ZELTO_BEHALTEN is set.
  if (!std::getenv("ZELTO_BEHALTEN")) std::filesystem::remove_all(ordner);
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace zelto::signatur
