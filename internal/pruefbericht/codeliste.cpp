/*
 * Finds the permitted values behind a failed code-list rule and turns them into a hint for the
 * reader. erwartet starts the path: codelisteAusKriterium takes a file name and a list number out
 * of the rule's test expression and looks them up in a process-wide cache. On a miss codedbLesen
 * picks the matching entry in the checker's ZIP archive, reads it and collects the values by list
 * number. Each failure on the way ends in an empty result, so a finding whose list can't be
 * resolved stays as it was.
 */
#include <archive.h>
#include <archive_entry.h>
#include <re2/re2.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "internal/basis/format.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/text.h"
#include "internal/pruefbericht/tokens.h"

namespace zelto::pruefbericht {

namespace {

// From "document('Test_codedb.xml')/codedb/cl[@id=12]" the groups take "Test_codedb.xml" and "12".
// The name class has no slash, so a captured name never carries a folder.
const RE2 ListenVerweis(R"(document\('([A-Za-z0-9_.-]+_codedb\.xml)'\)/codedb/cl\[@id=(\d+)\])");

// A code-list file is read at most this far: the checker's own files are far
// smaller, a larger one is not read whole.
constexpr size_t CodedbGrenze = size_t{8} << 20;

// archive_read_free also closes an archive that is still open, so one call is enough on each way
// out.
struct ArchivFrei {
  void operator()(archive* a) const { archive_read_free(a); }
};

// One cache per running program, bound to one program-file path. A file read
// once stays, also when nothing was found in it.
struct Cache {
  // Guards both fields below; they must change together, since the contents belong to the stored
  // path.
  std::mutex sperre;
  std::string pfad;
  // File name to list number to values.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> dateien;
};
// A function-local static is built on first use, and the language makes that step thread-safe.
Cache& cache() {
  static Cache c;
  return c;
}

// An archive is read forward only, so choosing an entry and reading it each need a fresh handle.
// If opening fails, the unique_ptr frees the handle and the caller gets null.
std::unique_ptr<archive, ArchivFrei> oeffnen(const std::string& jar) {
  std::unique_ptr<archive, ArchivFrei> a(archive_read_new());
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_filename(a.get(), jar.c_str(), 1 << 16) != ARCHIVE_OK) return nullptr;
  return a;
}

// The name of the entry to read: among those in a folder that end with
// "/" + datei, the greatest in byte order (the highest numbered folder).
std::string eintragWaehlen(const std::string& jar, std::string_view datei) {
  auto a = oeffnen(jar);
  if (!a) return {};
  // The leading slash ties the match to a whole file name: "XTest_codedb.xml" does not pass for
  // "Test_codedb.xml".
  std::string endung(1, '/');
  endung += datei;
  std::string bester;
  archive_entry* e = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF || r == ARCHIVE_FATAL) break;
    // After the check for a fatal error this skips an entry whose header failed, while an entry
    // with a mere warning is still used.
    if (r < ARCHIVE_WARN) continue;
    const char* roh = archive_entry_pathname(e);
    if (!roh) continue;
    std::string_view name = roh;
    // The strict size comparison asks for at least one character before the slash, so a folder
    // name must be there.
    if (name.size() > endung.size() && name.ends_with(endung) && name > bester) bester = name;
  }
  return bester;
}

std::string eintragLesen(const std::string& jar, const std::string& eintrag, size_t grenze) {
  auto a = oeffnen(jar);
  if (!a) return {};
  archive_entry* e = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF || r == ARCHIVE_FATAL) return {};
    if (r < ARCHIVE_WARN) continue;
    const char* roh = archive_entry_pathname(e);
    // Compares the full path, because the same file name can lie in several folders.
    if (!roh || eintrag != roh) continue;
    std::string s;
    char puf[65536];
    while (s.size() < grenze) {
      // Each request is cut to the space left, so the result never exceeds grenze. An error or the
      // end of the entry stops the loop and keeps what has been read.
      const la_ssize_t n = archive_read_data(a.get(), puf, std::min(sizeof puf, grenze - s.size()));
      if (n <= 0) break;
      s.append(puf, static_cast<size_t>(n));
    }
    return s;
  }
}

