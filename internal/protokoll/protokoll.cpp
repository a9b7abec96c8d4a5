#include "internal/protokoll/protokoll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <memory>
#include <thread>

#include "internal/basis/format.h"
#include "internal/basis/schreiben.h"

namespace zelto::protokoll {

namespace {

const std::string kNullHash(64, '0');

std::string hex(const unsigned char* d, size_t n) {
  static const char* ziffern = "0123456789abcdef";
  std::string aus;
  aus.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    aus.push_back(ziffern[d[i] >> 4]);
    aus.push_back(ziffern[d[i] & 0xF]);
  }
  return aus;
}

constexpr std::string_view AnkerSchluessel = "protokoll.anker";

// The first half of writing an anchor: its text in the temporary file beside
// it, flushed to disk. Nothing a reader looks at changes yet.
Ergebnis<> ankerVorbereiten(const std::string& tmp, const Anker& anker) {
  const std::string text = Json{{"id", anker.id}, {"hash", anker.hash}, {"datei", anker.datei}}.dump();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  // A short write is written on, not taken for a failure with a stale errno.
  int e = 0;
  bool ok = true;
  if (auto w = AllesSchreiben(fd, text); !w) {
    ok = false;
    e = w.error().Code();
  } else if (::fsync(fd) != 0) {
    ok = false;
    e = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return Fehlschlag(SystemFehler(e));
  }
  return {};
}

// The second half: the prepared file renamed over the old anchor.
Ergebnis<> ankerEinsetzen(const std::string& tmp, const std::string& pfad) {
  if (::rename(tmp.c_str(), pfad.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return Fehlschlag(SystemFehler(e));
  }
  return {};
}

// Writes the anchor file: a temporary file beside it, flushed, then renamed
// over the old one, so that a reader finds the old or the new anchor whole.
Ergebnis<> ankerSchreiben(const std::string& pfad, const std::optional<Anker>& anker) {
  if (!anker) {
    if (::unlink(pfad.c_str()) != 0 && errno != ENOENT) return Fehlschlag(SystemFehler(errno));
    return {};
  }
  const std::string tmp = pfad + ".tmp";
  if (auto v = ankerVorbereiten(tmp, *anker); !v) return v;
  return ankerEinsetzen(tmp, pfad);
}

// Moving the anchor after a commit that wrote entries, shared by the two
// steps registered with the transaction: right before COMMIT the new anchor
// is written and flushed on a thread of its own, beside the commit's own
// flush; after the commit it is renamed into place. The rename never comes
// before the commit, so the anchor never names an entry that a crash could
// still take back. Dropped without the rename (failed commit, rollback), it
// waits for its thread and removes the prepared file.
struct AnkerZug {
  std::string pfad;
  bool darf = false;  // false: the anchor keeps what it knows
  Anker neu;
  std::thread faden;
  Ergebnis<> vorbereitet;
  bool begonnen = false;

  std::string tmp() const { return pfad + ".tmp"; }

  void beginnen() {
    if (!darf || begonnen) return;
    begonnen = true;
    try {
      faden = std::thread([this] { vorbereitet = ankerVorbereiten(tmp(), neu); });
    } catch (...) {
      vorbereitet = ankerVorbereiten(tmp(), neu);  // no thread to be had: here
    }
  }

  // Where it could not be moved the anchor lags behind the entries, which the
  // next write mends; a failure here costs nothing but a note.
  void einsetzen() {
    if (!darf) return;
    beginnen();
    if (faden.joinable()) faden.join();
    begonnen = false;
    auto r = vorbereitet ? ankerEinsetzen(tmp(), pfad) : vorbereitet;
    if (!r) std::cerr << Format("protokoll: Anker %s: %s", pfad, r.error().Text()) << std::endl;
  }

  ~AnkerZug() {
    if (faden.joinable()) faden.join();
    if (begonnen && vorbereitet) ::unlink(tmp().c_str());
  }
};

// The follow-up of a commit that wrote entries: moves the anchor to the
// newest of them. Registered once per transaction; later entries of the same
// transaction only update id and hash.
struct AnkerNachfuehren {
  std::shared_ptr<AnkerZug> zug;
  void operator()() const { zug->einsetzen(); }
};

// Which database file this is: its inode, mixed with its birth time where the
// file system keeps one (a file created anew may be given the inode of the
// one just removed). 0 when it cannot be asked.
uint64_t dateiKennung(const std::string& datenbankDatei) {
  struct statx st {};
  if (datenbankDatei.empty() || ::statx(AT_FDCWD, datenbankDatei.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0)
    return 0;
  uint64_t k = st.stx_ino;
  if (st.stx_mask & STATX_BTIME)
    k ^= (static_cast<uint64_t>(st.stx_btime.tv_sec) * 1'000'000'007ULL + st.stx_btime.tv_nsec) * 0x9E3779B97F4A7C15ULL;
  return k == 0 ? 1 : k;
}

// An anchor written for another database file, while this one's log is still
// empty: the database was created anew (the old one was lost or removed),
// and its log starts afresh.
bool fremderAnker(const Anker& k, int64_t neuesteId, uint64_t datei) {
  return neuesteId == 0 && k.datei != 0 && datei != 0 && k.datei != datei;
}

// Before the first entry of a transaction: may the anchor follow this log?
// Yes when there is none yet, or when the entry it names is still there
// with its hash (it is the newest one, or newer ones were written and their
// anchor was lost in a crash).
bool ankerDarfFolgen(store::Abfrager& a, const std::string& pfad, int64_t neuesteId, const std::string& neuester,
                     uint64_t datei) {
  auto anker = AnkerLesen(pfad);
  if (!anker) return false;
  if (!*anker) return true;
  const Anker& k = **anker;
  if (fremderAnker(k, neuesteId, datei)) return true;
  if (k.id == neuesteId) return k.hash == neuester;
  if (k.id > neuesteId) return false;
  auto zeile = a.QueryRow("SELECT hash FROM protokoll WHERE id = ?", k.id);
  return zeile && *zeile && (*zeile)->Text(0) == k.hash;
}

void ankerVormerken(store::Abfrager& a, int64_t neuesteId, const std::string& neuester, const Eintrag& e) {
  auto* tx = dynamic_cast<store::Transaktion*>(&a);
  if (!tx) return;
  if (auto* f = tx->NachCommitFinden(AnkerSchluessel)) {
    if (auto* n = f->target<AnkerNachfuehren>()) {
      n->zug->neu.id = e.ID;
      n->zug->neu.hash = e.Hash;
    }
    return;
  }
  std::string pfad = AnkerPfad(tx->Dateipfad());
  if (pfad.empty()) return;
  const uint64_t datei = dateiKennung(tx->Dateipfad());
  bool darf = ankerDarfFolgen(a, pfad, neuesteId, neuester, datei);
  auto zug = std::make_shared<AnkerZug>();
  zug->pfad = std::move(pfad);
  zug->darf = darf;
  zug->neu = Anker{e.ID, e.Hash, datei};
  tx->VorCommit(std::string(AnkerSchluessel), [zug] { zug->beginnen(); });
  tx->NachCommit(std::string(AnkerSchluessel), AnkerNachfuehren{std::move(zug)});
}

Ergebnis<Eintrag> schreibenIn(store::Abfrager& a, zeit::Zeitpunkt jetzt, Eintrag e, const std::string& details) {
  if (e.Zeit.empty()) e.Zeit = zeit::RFC3339(jetzt);
  auto letzte = a.QueryRow("SELECT id, hash FROM protokoll ORDER BY id DESC LIMIT 1");
  if (!letzte) return Fehlschlag(letzte.error());
  const int64_t neuesteId = *letzte ? (*letzte)->Ganz(0) : 0;
  std::string vorher = *letzte ? (*letzte)->Text(1) : kNullHash;
  e.Hash = berechne(vorher, e.Zeit, e.Aktion, e.Objekt, e.ObjektID, e.VorgangID, e.Ergebnis, details);
  auto id = [](int64_t v) { return v == 0 ? store::Wert{} : store::Wert{v}; };
  auto r = a.Exec(
      "INSERT INTO protokoll (zeit, aktion, objekt, objekt_id, vorgang_id, ergebnis, details, vorher_hash, hash) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      e.Zeit, e.Aktion, e.Objekt, id(e.ObjektID), id(e.VorgangID), e.Ergebnis, details, vorher, e.Hash);
  if (!r) return Fehlschlag(Fehlerf("protokoll: schreiben: %w", r.error()));
  e.ID = r->letzteId;
  ankerVormerken(a, neuesteId, vorher, e);
  return e;
}

std::string dateipfadVon(store::Abfrager& a) {
  if (auto* db = dynamic_cast<store::Datenbank*>(&a)) return db->Dateipfad();
  if (auto* tx = dynamic_cast<store::Transaktion*>(&a)) return tx->Dateipfad();
  return "";
}

}  // namespace

Json ZuJson(const Eintrag& e) {
  Json j;
  j["id"] = e.ID;
  j["zeit"] = e.Zeit;
  j["aktion"] = e.Aktion;
  j["objekt"] = e.Objekt;
  if (e.ObjektID != 0) j["objektId"] = e.ObjektID;
  if (e.VorgangID != 0) j["vorgangId"] = e.VorgangID;
  j["ergebnis"] = e.Ergebnis;
  if (e.Details.is_object() && !e.Details.empty()) j["details"] = Json::parse(e.Details.dump());
  j["hash"] = e.Hash;
  return j;
}

Json ZuJson(const Pruefergebnis& p) {
  Json j;
  j["eintraege"] = p.eintraege;
  j["intakt"] = p.intakt;
  if (p.fehlerBei != 0) j["fehlerBei"] = p.fehlerBei;
  if (!p.grund.empty()) j["grund"] = p.grund;
  return j;
}

std::string berechne(std::string_view vorher, std::string_view zeit, std::string_view aktion,
                     std::string_view objekt, int64_t objektId, int64_t vorgangId, std::string_view ergebnis,
                     std::string_view details) {
  const std::string oid = std::to_string(objektId), vid = std::to_string(vorgangId);
  const std::array<std::string_view, 8> felder = {vorher, zeit, aktion, objekt, oid, vid, ergebnis, details};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  const char trenner = 0x1F;
  for (auto f : felder) {
    EVP_DigestUpdate(ctx, f.data(), f.size());
    EVP_DigestUpdate(ctx, &trenner, 1);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  EVP_DigestFinal_ex(ctx, digest, &laenge);
  EVP_MD_CTX_free(ctx);
  return hex(digest, laenge);
}

Ergebnis<> pruefeGeheimnisse(const JsonSortiert& wert) {
  static const char* verdaechtig[] = {"passwort", "kennwort", "password", "secret",  "geheim",
                                      "apikey",   "api_key",  "api-key",  "token",   "zugangsschluessel"};
  if (wert.is_object()) {
    for (const auto& [schluessel, inhalt] : wert.items()) {
      std::string klein = schluessel;
      std::transform(klein.begin(), klein.end(), klein.begin(), [](unsigned char c) { return std::tolower(c); });
      for (const char* v : verdaechtig)
        if (klein.find(v) != std::string::npos)
          return Fehlschlag(Format(
              "protokoll: Passwörter und Zugangsschlüssel dürfen nicht protokolliert werden (Feld %q)", schluessel));
      if (auto r = pruefeGeheimnisse(inhalt); !r) return r;
    }
  } else if (wert.is_array()) {
    for (const auto& element : wert)
      if (auto r = pruefeGeheimnisse(element); !r) return r;
  }
  return {};
}

// An entry records what happened, not the data itself: every text of the
// details is kept to its first DetailTextMax characters, cut at a whole
// character and marked with "…", so no value a user sent can swell the log.
void detailsKuerzen(JsonSortiert& details) {
  std::vector<JsonSortiert*> offen = {&details};
  while (!offen.empty()) {
    JsonSortiert* w = offen.back();
    offen.pop_back();
    if (w->is_string()) {
      auto& t = w->get_ref<std::string&>();
      if (t.size() <= DetailTextMax) continue;
      size_t zeichen = 0;
      for (size_t i = 0; i < t.size(); ++i)
        if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && zeichen++ == DetailTextMax) {
          t.resize(i);
          t += "…";
          break;
        }
    } else if (w->is_structured()) {
      for (auto& kind : *w) offen.push_back(&kind);
    }
  }
}

Ergebnis<Eintrag> Schreiben(store::Abfrager& a, zeit::Zeitpunkt jetzt, Eintrag e) {
  if (e.Aktion.empty() || e.Objekt.empty() || e.Ergebnis.empty())
    return Fehlschlag("protokoll: Aktion, Objekt und Ergebnis sind Pflicht");
  if (e.Details.is_null()) e.Details = JsonSortiert::object();
  if (!e.Details.is_object())
    return Fehlschlag(Fehlerf("protokoll: Details: %w", Fehler("die Details sind kein JSON-Objekt")));
  detailsKuerzen(e.Details);
  // The stored text is the hashed text: keys sorted, compact. Integers keep
  // their full 64-bit value.
  auto text = JsonText(e.Details);
  if (!text) return Fehlschlag(Fehlerf("protokoll: Details: %w", text.error()));
  if (auto g = pruefeGeheimnisse(e.Details); !g) return Fehlschlag(g.error());

  // Straight on the database: the newest hash and the insert form one unit
  // that no other writer of this log can interleave with.
  if (auto* db = dynamic_cast<store::Datenbank*>(&a))
    return store::InTransaktion(*db, [&](store::Transaktion& tx) { return schreibenIn(tx, jetzt, e, *text); });
  return schreibenIn(a, jetzt, std::move(e), *text);
}

Ergebnis<std::vector<Eintrag>> Liste(store::Abfrager& db, std::string_view objekt, int64_t objektId,
                                     int64_t vorgangId, int64_t limit) {
  std::string sql =
      "SELECT id, zeit, aktion, objekt, COALESCE(objekt_id, 0), COALESCE(vorgang_id, 0), ergebnis, details, hash "
      "FROM protokoll WHERE 1 = 1";
  std::vector<store::Wert> p;
  if (!objekt.empty()) {
    sql += " AND objekt = ?";
    p.emplace_back(std::string(objekt));
  }
  if (objektId != 0) {
    sql += " AND objekt_id = ?";
    p.emplace_back(objektId);
  }
  if (vorgangId != 0) {
    sql += " AND vorgang_id = ?";
    p.emplace_back(vorgangId);
  }
  sql += " ORDER BY id DESC LIMIT ?";
  p.emplace_back(limit > 0 ? limit : int64_t{500});
  auto zeilen = db.QueryParams(sql, p);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Eintrag> liste;
  liste.reserve(zeilen->size());
  for (const auto& z : *zeilen) {
    auto details = JsonSortiertLesen(z.Text(7), "protokoll: Details: ");
    if (!details) return Fehlschlag(details.error());
    liste.push_back(Eintrag{z.Ganz(0), z.Text(1), z.Text(2), z.Text(3), z.Ganz(4), z.Ganz(5), z.Text(6),
                            std::move(*details), z.Text(8)});
  }
  return liste;
}

std::string AnkerPfad(const std::string& datenbankDatei) {
  return datenbankDatei.empty() ? std::string() : datenbankDatei + ".anker";
}

Ergebnis<std::optional<Anker>> AnkerLesen(const std::string& ankerPfad) {
  if (ankerPfad.empty()) return std::optional<Anker>{};
  int fd = ::open(ankerPfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<Anker>{};
    return Fehlschlag(Fehlerf("protokoll: Anker %s: %w", ankerPfad, SystemFehler(errno)));
  }
  // An anchor is some hundred bytes; more is not one.
  std::string text(4096, '\0');
  ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  auto kaputt = [&] { return Fehlschlag(Fehler(Format("protokoll: Anker %s ist beschädigt", ankerPfad))); };
  if (n < 0 || static_cast<size_t>(n) == text.size()) return kaputt();
  text.resize(static_cast<size_t>(n));
  try {
    Json j = Json::parse(text);
    Anker a{j.at("id").get<int64_t>(), j.at("hash").get<std::string>(), j.value("datei", uint64_t{0})};
    if (a.id <= 0 || a.hash.size() != 64) return kaputt();
    return std::optional<Anker>(std::move(a));
  } catch (const std::exception&) {
    return kaputt();
  }
}

Ergebnis<> AnkerSetzen(store::Datenbank& db) {
  const std::string pfad = AnkerPfad(db.Dateipfad());
  if (pfad.empty()) return {};
  // In a transaction of its own, so that no write slips between reading the
  // newest entry and moving the anchor.
  auto tx = db.Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto letzte = (*tx)->QueryRow("SELECT id, hash FROM protokoll ORDER BY id DESC LIMIT 1");
  if (!letzte) return Fehlschlag(letzte.error());
  std::optional<Anker> neu;
  if (*letzte) neu = Anker{(*letzte)->Ganz(0), (*letzte)->Text(1), dateiKennung(db.Dateipfad())};
  Ergebnis<> ergebnis;
  (*tx)->NachCommit(std::string(AnkerSchluessel), [&] { ergebnis = ankerSchreiben(pfad, neu); });
  if (auto c = (*tx)->Commit(); !c) return c;
  if (!ergebnis) return Fehlschlag(Fehlerf("protokoll: Anker %s: %w", pfad, ergebnis.error()));
  return {};
}

Ergebnis<Pruefergebnis> Pruefen(store::Abfrager& db) {
  // The anchor is read before the entries: a write that commits in between
  // only lengthens the chain beyond it.
  const std::string datenbankDatei = dateipfadVon(db);
  const std::string ankerPfad = AnkerPfad(datenbankDatei);
  auto anker = AnkerLesen(ankerPfad);
  auto zeilen = db.Query(
      "SELECT id, zeit, aktion, objekt, COALESCE(objekt_id, 0), COALESCE(vorgang_id, 0), ergebnis, details, "
      "vorher_hash, hash FROM protokoll ORDER BY id");
  if (!zeilen) return Fehlschlag(zeilen.error());
  Pruefergebnis p;
  std::string erwartet = kNullHash;
  int64_t letzteId = 0;
  std::optional<std::string> hashBeimAnker;
  for (const auto& z : *zeilen) {
    ++p.eintraege;
    letzteId = z.Ganz(0);
    if (anker && *anker && letzteId == (*anker)->id) hashBeimAnker = z.Text(9);
    if (!p.intakt) continue;
    std::string hash = z.Text(9);
    if (z.Text(8) != erwartet) {
      p.intakt = false;
      p.fehlerBei = z.Ganz(0);
      p.grund = "Verkettung unterbrochen (Eintrag entfernt oder eingeschoben)";
    } else if (berechne(erwartet, z.Text(1), z.Text(2), z.Text(3), z.Ganz(4), z.Ganz(5), z.Text(6), z.Text(7)) !=
               hash) {
      p.intakt = false;
      p.fehlerBei = z.Ganz(0);
      p.grund = "Inhalt nachträglich verändert";
    }
    erwartet = std::move(hash);
  }
  if (!p.intakt) return p;
  if (!anker) {
    p.intakt = false;
    p.grund = "Der Anker des Protokolls außerhalb der Datenbank ist nicht lesbar; die Vollständigkeit ist nicht prüfbar.";
  } else if (*anker && !fremderAnker(**anker, letzteId, dateiKennung(datenbankDatei))) {
    const Anker& k = **anker;
    if (!hashBeimAnker) {
      p.intakt = false;
      p.fehlerBei = k.id;
      p.grund = k.id > letzteId
                    ? Format("Das Protokoll endet vor Eintrag %d, dem zuletzt geschriebenen (Einträge am Ende entfernt).",
                             k.id)
                    : Format("Eintrag %d, der zuletzt geschriebene, fehlt (Protokoll ersetzt).", k.id);
    } else if (*hashBeimAnker != k.hash) {
      p.intakt = false;
      p.fehlerBei = k.id;
      p.grund = Format("Eintrag %d weicht vom zuletzt geschriebenen Stand ab (Protokoll ersetzt oder neu berechnet).",
                       k.id);
    }
  }
  return p;
}

}  // namespace zelto::protokoll
