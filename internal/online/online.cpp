/*
 * Keeps the installation's state in a JSON file, decides from it when a report or an update check
 * is due, and exchanges both with the service through Anfrage. Speicher loads, changes and writes
 * the state under one mutex; Anlass, PruefungFaellig and NeuigkeitenOffen only read a state handed
 * to them. VersionAbrufen tidies what the service answers but does not check the signature. That
 * is the task of UpdatePruefen, which a caller must run before relying on the download data.
 */
#include "internal/online/online.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/schreiben.h"
#include "internal/version/version.h"
#include "plattform/system.h"

namespace zelto::online {

namespace fs = std::filesystem;

// ------------------------------------------------------------ JSON

namespace {

// A missing or null field leaves the default in place and is no error. A value of the wrong type
// is one, and the message names the field.
template <class T>
Ergebnis<> feld(const Json& j, const char* name, T& ziel) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return {};
  try {
    ziel = it->get<T>();
  } catch (const std::exception& e) {
    return Fehlschlag(Format("Feld %q: %s", name, e.what()));
  }
  return {};
}

// Empty values are left out of the file; on reading, feld leaves the missing field empty, so
// nothing is lost.
void wennGesetzt(Json& j, const char* name, const std::string& wert) {
  if (!wert.empty()) j[name] = wert;
}

}  // namespace

Json ZuJson(const Versionsinfo& v) {
  Json j{{"aktuell", v.Aktuell}, {"download", v.Download}};
  wennGesetzt(j, "hinweis", v.Hinweis);
  wennGesetzt(j, "sha256", v.SHA256);
  if (v.Groesse != 0) j["groesse"] = v.Groesse;
  wennGesetzt(j, "signatur", v.Signatur);
  return j;
}

// Checks types, not content: an empty object gives an empty Versionsinfo without an error.
Ergebnis<Versionsinfo> VersionsinfoAus(const Json& j) {
  if (!j.is_object()) return Fehlschlag("kein JSON-Objekt");
  Versionsinfo v;
  // All fields are read while the list is built; the loop then reports the first failure in list
  // order.
  for (auto r : {feld(j, "aktuell", v.Aktuell), feld(j, "download", v.Download), feld(j, "hinweis", v.Hinweis),
                 feld(j, "sha256", v.SHA256), feld(j, "groesse", v.Groesse), feld(j, "signatur", v.Signatur)})
    if (!r) return Fehlschlag(r.error());
  return v;
}

Json ZuJson(const Zustand& z) {
  Json j{{"installation", z.Installation}, {"einwilligung", z.Einwilligung}};
  wennGesetzt(j, "einwilligungAm", z.EinwilligungAm);
  wennGesetzt(j, "letzteMeldung", z.LetzteMeldung);
  wennGesetzt(j, "gemeldeteVersion", z.GemeldeteVersion);
  // Three states are kept apart: true, false and not set. Writing false for "not set" would lose
  // the third.
  if (z.UpdatePruefen) j["updatePruefen"] = *z.UpdatePruefen;
  wennGesetzt(j, "letztePruefung", z.LetztePruefung);
  if (z.Neu) j["neu"] = ZuJson(*z.Neu);
  wennGesetzt(j, "hinweisStand", z.HinweisStand);
  wennGesetzt(j, "hinweisAm", z.HinweisAm);
  wennGesetzt(j, "neuigkeitenGesehen", z.NeuigkeitenGesehen);
  return j;
}

