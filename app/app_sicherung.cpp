// Backup, inspection and restore of the open data area. A backup is reported
// only after it has been read back and verified; a restore touches nothing
// until the backup has been unpacked, verified and its database checked, and
// then exchanges the files under the exclusive data lock with a way back.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "app/ordner_anspruch.h"
#include "app/sicherung_hilfe.h"
#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/umbenennen.h"
#include "internal/basis/zeit.h"
#include "internal/dateiname/dateiname.h"
#include "internal/protokoll/protokoll.h"
#include "internal/sicherung/sicherung.h"
#include "internal/version/version.h"

namespace zelto::app {
namespace fs = std::filesystem;

namespace hilfe {

std::string stempel(const char* muster) {
  std::time_t t = std::time(nullptr);
  std::tm lokal{};
  localtime_r(&t, &lokal);
  char puf[64];
  std::strftime(puf, sizeof puf, muster, &lokal);
  return puf;
}

const char* const kDatenbereichBelegt =
    "Eine Datensicherung oder Wiederherstellung läuft bereits. Bitte warten, bis sie abgeschlossen ist.";

std::string sicherungsArbeitsordner(const std::string& daten) { return (fs::path(daten) / "sicherung-arbeit").string(); }

std::string exportArbeitsordner(const std::string& daten) { return (fs::path(daten) / "export-arbeit").string(); }

std::string teilVermerk(const std::string& teil, const struct stat* st) {
  std::string text = teil + "\n";
  if (st) text += Format("%d %d\n", static_cast<uint64_t>(st->st_dev), static_cast<uint64_t>(st->st_ino));
  return text;
}

void exportResteEntfernen(const std::string& daten) {
  const fs::path arbeit = exportArbeitsordner(daten);
  struct stat ordner {};
  // Only the data area's own work folder: a link in its place is removed
  // itself, and nothing it names is read or touched.
  if (::lstat(arbeit.c_str(), &ordner) != 0) return;
  if (S_ISDIR(ordner.st_mode)) {
    auto vermerk = dateien::NotizLesen((arbeit / "teil.pfad").string(), 8192);
    std::string text = vermerk && *vermerk ? **vermerk : std::string();
    const std::string teil = text.substr(0, text.find('\n'));
    uint64_t geraet = 0, knoten = 0;
    const bool kennung = text.find('\n') != std::string::npos &&
                         std::sscanf(text.c_str() + text.find('\n') + 1, "%lu %lu", &geraet, &knoten) == 2;
    // The part file of a killed export, and nothing else: the very file the
    // export opened (or, killed before it noted which one, an empty one), of
    // this user, under the part file's name.
    struct stat st {};
    if (fs::path(teil).is_absolute() && teil.ends_with(".teil") && ::lstat(teil.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
        (kennung ? static_cast<uint64_t>(st.st_dev) == geraet && static_cast<uint64_t>(st.st_ino) == knoten
                 : st.st_size == 0))
      ::unlink(teil.c_str());
  }
  loeschenErzwungen(arbeit.string());
}

void alteSicherungsresteEntfernen(const std::string& temp) {
  auto wegMit = [](const fs::path& ordner, std::string_view praefix, std::string_view endung, bool ordnerArt) {
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      struct stat st {};
      if (!name.starts_with(praefix) || !name.ends_with(endung) || ::lstat(it->path().c_str(), &st) != 0 ||
          st.st_uid != ::getuid() || (ordnerArt ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)))
        continue;
      loeschenErzwungen(it->path().string());
    }
  };
  if (!temp.empty()) {
    wegMit(temp, "sicherung-", ".db", false);
    // Export snapshots of earlier versions, with their journal files.
    for (const char* endung : {".db", ".db-wal", ".db-shm", ".db-journal"}) wegMit(temp, "export-", endung, false);
  }
  std::error_code ec;
  if (auto system = fs::temp_directory_path(ec); !ec) wegMit(system, "zelto-pruefen-", "", true);
}

Ergebnis<fs::path> ordnerEinmalig(const fs::path& eltern, const std::string& praefix) {
  std::string muster = (eltern / (praefix + stempel("%Y-%m-%d_%H%M%S") + "-XXXXXX")).string();
  // mkdtemp creates the folder itself (0700) and never takes an existing one.
  if (!::mkdtemp(muster.data())) return Fehlschlag(Fehlerf("%s: %w", muster, SystemFehler(errno)));
  (void)syncen(eltern.string());
  return fs::path(muster);
}

Ergebnis<int64_t> letzterEintrag(const std::string& datenbank) {
  auto db = store::Verbinden(datenbank);
  if (!db) return Fehlschlag(db.error());
  auto zeile = (*db)->QueryRow("SELECT COALESCE(MAX(id), 0) FROM protokoll");
  (void)(*db)->Schliessen();
  if (!zeile) return Fehlschlag(zeile.error());
  return *zeile ? (*zeile)->Ganz(0) : int64_t{0};
}

bool eingetragen(store::Abfrager& db, int64_t nach, const std::string& aktion) {
  auto zeile = db.QueryRow("SELECT count(*) FROM protokoll WHERE id > ? AND aktion = ?", nach, aktion);
  return zeile && *zeile && (*zeile)->Ganz(0) > 0;
}

void loeschenErzwungen(const std::string& pfad) {
  // Archived files and their folders are read-only and would resist removal;
  // a link (in place of the folder or anywhere below) is removed itself and
  // never followed.
  dateien::Entfernen(pfad);
}

Ergebnis<> datenbankPruefen(const std::string& pfad) {
  auto db = store::Verbinden(pfad);
  if (!db) return Fehlschlag(db.error());
  auto zeile = (*db)->QueryRow("PRAGMA integrity_check");
  (*db)->Schliessen();
  if (!zeile) return Fehlschlag(zeile.error());
  std::string text = *zeile ? (*zeile)->Text(0) : "keine Antwort";
  if (text != "ok") return Fehlschlag(text);
  return {};
}

Ergebnis<> teilAbschliessen(int fd, const std::string& teil, Ergebnis<> geschrieben) {
  std::optional<Fehler> fehler;
  if (!geschrieben) fehler = geschrieben.error();
  if (!fehler && ::fsync(fd) != 0) fehler = SystemFehler(errno);
  if (::close(fd) != 0 && !fehler) fehler = SystemFehler(errno);
  if (!fehler) return {};
  std::error_code ec;
  fs::remove(teil, ec);
  return Fehlschlag(*fehler);
}

std::string anzeigename(const Verdrahtung& w) {
  return w.uebungAktiv ? std::string("Übungsumgebung") : w.mandant.Anzeigename();
}

void Verschiebungen::zurueck(std::vector<std::string>* gebliebene) {
  for (auto it = liste.rbegin(); it != liste.rend(); ++it)
    if (auto r = umbenennenDauerhaft(it->second, it->first); !r && gebliebene) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(it->second, ec))) gebliebene->push_back(it->second);
    }
  liste.clear();
}

