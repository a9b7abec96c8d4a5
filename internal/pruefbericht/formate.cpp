/*
 * Reads the versions of the rule sets and of veraPDF out of a checker archive and combines them
 * with the findings of a report into one Formate value. regelstandLesen walks the archive once,
 * collecting folder names and the start of a few files, and picks the versions out with regular
 * expressions afterwards. The result for the path read last is kept behind a mutex, so repeated
 * reports on one archive do not open it again. formateErmitteln calls it, then adds the profile
 * verdict and, for a PDF, what the document claims and what its check found.
 */
#include <archive.h>
#include <archive_entry.h>
#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

namespace {

const RE2 Regelordner(R"(^xslt/((?:ZF|XR)_\d+)/)");
const RE2 CENStand(R"(version (\d+\.\d+\.\d+) - Last update: (\d{4}-\d{2}-\d{2}))");
const RE2 XRStand(R"(XRechnung (\d+\.\d+\.\d+) compatible)");
// Without (?m) RE2 matches ^ only at the start of the text, and a properties file that opens with
// a comment line would yield no version.
const RE2 PomVersion(R"((?m)^version=(\S+))");

constexpr std::string_view CENEintrag = "xslt/en16931schematron/EN16931-CII-validation.xslt";
constexpr std::string_view XRDatei = "/XRechnung-CII-validation.xslt";
constexpr std::string_view Pom[] = {"META-INF/maven/org.verapdf/validation-model-jakarta/pom.properties",
                                    "META-INF/maven/org.verapdf/validation-model/pom.properties"};
constexpr size_t RegelGrenze = size_t{1} << 20;
constexpr size_t PomGrenze = 4096;

struct Lesefrei {
  void operator()(archive* a) const { archive_read_free(a); }
};

// Up to `grenze` bytes of the current entry; what was read before an error stays.
std::string eintragLesen(archive* a, size_t grenze) {
  std::string s;
  char puf[16384];
  while (s.size() < grenze) {
    la_ssize_t n = archive_read_data(a, puf, std::min(sizeof puf, grenze - s.size()));
    if (n <= 0) break;
    s.append(puf, static_cast<size_t>(n));
  }
  return s;
}

std::mutex cacheSperre;
std::string cachePfad;
Regelstand cacheStand;

}  // namespace

Regelstand regelstandLesen(const std::string& jar) {
  if (jar.empty()) return {};
  // Held while the archive is read, so parallel callers with the same path wait and then take the
  // cached result.
  std::lock_guard sperre(cacheSperre);
  if (jar == cachePfad) return cacheStand;

  // The seekable ZIP reader indexes the central directory and skips the data
  // of entries it is not asked for. Which XRechnung folder is the newest is
  // known only after all names, so every candidate rule file is kept (capped).
  std::unique_ptr<archive, Lesefrei> a(archive_read_new());
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_filename(a.get(), jar.c_str(), 1 << 16) != ARCHIVE_OK) return {};
  std::set<std::string> zf, xr;
  std::map<std::string, std::string> inhalte;
  archive_entry* e = nullptr;
  for (;;) {
    int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    // ARCHIVE_WARN still delivers a usable entry. Of the worse results only ARCHIVE_FATAL ends the
    // walk, keeping what was collected; the others cost one entry.
    if (r < ARCHIVE_WARN) {
      if (r == ARCHIVE_FATAL) break;
      continue;
    }
    const char* roh = archive_entry_pathname(e);
    if (!roh) continue;
    std::string name = roh;
    std::string ordner;
    if (RE2::PartialMatch(name, Regelordner, &ordner)) (ordner.starts_with("ZF") ? zf : xr).insert(ordner);
    if (name == CENEintrag || (name.starts_with("xslt/XR_") && name.ends_with(XRDatei)))
      inhalte[name] = eintragLesen(a.get(), RegelGrenze);
    else if (name == Pom[0] || name == Pom[1])
      inhalte[name] = eintragLesen(a.get(), PomGrenze);
  }

  Regelstand s;
  // The set sorts as text, so its last element need not have the highest number: "ZF_24" follows
  // "ZF_232" because 4 sorts after 3.
  if (!zf.empty()) s.ZUGFeRD = "Regelsatz " + *zf.rbegin();
  std::string version, datum;
  if (auto it = inhalte.find(std::string(CENEintrag));
      it != inhalte.end() && RE2::PartialMatch(it->second, CENStand, &version, &datum))
    s.EN16931 = "CEN-Schematron " + version + " (Stand " + datum + ")";
  // Only the last folder counts: if its rule file is absent or names no version, XRechnung stays
  // empty even when another folder has one.
  if (!xr.empty())
    if (auto it = inhalte.find("xslt/" + *xr.rbegin() + std::string(XRDatei));
        it != inhalte.end() && RE2::PartialMatch(it->second, XRStand, &version))
      s.XRechnung = "XRechnung " + version;
  for (auto pom : Pom)
    if (auto it = inhalte.find(std::string(pom)); it != inhalte.end() && RE2::PartialMatch(it->second, PomVersion, &version)) {
      s.VeraPDF = "veraPDF " + version;
      break;
    }
  cachePfad = jar;
  cacheStand = s;
  return s;
}

Formate formateErmitteln(bool istPDF, const std::string& jar, const std::string& engine, const Bericht& b) {
  Formate f;
  f.Syntax = b.Dokument.Syntax;
  f.Spezifikation = b.Dokument.Profil;
  f.XMLDatei = b.XMLDatei;
  f.ProfilXML = profilAusKennung(b.Dokument.Profil);
  f.Regelstand = regelstandLesen(jar);
  // Set on the returned copy, so the cached value never carries an engine version.
  f.Regelstand.Mustang = engine;
  // The verdict on the profile is the classification's: ZUGFeRD 1.0 is not
  // admissible; an unknown profile, or an XML whose rules did not run, has
  // no verdict ("nicht geprüft").
  if (!b.Dokument.Profil.empty()) {
    const auto k = text::klein(b.Dokument.Profil);
    const std::string fremd = profilFremd(b.Dokument);
    if (fremd == "zugferd1")
      f.ProfilZulaessig = false;
    else if (fremd.empty() && b.XMLNichtGeprueft.empty())
      f.ProfilZulaessig = k.find("minimum") == std::string::npos && k.find("basicwl") == std::string::npos;
  }
  if (!istPDF) return f;
  if (b.PDFInfo) {
    const auto& p = *b.PDFInfo;
    f.PDFVersion = p.PDFVersion;
    f.PDFKopf = p.PDFKopf;
    f.PDFAAngabe = p.PDFAKennung;
    f.ProfilXMP = p.FxProfil;
    f.FxVersion = p.FxVersion;
    f.FxNamensraum = p.FxNamensraum;
    const std::string angabe = text::gross(p.PDFAKennung);
    // Part 3 is the part of PDF/A that admits attachments of any format, such as the invoice XML.
    // Upper-casing first lets "PDF/A-3u" match.
    f.PDFAPasst = angabe == "PDF/A-3A" || angabe == "PDF/A-3B" || angabe == "PDF/A-3U";
    // With either profile unknown ProfilPasst is left alone, so a missing value is not reported as
    // a mismatch.
    if (!f.ProfilXMP.empty() && !f.ProfilXML.empty())
      f.ProfilPasst = text::profilSchluessel(f.ProfilXMP) == text::profilSchluessel(f.ProfilXML);
  }
  if (b.PDFA.Geprueft) {
    f.PDFAGeprueft = b.PDFA.Version;
    f.PDFAErfuellt = b.PDFA.Gueltig;
  }
  return f;
}

}  // namespace zelto::pruefbericht