namespace {

Ergebnis<Zustand> zustandAus(const Json& j) {
  if (!j.is_object()) return Fehlschlag("kein JSON-Objekt");
  Zustand z;
  for (auto r : {feld(j, "installation", z.Installation), feld(j, "einwilligung", z.Einwilligung),
                 feld(j, "einwilligungAm", z.EinwilligungAm), feld(j, "letzteMeldung", z.LetzteMeldung),
                 feld(j, "gemeldeteVersion", z.GemeldeteVersion), feld(j, "letztePruefung", z.LetztePruefung),
                 feld(j, "hinweisStand", z.HinweisStand), feld(j, "hinweisAm", z.HinweisAm),
                 feld(j, "neuigkeitenGesehen", z.NeuigkeitenGesehen)})
    if (!r) return Fehlschlag(r.error());
  if (auto it = j.find("updatePruefen"); it != j.end() && !it->is_null()) {
    if (!it->is_boolean()) return Fehlschlag("Feld \"updatePruefen\": kein Wahrheitswert");
    z.UpdatePruefen = it->get<bool>();
  }
  if (auto it = j.find("neu"); it != j.end() && !it->is_null()) {
    auto v = VersionsinfoAus(*it);
    // The nested object's error is wrapped, so the message shows that the fault lies inside "neu".
    if (!v) return Fehlschlag(Fehlerf("Feld \"neu\": %w", v.error()));
    z.Neu = *v;
  }
  return z;
}

// Lower case only. Callers that accept capitals must convert first, as UpdatePruefen does with
// klein.
bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool istUUID4(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
    } else if (!hex(s[i])) {
      return false;
    }
  }
  // Position 14 holds the version digit. Position 19 holds the variant, whose top bits must be 10,
  // which leaves 8, 9, a and b.
  return s[14] == '4' && (s[19] == '8' || s[19] == '9' || s[19] == 'a' || s[19] == 'b');
}

std::string neueUUID() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) {
    // The secure source failing is no reason to stop; the id only tells
    // installations apart.
    std::ifstream("/dev/urandom", std::ios::binary).read(reinterpret_cast<char*>(b), sizeof b);
  }
  // Forces the bits that istUUID4 checks: a byte 0xA7 becomes 0x47 here, and 0xFF becomes 0xBF in
  // the next line. Without this a new id would mostly be refused at the next load.
  b[6] = (b[6] & 0x0F) | 0x40;
  b[8] = (b[8] & 0x3F) | 0x80;
  static const char* ziffern = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    // Two digits per byte put the hyphens at positions 8, 13, 18 and 23, as istUUID4 expects.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += ziffern[b[i] >> 4];
    s += ziffern[b[i] & 15];
  }
  return s;
}

// Replaces the file through a temporary one, so a reader sees the old or the new state, not half
// of one. The temporary name is fixed, so callers must hold the mutex of Speicher.
Ergebnis<> schreiben(const std::string& pfad, const Zustand& z) {
  std::string text;
  try {
    // dump throws on text that is not valid UTF-8. Doing it first means such a failure touches no
    // file.
    text = ZuJson(z).dump(2);
  } catch (const std::exception& e) {
    return Fehlschlag(Format("installation.json: %s", e.what()));
  }
  fs::path p(pfad);
  if (p.has_parent_path()) {
    if (auto o = OrdnerAnlegen(p.parent_path(), 0700); !o) return Fehlschlag(Fehlerf("installation.json: %w", o.error()));
  }
  std::string tmp = pfad + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Fehlschlag(Fehlerf("installation.json: %w", SystemFehler(errno)));
  if (auto r = AllesSchreiben(fd, text); !r) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return Fehlschlag(Fehlerf("installation.json: %w", r.error()));
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return Fehlschlag(Fehlerf("installation.json: %w", SystemFehler(e)));
  }
  if (::rename(tmp.c_str(), pfad.c_str()) != 0) {
    // Kept before unlink can change errno.
    int e = errno;
    ::unlink(tmp.c_str());
    return Fehlschlag(Fehlerf("installation.json: %w", SystemFehler(e)));
  }
  return {};
}

}  // namespace