// Compares names without their namespace prefix. gefunden tells a missing attribute from an empty
// one, as both give an empty view. Callers copy the value before they move on to the next token.
std::string_view attributWert(const tokens::Token& t, std::string_view lokalName, bool& gefunden) {
  for (const auto& [name, wert] : t.Attribute)
    if (tokens::lokal(name) == lokalName) {
      gefunden = true;
      return wert;
    }
  gefunden = false;
  return {};
}

}  // namespace

std::map<std::string, std::vector<std::string>> codedbLesen(const std::string& jar, std::string_view datei) {
  std::map<std::string, std::vector<std::string>> listen;
  if (jar.empty() || datei.empty()) return listen;
  const std::string eintrag = eintragWaehlen(jar, datei);
  if (eintrag.empty()) return listen;
  const std::string inhalt = eintragLesen(jar, eintrag, CodedbGrenze);
  tokens::Leser leser(inhalt);
  tokens::Token t;
  // Points into a std::map, whose elements stay in place when others are added, so the pointer
  // remains valid while lists grow.
  std::vector<std::string>* aktuell = nullptr;
  while (leser.naechstes(t)) {
    // End tags are not looked at: a value belongs to the cl element that started last.
    if (t.Art != tokens::Art::Start) continue;
    const auto name = tokens::lokal(t.Name);
    bool hat = false;
    if (name == "cl") {
      const auto id = attributWert(t, "id", hat);
      // The lookup creates the list at once, so one without values still exists as an empty
      // vector. A cl without an id sets null, and its values are skipped.
      aktuell = hat ? &listen[std::string(id)] : nullptr;
    } else if (name == "enumeration" && aktuell) {
      aktuell->emplace_back(attributWert(t, "value", hat));
    }
  }
  return listen;
}

std::optional<codeliste> codelisteAusKriterium(const std::string& jar, std::string_view kriterium) {
  std::string datei, id;
  if (jar.empty() || !RE2::PartialMatch(kriterium, ListenVerweis, &datei, &id)) return std::nullopt;
  auto& c = cache();
  // Held during the archive read as well, so a second thread asking for the same file waits and
  // then finds it in the cache.
  std::lock_guard sperre(c.sperre);
  // Lists of another program file must not answer for this one. Switching back and forth between
  // two paths therefore reads again each time.
  if (c.pfad != jar) {
    c.dateien.clear();
    c.pfad = jar;
  }
  auto it = c.dateien.find(datei);
  if (it == c.dateien.end()) it = c.dateien.emplace(datei, codedbLesen(jar, datei)).first;
  auto liste = it->second.find(id);
  // An unknown number and an empty list are treated alike, so a returned list has at least one
  // value.
  if (liste == it->second.end() || liste->second.empty()) return std::nullopt;
  return codeliste{datei, id, liste->second};
}

// Gives a readable description for a code list, chosen by the element or attribute name at the end
// of a path. Case matters: "currencyID" is known, "CURRENCYID" gets the general text.
std::string listenArt(std::string_view name) {
  // "/rsm:X/ram:Y/@currencyID" is cut to "currencyID"; a name with none of the three signs stays
  // whole.
  if (auto p = name.find_last_of(":/@"); p != std::string_view::npos) name = name.substr(p + 1);
  static const std::map<std::string, std::string, std::less<>> arten = {
      {"format", "Datumsformate nach UNTDID 2379 (102 = JJJJMMTT)"},
      {"TypeCode", "Codes nach UNTDID (Dokument- bzw. Zahlungsarten)"},
      {"InvoiceTypeCode", "Codes nach UNTDID (Dokument- bzw. Zahlungsarten)"},
      {"PaymentMeansCode", "Codes nach UNTDID (Dokument- bzw. Zahlungsarten)"},
      {"schemeID", "Kennungsschemata nach ISO 6523 bzw. Factur-X-Liste"},
      {"unitCode", "Mengeneinheiten nach UN/ECE-Empfehlung 20/21 (z. B. H87 Stück, HUR Stunde, C62 Einheit)"},
      {"CountryID", "Ländercodes nach ISO 3166-1 (zwei Buchstaben, z. B. DE)"},
      {"IdentificationCode", "Ländercodes nach ISO 3166-1 (zwei Buchstaben, z. B. DE)"},
      {"currencyID", "Währungscodes nach ISO 4217 (z. B. EUR)"},
      {"TaxCurrencyCode", "Währungscodes nach ISO 4217 (z. B. EUR)"},
      {"InvoiceCurrencyCode", "Währungscodes nach ISO 4217 (z. B. EUR)"},
      {"DocumentCurrencyCode", "Währungscodes nach ISO 4217 (z. B. EUR)"},
      {"languageID", "Sprachcodes nach ISO 639-2 (drei Buchstaben, z. B. „ger“ oder „deu“ für Deutsch)"},
      {"LanguageID", "Sprachcodes nach ISO 639-2 (drei Buchstaben, z. B. „ger“ oder „deu“ für Deutsch)"},
      {"ReasonCode", "Gründe für Nachlässe/Zuschläge nach UNTDID 5189/7161"},
      {"SubjectCode", "Arten von Bemerkungen nach UNTDID 4451 (z. B. AAI, REG)"},
      {"CategoryCode", "Umsatzsteuerkategorien nach UNTDID 5305 (z. B. S, Z, E, AE, K)"},
      {"DueDateTypeCode", "Steuerzeitpunkte nach UNTDID 2005"},
      {"ExemptionReasonCode", "Befreiungsgründe nach VATEX-Codeliste"},
  };
  auto it = arten.find(name);
  return it == arten.end() ? "zulässige Werte laut Codeliste" : it->second;
}

