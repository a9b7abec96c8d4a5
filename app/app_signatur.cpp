// Signatures on the application side: the signing certificate and its key
// (creation, state, export), the signing function that the case service
// calls for every signed output, and the signature light of archived files
// from a process-wide cache.
#include <openssl/evp.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/geheim/geheim.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/signatur/signatur.h"
#include "app/signaturen.h"

namespace zelto::app {

namespace {

const char* kKeinZertifikat =
    "Es ist noch kein Signaturzertifikat erzeugt (Einstellungen → Dokumente → Digitale Signatur).";
// The certificate lies in the settings database and the key in the secret store, so restored data
// can bring the first without the second.
const char* kSchluesselFehlt =
    "Der private Signaturschlüssel fehlt auf diesem PC (z. B. nach Wiederherstellung auf einem anderen Rechner). "
    "Bitte unter Einstellungen → Dokumente ein neues Zertifikat erzeugen oder die Signatur ausschalten.";

// Two digits per byte, high half first: the byte 0x3F gives "3f", or "3F" with gross. The loop
// variable is unsigned so that bytes from 0x80 up do not become negative indexes.
std::string hex(std::string_view bytes, bool gross) {
  const char* z = gross ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += z[b >> 4];
    s += z[b & 15];
  }
  return s;
}

// Returns the 32 raw digest bytes, not text; callers that compare or print it pass it through hex
// first.
std::string sha256(std::string_view daten) {
  unsigned char h[32];
  unsigned int n = 0;
  EVP_Digest(daten.data(), daten.size(), h, &n, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(h), n);
}

std::string base64(std::string_view daten) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // appends. Five bytes give 4 * 2 + 1 = 9, of which 8 are text; the resize below cuts the NUL
  // off.
  std::string aus(4 * ((daten.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(aus.data()),
                          reinterpret_cast<const unsigned char*>(daten.data()), static_cast<int>(daten.size()));
  aus.resize(static_cast<size_t>(n));
  return aus;
}

// Reverses base64. The fill is subtracted by hand: "QQ==" decodes to n = 3 with two fill
// characters, which leaves one byte.
Ergebnis<std::string> base64Lesen(std::string_view text) {
  std::string aus(3 * (text.size() / 4) + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(aus.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || text.size() % 4 != 0) return Fehlschlag("Base64-Text unlesbar");
  // EVP_DecodeBlock counts the "=" fill as zero bytes.
  size_t fuell = 0;
  if (!text.empty() && text.back() == '=') ++fuell;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++fuell;
  aus.resize(static_cast<size_t>(n) - fuell);
  return aus;
}

// The DER of the first "CERTIFICATE" block; nullopt when there is none.
std::optional<std::string> pemBlock(const std::string& pem) {
  // The BIO reads straight from the string's memory without copying it, so pem must outlive b.
  BIO* b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  char* name = nullptr;
  char* kopf = nullptr;
  unsigned char* daten = nullptr;
  long n = 0;
  std::optional<std::string> der;
  // Blocks of other types before it are passed over.
  while (PEM_read_bio(b, &name, &kopf, &daten, &n) == 1) {
    // PEM_read_bio allocates the three buffers anew for each block. They are copied and freed
    // before the type is tested, so that the break below leaks nothing.
    std::string typ = name;
    std::string inhalt(reinterpret_cast<char*>(daten), static_cast<size_t>(n));
    OPENSSL_free(name);
    OPENSSL_free(kopf);
    OPENSSL_free(daten);
    if (typ == "CERTIFICATE") {
      der = inhalt;
      break;
    }
  }
  // Reading past the last block leaves a "no start line" entry in the thread's OpenSSL error
  // queue; left there, it could be taken for the failure of a later call.
  ERR_clear_error();
  BIO_free(b);
  return der;
}

std::string pem(X509* z) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, z);
  char* p = nullptr;
  // p points into the BIO's own buffer, so the text has to be copied before BIO_free.
  long n = BIO_get_mem_data(b, &p);
  std::string s(p, static_cast<size_t>(n));
  BIO_free(b);
  return s;
}

// Puts a space between groups of four: "A1B2C3D4" becomes "A1B2 C3D4". A length that is no
// multiple of four leaves a shorter last group.
std::string gruppiert(const std::string& f) {
  std::string s;
  for (size_t i = 0; i < f.size(); i += 4) {
    if (i) s += ' ';
    s += f.substr(i, 4);
  }
  return s;
}

std::string getrimmt(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The signature light of each archived file by its SHA-256: archived files
// never change, so an entry stays right for the life of the process, across
// tenants and database exchanges.
struct AmpelCache {
  // Guards lichter. It is held for the lookup and for the insert, not while a file is read and
  // checked.
  std::mutex mu;
  std::map<std::string, Json> lichter;
};
AmpelCache& ampelCache() {
  // A function-local static is built on first use, and C++ guarantees that this happens once even
  // when several threads arrive together.
  static AmpelCache c;
  return c;
}

}  // namespace

namespace signaturen {

// Derives the key's name from the data folder, so each folder finds its own key again without
// storing anything else. Lower-casing makes spellings that differ in letter case agree. The 12 hex
// digits are the first 6 bytes of the hash; changing this derivation would leave keys already
// stored under names that are no longer looked up.
std::string Geheimname(const std::string& datenordner) {
  std::string klein = datenordner;
  for (char& c : klein) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "signatur-" + hex(sha256(klein), false).substr(0, 12);
}

std::string Fingerabdruck(X509* z) { return gruppiert(signatur::Fingerabdruck(z)); }

// Loads the certificate first and the key second, and stops at the first failure with fehler set.
// The caller can tell the cases apart: no zertifikat means there is none to use, zertifikat
// together with fehler means the key is the problem. schluessel is set on full success alone.
Material MaterialLesen(const einstellung::Dienst& e, const std::string& geheimname) {
  Material m;
  auto rec = e.SignaturLaden();
  if (!rec) {
    m.fehler = rec.error();
    return m;
  }
  auto der = pemBlock(rec->PEM);
  if (!der) {
    m.fehler = Fehler(kKeinZertifikat);
    return m;
  }
  auto z = signatur::ZertifikatLesen(*der);
  if (!z) {
    m.fehler = z.error();
    return m;
  }
  // Set before the key is read, because SignaturStand still shows the certificate's data when the
  // key is missing.
  m.zertifikat = *z;
  auto text = geheim::Lesen(geheimname);
  if (!text) {
    m.fehler = Fehler(kSchluesselFehlt);
    return m;
  }
  // The secret is the Base64 text of the PKCS#8 bytes, as SignaturZertifikatErzeugen stores it.
  auto roh = base64Lesen(*text);
  if (!roh) {
    m.fehler = roh.error();
    return m;
  }
  auto k = signatur::PKCS8Lesen(*roh);
  if (!k) {
    m.fehler = k.error();
    return m;
  }
  int typ = EVP_PKEY_get_base_id(k->get());
  if (typ != EVP_PKEY_EC && typ != EVP_PKEY_RSA) {
    m.fehler = Fehler("Signaturschlüssel nicht verwendbar");
    return m;
  }
  m.schluessel = *k;
  return m;
}

// The returned function shares ownership of the settings service, so it may outlive its creator.
// Settings, certificate and key are read anew on each call: a new certificate or a switched-off
// signature takes effect with the next output.
vorgang::SignierFunktion Signierer(std::shared_ptr<const einstellung::Dienst> e, std::string geheimname,
                                   zeit::Uhr uhr) {
  return [e, geheimname, uhr](std::string_view pdf) -> Ergebnis<vorgang::Signiert> {
    auto ausgabe = e->AusgabeLaden();
    if (!ausgabe) return Fehlschlag(ausgabe.error());
    // Signing switched off is a success with a default Signiert, and the secret store is not
    // touched.
    if (!ausgabe->Signieren) return vorgang::Signiert{};
    auto m = MaterialLesen(*e, geheimname);
    if (m.fehler) return Fehlschlag(*m.fehler);
    // One reading of the clock serves both the expiry check and the signing time. An empty uhr
    // falls back to the system time.
    zeit::Zeitpunkt jetzt = uhr ? uhr() : zeit::Jetzt();
    if (jetzt > signatur::GueltigBis(m.zertifikat.get()))
      return Fehlschlag("Das Signaturzertifikat ist abgelaufen. Bitte unter Einstellungen → Dokumente ein neues erzeugen.");
    std::string cn = signatur::CommonName(X509_get_subject_name(m.zertifikat.get()));
    einstellung::Firma firma;
    // A failed load is tolerated here: the signer's name then falls back to the certificate's
    // common name and the place stays empty.
    if (auto f = e->FirmaLaden()) firma = *f;
    std::string name = firma.Name.empty() ? cn : firma.Name;
    std::string grund = ausgabe->SignaturGrund.empty() ? "Rechnung ausgestellt mit Zelto" : ausgabe->SignaturGrund;
    auto s = signatur::Signieren(pdf, m.schluessel, m.zertifikat, name, grund, firma.Ort, jetzt);
    if (!s) return Fehlschlag(s.error());
    vorgang::Signiert aus;
    aus.PDF = std::move(*s);
    // The details name the certificate's holder, which can differ from the company name put into
    // the signature once the company has been renamed.
    aus.Details = JsonSortiert{{"unterzeichner", cn},
                               {"fingerabdruck", Fingerabdruck(m.zertifikat.get())},
                               {"verfahren", "adbe.pkcs7.detached, SHA-256"}};
    return aus;
  };
}

}  // namespace signaturen

std::string App::signaturGeheim(const Verdrahtung& w) { return signaturen::Geheimname(w.orte.Daten); }

// A missing certificate or key is a state to be shown, not an error; the call fails only when no
// data area is ready.
Ergebnis<Json> App::SignaturStand() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  einstellung::Ausgabe ausgabe;
  if (auto a = w.einstellung->AusgabeLaden()) ausgabe = *a;
  std::string name = signaturGeheim(w);
  Json j = {{"aktiv", ausgabe.Signieren},
            {"grund", ausgabe.SignaturGrund},
            {"vorhanden", false},
            {"schluesselFehlt", false}};
  auto m = signaturen::MaterialLesen(*w.einstellung, name);
  if (m.zertifikat) {
    X509* z = m.zertifikat.get();
    j["vorhanden"] = true;
    // Covers whatever failed after the certificate was read: a key that is absent, unreadable or
    // of another type than EC or RSA.
    j["schluesselFehlt"] = m.fehler.has_value();
    auto text = [&](const char* k, const std::string& v) {
      // Empty values are left out of the answer, as are "abgelaufen" and "selbstAusgestellt" when
      // they do not apply, so a reader must allow for missing members.
      if (!v.empty()) j[k] = v;
    };
    text("inhaber", signatur::CommonName(X509_get_subject_name(z)));
    text("aussteller", signatur::CommonName(X509_get_issuer_name(z)));
    text("gueltigAb", zeit::DatumDeutsch(signatur::GueltigAb(z)));
    text("gueltigBis", zeit::DatumDeutsch(signatur::GueltigBis(z)));
    if (jetzt() > signatur::GueltigBis(z)) j["abgelaufen"] = true;
    text("fingerabdruck", signaturen::Fingerabdruck(z));
    if (signatur::SelbstAusgestellt(z)) j["selbstAusgestellt"] = true;
  }
  // The key lives in the session's keyring (Secret Service).
  j["speicherort"] = "Schlüsselbund des Systems („" + geheim::Ziel(name) + "“)";
  return j;
}