Ergebnis<> syncen(const std::string& pfad) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // A symbolic link itself holds nothing to flush.
  if (fd < 0 && errno == ELOOP) return {};
  if (fd < 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  int rc = ::fsync(fd);
  int e = errno;
  ::close(fd);
  // A file system that cannot sync (EINVAL) has nothing to flush.
  if (rc != 0 && e != EINVAL) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(e)));
  return {};
}

Ergebnis<> umbenennenDauerhaft(const fs::path& von, const fs::path& nach) {
  if (auto s = syncen(von.string()); !s) return s;
  std::error_code ec;
  fs::rename(von, nach, ec);
  if (ec) return Fehlschlag(Fehlerf("%s: %w", von.string(), SystemFehler(ec)));
  if (auto s = syncen(nach.parent_path().string()); !s) return s;
  if (von.parent_path() != nach.parent_path())
    if (auto s = syncen(von.parent_path().string()); !s) return s;
  return {};
}

Ergebnis<> vermerkSchreiben(const std::string& daten, const Wiederherstellungsvermerk& v) {
  Json j{{"stand", v.stand},     {"beiseite", v.beiseite}, {"auspack", v.auspack},
         {"datei", v.datei},     {"erstellt", v.erstellt}, {"dateien", v.dateien},
         {"protokollBis", v.protokollBis}};
  std::string pfad = (fs::path(daten) / kWiederherstellungsvermerk).string();
  if (auto w = dateien::Ersetzen(pfad, j.dump() + "\n", 0600); !w) return w;
  return syncen(daten);
}

void vermerkEntfernen(const std::string& daten) {
  std::error_code ec;
  if (fs::remove(fs::path(daten) / kWiederherstellungsvermerk, ec)) (void)syncen(daten);
}

std::string Fortsetzung::Text() const {
  if (beendet)
    return Format(
        "Die letzte Wiederherstellung (Sicherung vom %s) wurde abgeschlossen: Die Daten der Sicherung sind in "
        "Gebrauch, die bisherigen Daten liegen unter %s.",
        vermerk.erstellt, vermerk.beiseite);
  if (abgeschlossen)
    return Format(
        "Eine unterbrochene Wiederherstellung wurde abgeschlossen: Die Daten der Sicherung sind in Gebrauch, die "
        "bisherigen Daten liegen unter %s.",
        vermerk.beiseite);
  return "Eine unterbrochene Wiederherstellung wurde rückgängig gemacht: Die bisherigen Daten sind wieder in Gebrauch.";
}

