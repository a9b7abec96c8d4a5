#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/basis/prozess.h"
#include "internal/basis/schreiben.h"
#include "internal/lokalpruefer/lokalpruefer.h"
#include "internal/lokalpruefer/stapel_sha256.h"
#include "internal/version/version.h"

extern char** environ;  // the program's own environment, handed on to Java

namespace zelto::lokalpruefer {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds StandardZeitlimit{180};

bool ausfuehrbar(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::string textFeld(const Json& j, const char* schluessel) {
  auto it = j.find(schluessel);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string kleinOhneRand(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  std::string k(s);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// The temp folder of one run; removed with everything in it, whatever the outcome.
struct Arbeitsordner {
  fs::path pfad;
  ~Arbeitsordner() {
    if (pfad.empty()) return;
    std::error_code ec;
    fs::remove_all(pfad, ec);
  }
};

// The last six lines of the output, joined with " · ".
std::string letzteZeilen(std::string_view text) {
  auto rand = [](std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  };
  text = rand(text);
  std::vector<std::string_view> zeilen;
  while (true) {
    auto pos = text.find('\n');
    std::string_view z = text.substr(0, pos);
    if (!z.empty() && z.back() == '\r') z.remove_suffix(1);
    zeilen.push_back(z);
    if (pos == std::string_view::npos) break;
    text.remove_prefix(pos + 1);
  }
  size_t ab = zeilen.size() > 6 ? zeilen.size() - 6 : 0;
  std::string aus;
  for (size_t i = ab; i < zeilen.size(); ++i) {
    if (i > ab) aus += " · ";
    aus += zeilen[i];
  }
  return std::string(rand(aus));
}

// The extension the file is written with: the name's own when it is ".pdf"
// or ".xml" (any case), else by content.
std::string endung(std::string_view name, std::string_view bytes) {
  auto punkt = name.rfind('.');
  if (punkt != std::string_view::npos && name.find_first_of("/\\", punkt) == std::string_view::npos) {
    std::string e = kleinOhneRand(name.substr(punkt));
    if (e == ".pdf" || e == ".xml") return e;
  }
  return bytes.size() >= 4 && bytes.substr(0, 4) == "%PDF" ? ".pdf" : ".xml";
}

Ergebnis<> schreiben(const fs::path& pfad, std::string_view bytes) {
  int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  if (auto r = AllesSchreiben(fd, bytes); !r) {
    ::close(fd);
    return r;
  }
  if (::close(fd) != 0) return Fehlschlag(SystemFehler(errno));
  return {};
}

// The program's own environment with JAVA_TOOL_OPTIONS empty, so that no
// user-wide Java options interfere with the run.
std::vector<std::string> javaUmgebung() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view eintrag(*e);
    if (eintrag.starts_with("JAVA_TOOL_OPTIONS=")) continue;
    env.emplace_back(eintrag);
  }
  env.emplace_back("JAVA_TOOL_OPTIONS=");
  return env;
}

// The lower-case hexadecimal SHA-256 of a file's whole content; fails with
// the "nicht installiert" sentence when it cannot be opened.
Ergebnis<std::string> dateiSHA256(const std::string& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  if (!ein) return Fehlschlag(std::string(TextNichtInstalliert));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    return Fehlschlag(Fehler("lokalpruefer: SHA-256 nicht verfügbar"));
  std::vector<char> puffer(1 << 16);
  while (ein) {
    ein.read(puffer.data(), static_cast<std::streamsize>(puffer.size()));
    if (ein.gcount() > 0) EVP_DigestUpdate(ctx.get(), puffer.data(), static_cast<size_t>(ein.gcount()));
  }
  if (ein.bad()) return Fehlschlag(Fehlerf("lokalpruefer: %s nicht lesbar", pfad));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &laenge);
  std::string hex;
  for (unsigned int i = 0; i < laenge; ++i) hex += Format("%02x", static_cast<unsigned>(digest[i]));
  return hex;
}

Ergebnis<> digestPruefen(const std::string& pfad, std::string_view erwartetRoh) {
  std::string erwartet = kleinOhneRand(erwartetRoh);
  if (erwartet.empty()) return {};
  auto ist = dateiSHA256(pfad);
  if (!ist) return Fehlschlag(ist.error());
  if (*ist != erwartet) return Fehlschlag(std::string(TextVeraendert));
  return {};
}

// The Java runtime's options of every run: a heap for the input's size
// (javaHeapMiB), ended at once when it runs out instead of limping on in a
// handler that prints a stack trace; headless; UTF-8.
std::vector<std::string> javaOptionen(size_t eingabe) {
  return {Format("-Xmx%dm", static_cast<int64_t>(JavaHeapMiB(eingabe))),
          "-XX:+ExitOnOutOfMemoryError",
          "-Djava.awt.headless=true",
          "-Dfile.encoding=UTF-8",
          "-Dstdout.encoding=UTF-8",
          "-Dstderr.encoding=UTF-8",
          "-Dsun.stdout.encoding=UTF-8",
          "-Dsun.stderr.encoding=UTF-8"};
}

// The first line of the output that names a limit of the runtime the check
// ran into (heap, stack), trimmed; empty when there is none.
std::string grenzeErreicht(std::string_view text) {
  for (std::string_view marke : {"OutOfMemoryError", "StackOverflowError"}) {
    const size_t pos = text.find(marke);
    if (pos == std::string_view::npos) continue;
    size_t anfang = text.rfind('\n', pos);
    anfang = anfang == std::string_view::npos ? 0 : anfang + 1;
    size_t ende = text.find('\n', pos);
    std::string_view zeile = text.substr(anfang, ende == std::string_view::npos ? text.size() - anfang : ende - anfang);
    while (!zeile.empty() && std::isspace(static_cast<unsigned char>(zeile.front()))) zeile.remove_prefix(1);
    while (!zeile.empty() && std::isspace(static_cast<unsigned char>(zeile.back()))) zeile.remove_suffix(1);
    return std::string(zeile);
  }
  return "";
}

std::string zeitText(std::chrono::milliseconds limit) {
  return Format("Die lokale Prüfung dauerte länger als %d Sekunden und wurde beendet.",
                static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
}

// The result of one file from what the validator wrote for it: its report
// when there is one, else the last lines of its output; `laufFehler`, when
// not empty, stands in for an output without any lines.
validator::Ergebnis ergebnisAusAusgabe(const std::string& ausgabe, const std::string& fehlerausgabe,
                                       std::string_view name, const std::string& mustang,
                                       const std::string& laufFehler) {
  if (auto bericht = BerichtAusschneiden(ausgabe)) return BerichtErgebnis(*bericht, name, mustang);
  const std::string alles = NachUTF8(fehlerausgabe + "\n" + ausgabe);
  if (std::string ursache = grenzeErreicht(alles); !ursache.empty())
    return validator::Fehlgeschlagen(validator::FehlerZuGross, MitDetails(TextZuGrossOderTief, ursache));
  std::string rest = letzteZeilen(alles);
  if (rest.empty() && !laufFehler.empty()) rest = "Java: " + laufFehler;
  return validator::Fehlgeschlagen(validator::FehlerLokal, MitDetails(TextKeinBericht, rest));
}

std::string dateiLesen(const fs::path& p) {
  std::ifstream ein(p, std::ios::binary);
  std::stringstream text;
  text << ein.rdbuf();
  return text.str();
}

// How many files the batch launcher reported done in its output.
size_t gemeldet(const std::string& ausgabe) {
  static constexpr std::string_view zeile = "zelto-stapel:fertig ";
  size_t n = 0;
  for (size_t pos = ausgabe.find(zeile); pos != std::string::npos; pos = ausgabe.find(zeile, pos + zeile.size())) ++n;
  return n;
}

}  // namespace

std::string_view StapelSHA256() { return erzeugt::StapelSHA256; }

size_t JavaHeapMiB(size_t eingabe) {
  return std::min<size_t>(kJavaHeapHoechstMiB, kJavaHeapGrundMiB + 16 * ((eingabe + (1 << 20) - 1) >> 20));
}

std::string StandardBasis() {
  if (version::Entwicklung()) {
    const char* v = std::getenv("ZELTO_PRUEFER");
    if (v && *v) return v;
  }
  std::error_code ec;
  fs::path programm = fs::read_symlink("/proc/self/exe", ec);
  if (ec || programm.empty()) return "pruefer";
  return (programm.parent_path() / "pruefer").string();
}

std::string Pruefer::basis() const { return Basis.empty() ? StandardBasis() : Basis; }

std::string Pruefer::JarPfad() const { return (fs::path(basis()) / "Mustang-CLI.jar").string(); }

std::string Pruefer::JavaPfad() const {
  fs::path eigene = fs::path(basis()) / "jre" / "bin" / "java";
  if (ausfuehrbar(eigene)) return eigene.string();
  return prozess::Finden("java");
}

Ergebnis<Ausstattung> Pruefer::Stand() const {
  std::error_code ec;
  if (JavaPfad().empty() || !fs::is_regular_file(JarPfad(), ec)) return Fehlschlag(std::string(TextNichtInstalliert));
  Ausstattung a;
  std::ifstream ein(fs::path(basis()) / "pruefer.json", std::ios::binary);
  if (!ein) return a;
  std::stringstream text;
  text << ein.rdbuf();
  auto j = JsonLesen(text.str());
  if (!j || !j->is_object()) return a;
  a.mustang = textFeld(*j, "mustang");
  a.java = textFeld(*j, "java");
  a.jarSha256 = textFeld(*j, "jarSha256");
  a.quelle = textFeld(*j, "quelle");
  a.eingerichtet = textFeld(*j, "eingerichtet");
  a.lizenzhinweis = textFeld(*j, "lizenzhinweis");
  return a;
}

Ergebnis<> Pruefer::jarPruefen() const { return digestPruefen(JarPfad(), ErwarteteJarSHA256); }

std::string Pruefer::StapelPfad() const { return (fs::path(basis()) / "Stapelpruefung.class").string(); }

validator::Ergebnis Pruefer::Pruefen(std::stop_token halt, std::string_view name, std::string_view bytes) {
  std::lock_guard<std::mutex> sperre(mu_);
  return pruefenEinzeln(halt, name, bytes);
}

validator::Ergebnis Pruefer::pruefenEinzeln(std::stop_token halt, std::string_view name, std::string_view bytes) {
  auto stand = Stand();
  if (!stand) return validator::Fehlgeschlagen(validator::FehlerNichtInstalliert, stand.error().Text());
  if (auto j = jarPruefen(); !j) return validator::Fehlgeschlagen(validator::FehlerNichtInstalliert, j.error().Text());

  Arbeitsordner ordner;
  std::error_code ec;
  std::string muster = (fs::temp_directory_path(ec) / "zelto-pruefung-XXXXXX").string();
  if (ec || ::mkdtemp(muster.data()) == nullptr) {
    std::string grund = (ec ? SystemFehler(ec) : SystemFehler(errno)).Text();
    return validator::Fehlgeschlagen(validator::FehlerLokal, "Temporärer Ordner für die Prüfung nicht anlegbar: " + grund);
  }
  ordner.pfad = muster;
  std::string datei = "pruefling" + endung(name, bytes);
  if (auto s = schreiben(ordner.pfad / datei, bytes); !s)
    return validator::Fehlgeschlagen(validator::FehlerLokal, "Prüfdatei nicht schreibbar: " + s.error().Text());

  auto limit = Zeitlimit.count() > 0 ? Zeitlimit : std::chrono::duration_cast<std::chrono::milliseconds>(StandardZeitlimit);
  auto frist = std::chrono::steady_clock::now() + limit;
  std::vector<std::string> argv = {JavaPfad()};
  for (auto& o : javaOptionen(bytes.size())) argv.push_back(std::move(o));
  for (std::string a : {std::string("-jar"), fs::absolute(JarPfad(), ec).string(), std::string("--no-notices"),
                        std::string("--action"), std::string("validate"), std::string("--source"), datei})
    argv.push_back(std::move(a));
  prozess::Optionen optionen;
  optionen.frist = frist;
  optionen.halt = halt;
  optionen.ordner = ordner.pfad.string();
  optionen.umgebung = javaUmgebung();
  optionen.getrennt = true;
  optionen.suchen = false;
  auto lauf = prozess::Ausfuehren(argv, optionen);
  if (!lauf) {
    // Not started at all: no output, so the reason is the start failure.
    return validator::Fehlgeschlagen(validator::FehlerLokal, MitDetails(TextKeinBericht, lauf.error().Text()));
  }
  if (lauf->abgelaufen) return validator::Fehlgeschlagen(validator::FehlerZeit, zeitText(limit));
  if (lauf->abgebrochen) return validator::Fehlgeschlagen(validator::FehlerAbgebrochen, "Prüfung abgebrochen.");
  return ergebnisAusAusgabe(lauf->ausgabe, lauf->fehlerausgabe, name, stand->mustang,
                            lauf->Ok() ? "" : lauf->Beschreibung());
}

std::vector<validator::Ergebnis> Pruefer::PruefenStapel(std::stop_token halt, const std::vector<Pruefling>& dateien) {
  std::vector<validator::Ergebnis> erg(dateien.size());
  if (dateien.empty()) return erg;
  std::lock_guard<std::mutex> sperre(mu_);
  auto alleOffenen = [&](const std::vector<size_t>& offen, const validator::Ergebnis& e) {
    for (size_t i : offen) erg[i] = e;
  };
  std::error_code ec;
  if (!fs::is_regular_file(StapelPfad(), ec)) {
    // An installation without the launcher: one Java start per file.
    for (size_t i = 0; i < dateien.size(); ++i) erg[i] = pruefenEinzeln(halt, dateien[i].name, dateien[i].bytes);
    return erg;
  }
  std::vector<size_t> offen(dateien.size());
  for (size_t i = 0; i < offen.size(); ++i) offen[i] = i;
  auto stand = Stand();
  if (!stand) {
    alleOffenen(offen, validator::Fehlgeschlagen(validator::FehlerNichtInstalliert, stand.error().Text()));
    return erg;
  }

  Arbeitsordner ordner;
  std::string muster = (fs::temp_directory_path(ec) / "zelto-pruefung-XXXXXX").string();
  if (ec || ::mkdtemp(muster.data()) == nullptr) {
    std::string grund = (ec ? SystemFehler(ec) : SystemFehler(errno)).Text();
    alleOffenen(offen, validator::Fehlgeschlagen(validator::FehlerLokal,
                                                 "Temporärer Ordner für die Prüfung nicht anlegbar: " + grund));
    return erg;
  }
  ordner.pfad = muster;
  // Each file in a folder of its own under the same name as a single check
  // gives it, so that its report is the same.
  auto teilordner = [&](size_t i) { return ordner.pfad / std::to_string(i); };
  std::vector<size_t> bereit;
  for (size_t i : offen) {
    fs::create_directory(teilordner(i), ec);
    Ergebnis<> s = ec ? Ergebnis<>(Fehlschlag(SystemFehler(ec)))
                      : schreiben(teilordner(i) / ("pruefling" + endung(dateien[i].name, dateien[i].bytes)),
                                  dateien[i].bytes);
    if (!s)
      erg[i] = validator::Fehlgeschlagen(validator::FehlerLokal, "Prüfdatei nicht schreibbar: " + s.error().Text());
    else
      bereit.push_back(i);
  }
  offen = std::move(bereit);

  auto limit = Zeitlimit.count() > 0 ? Zeitlimit : std::chrono::duration_cast<std::chrono::milliseconds>(StandardZeitlimit);
  std::string klassenpfad = fs::absolute(JarPfad(), ec).string() + ":" + fs::absolute(basis(), ec).string();
  // The first PDF and the first XML side by side while no run has ended
  // abnormally: a runtime that ended during a file (crash, heap) may have
  // been ended by the other file in flight, so the files from there on are
  // checked one after the other, and whatever ended the run is found in its
  // own file.
  bool nebeneinander = true;
  while (!offen.empty()) {
    if (halt.stop_requested()) {
      alleOffenen(offen, validator::Fehlgeschlagen(validator::FehlerAbgebrochen, "Prüfung abgebrochen."));
      break;
    }
    // Before every start: the validator and the launcher as installed.
    auto digest = jarPruefen();
    if (digest) digest = digestPruefen(StapelPfad(), ErwarteteStapelSHA256);
    if (!digest) {
      alleOffenen(offen, validator::Fehlgeschlagen(validator::FehlerNichtInstalliert, digest.error().Text()));
      break;
    }
    std::vector<std::string> argv = {JavaPfad()};
    size_t groesste = 0, zweite = 0;
    for (size_t i : offen) {
      size_t n = dateien[i].bytes.size();
      if (n > groesste) {
        zweite = groesste;
        groesste = n;
      } else {
        zweite = std::max(zweite, n);
      }
    }
    for (auto& o : javaOptionen(groesste)) argv.push_back(std::move(o));
    // The heap stays the one for the largest file; two files share it only
    // where the two largest together still fit the input it was sized for.
    const bool zuZweit =
        nebeneinander && offen.size() > 1 && JavaHeapMiB(groesste + zweite) == JavaHeapMiB(groesste);
    if (zuZweit) argv.push_back("-Dzelto.stapel.nebeneinander=1");
    // A batch is over in seconds: the quick compiler alone and the simple
    // collector keep the runtime's own threads from taking most of the CPU
    // (the optimising compiler would pay off only in a long run). Neither
    // changes what the validator computes.
    argv.push_back("-XX:TieredStopAtLevel=1");
    argv.push_back("-XX:+UseSerialGC");
    // The validator's classes take more than the first threshold of the
    // class space, which would cost a full collection early in every run;
    // the space itself is not limited by this.
    argv.push_back("-XX:MetaspaceSize=128m");
    argv.push_back("-cp");
    argv.push_back(klassenpfad);
    argv.push_back("Stapelpruefung");
    for (size_t i : offen) argv.push_back(teilordner(i).string());

    // Each file has the whole limit, from the end of the one before (the
    // first from the start of the runtime).
    size_t gesehen = 0;
    auto frist = std::chrono::steady_clock::now() + limit;
    prozess::Optionen optionen;
    optionen.frist = frist;
    optionen.fristNachAusgabe = [&](const std::string& ausgabe) {
      if (size_t n = gemeldet(ausgabe); n > gesehen) {
        gesehen = n;
        frist = std::chrono::steady_clock::now() + limit;
      }
      return frist;
    };
    optionen.halt = halt;
    optionen.ordner = ordner.pfad.string();
    optionen.umgebung = javaUmgebung();
    optionen.getrennt = true;
    optionen.suchen = false;
    auto lauf = prozess::Ausfuehren(argv, optionen);
    if (!lauf) {
      alleOffenen(offen, validator::Fehlgeschlagen(validator::FehlerLokal, MitDetails(TextKeinBericht, lauf.error().Text())));
      break;
    }
    size_t fertig = std::min(gemeldet(lauf->ausgabe), offen.size());
    for (size_t k = 0; k < fertig; ++k) {
      size_t i = offen[k];
      erg[i] = ergebnisAusAusgabe(dateiLesen(teilordner(i) / "ausgabe"), dateiLesen(teilordner(i) / "fehlerausgabe"),
                                  dateien[i].name, stand->mustang, "");
    }
    if (fertig == offen.size()) break;
    size_t i = offen[fertig];
    if (lauf->abgebrochen) {
      alleOffenen(std::vector<size_t>(offen.begin() + static_cast<std::ptrdiff_t>(fertig), offen.end()),
                  validator::Fehlgeschlagen(validator::FehlerAbgebrochen, "Prüfung abgebrochen."));
      break;
    }
    if (lauf->abgelaufen) {
      erg[i] = validator::Fehlgeschlagen(validator::FehlerZeit, zeitText(limit));
    } else if (zuZweit) {
      // Ended during two files: both again, one after the other.
      nebeneinander = false;
      offen.erase(offen.begin(), offen.begin() + static_cast<std::ptrdiff_t>(fertig));
      continue;
    } else if (std::string ursache = grenzeErreicht(NachUTF8(lauf->fehlerausgabe + "\n" + lauf->ausgabe));
               !ursache.empty()) {
      // The runtime ended at its heap or stack limit (it says so on its own
      // standard output or error, not in the file's). After other files the
      // heap also held what they left (the validator keeps every rule set
      // it compiled): the file gets a runtime of its own first, and only
      // there, where it is the first, is it too large.
      if (fertig > 0) {
        offen.erase(offen.begin(), offen.begin() + static_cast<std::ptrdiff_t>(fertig));
        continue;
      }
      erg[i] = validator::Fehlgeschlagen(validator::FehlerZuGross, MitDetails(TextZuGrossOderTief, ursache));
    } else {
      // The runtime ended during this file: what it wrote for the file, and
      // what the runtime itself said last.
      erg[i] = ergebnisAusAusgabe(dateiLesen(teilordner(i) / "ausgabe"),
                                  dateiLesen(teilordner(i) / "fehlerausgabe") + "\n" + lauf->fehlerausgabe,
                                  dateien[i].name, stand->mustang, lauf->Ok() ? "" : lauf->Beschreibung());
    }
    // The files after it get a runtime of their own.
    offen.erase(offen.begin(), offen.begin() + static_cast<std::ptrdiff_t>(fertig) + 1);
  }
  return erg;
}

}  // namespace zelto::lokalpruefer