// Expects mu_ to be held by the caller. An empty return means success. It may also write: a state
// without a valid id gets one at once.
std::optional<Fehler> Speicher::laden(Zustand& z) {
  z = Zustand{};
  int fd = ::open(pfad_.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing file counts as a first start. Going on after another error would replace an
  // existing state, id included.
  if (fd < 0 && errno != ENOENT) return Fehlerf("installation.json: %w", SystemFehler(errno));
  if (fd >= 0) {
    std::string text;
    char puffer[8192];
    for (;;) {
      ssize_t n = ::read(fd, puffer, sizeof puffer);
      // A read interrupted by a signal is repeated, not treated as a failure.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int e = errno;
        ::close(fd);
        return Fehlerf("installation.json: %w", SystemFehler(e));
      }
      if (n == 0) break;
      text.append(puffer, static_cast<size_t>(n));
      // The file is a few hundred bytes; a huge one is no state of ours.
      if (text.size() > (1u << 20)) {
        ::close(fd);
        return Fehler("installation.json: Datei zu groß");
      }
    }
    ::close(fd);
    auto j = JsonLesen(text, "installation.json: ");
    if (!j) return j.error();
    auto gelesen = zustandAus(*j);
    if (!gelesen) return Fehlerf("installation.json: %w", gelesen.error());
    z = std::move(*gelesen);
  }
  // Saved straight away, so that the next load finds the same id. The other fields read from the
  // file are kept.
  if (!istUUID4(z.Installation)) {
    z.Installation = neueUUID();
    if (auto w = schreiben(pfad_, z); !w) return w.error();
  }
  return std::nullopt;
}

Ergebnis<Zustand> Speicher::Laden() {
  std::lock_guard<std::mutex> l(mu_);
  Zustand z;
  if (auto f = laden(z)) return Fehlschlag(*f);
  return z;
}

// Reading, changing and writing happen under one lock, so two changes cannot overwrite each other.
// The function passed in must not call Laden or Aendern on the same object, as the mutex is not
// recursive and would block. If loading fails it is not called; if writing fails, the result holds
// the changed state together with the error.
Speicher::Aenderung Speicher::Aendern(const std::function<void(Zustand&)>& aendern) {
  std::lock_guard<std::mutex> l(mu_);
  Aenderung a;
  if (auto f = laden(a.zustand)) {
    a.fehler = *f;
    return a;
  }
  aendern(a.zustand);
  if (auto w = schreiben(pfad_, a.zustand); !w) a.fehler = w.error();
  return a;
}

// ------------------------------------------------------------ build values

std::string Dienst() {
  // Callers append paths that begin with a slash, so slashes at the end are dropped. A value of
  // nothing but slashes counts as unset and the built-in address is used.
  if (const char* e = std::getenv("ZELTO_DIENST")) {
    std::string s = e;
    while (!s.empty() && s.back() == '/') s.pop_back();
    if (!s.empty()) return s;
  }
  return ZELTO_DIENST_ADRESSE;
}

// Tells whether the address names a host outside the names reserved for examples. The parts are
// peeled off in order: scheme, path, user part, port, case, final dots. "API.Example.:80/x"
// becomes "api.example" and is refused as a subdomain of "example".
bool Eingerichtet(std::string_view adresse) {
  std::string_view rest = adresse;
  if (const size_t schema = rest.find("://"); schema != std::string_view::npos) rest.remove_prefix(schema + 3);
  std::string host(rest.substr(0, rest.find_first_of("/?#")));
  if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  // A bracketed IPv6 host contains colons itself, so it is not cut at the first one.
  if (!host.empty() && host.front() != '[') host = host.substr(0, host.find(':'));
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty()) return false;
  for (std::string_view reserviert : {"example", "invalid", "example.com", "example.net", "example.org"}) {
    if (host == reserviert) return false;
    // The character before the suffix must be a dot: "my.example" is refused, "myexample" is not.
    if (host.size() > reserviert.size() && host.ends_with(reserviert) &&
        host[host.size() - reserviert.size() - 1] == '.')
      return false;
  }
  return true;
}

bool MitDienst(std::string_view version) { return Release(version) && Eingerichtet(Dienst()); }

std::string ProduktAdresse() { return ZELTO_PRODUKT_ADRESSE; }
std::string HerstellerAdresse() { return ZELTO_HERSTELLER_ADRESSE; }

std::string UpdateSchluessel() {
  if (version::Entwicklung()) {
    // Read only when version::Entwicklung() holds; otherwise the built-in key applies whatever the
    // environment says.
    if (const char* e = std::getenv("ZELTO_UPDATE_SCHLUESSEL"); e && *e) return e;
  }
  return ZELTO_UPDATE_SCHLUESSEL;
}