std::optional<Fortsetzung> wiederherstellungFortsetzen(const std::string& daten) {
  const fs::path d(daten);
  std::optional<Fortsetzung> f;
  std::error_code ec;
  // The note as the program wrote it: a plain file of a few hundred bytes
  // (anything else in its place is removed below, unread).
  auto gelesen = dateien::NotizLesen((d / kWiederherstellungsvermerk).string(), 1 << 16);
  if (!gelesen || *gelesen) {
    const std::string text = gelesen ? **gelesen : std::string();
    auto j = JsonLesen(text);
    Wiederherstellungsvermerk v;
    if (j && j->is_object()) {
      // A field of another type leaves a note that names nothing to do.
      const JsonFelder felder("Wiederherstellungsvermerk");
      if (!felder.Text(*j, "stand", v.stand) || !felder.Text(*j, "beiseite", v.beiseite) ||
          !felder.Text(*j, "auspack", v.auspack) || !felder.Text(*j, "datei", v.datei) ||
          !felder.Text(*j, "erstellt", v.erstellt) || !felder.Ganz(*j, "dateien", v.dateien) ||
          !felder.Ganz(*j, "protokollBis", v.protokollBis))
        v = Wiederherstellungsvermerk{};
    }
    // Only a folder for the previous data beside this data folder, made by a
    // restore, is a place to take files back from.
    if (!v.beiseite.empty()) {
      const fs::path b(v.beiseite);
      struct stat st {};
      if (b.parent_path() != d.parent_path() ||
          !b.filename().string().starts_with("Zelto-vor-Wiederherstellung-") || ::lstat(b.c_str(), &st) != 0 ||
          !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        v.beiseite.clear();
    }
    f = Fortsetzung{v.stand == "eingesetzt" || v.stand == "beendet", v.stand == "beendet", v};
    if (!f->abgeschlossen && !v.beiseite.empty()) {
      const fs::path b(v.beiseite);
      // The backup's own files moved in after every previous one went aside:
      // where both exist, the one in the data folder is the backup's.
      for (const char* name : {"zelto.db", "archiv"})
        if (fs::exists(fs::symlink_status(b / name, ec)) && fs::exists(fs::symlink_status(d / name, ec)))
          loeschenErzwungen((d / name).string());
      for (const char* name : {"zelto.db", "zelto.db-wal", "zelto.db-shm", "archiv"})
        if (fs::exists(fs::symlink_status(b / name, ec)) && !fs::exists(fs::symlink_status(d / name, ec)))
          (void)umbenennenDauerhaft(b / name, d / name);
      fs::remove(b, ec);  // only when empty
    }
    vermerkEntfernen(daten);
  }
  // The work folder of a backup or check that did not end.
  loeschenErzwungen(sicherungsArbeitsordner(daten));
  // Unpack folders of restores that did not end (killed while unpacking,
  // too) are of no use any more; a folder for the previous data that a kill
  // left empty (before anything went aside) neither.
  for (fs::directory_iterator it(d.parent_path(), ec), ende; !ec && it != ende; it.increment(ec)) {
    std::error_code ec2;
    if (it->path().filename().string().starts_with("Zelto-vor-Wiederherstellung-") && it->is_directory(ec2) &&
        !it->is_symlink(ec2) && (!f || it->path() != fs::path(f->vermerk.beiseite)))
      ::rmdir(it->path().c_str());  // only when empty
    if (it->path().filename().string().starts_with("Zelto-wiederherstellung-") && it->is_directory(ec2) &&
        !it->is_symlink(ec2))
      loeschenErzwungen(it->path().string());
  }
  return f;
}

Ergebnis<> Verschiebungen::verschieben(const fs::path& von, const fs::path& nach) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(von, ec))) return {};
  if (stoerung)
    if (auto s = stoerung(von.string(), nach.string()); !s) return s;
  // Recorded once the rename itself is done, even when a sync after it failed.
  if (auto s = syncen(von.string()); !s) return s;
  fs::rename(von, nach, ec);
  if (ec) return Fehlschlag(Fehlerf("%s: %w", von.string(), SystemFehler(ec)));
  liste.emplace_back(von.string(), nach.string());
  if (auto s = syncen(nach.parent_path().string()); !s) return s;
  if (auto s = syncen(von.parent_path().string()); !s) return s;
  return {};
}

std::string AusgabenBeiseite::Text() const {
  std::string text;
  auto anzahl = [](size_t n) {
    return n == 1 ? std::string("Eine Ausgabedatei") : Format("%d Ausgabedateien", static_cast<int64_t>(n));
  };
  if (!gelegt.empty()) {
    std::set<std::string> ordner;
    for (const auto& [von, nach] : gelegt) ordner.insert(fs::path(nach).parent_path().string());
    std::string liste;
    for (const auto& o : ordner) liste += (liste.empty() ? "" : ", ") + o;
    text = Format(
        "%s aus der Zeit nach der Sicherung kennen die wiederhergestellten Daten nicht; %s deshalb aus dem "
        "Ausgabeordner nach %s verschoben (nicht gelöscht; das Protokoll nennt jede Datei).",
        anzahl(gelegt.size()), gelegt.size() == 1 ? "sie wurde" : "sie wurden", liste);
  }
  if (!geblieben.empty()) {
    std::string liste;
    for (const auto& [pfad, grund] : geblieben) liste += (liste.empty() ? "" : ", ") + pfad;
    text += (text.empty() ? "" : " ") +
            Format("%s, die die wiederhergestellten Daten nicht kennen, %s sich nicht beiseitelegen und %s weiter im "
                   "Ausgabeordner: %s. Bitte nicht weitergeben; das Protokoll nennt den Grund.",
                   anzahl(geblieben.size()), geblieben.size() == 1 ? "ließ" : "ließen",
                   geblieben.size() == 1 ? "liegt" : "liegen", liste);
  }
  return text;
}