// Tries three ways in turn and returns the first that yields something: a two-letter language code
// turned into its three-letter forms, the same value in another case, and permitted values that
// begin with the input.
std::vector<std::string> vorschlagen(std::string_view eingabe, const std::vector<std::string>& erlaubt) {
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> sprachen = {
      {"de", {"ger", "deu"}}, {"en", {"eng"}},        {"fr", {"fre", "fra"}}, {"it", {"ita"}},
      {"es", {"spa"}},        {"nl", {"dut", "nld"}}, {"pl", {"pol"}},        {"cs", {"cze", "ces"}},
      {"da", {"dan"}},        {"sv", {"swe"}},        {"pt", {"por"}},        {"tr", {"tur"}},
      {"fi", {"fin"}},        {"el", {"gre", "ell"}}, {"hu", {"hun"}},        {"ro", {"rum", "ron"}},
      {"sk", {"slo", "slk"}}, {"sl", {"slv"}},        {"hr", {"hrv"}},        {"bg", {"bul"}},
  };
  const std::string wert(text::getrimmt(eingabe));
  const std::string klein = text::klein(wert);
  std::vector<std::string> r;
  auto enthalten = [&](std::string_view w) { return std::find(erlaubt.begin(), erlaubt.end(), w) != erlaubt.end(); };
  // The order comes from the table, not from the permitted list: "de" gives "ger" before "deu"
  // even if the list has them the other way round.
  for (const auto& [iso1, iso2] : sprachen)
    if (iso1 == klein)
      for (auto code : iso2)
        if (enthalten(code)) r.emplace_back(code);
  if (!r.empty()) return r;
  // An exact match is left out here and falls through to the prefix step, which then returns it:
  // "EUR" gives "EUR".
  for (const auto& w : erlaubt)
    if (w != wert && text::klein(w) == klein) r.push_back(w);
  // An empty input is a prefix of everything and would otherwise suggest the first five values.
  if (!r.empty() || wert.empty()) return r;
  for (const auto& w : erlaubt)
    if (text::klein(w).starts_with(klein) && r.size() < 5) r.push_back(w);
  return r;
}

// Without a resolved list both Erwartet and Vorschlag keep their old content.
void erwartet(Punkt& p, const std::string& jar) {
  auto liste = codelisteAusKriterium(jar, p.Kriterium);
  if (!liste) return;
  const auto& werte = liste->Werte;
  // Up to 12 values are written out in full; from 13 on the text names the list, its size and its
  // kind.
  if (werte.size() <= 12) {
    std::string alle;
    for (const auto& w : werte) alle += (alle.empty() ? "" : ", ") + w;
    p.Erwartet = Format("Einer dieser Werte: %s.", alle);
  } else {
    p.Erwartet = Format("Ein Wert aus der Codeliste %s (%d zulässige Werte): %s.", liste->ID, werte.size(),
                        p.Fundstelle ? listenArt(p.Fundstelle->Element) : std::string("zulässige Werte laut Codeliste"));
  }
  // Suggestions need the value that was found. Without a location or a value the old Vorschlag
  // stays.
  if (p.Fundstelle && p.Fundstelle->Wert) p.Vorschlag = vorschlagen(*p.Fundstelle->Wert, werte);
}

}  // namespace zelto::pruefbericht