// ------------------------------------------------------------ version rules

namespace {

// The numbers stay digit strings, so no length can overflow; vor is the text after the hyphen,
// empty if there is none.
struct Teile {
  std::string haupt, neben, flick, vor;
};

std::string trimmen(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// Takes exactly three numbers and an optional suffix: "1.2.3" and "1.2.3-rc1" pass, while "1.2",
// "v1.2.3" and "1.2.3-" give nothing. Blanks are not skipped, so trim first where they may occur.
std::optional<Teile> zerlegen(std::string_view v) {
  Teile t;
  std::string* ziel[] = {&t.haupt, &t.neben, &t.flick};
  size_t i = 0;
  for (int n = 0; n < 3; ++n) {
    size_t a = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    if (i == a) return std::nullopt;
    *ziel[n] = std::string(v.substr(a, i - a));
    if (n < 2) {
      if (i >= v.size() || v[i] != '.') return std::nullopt;
      ++i;
    }
  }
  if (i == v.size()) return t;
  if (v[i] != '-' || i + 1 == v.size()) return std::nullopt;
  for (size_t k = i + 1; k < v.size(); ++k) {
    char c = v[k];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
  }
  t.vor = std::string(v.substr(i + 1));
  return t;
}

// Compares decimal digit strings of any length as numbers.
int zahlVergleich(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
  while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
  // Without leading zeros the longer string is the larger number: "10" beats "9", although "9"
  // sorts later as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// A suffix beginning with "ci" marks a build that is no release: "1.2.3-rc1" counts, "1.2.3-ci45"
// does not. A version that cannot be parsed is no release either.
bool Release(std::string_view version) {
  auto t = zerlegen(version);
  if (!t) return false;
  return t->vor.empty() || t->vor.size() < 2 || !t->vor.starts_with("ci");
}

bool Neuer(std::string_view a, std::string_view b) {
  auto ta = zerlegen(trimmen(a)), tb = zerlegen(trimmen(b));
  // An unreadable version on either side is never newer, so it triggers nothing.
  if (!ta || !tb) return false;
  // The first part that differs decides: 1.10.0 is newer than 1.9.5 because 10 beats 9.
  for (auto [x, y] : {std::pair{&ta->haupt, &tb->haupt}, {&ta->neben, &tb->neben}, {&ta->flick, &tb->flick}}) {
    int c = zahlVergleich(*x, *y);
    if (c != 0) return c > 0;
  }
  // With equal numbers, the version without a suffix ranks higher: 1.2.3 is newer than 1.2.3-rc1,
  // not the other way round.
  if (!ta->vor.empty() && tb->vor.empty()) return false;
  if (ta->vor.empty() && !tb->vor.empty()) return true;
  // Suffixes compare as plain text: "rc2" is above "rc1", and "rc1" above "beta". Equal versions
  // give false.
  return ta->vor > tb->vor;
}

namespace {

std::optional<zeit::Zeitpunkt> datumLesen(std::string_view s) {
  int j, m, t;
  char rest;
  std::string text(s);
  // The extra %c catches text after the day, so a result of 3 means that nothing follows. The
  // fixed length and hyphen positions rule out shortened fields.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &j, &m, &t, &rest) != 3 || text[4] != '-' ||
      text[7] != '-')
    return std::nullopt;
  using namespace std::chrono;
  year_month_day d{year{j}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(t)}};
  // Refuses days the calendar does not have, such as 30 February.
  if (!d.ok()) return std::nullopt;
  return sys_days{d};
}

}  // namespace

// Gives the reason for a report, or "" when none is due. The order counts: consent and release
// first, then no report so far, then a changed version, and last the time since the previous
// report.
std::string Anlass(std::string_view version, zeit::Zeitpunkt jetzt, const Zustand& z) {
  if (z.Einwilligung != "ja" || !Release(version)) return "";
  if (z.GemeldeteVersion.empty()) return "erststart";
  if (z.GemeldeteVersion != version) return "update";
  auto d = datumLesen(z.LetzteMeldung);
  // 2,592,000 seconds are 30 days of 86,400 seconds. An unreadable date counts as due.
  if (!d || jetzt - *d >= std::chrono::seconds(2'592'000)) return "start";
  return "";
}

// Looks at version and time alone; whether the user wants checks (z.UpdatePruefen) is for the
// caller to ask.
bool PruefungFaellig(std::string_view version, zeit::Zeitpunkt jetzt, const Zustand& z) {
  if (!Release(version)) return false;
  auto t = zeit::RFC3339Lesen(z.LetztePruefung);
  // A time that is missing or unreadable makes the check due, so a damaged value cannot block it
  // for good.
  if (z.LetztePruefung.empty() || !t) return true;
  return jetzt - *t >= std::chrono::hours(24);
}

Neuigkeiten NeuigkeitenOffen(std::string_view version, const Zustand& z) {
  if (!Release(version) || z.HinweisStand.empty()) return {};
  if (z.NeuigkeitenGesehen.empty()) return {true, ""};
  // The second value carries the version last seen; above it is empty because none has been. An
  // equal or older running version opens nothing.
  if (Neuer(version, z.NeuigkeitenGesehen)) return {true, z.NeuigkeitenGesehen};
  return {};
}

// ------------------------------------------------------------ the service

Ergebnis<> Melden(const Klient& k, Frist frist, std::string_view version, std::string_view system,
                  std::string_view anlass, const Zustand& z) {
  Json rumpf{{"installation", z.Installation}, {"version", version}, {"windows", system}, {"anlass", anlass}};
  auto text = JsonText(rumpf);
  if (!text) return Fehlschlag(text.error());
  auto a = Anfrage(k, frist, Dienst() + "/api/meldung.php",
                   {{"Content-Type", "application/json"}, {"User-Agent", "Zelto/" + std::string(version)}}, true,
                   *text, 4096);
  if (!a) return Fehlschlag(a.error());
  bool ok = false;
  std::string fehler;
  // A reply that cannot be read leaves ok false and thus counts as a refusal, even with status
  // 200.
  if (auto j = JsonLesen(a->rumpf); j && j->is_object()) {
    if (auto it = j->find("ok"); it != j->end() && it->is_boolean()) ok = it->get<bool>();
    if (auto it = j->find("fehler"); it != j->end() && it->is_string()) fehler = it->get<std::string>();
  }
  if (a->status == 200 && ok) return {};
  return Fehlschlag(Format("Meldung abgelehnt: HTTP %d %s", a->status, fehler));
}

// The limit n is in bytes. For "aä" (three bytes) and n = 2, the byte at 2 continues the "ä", so
// the cut moves back to 1 and "a" remains.
std::string KuerzenUtf8(std::string_view s, size_t n) {
  if (s.size() <= n) return std::string(s);
  // s[ende] is the first byte left out; while it continues a character, that
  // character would be split, so it is left out whole.
  size_t ende = n;
  while (ende > 0 && (static_cast<unsigned char>(s[ende]) & 0xC0) == 0x80) --ende;
  return std::string(s.substr(0, ende));
}

Ergebnis<Versionsinfo> VersionAbrufen(const Klient& k, Frist frist, std::string_view version) {
  auto a = Anfrage(k, frist, Dienst() + "/api/version.json",
                   {{"User-Agent", "Zelto/" + std::string(version)}, {"Cache-Control", "no-cache"}}, false, "", 65536);
  if (!a) return Fehlschlag(a.error());
  if (a->status != 200) return Fehlschlag(Format("Versionsabfrage: HTTP %d", a->status));
  auto j = JsonLesen(a->rumpf);
  if (!j) return Fehlschlag(Fehlerf("Versionsabfrage nicht lesbar: %w", j.error()));
  auto v = VersionsinfoAus(*j);
  if (!v) return Fehlschlag(Fehlerf("Versionsabfrage nicht lesbar: %w", v.error()));
  v->Aktuell = trimmen(v->Aktuell);
  // An address of the wrong form is emptied rather than reported, so version and note stay usable.
  // UpdatePruefen refuses such data later.
  if (!SichereAdresse(v->Download)) v->Download.clear();
  // The note is not part of UpdateText, so shortening it leaves the signature valid.
  v->Hinweis = KuerzenUtf8(v->Hinweis, 500);
  return v;
}

// Judges the form only: the HTTPS prefix and none of the listed characters. It does not look at
// the host; UpdatePruefen compares that with Dienst().
bool SichereAdresse(std::string_view a) {
  if (a.size() <= 7 || !a.starts_with("https://")) return false;
  return a.find_first_of(" \"<>\r\n") == std::string_view::npos;
}

namespace {

// Changes ASCII letters alone and does not depend on the locale, so the signed text comes out the
// same on every system.
std::string klein(std::string_view s) {
  std::string k(s);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

// Standard Base64 with padding, nothing else.
std::optional<std::string> base64(std::string_view s) {
  if (s.empty() || s.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '=') {
      // Padding may stand only in the last two places. The branch below refuses anything after it,
      // such as "ab=c".
      if (i < s.size() - 2) return std::nullopt;
      ++pad;
    } else if (pad || !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) {
      return std::nullopt;
    }
  }
  std::string aus(s.size() / 4 * 3, '\0');
  // EVP_DecodeBlock counts padding as zero bytes, so those are taken off below: 44 characters with
  // one "=" give 33 - 1 = 32 bytes, 88 with two give 66 - 2 = 64.
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(aus.data()), reinterpret_cast<const unsigned char*>(s.data()),
                          static_cast<int>(s.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
  aus.resize(static_cast<size_t>(n) - pad);
  return aus;
}

bool ed25519(const std::string& schluessel, const std::string& signatur, const std::string& text) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> k(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(schluessel.data()),
                                  schluessel.size()),
      EVP_PKEY_free);
  if (!k) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing and takes the message in one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
  // Only 1 means a match; 0 and negative error values both count as a failed check.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signatur.data()), signatur.size(),
                          reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
}

}  // namespace