AusgabenBeiseite ausgabenBeiseitelegen(const Verdrahtung& w, const Wiederherstellungsvermerk& v) {
  AusgabenBeiseite ergebnis;
  if (v.beiseite.empty() || !w.db || !w.einstellung) return ergebnis;
  // What the previous books wrote lies beside them in the folder of the
  // previous data; a plain file there, nothing else is opened.
  const fs::path altPfad = fs::path(v.beiseite) / "zelto.db";
  struct stat st {};
  if (::lstat(altPfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ergebnis;
  auto alt = store::Verbinden(altPfad.string());
  if (!alt) return ergebnis;
  // Only the output folders of either books: a copy the user saved elsewhere
  // on purpose stays where the user put it.
  // A folder as a key: "/a/b/" and "/a/./b" are "/a/b".
  auto schluessel = [](const fs::path& p) {
    fs::path n = p.lexically_normal();
    return n.has_parent_path() && n.filename().empty() ? n.parent_path() : n;
  };
  std::set<fs::path> ordner;
  einstellung::Dienst altEinstellung;
  altEinstellung.DB = *alt;
  for (const einstellung::Dienst* e : {static_cast<const einstellung::Dienst*>(&altEinstellung), w.einstellung.get()})
    if (auto a = e->AusgabeLaden(); a && !a->Ordner.empty()) ordner.insert(schluessel(a->Ordner));
  auto zeilen = (*alt)->Query("SELECT details FROM protokoll WHERE aktion = 'ausgabe_gespeichert' ORDER BY id");
  (void)(*alt)->Schliessen();
  if (!zeilen || ordner.empty()) return ergebnis;
  std::set<std::string> gesehen;
  const std::string ablage = fs::path(v.beiseite).filename().string();
  for (const auto& z : *zeilen) {
    auto j = JsonLesen(z.Text(0));
    if (!j || !j->is_object()) continue;
    std::string zielText, sha;
    const JsonFelder felder("ausgabe_gespeichert");
    // An output's copy names its output; an issued copy saved by hand does not.
    if (!JsonFelder::Feld(*j, "ausgabe") || !felder.Text(*j, "ziel", zielText) || !felder.Text(*j, "sha256", sha) ||
        zielText.empty() || sha.empty())
      continue;
    const std::string ziel = BytesAusText(zielText);
    const fs::path zielPfad(ziel);
    if (!ordner.contains(schluessel(zielPfad.parent_path())) || !gesehen.insert(ziel).second) continue;
    // The program's own file as it wrote it: a plain file of this user with
    // the bytes recorded. A file the user changed or put there is theirs.
    int fd = ::open(ziel.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct Zu {
      int fd;
      ~Zu() { ::close(fd); }
    } zu{fd};
    struct stat datei {};
    if (::fstat(fd, &datei) != 0 || !S_ISREG(datei.st_mode) || datei.st_uid != ::getuid()) continue;
    if (anspruch::Pruefsumme(fd, datei.st_size) != sha) continue;
    // Known to the restored books: an output of theirs with these bytes.
    auto bekannt = w.db->DB->QueryRow(
        "SELECT count(*) FROM ausgabe a JOIN archiv_datei d ON d.id = a.datei_id WHERE d.sha256 = ?", sha);
    if (!bekannt || !*bekannt || (*bekannt)->Ganz(0) > 0) continue;
    const std::string nachOrdner = (zielPfad.parent_path() / ablage).string();
    auto nach = dateien::Verschieben(ziel, nachOrdner);
    // Moved the very file checked: another one put in its place meanwhile
    // goes back where it was.
    if (nach) {
      struct stat neu {};
      if (::lstat(nach->c_str(), &neu) != 0 || neu.st_dev != datei.st_dev || neu.st_ino != datei.st_ino) {
        (void)UmbenennenOhneErsetzen(*nach, ziel);
        continue;
      }
      (void)syncen(nachOrdner);
      (void)syncen(zielPfad.parent_path().string());
    }
    protokoll::Eintrag e;
    e.Aktion = "ausgabe_beiseitegelegt";
    e.Objekt = "system";
    e.Ergebnis = nach ? "hinweis" : "fehler";
    e.Details = JsonSortiert{{"datei", BytesAlsText(ziel)}, {"sha256", sha}};
    if (nach) {
      e.Details["nach"] = BytesAlsText(*nach);
      ergebnis.gelegt.emplace_back(BytesAlsText(ziel), BytesAlsText(*nach));
    } else {
      e.Details["grund"] = nach.error().Text();
      ergebnis.geblieben.emplace_back(BytesAlsText(ziel), nach.error().Text());
    }
    (void)protokoll::Schreiben(*w.db->DB, zeit::Jetzt(), e);
  }
  return ergebnis;
}

}  // namespace hilfe

namespace {

const char* const kDateiendung = ".zelto-sicherung";
const std::vector<plattform::DateiFilter> kFilter = {{"Zelto-Datensicherung (*.zelto-sicherung)",
                                                     {"*.zelto-sicherung"}}};
const char* const kSperre =
    "Gerade läuft ein E-Mail-Versand oder ein anderer Datenwechsel. Bitte warten und dann erneut versuchen.";

struct Geschrieben {
  std::string pfad;
  int64_t groesse = 0;
  int64_t dateien = 0;
};

// Reads a backup completely and verifies every file as it streams past;
// nothing of it is written anywhere, so neither a full disk nor a kill
// leaves decrypted data behind, and free space never decides the verdict.
Ergebnis<sicherung::Manifest> sicherungLesenUndVerwerfen(const std::string& pfad, const std::string& passwort) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  sicherung::FdQuelle q(fd);
  auto m = sicherung::Lesen(q, passwort, "");
  ::close(fd);
  return m;
}

// Snapshot, container, placement, read-back.
Ergebnis<Geschrieben> sicherungSchreiben(const Verdrahtung& w, const std::string& ziel, const std::string& passwort,
                                         const std::function<Ergebnis<>(const std::string&, const std::string&)>& stoerung) {
  // The snapshot stays inside the data area, in its own work folder (on the
  // same disk as the data, for the owner only), which goes at the end and,
  // after a kill, at the next start.
  const std::string arbeit = hilfe::sicherungsArbeitsordner(w.orte.Daten);
  if (auto o = OrdnerAnlegen(arbeit, 0700); !o) return Fehlschlag(o.error());
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::string schnapp = (fs::path(arbeit) / Format("sicherung-%d.db", static_cast<int64_t>(nanos))).string();
  struct Weg {
    std::string p, ordner;
    ~Weg() {
      std::error_code ec;
      for (const char* endung : {"", "-wal", "-shm", "-journal"}) fs::remove(p + endung, ec);
      fs::remove(ordner, ec);  // only when empty
    }
  } weg{schnapp, arbeit};
  // Damaged data is refused before it is packed: a backup that cannot be
  // restored protects nothing.
  // (On the open connection where there is one: a second, read-only one
  // beside it is refused on some set-ups.)
  if (auto p = w.db ? w.db->Unversehrt() : store::Pruefen(w.orte.Datenbank); !p)
    return Fehlschlag(Fehlerf("Datenbank konnte nicht gesichert werden: %w", p.error()));
  int64_t schema = 0;
  if (w.db) {
    auto r = w.db->Schnappschuss(schnapp);
    if (!r) return Fehlschlag(Fehlerf("Datenbank konnte nicht gesichert werden: %w", r.error()));
    auto v = w.db->SchemaVersion();
    if (!v) return Fehlschlag(Fehlerf("Datenbank konnte nicht gesichert werden: %w", v.error()));
    schema = *v;
  } else {
    auto v = store::SchnappschussDatei(w.orte.Datenbank, schnapp);
    if (!v) return Fehlschlag(Fehlerf("Datenbank konnte nicht gesichert werden: %w", v.error()));
    schema = *v;
  }
  // Beside the target, under a name the file system takes however long the target's is.
  const fs::path zielOrdner = fs::path(ziel).parent_path();
  std::string teil = (zielOrdner / dateiname::Kuerzen(fs::path(ziel).filename().string() + ".teil",
                                                      dateien::NamenGrenze(zielOrdner.string())))
                         .string();
  int fd = ::open(teil.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fehlschlag(Fehlerf("Die Sicherungsdatei kann nicht angelegt werden: %w", SystemFehler(errno)));
  sicherung::FdSenke senke(fd);
  auto m = sicherung::Erstellen(senke, passwort, schnapp, w.orte.Archiv, version::Version, schema, hilfe::anzeigename(w));
  if (auto a = hilfe::teilAbschliessen(fd, teil, m ? Ergebnis<>() : Fehlschlag(m.error())); !a) return Fehlschlag(a.error());
  std::error_code ec;
  if (stoerung)
    if (auto st = stoerung(teil, ziel); !st) {
      fs::remove(teil, ec);
      return Fehlschlag(st.error());
    }
  // Read back before it takes the target's place: a backup that does not
  // verify never replaces the earlier one, which stays as it was.
  if (auto g = sicherungLesenUndVerwerfen(teil, passwort); !g) {
    fs::remove(teil, ec);
    return Fehlschlag(Fehlerf("Die Sicherung wurde geschrieben, ließ sich aber nicht fehlerfrei zurücklesen: %w", g.error()));
  }
  // The rename replaces an existing backup in one step: removing it first
  // would lose both files when the rename then failed. The written file
  // stays and is named when it cannot be put in place.
  fs::rename(teil, ziel, ec);
  if (ec)
    return Fehlschlag(Fehlerf("Die Sicherung liegt fertig unter %s, ließ sich aber nicht nach %s umbenennen: %w", teil,
                              ziel, SystemFehler(ec)));
  (void)hilfe::syncen(fs::path(ziel).parent_path().string());
  Geschrieben g;
  g.pfad = ziel;
  g.groesse = static_cast<int64_t>(fs::file_size(ziel, ec));
  g.dateien = static_cast<int64_t>(m->dateien.size());
  return g;
}

int64_t neuesteMigration(const std::vector<store::Migration>& liste) {
  return liste.empty() ? 0 : liste.back().Version;
}

}  // namespace

Ergebnis<std::string> App::SicherungPasswortErzeugen() const { return sicherung::PasswortErzeugen(); }

Ergebnis<Json> App::SicherungStand() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto st = (*s)->einstellung->SicherungLaden();
  if (!st) return Fehlschlag(st.error());
  return einstellung::ZuJson(*st);
}

Ergebnis<Json> App::SicherungErstellen(const std::string& passwort) {
  // Refused before the dialog already; the backup itself takes the lock again.
  if (!datenbereichVersuchen().owns_lock()) return Fehlschlag(hilfe::kDatenbereichBelegt);
  Stand s = stand();
  bool wartet = !s->db && s->startFehler && s->startFehler->Ist(store::ErrSicherungErforderlich);
  if (!s->db && !wartet) return Fehlschlag(ErrNichtBereit);
  if (auto p = sicherung::PasswortPruefen(passwort); !p) return Fehlschlag(p.error());
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("Datensicherung speichern", oeffnen::Sicherungsordner(),
                                       "Zelto-Sicherung_" + hilfe::stempel("%Y-%m-%d_%H%M") + kDateiendung, kFilter);
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty())
    return Json{{"pfad", ""}, {"groesse", 0}, {"dateien", 0}, {"aktualisiert", false}, {"abgebrochen", true}};
  std::string pfad = *ziel;
  size_t trenner = pfad.find_last_of("/\\");
  size_t punkt = pfad.rfind('.');
  std::string endung =
      (punkt != std::string::npos && (trenner == std::string::npos || punkt > trenner)) ? pfad.substr(punkt) : "";
  if (endung != kDateiendung) pfad += kDateiendung;
  // The appended extension must not make the name too long for the file system.
  const fs::path gewaehlt(pfad);
  pfad = (gewaehlt.parent_path() /
          dateiname::Kuerzen(gewaehlt.filename().string(), dateien::NamenGrenze(gewaehlt.parent_path().string())))
             .string();
  return sicherungErstellenNach(pfad, passwort);
}

