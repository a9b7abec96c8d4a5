/*
 * Keeps the tenant list in one JSON file and maps a tenant to its data folder. Laden reads and
 * checks the whole file into a Verzeichnis; Anlegen and Umbenennen change only that copy in
 * memory, so a change is lost unless the caller then runs Speichern. Both normalise a name before
 * storing it and compare it with the others through GleicherName. Folder strings from the file are
 * checked in Laden, before Pfad joins them to the root.
 */
#include "internal/mandant/mandant.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/schreiben.h"

namespace zelto::mandant {

namespace fs = std::filesystem;

namespace {

const char* kDatei = "mandanten.json";

// Digits alone may follow the prefix, which leaves no room for "..", a further slash or an
// absolute path: "mandanten/2" passes, "mandanten/2/.." fails at the slash after the 2.
bool ordnerZulaessig(const std::string& o) {
  if (o.empty()) return true;
  const std::string p = "mandanten/";
  // The bare prefix must fail here, because the loop below would run zero times and accept it.
  if (!o.starts_with(p) || o.size() == p.size()) return false;
  for (size_t i = p.size(); i < o.size(); ++i)
    if (o[i] < '0' || o[i] > '9') return false;
  return true;
}

// Builds a comparison key, not a text to show. Composing makes "ä" equal whether stored as one
// code point or as "a" plus an accent. Invalid UTF-8 comes back unchanged and so compares byte for
// byte.
std::string falten(const std::string& s) {
  utf8proc_uint8_t* aus = nullptr;
  auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()),
                        &aus, static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
  if (n < 0) return s;
  std::string r(reinterpret_cast<char*>(aus), static_cast<size_t>(n));
  // utf8proc_map allocates the result with malloc and leaves it to the caller to free.
  std::free(aus);
  return r;
}

Mandant erster() { return Mandant{1, "", "", ""}; }

// Reads errno, so call it right after the failed system call, before close or unlink can overwrite
// it.
Ergebnis<> fehlerText(const std::string& was) { return Fehlschlag(Fehlerf("%s: %w", was, SystemFehler(errno))); }

}  // namespace

std::string Mandant::Anzeigename() const {
  bool leer = true;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c))) leer = false;
  return leer ? Format("Mandant %d", id) : name;
}

Json ZuJson(const Mandant& m) {
  Json j;
  j["id"] = m.id;
  j["name"] = m.name;
  j["ordner"] = m.ordner;
  if (!m.angelegt.empty()) j["angelegt"] = m.angelegt;
  return j;
}

Json ZuJson(const Verzeichnis& v) {
  Json j;
  j["aktiv"] = v.aktiv;
  j["mandanten"] = Json::array();
  for (const auto& m : v.mandanten) j["mandanten"].push_back(ZuJson(m));
  return j;
}

// Returns a copy: changing it does not change the list. With duplicate ids the first entry wins.
std::optional<Mandant> Verzeichnis::Finden(int64_t id) const {
  for (const auto& m : mandanten)
    if (m.id == id) return m;
  return std::nullopt;
}

// The folder must be relative, since joining an absolute path would replace the root. Laden checks
// this; Anlegen builds the folder itself.
std::string Pfad(const std::string& wurzel, const Mandant& m) {
  if (m.ordner.empty()) return wurzel;
  return (fs::path(wurzel) / fs::path(m.ordner)).string();
}

Ergebnis<std::string> NameNormalisieren(const std::string& name) {
  std::string aus;
  // Set while a blank is owed. It is written only before the next visible character, so trailing
  // white space vanishes.
  bool luecke = false;
  // Every run of white space (ASCII and Unicode) becomes one blank.
  for (size_t i = 0; i < name.size();) {
    utf8proc_int32_t cp;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(name.data() + i),
                              static_cast<utf8proc_ssize_t>(name.size() - i), &cp);
    // An invalid byte is copied as it is, and stepping one byte keeps the loop moving.
    if (n <= 0) {
      aus.push_back(name[i]);
      ++i;
      continue;
    }
    auto kat = utf8proc_category(cp);
    // Tab, line breaks and U+0085 are control characters in Unicode, so the separator categories
    // miss them and they are listed by value.
    bool weiss = cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || kat == UTF8PROC_CATEGORY_ZS ||
                 kat == UTF8PROC_CATEGORY_ZL || kat == UTF8PROC_CATEGORY_ZP;
    if (weiss) {
      // Nothing written yet means leading white space, which owes no blank.
      luecke = !aus.empty();
    } else {
      if (luecke) aus.push_back(' ');
      luecke = false;
      aus.append(name, i, static_cast<size_t>(n));
    }
    i += static_cast<size_t>(n);
  }
  size_t zeichen = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped: "ä" has two bytes but counts once.
  for (unsigned char c : aus)
    if ((c & 0xC0) != 0x80) ++zeichen;
  if (zeichen < 1 || zeichen > 80) return Fehlschlag("Bitte einen Namen für den Mandanten angeben (höchstens 80 Zeichen).");
  return aus;
}

bool GleicherName(const std::string& a, const std::string& b) { return falten(a) == falten(b); }

Ergebnis<> NameFrei(const std::string& name) {
  auto n = NameNormalisieren(name);
  // A name that fails to normalise passes here. Anlegen and Umbenennen do not call this check, so
  // the caller must.
  if (n && GleicherName(*n, "Übungsumgebung"))
    return Fehlschlag("Der Name „Übungsumgebung“ ist für die Übungen reserviert.");
  return {};
}