// Builds the exact bytes the signature covers. The signing side must produce the same ones, so a
// change to order, line breaks or letter case makes existing signatures fail. The note is not
// covered.
std::string UpdateText(const Versionsinfo& v) {
  return Format("Zelto-Update/1\n%s\n%s\n%s\n%d\n", trimmen(v.Aktuell), v.Download, klein(v.SHA256), v.Groesse);
}

Ergebnis<> UpdatePruefen(std::string_view schluessel, const Versionsinfo& v) {
  auto k = base64(schluessel);
  auto s = base64(v.Signatur);
  // The lengths are those of an Ed25519 key (32 bytes) and signature (64 bytes). The signature
  // comes first, so the checks below work on signed values.
  if (!k || k->size() != 32 || !s || s->size() != 64 || !ed25519(*k, *s, UpdateText(v)))
    return Fehlschlag(
        "Die Update-Angabe ist nicht signiert oder die Signatur stimmt nicht. Bitte das Setup selbst von der "
        "Produktseite herunterladen.");
  // A valid signature is not enough: the file must also lie below the service's download path. The
  // slash after Dienst() ends the host name there, so a longer host with the same beginning does
  // not match.
  if (!v.Download.starts_with(Dienst() + "/download/") || !SichereAdresse(v.Download))
    return Fehlschlag("Die Update-Adresse liegt nicht auf dem Update-Dienst des Herstellers.");
  std::string d = klein(v.SHA256);
  bool hexOk = d.size() == 64;
  for (char c : d) hexOk = hexOk && hex(c);
  // A SHA-256 digest is 64 hex digits. The upper bound for the size is 400 × 1024 × 1024, and 0,
  // the value of a missing field, is refused.
  if (!hexOk || v.Groesse < 1 || v.Groesse > 419'430'400) return Fehlschlag("Die Update-Angabe ist unvollständig.");
  return {};
}

std::string SystemVersion() { return plattform::SystemName(); }

}  // namespace zelto::online