// Creates a fresh key pair and certificate in the company's name, replaces the stored ones and
// answers with the new state. Everything that can fail without side effects runs before the first
// store.
Ergebnis<Json> App::SignaturZertifikatErzeugen() {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto firma = w.einstellung->FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  if (getrimmt(firma->Name).empty()) return Fehlschlag("Bitte zuerst die Unternehmensdaten (Firmenname) hinterlegen.");
  auto m = signatur::ZertifikatErzeugen(firma->Name, 5, jetzt());
  if (!m) return Fehlschlag(m.error());
  auto pk = signatur::PKCS8(m->schluessel.get());
  if (!pk) return Fehlschlag(pk.error());
  std::string name = signaturGeheim(w);
  // Key and certificate are replaced together: when the certificate cannot
  // be stored, the earlier key goes back (or the new one away), so that a
  // key never pairs with another certificate.
  auto alt = geheim::Lesen(name);
  // The key goes first: if this fails, the certificate record is still untouched.
  if (auto g = geheim::Speichern(name, base64(*pk)); !g) return Fehlschlag(g.error());
  X509* z = m->zertifikat.get();
  einstellung::Signaturzertifikat rec;
  // The settings record takes the certificate and the name of the secret; the private key itself
  // does not go into it.
  rec.PEM = pem(z);
  rec.Schluessel = name;
  auto gespeichert = w.einstellung->SignaturSpeichern(
      rec, JsonSortiert{{"inhaber", signatur::CommonName(X509_get_subject_name(z))},
                        {"fingerabdruck", signaturen::Fingerabdruck(z)},
                        {"gueltigBis", zeit::Datum(signatur::GueltigBis(z))}});
  if (!gespeichert) {
    // The result of the rollback is dropped so that the caller gets the error that caused it.
    if (alt) (void)geheim::Speichern(name, *alt);
    else (void)geheim::Loeschen(name);
    return Fehlschlag(gespeichert.error());
  }
  return SignaturStand();
}