Ergebnis<Json> App::sicherungErstellenNach(const std::string& ziel, const std::string& passwort) {
  auto belegt = datenbereichVersuchen();
  if (!belegt.owns_lock()) return Fehlschlag(hilfe::kDatenbereichBelegt);
  Stand s = stand();
  bool wartet = !s->db && s->startFehler && s->startFehler->Ist(store::ErrSicherungErforderlich);
  if (!s->db && !wartet) return Fehlschlag(ErrNichtBereit);
  auto g = sicherungSchreiben(*s, ziel, passwort, tauschStoerung_);
  if (!g) return Fehlschlag(g.error());
  bool aktualisiert = false;
  if (wartet) {
    auto sperre = datenSperreVersuchen();
    Ergebnis<> r = sperre.owns_lock() ? austauschen(sperre, s->orte, true, nullptr) : Fehlschlag(kSperre);
    if (!r) {
      // The start error stays what it was: the data still waits for its
      // migration, and the backup just written stays.
      std::lock_guard<std::mutex> aus(austauschMutex_);
      auto w = std::make_shared<Verdrahtung>(*stand());
      if (!w->db) {
        w->startFehler = s->startFehler;
        veroeffentlichen(w);
      }
      return Fehlschlag(
          Fehlerf("Sicherung erstellt (%s), aber die Umstellung der Datenbank ist fehlgeschlagen: %w", g->pfad, r.error()));
    }
    aktualisiert = true;
  }
  // Answered as done only once the note of the last backup and its audit
  // entry are committed (one transaction); otherwise the file goes again, as
  // nothing would show that it exists.
  // One entry, with every fact of the backup.
  Stand jetzt = stand();
  const JsonSortiert fakten{{"groesse", g->groesse},
                            {"dateien", g->dateien},
                            {"aktualisiert", aktualisiert},
                            {"programmversion", version::Version}};
  Ergebnis<> vermerkt = jetzt->einstellung
                            ? jetzt->einstellung->SicherungVermerken({zeit::RFC3339(zeit::Jetzt()), g->pfad}, fakten)
                            : Ergebnis<>(Fehlschlag(ErrNichtBereit));
  if (!vermerkt) {
    std::error_code ec;
    fs::remove(g->pfad, ec);
    (void)hilfe::syncen(fs::path(g->pfad).parent_path().string());
    return Fehlschlag(
        Fehlerf("Die Sicherung wurde wieder entfernt, weil sie sich nicht im Protokoll vermerken ließ: %w",
                vermerkt.error()));
  }
  return Json{{"pfad", g->pfad},
              {"groesse", g->groesse},
              {"dateien", g->dateien},
              {"aktualisiert", aktualisiert},
              {"abgebrochen", false}};
}