Ergebnis<Verzeichnis> Laden(const std::string& wurzel) {
  Verzeichnis v;
  std::ifstream f(fs::path(wurzel) / kDatei, std::ios::binary);
  if (!f) {
    std::error_code ec;
    // Only a file known to be absent yields the default tenant. Any other failure is an error, so
    // that a later Speichern does not replace an existing list.
    if (!fs::exists(fs::path(wurzel) / kDatei, ec) && !ec) {
      v.mandanten.push_back(erster());
      return v;
    }
    return Fehlschlag(Format("%s: Datei nicht lesbar", (fs::path(wurzel) / kDatei).string()));
  }
  std::string text((std::istreambuf_iterator<char>(f)), {});
  auto j = JsonLesen(text, "");
  auto beschaedigt = [](const Fehler& f) { return Fehlschlag(Fehlerf("Mandantenverzeichnis beschädigt: %w", f)); };
  if (!j) return beschaedigt(j.error());
  // value() throws when a key holds another type or an entry is no object; the catch turns that
  // into the "beschädigt" error.
  try {
    if (!j->is_object()) return beschaedigt(Fehler("kein JSON-Objekt"));
    v.aktiv = j->value("aktiv", int64_t{0});
    if (j->contains("mandanten") && !(*j)["mandanten"].is_null()) {
      for (const auto& e : (*j)["mandanten"]) {
        Mandant m;
        m.id = e.value("id", int64_t{0});
        m.name = e.value("name", std::string());
        m.ordner = e.value("ordner", std::string());
        m.angelegt = e.value("angelegt", std::string());
        v.mandanten.push_back(std::move(m));
      }
    }
  } catch (const std::exception& e) {
    return beschaedigt(Fehler(e.what()));
  }
  if (v.mandanten.empty()) v.mandanten.push_back(erster());
  // An "aktiv" that names no tenant falls back to the first one. This needs the line above, as
  // front() requires an entry.
  if (!v.Finden(v.aktiv)) v.aktiv = v.mandanten.front().id;
  for (const auto& m : v.mandanten)
    if (!ordnerZulaessig(m.ordner))
      return Fehlschlag(Format("Mandantenverzeichnis: unzulässiger Ordner %q", m.ordner));
  return v;
}

Ergebnis<> Verzeichnis::Speichern(const std::string& wurzel) const {
  if (auto r = OrdnerAnlegen(wurzel, 0700, 0700); !r) return r;
  std::string text = ZuJson(*this).dump(2);
  // The temporary file lies beside the target, because rename replaces atomically only within one
  // file system.
  std::string tmp = (fs::path(wurzel) / "mandanten.json.tmp").string();
  std::string ziel = (fs::path(wurzel) / kDatei).string();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fehlerText(tmp);
  if (auto w = AllesSchreiben(fd, text); !w) {
    ::close(fd);
    ::unlink(tmp.c_str());
    // Takes the code kept in the error, since close and unlink may have changed errno.
    return Fehlschlag(Format("%s: %s", tmp, std::strerror(w.error().Code())));
  }
  // Must come before the rename, or the final name could point to data not yet on disk after a
  // crash.
  if (::fsync(fd) != 0) {
    auto r = fehlerText(tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return r;
  }
  ::close(fd);
  if (::rename(tmp.c_str(), ziel.c_str()) != 0) {
    auto r = fehlerText(ziel);
    ::unlink(tmp.c_str());
    return r;
  }
  // The rename itself must survive a power cut.
  if (int d = ::open(wurzel.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

Ergebnis<Mandant> Verzeichnis::Anlegen(const std::string& wurzel, const std::string& name, zeit::Zeitpunkt jetzt) {
  auto n = NameNormalisieren(name);
  if (!n) return Fehlschlag(n.error());
  int64_t hoechste = 0;
  for (const auto& m : mandanten) {
    if (GleicherName(m.name, *n)) return Fehlschlag("Ein Mandant mit diesem Namen existiert bereits.");
    hoechste = std::max(hoechste, m.id);
  }
  // The new id is one above the highest, so gaps stay unused: 1, 2, 4 gives 5 and "mandanten/5".
  Mandant neu{hoechste + 1, *n, Format("mandanten/%d", hoechste + 1), zeit::RFC3339(jetzt)};
  std::string daten = Pfad(wurzel, neu);
  std::error_code ec;
  if (fs::exists(daten, ec)) return Fehlschlag(Format("Der Ordner %s existiert bereits – bitte prüfen", daten));
  // "mandanten" and the data folder on the way are the owner's only too.
  std::string archiv = (fs::path(daten) / "archiv").string();
  // Creates the parents too. The list grows only afterwards, so a failure leaves it as it was.
  if (auto r = OrdnerAnlegen(archiv, 0700, 0700); !r) return Fehlschlag(r.error());
  mandanten.push_back(neu);
  return neu;
}

Ergebnis<> Verzeichnis::Umbenennen(int64_t id, const std::string& name) {
  auto n = NameNormalisieren(name);
  if (!n) return Fehlschlag(n.error());
  // The tenant itself is skipped, so that it can change just the case of its own name. Id and
  // folder stay the same on a rename.
  for (const auto& m : mandanten)
    if (m.id != id && GleicherName(m.name, *n)) return Fehlschlag("Ein Mandant mit diesem Namen existiert bereits.");
  for (auto& m : mandanten)
    if (m.id == id) {
      m.name = *n;
      return {};
    }
  return Fehlschlag("Mandant nicht gefunden.");
}

}  // namespace zelto::mandant