// Writes the certificate as DER to a file the user picks; the private key is not part of it. An
// empty string as result means that no target was chosen and nothing was written.
Ergebnis<std::string> App::SignaturZertifikatSpeichern() {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto rec = (*s)->einstellung->SignaturLaden();
  if (!rec || rec->PEM.empty()) return Fehlschlag("Es ist noch kein Signaturzertifikat erzeugt.");
  auto der = pemBlock(rec->PEM);
  if (!der) return Fehlschlag("Zertifikat unlesbar");
  // Used when the certificate cannot be parsed for its holder's name; the export itself goes on
  // with the DER bytes.
  std::string vorschlag = "Zelto-Signaturzertifikat.cer";
  if (auto z = signatur::ZertifikatLesen(*der))
    vorschlag = dateiname::Bereinigen("Signaturzertifikat " + signatur::CommonName(X509_get_subject_name(z->get())) +
                                      ".cer");
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("Signaturzertifikat speichern unter", oeffnen::Sicherungsordner(), vorschlag,
                                       {{"Zertifikat (*.cer)", {"*.cer"}}});
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return std::string();
  if (auto g = dateien::Ersetzen(*ziel, *der, 0644); !g) return Fehlschlag(g.error());
  return *ziel;
}

// The cache is asked by the checksum recorded for the file, so two ids with the same content share
// one entry, and a hit does not open the file.
Ergebnis<Json> App::SignaturAmpel(int64_t dateiId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto datei = (*s)->archiv->Laden(dateiId);
  if (!datei) return Fehlschlag(datei.error());
  auto& cache = ampelCache();
  {
    // The lock ends with this block, so a slow read does not hold up other callers. Two threads
    // may then check the same file at once; both store the same light.
    std::lock_guard<std::mutex> l(cache.mu);
    if (auto it = cache.lichter.find(datei->SHA256); it != cache.lichter.end()) return it->second;
  }
  std::ifstream ein((*s)->archiv->Pfad(*datei), std::ios::binary);
  if (!ein) return Fehlschlag(SystemFehler(errno));
  std::string bytes{std::istreambuf_iterator<char>(ein), {}};
  // A stream can fail without setting errno; EIO then keeps the error from reading as success.
  if (ein.bad()) return Fehlschlag(SystemFehler(errno ? errno : EIO));
  // This red answer is not cached: the entry under this checksum belongs to the proper content,
  // and a file put back in order is then judged afresh.
  if (hex(sha256(bytes), false) != datei->SHA256) {
    pruefbericht::Ampel a;
    a.Status = "ungueltig";
    a.Text = "Die archivierte Datei stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen.";
    a.PDF = true;
    return pruefbericht::ZuJson(a);
  }
  Json licht = pruefbericht::ZuJson(pruefbericht::SignaturAmpel(bytes));
  std::lock_guard<std::mutex> l(cache.mu);
  cache.lichter[datei->SHA256] = licht;
  return licht;
}