Ergebnis<std::string> App::SicherungDateiWaehlen() {
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto pfad = dialoge_->DateiOeffnen("Datensicherung auswählen", kFilter);
  if (!pfad) return Fehlschlag(pfad.error());
  if (pfad->empty()) return std::string();
  int fd = ::open(pfad->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fehlschlag(Fehlerf("%s: %w", *pfad, SystemFehler(errno)));
  sicherung::FdQuelle q(fd);
  bool ok = sicherung::Kopf(q);
  ::close(fd);
  if (!ok) return Fehlschlag(sicherung::ErrKeineSicherung);
  return *pfad;
}

Ergebnis<Json> App::SicherungPruefen(const std::string& pfad, const std::string& passwort) const {
  Stand s = stand();
  if (s->orte.Daten.empty()) return Fehlschlag(ErrNichtBereit);
  auto m = sicherungLesenUndVerwerfen(pfad, passwort);
  if (!m) return Fehlschlag(m.error());
  auto mig = store::Migrationen();
  if (!mig) return Fehlschlag(mig.error());
  int64_t neueste = neuesteMigration(*mig);
  if (neueste < m->schemaversion) return Fehlschlag(sicherung::ErrNeuereVersion);
  std::error_code ec;
  int64_t archivdateien = 0;
  for (const auto& d : m->dateien)
    if (d.pfad.starts_with("archiv/")) ++archivdateien;
  std::string ziel = hilfe::anzeigename(*s);
  Json j{{"datei", pfad},
         {"groesse", static_cast<int64_t>(fs::file_size(pfad, ec))},
         {"erstellt", m->erstellt},
         {"programmversion", m->programmversion},
         {"schemaversion", m->schemaversion},
         {"mandant", m->mandant},
         {"dateien", static_cast<int64_t>(m->dateien.size())},
         {"archivdateien", archivdateien},
         {"zielMandant", ziel},
         {"zielOrdner", s->orte.Daten},
         {"andererMandant", !m->mandant.empty() && m->mandant != ziel}};
  if (m->schemaversion < neueste)
    j["hinweis"] = Format(
        "Die Sicherung stammt von einer älteren Programmversion (Datenbankschema %d); sie wird beim Einspielen auf "
        "den aktuellen Stand (%d) umgestellt.",
        m->schemaversion, neueste);
  return j;
}

Ergebnis<Json> App::SicherungWiederherstellen(const std::string& pfad, const std::string& passwort,
                                              bool andererMandantBestaetigt) {
  Stand s = stand();
  if (s->orte.Daten.empty()) return Fehlschlag(ErrNichtBereit);
  auto belegt = datenbereichVersuchen();
  if (!belegt.owns_lock()) return Fehlschlag(hilfe::kDatenbereichBelegt);
  Json ergebnis{{"abgebrochen", false}, {"datei", pfad}, {"erstellt", ""}, {"dateien", 0}, {"vorherOrdner", ""}};
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  struct Zu {
    int fd;
    ~Zu() { ::close(fd); }
  } zu{fd};
  fs::path daten = fs::path(s->orte.Daten);
  fs::path eltern = daten.parent_path();
  auto angelegt = hilfe::ordnerEinmalig(eltern, "Zelto-wiederherstellung-");
  if (!angelegt) return Fehlschlag(angelegt.error());
  const fs::path auspack = *angelegt;
  auto verwerfen = [&](Fehler f) -> Ergebnis<Json> {
    hilfe::loeschenErzwungen(auspack.string());
    return Fehlschlag(std::move(f));
  };
  sicherung::FdQuelle q(fd);
  auto m = sicherung::Lesen(q, passwort, auspack.string());
  if (!m) return verwerfen(m.error());
  ergebnis["erstellt"] = m->erstellt;
  ergebnis["dateien"] = static_cast<int64_t>(m->dateien.size());
  std::string aktuell = hilfe::anzeigename(*s);
  if (!aktuell.empty()) ergebnis["mandant"] = aktuell;
  bool uebungsSicherung = m->mandant == "Übungsumgebung";
  if (uebungsSicherung != s->uebungAktiv)
    return verwerfen(Fehler(s->uebungAktiv
                                ? "In der Übungsumgebung lassen sich nur Sicherungen der Übungsumgebung einspielen."
                                : "Das ist eine Sicherung der Übungsumgebung. Sie lässt sich nur dort einspielen (Üben → "
                                  "Übungsumgebung starten)."));
  if (!m->mandant.empty() && m->mandant != aktuell && !andererMandantBestaetigt) {
    hilfe::loeschenErzwungen(auspack.string());
    // The key order of the answer: the other tenant before the current one.
    ergebnis.erase("mandant");
    ergebnis["andererMandant"] = m->mandant;
    if (!aktuell.empty()) ergebnis["mandant"] = aktuell;
    return ergebnis;
  }
  auto mig = store::Migrationen();
  if (!mig) return verwerfen(mig.error());
  if (neuesteMigration(*mig) < m->schemaversion) return verwerfen(sicherung::ErrNeuereVersion);
  if (auto p = hilfe::datenbankPruefen((auspack / "zelto.db").string()); !p)
    return verwerfen(Fehlerf("Die Datenbank in der Sicherung ist beschädigt: %w", p.error()));
  auto protokollBis = hilfe::letzterEintrag((auspack / "zelto.db").string());
  if (!protokollBis) return verwerfen(Fehlerf("Die Datenbank in der Sicherung ist beschädigt: %w", protokollBis.error()));

  auto sperre = datenSperreVersuchen();
  if (!sperre.owns_lock()) return verwerfen(Fehler(kSperre));
  // The old database closes once no call holds it any more; this one lets go.
  const appdirs::Orte orte = s->orte;
  s.reset();
  fs::path beiseite;
  hilfe::Verschiebungen zug;
  zug.stoerung = tauschStoerung_;
  bool eingesetzt = false;
  // Where the exchange stands is written down before the first move and
  // again once the backup is in place: a start after a kill finishes it or
  // returns to the previous data.
  hilfe::Wiederherstellungsvermerk vermerk{"tauschen", "", auspack.string(), pfad, m->erstellt,
                                           static_cast<int64_t>(m->dateien.size()), *protokollBis};
  Dateitausch tausch;
  tausch.tauschen = [&]() -> Ergebnis<> {
    auto b = hilfe::ordnerEinmalig(eltern, "Zelto-vor-Wiederherstellung-");
    if (!b) return Fehlschlag(b.error());
    beiseite = *b;
    vermerk.beiseite = beiseite.string();
    if (auto o = OrdnerAnlegen(auspack / "archiv", 0700); !o) return Fehlschlag(o.error());
    if (auto v = hilfe::vermerkSchreiben(daten.string(), vermerk); !v)
      return Fehlschlag(Fehlerf("Die bisherigen Daten konnten nicht beiseitegelegt werden: %w", v.error()));
    for (const char* name : {"zelto.db", "zelto.db-wal", "zelto.db-shm", "archiv"})
      if (auto v = zug.verschieben(daten / name, beiseite / name); !v)
        return Fehlschlag(Fehlerf("Die bisherigen Daten konnten nicht beiseitegelegt werden: %w", v.error()));
    for (const char* name : {"zelto.db", "archiv"})
      if (auto v = zug.verschieben(auspack / name, daten / name); !v)
        return Fehlschlag(Fehlerf("Die Sicherung konnte nicht eingesetzt werden: %w", v.error()));
    vermerk.stand = "eingesetzt";
    if (auto v = hilfe::vermerkSchreiben(daten.string(), vermerk); !v)
      return Fehlschlag(Fehlerf("Die Sicherung konnte nicht eingesetzt werden: %w", v.error()));
    eingesetzt = true;
    if (wiederherstellungsHaken_) wiederherstellungsHaken_();
    hilfe::loeschenErzwungen(auspack.string());
    return {};
  };
  tausch.zurueck = [&] {
    zug.zurueck(nullptr);
    hilfe::vermerkEntfernen(daten.string());
  };
  auto r = austauschen(sperre, orte, true, nullptr, tausch);
  if (!r) {
    if (eingesetzt) {
      hilfe::vermerkEntfernen(daten.string());
      return Fehlschlag(Fehlerf("Die wiederhergestellte Datenbank lässt sich nicht öffnen: %w (bisherige Daten liegen unter %s)",
                                r.error(), beiseite.string()));
    }
    return Fehlschlag(r.error());
  }
  ergebnis["vorherOrdner"] = beiseite.string();
  if (const std::string hinweis = wiederherstellungVermerken(vermerk); !hinweis.empty()) {
    ergebnis["hinweis"] = hinweis;
    // The page reloads after a restore: the start notes say it there again.
    std::lock_guard<std::mutex> aus(austauschMutex_);
    auto w = std::make_shared<Verdrahtung>(*stand());
    w->wiederaufnahme.wiederherstellung = hinweis;
    veroeffentlichen(w);
  }
  if (schrittHaken_) schrittHaken_("wiederherstellung_protokolliert");
  // The answer may not reach the page (the program is killed now): the next
  // start says once that the restore ended and where the previous data lie.
  vermerk.stand = "beendet";
  if (!hilfe::vermerkSchreiben(daten.string(), vermerk)) hilfe::vermerkEntfernen(daten.string());
  return ergebnis;
}

std::string App::wiederherstellungVermerken(const hilfe::Wiederherstellungsvermerk& v) {
  Stand neu = stand();
  if (!neu->db) return {};
  // A start after a kill may find these steps done already: what the log
  // holds after the backup's own entries is not written again.
  auto& db = *neu->db->DB;
  if (hilfe::eingetragen(db, v.protokollBis, "sicherung_wiederhergestellt")) return {};
  // The restored log is the one the anchor now stands for.
  if (!hilfe::eingetragen(db, v.protokollBis, "sicherung_erstellt")) {
    (void)protokoll::AnkerSetzen(db);
    if (neu->einstellung) (void)neu->einstellung->SicherungVermerken({v.erstellt, v.datei});
  }
  const std::string hinweis = hilfe::ausgabenBeiseitelegen(*neu, v).Text();
  systemProtokoll("sicherung_wiederhergestellt", "ok",
                  JsonSortiert{{"datei", v.datei},
                               {"erstellt", v.erstellt},
                               {"dateien", v.dateien},
                               {"vorherOrdner", v.beiseite},
                               {"programmversion", version::Version}});
  return hinweis;
}

void App::sicherungRegistrieren() {
  auto text = [](Ergebnis<std::string> r) -> Ergebnis<Json> {
    if (!r) return Fehlschlag(r.error());
    return Json(*r);
  };
  methoden_["SicherungPasswortErzeugen"] = [this, text](const Json&) { return text(SicherungPasswortErzeugen()); };
  methoden_["SicherungStand"] = [this](const Json&) { return SicherungStand(); };
  methoden_["SicherungErstellen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto pw = ArgOder<std::string>(a, 0, "SicherungErstellen", "");
    if (!pw) return Fehlschlag(pw.error());
    return SicherungErstellen(*pw);
  };
  methoden_["SicherungDateiWaehlen"] = [this, text](const Json&) { return text(SicherungDateiWaehlen()); };
  methoden_["SicherungPruefen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto pfad = ArgOder<std::string>(a, 0, "SicherungPruefen", "");
    auto pw = ArgOder<std::string>(a, 1, "SicherungPruefen", "");
    if (!pfad) return Fehlschlag(pfad.error());
    if (!pw) return Fehlschlag(pw.error());
    return SicherungPruefen(*pfad, *pw);
  };
  methoden_["SicherungWiederherstellen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto pfad = ArgOder<std::string>(a, 0, "SicherungWiederherstellen", "");
    auto pw = ArgOder<std::string>(a, 1, "SicherungWiederherstellen", "");
    auto ok = ArgOder<bool>(a, 2, "SicherungWiederherstellen", false);
    if (!pfad) return Fehlschlag(pfad.error());
    if (!pw) return Fehlschlag(pw.error());
    if (!ok) return Fehlschlag(ok.error());
    return SicherungWiederherstellen(*pfad, *pw, *ok);
  };
}

}  // namespace zelto::app
