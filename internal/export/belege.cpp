// The document tree "belege/": every archived file in the folder of each case
// that uses it, re-hashed on its way into the ZIP, and the files of no case
// apart. Every use leaves a row for "dateien.csv".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "internal/basis/format.h"
#include "internal/basis/utf8.h"
#include "internal/export/intern.h"

namespace zelto::datenexport {
namespace fs = std::filesystem;

namespace {

// Decoding goes through GueltigesUtf8 first, so the loop can trust the lead byte for the length of
// a sequence. The lead byte gives its low bits and each continuation byte adds six: "ü" is C3 BC,
// so 0x03 shifted by six and joined with 0x3C gives U+00FC. Working on code points lets sicher
// count and cut characters instead of bytes.
std::u32string zeichen(std::string_view s) {
  std::string gueltig = GueltigesUtf8(s);
  std::u32string aus;
  for (size_t i = 0; i < gueltig.size();) {
    auto b = static_cast<unsigned char>(gueltig[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + k < gueltig.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(gueltig[i + k]) & 0x3F);
    aus.push_back(c);
    i += n;
  }
  return aus;
}

// The inverse of zeichen: the thresholds 0x80, 0x800 and 0x10000 choose one to four bytes, so
// U+00FC becomes C3 BC again.
std::string utf8(std::u32string_view s) {
  std::string aus;
  for (char32_t c : s) {
    if (c < 0x80) {
      aus.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      aus.push_back(static_cast<char>(0xC0 | (c >> 6)));
      aus.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      aus.push_back(static_cast<char>(0xE0 | (c >> 12)));
      aus.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      aus.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      aus.push_back(static_cast<char>(0xF0 | (c >> 18)));
      aus.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      aus.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      aus.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return aus;
}

// Control characters count as forbidden too, so a tab or line break inside a name becomes an
// underscore in sicher rather than being trimmed as white space.
bool verboten(char32_t c) {
  return c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
         c == '>' || c == '|';
}

// Both limits count code points, and EndungMax includes the dot. Since 120 code points can take up
// to 480 bytes in UTF-8, sicher needs a separate limit in bytes.
constexpr size_t NameMax = 120;
constexpr size_t EndungMax = 20;

// Compares the last four bytes without regard to case, so "A.PDF" matches. The cast to unsigned
// char is needed because std::tolower is undefined for negative values.
bool endetAufPdf(const std::string& pfad) {
  if (pfad.size() < 4) return false;
  std::string e = pfad.substr(pfad.size() - 4);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ".pdf";
}

struct Archivdatei {
  int64_t id = 0;
  std::string sha256;
  int64_t groesse = 0;
  std::string originalname, ablage, aufgenom;
};

// One use of an archived file by a case. The same file may appear in several of these, even within
// one case; name is already the cleaned file name, without the folder.
struct Verwendung {
  int64_t vorgang = 0, datei = 0;
  std::string art, name;
};

// At most `n` bytes of UTF-8, cut before a continuation byte never.
std::string_view ganzeZeichen(std::string_view s, size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

// Turns any text into a single path component that is never empty. Each run of forbidden
// characters shrinks to one underscore, so "RE//7:1" becomes "RE_7_1"; then the ends are trimmed,
// and the length is cut first in characters and then in bytes. A text such as ".." loses
// everything in the trimming and comes back as "Datei".
std::string sicher(std::string_view text, size_t bytesMax) {
  std::u32string z;
  bool inLauf = false;
  for (char32_t c : zeichen(text)) {
    if (verboten(c)) {
      if (!inLauf) z.push_back(U'_');
      inLauf = true;
      continue;
    }
    inLauf = false;
    z.push_back(c);
  }
  size_t a = 0, e = z.size();
  while (a < e && IstLeerraum(z[a])) ++a;
  while (e > a && IstLeerraum(z[e - 1])) --e;
  while (a < e && (z[a] == U'.' || z[a] == U' ')) ++a;
  while (e > a && (z[e - 1] == U'.' || z[e - 1] == U' ')) --e;
  z = z.substr(a, e - a);
  if (z.empty()) return "Datei";
  if (z.size() > NameMax) {
    std::u32string endung;
    // Only a short tail counts as an extension. With ".pdf" the name keeps its first 116
    // characters and the four of the extension; a dot further than 20 characters from the end is
    // treated as part of the name.
    if (size_t p = z.rfind(U'.'); p != std::u32string::npos && z.size() - p <= EndungMax) endung = z.substr(p);
    z = z.substr(0, NameMax - endung.size()) + endung;
  }
  std::string aus = utf8(z);
  if (aus.size() <= bytesMax) return aus;
  // Then the bytes: the extension stays when it leaves room for a name.
  std::string endung;
  // Requiring the extension to be shorter than half of bytesMax also keeps the subtraction below
  // from wrapping around, as both sides are unsigned.
  if (size_t p = aus.rfind('.'); p != std::string::npos && p > 0 && zeichen(aus.substr(p)).size() <= EndungMax &&
                                  aus.size() - p < bytesMax / 2)
    endung = aus.substr(p);
  return std::string(ganzeZeichen(aus, bytesMax - endung.size())) + endung;
}

// Returns the path itself on its first request and a numbered one afterwards: a second
// "belege/V00001/Rechnung.pdf" becomes "belege/V00001/Rechnung (2).pdf". The numbered path is
// recorded as well, so a later request for exactly that name moves on to another number.
std::string Pfade::eindeutig(const std::string& pfad) {
  if (vergeben_.insert(pfad).second) return pfad;
  size_t trenner = pfad.find_last_of("/\\");
  size_t punkt = pfad.rfind('.');
  // A dot in the folder is no extension: in "belege/V00001_R.1/Beleg" the last dot lies before the
  // separator, and splitting there would put the number into the folder name.
  if (punkt != std::string::npos && trenner != std::string::npos && punkt < trenner) punkt = std::string::npos;
  std::string basis = punkt == std::string::npos ? pfad : pfad.substr(0, punkt);
  std::string endung = punkt == std::string::npos ? "" : pfad.substr(punkt);
  const size_t trennerBasis = basis.find_last_of("/\\");
  const size_t nameAnfang = trennerBasis == std::string::npos ? 0 : trennerBasis + 1;
  for (int64_t n = 2;; ++n) {
    const std::string zusatz = Format(" (%d)%s", n, endung);
    std::string_view name = std::string_view(basis).substr(nameAnfang);
    // The number and the extension are kept whole and the name gives way, so the component stays
    // within NamenBytesMax even when the name had already filled it.
    if (name.size() + zusatz.size() > NamenBytesMax)
      name = ganzeZeichen(name, NamenBytesMax - std::min(zusatz.size(), NamenBytesMax));
    std::string k = basis.substr(0, nameAnfang) + std::string(name) + zusatz;
    if (vergeben_.insert(k).second) return k;
  }
}

// Works in three stages: load the archive index, collect the uses from four tables, then write.
// Uses are written in the order collected, which decides which one gives a shared file its name:
// the original comes before outputs, duplicates and sent mails.
Ergebnis<Belegstand> belegeSchreiben(Schreiber& s, Zusatz& zusatz, store::Abfrager& db,
                                     const std::string& archivOrdner) {
  Belegstand stand;
  std::map<int64_t, Archivdatei> archiv;
  auto dateien = db.Query("SELECT id, sha256, groesse, originalname, ablage, aufgenommen FROM archiv_datei ORDER BY id");
  if (!dateien) return Fehlschlag(dateien.error());
  for (const auto& z : *dateien)
    archiv[z.Ganz(0)] = {z.Ganz(0), z.Text(1), z.Ganz(2), z.Text(3), z.Text(4), z.Text(5)};

  // Every use is collected before anything is written, so that the order of
  // the tree does not hang on the order of the writes.
  std::map<int64_t, std::string> ordner;
  std::vector<Verwendung> verwendungen;
  auto vorgaenge = db.Query("SELECT id, rechnungsnummer, original_id FROM vorgang ORDER BY id");
  if (!vorgaenge) return Fehlschlag(vorgaenge.error());
  for (const auto& z : *vorgaenge) {
    std::string o = Format("belege/V%05d", z.Ganz(0));
    std::string nummer = z.Text(1);
    bool leer = true;
    // A blank invoice number leaves the folder as "V00001"; passed to sicher it would come back as
    // "Datei" and give a misleading suffix.
    for (char32_t c : zeichen(nummer))
      if (!IstLeerraum(c)) leer = false;
    // The length taken off includes the slash, which stands in for the underscore added here:
    // "/V00001" is 7 bytes, as many as "V00001_". The whole folder name thus stays within
    // NamenBytesMax.
    if (!leer) o += "_" + sicher(nummer, NamenBytesMax - (o.size() - o.rfind('/')));
    ordner[z.Ganz(0)] = o;
    auto it = archiv.find(z.Ganz(2));
    std::string name = it == archiv.end() ? "" : it->second.originalname;
    // The 9 bytes taken off are those of the prefix "Original_".
    verwendungen.push_back({z.Ganz(0), z.Ganz(2), "original", "Original_" + sicher(name, NamenBytesMax - 9)});
  }
  auto ausgaben = db.Query("SELECT vorgang_id, datei_id, dateiname FROM ausgabe ORDER BY id");
  if (!ausgaben) return Fehlschlag(ausgaben.error());
  for (const auto& z : *ausgaben) verwendungen.push_back({z.Ganz(0), z.Ganz(1), "ausgabe", sicher(z.Text(2))});
  auto duplikate = db.Query("SELECT vorgang_id, dateien FROM ausfertigung ORDER BY id");
  if (!duplikate) return Fehlschlag(duplikate.error());
  for (const auto& z : *duplikate) {
    // A list that does not read is taken as empty; it is no reason to stop.
    auto liste = JsonLesen(z.Text(1));
    if (!liste || !liste->is_array()) continue;
    for (const auto& e : *liste) {
      if (!e.is_object()) continue;
      auto id = e.find("dateiId");
      auto name = e.find("dateiname");
      // An entry without an integer id gets 0 and is passed over in the write loop below unless
      // the archive has a file of that id.
      int64_t dateiId = id != e.end() && id->is_number_integer() ? id->get<int64_t>() : 0;
      std::string dateiname = name != e.end() && name->is_string() ? name->get<std::string>() : "";
      verwendungen.push_back({z.Ganz(0), dateiId, "duplikat", sicher(dateiname)});
    }
  }
  auto versand = db.Query("SELECT vorgang_id, nachricht_id, id FROM versand ORDER BY id");
  if (!versand) return Fehlschlag(versand.error());
  for (const auto& z : *versand)
    verwendungen.push_back({z.Ganz(0), z.Ganz(1), "versand", Format("Versand_%d.eml", z.Ganz(2))});

  Pfade pfade;
  std::set<int64_t> benutzt;
  // Maps a case and a file to the path written, or to an empty string if the file was missing. The
  // case is part of the key so that every folder is complete: a file used by two cases is written
  // twice.
  std::map<std::pair<int64_t, int64_t>, std::string> geschrieben;

  // Copies one archive file into the ZIP and adds its row. A missing file is a success with an
  // empty path, which the caller stores; an error result ends the whole export.
  auto schreiben = [&](const Archivdatei& a, int64_t vorgang, const std::string& art,
                       const std::string& pfad) -> Ergebnis<std::string> {
    Dateizeile zeile{a.id, vorgang, art, fs::path(pfad).filename().string(), pfad, a.sha256, a.groesse,
                     a.aufgenom, "ok"};
    fs::path quelle = fs::path(archivOrdner) / fs::path(a.ablage).make_preferred();
    int fd = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      int e = errno;
      // Only a file that is not there counts as a finding. Other failures, such as denied access,
      // stop the export, because they say nothing about whether the archive is complete.
      if (e != ENOENT && e != ENOTDIR) return Fehlschlag(Fehlerf("%s: %w", quelle.string(), SystemFehler(e)));
      zeile.pfad.clear();
      zeile.pruefung = "fehlt";
      stand.abweichungen.push_back(Format("Archivdatei %d (%s) fehlt", a.id, a.originalname));
      zusatz.push_back(std::move(zeile));
      return std::string();
    }
    // Closes the descriptor on every way out below, including the error returns.
    struct Zu {
      int fd;
      ~Zu() { ::close(fd); }
    } zu{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return Fehlschlag(Fehlerf("%s: %w", quelle.string(), SystemFehler(errno)));
    sicherung::FdQuelle q(fd);
    auto d = s.datei(pfad, q, !endetAufPdf(pfad), static_cast<int64_t>(st.st_size));
    if (!d) return Fehlschlag(d.error());
    // The bytes stay in the ZIP as read; the row keeps what the archive recorded.
    if (d->sha256 != a.sha256) {
      zeile.pruefung = "abweichend";
      stand.abweichungen.push_back(Format("Archivdatei %d (%s): Prüfsumme stimmt nicht", a.id, a.originalname));
    }
    // Files with a differing checksum are counted too, since they are in the ZIP; missing ones
    // returned earlier and are not.
    ++stand.belege;
    zusatz.push_back(std::move(zeile));
    return pfad;
  };

  for (const auto& v : verwendungen) {
    auto a = archiv.find(v.datei);
    // Without an archive row there is neither a path to read nor a checksum to compare, so such a
    // use leaves no row.
    if (a == archiv.end()) continue;
    // Marked before writing, so that a file missing on disk is reported under its case and not
    // again among the files of no case.
    benutzt.insert(v.datei);
    auto paar = std::make_pair(v.vorgang, v.datei);
    if (auto g = geschrieben.find(paar); g != geschrieben.end()) {
      // A repeat of a file that was missing at its first use is missing still.
      zusatz.push_back({a->second.id, v.vorgang, v.art, v.name, g->second, a->second.sha256, a->second.groesse,
                        a->second.aufgenom, g->second.empty() ? "fehlt" : "ok (gleiche Datei)"});
      continue;
    }
    auto o = ordner.find(v.vorgang);
    std::string basis = o != ordner.end() ? o->second : Format("belege/V%05d", v.vorgang);
    std::string pfad = pfade.eindeutig(basis + "/" + v.name);
    auto w = schreiben(a->second, v.vorgang, v.art, pfad);
    if (!w) return Fehlschlag(w.error());
    geschrieben[paar] = *w;
  }
  // The map is sorted by id, which keeps numbered names in this shared folder the same from one
  // export to the next for the same data. The rows carry 0 as their case.
  for (const auto& [id, a] : archiv) {
    if (benutzt.count(id)) continue;
    std::string pfad = pfade.eindeutig("belege/_ohne_vorgang/" + sicher(a.originalname));
    auto w = schreiben(a, 0, "ohne_vorgang", pfad);
    if (!w) return Fehlschlag(w.error());
  }
  return stand;
}

}  // namespace zelto::datenexport
