/*
 * Downloads a setup, checks it against an expected size and SHA-256, and has it run with raised
 * rights by a detached copy of the program. Laden writes to a ".teil" file and renames it only
 * after the check, so the final name appears with verified content. HelferStarten then copies the
 * executable into the same folder and launches it with the setup's path; Helfer holds the steps
 * that run the setup and start the program again. Laden and HelferStarten first make sure that the
 * shared folder belongs to this user alone, and Aufraeumen later removes old entries from it.
 */
#include "internal/aktualisierung/aktualisierung.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "internal/appdirs/appdirs.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/schreiben.h"
#include "internal/version/version.h"
#include "plattform/system.h"

namespace zelto::aktualisierung {

namespace fs = std::filesystem;

namespace {

// One size, 256 KiB, serves the file reads here and is also handed to online::Strom for the
// download.
constexpr size_t Stueck = 262'144;

// Writes the high half of each byte first and in lower case, so 0xAF becomes "af". Laden compares
// this text directly, which is why it puts the expected digest through klein first.
std::string hexText(const unsigned char* d, unsigned n) {
  static const char* z = "0123456789abcdef";
  std::string s;
  for (unsigned i = 0; i < n; ++i) {
    s += z[d[i] >> 4];
    s += z[d[i] & 15];
  }
  return s;
}

std::string klein(std::string_view s) {
  std::string k(s);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

using Digest = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Digest neuerDigest() {
  Digest d(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (d) EVP_DigestInit_ex(d.get(), EVP_sha256(), nullptr);
  return d;
}

// Finalises the context, so it can be called once per digest and no data may be added afterwards.
std::string digestHex(Digest& d) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_DigestFinal_ex(d.get(), out, &n);
  return hexText(out, n);
}

// The SHA-256 of a file and its size; nullopt when it cannot be read.
std::optional<std::pair<int64_t, std::string>> dateiDigest(const std::string& pfad) {
  // With O_NOFOLLOW a symlink in the file's place fails to open and counts as unreadable, so Laden
  // downloads afresh instead of accepting the link's target.
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  auto d = neuerDigest();
  std::string puffer(Stueck, '\0');
  int64_t groesse = 0;
  for (;;) {
    ssize_t n = ::read(fd, puffer.data(), puffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    groesse += n;
    EVP_DigestUpdate(d.get(), puffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return std::pair{groesse, digestHex(d)};
}

// The folder must be ours alone: a setup that someone else could swap after
// its check would run with administrator rights.
Ergebnis<> ordnerAnlegen(const std::string& ordner) {
  if (auto o = OrdnerAnlegen(ordner, 0700); !o) return o;
  // The parent is checked as well, since whoever can write there could replace the whole folder.
  // lstat does not follow a link, so a symlink fails the directory test, and any right for group
  // or others is refused: 0750 & 077 leaves 050.
  for (fs::path p : {fs::path(ordner).parent_path(), fs::path(ordner)}) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return Fehlschlag(Fehlerf("%s: %w", p.string(), SystemFehler(errno)));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
      return Fehlschlag(Format("Der Ordner %s gehört nicht allein diesem Benutzer.", p.string()));
  }
  return {};
}

const char* const ErrDigest =
    "Die heruntergeladene Datei stimmt nicht mit der Signatur des Herstellers überein – sie wird nicht ausgeführt.";

}  // namespace

std::string Ordner() { return (fs::path(appdirs::TempOrdner()) / "update").string(); }

std::string SetupName(std::string_view version) {
  // One "_" per character, not per byte of it.
  std::string v;
  for (char c : version) {
    // Skips UTF-8 continuation bytes: "ü" is C3 BC, where BC is dropped and C3 becomes one "_". A
    // "/" is replaced too, so the version cannot lead out of the folder.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    bool erlaubt = c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    v += erlaubt ? c : '_';
  }
  return "Zelto-Setup-" + v;
}

Ergebnis<std::string> Laden(online::Frist frist, const online::Klient& klient, const std::string& adresse,
                            const std::string& sha256, int64_t groesse, const Fortschritt& fortschritt,
                            const std::string& version) {
  std::string ordner = Ordner();
  if (auto o = ordnerAnlegen(ordner); !o) return Fehlschlag(o.error());
  std::string ziel = (fs::path(ordner) / SetupName(version)).string();
  std::string erwartet = klein(sha256);

  // A setup left by an earlier call is reused only if size and digest both match; progress then
  // jumps straight to complete and nothing is fetched.
  if (auto da = dateiDigest(ziel); da && da->first == groesse && da->second == erwartet) {
    if (fortschritt) fortschritt(groesse, groesse);
    ::chmod(ziel.c_str(), 0700);
    return ziel;
  }

  std::string teil = ziel + ".teil";
  int fd = -1;
  bool angelegt = false;
  // Undoes a failed download. The part file is removed only if this call created it, and fd is
  // reset so that it cannot be closed twice.
  auto weg = [&] {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (angelegt) ::unlink(teil.c_str());
  };
  auto d = neuerDigest();
  int64_t geladen = 0;
  auto letzte = std::chrono::steady_clock::time_point::min();
  auto stueck = [&](std::string_view daten) -> Ergebnis<> {
    // The part file is opened with the first piece, so a connection that fails before any data
    // leaves nothing behind.
    if (fd < 0) {
      ::unlink(teil.c_str());
      fd = ::open(teil.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) return Fehlschlag(SystemFehler(errno));
      angelegt = true;
    }
    geladen += static_cast<int64_t>(daten.size());
    // Checked before writing, so the file never grows past the announced size: with 100 bytes
    // announced and pieces of 60 and 60, the second makes 120 and is not written.
    if (geladen > groesse) return Fehlschlag("Die Datei ist größer als angekündigt – Download abgebrochen.");
    if (auto r = AllesSchreiben(fd, daten.data(), daten.size()); !r) return r;
    EVP_DigestUpdate(d.get(), daten.data(), daten.size());
    auto jetzt = std::chrono::steady_clock::now();
    // The first piece always reports, later ones at most every 200 ms. The comparison with min()
    // must come first, because subtracting min() from the current time would overflow.
    if (fortschritt && (letzte == std::chrono::steady_clock::time_point::min() ||
                        jetzt - letzte > std::chrono::milliseconds(200))) {
      letzte = jetzt;
      fortschritt(geladen, groesse);
    }
    return {};
  };
  auto status = online::Strom(klient, frist, adresse, {{"User-Agent", "Zelto-Update"}}, Stueck, stueck);
  if (!status) {
    weg();
    const Fehler& f = status.error();
    // A failure of our own piece (size, write) comes back as it is; one of the
    // transport after the body had begun is an interruption.
    if (f.Code() == 1) return Fehlschlag(Fehlerf("Download unterbrochen: %w", f));
    if (geladen > 0 || f.Text().starts_with("Die Datei ist größer")) return Fehlschlag(f);
    return Fehlschlag(Fehlerf("Download nicht möglich: %w", f));
  }
  if (*status != 200) {
    weg();
    return Fehlschlag(Format("Download nicht möglich: HTTP %d", *status));
  }
  if (fd < 0) {
    // An empty body: nothing was written, the digest will not match.
    fd = ::open(teil.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Fehlschlag(SystemFehler(errno));
    angelegt = true;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    fd = -1;
    weg();
    return Fehlschlag(SystemFehler(e));
  }
  // Already closed above; weg must now only unlink.
  fd = -1;
  if (geladen != groesse || digestHex(d) != erwartet) {
    weg();
    return Fehlschlag(ErrDigest);
  }
  // Reported outside the 200 ms limit, so the caller sees the full size once the check has passed.
  if (fortschritt) fortschritt(geladen, groesse);
  // Executable for its owner only: the elevation runs the file itself.
  if (::chmod(teil.c_str(), 0700) != 0 || ::rename(teil.c_str(), ziel.c_str()) != 0) {
    // errno is saved first because the unlink in weg can overwrite it.
    int e = errno;
    weg();
    return Fehlschlag(SystemFehler(e));
  }
  return ziel;
}

Ergebnis<std::string> EigenerPfad() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return Fehlschlag(Fehlerf("Programmpfad nicht ermittelbar: %w", SystemFehler(ec)));
  return p.string();
}

// An empty programm or quelle stands for the running executable. quelle is what gets copied as the
// helper, programm is what the helper starts again afterwards.
Ergebnis<> HelferStarten(const std::string& setup, std::string programm, std::string quelle) {
  if (programm.empty() || quelle.empty()) {
    auto eigen = EigenerPfad();
    if (!eigen) return Fehlschlag(eigen.error());
    if (programm.empty()) programm = *eigen;
    if (quelle.empty()) quelle = *eigen;
  }
  std::string ordner = Ordner();
  std::string helfer = (fs::path(ordner) / HelferName).string();
  auto kopieren = [&]() -> Ergebnis<> {
    if (auto o = ordnerAnlegen(ordner); !o) return o;
    std::string tmp = helfer + ".tmp";
    ::unlink(tmp.c_str());
    int ein = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
    if (ein < 0) return Fehlschlag(SystemFehler(errno));
    // O_EXCL after the unlink means that the copy goes into a newly created file or the call
    // fails.
    int aus = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (aus < 0) {
      int e = errno;
      ::close(ein);
      return Fehlschlag(SystemFehler(e));
    }
    std::string puffer(Stueck, '\0');
    int fehler = 0;
    for (;;) {
      ssize_t n = ::read(ein, puffer.data(), puffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0) fehler = errno;
        break;
      }
      if (auto r = AllesSchreiben(aus, puffer.data(), static_cast<size_t>(n)); !r) fehler = r.error().Code();
      if (fehler) break;
    }
    ::close(ein);
    // close can still report a write error, but it does not replace an earlier one. Only an
    // error-free copy is renamed, so a failure leaves an existing helper untouched.
    if (::close(aus) != 0 && !fehler) fehler = errno;
    if (!fehler && ::rename(tmp.c_str(), helfer.c_str()) != 0) fehler = errno;
    if (fehler) {
      ::unlink(tmp.c_str());
      return Fehlschlag(SystemFehler(fehler));
    }
    return {};
  };
  if (auto k = kopieren(); !k) return Fehlschlag(Fehlerf("Hilfsprogramm nicht anlegbar: %w", k.error()));
  return plattform::LosgeloestStarten({helfer, "--aktualisieren", setup, programm}, ordner);
}

Ergebnis<> Helfer(const std::string& setup, const std::string& programm) {
  // Gives the program that launched the helper 1.5 seconds to exit before the setup runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::string erheber(plattform::Pkexec);
  // Test runs stand in for the elevation; a release build always asks pkexec.
  if (version::Entwicklung()) {
    // An unset or empty variable leaves pkexec in place.
    if (const char* e = std::getenv("ZELTO_ERHEBUNG"); e && *e) erheber = e;
  }
  // The setup's silent switch; the program relies only on its exit code.
  auto code = plattform::ErhoehtAusfuehren({setup, "/S"}, erheber);
  // The program is started again before the result is looked at, so the user gets it back after a
  // refusal or a failed setup too.
  std::string ordner = fs::path(programm).parent_path().string();
  (void)plattform::LosgeloestStarten({programm}, ordner);
  if (!code) {
    if (code.error().Ist(plattform::ErrErhebungAbgelehnt))
      return Fehlschlag(Fehlerf("Aktualisierung abgebrochen (Berechtigung nicht erteilt)"));
    return Fehlschlag(code.error());
  }
  if (*code != 0) return Fehlschlag(Format("Setup beendet mit Code %d", *code));
  return {};
}

void Aufraeumen() {
  std::error_code ec;
  // Entries changed within the last ten minutes stay, as a download or helper may still be using
  // them. A missing folder sets ec and the loop does not run.
  auto grenze = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  for (fs::directory_iterator it(Ordner(), ec), ende; !ec && it != ende; it.increment(ec)) {
    std::error_code ec2;
    auto st = it->symlink_status(ec2);
    if (ec2) continue;
    // A symlink is given the limit itself as its time, so the next test skips it; last_write_time
    // would have followed the link.
    auto zeit = fs::is_symlink(st) ? grenze : it->last_write_time(ec2);
    if (ec2 || zeit >= grenze) continue;
    // Uses ec2, so one entry that cannot be removed does not end the loop.
    fs::remove_all(it->path(), ec2);
  }
}

}  // namespace zelto::aktualisierung