// One unreadable file does not spoil the rest: the answer holds two objects keyed by the id as
// text. For ids 7, 7 and 9 with 9 failing, "lichter" has "7" and "fehler" has "9".
Ergebnis<Json> App::SignaturAmpeln(const std::vector<int64_t>& dateiIds) const {
  if (dateiIds.size() > kAmpelnJeRuf)
    return Fehlschlag(Format("Höchstens %d Signaturen auf einmal.", static_cast<int64_t>(kAmpelnJeRuf)));
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  Json lichter = Json::object(), fehler = Json::object();
  for (int64_t id : dateiIds) {
    const std::string schluessel = std::to_string(id);
    // Repeated ids are answered once, although they count towards the limit above.
    if (lichter.contains(schluessel) || fehler.contains(schluessel)) continue;
    auto licht = SignaturAmpel(id);
    if (licht) lichter[schluessel] = std::move(*licht);
    else fehler[schluessel] = Verstaendlich(licht.error(), (*s)->orte.Daten).Text();
  }
  return Json{{"lichter", std::move(lichter)}, {"fehler", std::move(fehler)}};
}

// Binds the methods to the names under which Rufe finds them. Arguments come as a JSON array and
// are read by position.
void App::registrierenSignatur() {
  methoden_["SignaturStand"] = [this](const Json&) { return SignaturStand(); };
  methoden_["SignaturZertifikatErzeugen"] = [this](const Json&) { return SignaturZertifikatErzeugen(); };
  methoden_["SignaturZertifikatSpeichern"] = [this](const Json&) -> Ergebnis<Json> {
    auto p = SignaturZertifikatSpeichern();
    if (!p) return Fehlschlag(p.error());
    return Json(*p);
  };
  methoden_["SignaturAmpel"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "SignaturAmpel");
    if (!id) return Fehlschlag(id.error());
    return SignaturAmpel(*id);
  };
  methoden_["SignaturAmpeln"] = [this](const Json& a) -> Ergebnis<Json> {
    auto liste = Arg<Json>(a, 0, "SignaturAmpeln");
    if (!liste) return Fehlschlag(liste.error());
    if (!liste->is_array()) return Fehlschlag(falscheAngaben("SignaturAmpeln"));
    std::vector<int64_t> ids;
    for (const auto& w : *liste) {
      // One element that is not an integer, such as "7" or 7.5, refuses the whole list before any
      // file is read.
      if (!w.is_number_integer()) return Fehlschlag(falscheAngaben("SignaturAmpeln"));
      ids.push_back(w.get<int64_t>());
    }
    return SignaturAmpeln(ids);
  };
}

}  // namespace zelto::app
